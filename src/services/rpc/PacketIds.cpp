/*
 * Hands out packet ids from one atomic counter, drawing again when the wrap reaches 0.
 */
#include "services/rpc/PacketIds.h"

namespace QRPC {

qint32 PacketIdCounter::next()
{
    quint32 id;
    do {
        // fetch_add returns the old value, hence the + 1.
        id = m_last.fetch_add(1, std::memory_order_relaxed) + 1;
    } while (id == 0);
    return qint32(id);
}

qint32 nextPacketId()
{
    static PacketIdCounter counter;
    return counter.next();
}

} // namespace QRPC
