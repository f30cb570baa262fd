/*
 * Main window for spectrum measurement: a tool bar, a scan panel (bounds, step, zoom buttons), the
 * graph with TPanneauSpectre beside it, a connection invitation over the graph and a status bar
 * with a progress bar. Tool-bar and panel actions are wired through Relie and Garde, so each
 * handler runs inside session_.Echange and its failures go to Erreur. The session talks back
 * through view methods (Sablier, Statut, BalayageDemarre, Avancement, SpectreTermine, Echec…), and
 * MajActions sets which controls work from the link's state. The scan bounds live in three places
 * kept in step: spectro's DebutLambda/FinLambda, the spin edits and the red markers drawn in
 * inverting mode, which the mouse can drag. The window also makes the kinetics and Beer windows on
 * demand and gathers all three into an experience file, or restores them from one.
 */
#include "windows/specmain.h"

#include "exchange/fichierspectre.h"
#include "exchange/textes.h"
#include "instrument/port.h"
#include "util/dialogues.h"
#include "util/nomfichier.h"
#include "windows/about.h"
#include "windows/aide.h"
#include "windows/boiteaoutils.h"
#include "windows/choixspe.h"
#include "windows/communs.h"
#include "windows/garde.h"
#include "windows/kelvorcinet.h"
#include "windows/kelvorconst.h"
#include "windows/panneaubalayage.h"
#include "windows/panneauspectre.h"
#include "windows/spectdde.h"
#include "windows/spinedit.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPainter>
#include <QProgressBar>
#include <QPushButton>
#include <QSizeGrip>
#include <QStatusBar>
#include <QToolButton>
#include <QVBoxLayout>

#include <cmath>

namespace kelvor {

namespace {

const QString TitreInitial = QStringLiteral("Tracé de spectre avec le spectrophotomètre KELVOR 51xx");
const QString NonConnecte = QStringLiteral(
    "Le spectrophotomètre n'est pas connecté.\nCliquer sur le bouton \"Connection\".");

// A marker let go this close to the other one (pixels) stays where it was.
constexpr qint32 EcartSouris = 30;

} // namespace

// ---------------------------------------------------------------------------------------
// Creation

TSpectreMain::TSpectreMain(TSession& session, QWidget* parent)
    : QMainWindow(parent), session_(session), spectre_(session.Spectre), spectro(Spectro())
{
    // The widgets exist before the session is attached, so any call from the session finds them.
    FormCreate();
    session_.Attache(this);
}

TSpectreMain::~TSpectreMain()
{
    // The session must not call back into a half-destroyed window.
    session_.Attache(nullptr);
    DetacheEnfants(this);
    // The measurement windows go first, without their close steps.
    delete fenetreCinetique_;
    delete fenetreBeer_;
}

void TSpectreMain::FormCreate()
{
    setWindowTitle(TitreInitial);
    resize(1000, 680);
    // Made in the order of the keyboard's tab chain.
    CreeBarre();
    auto* centre = new QWidget(this);
    auto* colonne = new QVBoxLayout(centre);
    colonne->setContentsMargins(0, 0, 0, 0);
    colonne->setSpacing(0);
    balayage_ = new TPanneauBalayage(centre);
    colonne->addWidget(balayage_);
    CreeZoomClavier();
    CreeGraphe(centre);
    // Runs after CreeGraphe: it adds to the "Sauver" button's drop-down, which
    // panneau_->InstalleActions creates there; before that the button has no menu to add to.
    CreeActionsExperience();
    auto* grapheEtPanneau = new QHBoxLayout;
    grapheEtPanneau->addWidget(paintBox_, 1);
    grapheEtPanneau->addWidget(panneau_);
    colonne->addLayout(grapheEtPanneau, 1);
    setCentralWidget(centre);
    // The invitation is laid out over paintBox_, so the graph must exist first.
    CreeInvitation();
    CreeStatut();
    // The spin edits' change handlers are connected before InitBornes sets their values, so those
    // values go through DebutSEChange, FinSEChange and PasSEChange.
    ReliePanneaux();
    InitBornes();
    EffaceAffichages();
}

void TSpectreMain::CreeBarre()
{
    barre_ = new TBarreSpectre(this);
    addToolBar(barre_);
    // The help action goes just before "Quitter".
    barre_->insertAction(&barre_->Outil(TBarreSpectre::oQuitter),
                         AjouteAide(this, QStringLiteral("spectre")));
    // Each tool is paired with its handler; Relie runs every one of them under Garde.
    const std::pair<TBarreSpectre::TOutil, void (TSpectreMain::*)()> outils[] = {
        {TBarreSpectre::oConfig, &TSpectreMain::ConfigClick},
        {TBarreSpectre::oOuvrir, &TSpectreMain::FileOpenClick},
        {TBarreSpectre::oSauver, &TSpectreMain::SauveSpectreClick},
        {TBarreSpectre::oBlanc, &TSpectreMain::BlancClick},
        {TBarreSpectre::oSpectre, &TSpectreMain::SpectreClick},
        {TBarreSpectre::oStop, &TSpectreMain::StopClick},
        {TBarreSpectre::oKurvalis, &TSpectreMain::RegSaveBtnClick},
        {TBarreSpectre::oBeer, &TSpectreMain::BeerClick},
        {TBarreSpectre::oCinetique, &TSpectreMain::CinetiqueClick},
        {TBarreSpectre::oAPropos, &TSpectreMain::AProposClick},
    };
    for (const auto& [outil, slot] : outils)
        Relie(&barre_->Outil(outil), slot);
    // "Quitter" closes the window directly rather than through Garde, so closeEvent's checks
    // decide.
    connect(&barre_->Outil(TBarreSpectre::oQuitter), &QAction::triggered, this, &QWidget::close);
}

void TSpectreMain::CreeZoomClavier()
{
    // Keyboard only: closer or farther around the middle of the view ("=" is "+" unshifted).
    auto* avant = new QAction(QStringLiteral("Zoom avant"), this);
    avant->setObjectName(QStringLiteral("ZoomAvantAct"));
    avant->setShortcuts(
        {QKeySequence(Qt::CTRL | Qt::Key_Plus), QKeySequence(Qt::CTRL | Qt::Key_Equal)});
    auto* arriere = new QAction(QStringLiteral("Zoom arrière"), this);
    arriere->setObjectName(QStringLiteral("ZoomArriereAct"));
    arriere->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Minus));
    addActions({avant, arriere});
    // Zooms by a notch around the middle of the current wavelength view: a view of 400–800 zooms
    // around 600.
    const auto zoomCentre = [this](double crans) {
        const Tgraphe& g = spectre_.Graphe;
        ZoomeLambda((g.mondeX.mini + g.mondeX.maxi) / 2, crans);
    };
    connect(avant, &QAction::triggered, this, [zoomCentre] { zoomCentre(1); });
    connect(arriere, &QAction::triggered, this, [zoomCentre] { zoomCentre(-1); });
}

