/*
 * Keeps a crash-recovery journal of a kinetics acquisition as text lines. Each line is a body,
 * then '*', then the body's CRC-32 in 8 hex digits. The first line holds the header: signature,
 * start, wavelength, interval and duration. Event lines follow: P adds a point, R a marker, C new
 * settings and H a division. TJournalCinet writes each line unbuffered and forces it to disk;
 * Commence must come before any Ajoute call, and Supprime closes the file and deletes it.
 * LitJournalCinet replays the lines up to the first one that fails its check, so a run cut off by
 * a crash is recovered up to its last complete line.
 */
#include "mesure/journalcinet.h"

#include "mesure/cinetique.h"

#include <QFileInfo>
#include <QList>
#include <QLocale>

#include <array>
#include <cmath>

#ifdef Q_OS_WIN
#include <io.h>
#else
#include <fcntl.h>
#include <unistd.h>
#endif

namespace kelvor {

namespace {

const QByteArray Signature = "KELVORCINET 1";

// Builds the 256-entry lookup table of the reflected CRC-32 at compile time.
constexpr std::array<quint32, 256> TableCrc()
{
    std::array<quint32, 256> table{};
    for (quint32 i = 0; i < 256; ++i) {
        quint32 c = i;
        for (int j = 0; j < 8; ++j)
            c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
        table[i] = c;
    }
    return table;
}

quint32 Crc32(const QByteArray& octets)
{
    static constexpr std::array<quint32, 256> table = TableCrc();
    // The register starts with all bits set and is inverted at the end, as the standard CRC-32
    // does.
    quint32 crc = 0xFFFFFFFFu;
    for (char c : octets)
        crc = table[(crc ^ quint8(c)) & 0xFF] ^ (crc >> 8);
    return crc ^ 0xFFFFFFFFu;
}

QByteArray Ligne(const QByteArray& corps)
{
    // Example: a CRC of 0x1a2b is written "00001a2b", so the check field always has 8 characters.
    return corps + '*' + QByteArray::number(Crc32(corps), 16).rightJustified(8, '0') + '\n';
}

// The body of a whole line whose check matches; empty otherwise.
QByteArray CorpsVerifie(const QByteArray& ligne)
{
    const qsizetype etoile = ligne.lastIndexOf('*');
    // The last '*' is used, so a '*' inside a marker's text stays in the body. An empty body is
    // rejected, and exactly 8 characters must follow the star.
    if (etoile < 1 || ligne.size() - etoile != 9)
        return {};
    const QByteArray corps = ligne.left(etoile);
    bool ok = false;
    const quint32 crc = ligne.mid(etoile + 1).toUInt(&ok, 16);
    return ok && crc == Crc32(corps) ? corps : QByteArray();
}

QByteArray Nombre(double v)
{
    // Shortest text that reads back to the same double.
    return QByteArray::number(v, 'g', QLocale::FloatingPointShortest);
}

// Rejects text that is not a number and also inf or nan, so no non-finite value enters a run.
bool LitReel(const QByteArray& champ, double& v)
{
    bool ok = false;
    v = champ.toDouble(&ok);
    return ok && std::isfinite(v);
}

template<typename T>
bool LitEntier(const QByteArray& champ, T& v)
{
    bool ok = false;
    const qlonglong x = champ.toLongLong(&ok);
    // Range checked against T: a deltat of 70000 fails for quint16 rather than wrapping.
    if (!ok || x < std::numeric_limits<T>::min() || x > std::numeric_limits<T>::max())
        return false;
    v = T(x);
    return true;
}

// Escapes the backslash, newline and carriage return so that a marker's text can never split or
// end a line; ';' needs no escape because R keeps everything after its second field.
QByteArray Echappe(const QString& texte)
{
    QByteArray s;
    for (char c : texte.toUtf8()) {
        switch (c) {
        case '\\': s += "\\\\"; break;
        case '\n': s += "\\n"; break;
        case '\r': s += "\\r"; break;
        default: s += c;
        }
    }
    return s;
}

QString Desechappe(const QByteArray& s)
{
    QByteArray t;
    for (qsizetype i = 0; i < s.size(); ++i) {
        // A lone trailing backslash is kept as it is; an unknown escape such as \x gives x.
        if (s[i] == '\\' && i + 1 < s.size()) {
            const char c = s[++i];
            t += c == 'n' ? '\n' : c == 'r' ? '\r' : c;
        } else {
            t += s[i];
        }
    }
    return QString::fromUtf8(t);
}

bool LitEntete(const QByteArray& corps, TRunCinetique& run)
{
    const QList<QByteArray> c = corps.split(';');
    if (c.size() != 5 || c[0] != Signature)
        return false;
    // ISO without milliseconds, the form Commence writes.
    run.Debut = QDateTime::fromString(QString::fromLatin1(c[1]), Qt::ISODate);
    return run.Debut.isValid() && LitEntier(c[2], run.Lambda) && LitEntier(c[3], run.Deltat)
           && LitEntier(c[4], run.Duree);
}

// Applies one event line to the run; false when it is not one that can follow.
bool Applique(const QByteArray& corps, TRunCinetique& run)
{
    if (corps == "H") {
        // Replays the division through DivisePoints, which returns the new point count.
        run.n = DivisePoints(run.x, run.y, run.n);
        return true;
    }
    if (corps.startsWith("R;")) {
        const qsizetype fin = corps.indexOf(';', 2);
        Trepere r;
        if (fin < 0 || !LitReel(corps.mid(2, fin - 2), r.Valeur))
            return false;
        r.Text = Desechappe(corps.mid(fin + 1));
        run.Reperes.push_back(r);
        return true;
    }
    const QList<QByteArray> c = corps.split(';');
    if (c[0] == "P" && c.size() == 4) {
        qint32 i = -1;
        double t, a;
        // The index must equal the current count, so points replay strictly in order: after 3
        // points only "P;3;…" is accepted; a gap or a repeat stops the replay.
        if (!LitEntier(c[1], i) || i != run.n || i >= NbrePointsMaxi || !LitReel(c[2], t)
            || !LitReel(c[3], a))
            return false;
        run.x[i] = t;
        run.y[i] = a;
        run.n = i + 1;
        return true;
    }
    if (c[0] == "C" && c.size() == 3)
        return LitEntier(c[1], run.Deltat) && LitEntier(c[2], run.Duree);
    return false;
}

bool ForceSurDisque(QFile& fichier)
{
#ifdef Q_OS_WIN
    return _commit(fichier.handle()) == 0;
#else
    return ::fsync(fichier.handle()) == 0;
#endif
}

// Makes the new file's name itself survive a power cut.
void ForceDossier(const QString& chemin)
{
#ifndef Q_OS_WIN
    // Only POSIX can sync a folder; on Windows this step does nothing.
    const int fd = ::open(QFile::encodeName(QFileInfo(chemin).absolutePath()).constData(),
                          O_RDONLY | O_DIRECTORY);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
#else
    Q_UNUSED(chemin);
#endif
}

} // namespace

QString NomJournalCinet()
{
    return DossierDonnees + QStringLiteral("CinetiqueEnCours.journal");
}

std::optional<TRunCinetique> LitJournalCinet(const QByteArray& octets)
{
    TRunCinetique run;
    qsizetype debut = 0;
    bool entete = true;
    // Only complete lines ending in '\n' are read, so a torn last line is ignored.
    for (qsizetype fin; (fin = octets.indexOf('\n', debut)) >= 0; debut = fin + 1) {
        const QByteArray corps = CorpsVerifie(octets.mid(debut, fin - debut));
        if (entete) {
            if (corps.isEmpty() || !LitEntete(corps, run))
                return std::nullopt;
            entete = false;
        } else if (corps.isEmpty() || !Applique(corps, run)) {
            break;
        }
    }
    if (entete)
        return std::nullopt;
    return run;
}

QString TexteOffreRecuperation(const TRunCinetique& run)
{
    const QString points = run.n == 1 ? QStringLiteral("1 point") : QStringLiteral("%1 points").arg(run.n);
    return QStringLiteral("Une acquisition interrompue le %1 à %2 (%3) a été retrouvée. La récupérer ?")
        .arg(run.Debut.toString(QStringLiteral("dd/MM/yyyy")), run.Debut.toString(QStringLiteral("HH:mm")),
             points);
}

TJournalCinet::TJournalCinet(const QString& chemin) : chemin_(chemin), fichier_(chemin) {}

TJournalCinet::~TJournalCinet() = default;

std::optional<TRunCinetique> TJournalCinet::Recuperable() const
{
    QFile f(chemin_);
    if (!f.open(QIODevice::ReadOnly))
        return std::nullopt;
    std::optional<TRunCinetique> run = LitJournalCinet(f.readAll());
    // A journal holding only a header has nothing to recover.
    if (run && run->n < 1)
        return std::nullopt;
    return run;
}

bool TJournalCinet::Commence(const QDateTime& debut, qint32 lambda, quint16 deltat, quint16 duree)
{
    fichier_.close();
    // Reset together with the truncation, because Ecrit cuts the file back to this offset.
    taille_ = 0;
    // Unbuffered: every line goes to the system at once, then to the disk.
    if (!fichier_.open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Unbuffered)) {
        erreur_ = fichier_.errorString();
        return false;
    }
    // Done after opening, because that is when the journal's name appears in its folder.
    ForceDossier(chemin_);
    const QByteArray entete = Signature + ';' + debut.toString(Qt::ISODate).toLatin1() + ';'
                              + QByteArray::number(lambda) + ';' + QByteArray::number(deltat)
                              + ';' + QByteArray::number(duree);
    return Ecrit(entete);
}

