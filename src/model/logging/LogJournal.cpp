#include "LogJournal.h"

#include "LibraryLogging.h"
#include "util/images/UtilImage.h"
#include "util/json/VariantBody.h"

#include <QBuffer>
#include <QCryptographicHash>
#include <QDataStream>
#include <QDir>
#include <QFile>
#include <QHash>
#include <QLockFile>
#include <QMap>
#include <QMetaObject>
#include <QSet>

#include <chrono>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace Logging {

namespace {

const quint32 EntryMagic = 0x5a4c4a45; // "ZLJE"
const quint32 DeletionsMagic = 0x5a4c4a44; // "ZLJD"
const qint32 FileVersion = 1;
const quint32 OutboxMagic = 0x5a4c4f42; // "ZLOB", the outbox file of older versions
const qint32 OutboxVersion = 1;
// A journal file is a few kilobytes (the thumbnail the most of it); anything far larger is not one.
const qint64 MaximumFileBytes = 64 * 1024 * 1024;
const int DefaultRetryMs = 2000;
const int DestructorWaitMs = 2000;
const int MaximumUnsynced = 64;

const QString EntrySuffix = QStringLiteral(".entry");
const QString DeletionsName = QStringLiteral("deletions");
const QString LockName = QStringLiteral("lock");
// One writer writes one file at a time: the temporary is always this one.
const QString TemporaryName = QStringLiteral("write.tmp");
const QString RunPrefix = QStringLiteral("run-");
const QString UnreadableFolder = QStringLiteral("unreadable");

// The PNG form of the pictures written lately: an entry's picture rarely changes while its other
// fields do, and each change writes the entry again.
class PictureCache
{
public:
    QByteArray png(const QImage &picture)
    {
        const auto found = m_bytes.constFind(picture.cacheKey());
        if (found != m_bytes.constEnd())
            return found.value();
        if (m_bytes.size() >= 256)
            m_bytes.clear();
        QByteArray bytes;
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        QDataStream stream(&buffer);
        stream.setVersion(QDataStream::Qt_5_15);
        stream << picture;
        m_bytes.insert(picture.cacheKey(), bytes);
        return bytes;
    }

private:
    QHash<qint64, QByteArray> m_bytes;
};

// Every field of each record, its ids, its picture and which fields are still to be sent.
void writeEntry(QDataStream &stream, const LogListEntry &entry, PictureCache *pictures = nullptr)
{
    const QList<int> captureIDs = entry.captureIDs();
    stream << qint32(captureIDs.size());
    for (int captureID : captureIDs) {
        const Qorm::LogEntryData &record = entry.data(captureID);
        stream << record.toJSON(0) << qint32(record.databaseEntryID()) << qint32(record.captureID())
               << record.thumbnailID();
        // The picture's stream form, the same bytes whether encoded now or before.
        if (pictures) {
            const QByteArray picture = pictures->png(record.thumbnail());
            stream.writeRawData(picture.constData(), picture.size());
        } else {
            stream << record.thumbnail();
        }
        stream << record.uuid() << record.dirty() << record.dirtyCustomFields();
    }
}

// The bytes of the stream not read yet.
qint64 left(QDataStream &stream)
{
    return stream.device() ? stream.device()->size() - stream.device()->pos() : 0;
}

// A set as Qt writes it (a count, then the items), read item by item: a count larger than the
// bytes left can hold (each item takes at least minimumBytes) fails the stream, not the memory.
template<typename T>
void readSet(QDataStream &stream, QSet<T> *set, qint64 minimumBytes)
{
    set->clear();
    quint32 count = 0;
    stream >> count;
    if (stream.status() != QDataStream::Ok)
        return;
    if (count > left(stream) / minimumBytes) {
        stream.setStatus(QDataStream::ReadCorruptData);
        return;
    }
    for (quint32 i = 0; i < count && stream.status() == QDataStream::Ok; ++i) {
        T item;
        stream >> item;
        set->insert(item);
    }
}

bool readEntry(QDataStream &stream, LogListEntry *entry)
{
    qint32 count = 0;
    stream >> count;
    if (stream.status() != QDataStream::Ok || count < 1 || count > 1000)
        return false;
    QList<Qorm::LogEntryData> records;
    for (int i = 0; i < count; ++i) {
        QVariant json;
        qint32 databaseID = -1;
        qint32 captureID = -1;
        QString thumbnailID;
        QUuid uuid;
        QSet<int> dirty;
        QSet<QString> dirtyCustom;
        // A count in the file is never trusted with an allocation: the value is walked first.
        Util::readCheckedVariant(stream, json);
        stream >> databaseID >> captureID >> thumbnailID;
        const QImage thumbnail = UtilImage::readStreamedImage(stream);
        stream >> uuid;
        readSet(stream, &dirty, 4);
        readSet(stream, &dirtyCustom, 4);
        if (stream.status() != QDataStream::Ok)
            return false;
        Qorm::LogEntryData record;
        record.fromJSON(json);
        record.setDatabaseEntryID(databaseID);
        record.setCaptureID(captureID);
        record.setThumbnailID(thumbnailID);
        record.setThumbnail(thumbnail);
        record.setUuid(uuid);
        record.clearDirty();
        for (int field : qAsConst(dirty))
            record.markDirty(field);
        for (const QString &field : qAsConst(dirtyCustom))
            record.markDirty(field);
        records << record;
    }
    QList<int> captureIDs;
    for (const Qorm::LogEntryData &record : qAsConst(records))
        captureIDs << record.captureID();
    LogListEntry read(records.first());
    if (records.size() > 1) {
        LogListEntry ganged(captureIDs, QImage(), QString(), Media::Timecode(), Media::Timecode(), QString(), 3);
        for (const Qorm::LogEntryData &record : qAsConst(records))
            ganged.data(record.captureID()) = record;
        read.takeRecords(ganged);
    }
    *entry = read;
    return true;
}

QByteArray digest(const QByteArray &bytes)
{
    return QCryptographicHash::hash(bytes, QCryptographicHash::Md5);
}

// The framing of both journal files: magic, version, the payload and its digest.
QByteArray framed(quint32 magic, const QByteArray &payload)
{
    QByteArray bytes;
    QDataStream stream(&bytes, QIODevice::WriteOnly);
    stream.setVersion(QDataStream::Qt_5_15);
    stream << magic << FileVersion << payload << digest(payload);
    return bytes;
}

bool unframed(quint32 magic, const QByteArray &bytes, QByteArray *payload)
{
    QDataStream stream(bytes);
    stream.setVersion(QDataStream::Qt_5_15);
    quint32 readMagic = 0;
    qint32 version = 0;
    QByteArray readDigest;
    stream >> readMagic >> version >> *payload >> readDigest;
    return stream.status() == QDataStream::Ok && stream.atEnd() && readMagic == magic && version == FileVersion
        && readDigest == digest(*payload);
}

QString errorText(int error)
{
    return qt_error_string(error);
}

// Reads a whole journal file; false (with the reason) when it cannot be read or is too large.
bool readWhole(const QString &path, QByteArray *bytes, QString *error)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        *error = file.errorString();
        return false;
    }
    if (file.size() > MaximumFileBytes) {
        *error = QStringLiteral("%1 bytes, too large for a journal file").arg(file.size());
        return false;
    }
    *bytes = file.readAll();
    if (file.error() != QFileDevice::NoError) {
        *error = file.errorString();
        return false;
    }
    return true;
}

} // namespace

