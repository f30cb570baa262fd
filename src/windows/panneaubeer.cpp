/*
 * Builds the panels of the Beer-Lambert window: the input row, the tool bar, the two grids on the
 * right and the calibration label. Helpers in the anonymous namespace make read-only grids and
 * write their cells. In the measurement grid, standard i sits on table row i + RangsTitres, below
 * two heading rows. Reserve grows that table ahead of every write or clear. Every hint goes to the
 * status line through Conseil, and ConseilAppareil swaps in MsgHorsLigne, also as a tool tip,
 * while the instrument is offline. The classes only create and lay out widgets; the window wires
 * them to the series.
 */
#include "windows/panneaubeer.h"

#include "mesure/beer.h"
#include "windows/boiteaoutils.h"
#include "windows/boutonpic.h"
#include "windows/communs.h"
#include "windows/spinedit.h"

#include <QAction>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeySequence>
#include <QLineEdit>
#include <QMenu>
#include <QShortcut>
#include <QTableWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace kelvor {

namespace {

// Hints go to the status line only: this window shows no tool tips.
void Conseil(QWidget* w, const QString& longue)
{
    // Every hint in this file passes through this one call, so changing how hints are shown is
    // done here.
    Indication(w, longue, buSans);
}

// Widths of the right panel: two columns, or three with the uncertainties.
constexpr int LargeurDroite = 151;
// Etalonnage switches between the two widths; the wider one leaves room for the "c ± u" column.
constexpr int LargeurDroiteEtalonnage = 290;
// Column of the unknowns grid that shows "c ± u".
constexpr int ColonneIncertitude = 2;
// Measurement rows start below the name and unit headings.
constexpr int RangsTitres = 2;

// Columns share the width equally, rows are 20 pixels, cells are never edited, and only one cell
// is selected at a time. Without tab navigation, Tab leaves the grid instead of walking its cells.
QTableWidget* Grille(int rangs, QWidget* parent, int colonnes = 2)
{
    auto* g = new QTableWidget(rangs, colonnes, parent);
    g->horizontalHeader()->hide();
    g->verticalHeader()->hide();
    g->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
    g->verticalHeader()->setDefaultSectionSize(20);
    g->setEditTriggers(QAbstractItemView::NoEditTriggers);
    g->setSelectionMode(QAbstractItemView::SingleSelection);
    g->setTabKeyNavigation(false);
    return g;
}

// Writes a cell; only the first column of the measurement grid can be selected.
void Cellule(QTableWidget* g, int rang, int colonne, const QString& texte, bool selectionnable,
             const QColor& couleur = QColor())
{
    // The existing item is reused rather than replaced, so the strike-out font and accessible
    // description set by Barre survive a rewrite of the text until Barre runs again.
    QTableWidgetItem* item = g->item(rang, colonne);
    if (!item) {
        item = new QTableWidgetItem;
        g->setItem(rang, colonne, item);
    }
    item->setText(texte);
    // Flags are reset on every write; without ItemIsSelectable the cell cannot become current by
    // mouse or keys, and no cell ever gets ItemIsEditable.
    item->setFlags(selectionnable ? Qt::ItemIsEnabled | Qt::ItemIsSelectable : Qt::ItemIsEnabled);
    // The default, invalid colour leaves the foreground alone, so a colour set by an earlier write
    // is kept.
    if (couleur.isValid())
        item->setForeground(couleur);
}

// A struck-out standard's cell: crossed out, and "exclu" for screen readers.
void Barre(QTableWidgetItem* item, bool exclu)
{
    QFont f = item->font();
    f.setStrikeOut(exclu);
    item->setFont(f);
    // An empty QVariant removes the description when the standard is brought back in.
    item->setData(Qt::AccessibleDescriptionRole, exclu ? QStringLiteral("exclu") : QVariant());
}

const QString ConseilMaj =
    QStringLiteral("Si clignotant, cliquer pour régler la longueur d'onde du spectro");
const QString ConseilZero = QStringLiteral("Mettre la cuve avec le solvant puis cliquer ici");

const QString TexteExclure = QStringLiteral("Exclure l'étalon");
const QString TexteReintegrer = QStringLiteral("Réintégrer l'étalon");

} // namespace

