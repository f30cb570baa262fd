/*
 * Tests the shared helpers: number formatting for display and for files, number and duration
 * parsing, time-of-day conversions, vector extremes, text helpers, rounding, the data folder, the
 * start folders of file dialogs, and the single-byte code page. LocaleFixe pins the locale for its
 * scope, so each expected text depends on the locale set just before it. THorlogeFactice supplies
 * the current time that SecondesDepuis is measured against, and TDialoguesScript answers file
 * dialogs and records what they proposed.
 */
#include "util/cp1252.h"
#include "util/labutil.h"
#include "util/nomfichier.h"

#include "support/dialoguesscript.h"
#include "support/horlogefactice.h"
#include "support/localefixe.h"
#include "support/qtprint.h"

#include <QDateTime>
#include <QDir>
#include <QLocale>
#include <QTemporaryDir>
#include <QTime>
#include <bit>
#include <cmath>
#include <gtest/gtest.h>

using namespace kelvor;

namespace {

// One value with its two expected texts, checked side by side.
struct CasFormat
{
    double x;
    const char* point7;  // ReelToStrPoint
    const char* trois;   // ReelToStr3 under a full-stop locale
};

} // namespace

TEST(FormatGeneral, WritesBothPrecisionsAsSpecifiedExamples)
{
    LocaleFixe c(QLocale::C, QLocale::AnyTerritory);
    // For example, 12345678 has more digits than the seven ReelToStrPoint is expected to keep, so
    // it switches to an exponent written with two digits ("E07"), while ReelToStr3 writes "E7".
    // 999.6 rounds to 1000 at three significant digits and so shows as "1E3".
    const CasFormat cas[] = {
        {1234567, "1234567", "1.23E6"},
        {12345678, "1.234568E07", "1.23E7"},
        {0.0001, "0.0001", "0.0001"},
        {0.00001, "1E-05", "1E-5"},
        {2.5, "2.5", "2.5"},
        {1234, "1234", "1.23E3"},
        {999.6, "999.6", "1E3"},
        {0.0001234, "0.0001234", "0.000123"},
        {0.00001234, "1.234E-05", "1.23E-5"},
        {0.5, "0.5", "0.5"},
        {1e10, "1E10", "1E10"},
        {-0.00001234567, "-1.234567E-05", "-1.23E-5"},
        {0.12345, "0.12345", "0.123"},
        {12345, "12345", "1.23E4"},
        {100, "100", "100"},
        {0, "0", "0"},
        {-0.0, "0", "0"},
        {12.25, "12.25", "12.3"},     // a dropped half rounds away from zero
        {-12.25, "-12.25", "-12.3"},
        {9.9999999, "10", "10"},
        {std::nan(""), "NAN", "NAN"},
        {-std::nan(""), "NAN", "NAN"},
        {INFINITY, "INF", "INF"},
        {-INFINITY, "-INF", "-INF"},
    };
    for (const auto& k : cas) {
        // Streaming the value names the failing case in the test output.
        EXPECT_EQ(ReelToStrPoint(k.x), k.point7) << k.x;
        EXPECT_EQ(ReelToStr3(k.x), k.trois) << k.x;
    }
}

TEST(FormatGeneral, DisplayUsesLocaleSeparatorButFilesNever)
{
    // Under a comma locale the display form takes the comma, but ReelToStrPoint still writes a
    // full stop.
    LocaleFixe fr(QLocale::French, QLocale::France);
    EXPECT_EQ(ReelToStr3(0.12345), "0,123");
    EXPECT_EQ(ReelToStr3(1.5e-7), "1,5E-7");
    EXPECT_EQ(ReelToStrPoint(0.5), "0.5");
    EXPECT_EQ(ReelToStrPoint(-0.00001234567), "-1.234567E-05");
}

TEST(StrToReel, ReadsBothSeparatorsUnderCommaLocale)
{
    LocaleFixe fr(QLocale::French, QLocale::France);
    // A lone separator reads as 0, a separator may lead or trail, and spaces around the number are
    // allowed.
    const struct { const char* texte; double attendu; } cas[] = {
        {"1.5", 1.5}, {"1,5", 1.5}, {" 1,5 ", 1.5}, {"1e3", 1000}, {"1E3", 1000},
        {"-2,5e-1", -0.25}, {"+4", 4}, {".", 0}, {",", 0}, {",5", 0.5}, {"3.", 3},
    };
    for (const auto& k : cas)
        EXPECT_DOUBLE_EQ(StrToReel(k.texte), k.attendu) << k.texte;
    // These inputs must all give NaN: mixed separators, empty or sign-only text, words, an inner
    // blank, an exponent outside double range, and a leading tab, even though plain spaces are
    // accepted.
    for (const char* faux : {"1,234.5", "", "-", "+", "abc", "1e", "INF", "NAN", "1 000",
                             "1e999", "e5", "1,5x", "\t1"})
        EXPECT_TRUE(std::isnan(StrToReel(faux))) << faux;
}

