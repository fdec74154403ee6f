/*
 * Presents a clip, a sequence, an image or a file as one entry with common values. Getters that
 * cache first call checkAndInvalidate(), which empties the cache when the asset's revision has
 * moved, and then fill their slot. Thumbnails take another path: beginThumbFetch() hands out a
 * snapshot, load() works on that snapshot alone, and endThumbFetch() takes the picture only if the
 * entry still names the same things. m_thumbGeneration ties these steps together: it moves on when
 * the entry is assigned or its thumbnail is invalidated or overridden, which makes earlier fetches
 * stale.
 */
#include "model/entries/AssetEntry.h"
#include "LibraryLogging.h"
#include "model/assets/Thumbnail.h"
#include "model/assets/ThumbnailFetcher.h"
#include "model/entries/DesktopLauncher.h"
#include "model/mounts/MountUtils.h"
#include "model/sequences/SequenceEntry.h"
#include "services/metadata/QormAPI.h"
#include "util/core/CheckedConnect.h"
#include "util/core/Rational.h"
#include "util/filetypes/FileType.h"

#include <QDebug>
#include <QDesktopServices>
#include <QFileInfo>
#include <QSet>

using Qorm::FileLocationData;
using Qorm::LocationData;

namespace {

using MediaMetaData::Thumbnail::StatusLocal;
using MediaMetaData::Thumbnail::StatusOnline;
using MediaMetaData::Thumbnail::StatusSubClip;

// The first entry of the sequence when there is one and it is valid.
bool firstValidEntry(const Qorm::SequencePtr &sequence, Qorm::SequenceEntry *entry)
{
    if (!sequence)
        return false;
    const QList<Qorm::SequenceEntry> entries = sequence->entries();
    // An entry without a clip counts as none, so after true the callers use clip() without testing
    // it. On false *entry is left as it was.
    if (entries.isEmpty() || !entries.first().isValid() || !entries.first().clip())
        return false;
    *entry = entries.first();
    return true;
}

QStringList sortedMembers(const QSet<QString> &set)
{
    // A QSet has no fixed order; sorting gives the same list for the same members each time.
    QStringList list = set.values();
    list.sort();
    return list;
}

} // namespace

AssetEntry::AssetEntry() = default;

AssetEntry::AssetEntry(QExplicitlySharedDataPointer<Qorm::Sequence> sequence, int projectID)
    : sequence(std::move(sequence))
    , projectID(projectID)
{
}

AssetEntry::AssetEntry(QExplicitlySharedDataPointer<Qorm::Clip> clip)
    : clip(std::move(clip))
{
}

AssetEntry::AssetEntry(QExplicitlySharedDataPointer<Qorm::Clip> clip, int logEntryID, int markerID)
    : clip(std::move(clip))
    , logEntryID(logEntryID)
    , markerID(markerID)
{
}

// The log entry's own name, times and thumbnail id go before the clip's in getName(),
// timecodeStart(), timecodeEnd() and the thumbnail fetch, each where it is set; what is left empty
// still comes from the clip.
AssetEntry::AssetEntry(QExplicitlySharedDataPointer<Qorm::Clip> clip, int logEntryID, const QString &name,
    const Media::Timecode &inTime, const Media::Timecode &outTime, const QString &comment, const QString &thumbnailID)
    : clip(std::move(clip))
    , logEntryID(logEntryID)
    , inTime(inTime)
    , outTime(outTime)
    , comment(comment)
    , name(name)
    , thumbnailID(thumbnailID)
{
}

// The marker's time goes into inTime alone, so timecodeStart() gives it while timecodeEnd() still
// comes from the clip.
AssetEntry::AssetEntry(QExplicitlySharedDataPointer<Qorm::Clip> clip, int markerID, const QString &name,
    const Media::Timecode &time, const QColor &color)
    : clip(std::move(clip))
    , markerID(markerID)
    , inTime(time)
    , color(color)
    , name(name)
{
}

// Only the list is filled: clip stays null, so asset() gives nothing and isValid() is false for
// such an entry.
AssetEntry::AssetEntry(QList<QExplicitlySharedDataPointer<Qorm::Clip>> clips)
    : clips(std::move(clips))
{
}

AssetEntry::AssetEntry(QExplicitlySharedDataPointer<Qorm::Image> image)
    : image(std::move(image))
{
}

AssetEntry::AssetEntry(QExplicitlySharedDataPointer<Qorm::File> file)
    : file(std::move(file))
{
}

// Cached values are not taken over; the new entry computes its own when first asked.
AssetEntry::AssetEntry(const AssetEntry &other)
{
    copyFrom(other);
}

