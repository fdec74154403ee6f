/*
 * Holds the record of one stored file, loads it from the metadata service, writes changes to its
 * asset data back and keeps the register informed of its ids. The load mutex spans a whole load or
 * write-back, and the record's lock is taken only briefly inside it. Signals go out after the
 * locks are released, so a receiver can call back into the file.
 */
#include "model/assets/File.h"
#include "LibraryLogging.h"
#include "model/assets/AssetRegister.h"
#include "services/metadata/QormAPI.h"

#include <QDebug>

namespace Qorm {

namespace {

std::atomic<int> liveFiles {0};

} // namespace

File::File()
{
    ++liveFiles;
    if (AssetRegister *assets = AssetRegister::instance())
        assets->addFile(this);
}

File::File(int id)
{
    ++liveFiles;
    // The id is stored before the file is registered, so the register can already find it by that
    // id.
    m_record.fileData().setFileID(id);
    if (AssetRegister *assets = AssetRegister::instance())
        assets->addFile(this);
}

File::File(const FileLocationData &file)
    : m_record(file)
    , m_valid(true)
{
    ++liveFiles;
    // The record is given, so nothing has to be fetched and the file is valid from the start.
    setNeedsGenerate(false);
    if (AssetRegister *assets = AssetRegister::instance())
        assets->addFile(this);
}

File::~File()
{
    // Cuts every receiver off first, so none is called for an object being destroyed; QObject's
    // destroyed() signal reaches nobody either.
    disconnect(this, nullptr, nullptr, nullptr);
    if (AssetRegister *assets = AssetRegister::instance())
        assets->removeFile(this);
    --liveFiles;
}

FilePtr File::getFile(int id, PopulateMethod method)
{
    AssetRegister *assets = AssetRegister::instance();
    // Starts as true for the case without a register, where the file is new and must be loaded. A
    // file the register already had is not loaded again.
    bool created = true;
    FilePtr file = assets ? assets->getOrCreateFile(id, created) : FilePtr(new File(id));
    if (created)
        populate(file.data(), method);
    return file;
}

FilePtr File::getFile(const FileLocationData &file)
{
    bool created = false;
    if (AssetRegister *assets = AssetRegister::instance())
        return assets->getOrCreateFile(file, created);
    return FilePtr(new File(file));
}

int File::instances()
{
    return liveFiles.load();
}

int File::fileID() const
{
    QMutexLocker locker(&recordMutex());
    return m_record.fileData().fileID();
}

FileLocationData File::fileLocationData() const
{
    QMutexLocker locker(&recordMutex());
    return m_record;
}

void File::update(const FileLocationData &file)
{
    {
        QMutexLocker locker(&recordMutex());
        take(file);
    }
    // Rows that cache by revision read the new record; signalled without the lock.
    addRevision();
    emit valueChanged(FieldValid);
}

IdKeys File::registerKeys() const
{
    QMutexLocker locker(&recordMutex());
    return registerKeysNoLock();
}

// For callers that already hold the record's lock, as take() does.
IdKeys File::registerKeysNoLock() const
{
    IdKeys keys;
    keys.ids = {m_record.fileData().fileID(), m_record.fileData().assetData().assetID()};
    return keys;
}

void File::take(const FileLocationData &file)
{
    m_record = file;
    // Announced under the same lock as the change, so two threads cannot tell the register their
    // ids in the wrong order.
    if (AssetRegister *assets = AssetRegister::instance())
        assets->fileKeysChanged(this, registerKeysNoLock());
}

int File::generate()
{
    QMutexLocker load(&m_loadMutex);
    // Cleared before the fetch, so a request that comes while it runs is not lost and leads to
    // another load.
    setNeedsGenerate(false);
    const FileLocationData fetched = QormAPI::getFile(fileID());
    if (fetched.fileData().fileID() > 0) {
        {
            QMutexLocker locker(&recordMutex());
            take(fetched);
        }
        // Set after the record is stored, so whoever sees the file as valid reads fetched data. A
        // failed fetch leaves record and validity as they were.
        m_valid.store(true);
        addRevision();
    } else {
        qCWarning(lcLibrary) << "File::generate: could not load file" << fileID();
    }
    load.unlock();
    // Sent after a failure too, but then without a new revision.
    emit valueChanged(FieldValid);
    return 2;
}

bool File::isValid() const
{
    return m_valid.load();
}

void File::makeInvalid()
{
    // Only the call that turns valid into invalid signals; repeated calls do nothing.
    if (!m_valid.exchange(false))
        return;
    addRevision();
    emit valueChanged(FieldValid);
}

QString File::debugName() const
{
    return QStringLiteral("FILE %1").arg(fileID());
}

QString File::displayName() const
{
    const QString path = fileLocationData().filePath();
    // Cuts at the last dot only: "A001.take.mov" gives "A001.take".
    return path.isEmpty() ? QString() : QFileInfo(path).completeBaseName();
}

QImage File::thumbnail() const
{
    return QImage();
}

int File::status() const
{
    QMutexLocker locker(&recordMutex());
    return int(m_record.status());
}

bool File::updateItem()
{
    // Keeps a load from replacing the record while its changes are being written.
    QMutexLocker load(&m_loadMutex);
    const bool wrote = writeAssetData();
    load.unlock();
    // Signalled without the lock: a receiver may set a value, which runs this again.
    if (wrote) {
        addRevision();
        emit valueChanged(FieldValid);
    }
    return true;
}

QDebug operator<<(QDebug debug, const FilePtr &file)
{
    QDebugStateSaver saver(debug);
    if (!file)
        debug << "File: (NULL)";
    else
        debug << "File:"
              << "FileID:" << file->fileID();
    return debug;
}

} // namespace Qorm
