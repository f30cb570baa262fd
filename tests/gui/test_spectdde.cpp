/*
 * Tests the exchange form that hands spectra and kinetics runs to a companion program over DDE and
 * answers macros sent to it. Covered are: finding the companion's path in settings, the
 * tab-separated blocks put on the clipboard, and the choice between LOAD, ADDCOL and ADD. Also
 * covered are launching and waiting when nothing answers, and the server reacting to incoming
 * macros. The fixture swaps the form's launcher and wait for recorders, so no process starts and
 * no time passes. TCompagnon stands in for the companion and keeps each macro with the clipboard
 * text it saw.
 */
#include "windows/kelvorconst.h"
#include "windows/spectdde.h"

#include "support/attente.h"
#include "support/compagnon.h"
#include "support/dialoguesscript.h"
#include "support/enfant.h"

#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>
#include <QWidget>
#include <gtest/gtest.h>

using namespace kelvor;

namespace {

// Every test gets its own endpoint folder and registry, so test programs may run side
// by side.
class EchangeDDE : public ::testing::Test
{
protected:
    // Points the endpoint variable and native user-scope settings into this test's temporary
    // folder. Registre then writes only there, and forms made afterwards look up endpoints there.
    void SetUp() override
    {
        ASSERT_TRUE(dossier.isValid());
        qputenv("KELVOR_DDE_DIR", QFile::encodeName(dossier.filePath("dde")));
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope,
                           dossier.filePath("reglages"));
    }
    // Clears the variable so a later test in the same program does not inherit a folder that
    // QTemporaryDir has already removed.
    void TearDown() override { qunsetenv("KELVOR_DDE_DIR"); }

    // Writes one value under the "Kurvalis" settings and syncs at once, so a form built on the
    // next line reads it.
    static void Registre(const QString& cle, const QString& valeur)
    {
        QSettings s(QSettings::NativeFormat, QSettings::UserScope, "Kurvalis");
        s.setValue(cle, valeur);
        s.sync();
    }

    // A form whose launcher and waits are recorded instead of done.
    std::unique_ptr<TFormDDE> Forme(bool lanceurAccepte = false)
    {
        auto f = std::make_unique<TFormDDE>();
        f->Executable = "/opt/kelvor/kelvor";
        // Records each path it is asked to start and reports lanceurAccepte. False stands for a
        // refused launch, which changes the waits seen in the unreachable-companion test.
        f->Lanceur = [this, lanceurAccepte](const QString& p) {
            lances << p;
            return lanceurAccepte;
        };
        // Records the requested delay in milliseconds instead of sleeping.
        f->Attente = [this](int ms) { attentes << ms; };
        return f;
    }

    QTemporaryDir dossier;
    QStringList lances;
    QList<int> attentes;
};

// Six points, 400 to 410 nm in steps of 2, all at 0.1; the expected text has exactly these six
// rows, so the empty odd wavelengths are left out.
Vecteur Spectre()
{
    Vecteur y;
    y.fill(PasDeValeur());
    for (int lambda = 400; lambda <= 410; lambda += 2)
        y[lambda] = 0.1;
    return y;
}

// Plays the user in the constant dialog: selects the item, then presses OK.
std::function<void(QDialog&)> Choisit(int item)
{
    return [item](QDialog& d) {
        auto& dlg = static_cast<TConstanteDlg&>(d);
        dlg.SetItemIndex(item);
        Enfant<QPushButton>(dlg, "OKBtn")->click();
    };
}

} // namespace

// Both settings empty gives the bare program name. The top-level Path wins when both are set, and
// the Kurvalis/Path subkey is used only when Path is empty.
TEST_F(EchangeDDE, CompanionFoundAtEitherRegistryPlaceOrByBareName)
{
    struct Cas
    {
        const char* cle;
        const char* sousCle;
        const char* application;
    };
    const Cas cas[] = {
        {"", "", "kurvalis.exe"},
        {"/opt/Kurvalis/kurvalis.exe", "", "/opt/Kurvalis/kurvalis.exe"},
        {"", "C:\\Kurvalis\\kurvalis.exe", "C:\\Kurvalis\\kurvalis.exe"},
        {"/a/kurvalis.exe", "/b/kurvalis.exe", "/a/kurvalis.exe"},
    };
    for (const Cas& c : cas) {
        Registre("Path", c.cle);
        Registre("Kurvalis/Path", c.sousCle);
        EXPECT_EQ(Forme()->ServiceApplication, c.application) << c.cle << "|" << c.sousCle;
    }
}

