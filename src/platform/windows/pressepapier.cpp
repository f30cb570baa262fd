#include "platform/pressepapier.h"

#include <QClipboard>
#include <QGuiApplication>

#include <ole2.h>

namespace kelvor {

void CopiePressePapier(const QString& texte)
{
    QGuiApplication::clipboard()->setText(texte);
    // Qt only offers the text, to be rendered by this program's thread when another
    // program asks. The companion asks once its macro arrives, when this program may be
    // busy in a wait or already closed: the text itself goes to the system now.
    OleFlushClipboard();
}

} // namespace kelvor
