/*
 * Builds and drives the panel beside the spectrum graph: the λmax and solution-colour readouts,
 * and a legend list with "Garder", "Ajouter..." and "Retirer" over the curves held in
 * superposition_. The window reports its moments (NouveauCourant, Reprend, BalayageCommence,
 * PlageChange). Each one updates avecCourant_ and the range debut_/fin_, reruns Analyse on the
 * graph's valeurY and rebuilds the legend through MajLegende. Edits in the legend reach
 * superposition_ through LegendeChangee or the button slots. Change then widens the absorbance
 * axis and calls the window's Redessine callback. TraceSurGraphe and Dessin add the other spectra,
 * the peaks and the legend to a drawing, for the screen, for printing and for images.
 */
#include "windows/panneauspectre.h"

#include "exchange/csv.h"
#include "mesure/csvcinet.h"
#include "exchange/fichierspectre.h"
#include "exchange/textes.h"
#include "instrument/cfgspect.h"
#include "mesure/csvspectres.h"
#include "mesure/pointsspectre.h"
#include "mesure/titres.h"
#include "mesure/tracespectres.h"
#include "util/chromato.h"
#include "util/dialogues.h"
#include "util/nomfichier.h"
#include "windows/exportgraphe.h"

#include <QAction>
#include <QDir>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QPainter>
#include <QPushButton>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

#include <cmath>

