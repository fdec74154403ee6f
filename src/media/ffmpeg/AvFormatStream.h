#pragma once

#include "media/readers/Packet.h"
#include "media/readers/Stream.h"
#include "media/readers/StreamPacketBuffer.h"
#include "util/core/Maybe.h"
#include "util/mem/BlockRef.h"

#include <set>

struct AVCodecContext;
struct AVFormatContext;
struct AVPacket;
struct AVStream;

namespace Media {

class AvFormatContainer;

// One packet libavformat read; its bytes are handed out without a copy.
class AvFormatPacket : public AbstractPacket
{
public:
    // Takes ownership of the packet.
    explicit AvFormatPacket(AVPacket *packet);
    ~AvFormatPacket() override;

    Mem::ConstSection data() override { return m_block.constSection(); }

private:
    AVPacket *m_packet;
    Mem::BlockRef m_block;
};

// What the video and audio streams of the FFmpeg container share: the FFmpeg stream, the codec
// context made from its parameters (owned) and the packet buffer that reading fills.
class AvFormatStream
{
public:
    static constexpr int PacketCountLimit = 60;
    static constexpr int AudioBytesLimit = 6144000;

    // The context is null when FFmpeg cannot make one; the stream then has no codec context.
    AvFormatStream(AvFormatContainer *container, AVStream *stream);
    virtual ~AvFormatStream();
    AvFormatStream(const AvFormatStream &) = delete;
    AvFormatStream &operator=(const AvFormatStream &) = delete;

    int avStreamIndex() const;
    AVStream *avStream() const { return m_stream; }
    AVCodecContext *codecContext() const { return m_context; }
    // Empties the buffer; arrival indexes restart at the frame.
    void notifySeeked(int frame);
    // Takes ownership.
    virtual void pushPacket(AVPacket *packet);

protected:
    Mem::ConstSection currentData();
    AvFormatContainer *container() const { return m_container; }
    void consume(int bytes) { m_buffer.consume(bytes); }
    Mem::ConstSection packetByIndex(int index) { return m_buffer.getPacketByArrivalIndex(index); }
    StreamPacketBuffer &buffer() { return m_buffer; }

private:
    AvFormatContainer *m_container;
    AVStream *m_stream;
    AVCodecContext *m_context = nullptr;
    StreamPacketBuffer m_buffer;
};

class AvFormatVideoStream : public AvFormatStream, public VideoStream
{
public:
    AvFormatVideoStream(AvFormatContainer *container, AVStream *stream, AVFormatContext *context);

    Mem::ConstSection getPacketByIndex(int index) override { return packetByIndex(index); }
    Mem::ConstSection getData() override { return currentData(); }
    void consumeData(int bytes) override { consume(bytes); }
    AVCodecContext *avCodecContext() override { return codecContext(); }
    int frameCount() override;
    int displayDelta(int frame) const override;

    // Stored-order frame numbers and the stream's time stamps, through its frame rate. A corrupt
    // file's time stamps and start can lie anywhere in 64 bits: absent where the distance from
    // the stream's start, or the result, does not fit in them.
    Maybe<long long> timestampOfFrame(int frame) const;
    Maybe<long long> frameOfTimestamp(long long timestamp) const;
    // Packets stored before the frame are dropped as they arrive, until one at or after it
    // comes: a seek that lands on an earlier key frame still hands out the frame sought first.
    void dropPacketsBefore(int frame) { m_dropBefore = frame; }
    void pushPacket(AVPacket *packet) override;
    // The packet of that arrival index, reading on until it comes (a few packets of any stream
    // at most); null when it does not.
    Mem::ConstSection packetReadAhead(int index);
    // The key frames met in the packets read so far, in order.
    const std::set<int> &keyFramesSeen() const { return m_keyFrames; }

private:
    std::set<int> m_keyFrames;
    AVFormatContext *m_formatContext;
    bool m_durationFromFileStart;
    int m_dropBefore = -1;
};

class AvFormatAudioStream : public AvFormatStream, public AudioStream
{
public:
    AvFormatAudioStream(AvFormatContainer *container, AVStream *stream);

    Mem::ConstSection getPacketByIndex(int index) override { return packetByIndex(index); }
    Mem::ConstSection getData() override { return currentData(); }
    void consumeData(int bytes) override { consume(bytes); }
    AVCodecContext *avCodecContext() override { return codecContext(); }
    AudioEncoding encoding() const override;
    int channelCount() const override;
    int channelCountInStream() const override;
    int sampleRate() const override;
    Maybe<long long> sampleSetCount() const override;
};

} // namespace Media
