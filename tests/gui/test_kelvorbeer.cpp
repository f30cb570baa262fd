// The Beer-Lambert window offscreen: keys, grids, the picture, saving, closing, and a
// calibration against the simulated instrument.

#include "windows/kelvorbeer.h"

#include "windows/kelvorconst.h"
#include "windows/spectdde.h"
#include "exchange/relecture.h"
#include "exchange/textes.h"
#include "instrument/inifile.h"
#include "instrument/liaison.h"
#include "integration/banc.h"
#include "mesure/rapportetalonnage.h"
#include "mesure/titres.h"
#include "platform/portserie.h"
#include "platform/pressepapier.h"
#include "support/controlescoupes.h"
#include "support/mnemoniques.h"
#include "support/pressepapier.h"
#include "support/appareilscript.h"
#include "support/canevasenregistreur.h"
#include "support/compagnon.h"
#include "support/dialoguesscript.h"
#include "support/enfant.h"
#include "support/ports.h"
#include "support/qtprint.h"
#include "support/localefixe.h"
#include "windows/communs.h"
#include "windows/modebeer.h"
#include "windows/spinedit.h"

#include <QAccessible>
#include <QApplication>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QDir>
#include <QSettings>
#include <QStatusBar>
#include <QFile>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QStatusTipEvent>
#include <QLineEdit>
#include <QSet>
#include <QLocale>
#include <QMenu>
#include <QPainter>
#include <QPointer>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <optional>

using namespace kelvor;

namespace {

// The scripted instrument, which may not answer yet, with the peak of the last spectrum.
class TAppareilFenetre : public TAppareilScript
{
public:
    // This is the value LambdaPic returns. Leaving it empty means there is no peak to offer, which
    // hides the "Pic" button in the last test.
    std::optional<qint32> pic;
    // The flag is overridden so a test can take the instrument offline with Branche(false) before
    // or after a window is built.
    bool EnLigne() const override { return enLigne_; }
    std::optional<qint32> LambdaPic() const override { return pic; }
    // The callback is not called here. It is stored with its context so that Branche can replay it
    // whenever the connection changes.
    void SuitEtat(QObject* contexte, std::function<void()> etat) override
    {
        suivis_.push_back({contexte, std::move(etat)});
    }
    // Connection made or lost: the windows hear it.
    void Branche(bool oui)
    {
        // The flag is set before the callbacks run, so each callback reads the new state through
        // EnLigne.
        enLigne_ = oui;
        // A QPointer becomes null once its object is destroyed, so the callback of a window that
        // is gone is skipped rather than called on freed state.
        for (const auto& [contexte, etat] : suivis_)
            if (contexte)
                etat();
    }

private:
    bool enLigne_ = true;
    // Entries are never removed; dead contexts are only skipped when Branche walks the list.
    std::vector<std::pair<QPointer<QObject>, std::function<void()>>> suivis_;
};

// Each test gets its own data folder and a French locale. Numbers therefore appear with a comma
// decimal, as in "0,500", and typed values use commas.
class BeerFormTest : public ::testing::Test
{
protected:
    // This member is declared first, so it is constructed before every other member and destroyed
    // after them. The window never lives outside the fixed locale.
    LocaleFixe locale{QLocale::French, QLocale::France};

    void SetUp() override
    {
        ASSERT_TRUE(dossier.isValid());
        DossierDonnees = dossier.path() + QLatin1Char('/');
        NouveauSpectro();
    }
    void TearDown() override
    {
        // The window is destroyed while DossierDonnees still names this test's folder; only then
        // is the path cleared.
        form.reset();
        DossierDonnees.clear();
    }

    // The window shown and active, as the user finds it.
    TBeerForm& Fenetre()
    {
        // This replaces any window already held in form. EXPECT is used below instead of ASSERT
        // because gtest's ASSERT macros only work in functions that return void.
        form = std::make_unique<TBeerForm>(appareil);
        form->show();
        form->activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(form.get()));
        return *form;
    }
    // Space typed over the plot, where it has no other use.
    void Espace() { QTest::keyClick(Enfant<TZoneImage>(*form, "Oscillo"), Qt::Key_Space); }
    // One absorbance is queued for the scripted instrument, then space is typed over the plot.
    // Outside the concentration mode each recording adds an ABS entry to the journal.
    void Mesure(double a)
    {
        appareil.lectures.push_back(a);
        Espace();
    }
    // The reading is queued first, then the concentration field is filled and Return pressed. In
    // concentration mode this records a standard: x is the typed value, y the reading.
    void Tape(const QString& texte, double a)
    {
        appareil.lectures.push_back(a);
        Enfant<QLineEdit>(*form, "ClavierEdit")->setText(texte);
        QTest::keyClick(Enfant<QLineEdit>(*form, "ClavierEdit"), Qt::Key_Return);
    }
    // Mode dialog answered with the given concentration maximum.
    void ModeBeer(const QString& maxi)
    {
        // The answer must be armed before the click, because the click opens the dialog and the
        // scripted dialogue runs this lambda on it. The lambda selects the Beer mode, types the
        // maximum and presses OK.
        dialogues.RepondDialogue(true, [maxi](QDialog& d) {
            auto& dlg = static_cast<TModeBeerDlg&>(d);
            dlg.SetItemIndex(maBeer);
            Enfant<QLineEdit>(dlg, "EditMaxBeer")->setText(maxi);
            Enfant<QPushButton>(dlg, "OKBtn")->click();
        });
        Enfant<QToolButton>(*form, "ModeBtn0")->click();
    }
    // Mode dialog answered with a fit, the concentration mode and its maximum kept.
    void Ajustement(TAjustement a)
    {
        dialogues.RepondDialogue(true, [a](QDialog& d) {
            auto& dlg = static_cast<TModeBeerDlg&>(d);
            dlg.SetItemIndex(maBeer);
            Enfant<QComboBox>(dlg, "AjustementCB")->setCurrentIndex(a);
            Enfant<QPushButton>(dlg, "OKBtn")->click();
        });
        Enfant<QToolButton>(*form, "ModeBtn0")->click();
    }
    // The calibration panel, found as a screen reader finds it.
    QLabel* Panneau()
    {
        // The panel is looked up by accessible name, not object name. Null is returned when no
        // label carries that name.
        for (QLabel* l : form->findChildren<QLabel*>())
            if (l->accessibleName() == QStringLiteral("Étalonnage"))
                return l;
        return nullptr;
    }
    QString Cellule(QTableWidget* g, int r, int c)
    {
        // A cell with no item gives an empty string, so an empty row and a blank cell compare
        // alike.
        QTableWidgetItem* i = g->item(r, c);
        return i ? i->text() : QString();
    }
    QPoint Pixel(double x, double y)
    {
        qint32 xi = 0, yi = 0;
        // Data coordinates are mapped through the graph's current world-to-window transform, so
        // the result follows axis changes such as a new concentration maximum.
        form->Serie.Graphe.WindowXY(x, y, xi, yi);
        return {xi, yi};
    }
    // Any pixel of the colour within one pixel of p.
    bool Couleur(QPoint p, QRgb couleur)
    {
        // The 3x3 block around p is scanned, which allows one pixel of rounding between this
        // mapping and the drawn line or square.
        for (int dx = -1; dx <= 1; ++dx)
            for (int dy = -1; dy <= 1; ++dy)
                if (Enfant<TZoneImage>(*form, "Oscillo")->image.pixel(p + QPoint(dx, dy)) == couleur)
                    return true;
        return false;
    }

    QTemporaryDir dossier;
    TDialoguesScript dialogues;
    TAppareilFenetre appareil;
    // form is declared after appareil, which the window takes by reference, so the window is
    // always destroyed before the instrument it uses.
    std::unique_ptr<TBeerForm> form;
};

TEST_F(BeerFormTest, LayoutAndHintsAtCreation)
{
    TBeerForm& f = Fenetre();
    EXPECT_EQ(f.windowTitle(), "Loi de Beer-Lambert avec Kelvor 5100");
    QStringList captions;
    // Only the toolbar's direct children are taken, in creation order, so the list matches the
    // captions in the order they are laid out.
    for (QToolButton* b : Enfant<QWidget>(f, "ToolBar")->findChildren<QToolButton*>(Qt::FindDirectChildrenOnly))
        captions << b->text();
    EXPECT_EQ(captions, QStringList({"&Ouvrir...", "&Sauver", "&Mode", "Mà&J", "&Zero/Blanc", "&Enregistrer", "&RàZ",
                                     "&Défaire", "&Imprimer", "&Quitter"}));
    EXPECT_EQ(Enfant<QToolButton>(f, "ModeBtn0")->statusTip(), "Choix du mode : Beer, A(x), A seul");
    EXPECT_EQ(Enfant<TSpinEdit>(f, "LambdaSE")->statusTip(), "Indiquer la longueur d'onde en nm");
    EXPECT_EQ(Enfant<QTableWidget>(f, "beerCalcGrid")->statusTip(), "Valeurs déterminées à partir de la loi de Beer-Lambert");
    EXPECT_TRUE(Enfant<QToolButton>(f, "ModeBtn0")->toolTip().isEmpty()) << "hints go to the status line only";
    EXPECT_EQ(Enfant<TSpinEdit>(f, "LambdaSE")->Value(), 500);
    EXPECT_TRUE(Enfant<QToolButton>(f, "MajBtn")->isEnabled());
    EXPECT_FALSE(Enfant<QToolButton>(f, "ZeroBtn")->isEnabled());
    EXPECT_TRUE(Enfant<QToolButton>(f, "EnregistreBtn")->isEnabled()) << "activation enables it";
    EXPECT_FALSE(Enfant<QLineEdit>(f, "ClavierEdit")->isVisible());
    EXPECT_FALSE(Enfant<QTableWidget>(f, "beerCalcGrid")->isVisible());
    EXPECT_FALSE(Enfant<QToolButton>(f, "SaveBtn")->isVisible());
    // With no point the grid has eight rows: two heading rows (names, then units) and six empty
    // data rows. Point i goes on row i + 2.
    EXPECT_EQ(Enfant<QTableWidget>(f, "BeerMesureGrid")->rowCount(), 8);
    EXPECT_EQ(Cellule(Enfant<QTableWidget>(f, "BeerMesureGrid"), 0, 0), "n");
    EXPECT_EQ(Cellule(Enfant<QTableWidget>(f, "BeerMesureGrid"), 0, 1), "A");
    EXPECT_TRUE(Enfant<QAction>(f, "KurvalisM")->isChecked());

    // A status tip event is sent by hand, as hovering would send one, and the status bar must then
    // show that text.
    QStatusTipEvent tip(Enfant<QToolButton>(f, "MajBtn")->statusTip());
    QApplication::sendEvent(Enfant<QToolButton>(f, "MajBtn"), &tip);
    EXPECT_EQ(Enfant<QStatusBar>(f, "BarreEtat")->currentMessage(), "Si clignotant, cliquer pour régler la longueur d'onde du spectro");
}

