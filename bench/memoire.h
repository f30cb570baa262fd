#pragma once
// Time and peak memory of one pass of a benchmark: the rise of the process's resident
// high-water mark (VmHWM) during the pass, after resetting it through /proc/self/clear_refs.

#include <QByteArray>
#include <QFile>
#include <benchmark/benchmark.h>

#include <functional>

inline qint64 ChampStatusKo(const char* champ)
{
    QFile f("/proc/self/status");
    if (!f.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray& ligne : f.readAll().split('\n'))
        if (ligne.startsWith(champ))
            return ligne.mid(qstrlen(champ)).trimmed().split(' ').value(0).toLongLong();
    return 0;
}

// Time per pass and the peak memory of the last pass, in MB (counter "pic_Mo").
inline void Mesure(benchmark::State& state, const std::function<void()>& passe)
{
    double pic = 0;
    for (auto _ : state) {
        state.PauseTiming();
        QFile raz("/proc/self/clear_refs");
        if (raz.open(QIODevice::WriteOnly))
            raz.write("5");
        raz.close();
        const qint64 avant = ChampStatusKo("VmRSS:");
        state.ResumeTiming();
        passe();
        state.PauseTiming();
        pic = (ChampStatusKo("VmHWM:") - avant) / 1024.0;
        state.ResumeTiming();
    }
    state.counters["pic_Mo"] = pic;
}