AssetEntry &AssetEntry::operator=(const AssetEntry &other)
{
    if (this != &other)
        copyFrom(other);
    // The revision alone could not tell the old asset's values from the new one's, since two clips
    // may both stand at revision 3. So the cache goes with each assignment.
    m_cache = Cache();
    m_cachedRevision = 0;
    m_cachedFirstClip = nullptr;
    m_cachedFirstRevision = 0;
    return *this;
}

// Takes over what the entry names and shows, but neither the cache nor the marks of known and
// running fetches. After an assignment a null thumb is therefore unknown again, even where the
// other entry had learnt that there is none.
void AssetEntry::copyFrom(const AssetEntry &other)
{
    sequence = other.sequence;
    image = other.image;
    clip = other.clip;
    file = other.file;
    clips = other.clips;
    logEntryID = other.logEntryID;
    markerID = other.markerID;
    projectID = other.projectID;
    invalidated = other.invalidated;
    inTime = other.inTime;
    outTime = other.outTime;
    comment = other.comment;
    color = other.color;
    name = other.name;
    thumb = other.thumb;
    m_thumbBox = other.m_thumbBox;
    smallThumb = other.smallThumb;
    // A picture still being fetched for this entry is not the other's.
    ++m_thumbGeneration;
    location = other.location;
    mediaSpaceUUID = other.mediaSpaceUUID;
}

// Compares the asset and the log entry, marker and project ids. Names, times, colours, pictures
// and the clips list take no part, so an entry still matches its earlier copy after its colour or
// thumbnail changed.
bool AssetEntry::operator==(const AssetEntry &other) const
{
    return sequence == other.sequence && image == other.image && file == other.file && clip == other.clip
        && logEntryID == other.logEntryID && markerID == other.markerID && projectID == other.projectID;
}

// The first kind that is set wins, in the order clip, sequence, image, file. The reference count
// sits in the asset itself, so a pointer made from the raw address shares ownership with the
// member.
QExplicitlySharedDataPointer<Qorm::Asset> AssetEntry::asset() const
{
    if (clip)
        return QExplicitlySharedDataPointer<Qorm::Asset>(clip.data());
    if (sequence)
        return QExplicitlySharedDataPointer<Qorm::Asset>(sequence.data());
    if (image)
        return QExplicitlySharedDataPointer<Qorm::Asset>(image.data());
    if (file)
        return QExplicitlySharedDataPointer<Qorm::Asset>(file.data());
    return QExplicitlySharedDataPointer<Qorm::Asset>();
}

bool AssetEntry::isValid() const
{
    const QExplicitlySharedDataPointer<Qorm::Asset> own = asset();
    return own && own->isValid();
}

bool AssetEntry::hasValidClip() const
{
    return clip && clip->isValid();
}

bool AssetEntry::hasValidSequence() const
{
    return sequence && sequence->isValid();
}

bool AssetEntry::hasValidImage() const
{
    return image && image->isValid();
}

bool AssetEntry::hasValidFile() const
{
    return file && file->isValid();
}

bool AssetEntry::isSubclip() const
{
    return clip && clip->virtualParentClipID() > 0;
}

// A status of local settles it; online counts only together with a path on a mounted volume, as
// the volume need not be mounted on this machine. The flags are tested first, so a path is looked
// up only when they leave the question open. An entry with only a sequence gives false.
bool AssetEntry::isAvailableLocally() const
{
    if (hasValidClip()) {
        const int flags = clip->status();
        if ((flags & StatusLocal)
            || ((flags & StatusOnline) && !MountUtils::mountedFilePath(clip, MountUtils::MountedOnly).isEmpty()))
            return true;
    }
    if (hasValidImage()) {
        const int flags = image->status();
        if ((flags & StatusLocal)
            || ((flags & StatusOnline)
                && !MountUtils::mountedFilePath(image->fileLocationData(), MountUtils::MountedOnly).isEmpty()))
            return true;
    }
    if (hasValidFile()) {
        const int flags = file->status();
        if ((flags & StatusLocal)
            || ((flags & StatusOnline)
                && !MountUtils::mountedFilePath(file->fileLocationData(), MountUtils::MountedOnly).isEmpty()))
            return true;
    }
    return false;
}

// The reference leads to one member that each call overwrites, so a caller that needs two results
// side by side has to copy the first. With only a sequence, or nothing, the member becomes an
// empty record.
const FileLocationData &AssetEntry::primaryFileLocationData() const
{
    // The live assets hand out copies; the entry keeps the latest for its callers.
    if (clip)
        m_primaryFileLocation = clip->primaryFileLocationData();
    else if (image)
        m_primaryFileLocation = image->fileLocationData();
    else if (file)
        m_primaryFileLocation = file->fileLocationData();
    else
        m_primaryFileLocation = FileLocationData();
    return m_primaryFileLocation;
}

