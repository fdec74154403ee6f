#pragma once

#include "media/mxfcontainers/MxfVideoStream.h"

class QIODevice;

namespace Media {

// The picture of an ARRIRAW clip. Its frames are not read on this platform: the stream opens,
// counts and seeks like the others, and every data request gives nothing, with a warning.
class MxfArriRawVideoStream : public MxfVideoStream
{
public:
    // The device is the container's open file; it is not used.
    MxfArriRawVideoStream(
        QIODevice *device, Mxf::PacketReader *packetReader, int component, const VideoEncoding &encoding);

    Mem::ConstSection mxfGetData() override;
};

} // namespace Media
