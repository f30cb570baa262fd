#include "mesure/pics.h"

#include "support/localefixe.h"
#include "support/spectresynthetique.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <random>

using namespace kelvor;
using synth::Gauss;

namespace {

// Bands at 450 and 620 nm on a small background.
double DeuxBandes(double l)
{
    return 0.05 + 0.6 * Gauss(l, 450, 30) + 0.9 * Gauss(l, 620, 35);
}

QList<qint32> Longueurs(const TPics& p)
{
    QList<qint32> l;
    for (const TPic& pic : p.pics)
        l << pic.lambda;
    return l;
}

} // namespace

TEST(Pics, TwoNoisyBandsGiveTwoPeaksAtEveryStep)
{
    // ±0.03 A is the noise of a dark sample; without smoothing it alone makes peaks.
    for (int pas : {1, 2, 5, 10}) {
        SCOPED_TRACE(pas);
        Vecteur y = synth::Spectre(DeuxBandes, 400, 800, pas, 0.03);
        y[450] = PasDeValeur();     // a failed reading on the top of a band
        const TPics p = CherchePics(y, 400, 800);
        ASSERT_EQ(p.pics.size(), 2);
        EXPECT_NEAR(p.pics[0].lambda, 450, std::max(3, pas));
        EXPECT_NEAR(p.pics[1].lambda, 620, std::max(3, pas));
        ASSERT_EQ(p.iMax, 1);
        EXPECT_EQ(p.LambdaMax().A, y[p.LambdaMax().lambda]);  // the measured value
        EXPECT_NEAR(p.LambdaMax().A, DeuxBandes(p.LambdaMax().lambda), 0.03);
    }
}

TEST(Pics, OnlyTheRangeBetweenTheMarkersCounts)
{
    const Vecteur y = synth::Spectre(DeuxBandes, 400, 800, 1, 0.01);
    EXPECT_EQ(Longueurs(CherchePics(y, 400, 560)), QList<qint32>{450});
    // Cut on the band's top: still rising at the end of the range, so no peak there.
    EXPECT_EQ(Longueurs(CherchePics(y, 500, 615)), QList<qint32>{});
}

// Edge maxima are no peaks but are named.
TEST(Pics, ShoulderFlatLineAndEdgesGiveNoFalsePeak)
{
    const auto epaule = [](double l) { return 0.05 + 1.0 * Gauss(l, 500, 40) + 0.35 * Gauss(l, 560, 25); };
    const auto plat = [](double) { return 0.3; };
    // The solvent's deep-UV edge alone, then with a band beside it.
    const auto bord = [](double l) { return 0.8 * std::exp(-(l - 190) / 12) + 0.02; };
    const auto bordEtBande = [&](double l) { return bord(l) + 0.55 * Gauss(l, 285, 22); };
    const auto montee = [](double l) { return 0.002 * (l - 400); };

    struct Cas { const char* nom; std::function<double(double)> a; int debut, fin; QList<qint32> pics, bords; };
    const Cas cas[] = {
        {"shoulder", epaule, 400, 700, {500}, {}},
        {"flat", plat, 400, 700, {}, {}},
        {"UV edge", bord, 198, 400, {}, {198}},
        {"UV edge and band", bordEtBande, 198, 400, {285}, {198}},
        {"rising to the end", montee, 400, 700, {}, {700}},
    };
    for (const Cas& c : cas) {
        SCOPED_TRACE(c.nom);
        const TPics p = CherchePics(synth::Spectre(c.a, c.debut, c.fin, 1, 0.01), c.debut, c.fin);
        ASSERT_EQ(p.pics.size(), c.pics.size());
        for (qsizetype i = 0; i < p.pics.size(); ++i)
            EXPECT_NEAR(p.pics[i].lambda, c.pics[i], 3);
        EXPECT_EQ(p.Vide(), c.pics.isEmpty());
        ASSERT_EQ(p.bords.size(), c.bords.size());
        for (qsizetype i = 0; i < p.bords.size(); ++i)
            EXPECT_NEAR(p.bords[i].lambda, c.bords[i], 3);
    }
}

