/*
 * TBeerForm is the view of a TSerieBeer. It builds the input strip, the tool bar, the plot, the
 * calibration panel and the grids, hands each command to the series, and redraws when the series
 * calls back through the TVueBeer methods. Control states come from Serie.Controles() and from
 * whether the instrument is online, and they are reapplied each time the instrument changes state.
 * One routine, DessineGraphe, draws for the screen, for exported images and for printing. An
 * application-wide event filter gives the window its keys. Settings are read from the ini file at
 * construction and written back on close.
 */
#include "windows/kelvorbeer.h"

#include "exchange/textes.h"
#include "instrument/inifile.h"
#include "mesure/titres.h"
#include "windows/aide.h"
#include "windows/boiteaoutils.h"
#include "windows/boutonpic.h"
#include "windows/exportgraphe.h"
#include "windows/modebeer.h"
#include "windows/panneaubeer.h"
#include "windows/spinedit.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QScreen>
#include <QStatusBar>
#include <QTableWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace kelvor {

TBeerForm::TBeerForm(TAppareil& appareil, QWidget* parent)
    : QWidget(parent, Qt::Window), Serie(appareil), Appareil(appareil)
{
    SetRoleAccessible(this, QAccessible::Window);

    // The widgets must exist before the settings are read, because those settings are then written
    // into the wavelength field and the destination menu.
    Construit();
    AjouteAide(this, QStringLiteral("beer-lambert"));

    {
        const TIniFile ini(CheminReglages());
        Serie.LitReglages(ini);
    }
    saisie_->LambdaSE->SetMinValue(Spectro().MiniLambda());
    saisie_->LambdaSE->SetMaxValue(Spectro().MaxiLambda);
    saisie_->LambdaSE->SetValue(Serie.LambdaChoisie);
    LambdaSEChange();   // the instrument is not known to be there yet
    barre_->Destinations->Coche(Serie.SauveKurvalis, Serie.SauveClip, Serie.SauveFichier);

    // The view is registered only once all widgets exist, because the series calls back into them,
    // starting with InitAttente.
    Serie.SetVue(this);
    Serie.InitAttente();
    // Each change of instrument state reapplies the controls and the standard actions, since both
    // depend on whether the instrument is online.
    Appareil.SuitEtat(this, [this] {
        AppliqueControles();
        MajActionsEtalon();
    });
    // The filter is installed on the whole application so that a key reaches eventFilter before
    // the focused child widget sees it; the destructor removes it.
    qApp->installEventFilter(this);
}

TBeerForm::~TBeerForm()
{
    DetacheEnfants(this);
    qApp->removeEventFilter(this);
    // From here on the series no longer calls back into this dying view.
    Serie.SetVue(nullptr);
}

void TBeerForm::Construit()
{
    setWindowTitle(QStringLiteral("Loi de Beer-Lambert avec Kelvor 5100"));
    resize(747, 568);
    // The window is centred on the available area of the primary screen, when there is one.
    if (QScreen* ecran = QGuiApplication::primaryScreen())
        move(ecran->availableGeometry().center() - rect().center());

    saisie_ = new TSaisieBeer(this);
    connect(saisie_->LambdaSE, &TSpinEdit::Change, this, &TBeerForm::LambdaSEChange);
    barre_ = new TBarreBeer(this);
    RelieBarre();

    auto* tout = new QVBoxLayout(this);
    tout->setContentsMargins(0, 0, 0, 0);
    tout->setSpacing(0);
    tout->addWidget(saisie_);
    tout->addWidget(barre_);
    tout->addLayout(ConstruitMilieu(), 1);
    barreEtat_ = BarreIndications(tout);
    barreEtat_->setObjectName(QStringLiteral("BarreEtat"));

    setTabOrder(saisie_->LambdaSE, saisie_->ClavierEdit);
}

