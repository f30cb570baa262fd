// The Beer-Lambert series against a scripted instrument: recording, calibration,
// unknowns, questions, limits, mode dialog values, output lines and settings.

#include "mesure/beer.h"

#include "exchange/relecture.h"
#include "exchange/textes.h"
#include "instrument/inifile.h"
#include "mesure/experience.h"
#include "support/appareilscript.h"
#include "support/dialoguesscript.h"
#include "support/qtprint.h"
#include "support/localefixe.h"

#include <QCoreApplication>
#include <QFile>
#include <QLocale>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <cmath>
#include <functional>

using namespace kelvor;

namespace {

// Records what the series asks the window to do.
class TVueJournal : public TVueBeer
{
public:
    // Each hook appends a short code: "R" for a redraw, "P" or "I" with the point or unknown
    // index, then "M", "F" or "V". Tests compare the exact order of window calls as one list, such
    // as {"I0", "M"} for an unknown.
    QStringList appels;
    void Redessine() override { appels << "R"; }
    void AffichePoint(qint32 i) override { appels << QStringLiteral("P%1").arg(i); }
    void AfficheInconnu(qint32 j) override { appels << QStringLiteral("I%1").arg(j); }
    void MajControles() override { appels << "M"; }
    void FocusValeur() override { appels << "F"; }
    void VideValeur() override { appels << "V"; }
    void Avertit(const QString& texte) override { avis << texte; }
    QStringList avis;   // notes shown in the window, empty ones clearing them
};

// Each test gets a series wired to a scripted instrument, a recording view and scripted dialogs.
// The French locale held for the whole test makes the numbers shown or asked about use a decimal
// comma, as in "c=0,50>0,10".
class BeerTest : public ::testing::Test
{
protected:
    LocaleFixe locale{QLocale::French, QLocale::France};

    // A series in the given mode, wavelength set, ready to record.
    void Prepare(TModeAcquisition mode, double concMax = 0.1)
    {
        serie.ModeAcq = mode;
        serie.concMax = concMax;
        // For maBeer the maximum is also handed to AppliqueModeDlg as the text of the dialog's
        // last field, written with a point, the way the mode dialog would pass it.
        if (mode == maBeer)
            serie.AppliqueModeDlg({maBeer, {}, {}, {}, {}, {}, ReelToStrPoint(concMax)});
        serie.MajLambda(600);
        serie.InitAttente();
        // MajLambda sends the wavelength to the instrument, so both logs are cleared afterwards.
        // Each assertion then sees only the calls made by the test itself.
        vue.appels.clear();
        appareil.journal.clear();
    }
    // Typed standard: value then the reading that goes with it.
    void Standard(const QString& c, double a)
    {
        // The reading is queued before the value is validated, because ValideValeur reads the
        // instrument itself and the scripted instrument hands back the queued value.
        appareil.lectures.push_back(a);
        serie.ValideValeur(c);
    }
    void Inconnu(double a)
    {
        // Enregistre takes an unknown in the concentration mode and a numbered point in the
        // increment mode; either way it consumes the queued reading.
        appareil.lectures.push_back(a);
        serie.Enregistre();
    }

