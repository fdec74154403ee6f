#pragma once

#include <QtGlobal>

namespace Http {

// Turns Nagle's algorithm off (TCP_NODELAY) on every TCP socket of this process whose peer
// port is the given one and that still has it on; returns how many it changed.
//
// Qt's network access writes a request's head and its body in two writes and gives no way
// to reach its sockets. With Nagle's algorithm on, the body then waits for the peer to
// acknowledge the head, which a peer that delays its acknowledgements does only after
// some 40 ms: every request with a body would pay that on a kept-alive connection.
int setLowDelayTowards(quint16 peerPort);

} // namespace Http
