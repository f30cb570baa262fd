// The pieces shared by the measurement windows, on plain widgets.

#include "windows/boiteaoutils.h"

#include "windows/kelvorconst.h"
#include "graph/canevas.h"
#include "support/attente.h"
#include "support/dialoguesscript.h"
#include "support/pressepapier.h"
#include "windows/communs.h"
#include "windows/dialoguesqt.h"
#include "windows/garde.h"

#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>
#include <gtest/gtest.h>

#include <stdexcept>

using namespace kelvor;

namespace {

// The test expects TSablier to put the wait cursor in place as the application override, and
// expects nested guards, even when unwound by an exception, to leave no override once the
// outermost one ends.
TEST(Sablier, NestedGuardsAndAThrowLeaveTheNormalCursor)
{
    {
        // The outer guard lives until the inner closing brace, so the final check sees the state
        // after both guards are gone.
        TSablier dehors;
        EXPECT_EQ(QApplication::overrideCursor()->shape(), Qt::WaitCursor);
        try {
            TSablier dedans;
            // The throw destroys the inner guard before the catch runs; the outer guard must still
            // keep an override cursor in place.
            throw std::runtime_error("échange interrompu");
        } catch (const std::runtime_error&) {
        }
        ASSERT_NE(QApplication::overrideCursor(), nullptr) << "the outer guard still holds";
    }
    // With both guards gone the test expects no override at all, so a guard that restored twice or
    // not at all shows up here.
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

// The text is split at the bar: the part before it is the tool tip, and the part after it is the
// status tip and accessible description. For example, "Démarrer|Lance l'acquisition" gives the
// tool tip "Démarrer" and the status tip "Lance l'acquisition". An empty short part, or no bar at
// all, makes the long text serve as the tool tip too.
TEST(Indication, ShortAndLongParts)
{
    // Each case holds the input text, the expected tool tip and the expected long text.
    struct Cas { const char* texte; const char* bulle; const char* longue; };
    const Cas cas[] = {
        {"Démarrer|Lance l'acquisition", "Démarrer", "Lance l'acquisition"},
        {"|Arrêt de l'acquisition", "Arrêt de l'acquisition", "Arrêt de l'acquisition"},
        {"Impression du graphe", "Impression du graphe", "Impression du graphe"},
    };
    for (const Cas& c : cas) {
        // A fresh widget for each case, so tips set by an earlier case cannot leak into the
        // checks.
        QWidget w;
        Indication(&w, QString::fromUtf8(c.texte));
        EXPECT_EQ(w.toolTip(), QString::fromUtf8(c.bulle)) << c.texte;
        EXPECT_EQ(w.statusTip(), QString::fromUtf8(c.longue)) << c.texte;
        EXPECT_EQ(w.accessibleDescription(), QString::fromUtf8(c.longue)) << c.texte;
        // For actions only the tool tip and status tip are checked.
        QAction a(QStringLiteral("&Action"));
        Indication(&a, QString::fromUtf8(c.texte));
        EXPECT_EQ(a.toolTip(), QString::fromUtf8(c.bulle)) << c.texte;
        EXPECT_EQ(a.statusTip(), QString::fromUtf8(c.longue)) << c.texte;
    }
    QWidget sans;
    // With buSans the tool tip stays empty, while the status tip still takes the part after the
    // bar.
    Indication(&sans, QStringLiteral("Court|Long"), buSans);
    EXPECT_TRUE(sans.toolTip().isEmpty()) << "a window without tool tips";
    EXPECT_EQ(sans.statusTip(), "Long");
}

// The test expects a question only when the first argument is true, and a call to the save
// callback only when the answer is yes.
TEST(ProposeSauvegarde, AsksOnlyForUnsavedWorkAndSavesOnYes)
{
    // The script records the title of each question in questions and answers it with the value
    // last given to Repond.
    TDialoguesScript dialogues;
    int sauvegardes = 0;
    const auto sauve = [&] { ++sauvegardes; };
    ProposeSauvegarde(false, sauve);        // the script fails on any question
    EXPECT_TRUE(dialogues.questions.isEmpty());
    // A no answer: the question is asked, but the callback is not run.
    dialogues.Repond(false);
    ProposeSauvegarde(true, sauve);
    EXPECT_EQ(sauvegardes, 0);
    dialogues.Repond(true);
    ProposeSauvegarde(true, sauve);
    EXPECT_EQ(sauvegardes, 1);
    // There are two questions, one for each call with unsaved work; the first call, with nothing
    // unsaved, added none.
    EXPECT_EQ(dialogues.questions, QStringList({"Sauvegarde", "Sauvegarde"}));
}

// The real box of the question before quitting: Enter, or a hurried click on the
// default button, keeps the program and its work; only OK quits.
TEST(QuitterQuandMeme, TheDefaultAnswerStays)
{
    // Real Qt message boxes are installed as the global provider; the reset at the end keeps later
    // tests off them.
    TDialoguesQt qt;
    SetDialogues(&qt);
    // An empty list must return true without showing a box; a box here would block, since no
    // answer is queued.
    EXPECT_TRUE(QuitterQuandMeme({})) << "nothing unsaved: no box";
    // The box is modal and runs its own event loop, so the gesture is queued with a zero-delay
    // timer. The timer fires inside that loop and acts on the active modal widget.
    const auto repond = [](const std::function<void(QMessageBox&)>& geste) {
        QTimer::singleShot(0, [geste] {
            auto* boite = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            ASSERT_TRUE(boite);
            geste(*boite);
        });
    };
    QString defaut;
    // The default button's label is read before Return is pressed, so the checks below know which
    // button Return pressed.
    repond([&](QMessageBox& b) {
        defaut = b.defaultButton() ? b.defaultButton()->text() : QString();
        QTest::keyClick(&b, Qt::Key_Return);
    });
    // Return on the default button must answer "stay" (false), and that default must be the
    // "Annuler" button.
    EXPECT_FALSE(QuitterQuandMeme({QStringLiteral("la cinétique")}));
    EXPECT_EQ(defaut, "Annuler");
    // Only an explicit click on OK makes the call return true.
    repond([](QMessageBox& b) { b.button(QMessageBox::Ok)->click(); });
    EXPECT_TRUE(QuitterQuandMeme({QStringLiteral("la cinétique")}));
    SetDialogues(nullptr);
}

// Without the companion link: no dialog, nothing sent, the copy on the clipboard alone.
TEST(EnvoiSansLiaison, NothingGoesToKurvalisTheCopyGoesToTheClipboard)
{
    // The script dialog is installed only so that its empty question list can prove that no call
    // below asked anything.
    TDialoguesScript dialogues;
    EXPECT_EQ(DialogueParametres(nullptr), nullptr);
    EXPECT_FALSE(ConfirmeEnvoi(nullptr));
    EXPECT_TRUE(dialogues.questions.isEmpty());
    // With no link the values carry no constant and an empty comment.
    const TValeursConstante vide = ValeursParametres(nullptr);
    EXPECT_FALSE(vide.avecConstante);
    EXPECT_TRUE(vide.Commentaire.isEmpty());
    // With no link, the executable named for sending is this program's own path.
    EXPECT_EQ(ExecutableEnvoi(nullptr), QCoreApplication::applicationFilePath());
    // Each row ends with CRLF, the last row included: the rows "a\tb" and "1\t2" become
    // "a\tb\r\n1\t2\r\n".
    EnvoieTable(nullptr, {"a\tb", "1\t2"}, false);
    EXPECT_EQ(LitPressePapier(), "a\tb\r\n1\t2\r\n");
}

// The fixture shows an active window holding one tool button with a TDestinations attached, and
// counts the button's clicks. bouton is declared before d because d is built from it, and members
// are initialised in declaration order.
class Destinations : public ::testing::Test
{
protected:
    QWidget fenetre;
    QToolButton* bouton = new QToolButton(&fenetre);
    TDestinations* d = new TDestinations(bouton);
    int clics = 0;

    void SetUp() override
    {
        auto* l = new QVBoxLayout(&fenetre);
        l->addWidget(bouton);
        bouton->setText(QStringLiteral("&Sauver"));
        // Counts only real clicks, so key tests can tell saving apart from opening the menu.
        QObject::connect(bouton, &QToolButton::clicked, [this] { ++clics; });
        fenetre.show();
        fenetre.activateWindow();
        // Keys sent later go to the active window, so the test stops if the window never becomes
        // active.
        ASSERT_TRUE(QTest::qWaitForWindowActive(&fenetre));
    }
};

// The menu must list its three actions in a fixed order and be attached to the button. Coche with
// all flags false unchecks every action. With (true, true, false) the later true flag wins: ClipM
// is checked, KurvalisM is not, and the button takes ClipM's icon.
TEST_F(Destinations, SettingsCheckTheLastDestinationSetAndGiveItsImage)
{
    EXPECT_EQ(d->Menu->actions(), QList<QAction*>({d->KurvalisM, d->ClipM, d->FileM}));
    EXPECT_EQ(bouton->menu(), d->Menu);
    d->Coche(false, false, false);
    for (QAction* a : d->Menu->actions())
        EXPECT_FALSE(a->isChecked()) << a->text().toStdString();
    d->Coche(true, true, false);
    EXPECT_FALSE(d->KurvalisM->isChecked());
    EXPECT_TRUE(d->ClipM->isChecked());
    // Comparing cache keys checks that the button uses the same icon as ClipM.
    EXPECT_EQ(bouton->icon().cacheKey(), d->ClipM->icon().cacheKey());
}

// Choisit has already checked FileM, yet triggering FileM again must still emit Choix exactly
// once, with FileM as the argument.
TEST_F(Destinations, PickingAnItemAlreadyCheckedStillSaves)
{
    QSignalSpy choix(d, &TDestinations::Choix);
    d->Choisit(d->FileM);
    d->FileM->trigger();
    ASSERT_EQ(choix.size(), 1);
    EXPECT_EQ(choix[0][0].value<QAction*>(), d->FileM);
}

// The same keys in every window: Ctrl+S saves while "Sauver" is there; Down, Alt+Down
// and the menu key open the drop-down.
TEST_F(Destinations, Keys)
{
    // Ctrl+S on the window clicks "Sauver" once while the button is visible and enabled.
    QTest::keyClick(&fenetre, Qt::Key_S, Qt::ControlModifier);
    EXPECT_EQ(clics, 1);
    bouton->setEnabled(false);
    QTest::keyClick(&fenetre, Qt::Key_S, Qt::ControlModifier);
    bouton->setEnabled(true);
    bouton->hide();
    QTest::keyClick(&fenetre, Qt::Key_S, Qt::ControlModifier);
    EXPECT_EQ(clics, 1) << "a disabled or hidden \"Sauver\" takes no key";
    // Shown again so that the drop-down keys below can reach it.
    bouton->show();

    // Each key combination here is expected to open the drop-down.
    const struct { Qt::Key touche; Qt::KeyboardModifiers mods; const char* nom; } cas[] = {
        {Qt::Key_Down, Qt::NoModifier, "Down"},
        {Qt::Key_Down, Qt::AltModifier, "Alt+Down"},
        {Qt::Key_Menu, Qt::NoModifier, "Menu"},
    };
    for (const auto& c : cas) {
        bool ouvert = false;
        // The drop-down runs its own loop: look at it, then close it.
        QTimer::singleShot(0, [&] {
            // This waits up to 2000 ms inside the menu's own loop; a failed ASSERT only leaves
            // this lambda, and the wait below then reports the failure.
            ASSERT_TRUE(Attends([&] { return d->Menu->isVisible(); }, 2000));
            ouvert = true;
            d->Menu->close();
        });
        // Focus on the button, so that the keys go to it and not to the window.
        bouton->setFocus();
        QTest::keyClick(bouton, c.touche, c.mods);
        // The 3000 ms limit covers the inner 2000 ms wait plus the close.
        EXPECT_TRUE(Attends([&] { return ouvert && !d->Menu->isVisible(); }, 3000)) << c.nom;
    }
    EXPECT_EQ(clics, 1) << "opening the drop-down saves nothing";
}

// The fixture uses a 120×80 zone whose Redessine callback counts full repaints and paints the
// whole picture white through the canvas.
class ZoneImage : public ::testing::Test
{
protected:
    TZoneImage zone{QStringLiteral("Graphe")};
    TCanevasQt canevas;
    int completes = 0;

    void SetUp() override
    {
        zone.resize(120, 80);
        zone.Redessine = [this] {
            ++completes;
            // Drawing happens only when Attache succeeds, and Detache follows the drawing, so the
            // canvas is never left attached.
            if (zone.Attache(canevas)) {
                canevas.Brush.Color = clWhite;
                canevas.FillRect(TRectangle{0, 0, zone.width(), zone.height()});
                canevas.Detache();
            }
        };
    }
};

// A new zone is stale. The first Prepare runs Redessine once and sizes the picture to the widget,
// and a second Prepare keeps that picture.
TEST_F(ZoneImage, FullRepaintOnlyWhenStale)
{
    EXPECT_TRUE(zone.Perimee());
    ASSERT_TRUE(zone.Prepare());
    EXPECT_EQ(completes, 1);
    EXPECT_EQ(zone.Image().size(), QSize(120, 80));
    EXPECT_TRUE(zone.Prepare());
    EXPECT_EQ(completes, 1) << "an up-to-date picture is kept";

    // A drawing added to a fresh picture keeps it; on a stale one the whole is redone.
    zone.DessineDans(canevas, [&] {
        canevas.Pen.Color = clRed;
        canevas.MoveTo(10, 10);
        canevas.LineTo(10, 40);
    });
    EXPECT_EQ(completes, 1);
    // The point (10,20) lies on the red line drawn from (10,10) to (10,40).
    EXPECT_EQ(zone.Image().pixelColor(10, 20), QColor(Qt::red));
    // Once the picture is stale, DessineDans runs a full Redessine instead of the lambda, so
    // (10,20) is white again.
    zone.Invalide();
    bool dessine = false;
    zone.DessineDans(canevas, [&] { dessine = true; });
    EXPECT_EQ(completes, 2);
    EXPECT_FALSE(dessine);
    EXPECT_EQ(zone.Image().pixelColor(10, 20), QColor(Qt::white));

    zone.resize(200, 100);
    EXPECT_TRUE(zone.Perimee()) << "a new size needs a new picture";
    EXPECT_TRUE(zone.Prepare());
    EXPECT_EQ(zone.Image().size(), QSize(200, 100));

    // A zone of size 0×0 has nothing to draw on, so Prepare must fail.
    TZoneImage vide{QStringLiteral("Vide")};
    vide.resize(0, 0);
    EXPECT_FALSE(vide.Prepare()) << "nothing to draw on";
}

// Only the left button emits Appui and Relache, each signal carrying the x and y of its own event
// in widget pixels.
TEST_F(ZoneImage, MouseSignalsInPixels)
{
    QSignalSpy appui(&zone, &TZoneImage::Appui);
    QSignalSpy relache(&zone, &TZoneImage::Relache);
    zone.show();
    // Mouse events reach the zone only once it is exposed.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&zone));
    QTest::mousePress(&zone, Qt::RightButton, {}, QPoint(5, 6));
    QTest::mouseRelease(&zone, Qt::RightButton, {}, QPoint(5, 6));
    EXPECT_TRUE(appui.isEmpty()) << "only the left button grabs";
    QTest::mousePress(&zone, Qt::LeftButton, {}, QPoint(30, 40));
    // The release point differs from the press point, to show that Relache carries its own
    // position.
    QTest::mouseRelease(&zone, Qt::LeftButton, {}, QPoint(31, 41));
    ASSERT_EQ(appui.size(), 1);
    EXPECT_EQ(appui[0], QList<QVariant>({30, 40}));
    ASSERT_EQ(relache.size(), 1);
    EXPECT_EQ(relache[0], QList<QVariant>({31, 41}));
}

} // namespace
