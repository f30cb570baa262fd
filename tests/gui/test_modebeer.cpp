// The Beer-Lambert mode dialog: what it proposes, its pages, OK and Cancel.

#include "windows/modebeer.h"

#include "support/appareilscript.h"
#include "support/dialoguesscript.h"
#include "support/enfant.h"
#include "support/qtprint.h"
#include "support/localefixe.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <QRadioButton>
#include <QStackedWidget>
#include <QTest>
#include <gtest/gtest.h>

using namespace kelvor;

namespace {

// Fixture for the mode dialog. The members are declared in the order they depend on each other:
// serie takes appareil by reference and dlg takes serie, so moving dlg or serie above what it
// takes would build it from an object not yet constructed.
class ModeBeerTest : public ::testing::Test
{
protected:
    // French locale, so the dialog writes decimals with a comma, as in the "0,25" and "-0,05" used
    // below.
    LocaleFixe locale{QLocale::French, QLocale::France};

    void SetUp() override
    {
        // concMax must be set before InitAttente, which puts the series into its waiting state;
        // FormActivate later shows this value as "0,25" in EditMax.
        serie.concMax = 0.25;
        serie.InitAttente();
    }

    // Shows the dialog through the seam; remplit types into it before OK or Cancel.
    bool Montre(bool ok, std::function<void(TModeBeerDlg&)> remplit)
    {
        // The reply is registered before dlg.Montre runs, so it fires when the dialog is shown
        // through the seam. It casts the QDialog back to the mode dialog, lets the test fill it,
        // then clicks OK or Cancel. Montre returns what dlg.Montre returns, which the tests
        // compare with true for OK and false for Cancel.
        dialogues.RepondDialogue(ok, [remplit, ok](QDialog& d) {
            auto& dlg = static_cast<TModeBeerDlg&>(d);
            remplit(dlg);
            (ok ? Enfant<QPushButton>(dlg, "OKBtn") : Enfant<QPushButton>(dlg, "CancelBtn"))->click();
        });
        return dlg.Montre();
    }
    static void Remplace(QLineEdit* e, const QString& texte)
    {
        // Select-all then typing replaces the whole field as a user would, so the dialog's own
        // input handling runs. keyClicks types nothing for an empty string and would leave the old
        // text selected, so the explicit clear is what empties the field.
        e->selectAll();
        QTest::keyClicks(e, texte);
        if (texte.isEmpty())
            e->clear();
    }

