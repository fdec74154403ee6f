#pragma once

#include "media/core/AncPacket.h"
#include "media/mxfcontainers/IndexedMxfStream.h"
#include "media/readers/Stream.h"

namespace Mxf {
class AncPacket;
}

namespace Media {

// The ancillary data of an MXF clip: each frame's SMPTE ST 436 element, read through the packet
// reader, handed out as one Data of its 8-bit packets in the "mxfData" encoding. 10-bit packets
// are left out with a warning.
class MxfDataStream : public IndexedMxfStream, public DataStream
{
public:
    MxfDataStream(Mxf::PacketReader *packetReader, int component);

    virtual bool seek(int frame);
    int frameCount() override;
    int pos() override;
    // The next frame's packets; a null Data at the end or when the frame cannot be read.
    Data getData() override;

    // The packet's values, which the framework's packets share; another value is a programming
    // error and ends the program.
    AncPacket::FieldType fieldType(const Mxf::AncPacket &packet) const;
    AncPacket::Coding coding(const Mxf::AncPacket &packet) const;
    AncPacket::BitDepth bitDepth(const Mxf::AncPacket &packet) const;
};

} // namespace Media
