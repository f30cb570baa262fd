/*
 * Exercises the set of overlaid spectra: the current scan always comes first, while kept copies
 * and opened files each get their own colour and dash style. There is room for eight curves at
 * most, and names are made unique with a " (n)" suffix. Hidden curves are marked in the legend and
 * left out of Visibles. The tests also cover the CSV export of the visible curves and the round
 * trip through an experiment with RangeSpectres then ReprendSpectres. Flat synthetic spectra from
 * Constant make every stored value predictable.
 */
#include "mesure/csvspectres.h"
#include "mesure/experience.h"
#include "mesure/superposition.h"

#include "support/localefixe.h"
#include "support/spectresynthetique.h"

#include <QSet>
#include <gtest/gtest.h>

using namespace kelvor;

namespace {

// Flat spectrum of absorbance a from debut to fin every pas nm; the lambda ignores the wavelength
// it is given.
Vecteur Constant(double a, int debut, int fin, int pas = 1)
{
    return synth::Spectre([a](double) { return a; }, debut, fin, pas);
}

// Names in the order Courbes returns them, current first.
QStringList Noms(const TSuperposition& s)
{
    QStringList n;
    for (const TCourbeSpectre& c : s.Courbes())
        n << c.nom;
    return n;
}

} // namespace

TEST(Superposition, ScanNameIsTheTimeWithTheLocaleSeparator)
{
    // The locale is fixed so the result does not depend on the machine; hours, minutes and seconds
    // are zero-padded.
    LocaleFixe l(QLocale::French, QLocale::France);
    EXPECT_EQ(NomSpectreHeure(QTime(9, 3, 27)), QStringLiteral("Spectre 09:03:27"));
}

TEST(Superposition, CurrentStaysFirstKeptAndOpenedGetTheirOwnStyles)
{
    TSuperposition s;
    // The second DefinitCourant replaces only the current curve; the kept copy and the opened file
    // stay as they were.
    s.DefinitCourant("Spectre 10:00:00", Constant(0.1, 400, 700), 400, 700);
    ASSERT_TRUE(s.Garde());
    ASSERT_TRUE(s.Ajoute("essai.txt", Constant(0.3, 350, 800), 350, 800));
    s.DefinitCourant("Spectre 10:05:00", Constant(0.2, 400, 700), 400, 700);

    // After the current one, kept and opened spectra follow in the order they were added.
    EXPECT_EQ(Noms(s), QStringList({"Spectre 10:05:00", "Spectre 10:00:00", "essai.txt"}));
    const QList<TCourbeSpectre>& c = s.Courbes();
    EXPECT_TRUE(c[0].courant);
    EXPECT_FALSE(c[0].couleur.isValid());       // drawn in the wavelength colours
    EXPECT_EQ(c[0].y[500], 0.2);
    EXPECT_FALSE(c[1].courant);
    EXPECT_EQ(c[1].y[500], 0.1);                // the kept copy does not follow the new scan
    EXPECT_EQ(c[1].debut, 400);
    // The kept copy and the file differ in both colour and dash style, and the kept copy is
    // dashed.
    EXPECT_NE(c[1].couleur, c[2].couleur);
    EXPECT_NE(c[1].tirets, c[2].tirets);
    EXPECT_NE(c[1].tirets, Qt::SolidLine);

    QString erreur;
    // This keeps the second scan, so keeping it again at once is refused with a message.
    s.Garde();
    EXPECT_FALSE(s.Garde(&erreur));
    EXPECT_EQ(erreur, QStringLiteral("Ce spectre est déjà gardé."));
    // An empty set has no current scan to keep.
    TSuperposition vide;
    EXPECT_FALSE(vide.Garde(&erreur));
    EXPECT_EQ(erreur, QStringLiteral("Aucun spectre à garder."));
}

// The legend and the spreadsheet's columns tell every spectrum apart: the current one
// while it is also kept, a scan ended in the same second as a kept one, a file added
// twice. The kept copy keeps the plain name.
TEST(Superposition, NamesAreUnique)
{
    TSuperposition s;
    s.DefinitCourant("Spectre 09:17:22", Constant(0.1, 400, 700), 400, 700);
    ASSERT_TRUE(s.Garde());
    // While the current scan is also kept, the copy holds the plain name and the current one takes
    // " (2)".
    EXPECT_EQ(Noms(s), QStringList({"Spectre 09:17:22 (2)", "Spectre 09:17:22"}));
    s.DefinitCourant("Spectre 09:17:22", Constant(0.2, 400, 700), 400, 700);
    EXPECT_EQ(Noms(s), QStringList({"Spectre 09:17:22 (2)", "Spectre 09:17:22"}));
    // Keeping the second scan of the same second gives the copy " (2)" and pushes the current one
    // to " (3)".
    ASSERT_TRUE(s.Garde());
    ASSERT_TRUE(s.Ajoute("bleu", Constant(0.3, 400, 700), 400, 700));
    // The same file added twice becomes "bleu (2)" the second time.
    ASSERT_TRUE(s.Ajoute("bleu", Constant(0.3, 400, 700), 400, 700));
    EXPECT_EQ(Noms(s), QStringList({"Spectre 09:17:22 (3)", "Spectre 09:17:22", "Spectre 09:17:22 (2)",
                                    "bleu", "bleu (2)"}));
    // A scan whose name is not taken keeps it as is.
    s.DefinitCourant("Spectre 09:20:05", Constant(0.2, 400, 700), 400, 700);
    EXPECT_EQ(Noms(s).front(), "Spectre 09:20:05") << "a new scan's own name, unsuffixed";
    // The CSV header shows the suffixed name exactly once, so its columns stay distinct.
    EXPECT_EQ(CsvSpectres(s.Visibles()).count("bleu (2)"), 1);
}

