#pragma once

#include <QtGlobal>

// The time-out and keep-alive of RPC connections, read from the settings at each call. Every
// server session and every client made for one task configures its client object with them
// before it connects: setTimeout(timeout()), and, when heartbeatEnabled(),
// enableKeepAlive(heartbeatInterval(), heartbeatTimeout()).
namespace QRPC {

// "qrpc-timeout" in milliseconds, 10000 when unset or not a number.
int timeout();
// Whether "qrpc-heartbeat" (20000 when unset) is above 0.
bool heartbeatEnabled();
// "qrpc-heartbeat" in milliseconds, at least 1000.
int heartbeatInterval();
// heartbeatInterval() times the factor "qrpc-heartbeat-timeout-f" (5 when unset, at least 3);
// 100000 ms with the defaults.
int heartbeatTimeout();

// How much of a server's signal traffic may wait while a call blocks the client's thread
// (ClientObject::setSignalQueueLimit): "qrpc-signal-queue-bytes" and
// "qrpc-signal-queue-packets", these defaults when unset, not a number or below 1.
inline constexpr qint64 defaultSignalQueueBytes = 64 * 1024 * 1024;
inline constexpr int defaultSignalQueuePackets = 100000;
qint64 signalQueueBytes();
int signalQueuePackets();

} // namespace QRPC
