#pragma once
// Several spectra on the same axes: the current one (the last scan, or a file opened in
// its place), drawn in the colours of its wavelengths, and up to seven others kept from
// earlier scans or added from files, each in its own colour and dash. Any of them can be
// hidden or removed; the legend lists them, each under a name of its own.

#include "util/labutil.h"

#include <QColor>
#include <QList>
#include <QString>
#include <QStringList>
#include <QTime>

namespace kelvor {


struct TCourbeSpectre
{
    QString nom;
    Vecteur y{};                // by wavelength, NaN where there is no value
    qint32 debut = 0;
    qint32 fin = 0;
    bool courant = false;       // drawn in the wavelength colours, solid
    QColor couleur;             // kept or added spectra: from the palette
    Qt::PenStyle tirets = Qt::SolidLine;
    bool visible = true;
};

// "Spectre 14:03:27", the time with the locale's separator.
QString NomSpectreHeure(const QTime& heure);

class TSuperposition
{
public:
    static constexpr qsizetype NbreMaxi = 8;    // the current spectrum included

    const QList<TCourbeSpectre>& Courbes() const { return courbes_; }

    // Sets or replaces the current spectrum; it is always entry 0 and is never refused,
    // since its place is kept free.
    void DefinitCourant(const QString& nom, const Vecteur& y, qint32 debut, qint32 fin);
    // Copies the current spectrum beside the others ("Garder"). False with a French
    // message when there is none, it was kept already, or the graph is full.
    bool Garde(QString* erreur = nullptr);
    // The current spectrum is there and can still be kept.
    bool Gardable() const { return AvecCourant() && !courantGarde_ && Place(nullptr); }
    // Adds a spectrum beside the others (opened from a file). False with a French
    // message when the graph is full.
    bool Ajoute(const QString& nom, const Vecteur& y, qint32 debut, qint32 fin,
                QString* erreur = nullptr);
    // Entry i; an index outside the list changes nothing.
    void DefinitVisible(qsizetype i, bool visible);
    void Retire(qsizetype i);
    // Renames entry i (the user's sample name); the name is made unique as on adding.
    // An empty name or an index outside the list changes nothing.
    void Renomme(qsizetype i, const QString& nom);
    // The name the user gave the current spectrum since it became current, or empty.
    QString NomEchantillon() const { return AvecCourant() && nomDonne_ ? nomCourant_ : QString(); }
    // Everything in place of what was shown: the current spectrum when there is one,
    // then the others in order, each keeping its name and visibility.
    void Remplace(const TCourbeSpectre* courant, const QList<TCourbeSpectre>& autres);

    // One line per spectrum in the list's order, " (masqué)" after a hidden one.
    QString TexteLegende() const;
    // The spectra shown, in the list's order (the spreadsheet export takes these).
    QList<TCourbeSpectre> Visibles() const;

private:
    bool AvecCourant() const;
    // nom, or nom followed by " (2)", " (3)"... when another spectrum than entry sauf
    // bears it already: the legend and the spreadsheet's columns never share a name.
    QString NomLibre(const QString& nom, qsizetype sauf) const;
    bool Place(QString* erreur) const;
    void AjouteAutre(TCourbeSpectre c);

    QList<TCourbeSpectre> courbes_;
    bool courantGarde_ = false;
    QString nomCourant_;        // the current spectrum's name before any suffix
    bool nomDonne_ = false;     // ... given by the user
};

// The start of a file name for the spectra shown: the sample's name, the characters no
// file name may hold made dashes; defaut without a name.
QString RacineNomFichier(const TSuperposition& s, const QString& defaut);

// The grid step of a spectrum: the largest step from its start all its measured points
// lie on, or defaut when it has no measured point past its start.
qint32 PasCourbe(const TCourbeSpectre& c, qint32 defaut);

} // namespace kelvor