void TSpectreMain::CreeGraphe(QWidget* centre)
{
    paintBox_ = new TZoneImage(QStringLiteral("Spectre"), centre);
    paintBox_->setObjectName(QStringLiteral("PaintBox"));
    paintBox_->setAccessibleDescription(
        QStringLiteral("Absorbance en fonction de la longueur d'onde"));
    paintBox_->setMouseTracking(true);
    paintBox_->setMinimumSize(200, 150);
    // Each repaint attaches the canvas to the box, paints the whole area and detaches it. If
    // attaching fails nothing is drawn, but the elapsed time is still added to dureeDessinNs.
    paintBox_->Redessine = [this] {
        QElapsedTimer chrono;
        chrono.start();
        if (paintBox_->Attache(canevas)) {
            PaintBoxPaint(canevas, TRectangle{0, 0, paintBox_->width(), paintBox_->height()});
            canevas.Detache();
        }
        dureeDessinNs += chrono.nsecsElapsed();
    };
    panneau_ = new TPanneauSpectre(spectre_.Graphe, centre);
    panneau_->setObjectName(QStringLiteral("Panneau"));
    panneau_->Redessine = [this] {
        // Spectra shown or hidden: a fitted absorbance axis fits them again.
        if (zoom_.AAjuste())
            zoom_.AjusteA(spectre_.Graphe, panneau_->Superposition().Visibles());
        Redessine();
    };
    // "Imprimer" is placed before "À propos", and the save tool gets its drop-down.
    panneau_->InstalleActions(*barre_, &barre_->Outil(TBarreSpectre::oAPropos),
                              barre_->Outil(TBarreSpectre::oSauver));
}

void TSpectreMain::CreeActionsExperience()
{
    auto* enregistre = NouvelleAction(
        this, "EnregistreExperienceAct", QStringLiteral("&Enregistrer l'expérience..."),
        QStringLiteral("Enregistrer dans un seul fichier les spectres, les cinétiques et la série Beer-Lambert"),
        QKeySequence(Qt::CTRL | Qt::Key_E));
    auto* ouvre = NouvelleAction(this, "OuvreExperienceAct", QStringLiteral("Ouvrir une e&xpérience..."),
                                 QStringLiteral("Rouvrir une expérience enregistrée"),
                                 QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_O));
    // Tool-bar buttons take no focus: the keys are the window's.
    addActions({enregistre, ouvre});
    Relie(enregistre, &TSpectreMain::EnregistreExperienceClick);
    Relie(ouvre, &TSpectreMain::OuvreExperienceClick);
    // In the drop-downs of "Ouvrir" (always there) and of "Sauver" (once a spectrum is).
    QAction& ouvrir = barre_->Outil(TBarreSpectre::oOuvrir);
    // The "Spectre" entry triggers the "Ouvrir" action itself, so it runs the same handler as the
    // button.
    auto* menu = new QMenu(this);
    menu->addAction(QStringLiteral("&Spectre (*.txt)..."), &ouvrir, &QAction::trigger);
    menu->addAction(ouvre);
    menu->addAction(enregistre);
    if (auto* b = qobject_cast<QToolButton*>(barre_->widgetForAction(&ouvrir))) {
        b->setMenu(menu);
        b->setPopupMode(QToolButton::MenuButtonPopup);
    }
    if (auto* b = qobject_cast<QToolButton*>(barre_->widgetForAction(&barre_->Outil(TBarreSpectre::oSauver))))
        b->menu()->addAction(enregistre);
}

void TSpectreMain::CreeInvitation()
{
    // The instructions and the button over the graph while no instrument is connected.
    auto* surGraphe = new QVBoxLayout(paintBox_);
    // The stretches above and below centre the note and the button vertically over the graph.
    surGraphe->addStretch(1);
    note_ = new QLabel(QStringLiteral("Mettre en route le spectrophotomètre\n"
                                      "Attendre qu'il ait fini sa phase d'initialisation\n"
                                      "Cliquer sur le bouton \"Config.\"\n"
                                      "Cliquer sur le bouton \"Connection\" ci dessous"),
                       paintBox_);
    note_->setObjectName(QStringLiteral("NoteLabel"));
    QFont note = font();
    note.setPointSize(13);
    note_->setFont(note);
    note_->setAlignment(Qt::AlignCenter);
    note_->setStyleSheet(QStringLiteral("background: rgba(255,255,255,220); padding: 8px;"));
    surGraphe->addWidget(note_, 0, Qt::AlignHCenter);
    connectionBtn_ = new QPushButton(QStringLiteral("Connection"), paintBox_);
    connectionBtn_->setObjectName(QStringLiteral("ConnectionBtn"));
    QFont grand = font();
    grand.setPointSize(20);
    grand.setBold(true);
    connectionBtn_->setFont(grand);
    connectionBtn_->setStyleSheet(QStringLiteral(
        "QPushButton { background: #d00000; color: white; padding: 14px 40px; border-radius: 6px; }"
        "QPushButton:focus { border: 3px solid #202020; }"));
    // No status tip: the button hides under the pointer once connected, and leaving a
    // control with a status tip would wipe the connection message from the status bar.
    connectionBtn_->setToolTip(QStringLiteral("Rechercher le spectrophotomètre"));
    connectionBtn_->setAutoDefault(true); // Enter connects as well as space
    connect(connectionBtn_, &QPushButton::clicked, this,
            [this] { Garde([this] { ConnectionBtnClick(); }); });
    surGraphe->addSpacing(12);
    surGraphe->addWidget(connectionBtn_, 0, Qt::AlignHCenter);
    // Connecting is the first thing to do: Enter does it as soon as the window opens.
    connectionBtn_->setFocus();
    surGraphe->addStretch(1);
}

