#include "media/decoders/Aes3_302mDecoder.h"

#include "LibraryLogging.h"
#include "media/decoders/SampleRequest.h"

#include <array>

namespace Media {

namespace {

// Samples are sent least significant bit first, while bits are taken from each byte most
// significant first: reversing every byte turns a pair into one little-endian bit string.
const std::array<quint8, 256> &bitReversal()
{
    static const std::array<quint8, 256> table = [] {
        std::array<quint8, 256> reversed {};
        for (int byte = 0; byte < 256; ++byte) {
            int value = 0;
            for (int bit = 0; bit < 8; ++bit)
                value |= ((byte >> bit) & 1) << (7 - bit);
            reversed[byte] = quint8(value);
        }
        return reversed;
    }();
    return table;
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
    const auto &reversed = bitReversal();
    for (int pair = 0; pair < pairs; ++pair, source += pairBytes) {
        quint64 bits = 0;
        for (int i = 0; i < pairBytes; ++i)
            bits |= quint64(reversed[source[i]]) << (8 * i);
        const quint64 first = (bits & sampleMask) << topShift;
        const quint64 second = ((bits >> (Bits + bitsAfterSample)) & sampleMask) << topShift;
        for (int b = 0; b < sampleBytes; ++b)
            *dest++ = quint8(first >> (8 * b));
        for (int b = 0; b < sampleBytes; ++b)
            *dest++ = quint8(second >> (8 * b));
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
    // A larger packet than any before grows the buffer; refusing it would stop the stream for good.
    if (m_workBuffer.isNull() || m_workBuffer.constSection().size() < size)
        m_workBuffer = Mem::BlockRef::allocate(size);
    unsigned char *unpacked = m_workBuffer.section().ucharPtr();
    if (!unpacked)
        return 0;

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
    m_pendingSamples.append(reinterpret_cast<const char *>(unpacked), unpackedSize);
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
    // The output is the sample's 16 most significant bits: its top two stored bytes.
    const int skip = m_bytesPerSample - 2;
    for (int i = 0; i < n * channels; ++i) {
        const unsigned char *sample = source + i * m_bytesPerSample + skip;
        dest[2 * i] = sample[0];
        dest[2 * i + 1] = sample[1];
    }
    m_pendingSamples.remove(0, bytes);
}

} // namespace Media
