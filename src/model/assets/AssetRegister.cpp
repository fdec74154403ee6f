/*
 * Keeps one directory per kind of asset and turns ids and paths into shared references to live
 * objects. Adding and removing an asset changes its directory and the update thread's items
 * together, under that kind's lock. The getOrCreate functions share one path: hold the key's gate,
 * search, construct only on a miss, and bring a found object up to date when the caller passed
 * data. Slots that apply an announced change look the asset up first and call its setters once the
 * lock is free again. Ending takes two steps: updates are shut down first, and the destructor then
 * waits for the thread.
 */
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

// Atomic because instance() reads it without a lock from whichever thread asks. It does not own
// the register; the constructor sets it and the destructor clears it.
std::atomic<AssetRegister *> theInstance {nullptr};

} // namespace

AssetRegister::AssetRegister()
    : m_updateThread(std::make_unique<UpdateThreadManager>())
{
    // Stored before the thread starts, so that work running there already finds the register
    // through instance().
    theInstance.store(this);
    m_updateThread->setInterval(UpdateInterval);
    m_updateThread->start(QThread::InheritPriority);
}

AssetRegister::~AssetRegister()
{
    // The shut-down may have been done earlier by an explicit call; the flag keeps it from running
    // twice.
    if (!m_shutdown.load())
        finaliseUpdatesAndShutdown();
    // The instance until the update thread has ended: a pass queued before the end may still
    // reach an asset whose last holder (often another thread) lets it go meanwhile, and the
    // asset must then leave the pass through this register.
    qCDebug(lcLibrary) << "AssetRegister: waiting for the update thread to end";
    m_updateThread->quit();
    // quit() only asks the event loop to end. wait() returns once the thread has finished, so no
    // update can be running after it.
    m_updateThread->wait();
    // The exchange overwrites its first argument when it fails, hence the local copy. The pointer
    // is cleared only if it still names this register: had a second one been constructed
    // meanwhile, that one would stay the instance.
    AssetRegister *self = this;
    theInstance.compare_exchange_strong(self, nullptr);
    // As the first declared of the data members it would otherwise be destroyed last, after the
    // directories; here it goes while they still exist.
    m_updateThread.reset();
}

AssetRegister *AssetRegister::instance()
{
    return theInstance.load();
}

void AssetRegister::finaliseUpdatesAndShutdown()
{
    m_updateThread->shutdown();
    // Nothing clears the flag again. Until it is set, remove() goes by the directory's contents
    // and post() passes work on; afterwards post() refuses everything.
    m_shutdown.store(true);
}

template<class Kind, class Keys>
bool AssetRegister::add(AssetDirectory<Kind, Keys> &directory, Kind *asset, const Keys &keys)
{
    QMutexLocker locker(&directory.lock);
    // The test and both insertions share one hold of the lock, so two registrations of the same
    // pointer cannot both pass. A duplicate changes nothing and is reported by the false result.
    if (directory.contains(asset))
        return false;
    m_updateThread->addItem(asset);
    directory.add(asset, keys);
    return true;
}

// The result tells whether the asset was registered, except after the shut-down, when it is true
// without a check and the callers therefore log no missing mapping.
template<class Kind, class Keys>
bool AssetRegister::remove(AssetDirectory<Kind, Keys> &directory, Kind *asset)
{
    QMutexLocker locker(&directory.lock);
    if (m_shutdown.load()) {
        // The update thread's timer has stopped, but a pass already queued may still run:
        // the asset leaves it as well as the directory, since it is being freed and neither
        // a lookup nor an update must reach it.
        m_updateThread->removeItem(asset);
        directory.remove(asset);
        return true;
    }
    if (!directory.contains(asset))
        return false;
    // Waits until an update of the departing asset has finished.
    m_updateThread->removeItem(asset);
    directory.remove(asset);
    return true;
}

bool AssetRegister::post(std::function<void()> work)
{
    // The work is taken by value, so a refused function is destroyed on return: a caller that
    // wants to fall back to running it must keep its own copy.
    if (m_shutdown.load())
        return false;
    return m_updateThread->post(std::move(work));
}

