#pragma once
// The Beer-Lambert series: absorbance at one wavelength against a record number, a typed
// concentration or a typed value of the user's own quantity. It decides every rule of the
// window (what is recorded, what is asked, when the calibration is redone, what the
// controls show) and leaves the drawing to the window through TVueBeer, so the whole
// measurement logic runs headless against any TAppareil.

#include "exchange/textes.h"
#include "graph/graphker.h"
#include "instrument/appareil.h"
#include "mesure/etalonnage.h"
#include "util/labutil.h"

#include <QDateTime>
#include <QString>
#include <QStringList>

#include <array>
#include <optional>
#include <vector>

namespace kelvor {

class TIniFile;
struct TBeerRelue;

// Acquisition mode; stored in the settings file by ordinal.
enum TModeAcquisition { maIncrement, maBeer, maClavier };

// A Vecteur holds 2049 values, so do the series and the unknowns.
constexpr qint32 MaxPointsBeer = 2049;

// What the controls of the window show, derived from the series' state.
struct TEtatControles
{
    bool razVisible = false;        // "Sauver" follows it
    bool defaireVisible = false;
    bool enregistreVisible = true;
    bool enregistreActif = false;
    QString enregistreCaption;
    QString enregistreHint;
    bool valeurVisible = false;     // value field and its label
    bool valeurActif = false;
    QString labelValeur;
    QString valeurHint;
    bool focusValeur = false;
    bool inconnusVisible = false;   // the calibration panel and its report follow it
    bool majActif = false;
    bool zeroActif = false;
};

// What the window does when the series asks; the series decides when.
class TVueBeer
{
public:
    virtual ~TVueBeer() = default;
    // Whole plot and both grids again (the window's paint step).
    virtual void Redessine() = 0;
    // Draws point i alone and writes its row of the measurement grid.
    virtual void AffichePoint(qint32 i) = 0;
    // Writes row j of the unknowns grid and marks unknown j on the plot.
    virtual void AfficheInconnu(qint32 j) = 0;
    // Empties the value field, writes its label, applies Controles(), gives the focus.
    virtual void MajControles() = 0;
    // Gives the value field the focus (after a refused value).
    virtual void FocusValeur() = 0;
    // Empties the value field.
    virtual void VideValeur() = 0;
    // A note shown in the window without a box (a box would reactivate the window);
    // the empty text clears it.
    virtual void Avertit(const QString& texte) = 0;
};

// Texts shown by the series.
extern const QString MsgNombreMalEcrit;         // "Nombre mal écrit"
extern const QString MsgConcentrationHorsLimite; // "Concentration supérieure à 1 mol/L !"
// No calibration line, with the reason the fit gives (TEtalonnage::raison).
QString MsgSansEtalonnage(const QString& raison);
extern const QString MsgSeriePleine;
extern const QString MsgInconnusPleins;
extern const QString MsgPasDeReponse;           // a reading that failed, nothing recorded
// A reading that failed before the window's steps were done: the step to do first.
extern const QString MsgAvantMaj;               // "MàJ" (and then "Zero/Blanc")
extern const QString MsgAvantZero;              // "Zero/Blanc"
// Input box that corrects a standard's concentration.
extern const QString TitreCorrection;           // "Corriger la concentration"
// Save dialog of the calibration report.
extern const QString TitreRapport;
extern const QString FiltreRapport;              // "Rapport tableur (*.csv)|*.csv"
// Open dialog of a data file, and the question asked first over unsaved measurements.
extern const QString TitreOuvreBeer;
extern const QString QuestionRemplaceBeer;
// Before the first unknown against a calibration opened from a file or an experiment.
extern const QString MsgBlancDuJour;

// Characters the value field lets through; every other typed character is dropped.
bool CaractereValeurAdmis(QChar c);

// Values the mode dialog shows when it opens.
struct TChampsModeBeer
{
    TModeAcquisition mode = maIncrement;
    QString nom;
    QString unite;
    QString signif;
    QString mini;
    QString maxi;
    QString maxBeer;
    TAjustement ajustement = ajRapportSommes;
};

// The series as an experiment file keeps it.
// A point of the series; exclu: measured but left out of the fit by the user.
struct TEtalonExp
{
    double c = 0;
    double a = 0;
    bool exclu = false;
    bool operator==(const TEtalonExp&) const = default;
};

struct TSerieBeerExp
{
    TModeAcquisition mode = maIncrement;
    // The quantity on the horizontal axis: nom is its symbol ("c"), unite its unit,
    // signif its name ("concentration").
    TVariable grandeur{QStringLiteral("c"), QStringLiteral("mol/L"), QString()};
    qint32 lambda = 0; // nm, 0 when never set
    std::vector<TEtalonExp> etalons;
    std::vector<double> inconnus; // absorbances of the unknowns
    TAjustement ajustement = ajRapportSommes;
    QDateTime dateEtalons; // when the standards were measured
    bool operator==(const TSerieBeerExp&) const = default;
};

// A series read from a data file, as the window holds it: the mode from the axis (record
// numbers, the concentration, or the user's quantity), the fit given (the files do not
// hold it), the standards' day from the file's date when it can be read, no wavelength.
TSerieBeerExp SerieBeerLue(const TBeerRelue& lue, TAjustement ajustement);
// The calibration of a saved series, the excluded standards left out.
TEtalonnage EtalonnageExp(const TSerieBeerExp& serie);

// Default real-to-text conversion of the dialogs: up to 15 significant digits, the
// locale's decimal separator.
QString ReelToStrDefaut(double x);

class TSerieBeer
{
public:
    explicit TSerieBeer(TAppareil& appareil, TVueBeer* vue = nullptr);
    // The names below refer into the graph.
    TSerieBeer(const TSerieBeer&) = delete;
    TSerieBeer& operator=(const TSerieBeer&) = delete;

