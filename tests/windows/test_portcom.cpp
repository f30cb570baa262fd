// The Windows serial port on COM1 with the simulated instrument at the other end
// (portcom1.sh maps the simulator's pseudo-terminal as Wine's COM1). In order: connect,
// a scan, then the line is cut.

#include "instrument/cfgspect.h"
#include "instrument/liaison.h"
#include "platform/portserie.h"
#include "support/attente.h"
#include "support/vueliaison.h"

#include <QElapsedTimer>
#include <cstdio>
#include <algorithm>
#include <gtest/gtest.h>
#include <memory>
#include <vector>

namespace kelvor {
namespace {

class PortCom1 : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (qEnvironmentVariableIsEmpty("KELVOR_COM1_SIMULE"))
            GTEST_SKIP() << "no simulator on COM1 (portcom1.sh sets one up)";
        spectro.ComNumberS = 1;
        liaison = std::make_unique<TLiaison>(port, spectro, vue);
        liaison->InitAppareil();
        ASSERT_EQ(liaison->etatSpectre(), esAttente) << vue.statuts.join(" / ").toStdString();
    }

    TVueEnregistreuse vue;
    Tspectro spectro;
    TPortSerie port;
    std::unique_ptr<TLiaison> liaison;
};

TEST_F(PortCom1, ConnectsAndAnswersEachExchange)
{
    EXPECT_TRUE(vue.statuts.last().endsWith("trouvé sur COM1")) << vue.statuts.last().toStdString();
    EXPECT_TRUE(PortExiste(1)) << "held by us, still present";

    liaison->GotoLambda(650);
    EXPECT_EQ(liaison->lecture(), lNone);
    EXPECT_EQ(spectro.LambdaCourante, 650);

    // One command and its reply line, timed from the write to the line's end.
    int lignes = 0;
    QObject::connect(&port, &TPort::LigneComplete, [&] { ++lignes; });
    std::vector<qint64> durees;
    for (int i = 0; i < 20; ++i) {
        const int avant = lignes;
        QElapsedTimer chrono;
        chrono.start();
        port.Ecrit("NO OF READINGS 5\r");
        ASSERT_TRUE(Attends([&] { return lignes > avant; }, 2000));
        durees.push_back(chrono.nsecsElapsed() / 1000);
    }
    std::sort(durees.begin(), durees.end());
    std::printf("Round trip on COM1: median %lld us, longest %lld us\n", durees[durees.size() / 2],
                durees.back());
}

TEST_F(PortCom1, ScanDeliversEveryPointInOrder)
{
    liaison->DemarreBalayage(lSpectre, "SCAN:400:500:5");
    ASSERT_TRUE(Attends([&] { return vue.lignesSpectre.size() >= 21; }, 10000))
        << vue.lignesSpectre.size() << " lines";
    liaison->FinBalayage();
    for (int i = 0; i < 21; ++i)
        EXPECT_TRUE(vue.lignesSpectre[i].startsWith(QByteArray::number(400 + 5 * i) + ':'))
            << vue.lignesSpectre[i].toStdString();
    EXPECT_TRUE(vue.erreurs.isEmpty());
}

// Last: the simulator closes its end when it hears COUPE, as when a USB adapter is pulled.
TEST_F(PortCom1, LostLineIsReportedOnceAndClosesThePort)
{
    port.Ecrit("COUPE\r");
    ASSERT_TRUE(Attends([&] { return !vue.erreurs.isEmpty(); }, 5000));
    EXPECT_EQ(vue.erreurs.first(), TexteLiaisonPerdue(1));
    EXPECT_FALSE(port.EstOuvert());
    EXPECT_TRUE(ResteVrai([&] { return vue.erreurs.size() == 1; }, 1500)) << "reported once";
    try {
        port.Ecrit("GOTO600\r");
        ADD_FAILURE() << "write on a closed port";
    } catch (const EPortSerie& e) {
        EXPECT_EQ(e.message, "Le port série n'est pas ouvert.");
    }
}

} // namespace
} // namespace kelvor