namespace {

QByteArray entryFileWith(const LogListEntry &entry, PictureCache *pictures)
{
    QByteArray payload;
    QDataStream stream(&payload, QIODevice::WriteOnly);
    stream.setVersion(QDataStream::Qt_5_15);
    writeEntry(stream, entry, pictures);
    return framed(EntryMagic, payload);
}

} // namespace

QByteArray LogJournal::entryFile(const LogListEntry &entry)
{
    return entryFileWith(entry, nullptr);
}

bool LogJournal::readEntryFile(const QByteArray &bytes, LogListEntry *entry)
{
    QByteArray payload;
    if (!unframed(EntryMagic, bytes, &payload))
        return false;
    QBuffer buffer(&payload);
    buffer.open(QIODevice::ReadOnly);
    QDataStream stream(&buffer);
    stream.setVersion(QDataStream::Qt_5_15);
    return readEntry(stream, entry) && stream.atEnd();
}

QByteArray LogJournal::deletionsFile(const QList<int> &databaseIDs, const QList<QUuid> &uuids)
{
    QByteArray payload;
    QDataStream stream(&payload, QIODevice::WriteOnly);
    stream.setVersion(QDataStream::Qt_5_15);
    stream << databaseIDs << uuids;
    return framed(DeletionsMagic, payload);
}

