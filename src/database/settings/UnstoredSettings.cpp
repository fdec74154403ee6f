#include "database/settings/UnstoredSettings.h"
#include "LibraryLogging.h"

#include "database/settings/SettingValue.h"
#include "util/files/FileDescriptors.h"
#include "util/thread/WaitNotes.h"

#include <QCryptographicHash>
#include <QDataStream>
#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMutex>
#include <QMutexLocker>
#include <QRandomGenerator>
#include <QStandardPaths>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <memory>
#include <thread>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace Qorm {

namespace UnstoredSettings {

namespace {

const quint32 Magic = 0x5a535553; // "ZSUS"
const qint32 Version = 1;
// A few settings the user changed; anything far larger is not such a file.
const qint64 MaximumFileBytes = 16 * 1024 * 1024;
// Each change takes at least its two texts' lengths, its mark and its value's length.
const qint64 MinimumChangeBytes = 4 + 4 + 1 + 4;

QMutex &faultMutex()
{
    static QMutex mutex;
    return mutex;
}

Fault &fault()
{
    static Fault f;
    return f;
}

int faultAt(const char *step)
{
    Fault copy;
    {
        QMutexLocker lock(&faultMutex());
        copy = fault();
    }
    return copy ? copy(QLatin1String(step)) : 0;
}

QByteArray digest(const QByteArray &bytes)
{
    return QCryptographicHash::hash(bytes, QCryptographicHash::Md5);
}

QString errorText(int code)
{
    return qt_error_string(code);
}

} // namespace

QByteArray fileBytes(const QList<Change> &changes)
{
    QByteArray payload;
    {
        QDataStream stream(&payload, QIODevice::WriteOnly);
        stream.setVersion(QDataStream::Qt_5_15);
        stream << quint32(changes.size());
        for (const Change &change : changes)
            stream << change.root << change.key << change.removed
                   << (change.removed ? QByteArray() : qVariantToData(change.value));
    }
    QByteArray bytes;
    QDataStream stream(&bytes, QIODevice::WriteOnly);
    stream.setVersion(QDataStream::Qt_5_15);
    stream << Magic << Version << payload << digest(payload);
    return bytes;
}

bool readFileBytes(const QByteArray &bytes, QList<Change> *changes)
{
    QDataStream framed(bytes);
    framed.setVersion(QDataStream::Qt_5_15);
    quint32 magic = 0;
    qint32 version = 0;
    QByteArray payload;
    QByteArray readDigest;
    framed >> magic >> version >> payload >> readDigest;
    if (framed.status() != QDataStream::Ok || !framed.atEnd() || magic != Magic || version != Version
        || readDigest != digest(payload))
        return false;

    QDataStream stream(payload);
    stream.setVersion(QDataStream::Qt_5_15);
    quint32 count = 0;
    stream >> count;
    // A count is never trusted with an allocation: the bytes left must hold that many.
    if (stream.status() != QDataStream::Ok || qint64(count) > (payload.size() - 4) / MinimumChangeBytes)
        return false;
    QList<Change> read;
    for (quint32 i = 0; i < count; ++i) {
        Change change;
        QByteArray value;
        stream >> change.root >> change.key >> change.removed >> value;
        if (stream.status() != QDataStream::Ok)
            return false;
        if (!change.removed) {
            change.value = dataToQVariant(value);
            if (!change.value.isValid())
                continue;
        }
        read << change;
    }
    if (!stream.atEnd())
        return false;
    *changes = read;
    return true;
}

namespace {

// The lock every process holds over the file's reads and writes: flock on a file beside it that
// is never removed, so that two processes always lock the same one. The kernel drops it with the
// process. Another process may hold it over a sync that takes long: it is tried again and again,
// until a deadline.
class FileLock
{
public:
    enum Taken { Locked, Held, Failed };

