#pragma once
// What the program left on the clipboard, for tests that check a copy or a sending.

#include <QClipboard>
#include <QGuiApplication>
#include <QString>

namespace kelvor {

inline QString LitPressePapier()
{
    return QGuiApplication::clipboard()->text();
}

} // namespace kelvor
