#pragma once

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

} // namespace QRPC
