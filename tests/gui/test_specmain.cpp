/*
 * Drives the spectrum main window against a simulated instrument on a pseudo-terminal, with every
 * question and file dialog answered by a script. Each fixture test starts the simulator, shows its
 * device as port 1, resets the stored settings with NouveauSpectro and builds the program's
 * windows. It then clicks actions and checks the widgets, the session's link state, the settings
 * model returned by Spectro() and the commands the simulator logged. Replies must be queued on
 * dialogues before the action that asks for them, in the order the program asks. Detruit and Cree
 * rebuild the windows inside one test, and ExperienceTest swaps the kinetics window factory for a
 * fake.
 */
#include "windows/specmain.h"

#include "app/application.h"
#include "exchange/fichierspectre.h"
#include "instrument/inifile.h"
#include "instrument/port.h"
#include "platform/portserie.h"
#include "simulateur.h"
#include "support/attente.h"
#include "support/controlescoupes.h"
#include "support/dialoguesscript.h"
#include "support/enfant.h"
#include "support/horlogefactice.h"
#include "support/localefixe.h"
#include "support/mnemoniques.h"
#include "support/ports.h"
#include "support/qtprint.h"
#include "windows/about.h"
#include "windows/choixspe.h"
#include "windows/kelvorbeer.h"
#include "windows/kelvorcinet.h"
#include "windows/kelvorconst.h"
#include "windows/panneauspectre.h"
#include "windows/spectdde.h"
#include "windows/spinedit.h"

#include <QAccessible>
#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QWheelEvent>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

using namespace kelvor;

namespace {

// The message expected whenever a measurement is asked for before any connection.
const QString NonConnecte = QStringLiteral(
    "Le spectrophotomètre n'est pas connecté.\nCliquer sur le bouton \"Connection\".");

// The window on a real pseudo-terminal with the simulated instrument on port 1; every
// other port number is hidden so a failed search does not wait on real devices.
class SpecMainTest : public ::testing::Test
{
protected:
    // Declared before the windows, so the windows are destroyed first and can still send their
    // closing commands to the simulator and find the dialog script while closing.
    TDialoguesScript dialogues;
    TSimulateur sim;
    std::unique_ptr<TFenetresProgramme> fenetres;
    // Points into fenetres; Detruit clears both together so no stale pointer is used after a
    // rebuild.
    TSpectreMain* w = nullptr;

    void SetUp() override
    {
        // Ports are hidden first and port 1 shown after the simulator started, so a connection
        // search finds only the simulated device. The settings are reset before Cree so the window
        // reads fresh values.
        CacheLesPorts();
        QString erreur;
        ASSERT_TRUE(sim.Demarre(&erreur)) << erreur.toStdString();
        MontrePort(1, sim.Peripherique());
        sim.physique.bruit = false;
        NouveauSpectro();
        Cree();
    }

    void Cree()
    {
        fenetres = std::make_unique<TFenetresProgramme>();
        w = &fenetres->Principale();
        w->resize(1000, 680);
        w->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(w));
        // Preparing the image gives the graph its coordinates, which marker positions and WindowXY
        // need.
        Enfant<TZoneImage>(*w, "PaintBox")->Prepare();
    }

    void Detruit()
    {
        fenetres.reset();
        w = nullptr;
    }

    void Connecte()
    {
        // ConnectionBtnClick returns after the search, so the state can be checked at once.
        w->ConnectionBtnClick();
        ASSERT_EQ(w->Session().Liaison.etatSpectre(), esAttente);
    }

    QByteArray SpectreEchantillon();
    void Molette(qint32 x, int crans);
    void AjusteA();

    static bool Attends(const std::function<bool()>& condition, int ms = 10000)
    {
        // Forwards to the shared waiting helper with a 10 s default.
        return ::Attends(condition, ms);
    }

    void Plage(qint32 debut, qint32 fin, qint32 pas)
    {
        // Order matters because the spin edits bound each other: FinSE's minimum is the start plus
        // 30 and DebutSE's maximum is the end minus 30. To go from 400..700 to 330..360, the first
        // end of 360 is raised to 430 while the start is still 400. The start then moves to 330,
        // and the second end of 360 lands.
        Enfant<TSpinEdit>(*w, "PasSE")->SetValue(pas);
        Enfant<TSpinEdit>(*w, "FinSE")->SetValue(fin);
        Enfant<TSpinEdit>(*w, "DebutSE")->SetValue(debut);
        Enfant<TSpinEdit>(*w, "FinSE")->SetValue(fin);
    }

    void Blanc(qint32 debut, qint32 fin, qint32 pas)
    {
        Plage(debut, fin, pas);
        // One reply for the solvent-cell question, then the wait for the baseline's reading to
        // end.
        dialogues.Repond(true);
        w->BlancClick();
        ASSERT_TRUE(Attends([&] { return w->Session().Liaison.lecture() == lNone; }));
    }

    // Starts a sample scan whose lines the test sends itself.
    void SpectreManuel(qint32 debut, qint32 fin)
    {
        // The step is kept from the settings. With ignoreProchaines at 1 the test, not the
        // simulator, supplies the scan's lines through Emet, and the scan is checked to be
        // running.
        Plage(debut, fin, Spectro().pasLambda);
        sim.pannes.ignoreProchaines = 1;
        dialogues.Repond(true);
        w->SpectreClick();
        ASSERT_EQ(w->Session().Liaison.etatSpectre(), esEnCours);
    }

    void Emet(qint32 debut, qint32 fin, qint32 pas)
    {
        QByteArray lignes;
        // One line per wavelength from debut to fin at the given step; 400..410 at step 2 makes
        // six lines.
        for (qint32 l = debut; l <= fin; l += pas)
            lignes += QByteArray::number(l) + ":20000\r";
        // LambdaCourante is set to -1 first so the wait below sees the last line arrive, not a
        // value left by an earlier scan.
        Spectro().LambdaCourante = -1;
        sim.Emet(lignes);
        ASSERT_TRUE(Attends([&] { return Spectro().LambdaCourante == fin; }));
    }

    // A pointer move as the window system delivers it.
    static void Bouge(QWidget* zone, QPoint pt, Qt::MouseButtons boutons = Qt::NoButton)
    {
        // A move reports no button of its own but carries the held buttons, which is how a drag is
        // seen by the graph.
        QMouseEvent ev(QEvent::MouseMove, pt, zone->mapToGlobal(pt), Qt::NoButton, boutons, {});
        QApplication::sendEvent(zone, &ev);
    }

    // The status message, checked to be what assistive tools hear: the bar's name.
    QString Statut() const
    {
        const QString message = w->statusBar()->currentMessage();
        if (!message.isEmpty()) {
            // The message must also be the status bar's accessible name, so a screen reader says
            // what is shown.
            EXPECT_EQ(QAccessible::queryAccessibleInterface(w->statusBar())->text(QAccessible::Name), message);
        }
        return message;
    }
};

TEST_F(SpecMainTest, CreationBringsStoredRangeInsideTheSpinEditBounds)
{
    // Stored range and step, then the start and end the window must show. For example, nothing
    // stored gives 320..500. A stored end of 1200 at step 4 is cut to 996, which is 1000 minus the
    // step. A start of 100 is raised to 320.
    struct Cas { const char* nom; qint32 debut, fin, pas; qint32 debutVu, finVu; };
    const Cas cas[] = {
        {"first start, nothing stored", 0, 0, 2, 320, 500},
        {"stored end below 500", 400, 450, 2, 400, 500},
        {"stored end above the top", 400, 1200, 4, 400, 996},
        {"stored start below the variant", 100, 700, 1, 320, 700},
    };
    for (const Cas& c : cas) {
        // Each case rebuilds the window on fresh settings so only that case's stored values are
        // read.
        Detruit();
        Tspectro& s = NouveauSpectro();
        s.DebutLambda = c.debut;
        s.FinLambda = c.fin;
        s.pasLambda = c.pas;
        Cree();
        EXPECT_EQ(Enfant<TSpinEdit>(*w, "DebutSE")->Value(), c.debutVu) << c.nom;
        EXPECT_EQ(Enfant<TSpinEdit>(*w, "FinSE")->Value(), c.finVu) << c.nom;
        EXPECT_EQ(Enfant<TSpinEdit>(*w, "PasSE")->Value(), c.pas) << c.nom;
        // The clamped values are written back into the settings model, not only shown.
        EXPECT_EQ(Spectro().DebutLambda, c.debutVu) << c.nom;
        EXPECT_EQ(Spectro().FinLambda, c.finVu) << c.nom;
        // The bounds follow the shown values: FinSE at most 1000 minus the step and at least the
        // start plus 30, DebutSE at most the end minus 30.
        EXPECT_EQ(Enfant<TSpinEdit>(*w, "FinSE")->MaxValue(), 1000 - c.pas) << c.nom;
        EXPECT_EQ(Enfant<TSpinEdit>(*w, "FinSE")->MinValue(), c.debutVu + 30) << c.nom;
        EXPECT_EQ(Enfant<TSpinEdit>(*w, "DebutSE")->MaxValue(), c.finVu - 30) << c.nom;
    }
    // Until a connection, the wavelength label is empty, the debug panel hidden and both save
    // actions greyed.
    EXPECT_EQ(w->windowTitle(), "Tracé de spectre avec le spectrophotomètre KELVOR 51xx");
    EXPECT_TRUE(Enfant<QLabel>(*w, "LambdaLabel")->text().isEmpty());
    EXPECT_FALSE(Enfant<QLabel>(*w, "DebugPanel")->isVisible());
    EXPECT_TRUE(Enfant<QPushButton>(*w, "ConnectionBtn")->isVisible());
    EXPECT_FALSE(Enfant<QAction>(*w, "SauverAct")->isEnabled());
    EXPECT_FALSE(Enfant<QAction>(*w, "KurvalisAct")->isEnabled());
}

TEST_F(SpecMainTest, ConnectionSearchSetsTextsAndHidesTheConnectionControls)
{
    // One answering instrument and one silent one: the link state, title, status text and which
    // connection controls stay visible.
    struct Cas { const char* nom; bool muet; TEtatSpectre etat; QString titre; QString statut; };
    const Cas cas[] = {
        {"instrument answers", false, esAttente, "Kelvor 5105 : tracé de spectre pour Kurvalis",
         "Kelvor51xx 5105trouvé sur COM1"},
        {"instrument silent", true, esInit, "Spectro Kelvor 51xx non trouvé",
         "Cliquer sur le bouton Config."},
    };
    for (const Cas& c : cas) {
        // The simulator is set silent for the second case; the journal is emptied so the first
        // command logged is this search's.
        sim.pannes.muet = c.muet;
        sim.EffaceJournal();
        w->ConnectionBtnClick();
        EXPECT_EQ(w->Session().Liaison.etatSpectre(), c.etat) << c.nom;
        EXPECT_EQ(w->windowTitle(), c.titre) << c.nom;
        EXPECT_EQ(Statut(), c.statut) << c.nom;
        EXPECT_EQ(Enfant<QAction>(*w, "ConfigAct")->isVisible(), c.muet) << c.nom;
        EXPECT_EQ(Enfant<QPushButton>(*w, "ConnectionBtn")->isVisible(), c.muet) << c.nom;
        EXPECT_EQ(Enfant<QLabel>(*w, "NoteLabel")->isVisible(), c.muet) << c.nom;
        EXPECT_EQ(Enfant<QAction>(*w, "BlancAct")->isEnabled(), !c.muet) << c.nom;
        // Even when connected, the scan stays greyed because no baseline has been made in this
        // session.
        EXPECT_FALSE(Enfant<QAction>(*w, "SpectreAct")->isEnabled())
            << "no baseline yet: " << c.nom;
        EXPECT_EQ(sim.Commandes().value(0), "CONNECT") << c.nom;
        EXPECT_EQ(QApplication::overrideCursor(), nullptr) << c.nom;
        // The button hides under the pointer; leaving it must not wipe the message.
        QEvent quitte(QEvent::Leave);
        QApplication::sendEvent(Enfant<QPushButton>(*w, "ConnectionBtn"), &quitte);
        EXPECT_EQ(Statut(), c.statut) << c.nom;
        if (!c.muet) {
            // The instrument reports a 5105: its range starts at 198.
            EXPECT_EQ(Enfant<TSpinEdit>(*w, "DebutSE")->MinValue(), 198);
            EXPECT_EQ(w->Spectre().Graphe.mondeX.mini, 198);
        }
        // A fresh window and settings for the next case, since the first one is now connected.
        Detruit();
        NouveauSpectro();
        Cree();
    }
}

TEST_F(SpecMainTest, EnterConnectsAsSoonAsTheWindowOpens)
{
    w->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(w));
    // The connection button has the focus when the window opens, so Enter reaches it without any
    // click.
    ASSERT_EQ(QApplication::focusWidget(), Enfant<QPushButton>(*w, "ConnectionBtn"))
        << "the first step has the focus";
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    EXPECT_TRUE(Attends([&] { return w->Session().Liaison.etatSpectre() == esAttente; }));
}

TEST_F(SpecMainTest, NothingIsCutAtTheMinimumSizeOrAt1024x768)
{
    Connecte();
    // The longest texts the labels can hold are set before checking that nothing is clipped at the
    // window's limit sizes.
    Enfant<QLabel>(*w, "LambdaLabel")->setText(QStringLiteral("Lambda=1000 nm"));
    Enfant<QLabel>(*w, "AbsLabel")->setText(QStringLiteral("A=0.912"));
    EXPECT_EQ(CoupesAuxTaillesLimites(*w), QStringList());
}

TEST_F(SpecMainTest, MeasurementWithoutInstrumentSaysItIsNotConnected)
{
    // Both buttons give the not-connected message without asking anything or sending any command,
    // and Stop must not leave the link looking connected.
    w->BlancClick();
    w->SpectreClick();
    EXPECT_EQ(dialogues.messages, QStringList(2, NonConnecte));
    EXPECT_EQ(w->Session().Liaison.AcquisitionEnCours(), mSpectre);
    EXPECT_TRUE(dialogues.questions.isEmpty());
    w->StopClick();
    EXPECT_EQ(w->Session().Liaison.etatSpectre(), esInit)
        << "Stop before any connection must not look connected";
    EXPECT_TRUE(sim.Commandes().isEmpty());
}

// The measurement windows open without an instrument, to look at files; one connected
// later gets the readings count of the window's mode before that window's first reading.
TEST_F(SpecMainTest, MeasurementWindowsOpenWithoutInstrumentAndGetTheirCountOnceConnected)
{
    // For each mode, the action that opens it, the other mode's action, which must grey while it
    // is open, and the readings-count command its first reading must send.
    struct Cas { const char* action; const char* autre; Tmode mode; QByteArray nombre; };
    const Cas cas[] = {
        {"CinetiqueAct", "BeerAct", mCinetique, "NO OF READINGS 10"},
        {"BeerAct", "CinetiqueAct", mBeer, "NO OF READINGS 200"},
    };
    for (const Cas& c : cas) {
        Detruit();
        NouveauSpectro();
        Cree();
        sim.EffaceJournal();
        // Without an instrument the action is enabled: the window opens to look at files, with no
        // message and no command.
        ASSERT_TRUE(Enfant<QAction>(*w, c.action)->isEnabled()) << c.action;
        Enfant<QAction>(*w, c.action)->trigger();
        QWidget* fenetre = c.mode == mCinetique ? w->FenetreCinetique() : w->FenetreBeer();
        ASSERT_NE(fenetre, nullptr) << c.action;
        EXPECT_TRUE(fenetre->isVisible()) << c.action;
        EXPECT_FALSE(Enfant<QAction>(*w, c.autre)->isEnabled()) << c.action << ": one mode excludes the other";
        EXPECT_TRUE(dialogues.messages.isEmpty()) << c.action;
        EXPECT_TRUE(sim.Commandes().isEmpty()) << c.action;

        Connecte();
        EXPECT_FALSE(Enfant<QAction>(*w, c.autre)->isEnabled()) << c.action;
        sim.EffaceJournal();
        // After connecting, the first reading must be preceded by the count, sent exactly once,
        // and end with the measurement command.
        w->Session().GotoLambda(500);
        w->Session().getAbsorbance();
        const QList<QByteArray> commandes = sim.Commandes();
        ASSERT_GE(commandes.size(), 3) << c.action;
        EXPECT_EQ(commandes.front(), c.nombre) << c.action;
        EXPECT_EQ(commandes.count(c.nombre), 1) << c.action << ": sent only while the count is wrong";
        EXPECT_EQ(commandes.back(), "MEASURE WITH LAMP") << c.action;
    }
}

