#pragma once

#include "media/encodings/VideoEncoding.h"
#include "media/readers/Stream.h"
#include "media/readers/StreamPacketBuffer.h"

namespace R3d {
class Reader;
}

namespace Media {

// The frames of one R3D video track, each delivered already decoded as packed 8-bit BGR.
// Frames are decoded one at a time, on demand.
class R3dVideoStream : public VideoStream
{
public:
    // The reader is not owned; the container that owns both outlives the stream.
    R3dVideoStream(R3d::Reader *reader, int trackIndex);

    Mem::ConstSection getPacketByIndex(int index) override;
    Mem::ConstSection getData() override;
    void consumeData(int bytes) override;
    AVCodecContext *avCodecContext() override { return nullptr; }
    int frameCount() override;
    int displayDelta(int) const override { return 0; }

    // Chooses the encoding from the clip's REDCODE text, sized at the current decimation.
    bool init();
    VideoEncoding encoding() const { return m_encoding; }
    long long pos() const { return m_pos; }
    bool seek(int frame);

    // The REDCODE encoding the text names, or the plain R3D encoding.
    static VideoEncoding encodingForRedCode(const QString &redCode);

private:
    VideoEncoding m_encoding;
    int m_trackIndex = 0;
    R3d::Reader *m_reader = nullptr;
    long long m_pos = 0;
    StreamPacketBuffer m_buffer;
};

} // namespace Media
