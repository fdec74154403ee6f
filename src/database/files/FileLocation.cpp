#include "database/files/FileLocation.h"

#include "database/core/DatabaseUtil.h"
#include "database/core/QueryHelpers.h"
#include "database/files/FileData.h"
#include "database/keb/Keb.h"
#include "database/mediaspaces/MediaSpace.h"

namespace SQL {

namespace {

Qorm::FileLocationData withEveryPlace(const Qorm::FileData &file, int fileId)
{
    // Nothing can name a file that has no valid id.
    if (!Database::Util::isValidDatabaseID(fileId))
        return Qorm::FileLocationData();
    const QList<Qorm::LocationData> online = SQL::MediaSpace::onlineFileLocations(fileId);
    const QList<Qorm::LocationData> gone = SQL::MediaSpace::goneFileLocations(fileId);
    const QList<Qorm::LocationData> archive = SQL::MediaSpace::archiveFileLocations(fileId);
    return Qorm::FileLocationData(file, online, gone, archive, SQL::Keb::getBackups(fileId));
}

} // namespace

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
    return Qorm::FileLocationData(file, SQL::MediaSpace::onlineFileLocations(file.fileID()), {}, {}, {});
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
