// Calibration of a Beer-Lambert series against reference figures computed independently
// in exact rational arithmetic (leave-one-out refits done by brute force): the three fits,
// R², s, u(c), the warnings, the texts and the CSV report byte for byte.

#include "mesure/etalonnage.h"
#include "mesure/rapportetalonnage.h"

#include "instrument/inifile.h"
#include "mesure/beer.h"
#include "support/appareilscript.h"
#include "support/localefixe.h"
#include "support/qtprint.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <random>

using namespace kelvor;

namespace {

// Expected figures that must be NaN use this value, and ExpectProche tests them with isnan because
// NaN never compares equal.
constexpr double Nan = TEtalonnage::Nan;

// The concentrations c of the standards, their absorbances a in the same order, and the
// absorbances of the unknowns to convert.
struct Serie
{
    std::vector<double> c, a, inconnus;
};

// Exactly A = 10·c.
const Serie Lineaire{{0.01, 0.02, 0.03, 0.04}, {0.1, 0.2, 0.3, 0.4}, {0.25}};
// About A = 10·c + 0,05 with noise of a few thousandths; the second unknown lies above.
const Serie Decalee{{0.01, 0.02, 0.03, 0.04, 0.05}, {0.152, 0.247, 0.353, 0.449, 0.551},
                    {0.30, 0.60}};
// About A = 10·c, point 4 read 0,06 too high.
const Serie Aberrante{{0.01, 0.02, 0.03, 0.04, 0.05, 0.06},
                      {0.101, 0.199, 0.302, 0.46, 0.498, 0.601}, {0.35}};
// Two standards are the fewest an affine line accepts, and they leave it no degree of freedom, so
// s and u(c) come out NaN.
const Serie Deux{{0.01, 0.03}, {0.12, 0.33}, {0.2}};

// No standard is struck out here; the default TGrandeurEtalon gives the "mol/L" and "(pente en
// L/mol)" texts seen in the later tests.
TEtalonnage Calcule(const Serie& s, TAjustement aj, const TGrandeurEtalon& g = {})
{
    return Etalonne(s.c, s.a, s.inconnus, aj, g);
}

// The tolerance is relative above 1 and absolute below it: an expected 11.68 allows 1.168e-8, and
// an expected 0.025 allows 1e-9.
void ExpectProche(double attendu, double obtenu, const char* quoi)
{
    if (std::isnan(attendu))
        EXPECT_TRUE(std::isnan(obtenu)) << quoi << " = " << obtenu;
    else
        EXPECT_NEAR(obtenu, attendu, 1e-9 * std::max(1.0, std::fabs(attendu))) << quoi;
}

// Every test of this fixture runs under the French locale, so expected texts carry decimal commas.
class EtalonnageTest : public ::testing::Test
{
protected:
    LocaleFixe locale{QLocale::French, QLocale::France};
};

// One reference row: the series and fit, the expected slope, intercept, R², s and u(intercept),
// then the concentration and its uncertainty for each unknown.
struct CasReference
{
    const char* nom;
    const Serie* serie;
    TAjustement aj;
    double pente, ordonnee, r2, s, uOrdonnee;
    std::vector<double> conc, u;
};

// NaN for uOrdonnee marks the two fits without an intercept, and NaN for s or u marks a fit with
// no degree of freedom left.
TEST_F(EtalonnageTest, FiguresOfTheThreeFitsOnReferenceSeries)
{
    const CasReference cas[] = {
        {"linéaire, rapport", &Lineaire, ajRapportSommes, 10, 0, 1, 0, Nan, {0.025}, {0}},
        {"linéaire, origine", &Lineaire, ajOrigine, 10, 0, 1, 0, Nan, {0.025}, {0}},
        {"linéaire, affine", &Lineaire, ajAffine, 10, 0, 1, 0, 0, {0.025}, {0}},
        {"décalée, rapport", &Decalee, ajRapportSommes, 11.68, 0, 0.996014141561287,
         0.0259606990417601, Nan, {0.0256849315068493, 0.0513698630136986},
         {0.00238001760449579, 0.00279950857020680}},
        {"décalée, origine", &Decalee, ajOrigine, 11.3745454545455, 0, 0.996732934649015,
         0.02414765187154, Nan, {0.0263746803069054, 0.0527493606138107},
         {0.00225321186348762, 0.00260519420357316}},
        {"décalée, affine", &Decalee, ajAffine, 10, 0.0504, 0.999768053811516,
         0.00278088714861523, 0.00291661904723031, {0.02496, 0.05496},
         {0.000307838253633300, 0.000375471424212283}},
        {"aberrante, rapport", &Aberrante, ajRapportSommes, 10.2904761904762, 0,
         0.996902998449040, 0.0238467328300266, Nan, {0.0340120314669135},
         {0.00249306339600170}},
        {"aberrante, origine", &Aberrante, ajOrigine, 10.2648351648352, 0, 0.996909218908136,
         0.0243833847229922, Nan, {0.0340969917567712}, {0.00252261003287767}},
        {"aberrante, affine", &Aberrante, ajAffine, 10.1571428571429, 0.00466666666666667,
         0.983935878462853, 0.0271459897941623, 0.0252715411807589, {0.0339990623534927},
         {0.00288744716926987}},
        {"deux, rapport", &Deux, ajRapportSommes, 11.25, 0, 0.999087591240876,
         0.00948683298050514, Nan, {0.0177777777777778}, {0.000996014003790910}},
        {"deux, origine", &Deux, ajOrigine, 11.1, 0, 0.999270072992701, 0.00948683298050514,
         Nan, {0.018018018018018}, {0.000983668308227855}},
        // Two points fix the affine line and leave no degree of freedom.
        {"deux, affine", &Deux, ajAffine, 10.5, 0.015, 1, Nan, Nan, {0.0176190476190476}, {Nan}},
    };
    for (const CasReference& c : cas) {
        SCOPED_TRACE(c.nom);
        const TEtalonnage e = Calcule(*c.serie, c.aj);
        // ASSERT returns from the whole test body, so the first invalid fit ends the remaining
        // cases too.
        ASSERT_TRUE(e.valide);
        // n counts the standards that took part; with no exclusion this is every one.
        EXPECT_EQ(e.n, qint32(c.serie->c.size()));
        ExpectProche(c.pente, e.pente, "pente");
        ExpectProche(c.ordonnee, e.ordonnee, "ordonnée");
        ExpectProche(c.r2, e.r2, "R²");
        ExpectProche(c.s, e.s, "s");
        ExpectProche(c.uOrdonnee, e.uOrdonnee, "u(b)");
        // The sizes are checked first so that the index j below stays inside both vectors.
        ASSERT_EQ(e.concInconnus.size(), c.conc.size());
        for (std::size_t j = 0; j < c.conc.size(); ++j) {
            ExpectProche(c.conc[j], e.concInconnus[j], "c");
            ExpectProche(c.u[j], e.uInconnus[j], "u(c)");
        }
    }
}

// The window's own slope stays the meaning of the default fit, including which points
// take part.
TEST_F(EtalonnageTest, RatioOfSumsIsTheSlopeTheSeriesComputes)
{
    // Each series is a list of (c, A) pairs that tests which points the ratio takes: a blank at c
    // = 0, absorbances near or below zero, and one NaN reading.
    const std::vector<std::vector<std::pair<double, double>>> series = {
        {{0.01, 0.12}, {0.02, 0.25}, {0.04, 0.49}},
        {{0, 0.002}, {0.01, 0.1}, {0.02, 0.2}},
        {{0.01, 0.1}, {0.02, 0.001}, {0.03, 0.3}},
        {{0.01, 0.1}, {0.02, 0.0011}, {0.03, 0.3}},
        {{0.01, 0.1}, {0.02, -0.05}, {0.03, 0.3}, {0.05, Nan}},
        {{0, 0.1}, {0.01, 0.0005}, {0.02, 0}},
    };
    TAppareilScript appareil;
    TSerieBeer serie(appareil);
    for (const auto& points : series) {
        std::vector<double> c, a;
        // The same TSerieBeer is reused, so its point count is reset before each series is loaded.
        serie.NbrePoints = 0;
        for (auto [x, y] : points) {
            c.push_back(x);
            a.push_back(y);
            serie.valeurX[serie.NbrePoints] = x;
            serie.valeurY[serie.NbrePoints++] = y;
        }
        // The result of Etalonne must agree with the window's own calculation on two counts:
        // whether a slope exists, and its exact value.
        const bool calibre = serie.Recalibre();
        const TEtalonnage e = Etalonne(c, a, {}, ajRapportSommes);
        EXPECT_EQ(e.valide, calibre);
        if (calibre) {
            EXPECT_DOUBLE_EQ(e.pente, serie.pente);
        }
    }
    // The example of the window: c = 0,0244 for A = 0,30.
    const double c[] = {0.01, 0.02, 0.04};
    const double a[] = {0.12, 0.25, 0.49};
    const double inconnu[] = {0.30};
    // Worked: ΣA = 0.12 + 0.25 + 0.49 = 0.86 and Σc = 0.07 give a slope of 12.2857, and 0.30 /
    // 12.2857 = 0.02442, printed to the place of its uncertainty.
    EXPECT_EQ(Etalonne(c, a, inconnu, ajRapportSommes).TexteInconnu(0), "0,0244 ± 0,0003");
}

// A series, a fit, and the warnings expected in their exact order.
struct CasAvertissement
{
    const char* nom;
    Serie serie;
    TAjustement aj;
    QStringList attendus;
};

TEST_F(EtalonnageTest, Warnings)
{
    const QString horsGamme2 = QStringLiteral("inconnu 2 hors gamme étalonnée");
    // Above 1 and 2, the test is strict: the standard at A = 2.0 counts only as above 1, the
    // unknown at 2.5 is above 2 and above the top standard, and 1.2 is above 1 but within range.
    // With more than five unknowns out of range, only the first five are named.
    const CasAvertissement cas[] = {
        {"exactly linear, unknowns on both ends of the range",
         {Lineaire.c, Lineaire.a, {0.1, 0.4}}, ajAffine, {}},
        {"an unknown below and one above the range",
         {Lineaire.c, Lineaire.a, {0.05, 0.25, 0.45}}, ajOrigine,
         {"inconnus 1 et 3 hors gamme étalonnée"}},
        {"seven unknowns out of range",
         {Lineaire.c, Lineaire.a, {0.5, 0.5, 0.5, 0.5, 0.5, 0.5, 0.5}}, ajRapportSommes,
         {"inconnus 1, 2, 3, 4, 5 et 2 autres hors gamme étalonnée"}},
        // The ratio fits offset data badly: s = 0,026 and A = 0,60 lies within 2 s of the
        // top standard (0,551).
        {"offset, ratio of sums", Decalee, ajRapportSommes, {}},
        {"offset, affine", Decalee, ajAffine, {AvertOrigine, horsGamme2}},
        {"outlier, ratio of sums", Aberrante, ajRapportSommes, {"point 4 suspect"}},
        {"outlier, through the origin", Aberrante, ajOrigine, {"point 4 suspect"}},
        {"outlier, affine", Aberrante, ajAffine, {"point 4 suspect"}},
        {"two standards, through the origin", Deux, ajOrigine, {AvertMoinsDeTrois}},
        {"two standards, affine", Deux, ajAffine, {AvertMoinsDeTrois}},
        {"no standard at all", {{0, 0.02}, {0.001, 0.0}, {0.3}}, ajRapportSommes,
         {AvertMoinsDeTrois}},
        {"absorbances above 1 and 2; 1 itself is no warning",
         {{0.1, 0.2, 0.3, 0.4}, {0.5, 1.0, 1.5, 2.0}, {2.5, 1.2, 0.7}}, ajRapportSommes,
         {"absorbance au-dessus de 2,0 (inconnu 1) : au-delà de ce que l'appareil mesure bien",
          "absorbance au-dessus de 1,0 (points 3 et 4, inconnu 2) : linéarité douteuse",
          "inconnu 1 hors gamme étalonnée"}},
        // Clean data: no suspect. An unknown read at the top standard's own absorbance is
        // in range; one 0,02 above it (many times s) is not.
        {"clean affine series, unknown at the top standard",
         {{1e-4, 2e-4, 3e-4, 4e-4, 5e-4}, {0.062, 0.119, 0.181, 0.240, 0.300}, {0.300, 0.32}},
         ajAffine, {horsGamme2}},
        // A measured blank is a standard: an unknown below the lowest solution is in range.
        {"blank, ratio of sums", {{0, 0.01, 0.02, 0.03}, {0.001, 0.101, 0.199, 0.302}, {0.02}},
         ajRapportSommes, {}},
        {"blank, through the origin", {{0, 0.01, 0.02, 0.03}, {0.001, 0.101, 0.199, 0.302}, {0.02}},
         ajOrigine, {}},
        {"blank, affine", {{0, 0.01, 0.02, 0.03}, {0.001, 0.101, 0.199, 0.302}, {0.02}},
         ajAffine, {}},
        {"falling absorbances, ratio of sums", {{0.01, 0.02, 0.03}, {0.3, 0.2, 0.1}, {}},
         ajRapportSommes, {AvertPenteContraire}},
        {"falling absorbances, through the origin", {{0.01, 0.02, 0.03}, {0.3, 0.2, 0.1}, {}},
         ajOrigine, {AvertPenteContraire}},
    };
    for (const CasAvertissement& c : cas) {
        SCOPED_TRACE(c.nom);
        // The whole list is compared, so an extra warning or a change in order fails the case.
        EXPECT_EQ(Calcule(c.serie, c.aj).avertissements, c.attendus);
    }
}

// A struck-out standard is a series without it, for every figure of every fit, while the
// standards keep their numbers (point 6 stays "point 6") and the report lists it.
TEST_F(EtalonnageTest, AStruckOutStandardTakesNoPartButKeepsItsPlace)
{
    // The mask is indexed like the standards: index 3 is the fourth point.
    const bool exclus[] = {false, false, false, true, false, false};   // point 4, the outlier
    // The reference is the same series with that point physically removed, so both paths must give
    // the same figures.
    Serie sans = Aberrante;
    sans.c.erase(sans.c.begin() + 3);
    sans.a.erase(sans.a.begin() + 3);
    for (TAjustement aj : {ajRapportSommes, ajOrigine, ajAffine}) {
        SCOPED_TRACE(NomAjustement(aj).toStdString());
        // The outlier is struck out, so it no longer draws the "point 4 suspect" warning that the
        // full series gives.
        const TEtalonnage e = Etalonne(Aberrante.c, Aberrante.a, Aberrante.inconnus, aj, {}, exclus);
        const TEtalonnage attendu = Calcule(sans, aj);
        EXPECT_EQ(e.n, 5);
        ExpectProche(attendu.pente, e.pente, "pente");
        ExpectProche(attendu.ordonnee, e.ordonnee, "ordonnee");
        ExpectProche(attendu.r2, e.r2, "r2");
        ExpectProche(attendu.s, e.s, "s");
        ExpectProche(attendu.concInconnus[0], e.concInconnus[0], "c");
        ExpectProche(attendu.uInconnus[0], e.uInconnus[0], "u");
        EXPECT_EQ(e.avertissements, attendu.avertissements) << "no longer suspect";
        // The struck-out standard stays in conc, so the numbers of the others do not shift.
        EXPECT_EQ(e.conc.size(), 6u);
        EXPECT_FALSE(e.PrisEnCompte(3));
    }

    // A struck-out blank no longer widens the range; an unknown below the standards is out.
    const Serie blanc{{0, 0.01, 0.02, 0.03}, {0.001, 0.101, 0.199, 0.302}, {0.02}};
    // The mask has one entry; it strikes out only the blank, and the other three standards take
    // part.
    const bool sansBlanc[] = {true};
    const TEtalonnage e = Etalonne(blanc.c, blanc.a, blanc.inconnus, ajAffine, {}, sansBlanc);
    EXPECT_EQ(e.cMin, 0.01);
    // The unknown's A = 0.02 now lies below the lowest remaining standard (A = 0.101), so it is
    // out of range.
    EXPECT_EQ(e.avertissements, QStringList{"inconnu 1 hors gamme étalonnée"});

    const double c[] = {0, 0.01, 0.02, 0.04};
    const double a[] = {0.002, 0.12, 0.25, 0.49};
    // The point at c = 0.01 is struck out. In the report it reads "exclu", while the blank, which
    // the ratio fit does not use, reads "non".
    const bool deuxieme[] = {false, true};
    const QByteArray r = RapportCsv(Etalonne(c, a, {}, ajRapportSommes, {}, deuxieme), 528,
                                    QDateTime::currentDateTime());
    // 0,74 / 0,06: the two standards left.
    EXPECT_TRUE(r.contains("Pente (L/mol);12,3333\r\n")) << r.toStdString();
    EXPECT_TRUE(r.contains("\r\n0;0,002;non\r\n0,01;0,120;exclu\r\n0,02;0,250;oui\r\n0,04;0,490;oui\r\n"))
        << r.toStdString();
}

// Every fit that cannot be made says why in the panel, instead of an empty calibration.
TEST_F(EtalonnageTest, ImpossibleFitsSayWhy)
{
    const struct
    {
        const char* nom;
        Serie serie;
        TAjustement aj;
        const char* raison;
    } cas[] = {
        {"falling absorbances, affine", {{0.01, 0.02, 0.03}, {0.3, 0.2, 0.1}, {0.2}}, ajAffine,
         "la pente ajustée n'est pas positive : l'absorbance ne croît pas avec la concentration"},
        {"equal concentrations, affine", {{0.02, 0.02, 0.02}, {0.19, 0.2, 0.21}, {0.2}}, ajAffine,
         "tous les étalons ont la même concentration : la pente ne peut pas être calculée"},
        {"one standard, affine", {{0.02}, {0.2}, {}}, ajAffine,
         "une droite affine demande au moins 2 étalons"},
        {"only the blank, through the origin", {{0}, {0.002}, {}}, ajOrigine,
         "seul le blanc (c = 0) a été mesuré"},
        {"no standard, ratio of sums", {{0, 0.01}, {0.002, 0.0005}, {}}, ajRapportSommes,
         "aucun étalon de concentration et d'absorbance positives"},
        {"1e200, ratio of sums", {{0.01, 0.02, 1e200}, {0.1, 0.2, 0.3}, {0.15}}, ajRapportSommes,
         "concentrations ou absorbances trop grandes pour le calcul"},
        {"1e200, through the origin", {{0.01, 0.02, 1e200}, {0.1, 0.2, 0.3}, {0.15}}, ajOrigine,
         "concentrations ou absorbances trop grandes pour le calcul"},
        {"1e200, affine", {{0.01, 0.02, 1e200}, {0.1, 0.2, 0.3}, {0.15}}, ajAffine,
         "concentrations ou absorbances trop grandes pour le calcul"},
    };
    // Each case must be invalid, give its reason word for word, show that reason in the panel
    // after the "Pas d'étalonnage" prefix, and leave every unknown's concentration NaN.
    for (const auto& c : cas) {
        SCOPED_TRACE(c.nom);
        const TEtalonnage e = Calcule(c.serie, c.aj);
        EXPECT_FALSE(e.valide);
        EXPECT_EQ(e.raison, QString::fromUtf8(c.raison));
        EXPECT_TRUE(e.TextePanneau().contains(QStringLiteral("Pas d'étalonnage : ") + c.raison));
        for (double ci : e.concInconnus)
            EXPECT_TRUE(std::isnan(ci));
    }
}

// Through the origin R² is the spreadsheet's 1 − SSres/ΣA², labelled apart; a ratio of
// sums may fit worse than A = 0 and then shows no negative figure.
TEST_F(EtalonnageTest, R2ThroughTheOriginIsLabelledAndNeverNegative)
{
    EXPECT_EQ(Calcule(Decalee, ajOrigine).TexteR2(), "R² (origine) = 0,9967");
    EXPECT_EQ(Calcule(Decalee, ajAffine).TexteR2(), "R² = 0,9998");
    // A falls while c rises. The ratio slope 1.01 / 0.11 ≈ 9.18 gives residuals near ±0.908, so
    // SSres ≈ 1.65 against ΣA² ≈ 1.0001, and R² ≈ -0.65.
    const Serie contraire{{0.01, 0.1}, {1, 0.01}, {}};
    const TEtalonnage e = Calcule(contraire, ajRapportSommes);
    ASSERT_TRUE(e.valide);
    EXPECT_LT(e.r2, 0);
    EXPECT_EQ(e.TexteR2(),
              "R² (origine) négatif : la droite suit les points moins bien que A = 0");
    EXPECT_TRUE(e.avertissements.contains(AvertPenteContraire));
}

TEST_F(EtalonnageTest, SlopeUnitAndEquation)
{
    const struct
    {
        const char* unite;
        const char* pente;
    } unites[] = {
        {"mol/L", "L/mol"}, {"g/100 mL", "100 mL/g"}, {"M", "1/M"}, {"", ""},
        {"mol.L-1", "1/(mol.L-1)"}, {"mol/L/s", "1/(mol/L/s)"},
    };
    for (const auto& u : unites)
        EXPECT_EQ(UnitePente(u.unite), u.pente) << u.unite;

    EXPECT_EQ(Calcule(Decalee, ajRapportSommes).Equation(), "A = 11,68·c (pente en L/mol)");
    EXPECT_EQ(Calcule(Decalee, ajOrigine).Equation(), "A = 11,37·c (pente en L/mol)");
    EXPECT_EQ(Calcule(Decalee, ajAffine).Equation(), "A = 10·c + 0,0504 (pente en L/mol)");
    // A negative intercept is written with " - ". With an empty unit the "(pente en …)" suffix is
    // left out, and the variable name comes from the first text of the quantity.
    const Serie negative{{0.01, 0.02, 0.03}, {0.05, 0.15, 0.25}, {}};
    EXPECT_EQ(Calcule(negative, ajAffine, {"C", ""}).Equation(), "A = 10·C - 0,05");
    EXPECT_EQ(Calcule(Lineaire, ajAffine).Equation(), "A = 10·c + 0 (pente en L/mol)")
        << "an intercept at the rounding noise is shown as 0";
}

TEST_F(EtalonnageTest, PanelText)
{
    // The panel lists the fit name, equation, R², count and s, then only the last unknown with its
    // uncertainty, then one "Attention" line per warning in list order.
    EXPECT_EQ(Calcule(Decalee, ajAffine).TextePanneau(),
              "Droite affine\n"
              "A = 10·c + 0,0504 (pente en L/mol)\n"
              "R² = 0,9998\n"
              "n = 5 étalons\n"
              "s = 0,0028\n"
              "c = 0,0550 ± 0,0004 mol/L (dernier inconnu)\n"
              "Attention, la droite ne passe pas par l'origine : vérifier le blanc\n"
              "Attention, inconnu 2 hors gamme étalonnée");
    // With no degree of freedom, s shows "—" and the last unknown is given to six digits with no
    // ±.
    EXPECT_EQ(Calcule(Deux, ajAffine).TextePanneau(),
              "Droite affine\n"
              "A = 10,5·c + 0,015 (pente en L/mol)\n"
              "R² = 1,0000\n"
              "n = 2 étalons\n"
              "s = —\n"
              "c = 0,017619 mol/L (dernier inconnu)\n"
              "Attention, moins de 3 étalons : étalonnage peu sûr");
    // An empty series still yields a panel that names the fit, the reason, n = 0 and the
    // too-few-standards warning.
    const TEtalonnage vide = Etalonne({}, {}, {}, ajOrigine);
    EXPECT_FALSE(vide.valide);
    EXPECT_EQ(vide.TextePanneau(),
              "Moindres carrés par l'origine\n"
              "Pas d'étalonnage : aucun étalon\n"
              "n = 0 étalon\n"
              "Attention, moins de 3 étalons : étalonnage peu sûr");
}

TEST_F(EtalonnageTest, FitChoiceInTheSettingsFile)
{
    // The settings file lives in a temporary directory that disappears with this object.
    QTemporaryDir dossier;
    const QString chemin = dossier.filePath("Kealvor5100.ini");
    {
        QFile f(chemin);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // The file starts with a [Beer] section that has another key but no Ajustement key, so the
        // default must be read back.
        f.write("[Beer]\r\nMode=1\r\n");
    }
    EXPECT_EQ(LitAjustement(TIniFile(chemin)), ajRapportSommes) << "file without the key";
    for (TAjustement aj : {ajAffine, ajOrigine, ajRapportSommes}) {
        // Each choice is written and saved by one TIniFile, then read through a fresh one, so the
        // round trip goes through the file on disk.
        TIniFile ini(chemin);
        EcritAjustement(ini, aj);
        ASSERT_TRUE(ini.UpdateFile());
        EXPECT_EQ(LitAjustement(TIniFile(chemin)), aj);
    }
    TIniFile ini(chemin);
    EcritAjustement(ini, ajAffine);
    // The key joins the existing [Beer] section after Mode, and the affine fit is stored as 2.
    EXPECT_TRUE(ini.Contenu().contains("[Beer]\r\nMode=1\r\nAjustement=2\r\n"));
    // Any value outside the known ones, whether out of range or not a number, falls back to the
    // ratio of sums.
    for (const char* faux : {"3", "-1", "affine"}) {
        ini.WriteString("Beer", "Ajustement", faux);
        EXPECT_EQ(LitAjustement(ini), ajRapportSommes) << faux;
    }
}

// Blank, three standards, one unknown inside the range and one above.
TEtalonnage SerieRapport(const TGrandeurEtalon& g = {})
{
    // Blank, three standards, and two unknowns: one inside the range and one above the top
    // standard.
    const double c[] = {0, 0.01, 0.02, 0.04};
    const double a[] = {0.002, 0.12, 0.25, 0.49};
    const double inconnus[] = {0.30, 0.55};
    return Etalonne(c, a, inconnus, ajRapportSommes, g);
}

TEST_F(EtalonnageTest, CsvReportBytes)
{
    const QDateTime instant(QDate(2026, 12, 13), QTime(9, 34, 5));
    // The absorbances show three decimals, the blank takes no part ("non"), and the unknown at A =
    // 0.55 (c = 0.55 / 12.2857 ≈ 0.0448) lies above the top standard at 0.49, hence the single
    // warning.
    const QByteArray francais =
        "\xEF\xBB\xBF"
        "Étalonnage Beer-Lambert à 528 nm;13/12/2026 09:34:05\r\n"
        "Ajustement;Rapport des sommes (ΣA/Σc)\r\n"
        "Équation;A = 12,29·c (pente en L/mol)\r\n"
        "Pente (L/mol);12,2857\r\n"
        "R² (origine);0,99991\r\n"
        "n;3\r\n"
        "s;0,00353553\r\n"
        "\r\n"
        "Étalons\r\n"
        "c (mol/L);A;Pris en compte\r\n"
        "0;0,002;non\r\n"
        "0,01;0,120;oui\r\n"
        "0,02;0,250;oui\r\n"
        "0,04;0,490;oui\r\n"
        "\r\n"
        "Inconnus\r\n"
        "A;c (mol/L);u(c) (mol/L)\r\n"
        "0,300;0,0244;0,0003\r\n"
        "0,550;0,0448;0,0004\r\n"
        "\r\n"
        "Avertissements\r\n"
        "inconnu 2 hors gamme étalonnée\r\n";
    EXPECT_EQ(RapportCsv(SerieRapport(), 528, instant), francais);

    LocaleFixe anglais(QLocale::English, QLocale::UnitedStates);
    QByteArray point = francais;
    // The expected English bytes are derived from the French ones: the date uses the locale's
    // short format, and each listed number swaps its comma for a point.
    point.replace("13/12/2026", QLocale().toString(instant.date(), QLocale::ShortFormat).toUtf8());
    for (const char* nombre : {"12,29", "12,2857", "0,99991", "0,00353553", "0,002", "0,01",
                               "0,120", "0,02", "0,250", "0,04", "0,490", "0,300", "0,0244",
                               "0,0003", "0,550", "0,0448", "0,0004"})
        point.replace(QByteArray(nombre), QByteArray(nombre).replace(',', '.'));
    EXPECT_EQ(RapportCsv(SerieRapport(), 528, instant), point);
    // Before any MàJ there is no wavelength to name.
    EXPECT_TRUE(RapportCsv(SerieRapport(), 0, instant).startsWith("\xEF\xBB\xBF" "Étalonnage Beer-Lambert;"));
}

TEST_F(EtalonnageTest, CsvReportOfAnAffineFitAndUserTexts)
{
    // A unit holding ';' checks the quoting of header cells, and the two-standard affine fit
    // checks the empty uncertainty cells.
    const QByteArray r = RapportCsv(Calcule(Deux, ajAffine, {"x", "g;L"}), 500, QDateTime::currentDateTime());
    EXPECT_TRUE(r.contains("Ordonnée à l'origine;0,015\r\nu(ordonnée);\r\n")) << r.toStdString();
    EXPECT_TRUE(r.contains("s;\r\n")) << "no value, empty cell";
    EXPECT_TRUE(r.contains("\r\n\"x (g;L)\";A;Pris en compte\r\n")) << "a ';' is quoted";
    // No uncertainty: the concentration with six digits and an empty cell.
    EXPECT_TRUE(r.contains("\r\n0,200;0,017619;\r\n")) << r.toStdString();
}

} // namespace

