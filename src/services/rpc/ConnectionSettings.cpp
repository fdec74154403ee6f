/*
 * Reads the time-outs, heartbeat values and queue limits of RPC connections from the application
 * settings and replaces or raises unusable values before a caller sees them. Each getter asks the
 * settings anew and keeps no copy, so a changed value counts from the next call on. The integer
 * getters share integerSetting(); the byte limit has its own 64-bit read.
 */
#include "services/rpc/ConnectionSettings.h"

#include "util/settings/Settings.h"

#include <limits>

namespace QRPC {

namespace {

const Settings::Key &timeoutKey()
{
    static const Settings::Key key("qrpc-timeout", Settings::Key::Reset);
    return key;
}

const Settings::Key &heartbeatKey()
{
    static const Settings::Key key("qrpc-heartbeat", Settings::Key::Reset);
    return key;
}

const Settings::Key &heartbeatFactorKey()
{
    static const Settings::Key key("qrpc-heartbeat-timeout-f", Settings::Key::Reset);
    return key;
}

const Settings::Key &signalBytesKey()
{
    static const Settings::Key key("qrpc-signal-queue-bytes", Settings::Key::Reset);
    return key;
}

const Settings::Key &signalPacketsKey()
{
    static const Settings::Key key("qrpc-signal-queue-packets", Settings::Key::Reset);
    return key;
}

// Runs with the static initialisation of this unit and builds the five keys then, not at the first
// getter call.
const bool keysCreated = [] {
    timeoutKey();
    heartbeatKey();
    heartbeatFactorKey();
    signalBytesKey();
    signalPacketsKey();
    return true;
}();

// A stored text that is no number counts as unset: read as 0 it would mean "wait for ever".
int integerSetting(const Settings::Key &key, int fallback)
{
    bool ok = false;
    const int value = Settings::instance()->value(key, fallback).toInt(&ok);
    return ok ? value : fallback;
}

} // namespace

int timeout()
{
    return integerSetting(timeoutKey(), 10000);
}

bool heartbeatEnabled()
{
    return integerSetting(heartbeatKey(), 20000) > 0;
}

int heartbeatInterval()
{
    // A stored 0 gives 1000 here although heartbeatEnabled() is false for it, so callers must ask
    // that first.
    return qMax(1000, integerSetting(heartbeatKey(), 20000));
}

int heartbeatTimeout()
{
    // The product is formed in 64 bits: 5 times an interval of 1000000000 is 5000000000, which is
    // cut to 2147483647 instead of overflowing.
    const qint64 factor = qMax(3, integerSetting(heartbeatFactorKey(), 5));
    return int(qMin<qint64>(factor * heartbeatInterval(), std::numeric_limits<int>::max()));
}

qint64 signalQueueBytes()
{
    bool ok = false;
    const qint64 value = Settings::instance()->value(signalBytesKey(), defaultSignalQueueBytes).toLongLong(&ok);
    return ok && value > 0 ? value : defaultSignalQueueBytes;
}

int signalQueuePackets()
{
    const int value = integerSetting(signalPacketsKey(), defaultSignalQueuePackets);
    return value > 0 ? value : defaultSignalQueuePackets;
}

} // namespace QRPC
