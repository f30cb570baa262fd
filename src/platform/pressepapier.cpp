#include "platform/pressepapier.h"

#include <QClipboard>
#include <QGuiApplication>

namespace kelvor {

QString LitPressePapier()
{
    return QGuiApplication::clipboard()->text();
}

} // namespace kelvor
