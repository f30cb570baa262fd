/*
 * Gathers helpers shared by the windows: a wait cursor tied to an object's lifetime, splitting of
 * "short|long" hints into tool tip and status tip, action creation, the offline message on a
 * status bar, and the steps around sending data through a TFormDDE, each of which also runs with
 * no TFormDDE. TDestinations builds the drop-down of send destinations on a tool button, opens it
 * from the keyboard and gives the window a Ctrl+S that clicks the button.
 */
#include "windows/boiteaoutils.h"

#include "windows/kelvorconst.h"
#include "windows/spectdde.h"
#include "instrument/appareil.h"
#include "instrument/inifile.h"
#include "platform/pressepapier.h"
#include "util/dialogues.h"
#include "windows/communs.h"

#include <QAction>
#include <QActionGroup>
#include <QCoreApplication>
#include <QStatusBar>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMenu>
#include <QShortcut>
#include <QToolButton>

namespace kelvor {

// Qt's override cursors form a stack, so each TSablier pushes one and its destructor pops it;
// nested instances restore in order.
TSablier::TSablier()
{
    QGuiApplication::setOverrideCursor(Qt::WaitCursor);
}

TSablier::~TSablier()
{
    QGuiApplication::restoreOverrideCursor();
}

namespace {

struct TParties
{
    QString bulle;      // the short part, or the long one when there is none
    QString longue;
};

// Without a bar both parts are the whole text. "Quitter|Quitter l'application" splits at the first
// bar, everything after it staying in the long part; "|Texte", with an empty short part, uses the
// long part for the bubble too.
TParties Parties(const QString& indication)
{
    const qsizetype barre = indication.indexOf('|');
    if (barre < 0)
        return {indication, indication};
    const QString court = indication.left(barre);
    const QString longue = indication.mid(barre + 1);
    return {court.isEmpty() ? longue : court, longue};
}

// Opens its button's drop-down on the keys of OuvertureClavier.
class TOuvreMenu : public QObject
{
public:
    explicit TOuvreMenu(QToolButton* bouton) : QObject(bouton), bouton_(bouton) {}

protected:
    bool eventFilter(QObject* objet, QEvent* event) override
    {
        if (objet != bouton_ || event->type() != QEvent::KeyPress)
            return QObject::eventFilter(objet, event);
        const auto* touche = static_cast<QKeyEvent*>(event);
        // The keypad flag is dropped so the keypad's Down arrow counts; Down alone, Alt+Down or
        // the Menu key open the drop-down, and other key presses go on to the button.
        const Qt::KeyboardModifiers mods = touche->modifiers() & ~Qt::KeypadModifier;
        const bool bas = touche->key() == Qt::Key_Down
                         && (mods == Qt::NoModifier || mods == Qt::AltModifier);
        if (bas || touche->key() == Qt::Key_Menu) {
            bouton_->showMenu();
            return true;
        }
        return false;
    }

private:
    QToolButton* bouton_;
};

} // namespace

void OuvertureClavier(QToolButton* bouton)
{
    // The filter is parented to the button and is destroyed with it.
    bouton->installEventFilter(new TOuvreMenu(bouton));
}

void Indication(QWidget* w, const QString& indication, TBulle bulle)
{
    const TParties p = Parties(indication);
    // Without buAvec the tool tip is left as it was; the status tip and the accessible description
    // always get the long part.
    if (bulle == buAvec)
        w->setToolTip(p.bulle);
    w->setStatusTip(p.longue);
    w->setAccessibleDescription(p.longue);
}

void MontreHorsLigne(QStatusBar& barre, bool enLigne)
{
    // Clears only its own message, so a message shown since then stays.
    if (!enLigne)
        barre.showMessage(MsgHorsLigne);
    else if (barre.currentMessage() == MsgHorsLigne)
        barre.clearMessage();
}

void Indication(QAction* a, const QString& indication)
{
    const TParties p = Parties(indication);
    a->setToolTip(p.bulle);
    a->setStatusTip(p.longue);
}

QAction* NouvelleAction(QObject* parent, const char* nom, const QString& caption,
                        const QString& hint, const QKeySequence& touche)
{
    auto* a = new QAction(caption, parent);
    a->setObjectName(QLatin1String(nom));
    a->setIconText(caption);
    Indication(a, hint);
    if (!touche.isEmpty())
        a->setShortcut(touche);
    return a;
}

void ProposeSauvegarde(bool nonSauve, const std::function<void()>& sauve)
{
    if (nonSauve && Dialogues().Confirme(QStringLiteral("Sauvegarde"), TDialogues::bOuiNon))
        sauve();
}

TConstanteDlg* DialogueParametres(const TFormDDE* dde)
{
    return dde ? dde->ConstanteDlg : nullptr;
}

TValeursConstante ValeursParametres(const TFormDDE* dde)
{
    const TConstanteDlg* dlg = DialogueParametres(dde);
    return dlg ? dlg->Valeurs() : TValeursConstante{};
}

QString ExecutableEnvoi(const TFormDDE* dde)
{
    return dde ? dde->Executable : QCoreApplication::applicationFilePath();
}

bool ConfirmeEnvoi(const TFormDDE* dde)
{
    TConstanteDlg* dlg = DialogueParametres(dde);
    return dlg && dlg->Montre();
}

bool FichierParDefaut(const TFormDDE* dde)
{
    // A file becomes the default destination only when there is a dde, its target was not found,
    // and the settings file holds no value for that key in its Save section.
    return dde && !dde->KurvalisTrouve
           && !TIniFile(CheminReglages()).ValueExists(QStringLiteral("Save"), QStringLiteral("Kurvalis"));
}

void EnvoieTable(TFormDDE* dde, const QStringList& lignes, bool envoyer)
{
    if (dde)
        dde->EnvoieTable(lignes, envoyer);
    else
        CopiePressePapier(TexteBloc(lignes));
}

TDestinations::TDestinations(QToolButton* bouton) : QObject(bouton), bouton_(bouton)
{
    Menu = new QMenu(bouton);
    groupe_ = new QActionGroup(this);
    // Settings may leave every destination unchecked.
    groupe_->setExclusionPolicy(QActionGroup::ExclusionPolicy::ExclusiveOptional);
    const auto item = [&](const QString& texte, TDestination quoi) {
        QAction* a = Menu->addAction(ImageDestination(quoi), texte);
        a->setCheckable(true);
        // The data holds the TDestination, so the handler connected below can tell the chosen
        // destination from the action alone.
        a->setData(quoi);
        groupe_->addAction(a);
        return a;
    };
    KurvalisM = item(QStringLiteral("vers Kurvalis"), deKurvalis);
    ClipM = item(QStringLiteral("vers presse papiers"), dePressePapier);
    FileM = item(QStringLiteral("vers fichier"), deFichier);
    connect(groupe_, &QActionGroup::triggered, this, &TDestinations::Choix);
    bouton->setMenu(Menu);
    bouton->setPopupMode(QToolButton::MenuButtonPopup);
    OuvertureClavier(bouton);

    // The spectrum window's key for saving; a hidden or disabled button takes no key.
    auto* sauver = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_S), bouton);
    sauver->setContext(Qt::WindowShortcut);
    connect(sauver, &QShortcut::activated, bouton, [bouton] {
        if (bouton->isVisible() && bouton->isEnabled())
            bouton->click();
    });
}

void TDestinations::Coche(bool kurvalis, bool clip, bool fichier)
{
    // As the group allows one checked item, the last true flag wins: Coche(true, false, true)
    // leaves FileM checked with its icon on the button; all false changes nothing.
    const std::pair<QAction*, bool> etats[] = {{KurvalisM, kurvalis}, {ClipM, clip}, {FileM, fichier}};
    for (const auto& [item, coche] : etats)
        if (coche)
            Choisit(item);
}

void TDestinations::Choisit(QAction* item)
{
    item->setChecked(true);
    // The button's icon shows the chosen destination.
    bouton_->setIcon(item->icon());
}

} // namespace kelvor