namespace {

// Monte Carlo over seeded series: standards at c = 0,01·(1 … n) on A = 10·c with Gaussian
// noise σ, optionally one standard moved by a multiple of σ (a different one each run).
struct CasSuspect
{
    const char* nom;
    TAjustement aj;
    int n;
    double decalage;        // in σ; 0 for a clean series
    double mini, maxi;      // accepted share of series that name the point (clean: any point)
};

// Returns the share of `series` seeded series whose warnings name a point. In a clean series any
// "suspect" counts, otherwise only the moved point's exact text does.
double PartSignalee(const CasSuspect& c, int series)
{
    constexpr double sigma = 0.003;
    // The seed depends on n and the fit, so each case draws its own series, yet every run of the
    // test draws the same ones.
    std::mt19937 gen(2600 + c.n * 10 + int(c.aj));
    std::normal_distribution<double> bruit(0, sigma);
    int signalees = 0;
    std::vector<double> conc(c.n), abs(c.n);
    for (int r = 0; r < series; ++r) {
        for (int i = 0; i < c.n; ++i) {
            conc[i] = 0.01 * (i + 1);
            abs[i] = 10 * conc[i] + bruit(gen);
        }
        // The moved standard cycles through every index, and the sign of the shift alternates from
        // one series to the next.
        const int deplace = r % c.n;
        // With decalage 0 this adds nothing, and the series stays clean.
        abs[deplace] += (r % 2 ? -1 : 1) * c.decalage * sigma;
        const TEtalonnage e = Etalonne(conc, abs, {}, c.aj);
        const QString attendu = QStringLiteral("point %1 suspect").arg(deplace + 1);
        for (const QString& a : e.avertissements)
            if (c.decalage == 0 ? a.contains(QStringLiteral("suspect")) : a == attendu) {
                ++signalees;
                break;
            }
    }
    return double(signalees) / series;
}

} // namespace

