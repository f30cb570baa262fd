/*
 * Runs the window that measures absorbance against time at one wavelength: the user sets the
 * wavelength, takes a blank, then starts a run whose readings come back from the Acquisition
 * member (handed this window at construction) through LectureCommence, PointAjoute, LectureFinie
 * and RunTermine. Every state change in this file goes through SetEtatAcq, which shows the
 * controls allowed in each of eaReglageLambda, eaReglageZero, eaAttente, eaEnCours and eaTerminee
 * and stops the sampling where no timer is wanted. A finished run, whether measured, reopened from
 * a file, taken from an experiment or recovered from the journal, is displayed through
 * AfficheRunTermine and offered to the analysis panel, whose spans, fits and linearised view are
 * drawn over the oscilloscope image. Saving to the checked destinations, offering recovery on
 * first show and writing settings at close complete the window's life.
 */
#include "windows/kelvorcinet.h"

#include "exchange/csv.h"
#include "exchange/fichierkv3.h"
#include "exchange/textes.h"
#include "instrument/cfgspect.h"
#include "instrument/inifile.h"
#include "mesure/csvcinet.h"
#include "mesure/titres.h"
#include "platform/pressepapier.h"
#include "util/dialogues.h"
#include "util/horloge.h"
#include "util/nomfichier.h"
#include "windows/aide.h"
#include "windows/boiteaoutils.h"
#include "windows/exportgraphe.h"
#include "windows/panneaucinet.h"
#include "windows/spinedit.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QLocale>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QScreen>
#include <QShowEvent>
#include <QToolButton>
#include <QVBoxLayout>
#include <cmath>