TEST(StrToReel, ReadsCommaUnderFullStopLocaleAndFailsWithTheNoValuePattern)
{
    LocaleFixe c(QLocale::C, QLocale::AnyTerritory);
    EXPECT_DOUBLE_EQ(StrToReel("1,5"), 1.5);
    EXPECT_DOUBLE_EQ(StrToReel("1.5"), 1.5);
    // Under the C locale "1.234,5" is not read as a grouped number; it fails.
    const double rate = StrToReel("1.234,5");
    EXPECT_TRUE(std::isnan(rate));
    // Beyond isnan, the failure result must match this exact bit pattern, so any other NaN would
    // fail the test.
    EXPECT_EQ(std::bit_cast<quint64>(rate), 0xFFF8000000000000ULL);
}

TEST(Temps, SecondsToTimeValueAndItsLimits)
{
    // The result is a fraction of a day: 90 s is 90/86400, and converting it back through
    // milliseconds gives 00:01:30.
    EXPECT_DOUBLE_EQ(SecondesToTemps(90), 90.0 / 86400);
    EXPECT_EQ(QTime(0, 0).addMSecs(qRound(SecondesToTemps(90) * 86400000)).toString("hh:mm:ss"),
              "00:01:30");
    EXPECT_DOUBLE_EQ(SecondesToTemps(86399), 86399.0 / 86400);
    // The accepted range is 0 to 86399. Both -1 and 86400, a full day, must throw EConvertError,
    // with the same text in message and in what().
    for (qint32 faux : {-1, 86400}) {
        try {
            SecondesToTemps(faux);
            ADD_FAILURE() << faux;
        } catch (const EConvertError& e) {
            EXPECT_EQ(e.message, "Argument incorrect pour le codage de l'heure");
            EXPECT_STREQ(e.what(), "Argument incorrect pour le codage de l'heure");
        }
    }
}

TEST(Temps, SecondsSinceDropsTheFractionAndFoldsAcrossMidnight)
{
    THorlogeFactice horloge;
    horloge.heure = 0.5;
    // 2.6 s have elapsed and the result is 2: the fraction is dropped, not rounded.
    EXPECT_EQ(SecondesDepuis(0.5 - 2.6 / 86400), 2);
    horloge.heure = 10.0 / 86400;                 // 00:00:10, start was 23:59:50
    // Start 86390 s, now 10 s: the expected 86380 is the distance between the two times of day.
    EXPECT_EQ(SecondesDepuis(1 - 10.0 / 86400), 86380);
}

TEST(Vecteurs, MinMaxFollowsItsComparisonOrder)
{
    Vecteur v{};
    double mini, maxi;
    // remplit copies the values into the front of v and returns their count as the length
    // argument.
    auto remplit = [&v](std::initializer_list<double> valeurs) {
        std::copy(valeurs.begin(), valeurs.end(), v.begin());
        return static_cast<quint16>(valeurs.size());
    };
    MinMaxVecteur(v, remplit({3, 1, 4, 1, 5}), mini, maxi);
    EXPECT_EQ(mini, 1);
    EXPECT_EQ(maxi, 5);
    MinMaxVecteur(v, remplit({2}), mini, maxi);
    EXPECT_EQ(mini, 2);
    EXPECT_EQ(maxi, 2);
    // With {1, NaN} the NaN becomes the minimum while the maximum stays 1; in the next call, a
    // later 0.5 takes the minimum back from the NaN.
    MinMaxVecteur(v, remplit({1, NAN}), mini, maxi);
    EXPECT_TRUE(std::isnan(mini));
    EXPECT_EQ(maxi, 1);
    MinMaxVecteur(v, remplit({1, NAN, 0.5}), mini, maxi);
    EXPECT_EQ(mini, 0.5);
}

