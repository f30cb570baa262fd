/*
 * Checks the kinetics and Beer-Lambert file readers against the program's own writers. Each run or
 * series is written in the text and the KV3 layout under a comma and a full-stop locale, read
 * back, and written again from what was read; the new bytes must match the first ones exactly, and
 * the values, markers and headers must come back unchanged. A second test feeds damaged, foreign,
 * wrong-kind and oversized files and expects a refusal whose message names the file and the
 * reason. The writer wrappers and the Dossier temporary folder are shared by all tests.
 */
#include "exchange/relecture.h"

#include "exchange/fichierkv3.h"
#include "support/localefixe.h"

#include <QFile>
#include <QLocale>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <utility>

using namespace kelvor;

namespace {

// One locale with a comma and one with a full stop as decimal separator.
const QLocale Francais(QLocale::French, QLocale::France);
const QLocale Anglais(QLocale::English, QLocale::UnitedStates);

// Points in the fixed-size Vecteur form the writers take; n counts the used entries.
struct Points
{
    Vecteur x{};
    Vecteur y{};
    qint32 n = 0;
};

Points VersPoints(const std::vector<double>& x, const std::vector<double>& y)
{
    // Entries past the copied ones keep their value-initialised zero.
    Points p;
    p.n = qint32(x.size());
    std::copy(x.begin(), x.end(), p.x.begin());
    std::copy(y.begin(), y.end(), p.y.begin());
    return p;
}

// A run as the kinetics window saves it.
struct RunCinetique
{
    const char* nom;
    // Times of the points.
    std::vector<double> t;
    std::vector<double> a;
    // Markers as pairs of a time and a text, which may be empty.
    ListeReperes reperes;
    TValeursConstante c;
};

// The cases cover markers with an empty or non-ASCII text, large times, tiny and negative values
// written in exponent form, a parameter written with a comma, a run with no markers, and a run
// with no points.
const std::vector<RunCinetique> Runs = {
    {"marques_et_parametre",
     {0, 3, 6, 9.5, 1200, 65535},
     {0.1234567, 1.5e-05, -0.002, 2.345678, 1e-09, 0},
     {{3, "Ajout de l'acide à 20 °C"}, {9.5, ""}, {1200, "fin d'éxpérience — 2ème"}},
     {true, "T", "°C", "25,5", "température", "Iodure + persulfate, élève Noël"}},
    {"sans_commentaire", {0, 5, 10}, {0.5, 0.25, 0.125}, {}, {}},
    {"vide", {}, {}, {}, {false, "", "", "", "", "Rien mesuré"}},
};

struct SerieBeer
{
    const char* nom;
    TVariable abscisse;
    std::vector<double> x;
    std::vector<double> y;
};

const TVariable Absorbance{"A", "", "Absorbance"};

// 2.000001 checks that seven significant digits survive the round trip; "N°" checks a non-ASCII
// symbol.
const std::vector<SerieBeer> Series = {
    {"etalons",
     {"c", "mmol/L", "concentration en fer(III) à 25 °C"},
     {0, 0.5, 1, 1.5, 2.000001},
     {0.001, 0.2534, 0.4998, 0.7601, 1.012345}},
    {"vide", {"N°", "", "numéro"}, {}, {}},
};

// Owns a temporary folder that is removed with the object; Ecrit fails the test if the file cannot
// be opened.
class Dossier
{
public:
    QString Ecrit(const QString& nom, const QByteArray& octets)
    {
        const QString chemin = dossier_.filePath(nom);
        QFile f(chemin);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(octets);
        return chemin;
    }
    QString Chemin(const QString& nom) const { return dossier_.filePath(nom); }

private:
    QTemporaryDir dossier_;
};

QByteArray KinTexte(const QString& instrument, const TValeursConstante& c, const Points& p,
                    const ListeReperes& m)
{
    // The text layout joins a header naming the instrument with the page of points and markers;
    // OctetsFichier turns the whole into the bytes that would be saved.
    return OctetsFichier(EnteteTexteCinetique(instrument) +
                         PageTexteCinetique(c, p.x, p.y, p.n, m));
}

QByteArray KinKV3(const QString& executable, const TValeursConstante& c, const Points& p,
                  const ListeReperes& m)
{
    // The instrument and time are fixed, so a rewrite from read values can only differ through
    // what the reader returns.
    return OctetsFichier(EnteteKV3Cinetique(executable, c) + PageKV3Cinetique(c, "Kelvor 5105",
                                                                              "14/12/2026 08:05:09",
                                                                              p.x, p.y, p.n, m));
}

QByteArray BeerTexte(const QString& date, const TVariable& v, const Points& p)
{
    return OctetsFichier(TexteBeer(date, v, Absorbance, p.x, p.y, p.n));
}

QByteArray BeerKV3(const QString& executable, const QString& date, const TVariable& v,
                   const Points& p)
{
    return OctetsFichier(FichierKV3Beer(executable, date, v, Absorbance, p.x, p.y, p.n));
}

} // namespace

