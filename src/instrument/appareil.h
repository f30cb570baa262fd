#pragma once
// What the measurement windows ask of the window that owns the instrument link.
// Each call is a blocking exchange that keeps the interface alive while it waits. A
// failure of the serial line is reported by the owner (a lost line once) and never
// thrown: the caller sees a reading that failed.

#include "instrument/cfgspect.h"

#include <QObject>

#include <functional>
#include <optional>

namespace kelvor {

// Why the controls that talk to the instrument are disabled while none answers.
extern const QString MsgHorsLigne;

class TAppareil
{
public:
    virtual ~TAppareil() = default;
    // Moves the monochromator; returns when the instrument answered or the wait gave up.
    virtual void GotoLambda(qint32 lambda) = 0;
    // Dark reading when none is stored yet, then a blank.
    virtual void SetBlancProc() = 0;
    // One absorbance, or the no-value NaN when the reading failed.
    virtual double getAbsorbance() = 0;
    // Enters a measurement mode (creates and shows its window when needed).
    virtual void SetMode(Tmode acq) = 0;
    // True while an exchange with the instrument is under way.
    virtual bool EchangeEnCours() const = 0;
    // An instrument answers: the controls that talk to it are enabled only then. An
    // instrument that is not behind a connection search is always there.
    virtual bool EnLigne() const { return true; }
    // The main peak (λmax, nm) of the spectrum last measured or opened, which the
    // kinetics and Beer-Lambert windows offer as their wavelength; none without one.
    virtual std::optional<qint32> LambdaPic() const { return std::nullopt; }
    // etat runs, as long as contexte lives, each time the connection is made or lost and
    // each time an exchange begins or ends: the windows enable their controls again.
    virtual void SuitEtat(QObject* contexte, std::function<void()> etat)
    {
        Q_UNUSED(contexte);
        Q_UNUSED(etat);
    }
};

} // namespace kelvor
