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
    // The server adds the one, so two writers raising the same asset at once both count; the
    // value it wrote comes back as the statement's insert id, whatever others wrote since.
    int revision = -1;
    const Database::Util::UpdateResult result = Database::Util::executeReplaceQuery(
        QStringLiteral("UPDATE velmorant.assets SET last_modified=?, revision=LAST_INSERT_ID(IF(revision IS NULL OR "
                       "revision < 0, 0, revision) + 1) WHERE ( asset_id=? )"),
        gConnection, {Database::Util::toDatabaseDate(QDateTime::currentDateTimeUtc()), assetId}, &revision);
    switch (result) {
    case Database::Util::Updated:
        if (revision > 0)
            return revision;
        qCWarning(lcLibrary) << "SQL::Asset::updateRevision: no revision came back for id:" << assetId;
        return -1;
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
