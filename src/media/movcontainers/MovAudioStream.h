#pragma once

#include "media/movcontainers/MovStream.h"
#include "media/readers/Stream.h"

namespace Mov {
class AudioTrack;
}

namespace Media {

class FourCC;

// The sound of one audio track, read from the container's device: uncompressed sound in runs of
// at most 10000 sample sets within a chunk, compressed sound one coded frame at a time. The
// position counts sample sets from the edit's start. Compressed sound starts a few frames ahead
// of the position (the decoder needs what came before; the encoder's priming lies there too),
// and the sets decoded ahead are the stream's leading sets. The movie reader owns the track.
class MovAudioStream : public AudioStream, public MovStream
{
public:
    MovAudioStream(QIODevice *device, Mov::AudioTrack *track);
    ~MovAudioStream() override;

    Mem::ConstSection getPacketByIndex(int index) override { return movGetPacketByIndex(index); }
    Mem::ConstSection getData() override { return movGetData(); }
    void consumeData(int bytes) override { movConsumeData(bytes); }
    AVCodecContext *avCodecContext() override { return nullptr; }
    AudioEncoding encoding() const override;
    int channelCount() const override;
    int channelCountInStream() const override;
    int sampleRate() const override;
    Maybe<long long> sampleSetCount() const override { return Maybe<long long>(movSampleCount()); }
    void setChannelCountInStream(int count) override;
    long long takeLeadingSampleSets() override;

    bool init() { return true; }
    // Only the track changes: the position and the buffered packets stay.
    void setAudioTrack(Mov::AudioTrack *track) { m_track = track; }
    Mov::AudioTrack *audioTrack() const { return m_track; }
    qint64 sampleCount() const { return movSampleCount(); }
    bool seekToSample(qint64 sampleSet);

    AudioEncoding encodingForFourCC(const FourCC &code) const;
    AudioEncoding lpcmEncoding() const;
    AudioEncoding mp4aEncoding() const;

protected:
    Binary::Section movFindMoreData(int &count) override;
    qint64 movSampleCount() const override;
    AbstractPacket *movTransformPacket(OwnedPacket *packet) const override;

private:
    static const int MaxUncompressedSampleSets = 10000;
    // Coded frames decoded ahead of the one that holds the position.
    static const int PreRollFrames = 2;

    // The coded frame to read next and the sets decoded ahead, for the position.
    void placeCompressed(qint64 sampleSet);

    Mov::AudioTrack *m_track;
    // Moved on as each frame is read, in the const transformation.
    mutable int m_nextFrame = 0;
    long long m_leading = 0;
};

} // namespace Media