void TBeerForm::RelieBarre()
{
    const auto relie = [this](QToolButton* b, void (TBeerForm::*action)()) {
        connect(b, &QToolButton::clicked, this, action);
    };
    relie(barre_->OuvrirBtn, &TBeerForm::OuvrirClick);
    relie(barre_->SaveBtn, &TBeerForm::SaveBtnClick);
    relie(barre_->ModeBtn0, &TBeerForm::AcquisitionItemClick);
    relie(barre_->MajBtn, &TBeerForm::MajBtnClick);
    relie(barre_->ZeroBtn, &TBeerForm::ZeroBtnClick);
    relie(barre_->EnregistreBtn, &TBeerForm::EnregistreBtnClick);
    relie(barre_->ResetBtn, &TBeerForm::ResetBtnClick);
    relie(barre_->UndoBtn, &TBeerForm::UndoBtnClick);
    relie(barre_->PrintBtn0, &TBeerForm::PrintBtnClick);
    relie(barre_->ExitBtn0, &TBeerForm::ExitItemClick);
    // The drawing returned by Dessin captures this, so the image actions draw the form's live
    // series at the moment they are triggered.
    AjouteMenuImage(*barre_->PrintBtn0, Dessin());
    connect(barre_->Destinations, &TDestinations::Choix, this, &TBeerForm::KurvalisMClick);
    connect(barre_->RapportM, &QAction::triggered, this, &TBeerForm::RapportMClick);
}

void TBeerForm::RelieGrilles()
{
    connect(grilles_->ExclureM, &QAction::triggered, this, &TBeerForm::ExclureEtalonClick);
    connect(grilles_->RemesurerM, &QAction::triggered, this, &TBeerForm::MesureEtalonClick);
    connect(grilles_->CorrigerM, &QAction::triggered, this, &TBeerForm::CorrigeEtalonClick);
    // The signal's four row and column arguments are dropped; MajActionsEtalon reads the current
    // row itself.
    connect(grilles_->BeerMesureGrid, &QTableWidget::currentCellChanged, this,
            &TBeerForm::MajActionsEtalon);
}

QLayout* TBeerForm::ConstruitMilieu()
{
    grilles_ = new TGrillesBeer(this);
    RelieGrilles();
    oscillo_ = new TZoneImage(QStringLiteral("Graphe de l'absorbance"), this);
    oscillo_->setObjectName(QStringLiteral("Oscillo"));
    oscillo_->Redessine = [this] { OscilloPaint(); };
    panneau_ = new TPanneauEtalonnage(this);

    auto* gauche = new QVBoxLayout;
    gauche->setContentsMargins(0, 0, 0, 0);
    gauche->setSpacing(0);
    gauche->addWidget(oscillo_, 1);
    gauche->addWidget(panneau_);

    auto* milieu = new QHBoxLayout;
    milieu->setContentsMargins(0, 0, 0, 0);
    milieu->setSpacing(0);
    milieu->addLayout(gauche, 1);
    milieu->addWidget(grilles_);
    return milieu;
}

// ---- drawing ---------------------------------------------------------------------------

void TBeerForm::EcritMesure(qint32 i)
{
    // Row i gets the x value, the absorbance formatted by the spectrometer, and the exclusion
    // flag.
    grilles_->EcritMesure(i, ReelToStr3(Serie.valeurX[i]), Spectro().StrAbs(Serie.valeurY[i]),
                          Serie.Exclu(i));
}

void TBeerForm::MajActionsEtalon()
{
    const qint32 i = grilles_->MesureCourante();
    // The standard actions depend on the concentration mode, on whether row i is modifiable and
    // excluded, and on whether the instrument is online.
    grilles_->MajActionsEtalon(Serie.ModeAcq == maBeer, Serie.EtalonModifiable(i), Serie.Exclu(i),
                               Appareil.EnLigne());
}

void TBeerForm::DessineGraphe(TCanevas& canevas, const TRectangle& rect, Tgraphe& g)
{
    try {
        g.Draw({canevas, rect});
        TraceEtalonnage(canevas, g, Serie);
    } catch (const EErreurCalcul&) {
        // The series keeps its ranges apart; a failed layout leaves the last picture.
    }
}