// Each kinetics run, in both layouts and with either decimal separator: written by the
// window's writers, read back, written again from what was read: the same bytes, and the
// points and markers as they were.
TEST(RelectureCinetique, WrittenReadAndWrittenAgainGiveTheSameBytes)
{
    // 2 locales × 3 runs × 2 layouts: 12 traced cases.
    for (const QLocale& locale : {Francais, Anglais})
        for (const RunCinetique& run : Runs)
            for (bool kv3 : {false, true}) {
                SCOPED_TRACE(QStringLiteral("%1 %2 %3")
                                 .arg(run.nom, locale.name(), kv3 ? "kv3" : "txt")
                                 .toStdString());
                // The locale is set before writing, so the separator in the bytes follows it; each
                // case gets its own folder.
                LocaleFixe l(locale);
                Dossier d;
                const Points p = VersPoints(run.t, run.a);
                const QByteArray octets =
                    kv3 ? KinKV3("C:/Kelvor/kelvor.exe", run.c, p, run.reperes)
                        : KinTexte("Kelvor 5105", run.c, p, run.reperes);
                const auto lu = LitCinetique(d.Ecrit(kv3 ? "run.kv3" : "run.txt", octets));
                // The result converts to false on failure and then carries the message in erreur;
                // on success valeur holds the run.
                ASSERT_TRUE(lu) << lu.erreur.toStdString();
                const TCinetiqueRelue& r = *lu.valeur;
                EXPECT_EQ(r.kv3, kv3);
                EXPECT_EQ(r.t, run.t);
                EXPECT_EQ(r.a, run.a);
                EXPECT_EQ(r.reperes, run.reperes);
                EXPECT_EQ(r.parametres.avecConstante, run.c.avecConstante);
                EXPECT_EQ(r.parametres.ValeurConst, run.c.ValeurConst);
                // These files carry no value for lambda, deltat, duree or debut, so the reader
                // must leave each unset.
                EXPECT_FALSE(r.lambda || r.deltat || r.duree || r.debut);
                const Points q = VersPoints(r.t, r.a);
                // The rewrite uses the executable or instrument read from the file, so byte
                // equality also checks that the header round-trips.
                EXPECT_EQ(kv3 ? KinKV3(r.executable, r.parametres, q, r.reperes)
                              : KinTexte(r.instrument, r.parametres, q, r.reperes),
                          octets);
            }
}

TEST(RelectureBeer, WrittenReadAndWrittenAgainGiveTheSameBytes)
{
    for (const QLocale& locale : {Francais, Anglais})
        for (const SerieBeer& s : Series)
            for (bool kv3 : {false, true}) {
                SCOPED_TRACE(QStringLiteral("%1 %2 %3")
                                 .arg(s.nom, locale.name(), kv3 ? "kv3" : "txt")
                                 .toStdString());
                LocaleFixe l(locale);
                Dossier d;
                const QString date = "13/12/2026 10:30:00";
                const Points p = VersPoints(s.x, s.y);
                const QByteArray octets = kv3 ? BeerKV3("/usr/bin/kelvor", date, s.abscisse, p)
                                              : BeerTexte(date, s.abscisse, p);
                // The KV3 file is given an upper-case extension here.
                const auto lu = LitBeer(d.Ecrit(kv3 ? "serie.KV3" : "serie.txt", octets));
                ASSERT_TRUE(lu) << lu.erreur.toStdString();
                const TBeerRelue& r = *lu.valeur;
                EXPECT_EQ(r.abscisse, s.abscisse);
                EXPECT_EQ(r.ordonnee, Absorbance);
                EXPECT_EQ(r.x, s.x);
                EXPECT_EQ(r.y, s.y);
                EXPECT_EQ(r.dateHeure, date);
                EXPECT_FALSE(r.lambda);
                const Points q = VersPoints(r.x, r.y);
                EXPECT_EQ(kv3 ? BeerKV3(r.executable, r.dateHeure, r.abscisse, q)
                              : BeerTexte(r.dateHeure, r.abscisse, q),
                          octets);
            }
}

