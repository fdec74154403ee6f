#pragma once
// Rows for the browser models' tests: live clips, images, files and sequences made from records
// (no server is asked), and a store whose entries the test adds, removes and clears at once.

#include "model/assets/Clip.h"
#include "model/assets/File.h"
#include "model/assets/Image.h"
#include "model/entries/AssetEntry.h"
#include "model/sequences/Sequence.h"
#include "model/stores/AssetDataStore.h"
#include "records/assets/ClipData.h"
#include "records/assets/FileLocationData.h"
#include "records/assets/ImageEssenceData.h"
#include "util/filetypes/FileType.h"

#include <QDateTime>
#include <QFileInfo>
#include <QUuid>
#include <QVariantMap>

namespace BrowserRows {

inline Media::FrameRate rate25()
{
    return Media::FrameRate(Media::FrameRate::Rate25);
}

inline Media::Timecode tc(int hours, int minutes, int seconds, int frames = 0, Media::FrameRate rate = rate25())
{
    return Media::Timecode(hours, minutes, seconds, frames, rate);
}

inline QDateTime utc(int year, int month, int day, int hour = 12, int minute = 0)
{
    return QDateTime(QDate(year, month, day), QTime(hour, minute), Qt::UTC);
}

// A location of the file in a media space; archive spaces make the file "archived".
inline Qorm::LocationData spaceLocation(const QString &space, const QString &userPath, int locationId = 11,
    const QUuid &spaceUuid = QUuid(), int fileId = 1, bool archive = false)
{
    return Qorm::LocationData(
        fileId, locationId, space, spaceUuid, QString(), userPath, archive, QDateTime(), QVariant());
}

// One file and where it lies. The status bits follow: online with a media-space location,
// archived with an archive location or backup, local when localPath exists.
struct FileRecord
{
    int fileId = 1;
    Util::FileType type = Util::FileType::mov();
    qint64 size = 2048;
    QDateTime created = utc(2024, 1, 2);
    QDateTime modified = utc(2024, 2, 3);
    QList<Qorm::LocationData> online = {spaceLocation(QStringLiteral("Space A"), QStringLiteral("clips/a.mov"))};
    QList<Qorm::LocationData> gone;
    QList<Qorm::LocationData> archive;
    QList<Qorm::BackupLocationData> backups;
    QString localPath;
    // Asset values of images and files (a clip keeps them in its own record).
    int assetId = -1;
    QString comments;
    QVariantMap custom;
};

inline Qorm::FileLocationData fileLocation(const FileRecord &spec)
{
    Qorm::FileData file;
    file.setFileID(spec.fileId);
    file.setType(spec.type);
    file.setFileSize(spec.size);
    file.setCreated(spec.created);
    file.setModified(spec.modified);
    if (spec.assetId != -1)
        file.assetData().setAssetID(spec.assetId);
    if (!spec.comments.isNull())
        file.assetData().setComments(spec.comments);
    file.assetData().setCustomData(spec.custom);
    Qorm::FileLocationData record(file, spec.online, spec.gone, spec.archive, spec.backups);
    if (!spec.localPath.isEmpty())
        record.setLocalFile(QFileInfo(spec.localPath));
    return record;
}

enum class Essence { Video, AudioOnly };

struct ClipRecord
{
    int clipId = 40;
    int assetId = 400;
    QString name = QStringLiteral("Interview");
    // -1 leaves the clip without a capture.
    int captureId = -1;
    QString captureSource;
    int chunkGroupId = -1;
    int chunkGroupIndex = -1;
    Essence essence = Essence::Video;
    QString codec = QStringLiteral("DNxHD 145");
    Media::FrameSize frameSize = Media::FrameSize(1920, 1080);
    Media::AspectRatio aspectRatio = Media::AspectRatio(16, 9, Media::AspectRatio::Display);
    // The video's rate is the start's. An audio-only clip runs from 0 for audioSeconds.
    Media::Timecode start = tc(10, 0, 0);
    Media::Timecode end = tc(10, 0, 10);
    int audioSeconds = 10;
    QDateTime captured;
    bool recording = false;
    QString scene = QStringLiteral("12");
    QString take = QStringLiteral("3");
    QString tape = QStringLiteral("T1");
    QString project = QStringLiteral("Doc");
    QString comments;
    QVariantMap custom;
    int virtualParentClipId = -1;
    FileRecord file;
};

inline Qorm::ClipData clipData(const ClipRecord &spec)
{
    Qorm::ClipData record;
    record.setClipID(spec.clipId);
    record.assetData().setAssetID(spec.assetId);
    if (!spec.comments.isNull())
        record.assetData().setComments(spec.comments);
    record.assetData().setCustomData(spec.custom);
    record.metaData().setClipName(spec.name);
    record.metaData().setScene(spec.scene);
    record.metaData().setTake(spec.take);
    record.metaData().setCaptured(spec.captured);
    record.capture().setCaptureID(spec.captureId);
    record.capture().setSource(spec.captureSource);
    record.capture().setChunkGroupID(spec.chunkGroupId);
    record.capture().setChunkGroupIndex(spec.chunkGroupIndex);
    record.capture().setTape(spec.tape);
    record.capture().setProject(spec.project);
    record.setRecording(spec.recording);
    record.setVirtualParentClipID(spec.virtualParentClipId);
    if (spec.essence == Essence::Video) {
        Qorm::VideoEssenceData video;
        video.setFileLocationData(fileLocation(spec.file));
        video.setLegacyCodecName(spec.codec);
        video.setFrameSize(spec.frameSize);
        video.setFrameRate(spec.start.frameRate());
        video.setDisplayAspectRatio(spec.aspectRatio);
        video.setTimecodeStart(spec.start);
        video.setTimecodeEnd(spec.end);
        record.setVideoEssence({video});
    } else {
        Qorm::AudioEssenceData audio;
        audio.setFileLocationData(fileLocation(spec.file));
        audio.setSampleRate(48000);
        audio.setSampleCount(Maybe<long long>(48000LL * spec.audioSeconds));
        record.setAudioEssence({audio});
    }
    return record;
}

// Valid until the test calls makeInvalid() on it (or uses invalidClip).
inline Qorm::ClipPtr makeClip(const ClipRecord &spec = ClipRecord())
{
    return Qorm::ClipPtr(new Qorm::Clip(clipData(spec), false));
}

inline Qorm::ClipPtr invalidClip(const ClipRecord &spec = ClipRecord())
{
    Qorm::ClipPtr clip = makeClip(spec);
    clip->makeInvalid();
    return clip;
}

inline Qorm::ImagePtr makeImage(int imageId, const FileRecord &file, Media::FrameSize size = Media::FrameSize(640, 480))
{
    Qorm::ImageEssenceData essence;
    essence.setEssenceID(imageId);
    essence.setFileLocationData(fileLocation(file));
    essence.setFrameSize(size);
    essence.assetData().setAssetID(file.assetId);
    if (!file.comments.isNull())
        essence.assetData().setComments(file.comments);
    essence.assetData().setCustomData(file.custom);
    return Qorm::ImagePtr(new Qorm::Image(essence));
}

inline Qorm::FilePtr makeFile(const FileRecord &file)
{
    return Qorm::FilePtr(new Qorm::File(fileLocation(file)));
}

// A capture sequence is valid while its first clip is; database and logging ones as Sequence says.
inline Qorm::SequencePtr makeSequence(
    const QList<Qorm::ClipPtr> &clips, Qorm::Sequence::SequenceType type, const QString &name = QString())
{
    Qorm::SequencePtr sequence(new Qorm::Sequence(clips, type));
    if (!name.isNull())
        sequence->setName(name, false);
    return sequence;
}

// Entries the store takes over.
inline AssetEntry *entryOf(const Qorm::ClipPtr &clip)
{
    return new AssetEntry(clip);
}

inline AssetEntry *entryOf(const Qorm::ImagePtr &image)
{
    return new AssetEntry(image);
}

inline AssetEntry *entryOf(const Qorm::FilePtr &file)
{
    return new AssetEntry(file);
}

inline AssetEntry *entryOf(const Qorm::SequencePtr &sequence, int projectId = -1)
{
    return new AssetEntry(sequence, projectId);
}

// A store that holds what the test adds: add() shows a valid entry at once (an invalid one waits),
// removeEntry() and clear() take rows out at once. The media-space UUID, excludeSubclips and
// filterOnExtension are the test's.
class TestStore : public AssetDataStore
{
public:
    explicit TestStore(QObject *parent = nullptr)
        : AssetDataStore(parent)
    {
    }

    void init() override { }
    // The store owns the entry from here; one equal to an entry held is deleted at once.
    void add(AssetEntry *entry) { addEntry(entry); }
    void clear() { clearAllEntries(); }
    QList<AssetEntry *> pending() const { return pendingEntries; }

    QUuid mediaSpaceUUID() const override { return m_mediaSpaceUuid; }
    void setMediaSpaceUUID(const QUuid &uuid) { m_mediaSpaceUuid = uuid; }
    bool excludeSubclips() const override { return m_excludeSubclips; }
    void setExcludeSubclips(bool exclude) { m_excludeSubclips = exclude; }
    bool filterOnExtension() const override { return m_filterOnExtension; }
    void setFilterOnExtension(bool filter) { m_filterOnExtension = filter; }

private:
    QUuid m_mediaSpaceUuid;
    bool m_excludeSubclips = false;
    bool m_filterOnExtension = true;
};

} // namespace BrowserRows
