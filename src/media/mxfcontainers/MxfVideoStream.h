#pragma once

#include "media/encodings/VideoEncoding.h"
#include "media/mxfcontainers/IndexedMxfStream.h"
#include "media/readers/Stream.h"

namespace Media {

// The picture of an MXF clip: one component of every edit unit, a packet per frame, through the
// container's packet reader.
class MxfVideoStream : public IndexedMxfStream, public VideoStream
{
public:
    // The reader is not owned; the encoding is the container's.
    MxfVideoStream(Mxf::PacketReader *packetReader, int component, const VideoEncoding &encoding);

    Mem::ConstSection getPacketByIndex(int index) override;
    Mem::ConstSection getData() override;
    void consumeData(int bytes) override;
    AVCodecContext *avCodecContext() override;
    int frameCount() override;
    int displayDelta(int frame) const override;
    int pos();

    const VideoEncoding &encoding() const { return m_encoding; }

private:
    VideoEncoding m_encoding;
};

} // namespace Media
