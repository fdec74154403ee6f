/*
 * Ties rows of the decoder selection to functions that create the matching decoder. Two templates
 * turn a decoder class into such a maker, and registerUncompressedDecoders() stores one per row;
 * no decoder exists until a maker is called with a request.
 */
#include "media/decoders/DecoderRegistration.h"

#include "media/decoders/Aes3EightChannelDecoder.h"
#include "media/decoders/Aes3_302mDecoder.h"
#include "media/decoders/AvidUncompressedDecoder.h"
#include "media/decoders/EightBitAudioDecoder.h"
#include "media/decoders/JfifDecoder.h"
#include "media/decoders/QuicktimeUncompressedDecoder.h"
#include "media/decoders/RawAudioDecoder.h"
#include "media/readers/DecoderSelection.h"

namespace Media {

namespace {

// Fits classes constructed from rate and channel count alone. The maker returns a plain new
// object, so whoever calls it must take ownership.
template<typename Decoder>
AudioDecoderMaker audioMaker()
{
    return [](const AudioDecoderRequest &request) -> AudioDecoder * {
        return new Decoder(request.sampleRate, request.channelCount);
    };
}

template<typename Decoder>
VideoDecoderMaker videoMaker()
{
    // The encoding is passed whole because a decoder may need its details: AvidUncompressedDecoder
    // finds its packet size by it.
    return [](const VideoDecoderRequest &request) -> VideoDecoder * { return new Decoder(request.encoding); };
}

} // namespace

void registerUncompressedDecoders()
{
    using namespace DecoderSelection;
    setVideoMaker(JfifRow, videoMaker<JfifDecoder>());
    setVideoMaker(AvidUncompressedRow, videoMaker<AvidUncompressedDecoder>());
    setVideoMaker(QuicktimeUncompressedRow, videoMaker<QuicktimeUncompressedDecoder>());

    // The request's encoding is not passed on here, so the class alone settles sample size and
    // byte order, and each row must be paired with the class of its own format.
    setAudioMaker(Pcm8SignedRow, audioMaker<EightBitSignedAudioDecoder>());
    setAudioMaker(Pcm8UnsignedRow, audioMaker<EightBitUnsignedAudioDecoder>());
    setAudioMaker(Pcm16LittleEndianRow, audioMaker<LittleEndian16BitAudioDecoder>());
    setAudioMaker(Pcm16BigEndianRow, audioMaker<BigEndian16BitAudioDecoder>());
    setAudioMaker(Pcm24LittleEndianRow, audioMaker<LittleEndian24BitAudioDecoder>());
    setAudioMaker(Pcm24BigEndianRow, audioMaker<BigEndian24BitAudioDecoder>());
    setAudioMaker(Pcm32LittleEndianRow, audioMaker<LittleEndian32BitAudioDecoder>());
    setAudioMaker(Float32LittleEndianRow, audioMaker<LittleEndian32BitFloatAudioDecoder>());
    setAudioMaker(Pcm32BigEndianRow, audioMaker<BigEndian32BitAudioDecoder>());
    setAudioMaker(Float32BigEndianRow, audioMaker<BigEndian32BitFloatAudioDecoder>());
    setAudioMaker(Float64LittleEndianRow, audioMaker<LittleEndian64BitFloatAudioDecoder>());
    setAudioMaker(Pcm64LittleEndianRow, audioMaker<LittleEndian64BitAudioDecoder>());
    setAudioMaker(Pcm64BigEndianRow, audioMaker<BigEndian64BitAudioDecoder>());
    setAudioMaker(ALawRow, audioMaker<ALawAudioDecoder>());
    setAudioMaker(MuLawRow, audioMaker<MuLawAudioDecoder>());
    // More than eight channels still produce an object here; the refusal comes from its
    // initialize().
    setAudioMaker(Aes3_16Row, audioMaker<Aes3_16BitEightChannelDecoder>());
    setAudioMaker(Aes3_20Row, audioMaker<Aes3_20BitEightChannelDecoder>());
    setAudioMaker(Aes3_24Row, audioMaker<Aes3_24BitEightChannelDecoder>());
    // Needs its own maker because one class serves 16, 20 and 24 bits and takes the depth as a
    // third argument. Other depths are also constructed and then refused by initialize().
    setAudioMaker(Smpte302mRow, [](const AudioDecoderRequest &request) -> AudioDecoder * {
        return new Aes3_302mDecoder(request.sampleRate, request.channelCount, request.encoding.bitsPerSample());
    });
}

} // namespace Media