void TSpectreMain::CreeStatut()
{
    progression_ = new QProgressBar(this);
    progression_->setObjectName(QStringLiteral("Progression"));
    progression_->setMaximumWidth(220);
    progression_->setTextVisible(false);
    progression_->setAccessibleName(QStringLiteral("Avancement du balayage"));
    progression_->hide();
    MessagesAccessibles(statusBar());
    statusBar()->addPermanentWidget(progression_);
    // The status bar's size grip, when it has one, gets a name for assistive tools.
    if (auto* poignee = statusBar()->findChild<QSizeGrip*>())
        poignee->setAccessibleName(QStringLiteral("Poignée de redimensionnement"));
}

void TSpectreMain::ReliePanneaux()
{
    Relie(&balayage_->AjusterA(), &TSpectreMain::AjusterAClick);
    Relie(&balayage_->ToutVoir(), &TSpectreMain::ToutVoirClick);
    // Every spin-edit change runs its handler under Garde, so a port failure during it is reported
    // like any other.
    connect(&balayage_->Pas(), &TSpinEdit::Change, this,
            [this] { Garde([this] { PasSEChange(); }); });
    connect(&balayage_->Debut(), &TSpinEdit::Change, this,
            [this] { Garde([this] { DebutSEChange(); }); });
    connect(&balayage_->Fin(), &TSpinEdit::Change, this,
            [this] { Garde([this] { FinSEChange(); }); });
    connect(paintBox_, &TZoneImage::Appui, this, &TSpectreMain::PaintBoxMouseDown);
    connect(paintBox_, &TZoneImage::Deplacement, this, &TSpectreMain::PaintBoxMouseMove);
    connect(paintBox_, &TZoneImage::Relache, this, &TSpectreMain::PaintBoxMouseUp);
    connect(paintBox_, &TZoneImage::Molette, this, &TSpectreMain::PaintBoxMolette);
}

void TSpectreMain::InitBornes()
{
    TSpinEdit& debut = balayage_->Debut();
    TSpinEdit& fin = balayage_->Fin();
    // Order matters: each value runs its change rule under the bounds set so far.
    // The fields are read at each step: a change rule may have moved them.
    fin.SetMaxValue(spectre_.FinMaxiPas());
    fin.SetValue(spectro.FinLambda);
    fin.SetMinValue(spectre_.FinMini());
    debut.SetMinValue(spectro.MiniLambda());
    debut.SetMaxValue(spectre_.DebutMaxi());
    debut.SetValue(spectro.DebutLambda);
    balayage_->Pas().SetValue(spectro.pasLambda);
    // Every field ends up in the model, even those whose shown value raised no change.
    AccordeModele();
}

void TSpectreMain::Garde(const std::function<void()>& action)
{
    // Port failures go through the link, which tells a lost line only once; anything
    // else is the general error report, the wait appearance undone.
    ActionGardee([&] { session_.Echange(action); },
                 [this](const QString& message) { Erreur(message); });
}

void TSpectreMain::Relie(QAction* action, void (TSpectreMain::*slot)())
{
    // The member pointer is captured by value, so one lambda serves any handler of this window.
    connect(action, &QAction::triggered, this, [this, slot] { Garde([this, slot] { (this->*slot)(); }); });
}

void TSpectreMain::AccordeModele()
{
    // A spin edit already showing the bounded value runs no change rule; the model must
    // still take what is shown, or a scan would be built from a value nobody sees.
    spectre_.ChangePas(balayage_->Pas().Value());
    spectre_.ChangeDebut(balayage_->Debut().Value());
    spectre_.ChangeFin(balayage_->Fin().Value());
}

void TSpectreMain::SetConstanteDlg(TConstanteDlg* dlg)
{
    // Both setters pass the dialog on to FormDDE, so the order in which the two are set does not
    // matter.
    ConstanteDlg = dlg;
    if (FormDDE)
        FormDDE->ConstanteDlg = dlg;
}

void TSpectreMain::SetFormDDE(TFormDDE* form)
{
    FormDDE = form;
    if (FormDDE && ConstanteDlg)
        FormDDE->ConstanteDlg = ConstanteDlg;
}

// ---------------------------------------------------------------------------------------
// Connection

void TSpectreMain::ConnectionBtnClick()
{
    session_.Liaison.InitAppareil();
    // Limits are applied only once the link reached esAttente, that is, after the instrument
    // answered.
    if (session_.Liaison.etatSpectre() == esAttente)
        AppliqueLimites();
}

void TSpectreMain::AppliqueLimites()
{
    // The variant (chosen, or reported by the instrument) decides the lowest wavelength.
    const qint32 mini = spectro.MiniLambda();
    // The axis minimum moves to the variant's lowest wavelength only if it differs and stays under
    // the maximum: a minimum of 300 with a view of 340–900 gives 300–900. A view whose maximum is
    // not above it keeps its range.
    if (spectre_.Graphe.mondeX.mini != mini && mini < spectre_.Graphe.mondeX.maxi) {
        spectre_.Graphe.mondeX.mini = mini;
        Redessine();
    }
    // The spin-edit bounds follow the variant in every case, even when the view is left alone.
    balayage_->Debut().SetMinValue(mini);
    balayage_->Fin().SetMaxValue(spectro.MaxiLambda);
}

