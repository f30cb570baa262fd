#pragma once
// The parameter dialog shown before data go to the companion program: how they are
// sent (new file, page or column) and an optional parameter and comment that travel
// with them. Made once and kept, so what was typed is sent again until changed.

#include "exchange/kurvalis.h"
#include "exchange/textes.h"

#include <QDialog>
#include <QList>

class QButtonGroup;
class QGroupBox;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QVBoxLayout;

namespace kelvor {

class TConstanteDlg : public QDialog
{
    Q_OBJECT
public:
    explicit TConstanteDlg(QWidget* parent = nullptr);

    // The dialog's own values, not controls: the way of sending kept between showings,
    // whether a column may be offered, and what the last confirmation recorded.
    TmodeKurvalis modeKurvalis = kFichier;
    bool AddColPermis = false;      // set by the spectrum window before each showing
    bool avecConstante = false;     // set on OK
    double valeurConst = 0;         // set on OK; no value when the text is not a number

    // The "Envoyer comme" radio group: captions and the selected item (-1 for none).
    QStringList Items() const;
    int ItemIndex() const;
    void SetItemIndex(int index);

    void FormCreate();
    // Offers the column only when it is allowed and fits the current mode.
    void FormActivate();
    void OKBtnClick();
    // Adjusts the items and shows the dialog modally through the dialogue seam; true
    // when confirmed with OK (the choice and the parameter are then recorded).
    bool Montre();

    // What the writers read: the flag of the last confirmation, the texts of now.
    TValeursConstante Valeurs() const;
    // Back to values saved earlier, as their confirmation left them.
    void Reprend(const TValeursConstante& v);
    // The comment alone: the title the companion gives what is sent.
    void SetCommentaire(const QString& texte);

protected:
    void showEvent(QShowEvent* event) override;

private:
    // The way of sending the items stand for: a column only while it is allowed.
    TmodeKurvalis ModeOffert() const;
    void Enregistre();
    // Centred on the screen rather than on the main window, at every showing.
    void CentreEcran();
    void AjouteItem(const QString& texte);
    void RetireDernierItem();

    // Object names: the old member names (NomConstEdit, UniteConstEdit, ValeurConstEdit,
    // SignifConstEdit, CommEdit, NewPageCB, OKBtn, CancelBtn).
    QLineEdit* nomConstEdit_ = nullptr;
    QLineEdit* uniteConstEdit_ = nullptr;
    QLineEdit* valeurConstEdit_ = nullptr;
    QLineEdit* signifConstEdit_ = nullptr;
    QLineEdit* commEdit_ = nullptr;
    QGroupBox* newPageCB_ = nullptr;  // "Envoyer comme"
    QPushButton* okBtn_ = nullptr;
    QPushButton* cancelBtn_ = nullptr;
    QVBoxLayout* itemsLayout_ = nullptr;
    QButtonGroup* itemsGroupe_ = nullptr;
    QList<QRadioButton*> items_;
    bool enregistre_ = false;
};

} // namespace kelvor