    TAppareilScript appareil;
    TVueJournal vue;
    TDialoguesScript dialogues;
    // Declared after appareil and vue, so both are built before the series that is handed them.
    TSerieBeer serie{appareil, &vue};
};

TEST_F(BeerTest, SlopeIsTheRatioOfSumsAndGivesTheUnknown)
{
    // Three standards give the slope ΣA/Σc = (0.12+0.25+0.49)/(0.01+0.02+0.04) = 0.86/0.07 ≈
    // 12.2857. The unknown at 0.30 then reads 0.30/12.2857 ≈ 0.0244 mol/L. The first two standards
    // mix a point and a comma, and both are accepted.
    Prepare(maBeer);
    Standard("0.01", 0.12);
    Standard("0,02", 0.25);
    EXPECT_EQ(serie.pente, 0) << "no calibration before the third standard";
    Standard("0.04", 0.49);
    EXPECT_NEAR(serie.pente, 0.86 / 0.07, 1e-12);
    EXPECT_NEAR(serie.pente, 12.2857, 1e-4);

    vue.appels.clear();
    // An unknown only shows its grid row and updates the controls: no redraw and no new standard.
    Inconnu(0.30);
    ASSERT_EQ(serie.NbreCalc, 1);
    EXPECT_NEAR(serie.ConcCalc[0], 0.0244, 5e-5);
    EXPECT_EQ(serie.AbsCalc[0], 0.30);
    EXPECT_EQ(serie.NbrePoints, 3) << "an unknown is not a standard";
    EXPECT_TRUE(serie.DernierPointCalc);
    EXPECT_EQ(vue.appels, QStringList({"I0", "M"}));
    EXPECT_TRUE(dialogues.messages.isEmpty());
}

// Only standards with a concentration and an absorbance above their thresholds count.
TEST_F(BeerTest, PointsThatTakeNoPartInTheSlope)
{
    // Each case fills the standards directly and predicts Recalibre's slope. A standard at zero
    // concentration, at an absorbance of 0.001 or below, or with a negative reading is left out,
    // so the first case reads (0.1+0.2)/(0.01+0.02) = 10. An absorbance of 0.0011 counts and gives
    // 0.4011/0.06.
    struct Cas
    {
        const char* nom;
        std::vector<std::pair<double, double>> points;
        double pente;
    } cas[] = {
        {"blank at zero concentration", {{0, 0.002}, {0.01, 0.1}, {0.02, 0.2}}, 10},
        {"absorbance at the threshold", {{0.01, 0.1}, {0.02, 0.001}, {0.03, 0.3}}, 0.4 / 0.04},
        {"absorbance just above it", {{0.01, 0.1}, {0.02, 0.0011}, {0.03, 0.3}},
         0.4011 / 0.06},
        {"negative reading", {{0.01, 0.1}, {0.02, -0.05}, {0.03, 0.3}}, 10},
        {"nothing qualifies", {{0, 0.1}, {0.01, 0.0005}, {0.02, 0}}, 0},
    };
    for (const Cas& c : cas) {
        SCOPED_TRACE(c.nom);
        serie.ModeAcq = maBeer;
        serie.NbrePoints = 0;
        for (auto [x, y] : c.points) {
            serie.valeurX[serie.NbrePoints] = x;
            serie.valeurY[serie.NbrePoints++] = y;
        }
        // A stale slope of 99 shows that a series with no qualifying standard resets it to 0 and
        // makes Recalibre return false.
        serie.pente = 99;
        EXPECT_EQ(serie.Recalibre(), c.pente > 0);
        EXPECT_NEAR(serie.pente, c.pente, 1e-12);
    }
}

TEST_F(BeerTest, EveryTypedStandardRecalibratesTheUnknownsAlreadyMeasured)
{
    // Standards on A = 10·c give the unknown at 0.15 a concentration of 0.015. A fourth standard
    // moves the slope to 12, and both unknowns are recomputed from it.
    Prepare(maBeer);
    Standard("0.01", 0.1);
    Standard("0.02", 0.2);
    Standard("0.03", 0.3);
    Inconnu(0.15);
    Inconnu(0.25);
    EXPECT_NEAR(serie.ConcCalc[0], 0.015, 1e-12);

    vue.appels.clear();
    Standard("0.04", 0.6);  // slope (0.1+0.2+0.3+0.6)/(0.1) = 12
    EXPECT_NEAR(serie.pente, 12, 1e-12);
    EXPECT_NEAR(serie.ConcCalc[0], 0.15 / 12, 1e-12);
    EXPECT_NEAR(serie.ConcCalc[1], 0.25 / 12, 1e-12);
    EXPECT_FALSE(serie.DernierPointCalc);
    // The new standard's point comes first, then the controls, then a full redraw.
    EXPECT_EQ(vue.appels, QStringList({"P3", "M", "R"}));
}

// One typed concentration, its starting maximum and the answer queued for a question, with what
// must follow: dialog texts, points recorded and the maximum afterwards.
struct CasSaisie
{
    const char* nom;
    const char* texte;
    double concMax;
    bool oui;               // answer to the question, when one is asked
    const char* message;    // expected message, or empty
    const char* question;   // expected question, or empty
    // Standards recorded after the value: 1 when accepted, 0 when refused.
    qint32 points;
    // Expected concMax afterwards; the abscissa maximum must equal it as well.
    double concMaxApres;
};

class SaisieBeer : public BeerTest, public ::testing::WithParamInterface<CasSaisie> {};

TEST_P(SaisieBeer, TypedConcentration)
{
    const CasSaisie& c = GetParam();
    Prepare(maBeer, c.concMax);
    if (*c.question)
        dialogues.Repond(c.oui);
    // A reading is queued even for refused values, so an empty journal shows that the instrument
    // was never asked.
    appareil.lectures.push_back(0.2);
    serie.ValideValeur(c.texte);

    EXPECT_EQ(dialogues.messages, *c.message ? QStringList{c.message} : QStringList());
    EXPECT_EQ(dialogues.questions, *c.question ? QStringList{c.question} : QStringList());
    EXPECT_EQ(serie.NbrePoints, c.points);
    EXPECT_DOUBLE_EQ(serie.concMax, c.concMaxApres);
    EXPECT_DOUBLE_EQ(serie.abscisse.maxi, c.concMaxApres);
    if (c.points == 1) {
        // The stored concentration is the typed text parsed the same way, whether it uses a comma
        // or a point.
        EXPECT_EQ(serie.valeurX[0], StrToReel(c.texte));
    } else {
        EXPECT_EQ(appareil.journal, QStringList()) << "nothing read for a refused value";
    }
}

INSTANTIATE_TEST_SUITE_P(
    Valeurs, SaisieBeer,
    ::testing::Values(
        CasSaisie{"One", "1", 1, true, "", "", 1, 1},
        CasSaisie{"Zero", "0", 0.1, true, "", "", 1, 0.1},
        CasSaisie{"AboveOne", "1.01", 1, true, "Concentration supérieure à 1 mol/L !", "", 0, 1},
        CasSaisie{"Negative", "-0.1", 0.1, true, "Concentration supérieure à 1 mol/L !", "", 0,
                  0.1},
        CasSaisie{"NotANumber", "abc", 0.1, true, "Nombre mal écrit", "", 0, 0.1},
        CasSaisie{"Overflow", "1e400", 0.1, true, "Nombre mal écrit", "", 0, 0.1},
        CasSaisie{"AboveMaxConfirmed", "0.5", 0.1, true, "", "c=0,50>0,10", 1, 0.525},
        CasSaisie{"AboveMaxRefused", "0,5", 0.1, false, "", "c=0,50>0,10", 0, 0.1}),
    [](const auto& info) { return std::string(info.param.nom); });

TEST_F(BeerTest, KeyboardValueOutsideTheRangeAsksAndWidensIt)
{
    // The range here is 0 to 5 for a user quantity. Values outside it ask for confirmation with
    // the current limits in the question. A no records nothing, and a yes widens the range to take
    // the value.
    Prepare(maClavier);
    serie.AppliqueModeDlg({maClavier, "V", "mL", "Volume", "0", "5", {}});
    serie.InitAttente();

    // The no is queued first, so the question for 12 gets it.
    dialogues.Repond(false);
    serie.ValideValeur("12");
    EXPECT_EQ(dialogues.questions.value(0), "12 ; mini=0 ; maxi=5\r\n    Vous confirmez ?");
    EXPECT_EQ(serie.NbrePoints, 0);
    EXPECT_EQ(serie.abscisse.maxi, 5);

    dialogues.Repond(true);
    Standard("12", 0.4);
    dialogues.Repond(true);
    Standard("-2,5", 0.1);
    Standard("3", 0.2);  // inside: no question
    EXPECT_EQ(dialogues.questions.size(), 3);
    // The third question already shows maxi=12 from the value confirmed before it.
    EXPECT_EQ(dialogues.questions.value(2), "-2,5 ; mini=0 ; maxi=12\r\n    Vous confirmez ?");
    EXPECT_EQ(serie.abscisse.mini, -2.5);
    EXPECT_EQ(serie.abscisse.maxi, 12);
    EXPECT_EQ(serie.NbrePoints, 3);
    EXPECT_EQ(serie.pente, 0) << "no calibration outside the concentration mode";
    // In this mode points come through the value field, so Enregistrer stays disabled.
    EXPECT_FALSE(serie.Controles().enregistreActif);
}

TEST_F(BeerTest, IncrementNumbersPointsAndGrowsTheAxisBy16)
{
    // The increment mode numbers its points 0, 1, 2 and so on. The axis maximum starts at 16 and
    // is widened as points come, reaching 48 with 17 points.
    Prepare(maIncrement);
    EXPECT_EQ(serie.abscisse.maxi, 16);
    for (int i = 0; i < 17; ++i) {
        Inconnu(0.01 * i);
        if (i == 0) {
            EXPECT_EQ(serie.abscisse.maxi, 32);
            EXPECT_TRUE(serie.DejaSauve) << "one point needs no saving";
            // Unlike an unknown, the first numbered point brings a redraw before the controls
            // update.
            EXPECT_EQ(vue.appels, QStringList({"P0", "R", "M"}));
        }
        if (i == 1) {
            EXPECT_FALSE(serie.DejaSauve);
        }
    }
    EXPECT_EQ(serie.abscisse.maxi, 48);
    EXPECT_EQ(serie.NbrePoints, 17);
    for (int i = 0; i < 17; ++i)
        EXPECT_EQ(serie.valeurX[i], i);
    EXPECT_EQ(serie.abscisse.nom, "n");
    EXPECT_EQ(serie.abscisse.signif, "numéro");

    // Coming back to the window starts the axis at 0-16 again; each point widens it by 16.
    serie.InitAttente();
    EXPECT_EQ(serie.abscisse.maxi, 16);
    Inconnu(0.2);
    EXPECT_EQ(serie.abscisse.maxi, 32);
    EXPECT_EQ(serie.NbrePoints, 18);
}

TEST_F(BeerTest, AWavelengthChangeHoldsRecordingUntilMajOrTheNextActivation)
{
    // A series just built enables Enregistrer and MàJ, but not Zero/Blanc, until a wavelength is
    // set.
    TAppareilScript neuf;
    TSerieBeer creee(neuf);
    creee.InitAttente();  // first activation, before any "MàJ"
    EXPECT_TRUE(creee.Controles().enregistreActif);
    EXPECT_TRUE(creee.Controles().majActif);
    EXPECT_FALSE(creee.Controles().zeroActif);

    Prepare(maIncrement);
    // LambdaChange stands for an edit of the wavelength field. Recording holds, only MàJ stays
    // enabled, and Enregistre sends nothing.
    serie.LambdaChange();
    TEtatControles e = serie.Controles();
    EXPECT_FALSE(e.enregistreActif);
    EXPECT_FALSE(e.zeroActif);
    EXPECT_TRUE(e.majActif);
    serie.Enregistre();
    EXPECT_EQ(appareil.journal, QStringList());

    serie.InitAttente();  // activation brings "Enregistrer" back, not "Zero/Blanc"
    e = serie.Controles();
    EXPECT_TRUE(e.enregistreActif);
    EXPECT_FALSE(e.zeroActif);
    Inconnu(0.5);
    EXPECT_EQ(serie.NbrePoints, 1);

    serie.LambdaChange();
    // Setting 540 after the change brings back Enregistrer and Zero/Blanc and disables MàJ.
    serie.MajLambda(540);
    e = serie.Controles();
    EXPECT_TRUE(e.enregistreActif);
    EXPECT_TRUE(e.zeroActif);
    EXPECT_FALSE(e.majActif);
    serie.Zero();
    Inconnu(0.6);
    // The first ABS is the earlier unknown at 0.5, followed by the wavelength, the blank and the
    // new reading, in that order.
    EXPECT_EQ(appareil.journal, QStringList({"ABS", "GOTO 540", "BLANC", "ABS"}));

    // The value field stays open: only "Enregistrer" waits.
    Prepare(maClavier);
    serie.LambdaChange();
    EXPECT_TRUE(serie.Controles().valeurActif);
}

TEST_F(BeerTest, AFailedReadingRecordsNothing)
{
    Prepare(maIncrement);
    // PasDeValeur stands for a failed reading: no point and no window call, and in the
    // concentration mode no dialog either.
    Inconnu(PasDeValeur());
    EXPECT_EQ(serie.NbrePoints, 0);
    EXPECT_EQ(vue.appels, QStringList());

    Prepare(maBeer);
    Standard("0.05", PasDeValeur());
    EXPECT_EQ(serie.NbrePoints, 0);
    EXPECT_TRUE(dialogues.messages.isEmpty());
}

TEST_F(BeerTest, UndoTakesBackTheUnknownsThenTheStandards)
{
    Prepare(maBeer);
    // Undo on an empty series leaves the count at 0.
    serie.Defaire();
    EXPECT_EQ(serie.NbrePoints, 0) << "undo with nothing recorded";
    Standard("0.01", 0.1);
    Standard("0.02", 0.2);
    Standard("0.03", 0.3);
    Standard("0.04", 0.8);  // a bad standard: slope 14
    Inconnu(0.28);
    Inconnu(0.42);
    EXPECT_NEAR(serie.ConcCalc[0], 0.02, 1e-12);

    // The first unknown read 0.28/14 = 0.02. Unknowns are taken back newest first, and standards
    // only once no unknown is left.
    serie.Defaire();
    EXPECT_EQ(serie.NbreCalc, 1);
    EXPECT_EQ(serie.NbrePoints, 4);
    serie.Defaire();
    EXPECT_EQ(serie.NbreCalc, 0);
    serie.Defaire();  // no unknown left: the last standard goes, never m < 0
    EXPECT_EQ(serie.NbreCalc, 0);
    EXPECT_EQ(serie.NbrePoints, 3);
    EXPECT_NEAR(serie.pente, 10, 1e-12) << "the standard taken back left the slope";

    Inconnu(0.5);
    Standard("0.05", 0.5);
    serie.Defaire();  // last recording is a standard: the unknown stays
    EXPECT_EQ(serie.NbreCalc, 1);
    EXPECT_EQ(serie.NbrePoints, 3);
    EXPECT_TRUE(serie.Controles().enregistreActif);
    // This undo leaves fewer than three standards, so Enregistrer is disabled.
    serie.Defaire();
    EXPECT_FALSE(serie.Controles().enregistreActif) << "fewer than three standards";
}

TEST_F(BeerTest, WithoutCalibrationAnUnknownIsRefused)
{
    // All three standards are recorded, but 0 mol/L and absorbances of 0.0005 and 0.001 are left
    // out, so there is no slope. Enregistrer stays enabled, yet Enregistre refuses with a message
    // and records no unknown.
    Prepare(maBeer);
    Standard("0", 0.1);
    Standard("0.02", 0.0005);
    Standard("0.03", 0.001);
    ASSERT_TRUE(serie.Controles().enregistreActif);
    serie.Enregistre();
    EXPECT_EQ(dialogues.messages,
              QStringList{"Pas d'étalonnage : aucun étalon de concentration et d'absorbance "
                          "positives. Impossible de calculer une concentration."});
    EXPECT_EQ(serie.NbreCalc, 0);
    EXPECT_EQ(appareil.lectures.size(), 0u);
}

// Standards on A = 10·c + 0,05: the ratio of sums reads 12, the affine line 10 and 0,05.
TEST_F(BeerTest, TheChosenFitGivesTheSlopeTheInterceptAndTheUnknowns)
{
    Prepare(maBeer);
    for (auto [c, a] : {std::pair{"0.01", 0.15}, {"0.02", 0.25}, {"0.03", 0.35}, {"0.04", 0.45}})
        Standard(c, a);
    Inconnu(0.2);
    // The default ratio of sums reads 1.2/0.1 = 12 with a zero intercept, so the 0.05 offset is
    // folded into the slope.
    EXPECT_NEAR(serie.pente, 12, 1e-12);
    EXPECT_EQ(serie.ordonnee, 0);
    EXPECT_NEAR(serie.ConcCalc[0], 0.2 / 12, 1e-12);

    // Reads the dialog's fields back, changes only the fit and applies them. ApresChoixMode is
    // given the mode before the dialog, maBeer, so the series is kept.
    const auto choisit = [&](TAjustement a) {
        TChampsModeBeer c = serie.ChampsModeDlg();
        c.ajustement = a;
        serie.AppliqueModeDlg(c);
        serie.ApresChoixMode(maBeer);
    };
    choisit(ajAffine);
    EXPECT_EQ(serie.NbrePoints, 4) << "same mode: the series stays";
    EXPECT_NEAR(serie.pente, 10, 1e-9);
    EXPECT_NEAR(serie.ordonnee, 0.05, 1e-9);
    EXPECT_NEAR(serie.ConcCalc[0], 0.015, 1e-9) << "the unknown already read follows";
    Inconnu(0.3);
    EXPECT_NEAR(serie.ConcCalc[1], 0.025, 1e-9) << "a new one takes the intercept off";
    EXPECT_EQ(serie.ChampsModeDlg().ajustement, ajAffine);

    choisit(ajOrigine);
    // Through the origin the slope is Σc·A/Σc² = (0.0015+0.005+0.0105+0.018)/0.003 ≈ 11.67.
    EXPECT_NEAR(serie.pente, (0.0015 + 0.005 + 0.0105 + 0.018) / 0.003, 1e-9);
    EXPECT_EQ(serie.ordonnee, 0);

    // A fit that comes with a change of mode leaves nothing to recompute: the series goes.
    TChampsModeBeer c = serie.ChampsModeDlg();
    c.mode = maIncrement;
    c.ajustement = ajAffine;
    serie.AppliqueModeDlg(c);
    serie.ApresChoixMode(maBeer);
    EXPECT_EQ(serie.NbrePoints, 0);
    EXPECT_EQ(serie.Ajustement, ajAffine);
}

// The segment of an affine line starts at its intercept, or where it crosses A = 0.
TEST_F(BeerTest, AffineLineSegmentEnds)
{
    Prepare(maBeer, 0.1);
    // The count of three lets the segment be drawn; slope and intercept are then set by hand for
    // each case.
    serie.NbrePoints = 3;
    const struct { double pente, ordonnee, x0, y0, x1, y1; } cas[] = {
        {5, 0.05, 0, 0.05, 0.1, 0.55},
        {5, -0.1, 0.02, 0, 0.1, 0.4},
        {20, 0.2, 0, 0.2, 0.04, 1},     // clipped at the top (absorbance maximum 1)
    };
    for (const auto& k : cas) {
        SCOPED_TRACE(k.ordonnee);
        serie.pente = k.pente;
        serie.ordonnee = k.ordonnee;
        double x0 = -1, y0 = -1, x1 = -1, y1 = -1;
        ASSERT_TRUE(serie.DebutDroiteEtalonnage(x0, y0));
        ASSERT_TRUE(serie.FinDroiteEtalonnage(x1, y1));
        EXPECT_NEAR(x0, k.x0, 1e-12);
        EXPECT_NEAR(y0, k.y0, 1e-12);
        EXPECT_NEAR(x1, k.x1, 1e-12);
        EXPECT_NEAR(y1, k.y1, 1e-12);
    }
}

// A standard taken back redoes the line even below three standards, so the unknowns in
// the grid always match the calibration shown beside them.
TEST_F(BeerTest, UndoingAStandardKeepsTheUnknownsOnTheLineShown)
{
    // Standards 0.1, 0.2 and 0.4 give 0.7/0.06, and the fourth makes 1.1/0.1 = 11. Two undos
    // remove the fourth and third standards, leaving 0.3/0.03 = 10 from two standards. The unknown
    // follows to 0.2/10 = 0.02.
    Prepare(maBeer);
    Standard("0.01", 0.1);
    Standard("0.02", 0.2);
    Standard("0.03", 0.4);
    Inconnu(0.2);
    Standard("0.04", 0.4);
    serie.Defaire();
    serie.Defaire();
    ASSERT_EQ(serie.NbrePoints, 2);
    ASSERT_EQ(serie.NbreCalc, 1);
    EXPECT_NEAR(serie.pente, 10, 1e-12);
    EXPECT_NEAR(serie.ConcCalc[0], 0.02, 1e-12);
    // The grid's value and the calibration's own list of unknowns must be the very same number.
    EXPECT_EQ(serie.ConcCalc[0], serie.Etalonnage().concInconnus[0]);
}

TEST_F(BeerTest, AnAffineLineThatDoesNotRiseRefusesTheUnknownWithItsReason)
{
    Prepare(maBeer);
    TChampsModeBeer c = serie.ChampsModeDlg();
    c.ajustement = ajAffine;
    serie.AppliqueModeDlg(c);
    // With an affine fit, absorbances falling from 0.3 to 0.1 give a negative slope. The series
    // keeps 0, and the unknown is refused with the reason.
    for (auto [x, a] : {std::pair{"0.01", 0.3}, {"0.02", 0.2}, {"0.03", 0.1}})
        Standard(x, a);
    EXPECT_EQ(serie.pente, 0);
    serie.Enregistre();
    EXPECT_EQ(dialogues.messages,
              QStringList{"Pas d'étalonnage : la pente ajustée n'est pas positive : l'absorbance "
                          "ne croît pas avec la concentration. Impossible de calculer une "
                          "concentration."});
    EXPECT_EQ(serie.NbreCalc, 0);
}

TEST_F(BeerTest, FullSeriesAreRefusedWithAMessage)
{
    // Each kind of full series is tried in turn: increment points, keyboard points, then unknowns
    // in the concentration mode. The three messages come in that order.
    Prepare(maIncrement);
    serie.NbrePoints = MaxPointsBeer;
    serie.Enregistre();
    serie.ModeAcq = maClavier;
    serie.AppliqueModeDlg({maClavier, "x", "", "", "0", "10", {}});
    serie.ValideValeur("1");
    EXPECT_EQ(serie.NbrePoints, MaxPointsBeer);

    serie.AppliqueModeDlg({maBeer, {}, {}, {}, {}, {}, "1"});
    // A slope is set by hand so the unknown gets past the calibration check to the full-series
    // one.
    serie.pente = 2;
    serie.NbreCalc = MaxPointsBeer;
    serie.Enregistre();
    EXPECT_EQ(serie.NbreCalc, MaxPointsBeer);
    EXPECT_EQ(dialogues.messages,
              QStringList({MsgSeriePleine, MsgSeriePleine, MsgInconnusPleins}));
    EXPECT_EQ(appareil.journal, QStringList()) << "nothing read once full";
}

TEST_F(BeerTest, CommandsWaitForTheExchangeUnderWay)
{
    Prepare(maIncrement);
    Inconnu(0.1);
    Inconnu(0.2);
    // While an exchange is under way every command is ignored: no point is taken back or cleared,
    // and nothing is sent.
    appareil.occupe = true;
    appareil.journal.clear();
    serie.Enregistre();
    serie.Defaire();
    serie.RaZ();
    serie.MajLambda(700);
    serie.Zero();
    EXPECT_EQ(serie.NbrePoints, 2);
    EXPECT_EQ(appareil.journal, QStringList());
}

TEST_F(BeerTest, AxesGrowButNeverShrinkAndNegativePointsGoAfterOneDrawing)
{
    Prepare(maIncrement);
    // An empty series keeps the absorbance axis at 1.
    serie.AjusteAxes();
    EXPECT_EQ(serie.absorbance.maxi, 1);
    for (double a : {0.3, -0.002, 1.4, 0.5}) {
        serie.valeurY[serie.NbrePoints++] = a;
    }
    serie.AjusteAxes();
    EXPECT_EQ(serie.absorbance.maxi, 1.4);
    // The negative point goes and the rest close up; RetireNegatifs returns how many were removed.
    EXPECT_EQ(serie.RetireNegatifs(), 1);
    ASSERT_EQ(serie.NbrePoints, 3);
    EXPECT_EQ(serie.valeurY[1], 1.4);
    EXPECT_EQ(serie.valeurX[1], 1) << "increment points renumbered by position";
    serie.NbrePoints = 1;  // the 1.4 point taken back
    serie.AjusteAxes();
    // The axis stays at 1.4 with the point taken back and only returns to 1 once the series is
    // empty.
    EXPECT_EQ(serie.absorbance.maxi, 1.4);
    serie.NbrePoints = 0;
    serie.AjusteAxes();
    EXPECT_EQ(serie.absorbance.maxi, 1);

    Prepare(maBeer, 0.1);
    serie.valeurX[0] = 0.05;
    serie.valeurY[0] = -0.01;
    serie.valeurX[1] = 0.2;
    serie.valeurY[1] = 0.4;
    serie.NbrePoints = 2;
    serie.AjusteAxes();
    // A standard at 0.2 widens the abscissa past concMax 0.1.
    EXPECT_EQ(serie.abscisse.maxi, 0.2);
    EXPECT_EQ(serie.RetireNegatifs(), 1);
    EXPECT_EQ(serie.valeurX[0], 0.2) << "abscissa and absorbance go together";
}

TEST_F(BeerTest, CalibrationSegmentEndsAtTheTopOfThePlot)
{
    Prepare(maBeer, 0.1);
    for (int i = 0; i < 3; ++i) {
        serie.valeurX[i] = 0.01 * (i + 1);
        serie.valeurY[i] = 0.1 * (i + 1);
    }
    serie.NbrePoints = 3;
    double x = 0, y = 0;
    // With slope 5 the segment ends at concMax 0.1 with A = 0.5.
    serie.pente = 5;
    ASSERT_TRUE(serie.FinDroiteEtalonnage(x, y));
    EXPECT_DOUBLE_EQ(x, 0.1);
    EXPECT_DOUBLE_EQ(y, 0.5);
    serie.pente = 20;  // 20 x 0.1 = 2 lies above the absorbance maximum 1
    ASSERT_TRUE(serie.FinDroiteEtalonnage(x, y));
    EXPECT_DOUBLE_EQ(x, 0.05);
    EXPECT_DOUBLE_EQ(y, 1);
    serie.pente = 0;
    EXPECT_FALSE(serie.FinDroiteEtalonnage(x, y)) << "no calibration, no line";
    serie.pente = 5;
    serie.NbrePoints = 2;
    EXPECT_FALSE(serie.FinDroiteEtalonnage(x, y));
}

TEST_F(BeerTest, ModeDialogProposesAConcentrationWhenComingFromIncrement)
{
    // A series never set up is in the increment mode. The dialog still offers the concentration's
    // name, unit and meaning, with concMax 0.25 written with a comma in the French locale.
    serie.concMax = 0.25;
    serie.InitAttente();
    TChampsModeBeer c = serie.ChampsModeDlg();
    EXPECT_EQ(c.mode, maIncrement);
    EXPECT_EQ(c.nom, "c");
    EXPECT_EQ(c.unite, "mol/L");
    EXPECT_EQ(c.signif, "Concentration");
    EXPECT_EQ(c.maxi, "0,25");
    EXPECT_EQ(c.mini, "0");
    EXPECT_EQ(c.maxBeer, "16") << "the abscissa maximum, whatever the mode";

    // Once a user quantity is applied, the dialog shows its own fields back, and maxBeer follows
    // the abscissa maximum of 20.
    serie.AppliqueModeDlg({maClavier, "V", "mL", "Volume", "1,5", "20", {}});
    c = serie.ChampsModeDlg();
    EXPECT_EQ(c.nom, "V");
    EXPECT_EQ(c.signif, "Volume");
    EXPECT_EQ(c.mini, "1,5");
    EXPECT_EQ(c.maxi, "20");
    EXPECT_EQ(c.maxBeer, "20");
}

TEST_F(BeerTest, ModeDialogValues)
{
    // The dialog's values are cleaned before use. A negative concentration maximum comes out as
    // 0.05, one above 1 is held at 1, and a bad text or 0 gives 0.1. Keyboard limits are
    // reordered; an empty maximum with mini 1 gives 5, a bad minimum gives 0, and an empty range
    // 3–3 becomes 3–4. concMax starts at 0.3, so the keyboard cases show it untouched.
    struct Cas
    {
        const char* nom;
        TChampsModeBeer choix;
        double concMax, mini, maxi;
    } cas[] = {
        {"negative maximum", {maBeer, "", "", "", "", "", "-0,05"}, 0.05, 0, 0.05},
        {"above one", {maBeer, "", "", "", "", "", "2"}, 1, 0, 1},
        {"not a number", {maBeer, "", "", "", "", "", "abc"}, 0.1, 0, 0.1},
        {"zero leaves no range", {maBeer, "", "", "", "", "", "0"}, 0.1, 0, 0.1},
        {"keyboard swapped", {maClavier, "x", "u", "s", "10", "2", ""}, 0.3, 2, 10},
        {"keyboard empty maximum", {maClavier, "x", "u", "s", "1", "", ""}, 0.3, 1, 5},
        {"keyboard bad minimum", {maClavier, "x", "u", "s", "?", "4", ""}, 0.3, 0, 4},
        {"keyboard empty range", {maClavier, "x", "u", "s", "3", "3", ""}, 0.3, 3, 4},
    };
    for (const Cas& c : cas) {
        SCOPED_TRACE(c.nom);
        serie.concMax = 0.3;
        serie.AppliqueModeDlg(c.choix);
        EXPECT_EQ(serie.ModeAcq, c.choix.mode);
        EXPECT_DOUBLE_EQ(serie.concMax, c.concMax);
        EXPECT_DOUBLE_EQ(serie.abscisse.mini, c.mini);
        EXPECT_DOUBLE_EQ(serie.abscisse.maxi, c.maxi);
        if (c.choix.mode == maBeer) {
            EXPECT_EQ(serie.abscisse.nom, "c");
            EXPECT_EQ(serie.abscisse.unite, "mol/L");
            EXPECT_EQ(serie.abscisse.signif, "Concentration");
        } else {
            EXPECT_EQ(serie.abscisse.nom, "x");
            EXPECT_EQ(serie.abscisse.signif, "s");
        }
    }
}

TEST_F(BeerTest, ChangingTheModeClearsTheSeriesKeepingItDoesNot)
{
    Prepare(maIncrement);
    Inconnu(0.1);
    // ApresChoixMode takes the mode the series had before the dialog. The same mode keeps the
    // point; applying Beer over increment clears it and sets the axis to the new maximum 0.2.
    serie.ApresChoixMode(maIncrement);
    EXPECT_EQ(serie.NbrePoints, 1);
    serie.AppliqueModeDlg({maBeer, {}, {}, {}, {}, {}, "0.2"});
    serie.ApresChoixMode(maIncrement);
    EXPECT_EQ(serie.NbrePoints, 0);
    EXPECT_EQ(serie.abscisse.maxi, 0.2);
}

TEST_F(BeerTest, ControlsPerMode)
{
    Prepare(maIncrement);
    TEtatControles e = serie.Controles();
    // The increment mode records through Enregistrer alone, with no value field, unknowns grid or
    // undo.
    EXPECT_EQ(e.enregistreCaption, "Enregistrer");
    EXPECT_EQ(e.enregistreHint, "Cliquer pour enregistrer un point");
    EXPECT_TRUE(e.enregistreActif);
    EXPECT_FALSE(e.valeurVisible);
    EXPECT_FALSE(e.inconnusVisible);
    EXPECT_FALSE(e.defaireVisible);

    Prepare(maBeer);
    e = serie.Controles();
    EXPECT_EQ(e.enregistreCaption, "Concentration ?");
    EXPECT_EQ(e.enregistreHint, "Cliquer pour déterminer une concentration inconnue");
    // In the concentration mode Enregistrer is hidden until three standards exist. Undo appears
    // with the first standard, and reset appears by the third.
    EXPECT_FALSE(e.enregistreVisible);
    EXPECT_EQ(e.labelValeur, "c (mol/L) =");
    EXPECT_EQ(e.valeurHint, "Taper la valeur de la concentration. Valider pour lire l'absorbance");
    EXPECT_TRUE(e.valeurActif);
    EXPECT_TRUE(e.inconnusVisible);
    Standard("0.01", 0.1);
    EXPECT_TRUE(serie.Controles().defaireVisible);
    EXPECT_FALSE(serie.Controles().razVisible);
    Standard("0.02", 0.2);
    Standard("0.03", 0.3);
    e = serie.Controles();
    EXPECT_TRUE(e.razVisible);
    EXPECT_TRUE(e.enregistreVisible && e.enregistreActif);

    Prepare(maClavier);
    serie.AppliqueModeDlg({maClavier, "V", "mL", "Volume", "0", "5", {}});
    e = serie.Controles();
    // Keyboard points come only through the value field, whose label carries the quantity and its
    // unit.
    EXPECT_FALSE(e.enregistreActif);
    EXPECT_EQ(e.labelValeur, "V (mL) =");
    EXPECT_EQ(e.valeurHint, "Taper la valeur de V. Valider pour lire l'absorbance");
    serie.AppliqueModeDlg({maClavier, "N", "", "Nombre", "0", "5", {}});
    EXPECT_EQ(serie.Controles().labelValeur, "N =") << "no empty brackets without a unit";
}

TEST(BeerClavier, OnlyNumberCharactersPass)
{
    // Backspace, tab, form feed and carriage return pass. So do the characters a number can hold
    // here: percent, apostrophe, signs, comma, point, digits and the exponent letter in either
    // case.
    const QString admis = QStringLiteral("\b\t\f\r%'+,-.0123456789Ee");
    for (QChar c : admis)
        EXPECT_TRUE(CaractereValeurAdmis(c)) << int(c.unicode());
    // Space, other letters, symbols, a line feed, an accented letter and a non-Latin digit are
    // refused.
    for (QChar c : QStringLiteral(" aAzZ/*;:!\n é٣"))
        EXPECT_FALSE(CaractereValeurAdmis(c)) << int(c.unicode());
}

TEST_F(BeerTest, SavingIsAskedOnlyForAnUnsavedIncrementSeries)
{
    Prepare(maIncrement);
    Inconnu(0.1);
    Inconnu(0.2);
    // Two unsaved increment points do not ask for saving; the third does, until DejaSauve is set.
    EXPECT_FALSE(serie.DemandeSauvegarde()) << "two points";
    Inconnu(0.3);
    EXPECT_TRUE(serie.DemandeSauvegarde());
    serie.DejaSauve = true;
    EXPECT_FALSE(serie.DemandeSauvegarde());

    Prepare(maBeer);
    serie.NbrePoints = 0;
    Standard("0.01", 0.1);
    Standard("0.02", 0.2);
    Standard("0.03", 0.3);
    Inconnu(0.2);
    EXPECT_FALSE(serie.DejaSauve);
    EXPECT_FALSE(serie.DemandeSauvegarde()) << "never asked in the concentration mode";
}

// Quitting the program loses what has not left the window, in every mode: standards,
// unknowns, a change by "Défaire"; what was written, copied or sent is safe.
TEST_F(BeerTest, QuittingWouldLoseEveryMeasurementNotSaved)
{
    EXPECT_FALSE(serie.MesuresNonSauvees()) << "empty";
    Prepare(maBeer);
    Standard("0.01", 0.1);
    EXPECT_TRUE(serie.MesuresNonSauvees()) << "one standard";
    Standard("0.02", 0.2);
    Standard("0.03", 0.3);
    // MarqueSauvee stands for a copy or a sending. An unknown read afterwards makes the series
    // unsaved again.
    serie.MarqueSauvee();
    EXPECT_FALSE(serie.MesuresNonSauvees());
    Inconnu(0.2);
    EXPECT_TRUE(serie.MesuresNonSauvees()) << "an unknown";

    QTemporaryDir dir;
    // A path in a folder that does not exist makes the write fail, and the series stays unsaved.
    dialogues.Repond(true, dir.filePath("absent/serie.txt"));
    EXPECT_FALSE(serie.SauveDansFichier());
    EXPECT_TRUE(serie.MesuresNonSauvees()) << "a failed write";
    dialogues.Repond(true, dir.filePath("serie.txt"));
    ASSERT_TRUE(serie.SauveDansFichier());
    EXPECT_FALSE(serie.MesuresNonSauvees());
    serie.Defaire();
    EXPECT_TRUE(serie.MesuresNonSauvees()) << "the series no longer matches the file";
    serie.RaZ();
    EXPECT_FALSE(serie.MesuresNonSauvees()) << "nothing left to lose";

    // The increment mode counts too, from its first point.
    Prepare(maIncrement);
    Inconnu(0.1);
    EXPECT_TRUE(serie.MesuresNonSauvees());
}

// A reading that fails before the window's steps are done names the step left out,
// not the instrument.
TEST_F(BeerTest, AFailedReadingNamesTheStepLeftOut)
{
    serie.ModeAcq = maBeer;
    serie.AppliqueModeDlg({maBeer, {}, {}, {}, {}, {}, "0.1"});
    serie.InitAttente();
    struct Cas { const char* nom; std::function<void()> etape; QString avis; };
    // The cases are cumulative: each runs on the state the previous one left. "Another wavelength"
    // therefore comes after a blank and needs a new one. A field edit after a blank sends the
    // notice back to MàJ.
    const Cas cas[] = {
        {"before MàJ", [] {}, MsgAvantMaj},
        {"after MàJ", [&] { serie.MajLambda(600); }, MsgAvantZero},
        {"after Zero/Blanc", [&] { serie.Zero(); }, MsgPasDeReponse},
        {"another wavelength", [&] { serie.LambdaChange(); serie.MajLambda(650); }, MsgAvantZero},
        {"wavelength field changed", [&] { serie.Zero(); serie.LambdaChange(); }, MsgAvantMaj},
    };
    for (const Cas& c : cas) {
        c.etape();
        vue.avis.clear();
        // A failed standard reading records nothing and puts its notice in the window, not in a
        // dialog.
        Standard("0.05", PasDeValeur());
        EXPECT_EQ(vue.avis, QStringList{c.avis}) << c.nom;
        EXPECT_EQ(serie.NbrePoints, 0) << c.nom;
    }
    // MsgAvantMaj names both steps still to do, MsgAvantZero only the blank.
    EXPECT_TRUE(MsgAvantMaj.contains("« MàJ »") && MsgAvantMaj.contains("« Zero/Blanc »"));
    EXPECT_TRUE(MsgAvantZero.contains("« Zero/Blanc »") && !MsgAvantZero.contains("MàJ"));
    EXPECT_TRUE(dialogues.messages.isEmpty());
}

// Three standards and two unknowns, as the window holds them after a session.
class SortiesBeer : public BeerTest
{
protected:
    void SetUp() override
    {
        BeerTest::SetUp();
        // The slope is 0.86/0.07 ≈ 12.2857, so the unknowns read 0.3/12.2857 ≈ 0.0244186 and
        // 0.2/12.2857 ≈ 0.01627907.
        Prepare(maBeer);
        Standard("0.01", 0.12);
        Standard("0.02", 0.25);
        Standard("0.04", 0.49);
        Inconnu(0.3);
        Inconnu(0.2);
    }
};

TEST_F(SortiesBeer, ClipboardBlock)
{
    TValeursConstante c;
    // The block runs: program path, title with the date, a blank line, names, units, each
    // standard, then each unknown with its computed concentration. Numbers are written with a
    // point even under the French locale.
    QStringList l = serie.BlocPressePapier("/opt/kelvor", "01/02/2024 10:11:12", c);
    EXPECT_EQ(l, QStringList({"/opt/kelvor", "Loi de Beer-Lambert 01/02/2024 10:11:12", "",
                              "c\tA", "mol/L\t", "0.01\t0.12", "0.02\t0.25", "0.04\t0.49",
                              "0.0244186\t0.3", "0.01627907\t0.2"}));

    // With a constant, its comment replaces the blank third line, and a blank line, name, unit and
    // value are added at the end, 14 lines in all.
    c.avecConstante = true;
    c.NomConst = "T";
    c.UniteConst = "°C";
    c.ValeurConst = "25";
    c.Commentaire = "cuivre";
    l = serie.BlocPressePapier("/opt/kelvor", "d", c);
    ASSERT_EQ(l.size(), 14);
    EXPECT_EQ(l[2], "cuivre");
    EXPECT_EQ(l.mid(10), QStringList({"", "T", "°C", "25"}));

    serie.ModeAcq = maClavier;
    EXPECT_EQ(serie.BlocPressePapier("x", "d", {}).size(), 8) << "unknowns only with Beer";
}

TEST_F(SortiesBeer, FilesByteForByte)
{
    QTemporaryDir dir;
    const QString kv3 = dir.filePath("serie.Kv3");
    const QString txt = dir.filePath("serie.txt");
    // Two file dialogs are answered in advance. The first save goes to the Kurvalis file and
    // records its name; the second goes to the text file.
    dialogues.Repond(true, kv3);
    dialogues.Repond(true, txt);
    serie.DejaSauve = false;
    ASSERT_TRUE(serie.SauveDansFichier());
    EXPECT_TRUE(serie.DejaSauve);
    EXPECT_EQ(serie.NomFichierData, kv3);
    ASSERT_TRUE(serie.SauveDansFichier());
    EXPECT_EQ(dialogues.questions, QStringList({"Sauvegarde données", "Sauvegarde données"}));

    // Reads a whole file, recording a failure if it cannot be opened.
    auto lit = [](const QString& nom) {
        QFile f(nom);
        EXPECT_TRUE(f.open(QIODevice::ReadOnly));
        return f.readAll();
    };
    const QByteArray octetsKv3 = lit(kv3);
    const QByteArray octetsTxt = lit(txt);
    // The date line is the clock's; everything else is fixed.
    const QByteArray date = octetsKv3.split('\n').value(13);
    ASSERT_TRUE(date.startsWith("Loi de Beer-Lambert ")) << date.toStdString();
    // The Kurvalis file carries the standards only, with no unknowns. Only the program path and
    // the date line can vary between runs.
    EXPECT_EQ(octetsKv3, "MERIDANE KURVALIS WINDOWS 1.0\r\n"
                         "\xa3" "2 NOM VAR\r\nc\r\nA\r\n"
                         "\xa3" "2 UNITE VAR\r\nmol/L\r\n\r\n"
                         "\xa3" "2 SIGNIF VAR\r\nConcentration\r\nAbsorbance\r\n"
                         "\xa3" "1 ACQUISITION\r\n" + QCoreApplication::applicationFilePath().toUtf8() +
                         "\r\n\xa3" "1 PAGE COMMENT\r\n" + date +
                         "\n&3 VALEUR VAR\r\n0.01 0.12\r\n0.02 0.25\r\n0.04 0.49\r\n");
    // Written a moment later, the text file may carry the next second.
    const QByteArray dateTxt = octetsTxt.split('\n').value(0);
    ASSERT_TRUE(dateTxt.startsWith("Loi de Beer-Lambert ")) << dateTxt.toStdString();
    // The text file holds the date line, names, units, meanings and the standards, tab-separated
    // with CRLF line ends.
    EXPECT_EQ(octetsTxt, dateTxt + "\nc\tA\r\nmol/L\t\r\nConcentration\tAbsorbance\r\n"
                                "0.01\t0.12\r\n0.02\t0.25\r\n0.04\t0.49\r\n");
}

// Striking a standard out changes the line and the unknowns, never the standards that
// leave the program: clipboard, Kurvalis and both files keep every one of them.
TEST_F(SortiesBeer, AStruckOutStandardLeavesTheFitButNotTheOutputs)
{
    // The outputs are taken before striking out so they can be compared after.
    const QStringList bloc = serie.BlocPressePapier("x", "d", {});
    const QStringList kv3 = serie.LignesFichier("serie.kv3", "x", "d");
    const QStringList txt = serie.LignesFichier("serie.txt", "x", "d");
    const double pente = serie.pente;
    ASSERT_DOUBLE_EQ(pente, 0.86 / 0.07);

    // Leaving out 0.02 gives (0.12+0.49)/(0.01+0.04) = 0.61/0.05 = 12.2. The unknowns become
    // 0.3/12.2 ≈ 0.02459016 and 0.2/12.2 ≈ 0.01639344.
    serie.Exclut(1, true);
    EXPECT_TRUE(serie.Exclu(1));
    EXPECT_FALSE(serie.Exclu(0));
    EXPECT_DOUBLE_EQ(serie.pente, 0.61 / 0.05) << "0,02 left out";
    EXPECT_DOUBLE_EQ(serie.ConcCalc[0], 0.3 / serie.pente);
    EXPECT_EQ(serie.Etalonnage().n, 2);
    EXPECT_EQ(vue.appels.last(), "R");
    const QStringList blocExclu = serie.BlocPressePapier("x", "d", {});
    EXPECT_EQ(blocExclu.mid(0, 8), bloc.mid(0, 8));
    EXPECT_EQ(blocExclu.mid(8), QStringList({"0.02459016\t0.3", "0.01639344\t0.2"}))
        << "the unknowns of the line without it";
    EXPECT_EQ(serie.LignesFichier("serie.kv3", "x", "d"), kv3);
    EXPECT_EQ(serie.LignesFichier("serie.txt", "x", "d"), txt);

    serie.Exclut(1, false);
    EXPECT_DOUBLE_EQ(serie.pente, pente);

    // Undo and reset as before; a standard recorded where a struck-out one was is not.
    serie.Exclut(2, true);
    serie.Defaire();
    serie.Defaire();
    EXPECT_EQ(serie.NbreCalc, 0);
    // The third undo removes the struck standard and its flag with it. The standard recorded next
    // at index 2 therefore counts, giving (0.12+0.25+0.37)/0.06.
    serie.Defaire();
    EXPECT_EQ(serie.NbrePoints, 2);
    EXPECT_FALSE(serie.Exclu(2));
    Standard("0.03", 0.37);
    EXPECT_FALSE(serie.Exclu(2));
    EXPECT_DOUBLE_EQ(serie.pente, 0.74 / 0.06);
    serie.Exclut(0, true);
    // RaZ clears the flags as well as the points.
    serie.RaZ();
    Standard("0.01", 0.12);
    EXPECT_FALSE(serie.Exclu(0));

    // Only the standards of the concentration mode.
    serie.Exclut(5, true);
    serie.ModeAcq = maClavier;
    serie.Exclut(0, true);
    EXPECT_FALSE(serie.Exclu(0) || serie.Exclu(5));
}

TEST_F(SortiesBeer, ReadingAStandardAgainReplacesItsAbsorbanceOnly)
{
    appareil.lectures.push_back(0.24);
    // MesureEtalon reads standard 1 again, giving (0.12+0.24+0.49)/0.07 = 0.85/0.07. The unknowns
    // follow the new slope.
    serie.MesureEtalon(1);
    EXPECT_EQ(appareil.lectures.size(), 0u) << "one reading, from the instrument";
    EXPECT_EQ(serie.NbrePoints, 3);
    EXPECT_DOUBLE_EQ(serie.valeurX[1], 0.02);
    EXPECT_DOUBLE_EQ(serie.valeurY[1], 0.24);
    EXPECT_DOUBLE_EQ(serie.pente, 0.85 / 0.07);
    EXPECT_DOUBLE_EQ(serie.ConcCalc[1], 0.2 / serie.pente);
    EXPECT_EQ(serie.NbreCalc, 2);

    // A failed reading keeps the old one and says why, as a new standard's would.
    appareil.lectures.push_back(PasDeValeur());
    serie.MesureEtalon(1);
    EXPECT_DOUBLE_EQ(serie.valeurY[1], 0.24);
    // Prepare set the wavelength but took no blank, so the notice asks for Zero/Blanc.
    EXPECT_EQ(vue.avis.last(), MsgAvantZero);
    // A reading below zero leaves the series, as when it is first read.
    appareil.lectures.push_back(-0.01);
    serie.MesureEtalon(0);
    // Standard 0 goes and the others close up, so 0.02 is now first.
    EXPECT_EQ(serie.NbrePoints, 2);
    EXPECT_DOUBLE_EQ(serie.valeurX[0], 0.02);
    // No standard there: nothing is read.
    appareil.lectures.push_back(0.5);
    serie.MesureEtalon(2);
    // Index 2 no longer exists and −1 never does, so the queued 0.5 stays unread.
    serie.MesureEtalon(-1);
    EXPECT_EQ(appareil.lectures.size(), 1u);
    EXPECT_TRUE(dialogues.messages.isEmpty());
}

// The corrected concentration goes through the checks of a typed one.
TEST_F(SortiesBeer, ACorrectedConcentrationIsCheckedAsWhenTyped)
{
    // Each case is an answer to the input box, accepted or cancelled with its text. For values
    // above the maximum it adds the answers to the question that follows.
    const struct {
        const char* nom;
        bool accepte;
        const char* texte;
        std::vector<bool> oui;          // answers to the question above the maximum
        double attendu;
        QStringList messages;
    } cas[] = {
        {"cancelled", false, "0,03", {}, 0.02, {}},
        {"not a number", true, "0,0x3", {}, 0.02, {MsgNombreMalEcrit}},
        {"above 1 mol/L", true, "1,5", {}, 0.02, {MsgConcentrationHorsLimite}},
        {"negative", true, "-0,01", {}, 0.02, {MsgConcentrationHorsLimite}},
        {"above the maximum, refused", true, "0,5", {false}, 0.02, {}},
        {"corrected", true, "0,03", {}, 0.03, {}},
    };
    for (const auto& c : cas) {
        SCOPED_TRACE(c.nom);
        // Each case starts again from 0.02 and a fresh fit, with the dialog logs cleared.
        serie.valeurX[1] = 0.02;
        serie.Recalibre();
        dialogues.messages.clear();
        dialogues.questions.clear();
        dialogues.Repond(c.accepte, QString::fromUtf8(c.texte));
        for (bool oui : c.oui)
            dialogues.Repond(oui);
        // CorrigeEtalon tells whether the value changed; only the "corrected" case does.
        EXPECT_EQ(serie.CorrigeEtalon(1), c.attendu != 0.02);
        EXPECT_EQ(dialogues.questions.value(0), "Corriger la concentration|c (mol/L) de l'étalon 2 :");
        EXPECT_DOUBLE_EQ(serie.valeurX[1], c.attendu);
        EXPECT_EQ(dialogues.messages, c.messages);
        // Every queued answer was used, so no case asked fewer questions than it queued answers
        // for.
        EXPECT_TRUE(dialogues.reponses.empty());
    }
    // 0.86/(0.01+0.03+0.04) = 0.86/0.08 after the correction to 0.03.
    EXPECT_DOUBLE_EQ(serie.pente, 0.86 / 0.08) << "fitted again";
    EXPECT_EQ(serie.BlocPressePapier("x", "d", {}).value(6), "0.03\t0.25");

    // The box offers the value as it stands; above the maximum, a yes widens the axis.
    dialogues.Repond(true, "0,2");
    dialogues.Repond(true);
    // 0.2 exceeds concMax 0.1; the yes raises it to 0.21, as a typed 0.5 gave 0.525.
    EXPECT_TRUE(serie.CorrigeEtalon(0));
    EXPECT_DOUBLE_EQ(serie.valeurX[0], 0.2);
    EXPECT_DOUBLE_EQ(serie.concMax, 0.21);
    EXPECT_GE(serie.abscisse.maxi, 0.2);
}

TEST_F(SortiesBeer, AFailedWriteSaysSoAndLeavesTheSeriesUnsaved)
{
    QTemporaryDir dir;
    const QString nom = dir.filePath("absent/serie.kv3");
    // A path inside a missing folder makes the write fail, with a message naming the file.
    dialogues.Repond(true, nom);
    serie.DejaSauve = false;
    EXPECT_FALSE(serie.SauveDansFichier());
    EXPECT_FALSE(serie.DejaSauve);
    ASSERT_EQ(dialogues.messages.size(), 1);
    EXPECT_TRUE(dialogues.messages[0].startsWith("Erreur d'écriture du fichier " + nom));

    dialogues.Repond(false);  // cancelled dialog: nothing at all
    EXPECT_FALSE(serie.SauveDansFichier());
    EXPECT_EQ(dialogues.messages.size(), 1);
    // NomFichierData keeps the name last chosen even though that write failed.
    EXPECT_EQ(serie.NomFichierData, nom);
}

TEST(BeerReglages, RoundTripAndValuesThatCannotBeUsed)
{
    QTemporaryDir dir;
    TAppareilScript appareil;
    TSerieBeer a(appareil);
    // Destination 1 is the clipboard alone, as the flags read back show.
    a.ChoisitDestination(1);
    a.AppliqueModeDlg({maClavier, "V", "µL", "Volume", "-2", "7,5", {}});
    a.concMax = 0.525;
    TIniFile ini(dir.filePath("k.ini"));
    a.EcritReglages(ini);
    ASSERT_TRUE(ini.UpdateFile());

    TSerieBeer b(appareil);
    // Settings are read from a fresh TIniFile on the written file, not from the object that wrote
    // them.
    b.LitReglages(TIniFile(dir.filePath("k.ini")));
    EXPECT_FALSE(b.SauveKurvalis);
    EXPECT_TRUE(b.SauveClip);
    EXPECT_FALSE(b.SauveFichier);
    EXPECT_EQ(b.ModeAcq, maClavier);
    EXPECT_EQ(b.abscisse.nom, "V");
    EXPECT_EQ(b.abscisse.unite, "µL");
    EXPECT_EQ(b.abscisse.mini, -2);
    EXPECT_EQ(b.abscisse.maxi, 7.5);
    EXPECT_EQ(b.concMax, 0.525);

    // Destination 0 is Kurvalis, 1 the clipboard, 2 a file and −1 none. Both separators parse. A
    // zero or negative limit falls back to 0.1, while 7 is kept, unlike the dialog, which holds it
    // at 1. An unknown mode becomes increment, a range 3–3 becomes 3–4 and a reversed one is
    // swapped. With two destinations set, the later one wins.
    struct Cas
    {
        const char* nom;
        QByteArray fichier;
        TModeAcquisition mode;
        double concMax, mini, maxi;
        int destination;
    } cas[] = {
        {"no file", "", maIncrement, 0.1, 0, 1, 0},
        {"comma and point", "[Beer]\r\nConcMax=0,2\r\nMini=0.5\r\nMaxi=2,5\r\nMode=1\r\n",
         maBeer, 0.2, 0.5, 2.5, 0},
        {"values the plot cannot use", "[Beer]\r\nConcMax=0\r\nMini=3\r\nMaxi=3\r\nMode=9\r\n",
         maIncrement, 0.1, 3, 4, 0},
        {"negative limit", "[Beer]\r\nConcMax=-0,2\r\n", maIncrement, 0.1, 0, 1, 0},
        {"limit above one kept", "[Beer]\r\nConcMax=7\r\n", maIncrement, 7, 0, 1, 0},
        {"reversed range, last destination wins",
         "[Save]\r\nKurvalis=1\r\nClip=1\r\nFile=0\r\n[Beer]\r\nMini=4\r\nMaxi=-1\r\n",
         maIncrement, 0.1, -1, 4, 1},
        {"no destination checked", "[Save]\r\nKurvalis=0\r\n", maIncrement, 0.1, 0, 1, -1},
    };
    for (const Cas& c : cas) {
        SCOPED_TRACE(c.nom);
        const QString chemin = dir.filePath(QStringLiteral("%1.ini").arg(c.nom));
        if (!c.fichier.isEmpty()) {
            QFile f(chemin);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write(c.fichier);
        }
        TSerieBeer s(appareil);
        s.LitReglages(TIniFile(chemin));
        EXPECT_EQ(s.ModeAcq, c.mode);
        EXPECT_DOUBLE_EQ(s.concMax, c.concMax);
        EXPECT_DOUBLE_EQ(s.abscisse.mini, c.mini);
        EXPECT_DOUBLE_EQ(s.abscisse.maxi, c.maxi);
        EXPECT_EQ(s.SauveKurvalis, c.destination == 0);
        EXPECT_EQ(s.SauveClip, c.destination == 1);
        EXPECT_EQ(s.SauveFichier, c.destination == 2);
        EXPECT_EQ(s.abscisse.signif, "") << "the meaning is not kept";
        if (c.fichier.isEmpty()) {
            EXPECT_EQ(s.abscisse.nom, "c");
            EXPECT_EQ(s.abscisse.unite, "mol/L");
        }
    }
}

} // namespace

