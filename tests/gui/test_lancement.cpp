// How the program is started and how it explains itself: the command line, the simulated
// instrument started with it, and the "Aide" action (F1) of each window opening its page
// of the guide through the shell.

#include "app/application.h"
#include "app/lancesim.h"
#include "app/options.h"
#include "instrument/cfgspect.h"
#include "platform/portserie.h"
#include "platform/shell.h"
#include "support/appareilscript.h"
#include "support/dialoguesscript.h"
#include "support/enfant.h"
#include "util/labutil.h"
#include "windows/aide.h"
#include "windows/kelvorbeer.h"
#include "windows/kelvorcinet.h"
#include "windows/specmain.h"

#include <QAction>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>
#include <QToolBar>
#include <QUrl>
#include <gtest/gtest.h>

using namespace kelvor;

namespace {

// One command-line case: the arguments and the expected parse. experience defaults to empty, so
// only the case that names a file has to give it.
struct CasOptions
{
    const char* nom;
    QStringList arguments;
    TOptions::TAction action;
    QList<QPair<quint16, QString>> ports;
    bool simulateur;
    QString erreur;
    QString experience = {};
};

// Lets gtest print a failing case by its name rather than by the struct's raw bytes.
void PrintTo(const CasOptions& c, std::ostream* os) { *os << c.nom; }

class Options : public ::testing::TestWithParam<CasOptions>
{};

TEST_P(Options, ReadTheCommandLine)
{
    const CasOptions& c = GetParam();
    const TOptions o = AnalyseOptions(c.arguments);
    EXPECT_EQ(o.action, c.action);
    EXPECT_EQ(o.ports, c.ports);
    EXPECT_EQ(o.simulateur, c.simulateur);
    EXPECT_EQ(o.erreur, c.erreur);
    EXPECT_EQ(o.experience, c.experience);
}

// %1 receives the --port argument exactly as it was written.
const QString PortMalEcrit = QStringLiteral(
    "--port attend N=PERIPHERIQUE avec N de 1 à 50 (par exemple --port 1=/dev/ttyUSB0), pas « %1 ».");

// Cases of note: --port works both as a separate argument and after '='; N must be between 1 and
// 50; an empty device is refused; -h outranks and clears --simulateur; toolkit options such as
// -platform pass through; and only one experiment file is accepted.
INSTANTIATE_TEST_SUITE_P(
    Lancement, Options,
    ::testing::Values(
        CasOptions{"none", {}, TOptions::oaLance, {}, false, {}},
        CasOptions{"ports", {"--port", "1=/dev/ttyUSB0", "--port=12=/dev/ttyACM1"},
                   TOptions::oaLance, {{1, "/dev/ttyUSB0"}, {12, "/dev/ttyACM1"}}, false, {}},
        CasOptions{"simulator", {"--simulateur"}, TOptions::oaLance, {}, true, {}},
        CasOptions{"toolkit options left alone", {"-platform", "offscreen", "-reverse", "--simulateur"},
                   TOptions::oaLance, {}, true, {}},
        CasOptions{"help wins", {"--simulateur", "-h"}, TOptions::oaAide, {}, false, {}},
        CasOptions{"version", {"--version"}, TOptions::oaVersion, {}, false, {}},
        CasOptions{"port 0", {"--port", "0=/dev/ttyS0"}, TOptions::oaErreur, {}, false, PortMalEcrit.arg("0=/dev/ttyS0")},
        CasOptions{"port 51", {"--port=51=/dev/x"}, TOptions::oaErreur, {}, false, PortMalEcrit.arg("51=/dev/x")},
        CasOptions{"no device", {"--port", "3="}, TOptions::oaErreur, {}, false, PortMalEcrit.arg("3=")},
        CasOptions{"no value", {"--port"}, TOptions::oaErreur, {}, false, "--port attend N=PERIPHERIQUE."},
        CasOptions{"experiment", {"--simulateur", "/home/prof/Lundi.KELVOR"}, TOptions::oaLance, {}, true, {}, "/home/prof/Lundi.KELVOR"},
        CasOptions{"two files", {"a.kelvor", "b.kelvor"}, TOptions::oaErreur, {}, false, "argument inconnu « b.kelvor »."},
        CasOptions{"unknown option", {"--simulator"}, TOptions::oaErreur, {}, false, "argument inconnu « --simulator »."},
        CasOptions{"stray argument", {"spectre.txt"}, TOptions::oaErreur, {}, false, "argument inconnu « spectre.txt »."}),
    [](const auto& info) {
        // Test names must be identifiers, so "help wins" becomes help_wins.
        QString n = QString::fromLatin1(info.param.nom);
        n.replace(' ', '_');
        return n.toStdString();
    });

void EffacePorts()
{
    // Clears KELVOR_COM1 to KELVOR_COM50, the same range as the port numbers, so no variable left
    // by another test or the shell affects the result.
    for (int n = 1; n <= 50; ++n)
        qunsetenv(("KELVOR_COM" + QByteArray::number(n)).constData());
}

TEST(Lancement, PortOptionWinsOverTheEnvironmentAndTheSimulatorHidesOtherPorts)
{
    EffacePorts();
    // The environment names one device for port 2 and the option names another, so the option has
    // to win.
    qputenv("KELVOR_COM2", "/dev/ttyUSB9");
    TOptions o = AnalyseOptions({"--port", "2=/dev/ttyUSB0"});
    AppliquePorts(o);
    EXPECT_EQ(NomPort(2), "/dev/ttyUSB0");
    EXPECT_EQ(NomPort(3), "/dev/ttyS2") << "ports not named keep their usual device";

    // With the simulator on, a port named neither by an option nor by the environment has no
    // device and does not exist.
    o = AnalyseOptions({"--simulateur", "--port", "1=/dev/ttyACM0"});
    AppliquePorts(o);
    EXPECT_EQ(NomPort(1), "/dev/ttyACM0");
    EXPECT_EQ(NomPort(3), QString());
    EXPECT_FALSE(PortExiste(3));
    EffacePorts();
}

TEST(Lancement, SimulatorAnswersOnTheFirstPortLeftFreeAndGoesAwayWithTheProgram)
{
    EffacePorts();
    const TOptions o = AnalyseOptions({"--simulateur", "--port", "1=/dev/ttyACM0"});
    AppliquePorts(o);
    QString peripherique;
    {
        TLanceurSimulateur lanceur;
        QString erreur;
        // Port 1 is already taken by the option, so the simulator returns the next free port, 2,
        // and that port's name becomes the simulator's device.
        ASSERT_EQ(DemarreSimulateur(lanceur, o, erreur), 2) << erreur.toStdString();
        peripherique = lanceur.Peripherique();
        EXPECT_EQ(NomPort(2), peripherique);

        TPortSerie port;
        port.Ouvre(2);
        QByteArray recu;
        // Appends every available byte to recu and stops early if LitOctet fails.
        QObject::connect(&port, &TPort::OctetsDisponibles, [&](qint64 n) {
            char c;
            for (qint64 i = 0; i < n && port.LitOctet(c); ++i)
                recu += c;
        });
        port.Ecrit("CONNECT\r");
        // The reply is complete once a carriage return arrives; the wait gives up after 5000 ms.
        EXPECT_TRUE(QTest::qWaitFor([&] { return recu.contains('\r'); }, 5000));
        EXPECT_TRUE(recu.contains("51")) << recu.toStdString();
    }
    // Leaving the block destroyed the launcher, which must stop the simulator and remove its
    // device link.
    EXPECT_FALSE(QFileInfo::exists(peripherique)) << "the simulator is stopped and its link removed";
    EffacePorts();
}

TEST(Lancement, MissingSimulatorIsReportedInFrench)
{
    TLanceurSimulateur lanceur;
    QString erreur;
    // An explicit program path that does not exist makes Demarre fail, and the French message
    // includes that path.
    EXPECT_FALSE(lanceur.Demarre(erreur, "/nonexistent/kelvor-sim"));
    EXPECT_TRUE(erreur.startsWith("Impossible de démarrer l'instrument simulé (/nonexistent/kelvor-sim)"))
        << erreur.toStdString();
}

// The shell is replaced: every address it is asked to open is recorded.
class Aide : public ::testing::Test
{
protected:
    QStringList ouvertes;
    TDialoguesScript dialogues;
    QTemporaryDir dossier;
    void SetUp() override
    {
        // The data folder is a temporary directory whose path ends with '/'.
        DossierDonnees = dossier.path() + '/';
        NouveauSpectro();
        // The opener records each address and reports success, so no real browser is started.
        SetOuvreurPage([this](const QString& a) { ouvertes << a; return true; });
    }
    void TearDown() override
    {
        // An empty function puts the normal opener back, and the data folder is cleared so later
        // tests do not see either change.
        SetOuvreurPage({});
        DossierDonnees.clear();
    }

