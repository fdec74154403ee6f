#include "LogJournal.h"

#include "LibraryLogging.h"
#include "util/files/FileUtils.h"
#include "util/images/UtilImage.h"
#include "util/json/VariantBody.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDataStream>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QHash>
#include <QMap>
#include <QMetaObject>
#include <QSet>
#include <QSysInfo>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <limits>
#include <mutex>
#include <thread>

#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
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
// One writer writes one file at a time under this name; once written whole it takes a temporary
// name of its own until it is synced and renamed into place: "<name>.<n>.tmp", the file it is to
// become and its place among the run's writes, so that the next start finds a version the
// program did not live to sync (a kill, a close while the disk is behind) and takes it. Earlier
// versions named it "<n>.tmp" alone.
const QString TemporaryName = QStringLiteral("write.tmp");
const QString TemporarySuffix = QStringLiteral(".tmp");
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

// Reads a whole journal file; false (with the reason) when it cannot be read or is too large. A
// FIFO in its place is not waited on.
bool readWhole(const QString &path, QByteArray *bytes, QString *error)
{
    QFile file;
    if (!FileUtils::openRegularFile(file, path, error))
        return false;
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
        // The hand-over it came with: a failed write is tried again only while none later took
        // its key.
        quint64 handover = 0;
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
    // The last hand-over of each key whose outcome is still to come.
    QHash<QString, quint64> latest;
    // The keys of which a version is in place in the run's folder.
    QSet<QString> inPlace;
    bool deletionsPending = false;
    QList<int> deletionIDs;
    QList<QUuid> deletionUuids;
    quint64 deletionsHandover = 0;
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
    // One file of a batch: written under its temporary name (an open descriptor), or removed.
    struct Step
    {
        int fd = -1;
        QString temporary;
        QString name;
        // The key it keeps; empty for the deletions.
        QString key;
        bool remove = false;
    };
    struct SyncJob
    {
        QList<Step> steps;
        QMap<QString, Work> batch;
        QMap<QString, Work> failed;
        bool deletions = false;
        bool deletionsFailed = false;
        QList<int> ids;
        QList<QUuid> uuids;
        quint64 deletionsHandover = 0;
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

    // A failure put in a step's way (an errno; 0 for none), for tests.
    std::mutex faultMutex;
    LogJournal::Fault fault;
    int faultAt(const char *step, const QString &name)
    {
        LogJournal::Fault copy;
        {
            std::lock_guard<std::mutex> guard(faultMutex);
            copy = fault;
        }
        return copy ? copy(QLatin1String(step), name) : 0;
    }

    // Results are posted to the journal only while it exists.
    std::mutex ownerMutex;
    LogJournal *owner = nullptr;

    std::thread thread;

    // The thread's own. The run's lock: a flock on its lock file, held while the run lasts.
    int lockFd = -1;
    PictureCache pictures;
    bool adopted = false;
    quint64 temporaries = 0;
    // The name of this run's folder, chosen at the first try to make it.
    QString runName;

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
    // Puts in place, in an ended run's folder, the versions it wrote but did not rename; false
    // when one cannot be, and the run is left as it is for the next start.
    using PutAside = std::function<void(const QString &path, const QString &why)>;
    bool takeUnrenamed(const QDir &run, const PutAside &putAside);
    // Written whole under a temporary name of its own, left open for the syncer (which syncs it
    // and only then renames it over the version before, so that a power cut leaves one of the
    // two whole); false when it cannot be written.
    bool writeTemporary(const QString &name, const QByteArray &bytes, Step *step, QString *error);
    // Syncs and renames into place (closing the file) or removes what the step names.
    bool finishStep(const Step &step, QString *error);
    // Written, synced and renamed into place at once.
    bool writeFile(const QString &name, const QByteArray &bytes, QString *error);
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
    // One name for the run, however often its folder is tried: a failure that stays the same
    // reads the same, and is told once.
    if (runName.isEmpty())
        runName = RunPrefix + QUuid::createUuid().toString(QUuid::WithoutBraces);
    const QString folder = dir.filePath(runName);
    int code = faultAt("make", runName);
    if (code == 0 && ::mkdir(QFile::encodeName(folder).constData(), 0700) != 0 && errno != EEXIST)
        code = errno;
    if (code != 0) {
        *error = QStringLiteral("cannot make %1: %2").arg(folder, errorText(code));
        return false;
    }
    // Only a run that ended gives up its folder, however long ago it started: the lock is the
    // flock, which the kernel drops with the program. The words in the file (its process, name
    // and host, as QLockFile writes them) are for a person who looks; a disk too full for them
    // gives the lock all the same, and the writes that fail then say why.
    const QByteArray lockPath = QFile::encodeName(QDir(folder).filePath(LockName));
    const int fd = ::open(lockPath.constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    code = fd < 0 ? errno : 0;
    if (code == 0 && ::flock(fd, LOCK_EX | LOCK_NB) != 0)
        code = errno;
    if (code != 0) {
        if (fd >= 0)
            ::close(fd);
        *error = QStringLiteral("cannot lock %1: %2").arg(folder, errorText(code));
        QDir(folder).removeRecursively();
        return false;
    }
    const QByteArray words = QByteArray::number(QCoreApplication::applicationPid()) + '\n'
        + QCoreApplication::applicationName().toUtf8() + '\n' + QSysInfo::machineHostName().toUtf8() + '\n';
    int wordsCode = faultAt("lock", runName);
    if (wordsCode == 0 && ::write(fd, words.constData(), size_t(words.size())) != ssize_t(words.size()))
        wordsCode = errno == 0 ? ENOSPC : errno;
    if (wordsCode != 0)
        qCInfo(lcLibrary).noquote() << "Log-entry journal: the lock of" << folder
                                    << "holds no words:" << errorText(wordsCode);
    lockFd = fd;
    std::lock_guard<std::mutex> guard(mutex);
    runFolder = folder;
    return true;
}

namespace {

// Whether a folder's entries (files renamed into it or out of it) are on disk.
bool syncDirectory(const QString &path)
{
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return false;
    const bool synced = ::fsync(fd) == 0;
    ::close(fd);
    return synced;
}

// Whether the lock of a run's folder is held by a program that still runs: a lock held on an
// open file, which the kernel drops when its holder ends, whatever became of its PID. The
// descriptor is handed back (held) for a run that ended, so that no other start takes it too.
bool runIsLive(const QString &lockPath, int *held)
{
    // Without waiting, should a FIFO stand in the lock's place.
    *held = ::open(QFile::encodeName(lockPath).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (*held < 0)
        return errno != ENOENT;
    if (::flock(*held, LOCK_EX | LOCK_NB) == 0)
        return false;
    ::close(*held);
    *held = -1;
    return true;
}

// A file of a run written whole under a temporary name and not renamed into place: the file it
// was to become (empty where the name does not say), and its place among the run's writes.
struct Unrenamed
{
    QString file;
    QString target;
    quint64 order = 0;
};

// A run's unrenamed files in the order they were written. The file being written comes last,
// and counts only if it was written whole.
QList<Unrenamed> unrenamedIn(const QDir &run)
{
    QList<Unrenamed> found;
    for (const QString &file : run.entryList({QLatin1Char('*') + TemporarySuffix}, QDir::Files | QDir::NoSymLinks)) {
        Unrenamed one;
        one.file = file;
        if (file == TemporaryName) {
            one.order = std::numeric_limits<quint64>::max();
        } else {
            const QString base = file.left(file.size() - TemporarySuffix.size());
            const int dot = base.lastIndexOf(QLatin1Char('.'));
            bool number = false;
            one.order = base.mid(dot + 1).toULongLong(&number);
            one.target = dot < 0 ? QString() : base.left(dot);
            const bool named = one.target.isEmpty() || one.target == DeletionsName
                || (one.target.endsWith(EntrySuffix) && one.target.size() > EntrySuffix.size());
            if (!number || !named)
                continue;
        }
        found << one;
    }
    std::sort(found.begin(), found.end(), [](const Unrenamed &a, const Unrenamed &b) { return a.order < b.order; });
    return found;
}

// Whether an entry's records say which entry it is: a UUID, or a stored record's id.
bool identified(const LogListEntry &entry)
{
    for (int captureID : entry.captureIDs()) {
        const Qorm::LogEntryData &record = entry.data(captureID);
        if (!record.uuid().isNull() || record.databaseEntryID() >= 0)
            return true;
    }
    return false;
}

// Whether two versions are of one entry: a record of both has the same UUID, or is the same
// stored record.
bool oneEntry(const LogListEntry &a, const LogListEntry &b)
{
    for (int captureID : a.captureIDs()) {
        if (!b.captureIDs().contains(captureID))
            continue;
        const Qorm::LogEntryData &x = a.data(captureID);
        const Qorm::LogEntryData &y = b.data(captureID);
        if ((!x.uuid().isNull() && x.uuid() == y.uuid())
            || (x.databaseEntryID() >= 0 && x.databaseEntryID() == y.databaseEntryID()))
            return true;
    }
    return false;
}

} // namespace

// A version renamed to its temporary name was written whole: only a power cut before its sync
// can have torn it since, and then the version before it stays. The ones that read whole are
// synced and renamed into place in the order they were written, so that the last of them is
// what the folder holds. Those that do not say which file they were to become (the file being
// written, and the temporaries of earlier versions) say it by what they hold: the deletions, or
// the entry whose records they carry, or else a new one.
bool LogJournalState::takeUnrenamed(const QDir &run, const PutAside &putAside)
{
    const QList<Unrenamed> unrenamed = unrenamedIn(run);
    QMap<QString, LogListEntry> inPlace;
    bool inPlaceRead = false;
    for (const Unrenamed &one : unrenamed) {
        const QString path = run.filePath(one.file);
        QByteArray bytes;
        QString error;
        LogListEntry entry;
        QList<int> ids;
        QList<QUuid> uuids;
        const bool whole = readWhole(path, &bytes, &error);
        const bool deletions = whole && LogJournal::readDeletionsFile(bytes, &ids, &uuids);
        const bool isEntry = whole && !deletions && LogJournal::readEntryFile(bytes, &entry);
        const bool fits
            = one.target.isEmpty() ? deletions || isEntry : (one.target == DeletionsName ? deletions : isEntry);
        if (!fits) {
            // The file being written when the program ended held no version yet; a version torn
            // since it was written whole (a power cut) is kept for a person to look at.
            if (one.file != TemporaryName)
                putAside(path, whole ? QStringLiteral("not a journal file") : error);
            continue;
        }
        QString target = one.target;
        if (target.isEmpty() && deletions) {
            target = DeletionsName;
        } else if (target.isEmpty()) {
            if (!inPlaceRead) {
                inPlaceRead = true;
                for (const QString &file : run.entryList({QLatin1Char('*') + EntrySuffix}, QDir::Files)) {
                    QByteArray held;
                    LogListEntry read;
                    if (readWhole(run.filePath(file), &held, &error) && LogJournal::readEntryFile(held, &read))
                        inPlace.insert(file.left(file.size() - EntrySuffix.size()), read);
                }
            }
            QStringList keys;
            for (auto it = inPlace.cbegin(); it != inPlace.cend(); ++it) {
                if (oneEntry(it.value(), entry))
                    keys << it.key();
            }
            // Under a new key only when it can be no other's: never twice.
            if (!identified(entry) || keys.size() > 1) {
                putAside(path, QStringLiteral("cannot tell whose entry it is"));
                continue;
            }
            target = (keys.isEmpty() ? LogJournal::newKey() : keys.first()) + EntrySuffix;
        }
        const QByteArray from = QFile::encodeName(path);
        const int fd = ::open(from.constData(), O_RDONLY | O_CLOEXEC);
        int code = fd < 0 ? errno : 0;
        if (fd >= 0 && ::fdatasync(fd) != 0)
            code = errno;
        if (fd >= 0)
            ::close(fd);
        if (code == 0 && ::rename(from.constData(), QFile::encodeName(run.filePath(target)).constData()) != 0)
            code = errno;
        if (code != 0) {
            qCWarning(lcLibrary).noquote() << "Log-entry journal: cannot put" << path << "in place:" << errorText(code)
                                           << "; the run is left for the next start";
            return false;
        }
        if (isEntry)
            inPlace.insert(target.left(target.size() - EntrySuffix.size()), entry);
    }
    return true;
}

// Takes the entries of runs that ended (and of an old outbox file) into this run's folder; an
// ended run's files go only once what it held is safe in this run's.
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
    const QString aside = QDir(root).filePath(UnreadableFolder);
    int setAside = 0;
    const auto putAside = [&](const QString &path, const QString &why) {
        // Kept for a person to look at, out of the way of the next reads; for the user alone, as
        // the journal's other folders are.
        QDir(aside).mkpath(QStringLiteral("."));
        ::chmod(QFile::encodeName(aside).constData(), 0700);
        const QString target = QDir(aside).filePath(QUuid::createUuid().toString(QUuid::WithoutBraces));
        qCWarning(lcLibrary).noquote() << "Log-entry journal: unreadable file" << path << "(" << why << ") kept as"
                                       << target;
        if (!QFile::rename(path, target))
            QFile::remove(path);
        ++setAside;
    };

    // The ended runs taken, each held by its lock until its folder goes.
    struct Ended
    {
        QString folder;
        int lock = -1;
        bool emptied = true;
        bool deletions = false;
    };
    QList<Ended> ended;
    const QStringList runs = QDir(root).entryList({RunPrefix + QLatin1Char('*')}, QDir::Dirs | QDir::NoDotAndDotDot);
    for (const QString &name : runs) {
        const QDir other(QDir(root).filePath(name));
        if (other.absolutePath() == mine.absolutePath())
            continue;
        Ended run;
        run.folder = other.absolutePath();
        // Another program logging now keeps its own.
        if (runIsLive(other.filePath(LockName), &run.lock))
            continue;
        if (!takeUnrenamed(other, putAside)) {
            if (run.lock >= 0)
                ::close(run.lock);
            continue;
        }
        for (const QString &file : other.entryList({QLatin1Char('*') + EntrySuffix}, QDir::Files)) {
            if (::rename(QFile::encodeName(other.filePath(file)).constData(),
                    QFile::encodeName(mine.filePath(file)).constData())
                != 0) {
                qCWarning(lcLibrary).noquote()
                    << "Log-entry journal: cannot take over" << other.filePath(file) << ":" << errorText(errno);
                run.emptied = false;
            }
        }
        if (other.exists(DeletionsName)) {
            QByteArray bytes;
            QString error;
            QList<int> moreIDs;
            QList<QUuid> moreUuids;
            if (!readWhole(other.filePath(DeletionsName), &bytes, &error)) {
                putAside(other.filePath(DeletionsName), error);
            } else if (!LogJournal::readDeletionsFile(bytes, &moreIDs, &moreUuids)) {
                putAside(other.filePath(DeletionsName), QStringLiteral("not a deletions file"));
            } else {
                takeDeletions(moreIDs, moreUuids);
                run.deletions = true;
            }
        }
        ended << run;
    }
    // The renames survive a power cut once both folders are synced.
    bool moved = syncDirectory(runFolder);
    for (const Ended &run : qAsConst(ended))
        moved = syncDirectory(run.folder) && moved;

    // This run's entries, the taken ones among them, in the order they were first kept.
    for (const QString &file : mine.entryList({QLatin1Char('*') + EntrySuffix}, QDir::Files, QDir::Name)) {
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

    // An outbox file of older versions: its entries are kept here before the file goes, all of
    // them or none (the file stays for the next start, which would take them again).
    if (!oldOutbox.isEmpty() && QFile::exists(oldOutbox)) {
        QByteArray bytes;
        QString error;
        if (!readWhole(oldOutbox, &bytes, &error)) {
            qCWarning(lcLibrary).noquote() << "Unsent log entries: cannot read" << oldOutbox << error;
        } else {
            const QList<LogListEntry> old = LogJournal::readOldOutboxFile(bytes);
            QList<LogJournal::Kept> taken;
            bool allKept = true;
            for (const LogListEntry &entry : old) {
                LogJournal::Kept one {LogJournal::newKey(), entry};
                if (!writeFile(one.key + EntrySuffix, LogJournal::entryFile(entry), &error)) {
                    allKept = false;
                    break;
                }
                taken << one;
            }
            allKept = allKept && syncDirectory(runFolder);
            if (allKept) {
                qCInfo(lcLibrary).noquote() << "Unsent log entries taken from" << oldOutbox << ":" << old.size();
                QFile::remove(oldOutbox);
                *kept += taken;
            } else {
                qCWarning(lcLibrary).noquote() << "Unsent log entries: cannot keep the entries of" << oldOutbox << "("
                                               << error << "); left there for the next start";
                for (const LogJournal::Kept &one : qAsConst(taken))
                    removeFile(one.key + EntrySuffix, &error);
                syncDirectory(runFolder);
            }
        }
    }

    bool deletionsKept = true;
    if (!ids.isEmpty() || !uuids.isEmpty()) {
        QString error;
        deletionsKept
            = writeFile(DeletionsName, LogJournal::deletionsFile(ids, uuids), &error) && syncDirectory(runFolder);
        if (!deletionsKept)
            qCWarning(lcLibrary).noquote() << "Log-entry journal: cannot keep the deletions taken over (" << error
                                           << "); the ended runs keep them for the next start";
    }
    // What an ended run held is in this run's folder now (or stays where it was): its folder goes.
    for (const Ended &run : qAsConst(ended)) {
        if (run.emptied && moved && (deletionsKept || !run.deletions))
            QDir(run.folder).removeRecursively();
        if (run.lock >= 0)
            ::close(run.lock);
    }
    if (!kept->isEmpty() || !ids.isEmpty() || !uuids.isEmpty())
        qCInfo(lcLibrary).noquote() << "Log-entry journal: unsent entries of earlier runs:" << kept->size()
                                    << "deletions:" << ids.size() + uuids.size();
    if (setAside > 0)
        post([setAside, aside](LogJournal *journal) { emit journal->setAside(setAside, aside); });
    QList<LogJournal::Kept> entries = *kept;
    {
        std::lock_guard<std::mutex> guard(mutex);
        for (const LogJournal::Kept &one : qAsConst(entries))
            inPlace.insert(one.key);
    }
    post([entries, ids, uuids](LogJournal *journal) { emit journal->restored(entries, ids, uuids); });
}

bool LogJournalState::writeTemporary(const QString &name, const QByteArray &bytes, Step *step, QString *error)
{
    const QDir folder(runFolder);
    step->name = name;
    const QByteArray writing = QFile::encodeName(folder.filePath(TemporaryName));
    const int fd = ::open(writing.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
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
    if (const int injected = faultAt("write", name))
        return fail(injected);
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
    step->temporary = name + QLatin1Char('.') + QString::number(++temporaries) + TemporarySuffix;
    if (::rename(writing.constData(), QFile::encodeName(folder.filePath(step->temporary)).constData()) != 0)
        return fail(errno);
    step->fd = fd;
    return true;
}

bool LogJournalState::finishStep(const Step &step, QString *error)
{
    if (step.remove)
        return removeFile(step.name, error);
    const QDir folder(runFolder);
    const QByteArray temporary = QFile::encodeName(folder.filePath(step.temporary));
    int code = faultAt("sync", step.name);
    if (code == 0 && ::fdatasync(step.fd) != 0)
        code = errno;
    if (::close(step.fd) != 0 && code == 0)
        code = errno;
    // Only a version on disk whole takes the place of the one before.
    if (code == 0 && ::rename(temporary.constData(), QFile::encodeName(folder.filePath(step.name)).constData()) != 0)
        code = errno;
    if (code != 0) {
        *error = errorText(code);
        ::unlink(temporary.constData());
        return false;
    }
    return true;
}

bool LogJournalState::writeFile(const QString &name, const QByteArray &bytes, QString *error)
{
    Step step;
    return writeTemporary(name, bytes, &step, error) && finishStep(step, error);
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
    syncDirectory(runFolder);
}

void LogJournalState::finishRun()
{
    if (runFolder.isEmpty())
        return;
    QDir folder(runFolder);
    const bool empty
        = folder.entryList({QLatin1Char('*') + EntrySuffix}, QDir::Files).isEmpty() && !folder.exists(DeletionsName);
    if (lockFd >= 0) {
        ::unlink(QFile::encodeName(folder.filePath(LockName)).constData());
        ::close(lockFd);
        lockFd = -1;
    }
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
        int files = 0;
        for (const Step &step : qAsConst(job.steps)) {
            files += step.fd >= 0 ? 1 : 0;
            QString why;
            if (!finishStep(step, &why)) {
                job.error = why;
                if (step.key.isEmpty())
                    job.deletionsFailed = true;
                else
                    job.failed.insert(step.key, job.batch.value(step.key));
            }
        }
        if (!job.steps.isEmpty())
            syncFolder();
        guard.lock();
        unsyncedFiles -= files;
        syncRoom.notify_all();
        settle(job, guard);
    }
}

void LogJournalState::settle(SyncJob &job, std::unique_lock<std::mutex> &guard)
{
    // What failed is tried again, unless something newer was handed over for it meanwhile (still
    // pending, or written by a later batch already): that one is the one to keep.
    bool requeued = false;
    for (auto it = job.batch.cbegin(); it != job.batch.cend(); ++it) {
        if (!job.failed.contains(it.key())) {
            if (it->remove)
                inPlace.remove(it.key());
            else
                inPlace.insert(it.key());
        }
        const auto last = latest.constFind(it.key());
        const bool newest = last != latest.cend() && last.value() == it->handover;
        if (!newest)
            continue;
        if (job.failed.contains(it.key())) {
            pending.insert(it.key(), it.value());
            requeued = true;
        } else {
            latest.erase(last);
        }
    }
    if (job.deletionsFailed && deletionsHandover == job.deletionsHandover) {
        deletionsPending = true;
        deletionIDs = job.ids;
        deletionUuids = job.uuids;
        requeued = true;
    }
    const bool succeeded = job.failed.isEmpty() && !job.deletionsFailed;
    if (requeued)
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
        const quint64 deletionsTaken = deletionsHandover;
        deletionsPending = false;
        const quint64 serial = handed;
        const quint64 requeuesAtTake = requeues;
        guard.unlock();

        SyncJob job;
        job.batch = batch;
        job.deletions = deletions;
        job.ids = ids;
        job.uuids = uuids;
        job.deletionsHandover = deletionsTaken;
        job.serial = serial;
        job.requeues = requeuesAtTake;
        if (runFolder.isEmpty()) {
            job.error = openError;
            job.deletionsFailed = deletions;
            job.failed = batch;
        } else {
            // The deletions first: an entry removed because it was deleted is then no longer
            // needed to know what to delete.
            // Removals go in order with the renames, by the syncer.
            if (deletions) {
                QString why;
                Step step;
                step.remove = ids.isEmpty() && uuids.isEmpty();
                step.name = DeletionsName;
                if (!step.remove
                    && !writeTemporary(DeletionsName, LogJournal::deletionsFile(ids, uuids), &step, &why)) {
                    job.deletionsFailed = true;
                    job.error = why;
                } else {
                    job.steps.append(step);
                }
            }
            for (auto it = batch.cbegin(); it != batch.cend(); ++it) {
                QString why;
                Step step;
                step.key = it.key();
                step.name = it.key() + EntrySuffix;
                step.remove = it->remove;
                if (!step.remove && !writeTemporary(step.name, entryFileWith(it->entry, &pictures), &step, &why)) {
                    job.failed.insert(it.key(), it.value());
                    job.error = why;
                } else {
                    job.steps.append(step);
                }
            }
        }

        guard.lock();
        // A slow disk holds the writer only when too many files wait for their sync.
        syncRoom.wait(guard, [this] { return unsyncedFiles < MaximumUnsynced; });
        for (const Step &step : qAsConst(job.steps))
            unsyncedFiles += step.fd >= 0 ? 1 : 0;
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
    ++m_state->handed;
    m_state->pending.insert(key, LogJournalState::Work {false, entry, m_state->handed});
    m_state->latest.insert(key, m_state->handed);
    m_state->newWork = true;
    m_state->wake.notify_all();
}

void LogJournal::remove(const QString &key)
{
    std::lock_guard<std::mutex> guard(m_state->mutex);
    ++m_state->handed;
    m_state->pending.insert(key, LogJournalState::Work {true, LogListEntry(), m_state->handed});
    m_state->latest.insert(key, m_state->handed);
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
    m_state->deletionsHandover = m_state->handed;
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

LogJournal::Held LogJournal::held(const QString &key) const
{
    std::lock_guard<std::mutex> guard(m_state->mutex);
    if (!m_state->inPlace.contains(key))
        return Held::None;
    return m_state->latest.contains(key) ? Held::Earlier : Held::Latest;
}

void LogJournal::setRetryInterval(int milliseconds)
{
    std::lock_guard<std::mutex> guard(m_state->mutex);
    m_state->retryMs = milliseconds > 0 ? milliseconds : DefaultRetryMs;
    m_state->wake.notify_all();
}

void LogJournal::setFault(const Fault &fault)
{
    std::lock_guard<std::mutex> guard(m_state->faultMutex);
    m_state->fault = fault;
}

QString LogJournal::newKey()
{
    // Within a run each key sorts after the one before; across runs the time orders them.
    static std::mutex mutex;
    static qint64 last = 0;
    static quint32 count = 0;
    std::lock_guard<std::mutex> guard(mutex);
    last = qMax(last, QDateTime::currentMSecsSinceEpoch());
    ++count;
    return QStringLiteral("%1-%2-%3")
        .arg(last, 12, 16, QLatin1Char('0'))
        .arg(count, 8, 16, QLatin1Char('0'))
        .arg(QUuid::createUuid().toString(QUuid::Id128).left(12));
}

QString LogJournal::runFolder() const
{
    std::lock_guard<std::mutex> guard(m_state->mutex);
    return m_state->runFolder;
}

} // namespace Logging