TEST_F(BeerFormTest, SpaceRecordsExceptBetweenAWavelengthChangeAndMajOrActivation)
{
    TBeerForm& f = Fenetre();
    Mesure(0.25);
    // The journal logs each command sent to the instrument; each recording sends one ABS.
    EXPECT_EQ(appareil.journal, QStringList({"ABS"})) << "recording is open once active";

    // MàJ sends GOTO with the spin box's wavelength, 500 by default. It then disables itself until
    // the wavelength changes and enables the zero button.
    Enfant<QToolButton>(f, "MajBtn")->click();
    EXPECT_EQ(appareil.journal.mid(1), QStringList({"GOTO 500"}));
    EXPECT_FALSE(Enfant<QToolButton>(f, "MajBtn")->isEnabled());
    EXPECT_TRUE(Enfant<QToolButton>(f, "ZeroBtn")->isEnabled());
    // A held space bar records on every repeat.
    appareil.lectures.push_back(0.5);
    // The event is built by hand so its auto-repeat flag can be set to true. It is sent straight
    // to the plot.
    QKeyEvent repetee(QEvent::KeyPress, Qt::Key_Space, Qt::NoModifier, QStringLiteral(" "), true);
    QApplication::sendEvent(Enfant<TZoneImage>(f, "Oscillo"), &repetee);
    EXPECT_EQ(f.Serie.NbrePoints, 2);
    // The second point, index 1, lands on row 3 below the two heading rows, with its absorbance to
    // three decimals and a comma.
    EXPECT_EQ(Cellule(Enfant<QTableWidget>(f, "BeerMesureGrid"), 3, 0), "1");
    EXPECT_EQ(Cellule(Enfant<QTableWidget>(f, "BeerMesureGrid"), 3, 1), "0,500");
    EXPECT_EQ(Enfant<QTableWidget>(f, "BeerMesureGrid")->currentRow(), 3);
    // Here the axis reaches 32; the activation below brings it back to 16.
    EXPECT_EQ(f.Serie.Graphe.mondeX.maxi, 32);

    // Changing the wavelength disables recording and the zero until MàJ moves the instrument, so
    // no reading is taken at a wavelength the instrument is not set to.
    Enfant<TSpinEdit>(f, "LambdaSE")->SetValue(620);
    EXPECT_FALSE(Enfant<QToolButton>(f, "EnregistreBtn")->isEnabled());
    EXPECT_FALSE(Enfant<QToolButton>(f, "ZeroBtn")->isEnabled());
    Espace();
    EXPECT_EQ(f.Serie.NbrePoints, 2) << "the space bar waits for MàJ";
    // Calling FormActivate directly, as an activation would, reopens recording without MàJ.
    f.FormActivate();
    EXPECT_EQ(f.Serie.Graphe.mondeX.maxi, 16) << "activation starts the axis again at 0-16";
    Mesure(0.6);
    EXPECT_EQ(f.Serie.NbrePoints, 3) << "or for the next activation";
    EXPECT_FALSE(Enfant<QToolButton>(f, "ZeroBtn")->isEnabled());
    Enfant<QToolButton>(f, "MajBtn")->click();
    Enfant<QToolButton>(f, "ZeroBtn")->click();
    Mesure(0.75);
    // From the fourth journal entry on: the reading taken after activation (still before any
    // GOTO), then MàJ's GOTO 620, the zero's BLANC, and the last reading.
    EXPECT_EQ(appareil.journal.mid(3), QStringList({"ABS", "GOTO 620", "BLANC", "ABS"}));
    EXPECT_EQ(f.Serie.NbrePoints, 4);
    // With four points recorded, both the save button and RàZ are shown.
    EXPECT_TRUE(Enfant<QToolButton>(f, "SaveBtn")->isVisible());
    EXPECT_TRUE(Enfant<QToolButton>(f, "ResetBtn")->isVisible());

    Enfant<QToolButton>(f, "ResetBtn")->click();
    EXPECT_EQ(f.Serie.NbrePoints, 0);
    // RàZ keeps eight rows: it blanks data rows 2 to 7 and leaves the headings.
    EXPECT_EQ(Enfant<QTableWidget>(f, "BeerMesureGrid")->rowCount(), 8);
    for (int r = 2; r < 8; ++r)
        EXPECT_EQ(Cellule(Enfant<QTableWidget>(f, "BeerMesureGrid"), r, 0), "") << r;
    EXPECT_EQ(Cellule(Enfant<QTableWidget>(f, "BeerMesureGrid"), 0, 0), "n");
}

// From the keyboard alone: space records over the plot, a focused button takes space as
// its own click, and the captions' letters with Alt reach the buttons.
TEST_F(BeerFormTest, KeyboardOnlyRecordsResetsAndQuits)
{
    TBeerForm& f = Fenetre();
    // ASSERT inside a lambda returning void only leaves the lambda on failure, not the whole test.
    // Each call adds three ABS entries to the journal.
    const auto TroisPoints = [&] {
        for (double a : {0.25, 0.5, 0.75})
            Mesure(a);
        ASSERT_EQ(f.Serie.NbrePoints, 3) << "RàZ is offered from three points";
        ASSERT_TRUE(Enfant<QToolButton>(f, "ResetBtn")->isVisible());
    };
    TroisPoints();
    Enfant<QToolButton>(f, "ResetBtn")->setFocus();
    // With RàZ focused, space becomes that button's click and the plot records nothing. So the
    // series empties and the journal keeps the first three ABS only.
    QTest::keyClick(Enfant<QToolButton>(f, "ResetBtn"), Qt::Key_Space);
    EXPECT_EQ(f.Serie.NbrePoints, 0) << "space clicked the focused RàZ";
    EXPECT_EQ(appareil.journal, QStringList({"ABS", "ABS", "ABS"})) << "and recorded nothing";
    TroisPoints();
    // Alt+R goes to whatever widget holds focus. qWaitFor is used because the mnemonic's click
    // runs after the button's animation.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_R, Qt::AltModifier);
    EXPECT_TRUE(QTest::qWaitFor([&] { return f.Serie.NbrePoints == 0; })) << "Alt+R is RàZ";
    // A mnemonic plays the button's short click animation before it acts.
    Enfant<TSpinEdit>(f, "LambdaSE")->setFocus();
    // Alt+Q is sent from the spin box; the window must end up hidden.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Q, Qt::AltModifier);
    EXPECT_TRUE(QTest::qWaitFor([&] { return !f.isVisible(); }));
}

TEST_F(BeerFormTest, NothingIsCutAtTheDefaultOrMinimumSizeOrAt1024x768)
{
    TBeerForm& f = Fenetre();
    // One point is recorded before sizes are checked, so the grid holds data. An empty list from
    // CoupesAuxTaillesLimites is the pass condition.
    Mesure(0.25);
    EXPECT_EQ(CoupesAuxTaillesLimites(f), QStringList());
}

// Each mnemonic of a window is used once.
TEST_F(BeerFormTest, MnemonicsAreUniqueInTheWindow)
{
    const QStringList lettres = Mnemoniques(Fenetre());
    // At least ten letters are expected: the toolbar alone has ten captions, each with one
    // ampersand.
    EXPECT_GE(lettres.size(), 10);
    // The set drops repeats, so equal sizes mean no letter appears twice. The letters are printed
    // on failure.
    EXPECT_EQ(QSet<QString>(lettres.begin(), lettres.end()).size(), lettres.size()) << lettres.join(' ').toStdString();
}

// A reading below zero leaves the series as soon as it is read; the points after it
// are numbered on.
TEST_F(BeerFormTest, NegativeReadingLeavesTheSeriesWhenReadAndTheNextPointsRenumber)
{
    TBeerForm& f = Fenetre();
    Enfant<QToolButton>(f, "MajBtn")->click();
    Mesure(0.5);
    // The negative reading would have been point index 1 at x = 1. It leaves the series at once,
    // so one point remains and nothing black is drawn at (1, -0.01).
    Mesure(-0.01);
    EXPECT_EQ(f.Serie.NbrePoints, 1);
    EXPECT_FALSE(Couleur(Pixel(1, -0.01), clBlack));
    EXPECT_EQ(Cellule(Enfant<QTableWidget>(f, "BeerMesureGrid"), 3, 0), "");

    // The next reading takes index 1 and row 3, so the numbering has no gap.
    Mesure(0.4);
    EXPECT_EQ(Cellule(Enfant<QTableWidget>(f, "BeerMesureGrid"), 3, 0), "1");
    EXPECT_EQ(Cellule(Enfant<QTableWidget>(f, "BeerMesureGrid"), 3, 1), "0,400");
}

// The unknowns grid shows only unknowns that exist.
TEST_F(BeerFormTest, UnknownsGridKeepsNoRowOfAnUnknownThatIsGone)
{
    TBeerForm& f = Fenetre();
    Enfant<QToolButton>(f, "MajBtn")->click();
    ModeBeer("0,1");
    // The three standards lie on A = 10·c (ΣA/Σc = 0.6/0.06). The unknowns 0.15 and 0.25 therefore
    // give 0,015 and 0,025; the second sits on row 1.
    Tape("0,01", 0.1);
    Tape("0,02", 0.2);
    Tape("0,03", 0.3);
    Mesure(0.15);
    Mesure(0.25);
    ASSERT_EQ(Cellule(Enfant<QTableWidget>(f, "beerCalcGrid"), 1, 0), "0,025");
    // Each case clears the unknowns by a different route. The mode change goes to the increment
    // mode and back to Beer with the same maximum.
    const struct { const char* nom; std::function<void()> action; } cas[] = {
        {"RàZ", [&] { Enfant<QToolButton>(f, "ResetBtn")->click(); }},
        {"mode change", [&] {
             dialogues.RepondDialogue(true, [](QDialog& d) {
                 auto& dlg = static_cast<TModeBeerDlg&>(d);
                 dlg.SetItemIndex(maIncrement);
                 Enfant<QPushButton>(dlg, "OKBtn")->click();
             });
             Enfant<QToolButton>(f, "ModeBtn0")->click();
             ModeBeer("0,1");
         }},
    };
    for (const auto& k : cas) {
        // The first case uses the series built above. Later cases rebuild it only when the
        // previous case left no unknowns.
        if (f.Serie.NbreCalc == 0) {
            Tape("0,01", 0.1);
            Tape("0,02", 0.2);
            Tape("0,03", 0.3);
            Mesure(0.15);
            Mesure(0.25);
        }
        k.action();
        EXPECT_EQ(f.Serie.NbreCalc, 0) << k.nom;
        // Every row of the first two columns must be blank, so no text of a removed unknown
        // survives.
        for (int r = 0; r < Enfant<QTableWidget>(f, "beerCalcGrid")->rowCount(); ++r)
            for (int c = 0; c < 2; ++c)
                EXPECT_EQ(Cellule(Enfant<QTableWidget>(f, "beerCalcGrid"), r, c), "") << k.nom << " row " << r;
    }
}

