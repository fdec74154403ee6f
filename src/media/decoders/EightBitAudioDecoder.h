#pragma once

#include "media/decoders/UncompressedAudioDecoder.h"

namespace Media {

// One byte per sample, each mapped to a 16-bit value by the class's own rule. The raw output
// is the stream bytes unchanged.
class EightBitAudioDecoder : public UncompressedAudioDecoder
{
public:
    EightBitAudioDecoder(int sampleRate, int channelsInStream);

    AudioSpec outRawSpec() const override;
    // Writes the first count bytes of in as 16-bit little-endian samples into out.
    void copyTo16BitLittleEndian(Mem::Section out, Mem::ConstSection in, int count) const;
    virtual qint16 decodeByte(unsigned char byte) const = 0;

protected:
    void convertInto(InterleavedAudio &out, const Mem::ConstSection &pending, int n) override;
    const char *tooManyWarning() const override;
};

class EightBitSignedAudioDecoder final : public EightBitAudioDecoder
{
public:
    using EightBitAudioDecoder::EightBitAudioDecoder;
    qint16 decodeByte(unsigned char byte) const override;
};

class EightBitUnsignedAudioDecoder final : public EightBitAudioDecoder
{
public:
    using EightBitAudioDecoder::EightBitAudioDecoder;
    qint16 decodeByte(unsigned char byte) const override;
};

// G.711 A-law on a 16-bit scale.
class ALawAudioDecoder final : public EightBitAudioDecoder
{
public:
    using EightBitAudioDecoder::EightBitAudioDecoder;
    qint16 decodeByte(unsigned char byte) const override;
};

// G.711 mu-law on a 16-bit scale.
class MuLawAudioDecoder final : public EightBitAudioDecoder
{
public:
    using EightBitAudioDecoder::EightBitAudioDecoder;
    qint16 decodeByte(unsigned char byte) const override;
};

} // namespace Media