namespace kelvor {

namespace {

// The stroke of a spectrum as the legend's icon.
QIcon IconeTrait(const TCourbeSpectre& c)
{
    // A transparent 28×12 image; every stroke runs along its middle row, y = 6.
    QPixmap image(28, 12);
    image.fill(Qt::transparent);
    QPainter p(&image);
    // The current spectrum shows as three 9-pixel segments coloured by CouleurLambda of 450, 550
    // and 650: k = 0 draws x 0–9, k = 1 draws 9–18 and k = 2 draws 18–27.
    if (c.courant) {
        for (int k = 0; k < 3; ++k) {
            p.setPen(QPen(QColor::fromRgb(CouleurLambda(450 + 100 * k)), 3));
            p.drawLine(k * 9, 6, k * 9 + 9, 6);
        }
    } else {
        // Any other spectrum uses its own colour and dash style, 2 pixels wide, across the full 28
        // pixels.
        p.setPen(QPen(c.couleur, 2, c.tirets));
        p.drawLine(0, 6, 28, 6);
    }
    return QIcon(image);
}

// Bold heading label for the panel's sections.
QLabel* Titre(const QString& texte, QWidget* parent)
{
    auto* l = new QLabel(texte, parent);
    QFont f = l->font();
    f.setBold(true);
    l->setFont(f);
    return l;
}

} // namespace

TPanneauSpectre::TPanneauSpectre(Tgraphe& graphe, QWidget* parent) : QWidget(parent), graphe_(graphe)
{
    // The panel keeps a fixed width; the graph beside it takes whatever room is left.
    setFixedWidth(270);
    auto* colonne = new QVBoxLayout(this);
    colonne->setContentsMargins(6, 6, 6, 6);
    // Both sections are built before the connects and the first display, because AfficheAnalyse
    // and MajLegende use lambdaMax_, legende_, garder_ and retirer_.
    AjouteAnalyse(*colonne);
    colonne->addSpacing(8);
    AjouteLegende(*colonne);
    connect(legende_, &QListWidget::itemChanged, this, &TPanneauSpectre::LegendeChangee);
    // A new selected row reruns MajLegende so that Retirer's enabled state follows the row. The
    // clear and setCurrentRow inside MajLegende emit this signal again, and the majLegende_ guard
    // turns those calls away.
    connect(legende_, &QListWidget::currentRowChanged, this, [this] { MajLegende(); });
    AfficheAnalyse();
    MajLegende();
}

void TPanneauSpectre::AjouteAnalyse(QVBoxLayout& colonne)
{
    // λmax readout, bold and 2 points larger, selectable so the value can be copied.
    lambdaMax_ = new QLabel(this);
    lambdaMax_->setObjectName(QStringLiteral("LambdaMaxLabel"));
    lambdaMax_->setAccessibleName(QStringLiteral("λmax"));
    lambdaMax_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    lambdaMax_->setWordWrap(true);
    QFont gras = lambdaMax_->font();
    gras.setBold(true);
    gras.setPointSize(gras.pointSize() + 2);
    lambdaMax_->setFont(gras);
    colonne.addWidget(lambdaMax_);

    colonne.addSpacing(8);
    colonne.addWidget(Titre(QStringLiteral("Couleur de la solution"), this));
    auto* ligneCouleur = new QHBoxLayout;
    // A 40×40 box whose background AfficheAnalyse sets to the solution's colour.
    pastille_ = new QLabel(this);
    pastille_->setObjectName(QStringLiteral("Pastille"));
    pastille_->setFixedSize(40, 40);
    pastille_->setFrameShape(QFrame::Box);
    pastille_->setAccessibleName(QStringLiteral("Pastille de couleur"));
    ligneCouleur->addWidget(pastille_, 0, Qt::AlignTop);
    couleurLabel_ = new QLabel(this);
    couleurLabel_->setObjectName(QStringLiteral("CouleurLabel"));
    couleurLabel_->setWordWrap(true);
    couleurLabel_->setAccessibleName(QStringLiteral("Couleur de la solution"));
    couleurLabel_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    ligneCouleur->addWidget(couleurLabel_, 1);
    colonne.addLayout(ligneCouleur);
}

void TPanneauSpectre::AjouteLegende(QVBoxLayout& colonne)
{
    colonne.addWidget(Titre(QStringLiteral("Spectres affichés"), this));
    legende_ = new QListWidget(this);
    legende_->setObjectName(QStringLiteral("Legende"));
    legende_->setAccessibleName(QStringLiteral("Légende"));
    legende_->setToolTip(
        QStringLiteral("Cocher pour afficher, F2 pour nommer l'échantillon, Suppr pour retirer"));
    // A name is edited by key or double-click, and the new text arrives in LegendeChangee through
    // itemChanged; the event filter installed next takes the Delete key.
    legende_->setEditTriggers(QAbstractItemView::EditKeyPressed | QAbstractItemView::DoubleClicked);
    legende_->installEventFilter(this);
    colonne.addWidget(legende_, 1);
    auto* boutons = new QHBoxLayout;
    // Builds one button. Its accessible name is the text without the & marker and "...", so
    // "A&jouter..." gives "Ajouter". Its click calls the given member through a pointer.
    const auto bouton = [&](const char* nom, const QString& texte, const QString& indication,
                            void (TPanneauSpectre::*action)()) {
        auto* b = new QPushButton(texte, this);
        b->setObjectName(QLatin1String(nom));
        b->setToolTip(indication);
        b->setAccessibleName(QString(texte).remove('&').remove(QStringLiteral("...")));
        connect(b, &QPushButton::clicked, this, [this, action] { (this->*action)(); });
        boutons->addWidget(b);
        return b;
    };
    garder_ = bouton("GarderBtn", QStringLiteral("&Garder"),
                     QStringLiteral("Garder ce spectre sur le graphe pour le comparer au suivant"),
                     &TPanneauSpectre::GarderClick);
    ajouter_ = bouton("AjouterBtn", QStringLiteral("A&jouter..."),
                      QStringLiteral("Ajouter au graphe un spectre enregistré"),
                      &TPanneauSpectre::AjouterClick);
    retirer_ = bouton("RetirerBtn", QStringLiteral("&Retirer"),
                      QStringLiteral("Retirer du graphe le spectre choisi dans la légende"),
                      &TPanneauSpectre::RetirerClick);
    colonne.addLayout(boutons);
}

void TPanneauSpectre::InstalleActions(QToolBar& barre, QAction* avant, QAction& sauver)
{
    auto* imprimer = new QAction(QStringLiteral("Im&primer"), this);
    imprimer->setIconText(imprimer->text());
    imprimer->setToolTip(QStringLiteral("Imprimer le graphe"));
    imprimer->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_P));
    connect(imprimer, &QAction::triggered, this, &TPanneauSpectre::ImprimeClick);
    // "Imprimer" goes into the bar before avant.
    barre.insertAction(avant, imprimer);
    auto* tableur = new QAction(QStringLiteral("&Tableur (*.csv)..."), this);
    tableur->setStatusTip(QStringLiteral("Les spectres affichés, une colonne par spectre"));
    connect(tableur, &QAction::triggered, this, &TPanneauSpectre::ExporteTableurClick);
    // Tool-bar buttons take no focus, so the export has its own key in the window.
    tableur->setShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_S));
    // Added to the window as well, so Ctrl+Maj+S works wherever the focus is; the same QAction
    // also sits in two menus below.
    barre.window()->addAction(tableur);
    // b->menu() is used right after this call, so AjouteMenuImage must have given the button a
    // menu.
    if (auto* b = qobject_cast<QToolButton*>(barre.widgetForAction(imprimer))) {
        b->setAccessibleName(QStringLiteral("Imprimer"));
        AjouteMenuImage(*b, Dessin());
        // Also here: "Sauver" waits for a scan, but a spectrum opened from a file is
        // shown, so it can be exported.
        b->menu()->addAction(tableur);
    }

    auto* menu = new QMenu(this);
    // This entry triggers the save action itself and runs the same handler as a click on the
    // button.
    menu->addAction(QStringLiteral("&Spectre (*.txt)..."), &sauver, &QAction::trigger);
    menu->addAction(tableur);
    // The drop-down is the button's own: Qt shows assistive tools a button's menu (as its
    // child, with a "show menu" action) but not the menu of the action behind it.
    if (auto* b = qobject_cast<QToolButton*>(barre.widgetForAction(&sauver))) {
        b->setMenu(menu);
        b->setPopupMode(QToolButton::MenuButtonPopup);
    }
}

