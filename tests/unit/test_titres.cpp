// Headings of printed pages and image files: what each window shows, and where the graph
// goes below them.

#include "graph/imprimante.h"
#include "mesure/titres.h"
#include "support/canevasenregistreur.h"
#include "support/localefixe.h"

#include <gtest/gtest.h>

namespace kelvor {
namespace {

TEST(Titres, EachWindowSaysWhatWhenAndWhere)
{
    // The fixed French locale gives dates as day/month/year.
    const LocaleFixe francais(QLocale::French, QLocale::France);
    const QDateTime instant(QDate(2026, 12, 13), QTime(9, 34, 5));

    TSuperposition s;
    Vecteur y{};
    y.fill(0.5);
    s.DefinitCourant("Spectre 09:17:22", y, 400, 700);
    s.Ajoute("permanganate", y, 400, 700);
    // The heading lists the curves' names after "Spectre :", joined by commas, then the instant
    // after a dash. With no curve, only "Spectre" stays before the dash.
    EXPECT_EQ(TitreSpectres(s, instant),
              QStringList({"Spectre : Spectre 09:17:22, permanganate — 13/12/2026 09:34:05"}));
    EXPECT_EQ(TitreSpectres(TSuperposition(), instant), QStringList({"Spectre — 13/12/2026 09:34:05"}));

    TRunCinetique run;
    run.Lambda = 528;
    // A kinetics heading names its wavelength. Once the run has a start, its "début" date replaces
    // the given instant.
    EXPECT_EQ(TitreCinetique(run, instant), QStringList({"Cinétique à 528 nm — 13/12/2026 09:34:05"}));
    run.Debut = QDateTime(QDate(2026, 12, 13), QTime(9, 0, 0));
    EXPECT_EQ(TitreCinetique(run, instant), QStringList({"Cinétique à 528 nm — début 13/12/2026 09:00:00"}))
        << "a run is dated by its start";
}

TEST(Titres, HeadingLinesTakeTheTopAndLeaveTheRestToTheGraph)
{
    TCanevasEnregistreur c(7, 15, 96);
    const TRectangle page{0, 0, 800, 600};
    // An empty heading draws nothing and leaves the whole page to the graph.
    EXPECT_EQ(EcritTitre(c, page, {}), page) << "no heading, the whole surface";
    EXPECT_TRUE(c.traces.isEmpty());

    // Two lines are drawn top to bottom. The rectangle returned starts at or below the bottom of
    // the last one and keeps the page's other three sides.
    const TRectangle reste = EcritTitre(c, page, {"un", "deux"});
    EXPECT_EQ(c.Textes(), QStringList({"un", "deux"}));
    const auto textes = c.De(TCanevasEnregistreur::oTexte);
    EXPECT_LT(textes[0].y1, textes[1].y1);
    EXPECT_GE(reste.Top, textes[1].y2) << "the graph starts below the last line";
    EXPECT_EQ(reste.Left, page.Left);
    EXPECT_EQ(reste.Right, page.Right);
    EXPECT_EQ(reste.Bottom, page.Bottom);
    // The first filled rectangle drawn is white.
    EXPECT_EQ(c.De(TCanevasEnregistreur::oFillRect).first().brush.Color, clWhite);
}

} // namespace
} // namespace kelvor
