/*
 * Builds the heading lines for the spectrum, kinetics and Beer-Lambert windows. Each first line
 * ends with the dash separator and a date, and only the Beer-Lambert heading may carry a second
 * line with the calibration.
 */
#include "mesure/titres.h"

#include "exchange/textes.h"
#include "mesure/cinetique.h"

#include <cmath>

namespace kelvor {

namespace {

const QString Tiret = QStringLiteral(" — ");

} // namespace

QStringList TitreSpectres(const TSuperposition& s, const QDateTime& instant)
{
    QStringList noms;
    // Hidden spectra are left out; with none visible the title is just "Spectre" and the date.
    for (const TCourbeSpectre& c : s.Visibles())
        noms << c.nom;
    QString titre = QStringLiteral("Spectre");
    if (!noms.isEmpty())
        titre += QStringLiteral(" : ") + noms.join(QStringLiteral(", "));
    return {titre + Tiret + DateHeureTexte(instant)};
}

QStringList TitreCinetique(const TRunCinetique& run, const QDateTime& instant)
{
    const QString quand = run.Debut.isValid() ? QStringLiteral("début ") + DateHeureTexte(run.Debut)
                                              : DateHeureTexte(instant);
    return {NomCinetique(run.Lambda) + Tiret + quand};
}

QStringList TitreBeer(const TSerieBeer& serie, const QDateTime& instant)
{
    QString titre = QStringLiteral("Loi de Beer-Lambert");
    // A wavelength of zero or less leaves the "à … nm" part out.
    if (serie.Lambda > 0)
        titre += QStringLiteral(" à %1 nm").arg(serie.Lambda);
    QStringList lignes{titre + Tiret + DateHeureTexte(instant)};
    // The equation line appears only in the maBeer mode with a valid calibration, and R² is added
    // only when it is a number.
    if (serie.ModeAcq == maBeer) {
        const TEtalonnage e = serie.Etalonnage();
        if (e.valide) {
            QString droite = e.Equation();
            // Labelled as the panel labels it: a through-origin R² is not the affine one.
            if (!std::isnan(e.r2))
                droite += QStringLiteral("   ") + e.TexteR2();
            lignes << droite;
        }
    }
    return lignes;
}

} // namespace kelvor
