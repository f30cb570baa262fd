#pragma once
// The local-socket transport of the conversations of platform/dde.h: one endpoint per
// service and topic, and the execute requests written down in docs/dde.md.

#include "platform/dde.h"

#include <QByteArray>
#include <QString>

namespace kelvor {

// Folder of the endpoints: $KELVOR_DDE_DIR when set, else a per-user folder.
QString DossierDDE();
// Endpoint of a service and topic; service names ignore letter case.
QString PointDDE(const QString& service, const QString& topic);
// True when a server listens on the endpoint (it accepts a connection).
bool RepondDDE(const QString& service, const QString& topic, int delaiMs = 300);

// Longest macro carried; a longer one is refused on both sides.
constexpr qsizetype MacroDDEMax = 65536;
// Bytes of one execute request.
QByteArray TrameExecute(const QByteArray& macro);

// Longest heading of an execute request, line end included.
constexpr qsizetype EnteteDDEMax = 32;
enum TEtatTrame { etIncomplete, etRefusee, etComplete };
// Where the next execute request stands in the bytes received so far: debut holds their
// first EnteteDDEMax bytes at most, disponibles counts them all. A complete request is
// entete bytes of heading followed by macro bytes; a refused one ends the conversation.
struct TTrameDDE
{
    TEtatTrame etat = etIncomplete;
    qsizetype entete = 0;
    qsizetype macro = 0;
};
TTrameDDE AnalyseTrame(const QByteArray& debut, qint64 disponibles);

} // namespace kelvor
