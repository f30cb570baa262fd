/*
 * Tests the experiment file round trip. Complete builds a TExperience with every field set,
 * EcritExperience writes it, LitExperience reads it back, and OctetsExperience gives the bytes
 * that both sides must agree on. Objet, Pose and Modifie turn that experiment into JSON and
 * replace one value at a path of keys and indices, so each refusal case starts from a valid file
 * with a single change. NaN entries are checked by position, because NaN never equals itself.
 * Other tests cover the conversions to curve and run types, calibration with excluded standards,
 * and the writer refusing what the reader would refuse.
 */
#include "mesure/experience.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>

using namespace kelvor;

namespace {

constexpr double Nan = std::numeric_limits<double>::quiet_NaN();

// Absorbances run from debut to fin inclusive in steps of pas, each a0 + l / 3. For 350 to 351 by
// 5 the loop stops after l = 350, so that spectrum holds one value.
TSpectreExp Spectre(const QString& nom, qint32 debut, qint32 fin, qint32 pas, double a0)
{
    // abs starts empty and gets one entry per step below.
    TSpectreExp s{nom, debut, fin, pas, {}, false};
    for (qint32 l = debut; l <= fin; l += pas)
        s.abs.push_back(a0 + l / 3.0);
    return s;
}

// Every field away from its default, numbers that are not short decimals.
TExperience Complete()
{
    TExperience e;
    e.variante = k5105;
    e.parametres = {true, "T", "°C", "25,5", "température", "Groupe 3 — élèves \"A\" & B"};
    // 190 to 1100 by 1 gives 911 absorbances.
    e.spectreCourant = Spectre("Spectre 14:03:27", 190, 1100, 1, 0.1);
    e.spectreCourant->visible = true;
    // Index 5 is 195 nm. The round-trip test checks and zeroes exactly this position on both sides
    // before comparing.
    e.spectreCourant->abs[5] = Nan; // a scan stopped early leaves holes
    e.spectresGardes = {Spectre("Témoin", 400, 700, 2, -0.003),
                        Spectre("Échantillon (2)", 350, 351, 5, 1e-300)};
    e.blanc = TBlancExp{190, 1100, QDateTime(QDate(2026, 12, 7), QTime(8, 5, 9, 120))};
    TRunExp r;
    r.debut = QDateTime(QDate(2026, 12, 8), QTime(10, 0, 1));
    r.lambda = 525;
    r.deltat = 7;
    r.duree = 3600;
    // Values such as 14.000000000000002 and 0.1 + 0.2 only come back equal under EXPECT_EQ if
    // every digit is stored, so they check full precision.
    r.t = {0, 7, 14.000000000000002, 1e10};
    r.a = {1.0 / 3, 0.1 + 0.2, -2.5e-7, 123456.78901234567};
    r.reperes = {{7, "ajout de l'acide"}, {14.5, ""}};
    r.plage = TPlageExp{7, 14.5};
    r.aInfNul = true;
    TRunExp relu;           // read back from a data file: Δt unknown
    relu.deltat.reset();
    // Three runs: a full one, a default one, and one whose deltat holds no value, so an absent Δt
    // must survive the file too.
    e.cinetiques = {r, TRunExp{}, relu};
    e.beer.mode = maBeer;
    e.beer.grandeur = {"c", "mmol/L", "concentration en fer(III)"};
    e.beer.lambda = 510;
    e.beer.etalons = {{0, 0.002, false}, {0.5, 0.2534, true}, {1, 0.4998, false}};
    // The unknowns and the current spectrum may hold NaN and are still written, unlike a run's
    // absorbances in the last test.
    e.beer.inconnus = {0.3141592653589793, Nan};
    e.beer.ajustement = ajAffine;
    e.beer.dateEtalons = QDateTime(QDate(2026, 12, 7), QTime(9, 30));
    return e;
}

// NaN never equals itself: each is checked in place, then set to 0 for the comparison.
void RetireNan(std::vector<double>& v, const std::vector<size_t>& positions)
{
    for (size_t i : positions) {
        EXPECT_TRUE(std::isnan(v[i])) << i;
        v[i] = 0;
    }
}

// Parses the bytes OctetsExperience writes for e, so a test can edit the stored form key by key.
QJsonObject Objet(const TExperience& e)
{
    return QJsonDocument::fromJson(OctetsExperience(e)).object();
}

// Sets the value at a path of keys and indices ("beer", "etalons", 0, "c").
void Pose(QJsonValueRef ref, const std::vector<QVariant>& chemin, size_t i, const QJsonValue& v)
{
    if (i == chemin.size()) {
        ref = v;
        return;
    }
    // A QString step names an object key and any other step an array index. QJsonObject and
    // QJsonArray are values, so the edited copy is assigned back through ref, or the change would
    // not reach the parent.
    if (chemin[i].typeId() == QMetaType::QString) {
        QJsonObject o = ref.toObject();
        Pose(o[chemin[i].toString()], chemin, i + 1, v);
        ref = o;
    } else {
        QJsonArray t = ref.toArray();
        Pose(t[chemin[i].toInt()], chemin, i + 1, v);
        ref = t;
    }
}

QByteArray Modifie(const std::vector<QVariant>& chemin, const QJsonValue& v)
{
    // The root goes inside an envelope because Pose needs a QJsonValueRef, which only an element
    // of an object or array gives. For example, Modifie({"beer", "lambda"}, -5) returns the
    // complete file with beer.lambda set to -5.
    QJsonObject racine = Objet(Complete());
    QJsonObject enveloppe{{"r", racine}};
    Pose(enveloppe["r"], chemin, 0, v);
    return QJsonDocument(enveloppe["r"].toObject()).toJson();
}

} // namespace

