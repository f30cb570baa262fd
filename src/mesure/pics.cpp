#include "mesure/pics.h"

#include "exchange/textes.h"
#include "mesure/pointsspectre.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace kelvor {

namespace {

// Half-width in points of the triangular moving average: about ±4 nm, at least one
// neighbour on each side.
qint32 DemiLargeur(const TPointsSpectre& p)
{
    return std::max<qint32>(1, static_cast<qint32>(ArrondiPair(4.0 / Ecarts(p.begin(), p.end() - 1).mini)));
}

// Triangular moving average; the window shrinks at the ends.
std::vector<double> Lisse(const TPointsSpectre& p, qint32 demi)
{
    const qint32 n = static_cast<qint32>(p.size());
    std::vector<double> s(p.size());
    for (qint32 i = 0; i < n; ++i) {
        double somme = 0, poids = 0;
        for (qint32 j = std::max(0, i - demi); j <= std::min(n - 1, i + demi); ++j) {
            const double w = demi + 1 - std::abs(j - i);
            somme += w * p[j].A;
            poids += w;
        }
        s[i] = somme / poids;
    }
    return s;
}

// σ of the readings from the median absolute second difference, which is 0.6745·√6·σ
// for Gaussian noise and blind to a straight slope.
double Bruit(const TPointsSpectre& p)
{
    std::vector<double> d;
    for (std::size_t i = 1; i + 1 < p.size(); ++i)
        d.push_back(std::fabs(p[i - 1].A - 2 * p[i].A + p[i + 1].A));
    if (d.empty())
        return 0;
    const auto milieu = d.begin() + d.size() / 2;
    std::nth_element(d.begin(), milieu, d.end());
    return *milieu / (0.6745 * std::sqrt(6.0));
}

// σ left by the smoothing of white noise: √(Σw²)/Σw of the weights.
double FacteurLissage(qint32 demi)
{
    double somme = 0, carres = 0;
    for (qint32 k = -demi; k <= demi; ++k) {
        const double w = demi + 1 - std::abs(k);
        somme += w;
        carres += w * w;
    }
    return std::sqrt(carres) / somme;
}

// Lowest point between i and the first strictly higher point in direction sens (or the
// end of the curve).
double Col(const std::vector<double>& s, qint32 i, qint32 sens)
{
    double mini = s[i];
    for (qint32 j = i + sens; j >= 0 && j < static_cast<qint32>(s.size()) && s[j] <= s[i]; j += sens)
        mini = std::min(mini, s[j]);
    return mini;
}

} // namespace

TPics CherchePics(const Vecteur& y, qint32 debut, qint32 fin)
{
    TPics resultat;
    const TPointsSpectre p = PointsSpectre(y, debut, fin);
    if (p.size() < 3)
        return resultat;
    const qint32 demi = DemiLargeur(p);
    const std::vector<double> s = Lisse(p, demi);
    resultat.bruit = Bruit(p);
    const double seuil = std::max(ProminenceMiniPic, FacteurBruitPic * FacteurLissage(demi) * resultat.bruit);

    const qint32 n = static_cast<qint32>(s.size());
    // The end a flat top starting at i reaches, in direction sens.
    const auto finPlateau = [&](qint32 i, qint32 sens) {
        qint32 j = i;
        while (j + sens >= 0 && j + sens < n && s[j + sens] == s[i])
            j += sens;
        return j;
    };
    // An end of the range is a maximum when the highest smoothed point near it (within
    // the smoothing half-width, where noise may still tip the last points) stands out
    // towards the inside and does not fall away towards the end by as much.
    const auto bord = [&](qint32 extremite, qint32 sens) {
        qint32 j = extremite;
        for (qint32 k = 1; k <= demi && extremite + sens * k >= 0 && extremite + sens * k < n; ++k)
            if (s[extremite + sens * k] > s[j])
                j = extremite + sens * k;
        double versBord = s[j];
        for (qint32 k = j; k != extremite - sens; k -= sens)
            versBord = std::min(versBord, s[k]);
        const double prominence = s[j] - Col(s, j, sens);
        if (s[j] - versBord < seuil && prominence >= seuil)
            resultat.bords.append({p[extremite].lambda, p[extremite].A, prominence});
    };
    bord(0, +1);

    double plusHaut = -std::numeric_limits<double>::infinity();
    for (qint32 i = 1; i < n - 1; ++i) {
        if (!(s[i] > s[i - 1]))
            continue;
        const qint32 fin = finPlateau(i, +1);
        if (fin + 1 >= n)
            break;      // a flat top that reaches the end is an edge, not a peak
        if (s[fin + 1] < s[i]) {
            const double prominence = s[i] - std::max(Col(s, i, -1), Col(s, fin, +1));
            if (prominence >= seuil) {
                const TPointSpectre& sommet = p[(i + fin) / 2];
                if (s[i] > plusHaut) {
                    plusHaut = s[i];
                    resultat.iMax = resultat.pics.size();
                }
                resultat.pics.append({sommet.lambda, sommet.A, prominence});
            }
        }
        i = fin;
    }
    bord(n - 1, -1);
    return resultat;
}

QString TexteLambdaMax(const TPics& p)
{
    QString texte = QStringLiteral("Pic principal : aucun");
    if (!p.Vide()) {
        const TPic& m = p.LambdaMax();
        texte = QStringLiteral("Pic principal : %1 nm   A = %2").arg(m.lambda).arg(AbsSpectre(m.A));
    }
    for (const TPic& b : p.bords)
        texte += QStringLiteral(" ; maximum au bord à %1 nm").arg(b.lambda);
    return texte;
}

} // namespace kelvor
