#pragma once
// The least-squares straight line of a set of points and the standard uncertainties of
// its coefficients: the one line fit of the calibration and of the kinetics analysis.

#include <QtGlobal>

#include <limits>
#include <span>

namespace kelvor {

// Sums over the points (x, y): plain, and about the means in a second pass so that a
// line far from the origin loses no digits to cancellation.
struct TSommesDroite
{
    qint32 n = 0;
    double sommeX = 0, sommeY = 0;                  // Σx, Σy
    double sommeX2 = 0, sommeXY = 0, sommeY2 = 0;   // Σx², Σxy, Σy²
    double moyenneX = 0, moyenneY = 0;              // x̄, ȳ
    double sxx = 0, sxy = 0, syy = 0;               // Σ(x − x̄)², Σ(x − x̄)(y − ȳ), Σ(y − ȳ)²

    // False when a sum overflowed: no line can be read from them.
    bool Finies() const;
};

// Pairs beyond the shorter span are ignored.
TSommesDroite SommesDroite(std::span<const double> x, std::span<const double> y);

// y = ordonnee + pente·x; ordonnee is 0 for the line through the origin.
struct TDroite
{
    static constexpr double Nan = std::numeric_limits<double>::quiet_NaN();

    bool valide = false;        // the points fix a slope; the figures below hold only then
    bool origine = false;       // fitted through the origin
    TSommesDroite sommes;
    double pente = Nan;
    double ordonnee = 0;
    double sce = 0;             // residual sum of squares
    qint32 ddl = 0;             // n − 2, or n − 1 through the origin
    double s = Nan;             // √(sce/ddl); NaN without a degree of freedom
    double uPente = Nan;        // standard uncertainties from s
    double uOrdonnee = Nan;     // NaN through the origin
    double covariance = Nan;    // of ordonnee and pente; NaN through the origin

    // The same uncertainties for a residual deviation s estimated otherwise.
    double UPente(double s) const;
    double UOrdonnee(double s) const;
};

// Least squares with an intercept: needs two distinct abscissas.
TDroite DroiteAffine(std::span<const double> x, std::span<const double> y);
// Least squares through the origin, pente = Σxy/Σx²: needs one abscissa other than 0.
TDroite DroiteOrigine(std::span<const double> x, std::span<const double> y);

} // namespace kelvor
