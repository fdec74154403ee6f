#pragma once

// Where the metadata client's tests and benchmarks find their stand-ins: the process-wide service monitor's
// override hosts send the metadata service (kind 4) and the files HTTP service (kind 31) to
// 127.0.0.1, so clients look them up as they look up real servers. Ports stay the tests' own
// (the stand-ins take free ones).

#include "services/metadata/JSONClient.h"

#include <QHostAddress>

namespace TestMetadata {

// Both kinds to 127.0.0.1.
void routeServicesToLocalHost();
// The files HTTP service to another address; a null one makes it unknown.
void setFilesHost(const QHostAddress &address);

// The metadata client on a stand-in's port: plain HTTP, one attempt per request.
class StandInClient : public Metadata::JSONClient
{
public:
    explicit StandInClient(
        quint16 port, const QString &user = QStringLiteral("ada"), const QString &password = QStringLiteral("secret"));
};

} // namespace TestMetadata
