/*
 * Google Test cases that drive the kinetics window, TCinetiqueForm, through a scripted instrument,
 * a hand-driven clock and scripted dialogs. The Cinetique fixture points the data folder at a
 * temporary directory and opens a shown window. The tests then play the alarm themselves: they
 * advance the clock by Δt and call Acquisition.LectureDue. The cases follow the steps from
 * wavelength to blank to waiting, running and finished, and cover the duration and interval
 * controls, saving to a file, the clipboard or the companion, and the rate-law panel. They also
 * cover the recovery journal and working without a connection. The Sauvegarde fixture builds one
 * finished six-point run with two markers for the save, open and experiment cases.
 */
#include "windows/kelvorcinet.h"

#include "mesure/csvcinet.h"
#include "windows/kelvorconst.h"
#include "windows/panneaucinet.h"
#include "windows/spectdde.h"
#include "instrument/cfgspect.h"
#include "instrument/inifile.h"
#include "mesure/journalcinet.h"
#include "platform/pressepapier.h"
#include "util/cp1252.h"
#include "windows/spinedit.h"

#include "support/attente.h"
#include "support/compagnon.h"
#include "support/controlescoupes.h"
#include "support/dialoguesscript.h"
#include "support/enfant.h"
#include "support/horlogefactice.h"
#include "support/localefixe.h"
#include "support/mnemoniques.h"
#include "support/pressepapier.h"
#include "support/qtprint.h"

#include <QAccessible>
#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QApplication>
#include <QLayout>
#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QMainWindow>
#include <QStatusBar>
#include <QStatusTipEvent>
#include <QPushButton>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QSet>
#include <QTest>
#include <QToolButton>
#include <cmath>
#include <functional>
#include <gtest/gtest.h>

using namespace kelvor;

namespace {

// The instrument as the window sees it: readings follow a function of the run's clock,
// and a hook runs while a reading is outstanding (where the real exchange lets the
// event loop run).
class TAppareilFactice : public TAppareil
{
public:
    // Keeps only a reference to the clock, so the clock must outlive this object. The fixture
    // ensures this by declaring its clock before the instrument.
    explicit TAppareilFactice(THorlogeFactice& h) : horloge(h) {}

    // Every reading is computed from this clock's current ms, so moving the clock is the only way
    // time passes for a reading.
    THorlogeFactice& horloge;
    // Lance and several tests set this to the clock's ms just before Start, so the reading taken
    // at Start sees t = 0.
    qint64 origine = 0;     // ms on the fake clock where the reaction starts
    // A first-order fading reaction unless a test says otherwise.
    std::function<double(double)> absorbance = [](double t) { return 0.8 * std::exp(-t / 90); };
    // Runs inside getAbsorbance while EchangeEnCours reports true. Tests use it to deliver ticks
    // or clicks that arrive while a reading awaits its reply.
    std::function<void()> pendant;
    // Instrument commands in the order received, compared whole by the tests, e.g. {"GOTO 600",
    // "BLANC"} after Prepare.
    QStringList journal;
    QList<double> rendues;  // every value returned, in order
    // True only while the pendant hook runs inside getAbsorbance.
    bool enCours = false;
    // Starts online. Connecte changes it and tells the window.
    bool enLigne = true;
    // The callback the window hands to SuitEtat. Connecte calls it, so Connecte is only usable
    // after the window has registered, since calling an empty std::function throws
    // std::bad_function_call.
    std::function<void()> suivi;
    // The peak offered by LambdaPic; an empty optional means the window has no peak to offer.
    std::optional<qint32> pic;

    void GotoLambda(qint32 lambda) override { journal << QStringLiteral("GOTO %1").arg(lambda); }
    void SetBlancProc() override { journal << QStringLiteral("BLANC"); }
    // The hook runs first and the time is read afterwards, so any clock advance the hook makes
    // counts in the returned value.
    double getAbsorbance() override
    {
        // Set before the hook, so a LectureDue nested in the hook sees an exchange in progress.
        enCours = true;
        if (pendant)
            pendant();
        enCours = false;
        // Elapsed seconds from the run's origin, e.g. origine 0 and ms 6000 give t = 6 and
        // 0.8·e^(−6/90).
        const double a = absorbance((horloge.ms - origine) / 1000.0);
        // Each value returned is kept, failures included, so tests can check the graph against
        // exactly what was read.
        rendues << a;
        return a;
    }
    void SetMode(Tmode acq) override { journal << QStringLiteral("MODE %1").arg(acq); }
    bool EchangeEnCours() const override { return enCours; }
    bool EnLigne() const override { return enLigne; }
    std::optional<qint32> LambdaPic() const override { return pic; }
    // The QObject is ignored and only the latest callback is kept.
    void SuitEtat(QObject*, std::function<void()> etat) override { suivi = std::move(etat); }
    // The connection made or lost, as the instrument service tells its followers.
    void Connecte(bool oui)
    {
        enLigne = oui;
        // Lets the window re-enable or disable its instrument controls at once, as the offline
        // test checks.
        suivi();
    }
};

// The fake clock, with the sampling's due times left to the test: each one is the
// test's call to LectureDue, as the alarm would make it.
class THorlogeManuelle : public THorlogeFactice
{
public:
    // Hands the window a timer that never fires, so readings are taken only when a test calls
    // LectureDue.
    std::unique_ptr<TMinuterie> Minuterie() override { return std::make_unique<TMuette>(); }

private:
    struct TMuette : TMinuterie
    {
        // Arming does nothing; the armed delay stays readable through Acquisition.DelaiArme.
        void Demarre(qint64) override {}
    };
};

// Fixture for the kinetics window. Members are built in declaration order, so the directory and
// the clock exist before the instrument and the window. The window is released first in TearDown.
class Cinetique : public ::testing::Test
{
protected:
    // Receives the settings file and the recovery journal, and is removed with the fixture.
    QTemporaryDir dossier;
    THorlogeManuelle horloge;
    // The tests queue answers here with Repond and RepondDialogue, and read back the questions,
    // messages, beeps and suggested names.
    TDialoguesScript dialogues;
    TAppareilFactice appareil{horloge};
    // The C locale gives '.' decimals to every case that does not set a French LocaleFixe of its
    // own.
    LocaleFixe locale{QLocale::c()};
    std::unique_ptr<TCinetiqueForm> form;

    void SetUp() override
    {
        // The trailing slash matters because the folder path is joined directly to file names.
        DossierDonnees = dossier.path() + '/';
        // A fresh instrument profile with model 5100, which the window title shows.
        NouveauSpectro().modelNumber = "5100";
        // Runs after the folder is set, so the window reads its settings and looks for a journal
        // in the temporary directory.
        Cree();
    }
    void TearDown() override
    {
        // The window goes before the folder path is cleared, so anything it does while being
        // destroyed still uses the test folder.
        form.reset();
        DossierDonnees.clear();
    }

    void Cree()
    {
        // Destroys any earlier window before the new one reads the settings and the journal left
        // in the folder.
        form.reset();
        form = std::make_unique<TCinetiqueForm>(appareil);
        form->resize(800, 500);
        // Shown, because visibility checks, focus and the recovery offer at first showing all need
        // a visible window.
        form->show();
    }
    // Wavelength then blank: ready to start.
    void Prepare()
    {
        // Confirms the wavelength (GOTO) and then the blank (BLANC). Only after both is the window
        // waiting for Start.
        form->LambdaBtnClick();
        form->ZeroBtnClick();
        ASSERT_EQ(form->EtatAcq(), eaAttente);
    }
    // Starts and lets the timer tick every Δt until the run ends or maxTicks passed.
    void Lance(int maxTicks = 10000)
    {
        // Makes the reading taken at Start be t = 0.
        appareil.origine = horloge.ms;
        form->StartBtnClick();
        // Start has already taken the first reading, so a 120 s run at 3 s takes 1 + 40 ticks and
        // ends with 42 points, at 0, 3, … 120 s. maxTicks bounds a run that never ends on its own.
        for (int i = 0; i < maxTicks && form->EtatAcq() == eaEnCours; ++i) {
            // Δt is in seconds and the clock in ms, so 3 s moves it 3000.
            horloge.Avance(form->Cinetique.DeltatMesure * 1000);
            form->Acquisition.LectureDue();
        }
    }
    // Unlike Lance, keeps ticking whatever the state, so callers choose exactly how many readings
    // follow Start.
    void Ticks(int n)
    {
        for (int i = 0; i < n; ++i) {
            horloge.Avance(form->Cinetique.DeltatMesure * 1000);
            form->Acquisition.LectureDue();
        }
    }
    QByteArray Reglages() const
    {
        QFile f(CheminReglages());
        // An empty array when the settings file does not exist.
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    QStringList Visibles() const
    {
        QStringList l;
        // The names are checked in this fixed order, so the expected lists below follow it.
        for (const char* nom : {"LambdaBtn", "ZeroBtn", "StartBtn", "StopBtn", "ResetBtn",
                                "SaveBtn", "ExitBtn", "ZeroBtnBis", "PanelDuree"})
            if (const QWidget* w = Enfant<QWidget>(*form, nom); w->isVisible())
                l << w->accessibleName().left(12);
        return l;
    }
};

} // namespace

// From empty settings the window starts at 600 nm, Δt 3 s and 00:02:00. It is at the wavelength
// step, nothing is armed, and the companion is the only checked destination.
TEST_F(Cinetique, CreationFromEmptySettings)
{
    EXPECT_EQ(form->windowTitle(), "Cinétique avec Kelvor 5100");
    EXPECT_EQ(Enfant<TSpinEdit>(*form, "LambdaSE")->Value(), 600);
    EXPECT_EQ(form->Cinetique.DeltatMesure, 3);
    EXPECT_EQ(form->Cinetique.NbreMax, 40);
    EXPECT_EQ(Enfant<QLabel>(*form, "LabelDeltat")->text(), "Dt=3 s");
    EXPECT_EQ(Enfant<QLineEdit>(*form, "DureeEdit")->text(), "00:02:00");
    EXPECT_EQ(form->EtatAcq(), eaReglageLambda);
    EXPECT_EQ(Visibles(), QStringList({"Choisir la l", "Quitter", "Zéro/Blanc"}));
    EXPECT_FALSE(Enfant<QToolButton>(*form, "RepereBtn")->isEnabled());
    EXPECT_FALSE(form->Acquisition.Armee());
    EXPECT_TRUE(Enfant<QAction>(*form, "KurvalisM")->isChecked());
    EXPECT_FALSE(Enfant<QAction>(*form, "ClipM")->isChecked() ||
                 Enfant<QAction>(*form, "FileM")->isChecked());
    // A minimum size equal to the layout's means no control can be squeezed below its own size.
    EXPECT_EQ(form->minimumSize(), form->layout()->minimumSize());   // every control whole
    // The time axis spans the whole duration, 120 s, before any reading.
    EXPECT_EQ(form->Cinetique.Graphe.mondeX.maxi, 120);
    EXPECT_EQ(form->Cinetique.Graphe.mondeY.maxi, Spectro().MaxiAbs);
}

// The space bar on the catcher field advances one step at a time: wavelength, then blank, then
// Start.
TEST_F(Cinetique, StepsThroughWavelengthBlankAndStartWithTheSpaceBar)
{
    QTest::keyClick(Enfant<QLineEdit>(*form, "EditBidon"), Qt::Key_Space);
    EXPECT_EQ(form->EtatAcq(), eaReglageZero);
    EXPECT_EQ(Visibles(), QStringList({"Mettre la cu", "Quitter"}));
    QTest::keyClick(Enfant<QLineEdit>(*form, "EditBidon"), Qt::Key_Space);
    EXPECT_EQ(form->EtatAcq(), eaAttente);
    // While waiting, the interval label drops its "Dt=" prefix.
    EXPECT_EQ(Enfant<QLabel>(*form, "LabelDeltat")->text(), "3 s");
    // Other keys do nothing and leave no text.
    QTest::keyClicks(Enfant<QLineEdit>(*form, "EditBidon"), "ab");
    // The catcher swallows other keys, so no typed text stays in it.
    EXPECT_EQ(Enfant<QLineEdit>(*form, "EditBidon")->text(), "");
    EXPECT_EQ(appareil.journal, QStringList({"GOTO 600", "BLANC"}));

    // A new wavelength sends the user back to the first step.
    Enfant<TSpinEdit>(*form, "LambdaSE")->SetValue(450);
    EXPECT_EQ(form->EtatAcq(), eaReglageLambda);
    form->LambdaBtnClick();
    form->ZeroBtnClick();

    QTest::keyClick(Enfant<QLineEdit>(*form, "EditBidon"), Qt::Key_Space);
    EXPECT_EQ(form->EtatAcq(), eaEnCours);
    EXPECT_EQ(Visibles(), QStringList({"Stop", "Zéro/Blanc", "Temps écoulé"}));
    EXPECT_TRUE(Enfant<QToolButton>(*form, "RepereBtn")->isEnabled());
    EXPECT_FALSE(Enfant<TSpinEdit>(*form, "LambdaSE")->isEnabled());
    EXPECT_TRUE(form->Acquisition.Armee());
    // The alarm is armed for Δt, 3 s giving 3000 ms.
    EXPECT_EQ(form->Acquisition.DelaiArme(), 3000);
    // Start itself took a reading, which is why Lance and Ticks count one tick fewer than points.
    EXPECT_EQ(form->Cinetique.Graphe.NbrePoints, 1);    // the first reading is taken at once
    EXPECT_EQ(appareil.journal, QStringList({"GOTO 600", "BLANC", "GOTO 450", "BLANC"}));
}

// Digits typed into the wavelength field stay there: the space-bar catcher takes the
// focus only from a button step, and is out of reach of Tab and of screen readers.
TEST_F(Cinetique, TypedWavelengthKeepsTheFocusAndIsBroughtInsideTheRange)
{
    form->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(form.get()));
    // The catcher has no Tab focus policy, so Tab cannot reach it.
    EXPECT_FALSE(Enfant<QLineEdit>(*form, "EditBidon")->focusPolicy() & Qt::TabFocus);
    QAccessibleInterface* bidon =
        QAccessible::queryAccessibleInterface(Enfant<QLineEdit>(*form, "EditBidon"));
    ASSERT_NE(bidon, nullptr);
    // Screen readers are told the catcher is invisible.
    EXPECT_TRUE(bidon->state().invisible);

