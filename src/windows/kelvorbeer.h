#pragma once
// The Beer-Lambert window: absorbance at one wavelength against a record number, a typed
// concentration or a typed value, with the calibration line and the unknowns of the
// concentration mode. The rules live in mesure/beer; this class lays out its panels
// (windows/panneaubeer), draws the series and sends or saves it.

#include "graph/canevas.h"
#include "graph/graphker.h"
#include "graph/imprimante.h"
#include "instrument/appareil.h"
#include "mesure/beer.h"
#include "mesure/experience.h"
#include "windows/communs.h"

#include <QImage>
#include <QWidget>

#include <functional>

class QAction;
class QLayout;
class QStatusBar;

namespace kelvor {

class TBarreBeer;
class TFormDDE;
class TGrillesBeer;
class TModeBeerDlg;
class TPanneauEtalonnage;
class TSaisieBeer;

// The plot: shows the graph's picture, kept in an image so that single points and
// unknowns can be added to it without repainting everything. It opens without an
// instrument, to look at a series opened from a file or an experiment.
class TBeerForm : public QWidget, private TVueBeer, public TPartieExperience
{
    Q_OBJECT

public:
    explicit TBeerForm(TAppareil& appareil, QWidget* parent = nullptr);
    ~TBeerForm() override;

    // The companion conversations, set by the main window after creation; without them
    // nothing goes to Kurvalis and a copy goes to the clipboard alone.
    TFormDDE* FormDDE = nullptr;
    // Once FormDDE is set: "Sauver" starts on "vers fichier" where there is no companion.
    void DestinationSansKurvalis();

    // The series and its rules; the window draws the series' graph.
    TSerieBeer Serie;

    // Commands.
    void EnregistreBtnClick();
    void ClavierEditKeyPress();             // Enter in the value field
    void UndoBtnClick();
    void ResetBtnClick();
    void AcquisitionItemClick();
    void MajBtnClick();
    void LambdaSEChange();
    void ZeroBtnClick();
    void ExitItemClick();
    void PrintBtnClick();
    void SaveBtnClick();
    void KurvalisMClick(QAction* item);
    void SauveFichier();
    void RapportMClick();
    void CopieDonnees(bool envoyer);

    void FormActivate();
    void FormClose();
    // TPartieExperience: the series with its exclusions, fit and day of the standards.
    void Range(TExperience& e) const override;
    void Reprend(const TExperience& e) override;
    // Measurements that quitting the program would lose.
    bool TravailNonSauve() const override { return Serie.MesuresNonSauvees(); }
    // "Ouvrir..." (Ctrl+O): a Beer-Lambert data file as finished data.
    void OuvrirClick();
    void InitAttente() { Serie.InitAttente(); }
    void OscilloPaint();
    // The whole plot, calibration line and unknowns included, for images and printing.
    TDessin Dessin();
    // Applies the series' control states without touching the value field.
    void AppliqueControles();

protected:
    void showEvent(QShowEvent* event) override;
    bool event(QEvent* event) override;
    bool eventFilter(QObject* objet, QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    // TVueBeer
    // The grids and the panel from the series, then the plot.
    void Redessine() override;
    void AffichePoint(qint32 i) override;
    void AfficheInconnu(qint32 j) override;
    void MajControles() override;
    void FocusValeur() override;
    void VideValeur() override;
    void Avertit(const QString& texte) override;

    void Construit();
    // The commands of the tool bar and of the "Sauver" drop-down.
    void RelieBarre();
    // The standard actions of the measurements grid.
    void RelieGrilles();
    // The plot, the calibration panel under it and the grids beside them.
    QLayout* ConstruitMilieu();
    // The measurement and unknowns grids and the calibration panel, from the series.
    void MajGrilles();
    // The graph, then what the series adds to it: the one drawing of the screen, the
    // images and the page.
    void DessineGraphe(TCanevas& canevas, const TRectangle& rect, Tgraphe& g);
    void EcritMesure(qint32 i);
    // The standard actions follow the current row of the measurements grid.
    void MajActionsEtalon();
    // On the standard of the current row: struck out or back in, read again, corrected;
    // the row stays current.
    void ExclureEtalonClick();
    void MesureEtalonClick();
    void CorrigeEtalonClick();
    void GardeLigne(qint32 i);
    // The calibration panel and the "c ± u" column, from the series as it stands.
    void AfficheEtalonnage();
    // After a series was reopened: its wavelength in the field, or "λ : inconnue".
    void MontreLambdaReprise();
    // The controls that talk to the instrument, and their hints, as it answers or not.
    void AppliqueEnLigne();

    TAppareil& Appareil;
    TCanevasQt canevas_;
    TSaisieBeer* saisie_ = nullptr;
    TBarreBeer* barre_ = nullptr;
    TGrillesBeer* grilles_ = nullptr;
    TPanneauEtalonnage* panneau_ = nullptr;
    TZoneImage* oscillo_ = nullptr;
    QStatusBar* barreEtat_ = nullptr;
    TModeBeerDlg* modeBeerDlg_ = nullptr;   // made on the first "Mode"
};

} // namespace kelvor
