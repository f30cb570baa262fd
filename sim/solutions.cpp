/*
 * Models each dye's absorbance as a sum of Gaussian bands, keeps the fixed table of dyes, and
 * turns a numeric code into a reproducible unknown sample. Colorants() builds its list once, on
 * first call, and every other function indexes into it by position. TireMystere seeds a Mersenne
 * Twister with the code, so the same code and dye argument always give the same dye and
 * concentration. The two text functions format that table and a drawn sample with Nombre.
 */
#include "solutions.h"

#include <cmath>
#include <random>

namespace kelvor {

namespace {

double Gauss(double x, const TBande& b)
{
    // u is the distance from the centre in band widths: at x = centre + largeur, u is 1 and the
    // band gives hauteur/e.
    const double u = (x - b.centre) / b.largeur;
    return b.hauteur * std::exp(-u * u);
}

// Two significant digits: what a teacher would write on the flask.
double Arrondi2(double x)
{
    // e is the power of ten just below the second significant digit: x = 0.734 gives floor(log10)
    // = -1, e = 0.01, round(73.4) = 73, result 0.73.
    const double e = std::pow(10.0, std::floor(std::log10(x)) - 1);
    return std::round(x / e) * e;
}

QString Nombre(double x)
{
    // 'g' with precision 4 keeps at most four significant digits, so standards such as 0.1 or 17
    // print without trailing zeros.
    return QString::number(x, 'g', 4);
}

} // namespace

double TColorant::Absorbance(double lambda) const
{
    double a = 0;
    // Unused slots of the band array stay default-constructed with hauteur 0 and add nothing, as
    // in tartrazine's last two entries.
    for (const TBande& b : bandes)
        if (b.hauteur > 0)
            a += Gauss(lambda, b);
    return a;
}

qint32 TColorant::LambdaMax() const
{
    // Checks every whole nanometre from 198 to 1000; the strict comparison keeps the lowest
    // wavelength when two are equal.
    qint32 meilleur = 198;
    for (qint32 l = 198; l <= 1000; ++l)
        if (Absorbance(l) > Absorbance(meilleur))
            meilleur = l;
    return meilleur;
}

const std::vector<TColorant>& Colorants()
{
    // Band heights are scaled so that every dye peaks near 0.85 at the relative
    // concentration 1; concentrationUnite carries the real molar absorption.
    static const std::vector<TColorant> liste = {
        {"violet-cristal", "Violet cristal",
         {{{0.85, 591, 32}, {0.35, 545, 22}, {0.25, 300, 20}, {0.20, 250, 15}}},
         "mg/L", 4.0, 1.0},
        {"permanganate", "Permanganate de potassium",
         {{{0.80, 526, 35}, {0.16, 546, 10}, {0.13, 507, 10}, {0.30, 311, 22}}},
         "mmol/L", 0.40, 0.1},
        {"methylene", "Bleu de methylene",
         {{{0.85, 664, 22}, {0.37, 612, 28}, {0.58, 292, 15}, {0.20, 246, 15}}},
         "mg/L", 3.4, 1.0},
        {"tartrazine", "Tartrazine (E102)",
         {{{0.85, 427, 55}, {0.54, 257, 25}, {}, {}}},
         "mg/L", 17.0, 4.0},
        {"bleu-brillant", "Bleu brillant (E133)",
         {{{0.85, 630, 30}, {0.18, 585, 18}, {0.20, 409, 25}, {0.13, 309, 20}}},
         "mg/L", 5.2, 1.5},
        {"cuivre", "Sulfate de cuivre",
         {{{0.85, 810, 140}, {}, {}, {}}},
         "mol/L", 0.07, 0.02},
    };
    return liste;
}

int ChercheColorant(const QString& cle)
{
    const std::vector<TColorant>& liste = Colorants();
    // Exact, case-sensitive match on cle; the index returned is the one the other functions use.
    for (std::size_t i = 0; i < liste.size(); ++i)
        if (cle == QLatin1String(liste[i].cle))
            return int(i);
    return -1;
}

TMystere TireMystere(quint32 code, int colorant)
{
    std::mt19937 generateur(code);
    TMystere m;
    m.code = code;
    // The dye draw consumes the generator only when colorant is negative, so the same code gives a
    // different concentration draw when the dye is forced.
    m.colorant = colorant >= 0 ? colorant
                               : std::uniform_int_distribution<int>(0, int(Colorants().size()) - 1)(generateur);
    const TColorant& c = Colorants()[std::size_t(m.colorant)];
    // Strictly between the first and the last standard, away from both.
    std::uniform_real_distribution<double> loi(c.Etalon(0) * 1.1, c.Etalon(NbreEtalons - 1) * 0.95);
    m.concentration = Arrondi2(loi(generateur));
    return m;
}

QString DescriptionColorants()
{
    QString texte;
    for (const TColorant& c : Colorants()) {
        QStringList etalons;
        for (int j = 0; j < NbreEtalons; ++j)
            etalons << Nombre(c.Etalon(j));
        // Field width -14 left-aligns the key padded to 14 characters; the final two-argument arg
        // fills %4 and %5.
        texte += QStringLiteral("  %1 %2 (lambda max %3 nm), etalons %4 %5\n")
                     .arg(QString::fromLatin1(c.cle), -14)
                     .arg(QString::fromLatin1(c.nom))
                     .arg(c.LambdaMax())
                     .arg(etalons.join(' '), QString::fromLatin1(c.unite));
    }
    return texte;
}

QString TexteMystere(const TMystere& m)
{
    const TColorant& c = Colorants()[std::size_t(m.colorant)];
    return QStringLiteral("Echantillon mystere %1 : %2, %3 %4")
        .arg(m.code)
        .arg(QString::fromLatin1(c.nom), Nombre(m.concentration), QString::fromLatin1(c.unite));
}

} // namespace kelvor
