/*
 * Declares one general decoder that works from a packing, and a set of final classes that each fix
 * one byte order, width and number type. A caller can name a format by its class or pass any
 * packing to RawAudioDecoder directly. Both ways run the same conversion code, since the final
 * classes override nothing.
 */
#pragma once

#include "media/decoders/UncompressedAudioDecoder.h"

namespace Media {

// PCM and floating-point samples, converted from the stream's packing with the interleaved
// audio conversion: integers keep their 16 most significant bits, floats are clamped to
// [-1, 1] and scaled by 32767.
class RawAudioDecoder : public UncompressedAudioDecoder
{
public:
    // streamPacking is copied, so the caller's object may go away afterwards.
    RawAudioDecoder(int sampleRate, int channelsInStream, const AudioPacking &streamPacking);

    AudioSpec outRawSpec() const override;

protected:
    // pending has to hold at least n sample sets in the stream's packing, because a view of that
    // length is laid over it.
    void convertInto(InterleavedAudio &out, const Mem::ConstSection &pending, int n) override;
    const char *tooManyWarning() const override;

private:
    // Set at construction and read again for each conversion through outRawSpec.
    AudioPacking m_streamPacking;
};

// This class and those below take only rate and channel count; the packing is settled in their
// constructors.
class BigEndian16BitAudioDecoder final : public RawAudioDecoder
{
public:
    BigEndian16BitAudioDecoder(int sampleRate, int channelsInStream);
};

class BigEndian24BitAudioDecoder final : public RawAudioDecoder
{
public:
    BigEndian24BitAudioDecoder(int sampleRate, int channelsInStream);
};

class BigEndian32BitAudioDecoder final : public RawAudioDecoder
{
public:
    BigEndian32BitAudioDecoder(int sampleRate, int channelsInStream);
};

class BigEndian32BitFloatAudioDecoder final : public RawAudioDecoder
{
public:
    BigEndian32BitFloatAudioDecoder(int sampleRate, int channelsInStream);
};

class BigEndian64BitAudioDecoder final : public RawAudioDecoder
{
public:
    BigEndian64BitAudioDecoder(int sampleRate, int channelsInStream);
};

class LittleEndian16BitAudioDecoder final : public RawAudioDecoder
{
public:
    LittleEndian16BitAudioDecoder(int sampleRate, int channelsInStream);
};

class LittleEndian24BitAudioDecoder final : public RawAudioDecoder
{
public:
    // One constant for all instances, handed to RawAudioDecoder by the constructor.
    static const AudioPacking srcPacking_;

    LittleEndian24BitAudioDecoder(int sampleRate, int channelsInStream);
};

class LittleEndian32BitAudioDecoder final : public RawAudioDecoder
{
public:
    LittleEndian32BitAudioDecoder(int sampleRate, int channelsInStream);
};

class LittleEndian32BitFloatAudioDecoder final : public RawAudioDecoder
{
public:
    LittleEndian32BitFloatAudioDecoder(int sampleRate, int channelsInStream);
};

class LittleEndian64BitAudioDecoder final : public RawAudioDecoder
{
public:
    LittleEndian64BitAudioDecoder(int sampleRate, int channelsInStream);
};

class LittleEndian64BitFloatAudioDecoder final : public RawAudioDecoder
{
public:
    LittleEndian64BitFloatAudioDecoder(int sampleRate, int channelsInStream);
};

} // namespace Media
