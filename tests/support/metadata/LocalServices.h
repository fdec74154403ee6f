#pragma once

// Where the metadata client's tests find their stand-ins: the process-wide service monitor's
// override hosts send the metadata service (kind 4) and the files HTTP service (kind 31) to
// 127.0.0.1, so clients look them up as they look up real servers. Ports stay the tests' own
// (the stand-ins take free ones).

#include <QHostAddress>

namespace TestMetadata {

// Both kinds to 127.0.0.1.
void routeServicesToLocalHost();
// The files HTTP service to another address; a null one makes it unknown.
void setFilesHost(const QHostAddress &address);

} // namespace TestMetadata