// Online, the control shows its own hint and its tool tip is cleared; offline, MsgHorsLigne
// becomes both the hint and the tool tip.
void ConseilAppareil(QWidget* w, const QString& propre, bool enLigne)
{
    Conseil(w, enLigne ? propre : MsgHorsLigne);
    w->setToolTip(enLigne ? QString() : MsgHorsLigne);
}

// ---- input row -------------------------------------------------------------------------

TSaisieBeer::TSaisieBeer(QWidget* parent) : QWidget(parent)
{
    auto* ligne = new QHBoxLayout(this);
    ligne->setContentsMargins(6, 4, 6, 4);
    LambdaSE = new TSpinEdit(this);
    LambdaSE->setObjectName(QStringLiteral("LambdaSE"));
    LambdaSE->setAccessibleName(QStringLiteral("Longueur d'onde"));
    Conseil(LambdaSE, QStringLiteral("Indiquer la longueur d'onde en nm"));
    LabelLambda = new QLabel(QStringLiteral("&Lambda (nm)"), this);
    LabelLambda->setObjectName(QStringLiteral("LabelLambda"));
    // The buddy lets Alt+L move focus to the wavelength field.
    LabelLambda->setBuddy(LambdaSE);
    LabelClavier = new QLabel(this);
    LabelClavier->setObjectName(QStringLiteral("LabelClavier"));
    ClavierEdit = new QLineEdit(this);
    ClavierEdit->setObjectName(QStringLiteral("ClavierEdit"));
    ClavierEdit->setMaximumWidth(120);
    // LabelClavier starts with no text, so its buddy only acts once a text with a mnemonic is set
    // on it.
    LabelClavier->setBuddy(ClavierEdit);
    PicBtn = new TBoutonPic(*LambdaSE, this);
    ligne->addWidget(LabelLambda);
    ligne->addWidget(LambdaSE);
    ligne->addWidget(PicBtn);
    ligne->addSpacing(24);
    ligne->addWidget(LabelClavier);
    ligne->addWidget(ClavierEdit);
    // Its name carries the note, so the note is heard when it appears.
    LabelAvis = new TLecture(QStringLiteral("Avertissement"), QString(), this);
    LabelAvis->setObjectName(QStringLiteral("LabelAvis"));
    LabelAvis->setStyleSheet(QStringLiteral("color: red;"));
    ligne->addSpacing(12);
    ligne->addWidget(LabelAvis);
    ligne->addStretch(1);
}

// ---- tool bar --------------------------------------------------------------------------

TBarreBeer::TBarreBeer(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("ToolBar"));
    auto* barre = new QHBoxLayout(this);
    barre->setContentsMargins(4, 0, 4, 0);
    barre->setSpacing(2);
    OuvrirBtn = Bouton("OuvrirBtn", QStringLiteral("&Ouvrir..."), QStyle::SP_DialogOpenButton,
                       QStringLiteral("Ouvrir une série Beer-Lambert enregistrée (.kv3, .txt)"));
    OuvrirBtn->setAccessibleName(QStringLiteral("Ouvrir"));
    // Ctrl+O clicks the button, so the shortcut and the mnemonic run the same handler as a mouse
    // click.
    auto* ctrlO = new QShortcut(QKeySequence::Open, this);
    connect(ctrlO, &QShortcut::activated, OuvrirBtn, &QToolButton::click);
    // No hint here: the button's drop-down, built in AjouteRapport, describes the destinations.
    SaveBtn = Bouton("SaveBtn", QStringLiteral("&Sauver"), QStyle::SP_DialogSaveButton, QString());
    ModeBtn0 = Bouton("ModeBtn0", QStringLiteral("&Mode"), QStyle::SP_FileDialogDetailedView,
                      QStringLiteral("Choix du mode : Beer, A(x), A seul"));
    MajBtn = Bouton("MajBtn", QStringLiteral("Mà&J"), QStyle::SP_BrowserReload, ConseilMaj);
    ZeroBtn =
        Bouton("ZeroBtn", QStringLiteral("&Zero/Blanc"), QStyle::SP_DialogResetButton, ConseilZero);
    EnregistreBtn = Bouton("EnregistreBtn", QStringLiteral("&Enregistrer"),
                           QStyle::SP_DialogApplyButton, QString());
    ResetBtn = Bouton("ResetBtn", QStringLiteral("&RàZ"), QStyle::SP_TrashIcon,
                      QStringLiteral("Remise à zéro de l'acquisition"));
    UndoBtn = Bouton("UndoBtn", QStringLiteral("&Défaire"), QStyle::SP_ArrowBack,
                     QStringLiteral("Suppression de la dernière acquisition"));
    PrintBtn0 = Bouton("PrintBtn0", QStringLiteral("&Imprimer"), QStyle::SP_FileIcon,
                       QStringLiteral("Impression du graphe"));
    ExitBtn0 =
        Bouton("ExitBtn0", QStringLiteral("&Quitter"), QStyle::SP_DialogCloseButton, QString());
    // The stretch keeps all the buttons packed to the left.
    barre->addStretch(1);
    // This must follow the creation of SaveBtn, which TDestinations is built on.
    AjouteRapport();
}

