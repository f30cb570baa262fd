/*
 * Builds the lines of the companion program's .kv3 file: a fixed header, title blocks each
 * followed by one line per variable, the acquiring program, then a page. The page holds the
 * comment, a "&n VALEUR VAR" count followed by n lines of "x y", and optionally the parameter's
 * value and a counted list of markers. Kinetics files are built in two calls, head then page;
 * Beer-Lambert files in one, with no parameter or markers. relecture.cpp reads this exact layout
 * back, so any change to titles, order or separators must be matched there.
 */
#include "exchange/fichierkv3.h"

#include "util/dialogues.h"
#include "util/nomfichier.h"

#include <algorithm>

namespace kelvor {

const QString TitreSauvegardeDonnees = QStringLiteral("Sauvegarde données");
const QString FiltreSauvegardeDonnees =
    QStringLiteral("Kurvalis (*.kv3)|*.kv3|Tableur ASCII (*.txt)|*.txt");
const QString ExtensionKV3 = QStringLiteral("KV3");

namespace {

// Must stay equal to EnteteKV3 in relecture.cpp, which recognises the .kv3 layout by this first
// line.
const QString Entete = QStringLiteral("MERIDANE KURVALIS WINDOWS 1.0");

qint32 Borne(qint32 n)
{
    // Limits the point count to 0..MaxIndiceVecteur+1, so the loops read indices
    // 0..MaxIndiceVecteur at most and the count written in "&n VALEUR VAR" matches the lines that
    // follow. For example, n = -3 writes "&0 VALEUR VAR" and no points.
    return std::clamp<qint32>(n, 0, MaxIndiceVecteur + 1);
}

void Variables(QStringList& l, const TVariable& a, const TVariable& b)
{
    // Each title is followed by the first variable's text, then the second's. UneLigne keeps each
    // text on one line, because the reader takes exactly one line per text.
    l << QStringLiteral("£2 NOM VAR") << UneLigne(a.nom) << UneLigne(b.nom);
    l << QStringLiteral("£2 UNITE VAR") << UneLigne(a.unite) << UneLigne(b.unite);
    l << QStringLiteral("£2 SIGNIF VAR") << UneLigne(a.signif) << UneLigne(b.signif);
}

void Acquisition(QStringList& l, const QString& executable)
{
    l << QStringLiteral("£1 ACQUISITION") << executable;
}

} // namespace

QString ChoisitFichierDonnees(const QString& nomFenetre, const QString& dernier)
{
    return ChoisitFichierSauve(gfDonnees, TitreSauvegardeDonnees, FiltreSauvegardeDonnees, ExtensionKV3,
                               nomFenetre, dernier);
}

bool EstNomKV3(const QString& nom)
{
    return nom.endsWith(QLatin1String(".KV3"), Qt::CaseInsensitive);
}

QString NombreKV3(double x)
{
    return FormatGeneral(x, 7, 2, SeparateurDecimal());
}

QStringList EnteteKV3Cinetique(const QString& executable, const TValeursConstante& c)
{
    QStringList l{Entete};
    // The kinetics variables are fixed. relecture.cpp recognises a kinetics .kv3 by exactly these
    // nine lines after the header.
    Variables(l, {QStringLiteral("t"), QStringLiteral("s"), QStringLiteral("durée")},
              {QStringLiteral("A"), QString(), QStringLiteral("Absorbance")});
    // The three parameter blocks are written only when the parameter goes with the data. The
    // page's "&1 VALEUR CONST" follows the same flag, and the reader expects both or neither.
    if (c.avecConstante) {
        l << QStringLiteral("£1 NOM CONST") << UneLigne(c.NomConst);
        l << QStringLiteral("£1 UNITE CONST") << UneLigne(c.UniteConst);
        l << QStringLiteral("£1 SIGNIF CONST") << UneLigne(c.SignifConst);
    }
    Acquisition(l, executable);
    return l;
}

QStringList PageKV3Cinetique(const TValeursConstante& c, const QString& instrument,
                             const QString& dateHeure, const Vecteur& x, const Vecteur& y,
                             qint32 n, const ListeReperes& reperes)
{
    QStringList l;
    l << QStringLiteral("£1 PAGE COMMENT");
    l << (c.Commentaire.isEmpty()
              ? QStringLiteral("Suivi de cinétique par spectro ") + instrument + dateHeure
              : UneLigne(c.Commentaire));
    const qint32 nb = Borne(n);
    l << QStringLiteral("&%1 VALEUR VAR").arg(nb);
    for (qint32 i = 0; i < nb; ++i)
        l << NombreKV3(x[i]) + ' ' + NombreKV3(y[i]);
    if (c.avecConstante)
        l << QStringLiteral("&1 VALEUR CONST") << UneLigne(c.ValeurConst);
    if (!reperes.isEmpty()) {
        // The marker block is left out when there are no markers, because the reader refuses a
        // marker count of zero.
        l << QStringLiteral("&%1 REPERE").arg(reperes.size());
        for (const TRepereTexte& r : reperes)
            l << NombreKV3(r.Valeur) + '\t' + UneLigne(r.Text);
    }
    return l;
}

QStringList FichierKV3Beer(const QString& executable, const QString& dateHeure,
                           const TVariable& abscisse, const TVariable& ordonnee,
                           const Vecteur& x, const Vecteur& y, qint32 n)
{
    QStringList l{Entete};
    Variables(l, abscisse, ordonnee);
    Acquisition(l, executable);
    // The reader requires this prefix and takes the rest of the line as the date and time.
    l << QStringLiteral("£1 PAGE COMMENT") << QStringLiteral("Loi de Beer-Lambert ") + dateHeure;
    const qint32 nb = Borne(n);
    l << QStringLiteral("&%1 VALEUR VAR").arg(nb);
    for (qint32 i = 0; i < nb; ++i)
        l << ReelToStrPoint(x[i]) + ' ' + ReelToStrPoint(y[i]);
    return l;
}

} // namespace kelvor