TDessin TBeerForm::Dessin()
{
    return AvecTitre(
        [this](TCanevas& canevas, const TRectangle& rect) {
            Tgraphe g = Serie.Graphe;     // the screen's graph keeps its layout
            DessineGraphe(canevas, rect, g);
        },
        [this] { return TitreBeer(Serie, QDateTime::currentDateTime()); });
}

void TBeerForm::OscilloPaint()
{
    // Shows the series as it is: painting (a resize, an activation) never changes it.
    oscillo_->setAccessibleDescription(
        QStringLiteral("Beer-Lambert, %1 points").arg(Serie.NbrePoints));
    // If the canvas cannot attach to the plot, nothing is drawn, although the accessible
    // description has already been updated.
    if (!oscillo_->Attache(canevas_))
        return;
    const QSize taille = oscillo_->size();
    // Unlike Dessin, this passes the series' own graph, so the layout computed here is the one
    // that later single points are drawn into.
    DessineGraphe(canevas_, TRectangle{0, 0, taille.width(), taille.height()}, Serie.Graphe);
    canevas_.Detache();
    oscillo_->update();
}

void TBeerForm::Redessine()
{
    MajGrilles();
    OscilloPaint();
}

void TBeerForm::MajGrilles()
{
    // Headings, then the points left once those below zero are gone.
    grilles_->Titres(Serie.abscisse.nom, Serie.abscisse.unite, Serie.absorbance.nom,
                     Serie.absorbance.unite);
    const qint32 n = Serie.NbrePoints;
    // Rows from n onward are emptied and the rest rewritten: a grid that had 5 rows for a series
    // now holding 3 loses rows 3 and 4.
    grilles_->VideMesuresDepuis(n);
    for (qint32 i = 0; i < n; ++i)
        EcritMesure(i);
    if (n > 0)
        grilles_->SelectionneMesure(n - 1);

    // Rows of the unknowns that exist now; a row left by one that is gone (RàZ, a new
    // mode) is emptied.
    const qint32 m = Serie.ModeAcq == maBeer ? Serie.NbreCalc : 0;
    grilles_->VideInconnusDepuis(m);
    for (qint32 j = 0; j < m; ++j)
        grilles_->EcritInconnu(j, ReelToStr3(Serie.ConcCalc[j]), Spectro().StrAbs(Serie.AbsCalc[j]));
    if (m > 0)
        grilles_->SelectionneInconnu(m);

    AfficheEtalonnage();
    MajActionsEtalon();
}

void TBeerForm::AfficheEtalonnage()
{
    // Outside the concentration mode there is no calibration: empty panel, empty column.
    const bool beer = Serie.ModeAcq == maBeer;
    // Outside the concentration mode, an empty calibration stands in, and the loop below then
    // writes no uncertainty.
    const TEtalonnage e = beer ? Serie.Etalonnage() : TEtalonnage{};
    // The panel shows the calibration's text, then the series' reopening lines, one per line.
    panneau_->Affiche(beer ? (QStringList{e.TextePanneau()} + Serie.TexteReprise()).join(u'\n')
                           : QString());
    QStringList incertitudes;
    for (qint32 j = 0; j < (beer ? Serie.NbreCalc : 0); ++j)
        incertitudes << e.TexteInconnu(j);
    grilles_->EcritIncertitudes(incertitudes);
}

void TBeerForm::AffichePoint(qint32 i)
{
    // Only the new point is added to the kept picture, so a recording does not redraw the whole
    // graph.
    oscillo_->DessineDans(canevas_, [&] { Serie.Graphe.TracePointCinet(canevas_, IndiceVecteur(i)); });
    EcritMesure(i);
    grilles_->SelectionneMesure(i);
}

void TBeerForm::AfficheInconnu(qint32 j)
{
    grilles_->EcritInconnu(j, ReelToStr3(Serie.ConcCalc[j]), Spectro().StrAbs(Serie.AbsCalc[j]));
    // The unknown's point is drawn onto the kept picture after its grid row has been written.
    oscillo_->DessineDans(canevas_, [&] { Serie.Graphe.TracePointCalc(canevas_, Serie.ConcCalc[j], Serie.AbsCalc[j]); });
}