// Does the work of add() itself because the recording state has to be decided under the same hold
// of the lock as the insertion. If setCapturingFiles() ran before, the id is already in the list
// here; if it runs after, it finds the clip in the directory. Either way the clip gets its state.
void AssetRegister::addClip(Clip *clip)
{
    // Asked for before the lock is taken, since a clip must not be read under the register's lock.
    const ClipKeys keys = clip->registerKeys();
    const int id = keys.ids[ClipKeys::ClipId];
    bool recording = false;
    {
        QMutexLocker locker(&m_clips.lock);
        if (m_clips.contains(clip)) {
            // The warning asks the clip for its names, so the lock is released first.
            locker.unlock();
            qCWarning(lcLibrary) << "AssetRegister::addImpl: already have a mapping for" << clip->fileName()
                                 << clip->clipName();
            return;
        }
        m_updateThread->addItem(clip);
        m_clips.add(clip, keys);
        // With 7 and 9 being captured, a clip of id 7 starts as recording and one of id 8 does
        // not. An invalid id never counts, even if the list holds it.
        recording = Database::Util::isValidDatabaseID(id) && m_capturingIds.contains(id);
    }
    clip->setRecording(recording);
}

void AssetRegister::removeClip(Clip *clip)
{
    // The result is dropped: unlike the other kinds, a clip that was not registered goes without a
    // warning.
    remove(m_clips, clip);
}

void AssetRegister::addSequence(RegisteredSequence *sequence)
{
    if (!add(m_sequences, sequence, SequenceKeys()))
        qCWarning(lcLibrary) << "AssetRegister::addSequence: already have a mapping for" << sequence;
}

void AssetRegister::removeSequence(RegisteredSequence *sequence)
{
    if (!remove(m_sequences, sequence))
        qCWarning(lcLibrary) << "AssetRegister::removeSequence: no mapping for" << sequence;
}

void AssetRegister::addImage(Image *image)
{
    if (!add(m_images, image, image->registerKeys()))
        qCWarning(lcLibrary) << "AssetRegister::addImage: already have a mapping for" << image;
}

void AssetRegister::removeImage(Image *image)
{
    if (!remove(m_images, image))
        qCWarning(lcLibrary) << "AssetRegister::removeImage: no mapping for" << image;
}

void AssetRegister::addFile(File *file)
{
    if (!add(m_files, file, file->registerKeys()))
        qCWarning(lcLibrary) << "AssetRegister::addFile: already have a mapping for" << file;
}

void AssetRegister::removeFile(File *file)
{
    if (!remove(m_files, file))
        qCWarning(lcLibrary) << "AssetRegister::removeFile: no mapping for" << file;
}

// The caller holds the clip's record lock and the register's lock is taken second, the one
// permitted nesting. Nothing in here may call back into the clip. The image and file versions
// follow the same rule.
void AssetRegister::clipKeysChanged(const Clip *clip, const ClipKeys &keys)
{
    QMutexLocker locker(&m_clips.lock);
    m_clips.rekey(clip, keys);
}

void AssetRegister::imageKeysChanged(const Image *image, const IdKeys &keys)
{
    QMutexLocker locker(&m_images.lock);
    m_images.rekey(image, keys);
}

void AssetRegister::fileKeysChanged(const File *file, const IdKeys &keys)
{
    QMutexLocker locker(&m_files.lock);
    m_files.rekey(file, keys);
}

// The form for callers that do not hold the clip lock. Those that do, to combine several steps,
// must use the NoLock form, as locking the mutex again in the same thread would deadlock.
ClipPtr AssetRegister::findClip(int id) const
{
    QMutexLocker locker(&m_clips.lock);
    return findClipNoLock(id);
}

ClipPtr AssetRegister::findClipNoLock(int id) const
{
    return m_clips.firstById(ClipKeys::ClipId, id);
}

ClipPtr AssetRegister::findClipByAssetID(int assetId) const
{
    QMutexLocker locker(&m_clips.lock);
    return m_clips.firstById(ClipKeys::AssetId, assetId);
}

ClipPtr AssetRegister::findClipByMetaDataID(int metaDataId) const
{
    QMutexLocker locker(&m_clips.lock);
    return m_clips.firstById(ClipKeys::MetaDataId, metaDataId);
}

QList<ClipPtr> AssetRegister::findClipsByCaptureID(int captureId) const
{
    QMutexLocker locker(&m_clips.lock);
    return m_clips.allById(ClipKeys::CaptureId, captureId);
}

