/*
 * Converts PCM and floating-point streams by describing the stored bytes with the stream's packing
 * and leaving the work to InterleavedAudio::convert. The packing given at construction fixes the
 * stored sample size passed to the base class, the raw output spec and the way pending bytes are
 * read. The classes further down only choose that packing.
 */
#include "media/decoders/RawAudioDecoder.h"

namespace Media {

// The base class is constructed before m_streamPacking, so the sample size has to come from the
// parameter and not from the member.
RawAudioDecoder::RawAudioDecoder(int sampleRate, int channelsInStream, const AudioPacking &streamPacking)
    : UncompressedAudioDecoder(sampleRate, channelsInStream, streamPacking.bytesPerStoredSample())
    , m_streamPacking(streamPacking)
{
}

AudioSpec RawAudioDecoder::outRawSpec() const
{
    // Raw output keeps the stream's own packing, rate and channels. convertInto relies on this,
    // since it reads the pending bytes with the same spec.
    return AudioSpec(m_streamPacking, sampleRate(), channelsInStream());
}

void RawAudioDecoder::convertInto(InterleavedAudio &out, const Mem::ConstSection &pending, int n)
{
    // A view of the pending bytes, converted straight into the caller's buffer.
    const InterleavedAudio stored(outRawSpec(), n, pending.castToNonConst());
    // The target format comes from out, so nothing here depends on which packing the caller's
    // buffer has.
    InterleavedAudio::convert(out, stored);
}

const char *RawAudioDecoder::tooManyWarning() const
{
    return "RawAudioDecoder: too many samples requested";
}

// Passed by reference to the base constructor, which keeps its own copy.
const AudioPacking LittleEndian24BitAudioDecoder::srcPacking_ = AudioPacking::le24();

BigEndian16BitAudioDecoder::BigEndian16BitAudioDecoder(int sampleRate, int channelsInStream)
    : RawAudioDecoder(sampleRate, channelsInStream, AudioPacking::be16())
{
}

BigEndian24BitAudioDecoder::BigEndian24BitAudioDecoder(int sampleRate, int channelsInStream)
    : RawAudioDecoder(sampleRate, channelsInStream, AudioPacking::be24())
{
}

BigEndian32BitAudioDecoder::BigEndian32BitAudioDecoder(int sampleRate, int channelsInStream)
    : RawAudioDecoder(sampleRate, channelsInStream, AudioPacking::be32())
{
}

// Float and integer streams of 32 bits differ only in this packing; mixing them up would read
// float bit patterns as integers.
BigEndian32BitFloatAudioDecoder::BigEndian32BitFloatAudioDecoder(int sampleRate, int channelsInStream)
    : RawAudioDecoder(sampleRate, channelsInStream, AudioPacking::be32float())
{
}

BigEndian64BitAudioDecoder::BigEndian64BitAudioDecoder(int sampleRate, int channelsInStream)
    : RawAudioDecoder(sampleRate, channelsInStream, AudioPacking::be64())
{
}

LittleEndian16BitAudioDecoder::LittleEndian16BitAudioDecoder(int sampleRate, int channelsInStream)
    : RawAudioDecoder(sampleRate, channelsInStream, AudioPacking::le16())
{
}

LittleEndian24BitAudioDecoder::LittleEndian24BitAudioDecoder(int sampleRate, int channelsInStream)
    : RawAudioDecoder(sampleRate, channelsInStream, srcPacking_)
{
}

LittleEndian32BitAudioDecoder::LittleEndian32BitAudioDecoder(int sampleRate, int channelsInStream)
    : RawAudioDecoder(sampleRate, channelsInStream, AudioPacking::le32())
{
}

LittleEndian32BitFloatAudioDecoder::LittleEndian32BitFloatAudioDecoder(int sampleRate, int channelsInStream)
    : RawAudioDecoder(sampleRate, channelsInStream, AudioPacking::le32float())
{
}

LittleEndian64BitAudioDecoder::LittleEndian64BitAudioDecoder(int sampleRate, int channelsInStream)
    : RawAudioDecoder(sampleRate, channelsInStream, AudioPacking::le64())
{
}

LittleEndian64BitFloatAudioDecoder::LittleEndian64BitFloatAudioDecoder(int sampleRate, int channelsInStream)
    : RawAudioDecoder(sampleRate, channelsInStream, AudioPacking::le64float())
{
}

} // namespace Media
