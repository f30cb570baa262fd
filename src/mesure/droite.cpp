/*
 * Fits a least-squares line to paired x, y values, with an intercept or through the origin. Both
 * fits first collect the sums with SommesDroite and store them in the TDroite. They then set the
 * slope, and the affine fit also sets the intercept. Residus uses these coefficients to fill in
 * sce, ddl, s and the uncertainties. A TDroite is marked valide only after that last step.
 */
#include "mesure/droite.h"

#include <algorithm>
#include <cmath>

namespace kelvor {

namespace {

// Residuals, degrees of freedom, s and the uncertainties of a line whose coefficients
// are set.
void Residus(TDroite& d, std::span<const double> x, std::span<const double> y)
{
    // sce is accumulated from its initial 0, so this must run once per TDroite, after pente and
    // ordonnee are set.
    const qint32 n = d.sommes.n;
    for (qint32 i = 0; i < n; ++i) {
        const double r = y[i] - d.ordonnee - d.pente * x[i];
        d.sce += r * r;
    }
    // For example, 3 points give ddl 1 for the affine line and 2 through the origin.
    d.ddl = n - (d.origine ? 1 : 2);
    d.s = d.ddl > 0 ? std::sqrt(d.sce / d.ddl) : TDroite::Nan;
    d.uPente = d.UPente(d.s);
    d.uOrdonnee = d.UOrdonnee(d.s);
    if (!d.origine)
        d.covariance = -d.sommes.moyenneX * d.s * d.s / d.sommes.sxx;
}

} // namespace

bool TSommesDroite::Finies() const
{
    for (double v : {sommeX, sommeY, sommeX2, sommeXY, sommeY2, sxx, sxy, syy})
        if (!std::isfinite(v))
            return false;
    return true;
}

TSommesDroite SommesDroite(std::span<const double> x, std::span<const double> y)
{
    TSommesDroite t;
    t.n = qint32(std::min(x.size(), y.size()));
    for (qint32 i = 0; i < t.n; ++i) {
        t.sommeX += x[i];
        t.sommeY += y[i];
        t.sommeX2 += x[i] * x[i];
        t.sommeXY += x[i] * y[i];
        t.sommeY2 += y[i] * y[i];
    }
    // With no points the means and centred sums stay 0 instead of dividing by zero.
    if (t.n == 0)
        return t;
    t.moyenneX = t.sommeX / t.n;
    t.moyenneY = t.sommeY / t.n;
    for (qint32 i = 0; i < t.n; ++i) {
        const double dx = x[i] - t.moyenneX;
        const double dy = y[i] - t.moyenneY;
        t.sxx += dx * dx;
        t.sxy += dx * dy;
        t.syy += dy * dy;
    }
    return t;
}

double TDroite::UPente(double sr) const
{
    return sr / std::sqrt(origine ? sommes.sommeX2 : sommes.sxx);
}

double TDroite::UOrdonnee(double sr) const
{
    if (origine)
        return Nan;
    return sr * std::sqrt(1.0 / sommes.n + sommes.moyenneX * sommes.moyenneX / sommes.sxx);
}

TDroite DroiteAffine(std::span<const double> x, std::span<const double> y)
{
    TDroite d;
    d.sommes = SommesDroite(x, y);
    const TSommesDroite& t = d.sommes;
    // A test of sxx > 0 also rejects NaN and needs at least two distinct abscissas.
    if (t.n < 2 || !(t.sxx > 0) || !t.Finies())
        return d;
    d.pente = t.sxy / t.sxx;
    d.ordonnee = t.moyenneY - d.pente * t.moyenneX;
    Residus(d, x, y);
    d.valide = true;
    return d;
}

TDroite DroiteOrigine(std::span<const double> x, std::span<const double> y)
{
    TDroite d;
    d.origine = true;
    d.sommes = SommesDroite(x, y);
    const TSommesDroite& t = d.sommes;
    // sommeX2 > 0 already implies n ≥ 1 and one nonzero abscissa.
    if (!(t.sommeX2 > 0) || !t.Finies())
        return d;
    d.pente = t.sommeXY / t.sommeX2;
    Residus(d, x, y);
    d.valide = true;
    return d;
}

} // namespace kelvor