ClipPtr AssetRegister::findClipNoLock(const QFileInfo &file) const
{
    // The clip's first video essence names this very file, which exists and has the size the
    // record gives it.
    const QString path = QFileInfo(file.absoluteFilePath()).absoluteFilePath();
    // A path that is gone from the disk gives null, even if a clip is still registered under it.
    if (path.isEmpty() || !QFileInfo::exists(path))
        return ClipPtr();
    // Read through a new QFileInfo, because the one passed in may hold a size cached earlier.
    const qint64 size = QFileInfo(path).size();
    // If the record says 1000 bytes and the file has grown to 1200, the path matches but the size
    // does not, and the clip is passed over. The default size of -1 matches no existing file.
    return m_clips.firstByText(
        ClipKeys::VideoFile, path, [size](const ClipKeys &keys) { return keys.videoFileSize == size; });
}

RegisteredSequencePtr AssetRegister::findSequence(int id) const
{
    QMutexLocker locker(&m_sequences.lock);
    return findSequenceNoLock(id);
}

RegisteredSequencePtr AssetRegister::findSequenceNoLock(int id) const
{
    // A linear scan that asks each sequence in turn while the lock is held, so db_id() must not
    // take the sequence lock.
    return m_sequences.firstMatching([id](const RegisteredSequence *sequence) { return sequence->db_id() == id; });
}

ImagePtr AssetRegister::findImage(int id) const
{
    QMutexLocker locker(&m_images.lock);
    return findImageNoLock(id);
}

ImagePtr AssetRegister::findImageNoLock(int id) const
{
    return m_images.firstById(IdKeys::OwnId, id);
}

ImagePtr AssetRegister::findImageByAssetID(int assetId) const
{
    QMutexLocker locker(&m_images.lock);
    return m_images.firstById(IdKeys::AssetId, assetId);
}

FilePtr AssetRegister::findFile(int id) const
{
    QMutexLocker locker(&m_files.lock);
    return findFileNoLock(id);
}

FilePtr AssetRegister::findFileNoLock(int id) const
{
    return m_files.firstById(IdKeys::OwnId, id);
}

FilePtr AssetRegister::findFileByAssetID(int assetId) const
{
    QMutexLocker locker(&m_files.lock);
    return m_files.firstById(IdKeys::AssetId, assetId);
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
    // False for a nested request from the thread that is already creating this key. leave() then
    // does nothing, and the key stays held until the outer call is done.
    const bool entered = gate.enter(key);
    // find() takes the kind's lock and has released it again before make() runs, which matters
    // because the constructor needs that lock to register.
    Ptr result = find();
    if (!result) {
        result = make();
        created = true;
    }
    // Left only once the constructor has returned. If threads A and B both ask for id 5, B waits
    // in enter() until A gets here, and B's own search can then find A's object.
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
    // An object that was found may hold older data than the caller's; a new one was built from
    // that data already. The image and file versions do the same.
    if (!created)
        result->update(clip);
    return result;
}

ClipPtr AssetRegister::getOrCreateClip(const Media::ClipFiles &files, bool &created)
{
    // The gate's key is the absolute path of the primary file, so a relative and an absolute
    // spelling of one file meet at the same gate.
    const QFileInfo file(files.primary().toLocalFile());
    const QString path = file.absoluteFilePath();
    auto find = [&] {
        QMutexLocker locker(&m_clips.lock);
        if (ClipPtr clip = findClipNoLock(file))
            return clip;
        // A clip of these files that has not been scanned yet has no video essence to
        // compare: it is found by its own primary file, so that the files get one clip.
        if (path.isEmpty())
            return ClipPtr();
        // Tried second and without a size check, so it also finds a clip whose file no longer has
        // the recorded size.
        return m_clips.firstByText(ClipKeys::PrimaryFile, path, [](const ClipKeys &) { return true; });
    };
    return findOrMake<ClipPtr>(
        m_clipFilesCreation, path, find, [&] { return ClipPtr(new Clip(files, true)); }, created);
}

