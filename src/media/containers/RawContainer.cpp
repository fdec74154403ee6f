/*
 * Presents a folder of frame files as a container with a single video stream. initialize() checks
 * that the primary url is an existing local folder and then builds the stream; until that succeeds
 * the stream pointer is null, and the position, frame count and seek calls answer 0 or false.
 * Afterwards these calls pass straight to the stream, which keeps the read position, so the
 * container has none of its own to hold in step.
 */
#include "media/containers/RawContainer.h"
#include "LibraryLogging.h"

#include <QDebug>

namespace Media {

RawContainer::RawContainer(const ClipFiles &files)
    : Container(files)
{
}

RawContainer::~RawContainer() = default;

bool RawContainer::initialize()
{
    if (files().primary().scheme() != QLatin1String("file")) {
        qCWarning(lcLibrary) << "RawContainer: not a file url";
        return false;
    }
    const QDir folder = dir();
    if (!folder.exists()) {
        qCWarning(lcLibrary) << "RawContainer: doesn't exist:" << folder.absolutePath();
        return false;
    }
    // Making the stream also counts the frame files; a folder whose numbering has gaps still
    // initializes, but with a frame count of 0.
    m_stream = std::make_unique<RawVideoStream>(folder);
    m_stream->setContainerPos(ContainerPos(files().primary(), 0));
    return true;
}

QDir RawContainer::dir() const
{
    // Full decoding turns percent escapes back into characters, so "%20" in the url becomes the
    // space in the folder's name.
    return QDir(files().primary().path(QUrl::FullyDecoded));
}

VideoStream *RawContainer::videoStream(int)
{
    return m_stream.get();
}

DataStream *RawContainer::dataStream(int)
{
    // qFatal ends the program; dataStreamCount() is 0, so a caller that goes by the count does not
    // get here.
    qFatal("RawContainer doesn't do data");
}

int RawContainer::frameCount() const
{
    return m_stream ? m_stream->rawPacketCount() : 0;
}

int RawContainer::pos() const
{
    return m_stream ? m_stream->pos() : 0;
}

bool RawContainer::seek(int frame)
{
    return m_stream && m_stream->seek(frame);
}

bool RawContainer::seekAudio(long long)
{
    qCWarning(lcLibrary) << "TODO RawContainer::seekAudio";
    return false;
}

VideoEncoding RawContainer::videoEncoding() const
{
    qCWarning(lcLibrary) << "TODO assuming h264";
    return VideoEncoding::h264();
}

AudioEncoding RawContainer::audioEncoding() const
{
    return AudioEncoding();
}

FrameRate RawContainer::frameRate() const
{
    qCWarning(lcLibrary) << "TODO assuming 25/1";
    return FrameRate(25, 1, false);
}

QString RawContainer::clipName() const
{
    return dir().dirName();
}

Maybe<AspectRatio> RawContainer::displayAspectRatio() const
{
    qCWarning(lcLibrary) << "TODO Raw Container displayAspectRatio";
    return AspectRatio(-1, -1, AspectRatio::Display);
}

} // namespace Media
