// The serial device on Windows: \\.\COMn through Win32. Reads are overlapped, each one
// returning as soon as a byte is there (timeouts MAXDWORD, MAXDWORD, n), and watched by
// QWinEventNotifier; the carriage return is found by TPortSerie, not by an event
// character, which some drivers (and Wine) do not offer. A device that goes away ends
// the pending read with an error: the port is then lost, and no read is issued again.

#include "platform/accesport.h"
#include "platform/portserie.h"
#include "platform/voieserie.h"

#include <QMetaObject>
#include <QStringList>
#include <QWinEventNotifier>

#include <algorithm>
#include <utility>

#include <windows.h>
#include <setupapi.h>

namespace kelvor {

namespace {

// How long one read waits for its first byte before it is issued again.
constexpr DWORD DelaiLectureMs = 1000;
// A write that cannot go out in this time has failed.
constexpr DWORD DelaiEcritureMs = 2000;

QString TexteSysteme(DWORD erreur)
{
    wchar_t* texte = nullptr;
    const DWORD n = FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM |
                                       FORMAT_MESSAGE_IGNORE_INSERTS,
                                   nullptr, erreur, 0, reinterpret_cast<wchar_t*>(&texte), 0, nullptr);
    const QString resultat = n ? QString::fromWCharArray(texte, int(n)).trimmed()
                               : QStringLiteral("erreur %1").arg(erreur);
    LocalFree(texte);
    return resultat;
}

class TVoieWin32 : public TVoieSerie
{
public:
    TVoieWin32()
    {
        lecture.hEvent = CreateEventW(nullptr, TRUE, FALSE, nullptr);
        ecriture.hEvent = CreateEventW(nullptr, TRUE, FALSE, nullptr);
        notificateur.setHandle(lecture.hEvent);
        notificateur.setEnabled(false);
        connect(&notificateur, &QWinEventNotifier::activated, this, &TVoieWin32::LectureFinie);
    }

    ~TVoieWin32() override
    {
        Ferme();
        CloseHandle(lecture.hEvent);
        CloseHandle(ecriture.hEvent);
    }

    bool Ouvre(const QString& peripherique, QString& raison) override
    {
        Ferme();
        h = CreateFileW(reinterpret_cast<const wchar_t*>(peripherique.utf16()), GENERIC_READ | GENERIC_WRITE,
                        0, nullptr, OPEN_EXISTING, FILE_FLAG_OVERLAPPED, nullptr);
        if (h == INVALID_HANDLE_VALUE) {
            raison = TexteSysteme(GetLastError());
            return false;
        }
        if (!Regle()) {
            raison = TexteSysteme(GetLastError());
            CloseHandle(h);
            h = INVALID_HANDLE_VALUE;
            return false;
        }
        PurgeComm(h, PURGE_RXCLEAR | PURGE_TXCLEAR);
        perteSignalee = false;
        notificateur.setEnabled(true);
        LanceLecture();
        return true;
    }

    void Ferme() override
    {
        if (h == INVALID_HANDLE_VALUE)
            return;
        notificateur.setEnabled(false);
        if (enCours) {
            // The read owns the buffer until the system says it is over.
            CancelIoEx(h, &lecture);
            DWORD n = 0;
            GetOverlappedResult(h, &lecture, &n, TRUE);
            enCours = false;
        }
        CloseHandle(h);
        h = INVALID_HANDLE_VALUE;
        recu.clear();
    }

    bool EstOuverte() const override { return h != INVALID_HANDLE_VALUE; }

    bool Ecrit(const QByteArray& octets) override
    {
        DWORD n = 0;
        if (!WriteFile(h, octets.constData(), DWORD(octets.size()), nullptr, &ecriture) &&
            GetLastError() != ERROR_IO_PENDING)
            return false;
        return GetOverlappedResult(h, &ecriture, &n, TRUE) && n == DWORD(octets.size());
    }

