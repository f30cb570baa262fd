// The three windows as a screen reader walks them offscreen: every control named, the
// windows exposed as windows, readouts that say their value, spin edits whose value is
// their text.

#include "app/application.h"
#include "instrument/inifile.h"
#include "support/appareilscript.h"
#include "support/attente.h"
#include "support/dialoguesscript.h"
#include "support/enfant.h"
#include "support/horlogefactice.h"
#include "support/localefixe.h"
#include "support/ports.h"
#include "support/qtprint.h"
#include "util/labutil.h"
#include "windows/communs.h"
#include "windows/dialoguesqt.h"
#include "windows/kelvorbeer.h"
#include "windows/kelvorcinet.h"
#include "windows/specmain.h"
#include "windows/spinedit.h"

#include <QAccessible>
#include <QApplication>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QLabel>
#include <QMenu>
#include <QStatusBar>
#include <QStatusTipEvent>
#include <QToolButton>
#include <QLocale>
#include <QMouseEvent>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>

using namespace kelvor;

namespace {

// Kinetics instrument: a slow fading reaction on a clock the test moves.
class TAppareilCinetique : public TAppareil
{
public:
    // The absorbance falls from 0.8 at a clock of 0 ms to 0.8/e, about 0.294, at 90000 ms; moving,
    // blanking and mode changes do nothing, and no exchange is ever reported as pending.
    explicit TAppareilCinetique(THorlogeFactice& h) : horloge(h) {}
    THorlogeFactice& horloge;
    void GotoLambda(qint32) override {}
    void SetBlancProc() override {}
    double getAbsorbance() override { return 0.8 * std::exp(-horloge.ms / 90000.0); }
    void SetMode(Tmode) override {}
    bool EchangeEnCours() const override { return false; }
};

// Roles that may be left without a name without counting as a fault.
bool Conteneur(QAccessible::Role r)
{
    switch (r) {
    case QAccessible::Client:
    case QAccessible::Pane:
    case QAccessible::Grouping:
    case QAccessible::Separator:
    case QAccessible::Cell:
    case QAccessible::ColumnHeader:
    case QAccessible::RowHeader:
    case QAccessible::ScrollBar:
        return true;
    default:
        return false;
    }
}

// Every fault found under i, one line each, with the path of names leading to it.
void Parcourt(QAccessibleInterface* i, const QString& chemin, QStringList& defauts)
{
    // An invisible interface is skipped together with everything under it.
    if (!i || i->state().invisible)
        return;
    const QString nom = i->text(QAccessible::Name);
    // A node without a name appears in the path as its role number in hexadecimal, so a fault can
    // still be placed in the tree.
    const QString ici = chemin + QStringLiteral(" / ") +
                        (nom.isEmpty() ? QString::number(i->role(), 16) : nom);
    QWidget* w = i->object() && i->object()->isWidgetType() ? static_cast<QWidget*>(i->object())
                                                             : nullptr;
    // The name is trimmed first, so a name made only of spaces counts as no name.
    if (nom.trimmed().isEmpty() && !Conteneur(i->role()))
        defauts << ici + QStringLiteral(": no name");
    // Catches a unit left empty, as in "Absorbance ( )" or "Absorbance ()".
    if (nom.contains(QRegularExpression(QStringLiteral("\\(\\s*\\)"))))
        defauts << ici + QStringLiteral(": empty unit in the name");
    // Rich-text labels are left out; for the others, the shown text without its mnemonic '&' and
    // with spaces collapsed must appear somewhere in the name followed by the description.
    if (auto* l = qobject_cast<QLabel*>(w); l && l->textFormat() != Qt::RichText) {
        const QString vu = QString(l->text()).remove(QLatin1Char('&')).simplified();
        const QString dit = nom + QLatin1Char(' ') + i->text(QAccessible::Description);
        if (!vu.isEmpty() && !dit.simplified().contains(vu))
            defauts << ici + QStringLiteral(": shows \"%1\" but does not say it").arg(vu);
    }
    // The checks run in order and only the first that fails is reported: value against text, then
    // the text read back through the text interface, then bounds and step.
    if (auto* s = qobject_cast<TSpinEdit*>(w)) {
        QAccessibleValueInterface* v = i->valueInterface();
        if (!v || v->currentValue().toString() != s->text())
            defauts << ici + QStringLiteral(": value %1, text %2")
                                 .arg(v ? v->currentValue().toString() : QStringLiteral("none"),
                                      s->text());
        else if (!i->textInterface()
                 || i->textInterface()->text(0, i->textInterface()->characterCount()) != s->text())
            defauts << ici + QStringLiteral(": text not readable");
        else if (v->minimumValue().toInt() != s->MinValue() ||
                 v->maximumValue().toInt() != s->MaxValue() ||
                 v->minimumStepSize().toInt() != s->Increment())
            defauts << ici + QStringLiteral(": bounds or step differ");
    }
    // A status bar with a message must have that exact message as its name; a bar with no message
    // is not checked here.
    if (auto* b = qobject_cast<QStatusBar*>(w); b && !b->currentMessage().isEmpty()
                                                && nom != b->currentMessage())
        defauts << ici + QStringLiteral(": status message \"%1\" not said").arg(b->currentMessage());
    // Children inherit this node's path, so each fault line shows the chain of names from the
    // window down.
    for (int n = 0; n < i->childCount(); ++n)
        Parcourt(i->child(n), ici, defauts);
}

// A tool button's drop-down: its own menu, or the menu of the action behind it.
struct TDeroulant
{
    QToolButton* bouton;
    QMenu* menu;
};

QList<TDeroulant> Deroulants(QWidget& fenetre)
{
    QList<TDeroulant> liste;
    for (QToolButton* b : fenetre.findChildren<QToolButton*>()) {
        // The button's own menu comes first; otherwise the menu of its default action is used;
        // buttons with neither are left out.
        QMenu* m = b->menu();
        if (!m && b->defaultAction())
            m = b->defaultAction()->menu<QMenu*>();
        if (m)
            liste.append({b, m});
    }
    return liste;
}

// Runs ouvre, which opens the drop-down in its own loop; true when it showed. The look
// is taken, and the drop-down closed, from inside that loop.
bool Ouvre(QMenu* menu, const std::function<void()>& ouvre)
{
    // The single-shot timer fires inside the event loop that ouvre starts when the menu opens; it
    // waits up to 2000 ms for the menu to show, then closes it, which ends that loop. If ouvre
    // starts no loop, the timer fires during the wait below.
    bool vu = false;
    bool fait = false;
    QTimer::singleShot(0, menu, [&] {
        vu = Attends([&] { return menu->isVisible(); }, 2000);
        menu->close();
        fait = true;
    });
    ouvre();
    // Both must hold: the timer ran, and the menu was seen visible while it ran.
    return Attends([&] { return fait; }) && vu;
}

QStringList Defauts(QWidget* fenetre)
{
    QAccessibleInterface* racine = QAccessible::queryAccessibleInterface(fenetre);
    QStringList defauts;
    // The walk still goes on when the root is not a window, so every other fault is reported as
    // well.
    if (!racine || racine->role() != QAccessible::Window)
        defauts << fenetre->windowTitle() + QStringLiteral(": not exposed as a window");
    Parcourt(racine, fenetre->windowTitle(), defauts);
    return defauts;
}

class Accessibilite : public ::testing::Test
{
protected:
    // The French locale is fixed so that numbers and the expected French texts match on any
    // machine.
    LocaleFixe locale{QLocale::French, QLocale::France};
    QTemporaryDir dossier;
    TDialoguesScript dialogues;

