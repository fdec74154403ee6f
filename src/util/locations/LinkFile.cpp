#include "util/locations/LinkFile.h"
#include "LibraryLogging.h"

#include <QDebug>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <unistd.h>

bool createSymbolicLink(QString targetPath, QString linkPath)
{
    if (targetPath.isEmpty() || linkPath.isEmpty())
        return false;
    // symlink() itself refuses an existing entry, so there is no window between a check and
    // the creation in which another process could slip a file in.
    return ::symlink(QFile::encodeName(targetPath).constData(), QFile::encodeName(linkPath).constData()) == 0;
}

LinkFile::LinkFile(QString path)
    : m_directory(new QTemporaryDir)
{
    if (!m_directory->isValid()) {
        qCWarning(lcLibrary) << "LinkFile error: unable to create temporary link directory";
        return;
    }
    const QString linkPath = QStringLiteral("%1/%2").arg(m_directory->path(), QFileInfo(path).fileName());
    if (!createSymbolicLink(path, linkPath)) {
        qCWarning(lcLibrary) << "LinkFile error: unable to create link" << linkPath;
        return;
    }
    m_path = linkPath;
}

LinkFile::~LinkFile() = default;
