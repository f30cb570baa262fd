#pragma once
// The heading of a printed page or an image file of each measurement window: what it
// shows, when, and at which wavelength.

#include "mesure/beer.h"
#include "mesure/runcinet.h"
#include "mesure/superposition.h"

#include <QDateTime>
#include <QStringList>

namespace kelvor {

// "Spectre : Spectre 09:17:22, Spectre 09:20:05 — 13/12/2026 09:34:05" (visible spectra).
QStringList TitreSpectres(const TSuperposition& s, const QDateTime& instant);
// "Cinétique à 528 nm — début 13/12/2026 09:34:05"; the date now when no run started.
QStringList TitreCinetique(const TRunCinetique& run, const QDateTime& instant);
// "Loi de Beer-Lambert à 528 nm — 13/12/2026 09:34:05", then in the concentration mode
// with a calibration its equation and R².
QStringList TitreBeer(const TSerieBeer& serie, const QDateTime& instant);

} // namespace kelvor
