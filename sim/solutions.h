#pragma once
// The solutions the simulated instrument knows: a few real dyes with their absorption
// bands, the Beer-Lambert standards a class would prepare of each, and the draw of a
// "mystery sample" that a teacher can read back from its code.

#include <QString>
#include <QStringList>
#include <QtGlobal>
#include <array>
#include <vector>

namespace kelvor {

// A Gaussian absorption band: absorbance at its centre for the relative concentration 1,
// centre and 1/e half-width in nm.
struct TBande
{
    double hauteur = 0;
    double centre = 0;
    double largeur = 1;
};

struct TColorant
{
    const char* cle;            // as given to --sample
    const char* nom;            // as printed (ASCII: the terminal may not be UTF-8)
    std::array<TBande, 4> bandes;
    const char* unite;          // of the concentrations a class types
    double concentrationUnite;  // concentration, in unite, of the relative concentration 1
    double pasEtalon;           // the standards are 1 to NbreEtalons times this, in unite

    // Absorbance of the solute alone at the relative concentration 1.
    double Absorbance(double lambda) const;
    // Wavelength of the strongest band, where a class sets the kinetics and Beer-Lambert.
    qint32 LambdaMax() const;
    // Standard j (0-based), in unite.
    double Etalon(int j) const { return pasEtalon * (j + 1); }
    double Relative(double c) const { return c / concentrationUnite; }
};

constexpr int NbreEtalons = 5;

const std::vector<TColorant>& Colorants();
// Index in Colorants() of a key, or -1.
int ChercheColorant(const QString& cle);

// The unknown drawn from a code: the same code always gives the same sample, so the
// teacher can hand out a code and read the answer back later.
struct TMystere
{
    quint32 code = 0;
    int colorant = 0;
    double concentration = 0;   // in the dye's unite, inside its standards' range
};
// colorant -1 lets the code choose the dye too.
TMystere TireMystere(quint32 code, int colorant = -1);

// One line per solution: key, name, λmax, standards (for --help and the guide).
QString DescriptionColorants();
QString TexteMystere(const TMystere& m);

} // namespace kelvor
