/*
 * Converts an experiment between the in-memory TExperience, the graph and run models, and an
 * indented JSON document. Writing goes through the Json overloads, which each turn one struct into
 * an object, and then through Octets. Reading parses the bytes and checks the format marker and
 * the version. It then rebuilds the struct through TValeur, which walks the tree, keeps each
 * value's path and throws EInvalide at the first missing, mistyped or out-of-range value. The name
 * lists serve both directions by index. EcritExperience reads its own JSON back before writing, so
 * only what the reader accepts reaches disk.
 */
#include "mesure/experience.h"

#include "mesure/cinetique.h"

#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <algorithm>
#include <cmath>
#include <limits>

namespace kelvor {

// Extension without its dot, as the header notes.
const QString ExtensionExperience = QStringLiteral("kelvor");

namespace {

// Marker that the reader requires as the root's "format" value; any other value makes the file
// count as foreign.
const QString Format = QStringLiteral("kelvor-experience");
// Stands for a missing absorbance; Reels writes it as JSON null, and ReelOuNan turns null back
// into it.
constexpr double Nan = std::numeric_limits<double>::quiet_NaN();
// Runs one experiment may hold; far above a lesson's, far below what would exhaust memory.
constexpr qsizetype MaxiCinetiques = 100;

// The position in each list is the enum's value: Json writes Noms...[enum] and reading casts the
// Choix index back to the enum. Reordering any list therefore changes the meaning of existing
// files.
const QStringList NomsVariantes = {QStringLiteral("5100"), QStringLiteral("5105")};
const QStringList NomsModes = {QStringLiteral("increment"), QStringLiteral("beer"),
                               QStringLiteral("clavier")};
const QStringList NomsAjustements = {QStringLiteral("rapportSommes"), QStringLiteral("origine"),
                                     QStringLiteral("affine")};

// A date the program does not know stays out of the object.
void InsereDate(QJsonObject& o, const QString& cle, const QDateTime& d)
{
    // An invalid date is omitted rather than written as an empty string; on reading, TValeur::Date
    // maps an absent key back to an invalid QDateTime, so the round trip keeps it unknown.
    if (d.isValid())
        o.insert(cle, d.toString(Qt::ISODateWithMs));
}

// ---------------------------------------------------------------- writing

QJsonArray Reels(const std::vector<double>& v)
{
    QJsonArray t;
    for (double x : v)
        t.append(std::isnan(x) ? QJsonValue() : QJsonValue(x));
    return t;
}

QJsonObject Json(const TValeursConstante& c)
{
    return {{"avecConstante", c.avecConstante},
            {"nom", c.NomConst},
            {"unite", c.UniteConst},
            {"valeur", c.ValeurConst},
            {"signification", c.SignifConst},
            {"commentaire", c.Commentaire}};
}

QJsonObject Json(const TSpectreExp& s)
{
    return {{"nom", s.nom},
            {"debut", s.debut},
            {"fin", s.fin},
            {"pas", s.pas},
            {"absorbances", Reels(s.abs)},
            {"visible", s.visible}};
}

QJsonObject Json(const TRunExp& r)
{
    QJsonArray reperes;
    for (const TRepereTexte& m : r.reperes)
        reperes.append(QJsonObject{{"t", m.Valeur}, {"texte", m.Text}});
    // Keys are spelled in one place per struct; the reader must use the same names, or a saved
    // file will not reopen.
    QJsonObject o{{"lambda", r.lambda},  {"duree", r.duree},        {"t", Reels(r.t)},
                  {"a", Reels(r.a)},     {"reperes", reperes},      {"aInfNul", r.aInfNul}};
    // An empty optional leaves the key out; Run treats absence as "no interval" instead of falling
    // back to the struct's default.
    if (r.deltat)
        o.insert("deltat", *r.deltat);
    InsereDate(o, "debut", r.debut);
    if (r.plage)
        o.insert("plage", QJsonObject{{"t1", r.plage->t1}, {"t2", r.plage->t2}});
    return o;
}

QJsonObject Json(const TSerieBeerExp& b)
{
    QJsonArray etalons;
    for (const TEtalonExp& e : b.etalons)
        etalons.append(QJsonObject{{"c", e.c}, {"a", e.a}, {"exclu", e.exclu}});
    // b.mode and b.ajustement index the name lists directly, so they must be valid enum values.
    QJsonObject o{{"mode", NomsModes[b.mode]},
                  {"grandeur", QJsonObject{{"symbole", b.grandeur.nom},
                                           {"unite", b.grandeur.unite},
                                           {"nom", b.grandeur.signif}}},
                  {"lambda", b.lambda},
                  {"etalons", etalons},
                  {"inconnus", Reels(b.inconnus)},
                  {"ajustement", NomsAjustements[b.ajustement]}};
    InsereDate(o, "dateEtalons", b.dateEtalons);
    return o;
}

QJsonObject Json(const TExperience& e)
{
    QJsonObject spectres;
    // "courant" is written only when a current spectrum exists, while "gardes" is always written,
    // even as an empty list, because the reader requires it.
    if (e.spectreCourant)
        spectres.insert("courant", Json(*e.spectreCourant));
    QJsonArray gardes;
    for (const TSpectreExp& s : e.spectresGardes)
        gardes.append(Json(s));
    spectres.insert("gardes", gardes);
    if (e.blanc) {
        QJsonObject blanc{{"debut", e.blanc->debut}, {"fin", e.blanc->fin}};
        InsereDate(blanc, "date", e.blanc->date);
        spectres.insert("blanc", blanc);
    }
    QJsonArray cinetiques;
    for (const TRunExp& r : e.cinetiques)
        cinetiques.append(Json(r));
    // The version written is always the current one; the reader refuses anything higher.
    return {{"format", Format},
            {"version", VersionExperience},
            {"instrument", NomsVariantes[e.variante]},
            {"parametres", Json(e.parametres)},
            {"spectres", spectres},
            {"cinetiques", cinetiques},
            {"beer", Json(e.beer)}};
}

QByteArray Octets(const QJsonObject& racine)
{
    return QJsonDocument(racine).toJson(QJsonDocument::Indented);
}

// ---------------------------------------------------------------- reading

// Thrown on the first value that is missing, of the wrong type or out of range.
struct EInvalide
{
    QString raison;
};

[[noreturn]] void Invalide(const QString& chemin, const QString& quoi)
{
    // Message shape: the path in guillemets, then the reason, e.g. « cinetiques[0].lambda »
    // manque.
    throw EInvalide{QStringLiteral("« %1 » %2").arg(chemin, quoi)};
}

// One JSON value and where it sits in the document ("cinetiques[0].lambda"), for messages.
class TValeur
{
public:
    // Wraps a value together with its dotted path; every accessor throws EInvalide on failure, so
    // callers read fields in sequence without checking results.
    TValeur(QJsonValue v, QString chemin) : v_(std::move(v)), chemin_(std::move(chemin)) {}

