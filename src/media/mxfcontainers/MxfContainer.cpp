/*
 * Opens an MXF clip and fills in its properties and streams from the header metadata. create()
 * chooses the class, and initialize() must succeed before the streams and properties are used. Its
 * steps depend on each other: the start offset is needed when streams are made, the packet reader
 * and frame rate when the encoding is recognised, and the frame rate again for the start timecode.
 * Later, seeks go to the video, audio and data streams alike, while frame counts, positions and
 * GOP questions are answered by the first video stream.
 */
#include "media/mxfcontainers/MxfContainer.h"

#include "LibraryLogging.h"

#include "media/mxf/DetailsReader.h"
#include "media/mxf/File.h"
#include "media/mxf/Index.h"
#include "media/mxf/IndexPacketReader.h"
#include "media/mxf/PacketReader.h"
#include "media/mxf/Reader.h"
#include "media/mxfcontainers/MxfArriRawVideoStream.h"
#include "media/mxfcontainers/MxfAudioStream.h"
#include "media/mxfcontainers/MxfDataStream.h"
#include "media/mxfcontainers/MxfEncoding.h"
#include "media/mxfcontainers/MxfVideoStream.h"
#include "media/mxfcontainers/Op1aContainer.h"
#include "media/mxfcontainers/OpAtomContainer.h"
#include "media/mxfcontainers/OpSonyCustomContainer.h"
#include "util/core/Rational.h"

#include <QIODevice>

#include <algorithm>
#include <limits>

