/*
 * Builds frames from their decoded and raw parts, leaving default-constructed whatever a
 * constructor is not given, and prints a short summary of a frame for the log.
 */
#include "media/streams/Frame.h"

#include <QDebug>

namespace Media {

namespace {

// Registered during static initialisation, so that queued signals can carry frames.
const int frameMetaTypeId = qRegisterMetaType<Frame>("Media::Frame");

} // namespace

Frame::Frame(const Picture &picture, const InterleavedAudio &audio, const Data &data)
    : m_picture(picture)
    , m_audio(audio)
    , m_data(data)
{
}

Frame::Frame(const Picture &picture, const EncodedPicture &rawEssencePicture, const InterleavedAudio &audio,
    const InterleavedAudio &rawAudioEssence, const Data &data)
    : m_picture(picture)
    , m_rawEssencePicture(rawEssencePicture)
    , m_audio(audio)
    , m_rawAudioEssence(rawAudioEssence)
    , m_data(data)
{
}

// Three neighbouring arguments share one type, so the compiler cannot notice a swap: delivered,
// stored, then decoded audio.
Frame::Frame(const Picture &picture, const EncodedPicture &rawEssencePicture, const InterleavedAudio &audio,
    const InterleavedAudio &rawAudioEssence, const InterleavedAudio &rawDecodedAudio, const Data &data)
    : m_picture(picture)
    , m_rawEssencePicture(rawEssencePicture)
    , m_audio(audio)
    , m_rawAudioEssence(rawAudioEssence)
    , m_rawDecodedAudio(rawDecodedAudio)
    , m_data(data)
{
}

void Frame::setDisplayAspectRatio(const AspectRatio &ratio)
{
    // Only the decoded picture changes; the raw essence picture is left alone.
    m_picture.setDisplayAspectRatio(ratio);
}

QDebug operator<<(QDebug debug, const Frame &frame)
{
    QDebugStateSaver saver(debug);
    debug.nospace() << "Frame(";
    // A null frame can still carry audio and packets, so their counts are printed either way.
    if (frame.isNull())
        debug << "no picture";
    else
        debug << FrameFormat::pixelPackingAsString(frame.picture().pixelPacking());
    debug << ", " << frame.audio().sampleSetCount() << " sample sets, " << frame.data().packets().size() << " packets)";
    return debug;
}

} // namespace Media
