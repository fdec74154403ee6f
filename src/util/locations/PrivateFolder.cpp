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
