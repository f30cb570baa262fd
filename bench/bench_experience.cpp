// What saving and opening an experiment file costs, for a full lesson: 8 spectra of
// 190–1100 nm at 1 nm, a 2 049-point kinetics run with markers and 20 standards with
// 5 unknowns. Time and peak memory (memoire.h) of a save, of an open, and of refusing a
// 1 GB sparse file, which must not be read.

#include "memoire.h"
#include "mesure/cinetique.h"
#include "mesure/experience.h"

#include <QFile>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include <cmath>

using namespace kelvor;

namespace {

// One temporary directory shared by every benchmark in the run. It is created on first use and, as
// a function-local static, lives until the program exits.
QTemporaryDir& Dossier()
{
    static QTemporaryDir dossier;
    return dossier;
}

// Builds 911 absorbances, one per nm from 190 to 1100: a Gaussian band centred at 400 + 40k nm
// with half-width 35, on a slope of 1e-5 per nm. For k = 0 the peak at 400 nm is 1.2 + 0.004.
TSpectreExp Spectre(int k)
{
    TSpectreExp s{QStringLiteral("Spectre %1").arg(k), 190, 1100, 1, {}, true};
    for (qint32 l = s.debut; l <= s.fin; ++l)
        s.abs.push_back(1.2 * std::exp(-std::pow((l - 400 - 40 * k) / 35.0, 2)) + l * 1e-5);
    return s;
}

// Builds the lesson: a current spectrum plus 7 kept spectra, a blank, one kinetics run of
// NbrePointsMaxi points 3 s apart with two markers, and a Beer–Lambert series of 20 standards and
// 5 unknowns.
TExperience Lecon()
{
    TExperience e;
    e.parametres = {true, "T", "°C", "25,5", "température", "TP cinétique, groupe 3"};
    e.spectreCourant = Spectre(0);
    for (int k = 1; k < 8; ++k)
        e.spectresGardes.push_back(Spectre(k));
    e.blanc = TBlancExp{190, 1100, QDateTime::currentDateTime()};
    TRunExp r;
    r.debut = QDateTime::currentDateTime();
    r.lambda = 470;
    r.deltat = 3;
    r.duree = 6144;
    for (int i = 0; i < NbrePointsMaxi; ++i) {
        r.t.push_back(3.0 * i);
        r.a.push_back(0.05 + 1.1 * std::exp(-3.0 * i / 900.0));
    }
    r.reperes = {{300, "ajout du catalyseur"}, {3000, "température relevée"}};
    r.plage = TPlageExp{300, 6144};
    e.cinetiques.push_back(r);
    e.beer.mode = maBeer;
    e.beer.lambda = 510;
    for (int i = 0; i < 20; ++i)
        e.beer.etalons.push_back({i * 0.1 / 19, 0.002 + i * 0.0531 + (i % 3) * 1e-4, i == 7});
    e.beer.inconnus = {0.123, 0.456, 0.789, 0.321, 0.654};
    e.beer.dateEtalons = QDateTime::currentDateTime();
    return e;
}

} // namespace

static void BM_SauveExperience(benchmark::State& state)
{
    // Built once, outside the timed passes, so that only the write is measured.
    const TExperience e = Lecon();
    const QString nom = Dossier().filePath("lecon.kelvor");
    Mesure(state, [&] {
        if (!EcritExperience(nom, e))
            state.SkipWithError("the experiment was not written");
    });
    // Size in KiB of the file left by the last pass.
    state.counters["Ko"] = QFile(nom).size() / 1024.0;
}
BENCHMARK(BM_SauveExperience)->Unit(benchmark::kMillisecond);

static void BM_OuvreExperience(benchmark::State& state)
{
    const QString nom = Dossier().filePath("lecon.kelvor");
    // Writes the file once before timing; its result is not checked here.
    EcritExperience(nom, Lecon());
    Mesure(state, [&] {
        const TResultat<TExperience> lu = LitExperience(nom);
        if (!lu)
            state.SkipWithError(qPrintable(lu.erreur));
    });
}
BENCHMARK(BM_OuvreExperience)->Unit(benchmark::kMillisecond);

static void BM_Refuse1GoCreux(benchmark::State& state)
{
    const QString nom = Dossier().filePath("enorme.kelvor");
    QFile f(nom);
    // Resizing to 1 << 30 = 1 073 741 824 bytes sets the length without writing data, so the file
    // takes almost no disk space where the filesystem allows holes.
    if (!f.open(QIODevice::WriteOnly) || !f.resize(1LL << 30))
        state.SkipWithError("no sparse file here");
    f.close();
    Mesure(state, [&] {
        // A pass is correct only when the read is refused; the unit is microseconds because no
        // content should be read.
        if (LitExperience(nom))
            state.SkipWithError("a 1 GB file was accepted");
    });
}
BENCHMARK(BM_Refuse1GoCreux)->Unit(benchmark::kMicrosecond);

BENCHMARK_MAIN();
