#pragma once

#include "media/readers/AudioDecoder.h"

#include <QByteArray>

namespace Media {

// The eight-channel AES3 data element of SMPTE 331M, in which D-10 (IMX) files carry their
// sound: a 4-byte header with the sample count, then sets of eight 32-bit words, each holding
// a 24-bit sample in bits 4 to 27. A stream of more than eight channels cannot be read from
// eight words and is refused at initialize().
class Aes3EightChannelDecoder : public AudioDecoder
{
public:
    static const int bytesPerSet = 32;
    static const int headerSize = 4;

    int initialize() override;
    void clear() override;
    int decodeData(Mem::ConstSection data) override;
    int samplesAvailableCount() const override;
    void takeSamples(InterleavedAudio out, InterleavedAudio raw) override;

protected:
    Aes3EightChannelDecoder(int sampleRate, int channelsInStream, const char *className);

    // Writes the raw form of one word's sample.
    virtual void writeRaw(quint32 word, unsigned char *dest) const = 0;
    virtual int rawBytesPerSample() const = 0;

private:
    const char *m_className;
    QByteArray m_pending;
};

class Aes3_16BitEightChannelDecoder final : public Aes3EightChannelDecoder
{
public:
    Aes3_16BitEightChannelDecoder(int sampleRate, int channelsInStream);
    AudioSpec outRawSpec() const override;

protected:
    void writeRaw(quint32 word, unsigned char *dest) const override;
    int rawBytesPerSample() const override { return 2; }
};

// The raw samples are the 20 bits at the top of 24-bit little-endian samples (low four bits
// zero), as outRawSpec() reports.
class Aes3_20BitEightChannelDecoder final : public Aes3EightChannelDecoder
{
public:
    Aes3_20BitEightChannelDecoder(int sampleRate, int channelsInStream);
    AudioSpec outRawSpec() const override;

protected:
    void writeRaw(quint32 word, unsigned char *dest) const override;
    int rawBytesPerSample() const override { return 3; }
};

class Aes3_24BitEightChannelDecoder final : public Aes3EightChannelDecoder
{
public:
    Aes3_24BitEightChannelDecoder(int sampleRate, int channelsInStream);
    AudioSpec outRawSpec() const override;

protected:
    void writeRaw(quint32 word, unsigned char *dest) const override;
    int rawBytesPerSample() const override { return 3; }
};

} // namespace Media
