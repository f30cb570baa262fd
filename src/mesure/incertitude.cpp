#include "mesure/incertitude.h"

#include "util/labutil.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace kelvor {

namespace {

// Significant digits, at most, of a value without uncertainty.
constexpr int ChiffresMaxi = 6;
// An uncertainty below this fraction of its value is the arithmetic's own rounding on
// exact data, not a measurement's: it is written as 0.
constexpr double RelatifExact = 1e-9;
// Below and above these magnitudes the screen writes a power of ten.
constexpr double PetitEcran = 1e-3;
constexpr double GrandEcran = 1e6;

// Power of ten of the first significant digit of a > 0.
int Exposant(double a)
{
    int e = int(std::floor(std::log10(a)));
    if (std::pow(10.0, e + 1) <= a)
        ++e;
    else if (std::pow(10.0, e) > a)
        --e;
    return e;
}

bool SansChiffre(const QString& s)
{
    return std::none_of(s.begin(), s.end(), [](QChar c) { return c >= '1' && c <= '9'; });
}

// At most `chiffres` significant digits, trailing zeros of the decimals dropped.
QString Court(double x, int chiffres)
{
    if (x == 0)
        return QStringLiteral("0");
    // The exponent after rounding: 9,9999995 to 6 digits is 10.
    char tampon[64];
    std::snprintf(tampon, sizeof tampon, "%.*e", chiffres - 1, x);
    const int e = std::atoi(std::strchr(tampon, 'e') + 1);
    const int decimales = chiffres - 1 - e;
    QString s = TexteFixe(x, decimales);
    if (decimales > 0) {
        while (s.endsWith(QLatin1Char('0')))
            s.chop(1);
        if (s.endsWith(SeparateurDecimal()))
            s.chop(1);
    }
    return s;
}

QString Exposant10(int e)
{
    static const QString chiffres = QStringLiteral("⁰¹²³⁴⁵⁶⁷⁸⁹");
    QString s = QStringLiteral("·10");
    if (e < 0)
        s += QStringLiteral("⁻");
    for (QChar c : QString::number(std::abs(e)))
        s += chiffres[c.unicode() - '0'];
    return s;
}

// The power of ten the screen writes for this magnitude, or 0 for a plain number.
int PuissanceEcran(double m)
{
    if (!(m > 0) || (m >= PetitEcran && m < GrandEcran))
        return 0;
    return Exposant(m);
}

} // namespace

QString TexteFixe(double v, int decimales)
{
    char tampon[720];
    if (decimales >= 0) {
        std::snprintf(tampon, sizeof tampon, "%.*f", std::min(decimales, 340), v);
    } else {
        const double pas = std::pow(10.0, -decimales);
        std::snprintf(tampon, sizeof tampon, "%.0f", std::nearbyint(v / pas) * pas);
    }
    QString s = QString::fromLatin1(tampon);
    if (s.startsWith(QLatin1Char('-')) && SansChiffre(s))
        s.remove(0, 1);
    s.replace(QLatin1Char('.'), SeparateurDecimal());
    return s;
}

TValeurArrondie ArrondiIncertitude(double x, double u)
{
    if (!std::isfinite(x))
        return {};
    if (!std::isfinite(u) || u < 0)
        return {Court(x, ChiffresMaxi), {}};
    if (u <= RelatifExact * std::fabs(x))
        return {Court(x, ChiffresMaxi), QStringLiteral("0")};
    const int e = Exposant(u);
    const bool deuxChiffres = u / std::pow(10.0, e) < 3;
    const int decimales = (deuxChiffres ? 1 : 0) - e;
    return {TexteFixe(x, decimales), TexteFixe(u, decimales)};
}

QString TexteValeurIncertitude(double x, double u)
{
    if (!std::isfinite(x))
        return {};
    const bool avecU = std::isfinite(u) && u >= 0;
    const int p = PuissanceEcran(std::max(std::fabs(x), avecU ? u : 0.0));
    const double echelle = std::pow(10.0, p);
    const TValeurArrondie r = ArrondiIncertitude(x / echelle, avecU ? u / echelle : u);
    if (r.incertitude.isEmpty())
        return p == 0 ? r.valeur : r.valeur + Exposant10(p);
    const QString t = r.valeur + QStringLiteral(" ± ") + r.incertitude;
    return p == 0 ? t : QLatin1Char('(') + t + QLatin1Char(')') + Exposant10(p);
}

QString TexteNombre(double x, int chiffres)
{
    if (!std::isfinite(x))
        return QStringLiteral("indéfini");
    const int p = PuissanceEcran(std::fabs(x));
    if (p == 0)
        return Court(x, chiffres);
    return Court(x / std::pow(10.0, p), chiffres) + Exposant10(p);
}

} // namespace kelvor
