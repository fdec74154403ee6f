/*
 * Loads a clip's record and writes its changed parts back. A pass either scans local media files
 * or fetches the record from the metadata service; a full scan that finds a known clip sets the
 * flag that makes the next pass fetch it. Scans, hashing, requests and child loads work on copies
 * without the mutex, and their results are stored under it in one short step. Changes that may
 * touch the clip's ids or paths end with an announcement to the register while the mutex is still
 * held. Writes send a copy, so edits made during the request keep their marks.
 */
#include "model/assets/ClipImpl.h"
#include "LibraryLogging.h"
#include "database/core/DatabaseUtil.h"
#include "media/streams/IMetadataProvider.h"
#include "model/assets/AssetDataGenerator.h"
#include "model/assets/AssetDatabaseLookups.h"
#include "model/assets/AssetRegister.h"
#include "model/assets/Clip.h"
#include "model/assets/WrittenMarks.h"
#include "services/metadata/QormAPI.h"
#include "util/core/Rational.h"
#include "util/filehash/Hash.h"
#include "util/filetypes/FileType.h"
#include "util/images/UtilImage.h"
#include "util/rest/JSONClient.h"

#include <QCoreApplication>

#include <optional>

namespace Qorm {

namespace {

// Writes one part of the record from a copy taken under the mutex; after a successful write
// only the marks that went out are cleared. True when a request was made.
template<class Record, class Part, class HasId, class Write>
bool writePart(QMutex &mutex, QVariant &refusedWrite, Part part, HasId hasId, Write write)
{
    // The request runs on this copy without the mutex, so readers and setters do not wait for the
    // network.
    Record sent;
    {
        // Most passes find nothing to write: the part is copied only when it will be sent.
        QMutexLocker locker(&mutex);
        const Record &current = part();
        // A part without a database id is not sent and keeps its marks; it goes out in a later
        // pass once it has an id.
        if (!hasId(current) || !current.isDirty())
            return false;
        // Refused before as they stand: they stay unwritten, and a new change asks again.
        if (refusedWrite.isValid() && refusedWrite == current.toJSON(1))
            return false;
        sent = current;
    }
    // The write may change its argument, so it gets a copy of its own; sent stays as it went out,
    // for clearing marks and for remembering a refusal.
    Record written = sent;
    const bool ok = write(written);
    const bool refused = !ok && writeRefusedForGood();
    if (refused)
        qCWarning(lcLibrary) << "Clip: the service has no such record - its changes are not written and not sent "
                                "again until they change";
    QMutexLocker locker(&mutex);
    if (ok)
        clearWrittenMarks(part(), sent);
    // Only a refusal for good is remembered. After a success or a passing failure, such as a lost
    // connection, the value becomes invalid again, and a part that is still dirty is sent by the
    // next pass.
    refusedWrite = refused ? sent.toJSON(1) : QVariant();
    // Also true when the write failed: the result tells that a request was made, not that it
    // succeeded.
    return true;
}

} // namespace

ClipImpl::ClipImpl(Clip *owner)
    : clip(owner)
{
}

ClipImpl::~ClipImpl()
{
    // The children's signals reach this object's status cache: cut them before it goes.
    for (const QExplicitlySharedDataPointer<Clip> &child : qAsConst(childClips))
        QObject::disconnect(child.data(), nullptr, clip, nullptr);
}

void ClipImpl::generate()
{
    // Scans come first, and a pass does one kind of work: a pending fetch waits for a pass that
    // finds both scan flags cleared.
    if (quickScanPending || fullScanPending) {
        generateFromLocalFiles();
    } else if (syncPending) {
        // A failed fetch leaves valid as it was, so a clip that was loaded before stays valid with
        // its old record.
        if (syncFromDatabase())
            valid = true;
    }
}

void ClipImpl::generateFromLocalFiles()
{
    if (!fromLocalFiles) {
        valid = false;
        return;
    }
    const QFileInfo primary(files.primary().toLocalFile());
    // A missing or zero-length primary file drops both scan flags, so later passes do not scan it
    // again until a flag is set anew.
    if (!primary.exists() || primary.size() == 0) {
        fullScanPending = false;
        valid = false;
        quickScanPending = false;
        return;
    }
    qCDebug(lcLibrary) << "generateFromLocalFiles" << clip->absoluteLocalFilePath();
    // With both scans pending and a good quick scan, this pass ends below with a valid clip, and
    // the next pass runs the full scan. When the quick scan gives no valid result, the full scan
    // runs within the same call.
    valid = extractAndSetAVMetadataFromLocalFiles(basicFileDataForPath(primary));
    if (!valid || fullScanPending)
        return;
    // Only the full scan finds a database file id: the clip that owns the file is loaded by
    // the next pass.
    int fileId = -1;
    {
        QMutexLocker locker(&mutex);
        if (!data.videoEssence().isEmpty())
            fileId = data.videoEssence().first().fileID();
    }
    const std::shared_ptr<AssetDatabaseLookups> lookups = AssetDatabaseLookups::installed();
    // Without lookups or a known file id the clip stays valid with what the scan found, and no
    // fetch is asked for.
    if (!lookups || !Database::Util::isValidDatabaseID(fileId))
        return;
    const int clipId = lookups->clipIdForVideoEssenceFile(fileId);
    {
        QMutexLocker locker(&mutex);
        data.setClipID(clipId);
        keysChanged();
    }
    // Both scan flags are cleared by now, so the next pass reaches the fetch. Until then the clip
    // shows the scanned data.
    if (Database::Util::isValidDatabaseID(clipId))
        syncPending = true;
}

bool ClipImpl::extractAndSetAVMetadataFromLocalFiles(const FileData &primary)
{
    AssetDataGenerator *generator = AssetDataGenerator::instance();
    Media::IMetadataProvider *provider = generator ? generator->fileDataProvider() : nullptr;
    // With no provider to scan with, both flags are dropped; left set, they would bring every
    // later pass back here.
    if (!provider) {
        quickScanPending = false;
        fullScanPending = false;
        return false;
    }

    FileData primaryFile = primary;
    // A missing container type is filled in on this copy only; the clip's own files stay as they
    // were given.
    Media::ClipFiles scanned = files;
    if (scanned.containerType().isNull())
        scanned.setContainerType(primaryFile.type());

    Media::FileDataResult result;
    if (quickScanPending) {
        result = provider->scan(scanned, Media::IMetadataProvider::QuickScan);
        quickScanPending = false;
    }
    bool fullScanRan = false;
    // A valid quick result skips the full scan here but leaves its flag set for the next pass.
    if (!result.isValid() && fullScanPending) {
        result = provider->scan(scanned, Media::IMetadataProvider::FullScan);
        fullScanPending = false;
        fullScanRan = true;
        // Hashing and the lookup of the database file id wait until a full scan has succeeded, so
        // a failed scan does not pay for them.
        if (result.isValid())
            primaryFile = fullFileDataForLocalFile(QFileInfo(files.primary().toLocalFile()));
    }
    // A result without a video track or with no frames is refused before anything is stored, so
    // the record stays unchanged.
    if (!result.isValid() || result.videoTracks.isEmpty() || result.frameCount == 0)
        return false;

    Media::Timecode recordStart;
    {
        QMutexLocker locker(&mutex);
        recordStart = data.timecodeStart();
    }

    const QString primaryPath = files.primary().toLocalFile();
    // Essences of other files of the clip are described as thoroughly as the scan was.
    const auto locationOf = [&](const QUrl &file) {
        const QString path = file.toLocalFile();
        FileData record;
        // The primary file is already described, so it is not hashed a second time.
        if (path == primaryPath)
            record = primaryFile;
        else
            record = fullScanRan ? fullFileDataForLocalFile(QFileInfo(path)) : basicFileDataForPath(QFileInfo(path));
        FileLocationData location(record);
        location.setLocalFile(QFileInfo(path));
        return location;
    };

    VideoEssenceData video;
    video.setFrameRate(result.frameRate);
    // A record start of 0 frames counts as none. With 90000 frames at 25 fps (01:00:00:00) and a
    // scan at 25 fps, the record's start is kept. If the scan says 30 fps, the same count would
    // read 00:50:00:00, so the scan's own start is used.
    qint64 startFrame = result.startFrame;
    // A start timecode the record already has wins over the scan's, unless the two rates
    // are known and differ (its frame count would mean another time).
    if (recordStart.totalFrames() > 0
        && !(recordStart.frameRate().isValid() && result.frameRate.isValid()
            && recordStart.frameRate() != result.frameRate))
        startFrame = recordStart.totalFrames();
    // A negative start frame means that no start is known, and the timecode is left unset.
    if (startFrame >= 0)
        video.setTimecodeStart(Media::Timecode::fromFrameCount(startFrame, result.frameRate));
    video.setTimecodeEndFromFrameCount(result.frameCount);
    const Media::VideoEncoding encoding = result.videoTracks.first().encoding();
    const Maybe<Media::AspectRatio> aspectRatio = encoding.displayAspectRatio();
    video.setEncodingAndSize(encoding);
    video.setVideoCodec(encoding.userName());
    video.setFourCC(encoding.fourcc(result.frameRate));
    FileLocationData primaryLocation(primaryFile);
    primaryLocation.setLocalFile(QFileInfo(primaryPath));
    video.setFileLocationData(primaryLocation);

    QList<AudioEssenceData> audio;
    // Channels are numbered on across the streams, while the track keeps the stream's index. A
    // stereo stream followed by one of six channels gives channels 0 and 1, then 2 to 7.
    unsigned int channel = 0;
    for (const Media::AudioStreamInfo &stream : qAsConst(result.audioTracks)) {
        // Found once per stream, outside the channel loop, since a full description hashes the
        // file.
        const FileLocationData location = locationOf(stream.containerPos().file());
        for (int i = 0; i < stream.channelCount(); ++i) {
            AudioEssenceData essence;
            essence.setTrack(stream.containerPos().streamIndex());
            essence.setChannel(channel + i);
            essence.setBitDepth(stream.encoding().bitsPerSample());
            essence.setSampleRate(stream.sampleRate());
            essence.setCompression(stream.encoding().internalName());
            essence.setFileLocationData(location);
            audio << essence;
        }
        channel += stream.channelCount();
    }
    QList<DataEssenceData> dataEssences;
    for (int i = 0; i < result.dataTracks.size(); ++i) {
        DataEssenceData essence;
        essence.setTrack(result.dataTracks.at(i).containerPos().streamIndex());
        essence.setChannel(i);
        essence.setFileLocationData(locationOf(result.dataTracks.at(i).containerPos().file()));
        dataEssences << essence;
    }

    QImage thumbnail;
    if (!result.thumbnail.isNull()) {
        // With a known display aspect ratio the thumbnail is made to that shape, so a picture with
        // non-square pixels is not shown squeezed. This is done before the mutex is taken.
        thumbnail = aspectRatio ? UtilImage::makeThumbnailLarge(result.thumbnail, aspectRatio.value().toRational())
                                : UtilImage::makeThumbnailLarge(result.thumbnail);
    }

    // Everything found is stored under one lock, so a reader does not see new video beside old
    // audio.
    QMutexLocker locker(&mutex);
    data.setVideoEssence({video});
    for (const AudioEssenceData &essence : qAsConst(audio))
        data.addOrReplaceAudioEssence(essence);
    for (const DataEssenceData &essence : qAsConst(dataEssences))
        data.addOrReplaceDataEssence(essence);
    if (!thumbnail.isNull())
        data.assetData().setThumbnail(thumbnail);
    // A name already in the record wins over the scan's; tape and comment are overwritten whenever
    // the scan has them.
    if (result.clipName && data.metaData().clipName().isEmpty())
        data.metaData().setClipName(result.clipName.value());
    if (result.tape)
        data.capture().setTape(result.tape.value());
    if (result.comment)
        data.assetData().setComments(result.comment.value());
    // Where the file system cannot tell a file's creation time, the captured time stays.
    if (result.creationTime.isNull()) {
        const QDateTime created = QFileInfo(primaryPath).birthTime();
        if (created.isValid())
            data.metaData().setCaptured(created);
    } else if (data.metaData().captured().isNull()) {
        data.metaData().setCaptured(result.creationTime);
    }
    // The list holds exactly the one video stored above under this same lock, so first() has an
    // entry.
    if (!result.modificationTime.isNull())
        data.videoEssence().first().fileData().setModified(result.modificationTime);
    // Drops the cached status word, which may rest on the essences just replaced.
    status = -1;
    keysChanged();
    return true;
}

bool ClipImpl::syncFromDatabase()
{
    int id = -1;
    {
        QMutexLocker locker(&mutex);
        id = data.clipID();
    }
    std::optional<Util::JSONClient::SingleAttempts> once;
    // The exchange takes the requests made so far; one that comes after it counts for the next
    // load. With none recorded, the client's retries apply. The object in once lives until this
    // function returns, so also while setFromData() loads the children.
    if (loadAttempts.exchange(NoneAsked) == OnceAsked)
        once.emplace();
    const ClipData fetched = QormAPI::getClip(id);
    // An id of 0 or less marks a fetch that gave no record; the clip's own record has not been
    // touched yet.
    if (fetched.clipID() <= 0) {
        // Asked at once, before any other request of this thread.
        const QString why = QormAPI::lastRequestFailed()
            ? QormAPI::lastFailureText()
            : QCoreApplication::translate("Qorm::Clip", "the metadata service gave no record of the clip");
        qCWarning(lcLibrary).noquote() << "ClipImpl::syncFromDatabase: could not load clip" << id << "-" << why;
        {
            QMutexLocker locker(&mutex);
            loadFailure = why;
        }
        singleAttemptFailed = once.has_value();
        // Set last, so a thread that sees it turn true finds the reason and the kind of attempt
        // already stored.
        syncFailed = true;
        return false;
    }
    setFromData(fetched);
    syncFailed = false;
    // Cleared only after the new record is in place, so a thread that sees no pending load does
    // not read the old one.
    syncPending = false;
    return true;
}

bool ClipImpl::setFromData(const ClipData &source)
{
    QList<QExplicitlySharedDataPointer<Clip>> oldChildren;
    {
        QMutexLocker locker(&mutex);
        // This copy keeps the old children alive past the swap below. Otherwise replacing the list
        // could destroy a child while the mutex is held.
        oldChildren = childClips;
    }
    ClipData copy = source;
    QList<QExplicitlySharedDataPointer<Clip>> children;
    for (int id : copy.childClips()) {
        // Loads each child in this thread, and through it the child's own children, before the
        // mutex is taken. A child that cannot be loaded is left out with a warning and does not
        // fail the parent.
        QExplicitlySharedDataPointer<Clip> child = Clip::getClip(id, Asset::Synchronous);
        if (child && child->isValid())
            children << child;
        else
            qCWarning(lcLibrary) << "child clip" << id << "is not valid";
    }
    // Must come before the connecting loop: a child in both lists would otherwise lose its new
    // connection, or without this loop be connected twice.
    for (const QExplicitlySharedDataPointer<Clip> &child : qAsConst(oldChildren))
        QObject::disconnect(child.data(), nullptr, clip, nullptr);
    for (const QExplicitlySharedDataPointer<Clip> &child : qAsConst(children)) {
        // A child's status or validity is part of this clip's status word.
        QObject::connect(
            child.data(), &Asset::valueChanged, clip,
            [this](Field field) {
                if (field == FieldStatus || field == FieldValid || field == FieldRecording)
                    status = -1;
            },
            Qt::DirectConnection);
    }

    {
        QMutexLocker locker(&mutex);
        const AssetData &current = data.assetData();
        // With the same thumbnail id, the image already in memory is kept. Its mark is cleared
        // because carrying it over is no change to write back.
        if (current.thumbnailID() == copy.assetData().thumbnailID() && !current.thumbnail().isNull()) {
            copy.assetData().setThumbnail(current.thumbnail());
            copy.assetData().clearDirty(AssetThumbnail);
        }
        // Essences are paired by position up to the shorter list: with two before and four
        // fetched, the first two keep their local files and the others stay as fetched. A local
        // file that no longer exists is not carried over.
        auto carryOver = [](auto &to, const auto &from, bool withType) {
            for (int i = 0; i < qMin(to.size(), from.size()); ++i) {
                const FileLocationData &was = from.at(i).fileLocationData();
                FileLocationData &now = to[i].fileLocationData();
                if (was.localFile().exists())
                    now.setLocalFile(was.localFile());
                // Asked for video only, and a type that came with the fetched record wins.
                if (withType && !was.fileData().type().isNull() && now.fileData().type().isNull())
                    now.fileData().setType(was.fileData().type());
            }
        };
        carryOver(copy.videoEssence(), data.videoEssence(), true);
        carryOver(copy.audioEssence(), data.audioEssence(), false);
        carryOver(copy.dataEssence(), data.dataEssence(), false);
        status = -1;
        // The extension is cached from the old record, so it is emptied under the same lock that
        // replaces the record.
        extension.clear();
        data = copy;
        childClips = children;
        keysChanged();
    }
    // The last references to dropped children may end here, with the mutex released.
    oldChildren.clear();
    return true;
}

bool ClipImpl::updateDatabase(Database::UpdateOption option)
{
    // With other options nothing is sent, and the changes stay marked for a later immediate write.
    if (option != Database::Immediate)
        return false;
    {
        // The update thread asks every clip at every pass; most have nothing to write.
        QMutexLocker locker(&mutex);
        if (!data.assetData().isDirty() && !data.metaData().isDirty() && !data.capture().isDirty())
            return false;
    }
    // Each result goes into its own variable so that all three writes run; joined by || in one
    // expression, the first true would skip the rest.
    const bool asset = clip->writeAssetData();
    const bool metaData = writePart<ClipMetaData>(
        mutex, refusedMetaData, [this]() -> ClipMetaData & { return data.metaData(); },
        [](const ClipMetaData &record) { return record.metaDataID() > 0; },
        [](ClipMetaData &record) { return QormAPI::updateClipMetaData(record); });
    const bool capture = writePart<CaptureData>(
        mutex, refusedCapture, [this]() -> CaptureData & { return data.capture(); },
        [](const CaptureData &record) { return record.captureID() > 0; },
        [](CaptureData &record) { return QormAPI::updateCaptureData(record); });
    return asset || metaData || capture;
}

ClipKeys ClipImpl::registerKeys() const
{
    ClipKeys keys;
    keys.ids = {data.clipID(), data.assetData().assetID(), data.metaData().metaDataID(), data.capture().captureID()};
    if (!data.videoEssence().isEmpty()) {
        const VideoEssenceData &video = data.videoEssence().first();
        const QFileInfo local = video.fileLocationData().localFile();
        if (!local.filePath().isEmpty())
            keys.texts[ClipKeys::VideoFile] = local.absoluteFilePath();
        keys.videoFileSize = video.fileData().fileSize();
    }
    // Comes from the clip's files, not its record, so the clip can be found by this path before a
    // scan has filled in a video essence.
    const QString primary = files.primary().toLocalFile();
    if (!primary.isEmpty())
        keys.texts[ClipKeys::PrimaryFile] = QFileInfo(primary).absoluteFilePath();
    return keys;
}

void ClipImpl::keysChanged() const
{
    if (!clip->m_addToRegister)
        return;
    // The keys are passed by value because the caller holds the mutex, which is not recursive: a
    // register that asked Clip::registerKeys() for them here would wait for ever.
    if (AssetRegister *assets = AssetRegister::instance())
        assets->clipKeysChanged(clip, registerKeys());
}

FileData fullFileDataForLocalFile(const QFileInfo &file)
{
    FileData record;
    if (!file.exists())
        return record;
    const Hash hash = Hash::digest(file.absoluteFilePath(), Hash::V2);
    // Without lookups, or with an unknown hash, the record is still filled in but carries no file
    // id.
    if (const std::shared_ptr<AssetDatabaseLookups> lookups = AssetDatabaseLookups::installed()) {
        const int fileId = lookups->fileID(hash);
        if (Database::Util::isValidDatabaseID(fileId))
            record.setFileID(fileId);
    }
    record.setType(Util::FileType::fromInfoOrContent(file));
    record.setHash(hash.toVersionedString());
    record.setFileSize(file.size());
    record.setCreated(file.birthTime());
    record.setModified(file.lastModified());
    return record;
}

FileData basicFileDataForPath(const QFileInfo &file)
{
    FileData record;
    if (!file.exists())
        return record;
    // Goes by the text after the last dot and does not open the file, so a renamed file gets the
    // type of its new suffix.
    record.setType(Util::FileType::fromSuffix(file.suffix()));
    record.setFileSize(file.size());
    // Invalid where the file system keeps no creation time.
    record.setCreated(file.birthTime());
    record.setModified(file.lastModified());
    return record;
}

} // namespace Qorm
