/*
 * Gives concrete readers their shared base: requests for an external reader, a size, a quality or
 * an audio-only stream are refused here, while bit depth and audio packing are stored for a
 * subclass to read back. Installed streams are owned through unique_ptr. NullReader stands in for
 * an unreadable clip by failing initialize().
 */
#include "media/readers/Reader.h"
#include "LibraryLogging.h"

#include "media/readers/AvcIntraHeaders.h"
#include "media/readers/Container.h"
#include "media/readers/ContainerFactory.h"
#include "media/readers/FrameStream.h"
#include "media/readers/UncompressedAudioStream.h"

#include <QDebug>

namespace {

// Every program that reads clips has the stored headers, even when nothing else of the
// resource's object would be linked.
const int avcIntraHeadersRegistered = qInitResources_media_reader_avc_intra_headers();

} // namespace

namespace Media {

Reader::Reader() = default;
// Defined here because deleting the streams held by unique_ptr needs their complete types, which
// the header merely declares.
Reader::~Reader() = default;

bool Reader::setExternalReader(void *)
{
    return false;
}

bool Reader::setPreferredVideoSize(DecimationFactor)
{
    return false;
}

bool Reader::setPreferredVideoQuality(Quality)
{
    return false;
}

bool Reader::setPreferredVideoBitDepth(BitDepth depth)
{
    // Once the video stream is described the container has already chosen its depth.
    if (m_videoStreamInfo.isPresent())
        return false;
    m_preferredVideoBitDepth = depth;
    return true;
}

bool Reader::setPreferredRawDecodedAudio(const AudioPacking &packing)
{
    // Accepted even while raw decoded audio is off; preferredRawDecodedAudio() withholds it until
    // that is switched on, so the two options can be set in either order.
    m_preferredRawDecodedAudio = packing;
    return true;
}

bool Reader::createAudioFrameStream()
{
    return false;
}

void Reader::setProduceFixedAudioChannels(signed char channels)
{
    m_fixedAudioChannels.set(channels);
}

bool Reader::produceFixedAudioChannels(signed char *channels) const
{
    // With no count set, *channels keeps its old value, so callers must test the result before
    // using it.
    if (m_fixedAudioChannels.isPresent() && channels)
        *channels = m_fixedAudioChannels.value();
    return m_fixedAudioChannels.isPresent();
}

AudioPacking Reader::preferredRawDecodedAudio() const
{
    return m_produceAnyRawDecodedAudio ? m_preferredRawDecodedAudio : AudioPacking();
}

void Reader::setFrameStream(FrameStream *stream)
{
    m_frameStream.reset(stream);
}

void Reader::setOutVideoStream(PictureStream *stream)
{
    m_outVideoStream.reset(stream);
}

void Reader::setOutAudioStream(UncompressedAudioStream *stream)
{
    m_outAudioStream.reset(stream);
}

void Reader::setUrlOpener(UrlOpener *opener)
{
    Container::setUrlOpener(opener);
    ContainerFactory::handOffOpener(opener);
}

NullReader::NullReader(const ClipFiles &files)
    : m_files(files)
{
}

bool NullReader::initialize()
{
    qCWarning(lcLibrary) << "Media::NullReader: container type" << m_files.containerType() << "not handled";
    return false;
}

} // namespace Media