TEST_F(BeerFormTest, CalibrationLineIsClippedAtTheTopAndUnknownsAreRedSquares)
{
    TBeerForm& f = Fenetre();
    Enfant<QToolButton>(f, "MajBtn")->click();
    ModeBeer("0,1");
    ASSERT_EQ(f.Serie.ModeAcq, maBeer);
    EXPECT_TRUE(Enfant<QLineEdit>(f, "ClavierEdit")->isVisible());
    EXPECT_EQ(Enfant<QLabel>(f, "LabelClavier")->text(), "c (mol/L) =");
    // The standards (0,01; 0,5), (0.02; 1,0) and (0,03; 1,2) give a slope of ΣA/Σc = 2,7/0,06 =
    // 45. The dotted "0.02" is taken like the comma form.
    Tape("0,01", 0.5);
    Tape("0.02", 1.0);
    // After two standards the record button is hidden; it comes back on the third, captioned
    // "Concentration ?".
    EXPECT_FALSE(Enfant<QToolButton>(f, "EnregistreBtn")->isVisible());
    Tape("0,03", 1.2);
    ASSERT_NEAR(f.Serie.pente, 45, 1e-9);
    EXPECT_EQ(Enfant<QToolButton>(f, "EnregistreBtn")->text(), "&Concentration ?");
    EXPECT_TRUE(Enfant<QToolButton>(f, "EnregistreBtn")->isEnabled());

    // 45 x 0.1 = 4.5 lies far above the top (1.2): the segment stops at (1.2 / 45, 1.2).
    EXPECT_TRUE(Couleur(Pixel(0.01, 0.45), clBlack));
    // At c = 0.026 the line is at 45 × 0.026 = 1.17, just under the top of the axis.
    EXPECT_TRUE(Couleur(Pixel(0.026, 1.17), clBlack)) << "up to the top";
    const QPoint fin = Pixel(1.2 / 45, 1.2);
    // fin must be at least 4 pixels down so the probes 2 and 3 pixels above it, plus their
    // one-pixel margin, stay inside the image.
    ASSERT_GE(fin.y(), 4);
    for (int dy : {2, 3})
        EXPECT_FALSE(Couleur(fin + QPoint(1, -dy), clBlack)) << "nothing above the top " << dy;

    // An unknown at 0.9 gives 0.9 / 45 = 0,02. It is shown on row 0 of the unknowns grid and drawn
    // red on the line.
    Mesure(0.9);
    ASSERT_EQ(f.Serie.NbreCalc, 1);
    EXPECT_EQ(Cellule(Enfant<QTableWidget>(f, "beerCalcGrid"), 0, 0), "0,02");
    EXPECT_EQ(Cellule(Enfant<QTableWidget>(f, "beerCalcGrid"), 0, 1), "0,900") << "as the instrument writes it";
    QStringList entetes;
    for (int c = 0; c < Enfant<QTableWidget>(f, "beerCalcGrid")->columnCount(); ++c)
        entetes << Enfant<QTableWidget>(f, "beerCalcGrid")->horizontalHeaderItem(c)->text();
    EXPECT_EQ(entetes, QStringList({"c (mol/L)", "A", "c ± u"}));
    EXPECT_TRUE(Enfant<QTableWidget>(f, "beerCalcGrid")->horizontalHeader()->isVisible());
    EXPECT_TRUE(Couleur(Pixel(0.02, 0.9), clRed));
    f.OscilloPaint();
    EXPECT_TRUE(Couleur(Pixel(0.02, 0.9), clRed)) << "drawn again by every redraw";
    EXPECT_EQ(Cellule(Enfant<QTableWidget>(f, "beerCalcGrid"), 0, 1), "0,900") << "painting leaves the grids alone";
    f.FormActivate();   // the series shown again as a whole
    EXPECT_TRUE(Couleur(Pixel(0.02, 0.9), clRed));
    EXPECT_EQ(Cellule(Enfant<QTableWidget>(f, "beerCalcGrid"), 0, 1), "0,900") << "the same three decimals after a full refresh";
    // Row 2 holds the first standard, "0,500": five characters, the same three decimals.
    EXPECT_EQ(Cellule(Enfant<QTableWidget>(f, "BeerMesureGrid"), 2, 1).size(), 5) << "and in the measurement grid";

    // Undo takes back the last recording, the unknown, and leaves the three standards.
    Enfant<QToolButton>(f, "UndoBtn")->click();
    EXPECT_EQ(f.Serie.NbreCalc, 0);
    EXPECT_EQ(f.Serie.NbrePoints, 3);
    EXPECT_EQ(Cellule(Enfant<QTableWidget>(f, "beerCalcGrid"), 0, 0), "");
}

// The page and the images show what the screen shows: the calibration line and the
// unknowns, placed by their own layout.
TEST_F(BeerFormTest, PrintAndImagesShowTheCalibrationLineAndTheUnknowns)
{
    TBeerForm& f = Fenetre();
    Enfant<QToolButton>(f, "MajBtn")->click();
    ModeBeer("0,1");
    // These standards lie on A = 10·c (ΣA/Σc = 1.2/0.12), so the unknown at 0.5 is c = 0.05.
    Tape("0,02", 0.2);
    Tape("0,04", 0.4);
    Tape("0,06", 0.6);
    Mesure(0.5);
    ASSERT_EQ(f.Serie.NbreCalc, 1);
    double xd = 0, yd = 0, xf = 0, yf = 0;
    // The line's clipped ends are taken from the series in data coordinates, so the test does not
    // redo the clipping itself.
    ASSERT_TRUE(f.Serie.DebutDroiteEtalonnage(xd, yd) && f.Serie.FinDroiteEtalonnage(xf, yf));
    const double cInconnu = f.Serie.ConcCalc[0];

    // Paper: a page that records what is drawn on it.
    struct TPage : TImprimante
    {
        TCanevasEnregistreur page;
        TCanevas* Commence(QString&) override
        {
            page.clip = TRectangle{0, 0, 3300, 2300};
            return &page;
        }
        void Termine() override {}
        void Abandonne() override {}
    } imprimante;
    // The printer is installed only around the click and reset to null afterwards; the scripted
    // yes answers the print question.
    SetImprimante(&imprimante);
    dialogues.Repond(true);     // "Impression ?"
    Enfant<QToolButton>(f, "PrintBtn0")->click();
    SetImprimante(nullptr);
    // The page says what it shows, and the graph takes the rest of it.
    const QStringList titre = TitreBeer(f.Serie, QDateTime::currentDateTime());
    ASSERT_EQ(titre.size(), 2);
    EXPECT_TRUE(titre[0].startsWith("Loi de Beer-Lambert à 500 nm — ")) << titre[0].toStdString();
    // The default line goes through the origin: its R² is not the affine one, as on the panel.
    EXPECT_TRUE(titre[1].startsWith(f.Serie.Etalonnage().Equation() + "   R² (origine) = "))
        << titre[1].toStdString();
    const QStringList ecrits = imprimante.page.Textes();
    EXPECT_TRUE(ecrits.contains(titre[1]));
    EXPECT_TRUE(ecrits.first().startsWith("Loi de Beer-Lambert à 500 nm — "));
    Tgraphe mis = f.Serie.Graphe;
    TCanevasEnregistreur miseEnPage;
    // A copy of the graph is laid out on a second recording canvas with the same clip and title.
    // This gives the mapping the printed page used, while the window's graph keeps its screen
    // mapping.
    mis.Draw({miseEnPage, EcritTitre(miseEnPage, imprimante.page.clip, titre)});
    qint32 x0, y0, x1, y1, xi, yi;
    mis.WindowXY(xd, yd, x0, y0);
    mis.WindowXY(xf, yf, x1, y1);
    mis.WindowXY(cInconnu, 0.5, xi, yi);
    const auto& traces = imprimante.page.traces;
    EXPECT_TRUE(std::any_of(traces.begin(), traces.end(), [&](const TCanevasEnregistreur::Trace& t) {
        return t.op == TCanevasEnregistreur::oLigne && t.x1 == x0 && t.y1 == y0 && t.x2 == x1 && t.y2 == y1;
    })) << "the calibration line";
    EXPECT_TRUE(std::any_of(traces.begin(), traces.end(), [&](const TCanevasEnregistreur::Trace& t) {
        // The unknown is a red filled rectangle whose corner is 4 units left of and above its
        // centre.
        return t.op == TCanevasEnregistreur::oFillRect && t.brush.Color == clRed && t.x1 == xi - 4 && t.y1 == yi - 4;
    })) << "the unknown";

    // Image file, through the print button's drop-down.
    QAction* image = nullptr;
    for (QAction* a : Enfant<QToolButton>(f, "PrintBtn0")->menu()->actions())
        if (a->text() == "&Image du graphe...")
            image = a;
    ASSERT_TRUE(image);
    dialogues.Repond(true, dossier.filePath("etalonnage.png"));
    image->trigger();
    const QImage png(dossier.filePath("etalonnage.png"));
    // The file must be 1600x900 whatever the window size.
    ASSERT_EQ(png.size(), QSize(1600, 900));
    QImage fond(png.size(), QImage::Format_RGB32);
    TCanevasQt canevas;
    ASSERT_TRUE(canevas.Attache(&fond));
    mis = f.Serie.Graphe;
    // The copy is drawn on an image of the same size with the same title only to get the mapping
    // for the pixel probes. The drawn image itself is not compared.
    mis.Draw({canevas, EcritTitre(canevas, TRectangle{0, 0, 1600, 900}, titre)});
    canevas.Detache();
    const auto proche = [&](double x, double y, QRgb couleur) {
        qint32 px, py;
        mis.WindowXY(x, y, px, py);
        for (int dx = -1; dx <= 1; ++dx)
            for (int dy = -1; dy <= 1; ++dy)
                if (png.pixel(px + dx, py + dy) == couleur)
                    return true;
        return false;
    };
    // A quarter of the way up: the unknown sits on the line's middle.
    EXPECT_TRUE(proche(xd + (xf - xd) / 4, yd + (yf - yd) / 4, clBlack)) << "the calibration line";
    EXPECT_TRUE(proche(cInconnu, 0.5, clRed)) << "the unknown";
}

