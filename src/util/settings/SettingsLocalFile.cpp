// The local settings file: installing it at creation, version migration and the dump.

#include "LibraryLogging.h"
#include "util/app/Build.h"
#include "util/app/Version.h"
#include "util/core/Helpers.h"
#include "util/locations/PrivateFolder.h"
#include "util/settings/Settings.h"
#include "util/settings/SettingsImpl.h"
#include "util/settings/SettingsStore.h"
#include "util/unix/Privilege.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDebug>
#include <QFile>
#include <QFileInfo>
#include <QMutexLocker>
#include <QRecursiveMutex>
#include <QSettings>

#include <limits>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

const char organization[] = "qorm";
// The longest line of the dump.
const int DumpLineBytes = 1024;

// The user's settings folders end as new ones would be made: the owner's only.
void tightenSettingsFolder(const QString &path)
{
    QString error;
    switch (tightenOwnFolder(path, &error)) {
    case FolderTightening::Tightened:
        qCInfo(lcLibrary) << "Settings: folder made readable by its owner only:" << path;
        break;
    case FolderTightening::Failed:
        qCWarning(lcLibrary) << "Settings: cannot make the folder readable by its owner only:" << path << error;
        break;
    case FolderTightening::Unchanged:
        break;
    }
}

// The bytes of an open file, mapped rather than copied where the system allows (a large
// settings file is read several times at start-up); valid while the file stays open.
QByteArray fileBytes(QFile &file)
{
    const qint64 size = file.size();
    if (size > 0 && size <= std::numeric_limits<int>::max()) {
        if (const uchar *mapped = file.map(0, size))
            return QByteArray::fromRawData(reinterpret_cast<const char *>(mapped), int(size));
    }
    return file.readAll();
}

} // namespace

QString Settings::checkLocalFile(const QString &file)
{
    const QFileInfo info(file);
    if (info.isDir()) {
        const QString error
            = QStringLiteral("the settings file \"%1\" is a folder: settings can be neither read nor kept").arg(file);
        qCCritical(lcLibrary).noquote() << "Settings:" << error;
        return error;
    }
    // A FIFO, a device or a socket in the file's place is never opened: Qt's reader would wait on
    // a FIFO for ever.
    const bool special = info.exists() && !info.isFile();
    if (!special && (!info.isFile() || info.size() == 0))
        return QString();
    QFile content(file);
    const bool opened = !special && content.open(QIODevice::ReadOnly);
    const QByteArray bytes = opened ? fileBytes(content) : QByteArray();
    const QString reason = special ? QStringLiteral("not a regular file")
        : opened                   ? SettingsStore::unreadableReason(bytes)
                                   : QStringLiteral("cannot open: %1").arg(content.errorString());
    // Qt's reader would crash on such a value, or wait on it: the file must not stay where
    // QSettings reads it.
    const bool unsafe = special || (opened && !SettingsStore::unsafeTypedValueReason(bytes).isEmpty());
    content.close();
    if (reason.isEmpty())
        return QString();
    const QString kept = SettingsStore::moveAside(file);
    if (unsafe && QFileInfo::exists(file) && !QFile::remove(file)) {
        const QString error = QStringLiteral("the settings file \"%1\" %2, and it cannot be moved aside")
                                  .arg(file,
                                      special ? QStringLiteral("is not a regular file")
                                              : QStringLiteral("holds a value that cannot be read safely"));
        qCCritical(lcLibrary).noquote() << "Settings:" << error;
        return error;
    }
    const QString message = QStringLiteral("Settings: cannot read the settings file \"%1\" (%2)").arg(file, reason);
    if (kept.isEmpty())
        qCWarning(lcLibrary).noquote() << message + QStringLiteral(" and cannot keep a copy of it");
    else
        qCWarning(lcLibrary).noquote() << message + QStringLiteral("; it is kept as \"%1\"").arg(kept);
    return QString();
}

QString SettingsStore::moveAside(const QString &file)
{
    const QString base = file + QStringLiteral(".unreadable-")
        + QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-hhmmss"));
    QString kept = base;
    for (int number = 2; QFileInfo::exists(kept) || QFileInfo(kept).isSymLink(); ++number)
        kept = base + QLatin1Char('-') + QString::number(number);
    // What is no regular file is moved only: a copy would read it, and its mode is not ours to set
    // (a link to a device would change the device).
    const bool regular = QFileInfo(file).isFile();
    if (!QFile::rename(file, kept) && (!regular || !QFile::copy(file, kept)))
        return QString();
    if (regular)
        QFile::setPermissions(kept, QFile::ReadOwner | QFile::WriteOwner);
    return kept;
}

