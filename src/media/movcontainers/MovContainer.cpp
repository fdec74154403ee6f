/*
 * Opens a movie file, builds streams from its tracks and answers seeks and queries through them.
 * initialize() works in a fixed order: device, reader, streams, then rate and start timecode,
 * which need the first video stream. An external reader given beforehand replaces the parse; given
 * later, it takes the place of the tracks under the existing streams. The rate settled at the end
 * of initialize() is also what seek() uses to turn a frame into a sound position, so a clip
 * without video can be moved only through seekAudio() as far as sound goes.
 */
#include "media/movcontainers/MovContainer.h"

#include "media/mov/Reader.h"
#include "media/movcontainers/MovAudioStream.h"
#include "media/movcontainers/MovDataStream.h"
#include "media/movcontainers/MovReadAheadDevice.h"
#include "media/movcontainers/MovVideoStream.h"
#include "media/movcontainers/MovXdcamExXml.h"
#include "media/streams/AudioSamplePositioner.h"
#include "media/streams/ContainerPos.h"
#include "util/profile/Timer.h"

#include "LibraryLogging.h"

#include <QIODevice>

namespace Media {

MovContainer::MovContainer(const ClipFiles &files)
    : Container(files)
{
}

MovContainer::~MovContainer()
{
    // The streams point into the reader's tracks and read through the device.
    qDeleteAll(m_audioStreams);
    // The lists hold plain pointers, so the streams have to be deleted by hand.
    qDeleteAll(m_videoStreams);
    qDeleteAll(m_dataStreams);
    // A reader made in initialize() was built on the device, so it goes before it.
    m_reader.reset();
    m_device.reset();
}

bool MovContainer::setExternalReader(void *reader)
{
    // The pointer must really be a Mov::Reader, as a cast from void checks nothing. When false is
    // returned the caller still owns it.
    auto *offered = static_cast<Mov::Reader *>(reader);
    if (!offered)
        return false;
    // Without a reader there are no streams to move yet. A second reader offered before
    // initialize() gets past this test and is compared with empty stream lists, so it is refused
    // if it has any video, sound or caption track.
    if (!m_reader) {
        m_reader.reset(offered);
        return true;
    }
    const QList<Mov::VideoTrack *> video = offered->videoTracks();
    const QList<Mov::AudioTrack *> audio = offered->audioTracks();
    const QList<Mov::CaptionTrack *> captions = offered->captionTracks();
    // Streams left on the old reader's tracks would outlive them.
    if (video.size() != m_videoStreams.size() || audio.size() != m_audioStreams.size()
        || captions.size() != m_dataStreams.size()) {
        qCWarning(lcLibrary) << "MovContainer: refused a movie reader of other track counts" << video.size()
                             << audio.size() << captions.size() << "for" << m_videoStreams.size()
                             << m_audioStreams.size() << m_dataStreams.size();
        return false;
    }
    // Pairing by index works because streams were appended in track order and the counts were just
    // found equal.
    for (int i = 0; i < video.size(); ++i)
        m_videoStreams.at(i)->setVideoTrack(video.at(i));
    for (int i = 0; i < audio.size(); ++i)
        m_audioStreams.at(i)->setAudioTrack(audio.at(i));
    for (int i = 0; i < captions.size(); ++i)
        m_dataStreams.at(i)->setCaptionTrack(captions.at(i));
    // Comes last: it deletes the old reader, and by now no stream points at its tracks.
    m_reader.reset(offered);
    return true;
}

bool MovContainer::initialize()
{
    QIODevice *opened = createAndOpenIODeviceForUrl(files().primary());
    if (!opened)
        return false;
    // Needed even with an external reader, since the streams read their data through this device.
    m_device.reset(new MovReadAheadDevice(opened));
    if (!m_reader) {
        Timer timer(QStringLiteral("mov read"), true);
        m_reader.reset(new Mov::Reader(m_device.get()));
    }
    // A failing video track ends the opening, while a failing sound or caption track is merely
    // left out; the results of the next two calls are therefore not looked at.
    if (!initVideoStreams())
        return false;
    initAudioStreams();
    initDataStreams();
    // A movie may lack any one kind of stream, but not all three. The reader's refusals go into
    // the warning to tell why nothing came out.
    if (m_videoStreams.isEmpty() && m_audioStreams.isEmpty() && m_dataStreams.isEmpty()) {
        const QStringList refusals = m_reader->refusals();
        qCWarning(lcLibrary).noquote() << "MovContainer:" << files().primary().toString() << "yields no stream:"
                                       << (refusals.isEmpty() ? QStringLiteral("no stream could be read")
                                                              : refusals.join(QStringLiteral("; ")));
        return false;
    }
    initFrameRateAndTimecode();
    return true;
}

bool MovContainer::initVideoStreams()
{
    for (Mov::VideoTrack *track : m_reader->videoTracks()) {
        auto *stream = new MovVideoStream(m_device.get(), track);
        stream->setAllowUnsafe(allowUnsafe());
        stream->setContainerPos(ContainerPos(files().primary(), track->index()));
        stream->setPreferredBitDepth(preferredVideoBitDepth());
        // Streams appended before the failing one stay in the list and are deleted by the
        // destructor.
        if (!stream->init()) {
            delete stream;
            return false;
        }
        m_videoStreams.append(stream);
    }
    return true;
}

bool MovContainer::initAudioStreams()
{
    for (Mov::AudioTrack *track : m_reader->audioTracks()) {
        auto *stream = new MovAudioStream(m_device.get(), track);
        stream->setContainerPos(ContainerPos(files().primary(), track->index()));
        // Skipping a track leaves fewer streams than tracks, and setExternalReader() then refuses
        // a reader with the full number of sound tracks.
        if (!stream->init()) {
            qCWarning(lcLibrary) << "Audio track failed to initialize, ignoring it.";
            delete stream;
            continue;
        }
        m_audioStreams.append(stream);
    }
    return true;
}

bool MovContainer::initDataStreams()
{
    for (Mov::CaptionTrack *track : m_reader->captionTracks()) {
        auto *stream = new MovDataStream(m_device.get(), track);
        stream->setContainerPos(ContainerPos(files().primary(), track->index()));
        // Handled as for sound: the track is dropped and the others go on.
        if (!stream->init()) {
            qCWarning(lcLibrary) << "Data track failed to initialize, ignoring it.";
            delete stream;
            continue;
        }
        m_dataStreams.append(stream);
    }
    return true;
}

// A timecode track wins over the XML, which wins over the video's own rate. Each step is taken
// only while the stored rate is null.
void MovContainer::initFrameRateAndTimecode()
{
    // Without video the rate stays null and the start timecode stays at its default, so seek()
    // can't place sound.
    MovVideoStream *video = firstVideoStream();
    if (!video)
        return;
    const FrameRate videoRate = video->frameRate();
    if (m_frameRate.isNull())
        maybeInitRateAndTimecodeFromTrack(videoRate);
    if (m_frameRate.isNull())
        maybeInitRateAndTimecodeFromXml(videoRate);
    if (m_frameRate.isNull())
        initRateAndTimecodeFromVideo(videoRate);
}

// Only the first timecode track is used. It gives the start frame and the drop-frame flag, while
// the numbers of the rate come from the video.
void MovContainer::maybeInitRateAndTimecodeFromTrack(const FrameRate &videoRate)
{
    const QList<Mov::TimecodeTrack *> tracks = m_reader->timecodeTracks();
    if (tracks.isEmpty())
        return;
    const Mov::TimecodeTrack *track = tracks.first();
    // The rate must be set before the conversion below, because the same count reads differently
    // by it: at 30000/1001, frame 1800 is 00:01:00;02 in drop-frame counting and 00:01:00:00
    // without.
    m_frameRate = FrameRate(videoRate.numerator(), videoRate.denominator(), track->isDropFrame());
    const int frame = track->readTimecode(m_device.get(), 0);
    m_startTimecode = Timecode::fromFrameCount(qint64(frame), m_frameRate);
}

void MovContainer::maybeInitRateAndTimecodeFromXml(const FrameRate &videoRate)
{
    const QByteArray xml = m_reader->metaXml();
    if (xml.isEmpty())
        return;
    const Timecode start = MovXdcamExXml(xml).startTimecode();
    const FrameRate xmlRate = start.frameRate();
    // The XML is believed only if its rate has the video's numerator and denominator. The
    // drop-frame flag is not compared; it is taken over with the XML's rate. On a mismatch both
    // members stay untouched, so the caller falls back to the video's rate.
    if (xmlRate.numerator() == videoRate.numerator() && xmlRate.denominator() == videoRate.denominator()) {
        m_frameRate = xmlRate;
        m_startTimecode = start;
        return;
    }
    qCWarning(lcLibrary) << "MovContainer:"
                         << "rate from xml" << xmlRate << "didn't match track rate" << videoRate;
}

void MovContainer::initRateAndTimecodeFromVideo(const FrameRate &videoRate)
{
    // Drop-frame is assumed for 30000/1001 and 60000/1001; 24000/1001 or 25/1 gets a rate without
    // it. No start is known here, so the timecode is the default one.
    const bool drop
        = (videoRate.numerator() == 30000 || videoRate.numerator() == 60000) && videoRate.denominator() == 1001;
    m_frameRate = FrameRate(videoRate.numerator(), videoRate.denominator(), drop);
    m_startTimecode = Timecode();
}

VideoStream *MovContainer::videoStream(int index)
{
    // The index must lie from 0 to videoStreamCount() - 1, as QList::at() requires; the sound and
    // data getters have the same rule for their own counts.
    return m_videoStreams.at(index);
}

AudioStream *MovContainer::audioStream(int index)
{
    return m_audioStreams.at(index);
}

DataStream *MovContainer::dataStream(int index)
{
    return m_dataStreams.at(index);
}

int MovContainer::frameCount() const
{
    MovVideoStream *video = firstVideoStream();
    return video ? video->frameCount() : 0;
}

int MovContainer::pos() const
{
    MovVideoStream *video = firstVideoStream();
    return video ? video->pos() : 0;
}

bool MovContainer::seek(int frame)
{
    bool all = true;
    // The call stands before "&& all" on purpose: the other way round, one failure would
    // short-circuit and leave the remaining streams unmoved.
    for (MovVideoStream *stream : m_videoStreams)
        all = stream->seek(frame) && all;
    const FrameRate rate = frameRate();
    for (MovAudioStream *stream : m_audioStreams) {
        // Without a rate there is no frame to put the sound at.
        if (rate.isNull()) {
            all = false;
            continue;
        }
        // Sound shorter than the video is put at its end. At 25/1 and 48000 Hz, frame 250 starts
        // at set 480000; a stream of 470000 sets goes to 470000. The conversion is done per
        // stream, since sample rates may differ.
        const qint64 sampleSet = qMin<qint64>(
            AudioSamplePositioner(rate, stream->sampleRate()).startSampleForFrame(frame), stream->sampleCount());
        all = stream->seekToSample(sampleSet) && all;
    }
    for (MovDataStream *stream : m_dataStreams)
        all = stream->seek(frame) && all;
    return all;
}

// Moves sound only and needs no rate. The same number goes to all sound streams whatever their
// sample rates, cut to the length of each; with no sound stream the result is true.
bool MovContainer::seekAudio(long long sampleSet)
{
    bool all = true;
    for (MovAudioStream *stream : m_audioStreams)
        all = stream->seekToSample(qMin<qint64>(sampleSet, stream->sampleCount())) && all;
    return all;
}

VideoEncoding MovContainer::videoEncoding() const
{
    MovVideoStream *video = firstVideoStream();
    return video ? video->encoding() : VideoEncoding();
}

AudioEncoding MovContainer::audioEncoding() const
{
    return m_audioStreams.isEmpty() ? AudioEncoding() : m_audioStreams.first()->encoding();
}

ColorTable MovContainer::colorTable() const
{
    MovVideoStream *video = firstVideoStream();
    return video ? video->colorTable() : ColorTable();
}

QString MovContainer::clipName() const
{
    // The reader is null until initialize() or setExternalReader() provides one; the getters below
    // that read the movie check for it in the same way.
    return m_reader ? m_reader->userDataName() : QString();
}

QString MovContainer::tapeName() const
{
    return m_reader ? m_reader->userDataTrk() : QString();
}

QString MovContainer::comments() const
{
    return m_reader ? m_reader->userDataCmt() : QString();
}

QDateTime MovContainer::creationTime() const
{
    return m_reader ? m_reader->creationTime() : QDateTime();
}

QDateTime MovContainer::modificationTime() const
{
    return m_reader ? m_reader->modificationTime() : QDateTime();
}

Maybe<AspectRatio> MovContainer::displayAspectRatio() const
{
    // Asks the reader's track, not a stream, so an external reader is enough to answer before
    // initialize().
    const QList<Mov::VideoTrack *> tracks = m_reader ? m_reader->videoTracks() : QList<Mov::VideoTrack *>();
    if (tracks.isEmpty())
        return AspectRatio();
    const Maybe<AspectRatio> ratio = tracks.first()->displayAspectRatio();
    if (ratio)
        return ratio;
    qCWarning(lcLibrary) << "Mov aspect ratio not found";
    return AspectRatio();
}

Maybe<int> MovContainer::gopStartToDecode(int frame) const
{
    MovVideoStream *video = firstVideoStream();
    return video ? video->gopStartToDecode(frame, assumeLongGop()) : Maybe<int>(frame);
}

int MovContainer::firstShownFrame(int gopStart)
{
    MovVideoStream *video = firstVideoStream();
    return video ? video->firstShownFrame(gopStart) : gopStart;
}

int MovContainer::gopStartAtOrAfter(int frame) const
{
    MovVideoStream *video = firstVideoStream();
    return video ? video->gopStartAtOrAfter(frame) : frame;
}

FrameRate MovContainer::frameRate(const int &frame) const
{
    // The answer comes from the stream for that frame; m_frameRate, settled once in initialize(),
    // is not consulted.
    MovVideoStream *video = firstVideoStream();
    return video ? video->frameRate(frame) : FrameRate();
}

bool MovContainer::vfr() const
{
    MovVideoStream *video = firstVideoStream();
    return video && video->vfr();
}

FrameRate MovContainer::avgFrameRate()
{
    // vfr() is true only if a first video stream exists, so the pointer needs no check of its own
    // here or in the two methods below.
    return vfr() ? firstVideoStream()->avgFrameRate() : Container::avgFrameRate();
}

long long MovContainer::getFramePosInUnits(int frame)
{
    return vfr() ? firstVideoStream()->getFramePosInUnits(frame) : Container::getFramePosInUnits(frame);
}

int MovContainer::getFramePosFromUnit(long long units)
{
    // Chooses by the same test as getFramePosInUnits(); if the two differed, a frame turned into
    // units and back would be measured on two scales.
    return vfr() ? firstVideoStream()->getFramePosFromUnit(units) : Container::getFramePosFromUnit(units);
}

} // namespace Media
