// The solutions of the simulated instrument: realistic bands, standards a class can
// measure, and mystery samples a teacher can read back.

#include "physique.h"
#include "solutions.h"

#include <QProcess>
#include <gtest/gtest.h>
#include <set>

namespace kelvor {
namespace {

// Each case pairs a lookup key with the wavelength in nm where that dye should peak.
TEST(Solutions, EachDyePeaksWhereItsBandsSayAndItsStandardsStayMeasurable)
{
    struct Cas { const char* cle; qint32 lambdaMax; };
    const Cas cas[] = {{"violet-cristal", 590}, {"permanganate", 526}, {"methylene", 664}, {"tartrazine", 427},
                       {"bleu-brillant", 630}, {"cuivre", 810}};
    // Equal counts make an extra or forgotten dye fail before the loop starts.
    ASSERT_EQ(Colorants().size(), std::size(cas));
    for (const Cas& k : cas) {
        // A negative index means the key is unknown, so the assertion stops before it is cast to
        // an unsigned index.
        const int i = ChercheColorant(k.cle);
        ASSERT_GE(i, 0) << k.cle;
        const TColorant& c = Colorants()[std::size_t(i)];
        // λmax may sit up to 2 nm from the expected peak.
        EXPECT_NEAR(c.LambdaMax(), k.lambdaMax, 2) << k.cle;
        // Lowest and highest standard at λmax: above the noise, below where the
        // instrument loses its light.
        const double bas = c.Relative(c.Etalon(0)) * c.Absorbance(c.LambdaMax());
        // Peak absorbance of the strongest standard: its concentration passed through Relative,
        // times the dye's absorbance at λmax.
        const double haut = c.Relative(c.Etalon(NbreEtalons - 1)) * c.Absorbance(c.LambdaMax());
        EXPECT_GT(bas, 0.15) << k.cle;
        EXPECT_LT(haut, 1.5) << k.cle;
    }
    // An unknown key such as water gives -1.
    EXPECT_EQ(ChercheColorant("eau"), -1);
}

TEST(Solutions, AMysteryComesBackFromItsCodeInsideTheStandardsRange)
{
    std::set<int> colorants;
    // Forty codes must together reach every dye, and each must land strictly between the lowest
    // and highest standard.
    for (quint32 code = 1; code <= 40; ++code) {
        const TMystere m = TireMystere(code);
        const TColorant& c = Colorants()[std::size_t(m.colorant)];
        EXPECT_GT(m.concentration, c.Etalon(0)) << code;
        EXPECT_LT(m.concentration, c.Etalon(NbreEtalons - 1)) << code;
        // The draw depends only on the code, so a teacher can rebuild the sample from it.
        EXPECT_EQ(TireMystere(code).concentration, m.concentration) << "the same code, the same sample";
        colorants.insert(m.colorant);
        // The second argument forces the dye index, whatever the code would draw.
        EXPECT_EQ(TireMystere(code, 1).colorant, 1) << "the dye imposed by --sample";
    }
    EXPECT_EQ(colorants.size(), Colorants().size()) << "codes draw every dye";
}

TEST(Solutions, RevealPrintsTheSampleOfTheCode)
{
#ifndef KELVOR_SIM
    // Without the simulator's path defined at build time, the test is skipped.
    GTEST_SKIP() << "kelvor-sim runs on a pseudo-terminal, not built on this system";
#else
    QProcess sim;
    sim.start(KELVOR_SIM, {"--reveal", "4711", "--sample", "methylene"});
    ASSERT_TRUE(sim.waitForFinished(10000));
    EXPECT_EQ(sim.exitCode(), 0);
    // The same draw is rebuilt here, forcing the dye by its index, and its text must be exactly
    // what the simulator printed.
    const TMystere m = TireMystere(4711, ChercheColorant("methylene"));
    EXPECT_EQ(QString::fromLatin1(sim.readAllStandardOutput()).trimmed(), TexteMystere(m));
    EXPECT_TRUE(TexteMystere(m).startsWith("Echantillon mystere 4711 : Bleu de methylene, "));

    // An unknown sample name makes the simulator exit with code 2 and name it on stderr.
    sim.start(KELVOR_SIM, {"--sample", "eau"});
    ASSERT_TRUE(sim.waitForFinished(10000));
    EXPECT_EQ(sim.exitCode(), 2);
    EXPECT_TRUE(sim.readAllStandardError().contains("solution inconnue eau"));
#endif
}

} // namespace
} // namespace kelvor