    bool Absent() const { return v_.isUndefined(); }
    TValeur operator[](const char* cle) const
    {
        // An absent parent also fails here, so a missing "spectres" object is reported as not
        // being an object.
        if (!v_.isObject())
            Invalide(chemin_, QStringLiteral("devrait être un objet"));
        const QString c = QString::fromLatin1(cle);
        // Path building: from the root (empty path) "cinetiques", then Elements adds "[0]", then
        // "lambda" gives "cinetiques[0].lambda".
        return {v_.toObject().value(c), chemin_.isEmpty() ? c : chemin_ + '.' + c};
    }
    // The array's elements, at most maxi of them.
    std::vector<TValeur> Elements(qsizetype maxi) const
    {
        Requis();
        if (!v_.isArray())
            Invalide(chemin_, QStringLiteral("devrait être une liste"));
        const QJsonArray t = v_.toArray();
        // Checked before anything is allocated, so a huge list costs nothing past the parse.
        if (t.size() > maxi)
            Invalide(
                chemin_,
                QStringLiteral("a %1 éléments, %2 au plus sont admis").arg(t.size()).arg(maxi));
        std::vector<TValeur> e;
        e.reserve(t.size());
        for (qsizetype i = 0; i < t.size(); ++i)
            e.emplace_back(t[i], QStringLiteral("%1[%2]").arg(chemin_).arg(i));
        return e;
    }
    double Reel() const
    {
        Requis();
        if (!v_.isDouble() || !std::isfinite(v_.toDouble()))
            Invalide(chemin_, QStringLiteral("devrait être un nombre"));
        return v_.toDouble();
    }
    // Null is accepted as NaN; an absent value still goes through Reel and fails as missing.
    double ReelOuNan() const { return v_.isNull() ? Nan : Reel(); }
    qint32 Entier(qint32 mini, qint32 maxi) const
    {
        const double x = Reel();
        // Reel has already rejected infinities and NaN, so floor is meaningful here; 2.5 fails and
        // 3.0 passes.
        if (x != std::floor(x))
            Invalide(chemin_, QStringLiteral("devrait être un nombre entier"));
        if (x < mini || x > maxi)
            Hors(mini, maxi);
        return qint32(x);
    }
    bool Booleen() const
    {
        Requis();
        if (!v_.isBool())
            Invalide(chemin_, QStringLiteral("devrait valoir true ou false"));
        return v_.toBool();
    }
    QString Texte() const
    {
        Requis();
        if (!v_.isString())
            Invalide(chemin_, QStringLiteral("devrait être un texte"));
        return v_.toString();
    }
    // Absent: an invalid date (unknown).
    QDateTime Date() const
    {
        if (Absent())
            return {};
        // Only the ISO form with optional milliseconds is accepted, the same form InsereDate
        // writes.
        const QDateTime d = QDateTime::fromString(Texte(), Qt::ISODateWithMs);
        if (!d.isValid())
            Invalide(chemin_, QStringLiteral("n'est pas une date"));
        return d;
    }
    // Index of the text among noms.
    qsizetype Choix(const QStringList& noms) const
    {
        // On failure the message lists every name, e.g. « increment », « beer » ou « clavier ».
        const qsizetype i = noms.indexOf(Texte());
        if (i < 0)
            Invalide(chemin_, QStringLiteral("devrait valoir « %1 » ou « %2 »")
                                  .arg(noms.mid(0, noms.size() - 1).join(QStringLiteral(" », « ")),
                                       noms.last()));
        return i;
    }
    const QString& Chemin() const { return chemin_; }

private:
    void Requis() const
    {
        if (Absent())
            Invalide(chemin_, QStringLiteral("manque"));
    }
    [[noreturn]] void Hors(double mini, double maxi) const
    {
        Invalide(chemin_, QStringLiteral("devrait être entre %1 et %2").arg(mini).arg(maxi));
    }

