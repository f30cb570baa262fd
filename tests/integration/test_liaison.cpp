// The serial link against simulated instruments over real pseudo-terminals.

#include "banc.h"
#include "support/horlogefactice.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QRegularExpression>
#include <QTimer>
#include <cmath>
#include <set>

namespace kelvor {
namespace {

using Liaison = TBanc;

TEST(LiaisonDelais, DeadlineInTicksAndPositioningWait)
{
    // S × 1675 / 92 ticks of 55 ms, integer arithmetic.
    EXPECT_EQ(TLiaison::DelaiMs(1), 18 * 55);
    // For S = 2 the product is 3350, and 3350 / 92 = 36.4 truncates to 36 ticks, so 1980 ms: the
    // fraction is dropped before multiplying by 55.
    EXPECT_EQ(TLiaison::DelaiMs(2), 36 * 55);
    EXPECT_EQ(TLiaison::DelaiMs(3), 54 * 55);
    // 10 × 1675 = 16750, and 16750 / 92 = 182.07 gives 182 ticks, so 10010 ms; the integer
    // division shows at every S, not only small ones.
    EXPECT_EQ(TLiaison::DelaiMs(10), 182 * 55);

    // Each case is target, origin, expected seconds. They pin a one-second floor for no or little
    // travel (0 and 20 nm), 3 s for 100 nm, a ten-second ceiling reached at both 500 and 800 nm of
    // travel, and a wait for a move downwards too (64 nm down gives 2 s).
    struct { qint32 vers, depuis, secondes; } cas[] = {
        {500, 500, 1}, {520, 500, 1}, {600, 500, 3}, {1000, 500, 10}, {1000, 200, 10}, {436, 500, 2},
    };
    for (const auto& c : cas)
        EXPECT_EQ(TLiaison::AttenteGoto(c.vers, c.depuis), c.secondes) << c.depuis << " -> " << c.vers;
}

TEST_F(Liaison, ConnectionOnTheConfiguredPortShowsModelAndCaption)
{
    // SetUp set ComNumberS to 3, so the search starts on the port this simulator is shown on and
    // ends there.
    TSimulateur& sim = Simulateur(3);
    liaison->InitAppareil();

    // Only the connection command reaches the instrument: a successful first attempt sends nothing
    // else.
    EXPECT_EQ(sim.Journal(), QByteArray("CONNECT\r"));
    EXPECT_EQ(liaison->etatSpectre(), esAttente);
    EXPECT_EQ(liaison->lecture(), lNone);
    EXPECT_EQ(spectro.ComNumberS, 3);
    EXPECT_EQ(spectro.modelNumber, QByteArray("5105"));
    // The exact texts are pinned: one status when the search starts on a port and one when the
    // model answers.
    EXPECT_EQ(vue.statuts, QStringList({"Recherche du spectro sur COM3", "Kelvor51xx 5105trouvé sur COM3"}));
    EXPECT_EQ(vue.titres, QStringList({"Kelvor 5105 : tracé de spectre pour Kurvalis"}));
    // The exchange label is set to the command's name for the exchange and set back to empty when
    // it ends.
    EXPECT_EQ(vue.etiquettes, QStringList({"Connect", ""}));
    EXPECT_EQ(vue.sabliers, 0);
    EXPECT_FALSE(vue.stopActif);
    EXPECT_EQ(vue.effacements, 1);
    EXPECT_GE(vue.majActions, 1);
    EXPECT_TRUE(port.EstOuvert());
}

struct CasConnexion
{
    const char* nom;
    // Only the line that holds 51 is kept, so a case with two lines keeps the second.
    QByteArray reponse;     // what the instrument answers, before its last CR
    QByteArray retenu;      // modelNumber afterwards
    // True when the link should end waiting with the port open; false when it should fall back to
    // esInit with the port closed.
    bool acceptee;
};

class ReponseDeConnexion : public TBanc, public ::testing::WithParamInterface<CasConnexion>
{
};

TEST_P(ReponseDeConnexion, AcceptedWhenTheLineContains51)
{
    TSimulateur& sim = Simulateur(3);
    sim.modele = GetParam().reponse;
    // With the reply cut after 6 bytes, a line may reach the link without its continuation, so
    // acceptance has to be decided line by line.
    sim.pannes.decoupe = 6;   // a first line arrives on its own, before the next one
    liaison->InitAppareil();

    // modelNumber takes the line read even when it is refused, as the "5.1" case shows.
    EXPECT_EQ(spectro.modelNumber, GetParam().retenu);
    if (GetParam().acceptee) {
        EXPECT_EQ(liaison->etatSpectre(), esAttente);
        EXPECT_TRUE(port.EstOuvert());
    } else {
        // A refused reply leaves the expectation on lConnect, closes the port and zeroes the
        // handle, so nothing more can be sent before a new search.
        EXPECT_EQ(liaison->etatSpectre(), esInit);
        EXPECT_EQ(liaison->lecture(), lConnect);
        EXPECT_FALSE(port.EstOuvert());
        EXPECT_EQ(liaison->Hcommande(), 0);
        EXPECT_EQ(vue.statuts.last(), "Cliquer sur le bouton config.");
    }
    EXPECT_EQ(vue.sabliers, 0);
}

// "5.1" is refused because the 5 and the 1 must be next to each other; "READY" holds no 51 and is
// passed over for the next line; bytes above 127 are stored as they came.
INSTANTIATE_TEST_SUITE_P(, ReponseDeConnexion,
                         ::testing::Values(CasConnexion{"Model5105", "5105", "5105", true},
                                           CasConnexion{"NameAndModel", "KELVOR 5100", "KELVOR 5100", true},
                                           CasConnexion{"Only51Inside", "x51", "x51", true},
                                           CasConnexion{"HighBytesKept", "KELVOR 5105 \xE9\x80", "KELVOR 5105 \xE9\x80", true},
                                           CasConnexion{"DotBetweenDigits", "5.1", "5.1", false},
                                           CasConnexion{"OtherLineThenModel", "READY\r5105", "5105", true}),
                         [](const auto& info) { return std::string(info.param.nom); });

TEST_F(Liaison, SearchTriesConfiguredPortFirstThenOneToFiftyWithoutIt)
{
    TSimulateur& com2 = Simulateur(2);
    TSimulateur& com1 = Simulateur(1);
    TSimulateur& com4 = Simulateur(4);
    // Both muted simulators receive the connection command but never answer, so each attempt ends
    // on its deadline with the config prompt.
    com2.pannes.muet = true;
    com1.pannes.muet = true;
    com4.modele = "5100";
    spectro.ComNumberS = 2;

    liaison->InitAppareil();

    EXPECT_EQ(com2.Journal(), QByteArray("CONNECT\r"));   // once, not again in the sweep
    EXPECT_EQ(com1.Journal(), QByteArray("CONNECT\r"));
    EXPECT_EQ(com4.Journal(), QByteArray("CONNECT\r"));
    // Port 3 is hidden and has no simulator, and it produces no status, so the sweep shows only
    // the ports that exist: 2 first, then 1 and 4 in order.
    EXPECT_EQ(vue.statuts, QStringList({"Recherche du spectro sur COM2", "Cliquer sur le bouton config.",
                                        "Recherche du spectro sur COM1", "Cliquer sur le bouton config.",
                                        "Recherche du spectro sur COM4", "Kelvor51xx 5100trouvé sur COM4"}));
    // The configured port number is replaced by the one where the instrument answered.
    EXPECT_EQ(spectro.ComNumberS, 4);
    EXPECT_EQ(liaison->etatSpectre(), esAttente);
}

TEST_F(Liaison, PortThatFailsToOpenIsReportedAndSkipped)
{
    // A plain file is no serial device: the open fails inside the attempt.
    const QString fichier = QDir::temp().filePath("kelvor-pas-un-port");
    QFile f(fichier);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.close();
    // Port numbers are mapped to devices through KELVOR_COMn variables, as the process test also
    // does for port 3, so port 5 now names a plain file.
    qputenv("KELVOR_COM5", fichier.toLocal8Bit());

    liaison->EssaiPort(5);

    // This prompt, with its quoted button name, differs from the one shown after a silent port,
    // which tells an open failure apart from a missing answer.
    EXPECT_EQ(vue.statuts, QStringList({"Cliquer sur le bouton \"Config.\""}));
    EXPECT_FALSE(port.EstOuvert());
    EXPECT_EQ(liaison->Hcommande(), 0);
    EXPECT_EQ(liaison->etatSpectre(), esInit);
    QFile::remove(fichier);
}

struct CasReponse
{
    const char* nom;
    Tlecture attente;
    QByteArray octets;                          // what the instrument sends back
    // Run on the spectro after the exchange, to check the field the expectation writes to.
    std::function<void(const Tspectro&)> verifie;
    const char* erreur;                         // general error report, or nullptr
};

class Dispatch : public TBanc, public ::testing::WithParamInterface<CasReponse>
{
};

TEST_P(Dispatch, ReplyLineUnderEachExpectation)
{
    TSimulateur& sim = Connecte();
    // With dark 100 and blank 10100, a count of 1100 gives -log10((1100 - 100) / (10100 - 100)) =
    // -log10(0.1) = 1, the value the absorbance case expects.
    spectro.CourantObscurite = 100;
    spectro.CourantBlanc = 10100;
    const CasReponse& c = GetParam();
    // The simulator answers the next command with these bytes instead of its own reply.
    sim.InjecteReponse(c.octets);

    QElapsedTimer t;
    t.start();
    // A 3 s deadline under the label "T"; the command itself only makes the simulator reply.
    liaison->EnvoieCommande(c.attente, 3, "T", "MEASURE WITH LAMP");
    const qint64 duree = t.elapsed();
    // Waits for the error report to settle at the count expected, so that a second report arriving
    // late would also be seen.
    EXPECT_TRUE(AttendsStable([&] { return vue.erreurs.size() == (c.erreur ? 1 : 0); }, 30));

    c.verifie(spectro);
    // Far below the 3 s deadline: a reply that was handled, even a refused one, ends the wait.
    EXPECT_LT(duree, 1000) << "the wait must end once the reply is handled";
    EXPECT_TRUE(liaison->chaineLue().isEmpty());
    EXPECT_EQ(vue.sabliers, 0);
    EXPECT_FALSE(vue.stopActif);
    EXPECT_EQ(vue.etiquettes, QStringList({"T", ""}));
    if (c.erreur) {
        EXPECT_EQ(vue.erreurs, QStringList({QString::fromUtf8(c.erreur)}));
        EXPECT_EQ(liaison->lecture(), c.attente) << "a refused reply leaves the expectation";
    } else {
        EXPECT_TRUE(vue.erreurs.isEmpty()) << vue.erreurs.join('|').toStdString();
        EXPECT_EQ(liaison->lecture(), lNone);
    }
}

// Empty lines are passed over for blank, dark and absorbance, but end a positioning as an error; a
// comma is no decimal point; garbage for an absorbance gives NaN with no report; a bad count
// leaves NoReading at 0 where a bad blank keeps its previous 10100.
INSTANTIATE_TEST_SUITE_P(
    , Dispatch,
    ::testing::Values(
        CasReponse{"Blank", lBlanc, "9876\r", [](const Tspectro& s) { EXPECT_EQ(s.CourantBlanc, 9876); }, nullptr},
        CasReponse{"BlankSkipsEmptyLine", lBlanc, "\r9876\r",
                   [](const Tspectro& s) { EXPECT_EQ(s.CourantBlanc, 9876); }, nullptr},
        CasReponse{"BlankNotInteger", lBlanc, "98x\r", [](const Tspectro& s) { EXPECT_EQ(s.CourantBlanc, 10100); },
                   "'98x' n'est pas une valeur entière correcte"},
        CasReponse{"DarkSkipsEmptyLine", lObscurite, "\r315\r",
                   [](const Tspectro& s) { EXPECT_EQ(s.CourantObscurite, 315); }, nullptr},
        CasReponse{"Position", lLambda, "520.0\r", [](const Tspectro& s) { EXPECT_EQ(s.LambdaCourante, 520); }, nullptr},
        CasReponse{"PositionEmptyLineFails", lLambda, "\r",
                   [](const Tspectro& s) { EXPECT_EQ(s.LambdaCourante, 500); },
                   "'' n'est pas une valeur entière correcte"},
        CasReponse{"PositionWithCommaFails", lLambda, "520,0\r",
                   [](const Tspectro& s) { EXPECT_EQ(s.LambdaCourante, 500); },
                   "'520,0' n'est pas une valeur entière correcte"},
        CasReponse{"AbsorbanceSkipsEmptyLine", lAbs, "\r1100\r",
                   [](const Tspectro& s) { EXPECT_NEAR(s.AbsCourante, 1.0, 1e-12); }, nullptr},
        CasReponse{"AbsorbanceGarbageIsNoValue", lAbs, "??\r",
                   [](const Tspectro& s) { EXPECT_TRUE(std::isnan(s.AbsCourante)); }, nullptr},
        CasReponse{"ReadingsCount", lNoReading, "200\r", [](const Tspectro& s) { EXPECT_EQ(s.NoReading, 200); }, nullptr},
        CasReponse{"ReadingsCountNotInteger", lNoReading, "2OO\r", [](const Tspectro& s) { EXPECT_EQ(s.NoReading, 0); },
                   "'2OO' n'est pas une valeur entière correcte"}),
    [](const auto& info) { return std::string(info.param.nom); });

TEST_F(Liaison, ScanLinesGoToTheHandlerOfTheRunningScan)
{
    TSimulateur& sim = Connecte();
    // Each line then carries three colon-separated fields, the wavelength first, which the checks
    // below count on.
    sim.champsEnPlus = true;

    // Spectrum lines go to one handler, baseline lines to the other, and with no expectation the
    // lines are dropped.
    struct { Tlecture attente; QList<QByteArray>* recues; } cas[] = {
        {lSpectre, &vue.lignesSpectre}, {lLigneBase, &vue.lignesBlanc}, {lNone, nullptr}};
    for (const auto& c : cas) {
        vue = TVueEnregistreuse();
        liaison->Attend(c.attente);
        liaison->Envoie("SCAN:400:420:5");
        // The sim must have received the scan command and the port must have announced every byte
        // the sim emitted, so all five lines are handled before checking.
        ASSERT_TRUE(AttendsQue([&] { return sim.Commandes().size() == 1 && annonces == sim.OctetsEmis(); }));
        sim.EffaceJournal();
        EXPECT_EQ(liaison->lecture(), c.attente) << "scan lines never clear the expectation";
        if (!c.recues) {
            EXPECT_TRUE(vue.lignesSpectre.isEmpty() && vue.lignesBlanc.isEmpty());
            continue;
        }
        ASSERT_EQ(c.recues->size(), 5);
        // SCAN:400:420:5 gives 400, 405, 410, 415 and 420, hence five lines at 400 + 5 i.
        for (int i = 0; i < 5; ++i) {
            const QList<QByteArray> champs = c.recues->at(i).split(':');
            ASSERT_EQ(champs.size(), 3) << c.recues->at(i).toStdString();
            EXPECT_EQ(champs[0].toInt(), 400 + 5 * i);
            EXPECT_GT(champs[1].toInt(), 0);
        }
    }
}

struct CasTrame
{
    const char* nom;
    QList<QByteArray> morceaux;     // separate deliveries
    QList<QByteArray> lignes;
};

class Trames : public TBanc, public ::testing::WithParamInterface<CasTrame>
{
};

TEST_P(Trames, BytesBecomeLines)
{
    TSimulateur& sim = Connecte();
    liaison->Attend(lSpectre);
    for (const QByteArray& m : GetParam().morceaux)
        Emet(sim, m);
    EXPECT_EQ(vue.lignesSpectre, GetParam().lignes);
    // After a CR the partial-line buffer is left empty, whatever the deliveries were.
    EXPECT_TRUE(liaison->chaineLue().isEmpty());
}

// A CR ends a line and a following LF is dropped even when it comes in its own delivery; tabs and
// other control bytes are dropped from inside a line; "\r\n\r\n" makes two empty lines.
INSTANTIATE_TEST_SUITE_P(
    , Trames,
    ::testing::Values(CasTrame{"SplitOverThreeDeliveries", {"12", "34", "\r"}, {"1234"}},
                      CasTrame{"CrLfGivesOneLine", {"1234\r\n"}, {"1234"}},
                      CasTrame{"LfInItsOwnDelivery", {"1234\r", "\n", "56\r"}, {"1234", "56"}},
                      CasTrame{"HighBytesKept", {QByteArray("\x80\xE9\xFF:1\r")}, {QByteArray("\x80\xE9\xFF:1")}},
                      CasTrame{"TabAndControlsDropped", {QByteArray("12\t3\x01" "4\r")}, {"1234"}},
                      CasTrame{"TwoLinesInOneDelivery", {"1:2\r3:4\r"}, {"1:2", "3:4"}},
                      CasTrame{"LoneCrIsEmptyLine", {"\r\n\r\n"}, {"", ""}}),
    [](const auto& info) { return std::string(info.param.nom); });

TEST_F(Liaison, EndlessLineIsCappedAndTheLinkRecovers)
{
    TSimulateur& sim = Connecte();
    // 100000 bytes with no CR: the buffer stops growing at TailleMaxLigne instead of holding them
    // all.
    Emet(sim, QByteArray(100000, 'x'));
    EXPECT_EQ(liaison->chaineLue(), QByteArray(TLiaison::TailleMaxLigne, 'x'));
    // The CR ends the capped line and empties the buffer, so the next exchange starts from a clean
    // line.
    Emet(sim, "\r");
    EXPECT_TRUE(liaison->chaineLue().isEmpty());

    liaison->GotoLambda(530);
    EXPECT_EQ(spectro.LambdaCourante, 530);
    EXPECT_EQ(liaison->lecture(), lNone);
}

struct CasPanne
{
    const char* nom;
    // Sets a fault on the simulator before the positioning command is sent.
    std::function<void(TSimulateur::TPannes&)> arme;
    qint32 lambda;          // position afterwards
    bool erreur;            // a conversion failure reported
};

class Pannes : public TBanc, public ::testing::WithParamInterface<CasPanne>
{
};

TEST_P(Pannes, PositioningUnderAnInstrumentFault)
{
    TSimulateur& sim = Connecte();
    GetParam().arme(sim.pannes);
    liaison->GotoLambda(530);
    // Gives any conversion error time to arrive before the count is checked.
    EXPECT_TRUE(AttendsStable([&] { return vue.erreurs.size() == (GetParam().erreur ? 1 : 0); }, 50));
    EXPECT_EQ(spectro.LambdaCourante, GetParam().lambda);
    EXPECT_EQ(vue.erreurs.size(), GetParam().erreur ? 1 : 0) << vue.erreurs.join('|').left(200).toStdString();
    // The expectation is cleared only when the position was taken; otherwise lLambda is left
    // pending.
    EXPECT_EQ(liaison->lecture(), GetParam().lambda == 530 ? lNone : lLambda);
    EXPECT_TRUE(liaison->chaineLue().isEmpty());
    EXPECT_EQ(vue.sabliers, 0);
}

// Positions start at 500. A garbage line is reported but the reply after it still sets 530; a
// 10000-byte line passes the cap and the reply is lost in it; a mute instrument leaves 500 with no
// report, the wait simply timing out.
INSTANTIATE_TEST_SUITE_P(
    , Pannes,
    ::testing::Values(CasPanne{"SplitReply", [](auto& p) { p.decoupe = 2; }, 530, false},
                      CasPanne{"CrLf", [](auto& p) { p.crlf = true; }, 530, false},
                      CasPanne{"LateWithinTheWait", [](auto& p) { p.retardMs = 300; }, 530, false},
                      CasPanne{"GarbageLineThenReply", [](auto& p) { p.dechets = true; }, 530, true},
                      CasPanne{"LongLineSwallowsTheReply", [](auto& p) { p.ligneLongue = 10000; }, 500, true},
                      CasPanne{"Mute", [](auto& p) { p.muet = true; }, 500, false}),
    [](const auto& info) { return std::string(info.param.nom); });

TEST_F(Liaison, SecondBlankSendsOnlyTheLampMeasurement)
{
    TSimulateur& sim = Connecte();
    liaison->SetBlancProc();
    // The first blank after connecting measures the dark current, then the lamp.
    EXPECT_EQ(sim.Journal(), QByteArray("MEASURE NO LAMP\rMEASURE WITH LAMP\r"));
    EXPECT_GT(spectro.CourantObscurite, 0);
    EXPECT_GT(spectro.CourantBlanc, spectro.CourantObscurite);
    EXPECT_EQ(vue.etiquettes, QStringList({"Obscurité", "", "Blanc", ""}));

    sim.EffaceJournal();
    liaison->SetBlancProc();
    // Read with the next test, which zeroes both currents and gets both commands again: the dark
    // measurement comes back only when the dark current is zeroed.
    EXPECT_EQ(sim.Journal(), QByteArray("MEASURE WITH LAMP\r"));
}

TEST_F(Liaison, OperationsSendTheirCommandsAndSetTheirFields)
{
    TSimulateur& sim = Connecte();
    liaison->GotoLambda(640);
    EXPECT_EQ(spectro.LambdaCourante, 640);
    liaison->SetMode(mCinetique);
    // No second count command reaches the instrument, yet the window is still told of the mode
    // twice, as reinitEnvoi and fenetres show.
    liaison->SetMode(mCinetique);   // count already confirmed: nothing sent
    spectro.CourantObscurite = 0;
    spectro.CourantBlanc = 0;
    liaison->SetBlancProc();
    // Sends one more lamp measurement and turns its count into an absorbance with the two currents
    // just measured.
    const double a = liaison->getAbsorbance();

    EXPECT_EQ(sim.Journal(),
              QByteArray("GOTO640\rNO OF READINGS 10\rMEASURE NO LAMP\rMEASURE WITH LAMP\rMEASURE WITH LAMP\r"));
    // The filter drops the empty labels that end each exchange, leaving one name per command.
    EXPECT_EQ(vue.etiquettes.filter(QRegularExpression(".")),
              QStringList({"Goto 640", "Nombre de flash", "Obscurité", "Blanc", "Absorbance"}));
    EXPECT_EQ(spectro.NoReading, 10);
    EXPECT_EQ(sim.NombreFlash(), 10);
    EXPECT_EQ(liaison->AcquisitionEnCours(), mCinetique);
    EXPECT_EQ(vue.reinitEnvoi, 2);
    EXPECT_EQ(vue.fenetres, QList<Tmode>({mCinetique, mCinetique}));
    // Blank and reading come from the same solvent cell without noise, so the two counts match and
    // the absorbance is 0.
    EXPECT_NEAR(a, 0.0, 1e-9);   // same solvent cell, no noise
    EXPECT_EQ(a, spectro.AbsCourante);
}

TEST_F(Liaison, WaitEndsAsSoonAsTheReplyIsHandled)
{
    Connecte();
    for (int i = 0; i < 10; ++i) {
        QElapsedTimer t;
        t.start();
        liaison->EnvoieCommande(lLambda, 10, "Goto", "GOTO" + QByteArray::number(400 + i));
        // Each call has a 10 s deadline; under 90 ms per call shows the reply itself ends the
        // wait.
        EXPECT_LT(t.elapsed(), 90) << "no fixed polling interval";
        EXPECT_EQ(spectro.LambdaCourante, 400 + i);
    }
}

TEST_F(Liaison, TimeoutKeepsTheExpectationAndALateReplyIsStillHandled)
{
    TSimulateur& sim = Connecte();
    // The reply comes 2 s late while the deadline of 1 s is DelaiMs(1) = 990 ms.
    sim.pannes.retardMs = 2000;
    spectro.AbsCourante = 0.25;

    QElapsedTimer t;
    t.start();
    liaison->EnvoieCommande(lBlanc, 1, "Blanc", "MEASURE WITH LAMP");
    // Never before the deadline, with 5 ms allowed for clocks read in whole milliseconds.
    EXPECT_GE(t.elapsed(), TLiaison::DelaiMs(1) - 5);
    EXPECT_LT(t.elapsed(), 1900);
    // The expectation survives the timeout, which is why the reply at 2 s is still stored below.
    EXPECT_EQ(liaison->lecture(), lBlanc);
    EXPECT_EQ(spectro.CourantBlanc, 0);
    EXPECT_EQ(vue.sabliers, 0);
    EXPECT_FALSE(vue.stopActif);

    EXPECT_TRUE(AttendsQue([&] { return liaison->lecture() == lNone; }, 3000));
    EXPECT_GT(spectro.CourantBlanc, 0);

    // A mute instrument: no value, never the previous absorbance.
    sim.pannes.muet = true;
    sim.pannes.retardMs = 0;
    // A reading that gets no answer returns NaN and leaves lAbs pending, rather than giving back
    // the previous AbsCourante.
    EXPECT_TRUE(std::isnan(liaison->getAbsorbance()));
    EXPECT_EQ(liaison->lecture(), lAbs);
}

// On a test's clock a wait ends exactly at its deadline, neither a tick early nor for the
// real time that passed; the real-time timeout above keeps the event loop's own timers.
TEST_F(Liaison, WaitEndsWhenTheClockInUseReachesItsDeadline)
{
    TSimulateur& sim = Connecte();
    THorlogeFactice horloge;
    for (const qint32 s : {1, 3, 10}) {
        const qint64 delai = TLiaison::DelaiMs(s);
        const qint64 debut = horloge.ms;
        // The simulator ignores the next command, so only the deadline can end the wait.
        sim.pannes.ignoreProchaines = 1;
        // One millisecond short, then the last one, each from the waiting loop.
        QTimer::singleShot(0, [&horloge, delai] {
            horloge.Avance(delai - 1);
            QTimer::singleShot(0, [&horloge] { horloge.Avance(1); });
        });
        // Should the wait miss its deadline, "Stop" ends it, late.
        QTimer secours;
        secours.setSingleShot(true);
        // A real-time guard: clearing the expectation ends a wait that missed its deadline, so a
        // failure shows as wrong numbers instead of a hang.
        QObject::connect(&secours, &QTimer::timeout, [this] { liaison->Attend(lNone); });
        secours.start(3000);
        QElapsedTimer t;
        t.start();
        liaison->EnvoieCommande(lBlanc, s, "Blanc", "MEASURE WITH LAMP");
        // Exactly the deadline on the test's clock: ending at delai - 1 would show here as one
        // less.
        EXPECT_EQ(horloge.ms - debut, delai) << s << " s";
        EXPECT_LT(t.elapsed(), 1000) << s << " s: the real time plays no part";
        EXPECT_EQ(liaison->lecture(), lBlanc) << s << " s";
        EXPECT_EQ(vue.sabliers, 0) << s << " s";
        // Clears the expectation kept by the timeout so the next round starts from lNone.
        liaison->Attend(lNone);
    }
}

// A scan's silence watch runs on the clock in use too: it allows the positioning before
// the first line, starts again at each line, and ends the scan at the millisecond.
TEST_F(Liaison, SilenceWatchRingsOnTheClockInUse)
{
    TSimulateur& sim = Connecte();
    THorlogeFactice horloge;
    sim.pannes.ignoreProchaines = 1; // the scan command: the test sends the lines
    // The scan starts at 400 while the position is 640, so the first line comes only after 240 nm
    // of travel.
    spectro.LambdaCourante = 640;
    spectro.DebutLambda = 400;
    liaison->DemarreBalayage(lSpectre, "SCAN:400:500:2");
    const qint64 avantPremiere = liaison->DelaiSilenceMs();
    // The allowance before the first line is the usual silence plus the positioning wait for that
    // travel, in seconds turned to ms.
    EXPECT_EQ(avantPremiere,
              TLiaison::SilenceMiniMsDefaut + 1000 * TLiaison::AttenteGoto(400, 640));
    horloge.Avance(avantPremiere - 1);
    ASSERT_EQ(liaison->lecture(), lSpectre) << "travel to the start of the range";
    // The first line arrives 1 ms before the watch would have ended the scan, and starts the watch
    // again.
    Emet(sim, "400:1234\r");
    ASSERT_EQ(vue.lignesSpectre.size(), 1);
    horloge.Avance(TLiaison::SilenceMiniMsDefaut - 1);
    EXPECT_EQ(liaison->lecture(), lSpectre) << "the line started the watch again";
    EXPECT_TRUE(vue.erreurs.isEmpty());
    // The last millisecond of silence ends the scan, returns the link to esAttente and is reported
    // as an error.
    horloge.Avance(1);
    EXPECT_EQ(liaison->lecture(), lNone);
    EXPECT_EQ(liaison->etatSpectre(), esAttente);
    ASSERT_TRUE(AttendsQue([&] { return !vue.erreurs.isEmpty(); }));
    EXPECT_TRUE(
        vue.erreurs.front().startsWith("Le spectrophotomètre n'envoie plus rien depuis 5 s"))
        << vue.erreurs.front().toStdString();
}

TEST_F(Liaison, AFailedReadingYieldsNoValueNeverThePreviousOne)
{
    const struct { const char* nom; std::function<void(TSimulateur&)> panne; } cas[] = {
        {"timeout", [](TSimulateur& s) { s.pannes.avaleLecture = 1; }},
        {"Stop", [this](TSimulateur& s) {
             // The instrument swallows the reading, so only the deadline ends it.
             s.pannes.avaleLecture = 1;
             // Clearing the expectation after 30 ms acts as Stop.
             QTimer::singleShot(30, [this] { liaison->Attend(lNone); });
         }},
        {"garbled reply", [](TSimulateur& s) { s.InjecteReponse("x12\r"); }},
        {"line lost", [](TSimulateur& s) {
             // Closing the simulator 30 ms into the wait cuts the line.
             s.pannes.avaleLecture = 1;
             QTimer::singleShot(30, [&s] { s.Ferme(); });
         }},
    };
    for (const auto& k : cas) {
        // A fresh simulator each round, since the line-lost case closes its own.
        TSimulateur& sim = Connecte();
        liaison->SetBlancProc();
        sim.MetCuve(cuEchantillon);
        // A valid reading first, so a failed one cannot be confused with a value never set.
        const double avant = liaison->getAbsorbance();
        ASSERT_FALSE(std::isnan(avant)) << k.nom;
        k.panne(sim);
        QElapsedTimer t;
        t.start();
        EXPECT_TRUE(std::isnan(liaison->getAbsorbance())) << k.nom;
        // DelaiMs(3) = 2970 ms; every failure ends within it plus half a second.
        EXPECT_LT(t.elapsed(), TLiaison::DelaiMs(3) + 500) << k.nom;
        EXPECT_EQ(vue.sabliers, 0) << k.nom;
        // Only when the line survived can a next reading be made; it must match the one taken
        // before the fault.
        if (sim.EstOuvert()) {
            // The next reading is a true one again.
            liaison->Attend(lNone);
            EXPECT_NEAR(liaison->getAbsorbance(), avant, 1e-12) << k.nom;
        }
        // Disconnecting and dropping the simulators lets the next round's Connecte map port 3 to a
        // new device.
        liaison->Adieu();
        sims.clear();
    }
}

TEST_F(Liaison, StopAndNestedExchangeEndTheOuterWait)
{
    TSimulateur& sim = Connecte();
    // "Stop" during a wait: the window clears the expectation.
    sim.pannes.ignoreProchaines = 1;
    QTimer::singleShot(30, [&] { liaison->Attend(lNone); });
    QElapsedTimer t;
    t.start();
    // The instrument ignores the command, so this 10 s wait ends only through the cleared
    // expectation after 30 ms.
    liaison->EnvoieCommande(lBlanc, 10, "Blanc", "MEASURE WITH LAMP");
    EXPECT_LT(t.elapsed(), 500);

    // A timer tick starts a reading inside an unanswered exchange.
    liaison->SetBlancProc();
    vue = TVueEnregistreuse();
    sim.pannes.ignoreProchaines = 1;
    double interieure = -1;
    // Runs inside the outer unanswered wait, as a timer tick would, and must get its own reply.
    QTimer::singleShot(30, [&] {
        EXPECT_TRUE(liaison->EchangeEnCours());
        interieure = liaison->getAbsorbance();
    });
    t.restart();
    liaison->EnvoieCommande(lBlanc, 10, "Blanc", "MEASURE WITH LAMP");
    EXPECT_LT(t.elapsed(), 500);
    EXPECT_FALSE(std::isnan(interieure));
    EXPECT_NE(interieure, -1);
    // The outer expectation is cleared once the nested exchange is over, so the outer wait ends
    // too, well before its 10 s.
    EXPECT_EQ(liaison->lecture(), lNone);
    // The inner exchange puts back the outer label "Blanc" when it ends; only the outer end clears
    // it.
    EXPECT_EQ(vue.etiquettes, QStringList({"Blanc", "Absorbance", "Blanc", ""}));
    EXPECT_EQ(vue.actionsEchange, QList<bool>({true, false})) << "actions stay in the exchange state until the outer end";
    EXPECT_EQ(vue.sabliers, 0);
    EXPECT_FALSE(liaison->EchangeEnCours());
}

TEST_F(Liaison, ExchangeStartedFromALineHandlerGetsItsReply)
{
    // The port's own notification is still on the stack here, so the reply must reach
    // the wait without it being delivered a second time.
    TSimulateur& sim = Connecte();
    liaison->Attend(lSpectre);
    qint64 duree = -1;
    // The handler removes itself so that it runs only for this first spectrum line.
    vue.pendantLigneSpectre = [&] {
        vue.pendantLigneSpectre = nullptr;
        QElapsedTimer t;
        t.start();
        liaison->GotoLambda(640);
        duree = t.elapsed();
    };
    sim.Emet("400:1234\r");
    ASSERT_TRUE(AttendsQue([&] { return duree >= 0; }, 3000));
    // The Goto runs from inside the line handler, and still ends on its reply, far under its
    // deadline.
    EXPECT_LT(duree, 500);
    EXPECT_EQ(spectro.LambdaCourante, 640);
    EXPECT_EQ(liaison->lecture(), lNone);
}

TEST_F(Liaison, InstrumentVanishingMidExchange)
{
    TSimulateur& sim = Connecte();
    sim.pannes.ignoreProchaines = 1;
    // The command is ignored, then the device closes 50 ms into a 10 s wait.
    QTimer::singleShot(50, [&] { sim.Ferme(); });
    QElapsedTimer t;
    t.start();
    liaison->EnvoieCommande(lLambda, 10, "Goto", "GOTO600");
    EXPECT_LT(t.elapsed(), 2000) << "a closed line ends the wait";
    EXPECT_FALSE(port.EstOuvert());
    // A lost line does not clear the expectation.
    EXPECT_EQ(liaison->lecture(), lLambda);
    EXPECT_EQ(vue.sabliers, 0);
    EXPECT_TRUE(AttendsQue([&] { return !vue.erreurs.isEmpty(); }));
    // The message is built for the port number; the system's own error texts are kept out of it.
    EXPECT_EQ(vue.erreurs, QStringList({TexteLiaisonPerdue(3)})) << "French, without the system's texts";

    // Later actions are refused by the serial layer, and the window is left as it was.
    vue = TVueEnregistreuse();
    // The closed port makes the serial layer throw before anything is sent.
    EXPECT_THROW(liaison->GotoLambda(700), EPortSerie);
    EXPECT_EQ(liaison->lecture(), lLambda);
    EXPECT_EQ(vue.sabliers, 0);
    EXPECT_FALSE(vue.stopActif);
    // Disconnecting after the line is gone raises nothing.
    EXPECT_NO_THROW(liaison->Adieu());
}

TEST_F(Liaison, InstrumentVanishingMidScan)
{
    TSimulateur& sim = Connecte();
    // The simulator cuts the line after its tenth scan line.
    sim.pannes.coupureApres = 10;
    liaison->Attend(lSpectre);
    liaison->Envoie("SCAN:400:700:2");
    EXPECT_TRUE(AttendsQue([&] { return !port.EstOuvert(); }));
    EXPECT_TRUE(AttendsQue([&] { return !vue.erreurs.isEmpty(); }));
    // The ten lines sent before the cut reach the handler, and only one error is reported.
    EXPECT_EQ(vue.lignesSpectre.size(), 10) << "the lines sent before the cut are handled";
    EXPECT_EQ(vue.erreurs.size(), 1);
}

TEST_F(Liaison, SendingBeforeAnyConnectionIsRefused)
{
    try {
        // SetUp never connects, so the port is still closed here.
        liaison->getAbsorbance();
        ADD_FAILURE() << "no exception";
    } catch (const EPortSerie& e) {
        EXPECT_EQ(e.message, "Le port série n'est pas ouvert.");
    }
    EXPECT_EQ(liaison->lecture(), lNone);
    EXPECT_EQ(vue.sabliers, 0);
    EXPECT_FALSE(vue.stopActif);
    // The label set for the exchange is cleared even though it was refused.
    EXPECT_EQ(vue.etiquettes.last(), "");
}

TEST_F(Liaison, GoodbyeSendsDisconnectAndClosesThePort)
{
    TSimulateur& sim = Connecte();
    liaison->Adieu();
    // Polls, because the command may reach the simulator after Adieu returns.
    EXPECT_TRUE(Attends([&] { return sim.Journal() == QByteArray("DISCONNECT\r"); }));
    EXPECT_FALSE(port.EstOuvert());
}

TEST_F(Liaison, DemoScenarioFollowsTheKineticsAndBeerWindows)
{
    TSimulateur& sim = Connecte();
    sim.scenario = TSimulateur::scDemo;
    double temps = 0;
    sim.horloge = [&] { return temps; };
    const double a530 = sim.physique.AbsorbanceSoluteUnitaire(530);

    liaison->SetMode(mCinetique);
    liaison->GotoLambda(530);
    liaison->SetBlancProc();
    // The clock stands at 0, so this is the reading at the start of the decay.
    const double a0 = liaison->getAbsorbance();
    temps = 30;
    const double a30 = liaison->getAbsorbance();
    // In the demo the cell holds 1.5 times the unit absorbance at 530 nm at t = 0.
    EXPECT_NEAR(a0, 1.5 * a530, 0.002);
    // After 30 s the demo's decay leaves 1.5 × a530 × e^(-0.6), about 0.55 of the start.
    EXPECT_NEAR(a30, 1.5 * a530 * std::exp(-0.02 * 30), 0.002);

    // The standards of the dye in order, then unknowns between the first and the last.
    const TColorant& c = Colorants()[std::size_t(sim.physique.colorant)];
    liaison->SetMode(mBeer);
    liaison->SetBlancProc();
    // The standards come in order, each at its relative concentration times the unit absorbance.
    for (int j = 0; j < NbreEtalons; ++j)
        EXPECT_NEAR(liaison->getAbsorbance(), c.Relative(c.Etalon(j)) * a530, 0.002) << j;
    // The four unknowns after them lie strictly between the first and last standards.
    for (int j = 0; j < 4; ++j) {
        const double a = liaison->getAbsorbance();
        EXPECT_GT(a, c.Relative(c.Etalon(0)) * a530) << j;
        EXPECT_LT(a, c.Relative(c.Etalon(NbreEtalons - 1)) * a530) << j;
    }

    // A mystery sample: every unknown is the same, the one its code names.
    const TMystere m = TireMystere(27, 0);
    sim.ChoisitMystere(m);
    liaison->GotoLambda(530);
    liaison->SetBlancProc();
    // The standards are read again so that the next readings are unknowns.
    for (int j = 0; j < NbreEtalons; ++j)
        liaison->getAbsorbance();
    for (int j = 0; j < 2; ++j)
        EXPECT_NEAR(liaison->getAbsorbance(), c.Relative(m.concentration) * a530, 0.002) << j;
}

// λmax of a demo sample scan from its lines, against the baseline scan's.
qint32 LambdaMaxBalayage(const QList<QByteArray>& base, const QList<QByteArray>& echantillon, double obscurite)
{
    qint32 meilleur = 0;
    double maxi = -1;
    for (qsizetype i = 0; i < std::min(base.size(), echantillon.size()); ++i) {
        // Each line reads "wavelength:count", and the count is taken above the dark level.
        const double i0 = base[i].split(':')[1].toDouble() - obscurite;
        const double a = -std::log10((echantillon[i].split(':')[1].toDouble() - obscurite) / i0);
        // A strict comparison: among equal absorbances the shortest wavelength is kept.
        if (a > maxi) {
            maxi = a;
            meilleur = base[i].split(':')[0].toInt();
        }
    }
    return meilleur;
}

TEST_F(Liaison, DemoScenarioShowsAnotherDyeAtEachSampleScanOrTheChosenOne)
{
    TSimulateur& sim = Connecte();
    sim.scenario = TSimulateur::scDemo;
    auto balaye = [&] {
        vue.lignesSpectre.clear();
        liaison->Attend(lSpectre);
        // 380 to 900 by 2 nm gives (900 - 380) / 2 + 1 = 261 lines.
        liaison->Envoie("SCAN:380:900:2");
        EXPECT_TRUE(AttendsQue([&] { return vue.lignesSpectre.size() == 261; }));
        liaison->Attend(lNone);
        return vue.lignesSpectre;
    };
    const QList<QByteArray> base = balaye();
    std::set<qint32> pics;
    // One sample scan per dye: each shows its peak within 4 nm of its λmax.
    for (std::size_t i = 0; i < Colorants().size(); ++i) {
        const qint32 l = LambdaMaxBalayage(base, balaye(), sim.physique.niveauObscurite);
        EXPECT_NEAR(l, Colorants()[i].LambdaMax(), 4) << Colorants()[i].cle;
        pics.insert(l);
    }
    // Every peak differs, so each scan showed another dye.
    EXPECT_EQ(pics.size(), Colorants().size());

    // Once a sample is chosen, every scan shows it, peaking near 427 nm.
    sim.ChoisitEchantillon(ChercheColorant("tartrazine"));
    for (int k = 0; k < 2; ++k)
        EXPECT_NEAR(LambdaMaxBalayage(base, balaye(), sim.physique.niveauObscurite), 427, 4);
}

} // namespace
} // namespace kelvor