QString SettingsStore::readRefusal(const QString &file, bool *movable)
{
    *movable = false;
    const QFileInfo info(file);
    if (!info.exists())
        return QString();
    if (info.isDir())
        return QStringLiteral("a folder");
    *movable = true;
    if (!info.isFile())
        return QStringLiteral("not a regular file");
    // Opened without waiting, and taken only as a regular file: a FIFO put in its place since
    // is not waited on either.
    const int fd = ::open(QFile::encodeName(file).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        *movable = false;
        return QStringLiteral("cannot open: %1").arg(qt_error_string(errno));
    }
    struct stat status;
    if (::fstat(fd, &status) != 0 || !S_ISREG(status.st_mode)) {
        ::close(fd);
        return QStringLiteral("not a regular file");
    }
    // Closed here as it was opened, not by the file object: ThreadSanitizer does not see what
    // Qt closes, and would take the number used again on another thread for a race.
    QFile content;
    if (!content.open(fd, QIODevice::ReadOnly, QFileDevice::DontCloseHandle)) {
        ::close(fd);
        *movable = false;
        return QStringLiteral("cannot open: %1").arg(content.errorString());
    }
    const QByteArray bytes = fileBytes(content);
    content.close();
    ::close(fd);
    return SettingsStore::unsafeTypedValueReason(bytes);
}

void Settings::installLocalStore()
{
    SettingsStore *local = nullptr;
    const QString explicitFile = SettingsImpl::confFile();
    if (!explicitFile.isEmpty()) {
        qCDebug(lcLibrary) << "Using explicit path:" << explicitFile;
        d->localFileError = checkLocalFile(explicitFile);
        local = new SettingsStore(explicitFile);
    } else {
        const QString userFolder = SettingsStore::userFolder();
        const QString application = QCoreApplication::applicationName();
        const QString settingsFolder = userFolder + QLatin1Char('/') + QLatin1String(organization);

        // QSettings keeps its lock file beside the file it guards.
        const QString lockFile = settingsFolder + QLatin1Char('/') + application + QStringLiteral(".conf.lock");
        const QFileInfo lockInfo(lockFile);
        if (lockInfo.exists() && lockInfo.size() == 0) {
            qCWarning(lcLibrary) << "Settings: removing empty lock file" << lockFile;
            QFile::remove(lockFile);
        }

        const QString savedOrganization = QCoreApplication::organizationName();
        QCoreApplication::setOrganizationName(QLatin1String(organization));

        makePrivateFolder(settingsFolder);
        tightenSettingsFolder(userFolder);
        tightenSettingsFolder(settingsFolder);
        const QString ownFile = settingsFolder + QLatin1Char('/') + application + QStringLiteral(".conf");
        d->localFileError = checkLocalFile(ownFile);

        // QSettings reads three more files for what the program's own does not hold: the
        // organisation's of the user (which its other programs share) and the system's two. The
        // store looks at them before each read (SettingsStore::readRefusal), this one too.
        local = new SettingsStore(QCoreApplication::organizationName(), application);
        QCoreApplication::setOrganizationName(savedOrganization);
    }

    // The migration clears the file and writes the kept values back: the disk sees both in one
    // write, or a process ended between them would lose the kept values.
    local->hold();
    setStore(LocalStore, local);
    qCDebug(lcLibrary) << "Using local settings:" << storeFile(LocalStore);

    migrate();
    local->release();
    // Written by the store's thread: the start does not wait on the disk.
    flushSoon();
}

QString Settings::localFileError() const
{
    QMutexLocker lock(&SettingsImpl::mutex());
    return d->localFileError;
}

