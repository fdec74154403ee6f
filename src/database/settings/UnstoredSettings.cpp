#include "database/settings/UnstoredSettings.h"
#include "LibraryLogging.h"

#include "database/settings/SettingValue.h"
#include "util/files/FileDescriptors.h"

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

#include <cerrno>
#include <fcntl.h>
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

QList<Change> read(const QString &path)
{
    // Versions a kill left half written; the file holds the one before.
    const QFileInfo info(path);
    QDir folder = info.absoluteDir();
    for (const QString &left : folder.entryList({info.fileName() + QStringLiteral(".*.new")}, QDir::Files))
        folder.remove(left);
    QFile file(path);
    if (!file.exists())
        return {};
    QString why;
    QByteArray bytes;
    if (!file.open(QIODevice::ReadOnly)) {
        why = file.errorString();
    } else if (file.size() > MaximumFileBytes) {
        why = QStringLiteral("%1 bytes, too large").arg(file.size());
    } else {
        bytes = file.readAll();
        if (file.error() != QFileDevice::NoError)
            why = file.errorString();
    }
    file.close();
    QList<Change> changes;
    if (why.isEmpty() && readFileBytes(bytes, &changes))
        return changes;
    if (why.isEmpty())
        why = QStringLiteral("not a file of unstored settings");
    const QString aside = path + QStringLiteral(".unreadable");
    QFile::remove(aside);
    const bool moved = QFile::rename(path, aside);
    qCWarning(lcLibrary).noquote() << "Unstored settings: cannot read" << path << "(" << why << ")"
                                   << (moved ? QStringLiteral("; kept as %1").arg(aside) : QString());
    return {};
}

bool keep(const QString &path, const QList<Change> &changes, QString *error)
{
    const QFileInfo info(path);
    const QString folder = info.absolutePath();
    const QByteArray target = QFile::encodeName(path);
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
    if (!QDir().mkpath(folder)) {
        *error = QStringLiteral("cannot make %1").arg(folder);
        return false;
    }
    const QByteArray bytes = fileBytes(changes);
    // A name of its own beside the file: another writer's version never mixes with this one.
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
