#pragma once
// The main window's tool bar: configuration, files, baseline and scan, sending, the
// measurement windows, About, help and Quit. It knows which of its actions the state of
// the link and of the spectrum allows; what an action does is the window's.

#include "instrument/liaison.h"

#include <QToolBar>

class QAction;

namespace kelvor {

class TBarreSpectre : public QToolBar
{
    Q_OBJECT

public:
    enum TOutil {
        oConfig,
        oOuvrir,
        oSauver,
        oBlanc,
        oSpectre,
        oStop,
        oKurvalis,
        oBeer,
        oCinetique,
        oAPropos,
        oQuitter
    };

    explicit TBarreSpectre(QWidget* parent);

    QAction& Outil(TOutil outil) const { return *actions_[outil]; }

    // The actions the link's state, the mode and the spectrum allow now.
    void MajEtat(TEtatSpectre etat, Tmode acq, bool dataOK, bool blancFait);
    // An exchange with the instrument began (only Stop is left) or ended.
    void EchangeEnCours(bool enCours);

private:
    void Ajoute(TOutil outil, const char* nom, const QString& caption, const QString& hint,
                const QKeySequence& touche);

    QAction* actions_[oQuitter + 1] = {};
};

} // namespace kelvor
