/*
 * Implements the window-free logic of a kinetics run. It maps each acquisition state to its
 * controls, bounds and steps Δt and the duration, and plans the point count. It paces readings on
 * a monotonic clock, stores points, frames the ordinate, proposes analysis ranges, and reads
 * settings and files back. TCinetique keeps a private reading grid in msOrigine_ and creneau_.
 * Demarre resets the grid, LectureDemandee moves it forward, MsAvantLecture measures the wait to
 * the next due time, and ChangeDeltat re-anchors it when Δt changes. Every Δt or duration change
 * ends with MajNbreMax, so NbreMax always follows DureeMesure and DeltatMesure.
 */
#include "mesure/cinetique.h"

#include "exchange/fichierkv3.h"
#include "instrument/inifile.h"
#include "graph/canevas.h"
#include "util/horloge.h"

#include <QLocale>
#include <QRegularExpression>
#include <algorithm>
#include <cmath>

namespace kelvor {

// Each flag is a plain comparison with the state. For example, eaTerminee turns on ResetBtn,
// SaveBtn, ExitBtn and ZeroBtnBis and leaves everything else off.
TControlesCinetique ControlesEtat(TEtatAcquisition etat)
{
    TControlesCinetique c;
    c.LambdaBtn = etat == eaReglageLambda;
    c.ZeroBtn = etat == eaReglageZero;
    c.StartBtn = etat == eaAttente;
    c.StopBtn = etat == eaEnCours;
    c.ResetBtn = etat == eaTerminee;
    c.SaveBtn = etat == eaTerminee;
    c.ExitBtn = etat != eaEnCours;
    c.ZeroBtnBis = etat != eaReglageZero;
    c.RepereBtn = etat == eaEnCours;
    c.LambdaSE = etat == eaReglageLambda || etat == eaReglageZero || etat == eaAttente;
    c.Panneaux = etat == eaEnCours;
    c.Timer = etat == eaEnCours;
    return c;
}

quint16 BorneDeltat(qint64 secondes)
{
    // Clamping happens in 64 bits before the cast, so a negative or huge setting cannot wrap:
    // 70000 becomes 6553 and 1 becomes 3.
    return static_cast<quint16>(std::clamp<qint64>(secondes, DeltatMini, DeltatMaxi));
}

quint16 BorneDuree(qint64 secondes)
{
    // A zero or negative duration becomes 1 s.
    return static_cast<quint16>(std::clamp<qint64>(secondes, 1, DureeMaxi));
}

quint16 DureeSuivante(quint16 duree)
{
    const qint32 d = ValeurRonde(duree * 2.15);
    // Returning the old duration when the rounded value passes DureeMaxi is how DureePlus
    // recognises the top of the range.
    return d > DureeMaxi ? duree : static_cast<quint16>(d);
}

quint16 DureePrecedente(quint16 duree)
{
    const qint32 d = ValeurRonde(duree / 2.15);
    // Only the lower bound of 30 s matters in practice; the upper bound guards the cast.
    return static_cast<quint16>(std::clamp<qint32>(d, 30, DureeMaxi));
}

qint32 CalculeNbreMax(quint16& duree, quint16 deltat)
{
    // Only the local copy is bounded, which also keeps the divisor at 3 or more; duree, by
    // contrast, is written back to the caller.
    deltat = BorneDeltat(deltat);
    qint32 n = duree / deltat;
    if (n > MaxIndiceVecteur)
        n = MaxIndiceVecteur;
    // Fewer than ten intervals lifts both the count and the duration. With Δt 3 and duree 20, n is
    // 6, so it becomes 10 and duree becomes 30. Since DeltatMaxi is 6553, 10·Δt is at most 65530.
    if (n < 10) {
        n = 10;
        duree = static_cast<quint16>(10 * deltat);
    }
    // Rounds the count down to a multiple of 60, 30 or 10 depending on its size. For 333 points:
    // 333 − 33 gives 300. For 137 points: 137 − 17 gives 120. A multiple of 60 already passes the
    // later steps unchanged.
    if (n >= 300)
        n -= n % 60;
    if (n >= 90)
        n -= n % 30;
    if (n >= 30)
        n -= n % 10;
    return n;
}

qint32 DivisePoints(Vecteur& x, Vecteur& y, qint32 n)
{
    const qint32 moitie = n / 2;
    // Source index 2i is never below i, so copying forward never overwrites a point before it is
    // read. With n = 7, points 0, 2 and 4 remain and point 6 is dropped.
    for (qint32 i = 1; i < moitie; ++i) {
        x[i] = x[2 * i];
        y[i] = y[2 * i];
    }
    return moitie;
}

bool RunAbandonne(qint32 n, qint32 nbreMax)
{
    // Both limits must hold. With nbreMax 40, a run of 10 points or fewer is abandoned; with
    // nbreMax 12, only 6 or fewer.
    return n <= 10 && n <= nbreMax / 2;
}

double MaxiOrdonneeFin(const Vecteur& y, qint32 n, double maxiAbs)
{
    double maxi = maxiAbs;
    if (n >= 3) {
        double mini = 0;
        // mini is only a required output here and is discarded.
        MinMaxVecteur(y, static_cast<quint16>(std::min(n, NbrePointsMaxi)), mini, maxi);
    }
    // The result is at least 1, so the axis spans at least 0 to 1 A, even for NaN or all-small
    // data.
    return maxi < 1 || std::isnan(maxi) ? 1.0 : maxi;
}

double MiniOrdonneeFin(const Vecteur& y, qint32 n)
{
    double mini = 0, maxi = 0;
    // Starting from 0, only negative values reach EtendOrdonnee, so the result stays 0 unless some
    // absorbance is negative. maxi is scratch.
    for (qint32 i = 0; i < std::min(n, NbrePointsMaxi); ++i)
        if (y[size_t(i)] < mini)
            EtendOrdonnee(y[size_t(i)], mini, maxi);
    return mini;
}

bool EtendOrdonnee(double a, double& mini, double& maxi)
{
    // NaN and infinities leave the limits as they are.
    if (!std::isfinite(a))
        return false;
    bool change = false;
    if (a > maxi) {
        // With a 10 % margin, rounded up to 0.5 A: a = 1.2 gives 1.32, then 2.64 half-steps,
        // ceiled to 3, so maxi becomes 1.5.
        maxi = std::ceil(a * 1.1 / 0.5) * 0.5;
        change = true;
    }
    if (a < mini) {
        // Mirrored rounding in 0.1 A steps: a = −0.23 gives 0.253, then 2.53 steps, ceiled to 3,
        // so mini becomes −0.3.
        mini = -std::ceil(-a * 1.1 / 0.1) * 0.1;
        change = true;
    }
    return change;
}

QList<TPlageProposee> PlagesAnalyse(const Vecteur& x, qint32 n, const std::vector<Trepere>& reperes)
{
    n = std::clamp<qint32>(n, 0, NbrePointsMaxi);
    QList<TPlageProposee> plages;
    if (n == 0)
        return plages;
    // The end is the largest abscissa among the first n points, not necessarily the last one
    // stored.
    const double fin = *std::max_element(x.begin(), x.begin() + n);
    plages << TPlageProposee{QStringLiteral("Toute l'acquisition"), x[0], fin};
    std::vector<Trepere> tries = reperes;
    // A stable sort keeps markers with equal times in their given order. Unnamed markers are
    // numbered by their position after sorting.
    std::stable_sort(tries.begin(), tries.end(),
                     [](const Trepere& a, const Trepere& b) { return a.Valeur < b.Valeur; });
    const auto nom = [](size_t i, const Trepere& r) {
        return r.Text.isEmpty() ? QStringLiteral("repère %1").arg(i + 1)
                                : QStringLiteral("« %1 »").arg(r.Text);
    };
    // Example: markers at 50 «A» and 20 (unnamed) with an end at 120 give the whole run, then "Du
    // repère 1 au « A »" from 20 to 50, then "Du « A » à la fin" from 50 to 120.
    for (size_t i = 0; i < tries.size(); ++i) {
        const double t1 = tries[i].Valeur;
        if (i + 1 < tries.size())
            plages << TPlageProposee{QStringLiteral("Du %1 au %2").arg(nom(i, tries[i]), nom(i + 1, tries[i + 1])),
                                     t1, tries[i + 1].Valeur};
        else
            plages << TPlageProposee{QStringLiteral("Du %1 à la fin").arg(nom(i, tries[i])), t1, fin};
    }
    return plages;
}

TAnalyseCinet AnalysePlage(const Vecteur& x, const Vecteur& y, qint32 n, double t1, double t2,
                           const TOptionsAnalyse& options)
{
    const TPlage p = PlageTemps(x, n, t1, t2);
    // The spans view the points PlageTemps selects inside x and y without copying them.
    return AnalyseCinetique(std::span<const double>(x.data() + p.debut, size_t(p.Nombre())),
                            std::span<const double>(y.data() + p.debut, size_t(p.Nombre())), options);
}

QStringList LignesCopieAnalyse(const TRunCinetique& run, const TAnalyseCinet& analyse)
{
    return QStringList{QStringLiteral("Analyse cinétique à %1 nm, acquisition du %2")
                           .arg(run.Lambda)
                           .arg(QLocale().toString(run.Debut, QLocale::ShortFormat))}
           + LignesAnalyseCinet(analyse);
}

void TraceFonction(TCanevas& c, const Tgraphe& graphe, const std::function<double(double)>& f,
                   double t1, double t2, QRgb couleur)
{
    // The pixel range starts from the screen positions of t1 and t2 and is then cut to the
    // plotting area on the left and right.
    Ordonne(t1, t2);
    qint32 x1, x2, y;
    graphe.WindowXY(t1, 0, x1, y);
    graphe.WindowXY(t2, 0, x2, y);
    const TRectangle& zone = graphe.LimiteCourbe;
    x1 = std::max(x1, zone.Left);
    x2 = std::min(x2, zone.Right);
    c.Pen.Color = couleur;
    c.Pen.Width = 2;
    c.Pen.Style = psSolid;
    bool trace = false;
    for (qint32 xi = x1; xi <= x2; ++xi) {
        double t, inutile;
        // Each pixel column is converted back to a time. f is evaluated at that time clamped into
        // t1..t2, so it never sees a time outside the range.
        graphe.MondeXY(xi, 0, t, inutile);
        qint32 px, py;
        graphe.WindowXY(t, f(std::clamp(t, t1, t2)), px, py);
        // A column that falls above or below the area, or whose abscissa maps to −1, breaks the
        // line; the next column inside starts over with MoveTo.
        const bool dedans = py >= zone.Top && py <= zone.Bottom && px != -1;
        if (dedans && trace)
            c.LineTo(xi, py);
        else if (dedans)
            c.MoveTo(xi, py);
        trace = dedans;
    }
    // Puts back the default pen after the thick coloured one.
    Tgraphe::penDefault(c);
}

QString TexteDuree(qint64 secondes)
{
    // Negative durations are shown as 0.
    return TexteHeures(std::max<qint64>(secondes, 0));
}

const QString IndicationDuree =
    QStringLiteral("Durée : 5:00, 1:30:00, 90 (secondes), 1h30 ou 2 min");

QValidator::State TValidateurDuree::validate(QString& input, int&) const
{
    const QChar sep = SeparateurHeureLocale();
    const QChar virgule = SeparateurDecimal();
    // This rewrites the user's own text. A typed '.' or ',' becomes the decimal separator unless
    // it is the locale's time separator.
    for (QChar& c : input)
        if ((c == '.' || c == ',') && c != sep)
            c = virgule;
    QString s = input;
    s.remove(' ');
    // Empty text counts as Intermediate, so the field can be cleared while typing.
    if (s.isEmpty())
        return Intermediate;
    const QString S = QRegularExpression::escape(QString(sep));
    const QString D = QRegularExpression::escape(QString(virgule));
    const QString nombre = QStringLiteral("\\d+(?:%1\\d*)?").arg(D);
    // The three alternatives are h:mm:ss with hours 0–23, mm:ss, and a unit form. In the unit
    // form, hours are whole, minutes and seconds may carry decimals, and the lookahead refuses an
    // empty match. "1h30" matches as 1h plus 30, and "2 min" matches once its space is removed.
    const QRegularExpression forme(QStringLiteral(
        "^(?:(?:[01]?\\d|2[0-3])%1[0-5]?\\d%1[0-5]?\\d|[0-5]?\\d%1[0-5]?\\d"
        "|(?=.)(?:\\d+h)?(?:%2min)?(?:%2s?)?)$").arg(S, nombre));
    const QRegularExpressionMatch m = forme.match(s, 0, QRegularExpression::PartialPreferCompleteMatch);
    if (m.hasMatch())
        return Acceptable;
    // A text that could still grow into a valid form, such as "1:", stays Intermediate.
    return m.hasPartialMatch() ? Intermediate : Invalid;
}

TCinetique::TCinetique()
{
    Graphe.NbreCourbe = 1;
    Graphe.Trace = tCinet;
    Graphe.mondeX.nom = QStringLiteral("t");
    Graphe.mondeX.signif = QStringLiteral("temps");
    Graphe.mondeX.unite = QStringLiteral("s");
    Graphe.mondeY.nom = QStringLiteral("A");
    Graphe.mondeY.signif = QStringLiteral("Absorbance");
    Graphe.mondeY.unite.clear();
}

void TCinetique::LitReglages(const TIniFile& ini, TReglagesCinetique& r)
{
    const QString save = QStringLiteral("Save");
    const QString cinet = QStringLiteral("Cinetique");
    r.Kurvalis = ini.ReadBool(save, QStringLiteral("Kurvalis"), true);
    r.Clip = ini.ReadBool(save, QStringLiteral("Clip"), false);
    r.Fichier = ini.ReadBool(save, QStringLiteral("File"), false);
    r.Lambda = ini.ReadInteger(cinet, QStringLiteral("Lambda"), 600);
    DeltatMesure = BorneDeltat(ini.ReadInteger(cinet, QStringLiteral("Deltat"), 3));
    DureeMesure = BorneDuree(ini.ReadInteger(cinet, QStringLiteral("Duree"), 120));
    // Unlike MajNbreMax, this is a plain quotient with no rounding and no raised duration. The
    // defaults give 120 / 3 = 40.
    NbreMax = DureeMesure / DeltatMesure;
}

void TCinetique::EcritReglages(TIniFile& ini, const TReglagesCinetique& r) const
{
    const QString save = QStringLiteral("Save");
    const QString cinet = QStringLiteral("Cinetique");
    ini.WriteBool(save, QStringLiteral("Kurvalis"), r.Kurvalis);
    ini.WriteBool(save, QStringLiteral("Clip"), r.Clip);
    ini.WriteBool(save, QStringLiteral("File"), r.Fichier);
    ini.WriteInteger(cinet, QStringLiteral("Lambda"), r.Lambda);
    ini.WriteInteger(cinet, QStringLiteral("Deltat"), DeltatMesure);
    ini.WriteInteger(cinet, QStringLiteral("Nombre"), NbreMax);
}

void TCinetique::Demarre()
{
    // The time of day is only for display; all pacing uses the monotonic milliseconds.
    InstantDebut = Horloge().HeureDuJour();
    MsDebut = Horloge().Millisecondes();
    msOrigine_ = MsDebut;
    // Slot 0 is due at the origin itself, so MsAvantLecture returns 0 immediately.
    creneau_ = 0;
    Graphe.NbrePoints = 0;
}

qint64 TCinetique::Echeance(qint64 creneau) const
{
    // The product is computed in 64 bits because creneau is qint64. With origin 1000, Δt 3 and
    // slot 2, the due time is 7000 ms.
    return msOrigine_ + creneau * DeltatMesure * 1000;
}

qint64 TCinetique::MsAvantLecture() const
{
    return std::max<qint64>(Echeance(creneau_) - Horloge().Millisecondes(), 0);
}

qint32 TCinetique::LectureDemandee()
{
    const qint64 maintenant = Horloge().Millisecondes();
    const qint64 pas = qint64(DeltatMesure) * 1000;
    // The next slot is one past the current slot or past the slot containing now, whichever is
    // later. With Δt 3 s and creneau_ 1, a call at 10500 ms gives max(2, 4) = 4, so the next
    // reading is due at 12000 ms.
    creneau_ = std::max(creneau_ + 1, (maintenant - msOrigine_) / pas + 1);
    return SecondesEcoulees();
}

void TCinetique::ChangeDeltat(quint16 deltat)
{
    // Echeance must run before DeltatMesure changes, because it uses the old Δt. Example: with
    // creneau_ 5 and Δt 3, the origin moves to 12000, and with the new Δt 4 the next reading is
    // due at 16000. Before any reading, the origin and slot 0 stay as they are.
    msOrigine_ = Echeance(std::max<qint64>(creneau_ - 1, 0));
    creneau_ = creneau_ > 0 ? 1 : 0;
    DeltatMesure = deltat;
}

qint64 TCinetique::MillisecondesEcoulees() const
{
    return std::max<qint64>(Horloge().Millisecondes() - MsDebut, 0);
}

qint32 TCinetique::SecondesEcoulees() const
{
    return static_cast<qint32>(std::min<qint64>(MillisecondesEcoulees() / 1000, INT32_MAX));
}

TCinetique::TAjout TCinetique::AjoutePoint(double absC, qint32 instant)
{
    // A full table already ended its run: nothing more is stored.
    if (std::isnan(absC) || Graphe.NbrePoints < 0 || Graphe.NbrePoints >= NbrePointsMaxi)
        return ajIgnore;
    // The point is stored before the duration test, so the first reading past the duration is kept
    // and returns ajTermine, which takes precedence over ajPlein.
    Graphe.valeurX[Graphe.NbrePoints] = instant;
    Graphe.valeurY[Graphe.NbrePoints] = absC;
    ++Graphe.NbrePoints;
    if (instant > DureeMesure)
        return ajTermine;
    return Graphe.NbrePoints >= NbrePointsMaxi ? ajPlein : ajAjoute;
}

void TCinetique::PrepareAbscisses()
{
    // This fills every table entry, not only the points stored so far.
    for (qint32 i = 0; i < NbrePointsMaxi; ++i)
        Graphe.valeurX[i] = static_cast<double>(i) * DeltatMesure;
}

void TCinetique::Restaure(const TRunCinetique& run)
{
    DeltatMesure = BorneDeltat(run.Deltat);
    DureeMesure = BorneDuree(run.Duree);
    // CalculeNbreMax may raise DureeMesure to ten intervals. The count is clamped so the copies
    // stay inside the tables.
    NbreMax = CalculeNbreMax(DureeMesure, DeltatMesure);
    Graphe.NbrePoints = std::clamp<qint32>(run.n, 0, NbrePointsMaxi);
    std::copy(run.x.begin(), run.x.begin() + Graphe.NbrePoints, Graphe.valeurX.begin());
    std::copy(run.y.begin(), run.y.begin() + Graphe.NbrePoints, Graphe.valeurY.begin());
    EtatAcq = eaTerminee;
}

void TCinetique::CadreFin(double maxiAbs)
{
    const qint32 n = Graphe.NbrePoints;
    // The abscissa runs from 0 to DureeMesure, even when the points stop earlier.
    Graphe.SetMonde(0, MiniOrdonneeFin(Graphe.valeurY, n), DureeMesure,
                    MaxiOrdonneeFin(Graphe.valeurY, n, maxiAbs));
}

void TCinetique::MajNbreMax()
{
    DeltatMesure = BorneDeltat(DeltatMesure);
    // This may raise DureeMesure to ten intervals of the bounded Δt.
    NbreMax = CalculeNbreMax(DureeMesure, DeltatMesure);
}

void TCinetique::DureePlus()
{
    const quint16 duree = DureeSuivante(DureeMesure);
    // At the top of the range the duration stays, and so do the points.
    if (duree == DureeMesure)
        return;
    // Only a running run with more than 1024 points is thinned, by dropping every second point; Δt
    // itself is unchanged.
    if (EtatAcq == eaEnCours && Graphe.NbrePoints > 1024)
        Graphe.NbrePoints = DivisePoints(Graphe.valeurX, Graphe.valeurY, Graphe.NbrePoints);
    DureeMesure = duree;
    MajNbreMax();
}

void TCinetique::DureeMoins()
{
    DureeMesure = DureePrecedente(DureeMesure);
    // The duration can come back up here; for example, with Δt 6553 the 30 s floor becomes 65530.
    MajNbreMax();
}

bool TCinetique::DeltatPlus()
{
    if (DeltatMesure >= DeltatMaxi)
        return false;
    // Re-anchoring the grid comes before recomputing NbreMax.
    ChangeDeltat(DeltatMesure + 1);
    MajNbreMax();
    return true;
}

bool TCinetique::DeltatMoins()
{
    if (DeltatMesure <= DeltatMini)
        return false;
    ChangeDeltat(DeltatMesure - 1);
    MajNbreMax();
    return true;
}

bool TCinetique::SetDuree(qint32 secondes)
{
    const quint16 d = BorneDuree(secondes);
    // The comparison uses the bounded value, so 70000 while already at 65535 reports no change.
    if (d == DureeMesure)
        return false;
    DureeMesure = d;
    MajNbreMax();
    return true;
}

QString NomCinetique(qint32 lambda)
{
    // A zero or negative wavelength gives the bare name.
    return lambda > 0 ? QStringLiteral("Cinétique à %1 nm").arg(lambda) : QStringLiteral("Cinétique");
}

QStringList LignesFichierCinetique(bool kv3, const TEnteteCinetique& entete,
                                   const QString& dateHeure, const Vecteur& x, const Vecteur& y,
                                   qint32 n, const ListeReperes& reperes)
{
    const TValeursConstante& c = entete.parametres;
    // The .kv3 layout needs the executable, the instrument and dateHeure; the .txt layout uses
    // only the instrument.
    if (kv3)
        return EnteteKV3Cinetique(entete.executable, c) +
               PageKV3Cinetique(c, entete.instrument, dateHeure, x, y, n, reperes);
    return EnteteTexteCinetique(entete.instrument) + PageTexteCinetique(c, x, y, n, reperes);
}

TRunCinetique RunRelu(const TCinetiqueRelue& lu)
{
    TRunCinetique run;
    run.Debut = lu.debut.value_or(QDateTime());
    run.Lambda = lu.lambda.value_or(0);
    run.Deltat = lu.deltat.value_or(DeltatMini);
    // The count is the smallest of the time column, the absorbance column and the table size.
    run.n = qint32(std::min({lu.t.size(), lu.a.size(), size_t(NbrePointsMaxi)}));
    std::copy_n(lu.t.begin(), run.n, run.x.begin());
    std::copy_n(lu.a.begin(), run.n, run.y.begin());
    // The fallback duration is the last time rounded up, clamped into 16 bits and then to at least
    // 1 s: a last point at 118.4 gives 119.
    const double fin = run.n > 0 ? std::ceil(lu.t[size_t(run.n - 1)]) : 0;
    run.Duree = lu.duree.value_or(BorneDuree(qint64(std::clamp<double>(fin, 0, DureeMaxi))));
    for (const TRepereTexte& r : lu.reperes)
        run.Reperes.push_back(Trepere{r.Valeur, r.Text});
    return run;
}

TEnteteCinetique EnteteRelue(const TCinetiqueRelue& lu, const TEnteteCinetique& courante)
{
    // An empty instrument or executable in the file falls back to the session's value.
    return {lu.parametres, lu.instrument.isEmpty() ? courante.instrument : lu.instrument,
            lu.executable.isEmpty() ? courante.executable : lu.executable};
}

} // namespace kelvor