namespace Media {

Container *MxfContainer::create(const ClipFiles &files)
{
    QIODevice *device = createAndOpenIODeviceForUrl(files.primary());
    if (!device)
        return nullptr;
    // The reader is a temporary that is gone after this statement, before the device passes to the
    // container.
    const Mxf::OperationalPattern pattern = Mxf::Reader(device).operationalPattern();
    if (pattern == Mxf::OperationalPattern::OpAtom)
        return new OpAtomContainer(files, device);
    // Reached for every pattern but OpAtom, so Sony custom files with extra audio get this warning
    // too.
    if (!files.extraAudio().isEmpty())
        qCWarning(lcLibrary) << "audio urls supplied with op1a - will be ignored";
    if (pattern == Mxf::OperationalPattern::OpSonyCustom)
        return new OpSonyCustomContainer(files, device);
    // An unknown pattern is refused by initialize().
    return new Op1aContainer(files, device);
}

MxfContainer::MxfContainer(const ClipFiles &files, QIODevice *device)
    : Container(files)
    , m_device(device)
{
}

MxfContainer::~MxfContainer()
{
    // The lists hold bare pointers and would free nothing themselves. The streams go first because
    // they use the packet reader without owning it; then each layer goes before the one it was
    // built on: packet reader, index, file, device.
    qDeleteAll(m_audioStreams);
    qDeleteAll(m_videoStreams);
    qDeleteAll(m_dataStreams);
    m_packetReader.reset();
    m_index.reset();
    m_file.reset();
    m_device.reset();
}

bool MxfContainer::initialize()
{
    Mxf::DetailsReader details(m_device.get(), false);
    if (details.operationalPattern() == Mxf::OperationalPattern::Unknown) {
        qCWarning(lcLibrary) << "MxfContainer: unknown operation pattern";
        return false;
    }
    // The video descriptor is appended further down, so the list has to start empty.
    m_videoDescriptors.clear();
    m_audioDescriptors.clear();
    // When all video is to be produced the offset stays 0, and mxfOffsetFor() then falls back to
    // the track's origin.
    if (!m_produceAllVideo) {
        const long long offset = details.offsetFromStart();
        qCDebug(lcLibrary) << "MxfContainer::initialize() start offset " << offset;
        // A clip cannot start before its first stored frame.
        if (offset < 0)
            qCWarning(lcLibrary) << "MxfContainer: start offset" << offset << "before the essence, ignored";
        else
            m_startOffset = offset;
    }
    // A picture that cannot be set up fails the whole clip. Audio of an unhandled depth only
    // leaves the clip without audio streams, so the result of initAudio() is not looked at.
    if (details.haveVideo() && !initVideo(details))
        return false;
    initAudio(details);
    if (!details.haveVideo() && !details.haveAllForAudio()) {
        qCWarning(lcLibrary) << "MxfContainer: no video or audio";
        return false;
    }
    initData(details);

    m_clipName = details.clipName();
    m_tapeName = details.tapeName();
    m_creationTime = details.creationDate();
    m_modificationTime = details.modifiedDate();
    if (details.haveVideo()) {
        initDisplayAspectRatio(details);
        m_videoDescriptors.append(details.videoDescriptor());
    }
    m_audioDescriptors = details.audioDescriptors();
    // Both come from the file: the sum wraps rather than overflows, and the clock takes any count.
    const auto start = (unsigned long long)details.startTimecode() + (unsigned long long)m_startOffset;
    // The frame rate was set inside initVideo(), so a clip without picture still has the default
    // rate here. A start timecode of 90000 frames with a start offset of 48 gives frame count
    // 90048, the timecode of the first frame shown.
    m_startTimecode = Timecode::fromFrameCount((long long)start, m_frameRate);
    m_importSettings = details.importSettings();
    return true;
}

bool MxfContainer::initVideo(Mxf::DetailsReader &details)
{
    if (!initPacketReader(details))
        return false;
    // Must follow initPacketReader(), which sets the frame rate and makes the reader asked here
    // for its constant packet size.
    m_videoEncoding = MxfEncoding(details, m_frameRate, m_packetReader->constantPacketSize()).get();
    if (m_videoEncoding.isNull())
        return false;
    initVideoStreams(details);
    if (m_videoStreams.isEmpty()) {
        qCWarning(lcLibrary) << "MxfContainer: no video found";
        return false;
    }
    return true;
}

bool MxfContainer::initAudio(Mxf::DetailsReader &details)
{
    // A depth of 0 is let through with the supported ones; 20 bits, for one, falls to the default
    // and no audio streams are made.
    switch (details.audioQuantizationBits()) {
    case 0:
    case 8:
    case 16:
    case 24:
    case 32:
        initAudioStreams(details);
        break;
    default:
        qCWarning(lcLibrary) << "MxfContainer: unhandled audio quantization, ignoring audio";
        break;
    }
    return true;
}

bool MxfContainer::initData(Mxf::DetailsReader &details)
{
    initDataStreams(details);
    return true;
}

bool MxfContainer::initPacketReader(Mxf::DetailsReader &details)
{
    m_file.reset(new Mxf::File(m_device.get()));
    m_index.reset(createIndex(m_file.get()));
    // The duration and the extra essence offset are handed over before init() runs. Values of 0 or
    // less count as not given and are not passed on.
    if (details.duration() > 0)
        m_index->setExternalDuration(details.duration());
    if (details.avidStartInEssence() > 0)
        m_index->setExtraEssenceOffset(details.avidStartInEssence());
    // The Sony custom files read through their own reader even when their index is usable.
    if (m_index->init() && details.operationalPattern() != Mxf::OperationalPattern::OpSonyCustom) {
        // With a usable index the rate comes from the index's edit rate; the sample rate of the
        // metadata serves only the other branch.
        m_packetReader.reset(new Mxf::IndexPacketReader(m_index.get()));
        initFrameRate(details, m_index->editRateNumerator(), m_index->editRateDenominator());
    } else if (details.sampleRateNumerator() != 0 && details.sampleRateDenominator() != 0) {
        // The result may be null when the pattern's class lacks what it needs. The frame rate is
        // set all the same, and the check below then refuses the clip.
        m_packetReader.reset(maybeCreateDumbPacketReader(details, m_device.get()));
        initFrameRate(details, details.sampleRateNumerator(), details.sampleRateDenominator());
    }
    if (!m_packetReader) {
        qCWarning(lcLibrary) << "Media::MxfContainer: failed to find an index "
                             << "and not enough info to use a dumb packet reader";
        return false;
    }
    return true;
}

void MxfContainer::initFrameRate(Mxf::DetailsReader &details, int numerator, int denominator)
{
    // A damaged file's rate of n/0 has no reduced form; the clip keeps the null rate.
    if (denominator == 0 && numerator != 0) {
        qCWarning(lcLibrary) << "MxfContainer: edit rate" << numerator << "/" << denominator
                             << "has no denominator; no frame rate";
        return;
    }
    // A rate of 50/2 becomes 25/1.
    const Rational reduced(numerator, denominator, true);
    bool dropFrame = false;
    // The flag in the timecode metadata wins; the rate is used for a guess only when the file does
    // not say.
    const Maybe<bool> fromTimecode = details.isDropFrameTimecode();
    if (fromTimecode.isPresent()) {
        dropFrame = fromTimecode.value();
    } else {
        // Compares the numbers as passed in, not the reduced ones: 30000/1001 and 60000/1001 are
        // taken as drop frame, 24000/1001 and 30/1 are not.
        dropFrame = (numerator == 30000 || numerator == 60000) && denominator == 1001;
        qCWarning(lcLibrary) << "Mxf::Container: guessed drop frame =" << dropFrame;
    }
    m_frameRate = FrameRate(reduced.numerator(), reduced.denominator(), dropFrame);
}

void MxfContainer::initDisplayAspectRatio(Mxf::DetailsReader &details)
{
    const int numerator = details.aspectRatioNumerator();
    const int denominator = details.aspectRatioDenominator();
    // Returning here leaves the aspect ratio absent rather than set to a made-up value. An
    // ordinary 1920/1080 would be reduced to 16/9 below.
    if (denominator == 0 && numerator != 0) {
        qCWarning(lcLibrary) << "MxfContainer: aspect ratio" << numerator << "/" << denominator
                             << "has no denominator; no display aspect ratio";
        return;
    }
    const Rational reduced(numerator, denominator, true);
    m_displayAspectRatio.set(AspectRatio(reduced.numerator(), reduced.denominator(), AspectRatio::Display));
}

void MxfContainer::createVideoStream(int track, Mxf::DetailsReader &details)
{
    // Both kinds share the container's packet reader and do not own it.
    MxfVideoStream *stream = m_videoEncoding.type() == VideoEncoding::TypeArriRaw
        ? new MxfArriRawVideoStream(m_device.get(), m_packetReader.get(), track, m_videoEncoding)
        : new MxfVideoStream(m_packetReader.get(), track, m_videoEncoding);
    stream->setContainerPos(ContainerPos(files().primary(), track));
    const long long origin = int(details.sourcePackageTrackOrigin(track));
    if (m_startOffset != 0 && origin != 0)
        qCWarning(lcLibrary) << "MxfContainer::createVideoStream: video startOffset_ " << m_startOffset << " origin "
                             << origin << " both non-zero is not yet handled";
    stream->setMxfOffset(mxfOffsetFor(origin));
    addVideoStream(stream);
}

unsigned int MxfContainer::mxfOffsetFor(long long origin) const
{
    // The two are not added up: a start offset of 12 with an origin of 5 gives 12, and a start
    // offset of 0 with the same origin gives 5.
    return asMxfOffset(m_startOffset != 0 ? m_startOffset : origin);
}

// Clamping comes before the cast, which would otherwise wrap: -3 becomes 0, and 5000000000 becomes
// 4294967295.
unsigned int MxfContainer::asMxfOffset(long long frames)
{
    // An origin before the essence counts from its start; one beyond every frame leaves none.
    return (unsigned int)std::clamp<long long>(frames, 0, std::numeric_limits<unsigned int>::max());
}

void MxfContainer::addVideoStream(MxfVideoStream *stream)
{
    // The order of adding is the index order, and the first stream added answers the container's
    // frame questions.
    m_videoStreams.append(stream);
}

void MxfContainer::addAudioStream(MxfAudioStream *stream)
{
    m_audioStreams.append(stream);
}

void MxfContainer::addDataStream(MxfDataStream *stream)
{
    m_dataStreams.append(stream);
}

int MxfContainer::videoStreamCount() const
{
    return m_videoStreams.size();
}

int MxfContainer::audioStreamCount() const
{
    return m_audioStreams.size();
}

int MxfContainer::dataStreamCount() const
{
    return m_dataStreams.size();
}

VideoStream *MxfContainer::videoStream(int index)
{
    // QList::at() checks the index by assertion only, so callers have to compare it with the count
    // first.
    return m_videoStreams.at(index);
}

AudioStream *MxfContainer::audioStream(int index)
{
    return m_audioStreams.at(index);
}

DataStream *MxfContainer::dataStream(int index)
{
    return m_dataStreams.at(index);
}

MxfVideoStream *MxfContainer::firstVideoStream() const
{
    return m_videoStreams.isEmpty() ? nullptr : m_videoStreams.first();
}

int MxfContainer::frameCount() const
{
    const MxfVideoStream *stream = firstVideoStream();
    return stream ? stream->mxfFrameCount() : 0;
}

int MxfContainer::pos() const
{
    // A clip with sound alone reports 0 wherever its audio streams have been moved.
    const MxfVideoStream *stream = firstVideoStream();
    return stream ? stream->mxfPos() : 0;
}

bool MxfContainer::seek(int frame)
{
    bool all = true;
    // The seek stands left of the && so that it runs even when an earlier stream has failed; the
    // other way round, the remaining streams would stay at their old frames. qAsConst() keeps the
    // loop from detaching the list.
    for (MxfVideoStream *stream : qAsConst(m_videoStreams))
        all = stream->mxfSeek(frame) && all;
    for (MxfAudioStream *stream : qAsConst(m_audioStreams))
        all = stream->seek(frame) && all;
    for (MxfDataStream *stream : qAsConst(m_dataStreams))
        all = stream->seek(frame) && all;
    return all;
}

bool MxfContainer::seekAudio(long long)
{
    qCWarning(lcLibrary) << "TODO MxfContainer::seekAudio";
    return false;
}

Maybe<int> MxfContainer::gopStartToDecode(int frame) const
{
    // Without a video stream there is no start to give, whereas firstShownFrame() and
    // gopStartAtOrAfter() hand the frame back unchanged.
    const MxfVideoStream *stream = firstVideoStream();
    return stream ? stream->gopStartToDecode(frame) : Maybe<int>();
}

int MxfContainer::firstShownFrame(int gopStart)
{
    const MxfVideoStream *stream = firstVideoStream();
    return stream ? stream->firstShownFrame(gopStart) : gopStart;
}

int MxfContainer::gopStartAtOrAfter(int frame) const
{
    const MxfVideoStream *stream = firstVideoStream();
    return stream ? stream->gopStartAtOrAfter(frame) : frame;
}

VideoEncoding MxfContainer::videoEncoding() const
{
    return m_videoEncoding;
}

AudioEncoding MxfContainer::audioEncoding() const
{
    // The first audio stream speaks for the clip; without one the result is a default-constructed
    // encoding.
    return m_audioStreams.isEmpty() ? AudioEncoding() : m_audioStreams.first()->encoding();
}

FrameRate MxfContainer::frameRate() const
{
    return m_frameRate;
}

QString MxfContainer::clipName() const
{
    return m_clipName;
}

QString MxfContainer::tapeName() const
{
    return m_tapeName;
}

QString MxfContainer::comments() const
{
    return QString();
}

QDateTime MxfContainer::creationTime() const
{
    return m_creationTime;
}

QDateTime MxfContainer::modificationTime() const
{
    return m_modificationTime;
}

Timecode MxfContainer::startTimecode() const
{
    return m_startTimecode;
}

Maybe<AspectRatio> MxfContainer::displayAspectRatio() const
{
    // Absent for a clip without picture and for a ratio with a zero denominator, so test it before
    // use.
    return m_displayAspectRatio;
}

QMap<QString, QVariant> MxfContainer::importSettings() const
{
    return m_importSettings;
}

void MxfContainer::setProduceOnlyPlayableVideo(bool only)
{
    // Stored inverted. The member starts as false, so the start offset is applied unless someone
    // asks for all video.
    m_produceAllVideo = !only;
}

Maybe<VideoDescriptor> MxfContainer::videoDescriptor(int index)
{
    // initialize() appends one descriptor at most, so only index 0 can succeed, however many video
    // streams there are.
    if (index >= 0 && index < m_videoDescriptors.size())
        return m_videoDescriptors.at(index);
    qCWarning(lcLibrary) << "MxfContainer::videoDescriptor index:" << index
                         << "out of range. size:" << m_videoDescriptors.size();
    return Maybe<VideoDescriptor>();
}

Maybe<AudioDescriptor> MxfContainer::audioDescriptor(int index)
{
    // The streams' own descriptors stand in only when the file listed none at all. With two listed
    // and four streams, index 3 is out of range and gives an absent value.
    if (m_audioDescriptors.isEmpty() && index >= 0 && index < m_audioStreams.size())
        return m_audioStreams.at(index)->info().descriptor();
    if (index >= 0 && index < m_audioDescriptors.size())
        return m_audioDescriptors.at(index);
    qCWarning(lcLibrary) << "MxfContainer::audioDescriptor index:" << index
                         << "out of range. size:" << m_audioDescriptors.size();
    return Maybe<AudioDescriptor>();
}

} // namespace Media
