/*
 * Supplies the system clock and its alarms behind THorloge, and lets a test install another clock
 * in its place. TMinuterieSysteme pairs a single-shot precise Qt timer with a deadline: the timer
 * only wakes it, and the deadline decides whether Echu runs or the timer is armed again for what
 * remains. Horloge returns the installed clock, or else a function-local system clock built on
 * first use.
 */
#include "util/horloge.h"

#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QTime>
#include <QTimer>

namespace kelvor {

namespace {

// A Qt timer wakes it; the deadline decides, so a timer that fires a little early only
// arms again for the rest.
class TMinuterieSysteme : public TMinuterie
{
public:
    TMinuterieSysteme()
    {
        timer_.setTimerType(Qt::PreciseTimer);
        timer_.setSingleShot(true);
        QObject::connect(&timer_, &QTimer::timeout, [this] { Reveil(); });
    }
    void Demarre(qint64 delaiMs) override
    {
        limite_ = QDeadlineTimer(delaiMs, Qt::PreciseTimer);
        timer_.start(int(delaiMs));
    }

private:
    void Reveil()
    {
        if (const qint64 reste = limite_.remainingTime(); reste > 0) {
            timer_.start(int(reste));
            return;
        }
        if (Echu)
            Echu();
    }

    QTimer timer_;
    QDeadlineTimer limite_;
};

class THorlogeSysteme : public THorloge
{
public:
    THorlogeSysteme() { depart.start(); }
    double HeureDuJour() const override
    {
        // Divides the milliseconds since midnight by 86,400,000, the milliseconds in a day: at
        // 06:00 that is 21,600,000 / 86,400,000 = 0.25.
        return QTime::currentTime().msecsSinceStartOfDay() / 86400000.0;
    }
    qint64 Millisecondes() const override { return depart.elapsed(); }
    std::unique_ptr<TMinuterie> Minuterie() override
    {
        return std::make_unique<TMinuterieSysteme>();
    }

private:
    QElapsedTimer depart;
};

THorloge* horlogeInstallee = nullptr;

} // namespace

THorloge& Horloge()
{
    static THorlogeSysteme systeme;
    return horlogeInstallee ? *horlogeInstallee : systeme;
}

void SetHorloge(THorloge* horloge)
{
    horlogeInstallee = horloge;
}

} // namespace kelvor
