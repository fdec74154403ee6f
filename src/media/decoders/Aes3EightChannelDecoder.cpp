/*
 * Queues the sample sets of incoming packets and hands them out as 16-bit audio, with a raw copy
 * on request. decodeData checks the header and appends the sets unconverted to m_pending;
 * takeSamples converts them later and removes what it delivered. The base class does all the
 * buffering and the 16-bit output, while the depth classes supply the raw format and write single
 * raw samples.
 */
#include "media/decoders/Aes3EightChannelDecoder.h"

#include "LibraryLogging.h"
#include "media/decoders/SampleRequest.h"

#include <QtEndian>

namespace Media {

namespace {

const int wordsPerSet = 8;

void writeLe24(quint32 value, unsigned char *dest)
{
    dest[0] = value & 0xFF;
    dest[1] = (value >> 8) & 0xFF;
    dest[2] = (value >> 16) & 0xFF;
}

} // namespace

// The name is kept as a pointer, not copied, so it must outlive the decoder; the subclasses pass
// string literals.
Aes3EightChannelDecoder::Aes3EightChannelDecoder(int sampleRate, int channelsInStream, const char *className)
    : AudioDecoder(sampleRate, channelsInStream)
    , m_className(className)
{
}

int Aes3EightChannelDecoder::initialize()
{
    if (channelsInStream() < 1 || channelsInStream() > wordsPerSet) {
        qCWarning(lcLibrary).noquote()
            << QString("%1: a set holds %2 channels, not %3").arg(m_className).arg(wordsPerSet).arg(channelsInStream());
        return 0;
    }
    return AudioDecoder::initialize();
}

void Aes3EightChannelDecoder::clear()
{
    m_pending.clear();
}

int Aes3EightChannelDecoder::decodeData(Mem::ConstSection data)
{
    if (!isInitialized())
        return 0;
    // Once initialised, the decoder reports the whole packet as used even when it rejects it; a
    // rejected packet just adds no samples.
    const int size = qMax(data.size(), 0);
    const unsigned char *bytes = data.constUcharPtr();
    if (size < headerSize || !bytes) {
        qCWarning(lcLibrary).noquote() << QString("%1: incoming packet too small").arg(m_className);
        return size;
    }
    // The count sits in header bytes 1 and 2. Bytes 80 07 (hex) mean 1920 sets, or 61440 bytes, so
    // the packet must have at least 61444; anything beyond that is ignored. The largest count,
    // 65535, gives 2097120 bytes, well inside an int.
    const int dataLength = qFromLittleEndian<quint16>(bytes + 1) * bytesPerSet;
    if (size >= headerSize + dataLength)
        m_pending.append(reinterpret_cast<const char *>(bytes) + headerSize, dataLength);
    else
        qCWarning(lcLibrary).noquote() << QString("%1:").arg(m_className)
                                       << "sample count looks too big for packet size";
    return size;
}

int Aes3EightChannelDecoder::samplesAvailableCount() const
{
    // Only whole sets are appended or removed, so the division leaves no rest.
    return m_pending.size() / bytesPerSet;
}

void Aes3EightChannelDecoder::takeSamples(InterleavedAudio out, InterleavedAudio raw)
{
    const int channels = outSpec().channelCount();
    const int n = narrowSampleRequest(out, raw, samplesAvailableCount(), channels * 2, channels * rawBytesPerSample(),
        "RawAudioDecoder: too many samples requested");
    unsigned char *dest = out.data().ucharPtr();
    if (n <= 0 || !dest || channels > wordsPerSet)
        return;
    unsigned char *rawDest = raw.isNull() ? nullptr : raw.data().ucharPtr();
    const auto *source = reinterpret_cast<const unsigned char *>(m_pending.constData());
    for (int i = 0; i < n; ++i) {
        for (int j = 0; j < channels; ++j) {
            // Each set is addressed by its full 32 bytes, so the words of channels the stream does
            // not use are skipped.
            const quint32 word = qFromLittleEndian<quint32>(source + bytesPerSet * i + 4 * j);
            // Keeps bits 12 to 27, the upper 16 of the 24-bit sample; the cast drops the four bits
            // above. Word 0x0ABCDEF0 holds sample 0xABCDEF and gives 0xABCD.
            qToLittleEndian<quint16>(quint16(word >> 12), dest);
            dest += 2;
            if (rawDest) {
                writeRaw(word, rawDest);
                rawDest += rawBytesPerSample();
            }
        }
    }
    // Must follow the loop, because source points into this buffer.
    m_pending.remove(0, n * bytesPerSet);
}

Aes3_16BitEightChannelDecoder::Aes3_16BitEightChannelDecoder(int sampleRate, int channelsInStream)
    : Aes3EightChannelDecoder(sampleRate, channelsInStream, "Aes3_16BitEightChannelDecoder")
{
}

AudioSpec Aes3_16BitEightChannelDecoder::outRawSpec() const
{
    return AudioSpec(AudioPacking::le16(), sampleRate(), channelsInStream());
}

void Aes3_16BitEightChannelDecoder::writeRaw(quint32 word, unsigned char *dest) const
{
    // The same shift as for the normal output, so both carry identical samples at this depth.
    qToLittleEndian<quint16>(quint16(word >> 12), dest);
}

Aes3_20BitEightChannelDecoder::Aes3_20BitEightChannelDecoder(int sampleRate, int channelsInStream)
    : Aes3EightChannelDecoder(sampleRate, channelsInStream, "Aes3_20BitEightChannelDecoder")
{
}

AudioSpec Aes3_20BitEightChannelDecoder::outRawSpec() const
{
    return AudioSpec(AudioPacking::le24(), sampleRate(), channelsInStream());
}

// For word 0x0ABCDEF0 the value is 0xABCDE0, stored as bytes E0 CD AB.
void Aes3_20BitEightChannelDecoder::writeRaw(quint32 word, unsigned char *dest) const
{
    // Bits 8 to 27 of the word, kept at the top of the 24-bit sample.
    writeLe24((word >> 4) & 0xFFFFF0, dest);
}

Aes3_24BitEightChannelDecoder::Aes3_24BitEightChannelDecoder(int sampleRate, int channelsInStream)
    : Aes3EightChannelDecoder(sampleRate, channelsInStream, "Aes3_24BitEightChannelDecoder")
{
}

AudioSpec Aes3_24BitEightChannelDecoder::outRawSpec() const
{
    return AudioSpec(AudioPacking::le24(), sampleRate(), channelsInStream());
}

void Aes3_24BitEightChannelDecoder::writeRaw(quint32 word, unsigned char *dest) const
{
    // The shift drops the four bits below the sample and the mask the four above it: word
    // 0x0ABCDEF0 is stored as EF CD AB.
    writeLe24((word >> 4) & 0xFFFFFF, dest);
}

} // namespace Media
