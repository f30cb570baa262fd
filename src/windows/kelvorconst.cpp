/*
 * Builds the parameter dialog's controls and keeps its "Envoyer comme" radio items in step with
 * the way of sending offered at each showing. Montre clears the recorded flag, refits the items
 * through FormActivate, runs the dialog modally through Dialogues(), and records the choice either
 * from OKBtnClick or after the dialog returns confirmed; showEvent refits again, then sizes and
 * centres the dialog. Enregistre turns the offered mode and the selected item into modeKurvalis
 * through ModeApresOK, and reads the value and the parameter flag from the text fields. The items
 * live both in items_ and in an exclusive QButtonGroup whose ids are their positions.
 */
#include "windows/kelvorconst.h"

#include "util/dialogues.h"
#include "util/labutil.h"

#include <QButtonGroup>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QShowEvent>
#include <QScreen>
#include <QVBoxLayout>

namespace kelvor {

namespace {

// The object name comes from a Latin-1 C string; the accessible name is what screen readers
// announce for the field.
QLineEdit* Edit(const char* nomObjet, const QString& nomAccessible, QWidget* parent)
{
    auto* e = new QLineEdit(parent);
    e->setObjectName(QString::fromLatin1(nomObjet));
    e->setAccessibleName(nomAccessible);
    return e;
}

} // namespace

TConstanteDlg::TConstanteDlg(QWidget* parent) : QDialog(parent)
{
    setWindowTitle(QStringLiteral("Kelvor 4100 vers Kurvalis"));

    auto* parametre = new QGroupBox(QStringLiteral("Paramètre"), this);
    auto* formulaire = new QFormLayout(parametre);
    nomConstEdit_ = Edit("NomConstEdit", QStringLiteral("Symbole"), parametre);
    // The symbol is capped at 8 characters; the other fields keep QLineEdit's default limit.
    nomConstEdit_->setMaxLength(8);
    uniteConstEdit_ = Edit("UniteConstEdit", QStringLiteral("Unité"), parametre);
    valeurConstEdit_ = Edit("ValeurConstEdit", QStringLiteral("Valeur"), parametre);
    signifConstEdit_ = Edit("SignifConstEdit", QStringLiteral("Signification"), parametre);
    formulaire->addRow(QStringLiteral("&Symbole"), nomConstEdit_);
    formulaire->addRow(QStringLiteral("&Unité"), uniteConstEdit_);
    formulaire->addRow(QStringLiteral("&Valeur"), valeurConstEdit_);
    formulaire->addRow(QStringLiteral("Si&gnification"), signifConstEdit_);

    newPageCB_ = new QGroupBox(QStringLiteral("Envoyer comme"), this);
    newPageCB_->setObjectName(QStringLiteral("NewPageCB"));
    itemsLayout_ = new QVBoxLayout(newPageCB_);
    itemsGroupe_ = new QButtonGroup(this);
    // The starting captions are those for sending as a file with no column allowed, with the first
    // selected; FormActivate rewrites them before every showing.
    for (const QString& t : ItemsEnvoi(kFichier, false))
        AjouteItem(t);
    SetItemIndex(0);

    auto* commentaire = new QLabel(QStringLiteral("Commentaire"), this);
    commEdit_ = Edit("CommEdit", QStringLiteral("Commentaire"), this);
    commentaire->setBuddy(commEdit_);

    okBtn_ = new QPushButton(QStringLiteral("&OK"), this);
    okBtn_->setObjectName(QStringLiteral("OKBtn"));
    cancelBtn_ = new QPushButton(QStringLiteral("&Abandon"), this);
    cancelBtn_->setObjectName(QStringLiteral("CancelBtn"));
    okBtn_->setDefault(true);
    auto* boutons = new QDialogButtonBox(this);
    boutons->addButton(okBtn_, QDialogButtonBox::AcceptRole);
    boutons->addButton(cancelBtn_, QDialogButtonBox::RejectRole);
    connect(okBtn_, &QPushButton::clicked, this, &TConstanteDlg::OKBtnClick);
    connect(cancelBtn_, &QPushButton::clicked, this, &QDialog::reject);

    auto* haut = new QHBoxLayout;
    haut->addWidget(parametre, 1);
    haut->addWidget(newPageCB_);
    auto* principal = new QVBoxLayout(this);
    principal->addLayout(haut);
    principal->addWidget(commentaire);
    principal->addWidget(commEdit_);
    principal->addWidget(boutons);

    // FormCreate only sets modeKurvalis to kFichier, the value the member already starts with.
    FormCreate();
}

void TConstanteDlg::FormCreate()
{
    modeKurvalis = kFichier;
}

QStringList TConstanteDlg::Items() const
{
    QStringList l;
    for (const QRadioButton* b : items_)
        l << b->text();
    return l;
}

// Scans the items in order and returns the first checked one; -1 when the list is empty or nothing
// is checked, as after SetItemIndex(-1).
int TConstanteDlg::ItemIndex() const
{
    for (int i = 0; i < items_.size(); ++i)
        if (items_[i]->isChecked())
            return i;
    return -1;
}

// An index outside 0..size-1 clears every button instead of being ignored: with three items,
// SetItemIndex(5) leaves ItemIndex() at -1.
void TConstanteDlg::SetItemIndex(int index)
{
    if (index >= 0 && index < items_.size()) {
        items_[index]->setChecked(true);
        return;
    }
    // An exclusive group cannot uncheck its last button.
    itemsGroupe_->setExclusive(false);
    for (QRadioButton* b : items_)
        b->setChecked(false);
    itemsGroupe_->setExclusive(true);
}

void TConstanteDlg::AjouteItem(const QString& texte)
{
    auto* b = new QRadioButton(texte, newPageCB_);
    // The id is the position at insertion; items are only ever removed from the end, so ids keep
    // matching positions.
    itemsGroupe_->addButton(b, int(items_.size()));
    itemsLayout_->addWidget(b);
    items_ << b;
}

// When the removed button was the checked one, the new last item takes the check so a choice
// remains; removing the only item leaves none.
void TConstanteDlg::RetireDernierItem()
{
    if (items_.isEmpty())
        return;
    QRadioButton* b = items_.takeLast();
    const bool choisi = b->isChecked();
    itemsGroupe_->removeButton(b);
    delete b;
    if (choisi && !items_.isEmpty())
        items_.last()->setChecked(true);
}

void TConstanteDlg::FormActivate()
{
    // AddColPermis is passed through PermisColonne with the current mode before the captions are
    // derived from the offered mode.
    AddColPermis = PermisColonne(modeKurvalis, AddColPermis);
    const QStringList voulus = ItemsEnvoi(ModeOffert(), AddColPermis);
    // Items are trimmed or extended at the end, then every caption is rewritten, so the buttons
    // that remain keep their check: going from three wanted items to two drops the third and, if
    // it was checked, checks the second.
    while (items_.size() > voulus.size())
        RetireDernierItem();
    while (items_.size() < voulus.size())
        AjouteItem(voulus[items_.size()]);
    for (int i = 0; i < items_.size(); ++i)
        items_[i]->setText(voulus[i]);
}

TmodeKurvalis TConstanteDlg::ModeOffert() const
{
    // Data on another grid than the columns sent so far cannot join them: the second
    // item then means a new page.
    return modeKurvalis == kColonne && !AddColPermis ? kPage : modeKurvalis;
}

void TConstanteDlg::Enregistre()
{
    // The mode recorded is derived from the offered mode, so a column not offered at this showing
    // cannot be recorded.
    modeKurvalis = ModeApresOK(ModeOffert(), ItemIndex());
    valeurConst = StrToReel(valeurConstEdit_->text());
    // The parameter travels only when its symbol is non-empty; valeurConst is read from its field
    // either way.
    avecConstante = !nomConstEdit_->text().isEmpty();
    enregistre_ = true;
}

void TConstanteDlg::OKBtnClick()
{
    Enregistre();
    accept();
}

bool TConstanteDlg::Montre()
{
    // Cleared so that an OK from an earlier showing cannot stop this showing from recording.
    enregistre_ = false;
    FormActivate();
    const bool ok = Dialogues().Execute(*this);
    // The OK button records; a confirmation that did not pass through it records here.
    if (ok && !enregistre_)
        Enregistre();
    return ok;
}

void TConstanteDlg::Reprend(const TValeursConstante& v)
{
    avecConstante = v.avecConstante;
    nomConstEdit_->setText(v.NomConst);
    uniteConstEdit_->setText(v.UniteConst);
    valeurConstEdit_->setText(v.ValeurConst);
    signifConstEdit_->setText(v.SignifConst);
    commEdit_->setText(v.Commentaire);
}

void TConstanteDlg::SetCommentaire(const QString& texte)
{
    commEdit_->setText(texte);
}

TValeursConstante TConstanteDlg::Valeurs() const
{
    TValeursConstante v;
    v.avecConstante = avecConstante;
    v.NomConst = nomConstEdit_->text();
    v.UniteConst = uniteConstEdit_->text();
    v.ValeurConst = valeurConstEdit_->text();
    v.SignifConst = signifConstEdit_->text();
    v.Commentaire = commEdit_->text();
    return v;
}

void TConstanteDlg::CentreEcran()
{
    const QWidget* parent = parentWidget();
    const QScreen* ecran = parent ? parent->screen() : screen();
    if (!ecran)
        return;
    // frameGeometry includes the window frame, so the whole window is centred on the available
    // area of the parent's screen, or of the dialog's own screen when it has no parent.
    QRect cadre = frameGeometry();
    cadre.moveCenter(ecran->availableGeometry().center());
    move(cadre.topLeft());
    // Not a position the user chose: the next showing centres again.
    setAttribute(Qt::WA_Moved, false);
}

void TConstanteDlg::showEvent(QShowEvent* event)
{
    // showEvent runs on every showing, including ones that do not go through Montre, so the items
    // are refitted here as well.
    FormActivate();
    // The items may have changed: size the dialog before centring it.
    layout()->activate();
    QDialog::showEvent(event);
    // Spontaneous show events come from the window system, such as a restore from minimised; only
    // showings asked for by the program are centred.
    if (!event->spontaneous())
        CentreEcran();
    okBtn_->setFocus();
}

} // namespace kelvor