TEST(Superposition, EightAtMostHideAndRemove)
{
    TSuperposition s;
    s.DefinitCourant("courant", Constant(0.1, 400, 700), 400, 700);
    // One current scan plus seven files fills the eight places.
    for (int i = 1; i <= 7; ++i)
        ASSERT_TRUE(s.Ajoute(QStringLiteral("f%1.txt").arg(i), Constant(0.1 * i, 400, 700), 400, 700));
    QSet<QRgb> couleurs;
    for (const TCourbeSpectre& c : s.Courbes())
        if (!c.courant)
            couleurs << c.couleur.rgba();
    EXPECT_EQ(couleurs.size(), 7);

    QString erreur;
    // With eight curves, adding a file and keeping the current one are both refused, and the count
    // stays at eight.
    EXPECT_FALSE(s.Ajoute("f8.txt", Constant(0.8, 400, 700), 400, 700, &erreur));
    EXPECT_EQ(erreur, QStringLiteral("Le graphe montre déjà 8 spectres : retirez-en un avant d'en ajouter un autre."));
    EXPECT_FALSE(s.Garde(&erreur));
    EXPECT_EQ(s.Courbes().size(), 8);
    // Replacing the current scan takes no new place.
    s.DefinitCourant("nouveau", Constant(0.2, 400, 700), 400, 700);    // a scan is never refused
    EXPECT_EQ(s.Courbes().size(), 8);

    s.DefinitVisible(2, false);
    // An index out of range is ignored, so only curve 2 is marked "(masqué)" and Visibles holds
    // seven of the eight.
    s.DefinitVisible(99, false);
    EXPECT_EQ(s.TexteLegende(), QStringLiteral("nouveau\nf1.txt\nf2.txt (masqué)\nf3.txt\nf4.txt\nf5.txt\nf6.txt\nf7.txt"));
    EXPECT_EQ(s.Visibles().size(), 7);

    // A copy is taken before removal so its style can be compared with the newcomer's.
    const TCourbeSpectre troisieme = s.Courbes()[3];
    s.Retire(3);
    // A negative index removes nothing.
    s.Retire(-1);
    EXPECT_EQ(s.Courbes().size(), 7);
    ASSERT_TRUE(s.Ajoute("f8.txt", Constant(0.8, 400, 700), 400, 700));
    // The freed style goes to the newcomer, so no two spectra share one.
    EXPECT_EQ(s.Courbes().back().couleur, troisieme.couleur);
    EXPECT_EQ(s.Courbes().back().tirets, troisieme.tirets);

    // Once the current curve is removed, the front is a file; seven curves remain, yet a new file
    // is refused, because the current one's place is held for the next scan.
    s.Retire(0);    // the current one too
    EXPECT_FALSE(s.Courbes().front().courant);
    EXPECT_EQ(s.Courbes().size(), 7);
    EXPECT_FALSE(s.Ajoute("f9.txt", Constant(0.9, 400, 700), 400, 700));   // its place stays free
}