bool TSpectreMain::Connecte()
{
    if (session_.EnLigne())
        return true;
    Dialogues().Message(NonConnecte);
    return false;
}

// ---------------------------------------------------------------------------------------
// The session's view

void TSpectreMain::Sablier(bool actif)
{
    // Nested waits: each true pushes one entry and each false pops one; a false with nothing left
    // is ignored.
    if (actif)
        sabliers.emplace_back();
    else if (!sabliers.empty())
        sabliers.pop_back();
}

void TSpectreMain::SablierScan(bool actif)
{
    // Only a change pushes or pops, so repeated starts of one scan stack a single wait.
    if (actif != sablierScan) {
        sablierScan = actif;
        Sablier(actif);
    }
}

void TSpectreMain::ActionsEchange(bool enCours)
{
    barre_->EchangeEnCours(enCours);
}

void TSpectreMain::Etiquette(const QString& texte)
{
    balayage_->Etiquette(texte);
}

void TSpectreMain::Statut(const QString& texte)
{
    statusBar()->showMessage(texte);
}

void TSpectreMain::Titre(const QString& texte)
{
    setWindowTitle(texte);
}

void TSpectreMain::EffaceAffichages()
{
    balayage_->EffaceLectures();
}

void TSpectreMain::Erreur(const QString& message)
{
    // An error drops every pending wait, the scan's included, before the report. Actions are
    // refreshed unless the link is still in its initial state.
    sabliers.clear();
    sablierScan = false;
    RapporteErreur(message);
    if (session_.Liaison.etatSpectre() != esInit)
        MajActions();
}

void TSpectreMain::ReinitEnvoi()
{
    ConstanteDlg->SetItemIndex(0);
}

QWidget* TSpectreMain::Fenetre(Tmode acq)
{
    // Only kinetics and Beer have windows; any other mode gives null. Each window is made once
    // through FabriqueFenetre, when one is set, and the same window is returned afterwards.
    QWidget** fenetre = acq == mCinetique ? &fenetreCinetique_
                        : acq == mBeer    ? &fenetreBeer_
                                          : nullptr;
    if (!fenetre)
        return nullptr;
    if (!*fenetre && FabriqueFenetre)
        *fenetre = FabriqueFenetre(acq, FormDDE);
    return *fenetre;
}

void TSpectreMain::OuvreFenetre(Tmode acq)
{
    if (QWidget* fenetre = Fenetre(acq)) {
        fenetre->show();
        fenetre->raise();
        fenetre->activateWindow();
    }
}

// ---------------------------------------------------------------------------------------
// Acquisition

void TSpectreMain::changeEvent(QEvent* event)
{
    QMainWindow::changeEvent(event);
    // Controls are brought up to date each time this window becomes active, unless the link is
    // still in its initial state.
    if (event->type() == QEvent::ActivationChange && isActiveWindow() &&
        session_.Liaison.etatSpectre() != esInit)
        MajActions();
}

void TSpectreMain::MajActions()
{
    const TEtatSpectre etat = session_.Liaison.etatSpectre();
    // No instrument found yet: the title and status point to "Config.".
    if (etat == esInit) {
        Titre(QStringLiteral("Spectro Kelvor 51xx non trouvé"));
        Statut(QStringLiteral("Cliquer sur le bouton Config."));
    }
    barre_->MajEtat(etat, session_.Mode(), spectre_.dataOK,
                    spectre_.blancFait);
    // During a scan the spectrum still grows past any fit.
    balayage_->AjusterA().setEnabled(etat != esEnCours);
    // The connection button and its note show only while the link is in esInit; the bound fields
    // are locked during a scan.
    connectionBtn_->setVisible(etat == esInit);
    note_->setVisible(etat == esInit);
    balayage_->Debut().setEnabled(etat != esEnCours);
    balayage_->Fin().setEnabled(etat != esEnCours);
}

void TSpectreMain::ConfigClick()
{
    // Config is ignored while a search for the instrument is under way.
    if (session_.Liaison.RechercheEnCours())
        return;
    session_.Liaison.SupprimeTrigger();
    TChoixSpectroDlg& dlg = *ChoixSpectroDlg;
    TPort* port = &session_.Port;
    // The dialog probes ports through the session's port, converting its numbers to quint16.
    dlg.SetSonde([port](qint32 n) { return port->PortExiste(quint16(n)); },
                 [port](qint32 n) { return port->NomPort(quint16(n)); });
    dlg.Active();
    // A cancelled dialog applies no limits and attempts no connection.
    if (!Dialogues().Execute(dlg))
        return;
    dlg.Valide();
    AppliqueLimites();
    ConnectionBtnClick();
}

void TSpectreMain::Affiche(const QString& lambda, const QString& abs)
{
    balayage_->Affiche(lambda, abs);
}

void TSpectreMain::MontreBornes(qint32 debut, qint32 fin)
{
    // With the change handlers connected, these values run the same rules as typing in the fields.
    balayage_->Debut().SetValue(debut);
    balayage_->Fin().SetValue(fin);
}

void TSpectreMain::BalayageDemarre()
{
    SablierScan(true);
    // The bar runs 0–100; Avancement sets it in percent.
    progression_->setRange(0, 100);
    progression_->setValue(0);
    progression_->show();
}

void TSpectreMain::Avancement(qint32 pourcent)
{
    // What assistive tools read out.
    progression_->setValue(pourcent);
}

void TSpectreMain::BalayageFini()
{
    SablierScan(false);
    progression_->hide();
}

