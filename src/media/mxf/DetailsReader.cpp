/*
 * Answers questions about an MXF file from the structures a Reader has parsed. The constructor
 * runs the parse once, and the methods then query that reader without keeping results of their
 * own. Picture properties come from the first video descriptor and the simple sound properties
 * from the first audio descriptor, while names, dates, timecodes and identifiers come from the
 * material, essence and tape packages. What is absent gives 0, an empty value or a null pointer,
 * so for many numbers a stored 0 and a missing one look the same.
 */
#include "media/mxf/DetailsReader.h"

#include "LibraryLogging.h"
#include "media/mxf/AudioEssenceDescriptor.h"
#include "media/mxf/Package.h"
#include "media/mxf/Reader.h"
#include "media/mxf/SourceClip.h"
#include "media/mxf/TimecodeComponent.h"
#include "media/mxf/Track.h"
#include "media/mxf/VideoEssenceDescriptor.h"

#include <QtEndian>

#include <limits>

namespace Mxf {

namespace {

// Durations are stored in 64 bits; callers count frames in an int.
int clampToInt(qint64 value)
{
    // Saturates, since a plain cast could wrap: 3000000000 becomes 2147483647 and not a negative
    // count.
    if (value > std::numeric_limits<int>::max())
        return std::numeric_limits<int>::max();
    if (value < std::numeric_limits<int>::min())
        return std::numeric_limits<int>::min();
    return static_cast<int>(value);
}

} // namespace

DetailsReader::DetailsReader(QIODevice *device, bool forwardsOnly)
    : m_reader(new Reader(device))
{
    // Has to be set before parse(), which does its work in this constructor; afterwards it would
    // come too late for that pass.
    if (forwardsOnly)
        m_reader->setForwardsOnly(true);
    m_reader->parse();
}

DetailsReader::~DetailsReader()
{
    // The reader is owned here and goes away with this object, while the descriptor pointers
    // handed out come from that reader.
    delete m_reader;
}

QMap<QString, QVariant> DetailsReader::importSettings() const
{
    return m_reader->importSettings();
}

OperationalPattern DetailsReader::operationalPattern()
{
    return m_reader->operationalPattern();
}

VideoEssenceDescriptor *DetailsReader::videoEssenceDescriptor() const
{
    // The list order decides: with several picture descriptors, the later ones are not consulted
    // by the getters below.
    const QList<VideoEssenceDescriptor *> descriptors = m_reader->videoDescriptors();
    return descriptors.isEmpty() ? nullptr : descriptors.first();
}

int DetailsReader::duration() const
{
    const VideoEssenceDescriptor *descriptor = videoEssenceDescriptor();
    if (!descriptor)
        return 0;
    // A descriptor duration of 0 counts as not stated, and the first source clip of the essence
    // package fills in. A descriptor with 0 and a clip of 250 give 250. Without a picture
    // descriptor the clip is not tried, so a file with sound alone gives 0.
    if (descriptor->duration() != 0)
        return descriptor->duration();
    const Package *package = m_reader->essencePackage();
    const SourceClip *clip = package ? package->firstSourceClip() : nullptr;
    return clip ? clampToInt(clip->duration()) : 0;
}

int DetailsReader::sampleRateNumerator() const
{
    const VideoEssenceDescriptor *descriptor = videoEssenceDescriptor();
    // Numerator and denominator are both 0 without a picture descriptor, so a caller has to test
    // the denominator before dividing.
    return descriptor ? descriptor->sampleRateNumerator() : 0;
}

int DetailsReader::sampleRateDenominator() const
{
    const VideoEssenceDescriptor *descriptor = videoEssenceDescriptor();
    return descriptor ? descriptor->sampleRateDenominator() : 0;
}

int DetailsReader::aspectRatioNumerator() const
{
    const VideoEssenceDescriptor *descriptor = videoEssenceDescriptor();
    return descriptor ? descriptor->aspectRatioNumerator() : 0;
}

int DetailsReader::aspectRatioDenominator() const
{
    const VideoEssenceDescriptor *descriptor = videoEssenceDescriptor();
    return descriptor ? descriptor->aspectRatioDenominator() : 0;
}

int DetailsReader::avidFrameSize() const
{
    const VideoEssenceDescriptor *descriptor = videoEssenceDescriptor();
    return descriptor ? descriptor->avidFrameSize() : 0;
}

int DetailsReader::avidStartInEssence() const
{
    const VideoEssenceDescriptor *descriptor = videoEssenceDescriptor();
    return descriptor ? descriptor->avidStartInEssence() : 0;
}

int DetailsReader::avidResolutionId() const
{
    const VideoEssenceDescriptor *descriptor = videoEssenceDescriptor();
    return descriptor ? descriptor->resolutionId() : 0;
}

int DetailsReader::storedWidth() const
{
    const VideoEssenceDescriptor *descriptor = videoEssenceDescriptor();
    return descriptor ? descriptor->storedWidth() : 0;
}

int DetailsReader::storedHeight() const
{
    const VideoEssenceDescriptor *descriptor = videoEssenceDescriptor();
    return descriptor ? descriptor->storedHeight() : 0;
}

Maybe<FrameLayout> DetailsReader::frameLayout() const
{
    const VideoEssenceDescriptor *descriptor = videoEssenceDescriptor();
    // Absence stays visible here and in componentDepth(), unlike in the getters that return 0.
    return descriptor ? descriptor->frameLayout() : Maybe<FrameLayout>();
}

Maybe<int> DetailsReader::componentDepth() const
{
    const VideoEssenceDescriptor *descriptor = videoEssenceDescriptor();
    return descriptor ? descriptor->componentDepth() : Maybe<int>();
}

Key DetailsReader::encodingKey() const
{
    const VideoEssenceDescriptor *descriptor = videoEssenceDescriptor();
    return descriptor ? descriptor->encodingKey() : Key();
}

AudioEssenceDescriptor *DetailsReader::firstAudioEssenceDescriptor() const
{
    const QList<AudioEssenceDescriptor *> descriptors = m_reader->audioDescriptors();
    return descriptors.isEmpty() ? nullptr : descriptors.first();
}

// Finds the descriptor of one sound element in steps: the key gives a track number, the number a
// track, and the track's id the descriptor linked to it. If that chain breaks, the position among
// the sounds decides, and at last the first descriptor. The result is null only when there are no
// audio descriptors, so a returned descriptor may be a fallback and not a proven match.
AudioEssenceDescriptor *DetailsReader::audioEssenceDescriptorFor(const Key &elementKey, int soundIndex) const
{
    const QList<AudioEssenceDescriptor *> descriptors = m_reader->audioDescriptors();
    if (descriptors.isEmpty())
        return nullptr;
    // An element key ends in its track number, which the file package's track repeats.
    const QByteArray keyBytes = elementKey.toByteArray();
    // The last 4 of the 16 key bytes are the number, highest byte first: 16 01 02 01 reads as
    // 0x16010201.
    const quint32 trackNumber = keyBytes.size() == 16
        ? qFromBigEndian<quint32>(reinterpret_cast<const uchar *>(keyBytes.constData()) + 12)
        : 0;
    if (const Package *package = m_reader->essencePackage()) {
        for (const Track *track : package->tracks()) {
            // A linked id of 0 means that a descriptor names no track. A track with id 0 would
            // therefore match the first unlinked descriptor, so it is skipped.
            if (track->trackNumber() != trackNumber || track->trackId() == 0)
                continue;
            for (AudioEssenceDescriptor *descriptor : descriptors) {
                if (descriptor->linkedTrackId() == track->trackId())
                    return descriptor;
            }
        }
    }
    // The index counts in the same list that audioDescriptors() walks, so both agree on the order
    // of sounds.
    if (soundIndex >= 0 && soundIndex < descriptors.size())
        return descriptors.at(soundIndex);
    return descriptors.first();
}

int DetailsReader::audioChannelCount() const
{
    const AudioEssenceDescriptor *descriptor = firstAudioEssenceDescriptor();
    return descriptor ? descriptor->channelCount() : 0;
}

int DetailsReader::audioQuantizationBits() const
{
    const AudioEssenceDescriptor *descriptor = firstAudioEssenceDescriptor();
    return descriptor ? descriptor->quantizationBits() : 0;
}

int DetailsReader::audioSampleRateNumerator() const
{
    const AudioEssenceDescriptor *descriptor = firstAudioEssenceDescriptor();
    return descriptor ? descriptor->samplingRateNumerator() : 0;
}

int DetailsReader::audioSampleRateDenominator() const
{
    const AudioEssenceDescriptor *descriptor = firstAudioEssenceDescriptor();
    return descriptor ? descriptor->samplingRateDenominator() : 0;
}

int DetailsReader::audioTotalChannelCount() const
{
    // The sum covers the essence package's own descriptors, not the reader's whole list. Without
    // that package the count is 0, even if firstAudioEssenceDescriptor() finds something.
    const Package *package = m_reader->essencePackage();
    if (!package)
        return 0;
    // Summed wide: a file may claim channel counts whose sum overflows an int.
    qint64 total = 0;
    for (const AudioEssenceDescriptor *descriptor : package->audioDescriptors())
        total += descriptor->channelCount();
    return clampToInt(total);
}

// Checks that sound can be located and sized: an essence position, at least one channel, and a
// full format. The first failing check logs its reason and ends the test.
bool DetailsReader::haveAllForAudio() const
{
    if (m_reader->firstEssenceOffset() == 0) {
        qCWarning(lcLibrary) << "no essence found";
        return false;
    }
    if (audioTotalChannelCount() == 0) {
        qCWarning(lcLibrary) << "no audio channels found";
        return false;
    }
    const AudioEssenceDescriptor *descriptor = firstAudioEssenceDescriptor();
    // The format is taken from the first descriptor alone, although the channels were summed over
    // the package. Values that AudioEssenceDescriptor refused are 0 and fail here like missing
    // ones.
    if (descriptor && descriptor->quantizationBits() != 0 && descriptor->samplingRateNumerator() != 0
        && descriptor->samplingRateDenominator() != 0)
        return true;
    qCWarning(lcLibrary) << "missing audio quantization or rate";
    return false;
}

int DetailsReader::audioFrequency() const
{
    const AudioEssenceDescriptor *descriptor = firstAudioEssenceDescriptor();
    // The result is an integer, so a rate is taken over only with a denominator of exactly 1:
    // 96000/1 gives 96000, while 48000000/1001 has no integer value and leads to the default. A
    // missing descriptor does the same, so a caller cannot tell the default from a stored 48000
    // except by the warning.
    if (descriptor && descriptor->samplingRateDenominator() == 1)
        return descriptor->samplingRateNumerator();
    qCWarning(lcLibrary) << "OpAtomAudioStream: bad or non-integer sample rate"
                         << (descriptor ? descriptor->samplingRateNumerator() : 0)
                         << (descriptor ? descriptor->samplingRateDenominator() : 0);
    return 48000;
}

long long DetailsReader::essenceOffset() const
{
    // haveAllForAudio() reads an offset of 0 as no essence, so test for that before seeking to it.
    return m_reader->firstEssenceOffset();
}

long long DetailsReader::essenceLength() const
{
    return m_reader->firstEssenceLength();
}

QString DetailsReader::clipName() const
{
    // The clip's name and both dates come from the material package, the tape's name from the tape
    // package. Without the package the name is null and the date invalid.
    const Package *package = m_reader->materialPackage();
    return package ? package->name() : QString();
}

QString DetailsReader::tapeName() const
{
    const Package *package = m_reader->tapePackage();
    return package ? package->name() : QString();
}

QDateTime DetailsReader::creationDate() const
{
    const Package *package = m_reader->materialPackage();
    return package ? package->creationDate() : QDateTime();
}

QDateTime DetailsReader::modifiedDate() const
{
    const Package *package = m_reader->materialPackage();
    return package ? package->modifiedDate() : QDateTime();
}

// Tries the sources in a fixed order: the material package's timecode, the start of the essence
// package's first clip, then the tape package's timecode. The value is a count in the units of
// whichever source answered.
long long DetailsReader::startTimecode() const
{
    if (const Package *material = m_reader->materialPackage()) {
        // The component's presence decides and not its value, so a material timecode starting at 0
        // is final and the others are not asked.
        if (const TimecodeComponent *timecode = material->firstTimecodeComponent())
            return timecode->startTimecode();
    }
    // Compared in 64 bits: a start past the 32-bit range must not wrap to a negative one.
    qint64 clipStart = 0;
    if (const Package *essence = m_reader->essencePackage()) {
        if (const SourceClip *clip = essence->firstSourceClip())
            clipStart = clip->startPosition();
    }
    // A clip start of 0 is taken as saying nothing, which leaves room for the tape: clip 0 and
    // tape 90000 give 90000.
    if (clipStart > 0)
        return clipStart;
    qint64 tapeStart = 0;
    if (const Package *tape = m_reader->tapePackage()) {
        if (const TimecodeComponent *timecode = tape->firstTimecodeComponent())
            tapeStart = timecode->startTimecode();
    }
    // The clip start is 0 or negative at this point, so the larger value prefers a positive tape
    // start and gives 0 when no source exists.
    return qMax(clipStart, tapeStart);
}

// Follows the order of startTimecode() but passes over the essence package, whose clip start is a
// plain position. The result is absent when neither package has a timecode component, which
// differs from a known non-drop timecode.
Maybe<bool> DetailsReader::isDropFrameTimecode() const
{
    if (const Package *material = m_reader->materialPackage()) {
        if (const TimecodeComponent *timecode = material->firstTimecodeComponent())
            return timecode->isDropFrame();
    }
    if (const Package *tape = m_reader->tapePackage()) {
        if (const TimecodeComponent *timecode = tape->firstTimecodeComponent())
            return timecode->isDropFrame();
    }
    return Maybe<bool>();
}

long long DetailsReader::offsetFromStart() const
{
    // This is the clip of the material package, whereas startTimecode() uses the essence package's
    // clip. The two positions are not interchangeable.
    const Package *material = m_reader->materialPackage();
    const SourceClip *clip = material ? material->firstSourceClip() : nullptr;
    if (!clip)
        return 0;
    qCDebug(lcLibrary) << "DetailsReader::offsetFromStart() mp " << clip->startPosition();
    return clip->startPosition();
}

long long DetailsReader::sourcePackageTrackOrigin(int index) const
{
    const Package *essence = m_reader->essencePackage();
    if (!essence)
        return 0;
    const QList<Track *> tracks = essence->tracks();
    // The index is a position in the package's track list, not a track id or track number. One
    // outside the list gives 0, the same as a track whose origin is 0.
    if (index < 0 || index >= tracks.size()) {
        qCDebug(lcLibrary) << "DetailsReader::sourcePackageTrackOrigin() : track not found" << index;
        return 0;
    }
    const qint64 origin = tracks.at(index)->origin();
    qCDebug(lcLibrary) << "DetailsReader::offsetFromStart(): essence package, track " << index << " origin " << origin;
    return origin;
}

void DetailsReader::applyMobIdsToDescriptor(Media::DescriptorBase &descriptor) const
{
    // Material, essence and tape package supply the master, file and source identifiers. An
    // identifier whose package is missing is not touched, so the descriptor keeps what it had.
    if (const Package *material = m_reader->materialPackage())
        descriptor.setMasterMobId(material->uid().bytesAsHexString());
    if (const Package *essence = m_reader->essencePackage())
        descriptor.setFileMobId(essence->uid().bytesAsHexString());
    if (const Package *tape = m_reader->tapePackage())
        descriptor.setSourceMobId(tape->uid().bytesAsHexString());
}

Media::VideoDescriptor DetailsReader::videoDescriptor() const
{
    Media::VideoDescriptor descriptor;
    // The data map and the two file offsets are set together or not at all, so a file without a
    // picture descriptor does not get offsets that seem to belong to one.
    if (const VideoEssenceDescriptor *picture = videoEssenceDescriptor()) {
        descriptor.setMxfData(picture->toJSON());
        descriptor.setEssenceStart(m_reader->firstEssenceOffset());
        descriptor.setIndexStart(m_reader->firstIndexOffset());
    }
    // Runs in either case: the identifiers describe the file's packages and do not depend on a
    // picture.
    applyMobIdsToDescriptor(descriptor);
    return descriptor;
}

QList<Media::AudioDescriptor> DetailsReader::audioDescriptors() const
{
    QList<Media::AudioDescriptor> descriptors;
    // One result for each sound descriptor, in the reader's order. They differ in their data maps
    // but carry the same package identifiers, and no essence or index offset is set on them,
    // unlike in videoDescriptor().
    for (const AudioEssenceDescriptor *sound : m_reader->audioDescriptors()) {
        Media::AudioDescriptor descriptor;
        descriptor.setMxfData(sound->toJSON());
        applyMobIdsToDescriptor(descriptor);
        descriptors.append(descriptor);
    }
    return descriptors;
}

} // namespace Mxf
