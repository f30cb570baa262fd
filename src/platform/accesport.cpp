/*
 * Turns a serial port's access state into French text: a short label for lists, and a full message
 * telling the user what to do, which is empty when the port is free.
 */
#include "platform/accesport.h"

namespace kelvor {

QString LibelleAcces(TAccesPort acces)
{
    switch (acces) {
    case apLibre:
        return QStringLiteral("libre");
    case apOccupe:
        return QStringLiteral("occupée");
    case apRefuse:
        return QStringLiteral("accès refusé");
    case apAbsent:
        // apAbsent, and any value outside the four cases, fall through to "absente" after the
        // switch.
        break;
    }
    return QStringLiteral("absente");
}

QString MessageAcces(quint16 numero, const QString& peripherique, TAccesPort acces)
{
    const QString voie = QStringLiteral("La voie série COM%1 (%2)").arg(numero).arg(peripherique);
    switch (acces) {
    case apLibre:
        // An empty string for a free port, so there is no message to show.
        return {};
    case apAbsent:
        return voie + QStringLiteral(" n'existe pas : l'adaptateur USB-série est-il branché ?");
    case apOccupe:
        return voie + QStringLiteral(" est occupée par un autre programme : fermez-le puis "
                                     "cliquez à nouveau sur « Connection ».");
    // apRefuse breaks out to the message on group rights after the switch.
    case apRefuse:
        break;
    }
    return voie + QStringLiteral(" existe, mais votre compte n'a pas le droit de l'ouvrir.\n"
                                 "Il doit faire partie du groupe « dialout » : un administrateur "
                                 "tape la commande\n"
                                 "    sudo adduser %1 dialout\n"
                                 "puis fermez la session et reconnectez-vous (le nouveau groupe "
                                 "ne compte qu'à la connexion suivante).")
                      .arg(qEnvironmentVariable("USER", QStringLiteral("votre-nom")));
}

} // namespace kelvor
