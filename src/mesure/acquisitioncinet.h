#pragma once
// The sampling of a kinetics run: an alarm on the clock in use falls due at each point
// of the run's grid, the instrument is asked for an absorbance, the reading is stored
// in the run and written to the crash journal, and a view is told what to show. The
// window only draws and shows what its view hears.

#include "instrument/appareil.h"
#include "mesure/cinetique.h"
#include "mesure/journalcinet.h"

#include <QDateTime>
#include <QString>

#include <memory>

namespace kelvor {

class TMinuterie;

// What the sampling tells the screen.
class TVueAcquisitionCinet
{
public:
    virtual ~TVueAcquisitionCinet() = default;
    // A reading is asked of the instrument (the reading light), and its exchange is over.
    virtual void LectureCommence() = 0;
    virtual void LectureFinie() = 0;
    // Point n of the run's graph was just stored.
    virtual void PointAjoute(qint32 n) = 0;
    // The run is over: past its duration, or its tables full (plein).
    virtual void RunTermine(bool plein) = 0;
    // A failure to report: a reading's (once per run) or the journal's (once per run).
    virtual void Message(const QString& texte) = 0;
};

class TAcquisitionCinet
{
public:
    TAcquisitionCinet(TAppareil& appareil, TCinetique& run, TVueAcquisitionCinet& vue,
                      const QString& cheminJournal = NomJournalCinet());
    ~TAcquisitionCinet();
    TAcquisitionCinet(const TAcquisitionCinet&) = delete;
    TAcquisitionCinet& operator=(const TAcquisitionCinet&) = delete;

    // A new run: its clock starts and its journal begins. The first reading is taken by
    // LectureDue once the run is eaEnCours.
    void Demarre(const QDateTime& debut, qint32 lambda);
    // The run held is given up (discarded, or replaced by one measured elsewhere): a
    // reading still under way is not stored in it, and nothing more falls due.
    void Abandonne();
    // Nothing falls due until the next Arme.
    void Arrete();
    // The next reading falls due at the run's next grid time (only while eaEnCours).
    void Arme();
    // The pace changed: a running grid goes on at the new one, unless a reading is under
    // way (it arms the next one itself when it is over).
    void SuitLeRythme();
    // A due time: takes the reading, never early, never inside another exchange.
    void LectureDue();

    // An alarm is set, and its delay when it was set (ms).
    bool Armee() const { return armee_; }
    qint64 DelaiArme() const { return delai_; }
    // Counts the runs begun or given up: a reading or a marker keeps the one it was for.
    quint64 Numero() const { return numero_; }

    // The crash journal of the running run.
    TJournalCinet& Journal() { return journal_; }
    const TJournalCinet& Journal() const { return journal_; }
    // What the running run records besides its readings, when its journal is open.
    void NoteRepere(qint32 instant, const QString& texte);
    void NoteReglages();
    void NoteDivision();

private:
    void Lit();
    void Stocke(double a, qint32 instant);
    // A journal write that failed is reported once per run.
    void JournalEcrit(bool ok);

    TAppareil& appareil_;
    TCinetique& run_;
    TVueAcquisitionCinet& vue_;
    TJournalCinet journal_;
    std::unique_ptr<TMinuterie> minuterie_;
    bool armee_ = false;
    qint64 delai_ = 0;
    bool lectureEnCours_ = false;
    quint64 numero_ = 0;
    bool erreurSignalee_ = false;
    bool journalSignale_ = false;
};

} // namespace kelvor