    // The help action is found by its F1 shortcut, not by its text; the result is null when a
    // window has none.
    static QAction* ActionAide(QWidget& fenetre)
    {
        for (QAction* a : fenetre.actions())
            if (a->shortcut() == QKeySequence(Qt::Key_F1))
                return a;
        return nullptr;
    }
};

TEST_F(Aide, EachWindowOpensItsOwnPage)
{
    ASSERT_FALSE(DossierGuide().isEmpty()) << "the guide is built with the program";
    TAppareilScript appareil;
    TFenetresProgramme fenetres;
    TSpectreMain& principale = fenetres.Principale();
    TCinetiqueForm cinetique(appareil);
    TBeerForm beer(appareil);
    // Each window paired with the file name of its guide page.
    const struct { QWidget* fenetre; const char* page; } cas[] = {
        {&principale, "spectre.html"}, {&cinetique, "cinetique.html"}, {&beer, "beer-lambert.html"}};
    for (const auto& c : cas) {
        ouvertes.clear();
        QAction* aide = ActionAide(*c.fenetre);
        ASSERT_NE(aide, nullptr) << c.page;
        EXPECT_EQ(aide->text(), "&Aide");
        aide->trigger();
        // Triggering the action must open exactly one address.
        ASSERT_EQ(ouvertes.size(), 1) << c.page;
        const QUrl url(ouvertes.first());
        EXPECT_TRUE(url.isLocalFile());
        EXPECT_EQ(QFileInfo(url.toLocalFile()).fileName(), c.page);
        EXPECT_TRUE(QFileInfo::exists(url.toLocalFile())) << url.toLocalFile().toStdString();
    }
    // No message dialog was shown, so every page was found and opened.
    EXPECT_TRUE(dialogues.messages.isEmpty());
    EXPECT_TRUE(Enfant<QToolBar>(principale, "ToolBar")->actions().contains(ActionAide(principale)))
        << "the main window shows Aide in its tool bar";
}

TEST_F(Aide, F1PressedInTheKineticsWindowOpensItsPage)
{
    TAppareilScript appareil;
    TCinetiqueForm cinetique(appareil);
    cinetique.show();
    // The F1 shortcut only reaches an active window, so the test waits for activation before
    // pressing the key.
    cinetique.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&cinetique));
    QTest::keyClick(&cinetique, Qt::Key_F1);
    ASSERT_EQ(ouvertes.size(), 1);
    EXPECT_TRUE(ouvertes.first().endsWith("/cinetique.html"));
}

TEST_F(Aide, AMissingPageOrAShellFailureIsSaid)
{
    // For an unknown page the opener is never called, and the message names the page.
    OuvreGuide("nulle-part");
    EXPECT_TRUE(ouvertes.isEmpty());
    EXPECT_EQ(dialogues.messages, QStringList{"Le guide d'utilisation n'est pas installé (page « nulle-part »)."});

    SetOuvreurPage([](const QString&) { return false; });
    dialogues.messages.clear();
    OuvreGuide("index");
    ASSERT_EQ(dialogues.messages.size(), 1);
    EXPECT_TRUE(dialogues.messages.first().startsWith("Impossible d'ouvrir le guide : file://"));
}

} // namespace