// Relies on the QHBoxLayout installed in the constructor; layout() would be null before it. The
// accessible name drops the '&': "&Ouvrir..." becomes "Ouvrir...", which the constructor then
// shortens to "Ouvrir".
QToolButton* TBarreBeer::Bouton(const char* nom, const QString& texte, QStyle::StandardPixmap image,
                                const QString& conseil)
{
    auto* b = new QToolButton(this);
    b->setObjectName(QLatin1String(nom));
    b->setText(texte);
    b->setIcon(style()->standardIcon(image));
    b->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    b->setAutoRaise(true);
    b->setFocusPolicy(Qt::StrongFocus);
    b->setAccessibleName(QString(texte).remove('&'));
    Conseil(b, conseil);
    layout()->addWidget(b);
    return b;
}

void TBarreBeer::EnLigne(bool oui)
{
    ConseilAppareil(MajBtn, ConseilMaj, oui);
    ConseilAppareil(ZeroBtn, ConseilZero, oui);
}

void TBarreBeer::AjouteRapport()
{
    // The menu entries get object names so they can be found by name; the spreadsheet report is
    // appended after a separator, below the destinations.
    Destinations = new TDestinations(SaveBtn);
    Destinations->Menu->setObjectName(QStringLiteral("SaveMenu"));
    Destinations->KurvalisM->setObjectName(QStringLiteral("KurvalisM"));
    Destinations->ClipM->setObjectName(QStringLiteral("ClipM"));
    Destinations->FileM->setObjectName(QStringLiteral("FileM"));
    QMenu* menu = Destinations->Menu;
    menu->addSeparator();
    RapportM = menu->addAction(style()->standardIcon(QStyle::SP_FileDialogContentsView),
                               QStringLiteral("Rapport tableur (*.csv)"));
    RapportM->setObjectName(QStringLiteral("RapportM"));
    RapportM->setStatusTip(QStringLiteral("Étalonnage, inconnus et avertissements en CSV"));
}

// ---- grids -----------------------------------------------------------------------------

TGrillesBeer::TGrillesBeer(QWidget* parent) : QWidget(parent)
{
    // The panel starts in its two-column width; Etalonnage widens it.
    setFixedWidth(LargeurDroite);
    auto* colonne = new QVBoxLayout(this);
    colonne->setContentsMargins(0, 0, 0, 0);
    colonne->setSpacing(2);
    // Eight rows: the two headings plus six empty measurement rows before Reserve adds more.
    BeerMesureGrid = Grille(8, this);
    BeerMesureGrid->setObjectName(QStringLiteral("BeerMesureGrid"));
    BeerMesureGrid->setAccessibleName(QStringLiteral("Mesures"));
    for (int r = 0; r < RangsTitres; ++r)
        for (int c = 0; c < 2; ++c) {
            Cellule(BeerMesureGrid, r, c, QString(), false);
            // The heading cells take the button colour and are not selectable, so the current row
            // is always a measurement or none.
            BeerMesureGrid->item(r, c)->setBackground(palette().button());
            BeerMesureGrid->item(r, c)->setTextAlignment(Qt::AlignCenter);
        }
    // Four rows of unknowns and three columns: concentration, absorbance and "c ± u".
    beerCalcGrid = Grille(4, this, 3);
    beerCalcGrid->setObjectName(QStringLiteral("beerCalcGrid"));
    beerCalcGrid->horizontalHeader()
        ->show(); // which number is which, the grid has no room for words
    // The uncertainty column fits its text while the other two stretch.
    beerCalcGrid->horizontalHeader()->setSectionResizeMode(ColonneIncertitude,
                                                           QHeaderView::ResizeToContents);
    beerCalcGrid->setFixedHeight(155);
    beerCalcGrid->setAccessibleName(QStringLiteral("Concentrations déterminées"));
    Conseil(beerCalcGrid, QStringLiteral("Valeurs déterminées à partir de la loi de Beer-Lambert"));
    colonne->addWidget(BeerMesureGrid, 1);
    colonne->addWidget(beerCalcGrid);
    AjouteActionsEtalon();
}

