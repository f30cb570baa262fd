/*
 * Tests Tgraphe and its axes (Tmonde) on three surfaces: a TCanevasEnregistreur that records each
 * drawing operation, a TCanevasQt painting into a QImage, and a PDF printer. The Tmonde tests
 * check tick spacing, first tick, duration graduation, label formatting and the mapping of world
 * values to whole pixels. Fixtures set a French locale and call NouveauSpectro before and after
 * each test, since drawing a spectrum reads DebutLambda and FinLambda from the shared Spectro().
 * The printing tests script the confirmation dialog and check that the screen record and layout
 * stay as they were.
 */
#include "graph/graphker.h"

#include "graph/imprimante.h"
#include "instrument/cfgspect.h"
#include "support/canevasenregistreur.h"
#include "support/dialoguesscript.h"
#include "support/localefixe.h"
#include "util/chromato.h"

#include <QFile>
#include <QImage>
#include <QLocale>
#include <QPainter>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>

using namespace kelvor;

namespace {

constexpr double NaN = std::numeric_limits<double>::quiet_NaN();

// French settings for every label, restored afterwards.
class LocaleFrancaise : public ::testing::Test
{
protected:
    LocaleFixe locale{QLocale::French, QLocale::France};
};

// ----------------------------------------------------------------------------- setDelta

struct CasDelta
{
    // nom names the instantiated case. The other fields are the axis input and the expected
    // spacing and first tick.
    const char* nom;
    double mini, maxi;
    bool grandAxe;
    double deltaAxe, pointDebut;
};

class SetDeltaTest : public ::testing::TestWithParam<CasDelta>
{};

TEST_P(SetDeltaTest, ChoosesSpacingAndFirstTick)
{
    const CasDelta& c = GetParam();
    Tmonde m;
    m.mini = c.mini;
    m.maxi = c.maxi;
    m.grandAxe = c.grandAxe;
    m.setDelta();
    EXPECT_DOUBLE_EQ(m.deltaAxe, c.deltaAxe);
    EXPECT_DOUBLE_EQ(m.pointDebut, c.pointDebut);
    // The sign bit is checked because -0 compares equal to 0 but prints with a minus sign.
    if (c.pointDebut == 0) {
        EXPECT_FALSE(std::signbit(m.pointDebut)) << "a first tick of -0 would be labelled \"-0\"";
    }
}

// Over the same range a large axis gets a finer spacing than a small one, such as 50 instead of
// 100 for 0 to 255. The first tick is the first multiple of the spacing not below mini: 400 for
// 320 to 1000 by 100 or by 200, 0 for -0.3 to 2.5 by 0.5, and -1 itself for -1 to 1 by 0.2.
INSTANTIATE_TEST_SUITE_P(
    Tmonde, SetDeltaTest,
    ::testing::Values(CasDelta{"Byte_Small", 0, 255, false, 100, 0},
                      CasDelta{"Byte_Large", 0, 255, true, 50, 0},
                      CasDelta{"Visible_Large", 320, 1000, true, 100, 400},
                      CasDelta{"Visible_Small", 320, 1000, false, 200, 400},
                      CasDelta{"Abs25_Large", 0, 2.5, true, 0.5, 0},
                      CasDelta{"Abs25_Small", 0, 2.5, false, 1, 0},
                      // n / 0.1 is exactly 10 in decimal but not in binary: stays at 0.1.
                      CasDelta{"One_Large", 0, 1, true, 0.1, 0},
                      CasDelta{"One_Small", 0, 1, false, 0.2, 0},
                      CasDelta{"Two_Large", 0, 2, true, 0.2, 0},
                      CasDelta{"Two_Small", 0, 2, false, 0.5, 0},
                      // n / 0.5 is exactly 10: moves on to 1.
                      CasDelta{"Five_Large", 0, 5, true, 1, 0},
                      CasDelta{"Five_Small", 0, 5, false, 2, 0},
                      CasDelta{"NegativeStart_Large", -0.3, 2.5, true, 0.5, 0},
                      CasDelta{"ExactPowerOfTen", 0, 100, true, 10, 0},
                      CasDelta{"NegativeFirstTick", -1, 1, true, 0.2, -1}),
    [](const ::testing::TestParamInfo<CasDelta>& i) { return std::string(i.param.nom); });

TEST(Tmonde, SetDeltaRejectsAnEmptyOrReversedRange)
{
    // maxi equal to mini, below it, or NaN leaves no range to graduate, and setDelta throws
    // EErreurCalcul for each.
    for (const double maxi : {0.0, -1.0, NaN}) {
        Tmonde m;
        m.mini = 0;
        m.maxi = maxi;
        EXPECT_THROW(m.setDelta(), EErreurCalcul) << maxi;
    }
}

// ---------------------------------------------------------------------- setDeltaDateTime

struct CasDuree
{
    const char* nom;
    const char* unite;
    double mini, maxi;
    bool isDate;
    double deltaAxe, arrondi;
    // dureesPermises defaults to true, so only the last case turns durations off.
    bool dureesPermises = true;
};

class SetDeltaDateTimeTest : public ::testing::TestWithParam<CasDuree>
{};

TEST_P(SetDeltaDateTimeTest, GraduatesDurations)
{
    const CasDuree& c = GetParam();
    Tmonde m;
    m.unite = QString::fromUtf8(c.unite);
    m.mini = c.mini;
    m.maxi = c.maxi;
    m.grandAxe = true;
    m.dureesPermises = c.dureesPermises;
    m.setDelta();
    // The numeric first tick is kept to check that setDeltaDateTime leaves it alone when it does
    // not switch to durations.
    const double pointNumerique = m.pointDebut;
    m.setDeltaDateTime();
    EXPECT_EQ(m.isDate, c.isDate);
    EXPECT_DOUBLE_EQ(m.deltaAxe, c.deltaAxe);
    if (c.isDate) {
        EXPECT_DOUBLE_EQ(m.arrondi, c.arrondi);
        EXPECT_EQ(m.formatDuree, "hh:mm:ss");
        EXPECT_EQ(m.pointDebut, 0);
    } else {
        EXPECT_EQ(m.pointDebut, pointNumerique);
    }
}

// Durations are chosen only for the unit "s" exactly, a range above 120 and dureesPermises set.
// The spacing then grows with the range: 121 s by 30 with rounding to 1 s, 1200 s by 240 with
// rounding to 10 s, 7200 s by 1800 with rounding to 60 s. The first tick is 0 even when mini is
// 50. Otherwise setDelta's numeric spacing stays, 20 for 0 to 120 and 1000 for 0 to 7200.
INSTANTIATE_TEST_SUITE_P(
    Tmonde, SetDeltaDateTimeTest,
    ::testing::Values(CasDuree{"TwoMinutesStaysNumeric", "s", 0, 120, false, 20, 0},
                      CasDuree{"JustOverTwoMinutes", "s", 0, 121, true, 30, 1},
                      CasDuree{"TenMinutes", "s", 0, 600, true, 100, 1},
                      CasDuree{"FirstTickAtZeroWhateverMini", "s", 50, 600, true, 100, 1},
                      CasDuree{"TwentyMinutes", "s", 0, 1200, true, 240, 10},
                      CasDuree{"TwoHours", "s", 0, 7200, true, 1800, 60},
                      CasDuree{"NoUnit", "", 0, 7200, false, 1000, 0},
                      CasDuree{"OtherUnit", "min", 0, 7200, false, 1000, 0},
                      CasDuree{"UnitIsCaseSensitive", "S", 0, 7200, false, 1000, 0},
                      CasDuree{"SecondsKeptAsNumbers", "s", 0, 600, false, 100, 0, false}),
    [](const ::testing::TestParamInfo<CasDuree>& i) { return std::string(i.param.nom); });

// ------------------------------------------------------------------------------ FormatAxe

using FormatAxeTest = LocaleFrancaise;

TEST_F(FormatAxeTest, NumbersAndDurations)
{
    struct Cas
    {
        bool isDate;
        double arrondi, x;
        const char* attendu;
    } const cas[] = {
        {false, 0, 0.1 + 0.2, "0,3"},
        {false, 0, -0.0000001, "-1E-7"},
        {false, 0, 0, "0"},
        {false, 0, 50, "50"},
        {false, 0, 0.5, "0,5"},
        {false, 0, 1.5e-5, "1,5E-5"},
        {false, 0, 1234, "1,23E3"},
        {true, 1, 100, "00:01:40"},
        {true, 60, 3725, "01:02:00"},
        {true, 60, 90, "00:02:00"},  // 1.5 minutes: to the even 2
        {true, 60, 150, "00:02:00"}, // 2.5 minutes: to the even 2
        {true, 10, 1195, "00:20:00"},
        {true, 1, 90000, "01:00:00"}, // hours of the day
    };
    // Numbers print with a decimal comma and switch to exponent form with three significant
    // digits, so 1234 gives 1,23E3. Durations are rounded to arrondi seconds, half to even: 1195 s
    // by 10 is 119.5, goes to 120 and shows 00:20:00. 90000 s is 25 hours and shows 01:00:00 as an
    // hour of the day.
    for (const Cas& c : cas) {
        Tmonde m;
        m.isDate = c.isDate;
        m.arrondi = c.arrondi;
        m.formatDuree = "hh:mm:ss";
        EXPECT_EQ(m.FormatAxe(c.x), QString::fromUtf8(c.attendu)) << c.x;
    }
}

// --------------------------------------------------------------------------- affecteEntier

TEST(Tmonde, AffecteEntierRoundsHalfToEvenAndMarksWhatCannotBeDrawn)
{
    // With a = 2 and b = 10, every expected value matches 2r + 10 rounded half to even. 0.25 gives
    // 10.5 then 10, 0.75 gives 11.5 then 12, and -5.25 gives -0.5 then 0. NaN gives -1, the mark
    // of a point not to draw.
    Tmonde m;
    m.a = 2;
    m.b = 10;
    struct Cas
    {
        double r;
        qint32 attendu;
    } const cas[] = {{0.25, 10}, {0.75, 12}, {1.2, 12}, {-5.25, 0}, {NaN, -1},
                     // Fits 64 bits but not 32: the low 32 bits are kept.
                     {2147483638.0, -10}};
    // For 2147483638, 2r + 10 is 4294967286, whose low 32 bits read as -10. The starting value
    // 12345 shows each case really writes i.
    for (const Cas& c : cas) {
        qint32 i = 12345;
        m.affecteEntier(c.r, i);
        EXPECT_EQ(i, c.attendu) << c.r;
    }
    qint32 i = 0;
    // Infinity and 1e300 throw EErreurCalcul instead of giving -1.
    EXPECT_THROW(m.affecteEntier(std::numeric_limits<double>::infinity(), i), EErreurCalcul);
    EXPECT_THROW(m.affecteEntier(1e300, i), EErreurCalcul);

    Tgraphe g;
    g.mondeX = m;
    qint32 xi = 0, yi = 0;
    // Through WindowXY the same 1e300 does not throw. Both coordinates come back as -1, although
    // the ordinate 0.5 alone could be mapped.
    g.WindowXY(1e300, 0.5, xi, yi);
    EXPECT_EQ(xi, -1);
    EXPECT_EQ(yi, -1) << "an unmappable abscissa discards the whole point";
}

// ------------------------------------------------------------------------ layout and axes

// A graph on a recording surface with a 7 x 15 character cell at 96 pixels per inch.
class GrapheEnregistre : public LocaleFrancaise
{
protected:
    // Sets up a kinetics graph with X from 320 to 1000 and Y from 0 to 2.5, after resetting the
    // shared spectrometer settings. TearDown resets them again so later tests start clean.
    void SetUp() override
    {
        LocaleFrancaise::SetUp();
        NouveauSpectro();
        g.Trace = tCinet;
        g.SetMonde(320, 0, 1000, 2.5);
        g.mondeX.nom = "Lambda";
        g.mondeX.unite = "nm";
        g.mondeY.nom = "A";
    }
    void TearDown() override
    {
        NouveauSpectro();
        LocaleFrancaise::TearDown();
    }
    void Dessine(qint32 largeur, qint32 hauteur)
    {
        // Each drawing starts from an empty record, so a test sees only the last paint.
        c.traces.clear();
        g.Draw({c, {0, 0, largeur, hauteur}});
    }
    // Lines whose both ends satisfy the predicate.
    template<typename F>
    QList<TCanevasEnregistreur::Trace> Lignes(F f) const
    {
        QList<TCanevasEnregistreur::Trace> r;
        for (const auto& t : c.De(TCanevasEnregistreur::oLigne))
            if (f(t))
                r << t;
        return r;
    }