bool TJournalCinet::AjoutePoint(qint32 index, double t, double a)
{
    return Ecrit("P;" + QByteArray::number(index) + ';' + Nombre(t) + ';' + Nombre(a));
}

bool TJournalCinet::AjouteRepere(double t, const QString& texte)
{
    return Ecrit("R;" + Nombre(t) + ';' + Echappe(texte));
}

bool TJournalCinet::AjouteReglages(quint16 deltat, quint16 duree)
{
    return Ecrit("C;" + QByteArray::number(deltat) + ';' + QByteArray::number(duree));
}

bool TJournalCinet::AjouteDivision()
{
    return Ecrit("H");
}

bool TJournalCinet::Supprime()
{
    fichier_.close();
    taille_ = 0;
    QFile fichier(chemin_);
    // A journal that does not exist counts as already deleted.
    if (!fichier.exists() || fichier.remove())
        return true;
    erreur_ = fichier.errorString();
    return false;
}

bool TJournalCinet::Ecrit(const QByteArray& corps)
{
    if (!fichier_.isOpen()) {
        erreur_ = QStringLiteral("Le journal de récupération n'est pas ouvert.");
        return false;
    }
    const QByteArray ligne = Ligne(corps);
    // The line counts as written only once it has been fully written and forced to disk; only then
    // does taille_ move forward.
    if (fichier_.write(ligne) == ligne.size() && ForceSurDisque(fichier_)) {
        taille_ += ligne.size();
        return true;
    }
    erreur_ = fichier_.errorString();
    // A torn line would hide every later one: cut it off so the next write follows on.
    fichier_.resize(taille_);
    return false;
}

} // namespace kelvor
