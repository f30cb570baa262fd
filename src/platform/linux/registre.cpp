/*
 * Reads a string setting of the companion from the user's native Qt settings under the Kurvalis
 * organization.
 */
#include "platform/registre.h"

#include <QSettings>

namespace kelvor {

QString LitRegistreKurvalis(const QString& sousCle, const QString& nom)
{
    QSettings reglages(QSettings::NativeFormat, QSettings::UserScope, QStringLiteral("Kurvalis"));
    // With no subkey the name alone is the key.
    const QString cle = sousCle.isEmpty() ? nom : sousCle + '/' + nom;
    return reglages.value(cle).toString();
}

} // namespace kelvor