TEST_F(BeerFormTest, ValueFieldKeepsNumberCharactersAndAsksAboveTheMaximum)
{
    TBeerForm& f = Fenetre();
    Enfant<QToolButton>(f, "MajBtn")->click();
    ModeBeer("0,1");
    // Letters and spaces are refused as typed, so "0a,5 x" leaves "0,5".
    QTest::keyClicks(Enfant<QLineEdit>(f, "ClavierEdit"), "0a,5 x");
    EXPECT_EQ(Enfant<QLineEdit>(f, "ClavierEdit")->text(), "0,5");
    dialogues.Repond(true);
    appareil.lectures.push_back(0.3);
    QTest::keyClick(Enfant<QLineEdit>(f, "ClavierEdit"), Qt::Key_Enter);
    // 0,50 is above the 0,10 maximum, so the window asks first. On yes the maximum becomes 0.525,
    // 5 % above the value, and the axis follows.
    EXPECT_EQ(dialogues.questions.last(), "c=0,50>0,10");
    EXPECT_DOUBLE_EQ(f.Serie.concMax, 0.525);
    EXPECT_DOUBLE_EQ(f.Serie.Graphe.mondeX.maxi, 0.525);
    EXPECT_EQ(f.Serie.NbrePoints, 1);
    // Recording empties the field for the next value.
    EXPECT_EQ(Enfant<QLineEdit>(f, "ClavierEdit")->text(), "");

    QTest::keyClicks(Enfant<QLineEdit>(f, "ClavierEdit"), "1,5");
    QTest::keyClick(Enfant<QLineEdit>(f, "ClavierEdit"), Qt::Key_Return);
    // 1,5 is above 1 mol/L, so it is refused with a message instead of a question, and focus stays
    // in the field.
    EXPECT_EQ(dialogues.messages, QStringList{"Concentration supérieure à 1 mol/L !"});
    EXPECT_TRUE(Enfant<QLineEdit>(f, "ClavierEdit")->hasFocus());
}

TEST_F(BeerFormTest, ClosingAsksOnlyForAnUnsavedSeriesOutsideTheConcentrationMode)
{
    TBeerForm& f = Fenetre();
    Enfant<QToolButton>(f, "MajBtn")->click();
    Mesure(0.1);
    Mesure(0.2);
    Mesure(0.3);
    // The destination is set on both the menu action and the series (index 1, the clipboard). The
    // scripted yes answers "Sauvegarde".
    Enfant<QAction>(f, "ClipM")->setChecked(true);
    f.Serie.ChoisitDestination(1);
    dialogues.Repond(true);  // "Sauvegarde": yes, to the clipboard
    Enfant<QToolButton>(f, "ExitBtn0")->click();
    EXPECT_EQ(dialogues.questions, QStringList{"Sauvegarde"});
    EXPECT_EQ(appareil.modes, QList<Tmode>{mSpectre});
    EXPECT_FALSE(f.isVisible());
    EXPECT_TRUE(f.Serie.DejaSauve);
    // Application path, title, a third line, names, units and the three points make eight lines,
    // each ending in CR LF.
    EXPECT_EQ(LitPressePapier().count(QStringLiteral("\r\n")), 8);

    // Same series in the concentration mode: never asked.
    f.show();
    ModeBeer("0,5");
    for (double a : {0.1, 0.2, 0.3})
        Tape(QString::number(a), a);
    // Forcing the series back to unsaved means only the mode decides whether closing asks.
    f.Serie.DejaSauve = false;
    f.close();
    EXPECT_EQ(dialogues.questions.size(), 2) << "only the mode dialog since";

    // The settings it left are read back by the next window.
    TIniFile ini(CheminReglages());
    // The mode, the maximum in the French form and the destination flags are all read from the
    // settings file the closing window wrote.
    EXPECT_EQ(ini.ReadInteger("Beer", "Mode", -1), 1);
    EXPECT_EQ(ini.ReadString("Beer", "ConcMax", ""), "0,5");
    EXPECT_TRUE(ini.ReadBool("Save", "Clip", false));
    EXPECT_FALSE(ini.ReadBool("Save", "Kurvalis", true));
    // A new window built on the same settings starts in Beer mode with the clipboard destination
    // and an axis maximum of 0.5.
    TBeerForm autre(appareil);
    EXPECT_EQ(autre.Serie.ModeAcq, maBeer);
    EXPECT_TRUE(Enfant<QAction>(autre, "ClipM")->isChecked());
    EXPECT_DOUBLE_EQ(autre.Serie.Graphe.mondeX.maxi, 0.5);
}

TEST_F(BeerFormTest, MenuChoiceSavesAtOnceAndStaysChecked)
{
    TBeerForm& f = Fenetre();
    Enfant<QToolButton>(f, "MajBtn")->click();
    ModeBeer("0,1");
    // ΣA = 0.86 and Σc = 0.07 give a slope of 12.2857. The unknowns are 0.3 × 0.07 / 0.86 =
    // 0.0244186 and 0.2 × 0.07 / 0.86 = 0.01627907.
    Tape("0,01", 0.12);
    Tape("0,02", 0.25);
    Tape("0,04", 0.49);
    Mesure(0.3);
    Mesure(0.2);
    f.Serie.DejaSauve = false;

    // A menu choice both picks the destination and saves at once.
    f.KurvalisMClick(Enfant<QAction>(f, "ClipM"));
    const QStringList lignes = LitPressePapier().split("\r\n");
    // Splitting text that ends in CR LF yields one trailing empty element, so ten lines give
    // eleven parts.
    ASSERT_EQ(lignes.size(), 11) << "ten lines, each ended by CR LF";
    EXPECT_EQ(lignes[0], QCoreApplication::applicationFilePath());
    EXPECT_TRUE(lignes[1].startsWith("Loi de Beer-Lambert "));
    // Values go out with a dot decimal despite the French locale. The unknowns follow the
    // standards with their computed concentrations.
    EXPECT_EQ(lignes.mid(3, 7), QStringList({"c\tA", "mol/L\t", "0.01\t0.12", "0.02\t0.25",
                                             "0.04\t0.49", "0.0244186\t0.3",
                                             "0.01627907\t0.2"}));
    EXPECT_TRUE(Enfant<QAction>(f, "ClipM")->isChecked());
    EXPECT_TRUE(f.Serie.DejaSauve);

    const QString nom = dossier.filePath("etalons.txt");
    dialogues.Repond(true, nom);
    f.KurvalisMClick(Enfant<QAction>(f, "FileM"));
    QFile fichier(nom);
    ASSERT_TRUE(fichier.open(QIODevice::ReadOnly));
    // Splitting on '\n' leaves the '\r' on each line and one empty part at the end. After the
    // first line the file holds headings and the three standards, and no unknowns.
    const QList<QByteArray> l = fichier.readAll().split('\n');
    EXPECT_EQ(l.mid(1), QList<QByteArray>({"c\tA\r", "mol/L\t\r", "Concentration\tAbsorbance\r",
                                           "0.01\t0.12\r", "0.02\t0.25\r", "0.04\t0.49\r", ""}));
    EXPECT_TRUE(Enfant<QAction>(f, "FileM")->isChecked());
}

// Ctrl+S is "Sauver", as in the spectrum window; without the companion link "vers
// Kurvalis" shows no dialog, sends nothing and leaves the series unsaved.
TEST_F(BeerFormTest, ControlSSavesAndWithoutTheLinkNothingGoesToKurvalis)
{
    TBeerForm& f = Fenetre();
    Enfant<QToolButton>(f, "MajBtn")->click();
    for (double a : {0.1, 0.2, 0.3})
        Mesure(a);
    ASSERT_TRUE(Enfant<QAction>(f, "KurvalisM")->isChecked());
    // The clipboard is filled first, so any unwanted write would show.
    CopiePressePapier(QStringLiteral("avant"));
    QTest::keyClick(&f, Qt::Key_S, Qt::ControlModifier);
    EXPECT_TRUE(dialogues.questions.isEmpty());
    EXPECT_FALSE(f.Serie.DejaSauve);
    EXPECT_EQ(LitPressePapier(), "avant");

    Enfant<QAction>(f, "ClipM")->setChecked(true);
    f.Serie.ChoisitDestination(1);
    // Once the clipboard is chosen on both the action and the series, Ctrl+S writes. Outside the
    // concentration mode the columns are n and A, with a blank units line.
    QTest::keyClick(&f, Qt::Key_S, Qt::ControlModifier);
    EXPECT_TRUE(f.Serie.DejaSauve);
    EXPECT_EQ(LitPressePapier().split("\r\n").mid(3, 5),
              QStringList({"n\tA", "\t", "0\t0.1", "1\t0.2", "2\t0.3"}));
}

TEST_F(BeerFormTest, SendingGoesThroughTheParameterDialogAsANewFileThenANewPage)
{
    // The endpoint folder and the user settings are redirected into the temporary folder before
    // the companion and the window are built.
    qputenv("KELVOR_DDE_DIR", QFile::encodeName(dossier.filePath("dde")));
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, dossier.filePath("reg"));
    TCompagnon kurvalis;
    TFormDDE dde;
    dde.Executable = "/opt/kelvor/kelvor";
    // The launcher reports failure and the wait does nothing, so no program is started and no real
    // delay happens.
    dde.Lanceur = [](const QString&) { return false; };
    dde.Attente = [](int) {};
    TConstanteDlg parametre;
    dde.ConstanteDlg = &parametre;

    TBeerForm& f = Fenetre();
    f.FormDDE = &dde;
    Enfant<QToolButton>(f, "MajBtn")->click();
    for (double a : {0.1, 0.2, 0.3})
        Mesure(a);
    ASSERT_TRUE(Enfant<QAction>(f, "KurvalisM")->isChecked());

    // The parameter dialog is cancelled after a name is typed; nothing is sent and the series
    // stays unsaved.
    dialogues.RepondDialogue(false, [](QDialog& d) {
        Enfant<QLineEdit>(d, "NomConstEdit")->setText("T");
    });
    Enfant<QToolButton>(f, "SaveBtn")->click();
    EXPECT_FALSE(f.Serie.DejaSauve) << "cancelled: nothing sent";

    dialogues.RepondDialogue(true, [](QDialog& d) {
        auto& dlg = static_cast<TConstanteDlg&>(d);
        Enfant<QLineEdit>(dlg, "UniteConstEdit")->setText("K");
        Enfant<QLineEdit>(dlg, "ValeurConstEdit")->setText("298");
        Enfant<QLineEdit>(dlg, "CommEdit")->setText("essai");
        Enfant<QPushButton>(dlg, "OKBtn")->click();
    });
    Enfant<QToolButton>(f, "SaveBtn")->click();
    EXPECT_TRUE(f.Serie.DejaSauve);
    // After the first sending the dialog moves to index 1, so the next sending adds a page:
    // CLIP|LOAD, then CLIP|ADD.
    EXPECT_EQ(parametre.ItemIndex(), 1) << "the next sending adds a page";
    dialogues.RepondDialogue(true, [](QDialog& d) { Enfant<QPushButton>(d, "OKBtn")->click(); });
    Enfant<QToolButton>(f, "SaveBtn")->click();
    // The companion must have received two frames before its macros and clipboard texts are
    // checked.
    ASSERT_TRUE(kurvalis.Attend(2));
    EXPECT_EQ(kurvalis.Macros(), QList<QByteArray>({"CLIP|LOAD", "CLIP|ADD"}));
    const QStringList l = kurvalis.recus[0].pressePapier.split("\r\n");
    EXPECT_EQ(l.value(0), "/opt/kelvor/kelvor");
    EXPECT_EQ(l.value(2), "essai");
    EXPECT_EQ(l.mid(3), QStringList({"n\tA", "\t", "0\t0.1", "1\t0.2", "2\t0.3", "", "T", "K",
                                     "298", ""}));
    qunsetenv("KELVOR_DDE_DIR");
}