bool LogJournal::readDeletionsFile(const QByteArray &bytes, QList<int> *databaseIDs, QList<QUuid> *uuids)
{
    QByteArray payload;
    if (!unframed(DeletionsMagic, bytes, &payload))
        return false;
    QBuffer buffer(&payload);
    buffer.open(QIODevice::ReadOnly);
    QDataStream stream(&buffer);
    stream.setVersion(QDataStream::Qt_5_15);
    // Each list as Qt writes it (a count, then the items), read item by item: a count larger
    // than the bytes left can hold is refused, not allocated.
    QList<int> ids;
    QList<QUuid> keys;
    quint32 count = 0;
    stream >> count;
    if (stream.status() != QDataStream::Ok || count > left(stream) / 4)
        return false;
    for (quint32 i = 0; i < count; ++i) {
        qint32 id = 0;
        stream >> id;
        ids << id;
    }
    stream >> count;
    if (stream.status() != QDataStream::Ok || count > left(stream) / 16)
        return false;
    for (quint32 i = 0; i < count; ++i) {
        QUuid uuid;
        stream >> uuid;
        keys << uuid;
    }
    if (stream.status() != QDataStream::Ok || !stream.atEnd())
        return false;
    *databaseIDs = ids;
    *uuids = keys;
    return true;
}

QList<LogListEntry> LogJournal::readOldOutboxFile(const QByteArray &bytes)
{
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    QDataStream stream(&buffer);
    stream.setVersion(QDataStream::Qt_5_15);
    quint32 magic = 0;
    qint32 version = 0;
    qint32 count = 0;
    stream >> magic >> version >> count;
    QList<LogListEntry> entries;
    if (stream.status() != QDataStream::Ok || magic != OutboxMagic || version != OutboxVersion)
        return entries;
    for (int i = 0; i < count; ++i) {
        LogListEntry entry;
        if (!readEntry(stream, &entry))
            break;
        entries << entry;
    }
    return entries;
}

QByteArray LogJournal::oldOutboxFile(const QList<LogListEntry> &entries)
{
    QByteArray bytes;
    QDataStream stream(&bytes, QIODevice::WriteOnly);
    stream.setVersion(QDataStream::Qt_5_15);
    stream << OutboxMagic << OutboxVersion << qint32(entries.size());
    for (const LogListEntry &entry : entries)
        writeEntry(stream, entry);
    return bytes;
}

// What the caller's thread and the journal's thread share. The thread holds it too: a journal
// destroyed while its thread still waits on the disk leaves it to the thread.
struct LogJournalState
{
    struct Work
    {
        bool remove = false;
        LogListEntry entry;
    };

    explicit LogJournalState(const QString &folder)
        : root(folder)
    {
    }

    const QString root;

    std::mutex mutex;
    std::condition_variable wake;
    std::condition_variable progress;
    QMap<QString, Work> pending;
    bool deletionsPending = false;
    QList<int> deletionIDs;
    QList<QUuid> deletionUuids;
    bool newWork = false;
    // Hand-overs counted as they come; all up to `written` are on disk.
    quint64 handed = 0;
    quint64 written = 0;
    QString failure;
    int retryMs = DefaultRetryMs;
    bool stop = false;
    bool finished = false;
    QString runFolder;
    // Grows whenever failed work goes back into pending: a batch taken before it does not hold
    // that work, so its success does not mean everything handed over is on disk.
    quint64 requeues = 0;

