#pragma once
// The panels of the kinetics window, top to bottom: the tool bar, the settings with the
// run's readouts, the three large buttons that lead to a run, and beside the graph the
// rate-law analysis of a finished run. Each holds its controls, named as the window's
// controls always were; the window connects them and decides what they show.

#include "mesure/analysecinet.h"
#include "mesure/cinetique.h"

#include <QWidget>

#include <optional>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QSpinBox;
class QToolButton;

namespace kelvor {

class TBoutonPic;
class TDestinations;
class TLecture;
class TSpinEdit;

// Up and down arrows side by side with nothing to show (the tool panels' spin button).
class TSpinButton : public QWidget
{
    Q_OBJECT
public:
    explicit TSpinButton(const QString& nom, QWidget* parent = nullptr);
signals:
    void UpClick();
    void DownClick();
};

// "Ouvrir...", "Sauver" with its destinations, "Repère", "RàZ", "Stop", "Zéro/Blanc", "Imprimer",
// "Quitter".
class TBarreCinet : public QWidget
{
    Q_OBJECT
public:
    explicit TBarreCinet(QWidget* parent);
    // The buttons a state of the run shows or enables.
    void Montre(const TControlesCinetique& c);
    // The blank needs an instrument that answers.
    void EnLigne(bool enLigne);

    QToolButton* OuvrirBtn = nullptr;
    QToolButton* SaveBtn = nullptr;
    TDestinations* Destinations = nullptr;
    QToolButton* RepereBtn = nullptr;
    QToolButton* ResetBtn = nullptr;
    QToolButton* StopBtn = nullptr;
    QToolButton* ZeroBtnBis = nullptr;
    QToolButton* PrintBtn = nullptr;
    QToolButton* ExitBtn = nullptr;
};

// Wavelength, Δt and duration, then the elapsed time and last absorbance of a run.
class TReglagesCinet : public QWidget
{
    Q_OBJECT
public:
    explicit TReglagesCinet(QWidget* parent);
    // An interval or a wavelength that a run read back does not hold shows as unknown.
    void AfficheDeltat(std::optional<quint16> deltat);
    void AfficheLambdaConnue(bool connue);
    // The main peak of the last spectrum, offered beside the wavelength field when there
    // is one; taking it is typing it in the field.
    void AffichePic(std::optional<qint32> pic);
    void AfficheDuree(qint32 secondes);
    void AfficheLecture(qint32 secondes, double absorbance);
    void VideLectures();
    void Montre(const TControlesCinetique& c);

    TSpinEdit* LambdaSE = nullptr;
    TLecture* LabelDeltat = nullptr;
    TSpinButton* DeltatSB = nullptr;
    QLineEdit* DureeEdit = nullptr;
    TSpinButton* DureeSpin = nullptr;
    TLecture* PanelDuree = nullptr;
    TLecture* PanelAbs = nullptr;
    QWidget* LectureS = nullptr;    // shows while a reading is under way
    // Only catches the space bar: out of the Tab order and unseen by screen readers,
    // which reach the large buttons themselves.
    QLineEdit* EditBidon = nullptr;

private:
    void MontrePic();
    // The elapsed time, the last absorbance, the reading light and the hidden field.
    void CreeLectures();

    QLabel* labelLambda_ = nullptr;
    TLecture* lambdaInconnue_ = nullptr;
    TBoutonPic* picBtn_ = nullptr;
};

// The three large buttons share one place; at most one shows.
class TGrandsBoutons : public QWidget
{
    Q_OBJECT
public:
    explicit TGrandsBoutons(QWidget* parent);
    // True when one of them shows.
    bool Montre(const TControlesCinetique& c);
    // The space bar's click, on the one that shows.
    void CliqueVisible();
    // Each of them talks to the instrument: enabled only while one answers.
    void EnLigne(bool enLigne);

    QPushButton* LambdaBtn = nullptr;
    QPushButton* ZeroBtn = nullptr;
    QPushButton* StartBtn = nullptr;
};

// The span analysed, the options of the fit, what the graph shows, the results.
class TPanneauAnalyseCinet : public QWidget
{
    Q_OBJECT
public:
    explicit TPanneauAnalyseCinet(QWidget* parent);
    // The spans offered, then the one dragged on the graph when there is one (chosen then).
    void Remplit(const QList<TPlageProposee>& plages, const QString& selection);
    // The dragged span, last in the list, is the one analysed.
    bool SelectionChoisie() const;
    TOptionsAnalyse Options() const;
    void AfficheResultats(const QString& texte);
    // The linearised view of an order asked for, index 0 being the points themselves.
    int Trace() const;
    void TraceInitial();

    QComboBox* PlageCB = nullptr;           // the last item may be a drag on the graph
    QCheckBox* AInfZeroCB = nullptr;        // "A∞ fixé à 0"
    QSpinBox* VitesseSE = nullptr;          // points of the initial rate
    QComboBox* TraceCB = nullptr;           // the points with the best fit, or a linearised series
    QLabel* AnalyseLabel = nullptr;         // accessible name "Analyse cinétique"
    QPushButton* ExporteBtn = nullptr;      // "Exporter CSV…"
    QPushButton* CopieAnalyseBtn = nullptr; // "Copier l'analyse"

signals:
    // An option or the span changed: the analysis is to be made again.
    void Change();
};

} // namespace kelvor
