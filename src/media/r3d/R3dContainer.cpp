/*
 * Presents one clip as a container whose streams all read through a single reader. initialize()
 * creates the reader first and then the streams, which keep plain pointers to it. Frame count,
 * position and encodings are taken from the first stream of a kind, while rate, dates, timecode
 * and aspect ratio come from the reader, with defaults as long as there is none. R3dProxyContainer
 * changes only the path through which the clip is opened.
 */
#include "media/r3d/R3dContainer.h"
#include "LibraryLogging.h"

#include "media/r3d/R3dReader.h"
#include "media/streams/AudioSamplePositioner.h"
#include "util/core/Rational.h"

#include <QDebug>

#include <algorithm>

namespace Media {

R3dContainer::R3dContainer(const ClipFiles &files)
    : Container(files)
{
}

// Streams read through the reader, so they go first.
R3dContainer::~R3dContainer()
{
    m_videoStreams.clear();
    m_audioStreams.clear();
    m_reader.reset();
}

bool R3dContainer::initialize()
{
    // On a repeated call the old streams still point to the old reader, so they must go before the
    // assignment below destroys it.
    m_videoStreams.clear();
    m_audioStreams.clear();
    m_reader = std::make_unique<R3d::Reader>(files().primary().toLocalFile());
    return initVideoStreams() && initAudioStreams();
}

bool R3dContainer::initVideoStreams()
{
    for (int i = 0; i < m_reader->videoStreamCount(); ++i) {
        auto stream = std::make_unique<R3dVideoStream>(m_reader.get(), i);
        stream->setContainerPos(ContainerPos(files().primary(), i));
        // A stream that fails is dropped here, the ones before it stay in the list, and
        // initialize() returns false without going on to the audio.
        if (!stream->init())
            return false;
        m_videoStreams.push_back(std::move(stream));
    }
    return true;
}

bool R3dContainer::initAudioStreams()
{
    for (int i = 0; i < m_reader->audioStreamCount(); ++i) {
        auto stream = std::make_unique<R3dAudioStream>(m_reader.get());
        stream->setContainerPos(ContainerPos(files().primary(), i));
        if (!stream->init())
            return false;
        m_audioStreams.push_back(std::move(stream));
    }
    return true;
}

VideoStream *R3dContainer::videoStream(int index)
{
    return index >= 0 && index < videoStreamCount() ? m_videoStreams[size_t(index)].get() : nullptr;
}

AudioStream *R3dContainer::audioStream(int index)
{
    return index >= 0 && index < audioStreamCount() ? m_audioStreams[size_t(index)].get() : nullptr;
}

int R3dContainer::frameCount() const
{
    return m_videoStreams.empty() ? 0 : m_videoStreams.front()->frameCount();
}

int R3dContainer::pos() const
{
    return m_videoStreams.empty() ? 0 : int(m_videoStreams.front()->pos());
}

bool R3dContainer::seek(int frame)
{
    bool result = true;
    // The seek stands before the && so that the remaining streams are still moved after one of
    // them has failed.
    for (const auto &stream : m_videoStreams)
        result = stream->seek(frame) && result;
    if (m_audioStreams.empty())
        return result;
    // The audio resumes at the frame's first sample set, not at a sample set numbered like it.
    const AudioSamplePositioner positioner(frameRate(), m_reader->sampleRate());
    // At 25 frames per second and 48000 Hz, frame 10 begins at sample set 19200. A frame beyond
    // the end of the sound puts the stream at its sample count, where getData() returns an empty
    // section.
    for (const auto &stream : m_audioStreams)
        result = stream->seekToSample(qMin(positioner.startSampleForFrame(frame), stream->sampleCount())) && result;
    return result;
}

bool R3dContainer::seekAudio(long long sampleSet)
{
    bool result = true;
    // Only the upper end is limited here; the stream itself raises a negative sample set to 0.
    for (const auto &stream : m_audioStreams)
        result = stream->seekToSample(qMin(stream->sampleCount(), sampleSet)) && result;
    return result;
}

VideoEncoding R3dContainer::videoEncoding() const
{
    return m_videoStreams.empty() ? VideoEncoding() : m_videoStreams.front()->encoding();
}

AudioEncoding R3dContainer::audioEncoding() const
{
    return m_audioStreams.empty() ? AudioEncoding() : m_audioStreams.front()->encoding();
}

FrameRate R3dContainer::frameRate() const
{
    // The reader leaves both values untouched when it has no clip, so they must start at 0 for the
    // check below to catch that case.
    int numerator = 0;
    int denominator = 0;
    if (m_reader)
        m_reader->frameRate(numerator, denominator);
    if (numerator <= 0 || denominator <= 0)
        return FrameRate();
    const Rational rate(numerator, denominator, true);
    return FrameRate(rate.numerator(), rate.denominator(), false);
}

QDateTime R3dContainer::creationTime() const
{
    return m_reader ? m_reader->creationDate() : QDateTime();
}

QDateTime R3dContainer::modificationTime() const
{
    return creationTime();
}

Timecode R3dContainer::startTimecode() const
{
    const QString text = m_reader ? m_reader->startTimecode() : QString();
    if (text.isEmpty())
        return Timecode();
    // The rate travels inside the string after one more colon: 01:00:00:00 is parsed as
    // 01:00:00:00: followed by the clip's rate.
    return Timecode::fromString(
        text + QLatin1Char(':') + frameRate().toRationalString(), Timecode::FormatWithRate, FrameRate());
}

Maybe<AspectRatio> R3dContainer::displayAspectRatio() const
{
    int numerator = 0;
    int denominator = 0;
    if (m_reader)
        m_reader->aspectRatio(numerator, denominator);
    if (numerator <= 0 || denominator <= 0) {
        // Both numbers are replaced together, so a ratio that is only half known is never mixed
        // with the default.
        numerator = 16;
        denominator = 9;
    }
    return AspectRatio(numerator, denominator, AspectRatio::Display);
}

QMap<QString, QVariant> R3dContainer::importSettings() const
{
    return m_reader ? m_reader->metaData() : QMap<QString, QVariant>();
}

bool R3dContainer::setPreferredVideoSize(DecimationFactor factor)
{
    if (!m_reader)
        return false;
    bool changed = false;
    m_reader->setPreferredVideoSize(factor, changed);
    if (changed) {
        // By now the reader has new frame dimensions and has replaced its output buffer, so the
        // video streams are initialised again.
        for (const auto &stream : m_videoStreams)
            stream->init();
    }
    return changed;
}

bool R3dContainer::setPreferredVideoQuality(Quality quality)
{
    return m_reader && m_reader->setPreferredVideoQuality(quality);
}

// LinkFile must stay the first base class: bases are constructed in the order of their
// declaration, and linked() reads the link's path while R3dContainer is being constructed.
// Destruction runs the other way, so the reader is gone before the link is.
R3dProxyContainer::R3dProxyContainer(const ClipFiles &files)
    : LinkFile(files.primary().path(QUrl::FullyDecoded))
    , R3dContainer(linked(files, *this))
{
}

ClipFiles R3dProxyContainer::linked(const ClipFiles &files, const LinkFile &link)
{
    if (link.path().isEmpty())
        return files;
    ClipFiles copy = files;
    copy.setPrimaryFromLocalFile(link.path());
    return copy;
}

} // namespace Media
