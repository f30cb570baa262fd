#pragma once
// Calibration of a Beer-Lambert series: the line through the standards by the chosen fit,
// how well it fits, each unknown's concentration with its standard uncertainty, the
// warnings a student should see, and the texts that show them. Pure computation, so the
// window only hands in its series and shows what comes back.

#include <QString>
#include <QStringList>
#include <QtGlobal>

#include <limits>
#include <span>
#include <vector>

namespace kelvor {

class TIniFile;

// Fit of the calibration line; stored in the settings file by ordinal.
enum TAjustement { ajRapportSommes, ajOrigine, ajAffine };

// "Rapport des sommes (ΣA/Σc)", "Moindres carrés par l'origine", "Droite affine".
QString NomAjustement(TAjustement a);

// Settings: key "Ajustement" of section "Beer". A missing key or an ordinal outside the
// enumeration gives the ratio of sums, the window's behaviour before the choice existed.
TAjustement LitAjustement(const TIniFile& ini);
void EcritAjustement(TIniFile& ini, TAjustement a);

// Whether a point takes part in the fit. The ratio of sums keeps the window's rule: a
// concentration above 1e-9 and an absorbance above 0.001, so a blank adds nothing to its
// sums. The least-squares fits take every measured point of concentration 0 or more,
// the blank included: it is a standard like the others (A measured at c = 0).
bool EtalonQualifie(double c, double a, TAjustement ajustement);

// Unit of the slope for a concentration unit: "Y/X" for "X/Y" (L/mol for mol/L), "1/X"
// for a single word (1/M), "1/(X)" for anything else; empty for no unit.
QString UnitePente(const QString& unite);

// Outliers are named only when the refit without the point keeps this many degrees of
// freedom (n − 2 through the origin, n − 3 for the affine line): with one left, s rests
// on a single residual and the quantile the rule needs is 38 or more (3 standards through
// the origin, 4 affine), so it could only name a point a student would have struck out
// anyway. With two, a standard moved by 10 σ is found in about 45 % of series.
constexpr qint32 DdlMiniSuspect = 2;
// Family-wise false-alarm rate of the outlier rule on a clean series.
constexpr double RisqueSuspect = 0.05;

// Quantile p of Student's t with ddl degrees of freedom (ddl ≥ 1, 0.5 ≤ p < 1).
double QuantileStudent(double p, qint32 ddl);

// The quantity on the horizontal axis, as the window names it.
struct TGrandeurEtalon
{
    QString symbole = QStringLiteral("c");
    QString unite = QStringLiteral("mol/L");
};

// The calibration of one series, computed once by Etalonne(); every figure of the panel
// and of the report. Indices are those of the series: point i is shown as "point i+1",
// unknown j as "inconnu j+1".
struct TEtalonnage
{
    static constexpr double Nan = std::numeric_limits<double>::quiet_NaN();

    // What was fitted, as given.
    TAjustement ajustement = ajRapportSommes;
    TGrandeurEtalon grandeur;
    std::vector<double> conc;           // every point of the series, standards or not
    std::vector<double> abs;
    std::vector<bool> exclus;           // struck out by the user: listed, never fitted
    std::vector<double> absInconnus;

    // The line A = pente·c + ordonnee (ordonnee is 0 through the origin). Valid when
    // it has a positive slope; otherwise raison says why in French, no concentration
    // can be computed and the figures below keep their NaN. Residuals and an intercept
    // within 1e-12 of the largest absorbance are rounding noise and count as 0 (exact
    // data give s = 0).
    bool valide = false;
    QString raison;                     // why there is no line; empty when valide
    double pente = 0;
    double ordonnee = 0;
    qint32 n = 0;                       // standards that take part
    // Affine: 1 − SSres/Σ(A − Ā)². Through the origin: 1 − SSres/ΣA², what a spreadsheet
    // gives for a trendline forced through zero; not comparable with the affine one,
    // hence shown as "R² (origine)". NaN when the denominator is 0.
    double r2 = Nan;
    // Residual standard deviation: SSres over n − 2 for the affine line, n − 1 for least
    // squares through the origin, and over its expectation n − 2 + n·Σc²/(Σc)² for the
    // ratio of sums (whose residuals are not least-squares ones and hold more than
    // n − 1 of σ²). NaN when nothing is left (1 standard, or 2 for affine), and so are
    // the uncertainties.
    double s = Nan;
    double uOrdonnee = Nan;             // affine only, NaN otherwise
    double cMin = 0;                    // range of the standards, a measured blank included
    double cMax = 0;
    double aMin = 0;                    // absorbances the range spans: measured or on the line
    double aMax = 0;
    // Moments the uncertainty formulas need.
    double sommeC = 0;                  // Σc
    double sommeC2 = 0;                 // Σc²
    double moyenneC = 0;                // c̄
    double sxx = 0;                     // Σ(c − c̄)²
    std::vector<double> concInconnus;   // NaN when it cannot be computed
    std::vector<double> uInconnus;
    QStringList avertissements;

    // Point on the line; concentration read from an absorbance and its standard
    // uncertainty for one reading of the unknown (the formulas are in Incertitude()).
    // NaN when they cannot be computed.
    double Absorbance(double c) const;
    double Concentration(double a) const;
    double Incertitude(double c) const;
    // Point i takes part in the fit: it qualifies and was not struck out.
    bool PrisEnCompte(std::size_t i) const;

    // "A = 12,29·c (pente en L/mol)", "A = 10,5·c + 0,015 (pente en L/mol)",
    // "Pas d'étalonnage : " and the reason.
    QString Equation() const;
    // Third column of the unknowns grid: "0,0244 ± 0,0006".
    QString TexteInconnu(qint32 j) const;
    // "R² = 0,9998" (affine), "R² (origine) = 0,9996"; never a negative figure.
    QString TexteR2() const;
    // The whole panel, one line per item: fit, equation, R², n, s, last unknown,
    // then one line per warning.
    QString TextePanneau() const;
};

// Fits the standards (c, a) and computes the unknowns read at the absorbances aInconnus
// (NaN for a failed reading). Points that do not qualify (EtalonQualifie), and those
// exclus marks (missing entries are false), are kept for the report but take no part,
// nor count in the range of the standards. Warnings, in this order: fewer than 3 standards; a positive
// slope on absorbances that fall as c rises; outliers ("point 4 suspect": the externally
// studentised residual beyond Student's quantile 1 − 0,05/(2n), see Etalonne()); an
// affine intercept beyond 2 u(b); absorbances above 2,0 then above 1,0; unknowns whose
// absorbance lies outside the standards' by more than twice a reading's uncertainty s
// ("hors gamme étalonnée").
TEtalonnage Etalonne(std::span<const double> c, std::span<const double> a,
                     std::span<const double> aInconnus, TAjustement ajustement,
                     const TGrandeurEtalon& grandeur = {}, std::span<const bool> exclus = {});

// Warning texts.
extern const QString AvertMoinsDeTrois;     // "moins de 3 étalons : étalonnage peu sûr"
extern const QString AvertOrigine;          // "la droite ne passe pas par l'origine : vérifier le blanc"
extern const QString AvertPenteContraire;   // positive slope, falling absorbances

} // namespace kelvor