    void Purge() override
    {
        if (h == INVALID_HANDLE_VALUE)
            return;
        PurgeComm(h, PURGE_RXCLEAR);
        Collecte();
        recu.clear();
    }

    QByteArray Prend() override
    {
        Collecte();
        return std::exchange(recu, {});
    }

private:
    // 9600 8N1, no flow control on either side, DTR and RTS raised.
    bool Regle()
    {
        DCB dcb{};
        dcb.DCBlength = sizeof dcb;
        if (!GetCommState(h, &dcb))
            return false;
        dcb.BaudRate = CBR_9600;
        dcb.ByteSize = 8;
        dcb.Parity = NOPARITY;
        dcb.StopBits = ONESTOPBIT;
        dcb.fBinary = TRUE;
        dcb.fParity = FALSE;
        dcb.fOutxCtsFlow = FALSE;
        dcb.fOutxDsrFlow = FALSE;
        dcb.fDsrSensitivity = FALSE;
        dcb.fOutX = FALSE;
        dcb.fInX = FALSE;
        dcb.fNull = FALSE;
        dcb.fAbortOnError = FALSE;
        dcb.fDtrControl = DTR_CONTROL_ENABLE;
        dcb.fRtsControl = RTS_CONTROL_ENABLE;
        if (!SetCommState(h, &dcb)) {
            // A line without modem lines (Wine's pseudo-terminal, some adapters) refuses
            // them; that is no reason to give up the port.
            dcb.fDtrControl = DTR_CONTROL_DISABLE;
            dcb.fRtsControl = RTS_CONTROL_DISABLE;
            if (!SetCommState(h, &dcb))
                return false;
            EscapeCommFunction(h, SETDTR);
            EscapeCommFunction(h, SETRTS);
        }
        // Return as soon as one byte is there, or after DelaiLectureMs with none. A read
        // with every timeout zero would block instead on some systems.
        COMMTIMEOUTS delais{MAXDWORD, MAXDWORD, DelaiLectureMs, 0, DelaiEcritureMs};
        return SetCommTimeouts(h, &delais);
    }

    void LanceLecture()
    {
        if (h == INVALID_HANDLE_VALUE || enCours)
            return;
        // As many bytes as are queued, at least one: Wine ends a read only when its buffer
        // is full, whatever the timeouts say.
        DWORD erreurs = 0;
        COMSTAT etat{};
        const DWORD enFile = ClearCommError(h, &erreurs, &etat) ? etat.cbInQue : 0;
        const DWORD taille = std::clamp<DWORD>(enFile, 1, sizeof bloc);
        // Done at once or later, the result comes through the event and Collecte.
        if (ReadFile(h, bloc, taille, nullptr, &lecture) || GetLastError() == ERROR_IO_PENDING)
            enCours = true;
        else
            SignalePerte();
    }

    // Takes the bytes of a finished read and starts the next one; true when bytes came.
    bool Collecte()
    {
        if (!enCours)
            return false;
        DWORD n = 0;
        if (!GetOverlappedResult(h, &lecture, &n, FALSE)) {
            if (GetLastError() == ERROR_IO_INCOMPLETE)
                return false;
            enCours = false;
            SignalePerte();
            return false;
        }
        enCours = false;
        recu.append(bloc, qsizetype(n));
        LanceLecture();
        return n > 0;
    }

    void LectureFinie()
    {
        if (Collecte())
            emit Recu();
    }

    // Told later, once: the caller may be in the middle of taking bytes.
    void SignalePerte()
    {
        if (perteSignalee)
            return;
        perteSignalee = true;
        QMetaObject::invokeMethod(this, [this] {
            if (EstOuverte())
                emit Perdue();
        }, Qt::QueuedConnection);
    }