RegisteredSequencePtr AssetRegister::getOrCreateSequence(int id, bool &created, const SequenceMaker &make)
{
    // The maker must return an object that registers itself and reports this id from db_id(), or
    // the next request will not find it and will make another.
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

// The three locks are taken one after the other, never together. Each returned pointer takes its
// own reference while the typed one still holds the asset, so the count cannot fall to 0 in
// between. Sequences are not searched.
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
    // A change announced for a clip that is not live is dropped; there is no object to bring up to
    // date.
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
        // The value is not read: an announcement for this field makes the clip invalid whatever it
        // carries.
        clip->makeInvalid();
        break;
    default:
        qCWarning(lcLibrary) << "AssetRegister::setValue: un handled field:" << int(f);
    }
}

void AssetRegister::updateClipCaptureMetaData(int clip_capture_id, Qorm::Field f, const QVariant &value)
{
    // Several clips can share a capture id, and each gets the change. The list is a snapshot that
    // holds references, so the setters run without the lock and no clip in it can go meanwhile.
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
        // A list comparison, so order counts: going from 1, 2 to 2, 1 emits filesChanged()
        // although no clip's state changes.
        changed = fileIDs != m_capturingIds;
        const QSet<int> oldIds(m_capturingIds.cbegin(), m_capturingIds.cend());
        const QSet<int> newIds(fileIDs.cbegin(), fileIDs.cend());
        // If 3 and 5 were being captured and now 5 and 8 are, only 3 has ended. 5 is visited again
        // below, but is skipped if it is already recording.
        ended = oldIds - newIds;
        m_capturingIds = fileIDs;
        // Only the clips of the ids named now or before can change their state; under the lock a
        // registered clip is not freed, and those whose state changes are held and set.
        auto collect = [&](int id, bool recording) {
            if (!Database::Util::isValidDatabaseID(id))
                return;
            m_clips.forEachById(ClipKeys::ClipId, id, [&](Clip *clip) {
                // tryRef() fails for a clip whose count has reached 0 and whose destructor is
                // waiting for this lock. adopt() gives back the extra count that tryRef() added,
                // leaving one reference in the list.
                if (clip->isRecording() != recording && m_clips.tryRef(clip))
                    states.append({m_clips.adopt(clip), recording});
            });
        };
        for (int id : newIds)
            collect(id, true);
        for (int id : qAsConst(ended))
            collect(id, false);
    }
    // The setters signal: never under the lock. The references go after the lock too, as a
    // clip's destructor takes it.
    for (const auto &state : qAsConst(states))
        state.first->setRecording(state.second);
    // If this list held the last reference, the clip is destroyed here and its removal takes the
    // clip lock, which is free by now.
    states.clear();
    for (int id : qAsConst(ended)) {
        // Done for each ended id, whether or not a clip of that id was found above, and only after
        // the recording states have been set.
        if (id != -1)
            Clip::refreshClip(id);
    }
    // Emitted last, so that a receiver that asks the clips sees their new states.
    if (changed)
        emit filesChanged();
}

// The clip stays in the directory while others hold it; removeClip() takes it out when it is
// destroyed.
void AssetRegister::handleClipRemoved(int id)
{
    if (ClipPtr clip = findClip(id))
        clip->makeInvalid();
}

void AssetRegister::dumpFiles() const
{
    QMutexLocker locker(&m_clips.lock);
    m_clips.forEach([](const Clip *clip, const ClipKeys &keys) {
        // An entry can outlast its last reference until the clip's destructor gets the lock. Such
        // a clip is shown with -1. The id comes from the stored keys, so the clip itself is not
        // asked for it.
        const bool gone = clip->ref.loadAcquire() == 0;
        qCDebug(lcLibrary) << "file:" << gone << "NULL" << (gone ? -1 : keys.ids[ClipKeys::ClipId]);
    });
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

// Constructs no clip for the new id; listeners are only told that the set of files has changed.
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

// Emitted without a lookup, so listeners also hear of a sequence that has no live object.
void AssetRegister::emitSequenceChanged(int id)
{
    emit sequenceChanged(id);
}

// Members are initialised in the order of their declaration, so the register exists before the
// generator is constructed.
AssetRegisterSystem::AssetRegisterSystem()
    : m_register(new AssetRegister)
    , m_generator(new AssetDataGenerator)
{
}

AssetRegisterSystem::~AssetRegisterSystem()
{
    // The generator ends first because it works on clips, and a clip let go during its shut-down
    // still needs the register to unregister from.
    m_generator->shutdown();
    m_generator->quit();
    delete m_generator;
    delete m_register;
}

} // namespace Qorm
