/*
 * Fills the tool bar with one action per TOutil, each made by NouvelleAction and owned by the
 * parent window so its shortcut works window-wide, and records it in actions_ indexed by the tool.
 * MajEtat then enables, disables or hides the actions from the link's state, the acquisition mode,
 * whether data exist and whether the baseline was done, and EchangeEnCours narrows them while an
 * exchange runs. Save and send start disabled until MajEtat reports data.
 */
#include "windows/barrespectre.h"

#include "windows/boiteaoutils.h"

#include <QAction>
#include <QToolButton>

namespace kelvor {

namespace {

const QString IndicationSpectre = QStringLiteral("Tracer un spectre");
// "Spectre" waits for this session's baseline: say why it is greyed.
const QString IndicationSansBlanc =
    QStringLiteral("Faire d'abord le Blanc|Faire d'abord le Blanc : la ligne de base se refait à "
                   "chaque démarrage, avant le premier spectre");

} // namespace

TBarreSpectre::TBarreSpectre(QWidget* parent) : QToolBar(QStringLiteral("Actions"), parent)
{
    setObjectName(QStringLiteral("ToolBar"));
    setMovable(false);
    setToolButtonStyle(Qt::ToolButtonTextOnly);
    // Each TOutil needs its Ajoute here before Outil is used on it, since Outil dereferences the
    // pointer stored in actions_ without a check.
    Ajoute(oConfig, "ConfigAct", "&Config.", "Choix de la voie série", {});
    Ajoute(oOuvrir, "OuvrirAct", "&Ouvrir...", "Ouvrir un fichier",
           QKeySequence(Qt::CTRL | Qt::Key_O));
    Ajoute(oSauver, "SauverAct", "Sa&uver...", "Enregistrer le fichier actif sous un nouveau nom",
           QKeySequence(Qt::CTRL | Qt::Key_S));
    Ajoute(oBlanc, "BlancAct", "&Blanc", "Faire le blanc", QKeySequence(Qt::Key_B));
    Ajoute(oSpectre, "SpectreAct", "&Spectre", IndicationSpectre, QKeySequence(Qt::Key_S));
    Ajoute(oStop, "StopAct", "S&top", "Arrêter le balayage en cours", {});
    Ajoute(oKurvalis, "KurvalisAct", "&Kurvalis", "Envoyer les données vers Kurvalis",
           QKeySequence(Qt::CTRL | Qt::Key_R));
    Ajoute(oBeer, "BeerAct", "Beer-&Lambert", "Ouvre la fenêtre d'utilisation de la loi de Beer",
           QKeySequence(Qt::Key_L));
    Ajoute(oCinetique, "CinetiqueAct", "C&inétique", "Ouvre la fenêtre de mesure de cinétique",
           QKeySequence(Qt::Key_C));
    Ajoute(oAPropos, "AProposAct", "&A propos...", {}, {});
    Ajoute(oQuitter, "QuitterAct", "&Quitter", "Quitter|Quitter l'application", {});
    Outil(oSauver).setEnabled(false);
    Outil(oKurvalis).setEnabled(false);
}

void TBarreSpectre::Ajoute(TOutil outil, const char* nom, const QString& caption,
                           const QString& hint, const QKeySequence& touche)
{
    // The actions belong to the window, whose shortcuts they are.
    QAction* a = NouvelleAction(parentWidget(), nom, caption, hint, touche);
    addAction(a);
    // Only after addAction does the bar have a button for the action; its accessible name is the
    // caption without mnemonic ampersands, so "Sa&uver..." gives "Sauver...".
    if (auto* b = qobject_cast<QToolButton*>(widgetForAction(a)))
        b->setAccessibleName(QString(caption).remove('&'));
    actions_[outil] = a;
}

void TBarreSpectre::MajEtat(TEtatSpectre etat, Tmode acq, bool dataOK, bool blancFait)
{
    Outil(oSauver).setEnabled(dataOK);
    Outil(oKurvalis).setEnabled(dataOK);
    Outil(oStop).setEnabled(etat == esEnCours);
    Outil(oBlanc).setEnabled(etat == esAttente && acq == mSpectre);
    // The measurement windows also open without an instrument, to look at files.
    const bool sansBalayage = etat == esAttente || etat == esInit;
    // Beer and Cinétique exclude each other's mode: each opens at rest or before the link is set
    // up, unless the other one's mode is active.
    Outil(oBeer).setEnabled(sansBalayage && acq != mCinetique);
    Outil(oCinetique).setEnabled(sansBalayage && acq != mBeer);
    QAction& spectre = Outil(oSpectre);
    spectre.setEnabled(etat == esAttente && blancFait && acq == mSpectre);
    // True exactly when Spectre is off only for want of this session's baseline, so only then does
    // the hint explain why.
    const bool sansBlanc = etat == esAttente && !blancFait && acq == mSpectre;
    Indication(&spectre, sansBlanc ? IndicationSansBlanc : IndicationSpectre);
    // Indication on an action sets only its tool tip and status tip, so the status tip is copied
    // to the button's accessible description here.
    if (QWidget* b = widgetForAction(&spectre))
        b->setAccessibleDescription(spectre.statusTip());
    Outil(oConfig).setVisible(etat == esInit);
    update();
}

void TBarreSpectre::EchangeEnCours(bool enCours)
{
    Outil(oStop).setEnabled(enCours);
    if (enCours)
        for (TOutil o : {oSpectre, oBlanc, oBeer, oCinetique})
            Outil(o).setEnabled(false);
}

} // namespace kelvor