// Clip, image and file are each asked, without one shutting out the next, and a clip gives its
// primary file only. A sequence adds nothing, so mediaSpaces(), directories() and backups() are
// empty for it.
QList<FileLocationData> AssetEntry::ownLocationRecords() const
{
    QList<FileLocationData> records;
    if (clip)
        records << clip->primaryFileLocationData();
    if (image)
        records << image->fileLocationData();
    if (file)
        records << file->fileLocationData();
    return records;
}

QList<FileLocationData> AssetEntry::allFileLocationData() const
{
    if (clip)
        return clip->fileInfo();
    FileLocationData record;
    if (image)
        record = image->fileLocationData();
    else if (file)
        record = file->fileLocationData();
    else
        return {};
    // An invalid record gives an empty list, not a list of one blank record.
    return record.isValid() ? QList<FileLocationData> {record} : QList<FileLocationData>();
}

QList<LocationData> AssetEntry::allFilesOnlineMediaSpaceLocations() const
{
    if (clip)
        return clip->clipData().allFilesOnlineMediaSpaceLocations();
    if (image)
        return image->fileLocationData().mediaSpaceLocations();
    if (file)
        return file->fileLocationData().mediaSpaceLocations();
    return {};
}

QList<LocationData> AssetEntry::allFilesOfflineMediaSpaceLocations() const
{
    if (clip)
        return clip->clipData().allFilesOfflineMediaSpaceLocations();
    // For a single record, its gone places play the part of a clip's offline ones.
    if (image)
        return image->fileLocationData().goneMediaSpaceLocations();
    if (file)
        return file->fileLocationData().goneMediaSpaceLocations();
    return {};
}

QList<LocationData> AssetEntry::allFilesArchiveMediaSpaceLocations() const
{
    if (clip)
        return clip->clipData().allFilesArchiveMediaSpaceLocations();
    if (image)
        return image->fileLocationData().archiveMediaSpaceLocations();
    if (file)
        return file->fileLocationData().archiveMediaSpaceLocations();
    return {};
}

// With only a sequence the path is that of an empty record, and the clip and asset parts stay at
// their defaults.
AssetIO::AssetMetaData AssetEntry::assetMetaData() const
{
    AssetIO::AssetMetaData data;
    data.assetPath = primaryFileLocationData().filePath();
    if (clip) {
        data.clip = clip->clipData();
        data.asset = data.clip.assetData();
    }
    if (image)
        data.asset = image->assetData();
    if (file)
        data.asset = file->assetData();
    return data;
}

// Has to run before a cached value is read, directly or through another getter. All slots go
// together, since a revision does not say which value changed. If a sequence stays at revision 7
// but another clip comes first in it, the differing pointer still empties the cache.
void AssetEntry::checkAndInvalidate() const
{
    int revision = 0;
    const Qorm::Clip *firstClip = nullptr;
    int firstRevision = 0;
    if (file)
        revision = file->revision();
    else if (image)
        revision = image->revision();
    else if (clip)
        revision = clip->revision();
    else if (sequence) {
        revision = sequence->revision();
        // A sequence's row shows values of its first clip too.
        Qorm::SequenceEntry first;
        if (firstValidEntry(sequence, &first)) {
            firstClip = first.clip().data();
            firstRevision = firstClip->revision();
        }
    }
    if (revision != m_cachedRevision || firstClip != m_cachedFirstClip || firstRevision != m_cachedFirstRevision)
        m_cache = Cache();
    m_cachedRevision = revision;
    // Only compared by address here, not followed: the entry holds no reference of its own that
    // would keep this clip alive.
    m_cachedFirstClip = firstClip;
    m_cachedFirstRevision = firstRevision;
}

QString AssetEntry::getName() const
{
    // A log entry's own name needs no asset and no cache; an empty one falls through to the
    // asset's name.
    if (logEntryID != -1 && !name.isEmpty())
        return name;
    if (!asset())
        return QString();
    checkAndInvalidate();
    if (m_cache.displayName.computed)
        return m_cache.displayName.value;
    QString text;
    if (clip) {
        text = clip->displayName();
    } else if (sequence) {
        text = sequence->displayName();
        // A sequence still loading has no name yet: ask again next time.
        if (text.isEmpty())
            return text;
    } else if (image) {
        text = image->displayName();
    } else {
        // asset() was not null and the other three are, so file is set here.
        text = file->displayName();
    }
    m_cache.displayName = {true, text};
    return text;
}

int AssetEntry::status() const
{
    const QExplicitlySharedDataPointer<Qorm::Asset> own = asset();
    if (!own)
        return 0;
    checkAndInvalidate();
    if (!m_cache.status.computed)
        m_cache.status = {true, own->status()};
    return m_cache.status.value;
}