    HANDLE h = INVALID_HANDLE_VALUE;
    OVERLAPPED lecture{};
    OVERLAPPED ecriture{};
    QWinEventNotifier notificateur;
    char bloc[1024];
    bool enCours = false;
    bool perteSignalee = false;
    QByteArray recu;
};

// "COMn" values of the serial device map: the ports the system knows of.
QStringList PortsDeLaCarte()
{
    QStringList ports;
    HKEY cle = nullptr;
    if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, L"HARDWARE\\DEVICEMAP\\SERIALCOMM", 0, KEY_READ, &cle) != ERROR_SUCCESS)
        return ports;
    for (DWORD i = 0;; ++i) {
        wchar_t nom[256];
        wchar_t valeur[64] = {};
        DWORD tailleNom = 256;
        DWORD octets = sizeof valeur - sizeof(wchar_t);
        DWORD type = 0;
        const LONG r = RegEnumValueW(cle, i, nom, &tailleNom, nullptr, &type,
                                     reinterpret_cast<BYTE*>(valeur), &octets);
        if (r == ERROR_NO_MORE_ITEMS)
            break;
        if (r == ERROR_SUCCESS && type == REG_SZ)
            ports << QString::fromWCharArray(valeur).trimmed().toUpper();
    }
    RegCloseKey(cle);
    return ports;
}

// The class of serial and parallel ports in the device manager.
const GUID ClassePorts = {0x4d36e978, 0xe325, 0x11ce, {0xbf, 0xc1, 0x08, 0x00, 0x2b, 0xe1, 0x03, 0x18}};

// The device manager's name of port n ("Port série USB (COM3)"); empty when none.
QString NomConvivial(quint16 numero)
{
    const HDEVINFO appareils = SetupDiGetClassDevsW(&ClassePorts, nullptr, nullptr, DIGCF_PRESENT);
    if (appareils == INVALID_HANDLE_VALUE)
        return {};
    const QString com = QStringLiteral("COM%1").arg(numero);
    QString nom;
    SP_DEVINFO_DATA appareil{};
    appareil.cbSize = sizeof appareil;
    for (DWORD i = 0; nom.isEmpty() && SetupDiEnumDeviceInfo(appareils, i, &appareil); ++i) {
        const HKEY cle = SetupDiOpenDevRegKey(appareils, &appareil, DICS_FLAG_GLOBAL, 0, DIREG_DEV, KEY_READ);
        if (cle == INVALID_HANDLE_VALUE)
            continue;
        wchar_t port[64] = {};
        DWORD octets = sizeof port - sizeof(wchar_t);
        DWORD type = 0;
        const bool lu = RegQueryValueExW(cle, L"PortName", nullptr, &type, reinterpret_cast<BYTE*>(port),
                                         &octets) == ERROR_SUCCESS && type == REG_SZ;
        RegCloseKey(cle);
        if (!lu || QString::fromWCharArray(port).compare(com, Qt::CaseInsensitive) != 0)
            continue;
        wchar_t convivial[256] = {};
        if (SetupDiGetDeviceRegistryPropertyW(appareils, &appareil, SPDRP_FRIENDLYNAME, nullptr,
                                              reinterpret_cast<BYTE*>(convivial), sizeof convivial - sizeof(wchar_t),
                                              nullptr))
            nom = QString::fromWCharArray(convivial);
    }
    SetupDiDestroyDeviceInfoList(appareils);
    return nom;
}

} // namespace

std::unique_ptr<TVoieSerie> CreeVoieSerie()
{
    return std::make_unique<TVoieWin32>();
}

QString PeripheriqueDuTableau(quint16 n)
{
    if (n < 1 || n > 50)
        return {};
    return QStringLiteral("\\\\.\\COM%1").arg(n);
}

bool PortExiste(quint16 numero)
{
    const QString nom = NomPort(numero);
    if (nom.isEmpty())
        return false;
    // A port of the device map is there even while a program holds it; others (virtual
    // ports, Wine's) are probed by opening.
    if (nom == PeripheriqueDuTableau(numero) && PortsDeLaCarte().contains(QStringLiteral("COM%1").arg(numero)))
        return true;
    return AccesPort(nom) != apAbsent;
}

QString LibellePort(quint16 numero)
{
    return LibellePortConvivial(numero, NomConvivial(numero));
}

} // namespace kelvor