namespace {

// An instrument that may not answer.
class TAppareilDebranchable : public TAppareilScript
{
public:
    // Tests switch it off to make the instrument stop answering.
    bool enLigne = true;
    bool EnLigne() const override { return enLigne; }
};

} // namespace

// Monday's calibration reopened on Tuesday: the same series back, saved, and no unknown
// until the instrument is set and a blank of the day is taken.
TEST_F(BeerTest, AReopenedCalibrationWaitsForTheWavelengthAndABlankOfTheDay)
{
    Prepare(maBeer);
    Standard("0.01", 0.12);
    Standard("0.02", 0.25);
    Standard("0.03", 0.9);
    Standard("0.04", 0.49);
    // One standard is struck out and one unknown read, so the reopened series must rebuild both.
    serie.Exclut(2, true);
    Inconnu(0.30);
    EXPECT_TRUE(serie.DateEtalons.isValid()) << "the first standard dates the series";
    TSerieBeerExp lundi = SerieBeerExp(serie);
    // A fixed day replaces the clock's so the reopening text can be checked.
    lundi.dateEtalons = QDateTime(QDate(2026, 12, 14), QTime(9, 30));

    TSerieBeer mardi(appareil, &vue);
    mardi.MajLambda(650);
    // Tuesday's blank comes before the series is taken back, so it does not count for it.
    mardi.Zero();
    mardi.LambdaChoisie = 650;
    mardi.Reprend(lundi);
    TSerieBeerExp reprise = SerieBeerExp(mardi);
    // The date is copied across so the comparison covers everything else; the text below shows the
    // day itself survived.
    reprise.dateEtalons = mardi.DateEtalons;
    EXPECT_EQ(reprise, lundi);
    EXPECT_NEAR(mardi.ConcCalc[0], serie.ConcCalc[0], 1e-12);
    EXPECT_FALSE(mardi.MesuresNonSauvees());
    EXPECT_EQ(mardi.TexteReprise(),
              QStringList({"Étalons mesurés le 14/12/2026",
                           "Attention, λ = 650 nm mais l'étalonnage est à 600 nm", MsgBlancDuJour}));
    EXPECT_FALSE(mardi.Controles().enregistreActif);
    EXPECT_EQ(mardi.Controles().enregistreHint, MsgBlancDuJour);
    appareil.journal.clear();
    mardi.Enregistre();
    EXPECT_TRUE(appareil.journal.isEmpty()) << "yesterday's blank is not today's";

    mardi.LambdaChoisie = 600;
    // A matching wavelength and a new blank clear the warnings. The unknown is then (A −
    // intercept)/slope.
    mardi.MajLambda(600);
    mardi.Zero();
    EXPECT_EQ(mardi.TexteReprise(), QStringList({"Étalons mesurés le 14/12/2026"}));
    appareil.lectures.push_back(0.37);
    mardi.Enregistre();
    ASSERT_EQ(mardi.NbreCalc, 2);
    EXPECT_NEAR(mardi.ConcCalc[1], (0.37 - mardi.ordonnee) / mardi.pente, 1e-12);
    EXPECT_TRUE(mardi.MesuresNonSauvees());

    mardi.RaZ();
    EXPECT_TRUE(mardi.TexteReprise().isEmpty()) << "a new series is today's";
    EXPECT_FALSE(mardi.DateEtalons.isValid());
}

