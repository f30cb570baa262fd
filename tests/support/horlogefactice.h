/*
 * A fake clock for tests that a test moves forward by hand. Each timer it hands out registers
 * itself with the clock, and the clock clears its link in each one when the clock is destroyed.
 * Avance walks the active timers in due order, setting the clock to each due time before calling
 * that timer's Echu.
 */
#pragma once
// A clock that only moves when a test moves it. Its alarms ring inside Avance, in the
// order they fall due, each seeing the clock at its own due time.

#include "util/horloge.h"

#include <algorithm>
#include <memory>
#include <vector>

namespace kelvor {

class THorlogeFactice : public THorloge
{
public:
    THorlogeFactice() { SetHorloge(this); }
    ~THorlogeFactice() override
    {
        SetHorloge(nullptr);
        // Timers may outlive the clock, so each one is unhooked here. Their destructors then skip
        // the removal from the list, and Demarre leaves them inactive.
        for (TAlarme* a : alarmes_)
            a->horloge = nullptr;
    }

    double heure = 0.5;     // time of day, days
    qint64 ms = 0;          // monotonic

    double HeureDuJour() const override { return heure; }
    qint64 Millisecondes() const override { return ms; }
    std::unique_ptr<TMinuterie> Minuterie() override { return std::make_unique<TAlarme>(*this); }

    void Avance(qint64 millisecondes)
    {
        const qint64 fin = ms + millisecondes;
        // Searches again after every alarm, so an alarm that Echu restarts inside the window still
        // rings. Example: a clock at 0, Avance(100), and a 30 ms timer restarted each time. It
        // rings at 30, 60 and 90.
        while (TAlarme* a = Prochaine(fin)) {
            // Clamps at zero, so a timer that was already due rings without moving time backwards.
            Deplace(std::max<qint64>(a->echeance - ms, 0));
            a->active = false;
            if (a->Echu)
                a->Echu();
        }
        Deplace(fin - ms);
    }

private:
    struct TAlarme : TMinuterie
    {
        explicit TAlarme(THorlogeFactice& h) : horloge(&h) { h.alarmes_.push_back(this); }
        ~TAlarme() override
        {
            if (horloge)
                std::erase(horloge->alarmes_, this);
        }
        void Demarre(qint64 delaiMs) override
        {
            // A timer whose clock is gone never becomes active.
            active = horloge != nullptr;
            echeance = horloge ? horloge->ms + delaiMs : 0;
        }

        THorlogeFactice* horloge;
        bool active = false;
        qint64 echeance = 0;
    };

    TAlarme* Prochaine(qint64 fin) const
    {
        TAlarme* prochaine = nullptr;
        for (TAlarme* a : alarmes_)
            if (a->active && a->echeance <= fin &&
                (!prochaine || a->echeance < prochaine->echeance))
                prochaine = a;
        return prochaine;
    }

    void Deplace(qint64 millisecondes)
    {
        ms += millisecondes;
        // Converts milliseconds to a fraction of a day and wraps past midnight. Example: 0.5 plus
        // 43,200,000 ms gives 1.0, which becomes 0.0.
        heure += millisecondes / 86400000.0;
        if (heure >= 1.0)
            heure -= 1.0;
    }

    std::vector<TAlarme*> alarmes_;
};

} // namespace kelvor
