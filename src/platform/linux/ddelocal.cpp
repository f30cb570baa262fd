/*
 * Carries the service-and-topic conversations over local sockets. Each pair maps to a socket path
 * in a per-user directory, and the client sends each macro as an "EXECUTE n" line followed by n
 * bytes. The server cuts incoming bytes into such frames and emits MacroRecue once per macro. A
 * server refuses to start while another answers the same pair, and asking whether one answers
 * means opening a connection and dropping it at once.
 */
#include "platform/linux/ddelocal.h"

#include "exchange/kurvalis.h"

#include <QDir>
#include <QLocalServer>
#include <QLocalSocket>
#include <QPointer>
#include <QStandardPaths>

namespace kelvor {

namespace {

const QByteArray VerbeExecute = "EXECUTE ";

} // namespace

QString DossierDDE()
{
    // KELVOR_DDE_DIR overrides the location; otherwise the runtime directory is used, or the
    // temporary one when there is none.
    QString dossier = qEnvironmentVariable("KELVOR_DDE_DIR");
    if (dossier.isEmpty()) {
        QString base = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
        if (base.isEmpty())
            base = QDir::tempPath();
        dossier = base + QStringLiteral("/kelvor-dde");
    }
    // Created on each call, so both listen and connect find the directory.
    QDir().mkpath(dossier);
    return dossier;
}

QString PointDDE(const QString& service, const QString& topic)
{
    // Only the service is upper-cased, which makes service names ignore case; the topic keeps its
    // case.
    return DossierDDE() + '/' + service.toUpper() + '.' + topic;
}

bool RepondDDE(const QString& service, const QString& topic, int delaiMs)
{
    QLocalSocket socket;
    socket.connectToServer(PointDDE(service, topic));
    const bool ok = socket.waitForConnected(delaiMs);
    // Dropped at once: the probe sends nothing and leaves nothing connected.
    socket.abort();
    return ok;
}

QByteArray TrameExecute(const QByteArray& macro)
{
    // "ABC" becomes "EXECUTE 3\nABC".
    return VerbeExecute + QByteArray::number(macro.size()) + '\n' + macro;
}

TTrameDDE AnalyseTrame(const QByteArray& debut, qint64 disponibles)
{
    const qsizetype fin = debut.indexOf('\n');
    // Without a newline the header is still arriving, unless EnteteDDEMax bytes came with none,
    // which refuses the stream.
    if (fin < 0)
        return {debut.size() >= EnteteDDEMax ? etRefusee : etIncomplete};
    bool ok = false;
    const QByteArray entete = debut.left(fin);
    const qsizetype n = entete.startsWith(VerbeExecute)
                            ? entete.mid(VerbeExecute.size()).toLongLong(&ok)
                            : 0;
    // The frame is refused when the header does not start with the verb, or when its count does
    // not parse, is negative or exceeds MacroDDEMax.
    if (!ok || n < 0 || n > MacroDDEMax)
        return {etRefusee};
    // disponibles counts every buffered byte, not just the peeked ones: for "EXECUTE 3\nABC" fin
    // is 9, so 13 bytes are needed, and the result gives a header of 10 bytes and a macro of 3.
    if (disponibles < fin + 1 + n)
        return {etIncomplete};
    return {etComplete, fin + 1, n};
}

struct TClientDDE::TConversation
{
    QLocalSocket socket;
};

TClientDDE::TClientDDE() : conversation_(std::make_unique<TConversation>()) {}

TClientDDE::~TClientDDE() = default;

bool TClientDDE::OpenLink(int delaiMs)
{
    // An open conversation is reused; abort clears an earlier failed or closing socket before
    // connecting again.
    if (Ouvert())
        return true;
    QLocalSocket& socket = conversation_->socket;
    socket.abort();
    socket.connectToServer(PointDDE(service_, topic_));
    return socket.waitForConnected(delaiMs);
}

bool TClientDDE::ExecuteMacro(const QByteArray& macro)
{
    // Macros over MacroDDEMax are refused here, as the server would refuse their frame.
    if (!Ouvert() || macro.size() > MacroDDEMax)
        return false;
    QLocalSocket& socket = conversation_->socket;
    const QByteArray trame = TrameExecute(macro);
    if (socket.write(trame) != trame.size())
        return false;
    socket.flush();
    // Returns only once every byte has left the socket's buffer; a single wait over one second
    // fails the send.
    while (socket.bytesToWrite() > 0)
        if (!socket.waitForBytesWritten(1000))
            return false;
    return true;
}

void TClientDDE::CloseLink()
{
    if (conversation_->socket.state() != QLocalSocket::UnconnectedState)
        conversation_->socket.abort();
}

bool TClientDDE::Ouvert() const
{
    return conversation_->socket.state() == QLocalSocket::ConnectedState;
}

struct TServeurDDE::TEcoute
{
    QLocalServer serveur;

