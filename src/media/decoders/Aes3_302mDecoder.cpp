#include "media/decoders/Aes3_302mDecoder.h"

#include "LibraryLogging.h"
#include "media/decoders/SampleRequest.h"

#include <QtEndian>

#include <cstring>
#include <limits>

namespace Media {

namespace {

// Samples are sent least significant bit first, while bits are taken from each byte most
// significant first: reversing every byte turns a pair into one little-endian bit string. The
// eight bytes of a word are reversed at once by swapping bits, pairs and nibbles.
quint64 reverseBitsInBytes(quint64 x)
{
    x = ((x >> 1) & 0x5555555555555555ull) | ((x & 0x5555555555555555ull) << 1);
    x = ((x >> 2) & 0x3333333333333333ull) | ((x & 0x3333333333333333ull) << 2);
    return ((x >> 4) & 0x0F0F0F0F0F0F0F0Full) | ((x & 0x0F0F0F0F0F0F0F0Full) << 4);
}

// Four bits (validity, user, channel status, frame) follow each sample.
constexpr int bitsAfterSample = 4;

bool supportedDepth(unsigned int bits)
{
    return bits == 16 || bits == 20 || bits == 24;
}

// One depth per instance, so that the pair and sample sizes are constants of the loop.
template<int Bits>
void unpackPairs(const unsigned char *source, int pairs, unsigned char *dest)
{
    constexpr int pairBytes = 2 * (Bits + bitsAfterSample) / 8;
    constexpr int sampleBytes = (Bits + 7) / 8;
    constexpr int topShift = 8 * sampleBytes - Bits;
    constexpr quint64 sampleMask = (quint64(1) << Bits) - 1;
    // A pair (5 to 7 bytes) is read, and its two samples (4 or 6 bytes) written, as two
    // overlapping 32-bit words, so that nothing goes byte by byte through memory.
    constexpr int highByte = pairBytes - 4;
    constexpr int highOut = 2 * sampleBytes - 4;
    for (int pair = 0; pair < pairs; ++pair, source += pairBytes, dest += 2 * sampleBytes) {
        const quint64 packed = quint64(qFromLittleEndian<quint32>(source))
            | (quint64(qFromLittleEndian<quint32>(source + highByte)) << (8 * highByte));
        const quint64 bits = reverseBitsInBytes(packed);
        const quint64 first = (bits & sampleMask) << topShift;
        const quint64 second = ((bits >> (Bits + bitsAfterSample)) & sampleMask) << topShift;
        const quint64 samples = first | (second << (8 * sampleBytes));
        qToLittleEndian<quint32>(quint32(samples), dest);
        qToLittleEndian<quint32>(quint32(samples >> (8 * highOut)), dest + highOut);
    }
}

// The 16 most significant bits of each 3-byte sample: its top two bytes. Four samples are
// taken at a time from two overlapping 64-bit words (bytes 0-7 and 4-11), two from 32-bit
// words (bytes 1-2 and 4-5).
void topSixteenBitsOf24(const unsigned char *source, int samples, unsigned char *dest)
{
    int i = 0;
    for (; i + 4 <= samples; i += 4, source += 12, dest += 8) {
        const quint64 low = qFromLittleEndian<quint64>(source);
        const quint64 high = qFromLittleEndian<quint64>(source + 4);
        qToLittleEndian<quint64>(((low >> 8) & 0xFFFFu) | ((low >> 16) & 0xFFFF0000u)
                | ((high << 8) & 0xFFFF00000000ull) | (high & 0xFFFF000000000000ull),
            dest);
    }
    for (; i + 2 <= samples; i += 2, source += 6, dest += 4) {
        const quint32 first = qFromLittleEndian<quint32>(source) >> 8;
        const quint32 second = qFromLittleEndian<quint32>(source + 2) >> 16;
        qToLittleEndian<quint32>((first & 0xFFFF) | (second << 16), dest);
    }
    if (i < samples) {
        dest[0] = source[1];
        dest[1] = source[2];
    }
}

} // namespace

Aes3_302mDecoder::Aes3_302mDecoder(int sampleRate, int channelsInStream, unsigned int bitsPerSample)
    : AudioDecoder(sampleRate, channelsInStream)
    , m_bitsPerSample(bitsPerSample)
    , m_bytesPerSample(int((qMin(bitsPerSample, 64u) + 7) / 8))
    , m_bytesPerSampleSet(channelsInStream * m_bytesPerSample)
{
}

int Aes3_302mDecoder::initialize()
{
    if (!supportedDepth(m_bitsPerSample) || channelsInStream() < 1) {
        qCWarning(lcLibrary) << "Aes3_302mDecoder: cannot decode" << channelsInStream() << "channels of"
                             << m_bitsPerSample << "bits";
        return 0;
    }
    return AudioDecoder::initialize();
}

void Aes3_302mDecoder::clear()
{
    m_pendingSamples.clear();
}

AudioSpec Aes3_302mDecoder::outRawSpec() const
{
    return AudioSpec(
        m_bytesPerSample == 2 ? AudioPacking::le16() : AudioPacking::le24(), sampleRate(), channelsInStream());
}

int Aes3_302mDecoder::pairSize() const
{
    return int(2 * (m_bitsPerSample + bitsAfterSample) / 8);
}

int Aes3_302mDecoder::decodeData(Mem::ConstSection data)
{
    // Nothing is consumed before initialize() has accepted the stream's depth and channels.
    if (!isInitialized()) {
        qCWarning(lcLibrary) << "Aes3_302mDecoder::decodeData: the decoder is not initialised";
        return 0;
    }
    const int size = qMax(data.size(), 0);
    const unsigned char *bytes = data.constUcharPtr();
    if (!supportedDepth(m_bitsPerSample) || size == 0 || !bytes)
        return size;
    const int pairs = size / pairSize();
    const int unpackedSize = pairs * 2 * m_bytesPerSample;
    // Unpacked straight behind the samples still pending. The reserve keeps the buffer when
    // they have all been taken; it grows by half again so that a reader that takes nothing
    // for a while does not copy everything on each packet.
    const int pending = m_pendingSamples.size();
    if (m_pendingSamples.capacity() < pending + unpackedSize) {
        const qint64 grown = qMax(qint64(pending) + unpackedSize, qint64(pending) * 3 / 2);
        m_pendingSamples.reserve(int(qMin<qint64>(grown, std::numeric_limits<int>::max() / 2)));
    }
    m_pendingSamples.resize(pending + unpackedSize);
    auto *unpacked = reinterpret_cast<unsigned char *>(m_pendingSamples.data()) + pending;

    switch (m_bitsPerSample) {
    case 16:
        unpackPairs<16>(bytes, pairs, unpacked);
        break;
    case 20:
        unpackPairs<20>(bytes, pairs, unpacked);
        break;
    default:
        unpackPairs<24>(bytes, pairs, unpacked);
        break;
    }
    return size;
}

int Aes3_302mDecoder::samplesAvailableCount() const
{
    return m_bytesPerSampleSet > 0 ? m_pendingSamples.size() / m_bytesPerSampleSet : 0;
}

void Aes3_302mDecoder::takeSamples(InterleavedAudio out, InterleavedAudio raw)
{
    const int channels = outSpec().channelCount();
    const int n = narrowSampleRequest(out, raw, samplesAvailableCount(), channels * 2, m_bytesPerSampleSet,
        "RawAudioDecoder: too many samples requested");
    unsigned char *dest = out.data().ucharPtr();
    if (n <= 0 || !dest)
        return;
    const int bytes = n * m_bytesPerSampleSet;
    const auto *source = reinterpret_cast<const unsigned char *>(m_pendingSamples.constData());
    unsigned char *rawDest = raw.isNull() ? nullptr : raw.data().ucharPtr();
    if (rawDest)
        memcpy(rawDest, source, size_t(bytes));
    // The output is the sample's 16 most significant bits.
    if (m_bytesPerSample == 2)
        memcpy(dest, source, size_t(n) * size_t(channels) * 2);
    else
        topSixteenBitsOf24(source, n * channels, dest);
    m_pendingSamples.remove(0, bytes);
}

} // namespace Media
