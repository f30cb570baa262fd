#pragma once
// A port for headless tests of the link: always open, it keeps what is written and
// replays the reply lines a test feeds it.

#include "instrument/port.h"

namespace kelvor {

class TPortMemoire : public TPort
{
public:
    QByteArray ecrit;
    bool refuse = false;    // every write fails as on a lost line
    void Ouvre(quint16) override {}
    void Ferme() override {}
    bool EstOuvert() const override { return true; }
    void Ecrit(const QByteArray& octets) override
    {
        if (refuse)
            throw EPortSerie(QStringLiteral("Écriture refusée"));
        ecrit += octets;
    }
    void Purge() override { recu.clear(); }
    qint32 AjouteTrigger(char) override { return 1; }
    void SupprimeTrigger(qint32) override {}
    bool LitOctet(char& octet) override
    {
        if (recu.isEmpty())
            return false;
        octet = recu.front();
        recu.remove(0, 1);
        return true;
    }
    void TraiteActivite() override {}
    bool PortExiste(quint16) const override { return true; }
    QString NomPort(quint16 n) const override { return QStringLiteral("COM%1").arg(n); }
    // One reply line as the instrument sends it.
    void Ligne(const QByteArray& ligne)
    {
        recu += ligne + '\r';
        emit OctetsDisponibles(recu.size());
        emit LigneComplete();
    }

private:
    QByteArray recu;
};

} // namespace kelvor