qint64 AssetEntry::fileSize() const
{
    // Lets through a clip, or an image or file without a sequence. Past this test, no clip and no
    // image means that file is set, which the last branch below relies on.
    if (!clip && (sequence || (!image && !file)))
        return 0;
    checkAndInvalidate();
    if (!m_cache.fileSize.computed) {
        qint64 size = 0;
        if (clip)
            size = clip->clipSize();
        else if (image)
            size = image->fileLocationData().fileData().fileSize();
        else
            size = file->fileLocationData().fileData().fileSize();
        m_cache.fileSize = {true, size};
    }
    return m_cache.fileSize.value;
}

QDateTime AssetEntry::captured() const
{
    if (!clip && (sequence || (!image && !file)))
        return QDateTime();
    checkAndInvalidate();
    if (m_cache.captured.computed)
        return m_cache.captured.value;
    QDateTime time;
    if (clip) {
        time = clip->metaData().captured();
        // The recorded capture time goes first, then the creation time of the video file, then
        // that of the first audio file. A clip with neither video nor audio returns without
        // filling the slot, so it is asked again next time.
        if (!time.isValid()) {
            if (clip->hasVideo())
                time = clip->videoEssenceData().fileLocationData().fileData().created();
            else if (clip->hasAudio())
                time = clip->audioEssenceData(0).fileLocationData().fileData().created();
            else
                return QDateTime();
        }
    } else {
        // An image or file has no capture time of its own here; the last change of the file stands
        // in.
        time = (image ? image->fileLocationData() : file->fileLocationData()).fileData().modified();
    }
    m_cache.captured = {true, time};
    return time;
}

QDateTime AssetEntry::modified() const
{
    if (!clip && (sequence || (!image && !file)))
        return QDateTime();
    checkAndInvalidate();
    if (m_cache.modified.computed)
        return m_cache.modified.value;
    QDateTime time;
    if (clip) {
        // The video file decides, and the first audio file only where there is no video. With
        // neither, the slot stays empty and the result is invalid.
        if (clip->hasVideo())
            time = clip->videoEssenceData().fileLocationData().fileData().modified();
        else if (clip->hasAudio())
            time = clip->audioEssenceData(0).fileLocationData().fileData().modified();
        else
            return QDateTime();
    } else {
        time = (image ? image->fileLocationData() : file->fileLocationData()).fileData().modified();
    }
    m_cache.modified = {true, time};
    return time;
}

QDateTime AssetEntry::capturedLocal() const
{
    // captured() drops the cache first when the asset changed.
    const QDateTime time = captured();
    if (!m_cache.capturedLocal.computed)
        m_cache.capturedLocal = {true, time.toLocalTime()};
    return m_cache.capturedLocal.value;
}

QDateTime AssetEntry::modifiedLocal() const
{
    const QDateTime time = modified();
    // The converted time has its own slot, so repeated reads, as in sorting a list, need no new
    // conversion.
    if (!m_cache.modifiedLocal.computed)
        m_cache.modifiedLocal = {true, time.toLocalTime()};
    return m_cache.modifiedLocal.value;
}

QString AssetEntry::videoCodec() const
{
    checkAndInvalidate();
    if (m_cache.videoCodec.computed)
        return m_cache.videoCodec.value;
    QString codec;
    Qorm::SequenceEntry first;
    // A set clip shuts out the sequence: a clip without video gives an empty codec, not that of a
    // sequence's first clip. That empty answer is not cached.
    if (clip && clip->hasVideo())
        codec = clip->videoCodecName();
    else if (!clip && firstValidEntry(sequence, &first))
        codec = first.clip()->videoCodecName();
    else
        return QString();
    m_cache.videoCodec = {true, codec};
    return codec;
}

// Leaves the slot uncomputed when the entry has no frame size. frameWidth() and frameHeight() read
// that flag right after the call, so a return that finds nothing must not fill the slot.
Media::FrameSize AssetEntry::computeFrameSize() const
{
    checkAndInvalidate();
    if (m_cache.frameSize.computed)
        return m_cache.frameSize.value;
    Media::FrameSize size;
    Qorm::SequenceEntry first;
    if (clip && clip->hasVideo())
        size = clip->videoEssenceData().frameSize();
    else if (!clip && firstValidEntry(sequence, &first) && first.clip()->hasVideo())
        size = first.clip()->videoEssenceData().frameSize();
    else if (!clip && !sequence && image)
        size = image->frameSize();
    else
        return Media::FrameSize();
    m_cache.frameSize = {true, size};
    return size;
}

int AssetEntry::frameWidth() const
{
    const Media::FrameSize size = computeFrameSize();
    // Gives -1 for an entry without a frame size. The flag is up to date here, because
    // computeFrameSize() has just checked the revision.
    return m_cache.frameSize.computed ? size.width() : -1;
}

int AssetEntry::frameHeight() const
{
    const Media::FrameSize size = computeFrameSize();
    return m_cache.frameSize.computed ? size.height() : -1;
}

