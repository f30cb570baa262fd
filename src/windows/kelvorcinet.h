#pragma once
// The kinetics window: absorbance at one wavelength read every Δt seconds and drawn
// against time, with labelled time markers, then saved, copied or sent. The run's
// decisions live in mesure/cinetique, its sampling in mesure/acquisitioncinet and the
// controls in the panels of windows/panneaucinet; this class connects them and draws
// and shows what the sampling tells it.

#include "exchange/textes.h"
#include "graph/canevas.h"
#include "graph/graphker.h"
#include "graph/imprimante.h"
#include "instrument/appareil.h"
#include "mesure/acquisitioncinet.h"
#include "mesure/analysecinet.h"
#include "mesure/cinetique.h"
#include "mesure/experience.h"
#include "windows/communs.h"

#include <QDateTime>
#include <QImage>
#include <QWidget>

#include <deque>
#include <functional>

class QStatusBar;

namespace kelvor {

class TBarreCinet;
class TFormDDE;
class TGrandsBoutons;
class TPanneauAnalyseCinet;
class TReglagesCinet;

class TCinetiqueForm : public QWidget, public TPartieExperience, public TVueAcquisitionCinet
{
    Q_OBJECT

public:
    explicit TCinetiqueForm(TAppareil& appareil, QWidget* parent = nullptr);
    ~TCinetiqueForm() override;

    // Set by the main window after creation: the companion conversations and, through
    // them, the parameter dialog. Without it "vers Kurvalis" has nothing to send with.
    TFormDDE* FormDDE = nullptr;
    // Once FormDDE is set: "Sauver" starts on "vers fichier" where there is no companion.
    void DestinationSansKurvalis();

    // The run: its settings, state and graph.
    TCinetique Cinetique;
    // Its sampling: the alarm, the readings, the crash journal.
    TAcquisitionCinet Acquisition;

    // A run measured since the last save or send was saved or sent.
    bool DejaSauve() const { return dejaSauve_; }
    // The last data file written, and whether it was in the companion's format.
    const QString& NomFichierData() const { return nomFichierData_; }
    bool FormatKV3() const { return formatKV3_; }
    // Rate-law analysis of a finished run, and its linearised view of the span analysed.
    const TAnalyseCinet& Analyse() const { return analyse_; }
    const Tgraphe& GrapheLineaire() const { return grapheLineaire_; }

    TEtatAcquisition EtatAcq() const { return Cinetique.EtatAcq; }

    void FormCreate();
    void FormClose();
    // A run measured or under way that was neither saved nor sent.
    bool TravailNonSauve() const override;
    // The run held (with the span analysed and the A∞ choice), and the last run of an
    // experiment shown as a finished one, analysed as it was.
    void Range(TExperience& e) const override;
    void Reprend(const TExperience& e) override;
    void SetEtatAcq(TEtatAcquisition etat);
    void InitAttente();
    void MajNbreMax();

    void LambdaBtnClick();
    void ZeroBtnClick();
    void ZeroBtnBisClick();
    void StartBtnClick();
    void StopBtnClick();
    void ResetBtnClick();
    void RepereBtnClick();
    void PrintBtnClick();
    void ExitItemClick();
    void LambdaSEChange();
    void DeltatSBUpClick();
    void DeltatSBDownClick();
    void DureeEditExit();
    void DureeSpinUpClick();
    void DureeSpinDownClick();
    void OscilloPaint();
    // The graph shown (linear view or not).
    Tgraphe& GrapheMontre();
    // g (the graph shown, or a copy of it) laid out on rect and drawn there; throws
    // EErreurCalcul like Tgraphe::Draw.
    void DessineGraphe(TCanevas& canevas, const TRectangle& rect, Tgraphe& g);
    // The graph shown with its fit, for images and printing.
    TDessin Dessin();
    // What the graph shows, for screen readers: at each repaint and each new point.
    void DecritGraphe();

    // Saving (the three destinations).
    void SaveBtnClick();
    void KurvalisMClick(QAction* item);
    void SauveFichier();
    // Reads a run's .kv3 or .txt file back as a finished run (after asking when the run
    // held is not saved).
    void OuvrirClick();
    // The run as a text block on the clipboard, and to Kurvalis when envoyer.
    void CopieDonnees(bool envoyer);

