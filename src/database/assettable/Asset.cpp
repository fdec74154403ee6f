#include "database/assettable/Asset.h"
#include "LibraryLogging.h"

#include "database/core/DatabaseUtil.h"
#include "database/core/QueryHelpers.h"

#include <QDateTime>

namespace SQL::Asset {

namespace {

const QString gConnection = QStringLiteral("velmorant");

} // namespace

int idForClip(int clipId)
{
    return querySingleInt(
        QStringLiteral("SELECT asset_id FROM velmorant.clips WHERE clip_id = ?"), gConnection, {clipId});
}

int updateRevision(int assetId)
{
    if (assetId <= 0)
        return -1;
    const int stored = querySingleInt(
        QStringLiteral("SELECT revision FROM velmorant.assets WHERE asset_id = ?"), gConnection, {assetId});
    const int revision = qMax(stored, 0) + 1;
    const Database::Util::UpdateResult result = Database::Util::executeUpdateQuery(
        QStringLiteral("UPDATE velmorant.assets SET last_modified=?, revision=? WHERE ( asset_id=? )"), gConnection,
        {Database::Util::toDatabaseDate(QDateTime::currentDateTimeUtc()), revision, assetId});
    switch (result) {
    case Database::Util::Updated:
        return revision;
    case Database::Util::Unchanged:
        qCDebug(lcLibrary) << "SQL::Asset::updateRevision: executeUpdateQuery was noop - same asset? id:" << assetId;
        return -1;
    case Database::Util::UpdateFailed:
        break;
    }
    qCWarning(lcLibrary) << "SQL::Asset::updateRevision: executeUpdateQuery failed";
    return -1;
}

} // namespace SQL::Asset
