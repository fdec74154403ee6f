#pragma once

#include "media/mov/Track.h"

namespace Mov {

// A track of sound ("smhd"): what its first sample description (versions 0, 1 and 2, and the
// short form of "mp4a", "ac-3" and "ec-3") and the extension atoms after it ("wave", "esds",
// "enda", "dac3", "dec3") say of the sound: channels, rate, sample widths, byte order and the
// sample sets in a compressed frame. Media time units count sample sets. Uncompressed tracks
// answer every size question with the size of one sample set.
class AudioTrack : public Track
{
public:
    // The "smhd" contents are not read.
    explicit AudioTrack(Binary::Reader smhd = Binary::Reader());
    ~AudioTrack() override;

    bool isAudio() const override { return true; }
    // Coded sound whose last frame alone is shorter (the encoder's last frame cut to the
    // sound's end) keeps a constant frame duration, and with it its edit list.
    bool isVFR() const override;
    double sampleDuration() override;
    double editDuration() override;
    bool acceptVariableSampleDuration() const override { return m_compressed; }
    bool framesAreSamples() const override { return m_compressed; }
    // The description's part after its 16-byte common header; false when the description cannot
    // be used (too short, a bad channel count or rate, an unknown version or format).
    bool readStsdTypeSpecificPart(Binary::Reader reader) override;

    int channelCount() const { return m_channelCount; }
    int channelCountInStream() const { return m_channelCountInStream; }
    void setChannelCountInStream(int count) { m_channelCountInStream = count; }
    // 48000 while the description gave none.
    int sampleRate() const { return m_sampleRate != 0 ? m_sampleRate : DefaultSampleRate; }
    // Bits of one sample of one channel.
    int sampleSize() const { return m_sampleSize; }
    bool isCompressed() const { return m_compressed; }
    // Of one channel; present for uncompressed sound.
    Maybe<int> bytesPerSingleSample() const { return m_bytesPerSingleSample; }
    Maybe<int> bytesPerSampleSet() const;
    // The sample sets in one compressed frame; 0 when not known.
    int audioSampleSetsPerFrame() const;
    Maybe<bool> lpcmBigEndian() const { return m_lpcmBigEndian; }
    Maybe<bool> lpcmFloat() const { return m_lpcmFloat; }
    Maybe<bool> v1BigEndian() const { return m_v1BigEndian; }

    int frameCount() const { return editedSampleCount(); }
    // Compressed sound of one frame duration lasts as long as its edit, and no longer than its
    // samples from the edit's start.
    int audioSampleSetCount() const;
    // The duration of the sample that holds the time; 0 when none does.
    int audioSampleSetsForSample(qint64 time) const;
    // The compressed frame that holds the sample set; null when there is none.
    Binary::Section findCompressedFrame(qint64 sampleSet) const;
    // Up to count sample sets from the first that lie back to back; found is how many.
    Binary::Section findUncompressedFrames(int first, int count, int &found) const;

private:
    static const int DefaultSampleRate = 48000;

    bool readCommon(Binary::Reader &reader);
    bool readMp4a(Binary::Reader &reader);
    bool readAc3(Binary::Reader &reader) { return readMp4a(reader); }
    bool readVersion0(Binary::Reader &reader);
    bool readVersion1(Binary::Reader &reader);
    bool readVersion2(Binary::Reader &reader);
    bool initUncompressedFromFourCC();
    void readExtensionAtoms(Binary::Reader reader, int depth = 0);
    void readEndaDescriptor(Binary::Reader reader);
    // The channel count of AC-3 ("dac3") and E-AC-3 ("dec3") from their specific boxes.
    void readDac3(Binary::Reader reader);
    void readDec3(Binary::Reader reader);
    void setChannels(int count);
    // The end of the last sample's span.
    double lastSampleEnd() const;

    int m_channelCount = 0;
    int m_channelCountInStream = 0;
    int m_sampleRate = 0;
    int m_sampleSize = 0;
    Maybe<int> m_bytesPerSingleSample;
    Maybe<int> m_sampleSetsPerFrame;
    // A short-form description read before the track had samples (an empty header of a movie in
    // fragments): its frames hold as many sample sets as its first sample lasts.
    bool m_setsPerFrameFromFirstSample = false;
    bool m_compressed = false;
    Maybe<bool> m_v1BigEndian;
    Maybe<bool> m_lpcmBigEndian;
    Maybe<bool> m_lpcmFloat;
};

} // namespace Mov