    // The cases show a lower limit of 320 nm. "1200" becomes 120 because the spin box refuses the
    // fourth digit, and 120, like "5", is raised to 320 when the wavelength is confirmed.
    const struct { const char* tape; const char* gotoAttendu; } cas[] = {
        {"530", "GOTO 530"}, {"1200", "GOTO 320"}, {"5", "GOTO 320"},   // "1200": the last 0 is refused
    };
    for (const auto& k : cas) {
        Enfant<TSpinEdit>(*form, "LambdaSE")->setFocus();
        // Ctrl+A selects the current value, so the typed digits replace it.
        QTest::keyClick(Enfant<TSpinEdit>(*form, "LambdaSE"), Qt::Key_A, Qt::ControlModifier);
        // Types into whatever holds focus, which may be the spin box's inner editor rather than
        // the spin box itself.
        QTest::keyClicks(QApplication::focusWidget(), k.tape);
        // Typing must not send focus to the catcher, or the next digit would be taken for the
        // space-bar step.
        EXPECT_TRUE(Enfant<TSpinEdit>(*form, "LambdaSE")->hasFocus()) << k.tape;
        EXPECT_EQ(form->EtatAcq(), eaReglageLambda);
        appareil.journal.clear();
        Enfant<QPushButton>(*form, "LambdaBtn")->click();
        EXPECT_EQ(appareil.journal, QStringList({k.gotoAttendu})) << k.tape;
        EXPECT_EQ(form->EtatAcq(), eaReglageZero);
    }
    // A step made with a button hands the space bar its catcher again.
    QTest::mouseClick(Enfant<QPushButton>(*form, "ZeroBtn"), Qt::LeftButton);
    EXPECT_TRUE(Enfant<QLineEdit>(*form, "EditBidon")->hasFocus());
}

// The window's Alt letters are unique and reach the wavelength, the duration and "Quitter".
// The peak of the last spectrum is offered, never imposed: Enter on it types it in the
// field, within the field's limits, and the wavelength is to be confirmed again.
TEST_F(Cinetique, PeakOfTheLastSpectrumIsOfferedAsTheWavelength)
{
    // The peak button is found before any peak exists and is expected hidden until the window is
    // shown with one.
    auto* pic = Enfant<QPushButton>(*form, "PicBtn");
    auto* lambda = Enfant<TSpinEdit>(*form, "LambdaSE");
    EXPECT_FALSE(pic->isVisible());
    appareil.pic = 528;
    // Activation makes the window ask the instrument for LambdaPic, and the button appears with
    // the 528 nm peak.
    form->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(form.get()));
    ASSERT_TRUE(pic->isVisible());
    EXPECT_EQ(pic->text(), "Pic : 528 nm");
    EXPECT_EQ(pic->accessibleName(), "Prendre la longueur d'onde du pic");
    EXPECT_EQ(lambda->Value(), 600);
    form->LambdaBtnClick();
    ASSERT_EQ(form->EtatAcq(), eaReglageZero);
    // Enter on the button puts 528 in the field and drops back to the wavelength step, even though
    // the wavelength had already been confirmed.
    QTest::keyClick(pic, Qt::Key_Return);
    EXPECT_EQ(lambda->Value(), 528);
    EXPECT_EQ(form->EtatAcq(), eaReglageLambda);
    // Hiding and showing again refreshes the offer. 5000 nm is beyond the field and is clamped to
    // its maximum when taken.
    appareil.pic = 5000;
    form->hide();
    form->show();
    pic->click();
    EXPECT_EQ(lambda->Value(), lambda->MaxValue());
    // With no peak, the next showing hides the button.
    appareil.pic.reset();
    form->hide();
    form->show();
    EXPECT_FALSE(pic->isVisible());
}

// The window's mnemonic letters are collected and must number at least 9, with no letter used
// twice.
TEST_F(Cinetique, KeyboardOnlySettingsWithMnemonics)
{
    form->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(form.get()));
    const QStringList lettres = Mnemoniques(*form);
    EXPECT_GE(lettres.size(), 9);
    EXPECT_EQ(QSet<QString>(lettres.begin(), lettres.end()).size(), lettres.size())
        << lettres.join(' ').toStdString();

    // Alt+L reaches the wavelength field, Alt+D the duration field and Alt+Q the "Quitter" button.
    QTest::keyClick(form.get(), Qt::Key_L, Qt::AltModifier);
    EXPECT_TRUE(Enfant<TSpinEdit>(*form, "LambdaSE")->hasFocus());
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(QApplication::focusWidget(), "450");
    QTest::keyClick(form.get(), Qt::Key_D, Qt::AltModifier);
    EXPECT_TRUE(Enfant<QLineEdit>(*form, "DureeEdit")->hasFocus());
    // Moving focus away commits the 450 typed into the wavelength field.
    EXPECT_EQ(Enfant<TSpinEdit>(*form, "LambdaSE")->Value(), 450);
    QTest::keyClick(Enfant<QLineEdit>(*form, "DureeEdit"), Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(Enfant<QLineEdit>(*form, "DureeEdit"), "1h30");
    QTest::keyClick(Enfant<QLineEdit>(*form, "DureeEdit"), Qt::Key_Return);
    EXPECT_EQ(form->Cinetique.DureeMesure, 3630);     // the parser reads 1 h and 30 s
    // Tab never lands on the space-bar catcher.
    for (QWidget* w = form->nextInFocusChain(); w != form.get(); w = w->nextInFocusChain()) {
        if (w == Enfant<QLineEdit>(*form, "EditBidon")) {
            EXPECT_FALSE(w->focusPolicy() & Qt::TabFocus);
        }
    }
    QTest::keyClick(form.get(), Qt::Key_Q, Qt::AltModifier);
    // The close comes after the button's animated click, so the test waits for it rather than
    // checking at once.
    EXPECT_TRUE(QTest::qWaitFor([&] { return !form->isVisible(); }));     // after the click animation
}

TEST_F(Cinetique, NothingIsCutAtTheDefaultOrMinimumSizeOrAt1024x768)
{
    // An empty list means no control is cut at any of the sizes the helper tries.
    EXPECT_EQ(CoupesAuxTaillesLimites(*form), QStringList());
}

