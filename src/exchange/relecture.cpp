/*
 * Reads back the kinetics and Beer-Lambert data files in both layouts, tab-separated text and
 * .kv3. LitCinetique and LitBeer load the bytes under a size cap, Lignes splits them, Nature names
 * the kind of file from its first lines, and Lit picks the text or .kv3 parser for that kind. Each
 * parser walks a TLignes cursor in the exact order the writers produce; any mismatch throws
 * EAbime, which Lit turns into a message naming the line. FinAttendue makes any leftover line an
 * error, and the value is handed back only when the whole file went through.
 */
#include "exchange/relecture.h"

#include "util/cp1252.h"
#include "util/labutil.h"

#include <QFile>
#include <QFileInfo>
#include <cmath>

namespace kelvor {

namespace {

// The same header fichierkv3.cpp writes. A file whose first line equals it is read as .kv3.
const QString EnteteKV3 = QStringLiteral("MERIDANE KURVALIS WINDOWS 1.0");
// A text-layout kinetics file starts with this prefix, followed by the instrument's name. A
// Beer-Lambert text file starts with DebutBeer followed by the date.
const QString DebutCinetiqueTexte = QStringLiteral("Cinétique avec ");
const QString DebutBeer = QStringLiteral("Loi de Beer-Lambert ");
// In the text layout this line also ends the list of points and the list of markers.
const QString ValeurConst = QStringLiteral("&1 VALEUR CONST");

enum TNature { nInconnue, nCinetique, nBeer };

QString Nom(const QString& nom)
{
    // Gives only the file's name, not its folder, between French quotes.
    return QStringLiteral("« %1 »").arg(QFileInfo(nom).fileName());
}

// Thrown by the line cursor when the file departs from the layout; caught at the top.
struct EAbime
{
    // Already starts with "ligne N : ", as built by Abime.
    QString raison;
};

// The lines of a file, taken one after the other; any departure from what is expected
// throws EAbime naming the line.
class TLignes
{
public:
    explicit TLignes(QStringList lignes) : lignes_(std::move(lignes)) {}

    // i_ is the index of the next line to take, and Courante is valid only while Fin is false.
    bool Fin() const { return i_ >= lignes_.size(); }
    const QString& Courante() const { return lignes_[i_]; }
    // Peeks without taking and is false at the end, so an optional block can be tested before any
    // line is consumed.
    bool Suivante(const QString& attendu) const { return !Fin() && Courante() == attendu; }