// Externally studentised residuals against Student's quantile with Bonferroni at 5 %:
// clean series are named in about 5 % of cases whatever the fit and n; a standard moved
// by 10 σ is found once the refit keeps enough degrees of freedom.
TEST_F(EtalonnageTest, OutlierRuleFalseAlarmAndDetectionRates)
{
    // The clean cases allow up to 7 % to cover sampling scatter around the 5 % design rate over
    // 1000 series.
    const CasSuspect cas[] = {
        {"clean, ratio, 5", ajRapportSommes, 5, 0, 0, 0.07},
        {"clean, ratio, 6", ajRapportSommes, 6, 0, 0, 0.07},
        {"clean, ratio, 8", ajRapportSommes, 8, 0, 0, 0.07},
        {"clean, origin, 5", ajOrigine, 5, 0, 0, 0.07},
        {"clean, origin, 6", ajOrigine, 6, 0, 0, 0.07},
        {"clean, origin, 8", ajOrigine, 8, 0, 0, 0.07},
        {"clean, affine, 5", ajAffine, 5, 0, 0, 0.07},
        {"clean, affine, 6", ajAffine, 6, 0, 0, 0.07},
        {"clean, affine, 8", ajAffine, 8, 0, 0, 0.07},
        {"10 σ, ratio, 5", ajRapportSommes, 5, 10, 0.90, 1},
        {"10 σ, origin, 5", ajOrigine, 5, 10, 0.90, 1},
        // Three degrees of freedom left: a moved end standard, with its leverage, is found
        // in 70 % of series, an inner one in 84 to 91 %; more would cost false alarms.
        {"10 σ, affine, 6", ajAffine, 6, 10, 0.75, 1},
        // Two degrees of freedom left: the quantile is 9,9 and s₍ᵢ₎ scatters widely.
        {"10 σ, affine, 5", ajAffine, 5, 10, 0.3, 1},
        // Too few points for the rule: never a word.
        {"10 σ, affine, 4", ajAffine, 4, 10, 0, 0},
        {"10 σ, origin, 3", ajOrigine, 3, 10, 0, 0},
    };
    for (const CasSuspect& c : cas) {
        const double part = PartSignalee(c, 1000);
        // The measured share is printed for every case, as well as checked against its bounds.
        std::printf("[ suspect  ] %-18s %5.1f %%\n", c.nom, 100 * part);
        EXPECT_GE(part, c.mini) << c.nom;
        EXPECT_LE(part, c.maxi) << c.nom;
    }
}