// French locale: the field shows a typed '.' as ',' and the parser reads minutes, seconds and h:mm
// forms.
TEST_F(Cinetique, DurationTypedFromTheKeyboard)
{
    QLineEdit* duree = Enfant<QLineEdit>(*form, "DureeEdit");
    QStatusBar* barre = Enfant<QStatusBar>(*form, "BarreEtat");
    // From the keyboard alone: select all, type a form the parser reads.
    const LocaleFixe francais(QLocale::French, QLocale::France);
    const auto tape = [&](const char* texte) {
        duree->setFocus();
        QTest::keyClick(duree, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(duree, texte);
    };
    // 0.5 min is 30 s, which at Δt 3 s is 10 readings, NbreMax 10. Return rewrites the field as
    // hh:mm:ss.
    tape("0.5 min");
    EXPECT_EQ(duree->text(), "0,5 min");
    QTest::keyClick(duree, Qt::Key_Return);
    EXPECT_EQ(form->Cinetique.DureeMesure, 30);
    EXPECT_EQ(form->Cinetique.NbreMax, 10);
    EXPECT_EQ(duree->text(), "00:00:30");
    tape("5:00");
    // The keypad Enter commits just as Return does.
    QTest::keyClick(duree, Qt::Key_Enter);
    EXPECT_EQ(form->Cinetique.DureeMesure, 300);
    EXPECT_EQ(duree->text(), "00:05:00");
    // A refused character is dropped with a hint; an unfinished form is put back.
    barre->clearMessage();
    // The 'x' is refused and dropped, and the status bar shows the duration hint.
    tape("1:x");
    EXPECT_EQ(duree->text(), "1:");
    EXPECT_EQ(barre->currentMessage(), IndicationDuree);
    barre->clearMessage();
    // "1:" is left unfinished, so Return puts back the last valid duration, 300 s, and shows the
    // hint again.
    QTest::keyClick(duree, Qt::Key_Return);
    EXPECT_EQ(duree->text(), "00:05:00");
    EXPECT_EQ(form->Cinetique.DureeMesure, 300);
    EXPECT_EQ(barre->currentMessage(), IndicationDuree);
}

TEST_F(Cinetique, IntervalAndDurationControls)
{
    QLineEdit* duree = Enfant<QLineEdit>(*form, "DureeEdit");
    const QLabel* deltat = Enfant<QLabel>(*form, "LabelDeltat");
    // 3 s is already the lowest interval, so the down click changes nothing and the label keeps
    // its text.
    form->DeltatSBDownClick();
    EXPECT_EQ(form->Cinetique.DeltatMesure, 3);
    EXPECT_EQ(deltat->text(), "Dt=3 s");    // nothing changed, nothing redone

    duree->setText("20");
    form->DureeEditExit();
    // The duration never goes below ten intervals, so 20 s at Δt 3 becomes 30. The time axis
    // follows, with maximum 30.
    EXPECT_EQ(form->Cinetique.DureeMesure, 30);     // 20 s at 3 s is raised to ten intervals
    EXPECT_EQ(duree->text(), "00:00:30");
    EXPECT_EQ(form->Cinetique.Graphe.mondeX.maxi, 30);

    duree->setText("120");
    form->DureeEditExit();
    // Each click's expected duration and NbreMax. The duration steps through 500, 200, 100, 50 and
    // 30 and stops at 30, ten intervals of 3 s. Raising Δt to 4 and then 5 pushes the duration to
    // 40 and then 50, keeping ten intervals.
    const struct { void (TCinetiqueForm::*clic)(); int duree, nbre; } suite[] = {
        {&TCinetiqueForm::DureeSpinUpClick, 500, 150},
        {&TCinetiqueForm::DureeSpinDownClick, 200, 60},
        {&TCinetiqueForm::DureeSpinDownClick, 100, 30},
        {&TCinetiqueForm::DureeSpinDownClick, 50, 16},
        {&TCinetiqueForm::DureeSpinDownClick, 30, 10},
        {&TCinetiqueForm::DureeSpinDownClick, 30, 10},
        {&TCinetiqueForm::DeltatSBUpClick, 40, 10},
        {&TCinetiqueForm::DeltatSBUpClick, 50, 10},
    };
    for (const auto& k : suite) {
        (form.get()->*k.clic)();
        EXPECT_EQ(form->Cinetique.DureeMesure, k.duree);
        EXPECT_EQ(form->Cinetique.NbreMax, k.nbre) << k.duree;
        EXPECT_EQ(duree->text(), TexteDuree(k.duree));
    }
    EXPECT_EQ(deltat->text(), "5 s");
    // Changing the settings never arms the alarm; only Start does.
    EXPECT_FALSE(form->Acquisition.Armee()) << "nothing is due before Start";
}

// heure is a fraction of a day, so the second start, (86400 − 60)/86400, is one minute before
// midnight. The 120 s run crosses midnight and must still step its times by 3 s.
TEST_F(Cinetique, TwoMinuteRunAtThreeSecondsGives42PointsAlsoAcrossMidnight)
{
    for (const double debut : {0.5, (86400.0 - 60) / 86400}) {
        horloge.heure = debut;
        Prepare();
        Lance();
        SCOPED_TRACE(debut);
        EXPECT_EQ(form->EtatAcq(), eaTerminee);
        ASSERT_EQ(form->Cinetique.Graphe.NbrePoints, 42);
        ASSERT_EQ(appareil.rendues.size(), 42);
        for (int i = 0; i < 42; ++i) {
            // Times are exact multiples of Δt because each tick moves the clock by exactly Δt.
            EXPECT_EQ(form->Cinetique.Graphe.valeurX[i], 3 * i);
            EXPECT_EQ(form->Cinetique.Graphe.valeurY[i], appareil.rendues[i]);
        }
        EXPECT_FALSE(form->Acquisition.Armee());
        // A finished run offers reset, save, quit and the tool-bar blank.
        EXPECT_EQ(Visibles(), QStringList({"RàZ", "Sauver", "Quitter", "Zéro/Blanc"}));
        // The absorbance panel shows the last reading with three decimals in the current locale.
        EXPECT_EQ(Enfant<QLabel>(*form, "PanelAbs")->text(),
                  QLocale().toString(appareil.rendues.last(), 'f', 3));
        appareil.rendues.clear();
        // Reset clears the points and returns to waiting, so the next case's Lance can start
        // without a new wavelength or blank.
        form->ResetBtnClick();
        EXPECT_EQ(form->EtatAcq(), eaAttente);
        EXPECT_EQ(form->Cinetique.Graphe.NbrePoints, 0);
    }
}

// Stop discards a run of 6 or 10 points, going back to waiting, and keeps one of 11 as finished.
// These numbers hold at the default 120 s duration.
TEST_F(Cinetique, StopDiscardsShortRunsOnly)
{
    const struct { int points; TEtatAcquisition apres; int gardes; } cas[] = {
        {6, eaAttente, 0}, {11, eaTerminee, 11}, {10, eaAttente, 0},
    };
    Prepare();
    for (const auto& k : cas) {
        appareil.origine = horloge.ms;
        form->StartBtnClick();
        // Start took one reading, so points − 1 ticks bring the graph to the wanted count.
        Ticks(k.points - 1);
        ASSERT_EQ(form->Cinetique.Graphe.NbrePoints, k.points);
        form->StopBtnClick();
        EXPECT_EQ(form->EtatAcq(), k.apres) << k.points;
        EXPECT_EQ(form->Cinetique.Graphe.NbrePoints, k.gardes) << k.points;
        // A kept run must be reset before the next Start.
        if (k.apres == eaTerminee)
            form->ResetBtnClick();
    }
}

TEST_F(Cinetique, FailedReadingsAddNothingAndNeverEndTheRun)
{
    Prepare();
    // Every reading now fails. A failed reading adds no point and never ends the run.
    appareil.absorbance = [](double) { return PasDeValeur(); };
    // 100 ticks of 3 s are 300 s, well past the 120 s duration, yet the run is still going.
    Lance(100);     // 300 s of failures on a 120 s run
    EXPECT_EQ(form->EtatAcq(), eaEnCours);
    EXPECT_EQ(form->Cinetique.Graphe.NbrePoints, 0);
    form->StopBtnClick();
    EXPECT_EQ(form->EtatAcq(), eaAttente);
}

TEST_F(Cinetique, TicksDuringAReadingAreSkippedAndLateReadingsGoToTheirOwnRunOnly)
{
    Prepare();
    int imbriquees = 0;
    // A tick that falls due during the exchange must be skipped: the hook runs once and only one
    // value is read. The reading indicator is visible during the exchange.
    appareil.pendant = [&] {
        ++imbriquees;
        form->Acquisition.LectureDue();     // a tick falling due inside the exchange
        EXPECT_TRUE(Enfant<QWidget>(*form, "LectureS")->isVisible());
    };
    form->StartBtnClick();
    EXPECT_EQ(imbriquees, 1);
    EXPECT_EQ(appareil.rendues.size(), 1);
    EXPECT_FALSE(Enfant<QWidget>(*form, "LectureS")->isVisible());
    form->StopBtnClick();

    // Clicks handled while a reading waits for its reply, after `avant` points.
    const struct { const char* nom; int avant; std::function<void()> clics; TEtatAcquisition apres; int points; } cas[] = {
        {"short run stopped", 1, [&] { form->StopBtnClick(); }, eaAttente, 0},
        {"long run stopped", 11, [&] { form->StopBtnClick(); }, eaTerminee, 12},
        {"stopped then RàZ", 11, [&] { form->StopBtnClick(); form->ResetBtnClick(); }, eaAttente, 0},
        {"discarded and restarted", 1, [&] { form->StopBtnClick(); form->StartBtnClick(); }, eaEnCours, 0},
    };
    for (const auto& k : cas) {
        appareil.pendant = nullptr;
        form->StartBtnClick();
        // Start took the first point, so avant − 1 ticks complete the points before the late
        // reading.
        Ticks(k.avant - 1);
        appareil.pendant = k.clics;
        Ticks(1);
        appareil.pendant = nullptr;
        EXPECT_EQ(form->EtatAcq(), k.apres) << k.nom;
        EXPECT_EQ(form->Cinetique.Graphe.NbrePoints, k.points) << k.nom;
        if (k.points > 0) {
            EXPECT_EQ(form->Cinetique.Graphe.valeurX[k.points - 1], 3 * (k.points - 1)) << k.nom;
        }
        // Stop and reset bring every case back to waiting for the next Start.
        form->StopBtnClick();
        form->ResetBtnClick();
        ASSERT_EQ(form->EtatAcq(), eaAttente);
    }

    // The blank from the tool bar is refused while a reading waits for its reply.
    appareil.pendant = [&] { form->ZeroBtnBisClick(); };
    form->StartBtnClick();
    EXPECT_EQ(dialogues.bips, 1);
    EXPECT_EQ(appareil.journal.count("BLANC"), 1);
}

TEST_F(Cinetique, MarkerKeepsTheTimeOfTheClickWhileTheBoxStaysOpen)
{
    Prepare();
    form->StartBtnClick();
    // The 36 s reading is taken, then the clock moves to 37 s, the moment of the first marker
    // click.
    horloge.Avance(36000);
    form->Acquisition.LectureDue();
    horloge.Avance(1000);       // 37 s
    // The box stays open 10 s while readings go on.
    struct Boite : TDialoguesScript
    {
        std::function<void()> ouverte;
        bool Saisie(const QString& t, const QString& i, QString& v) override
        {
            ouverte();
            return TDialoguesScript::Saisie(t, i, v);
        }
    } boite;
    // The timer comes at each due time: 39, 42, 45, 48 and 51 s.
    boite.ouverte = [&] {
        for (int i = 0; i < 5; ++i) {
            horloge.Avance(i == 0 ? 2000 : 3000);
            form->Acquisition.LectureDue();
        }
    };
    // The first box answers "ajout"; the second is cancelled.
    boite.Repond(true, "ajout");
    boite.Repond(false);
    form->RepereBtnClick();
    boite.ouverte = [] {};
    // The hook is now empty, so the second marker is placed at the current 51 s.
    form->RepereBtnClick();     // cancelled: placed all the same, without a text
    // Points the window back at the fixture's scripted dialogs before boite is destroyed at the
    // end of the test.
    SetDialogues(&dialogues);
    EXPECT_EQ(boite.questions,
              QStringList({"Création d'un repère|Signification", "Création d'un repère|Signification"}));
    ASSERT_EQ(form->Cinetique.Graphe.ListeRepere.size(), 2u);
    // The marker keeps 37 s, the time of the click, not the 51 s reached when the box closed.
    EXPECT_EQ(form->Cinetique.Graphe.ListeRepere[0].Valeur, 37);
    EXPECT_EQ(form->Cinetique.Graphe.ListeRepere[0].Text, "ajout");
    EXPECT_EQ(form->Cinetique.Graphe.ListeRepere[1].Valeur, 51);
    EXPECT_EQ(form->Cinetique.Graphe.ListeRepere[1].Text, "");
    // Readings at 0, 36, 39, 42, 45, 48 and 51 s make 7 points.
    EXPECT_EQ(form->Cinetique.Graphe.NbrePoints, 7);
}

TEST_F(Cinetique, EndOfRunRescale)
{
    // For each case, the time axis returns to 0–120 and the absorbance axis starts at 0. Its top
    // is 1.0 when the largest reading is 0.35, 1.8 when it is 1.8, and 2.5 when only two readings
    // succeed.
    const struct { const char* nom; std::function<double(double)> a; int points; double maxY; } cas[] = {
        {"largest 0.35", [](double t) { return 0.35 - t / 1000; }, 42, 1.0},
        {"largest 1.8", [](double t) { return t == 60 ? 1.8 : 0.9; }, 42, 1.8},
        {"two points", [](double t) { return t == 0 || t > 120 ? 0.4 : PasDeValeur(); }, 2, 2.5},
    };
    // Prepared once; each case's Lance resets the origin and each reset returns to waiting.
    Prepare();
    for (const auto& k : cas) {
        appareil.absorbance = k.a;
        Lance();
        EXPECT_EQ(form->EtatAcq(), eaTerminee) << k.nom;
        EXPECT_EQ(form->Cinetique.Graphe.NbrePoints, k.points) << k.nom;
        EXPECT_EQ(form->Cinetique.Graphe.mondeX.mini, 0) << k.nom;
        EXPECT_EQ(form->Cinetique.Graphe.mondeX.maxi, 120) << k.nom;
        EXPECT_EQ(form->Cinetique.Graphe.mondeY.mini, 0) << k.nom;
        EXPECT_EQ(form->Cinetique.Graphe.mondeY.maxi, k.maxY) << k.nom;
        form->ResetBtnClick();
    }
}

TEST_F(Cinetique, AFullTableEndsTheRunWithAMessage)
{
    // 50000 s far exceeds what the table holds, so the run ends on a full table instead of on its
    // duration.
    Enfant<QLineEdit>(*form, "DureeEdit")->setText("50000");
    form->DureeEditExit();
    Prepare();
    Lance(3000);
    EXPECT_EQ(form->EtatAcq(), eaTerminee);
    // The table takes 2049 points; the last one is at 2048 × 3 = 6144 s.
    EXPECT_EQ(form->Cinetique.Graphe.NbrePoints, 2049);
    EXPECT_EQ(form->Cinetique.Graphe.valeurX[2048], 6144);
    // The full table is reported with one message.
    EXPECT_EQ(dialogues.messages, QStringList({TCinetiqueForm::MessageTablePleine}));
}

TEST_F(Cinetique, ClosingAsksSauvegardeOnlyForAnUnsavedFinishedRun)
{
    // A 500 s duration, so 50 points do not reach the end of the run.
    Enfant<QLineEdit>(*form, "DureeEdit")->setText("500");
    form->DureeEditExit();
    Prepare();
    form->StartBtnClick();
    Ticks(49);
    // The scripted answer is queued before the close that asks for it.
    dialogues.Repond(false);                // "Sauvegarde": No
    form->close();
    EXPECT_EQ(dialogues.questions, QStringList({"Sauvegarde"}));
    // After the close, the run is finished with its 50 points and the alarm is disarmed.
    EXPECT_EQ(form->EtatAcq(), eaTerminee);
    EXPECT_EQ(form->Cinetique.Graphe.NbrePoints, 50);
    EXPECT_FALSE(form->isVisible());
    EXPECT_FALSE(form->Acquisition.Armee());

    // Still unsaved: asked again, and Yes saves to the checked destination.
    form->show();
    // The clipboard is now checked as a destination, so the Yes answer below saves there.
    Enfant<QAction>(*form, "ClipM")->setChecked(true);
    dialogues.Repond(true);
    form->close();
    EXPECT_EQ(dialogues.questions, QStringList({"Sauvegarde", "Sauvegarde"}));
    EXPECT_TRUE(form->DejaSauve());
    // Five header lines, 50 points, and an empty last element after the final CRLF.
    EXPECT_EQ(LitPressePapier().split("\r\n").size(), 5 + 50 + 1);

    // After a copy to the clipboard nothing is asked.
    form->show();
    // Choosing the clipboard from the menu copies at once and counts as saved, so the next close
    // asks nothing.
    form->KurvalisMClick(Enfant<QAction>(*form, "ClipM"));
    form->close();
    EXPECT_EQ(dialogues.questions.size(), 2);

    // "Quitter" returns the main window to spectrum mode first.
    form->show();
    form->ExitItemClick();
    // "Quitter" sends mode 0 to the instrument before the window closes.
    EXPECT_EQ(appareil.journal.last(), "MODE 0");
    EXPECT_FALSE(form->isVisible());
}

// Two up clicks take Δt from 3 to 5 s. At the 120 s duration that gives Nombre = 24.
TEST_F(Cinetique, SettingsWrittenAtCloseAreReadAtTheNextCreation)
{
    Enfant<TSpinEdit>(*form, "LambdaSE")->SetValue(450);
    form->DeltatSBUpClick();
    form->DeltatSBUpClick();
    Enfant<QAction>(*form, "ClipM")->setChecked(true);
    form->close();
    const QByteArray ini = Reglages();
    // The settings file uses CRLF lines and these section and key names, checked as exact byte
    // runs.
    for (const char* ligne : {"[Save]\r\nKurvalis=0\r\nClip=1\r\nFile=0\r\n",
                              "[Cinetique]\r\nLambda=450\r\nDeltat=5\r\nNombre=24\r\n"})
        EXPECT_TRUE(ini.contains(ligne)) << ligne << "\n" << ini.toStdString();

    // A new window reads back the wavelength, interval, count and destination.
    Cree();
    EXPECT_EQ(Enfant<TSpinEdit>(*form, "LambdaSE")->Value(), 450);
    EXPECT_EQ(Enfant<QLabel>(*form, "LabelDeltat")->text(), "Dt=5 s");
    EXPECT_EQ(form->Cinetique.NbreMax, 24);
    EXPECT_TRUE(Enfant<QAction>(*form, "ClipM")->isChecked());
    EXPECT_FALSE(Enfant<QAction>(*form, "KurvalisM")->isChecked());
    // The save button takes the icon of the checked destination.
    EXPECT_EQ(Enfant<QToolButton>(*form, "SaveBtn")->icon().cacheKey(),
              Enfant<QAction>(*form, "ClipM")->icon().cacheKey());
}

// No fixture here: the instrument is also a main window with a status bar. The test checks that
// the kinetics window shows long hints in its own bar and leaves the instrument's bar empty.
TEST(CinetiqueIndications, LongHintsShowInTheWindowsOwnStatusBarNotTheInstruments)
{
    QTemporaryDir dossier;
    DossierDonnees = dossier.path() + '/';
    NouveauSpectro();
    THorlogeFactice horloge;
    TDialoguesScript dialogues;
    struct Principale : QMainWindow, TAppareilFactice
    {
        // statusBar() creates the bar now, so there is a bar to check stays empty.
        explicit Principale(THorlogeFactice& h) : TAppareilFactice(h) { statusBar(); }
    } principale(horloge);
    TCinetiqueForm form(principale);
    for (const auto& [bouton, longue] :
         {std::pair<QWidget*, QString>{Enfant<QToolButton>(form, "StopBtn"),
                                       "Arrêt de l'acquisition"},
          {Enfant<QPushButton>(form, "StartBtn"), "Lance l'acquisition"}}) {
        // Sends the status-tip event directly, as hovering over the button would.
        QStatusTipEvent survol(bouton->statusTip());
        QCoreApplication::sendEvent(bouton, &survol);
        EXPECT_EQ(Enfant<QStatusBar>(form, "BarreEtat")->currentMessage(), longue);
        EXPECT_TRUE(principale.statusBar()->currentMessage().isEmpty());
    }
    // Cleared by hand, since this test has no TearDown.
    DossierDonnees.clear();
}

// A finished run of 6 points with two markers, saved or sent in each of the three ways.
class Sauvegarde : public Cinetique
{
protected:
    // The companion exchange folder, named through KELVOR_DDE_DIR before the window exists.
    QTemporaryDir dde;
    TConstanteDlg dlg;
    std::unique_ptr<TFormDDE> formDDE;

    void SetUp() override
    {
        // Set before the base SetUp creates the window, so both the window and the companion end
        // use this folder.
        qputenv("KELVOR_DDE_DIR", dde.path().toUtf8());
        Cinetique::SetUp();
        formDDE = std::make_unique<TFormDDE>();
        formDDE->ServiceApplication = QStringLiteral("kurvalis.exe");
        // Never launches the companion application, and never waits for one.
        formDDE->Lanceur = [](const QString&) { return false; };
        formDDE->Attente = [](int) {};
        formDDE->ConstanteDlg = &dlg;
        // This comment is written into saved files and sent blocks, non-ASCII letter included,
        // which checks the text encoding.
        Enfant<QLineEdit>(dlg, "CommEdit")->setText(QStringLiteral("essai é"));
        form->FormDDE = formDDE.get();

        const double valeurs[] = {0.5, 0.4567, 0.3, 0.00001234, 2, -0.125};
        // Picks values[t / 3], so the readings at 0, 3, … 15 s take the six values in order.
        // Reading at t = 18 s or later would run past the array.
        appareil.absorbance = [valeurs](double t) { return valeurs[int(t) / 3]; };
        // 30 s at Δt 3 s gives NbreMax 10.
        Enfant<QLineEdit>(*form, "DureeEdit")->setText("30");
        form->DureeEditExit();
        Prepare();
        form->StartBtnClick();
        // Readings at 3 and 6 s, then a marker at 7 s with text "ajout".
        Ticks(2);
        horloge.Avance(1000);
        dialogues.Repond(true, QStringLiteral("ajout"));
        form->RepereBtnClick();     // 7 s
        horloge.Avance(2000);
        // The 9 s reading, then a marker at 10 s with no text, because the box is cancelled.
        form->Acquisition.LectureDue();
        horloge.Avance(1000);
        dialogues.Repond(false);
        form->RepereBtnClick();     // 10 s, no text
        horloge.Avance(2000);
        // The 12 s reading, then one tick for 15 s, giving six points.
        form->Acquisition.LectureDue();
        Ticks(1);
        // Six points out of at most ten are kept, so the run is finished instead of discarded.
        form->StopBtnClick();       // 6 points of at most 10: kept
        ASSERT_EQ(form->EtatAcq(), eaTerminee);
        ASSERT_EQ(form->Cinetique.Graphe.NbrePoints, 6);
        // Cleared so each test counts only its own questions.
        dialogues.questions.clear();
    }
    void TearDown() override
    {
        // The window goes before the object it points to through FormDDE.
        form.reset();
        formDDE.reset();
        qunsetenv("KELVOR_DDE_DIR");
        Cinetique::TearDown();
    }
    static QByteArray Lit(const QString& nom)
    {
        QFile f(nom);
        // A missing file returns "(absent)", which can never equal the expected contents.
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("(absent)");
    }
    // The executable path, which saved files and sent blocks record as the acquisition program.
    QByteArray Exe() const { return QCoreApplication::applicationFilePath().toUtf8(); }
};

TEST_F(Sauvegarde, FileInBothLayoutsByteForByte)
{
    const LocaleFixe francais(QLocale::French, QLocale::France);
    // Only the file destination is checked, so Save opens the file dialog.
    Enfant<QAction>(*form, "FileM")->setChecked(true);
    const QString kv3 = dossier.filePath("run.Kv3");
    const QString txt = dossier.filePath("run.txt");
    dialogues.Repond(true, kv3);
    dialogues.Repond(true, txt);
    // The ".Kv3" name chooses the first layout, mixed case included; the ".txt" name chooses the
    // second.
    form->SaveBtnClick();
    EXPECT_TRUE(form->FormatKV3());
    form->SaveBtnClick();
    EXPECT_FALSE(form->FormatKV3());
    EXPECT_EQ(form->NomFichierData(), txt);
    EXPECT_TRUE(form->DejaSauve());
    EXPECT_EQ(dialogues.questions, QStringList({"Sauvegarde données", "Sauvegarde données"}));

    // The first layout: a header line, blocks for variable names, units and meanings, acquisition
    // program, comment, then values and markers. Numbers use the locale's decimal comma and an E
    // exponent; markers are time, a tab and text.
    const QByteArray attenduKv3 =
        "MERIDANE KURVALIS WINDOWS 1.0\r\n"
        "\xA3" "2 NOM VAR\r\nt\r\nA\r\n"
        "\xA3" "2 UNITE VAR\r\ns\r\n\r\n"
        "\xA3" "2 SIGNIF VAR\r\ndur\xE9" "e\r\nAbsorbance\r\n"
        "\xA3" "1 ACQUISITION\r\n" + Exe() + "\r\n"
        "\xA3" "1 PAGE COMMENT\r\nessai \xE9\r\n"
        "&6 VALEUR VAR\r\n"
        "0 0,5\r\n3 0,4567\r\n6 0,3\r\n9 1,234E-05\r\n12 2\r\n15 -0,125\r\n"
        "&2 REPERE\r\n7\tajout\r\n10\t\r\n";
    EXPECT_EQ(Lit(kv3), attenduKv3);
    // The text layout starts with the window title. Its numbers use '.' even under the French
    // locale, and a REPERE block follows a blank line.
    const QByteArray attenduTxt =
        "Cin\xE9tique avec Kelvor 5100\r\n"
        "t\tA\r\ns\t\r\n"
        "0\t0.5\r\n3\t0.4567\r\n6\t0.3\r\n9\t1.234E-05\r\n12\t2\r\n15\t-0.125\r\n"
        "\r\nREPERE\r\n7\tajout\r\n10\t\r\n";
    EXPECT_EQ(Lit(txt), attenduTxt);
}

TEST_F(Sauvegarde, AFileThatCannotBeWrittenIsReportedAndStaysUnsaved)
{
    Enfant<QAction>(*form, "FileM")->setChecked(true);
    // The file lies in a folder that does not exist, so writing fails.
    dialogues.Repond(true, dossier.filePath("absent/run.kv3"));
    form->SaveBtnClick();
    EXPECT_EQ(dialogues.messages, QStringList({"Erreur d'écriture du fichier"}));
    EXPECT_FALSE(form->DejaSauve());
    // Answers the close's question with No, so the run stays unsaved.
    dialogues.Repond(false);    // so closing still offers to save
    form->close();
    EXPECT_EQ(dialogues.questions.last(), "Sauvegarde");

    // Cancelling the save dialog writes nothing and adds no message.
    dialogues.Repond(false);    // save dialog cancelled: nothing written, nothing changed
    form->SaveBtnClick();
    EXPECT_FALSE(form->DejaSauve());
    EXPECT_EQ(dialogues.messages.size(), 1);
}

TEST_F(Sauvegarde, CompanionAsNewFileThenNewPageThenClipboard)
{
    TCompagnon compagnon;
    // The companion end must be listening, or nothing sent could be received.
    ASSERT_TRUE(compagnon.ecoute);
    // The companion's parameter dialog, cancelled: nothing is sent and the run stays unsaved.
    dialogues.RepondDialogue(false, {});    // parameter dialog cancelled: nothing sent
    form->SaveBtnClick();
    EXPECT_FALSE(form->DejaSauve());
    dialogues.RepondDialogue(true, {});
    form->SaveBtnClick();
    EXPECT_TRUE(form->DejaSauve());
    ASSERT_TRUE(compagnon.Attend(1));
    // The block sent: program path, a title line, the comment, names, units, the six points, the
    // markers block, and an empty element after the final CRLF.
    const QStringList bloc = compagnon.recus[0].pressePapier.split("\r\n");
    ASSERT_EQ(bloc.size(), 15);
    EXPECT_EQ(bloc[0], QCoreApplication::applicationFilePath());
    EXPECT_TRUE(bloc[1].startsWith("Cinétique  "));
    EXPECT_EQ(bloc.mid(2), QStringList({"essai é", "t\tA", "s\t", "0\t0.5", "3\t0.4567", "6\t0.3",
                                        "9\t1.234E-05", "12\t2", "15\t-0.125", "&2 REPERE",
                                        "7\tajout", "10\t", ""}));

    // A second run sent to the companion goes as CLIP|ADD, a new page, after the first run's
    // CLIP|LOAD.
    form->ResetBtnClick();
    appareil.absorbance = [](double) { return 0.2; };
    Lance();
    EXPECT_FALSE(form->DejaSauve());
    dialogues.RepondDialogue(true, {});
    form->SaveBtnClick();
    ASSERT_TRUE(compagnon.Attend(2));
    EXPECT_EQ(compagnon.Macros(), QList<QByteArray>({"CLIP|LOAD", "CLIP|ADD"}));
    // Three parameter dialogs in all: the cancelled one and the two accepted.
    EXPECT_EQ(dialogues.questions.size(), 3);

    // Picking the clipboard copies at once, asks nothing and stays the destination.
    form->ResetBtnClick();
    Lance();
    // Choosing the clipboard copies the new run at once, moves the checked destination to it, and
    // sends nothing to the companion.
    form->KurvalisMClick(Enfant<QAction>(*form, "ClipM"));
    EXPECT_TRUE(Enfant<QAction>(*form, "ClipM")->isChecked());
    EXPECT_FALSE(Enfant<QAction>(*form, "KurvalisM")->isChecked());
    EXPECT_TRUE(form->DejaSauve());
    EXPECT_EQ(dialogues.questions.size(), 3);
    const QStringList copie = LitPressePapier().split("\r\n");
    EXPECT_EQ(copie.size(), 5 + 12 + 1);
    // The first point of the constant 0.2 run, after the five header lines.
    EXPECT_EQ(copie[5], "0\t0.2");
    EXPECT_EQ(compagnon.recus.size(), 2);
}

TEST_F(Sauvegarde, NoDestinationCheckedSavesNothing)
{
    // With the companion unchecked no destination is left, so Save asks nothing and saves nothing.
    Enfant<QAction>(*form, "KurvalisM")->setChecked(false);
    form->SaveBtnClick();
    EXPECT_TRUE(dialogues.questions.isEmpty());
    EXPECT_FALSE(form->DejaSauve());
}

// Ctrl+S is "Sauver", as in the spectrum window; without the companion link "vers
// Kurvalis" shows no dialog and sends nothing.
TEST_F(Sauvegarde, ControlSSavesAndWithoutTheLinkNothingGoesToKurvalis)
{
    form->show();
    form->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(form.get()));
    // Without FormDDE there is no companion link, so Ctrl+S with the companion checked shows no
    // dialog and sends nothing.
    form->FormDDE = nullptr;
    // A known clipboard content proves the first Ctrl+S left it untouched.
    CopiePressePapier(QStringLiteral("avant"));
    QTest::keyClick(form.get(), Qt::Key_S, Qt::ControlModifier);
    EXPECT_TRUE(dialogues.questions.isEmpty());
    EXPECT_FALSE(form->DejaSauve());
    EXPECT_EQ(LitPressePapier(), "avant");

    Enfant<QAction>(*form, "ClipM")->setChecked(true);
    QTest::keyClick(form.get(), Qt::Key_S, Qt::ControlModifier);
    EXPECT_TRUE(form->DejaSauve());
    const QStringList copie = LitPressePapier().split("\r\n");
    EXPECT_EQ(copie.value(0), QCoreApplication::applicationFilePath());
    EXPECT_EQ(copie.value(2), "") << "no parameter dialog: no comment";
    EXPECT_EQ(copie.value(5), "0\t0.5");
}