void TSpectreMain::SpectreTermine()
{
    // The new current spectrum is named after the time of day and covers the model's bounds.
    panneau_->NouveauCourant(NomSpectreHeure(QTime::currentTime()), spectro.DebutLambda,
                             spectro.FinLambda);
}

void TSpectreMain::Echec(const QString& message)
{
    RapporteErreur(message);
}

void TSpectreMain::BlancClick()
{
    if (!Connecte())
        return;
    // The blank needs the solvent cell in place first; cancelling does nothing.
    if (!Dialogues().Confirme(QStringLiteral("Mettre la cuve avec le solvant puis \"OK\""),
                              TDialogues::bOkAnnuler))
        return;
    session_.Liaison.SetObscuriteProc();
    // The link is checked after each exchange with the instrument and the blank stops once the
    // link is lost.
    if (!session_.EnLigne())
        return;     // the line was lost during the wait, and said so
    session_.Liaison.VerifieNombreFlash(mSpectre);
    if (!session_.EnLigne())
        return;
    // The baseline is started over the bounds shown in the fields.
    spectre_.DemarreBlanc(balayage_->Debut().Value(), balayage_->Fin().Value());
}

void TSpectreMain::SpectreClick()
{
    if (!Connecte())
        return;
    // ContinueSansSauver may stop the scan; it returns false to do so.
    if (!spectre_.ContinueSansSauver())
        return;
    // A baseline that does not cover the fields' range asks first: with bounds 400–700 and a
    // baseline over 450–700 the question comes up. Yes runs the blank instead, and no lets the
    // scan go on.
    if (!spectre_.BlancCouvre(balayage_->Debut().Value(), balayage_->Fin().Value()) &&
        Dialogues().Confirme(QStringLiteral("La ligne de base ne couvre pas %1–%2 nm. "
                                            "Refaire le Blanc d'abord ?")
                                 .arg(balayage_->Debut().Value())
                                 .arg(balayage_->Fin().Value()),
                             TDialogues::bOuiNon)) {
        BlancClick();
        return;
    }
    if (!Dialogues().Confirme(QStringLiteral("Mettre la cuve avec l'échantillon puis \"OK\""),
                              TDialogues::bOkAnnuler))
        return;
    session_.Liaison.SetObscuriteProc();
    if (!session_.EnLigne())
        return;
    // Before the start, the zoom and the panel let go of the old current spectrum, its legend
    // entry and its readouts.
    zoom_.OublieA(spectre_.Graphe);
    panneau_->BalayageCommence();
    spectre_.DemarreSpectre(balayage_->Debut().Value(), balayage_->Fin().Value());
}

void TSpectreMain::StopClick()
{
    spectre_.Stop();
}

void TSpectreMain::PasSEChange()
{
    // A new step changes the highest end the end field may take.
    spectre_.ChangePas(balayage_->Pas().Value());
    balayage_->Fin().SetMaxValue(spectre_.FinMaxiPas());
}

void TSpectreMain::DebutSEChange()
{
    // The markers are drawn in inverting mode. The first trace erases them at their old place, the
    // model changes, and the second draws them at the new place; the panel then gets the new
    // range.
    TraceBornes();
    spectre_.ChangeDebut(balayage_->Debut().Value());
    balayage_->Fin().SetMinValue(spectre_.FinMini());
    TraceBornes();
    panneau_->PlageChange(spectro.DebutLambda, spectro.FinLambda);
}

void TSpectreMain::FinSEChange()
{
    TraceBornes();
    spectre_.ChangeFin(balayage_->Fin().Value());
    balayage_->Debut().SetMaxValue(spectre_.DebutMaxi());
    TraceBornes();
    panneau_->PlageChange(spectro.DebutLambda, spectro.FinLambda);
}

void TSpectreMain::BeerClick()
{
    // Both buttons only switch the session's mode.
    session_.SetMode(mBeer);
}

void TSpectreMain::CinetiqueClick()
{
    session_.SetMode(mCinetique);
}

void TSpectreMain::AProposClick()
{
    Dialogues().Execute(*AboutBox);
}

void TSpectreMain::closeEvent(QCloseEvent* event)
{
    // Once the session has said its goodbye, no question is asked. Otherwise the unsaved work is
    // listed and a refusal keeps the window open.
    if (!session_.AdieuFait() && !QuitterQuandMeme(TravauxNonSauves())) {
        event->ignore();
        return;
    }
    session_.Adieu();
    QMainWindow::closeEvent(event);
    // Closing this window ends the program even while a measurement window is still
    // shown; the loop is left without asking the other windows to close, so they do
    // not run their close steps.
    QCoreApplication::exit(0);
}

namespace {

bool NonSauve(const QWidget* fenetre)
{
    // A window not yet made (null), or one that is not a TPartieExperience, counts as saved.
    const auto* partie = dynamic_cast<const TPartieExperience*>(fenetre);
    return partie && partie->TravailNonSauve();
}

} // namespace

QStringList TSpectreMain::TravauxNonSauves() const
{
    QStringList travaux;
    // The list follows this order: an unsaved spectrum and Beer series give "le spectre", "la
    // série Beer-Lambert".
    if (spectre_.SauvegardeAfaire)
        travaux << QStringLiteral("le spectre");
    if (NonSauve(fenetreCinetique_))
        travaux << QStringLiteral("la cinétique");
    if (NonSauve(fenetreBeer_))
        travaux << QStringLiteral("la série Beer-Lambert");
    return travaux;
}

// ---------------------------------------------------------------------------------------
// Display and cursor

void TSpectreMain::Redessine()
{
    // Only marks the graph out of date; the paint box's Redessine callback does the drawing later.
    paintBox_->Invalide();
}

