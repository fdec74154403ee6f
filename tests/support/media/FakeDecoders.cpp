/*
 * Stands in for real decoders with results that tests can predict. The video decoder turns
 * scripted statuses into a ready flag that frame() clears, while the audio decoder queues bytes
 * until takeSamples() drains them. installPictureDecoders() puts the video one behind every video
 * row of the decoder selection.
 */
#include "FakeDecoders.h"

#include "media/pictures/OwnedPicture.h"
#include "media/readers/DecoderSelection.h"

namespace Fakes {

FakeVideoDecoder::FakeVideoDecoder(const Media::VideoEncoding &encoding)
    : Media::VideoDecoder(encoding)
{
}

int FakeVideoDecoder::decodeSomeData(Mem::ConstSection data, int &bytesUsed, int &)
{
    ++decodeCalls;
    const int status = statuses.isEmpty() ? 2 : statuses.takeFirst();
    // Status 0 consumes nothing, so the caller still has the whole packet to offer again; any
    // other status uses it up.
    bytesUsed = status == 0 ? 0 : data.size();
    if (status == 2)
        m_haveFrame = true;
    return status;
}

bool FakeVideoDecoder::flush()
{
    // The held picture comes out once; a second flush makes nothing ready unless the test sets the
    // flag again.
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
    // Only a ready picture is dropped; remaining statuses and a picture held for flush survive the
    // seek.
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
        // Each byte fills one sample set, the same on all channels. Bytes from 128 up wrap to
        // negative: 1 gives 256, 128 gives -32768 and 255 gives -256.
        for (int channel = 0; channel < out.channelCount(); ++channel)
            out.setSample(i, channel, qint16(quint8(m_pending.at(i)) * 256));
    }
    // Bytes that did not fit in out stay queued for the next call.
    m_pending.remove(0, n);
}

void installPictureDecoders()
{
    for (int row = 0; row < Media::DecoderSelection::VideoRowCount; ++row)
        Media::DecoderSelection::setVideoMaker(Media::DecoderSelection::VideoRow(row),
            [](const Media::VideoDecoderRequest &request) -> Media::VideoDecoder * {
                // One static picture, built on first use, serves every decoder made here and
                // outlives them during the run.
                static Media::OwnedPicture picture(Media::FrameFormat::PackingBGRA,
                    Media::FrameFormat::DominanceProgressive, Media::FrameFormat::PhysicalDominanceUndefined,
                    Media::FrameGeometry::simple(Media::FrameSize(16, 8)), Media::ColorTable());
                auto *decoder = new FakeVideoDecoder(request.encoding);
                decoder->picture = picture.picture();
                // The output keeps the requested encoding except for geometry and packing, which
                // must describe the 16x8 BGRA picture actually handed out.
                Media::VideoEncoding output = request.encoding;
                output.setGeometry(picture.picture().geometry(), true);
                output.setPixelPacking(Media::FrameFormat::PackingBGRA, true);
                decoder->setDecoderOutputEncoding(output);
                return decoder;
            });
}

} // namespace Fakes
