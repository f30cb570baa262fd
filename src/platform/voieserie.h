#pragma once
// The system's side of the serial port: the device opened at 9600 8N1 without output
// flow control, DTR and RTS raised, bytes in and out. TPortSerie builds the line
// notifications on top of it; each system has its own implementation.

#include <QByteArray>
#include <QObject>
#include <QString>
#include <memory>

namespace kelvor {

class TVoieSerie : public QObject
{
    Q_OBJECT

public:
    using QObject::QObject;

    // False with the system's reason when the device cannot be opened.
    virtual bool Ouvre(const QString& peripherique, QString& raison) = 0;
    virtual void Ferme() = 0;
    virtual bool EstOuverte() const = 0;
    // False when not every byte went out.
    virtual bool Ecrit(const QByteArray& octets) = 0;
    // Drops what the device received and nobody took yet.
    virtual void Purge() = 0;
    // Takes every byte received so far, also those whose Recu could not be delivered yet
    // (a handler of Recu runs a nested event loop).
    virtual QByteArray Prend() = 0;

signals:
    // Bytes can be taken.
    void Recu();
    // The device went away while open (adapter pulled, other end closed).
    void Perdue();
};

std::unique_ptr<TVoieSerie> CreeVoieSerie();

// Device of port n in the system's own naming, for n in 1..50.
QString PeripheriqueDuTableau(quint16 numero);

} // namespace kelvor