    // Past the last line, the error names the line after it, because Abime reports i_ + 1.
    QString Prend()
    {
        if (Fin())
            Abime(QStringLiteral("le fichier s'arrête trop tôt"));
        return lignes_[i_++];
    }
    void Attend(const QString& attendu)
    {
        // The line is taken before the comparison, so i_ - 1 is the line that differed: a mismatch
        // at index 4 reads "ligne 5".
        if (Prend() != attendu)
            Abime(QStringLiteral("« %1 » attendu").arg(attendu), i_ - 1);
    }
    void FinAttendue() const
    {
        if (!Fin())
            Abime(QStringLiteral("ligne en trop"));
    }
    double Nombre(const QString& texte) const
    {
        // Only a finite value passes. Nombre is always called right after Prend, so i_ - 1 is the
        // line holding the text.
        const double v = StrToReel(texte);
        if (!std::isfinite(v))
            Abime(QStringLiteral("nombre illisible « %1 »").arg(texte), i_ - 1);
        return v;
    }
    // Two numbers separated by sep.
    void Paire(QChar sep, std::vector<double>& a, std::vector<double>& b)
    {
        const QString l = Prend();
        const qsizetype k = l.indexOf(sep);
        // Requires exactly one separator: "1.5\t0.2" passes, but "1.5" and "1\t2\t3" do not. a
        // gets its number before b's is checked, but a throw abandons the whole read, so uneven
        // vectors never reach the caller.
        if (k < 0 || l.indexOf(sep, k + 1) >= 0)
            Abime(QStringLiteral("deux nombres attendus"), i_ - 1);
        a.push_back(Nombre(l.left(k)));
        b.push_back(Nombre(l.mid(k + 1)));
    }
    TRepereTexte Repere()
    {
        const QString l = Prend();
        const qsizetype k = l.indexOf(u'\t');
        if (k < 0)
            Abime(QStringLiteral("repère attendu"), i_ - 1);
        // Splits at the first tab; the rest of the line, tabs included, is the marker's text.
        return {Nombre(l.left(k)), l.mid(k + 1)};
    }
    // "&n NAME" with 0 <= n <= maxi.
    qint32 Compte(const QString& nomBloc, qint32 maxi)
    {
        const QString l = Prend();
        const QString fin = ' ' + nomBloc;
        // For "&12 VALEUR VAR" (14 characters), removing "&" and " VALEUR VAR" (11 characters)
        // leaves mid(1, 2) = "12". Comparing with QString::number refuses "+12", "012" and blanks,
        // so only the writers' own form is read.
        const QString chiffres =
            l.startsWith(u'&') && l.endsWith(fin) ? l.mid(1, l.size() - 1 - fin.size()) : QString();
        bool ok = false;
        const qint32 n = chiffres.toInt(&ok);
        if (!ok || n < 0 || n > maxi || chiffres != QString::number(n))
            Abime(QStringLiteral("« &n %1 » attendu").arg(nomBloc), i_ - 1);
        return n;
    }
    // Two columns of texts.
    std::pair<QString, QString> Colonnes()
    {
        // Requires exactly one tab. Either column may be empty, as the unit of A is.
        const QStringList c = Prend().split(u'\t');
        if (c.size() != 2)
            Abime(QStringLiteral("deux colonnes attendues"), i_ - 1);
        return {c[0], c[1]};
    }
    [[noreturn]] void Abime(const QString& raison) const { Abime(raison, i_); }
    [[noreturn]] void Abime(const QString& raison, qsizetype ligne) const
    {
        // The message counts lines from 1, while i_ counts from 0.
        throw EAbime{QStringLiteral("ligne %1 : %2").arg(ligne + 1).arg(raison)};
    }

private:
    QStringList lignes_;
    qsizetype i_ = 0;
};

// Lines of a text file as the writers end them (CR LF; a lone LF is let through, as an
// editor may have left it). Null when the bytes are not text.
std::optional<QStringList> Lignes(const QByteArray& octets)
{
    // A NUL byte means the bytes are not text, and the caller then reports an unknown kind of
    // file.
    if (octets.contains('\0'))
        return std::nullopt;
    QStringList l = DecodeCp1252(octets).split(u'\n');
    // split always gives at least one element. Dropping the empty one after a final line end means
    // an empty file gives no lines.
    if (l.last().isEmpty())
        l.removeLast();
    for (QString& s : l)
        if (s.endsWith(u'\r'))
            s.chop(1);
    return l;
}

// The variable block of a kinetics .kv3 file, as EnteteKV3Cinetique writes it.
const QStringList VariablesCinetique = {
    QStringLiteral("£2 NOM VAR"),    QStringLiteral("t"),     QStringLiteral("A"),
    QStringLiteral("£2 UNITE VAR"),  QStringLiteral("s"),     QString(),
    QStringLiteral("£2 SIGNIF VAR"), QStringLiteral("durée"), QStringLiteral("Absorbance")};

TNature Nature(const QStringList& l)
{
    if (l.isEmpty())
        return nInconnue;
    if (l[0].startsWith(DebutCinetiqueTexte))
        return nCinetique;
    if (l[0].startsWith(DebutBeer))
        return nBeer;
    if (l[0] != EnteteKV3)
        return nInconnue;
    // Among .kv3 files, only those whose next nine lines are the kinetics variables count as
    // kinetics; any other is taken for Beer-Lambert and left to BeerKV3 to check. A lone header,
    // read as a series, therefore fails there with "le fichier s'arrête trop tôt".
    return l.mid(1, VariablesCinetique.size()) == VariablesCinetique ? nCinetique : nBeer;
}

// The lines of a file of nature attendue, or the message why there are none.
template <class T>
std::optional<QStringList> LignesDeNature(const QByteArray& octets, const QString& nom,
                                          TNature attendue, TResultat<T>& echec)
{
    const std::optional<QStringList> l = Lignes(octets);
    // Bytes that are not text count as an unknown kind.
    const TNature n = l ? Nature(*l) : nInconnue;
    if (n == attendue)
        return l;
    if (n == nInconnue)
        echec.erreur = QStringLiteral("%1 n'est pas un fichier de cinétique ni de série "
                                      "Beer-Lambert écrit par ce programme.")
                           .arg(Nom(nom));
    else if (n == nBeer)
        echec.erreur =
            QStringLiteral("%1 contient une série Beer-Lambert, pas une cinétique.").arg(Nom(nom));
    else
        echec.erreur =
            QStringLiteral("%1 contient une cinétique, pas une série Beer-Lambert.").arg(Nom(nom));
    // Only the message is set, so valeur stays empty and Lit can return echec as the failure.
    return std::nullopt;
}

QString MessageAbime(const QString& nom, const EAbime& e)
{
    return QStringLiteral("%1 est incomplet ou abîmé (%2) : il n'a pas été relu.")
        .arg(Nom(nom), e.raison);
}

void CinetiqueTexte(TLignes& l, TCinetiqueRelue& r)
{
    // The rest of the heading after "Cinétique avec " is the instrument's name.
    r.instrument = l.Prend().mid(DebutCinetiqueTexte.size());
    l.Attend(QStringLiteral("t\tA"));
    // The unit line holds "s" and an empty unit for A.
    l.Attend(QStringLiteral("s\t"));
    // Points run until the end, an empty line (which opens the markers) or the parameter line.
    while (!l.Fin() && !l.Courante().isEmpty() && l.Courante() != ValeurConst) {
        // Checked before each new point: once MaxIndiceVecteur+1 points are held, one more is
        // refused. This is the same count that Borne allows in the .kv3 writer.
        if (qint32(r.t.size()) > MaxIndiceVecteur)
            l.Abime(QStringLiteral("plus de %1 points").arg(MaxIndiceVecteur + 1));
        l.Paire(u'\t', r.t, r.a);
    }
    // After the empty line, "REPERE" and at least one marker must follow. Markers stop at the
    // parameter line or at the end.
    if (!l.Fin() && l.Courante().isEmpty()) {
        l.Prend();
        l.Attend(QStringLiteral("REPERE"));
        while (!l.Fin() && l.Courante() != ValeurConst)
            r.reperes << l.Repere();
        if (r.reperes.isEmpty())
            l.Abime(QStringLiteral("repère attendu"));
    }
    // Only the parameter's value exists in this layout, so its name, unit and meaning stay empty.
    if (l.Suivante(ValeurConst)) {
        l.Prend();
        r.parametres.avecConstante = true;
        r.parametres.ValeurConst = l.Prend();
    }
}

void CinetiqueKV3(TLignes& l, TCinetiqueRelue& r)
{
    r.kv3 = true;
    l.Attend(EnteteKV3);
    for (const QString& v : VariablesCinetique)
        l.Attend(v);
    TValeursConstante& c = r.parametres;
    // The parameter's head block is recognised by its first title. When present, the page must
    // later carry "&1 VALEUR CONST" as well.
    if (l.Suivante(QStringLiteral("£1 NOM CONST"))) {
        c.avecConstante = true;
        l.Prend();
        c.NomConst = l.Prend();
        l.Attend(QStringLiteral("£1 UNITE CONST"));
        c.UniteConst = l.Prend();
        l.Attend(QStringLiteral("£1 SIGNIF CONST"));
        c.SignifConst = l.Prend();
    }
    l.Attend(QStringLiteral("£1 ACQUISITION"));
    r.executable = l.Prend();
    l.Attend(QStringLiteral("£1 PAGE COMMENT"));
    // The page comment is kept both in commentaire and in the parameters, where PageKV3Cinetique
    // reads it.
    r.commentaire = c.Commentaire = l.Prend();
    // The count is capped as Borne caps it on writing, so a larger count counts as damage.
    const qint32 n = l.Compte(QStringLiteral("VALEUR VAR"), MaxIndiceVecteur + 1);
    for (qint32 i = 0; i < n; ++i)
        l.Paire(u' ', r.t, r.a);
    if (c.avecConstante) {
        l.Attend(ValeurConst);
        c.ValeurConst = l.Prend();
    }
    // Anything left after the values must be a marker block announcing at least one marker. Any
    // other line fails inside Compte.
    if (!l.Fin()) {
        const qint32 k = l.Compte(QStringLiteral("REPERE"), MaxIndiceVecteur + 1);
        if (k == 0)
            l.Abime(QStringLiteral("repère attendu"));
        for (qint32 i = 0; i < k; ++i)
            r.reperes << l.Repere();
    }
}

void BeerTexte(TLignes& l, TBeerRelue& r)
{
    r.dateHeure = l.Prend().mid(DebutBeer.size());
    // Reads three two-column lines (symbols, then units, then meanings), with the abscissa first.
    std::tie(r.abscisse.nom, r.ordonnee.nom) = l.Colonnes();
    std::tie(r.abscisse.unite, r.ordonnee.unite) = l.Colonnes();
    std::tie(r.abscisse.signif, r.ordonnee.signif) = l.Colonnes();
    // Every remaining line is a point, so an empty line fails with "deux nombres attendus".
    while (!l.Fin()) {
        if (qint32(r.x.size()) > MaxIndiceVecteur)
            l.Abime(QStringLiteral("plus de %1 points").arg(MaxIndiceVecteur + 1));
        l.Paire(u'\t', r.x, r.y);
    }
}

void BeerKV3(TLignes& l, TBeerRelue& r)
{
    r.kv3 = true;
    l.Attend(EnteteKV3);
    // Reads a title and the two lines under it, abscissa first, in the order Variables writes
    // them.
    const auto deux = [&l](const QString& bloc, QString& a, QString& b) {
        l.Attend(bloc);
        a = l.Prend();
        b = l.Prend();
    };
    deux(QStringLiteral("£2 NOM VAR"), r.abscisse.nom, r.ordonnee.nom);
    deux(QStringLiteral("£2 UNITE VAR"), r.abscisse.unite, r.ordonnee.unite);
    deux(QStringLiteral("£2 SIGNIF VAR"), r.abscisse.signif, r.ordonnee.signif);
    l.Attend(QStringLiteral("£1 ACQUISITION"));
    r.executable = l.Prend();
    l.Attend(QStringLiteral("£1 PAGE COMMENT"));
    const QString titre = l.Prend();
    // The comment must start with the writer's prefix; the prefix is trimmed only for the message.
    if (!titre.startsWith(DebutBeer))
        l.Abime(QStringLiteral("« %1 » attendu").arg(DebutBeer.trimmed()));
    r.dateHeure = titre.mid(DebutBeer.size());
    const qint32 n = l.Compte(QStringLiteral("VALEUR VAR"), MaxIndiceVecteur + 1);
    for (qint32 i = 0; i < n; ++i)
        l.Paire(u' ', r.x, r.y);
}

template <class T>
TResultat<T> Lit(const QByteArray& octets, const QString& nom, TNature nature,
                 void (*texte)(TLignes&, T&), void (*kv3)(TLignes&, T&))
{
    TResultat<T> resultat;
    std::optional<QStringList> lignes = LignesDeNature(octets, nom, nature, resultat);
    if (!lignes)
        return resultat;
    // LignesDeNature accepted a nature, so at least one line exists; the layout is chosen by
    // whether that first line is the .kv3 header.
    const bool enKV3 = lignes->first() == EnteteKV3;
    TLignes l(std::move(*lignes));
    T r;
    try {
        (enKV3 ? kv3 : texte)(l, r);
        // Called after the parser, so extra lines after a complete file also count as damage.
        l.FinAttendue();
    } catch (const EAbime& e) {
        // r is dropped along with whatever it holds, so a damaged file never yields partial data.
        return TResultat<T>::Echec(MessageAbime(nom, e));
    }
    resultat.valeur = std::move(r);
    return resultat;
}

template <class T>
TResultat<T> LitFichier(const QString& nom, TResultat<T> (*lit)(const QByteArray&, const QString&))
{
    const TResultat<QByteArray> octets = LitOctetsBornes(nom, TailleMaxiDonnees);
    if (!octets)
        return TResultat<T>::Echec(octets.erreur);
    return lit(*octets.valeur, nom);
}

} // namespace

TResultat<QByteArray> LitOctetsBornes(const QString& nom, qint64 tailleMaxi)
{
    const QFileInfo info(nom);
    if (!info.exists())
        return TResultat<QByteArray>::Echec(QStringLiteral("%1 n'existe pas.").arg(Nom(nom)));
    if (!info.isFile())
        return TResultat<QByteArray>::Echec(
            QStringLiteral("%1 n'est pas un fichier.").arg(Nom(nom)));
    // The size is refused before opening. The message rounds down to whole megabytes: 3 500 000
    // bytes shows as 3.
    if (info.size() > tailleMaxi)
        return TResultat<QByteArray>::Echec(
            QStringLiteral("%1 est trop gros (%2 Mo) pour être un fichier de ce programme.")
                .arg(Nom(nom))
                .arg(info.size() >> 20));
    QFile f(nom);
    if (!f.open(QIODevice::ReadOnly))
        return TResultat<QByteArray>::Echec(
            QStringLiteral("%1 ne peut pas être lu : %2").arg(Nom(nom), f.errorString()));
    // A file that grew since the size was read is still read no further than the cap.
    QByteArray octets = f.read(tailleMaxi + 1);
    // Exactly tailleMaxi bytes is still accepted; reading one byte more means the file grew past
    // the cap.
    if (octets.size() > tailleMaxi)
        return TResultat<QByteArray>::Echec(
            QStringLiteral("%1 est trop gros pour être un fichier de ce programme.").arg(Nom(nom)));
    // An empty erreur marks success.
    return {std::move(octets), {}};
}

TResultat<TCinetiqueRelue> LitCinetiqueOctets(const QByteArray& octets, const QString& nom)
{
    return Lit<TCinetiqueRelue>(octets, nom, nCinetique, CinetiqueTexte, CinetiqueKV3);
}

TResultat<TBeerRelue> LitBeerOctets(const QByteArray& octets, const QString& nom)
{
    return Lit<TBeerRelue>(octets, nom, nBeer, BeerTexte, BeerKV3);
}

TResultat<TCinetiqueRelue> LitCinetique(const QString& nom)
{
    return LitFichier<TCinetiqueRelue>(nom, LitCinetiqueOctets);
}

TResultat<TBeerRelue> LitBeer(const QString& nom)
{
    return LitFichier<TBeerRelue>(nom, LitBeerOctets);
}

} // namespace kelvor
