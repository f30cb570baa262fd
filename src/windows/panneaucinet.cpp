/*
 * Builds the panels of the kinetics window: a pair of arrow buttons, the tool bar, the settings
 * row with its readouts, the large step buttons and the side panel for the analysis. The tool bar,
 * the settings row and the step buttons each take the same TControlesCinetique in Montre to show,
 * hide or enable their controls. Instrument-bound controls follow EnLigne: they keep their own
 * hint in a dynamic property and fall back to MsgHorsLigne while offline. The analysis panel turns
 * its four inputs into one Change signal and reads its options back on demand. A widget can be
 * hidden from assistive technologies through an accessibility factory installed on first use.
 */
#include "windows/panneaucinet.h"

#include "instrument/appareil.h"
#include "windows/boiteaoutils.h"
#include "windows/boutonpic.h"
#include "windows/communs.h"
#include "windows/spinedit.h"

#include <QAccessibleWidget>
#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QMenu>
#include <QPushButton>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QToolButton>
#include <QVBoxLayout>

namespace kelvor {

namespace {

// A widget that assistive technologies are told not to show.
class TAccessibleMasque : public QAccessibleWidget
{
public:
    using QAccessibleWidget::QAccessibleWidget;
    // Keeps every other state of the standard widget interface and only adds the invisible flag.
    QAccessible::State state() const override
    {
        QAccessible::State s = QAccessibleWidget::state();
        s.invisible = true;
        return s;
    }
};

const char* const ProprieteMasque = "kelvorMasqueAccessible";

QAccessibleInterface* FabriqueMasque(const QString&, QObject* objet)
{
    // Returning nullptr lets Qt use its usual interface for every widget that lacks the property.
    if (!objet || !objet->isWidgetType() || !objet->property(ProprieteMasque).toBool())
        return nullptr;
    return new TAccessibleMasque(static_cast<QWidget*>(objet), QAccessible::NoRole);
}

void MasqueAccessibilite(QWidget* w)
{
    // A function-local static runs the installation once, on the first call, however many widgets
    // are masked.
    static const bool installee = [] {
        QAccessible::installFactory(FabriqueMasque);
        return true;
    }();
    Q_UNUSED(installee);
    // FabriqueMasque reads this property to decide which widgets get the masking interface.
    w->setProperty(ProprieteMasque, true);
}

// Returns the same pointer, so creation and naming fit in one expression.
template <class T> T* Nomme(T* w, const char* nom)
{
    w->setObjectName(QLatin1String(nom));
    return w;
}

const char* const ProprieteIndication = "kelvorIndication";

// A control's own hint, kept to come back when the instrument answers again.
void IndicationPropre(QWidget* w, const QString& indication)
{
    // Stored so that ActiveSiEnLigne can restore this exact hint when the instrument answers
    // again.
    w->setProperty(ProprieteIndication, indication);
    Indication(w, indication);
}

// A control that talks to the instrument: enabled with its own hint while one answers,
// disabled with the reason otherwise.
void ActiveSiEnLigne(QWidget* w, bool enLigne)
{
    w->setEnabled(enLigne);
    // A control that never went through IndicationPropre gets an empty hint back when it comes
    // online.
    Indication(w, enLigne ? w->property(ProprieteIndication).toString() : MsgHorsLigne);
}

} // namespace

TSpinButton::TSpinButton(const QString& nom, QWidget* parent) : QWidget(parent)
{
    auto* l = new QVBoxLayout(this);
    l->setContentsMargins(0, 0, 0, 0);
    l->setSpacing(0);
    auto* haut = Nomme(new QToolButton(this), "Haut");
    auto* bas = Nomme(new QToolButton(this), "Bas");
    haut->setArrowType(Qt::UpArrow);
    bas->setArrowType(Qt::DownArrow);
    for (QToolButton* b : {haut, bas}) {
        // Small stacked arrows; auto-repeat makes holding one emit clicked again and again.
        b->setFixedSize(18, 11);
        b->setFocusPolicy(Qt::StrongFocus);
        b->setAutoRepeat(true);
        l->addWidget(b);
    }
    // "Durée" gives the names "Durée +" and "Durée -".
    haut->setAccessibleName(nom + QStringLiteral(" +"));
    bas->setAccessibleName(nom + QStringLiteral(" -"));
    connect(haut, &QToolButton::clicked, this, &TSpinButton::UpClick);
    connect(bas, &QToolButton::clicked, this, &TSpinButton::DownClick);
}

// ---------------------------------------------------------------------------------------

TBarreCinet::TBarreCinet(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("BarreOutils"));
    setAccessibleName(QStringLiteral("Barre d'outils"));
    auto* lb = new QHBoxLayout(this);
    lb->setContentsMargins(4, 2, 4, 2);
    lb->setSpacing(2);
    // Every tool button is named, captioned beside its icon, reachable by Tab, given its
    // accessible name without '&', and has its hint stored for EnLigne.
    const auto outil = [&](const char* nom, const QString& texte, const QString& conseil) {
        auto* b = Nomme(new QToolButton(this), nom);
        b->setText(texte);
        b->setAccessibleName(QString(texte).remove('&'));
        b->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
        b->setAutoRaise(true);
        b->setFocusPolicy(Qt::StrongFocus);
        IndicationPropre(b, conseil);
        lb->addWidget(b);
        return b;
    };
    OuvrirBtn = outil("OuvrirBtn", QStringLiteral("O&uvrir..."),
                      QStringLiteral("Ouvrir (Ctrl+O)|Relire une cinétique enregistrée (.kv3, .txt)"));
    OuvrirBtn->setAccessibleName(QStringLiteral("Ouvrir"));
    // The shortcut belongs to the button itself, so Ctrl+O clicks it while the window is active.
    OuvrirBtn->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_O));
    SaveBtn = outil("SaveBtn", QStringLiteral("&Sauver"), {});
    // TDestinations is attached to SaveBtn; naming its menu and entries lets them be found by
    // object name.
    Destinations = new TDestinations(SaveBtn);
    Nomme(Destinations->Menu, "SaveMenu");
    Nomme(Destinations->KurvalisM, "KurvalisM");
    Nomme(Destinations->ClipM, "ClipM");
    Nomme(Destinations->FileM, "FileM");
    RepereBtn =
        outil("RepereBtn", QStringLiteral("&Repère"), QStringLiteral("|Placer un repère temporel"));
    ResetBtn = outil("ResetBtn", QStringLiteral("Rà&Z"),
                     QStringLiteral("|Remise à zéro de l'acquisition"));
    StopBtn = outil("StopBtn", QStringLiteral("St&op"), QStringLiteral("|Arrêt de l'acquisition"));
    ZeroBtnBis = outil("ZeroBtnBis", QStringLiteral("Zéro/&Blanc"),
                       QStringLiteral("|Mettre la cuve avec le solvant puis cliquer ici"));
    PrintBtn =
        outil("PrintBtn", QStringLiteral("&Imprimer"), QStringLiteral("|Impression du graphe"));
    ExitBtn = outil("ExitBtn", QStringLiteral("&Quitter"), {});
    lb->addStretch(1);
}

