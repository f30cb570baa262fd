/*
 * Reads a string value of the companion under HKEY_CURRENT_USER\Software\Kurvalis, optionally
 * below a subkey, returning an empty string on any failure.
 */
#include "platform/registre.h"

#include <QList>

#include <windows.h>

namespace kelvor {

QString LitRegistreKurvalis(const QString& sousCle, const QString& nom)
{
    QString cle = QStringLiteral("Software\\Kurvalis");
    if (!sousCle.isEmpty())
        cle += '\\' + sousCle;
    const auto cleW = reinterpret_cast<const wchar_t*>(cle.utf16());
    const auto nomW = reinterpret_cast<const wchar_t*>(nom.utf16());
    // A REG_EXPAND_SZ path (%ProgramFiles%\...) comes back expanded as REG_SZ.
    const DWORD types = RRF_RT_REG_SZ;
    DWORD octets = 0;
    // The first call passes no buffer and only asks for the size in bytes.
    if (RegGetValueW(HKEY_CURRENT_USER, cleW, nomW, types, nullptr, nullptr, &octets) != ERROR_SUCCESS)
        return {};
    // One spare zeroed wchar_t is added beyond the reported size.
    QList<wchar_t> texte(octets / sizeof(wchar_t) + 1, 0);
    // The second call reads octets as the buffer's capacity, so it is reset to the whole buffer.
    octets = DWORD(texte.size() * sizeof(wchar_t));
    if (RegGetValueW(HKEY_CURRENT_USER, cleW, nomW, types, nullptr, texte.data(), &octets) != ERROR_SUCCESS)
        return {};
    return QString::fromWCharArray(texte.constData());
}

} // namespace kelvor
