/*
 * Builds the Beer-Lambert mode dialog: a radio group of three acquisition modes above a stacked
 * widget holding one page per mode, where each button's id is also its page's index. Montre fills
 * every field from the series through ChampsModeDlg, shows the dialog modally through Dialogues(),
 * and passes the fields back as a TChampsModeBeer to the series' AppliqueModeDlg, either from
 * OKBtnClick or after the dialog returns confirmed. Clicking a radio button only switches the page
 * shown; nothing reaches the series before confirmation, and Cancel rejects without applying
 * anything.
 */
#include "windows/modebeer.h"

#include "util/dialogues.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace kelvor {

namespace {

// 32767 is QLineEdit's own default maximum length, so fields given no limit behave as plain line
// edits.
QLineEdit* Edit(const char* nom, const QString& nomAccessible, QWidget* parent,
                int longueurMax = 32767)
{
    auto* e = new QLineEdit(parent);
    e->setObjectName(QLatin1String(nom));
    e->setAccessibleName(nomAccessible);
    e->setMaxLength(longueurMax);
    return e;
}

// The space-bar page: nothing to set.
QWidget* PageBarre(QWidget* parent)
{
    // The space-bar mode needs no settings, so its page is only this label.
    auto* barre = new QLabel(QStringLiteral("\nVous pouvez aussi cliquer sur le bouton \n"
                                            "\"Enregistre\""),
                             parent);
    barre->setObjectName(QStringLiteral("Barre"));
    barre->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    return barre;
}

} // namespace

TModeBeerDlg::TModeBeerDlg(TSerieBeer& serie, QWidget* parent) : QDialog(parent), serie_(serie)
{
    setWindowTitle(QStringLiteral("Utilisation de la loi de Beer-Lambert"));
    ConstruitModes();
    pages_ = new QStackedWidget(this);
    pages_->setObjectName(QStringLiteral("Pages"));
    // Pages must be added in the order of the radio buttons: ModeAcqRGClick uses the checked id
    // directly as the page index.
    pages_->addWidget(PageBarre(pages_));
    pages_->addWidget(PageBeer());
    pages_->addWidget(PageClavier());
    ConstruitBoutons();
    Dispose();
    // Selects the series' current mode and shows its page; an id with no button leaves nothing
    // checked and the first page shown.
    SetItemIndex(serie_.ModeAcq);
}

void TModeBeerDlg::ConstruitModes()
{
    modeAcqRG_ = new QGroupBox(QStringLiteral("Mode d'acquisition"), this);
    modeAcqRG_->setObjectName(QStringLiteral("ModeAcqRG"));
    auto* radios = new QVBoxLayout(modeAcqRG_);
    radios->setSpacing(2);
    modeAcqGroupe_ = new QButtonGroup(this);
    modeAcqGroupe_->setObjectName(QStringLiteral("ModeAcqGroupe"));
    const QStringList items = {QStringLiteral("à chaque frappe de la barre d'espace"),
                               QStringLiteral("Loi de Beer-Lambert"),
                               QStringLiteral("Entrée clavier")};
    for (int i = 0; i < items.size(); ++i) {
        auto* r = new QRadioButton(items[i], modeAcqRG_);
        modeAcqGroupe_->addButton(r, i);
        radios->addWidget(r);
    }
    // idClicked follows user clicks and not setChecked from code, which is why SetItemIndex calls
    // ModeAcqRGClick itself.
    connect(modeAcqGroupe_, &QButtonGroup::idClicked, this, [this] { ModeAcqRGClick(); });
}

QWidget* TModeBeerDlg::PageBeer()
{
    auto* beer = new QWidget(pages_);
    beer->setObjectName(QStringLiteral("Loi de Beer-Lambert"));
    auto* beerLayout = new QGridLayout(beer);
    beerLayout->setContentsMargins(0, 0, 0, 0);
    memoBeer_ = new QPlainTextEdit(beer);
    memoBeer_->setObjectName(QStringLiteral("MemoBeer"));
    memoBeer_->setReadOnly(true);
    memoBeer_->setPlainText(QStringLiteral("Lecture d'absorbance en réponse à \n"
                                           "1-entrée de valeur de c au clavier\n"
                                           "2-frappe de la barre d'espace pour c \n"
                                           "inconnu"));
    memoBeer_->setAccessibleName(QStringLiteral("Explication"));
    memoBeer_->setTabChangesFocus(true);
    editMaxBeer_ = Edit("EditMaxBeer", QStringLiteral("Concentration maxi"), beer);
    auto* labelMax = new QLabel(QStringLiteral("Concentration &maxi"), beer);
    labelMax->setBuddy(editMaxBeer_);
    ajustementCB_ = new QComboBox(beer);
    ajustementCB_->setObjectName(QStringLiteral("AjustementCB"));
    ajustementCB_->setAccessibleName(QStringLiteral("Ajustement"));
    // Choix casts the combo index straight to TAjustement and FormActivate sets the index from it,
    // so the entries must be added in the enum's order.
    for (TAjustement a : {ajRapportSommes, ajOrigine, ajAffine})
        ajustementCB_->addItem(NomAjustement(a));
    auto* labelAjustement = new QLabel(QStringLiteral("A&justement"), beer);
    labelAjustement->setBuddy(ajustementCB_);
    beerLayout->addWidget(memoBeer_, 0, 0, 1, 2);
    beerLayout->addWidget(labelMax, 1, 0);
    beerLayout->addWidget(editMaxBeer_, 1, 1);
    beerLayout->addWidget(labelAjustement, 2, 0);
    beerLayout->addWidget(ajustementCB_, 2, 1);
    return beer;
}

