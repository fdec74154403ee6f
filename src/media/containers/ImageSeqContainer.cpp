/*
 * Presents a folder of stills as one clip: picture, position and text queries go to a single video
 * stream, audio queries to a list of WAV containers. initialize() creates both; while the stream
 * pointer is still null, the getters answer with defaults instead of failing. Picture and sound
 * are positioned separately, seek() moving only the stills and seekAudio() only the WAV files.
 */
#include "media/containers/ImageSeqContainer.h"
#include "LibraryLogging.h"

#include "media/containers/ImageSeqVideoStream.h"
#include "media/containers/WavContainer.h"

#include <QDebug>
#include <QFileInfo>

namespace Media {

ImageSeqContainer::ImageSeqContainer(const ClipFiles &files)
    : Container(files)
{
}

// Defined here because the header only forward-declares ImageSeqVideoStream, and unique_ptr needs
// the complete type to delete it.
ImageSeqContainer::~ImageSeqContainer() = default;

QDir ImageSeqContainer::dir() const
{
    return QFileInfo(files().primary().toLocalFile()).dir();
}

bool ImageSeqContainer::initialize()
{
    // Must come before dir(): toLocalFile() gives an empty path for other schemes, which would not
    // name the clip's folder.
    if (files().primary().scheme() != QLatin1String("file")) {
        qCWarning(lcLibrary) << "ImageSeqContainer: not a file url";
        return false;
    }
    const QDir folder = dir();
    if (!folder.exists()) {
        qCWarning(lcLibrary) << "ImageSeqContainer: doesn't exist:" << folder.absolutePath();
        return false;
    }
    // The constructor already reads the first still for encoding, timecode and texts. Its result
    // does not affect the return value, so true means the folder exists, not that a still could be
    // decoded.
    m_stream.reset(new ImageSeqVideoStream(files().containerType(), folder));
    m_stream->setContainerPos(ContainerPos(files().primary(), 0));

    // Made here as the container factory would make them for WAV files; one that does not open is
    // dropped without a message.
    m_audio.clear();
    for (const QUrl &url : files().extraAudio()) {
        ClipFiles audioFiles;
        audioFiles.setPrimary(url);
        audioFiles.setContainerType(Util::FileType::wav());
        std::unique_ptr<Container> audio(new WavContainer(audioFiles));
        if (audio->initialize())
            m_audio.push_back(std::move(audio));
    }
    return true;
}

int ImageSeqContainer::videoStreamCount() const
{
    return m_stream ? 1 : 0;
}

VideoStream *ImageSeqContainer::videoStream(int)
{
    return m_stream.get();
}

int ImageSeqContainer::audioStreamCount() const
{
    int count = 0;
    for (const auto &audio : m_audio)
        count += audio->audioStreamCount();
    return count;
}

AudioStream *ImageSeqContainer::audioStream(int index)
{
    if (index < 0)
        return nullptr;
    // The index runs across all files in order. With files of 2 and 1 streams, index 2 passes the
    // first file, becomes 0 and selects the second file's only stream.
    for (const auto &audio : m_audio) {
        if (index < audio->audioStreamCount())
            return audio->audioStream(index);
        index -= audio->audioStreamCount();
    }
    return nullptr;
}

int ImageSeqContainer::frameCount() const
{
    return m_stream ? m_stream->frameCount() : 0;
}

int ImageSeqContainer::pos() const
{
    return m_stream ? m_stream->pos() : 0;
}

bool ImageSeqContainer::seek(int frame)
{
    return m_stream && m_stream->seek(frame);
}

bool ImageSeqContainer::seekAudio(long long sampleSet)
{
    bool all = !m_audio.empty();
    // The call stands left of && so that the remaining files are still repositioned after one has
    // refused.
    for (const auto &audio : m_audio)
        all = audio->seekAudio(sampleSet) && all;
    return all;
}

VideoEncoding ImageSeqContainer::videoEncoding() const
{
    return m_stream ? m_stream->encoding() : VideoEncoding();
}

FrameRate ImageSeqContainer::frameRate() const
{
    const FrameRate rate = m_stream ? m_stream->frameRate() : FrameRate();
    // The stream's rate comes from the first still's start timecode; without one the clip runs at
    // 24 fps.
    return rate.isNull() ? FrameRate(24, 1, false) : rate;
}

QString ImageSeqContainer::clipName() const
{
    const QString name = m_stream ? m_stream->clipName() : QString();
    return name.isEmpty() ? dir().dirName() : name;
}

QString ImageSeqContainer::comments() const
{
    return m_stream ? m_stream->comments() : QString();
}

QString ImageSeqContainer::scene() const
{
    return m_stream ? m_stream->scene() : QString();
}

QString ImageSeqContainer::take() const
{
    return m_stream ? m_stream->take() : QString();
}

Timecode ImageSeqContainer::startTimecode() const
{
    return m_stream ? m_stream->startTimecode() : Timecode();
}

Maybe<AspectRatio> ImageSeqContainer::displayAspectRatio() const
{
    return AspectRatio();
}

Maybe<int> ImageSeqContainer::gopStartToDecode(int frame) const
{
    // Each still decodes without its neighbours, so every frame is its own starting point.
    return frame;
}

bool ImageSeqContainer::setPreferredVideoSize(DecimationFactor factor)
{
    // The stream answers DecimationFull whatever is asked, so only a request for full size
    // succeeds.
    return m_stream && m_stream->setPreferredSize(factor) == factor;
}

FrameSize ImageSeqContainer::generatedPictureSize() const
{
    return m_stream ? m_stream->generatedPictureSize() : FrameSize();
}

} // namespace Media
