#pragma once

#include "media/readers/Container.h"
#include "media/readers/Stream.h"
#include "media/readers/StreamPacketBuffer.h"

#include <QByteArray>
#include <QList>
#include <QSet>

#include <memory>
#include <vector>

namespace Fakes {

// A stream whose packets are given up front and handed out through a real packet buffer, one
// per getData() once the previous one is consumed. Packet indexes listed in failAt read as the
// end of the stream, as a read error would.
template<typename Base>
class ScriptedStream : public Base
{
public:
    QList<QByteArray> packets;
    QSet<int> failAt;
    int nextToRead = 0;
    Media::StreamPacketBuffer buffer;

    Mem::ConstSection getPacketByIndex(int index) override { return buffer.getPacketByArrivalIndex(index); }
    Mem::ConstSection getData() override;
    void consumeData(int bytes) override { buffer.consume(bytes); }
    AVCodecContext *avCodecContext() override { return nullptr; }

    // Positions the stream so that the next packet is the given one.
    void seekToPacket(int index)
    {
        nextToRead = index;
        buffer.flush(index);
    }
};

class FakeVideoStream : public ScriptedStream<Media::VideoStream>
{
public:
    int frameCount() override { return packets.size(); }
    int displayDelta(int) const override { return 0; }
};

class FakeAudioStream : public ScriptedStream<Media::AudioStream>
{
public:
    FakeAudioStream(const Media::AudioEncoding &encoding, int channels, int sampleRate)
        : m_encoding(encoding)
        , m_channels(channels)
        , m_channelsInStream(channels)
        , m_sampleRate(sampleRate)
    {
    }

    Media::AudioEncoding encoding() const override { return m_encoding; }
    int channelCount() const override { return m_channels; }
    int channelCountInStream() const override { return m_channelsInStream; }
    int sampleRate() const override { return m_sampleRate; }
    Maybe<long long> sampleSetCount() const override { return m_sampleSetCount; }
    void setChannelCountInStream(int count) override { m_channelsInStream = count; }

    Maybe<long long> m_sampleSetCount;

private:
    Media::AudioEncoding m_encoding;
    int m_channels;
    int m_channelsInStream;
    int m_sampleRate;
};

// A container that reports what the test sets and owns the streams the test adds. gopStarts
// lists the frames at which a GOP starts; without any, every frame starts one.
class FakeContainer : public Media::Container
{
public:
    FakeContainer();
    ~FakeContainer() override;

    FakeVideoStream *addVideoStream();
    FakeAudioStream *addAudioStream(const Media::AudioEncoding &encoding, int channels, int sampleRate = 48000);

    bool initialize() override { return initializeResult; }
    int videoStreamCount() const override { return int(m_videoStreams.size()); }
    int audioStreamCount() const override { return int(m_audioStreams.size()); }
    int dataStreamCount() const override { return 0; }
    Media::VideoStream *videoStream(int index) override;
    Media::AudioStream *audioStream(int index) override;
    Media::DataStream *dataStream(int) override { return nullptr; }
    int frameCount() const override { return frames; }
    int pos() const override { return position; }
    bool seek(int frame) override;
    bool seekAudio(long long sampleSet) override;
    Media::VideoEncoding videoEncoding() const override { return encoding; }
    Media::AudioEncoding audioEncoding() const override { return Media::AudioEncoding::pcm24LittleEndian(); }
    Media::FrameRate frameRate() const override { return rate; }
    using Media::Container::frameRate;
    QString clipName() const override { return QStringLiteral("fake clip"); }
    QString tapeName() const override { return QString(); }
    QString comments() const override { return QString(); }
    QDateTime creationTime() const override { return QDateTime(); }
    QDateTime modificationTime() const override { return QDateTime(); }
    Media::Timecode startTimecode() const override { return Media::Timecode(); }
    Maybe<Media::AspectRatio> displayAspectRatio() const override { return {}; }
    Maybe<int> gopStartToDecode(int frame) const override;
    int gopStartAtOrAfter(int frame) const override;

    bool initializeResult = true;
    int frames = 0;
    int position = 0;
    bool failSeeks = false;
    QList<int> gopStarts;
    Media::FrameRate rate;
    Media::VideoEncoding encoding;

private:
    std::vector<std::unique_ptr<FakeVideoStream>> m_videoStreams;
    std::vector<std::unique_ptr<FakeAudioStream>> m_audioStreams;
};

} // namespace Fakes
