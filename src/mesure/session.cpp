/*
 * Implements the instrument session. TSession owns the link and the spectrum, serves as the view
 * for both, and forwards each display call to the attached TVueSession when there is one.
 * Measurement calls run inside Echange, which turns a port failure into a report through the link,
 * and each first calls VerifieMode. Calls that change the available actions (MajActions,
 * ActionsEchange) also call every follower registered through SuitEtat. Adieu sets a flag that
 * silences failure reports from then on.
 */
#include "mesure/session.h"

#include "instrument/port.h"
#include "mesure/pics.h"
#include "util/labutil.h"

namespace kelvor {

// Members are built in declaration order, so Liaison exists before Spectre takes a reference to
// it. The session passes itself to both as their view.
TSession::TSession(TPort& port, Tspectro& spectro)
    : Port(port), Liaison(port, spectro, *this), Spectre(spectro, Liaison, *this), spectro_(spectro)
{
}

TSession::~TSession() = default;

bool TSession::EnLigne() const
{
    // The port is checked as well, because a lost line may have closed it while the link's state
    // still reads connected.
    return Port.EstOuvert() && Liaison.etatSpectre() != esInit;
}

bool TSession::Echange(const std::function<void()>& echange)
{
    try {
        echange();
        return true;
    } catch (const EPortSerie& e) {
        // After Adieu a failure is swallowed without a report, but the call still returns false.
        if (!adieuFait)
            Liaison.RapporteEchec(e.message);
        return false;
    }
}

void TSession::Adieu()
{
    // A second call does nothing, so the goodbye is sent only once.
    if (adieuFait)
        return;
    adieuFait = true;
    Liaison.SupprimeTrigger();
    Liaison.Adieu();
}

void TSession::VerifieMode()
{
    // The spectrum mode needs no readings count check.
    if (mode_ != mSpectre)
        Liaison.VerifieNombreFlash(mode_);
}

void TSession::GotoLambda(qint32 lambda)
{
    Echange([&] {
        VerifieMode();
        Liaison.GotoLambda(lambda);
    });
}

void TSession::SetBlancProc()
{
    Echange([&] {
        VerifieMode();
        Liaison.SetBlancProc();
    });
}

double TSession::getAbsorbance()
{
    // Starts with no value, so a failed exchange returns PasDeValeur rather than a leftover
    // number.
    double a = PasDeValeur();
    Echange([&] {
        VerifieMode();
        a = Liaison.getAbsorbance();
    });
    return a;
}

void TSession::EntreMode(Tmode acq)
{
    mode_ = acq;
    MajActions();
}

void TSession::SetMode(Tmode acq)
{
    mode_ = acq;
    // Online, only the instrument is told. Offline, the view resets "Envoyer comme" and opens the
    // mode's window itself.
    if (EnLigne()) {
        Echange([&] { Liaison.SetMode(acq); });
    } else {
        ReinitEnvoi();
        OuvreFenetre(acq);
    }
    MajActions();
}

// ---------------------------------------------------------------------------------------
// What the view shows

void TSession::Sablier(bool actif)
{
    if (vue_)
        vue_->Sablier(actif);
}

std::optional<qint32> TSession::LambdaPic() const
{
    // There is no peak until a scan has produced usable data.
    if (!Spectre.dataOK)
        return std::nullopt;
    // Only the points that hold a value count: a scan empties the whole range first.
    const TPics pics = CherchePics(Spectre.Graphe.valeurY, spectro_.MiniLambda(), spectro_.MaxiLambda);
    if (pics.Vide())
        return std::nullopt;
    return pics.LambdaMax().lambda;
}

void TSession::SuitEtat(QObject* contexte, std::function<void()> etat)
{
    // The context is held as a QPointer, so the follower is dropped once its object is destroyed.
    suivants_.push_back({contexte, std::move(etat)});
}

void TSession::PrevientSuivants()
{
    // Dead followers are removed first. The loop below also skips any context that dies during an
    // earlier callback.
    std::erase_if(suivants_, [](const TSuivant& s) { return s.contexte.isNull(); });
    // A follower may add another while it runs: go over the ones there now, each called
    // through a copy that the vector growing cannot move.
    for (size_t i = 0, n = suivants_.size(); i < n; ++i) {
        if (suivants_[i].contexte.isNull())
            continue;
        const auto etat = suivants_[i].etat;
        etat();
    }
}

void TSession::ActionsEchange(bool enCours)
{
    if (vue_)
        vue_->ActionsEchange(enCours);
    // After the view is updated, the followers are told of every change in the actions.
    PrevientSuivants();
}

void TSession::MajActions()
{
    if (vue_)
        vue_->MajActions();
    PrevientSuivants();
}

void TSession::Etiquette(const QString& texte)
{
    if (vue_)
        vue_->Etiquette(texte);
}

void TSession::Statut(const QString& texte)
{
    if (vue_)
        vue_->Statut(texte);
}

void TSession::Titre(const QString& texte)
{
    if (vue_)
        vue_->Titre(texte);
}

void TSession::EffaceAffichages()
{
    if (vue_)
        vue_->EffaceAffichages();
}

void TSession::Erreur(const QString& message)
{
    if (vue_)
        vue_->Erreur(message);
}

void TSession::ReinitEnvoi()
{
    if (vue_)
        vue_->ReinitEnvoi();
}

void TSession::OuvreFenetre(Tmode acq)
{
    if (vue_)
        vue_->OuvreFenetre(acq);
}

void TSession::Redessine()
{
    if (vue_)
        vue_->Redessine();
}

void TSession::Affiche(const QString& lambda, const QString& abs)
{
    if (vue_)
        vue_->Affiche(lambda, abs);
}

void TSession::MontreBornes(qint32 debut, qint32 fin)
{
    if (vue_)
        vue_->MontreBornes(debut, fin);
}

void TSession::BalayageDemarre()
{
    if (vue_)
        vue_->BalayageDemarre();
}

void TSession::Avancement(qint32 pourcent)
{
    if (vue_)
        vue_->Avancement(pourcent);
}

void TSession::BalayageFini()
{
    if (vue_)
        vue_->BalayageFini();
}

void TSession::SpectreTermine()
{
    if (vue_)
        vue_->SpectreTermine();
}

void TSession::Echec(const QString& message)
{
    if (vue_)
        vue_->Echec(message);
}

} // namespace kelvor