void TSpectreMain::PaintBoxPaint(TCanevas& c, const TRectangle& rect)
{
    // The accessible description is rebuilt at each paint: a view of 399.6–800.2 gives "Spectre,
    // 400 à 800 nm", followed by λmax when peaks exist.
    QString description = QStringLiteral("Spectre, %1 à %2 nm")
                              .arg(qRound(spectre_.Graphe.mondeX.mini))
                              .arg(qRound(spectre_.Graphe.mondeX.maxi));
    if (const TPics& pics = panneau_->Pics(); !pics.Vide())
        description += QStringLiteral(", λmax %1 nm").arg(pics.LambdaMax().lambda);
    paintBox_->setAccessibleDescription(description);
    const TSurface surface{c, rect};
    try {
        spectre_.Graphe.Draw(surface);
    } catch (const EErreurCalcul&) {
        // Axis limits the window never sets; nothing sensible to draw.
        return;
    }
    // Drawing order: the graph with the current spectrum, the panel's additions, the markers, then
    // the banner while a baseline is being read.
    panneau_->TraceSurGraphe(c, spectre_.Graphe);
    TraceBornes(surface);
    if (session_.Liaison.lecture() == lLigneBase) {
        const QString texte = QStringLiteral("Blanc en cours");
        spectre_.Graphe.SetHauteurFonte(c, 24);
        c.Font.Color = clRed;
        const qint32 largeur = rect.Right - rect.Left;
        const qint32 hauteur = rect.Bottom - rect.Top;
        c.Brush.Style = bsClear;
        // The banner is centred across the width, at half height.
        c.TextOut((largeur - c.TextWidth(texte)) / 2, hauteur / 2, texte);
        c.Font.Color = clBlack;
    }
}

void TSpectreMain::TraceBornes()
{
    // Outside a drawing: invert on the kept picture, unless a full repaint is pending
    // (it will draw the markers at their new place).
    const QImage& image = paintBox_->image;
    // If a full repaint is pending, or the kept image cannot be attached, only the markers' pixel
    // places are updated.
    if (paintBox_->Perimee() || !canevas.Attache(&paintBox_->image)) {
        PlaceBornes();
        return;
    }
    TraceBornes({canevas, TRectangle{0, 0, image.width(), image.height()}});
    canevas.Detache();
    paintBox_->update();
}

void TSpectreMain::PlaceBornes()
{
    qint32 y = 0;
    // Converts each bound to its pixel x; y is not used.
    spectre_.Graphe.WindowXY(spectro.DebutLambda, 0, debutPB_, y);
    spectre_.Graphe.WindowXY(spectro.FinLambda, 0, finPB_, y);
}

void TSpectreMain::TraceBornes(const TSurface& surface)
{
    PlaceBornes();
    TCanevas& c = surface.canevas;
    c.Pen.Color = clRed;
    c.Pen.Width = 2;
    c.Pen.Style = psSolid;
    // Inverting pen: the same line drawn twice restores the pixels, which is why callers trace
    // before and after each change.
    c.Pen.Mode = pmNot;
    for (qint32 x : {debutPB_, finPB_}) {
        // A marker zoomed out of view is not drawn over the axes.
        if (x < spectre_.Graphe.LimiteCourbe.Left || x > spectre_.Graphe.LimiteCourbe.Right)
            continue;
        c.MoveTo(x, surface.fenetre.Top);
        c.LineTo(x, surface.fenetre.Bottom);
    }
    Tgraphe::penDefault(c);
}

void TSpectreMain::MajBornes()
{
    TraceBornes();
    // Writing the model's bounds back to the fields, then their cross bounds, keeps both fields in
    // step after a drag.
    balayage_->Debut().SetValue(spectro.DebutLambda);
    balayage_->Fin().SetValue(spectro.FinLambda);
    balayage_->Fin().SetMinValue(spectre_.FinMini());
    balayage_->Debut().SetMaxValue(spectre_.DebutMaxi());
}

qint32 TSpectreMain::LambdaSouris(qint32 X, qint32 Y, double* aw) const
{
    double xr = 0;
    double yr = 0;
    // The pixel is turned into world coordinates; the absorbance is handed back only when asked
    // for.
    spectre_.Graphe.MondeXY(X, Y, xr, yr);
    if (aw)
        *aw = yr;
    if (!std::isfinite(xr))
        return 0;
    // A non-finite wavelength gives 0; otherwise the value from ArrondiPair is clamped to ±1000000
    // so that it fits in qint32.
    return qint32(std::clamp<qint64>(ArrondiPair(xr), -1000000, 1000000));
}

void TSpectreMain::PaintBoxMouseDown(qint32 X, qint32)
{
    // A press within 2 pixels of a marker grabs it, the start marker winning when both are that
    // close. A disabled field, as during a scan, gives no grab.
    if (std::abs(X - debutPB_) < 3)
        curseur_ = balayage_->Debut().isEnabled() ? curDebut : curNormal;
    else if (std::abs(X - finPB_) < 3)
        curseur_ = balayage_->Fin().isEnabled() ? curFin : curNormal;
    else
        curseur_ = curNormal;
    paintBox_->setCursor(curseur_ == curNormal ? Qt::ArrowCursor : Qt::SizeHorCursor);
}