TEST(Vecteurs, OrdonneSwapsUnorderedAndNanPairs)
{
    double a = 2, b = 1;
    Ordonne(a, b);
    EXPECT_EQ(a, 1);
    EXPECT_EQ(b, 2);
    // A NaN in the first place counts as out of order: the pair is swapped and the NaN ends in b.
    a = NAN;
    b = 3;
    Ordonne(a, b);
    EXPECT_EQ(a, 3);
    EXPECT_TRUE(std::isnan(b));
}

TEST(Textes, PosApresSupprimeBlancsAjouteAntislash)
{
    // The result is the position just after the match found at or after the start index: in
    // "0:02:00" from 2, the colon at 0-based index 4 gives 5. No match, or a start past the end,
    // gives 0.
    EXPECT_EQ(PosApres(":", "0:02:00", 2), 5);
    EXPECT_EQ(PosApres(":", "2:00", 2), 0);
    EXPECT_EQ(PosApres(":", "2:00", 0), 2);
    EXPECT_EQ(PosApres("x", "ab", 5), 0);

    // Spaces, tabs, CR, LF and the control byte are removed wherever they occur, not only at the
    // ends.
    QString s = " a\tb\r\nc\x01 ";
    SupprimeBlancs(s);
    EXPECT_EQ(s, "abc");

    // A bare drive or an empty path gets no backslash; in a quoted path it goes before the closing
    // quote.
    const struct { const char* avant; const char* apres; } cas[] = {
        {"C:\\Data", "C:\\Data\\"}, {"C:\\Data\\", "C:\\Data\\"}, {"C:", "C:"}, {"", ""},
        {"\"C:\\Data\"", "\"C:\\Data\\\""},
    };
    for (const auto& k : cas)
        EXPECT_EQ(AjouteAntislash(k.avant), k.apres) << k.avant;
}

TEST(Durees, TypedDurationsBecomeSeconds)
{
    LocaleFixe fr(QLocale::French, QLocale::France);
    // "1h30" reads as one hour and 30 seconds (3630), "12:30" as hours and minutes, and a bare
    // number as seconds rounded half to even ("2,5" gives 2, "3,5" gives 4). Unreadable, zero or
    // negative text gives 1, and a total that would overflow saturates at INT32_MAX.
    const struct { const char* texte; qint32 secondes; } cas[] = {
        {"0:02:00", 120}, {"2:00", 120}, {"2min", 120}, {"2 min 0 s", 120},
        {"1,5 min", 90}, {"1h", 3600}, {"1h30", 3630}, {"90", 90}, {"12:30", 45000},
        {"0", 1}, {"abc", 1}, {"  2 min  ", 120}, {"1.5h", 1}, {"0:00:00", 1},
        {"45s", 45}, {"2,5", 2}, {"3,5", 4}, {"-5", 1}, {"99999999h", INT32_MAX},
        // Absurd parts saturate or do not read; they never overflow the sum.
        {"1e300min1e300", INT32_MAX}, {"9000000000000000000h", 1},
    };
    for (const auto& k : cas)
        EXPECT_EQ(DureeToSecondes(k.texte), k.secondes) << k.texte;
}

TEST(Arrondis, ValeurRondeAndHalfToEven)
{
    // Expected values: 3 gives 5, 7 gives 10, 150 gives 200 and 260 gives 500, but 2.4 gives 2.
    // 0.3 gives 0 while 0.7 gives 1, -7 gives 10 like 7, and NaN gives 0.
    const struct { double x; qint32 r; } cas[] = {
        {1, 1}, {2.4, 2}, {3, 5}, {7, 10}, {150, 200}, {260, 500}, {0.3, 0},
        {0.0000005, 0}, {-7, 10}, {0, 0}, {NAN, 0}, {0.7, 1},
    };
    for (const auto& k : cas)
        EXPECT_EQ(ValeurRonde(k.x), k.r) << k.x;
    EXPECT_EQ(ArrondiPair(2.5), 2);
    EXPECT_EQ(ArrondiPair(3.5), 4);
    EXPECT_EQ(ArrondiPair(-2.5), -2);
}

