// A full 198..1000 nm step-1 sample scan through the main window, shown offscreen, from
// the unthrottled simulator: scan lines handled per second and the share of time spent
// drawing the whole graph.

#include "app/application.h"
#include "instrument/cfgspect.h"
#include "principal.h"
#include "simulateur.h"
#include "support/enfant.h"
#include "util/dialogues.h"
#include "windows/specmain.h"
#include "windows/spinedit.h"

#include <QApplication>
#include <QDialog>
#include <QElapsedTimer>
#include <benchmark/benchmark.h>

using namespace kelvor;

namespace {

// Says OK to every prompt, beeps silently.
class TDialoguesOui : public TDialogues
{
public:
    void Message(const QString&) override {}
    // Every confirmation answers yes so that no prompt blocks the scan, while text input, file
    // choices and dialogs are all declined.
    bool Confirme(const QString&, TBoutons) override { return true; }
    bool Saisie(const QString&, const QString&, QString&) override { return false; }
    QString FichierSauve(const QString&, const QString&, const QString&, const QString&) override { return {}; }
    QString FichierOuvre(const QString&, const QString&, const QString&) override { return {}; }
    bool Execute(QDialog&) override { return false; }
    void Bip() override {}
};

// Pumps the event loop until the predicate holds or 60 s have passed, waking at least every 50 ms.
// A timeout returns without any report.
void Attends(const std::function<bool()>& fini)
{
    QElapsedTimer t;
    t.start();
    while (!fini() && t.elapsed() < 60000)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
}

void BM_SpectreComplet(benchmark::State& state)
{
    TDialoguesOui dialogues;
    SetDialogues(&dialogues);
    TSimulateur sim;
    if (!sim.Demarre()) {
        state.SkipWithError("no pseudo-terminal");
        return;
    }
    // Clears KELVOR_COM2 to KELVOR_COM50 so that only KELVOR_COM1 names a device, the simulator's
    // pseudo-terminal.
    for (int n = 2; n <= 50; ++n)
        qputenv(("KELVOR_COM" + QByteArray::number(n)).constData(), "");
    qputenv("KELVOR_COM1", sim.Peripherique().toLocal8Bit());
    // Without noise, every pass reads the same counts.
    sim.physique.bruit = false;
    NouveauSpectro();
    TFenetresProgramme fenetres;
    TSpectreMain& w = fenetres.Principale();
    w.resize(1000, 680);
    w.show();
    w.ConnectionBtnClick();
    Enfant<TSpinEdit>(w, "PasSE")->SetValue(1);
    Enfant<TSpinEdit>(w, "FinSE")->SetMaxValue(1000);
    Enfant<TSpinEdit>(w, "FinSE")->SetValue(1000);
    Enfant<TSpinEdit>(w, "DebutSE")->SetValue(198);
    // A blank is taken before the timed passes; the wait ends when the link has no read in
    // progress.
    w.BlancClick();
    Attends([&] { return w.Session().Liaison.lecture() == lNone; });
    // From here on, each scan sees the sample cell rather than the solvent.
    sim.MetCuve(cuEchantillon);

    qint64 lignes = 0;
    double dessin = 0;
    double total = 0;
    for (auto _ : state) {
        w.Spectre().SauvegardeAfaire = false;
        const double dessinAvant = w.DureeDessinMs();
        QElapsedTimer chrono;
        chrono.start();
        // The timed span covers starting the scan, waiting for the link to return to esAttente,
        // and preparing the graph image.
        w.SpectreClick();
        Attends([&] { return w.Session().Liaison.etatSpectre() == esAttente; });
        Enfant<TZoneImage>(w, "PaintBox")->Prepare();
        total += chrono.nsecsElapsed() / 1e6;
        dessin += w.DureeDessinMs() - dessinAvant;
        // Scan lines per pass; for 198..1000 at step 1 this is 1000 − 198 + 1 = 803.
        lignes += Spectro().FinLambda - Spectro().DebutLambda + 1;
    }
    // Lines divided by total seconds; the drawing share is drawing ms over total ms times 100.
    state.counters["lignes_par_s"] = benchmark::Counter(double(lignes) / (total / 1000.0));
    state.counters["part_dessin_pct"] = 100.0 * dessin / total;
    // The dialogues object is local, so the global pointer is cleared before it goes away.
    SetDialogues(nullptr);
}

} // namespace

// Real time is used because the work happens in the event loop while the benchmark thread waits in
// Attends.
BENCHMARK(BM_SpectreComplet)->Iterations(5)->Unit(benchmark::kMillisecond)->UseRealTime();

int main(int argc, char** argv)
{
    return PrincipalBanc<QApplication>(argc, argv);
}