namespace kelvor {

// Shown by RunTermine when a run ends because no more points fit, not because its duration ran
// out.
const QString TCinetiqueForm::MessageTablePleine =
    QStringLiteral("Le tableau des mesures est plein : l'acquisition est terminée.");

// Construit must come before FormCreate, which writes the stored settings into the widgets it
// creates.
TCinetiqueForm::TCinetiqueForm(TAppareil& appareil, QWidget* parent)
    : QWidget(parent, Qt::Window), Acquisition(appareil, Cinetique, *this), appareil_(appareil)
{
    SetRoleAccessible(this, QAccessible::Window);
    Construit();
    FormCreate();
    AjouteAide(this, QStringLiteral("cinetique"));
}

TCinetiqueForm::~TCinetiqueForm()
{
    DetacheEnfants(this);
    // Sampling is stopped before the journal is deleted, so no later reading writes to it.
    Acquisition.Arrete();
    // The program ends (after the question about unsaved work): the run is given up.
    // A journal this window never opened nor took back stays for the next session.
    if (Acquisition.Journal().EstOuvert() || restaure_)
        Acquisition.Journal().Supprime();
}

// Builds the toolbar, settings row, large buttons, oscilloscope with its analysis panel on the
// right, and status bar, top to bottom; the oscilloscope's row alone takes the extra height.
void TCinetiqueForm::Construit()
{
    setWindowTitle(QStringLiteral("Cinétique avec Kelvor 5100"));
    // No fixed minimum: the layout's own keeps every control whole.
    if (const QScreen* ecran = QGuiApplication::primaryScreen()) {
        const QSize s = ecran->availableSize();
        // The maximum is never below 550×120 even on a tiny screen; the initial size is 900×600
        // clamped to the screen less 20 px, so an 800×600 screen gives 780×580.
        setMaximumSize(std::max(550, s.width() - 20), std::max(120, s.height() - 20));
        resize(std::min(900, s.width() - 20), std::min(600, s.height() - 20));
    }

    auto* fond = new QVBoxLayout(this);
    fond->setContentsMargins(0, 0, 0, 0);
    fond->setSpacing(0);
    barre_ = new TBarreCinet(this);
    // The print button's image menu draws through Dessin, so it prints what the screen shows,
    // linear view included.
    AjouteMenuImage(*barre_->PrintBtn, Dessin());
    fond->addWidget(barre_);
    reglages_ = new TReglagesCinet(this);
    fond->addWidget(reglages_);
    grands_ = new TGrandsBoutons(this);
    fond->addWidget(grands_);

    oscillo_ = new TZoneImage(QStringLiteral("Graphe de l'absorbance en fonction du temps"), this);
    oscillo_->setObjectName(QStringLiteral("Oscillo"));
    oscillo_->setMinimumHeight(20);
    // Any repaint request from the image area is routed to OscilloPaint, which redraws the whole
    // picture.
    oscillo_->Redessine = [this] { OscilloPaint(); };
    // The filter feeds mouse events to GlisseSouris for dragging a time span on a finished run.
    oscillo_->installEventFilter(this);
    auto* centre = new QHBoxLayout;
    centre->setSpacing(0);
    centre->addWidget(oscillo_, 1);
    panneauAnalyse_ = new TPanneauAnalyseCinet(this);
    centre->addWidget(panneauAnalyse_);
    fond->addLayout(centre, 1);
    barreEtat_ = BarreIndications(fond);
    barreEtat_->setObjectName(QStringLiteral("BarreEtat"));
    // Connections are made only once every widget they name exists.
    Relie();
}

void TCinetiqueForm::Relie()
{
    const TBarreCinet& b = *barre_;
    connect(b.OuvrirBtn, &QToolButton::clicked, this, &TCinetiqueForm::OuvrirClick);
    connect(b.SaveBtn, &QToolButton::clicked, this, &TCinetiqueForm::SaveBtnClick);
    connect(b.Destinations, &TDestinations::Choix, this, &TCinetiqueForm::KurvalisMClick);
    connect(b.RepereBtn, &QToolButton::clicked, this, &TCinetiqueForm::RepereBtnClick);
    connect(b.ResetBtn, &QToolButton::clicked, this, &TCinetiqueForm::ResetBtnClick);
    connect(b.StopBtn, &QToolButton::clicked, this, &TCinetiqueForm::StopBtnClick);
    connect(b.ZeroBtnBis, &QToolButton::clicked, this, &TCinetiqueForm::ZeroBtnBisClick);
    connect(b.PrintBtn, &QToolButton::clicked, this, &TCinetiqueForm::PrintBtnClick);
    connect(b.ExitBtn, &QToolButton::clicked, this, &TCinetiqueForm::ExitItemClick);
    connect(grands_->LambdaBtn, &QPushButton::clicked, this, &TCinetiqueForm::LambdaBtnClick);
    connect(grands_->ZeroBtn, &QPushButton::clicked, this, &TCinetiqueForm::ZeroBtnClick);
    connect(grands_->StartBtn, &QPushButton::clicked, this, &TCinetiqueForm::StartBtnClick);
    const TReglagesCinet& r = *reglages_;
    connect(r.DeltatSB, &TSpinButton::UpClick, this, &TCinetiqueForm::DeltatSBUpClick);
    connect(r.DeltatSB, &TSpinButton::DownClick, this, &TCinetiqueForm::DeltatSBDownClick);
    connect(r.DureeSpin, &TSpinButton::UpClick, this, &TCinetiqueForm::DureeSpinUpClick);
    connect(r.DureeSpin, &TSpinButton::DownClick, this, &TCinetiqueForm::DureeSpinDownClick);
    // These filters commit the duration on focus loss or Enter and let the space bar on EditBidon
    // press the visible large button.
    r.DureeEdit->installEventFilter(this);
    r.EditBidon->installEventFilter(this);
    connect(panneauAnalyse_, &TPanneauAnalyseCinet::Change, this, &TCinetiqueForm::Analyser);
    connect(panneauAnalyse_->ExporteBtn, &QPushButton::clicked, this,
            &TCinetiqueForm::ExporteCsvClick);
    connect(panneauAnalyse_->CopieAnalyseBtn, &QPushButton::clicked, this,
            &TCinetiqueForm::CopieAnalyseClick);
    // Any change of the device's state refreshes the online flags of the buttons and the status
    // bar.
    appareil_.SuitEtat(this, [this] { MajEnLigne(); });
}

void TCinetiqueForm::MajEnLigne()
{
    // Applied on top of whatever SetEtatAcq has just shown, so an offline device disables its
    // controls in every state.
    const bool enLigne = appareil_.EnLigne();
    grands_->EnLigne(enLigne);
    barre_->EnLigne(enLigne);
    MontreHorsLigne(*barreEtat_, enLigne);
}

void TCinetiqueForm::FormCreate()
{
    Tspectro& spectro = Spectro();

    // Defaults of a 3 s interval and a 120 s run, used when the settings file cannot be read or
    // lacks them.
    Cinetique.DeltatMesure = 3;
    dejaSauve_ = false;
    Cinetique.InstantDebut = Horloge().HeureDuJour();
    Cinetique.DureeMesure = 120;
    AfficheDuree();
    reglages_->LabelDeltat->setText(QStringLiteral("Dt=%1 s").arg(Cinetique.DeltatMesure));

    // The abscissa spans the whole run and the ordinate the instrument's full absorbance range
    // until a run starts.
    Cinetique.Graphe.SetMonde(0, 0, Cinetique.DureeMesure, spectro.MaxiAbs);

    reglages_->LambdaSE->SetMinValue(spectro.MiniLambda());
    reglages_->LambdaSE->SetMaxValue(spectro.MaxiLambda);
    // 500 is set after the bounds so the spin edit clamps it into the instrument's range.
    reglages_->LambdaSE->SetValue(500);

    TReglagesCinetique r;
    try {
        Cinetique.LitReglages(TIniFile(CheminReglages()), r);
    } catch (...) {
        // An unreadable file keeps what was read so far.
    }
    // The destination checks and wavelength read from the file are applied; LitReglages may also
    // have changed the interval and duration, hence the second display.
    barre_->Destinations->Coche(r.Kurvalis, r.Clip, r.Fichier);
    reglages_->LambdaSE->SetValue(r.Lambda);
    AfficheDuree();
    reglages_->LabelDeltat->setText(QStringLiteral("Dt=%1 s").arg(Cinetique.DeltatMesure));

    // Connected only after the stored wavelength is set, so loading it does not count as a user
    // change.
    connect(reglages_->LambdaSE, &TSpinEdit::Change, this, &TCinetiqueForm::LambdaSEChange);
    // A new window always starts at the wavelength step, since the blank must follow the move.
    SetEtatAcq(eaReglageLambda);
}

void TCinetiqueForm::AfficheDuree()
{
    reglages_->AfficheDuree(Cinetique.DureeMesure);
}

void TCinetiqueForm::SetEtatAcq(TEtatAcquisition etat)
{
    Cinetique.EtatAcq = etat;
    // ControlesEtat decides per state which controls are visible and whether the sampling timer
    // runs; grands_->Montre returns whether a large button is visible.
    const TControlesCinetique c = ControlesEtat(etat);
    const bool grand = grands_->Montre(c);
    barre_->Montre(c);
    reglages_->Montre(c);
    // Entering eaEnCours, the first reading (StartBtnClick) arms the sampling.
    if (!c.Timer)
        Acquisition.Arrete();
    // The space bar drives the large button that shows, but a wavelength being typed
    // keeps its field (the change itself brings us back here).
    if (grand && isActiveWindow() &&
        !reglages_->LambdaSE->isAncestorOf(QApplication::focusWidget()) &&
        !reglages_->LambdaSE->hasFocus())
        reglages_->EditBidon->setFocus();

    // The analysis panel exists only for a finished run; entering eaTerminee frames the graph on
    // the data, then fills the panel and analyses.
    panneauAnalyse_->setVisible(etat == eaTerminee);
    if (etat == eaTerminee) {
        Cinetique.CadreFin(Spectro().MaxiAbs);
        MajPanneauAnalyse();
    }
    // Called last so the online flags override the controls just shown.
    MajEnLigne();
}

void TCinetiqueForm::InitAttente()
{
    // Prepares an empty graph for the next run after a blank: sampling off, abscissa over the set
    // duration, ordinate over the full absorbance range, time slots laid out by PrepareAbscisses.
    Acquisition.Arrete();
    AfficheDuree();
    reglages_->AfficheDeltat(Cinetique.DeltatMesure);
    Cinetique.Graphe.Reset();
    Cinetique.Graphe.mondeX.maxi = Cinetique.DureeMesure;
    Cinetique.Graphe.mondeY.maxi = Spectro().MaxiAbs;
    Cinetique.PrepareAbscisses();
    reglages_->VideLectures();
    OscilloPaint();
    SetEtatAcq(eaAttente);
}

void TCinetiqueForm::LambdaBtnClick()
{
    // Refused while any exchange with the device runs, so a second click cannot nest a move inside
    // the first.
    if (EtatAcq() != eaReglageLambda || appareil_.EchangeEnCours())
        return;
    // The three large buttons disappear during the move so nothing else can be started.
    grands_->LambdaBtn->hide();
    grands_->ZeroBtn->hide();
    grands_->StartBtn->hide();
    try {
        TSablier s;
        appareil_.GotoLambda(reglages_->LambdaSE->Value());
    } catch (...) {
        // Re-entering the same state shows the buttons again, then the error goes on to the
        // caller.
        SetEtatAcq(EtatAcq());      // the button comes back for another try
        throw;
    }
    // Reaching the wavelength leads to the blank step.
    SetEtatAcq(eaReglageZero);
}

void TCinetiqueForm::ZeroBtnClick()
{
    // A second click during the exchange must not start a blank inside the blank.
    if (EtatAcq() != eaReglageZero || appareil_.EchangeEnCours())
        return;
    appareil_.SetBlancProc();
    // After the blank the window waits for Start with an empty graph.
    InitAttente();
}

void TCinetiqueForm::ZeroBtnBisClick()
{
    // A blank nested inside a reading would hand that reading a stale absorbance.
    if (appareil_.EchangeEnCours()) {
        // The toolbar blank is allowed in any state, but not during an exchange; refused clicks
        // only beep.
        Dialogues().Bip();
        return;
    }
    appareil_.SetBlancProc();
    // A marker asked for during the blank's exchange opens now.
    ApresEchange();
}

void TCinetiqueForm::StartBtnClick()
{
    if (EtatAcq() != eaAttente)
        return;
    // A new run clears every trace of a restored or reopened run and any span selected on the old
    // one.
    restaure_ = false;
    autreSession_ = false;
    selection_ = false;
    panneauAnalyse_->TraceInitial();
    dejaSauve_ = false;
    // Kept for RunCourant, so titles, files and the journal date the run from its start.
    debutRun_ = QDateTime::currentDateTime();
    Acquisition.Demarre(debutRun_, reglages_->LambdaSE->Value());
    // The ordinate starts at the end-of-run floor and grows with the readings.
    Cinetique.Graphe.SetMonde(0, 0, Cinetique.DureeMesure, 1);
    OscilloPaint();
    // SetEtatAcq comes before LectureDue, because leaving a timer-less state stops the
    // acquisition.
    SetEtatAcq(eaEnCours);
    Acquisition.LectureDue();      // the first reading is taken at once
}

void TCinetiqueForm::SupprimeJournal()
{
    TJournalCinet& journal = Acquisition.Journal();
    // A journal that cannot be deleted is reported with its path and the error text, and nothing
    // else is undone.
    if (!journal.Supprime())
        Dialogues().Message(
            QStringLiteral("Le fichier de récupération %1 ne peut être supprimé (%2).")
                .arg(journal.Chemin(), journal.Erreur()));
}

void TCinetiqueForm::LectureCommence()
{
    reglages_->LectureS->show();
    // repaint draws the indicator at once, rather than waiting for the event loop to come back.
    reglages_->LectureS->repaint();
}

void TCinetiqueForm::LectureFinie()
{
    reglages_->LectureS->hide();
    // Any marker requested during the reading opens once it is over.
    ApresEchange();
}

void TCinetiqueForm::PointAjoute(qint32 n)
{
    // n is the index of the point just stored; the reading shows elapsed seconds and absorbance.
    const double a = Cinetique.Graphe.valeurY[n];
    reglages_->AfficheLecture(Cinetique.SecondesEcoulees(), a);
    DecritGraphe();
    // When the new value falls outside the ordinate limits they are widened and the whole graph is
    // redrawn; otherwise only the new point is drawn onto the existing image.
    if (EtendOrdonnee(a, Cinetique.Graphe.mondeY.mini, Cinetique.Graphe.mondeY.maxi))
        OscilloPaint();
    else
        oscillo_->DessineDans(canevas_, [&] {
            Cinetique.Graphe.TracePointCinet(canevas_, static_cast<IndiceVecteur>(n));
        });
}

void TCinetiqueForm::RunTermine(bool plein)
{
    // plein is true when the table filled before the set duration, which is then reported.
    SetEtatAcq(eaTerminee);
    if (plein)
        Dialogues().Message(MessageTablePleine);
}

void TCinetiqueForm::Message(const QString& texte)
{
    Dialogues().Message(texte);
}

void TCinetiqueForm::StopBtnClick()
{
    if (EtatAcq() != eaEnCours)
        return;
    // RunAbandonne judges the points gathered against NbreMax; on true the run is discarded as by
    // Reset, otherwise it is kept as finished and analysed.
    if (RunAbandonne(Cinetique.Graphe.NbrePoints, Cinetique.NbreMax))
        ResetBtnClick();
    else
        SetEtatAcq(eaTerminee);
}

void TCinetiqueForm::ResetBtnClick()
{
    // Stops and drops the run, deletes its journal, and clears points and markers from the graph.
    Acquisition.Abandonne();
    SupprimeJournal();
    Cinetique.Graphe.NbrePoints = 0;
    Cinetique.Graphe.ListeRepere.clear();
    OscilloPaint();
    // A run measured in another session: wavelength and blank are to be set again
    // before a new one.
    restaure_ = false;
    enteteRelue_.reset();
    // A reopened run of unknown wavelength hid the value; the display returns to the spin edit's
    // wavelength.
    if (lambdaInconnue_) {
        lambdaInconnue_ = false;
        reglages_->AfficheLambdaConnue(true);
    }
    // After a run from another session or file the device's wavelength and blank cannot be
    // trusted, so setup starts again; otherwise the next run can start at once.
    if (autreSession_) {
        autreSession_ = false;
        SetEtatAcq(eaReglageLambda);
    } else {
        SetEtatAcq(eaAttente);
    }
    reglages_->VideLectures();
}

void TCinetiqueForm::RepereBtnClick()
{
    if (EtatAcq() != eaEnCours)
        return;
    // The instant is taken at the click, so a box that opens later or stays open long still places
    // the marker where the user asked; the run number ties it to this run.
    reperesEnAttente_.push_back({Acquisition.Numero(), Cinetique.SecondesEcoulees()});
    OuvreReperes();
}

void TCinetiqueForm::ApresEchange()
{
    // Queued so the box opens after the current call, which may sit inside an exchange, has
    // returned.
    if (!reperesEnAttente_.empty())
        QMetaObject::invokeMethod(this, &TCinetiqueForm::OuvreReperes, Qt::QueuedConnection);
}

void TCinetiqueForm::OuvreReperes()
{
    // Opened inside an exchange's wait, the box's own loop would hold that wait, and
    // every reading after it, until it closes: it waits for the exchange to end instead.
    // Readings go on inside the box's loop, each at its due time.
    while (!appareil_.EchangeEnCours() && !saisieOuverte_ && !reperesEnAttente_.empty()) {
        // Each request is removed before its box opens, so a request made during the box is
        // handled on the next turn of the loop.
        const TRepereDemande d = reperesEnAttente_.front();
        reperesEnAttente_.pop_front();
        QString texte;
        // saisieOuverte_ keeps a click made while the box is open from opening a second box over
        // it.
        saisieOuverte_ = true;
        // Cancelling still places the marker, without a text.
        if (!Dialogues().Saisie(QStringLiteral("Création d'un repère"),
                                QStringLiteral("Signification"), texte))
            texte.clear();
        saisieOuverte_ = false;
        // A marker asked for in a run that has since been reset or replaced is dropped.
        if (d.run == Acquisition.Numero()) {
            Cinetique.Graphe.AjouteRepere(d.instant, texte);
            // Only the new marker is drawn onto the current image; no full redraw.
            oscillo_->DessineDans(canevas_, [&] {
                Cinetique.Graphe.TraceRepere(canevas_, Cinetique.Graphe.ListeRepere.back());
            });
            // The marker goes into the acquisition's records as well as the graph.
            Acquisition.NoteRepere(d.instant, texte);
            if (EtatAcq() == eaTerminee)
                MajPanneauAnalyse();    // a new span to offer
        }
    }
}

void TCinetiqueForm::PrintBtnClick()
{
    ImprimeDessin(Dessin());
}

void TCinetiqueForm::ExitItemClick()
{
    // The device is put back into spectrum mode before the window hides.
    appareil_.SetMode(mSpectre);
    close();
}

void TCinetiqueForm::LambdaSEChange()
{
    const TEtatAcquisition e = EtatAcq();
    // Changing the wavelength during setup undoes the blank and waiting steps; during or after a
    // run the change leaves the state alone.
    if (e == eaReglageLambda || e == eaReglageZero || e == eaAttente)
        SetEtatAcq(eaReglageLambda);
}

void TCinetiqueForm::MajNbreMax()
{
    // Recomputes the number of points from duration and interval, then carries the new values to
    // the axis, the display and the acquisition before redrawing.
    Cinetique.MajNbreMax();
    AfficheDuree();
    reglages_->AfficheDeltat(Cinetique.DeltatMesure);
    Cinetique.Graphe.mondeX.maxi = Cinetique.DureeMesure;
    Acquisition.SuitLeRythme();
    Acquisition.NoteReglages();
    OscilloPaint();
}

void TCinetiqueForm::DeltatSBUpClick()
{
    // DeltatPlus and DeltatMoins return false when the interval cannot move further, and nothing
    // is updated then.
    if (Cinetique.DeltatPlus())
        MajNbreMax();
}

void TCinetiqueForm::DeltatSBDownClick()
{
    if (Cinetique.DeltatMoins())
        MajNbreMax();
}

void TCinetiqueForm::DureeSpinUpClick()
{
    const qint32 avant = Cinetique.Graphe.NbrePoints;
    // DureePlus may change the number of points already taken; only then is NoteDivision called.
    Cinetique.DureePlus();
    if (Cinetique.Graphe.NbrePoints != avant)
        Acquisition.NoteDivision();
    MajNbreMax();
}

void TCinetiqueForm::DureeSpinDownClick()
{
    Cinetique.DureeMoins();
    MajNbreMax();
}

void TCinetiqueForm::DureeEditExit()
{
    // An unacceptable entry shows the duration hint for 5 seconds and puts back the duration in
    // force.
    if (!reglages_->DureeEdit->hasAcceptableInput()) {
        barreEtat_->showMessage(IndicationDuree, 5000);
        AfficheDuree();
        return;
    }
    const qint32 secondes = DureeToSecondes(reglages_->DureeEdit->text());
    // SetDuree returns false when the value is refused or unchanged; only a refused different
    // value needs the field rewritten.
    if (Cinetique.SetDuree(secondes))
        MajNbreMax();
    else if (secondes != Cinetique.DureeMesure)
        AfficheDuree();     // beyond the bound: show the duration that holds
}

void TCinetiqueForm::DecritGraphe()
{
    // Keeps the screen reader's description of the graph current with the wavelength and point
    // count.
    oscillo_->setAccessibleDescription(
        NomCinetique(LambdaRun()) + QStringLiteral(", %1 points").arg(Cinetique.NbrePoints()));
}

Tgraphe& TCinetiqueForm::GrapheMontre()
{
    // The linear view shows its own graph built by PrepareLineaire; otherwise the measured data.
    return VueLineaire() ? grapheLineaire_ : Cinetique.Graphe;
}

void TCinetiqueForm::DessineGraphe(TCanevas& canevas, const TRectangle& rect, Tgraphe& g)
{
    DecritGraphe();
    // The analysis curve is drawn after the graph, over it.
    g.Draw({canevas, rect});
    TraceAnalyse(canevas, g);
}

TDessin TCinetiqueForm::Dessin()
{
    return AvecTitre(
        [this](TCanevas& canevas, const TRectangle& rect) {
            // Printing draws a copy so the screen graph keeps the layout computed for the window.
            Tgraphe copie = GrapheMontre();     // the screen's graph keeps its layout
            try {
                // A layout error leaves the printed drawing without its graph rather than failing
                // the print.
                DessineGraphe(canevas, rect, copie);
            } catch (const EErreurCalcul&) {
            }
        },
        [this] { return TitreCinetique(RunCourant(), QDateTime::currentDateTime()); });
}

void TCinetiqueForm::OscilloPaint()
{
    // Nothing is drawn while the image area cannot give a canvas.
    if (!oscillo_->Attache(canevas_))
        return;
    const QSize taille = oscillo_->Image().size();
    try {
        DessineGraphe(canevas_, TRectangle{0, 0, taille.width(), taille.height()}, GrapheMontre());
    } catch (const EErreurCalcul&) {
        // Limits are kept apart by this window; a failed layout leaves the last picture.
    }
    canevas_.Detache();
    // The span being dragged or analysed, as a light band behind nothing else.
    qint32 x1 = glisseDebut_, x2 = glisseFin_;
    // Without a drag, a chosen selection is converted from seconds to pixels, but only on the
    // measured graph, since the linear view has other axes.
    if (x1 < 0 && selection_ && panneauAnalyse_ && panneauAnalyse_->SelectionChoisie() &&
        !VueLineaire()) {
        qint32 y;
        Cinetique.Graphe.WindowXY(selT1_, 0, x1, y);
        Cinetique.Graphe.WindowXY(selT2_, 0, x2, y);
    }
    // The band covers the curve area's full height between the two columns; equal columns draw
    // nothing.
    if (x1 >= 0 && x2 >= 0 && x1 != x2) {
        QPainter p(&oscillo_->image);
        const TRectangle& z = Cinetique.Graphe.LimiteCourbe;
        p.fillRect(QRect(QPoint(std::min(x1, x2), z.Top), QPoint(std::max(x1, x2), z.Bottom)),
                   QColor(0, 90, 200, 40));
    }
    oscillo_->update();
}

// ---------------------------------------------------------------------------------------
// Analysis of a finished run

bool TCinetiqueForm::VueLineaire() const
{
    // Trace() is 0 for the measured curve and order+1 for a linearised one, as PrepareLineaire
    // decodes it.
    return panneauAnalyse_ && EtatAcq() == eaTerminee && panneauAnalyse_->Trace() > 0;
}

void TCinetiqueForm::MajPanneauAnalyse()
{
    // The spans offered come from the run's time points and its markers.
    plages_ = PlagesAnalyse(Cinetique.Graphe.valeurX, Cinetique.Graphe.NbrePoints,
                            Cinetique.Graphe.ListeRepere);
    // Times are shown in the locale's format with no decimals, so a selection of 12.4 s to 57.6 s
    // reads "12 s à 58 s".
    const QString selection = selection_ ? QStringLiteral("Sélection sur le graphe (%1 s à %2 s)")
                                               .arg(QLocale().toString(selT1_, 'f', 0),
                                                    QLocale().toString(selT2_, 'f', 0))
                                         : QString();
    panneauAnalyse_->Remplit(plages_, selection);
    Analyser();
}

void TCinetiqueForm::Analyser()
{
    if (EtatAcq() != eaTerminee)
        return;
    // An empty span is analysed when nothing is chosen.
    const auto [t1, t2] = PlageChoisie();
    const TOptionsAnalyse options = panneauAnalyse_->Options();
    // plage_ holds the index range of points inside the span; PrepareLineaire reads the data from
    // it.
    plage_ = PlageTemps(Cinetique.Graphe.valeurX, Cinetique.Graphe.NbrePoints, t1, t2);
    analyse_ = AnalysePlage(Cinetique.Graphe.valeurX, Cinetique.Graphe.valeurY,
                            Cinetique.Graphe.NbrePoints, t1, t2, options);
    const QString texte = LignesAnalyseCinet(analyse_).join('\n');
    panneauAnalyse_->AfficheResultats(texte);
    // The linear series is rebuilt before repainting, because the picture may show it.
    PrepareLineaire();
    OscilloPaint();
}

TPlageExp TCinetiqueForm::PlageChoisie() const
{
    const int i = panneauAnalyse_->PlageCB->currentIndex();
    // An index past the spans, such as an entry added for the selection, falls back to the drag
    // selection.
    if (i >= 0 && i < plages_.size())
        return {plages_[i].t1, plages_[i].t2};
    if (selection_)
        return {selT1_, selT2_};
    return {};
}

void TCinetiqueForm::ChoisitPlage(const TPlageExp& plage)
{
    // Only an exact match of both ends picks a listed span; anything else becomes a drag selection
    // with those times.
    for (int i = 0; i < plages_.size(); ++i)
        if (plages_[i].t1 == plage.t1 && plages_[i].t2 == plage.t2) {
            // The blocker stops the combo's change signal so the analysis runs once, here.
            const QSignalBlocker bloque(panneauAnalyse_->PlageCB);
            panneauAnalyse_->PlageCB->setCurrentIndex(i);
            Analyser();
            return;
        }
    SelectionneTemps(plage.t1, plage.t2);
}

void TCinetiqueForm::PrepareLineaire()
{
    // Cleared first so the linear view draws nothing when no order is chosen.
    serie_ = {};
    if (panneauAnalyse_->Trace() <= 0)
        return;
    const auto ordre = static_cast<TOrdreCinet>(panneauAnalyse_->Trace() - 1);
    // The series receives the x and y values of the analysed span only, starting at plage_.debut.
    const auto n = size_t(plage_.Nombre());
    serie_ = SerieLineaire(
        analyse_, ordre, std::span<const double>(Cinetique.Graphe.valeurX.data() + plage_.debut, n),
        std::span<const double>(Cinetique.Graphe.valeurY.data() + plage_.debut, n));
    Tgraphe& g = grapheLineaire_;
    g.Reset();
    g.Trace = tCinet;
    // Points beyond NbrePointsMaxi are dropped so the series fits the graph's arrays.
    g.NbrePoints = qint32(std::min<qsizetype>(serie_.points.size(), NbrePointsMaxi));
    double x1 = analyse_.tDebut, x2 = analyse_.tFin, y1 = 0, y2 = 0;
    for (qint32 k = 0; k < g.NbrePoints; ++k) {
        g.valeurX[k] = serie_.points[k].x();
        g.valeurY[k] = serie_.points[k].y();
        y1 = k ? std::min(y1, g.valeurY[k]) : g.valeurY[k];
        y2 = k ? std::max(y2, g.valeurY[k]) : g.valeurY[k];
    }
    // The ordinate gets an 8 % margin each side, so 0.2 to 1.2 gives 0.12 to 1.28; a flat series
    // gets ±0.5.
    const double marge = y2 > y1 ? (y2 - y1) * 0.08 : 0.5;
    // A span with no width gets 1 s so the world has a non-zero abscissa.
    if (!(x2 > x1))
        x2 = x1 + 1;
    g.mondeX.nom = QStringLiteral("t");
    g.mondeX.unite = QStringLiteral("s");
    g.mondeX.dureesPermises = false;    // the slope of the line is per second
    g.mondeX.signif = QStringLiteral("temps");
    g.mondeY.nom = serie_.nomY;
    g.mondeY.unite.clear();
    g.mondeY.signif = serie_.nomY;
    // SetMonde runs after the axis names are set so the graph lays out with them.
    g.SetMonde(x1, y1 - marge, x2, y2 + marge);
}

void TCinetiqueForm::TraceAnalyse(TCanevas& canevas, Tgraphe& g)
{
    // Fitted curves exist only for a finished run.
    if (EtatAcq() != eaTerminee)
        return;
    constexpr QRgb bleu = 0xFF0050C8;
    if (VueLineaire()) {
        if (serie_.points.isEmpty())
            return;
        const auto ordre = static_cast<TOrdreCinet>(panneauAnalyse_->Trace() - 1);
        // The straight line is drawn through t0 of the fit of the chosen order, over the analysed
        // span only.
        const double t0 = analyse_.Ajustement(ordre).t0;
        // The series and fit are copied into the lambdas, so the drawing does not read the members
        // while it runs.
        const TSerieLineaire s = serie_;
        TraceFonction(
            canevas, g, [s, t0](double t) { return s.ordonnee + s.pente * (t - t0); },
            analyse_.tDebut, analyse_.tFin, bleu);
    } else if (const TAjustementCinet* m = analyse_.Meilleur()) {
        const TAjustementCinet f = *m;
        TraceFonction(
            canevas, g, [f](double t) { return f.Modele(t); }, analyse_.tDebut, analyse_.tFin,
            bleu);
    }
}

void TCinetiqueForm::SelectionneTemps(double t1, double t2)
{
    // Ordered so a right-to-left drag gives the same span as a left-to-right one.
    Ordonne(t1, t2);
    selT1_ = t1;
    selT2_ = t2;
    selection_ = true;
    // Refilling the panel also reruns the analysis on the new span.
    MajPanneauAnalyse();
}

bool TCinetiqueForm::GlisseSouris(QEvent* event)
{
    const auto type = event->type();
    if (type != QEvent::MouseButtonPress && type != QEvent::MouseMove
        && type != QEvent::MouseButtonRelease)
        return false;
    // Only the three mouse events reach here, so the cast is sound.
    const auto* souris = static_cast<QMouseEvent*>(event);
    const qint32 x = qRound(souris->position().x());
    if (type == QEvent::MouseButtonPress) {
        // A drag starts only with the left button on a finished run's measured graph; other
        // presses pass to the widget.
        if (souris->button() != Qt::LeftButton || EtatAcq() != eaTerminee || VueLineaire())
            return false;
        glisseDebut_ = glisseFin_ = x;
        return true;
    }
    // Moves and releases without a drag under way are not consumed.
    if (glisseDebut_ < 0)
        return false;
    glisseFin_ = x;
    if (type == QEvent::MouseMove) {
        OscilloPaint();
        return true;
    }
    const qint32 debut = glisseDebut_;
    glisseDebut_ = glisseFin_ = -1;
    // A click is not a span.
    if (std::abs(x - debut) < 4) {
        OscilloPaint();
        return true;
    }
    double t1, t2, y;
    // Pixel columns are converted to seconds through the measured graph's world; the ordinate is
    // not used.
    Cinetique.Graphe.MondeXY(debut, 0, t1, y);
    Cinetique.Graphe.MondeXY(x, 0, t2, y);
    SelectionneTemps(t1, t2);
    return true;
}

qint32 TCinetiqueForm::LambdaRun() const
{
    // 0 stands for an unknown wavelength, for a run reopened without one.
    return lambdaInconnue_ ? 0 : reglages_->LambdaSE->Value();
}

TRunCinetique TCinetiqueForm::RunCourant() const
{
    // Copies the whole run, so exports and journal writes see one consistent snapshot.
    TRunCinetique run;
    run.Debut = debutRun_;
    run.Lambda = LambdaRun();
    run.Deltat = Cinetique.DeltatMesure;
    run.Duree = Cinetique.DureeMesure;
    run.x = Cinetique.Graphe.valeurX;
    run.y = Cinetique.Graphe.valeurY;
    run.n = Cinetique.Graphe.NbrePoints;
    run.Reperes = Cinetique.Graphe.ListeRepere;
    return run;
}

void TCinetiqueForm::ExporteCsvClick()
{
    if (EtatAcq() != eaTerminee)
        return;
    // An empty name means the user cancelled.
    QString nom = ChoisitFichierSauve(gfTableur, QStringLiteral("Exporter pour un tableur"), FiltreCsv,
                                      QStringLiteral("csv"), QStringLiteral("cinetique"));
    if (nom.isEmpty())
        return;
    nom = NomFichierCsv(nom);
    // The export carries the current analysis along with the run.
    if (!EcritFichierOctets(nom, CsvCinetique(RunCourant(), &analyse_)))
        Dialogues().Message(QStringLiteral("Erreur d'écriture du fichier"));
}

void TCinetiqueForm::CopieAnalyseClick()
{
    if (EtatAcq() == eaTerminee)
        CopiePressePapier(TexteBloc(LignesCopieAnalyse(RunCourant(), analyse_)));
}

// ---------------------------------------------------------------------------------------
// Recovery after a crash

void TCinetiqueForm::showEvent(QShowEvent* event)
{
    // The peak display is refreshed on each show, since the device may have changed meanwhile.
    QWidget::showEvent(event);
    reglages_->AffichePic(appareil_.LambdaPic());
    // Recovery is offered only on the first show of this window.
    if (!recuperationVue_) {
        recuperationVue_ = true;
        // Once the window is on screen, so the question comes over it.
        QMetaObject::invokeMethod(this, &TCinetiqueForm::ProposeRecuperation, Qt::QueuedConnection);
    }
}

void TCinetiqueForm::ProposeRecuperation()
{
    // A run begun meanwhile writes the journal itself.
    const TJournalCinet& journal = Acquisition.Journal();
    // A run started or a journal already open means there is nothing to recover.
    if (Acquisition.Numero() != 0 || journal.EstOuvert())
        return;
    if (!QFile::exists(journal.Chemin()))
        return;
    const std::optional<TRunCinetique> run = journal.Recuperable();
    // A journal that holds no reading is simply deleted.
    if (!run) {
        SupprimeJournal();      // not a single reading to give back
        return;
    }
    // Declining recovery deletes the journal; accepting shows the run and keeps the journal until
    // it is saved or reset.
    if (Dialogues().Confirme(TexteOffreRecuperation(*run), TDialogues::bOuiNon))
        Restaure(*run);
    else
        SupprimeJournal();
}

void TCinetiqueForm::Restaure(const TRunCinetique& run)
{
    AfficheRunTermine(run);
    // restaure_ makes a later reset, replacement or end of program delete the journal; dejaSauve_
    // false makes closing offer to save.
    restaure_ = true;
    dejaSauve_ = false;
}

void TCinetiqueForm::AfficheRunTermine(const TRunCinetique& run)
{
    // The journal of the run being replaced is deleted first, since that run is given up.
    if (Acquisition.Journal().EstOuvert() || restaure_)
        SupprimeJournal();
    restaure_ = false;
    enteteRelue_.reset();
    // A wavelength of 0 or less means the run did not record one.
    lambdaInconnue_ = run.Lambda <= 0;
    deltatInconnu_ = false;
    reglages_->AfficheLambdaConnue(!lambdaInconnue_);
    // Any run in progress is dropped before the new data replace it.
    Acquisition.Abandonne();
    Cinetique.Graphe.Reset();
    {
        // Setting the wavelength is not a change made by the user.
        const QSignalBlocker bloque(reglages_->LambdaSE);
        if (!lambdaInconnue_)
            reglages_->LambdaSE->SetValue(run.Lambda);
    }
    Cinetique.Restaure(run);
    Cinetique.Graphe.ListeRepere = run.Reperes;
    Cinetique.Graphe.mondeX.maxi = Cinetique.DureeMesure;
    debutRun_ = run.Debut;
    // autreSession_ makes Reset go back to the wavelength step, since this run's settings are not
    // the device's.
    autreSession_ = true;
    selection_ = false;
    panneauAnalyse_->TraceInitial();
    AfficheDuree();
    reglages_->AfficheDeltat(Cinetique.DeltatMesure);
    reglages_->VideLectures();
    // Entering eaTerminee frames the graph and fills the analysis panel.
    SetEtatAcq(eaTerminee);
}

ListeReperes TCinetiqueForm::Reperes() const
{
    ListeReperes l;
    // Markers are passed on as their time and text only.
    for (const Trepere& r : Cinetique.Graphe.ListeRepere)
        l.push_back({r.Valeur, r.Text});
    return l;
}

void TCinetiqueForm::SaveBtnClick()
{
    // Each checked destination is tried in turn; sending through FormDDE needs a confirmation,
    // copying to the clipboard counts as saved.
    if (barre_->Destinations->KurvalisM->isChecked() && ConfirmeEnvoi(FormDDE)) {
        dejaSauve_ = true;
        CopieDonnees(true);
    }
    if (barre_->Destinations->ClipM->isChecked()) {
        dejaSauve_ = true;
        CopieDonnees(false);
    }
    if (barre_->Destinations->FileM->isChecked())
        SauveFichier();
    // Once the run is saved anywhere its journal is no longer needed; earlier saves count too.
    if (dejaSauve_)
        SupprimeJournal();
}

void TCinetiqueForm::DestinationSansKurvalis()
{
    // Makes the file the destination when FichierParDefaut answers true for FormDDE.
    if (FichierParDefaut(FormDDE))
        barre_->Destinations->Choisit(barre_->Destinations->FileM);
}

void TCinetiqueForm::KurvalisMClick(QAction* item)
{
    // Picking a destination from the menu checks it and saves at once.
    barre_->Destinations->Choisit(item);
    SaveBtnClick();
}

void TCinetiqueForm::CopieDonnees(bool envoyer)
{
    // envoyer true sends the table through FormDDE; false puts it on the clipboard.
    EnvoieTable(FormDDE,
                BlocCinetique(ExecutableEnvoi(FormDDE), DateHeureCourante(),
                              ValeursParametres(FormDDE), Cinetique.Graphe.valeurX,
                              Cinetique.Graphe.valeurY, Cinetique.Graphe.NbrePoints, Reperes()),
                envoyer);
}

void TCinetiqueForm::SauveFichier()
{
    // The dialog starts from the last file saved or opened.
    const QString nom = ChoisitFichierDonnees(QStringLiteral("cinetique"), nomFichierData_);
    if (nom.isEmpty())
        return;
    // The file format follows the chosen name.
    formatKV3_ = EstNomKV3(nom);
    nomFichierData_ = nom;
    // A reopened file keeps its own header; otherwise the header describes the current program and
    // instrument.
    const QStringList lignes = LignesFichierCinetique(
        formatKV3_, enteteRelue_.value_or(EnteteCourante()), DateHeureCourante(),
        Cinetique.Graphe.valeurX, Cinetique.Graphe.valeurY, Cinetique.Graphe.NbrePoints, Reperes());
    // Only a file written to its end counts as saved: a failed write must still
    // bring the question when the window closes.
    if (EcritFichierLignes(nom, lignes))
        dejaSauve_ = true;
    else
        Dialogues().Message(QStringLiteral("Erreur d'écriture du fichier"));
}

TEnteteCinetique TCinetiqueForm::EnteteCourante() const
{
    // The current parameters, instrument maker and program path, written when no reread header
    // exists.
    return {ValeursParametres(FormDDE), Spectro().NomConstructeur(),
            QCoreApplication::applicationFilePath()};
}

void TCinetiqueForm::OuvrirClick()
{
    // The user is asked first only when a running or unsaved run would be lost; declining leaves
    // everything as it was.
    if (TravailNonSauve() &&
        !Dialogues().Confirme(QStringLiteral("La cinétique affichée n'est ni sauvegardée ni "
                                             "envoyée. L'abandonner pour ouvrir un fichier ?"),
                              TDialogues::bOkAnnulerPrudent))
        return;
    const QString nom = ChoisitFichierOuvre(gfDonnees, QStringLiteral("Ouvrir une cinétique"),
                                            FiltreSauvegardeDonnees);
    if (nom.isEmpty())
        return;
    // A file that cannot be read is reported and the current run stays.
    const TResultat<TCinetiqueRelue> lu = LitCinetique(nom);
    if (lu)
        AfficheRelue(*lu.valeur, nom);
    else
        Dialogues().Message(lu.erreur);
}

void TCinetiqueForm::MontreDeltat(std::optional<quint16> deltat)
{
    // An empty interval marks it unknown, so experiments store none for this run.
    deltatInconnu_ = !deltat;
    reglages_->AfficheDeltat(deltat);
}

void TCinetiqueForm::AfficheRelue(const TCinetiqueRelue& lu, const QString& nom)
{
    // AfficheRunTermine comes first because it resets deltatInconnu_ and the reread header that
    // the next steps set.
    AfficheRunTermine(RunRelu(lu));
    MontreDeltat(lu.deltat);
    enteteRelue_ = EnteteRelue(lu, EnteteCourante());
    nomFichierData_ = nom;
    formatKV3_ = lu.kv3;
    // A run read from disk already exists there, so closing does not ask to save it.
    dejaSauve_ = true;
}

bool TCinetiqueForm::TravailNonSauve() const
{
    // A running run is always unsaved work; a finished one until saved or reopened.
    return EtatAcq() == eaEnCours || (EtatAcq() == eaTerminee && !dejaSauve_);
}

// ---------------------------------------------------------------------------------------
// The window's share of an experiment

void TCinetiqueForm::Range(TExperience& e) const
{
    // Earlier runs are always kept; the current one is added only when it has points.
    e.cinetiques = runsPrecedents_;
    if (Cinetique.Graphe.NbrePoints <= 0)
        return;
    TRunExp run = RunExp(RunCourant());
    // The span is stored only for a finished run, whose analysis made it meaningful.
    if (EtatAcq() == eaTerminee)
        run.plage = PlageChoisie();
    run.aInfNul = panneauAnalyse_->AInfZeroCB->isChecked();
    if (deltatInconnu_)
        run.deltat.reset();
    e.cinetiques.push_back(std::move(run));
}

void TCinetiqueForm::Reprend(const TExperience& e)
{
    // An experiment without runs clears this window, dropping any shown or running run.
    if (e.cinetiques.empty()) {
        runsPrecedents_.clear();
        if (EtatAcq() == eaEnCours || EtatAcq() == eaTerminee)
            ResetBtnClick();
        return;
    }
    // All runs but the last are kept untouched; the last is displayed.
    runsPrecedents_.assign(e.cinetiques.begin(), e.cinetiques.end() - 1);
    const TRunExp& run = e.cinetiques.back();
    dejaSauve_ = true;
    {
        // The blocker keeps the analysis from running before the run is shown.
        const QSignalBlocker bloque(panneauAnalyse_->AInfZeroCB);
        panneauAnalyse_->AInfZeroCB->setChecked(run.aInfNul);
    }
    AfficheRunTermine(RunCinetique(run));
    MontreDeltat(run.deltat);
    // Chosen after the run is displayed, so plages_ already lists its spans.
    if (run.plage)
        ChoisitPlage(*run.plage);
}

void TCinetiqueForm::FormClose()
{
    // A running run is stopped first, which may discard it as StopBtnClick decides.
    if (EtatAcq() == eaEnCours)
        StopBtnClick();
    // The save question comes only for a finished unsaved run; its answer calls SaveBtnClick.
    ProposeSauvegarde(EtatAcq() == eaTerminee && !dejaSauve_, [this] { SaveBtnClick(); });
    try {
        TIniFile ini(CheminReglages());
        TReglagesCinetique r;
        r.Kurvalis = barre_->Destinations->KurvalisM->isChecked();
        r.Clip = barre_->Destinations->ClipM->isChecked();
        r.Fichier = barre_->Destinations->FileM->isChecked();
        r.Lambda = reglages_->LambdaSE->Value();
        // The destinations and wavelength are written along with what Cinetique keeps itself.
        Cinetique.EcritReglages(ini, r);
        ini.UpdateFile();
    } catch (...) {
        // Settings that cannot be written are not worth a message at close.
    }
    Acquisition.Arrete();
}

void TCinetiqueForm::closeEvent(QCloseEvent* event)
{
    FormClose();
    // Hidden, never destroyed: the last run stays until the program ends.
    event->accept();
}

bool TCinetiqueForm::event(QEvent* event)
{
    // Activation refreshes the peak display, as another window may have moved the device.
    if (event->type() == QEvent::WindowActivate)
        reglages_->AffichePic(appareil_.LambdaPic());
    // Events AfficheIndication handles are consumed there.
    if (AfficheIndication(event, barreEtat_))
        return true;
    return QWidget::event(event);
}

bool TCinetiqueForm::eventFilter(QObject* objet, QEvent* event)
{
    if (objet == oscillo_)
        return GlisseSouris(event) || QWidget::eventFilter(objet, event);
    if (event->type() == QEvent::FocusOut && objet == reglages_->DureeEdit) {
        // Losing focus commits the duration but lets the focus leave.
        DureeEditExit();
        return false;
    }
    if (event->type() != QEvent::KeyPress)
        return QWidget::eventFilter(objet, event);
    auto* touche = static_cast<QKeyEvent*>(event);
    const QString texte = touche->text();
    // Tab keys always pass, so focus can move through the fields.
    if (touche->key() == Qt::Key_Tab || touche->key() == Qt::Key_Backtab)
        return false;
    if (objet == reglages_->EditBidon) {
        if (texte == QLatin1String(" ")) {
            grands_->CliqueVisible();
        }
        // Every key with text is swallowed so the field stays empty; keys without text pass on.
        return !texte.isEmpty();
    }
    if (objet == reglages_->DureeEdit) {
        if (touche->key() == Qt::Key_Enter || touche->key() == Qt::Key_Return) {
            DureeEditExit();
            return true;
        }
        // A character the field refuses says why instead of vanishing silently.
        if (texte.size() == 1 && texte[0].isPrint()) {
            QString essai = reglages_->DureeEdit->text();
            const int debut = reglages_->DureeEdit->hasSelectedText()
                                  ? reglages_->DureeEdit->selectionStart()
                                  : reglages_->DureeEdit->cursorPosition();
            essai.replace(debut, reglages_->DureeEdit->selectedText().size(), texte);
            // pos is the cursor just after the inserted character, as the validator expects it.
            int pos = debut + 1;
            if (reglages_->DureeEdit->validator()->validate(essai, pos) == QValidator::Invalid)
                barreEtat_->showMessage(IndicationDuree, 5000);
        }
    }
    return QWidget::eventFilter(objet, event);
}

} // namespace kelvor