    // The files of a batch, in place and waiting to be synced by the syncer thread, so that the
    // writer takes the next changes meanwhile (a kill finds each as soon as it is renamed).
    struct SyncJob
    {
        QList<std::pair<int, QString>> files;
        QMap<QString, Work> batch;
        QMap<QString, Work> failed;
        bool deletions = false;
        bool deletionsFailed = false;
        QList<int> ids;
        QList<QUuid> uuids;
        QString error;
        quint64 serial = 0;
        quint64 requeues = 0;
    };
    std::deque<SyncJob> syncs;
    int unsyncedFiles = 0;
    bool syncStop = false;
    std::condition_variable syncWake;
    std::condition_variable syncRoom;
    std::thread syncer;
    QString oldOutbox;

    // Results are posted to the journal only while it exists.
    std::mutex ownerMutex;
    LogJournal *owner = nullptr;

    std::thread thread;

    // The thread's own.
    std::unique_ptr<QLockFile> lock;
    PictureCache pictures;
    bool adopted = false;

    void post(std::function<void(LogJournal *)> call)
    {
        std::lock_guard<std::mutex> guard(ownerMutex);
        if (!owner)
            return;
        LogJournal *to = owner;
        QMetaObject::invokeMethod(
            to, [to, call] { call(to); }, Qt::QueuedConnection);
    }

    void run();
    void syncRun();
    // Takes a synced batch's outcome: failed work back into pending, the failure, what is on disk.
    void settle(SyncJob &job, std::unique_lock<std::mutex> &guard);
    bool openRun(QString *error);
    void adopt(QList<LogJournal::Kept> *kept);
    // Written whole under the temporary name and renamed into place, so that a kill from then on
    // finds it; then synced for a power cut, unless the caller takes the open file to sync it
    // with the rest of its batch (and to close it).
    bool writeFile(const QString &name, const QByteArray &bytes, QString *error, int *unsynced = nullptr);
    bool removeFile(const QString &name, QString *error);
    void syncFolder();
    void finishRun();
};

bool LogJournalState::openRun(QString *error)
{
    QDir dir(root);
    if (!dir.mkpath(QStringLiteral("."))) {
        *error = QStringLiteral("cannot make %1").arg(root);
        return false;
    }
    ::chmod(QFile::encodeName(root).constData(), 0700);
    const QString folder = dir.filePath(RunPrefix + QUuid::createUuid().toString(QUuid::WithoutBraces));
    if (::mkdir(QFile::encodeName(folder).constData(), 0700) != 0) {
        *error = QStringLiteral("cannot make %1: %2").arg(folder, errorText(errno));
        return false;
    }
    auto runLock = std::make_unique<QLockFile>(QDir(folder).filePath(LockName));
    // Only a run that ended gives up its folder, however long ago it started.
    runLock->setStaleLockTime(0);
    if (!runLock->tryLock(0)) {
        *error = QStringLiteral("cannot lock %1").arg(folder);
        QDir(folder).removeRecursively();
        return false;
    }
    lock = std::move(runLock);
    std::lock_guard<std::mutex> guard(mutex);
    runFolder = folder;
    return true;
}