    void SetUp() override
    {
        CacheLesPorts();
        // Data go to a temporary folder, with the trailing separator that DossierDonnees carries;
        // it is cleared again in TearDown.
        DossierDonnees = dossier.path() + QLatin1Char('/');
        NouveauSpectro().modelNumber = "5100";
    }
    void TearDown() override
    {
        DossierDonnees.clear();
    }
    static void Montre(QWidget& w)
    {
        // A failed assertion here returns from Montre only, and the test goes on after it.
        w.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
    }
};

TEST_F(Accessibilite, MainWindowReadoutsAndSpinEdits)
{
    TFenetresProgramme fenetres;
    TSpectreMain& w = fenetres.Principale();
    w.resize(1000, 680);
    Montre(w);
    // A first preparation gives the graph its size; the second, after Redessine, draws the
    // spectrum before the pixel coordinates are taken from it.
    Enfant<TZoneImage>(w, "PaintBox")->Prepare();
    Vecteur& v = w.Spectre().Graphe.valeurY;
    // Every wavelength starts without a value; then 400 to 600 nm, every 2 nm, read 0.722.
    v.fill(PasDeValeur());
    for (qint32 l = 400; l <= 600; l += 2)
        v[l] = 0.722;
    Enfant<TSpinEdit>(w, "DebutSE")->SetValue(400);
    Enfant<TSpinEdit>(w, "FinSE")->SetValue(600);
    w.Spectre().dataOK = true;
    w.Redessine();
    Enfant<TZoneImage>(w, "PaintBox")->Prepare();
    qint32 x = 0, y = 0;
    // The point at 500 nm and absorbance 1.0 is turned into pixels, and a mouse move there makes
    // the readouts show values.
    w.Spectre().Graphe.WindowXY(500, 1.0, x, y);
    QMouseEvent ev(QEvent::MouseMove, QPoint(x, y),
                   Enfant<TZoneImage>(w, "PaintBox")->mapToGlobal(QPoint(x, y)), Qt::NoButton,
                   Qt::NoButton, {});
    QApplication::sendEvent(Enfant<TZoneImage>(w, "PaintBox"), &ev);

    ASSERT_FALSE(Enfant<QLabel>(w, "AbsLabel")->text().isEmpty());
    // Each readout's name is its label followed by the text shown, so a screen reader says the
    // value itself.
    EXPECT_EQ(Enfant<QLabel>(w, "AbsLabel")->accessibleName(),
              "Absorbance : " + Enfant<QLabel>(w, "AbsLabel")->text());
    EXPECT_EQ(Enfant<QLabel>(w, "LambdaLabel")->accessibleName(),
              "Longueur d'onde : " + Enfant<QLabel>(w, "LambdaLabel")->text());
    EXPECT_EQ(Defauts(&w), QStringList());

    Enfant<TSpinEdit>(w, "PasSE")->SetValue(2);
    QAccessibleInterface* pas =
        QAccessible::queryAccessibleInterface(Enfant<TSpinEdit>(w, "PasSE"));
    ASSERT_TRUE(pas && pas->valueInterface());
    EXPECT_EQ(pas->valueInterface()->currentValue().toInt(), 2);
    // Setting the value through the value interface goes through SetValue, so the field then shows
    // "5".
    pas->valueInterface()->setCurrentValue(5);
    EXPECT_EQ(Enfant<TSpinEdit>(w, "PasSE")->text(), QStringLiteral("5"))
        << "the value is settable from the reader";

    // What is typed reads back as text, while typing; an edit from the reader is a whole
    // edit, which ends showing the value used.
    QAccessibleInterface* fin =
        QAccessible::queryAccessibleInterface(Enfant<TSpinEdit>(w, "FinSE"));
    ASSERT_TRUE(fin && fin->textInterface() && fin->editableTextInterface());
    Enfant<TSpinEdit>(w, "FinSE")->setFocus();
    // Ctrl+A selects the whole text, so the typed digits replace it instead of being added to it.
    QTest::keyClick(Enfant<TSpinEdit>(w, "FinSE"), Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(Enfant<TSpinEdit>(w, "FinSE"), QStringLiteral("65"));
    QAccessibleTextInterface* texte = fin->textInterface();
    EXPECT_EQ(texte->text(0, texte->characterCount()), QStringLiteral("65"));
    // After two characters typed into an empty selection, the cursor stands at offset 2.
    EXPECT_EQ(texte->cursorPosition(), 2);
    QTest::keyClicks(Enfant<TSpinEdit>(w, "FinSE"), QStringLiteral("0"));
    EXPECT_EQ(texte->text(0, texte->characterCount()), QStringLiteral("650"));
    // "7000" replaces all three characters; the edit then shows the value that will be used, which
    // is brought down to the field's maximum, so both the text and the value equal MaxValue.
    fin->editableTextInterface()->replaceText(0, 3, QStringLiteral("7000"));
    EXPECT_EQ(texte->text(0, texte->characterCount()),
              QString::number(Enfant<TSpinEdit>(w, "FinSE")->MaxValue()));
    EXPECT_EQ(fin->valueInterface()->currentValue().toInt(),
              Enfant<TSpinEdit>(w, "FinSE")->MaxValue());
}

TEST_F(Accessibilite, KineticsWindowDuringARun)
{
    THorlogeFactice horloge;
    TAppareilCinetique appareil{horloge};
    TCinetiqueForm form(appareil);
    form.resize(800, 500);
    Montre(form);
    // The run needs its wavelength, then its zero, before it starts.
    form.LambdaBtnClick();
    form.ZeroBtnClick();
    form.StartBtnClick();
    for (int i = 0; i < 3; ++i) {
        // Each pass moves the clock by DeltatMesure times 1000 and asks for the reading that is
        // due, so three passes give at least three points.
        horloge.Avance(form.Cinetique.DeltatMesure * 1000);
        form.Acquisition.LectureDue();
    }
    const QLabel* abs = Enfant<QLabel>(form, "PanelAbs");
    const QLabel* duree = Enfant<QLabel>(form, "PanelDuree");
    const QLabel* deltat = Enfant<QLabel>(form, "LabelDeltat");
    ASSERT_FALSE(abs->text().isEmpty());
    EXPECT_EQ(abs->accessibleName(), "Dernière absorbance : " + abs->text());
    EXPECT_EQ(duree->accessibleName(), "Temps écoulé : " + duree->text());
    EXPECT_EQ(deltat->accessibleName(), "Intervalle Dt : " + deltat->text());
    // The graph's description is built from the wavelength field and the number of points recorded
    // so far.
    EXPECT_EQ(Enfant<TZoneImage>(form, "Oscillo")->accessibleDescription(),
              QStringLiteral("Cinétique à %1 nm, %2 points")
                  .arg(Enfant<TSpinEdit>(form, "LambdaSE")->Value())
                  .arg(form.Cinetique.NbrePoints()));
    EXPECT_GE(form.Cinetique.NbrePoints(), 3);
    EXPECT_EQ(Defauts(&form), QStringList());
}

TEST_F(Accessibilite, BeerLambertWindow)
{
    TAppareilScript appareil;
    TBeerForm form(appareil);
    Montre(form);
    const TZoneImage* graphe = Enfant<TZoneImage>(form, "Oscillo");
    // The description is filled in after the window shows, so it is waited for instead of being
    // read at once.
    EXPECT_TRUE(Attends([&] { return !graphe->accessibleDescription().isEmpty(); }));
    EXPECT_EQ(graphe->accessibleDescription(), QStringLiteral("Beer-Lambert, 0 points"));
    EXPECT_EQ(Defauts(&form), QStringList());
}

// Each window's status message is what its status bar says; the bar without a message
// still says what it is.
TEST_F(Accessibilite, StatusMessagesAreHeard)
{
    TFenetresProgramme fenetres;
    THorlogeFactice horloge;
    TAppareilCinetique cinetique{horloge};
    TCinetiqueForm formCinetique(cinetique);
    TAppareilScript appareil;
    TBeerForm formBeer(appareil);
    // The same checks apply to all three windows, each shown in turn.
    for (QWidget* f : {static_cast<QWidget*>(&fenetres.Principale()), static_cast<QWidget*>(&formCinetique),
                       static_cast<QWidget*>(&formBeer)}) {
        Montre(*f);
        QStatusBar* barre = f->findChild<QStatusBar*>();
        ASSERT_TRUE(barre) << f->windowTitle().toStdString();
        QAccessibleInterface* i = QAccessible::queryAccessibleInterface(barre);
        ASSERT_TRUE(i);
        EXPECT_EQ(i->role(), QAccessible::StatusBar);
        // A hint, as the pointer over a control gives it.
        const QString message = QStringLiteral("Kelvor51xx 5105 trouvé sur COM1");
        // A status-tip event sent to the window is shown by its status bar, as when the pointer
        // passes over a control.
        QStatusTipEvent indication(message);
        QApplication::sendEvent(f, &indication);
        EXPECT_EQ(barre->currentMessage(), message);
        EXPECT_EQ(i->text(QAccessible::Name), message) << f->windowTitle().toStdString();
        EXPECT_EQ(i->text(QAccessible::Description), QStringLiteral("Barre d'état"));
        EXPECT_EQ(Defauts(f), QStringList());
        // Once the message is cleared, the bar's name falls back to its description.
        barre->clearMessage();
        EXPECT_EQ(i->text(QAccessible::Name), QStringLiteral("Barre d'état"));
    }
}

// The red note of a reading that recorded nothing is heard, in the name that Qt
// announces on each change, and leaves with the note.
TEST_F(Accessibilite, BeerLambertNoteIsHeard)
{
    TAppareilScript appareil;
    TBeerForm form(appareil);
    Montre(form);
    // The window must be active so that the space bar reaches the graph.
    form.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&form));
    TLecture* avis = Enfant<TLecture>(form, "LabelAvis");
    QWidget* graphe = Enfant<TZoneImage>(form, "Oscillo");
    QAccessibleInterface* i = QAccessible::queryAccessibleInterface(avis);
    ASSERT_TRUE(i);
    EXPECT_EQ(i->text(QAccessible::Name), QStringLiteral("Avertissement"));
    // A reading that gives no absorbance, recorded with the space bar: the note says why
    // (here, the steps not taken yet).
    appareil.lectures.push_back(PasDeValeur());
    QTest::keyClick(graphe, Qt::Key_Space);
    const QString note = avis->text();
    ASSERT_TRUE(note.contains(QStringLiteral("non enregistrée"))) << note.toStdString();
    EXPECT_EQ(i->text(QAccessible::Name), QStringLiteral("Avertissement : ") + note);
    EXPECT_EQ(avis->accessibleName(), i->text(QAccessible::Name))
        << "the widget's own name, whose changes Qt announces";
    EXPECT_EQ(Defauts(&form), QStringList());
    appareil.lectures.push_back(0.5);
    QTest::keyClick(graphe, Qt::Key_Space);
    EXPECT_EQ(i->text(QAccessible::Name), QStringLiteral("Avertissement"));
}