Media::FrameFormat AssetEntry::frameFormat() const
{
    checkAndInvalidate();
    if (m_cache.frameFormat.computed)
        return m_cache.frameFormat.value;
    Media::FrameFormat format;
    Qorm::SequenceEntry first;
    // An image has a frame size but gets no format here: without video in the clip or in the
    // sequence's first clip, the default format is returned, uncached.
    if (clip && clip->hasVideo())
        format = clip->videoEssenceData().frameFormat();
    else if (!clip && firstValidEntry(sequence, &first) && first.clip()->hasVideo())
        format = first.clip()->videoEssenceData().frameFormat();
    else
        return Media::FrameFormat();
    m_cache.frameFormat = {true, format};
    return format;
}

Media::AspectRatio AssetEntry::displayAspectRatio() const
{
    Qorm::SequenceEntry first;
    if (clip && clip->hasVideo()) {
        const Qorm::VideoEssenceData video = clip->videoEssenceData();
        const Media::AspectRatio ratio = video.displayAspectRatio();
        const Media::FrameSize size = video.frameSize();
        // A valid stored ratio wins. Otherwise the frame size serves as the ratio, which takes the
        // pixels as square: 1920 by 1080 stands for 16 to 9. Both sides must be above zero, so no
        // ratio is built with a zero in it.
        if (!ratio.isValid() && size.width() > 0 && size.height() > 0) {
            const Rational reduced(size.width(), size.height(), true);
            return Media::AspectRatio(reduced.numerator(), reduced.denominator(), Media::AspectRatio::Display);
        }
        return ratio;
    }
    // The first clip's stored ratio is handed on as it is; the frame size does not stand in for a
    // sequence.
    if (!clip && firstValidEntry(sequence, &first))
        return first.clip()->videoEssenceData().displayAspectRatio();
    return Media::AspectRatio(-1, -1, Media::AspectRatio::Display);
}

Media::Timecode AssetEntry::timecodeStart() const
{
    // The entry's own time goes first, so a log entry or marker starts where it was set and not
    // where its clip starts.
    if (!inTime.isNull())
        return inTime;
    if (clip)
        return clip->timecodeStart();
    if (sequence)
        return sequence->timecodeStart();
    return Media::Timecode();
}

Media::Timecode AssetEntry::timecodeEnd() const
{
    if (!outTime.isNull())
        return outTime;
    if (clip)
        return clip->timecodeEnd();
    if (sequence)
        return sequence->timecodeEnd();
    return Media::Timecode();
}

// Start and end are found independently, so one may be the entry's own and the other the clip's.
// If either is null there is no duration, rather than one counted from zero.
Media::Timecode AssetEntry::duration() const
{
    const Media::Timecode start = timecodeStart();
    const Media::Timecode end = timecodeEnd();
    if (start.isNull() || end.isNull())
        return Media::Timecode();
    return Media::Timecode::inclusiveDuration(start, end);
}

QString AssetEntry::scene() const
{
    if (!clip)
        return QString();
    checkAndInvalidate();
    if (!m_cache.scene.computed)
        m_cache.scene = {true, clip->metaData().scene()};
    return m_cache.scene.value;
}

QString AssetEntry::take() const
{
    if (!clip)
        return QString();
    checkAndInvalidate();
    if (!m_cache.take.computed)
        m_cache.take = {true, clip->metaData().take()};
    return m_cache.take.value;
}

QString AssetEntry::tape() const
{
    if (clip) {
        checkAndInvalidate();
        if (!m_cache.tape.computed)
            m_cache.tape = {true, clip->capture().tape()};
        return m_cache.tape.value;
    }
    // Only a capture sequence has a tape, that of its first clip. It is read anew on each call and
    // never stored, so the cache slot holds clip values only.
    if (sequence && sequence->sequenceType() == Qorm::Sequence::SEQUENCE_CAPTURE) {
        const QList<Qorm::SequenceEntry> entries = sequence->entries();
        if (!entries.isEmpty() && entries.first().clip())
            return entries.first().clip()->capture().tape();
    }
    return QString();
}

QString AssetEntry::project() const
{
    if (clip) {
        checkAndInvalidate();
        if (!m_cache.project.computed)
            m_cache.project = {true, clip->capture().project()};
        return m_cache.project.value;
    }
    // The same source as in tape(): the capture data of the first clip, read anew each time.
    if (sequence && sequence->sequenceType() == Qorm::Sequence::SEQUENCE_CAPTURE) {
        const QList<Qorm::SequenceEntry> entries = sequence->entries();
        if (!entries.isEmpty() && entries.first().clip())
            return entries.first().clip()->capture().project();
    }
    return QString();
}

QString AssetEntry::extension() const
{
    if (!clip && (sequence || (!image && !file)))
        return QString();
    checkAndInvalidate();
    if (!m_cache.extension.computed) {
        QString suffix;
        // A clip decides on its own suffix; an image or file takes the standard one of its
        // recorded file type, not the ending of its name.
        if (clip)
            suffix = clip->extension();
        else
            suffix = (image ? image->fileLocationData() : file->fileLocationData()).fileData().type().standardSuffix();
        m_cache.extension = {true, suffix};
    }
    return m_cache.extension.value;
}

