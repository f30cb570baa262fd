#pragma once
// The panels of the Beer-Lambert window: the input row (wavelength, typed value, note),
// the tool bar with its "Sauver" drop-down, the grids of standards and unknowns, and the
// calibration panel under the plot. They hold and lay out their controls; the window
// connects them to the series.

#include <QLabel>
#include <QStyle>
#include <QWidget>

class QAction;
class QKeySequence;
class QLineEdit;
class QMenu;
class QTableWidget;
class QToolButton;

namespace kelvor {

class TBoutonPic;
class TDestinations;
class TLecture;
class TSpinEdit;

// The hint of a control that talks to the instrument: its own in the status line, or
// why it is off, then also as a tool tip.
void ConseilAppareil(QWidget* w, const QString& propre, bool enLigne);

// Wavelength, with the peak of the last spectrum offered beside it, the value typed for
// the next standard, and the note of a reading that recorded nothing.
class TSaisieBeer : public QWidget
{
    Q_OBJECT
public:
    explicit TSaisieBeer(QWidget* parent);

    QLabel* LabelLambda = nullptr;
    TSpinEdit* LambdaSE = nullptr;
    TBoutonPic* PicBtn = nullptr;
    QLabel* LabelClavier = nullptr;
    QLineEdit* ClavierEdit = nullptr;
    TLecture* LabelAvis = nullptr;
};

// The buttons, captions beside the images, and the destinations of "Sauver" with the
// spreadsheet report below them.
class TBarreBeer : public QWidget
{
    Q_OBJECT
public:
    explicit TBarreBeer(QWidget* parent);
    // The hints of "MàJ" and "Zero/Blanc": their own, or why they are off without an
    // instrument.
    void EnLigne(bool oui);

    QToolButton* OuvrirBtn = nullptr; // Alt+O, Ctrl+O
    QToolButton* SaveBtn = nullptr;
    QToolButton* ModeBtn0 = nullptr;
    QToolButton* MajBtn = nullptr;
    QToolButton* ZeroBtn = nullptr;
    QToolButton* EnregistreBtn = nullptr;
    QToolButton* ResetBtn = nullptr;
    QToolButton* UndoBtn = nullptr;
    QToolButton* PrintBtn0 = nullptr;
    QToolButton* ExitBtn0 = nullptr;
    TDestinations* Destinations = nullptr;
    QAction* RapportM = nullptr; // calibration report for a spreadsheet

private:
    QToolButton* Bouton(const char* nom, const QString& texte, QStyle::StandardPixmap image,
                        const QString& conseil);
    void AjouteRapport();
};

// Right of the plot: the measurements (standards) and, below them, the unknowns. The
// standard of the current row can be struck out (or back in), read again or corrected,
// from the grid's context menu or its keys: Suppr, Ctrl+R, F2.
class TGrillesBeer : public QWidget
{
    Q_OBJECT
public:
    explicit TGrillesBeer(QWidget* parent);

    // Two columns, or three with the uncertainties of the concentration mode.
    void Etalonnage(bool oui);
    // Headings of both grids: the quantity's name and unit, and the absorbance's.
    void Titres(const QString& nomX, const QString& uniteX, const QString& nomY,
                const QString& uniteY);
    // Row i of the measurements (rows below the headings), made when missing; a struck-out
    // standard is written crossed out, and says so to screen readers.
    void EcritMesure(qint32 i, const QString& x, const QString& y, bool exclu);
    // The standard of the current row, -1 on a heading.
    qint32 MesureCourante() const;
    // The standard actions for the current row: offered in the concentration mode,
    // enabled on a standard that can be changed ("Mesurer à nouveau" only while the
    // instrument can be read); "Exclure" or "Réintégrer".
    void MajActionsEtalon(bool visibles, bool actives, bool exclu, bool lecture);
    void SelectionneMesure(qint32 i);
    // Empties the measurement rows from i on; row i exists afterwards.
    void VideMesuresDepuis(qint32 i);
    // Row j of the unknowns, first two columns, made when missing.
    void EcritInconnu(qint32 j, const QString& c, const QString& a);
    // The third column, "c ± u", one text per unknown; the rows below are emptied.
    void EcritIncertitudes(const QStringList& textes);
    // Keeps at least n + 1 rows of unknowns, then empties those from n on.
    void VideInconnusDepuis(qint32 n);
    void SelectionneInconnu(qint32 j);

    QTableWidget* BeerMesureGrid = nullptr;
    QTableWidget* beerCalcGrid = nullptr; // concentration, absorbance, "c ± u"
    QAction* ExclureM = nullptr;
    QAction* RemesurerM = nullptr;
    QAction* CorrigerM = nullptr;

private:
    // Makes measurement row i, with two rows to spare, when it is missing.
    void Reserve(qint32 i);
    void AjouteActionsEtalon();
    QAction* ActionEtalon(const char* nom, const QString& texte, const QKeySequence& touche,
                          const QString& conseil);
};

// Fit, equation, R², standards, s, last unknown and warnings of the concentration mode;
// its text is also its accessible description, for screen readers.
class TPanneauEtalonnage : public QLabel
{
    Q_OBJECT
public:
    explicit TPanneauEtalonnage(QWidget* parent);
    void Affiche(const QString& texte);
};

} // namespace kelvor
