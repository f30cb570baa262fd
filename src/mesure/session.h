#pragma once
// The instrument session: the serial link, the spectrum it feeds and the service the
// measurement windows use, made once by the composition root on the port it is given.
// Scan lines go from the link straight to the spectrum; a window only shows what the
// session tells its view and forwards the user's actions.

#include "instrument/appareil.h"
#include "instrument/liaison.h"
#include "mesure/spectre.h"

#include <QPointer>

#include <functional>
#include <vector>

namespace kelvor {

class TPort;

// What the main window shows for the session: the spectrum's displays and the link's.
class TVueSession : public TVueSpectre
{
public:
    // Hourglass on (true) and off (false); calls nest in pairs.
    virtual void Sablier(bool actif) = 0;
    // During an exchange: "Stop" enabled, the measurement actions disabled.
    virtual void ActionsEchange(bool enCours) = 0;
    // Debug panel text; empty clears it.
    virtual void Etiquette(const QString& texte) = 0;
    virtual void Titre(const QString& texte) = 0;
    // Clears the wavelength and absorbance readouts.
    virtual void EffaceAffichages() = 0;
    // A failure for the general error report, outside any wait.
    virtual void Erreur(const QString& message) = 0;
    // Mode change: reset "Envoyer comme" before, show the mode's window after.
    virtual void ReinitEnvoi() = 0;
    virtual void OuvreFenetre(Tmode acq) = 0;
};

class TSession : public TAppareil, private TVueLiaison, private TVueSpectre
{
public:
    TSession(TPort& port, Tspectro& spectro);
    ~TSession() override;
    TSession(const TSession&) = delete;
    TSession& operator=(const TSession&) = delete;

    // The view shows what the session says from now on; nullptr before it goes. Nothing
    // is shown while no view is attached.
    void Attache(TVueSession* vue) { vue_ = vue; }

    TPort& Port;
    TLiaison Liaison;
    TSpectre Spectre;

    // Connected and the port still open (a lost line may have closed it during a wait).
    bool EnLigne() const override;

    // Runs an exchange; a port failure is reported through the link (a lost line only
    // once) and goes no further, so a window asking for a reading sees a failed reading,
    // never an exception. false when it failed.
    bool Echange(const std::function<void()>& echange);

    // When the main window closes: "DISCONNECT" without waiting, then the port is closed.
    // Exchanges cut short by the closing port say nothing from then on.
    void Adieu();
    bool AdieuFait() const { return adieuFait; }

    // The measurement mode in use: the one last entered, which outlives a connection
    // made later (the link starts again in the spectrum mode).
    Tmode Mode() const { return mode_; }
    // A measurement window shown for data read from a file becomes the mode in use,
    // without a word to the instrument: its readings count goes before its first reading.
    void EntreMode(Tmode acq);

    // TAppareil. Without an instrument SetMode only opens the mode's window. The readings
    // count of the mode in use is checked before each reading, so an instrument connected
    // after the window opened gets it before its first exchange.
    void GotoLambda(qint32 lambda) override;
    void SetBlancProc() override;
    double getAbsorbance() override;
    void SetMode(Tmode acq) override;
    bool EchangeEnCours() const override { return Liaison.EchangeEnCours(); }
    void SuitEtat(QObject* contexte, std::function<void()> etat) override;
    std::optional<qint32> LambdaPic() const override;

private:
    // TVueLiaison: scan lines and their ends go to the spectrum, the rest to the view.
    void LigneBlanc(const QByteArray& chaineLue) override { Spectre.LigneBlanc(chaineLue); }
    void LigneSpectre(const QByteArray& chaineLue) override { Spectre.LigneSpectre(chaineLue); }
    // The points already measured stay, as after "Stop".
    void LiaisonPerdue() override { Spectre.Arrete(Liaison.lecture()); }
    void BalayageMuet() override { Spectre.Arrete(Liaison.lecture()); }
    void Sablier(bool actif) override;
    void ActionsEchange(bool enCours) override;
    void MajActions() override;
    void Etiquette(const QString& texte) override;
    void Statut(const QString& texte) override;
    void Titre(const QString& texte) override;
    void EffaceAffichages() override;
    void Erreur(const QString& message) override;
    void ReinitEnvoi() override;
    void OuvreFenetre(Tmode acq) override;
    // TVueSpectre
    void Redessine() override;
    void Affiche(const QString& lambda, const QString& abs) override;
    void MontreBornes(qint32 debut, qint32 fin) override;
    void BalayageDemarre() override;
    void Avancement(qint32 pourcent) override;
    void BalayageFini() override;
    void SpectreTermine() override;
    void Echec(const QString& message) override;

    // The windows following the connection's state, each while its context lives.
    void PrevientSuivants();
    // Sends the mode's readings count when the instrument does not have it.
    void VerifieMode();
    struct TSuivant
    {
        QPointer<QObject> contexte;
        std::function<void()> etat;
    };
    std::vector<TSuivant> suivants_;

    Tspectro& spectro_;
    TVueSession* vue_ = nullptr;
    bool adieuFait = false;
    Tmode mode_ = mSpectre;
};

} // namespace kelvor