// Takes the entries of runs that ended (and of an old outbox file) into this run's folder.
void LogJournalState::adopt(QList<LogJournal::Kept> *kept)
{
    const QDir mine(runFolder);
    QList<int> ids;
    QList<QUuid> uuids;
    const auto takeDeletions = [&](const QList<int> &moreIDs, const QList<QUuid> &moreUuids) {
        for (int id : moreIDs) {
            if (!ids.contains(id))
                ids << id;
        }
        for (const QUuid &uuid : moreUuids) {
            if (!uuids.contains(uuid))
                uuids << uuid;
        }
    };
    const auto putAside = [this](const QString &path, const QString &why) {
        // Kept for a person to look at, out of the way of the next reads.
        const QDir aside(QDir(root).filePath(UnreadableFolder));
        aside.mkpath(QStringLiteral("."));
        const QString target = aside.filePath(QUuid::createUuid().toString(QUuid::WithoutBraces));
        qCWarning(lcLibrary).noquote() << "Log-entry journal: unreadable file" << path << "(" << why << ") kept as"
                                       << target;
        if (!QFile::rename(path, target))
            QFile::remove(path);
    };

    const QStringList runs = QDir(root).entryList({RunPrefix + QLatin1Char('*')}, QDir::Dirs | QDir::NoDotAndDotDot);
    for (const QString &name : runs) {
        const QDir other(QDir(root).filePath(name));
        if (other.absolutePath() == mine.absolutePath())
            continue;
        QLockFile otherLock(other.filePath(LockName));
        otherLock.setStaleLockTime(0);
        // Another program logging now keeps its own.
        if (!otherLock.tryLock(0))
            continue;
        bool emptied = true;
        for (const QString &file : other.entryList({QLatin1Char('*') + EntrySuffix}, QDir::Files)) {
            if (::rename(QFile::encodeName(other.filePath(file)).constData(),
                    QFile::encodeName(mine.filePath(file)).constData())
                != 0) {
                qCWarning(lcLibrary).noquote()
                    << "Log-entry journal: cannot take over" << other.filePath(file) << ":" << errorText(errno);
                emptied = false;
            }
        }
        if (other.exists(DeletionsName)) {
            QByteArray bytes;
            QString error;
            QList<int> moreIDs;
            QList<QUuid> moreUuids;
            if (!readWhole(other.filePath(DeletionsName), &bytes, &error))
                putAside(other.filePath(DeletionsName), error);
            else if (!LogJournal::readDeletionsFile(bytes, &moreIDs, &moreUuids))
                putAside(other.filePath(DeletionsName), QStringLiteral("not a deletions file"));
            else
                takeDeletions(moreIDs, moreUuids);
        }
        otherLock.unlock();
        if (emptied)
            QDir(other.absolutePath()).removeRecursively();
    }

    // This run's entries, the taken ones among them.
    for (const QString &file : mine.entryList({QLatin1Char('*') + EntrySuffix}, QDir::Files)) {
        QByteArray bytes;
        QString error;
        LogJournal::Kept one;
        one.key = file.left(file.size() - EntrySuffix.size());
        if (!readWhole(mine.filePath(file), &bytes, &error))
            putAside(mine.filePath(file), error);
        else if (!LogJournal::readEntryFile(bytes, &one.entry))
            putAside(mine.filePath(file), QStringLiteral("not a journal entry"));
        else
            kept->append(one);
    }

    // An outbox file of older versions: its entries are kept here before the file goes.
    if (!oldOutbox.isEmpty() && QFile::exists(oldOutbox)) {
        QByteArray bytes;
        QString error;
        if (!readWhole(oldOutbox, &bytes, &error)) {
            qCWarning(lcLibrary).noquote() << "Unsent log entries: cannot read" << oldOutbox << error;
        } else {
            const QList<LogListEntry> old = LogJournal::readOldOutboxFile(bytes);
            bool allKept = true;
            for (const LogListEntry &entry : old) {
                LogJournal::Kept one {QUuid::createUuid().toString(QUuid::WithoutBraces), entry};
                if (!writeFile(one.key + EntrySuffix, LogJournal::entryFile(entry), &error)) {
                    qCWarning(lcLibrary).noquote()
                        << "Unsent log entries: cannot keep an entry of" << oldOutbox << error;
                    allKept = false;
                }
                kept->append(one);
            }
            syncFolder();
            qCInfo(lcLibrary).noquote() << "Unsent log entries taken from" << oldOutbox << ":" << old.size();
            if (allKept)
                QFile::remove(oldOutbox);
        }
    }

    if (!ids.isEmpty() || !uuids.isEmpty()) {
        QString error;
        if (!writeFile(DeletionsName, LogJournal::deletionsFile(ids, uuids), &error))
            qCWarning(lcLibrary).noquote() << "Log-entry journal: cannot keep the deletions taken over:" << error;
        syncFolder();
    }
    if (!kept->isEmpty() || !ids.isEmpty() || !uuids.isEmpty())
        qCInfo(lcLibrary).noquote() << "Log-entry journal: unsent entries of earlier runs:" << kept->size()
                                    << "deletions:" << ids.size() + uuids.size();
    QList<LogJournal::Kept> entries = *kept;
    post([entries, ids, uuids](LogJournal *journal) { emit journal->restored(entries, ids, uuids); });
}