// The other buttons are shown or hidden, while RepereBtn stays in place and is only enabled or
// disabled.
void TBarreCinet::Montre(const TControlesCinetique& c)
{
    StopBtn->setVisible(c.StopBtn);
    ResetBtn->setVisible(c.ResetBtn);
    SaveBtn->setVisible(c.SaveBtn);
    ExitBtn->setVisible(c.ExitBtn);
    ZeroBtnBis->setVisible(c.ZeroBtnBis);
    RepereBtn->setEnabled(c.RepereBtn);
}

void TBarreCinet::EnLigne(bool enLigne)
{
    // ZeroBtnBis is the only tool-bar button here that follows the instrument.
    ActiveSiEnLigne(ZeroBtnBis, enLigne);
}

// ---------------------------------------------------------------------------------------

TReglagesCinet::TReglagesCinet(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("Reglages"));
    auto* lh = new QHBoxLayout(this);
    lh->setContentsMargins(6, 4, 6, 4);
    labelLambda_ = new QLabel(QStringLiteral("&Lambda (nm)"), this);
    LambdaSE = Nomme(new TSpinEdit(this), "LambdaSE");
    LambdaSE->setAccessibleName(QStringLiteral("Lambda (nm)"));
    labelLambda_->setBuddy(LambdaSE);
    lambdaInconnue_ = Nomme(new TLecture(QStringLiteral("Longueur d'onde"),
                                         QStringLiteral("λ : inconnue"), this),
                            "LambdaInconnue");
    // Hidden until AfficheLambdaConnue(false) swaps it in place of the wavelength field.
    lambdaInconnue_->hide();
    picBtn_ = new TBoutonPic(*LambdaSE, this);
    LabelDeltat =
        Nomme(new TLecture(QStringLiteral("Intervalle Dt"), QString(), this), "LabelDeltat");
    LabelDeltat->setMinimumWidth(60);
    DeltatSB = Nomme(new TSpinButton(QStringLiteral("Intervalle Dt"), this), "DeltatSB");
    auto* labelDuree = new QLabel(QStringLiteral("&Durée"), this);
    DureeEdit = Nomme(new QLineEdit(this), "DureeEdit");
    DureeEdit->setAccessibleName(QStringLiteral("Durée"));
    DureeEdit->setMaximumWidth(90);
    // The validator limits what can be typed as a duration; the tool tip shows the accepted form.
    DureeEdit->setValidator(new TValidateurDuree(DureeEdit));
    DureeEdit->setToolTip(IndicationDuree);
    labelDuree->setBuddy(DureeEdit);
    DureeSpin = Nomme(new TSpinButton(QStringLiteral("Durée"), this), "DureeSpin");
    // Must run before the layout loop below: the loop reads PanelDuree, PanelAbs, LectureS and
    // EditBidon, and a still-null pointer there would become a spacing instead of a widget.
    CreeLectures();
    // Three groups (wavelength, Δt, duration) then the readouts, 10 pixels apart.
    for (QWidget* w : std::initializer_list<QWidget*>{
             labelLambda_, LambdaSE, picBtn_, lambdaInconnue_, nullptr, LabelDeltat, DeltatSB, nullptr, labelDuree, DureeEdit,
             DureeSpin, nullptr, PanelDuree, PanelAbs, LectureS, EditBidon}) {
        // A nullptr in the list stands for a 10-pixel gap between groups.
        if (w)
            lh->addWidget(w);
        else
            lh->addSpacing(10);
    }
    lh->addStretch(1);
}