    TCanevasEnregistreur c;
    Tgraphe g;
};

TEST_F(GrapheEnregistre, SmallWindowGetsBothAxesLargeAndItsLabels)
{
    Dessine(400, 300);
    EXPECT_EQ(c.Font.Size, 10);
    EXPECT_EQ(c.Font.Name, "Calibri");
    EXPECT_EQ(g.HautCarac, 15);
    EXPECT_EQ(g.LargCarac, 7);
    EXPECT_EQ(g.Marge, 5);
    EXPECT_TRUE(g.mondeX.avecAxe);
    EXPECT_TRUE(g.mondeX.grandAxe);
    EXPECT_TRUE(g.mondeY.avecAxe);
    EXPECT_TRUE(g.mondeY.grandAxe);
    // The numbers fit the window less a 5-pixel margin, with one 15-pixel row kept under the plot:
    // 400 - 5 = 395 and 300 - 15 - 5 = 280.
    EXPECT_EQ(g.LimiteCourbe, (TRectangle{33, 5, 395, 280}));

    // The white background comes first and covers the window.
    ASSERT_FALSE(c.traces.isEmpty());
    EXPECT_EQ(c.traces.first().op, TCanevasEnregistreur::oFillRect);
    EXPECT_EQ(c.traces.first().brush.Color, clWhite);

    // The label at 900 nm would run into the title; 0 sits on the bottom edge.
    EXPECT_EQ(c.Textes(), (QStringList{"Lambda(nm)", "400", "500", "600", "700", "800", "A",
                                       "0,5", "1", "1,5", "2"}));
    const auto textes = c.De(TCanevasEnregistreur::oTexte);
    // "Lambda(nm)" is 10 cells of 7 pixels, so a left edge at 330 ends it on the window's right
    // edge. 285 is the plot bottom plus the margin.
    EXPECT_EQ(textes[0].x1, 400 - 70); // title flush right, under the axis
    EXPECT_EQ(textes[0].y1, 285);
    EXPECT_EQ(textes[6].x1, 5); // vertical title in the top-left corner
    EXPECT_EQ(textes[6].y1, 0);
    // The 0,5 grid line sits 0.5 / 2.5 of the 275-pixel plot height above the bottom, at 280 - 55.
    // The label is raised by half the 15-pixel cell, 7.
    EXPECT_EQ(textes[7].y1, 280 - 55 - 7); // "0,5" centred on its grid line
}

TEST_F(GrapheEnregistre, TicksWithoutGridPointOutOfAndIntoThePlot)
{
    g.quadrillage = false;
    Dessine(400, 300);
    // Six ticks must hang 5 pixels under the bottom edge, and four must point 5 pixels right from
    // the left edge into the plot.
    const qint32 bas = 280, gauche = 33;
    // Horizontal ticks hang below the axis, vertical ones point right into the plot.
    EXPECT_EQ(Lignes([&](auto& t) { return t.x1 == t.x2 && t.y1 == bas && t.y2 == bas + 5; })
                  .size(),
              6);
    EXPECT_EQ(Lignes([&](auto& t) { return t.y1 == t.y2 && t.x1 == gauche && t.x2 == gauche + 5; })
                  .size(),
              4);
    // No dotted line means no grid line was drawn.
    EXPECT_TRUE(Lignes([](auto& t) { return t.pen.Style == psDot; }).isEmpty());
}

TEST_F(GrapheEnregistre, LabelsNeverOverwriteTheTitles)
{
    // Each row puts a label just short of a title: "800" starting left of the horizontal
    // title but running into it, "2" just under the vertical one.
    struct Cas
    {
        qint32 largeur, hauteur;
        const char* nom;
        double maxiY;
    } const cas[] = {{400, 300, "Longueurs", 2.1}, {800, 600, "Lambda", 2.05},
                     {1600, 900, "Longueur d'onde", 2.5}};
    for (const Cas& k : cas) {
        g.SetMonde(320, 0, 1000, k.maxiY);
        g.mondeX.nom = k.nom;
        Dessine(k.largeur, k.hauteur);
        const auto textes = c.De(TCanevasEnregistreur::oTexte);
        QList<QRect> titres;
        for (const auto& t : textes)
            if (t.texte == "A" || t.texte.endsWith("(nm)"))
                titres << QRect(QPoint(t.x1, t.y1), QPoint(t.x2 - 1, t.y2 - 1));
        ASSERT_EQ(titres.size(), 2);
        for (const auto& t : textes) {
            // Each label's rectangle must be a title itself or not touch either title. The
            // record's right and bottom are exclusive, hence the -1 for QRect.
            const QRect r(QPoint(t.x1, t.y1), QPoint(t.x2 - 1, t.y2 - 1));
            for (const QRect& titre : titres)
                EXPECT_TRUE(r == titre || !r.intersects(titre))
                    << t.texte.toStdString() << " over a title at " << k.largeur;
        }
    }
}

TEST_F(GrapheEnregistre, NarrowWindowKeepsOnlyTheZeroLineOfTheHorizontalAxis)
{
    g.SetMonde(-1, 0, 1, 2.5);
    Dessine(140, 300); // exactly 20 cells wide: not wider
    EXPECT_FALSE(g.mondeX.avecAxe);
    // With the horizontal axis gone, the plot reaches down to the margin, 300 - 5.
    EXPECT_EQ(g.LimiteCourbe.Bottom, 295);
    EXPECT_FALSE(c.Textes().contains("Lambda(nm)"));
    for (const auto& t : c.De(TCanevasEnregistreur::oTexte))
        EXPECT_LT(t.y1, 295) << "no label under the plot: " << t.texte.toStdString();
    const auto zero = Lignes([&](auto& t) {
        return t.x1 == t.x2 && t.y1 == 295 && t.y2 == g.LimiteCourbe.Top;
    });
    ASSERT_EQ(zero.size(), 1);
    // X runs from -1 to 1, so 0 falls midway between the plot's left at 33 and right at 135, at
    // 84.
    EXPECT_EQ(zero[0].x1, (33 + 135) / 2);

    g.SetMonde(320, 0, 1000, 2.5); // zero outside the range: no line at all
    Dessine(140, 300);
    EXPECT_TRUE(Lignes([&](auto& t) {
                    return t.x1 == t.x2 && t.y1 == 295 && t.y2 == g.LimiteCourbe.Top;
                }).isEmpty());
}

TEST_F(GrapheEnregistre, NearlyZeroTickIsLabelledZeroAndRestartsTheSum)
{
    // From -1 by 0.2 in single precision the sum misses 0 by about 1.5e-8.
    g.SetMonde(0, -1, 100, 1);
    Dessine(400, 300);
    // The labels after the vertical title "A" must read "0" where the sum passes near zero, not a
    // tiny number in exponent form.
    EXPECT_EQ(c.Textes().mid(c.Textes().indexOf("A") + 1),
              (QStringList{"-0,8", "-0,6", "-0,4", "-0,2", "0", "0,2", "0,4", "0,6", "0,8"}));
}

TEST(GrapheSurface, FontSizeFollowsHeightAndResolution)
{
    struct Cas
    {
        qint32 hauteur, ppp, points;
    } const cas[] = {{10, 96, 10}, {20, 96, 14}, {30, 96, 18}, {22, 96, 16},
                     {100, 600, 12}, {165, 600, 18}, {5, 600, 10}};
    // Converting with height × 72 / ppp, 20 px at 96 ppp is 15 pt and gives 14, and 165 px at 600
    // ppp is 19.8 pt and gives 18. 5 px at 600 ppp still gives 10.
    for (const Cas& k : cas) {
        TCanevasEnregistreur c(7, 15, k.ppp);
        Tgraphe g;
        g.SetHauteurFonte(c, k.hauteur);
        EXPECT_EQ(c.Font.Size, k.points) << k.hauteur << " px at " << k.ppp;
    }
}

TEST_F(GrapheEnregistre, BadLimitsStopBeforeDrawingAndHugeOffsetsStillEnd)
{
    // Equal or reversed X limits throw from Draw, and nothing reaches the record, not even the
    // background.
    for (const double maxi : {320.0, 300.0}) {
        g.SetMonde(320, 0, maxi, 2.5);
        EXPECT_THROW(Dessine(400, 300), EErreurCalcul);
        EXPECT_TRUE(c.traces.isEmpty());
    }
    // The single-precision tick can no longer move by 0.2 near 1e8.
    g.SetMonde(1e8, 0, 1e8 + 1, 2.5);
    Dessine(400, 300);
    // Drawing still ends and leaves a record instead of throwing.
    EXPECT_FALSE(c.traces.isEmpty());
}

// ---------------------------------------------------------------------------- the curves

TEST_F(GrapheEnregistre, SpectrumJoinsAGapInTheColourOfTheLaterPoint)
{
    // The instrument range 400 to 600 limits what is drawn. Values start at 403, and 500 to 510
    // are NaN.
    Spectro().DebutLambda = 400;
    Spectro().FinLambda = 600;
    g.Trace = tSpectre;
    g.valeurY.fill(NaN);
    for (int l = 403; l <= 600; ++l)
        g.valeurY[l] = 0.5 + (l % 7) * 0.01;
    for (int l = 500; l <= 510; ++l)
        g.valeurY[l] = NaN;
    Dessine(800, 600);

    const auto courbe = Lignes([](auto& t) { return t.pen.Width == 2; });
    // 403..499 and 511..600 joined, the gap bridged once.
    ASSERT_EQ(courbe.size(), (499 - 403) + 1 + (600 - 511));
    qint32 xi, yi, x499, y499, x511, y511;
    g.WindowXY(403, g.valeurY[403], xi, yi);
    EXPECT_EQ(QPoint(courbe.first().x1, courbe.first().y1), QPoint(xi, yi))
        << "the curve starts at the first wavelength with a value";
    g.WindowXY(499, g.valeurY[499], x499, y499);
    g.WindowXY(511, g.valeurY[511], x511, y511);
    const auto pont = Lignes([&](auto& t) { return t.pen.Width == 2 && t.x1 == x499; });
    ASSERT_EQ(pont.size(), 1);
    EXPECT_EQ(QPoint(pont[0].x2, pont[0].y2), QPoint(x511, y511));
    // The bridge takes the colour of its far end, 511 nm.
    EXPECT_EQ(pont[0].pen.Color, CouleurLambda(511));
    // pmCopy: the curve is painted over, not inverted like the cross.
    for (const auto& t : courbe)
        EXPECT_EQ(t.pen.Mode, pmCopy);
    // The cross is put back at 600 nm on the zero line after each repaint.
    g.WindowXY(600, 0, xi, yi);
    // After the repaint the cross sits at the scan's end, 600 nm, on the zero line.
    EXPECT_EQ(QPoint(g.Xcroix, g.Ycroix), QPoint(xi, yi));
}

TEST_F(GrapheEnregistre, ScanRangeOutsideTheArraysIsClipped)
{
    Spectro().DebutLambda = -50;
    Spectro().FinLambda = 5000;
    g.Trace = tSpectre;
    g.valeurY.fill(1);
    // The scan range reaches past both ends of the arrays, and Draw must clip it without throwing.
    EXPECT_NO_THROW(Dessine(400, 300));
    g.TracePointCinet(c, 5000); // no such point: nothing drawn, nothing read
}

TEST_F(GrapheEnregistre, KineticsPointsMarkersAndComputedPoints)
{
    g.SetMonde(0, 0, 100, 2.5);
    g.mondeX.nom = "t";
    g.mondeX.unite = "s";
    g.NbrePoints = 3;
    // The NaN at index 1 is skipped, leaving two squares.
    g.valeurX[0] = 0, g.valeurY[0] = 0.5;
    g.valeurX[1] = 10, g.valeurY[1] = NaN;
    g.valeurX[2] = 20, g.valeurY[2] = 1;
    Dessine(400, 300);
    const auto carres = c.De(TCanevasEnregistreur::oRectangle);
    ASSERT_EQ(carres.size(), 2);
    qint32 xi, yi;
    g.WindowXY(20, 1, xi, yi);
    EXPECT_EQ(carres[1].x1, xi - 2);
    // Each point is a filled black square reaching 2 pixels either side of its mapped position.
    EXPECT_EQ(carres[1].y2, yi + 2);
    EXPECT_EQ(carres[1].brush.Style, bsSolid);
    EXPECT_EQ(carres[1].brush.Color, clBlack);

    c.traces.clear();
    // A marker at 0 draws a red dashed line over the full plot height at the left edge, then its
    // text.
    g.AjouteRepere(0, "début");
    g.TraceRepere(c, g.ListeRepere.back());
    ASSERT_EQ(c.traces.size(), 2);
    const auto repere = c.traces[0];
    // Its text at the top of its line, to the right of it.
    EXPECT_EQ(c.traces[1].op, TCanevasEnregistreur::oTexte);
    EXPECT_EQ(c.traces[1].texte, "début");
    EXPECT_EQ(c.traces[1].x1, g.LimiteCourbe.Left + g.Marge);
    EXPECT_EQ(c.traces[1].y1, g.LimiteCourbe.Top);
    EXPECT_EQ(c.traces[1].brush.Style, bsClear);
    EXPECT_EQ(repere.x1, g.LimiteCourbe.Left);
    EXPECT_EQ(repere.x2, g.LimiteCourbe.Left);
    EXPECT_EQ(repere.y1, g.LimiteCourbe.Top);
    EXPECT_EQ(repere.y2, g.LimiteCourbe.Bottom);
    EXPECT_EQ(repere.pen.Color, clRed);
    EXPECT_EQ(repere.pen.Style, psDash);
    EXPECT_EQ(g.ListeRepere.back().Text, "début");

    // Near the right edge the text goes left of the line; no text, nothing written.
    c.traces.clear();
    // At 100, the right end of the axis, the text goes left of its line and ends one margin
    // inside. The marker at 50 has empty text and writes none, so there is one text in all.
    for (const Trepere& r : {Trepere{100, "fin"}, Trepere{50, ""}}) {
        g.AjouteRepere(r.Valeur, r.Text);
        g.TraceRepere(c, g.ListeRepere.back());
    }
    const auto textes = c.De(TCanevasEnregistreur::oTexte);
    ASSERT_EQ(textes.size(), 1);
    EXPECT_EQ(textes[0].x2, g.LimiteCourbe.Right - g.Marge);
    // Only the first marker is kept for the repaint below.
    g.ListeRepere.resize(1);

    g.TracePointCinet(c, 2); // a point read after the marker
    EXPECT_EQ(c.traces.last().pen.Style, psSolid) << "the marker's dash must not leak";
    Dessine(400, 300); // markers come back with every repaint
    EXPECT_EQ(Lignes([](auto& t) { return t.pen.Color == clRed; }).size(), 1);
    // The axis line comes before any grid line, so a dash left by the last repaint's
    // marker would show on it.
    const auto axe = Lignes([&](auto& t) {
        return t.x1 == 0 && t.y1 == g.LimiteCourbe.Bottom
               && t.x2 == g.LimiteCourbe.Right;
    });
    ASSERT_EQ(axe.size(), 1);
    EXPECT_EQ(axe[0].pen.Style, psSolid);

    c.traces.clear();
    // A computed point is a red square reaching 4 pixels either side of its position. A NaN
    // abscissa draws nothing.
    g.TracePointCalc(c, 50, 1.25);
    g.TracePointCalc(c, NaN, 1);
    ASSERT_EQ(c.traces.size(), 1);
    g.WindowXY(50, 1.25, xi, yi);
    EXPECT_EQ((TRectangle{c.traces[0].x1, c.traces[0].y1, c.traces[0].x2, c.traces[0].y2}),
              (TRectangle{xi - 4, yi - 4, xi + 4, yi + 4}));
    EXPECT_EQ(c.traces[0].brush.Color, clRed);
    EXPECT_EQ(c.Pen.Color, clBlack) << "pen back to default after a computed point";

    // Reset clears the points and markers and leaves one curve.
    g.Reset();
    EXPECT_EQ(g.NbrePoints, 0);
    EXPECT_TRUE(g.ListeRepere.empty());
    EXPECT_EQ(g.NbreCourbe, 1);
}

// ------------------------------------------------------------------------- MaxiY, MaxiX

TEST(GrapheLimites, MaxiYFromAllEntriesWithinTheInstrumentRange)
{
    NouveauSpectro();
    struct Cas
    {
        const char* nom;
        double plusGrand; // NaN: every entry is NaN
        double attendu;
    } const cas[] = {{"AllNaN", NaN, 1}, {"Small", 0.5, 1}, {"Two", 2, 2.2}, {"NearTop", 2.4, 2.5}};
    for (const Cas& k : cas) {
        Tgraphe g;
        g.valeurY.fill(NaN);
        g.NbrePoints = 0; // every entry counts, not only the stored points
        // Index 2048 counts, so the search covers the whole array and not only the first
        // NbrePoints entries.
        g.valeurY[2048] = k.plusGrand;
        g.valeurY[100] = k.plusGrand / 2;
        // The cases give 1 for all NaN and for 0.5. 2 gives 2.2, which is 2 × 1.1, and 2.4 gives
        // 2.5, whereas 2.4 × 1.1 would be 2.64.
        EXPECT_DOUBLE_EQ(g.MaxiY(), k.attendu) << k.nom;
    }
}

TEST(GrapheLimites, MaxiXOverTheStoredPoints)
{
    Tgraphe g;
    // With no stored point the result is 1.
    EXPECT_EQ(g.MaxiX(), 1);
    g.valeurX[0] = 0, g.valeurX[1] = 30, g.valeurX[2] = NaN, g.valeurX[3] = 60;
    g.valeurX[4] = 1000; // not stored
    g.NbrePoints = 4;
    // The NaN at index 2 is skipped, and index 4 lies past NbrePoints, so the largest is 60.
    EXPECT_EQ(g.MaxiX(), 60);
    g.valeurX.fill(0.5);
    // A largest stored value of 0.5 still gives 1.
    EXPECT_EQ(g.MaxiX(), 1);
}

// -------------------------------------------------------------------- QPainter surface

QImage Blanche(int l, int h)
{
    QImage im(l, h, QImage::Format_RGB32);
    im.fill(Qt::white);
    return im;
}

// Bounding box of the pixels that are not white.
QRect Encre(const QImage& im)
{
    // An empty QRect united with a pixel's rectangle becomes that rectangle, so an all-white image
    // yields an empty QRect.
    QRect r;
    for (int y = 0; y < im.height(); ++y)
        for (int x = 0; x < im.width(); ++x)
            if (im.pixel(x, y) != qRgb(255, 255, 255))
                r |= QRect(x, y, 1, 1);
    return r;
}

// LineTo leaves out its end point, so 5 to 15 marks 10 pixels. Rectangle and FillRect leave out
// right and bottom, and equal left and right fill nothing.
TEST(CanevasQt, RasterRulesOnAnImage)
{
    struct Cas
    {
        const char* nom;
        std::function<void(TCanevas&)> dessine;
        QRect attendu;
    } const cas[] = {
        {"HorizontalLineStopsBeforeItsEnd",
         [](TCanevas& c) { c.MoveTo(5, 5); c.LineTo(15, 5); }, QRect(5, 5, 10, 1)},
        {"DiagonalLineStopsBeforeItsEnd",
         [](TCanevas& c) { c.MoveTo(5, 5); c.LineTo(15, 9); }, QRect(5, 5, 10, 4)},
        {"RectangleCoversUpToRightMinusOne",
         [](TCanevas& c) { c.Brush.Style = bsSolid; c.Brush.Color = clRed; c.Rectangle(10, 10, 14, 14); },
         QRect(10, 10, 4, 4)},
        {"FillRectExcludesRightAndBottom",
         [](TCanevas& c) { c.Brush.Color = clRed; c.FillRect({20, 20, 24, 22}); }, QRect(20, 20, 4, 2)},
        {"EmptyFillRect", [](TCanevas& c) { c.FillRect({20, 20, 20, 22}); }, QRect()},
    };
    for (const Cas& k : cas) {
        QImage im = Blanche(40, 40);
        {
            // The canvas is destroyed at the end of the inner block, so its painting is finished
            // before the pixels are read.
            TCanevasQt c(&im);
            k.dessine(c);
        }
        EXPECT_EQ(Encre(im), k.attendu) << k.nom;
    }
}

// A 2-pixel curve on a 300 dpi page is as thick on paper as on a screen, about 0.5 mm.
TEST(CanevasQt, PenWidthKeepsItsSizeOnAFinerSurface)
{
    for (const int ppp : {96, 300}) {
        QImage im = Blanche(60, 60);
        im.setDotsPerMeterX(qRound(ppp / 0.0254));
        im.setDotsPerMeterY(qRound(ppp / 0.0254));
        {
            TCanevasQt c(&im);
            c.Pen.Width = 2;
            c.MoveTo(5, 30);
            c.LineTo(50, 30);
        }
        // 2 pixels at 96 ppp scale to 2 × 300 / 96 = 6.25 at 300 ppp, and 6 pixels are drawn.
        EXPECT_EQ(Encre(im).height(), ppp == 96 ? 2 : 6) << ppp;
    }
}

TEST(CanevasQt, TextIsPlacedByItsTopLeftCornerOnATransparentBackground)
{
    const QRgb vert = qRgb(0, 255, 0);
    QImage im(200, 60, QImage::Format_RGB32);
    im.fill(vert);
    TCanevasQt c(&im);
    c.Font.Name = "Calibri";
    c.Font.Size = 14;
    c.Brush.Style = bsClear;
    // The cell is measured with the canvas's own TextWidth and TextHeight, tying TextOut's
    // placement to those measures.
    const QRect cellule(10, 20, c.TextWidth("Lambda"), c.TextHeight("Lambda"));
    c.TextOut(cellule.left(), cellule.top(), "Lambda");
    // Detache finishes painting, so the image holds every pixel before it is read.
    c.Detache();
    int encre = 0, fond = 0;
    for (int y = 0; y < im.height(); ++y)
        for (int x = 0; x < im.width(); ++x) {
            const bool intact = im.pixel(x, y) == vert;
            // Outside the cell no pixel may change. Inside, there must be some ink while most
            // pixels keep the green, so the clear brush drew no background.
            if (!cellule.contains(x, y))
                ASSERT_TRUE(intact) << "ink outside the measured cell at " << x << "," << y;
            else
                ++(intact ? fond : encre);
        }
    EXPECT_GT(encre, 0);
    EXPECT_GT(fond, encre) << "the background inside the cell must stay as it was";
}

class GrapheImage : public ::testing::Test
{
protected:
    // The spectrum from 380 to 800 nm is drawn into a 400 × 300 white image before each test.
    void SetUp() override
    {
        NouveauSpectro();
        Spectro().DebutLambda = 380;
        Spectro().FinLambda = 800;
        g.SetMonde(320, 0, 1000, 2.5);
        g.mondeX.nom = "Lambda";
        g.mondeX.unite = "nm";
        g.mondeY.nom = "A";
        g.valeurY.fill(NaN);
        for (int l = 380; l <= 800; ++l)
            g.valeurY[l] = 1.2 + std::sin(l / 40.0);
        c.Attache(&image);
        g.Draw({c, {0, 0, image.width(), image.height()}});
    }
    void TearDown() override { NouveauSpectro(); }
    QImage Photo()
    {
        c.Detache(); // the painter may hold pixels back until it ends
        QImage copie = image.copy();
        // Reattaching lets the test keep drawing on the same image.
        c.Attache(&image);
        return copie;
    }

