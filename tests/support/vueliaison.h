/*
 * Implements every display hook of TVueLiaison by appending its argument to a public list or
 * bumping a counter. A test can then drive the link and check what was shown and in what order.
 * Sablier counts up and down, and ActionsEchange keeps both the latest state and the full history.
 */
#pragma once
// A window stand-in for the serial link that records what it is told to show.

#include "instrument/liaison.h"

#include <QList>
#include <QStringList>
#include <functional>

namespace kelvor {

class TVueEnregistreuse : public TVueLiaison
{
public:
    int sabliers = 0;           // hourglass depth; 0 when everything is undone
    bool stopActif = false;
    QList<bool> actionsEchange;
    int majActions = 0;
    int effacements = 0;
    int reinitEnvoi = 0;
    QStringList statuts, titres, etiquettes, erreurs;
    QList<QByteArray> lignesBlanc, lignesSpectre;
    QList<Tmode> fenetres;
    std::function<void()> pendantLigneSpectre;   // runs inside the line dispatch

    void Sablier(bool actif) override { sabliers += actif ? 1 : -1; }
    void ActionsEchange(bool enCours) override
    {
        stopActif = enCours;
        actionsEchange << enCours;
    }
    void MajActions() override { ++majActions; }
    void Etiquette(const QString& texte) override { etiquettes << texte; }
    void Statut(const QString& texte) override { statuts << texte; }
    void Titre(const QString& texte) override { titres << texte; }
    void EffaceAffichages() override { ++effacements; }
    void Erreur(const QString& message) override { erreurs << message; }
    void LigneBlanc(const QByteArray& l) override { lignesBlanc << l; }
    void LigneSpectre(const QByteArray& l) override
    {
        lignesSpectre << l;
        // The callback runs after the line is recorded, so a test can act on the link in the
        // middle of a dispatch and still see the line that triggered it.
        if (pendantLigneSpectre)
            pendantLigneSpectre();
    }
    void ReinitEnvoi() override { ++reinitEnvoi; }
    void OuvreFenetre(Tmode acq) override { fenetres << acq; }
};

} // namespace kelvor
