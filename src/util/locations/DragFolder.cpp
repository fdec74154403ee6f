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
    // Unbuffered: a buffered flush that lands short reports no reason.
    if (!file.open(QIODevice::WriteOnly | QIODevice::NewOnly | QIODevice::Unbuffered)) {
        const bool taken = QFileInfo(file.fileName()).exists() || QFileInfo(file.fileName()).isSymLink();
        if (error)
            *error = file.errorString();
        return taken ? WriteResult::NameTaken : WriteResult::Failed;
    }
    // A short write sets no error; the rest is written again, which goes on or says why not
    // (a full disk, the file size limit).
    qint64 done = 0;
    while (done < data.size()) {
        const qint64 count = file.write(data.constData() + done, data.size() - done);
        if (count <= 0)
            break;
        done += count;
    }
    const bool written = done == data.size() && file.flush();
    // Closing clears the error of a write that failed: its reason is taken before.
    QString writeError;
    if (!written) {
        writeError = file.error() != QFileDevice::NoError
            ? file.errorString()
            : QStringLiteral("written short: %1 of %2 bytes").arg(done).arg(data.size());
    }
    file.close();
    if (!written || file.error() != QFileDevice::NoError) {
        if (error)
            *error = written ? file.errorString() : writeError;
        QFile::remove(file.fileName());
        return WriteResult::Failed;
    }
    if (path)
        *path = file.fileName();
    return WriteResult::Written;
}

} // namespace DragFolder
