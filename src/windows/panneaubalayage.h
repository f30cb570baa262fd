#pragma once
// The strip over the spectrum graph: the scan's step, start and end, the view of the
// graph ("Ajuster A", "Tout voir"), the link's debug label and the wavelength and
// absorbance readouts. The window reads and bounds the fields; the panel only lays
// them out.

#include <QWidget>

class QAction;
class QLabel;

namespace kelvor {

class TLecture;
class TSpinEdit;

class TPanneauBalayage : public QWidget
{
    Q_OBJECT

public:
    explicit TPanneauBalayage(QWidget* parent);

    TSpinEdit& Pas() const { return *pas_; }
    TSpinEdit& Debut() const { return *debut_; }
    TSpinEdit& Fin() const { return *fin_; }
    QAction& AjusterA() const { return *ajusterA_; }
    QAction& ToutVoir() const { return *toutVoir_; }

    void Affiche(const QString& lambda, const QString& abs);
    void EffaceLectures();
    void Etiquette(const QString& texte);

private:
    TSpinEdit* Champ(const char* nom, const QString& libelle, const QString& hintLibelle,
                     const QString& hint, qint32 pas, qint32 mini, qint32 maxi, qint32 valeur);
    QAction* Vue(const char* nom, const QString& caption, const QString& hint,
                 const QKeySequence& touche);
    void AjouteLectures();

    TSpinEdit* pas_ = nullptr;
    TSpinEdit* debut_ = nullptr;
    TSpinEdit* fin_ = nullptr;
    QAction* ajusterA_ = nullptr;
    QAction* toutVoir_ = nullptr;
    QLabel* debug_ = nullptr;
    TLecture* lambda_ = nullptr;
    TLecture* abs_ = nullptr;
};

} // namespace kelvor
