#pragma once

#include "media/audio/AudioEncoding.h"
#include "media/core/AncEncodingId.h"
#include "media/core/Data.h"
#include "media/streams/AudioDescriptor.h"
#include "media/streams/AudioStreamInfo.h"
#include "media/streams/ContainerPos.h"
#include "util/core/Maybe.h"
#include "util/mem/ConstSection.h"

#include <QByteArray>

struct AVCodecContext;

namespace Media {

// Packet access to the essence of one video or audio stream of a container. Streams that
// demultiplex keep their packets in a StreamPacketBuffer.
class Stream
{
public:
    Stream() = default;
    virtual ~Stream();

    // The bytes of the packet with this arrival index while the stream still holds it.
    virtual Mem::ConstSection getPacketByIndex(int index) = 0;
    // The unconsumed bytes of the current packet; empty at the end of the stream.
    virtual Mem::ConstSection getData() = 0;
    virtual void consumeData(int bytes) = 0;
    // Only streams that FFmpeg demultiplexes have one.
    virtual AVCodecContext *avCodecContext() = 0;

    void setContainerPos(const ContainerPos &pos) { m_containerPos = pos; }
    ContainerPos containerPos() const { return m_containerPos; }

private:
    Stream(const Stream &) = delete;
    Stream &operator=(const Stream &) = delete;

    ContainerPos m_containerPos;
};

class VideoStream : public Stream
{
public:
    virtual int frameCount() = 0;
    // How far the display order of the frame is from its stored order.
    virtual int displayDelta(int frame) const = 0;
    // Streams that keep parsing state clear it.
    virtual void resetState();
    // What the decoder needs before the first packet when the stream's packets do not carry it
    // (the VOL header of MPEG-4 Part 2 in MP4), given to it as its extradata; empty for none.
    virtual QByteArray decoderConfiguration() const;
};

class AudioStream : public Stream
{
public:
    virtual AudioEncoding encoding() const = 0;
    virtual int channelCount() const = 0;
    // The channel count of the samples as stored; may differ from channelCount().
    virtual int channelCountInStream() const = 0;
    virtual int sampleRate() const = 0;
    virtual Maybe<long long> sampleSetCount() const = 0;
    // Decoders report the count they find; a stream that has no count of its own to change
    // keeps its count (the uncompressed audio stream calls this on every kind of stream).
    virtual void setChannelCountInStream(int count);
    virtual AudioDescriptor descriptor() const;
    // Decoded sample sets that come ahead of the position: a stream of coded frames hands its
    // decoder frames from before the position (the encoder's priming that an edit skips, or
    // what the decoder needs of the past after a seek), and the reader of the decoded sound
    // throws this many away. Answered once after a seek, 0 until the next.
    virtual long long takeLeadingSampleSets() { return 0; }

    AudioStreamInfo info() const;
};

class DataStream
{
public:
    DataStream() = default;
    virtual ~DataStream();

    virtual int frameCount() = 0;
    virtual int pos() = 0;
    // The ancillary packets of the current frame; empty when it has none.
    virtual Data getData() = 0;

    void setContainerPos(const ContainerPos &pos) { m_containerPos = pos; }
    ContainerPos containerPos() const { return m_containerPos; }
    void setAncEncoding(AncEncodingId::AncEncodingId encoding) { m_ancEncoding = encoding; }
    AncEncodingId::AncEncodingId ancEncoding() const { return m_ancEncoding; }

private:
    DataStream(const DataStream &) = delete;
    DataStream &operator=(const DataStream &) = delete;

    ContainerPos m_containerPos;
    AncEncodingId::AncEncodingId m_ancEncoding = AncEncodingId::AncEncodingId(0);
};

} // namespace Media
