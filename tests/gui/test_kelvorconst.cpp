/*
 * Checks how TConstanteDlg chooses which sending modes to offer, how it records the constant, and
 * how it behaves with the keyboard and on screen. Montre shows the dialog modally and returns
 * whether it was accepted. Answers queued with TDialoguesScript::RepondDialogue run inside the
 * dialog while it is shown. The dialog keeps its mode and recorded constant between showings, so
 * later cases depend on what earlier showings chose.
 */
#include "windows/kelvorconst.h"

#include "support/dialoguesscript.h"
#include "support/enfant.h"

#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QTest>
#include <cmath>
#include <gtest/gtest.h>

using namespace kelvor;

namespace {

// The item labels exactly as the dialog lists them, with & before the mnemonic letter; lists are
// compared by exact text.
const QString F = "Nouveau &fichier", P = "Nouvelle &page", C = "Nouvelle &colonne";

// Confirms the dialog by its OK button after choosing an item.
std::function<void(QDialog&)> Choisit(int item)
{
    // The item is captured by value because the lambda only runs later, once Montre shows the
    // dialog.
    return [item](QDialog& d) {
        // Only TConstanteDlg is shown in these tests, so the QDialog handed over by the script can
        // be downcast.
        auto& dlg = static_cast<TConstanteDlg&>(d);
        dlg.SetItemIndex(item);
        Enfant<QPushButton>(dlg, "OKBtn")->click();
    };
}

} // namespace

TEST(ConstanteDlg, FirstUseOffersFileAndPageWithFileSelected)
{
    TDialoguesScript script;
    TConstanteDlg dlg;
    script.RepondDialogue(true, [](QDialog& d) {
        auto& dlg = static_cast<TConstanteDlg&>(d);
        EXPECT_EQ(dlg.Items(), QStringList({F, P}));
        EXPECT_EQ(dlg.ItemIndex(), 0);
    });
    EXPECT_TRUE(dlg.Montre());
    // The script records the title of every dialog shown, so one showing gives exactly one entry.
    EXPECT_EQ(script.questions, QStringList({"Kelvor 4100 vers Kurvalis"}));
    EXPECT_EQ(dlg.modeKurvalis, kFichier);
    // The symbol edit was left empty, so no constant is recorded.
    EXPECT_FALSE(dlg.avecConstante);
}

// Sends of spectra of the same grid: once a column was chosen, columns go on.
TEST(ConstanteDlg, ColumnChosenOnceIsKeptAndPageModeNeverOffersIt)
{
    TDialoguesScript script;
    TConstanteDlg dlg;
    struct Etape
    {
        bool permis;
        int choix;
        QStringList items;
        TmodeKurvalis mode;
    };
    // The offered list depends on the previous mode: after a column, page is dropped ({F, C}), and
    // after a page, column is never offered even when permitted. So index 1 means column in the
    // third step but page in the fifth.
    const Etape etapes[] = {
        {false, 0, {F, P}, kFichier},     {true, 2, {F, P, C}, kColonne},
        {true, 1, {F, C}, kColonne},      {true, 0, {F, C}, kFichier},
        {true, 1, {F, P, C}, kPage},      {true, 1, {F, P}, kPage},
    };
    for (const Etape& e : etapes) {
        dlg.AddColPermis = e.permis;
        QStringList vus;
        // Captured by reference: the lambda fills vus and reads e during Montre, while both are
        // still alive.
        script.RepondDialogue(true, [&](QDialog& d) {
            vus = static_cast<TConstanteDlg&>(d).Items();
            Choisit(e.choix)(d);
        });
        ASSERT_TRUE(dlg.Montre());
        EXPECT_EQ(vus, e.items);
        EXPECT_EQ(dlg.modeKurvalis, e.mode);
    }
}

TEST(ConstanteDlg, RemovingTheSelectedColumnSelectsTheSecondItem)
{
    TConstanteDlg dlg;
    dlg.AddColPermis = true;
    dlg.FormActivate();
    // Column, at index 2, is selected before columns stop being allowed.
    dlg.SetItemIndex(2);
    dlg.AddColPermis = false;
    dlg.FormActivate();
    EXPECT_EQ(dlg.Items(), QStringList({F, P}));
    // The list shrinks to two items and the selection falls back to page (index 1), not to the
    // first item.
    EXPECT_EQ(dlg.ItemIndex(), 1);
}