    QImage image = Blanche(400, 300);
    TCanevasQt c;
    Tgraphe g;
};

TEST_F(GrapheImage, CrossDrawnTwiceRestoresEveryPixel)
{
    const QImage avant = Photo();
    g.TraceCroix(c);
    const QImage une = Photo();
    EXPECT_NE(une, avant);
    // Inverted, not painted over: the arm end shows the complement of what was there.
    const QPoint bout(g.Xcroix - 5, g.Ycroix);
    // Masking to the low 24 bits compares colour only, and alpha is checked on its own to stay
    // opaque.
    EXPECT_EQ(une.pixel(bout) & 0xFFFFFF, ~avant.pixel(bout) & 0xFFFFFF);
    EXPECT_EQ(qAlpha(une.pixel(bout)), 255);
    // A second draw inverts the same pixels back.
    g.TraceCroix(c);
    EXPECT_EQ(Photo(), avant);
}

TEST_F(GrapheImage, MovingTheCrossLeavesNoTrace)
{
    const QImage origine = Photo(); // the cross already stands at 600 nm, A = 0
    // AfficheCroix removes the cross where it stands before drawing the new one.
    g.AfficheCroix(c, 500, 1);
    const QImage deplace = Photo();
    EXPECT_NE(deplace, origine);
    g.AfficheCroix(c, 500, 1);
    EXPECT_EQ(Photo(), deplace) << "moving to the same place keeps one cross";
    g.AfficheCroix(c, 600, 0);
    EXPECT_EQ(Photo(), origine);
}

TEST_F(GrapheImage, SpectrumShowsTheColoursOfTheVisibleRange)
{
    const QImage im = Photo();
    for (const int lambda : {450, 555, 620}) {
        qint32 xi, yi;
        g.WindowXY(lambda, g.valeurY[lambda], xi, yi);
        bool trouve = false;
        for (int dy = -2; dy <= 2 && !trouve; ++dy)
            for (int dx = -2; dx <= 2 && !trouve; ++dx) {
                const QRgb p = im.pixel(xi + dx, yi + dy);
                // A curve pixel may blend neighbouring colours, so it is compared with the average
                // of the colours 1 nm either side, within 12 per channel, and searched over 5 × 5
                // pixels.
                const QRgb a = CouleurLambda(lambda - 1), b = CouleurLambda(lambda + 1);
                trouve = std::abs(qRed(p) - (qRed(a) + qRed(b)) / 2) < 12
                         && std::abs(qGreen(p) - (qGreen(a) + qGreen(b)) / 2) < 12
                         && std::abs(qBlue(p) - (qBlue(a) + qBlue(b)) / 2) < 12;
            }
        EXPECT_TRUE(trouve) << "no pixel in the colour of " << lambda << " nm near the curve";
    }
}

// ------------------------------------------------------------------------------ printing

class Impression : public LocaleFrancaise
{
protected:
    void SetUp() override
    {
        LocaleFrancaise::SetUp();
        ASSERT_TRUE(dossier.isValid());
        NouveauSpectro();
        g.Trace = tCinet;
        g.SetMonde(0, 0, 600, 2.5);
        g.mondeX.unite = "s";
    }
    void TearDown() override
    {
        // Clearing the printer keeps later tests from reaching this fixture's printer after it is
        // destroyed.
        SetImprimante(nullptr);
        LocaleFrancaise::TearDown();
    }