TEST(Superposition, SpreadsheetHoldsTheUnionOfTheGridsWithEmptyCells)
{
    TCourbeSpectre a;
    a.nom = "Spectre 10:00:00";
    // Points at 400, 402 and 404 on a 2 nm step. The value 1.2346 is exported rounded to three
    // decimals as 1,235.
    a.y = Constant(0.5, 400, 404, 2);
    a.y[402] = PasDeValeur();   // a failed reading
    a.y[404] = 1.2346;
    a.debut = 400;
    a.fin = 404;
    TCourbeSpectre b;
    b.nom = "bleu; dilué.txt";
    // Points at 401 to 403 on a 1 nm step.
    b.y = Constant(0.25, 401, 403);
    b.y[398] = 9;               // outside its range: not shown, not exported
    b.debut = 401;
    b.fin = 403;

    // Every export starts with the UTF-8 byte order mark.
    const QByteArray bom("\xEF\xBB\xBF");
    {
        LocaleFixe l(QLocale::French, QLocale::France);
        // Rows cover the union of both ranges, with an empty cell wherever a curve has no value
        // there. The failed reading at 402 is one such cell. A name containing the ';' separator
        // is quoted, and under French the decimal separator is a comma.
        EXPECT_EQ(CsvSpectres({a, b}),
                  bom + QStringLiteral("λ (nm);Spectre 10:00:00;\"bleu; dilué.txt\"\r\n"
                                       "400;0,500;\r\n"
                                       "401;;0,250\r\n"
                                       "402;;0,250\r\n"
                                       "403;;0,250\r\n"
                                       "404;1,235;\r\n").toUtf8());
    }
    {
        LocaleFixe l(QLocale::English, QLocale::UnitedStates);
        // Under English the separator stays ';' but decimals take a point.
        EXPECT_EQ(CsvSpectres({b}),
                  bom + QStringLiteral("λ (nm);\"bleu; dilué.txt\"\r\n"
                                       "401;0.250\r\n402;0.250\r\n403;0.250\r\n").toUtf8());
    }
    // With no curve, only the wavelength header is written.
    EXPECT_EQ(CsvSpectres({}), bom + QByteArray("\xCE\xBB (nm)\r\n"));
}

// Each spectrum goes into an experiment on the grid its points lie on: a scan stopped
// early, a file on another step or a range starting off the grid keep every point.
TEST(Superposition, ExperimentKeepsEachSpectrumOnItsOwnGrid)
{
    // debut and fin are the range given to DefinitCourant. The points lie from premier to dernier
    // every pas nm, and attendu is the step the experiment must store. For example, range 399..700
    // with points from 400 every 2 nm gives step 1, since 399 is off the 2 nm grid.
    struct Cas { const char* nom; qint32 debut, fin, premier, dernier, pas, attendu; };
    const Cas cas[] = {
        {"scan on a 2 nm step", 400, 700, 400, 700, 2, 2},
        {"scan stopped at 550", 400, 700, 400, 550, 2, 2},
        {"file on a 5 nm step", 350, 800, 350, 800, 5, 5},
        {"range starting off the grid", 399, 700, 400, 700, 2, 1},
        {"a single point", 400, 700, 400, 400, 2, 4},
    };
    for (const Cas& c : cas) {
        TSuperposition s;
        s.DefinitCourant("courant", Constant(0.5, c.premier, c.dernier, c.pas), c.debut, c.fin);
        TExperience e;
        // The single point gives no step of its own; that case comes out at this 4.
        RangeSpectres(s, 4, e);
        ASSERT_TRUE(e.spectreCourant) << c.nom;
        EXPECT_EQ(e.spectreCourant->pas, c.attendu) << c.nom;
        TSuperposition relue;
        // Reading the experiment back must recover every point at 0.5.
        ReprendSpectres(e, relue);
        ASSERT_EQ(relue.Courbes().size(), 1) << c.nom;
        for (qint32 l = c.premier; l <= c.dernier; l += c.pas)
            ASSERT_EQ(relue.Courbes()[0].y[l], 0.5) << c.nom << " " << l;
    }
}

TEST(Superposition, ExperimentGivesBackNamesVisibilityAndTheSampleName)
{
    TSuperposition s;
    s.DefinitCourant("bleu", Constant(0.1, 400, 700), 400, 700);
    ASSERT_TRUE(s.Garde());
    s.DefinitCourant("rouge", Constant(0.2, 400, 700), 400, 700);
    s.DefinitVisible(1, false);
    // Renaming trims the ends and folds inner runs of spaces to one, and NomEchantillon reports
    // the name just given.
    s.Renomme(0, "  Cuve   2 ");
    EXPECT_EQ(s.NomEchantillon(), "Cuve 2");
    // A rename onto a name already in use gets the suffix " (2)".
    s.Renomme(1, "Cuve 2");
    EXPECT_EQ(Noms(s), QStringList({"Cuve 2", "Cuve 2 (2)"}));
    s.Renomme(0, "");
    EXPECT_EQ(Noms(s), QStringList({"Cuve 2", "Cuve 2 (2)"})) << "an empty name changes nothing";

    TExperience e;
    RangeSpectres(s, 1, e);
    TSuperposition relue;
    ReprendSpectres(e, relue);
    // Names and the hidden state survive the round trip through the experiment.
    EXPECT_EQ(relue.TexteLegende(), "Cuve 2\nCuve 2 (2) (masqué)");
    EXPECT_TRUE(relue.NomEchantillon().isEmpty()) << "a reopened name is not one just given";
    // The reopened current spectrum can still be kept.
    EXPECT_TRUE(relue.Gardable());
}