void TSpectreMain::PaintBoxMouseMove(qint32 X, qint32 Y)
{
    paintBox_->Prepare();
    double aw = 0;
    const qint32 lambda = LambdaSouris(X, Y, &aw);
    const TRectangle& courbe = spectre_.Graphe.LimiteCourbe;
    if (curseur_ == curDebut) {
        // The start marker follows only inside the curve area and left of the end marker: with the
        // end at x = 500, the start can reach x = 499.
        if (X > courbe.Left && X < finPB_) {
            TraceBornes();
            spectre_.ChangeDebut(lambda);
            MajBornes();
            paintBox_->setCursor(Qt::SizeHorCursor);
        }
    } else if (curseur_ == curFin) {
        if (X > debutPB_ && X < courbe.Right) {
            TraceBornes();
            spectre_.ChangeFin(lambda);
            MajBornes();
            paintBox_->setCursor(Qt::SizeHorCursor);
        }
    } else if (session_.Liaison.etatSpectre() != esEnCours) {
        const QString texteLambda = QStringLiteral("Lambda=%1 nm");
        if (!canevas.Attache(&paintBox_->image))
            return;
        qint32 l = lambda;
        double a = aw;
        // PointCurseur may adjust l and a; the readout changes only when it returns true, but the
        // cross is drawn at l, a either way.
        if (spectre_.PointCurseur(l, a))
            Affiche(texteLambda.arg(l), QStringLiteral("A=") + spectro.StrAbs(a));
        spectre_.Graphe.AfficheCroix(canevas, l, a);
        canevas.Detache();
        paintBox_->update();
        // Hovering near an enabled marker shows the resize cursor.
        if (std::abs(X - debutPB_) < 3 && balayage_->Debut().isEnabled())
            paintBox_->setCursor(Qt::SizeHorCursor);
        else if (std::abs(X - finPB_) < 3 && balayage_->Fin().isEnabled())
            paintBox_->setCursor(Qt::SizeHorCursor);
        else
            paintBox_->setCursor(Qt::ArrowCursor);
    }
}

void TSpectreMain::PaintBoxMouseUp(qint32 X, qint32 Y)
{
    paintBox_->Prepare();
    TraceBornes();
    const qint32 lambda = LambdaSouris(X, Y);
    // A start released within EcartSouris of the end marker is not applied: with the end at x =
    // 500, a release at 469 applies and one at 470 does not. DebutLache adjusts the wavelength
    // before it is set.
    if (curseur_ == curDebut && X < finPB_ - EcartSouris) {
        spectre_.ChangeDebut(spectre_.DebutLache(lambda));
        balayage_->Debut().SetValue(spectro.DebutLambda);
    }
    if (curseur_ == curFin && X > debutPB_ + EcartSouris) {
        spectre_.ChangeFin(spectre_.FinLache(lambda));
        balayage_->Fin().SetValue(spectro.FinLambda);
    }
    // After any release the grab ends and the graph is fully redrawn.
    curseur_ = curNormal;
    paintBox_->setCursor(Qt::ArrowCursor);
    MajBornes();
    Redessine();
}

TVueAxe TSpectreMain::LimitesLambda() const
{
    // The instrument's full wavelength range, used as the outer limit for zooming and for "Tout
    // voir".
    return {double(spectro.MiniLambda()), double(spectro.MaxiLambda)};
}

void TSpectreMain::PaintBoxMolette(qint32 X, qint32 Y, double crans)
{
    // The mapping is the last full repaint's.
    if (!paintBox_->Prepare())
        return;
    double lambda = 0;
    double a = 0;
    spectre_.Graphe.MondeXY(X, Y, lambda, a);
    ZoomeLambda(lambda, crans);
}

void TSpectreMain::ZoomeLambda(double lambda, double crans)
{
    zoom_.Zoome(spectre_.Graphe, lambda, crans, LimitesLambda(),
                panneau_->Superposition().Visibles());
    Redessine();
}

void TSpectreMain::AjusterAClick()
{
    // If there is nothing to fit, the status names the view, for example "Aucune absorbance
    // affichée entre 400 et 800 nm", and no repaint happens.
    if (!zoom_.AjusteA(spectre_.Graphe, panneau_->Superposition().Visibles())) {
        Statut(QStringLiteral("Aucune absorbance affichée entre %1 et %2 nm")
                   .arg(qRound(spectre_.Graphe.mondeX.mini))
                   .arg(qRound(spectre_.Graphe.mondeX.maxi)));
        return;
    }
    Redessine();
}

void TSpectreMain::ToutVoirClick()
{
    zoom_.ToutVoir(spectre_.Graphe, LimitesLambda());
    // After the full view, the panel raises the axis again for the other spectra.
    panneau_->AjusteAxe();
    Redessine();
}

// ---------------------------------------------------------------------------------------
// Files and sending

void TSpectreMain::SauveSpectreClick()
{
    const QString nom = ChoisitFichierSauve(gfSpectre, QStringLiteral("Enregistrer le spectre"),
                                            QStringLiteral("Spectre (*.txt)|*.txt"), QStringLiteral("txt"),
                                            panneau_->RacineNom(QStringLiteral("spectre")));
    if (nom.isEmpty())
        return;
    // The spectrum is saved with the current date and time.
    spectre_.Sauve(nom, DateHeureCourante());
}

void TSpectreMain::FileOpenClick()
{
    // PeutOuvrir may refuse before any dialog opens.
    if (!spectre_.PeutOuvrir())
        return;
    const QString nom = ChoisitFichierOuvre(gfSpectre, QStringLiteral("Ouvrir un spectre"),
                                            QStringLiteral("Spectre (*.txt)|*.txt|Tous les fichiers (*)|*"));
    if (!nom.isEmpty())
        FileOpenAccept(nom);
}

void TSpectreMain::FileOpenAccept(const QString& nom)
{
    // On failure nothing changes; on success the panel names the new current spectrum after the
    // file without its extension.
    if (!spectre_.Ouvre(nom))
        return;
    zoom_.OublieA(spectre_.Graphe);
    panneau_->NouveauCourant(QFileInfo(nom).completeBaseName(), spectro.DebutLambda,
                             spectro.FinLambda);
    Redessine();
}

void TSpectreMain::ProposeCommentaire()
{
    // The comment is the title Kurvalis gives the spectrum: the sample's name, unless the
    // user typed a comment of their own.
    const QString commentaire = ConstanteDlg->Valeurs().Commentaire;
    // The proposal replaces the comment only when the comment is empty or still the last proposal,
    // so a typed comment is kept. ReprendParametres clears the proposal, so a comment from a
    // reopened experiment is kept as well.
    if (commentaire.isEmpty() || commentaire == commentairePropose_) {
        commentairePropose_ = panneau_->Superposition().NomEchantillon();
        ConstanteDlg->SetCommentaire(commentairePropose_);
    }
}