// ------------------------------------------------------------------ rate-law analysis

namespace {

QLabel* Resultats(QWidget& fenetre)
{
    // Finds the results label by its accessible name and returns nullptr when there is none.
    for (QLabel* l : fenetre.findChildren<QLabel*>())
        if (l->accessibleName() == "Analyse cinétique")
            return l;
    return nullptr;
}

// A blue pixel of the fitted curve within a few rows of (x, y).
bool CourbeBleue(const QImage& image, qint32 x, qint32 y)
{
    // Scans a seven-row band around y in column x for a pixel high in blue and low in red,
    // allowing for rounding and line width.
    for (qint32 dy = -3; dy <= 3; ++dy) {
        const QRgb p = image.pixel(x, y + dy);
        if (qBlue(p) > 150 && qRed(p) < 80)
            return true;
    }
    return false;
}

} // namespace

TEST_F(Cinetique, FinishedRunIsAnalysedInThePanelWithTheBestCurveOverThePoints)
{
    Prepare();
    // The default 0.8·e^(−t/90) over 42 points; first order should win the comparison.
    Lance();    // 0.8·e^(−t/90), 42 points
    ASSERT_EQ(form->EtatAcq(), eaTerminee);
    EXPECT_TRUE(Enfant<QWidget>(*form, "PanneauAnalyse")->isVisible());
    QLabel* resultats = Resultats(*form);
    ASSERT_TRUE(resultats);
    const QString texte = resultats->accessibleDescription();
    // The accessible description repeats the visible text, so screen readers get the same results.
    EXPECT_EQ(texte, resultats->text());
    for (const char* morceau : {"Ordre 0 : k =", "Ordre 1 : k =", "Ordre 2 : k =", "s⁻¹", "t½ =",
                                "R² =", "Verdict : ordre 1 le plus probable",
                                "Vitesse initiale (5 points)"})
        EXPECT_TRUE(texte.contains(QString::fromUtf8(morceau))) << morceau;
    EXPECT_EQ(form->Analyse().nbrePoints, 42);
    // The first-order k must lie within 2% of 1/90 s⁻¹.
    EXPECT_NEAR(form->Analyse().Ajustement(oc1).k, 1 / 90.0, 0.02 / 90);

    // The fitted curve runs between the points, where no square covers it.
    qint32 xi, yi;
    // 46.5 s falls midway between the readings at 45 and 48 s, where no point marker hides the
    // curve.
    form->Cinetique.Graphe.WindowXY(46.5, 0.8 * std::exp(-46.5 / 90), xi, yi);
    EXPECT_TRUE(CourbeBleue(Enfant<TZoneImage>(*form, "Oscillo")->image, xi, yi));

    // Fixing A∞ at 0 and taking 8 points for the initial rate both update the text at once.
    Enfant<QCheckBox>(*form, "AInfZeroCB")->setChecked(true);
    Enfant<QSpinBox>(*form, "VitesseSE")->setValue(8);
    EXPECT_FALSE(form->Analyse().options.AInfLibre);
    EXPECT_TRUE(resultats->text().contains("A∞ fixé à 0"));
    EXPECT_TRUE(resultats->text().contains("Vitesse initiale (8 points)"));
    EXPECT_EQ(resultats->accessibleDescription(), resultats->text());

    // The linearised view: ln A against t, with its straight line.
    Enfant<QComboBox>(*form, "TraceCB")->setCurrentIndex(2);
    const Tgraphe& g = form->GrapheLineaire();
    EXPECT_EQ(g.mondeY.nom, "ln(A − A∞)");
    ASSERT_EQ(g.NbrePoints, 42);
    EXPECT_NEAR(g.valeurY[10], std::log(form->Cinetique.Graphe.valeurY[10]), 1e-12);
    // The straight line of the first-order fit: ln 0.8 − t/90, checked at 46.5 s.
    g.WindowXY(46.5, std::log(0.8) - 46.5 / 90, xi, yi);
    EXPECT_TRUE(CourbeBleue(Enfant<TZoneImage>(*form, "Oscillo")->image, xi, yi));
    // Over two minutes, and still ticked in seconds like its title "t(s)".
    EXPECT_GT(g.mondeX.maxi, 120);
    EXPECT_FALSE(g.mondeX.isDate);

    // A new run hides the panel and shows its points again.
    form->ResetBtnClick();
    EXPECT_FALSE(Enfant<QWidget>(*form, "PanneauAnalyse")->isVisible());
    form->StartBtnClick();
    // A new run puts the view selector back on its first entry.
    EXPECT_EQ(Enfant<QComboBox>(*form, "TraceCB")->currentIndex(), 0);
    form->StopBtnClick();
}