TEST_F(EchangeDDE, SpectrumSentThreeTimesGivesLoadThenTwoColumns)
{
    TDialoguesScript script;
    TCompagnon kurvalis;
    ASSERT_TRUE(kurvalis.ecoute);
    auto dde = Forme();
    TConstanteDlg dlg;
    Enfant<QLineEdit>(dlg, "CommEdit")->setText("bleu");
    dde->ConstanteDlg = &dlg;

    const Vecteur y = Spectre();
    // Send 0, from item 0 with adding columns not allowed, produces LOAD. Sends 1 and 2, from
    // items 2 and 1, produce ADDCOL.
    const bool permis[] = {false, true, true};
    const int choix[] = {0, 2, 1};
    // Only a send made from the first item moves the choice on, to the second item.
    const int itemApres[] = {1, 2, 1};
    for (int i = 0; i < 3; ++i) {
        dlg.AddColPermis = permis[i];
        script.RepondDialogue(true, Choisit(choix[i]));
        ASSERT_TRUE(dlg.Montre());
        dde->EnvoieDonnees(y, 400, 410);
        ASSERT_TRUE(kurvalis.Attend(i + 1)) << "send " << i;
        EXPECT_EQ(dlg.ItemIndex(), itemApres[i]) << "send " << i;
    }
    EXPECT_EQ(kurvalis.Macros(), QList<QByteArray>({"CLIP|LOAD", "CLIP|ADDCOL", "CLIP|ADDCOL"}));
    // The first block starts with the executable path, then the comment "bleu spectre …", the
    // lambda/A header, the nm unit line and the six rows.
    const QString& plein = kurvalis.recus[0].pressePapier;
    EXPECT_TRUE(plein.startsWith("/opt/kelvor/kelvor\r\nbleu spectre ")) << plein.toStdString();
    EXPECT_TRUE(plein.endsWith("\r\nlambda\tA\r\nnm\t\r\n400\t0.100\r\n402\t0.100\r\n404\t0.100\r\n"
                               "406\t0.100\r\n408\t0.100\r\n410\t0.100\r\n"));
    const QString valeurs = "0.100\r\n0.100\r\n0.100\r\n0.100\r\n0.100\r\n0.100\r\n";
    // Column blocks carry only a numbered header (A2, then A3), an empty unit, the comment and the
    // values; wavelengths are not repeated.
    EXPECT_EQ(kurvalis.recus[1].pressePapier, "\r\nA2\t\r\n\t\r\nbleu\t\r\n" + valeurs);
    EXPECT_EQ(kurvalis.recus[2].pressePapier, "\r\nA3\t\r\n\t\r\nbleu\t\r\n" + valeurs);
    EXPECT_TRUE(lances.isEmpty());
    EXPECT_TRUE(attentes.isEmpty());
    EXPECT_TRUE(script.messages.isEmpty());

    // A full block starts the numbering again.
    dde->TexteSpectre(y, 400, 410);
    dde->TexteColonne(y, 400, 410);
    // TexteSpectre reset the counter, so the next column is A2 again rather than A4.
    EXPECT_TRUE(LitPressePapier().startsWith("\r\nA2\t\r\n"));
}

TEST_F(EchangeDDE, KineticsRunsGoAsNewFileThenNewPage)
{
    TCompagnon kurvalis;
    auto dde = Forme();
    TConstanteDlg dlg;
    dde->ConstanteDlg = &dlg;
    // Two points: t = 0 s with A = 0.25 and t = 5 s with A = 0.5. The marker {5, "top"} adds the
    // "&1 REPERE" section.
    Vecteur x{}, y{};
    x[1] = 5;
    y[0] = 0.25;
    y[1] = 0.5;

    // After the first send the choice sits on item 1, so the second send goes out as ADD.
    dde->EnvoieDonneesCinetique(true, x, y, 2, {});
    EXPECT_EQ(dlg.ItemIndex(), 1);
    dde->EnvoieDonneesCinetique(true, x, y, 2, {{5, "top"}});
    ASSERT_TRUE(kurvalis.Attend(2));
    EXPECT_EQ(kurvalis.Macros(), QList<QByteArray>({"CLIP|LOAD", "CLIP|ADD"}));
    EXPECT_TRUE(kurvalis.recus[1].pressePapier.endsWith(
        "\r\n\r\nt\tA\r\ns\t\r\n0\t0.25\r\n5\t0.5\r\n&1 REPERE\r\n5\ttop\r\n"));

    // Copy only: the clipboard changes, nothing is sent, the choice moves on all the same.
    dlg.SetItemIndex(0);
    dde->EnvoieDonneesCinetique(false, x, y, 1, {});
    EXPECT_TRUE(LitPressePapier().endsWith("s\t\r\n0\t0.25\r\n"));
    EXPECT_EQ(dlg.ItemIndex(), 1);
    EXPECT_TRUE(ResteVrai([&] { return kurvalis.recus.size() == 2; }, 50));
}

