/*
 * Opens programs and pages on Linux through Qt.
 */
#include "platform/shell.h"

#include <QDesktopServices>
#include <QProcess>
#include <QUrl>

namespace kelvor {

bool OuvreProgramme(const QString& chemin)
{
    // An empty path starts nothing and reports failure.
    if (chemin.isEmpty())
        return false;
    return QProcess::startDetached(chemin, {});
}

bool OuvrePageSysteme(const QString& adresse)
{
    return QDesktopServices::openUrl(QUrl(adresse));
}

} // namespace kelvor