TEST_F(SpecMainTest, ConfigDialogChoosesVariantAndSearchesAgain)
{
    // The choice in the config dialog is 5105 each time. A silent instrument leaves that choice to
    // decide the range start (198), while a connected 5100 overrides it with 320.
    struct Cas { const char* nom; QByteArray modele; bool muet; qint32 miniAttendu; };
    const Cas cas[] = {
        {"no instrument: the chosen 5105 decides", "5105", true, 198},
        {"a connected 5100 overrides the choice", "5100", false, 320},
    };
    for (const Cas& c : cas) {
        Detruit();
        NouveauSpectro();
        Cree();
        sim.modele = c.modele;
        sim.pannes.muet = c.muet;
        QStringList items;
        // The scripted dialog lists the port radio buttons with their device paths, then checks
        // the 5105 button before OK.
        dialogues.RepondDialogue(true, [&](QDialog& d) {
            auto& dlg = static_cast<TChoixSpectroDlg&>(d);
            for (QRadioButton* b : Enfant<QWidget>(dlg, "Comports")->findChildren<QRadioButton*>())
                items << b->text() + " " + b->accessibleDescription();
            Enfant<QRadioButton>(dlg, "Kelvor5105")->setChecked(true);
        });
        w->ConfigClick();
        // Only port 1 is shown, so the only entry is COM1 with the simulator's device path.
        EXPECT_EQ(items, QStringList({"COM1 " + sim.Peripherique()})) << c.nom;
        EXPECT_EQ(Enfant<TSpinEdit>(*w, "DebutSE")->MinValue(), c.miniAttendu) << c.nom;
        EXPECT_EQ(w->Spectre().Graphe.mondeX.mini, c.miniAttendu) << c.nom;
        // The end spin edit's maximum is 1000 after the dialog, whichever variant decides the
        // start.
        EXPECT_EQ(Enfant<TSpinEdit>(*w, "FinSE")->MaxValue(), 1000) << c.nom;
        EXPECT_EQ(w->Session().Liaison.etatSpectre(), c.muet ? esInit : esAttente) << c.nom;
    }
}

// Each session needs its own baseline: while "Spectre" is greyed for want of it, its tool
// tip, its status text and what a screen reader reads on its button say so.
TEST_F(SpecMainTest, SpectrumGreyedForWantOfABaselineSaysWhy)
{
    // Connected but without a baseline: the scan action's tool tip, status tip and the button's
    // accessible description must all name the missing baseline.
    Connecte();
    QWidget* bouton =
        Enfant<QToolBar>(*w, "ToolBar")->widgetForAction(Enfant<QAction>(*w, "SpectreAct"));
    ASSERT_TRUE(bouton);
    const auto lu = [&] {
        return QAccessible::queryAccessibleInterface(bouton)->text(QAccessible::Description);
    };
    EXPECT_FALSE(Enfant<QAction>(*w, "SpectreAct")->isEnabled());
    EXPECT_EQ(Enfant<QAction>(*w, "SpectreAct")->toolTip(), "Faire d'abord le Blanc");
    EXPECT_TRUE(
        Enfant<QAction>(*w, "SpectreAct")->statusTip().startsWith("Faire d'abord le Blanc : "));
    EXPECT_EQ(bouton->toolTip(), "Faire d'abord le Blanc");
    EXPECT_EQ(lu(), Enfant<QAction>(*w, "SpectreAct")->statusTip());

    // After a baseline, the action is enabled and the tool tip and accessible description return
    // to its normal text.
    Blanc(400, 700, 2);
    EXPECT_TRUE(Enfant<QAction>(*w, "SpectreAct")->isEnabled());
    EXPECT_EQ(Enfant<QAction>(*w, "SpectreAct")->toolTip(), "Tracer un spectre");
    EXPECT_EQ(lu(), "Tracer un spectre");
}

TEST_F(SpecMainTest, BaselineSnapsToTheStepAndStoresItsAnchors)
{
    Connecte();
    // Two marker values set before the baseline: 350 lies outside the range and must survive; 401
    // lies inside but off the step-2 grid and must be cleared.
    Spectro().AbsBlanc[350] = 77;   // outside the range: kept
    Spectro().AbsBlanc[401] = 55;   // inside, not measured at step 2: cleared
    sim.EffaceJournal();
    // 401..703 at step 2 snaps to the grid: the command asks 400..704 and the spin edits show
    // 400..702.
    Blanc(401, 703, 2);

    EXPECT_EQ(dialogues.questions.value(0), "Mettre la cuve avec le solvant puis \"OK\"");
    EXPECT_TRUE(sim.Commandes().contains("SCAN:400:704:2")) << sim.Journal().toStdString();
    EXPECT_EQ(Enfant<TSpinEdit>(*w, "DebutSE")->Value(), 400);
    EXPECT_EQ(Enfant<TSpinEdit>(*w, "FinSE")->Value(), 702);
    TPhysique p;
    p.bruit = false;
    const Tspectro& s = Spectro();
    // Every measured point must equal what the noiseless physics model gives for that wavelength.
    for (qint32 l = 400; l <= 702; l += 2)
        ASSERT_EQ(s.AbsBlanc[l], p.Intensite(l, 0)) << l;
    EXPECT_EQ(s.AbsBlanc[401], 0);
    EXPECT_EQ(s.AbsBlanc[350], 77);
    // The anchors copy the first and last measured points to the range limits, 198 and 1000, so a
    // later scan outside the baseline has a blank to divide by.
    EXPECT_EQ(s.AbsBlanc[198], p.Intensite(400, 0)) << "low anchor at MiniLambda";
    EXPECT_EQ(s.AbsBlanc[1000], p.Intensite(702, 0)) << "high anchor";
    // One beep ends the baseline; the labels show the last wavelength and A=0, the scan action is
    // enabled and Stop is greyed.
    EXPECT_EQ(dialogues.bips, 1);
    EXPECT_EQ(Enfant<QLabel>(*w, "AbsLabel")->text(), "A=0");
    EXPECT_EQ(Enfant<QLabel>(*w, "LambdaLabel")->text(), "λ702 nm");
    EXPECT_EQ(w->Session().Liaison.etatSpectre(), esAttente);
    EXPECT_TRUE(w->Spectre().blancFait);
    EXPECT_TRUE(Enfant<QAction>(*w, "SpectreAct")->isEnabled());
    EXPECT_FALSE(Enfant<QAction>(*w, "StopAct")->isEnabled());
    EXPECT_FALSE(Enfant<QProgressBar>(*w, "Progression")->isVisible());
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

TEST_F(SpecMainTest, BaselineSnappingAtTheEdgesOfTheRange)
{
    // 198..600 at step 4 asks 198..604 and shows 198..600. 500..999 at step 2 asks 500..1000 and
    // shows 998.
    struct Cas { const char* nom; qint32 debut, fin, pas; QByteArray commande; qint32 debutVu, finVu; };
    const Cas cas[] = {
        {"start below the variant is raised back", 198, 600, 4, "SCAN:198:604:4", 198, 600},
        {"end 999 snaps to 998", 500, 999, 2, "SCAN:500:1000:2", 500, 998},
    };
    Connecte();
    for (const Cas& c : cas) {
        sim.EffaceJournal();
        Blanc(c.debut, c.fin, c.pas);
        EXPECT_TRUE(sim.Commandes().contains(c.commande)) << c.nom << ": " << sim.Journal().toStdString();
        EXPECT_EQ(Enfant<TSpinEdit>(*w, "DebutSE")->Value(), c.debutVu) << c.nom;
        EXPECT_EQ(Enfant<TSpinEdit>(*w, "FinSE")->Value(), c.finVu) << c.nom;
        EXPECT_EQ(Spectro().FinLambda, c.finVu) << c.nom;
    }
}

TEST_F(SpecMainTest, SampleScanComputesAbsorbanceAgainstTheBaselineAndItsAnchors)
{
    Connecte();
    Blanc(400, 700, 2);
    sim.MetCuve(cuEchantillon);
    // The scan asks 330..800 over a baseline of 400..700; the first reply refuses to redo the
    // baseline, the second accepts the sample cell.
    Plage(330, 800, 2);
    dialogues.Repond(false);    // the baseline does not cover 330–800: scan anyway
    dialogues.Repond(true);
    w->SpectreClick();
    ASSERT_TRUE(Attends([&] { return w->Session().Liaison.etatSpectre() == esAttente; }));

    TPhysique p;
    p.bruit = false;
    const double noir = p.Obscurite();
    p.cuve = cuEchantillon;
    const Tspectro& s = Spectro();
    for (qint32 l = 330; l <= 800; l += 2) {
        // Below and above the baseline the anchors stand in for the missing blank.
        const qint32 blanc = l < 400 ? s.AbsBlanc[400] : l > 700 ? s.AbsBlanc[700] : s.AbsBlanc[l];
        const double a = -std::log10((p.Intensite(l, 0) - noir) / (blanc - noir));
        ASSERT_NEAR(w->Spectre().Graphe.valeurY[l], std::clamp(a, -0.3, 2.5), 1e-9) << l;
        // Scanned at step 2 from an even start, every odd wavelength stays unmeasured (NaN), and
        // 328 lies before the range.
        ASSERT_TRUE(std::isnan(w->Spectre().Graphe.valeurY[l + 1])) << l + 1;
    }
    EXPECT_TRUE(std::isnan(w->Spectre().Graphe.valeurY[328]));
    EXPECT_TRUE(w->Spectre().dataOK);
    EXPECT_TRUE(w->Spectre().SauvegardeAfaire);
    EXPECT_TRUE(Enfant<QAction>(*w, "SauverAct")->isEnabled());
    EXPECT_TRUE(Enfant<QAction>(*w, "KurvalisAct")->isEnabled());
    // The absorbance axis is fitted to the highest value of the spectrum.
    EXPECT_DOUBLE_EQ(w->Spectre().Graphe.mondeY.maxi, w->Spectre().Graphe.MaxiY());
    EXPECT_EQ(Enfant<QLabel>(*w, "LambdaLabel")->text(), "λ800 nm");
    EXPECT_EQ(Enfant<QLabel>(*w, "AbsLabel")->text(),
              "A=" + s.StrAbs(w->Spectre().Graphe.valeurY[800]));
    // Two beeps: one for the baseline, one for the scan.
    EXPECT_EQ(dialogues.bips, 2);

    // A second scan while this one is unsaved: No keeps everything.
    sim.EffaceJournal();
    const Vecteur avant = w->Spectre().Graphe.valeurY;
    // The second scan asks about the unsaved spectrum and No must change nothing: the flags, the
    // whole vector compared byte for byte, and no command for 50 ms.
    dialogues.Repond(false);
    w->SpectreClick();
    EXPECT_EQ(dialogues.questions.last(), "Spectre non sauvé, on continue ?");
    EXPECT_TRUE(w->Spectre().SauvegardeAfaire);
    EXPECT_TRUE(w->Spectre().dataOK);
    EXPECT_EQ(std::memcmp(&avant, &w->Spectre().Graphe.valeurY, sizeof avant), 0);
    EXPECT_TRUE(ResteVrai([&] { return sim.Commandes().isEmpty(); }, 50));
}

TEST_F(SpecMainTest, StopTenNanometresAfterTheStart)
{
    // Both cases stop at 410 nm, 10 nm after the start. When the shown end was 700, the end spin
    // edit lands on its minimum 430 and FinLambda follows: 30 nm is more than 16, so the data
    // count. When it already showed 430, the spin edit does not change, FinLambda is 410, and 10
    // nm is too short.
    struct Cas { const char* nom; qint32 finMontree; qint32 finLambda; bool dataOK; };
    const Cas cas[] = {
        {"end spin edit raises start+10 to start+30", 700, 430, true},
        {"end spin edit already at start+30: no change rule", 430, 410, false},
    };
    Connecte();
    Blanc(400, 700, 2);
    for (const Cas& c : cas) {
        SpectreManuel(400, c.finMontree);
        // While the scan runs, Stop is enabled and the start spin edit greyed.
        EXPECT_TRUE(Enfant<QAction>(*w, "StopAct")->isEnabled()) << c.nom;
        EXPECT_FALSE(Enfant<TSpinEdit>(*w, "DebutSE")->isEnabled()) << c.nom;
        Emet(400, 410, 2);
        w->StopClick();
        EXPECT_EQ(Enfant<TSpinEdit>(*w, "FinSE")->Value(), 430) << c.nom;
        EXPECT_EQ(Spectro().FinLambda, c.finLambda) << c.nom;
        EXPECT_EQ(w->Spectre().dataOK, c.dataOK) << c.nom;
        EXPECT_EQ(w->Session().Liaison.etatSpectre(), esAttente) << c.nom;
        EXPECT_EQ(w->Session().Liaison.lecture(), lNone) << c.nom;
        EXPECT_FALSE(std::isnan(w->Spectre().Graphe.valeurY[410])) << c.nom;
        EXPECT_TRUE(std::isnan(w->Spectre().Graphe.valeurY[412])) << c.nom;
        EXPECT_TRUE(Enfant<TSpinEdit>(*w, "DebutSE")->isEnabled()) << c.nom;
        EXPECT_EQ(QApplication::overrideCursor(), nullptr) << c.nom;
        // Marked saved so the next case's scan does not ask about unsaved work, which would
        // consume the one reply SpectreManuel queues.
        w->Spectre().SauvegardeAfaire = false;
    }
}

TEST_F(SpecMainTest, SilentInstrumentMidScanLeavesTheWindowUsableThroughStop)
{
    Connecte();
    Blanc(400, 700, 2);
    SpectreManuel(400, 700);
    Emet(400, 450, 2);
    // For 300 ms after the last line, the scan must still be running.
    EXPECT_TRUE(ResteVrai([&] { return w->Session().Liaison.etatSpectre() == esEnCours; }, 300))
        << "a short silence does not end the scan";
    EXPECT_TRUE(Enfant<QProgressBar>(*w, "Progression")->isVisible());
    // (450 - 400) / (700 - 400) is 16.7 %, shown as 16.
    EXPECT_EQ(Enfant<QProgressBar>(*w, "Progression")->value(), 16)
        << "450 nm is 16 % of the way from 400 to 700 nm";
    w->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(w));
    ASSERT_TRUE(Enfant<QAction>(*w, "StopAct")->isEnabled());
    // Alt+T is sent to the active window; the wait allows for the tool button's click animation
    // before the stop takes effect.
    QTest::keyClick(w, Qt::Key_T, Qt::AltModifier);     // "S&top"
    // The tool button answers its Alt letter after its click animation.
    ASSERT_TRUE(Attends([&] { return w->Session().Liaison.etatSpectre() == esAttente; }, 2000))
        << "Alt+T must stop the scan";
    EXPECT_TRUE(Enfant<QAction>(*w, "BlancAct")->isEnabled());
    EXPECT_TRUE(Enfant<QAction>(*w, "SpectreAct")->isEnabled());
    EXPECT_FALSE(Enfant<QAction>(*w, "StopAct")->isEnabled());
    EXPECT_FALSE(Enfant<QProgressBar>(*w, "Progression")->isVisible());
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    // Late lines are discarded: nothing is expected any more.
    sim.Emet("460:20000\r");
    // A line arriving after the stop must not fill the point at 460.
    EXPECT_TRUE(ResteVrai([&] { return std::isnan(w->Spectre().Graphe.valeurY[460]); }, 100));
}

TEST_F(SpecMainTest, FinSpectreNeedsMoreThanSixteenNanometres)
{
    // 500..516 (16 nm) must not count as data and 500..517 (17 nm) must. Both flags start at the
    // opposite value so any change is seen, and the save action stays greyed because MajActions is
    // not called.
    for (const auto& [d, attendu] : {std::pair{16, false}, std::pair{17, true}}) {
        Spectro().DebutLambda = 500;
        Spectro().FinLambda = 500 + d;
        w->Spectre().dataOK = !attendu;
        w->Spectre().SauvegardeAfaire = !attendu;
        w->Spectre().FinSpectre();
        EXPECT_EQ(w->Spectre().dataOK, attendu) << d;
        EXPECT_EQ(w->Spectre().SauvegardeAfaire, attendu) << d;
        EXPECT_EQ(Enfant<QAction>(*w, "SauverAct")->isEnabled(), false)
            << "MajActions has not run yet";
    }
}