void TGrillesBeer::AjouteActionsEtalon()
{
    // A right click on the grid shows the three actions added below as its context menu.
    BeerMesureGrid->setContextMenuPolicy(Qt::ActionsContextMenu);
    ExclureM =
        ActionEtalon("ExclureM", TexteExclure, QKeySequence(Qt::Key_Delete),
                     QStringLiteral("L'étalon reste dans la série mais plus dans la droite"));
    RemesurerM =
        ActionEtalon("RemesurerM", QStringLiteral("Mesurer à nouveau l'étalon"),
                     QKeySequence(Qt::CTRL | Qt::Key_R),
                     QStringLiteral("Relire l'absorbance de l'étalon à la même concentration"));
    CorrigerM = ActionEtalon("CorrigerM", QStringLiteral("Corriger la concentration"),
                             QKeySequence(Qt::Key_F2),
                             QStringLiteral("Corriger la concentration tapée pour l'étalon"));
}

QAction* TGrillesBeer::ActionEtalon(const char* nom, const QString& texte,
                                    const QKeySequence& touche, const QString& conseil)
{
    auto* a = new QAction(texte, BeerMesureGrid);
    a->setObjectName(QLatin1String(nom));
    a->setShortcut(touche);
    // WidgetShortcut makes Suppr, Ctrl+R and F2 act only while the grid has focus, so Delete typed
    // in another field does not strike out a standard.
    a->setShortcutContext(Qt::WidgetShortcut);
    a->setStatusTip(conseil);
    BeerMesureGrid->addAction(a);
    return a;
}

void TGrillesBeer::MajActionsEtalon(bool visibles, bool actives, bool exclu, bool lecture)
{
    // Every action first gets the common state; the next line then narrows RemesurerM, so the
    // order of these two steps matters.
    for (QAction* a : {ExclureM, RemesurerM, CorrigerM}) {
        a->setVisible(visibles);
        a->setEnabled(actives);
    }
    RemesurerM->setEnabled(actives && lecture);
    ExclureM->setText(exclu ? TexteReintegrer : TexteExclure);
}

qint32 TGrillesBeer::MesureCourante() const
{
    const int r = BeerMesureGrid->currentRow();
    // Row 5 gives standard 3. The heading rows 0 and 1 give -1, as does no current row (-1).
    return r < RangsTitres ? -1 : r - RangsTitres;
}

void TGrillesBeer::Etalonnage(bool oui)
{
    beerCalcGrid->setVisible(oui);
    setFixedWidth(oui ? LargeurDroiteEtalonnage : LargeurDroite);
}

void TGrillesBeer::Titres(const QString& nomX, const QString& uniteX, const QString& nomY,
                          const QString& uniteY)
{
    Cellule(BeerMesureGrid, 0, 0, nomX, false);
    Cellule(BeerMesureGrid, 0, 1, nomY, false);
    Cellule(BeerMesureGrid, 1, 0, uniteX, false);
    Cellule(BeerMesureGrid, 1, 1, uniteY, false);
    // Name "c" with unit "mol/L" gives "c (mol/L)"; with an empty unit, just "c". The third
    // heading then reads "c ± u".
    const QString abscisse = uniteX.isEmpty() ? nomX : QStringLiteral("%1 (%2)").arg(nomX, uniteX);
    beerCalcGrid->setHorizontalHeaderLabels({abscisse, nomY, nomX + QStringLiteral(" ± u")});
}