// ---------------------------------------------------------------------------------------
// Moments of the window

void TPanneauSpectre::NouveauCourant(const QString& nom, qint32 debut, qint32 fin)
{
    // The graph's valeurY becomes the current curve. Analyse runs before MajLegende and AjusteAxe,
    // so the readouts and the legend show the new spectrum.
    superposition_.DefinitCourant(nom, graphe_.valeurY, debut, fin);
    avecCourant_ = true;
    debut_ = debut;
    fin_ = fin;
    Analyse();
    MajLegende();
    AjusteAxe();
}

void TPanneauSpectre::Reprend(const TExperience& e)
{
    // Every curve is replaced by the experiment's. Without a current spectrum, debut_ and fin_
    // keep their old values, which Analyse then ignores.
    ReprendSpectres(e, superposition_);
    avecCourant_ = e.spectreCourant.has_value();
    if (avecCourant_) {
        debut_ = e.spectreCourant->debut;
        fin_ = e.spectreCourant->fin;
    }
    Analyse();
    MajLegende();
    AjusteAxe();
}

void TPanneauSpectre::BalayageCommence()
{
    // The spectrum being replaced leaves the legend and the exports; the kept ones stay.
    const QList<TCourbeSpectre>& courbes = superposition_.Courbes();
    // The current curve is looked for only at index 0; if the front curve is not current, nothing
    // is removed.
    if (!courbes.isEmpty() && courbes.front().courant)
        superposition_.Retire(0);
    // With avecCourant_ false, Analyse empties the peaks and the colour, so the readouts go blank
    // until NouveauCourant.
    avecCourant_ = false;
    Analyse();
    MajLegende();
}

void TPanneauSpectre::PlageChange(qint32 debut, qint32 fin)
{
    // Without a current spectrum, or with unchanged bounds, nothing is done or recorded;
    // NouveauCourant or Reprend sets the bounds later.
    if (!avecCourant_ || (debut == debut_ && fin == fin_))
        return;
    debut_ = debut;
    fin_ = fin;
    // The peaks are copied so the graph is repainted only when the peak list changed. Moving a
    // marker across a stretch with no peak leaves the list as it was and avoids a repaint, while
    // the colour readout is updated by Analyse anyway.
    const TPics avant = pics_;
    Analyse();
    if (!(pics_.pics == avant.pics) && Redessine)
        Redessine();
}

void TPanneauSpectre::Analyse()
{
    // The peaks and the colour are both taken from valeurY between debut_ and fin_; without a
    // current spectrum they take their default, empty values.
    pics_ = avecCourant_ ? CherchePics(graphe_.valeurY, debut_, fin_) : TPics{};
    couleur_ = avecCourant_ ? CouleurSolution(graphe_.valeurY, debut_, fin_) : TCouleurSolution{};
    AfficheAnalyse();
}