// Markers driven by real mouse events on the graph area.
TEST_F(SpecMainTest, MarkersAreGrabbedWithinTwoPixelsAndDragged)
{
    // Each case presses 2, 3 or -2 pixels from the start marker: within 2 pixels grabs it and
    // shows the resize cursor, 3 grabs nothing, and release always returns to the normal cursor.
    Plage(400, 700, 2);
    QWidget* zone = Enfant<TZoneImage>(*w, "PaintBox");
    const int y = zone->height() / 2;
    struct Cas { const char* nom; int ecart; Tcurseur attendu; };
    for (const Cas& c : {Cas{"2 px grabs", 2, curDebut}, Cas{"3 px grabs nothing", 3, curNormal},
                         Cas{"-2 px grabs", -2, curDebut}}) {
        QTest::mousePress(zone, Qt::LeftButton, {}, QPoint(w->debutPB() + c.ecart, y));
        EXPECT_EQ(w->curseur(), c.attendu) << c.nom;
        EXPECT_EQ(zone->cursor().shape(), c.attendu == curNormal ? Qt::ArrowCursor : Qt::SizeHorCursor);
        QTest::mouseRelease(zone, Qt::LeftButton, {}, QPoint(w->debutPB() + c.ecart, y));
        EXPECT_EQ(w->curseur(), curNormal) << c.nom;
        // The range is set back so every case starts from the same marker column.
        Plage(400, 700, 2);
    }

    // Drag the start to 450.
    qint32 x450 = 0, yy = 0;
    // WindowXY converts 450 nm into the pixel column for the drag.
    w->Spectre().Graphe.WindowXY(450, 0, x450, yy);
    QTest::mousePress(zone, Qt::LeftButton, {}, QPoint(w->debutPB(), y));
    Bouge(zone, QPoint(x450, y), Qt::LeftButton);
    QTest::mouseRelease(zone, Qt::LeftButton, {}, QPoint(x450, y));
    // The pixel grid is coarser than 1 nm, so the dropped start may be one nanometre away from
    // 450.
    EXPECT_NEAR(Spectro().DebutLambda, 450, 1);
    EXPECT_EQ(Enfant<TSpinEdit>(*w, "DebutSE")->Value(), Spectro().DebutLambda);
    EXPECT_EQ(Enfant<TSpinEdit>(*w, "FinSE")->MinValue(), Spectro().DebutLambda + 30);

    // The end released far right of the curve area goes to the top of the range.
    QTest::mousePress(zone, Qt::LeftButton, {}, QPoint(w->finPB(), y));
    EXPECT_EQ(w->curseur(), curFin);
    // Released past the curve area, the end goes to 1000 nm, which the spin edit's maximum of 998
    // (1000 minus step 2) then lowers. Raising the maximum to 1000 lets the next drop keep 1000.
    QTest::mouseRelease(zone, Qt::LeftButton, {}, QPoint(zone->width() - 1, y));
    EXPECT_EQ(Enfant<TSpinEdit>(*w, "FinSE")->MaxValue(), 998);
    EXPECT_EQ(Spectro().FinLambda, 998) << "MaxiLambda, then the spin edit's change rule";
    Enfant<TSpinEdit>(*w, "FinSE")->SetMaxValue(1000); // as after the port dialog
    QTest::mousePress(zone, Qt::LeftButton, {}, QPoint(w->finPB(), y));
    QTest::mouseRelease(zone, Qt::LeftButton, {}, QPoint(zone->width() - 1, y));
    EXPECT_EQ(Spectro().FinLambda, 1000);

    // The start dragged onto the end marker and released within 30 px of it keeps the
    // value of the last move, held by the spin edit's bounds.
    Enfant<TSpinEdit>(*w, "FinSE")->SetValue(700);
    qint32 x690 = 0;
    w->Spectre().Graphe.WindowXY(690, 0, x690, yy);
    QTest::mousePress(zone, Qt::LeftButton, {}, QPoint(w->debutPB(), y));
    Bouge(zone, QPoint(x690, y), Qt::LeftButton);
    QTest::mouseRelease(zone, Qt::LeftButton, {}, QPoint(x690, y));
    EXPECT_EQ(Spectro().DebutLambda, 670);
    EXPECT_EQ(Enfant<TSpinEdit>(*w, "DebutSE")->Value(), 670);

    // While a scan runs the spin edits are disabled and nothing can be grabbed.
    Enfant<TSpinEdit>(*w, "DebutSE")->setEnabled(false);
    Enfant<TSpinEdit>(*w, "FinSE")->setEnabled(false);
    QTest::mousePress(zone, Qt::LeftButton, {}, QPoint(w->debutPB(), y));
    EXPECT_EQ(w->curseur(), curNormal);
    QTest::mouseRelease(zone, Qt::LeftButton, {}, QPoint(w->debutPB(), y));
}

TEST_F(SpecMainTest, MarkersInvertThePictureAndMoveWithTheSpinEdits)
{
    Plage(400, 700, 2);
    Enfant<TZoneImage>(*w, "PaintBox")->Prepare();
    const QImage avant = Enfant<TZoneImage>(*w, "PaintBox")->Image();
    // The pixel under the old start marker, 5 rows from the top, before the marker moves.
    const QRgb fond = avant.pixel(w->debutPB(), 5);
    const qint32 ancien = w->debutPB();
    Enfant<TSpinEdit>(*w, "DebutSE")->SetValue(500);
    const QImage apres = Enfant<TZoneImage>(*w, "PaintBox")->Image();
    EXPECT_NE(apres.pixel(w->debutPB(), 5), avant.pixel(w->debutPB(), 5))
        << "drawn at the new column";
    // After moving the start to 500, the new column differs from before and the old column is
    // restored to the white background.
    EXPECT_NE(apres.pixel(ancien, 5), fond) << "old marker erased, background restored";
    EXPECT_EQ(apres.pixel(ancien, 5) , qRgb(255, 255, 255) | 0xFF000000);
}

TEST_F(SpecMainTest, HoverReadoutsBeforeAndAfterASpectrum)
{
    QWidget* zone = Enfant<TZoneImage>(*w, "PaintBox");
    qint32 x550 = 0, y = 0, x600 = 0;
    w->Spectre().Graphe.WindowXY(550, 1.0, x550, y);
    w->Spectre().Graphe.WindowXY(600, 1.0, x600, y);
    // With no spectrum, hovering writes no labels and the cross stays at 600 nm, at the absorbance
    // of the pointer's row.
    Bouge(zone, QPoint(x550, y));
    EXPECT_TRUE(Enfant<QLabel>(*w, "LambdaLabel")->text().isEmpty());
    EXPECT_EQ(w->Spectre().Graphe.Xcroix, x600) << "no spectrum: the cross stays at 600 nm";
    EXPECT_NEAR(w->Spectre().Graphe.Ycroix, y, 1);

    // A spectrum 400..700 measured every 10 nm, with nothing from 520 to 700.
    Vecteur& v = w->Spectre().Graphe.valeurY;
    // A spectrum with points every 10 nm from 400 to 510, each worth its wavelength over 1000, and
    // nothing from 520 to 700.
    v.fill(PasDeValeur());
    for (qint32 l = 400; l <= 510; l += 10)
        v[l] = l / 1000.0;
    Plage(400, 700, 2);
    w->Spectre().dataOK = true;
    w->Spectre().Graphe.mondeY.maxi = 2.5;
    w->Redessine();
    Enfant<TZoneImage>(*w, "PaintBox")->Prepare();
    struct Cas { const char* nom; qint32 lambda; QString lambdaVu; QString absVu; };
    // 441 nm lies in a gap and reads the next measured point, 450, with A 0.45. 500 is a point.
    // 600 lies in the gap that runs to the end, which reads 700 nm and A=0.
    const Cas cas[] = {
        {"in a gap: next measured point", 441, "Lambda=450 nm", "A=" + Spectro().StrAbs(0.45)},
        {"on a point", 500, "Lambda=500 nm", "A=" + Spectro().StrAbs(0.5)},
        {"gap up to the end", 600, "Lambda=700 nm", "A=0"},
    };
    for (const Cas& c : cas) {
        qint32 x = 0;
        w->Spectre().Graphe.WindowXY(c.lambda, 1.0, x, y);
        // Pixel columns are coarser than 1 nm: aim at the column of the wanted wavelength.
        double lr = 0, ar = 0;
        // MondeXY converts the aimed column back to its wavelength, which the failure message
        // reports.
        w->Spectre().Graphe.MondeXY(x, y, lr, ar);
        Bouge(zone, QPoint(x, y));
        EXPECT_EQ(Enfant<QLabel>(*w, "LambdaLabel")->text(), c.lambdaVu)
            << c.nom << " (pointer at " << lr << ")";
        EXPECT_EQ(Enfant<QLabel>(*w, "AbsLabel")->text(), c.absVu) << c.nom;
    }
    qint32 x800 = 0;
    w->Spectre().Graphe.WindowXY(800, 1.0, x800, y);
    double l800 = 0, a800 = 0;
    w->Spectre().Graphe.MondeXY(x800, y, l800, a800);
    Bouge(zone, QPoint(x800, y));
    // Outside the range the labels show the pointer's own position, the wavelength rounded by
    // ArrondiPair.
    EXPECT_EQ(Enfant<QLabel>(*w, "LambdaLabel")->text(),
              QStringLiteral("Lambda=%1 nm").arg(ArrondiPair(l800)));
    EXPECT_EQ(Enfant<QLabel>(*w, "AbsLabel")->text(), "A=" + Spectro().StrAbs(a800))
        << "outside the range: the pointer's";
}

TEST_F(SpecMainTest, SavedSpectrumOpensBackAndFailuresKeepTheData)
{
    QTemporaryDir dossier;
    Vecteur& v = w->Spectre().Graphe.valeurY;
    v.fill(PasDeValeur());
    // 151 points from 400 to 700 at step 2, rising from 0 to 1.
    for (qint32 l = 400; l <= 700; l += 2)
        v[l] = (l - 400) / 300.0;
    Plage(400, 700, 2);
    w->Spectre().dataOK = true;
    w->Spectre().SauvegardeAfaire = true;

    // A folder that does not exist: the system's message, still unsaved.
    dialogues.Repond(true, dossier.filePath("absent/s.txt"));
    // Saving into a missing folder gives one message and leaves the spectrum unsaved.
    w->SauveSpectreClick();
    EXPECT_EQ(dialogues.messages.size(), 1);
    EXPECT_TRUE(w->Spectre().SauvegardeAfaire);

    const QString nom = dossier.filePath("s.txt");
    dialogues.Repond(true, nom);
    w->SauveSpectreClick();
    EXPECT_FALSE(w->Spectre().SauvegardeAfaire);
    QFile f(nom);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    // Three header lines plus 151 point lines, each ending in CRLF.
    EXPECT_EQ(f.readAll().count("\r\n"), 3 + 151);

    const Vecteur avant = v;
    // The data are wiped and the spin edits moved to 500..600 so that opening must bring the
    // values and the range back from the file.
    v.fill(0.0);
    Plage(500, 600, 2);
    w->FileOpenAccept(nom);
    for (qint32 l = 320; l <= 1000; ++l) {
        ASSERT_EQ(std::isnan(v[l]), std::isnan(avant[l])) << l;
        if (!std::isnan(avant[l])) {
            // The file holds three decimals, so values may differ by up to 5e-4.
            ASSERT_NEAR(v[l], avant[l], 5e-4) << l;
        }
    }
    EXPECT_EQ(Spectro().DebutLambda, 400);
    EXPECT_EQ(Spectro().FinLambda, 700);
    // Opening sets the model's range to 400..700 but leaves the spin edits where they were.
    EXPECT_EQ(Enfant<TSpinEdit>(*w, "DebutSE")->Value(), 500) << "opening leaves the spin edits";
    EXPECT_TRUE(w->Spectre().dataOK);

    dialogues.Repond(true, dossier.filePath("absent.txt"));
    w->FileOpenClick();
    EXPECT_EQ(dialogues.messages.size(), 2);
    // The first save proposed a dated name; opening starts where the spectrum went.
    EXPECT_TRUE(QRegularExpression("spectre-\\d{4}-\\d\\d-\\d\\d-\\d{4}\\.txt$").match(dialogues.proposes.value(0)).hasMatch())
        << dialogues.proposes.value(0).toStdString();
    EXPECT_EQ(dialogues.proposes.value(2), QDir::toNativeSeparators(dossier.path() + '/'));
    EXPECT_NEAR(v[500], avant[500], 5e-4) << "a failed open keeps the spectrum";
    EXPECT_EQ(Spectro().FinLambda, 700);
}

TEST_F(SpecMainTest, ClosingSaysGoodbyeOnlyWhenThePortIsOpen)
{
    // Without a connection the window closes without sending anything for 100 ms.
    w->close();
    EXPECT_TRUE(ResteVrai([&] { return sim.Commandes().isEmpty(); }, 100));

    Detruit();
    Cree();
    Connecte();
    sim.EffaceJournal();
    w->close();
    EXPECT_TRUE(Attends([&] { return !sim.Commandes().isEmpty(); }, 2000));
    // Connected, closing sends only DISCONNECT and closes the port.
    EXPECT_EQ(sim.Commandes(), QList<QByteArray>({"DISCONNECT"}));
    EXPECT_FALSE(w->Session().Port.EstOuvert());
}

} // namespace

namespace {

TEST_F(SpecMainTest, KineticsModeMakesItsWindowOnceAndGatesTheActions)
{
    Connecte();
    sim.EffaceJournal();
    Enfant<QAction>(*w, "CinetiqueAct")->trigger();
    ASSERT_NE(w->FenetreCinetique(), nullptr);
    QWidget* fenetre = w->FenetreCinetique();
    EXPECT_TRUE(fenetre->isVisible());
    EXPECT_TRUE(fenetre->isWindow());
    // Opening the kinetics window while connected sends only its readings count and switches the
    // session's mode.
    EXPECT_EQ(sim.Commandes(), QList<QByteArray>({"NO OF READINGS 10"}));
    EXPECT_EQ(w->Session().Liaison.AcquisitionEnCours(), mCinetique);
    EXPECT_FALSE(Enfant<QAction>(*w, "BlancAct")->isEnabled());
    EXPECT_FALSE(Enfant<QAction>(*w, "BeerAct")->isEnabled());
    EXPECT_TRUE(Enfant<QAction>(*w, "CinetiqueAct")->isEnabled());

    // Hidden, the window is shown again by SetMode and is the same object; switching back to the
    // spectrum mode re-enables the baseline and Beer actions.
    fenetre->hide();
    w->Session().SetMode(mCinetique);
    EXPECT_EQ(w->FenetreCinetique(), fenetre);
    EXPECT_TRUE(fenetre->isVisible());
    w->Session().SetMode(mSpectre);
    EXPECT_TRUE(Enfant<QAction>(*w, "BlancAct")->isEnabled());
    EXPECT_TRUE(Enfant<QAction>(*w, "BeerAct")->isEnabled());
}

} // namespace

namespace {

TEST_F(SpecMainTest, BeerLambertModeMakesItsWindowOnce)
{
    Connecte();
    Enfant<QAction>(*w, "BeerAct")->trigger();
    ASSERT_NE(w->FenetreBeer(), nullptr);
    QWidget* fenetre = w->FenetreBeer();
    EXPECT_TRUE(fenetre->isVisible());
    // The Beer-Lambert window greys the kinetics action, and SetMode shows the same window again
    // after hiding.
    EXPECT_FALSE(Enfant<QAction>(*w, "CinetiqueAct")->isEnabled());
    fenetre->hide();
    w->Session().SetMode(mBeer);
    EXPECT_EQ(w->FenetreBeer(), fenetre);
    EXPECT_TRUE(fenetre->isVisible());
}

// The new-column choice is offered only when the grid equals that of the last spectrum
// sent. No companion runs: each sending ends in its message, the spectrum counts as sent.
TEST_F(SpecMainTest, SendingOffersTheColumnOnlyForTheSameGrid)
{
    TFormDDE dde;
    // The launcher fails and the wait does nothing, so no companion starts and each sending ends
    // at once in its message.
    dde.Lanceur = [](const QString&) { return false; };
    dde.Attente = [](int) {};
    w->SetFormDDE(&dde);
    Vecteur& v = w->Spectre().Graphe.valeurY;
    v.fill(PasDeValeur());
    for (qint32 l = 400; l <= 700; l += 2)
        v[l] = 0.5;
    Plage(400, 700, 2);
    w->Spectre().dataOK = true;
    w->MajActions();

    struct Cas { const char* nom; qint32 pas; bool accepte; bool permis; qint32 oldPas; };
    // The first sending has no earlier grid. The same grid offers the column; a cancelled dialog
    // records nothing and leaves the spectrum unsaved. Changing the step to 3 withdraws the column
    // and records the new step.
    const Cas cas[] = {
        {"first sending", 2, true, false, 2},
        {"same grid", 2, false, true, 2},       // cancelled: nothing recorded
        {"same grid again", 2, true, true, 2},
        {"step changed", 3, true, false, 3},
    };
    for (const Cas& c : cas) {
        Enfant<TSpinEdit>(*w, "PasSE")->SetValue(c.pas);
        // Marked unsaved before each sending so the check after it shows whether this sending
        // marked it saved.
        w->Spectre().SauvegardeAfaire = true;
        bool permis = false;
        dialogues.RepondDialogue(c.accepte, [&](QDialog& d) {
            permis = static_cast<TConstanteDlg&>(d).AddColPermis;
        });
        Enfant<QAction>(*w, "KurvalisAct")->trigger();
        EXPECT_EQ(permis, c.permis) << c.nom;
        EXPECT_EQ(w->oldPas(), c.oldPas) << c.nom;
        EXPECT_EQ(w->Spectre().SauvegardeAfaire, !c.accepte) << c.nom;
    }
    // The recorded grid's start and end are those of the spectrum sent.
    EXPECT_EQ(w->oldDebut(), 400);
    EXPECT_EQ(w->oldFin(), 700);
    // dde is local to this test; the window's pointer to it is removed before it goes out of
    // scope.
    w->SetFormDDE(nullptr);
}

// A reply that is not a whole number while a count is expected reaches the general
// error report once the exchange is over, and the window is not left waiting.
TEST_F(SpecMainTest, BadIntegerReplyIsReportedAndTheWindowStaysUsable)
{
    // A short reply is quoted whole; 5000 characters are cut to 40 followed by an ellipsis.
    const struct { const char* nom; QByteArray reponse; QString message; } cas[] = {
        {"short reply quoted whole", "abc", "'abc' n'est pas une valeur entière correcte"},
        {"endless noise quoted on 40 characters", QByteArray(5000, 'Z'),
         "'" + QString(40, 'Z') + "…' n'est pas une valeur entière correcte"},
    };
    Connecte();
    for (const auto& c : cas) {
        dialogues.messages.clear();
        // A count of 0 makes the window send the readings count, whose reply the simulator
        // replaces with the injected bytes.
        Spectro().NoReading = 0;
        sim.InjecteReponse(c.reponse + "\r");
        Enfant<QAction>(*w, "CinetiqueAct")->trigger();
        ASSERT_TRUE(Attends([&] { return !dialogues.messages.isEmpty(); }, 3000)) << c.nom;
        // Exactly one message for 50 ms, with no waiting cursor left and Stop greyed.
        EXPECT_TRUE(ResteVrai([&] { return dialogues.messages.size() == 1; }, 50)) << c.nom;
        EXPECT_EQ(dialogues.messages, QStringList({c.message})) << c.nom;
        EXPECT_EQ(QApplication::overrideCursor(), nullptr) << c.nom;
        EXPECT_FALSE(Enfant<QAction>(*w, "StopAct")->isEnabled()) << c.nom;
        EXPECT_TRUE(Enfant<QAction>(*w, "CinetiqueAct")->isEnabled()) << c.nom;
        // Back to the spectrum mode so the next case opens the kinetics window anew.
        w->Session().SetMode(mSpectre);
    }
}

} // namespace

