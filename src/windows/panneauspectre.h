#pragma once
// Beside the spectrum graph: λmax of the current spectrum, the colour of the solution, and
// the legend of the spectra on the graph ("Garder" keeps the current scan, "Ajouter..."
// adds one from a file, a spectrum can be hidden or removed). It also draws what these add
// to the graph and gives the graph's exports. The window calls it at a few moments: a new
// current spectrum, a scan starting, the range markers moving, each repaint.

#include "graph/graphker.h"
#include "graph/imprimante.h"
#include "mesure/couleursolution.h"
#include "mesure/experience.h"
#include "mesure/pics.h"
#include "mesure/superposition.h"

#include <QWidget>

#include <functional>

class QAction;
class QLabel;
class QListWidget;
class QListWidgetItem;
class QPushButton;
class QToolBar;
class QVBoxLayout;

namespace kelvor {

class TPanneauSpectre : public QWidget
{
    Q_OBJECT

public:
    // The graph is the window's: its values are the current spectrum.
    explicit TPanneauSpectre(Tgraphe& graphe, QWidget* parent = nullptr);

    std::function<void()> Redessine;    // the window's full repaint of the graph

    // The graph holds a new current spectrum (a scan ended, a file opened in its place).
    void NouveauCourant(const QString& nom, qint32 debut, qint32 fin);
    // The spectra of a reopened experiment in place of all those shown (the graph holds
    // its current spectrum already).
    void Reprend(const TExperience& e);
    // A scan starts: the current spectrum gives way, its readouts with it.
    void BalayageCommence();
    // The range markers moved: peaks and colour are those of the spectrum between them.
    void PlageChange(qint32 debut, qint32 fin);
    // After the graph drew the current spectrum: the others, the peaks and the legend.
    void TraceSurGraphe(TCanevas& canevas, Tgraphe& g) const;
    // The whole graph as the window shows it, for images and printing.
    TDessin Dessin() const;

    // The start of the suggested file names: the sample's name, or defaut.
    QString RacineNom(const QString& defaut) const { return RacineNomFichier(superposition_, defaut); }

    // Adds "Imprimer" (with the image entries in its drop-down) to the tool bar before
    // avant, and the drop-down of the save action's button: the spectrum file, and the
    // spreadsheet export (Ctrl+Maj+S).
    void InstalleActions(QToolBar& barre, QAction* avant, QAction& sauver);

    void GarderClick();
    void AjouterClick();
    void RetirerClick();
    void ExporteTableurClick();
    void ImprimeClick();

    // The absorbance axis reaches the highest of the other spectra too.
    void AjusteAxe();

    const TSuperposition& Superposition() const { return superposition_; }
    const TPics& Pics() const { return pics_; }

protected:
    bool eventFilter(QObject* objet, QEvent* event) override;

private:
    void AjouteAnalyse(QVBoxLayout& colonne);
    void AjouteLegende(QVBoxLayout& colonne);
    void Analyse();
    void AfficheAnalyse();
    void MajLegende();
    // An entry checked or unchecked, or renamed by the user (F2).
    void LegendeChangee(QListWidgetItem* item);
    void Change();

    QLabel* lambdaMax_ = nullptr;
    QLabel* pastille_ = nullptr; // the colour itself
    QLabel* couleurLabel_ = nullptr;
    QListWidget* legende_ = nullptr;
    QPushButton* garder_ = nullptr;
    QPushButton* ajouter_ = nullptr;
    QPushButton* retirer_ = nullptr;
    Tgraphe& graphe_;
    TSuperposition superposition_;
    TPics pics_;
    TCouleurSolution couleur_;
    bool avecCourant_ = false;
    qint32 debut_ = 0;
    qint32 fin_ = 0;
    bool majLegende_ = false;
};

} // namespace kelvor