// The panel shows the calibration of the series typed, with the last unknown; the grid
// gives every unknown with its uncertainty. Standards of the worked example: slope
// 0,86 / 0,07.
TEST_F(BeerFormTest, CalibrationPanelAndUncertaintiesOfTheUnknowns)
{
    TBeerForm& f = Fenetre();
    Enfant<QToolButton>(f, "MajBtn")->click();
    ASSERT_NE(Panneau(), nullptr);
    // The panel exists from creation but stays hidden until the concentration mode.
    EXPECT_FALSE(Panneau()->isVisible()) << "no calibration outside the concentration mode";
    ModeBeer("0,1");
    QLabel* panneau = Panneau();
    EXPECT_TRUE(panneau->isVisible());
    Tape("0,01", 0.12);
    Tape("0,02", 0.25);
    Tape("0,04", 0.49);
    Mesure(0.30);
    Mesure(0.20);

    // The slope is 0,86/0,07 = 12,29. The unknowns are 0,30/12,29 = 0,0244 and 0,20/12,29 =
    // 0,0163; the panel shows the last one.
    const QString attendu = "Rapport des sommes (ΣA/Σc)\n"
                            "A = 12,29·c (pente en L/mol)\n"
                            "R² (origine) = 0,9999\n"
                            "n = 3 étalons\n"
                            "s = 0,0035\n"
                            "c = 0,0163 ± 0,0003 mol/L (dernier inconnu)";
    EXPECT_EQ(panneau->text(), attendu);
    // The name says what it is, the description carries what it shows.
    QAccessibleInterface* lecteur = QAccessible::queryAccessibleInterface(panneau);
    ASSERT_NE(lecteur, nullptr);
    EXPECT_EQ(lecteur->text(QAccessible::Name), "Étalonnage");
    EXPECT_EQ(lecteur->text(QAccessible::Description), attendu);

    // The third column gives "c ± u" for each unknown, in recording order. Row 2 stays blank
    // because there are only two unknowns.
    const QStringList rangs = {"0,0244 ± 0,0003", "0,0163 ± 0,0003"};
    for (int j = 0; j < 2; ++j) {
        QStringList rang;
        for (int c = 0; c < Enfant<QTableWidget>(f, "beerCalcGrid")->columnCount(); ++c)
            rang << Cellule(Enfant<QTableWidget>(f, "beerCalcGrid"), j, c);
        EXPECT_TRUE(rang.join(' ').contains("±")) << j;
        EXPECT_EQ(rang.value(2), rangs[j]) << j;
    }
    EXPECT_EQ(Cellule(Enfant<QTableWidget>(f, "beerCalcGrid"), 2, 2), "");
    f.OscilloPaint();
    EXPECT_EQ(Cellule(Enfant<QTableWidget>(f, "beerCalcGrid"), 1, 2), rangs[1]) << "kept by every redraw";

    // Undo removes the 0,20 unknown, so the panel falls back to the previous unknown, 0,0244.
    Enfant<QToolButton>(f, "UndoBtn")->click();
    EXPECT_EQ(Cellule(Enfant<QTableWidget>(f, "beerCalcGrid"), 1, 2), "");
    EXPECT_TRUE(panneau->text().endsWith("c = 0,0244 ± 0,0003 mol/L (dernier inconnu)"));
    Enfant<QToolButton>(f, "ResetBtn")->click();
    EXPECT_EQ(Cellule(Enfant<QTableWidget>(f, "beerCalcGrid"), 0, 2), "");
    // After RàZ the panel says there is no calibration.
    EXPECT_TRUE(panneau->text().contains("Pas d'étalonnage"));
}

// A standard is struck out, read again and corrected from the keyboard on its row of the
// grid; the row stays the current one, and undo still takes back the last recording.
TEST_F(BeerFormTest, StandardsAreStruckOutReadAgainAndCorrectedFromTheGrid)
{
    TBeerForm& f = Fenetre();
    auto* grille = Enfant<QTableWidget>(f, "BeerMesureGrid");
    auto* exclure = Enfant<QAction>(f, "ExclureM");
    // The exclude action is hidden until the concentration mode and is enabled on the standard
    // just typed.
    EXPECT_FALSE(exclure->isVisible()) << "no standards outside the concentration mode";
    Enfant<QToolButton>(f, "MajBtn")->click();
    ModeBeer("0,1");
    Tape("0,01", 0.12);
    EXPECT_TRUE(exclure->isVisible() && exclure->isEnabled()) << "on the standard just typed";
    Tape("0,02", 0.25);
    Tape("0,04", 0.49);
    Mesure(0.30);
    QStringList menu;
    for (QAction* a : grille->actions())
        menu << a->text() + " " + a->shortcut().toString();
    // The grid's own actions carry their shortcuts. The ActionsContextMenu policy makes these same
    // actions its context menu.
    EXPECT_EQ(menu, QStringList({"Exclure l'étalon Del", "Mesurer à nouveau l'étalon Ctrl+R",
                                 "Corriger la concentration F2"}));
    EXPECT_EQ(grille->contextMenuPolicy(), Qt::ActionsContextMenu);

    grille->setFocus();
    // Row 3 is standard index 1 (0,02; 0,25), so Delete must mark Exclu(1), strike out both its
    // cells and leave row 2 alone.
    grille->setCurrentCell(3, 0);       // standard 2, below the two heading rows
    ASSERT_TRUE(exclure->isEnabled());
    QTest::keyClick(grille, Qt::Key_Delete);
    EXPECT_TRUE(f.Serie.Exclu(1));
    for (int c = 0; c < 2; ++c) {
        EXPECT_TRUE(grille->item(3, c)->font().strikeOut()) << c;
        EXPECT_FALSE(grille->item(2, c)->font().strikeOut()) << c;
    }
    EXPECT_EQ(grille->item(3, 0)->data(Qt::AccessibleDescriptionRole).toString(), "exclu");
    EXPECT_TRUE(Panneau()->text().contains("n = 2 étalons")) << Panneau()->text().toStdString();
    EXPECT_EQ(exclure->text(), "Réintégrer l'étalon");
    EXPECT_EQ(grille->currentRow(), 3);
    // On the plot, its point is an empty square, black and white alike; the others are full.
    const QImage& image = Enfant<TZoneImage>(f, "Oscillo")->image;
    // Two pixels left of a point's centre lie inside its square: white for the excluded, empty one
    // and not white for a full one.
    EXPECT_EQ(image.pixel(Pixel(0.02, 0.25) + QPoint(-2, 0)), clWhite);
    EXPECT_NE(image.pixel(Pixel(0.04, 0.49) + QPoint(-2, 0)), clWhite);

    // Delete on the same row toggles the standard back in.
    QTest::keyClick(grille, Qt::Key_Delete);
    EXPECT_FALSE(grille->item(3, 0)->font().strikeOut());
    EXPECT_TRUE(Panneau()->text().contains("n = 3 étalons"));
    EXPECT_NE(image.pixel(Pixel(0.02, 0.25) + QPoint(-2, 0)), clWhite);

    appareil.lectures.push_back(0.26);
    // Ctrl+R takes a new reading for the current row. The absorbance cell changes to 0.26 and the
    // standard count stays at three.
    QTest::keyClick(grille, Qt::Key_R, Qt::ControlModifier);
    EXPECT_EQ(Cellule(grille, 3, 1), Spectro().StrAbs(0.26));
    EXPECT_EQ(f.Serie.NbrePoints, 3);
    // F2 asks for the corrected concentration; the scripted answer "0,03" is written back in three
    // decimals and the row stays current.
    dialogues.Repond(true, "0,03");
    QTest::keyClick(grille, Qt::Key_F2);
    EXPECT_EQ(Cellule(grille, 3, 0), ReelToStr3(0.03));
    EXPECT_EQ(grille->currentRow(), 3);
    EXPECT_TRUE(dialogues.messages.isEmpty());

    // The menu key opens the grid's menu, each entry named for screen readers.
    QStringList dits;
    // A context menu from the actions policy runs its own event loop. The zero-delay timer fires
    // inside it, reads the names through accessibility and closes the menu so sendEvent returns.
    QTimer::singleShot(0, [&] {
        if (auto* m = qobject_cast<QMenu*>(QApplication::activePopupWidget())) {
            QAccessibleInterface* i = QAccessible::queryAccessibleInterface(m);
            for (int k = 0; k < i->childCount(); ++k)
                dits << i->child(k)->text(QAccessible::Name);
            m->close();
        }
    });
    const QPoint coin(10, 10);
    // The Keyboard reason is what the menu key produces.
    QContextMenuEvent touche(QContextMenuEvent::Keyboard, coin, grille->mapToGlobal(coin));
    QApplication::sendEvent(grille, &touche);
    EXPECT_EQ(dits, QStringList({"Exclure l'étalon", "Mesurer à nouveau l'étalon",
                                 "Corriger la concentration"}));

    grille->setCurrentCell(6, 0);       // an empty row
    // An empty row disables the exclude action.
    EXPECT_FALSE(exclure->isEnabled());
    // Undo takes back the last recording, the unknown, and leaves the corrected standards as they
    // are.
    Enfant<QToolButton>(f, "UndoBtn")->click();
    EXPECT_EQ(f.Serie.NbreCalc, 0);
    EXPECT_EQ(f.Serie.NbrePoints, 3);
}