namespace {

TEST_F(SpecMainTest, AboutBoxOpensTheUpdatePageOrSaysItCannot)
{
    // The page is opened through the box's ouvrePage hook, which the script replaces; when it
    // returns false the box says it cannot reach the page.
    struct Cas { const char* nom; bool ouvert; QStringList messages; };
    const Cas cas[] = {
        {"the shell opens the page", true, {}},
        {"the shell fails", false,
         {"Impossible d'accéder à " + PageMiseAJour()}},
    };
    EXPECT_TRUE(PageMiseAJour().endsWith("/miseajourKelvor.html"));
    for (const Cas& c : cas) {
        dialogues.messages.clear();
        QList<QUrl> demandees;
        QStringList textes;
        dialogues.RepondDialogue(true, [&](QDialog& d) {
            auto* boite = qobject_cast<TAboutBox*>(&d);
            ASSERT_NE(boite, nullptr);
            for (QLabel* l : boite->findChildren<QLabel*>())
                textes << l->text();
            // The hook records the URL instead of starting a browser and returns the case's
            // result.
            boite->ouvrePage = [&](const QUrl& url) {
                demandees << url;
                return c.ouvert;
            };
            Enfant<QPushButton>(*boite, "MiseAJourBtn")->click();
        });
        Enfant<QAction>(*w, "AProposAct")->trigger();
        EXPECT_EQ(dialogues.questions.last(), "A propos") << c.nom;
        EXPECT_EQ(demandees, QList<QUrl>({QUrl(PageMiseAJour())})) << c.nom;
        EXPECT_EQ(dialogues.messages, c.messages) << c.nom;
        // The box's labels must include each of these fixed texts.
        for (const char* t : {"Version 1.01 du 26/06/2015", "Spectrophotomètre Kelvor IC 51xx",
                              "pour Kurvalis Windows"})
            EXPECT_TRUE(textes.contains(QString::fromUtf8(t))) << t;
    }
}

// The wavelengths of the baseline section of a settings file, in order.
QList<qint32> ClesLigneBase(const QByteArray& octets)
{
    QList<qint32> cles;
    // Starts at the section header, skips that header line, and stops at the first line without
    // '=' or the end; the keys are sorted so the comparison does not depend on their order in the
    // file.
    const qsizetype base = octets.indexOf("[LigneBase]\r\n");
    for (const QByteArray& ligne : octets.mid(base).split('\n').mid(1)) {
        if (!ligne.contains('='))
            break;
        cles << ligne.left(ligne.indexOf('=')).toInt();
    }
    std::sort(cles.begin(), cles.end());
    return cles;
}

// The whole program on a fresh home folder: the data folder is made at start, the
// permanent windows exist while the loop runs, and the settings are written at exit
// with every baseline wavelength, whether or not an instrument was found.
TEST_F(SpecMainTest, ProgramCreatesItsDataFolderAndSavesTheSettingsAtExit)
{
    // The program makes its own windows, so the fixture's are destroyed first. HOME and the
    // documents folder point into a temporary folder, restored at the end.
    Detruit();
    QTemporaryDir home;
    const QByteArray ancienHome = qgetenv("HOME");
    qputenv("HOME", home.path().toUtf8());
    qputenv("XDG_DOCUMENTS_DIR", (home.path() + "/Documents").toUtf8());
    ASSERT_TRUE(QDir(home.path()).mkdir("Documents"));
    const QString ini = home.path() + "/Documents/Kurvalis/Kealvor5100.ini";

    struct Cas { const char* nom; bool connecte; QList<QByteArray> commandesFin; qint32 mini; };
    const Cas cas[] = {
        {"first start, no instrument", false, {}, 320},
        {"second start, connected 5105", true, {"DISCONNECT"}, 198},
    };
    for (const Cas& c : cas) {
        bool pretes = false;
        QTimer garde;
        garde.setSingleShot(true);
        // If the loop does not end within 8 s, it is ended with 1, which fails the result check
        // instead of hanging.
        QObject::connect(&garde, &QTimer::timeout, [] { QCoreApplication::exit(1); });
        garde.start(8000);
        const int resultat = Programme([&](TSpectreMain& principale) {
            // While the loop runs: the data folder exists, the about, parameter and port dialogs
            // exist as children of the main window, and the settings file exists only on the
            // second start, left by the first start's exit.
            pretes = QFileInfo(home.path() + "/Documents/Kurvalis").isDir()
                       && principale.findChild<TAboutBox*>() && principale.findChild<TConstanteDlg*>()
                       && principale.findChild<TChoixSpectroDlg*>() && QFile::exists(ini) == c.connecte;
            if (c.connecte) {
                principale.ConnectionBtnClick();
                EXPECT_EQ(principale.Session().Liaison.etatSpectre(), esAttente) << c.nom;
                // A measurement window left open does not keep the program alive.
                principale.Session().SetMode(mCinetique);
            }
            sim.EffaceJournal();
            // The close is queued so it runs inside the event loop, after this callback returns.
            QTimer::singleShot(0, &principale, &QWidget::close);
        });
        EXPECT_EQ(resultat, 0) << c.nom << ": the loop must end when the main window closes";
        EXPECT_TRUE(pretes) << c.nom;
        const auto recues = [&] { return sim.Commandes() == c.commandesFin; };
        // With no command expected, nothing may arrive for 100 ms; with DISCONNECT expected, up to
        // 2 s are allowed.
        EXPECT_TRUE(c.commandesFin.isEmpty() ? ResteVrai(recues, 100) : Attends(recues, 2000)) << c.nom;
        EXPECT_EQ(sim.Commandes(), c.commandesFin) << c.nom;
        // The program empties DossierDonnees on exit.
        EXPECT_TRUE(DossierDonnees.isEmpty()) << c.nom;

        QFile f(ini);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly)) << c.nom;
        const QByteArray octets = f.readAll();
        EXPECT_TRUE(octets.contains("[IC5100]\r\n")) << c.nom;
        ASSERT_TRUE(octets.contains("[LigneBase]\r\n")) << c.nom;
        QList<qint32> attendues;
        // One key per wavelength from the variant's start to 1000: 681 keys from 320, 803 from
        // 198.
        for (qint32 l = c.mini; l <= 1000; ++l)
            attendues << l;
        EXPECT_EQ(ClesLigneBase(octets), attendues)
            << c.nom << ": one key per wavelength of the range";
    }
    qputenv("HOME", ancienHome);
    qunsetenv("XDG_DOCUMENTS_DIR");
    // Fresh settings so later tests do not see those written here.
    NouveauSpectro();
}

} // namespace

