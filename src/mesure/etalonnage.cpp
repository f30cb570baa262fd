#include "mesure/etalonnage.h"

#include "instrument/inifile.h"
#include "mesure/droite.h"
#include "mesure/incertitude.h"
#include "util/labutil.h"

#include <algorithm>
#include <cmath>

namespace kelvor {

const QString AvertMoinsDeTrois = QStringLiteral("moins de 3 étalons : étalonnage peu sûr");
const QString AvertOrigine =
    QStringLiteral("la droite ne passe pas par l'origine : vérifier le blanc");
const QString AvertPenteContraire = QStringLiteral(
    "les absorbances diminuent quand la concentration augmente : la pente positive ne suit "
    "pas les points");

namespace {

constexpr double Nan = TEtalonnage::Nan;
constexpr double ConcMinEtalon = 1e-9;
constexpr double AbsMinEtalon = 0.001;
// Residuals below this fraction of the largest absorbance are the rounding of the sums,
// not a misfit: an exactly linear series gets s = 0 and names no suspect.
constexpr double BruitRelatif = 1e-12;
// Lists of points in a warning stop after this many numbers.
constexpr int NumerosMax = 5;

const QString SectionBeer = QStringLiteral("Beer");
const QString CleAjustement = QStringLiteral("Ajustement");

// "point 4", "points 2 et 4", "points 1, 2, 3, 4, 5 et 7 autres"; numbers are 1-based.
QString Designation(const QString& nom, const std::vector<qint32>& indices)
{
    const qsizetype total = qsizetype(indices.size());
    QString s = nom;
    if (total > 1)
        s += QLatin1Char('s');
    const qsizetype montres = total > NumerosMax ? NumerosMax : total;
    for (qsizetype k = 0; k < montres; ++k) {
        if (k > 0)
            s += k == total - 1 ? QStringLiteral(" et") : QStringLiteral(",");
        s += QLatin1Char(' ') + QString::number(indices[k] + 1);
    }
    if (total > montres)
        s += QStringLiteral(" et %1 autres").arg(total - montres);
    return s;
}

// The least-squares line of the fit's model over the standards that take part: through
// the origin for both fits through the origin, the ratio of sums included.
TDroite DroiteModele(TAjustement aj, const std::vector<double>& c, const std::vector<double>& a,
                     const std::vector<qint32>& etalons)
{
    std::vector<double> x, y;
    x.reserve(etalons.size());
    y.reserve(etalons.size());
    for (qint32 i : etalons) {
        x.push_back(c[i]);
        y.push_back(a[i]);
    }
    return aj == ajAffine ? DroiteAffine(x, y) : DroiteOrigine(x, y);
}

// The fit's line; slope NaN and the reason in French when none exists.
struct TLigneEtalon
{
    double pente = Nan;
    double ordonnee = 0;
    QString raison;
};

TLigneEtalon Ligne(TAjustement aj, const TDroite& modele)
{
    const TSommesDroite& t = modele.sommes;
    TLigneEtalon d;
    if (t.n == 0) {
        d.raison = aj == ajRapportSommes
                       ? QStringLiteral("aucun étalon de concentration et d'absorbance positives")
                       : QStringLiteral("aucun étalon");
        return d;
    }
    if (!t.Finies()) {
        d.raison = QStringLiteral("concentrations ou absorbances trop grandes pour le calcul");
        return d;
    }
    switch (aj) {
    case ajRapportSommes:
        // Ratio of the sums, not a least-squares fit: every standard weighs by its size.
        d.pente = t.sommeY / t.sommeX;
        break;
    case ajOrigine:
        if (modele.valide)
            d.pente = modele.pente;
        else
            d.raison = QStringLiteral("seul le blanc (c = 0) a été mesuré");
        break;
    case ajAffine:
        if (t.n < 2)
            d.raison = QStringLiteral("une droite affine demande au moins 2 étalons");
        else if (!modele.valide)
            d.raison = QStringLiteral("tous les étalons ont la même concentration : la pente "
                                      "ne peut pas être calculée");
        else {
            d.pente = modele.pente;
            d.ordonnee = modele.ordonnee;
        }
        break;
    }
    if (std::isfinite(d.pente) && !(d.pente > 0))
        d.raison = QStringLiteral("la pente ajustée n'est pas positive : l'absorbance ne croît "
                                  "pas avec la concentration");
    return d;
}

// Regularised incomplete beta function I_x(a, b) by its continued fraction (modified
// Lentz), on the side of x where it converges fast.
double BetaIncomplete(double x, double a, double b)
{
    if (x <= 0)
        return 0;
    if (x >= 1)
        return 1;
    if (x > (a + 1) / (a + b + 2))
        return 1 - BetaIncomplete(1 - x, b, a);
    const double lnFacteur = std::lgamma(a + b) - std::lgamma(a) - std::lgamma(b)
                             + a * std::log(x) + b * std::log1p(-x);
    constexpr double Minuscule = 1e-300;
    double c = 1, d = 1 - (a + b) * x / (a + 1);
    d = 1 / (std::fabs(d) < Minuscule ? Minuscule : d);
    double f = d;
    for (int m = 1; m <= 300; ++m) {
        for (int pair = 0; pair < 2; ++pair) {
            const double num = pair == 0 ? m * (b - m) * x / ((a + 2 * m - 1) * (a + 2 * m))
                                         : -(a + m) * (a + b + m) * x / ((a + 2 * m) * (a + 2 * m + 1));
            d = 1 + num * d;
            d = 1 / (std::fabs(d) < Minuscule ? Minuscule : d);
            c = 1 + num / c;
            if (std::fabs(c) < Minuscule)
                c = Minuscule;
            f *= c * d;
            if (pair == 1 && std::fabs(c * d - 1) < 1e-15)
                return std::exp(lnFacteur) * f / a;
        }
    }
    return std::exp(lnFacteur) * f / a;
}

// P(T ≤ t) for Student's t with ddl degrees of freedom, t ≥ 0.
double RepartitionStudent(double t, qint32 ddl)
{
    return 1 - 0.5 * BetaIncomplete(ddl / (ddl + t * t), ddl / 2.0, 0.5);
}

// Outliers by the externally studentised residual of the least-squares line of the
// fit's model (A = k·c for both fits through the origin, A = k·c + b for the affine
// one): tᵢ = eᵢ / (s₍ᵢ₎·√(1 − hᵢᵢ)), with hᵢᵢ the leverage and s₍ᵢ₎ the residual
// deviation of the line fitted without point i. For Gaussian noise tᵢ follows Student's
// t with n − p − 1 degrees of freedom exactly, so comparing |tᵢ| with its quantile
// 1 − α/(2n) (Bonferroni over the n points) names a point of a clean series in at most
// α of them. The closed forms of s₍ᵢ₎ and hᵢᵢ make the n refits cost O(n).
std::vector<qint32> Suspects(const TDroite& modele, const std::vector<double>& c,
                             const std::vector<double>& a, const std::vector<qint32>& etalons,
                             double bruit)
{
    std::vector<qint32> suspects;
    const TSommesDroite& t = modele.sommes;
    const qint32 ddl = modele.ddl - 1;
    if (!modele.valide || ddl < DdlMiniSuspect)
        return suspects;
    const double quantile = QuantileStudent(1 - RisqueSuspect / (2.0 * t.n), ddl);
    for (qint32 i : etalons) {
        const double h = modele.origine
                             ? c[i] * c[i] / t.sommeX2
                             : 1.0 / t.n + (c[i] - t.moyenneX) * (c[i] - t.moyenneX) / t.sxx;
        if (!(h < 1))
            continue;
        const double e = a[i] - modele.ordonnee - modele.pente * c[i];
        // Deleted residual: how far the point lies from the line the others give.
        const double ecart = e / (1 - h);
        const double sAutres = std::sqrt(std::max(modele.sce - e * e / (1 - h), 0.0) / ddl);
        if (std::fabs(ecart) > bruit && std::fabs(e) > quantile * sAutres * std::sqrt(1 - h))
            suspects.push_back(i);
    }
    return suspects;
}

QStringList Avertissements(const TEtalonnage& e, const std::vector<qint32>& etalons,
                           const TDroite& modele, double bruit)
{
    QStringList l;
    if (e.n < 3)
        l << AvertMoinsDeTrois;

    // Only a fit through the origin can rise on falling points; an affine one then has
    // no line at all and says so.
    if (e.valide && e.n >= 2 && modele.sommes.sxy < 0)
        l << AvertPenteContraire;

    const std::vector<qint32> suspects = Suspects(modele, e.conc, e.abs, etalons, bruit);
    if (!suspects.empty())
        l << Designation(QStringLiteral("point"), suspects)
                 + (suspects.size() > 1 ? QStringLiteral(" suspects") : QStringLiteral(" suspect"));

    if (e.ajustement == ajAffine && e.valide && std::fabs(e.ordonnee) > 2 * e.uOrdonnee)
        l << AvertOrigine;

    // Absorbances beyond the linear range, standards and unknowns alike.
    const auto auDessus = [&](double seuil, double plafond) {
        std::vector<qint32> points, inconnus;
        for (qint32 i : etalons)
            if (e.abs[i] > seuil && !(e.abs[i] > plafond))
                points.push_back(i);
        for (qint32 j = 0; j < qint32(e.absInconnus.size()); ++j)
            if (e.absInconnus[j] > seuil && !(e.absInconnus[j] > plafond))
                inconnus.push_back(j);
        QStringList qui;
        if (!points.empty())
            qui << Designation(QStringLiteral("point"), points);
        if (!inconnus.empty())
            qui << Designation(QStringLiteral("inconnu"), inconnus);
        return qui.join(QStringLiteral(", "));
    };
    const QString auDela = auDessus(2, HUGE_VAL);
    if (!auDela.isEmpty())
        l << QStringLiteral("absorbance au-dessus de %1 (%2) : au-delà de ce que l'appareil "
                            "mesure bien").arg(TexteFixe(2, 1), auDela);
    const QString nonLineaire = auDessus(1, 2);
    if (!nonLineaire.isEmpty())
        l << QStringLiteral("absorbance au-dessus de %1 (%2) : linéarité douteuse")
                 .arg(TexteFixe(1, 1), nonLineaire);

    if (e.valide) {
        // A reading is itself uncertain by s: an unknown read at a standard's absorbance,
        // or within 2 s of the range, is inside it. Without s, only the rounding counts.
        const double marge = std::isnan(e.s) ? 1e-9 * (e.aMax - e.aMin) : 2 * e.s;
        std::vector<qint32> dehors;
        for (qint32 j = 0; j < qint32(e.absInconnus.size()); ++j) {
            const double aj = e.absInconnus[j];
            if (aj < e.aMin - marge || aj > e.aMax + marge)
                dehors.push_back(j);
        }
        if (!dehors.empty())
            l << Designation(QStringLiteral("inconnu"), dehors)
                     + QStringLiteral(" hors gamme étalonnée");
    }
    return l;
}

} // namespace

QString NomAjustement(TAjustement a)
{
    switch (a) {
    case ajOrigine:
        return QStringLiteral("Moindres carrés par l'origine");
    case ajAffine:
        return QStringLiteral("Droite affine");
    case ajRapportSommes:
        break;
    }
    return QStringLiteral("Rapport des sommes (ΣA/Σc)");
}

TAjustement LitAjustement(const TIniFile& ini)
{
    const qint32 v = ini.ReadInteger(SectionBeer, CleAjustement, ajRapportSommes);
    return v >= ajRapportSommes && v <= ajAffine ? TAjustement(v) : ajRapportSommes;
}

void EcritAjustement(TIniFile& ini, TAjustement a)
{
    ini.WriteInteger(SectionBeer, CleAjustement, a);
}

bool EtalonQualifie(double c, double a, TAjustement ajustement)
{
    if (ajustement == ajRapportSommes)
        return c > ConcMinEtalon && a > AbsMinEtalon;
    return std::isfinite(c) && c >= 0 && std::isfinite(a);
}

double QuantileStudent(double p, qint32 ddl)
{
    // Bisection on t, the distribution function being monotonic, once doubling has
    // bracketed the quantile.
    double bas = 0, haut = 1;
    while (RepartitionStudent(haut, ddl) < p && haut < 1e12)
        haut *= 2;
    for (int i = 0; i < 200 && haut - bas > 1e-12 * haut; ++i) {
        const double milieu = 0.5 * (bas + haut);
        (RepartitionStudent(milieu, ddl) < p ? bas : haut) = milieu;
    }
    return 0.5 * (bas + haut);
}

QString UnitePente(const QString& unite)
{
    const QString u = unite.trimmed();
    if (u.isEmpty())
        return {};
    const QStringList parts = u.split(QLatin1Char('/'));
    if (parts.size() == 2 && !parts[0].trimmed().isEmpty() && !parts[1].trimmed().isEmpty())
        return parts[1].trimmed() + QLatin1Char('/') + parts[0].trimmed();
    const bool mot = std::none_of(u.begin(), u.end(), [](QChar ch) {
        return ch.isSpace() || QStringLiteral("/.·*^()").contains(ch);
    });
    return mot ? QStringLiteral("1/") + u : QStringLiteral("1/(") + u + QLatin1Char(')');
}

double TEtalonnage::Absorbance(double c) const
{
    return pente * c + ordonnee;
}

double TEtalonnage::Concentration(double a) const
{
    return valide ? (a - ordonnee) / pente : Nan;
}

double TEtalonnage::Incertitude(double c) const
{
    // Inverse prediction from one reading of the unknown, c = (A − b)/k, to first order:
    // u(c)² = (s² + Var(b̂ + k̂·c))/k², with the variance of each fit's own estimates.
    //   affine:          u(c) = (s/k)·√(1 + 1/n + (c − c̄)²/Σ(cᵢ − c̄)²)
    //                    (EURACHEM/CITAC Guide "Quantifying Uncertainty in Analytical
    //                    Measurement", 3rd ed., 2012, E.4; ISO 8466-1)
    //   least squares through the origin, k = ΣcA/Σc², Var(k) = σ²/Σc²:
    //                    u(c) = (s/k)·√(1 + c²/Σcᵢ²)
    //                    (Draper & Smith, "Applied Regression Analysis", 3rd ed., the line through the origin)
    //   ratio of sums, k = ΣA/Σc, a sum of n readings over a constant, Var(k) = n·σ²/(Σc)²:
    //                    u(c) = (s/k)·√(1 + n·c²/(Σcᵢ)²)
    if (!valide || std::isnan(s) || std::isnan(c))
        return Nan;
    switch (ajustement) {
    case ajAffine:
        return s / pente * std::sqrt(1 + 1.0 / n + (c - moyenneC) * (c - moyenneC) / sxx);
    case ajOrigine:
        return s / pente * std::sqrt(1 + c * c / sommeC2);
    case ajRapportSommes:
        break;
    }
    return s / pente * std::sqrt(1 + n * c * c / (sommeC * sommeC));
}

QString TEtalonnage::Equation() const
{
    if (!valide)
        return QStringLiteral("Pas d'étalonnage : ") + raison;
    QString t = QStringLiteral("A = ") + TexteNombre(pente, 4) + QStringLiteral("·")
                + grandeur.symbole;
    if (ajustement == ajAffine)
        t += (ordonnee < 0 ? QStringLiteral(" - ") : QStringLiteral(" + "))
             + TexteNombre(std::fabs(ordonnee), 4);
    const QString unite = UnitePente(grandeur.unite);
    if (!unite.isEmpty())
        t += QStringLiteral(" (pente en ") + unite + QLatin1Char(')');
    return t;
}

QString TEtalonnage::TexteInconnu(qint32 j) const
{
    if (j < 0 || j >= qint32(concInconnus.size()))
        return {};
    return TexteValeurIncertitude(concInconnus[j], uInconnus[j]);
}

QString TEtalonnage::TexteR2() const
{
    const QString nom = ajustement == ajAffine ? QStringLiteral("R²") : QStringLiteral("R² (origine)");
    if (std::isnan(r2))
        return nom + QStringLiteral(" = —");
    // Only a ratio of sums can fit worse than A = 0; a negative figure would read as
    // a mistake of the program.
    if (r2 < 0)
        return nom + QStringLiteral(" négatif : la droite suit les points moins bien que A = 0");
    return nom + QStringLiteral(" = ") + TexteFixe(r2, 4);
}

QString TEtalonnage::TextePanneau() const
{
    QStringList l;
    l << NomAjustement(ajustement) << Equation();
    if (valide)
        l << TexteR2();
    l << QStringLiteral("n = %1 étalon%2").arg(n).arg(n > 1 ? QStringLiteral("s") : QString());
    if (valide) {
        l << QStringLiteral("s = ") + (std::isnan(s) ? QStringLiteral("—") : TexteNombre(s, 2));
        // The last unknown measured; the grid holds them all.
        for (qint32 j = qint32(concInconnus.size()) - 1; j >= 0; --j) {
            if (std::isnan(concInconnus[j]))
                continue;
            QString t = grandeur.symbole + QStringLiteral(" = ") + TexteInconnu(j);
            if (!grandeur.unite.isEmpty())
                t += QLatin1Char(' ') + grandeur.unite;
            l << t + QStringLiteral(" (dernier inconnu)");
            break;
        }
    }
    for (const QString& a : avertissements)
        l << QStringLiteral("Attention, ") + a;
    return l.join(QLatin1Char('\n'));
}

namespace {

// The range: the standards, and a measured blank even where the ratio of sums leaves
// it out of its sums (its absorbance at c = 0 is what the line starts from).
void Gamme(TEtalonnage& e, std::vector<qint32> gamme)
{
    for (std::size_t i = 0; i < e.conc.size(); ++i)
        if (std::isfinite(e.conc[i]) && std::fabs(e.conc[i]) <= ConcMinEtalon
            && std::isfinite(e.abs[i]) && !e.exclus[i]
            && !EtalonQualifie(e.conc[i], e.abs[i], e.ajustement))
            gamme.push_back(qint32(i));
    if (gamme.empty())
        return;
    const auto [mini, maxi] = std::minmax_element(
        gamme.begin(), gamme.end(), [&](qint32 i, qint32 j) { return e.conc[i] < e.conc[j]; });
    e.cMin = e.conc[*mini];
    e.cMax = e.conc[*maxi];
    const auto [aBas, aHaut] = std::minmax_element(
        gamme.begin(), gamme.end(), [&](qint32 i, qint32 j) { return e.abs[i] < e.abs[j]; });
    e.aMin = e.abs[*aBas];
    e.aMax = e.abs[*aHaut];
}

// The line of the model and how well it fits the standards: R², s, u(b).
void Ajuste(TEtalonnage& e, const TDroite& modele, const std::vector<qint32>& etalons,
            double bruit)
{
    const TSommesDroite& t = modele.sommes;
    const TLigneEtalon d = Ligne(e.ajustement, modele);
    e.valide = d.raison.isEmpty();
    e.raison = d.raison;
    if (!e.valide)
        return;
    e.pente = d.pente;
    e.ordonnee = std::fabs(d.ordonnee) > bruit ? d.ordonnee : 0;
    e.aMin = std::min(e.aMin, e.Absorbance(e.cMin));
    e.aMax = std::max(e.aMax, e.Absorbance(e.cMax));
    double ssRes = 0;
    for (qint32 i : etalons) {
        const double r = e.abs[i] - e.Absorbance(e.conc[i]);
        ssRes += r * r;
    }
    if (std::sqrt(ssRes / t.n) <= bruit)
        ssRes = 0;
    const double ssTot = e.ajustement == ajAffine ? t.syy : t.sommeY2;
    if (t.n >= 2 && ssTot > 0)
        e.r2 = 1 - ssRes / ssTot;
    const double libres = e.ajustement == ajRapportSommes
                              ? t.n - 2 + t.n * t.sommeX2 / (t.sommeX * t.sommeX)
                              : double(modele.ddl);
    // 1e-9: the ratio's expectation is 0 for one standard, up to its rounding.
    if (libres > 1e-9)
        e.s = std::sqrt(ssRes / libres);
    if (e.ajustement == ajAffine)
        e.uOrdonnee = modele.UOrdonnee(e.s);
}

} // namespace

bool TEtalonnage::PrisEnCompte(std::size_t i) const
{
    return !exclus[i] && EtalonQualifie(conc[i], abs[i], ajustement);
}

TEtalonnage Etalonne(std::span<const double> c, std::span<const double> a,
                     std::span<const double> aInconnus, TAjustement ajustement,
                     const TGrandeurEtalon& grandeur, std::span<const bool> exclus)
{
    TEtalonnage e;
    e.ajustement = ajustement;
    e.grandeur = grandeur;
    const std::size_t np = std::min(c.size(), a.size());
    e.conc.assign(c.begin(), c.begin() + np);
    e.abs.assign(a.begin(), a.begin() + np);
    e.exclus.assign(np, false);
    std::copy_n(exclus.begin(), std::min(np, exclus.size()), e.exclus.begin());
    e.absInconnus.assign(aInconnus.begin(), aInconnus.end());

    std::vector<qint32> etalons;
    for (std::size_t i = 0; i < np; ++i)
        if (e.PrisEnCompte(i))
            etalons.push_back(qint32(i));
    const TDroite modele = DroiteModele(ajustement, e.conc, e.abs, etalons);
    const TSommesDroite& t = modele.sommes;
    e.n = t.n;
    e.sommeC = t.sommeX;
    e.sommeC2 = t.sommeX2;
    e.moyenneC = t.moyenneX;
    e.sxx = t.sxx;
    Gamme(e, etalons);
    double aMaxEtalons = 0;
    for (qint32 i : etalons)
        aMaxEtalons = std::max(aMaxEtalons, e.abs[i]);
    const double bruit = BruitRelatif * aMaxEtalons;
    Ajuste(e, modele, etalons, bruit);

    e.concInconnus.reserve(e.absInconnus.size());
    e.uInconnus.reserve(e.absInconnus.size());
    for (double ai : e.absInconnus) {
        const double ci = std::isnan(ai) ? TEtalonnage::Nan : e.Concentration(ai);
        e.concInconnus.push_back(ci);
        e.uInconnus.push_back(e.Incertitude(ci));
    }
    e.avertissements = Avertissements(e, etalons, modele, bruit);
    return e;
}

} // namespace kelvor
