/*
 * Drives the real serial port on top of the system's device (TVoieSerie) and turns port numbers
 * into device names and labels. Bytes taken from the device pile up in tampon. Annonce cuts them
 * at the earliest trigger byte, emitting OctetsDisponibles and then LigneComplete. Readers then
 * consume only announced bytes through LitOctet. Ouvre, Ferme and Purge empty the buffer and reset
 * both counters. A device lost while open closes the port and emits Erreur with the user text of
 * TexteLiaisonPerdue.
 */
#include "platform/portserie.h"

#include "platform/accesport.h"
#include "platform/voieserie.h"

#include <algorithm>

namespace kelvor {

namespace {

// What the user can do about it when the device says why; Qt's reason otherwise.
QString MessageEchecOuverture(quint16 numero, const QString& nom, const QString& raison)
{
    // Advice from the access check, when there is any, replaces the system's reason.
    const QString conseil = MessageAcces(numero, nom, AccesPort(nom));
    if (!conseil.isEmpty())
        return conseil;
    return QStringLiteral("Impossible d'ouvrir COM%1 (%2) : %3").arg(numero).arg(nom, raison);
}

} // namespace

QString NomPort(quint16 numero)
{
    if (numero < 1 || numero > 50)
        return {};
    // For example, port 7 reads KELVOR_COM7; a variable that is set but empty yields an empty
    // name.
    const QByteArray variable = "KELVOR_COM" + QByteArray::number(numero);
    if (qEnvironmentVariableIsSet(variable.constData()))
        return qEnvironmentVariable(variable.constData());
    return PeripheriqueDuTableau(numero);
}

QString TexteLiaisonPerdue(quint16 numero)
{
    return QStringLiteral("La liaison avec le spectrophotomètre est perdue (COM%1).\n"
                          "Vérifier que le câble est bien branché, que l'adaptateur USB-série est "
                          "en place et que le spectrophotomètre est sous tension, puis cliquer sur "
                          "\"Connection\".")
        .arg(numero);
}

QString LibellePortConvivial(quint16 numero, const QString& nomSysteme)
{
    const QString com = QStringLiteral("COM%1").arg(numero);
    // Example: port 3 and "Port série USB (COM3)" give fin at the closing parenthesis, not a
    // digit, so the trimmed system name is kept; when i is -1 the guard below ignores fin.
    const qsizetype i = nomSysteme.indexOf(com, 0, Qt::CaseInsensitive);
    const qsizetype fin = i + com.size();
    // "COM1" inside "(COM12)" names another port.
    const bool nommeLePort = i >= 0 && (fin >= nomSysteme.size() || !nomSysteme.at(fin).isDigit());
    return nommeLePort ? nomSysteme.trimmed() : com;
}

TPortSerie::TPortSerie(QObject* parent) : TPort(parent), voie(CreeVoieSerie())
{
    connect(voie.get(), &TVoieSerie::Recu, this, &TPortSerie::Recoit);
    connect(voie.get(), &TVoieSerie::Perdue, this, &TPortSerie::SurPerte);
}

TPortSerie::~TPortSerie()
{
    // Cuts the device's signals so no Recu or Perdue reaches this object while voie is destroyed
    // with the members.
    voie->disconnect(this);
}

void TPortSerie::Ouvre(quint16 numero)
{
    // Any earlier device is closed first; a failed open therefore leaves the port closed and
    // throws.
    Ferme();
    const QString nom = NomPort(numero);
    if (nom.isEmpty())
        throw EPortSerie(QStringLiteral("Pas de périphérique pour COM%1").arg(numero));
    QString raison;
    if (!voie->Ouvre(nom, raison))
        throw EPortSerie(MessageEchecOuverture(numero, nom, raison));
    // numeroOuvert changes only after a successful open.
    numeroOuvert = numero;
    tampon.clear();
    lu = annonce = 0;
}

void TPortSerie::Ferme()
{
    voie->Ferme();
    tampon.clear();
    lu = annonce = 0;
}

bool TPortSerie::EstOuvert() const
{
    return voie->EstOuverte();
}

void TPortSerie::Ecrit(const QByteArray& octets)
{
    if (!voie->EstOuverte())
        throw EPortSerie(QStringLiteral("Le port série n'est pas ouvert."));
    // A short write is reported with the lost-line text for the last opened port number.
    if (!voie->Ecrit(octets))
        throw EPortSerie(TexteLiaisonPerdue(numeroOuvert));
}

void TPortSerie::Purge()
{
    voie->Purge();
    tampon.clear();
    lu = annonce = 0;
}

qint32 TPortSerie::AjouteTrigger(char octet)
{
    // Handles count up from 1 and are never reused; removing an unknown handle does nothing.
    const qint32 handle = prochainHandle++;
    triggers.append({handle, octet});
    return handle;
}

void TPortSerie::SupprimeTrigger(qint32 handle)
{
    triggers.removeIf([handle](const QPair<qint32, char>& t) { return t.first == handle; });
}

bool TPortSerie::LitOctet(char& octet)
{
    // Bytes past annonce cannot be read until Annonce has emitted them.
    if (lu >= annonce)
        return false;
    octet = tampon.at(lu++);
    return true;
}

void TPortSerie::TraiteActivite()
{
    // The device's notification is not delivered again while one of its handlers runs,
    // so an exchange started from a line handler would not hear its reply: take it here.
    const QByteArray recu = voie->Prend();
    if (recu.isEmpty())
        return;
    tampon.append(recu);
    Annonce();
}

void TPortSerie::Recoit()
{
    tampon.append(voie->Prend());
    Annonce();
}

void TPortSerie::Annonce()
{
    // Handlers may run a nested event loop that lands here again; every step therefore
    // works from the members, never from indices kept across an emit.
    while (annonce < tampon.size()) {
        // Example: tampon "12\r34\r", trigger '\r', annonce 0 gives fin 2, so 3 bytes are
        // announced with LigneComplete, and the next pass announces "34\r".
        qsizetype fin = -1;
        for (const auto& t : std::as_const(triggers)) {
            const qsizetype i = tampon.indexOf(t.second, annonce);
            if (i >= 0 && (fin < 0 || i < fin))
                fin = i;
        }
        // Without any trigger byte, every pending byte is announced and no line is signalled.
        const qsizetype limite = fin >= 0 ? fin + 1 : tampon.size();
        const qint64 n = limite - annonce;
        annonce = limite;
        emit OctetsDisponibles(n);
        if (fin >= 0)
            emit LigneComplete();
    }
    // Drops the bytes already read so tampon stays short; annonce shifts by the same amount,
    // keeping unread announced bytes reachable.
    if (lu > 0) {
        tampon.remove(0, lu);
        annonce -= lu;
        lu = 0;
    }
}

void TPortSerie::SurPerte()
{
    // Only an open port reports a loss, so repeated losses give one Erreur.
    if (!voie->EstOuverte())
        return;
    const QString message = TexteLiaisonPerdue(numeroOuvert);
    // Closing before the emit lets handlers of Erreur see a closed port.
    Ferme();
    emit Erreur(message);
}

} // namespace kelvor
