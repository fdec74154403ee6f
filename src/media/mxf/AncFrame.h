#pragma once

#include "media/mxf/AncPacket.h"

#include <QByteArray>
#include <QDebug>
#include <QList>

namespace Mxf {

// The packets of one SMPTE ST 436 ANC data element, in file order. A packet that does not read
// ends the element: the packets before it are kept, the bytes after it are not looked at.
class AncFrame
{
public:
    explicit AncFrame(const QByteArray &elementValue);

    int packetCount() const { return m_packets.size(); }
    // 0 <= index < packetCount().
    AncPacket packet(int index) const { return m_packets.at(index); }
    QList<AncPacket> packets() const { return m_packets; }

private:
    QList<AncPacket> m_packets;
};

QDebug operator<<(QDebug debug, const AncFrame &frame);

} // namespace Mxf