// Warnings come and go with the series and never stop it with a box.
TEST_F(BeerFormTest, WarningsAppearAndGoAsTheSeriesChanges)
{
    TBeerForm& f = Fenetre();
    Enfant<QToolButton>(f, "MajBtn")->click();
    ModeBeer("0,2");
    // The steps run in order, each on the state left by the previous one; nullptr means no
    // warning. An unknown at 0,6 gives c = 0,06, above the last standard's 0,03, and 0,46 lies off
    // the line of slope 10.
    const struct { const char* nom; std::function<void()> action; const char* avertissement; } pas[] = {
        {"one standard", [&] { Tape("0,01", 0.1); }, "moins de 3 étalons : étalonnage peu sûr"},
        {"three standards", [&] { Tape("0,02", 0.2); Tape("0,03", 0.3); }, nullptr},
        {"unknown above the standards", [&] { Mesure(0.6); }, "inconnu 1 hors gamme étalonnée"},
        {"unknown taken back", [&] { Enfant<QToolButton>(f, "UndoBtn")->click(); }, nullptr},
        {"standard off the line", [&] { Tape("0,04", 0.46); }, "point 4 suspect"},
        {"standard taken back", [&] { Enfant<QToolButton>(f, "UndoBtn")->click(); }, nullptr},
        {"absorbance above 1", [&] { Tape("0,15", 1.5); },
         "absorbance au-dessus de 1,0 (point 4) : linéarité douteuse"},
        {"taken back", [&] { Enfant<QToolButton>(f, "UndoBtn")->click(); }, nullptr},
    };
    for (const auto& k : pas) {
        k.action();
        const QString texte = Panneau()->text();
        if (k.avertissement)
            EXPECT_TRUE(texte.contains(QStringLiteral("Attention, ") + k.avertissement))
                << k.nom << ": " << texte.toStdString();
        else
            EXPECT_FALSE(texte.contains("Attention")) << k.nom << ": " << texte.toStdString();
        // At each step the accessible description must carry exactly the panel's text.
        EXPECT_EQ(Panneau()->accessibleDescription(), texte) << k.nom;
    }
    EXPECT_TRUE(dialogues.messages.isEmpty());
    EXPECT_EQ(dialogues.questions.size(), 1) << "only the mode dialog";
}

// Standards on A = 10·c + 0,05 and an unknown at 0,2: the fit chosen in the mode dialog
// moves the line, the unknown and the panel, and the next window starts with it.
TEST_F(BeerFormTest, FitChosenInTheModeDialogIsFollowedAndKept)
{
    TBeerForm& f = Fenetre();
    Enfant<QToolButton>(f, "MajBtn")->click();
    ModeBeer("0,1");
    // For A = 10·c + 0,05, ΣA/Σc = 1,2/0,1 = 12, so the ratio of sums reads the unknown 0,2 as
    // 0,2/12 = 0,0167.
    for (auto [c, a] : {std::pair{"0,01", 0.15}, {"0,02", 0.25}, {"0,03", 0.35}, {"0,04", 0.45}})
        Tape(c, a);
    Mesure(0.2);
    EXPECT_EQ(Cellule(Enfant<QTableWidget>(f, "beerCalcGrid"), 0, 0), "0,0167");
    EXPECT_TRUE(Panneau()->text().startsWith("Rapport des sommes (ΣA/Σc)\nA = 12·c"));
    // At c = 0,005 the line through the origin is at 12 × 0,005 = 0,06, while the affine line is
    // at 0,1.
    EXPECT_TRUE(Couleur(Pixel(0.005, 0.06), clBlack)) << "ratio of sums: through the origin";

    // The affine fit gives (0,2 − 0,05)/10 = 0,015 without removing any point.
    Ajustement(ajAffine);
    EXPECT_EQ(f.Serie.NbrePoints, 4);
    EXPECT_EQ(Cellule(Enfant<QTableWidget>(f, "beerCalcGrid"), 0, 0), "0,015");
    EXPECT_TRUE(Cellule(Enfant<QTableWidget>(f, "beerCalcGrid"), 0, 2).startsWith("0,015"));
    const QString texte = Panneau()->text();
    EXPECT_TRUE(texte.startsWith("Droite affine\nA = 10·c + 0,05 (pente en L/mol)\nR² = 1,0000"))
        << texte.toStdString();
    EXPECT_TRUE(texte.endsWith("Attention, la droite ne passe pas par l'origine : vérifier le blanc"))
        << texte.toStdString();
    EXPECT_TRUE(Couleur(Pixel(0.005, 0.1), clBlack)) << "affine: through the intercept";
    EXPECT_FALSE(Couleur(Pixel(0.005, 0.06), clBlack));

    // The dialog opens on the fit in use; the window leaves it in the settings.
    int propose = -1;
    // The dialog is cancelled after noting which fit its combo opened on.
    dialogues.RepondDialogue(false, [&](QDialog& d) {
        propose = Enfant<QComboBox>(d, "AjustementCB")->currentIndex();
    });
    Enfant<QToolButton>(f, "ModeBtn0")->click();
    EXPECT_EQ(propose, ajAffine);
    EXPECT_EQ(f.Serie.Ajustement, ajAffine) << "Cancel keeps it";
    // Closing writes the fit to the settings, and a new window starts with it.
    f.close();
    EXPECT_EQ(TIniFile(CheminReglages()).ReadInteger("Beer", "Ajustement", -1), ajAffine);
    TBeerForm autre(appareil);
    EXPECT_EQ(autre.Serie.Ajustement, ajAffine);
}

// "Rapport tableur (*.csv)" in the drop-down of "Sauver" writes the calibration report
// under the name chosen, without touching the save destination.
TEST_F(BeerFormTest, SpreadsheetReportFromTheSaveMenu)
{
    TBeerForm& f = Fenetre();
    Enfant<QToolButton>(f, "MajBtn")->click();
    // The report entry is hidden outside the concentration mode.
    EXPECT_FALSE(Enfant<QAction>(f, "RapportM")->isVisible());
    ModeBeer("0,1");
    Tape("0,01", 0.12);
    Tape("0,02", 0.25);
    Tape("0,04", 0.49);
    Mesure(0.30);
    ASSERT_TRUE(Enfant<QToolButton>(f, "SaveBtn")->isVisible());
    ASSERT_TRUE(Enfant<QAction>(f, "RapportM")->isVisible());
    EXPECT_TRUE(Enfant<QMenu>(f, "SaveMenu")->actions().contains(Enfant<QAction>(f, "RapportM")));

    // A bare name is given, so ".csv" must be added.
    dialogues.Repond(true, dossier.filePath("etalonnage"));
    Enfant<QAction>(f, "RapportM")->trigger();
    EXPECT_EQ(dialogues.questions.last(), "Rapport d'étalonnage");
    QFile fichier(dossier.filePath("etalonnage.csv"));
    ASSERT_TRUE(fichier.open(QIODevice::ReadOnly)) << "\".csv\" added to a bare name";
    const QByteArray octets = fichier.readAll();
    // Headed by the wavelength of the MàJ and the day it was written.
    const QByteArray titre = "\xEF\xBB\xBF\xC3\x89talonnage Beer-Lambert \xC3\xA0 500 nm;"
                             + QLocale().toString(QDate::currentDate(), QLocale::ShortFormat).toUtf8() + ' ';
    EXPECT_TRUE(octets.startsWith(titre)) << octets.left(80).toStdString();
    for (const char* ligne : {"\r\nAjustement;Rapport des sommes (\xCE\xA3" "A/\xCE\xA3" "c)\r\n",
                              "\r\nR\xC2\xB2 (origine);0,9999",
                              "\r\n0,04;0,490;oui\r\n", "\r\n0,300;0,0244;0,0003\r\n"})
        EXPECT_TRUE(octets.contains(ligne)) << ligne;
    const QByteArray calcule = RapportCsv(f.Serie.Etalonnage(), 500, QDateTime::currentDateTime());
    // The first line is left out of the comparison because it records when the report was written;
    // the rest must equal RapportCsv's output.
    EXPECT_EQ(octets.mid(octets.indexOf("\r\n")), calcule.mid(calcule.indexOf("\r\n")));
    EXPECT_TRUE(Enfant<QAction>(f, "KurvalisM")->isChecked()) << "the destination of \"Sauver\" stays";
    EXPECT_EQ(dialogues.questions.size(), 2) << "mode dialog and save dialog only";

    // A name typed with its extension keeps it; a cancelled dialog writes nothing.
    dialogues.Repond(true, dossier.filePath("e.txt"));
    Enfant<QAction>(f, "RapportM")->trigger();
    dialogues.Repond(false, dossier.filePath("e2"));
    Enfant<QAction>(f, "RapportM")->trigger();
    // "e.txt" kept its extension and the cancelled "e2" wrote nothing.
    EXPECT_EQ(QDir(dossier.path()).entryList({"e*"}, QDir::Files),
              QStringList({"e.txt", "etalonnage.csv"}));

    const QString absent = dossier.filePath("absent/r.csv");
    dialogues.Repond(true, absent);
    Enfant<QAction>(f, "RapportM")->trigger();
    // Writing into a missing folder fails with a single message naming the path.
    ASSERT_EQ(dialogues.messages.size(), 1);
    EXPECT_TRUE(dialogues.messages[0].startsWith("Erreur d'écriture du fichier " + absent));
}

// Four standards and two unknowns read through the serial link from the simulator, whose
// absorbance is proportional to the concentration in the cell.
// The window on the real link, with the simulated instrument on a pseudo-terminal.
class BeerSimule : public BeerFormTest
{
protected:
    void SetUp() override
    {
        BeerFormTest::SetUp();
        QString erreur;
        // GTEST_SKIP in SetUp skips the test body when no pseudo-terminal can be opened.
        if (!sim.Demarre(&erreur))
            GTEST_SKIP() << "no pseudo-terminal: " << erreur.toStdString();
        sim.physique.bruit = false;
        sim.physique.colorant = ChercheColorant("permanganate");   // a band at the window's 500 nm
        CacheLesPorts();
        MontrePort(3, sim.Peripherique());
        // The spectro is set to port 3, the number MontrePort was given with the simulator's
        // device.
        Spectro().ComNumberS = 3;
        liaison = std::make_unique<TLiaison>(port, Spectro(), vue);
        liaison->InitAppareil();
        // The link must be waiting before the window is built on it.
        ASSERT_EQ(liaison->etatSpectre(), esAttente);

        form = std::make_unique<TBeerForm>(*liaison);
        form->show();
        form->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(form.get()));
        // MàJ, a zero with the solvent cell, Beer mode with a 0,1 maximum, then the sample cell
        // for the standards.
        Enfant<QToolButton>(*form, "MajBtn")->click();
        sim.MetCuve(cuSolvant);
        Enfant<QToolButton>(*form, "ZeroBtn")->click();
        ModeBeer("0,1");
        sim.MetCuve(cuEchantillon);
    }
    void TearDown() override
    {
        form.reset();
        liaison.reset();
        BeerFormTest::TearDown();
    }
    // A standard of concentration c typed and read.
    void Etalon(double c)
    {
        // The simulator gets ten times the typed value. Only ratios matter here, so the factor
        // cancels out of the slope.
        sim.physique.concentration = c * 10;
        Enfant<QLineEdit>(*form, "ClavierEdit")->setText(QString::number(c));
        QTest::keyClick(Enfant<QLineEdit>(*form, "ClavierEdit"), Qt::Key_Return);
    }

    TSimulateur sim;
    TVueEnregistreuse vue;
    TPortSerie port;
    std::unique_ptr<TLiaison> liaison;
};

