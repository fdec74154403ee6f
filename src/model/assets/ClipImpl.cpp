#include "model/assets/ClipImpl.h"
#include "LibraryLogging.h"
#include "database/core/DatabaseUtil.h"
#include "model/assets/AssetDataGenerator.h"
#include "model/assets/Clip.h"
#include "model/assets/WrittenMarks.h"
#include "services/metadata/QormAPI.h"
#include "util/filetypes/FileType.h"

namespace Qorm {

namespace {

// Writes one part of the record from a copy taken under the mutex; after a successful write
// only the marks that went out are cleared. True when a request was made.
template<class Record, class Part, class HasId, class Write>
bool writePart(QMutex &mutex, Part part, HasId hasId, Write write)
{
    Record sent;
    {
        QMutexLocker locker(&mutex);
        sent = part();
    }
    if (!hasId(sent) || !sent.isDirty())
        return false;
    Record written = sent;
    if (write(written)) {
        QMutexLocker locker(&mutex);
        clearWrittenMarks(part(), sent);
    }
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
    if (quickScanPending || fullScanPending) {
        generateFromLocalFiles();
    } else if (syncPending) {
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
    if (!primary.exists() || primary.size() == 0) {
        fullScanPending = false;
        valid = false;
        quickScanPending = false;
        return;
    }
    qCDebug(lcLibrary) << "generateFromLocalFiles" << clip->absoluteLocalFilePath();
    valid = extractAndSetAVMetadataFromLocalFiles(basicFileDataForPath(primary));
}

bool ClipImpl::extractAndSetAVMetadataFromLocalFiles(const FileData &)
{
    AssetDataGenerator *generator = AssetDataGenerator::instance();
    Media::IMetadataProvider *provider = generator ? generator->fileDataProvider() : nullptr;
    if (!provider) {
        quickScanPending = false;
        fullScanPending = false;
        return false;
    }
    // Work in progress: records are not yet built from scan results; the scans count as done.
    quickScanPending = false;
    fullScanPending = false;
    return false;
}

bool ClipImpl::syncFromDatabase()
{
    int id = -1;
    {
        QMutexLocker locker(&mutex);
        id = data.clipID();
    }
    const ClipData fetched = QormAPI::getClip(id);
    if (fetched.clipID() <= 0) {
        qCWarning(lcLibrary) << "ClipImpl::syncFromDatabase: could not load clip" << id;
        syncFailed = true;
        return false;
    }
    setFromData(fetched);
    syncFailed = false;
    syncPending = false;
    return true;
}

bool ClipImpl::setFromData(const ClipData &source)
{
    QList<QExplicitlySharedDataPointer<Clip>> oldChildren;
    {
        QMutexLocker locker(&mutex);
        oldChildren = childClips;
    }
    ClipData copy = source;
    QList<QExplicitlySharedDataPointer<Clip>> children;
    for (int id : copy.childClips()) {
        QExplicitlySharedDataPointer<Clip> child = Clip::getClip(id, Asset::Synchronous);
        if (child && child->isValid())
            children << child;
        else
            qCWarning(lcLibrary) << "child clip" << id << "is not valid";
    }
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
        if (current.thumbnailID() == copy.assetData().thumbnailID() && !current.thumbnail().isNull()) {
            copy.assetData().setThumbnail(current.thumbnail());
            copy.assetData().clearDirty(AssetThumbnail);
        }
        auto carryOver = [](auto &to, const auto &from, bool withType) {
            for (int i = 0; i < qMin(to.size(), from.size()); ++i) {
                const FileLocationData &was = from.at(i).fileLocationData();
                FileLocationData &now = to[i].fileLocationData();
                if (was.localFile().exists())
                    now.setLocalFile(was.localFile());
                if (withType && !was.fileData().type().isNull() && now.fileData().type().isNull())
                    now.fileData().setType(was.fileData().type());
            }
        };
        carryOver(copy.videoEssence(), data.videoEssence(), true);
        carryOver(copy.audioEssence(), data.audioEssence(), false);
        carryOver(copy.dataEssence(), data.dataEssence(), false);
        status = -1;
        extension.clear();
        data = copy;
        childClips = children;
    }
    oldChildren.clear();
    return true;
}

bool ClipImpl::updateDatabase(Database::UpdateOption option)
{
    if (option != Database::Immediate)
        return false;
    const bool asset = clip->writeAssetData();
    const bool metaData = writePart<ClipMetaData>(
        mutex, [this]() -> ClipMetaData & { return data.metaData(); },
        [](const ClipMetaData &record) { return record.metaDataID() > 0; },
        [](ClipMetaData &record) { return QormAPI::updateClipMetaData(record); });
    const bool capture = writePart<CaptureData>(
        mutex, [this]() -> CaptureData & { return data.capture(); },
        [](const CaptureData &record) { return record.captureID() > 0; },
        [](CaptureData &record) { return QormAPI::updateCaptureData(record); });
    return asset || metaData || capture;
}

FileData basicFileDataForPath(const QFileInfo &file)
{
    FileData record;
    if (!file.exists())
        return record;
    record.setType(Util::FileType::fromSuffix(file.suffix()));
    record.setFileSize(file.size());
    record.setCreated(file.birthTime());
    record.setModified(file.lastModified());
    return record;
}

} // namespace Qorm
