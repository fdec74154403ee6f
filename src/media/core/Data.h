#pragma once

#include "media/core/AncEncodingId.h"
#include "media/core/AncPacket.h"

#include <QList>

namespace Media {

// The ancillary data of one frame: its packets and the encoding they are in.
class Data
{
public:
    Data() = default;
    Data(const AncPacket &packet, AncEncodingId::AncEncodingId encodingId);
    Data(const QList<AncPacket> &packets, AncEncodingId::AncEncodingId encodingId);

    QList<AncPacket> packets() const { return m_packets; }
    AncEncodingId::AncEncodingId encodingId() const { return m_encodingId; }
    // No packets, whatever the encoding.
    bool isNull() const { return m_packets.isEmpty(); }

private:
    QList<AncPacket> m_packets;
    AncEncodingId::AncEncodingId m_encodingId = AncEncodingId::None;
};

} // namespace Media
