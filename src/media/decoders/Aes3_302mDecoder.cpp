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
const int bitsAfterSample = 4;

bool supportedDepth(unsigned int bits)
{
    return bits == 16 || bits == 20 || bits == 24;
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

    const auto &reversed = bitReversal();
    const quint64 sampleMask = (quint64(1) << m_bitsPerSample) - 1;
    const int topShift = 8 * m_bytesPerSample - int(m_bitsPerSample);
    unsigned char *dest = unpacked;
    for (int pair = 0; pair < pairs; ++pair) {
        const unsigned char *source = bytes + pair * pairSize();
        quint64 bits = 0;
        for (int i = 0; i < pairSize(); ++i)
            bits |= quint64(reversed[source[i]]) << (8 * i);
        const quint64 samples[2] = {bits & sampleMask, (bits >> (m_bitsPerSample + bitsAfterSample)) & sampleMask};
        for (quint64 sample : samples) {
            const quint64 stored = sample << topShift;
            for (int b = 0; b < m_bytesPerSample; ++b)
                *dest++ = quint8(stored >> (8 * b));
        }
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
