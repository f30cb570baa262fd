// The serial device on Linux: QSerialPort on the device path, and the fixed table of
// port numbers (docs/serial.md).

#include "platform/portserie.h"
#include "platform/voieserie.h"

#include <QSerialPort>

namespace kelvor {

namespace {

class TVoieQt : public TVoieSerie
{
public:
    TVoieQt()
    {
        connect(&serie, &QSerialPort::readyRead, this, &TVoieSerie::Recu);
        connect(&serie, &QSerialPort::errorOccurred, this, &TVoieQt::SurErreur);
    }

    bool Ouvre(const QString& peripherique, QString& raison) override
    {
        serie.setPortName(peripherique);
        serie.setBaudRate(QSerialPort::Baud9600);
        serie.setDataBits(QSerialPort::Data8);
        serie.setParity(QSerialPort::NoParity);
        serie.setStopBits(QSerialPort::OneStop);
        // No output flow control: with RTS/CTS the kernel would also hold what we send
        // until CTS rises, and a three-wire cable never raises it.
        serie.setFlowControl(QSerialPort::NoFlowControl);
        if (!serie.open(QIODevice::ReadWrite)) {
            raison = serie.errorString();
            serie.clearError();
            return false;
        }
        // Tells the instrument we are there and ready. A line without modem lines (a
        // pseudo-terminal, some adapters) refuses; that is no reason to give up the port.
        serie.setDataTerminalReady(true);
        serie.setRequestToSend(true);
        serie.clearError();
        return true;
    }

    void Ferme() override
    {
        if (serie.isOpen())
            serie.close();
    }

    bool EstOuverte() const override { return serie.isOpen(); }

    bool Ecrit(const QByteArray& octets) override
    {
        if (serie.write(octets) != octets.size()) {
            serie.clearError();
            return false;
        }
        // Out now rather than at the next turn of the event loop.
        serie.flush();
        return true;
    }

    void Purge() override
    {
        if (serie.isOpen())
            serie.clear(QSerialPort::Input);
    }

    QByteArray Prend() override { return serie.isOpen() ? serie.readAll() : QByteArray(); }

private:
    void SurErreur(QSerialPort::SerialPortError erreur)
    {
        // Open failures are reported by Ouvre; here only a port that was working.
        if (!serie.isOpen() || (erreur != QSerialPort::ResourceError && erreur != QSerialPort::ReadError))
            return;
        serie.clearError();
        emit Perdue();
    }

    QSerialPort serie;
};

} // namespace

std::unique_ptr<TVoieSerie> CreeVoieSerie()
{
    return std::make_unique<TVoieQt>();
}

// Built-in UARTs come first, then USB adapters (the usual way an instrument is attached
// today).
QString PeripheriqueDuTableau(quint16 n)
{
    if (n >= 1 && n <= 4)
        return QStringLiteral("/dev/ttyS%1").arg(n - 1);
    if (n >= 5 && n <= 20)
        return QStringLiteral("/dev/ttyUSB%1").arg(n - 5);
    if (n >= 21 && n <= 36)
        return QStringLiteral("/dev/ttyACM%1").arg(n - 21);
    if (n >= 37 && n <= 50)
        return QStringLiteral("/dev/ttyS%1").arg(n - 33);
    return {};
}

bool PortExiste(quint16 numero)
{
    const QString nom = NomPort(numero);
    if (nom.isEmpty())
        return false;
    QSerialPort sonde;
    sonde.setPortName(nom);
    if (sonde.open(QIODevice::ReadWrite)) {
        sonde.close();
        return true;
    }
    // Busy (held by another program, or locked) and access denied both come back as
    // PermissionError: the port exists.
    return sonde.error() == QSerialPort::PermissionError;
}

// The device path beside each port tells a Linux user which adapter it is.
QString LibellePort(quint16 numero)
{
    return QStringLiteral("COM%1").arg(numero);
}

} // namespace kelvor