bool LogJournalState::writeFile(const QString &name, const QByteArray &bytes, QString *error, int *unsynced)
{
    const QDir folder(runFolder);
    const QByteArray temporary = QFile::encodeName(folder.filePath(TemporaryName));
    const QByteArray target = QFile::encodeName(folder.filePath(name));
    const int fd = ::open(temporary.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0) {
        *error = errorText(errno);
        return false;
    }
    const auto fail = [&](int code) {
        *error = errorText(code);
        // What was written of it gives its room back; the name is used again by the next write.
        const int truncated = ::ftruncate(fd, 0);
        Q_UNUSED(truncated)
        ::close(fd);
        return false;
    };
    const char *data = bytes.constData();
    qint64 left = bytes.size();
    while (left > 0) {
        const ssize_t wrote = ::write(fd, data, size_t(left));
        if (wrote < 0) {
            if (errno == EINTR)
                continue;
            return fail(errno);
        }
        data += wrote;
        left -= wrote;
    }
    if (::rename(temporary.constData(), target.constData()) != 0)
        return fail(errno);
    if (unsynced) {
        *unsynced = fd;
        return true;
    }
    if (::fdatasync(fd) != 0) {
        *error = errorText(errno);
        ::close(fd);
        return false;
    }
    if (::close(fd) != 0) {
        *error = errorText(errno);
        return false;
    }
    return true;
}

bool LogJournalState::removeFile(const QString &name, QString *error)
{
    if (::unlink(QFile::encodeName(QDir(runFolder).filePath(name)).constData()) != 0 && errno != ENOENT) {
        *error = errorText(errno);
        return false;
    }
    return true;
}

