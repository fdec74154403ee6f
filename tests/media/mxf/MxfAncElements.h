#pragma once

// SMPTE ST 436 ANC data element values built byte by byte.

#include "MxfTestSupport.h"

#include <QByteArray>
#include <QList>

#include <optional>

namespace MxfTest {

struct AncPacketBytes
{
    quint16 line = 9;
    quint8 wrapping = 0x01;
    quint8 coding = 4;
    // Negative: the payload's size less its padding (none).
    int sampleCount = -1;
    QByteArray payload;
    // Absent: the payload's size.
    std::optional<qint32> elementCount;
    qint32 elementSize = 1;
};

inline QByteArray ancPacket(const AncPacketBytes &p)
{
    QByteArray bytes;
    bytes.append(char(p.line >> 8)).append(char(p.line & 0xFF));
    bytes.append(char(p.wrapping)).append(char(p.coding));
    const int samples = p.sampleCount < 0 ? p.payload.size() : p.sampleCount;
    bytes.append(char(samples >> 8)).append(char(samples & 0xFF));
    bytes += be32(quint32(p.elementCount.value_or(p.payload.size())));
    bytes += be32(quint32(p.elementSize));
    return bytes + p.payload;
}

// An 8-bit packet: DID, SDID, data count, the words, padded to a multiple of four bytes.
inline AncPacketBytes ancWords(quint16 line, quint8 did, quint8 sdid, const QByteArray &words, quint8 coding = 4)
{
    AncPacketBytes p;
    p.line = line;
    p.coding = coding;
    p.payload = QByteArray(1, char(did)) + char(sdid) + char(words.size()) + words;
    p.sampleCount = p.payload.size();
    p.payload.append(QByteArray((4 - p.payload.size() % 4) % 4, '\0'));
    return p;
}

// The packet count (the list's size unless given) and the packets.
inline QByteArray ancElement(const QList<AncPacketBytes> &packets, int announced = -1)
{
    const int count = announced < 0 ? packets.size() : announced;
    QByteArray bytes;
    bytes.append(char(count >> 8)).append(char(count & 0xFF));
    for (const AncPacketBytes &packet : packets)
        bytes += ancPacket(packet);
    return bytes;
}

} // namespace MxfTest