TEST_F(BeerSimule, CalibrationAgainstTheSimulatedInstrument)
{
    TBeerForm& f = *form;
    for (double c : {0.02, 0.04, 0.06, 0.08})
        Etalon(c);
    ASSERT_EQ(f.Serie.NbrePoints, 4);
    ASSERT_GT(f.Serie.pente, 0);
    for (double c : {0.03, 0.07}) {
        sim.physique.concentration = c * 10;
        // Here space is sent to the window itself, not the plot.
        QTest::keyClick(&f, Qt::Key_Space);
    }
    ASSERT_EQ(f.Serie.NbreCalc, 2);
    // With noise off, standards and unknowns follow the same proportional law, so each unknown
    // comes back within 0.001.
    EXPECT_NEAR(f.Serie.ConcCalc[0], 0.03, 0.001);
    EXPECT_NEAR(f.Serie.ConcCalc[1], 0.07, 0.001);
    EXPECT_TRUE(dialogues.messages.isEmpty()) << dialogues.messages.join('|').toStdString();

    const QString nom = dossier.filePath("serie.kv3");
    dialogues.Repond(true, nom);
    f.KurvalisMClick(Enfant<QAction>(f, "FileM"));
    QFile fichier(nom);
    ASSERT_TRUE(fichier.open(QIODevice::ReadOnly));
    EXPECT_TRUE(fichier.readAll().contains("&4 VALEUR VAR\r\n0.02 "));

    // The window is captured only when that environment variable names a folder.
    if (const QString capture = qEnvironmentVariable("KELVOR_CAPTURES"); !capture.isEmpty())
        f.grab().save(QDir(capture).filePath("beer.png"));
}

// Standards and unknowns read from the simulator with its noise: the panel gives a fit
// close to 1 and each unknown with its uncertainty; the second unknown, beyond the last
// standard, is flagged. Writes the window's picture when KELVOR_CAPTURE_DIR names a folder.
TEST_F(BeerSimule, PanelAndUncertaintiesFromTheSimulatedInstrument)
{
    TBeerForm& f = *form;
    sim.physique.bruit = true;
    for (double c : {0.02, 0.04, 0.06, 0.08})
        Etalon(c);
    // 0,095 lies beyond the last standard, 0,08, so unknown 2 must be flagged.
    for (double c : {0.03, 0.095}) {
        sim.physique.concentration = c * 10;
        QTest::keyClick(&f, Qt::Key_Space);
    }
    ASSERT_EQ(f.Serie.NbreCalc, 2);
    const TEtalonnage e = f.Serie.Etalonnage();
    EXPECT_GT(e.r2, 0.99);
    EXPECT_EQ(Panneau()->text(), e.TextePanneau());
    EXPECT_TRUE(Panneau()->text().contains("\nR² (origine) = "));
    EXPECT_TRUE(Panneau()->text().contains("Attention, inconnu 2 hors gamme étalonnée"));
    for (int j = 0; j < 2; ++j) {
        EXPECT_TRUE(Cellule(Enfant<QTableWidget>(f, "beerCalcGrid"), j, 2).contains(" ± ")) << j;
        EXPECT_GT(e.uInconnus[std::size_t(j)], 0) << j;
        EXPECT_LT(e.uInconnus[std::size_t(j)], 0.005) << j;
    }
    EXPECT_TRUE(dialogues.messages.isEmpty()) << dialogues.messages.join('|').toStdString();

    const QString sortie = qEnvironmentVariable("KELVOR_CAPTURE_DIR");
    if (!sortie.isEmpty()) {
        // The layout makes room for the panel's new lines on its next turn.
        QCoreApplication::processEvents();
        EXPECT_TRUE(f.grab().save(sortie + "/beer-lambert-calibration.png"));
        // The printed page as paper shows it: A4 landscape at 100 dpi, the printer's
        // margins (1,27 cm) left white.
        struct TPapier : TImprimante
        {
            // A4 landscape at 100 dpi is 1169x827. Margins of 1,27 cm are 50 px, so the printable
            // area is 1169 − 100 by 827 − 100. 3937 dots per metre is 100 dpi.
            QImage page{1069, 727, QImage::Format_RGB32};
            TCanevasQt canevas;
            TCanevas* Commence(QString&) override
            {
                page.fill(Qt::white);
                page.setDotsPerMeterX(3937);
                page.setDotsPerMeterY(3937);
                canevas.Attache(&page);
                return &canevas;
            }
            void Termine() override { canevas.Detache(); }
            void Abandonne() override { canevas.Detache(); }
        } papier;
        SetImprimante(&papier);
        dialogues.Repond(true);     // "Impression ?"
        f.PrintBtnClick();
        SetImprimante(nullptr);
        QImage feuille(1169, 827, QImage::Format_RGB32);
        feuille.fill(Qt::white);
        // The printed area is pasted 50 px in from each edge of the white sheet.
        QPainter(&feuille).drawImage(50, 50, papier.page);
        EXPECT_TRUE(feuille.save(sortie + "/beer-lambert-printed-page.png"));
    }
}

// A standard whose reading fails (no reply, or "Stop" during it) is not recorded, the
// window says so, and the standard measured again gives the true slope.
TEST_F(BeerSimule, AFailedReadingRecordsNothingAndSaysSo)
{
    TBeerForm& f = *form;
    // Each case arms one fault for the next reading. "Stop" also stops the link 50 ms into the
    // wait.
    const struct { const char* nom; std::function<void()> panne; } cas[] = {
        {"no reply", [&] { sim.pannes.avaleLecture = 1; }},
        {"Stop", [&] {
             sim.pannes.avaleLecture = 1;
             QTimer::singleShot(50, [&] { liaison->Attend(lNone); });
         }},
    };
    for (const auto& k : cas) {
        // Each case starts from an empty series.
        f.ResetBtnClick();
        Etalon(0.02);
        k.panne();
        // This reading fails: one point remains, the notice is shown and row 3 stays empty.
        Etalon(0.04);
        EXPECT_EQ(f.Serie.NbrePoints, 1) << k.nom;
        EXPECT_EQ(Enfant<TLecture>(f, "LabelAvis")->text(), "Pas de réponse du spectrophotomètre : mesure non enregistrée")
            << k.nom;
        EXPECT_EQ(Cellule(Enfant<QTableWidget>(f, "BeerMesureGrid"), 3, 0), "") << k.nom;
        // The same standard read again, then 0,06, gives three points and clears the notice.
        Etalon(0.04);
        Etalon(0.06);
        EXPECT_EQ(Enfant<TLecture>(f, "LabelAvis")->text(), "") << k.nom;
        ASSERT_EQ(f.Serie.NbrePoints, 3) << k.nom;
        // Beer's law: each absorbance is the slope times the concentration.
        for (int i = 0; i < 3; ++i)
            EXPECT_NEAR(f.Serie.valeurY[i] / f.Serie.valeurX[i], f.Serie.pente, 0.02 * f.Serie.pente)
                << k.nom << " point " << i;
    }
    EXPECT_TRUE(dialogues.messages.isEmpty()) << dialogues.messages.join('|').toStdString();
}

// A resize and an activation while a typed value waits for its reading redraw the
// window; the series changes only when the reading is in.
TEST_F(BeerSimule, ResizeAndActivationDuringAReadingLeaveTheSeriesAlone)
{
    TBeerForm& f = *form;
    Etalon(0.02);
    // A reading brighter than the blank: below zero, it leaves the series when read.
    sim.InjecteReponse(QByteArray::number(Spectro().CourantBlanc + 500) + "\r");
    Enfant<QLineEdit>(f, "ClavierEdit")->setText("0,03");
    QTest::keyClick(Enfant<QLineEdit>(f, "ClavierEdit"), Qt::Key_Return);
    ASSERT_EQ(f.Serie.NbrePoints, 1);

    // The reply is delayed 400 ms, so the timer at 150 ms fires while Etalon is still waiting for
    // its reading.
    sim.pannes.retardMs = 400;
    int pendant = -1;
    // A resize, an activation, pending events and a repaint all happen inside the wait, and the
    // point count is sampled right after them.
    QTimer::singleShot(150, [&] {
        f.resize(f.width() + 40, f.height() + 30);
        QEvent activation(QEvent::WindowActivate);
        QCoreApplication::sendEvent(&f, &activation);
        QCoreApplication::processEvents();
        f.OscilloPaint();
        pendant = f.Serie.NbrePoints;
    });
    Etalon(0.04);
    EXPECT_EQ(pendant, 1) << "painting during the reading changed the series";
    ASSERT_EQ(f.Serie.NbrePoints, 2);
    // The x values are exactly 0,02 and 0,04, because the 0,03 standard left the series. The
    // second absorbance is about twice the first.
    EXPECT_EQ(f.Serie.valeurX[0], 0.02);
    EXPECT_EQ(f.Serie.valeurX[1], 0.04);
    EXPECT_NEAR(f.Serie.valeurY[1], 2 * f.Serie.valeurY[0], 0.02);
    EXPECT_EQ(Cellule(Enfant<QTableWidget>(f, "BeerMesureGrid"), 3, 0), "0,04");
    EXPECT_EQ(Cellule(Enfant<QTableWidget>(f, "BeerMesureGrid"), 4, 0), "");
}

} // namespace

namespace {

// A file as the window writes it, of three standards measured on Monday.
QString FichierLundi(const QString& nom)
{
    TAppareilScript appareil;
    TSerieBeer lundi(appareil);
    // Only the mode and the maximum "0.1" are set; the other dialog fields are left empty.
    lundi.AppliqueModeDlg({maBeer, {}, {}, {}, {}, {}, "0.1"});
    const double c[] = {0.01, 0.02, 0.04};
    const double a[] = {0.12, 0.25, 0.49};
    // The values are set directly instead of measured, and the point count is set after them.
    for (int i = 0; i < 3; ++i) {
        lundi.valeurX[i] = c[i];
        lundi.valeurY[i] = a[i];
    }
    lundi.NbrePoints = 3;
    // A fixed program path and time stamp make the file's contents reproducible, so a file saved
    // again can be compared byte for byte.
    EXPECT_TRUE(EcritFichierLignes(
        nom, lundi.LignesFichier(nom, QStringLiteral("C:/Kelvor/kelvor.exe"),
                                 QStringLiteral("14/12/2026 09:30:05"))));
    return nom;
}

QByteArray Octets(const QString& nom)
{
    // A failed open records a failure and returns an empty array, so any comparison with it fails
    // too.
    QFile f(nom);
    EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << nom.toStdString();
    return f.readAll();
}

} // namespace