    TAppareilScript appareil;
    TDialoguesScript dialogues;
    TSerieBeer serie{appareil};
    TModeBeerDlg dlg{serie};
};

// Checks the dialog's fixed layout first, then what FormActivate proposes when the series is in
// the space-bar mode (maIncrement).
TEST_F(ModeBeerTest, LayoutAndWhatItProposesComingFromTheSpaceBarMode)
{
    EXPECT_EQ(dlg.windowTitle(), "Utilisation de la loi de Beer-Lambert");
    EXPECT_GE(dlg.width(), 357);
    EXPECT_GE(dlg.height(), 203);
    QStringList items;
    for (QAbstractButton* b : Enfant<QGroupBox>(dlg, "ModeAcqRG")->findChildren<QRadioButton*>())
        items << b->text();
    EXPECT_EQ(items, QStringList({"à chaque frappe de la barre d'espace", "Loi de Beer-Lambert",
                                  "Entrée clavier"}));
    EXPECT_EQ(Enfant<QLineEdit>(dlg, "EditNom")->maxLength(), 8);
    EXPECT_EQ(Enfant<QLineEdit>(dlg, "EditUnite")->maxLength(), 20);
    EXPECT_EQ(Enfant<QStackedWidget>(dlg, "Pages")->widget(0)->property("text").toString(),
              "\nVous pouvez aussi cliquer sur le bouton \n\"Enregistre\"");

    // FormActivate fills the edits and the radio choice from the series. Before it runs, the
    // fields do not yet reflect concMax 0.25 or the abscissa.
    dlg.FormActivate();
    EXPECT_EQ(dlg.ItemIndex(), maIncrement);
    EXPECT_EQ(Enfant<QStackedWidget>(dlg, "Pages")->currentIndex(), 0);
    EXPECT_EQ(Enfant<QLineEdit>(dlg, "EditNom")->text(), "c");
    EXPECT_EQ(Enfant<QLineEdit>(dlg, "EditUnite")->text(), "mol/L");
    EXPECT_EQ(Enfant<QLineEdit>(dlg, "EditSignif")->text(), "Concentration");
    EXPECT_EQ(Enfant<QLineEdit>(dlg, "EditMax")->text(), "0,25");
    EXPECT_EQ(Enfant<QLineEdit>(dlg, "EditMin")->text(), "0");
    EXPECT_EQ(Enfant<QLineEdit>(dlg, "EditMaxBeer")->text(), "16") << "the abscissa maximum";

    // Each radio item shows the page at its position.
    for (int i : {2, 1, 0}) {
        // Clicking items 2, 1 and 0 in that order means every click changes the page away from the
        // one shown before, so each check sees a real switch rather than the starting page 0.
        QTest::mouseClick(Enfant<QButtonGroup>(dlg, "ModeAcqGroupe")->button(i), Qt::LeftButton);
        EXPECT_EQ(Enfant<QStackedWidget>(dlg, "Pages")->currentIndex(), i);
    }
}

TEST_F(ModeBeerTest, OkAppliesTheTypedValues)
{
    // One row per case: the radio item clicked, the texts typed, and the series values expected
    // after OK. For example the Beer row "-0,05" expects concMax 0.05, "2" expects 1 and "abc"
    // expects 0.1. The keyboard row with min 10 and max 2 expects the axis 2..10, and min 1 with
    // an empty max expects 1..5.
    struct Cas
    {
        const char* nom;
        int item;
        const char* maxBeer;
        const char* mini;
        const char* maxi;
        double concMax, axeMini, axeMaxi;
    } cas[] = {
        {"negative concentration", maBeer, "-0,05", "", "", 0.05, 0, 0.05},
        {"concentration above one", maBeer, "2", "", "", 1, 0, 1},
        {"concentration not a number", maBeer, "abc", "", "", 0.1, 0, 0.1},
        {"keyboard range swapped", maClavier, "", "10", "2", 0.25, 2, 10},
        {"keyboard maximum empty", maClavier, "", "1", "", 0.25, 1, 5},
    };
    for (const Cas& c : cas) {
        SCOPED_TRACE(c.nom);
        // The series is reset before each row because OK writes into it; without the reset a row
        // would start from the mode, concMax and axis left by the previous one.
        serie.ModeAcq = maIncrement;
        serie.concMax = 0.25;
        serie.InitAttente();
        EXPECT_TRUE(Montre(true, [&](TModeBeerDlg& d) {
            QTest::mouseClick(Enfant<QButtonGroup>(d, "ModeAcqGroupe")->button(c.item), Qt::LeftButton);
            if (c.item == maBeer) {
                Remplace(Enfant<QLineEdit>(d, "EditMaxBeer"), c.maxBeer);
            } else {
                Remplace(Enfant<QLineEdit>(d, "EditNom"), "V");
                Remplace(Enfant<QLineEdit>(d, "EditUnite"), "mL");
                Enfant<QLineEdit>(d, "EditSignif")->setText("Volume versé");
                Remplace(Enfant<QLineEdit>(d, "EditMin"), c.mini);
                Remplace(Enfant<QLineEdit>(d, "EditMax"), c.maxi);
            }
        }));
        EXPECT_EQ(serie.ModeAcq, c.item);
        EXPECT_DOUBLE_EQ(serie.concMax, c.concMax);
        EXPECT_DOUBLE_EQ(serie.abscisse.mini, c.axeMini);
        EXPECT_DOUBLE_EQ(serie.abscisse.maxi, c.axeMaxi);
        // Beer rows leave the abscissa named "c" as FormActivate proposed; keyboard rows typed
        // "V", so each row checks the name its own choice produced.
        EXPECT_EQ(serie.abscisse.nom, c.item == maBeer ? "c" : "V");
        EXPECT_EQ(serie.abscisse.signif, c.item == maBeer ? "Concentration" : "Volume versé");
    }

    // Opened again, it shows the keyboard quantity as it stands.
    dlg.FormActivate();
    // The last row was the keyboard one with an empty maximum that became 5, so reopening the
    // dialog must propose the keyboard page (index 2) with 5 both in EditMax and in EditMaxBeer.
    EXPECT_EQ(dlg.ItemIndex(), maClavier);
    EXPECT_EQ(Enfant<QStackedWidget>(dlg, "Pages")->currentIndex(), 2);
    EXPECT_EQ(Enfant<QLineEdit>(dlg, "EditNom")->text(), "V");
    EXPECT_EQ(Enfant<QLineEdit>(dlg, "EditMax")->text(), "5");
    EXPECT_EQ(Enfant<QLineEdit>(dlg, "EditMaxBeer")->text(), "5");
}

TEST_F(ModeBeerTest, CancelChangesNothing)
{
    // Everything typed here, a new mode, name, minimum and Beer maximum, must be dropped by
    // Cancel. The series keeps the space-bar mode with abscissa "n" over 0..16 and concMax 0.25.
    // The only question recorded is the dialog's own title, so no other prompt was raised.
    EXPECT_FALSE(Montre(false, [](TModeBeerDlg& d) {
        QTest::mouseClick(Enfant<QButtonGroup>(d, "ModeAcqGroupe")->button(maClavier), Qt::LeftButton);
        Remplace(Enfant<QLineEdit>(d, "EditNom"), "V");
        Remplace(Enfant<QLineEdit>(d, "EditMin"), "3");
        Remplace(Enfant<QLineEdit>(d, "EditMaxBeer"), "0,7");
    }));
    EXPECT_EQ(serie.ModeAcq, maIncrement);
    EXPECT_EQ(serie.abscisse.nom, "n");
    EXPECT_EQ(serie.abscisse.mini, 0);
    EXPECT_EQ(serie.abscisse.maxi, 16);
    EXPECT_EQ(serie.concMax, 0.25);
    EXPECT_EQ(dialogues.questions, QStringList{"Utilisation de la loi de Beer-Lambert"});
}

} // namespace
