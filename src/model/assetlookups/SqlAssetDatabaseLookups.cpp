/*
 * Answers the two lookups of live clips by forwarding them unchanged to the SQL file and clip
 * classes, once install() has shared an instance.
 */
#include "model/assetlookups/SqlAssetDatabaseLookups.h"

#include "database/clips/Clip.h"
#include "database/files/FileData.h"

namespace Qorm {

int SqlAssetDatabaseLookups::fileID(const Hash &hash) const
{
    return SQL::FileData::fileID(hash);
}

int SqlAssetDatabaseLookups::clipIdForVideoEssenceFile(int fileId) const
{
    return SQL::Clip::clipIdForVideoEssenceFile(fileId);
}

void SqlAssetDatabaseLookups::install()
{
    AssetDatabaseLookups::install(std::make_shared<SqlAssetDatabaseLookups>());
}

} // namespace Qorm