TEST_F(BeerFormTest, WithoutAnInstrumentItOpensAndWhatReadsItWaitsForTheConnection)
{
    // The instrument is offline before the window is built. Every widget that reads from it is
    // disabled and carries MsgHorsLigne in its tooltip, status tip and accessible description.
    appareil.Branche(false);
    TBeerForm& f = Fenetre();
    ModeBeer("0,1");
    QWidget* lecteurs[] = {Enfant<QToolButton>(f, "MajBtn"), Enfant<QToolButton>(f, "ZeroBtn"),
                           Enfant<QLineEdit>(f, "ClavierEdit")};
    for (QWidget* w : lecteurs) {
        SCOPED_TRACE(w->objectName().toStdString());
        EXPECT_FALSE(w->isEnabled());
        EXPECT_EQ(w->toolTip(), MsgHorsLigne);
        EXPECT_EQ(w->statusTip(), MsgHorsLigne);
        EXPECT_EQ(w->accessibleDescription(), MsgHorsLigne);
    }
    EXPECT_EQ(Enfant<QStatusBar>(f, "BarreEtat")->currentMessage(), MsgHorsLigne);
    // Opening a file and choosing a mode need no instrument, so they stay enabled.
    EXPECT_TRUE(Enfant<QToolButton>(f, "OuvrirBtn")->isEnabled());
    EXPECT_TRUE(Enfant<QToolButton>(f, "ModeBtn0")->isEnabled());

    // Branche(true) replays the window's stored callback, which re-enables the readers and
    // restores their own hints.
    appareil.Branche(true);
    EXPECT_TRUE(Enfant<QToolButton>(f, "MajBtn")->isEnabled());
    EXPECT_TRUE(Enfant<QLineEdit>(f, "ClavierEdit")->isEnabled());
    for (QWidget* w : lecteurs) {
        SCOPED_TRACE(w->objectName().toStdString());
        EXPECT_TRUE(w->toolTip().isEmpty());
        EXPECT_NE(w->statusTip(), MsgHorsLigne);
    }
    EXPECT_EQ(Enfant<QToolButton>(f, "MajBtn")->statusTip(),
              "Si clignotant, cliquer pour régler la longueur d'onde du spectro");
    EXPECT_TRUE(Enfant<QStatusBar>(f, "BarreEtat")->currentMessage().isEmpty());
}

// Monday's file opened on Tuesday, by Ctrl+O, as finished data; saved again, it is the
// same file.
TEST_F(BeerFormTest, OpenShowsAFileAsFinishedDataAndSavesItAgainByteForByte)
{
    TBeerForm& f = Fenetre();
    // Both extensions are tried with the same content written by LignesFichier.
    for (const QString& ext : {QStringLiteral("kv3"), QStringLiteral("txt")}) {
        SCOPED_TRACE(ext.toStdString());
        const QString nom = FichierLundi(dossier.filePath("lundi." + ext));
        dialogues.Repond(true, nom);
        // Ctrl+O opens the file dialog, which the scripted dialogue answers with the name.
        QTest::keyClick(&f, Qt::Key_O, Qt::ControlModifier);
        ASSERT_EQ(f.Serie.NbrePoints, 3);
        EXPECT_EQ(f.Serie.ModeAcq, maBeer);
        auto* grille = Enfant<QTableWidget>(f, "BeerMesureGrid");
        // The grid takes the file's headings, c and mol/L. Row 4 is the third standard, 0,04.
        EXPECT_EQ(Cellule(grille, 0, 0), "c");
        EXPECT_EQ(Cellule(grille, 1, 0), "mol/L");
        EXPECT_EQ(Cellule(grille, 4, 0), ReelToStr3(0.04));
        EXPECT_EQ(Enfant<QLabel>(f, "LabelAvis")->text(), "λ : inconnue");
        EXPECT_TRUE(Panneau()->text().contains("Étalons mesurés le 14/12/2026"));
        EXPECT_TRUE(Panneau()->text().contains("pris sans pouvoir le vérifier"));
        // Data just opened is not unsaved work.
        EXPECT_FALSE(f.TravailNonSauve());

        const QString copie = dossier.filePath("copie." + ext);
        dialogues.Repond(true, copie);
        f.KurvalisMClick(Enfant<QAction>(f, "FileM"));
        EXPECT_EQ(Octets(copie), Octets(nom));
    }
    // Opening and saving send nothing to the instrument.
    EXPECT_TRUE(appareil.journal.isEmpty());
}

TEST_F(BeerFormTest, OpenChangesNothingWhenTheWorkIsKeptOrTheFileCannotBeRead)
{
    TBeerForm& f = Fenetre();
    Mesure(0.25);
    ASSERT_TRUE(f.TravailNonSauve());
    // The replace question is refused, so no file dialog opens and the series stays as it was.
    dialogues.Repond(false);
    Enfant<QToolButton>(f, "OuvrirBtn")->click();
    EXPECT_EQ(dialogues.questions.last(), QuestionRemplaceBeer);
    EXPECT_EQ(dialogues.boutons.last(), TDialogues::bOkAnnulerPrudent) << "keeping is the default";
    EXPECT_TRUE(dialogues.proposes.isEmpty()) << "no file dialog";
    EXPECT_EQ(f.Serie.NbrePoints, 1);

    QFile autre(dossier.filePath("autre.txt"));
    ASSERT_TRUE(autre.open(QIODevice::WriteOnly));
    // The file is written with a different heading so LitBeer rejects it.
    autre.write("Suivi de cinétique\r\n");
    autre.close();
    // The two answers are queued in order: yes to the replace question, then the file name.
    dialogues.Repond(true);
    dialogues.Repond(true, autre.fileName());
    Enfant<QToolButton>(f, "OuvrirBtn")->click();
    ASSERT_EQ(dialogues.messages.size(), 1);
    // The message is exactly the error LitBeer gives for that file, and the series, unsaved state
    // and headings stay.
    EXPECT_EQ(dialogues.messages.last(), LitBeer(autre.fileName()).erreur);
    EXPECT_EQ(f.Serie.NbrePoints, 1);
    EXPECT_TRUE(f.TravailNonSauve());
    EXPECT_EQ(Cellule(Enfant<QTableWidget>(f, "BeerMesureGrid"), 0, 0), "n");
}

// Calibrated on Monday, kept in the experiment; on Tuesday the instrument is set at the
// calibration's wavelength and a blank of the day taken before the first unknown.
TEST_F(BeerFormTest, AnExperimentsCalibrationMeasuresTuesdaysUnknowns)
{
    TBeerForm& f = Fenetre();
    ModeBeer("0,1");
    Enfant<QToolButton>(f, "MajBtn")->click();
    Enfant<QToolButton>(f, "ZeroBtn")->click();
    Tape("0,01", 0.12);
    Tape("0,02", 0.25);
    // The 0,03 standard read at 0,9 lies off the line and is excluded below.
    Tape("0,03", 0.9);
    Tape("0,04", 0.49);
    f.Serie.Exclut(2, true);
    TExperience e;
    // Range copies the series into the experiment: all four standards, the excluded flag, the
    // wavelength and when they were measured.
    f.Range(e);
    ASSERT_EQ(e.beer.etalons.size(), 4u);
    EXPECT_TRUE(e.beer.etalons[2].exclu);
    EXPECT_EQ(e.beer.lambda, 500);
    EXPECT_TRUE(e.beer.dateEtalons.isValid());
    // A fixed moment is set so the panel's text is known.
    e.beer.dateEtalons = QDateTime(QDate(2026, 12, 14), QTime(10, 0));

    form.reset();
    TBeerForm& g = Fenetre();
    g.Reprend(e);
    EXPECT_FALSE(g.TravailNonSauve());
    TExperience r;
    g.Range(r);
    // Restored and stored again, the calibration must compare equal, and the excluded standard is
    // still struck out.
    EXPECT_EQ(r.beer, e.beer);
    auto* grille = Enfant<QTableWidget>(g, "BeerMesureGrid");
    EXPECT_TRUE(grille->item(4, 0)->font().strikeOut());
    EXPECT_TRUE(Panneau()->text().contains("Étalons mesurés le 14/12/2026"));
    EXPECT_TRUE(Panneau()->text().contains(MsgBlancDuJour));
    // Recording stays disabled until MàJ and a blank of the day.
    EXPECT_FALSE(Enfant<QToolButton>(g, "EnregistreBtn")->isEnabled());

    Enfant<TSpinEdit>(g, "LambdaSE")->SetValue(520);
    // A wavelength other than the calibration's raises a warning that disappears once they agree
    // again.
    EXPECT_TRUE(Panneau()->text().contains("Attention, λ = 520 nm mais l'étalonnage est à 500 nm"));
    Enfant<TSpinEdit>(g, "LambdaSE")->SetValue(500);
    EXPECT_FALSE(Panneau()->text().contains("Attention, λ"));
    Enfant<QToolButton>(g, "MajBtn")->click();
    Enfant<QToolButton>(g, "ZeroBtn")->click();
    EXPECT_FALSE(Panneau()->text().contains(MsgBlancDuJour));
    appareil.lectures.push_back(0.30);
    Enfant<QToolButton>(g, "EnregistreBtn")->click();
    // The unknown is read with the reloaded calibration, and the window now holds unsaved work.
    EXPECT_EQ(Cellule(Enfant<QTableWidget>(g, "beerCalcGrid"), 0, 1), Spectro().StrAbs(0.30));
    EXPECT_EQ(g.Serie.NbreCalc, 1);
    EXPECT_TRUE(g.TravailNonSauve());
}

TEST_F(BeerFormTest, ThePeakOfTheLastSpectrumIsOfferedNeverImposed)
{
    // The peak is set before the window is built.
    appareil.pic = 528;
    TBeerForm& f = Fenetre();
    auto* pic = Enfant<QPushButton>(f, "PicBtn");
    EXPECT_TRUE(pic->isVisible());
    EXPECT_EQ(pic->text(), "Pic : 528 nm");
    EXPECT_EQ(pic->accessibleName(), "Prendre la longueur d'onde du pic");
    Enfant<QToolButton>(f, "MajBtn")->click();
    // MàJ keeps the spin box's wavelength; the peak is only offered.
    EXPECT_EQ(Enfant<TSpinEdit>(f, "LambdaSE")->Value(), 500);
    pic->setFocus();
    // Return on the focused button takes the peak as if it were typed, so MàJ becomes due again.
    QTest::keyClick(pic, Qt::Key_Return);
    EXPECT_EQ(Enfant<TSpinEdit>(f, "LambdaSE")->Value(), 528);
    EXPECT_TRUE(Enfant<QToolButton>(f, "MajBtn")->isEnabled()) << "as if typed: MàJ is due";

    appareil.pic.reset();
    // Without a peak, the next activation hides the button.
    f.FormActivate();
    EXPECT_FALSE(pic->isVisible());
}