TEST(Pics, ProminenceMustReachTheNoiseOfTheCurveAndTheFloor)
{
    // A bump beside a band of 2 A or alone, noiseless (the 0.01 A floor decides) or with
    // seeded Gaussian noise of 0.01 A (6.5 σ of the smoothed curve, about 0.024 A at 1 nm).
    struct Cas { double bande, bosse, sigma; qsizetype pics; };
    const Cas cas[] = {
        {0.0, 0.007, 0, 0}, {0.0, 0.015, 0, 1},
        {2.0, 0.02, 0, 2},      // the size of the band no longer hides a small one
        {0.0, 0.01, 0.01, 0}, {0.0, 0.06, 0.01, 1}, {2.0, 0.06, 0.01, 2},
    };
    for (const Cas& c : cas) {
        SCOPED_TRACE(testing::Message() << c.bande << " " << c.bosse << " " << c.sigma);
        std::mt19937 gen(26);
        std::normal_distribution<double> bruit(0, c.sigma);
        Vecteur y;
        y.fill(PasDeValeur());
        for (int l = 350; l <= 800; ++l)
            y[l] = 0.1 + c.bande * Gauss(l, 450, 25) + c.bosse * Gauss(l, 650, 20)
                   + (c.sigma > 0 ? bruit(gen) : 0.0);
        const TPics p = CherchePics(y, 350, 800);
        EXPECT_EQ(p.pics.size(), c.pics);
        EXPECT_NEAR(p.bruit, c.sigma, 0.1 * c.sigma + 1e-4);
    }
}

// Seeded Monte Carlo: a flat baseline with Gaussian noise of 0.01 A, and a band of
// 0.06 A beside one of 1.5 A with noise of 0.002 A, at the usual scan steps.
TEST(Pics, NoiseScaledThresholdOnSeededSpectra)
{
    constexpr int spectres = 300;
    for (int pas : {1, 2, 5}) {
        SCOPED_TRACE(pas);
        std::mt19937 gen(5100 + pas);
        std::normal_distribution<double> bruitPlat(0, 0.01), bruitBandes(0, 0.002);
        int plats = 0, petites = 0;
        for (int k = 0; k < spectres; ++k) {
            Vecteur plat, bandes;
            plat.fill(PasDeValeur());
            bandes.fill(PasDeValeur());
            for (int l = 400; l <= 800; l += pas) {
                plat[l] = 0.3 + bruitPlat(gen);
                bandes[l] = 0.05 + 1.5 * Gauss(l, 500, 30) + 0.06 * Gauss(l, 640, 25) + bruitBandes(gen);
            }
            const TPics p = CherchePics(plat, 400, 800);
            plats += p.pics.isEmpty() && p.bords.isEmpty();
            const QList<qint32> l = Longueurs(CherchePics(bandes, 400, 800));
            petites += l.size() == 2 && std::abs(l[0] - 500) <= 5 && std::abs(l[1] - 640) <= 5;
        }
        std::printf("[ pics     ] pas %d nm : plat sans pic %5.1f %%, petite bande trouvée %5.1f %%\n",
                    pas, 100.0 * plats / spectres, 100.0 * petites / spectres);
        EXPECT_GE(plats, spectres * 95 / 100);
        EXPECT_GE(petites, spectres * 95 / 100);
    }
}

TEST(Pics, ReadoutShowsLambdaMaxWithTheLocaleSeparator)
{
    const Vecteur y = synth::Spectre([](double l) { return 0.942 * Gauss(l, 522, 40); }, 400, 700);
    const TPics p = CherchePics(y, 400, 700);
    {
        LocaleFixe l(QLocale::French, QLocale::France);
        EXPECT_EQ(TexteLambdaMax(p), QStringLiteral("Pic principal : 522 nm   A = 0,942"));
    }
    {
        LocaleFixe l(QLocale::English, QLocale::UnitedStates);
        EXPECT_EQ(TexteLambdaMax(p), QStringLiteral("Pic principal : 522 nm   A = 0.942"));
    }
    // The curve falls from 600 nm on: no peak, and the maximum on the edge is named.
    EXPECT_EQ(TexteLambdaMax(CherchePics(y, 600, 700)),
              QStringLiteral("Pic principal : aucun ; maximum au bord à 600 nm"));
}
