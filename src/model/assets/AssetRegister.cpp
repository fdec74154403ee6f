#include "model/assets/AssetRegister.h"
#include "LibraryLogging.h"
#include "database/core/DatabaseUtil.h"
#include "model/assets/AssetDataGenerator.h"
#include "model/assets/Clip.h"
#include "model/assets/ClipImpl.h"
#include "model/assets/File.h"
#include "model/assets/Image.h"
#include "util/thread/UpdateThreadManager.h"

namespace Qorm {

namespace {

std::atomic<AssetRegister *> theInstance {nullptr};

// One id of a clip's record, read under the clip's mutex without copying the record: the
// lookups by id read it from every registered clip.
template<class Read>
int clipRecordId(const Clip *clip, Read read)
{
    QMutexLocker locker(&clip->impl()->mutex);
    return read(clip->impl()->data);
}

int clipAssetId(const Clip *clip)
{
    return clipRecordId(clip, [](const ClipData &data) { return data.assetData().assetID(); });
}

int clipMetaDataId(const Clip *clip)
{
    return clipRecordId(clip, [](const ClipData &data) { return data.metaData().metaDataID(); });
}

int clipId(const Clip *clip)
{
    return clip->clipID();
}

} // namespace

AssetRegister::AssetRegister()
    : m_updateThread(std::make_unique<UpdateThreadManager>())
{
    theInstance.store(this);
    m_updateThread->setInterval(UpdateInterval);
    m_updateThread->start(QThread::InheritPriority);
}

AssetRegister::~AssetRegister()
{
    if (!m_shutdown.load())
        finaliseUpdatesAndShutdown();
    theInstance.store(nullptr);
    m_updateThread.reset();
}

AssetRegister *AssetRegister::instance()
{
    return theInstance.load();
}

void AssetRegister::finaliseUpdatesAndShutdown()
{
    m_updateThread->shutdown();
    m_shutdown.store(true);
}

template<class Kind>
bool AssetRegister::add(AssetList<Kind> &list, Kind *asset)
{
    QMutexLocker locker(&list.lock);
    if (list.entries.contains(asset))
        return false;
    m_updateThread->addItem(asset);
    list.entries.append(asset);
    return true;
}

template<class Kind, class Forget>
bool AssetRegister::remove(AssetList<Kind> &list, Kind *asset, Forget forget)
{
    QMutexLocker locker(&list.lock);
    if (m_shutdown.load()) {
        // The update thread's timer has stopped, but a pass already queued may still run:
        // the asset leaves it as well as the list, since it is being freed and neither a
        // lookup nor an update must reach it.
        m_updateThread->removeItem(asset);
        list.entries.removeAll(asset);
        forget(asset);
        return true;
    }
    if (!list.entries.contains(asset))
        return false;
    // Waits until an update of the departing asset has finished.
    m_updateThread->removeItem(asset);
    list.entries.removeAll(asset);
    forget(asset);
    return true;
}

template<class Read>
ClipPtr AssetRegister::findClipIndexedNoLock(IdIndex<Clip> &index, int id, Read read) const
{
    auto holdsId = [id, &read](const Clip *clip) { return read(clip) == id; };
    // Clips without a database id yet share the invalid ones: those are never indexed.
    if (!Database::Util::isValidDatabaseID(id))
        return m_clips.findNoLock(holdsId);
    Clip *candidate = index.value(id);
    if (candidate && candidate->ref.loadAcquire() > 0 && holdsId(candidate) && AssetList<Clip>::tryRef(candidate))
        return AssetList<Clip>::adopt(candidate);
    // The id may have moved to a clip since it was indexed, or away from the candidate.
    ClipPtr found = m_clips.findNoLock(holdsId);
    if (found)
        index.set(found.data(), id);
    else
        index.eraseId(id);
    return found;
}

void AssetRegister::addClip(Clip *clip)
{
    bool recording = false;
    bool known = false;
    {
        QMutexLocker locker(&m_clips.lock);
        if (m_clips.entries.contains(clip)) {
            known = true;
        } else {
            m_updateThread->addItem(clip);
            m_clips.entries.append(clip);
            const int id = clip->clipID();
            const int assetId = clipAssetId(clip);
            const int metaDataId = clipMetaDataId(clip);
            if (Database::Util::isValidDatabaseID(id))
                m_clipsById.add(clip, id);
            if (Database::Util::isValidDatabaseID(assetId))
                m_clipsByAssetId.add(clip, assetId);
            if (Database::Util::isValidDatabaseID(metaDataId))
                m_clipsByMetaDataId.add(clip, metaDataId);
            recording = Database::Util::isValidDatabaseID(id) && m_capturingIds.contains(id);
        }
    }
    if (known) {
        qCWarning(lcLibrary) << "AssetRegister::addImpl: already have a mapping for" << clip->fileName()
                             << clip->clipName();
        return;
    }
    clip->setRecording(recording);
}

void AssetRegister::removeClip(Clip *clip)
{
    remove(m_clips, clip, [this](Clip *gone) {
        m_clipsById.erase(gone);
        m_clipsByAssetId.erase(gone);
        m_clipsByMetaDataId.erase(gone);
    });
}

void AssetRegister::addSequence(RegisteredSequence *sequence)
{
    if (!add(m_sequences, sequence))
        qCWarning(lcLibrary) << "AssetRegister::addSequence: already have a mapping for" << sequence;
}

void AssetRegister::removeSequence(RegisteredSequence *sequence)
{
    if (!remove(m_sequences, sequence))
        qCWarning(lcLibrary) << "AssetRegister::removeSequence: no mapping for" << sequence;
}

void AssetRegister::addImage(Image *image)
{
    if (!add(m_images, image))
        qCWarning(lcLibrary) << "AssetRegister::addImage: already have a mapping for" << image;
}

void AssetRegister::removeImage(Image *image)
{
    if (!remove(m_images, image))
        qCWarning(lcLibrary) << "AssetRegister::removeImage: no mapping for" << image;
}

void AssetRegister::addFile(File *file)
{
    if (!add(m_files, file))
        qCWarning(lcLibrary) << "AssetRegister::addFile: already have a mapping for" << file;
}

void AssetRegister::removeFile(File *file)
{
    if (!remove(m_files, file))
        qCWarning(lcLibrary) << "AssetRegister::removeFile: no mapping for" << file;
}

ClipPtr AssetRegister::findClip(int id) const
{
    QMutexLocker locker(&m_clips.lock);
    return findClipNoLock(id);
}

ClipPtr AssetRegister::findClipNoLock(int id) const
{
    return findClipIndexedNoLock(m_clipsById, id, clipId);
}

ClipPtr AssetRegister::findClipByAssetID(int assetId) const
{
    QMutexLocker locker(&m_clips.lock);
    return findClipIndexedNoLock(m_clipsByAssetId, assetId, clipAssetId);
}

ClipPtr AssetRegister::findClipByMetaDataID(int metaDataId) const
{
    QMutexLocker locker(&m_clips.lock);
    return findClipIndexedNoLock(m_clipsByMetaDataId, metaDataId, clipMetaDataId);
}

QList<ClipPtr> AssetRegister::findClipsByCaptureID(int captureId) const
{
    return m_clips.findAll([captureId](const Clip *clip) {
        return clipRecordId(clip, [](const ClipData &data) { return data.capture().captureID(); }) == captureId;
    });
}

ClipPtr AssetRegister::findClipNoLock(const QFileInfo &file) const
{
    const QFileInfo absolute(file.absoluteFilePath());
    return m_clips.findNoLock([&absolute](const Clip *clip) { return clip->compare(absolute); });
}

RegisteredSequencePtr AssetRegister::findSequence(int id) const
{
    return m_sequences.find([id](const RegisteredSequence *sequence) { return sequence->db_id() == id; });
}

RegisteredSequencePtr AssetRegister::findSequenceNoLock(int id) const
{
    return m_sequences.findNoLock([id](const RegisteredSequence *sequence) { return sequence->db_id() == id; });
}

ImagePtr AssetRegister::findImage(int id) const
{
    return m_images.find([id](const Image *image) { return image->imageID() == id; });
}

ImagePtr AssetRegister::findImageNoLock(int id) const
{
    return m_images.findNoLock([id](const Image *image) { return image->imageID() == id; });
}

ImagePtr AssetRegister::findImageByAssetID(int assetId) const
{
    return m_images.find(
        [assetId](const Image *image) { return image->imageEssenceData().assetData().assetID() == assetId; });
}

FilePtr AssetRegister::findFile(int id) const
{
    return m_files.find([id](const File *file) { return file->fileID() == id; });
}

FilePtr AssetRegister::findFileNoLock(int id) const
{
    return m_files.findNoLock([id](const File *file) { return file->fileID() == id; });
}

FilePtr AssetRegister::findFileByAssetID(int assetId) const
{
    return m_files.find(
        [assetId](const File *file) { return file->fileLocationData().fileData().assetData().assetID() == assetId; });
}

namespace {

// Finds the key's object, or makes it outside every lock (its constructor registers it)
// with the key's creation held, so that a second creator of the key waits and then finds
// the first one's object. The created flag is set only when this call made the object.
// The list is searched once, inside the gate: a search of a long list costs far more than
// the gate.
template<class Ptr, class Key, class Find, class Make>
Ptr findOrMake(CreationGate<Key> &gate, const Key &key, Find find, Make make, bool &created)
{
    created = false;
    const bool entered = gate.enter(key);
    Ptr result = find();
    if (!result) {
        result = make();
        created = true;
    }
    gate.leave(key, entered);
    return result;
}

} // namespace

ClipPtr AssetRegister::getOrCreateClip(int id, bool &created)
{
    return findOrMake<ClipPtr>(
        m_clipCreation, id, [&] { return findClip(id); }, [&] { return ClipPtr(new Clip(id, true)); }, created);
}

ClipPtr AssetRegister::getOrCreateClip(const ClipData &clip, bool &created)
{
    const int id = clip.clipID();
    ClipPtr result = findOrMake<ClipPtr>(
        m_clipCreation, id, [&] { return findClip(id); }, [&] { return ClipPtr(new Clip(clip, true)); }, created);
    if (!created)
        result->update(clip);
    return result;
}

ClipPtr AssetRegister::getOrCreateClip(const Media::ClipFiles &files, bool &created)
{
    const QFileInfo file(files.primary().toLocalFile());
    const QString path = file.absoluteFilePath();
    auto find = [&] {
        QMutexLocker locker(&m_clips.lock);
        if (ClipPtr clip = findClipNoLock(file))
            return clip;
        // A clip of these files that has not been scanned yet has no video essence to
        // compare: it is found by its own primary file, so that the files get one clip.
        return m_clips.findNoLock([&path](const Clip *clip) {
            const QString own = clip->files().primary().toLocalFile();
            return !own.isEmpty() && QFileInfo(own).absoluteFilePath() == path;
        });
    };
    return findOrMake<ClipPtr>(
        m_clipFilesCreation, path, find, [&] { return ClipPtr(new Clip(files, true)); }, created);
}

RegisteredSequencePtr AssetRegister::getOrCreateSequence(int id, bool &created, const SequenceMaker &make)
{
    return findOrMake<RegisteredSequencePtr>(
        m_sequenceCreation, id, [&] { return findSequence(id); }, [&] { return RegisteredSequencePtr(make(id)); },
        created);
}

ImagePtr AssetRegister::getOrCreateImage(int id, bool &created)
{
    return findOrMake<ImagePtr>(
        m_imageCreation, id, [&] { return findImage(id); }, [&] { return ImagePtr(new Image(id)); }, created);
}

ImagePtr AssetRegister::getOrCreateImage(const ImageEssenceData &image, bool &created)
{
    const int id = image.imageID();
    ImagePtr result = findOrMake<ImagePtr>(
        m_imageCreation, id, [&] { return findImage(id); }, [&] { return ImagePtr(new Image(image)); }, created);
    if (!created)
        result->update(image);
    return result;
}

FilePtr AssetRegister::getOrCreateFile(int id, bool &created)
{
    return findOrMake<FilePtr>(
        m_fileCreation, id, [&] { return findFile(id); }, [&] { return FilePtr(new File(id)); }, created);
}

FilePtr AssetRegister::getOrCreateFile(const FileLocationData &file, bool &created)
{
    const int id = file.fileData().fileID();
    FilePtr result = findOrMake<FilePtr>(
        m_fileCreation, id, [&] { return findFile(id); }, [&] { return FilePtr(new File(file)); }, created);
    if (!created)
        result->update(file);
    return result;
}

QExplicitlySharedDataPointer<Asset> AssetRegister::findAssetByAssetID(int assetId) const
{
    if (ClipPtr clip = findClipByAssetID(assetId))
        return QExplicitlySharedDataPointer<Asset>(clip.data());
    if (ImagePtr image = findImageByAssetID(assetId))
        return QExplicitlySharedDataPointer<Asset>(image.data());
    if (FilePtr file = findFileByAssetID(assetId))
        return QExplicitlySharedDataPointer<Asset>(file.data());
    return {};
}

void AssetRegister::updateClipMetaData(int clip_meta_id, Qorm::Field f, const QVariant &value)
{
    const ClipPtr clip = findClipByMetaDataID(clip_meta_id);
    if (!clip)
        return;
    const QString text = value.toString();
    auto timecode
        = [&text] { return Media::Timecode::fromString(text, Media::Timecode::FormatWithRate, Media::FrameRate()); };
    switch (f) {
    case FieldClipName:
        clip->setClipName(text, Database::NoUpdate);
        break;
    case FieldScene:
        clip->setScene(text, Database::NoUpdate);
        break;
    case FieldTake:
        clip->setTake(text, Database::NoUpdate);
        break;
    case FieldComments:
        clip->setComments(text, Database::NoUpdate);
        break;
    case FieldTimecodeIn:
        clip->setTimecodeIn(timecode(), Database::NoUpdate);
        break;
    case FieldTimecodeOut:
        clip->setTimecodeOut(timecode(), Database::NoUpdate);
        break;
    case FieldValid:
        clip->makeInvalid();
        break;
    default:
        qCWarning(lcLibrary) << "AssetRegister::setValue: un handled field:" << int(f);
    }
}

void AssetRegister::updateClipCaptureMetaData(int clip_capture_id, Qorm::Field f, const QVariant &value)
{
    for (const ClipPtr &clip : findClipsByCaptureID(clip_capture_id)) {
        if (f == FieldTape)
            clip->setTape(value.toString(), Database::NoUpdate);
        else if (f == FieldProject)
            clip->setProject(value.toString(), Database::NoUpdate);
        else
            qCWarning(lcLibrary) << "AssetRegister::setValue: un handled field:" << int(f);
    }
}

void AssetRegister::setCapturingFiles(QList<int> fileIDs)
{
    bool changed = false;
    QSet<int> ended;
    QList<QPair<ClipPtr, bool>> states;
    {
        QMutexLocker locker(&m_clips.lock);
        changed = fileIDs != m_capturingIds;
        const QSet<int> oldIds(m_capturingIds.cbegin(), m_capturingIds.cend());
        const QSet<int> newIds(fileIDs.cbegin(), fileIDs.cend());
        ended = oldIds - newIds;
        m_capturingIds = fileIDs;
        for (Clip *clip : qAsConst(m_clips.entries)) {
            // Under the lock a registered clip is not freed; only those whose state changes
            // are held and set.
            const int id = clip->clipID();
            if (!Database::Util::isValidDatabaseID(id))
                continue;
            const bool recording = newIds.contains(id);
            if (clip->isRecording() == recording || clip->ref.loadAcquire() == 0 || !AssetList<Clip>::tryRef(clip))
                continue;
            states.append({AssetList<Clip>::adopt(clip), recording});
        }
    }
    // The setters signal: never under the lock.
    for (const auto &state : qAsConst(states))
        state.first->setRecording(state.second);
    states.clear();
    for (int id : qAsConst(ended)) {
        if (id != -1)
            Clip::refreshClip(id);
    }
    if (changed)
        emit filesChanged();
}

void AssetRegister::handleClipRemoved(int id)
{
    if (ClipPtr clip = findClip(id))
        clip->makeInvalid();
}

void AssetRegister::dumpFiles() const
{
    QMutexLocker locker(&m_clips.lock);
    for (Clip *clip : m_clips.entries) {
        const bool gone = clip->ref.loadAcquire() == 0;
        qCDebug(lcLibrary) << "file:" << gone << "NULL" << (gone ? -1 : clip->clipID());
    }
}

void AssetRegister::updateAssetMetaData(int asset_id, Qorm::Field f, const QVariant &value)
{
    const QExplicitlySharedDataPointer<Asset> asset = findAssetByAssetID(asset_id);
    if (!asset)
        return;
    if (f == FieldComments)
        asset->setComments(value.toString(), Database::NoUpdate);
    else
        qCWarning(lcLibrary) << "AssetRegister::setValue: un handled field:" << int(f);
}

void AssetRegister::updateAssetCustomMetaData(int asset_id, const QString &db_key, const QVariant &value)
{
    if (const QExplicitlySharedDataPointer<Asset> asset = findAssetByAssetID(asset_id))
        asset->setCustomData(db_key, value, Database::NoUpdate);
}

void AssetRegister::refreshAsset(int asset_id)
{
    if (const QExplicitlySharedDataPointer<Asset> asset = findAssetByAssetID(asset_id))
        asset->refresh(false);
}

void AssetRegister::handleClipAdded(int)
{
    emit filesChanged();
}

void AssetRegister::refreshSequence(int id)
{
    if (RegisteredSequencePtr sequence = findSequence(id))
        sequence->updateAsync();
}

void AssetRegister::refreshSequenceLock(int id, const QString &owner)
{
    if (RegisteredSequencePtr sequence = findSequence(id))
        sequence->setOwner(owner);
}

void AssetRegister::emitSequenceChanged(int id)
{
    emit sequenceChanged(id);
}

AssetRegisterSystem::AssetRegisterSystem()
    : m_register(new AssetRegister)
    , m_generator(new AssetDataGenerator)
{
}

AssetRegisterSystem::~AssetRegisterSystem()
{
    m_generator->shutdown();
    m_generator->quit();
    delete m_generator;
    delete m_register;
}

} // namespace Qorm
