/*
 * Builds a CSV export of a kinetics run as bytes. The output is a title row with the run name and
 * date, a blank row, a t/A header, and one row per stored point. An optional markers section and
 * an optional analysis section follow. Numbers go through Nombre, so missing values give empty
 * cells. AjouteAnalyse writes the rate-law fits, the verdict, and the initial rate.
 */
#include "mesure/csvcinet.h"

#include "exchange/csv.h"
#include "exchange/textes.h"
#include "mesure/cinetique.h"
#include "mesure/incertitude.h"

#include <QStringList>

#include <algorithm>
#include <cmath>

namespace kelvor {

namespace {

// Seven significant digits, the locale's separator; no value gives an empty cell.
QString Nombre(double v)
{
    return std::isnan(v) ? QString() : FormatGeneral(v, 7, 2, SeparateurDecimal());
}

void AjouteAnalyse(QString& lignes, const TAnalyseCinet& a)
{
    // A blank row separates the analysis, and its title row states whether A∞ was fitted or fixed
    // at 0.
    lignes += LigneCsv({}) + LigneCsv({QStringLiteral("Analyse cinétique"),
                                       a.options.AInfLibre ? QStringLiteral("A∞ ajusté")
                                                           : QStringLiteral("A∞ fixé à 0")});
    // An invalid analysis writes only its message in place of the fit table.
    if (!a.valide) {
        lignes += LigneCsv({a.message});
    } else {
        lignes +=
            LigneCsv({QStringLiteral("Début (s)"), Nombre(a.tDebut)}) +
            LigneCsv({QStringLiteral("Fin (s)"), Nombre(a.tFin)}) +
            LigneCsv({QStringLiteral("Points"), QString::number(a.nbrePoints)}) +
            LigneCsv({QStringLiteral("Ordre"), QStringLiteral("k"), QStringLiteral("u(k)"),
                      QStringLiteral("Unité de k"), QStringLiteral("t½ (s)"), QStringLiteral("u(t½) (s)"),
                      QStringLiteral("R²"),
                      QStringLiteral("s"), QStringLiteral("A0"), QStringLiteral("A∞")});
        for (const TAjustementCinet& f : a.ajustements) {
            if (!f.valide) {
                // A failed fit writes its order, a fixed text, and its reason when there is one,
                // so its row is shorter than the header.
                QStringList cellules{QString::number(int(f.ordre)),
                                     QStringLiteral("ajustement impossible")};
                if (!f.raison.isEmpty())
                    cellules << f.raison;
                lignes += LigneCsv(cellules);
                continue;
            }
            // A value and its uncertainty rounded together, as the window shows them.
            const TValeurArrondie k = ArrondiIncertitude(f.k, f.uk);
            const TValeurArrondie t = ArrondiIncertitude(f.demiVie, f.uDemiVie);
            lignes += LigneCsv({QString::number(int(f.ordre)), k.valeur, k.incertitude, f.Unite(),
                                t.valeur, t.incertitude, Nombre(f.R2), Nombre(f.s), Nombre(f.A0),
                                Nombre(f.AInf)});
        }
        lignes += LigneCsv({QStringLiteral("Verdict"), TexteVerdict(a)});
    }
    const TVitesseInitiale& v = a.vitesse;
    // The initial-rate row is written after both branches, so it also appears when the analysis is
    // invalid.
    if (v.valide) {
        const TValeurArrondie p = ArrondiIncertitude(v.pente, v.uPente);
        lignes += LigneCsv({QStringLiteral("Vitesse initiale (A·s⁻¹)"), p.valeur, p.incertitude,
                            QStringLiteral("%1 points").arg(v.nbrePoints)});
    }
    else
        lignes += LigneCsv({QStringLiteral("Vitesse initiale"), v.message});
}

} // namespace

const QString FiltreCsv = QStringLiteral("Tableur CSV (*.csv)|*.csv");

QByteArray CsvCinetique(const TRunCinetique& run, const TAnalyseCinet* analyse)
{
    QString lignes =
        LigneCsv({NomCinetique(run.Lambda), DateHeureTexte(run.Debut)}) +
        LigneCsv({}) + LigneCsv({QStringLiteral("t (s)"), QStringLiteral("A")});
    // The count is clamped to the table size, so a negative count gives no data rows and the
    // indices stay in range.
    const qint32 n = std::clamp<qint32>(run.n, 0, MaxIndiceVecteur + 1);
    for (qint32 i = 0; i < n; ++i)
        lignes += LigneCsv({Nombre(run.x[i]), Nombre(run.y[i])});
    // Markers are written in their stored order, with no sorting.
    if (!run.Reperes.empty()) {
        lignes += LigneCsv({}) + LigneCsv({QStringLiteral("Repères")}) +
                  LigneCsv({QStringLiteral("t (s)"), QStringLiteral("Texte")});
        for (const Trepere& r : run.Reperes)
            lignes += LigneCsv({Nombre(r.Valeur), r.Text});
    }
    // A null analysis pointer means the export has no analysis section.
    if (analyse)
        AjouteAnalyse(lignes, *analyse);
    return OctetsCsv(lignes);
}

} // namespace kelvor