TEST_F(EchangeDDE, NoCompanionReachableLeavesTheBlockOnTheClipboard)
{
    struct Cas
    {
        bool lanceurAccepte;
        QList<int> attentes;
    };
    // With the launch refused there is one 1000 ms wait. With it accepted, a 2000 ms wait comes
    // first. Either way the message appears and the block stays on the clipboard.
    const Cas cas[] = {{false, {1000}}, {true, {2000, 1000}}};
    for (const Cas& c : cas) {
        TDialoguesScript script;
        lances.clear();
        attentes.clear();
        auto dde = Forme(c.lanceurAccepte);
        dde->EnvoieDonnees(Spectre(), 400, 410);
        EXPECT_EQ(script.messages, QStringList({"Impossible de lancer KURVALIS"}));
        EXPECT_EQ(lances, QStringList({"kurvalis.exe"}));
        EXPECT_EQ(attentes, c.attentes);
        EXPECT_TRUE(LitPressePapier().endsWith("410\t0.100\r\n"));
    }
}

TEST_F(EchangeDDE, CompanionStartedByTheLauncherGetsTheMacro)
{
    // The launcher must receive this stored path, not the bare name.
    Registre("Path", "/opt/Kurvalis/Kurvalis.bin");
    std::unique_ptr<TCompagnon> kurvalis;
    auto dde = Forme();
    dde->Lanceur = [&](const QString& p) {
        lances << p;
        kurvalis = std::make_unique<TCompagnon>();
        return true;
    };
    TDialoguesScript script;
    dde->Execute(eFocus);
    ASSERT_TRUE(kurvalis && kurvalis->Attend(1));
    EXPECT_EQ(kurvalis->Macros(), QList<QByteArray>({"FOCUS"}));
    EXPECT_EQ(lances, QStringList({"/opt/Kurvalis/Kurvalis.bin"}));
    EXPECT_EQ(attentes, QList<int>({2000}));
    // Running now: the next order neither starts nor waits.
    dde->Execute(eAdd);
    ASSERT_TRUE(kurvalis->Attend(2));
    EXPECT_EQ(lances.size(), 1);
    EXPECT_EQ(attentes.size(), 1);
    // The client link is closed again after each order.
    EXPECT_FALSE(dde->ClientDDE.Ouvert());
}

TEST_F(EchangeDDE, MacroThatCannotBeIssuedIsReported)
{
    TDialoguesScript script;
    auto dde = Forme();
    dde->EnvoieMacro(eLoad);
    EXPECT_EQ(script.messages, QStringList({"Transfert non exécuté"}));
}

TEST_F(EchangeDDE, ServerBringsTheMainWindowForwardOnFocusOnly)
{
    auto dde = Forme();
    ASSERT_TRUE(dde->ServeurDDE.EnEcoute());
    int focus = 0;
    dde->DonneFocus = [&] { ++focus; };

    struct Cas
    {
        QByteArray macro;
        int focus;
    };
    // "focus(1)" and "GetData" each bring the window forward, so matching ignores case and an
    // argument. A two-line macro or a CONFIG command does not.
    const Cas cas[] = {{"focus(1)", 1}, {"FOCUS\r\nGETDATA", 0}, {"CONFIG|LOAD", 0},
                       {"GetData", 1},  {"CONFIG|SAVE", 0}};
    TClientDDE client;
    for (const Cas& c : cas) {
        focus = 0;
        QSignalSpy recues(&dde->ServeurDDE, &TServeurDDE::MacroRecue);
        client.SetLink(dde->NomServeur(), "ServeurDDE");
        ASSERT_TRUE(client.OpenLink());
        ASSERT_TRUE(client.ExecuteMacro(c.macro));
        client.ExecuteMacro("MARQUE");   // unknown: does nothing, tells us the first arrived
        // Two received macros mean the tested one has been handled before focus is checked.
        ASSERT_TRUE(Attends([&] { return recues.size() >= 2; })) << c.macro.toStdString();
        EXPECT_EQ(focus, c.focus) << c.macro.toStdString();
        client.CloseLink();
    }
}

TEST_F(EchangeDDE, FocusActivatesTheMainWindow)
{
    auto dde = Forme();
    QWidget principale;
    QWidget autre;
    dde->SetFenetrePrincipale(&principale);
    principale.show();
    autre.show();
    // The other window is made active first, so activation of the main window can only come from
    // FOCUS.
    autre.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&autre));
    dde->ExecuteMacro({"FOCUS"});
    EXPECT_TRUE(QTest::qWaitForWindowActive(&principale));
}
