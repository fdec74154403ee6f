#pragma once

#include "media/containers/RawDir.h"
#include "media/readers/Stream.h"
#include "media/readers/StreamPacketBuffer.h"

namespace Media {

// Reads the frames of a raw frame folder in order, one packet per frame file; a frame whose file
// cannot be read (or is empty) is skipped with a warning.
class RawStream
{
public:
    static constexpr int packetLimit = 20;

    explicit RawStream(const QDir &dir);
    virtual ~RawStream();

    Mem::ConstSection rawGetData();
    void rawConsumeData(int bytes);
    Mem::ConstSection rawGetPacketByIndex(int index);
    int rawPacketCount() const;

    // The next frame to read.
    int pos() const { return m_pos; }
    // Flushes the packets read ahead, so that the next data are those of the frame.
    bool seek(int frame);

private:
    RawStream(const RawStream &) = delete;
    RawStream &operator=(const RawStream &) = delete;

    RawDir m_dir;
    int m_pos = 0;
    StreamPacketBuffer m_buffer;
};

class RawVideoStream : public VideoStream, public RawStream
{
public:
    explicit RawVideoStream(const QDir &dir);

    Mem::ConstSection getPacketByIndex(int index) override { return rawGetPacketByIndex(index); }
    Mem::ConstSection getData() override { return rawGetData(); }
    void consumeData(int bytes) override { rawConsumeData(bytes); }
    AVCodecContext *avCodecContext() override { return nullptr; }
    int frameCount() override { return rawPacketCount(); }
    int displayDelta(int) const override { return 0; }
};

} // namespace Media
