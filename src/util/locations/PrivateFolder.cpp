#include "util/locations/PrivateFolder.h"

#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>

bool makePrivateFolder(const QString &path)
{
    const QFileInfo info(path);
    if (info.exists())
        return info.isDir();
    const QString parent = info.absolutePath();
    if (parent != info.absoluteFilePath() && !makePrivateFolder(parent))
        return false;
    // Another process may have made it meanwhile.
    return ::mkdir(QFile::encodeName(path).constData(), 0700) == 0 || QFileInfo(path).isDir();
}

FolderTightening tightenOwnFolder(const QString &path, QString *error)
{
    struct stat status = {};
    const QByteArray encoded = QFile::encodeName(path);
    if (::lstat(encoded.constData(), &status) != 0 || !S_ISDIR(status.st_mode) || status.st_uid != ::geteuid()
        || (status.st_mode & 077) == 0)
        return FolderTightening::Unchanged;
    if (::chmod(encoded.constData(), 0700) == 0)
        return FolderTightening::Tightened;
    if (error)
        *error = QString::fromLocal8Bit(::strerror(errno));
    return FolderTightening::Failed;
}

QString privateFolderProblem(const QString &path)
{
    struct stat status = {};
    if (::lstat(QFile::encodeName(path).constData(), &status) != 0)
        return QString::fromLocal8Bit(::strerror(errno));
    if (S_ISLNK(status.st_mode))
        return QStringLiteral("it is a symbolic link");
    if (!S_ISDIR(status.st_mode))
        return QStringLiteral("it is not a folder");
    if (status.st_uid != ::geteuid())
        return QStringLiteral("it belongs to another user (%1)").arg(status.st_uid);
    if ((status.st_mode & 077) != 0)
        return QStringLiteral("others may use it (mode %1)").arg(status.st_mode & 0777, 4, 8, QLatin1Char('0'));
    if ((status.st_mode & 0700) != 0700)
        return QStringLiteral("its owner cannot read, write and enter it (mode %1)")
            .arg(status.st_mode & 0777, 4, 8, QLatin1Char('0'));
    return QString();
}