// ---- controls --------------------------------------------------------------------------

void TBeerForm::AppliqueControles()
{
    const TEtatControles e = Serie.Controles();
    barre_->ResetBtn->setVisible(e.razVisible);
    // "Sauver" is shown or hidden together with "RàZ", following the same flag.
    barre_->SaveBtn->setVisible(e.razVisible);
    barre_->UndoBtn->setVisible(e.defaireVisible);
    barre_->EnregistreBtn->setVisible(e.enregistreVisible);
    barre_->EnregistreBtn->setEnabled(e.enregistreActif);
    barre_->EnregistreBtn->setText(u'&' + e.enregistreCaption);     // Alt+E or Alt+C
    barre_->EnregistreBtn->setAccessibleName(e.enregistreCaption);
    ConseilAppareil(barre_->EnregistreBtn, e.enregistreHint, Appareil.EnLigne());
    saisie_->LabelClavier->setText(e.labelValeur);
    // The field is named after its label, without the trailing "=".
    saisie_->ClavierEdit->setAccessibleName(QString(e.labelValeur).remove(QLatin1Char('=')).trimmed());
    saisie_->LabelClavier->setVisible(e.valeurVisible);
    saisie_->ClavierEdit->setVisible(e.valeurVisible);
    saisie_->ClavierEdit->setEnabled(e.valeurActif);
    ConseilAppareil(saisie_->ClavierEdit, e.valeurHint, Appareil.EnLigne());
    grilles_->Etalonnage(e.inconnusVisible);
    panneau_->setVisible(e.inconnusVisible);
    barre_->RapportM->setVisible(e.inconnusVisible);
    barre_->MajBtn->setEnabled(e.majActif);
    barre_->ZeroBtn->setEnabled(e.zeroActif);
    AppliqueEnLigne();
    // The panel is refreshed last, because the mode, and with it the calibration, may just have
    // changed.
    AfficheEtalonnage();
}

void TBeerForm::AppliqueEnLigne()
{
    const bool enLigne = Appareil.EnLigne();
    barre_->EnLigne(enLigne);
    MontreHorsLigne(*barreEtat_, enLigne);
}

void TBeerForm::MajControles()
{
    // The field is emptied before the controls change, so an earlier entry does not carry over
    // into the next step.
    saisie_->ClavierEdit->clear();
    AppliqueControles();
    MajActionsEtalon();   // a point just recorded is a standard only now
    // Focus moves to the field only when the series asks for it and the field is enabled.
    if (Serie.Controles().focusValeur && saisie_->ClavierEdit->isEnabled())
        saisie_->ClavierEdit->setFocus();
}

void TBeerForm::FocusValeur()
{
    saisie_->ClavierEdit->setFocus();
}

void TBeerForm::VideValeur()
{
    saisie_->ClavierEdit->clear();
}

void TBeerForm::Avertit(const QString& texte)
{
    saisie_->LabelAvis->setText(texte);
}

// ---- commands --------------------------------------------------------------------------

void TBeerForm::EnregistreBtnClick()
{
    Serie.Enregistre();
}

void TBeerForm::ClavierEditKeyPress()
{
    Serie.ValideValeur(saisie_->ClavierEdit->text());
}

void TBeerForm::UndoBtnClick()
{
    Serie.Defaire();
}

void TBeerForm::ResetBtnClick()
{
    Serie.RaZ();
}

void TBeerForm::AcquisitionItemClick()
{
    // The mode cannot change during an exchange with the instrument.
    if (Serie.Occupe())
        return;
    if (!modeBeerDlg_)
        modeBeerDlg_ = new TModeBeerDlg(Serie, this);
    // The mode from before the dialog is handed to the series so it can compare it with the choice
    // just made.
    const TModeAcquisition avant = Serie.ModeAcq;
    modeBeerDlg_->Montre();
    Serie.ApresChoixMode(avant);
}

