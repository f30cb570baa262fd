#pragma once
// The one way a result and its standard uncertainty are written, in every window and
// every export: the uncertainty keeps two significant digits when its first one is 1 or
// 2, one otherwise, and the value is rounded to the same decimal place. A value without
// uncertainty, or an exact one (u = 0, or below a billionth of the value: the rounding of
// the computation) keeps the digits it has, 6 significant at most.
// A rounded zero carries no sign. On screen very small or large magnitudes are written
// with a power of ten ("2,8·10⁻⁶"); files keep plain numbers a spreadsheet reads.
// The locale's decimal separator throughout.

#include <QString>

namespace kelvor {

struct TValeurArrondie
{
    QString valeur;         // empty when x has no value
    QString incertitude;    // empty when u has none
};

// Plain numbers for files and CSV cells: "0,0244" and "0,0003".
TValeurArrondie ArrondiIncertitude(double x, double u);

// Screen: "0,0244 ± 0,0003", "(2,80 ± 0,12)·10⁻⁵", "0,05 ± 0" (exact), "0,017619" (no u);
// empty when x has no value.
QString TexteValeurIncertitude(double x, double u);

// Screen, a value alone with at most `chiffres` significant digits, trailing zeros
// dropped: "0,0028", "2,8·10⁻⁶", "1,5·10⁶"; "indéfini" when it has no value.
QString TexteNombre(double x, int chiffres = 6);

// v rounded to `decimales` places (negative: to tens, hundreds...), no sign on a rounded
// zero: "0,9996", "2,0", "1230". A half of the last place exactly goes to the even digit.
QString TexteFixe(double v, int decimales);

} // namespace kelvor