TEST(BeerLue, ModeFromTheAxisDayFromTheDateAndNoWavelength)
{
    LocaleFixe locale{QLocale::French, QLocale::France};
    // The mode is worked out from the abscissa: n numbering the points 0, 1, 2 is an increment
    // series and c in mol/L a Beer one. Anything else, even n with gaps, is a user quantity.
    struct Cas
    {
        const char* nom;
        TVariable abscisse;
        std::vector<double> x;
        TModeAcquisition mode;
    } cas[] = {
        {"records", {"n", "", "numéro"}, {0, 1, 2}, maIncrement},
        {"standards", {"c", "mol/L", "Concentration"}, {0.01, 0.02, 0.04}, maBeer},
        {"the user's quantity", {"V", "mL", "Volume"}, {1, 2, 3}, maClavier},
        {"n not numbering the points", {"n", "", "numéro"}, {0, 2, 5}, maClavier},
    };
    for (const Cas& c : cas) {
        SCOPED_TRACE(c.nom);
        TBeerRelue lue;
        lue.abscisse = c.abscisse;
        lue.ordonnee = {"A", "", "Absorbance"};
        lue.x = c.x;
        lue.y = {0.1, 0.2, 0.4};
        // The day comes from the date text; "hier" below cannot be read and leaves no date.
        lue.dateHeure = QStringLiteral("14/12/2026 09:30:05");
        const TSerieBeerExp b = SerieBeerLue(lue, ajAffine);
        EXPECT_EQ(b.mode, c.mode);
        EXPECT_EQ(b.grandeur, c.abscisse);
        // A file holds no wavelength, so it reads as 0.
        EXPECT_EQ(b.lambda, 0);
        EXPECT_EQ(b.ajustement, ajAffine);
        ASSERT_EQ(b.etalons.size(), 3u);
        EXPECT_EQ(b.etalons[2].c, c.x[2]);
        EXPECT_EQ(b.etalons[2].a, 0.4);
        EXPECT_EQ(b.dateEtalons.date(), QDate(2026, 12, 14));
    }
    TBeerRelue illisible;
    illisible.dateHeure = QStringLiteral("hier");
    EXPECT_FALSE(SerieBeerLue(illisible, ajRapportSommes).dateEtalons.isValid());

    TAppareilScript appareil;
    TSerieBeer s(appareil);
    // With no wavelength on file, the chosen one, 520, is taken, and the text says it cannot be
    // checked.
    s.LambdaChoisie = 520;
    TBeerRelue lue;
    lue.abscisse = {"c", "mol/L", "Concentration"};
    s.Reprend(SerieBeerLue(lue, ajRapportSommes));
    EXPECT_EQ(s.TexteReprise(),
              QStringList({"λ de l'étalonnage : inconnue ; 520 nm pris sans pouvoir le vérifier",
                           MsgBlancDuJour}));
}