void TBeerForm::ExclureEtalonClick()
{
    const qint32 i = grilles_->MesureCourante();
    // Each click flips the row's exclusion.
    Serie.Exclut(i, !Serie.Exclu(i));
    GardeLigne(i);
}

void TBeerForm::MesureEtalonClick()
{
    const qint32 i = grilles_->MesureCourante();
    Serie.MesureEtalon(i);
    GardeLigne(i);
}

void TBeerForm::CorrigeEtalonClick()
{
    const qint32 i = grilles_->MesureCourante();
    Serie.CorrigeEtalon(i);
    GardeLigne(i);
}

void TBeerForm::GardeLigne(qint32 i)
{
    // The row is reselected only while it still exists; i is -1 when no row is current.
    if (i >= 0 && i < Serie.NbrePoints)
        grilles_->SelectionneMesure(i);
    MajActionsEtalon();
}

void TBeerForm::LambdaSEChange()
{
    // The field's value is stored in the series before the series reacts to the change.
    Serie.LambdaChoisie = saisie_->LambdaSE->Value();
    Serie.LambdaChange();
    AppliqueControles();
}

void TBeerForm::MajBtnClick()
{
    if (Serie.Occupe())
        return;
    {
        TSablier s;
        // The wavelength field stays disabled while the instrument is moved, so it cannot be
        // changed mid-update.
        saisie_->LambdaSE->setEnabled(false);
        Serie.MajLambda(saisie_->LambdaSE->Value());
        saisie_->LambdaSE->setEnabled(true);
    }
    AppliqueControles();
}

void TBeerForm::ZeroBtnClick()
{
    Serie.Zero();
    AppliqueControles();
}

void TBeerForm::ExitItemClick()
{
    // Leaving changes the instrument's mode: not in the middle of an exchange.
    if (Serie.Occupe())
        return;
    // The instrument goes back to spectrum mode before the window closes.
    Appareil.SetMode(mSpectre);
    close();
}

void TBeerForm::PrintBtnClick()
{
    ImprimeDessin(Dessin());
}

// ---- saving ----------------------------------------------------------------------------

void TBeerForm::DestinationSansKurvalis()
{
    // If FichierParDefaut returns false, the destination is left as it was.
    if (!FichierParDefaut(FormDDE))
        return;
    barre_->Destinations->Choisit(barre_->Destinations->FileM);
    Serie.ChoisitDestination(TDestinations::deFichier);
}

void TBeerForm::KurvalisMClick(QAction* item)
{
    barre_->Destinations->Choisit(item);
    // The chosen action's data holds the destination code the series stores.
    Serie.ChoisitDestination(item->data().toInt());
    // Choosing a destination also saves right away.
    SaveBtnClick();
}

void TBeerForm::SaveBtnClick()
{
    // Each chosen destination is handled on its own, so one click can send, copy and write a file;
    // a send happens only after confirmation, and the series is marked saved before each copy.
    if (Serie.SauveKurvalis && ConfirmeEnvoi(FormDDE)) {
        Serie.MarqueSauvee();
        CopieDonnees(true);
    }
    if (Serie.SauveClip) {
        Serie.MarqueSauvee();
        CopieDonnees(false);
    }
    if (Serie.SauveFichier)
        SauveFichier();
}

void TBeerForm::CopieDonnees(bool envoyer)
{
    // envoyer true sends the block to the companion; false puts it on the clipboard.
    EnvoieTable(FormDDE,
                Serie.BlocPressePapier(ExecutableEnvoi(FormDDE), DateHeureCourante(),
                                       ValeursParametres(FormDDE)),
                envoyer);
}

void TBeerForm::SauveFichier()
{
    Serie.SauveDansFichier();
}

void TBeerForm::RapportMClick()
{
    Serie.SauveRapport();
}

// ---- experiment and files -------------------------------------------------------------

void TBeerForm::Range(TExperience& e) const
{
    e.beer = SerieBeerExp(Serie);
    // The day of the standards is set after the conversion, on top of what SerieBeerExp filled in.
    e.beer.dateEtalons = Serie.DateEtalons;
}

