#include "platform/accesport.h"

#include <windows.h>

namespace kelvor {

TAccesPort AccesPort(const QString& peripherique)
{
    if (peripherique.isEmpty())
        return apAbsent;
    const HANDLE h = CreateFileW(reinterpret_cast<const wchar_t*>(peripherique.utf16()),
                                 GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING,
                                 FILE_FLAG_OVERLAPPED, nullptr);
    if (h != INVALID_HANDLE_VALUE) {
        CloseHandle(h);
        return apLibre;
    }
    // A COM port opens for one program at a time: another holder shows as access denied.
    switch (GetLastError()) {
    case ERROR_ACCESS_DENIED:
    case ERROR_SHARING_VIOLATION:
        return apOccupe;
    default:
        return apAbsent;
    }
}

} // namespace kelvor