// A clip's suffix does not tell the two kinds of MXF apart, so the clip itself is tested, and one
// that matches neither stays MXF. For an image or file the suffix decides: MXFOPATOM or MXF. Other
// suffixes are only put in upper case, mov becoming MOV.
QString AssetEntry::fileType() const
{
    const QString text = extension().toUpper();
    if (clip) {
        if (text.compare(QLatin1String("mxf"), Qt::CaseInsensitive) == 0) {
            if (Qorm::isClipOp1aMXF(clip))
                return QStringLiteral("mxf (Op1a)");
            if (Qorm::isClipOpAtomMXF(clip))
                return QStringLiteral("mxf (OpAtom)");
        }
        return text;
    }
    if (text == QLatin1String("MXFOPATOM"))
        return QStringLiteral("mxf (OpAtom)");
    if (text == QLatin1String("MXF"))
        return QStringLiteral("mxf (Op1a)");
    return text;
}

QStringList AssetEntry::mediaSpaces() const
{
    checkAndInvalidate();
    if (!m_cache.mediaSpaces.computed) {
        // A place can be named in the current, gone and archive lists at once; the set keeps one
        // of each name. Blank names are left out.
        QSet<QString> names;
        for (const FileLocationData &record : ownLocationRecords()) {
            for (const QList<LocationData> &list :
                {record.mediaSpaceLocations(), record.goneMediaSpaceLocations(), record.archiveMediaSpaceLocations()}) {
                for (const LocationData &place : list) {
                    if (!place.mediaSpaceName().isEmpty())
                        names.insert(place.mediaSpaceName());
                }
            }
        }
        m_cache.mediaSpaces = {true, sortedMembers(names)};
    }
    return m_cache.mediaSpaces.value;
}

QStringList AssetEntry::directories() const
{
    checkAndInvalidate();
    if (!m_cache.directories.computed) {
        // Gathers as mediaSpaces() does, so a directory whose files are gone or archived is still
        // listed.
        QSet<QString> paths;
        for (const FileLocationData &record : ownLocationRecords()) {
            for (const QList<LocationData> &list :
                {record.mediaSpaceLocations(), record.goneMediaSpaceLocations(), record.archiveMediaSpaceLocations()}) {
                for (const LocationData &place : list) {
                    if (!place.userDirPath().isEmpty())
                        paths.insert(place.userDirPath());
                }
            }
        }
        m_cache.directories = {true, sortedMembers(paths)};
    }
    return m_cache.directories.value;
}

QStringList AssetEntry::backups() const
{
    checkAndInvalidate();
    if (!m_cache.backups.computed) {
        QSet<QString> names;
        for (const FileLocationData &record : ownLocationRecords()) {
            for (const Qorm::BackupLocationData &backup : record.backupLocations()) {
                // A tape backup adds each of its tapes by name, any other type the one word Disk.
                // Tapes A1 and A2 beside three disk copies give A1, A2, Disk.
                if (backup.backupType() == Qorm::TapeBackup) {
                    for (const QString &tape : backup.backupTapes())
                        names.insert(tape);
                } else {
                    names.insert(QStringLiteral("Disk"));
                }
            }
        }
        m_cache.backups = {true, sortedMembers(names)};
    }
    return m_cache.backups.value;
}

// Reads only what the fetch itself holds, so changes to the entry do not reach it. The sources are
// tried until one gives a picture: the entry's own id, the clip, the sequence, the image. A plain
// file has no source and ends with a null picture.
QImage AssetEntry::ThumbFetch::load(bool *ownCame) const
{
    QImage picture;
    if (!thumbnailID.isEmpty())
        picture = QormAPI::getThumbnailImage(thumbnailID, box);
    // Set before the fallbacks, so it speaks for the entry's own id alone: false even when the
    // clip then gives a picture.
    if (ownCame)
        *ownCame = !picture.isNull();
    if (picture.isNull() && clip)
        picture = clip->thumbnailWithin(box);
    if (picture.isNull() && sequence)
        picture = sequence->thumbnailWithin(box);
    if (picture.isNull() && image)
        picture = image->thumbnailWithin(box);
    return picture;
}

// The shared pointers keep the assets alive for as long as the fetch exists, even if the entry
// goes first. The box is not set here; beginThumbFetch() adds it.
AssetEntry::ThumbFetch AssetEntry::thumbFetchNow() const
{
    ThumbFetch fetch;
    fetch.generation = m_thumbGeneration;
    fetch.thumbnailID = thumbnailID;
    fetch.clip = clip;
    fetch.sequence = sequence;
    fetch.image = image;
    return fetch;
}