    FileLock() = default;
    FileLock(const FileLock &) = delete;
    FileLock &operator=(const FileLock &) = delete;
    ~FileLock()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    Taken take(const QString &path, QDeadlineTimer deadline, QString *error)
    {
        const QString name = path + QStringLiteral(".lock");
        m_fd = ::open(QFile::encodeName(name).constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
        if (m_fd < 0) {
            *error = QStringLiteral("cannot lock %1: %2").arg(name, errorText(errno));
            return Failed;
        }
        std::unique_ptr<Thread::WaitNote> waiting;
        auto pause = std::chrono::milliseconds(5);
        for (;;) {
            if (::flock(m_fd, LOCK_EX | LOCK_NB) == 0)
                return Locked;
            const int code = errno;
            if (code == EINTR)
                continue;
            if (code != EWOULDBLOCK) {
                *error = QStringLiteral("cannot lock %1: %2").arg(name, errorText(code));
                return Failed;
            }
            faultAt("held");
            if (deadline.hasExpired()) {
                *error = QStringLiteral("the lock %1 is held by another Zuredi on this computer").arg(name);
                return Held;
            }
            if (!waiting)
                waiting = std::make_unique<Thread::WaitNote>(
                    QStringLiteral("another Zuredi on this computer, which holds the lock %1").arg(name));
            std::this_thread::sleep_for(
                std::min(pause, std::chrono::milliseconds(std::max<qint64>(1, deadline.remainingTime()))));
            pause = std::min(pause * 2, std::chrono::milliseconds(50));
        }
    }

private:
    int m_fd = -1;
};

// Names the disk as what a writer waits on, for as long as it writes, syncs and renames.
Thread::WaitNote diskNote(const QString &path)
{
    return Thread::WaitNote(QStringLiteral("the disk (keeping the settings not stored yet in %1)").arg(path));
}

// Reads the whole file; false (with why) when it cannot be read or is too large for one.
bool readBytes(const QString &path, QByteArray *bytes, QString *why)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        *why = file.errorString();
        return false;
    }
    if (file.size() > MaximumFileBytes) {
        *why = QStringLiteral("%1 bytes, too large").arg(file.size());
        return false;
    }
    *bytes = file.readAll();
    if (file.error() != QFileDevice::NoError) {
        *why = file.errorString();
        return false;
    }
    return true;
}

// Out of the way of the next reads, never over one set aside before.
void putAside(const QString &path, const QString &from, const QString &why, QStringList *setAside)
{
    QString aside = path + QStringLiteral(".unreadable");
    for (int n = 2; QFileInfo::exists(aside) && n < 10000; ++n)
        aside = path + QStringLiteral(".unreadable.%1").arg(n);
    const bool moved = !QFileInfo::exists(aside) && QFile::rename(from, aside);
    qCWarning(lcLibrary).noquote() << "Unstored settings: cannot read" << from << "(" << why << ")"
                                   << (moved ? QStringLiteral("; kept as %1").arg(aside) : QString());
    if (moved && setAside)
        setAside->append(aside);
}

// With the lock held: a version under a temporary name is one whose writer ended before it took
// the file's place (every writer holds the lock while it writes). The newest that reads whole is
// newer than the file, and takes its place; one cut short is set aside; older whole ones go.
void settle(const QString &path, QStringList *setAside)
{
    const QFileInfo info(path);
    const QDir folder = info.absoluteDir();
    const QFileInfoList left = folder.entryInfoList(
        {info.fileName() + QStringLiteral(".*.new")}, QDir::Files | QDir::Hidden | QDir::NoSymLinks, QDir::Time);
    bool taken = false;
    for (const QFileInfo &one : left) {
        const QString name = one.absoluteFilePath();
        QByteArray bytes;
        QString why;
        QList<Change> changes;
        if (!readBytes(name, &bytes, &why) || !readFileBytes(bytes, &changes)) {
            putAside(path, name, why.isEmpty() ? QStringLiteral("written in part") : why, setAside);
            continue;
        }
        if (taken) {
            QFile::remove(name);
            continue;
        }
        const auto note = diskNote(path);
        const QByteArray from = QFile::encodeName(name);
        const int fd = ::open(from.constData(), O_RDONLY | O_CLOEXEC);
        int code = fd < 0 ? errno : 0;
        if (fd >= 0 && ::fdatasync(fd) != 0)
            code = errno;
        if (fd >= 0)
            ::close(fd);
        if (code == 0 && ::rename(from.constData(), QFile::encodeName(path).constData()) != 0)
            code = errno;
        if (code == 0)
            code = FileUtils::syncFolder(folder.absolutePath());
        if (code != 0) {
            // Left for the next read; the file holds the version before it meanwhile.
            qCWarning(lcLibrary).noquote() << "Unstored settings: cannot put" << name << "in place:" << errorText(code);
            return;
        }
        taken = true;
        qCInfo(lcLibrary).noquote() << "Unstored settings: the version a writer left whole in" << name << "is taken";
    }
}

// With the lock held: what the file holds; a file that does not read is set aside.
QList<Change> readHeld(const QString &path, QStringList *setAside)
{
    if (!QFileInfo::exists(path))
        return {};
    QByteArray bytes;
    QString why;
    QList<Change> changes;
    if (readBytes(path, &bytes, &why) && readFileBytes(bytes, &changes))
        return changes;
    putAside(path, path, why.isEmpty() ? QStringLiteral("not a file of unstored settings") : why, setAside);
    return {};
}

// With the lock held: the file made to hold the changes, or removed when there are none.
bool replace(const QString &path, const QList<Change> &changes, QString *error)
{
    const QFileInfo info(path);
    const QString folder = info.absolutePath();
    const QByteArray target = QFile::encodeName(path);
    const auto note = diskNote(path);
    if (changes.isEmpty()) {
        if (::unlink(target.constData()) != 0) {
            if (errno == ENOENT)
                return true;
            *error = errorText(errno);
            return false;
        }
        FileUtils::syncFolder(folder);
        return true;
    }
    const QByteArray bytes = fileBytes(changes);
    // A name of its own beside the file, found by the next reader if this one does not live to
    // put it in place.
    QByteArray temporary;
    int fd = -1;
    for (int attempt = 0; attempt < 100 && fd < 0; ++attempt) {
        temporary = target + '.' + QByteArray::number(QRandomGenerator::global()->generate(), 16) + ".new";
        fd = ::open(temporary.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        if (fd < 0 && errno != EEXIST)
            break;
    }
    if (fd < 0) {
        *error = errorText(errno);
        return false;
    }
    const qint64 half = bytes.size() / 2;
    int code = FileUtils::writeAll(fd, bytes.constData(), half) ? 0 : errno;
    if (code == 0)
        code = faultAt("write");
    if (code == 0 && !FileUtils::writeAll(fd, bytes.constData() + half, bytes.size() - half))
        code = errno;
    if (code == 0)
        code = faultAt("sync");
    if (code == 0 && ::fdatasync(fd) != 0)
        code = errno;
    if (::close(fd) != 0 && code == 0)
        code = errno;
    if (code == 0)
        code = faultAt("rename");
    // Only a version on disk whole takes the place of the one before.
    if (code == 0 && ::rename(temporary.constData(), target.constData()) != 0)
        code = errno;
    if (code != 0) {
        ::unlink(temporary.constData());
        *error = errorText(code);
        return false;
    }
    code = FileUtils::syncFolder(folder);
    if (code != 0) {
        *error = errorText(code);
        return false;
    }
    return true;
}

int indexOfKey(const QList<Change> &changes, const Change &change)
{
    for (int i = 0; i < changes.size(); ++i) {
        if (sameKey(changes.at(i), change))
            return i;
    }
    return -1;
}

} // namespace

bool sameKey(const Change &a, const Change &b)
{
    return a.root == b.root && a.key == b.key;
}

bool sameChange(const Change &a, const Change &b)
{
    return sameKey(a, b) && a.removed == b.removed && (a.removed || qVariantToData(a.value) == qVariantToData(b.value));
}

QList<Change> read(const QString &path, QStringList *setAside, QDeadlineTimer lockDeadline)
{
    const QFileInfo info(path);
    if (!info.absoluteDir().exists())
        return {};
    FileLock lock;
    QString error;
    switch (lock.take(path, lockDeadline, &error)) {
    case FileLock::Locked:
        settle(path, setAside);
        break;
    case FileLock::Held:
        // Its writer puts each version in place whole: what the file holds now is one of them.
        // What a writer that did not live to put its version in place left is taken by the next
        // read that has the lock.
        qCWarning(lcLibrary).noquote()
            << QStringLiteral("Unstored settings: %1; the file is read as it stands").arg(error);
        break;
    case FileLock::Failed:
        // A folder that takes no lock file takes no writer's file either: it is read as it is.
        qCWarning(lcLibrary).noquote() << "Unstored settings:" << error << "; read without it";
        settle(path, setAside);
        break;
    }
    return readHeld(path, setAside);
}

namespace {

// The folder made and the file's lock taken, for a writer; false (with why) where either fails.
bool takeForWriting(const QString &path, FileLock *lock, QDeadlineTimer deadline, QString *error)
{
    const QString folder = QFileInfo(path).absolutePath();
    if (!QDir().mkpath(folder)) {
        *error = QStringLiteral("cannot make %1").arg(folder);
        return false;
    }
    return lock->take(path, deadline, error) == FileLock::Locked;
}

} // namespace

bool keep(const QString &path, const QList<Change> &changes, QString *error, QDeadlineTimer lockDeadline)
{
    FileLock lock;
    if (!takeForWriting(path, &lock, lockDeadline, error))
        return false;
    settle(path, nullptr);
    return replace(path, changes, error);
}

bool merge(const QString &path, const Merge &merge, QList<Change> *onDisk, QString *error, QStringList *setAside,
    QDeadlineTimer lockDeadline)
{
    FileLock lock;
    if (!takeForWriting(path, &lock, lockDeadline, error))
        return false;
    settle(path, setAside);
    const QList<Change> held = readHeld(path, setAside);
    QList<Change> next = held;
    for (const Change &change : merge.drop) {
        const int at = indexOfKey(next, change);
        if (at >= 0 && sameChange(next.at(at), change))
            next.removeAt(at);
    }
    for (const Change &change : merge.put) {
        const int at = indexOfKey(next, change);
        if (at >= 0)
            next[at] = change;
        else
            next.append(change);
    }
    for (const Change &change : merge.ensure) {
        if (indexOfKey(next, change) < 0)
            next.append(change);
    }
    *onDisk = held;
    if (fileBytes(next) != fileBytes(held) && !replace(path, next, error))
        return false;
    *onDisk = next;
    return true;
}

QString defaultPath()
{
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::AppLocalDataLocation);
    return folder.isEmpty() ? QString() : folder + QStringLiteral("/unstored-settings");
}

void setFault(const Fault &f)
{
    QMutexLocker lock(&faultMutex());
    fault() = f;
}

} // namespace UnstoredSettings

} // namespace Qorm