QWidget* TModeBeerDlg::PageClavier()
{
    auto* clavier = new QGroupBox(QStringLiteral("Grandeur  entrée au clavier"), pages_);
    clavier->setObjectName(QStringLiteral("Clavier"));
    auto* grille = new QGridLayout(clavier);
    // Symbol capped at 8 characters and unit at 20; the range and meaning fields keep the default
    // limit.
    editNom_ = Edit("EditNom", QStringLiteral("Symbole"), clavier, 8);
    editUnite_ = Edit("EditUnite", QStringLiteral("Unité"), clavier, 20);
    editMin_ = Edit("EditMin", QStringLiteral("Mini"), clavier);
    editMax_ = Edit("EditMax", QStringLiteral("Maxi"), clavier);
    editSignif_ = Edit("EditSignif", QStringLiteral("Signification"), clavier);
    const auto ligne = [&](const QString& texte, QLineEdit* e, int rang, int colonne) {
        auto* l = new QLabel(texte, clavier);
        l->setBuddy(e);
        grille->addWidget(l, rang, colonne);
        grille->addWidget(e, rang, colonne + 1);
    };
    ligne(QStringLiteral("&Symbole"), editNom_, 0, 0);
    ligne(QStringLiteral("&Unité"), editUnite_, 0, 2);
    ligne(QStringLiteral("M&ini"), editMin_, 1, 0);
    ligne(QStringLiteral("M&axi"), editMax_, 1, 2);
    auto* labelSignif = new QLabel(QStringLiteral("&Signification"), clavier);
    labelSignif->setBuddy(editSignif_);
    grille->addWidget(labelSignif, 2, 0);
    grille->addWidget(editSignif_, 2, 1, 1, 3);
    return clavier;
}

void TModeBeerDlg::ConstruitBoutons()
{
    okBtn_ = new QPushButton(QStringLiteral("OK"), this);
    okBtn_->setObjectName(QStringLiteral("OKBtn"));
    cancelBtn_ = new QPushButton(QStringLiteral("Annuler"), this);
    cancelBtn_->setObjectName(QStringLiteral("CancelBtn"));
    okBtn_->setDefault(true);
    connect(okBtn_, &QPushButton::clicked, this, &TModeBeerDlg::OKBtnClick);
    connect(cancelBtn_, &QPushButton::clicked, this, &QDialog::reject);
}

void TModeBeerDlg::Dispose()
{
    auto* gauche = new QVBoxLayout;
    gauche->addWidget(modeAcqRG_);
    gauche->addWidget(pages_, 1);
    auto* droite = new QVBoxLayout;
    droite->addWidget(okBtn_);
    droite->addWidget(cancelBtn_);
    droite->addStretch(1);
    auto* tout = new QHBoxLayout(this);
    tout->setContentsMargins(8, 8, 8, 8);
    tout->addLayout(gauche, 1);
    tout->addLayout(droite);

    // The intended size, unless the fonts in use need more room.
    setFixedSize(sizeHint().expandedTo(QSize(357, 203)));
    if (QScreen* ecran = QGuiApplication::primaryScreen())
        move(ecran->availableGeometry().center() - rect().center());
}

int TModeBeerDlg::ItemIndex() const
{
    // checkedId is -1 when no button is checked.
    return modeAcqGroupe_->checkedId();
}

void TModeBeerDlg::SetItemIndex(int index)
{
    // An index with no button changes nothing, and the page still follows whatever button is
    // checked.
    if (QAbstractButton* b = modeAcqGroupe_->button(index))
        b->setChecked(true);
    ModeAcqRGClick();
}

void TModeBeerDlg::FormActivate()
{
    const TChampsModeBeer c = serie_.ChampsModeDlg();
    editNom_->setText(c.nom);
    editUnite_->setText(c.unite);
    editSignif_->setText(c.signif);
    editMax_->setText(c.maxi);
    editMin_->setText(c.mini);
    editMaxBeer_->setText(c.maxBeer);
    ajustementCB_->setCurrentIndex(c.ajustement);
    // The mode is set last so the page shown matches the mode just loaded.
    SetItemIndex(c.mode);
}

void TModeBeerDlg::ModeAcqRGClick()
{
    const int i = ItemIndex();
    if (i >= 0 && i < pages_->count())
        pages_->setCurrentIndex(i);
}

TChampsModeBeer TModeBeerDlg::Choix() const
{
    TChampsModeBeer c;
    const int i = ItemIndex();
    // An index outside maIncrement..maClavier, such as -1 when nothing is checked, keeps the
    // series' current mode instead of passing an out-of-range value; the fit below is handled the
    // same way.
    c.mode = i >= maIncrement && i <= maClavier ? TModeAcquisition(i) : serie_.ModeAcq;
    c.nom = editNom_->text();
    c.unite = editUnite_->text();
    c.signif = editSignif_->text();
    c.mini = editMin_->text();
    c.maxi = editMax_->text();
    c.maxBeer = editMaxBeer_->text();
    const int a = ajustementCB_->currentIndex();
    c.ajustement = a >= ajRapportSommes && a <= ajAffine ? TAjustement(a) : serie_.Ajustement;
    return c;
}

void TModeBeerDlg::OKBtnClick()
{
    serie_.AppliqueModeDlg(Choix());
    applique_ = true;
    accept();
}

bool TModeBeerDlg::Montre()
{
    // Cleared so that an OK from an earlier showing cannot stop this one from applying.
    applique_ = false;
    FormActivate();
    const bool ok = Dialogues().Execute(*this);
    // The OK button applies; a confirmation that did not pass through it applies here.
    if (ok && !applique_)
        serie_.AppliqueModeDlg(Choix());
    return ok;
}

} // namespace kelvor
