// The one way a value and its uncertainty are written: on screen and in files.

#include "mesure/incertitude.h"

#include "support/localefixe.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

using namespace kelvor;

namespace {

constexpr double Nan = std::numeric_limits<double>::quiet_NaN();

class Incertitude : public ::testing::Test
{
protected:
    LocaleFixe locale{QLocale::French, QLocale::France};
};

TEST_F(Incertitude, ScreenText)
{
    const struct
    {
        double x, u;
        const char* texte;
    } cas[] = {
        {0.0244186, 0.000348596, "0,0244 ± 0,0003"},
        {0.0256849, 0.00241665, "0,0257 ± 0,0024"},     // first digit 2: two digits
        {0.0200312, 0.000123, "0,02003 ± 0,00012"},     // first digit 1: two digits
        {0.02496, 0.00030784, "0,0250 ± 0,0003"},       // value padded to the same place
        {0.05, 0.00096, "0,0500 ± 0,0010"},             // rounding up to a new power of ten
        {1234.56, 123, "1230 ± 120"},
        {1234.56, 23, "1235 ± 23"},
        {12345, 340, "12300 ± 300"},
        {5, 120, "0 ± 120"},
        {-0.01234, 0.0004, "-0,0123 ± 0,0004"},
        {-0.00002, 0.004, "0,000 ± 0,004"},             // no sign on a rounded zero
        {-0.00002, 0.0006, "(0 ± 6)·10⁻⁴"},
        {2.8e-5, 1.2e-6, "(2,80 ± 0,12)·10⁻⁵"},
        {3.456e7, 2.1e5, "(3,456 ± 0,021)·10⁷"},
        // Exact data: the digits the value has, and ± 0.
        {0.05, 0, "0,05 ± 0"},
        {0.05000000000000001, 0, "0,05 ± 0"},
        {0.050000000000000017, 3.6e-18, "0,05 ± 0"},   // a fit of exact data
        {13.8629436111989008, 1.0e-15, "13,8629 ± 0"},
        {-0.0, 0, "0 ± 0"},
        // No uncertainty: the value alone, 6 significant digits at most.
        {0.0176190476, Nan, "0,017619"},
        {2.8e-6, Nan, "2,8·10⁻⁶"},
        {Nan, 0.001, ""},
    };
    for (const auto& c : cas)
        EXPECT_EQ(TexteValeurIncertitude(c.x, c.u), QString::fromUtf8(c.texte)) << c.x << " " << c.u;
    LocaleFixe anglais(QLocale::English, QLocale::UnitedStates);
    EXPECT_EQ(TexteValeurIncertitude(0.0244186, 0.000348596), "0.0244 ± 0.0003");
}

TEST_F(Incertitude, FilesKeepPlainNumbers)
{
    const struct
    {
        double x, u;
        std::string valeur;
        const char* incertitude;
    } cas[] = {
        {2.8e-5, 1.2e-6, "0,0000280", "0,0000012"},
        {3.456e7, 2.1e5, "34560000", "210000"},
        {0.0176190476, Nan, "0,017619", ""},
        {1234567.8, Nan, "1234570", ""},
        {1.5e-300, Nan, "0," + std::string(299, '0') + "15", ""},
        {0.05, 0, "0,05", "0"},
        {Nan, 1, "", ""},
    };
    for (const auto& c : cas) {
        const TValeurArrondie r = ArrondiIncertitude(c.x, c.u);
        EXPECT_EQ(r.valeur.toStdString(), c.valeur) << c.x;
        EXPECT_EQ(r.incertitude, c.incertitude) << c.x;
    }
}

TEST_F(Incertitude, ValueAlone)
{
    const struct
    {
        double x;
        int chiffres;
        const char* texte;
    } cas[] = {
        {0.0028123, 2, "0,0028"}, {2.8e-6, 2, "2,8·10⁻⁶"}, {1.5e6, 3, "1,5·10⁶"},
        {12.2857, 4, "12,29"},    {10, 4, "10"},            {99.996, 4, "100"},
        {-0.000123, 3, "-1,23·10⁻⁴"}, {0, 3, "0"},          {Nan, 3, "indéfini"},
    };
    for (const auto& c : cas)
        EXPECT_EQ(TexteNombre(c.x, c.chiffres), QString::fromUtf8(c.texte)) << c.x;
}

TEST_F(Incertitude, FixedDecimals)
{
    const struct
    {
        double x;
        int decimales;
        const char* texte;
    } cas[] = {
        {0.99964, 4, "0,9996"}, {2, 1, "2,0"},        {1234.56, -1, "1230"},
        {-0.00001, 3, "0,000"},                       // no sign on a rounded zero
        {0.125, 2, "0,12"},     {0.375, 2, "0,38"},   // an exact half goes to the even digit
    };
    for (const auto& c : cas)
        EXPECT_EQ(TexteFixe(c.x, c.decimales), QString::fromUtf8(c.texte)) << c.x;
}

} // namespace
