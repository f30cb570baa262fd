#include "mesure/acquisitioncinet.h"

#include "util/horloge.h"

#include <climits>
#include <cmath>
#include <exception>

namespace kelvor {

TAcquisitionCinet::TAcquisitionCinet(TAppareil& appareil, TCinetique& run,
                                     TVueAcquisitionCinet& vue, const QString& cheminJournal)
    : appareil_(appareil), run_(run), vue_(vue), journal_(cheminJournal),
      minuterie_(Horloge().Minuterie())
{
    minuterie_->Echu = [this] {
        // An alarm stopped meanwhile may still ring once: it is not a due time.
        if (!armee_)
            return;
        armee_ = false;
        LectureDue();
    };
}

TAcquisitionCinet::~TAcquisitionCinet() = default;

void TAcquisitionCinet::Demarre(const QDateTime& debut, qint32 lambda)
{
    ++numero_;
    erreurSignalee_ = false;
    journalSignale_ = false;
    run_.Demarre();
    JournalEcrit(journal_.Commence(debut, lambda, run_.DeltatMesure, run_.DureeMesure));
}

void TAcquisitionCinet::Abandonne()
{
    ++numero_;
    Arrete();
}

void TAcquisitionCinet::Arrete()
{
    armee_ = false;
}

void TAcquisitionCinet::Arme()
{
    if (run_.EtatAcq != eaEnCours)
        return;
    // One alarm re-set to each due time: a periodic one would drift or come early.
    delai_ = std::min<qint64>(run_.MsAvantLecture(), INT_MAX);
    armee_ = true;
    minuterie_->Demarre(delai_);
}

void TAcquisitionCinet::SuitLeRythme()
{
    if (!lectureEnCours_)
        Arme();
}

void TAcquisitionCinet::LectureDue()
{
    if (run_.EtatAcq != eaEnCours || lectureEnCours_)
        return;
    // Never early: a call that comes before the due time waits for the rest.
    if (run_.MsAvantLecture() > 0) {
        Arme();
        return;
    }
    Lit();
}

void TAcquisitionCinet::Lit()
{
    const qint32 instant = run_.LectureDemandee();
    // A due time that finds another exchange under way is skipped, never nested.
    if (appareil_.EchangeEnCours()) {
        Arme();
        return;
    }
    lectureEnCours_ = true;
    const quint64 numero = numero_;
    vue_.LectureCommence();
    double a = PasDeValeur();
    QString erreur;
    try {
        a = appareil_.getAbsorbance();
    } catch (const std::exception& e) {
        // Reported once per run: the next readings would otherwise pile up boxes.
        if (!erreurSignalee_) {
            erreurSignalee_ = true;
            erreur = QString::fromUtf8(e.what());
        }
    }
    lectureEnCours_ = false;
    vue_.LectureFinie();
    // A run discarded (RàZ, a short Stop) or restarted while waiting does not get a
    // reading taken for the one before; a run stopped and kept does.
    if (numero == numero_)
        Stocke(a, instant);
    Arme();
    if (!erreur.isEmpty())
        vue_.Message(erreur);
}

void TAcquisitionCinet::Stocke(double a, qint32 instant)
{
    const qint32 n = run_.Graphe.NbrePoints;
    const TCinetique::TAjout r = run_.AjoutePoint(a, instant);
    if (r == TCinetique::ajIgnore)
        return;
    if (journal_.EstOuvert())
        JournalEcrit(journal_.AjoutePoint(n, run_.Graphe.valeurX[n], run_.Graphe.valeurY[n]));
    vue_.PointAjoute(n);
    if (r == TCinetique::ajTermine || r == TCinetique::ajPlein)
        vue_.RunTermine(r == TCinetique::ajPlein);
}

void TAcquisitionCinet::NoteRepere(qint32 instant, const QString& texte)
{
    if (journal_.EstOuvert())
        JournalEcrit(journal_.AjouteRepere(instant, texte));
}

void TAcquisitionCinet::NoteReglages()
{
    if (run_.EtatAcq == eaEnCours && journal_.EstOuvert())
        JournalEcrit(journal_.AjouteReglages(run_.DeltatMesure, run_.DureeMesure));
}

void TAcquisitionCinet::NoteDivision()
{
    if (journal_.EstOuvert())
        JournalEcrit(journal_.AjouteDivision());
}

void TAcquisitionCinet::JournalEcrit(bool ok)
{
    if (ok || journalSignale_)
        return;
    journalSignale_ = true;
    vue_.Message(QStringLiteral("Le fichier de récupération ne peut être écrit (%1) : "
                                "l'acquisition continue sans lui.")
                     .arg(journal_.Erreur()));
}

} // namespace kelvor