TEST(BeerReglages, TheWavelengthIsReadOnlyWhereTheFileHoldsIt)
{
    QTemporaryDir dir;
    TAppareilScript appareil;
    TSerieBeer a(appareil);
    a.LambdaChoisie = 628;
    TIniFile ini(dir.filePath("k.ini"));
    a.EcritReglages(ini);
    ASSERT_TRUE(ini.UpdateFile());
    TSerieBeer b(appareil);
    b.LitReglages(TIniFile(dir.filePath("k.ini")));
    // A wavelength written is read back; a file without the key gives 500.
    EXPECT_EQ(b.LambdaChoisie, 628);

    QFile ancien(dir.filePath("ancien.ini"));
    ASSERT_TRUE(ancien.open(QIODevice::WriteOnly));
    ancien.write("[Beer]\r\nMode=1\r\n");
    ancien.close();
    TSerieBeer c(appareil);
    c.LitReglages(TIniFile(ancien.fileName()));
    EXPECT_EQ(c.LambdaChoisie, 500);
}

TEST(BeerHorsLigne, NothingReadsAnInstrumentThatDoesNotAnswer)
{
    LocaleFixe locale{QLocale::French, QLocale::France};
    TAppareilDebranchable appareil;
    TDialoguesScript dialogues;
    TSerieBeer serie(appareil);
    serie.AppliqueModeDlg({maBeer, {}, {}, {}, {}, {}, "0.1"});
    serie.MajLambda(600);
    serie.Zero();
    // Three standards are recorded while the instrument is online.
    for (auto [c, a] : {std::pair{"0.01", 0.12}, {"0.02", 0.25}, {"0.04", 0.49}}) {
        appareil.lectures.push_back(a);
        serie.ValideValeur(c);
    }
    ASSERT_EQ(serie.NbrePoints, 3);
    appareil.journal.clear();

    // Offline, every control that would read is disabled with the same hint, and the commands that
    // read send nothing.
    appareil.enLigne = false;
    const TEtatControles e = serie.Controles();
    EXPECT_FALSE(e.enregistreActif || e.valeurActif || e.majActif || e.zeroActif);
    EXPECT_EQ(e.enregistreHint, MsgHorsLigne);
    EXPECT_EQ(e.valeurHint, MsgHorsLigne);
    serie.Enregistre();
    serie.ValideValeur("0.03");
    serie.MesureEtalon(0);
    EXPECT_TRUE(appareil.journal.isEmpty());
    serie.Exclut(0, true);
    EXPECT_TRUE(serie.Exclu(0)) << "looking and analysing need no instrument";

    // Back online, the controls return without any other step.
    appareil.enLigne = true;
    EXPECT_TRUE(serie.Controles().enregistreActif);
    EXPECT_TRUE(serie.Controles().valeurActif);
}

