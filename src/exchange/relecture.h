#pragma once
// Reading back the data files the kinetics and Beer-Lambert windows write (.txt and .kv3,
// see textes.h and fichierkv3.h), so yesterday's run or series can be analysed again.
// A reader takes a file the program wrote and gives its content as plain data, or a
// French message saying why it cannot: the file is missing, too large, not text, of the
// other window, not written by the program, or damaged. Nothing partial ever comes back.
//
// What the files hold is given back as written (numbers rounded as the writers round
// them, so writing the result again gives the same bytes). What they do not hold (the
// wavelength, Δt, the duration, the start date of a run; the wavelength, the fit and the
// excluded standards of a series) comes back as std::nullopt or not at all: it is never
// guessed.
#include "exchange/textes.h"

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <QtGlobal>
#include <optional>
#include <vector>

namespace kelvor {

// A value or the French reason there is none.
template <class T> struct TResultat
{
    std::optional<T> valeur;
    QString erreur; // empty when valeur holds the result
    explicit operator bool() const { return valeur.has_value(); }
    static TResultat Echec(const QString& message) { return {std::nullopt, message}; }
};

// Largest data file a reader opens: far above what a 2 049-point file can weigh, so a
// larger one is refused before a byte of it is read.
constexpr qint64 TailleMaxiDonnees = 1 << 20;

// The whole file when it exists, is a regular file and weighs at most tailleMaxi bytes;
// otherwise a French message naming it.
TResultat<QByteArray> LitOctetsBornes(const QString& nom, qint64 tailleMaxi);

// A kinetics run read back. The .txt layout holds the instrument's name (heading) and the
// parameter's value only; the .kv3 layout holds the acquiring program, the page comment
// and the parameter's symbol, unit, meaning and value.
struct TCinetiqueRelue
{
    bool kv3 = false;      // the layout it was read from
    std::vector<double> t; // elapsed seconds
    std::vector<double> a; // absorbances, as many as t
    ListeReperes reperes;
    // avecConstante is true when the file holds the parameter; the texts it does not
    // hold stay empty.
    TValeursConstante parametres;
    QString instrument;  // .txt only
    QString executable;  // .kv3 only
    QString commentaire; // .kv3 only: the page comment (parametres.Commentaire too)
    // Never held by these files: unknown, for the caller to ask or leave out.
    std::optional<qint32> lambda;
    std::optional<quint16> deltat;
    std::optional<quint16> duree;
    std::optional<QDateTime> debut;
};

// A Beer-Lambert series read back: every point as recorded (standards of the
// concentration mode, records of the other modes), the axes' symbols, units and meanings.
struct TBeerRelue
{
    bool kv3 = false;
    TVariable abscisse;
    TVariable ordonnee;
    std::vector<double> x;
    std::vector<double> y; // as many as x
    QString dateHeure;     // the text after "Loi de Beer-Lambert ", as written
    QString executable;    // .kv3 only
    // Never held by these files.
    std::optional<qint32> lambda;
};

// Either layout, told apart by the content (not the name).
TResultat<TCinetiqueRelue> LitCinetique(const QString& nom);
TResultat<TBeerRelue> LitBeer(const QString& nom);
// The same on bytes already read; nom only names the file in the message.
TResultat<TCinetiqueRelue> LitCinetiqueOctets(const QByteArray& octets, const QString& nom);
TResultat<TBeerRelue> LitBeerOctets(const QByteArray& octets, const QString& nom);

} // namespace kelvor
