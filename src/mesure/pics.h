#pragma once
// Peaks of a spectrum: its local maxima that stand out of the curve's own noise, the
// highest of them, λmax, and the maxima that sit on an end of the range.
//
// The curve is first lightly smoothed (triangular weights over about ±4 nm, and at least
// one neighbour on each side for coarse steps) so that noise neither makes peaks nor
// moves them. The noise σ of the readings is estimated from the data themselves: the
// median absolute second difference of neighbouring points, divided by 0.6745·√6 (what
// it is for Gaussian noise), so neither a sloping baseline nor a band counts as noise.
// A local maximum of the smoothed curve is a peak when its topographic prominence (its
// height above the higher of the two lowest points that separate it from higher ground
// on each side, or from the end of the range) reaches FacteurBruitPic times the noise
// left after smoothing, and at least ProminenceMiniPic. A maximum on an end of the range
// (the curve falls away from the edge) is no peak, since the band's top may lie outside,
// but it is named as an edge maximum when it stands out by the same rule. A peak is
// reported at the wavelength of the smoothed maximum (the middle of a flat top) with the
// absorbance measured there.

#include "util/labutil.h"

#include <QList>
#include <QString>

namespace kelvor {

// Ten steps of the instrument's 0.001 A display: the floor for noiseless data.
constexpr double ProminenceMiniPic = 0.01;         // A
// In σ of the smoothed curve: a flat baseline with Gaussian noise shows a peak or an edge
// maximum in about 1 % of spectra (seeded, steps of 1, 2 and 5 nm over 400 nm).
constexpr double FacteurBruitPic = 6.5;

struct TPic
{
    qint32 lambda = 0;      // nm
    double A = 0;           // measured absorbance at lambda
    double prominence = 0;  // A, on the smoothed curve

    bool operator==(const TPic&) const = default;
};

struct TPics
{
    QList<TPic> pics;       // by increasing wavelength
    qsizetype iMax = -1;    // index of λmax in pics; -1 when there is no peak
    QList<TPic> bords;      // maxima on the ends of the range, by increasing wavelength
    double bruit = 0;       // σ of the readings estimated from the curve, A

    bool Vide() const { return iMax < 0; }
    const TPic& LambdaMax() const { return pics[iMax]; }
};

// Peaks of the points of y from debut to fin that hold a value (NaN = no value).
TPics CherchePics(const Vecteur& y, qint32 debut, qint32 fin);

// "Pic principal : 522 nm   A = 0,942" (absorbance as in the spectrum files: three
// decimals, the locale's separator); "Pic principal : aucun" when there is none;
// followed by " ; maximum au bord à 400 nm" for each edge maximum. Not "λmax", the label
// of the scan's upper end.
QString TexteLambdaMax(const TPics& p);

} // namespace kelvor
