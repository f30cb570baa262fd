/*
 * Keeps the spectrum curve (Graphe.valeurY, indexed by wavelength in nm) and the baseline
 * intensities in spectro.AbsBlanc, and drives scans through the link. DemarreBlanc or
 * DemarreSpectre sets spectro's range and calls DemarreBalayage. Each line the link then delivers
 * goes to LigneBlanc or LigneSpectre, which accepts it through SuiviBalayage, stores the point,
 * updates the view and closes the scan on reaching FinLambda. Arrete handles a scan cut short and
 * keeps the points already measured. Ouvre, Reprend and Sauve move the curve in and out, while
 * SauvegardeAfaire marks a spectrum not yet saved.
 */
#include "mesure/spectre.h"

#include "exchange/fichierspectre.h"
#include "util/dialogues.h"

#include <QDir>

#include <algorithm>
#include <cmath>

namespace kelvor {

namespace {

bool DansVecteur(qint32 l)
{
    return l >= 0 && l <= MaxIndiceVecteur;
}

bool ContientUnPoint(const Vecteur& y, qint32 mini, qint32 maxi)
{
    // The range is clipped to the vector: the loop starts at 0 at the lowest and stops at the
    // first index past MaxIndiceVecteur. It returns true on the first value that is not NaN.
    for (qint32 l = std::max(mini, 0); l <= maxi && DansVecteur(l); ++l)
        if (!std::isnan(y[l]))
            return true;
    return false;
}

} // namespace

TSpectre::TSpectre(Tspectro& spectro, TLiaison& liaison, TVueSpectre& vue)
    : spectro(spectro), liaison(liaison), vue(vue)
{
    Graphe.mondeX.nom = QStringLiteral("Lambda");
    Graphe.mondeX.unite = QStringLiteral("nm");
    Graphe.mondeY.nom = QStringLiteral("A");
    Graphe.mondeY.unite.clear();
    // The x axis runs from MiniLambda to MaxiLambda, and the y axis from 0 to the instrument's
    // MaxiAbs.
    Graphe.SetMonde(spectro.MiniLambda(), 0, spectro.MaxiLambda, spectro.MaxiAbs);
}

// ---------------------------------------------------------------------------------------
// Range rules

qint32 TSpectre::DebutLache(qint32 lambda) const
{
    // The value is clamped to [MiniLambda, DebutMaxi], applied in that order, so DebutMaxi wins if
    // the two conflict. For example, 150 with MiniLambda 190 gives 190.
    qint32 debut = lambda;
    if (debut < spectro.MiniLambda())
        debut = spectro.MiniLambda();
    if (debut > DebutMaxi())
        debut = DebutMaxi();
    return debut;
}

qint32 TSpectre::FinLache(qint32 lambda) const
{
    // Mirrors DebutLache: the value is clamped first to MaxiLambda, then to FinMini, so FinMini
    // wins if the two conflict.
    qint32 fin = lambda;
    if (fin > spectro.MaxiLambda)
        fin = spectro.MaxiLambda;
    if (fin < FinMini())
        fin = FinMini();
    return fin;
}

bool TSpectre::BlancCouvre(qint32 debut, qint32 fin) const
{
    // True only when the baseline's range contains the whole requested range. A baseline over
    // 300–700 covers 400–600 but not 250–600.
    return blancDebut <= debut && fin <= blancFin;
}

// ---------------------------------------------------------------------------------------
// Cursor

bool TSpectre::PointCurseur(qint32& lambda, double& a) const
{
    // With no spectrum, the caller gets the cursor at 600 and false.
    if (!dataOK) {
        lambda = 600;
        return false;
    }
    // Outside the scanned range, lambda and a are left as they were, and the result is still true.
    if (lambda < spectro.DebutLambda || lambda > spectro.FinLambda)
        return true;
    // Moves right to the next measured point without passing FinLambda. With a 2 nm step from 400,
    // a cursor at 401 moves to 402. If FinLambda holds no value, a can still be NaN.
    while (lambda < spectro.FinLambda && DansVecteur(lambda) && std::isnan(Graphe.valeurY[lambda]))
        ++lambda;
    a = DansVecteur(lambda) ? Graphe.valeurY[lambda] : PasDeValeur();
    return true;
}

// ---------------------------------------------------------------------------------------
// Scans

void TSpectre::DemarreBlanc(qint32 debut, qint32 fin)
{
    const qint32 pas = spectro.pasLambda;
    // Both ends are rounded down to a multiple of the step, and the start never goes below
    // MiniLambda. With a 5 nm step, 403–698 becomes 400–695. An end above MaxiLambda becomes one
    // step below it.
    debut = std::max(pas * (debut / pas), spectro.MiniLambda());
    fin = pas * (fin / pas);
    if (fin > spectro.MaxiLambda)
        fin = spectro.MaxiLambda - pas;
    spectro.DebutLambda = debut;
    spectro.FinLambda = fin;
    // The fields bound the values: the range scanned is the one they then show.
    vue.MontreBornes(debut, fin);
    DemarreBalayage(lLigneBase);
    vue.MajActions();
    vue.Redessine();
}

void TSpectre::DemarreSpectre(qint32 debut, qint32 fin)
{
    // The old curve is wiped to NaN and its unsaved flag is cleared, so the display shows only the
    // new scan's points.
    SauvegardeAfaire = false;
    dataOK = false;
    for (qint32 l = spectro.MiniLambda(); l <= spectro.MaxiLambda && DansVecteur(l); ++l)
        Graphe.valeurY[l] = PasDeValeur();
    // The y axis returns to the instrument's maximum until FinSpectre rescales it.
    Graphe.mondeY.maxi = spectro.MaxiAbs;
    vue.Redessine();
    spectro.DebutLambda = debut;
    spectro.FinLambda = fin;
    DemarreBalayage(lSpectre);
    vue.MajActions();
}

void TSpectre::DemarreBalayage(Tlecture attendu)
{
    // If the link refuses to start, the actions are refreshed and the exception goes on to the
    // caller. Tracking is then never started.
    try {
        liaison.DemarreBalayage(attendu, spectro.Scan());
    } catch (...) {
        vue.MajActions();
        throw;
    }
    // Tracking starts at DebutLambda with the current step, and only after the link has accepted
    // the start.
    SuiviBalayage.Demarre(spectro.DebutLambda, spectro.pasLambda);
    vue.BalayageDemarre();
}

bool TSpectre::PointSuivant(const QByteArray& ligne)
{
    qint32 l = 0;
    qint32 intensite = 0;
    // A line SuiviBalayage rejects leaves the current wavelength and intensity unchanged.
    if (!SuiviBalayage.Accepte(ligne, l, intensite))
        return false;
    spectro.LambdaCourante = l;
    spectro.AbsIntCourante = intensite;
    return true;
}

qint32 TSpectre::Pourcentage(qint32 lambda) const
{
    const qint32 debut = spectro.DebutLambda;
    // Gives the share of the range covered, clamped to 0–100. The divisor is at least 1, so a
    // one-point range cannot divide by zero. For 400–700 at 550: 150·100/300 = 50.
    return std::clamp((lambda - debut) * 100 / std::max(spectro.FinLambda - debut, 1), 0, 100);
}

void TSpectre::PremierPointBlanc()
{
    for (qint32 l = std::max(spectro.DebutLambda, 0); l <= spectro.FinLambda && DansVecteur(l); ++l)
        spectro.AbsBlanc[l] = 0;
    // Anchor at the low end of the instrument's range.
    spectro.AbsBlanc[spectro.MiniLambda()] = spectro.AbsIntCourante;
}

void TSpectre::LigneBlanc(const QByteArray& ligne)
{
    if (!PointSuivant(ligne))
        return;
    // The old baseline over the range is cleared only once the first point of the new one has
    // actually arrived.
    if (SuiviBalayage.PointsRecus() == 1)
        PremierPointBlanc();
    const qint32 l = spectro.LambdaCourante;
    spectro.AbsBlanc[l] = spectro.AbsIntCourante;
    vue.Affiche(QStringLiteral("λ%1 nm").arg(l), QStringLiteral("A=0"));
    vue.Avancement(Pourcentage(l));
    if (l >= spectro.FinLambda) {
        Dialogues().Bip();
        // The last intensity is also stored at MaxiLambda, anchoring the high end as
        // PremierPointBlanc anchors the low one.
        spectro.AbsBlanc[spectro.MaxiLambda] = spectro.AbsIntCourante;
        NoteBlanc();
        liaison.FinBalayage();
        vue.MajActions();
        vue.Redessine();
        FinBalayage();
    }
}

void TSpectre::LigneSpectre(const QByteArray& ligne)
{
    if (!PointSuivant(ligne))
        return;
    // SetAbsLambda sets AbsCourante, which is stored at the point's wavelength.
    spectro.SetAbsLambda();
    const qint32 l = spectro.LambdaCourante;
    Graphe.valeurY[l] = spectro.AbsCourante;
    vue.Affiche(QStringLiteral("λ%1 nm").arg(l), QStringLiteral("A=") + spectro.StrAbs(spectro.AbsCourante));
    vue.Avancement(Pourcentage(l));
    vue.Redessine();
    // The link is closed first, then FinSpectre decides whether the curve counts as data.
    if (l >= spectro.FinLambda) {
        Dialogues().Bip();
        liaison.FinBalayage();
        FinSpectre();
        vue.BalayageFini();
        vue.MajActions();
        AnnonceIllisibles();
    }
}

void TSpectre::FinSpectre()
{
    const qint32 d = spectro.FinLambda - spectro.DebutLambda;
    // A usable spectrum must span more than 16 nm. For 400–416, d = 16, so the spectrum is neither
    // data nor something to save, and the y axis is not rescaled.
    dataOK = d > 16;
    SauvegardeAfaire = d > 16;
    if (d > 16) {
        Graphe.mondeY.maxi = Graphe.MaxiY();
        vue.SpectreTermine();
    }
    vue.Redessine();
}

void TSpectre::NoteBlanc()
{
    blancFait = true;
    // Records the range and time of the baseline that BlancCouvre later checks against.
    blancDebut = spectro.DebutLambda;
    blancFin = spectro.FinLambda;
    blancDate = QDateTime::currentDateTime();
}

void TSpectre::FinBalayage()
{
    vue.BalayageFini();
    AnnonceIllisibles();
}

void TSpectre::AnnonceIllisibles()
{
    if (const qint32 n = SuiviBalayage.LignesIllisibles(); n > 0)
        vue.Statut(QStringLiteral("Balayage terminé : %1").arg(TexteLignesIllisibles(n)));
}

void TSpectre::Arrete(Tlecture l)
{
    // A scan stopped before its first point changes nothing: the previous baseline stays
    // whole and the range end is not moved to a wavelength never measured.
    const bool point = SuiviBalayage.PointsRecus() > 0;
    // A stopped spectrum ends at the last wavelength received and then goes through FinSpectre, so
    // it needs more than 16 nm to count as data.
    if (l == lSpectre && point) {
        spectro.FinLambda = SuiviBalayage.DernierLambda();
        vue.MontreBornes(spectro.DebutLambda, spectro.FinLambda);
        FinSpectre();
    } else if (l == lLigneBase && point) {
        spectro.FinLambda = SuiviBalayage.DernierLambda();
        // The last intensity received becomes the high-end anchor, as in a baseline scan that runs
        // to its end.
        spectro.AbsBlanc[spectro.MaxiLambda] = SuiviBalayage.DerniereIntensite();
        vue.MontreBornes(spectro.DebutLambda, spectro.FinLambda);
        NoteBlanc();
        vue.Redessine();
    }
    // Any other reading state only ends the scan display, with no report of unreadable lines.
    if (l == lSpectre || l == lLigneBase)
        FinBalayage();
    else
        vue.BalayageFini();
}

void TSpectre::Stop()
{
    // The state is read before Arrete. While it is lConnect, the link is not stopped and the
    // actions are not refreshed.
    const Tlecture l = liaison.lecture();
    Arrete(l);
    if (l != lConnect) {
        liaison.Stop();
        vue.MajActions();
    }
}

// ---------------------------------------------------------------------------------------
// Files

bool TSpectre::ContinueSansSauver() const
{
    // Returns true without asking when nothing is left unsaved.
    return !SauvegardeAfaire
           || Dialogues().Confirme(QStringLiteral("Spectre non sauvé, on continue ?"), TDialogues::bOuiNon);
}

bool TSpectre::PeutOuvrir() const
{
    if (liaison.etatSpectre() == esEnCours) {
        // Reading a file now would mix it with the points still arriving.
        Dialogues().Message(QStringLiteral("Balayage en cours : l'arrêter avant d'ouvrir un fichier."));
        return false;
    }
    return ContinueSansSauver();
}

bool TSpectre::Ouvre(const QString& nom)
{
    TSpectreLu lu;
    QString erreur;
    if (!LitSpectre(nom, Graphe.valeurY, spectro.MiniLambda(), spectro.MaxiLambda, lu, &erreur)) {
        vue.Echec(erreur);
        return false;
    }
    // The curve and range are replaced only once the file has been read and holds at least one
    // point within the instrument's range.
    if (!ContientUnPoint(lu.y, spectro.MiniLambda(), spectro.MaxiLambda)) {
        Dialogues().Message(QStringLiteral("Aucun point de spectre lisible dans le fichier %1.")
                                .arg(QDir::toNativeSeparators(nom)));
        return false;
    }
    Graphe.valeurY = lu.y;
    spectro.DebutLambda = lu.debut;
    spectro.FinLambda = lu.fin;
    vue.Redessine();
    return true;
}

void TSpectre::Reprend(const TCourbeSpectre* courant)
{
    SauvegardeAfaire = false;
    // A null curve clears the display and marks no data. Either way, nothing is left to save.
    dataOK = courant != nullptr;
    if (!courant) {
        Graphe.valeurY.fill(PasDeValeur());
        vue.Redessine();
        return;
    }
    Graphe.valeurY = courant->y;
    spectro.DebutLambda = courant->debut;
    spectro.FinLambda = courant->fin;
    vue.Redessine();
}

bool TSpectre::Sauve(const QString& nom, const QString& dateHeure)
{
    QString erreur;
    if (!EcritSpectre(nom, dateHeure, Graphe.valeurY, spectro.DebutLambda, spectro.FinLambda, &erreur)) {
        vue.Echec(erreur);
        return false;
    }
    // The flag is cleared only after a successful write.
    SauvegardeAfaire = false;
    return true;
}

} // namespace kelvor