    void SetVue(TVueBeer* vue) { vue_ = vue; }
    TAppareil& Appareil() const { return appareil_; }

    // The series and its axes live in the graph the window draws.
    Tgraphe Graphe;
    Vecteur& valeurX = Graphe.valeurX;
    Vecteur& valeurY = Graphe.valeurY;
    qint32& NbrePoints = Graphe.NbrePoints;
    Tmonde& abscisse = Graphe.mondeX;       // texts and range of each axis
    Tmonde& absorbance = Graphe.mondeY;

    TModeAcquisition ModeAcq = maIncrement;
    double valeurClavier = 0;
    qint32 Lambda = 0;              // nm, where the last MàJ set the instrument; 0 before
    double pente = 0;               // absorbance per unit of concentration, 0 = none
    double ordonnee = 0;            // absorbance at zero concentration; 0 but for an affine fit
    TAjustement Ajustement = ajRapportSommes;
    Vecteur AbsCalc{};
    Vecteur ConcCalc{};
    qint32 NbreCalc = 0;
    bool DernierPointCalc = false;
    double concMax = 0.1;           // mol/L
    bool DejaSauve = true;
    QString NomFichierData;
    QString NomRapport;             // last name chosen for the calibration report
    // The wavelength field was changed and the instrument not moved there yet: "MàJ" is
    // offered and "Zero/Blanc" withheld until it is clicked.
    bool LambdaEnAttente = true;
    // Set by the same change; "Enregistrer" comes back with the next refresh of the
    // controls (every activation of the window), "MàJ", "Zero/Blanc" or "Défaire".
    bool EnregistreSuspendu = true;
    // "Zero/Blanc" was read since the last "MàJ": a reading that fails without it says so.
    bool BlancFait = false;
    // Measurements recorded since the series last left the window (sent, copied or
    // written): closing the window keeps them, quitting the program loses them.
    bool NonSauve = false;
    // When the first point of the series was recorded (invalid before, or unknown).
    QDateTime DateEtalons;
    // The wavelength in the window's field (nm), remembered between sessions; the window
    // keeps it in step with the field.
    qint32 LambdaChoisie = 500;
    // A calibration opened from an experiment or a file: unknowns are measured against it
    // once the instrument is set and a blank of the day is taken. Its wavelength, when the
    // source held it.
    bool Reprise = false;
    std::optional<qint32> LambdaEtalonnage;

    // Save destinations, mutually exclusive.
    bool SauveKurvalis = true;
    bool SauveClip = false;
    bool SauveFichier = false;
    void ChoisitDestination(int item);  // 0 Kurvalis, 1 clipboard, 2 file

    // True while an exchange with the instrument is under way (ours or another window's);
    // commands that read the instrument or change the series are refused meanwhile.
    bool Occupe() const;

    // Space bar or "Enregistrer" / "Concentration ?".
    void Enregistre();
    // Enter in the value field.
    void ValideValeur(const QString& texte);
    // Records (valeurClavier, absorbance read now).
    void AjoutePoint();
    // Line of the chosen fit through the qualifying points; recomputes the unknowns.
    // False when no line with a positive slope exists (pente is then 0).
    bool Recalibre();
    // The calibration of the series as it stands: fit, figures, unknowns with their
    // uncertainties, warnings (meaningful in maBeer).
    TEtalonnage Etalonnage() const;
    void Defaire();
    void RaZ();

    // Standard i of the concentration mode can be struck out, read again or corrected
    // (it exists and no exchange is under way).
    bool EtalonModifiable(qint32 i) const;
    // Struck out, standard i stays in the series, its grid, files, clipboard and
    // messages, but takes no part in the calibration; a new point is never struck out.
    bool Exclu(qint32 i) const;
    void Exclut(qint32 i, bool exclu);
    // Reads standard i's absorbance again, at the same concentration, the way a typed
    // concentration is read; a failed reading leaves it as it was.
    void MesureEtalon(qint32 i);
    // Asks for standard i's concentration, checked as a typed one; true when changed.
    bool CorrigeEtalon(qint32 i);
    // After the mode dialog closed: clears the series when the mode changed.
    void ApresChoixMode(TModeAcquisition avant);
    // On every activation of the window, after a mode change and after "RàZ".
    void InitAttente();
    TEtatControles Controles() const;