namespace {

// Absorbances are rounded once, at the third decimal, in the readout and in the file.
TEST_F(SpecMainTest, AbsorbancesAreRoundedOnceInTheFileAndTheReadout)
{
    LocaleFixe francais(QLocale::French, QLocale::France);
    struct Cas { qint32 lambda; double a; const char* ecrit; };
    // Each value is rounded once at the third decimal. Rounding 0.0634998 first to 0.0635 and then
    // to three decimals would give 0,064; the file must show 0,063. -0.0004 is written 0,000
    // without a minus sign.
    const Cas cas[] = {
        {400, 0.0634998, "0,063"},
        {402, -0.2004996, "-0,200"},
        {404, 1.0004999, "1,000"},
        {406, 0.0015001, "0,002"},
        {408, -0.0004, "0,000"},
    };
    Vecteur& v = w->Spectre().Graphe.valeurY;
    v.fill(PasDeValeur());
    QByteArray attendu;
    for (const Cas& c : cas) {
        v[c.lambda] = c.a;
        attendu += QByteArray::number(c.lambda) + '\t' + c.ecrit + "\r\n";
    }
    Spectro().DebutLambda = 400;
    Spectro().FinLambda = 408;
    QTemporaryDir dossier;
    const QString nom = dossier.filePath("r.txt");
    dialogues.Repond(true, nom);
    w->SauveSpectreClick();
    QFile f(nom);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QList<QByteArray> lignes = f.readAll().split('\n');
    // Three header lines, five point lines, and an empty last piece after the final newline.
    ASSERT_EQ(lignes.size(), 3 + 5 + 1);
    EXPECT_EQ(lignes.mid(3).join('\n'), attendu);

    // The readout of a scan line goes through the same writer.
    Spectro().AbsBlanc.fill(0);
    Spectro().AbsBlanc[400] = 100002;
    Spectro().CourantObscurite = 0;
    Spectro().FinLambda = 700;
    // The scan tracker is started at 400 with step 2 so the line at 400 is the expected next
    // point.
    w->Spectre().SuiviBalayage.Demarre(400, 2);
    w->Spectre().LigneSpectre("400:86399"); // A = 0.0634999699...
    EXPECT_EQ(Enfant<QLabel>(*w, "AbsLabel")->text(), "A=0,063");
}

// Hostile settings files through the real window: nothing crashes, the controls and the
// model agree, and the baseline scan command is valid.
TEST_F(SpecMainTest, HostileSettingsFilesGiveAgreeingControlsAndValidCommands)
{
    QTemporaryDir dossier;
    const QString ancien = DossierDonnees;
    // The settings file is written into a temporary folder and DossierDonnees restored at the end.
    DossierDonnees = dossier.path() + '/';
    const struct { const char* nom; QByteArray contenu; } cas[] = {
        {"step 0", "[IC5100]\r\nPasLambda=0\r\nDebut=400\r\nFin=700\r\n"},
        {"negative step", "[IC5100]\r\nPasLambda=-2\r\nDebut=400\r\nFin=698\r\n"},
        {"huge values", "[IC5100]\r\nCom=70000\r\nPasLambda=2147483647\r\nDebut=2147483647\r\nFin=-2147483648\r\n"},
        {"text", "[IC5100]\r\nPasLambda=deux\r\nDebut=quatre cents\r\nFin=\r\n51xx=cinq\r\n"},
        {"missing keys", "[IC5100]\r\n"},
        {"repeated keys", "[IC5100]\r\nPasLambda=3\r\nPasLambda=0\r\nDebut=500\r\nDebut=-1\r\nFin=800\r\n"},
        {"LF-only lines", "[IC5100]\nPasLambda=0\nDebut=900\nFin=950\n51xx=1\n"},
        {"UTF-8 bytes", "[IC5100]\r\nPasLambda=\xc3\xa9\r\nDebut=\xe2\x80\x93" "400\r\nFin=7\xc2\xa0" "00\r\n"},
        {"start beyond the end", "[IC5100]\r\nPasLambda=7\r\nDebut=990\r\nFin=330\r\n"},
        {"binary", QByteArray("[IC5100]\r\nPasLambda=\0\x01\r\nDebut=\xff\xfe\r\n", 31)},
    };
    const QRegularExpression scan(QStringLiteral("^SCAN:(\\d+):(\\d+):(\\d+)$"));
    for (const auto& c : cas) {
        Detruit();
        QFile f(CheminReglages());
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(c.contenu);
        f.close();
        // InitSpectro reads the file written just before, and Cree builds the window on what it
        // read.
        InitSpectro();
        Cree();
        const Tspectro& s = Spectro();
        // Whatever the file held, the spin edits show what the model holds, and the port number
        // lies within 1..50.
        EXPECT_EQ(Enfant<TSpinEdit>(*w, "PasSE")->Value(), s.pasLambda) << c.nom;
        EXPECT_EQ(Enfant<TSpinEdit>(*w, "DebutSE")->Value(), s.DebutLambda) << c.nom;
        EXPECT_EQ(Enfant<TSpinEdit>(*w, "FinSE")->Value(), s.FinLambda) << c.nom;
        EXPECT_GE(s.ComNumberS, 1) << c.nom;
        EXPECT_LE(s.ComNumberS, 50) << c.nom;
        // Set to 1 so the connection below finds the simulator whatever the file gave.
        Spectro().ComNumberS = 1;

        Connecte();
        sim.EffaceJournal();
        dialogues.Repond(true);
        w->BlancClick();
        ASSERT_TRUE(Attends([&] { return w->Session().Liaison.lecture() == lNone; })) << c.nom;
        const QList<QByteArray> commandes = sim.Commandes();
        const QByteArray commande = commandes.isEmpty() ? QByteArray() : commandes.last();
        // The last command must be SCAN with three unsigned integers: step 1..10, start at least
        // 198, end at most 1000, and start below end.
        const auto m = scan.match(QString::fromLatin1(commande));
        ASSERT_TRUE(m.hasMatch()) << c.nom << ": " << commande.constData();
        const qint32 debut = m.captured(1).toInt(), fin = m.captured(2).toInt(), pas = m.captured(3).toInt();
        EXPECT_GE(pas, 1) << c.nom;
        EXPECT_LE(pas, 10) << c.nom;
        EXPECT_GE(debut, 198) << c.nom;
        EXPECT_LE(fin, 1000) << c.nom;
        EXPECT_LT(debut, fin) << c.nom;
        EXPECT_TRUE(w->Spectre().blancFait) << c.nom;
    }
    DossierDonnees = ancien;
}

// A second "Connection" (or "Config.") while a search waits does nothing: one search,
// one CONNECT, and the port it succeeded on is the one kept.
TEST_F(SpecMainTest, SecondConnectionClickDuringASearchDoesNothing)
{
    // The simulator answers 300 ms late, so the clicks queued at 100 ms arrive while the first
    // search still waits.
    sim.pannes.retardMs = 300;
    Spectro().ComNumberS = 1;
    bool cliqueFait = false;
    QTimer::singleShot(100, w, [&] {
        cliqueFait = true;
        Enfant<QPushButton>(*w, "ConnectionBtn")->click();
        // A second config dialog would be an unscripted prompt.
        Enfant<QAction>(*w, "ConfigAct")->trigger(); // an unexpected dialog would fail the script
    });
    Enfant<QPushButton>(*w, "ConnectionBtn")->click();
    EXPECT_TRUE(cliqueFait);
    EXPECT_EQ(w->Session().Liaison.etatSpectre(), esAttente);
    EXPECT_EQ(sim.Commandes(), QList<QByteArray>({"CONNECT"}));
    // One CONNECT, port 1 kept, and the success text as the status.
    EXPECT_EQ(Spectro().ComNumberS, 1);
    EXPECT_EQ(Statut(), "Kelvor51xx 5105trouvé sur COM1");
    EXPECT_TRUE(dialogues.questions.isEmpty());
}

// The instrument unplugged mid-scan and plugged back on the same port name: the points
// measured stay, the window offers "Connection" again, which reconnects without a restart.
TEST_F(SpecMainTest, LostLineMidScanThenReconnectOnTheSamePortAndScan)
{
    QTemporaryDir dossier;
    const QString lien = dossier.filePath("kelvor");
    // The port is a symbolic link to the simulator's device, so the same name can later point to a
    // new device.
    ASSERT_TRUE(QFile::link(sim.Peripherique(), lien));
    MontrePort(1, lien);
    Connecte();
    Blanc(400, 700, 2);
    sim.MetCuve(cuEchantillon);
    // The link drops after 20 lines of the scan.
    sim.pannes.coupureApres = 20;
    dialogues.Repond(true);
    w->SpectreClick();
    ASSERT_TRUE(Attends([&] { return w->Session().Liaison.etatSpectre() == esInit; }));
    ASSERT_TRUE(Attends([&] { return !dialogues.messages.isEmpty(); }));
    // One lost-line message naming port 1, no reading in progress, the connection controls back
    // and the scan's points kept.
    EXPECT_EQ(dialogues.messages, QStringList({TexteLiaisonPerdue(1)}));
    EXPECT_EQ(w->Session().Liaison.lecture(), lNone);
    EXPECT_TRUE(Enfant<QPushButton>(*w, "ConnectionBtn")->isVisible());
    EXPECT_TRUE(Enfant<QAction>(*w, "ConfigAct")->isVisible());
    EXPECT_FALSE(Enfant<QAction>(*w, "StopAct")->isEnabled());
    EXPECT_FALSE(Enfant<QProgressBar>(*w, "Progression")->isVisible());
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    EXPECT_FALSE(std::isnan(w->Spectre().Graphe.valeurY[400]))
        << "points measured before the loss stay";
    EXPECT_GT(Spectro().FinLambda, 400);
    EXPECT_TRUE(w->Spectre().SauvegardeAfaire);

    // The instrument comes back on a new pty behind the same port name.
    ASSERT_TRUE(sim.Demarre());
    QFile::remove(lien);
    ASSERT_TRUE(QFile::link(sim.Peripherique(), lien));
    Enfant<QPushButton>(*w, "ConnectionBtn")->click();
    ASSERT_EQ(w->Session().Liaison.etatSpectre(), esAttente);
    EXPECT_FALSE(Enfant<QPushButton>(*w, "ConnectionBtn")->isVisible());
    // The loss set the end to where the scan stopped, so the range is set back to 400..700.
    Plage(400, 700, 2);         // the loss ended the range where the scan got to
    dialogues.Repond(true);     // "Spectre non sauvé, on continue ?"
    dialogues.Repond(true);     // the sample cell
    w->SpectreClick();
    ASSERT_TRUE(Attends([&] { return w->Session().Liaison.etatSpectre() == esAttente; }));
    EXPECT_FALSE(std::isnan(w->Spectre().Graphe.valeurY[700]));
    EXPECT_TRUE(w->Spectre().dataOK);
}

// The port never waits for CTS: on a three-wire line the instrument still hears us.
TEST_F(SpecMainTest, ThreeWireLineWithoutCtsStillConnects)
{
    // The simulator does not drive CTS, and the first command must still arrive.
    sim.pannes.sansCts = true;
    Connecte();
    EXPECT_EQ(sim.Commandes().value(0), "CONNECT");
}

// After a column send, a spectrum on another grid is offered a new page, not a column.
TEST_F(SpecMainTest, ParameterDialogAfterASendOnAnotherGridOffersNoColumn)
{
    TFormDDE dde;
    dde.Lanceur = [](const QString&) { return false; };
    dde.Attente = [](int) {};
    w->SetFormDDE(&dde);
    // A parameter dialog owned by the test is installed so its chosen mode can be read after each
    // sending; both hooks are removed at the end.
    TConstanteDlg dlg(w);
    w->SetConstanteDlg(&dlg);
    Vecteur& v = w->Spectre().Graphe.valeurY;
    v.fill(PasDeValeur());
    for (qint32 l = 400; l <= 700; ++l)
        v[l] = 0.5;
    w->Spectre().dataOK = true;
    w->MajActions();

    struct Cas { const char* nom; qint32 pas; int choix; QStringList items; int choisi; TmodeKurvalis mode; };
    // The first send offers a file or a page. The same grid adds the column, and choosing it gives
    // the column mode. Step 1 is another grid: only file and page, with page preselected at index
    // 1.
    const Cas cas[] = {
        {"first send", 2, 0, {"Nouveau &fichier", "Nouvelle &page"}, 0, kFichier},
        {"same grid as a column", 2, 2, {"Nouveau &fichier", "Nouvelle &page", "Nouvelle &colonne"}, 2, kColonne},
        {"another grid", 1, 1, {"Nouveau &fichier", "Nouvelle &page"}, 1, kPage},
    };
    for (const Cas& c : cas) {
        // Step 2 and step 1 over 400..700 are the grids compared between sendings.
        Plage(400, 700, c.pas);
        QStringList items;
        int choisi = -1;
        dialogues.RepondDialogue(true, [&](QDialog& d) {
            auto& k = static_cast<TConstanteDlg&>(d);
            items = k.Items();
            choisi = k.ItemIndex();
            k.SetItemIndex(c.choix);
        });
        Enfant<QAction>(*w, "KurvalisAct")->trigger();
        EXPECT_EQ(items, c.items) << c.nom;
        if (c.choix == 1) {
            EXPECT_EQ(choisi, c.choisi) << c.nom << ": the page stands where the column was";
        }
        EXPECT_EQ(dlg.modeKurvalis, c.mode) << c.nom;
    }
    w->SetFormDDE(nullptr);
    w->SetConstanteDlg(nullptr);
}

TEST_F(SpecMainTest, OpeningAsksBeforeReplacingAnUnsavedScanAndKeepsItForAFileWithoutPoints)
{
    Vecteur& v = w->Spectre().Graphe.valeurY;
    v.fill(PasDeValeur());
    for (qint32 l = 400; l <= 700; l += 2)
        v[l] = 0.25;
    Plage(400, 700, 2);
    w->Spectre().dataOK = true;
    w->Spectre().SauvegardeAfaire = true;
    const Vecteur avant = v;

    // No to the unsaved question: only that question is asked and nothing is opened.
    dialogues.Repond(false);
    Enfant<QAction>(*w, "OuvrirAct")->trigger();
    EXPECT_EQ(dialogues.questions, QStringList({"Spectre non sauvé, on continue ?"}));

    QTemporaryDir dossier;
    const QString nom = dossier.filePath("vide.txt");
    QFile f(nom);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // Three header lines, then a line whose wavelength is not a number and a line without a tab,
    // so no point reads.
    f.write("Spectre  01/01/2024 10:00:00\r\nLambda\tA\r\nnm\t\r\nabc\t0,5\r\nsans tabulation\r\n");
    f.close();
    // Yes to the unsaved question, then the file name: the file is refused with a message naming
    // its path, and the spectrum, range and unsaved flag stay.
    dialogues.Repond(true);
    dialogues.Repond(true, nom);
    Enfant<QAction>(*w, "OuvrirAct")->trigger();
    EXPECT_EQ(dialogues.messages,
              QStringList({"Aucun point de spectre lisible dans le fichier " + QDir::toNativeSeparators(nom) + "."}));
    EXPECT_EQ(std::memcmp(&avant, &v, sizeof avant), 0);
    EXPECT_EQ(Spectro().DebutLambda, 400);
    EXPECT_EQ(Spectro().FinLambda, 700);
    EXPECT_TRUE(w->Spectre().SauvegardeAfaire);
}

TEST_F(SpecMainTest, QuittingAsksOnlyWithUnsavedWork)
{
    // With unsaved work, No keeps the window shown and the port open, and sends nothing for 50 ms.
    Connecte();
    w->Spectre().SauvegardeAfaire = true;
    sim.EffaceJournal();
    dialogues.Repond(false);
    Enfant<QAction>(*w, "QuitterAct")->trigger();
    EXPECT_EQ(dialogues.questions, QStringList({"Non sauvé : le spectre. Quitter quand même ?"}));
    EXPECT_TRUE(w->isVisible());
    EXPECT_TRUE(w->Session().Port.EstOuvert());
    EXPECT_TRUE(ResteVrai([&] { return sim.Commandes().isEmpty(); }, 50));

    // Yes closes the window and sends DISCONNECT.
    dialogues.Repond(true);
    Enfant<QAction>(*w, "QuitterAct")->trigger();
    EXPECT_FALSE(w->isVisible());
    EXPECT_TRUE(Attends([&] { return sim.Commandes() == QList<QByteArray>({"DISCONNECT"}); }, 2000));

    // Everything saved: no question at all (the script fails on any prompt).
    Detruit();
    // A fresh window has nothing unsaved, so closing it asks nothing.
    Cree();
    dialogues.questions.clear();
    w->close();
    EXPECT_FALSE(w->isVisible());
    EXPECT_TRUE(dialogues.questions.isEmpty());
}

// Standards typed in the Beer-Lambert window are lost on quitting unless they left it:
// the question names them (the window's own close never asks in this mode), and its
// default answer keeps the program running.
TEST_F(SpecMainTest, QuittingNamesAnUnsavedBeerLambertSeriesAndStaysByDefault)
{
    Connecte();
    w->BeerClick();
    auto* beer = qobject_cast<TBeerForm*>(w->FenetreBeer());
    ASSERT_TRUE(beer);
    Enfant<QToolButton>(*beer, "MajBtn")->click();
    Enfant<QToolButton>(*beer, "ZeroBtn")->click();
    // The series is put into Beer mode and waiting state before typing standards, as the window's
    // mode dialog would.
    beer->Serie.AppliqueModeDlg({maBeer, {}, {}, {}, {}, {}, QStringLiteral("0.1")});
    beer->Serie.InitAttente();
    sim.MetCuve(cuEchantillon);
    // Three standards typed and entered, each measured in the sample cell.
    for (const char* c : {"0.02", "0.04", "0.06"}) {
        Enfant<QLineEdit>(*beer, "ClavierEdit")->setText(QString::fromLatin1(c));
        beer->ClavierEditKeyPress();
    }
    ASSERT_EQ(beer->Serie.NbrePoints, 3);
    w->Spectre().SauvegardeAfaire = true;

    dialogues.Repond(false);
    Enfant<QAction>(*w, "QuitterAct")->trigger();
    EXPECT_EQ(dialogues.questions,
              QStringList({"Non sauvé : le spectre, la série Beer-Lambert. Quitter quand même ?"}));
    // The buttons are the cautious kind, so the default answer keeps the program running.
    EXPECT_EQ(dialogues.boutons, QList<TDialogues::TBoutons>{TDialogues::bOkAnnulerPrudent});
    EXPECT_TRUE(w->isVisible());

    // Copied to the clipboard, the series is safe; closing its window loses nothing.
    w->Spectre().SauvegardeAfaire = false;
    // Copying the series to the clipboard counts as leaving the window, so quitting then asks
    // nothing.
    beer->KurvalisMClick(Enfant<QAction>(*beer, "ClipM"));
    beer->close();
    dialogues.questions.clear();
    Enfant<QAction>(*w, "QuitterAct")->trigger();
    EXPECT_TRUE(dialogues.questions.isEmpty());
    EXPECT_FALSE(w->isVisible());
}

// Without the companion program, "Sauver" of the kinetics and Beer-Lambert windows starts
// on "vers fichier" rather than on a sending that can only fail; a destination kept in
// the settings is the user's and stays.
TEST_F(SpecMainTest, WithoutKurvalisTheMeasurementWindowsSaveToAFile)
{
    QTemporaryDir dossier;
    const QString ancien = DossierDonnees;
    DossierDonnees = dossier.path() + '/';
    // No companion starts on "to file". A found companion starts on sending. A destination stored
    // in the settings stays even without a companion.
    const struct { const char* nom; bool trouve; QByteArray reglages; bool fichier; } cas[] = {
        {"no companion", false, {}, true},
        {"companion found", true, {}, false},
        {"the user's choice", false, "[Save]\r\nKurvalis=1\r\nClip=0\r\nFile=0\r\n", false},
    };
    for (const auto& c : cas) {
        // The settings are written before the connection that reads them.
        if (!c.reglages.isEmpty()) {
            QFile f(CheminReglages());
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write(c.reglages);
        }
        TFormDDE dde;
        dde.KurvalisTrouve = c.trouve;
        w->SetFormDDE(&dde);
        Connecte();
        w->CinetiqueClick();
        w->BeerClick();
        auto* cinetique = qobject_cast<TCinetiqueForm*>(w->FenetreCinetique());
        auto* beer = qobject_cast<TBeerForm*>(w->FenetreBeer());
        ASSERT_TRUE(cinetique && beer) << c.nom;
        EXPECT_EQ(Enfant<QAction>(*cinetique, "FileM")->isChecked(), c.fichier) << c.nom;
        EXPECT_EQ(Enfant<QAction>(*cinetique, "KurvalisM")->isChecked(), !c.fichier) << c.nom;
        EXPECT_EQ(Enfant<QAction>(*beer, "FileM")->isChecked(), c.fichier) << c.nom;
        EXPECT_EQ(beer->Serie.SauveFichier, c.fichier) << c.nom;
        EXPECT_EQ(beer->Serie.SauveKurvalis, !c.fichier) << c.nom;
        // The local dde is detached, the settings file removed and the window rebuilt before the
        // next case.
        w->SetFormDDE(nullptr);
        Detruit();
        QFile::remove(CheminReglages());
        NouveauSpectro();
        Cree();
    }
    DossierDonnees = ancien;
}

TEST_F(SpecMainTest, ScanOutsideTheBaselineAsksToRedoTheBlank)
{
    Connecte();
    // A baseline over 320..500 does not cover a scan of 350..750, so the scan asks about redoing
    // it.
    Blanc(320, 500, 2);
    const QString question = QStringLiteral("La ligne de base ne couvre pas 350–750 nm. Refaire le Blanc d'abord ?");

    // No: the scan goes ahead.
    Plage(350, 750, 2);
    sim.EffaceJournal();
    // No, then the sample cell: the scan runs over 350..752 at step 2.
    dialogues.Repond(false);
    dialogues.Repond(true);
    w->SpectreClick();
    EXPECT_EQ(dialogues.questions.mid(dialogues.questions.size() - 2),
              QStringList({question, "Mettre la cuve avec l'échantillon puis \"OK\""}));
    ASSERT_TRUE(Attends([&] { return w->Session().Liaison.etatSpectre() == esAttente; }));
    EXPECT_TRUE(sim.Commandes().contains("SCAN:350:752:2"));

    // Yes: the baseline over the scan's range, after which the scan asks nothing more.
    w->Spectre().SauvegardeAfaire = false;
    sim.EffaceJournal();
    // Yes: the baseline is redone over the scan's range (SCAN:350:752:2) after the solvent-cell
    // question. The next scan asks only for the sample cell.
    dialogues.Repond(true);
    dialogues.Repond(true);
    w->SpectreClick();
    EXPECT_EQ(dialogues.questions.mid(dialogues.questions.size() - 2),
              QStringList({question, "Mettre la cuve avec le solvant puis \"OK\""}));
    ASSERT_TRUE(Attends([&] { return w->Session().Liaison.lecture() == lNone; }));
    EXPECT_TRUE(sim.Commandes().contains("SCAN:350:752:2"));
    const qsizetype n = dialogues.questions.size();
    dialogues.Repond(true);
    w->SpectreClick();
    EXPECT_EQ(dialogues.questions.mid(n), QStringList({"Mettre la cuve avec l'échantillon puis \"OK\""}));
    ASSERT_TRUE(Attends([&] { return w->Session().Liaison.etatSpectre() == esAttente; }));
}

// "B", "S", "L" and "C" reach their actions whichever spin edit has the focus; digits
// still go to the spin edit.
TEST_F(SpecMainTest, SingleKeyShortcutsFireWithTheFocusInEachSpinEdit)
{
    Connecte();
    Blanc(400, 700, 2);
    w->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(w));
    struct Touche { Qt::Key touche; QAction* action; };
    const Touche touches[] = {{Qt::Key_B, Enfant<QAction>(*w, "BlancAct")},
                              {Qt::Key_S, Enfant<QAction>(*w, "SpectreAct")},
                              {Qt::Key_L, Enfant<QAction>(*w, "BeerAct")},
                              {Qt::Key_C, Enfant<QAction>(*w, "CinetiqueAct")}};
    // The actions' handlers are disconnected, so the keys only fire the signals counted by the
    // spies and nothing is measured.
    for (const Touche& t : touches)
        QObject::disconnect(t.action, &QAction::triggered, nullptr, nullptr);
    for (TSpinEdit* se : {Enfant<TSpinEdit>(*w, "PasSE"), Enfant<TSpinEdit>(*w, "DebutSE"),
                          Enfant<TSpinEdit>(*w, "FinSE")}) {
        se->setFocus();
        ASSERT_TRUE(QTest::qWaitFor([&] { return se->hasFocus(); }, 1000)) << se->accessibleName().toStdString();
        const QString texte = se->text();
        // Each letter must fire its action once and leave the spin edit's text unchanged.
        for (const Touche& t : touches) {
            QSignalSpy declenche(t.action, &QAction::triggered);
            QTest::keyClick(se, t.touche);
            EXPECT_EQ(declenche.size(), 1) << se->accessibleName().toStdString() << " " << t.touche;
            EXPECT_EQ(se->text(), texte);
        }
        QSignalSpy aucune(Enfant<QAction>(*w, "BlancAct"), &QAction::triggered);
        se->selectAll();
        // A digit after select-all replaces the text with "7" and fires no action.
        QTest::keyClick(se, Qt::Key_7);
        EXPECT_EQ(se->text(), "7") << se->accessibleName().toStdString();
        EXPECT_EQ(aucune.size(), 0);
    }
}

} // namespace