TEST_F(EtalonnageTest, StudentQuantiles)
{
    // Reference values of the t table.
    const struct
    {
        double p;
        qint32 ddl;
        double t;
    } cas[] = {{0.975, 1, 12.7062}, {0.975, 2, 4.3027}, {0.995, 2, 9.9248}, {0.995, 3, 5.8409},
               {0.975, 10, 2.2281}, {0.999, 5, 5.8934}, {0.5, 7, 0}};
    // At p = 0.5 the quantile is 0 for any degree of freedom, by symmetry of the t law.
    for (const auto& c : cas)
        EXPECT_NEAR(QuantileStudent(c.p, c.ddl), c.t, 1e-4) << c.p << " " << c.ddl;
}

// The stated u(c) of one reading must match the scatter of c over repeated calibrations
// and readings; uneven standards (1, 1, 1, 10) show a slope variance taken too small.
TEST_F(EtalonnageTest, UncertaintyOfAConcentrationMatchesMonteCarlo)
{
    // Both ranges are multiplied by 0.01. The second puts three standards together and one far
    // away.
    const std::vector<std::vector<double>> gammes = {{1, 2, 3, 4, 5}, {1, 1, 1, 10}};
    constexpr double sigma = 0.003;
    constexpr int tirages = 3000;
    for (TAjustement aj : {ajRapportSommes, ajOrigine, ajAffine}) {
        for (const std::vector<double>& g : gammes) {
            for (double cInconnu : {0.02, 0.09}) {
                SCOPED_TRACE(testing::Message() << NomAjustement(aj).toStdString() << ", "
                                                << g.size() << " standards, c = " << cInconnu);
                // The same seed for every combination makes the noise, and so the result,
                // repeatable.
                std::mt19937 gen(4242);
                std::normal_distribution<double> bruit(0, sigma);
                std::vector<double> c, a;
                for (double x : g)
                    c.push_back(0.01 * x);
                a.resize(c.size());
                double somme = 0, somme2 = 0, u2 = 0;
                for (int k = 0; k < tirages; ++k) {
                    for (std::size_t i = 0; i < c.size(); ++i)
                        a[i] = 10 * c[i] + bruit(gen);
                    // The unknown is read with its own noise, so u(c) must cover both the reading
                    // and the calibration.
                    const double lu[] = {10 * cInconnu + bruit(gen)};
                    const TEtalonnage e = Etalonne(c, a, lu, aj);
                    ASSERT_TRUE(e.valide);
                    somme += e.concInconnus[0];
                    somme2 += e.concInconnus[0] * e.concInconnus[0];
                    u2 += e.uInconnus[0] * e.uInconnus[0];
                }
                const double moyenne = somme / tirages;
                // This is the sample standard deviation of the 3000 concentrations, with n − 1 in
                // the denominator.
                const double ecartType = std::sqrt((somme2 - tirages * moyenne * moyenne) / (tirages - 1));
                // The root mean square of the stated u(c) must lie within 6 % of the scatter
                // actually observed.
                EXPECT_NEAR(std::sqrt(u2 / tirages), ecartType, 0.06 * ecartType);
            }
        }
    }
}