    QJsonValue v_;
    QString chemin_;
};

// Reads a numeric list of at most maxi elements; with nanAdmis, null entries become NaN, otherwise
// they are rejected.
std::vector<double> Reels(const TValeur& v, qsizetype maxi, bool nanAdmis)
{
    std::vector<double> x;
    for (const TValeur& e : v.Elements(maxi))
        x.push_back(nanAdmis ? e.ReelOuNan() : e.Reel());
    return x;
}

qint32 Lambda(const TValeur& v)
{
    // A wavelength must be a valid index, from 0 to MaxIndiceVecteur inclusive.
    return v.Entier(0, MaxIndiceVecteur);
}

TValeursConstante Constante(const TValeur& v)
{
    return {v["avecConstante"].Booleen(), v["nom"].Texte(),           v["unite"].Texte(),
            v["valeur"].Texte(),          v["signification"].Texte(), v["commentaire"].Texte()};
}

TSpectreExp Spectre(const TValeur& v)
{
    TSpectreExp s;
    s.nom = v["nom"].Texte();
    s.debut = Lambda(v["debut"]);
    s.fin = Lambda(v["fin"]);
    if (s.fin < s.debut)
        Invalide(v["fin"].Chemin(), QStringLiteral("est avant le début"));
    s.pas = v["pas"].Entier(1, MaxIndiceVecteur);
    // Number of grid points, rounding the span down to whole steps: debut 400, fin 700, pas 5
    // gives 300/5 + 1 = 61; with fin 702 it is still 61. fin ≥ debut and pas ≥ 1 were checked
    // above.
    const qsizetype n = (s.fin - s.debut) / s.pas + 1;
    // n also caps the list's length, so an oversized list fails before the exact-count check
    // below.
    s.abs = Reels(v["absorbances"], n, true);
    if (qsizetype(s.abs.size()) != n)
        Invalide(v["absorbances"].Chemin(),
                 QStringLiteral("devrait avoir %1 valeurs, une par longueur d'onde").arg(n));
    s.visible = v["visible"].Booleen();
    return s;
}

TRunExp Run(const TValeur& v)
{
    TRunExp r;
    r.debut = v["debut"].Date();
    r.lambda = Lambda(v["lambda"]);
    // TRunExp starts with deltat = 3, so it must be cleared; otherwise a file without "deltat"
    // would come back with 3 instead of none.
    r.deltat.reset();
    if (const TValeur d = v["deltat"]; !d.Absent())
        r.deltat = quint16(d.Entier(DeltatMini, DeltatMaxi));
    r.duree = quint16(v["duree"].Entier(0, DureeMaxi));
    // Unlike spectra, run points cannot be null, so NaN in a run is never accepted.
    r.t = Reels(v["t"], NbrePointsMaxi, false);
    r.a = Reels(v["a"], NbrePointsMaxi, false);
    if (r.a.size() != r.t.size())
        Invalide(v["a"].Chemin(), QStringLiteral("devrait avoir autant de valeurs que « t »"));
    for (const TValeur& m : v["reperes"].Elements(NbrePointsMaxi))
        r.reperes << TRepereTexte{m["t"].Reel(), m["texte"].Texte()};
    if (const TValeur p = v["plage"]; !p.Absent()) {
        r.plage = TPlageExp{p["t1"].Reel(), p["t2"].Reel()};
        // t2 equal to t1 is accepted; only a reversed interval is refused.
        if (r.plage->t2 < r.plage->t1)
            Invalide(p["t2"].Chemin(), QStringLiteral("est avant t1"));
    }
    r.aInfNul = v["aInfNul"].Booleen();
    return r;
}

TSerieBeerExp Beer(const TValeur& v)
{
    TSerieBeerExp b;
    b.mode = TModeAcquisition(v["mode"].Choix(NomsModes));
    const TValeur g = v["grandeur"];
    b.grandeur = {g["symbole"].Texte(), g["unite"].Texte(), g["nom"].Texte()};
    b.lambda = Lambda(v["lambda"]);
    for (const TValeur& e : v["etalons"].Elements(MaxPointsBeer))
        b.etalons.push_back({e["c"].Reel(), e["a"].Reel(), e["exclu"].Booleen()});
    b.inconnus = Reels(v["inconnus"], MaxPointsBeer, true);
    b.ajustement = TAjustement(v["ajustement"].Choix(NomsAjustements));
    b.dateEtalons = v["dateEtalons"].Date();
    return b;
}

TExperience Experience(const TValeur& racine)
{
    TExperience e;
    e.variante = TKelvor(racine["instrument"].Choix(NomsVariantes));
    e.parametres = Constante(racine["parametres"]);
    const TValeur s = racine["spectres"];
    if (const TValeur c = s["courant"]; !c.Absent())
        e.spectreCourant = Spectre(c);
    // Kept spectra are capped at one fewer than the superposition holds.
    for (const TValeur& g : s["gardes"].Elements(TSuperposition::NbreMaxi - 1))
        e.spectresGardes.push_back(Spectre(g));
    if (const TValeur b = s["blanc"]; !b.Absent()) {
        e.blanc = TBlancExp{Lambda(b["debut"]), Lambda(b["fin"]), b["date"].Date()};
        if (e.blanc->fin < e.blanc->debut)
            Invalide(b["fin"].Chemin(), QStringLiteral("est avant le début"));
    }
    for (const TValeur& r : racine["cinetiques"].Elements(MaxiCinetiques))
        e.cinetiques.push_back(Run(r));
    // "beer" is required; if it is missing, the whole file is refused.
    e.beer = Beer(racine["beer"]);
    return e;
}

QString Nom(const QString& nom)
{
    // Only the file name, without its folder, appears in messages.
    return QStringLiteral("« %1 »").arg(QFileInfo(nom).fileName());
}

TResultat<TExperience> Echec(const QString& nom, const QString& message)
{
    return TResultat<TExperience>::Echec(Nom(nom) + ' ' + message);
}

} // namespace

// ---------------------------------------------------------------- conversions

TSpectreExp SpectreExp(const TCourbeSpectre& courbe, qint32 pas)
{
    // Range and step are clamped so that the saved spectrum always passes the reader's checks on
    // debut, fin and pas.
    TSpectreExp s{courbe.nom,
                  std::clamp<qint32>(courbe.debut, 0, MaxIndiceVecteur),
                  std::clamp<qint32>(courbe.fin, 0, MaxIndiceVecteur),
                  std::max(pas, 1),
                  {},
                  courbe.visible};
    // Samples only the grid points: debut 400, fin 410, pas 5 gives the absorbances at 400, 405
    // and 410.
    for (qint32 lambda = s.debut; lambda <= s.fin; lambda += s.pas)
        s.abs.push_back(courbe.y[lambda]);
    return s;
}

TCourbeSpectre CourbeSpectre(const TSpectreExp& s)
{
    TCourbeSpectre c;
    c.nom = s.nom;
    // Every wavelength off the grid, or past the list's end, stays NaN.
    c.y.fill(Nan);
    c.debut = s.debut;
    c.fin = s.fin;
    c.visible = s.visible;
    for (size_t k = 0; k < s.abs.size(); ++k) {
        // Computed in 64 bits so that k·pas cannot overflow before it is compared with the last
        // index.
        const qint64 lambda = s.debut + qint64(k) * s.pas;
        if (lambda > MaxIndiceVecteur)
            break;
        c.y[lambda] = s.abs[k];
    }
    return c;
}

TRunExp RunExp(const TRunCinetique& run)
{
    TRunExp r;
    r.debut = run.Debut;
    r.lambda = run.Lambda;
    r.deltat = run.Deltat;
    r.duree = run.Duree;
    // Clamped to both ends so that the copies below stay inside run.x and run.y.
    const qint32 n = std::clamp<qint32>(run.n, 0, NbrePointsMaxi);
    r.t.assign(run.x.begin(), run.x.begin() + n);
    r.a.assign(run.y.begin(), run.y.begin() + n);
    for (const Trepere& m : run.Reperes)
        r.reperes << TRepereTexte{m.Valeur, m.Text};
    return r;
}

TRunCinetique RunCinetique(const TRunExp& r)
{
    TRunCinetique run;
    run.Debut = r.debut;
    run.Lambda = r.lambda;
    // A run without an interval takes the smallest allowed one.
    run.Deltat = r.deltat.value_or(DeltatMini);
    run.Duree = r.duree;
    // Takes the shorter of the two lists, capped at the arrays' capacity, so that a mismatched
    // TRunExp copies only matched pairs.
    run.n = qint32(std::min({r.t.size(), r.a.size(), size_t(NbrePointsMaxi)}));
    std::copy_n(r.t.begin(), run.n, run.x.begin());
    std::copy_n(r.a.begin(), run.n, run.y.begin());
    for (const TRepereTexte& m : r.reperes)
        run.Reperes.push_back(Trepere{m.Valeur, m.Text});
    return run;
}

void RangeSpectres(const TSuperposition& s, qint32 pasDefaut, TExperience& e)
{
    for (const TCourbeSpectre& c : s.Courbes()) {
        // Each curve is stored on its own grid, the step chosen by PasCourbe with pasDefaut.
        const TSpectreExp spectre = SpectreExp(c, PasCourbe(c, pasDefaut));
        // If several curves are marked current, the last one overwrites the earlier ones.
        if (c.courant)
            e.spectreCourant = spectre;
        else
            e.spectresGardes.push_back(spectre);
    }
}

void ReprendSpectres(const TExperience& e, TSuperposition& s)
{
    QList<TCourbeSpectre> autres;
    for (const TSpectreExp& g : e.spectresGardes)
        autres << CourbeSpectre(g);
    if (e.spectreCourant) {
        const TCourbeSpectre courant = CourbeSpectre(*e.spectreCourant);
        // The pointer refers to a local that lives only for this call.
        s.Remplace(&courant, autres);
    } else {
        s.Remplace(nullptr, autres);
    }
}

// ---------------------------------------------------------------- files

QByteArray OctetsExperience(const TExperience& e)
{
    return Octets(Json(e));
}

TResultat<TExperience> LitExperienceOctets(const QByteArray& octets, const QString& nom)
{
    QJsonParseError erreur;
    const QJsonDocument doc = QJsonDocument::fromJson(octets, &erreur);
    if (doc.isNull())
        return Echec(nom, QStringLiteral("n'est pas un fichier d'expérience lisible : il est "
                                         "tronqué, abîmé ou d'un autre format (%1, octet %2).")
                              .arg(erreur.errorString())
                              .arg(erreur.offset));
    const QJsonObject racine = doc.object();
    // doc.object() is taken before the check, but a non-object document then fails the same test.
    if (!doc.isObject() || racine.value("format") != Format)
        return Echec(nom, QStringLiteral("n'est pas un fichier d'expérience de ce programme."));
    const QJsonValue version = racine.value("version");
    // The version must be an integer of at least 1; 1.5, 0 or a string all fail here.
    if (!version.isDouble() || version.toDouble() != std::floor(version.toDouble()) ||
        version.toDouble() < 1)
        return Echec(nom, QStringLiteral("ne dit pas de quelle version de format il est."));
    if (version.toDouble() > VersionExperience)
        return Echec(nom, QStringLiteral("est au format %1, d'une version plus récente du "
                                         "programme ; celle-ci ne lit que jusqu'au format %2.")
                              .arg(version.toDouble())
                              .arg(VersionExperience));
    try {
        // Any EInvalide thrown at any depth ends up here, so no partly read experience is
        // returned.
        return {Experience(TValeur(racine, QString())), {}};
    } catch (const EInvalide& e) {
        return Echec(nom, QStringLiteral("est abîmé : %1. Rien n'en a été repris.").arg(e.raison));
    }
}

bool EcritExperience(const QString& nom, const TExperience& e, QString* erreur)
{
    // Builds the document once, uses it for the check, and writes those same bytes.
    const QJsonObject racine = Json(e);
    try {
        // Reads back through the same reader as LitExperience; NaN run points, written as null,
        // are rejected here, so the file is never created.
        Experience(TValeur(racine, QString()));
    } catch (const EInvalide& i) {
        if (erreur)
            *erreur = QStringLiteral("L'expérience n'a pas été enregistrée : %1.").arg(i.raison);
        return false;
    }
    return EcritFichierOctets(nom, Octets(racine), erreur);
}

TResultat<TExperience> LitExperience(const QString& nom)
{
    // The size bound is applied while reading, before any parsing.
    const TResultat<QByteArray> octets = LitOctetsBornes(nom, TailleMaxiExperience);
    if (!octets)
        return TResultat<TExperience>::Echec(octets.erreur);
    return LitExperienceOctets(*octets.valeur, nom);
}

} // namespace kelvor