void TReglagesCinet::CreeLectures()
{
    const auto panneau = [&](const char* nom, const QString& nomAccessible) {
        // Each readout starts at "00:00:00", sunken and centred, at least 80 pixels wide.
        auto* p = Nomme(new TLecture(nomAccessible, QStringLiteral("00:00:00"), this), nom);
        p->setFrameStyle(QFrame::Panel | QFrame::Sunken);
        p->setAlignment(Qt::AlignCenter);
        p->setMinimumWidth(80);
        return p;
    };
    PanelDuree = panneau("PanelDuree", QStringLiteral("Temps écoulé"));
    PanelAbs = panneau("PanelAbs", QStringLiteral("Dernière absorbance"));
    LectureS = Nomme(new QWidget(this), "LectureS");
    // A red pill reported as an indicator, hidden until something shows it.
    SetRoleAccessible(LectureS, QAccessible::Indicator);
    LectureS->setAccessibleName(QStringLiteral("Lecture en cours"));
    LectureS->setFixedSize(40, 6);
    LectureS->setAttribute(Qt::WA_StyledBackground);
    LectureS->setStyleSheet(QStringLiteral("background-color: red; border-radius: 3px;"));
    LectureS->hide();
    // Zero width and no frame make it take no room; ClickFocus keeps it out of the Tab order, and
    // the mask hides it from assistive technologies.
    EditBidon = Nomme(new QLineEdit(this), "EditBidon");
    EditBidon->setFixedWidth(0);
    EditBidon->setFrame(false);
    EditBidon->setFocusPolicy(Qt::ClickFocus);
    MasqueAccessibilite(EditBidon);
}

void TReglagesCinet::AfficheDeltat(std::optional<quint16> deltat)
{
    // A value of 12 gives "12 s"; no value gives "Δt : inconnu".
    LabelDeltat->setText(deltat ? QStringLiteral("%1 s").arg(*deltat) : QStringLiteral("Δt : inconnu"));
}

void TReglagesCinet::AfficheLambdaConnue(bool connue)
{
    labelLambda_->setVisible(connue);
    LambdaSE->setVisible(connue);
    lambdaInconnue_->setVisible(!connue);
    // MontrePic must follow the swap, since it depends on whether LambdaSE is hidden.
    MontrePic();
}

void TReglagesCinet::AffichePic(std::optional<qint32> pic)
{
    picBtn_->Offre(pic);
    MontrePic();
}

void TReglagesCinet::MontrePic()
{
    // isHidden reflects only the widget's own hide state, so the result is right even before the
    // window is shown. The peak button appears only when a peak is offered and the wavelength
    // field is shown, and it is enabled only while that field is.
    picBtn_->setVisible(picBtn_->Offert() && !LambdaSE->isHidden());
    picBtn_->setEnabled(LambdaSE->isEnabled());
}

