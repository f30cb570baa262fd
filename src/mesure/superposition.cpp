/*
 * Keeps the list of spectra drawn together, with the current one at index 0 when present and the
 * kept or added ones after it, and gives each non-current entry the first palette style still
 * unused. Names pass through NomLibre on every insertion or rename, so no two entries share one.
 * Place caps the others at NbreMaxi - 1, so the current spectrum's slot is never taken. The file
 * also derives a file name root from the user's sample name, and the grid step of a stored curve.
 */
#include "mesure/superposition.h"

#include <QRegularExpression>

#include <algorithm>
#include <array>
#include <cmath>
#include <numeric>

namespace kelvor {

namespace {

// One drawing style per non-current place: its colour and its dash pattern.
struct TStyle
{
    QRgb couleur;
    Qt::PenStyle tirets;
};

// Dark colours that stay apart from the wavelength colours of the current spectrum, each
// with its own dash so that a printout in grey still tells them apart.
constexpr std::array<TStyle, TSuperposition::NbreMaxi - 1> Palette = {{
    {0xFF000000, Qt::DashLine},
    {0xFF1F4E9C, Qt::DotLine},
    {0xFFB03A2E, Qt::DashDotLine},
    {0xFF117A65, Qt::DashDotDotLine},
    {0xFF7D3C98, Qt::DashLine},
    {0xFF935116, Qt::DotLine},
    {0xFF566573, Qt::DashDotLine},
}};

QString MessagePlein()
{
    // The count comes from NbreMaxi, so the message names 8 spectra.
    return QStringLiteral("Le graphe montre déjà %1 spectres : retirez-en un avant d'en ajouter un autre.")
        .arg(TSuperposition::NbreMaxi);
}

} // namespace

QString NomSpectreHeure(const QTime& heure)
{
    // Seconds since midnight feed TexteHeures: 14:03:27 gives 50607.
    return QStringLiteral("Spectre ") + TexteHeures(heure.msecsSinceStartOfDay() / 1000);
}

void TSuperposition::DefinitCourant(const QString& nom, const Vecteur& y, qint32 debut, qint32 fin)
{
    nomCourant_ = nom;
    nomDonne_ = false;
    // With a current entry already at index 0, its own name is left out of the uniqueness test;
    // without one, -1 leaves nothing out, since the new entry is not yet in the list.
    TCourbeSpectre c{NomLibre(nom, AvecCourant() ? 0 : -1), y, debut, fin, true, QColor(), Qt::SolidLine, true};
    if (AvecCourant())
        courbes_.front() = std::move(c);
    else
        courbes_.prepend(std::move(c));
    // A new current spectrum has not been kept yet, so Garde and Gardable accept it again; the
    // nomDonne_ reset above drops any user name of the previous one.
    courantGarde_ = false;
}

bool TSuperposition::AvecCourant() const
{
    return !courbes_.isEmpty() && courbes_.front().courant;
}

QString TSuperposition::NomLibre(const QString& nom, qsizetype sauf) const
{
    const auto pris = [&](const QString& n) {
        for (qsizetype i = 0; i < courbes_.size(); ++i)
            if (i != sauf && courbes_[i].nom == n)
                return true;
        return false;
    };
    QString libre = nom;
    // Suffixes start at 2: with "Blanc" and "Blanc (2)" both taken, the result is "Blanc (3)".
    for (int k = 2; pris(libre); ++k)
        libre = nom + QStringLiteral(" (%1)").arg(k);
    return libre;
}

// With NbreMaxi 8, a seventh other is refused whether or not a current spectrum exists: 8 entries
// minus 1 and 7 entries minus 0 both give 7, which is not below 7.
bool TSuperposition::Place(QString* erreur) const
{
    // The current spectrum's place stays free even before the first scan.
    if (courbes_.size() - (AvecCourant() ? 1 : 0) < NbreMaxi - 1)
        return true;
    if (erreur)
        *erreur = MessagePlein();
    return false;
}

void TSuperposition::AjouteAutre(TCourbeSpectre c)
{
    // The first style no spectrum on the graph wears, so a removed one's style comes back.
    const auto libre = std::find_if(Palette.begin(), Palette.end(), [this](const TStyle& s) {
        return std::none_of(courbes_.begin(), courbes_.end(), [&s](const TCourbeSpectre& k) {
            return !k.courant && k.couleur.rgba() == s.couleur;
        });
    });
    // The colour of the incoming entry is replaced, so a kept copy of the current spectrum wears a
    // palette style rather than wavelength colours; its data and visibility stay as given.
    c.courant = false;
    // Stored through fromRgba, so the rgba() comparison above matches this entry later.
    c.couleur = QColor::fromRgba(libre->couleur);
    c.tirets = libre->tirets;
    courbes_.append(std::move(c));
}

bool TSuperposition::Garde(QString* erreur)
{
    // Refused when there is no current spectrum, or when it was kept since it became current; the
    // message tells which.
    if (!AvecCourant() || courantGarde_) {
        if (erreur)
            *erreur = AvecCourant() ? QStringLiteral("Ce spectre est déjà gardé.")
                                    : QStringLiteral("Aucun spectre à garder.");
        return false;
    }
    if (!Place(erreur))
        return false;
    // The kept copy stays on the graph under the scan's name; the current one, soon
    // replaced, takes the suffix meanwhile.
    AjouteAutre(courbes_.front());
    // Example: the copy appended at the end keeps "Spectre 14:03:27", so NomLibre, skipping only
    // index 0, finds that name taken and the current one becomes "Spectre 14:03:27 (2)".
    courbes_.front().nom = NomLibre(nomCourant_, 0);
    courantGarde_ = true;
    return true;
}

bool TSuperposition::Ajoute(const QString& nom, const Vecteur& y, qint32 debut, qint32 fin,
                            QString* erreur)
{
    if (!Place(erreur))
        return false;
    TCourbeSpectre c;
    // -1 because the new entry is not in the list yet; its colour and dash come from AjouteAutre.
    c.nom = NomLibre(nom, -1);
    c.y = y;
    c.debut = debut;
    c.fin = fin;
    AjouteAutre(std::move(c));
    return true;
}

void TSuperposition::Renomme(qsizetype i, const QString& nom)
{
    // simplified trims the ends and collapses inner runs of whitespace, so a name of spaces only
    // counts as empty.
    const QString propre = nom.simplified();
    if (i < 0 || i >= courbes_.size() || propre.isEmpty())
        return;
    courbes_[i].nom = NomLibre(propre, i);
    if (courbes_[i].courant) {
        // The unsuffixed name is kept, so NomEchantillon and a later Garde start from what the
        // user typed.
        nomCourant_ = propre;
        nomDonne_ = true;
    }
}

void TSuperposition::Remplace(const TCourbeSpectre* courant, const QList<TCourbeSpectre>& autres)
{
    // All state is cleared first, so AvecCourant is false and DefinitCourant prepends the current
    // entry.
    courbes_.clear();
    courantGarde_ = false;
    nomCourant_.clear();
    nomDonne_ = false;
    if (courant)
        DefinitCourant(courant->nom, courant->y, courant->debut, courant->fin);
    for (TCourbeSpectre c : autres) {
        // Each name is made unique against the entries placed before it, and AjouteAutre hands out
        // palette styles in order; the visibility read from autres is left as it is.
        c.nom = NomLibre(c.nom, -1);
        AjouteAutre(std::move(c));
    }
}

void TSuperposition::DefinitVisible(qsizetype i, bool visible)
{
    if (i >= 0 && i < courbes_.size())
        courbes_[i].visible = visible;
}

void TSuperposition::Retire(qsizetype i)
{
    if (i < 0 || i >= courbes_.size())
        return;
    // Removing the current entry leaves no current spectrum until the next DefinitCourant, and its
    // kept flag goes with it.
    if (courbes_[i].courant)
        courantGarde_ = false;
    courbes_.removeAt(i);
}

QString TSuperposition::TexteLegende() const
{
    QStringList lignes;
    for (const TCourbeSpectre& c : courbes_)
        lignes << (c.visible ? c.nom : c.nom + QStringLiteral(" (masqué)"));
    return lignes.join('\n');
}

QList<TCourbeSpectre> TSuperposition::Visibles() const
{
    QList<TCourbeSpectre> v;
    for (const TCourbeSpectre& c : courbes_)
        if (c.visible)
            v << c;
    return v;
}

QString RacineNomFichier(const TSuperposition& s, const QString& defaut)
{
    // The + makes each run of forbidden characters a single dash: "a//b:c" becomes "a-b-c".
    static const QRegularExpression interdits(QStringLiteral("[\\\\/:*?\"<>|\\x00-\\x1f]+"));
    const QString racine = s.NomEchantillon().replace(interdits, QStringLiteral("-"));
    // Only an empty sample name gives defaut; a name made of forbidden characters alone still
    // yields a dash.
    return racine.isEmpty() ? defaut : racine;
}

qint32 PasCourbe(const TCourbeSpectre& c, qint32 defaut)
{
    // Every measured point lies on debut + k × pas.
    qint32 pas = 0;
    // Offsets from debut feed a running gcd that starts from gcd(0, x) = x: points measured at
    // 405, 410 and 420 after a start of 400 give 5, while points at 402 and 405 give 1. The loop
    // is held within 0..MaxIndiceVecteur.
    for (qint32 lambda = std::max(c.debut, 0) + 1; lambda <= std::min<qint32>(c.fin, MaxIndiceVecteur); ++lambda)
        if (!std::isnan(c.y[lambda]))
            pas = std::gcd(pas, lambda - c.debut);
    // pas stays 0 when no point past debut is measured.
    return pas > 0 ? pas : defaut;
}

} // namespace kelvor