void TBeerForm::Reprend(const TExperience& e)
{
    Serie.Reprend(e.beer);
    MontreLambdaReprise();
}

void TBeerForm::OuvrirClick()
{
    if (Serie.Ouvre())
        MontreLambdaReprise();
}

void TBeerForm::MontreLambdaReprise()
{
    // The field then says where the instrument must go; "MàJ" and a blank come next.
    if (Serie.LambdaEtalonnage)
        saisie_->LambdaSE->SetValue(*Serie.LambdaEtalonnage);
    // An empty warning clears any earlier one once the wavelength is known.
    Avertit(Serie.LambdaEtalonnage ? QString() : QStringLiteral("λ : inconnue"));
    AppliqueControles();
}

// ---- window ----------------------------------------------------------------------------

void TBeerForm::FormActivate()
{
    // The peak wavelength is offered again on every activation, as well as on show.
    saisie_->PicBtn->Offre(Appareil.LambdaPic());
    Serie.InitAttente();
}

void TBeerForm::showEvent(QShowEvent* event)
{
    saisie_->PicBtn->Offre(Appareil.LambdaPic());
    QWidget::showEvent(event);
}

void TBeerForm::FormClose()
{
    // The save offer comes before the settings are written.
    ProposeSauvegarde(Serie.DemandeSauvegarde(), [this] { SaveBtnClick(); });
    TIniFile ini(CheminReglages());
    Serie.EcritReglages(ini);
    // The file is written only when the ini has a path.
    if (!ini.FileName().isEmpty())
        ini.UpdateFile();
}

void TBeerForm::closeEvent(QCloseEvent* event)
{
    FormClose();
    // Hidden, never destroyed: the series stays until the program ends.
    event->accept();
}

bool TBeerForm::event(QEvent* e)
{
    switch (e->type()) {
    case QEvent::WindowActivate:
        FormActivate();
        break;
    case QEvent::StatusTip:
        // Status tips go to this window's own bar instead of through QWidget::event.
        return AfficheIndication(e, barreEtat_);
    default:
        break;
    }
    return QWidget::event(e);
}

bool TBeerForm::eventFilter(QObject* objet, QEvent* e)
{
    // Because the filter sees the whole application, only key presses on widgets of this window
    // are handled; everything else passes through.
    if (e->type() != QEvent::KeyPress || !objet->isWidgetType() ||
        static_cast<QWidget*>(objet)->window() != this)
        return QWidget::eventFilter(objet, e);
    auto* touche = static_cast<QKeyEvent*>(e);
    // The window sees every key first: space records while "Enregistrer" is enabled,
    // unless a button has the focus, which takes space as its own click.
    if (touche->key() == Qt::Key_Space && touche->modifiers() == Qt::NoModifier &&
        !qobject_cast<QAbstractButton*>(objet) &&
        barre_->EnregistreBtn->isEnabled() && barre_->EnregistreBtn->isVisible()) {
        EnregistreBtnClick();
        return true;
    }
    const bool entree = touche->key() == Qt::Key_Return || touche->key() == Qt::Key_Enter;
    if (objet == saisie_->ClavierEdit) {
        if (entree) {
            // Enter in the value field hands its text to the series, and the key is consumed.
            ClavierEditKeyPress();
            return true;
        }
        const QString texte = touche->text();
        // A single printable character (code 32 or more) that is not admitted is swallowed;
        // arrows, Backspace and other keys with empty or control text reach the field.
        if (texte.size() == 1 && texte[0].unicode() >= 32 && !CaractereValeurAdmis(texte[0]))
            return true;
        return false;
    }
    // Tool buttons answer Enter as well as space, and Alt+Down opens "Sauver"'s menu.
    if (auto* b = qobject_cast<QToolButton*>(objet);
        b && b->parentWidget() == barre_) {
        if (entree) {
            b->click();
            return true;
        }
    }
    return QWidget::eventFilter(objet, e);
}

} // namespace kelvor
