/*
 * Builds the calibration report as CSV bytes. RapportCsv appends rows one at a time to a TLignes,
 * which turns each row's cells into a CSV line with LigneCsv and converts the whole text to bytes
 * with OctetsCsv only at the end. The rows come in a fixed order: a header, the fit's figures, a
 * blank row, the standards table, a blank row, the unknowns table, and a warnings section only
 * when there are warnings. A NaN value becomes an empty cell through Chiffres or Absorbance.
 */
#include "mesure/rapportetalonnage.h"

#include "exchange/csv.h"
#include "exchange/textes.h"
#include "instrument/cfgspect.h"
#include "mesure/incertitude.h"

#include <cmath>

namespace kelvor {

namespace {

// "c (mol/L)", or the symbol alone without a unit.
QString AvecUnite(const QString& nom, const QString& unite)
{
    return unite.isEmpty() ? nom : nom + QStringLiteral(" (") + unite + QLatin1Char(')');
}

// More digits than the data hold, without the binary noise of a 15-digit figure.
QString Chiffres(double x)
{
    return std::isnan(x) ? QString() : FormatGeneral(x, 6, 0, SeparateurDecimal());
}

QString Absorbance(double a)
{
    return std::isnan(a) ? QString() : Spectro().StrAbs(a);
}

// "Pris en compte": "oui", "non" for a point that does not qualify, "exclu" for one the
// user struck out.
QString PrisEnCompte(const TEtalonnage& e, std::size_t i)
{
    // Exclusion is tested first, so a struck-out standard reads "exclu" whatever PrisEnCompte(i)
    // would answer.
    if (e.exclus[i])
        return QStringLiteral("exclu");
    return e.PrisEnCompte(i) ? QStringLiteral("oui") : QStringLiteral("non");
}

class TLignes
{
public:
    void Ajoute(const QStringList& cellules) { texte_ += LigneCsv(cellules); }
    QByteArray Octets() const { return OctetsCsv(texte_); }

private:
    QString texte_;
};

} // namespace

QByteArray RapportCsv(const TEtalonnage& e, qint32 lambda, const QDateTime& instant)
{
    const QString& sym = e.grandeur.symbole;
    const QString& unite = e.grandeur.unite;
    TLignes l;
    QString titre = QStringLiteral("Étalonnage Beer-Lambert");
    // A lambda of 0 or less leaves the title as "Étalonnage Beer-Lambert" alone.
    if (lambda > 0)
        titre += QStringLiteral(" à %1 nm").arg(lambda);
    l.Ajoute({titre, DateHeureTexte(instant)});
    l.Ajoute({QStringLiteral("Ajustement"), NomAjustement(e.ajustement)});
    l.Ajoute({QStringLiteral("Équation"), e.Equation()});
    // The slope and intercept cells stay empty for an invalid fit. Their uncertainty and R² still
    // go through Chiffres, where a NaN gives an empty cell.
    l.Ajoute({AvecUnite(QStringLiteral("Pente"), UnitePente(unite)),
              e.valide ? Chiffres(e.pente) : QString()});
    if (e.ajustement == ajAffine) {
        l.Ajoute({QStringLiteral("Ordonnée à l'origine"),
                  e.valide ? Chiffres(e.ordonnee) : QString()});
        l.Ajoute({QStringLiteral("u(ordonnée)"), Chiffres(e.uOrdonnee)});
    }
    // The label tells a fit through the origin from an affine one.
    l.Ajoute({e.ajustement == ajAffine ? QStringLiteral("R²") : QStringLiteral("R² (origine)"),
              Chiffres(e.r2)});
    l.Ajoute({QStringLiteral("n"), QString::number(e.n)});
    l.Ajoute({QStringLiteral("s"), Chiffres(e.s)});

    l.Ajoute({});
    l.Ajoute({QStringLiteral("Étalons")});
    l.Ajoute({AvecUnite(sym, unite), QStringLiteral("A"), QStringLiteral("Pris en compte")});
    // conc, abs and exclus are read with the same index, so abs and exclus must be at least as
    // long as conc.
    for (std::size_t i = 0; i < e.conc.size(); ++i)
        l.Ajoute({Chiffres(e.conc[i]), Absorbance(e.abs[i]), PrisEnCompte(e, i)});

    l.Ajoute({});
    l.Ajoute({QStringLiteral("Inconnus")});
    l.Ajoute({QStringLiteral("A"), AvecUnite(sym, unite),
              AvecUnite(QStringLiteral("u(") + sym + QLatin1Char(')'), unite)});
    for (std::size_t j = 0; j < e.absInconnus.size(); ++j) {
        // The value and its uncertainty are rounded together. concInconnus and uInconnus must hold
        // as many entries as absInconnus.
        const TValeurArrondie r = ArrondiIncertitude(e.concInconnus[j], e.uInconnus[j]);
        l.Ajoute({Absorbance(e.absInconnus[j]), r.valeur, r.incertitude});
    }

    if (!e.avertissements.isEmpty()) {
        l.Ajoute({});
        l.Ajoute({QStringLiteral("Avertissements")});
        for (const QString& a : e.avertissements)
            l.Ajoute({a});
    }
    return l.Octets();
}

} // namespace kelvor
