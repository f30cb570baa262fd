/*
 * Runs a Beer-Lambert series against the spectrophotometer held in `appareil_` and shows it
 * through an optional `vue_`. Points are kept in fixed arrays: `valeurX`/`valeurY`/`exclus_` up to
 * `NbrePoints`, and unknowns in `AbsCalc`/`ConcCalc` up to `NbreCalc`. Each of the three modes
 * (numbered, keyed abscissa, calibration with concentrations) fills them differently. User actions
 * check `Occupe`, read through `Mesure`, store the value, then call `Modifie`, a redraw and
 * `MajControles`; `Controles` rebuilds the buttons' state from the fields on every call. In
 * calibration mode `Recalibre` caches `pente` and `ordonnee` from `Etalonne` and turns unknown
 * absorbances into concentrations. The instrument expects `MajLambda` before `Zero`, and both
 * before a reading gives an absorbance.
 */
#include "mesure/beer.h"

#include "exchange/csv.h"
#include "exchange/fichierkv3.h"
#include "exchange/relecture.h"
#include "instrument/inifile.h"
#include "mesure/incertitude.h"
#include "mesure/rapportetalonnage.h"
#include "util/dialogues.h"
#include "util/nomfichier.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QLocale>

#include <algorithm>
#include <cmath>

namespace kelvor {

const QString MsgNombreMalEcrit = QStringLiteral("Nombre mal écrit");
const QString MsgConcentrationHorsLimite = QStringLiteral("Concentration supérieure à 1 mol/L !");
// The reason comes from the calibration result (`Etalonnage().raison`), so the user is told why
// the line could not be fitted.
QString MsgSansEtalonnage(const QString& raison)
{
    return QStringLiteral("Pas d'étalonnage : ") + raison
           + QStringLiteral(". Impossible de calculer une concentration.");
}
const QString MsgSeriePleine = QStringLiteral("La série est pleine : 2049 points au plus.");
const QString MsgInconnusPleins =
    QStringLiteral("Trop de concentrations inconnues : 2049 au plus.");
const QString MsgPasDeReponse =
    QStringLiteral("Pas de réponse du spectrophotomètre : mesure non enregistrée");
const QString MsgAvantMaj = QStringLiteral(
    "Mesure non enregistrée : cliquer d'abord sur « MàJ » pour régler la longueur d'onde, "
    "puis sur « Zero/Blanc » avec la cuve de solvant");
const QString MsgAvantZero = QStringLiteral(
    "Mesure non enregistrée : faire d'abord le blanc, cuve de solvant puis « Zero/Blanc »");
const QString TitreCorrection = QStringLiteral("Corriger la concentration");
const QString TitreRapport = QStringLiteral("Rapport d'étalonnage");
const QString FiltreRapport = QStringLiteral("Rapport tableur (*.csv)|*.csv");
const QString TitreOuvreBeer = QStringLiteral("Ouvrir une série Beer-Lambert");
const QString QuestionRemplaceBeer = QStringLiteral(
    "Les mesures de la fenêtre ne sont pas sauvegardées : les remplacer par le fichier ?");
const QString MsgBlancDuJour =
    QStringLiteral("Faire le « Zéro/Blanc du jour » (cuve de solvant) avant le premier inconnu");

namespace {

const QString SectionSave = QStringLiteral("Save");
const QString SectionBeer = QStringLiteral("Beer");

const QString ExtensionRapport = QStringLiteral("csv");

TVariable Variable(const Tmonde& a)
{
    return {a.nom, a.unite, a.signif};
}

// Only the name, unit and meaning are copied; the axis bounds are left as they were, and
// `AxesRepris` sets them after a series is taken back.
void Affecte(Tmonde& a, const TVariable& v)
{
    a.nom = v.nom;
    a.unite = v.unite;
    a.signif = v.signif;
}

// Records are numbered 0, 1, 2...; the concentration mode's axis is c in mol/L.
TModeAcquisition ModeLu(const TBeerRelue& lue)
{
    // A series named "n" with no unit and x = 0, 1, 2… is a numbered series; with x = 0, 1, 3 the
    // loop stops and the series falls through to the keyboard mode. An "n" series with no point at
    // all counts as numbered.
    bool numeros = lue.abscisse.nom == QLatin1String("n") && lue.abscisse.unite.isEmpty();
    for (std::size_t i = 0; numeros && i < lue.x.size(); ++i)
        numeros = lue.x[i] == double(i);
    if (numeros)
        return maIncrement;
    if (lue.abscisse.nom == QLatin1String("c") && lue.abscisse.unite == QLatin1String("mol/L"))
        return maBeer;
    return maClavier;
}

// The date part of a file's "date heure" text, as the program writes it.
QDateTime DateLue(const QString& dateHeure)
{
    // Only the text before the first space is parsed, with the current locale's short date format.
    // A text that format cannot parse gives a null QDateTime, and a parsed date is set to
    // midnight.
    const QDate d =
        QLocale().toDate(dateHeure.section(QLatin1Char(' '), 0, 0), QLocale::ShortFormat);
    return d.isValid() ? QDateTime(d, QTime(0, 0)) : QDateTime();
}

} // namespace

bool CaractereValeurAdmis(QChar c)
{
    // Checks one character at a time, not the form of the number: digits, the listed control
    // codes, signs, both decimal separators, the apostrophe, the exponent letters and '%' pass,
    // and any other character is refused.
    switch (c.unicode()) {
    case 8: case 9: case 12: case 13:
    case '%': case '\'': case '+': case ',': case '-': case '.': case 'E': case 'e':
        return true;
    default:
        return c >= QLatin1Char('0') && c <= QLatin1Char('9');
    }
}

TSerieBeerExp SerieBeerLue(const TBeerRelue& lue, TAjustement ajustement)
{
    TSerieBeerExp b;
    b.mode = ModeLu(lue);
    b.grandeur = lue.abscisse;
    b.lambda = lue.lambda.value_or(0);
    // y is indexed by x's positions, so the read series must hold at least as many absorbances as
    // abscissas. No standard comes back excluded and the unknowns stay empty.
    for (std::size_t i = 0; i < lue.x.size(); ++i)
        b.etalons.push_back({lue.x[i], lue.y[i], false});
    // The fit is the caller's current one, since the read series does not carry it. A file without
    // a wavelength gives 0, which `Reprend` takes as "unknown".
    b.ajustement = ajustement;
    b.dateEtalons = DateLue(lue.dateHeure);
    return b;
}

TSerieBeerExp SerieBeerExp(const TSerieBeer& serie)
{
    TSerieBeerExp b;
    b.mode = serie.ModeAcq;
    b.grandeur = {serie.abscisse.nom, serie.abscisse.unite, serie.abscisse.signif};
    b.lambda = serie.Lambda;
    // The counts are clamped to [0, MaxPointsBeer], so a negative count copies nothing and an
    // oversized one stops at the arrays' end.
    for (qint32 i = 0; i < std::clamp<qint32>(serie.NbrePoints, 0, MaxPointsBeer); ++i)
        b.etalons.push_back({serie.valeurX[i], serie.valeurY[i], serie.Exclu(i)});
    b.inconnus.assign(serie.AbsCalc.begin(),
                      serie.AbsCalc.begin() + std::clamp<qint32>(serie.NbreCalc, 0, MaxPointsBeer));
    b.ajustement = serie.Ajustement;
    return b;
}

TEtalonnage EtalonnageExp(const TSerieBeerExp& serie)
{
    std::vector<double> c;
    std::vector<double> a;
    // Excluded standards are dropped here before the fit, while every unknown absorbance is passed
    // on to be converted.
    for (const TEtalonExp& e : serie.etalons)
        if (!e.exclu) {
            c.push_back(e.c);
            a.push_back(e.a);
        }
    return Etalonne(c, a, serie.inconnus, serie.ajustement,
                    TGrandeurEtalon{serie.grandeur.nom, serie.grandeur.unite});
}

QString ReelToStrDefaut(double x)
{
    return FormatGeneral(x, 15, 0, SeparateurDecimal());
}

// Marks our own exchanges, for instruments that do not report theirs.
struct TSerieBeer::Occupation
{
    // The flag is raised for the object's lifetime and lowered by the destructor, also when the
    // exchange leaves by an exception. While it is up, `Occupe` makes the actions refuse to start.
    explicit Occupation(bool& drapeau) : d(drapeau) { d = true; }
    ~Occupation() { d = false; }
    bool& d;
};

TSerieBeer::TSerieBeer(TAppareil& appareil, TVueBeer* vue) : appareil_(appareil), vue_(vue)
{
    // The default axes are a numbered series over 0–16 and an absorbance over 0–1. `InitAttente`
    // and `AxesRepris` rebuild the same ranges.
    Graphe.Trace = tCinet;
    Graphe.NbreCourbe = 1;
    abscisse.nom = QStringLiteral("n");
    abscisse.signif = QStringLiteral("numéro");
    abscisse.mini = 0;
    abscisse.maxi = 16;
    absorbance.nom = QStringLiteral("A");
    absorbance.signif = QStringLiteral("Absorbance");
    absorbance.mini = 0;
    absorbance.maxi = 1;
}

bool TSerieBeer::Occupe() const
{
    // Busy when one of our own exchanges is running, or when the instrument reports one of its
    // own.
    return enCours_ || appareil_.EchangeEnCours();
}

bool TSerieBeer::Mesure(double& a)
{
    {
        Occupation o(enCours_);
        // A NaN reading means no absorbance was obtained.
        a = appareil_.getAbsorbance();
    }
    const bool lue = !std::isnan(a);
    // A good reading sends an empty warning, which clears the one left by an earlier failure.
    if (vue_)
        vue_->Avertit(lue ? QString() : RaisonEchec());
    return lue;
}

QString TSerieBeer::RaisonEchec() const
{
    // Without a blank the instrument's reply gives no absorbance: the step left out is
    // what the user must hear about, not the instrument.
    if (LambdaEnAttente)
        return MsgAvantMaj;
    // With the wavelength set but no blank taken since, the blank is the missing step.
    if (!BlancFait)
        return MsgAvantZero;
    return MsgPasDeReponse;
}

void TSerieBeer::ApresLecture(bool redessine)
{
    // Negative absorbances are removed before the axes are fitted, so the axes never grow for a
    // point that is then dropped. A redraw happens only when something moved or the caller asked
    // for one.
    redessine |= RetireNegatifs() > 0;
    redessine |= AjusteAxes();
    if (redessine && vue_)
        vue_->Redessine();
}

void TSerieBeer::Redessine()
{
    AjusteAxes();
    if (vue_)
        vue_->Redessine();
}

void TSerieBeer::ChoisitDestination(int item)
{
    // Item 0, 1 or 2 picks exactly one destination; any other index clears all three.
    SauveKurvalis = item == 0;
    SauveClip = item == 1;
    SauveFichier = item == 2;
}

void TSerieBeer::Enregistre()
{
    if (Occupe() || !Controles().enregistreActif)
        return;
    if (ModeAcq == maIncrement && NbrePoints >= MaxPointsBeer) {
        Dialogues().Message(MsgSeriePleine);
        return;
    }
    if (ModeAcq == maBeer) {
        // `!(pente > 0)` also catches 0, a negative slope and NaN. A fresh recalibration is tried
        // before refusing, so standards edited since the last fit are taken into account.
        if (!(pente > 0) && !Recalibre()) {
            Dialogues().Message(MsgSansEtalonnage(Etalonnage().raison));
            return;
        }
        if (NbreCalc >= MaxPointsBeer) {
            Dialogues().Message(MsgInconnusPleins);
            return;
        }
    }
    double a = 0;
    if (!Mesure(a))
        return;
    // In the numbered mode, x already holds the index (`InitAttente` writes it), so only the
    // absorbance is stored.
    if (ModeAcq == maIncrement) {
        const qint32 i = NbrePoints;
        valeurY[i] = a;
        NouveauPoint(i);
        if (vue_)
            vue_->AffichePoint(i);
        NbrePoints = i + 1;
        // The axis keeps 16 free slots past the last point. With maxi = 16 the first point gives 1
        // + 16 = 17 > 16, so maxi becomes 32; the next widening comes at 17 points (33 > 32), to
        // 48.
        const bool elargi = NbrePoints + 16 > abscisse.maxi;
        if (elargi)
            abscisse.maxi += 16;
        ApresLecture(elargi);
    } else if (ModeAcq == maBeer) {
        const qint32 j = NbreCalc;
        AbsCalc[j] = a;
        // The reading is placed on the cached line. For example, pente = 2 and ordonnee = 0.1 with
        // a = 0.5 give c = (0.5 − 0.1)/2 = 0.2.
        ConcCalc[j] = (a - ordonnee) / pente;
        if (vue_)
            vue_->AfficheInconnu(j);
        NbreCalc = j + 1;
        // Tells `Defaire` that the last entry was an unknown, so undo removes that one instead of
        // a standard.
        DernierPointCalc = true;
    }
    Modifie();
    MajControles();
    // An unknown leaves `NbrePoints` alone, so it does not change this flag. A numbered series
    // stays marked as saved until it holds two points.
    DejaSauve = NbrePoints < 2;
}

void TSerieBeer::ValideValeur(const QString& texte)
{
    if (Occupe() || !Controles().valeurActif)
        return;
    double v = 0;
    // When the text is not a number, v is NaN and the field is cleared. A number refused for its
    // range is left in the field to be corrected, and focus goes back to it in both cases.
    if (!ValeurAdmise(texte, v)) {
        if (vue_) {
            if (std::isnan(v))
                vue_->VideValeur();
            vue_->FocusValeur();
        }
        return;
    }
    valeurClavier = v;
    AjoutePoint();
}

bool TSerieBeer::ValeurAdmise(const QString& texte, double& v)
{
    // v is written even when the value is refused, so the caller can tell a bad text (NaN) from a
    // refused range.
    v = StrToReel(texte);
    if (std::isnan(v)) {
        Dialogues().Message(MsgNombreMalEcrit);
        return false;
    }
    if (ModeAcq == maBeer) {
        // A concentration must lie in [0, 1] mol/L whatever the axis shows; only the range between
        // `concMax` and 1 is open to confirmation.
        if (v < 0 || v > 1) {
            Dialogues().Message(MsgConcentrationHorsLimite);
            return false;
        }
        if (v > concMax) {
            if (!Dialogues().Confirme(QuestionConcMax(v), TDialogues::bOuiNon))
                return false;
            // The axis is left 5 % above the value. With concMax = 0.1 and v = 0.2, the confirmed
            // value gives concMax = 0.21.
            concMax = 1.05 * v;
            abscisse.maxi = concMax;
            Redessine();
        }
    } else if (ModeAcq == maClavier) {
        if (v > abscisse.maxi || v < abscisse.mini) {
            if (!Dialogues().Confirme(QuestionClavier(v), TDialogues::bOuiNon))
                return false;
            // The value lies past exactly one bound, and only that bound is moved to reach it.
            if (v > abscisse.maxi)
                abscisse.maxi = v;
            else
                abscisse.mini = v;
            Redessine();
        }
    }
    return true;
}

void TSerieBeer::AjoutePoint()
{
    if (NbrePoints >= MaxPointsBeer) {
        Dialogues().Message(MsgSeriePleine);
        return;
    }
    double a = 0;
    if (!Mesure(a))
        return;
    // The index is taken once the reading is in: the series may not change meanwhile,
    // but nothing here relies on it.
    const qint32 i = NbrePoints;
    valeurX[i] = valeurClavier;
    valeurY[i] = a;
    NouveauPoint(i);
    if (vue_)
        vue_->AffichePoint(i);
    NbrePoints = i + 1;
    Modifie();
    ApresLecture(false);
    MajControles();
    // From the third standard on, each new one refits the line and reconverts the unknowns already
    // measured.
    if (ModeAcq == maBeer && NbrePoints >= 3) {
        Recalibre();
        Redessine();
    }
    // The last entry is now a standard, so undo will take back a standard.
    DernierPointCalc = false;
}

bool TSerieBeer::Recalibre()
{
    const TEtalonnage e = Etalonnage();
    // A failed fit zeroes both values, which turns off every `pente > 0` test (recording unknowns,
    // drawing the line) until a fit succeeds.
    pente = e.valide ? e.pente : 0;
    ordonnee = e.valide ? e.ordonnee : 0;
    if (!e.valide)
        return false;
    // `concInconnus` comes from the `NbreCalc` absorbances that `Etalonnage` passed, so it holds
    // one entry per unknown. On failure the old concentrations are kept.
    for (qint32 j = 0; j < NbreCalc; ++j)
        ConcCalc[j] = e.concInconnus[std::size_t(j)];
    return true;
}

TEtalonnage TSerieBeer::Etalonnage() const
{
    const auto n = std::size_t(std::clamp(NbrePoints, 0, MaxPointsBeer));
    const auto m = std::size_t(std::clamp(NbreCalc, 0, MaxPointsBeer));
    // Unlike `EtalonnageExp`, the exclusion flags are passed along with all the standards, for
    // `Etalonne` to apply.
    return Etalonne(std::span<const double>(valeurX.data(), n),
                    std::span<const double>(valeurY.data(), n),
                    std::span<const double>(AbsCalc.data(), m), Ajustement,
                    {abscisse.nom, abscisse.unite}, std::span<const bool>(exclus_.data(), n));
}

void TSerieBeer::Defaire()
{
    // Even removing an unknown needs at least one standard in the series.
    if (Occupe() || NbrePoints <= 0)
        return;
    // `DernierPointCalc` is not cleared here. Repeated undos therefore keep removing unknowns
    // until none is left, and only then remove standards.
    if (ModeAcq == maBeer && DernierPointCalc && NbreCalc > 0) {
        --NbreCalc;
    } else {
        --NbrePoints;
        // A standard taken back must not keep weighing on the unknowns, measured or to
        // come, even when fewer than three are left: the grid and the calibration panel
        // then show the same figures.
        if (ModeAcq == maBeer)
            Recalibre();
    }
    Modifie();
    Redessine();
    MajControles();
}

bool TSerieBeer::EtalonModifiable(qint32 i) const
{
    // Only calibration standards already in the series can be edited, and never during an
    // exchange.
    return ModeAcq == maBeer && i >= 0 && i < NbrePoints && !Occupe();
}

bool TSerieBeer::Exclu(qint32 i) const
{
    return i >= 0 && i < NbrePoints && exclus_[std::size_t(i)];
}

void TSerieBeer::Exclut(qint32 i, bool exclu)
{
    // Setting the flag it already has does nothing, so no refit or redraw happens.
    if (!EtalonModifiable(i) || Exclu(i) == exclu)
        return;
    exclus_[std::size_t(i)] = exclu;
    EtalonChange();
}

void TSerieBeer::MesureEtalon(qint32 i)
{
    // Rereading a standard needs the instrument online. The concentration is kept and only the
    // absorbance is replaced.
    if (!EtalonModifiable(i) || !appareil_.EnLigne())
        return;
    double a = 0;
    if (!Mesure(a))
        return;
    valeurY[i] = a;
    Modifie();
    EtalonChange();
}

bool TSerieBeer::CorrigeEtalon(qint32 i)
{
    if (!EtalonModifiable(i))
        return false;
    // The current concentration is offered as the dialog's starting text.
    QString texte = ReelToStrDefaut(valeurX[i]);
    // "c (mol/L) de l'étalon 2 :", the value field's label without its " =".
    const QString invite = Controles().labelValeur.chopped(2)
                           + QStringLiteral(" de l'étalon %1 :").arg(i + 1);
    double v = 0;
    // The new value goes through the same range checks and confirmations as a typed one.
    if (!Dialogues().Saisie(TitreCorrection, invite, texte) || !ValeurAdmise(texte, v))
        return false;
    valeurX[i] = v;
    Modifie();
    EtalonChange();
    return true;
}

void TSerieBeer::EtalonChange()
{
    // Negatives are dropped before the refit so the line never sees them. Dropping moves the later
    // standards down, so an index held by the view may then point to another standard.
    RetireNegatifs();
    Recalibre();
    Redessine();
}

void TSerieBeer::Modifie()
{
    // Any edit also forgets the header of the file the data came from, so a later save writes the
    // current program and time.
    NonSauve = true;
    OublieFichier();
}

void TSerieBeer::OublieFichier()
{
    dateHeureLue_.clear();
    executableLu_.clear();
}

void TSerieBeer::NouveauPoint(qint32 i)
{
    // The slot may hold an exclusion flag left by a removed point, so it is reset.
    exclus_[std::size_t(i)] = false;
    // The first standard stamps the date that `TexteReprise` reports.
    if (i == 0)
        DateEtalons = QDateTime::currentDateTime();
}

void TSerieBeer::Vide()
{
    // Only the counts are reset: the arrays keep their old values, which lie beyond the counts and
    // are overwritten before use. Mode, axes and fit are left as they are.
    NbrePoints = 0;
    NbreCalc = 0;
    Reprise = false;
    LambdaEtalonnage.reset();
    DateEtalons = QDateTime();
    OublieFichier();
}

void TSerieBeer::RaZ()
{
    if (Occupe())
        return;
    Vide();
    InitAttente();
}

void TSerieBeer::ApresChoixMode(TModeAcquisition avant)
{
    // Points of another mode would not make sense on the new axis, so they are cleared; the same
    // mode keeps its series.
    if (ModeAcq != avant)
        Vide();
    InitAttente();
}

void TSerieBeer::Reprend(const TSerieBeerExp& b)
{
    // Clearing first also drops the file header, so `Ouvre` sets it again after this call.
    Vide();
    ModeAcq = b.mode;
    Affecte(abscisse, b.grandeur);
    NbrePoints = std::min<qint32>(qint32(b.etalons.size()), MaxPointsBeer);
    for (qint32 i = 0; i < NbrePoints; ++i) {
        const TEtalonExp& e = b.etalons[std::size_t(i)];
        valeurX[i] = e.c;
        valeurY[i] = e.a;
        exclus_[std::size_t(i)] = e.exclu;
    }
    NbreCalc = ModeAcq == maBeer ? std::min<qint32>(qint32(b.inconnus.size()), MaxPointsBeer) : 0;
    for (qint32 j = 0; j < NbreCalc; ++j) {
        AbsCalc[j] = b.inconnus[std::size_t(j)];
        // Unknowns come back without a concentration; `Recalibre` below fills them when the line
        // can be fitted.
        ConcCalc[j] = PasDeValeur();
    }
    Ajustement = b.ajustement;
    DateEtalons = b.dateEtalons;
    Lambda = b.lambda;
    if (b.lambda > 0)
        LambdaEtalonnage = b.lambda;
    // Only a calibration series counts as taken back, and that is what turns on the `TexteReprise`
    // lines and the wait for a blank.
    Reprise = ModeAcq == maBeer;
    DernierPointCalc = false;
    // Another day, maybe another instrument: set it and take a blank before reading.
    LambdaEnAttente = true;
    BlancFait = false;
    AxesRepris();
    if (ModeAcq == maBeer)
        Recalibre();
    // Data just taken back match their source, so they are marked saved.
    MarqueSauvee();
    Redessine();
    MajControles();
}

void TSerieBeer::AxesRepris()
{
    if (ModeAcq == maIncrement) {
        abscisse.mini = 0;
        abscisse.maxi = 16;
        // With 20 points, maxi goes 16 → 32 → 48 and stops there, since 20 + 16 = 36 is not above
        // 48. This keeps the same 16 free slots as recording.
        while (NbrePoints + 16 > abscisse.maxi)
            abscisse.maxi += 16;
    } else if (ModeAcq == maBeer) {
        abscisse.mini = 0;
        abscisse.maxi = concMax;
    } else if (NbrePoints > 0) {
        const auto [mini, maxi] =
            std::minmax_element(valeurX.begin(), valeurX.begin() + NbrePoints);
        abscisse.mini = *mini;
        // A single x value, or equal ones, would give an empty range, so the axis is widened by 1.
        abscisse.maxi = *maxi > *mini ? *maxi : *mini + 1;
    }
    absorbance.maxi = 1;
}

bool TSerieBeer::Ouvre()
{
    // An unsaved series needs the user's consent before it is replaced. A refusal, an empty file
    // name or a read error leaves the window as it was.
    if (Occupe() || (MesuresNonSauvees() &&
                     !Dialogues().Confirme(QuestionRemplaceBeer, TDialogues::bOkAnnulerPrudent)))
        return false;
    const QString nom = ChoisitFichierOuvre(gfDonnees, TitreOuvreBeer, FiltreSauvegardeDonnees);
    if (nom.isEmpty())
        return false;
    const TResultat<TBeerRelue> lue = LitBeer(nom);
    if (!lue) {
        Dialogues().Message(lue.erreur);
        return false;
    }
    Reprend(SerieBeerLue(*lue.valeur, Ajustement));
    // The absorbance axis takes the file's name, unit and meaning; `Reprend` does not touch it.
    Affecte(absorbance, lue.valeur->ordonnee);
    dateHeureLue_ = lue.valeur->dateHeure;
    executableLu_ = lue.valeur->executable;
    NomFichierData = nom;
    return true;
}

QStringList TSerieBeer::TexteReprise() const
{
    QStringList l;
    if (!Reprise)
        return l;
    if (DateEtalons.isValid())
        l << QStringLiteral("Étalons mesurés le ") +
                 DateEtalons.toString(QStringLiteral("dd/MM/yyyy"));
    // With no wavelength in the file, the chosen one is reported as assumed; a known one that
    // differs from the chosen one is warned about.
    if (!LambdaEtalonnage)
        l << QStringLiteral("λ de l'étalonnage : inconnue ; %1 nm pris sans pouvoir le vérifier")
                 .arg(LambdaChoisie);
    else if (*LambdaEtalonnage != LambdaChoisie)
        l << QStringLiteral("Attention, λ = %1 nm mais l'étalonnage est à %2 nm")
                 .arg(LambdaChoisie)
                 .arg(*LambdaEtalonnage);
    if (BlancDuJourAttendu())
        l << MsgBlancDuJour;
    return l;
}

void TSerieBeer::InitAttente()
{
    if (ModeAcq == maIncrement) {
        // All slots are renumbered, not just the used ones, because `RetireNegatifs` leaves x in
        // place in this mode and points must get back their index.
        for (qint32 i = 0; i < MaxPointsBeer; ++i)
            valeurX[i] = i;
        abscisse.nom = QStringLiteral("n");
        abscisse.signif = QStringLiteral("numéro");
        abscisse.unite.clear();
        // Back to 0-16 even over a longer series: recording widens it again.
        abscisse.mini = 0;
        abscisse.maxi = 16;
    } else if (ModeAcq == maBeer) {
        abscisse.mini = 0;
        abscisse.maxi = concMax;
    }
    Redessine();
    MajControles();
}

void TSerieBeer::MajControles()
{
    // Any refresh lifts the suspension that `LambdaChange` set, so the record button comes back
    // after the wavelength is changed.
    EnregistreSuspendu = false;
    if (vue_)
        vue_->MajControles();
}

TEtatControles TSerieBeer::Controles() const
{
    TEtatControles e;
    const qint32 n = NbrePoints;
    // Reset is offered from three points and undo from one.
    e.razVisible = n >= 3;
    e.defaireVisible = n >= 1;
    e.valeurVisible = ModeAcq == maBeer || ModeAcq == maClavier;
    e.valeurActif = e.valeurVisible;
    // No empty brackets for a quantity without unit (the point number "n").
    e.labelValeur = abscisse.nom +
                    (abscisse.unite.isEmpty() ? QString() : QStringLiteral(" (") + abscisse.unite + QLatin1Char(')')) +
                    QStringLiteral(" =");
    e.inconnusVisible = ModeAcq == maBeer;
    e.majActif = LambdaEnAttente;
    e.zeroActif = !LambdaEnAttente;
    switch (ModeAcq) {
    case maIncrement:
        e.enregistreVisible = true;
        e.enregistreActif = !EnregistreSuspendu;
        e.enregistreCaption = QStringLiteral("Enregistrer");
        e.enregistreHint = QStringLiteral("Cliquer pour enregistrer un point");
        break;
    case maBeer:
        // Unknowns need a line, so the button stays hidden below three standards.
        e.enregistreVisible = n >= 3;
        e.enregistreActif = n >= 3 && !EnregistreSuspendu;
        e.enregistreCaption = QStringLiteral("Concentration ?");
        e.enregistreHint = QStringLiteral("Cliquer pour déterminer une concentration inconnue");
        e.valeurHint =
            QStringLiteral("Taper la valeur de la concentration. Valider pour lire l'absorbance");
        e.focusValeur = true;
        // A taken-back calibration waiting for today's blank keeps the button off and shows the
        // reason in its hint.
        if (BlancDuJourAttendu()) {
            e.enregistreActif = false;
            e.enregistreHint = MsgBlancDuJour;
        }
        break;
    case maClavier:
        e.enregistreVisible = true;
        e.enregistreActif = false;
        e.enregistreCaption = QStringLiteral("Enregistrer");
        e.enregistreHint = QStringLiteral("Cliquer pour enregistrer un point");
        e.valeurHint = QStringLiteral("Taper la valeur de ") + abscisse.nom +
                       QStringLiteral(". Valider pour lire l'absorbance");
        e.focusValeur = true;
        break;
    }
    // Offline overrides every mode's settings, which is why it is applied last.
    if (!appareil_.EnLigne())
        HorsLigne(e);
    return e;
}

void TSerieBeer::HorsLigne(TEtatControles& e)
{
    e.enregistreActif = false;
    e.valeurActif = false;
    e.majActif = false;
    e.zeroActif = false;
    e.enregistreHint = MsgHorsLigne;
    e.valeurHint = MsgHorsLigne;
    e.focusValeur = false;
}

void TSerieBeer::LambdaChange()
{
    // A new wavelength is only chosen at this point; recording stays suspended until `MajLambda`
    // sends it.
    LambdaEnAttente = true;
    EnregistreSuspendu = true;
}

void TSerieBeer::MajLambda(qint32 lambda)
{
    if (Occupe())
        return;
    {
        Occupation o(enCours_);
        appareil_.GotoLambda(lambda);
    }
    Lambda = lambda;
    LambdaEnAttente = false;
    EnregistreSuspendu = false;
    // The blank is the new wavelength's to take.
    BlancFait = false;
}

void TSerieBeer::Zero()
{
    // A blank is refused while a wavelength change has not been sent to the instrument.
    if (Occupe() || LambdaEnAttente)
        return;
    {
        Occupation o(enCours_);
        appareil_.SetBlancProc();
    }
    BlancFait = true;
    EnregistreSuspendu = false;
}

bool TSerieBeer::AjusteAxes()
{
    const double avantX = abscisse.maxi;
    const double avantY = absorbance.maxi;
    const qint32 n = NbrePoints;
    if (n == 0) {
        absorbance.maxi = 1;
    } else {
        // The axes only grow here. The scan starts at 0.1, so readings below it never change the
        // axis, and absorbance.maxi = 1 with a highest reading of 1.3 becomes 1.3.
        double m = 0.1;
        for (qint32 i = 0; i < n; ++i)
            if (valeurY[i] > m)
                m = valeurY[i];
        if (absorbance.maxi < m)
            absorbance.maxi = m;
    }
    if (ModeAcq == maBeer && n > 0) {
        double m = concMax;
        // The concentration axis reaches at least the largest standard, with `concMax` as its
        // floor.
        for (qint32 i = 0; i < n; ++i)
            if (valeurX[i] > m)
                m = valeurX[i];
        if (abscisse.maxi < m)
            abscisse.maxi = m;
    }
    // True when either axis moved, so the caller knows a redraw is needed.
    return abscisse.maxi != avantX || absorbance.maxi != avantY;
}

qint32 TSerieBeer::RetireNegatifs()
{
    qint32 garde = 0;
    for (qint32 i = 0; i < NbrePoints; ++i) {
        // NaN fails `< 0`, so a NaN absorbance is kept.
        if (valeurY[i] < 0)
            continue;
        valeurY[garde] = valeurY[i];
        exclus_[std::size_t(garde)] = exclus_[std::size_t(i)];
        // The compaction keeps order and carries each point's exclusion flag. In the numbered mode
        // x holds the indexes and is left in place, so the kept points are renumbered without
        // gaps.
        if (ModeAcq != maIncrement)
            valeurX[garde] = valeurX[i];
        ++garde;
    }
    const qint32 retires = NbrePoints - garde;
    NbrePoints = garde;
    return retires;
}

bool TSerieBeer::DebutDroiteEtalonnage(double& x, double& y) const
{
    // No line is drawn below three standards or without a positive slope.
    if (ModeAcq != maBeer || NbrePoints < 3 || !(pente > 0))
        return false;
    x = 0;
    y = ordonnee;
    // A line that crosses zero absorbance at a positive concentration starts there.
    if (y < 0) {
        y = 0;
        // For example, ordonnee = −0.02 and pente = 2 make the line start at c = 0.01, on the
        // axis.
        x = -ordonnee / pente;
    }
    return true;
}

bool TSerieBeer::FinDroiteEtalonnage(double& x, double& y) const
{
    if (ModeAcq != maBeer || NbrePoints < 3 || !(pente > 0))
        return false;
    x = abscisse.maxi;
    y = pente * x + ordonnee;
    // The line is cut at the top of the absorbance axis. For example, pente = 2, ordonnee = 0,
    // abscisse.maxi = 1 and absorbance.maxi = 1 give y = 2, clipped to 1 at x = 0.5.
    if (y > absorbance.maxi) {
        y = absorbance.maxi;
        x = (y - ordonnee) / pente;
    }
    return true;
}

QString TSerieBeer::QuestionConcMax(double v) const
{
    return abscisse.nom + QLatin1Char('=') + TexteFixe(v, 2) + QLatin1Char('>') + TexteFixe(concMax, 2);
}

QString TSerieBeer::QuestionClavier(double v) const
{
    return ReelToStr3(v) + QStringLiteral(" ; mini=") + ReelToStr3(abscisse.mini) +
           QStringLiteral(" ; maxi=") + ReelToStr3(abscisse.maxi) +
           QStringLiteral("\r\n    Vous confirmez ?");
}

TChampsModeBeer TSerieBeer::ChampsModeDlg() const
{
    TChampsModeBeer c;
    // A numbered series has no concentration setting of its own, so the dialog is offered the
    // calibration defaults.
    if (abscisse.nom == QLatin1String("n")) {
        c.nom = QStringLiteral("c");
        c.unite = QStringLiteral("mol/L");
        c.signif = QStringLiteral("Concentration");
        c.maxi = ReelToStrDefaut(concMax);
    } else {
        c.nom = abscisse.nom;
        c.unite = abscisse.unite;
        c.signif = abscisse.signif;
        c.maxi = ReelToStrDefaut(abscisse.maxi);
    }
    c.mini = ReelToStrDefaut(abscisse.mini);
    // The calibration field shows the current axis maximum, whatever the mode.
    c.maxBeer = ReelToStrDefaut(abscisse.maxi);
    c.mode = ModeAcq;
    c.ajustement = Ajustement;
    return c;
}

void TSerieBeer::AppliqueModeDlg(const TChampsModeBeer& choix)
{
    // Another fit redoes the line of the series kept; a series that changes mode is
    // cleared after the dialog anyway.
    const bool refaire = choix.ajustement != Ajustement && choix.mode == maBeer
                         && ModeAcq == maBeer && NbrePoints >= 3;
    const TVariable avant = Variable(abscisse);
    Ajustement = choix.ajustement;
    ModeAcq = choix.mode;
    if (choix.mode == maClavier) {
        abscisse.nom = choix.nom;
        abscisse.unite = choix.unite;
        abscisse.signif = choix.signif;
        double mini = StrToReel(choix.mini);
        double maxi = StrToReel(choix.maxi);
        // Unreadable bounds fall back to 0 and 5 before being ordered.
        if (!std::isfinite(mini))
            mini = 0;
        if (!std::isfinite(maxi))
            maxi = 5;
        Ordonne(mini, maxi);
        // An empty range cannot be drawn.
        if (!(maxi > mini))
            maxi = mini + 1;
        abscisse.mini = mini;
        abscisse.maxi = maxi;
    } else if (choix.mode == maBeer) {
        // The sign is dropped and the value kept within (0, 1]: "−0.3" gives 0.3, and "2" gives 1.
        double c = std::fabs(StrToReel(choix.maxBeer));
        // Not a number, or 0 which would leave no range to draw.
        if (!std::isfinite(c) || c == 0)
            c = 0.1;
        if (!(c <= 1))
            c = 1;
        concMax = c;
        abscisse.mini = 0;
        abscisse.maxi = concMax;
        abscisse.nom = QStringLiteral("c");
        abscisse.unite = QStringLiteral("mol/L");
        abscisse.signif = QStringLiteral("Concentration");
    }
    // The refit runs after `Ajustement` is assigned, so it uses the newly chosen fit.
    if (refaire)
        Recalibre();
    // Renamed, the points are no longer the file they were read from.
    if (Variable(abscisse) != avant)
        OublieFichier();
}

QStringList TSerieBeer::BlocPressePapier(const QString& executable, const QString& dateHeure,
                                         const TValeursConstante& c) const
{
    QStringList l;
    // The header has five lines: program, title with date, comment, names, then units. The pairs
    // follow, one per line and tab-separated.
    l << executable << QStringLiteral("Loi de Beer-Lambert ") + dateHeure
      << UneLigne(c.Commentaire)
      << UneLigne(abscisse.nom) + QLatin1Char('\t') + UneLigne(absorbance.nom)
      << UneLigne(abscisse.unite) + QLatin1Char('\t') + UneLigne(absorbance.unite);
    for (qint32 i = 0; i < NbrePoints; ++i)
        l << ReelToStrPoint(valeurX[i]) + QLatin1Char('\t') + ReelToStrPoint(valeurY[i]);
    // Unknowns follow the standards in the same columns, as computed concentration then
    // absorbance, with no separating line.
    if (ModeAcq == maBeer)
        for (qint32 j = 0; j < NbreCalc; ++j)
            l << ReelToStrPoint(ConcCalc[j]) + QLatin1Char('\t') + ReelToStrPoint(AbsCalc[j]);
    if (c.avecConstante)
        AjouteConst(l, c);
    return l;
}

QStringList TSerieBeer::LignesFichier(const QString& nom, const QString& executable,
                                      const QString& dateHeure) const
{
    // The format follows the file name; neither format includes the unknowns or the exclusion
    // flags.
    if (EstNomKV3(nom))
        return FichierKV3Beer(executable, dateHeure, Variable(abscisse), Variable(absorbance),
                              valeurX, valeurY, NbrePoints);
    return TexteBeer(dateHeure, Variable(abscisse), Variable(absorbance), valeurX, valeurY,
                     NbrePoints);
}

bool TSerieBeer::SauveDansFichier()
{
    const QString nom = ChoisitFichierDonnees(QStringLiteral("beer-lambert"), NomFichierData);
    if (nom.isEmpty())
        return false;
    NomFichierData = nom;
    QString erreur;
    // Data read from a file and left as they were are written as the file had them.
    const QStringList lignes = LignesFichier(
        nom, executableLu_.isEmpty() ? QCoreApplication::applicationFilePath() : executableLu_,
        dateHeureLue_.isEmpty() ? DateHeureCourante() : dateHeureLue_);
    if (!EcritFichierLignes(nom, lignes, &erreur)) {
        ErreurEcriture(nom, erreur);
        return false;
    }
    MarqueSauvee();
    return true;
}

bool TSerieBeer::SauveRapport()
{
    QString nom = ChoisitFichierSauve(gfTableur, TitreRapport, FiltreRapport, ExtensionRapport,
                                      QStringLiteral("etalonnage"), NomRapport);
    if (nom.isEmpty())
        return false;
    nom = NomFichierCsv(nom);
    NomRapport = nom;
    QString erreur;
    // The report is built from a fresh calibration, not the cached pente and ordonnee.
    if (!EcritFichierOctets(nom, RapportCsv(Etalonnage(), Lambda, QDateTime::currentDateTime()), &erreur)) {
        ErreurEcriture(nom, erreur);
        return false;
    }
    return true;
}

void TSerieBeer::ErreurEcriture(const QString& nom, const QString& erreur)
{
    QString msg = QStringLiteral("Erreur d'écriture du fichier ") + nom;
    if (!erreur.isEmpty())
        msg += QStringLiteral("\r\n") + erreur;
    Dialogues().Message(msg);
}

bool TSerieBeer::DemandeSauvegarde() const
{
    // A calibration series never asks to be saved; the others ask from three points on, unless
    // already saved.
    return NbrePoints >= 3 && !DejaSauve && ModeAcq != maBeer;
}

void TSerieBeer::MarqueSauvee()
{
    DejaSauve = true;
    NonSauve = false;
}

void TSerieBeer::LitReglages(const TIniFile& ini)
{
    // Exclusive items checked in turn: the last one found checked wins, and with none
    // found checked none is.
    const bool k = ini.ReadBool(SectionSave, QStringLiteral("Kurvalis"), true);
    const bool c = ini.ReadBool(SectionSave, QStringLiteral("Clip"), false);
    const bool f = ini.ReadBool(SectionSave, QStringLiteral("File"), false);
    // With Clip and File both checked, only File is kept; with none checked, all three stay off.
    SauveKurvalis = k && !c && !f;
    SauveClip = c && !f;
    SauveFichier = f;

    // A mode the enumeration does not hold would leave the window in none.
    const qint32 mode = ini.ReadInteger(SectionBeer, QStringLiteral("Mode"), 0);
    // Integers between maIncrement and maClavier are accepted; any other value falls back to the
    // numbered mode.
    ModeAcq = mode >= maIncrement && mode <= maClavier ? TModeAcquisition(mode) : maIncrement;
    // The plot cannot be drawn over an empty or reversed range.
    double maxi = ini.ReadFloat(SectionBeer, QStringLiteral("Maxi"), 1);
    double mini = ini.ReadFloat(SectionBeer, QStringLiteral("Mini"), 0);
    Ordonne(mini, maxi);
    if (!(maxi > mini))
        maxi = mini + 1;
    abscisse.mini = mini;
    abscisse.maxi = maxi;
    const double cm = ini.ReadFloat(SectionBeer, QStringLiteral("ConcMax"), 0.1);
    // A zero or negative stored maximum would leave no range, so 0.1 is used.
    concMax = cm > 0 ? cm : 0.1;
    abscisse.nom = ini.ReadString(SectionBeer, QStringLiteral("Nom"), QStringLiteral("c"));
    abscisse.unite =
        ini.ReadString(SectionBeer, QStringLiteral("Unite"), QStringLiteral("mol/L"));
    // The meaning is not stored.
    abscisse.signif.clear();
    Ajustement = LitAjustement(ini);
    // Settings written before the wavelength was kept leave the field as it was.
    if (ini.ValueExists(SectionBeer, QStringLiteral("Lambda")))
        LambdaChoisie = ini.ReadInteger(SectionBeer, QStringLiteral("Lambda"), LambdaChoisie);
}

void TSerieBeer::EcritReglages(TIniFile& ini) const
{
    ini.WriteBool(SectionSave, QStringLiteral("Kurvalis"), SauveKurvalis);
    ini.WriteBool(SectionSave, QStringLiteral("Clip"), SauveClip);
    ini.WriteBool(SectionSave, QStringLiteral("File"), SauveFichier);
    // These are the keys `LitReglages` reads; the axis meaning is not written.
    ini.WriteInteger(SectionBeer, QStringLiteral("Mode"), ModeAcq);
    ini.WriteFloat(SectionBeer, QStringLiteral("ConcMax"), concMax);
    ini.WriteFloat(SectionBeer, QStringLiteral("Maxi"), abscisse.maxi);
    ini.WriteFloat(SectionBeer, QStringLiteral("Mini"), abscisse.mini);
    ini.WriteString(SectionBeer, QStringLiteral("Nom"), abscisse.nom);
    ini.WriteString(SectionBeer, QStringLiteral("Unite"), abscisse.unite);
    EcritAjustement(ini, Ajustement);
    ini.WriteInteger(SectionBeer, QStringLiteral("Lambda"), LambdaChoisie);
}

namespace {

// A struck-out standard: an empty square around its point, crossed, so that it is told
// apart without colour too.
void TraceExclu(TCanevas& canevas, const Tgraphe& g, double x, double y)
{
    qint32 xi = 0, yi = 0;
    g.WindowXY(x, y, xi, yi);
    // A point `WindowXY` cannot place is reported with −1 and is not drawn.
    if (xi == -1 || yi == -1)
        return;
    const qint32 r = canevas.Pixels(4);
    const qint32 un = canevas.Pixels(1);
    canevas.Brush.Style = bsSolid;
    canevas.Brush.Color = clWhite;
    // A white square of side 2r + 1 hides the usual point mark, and the two diagonals then cross
    // it.
    canevas.Rectangle(xi - r, yi - r, xi + r + un, yi + r + un);
    canevas.Brush.Style = bsClear;
    canevas.MoveTo(xi - r, yi - r);
    canevas.LineTo(xi + r + un, yi + r + un);
    canevas.MoveTo(xi - r, yi + r);
    canevas.LineTo(xi + r + un, yi - r - un);
}

} // namespace

void TraceEtalonnage(TCanevas& canevas, const Tgraphe& g, const TSerieBeer& serie)
{
    if (serie.ModeAcq != maBeer)
        return;
    // Excluded standards are marked even below three points, so the user sees them before a line
    // exists.
    for (qint32 i = 0; i < serie.NbrePoints; ++i)
        if (serie.Exclu(i))
            TraceExclu(canevas, g, serie.valeurX[i], serie.valeurY[i]);
    if (serie.NbrePoints < 3)
        return;
    double xd = 0, yd = 0, xf = 0, yf = 0;
    // Both ends come from the same cached slope and intercept, so the segment lies on the line
    // used for the unknowns.
    if (serie.DebutDroiteEtalonnage(xd, yd) && serie.FinDroiteEtalonnage(xf, yf)) {
        qint32 x0 = 0, y0 = 0, x1 = 0, y1 = 0;
        g.WindowXY(xd, yd, x0, y0);
        g.WindowXY(xf, yf, x1, y1);
        canevas.MoveTo(x0, y0);
        canevas.LineTo(x1, y1);
    }
    // Unknowns are placed at their computed concentrations; one still without a value is passed as
    // it is.
    for (qint32 j = 0; j < serie.NbreCalc; ++j)
        g.TracePointCalc(canevas, serie.ConcCalc[j], serie.AbsCalc[j]);
}

} // namespace kelvor
