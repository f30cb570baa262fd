/*
 * Loads the settings file whole into a list of sections. Each section keeps its raw lines with the
 * key and value parsed out, plus hashes of folded names pointing at the first section and the
 * first line of each name. Reads find a value through these hashes and convert it, falling back to
 * the caller's default. Writes change a value in place or insert a line or a section, keeping the
 * hashes in step. UpdateFile rebuilds the text from the stored lines and replaces the file through
 * a temporary file. A file that was unreadable or too large is remembered as such and is never
 * written.
 */
#include "instrument/inifile.h"

#include "util/cp1252.h"
#include "util/labutil.h"

#include <QDir>
#include <QFile>
#include <QSaveFile>
#include <cmath>

namespace kelvor {

namespace {

// Trimmed and case-folded, so " Mesure" and "MESURE" find the same section or key.
QString Plie(const QString& nom)
{
    return nom.trimmed().toCaseFolded();
}

// Leaves valeur untouched on failure. Hex text is read as unsigned and cast, so "0xFFFFFFFF" gives
// -1. A "+" after "0x" is refused.
bool LitEntierIni(const QString& texte, qint32& valeur)
{
    const QString s = texte.trimmed();
    bool ok = false;
    if (s.startsWith(QLatin1String("0x"), Qt::CaseInsensitive)) {
        // Hexadecimal covers the full 32 bits, as other writers store flags that way.
        const quint32 v = s.mid(2).toUInt(&ok, 16);
        if (ok && !s.mid(2).startsWith('+'))
            valeur = qint32(v);
        return ok && !s.mid(2).startsWith('+');
    }
    // Decimal text may hold only ASCII digits and signs before toInt sees it.
    for (const QChar c : s)
        if (!(c.isDigit() && c.unicode() < 128) && c != '-' && c != '+')
            return false;
    const qint32 v = s.toInt(&ok, 10);
    if (ok)
        valeur = v;
    return ok;
}

} // namespace

QString CheminReglages()
{
    if (DossierDonnees.isEmpty())
        return {};
    return DossierDonnees + QLatin1String(NomFichierReglages);
}

// An absent file keeps lisible_ true with no sections, so the first UpdateFile creates it.
TIniFile::TIniFile(const QString& chemin) : chemin_(chemin)
{
    if (chemin.isEmpty() || !QFile::exists(chemin))
        return;
    QFile f(chemin);
    QByteArray octets;
    // Reading one byte past the limit detects an oversized file without reading all of it. A
    // failed open leaves an error, which makes the file unreadable.
    if (f.open(QIODevice::ReadOnly))
        octets = f.read(TailleMaxReglages + 1);
    lisible_ = f.error() == QFileDevice::NoError && octets.size() <= TailleMaxReglages;
    const QString natif = QDir::toNativeSeparators(chemin);
    if (octets.size() > TailleMaxReglages)
        refus_ = QStringLiteral("Le fichier de réglages %1 dépasse 1 Mo : il n'est ni lu ni remplacé.").arg(natif);
    else if (!lisible_)
        refus_ = QStringLiteral("Le fichier de réglages %1 existe mais ne peut pas être lu : "
                                 "il n'est pas remplacé.")
                      .arg(natif);
    else
        Charge(DecodeCp1252(octets));
}

void TIniFile::Charge(const QString& texte)
{
    QStringList lignes = texte.split('\n');
    // A final line end does not start one more (empty) line.
    if (!lignes.isEmpty() && lignes.back().isEmpty())
        lignes.removeLast();

    // Section 0 holds the lines before the first header and has no name. The final index rebuild
    // stops at 1, so that section is never found by name.
    sections_.push_back({});   // lines before any section
    for (QString& brute : lignes) {
        if (brute.endsWith('\r'))
            brute.chop(1);
        const QString t = brute.trimmed();
        if (t.startsWith('[') && t.indexOf(']') > 0) {
            Section s;
            s.entete = brute;
            s.nom = t.mid(1, t.indexOf(']') - 1).trimmed();
            index_.insert(Plie(s.nom), int(sections_.size()));
            sections_.push_back(std::move(s));
            continue;
        }
        Ligne l{brute, {}, {}};
        const qsizetype egal = brute.indexOf('=');
        // Comment lines, lines without "=", and lines with an empty key are kept only as text, so
        // they are written back unchanged.
        if (!t.startsWith(';') && egal > 0 && !brute.left(egal).trimmed().isEmpty()) {
            l.cle = brute.left(egal).trimmed();
            l.valeur = brute.mid(egal + 1).trimmed();
        }
        Section& s = sections_.back();
        // With duplicate keys, the first one is read and written. Later copies stay in the file
        // untouched.
        if (!l.cle.isEmpty() && !s.index.contains(Plie(l.cle)))
            s.index.insert(Plie(l.cle), int(s.lignes.size()));
        s.lignes.push_back(std::move(l));
    }
    // A later duplicate section must not shadow the first one.
    index_.clear();
    // Inserting from the last section to the first lets the lowest index overwrite. With [A] at 1
    // and [a] at 3, "a" ends up mapped to 1.
    for (int i = int(sections_.size()) - 1; i >= 1; --i)
        index_.insert(Plie(sections_[i].nom), i);
}

const TIniFile::Section* TIniFile::Trouve(const QString& section) const
{
    const auto it = index_.constFind(Plie(section));
    return it == index_.cend() ? nullptr : &sections_[*it];
}

const QString* TIniFile::Valeur(const QString& section, const QString& cle) const
{
    const Section* s = Trouve(section);
    if (!s)
        return nullptr;
    const auto it = s->index.constFind(Plie(cle));
    return it == s->index.cend() ? nullptr : &s->lignes[*it].valeur;
}

bool TIniFile::ValueExists(const QString& section, const QString& cle) const
{
    return Valeur(section, cle) != nullptr;
}

QString TIniFile::ReadString(const QString& section, const QString& cle, const QString& defaut) const
{
    const QString* v = Valeur(section, cle);
    return v ? *v : defaut;
}

// Text such as "12abc" fails the conversion and yields the default.
qint32 TIniFile::ReadInteger(const QString& section, const QString& cle, qint32 defaut) const
{
    const QString* v = Valeur(section, cle);
    qint32 valeur = defaut;
    if (v && LitEntierIni(*v, valeur))
        return valeur;
    return defaut;
}

bool TIniFile::ReadBool(const QString& section, const QString& cle, bool defaut) const
{
    // A non-numeric value such as "oui" yields the default, not false.
    return ReadInteger(section, cle, defaut ? 1 : 0) != 0;
}

double TIniFile::ReadFloat(const QString& section, const QString& cle, double defaut) const
{
    const QString* v = Valeur(section, cle);
    if (!v)
        return defaut;
    const double x = StrToReel(*v);
    // A value that StrToReel returns as NaN yields the default.
    return std::isnan(x) ? defaut : x;
}

void TIniFile::WriteString(const QString& section, const QString& cle, const QString& valeur)
{
    const QString nomCle = cle.trimmed();
    // A line break in a value would start a key or a section of its own in the file.
    const QString v = QString(valeur).replace(QLatin1Char('\r'), QLatin1Char(' '))
                          .replace(QLatin1Char('\n'), QLatin1Char(' '))
                          .trimmed();
    // The key is folded for lookup. An existing line keeps its own key spelling, but its text is
    // rebuilt as key=value, dropping its old spacing.
    const QString pliee = Plie(cle);
    auto it = index_.constFind(Plie(section));
    if (it == index_.cend()) {
        // No section exists yet when the file was absent or not loaded: section 0 is created
        // first.
        if (sections_.empty())
            sections_.push_back({});
        // Keep a blank line between the previous section and the new one.
        Section& derniere = sections_.back();
        // An empty file gets the header at its top with no blank line before it.
        if (sections_.size() > 1 || !derniere.lignes.empty())
            if (derniere.lignes.empty() || !derniere.lignes.back().texte.trimmed().isEmpty())
                derniere.lignes.push_back({});
        Section s;
        s.nom = section.trimmed();
        s.entete = '[' + s.nom + ']';
        // The new section's index is the size of the list before the push.
        index_.insert(Plie(section), int(sections_.size()));
        sections_.push_back(std::move(s));
        it = index_.constFind(Plie(section));
    }
    Section& s = sections_[*it];
    const auto ligne = s.index.constFind(pliee);
    if (ligne != s.index.cend()) {
        Ligne& l = s.lignes[*ligne];
        l.valeur = v;
        l.texte = l.cle + '=' + v;
        return;
    }
    // After the last non-blank line, so the blank line before the next section stays.
    qsizetype pos = qsizetype(s.lignes.size());
    // In [a=1, blank], pos is 1: the new key goes to index 1 and the blank line moves to 2.
    while (pos > 0 && s.lignes[pos - 1].texte.trimmed().isEmpty())
        --pos;
    s.lignes.insert(s.lignes.begin() + pos, Ligne{nomCle + '=' + v, nomCle, v});
    if (pos == qsizetype(s.lignes.size()) - 1) {
        s.index.insert(pliee, int(pos));
    } else {
        // Every stored line index at or after the insertion point moves down by one, so the hashes
        // keep pointing at their lines.
        for (auto i = s.index.begin(); i != s.index.end(); ++i)
            if (*i >= pos)
                ++*i;
        s.index.insert(pliee, int(pos));
    }
}

void TIniFile::WriteInteger(const QString& section, const QString& cle, qint32 valeur)
{
    WriteString(section, cle, QString::number(valeur));
}

void TIniFile::WriteBool(const QString& section, const QString& cle, bool valeur)
{
    WriteString(section, cle, valeur ? QStringLiteral("1") : QStringLiteral("0"));
}

void TIniFile::WriteFloat(const QString& section, const QString& cle, double valeur)
{
    WriteString(section, cle, FormatGeneral(valeur, 15, 1, SeparateurDecimal()));
}

QByteArray TIniFile::Contenu() const
{
    QString texte;
    for (const Section& s : sections_) {
        // The unnamed head section writes no header line. Every line, the last one included, ends
        // with CR LF.
        if (!s.entete.isEmpty() || &s != &sections_.front()) {
            texte += s.entete;
            texte += QLatin1String("\r\n");
        }
        for (const Ligne& l : s.lignes) {
            texte += l.texte;
            texte += QLatin1String("\r\n");
        }
    }
    return EncodeCp1252(texte);
}

bool TIniFile::UpdateFile(QString* erreur) const
{
    const auto echec = [&](const QString& raison) {
        if (erreur)
            *erreur = raison;
        return false;
    };
    if (chemin_.isEmpty())
        return echec(QStringLiteral("Pas de dossier de données pour les réglages."));
    // An unreadable or oversized file returns its refusal reason and is never overwritten.
    if (!lisible_)
        return echec(refus_);
    // Written beside the old file and renamed over it only when complete, so a full
    // disk or a locked folder never costs the stored baseline.
    // Unbuffered: a buffered write that fails while being flushed by commit() is not
    // always reported, and a short file would then replace the good one.
    QSaveFile f(chemin_);
    const auto echecFichier = [&] {
        return echec(QStringLiteral("Les réglages n'ont pas pu être enregistrés dans %1 : %2")
                         .arg(QDir::toNativeSeparators(chemin_), f.errorString()));
    };
    if (!f.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
        return echecFichier();
    const QByteArray octets = Contenu();
    if (f.write(octets) != octets.size() || f.error() != QFileDevice::NoError) {
        // The reason is taken before cancelWriting, so the message names the write error.
        // Cancelling leaves the previous file in place.
        const bool resultat = echecFichier();
        f.cancelWriting();
        return resultat;
    }
    if (!f.commit())
        return echecFichier();
    return true;
}

} // namespace kelvor
