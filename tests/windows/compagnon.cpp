// A stand-in companion for the tests under Wine: a plain Win32 program, no Qt.
//
//   kurvalis.exe JOURNAL
//     holds the semaphore "Kurvalis" as the companion does, serves DDE under its own
//     executable's name (KURVALIS) on the topic "ServeurDDE", writes "PRET" to JOURNAL
//     once it answers, then for every execute the macro and the clipboard text found at
//     that moment, as records "<name> <byte count>\n<bytes>\n":
//     MACRO (bytes as received), UNICODE (CF_UNICODETEXT in UTF-8), ANSI (CF_TEXT).
//   kurvalis.exe --envoie SERVICE FICHIER
//     sends the bytes of FICHIER as one execute to SERVICE on "ServeurDDE" and waits for
//     the acknowledgement; exit code 0 when the server took it.
//
// Both use ANSI instances, so the bytes travel as they are, as between the companion and
// the program. It ends by itself after two minutes, in case a test forgets it.

#include <windows.h>

#include <ddeml.h>

#include <cctype>
#include <cstdio>
#include <string>

namespace {

DWORD instance = 0;
HSZ service = nullptr;
HSZ sujet = nullptr;
FILE* journal = nullptr;

void Enregistre(const char* nom, const std::string& octets)
{
    std::fprintf(journal, "%s %zu\n", nom, octets.size());
    std::fwrite(octets.data(), 1, octets.size(), journal);
    std::fputc('\n', journal);
    std::fflush(journal);
}

std::string Donnees(HDDEDATA donnees)
{
    const DWORD n = DdeGetData(donnees, nullptr, 0, 0);
    std::string s(n, '\0');
    if (n > 0)
        DdeGetData(donnees, reinterpret_cast<LPBYTE>(s.data()), n, 0);
    // The execute string ends with its NUL.
    const auto nul = s.find('\0');
    if (nul != std::string::npos)
        s.resize(nul);
    return s;
}

std::string Utf8(const wchar_t* texte)
{
    const int n = WideCharToMultiByte(CP_UTF8, 0, texte, -1, nullptr, 0, nullptr, nullptr);
    std::string s(n > 0 ? n - 1 : 0, '\0');
    if (n > 1)
        WideCharToMultiByte(CP_UTF8, 0, texte, -1, s.data(), n, nullptr, nullptr);
    return s;
}

void EnregistrePressePapier()
{
    std::string unicode, ansi;
    // The program's window owns the clipboard and renders it on request; retry while it
    // is busy with it.
    for (int essai = 0; essai < 50 && !OpenClipboard(nullptr); ++essai)
        Sleep(20);
    if (HANDLE h = GetClipboardData(CF_UNICODETEXT)) {
        if (auto* p = static_cast<const wchar_t*>(GlobalLock(h))) {
            unicode = Utf8(p);
            GlobalUnlock(h);
        }
    }
    if (HANDLE h = GetClipboardData(CF_TEXT)) {
        if (auto* p = static_cast<const char*>(GlobalLock(h))) {
            ansi = p;
            GlobalUnlock(h);
        }
    }
    CloseClipboard();
    Enregistre("UNICODE", unicode);
    Enregistre("ANSI", ansi);
}

HDDEDATA CALLBACK Rappel(UINT type, UINT, HCONV, HSZ hsz1, HSZ hsz2, HDDEDATA donnees, ULONG_PTR,
                         ULONG_PTR)
{
    switch (type) {
    case XTYP_CONNECT:
        return reinterpret_cast<HDDEDATA>(DdeCmpStringHandles(hsz1, sujet) == 0 &&
                                          DdeCmpStringHandles(hsz2, service) == 0);
    case XTYP_EXECUTE:
        Enregistre("MACRO", Donnees(donnees));
        EnregistrePressePapier();
        return reinterpret_cast<HDDEDATA>(DDE_FACK);
    default:
        return nullptr;
    }
}

std::string NomService()
{
    char chemin[MAX_PATH] = {};
    GetModuleFileNameA(nullptr, chemin, MAX_PATH);
    std::string nom = chemin;
    nom = nom.substr(nom.find_last_of("\\/") + 1);
    nom = nom.substr(0, nom.find('.'));
    for (char& c : nom)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return nom;
}

int Sert(const char* cheminJournal)
{
    HANDLE semaphore = CreateSemaphoreA(nullptr, 0, 1, "Kurvalis");
    journal = std::fopen(cheminJournal, "wb");
    if (!journal)
        return 2;
    if (DdeInitializeA(&instance, Rappel, APPCLASS_STANDARD | CBF_SKIP_ALLNOTIFICATIONS, 0) !=
        DMLERR_NO_ERROR)
        return 3;
    service = DdeCreateStringHandleA(instance, NomService().c_str(), CP_WINANSI);
    sujet = DdeCreateStringHandleA(instance, "ServeurDDE", CP_WINANSI);
    if (!DdeNameService(instance, service, nullptr, DNS_REGISTER))
        return 4;
    std::fputs("PRET\n", journal);
    std::fflush(journal);

    SetTimer(nullptr, 0, 120000, nullptr);
    MSG msg;
    while (GetMessageA(&msg, nullptr, 0, 0) > 0) {
        if (msg.message == WM_TIMER)
            break;
        DispatchMessageA(&msg);
    }
    DdeNameService(instance, service, nullptr, DNS_UNREGISTER);
    DdeUninitialize(instance);
    std::fclose(journal);
    CloseHandle(semaphore);
    return 0;
}

HDDEDATA CALLBACK RappelClient(UINT, UINT, HCONV, HSZ, HSZ, HDDEDATA, ULONG_PTR, ULONG_PTR)
{
    return nullptr;
}

int Envoie(const char* nomService, const char* cheminMacro)
{
    FILE* f = std::fopen(cheminMacro, "rb");
    if (!f)
        return 2;
    std::string macro;
    char tampon[4096];
    for (size_t n; (n = std::fread(tampon, 1, sizeof tampon, f)) > 0;)
        macro.append(tampon, n);
    std::fclose(f);

    if (DdeInitializeA(&instance, RappelClient, APPCMD_CLIENTONLY, 0) != DMLERR_NO_ERROR)
        return 3;
    HSZ hszService = DdeCreateStringHandleA(instance, nomService, CP_WINANSI);
    HSZ hszSujet = DdeCreateStringHandleA(instance, "ServeurDDE", CP_WINANSI);
    HCONV conv = DdeConnect(instance, hszService, hszSujet, nullptr);
    int code = 4;
    if (conv) {
        DWORD resultat = 0;
        const bool pris = DdeClientTransaction(reinterpret_cast<LPBYTE>(macro.data()),
                                               static_cast<DWORD>(macro.size() + 1), conv, nullptr,
                                               0, XTYP_EXECUTE, 5000, &resultat) != nullptr;
        code = pris ? 0 : 5;
        DdeDisconnect(conv);
    }
    DdeUninitialize(instance);
    return code;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc == 2)
        return Sert(argv[1]);
    if (argc == 4 && std::string(argv[1]) == "--envoie")
        return Envoie(argv[2], argv[3]);
    std::fputs("kurvalis JOURNAL | kurvalis --envoie SERVICE FICHIER\n", stderr);
    return 1;
}