void AssetEntry::takeThumb(const ThumbFetch &fetch, const QImage &image, bool ownCame)
{
    // Asked once: a failed fetch of the entry's own id is not repeated.
    if (!ownCame && !fetch.thumbnailID.isEmpty() && fetch.thumbnailID == thumbnailID)
        thumbnailID.clear();
    // QPixmap belongs to the GUI thread, so a fetch carries a QImage and the conversion waits
    // until here.
    thumb = QPixmap::fromImage(image);
    m_thumbBox = fetch.box;
    // Drawn from the former picture, so it is made anew when next asked for.
    smallThumb = QPixmap();
    // Marks the answer as known even when the picture is null; without it an asset that has no
    // picture would be fetched again and again.
    m_thumbKnownGeneration = m_thumbGeneration;
}

// True with a picture, or once it is known that this generation has none. A picture taken over
// from another entry counts at once, although the copy moved the generation on.
bool AssetEntry::thumbReady() const
{
    return !thumb.isNull() || m_thumbKnownGeneration == m_thumbGeneration;
}

bool AssetEntry::thumbFetching() const
{
    // Moving the generation on ends the fetching state by itself: a mark left at 4 no longer
    // counts once the generation is 5.
    return m_thumbFetchingGeneration == m_thumbGeneration;
}

bool AssetEntry::thumbServes(const QSize &box) const
{
    if (!thumbReady())
        return false;
    // A known lack of a picture answers for every box. A picture is judged by its size and by the
    // box it was fetched for.
    return thumb.isNull() || MediaMetaData::ThumbnailFetcher::serves(thumb.size(), m_thumbBox, box);
}

QPixmap AssetEntry::thumbIfReady() const
{
    return thumbReady() ? thumb : QPixmap();
}

QPixmap AssetEntry::smallThumbIfReady()
{
    // With the thumbnail ready, getSmallThumb() finds its picture at hand and loads nothing, so
    // neither way through this method waits.
    if (thumbReady())
        return getSmallThumb();
    // Not kept: the picture replaces it when it comes.
    return smallThumbOf(QPixmap());
}

// The result of load() has to come back through endThumbFetch(), also when it is null; otherwise
// thumbFetching() stays true until the generation moves on.
AssetEntry::ThumbFetch AssetEntry::beginThumbFetch(const QSize &box)
{
    m_thumbFetchingGeneration = m_thumbGeneration;
    ThumbFetch fetch = thumbFetchNow();
    fetch.box = box;
    return fetch;
}

// True when the picture was taken, and also when it was stale but the entry still has no answer of
// its own; false when a stale one meets an entry that is already served.
bool AssetEntry::endThumbFetch(const ThumbFetch &fetch, const QImage &image, bool ownCame)
{
    // The generation is not enough: takeThumb() can clear the id without moving it, so id and
    // assets are compared too. this-> is needed because the parameter hides the member of the same
    // name.
    const bool same = fetch.generation == m_thumbGeneration && fetch.thumbnailID == thumbnailID && fetch.clip == clip
        && fetch.sequence == sequence && fetch.image == this->image;
    // Only this fetch's own mark is taken back. If it began at generation 4 and another has begun
    // at 5 since, the mark stays at 5 and the later fetch still counts as running.
    if (m_thumbFetchingGeneration == fetch.generation)
        m_thumbFetchingGeneration = -1;
    if (!same)
        return !thumbReady();
    takeThumb(fetch, image, ownCame);
    return true;
}

// Loads on the calling thread when no answer is known yet, and may block it meanwhile;
// thumbIfReady() is the way that does not load. A null result is kept as the answer too.
QPixmap AssetEntry::getThumb()
{
    if (!thumbReady()) {
        const ThumbFetch fetch = thumbFetchNow();
        takeThumb(fetch, fetch.load(), false);
    }
    return thumb;
}

QPixmap AssetEntry::smallThumbOf(const QPixmap &full) const
{
    // Without a picture the icon of the file type stands in, found by the suffix.
    const QPixmap picture = full.isNull()
        ? MediaMetaData::Thumbnail::forFileType(Util::FileType::fromSuffix(extension()))
        : MediaMetaData::Thumbnail::scaleForIcon(full);
    // A log entry carries the subclip mark whatever its clip's status says.
    const bool subClipMark = logEntryID != -1 || (status() & StatusSubClip);
    // Without a marker the colour is passed as invalid, even if the entry has one set.
    const QColor markerColour = markerID != -1 ? color : QColor();
    const int lockStatus = sequence ? int(sequence->lockStatus()) : int(Qorm::Sequence::UNLOCKED);
    return MediaMetaData::Thumbnail::addStatusIcons(
        picture, status(), markerColour, subClipMark, bool(sequence), lockStatus);
}