// Every drop-down of the three windows: listed under its button with a "show menu"
// action that opens it, and reached from the keyboard.
TEST_F(Accessibilite, DropDownEntriesAreListedAndReachedFromTheKeyboard)
{
    TFenetresProgramme fenetres;
    TSpectreMain& principale = fenetres.Principale();
    THorlogeFactice horloge;
    TAppareilCinetique cinetique{horloge};
    TCinetiqueForm formCinetique(cinetique);
    TAppareilScript appareil;
    TBeerForm formBeer(appareil);
    QStringList vus;
    for (QWidget* f : {static_cast<QWidget*>(&principale), static_cast<QWidget*>(&formCinetique),
                       static_cast<QWidget*>(&formBeer)}) {
        Montre(*f);
        f->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(f));
        for (const TDeroulant& d : Deroulants(*f)) {
            const std::string nom = (f->windowTitle() + " / " + d.bouton->accessibleName()).toStdString();
            vus << d.bouton->accessibleName();
            // As when the window has something to save or print: a disabled button offers
            // nothing, to the keyboard or to assistive tools.
            QAction* propre = d.bouton->defaultAction();
            const bool actif = d.bouton->isEnabled();
            const auto active = [&](bool oui) { propre ? propre->setEnabled(oui) : d.bouton->setEnabled(oui); };
            active(true);
            QAccessibleInterface* i = QAccessible::queryAccessibleInterface(d.bouton);
            ASSERT_TRUE(i && i->actionInterface()) << nom;
            EXPECT_TRUE(i->actionInterface()->actionNames().contains(QAccessibleActionInterface::showMenuAction()))
                << nom;
            QStringList entrees, dits;
            // Menu entries are compared with the accessible children without separators or
            // mnemonic '&', and in the same order.
            for (QAction* a : d.menu->actions())
                if (!a->isSeparator())
                    entrees << QString(a->text()).remove(QLatin1Char('&'));
            // The menu appears as a PopupMenu child of the button's interface.
            for (int n = 0; n < i->childCount(); ++n)
                if (QAccessibleInterface* menu = i->child(n); menu && menu->role() == QAccessible::PopupMenu)
                    for (int k = 0; k < menu->childCount(); ++k)
                        if (menu->child(k)->role() != QAccessible::Separator)
                            dits << menu->child(k)->text(QAccessible::Name);
            EXPECT_EQ(dits, entrees) << nom;
            EXPECT_TRUE(Ouvre(d.menu, [&] {
                i->actionInterface()->doAction(QAccessibleActionInterface::showMenuAction());
            })) << nom;

            // A button that takes focus from Tab must open its menu with Alt+Down.
            if (d.bouton->focusPolicy() & Qt::TabFocus) {
                // From the button, the drop-down opens and its arrows reach every entry.
                EXPECT_TRUE(Ouvre(d.menu, [&] {
                    d.bouton->setFocus();
                    QTest::keyClick(d.bouton, Qt::Key_Down, Qt::AltModifier);
                })) << nom;
            } else {
                // A tool bar without focus: each entry has its own key in the window, or is
                // the button's own command, on the button's key.
                for (QAction* a : d.menu->actions()) {
                    // An entry with its own shortcut among the window's actions is already
                    // reachable; any other entry must, when triggered, fire the button's own
                    // action exactly once, and that action needs a shortcut. Questions it raises
                    // are answered no.
                    if (a->isSeparator() || (!a->shortcut().isEmpty() && f->actions().contains(a)))
                        continue;
                    ASSERT_TRUE(propre && !propre->shortcut().isEmpty()) << nom << " / " << a->text().toStdString();
                    QSignalSpy declenche(propre, &QAction::triggered);
                    dialogues.Repond(false);
                    a->trigger();
                    EXPECT_EQ(declenche.size(), 1) << nom << " / " << a->text().toStdString();
                }
            }
            active(actif);
        }
    }
    // The main window's three drop-downs come first, then two each for the kinetics and
    // Beer-Lambert windows, in the order findChildren returns them.
    EXPECT_EQ(vus, (QStringList{"Ouvrir...", "Sauver...", "Imprimer", "Sauver", "Imprimer", "Sauver", "Imprimer"}));
}

} // namespace

