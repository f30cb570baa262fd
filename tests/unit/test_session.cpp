// The instrument session without a window: scan lines reach the spectrum straight from
// the link, what is shown goes to whichever view is attached, and the service the
// measurement windows use never throws a port failure at them.

#include "mesure/session.h"

#include "support/dialoguesscript.h"
#include "support/portmemoire.h"

#include <QCoreApplication>
#include <gtest/gtest.h>

#include <cmath>

using namespace kelvor;

namespace {

// Records what the session asks a main window to show.
class TVueJournal : public TVueSession
{
public:
    QStringList appels;
    QStringList erreurs;

    void Redessine() override {}
    void Affiche(const QString&, const QString&) override {}
    void MontreBornes(qint32, qint32) override {}
    void BalayageDemarre() override { appels << "Demarre"; }
    void Avancement(qint32 p) override { appels << QString::number(p); }
    void BalayageFini() override { appels << "Fini"; }
    void SpectreTermine() override { appels << "Termine"; }
    void MajActions() override {}
    void Statut(const QString&) override {}
    void Echec(const QString& message) override { erreurs << message; }
    void Sablier(bool) override {}
    void ActionsEchange(bool) override {}
    void Etiquette(const QString&) override {}
    void Titre(const QString&) override {}
    void EffaceAffichages() override {}
    void Erreur(const QString& message) override { erreurs << message; }
    void ReinitEnvoi() override {}
    void OuvreFenetre(Tmode) override {}
};

class Session : public ::testing::Test
{
protected:
    Session() { spectro.pasLambda = 10; }

    void Scan(qint32 debut, qint32 fin, qint32 intensite)
    {
        for (qint32 l = debut; l <= fin; l += spectro.pasLambda)
            port.Ligne(QByteArray::number(l) + ':' + QByteArray::number(intensite));
    }

    TDialoguesScript dialogues;
    Tspectro spectro;
    TPortMemoire port;
    TSession session{port, spectro};
    TVueJournal vue;
};

TEST_F(Session, ScanLinesReachTheSpectrumWithOrWithoutAView)
{
    // No view yet: the baseline still goes in.
    session.Spectre.DemarreBlanc(400, 500);
    Scan(400, 500, 100000);
    EXPECT_EQ(session.Liaison.lecture(), lNone);
    EXPECT_TRUE(session.Spectre.blancFait);

    session.Attache(&vue);
    session.Spectre.DemarreSpectre(400, 500);
    EXPECT_TRUE(port.ecrit.endsWith("SCAN:400:510:10\r")) << port.ecrit.constData();
    Scan(400, 500, 10000);
    EXPECT_EQ(session.Liaison.etatSpectre(), esAttente);
    EXPECT_TRUE(session.Spectre.dataOK);
    EXPECT_FALSE(std::isnan(session.Spectre.Graphe.valeurY[450]));
    EXPECT_EQ(vue.appels.first(), "Demarre");
    EXPECT_TRUE(vue.appels.contains("100"));
    EXPECT_TRUE(vue.appels.contains("Termine"));
    EXPECT_EQ(vue.appels.last(), "Fini");

    // Detached, the view hears nothing more.
    session.Attache(nullptr);
    vue.appels.clear();
    session.Spectre.DemarreSpectre(400, 500);
    Scan(400, 500, 10000);
    EXPECT_TRUE(vue.appels.isEmpty());
    EXPECT_EQ(session.Liaison.etatSpectre(), esAttente);
}

TEST_F(Session, ARefusedWriteIsAFailedReadingReportedOnceAndSilentAfterGoodbye)
{
    session.Attache(&vue);
    port.refuse = true;
    double a = 0;
    EXPECT_NO_THROW(a = session.getAbsorbance());
    EXPECT_TRUE(std::isnan(a));
    EXPECT_NO_THROW(session.GotoLambda(600));
    EXPECT_NO_THROW(session.SetBlancProc());
    // Reported from the event loop, outside any wait.
    EXPECT_TRUE(vue.erreurs.isEmpty());
    QCoreApplication::processEvents();
    EXPECT_EQ(vue.erreurs.size(), 3);
    EXPECT_EQ(vue.erreurs.value(0), "Écriture refusée");

    // Once the main window says goodbye, a cut exchange is expected: nothing to tell.
    vue.erreurs.clear();
    session.Adieu();
    EXPECT_TRUE(session.AdieuFait());
    EXPECT_TRUE(std::isnan(session.getAbsorbance()));
    QCoreApplication::processEvents();
    EXPECT_TRUE(vue.erreurs.isEmpty());
}

TEST_F(Session, TheLastSpectrumsMainPeakIsOfferedToTheOtherWindows)
{
    EXPECT_EQ(session.LambdaPic(), std::nullopt) << "no spectrum yet";
    session.Spectre.DemarreBlanc(400, 600);
    Scan(400, 600, 100000);
    session.Spectre.DemarreSpectre(400, 600);
    for (qint32 l = 400; l <= 600; l += spectro.pasLambda) {
        // A band centred on 520 nm: intensity falls to a tenth at the top (A = 1).
        const double a = std::exp(-std::pow((l - 520) / 30.0, 2));
        port.Ligne(QByteArray::number(l) + ':' + QByteArray::number(qRound(100000 * std::pow(10, -a))));
    }
    ASSERT_TRUE(session.Spectre.dataOK);
    EXPECT_EQ(session.LambdaPic(), 520);
}

TEST_F(Session, WindowsFollowTheConnectionWhileTheyLive)
{
    qint32 vivante = 0, morte = 0;
    QObject fenetre;
    auto* fermee = new QObject;
    session.SuitEtat(&fenetre, [&] { ++vivante; });
    session.SuitEtat(fermee, [&] { ++morte; });
    EXPECT_FALSE(session.EnLigne());

    delete fermee;
    port.refuse = true;
    session.GotoLambda(600);
    EXPECT_GE(vivante, 2) << "an exchange's start and end are told";
    EXPECT_EQ(morte, 0) << "a window gone hears nothing";
}

} // namespace