    // Frames are taken from the socket's own buffer as soon as they are complete.
    static void Lit(TServeurDDE* dde, QLocalSocket* socket)
    {
        for (;;) {
            const TTrameDDE trame =
                AnalyseTrame(socket->peek(EnteteDDEMax), socket->bytesAvailable());
            // A refused frame drops the connection, and the test below then returns.
            if (trame.etat == etRefusee)
                socket->abort();
            if (trame.etat != etComplete)
                return;
            // The header is read and discarded, so only the macro's bytes are emitted.
            socket->read(trame.entete);
            const QByteArray macro = socket->read(trame.macro);
            // A receiver may stop the server, and with it this socket.
            const QPointer<QLocalSocket> garde(socket);
            emit dde->MacroRecue(LignesMacro(macro), macro);
            // A socket destroyed during the emit ends the loop before it is touched again.
            if (!garde)
                return;
        }
    }
};

TServeurDDE::TServeurDDE(QObject* parent) : QObject(parent) {}

TServeurDDE::~TServeurDDE()
{
    Arrete();
}

bool TServeurDDE::Ecoute(const QString& service, const QString& topic)
{
    // Any earlier listening stops first; then, if a server already answers, this one does not
    // start.
    Arrete();
    if (RepondDDE(service, topic))
        return false;
    const QString point = PointDDE(service, topic);
    // Removes a socket file that a server ending without closing may have left, which would make
    // listen fail.
    QLocalServer::removeServer(point);
    auto ecoute = std::make_unique<TEcoute>();
    QLocalServer& serveur = ecoute->serveur;
    // Only the same user may connect.
    serveur.setSocketOptions(QLocalServer::UserAccessOption);
    if (!serveur.listen(point))
        return false;
    // The lambda holds a reference to the server inside the TEcoute that ecoute_ owns after the
    // move, so the reference stays valid until Arrete destroys it, and the connection ends with
    // it.
    connect(&serveur, &QLocalServer::newConnection, this, [this, &serveur] {
        while (QLocalSocket* socket = serveur.nextPendingConnection()) {
            connect(socket, &QLocalSocket::readyRead, this,
                    [this, socket] { TEcoute::Lit(this, socket); });
            connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
            // Bytes may have arrived before the connection was taken.
            TEcoute::Lit(this, socket);
        }
    });
    // Stored only after listen succeeded, so EnEcoute stays false on failure.
    ecoute_ = std::move(ecoute);
    return true;
}

void TServeurDDE::Arrete()
{
    if (!ecoute_)
        return;
    ecoute_->serveur.close();
    // Destroying the server also destroys the sockets it accepted, which are its children.
    ecoute_.reset();
}

bool TServeurDDE::EnEcoute() const
{
    return ecoute_ && ecoute_->serveur.isListening();
}

bool KurvalisActif(const QString& service, const QString& topic)
{
    // Nothing is left behind by asking, so a companion closed in the meantime is
    // started again at the next send.
    return RepondDDE(service, topic);
}

} // namespace kelvor