TEST(DossierDonnees, LivesInTheDocumentsFolderAndIsCreated)
{
#ifdef Q_OS_WIN
    GTEST_SKIP() << "the shell's Documents folder does not follow HOME: tests/windows checks it";
#endif
    QTemporaryDir home;
    // HOME and XDG_DOCUMENTS_DIR point into a temporary folder so the data folder is resolved
    // there; afterwards HOME is restored and the other variable is unset.
    const QByteArray ancienHome = qgetenv("HOME");
    qputenv("HOME", home.path().toUtf8());
    qputenv("XDG_DOCUMENTS_DIR", (home.path() + "/Documents").toUtf8());
    QDir(home.path()).mkdir("Documents");

    // The global path must end with a slash and the folder must exist; freeing it empties the
    // string.
    InitDossierDonnees();
    EXPECT_EQ(DossierDonnees, home.path() + "/Documents/Kurvalis/");
    EXPECT_TRUE(QFileInfo(DossierDonnees).isDir());
    LibereDossierDonnees();
    EXPECT_TRUE(DossierDonnees.isEmpty());

    qputenv("HOME", ancienHome);
    qunsetenv("XDG_DOCUMENTS_DIR");
}

// File dialogs start in the folder used last for their kind of file (the data folder the
// first time) with a name after the window, the date and the time; each kind keeps its
// own folder, and a cancelled dialog moves none.
TEST(DossiersDialogues, EachKindStartsWhereItWentLastWithADatedName)
{
    TDialoguesScript dialogues;
    QTemporaryDir ailleurs;
    const QString ancien = DossierDonnees;
    // The global data folder is replaced for this test and restored at its end.
    DossierDonnees = QDir::toNativeSeparators(QDir::tempPath() + "/Kurvalis/");
    const QDateTime quand(QDate(2026, 12, 13), QTime(9, 34, 50));
    // The proposed name is the window name, then the date and the hour and minute (seconds
    // dropped), with the extension in lower case.
    EXPECT_EQ(CheminPropose(gfDonnees, "cinetique", "KV3", quand),
              DossierDonnees + "cinetique-2026-12-13-0934.kv3");

    const QString choisi = ailleurs.filePath("serie.txt");
    dialogues.Repond(true, choisi);
    EXPECT_EQ(ChoisitFichierSauve(gfDonnees, "Sauvegarde données", "*", "KV3", "cinetique"), choisi);
    EXPECT_TRUE(dialogues.proposes.value(0).startsWith(DossierDonnees + "cinetique-"));
    const QString mesures = QDir::toNativeSeparators(ailleurs.path() + '/');
    // After a save elsewhere, the same kind proposes the new folder, while gfTableur still starts
    // in the data folder.
    EXPECT_EQ(CheminPropose(gfDonnees, "beer-lambert", "KV3", quand), mesures + "beer-lambert-2026-12-13-0934.kv3");
    EXPECT_EQ(CheminPropose(gfTableur), DossierDonnees);

    dialogues.Repond(false);
    EXPECT_EQ(ChoisitFichierOuvre(gfDonnees, "Ouvrir", "*"), QString());
    EXPECT_EQ(dialogues.proposes.value(1), mesures);
    EXPECT_EQ(CheminPropose(gfDonnees), mesures);

    // The same data saved again: the name chosen last for them. A folder that is not
    // there is not kept.
    dialogues.Repond(true, ailleurs.filePath("absent/serie.txt"));
    // A previous name passed as the last argument is proposed as it stands. The answer lies in a
    // folder that does not exist, so the remembered folder stays as it was.
    ChoisitFichierSauve(gfDonnees, "Sauvegarde données", "*", "KV3", "cinetique", choisi);
    EXPECT_EQ(dialogues.proposes.value(2), choisi);
    EXPECT_EQ(CheminPropose(gfDonnees), mesures);
    DossierDonnees = ancien;
}

TEST(Cp1252, EncodesEuropeanTextAndMarksTheRest)
{
    // Characters without a byte here become one '?' each, including a character outside the BMP.
    EXPECT_EQ(EncodeCp1252(QString::fromUtf8("£é€œ…")), QByteArray("\xA3\xE9\x80\x9C\x85"));
    EXPECT_EQ(EncodeCp1252(QString::fromUtf8("λ=5µ😀")), QByteArray("?=5\xB5?"));
    QByteArray tous;
    // Decoding then encoding every byte value must return the same 256 bytes.
    for (int b = 0; b < 256; ++b)
        tous.append(char(b));
    EXPECT_EQ(EncodeCp1252(DecodeCp1252(tous)), tous);
    EXPECT_EQ(DecodeCp1252("\x80\x92\xE9"), QString::fromUtf8("€’é"));
}
