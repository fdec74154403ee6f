#include "FakeDecoders.h"

namespace Fakes {

FakeVideoDecoder::FakeVideoDecoder(const Media::VideoEncoding &encoding)
    : Media::VideoDecoder(encoding)
{
}

int FakeVideoDecoder::decodeSomeData(Mem::ConstSection data, int &bytesUsed, int &)
{
    ++decodeCalls;
    const int status = statuses.isEmpty() ? 2 : statuses.takeFirst();
    bytesUsed = status == 0 ? 0 : data.size();
    if (status == 2)
        m_haveFrame = true;
    return status;
}

bool FakeVideoDecoder::flush()
{
    if (holdsPictureForFlush) {
        holdsPictureForFlush = false;
        m_haveFrame = true;
    }
    return true;
}

Media::Picture FakeVideoDecoder::frame()
{
    m_haveFrame = false;
    return picture;
}

void FakeVideoDecoder::notifySeeked()
{
    ++seekNotices;
    m_haveFrame = false;
}

FakeAudioDecoder::FakeAudioDecoder(int sampleRate, int channels)
    : Media::AudioDecoder(sampleRate, channels)
{
}

int FakeAudioDecoder::decodeData(Mem::ConstSection data)
{
    if (!isInitialized())
        return 0;
    m_pending.append(data.copyToByteArray());
    return data.size();
}

void FakeAudioDecoder::takeSamples(Media::InterleavedAudio out, Media::InterleavedAudio)
{
    const int n = qMin(out.sampleSetCount(), m_pending.size());
    for (int i = 0; i < n; ++i) {
        for (int channel = 0; channel < out.channelCount(); ++channel)
            out.setSample(i, channel, qint16(quint8(m_pending.at(i)) * 256));
    }
    m_pending.remove(0, n);
}

} // namespace Fakes
