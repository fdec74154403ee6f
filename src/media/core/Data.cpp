/*
 * Stores one packet, as a list of one, or a whole list, together with its encoding.
 */
#include "media/core/Data.h"

namespace Media {

Data::Data(const AncPacket &packet, AncEncodingId::AncEncodingId encodingId)
    : m_packets {packet}
    , m_encodingId(encodingId)
{
}

Data::Data(const QList<AncPacket> &packets, AncEncodingId::AncEncodingId encodingId)
    : m_packets(packets)
    , m_encodingId(encodingId)
{
}

} // namespace Media
