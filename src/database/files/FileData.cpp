#include "FileData.h"

#include "database/core/DatabaseUtil.h"
#include "database/core/QueryHelpers.h"

namespace SQL {

int FileData::fileID(const Qorm::Hash &hash)
{
    if (!hash.isValid())
        return -1;
    const int id = querySingleInt(QStringLiteral("SELECT file_id FROM velmorant.files WHERE hash=?"),
        QStringLiteral("velmorant"), {hash.toVersionedString()});
    return Database::Util::isValidDatabaseID(id) ? id : -1;
}

int FileData::fileIdForAssetId(int assetId)
{
    const QList<int> ids = queryIntList(QStringLiteral("SELECT file_id FROM velmorant.files WHERE asset_id = ?"),
        QStringLiteral("velmorant"), {assetId});
    return ids.isEmpty() ? -1 : ids.first();
}

} // namespace SQL
