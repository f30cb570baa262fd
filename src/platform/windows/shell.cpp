#include "platform/shell.h"

#include <windows.h>
#include <shellapi.h>

namespace kelvor {

namespace {

// The shell's "open", shown normally; it answers more than 32 when it did it.
bool OuvreParLeShell(const QString& quoi)
{
    if (quoi.isEmpty())
        return false;
    const HINSTANCE resultat = ShellExecuteW(nullptr, L"open", reinterpret_cast<const wchar_t*>(quoi.utf16()),
                                             nullptr, nullptr, SW_SHOWNORMAL);
    return reinterpret_cast<INT_PTR>(resultat) > 32;
}

} // namespace

bool OuvreProgramme(const QString& chemin)
{
    return OuvreParLeShell(chemin);
}

bool OuvrePageSysteme(const QString& adresse)
{
    return OuvreParLeShell(adresse);
}

} // namespace kelvor
