#pragma once
// The experiment file (.kelvor): everything the three measurement windows hold, saved
// together so that a class calibrates one day and measures its unknowns the next, or a
// student analyses a kinetics run at home. A versioned JSON document; its layout and the
// version rules are in docs/format-experience.md.
//
// TExperience is plain data, with conversions from and to the models where they are
// direct. EcritExperience writes it atomically (the previous file stays whole until the
// new one is complete), with a stable layout: saving what was opened gives the same
// bytes. LitExperience refuses, with a French message and nothing partial, any file that
// is not a complete, consistent experiment of a version it knows.
#include "exchange/relecture.h"
#include "exchange/textes.h"
#include "instrument/cfgspect.h"
#include "mesure/beer.h"
#include "mesure/etalonnage.h"
#include "mesure/runcinet.h"
#include "mesure/superposition.h"

#include <QDateTime>
#include <QString>
#include <optional>
#include <vector>

namespace kelvor {

// Version this program writes; it reads this one and every earlier one.
constexpr qint32 VersionExperience = 1;
// Largest experiment file opened (the largest one the program can write weighs a few MB).
constexpr qint64 TailleMaxiExperience = 64LL << 20;
extern const QString ExtensionExperience; // "kelvor"

// A spectrum: one absorbance per wavelength debut, debut + pas, ... fin (nm); NaN where
// the scan gave no value (a scan stopped early).
struct TSpectreExp
{
    QString nom;
    qint32 debut = 0;
    qint32 fin = 0;
    qint32 pas = 1;
    std::vector<double> abs;
    bool visible = true;
    bool operator==(const TSpectreExp&) const = default;
};

// Dates are local; one the program does not know is an invalid QDateTime (left out of
// the file).

// The baseline the absorbances are read against: its range and when it was scanned.
struct TBlancExp
{
    qint32 debut = 0;
    qint32 fin = 0;
    QDateTime date;
    bool operator==(const TBlancExp&) const = default;
};

// The span of a run the rate-law analysis was made on.
struct TPlageExp
{
    double t1 = 0;
    double t2 = 0;
    bool operator==(const TPlageExp&) const = default;
};

struct TRunExp
{
    QDateTime debut;       // local date and time of the start
    qint32 lambda = 0;     // nm
    std::optional<quint16> deltat = 3; // s; none for a run read back from a data file
    quint16 duree = 120;   // s
    std::vector<double> t; // elapsed seconds
    std::vector<double> a; // absorbances, as many as t
    ListeReperes reperes;
    std::optional<TPlageExp> plage; // none: never analysed
    bool aInfNul = false;           // "A∞ fixé à 0"
    bool operator==(const TRunExp&) const = default;
};

struct TExperience
{
    TKelvor variante = k5100;
    TValeursConstante parametres;
    std::optional<TSpectreExp> spectreCourant;
    std::vector<TSpectreExp> spectresGardes; // at most TSuperposition::NbreMaxi − 1
    std::optional<TBlancExp> blanc;
    std::vector<TRunExp> cinetiques;
    TSerieBeerExp beer;
    bool operator==(const TExperience&) const = default;
};

// A measurement window's share of an experiment: the main window saves and reopens the
// whole experiment through the windows that implement it.
class TPartieExperience
{
public:
    virtual ~TPartieExperience() = default;
    // Puts what the window holds into e (its own fields only).
    virtual void Range(TExperience& e) const = 0;
    // Shows what e holds for this window in place of what it held (the caller asked the
    // user first); the data then count as saved.
    virtual void Reprend(const TExperience& e) = 0;
    // Work measured or changed that was neither saved nor sent.
    virtual bool TravailNonSauve() const = 0;
};

// --- Conversions ---
// A spectrum of the graph, read on the scan's grid of step pas (from the instrument).
TSpectreExp SpectreExp(const TCourbeSpectre& courbe, qint32 pas);
// Back to a curve (name, values by wavelength, range, visibility; the colour and dash
// are the superposition's to give).
TCourbeSpectre CourbeSpectre(const TSpectreExp& s);
// A finished run (its analysis span and choice are the window's: set them after).
TRunExp RunExp(const TRunCinetique& run);
TRunCinetique RunCinetique(const TRunExp& run);

// The spectra of the graph into an experiment (the current one, then the kept ones),
// each on its own grid.
void RangeSpectres(const TSuperposition& s, qint32 pasDefaut, TExperience& e);
// The spectra of an experiment in place of those of s.
void ReprendSpectres(const TExperience& e, TSuperposition& s);

// --- Files ---
// The document's bytes, and the experiment they hold (or why none).
QByteArray OctetsExperience(const TExperience& e);
TResultat<TExperience> LitExperienceOctets(const QByteArray& octets, const QString& nom);
// Writes only what LitExperience takes back: an experiment it would refuse (a value out
// of range, NaN among a run's points) is not written, and erreur says why in French.
// Through EcritFichierOctets: the bytes go to a temporary file that replaces the old one
// once complete (only a folder where no temporary file can be made is written in place).
// False with the system's message in erreur when the file could not be written; the
// file that was there is then untouched.
bool EcritExperience(const QString& nom, const TExperience& e, QString* erreur = nullptr);
TResultat<TExperience> LitExperience(const QString& nom);

} // namespace kelvor
