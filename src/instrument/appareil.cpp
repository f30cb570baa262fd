/*
 * Defines the message explaining why instrument controls stay disabled.
 */
#include "instrument/appareil.h"

namespace kelvor {

const QString MsgHorsLigne = QStringLiteral(
    "Connecter d'abord le spectrophotomètre (bouton « Connection » de la fenêtre principale).");

} // namespace kelvor