namespace {

// No Documents folder yet: the data folder is made with its parents and the settings
// reach it at exit.
TEST_F(SpecMainTest, MissingDocumentsFolderIsCreatedAndTheSettingsSaved)
{
    // Only HOME is set, so the program must make the documents folder and its data folder itself.
    Detruit();
    QTemporaryDir home;
    const QByteArray ancienHome = qgetenv("HOME");
    qputenv("HOME", home.path().toUtf8());
    QTimer garde;
    garde.setSingleShot(true);
    // Ends the loop with 1 after 8 s instead of hanging.
    QObject::connect(&garde, &QTimer::timeout, [] { QCoreApplication::exit(1); });
    garde.start(8000);
    const int resultat = Programme([](TSpectreMain& principale) {
        QTimer::singleShot(0, &principale, &QWidget::close);
    });
    // HOME is restored and the settings reset before the checks, so a failing check still leaves
    // the environment as it was.
    qputenv("HOME", ancienHome);
    NouveauSpectro();
    EXPECT_EQ(resultat, 0);
    EXPECT_TRUE(QFile::exists(home.path() + "/Documents/Kurvalis/Kealvor5100.ini"));
    EXPECT_TRUE(dialogues.messages.isEmpty()) << dialogues.messages.join('|').toStdString();
}

// A line that does not read, or that is not the next point of the scan's grid, changes
// no stored point and does not end the scan; the scan says at its end how many it dropped.
TEST_F(SpecMainTest, GarbledOrOutOfSequenceLineChangesNoPointAndIsCounted)
{
    struct Cas { const char* nom; bool blanc; qint32 apres; QByteArray intrus; };
    // After the 500 nm point the simulator inserts a garbled line; after 458 nm it inserts the 952
    // nm point, out of order. Each runs once during a baseline and once during a sample scan.
    const Cas cas[] = {
        {"garbled line after the 500 nm point, baseline", true, 500, "5#0:3x1"},
        {"garbled line after the 500 nm point, sample", false, 500, "5#0:3x1"},
        {"out-of-sequence line mid-scan, sample", false, 458, "952:31000"},
        {"out-of-sequence line mid-scan, baseline", true, 458, "952:31000"},
    };
    Connecte();
    Blanc(400, 700, 2);
    TPhysique p;
    p.bruit = false;
    const double noir = p.Obscurite();
    for (const Cas& c : cas) {
        sim.pannes.intrusApres = c.apres;
        sim.pannes.intrus = c.intrus;
        Plage(400, 700, 2);
        if (c.blanc) {
            // The baseline runs with the solvent cell; the sample scan with the sample cell and
            // the unsaved question avoided.
            sim.MetCuve(cuSolvant);
            Blanc(400, 700, 2);
        } else {
            sim.MetCuve(cuEchantillon);
            w->Spectre().SauvegardeAfaire = false;
            dialogues.Repond(true);
            w->SpectreClick();
            ASSERT_TRUE(Attends([&] { return w->Session().Liaison.etatSpectre() == esAttente; }))
                << c.nom;
        }
        // Each scan ends normally over 400..700 and says it dropped one line, without a message
        // box.
        EXPECT_EQ(Statut(), "Balayage terminé : 1 ligne illisible") << c.nom;
        EXPECT_EQ(Spectro().FinLambda, 700) << c.nom;
        EXPECT_EQ(Enfant<TSpinEdit>(*w, "FinSE")->Value(), 700) << c.nom;
        EXPECT_EQ(Enfant<QLabel>(*w, "LambdaLabel")->text(), "λ700 nm") << c.nom;
        EXPECT_EQ(dialogues.bips > 0, true) << c.nom;
        EXPECT_TRUE(dialogues.messages.isEmpty()) << c.nom;
        const Tspectro& s = Spectro();
        for (qint32 l = 400; l <= 700; l += 2) {
            if (c.blanc) {
                ASSERT_EQ(s.AbsBlanc[l], p.Intensite(l, 0)) << c.nom << " " << l;
            } else {
                // The cell is switched to compute the sample's expected absorbance and back to the
                // solvent, which the baseline cases compare with.
                p.cuve = cuEchantillon;
                const double a = -std::log10((p.Intensite(l, 0) - noir) / (s.AbsBlanc[l] - noir));
                p.cuve = cuSolvant;
                ASSERT_NEAR(w->Spectre().Graphe.valeurY[l], std::clamp(a, -0.3, 2.5), 1e-9)
                    << c.nom << " " << l;
            }
        }
        if (c.blanc) {
            // The intruding 952 nm point is never stored, in the blank or in the spectrum.
            EXPECT_EQ(s.AbsBlanc[952], 0) << c.nom;
        } else {
            EXPECT_TRUE(std::isnan(w->Spectre().Graphe.valeurY[952])) << c.nom;
            EXPECT_TRUE(w->Spectre().dataOK) << c.nom;
        }
    }

    // A clean scan says nothing about unreadable lines.
    w->statusBar()->clearMessage();
    Blanc(400, 700, 2);
    EXPECT_EQ(Statut(), QString());
}

// Silence during a scan ends it as "Stop" would, with the points received, after 5 s
// without a line; this one runs on the real timer and its default delay.
TEST_F(SpecMainTest, InstrumentSilentMidBaselineEndsItAfterFiveSeconds)
{
    Connecte();
    // Thirty lines, 400 to 458, then silence.
    sim.pannes.muetApres = 30;  // 400..458, then nothing
    Plage(400, 700, 2);
    dialogues.Repond(true);
    QElapsedTimer chrono;
    w->BlancClick();
    ASSERT_TRUE(Attends([&] { return Spectro().LambdaCourante == 458; }, 3000));
    // The time starts when the test sees 458, which may be a little after the program saw it,
    // hence the 4.5..6.5 s bounds around 5 s.
    chrono.start();
    ASSERT_TRUE(Attends([&] { return !dialogues.messages.isEmpty(); }, 8000));
    // The chrono starts when the test sees the last line, up to a few hundred ms after
    // the program did on a loaded machine.
    EXPECT_GE(chrono.elapsed(), 4500);
    EXPECT_LT(chrono.elapsed(), 6500);
    EXPECT_EQ(dialogues.messages,
              QStringList({"Le spectrophotomètre n'envoie plus rien depuis 5 s : le balayage est arrêté, "
                           "les points reçus sont gardés.\nVérifier le câble, l'adaptateur et "
                           "l'alimentation du spectrophotomètre."}));
    EXPECT_EQ(w->Session().Liaison.etatSpectre(), esAttente);
    EXPECT_EQ(w->Session().Liaison.lecture(), lNone);
    EXPECT_TRUE(w->Spectre().blancFait);
    // The baseline keeps the points received and ends at 458, with the high anchor copied from
    // that last point.
    EXPECT_EQ(Spectro().FinLambda, 458);
    EXPECT_EQ(Enfant<TSpinEdit>(*w, "FinSE")->Value(), 458);
    TPhysique p;
    p.bruit = false;
    EXPECT_EQ(Spectro().AbsBlanc[458], p.Intensite(458, 0));
    EXPECT_EQ(Spectro().AbsBlanc[1000], p.Intensite(458, 0)) << "high anchor at the last point";
    EXPECT_TRUE(Enfant<QAction>(*w, "BlancAct")->isEnabled());
    EXPECT_FALSE(Enfant<QAction>(*w, "StopAct")->isEnabled());
    EXPECT_FALSE(Enfant<QProgressBar>(*w, "Progression")->isVisible());
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

// The same watch, shortened, mid-scan and before the first line; a slow instrument whose
// lines keep coming is never cut off.
TEST_F(SpecMainTest, InstrumentSilentMidScanOrBeforeItsFirstLine)
{
    Connecte();
    Blanc(400, 700, 2);
    const VecteurInt blanc = Spectro().AbsBlanc;
    // The shortest silence allowed is set to 400 ms; the message speaks of 1 s.
    w->Session().Liaison.SilenceMiniMs = 400;
    const QString muet = "Le spectrophotomètre n'envoie plus rien depuis 1 s : le balayage est arrêté, "
                         "les points reçus sont gardés.\nVérifier le câble, l'adaptateur et "
                         "l'alimentation du spectrophotomètre.";

    sim.MetCuve(cuEchantillon);
    // Twenty lines, 400 to 438; 438 minus 400 is 38, more than 16, so the data count.
    sim.pannes.muetApres = 20;  // 400..438
    dialogues.Repond(true);
    w->SpectreClick();
    ASSERT_TRUE(Attends([&] { return !dialogues.messages.isEmpty(); }, 5000));
    EXPECT_EQ(dialogues.messages, QStringList({muet}));
    EXPECT_EQ(w->Session().Liaison.etatSpectre(), esAttente);
    EXPECT_EQ(Spectro().FinLambda, 438);
    EXPECT_FALSE(std::isnan(w->Spectre().Graphe.valeurY[438]));
    EXPECT_TRUE(w->Spectre().dataOK) << "438 - 400 > 16";
    EXPECT_TRUE(Enfant<QAction>(*w, "SpectreAct")->isEnabled());

    // Silent from the start: the baseline stays as it was, the range end too.
    dialogues.messages.clear();
    Plage(400, 700, 2);
    // Silent from the start: the whole baseline, compared byte for byte, and the range end stay as
    // they were.
    sim.pannes.muetApres = 0;
    dialogues.Repond(true);
    w->BlancClick();
    ASSERT_TRUE(Attends([&] { return !dialogues.messages.isEmpty(); }, 5000));
    EXPECT_EQ(dialogues.messages,
              QStringList({"Le spectrophotomètre n'a rien envoyé en 1 s : le balayage est arrêté, rien n'a "
                           "changé.\nVérifier le câble, l'adaptateur et l'alimentation du spectrophotomètre."}));
    EXPECT_EQ(std::memcmp(&blanc, &Spectro().AbsBlanc, sizeof blanc), 0);
    EXPECT_EQ(Spectro().FinLambda, 700);
    EXPECT_EQ(Enfant<TSpinEdit>(*w, "FinSE")->Value(), 700);
    EXPECT_EQ(w->Session().Liaison.etatSpectre(), esAttente);

    // Lines 200 ms apart on the link's clock: each one restarts the watch, which then
    // allows three intervals, measured on that clock and not on the timer.
    dialogues.messages.clear();
    w->Spectre().SauvegardeAfaire = false;
    THorlogeFactice horloge;
    SpectreManuel(400, 700);
    for (qint32 l = 400; l <= 410; l += 2) {
        sim.Emet(QByteArray::number(l) + ":20000\r");
        ASSERT_TRUE(Attends([&] { return Spectro().LambdaCourante == l; })) << l;
        horloge.Avance(200);
    }
    EXPECT_EQ(w->Session().Liaison.DelaiSilenceMs(), 3 * 200);
    EXPECT_TRUE(ResteVrai([&] { return w->Session().Liaison.etatSpectre() == esEnCours; }, 700))
        << "the real time passed, the link's clock had not moved";
    horloge.Avance(3 * 200);
    ASSERT_TRUE(Attends([&] { return !dialogues.messages.isEmpty(); }, 3000));
    EXPECT_EQ(dialogues.messages, QStringList({muet}));
    EXPECT_EQ(w->Session().Liaison.etatSpectre(), esAttente);
}

// Until the new baseline has its first line the previous one stays whole: "Stop" or a
// pulled cable before it changes nothing, neither the baseline nor the range end.
TEST_F(SpecMainTest, BaselineLostBeforeItsFirstLineKeepsThePreviousOne)
{
    Connecte();
    Blanc(400, 700, 2);
    const VecteurInt blanc = Spectro().AbsBlanc;
    for (const bool cable : {false, true}) {
        const char* nom = cable ? "cable pulled" : "Stop";
        // A new baseline over 360..640 is asked while the previous one covers 400..700.
        Plage(360, 640, 2);
        if (cable)
            sim.pannes.coupureApres = 0;
        else
            sim.pannes.muetApres = 0;
        dialogues.Repond(true);
        Enfant<QAction>(*w, "BlancAct")->trigger();
        // Right after the trigger, the baseline reading is in progress.
        ASSERT_EQ(w->Session().Liaison.lecture(), lLigneBase) << nom;
        if (cable) {
            ASSERT_TRUE(Attends([&] { return w->Session().Liaison.etatSpectre() == esInit; }))
                << nom;
            ASSERT_TRUE(Attends([&] { return !dialogues.messages.isEmpty(); })) << nom;
            EXPECT_TRUE(ResteVrai([&] { return dialogues.messages.size() == 1; }, 50)) << nom;
            EXPECT_EQ(dialogues.messages, QStringList({TexteLiaisonPerdue(1)})) << nom;
        } else {
            Enfant<QAction>(*w, "StopAct")->trigger();
            EXPECT_EQ(w->Session().Liaison.etatSpectre(), esAttente) << nom;
            EXPECT_TRUE(dialogues.messages.isEmpty()) << nom;
        }
        // The previous baseline stays whole, its range 400..700 too, while the range end follows
        // the spin edit to 640.
        EXPECT_EQ(std::memcmp(&blanc, &Spectro().AbsBlanc, sizeof blanc), 0) << nom;
        EXPECT_EQ(Spectro().FinLambda, 640) << nom;
        EXPECT_EQ(Enfant<TSpinEdit>(*w, "FinSE")->Value(), 640) << nom;
        EXPECT_EQ(w->Spectre().blancDebut, 400) << nom << ": the baseline range is the old one";
        EXPECT_EQ(w->Spectre().blancFin, 700) << nom;
        EXPECT_TRUE(w->Spectre().blancFait) << nom;
        EXPECT_EQ(QApplication::overrideCursor(), nullptr) << nom;
    }
    // The file written at exit holds the previous baseline.
    EXPECT_EQ(Spectro().AbsBlanc[500], blanc[500]);
}

// The line lost while the dark reading is awaited: one message, nothing sent after it,
// and no exception crosses the action's dispatch. Closing the window during an exchange
// is no failure at all.
TEST_F(SpecMainTest, UnplugDuringTheDarkReadingIsReportedOnceWithoutException)
{
    Connecte();
    // The link drops when the simulator receives the dark-reading command, so that command is the
    // only one logged.
    sim.pannes.coupeSur = "MEASURE NO LAMP";
    sim.EffaceJournal();
    dialogues.Repond(true);
    EXPECT_NO_THROW(Enfant<QAction>(*w, "BlancAct")->trigger());
    ASSERT_TRUE(Attends([&] { return !dialogues.messages.isEmpty(); }, 2000));
    EXPECT_TRUE(ResteVrai([&] { return dialogues.messages.size() == 1; }, 100));
    EXPECT_EQ(dialogues.messages, QStringList({TexteLiaisonPerdue(1)}));
    EXPECT_EQ(sim.Commandes(), QList<QByteArray>({"MEASURE NO LAMP"}));
    EXPECT_EQ(w->Session().Liaison.etatSpectre(), esInit);
    EXPECT_FALSE(Enfant<QAction>(*w, "StopAct")->isEnabled());
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);

    // Another window asking for a reading on the lost line gets no value and no new box.
    EXPECT_NO_THROW(EXPECT_TRUE(std::isnan(w->Session().getAbsorbance())));
    EXPECT_NO_THROW(w->Session().GotoLambda(600));
    EXPECT_TRUE(ResteVrai([&] { return dialogues.messages.size() == 1; }, 50));

    // Reconnected, then the window closed while the dark reading is awaited.
    ASSERT_TRUE(sim.Demarre());
    MontrePort(1, sim.Peripherique());
    Connecte();
    // Reconnected; the simulator now answers after 3 s and the window closes at 200 ms, in the
    // middle of that wait.
    Spectro().CourantObscurite = 0;
    sim.pannes.retardMs = 3000;
    dialogues.messages.clear();
    dialogues.Repond(true);
    QTimer::singleShot(200, w, [&] { w->close(); });
    EXPECT_NO_THROW(Enfant<QAction>(*w, "BlancAct")->trigger());
    // Closing during an exchange raises no message, closes the port, and no SCAN is sent after it.
    EXPECT_TRUE(ResteVrai([&] { return dialogues.messages.isEmpty(); }, 50))
        << dialogues.messages.join('|').toStdString();
    EXPECT_FALSE(w->Session().Port.EstOuvert());
    for (const QByteArray& commande : sim.Commandes())
        EXPECT_FALSE(commande.startsWith("SCAN")) << commande.constData();
}

// A file that cannot be a spectrum is refused with a message; the spectrum shown stays.
TEST_F(SpecMainTest, HugeOrBinaryFileLeavesTheShownSpectrum)
{
    Vecteur& v = w->Spectre().Graphe.valeurY;
    v.fill(PasDeValeur());
    for (qint32 l = 400; l <= 700; l += 2)
        v[l] = 0.25;
    Plage(400, 700, 2);
    const Vecteur avant = v;
    QTemporaryDir dossier;
    // Binary content, and a 2 MB text of digits after a valid header; each is refused with one
    // message and the spectrum and range stay.
    const struct { const char* nom; QByteArray contenu; QString debut; } cas[] = {
        {"binary", QByteArray("\x7F" "ELF\x02\x01\x01\0\0\0", 10) + QByteArray(4096, '\0'), "n'est pas un fichier texte"},
        {"2 MB", "Spectre\r\nLambda\tA\r\nnm\t\r\n" + QByteArray(2 << 20, '7'), "dépasse 1 Mo"},
    };
    for (const auto& c : cas) {
        const QString nom = dossier.filePath(c.nom);
        QFile f(nom);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(c.contenu);
        f.close();
        dialogues.messages.clear();
        dialogues.Repond(true, nom);
        Enfant<QAction>(*w, "OuvrirAct")->trigger();
        ASSERT_EQ(dialogues.messages.size(), 1) << c.nom;
        EXPECT_TRUE(dialogues.messages[0].contains(c.debut)) << dialogues.messages[0].toStdString();
        EXPECT_EQ(std::memcmp(&avant, &v, sizeof avant), 0) << c.nom;
        EXPECT_EQ(Spectro().DebutLambda, 400) << c.nom;
        EXPECT_EQ(Spectro().FinLambda, 700) << c.nom;
    }
}

} // namespace