void TReglagesCinet::AfficheDuree(qint32 secondes)
{
    DureeEdit->setText(TexteDuree(secondes));
}

void TReglagesCinet::AfficheLecture(qint32 secondes, double absorbance)
{
    PanelDuree->setText(TexteDuree(secondes));
    // The default locale decides the decimal mark; 0.1234 is shown with three decimals as "0.123",
    // or "0,123" in a French locale.
    PanelAbs->setText(QLocale().toString(absorbance, 'f', 3));
}

void TReglagesCinet::VideLectures()
{
    PanelDuree->clear();
    PanelAbs->clear();
}

void TReglagesCinet::Montre(const TControlesCinetique& c)
{
    LambdaSE->setEnabled(c.LambdaSE);
    // LambdaSE's enabled state has just changed, and the peak button follows it.
    MontrePic();
    PanelDuree->setVisible(c.Panneaux);
    PanelAbs->setVisible(c.Panneaux);
}

// ---------------------------------------------------------------------------------------

TGrandsBoutons::TGrandsBoutons(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("GrandsBoutons"));
    auto* lg = new QHBoxLayout(this);
    lg->setContentsMargins(6, 2, 6, 2);
    const auto grand = [&](const char* nom, const QString& texte, const QString& conseil) {
        auto* b = Nomme(new QPushButton(texte, this), nom);
        b->setAccessibleName(texte);
        b->setMinimumHeight(40);
        QFont f = b->font();
        // Captions are 1.3 times the default point size and bold.
        f.setPointSizeF(f.pointSizeF() * 1.3);
        f.setBold(true);
        b->setFont(f);
        IndicationPropre(b, conseil);
        lg->addWidget(b);
        return b;
    };
    LambdaBtn = grand("LambdaBtn", QStringLiteral("Choisir la longueur d'onde puis cliquer ici"),
                      QStringLiteral("|Validation de la longueur d'onde"));
    ZeroBtn =
        grand("ZeroBtn", QStringLiteral("Mettre la cuve avec le solvant puis cliquer ici"), {});
    StartBtn = grand("StartBtn", QStringLiteral("Mettre la cuve avec la solution puis cliquer ici"),
                     QStringLiteral("Démarrer|Lance l'acquisition"));
}

bool TGrandsBoutons::Montre(const TControlesCinetique& c)
{
    LambdaBtn->setVisible(c.LambdaBtn);
    ZeroBtn->setVisible(c.ZeroBtn);
    StartBtn->setVisible(c.StartBtn);
    // The whole strip is hidden when none of the three buttons is shown; the result tells the
    // caller whether it is visible.
    const bool un = c.LambdaBtn || c.ZeroBtn || c.StartBtn;
    setVisible(un);
    return un;
}

void TGrandsBoutons::CliqueVisible()
{
    // Tries Lambda, then Zero, then Start, and clicks only the first one shown within the window.
    for (QPushButton* b : {LambdaBtn, ZeroBtn, StartBtn})
        if (b->isVisibleTo(window())) {
            b->click();
            return;
        }
}

void TGrandsBoutons::EnLigne(bool enLigne)
{
    // All three buttons follow the instrument; ZeroBtn, given no hint, shows an empty one when
    // back online.
    for (QPushButton* b : {LambdaBtn, ZeroBtn, StartBtn})
        ActiveSiEnLigne(b, enLigne);
}

// ---------------------------------------------------------------------------------------

