/*
 * Decodes the four header bytes of an MPEG audio frame into plain numbers and works out the
 * frame's length from them. The reader first refuses bit patterns that have no table entry, then
 * looks up bit rate and sample rate, and last applies the size formula of the layer. The stream
 * comparison works on headers already read this way, so a caller can tell a real next frame from
 * bytes that only look like one.
 */
#include "media/codeckit/MpegAudioHeader.h"

namespace Media {
namespace CodecKit {

namespace {

// Kilobits per second by bit-rate index; index 0 (free format) and 15 (forbidden) are refused.
constexpr int Mpeg1BitRates[3][15] = {
    {0, 32, 64, 96, 128, 160, 192, 224, 256, 288, 320, 352, 384, 416, 448},
    {0, 32, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320, 384},
    {0, 32, 40, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320},
};
// Used for MPEG-2 and MPEG-2.5 alike, with layers 2 and 3 sharing the same rates.
constexpr int Mpeg2BitRates[3][15] = {
    {0, 32, 48, 56, 64, 80, 96, 112, 128, 144, 160, 176, 192, 224, 256},
    {0, 8, 16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 128, 144, 160},
    {0, 8, 16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 128, 144, 160},
};
// The lower versions divide these by a shift: 44100 becomes 22050 for MPEG-2 and 11025 for
// MPEG-2.5.
constexpr int Mpeg1SampleRates[3] = {44100, 48000, 32000};

} // namespace

bool MpegAudioHeader::sameStream(const MpegAudioHeader &other) const
{
    return version == other.version && layer == other.layer && sampleRate == other.sampleRate;
}

bool readMpegAudioHeader(const uint8_t *bytes, size_t size, MpegAudioHeader *header)
{
    if (!bytes || size < MpegAudioHeaderBytes || !header)
        return false;
    if (bytes[0] != 0xFF || (bytes[1] & 0xE0) != 0xE0)
        return false;
    const int versionBits = (bytes[1] >> 3) & 3;
    const int layerBits = (bytes[1] >> 1) & 3;
    const int bitRateIndex = bytes[2] >> 4;
    const int sampleRateIndex = (bytes[2] >> 2) & 3;
    const int emphasis = bytes[3] & 3;
    // These checks must come before the lookups: bit-rate index 15, sample-rate index 3 or layer
    // bits 0 (which would give layer 4) would read past the tables.
    if (versionBits == 1 || layerBits == 0 || bitRateIndex == 0 || bitRateIndex == 15 || sampleRateIndex == 3
        || emphasis == 2)
        return false;

    // Filled locally, so the caller's header stays unchanged when false is returned.
    MpegAudioHeader h;
    h.version = versionBits == 3 ? MpegAudioHeader::Mpeg1
                                 : (versionBits == 2 ? MpegAudioHeader::Mpeg2 : MpegAudioHeader::Mpeg25);
    h.layer = 4 - layerBits;
    h.crc = (bytes[1] & 1) == 0;
    const int kbps = h.version == MpegAudioHeader::Mpeg1 ? Mpeg1BitRates[h.layer - 1][bitRateIndex]
                                                         : Mpeg2BitRates[h.layer - 1][bitRateIndex];
    h.bitRate = kbps * 1000;
    const int shift = h.version == MpegAudioHeader::Mpeg1 ? 0 : (h.version == MpegAudioHeader::Mpeg2 ? 1 : 2);
    h.sampleRate = Mpeg1SampleRates[sampleRateIndex] >> shift;
    h.padding = (bytes[2] >> 1) & 1;
    h.channelMode = MpegAudioHeader::ChannelMode(bytes[3] >> 6);
    h.channels = h.channelMode == MpegAudioHeader::SingleChannel ? 1 : 2;
    const int pad = h.padding ? 1 : 0;
    if (h.layer == 1) {
        h.samplesPerFrame = 384;
        // Layer 1 counts in slots of 4 bytes, so the padding slot is added before the
        // multiplication.
        h.frameBytes = (12 * h.bitRate / h.sampleRate + pad) * 4;
    } else if (h.layer == 2 || h.version == MpegAudioHeader::Mpeg1) {
        h.samplesPerFrame = 1152;
        // The division rounds down: bytes FF FB 90 00 give MPEG-1 layer 3, 128000 bits per second
        // at 44100 Hz, so 144 * 128000 / 44100 = 417 bytes, or 418 with padding.
        h.frameBytes = 144 * h.bitRate / h.sampleRate + pad;
    } else {
        h.samplesPerFrame = 576;
        h.frameBytes = 72 * h.bitRate / h.sampleRate + pad;
    }
    if (h.frameBytes < int(MpegAudioHeaderBytes))
        return false;
    *header = h;
    return true;
}

} // namespace CodecKit
} // namespace Media
