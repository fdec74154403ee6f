#include "AafFiles.h"

#include "LibraryLogging.h"

#include "database/aaf/AafLinks.h"
#include "util/files/FileUtils.h"
#include "util/locations/DragFolder.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMutex>
#include <QMutexLocker>

namespace Qorm::Avid::Aaf {

namespace {

struct State
{
    QMutex mutex;
    std::shared_ptr<AafDataAccess> access;
    QStringList aafFiles;
};

State &state()
{
    static State s;
    return s;
}

// How many files of one name a run makes at most.
const int maxNumber = 10000;

} // namespace

AafDataAccess::~AafDataAccess() = default;

void AafDataAccess::install(std::shared_ptr<AafDataAccess> access)
{
    QMutexLocker lock(&state().mutex);
    state().access = std::move(access);
}

std::shared_ptr<AafDataAccess> AafDataAccess::installed()
{
    QMutexLocker lock(&state().mutex);
    return state().access;
}

void addFileData(int fileId, const QByteArray &data)
{
    if (const auto access = AafDataAccess::installed())
        access->setAafData(fileId, data);
    else
        qCWarning(lcLibrary) << "Aaf::addFileData: no metadata service to store aaf data for" << fileId;
}

QByteArray getAafData(int fileId)
{
    const QString resource = ::Aaf::SQL::getAafDataResourceID(fileId);
    if (resource.isEmpty()) {
        qCWarning(lcLibrary) << "Failed to query for aaf file data";
        return QByteArray();
    }
    QByteArray data;
    if (const auto access = AafDataAccess::installed())
        data = access->getAafData(resource);
    else
        qCWarning(lcLibrary) << "Aaf::getAafData: no metadata service to fetch" << resource;
    qCDebug(lcLibrary) << "Aaf::getFileData got" << data.size() << "bytes of aaf data for" << fileId;
    return data;
}

QString createAafFile(const QString &name, int fileId)
{
    // The run's drag folder, which only this user can enter.
    if (DragFolder::path().isEmpty()) {
        qCWarning(lcLibrary) << "Aaf::createAafFile: could not locate temporary dir for aaf data";
        return QString();
    }
    return createAafFile(name, getAafData(fileId));
}

QString createAafFile(const QString &name, const QByteArray &data)
{
    if (DragFolder::path().isEmpty()) {
        qCWarning(lcLibrary) << "Aaf::createAafFile: could not locate temporary dir for aaf data";
        return QString();
    }
    // Every call gets a file of its own: a file already handed out is never written again,
    // also when two names come out alike once made safe ("a/b" and "a-b"). An empty name
    // would give a hidden file.
    // A long clip name is cut to what the file system takes with the largest number and the
    // suffix, between two characters.
    const QString safe = name.isEmpty() ? QStringLiteral("untitled")
                                        : FileUtils::fitFileNameStem(FileUtils::sanitizeFilename(name),
                                            QStringLiteral("-%1.ziz.aaf").arg(maxNumber).toUtf8().size());
    QMutexLocker lock(&state().mutex);
    QString path;
    QString error;
    for (int number = 1; number <= maxNumber; ++number) {
        const QString fileName
            = number == 1 ? safe + QStringLiteral(".ziz.aaf") : QStringLiteral("%1-%2.ziz.aaf").arg(safe).arg(number);
        const DragFolder::WriteResult result = DragFolder::writeNewFile(fileName, data, &path, &error);
        if (result == DragFolder::WriteResult::NameTaken)
            continue;
        if (result == DragFolder::WriteResult::Failed) {
            qCWarning(lcLibrary) << "Aaf::createAafFile: could not create temporary file for aaf data" << fileName
                                 << error;
            return QString();
        }
        qCWarning(lcLibrary) << "Aaf::createAafFile: created temporary file for aaf data" << path;
        state().aafFiles.append(path);
        return path;
    }
    qCWarning(lcLibrary) << "Aaf::createAafFile: could not create temporary file for aaf data" << safe;
    return QString();
}

void cleanup()
{
    QMutexLocker lock(&state().mutex);
    State &s = state();
    for (const QString &path : qAsConst(s.aafFiles))
        QFile::remove(path);
    s.aafFiles.clear();
    DragFolder::release();
}

QStringList temporaryFiles()
{
    QMutexLocker lock(&state().mutex);
    return state().aafFiles;
}

} // namespace Qorm::Avid::Aaf
