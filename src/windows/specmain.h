#pragma once
// The main window: connection, the spectrum with its draggable range markers, sending.
// A view of the instrument session: it shows what the session tells it and forwards the
// user's actions; the link, the scans and the spectrum files are the session's.

#include "graph/canevas.h"
#include "graph/graphker.h"
#include "mesure/experience.h"
#include "mesure/session.h"
#include "mesure/zoomspectre.h"
#include "windows/barrespectre.h"
#include "windows/boiteaoutils.h"
#include "windows/communs.h"

#include <QImage>
#include <QMainWindow>
#include <QWidget>

#include <deque>
#include <functional>

class QAction;
class QLabel;
class QProgressBar;
class QPushButton;

namespace kelvor {

class TAboutBox;
class TChoixSpectroDlg;
class TConstanteDlg;
class TFormDDE;
class TPanneauBalayage;
class TPanneauSpectre;

// Mouse mode of the graph: nothing grabbed, start marker grabbed, end marker grabbed.
enum Tcurseur { curNormal, curDebut, curFin };

class TSpectreMain : public QMainWindow, private TVueSession
{
    Q_OBJECT

public:
    // The session shows itself here until the window is destroyed.
    explicit TSpectreMain(TSession& session, QWidget* parent = nullptr);
    ~TSpectreMain() override;

    // Windows made at start-up, handed over by the program entry before the window is
    // used; they outlive it.
    void SetAboutBox(TAboutBox* dlg) { AboutBox = dlg; }
    void SetChoixSpectroDlg(TChoixSpectroDlg* dlg) { ChoixSpectroDlg = dlg; }
    void SetConstanteDlg(TConstanteDlg* dlg);
    void SetFormDDE(TFormDDE* form);
    // Makes the kinetics (mCinetique) or Beer-Lambert (mBeer) window, talking to the
    // companion through the given form, the first time its mode is entered; the window
    // then belongs to this one.
    using TFabriqueFenetre = std::function<QWidget*(Tmode, TFormDDE*)>;
    void SetFabriqueFenetre(TFabriqueFenetre fabrique) { FabriqueFenetre = std::move(fabrique); }

    // The session this window shows, and its spectrum model.
    TSession& Session() const { return session_; }
    TSpectre& Spectre() const { return spectre_; }
    // The measurement windows, once their mode has been entered.
    QWidget* FenetreCinetique() const { return fenetreCinetique_; }
    QWidget* FenetreBeer() const { return fenetreBeer_; }
    // Range and step last sent to the companion program.
    qint32 oldDebut() const { return oldDebut_; }
    qint32 oldFin() const { return oldFin_; }
    qint32 oldPas() const { return oldPas_; }
    // The mouse mode of the graph and the range markers' pixel columns.
    Tcurseur curseur() const { return curseur_; }
    qint32 debutPB() const { return debutPB_; }
    qint32 finPB() const { return finPB_; }
    const TZoomSpectre& Zoom() const { return zoom_; }

    // --- Acquisition ---
    void MajActions() override;
    void ConfigClick();
    // The connection search, then the range the variant found allows.
    void ConnectionBtnClick();
    void BlancClick();
    void SpectreClick();
    void StopClick();
    // What would be lost by quitting now, as named in the question ("le spectre", ...).
    QStringList TravauxNonSauves() const;
    void PasSEChange();
    void DebutSEChange();
    void FinSEChange();
    void BeerClick();
    void CinetiqueClick();
    void AProposClick();

    // --- Display and cursor ---
    void PaintBoxPaint(TCanevas& canevas, const TRectangle& rect);
    // Inverts the range markers on the kept picture (outside a full repaint).
    void TraceBornes();
    void MajBornes();
    void PaintBoxMouseDown(qint32 X, qint32 Y);
    void PaintBoxMouseMove(qint32 X, qint32 Y);
    void PaintBoxMouseUp(qint32 X, qint32 Y);
    // The view of the graph: the wheel zooms the wavelengths around the pointer, the keys
    // around the middle of the view; "Ajuster A" fits the absorbance to what is shown.
    void PaintBoxMolette(qint32 X, qint32 Y, double crans);
    void ZoomeLambda(double lambda, double crans);
    void AjusterAClick();
    void ToutVoirClick();
    // Full repaint of the graph (at the next paint event).
    void Redessine() override;

    // --- Files and sending ---
    void SauveSpectreClick();
    void FileOpenClick();
    void FileOpenAccept(const QString& nom);
    void RegSaveBtnClick();

