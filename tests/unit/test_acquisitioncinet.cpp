#include "mesure/acquisitioncinet.h"

#include "support/attente.h"
#include "support/horlogefactice.h"

#include <QElapsedTimer>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <stdexcept>

using namespace kelvor;

namespace {

// An instrument that answers at once with its request's number / 100, unless a test
// makes it busy, fail or run something while its exchange is under way.
struct TAppareilTemoin : TAppareil
{
    bool occupe = false;
    bool echoue = false;
    std::function<void()> pendant;
    QList<qint64> demandes;     // ms of the clock in use at each request

    void GotoLambda(qint32) override {}
    void SetBlancProc() override {}
    double getAbsorbance() override
    {
        demandes << Horloge().Millisecondes();
        occupe = true;
        if (pendant)
            pendant();
        occupe = false;
        if (echoue)
            throw std::runtime_error("ligne perdue");
        return demandes.size() / 100.0;
    }
    void SetMode(Tmode) override {}
    bool EchangeEnCours() const override { return occupe; }
};

// What the window would show, and the run's end as the window enters it.
struct TVueTemoin : TVueAcquisitionCinet
{
    TCinetique* run = nullptr;
    int lumiere = 0;            // readings begun minus readings over
    QList<qint32> points;
    QList<bool> fins;
    QStringList messages;

    void LectureCommence() override { ++lumiere; }
    void LectureFinie() override { --lumiere; }
    void PointAjoute(qint32 n) override { points << n; }
    void RunTermine(bool plein) override
    {
        fins << plein;
        run->EtatAcq = eaTerminee;
    }
    void Message(const QString& texte) override { messages << texte; }
};

struct Acquisition : ::testing::Test
{
    QTemporaryDir dossier;
    THorlogeFactice horloge;
    TAppareilTemoin appareil;
    TCinetique run;
    TVueTemoin vue;
    TAcquisitionCinet acq{appareil, run, vue, dossier.filePath("essai.journal")};

    void SetUp() override
    {
        vue.run = &run;
        run.DeltatMesure = 3;
        run.DureeMesure = 12;
    }
    // Start as the window does: the run's clock, then eaEnCours, then the first reading.
    void Demarre()
    {
        acq.Demarre(QDateTime(QDate(2026, 12, 10), QTime(14, 2)), 528);
        run.EtatAcq = eaEnCours;
        acq.LectureDue();
    }
};

} // namespace

// The alarm alone paces the run: each reading at its grid time, never a millisecond
// early, each point in the journal, the end told once.
TEST_F(Acquisition, TheAlarmTakesEachReadingAtItsDueTimeUntilTheRunEnds)
{
    Demarre();
    EXPECT_TRUE(acq.Armee());
    EXPECT_EQ(acq.DelaiArme(), 3000);
    horloge.Avance(2999);
    EXPECT_EQ(appareil.demandes.size(), 1) << "never early";
    horloge.Avance(1);
    EXPECT_EQ(appareil.demandes.size(), 2);
    horloge.Avance(20000);
    EXPECT_EQ(appareil.demandes, QList<qint64>({0, 3000, 6000, 9000, 12000, 15000}));
    EXPECT_EQ(vue.points, QList<qint32>({0, 1, 2, 3, 4, 5}));
    EXPECT_EQ(vue.fins, QList<bool>({false}));
    EXPECT_EQ(run.Graphe.valeurX[5], 15);
    EXPECT_EQ(run.Graphe.valeurY[5], 0.06);
    EXPECT_EQ(vue.lumiere, 0);
    EXPECT_FALSE(acq.Armee());

    const std::optional<TRunCinetique> repris = acq.Journal().Recuperable();
    ASSERT_TRUE(repris);
    EXPECT_EQ(repris->n, 6);
    EXPECT_EQ(repris->Lambda, 528);
    EXPECT_EQ(repris->y[5], 0.06);
    EXPECT_TRUE(vue.messages.isEmpty());
}

