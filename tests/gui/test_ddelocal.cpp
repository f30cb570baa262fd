#include "platform/linux/ddelocal.h"

#include "support/attente.h"

#include <QFile>
#include <QLocalSocket>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

using namespace kelvor;

namespace {

// Each test program gets its own endpoint folder, so they may run side by side.
class TransportLocal : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dossier.isValid());
        qputenv("KELVOR_DDE_DIR", QFile::encodeName(dossier.filePath("dde")));
    }
    void TearDown() override { qunsetenv("KELVOR_DDE_DIR"); }

    QTemporaryDir dossier;
};

} // namespace

TEST_F(TransportLocal, FramesAndEndpoints)
{
    EXPECT_EQ(TrameExecute("CLIP|LOAD"), QByteArray("EXECUTE 9\nCLIP|LOAD"));
    EXPECT_EQ(PointDDE("kurvalis", "ServeurDDE"), dossier.filePath("dde") + "/KURVALIS.ServeurDDE");

    TServeurDDE serveur;
    QList<QStringList> recues;
    QObject::connect(&serveur, &TServeurDDE::MacroRecue,
                     [&](const QStringList& l, const QByteArray&) { recues << l; });
    // A file left behind at the endpoint does not block a new server...
    QFile reste(PointDDE("ESSAI", "T"));
    ASSERT_TRUE(reste.open(QIODevice::WriteOnly));
    reste.close();
    ASSERT_TRUE(serveur.Ecoute("essai", "T"));
    // ...but a server that answers does.
    TServeurDDE second;
    EXPECT_FALSE(second.Ecoute("ESSAI", "T"));
    EXPECT_TRUE(RepondDDE("Essai", "T"));
    EXPECT_FALSE(RepondDDE("AUTRE", "T"));

    // Two frames in one write, split lines, then a malformed frame that ends the connection.
    QLocalSocket s;
    s.connectToServer(PointDDE("ESSAI", "T"));
    ASSERT_TRUE(s.waitForConnected(1000));
    s.write(TrameExecute("a\r\nb") + TrameExecute("dur\xE9" "e"));
    s.write("BONJOUR\n");
    s.flush();
    ASSERT_TRUE(Attends([&] { return s.state() == QLocalSocket::UnconnectedState; }));
    EXPECT_EQ(recues, QList<QStringList>({{"a", "b"}, {"durée"}}));

    // A frame that arrives in pieces is taken whole.
    QLocalSocket t;
    t.connectToServer(PointDDE("ESSAI", "T"));
    ASSERT_TRUE(t.waitForConnected(1000));
    const QByteArray trame = TrameExecute("FOCUS");
    t.write(trame.left(4));
    t.flush();
    QTest::qWait(30);
    t.write(trame.mid(4));
    t.flush();
    ASSERT_TRUE(Attends([&] { return recues.size() == 3; }));
    EXPECT_EQ(recues.last(), QStringList({"FOCUS"}));
}
