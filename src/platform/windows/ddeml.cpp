// The conversations of platform/dde.h over DDE (DDEML), and the companion's semaphore.
//
// Both ends use ANSI instances: macros travel as 8-bit text, byte for byte, and a
// Unicode partner gets them converted by the system as DDE always did.

#include "platform/dde.h"

#include "exchange/kurvalis.h"

#include <QCoreApplication>
#include <QList>
#include <QPointer>
#include <QSet>
#include <QTimer>

#include <windows.h>

#include <ddeml.h>

#include <utility>

namespace kelvor {

namespace {

HSZ Chaine(DWORD instance, const QString& texte)
{
    return DdeCreateStringHandleW(instance, reinterpret_cast<LPCWSTR>(texte.utf16()),
                                  CP_WINUNICODE);
}

// Conversations closed by this program while their execute was still on its way. Ending
// one at once would block this thread until the server is done with the macro, and the
// server may need this thread meanwhile: the companion reads the clipboard, and reading
// it talks to the program that set it. They end when the execute completes, from the
// event loop; a server that never completes is let go after ten seconds.
QSet<HCONV> enFermeture;

void TermineConversation(HCONV conv)
{
    if (enFermeture.remove(conv))
        DdeDisconnect(conv);
}

void TermineDepuisBoucle(HCONV conv, int delaiMs)
{
    QTimer::singleShot(delaiMs, QCoreApplication::instance(),
                       [conv] { TermineConversation(conv); });
}

HDDEDATA CALLBACK RappelClient(UINT type, UINT, HCONV conv, HSZ, HSZ, HDDEDATA, ULONG_PTR,
                               ULONG_PTR)
{
    // No DDEML call from inside a callback: the end goes to the event loop.
    if (type == XTYP_XACT_COMPLETE && enFermeture.contains(conv))
        TermineDepuisBoucle(conv, 0);
    return nullptr;
}

// Opens a conversation with a server, in a client instance of its own; null when none
// answers.
class TConnexion
{
public:
    TConnexion()
    {
        if (DdeInitializeA(&instance_, RappelClient, APPCMD_CLIENTONLY, 0) != DMLERR_NO_ERROR)
            instance_ = 0;
    }
    ~TConnexion()
    {
        Ferme();
        // Ends the conversations still closing as well.
        for (HCONV conv : fermetures_)
            enFermeture.remove(conv);
        if (instance_)
            DdeUninitialize(instance_);
    }
    TConnexion(const TConnexion&) = delete;
    TConnexion& operator=(const TConnexion&) = delete;

    bool Ouvre(const QString& service, const QString& topic)
    {
        Ferme();
        // A server may refuse a new conversation while an earlier one is still there.
        for (HCONV conv : std::exchange(fermetures_, {}))
            TermineConversation(conv);
        if (!instance_)
            return false;
        const HSZ hszService = Chaine(instance_, service);
        const HSZ hszSujet = Chaine(instance_, topic);
        conv_ = DdeConnect(instance_, hszService, hszSujet, nullptr);
        DdeFreeStringHandle(instance_, hszService);
        DdeFreeStringHandle(instance_, hszSujet);
        return conv_ != nullptr;
    }

    bool Execute(const QByteArray& macro)
    {
        if (!conv_)
            return false;
        // The terminating NUL travels with the text.
        QByteArray texte = macro;
        texte.append('\0');
        DWORD transaction = 0;
        enCours_ = DdeClientTransaction(reinterpret_cast<LPBYTE>(texte.data()),
                                        static_cast<DWORD>(texte.size()), conv_, nullptr, 0,
                                        XTYP_EXECUTE, TIMEOUT_ASYNC, &transaction) != nullptr;
        return enCours_;
    }

    void Ferme()
    {
        if (conv_ && enCours_) {
            enFermeture.insert(conv_);
            fermetures_ << conv_;
            TermineDepuisBoucle(conv_, 10000);
        } else if (conv_) {
            DdeDisconnect(conv_);
        }
        conv_ = nullptr;
        enCours_ = false;
    }

    bool Ouverte() const { return conv_ != nullptr; }

private:
    DWORD instance_ = 0;
    HCONV conv_ = nullptr;
    bool enCours_ = false; // an execute was issued on conv_
    QList<HCONV> fermetures_;
};

} // namespace

struct TClientDDE::TConversation
{
    TConnexion connexion;
};

TClientDDE::TClientDDE() : conversation_(std::make_unique<TConversation>()) {}

TClientDDE::~TClientDDE() = default;

bool TClientDDE::OpenLink(int)
{
    // DdeConnect gives its own answer at once: a server answers the broadcast or not.
    return Ouvert() || conversation_->connexion.Ouvre(service_, topic_);
}

bool TClientDDE::ExecuteMacro(const QByteArray& macro)
{
    return conversation_->connexion.Execute(macro);
}

void TClientDDE::CloseLink()
{
    conversation_->connexion.Ferme();
}

bool TClientDDE::Ouvert() const
{
    return conversation_->connexion.Ouverte();
}

// A server instance. The DDEML callback carries no pointer of ours: servers are found by
// the service they registered, conversations by the handle they were confirmed with.
struct TServeurDDE::TEcoute
{
    TServeurDDE* dde = nullptr;
    DWORD instance = 0;
    HSZ service = nullptr;
    HSZ sujet = nullptr;
    QList<HCONV> conversations;

