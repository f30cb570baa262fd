#pragma once
// Clock seam: time of day, elapsed time and alarms, so timed tests need not wait.

#include <QtGlobal>

#include <functional>
#include <memory>

namespace kelvor {

// A single-shot alarm on a clock: Echu runs once that clock has moved delaiMs past the
// start, never earlier. On the system clock it runs from the event loop; on a test's
// clock, from the call that moves the clock.
class TMinuterie
{
public:
    virtual ~TMinuterie() = default;
    // Starts, or starts again from now.
    virtual void Demarre(qint64 delaiMs) = 0;

    std::function<void()> Echu;
};

class THorloge
{
public:
    virtual ~THorloge() = default;
    // Current local time of day as a time value (days, fraction only), millisecond resolution.
    virtual double HeureDuJour() const = 0;
    // Monotonic milliseconds from an arbitrary origin; never jumps with the wall clock.
    virtual qint64 Millisecondes() const = 0;
    // A new alarm on this clock, stopped; it may outlive the clock (it then never rings).
    virtual std::unique_ptr<TMinuterie> Minuterie() = 0;
};

// The clock in use: the system clock unless a test installed another one.
THorloge& Horloge();
// Installs a clock (nullptr restores the system clock); the caller keeps ownership.
void SetHorloge(THorloge* horloge);

} // namespace kelvor
