// The one least-squares line of calibration and kinetics, against figures computed in
// exact rational arithmetic.

#include "mesure/droite.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

using namespace kelvor;

namespace {

constexpr double Nan = TDroite::Nan;

void ExpectProche(double attendu, double obtenu, const char* quoi)
{
    if (std::isnan(attendu))
        EXPECT_TRUE(std::isnan(obtenu)) << quoi << " = " << obtenu;
    else
        EXPECT_NEAR(obtenu, attendu, 1e-12 * std::max(1.0, std::fabs(attendu))) << quoi;
}

const std::vector<double> X{1, 2, 3, 4, 5};
const std::vector<double> Y{2.1, 3.9, 6.2, 7.8, 10.1};

TEST(Droite, AffineAndThroughTheOriginWithTheirUncertainties)
{
    const struct
    {
        const char* nom;
        TDroite d;
        double pente, ordonnee, s, uPente, uOrdonnee, covariance;
        qint32 ddl;
    } cas[] = {
        {"affine", DroiteAffine(X, Y), 1.99, 0.05, 0.1888562063228706, 0.05972157622389639,
         0.1980740602232744, -0.0107, 3},
        {"origin", DroiteOrigine(X, Y), 2.0036363636363634, 0, 0.1652821279454673,
         0.022286637585693207, Nan, Nan, 4},
    };
    for (const auto& c : cas) {
        ASSERT_TRUE(c.d.valide) << c.nom;
        ExpectProche(c.pente, c.d.pente, c.nom);
        ExpectProche(c.ordonnee, c.d.ordonnee, c.nom);
        ExpectProche(c.s, c.d.s, c.nom);
        ExpectProche(c.uPente, c.d.uPente, c.nom);
        ExpectProche(c.uOrdonnee, c.d.uOrdonnee, c.nom);
        ExpectProche(c.covariance, c.d.covariance, c.nom);
        EXPECT_EQ(c.d.ddl, c.ddl) << c.nom;
        // A deviation estimated elsewhere scales the same uncertainties.
        ExpectProche(2 * c.uPente, c.d.UPente(2 * c.s), c.nom);
    }
}

// Times of day in seconds are large next to a run's span: sums about the means keep the
// slope where Σx² − n·x̄² would cancel to nothing.
TEST(Droite, PointsFarFromTheOriginLoseNoDigits)
{
    std::vector<double> t, a;
    for (int i = 0; i < 20; ++i) {
        t.push_back(1e9 + i);
        a.push_back(0.5 - 0.002 * i);
    }
    const TDroite d = DroiteAffine(t, a);
    ASSERT_TRUE(d.valide);
    EXPECT_NEAR(d.pente, -0.002, 1e-12);
    EXPECT_LT(d.s, 1e-6);
}

TEST(Droite, NoLineFromTooFewOrUnusablePoints)
{
    const std::vector<double> un{2}, deux{2, 2}, zeros{0, 0}, enorme{1e200, 2e200};
    const struct
    {
        const char* nom;
        TDroite d;
    } cas[] = {
        {"no point", DroiteAffine({}, {})},
        {"one point, affine", DroiteAffine(un, un)},
        {"same abscissa, affine", DroiteAffine(deux, std::vector<double>{1, 3})},
        {"only x = 0, origin", DroiteOrigine(zeros, std::vector<double>{0.1, 0.2})},
        {"sums overflow", DroiteAffine(enorme, enorme)},
    };
    for (const auto& c : cas) {
        EXPECT_FALSE(c.d.valide) << c.nom;
        EXPECT_TRUE(std::isnan(c.d.pente)) << c.nom;
    }
    // Two points fix a line but leave nothing to estimate its scatter with.
    const TDroite d = DroiteAffine(std::vector<double>{1, 3}, std::vector<double>{1, 5});
    ASSERT_TRUE(d.valide);
    EXPECT_DOUBLE_EQ(d.pente, 2);
    EXPECT_TRUE(std::isnan(d.s));
    EXPECT_TRUE(std::isnan(d.uPente));
}

} // namespace