TEST(ConstanteDlg, OkRecordsTheParameterAndCancelChangesNothing)
{
    TDialoguesScript script;
    TConstanteDlg dlg;
    script.RepondDialogue(true, [](QDialog& d) {
        auto& dlg = static_cast<TConstanteDlg&>(d);
        Enfant<QLineEdit>(dlg, "NomConstEdit")->setText("C");
        // A comma as decimal separator is accepted: "0,5" is recorded as 0.5.
        Enfant<QLineEdit>(dlg, "ValeurConstEdit")->setText("0,5");
        Enfant<QPushButton>(dlg, "OKBtn")->click();
    });
    ASSERT_TRUE(dlg.Montre());
    EXPECT_TRUE(dlg.avecConstante);
    EXPECT_DOUBLE_EQ(dlg.valeurConst, 0.5);

    // Cancelled: the edits keep what was typed, the recorded values do not follow.
    script.RepondDialogue(false, [](QDialog& d) {
        auto& dlg = static_cast<TConstanteDlg&>(d);
        Enfant<QLineEdit>(dlg, "NomConstEdit")->clear();
        Enfant<QLineEdit>(dlg, "ValeurConstEdit")->setText("abc");
        dlg.SetItemIndex(1);
        Enfant<QPushButton>(dlg, "CancelBtn")->click();
    });
    // Cancelling makes Montre return false.
    EXPECT_FALSE(dlg.Montre());
    EXPECT_TRUE(dlg.avecConstante);
    EXPECT_DOUBLE_EQ(dlg.valeurConst, 0.5);
    EXPECT_EQ(dlg.modeKurvalis, kFichier);
    // Valeurs() reads the edits as they stand (the symbol was cleared), while avecConstante keeps
    // the last confirmed state.
    EXPECT_EQ(dlg.Valeurs().NomConst, "");
    EXPECT_TRUE(dlg.Valeurs().avecConstante);

    // Confirmed without a symbol: no parameter; a value that is no number gives no value.
    script.RepondDialogue(true, Choisit(0));
    ASSERT_TRUE(dlg.Montre());
    EXPECT_FALSE(dlg.avecConstante);
    EXPECT_TRUE(std::isnan(dlg.valeurConst));
}

TEST(ConstanteDlg, ConfirmationThatBypassesTheButtonStillRecords)
{
    TDialoguesScript script;
    TConstanteDlg dlg;
    dlg.AddColPermis = true;
    script.RepondDialogue(true, [](QDialog& d) {
        auto& dlg = static_cast<TConstanteDlg&>(d);
        Enfant<QLineEdit>(dlg, "NomConstEdit")->setText("pH");
        // OK is never clicked; the script's true answer accepts the dialog directly, and the
        // values must still be recorded.
        dlg.SetItemIndex(2);
    });
    ASSERT_TRUE(dlg.Montre());
    EXPECT_EQ(dlg.modeKurvalis, kColonne);
    EXPECT_TRUE(dlg.avecConstante);
}

TEST(ConstanteDlg, SymbolHoldsEightCharactersAndKeyboardReachesEverything)
{
    TConstanteDlg dlg;
    auto* symbole = Enfant<QLineEdit>(dlg, "NomConstEdit");
    auto* ok = Enfant<QPushButton>(dlg, "OKBtn");
    // Ten characters are typed, but the symbol edit keeps only the first eight.
    QTest::keyClicks(symbole, "abcdefghij");
    EXPECT_EQ(symbole->text(), "abcdefgh");

    dlg.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dlg));
    // OK takes the focus on showing and is the default button, so Return confirms even from an
    // edit.
    EXPECT_TRUE(ok->hasFocus());
    EXPECT_TRUE(ok->isDefault());
    // Return confirms through the OK button.
    symbole->setText("C");
    QTest::keyClick(&dlg, Qt::Key_Return);
    EXPECT_EQ(dlg.result(), QDialog::Accepted);
    EXPECT_TRUE(dlg.avecConstante);
    // Every edit must carry an accessible name.
    for (const char* nom :
         {"NomConstEdit", "UniteConstEdit", "ValeurConstEdit", "SignifConstEdit", "CommEdit"})
        EXPECT_FALSE(Enfant<QLineEdit>(dlg, nom)->accessibleName().isEmpty()) << nom;
}

TEST(ConstanteDlg, CentredOnTheScreenNotOnTheMainWindow)
{
    QWidget principale;
    principale.setGeometry(0, 0, 200, 120);
    principale.show();
    TConstanteDlg dlg(&principale);
    const QPoint centre = principale.screen()->availableGeometry().center();
    // The dialog is shown twice, so a user move made between showings cannot leave it off centre;
    // up to 4 pixels of Manhattan distance is tolerated.
    for (int fois = 0; fois < 2; ++fois) {
        dlg.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&dlg));
        EXPECT_LE((dlg.frameGeometry().center() - centre).manhattanLength(), 4)
            << "showing " << fois;
        dlg.move(5, 5);   // moved by the user: the next showing centres again
        dlg.hide();
    }
}
