// The concrete serial port: naming, presence probe, notifications, refusals.

#include "banc.h"

#include <QDir>
#include <QFile>
#include <QSerialPort>

namespace kelvor {
namespace {

// Clears KELVOR_COM1 to KELVOR_COM50 first, so only the fixed table decides the names. Per the
// table: 1 to 4 map to ttyS0 to ttyS3, 5 to 20 to ttyUSB0 to ttyUSB15, 21 to 36 to ttyACM0 to
// ttyACM15, and 37 to 50 to ttyS4 to ttyS17. Port 0 and port 51 have no name.
TEST(PortSerieNom, EnvironmentOverridesThenFixedTable)
{
    for (int n = 1; n <= 50; ++n)
        qunsetenv(("KELVOR_COM" + QByteArray::number(n)).constData());
    struct { quint16 n; const char* device; } table[] = {
        {0, ""}, {1, "/dev/ttyS0"}, {4, "/dev/ttyS3"}, {5, "/dev/ttyUSB0"}, {20, "/dev/ttyUSB15"},
        {21, "/dev/ttyACM0"}, {36, "/dev/ttyACM15"}, {37, "/dev/ttyS4"}, {50, "/dev/ttyS17"}, {51, ""},
    };
    for (const auto& c : table)
        EXPECT_EQ(NomPort(c.n), QString(c.device)) << c.n;

    qputenv("KELVOR_COM5", "/tmp/kelvor-pty");
    // An override wins even when it is empty, so port 6 loses its table name, ttyUSB1.
    qputenv("KELVOR_COM6", "");
    EXPECT_EQ(NomPort(5), "/tmp/kelvor-pty");
    EXPECT_EQ(NomPort(6), "");
    EXPECT_FALSE(PortExiste(6)) << "an empty override hides the port";
    EXPECT_FALSE(PortExiste(0));
}

TEST(PortSerieLibelle, SystemNameWhenItNamesThePort)
{
    // The system name is kept, trimmed, only when it holds "(COMn)" for the same n, in any case.
    // The COM1 row shows a prefix is not enough: "(COM12)" gives "COM1".
    struct { quint16 n; const char* systeme; const char* libelle; } table[] = {
        {3, "", "COM3"},
        {3, "Port série USB (COM3)", "Port série USB (COM3)"},
        {3, "  Port de communications (com3) ", "Port de communications (com3)"},
        {1, "Port série USB (COM12)", "COM1"},
        {3, "Port série USB (COM4)", "COM3"},
    };
    for (const auto& c : table)
        EXPECT_EQ(LibellePortConvivial(c.n, QString::fromUtf8(c.systeme)), QString::fromUtf8(c.libelle)) << c.systeme;
}

using PortSerie = TBanc;

TEST_F(PortSerie, ProbeFindsFreeAndBusyPortsOnly)
{
    TSimulateur& sim = Simulateur(7);
    // This path is never created, so port 8 must probe as absent.
    qputenv("KELVOR_COM8", QDir::temp().filePath("kelvor-aucun-port").toLocal8Bit());
    // kelvor-sim --link gives a stable path: a symbolic link to the pty.
    const QString lien = QDir::temp().filePath(QStringLiteral("kelvor-lien-%1").arg(QCoreApplication::applicationPid()));
    // Removes anything left at this name so that QFile::link can create the link.
    QFile::remove(lien);
    ASSERT_TRUE(QFile::link(sim.Peripherique(), lien));
    qputenv("KELVOR_COM9", lien.toLocal8Bit());
    EXPECT_TRUE(PortExiste(7));
    EXPECT_FALSE(PortExiste(8));
    EXPECT_TRUE(PortExiste(9));
    QFile::remove(lien);
    port.Ouvre(7);
    EXPECT_TRUE(PortExiste(7)) << "held by us: busy still counts as present";
    EXPECT_TRUE(port.EstOuvert());
}

TEST_F(PortSerie, LineCompleteFollowsTheBytesUpToItsCarriageReturn)
{
    // No link layer stays attached to the port, so only this test's handler consumes the bytes.
    liaison.reset();   // this test reads the bytes itself
    TSimulateur& sim = Simulateur(7);
    port.Ouvre(7);
    const qint32 trigger = port.AjouteTrigger('\r');
    EXPECT_NE(trigger, 0);
    QByteArray lus;
    QList<QByteArray> vusALaFinDeLigne;
    QObject::connect(&port, &TPort::OctetsDisponibles, [&](qint64 n) {
        char c;
        for (qint64 i = 0; i < n && port.LitOctet(c); ++i)
            lus.append(c);
    });
    QObject::connect(&port, &TPort::LigneComplete, [&] { vusALaFinDeLigne << lus; });

    Emet(sim, "ab\rcd");
    Emet(sim, "\ref\r\n");
    EXPECT_EQ(lus, QByteArray("ab\rcd\ref\r\n"));
    // Each LigneComplete comes after the bytes up to its carriage return have been read, and
    // before any later bytes. That is why the third snapshot ends at "ef\r" and lacks the "\n".
    EXPECT_EQ(vusALaFinDeLigne, QList<QByteArray>({"ab\r", "ab\rcd\r", "ab\rcd\ref\r"}));

    port.SupprimeTrigger(trigger);
    Emet(sim, "gh\r");
    EXPECT_EQ(vusALaFinDeLigne.size(), 3) << "no trigger, no line";
}

TEST_F(PortSerie, PurgeDropsUnreadBytesAndClosedPortRefusesToWrite)
{
    liaison.reset();
    TSimulateur& sim = Simulateur(7);
    port.Ouvre(7);
    Emet(sim, "1234");
    // The four unread bytes are dropped, so there is nothing left to read.
    port.Purge();
    char c;
    EXPECT_FALSE(port.LitOctet(c));

    port.Ecrit("GOTO500\r");
    EXPECT_TRUE(AttendsQue([&] { return sim.Journal() == "GOTO500\r"; }));

    port.Ferme();
    // A write on a closed port must throw EPortSerie instead of failing silently.
    try {
        port.Ecrit("X\r");
        ADD_FAILURE() << "write on a closed port";
    } catch (const EPortSerie& e) {
        EXPECT_EQ(e.message, "Le port série n'est pas ouvert.");
    }
}

// On a three-wire line CTS never rises. A port opened with RTS/CTS handshaking would
// send nothing there (the simulator drops what such a port sends); ours is heard.
TEST_F(PortSerie, ThreeWireLineHearsOurPortButNotAHandshakingOne)
{
    TSimulateur& sim = Simulateur(3);
    sim.pannes.sansCts = true;

    QSerialPort attendCts;
    attendCts.setPortName(sim.Peripherique());
    attendCts.setFlowControl(QSerialPort::HardwareControl);
    ASSERT_TRUE(attendCts.open(QIODevice::ReadWrite));
    attendCts.write("CONNECT\r");
    attendCts.flush();
    // ResteVrai requires the simulator to record no command for the whole 100 ms.
    EXPECT_TRUE(ResteVrai([&] { return sim.Commandes().isEmpty(); }, 100))
        << "the fault must hold a handshaking port's output";
    attendCts.close();

    // Goes through the normal link on our own port. With CTS held low, "CONNECT" still arrives as
    // the first command.
    liaison->InitAppareil();
    EXPECT_EQ(liaison->etatSpectre(), esAttente);
    EXPECT_EQ(sim.Commandes().value(0), "CONNECT");
}

} // namespace
} // namespace kelvor