TEST_F(Cinetique, SpanBetweenMarkersOrDraggedOnTheGraph)
{
    // Flat until the reagent goes in at 30 s, first order after it.
    appareil.absorbance = [](double t) { return t < 30 ? 0.1 : 0.1 + 0.7 * std::exp(-(t - 30) / 40); };
    Prepare();
    appareil.origine = horloge.ms;
    form->StartBtnClick();
    for (int i = 1; i < 100 && form->EtatAcq() == eaEnCours; ++i) {
        horloge.Avance(3000);
        form->Acquisition.LectureDue();
        // Markers follow the readings at 30 s ("réactif") and 90 s ("fin"). With two markers the
        // list offers the whole run, the span between them, and the span from the last one to the
        // end.
        if (i == 10 || i == 30) {
            dialogues.Repond(true, i == 10 ? "réactif" : "fin");
            form->RepereBtnClick();
        }
    }
    ASSERT_EQ(form->EtatAcq(), eaTerminee);
    ASSERT_EQ(Enfant<QComboBox>(*form, "PlageCB")->count(), 3);
    EXPECT_EQ(Enfant<QComboBox>(*form, "PlageCB")->itemText(0), "Toute l'acquisition");
    EXPECT_EQ(Enfant<QComboBox>(*form, "PlageCB")->itemText(1), "Du « réactif » au « fin »");
    EXPECT_EQ(Enfant<QComboBox>(*form, "PlageCB")->itemText(2), "Du « fin » à la fin");

    Enfant<QComboBox>(*form, "PlageCB")->setCurrentIndex(1);
    EXPECT_EQ(form->Analyse().tDebut, 30);
    EXPECT_EQ(form->Analyse().tFin, 90);
    // From 30 to 90 s every 3 s gives 21 points.
    EXPECT_EQ(form->Analyse().nbrePoints, 21);
    EXPECT_EQ(TexteVerdict(form->Analyse()), "ordre 1 le plus probable");
    EXPECT_NEAR(form->Analyse().Ajustement(oc1).k, 1 / 40.0, 0.02 / 40);

    // A drag on the graph, each end midway between two readings.
    const auto glisse = [&](double t1, double t2) {
        qint32 x1, x2, y;
        form->Cinetique.Graphe.WindowXY(t1, 0.3, x1, y);
        form->Cinetique.Graphe.WindowXY(t2, 0.3, x2, y);
        QTest::mousePress(Enfant<TZoneImage>(*form, "Oscillo"), Qt::LeftButton, {}, QPoint(x1, y));
        QTest::mouseMove(Enfant<TZoneImage>(*form, "Oscillo"), QPoint((x1 + x2) / 2, y));
        QTest::mouseRelease(Enfant<TZoneImage>(*form, "Oscillo"), Qt::LeftButton, {},
                            QPoint(x2, y));
    };
    // Dragged right to left: the span is ordered anyway and shrinks to the readings inside it, 33
    // to 60 s, 10 points. It is added as a fourth list entry and selected.
    glisse(61.5, 31.5);
    ASSERT_EQ(Enfant<QComboBox>(*form, "PlageCB")->count(), 4);
    EXPECT_EQ(Enfant<QComboBox>(*form, "PlageCB")->currentIndex(), 3);
    EXPECT_TRUE(
        Enfant<QComboBox>(*form, "PlageCB")->currentText().startsWith("Sélection sur le graphe"));
    EXPECT_EQ(form->Analyse().tDebut, 33);
    EXPECT_EQ(form->Analyse().tFin, 60);
    EXPECT_EQ(form->Analyse().nbrePoints, 10);

    // Too few points: the panel says why.
    glisse(31.5, 40.5);
    EXPECT_FALSE(form->Analyse().valide);
    EXPECT_FALSE(form->Analyse().message.isEmpty());
    EXPECT_TRUE(Resultats(*form)->text().startsWith(form->Analyse().message));
    // A click is no span; the whole run is still one choice away.
    const QString courte = Enfant<QComboBox>(*form, "PlageCB")->currentText();
    // Half a second holds no reading, so no span is made: the entry and the selection stay as they
    // were.
    glisse(50, 50.5);
    EXPECT_EQ(Enfant<QComboBox>(*form, "PlageCB")->count(), 4);
    EXPECT_EQ(Enfant<QComboBox>(*form, "PlageCB")->currentText(), courte);
    Enfant<QComboBox>(*form, "PlageCB")->setCurrentIndex(0);
    EXPECT_EQ(form->Analyse().nbrePoints, 42);
}