namespace {

QByteArray Octets(const QString& nom)
{
    QFile f(nom);
    // Empty when the file cannot be opened, so comparing two missing files also gives equal
    // results.
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// A sample scan of 400..700 nm over the baseline, as the sample cell holds it; returns
// the bytes the scan sent.
QByteArray SpecMainTest::SpectreEchantillon()
{
    Connecte();
    Blanc(400, 700, 2);
    sim.MetCuve(cuEchantillon);
    // The journal is emptied before the sample scan, so the bytes returned belong to that scan
    // alone.
    sim.EffaceJournal();
    dialogues.Repond(true);
    w->SpectreClick();
    EXPECT_TRUE(Attends([&] { return w->Session().Liaison.etatSpectre() == esAttente; }));
    return sim.Journal();
}

// Wheel notches (forward: closer) with the pointer at column x, halfway down the graph.
void SpecMainTest::Molette(qint32 x, int crans)
{
    const Tgraphe& g = w->Spectre().Graphe;
    // The pointer is at column x, halfway between the curve area's top and bottom.
    const QPoint pointeur(x, (g.LimiteCourbe.Top + g.LimiteCourbe.Bottom) / 2);
    TZoneImage* zone = Enfant<TZoneImage>(*w, "PaintBox");
    for (int cran = 0; cran < crans; ++cran) {
        // One notch is an angle delta of 120 forward, which zooms closer; each event must be
        // accepted by the graph.
        QWheelEvent molette(pointeur, zone->mapToGlobal(pointeur), {}, {0, 120}, Qt::NoButton,
                            Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(zone, &molette);
        ASSERT_TRUE(molette.isAccepted());
    }
    // The image is prepared again so the new view is drawn before the next checks.
    ASSERT_TRUE(zone->Prepare());
}

// "Ajust&er A" from its Alt letter, in the active window.
void SpecMainTest::AjusteA()
{
    w->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(w));
    // Alt+E reaches the window's action only while it is active; the wait allows for the button's
    // reaction.
    QTest::keyClick(w, Qt::Key_E, Qt::AltModifier);
    ASSERT_TRUE(Attends([&] { return w->Zoom().AAjuste(); }, 2000));
}

// The wheel zooms the wavelengths around the pointer, "Ajuster A" fits the absorbance, the
// keys zoom and "Tout voir" returns.
TEST_F(SpecMainTest, WheelZoomsAroundThePointerAndKeysAroundTheMiddle)
{
    SpectreEchantillon();
    Tgraphe& g = w->Spectre().Graphe;
    const Tmonde xAvant = g.mondeX;
    const auto lambdaEn = [&](qint32 x) {
        double l = 0, a = 0;
        g.MondeXY(x, 0, l, a);
        return l;
    };
    // The pointer is a third of the way across the curve area, so zooming around it differs from
    // zooming around the middle.
    const qint32 x = g.LimiteCourbe.Left + (g.LimiteCourbe.Right - g.LimiteCourbe.Left) / 3;
    const double lambda = lambdaEn(x);
    Molette(x, 4);
    // Four notches multiply the range's width by FacteurCran to the fourth, and the wavelength
    // under the pointer moves by less than 1 nm.
    EXPECT_NEAR(g.mondeX.maxi - g.mondeX.mini, (xAvant.maxi - xAvant.mini) * std::pow(FacteurCran, 4), 1e-9);
    EXPECT_NEAR(lambdaEn(x), lambda, 1.0) << "the wavelength under the pointer stays under it";
    EXPECT_TRUE(Enfant<TZoneImage>(*w, "PaintBox")
                    ->accessibleDescription()
                    .startsWith(QStringLiteral("Spectre, %1 à %2 nm")
                                    .arg(qRound(g.mondeX.mini))
                                    .arg(qRound(g.mondeX.maxi))));

    AjusteA();
    // The fitted axis must equal the range computed from the panel's visible curves over the
    // zoomed wavelengths.
    const std::optional<TVueAxe> a =
        PlageAbsorbance(Enfant<TPanneauSpectre>(*w, "Panneau")->Superposition().Visibles(),
                        {g.mondeX.mini, g.mondeX.maxi});
    ASSERT_TRUE(a);
    EXPECT_EQ((TVueAxe{g.mondeY.mini, g.mondeY.maxi}), *a);
    ASSERT_TRUE(Enfant<TZoneImage>(*w, "PaintBox")->Prepare());

    // The keyboard: Ctrl++ closer around the middle, Ctrl+- back.
    const double ecart = g.mondeX.maxi - g.mondeX.mini;
    const double milieu = (g.mondeX.maxi + g.mondeX.mini) / 2;
    // Ctrl++ narrows the width by one factor and keeps the middle; Ctrl+- brings the width back.
    QTest::keyClick(w, Qt::Key_Plus, Qt::ControlModifier);
    EXPECT_NEAR(g.mondeX.maxi - g.mondeX.mini, ecart * FacteurCran, 1e-9);
    EXPECT_NEAR((g.mondeX.maxi + g.mondeX.mini) / 2, milieu, 1e-9);
    QTest::keyClick(w, Qt::Key_Minus, Qt::ControlModifier);
    EXPECT_NEAR(g.mondeX.maxi - g.mondeX.mini, ecart, 1e-9);

    // "Tout voir" (Ctrl+0) returns to the whole range; the Alt letters of both are free.
    ASSERT_TRUE(Enfant<TZoneImage>(*w, "PaintBox")->Prepare());
    // Ctrl+0 restores the range from before the zoom, and the Alt letters E and V are each used
    // once in the window.
    QTest::keyClick(w, Qt::Key_0, Qt::ControlModifier);
    EXPECT_EQ(g.mondeX.mini, xAvant.mini);
    EXPECT_EQ(g.mondeX.maxi, xAvant.maxi);
    const QStringList lettres = Mnemoniques(*w);
    EXPECT_EQ(lettres.count("E"), 1);
    EXPECT_EQ(lettres.count("V"), 1);
}

// Zoomed and fitted, a scan over the same range sends the same bytes and the file holds
// the same bytes: scans, files and the bytes sent never see the view.
TEST_F(SpecMainTest, TheViewChangesNoByteSentOrSaved)
{
    const QByteArray octetsBalayage = SpectreEchantillon();
    ASSERT_TRUE(octetsBalayage.contains("SCAN:400:702:2"));
    QTemporaryDir dossier;
    // The same timestamp is passed to both saves so the two files can be compared byte for byte.
    ASSERT_TRUE(w->Spectre().Sauve(dossier.filePath("avant.txt"), "10/12/2026 12:00"));
    Tgraphe& g = w->Spectre().Graphe;
    const Tmonde yAvant = g.mondeY;
    Molette(g.LimiteCourbe.Left + (g.LimiteCourbe.Right - g.LimiteCourbe.Left) / 3, 4);
    AjusteA();

    EXPECT_EQ(Spectro().DebutLambda, 400);
    EXPECT_EQ(Spectro().FinLambda, 700);
    ASSERT_TRUE(w->Spectre().Sauve(dossier.filePath("zoom.txt"), "10/12/2026 12:00"));
    EXPECT_EQ(Octets(dossier.filePath("zoom.txt")), Octets(dossier.filePath("avant.txt")));
    const Tmonde xZoom = g.mondeX;
    sim.EffaceJournal();
    dialogues.Repond(true);
    w->SpectreClick();
    ASSERT_TRUE(Attends([&] { return w->Session().Liaison.etatSpectre() == esAttente; }));
    // The new scan sends exactly the bytes of the first and keeps the zoomed wavelength view,
    // while the absorbance axis is fitted again.
    EXPECT_EQ(sim.Journal(), octetsBalayage);
    EXPECT_EQ(g.mondeX.mini, xZoom.mini) << "a new scan keeps the wavelength view";
    EXPECT_EQ(g.mondeX.maxi, xZoom.maxi);
    EXPECT_EQ(g.mondeY.mini, yAvant.mini) << "... and the absorbance axis is the window's again";
    EXPECT_DOUBLE_EQ(g.mondeY.maxi, g.MaxiY());
}

} // namespace
namespace {

// A measurement window as the main window sees it: its share of an experiment, and what
// it was given back.
class TFenetreFactice : public QWidget, public TPartieExperience
{
public:
    // What the fake window gives the experiment when saved; Range copies it into the experiment's
    // kinetics runs.
    std::vector<TRunExp> runs;
    bool nonSauve = false;
    std::optional<TExperience> repris;

    void Range(TExperience& e) const override { e.cinetiques = runs; }
    // Records the whole experiment given back, takes its runs and counts as saved, so the main
    // window's unsaved list no longer names it.
    void Reprend(const TExperience& e) override
    {
        repris = e;
        runs = e.cinetiques;
        nonSauve = false;
    }
    bool TravailNonSauve() const override { return nonSauve; }
};

TRunExp RunEssai()
{
    // A run of five readings 3 s apart whose absorbance falls from 0.8 to 0.29, with its range
    // over the five times.
    TRunExp r;
    r.debut = QDateTime(QDate(2026, 12, 13), QTime(9, 34));
    r.lambda = 520;
    r.deltat = 3;
    r.duree = 30;
    r.t = {0, 3, 6, 9, 12};
    r.a = {0.8, 0.62, 0.48, 0.37, 0.29};
    r.plage = TPlageExp{0, 12};
    return r;
}

// Fixture whose kinetics windows are fakes counted by fabriquees; the factory returns nullptr for
// any other mode.
class ExperienceTest : public SpecMainTest
{
protected:
    QTemporaryDir dossier;
    TFenetreFactice* fausse = nullptr;
    int fabriquees = 0;

    void SetUp() override
    {
        SpecMainTest::SetUp();
        // The factory is installed after the base SetUp, since the window it applies to exists
        // only then.
        w->SetFabriqueFenetre([this](Tmode acq, TFormDDE*) -> QWidget* {
            if (acq != mCinetique)
                return nullptr;
            ++fabriquees;
            fausse = new TFenetreFactice;
            return fausse;
        });
    }

    // A spectrum file of a band at centre, opened as the current spectrum.
    void OuvreSpectre(const QString& nom, qint32 centre)
    {
        Vecteur y;
        y.fill(PasDeValeur());
        // A band at centre with peak 1, measured every 2 nm from 400 to 700, so 151 points.
        for (qint32 l = 400; l <= 700; l += 2)
            y[l] = std::exp(-std::pow((l - centre) / 40.0, 2));
        ASSERT_TRUE(EcritSpectre(dossier.filePath(nom + ".txt"), "13/12/2026 09:34", y, 400, 700));
        w->FileOpenAccept(dossier.filePath(nom + ".txt"));
    }

    // reponse: the answer to the question about unsaved work, when one is expected.
    void Ouvre(const QString& fichier, std::optional<bool> reponse = {})
    {
        // The file name is queued first because the file dialog comes before the unsaved-work
        // question, which gets the optional second reply.
        dialogues.Repond(true, fichier);
        if (reponse)
            dialogues.Repond(*reponse);
        Enfant<QAction>(*w, "OuvreExperienceAct")->trigger();
    }

