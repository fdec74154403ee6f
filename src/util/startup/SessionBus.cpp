#include "util/startup/SessionBus.h"

#include <QByteArray>
#include <QFileInfo>
#include <QString>

namespace Util {

namespace {

// What the bus library takes as no transport: its connections fail without a launch.
const char NoBus[] = "disabled:";

} // namespace

bool sessionBusKnown()
{
    const QByteArray address = qgetenv("DBUS_SESSION_BUS_ADDRESS");
    if (!address.isEmpty())
        return address != NoBus;
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    return !runtime.isEmpty() && QFileInfo::exists(runtime + QStringLiteral("/bus"));
}

void keepBusFromLaunching()
{
    if (!sessionBusKnown())
        qputenv("DBUS_SESSION_BUS_ADDRESS", NoBus);
}

} // namespace Util
