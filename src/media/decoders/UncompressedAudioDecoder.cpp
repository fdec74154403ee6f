#include "media/decoders/UncompressedAudioDecoder.h"

#include "LibraryLogging.h"
#include "media/decoders/SampleRequest.h"
#include "util/mem/BlockRef.h"

namespace Media {

const AudioPacking UncompressedAudioDecoder::outPacking_ = AudioPacking::le16();

UncompressedAudioDecoder::UncompressedAudioDecoder(int sampleRate, int channelsInStream, int bytesPerSample)
    : AudioDecoder(sampleRate, channelsInStream)
    , m_bytesPerSample(bytesPerSample)
{
}

void UncompressedAudioDecoder::clear()
{
    m_pending.clear();
}

int UncompressedAudioDecoder::bytesInSampleSet() const
{
    return m_bytesPerSample * outSpec().channelCount();
}

int UncompressedAudioDecoder::decodeData(Mem::ConstSection data)
{
    if (!isInitialized())
        return 0;
    const int size = qMax(data.size(), 0);
    if (bytesInSampleSet() <= 0 || size % bytesInSampleSet() != 0)
        qCWarning(lcLibrary) << "UncompressedAudioDecoder: packet size" << size << "not a multiple of"
                             << bytesInSampleSet();
    if (size > 0 && data.constCharPtr())
        m_pending.append(data.constCharPtr(), size);
    return size;
}

int UncompressedAudioDecoder::samplesAvailableCount() const
{
    // A stream without channels has no sample sets to count.
    return bytesInSampleSet() > 0 ? m_pending.size() / bytesInSampleSet() : 0;
}

void UncompressedAudioDecoder::takeSamples(InterleavedAudio out, InterleavedAudio raw)
{
    const int channels = outSpec().channelCount();
    const int n = narrowSampleRequest(out, raw, samplesAvailableCount(), channels * outPacking_.bytesPerStoredSample(),
        bytesInSampleSet(), tooManyWarning());
    if (n <= 0)
        return;
    const int bytes = n * bytesInSampleSet();
    const Mem::BlockRef pending = Mem::BlockRef::unowned(m_pending.data(), bytes);
    convertInto(out, pending.constSection(), n);
    if (!raw.isNull() && !raw.data().isNull()) {
        const InterleavedAudio stored(outRawSpec(), n, pending.section());
        raw.copyFrom(stored);
    }
    m_pending.remove(0, bytes);
}

} // namespace Media