// A run's file read back in a new window is a finished run, with what the file does not
// hold shown as unknown, and written again byte for byte in its own layout.
TEST_F(Sauvegarde, OpenedFileIsAFinishedRunWrittenAgainByteForByte)
{
    // French locale, so the first layout writes decimal commas that the reader must take back.
    const LocaleFixe francais(QLocale::French, QLocale::France);
    Enfant<QAction>(*form, "FileM")->setChecked(true);
    for (const QString& nom : {QStringLiteral("run.kv3"), QStringLiteral("run.txt")}) {
        SCOPED_TRACE(nom.toStdString());
        const QString fichier = dossier.filePath(nom);
        const QString copie = dossier.filePath("copie-" + nom);
        dialogues.Repond(true, fichier);
        form->SaveBtnClick();
        // A new window has no FormDDE set and a fresh parameter dialog, so the reopened run must
        // stand on the file alone.
        Cree();     // another session, with another parameter and no companion
        Enfant<QAction>(*form, "FileM")->setChecked(true);
        dialogues.proposes.clear();
        dialogues.Repond(true, fichier);
        form->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(form.get()));
        // Ctrl+O triggers the open button with an animated click, so the test waits for the
        // finished state.
        QTest::keyClick(form.get(), Qt::Key_O, Qt::ControlModifier);
        Attends([&] { return form->EtatAcq() == eaTerminee; });    // the button's animated click
        // The open dialog starts in the folder of the last data file saved.
        EXPECT_EQ(QFileInfo(dialogues.proposes.value(0)).absolutePath(), dossier.path())
            << "starts in the folder of the last data file";
        ASSERT_EQ(form->EtatAcq(), eaTerminee);
        // A run just read from its file has nothing left to save.
        EXPECT_FALSE(form->TravailNonSauve());
        ASSERT_EQ(form->Cinetique.Graphe.NbrePoints, 6);
        EXPECT_EQ(form->Cinetique.Graphe.valeurY[5], -0.125);
        EXPECT_EQ(form->Cinetique.Graphe.ListeRepere.size(), 2u);
        EXPECT_TRUE(form->Analyse().valide);
        // The file holds no wavelength, so an "unknown" label replaces the wavelength field.
        EXPECT_TRUE(Enfant<QWidget>(*form, "LambdaInconnue")->isVisible());
        EXPECT_FALSE(Enfant<QWidget>(*form, "LambdaSE")->isVisible());
        EXPECT_EQ(Enfant<QLabel>(*form, "LabelDeltat")->text(), "Δt : inconnu");
        TExperience e;
        form->Range(e);
        ASSERT_EQ(e.cinetiques.size(), 1u);
        // Stored for an experiment, the unknown wavelength is 0, the interval is empty and the
        // start time is invalid.
        EXPECT_EQ(e.cinetiques[0].lambda, 0);
        EXPECT_EQ(e.cinetiques[0].deltat, std::nullopt) << "an unknown Δt is not made up";
        EXPECT_FALSE(e.cinetiques[0].debut.isValid());

        dialogues.Repond(true, copie);
        form->SaveBtnClick();
        // Saved again in the same layout, the copy matches the opened file byte for byte.
        EXPECT_EQ(Lit(copie), Lit(fichier));
        // A new run sets its wavelength again.
        form->ResetBtnClick();
        EXPECT_TRUE(Enfant<QWidget>(*form, "LambdaSE")->isVisible());
        EXPECT_FALSE(Enfant<QWidget>(*form, "LambdaInconnue")->isVisible());
        // Puts the run back so the next pass saves it in the next layout; Δt stays unknown.
        form->Reprend(e);   // the run to save in the next layout
        EXPECT_EQ(Enfant<QLabel>(*form, "LabelDeltat")->text(), "Δt : inconnu");
        // The new window gets the companion end back for the following pass.
        form->FormDDE = formDDE.get();
    }
}

