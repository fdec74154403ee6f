#include "database/files/FileLocation.h"

#include "database/core/DatabaseUtil.h"
#include "database/core/QueryHelpers.h"
#include "database/files/FileData.h"
#include "database/keb/Keb.h"

#include <mutex>

namespace SQL {

namespace {

std::mutex gListsMutex;
FileLocation::LocationLists gLists;

FileLocation::LocationLists locationLists()
{
    const std::lock_guard<std::mutex> lock(gListsMutex);
    return gLists;
}

QList<Qorm::LocationData> listOf(const std::function<QList<Qorm::LocationData>(int)> &list, int fileId)
{
    return list ? list(fileId) : QList<Qorm::LocationData>();
}

Qorm::FileLocationData withEveryPlace(const Qorm::FileData &file, int fileId)
{
    // Nothing can name a file that has no valid id.
    if (!Database::Util::isValidDatabaseID(fileId))
        return Qorm::FileLocationData();
    const FileLocation::LocationLists lists = locationLists();
    const QList<Qorm::LocationData> online = listOf(lists.online, fileId);
    const QList<Qorm::LocationData> gone = listOf(lists.gone, fileId);
    const QList<Qorm::LocationData> archive = listOf(lists.archive, fileId);
    return Qorm::FileLocationData(file, online, gone, archive, SQL::Keb::getBackups(fileId));
}

} // namespace

void FileLocation::setLocationLists(const LocationLists &lists)
{
    const std::lock_guard<std::mutex> lock(gListsMutex);
    gLists = lists;
}

Qorm::FileLocationData FileLocation::getFileLocation(int fileId)
{
    return withEveryPlace(FileData::getFileData(fileId, true, true), fileId);
}

Qorm::FileLocationData FileLocation::getFileLocationWithoutAssetData(int fileId)
{
    return withEveryPlace(FileData::getFileDataWithoutAssetData(fileId), fileId);
}

Qorm::FileLocationData FileLocation::getOnlineFileLocation(const Qorm::FileData &file)
{
    if (!file.isValid())
        return Qorm::FileLocationData();
    const LocationLists lists = locationLists();
    return Qorm::FileLocationData(file, listOf(lists.online, file.fileID()), {}, {}, {});
}

Qorm::FileLocationData FileLocation::getOnlineFileLocation(const Qorm::Hash &hash)
{
    return getOnlineFileLocation(FileData::getFileData(hash, true));
}

Qorm::FileLocationData FileLocation::getOnlineFileLocation(int fileId)
{
    const Qorm::FileData file = FileData::getFileData(fileId, true);
    if (file.fileID() != fileId)
        return Qorm::FileLocationData();
    return getOnlineFileLocation(file);
}

Qorm::FileLocationData FileLocation::fileLocationDataForAssetId(int assetId)
{
    const int fileId = querySingleInt(QStringLiteral("SELECT file_id FROM velmorant.files WHERE asset_id = ?"),
        QStringLiteral("velmorant"), {assetId});
    return getFileLocation(fileId);
}

} // namespace SQL