void Settings::migrate()
{
    static const Key buildKey("build", Key::Reset);
    static const Key versionKey("version", Key::Reset);

    QMutexLocker lock(&SettingsImpl::mutex());
    const bool reset = SettingsImpl::resetOnVersionChange();
    qCDebug(lcLibrary) << "Settings::migrate:" << (reset ? "true" : "false");

    const Version release = Build::releaseID();
    const QString storedBuild = value(buildKey, QVariant(), DefaultStore).toString();
    const QString runningBuild = Build::buildID();
    if (!storedBuild.isEmpty() && storedBuild != runningBuild)
        qCDebug(lcLibrary) << "build changed from" << storedBuild << "to" << runningBuild;

    if (Util::have_root_privileges())
        qCCritical(lcLibrary)
            << "Settings:: process has root privileges - .conf file might end up being owned by root!!!";

    if (reset) {
        Version stored;
        const QString storedText = value(versionKey, QVariant(), DefaultStore).toString();
        if (!storedText.isEmpty())
            stored = Version::fromString(storedText);

        if (stored == Version() || release != stored) {
            qCDebug(lcLibrary) << "version changed from" << stored << "to" << release << "- clearing settings.";
            QMap<Key, QVariant> kept;
            const QStringList keepList = SettingsImpl::keepList();
            for (const QString &path : keepList) {
                const Key key(path, Key::Reset);
                const QVariant saved = value(key, QVariant(), DefaultStore);
                if (saved.isValid())
                    kept.insert(key, saved);
            }
            clear();
            for (auto it = kept.constBegin(); it != kept.constEnd(); ++it)
                setValue(it.key(), it.value(), DefaultStore, Plain);
        }
    }

    setOwnValue(versionKey, release.toString(Version::All), DefaultStore);
    setOwnValue(buildKey, runningBuild, DefaultStore);
}

void Settings::dump()
{
    QMutexLocker lock(&SettingsImpl::mutex());
    const QString fileName = storeFile(LocalStore);
    if (!store(LocalStore))
        return;

    QDebug out = QMessageLogger(QT_MESSAGELOG_FILE, QT_MESSAGELOG_LINE, QT_MESSAGELOG_FUNC)
                     .debug(lcLibrary())
                     .noquote()
                     .nospace();
    QFile file(fileName);
    if (!file.exists()) {
        out << "Local Settings (" << fileName << ") - file does not exist";
        return;
    }
    if (!file.open(QIODevice::ReadOnly)) {
        out << "Local Settings (" << fileName << ") - could not open";
        return;
    }
    if (file.size() == 0) {
        out << "Local Settings (" << fileName << ") - empty";
        return;
    }

    // Encoded values are shown only up to their marker; secrets written in plain (by hand, or
    // by an older version) are not shown at all, also when their name is written escaped. A
    // long line is cut: the dump is for reading, not for restoring the file.
    const QByteArray marker = SettingsImpl::base64Marker().toLatin1();
    QString shown;
    bool hiding = false; // the lines that continue a secret's value are hidden too
    bool inQuotes = false;
    bool first = true;
    // Shown as far as the first NUL byte: what follows is binary and would slip past the
    // masking, which reads each line's text only as far as such a byte.
    const QByteArray bytes = fileBytes(file);
    const int nul = bytes.indexOf('\0');
    const QByteArray text = nul < 0 ? bytes : QByteArray::fromRawData(bytes.constData(), nul);
    SettingsStore::forEachLine(text, [&](const QByteArray &line) {
        if (!first)
            shown += QLatin1Char('\n');
        first = false;
        const bool continuesSecret = hiding;
        const int eq = SettingsStore::keySeparator(line);
        const int at = line.indexOf(marker);
        if (eq > 0 && isSecretKeyName(SettingsStore::unescapedKey(QString::fromUtf8(line.left(eq)).trimmed()))) {
            // A marked secret shows its marker only; anything else written under its name,
            // marker or not, shows nothing.
            QString value = QString::fromUtf8(line.mid(eq + 1)).trimmed();
            inQuotes = false;
            hiding = SettingsStore::valueContinues(value.toUtf8(), &inQuotes);
            if (value.startsWith(QLatin1Char('"')))
                value.remove(0, 1);
            shown += value.startsWith(QLatin1String(marker))
                ? QString::fromUtf8(line.left(at + marker.size()))
                : QString::fromUtf8(line.left(eq + 1)) + QStringLiteral("******");
        } else if (continuesSecret) {
            hiding = SettingsStore::valueContinues(line, &inQuotes);
            shown += QStringLiteral("******");
        } else if (at >= 0) {
            shown += QString::fromUtf8(line.left(at + marker.size()));
        } else {
            shown += elidedForLog(QString::fromUtf8(line), DumpLineBytes);
        }
        return true;
    });
    out << "Local Settings (" << fileName << "):\n\n" << shown << "\n\n";
}