QPixmap AssetEntry::getSmallThumb()
{
    if (!smallThumb.isNull())
        return smallThumb;
    // getThumb() may empty smallThumb through takeThumb(), so the assignment has to come after it.
    smallThumb = smallThumbOf(getThumb());
    return smallThumb;
}

// Emptying the pictures alone would leave a known lack in force, and moving the generation alone
// would leave the old picture ready. Both together make the entry fetch again and turn away a
// fetch still on its way.
void AssetEntry::invalidateThumbs()
{
    thumb = QPixmap();
    smallThumb = QPixmap();
    ++m_thumbGeneration;
}

// Drops the pictures as invalidateThumbs() does, since they may show the former id; the next fetch
// tries the new id before the assets.
void AssetEntry::setThumbnailOverride(const QString &id)
{
    thumbnailID = id;
    thumb = QPixmap();
    smallThumb = QPixmap();
    ++m_thumbGeneration;
}

// The full picture holds no colour, so it and any running fetch stay good and nothing is loaded
// again.
void AssetEntry::setColor(const QColor &colour)
{
    color = colour;
    // The colour is drawn into the small thumbnail.
    smallThumb = QPixmap();
}

// A sequence is not connected here, so an entry with only a sequence brings the receiver no
// signal.
void AssetEntry::connectValueChanged(QObject *receiver, const char *member) const
{
    if (!receiver) {
        qCWarning(lcLibrary) << "Entry::connectValueChanged - no target for connection to" << member;
        return;
    }
    if (clip)
        clip->connectValueChanged(receiver, member);
    if (image)
        checked_connect(image.data(), SIGNAL(valueChanged(Qorm::Field)), receiver, member);
    if (file)
        checked_connect(file.data(), SIGNAL(valueChanged(Qorm::Field)), receiver, member);
}

// The member has to name the same slot as in connectValueChanged(), since connections made by text
// are matched by their signature.
void AssetEntry::disconnectValueChanged(QObject *receiver, const char *member) const
{
    if (clip)
        clip->disconnectValueChanged(receiver, member);
    if (image)
        QObject::disconnect(image.data(), SIGNAL(valueChanged(Qorm::Field)), receiver, member);
    if (file)
        QObject::disconnect(file.data(), SIGNAL(valueChanged(Qorm::Field)), receiver, member);
}

// Only mounted volumes count, so the path is empty when the file is not within reach, and also for
// a sequence or an invalid asset.
QString AssetEntry::localPath(const AssetEntry &entry)
{
    if (entry.hasValidClip())
        return MountUtils::resolvedFilePath(entry.clip, MountUtils::MountedOnly);
    if (entry.hasValidImage())
        return MountUtils::mountedFilePath(entry.image->fileLocationData(), MountUtils::MountedOnly);
    if (entry.hasValidFile())
        return MountUtils::mountedFilePath(entry.file->fileLocationData(), MountUtils::MountedOnly);
    return QString();
}

// True means that a path was found and handed on, not that an application managed to open it.
bool AssetEntry::open(const AssetEntry &entry)
{
    const QString path = localPath(entry);
    if (path.isEmpty())
        return false;
    // The desktop's default application of a shared volume's file may be the file itself (a
    // launcher, a script): only media and still pictures are handed over; others are shown.
    const Util::FileType type = Util::FileType::fromPath(path);
    if (type.isMedia() || type.isImage()) {
        QDesktopServices::openUrl(QUrl::fromLocalFile(path));
    } else {
        qCInfo(lcLibrary) << "Entry::open: revealing instead of opening" << path;
        DesktopLauncher::reveal(path);
    }
    return true;
}

bool AssetEntry::exploreTo(const AssetEntry &entry)
{
    QString path;
    // The entry's own location goes first, as it may name another copy than the asset's record; if
    // it is not mounted, localPath() is tried.
    if (entry.location.isValid())
        path = MountUtils::mountedFilePath(entry.location, MountUtils::MountedOnly);
    if (path.isEmpty())
        path = localPath(entry);
    if (path.isEmpty())
        return false;
    DesktopLauncher::reveal(path);
    return true;
}

// Writes the kind and id of the first asset set, in the order of asset(); an entry without one
// leaves only the word Entry.
QDebug &operator<<(QDebug &debug, const AssetEntry &entry)
{
    debug << "Entry";
    if (entry.clip)
        debug << "clip" << entry.clip->clipID();
    else if (entry.sequence)
        debug << "sequence" << entry.sequence->db_id();
    else if (entry.image)
        debug << "image" << entry.image->imageID();
    else if (entry.file)
        debug << "file" << entry.file->fileID();
    return debug;
}

QDebug &operator<<(QDebug &debug, const AssetEntry *entry)
{
    // A null pointer writes nothing, so a log line can take an entry that may be missing.
    if (entry)
        debug << *entry;
    return debug;
}
