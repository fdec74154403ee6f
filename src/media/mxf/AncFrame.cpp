/*
 * Splits the value of an ancillary data element into packets: a 16-bit big-endian count comes
 * first, then AncPacket::read() is called repeatedly on one shared reader, each call starting
 * where the previous one stopped.
 */
#include "media/mxf/AncFrame.h"

#include "util/binary/Reader.h"

#include <QBuffer>

namespace Mxf {

AncFrame::AncFrame(const QByteArray &elementValue)
{
    QByteArray bytes = elementValue;
    QBuffer device(&bytes);
    device.open(QIODevice::ReadOnly);
    Binary::Reader reader = Binary::Reader::bigEndian(&device);
    const Maybe<quint16> count = reader.readUint16();
    if (!count)
        return;
    for (int i = 0; i < count.value(); ++i) {
        const AncPacket packet = AncPacket::read(reader);
        // The reader's position after a failed packet is no known packet boundary, so the loop
        // cannot resume at the next one.
        if (packet.isNull())
            break;
        m_packets.append(packet);
    }
}

QDebug operator<<(QDebug debug, const AncFrame &frame)
{
    QDebugStateSaver saver(debug);
    debug.nospace();
    for (int i = 0; i < frame.packetCount(); ++i)
        debug << "\n" << frame.packet(i);
    return debug;
}

} // namespace Mxf