// Files a reader must refuse with a French message and nothing else.
TEST(Relecture, FilesNotWrittenByTheProgramOrDamagedAreRefusedWithAMessage)
{
    // The expected messages are the French ones.
    LocaleFixe l(Francais);
    const RunCinetique& run = Runs[0];
    const Points p = VersPoints(run.t, run.a);
    const QByteArray kinKV3 = KinKV3("kelvor.exe", run.c, p, run.reperes);
    const QByteArray kinTxt = KinTexte("Kelvor 5100", run.c, p, run.reperes);
    const QByteArray beerKV3 =
        BeerKV3("kelvor.exe", "d", Series[0].abscisse, VersPoints(Series[0].x, Series[0].y));
    const QByteArray beerTxt =
        BeerTexte("d", Series[0].abscisse, VersPoints(Series[0].x, Series[0].y));
    QByteArray binaire(4096, '\0');
    // 37 is odd, so every 256 consecutive bytes take each value once: each value appears 16 times
    // in the 4096.
    for (int i = 0; i < binaire.size(); ++i)
        binaire[i] = char(i * 37 % 256);
    // The declared count becomes 7 while only the 6 values of the first run follow.
    QByteArray compteFaux = kinKV3;
    compteFaux.replace("&6 VALEUR VAR", "&7 VALEUR VAR");
    QByteArray compteAbsurde = beerKV3;
    compteAbsurde.replace("&5 VALEUR VAR", "&99999 VALEUR VAR");
    QByteArray nombreFaux = beerTxt;
    nombreFaux.replace("0.2534", "0.25x4");
    // A line with three columns is inserted right after the units line.
    QByteArray trois = kinTxt;
    trois.replace("s\t\r\n", "s\t\r\n0\t1\t2\r\n");

    enum Lecteur { Cin, Beer };
    struct Cas
    {
        const char* nom;
        Lecteur lecteur;
        QByteArray octets; // empty with taille: a sparse file of that size
        qint64 taille;
        const char* message;
    };
    // Each message is a fragment; the full error must also contain the case name, since the file
    // is named after it. For example, tronque_kv3 keeps three bytes of "2,345678", so the file
    // ends on "2,3".
    const std::vector<Cas> cas = {
        {"vide", Cin, "", 0, "n'est pas un fichier de cinétique ni de série"},
        {"binaire", Beer, binaire, 0, "n'est pas un fichier de cinétique ni de série"},
        {"etranger", Cin, "Bonjour\r\nt\tA\r\n", 0,
         "n'est pas un fichier de cinétique ni de série"},
        {"spectre", Beer, "Spectre  01/01/2024\r\nLambda\tA\r\nnm\t\r\n500\t0.123\r\n", 0,
         "n'est pas un fichier de cinétique ni de série"},
        {"tronque_kv3", Cin, kinKV3.left(kinKV3.indexOf("2,345678") + 3), 0,
         "est incomplet ou abîmé"},
        {"tronque_repere", Cin, kinKV3.left(kinKV3.indexOf("&3 REPERE") + 12), 0,
         "est incomplet ou abîmé"},
        {"compte_faux", Cin, compteFaux, 0, "est incomplet ou abîmé"},
        {"compte_absurde", Beer, compteAbsurde, 0, "« &n VALEUR VAR » attendu"},
        {"nombre_faux", Beer, nombreFaux, 0, "nombre illisible « 0.25x4 »"},
        {"trois_colonnes", Cin, trois, 0, "est incomplet ou abîmé"},
        {"ligne_en_trop", Beer, beerKV3 + "1 2\r\n", 0, "ligne en trop"},
        {"cinetique_txt_a_beer", Beer, kinTxt, 0, "contient une cinétique, pas une série"},
        {"cinetique_kv3_a_beer", Beer, kinKV3, 0, "contient une cinétique, pas une série"},
        {"beer_kv3_a_cinetique", Cin, beerKV3, 0, "contient une série Beer-Lambert, pas"},
        {"beer_txt_a_cinetique", Cin, beerTxt, 0, "contient une série Beer-Lambert, pas"},
        {"enorme", Cin, {}, 1LL << 30, "est trop gros"},
    };
    // Runs the chosen reader and keeps only its success and its message.
    const auto Lit = [](Lecteur l, const QString& chemin) -> std::pair<bool, QString> {
        if (l == Cin) {
            const auto r = LitCinetique(chemin);
            return {bool(r), r.erreur};
        }
        const auto r = LitBeer(chemin);
        return {bool(r), r.erreur};
    };
    Dossier d;
    for (const Cas& c : cas) {
        SCOPED_TRACE(c.nom);
        const QString chemin = d.Ecrit(c.nom, c.octets);
        // Resizing the empty file to 1 GiB gives a file that must be refused for its size.
        if (c.taille > 0) {
            QFile f(chemin);
            ASSERT_TRUE(f.resize(c.taille));
        }
        const auto [lu, erreur] = Lit(c.lecteur, chemin);
        EXPECT_FALSE(lu);
        EXPECT_TRUE(erreur.contains(c.nom)) << erreur.toStdString();
        EXPECT_TRUE(erreur.contains(QString::fromUtf8(c.message))) << erreur.toStdString();
    }
    // A missing file gives this exact message, with the file name in guillemets.
    const auto absent = LitBeer(d.Chemin("absent.kv3"));
    EXPECT_FALSE(absent);
    EXPECT_EQ(absent.erreur, "« absent.kv3 » n'existe pas.");
}
