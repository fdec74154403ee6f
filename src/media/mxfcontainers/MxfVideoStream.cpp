/*
 * Forwards the video stream interface to the packet functions inherited from IndexedMxfStream, and
 * keeps a copy of the encoding it was given.
 */
#include "media/mxfcontainers/MxfVideoStream.h"

namespace Media {

MxfVideoStream::MxfVideoStream(Mxf::PacketReader *packetReader, int component, const VideoEncoding &encoding)
    : IndexedMxfStream(packetReader, component)
    , m_encoding(encoding)
{
}

Mem::ConstSection MxfVideoStream::getPacketByIndex(int index)
{
    return mxfGetPacketByIndex(index);
}

Mem::ConstSection MxfVideoStream::getData()
{
    return mxfGetData();
}

void MxfVideoStream::consumeData(int bytes)
{
    mxfConsumeData(bytes);
}

AVCodecContext *MxfVideoStream::avCodecContext()
{
    // No codec context exists for packets taken straight from the container, so callers must
    // accept null.
    return nullptr;
}

int MxfVideoStream::frameCount()
{
    return mxfFrameCount();
}

int MxfVideoStream::displayDelta(int frame) const
{
    return mxfDisplayDelta(frame);
}

int MxfVideoStream::pos()
{
    return mxfPos();
}

} // namespace Media
