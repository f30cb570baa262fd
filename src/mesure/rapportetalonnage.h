#pragma once
// The calibration as a report for a spreadsheet: the fit, its figures, the standards and
// the unknowns with their uncertainties, and the warnings.

#include "mesure/etalonnage.h"

#include <QByteArray>
#include <QDateTime>

namespace kelvor {

// CSV in the program's spreadsheet form (exchange/csv.h), headed by the wavelength (none
// when 0) and the date. Figures of the fit have six significant digits, absorbances the
// instrument's three decimals; each unknown is rounded to its uncertainty as the window
// shows it. A standard the user struck out is listed as "exclu". An empty cell stands for
// a missing value.
QByteArray RapportCsv(const TEtalonnage& e, qint32 lambda, const QDateTime& instant);

} // namespace kelvor