// Renames and removals survive a power cut once the folder itself is synced.
void LogJournalState::syncFolder()
{
    const int fd = ::open(QFile::encodeName(runFolder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return;
    ::fsync(fd);
    ::close(fd);
}

void LogJournalState::finishRun()
{
    if (runFolder.isEmpty())
        return;
    QDir folder(runFolder);
    const bool empty
        = folder.entryList({QLatin1Char('*') + EntrySuffix}, QDir::Files).isEmpty() && !folder.exists(DeletionsName);
    if (lock)
        lock->unlock();
    // A run that leaves nothing leaves no folder; the next start takes over one that holds entries.
    if (empty) {
        folder.removeRecursively();
        QDir().rmdir(root);
    }
}

void LogJournalState::syncRun()
{
    std::unique_lock<std::mutex> guard(mutex);
    for (;;) {
        syncWake.wait(guard, [this] { return syncStop || !syncs.empty(); });
        if (syncs.empty())
            break;
        SyncJob job = std::move(syncs.front());
        syncs.pop_front();
        guard.unlock();
        for (const auto &[fd, key] : qAsConst(job.files)) {
            if (::fdatasync(fd) != 0) {
                job.error = errorText(errno);
                if (key.isEmpty())
                    job.deletionsFailed = true;
                else
                    job.failed.insert(key, job.batch.value(key));
            }
            ::close(fd);
        }
        if (!job.files.isEmpty())
            syncFolder();
        guard.lock();
        unsyncedFiles -= int(job.files.size());
        syncRoom.notify_all();
        settle(job, guard);
    }
}

void LogJournalState::settle(SyncJob &job, std::unique_lock<std::mutex> &guard)
{
    // What failed is tried again, unless something newer took its place meanwhile.
    for (auto it = job.failed.cbegin(); it != job.failed.cend(); ++it) {
        if (!pending.contains(it.key()))
            pending.insert(it.key(), it.value());
    }
    if (job.deletionsFailed && !deletionsPending) {
        deletionsPending = true;
        deletionIDs = job.ids;
        deletionUuids = job.uuids;
    }
    const bool succeeded = job.failed.isEmpty() && !job.deletionsFailed;
    if (!succeeded)
        ++requeues;
    const QString before = failure;
    if (succeeded && job.requeues == requeues) {
        failure.clear();
        written = qMax(written, job.serial);
    } else if (!succeeded) {
        failure = job.error.isEmpty() ? QStringLiteral("unknown error") : job.error;
    }
    progress.notify_all();
    wake.notify_all();
    if (failure != before) {
        const QString now = failure;
        if (now.isEmpty())
            qCInfo(lcLibrary) << "Log-entry journal: writes go through again";
        else
            qCWarning(lcLibrary).noquote() << "Log-entry journal: cannot keep unsent entries:" << now;
        guard.unlock();
        post([now](LogJournal *journal) { emit journal->failureChanged(now); });
        guard.lock();
    }
}

void LogJournalState::run()
{
    QString openError;
    syncer = std::thread([this] { syncRun(); });
    std::unique_lock<std::mutex> guard(mutex);
    for (;;) {
        if (runFolder.isEmpty()) {
            guard.unlock();
            QString error;
            const bool opened = openRun(&error);
            guard.lock();
            if (!opened && openError != error) {
                openError = error;
                qCWarning(lcLibrary).noquote() << "Log-entry journal:" << error;
            }
        }
        if (!runFolder.isEmpty() && !adopted) {
            adopted = true;
            guard.unlock();
            QList<LogJournal::Kept> kept;
            adopt(&kept);
            guard.lock();
        }

        const bool failing = !failure.isEmpty();
        const auto due = [this] { return stop || newWork; };
        if (failing) {
            wake.wait_for(guard, std::chrono::milliseconds(retryMs), due);
        } else if (!stop && pending.isEmpty() && !deletionsPending) {
            wake.wait(guard, [this] { return stop || !pending.isEmpty() || deletionsPending; });
        }
        newWork = false;
        const bool last = stop;
        if (pending.isEmpty() && !deletionsPending) {
            if (last)
                break;
            continue;
        }

        // One batch: what was handed over up to now.
        QMap<QString, Work> batch;
        batch.swap(pending);
        const bool deletions = deletionsPending;
        const QList<int> ids = deletionIDs;
        const QList<QUuid> uuids = deletionUuids;
        deletionsPending = false;
        const quint64 serial = handed;
        const quint64 requeuesAtTake = requeues;
        guard.unlock();

        SyncJob job;
        job.batch = batch;
        job.deletions = deletions;
        job.ids = ids;
        job.uuids = uuids;
        job.serial = serial;
        job.requeues = requeuesAtTake;
        if (runFolder.isEmpty()) {
            job.error = openError;
            job.deletionsFailed = deletions;
            job.failed = batch;
        } else {
            // The deletions first: an entry removed because it was deleted is then no longer
            // needed to know what to delete.
            if (deletions) {
                QString why;
                int fd = -1;
                const bool none = ids.isEmpty() && uuids.isEmpty();
                if (none ? !removeFile(DeletionsName, &why)
                         : !writeFile(DeletionsName, LogJournal::deletionsFile(ids, uuids), &why, &fd)) {
                    job.deletionsFailed = true;
                    job.error = why;
                } else if (fd >= 0) {
                    job.files.append({fd, QString()});
                }
            }
            for (auto it = batch.cbegin(); it != batch.cend(); ++it) {
                QString why;
                int fd = -1;
                const QString name = it.key() + EntrySuffix;
                const bool done = it->remove ? removeFile(name, &why)
                                             : writeFile(name, entryFileWith(it->entry, &pictures), &why, &fd);
                if (!done) {
                    job.failed.insert(it.key(), it.value());
                    job.error = why;
                } else if (fd >= 0) {
                    job.files.append({fd, it.key()});
                }
            }
        }

        guard.lock();
        // A slow disk holds the writer only when too many files wait for their sync.
        syncRoom.wait(guard, [this] { return unsyncedFiles < MaximumUnsynced; });
        unsyncedFiles += int(job.files.size());
        syncs.push_back(std::move(job));
        syncWake.notify_all();
        if (last)
            break;
    }
    syncStop = true;
    syncWake.notify_all();
    guard.unlock();
    if (syncer.joinable())
        syncer.join();
    finishRun();
    guard.lock();
    finished = true;
    progress.notify_all();
}

LogJournal::LogJournal(const QString &folder, QObject *parent)
    : QObject(parent)
    , m_state(std::make_shared<LogJournalState>(folder))
{
    m_state->owner = this;
}

LogJournal::~LogJournal()
{
    {
        std::lock_guard<std::mutex> guard(m_state->ownerMutex);
        m_state->owner = nullptr;
    }
    std::unique_lock<std::mutex> guard(m_state->mutex);
    if (!m_state->thread.joinable())
        return;
    m_state->stop = true;
    m_state->wake.notify_all();
    const bool ended = m_state->progress.wait_for(
        guard, std::chrono::milliseconds(DestructorWaitMs), [this] { return m_state->finished; });
    guard.unlock();
    if (ended) {
        m_state->thread.join();
    } else {
        qCWarning(lcLibrary) << "Log-entry journal: the disk did not take the last writes in" << DestructorWaitMs
                             << "ms; left to finish";
        m_state->thread.detach();
    }
}

void LogJournal::open(const QString &oldOutboxFile)
{
    std::lock_guard<std::mutex> guard(m_state->mutex);
    if (m_state->thread.joinable())
        return;
    m_state->oldOutbox = oldOutboxFile;
    std::shared_ptr<LogJournalState> state = m_state;
    m_state->thread = std::thread([state] { state->run(); });
}

void LogJournal::write(const QString &key, const LogListEntry &entry)
{
    std::lock_guard<std::mutex> guard(m_state->mutex);
    m_state->pending.insert(key, LogJournalState::Work {false, entry});
    ++m_state->handed;
    m_state->newWork = true;
    m_state->wake.notify_all();
}

void LogJournal::remove(const QString &key)
{
    std::lock_guard<std::mutex> guard(m_state->mutex);
    m_state->pending.insert(key, LogJournalState::Work {true, LogListEntry()});
    ++m_state->handed;
    m_state->newWork = true;
    m_state->wake.notify_all();
}

void LogJournal::writeDeletions(const QList<int> &databaseIDs, const QList<QUuid> &uuids)
{
    std::lock_guard<std::mutex> guard(m_state->mutex);
    m_state->deletionsPending = true;
    m_state->deletionIDs = databaseIDs;
    m_state->deletionUuids = uuids;
    ++m_state->handed;
    m_state->newWork = true;
    m_state->wake.notify_all();
}

bool LogJournal::waitWritten(int milliseconds)
{
    std::unique_lock<std::mutex> guard(m_state->mutex);
    const quint64 target = m_state->handed;
    return m_state->progress.wait_for(guard, std::chrono::milliseconds(qMax(0, milliseconds)), [this, target] {
        return m_state->written >= target || m_state->finished;
    }) && m_state->written >= target;
}

QString LogJournal::failure() const
{
    std::lock_guard<std::mutex> guard(m_state->mutex);
    return m_state->failure;
}

void LogJournal::setRetryInterval(int milliseconds)
{
    std::lock_guard<std::mutex> guard(m_state->mutex);
    m_state->retryMs = milliseconds > 0 ? milliseconds : DefaultRetryMs;
    m_state->wake.notify_all();
}

QString LogJournal::runFolder() const
{
    std::lock_guard<std::mutex> guard(m_state->mutex);
    return m_state->runFolder;
}

} // namespace Logging