    QTemporaryDir dossier;
    // Members initialize in declaration order, so chemin uses a ready dossier and pdf a ready
    // chemin.
    QString chemin = dossier.filePath("page.pdf");
    TImprimantePdf pdf{chemin};
    TCanevasEnregistreur ecran;
    TDialoguesScript dialogues;
    Tgraphe g;
};

TEST_F(Impression, CancelledPrintChangesNothing)
{
    SetImprimante(&pdf);
    // The scripted answer declines the single confirmation question.
    dialogues.Repond(false);
    g.Imprime();
    EXPECT_EQ(dialogues.questions, QStringList{"Impression ?"});
    EXPECT_FALSE(QFile::exists(chemin));
    EXPECT_TRUE(ecran.traces.isEmpty());
}

TEST_F(Impression, ConfirmedPrintGivesOneLandscapePage)
{
    SetImprimante(&pdf);
    dialogues.Repond(true);
    const TRectangle avant = g.LimiteCourbe;
    g.Imprime();
    EXPECT_TRUE(ecran.traces.isEmpty()) << "the screen is not drawn on";
    EXPECT_EQ(g.LimiteCourbe, avant) << "the screen's layout stays as it was";

    QFile f(chemin);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QString texte = QString::fromLatin1(f.readAll());
    EXPECT_TRUE(texte.startsWith("%PDF"));
    // "[^s]" keeps "/Type /Pages", the page tree, out of the count, leaving exactly one page
    // object.
    EXPECT_EQ(texte.count(QRegularExpression("/Type\\s*/Page[^s]")), 1);
    const auto boite = QRegularExpression("/MediaBox\\s*\\[\\s*0\\s+0\\s+([\\d.]+)\\s+([\\d.]+)")
                           .match(texte);
    ASSERT_TRUE(boite.hasMatch());
    // The MediaBox is wider than it is tall, so the page is landscape.
    EXPECT_GT(boite.captured(1).toDouble(), boite.captured(2).toDouble());
}

TEST_F(Impression, WithoutAPrinterTheUserIsTold)
{
    // No printer was set in this test, so Imprime tells the user with a message.
    dialogues.Repond(true);
    g.Imprime();
    ASSERT_EQ(dialogues.messages.size(), 1);
    EXPECT_TRUE(dialogues.messages[0].contains("imprimante")) << dialogues.messages[0].toStdString();
}

TEST_F(Impression, FailedDrawingIsAbandoned)
{
    SetImprimante(&pdf);
    dialogues.Repond(true);
    // X limits of 0 to 0 make drawing throw, and the exception leaves Imprime without touching the
    // screen record.
    g.SetMonde(0, 0, 0, 2.5);
    EXPECT_THROW(g.Imprime(), EErreurCalcul);
    EXPECT_TRUE(ecran.traces.isEmpty());
}

} // namespace