void TSpectreMain::RegSaveBtnClick()
{
    TConstanteDlg& dlg = *ConstanteDlg;
    TFormDDE& dde = *FormDDE;
    // Adding a column is allowed only when the bounds and the step are unchanged since the last
    // send.
    dlg.AddColPermis = oldDebut_ == spectro.DebutLambda && oldFin_ == spectro.FinLambda &&
                       oldPas_ == spectro.pasLambda;
    ProposeCommentaire();
    if (!dlg.Montre())
        return;
    // The send first, then the bounds are recorded and the spectrum counts as saved.
    dde.EnvoieDonnees(spectre_.Graphe.valeurY, spectro.DebutLambda, spectro.FinLambda);
    oldDebut_ = spectro.DebutLambda;
    oldFin_ = spectro.FinLambda;
    oldPas_ = spectro.pasLambda;
    spectre_.SauvegardeAfaire = false;
}

// ---------------------------------------------------------------------------------------
// Experiments

TExperience TSpectreMain::Experience() const
{
    TExperience e;
    // The experiment gathers the variant, the dialog's values, the spectra, the blank if one was
    // made, and the part of each measurement window that exists.
    e.variante = spectro.Kelvor;
    if (ConstanteDlg)
        e.parametres = ConstanteDlg->Valeurs();
    RangeSpectres(panneau_->Superposition(), spectro.pasLambda, e);
    if (spectre_.blancFait)
        e.blanc = TBlancExp{spectre_.blancDebut, spectre_.blancFin, spectre_.blancDate};
    for (const QWidget* fenetre : {fenetreCinetique_, fenetreBeer_})
        if (const auto* partie = dynamic_cast<const TPartieExperience*>(fenetre))
            partie->Range(e);
    return e;
}

void TSpectreMain::EnregistreExperienceClick()
{
    const QString nom = ChoisitFichierSauve(gfExperience, QStringLiteral("Enregistrer l'expérience"),
                                            QStringLiteral("Expérience (*.kelvor)|*.kelvor"),
                                            ExtensionExperience, QStringLiteral("experience"));
    if (nom.isEmpty())
        return;
    // The extension is added when the chosen name lacks it.
    const QString fichier = AvecExtension(nom, ExtensionExperience);
    QString erreur;
    if (!EcritExperience(fichier, Experience(), &erreur))
        Dialogues().Message(MessageEcriture(QDir::toNativeSeparators(fichier)) + QLatin1Char('\n') + erreur);
}

void TSpectreMain::OuvreExperienceClick()
{
    const QString nom = ChoisitFichierOuvre(
        gfExperience, QStringLiteral("Ouvrir une expérience"),
        QStringLiteral("Expérience (*.kelvor)|*.kelvor|Tous les fichiers (*)|*"));
    if (!nom.isEmpty())
        OuvreExperience(nom);
}

void TSpectreMain::OuvreExperience(const QString& nom)
{
    // Refused while a scan or an exchange is running.
    if (session_.Liaison.etatSpectre() == esEnCours || session_.EchangeEnCours()) {
        Dialogues().Message(QStringLiteral("Mesure en cours : l'arrêter avant d'ouvrir une expérience."));
        return;
    }
    const TResultat<TExperience> lu = LitExperience(nom);
    if (!lu) {
        Dialogues().Message(lu.erreur);
        return;
    }
    // The file is read first, so a read error comes with no question about unsaved work.
    const QStringList travaux = TravauxNonSauves();
    if (!travaux.isEmpty() &&
        !Dialogues().Confirme(QStringLiteral("Non sauvé : %1. L'abandonner pour ouvrir l'expérience ?")
                                  .arg(travaux.join(QStringLiteral(", "))),
                              TDialogues::bOkAnnulerPrudent))
        return;
    ReprendExperience(*lu.valeur);
    Statut(QStringLiteral("Expérience ouverte : %1").arg(QDir::toNativeSeparators(nom)));
}

void TSpectreMain::ReprendExperience(const TExperience& e)
{
    // The current curve is built before the model takes it; the pointer passed below is used only
    // during that call.
    const TCourbeSpectre courant = e.spectreCourant ? CourbeSpectre(*e.spectreCourant) : TCourbeSpectre{};
    ReprendParametres(e.parametres);
    zoom_.OublieA(spectre_.Graphe);
    // The model takes its spectrum before the panel, whose Reprend expects the graph to hold the
    // current spectrum already.
    spectre_.Reprend(e.spectreCourant ? &courant : nullptr);
    panneau_->Reprend(e);
    ReprendFenetre(mCinetique, !e.cinetiques.empty(), e);
    ReprendFenetre(mBeer, !e.beer.etalons.empty() || !e.beer.inconnus.empty(), e);
    MajActions();
    Redessine();
}

void TSpectreMain::ReprendParametres(const TValeursConstante& p)
{
    ConstanteDlg->Reprend(p);
    commentairePropose_.clear();
}

void TSpectreMain::ReprendFenetre(Tmode acq, bool avecDonnees, const TExperience& e)
{
    // A window already there gives way to the file's data, or to none; one that is not
    // there is made only for data, without a word to the instrument.
    QWidget* fenetre = avecDonnees ? Fenetre(acq) : acq == mCinetique ? fenetreCinetique_ : fenetreBeer_;
    auto* partie = dynamic_cast<TPartieExperience*>(fenetre);
    if (!partie)
        return;
    partie->Reprend(e);
    if (!avecDonnees)
        return;
    // Measuring on from the file's data then takes the instrument in that window's mode.
    if (session_.Mode() == mSpectre)
        session_.EntreMode(acq);
    fenetre->show();
    fenetre->raise();
}

} // namespace kelvor