    static QByteArray Octets(const QString& fichier)
    {
        // Empty when the file cannot be read.
        QFile f(fichier);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
};

// A kept spectrum hidden in the legend, a named parameter and one kinetics run are saved, read
// back with LitExperience and reopened after the unsaved question.
TEST_F(ExperienceTest, SavesTheSpectraAndTheWindowsSharesAndReopensThemAfterAsking)
{
    OuvreSpectre("bleu", 450);
    Enfant<QPushButton>(*w, "GarderBtn")->click();
    OuvreSpectre("rouge", 620);
    auto* legende = Enfant<QListWidget>(*w, "Legende");
    legende->item(1)->setCheckState(Qt::Unchecked);
    Enfant<QLineEdit>(*w->findChild<TConstanteDlg*>(), "NomConstEdit")->setText("c");
    Enfant<QAction>(*w, "CinetiqueAct")->trigger();
    ASSERT_NE(fausse, nullptr);
    fausse->runs = {RunEssai()};

    dialogues.Repond(true, dossier.filePath("essai"));
    Enfant<QAction>(*w, "EnregistreExperienceAct")->trigger();
    EXPECT_TRUE(QRegularExpression("experience-\\d{4}-\\d\\d-\\d\\d-\\d{4}\\.kelvor$")
                    .match(dialogues.proposes.value(0)).hasMatch())
        << dialogues.proposes.value(0).toStdString();
    const QString fichier = dossier.filePath("essai.kelvor");
    const TResultat<TExperience> lu = LitExperience(fichier);
    ASSERT_TRUE(lu) << lu.erreur.toStdString();
    const TExperience& e = *lu.valeur;
    ASSERT_TRUE(e.spectreCourant);
    EXPECT_EQ(e.spectreCourant->nom, "rouge");
    EXPECT_EQ(e.spectreCourant->pas, 2);
    // 151 values from 400 to 700 at step 2; index 110 is 400 + 2 × 110 = 620 nm, the band's peak.
    EXPECT_EQ(e.spectreCourant->abs.size(), 151u);
    EXPECT_NEAR(e.spectreCourant->abs[110], 1.0, 5e-4) << "620 nm";
    ASSERT_EQ(e.spectresGardes.size(), 1u);
    EXPECT_EQ(e.spectresGardes[0].nom, "bleu");
    EXPECT_FALSE(e.spectresGardes[0].visible);
    EXPECT_EQ(e.cinetiques, std::vector<TRunExp>{RunEssai()});
    EXPECT_EQ(e.parametres.NomConst, "c");
    EXPECT_FALSE(e.blanc) << "no baseline this session";

    // Other things shown since, unsaved in both windows.
    OuvreSpectre("vert", 530);
    w->Spectre().SauvegardeAfaire = true;
    fausse->nonSauve = true;
    fausse->runs.clear();
    Enfant<QLineEdit>(*w->findChild<TConstanteDlg*>(), "NomConstEdit")->setText("autre");
    const QString legendeAvant = legende->accessibleDescription();

    // A file that is no experiment: its message, no question, nothing changed.
    QFile faux(dossier.filePath("faux.kelvor"));
    ASSERT_TRUE(faux.open(QIODevice::WriteOnly));
    faux.write("pas une expérience");
    faux.close();
    // A file that is not an experiment gives a message after the file dialog and before any
    // unsaved question, and changes nothing.
    const qsizetype questions = dialogues.questions.size();
    Ouvre(faux.fileName());
    EXPECT_EQ(dialogues.messages.size(), 1);
    EXPECT_EQ(dialogues.questions.size(), questions + 1) << "the file dialog only";
    EXPECT_EQ(legende->accessibleDescription(), legendeAvant);

    // Unsaved work: asked first, keeping it is the default and changes nothing.
    Ouvre(fichier, false);
    EXPECT_EQ(dialogues.questions.last(),
              "Non sauvé : le spectre, la cinétique. L'abandonner pour ouvrir l'expérience ?");
    EXPECT_EQ(dialogues.boutons.last(), TDialogues::bOkAnnulerPrudent);
    EXPECT_FALSE(fausse->repris);
    EXPECT_EQ(legende->accessibleDescription(), legendeAvant);

    // Yes restores the current spectrum at 620, the hidden kept one, the parameter and the run.
    // The existing fake window takes the run without a second window being made.
    Ouvre(fichier, true);
    EXPECT_EQ(dialogues.messages.size(), 1);
    EXPECT_EQ(legende->accessibleDescription(), "rouge\nbleu (masqué)");
    EXPECT_NEAR(w->Spectre().Graphe.valeurY[620], 1.0, 5e-4);
    EXPECT_TRUE(std::isnan(w->Spectre().Graphe.valeurY[621]));
    EXPECT_TRUE(w->Spectre().dataOK);
    ASSERT_TRUE(fausse->repris);
    EXPECT_EQ(*fausse->repris, e);
    EXPECT_EQ(fabriquees, 1) << "the window there takes the file's runs";
    EXPECT_EQ(Enfant<QLineEdit>(*w->findChild<TConstanteDlg*>(), "NomConstEdit")->text(), "c");
    EXPECT_TRUE(w->TravauxNonSauves().isEmpty());
    EXPECT_TRUE(sim.Commandes().isEmpty()) << "no instrument needed";

    // Saved again as opened: the same bytes.
    dialogues.Repond(true, dossier.filePath("encore.kelvor"));
    Enfant<QAction>(*w, "EnregistreExperienceAct")->trigger();
    // Saving what was opened gives the same bytes, and the file dialog starts in the folder used
    // last for experiments.
    EXPECT_EQ(Octets(dossier.filePath("encore.kelvor")), Octets(fichier));
    EXPECT_TRUE(dialogues.proposes.last().startsWith(QDir::toNativeSeparators(dossier.path() + '/')))
        << "the folder used last for experiments";
}

TEST_F(ExperienceTest, AnExperimentWithoutSpectrumEmptiesTheGraphAndMakesTheWindowItNeeds)
{
    OuvreSpectre("bleu", 450);
    TExperience e;
    e.cinetiques = {RunEssai()};
    const QString fichier = dossier.filePath("cinetique.kelvor");
    ASSERT_TRUE(EcritExperience(fichier, e));

    // No spectrum in the file: the graph, legend and save action are emptied, and the kinetics
    // window is made once and shown with the file's run.
    Ouvre(fichier);
    EXPECT_TRUE(dialogues.messages.isEmpty());
    EXPECT_FALSE(w->Spectre().dataOK);
    EXPECT_TRUE(std::isnan(w->Spectre().Graphe.valeurY[450]));
    EXPECT_EQ(Enfant<QListWidget>(*w, "Legende")->count(), 0);
    EXPECT_FALSE(Enfant<QAction>(*w, "SauverAct")->isEnabled());
    ASSERT_EQ(fabriquees, 1);
    EXPECT_TRUE(fausse->isVisible());
    ASSERT_TRUE(fausse->repris);
    EXPECT_EQ(fausse->repris->cinetiques, e.cinetiques);
    EXPECT_TRUE(sim.Commandes().isEmpty());
}

// The user names a sample with F2 on its legend entry: the name stays unique and goes
// with the spectrum into the file names offered, the spreadsheet, the experiment and the
// comment sent to Kurvalis (never over a comment the user typed).
TEST_F(ExperienceTest, TheSampleNameGoesWithTheSpectrum)
{
    OuvreSpectre("bleu", 450);
    Enfant<QPushButton>(*w, "GarderBtn")->click();
    OuvreSpectre("rouge", 620);
    auto* legende = Enfant<QListWidget>(*w, "Legende");
    QApplication::setActiveWindow(w);
    // Renames legend row 0 with F2 through the editor that takes the focus, then waits for the
    // view to commit the text and move the focus away.
    const auto nomme = [&](const QString& nom) {
        legende->setFocus();
        legende->setCurrentRow(0);
        QTest::keyClick(legende, Qt::Key_F2);
        auto* editeur = qobject_cast<QLineEdit*>(QApplication::focusWidget());
        ASSERT_NE(editeur, nullptr);
        editeur->selectAll();
        QTest::keyClicks(editeur, nom);
        QTest::keyClick(editeur, Qt::Key_Return);
        // The view commits the text from the event loop.
        ASSERT_TRUE(Attends([&] { return QApplication::focusWidget() != editeur; }));
    };
    // "bleu" is already the kept spectrum's name, so the current one becomes "bleu (2)".
    nomme("bleu");
    EXPECT_EQ(legende->accessibleDescription(), "bleu (2)\nbleu");
    nomme("Cuve 2: A/B");
    EXPECT_EQ(legende->accessibleDescription(), "Cuve 2: A/B\nbleu");

    // The proposed file name replaces ':' and '/' with '-', followed by a date and time.
    dialogues.Repond(false);
    w->SauveSpectreClick();
    EXPECT_TRUE(QRegularExpression("(^|/)Cuve 2- A-B-\\d{4}-\\d\\d-\\d\\d-\\d{4}\\.txt$")
                    .match(dialogues.proposes.last()).hasMatch())
        << dialogues.proposes.last().toStdString();

    const QString csv = dossier.filePath("s.csv");
    dialogues.Repond(true, csv);
    Enfant<TPanneauSpectre>(*w, "Panneau")->ExporteTableurClick();
    EXPECT_TRUE(QString::fromUtf8(Octets(csv)).contains("Cuve 2: A/B"));

    dialogues.Repond(true, dossier.filePath("nomme.kelvor"));
    Enfant<QAction>(*w, "EnregistreExperienceAct")->trigger();
    const TResultat<TExperience> lu = LitExperience(dossier.filePath("nomme.kelvor"));
    ASSERT_TRUE(lu && lu.valeur->spectreCourant);
    EXPECT_EQ(lu.valeur->spectreCourant->nom, "Cuve 2: A/B");

    // Kurvalis: the name as the comment, but never over the user's own.
    QString commentaire;
    // The sending dialog is cancelled; only the comment it proposes is read.
    const auto envoie = [&] {
        dialogues.RepondDialogue(false, [&](QDialog& d) {
            commentaire = Enfant<QLineEdit>(d, "CommEdit")->text();
        });
        w->RegSaveBtnClick();
    };
    envoie();
    EXPECT_EQ(commentaire, "Cuve 2: A/B");
    // A comment typed by the user is never replaced by the sample name.
    Enfant<QLineEdit>(*w->findChild<TConstanteDlg*>(), "CommEdit")->setText("dilution 1/10");
    envoie();
    EXPECT_EQ(commentaire, "dilution 1/10");

    // The next spectrum has no name of its own yet.
    Enfant<QLineEdit>(*w->findChild<TConstanteDlg*>(), "CommEdit")->clear();
    // A new spectrum has no name of its own: the proposed comment is empty and the file name falls
    // back to "spectre-".
    OuvreSpectre("vert", 530);
    envoie();
    EXPECT_EQ(commentaire, "");
    dialogues.Repond(false);
    w->SauveSpectreClick();
    EXPECT_TRUE(QRegularExpression("(^|/)spectre-\\d{4}-\\d\\d-\\d\\d-\\d{4}\\.txt$")
                    .match(dialogues.proposes.last()).hasMatch())
        << dialogues.proposes.last().toStdString();
}

// The real kinetics window, made for the file without an instrument, gives back what it
// was given, and is the mode in use once the instrument is connected.
TEST_F(SpecMainTest, AKineticsRunReopensInItsWindowAndIsSavedAgainByteForByte)
{
    QTemporaryDir dossier;
    TExperience e;
    e.cinetiques = {RunEssai()};
    const QString fichier = dossier.filePath("cinetique.kelvor");
    ASSERT_TRUE(EcritExperience(fichier, e));
    dialogues.Repond(true, fichier);
    Enfant<QAction>(*w, "OuvreExperienceAct")->trigger();
    EXPECT_TRUE(dialogues.messages.isEmpty()) << dialogues.messages.join('\n').toStdString();
    auto* cinetique = qobject_cast<TCinetiqueForm*>(w->FenetreCinetique());
    ASSERT_NE(cinetique, nullptr);
    EXPECT_TRUE(cinetique->isVisible());
    // The real kinetics window opened from the file holds nothing unsaved, and saving again gives
    // the file's bytes without any command sent.
    EXPECT_FALSE(cinetique->TravailNonSauve());

    const QString encore = dossier.filePath("encore.kelvor");
    dialogues.Repond(true, encore);
    Enfant<QAction>(*w, "EnregistreExperienceAct")->trigger();
    QFile a(fichier), b(encore);
    ASSERT_TRUE(a.open(QIODevice::ReadOnly) && b.open(QIODevice::ReadOnly));
    EXPECT_EQ(b.readAll(), a.readAll());
    EXPECT_TRUE(sim.Commandes().isEmpty());

    // Measuring on from there: the window is the mode in use.
    EXPECT_FALSE(Enfant<QAction>(*w, "BeerAct")->isEnabled());
    Connecte();
    sim.EffaceJournal();
    w->Session().getAbsorbance();
    // The open kinetics window greys the Beer action; once connected, a reading sends its count
    // and then measures.
    EXPECT_EQ(sim.Commandes(), QList<QByteArray>({"NO OF READINGS 10", "MEASURE WITH LAMP"}));
}

// "kelvor FICHIER.kelvor": the experiment opens once the main window is shown.
TEST_F(SpecMainTest, AnExperimentNamedOnTheCommandLineOpensOnceTheWindowIsShown)
{
    Detruit();
    QTemporaryDir dossier;
    const QByteArray ancienHome = qgetenv("HOME");
    // HOME and the documents folder point into a temporary folder for the program's start,
    // restored at the end.
    qputenv("HOME", dossier.path().toUtf8());
    qputenv("XDG_DOCUMENTS_DIR", (dossier.path() + "/Documents").toUtf8());
    ASSERT_TRUE(QDir(dossier.path()).mkdir("Documents"));
    TExperience e;
    e.cinetiques = {RunEssai()};
    const QString fichier = dossier.filePath("cinetique.kelvor");
    ASSERT_TRUE(EcritExperience(fichier, e));
    for (const QString& nom : {fichier, dossier.filePath("absent.kelvor")}) {
        dialogues.messages.clear();
        bool ouverte = false;
        const int resultat = Programme([&](TSpectreMain& principale) {
            // After the opening, which is queued once the window is shown.
            QTimer::singleShot(0, &principale, [&] {
                QTimer::singleShot(0, &principale, [&] {
                    ouverte = principale.FenetreCinetique() != nullptr;
                    principale.close();
                });
            });
        }, nom);
        EXPECT_EQ(resultat, 0);
        // A missing file opens nothing and gives one message.
        EXPECT_EQ(ouverte, nom == fichier);
        EXPECT_EQ(dialogues.messages.size(), nom == fichier ? 0 : 1);
    }
    qputenv("HOME", ancienHome);
    qunsetenv("XDG_DOCUMENTS_DIR");
    NouveauSpectro();
}

// A lesson's work outlives it: spectra, a kinetics run and a calibration measured on Monday
// are saved in one experiment; on Tuesday the program opens it without the instrument, the
// run is analysed, and once connected with today's blank an unknown is measured against
// Monday's standards.
TEST_F(SpecMainTest, MondaysLessonReopensWithoutTheInstrumentAndMeasuresAnUnknownOnTuesday)
{
    THorlogeFactice horloge;    // paces the kinetics run
    // The simulator's time in seconds follows the fake clock, so the kinetics run advances only
    // when the test moves it.
    sim.horloge = [&] { return horloge.ms / 1000.0; };
    SpectreEchantillon();
    Enfant<QPushButton>(*w, "GarderBtn")->click();
    dialogues.Repond(true);     // the kept spectrum was neither saved nor sent
    dialogues.Repond(true);     // the sample cell
    w->SpectreClick();
    ASSERT_TRUE(Attends([&] { return w->Session().Liaison.etatSpectre() == esAttente; }));
    // Four questions: solvent and sample cells for the first scan, then the unsaved kept spectrum
    // and the sample cell for the second.
    EXPECT_EQ(dialogues.questions.size(), 4) << dialogues.questions.join('|').toStdString();

    w->CinetiqueClick();
    auto* cinetique = qobject_cast<TCinetiqueForm*>(w->FenetreCinetique());
    ASSERT_TRUE(cinetique);
    Enfant<QLineEdit>(*cinetique, "DureeEdit")->setText("30");
    cinetique->DureeEditExit();
    cinetique->LambdaBtnClick();
    sim.MetCuve(cuSolvant);
    cinetique->ZeroBtnClick();
    sim.MetCuve(cuReaction);
    sim.physique.debutReaction = horloge.ms / 1000.0;
    cinetique->StartBtnClick();
    // At most 20 readings, each 3 s later on the fake clock, until the 30 s run ends.
    for (int i = 0; i < 20 && cinetique->EtatAcq() == eaEnCours; ++i) {
        horloge.Avance(3000);
        cinetique->Acquisition.LectureDue();
    }
    ASSERT_EQ(cinetique->EtatAcq(), eaTerminee);
    // The window's own save is refused; the run is kept for the experiment.
    dialogues.Repond(false);    // not saved alone: the experiment keeps it
    cinetique->ExitItemClick();

    w->BeerClick();
    auto* beer = qobject_cast<TBeerForm*>(w->FenetreBeer());
    ASSERT_TRUE(beer);
    beer->Serie.AppliqueModeDlg({maBeer, {}, {}, {}, {}, {}, QStringLiteral("0.1")});
    beer->Serie.InitAttente();
    Enfant<QAbstractButton>(*beer, "PicBtn")->click();    // at the spectrum's peak
    // The peak button sets the window's wavelength to the session's peak.
    EXPECT_EQ(Enfant<TSpinEdit>(*beer, "LambdaSE")->Value(), w->Session().LambdaPic());
    sim.MetCuve(cuSolvant);
    Enfant<QToolButton>(*beer, "MajBtn")->click();
    Enfant<QToolButton>(*beer, "ZeroBtn")->click();
    sim.MetCuve(cuEchantillon);
    for (double c : {0.02, 0.04, 0.06, 0.08}) {
        // The simulated concentration is ten times the typed standard; the unknown below follows
        // the same ratio.
        sim.physique.concentration = c * 10;
        Enfant<QLineEdit>(*beer, "ClavierEdit")->setText(QString::number(c));
        beer->ClavierEditKeyPress();
    }
    ASSERT_EQ(beer->Serie.NbrePoints, 4);
    const double pente = beer->Serie.pente;

    QTemporaryDir dossier;
    const QString lundi = dossier.filePath("lundi.kelvor");
    dialogues.Repond(true, lundi);
    Enfant<QAction>(*w, "EnregistreExperienceAct")->trigger();
    EXPECT_TRUE(dialogues.messages.isEmpty()) << dialogues.messages.join('\n').toStdString();

    // Tuesday: a new start, nothing connected.
    Detruit();
    NouveauSpectro();
    Cree();
    sim.EffaceJournal();
    dialogues.Repond(true, lundi);
    Enfant<QAction>(*w, "OuvreExperienceAct")->trigger();
    EXPECT_TRUE(dialogues.messages.isEmpty()) << dialogues.messages.join('\n').toStdString();
    EXPECT_TRUE(sim.Commandes().isEmpty()) << "nothing was asked of the instrument";
    cinetique = qobject_cast<TCinetiqueForm*>(w->FenetreCinetique());
    beer = qobject_cast<TBeerForm*>(w->FenetreBeer());
    ASSERT_TRUE(cinetique && beer);
    EXPECT_TRUE(cinetique->Analyse().valide) << "the run is analysed at once";
    EXPECT_EQ(beer->Serie.NbrePoints, 4);
    EXPECT_EQ(beer->Serie.pente, pente);
    const QString mardi = dossier.filePath("mardi.kelvor");
    dialogues.Repond(true, mardi);
    Enfant<QAction>(*w, "EnregistreExperienceAct")->trigger();
    const auto avant = LitExperience(lundi), apres = LitExperience(mardi);
    ASSERT_TRUE(avant && apres);
    // Saved again, every part of the experiment equals Monday's.
    EXPECT_EQ(apres.valeur->spectreCourant, avant.valeur->spectreCourant);
    EXPECT_EQ(apres.valeur->spectresGardes, avant.valeur->spectresGardes);
    EXPECT_EQ(apres.valeur->cinetiques, avant.valeur->cinetiques);
    EXPECT_EQ(apres.valeur->beer, avant.valeur->beer);
    EXPECT_EQ(apres.valeur->spectresGardes.size(), 1u);
    // When the environment variable names a folder, the three windows are captured there and
    // Monday's file is copied beside them.
    if (const QString sortie = qEnvironmentVariable("KELVOR_CAPTURE_DIR"); !sortie.isEmpty()) {
        QCoreApplication::processEvents();
        EXPECT_TRUE(w->grab().save(sortie + "/experience-spectrum-window.png"));
        EXPECT_TRUE(cinetique->grab().save(sortie + "/experience-kinetics-window.png"));
        EXPECT_TRUE(beer->grab().save(sortie + "/experience-beer-lambert-window.png"));
        QFile::remove(sortie + "/lundi.kelvor");
        EXPECT_TRUE(QFile::copy(lundi, sortie + "/lundi.kelvor"));
    }

    // Connected, today's blank first, then an unknown against Monday's line.
    Connecte();
    beer->activateWindow();
    sim.MetCuve(cuEchantillon);
    // Before today's blank, a space-bar measurement computes nothing.
    QTest::keyClick(beer, Qt::Key_Space);
    EXPECT_EQ(beer->Serie.NbreCalc, 0) << "not against yesterday's blank";
    sim.MetCuve(cuSolvant);
    Enfant<QToolButton>(*beer, "MajBtn")->click();
    Enfant<QToolButton>(*beer, "ZeroBtn")->click();
    sim.MetCuve(cuEchantillon);
    sim.physique.concentration = 0.5;
    QTest::keyClick(beer, Qt::Key_Space);
    ASSERT_EQ(beer->Serie.NbreCalc, 1);
    // The simulated 0.5 is ten times 0.05, which the line from Monday's standards must give within
    // 0.002.
    EXPECT_NEAR(beer->Serie.ConcCalc[0], 0.05, 0.002);
    EXPECT_TRUE(dialogues.messages.isEmpty()) << dialogues.messages.join('\n').toStdString();
}

} // namespace