TPanneauAnalyseCinet::TPanneauAnalyseCinet(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("PanneauAnalyse"));
    setAccessibleName(QStringLiteral("Panneau d'analyse"));
    setFixedWidth(340);
    auto* l = new QVBoxLayout(this);
    l->setContentsMargins(6, 4, 6, 4);
    const auto etiquette = [&](const QString& texte, QWidget* pour) {
        auto* e = new QLabel(texte, this);
        e->setBuddy(pour);
        // The control is named after its label: "&Plage analysée :" gives "Plage analysée".
        pour->setAccessibleName(QString(texte).remove('&').remove(QLatin1String(" :")));
        l->addWidget(e);
        l->addWidget(pour);
    };
    PlageCB = Nomme(new QComboBox(this), "PlageCB");
    etiquette(QStringLiteral("&Plage analysée :"), PlageCB);
    PlageCB->setToolTip(
        QStringLiteral("Une plage se choisit aussi en glissant la souris sur le graphe"));
    AInfZeroCB = Nomme(new QCheckBox(QStringLiteral("A∞ &fixé à 0"), this), "AInfZeroCB");
    AInfZeroCB->setAccessibleName(QStringLiteral("A∞ fixé à 0"));
    l->addWidget(AInfZeroCB);
    VitesseSE = Nomme(new QSpinBox(this), "VitesseSE");
    // From 3 to 100 points, 5 by default.
    VitesseSE->setRange(3, 100);
    VitesseSE->setValue(5);
    etiquette(QStringLiteral("Points pour la &vitesse initiale :"), VitesseSE);
    TraceCB = Nomme(new QComboBox(this), "TraceCB");
    // Trace returns these indexes, 0 to 3, in the order they are added.
    TraceCB->addItems({QStringLiteral("A et meilleur ajustement"), QStringLiteral("Ordre 0 : A"),
                       QStringLiteral("Ordre 1 : ln(A − A∞)"),
                       QStringLiteral("Ordre 2 : 1/(A − A∞)")});
    etiquette(QStringLiteral("&Tracé :"), TraceCB);
    AnalyseLabel = Nomme(new QLabel(this), "AnalyseLabel");
    AnalyseLabel->setAccessibleName(QStringLiteral("Analyse cinétique"));
    AnalyseLabel->setWordWrap(true);
    AnalyseLabel->setAlignment(Qt::AlignTop | Qt::AlignLeft);
    AnalyseLabel->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    AnalyseLabel->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    AnalyseLabel->setFocusPolicy(Qt::StrongFocus);
    l->addWidget(AnalyseLabel, 1);
    ExporteBtn = Nomme(new QPushButton(QStringLiteral("&Exporter CSV…"), this), "ExporteBtn");
    ExporteBtn->setAccessibleName(QStringLiteral("Exporter CSV…"));
    CopieAnalyseBtn =
        Nomme(new QPushButton(QStringLiteral("&Copier l'analyse"), this), "CopieAnalyseBtn");
    CopieAnalyseBtn->setAccessibleName(QStringLiteral("Copier l'analyse"));
    auto* boutons = new QHBoxLayout;
    boutons->addWidget(ExporteBtn);
    boutons->addWidget(CopieAnalyseBtn);
    l->addLayout(boutons);
    // The panel starts hidden.
    hide();

    // Any change of range, A∞ option, point count or plot emits the single Change signal.
    connect(PlageCB, &QComboBox::currentIndexChanged, this, &TPanneauAnalyseCinet::Change);
    connect(AInfZeroCB, &QCheckBox::toggled, this, &TPanneauAnalyseCinet::Change);
    connect(VitesseSE, &QSpinBox::valueChanged, this, &TPanneauAnalyseCinet::Change);
    connect(TraceCB, &QComboBox::currentIndexChanged, this, &TPanneauAnalyseCinet::Change);
}

void TPanneauAnalyseCinet::Remplit(const QList<TPlageProposee>& plages, const QString& selection)
{
    // The blocker stops clear and addItem from firing Change once per step while the list is
    // rebuilt.
    const QSignalBlocker bloque(PlageCB);
    const int avant = PlageCB->currentIndex();
    PlageCB->clear();
    for (const TPlageProposee& p : plages)
        PlageCB->addItem(p.nom);
    if (!selection.isEmpty())
        PlageCB->addItem(selection);
    // With 3 ranges and a selection there are 4 items, and index 3, the selection, is chosen. With
    // no selection and an earlier index of 5, the index is clamped to 2, the last range.
    PlageCB->setCurrentIndex(!selection.isEmpty() ? PlageCB->count() - 1
                                                  : std::clamp(avant, 0, int(plages.size()) - 1));
}

bool TPanneauAnalyseCinet::SelectionChoisie() const
{
    // Compares the current index with the last one; after Remplit appended a selection, that last
    // entry is the selection.
    return PlageCB->currentIndex() == PlageCB->count() - 1;
}

TOptionsAnalyse TPanneauAnalyseCinet::Options() const
{
    // The first value is the negation of the box: a ticked "A∞ fixé à 0" gives false.
    return {!AInfZeroCB->isChecked(), VitesseSE->value()};
}

void TPanneauAnalyseCinet::AfficheResultats(const QString& texte)
{
    AnalyseLabel->setText(texte);
    AnalyseLabel->setAccessibleDescription(texte);
}

int TPanneauAnalyseCinet::Trace() const
{
    return TraceCB->currentIndex();
}

void TPanneauAnalyseCinet::TraceInitial()
{
    // Returns to the first plot without emitting Change.
    const QSignalBlocker bloque(TraceCB);
    TraceCB->setCurrentIndex(0);
}

} // namespace kelvor