TEST(Experience, EveryFieldSurvivesAndSavingWhatWasOpenedGivesTheSameBytes)
{
    QTemporaryDir d;
    const QString nom = d.filePath("classe.kelvor");
    const TExperience e = Complete();
    QString erreur;
    ASSERT_TRUE(EcritExperience(nom, e, &erreur)) << erreur.toStdString();
    const auto lu = LitExperience(nom);
    ASSERT_TRUE(lu) << lu.erreur.toStdString();
    QFile f(nom);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    // Re-serializing what was read must give the very bytes on disk, so opening and saving an
    // unchanged file rewrites it identically.
    EXPECT_EQ(OctetsExperience(*lu.valeur), f.readAll());

    // Both sides have their NaN positions checked and zeroed, so the struct equality compares
    // every other field exactly.
    TExperience attendu = e;
    TExperience obtenu = *lu.valeur;
    RetireNan(attendu.spectreCourant->abs, {5});
    RetireNan(obtenu.spectreCourant->abs, {5});
    RetireNan(attendu.beer.inconnus, {1});
    RetireNan(obtenu.beer.inconnus, {1});
    EXPECT_EQ(obtenu, attendu);
}

TEST(Experience, FailedWriteSaysWhyAndLeavesThePreviousFileWhole)
{
    QTemporaryDir d;
    const QString nom = d.filePath("classe.kelvor");
    ASSERT_TRUE(EcritExperience(nom, Complete()));
    // With owner read and execute only, the folder cannot take a new or replaced file, so the
    // second write should fail.
    QFile::setPermissions(d.path(), QFile::ReadOwner | QFile::ExeOwner);
    TExperience autre;
    QString erreur;
    const bool ecrit = EcritExperience(nom, autre, &erreur);
    // Permissions come back before any assertion can leave the test, so QTemporaryDir can still
    // remove the folder.
    QFile::setPermissions(d.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    if (ecrit)
        GTEST_SKIP() << "this user writes in a read-only folder (root)";
    EXPECT_FALSE(erreur.isEmpty());
    const auto lu = LitExperience(nom);
    ASSERT_TRUE(lu) << lu.erreur.toStdString();
    // The file still reads and still holds Complete's variante rather than autre's, so the failed
    // write left it whole.
    EXPECT_EQ(lu.valeur->variante, k5105);
}

TEST(Experience, ConversionsKeepTheGridOfTheScanAndThePointsOfTheRun)
{
    TCourbeSpectre c;
    // Every wavelength starts as NaN. Only 400 to 410 by 2 get values, and 404 is then cleared
    // again.
    c.y.fill(Nan);
    c.nom = "Témoin";
    c.debut = 400;
    c.fin = 410;
    for (qint32 l = 400; l <= 410; l += 2)
        c.y[l] = l / 1000.0;
    c.y[404] = Nan;
    // With step 2 the grid points 400, 402, …, 410 give six absorbances, the hole at 404 included.
    // The last is 410 / 1000 = 0.41.
    const TSpectreExp s = SpectreExp(c, 2);
    ASSERT_EQ(s.abs.size(), 6u);
    EXPECT_EQ(s.abs[5], 0.41);
    const TCourbeSpectre retour = CourbeSpectre(s);
    // The returned curve must be NaN exactly where the source was, at every index of the array.
    for (qint32 l = 0; l <= MaxIndiceVecteur; ++l)
        EXPECT_EQ(std::isnan(retour.y[l]), std::isnan(c.y[l])) << l;
    EXPECT_EQ(retour.y[410], 0.41);

    // A run converted to the kinetics type and back keeps its times and markers unchanged.
    const TRunExp r = Complete().cinetiques[0];
    EXPECT_EQ(RunExp(RunCinetique(r)).t, r.t);
    EXPECT_EQ(RunExp(RunCinetique(r)).reperes, r.reperes);
}

TEST(Experience, ExcludedStandardsTakeNoPartInTheCalibration)
{
    TSerieBeerExp b;
    b.ajustement = ajOrigine;
    // The three kept standards lie on a = 0.5 c, while the excluded one at (1.5, 2.0) is off that
    // line. A slope of 0.5 shows it was left out, and the unknown 0.75 gives 0.75 / 0.5 = 1.5.
    b.etalons = {{0.5, 0.25, false}, {1, 0.5, false}, {1.5, 2.0, true}, {2, 1.0, false}};
    b.inconnus = {0.75};
    const TEtalonnage e = EtalonnageExp(b);
    ASSERT_TRUE(e.valide);
    EXPECT_DOUBLE_EQ(e.pente, 0.5);
    EXPECT_DOUBLE_EQ(e.concInconnus[0], 1.5);
}

// Files that must be refused whole, each with a French message naming the file.
TEST(Experience, DamagedForeignNewerOrOutOfRangeFilesAreRefusedWithAMessage)
{
    const QByteArray bon = OctetsExperience(Complete());
    // 2048 bytes from a fixed formula, which the reader must refuse as unreadable.
    QByteArray binaire(2048, '\0');
    for (int i = 0; i < binaire.size(); ++i)
        binaire[i] = char(i * 131 % 256);
    QJsonObject futur = Objet(Complete());
    // A format number above the one this reader knows must be refused, not read.
    futur["version"] = 2;
    QJsonObject septGardes = Objet(Complete());
    QJsonObject spectres = septGardes["spectres"].toObject();
    QJsonArray gardes;
    // Eight copies of the first saved spectrum, one more than the limit of seven in the expected
    // message.
    for (int i = 0; i < 8; ++i)
        gardes.append(spectres["gardes"].toArray()[0]);
    spectres["gardes"] = gardes;
    septGardes["spectres"] = spectres;
    QJsonArray etalons;
    // MaxPointsBeer + 1 standards. The message counts 2050 against 2049 at most, so this is one
    // over the limit.
    for (int i = 0; i < MaxPointsBeer + 1; ++i)
        etalons.append(QJsonObject{{"c", i}, {"a", 0.1}, {"exclu", false}});

    struct Cas
    {
        const char* nom;
        QByteArray octets; // empty with taille: a sparse file of that size
        qint64 taille;
        const char* message;
    };
    // Each case changes one thing in an otherwise valid file. For example, "sans_version" stores
    // the version as the text "1" instead of a number, and "deltat_nul" sets the second run's Δt
    // to 0, outside 3 to 6553.
    const std::vector<Cas> cas = {
        {"vide", "", 0, "n'est pas un fichier d'expérience lisible"},
        {"tronque", bon.left(bon.size() / 2), 0, "n'est pas un fichier d'expérience lisible"},
        {"binaire", binaire, 0, "n'est pas un fichier d'expérience lisible"},
        {"enorme", {}, 1LL << 30, "est trop gros (1024 Mo)"},
        {"json_etranger", R"({"name": "kelvor", "version": 1})", 0,
         "n'est pas un fichier d'expérience de ce programme"},
        {"liste", "[1, 2, 3]", 0, "n'est pas un fichier d'expérience de ce programme"},
        {"futur", QJsonDocument(futur).toJson(), 0, "au format 2, d'une version plus récente"},
        {"sans_version", Modifie({"version"}, "1"), 0, "ne dit pas de quelle version"},
        {"lambda_texte", Modifie({"cinetiques", 0, "lambda"}, "525"), 0,
         "« cinetiques[0].lambda » devrait être un nombre"},
        {"lambda_negative", Modifie({"beer", "lambda"}, -5), 0,
         "« beer.lambda » devrait être entre 0 et 2048"},
        {"lambda_fractionnaire", Modifie({"spectres", "courant", "debut"}, 190.5), 0,
         "« spectres.courant.debut » devrait être un nombre entier"},
        {"nan_texte", Modifie({"cinetiques", 0, "a", 1}, "NaN"), 0,
         "« cinetiques[0].a[1] » devrait être un nombre"},
        {"point_absent", Modifie({"cinetiques", 0, "t", 1}, QJsonValue::Null), 0,
         "« cinetiques[0].t[1] » devrait être un nombre"},
        {"longueurs", Modifie({"cinetiques", 0, "a"}, QJsonArray{1, 2}), 0,
         "« cinetiques[0].a » devrait avoir autant de valeurs que « t »"},
        {"spectre_court", Modifie({"spectres", "gardes", 0, "absorbances"}, QJsonArray{1}), 0,
         "devrait avoir 151 valeurs"},
        {"fin_avant_debut", Modifie({"spectres", "blanc", "fin"}, 100), 0, "est avant le début"},
        {"date", Modifie({"spectres", "blanc", "date"}, "lundi"), 0, "n'est pas une date"},
        {"deltat_nul", Modifie({"cinetiques", 1, "deltat"}, 0), 0, "devrait être entre 3 et 6553"},
        {"plage_inversee", Modifie({"cinetiques", 0, "plage", "t2"}, 1), 0,
         "« cinetiques[0].plage.t2 » est avant t1"},
        {"trop_de_gardes", QJsonDocument(septGardes).toJson(), 0,
         "« spectres.gardes » a 8 éléments, 7 au plus"},
        {"trop_d_etalons", Modifie({"beer", "etalons"}, etalons), 0,
         "a 2050 éléments, 2049 au plus"},
        {"mode_inconnu", Modifie({"beer", "mode"}, "titrage"), 0, "« beer.mode » devrait valoir « increment », « beer » ou"},
        {"cle_absente", Modifie({"parametres"}, QJsonObject{{"nom", "T"}}), 0,
         "« parametres.avecConstante » manque"},
        {"exclu_texte", Modifie({"beer", "etalons", 1, "exclu"}, "oui"), 0,
         "« beer.etalons[1].exclu » devrait valoir true ou false"},
    };
    QTemporaryDir d;
    for (const Cas& c : cas) {
        SCOPED_TRACE(c.nom);
        // The file is named after the case, so the message must begin with that name in
        // guillemets, as checked below.
        const QString nom = d.filePath(QString::fromLatin1(c.nom) + ".kelvor");
        QFile f(nom);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(c.octets);
        // Resizing after an empty write makes a 1 GiB file without writing its content. The reader
        // must refuse it by size, reported as 1024 Mo.
        if (c.taille > 0) {
            ASSERT_TRUE(f.resize(c.taille));
        }
        f.close();
        const auto lu = LitExperience(nom);
        EXPECT_FALSE(lu);
        EXPECT_TRUE(lu.erreur.startsWith(QStringLiteral("« %1.kelvor »").arg(c.nom)))
            << lu.erreur.toStdString();
        EXPECT_TRUE(lu.erreur.contains(QString::fromUtf8(c.message))) << lu.erreur.toStdString();
    }
}

TEST(Experience, AnExperimentTheReaderWouldRefuseIsNotWritten)
{
    QTemporaryDir d;
    const QString nom = d.filePath("classe.kelvor");
    ASSERT_TRUE(EcritExperience(nom, Complete()));
    TExperience e = Complete();
    // A NaN in a run's absorbances must stop the write, although Complete's spectrum and unknowns
    // already hold NaN and are accepted.
    e.cinetiques[0].a[2] = Nan;
    QString erreur;
    // The writer applies the reader's rules first and reports the same path and wording, after a
    // sentence saying nothing was saved.
    EXPECT_FALSE(EcritExperience(nom, e, &erreur));
    EXPECT_EQ(erreur, "L'expérience n'a pas été enregistrée : « cinetiques[0].a[2] » devrait "
                      "être un nombre.");
    QFile f(nom);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    // The earlier file is left byte for byte as it was.
    EXPECT_EQ(f.readAll(), OctetsExperience(Complete()));
}
