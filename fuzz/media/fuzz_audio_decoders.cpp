// Feeds fuzzed packets to the uncompressed, AES3 and 302M audio decoders and takes samples in
// fuzzed amounts, with raw buffers sized from what each decoder reports: a decoder that
// writes more than it reports shows as a buffer overflow.
#include "FuzzSupport.h"
#include "media/audio/OwnedInterleavedAudio.h"
#include "media/decoders/Aes3EightChannelDecoder.h"
#include "media/decoders/Aes3_302mDecoder.h"
#include "media/decoders/EightBitAudioDecoder.h"
#include "media/decoders/RawAudioDecoder.h"
#include "util/mem/BlockRef.h"

#include <QByteArray>

#include <fuzzer/FuzzedDataProvider.h>

#include <cstdint>
#include <memory>

namespace {

// The caller owns the decoder returned. Kinds 0 to 7 have their own case and 8 falls to the
// default. Kind 3 alone draws one more value from the input, so the bytes left for the actions
// differ from those of the other kinds.
Media::AudioDecoder *makeDecoder(int kind, int channels, FuzzedDataProvider &input)
{
    const int rate = 48000;
    switch (kind) {
    case 0:
        return new Media::Aes3_16BitEightChannelDecoder(rate, channels);
    case 1:
        return new Media::Aes3_20BitEightChannelDecoder(rate, channels);
    case 2:
        return new Media::Aes3_24BitEightChannelDecoder(rate, channels);
    case 3:
        return new Media::Aes3_302mDecoder(rate, channels, input.ConsumeIntegralInRange<unsigned>(0, 32));
    case 4:
        return new Media::BigEndian24BitAudioDecoder(rate, channels);
    case 5:
        return new Media::LittleEndian32BitFloatAudioDecoder(rate, channels);
    case 6:
        return new Media::BigEndian64BitAudioDecoder(rate, channels);
    case 7:
        return new Media::ALawAudioDecoder(rate, channels);
    default:
        return new Media::EightBitUnsignedAudioDecoder(rate, channels);
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    // The comma expression installs the handler and yields true; being a static's initialiser, it
    // runs on the first input only.
    static const bool quieted = (qInstallMessageHandler(quiet), true);
    (void)quieted;
    FuzzedDataProvider input(data, size);
    const int kind = input.ConsumeIntegralInRange(0, 8);
    const int channels = input.ConsumeIntegralInRange(0, 16);
    std::unique_ptr<Media::AudioDecoder> decoder(makeDecoder(kind, channels, input));
    // Only 2 means ready for packets. A decoder that answers 1 would want initialisation data, as
    // in feedInPackets, and none is fed here.
    if (decoder->initialize() != 2)
        return 0;
    // Choosing an action uses up at least one byte, so the loop ends even when clearing or taking
    // nothing.
    while (input.remaining_bytes() > 0) {
        const int action = input.ConsumeIntegralInRange(0, 3);
        if (action == 0) {
            decoder->clear();
            continue;
        }
        if (action == 1) {
            // Up to four more than are available may be asked for, to cover a short take. With 10
            // available, asking for 3 must leave 7, and asking for 14 must leave 0, not -4.
            const int asked = input.ConsumeIntegralInRange(0, decoder->samplesAvailableCount() + 4);
            const int before = decoder->samplesAvailableCount();
            Media::OwnedInterleavedAudio out(decoder->outSpec(), asked);
            Media::OwnedInterleavedAudio raw(decoder->outRawSpec(), asked);
            decoder->takeSamples(out.audio(), input.ConsumeBool() ? raw.audio() : Media::InterleavedAudio());
            check(decoder->samplesAvailableCount() == qMax(before - asked, 0));
            continue;
        }
        // Actions 2 and 3 both come here. The packet may be empty, and is shorter than the length
        // drawn when the input runs out.
        QByteArray packet
            = QByteArray::fromStdString(input.ConsumeBytesAsString(input.ConsumeIntegralInRange(0, 4096)));
        const Mem::BlockRef block = Mem::BlockRef::unowned(packet.data(), packet.size());
        // Bytes the decoder leaves unused are dropped, not offered again, so the next packet may
        // start in the middle of a sample set.
        const int used = decoder->decodeData(block.constSection());
        check(used >= 0 && used <= packet.size());
    }
    return 0;
}