    // Analysis.
    void Analyser();
    // A span chosen on the graph (a mouse drag), in seconds.
    void SelectionneTemps(double t1, double t2);
    void ExporteCsvClick();
    void CopieAnalyseClick();
    // The run as it stands, for the spreadsheet file.
    TRunCinetique RunCourant() const;

    // Recovery: offered once, when the window is first shown.
    void ProposeRecuperation();
    void Restaure(const TRunCinetique& run);

    // Shown when a run fills the tables before its duration is over.
    static const QString MessageTablePleine;

protected:
    bool event(QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* objet, QEvent* event) override;

private:
    // What the sampling tells the screen.
    void LectureCommence() override;
    void LectureFinie() override;
    void PointAjoute(qint32 n) override;
    void RunTermine(bool plein) override;
    void Message(const QString& texte) override;

    void Construit();
    void Relie();
    // The controls that talk to the instrument follow whether one answers.
    void MajEnLigne();
    void AfficheDuree();
    ListeReperes Reperes() const;
    // Marker boxes asked for during an exchange open once it is over.
    void ApresEchange();
    void OuvreReperes();
    // Refills the span list for a newly finished run and analyses it.
    void MajPanneauAnalyse();
    // The span the analysis is made on: the item chosen in the span list.
    TPlageExp PlageChoisie() const;
    // Chooses the span t1..t2 (an item of the list, or a dragged span) and analyses it.
    void ChoisitPlage(const TPlageExp& plage);
    // A run measured elsewhere (a journal, a file, an experiment) shown as finished in
    // place of the one held, whose journal goes.
    void AfficheRunTermine(const TRunCinetique& run);
    // Δt as a run read back knows it: none when its file did not hold it.
    void MontreDeltat(std::optional<quint16> deltat);
    void AfficheRelue(const TCinetiqueRelue& lu, const QString& nom);
    // The wavelength of the run held, 0 when unknown.
    qint32 LambdaRun() const;
    // The heading of a data file written in this session.
    TEnteteCinetique EnteteCourante() const;
    void PrepareLineaire();
    bool VueLineaire() const;
    // The fitted curve of a finished run, on g (the graph shown, or a copy of it).
    void TraceAnalyse(TCanevas& canevas, Tgraphe& g);
    bool GlisseSouris(QEvent* event);
    void SupprimeJournal();

    TAppareil& appareil_;
    TCanevasQt canevas_;
    TBarreCinet* barre_ = nullptr;
    TReglagesCinet* reglages_ = nullptr;
    TGrandsBoutons* grands_ = nullptr;
    TZoneImage* oscillo_ = nullptr;
    TPanneauAnalyseCinet* panneauAnalyse_ = nullptr;
    QStatusBar* barreEtat_ = nullptr;

    bool dejaSauve_ = false;
    QString nomFichierData_;
    bool formatKV3_ = false;
    TAnalyseCinet analyse_;
    Tgraphe grapheLineaire_;
    struct TRepereDemande
    {
        quint64 run;
        qint32 instant;     // seconds at the click
    };
    std::deque<TRepereDemande> reperesEnAttente_;
    bool saisieOuverte_ = false;
    QDateTime debutRun_;
    bool recuperationVue_ = false;
    bool restaure_ = false;         // the run came back from a journal
    bool autreSession_ = false;     // the run was measured in another session: no blank made yet
    std::vector<TRunExp> runsPrecedents_;   // the runs of an experiment before the one shown
    bool lambdaInconnue_ = false;   // a run read back from a file that does not hold it
    bool deltatInconnu_ = false;    // the same for Δt
    // A run read back from a file is written again with the file's heading.
    std::optional<TEnteteCinetique> enteteRelue_;
    QList<TPlageProposee> plages_;
    TPlage plage_;                  // points of the span analysed
    TSerieLineaire serie_;
    double selT1_ = 0, selT2_ = 0;  // span dragged on the graph (last item of the span list)
    bool selection_ = false;
    qint32 glisseDebut_ = -1;       // pixel where a drag began, -1 when none
    qint32 glisseFin_ = -1;
};

} // namespace kelvor
