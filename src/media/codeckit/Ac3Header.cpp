/*
 * Parses the start of an AC-3 or E-AC-3 frame into an Ac3Header. readAc3Header() checks the sync
 * word, takes the bit-stream id from its fixed place and passes a BitReader to readAc3() or
 * readEac3(). Both walk the fields strictly in bit order, so even unwanted fields must be skipped
 * at their exact width or everything after them is misread. Running out of bytes is not tested
 * field by field: the reader remembers it, and readAc3Header() refuses the result at the end.
 */
#include "media/codeckit/Ac3Header.h"

namespace Media {
namespace CodecKit {

namespace {

// Reads big-endian bit fields; reading past the end marks the reader overrun and gives 0.
class BitReader
{
public:
    // Keeps the pointer rather than a copy, so the bytes must outlive the reader.
    BitReader(const uint8_t *bytes, size_t size)
        : m_bytes(bytes)
        , m_bits(size * 8)
    {
    }

    // A field cut off by the end gives 0 as a whole, not its leading bits. Callers can therefore
    // go on parsing and test overrun() once.
    uint32_t read(int count)
    {
        uint32_t value = 0;
        for (int i = 0; i < count; ++i) {
            if (m_position >= m_bits) {
                m_overrun = true;
                return 0;
            }
            // The upper part of the position picks the byte and the low three bits pick the bit,
            // highest first: position 10 is byte 1, shifted right by 5.
            value = (value << 1) | ((m_bytes[m_position >> 3] >> (7 - (m_position & 7))) & 1);
            ++m_position;
        }
        return value;
    }
    bool flag() { return read(1) != 0; }
    void skip(size_t count)
    {
        m_position += count;
        // Landing exactly on the end is allowed; only passing it counts as an overrun.
        if (m_position > m_bits)
            m_overrun = true;
    }
    bool overrun() const { return m_overrun; }

private:
    const uint8_t *m_bytes;
    size_t m_bits;
    size_t m_position = 0;
    bool m_overrun = false;
};

// Shorter frames cannot hold their own sync information and bit-stream information.
constexpr int MinimumFrameBytes = 8;
constexpr int SampleRates[3] = {48000, 44100, 32000};
constexpr int ReducedSampleRates[3] = {24000, 22050, 16000};
constexpr int BlocksOfCode[4] = {1, 2, 3, 6};
// Kilobits per second by frmsizecod / 2.
constexpr int BitRates[19] = {32, 40, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320, 384, 448, 512, 576, 640};
// Full-bandwidth channels by acmod.
constexpr int ModeChannels[8] = {2, 1, 2, 3, 3, 4, 4, 5};

// 16-bit words of an AC-3 frame by sample rate code and frmsizecod.
int ac3FrameWords(int sampleRateCode, int frameSizeCode)
{
    // Codes come in pairs sharing a bit rate, so 37, the highest accepted, gives index 18, the
    // last entry.
    const int kbps = BitRates[frameSizeCode / 2];
    switch (sampleRateCode) {
    case 0:
        // A frame lasts 1536 samples, which is 32 ms at 48 kHz: kbps * 32 / 16 words. At 32 kHz it
        // lasts 48 ms, hence the factor 3 below.
        return 2 * kbps;
    case 1:
        // The exact size is not whole at 44.1 kHz, so the odd code of a pair adds one word: 128
        // kbps gives 278 words for the even code and 279 for the odd one.
        return kbps * 96000 / 44100 + (frameSizeCode & 1);
    default:
        return 3 * kbps;
    }
}

bool readAc3(BitReader &bits, Ac3Header &h)
{
    bits.skip(16); // crc1
    h.sampleRateCode = int(bits.read(2));
    h.frameSizeCode = int(bits.read(6));
    h.bitstreamId = int(bits.read(5));
    // Must come before the table lookups below, which have no entries for these codes.
    if (h.sampleRateCode == 3 || h.frameSizeCode > 37)
        return false;
    // Bit-stream ids 9 and 10 halve and quarter the rates.
    const int shift = h.bitstreamId > 8 ? h.bitstreamId - 8 : 0;
    // With id 9, 44100 Hz becomes 22050 and 128 kbps becomes 64000 bits per second. The frame size
    // is not shifted, since the same number of bytes then lasts twice as long.
    h.sampleRate = SampleRates[h.sampleRateCode] >> shift;
    h.bitRate = BitRates[h.frameSizeCode / 2] * 1000 >> shift;
    h.frameBytes = 2 * ac3FrameWords(h.sampleRateCode, h.frameSizeCode);
    h.blocks = 6;
    h.bitstreamMode = int(bits.read(3));
    h.channelMode = int(bits.read(3));
    // Modes 3, 5 and 7 have a centre channel beside left and right; mode 1 is centre alone and
    // sends no mix level.
    if ((h.channelMode & 1) && h.channelMode != 1)
        bits.skip(2); // cmixlev
    // Modes 4 to 7 are the ones with surround channels.
    if (h.channelMode & 4)
        bits.skip(2); // surmixlev
    if (h.channelMode == 2)
        h.surroundMode = int(bits.read(2));
    h.lfe = bits.flag();
    h.dialogNormalization = int(bits.read(5));
    // A flag bit announces each optional field, so the flag is consumed even when the field is
    // absent.
    if (bits.flag())
        bits.skip(8); // compr
    if (bits.flag())
        h.languageCode = int(bits.read(8));
    h.productionInfo = bits.flag();
    if (h.productionInfo) {
        h.mixingLevel = int(bits.read(5));
        h.roomType = int(bits.read(2));
    }
    // Mode 0 is two independent mono channels, and the second repeats the fields above.
    if (h.channelMode == 0) {
        bits.skip(5); // dialnorm2
        if (bits.flag())
            bits.skip(8); // compr2
        if (bits.flag())
            h.languageCode2 = int(bits.read(8));
        if (bits.flag())
            bits.skip(7); // mixlevel2, roomtyp2
    }
    h.copyright = bits.flag();
    h.originalBitstream = bits.flag();
    if (h.bitstreamId == 6) {
        // The alternate syntax: extended bit-stream information in place of the time codes.
        if (bits.flag())
            bits.skip(14); // dmixmod and the four mix levels
        if (bits.flag()) {
            h.surroundExMode = int(bits.read(2));
            h.headphoneMode = int(bits.read(2));
            h.converterType = int(bits.read(1));
            bits.skip(9); // xbsi2, encinfo
        }
    } else {
        if (bits.flag())
            bits.skip(14); // timecod1
        if (bits.flag())
            bits.skip(14); // timecod2
    }
    return true;
}

bool readEac3(BitReader &bits, Ac3Header &h)
{
    h.enhanced = true;
    h.streamType = Ac3Header::StreamType(bits.read(2));
    // Type 3 is reserved.
    if (h.streamType == 3)
        return false;
    h.substreamId = int(bits.read(3));
    h.frameSizeCode = int(bits.read(11));
    // The code is the word count less one: 767 means 768 words, or 1536 bytes.
    h.frameBytes = 2 * (h.frameSizeCode + 1);
    h.sampleRateCode = int(bits.read(2));
    // Frames at the reduced rates send no block code and have six blocks, which is entry 3 of the
    // table.
    int blocksCode = 3;
    if (h.sampleRateCode == 3) {
        const int reduced = int(bits.read(2));
        if (reduced == 3)
            return false;
        h.sampleRate = ReducedSampleRates[reduced];
    } else {
        blocksCode = int(bits.read(2));
        h.sampleRate = SampleRates[h.sampleRateCode];
    }
    h.blocks = BlocksOfCode[blocksCode];
    h.channelMode = int(bits.read(3));
    h.lfe = bits.flag();
    h.bitstreamId = int(bits.read(5));
    h.dialogNormalization = int(bits.read(5));
    if (bits.flag())
        bits.skip(8); // compr
    if (h.channelMode == 0) {
        bits.skip(5); // dialnorm2
        if (bits.flag())
            bits.skip(8); // compr2
    }
    // The order of the operands matters: the flag bit exists only in dependent streams, and
    // short-circuiting keeps other streams from consuming it. The same holds for the similar
    // conditions below.
    if (h.streamType == Ac3Header::Dependent && bits.flag())
        bits.skip(16); // chanmap
    if (bits.flag()) {
        // Mixing metadata.
        if (h.channelMode > 2)
            bits.skip(2); // dmixmod
        if ((h.channelMode & 1) && h.channelMode > 2)
            bits.skip(6); // ltrtcmixlev, lorocmixlev
        if (h.channelMode & 4)
            bits.skip(6); // ltrtsurmixlev, lorosurmixlev
        if (h.lfe && bits.flag())
            bits.skip(5); // lfemixlevcod
        if (h.streamType == Ac3Header::Independent) {
            if (bits.flag())
                bits.skip(6); // pgmscl
            if (h.channelMode == 0 && bits.flag())
                bits.skip(6); // pgmscl2
            if (bits.flag())
                bits.skip(6); // extpgmscl
            switch (bits.read(2)) { // mixdef
            case 1:
                bits.skip(5);
                break;
            case 2:
                bits.skip(12);
                break;
            case 3:
                // The five-bit length is read before the skip starts, so the skip counts from
                // after it: a length of 0 passes over 16 bits, 31 over 264.
                bits.skip(8 * (bits.read(5) + 2));
                break;
            default:
                break;
            }
            if (h.channelMode < 2) {
                if (bits.flag())
                    bits.skip(14); // panmean, paninfo
                if (h.channelMode == 0 && bits.flag())
                    bits.skip(14); // panmean2, paninfo2
            }
            if (bits.flag()) { // frmmixcfginfoe
                // A one-block frame sends its value without a flag; longer frames send one flag
                // per block.
                if (blocksCode == 0) {
                    bits.skip(5);
                } else {
                    for (int block = 0; block < h.blocks; ++block) {
                        if (bits.flag())
                            bits.skip(5);
                    }
                }
            }
        }
    }
    if (bits.flag()) {
        // Informational metadata.
        h.bitstreamMode = int(bits.read(3));
        h.copyright = bits.flag();
        h.originalBitstream = bits.flag();
        if (h.channelMode == 2) {
            h.surroundMode = int(bits.read(2));
            h.headphoneMode = int(bits.read(2));
        }
        // Modes 6 and 7 have two surround channels.
        if (h.channelMode >= 6)
            h.surroundExMode = int(bits.read(2));
        h.productionInfo = bits.flag();
        if (h.productionInfo) {
            h.mixingLevel = int(bits.read(5));
            h.roomType = int(bits.read(2));
            h.converterType = int(bits.read(1));
        }
        if (h.channelMode == 0 && bits.flag())
            bits.skip(8); // mixlevel2, roomtyp2, adconvtyp2
        // Not sent at the reduced rates, where the field keeps its -1.
        if (h.sampleRateCode < 3)
            h.sourceSampleRateCode = int(bits.read(1));
    }
    // Derived from the frame's size and duration, as E-AC-3 sends no rate code: 1536 bytes with
    // six blocks at 48 kHz give 384000.
    h.bitRate = int(int64_t(h.frameBytes) * 8 * h.sampleRate / (h.blocks * 256));
    return true;
}

} // namespace

bool readAc3Header(const uint8_t *bytes, size_t size, Ac3Header *header)
{
    // Six bytes are the least that reach the bit-stream id in byte 5.
    if (!bytes || size < 6 || !header || bytes[0] != 0x0B || bytes[1] != 0x77)
        return false;
    // The id starts at bit 40 in both syntaxes, so it can be read before knowing which one
    // applies.
    const int bitstreamId = bytes[5] >> 3;
    if (bitstreamId > 16)
        return false;
    BitReader bits(bytes, size < Ac3HeaderBytes ? size : Ac3HeaderBytes);
    // Passes the sync word; both readers expect to start right after it.
    bits.skip(16);
    // Filled locally, so the caller's header stays unchanged when the parse fails.
    Ac3Header h;
    const bool read = bitstreamId <= 10 ? readAc3(bits, h) : readEac3(bits, h);
    if (!read || bits.overrun() || h.frameBytes < MinimumFrameBytes)
        return false;
    h.samplesPerFrame = 256 * h.blocks;
    // Mode 7 with LFE gives 5 + 1 = 6 channels.
    h.channels = ModeChannels[h.channelMode] + (h.lfe ? 1 : 0);
    *header = h;
    return true;
}

} // namespace CodecKit
} // namespace Media