// Due times that find an exchange under way: another one (skipped, never nested, the
// grid kept), or the sampling's own reading (no second reading inside it).
TEST_F(Acquisition, ADueTimeInsideAnExchangeIsSkippedNeverNested)
{
    Demarre();
    appareil.occupe = true;         // another exchange (a blank) holds the line at 3 s
    horloge.Avance(3000);
    appareil.occupe = false;
    EXPECT_EQ(appareil.demandes.size(), 1);
    EXPECT_EQ(acq.DelaiArme(), 3000) << "the next grid time, 6 s";

    appareil.pendant = [&] {
        acq.LectureDue();
        horloge.ms += 3500;         // the reply at 6 s comes 3.5 s late: 9 s passes
    };
    horloge.ms += 3000;             // 6 s: its due time, taken by the call below
    acq.LectureDue();
    appareil.pendant = nullptr;
    EXPECT_EQ(appareil.demandes, QList<qint64>({0, 6000}));
    EXPECT_EQ(acq.DelaiArme(), 0) << "9 s passed during the exchange: taken at once";
    horloge.Avance(2500);
    EXPECT_EQ(appareil.demandes, QList<qint64>({0, 6000, 9500, 12000}));
    ASSERT_EQ(run.NbrePoints(), 4);
    EXPECT_EQ(run.Graphe.valeurX[1], 6);
    EXPECT_EQ(run.Graphe.valeurX[2], 9);
    EXPECT_EQ(run.Graphe.valeurX[3], 12);
}

// A reading under way when its run is given up is not stored in it nor in the one
// started meanwhile (which takes its own first reading); a run stopped and kept gets it.
TEST_F(Acquisition, AReadingKeepsToTheRunItWasTakenFor)
{
    const struct { const char* nom; std::function<void()> pendant; qint32 points; double derniere; } cas[] = {
        {"discarded", [&] { acq.Abandonne(); run.EtatAcq = eaAttente; }, 1, 0.01},
        {"discarded and restarted", [&] { acq.Abandonne(); acq.Demarre({}, 528); }, 1, 0.03},
        {"stopped and kept", [&] { run.EtatAcq = eaTerminee; acq.Arrete(); }, 2, 0.02},
    };
    for (const auto& k : cas) {
        appareil.demandes.clear();
        Demarre();
        bool fait = false;
        appareil.pendant = [&] {
            if (!fait) {
                fait = true;
                k.pendant();
            }
        };
        horloge.Avance(3000);
        appareil.pendant = nullptr;
        ASSERT_EQ(run.NbrePoints(), k.points) << k.nom;
        EXPECT_EQ(run.Graphe.valeurY[k.points - 1], k.derniere) << k.nom;
        EXPECT_EQ(vue.lumiere, 0) << k.nom;
        run.EtatAcq = eaAttente;
    }
}

// A failing instrument: no point, the run goes on, one message per run.
TEST_F(Acquisition, AFailedReadingIsReportedOncePerRun)
{
    appareil.echoue = true;
    Demarre();
    horloge.Avance(9000);
    EXPECT_EQ(appareil.demandes.size(), 4);
    EXPECT_EQ(run.NbrePoints(), 0);
    EXPECT_EQ(vue.messages, QStringList({"ligne perdue"}));
    EXPECT_TRUE(acq.Armee());
    Demarre();
    EXPECT_EQ(vue.messages, QStringList({"ligne perdue", "ligne perdue"}));
}

// The system clock and its timers on the real event loop.
TEST(AcquisitionTempsReel, ReadingsComeAtTheirDueTimesFromTheEventLoop)
{
    QTemporaryDir dossier;
    TAppareilTemoin appareil;
    TCinetique run;
    TVueTemoin vue;
    vue.run = &run;
    TAcquisitionCinet acq(appareil, run, vue, dossier.filePath("essai.journal"));
    run.DeltatMesure = 1;       // below what the controls offer, to keep the test short
    QElapsedTimer depuis;
    depuis.start();
    acq.Demarre({}, 528);
    run.EtatAcq = eaEnCours;
    acq.LectureDue();
    ASSERT_TRUE(Attends([&] { return run.NbrePoints() == 3; }, 2600));
    const qint64 debut = run.MsDebut;
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(run.Graphe.valeurX[i], i);
        EXPECT_GE(appareil.demandes[i] - debut, 1000 * i) << "never early";
        EXPECT_LT(appareil.demandes[i] - debut, 1000 * i + 400);
    }
    EXPECT_LT(depuis.elapsed(), 2600);
}
