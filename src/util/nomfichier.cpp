#include "util/nomfichier.h"

#include <QFileInfo>

namespace kelvor {

QString AvecExtension(const QString& nom, const QString& extension)
{
    return QFileInfo(nom).suffix().isEmpty() ? nom + '.' + extension : nom;
}

QString MessageEcriture(const QString& nom)
{
    return QStringLiteral("Impossible d'écrire le fichier « %1 ».").arg(nom);
}

} // namespace kelvor