// The boxes as a screen reader meets them: their text, buttons, fields and image named.
TEST_F(Accessibilite, BoxParts)
{
    TDialoguesQt qt;
    const std::pair<const char*, std::function<void()>> boites[] = {
        {"message", [&] { qt.Message(QStringLiteral("Balayage terminé")); }},
        {"question",
         [&] { qt.Confirme(QStringLiteral("Spectre non sauvé, on continue ?"), TDialogues::bOkAnnuler); }},
        {"saisie",
         [&] {
             QString texte = QStringLiteral("Repère");
             qt.Saisie(QStringLiteral("Repère"), QStringLiteral("Texte du repère :"), texte);
         }},
    };
    for (const auto& [nom, ouvre] : boites) {
        QStringList defauts;
        bool vu = false;
        // The timer fires inside the modal loop the box starts; the assertion ends only this
        // lambda, vu records that the box was seen, and closing the box ends the loop so that
        // ouvre returns.
        QTimer::singleShot(0, [&] {
            QWidget* boite = QApplication::activeModalWidget();
            ASSERT_TRUE(boite);
            vu = true;
            // The kind of box stands at the head of each fault's path.
            Parcourt(QAccessible::queryAccessibleInterface(boite), QString::fromUtf8(nom), defauts);
            boite->close();
        });
        ouvre();
        EXPECT_TRUE(vu) << nom;
        EXPECT_EQ(defauts, QStringList()) << nom;
    }
}
