/*
 * Puts plain text on the clipboard through Qt's application clipboard.
 */
#include "platform/pressepapier.h"

#include <QClipboard>
#include <QGuiApplication>

namespace kelvor {

void CopiePressePapier(const QString& texte)
{
    QGuiApplication::clipboard()->setText(texte);
}

} // namespace kelvor