    static inline QList<TEcoute*> ecoutes;

    static TEcoute* ParService(HSZ service, HSZ sujet)
    {
        for (TEcoute* e : ecoutes)
            if (DdeCmpStringHandles(e->service, service) == 0 &&
                DdeCmpStringHandles(e->sujet, sujet) == 0)
                return e;
        return nullptr;
    }

    static TEcoute* ParConversation(HCONV conv)
    {
        for (TEcoute* e : ecoutes)
            if (e->conversations.contains(conv))
                return e;
        return nullptr;
    }

    static HDDEDATA CALLBACK Rappel(UINT type, UINT, HCONV conv, HSZ hsz1, HSZ hsz2,
                                    HDDEDATA donnees, ULONG_PTR, ULONG_PTR)
    {
        switch (type) {
        case XTYP_CONNECT:
            return reinterpret_cast<HDDEDATA>(ParService(hsz2, hsz1) != nullptr);
        case XTYP_CONNECT_CONFIRM:
            if (TEcoute* e = ParService(hsz2, hsz1))
                e->conversations << conv;
            return nullptr;
        case XTYP_DISCONNECT:
            if (TEcoute* e = ParConversation(conv))
                e->conversations.removeAll(conv);
            return nullptr;
        case XTYP_EXECUTE:
            if (TEcoute* e = ParConversation(conv)) {
                e->Recoit(donnees);
                return reinterpret_cast<HDDEDATA>(DDE_FACK);
            }
            return reinterpret_cast<HDDEDATA>(DDE_FNOTPROCESSED);
        default:
            return nullptr;
        }
    }

    // The receiver runs later from the event loop: a DDEML callback must not start
    // conversations or wait, and the sender does not wait for the macro's effect.
    void Recoit(HDDEDATA donnees)
    {
        const DWORD n = DdeGetData(donnees, nullptr, 0, 0);
        QByteArray macro(n, '\0');
        if (n > 0)
            DdeGetData(donnees, reinterpret_cast<LPBYTE>(macro.data()), n, 0);
        const qsizetype nul = macro.indexOf('\0');
        if (nul >= 0)
            macro.truncate(nul);
        QMetaObject::invokeMethod(
            dde,
            [d = QPointer<TServeurDDE>(dde), macro] {
                if (d)
                    emit d->MacroRecue(LignesMacro(macro), macro);
            },
            Qt::QueuedConnection);
    }

    ~TEcoute()
    {
        ecoutes.removeAll(this);
        if (!instance)
            return;
        if (service)
            DdeNameService(instance, service, nullptr, DNS_UNREGISTER);
        DdeUninitialize(instance);
    }
};

TServeurDDE::TServeurDDE(QObject* parent) : QObject(parent) {}

TServeurDDE::~TServeurDDE()
{
    Arrete();
}

bool TServeurDDE::Ecoute(const QString& service, const QString& topic)
{
    Arrete();
    // Registering a name never fails on a name taken: ask first, as a second copy of the
    // program must leave the first one its server.
    if (TConnexion essai; essai.Ouvre(service, topic))
        return false;
    auto e = std::make_unique<TEcoute>();
    e->dde = this;
    const DWORD options = APPCLASS_STANDARD | CBF_FAIL_ADVISES | CBF_FAIL_REQUESTS |
                          CBF_FAIL_POKES | CBF_SKIP_REGISTRATIONS | CBF_SKIP_UNREGISTRATIONS;
    if (DdeInitializeA(&e->instance, TEcoute::Rappel, options, 0) != DMLERR_NO_ERROR) {
        e->instance = 0;
        return false;
    }
    e->sujet = Chaine(e->instance, topic);
    e->service = Chaine(e->instance, service);
    TEcoute::ecoutes << e.get();
    if (!DdeNameService(e->instance, e->service, nullptr, DNS_REGISTER)) {
        e->service = nullptr;
        return false;
    }
    ecoute_ = std::move(e);
    return true;
}

void TServeurDDE::Arrete()
{
    ecoute_.reset();
}

bool TServeurDDE::EnEcoute() const
{
    return ecoute_ != nullptr;
}

bool KurvalisActif(const QString&, const QString&)
{
    // The probe creates the semaphore when it does not exist. It is closed at once in
    // every case, so one made here goes with it: kept, it would make every later probe
    // see a companion that the user may have closed since (never started again), and
    // the companion's own look at the name would find it taken.
    const HANDLE semaphore = CreateSemaphoreW(nullptr, 0, 1, L"Kurvalis");
    const bool existait = semaphore && GetLastError() == ERROR_ALREADY_EXISTS;
    if (semaphore)
        CloseHandle(semaphore);
    return existait;
}

} // namespace kelvor