void TPanneauSpectre::AfficheAnalyse()
{
    // An empty text clears the readout and its description together.
    const QString lambdaMax = avecCourant_ ? TexteLambdaMax(pics_) : QString();
    lambdaMax_->setText(lambdaMax);
    lambdaMax_->setAccessibleDescription(lambdaMax);

    QString texte;
    // A valid colour gives its hex, two spaces and its name, then the text on a second line; an
    // invalid one gives the text alone; without a current spectrum the label is empty.
    if (avecCourant_ && couleur_.valide)
        texte = couleur_.hex + QStringLiteral("  ") + couleur_.nom + '\n' + couleur_.texte;
    else if (avecCourant_)
        texte = couleur_.texte;
    couleurLabel_->setText(texte);
    couleurLabel_->setAccessibleDescription(texte);
    pastille_->setStyleSheet(avecCourant_ && couleur_.valide
                                 ? QStringLiteral("background: %1;").arg(couleur_.hex)
                                 : QStringLiteral("background: transparent;"));
    pastille_->setAccessibleDescription(avecCourant_ && couleur_.valide ? couleur_.hex : QString());
}

// ---------------------------------------------------------------------------------------
// Legend

void TPanneauSpectre::MajLegende()
{
    // Guard against re-entry: clear, item creation and setCurrentRow emit signals that lead back
    // here or into LegendeChangee, and the flag makes both return.
    if (majLegende_)
        return;
    majLegende_ = true;
    // The selected row is kept across the clear and restored, capped at the last row. With row 3
    // selected and 3 items left, row 2 is selected; an empty list gives -1, which means no
    // selection.
    const int choisi = legende_->currentRow();
    legende_->clear();
    for (const TCourbeSpectre& c : superposition_.Courbes()) {
        // An item made with the list as its parent is appended to it, so row i matches curve i.
        auto* item = new QListWidgetItem(IconeTrait(c), c.nom, legende_);
        // Each can be named (the sample's name).
        if (c.courant) {
            // The current spectrum is the one measured and saved: it stays shown.
            item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsEditable);
            item->setToolTip(QStringLiteral("Spectre courant"));
        } else {
            // Only the other spectra are checkable; hiding applies to kept and added ones only.
            item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsEditable |
                           Qt::ItemIsUserCheckable);
            item->setCheckState(c.visible ? Qt::Checked : Qt::Unchecked);
        }
    }
    legende_->setCurrentRow(std::min(choisi, legende_->count() - 1));
    const QString texte = superposition_.TexteLegende();
    legende_->setAccessibleDescription(texte);
    garder_->setEnabled(superposition_.Gardable());
    const int i = legende_->currentRow();
    // Retirer works only on a valid row that is not the current spectrum, which RetirerClick
    // checks again.
    retirer_->setEnabled(i >= 0 && i < superposition_.Courbes().size() &&
                         !superposition_.Courbes()[i].courant);
    majLegende_ = false;
}

void TPanneauSpectre::LegendeChangee(QListWidgetItem* item)
{
    // The row equals the curve's index, because MajLegende adds one item per curve, in order.
    const int i = legende_->row(item);
    if (majLegende_ || i < 0 || i >= superposition_.Courbes().size())
        return;
    // itemChanged fires for both renames and checks: a text that differs from the stored name is a
    // rename, anything else a check toggle.
    if (item->text() != superposition_.Courbes()[i].nom) {
        superposition_.Renomme(i, item->text());
        // The name kept (made unique, or the old one for an empty text), in place: the
        // list is not rebuilt under the editor that is closing.
        majLegende_ = true;
        item->setText(superposition_.Courbes()[i].nom);
        majLegende_ = false;
    } else if (item->flags() & Qt::ItemIsUserCheckable) {
        // Only checkable items change visibility; the current one cannot be hidden.
        superposition_.DefinitVisible(i, item->checkState() == Qt::Checked);
    }
    legende_->setAccessibleDescription(superposition_.TexteLegende());
    // Any legend change refits the axis and repaints.
    Change();
}

void TPanneauSpectre::GarderClick()
{
    QString erreur;
    // Garde gives its reason for refusing through erreur, and that reason is shown as is.
    if (!superposition_.Garde(&erreur)) {
        Dialogues().Message(erreur);
        return;
    }
    MajLegende();
    Change();
}