    // --- Experiments ---
    // Everything shown, by this window and the measurement windows, into one file.
    void EnregistreExperienceClick();
    void OuvreExperienceClick();
    // Opens the experiment file nom in place of what is shown (the menu's entry, or a
    // file named on the command line): a refused file is said and changes nothing, and
    // unsaved work is only replaced once the user agrees.
    void OuvreExperience(const QString& nom);

    // Time spent drawing the whole graph since the window was made (ms).
    double DureeDessinMs() const { return dureeDessinNs / 1e6; }

protected:
    void closeEvent(QCloseEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    // TVueSession
    void Sablier(bool actif) override;
    void Affiche(const QString& lambda, const QString& abs) override;
    void MontreBornes(qint32 debut, qint32 fin) override;
    void BalayageDemarre() override;
    void Avancement(qint32 pourcent) override;
    void BalayageFini() override;
    void SpectreTermine() override;
    void Echec(const QString& message) override;
    void ActionsEchange(bool enCours) override;
    void Etiquette(const QString& texte) override;
    void Statut(const QString& texte) override;
    void Titre(const QString& texte) override;
    void EffaceAffichages() override;
    void Erreur(const QString& message) override;
    void ReinitEnvoi() override;
    void OuvreFenetre(Tmode acq) override;

    void FormCreate();
    void CreeBarre();
    void CreeZoomClavier();
    void CreeGraphe(QWidget* centre);
    void CreeInvitation();
    void CreeStatut();
    void ReliePanneaux();
    void CreeActionsExperience();
    // The fields take the model's range and step, under the bounds the model allows.
    void InitBornes();
    // A user action enters the program here: a failure it lets out is reported once and
    // never unwinds through Qt's dispatch.
    void Garde(const std::function<void()>& action);
    void Relie(QAction* action, void (TSpectreMain::*slot)());
    // The port is open; otherwise says that the instrument is not connected.
    bool Connecte();
    void SablierScan(bool actif);
    // The model takes the values the spin edits show.
    void AccordeModele();
    void AppliqueLimites();
    // The wavelengths the axis shows when nothing is zoomed: the instrument's range.
    TVueAxe LimitesLambda() const;
    qint32 LambdaSouris(qint32 X, qint32 Y, double* aw = nullptr) const;
    // The markers' pixel columns from the range, for the mouse.
    void PlaceBornes();
    void TraceBornes(const TSurface& surface);
    // Before sending: the sample's name as the comment, unless the user typed one.
    void ProposeCommentaire();
    // The window of a measurement mode, made the first time it is asked for.
    QWidget* Fenetre(Tmode acq);
    TExperience Experience() const;
    void ReprendExperience(const TExperience& e);
    // The parameter dialog's texts and flag of an experiment.
    void ReprendParametres(const TValeursConstante& p);
    void ReprendFenetre(Tmode acq, bool avecDonnees, const TExperience& e);

    TSession& session_;
    TSpectre& spectre_;
    Tspectro& spectro;
    qint32 oldFin_ = 0;
    qint32 oldDebut_ = 0;
    qint32 oldPas_ = 0;
    Tcurseur curseur_ = curNormal;
    qint32 debutPB_ = 0;
    qint32 finPB_ = 0;
    QWidget* fenetreCinetique_ = nullptr;
    QWidget* fenetreBeer_ = nullptr;
    TZoomSpectre zoom_;

    TBarreSpectre* barre_ = nullptr;
    TPanneauBalayage* balayage_ = nullptr;
    TZoneImage* paintBox_ = nullptr;
    TPanneauSpectre* panneau_ = nullptr; // λmax, colour, legend, exports
    QLabel* note_ = nullptr;
    QPushButton* connectionBtn_ = nullptr;
    QProgressBar* progression_ = nullptr;
    TAboutBox* AboutBox = nullptr;
    TChoixSpectroDlg* ChoixSpectroDlg = nullptr;
    TConstanteDlg* ConstanteDlg = nullptr;
    TFormDDE* FormDDE = nullptr;
    TFabriqueFenetre FabriqueFenetre;
    QString commentairePropose_;       // the comment ProposeCommentaire last put
    TCanevasQt canevas;
    std::deque<TSablier> sabliers;     // one per wait the link has begun
    bool sablierScan = false;
    qint64 dureeDessinNs = 0;
};

} // namespace kelvor
