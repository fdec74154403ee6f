#include "util/locations/DragFolder.h"

#include "LibraryLogging.h"

#include "util/locations/PrivateFolder.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMutex>
#include <QMutexLocker>
#include <QStandardPaths>

#include <cstdlib>

namespace DragFolder {

namespace {

QMutex &mutex()
{
    static QMutex m;
    return m;
}

QString &current()
{
    static QString folder;
    return folder;
}

} // namespace

QString path()
{
    QMutexLocker lock(&mutex());
    QString &folder = current();
    if (!folder.isEmpty() && privateFolderProblem(folder).isEmpty())
        return folder;
    folder.clear();
    const QStringList locations = QStandardPaths::standardLocations(QStandardPaths::TempLocation);
    if (locations.isEmpty() || locations.first().isEmpty() || !QDir(locations.first()).exists()) {
        qCDebug(lcLibrary) << "DragFolder: no temporary location";
        return QString();
    }
    // mkdtemp makes a new folder of mode 0700 under a name no one can foresee.
    QByteArray pattern
        = QFile::encodeName(QDir(locations.first()).absoluteFilePath(QStringLiteral("zuredi-drag-XXXXXX")));
    if (!::mkdtemp(pattern.data())) {
        qCDebug(lcLibrary) << "DragFolder: could not make a folder in" << locations.first();
        return QString();
    }
    folder = QFile::decodeName(pattern);
    return folder;
}

void release()
{
    QMutexLocker lock(&mutex());
    QString &folder = current();
    if (folder.isEmpty())
        return;
    if (QDir().rmdir(folder) || !QDir(folder).exists())
        folder.clear();
}

void remove()
{
    QMutexLocker lock(&mutex());
    QString &folder = current();
    // A folder that is no longer ours (replaced by a link, say) is left alone.
    if (!folder.isEmpty() && privateFolderProblem(folder).isEmpty())
        QDir(folder).removeRecursively();
    folder.clear();
}

WriteResult writeNewFile(const QString &fileName, const QByteArray &data, QString *path, QString *error)
{
    const QString folder = DragFolder::path();
    if (folder.isEmpty()) {
        if (error)
            *error = QStringLiteral("no drag folder");
        return WriteResult::Failed;
    }
    QFile file(QDir(folder).absoluteFilePath(fileName));
    if (!file.open(QIODevice::WriteOnly | QIODevice::NewOnly)) {
        const bool taken = QFileInfo(file.fileName()).exists() || QFileInfo(file.fileName()).isSymLink();
        if (error)
            *error = file.errorString();
        return taken ? WriteResult::NameTaken : WriteResult::Failed;
    }
    const bool written = file.write(data) == data.size() && file.flush();
    file.close();
    if (!written || file.error() != QFileDevice::NoError) {
        if (error)
            *error = file.errorString();
        QFile::remove(file.fileName());
        return WriteResult::Failed;
    }
    if (path)
        *path = file.fileName();
    return WriteResult::Written;
}

} // namespace DragFolder