void TPanneauSpectre::AjouterClick()
{
    const QString nom = ChoisitFichierOuvre(gfSpectre, QStringLiteral("Ajouter un spectre au graphe"),
                                            QStringLiteral("Spectre (*.txt)|*.txt"));
    // An empty name means the dialog was cancelled.
    if (nom.isEmpty())
        return;
    Tspectro& spectro = Spectro();
    // LitSpectre is given a vector with every entry set to PasDeValeur, along with the
    // instrument's wavelength limits.
    Vecteur vide;
    vide.fill(PasDeValeur());
    TSpectreLu lu;
    QString erreur;
    if (!LitSpectre(nom, vide, spectro.MiniLambda(), spectro.MaxiLambda, lu, &erreur)) {
        Dialogues().Message(erreur);
        return;
    }
    // A file read without error but with no point inside the instrument's range is refused before
    // it reaches the legend.
    if (PointsSpectre(lu.y, spectro.MiniLambda(), spectro.MaxiLambda).empty()) {
        Dialogues().Message(QStringLiteral("Aucun point de spectre lisible dans le fichier %1.")
                                .arg(QDir::toNativeSeparators(nom)));
        return;
    }
    // The curve is named after the file without its last extension: "essai.2.txt" gives "essai.2".
    // Ajoute may still refuse and says why through erreur.
    if (!superposition_.Ajoute(QFileInfo(nom).completeBaseName(), lu.y, lu.debut, lu.fin, &erreur)) {
        Dialogues().Message(erreur);
        return;
    }
    MajLegende();
    Change();
}

void TPanneauSpectre::RetirerClick()
{
    const int i = legende_->currentRow();
    // The same tests that disable the button, checked again because the Delete key reaches here
    // without the button.
    if (i < 0 || i >= superposition_.Courbes().size() || superposition_.Courbes()[i].courant)
        return;
    superposition_.Retire(i);
    MajLegende();
    Change();
}

bool TPanneauSpectre::eventFilter(QObject* objet, QEvent* event)
{
    // Delete in the legend acts as Retirer and is consumed; any other event goes on as usual.
    if (objet == legende_ && event->type() == QEvent::KeyPress &&
        static_cast<QKeyEvent*>(event)->key() == Qt::Key_Delete) {
        RetirerClick();
        return true;
    }
    return QWidget::eventFilter(objet, event);
}

void TPanneauSpectre::Change()
{
    AjusteAxe();
    if (Redessine)
        Redessine();
}

void TPanneauSpectre::AjusteAxe()
{
    // A non-finite maximum leaves the axis alone. Otherwise 1.1 times the maximum, clamped to [1,
    // MaxiAbs], can only raise the axis. With others peaking at 2.0 and MaxiAbs at 3, the target
    // is 2.2: an axis at 1.5 rises to 2.2, one at 2.5 stays.
    const double maxi = MaxiAutresSpectres(superposition_);
    if (std::isfinite(maxi))
        graphe_.mondeY.maxi = std::max(graphe_.mondeY.maxi, std::clamp(maxi * 1.1, 1.0, Spectro().MaxiAbs));
}

// ---------------------------------------------------------------------------------------
// Drawing and exports

void TPanneauSpectre::TraceSurGraphe(TCanevas& canevas, Tgraphe& g) const
{
    // Other spectra first, then the peaks, with the legend drawn last, on top.
    TraceAutresSpectres(canevas, g, superposition_);
    TracePics(canevas, g, pics_);
    TraceLegende(canevas, g, superposition_);
}

TDessin TPanneauSpectre::Dessin() const
{
    return AvecTitre(
        [this](TCanevas& canevas, const TRectangle& rect) {
            // A copy takes the surface's layout; the screen keeps its own.
            Tgraphe g = graphe_;
            // The copy draws the current spectrum with the mapping for rect, and TraceSurGraphe
            // uses that same copy, so the additions line up on paper as well.
            g.Draw({canevas, rect});
            TraceSurGraphe(canevas, g);
        },
        [this] { return TitreSpectres(superposition_, QDateTime::currentDateTime()); });
}

void TPanneauSpectre::ImprimeClick()
{
    ImprimeDessin(Dessin());
}

void TPanneauSpectre::ExporteTableurClick()
{
    // Only visible spectra are exported; hidden kept ones are left out.
    const QList<TCourbeSpectre> visibles = superposition_.Visibles();
    if (visibles.isEmpty()) {
        Dialogues().Message(QStringLiteral("Aucun spectre à exporter."));
        return;
    }
    const QString nom = ChoisitFichierSauve(gfTableur, QStringLiteral("Exporter pour un tableur"), FiltreCsv,
                                            QStringLiteral("csv"), RacineNom(QStringLiteral("spectres")));
    if (nom.isEmpty())
        return;
    QString erreur;
    // The name is passed through NomFichierCsv, and any error message names the file actually
    // written.
    const QString fichier = NomFichierCsv(nom);
    if (!EcritFichierOctets(fichier, CsvSpectres(visibles), &erreur))
        Dialogues().Message(MessageEcriture(fichier) + QLatin1Char('\n') + erreur);
}

} // namespace kelvor