void TGrillesBeer::Reserve(qint32 i)
{
    // For i = 6 the table needs 9 rows; with 8 it is set to 11, leaving two rows to spare.
    if (BeerMesureGrid->rowCount() < i + RangsTitres + 1)
        BeerMesureGrid->setRowCount(i + RangsTitres + 3);
}

void TGrillesBeer::EcritMesure(qint32 i, const QString& x, const QString& y, bool exclu)
{
    Reserve(i);
    // Only the x cell is selectable, so the current cell is always in column 0.
    Cellule(BeerMesureGrid, i + RangsTitres, 0, x, true);
    Cellule(BeerMesureGrid, i + RangsTitres, 1, y, false);
    // Barre runs after Cellule, which has just ensured both items exist.
    for (int c = 0; c < 2; ++c)
        Barre(BeerMesureGrid->item(i + RangsTitres, c), exclu);
}

void TGrillesBeer::SelectionneMesure(qint32 i)
{
    // Column 0, because the y column cannot be selected.
    BeerMesureGrid->setCurrentCell(i + RangsTitres, 0);
}

void TGrillesBeer::VideMesuresDepuis(qint32 i)
{
    // Reserve guarantees row i exists. The loop then clears and un-strikes every row down to the
    // last, creating any missing items.
    Reserve(i);
    for (int r = i + RangsTitres; r < BeerMesureGrid->rowCount(); ++r) {
        Cellule(BeerMesureGrid, r, 0, QString(), true);
        Cellule(BeerMesureGrid, r, 1, QString(), false);
        for (int c = 0; c < 2; ++c)
            Barre(BeerMesureGrid->item(r, c), false);
    }
}

void TGrillesBeer::EcritInconnu(qint32 j, const QString& c, const QString& a)
{
    // The unknowns grid only grows here; rows are never removed.
    if (beerCalcGrid->rowCount() < j + 1)
        beerCalcGrid->setRowCount(j + 1);
    // Both determined values are written in red.
    Cellule(beerCalcGrid, j, 0, c, true, Qt::red);
    Cellule(beerCalcGrid, j, 1, a, true, Qt::red);
}

void TGrillesBeer::EcritIncertitudes(const QStringList& textes)
{
    // At least one row more than there are texts. With 2 texts and 4 rows, rows 2 and 3 get an
    // empty third cell.
    if (beerCalcGrid->rowCount() < textes.size() + 1)
        beerCalcGrid->setRowCount(textes.size() + 1);
    for (int r = 0; r < beerCalcGrid->rowCount(); ++r)
        Cellule(beerCalcGrid, r, ColonneIncertitude, r < textes.size() ? textes[r] : QString(),
                true, Qt::red);
}

void TGrillesBeer::VideInconnusDepuis(qint32 n)
{
    // With n = 0, every unknown row is cleared, but the rows themselves stay.
    if (beerCalcGrid->rowCount() < n + 1)
        beerCalcGrid->setRowCount(n + 1);
    for (int r = n; r < beerCalcGrid->rowCount(); ++r)
        EcritInconnu(r, QString(), QString());
}

void TGrillesBeer::SelectionneInconnu(qint32 j)
{
    beerCalcGrid->setCurrentCell(j, 0);
}

// ---- calibration panel -----------------------------------------------------------------

TPanneauEtalonnage::TPanneauEtalonnage(QWidget* parent) : QLabel(parent)
{
    setObjectName(QStringLiteral("PanneauEtalonnage"));
    setAccessibleName(QStringLiteral("Étalonnage"));
    // Plain text, so names and units with '<' or '&' show as typed rather than as markup.
    setTextFormat(Qt::PlainText);
    setWordWrap(true);
    setAlignment(Qt::AlignLeft | Qt::AlignTop);
    setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    // Strong focus lets keyboard users reach the panel with Tab and select its text.
    setFocusPolicy(Qt::StrongFocus);
    setFrameShape(QFrame::StyledPanel);
    setMargin(4);
    // A Maximum vertical policy keeps the panel from growing taller than its text.
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Maximum);
}

void TPanneauEtalonnage::Affiche(const QString& texte)
{
    setText(texte);
    // The description repeats the text so screen readers announce the whole calibration.
    setAccessibleDescription(texte);
}

} // namespace kelvor
