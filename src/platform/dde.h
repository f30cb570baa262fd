#pragma once
// Conversations between programs by service and topic: a client that opens one and sends
// macros without waiting for them to be carried out, a server that hands each macro it
// receives over as lines. Windows speaks DDE (DDEML); elsewhere the same conversations
// run over local sockets (docs/dde.md). Service names ignore letter case.

#include <QByteArray>
#include <QObject>
#include <QString>
#include <QStringList>
#include <memory>

namespace kelvor {

class TClientDDE
{
public:
    TClientDDE();
    ~TClientDDE();
    TClientDDE(const TClientDDE&) = delete;
    TClientDDE& operator=(const TClientDDE&) = delete;

    void SetLink(const QString& service, const QString& topic)
    {
        CloseLink();
        service_ = service;
        topic_ = topic;
    }
    // Kept for the conversation's shape; no data is asked through the item.
    void SetItem(const QString& item) { item_ = item; }
    QString Item() const { return item_; }
    // True when the conversation is open; delaiMs bounds the wait where the transport
    // has one to bound.
    bool OpenLink(int delaiMs = 1000);
    // Hands the macro (8-bit text) over without waiting for it to be carried out; false
    // when the conversation is not open or the macro could not be handed over.
    bool ExecuteMacro(const QByteArray& macro);
    void CloseLink();
    bool Ouvert() const;

private:
    struct TConversation;
    std::unique_ptr<TConversation> conversation_;
    QString service_;
    QString topic_;
    QString item_;
};

class TServeurDDE : public QObject
{
    Q_OBJECT
public:
    explicit TServeurDDE(QObject* parent = nullptr);
    ~TServeurDDE() override;

    // Starts answering. Fails when another server already answers the service and topic.
    bool Ecoute(const QString& service, const QString& topic);
    void Arrete();
    bool EnEcoute() const;

signals:
    // One macro, split into lines; brut is the macro as it travelled. Delivered from the
    // event loop, never from inside the transport, so a receiver may do anything.
    void MacroRecue(const QStringList& lignes, const QByteArray& brut);

private:
    struct TEcoute;
    std::unique_ptr<TEcoute> ecoute_;
};

// Whether the companion program runs, asked before starting it. Windows looks for the
// named semaphore "Kurvalis" that the companion holds; elsewhere the companion's server
// for the service and topic must answer.
bool KurvalisActif(const QString& service, const QString& topic);

} // namespace kelvor
