/*
 * Builds the program's windows and runs its whole life. TApplication turns an exception that
 * escapes event dispatch into an error report, and the event loop keeps running.
 * TFenetresProgramme creates the port, the session on it, the main window and its dialogs in
 * member order, then wires them together. Programme wraps ExecuteFenetres between the start-up
 * calls and the matching release calls, made in reverse order.
 */
#include "app/application.h"

#include "instrument/cfgspect.h"
#include "util/labutil.h"
#include "windows/about.h"
#include "windows/choixspe.h"
#include "windows/garde.h"
#include "windows/kelvorbeer.h"
#include "windows/kelvorcinet.h"
#include "windows/kelvorconst.h"
#include "windows/spectdde.h"
#include "windows/specmain.h"

#include <QTimer>


namespace kelvor {

const QString TitreApplication = QStringLiteral("Spectrophotomètre Kealvor 5100");

TApplication::TApplication(int& argc, char** argv) : QApplication(argc, argv) {}

// EConvertError is caught first so its own message is shown; returning false reports the event as
// unhandled.
bool TApplication::notify(QObject* receiver, QEvent* event)
{
    try {
        return QApplication::notify(receiver, event);
    } catch (const EConvertError& e) {
        RapporteErreur(e.message);
    } catch (const std::exception& e) {
        RapporteErreur(QString::fromUtf8(e.what()));
    }
    return false;
}

// Members are built in declaration order: port_ exists before session_ receives it, and
// principale_ before the dialogs that take it as parent.
TFenetresProgramme::TFenetresProgramme()
    : session_(port_, Spectro()),
      principale_(std::make_unique<TSpectreMain>(session_)),
      aPropos_(std::make_unique<TAboutBox>(principale_.get())),
      formDDE_(std::make_unique<TFormDDE>()),
      choixSpectro_(std::make_unique<TChoixSpectroDlg>(principale_.get())),
      constante_(std::make_unique<TConstanteDlg>(principale_.get()))
{
    formDDE_->SetFenetrePrincipale(principale_.get());
    principale_->SetAboutBox(aPropos_.get());
    principale_->SetFormDDE(formDDE_.get());
    principale_->SetChoixSpectroDlg(choixSpectro_.get());
    principale_->SetConstanteDlg(constante_.get());
    // The measurement windows ask the session for their readings.
    principale_->SetFabriqueFenetre([this](Tmode acq, TFormDDE* dde) -> QWidget* {
        const auto prepare = [dde](auto* f) {
            f->FormDDE = dde;
            f->DestinationSansKurvalis();
            return f;
        };
        // Only the kinetics and Beer-Lambert modes get a window from this factory; any other mode
        // gets nullptr.
        if (acq == mCinetique)
            return prepare(new TCinetiqueForm(session_));
        if (acq == mBeer)
            return prepare(new TBeerForm(session_));
        return nullptr;
    });
}

TFenetresProgramme::~TFenetresProgramme() = default;

namespace {

int ExecuteFenetres(const std::function<void(TSpectreMain&)>& pret, const QString& experience)
{
    QCoreApplication::setApplicationName(TitreApplication);
    // Local, so every window is destroyed when exec returns, before Programme calls LibereSpectro.
    TFenetresProgramme fenetres;
    TSpectreMain& principale = fenetres.Principale();
    principale.show();
    if (pret)
        pret(principale);
    if (!experience.isEmpty())
        QTimer::singleShot(0, &principale, [&principale, experience] {
            ActionGardee([&] { principale.OuvreExperience(experience); });
        });
    return QApplication::exec();
}

} // namespace

int Programme(const std::function<void(TSpectreMain&)>& pret, const QString& experience)
{
    InitDossierDonnees();
    InitSpectro();
    const int resultat = ExecuteFenetres(pret, experience);
    LibereSpectro();
    LibereDossierDonnees();
    return resultat;
}

} // namespace kelvor