    // Shows a saved series as finished data in place of the series (saved, nothing
    // pending): standards with their exclusions, unknowns, axis texts, fit, wavelength.
    void Reprend(const TSerieBeerExp& serie);
    // "Ouvrir...": asks first over unsaved measurements, then the open dialog; a file
    // that cannot be read says why and changes nothing. True when a series was read.
    bool Ouvre();
    // A reopened calibration waits for the blank of the day before its first unknown.
    bool BlancDuJourAttendu() const { return Reprise && !BlancFait; }
    // Lines the calibration panel adds for a reopened calibration: the standards' day,
    // the wavelength check, the blank of the day.
    QStringList TexteReprise() const;

    // Wavelength field changed / "MàJ" / "Zero/Blanc".
    void LambdaChange();
    void MajLambda(qint32 lambda);
    void Zero();

    // Axis maxima that never shrink, raised to the series; true when one moved.
    bool AjusteAxes();
    // Removes the points below zero, closing the gaps. Returns the number removed.
    qint32 RetireNegatifs();
    // Ends of the calibration segment: from zero concentration (or from where the line
    // crosses A = 0), to the abscissa maximum clipped at the top of the plot. False when
    // no segment is drawn.
    bool DebutDroiteEtalonnage(double& x, double& y) const;
    bool FinDroiteEtalonnage(double& x, double& y) const;

    // Questions asked before recording a value outside the expected range.
    QString QuestionConcMax(double v) const;
    QString QuestionClavier(double v) const;

    // The mode dialog: its fields on opening, and OK.
    TChampsModeBeer ChampsModeDlg() const;
    void AppliqueModeDlg(const TChampsModeBeer& choix);

    // Clipboard block and file lines.
    QStringList BlocPressePapier(const QString& executable, const QString& dateHeure,
                                 const TValeursConstante& c) const;
    QStringList LignesFichier(const QString& nom, const QString& executable,
                              const QString& dateHeure) const;
    // Save dialog and file; a failed write says so and leaves DejaSauve as it was.
    bool SauveDansFichier();
    // Save dialog and the calibration report as CSV; ".csv" is added to a name typed
    // without extension. A failed write says so.
    bool SauveRapport();

    // Closing: true when "Sauvegarde" must be asked.
    bool DemandeSauvegarde() const;
    // Quitting the program now would lose measurements.
    bool MesuresNonSauvees() const { return NonSauve && (NbrePoints > 0 || NbreCalc > 0); }
    // The series has been sent, copied or written.
    void MarqueSauvee();

    // Settings ("Save" and "Beer" sections); a range or limit the plot cannot use is set right.
    // The wavelength ("Lambda") is read only where a file holds it.
    void LitReglages(const TIniFile& ini);
    void EcritReglages(TIniFile& ini) const;

private:
    struct Occupation;
    bool Mesure(double& a);
    // The checks of a typed value, with their boxes; true with v when it can be used.
    // The concentration mode may widen its axis, the keyboard mode its range, on a yes.
    bool ValeurAdmise(const QString& texte, double& v);
    // A standard changed in place: drops points below zero, fits again, redraws.
    void EtalonChange();
    // Without an instrument nothing that reads it is offered; the hints say why.
    static void HorsLigne(TEtatControles& e);
    // An empty series, nothing reopened.
    void Vide();
    // The axes of a series just reopened.
    void AxesRepris();
    // Measurements changed: unsaved, and no longer the file they were read from.
    void Modifie();
    void OublieFichier();
    // A new first point starts the day of the standards.
    void NouveauPoint(qint32 i);
    // Why a reading failed, as the window says it.
    QString RaisonEchec() const;
    // After a completed reading entered the series: drops points below zero, fits the
    // axes, and redraws when they (or redessine) changed more than the new point.
    void ApresLecture(bool redessine);
    // Axes fitted to the series, then the whole plot and grids again. Painting itself
    // never changes the series.
    void Redessine();
    // Lifts the suspension of "Enregistrer" and has the window refresh its controls.
    void MajControles();
    // Error box of a file that could not be written.
    static void ErreurEcriture(const QString& nom, const QString& erreur);

    TAppareil& appareil_;
    TVueBeer* vue_ = nullptr;
    bool enCours_ = false;
    std::array<bool, MaxPointsBeer> exclus_{};
    // The date text and program of the file the series was read from, written again
    // while the series is unchanged so that saving it gives the same bytes.
    QString dateHeureLue_;
    QString executableLu_;
};

// The series as the Beer-Lambert window holds it: records or standards, unknowns (in the
// concentration mode) with the standards left out of the fit, axis texts, wavelength,
// fit. The date is the caller's to set.
TSerieBeerExp SerieBeerExp(const TSerieBeer& serie);

// Over a graph just drawn with the series: the struck-out standards, the calibration line
// and the unknowns of the concentration mode, the same on the screen, in images and on
// paper.
void TraceEtalonnage(TCanevas& canevas, const Tgraphe& g, const TSerieBeer& serie);

} // namespace kelvor
