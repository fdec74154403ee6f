#pragma once

#include "media/mxf/PacketReader.h"

class QIODevice;

namespace Mxf {

// Frames of one size from one byte range of the device, without an index. The device is not
// owned.
class DumbPacketReader : public PacketReader
{
public:
    // frameSize must be above 0.
    DumbPacketReader(QIODevice *device, long long start, long long length, int frameSize);
    int componentCount() const override { return 1; }
    int frameCount() const override;
    Maybe<int> constantPacketSize() const override { return m_frameSize; }
    Key getComponentKey(int component) override;
    // The component is ignored; a frame outside the range gives an empty packet.
    QByteArray getPacket(int component, int frame) override;

private:
    QIODevice *m_device;
    long long m_start;
    long long m_length;
    int m_frameSize;
};

} // namespace Mxf
