#pragma once

#include "media/mxfcontainers/MxfDataStream.h"

namespace Media {

// The ancillary data of an interleaved MXF file: a data component of the container's packet
// reader.
class Op1aDataStream : public MxfDataStream
{
public:
    // The reader is not owned.
    Op1aDataStream(Mxf::PacketReader *packetReader, int component);
};

} // namespace Media
