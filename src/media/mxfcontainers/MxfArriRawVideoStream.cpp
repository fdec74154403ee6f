/*
 * Overrides nothing but the data request of the video stream and returns from it at once, so
 * asking for data reads no packet.
 */
#include "media/mxfcontainers/MxfArriRawVideoStream.h"

#include "LibraryLogging.h"

namespace Media {

MxfArriRawVideoStream::MxfArriRawVideoStream(
    QIODevice *, Mxf::PacketReader *packetReader, int component, const VideoEncoding &encoding)
    : MxfVideoStream(packetReader, component, encoding)
{
}

Mem::ConstSection MxfArriRawVideoStream::mxfGetData()
{
    qCWarning(lcLibrary) << "MxfArriRawVideoStream: not available on this OS (yet)";
    return Mem::ConstSection();
}

} // namespace Media