// Opening over a run not saved asks first, keeping it by default; a file the reader
// refuses is reported in its words and changes nothing.
TEST_F(Sauvegarde, OpeningAsksFirstAndAFileThatCannotBeReadChangesNothing)
{
    const QString beer = dossier.filePath("beer.txt");
    QFile f(beer);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // A header this reader does not accept, so reading fails with an error.
    f.write("Loi de Beer-Lambert 13/12/2026\r\nc\tA\r\n");
    f.close();
    const QString analyse = Resultats(*form)->text();
    // Opening over an unsaved run asks first, with Cancel as the cautious default; No stops before
    // the file dialog.
    dialogues.Repond(false);
    Enfant<QToolButton>(*form, "OuvrirBtn")->click();
    EXPECT_EQ(dialogues.boutons, QList<TDialogues::TBoutons>({TDialogues::bOkAnnulerPrudent}));
    EXPECT_EQ(dialogues.questions.size(), 1);
    for (const QString& nom : {beer, dossier.filePath("absent.kv3")}) {
        dialogues.questions.clear();
        dialogues.messages.clear();
        // Yes to the question, then the file name to the open dialog: two questions.
        dialogues.Repond(true);
        dialogues.Repond(true, nom);
        form->OuvrirClick();
        EXPECT_EQ(dialogues.questions.size(), 2);
        // The message shown is the reader's own error text for that file.
        EXPECT_EQ(dialogues.messages, QStringList({LitCinetique(nom).erreur}));
        EXPECT_FALSE(dialogues.messages.value(0).isEmpty());
        // A failed read leaves the points, the analysis and the unsaved state as they were.
        EXPECT_EQ(form->Cinetique.Graphe.NbrePoints, 6);
        EXPECT_EQ(Resultats(*form)->text(), analyse);
        EXPECT_TRUE(form->TravailNonSauve());
    }
}

// The run goes into an experiment with the span analysed and the A∞ choice, and comes back
// in a new window exactly so: same points, settings, span, choice and analysis, nothing to save.
TEST_F(Sauvegarde, ExperimentKeepsTheRunItsSpanAndChoiceAndReopensIt)
{
    // The list's second entry is the span from marker 7 to marker 10.
    const auto choisitListe = [&] { Enfant<QComboBox>(*form, "PlageCB")->setCurrentIndex(1); };
    // Selecting from 13 to 2.5 s is stored in order, as 2.5 to 13.
    const auto glisse = [&] { form->SelectionneTemps(13, 2.5); };
    for (const auto& [choix, plage] : {std::pair<std::function<void()>, TPlageExp>{choisitListe, {7, 10}},
                                       {glisse, {2.5, 13}}}) {
        choix();
        Enfant<QCheckBox>(*form, "AInfZeroCB")->setChecked(true);
        const QString analyse = Resultats(*form)->text();
        const int indice = Enfant<QComboBox>(*form, "PlageCB")->currentIndex();
        TExperience e;
        // Range replaces whatever the experiment held before with the window's single run.
        e.cinetiques.resize(2);     // what the window held before is replaced
        form->Range(e);
        ASSERT_EQ(e.cinetiques.size(), 1u);
        const TRunExp& run = e.cinetiques[0];
        EXPECT_EQ(run.t, std::vector<double>({0, 3, 6, 9, 12, 15}));
        EXPECT_EQ(run.a[3], 0.00001234);
        EXPECT_EQ(run.reperes, ListeReperes({{7, "ajout"}, {10, ""}}));
        EXPECT_EQ(run.lambda, 600);
        EXPECT_EQ(run.deltat, 3);
        EXPECT_EQ(run.duree, 30);
        // The stored span is the one chosen, whether it came from the list or from a drag.
        EXPECT_EQ(run.plage, plage);
        EXPECT_TRUE(run.aInfNul);

        // An earlier run of the experiment stays in it; the last one is shown.
        TExperience ouverte = e;
        // An empty earlier run placed first checks that Reprend shows the last run and leaves the
        // earlier one in the experiment.
        ouverte.cinetiques.insert(ouverte.cinetiques.begin(), TRunExp{});
        Cree();
        form->Reprend(ouverte);
        EXPECT_EQ(form->EtatAcq(), eaTerminee);
        EXPECT_FALSE(form->TravailNonSauve());
        EXPECT_EQ(Enfant<QComboBox>(*form, "PlageCB")->currentIndex(), indice);
        EXPECT_TRUE(Enfant<QCheckBox>(*form, "AInfZeroCB")->isChecked());
        EXPECT_EQ(Resultats(*form)->text(), analyse);
        EXPECT_EQ(Enfant<TSpinEdit>(*form, "LambdaSE")->Value(), 600);
        EXPECT_EQ(Enfant<QLineEdit>(*form, "DureeEdit")->text(), "00:00:30");
        TExperience rangee;
        form->Range(rangee);
        // Stored again, the reopened window gives back both runs exactly.
        EXPECT_EQ(rangee.cinetiques, ouverte.cinetiques);
        // A new run starts from the wavelength step.
        form->ResetBtnClick();
        EXPECT_EQ(form->EtatAcq(), eaReglageLambda);
        TExperience sansRun;
        form->Range(sansRun);
        // After a reset, the window stores one default run.
        EXPECT_EQ(sansRun.cinetiques, std::vector<TRunExp>({TRunExp{}}));
        // The next case starts from the same finished run.
        form->Reprend(e);
        form->FormDDE = formDDE.get();
    }
}

TEST_F(Cinetique, CsvExportAndAnalysisCopyThroughTheWindow)
{
    // French locale: the CSV uses ';' between fields and decimal commas.
    const LocaleFixe francais(QLocale::French, QLocale::France);
    Prepare();
    Lance();
    ASSERT_EQ(form->EtatAcq(), eaTerminee);

    const QString sansExtension = dossier.path() + "/essai";
    // A name without an extension is given ".csv".
    dialogues.Repond(true, sansExtension);
    Enfant<QPushButton>(*form, "ExporteBtn")->click();
    EXPECT_EQ(dialogues.questions.last(), "Exporter pour un tableur");
    QFile f(sansExtension + ".csv");
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray octets = f.readAll();
    // The window writes exactly what CsvCinetique produces for the current run and its analysis.
    EXPECT_EQ(octets, CsvCinetique(form->RunCourant(), &form->Analyse()));
    EXPECT_TRUE(octets.startsWith("\xEF\xBB\xBF" "Cinétique à 600 nm;"));
    const QList<QByteArray> lignes = octets.split('\n');
    ASSERT_GT(lignes.size(), 5);
    EXPECT_EQ(lignes[2], "t (s);A\r");
    // The t = 0 reading of 0.8·e^0 is written "0,8", with a CRLF line end.
    EXPECT_EQ(lignes[3], "0;0,8\r");
    EXPECT_TRUE(octets.contains("\r\nVerdict;ordre 1 le plus probable\r\n"));
    // Exporting does not mark the run as saved.
    EXPECT_FALSE(form->DejaSauve()) << "an export is not the run's save";

    // A name with its own extension keeps it; a cancelled dialog writes nothing.
    dialogues.Repond(true, dossier.path() + "/essai.txt");
    Enfant<QPushButton>(*form, "ExporteBtn")->click();
    EXPECT_TRUE(QFile::exists(dossier.path() + "/essai.txt"));
    dialogues.Repond(false);
    Enfant<QPushButton>(*form, "ExporteBtn")->click();
    // A folder that does not exist: the single error message is this one, as the cancelled export
    // before it wrote nothing.
    dialogues.Repond(true, dossier.path() + "/absent/essai.csv");
    Enfant<QPushButton>(*form, "ExporteBtn")->click();
    EXPECT_EQ(dialogues.messages, QStringList({"Erreur d'écriture du fichier"}));

    // Copies the analysis text to the clipboard, starting with the wavelength and ending with
    // CRLF.
    Enfant<QPushButton>(*form, "CopieAnalyseBtn")->click();
    const QString copie = LitPressePapier();
    EXPECT_TRUE(copie.startsWith("Analyse cinétique à 600 nm, acquisition du ")) << copie.toStdString();
    EXPECT_TRUE(copie.contains("\r\nVerdict : ordre 1 le plus probable\r\n"));
    EXPECT_TRUE(copie.endsWith("\r\n"));
}

// ------------------------------------------------------------------ recovery journal

TEST_F(Cinetique, JournalFollowsTheRunAndGoesWhenTheRunIsSavedOrDiscarded)
{
    const QString chemin = NomJournalCinet();
    // Reads the journal file back as a run, or nothing when the file does not exist.
    const auto lu = [&]() -> std::optional<TRunCinetique> {
        QFile f(chemin);
        if (!f.open(QIODevice::ReadOnly))
            return std::nullopt;
        return LitJournalCinet(f.readAll());
    };
    Prepare();
    appareil.origine = horloge.ms;
    form->StartBtnClick();
    // Before each tick, the journal already holds exactly the graph's points, from the single
    // point taken at Start onwards.
    for (int tick = 0; tick < 5; ++tick) {
        const auto run = lu();
        ASSERT_TRUE(run) << "tick " << tick;
        ASSERT_EQ(run->n, form->Cinetique.Graphe.NbrePoints);
        for (qint32 i = 0; i < run->n; ++i) {
            EXPECT_EQ(run->x[i], form->Cinetique.Graphe.valeurX[i]);
            EXPECT_EQ(run->y[i], form->Cinetique.Graphe.valeurY[i]);
        }
        Ticks(1);
    }
    dialogues.Repond(true, "ajout");
    // After five points the clock is at 12 s. The marker and the Δt change to 4 s are written to
    // the journal without waiting for a reading.
    form->RepereBtnClick();
    form->DeltatSBUpClick();
    auto run = lu();
    ASSERT_TRUE(run);
    EXPECT_EQ(run->Lambda, 600);
    EXPECT_EQ(run->Deltat, 4);
    ASSERT_EQ(run->Reperes.size(), 1u);
    EXPECT_EQ(run->Reperes[0].Valeur, 15);
    EXPECT_EQ(run->Reperes[0].Text, "ajout");
    // Ticks until the run ends. A finished run keeps its journal until it is saved or discarded.
    while (form->EtatAcq() == eaEnCours)
        Ticks(1);
    run = lu();
    ASSERT_TRUE(run) << "a finished run keeps its journal until it is saved";
    EXPECT_EQ(run->n, form->Cinetique.Graphe.NbrePoints);

    // Copying to the clipboard saves the run and removes its journal.
    form->KurvalisMClick(Enfant<QAction>(*form, "ClipM"));
    EXPECT_FALSE(QFile::exists(chemin)) << "copied";

    form->ResetBtnClick();
    Lance();
    EXPECT_TRUE(QFile::exists(chemin));
    // Reset discards a finished unsaved run along with its journal.
    form->ResetBtnClick();
    EXPECT_FALSE(QFile::exists(chemin)) << "discarded with RàZ";

    form->StartBtnClick();
    Ticks(2);
    EXPECT_TRUE(QFile::exists(chemin));
    // Three points is short, so Stop discards the run and its journal. No message is shown along
    // the way.
    form->StopBtnClick();
    EXPECT_EQ(form->EtatAcq(), eaAttente);
    EXPECT_FALSE(QFile::exists(chemin)) << "a short run stopped is discarded";
    EXPECT_TRUE(dialogues.messages.isEmpty());
}

TEST_F(Cinetique, AJournalThatCannotBeWrittenIsReportedOnceAndTheRunGoesOn)
{
    // A data folder that does not exist, set before Cree, so the new window's journal cannot be
    // written.
    DossierDonnees = dossier.path() + "/absent/";
    Cree();
    Prepare();
    form->StartBtnClick();
    Ticks(3);
    // Four points and still one message: the failure is reported once and readings go on.
    ASSERT_EQ(dialogues.messages.size(), 1);
    EXPECT_TRUE(dialogues.messages[0].startsWith("Le fichier de récupération ne peut être écrit ("));
    EXPECT_TRUE(dialogues.messages[0].endsWith(") : l'acquisition continue sans lui."));
    EXPECT_EQ(form->Cinetique.Graphe.NbrePoints, 4);
    EXPECT_EQ(form->EtatAcq(), eaEnCours);
    form->StopBtnClick();
}