// Saved again unchanged, a file read back is the same file; renamed, it is today's.
TEST_F(BeerTest, AFileReadBackKeepsItsDateOnlyWhileUnchanged)
{
    QTemporaryDir dir;
    Prepare(maClavier);
    serie.AppliqueModeDlg({maClavier, "V", "mL", "Volume", "0", "10", {}});
    Standard("2", 0.2);
    Standard("4", 0.4);
    const QString nom = dir.filePath("v.txt");
    // Written with a fixed date, so the date line is known in advance.
    ASSERT_TRUE(EcritFichierLignes(nom, serie.LignesFichier(nom, {}, "14/12/2026 09:30:05")));
    QFile lu(nom);
    ASSERT_TRUE(lu.open(QIODevice::ReadOnly));
    const QByteArray lundi = lu.readAll();

    TSerieBeer mardi(appareil);
    dialogues.Repond(true, nom);
    // Ouvre reads the file through the path queued for the file dialog.
    ASSERT_TRUE(mardi.Ouvre());
    EXPECT_EQ(mardi.ModeAcq, maClavier);
    const auto Sauve = [&](const QString& copie) {
        dialogues.Repond(true, copie);
        EXPECT_TRUE(mardi.SauveDansFichier());
        QFile f(copie);
        EXPECT_TRUE(f.open(QIODevice::ReadOnly));
        return f.readAll();
    };
    // Saved without change, the copy has the same bytes, date included.
    EXPECT_EQ(Sauve(dir.filePath("copie.txt")), lundi);
    // Renaming the quantity changes the series, so the next save carries a new date.
    mardi.AppliqueModeDlg({maClavier, "W", "mL", "Volume", "0", "10", {}});
    EXPECT_FALSE(Sauve(dir.filePath("renomme.txt")).startsWith("Loi de Beer-Lambert 14/12/2026"));
}
