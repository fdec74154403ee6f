#pragma once

#include <QtGlobal>

#include <atomic>

namespace QRPC {

// Numbers request packets 1, 2, 3 ... for every connection of the process at once, from any
// thread. After 4294967295 packets the count wraps through the negative ids and skips 0, which
// marks the server's signal packets.
class PacketIdCounter
{
public:
    // The first id handed out is the one after `last`.
    explicit PacketIdCounter(quint32 last = 0)
        : m_last(last)
    {
    }

    qint32 next();

private:
    std::atomic<quint32> m_last;
};

// The process-wide counter of the connections.
qint32 nextPacketId();

} // namespace QRPC