TEST_F(Cinetique, RecoveryIsOfferedAtTheFirstShowingAndTakenOrDeclined)
{
    // Each pass writes a journal, opens a new window and answers the recovery question first Yes,
    // then No.
    const QString chemin = NomJournalCinet();
    for (const bool accepte : {true, false}) {
        SCOPED_TRACE(accepte);
        {
            TJournalCinet j;
            // Start time, wavelength 512 nm, Δt 4 s and duration 200 s, as the checks below read
            // them back.
            j.Commence(QDateTime(QDate(2026, 12, 10), QTime(14, 2, 31)), 512, 4, 200);
            for (int i = 0; i < 3; ++i)
                j.AjoutePoint(i, 4 * i, 0.5 - 0.1 * i);
            j.AjouteRepere(4, "ajout");
        }
        dialogues.questions.clear();
        dialogues.Repond(accepte);
        Cree();
        // The question comes after the window is shown, so the test waits for it.
        ASSERT_TRUE(Attends([&] { return !dialogues.questions.isEmpty(); }));
        EXPECT_EQ(dialogues.questions,
                  QStringList({"Une acquisition interrompue le 10/12/2026 à 14:02 (3 points) a été "
                               "retrouvée. La récupérer ?"}));
        if (!accepte) {
            // Declining deletes the journal and leaves the window at the wavelength step with no
            // points.
            EXPECT_FALSE(QFile::exists(chemin));
            EXPECT_EQ(form->EtatAcq(), eaReglageLambda);
            EXPECT_EQ(form->Cinetique.Graphe.NbrePoints, 0);
            continue;
        }
        // Taking the run gives a finished run with its points, marker and settings. It is unsaved,
        // and its journal stays until it is saved.
        EXPECT_EQ(form->EtatAcq(), eaTerminee);
        ASSERT_EQ(form->Cinetique.Graphe.NbrePoints, 3);
        for (int i = 0; i < 3; ++i) {
            EXPECT_EQ(form->Cinetique.Graphe.valeurX[i], 4 * i);
            EXPECT_EQ(form->Cinetique.Graphe.valeurY[i], 0.5 - 0.1 * i);
        }
        ASSERT_EQ(form->Cinetique.Graphe.ListeRepere.size(), 1u);
        EXPECT_EQ(form->Cinetique.Graphe.ListeRepere[0].Text, "ajout");
        EXPECT_EQ(Enfant<TSpinEdit>(*form, "LambdaSE")->Value(), 512);
        EXPECT_EQ(form->Cinetique.DeltatMesure, 4);
        EXPECT_EQ(form->Cinetique.DureeMesure, 200);
        EXPECT_EQ(Visibles(), QStringList({"RàZ", "Sauver", "Quitter", "Zéro/Blanc"}));
        EXPECT_TRUE(Enfant<QWidget>(*form, "PanneauAnalyse")->isVisible());
        EXPECT_TRUE(form->TravailNonSauve());
        EXPECT_TRUE(QFile::exists(chemin)) << "kept until the run is saved";

        form->KurvalisMClick(Enfant<QAction>(*form, "ClipM"));
        // The third point, 8 s and 0.3, is in the copy, and the copy removes the journal.
        EXPECT_TRUE(LitPressePapier().contains("\r\n8\t0.3\r\n"));
        EXPECT_FALSE(QFile::exists(chemin));
        // Measured in another session: a new run starts from the wavelength step.
        form->ResetBtnClick();
        // The rescued run was measured in another session, so a new run confirms its wavelength
        // again.
        EXPECT_EQ(form->EtatAcq(), eaReglageLambda);
    }
    // No journal, no question; and a window shown again does not ask twice.
    dialogues.questions.clear();
    form->hide();
    form->show();
    // A condition that is never true just lets events run for the timeout, so any late question
    // would have time to appear.
    Attends([] { return false; }, 50);
    EXPECT_TRUE(dialogues.questions.isEmpty());
}

// Without an instrument the window still opens: a rescued run is analysed and saved, and
// every control that would talk to the instrument waits, saying why, until one answers.
TEST_F(Cinetique, WithoutAnInstrumentARescuedRunIsAnalysedAndSavedAndTheRunWaitsForIt)
{
    {
        TJournalCinet j;
        j.Commence(QDateTime(QDate(2026, 12, 10), QTime(14, 2, 31)), 512, 4, 200);
        // Eight points at 0 to 28 s, decaying from 0.8.
        for (int i = 0; i < 8; ++i)
            j.AjoutePoint(i, 4 * i, 0.8 * std::exp(-i / 3.0));
    }
    // Offline before the window exists, so it opens with its instrument controls disabled.
    appareil.enLigne = false;
    dialogues.Repond(true);
    Cree();
    ASSERT_TRUE(Attends([&] { return !dialogues.questions.isEmpty(); }));
    ASSERT_EQ(form->EtatAcq(), eaTerminee);
    EXPECT_TRUE(form->Analyse().valide);
    // Offline, a control is disabled and gives the same reason as tooltip, status tip and
    // accessible description.
    const auto horsLigne = [&](const char* nom) {
        const QWidget* w = Enfant<QWidget>(*form, nom);
        return !w->isEnabled() && w->toolTip() == MsgHorsLigne &&
               w->statusTip() == MsgHorsLigne &&
               w->accessibleDescription() == MsgHorsLigne;
    };
    EXPECT_TRUE(horsLigne("ZeroBtnBis"));
    form->KurvalisMClick(Enfant<QAction>(*form, "ClipM"));
    EXPECT_TRUE(form->DejaSauve());
    // The last point, at 28 s, is in the copy: the rescued run saves without the instrument.
    EXPECT_TRUE(LitPressePapier().contains("\r\n28\t"));

    form->ResetBtnClick();
    ASSERT_EQ(form->EtatAcq(), eaReglageLambda);
    EXPECT_TRUE(horsLigne("LambdaBtn"));
    QTest::keyClick(Enfant<QLineEdit>(*form, "EditBidon"), Qt::Key_Space);
    // The space bar does nothing offline; the instrument receives no command.
    EXPECT_TRUE(appareil.journal.isEmpty());

    // When the connection comes back, every instrument control is enabled, the status tip is
    // restored and the offline message leaves the status bar.
    appareil.Connecte(true);
    for (const char* nom : {"LambdaBtn", "ZeroBtn", "StartBtn", "ZeroBtnBis"})
        EXPECT_TRUE(Enfant<QWidget>(*form, nom)->isEnabled()) << nom;
    EXPECT_EQ(Enfant<QWidget>(*form, "LambdaBtn")->statusTip(), "Validation de la longueur d'onde");
    EXPECT_NE(Enfant<QStatusBar>(*form, "BarreEtat")->currentMessage(), MsgHorsLigne);
    QTest::keyClick(Enfant<QLineEdit>(*form, "EditBidon"), Qt::Key_Space);
    // The wavelength confirmed is 512 nm, taken from the rescued run.
    EXPECT_EQ(appareil.journal, QStringList({"GOTO 512"}));
    // Losing the connection again disables the controls and shows the reason in the status bar.
    appareil.Connecte(false);
    EXPECT_TRUE(horsLigne("ZeroBtn"));
    EXPECT_EQ(Enfant<QStatusBar>(*form, "BarreEtat")->currentMessage(), MsgHorsLigne);
}

// ------------------------------------------------------------------ readable while it runs

TEST_F(Cinetique, OrdinateGrowsDuringTheRunToKeepEveryPointInView)
{
    // −0.05 until 10 s, then t/60, rising to 2 at 120 s.
    appareil.absorbance = [](double t) { return t < 10 ? -0.05 : t / 60; };
    Prepare();
    appareil.origine = horloge.ms;
    form->StartBtnClick();
    // Collects the successive tops of the absorbance axis, starting with the one in place right
    // after Start.
    QList<double> maxis{form->Cinetique.Graphe.mondeY.maxi};
    while (form->EtatAcq() == eaEnCours) {
        const Tgraphe& g = form->Cinetique.Graphe;
        const qint32 n = g.NbrePoints;
        // Every point read so far lies within the axis limits after each reading.
        for (qint32 i = 0; i < n; ++i) {
            EXPECT_GE(g.valeurY[i], g.mondeY.mini) << i;
            EXPECT_LE(g.valeurY[i], g.mondeY.maxi) << i;
        }
        // The newest point is on the picture, drawn where the axis now puts it.
        qint32 xi, yi;
        // The newest point's pixel is dark, so it is drawn where the current axis puts it.
        g.WindowXY(g.valeurX[n - 1], g.valeurY[n - 1], xi, yi);
        EXPECT_LT(qGray(Enfant<TZoneImage>(*form, "Oscillo")->image.pixel(xi, yi)), 60) << n;
        if (maxis.last() != g.mondeY.maxi)
            maxis << g.mondeY.maxi;
        // Readings down to −0.05 keep the bottom of the axis at −0.1.
        EXPECT_EQ(g.mondeY.mini, -0.1);
        Ticks(1);
    }
    // The top steps up from 1 to 1.5 to 2 as the readings climb.
    EXPECT_EQ(maxis, QList<double>({1, 1.5, 2}));
    // The end-of-run rescale keeps the negative readings in view.
    EXPECT_EQ(form->Cinetique.Graphe.mondeY.mini, -0.1);
    // The final rescale puts the top at 123/60 and keeps the bottom at −0.1.
    EXPECT_DOUBLE_EQ(form->Cinetique.Graphe.mondeY.maxi, 123 / 60.0);
}

// Writes a picture of a finished run when KELVOR_CAPTURE_DIR names a folder.
TEST_F(Cinetique, CaptureOfAFinishedRun)
{
    const QString sortie = qEnvironmentVariable("KELVOR_CAPTURE_DIR");
    // Skipped unless a folder is named, so ordinary runs write no picture.
    if (sortie.isEmpty())
        GTEST_SKIP() << "KELVOR_CAPTURE_DIR not set";
    const LocaleFixe francais(QLocale::French, QLocale::France);
    form->resize(900, 560);
    Prepare();
    appareil.origine = horloge.ms;
    form->StartBtnClick();
    for (int i = 1; i < 42 && form->EtatAcq() == eaEnCours; ++i) {
        horloge.Avance(3000);
        form->Acquisition.LectureDue();
        // Markers are placed 1 s after the readings at 30 and 75 s. The clock is then moved back 1
        // s so the following readings stay on the 3 s grid.
        if (i == 10 || i == 25) {
            horloge.Avance(1000);
            dialogues.Repond(true, i == 10 ? "ajout réactif" : "agitation");
            form->RepereBtnClick();
            horloge.Avance(-1000);
        }
    }
    ASSERT_EQ(form->EtatAcq(), eaTerminee);
    // The grabbed window is saved as a PNG in the named folder; a failed save fails the test.
    EXPECT_TRUE(form->grab().save(sortie + "/kinetics-finished-run.png"));
}
