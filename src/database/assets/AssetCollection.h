#pragma once

#include "database/core/DatabaseUtil.h"
#include "records/assets/AssetCollectionData.h"
#include "util/core/Maybe.h"

#include <QList>
#include <QUuid>
#include <QVariant>
#include <QVector>

namespace SQL {

// Asset collections of the asset database: one row per collection (velmorant.asset_collections)
// and one per member (velmorant.asset_collection_links). Static operations on the calling
// thread's connection; nothing is kept between calls.
class AssetCollection
{
public:
    AssetCollection() = delete;

    // Inserts the collection row (a null UUID gets a new one first) and its member rows in one
    // transaction (a savepoint of an open one): a failed member insert takes the collection row
    // back and gives false, the record keeping the id it had. Refused for a record that has a
    // database id. On success the record has its new id; its marks are left as they are.
    static bool createAssetCollection(Qorm::AssetCollectionData &collection);
    // Inserts one member row; a member's asset id of 0 or less is stored as NULL.
    static bool createAssetCollectionMember(int collectionId, const Qorm::AssetCollectionMember &member);
    // An empty record (id -1) for an id of 0 or less or one without a row. The setters' dirty
    // marks are left on the loaded record, so writing it back rewrites its name and members.
    static Qorm::AssetCollectionData getAssetCollection(const int &collectionId);
    // Writes the marked name and replaces all member rows when the members are marked. The member
    // rows are replaced inside a transaction (a savepoint of an open one): a failed insert undoes
    // the delete and gives UpdateFailed with the marks kept. Updated otherwise, and the marks are
    // cleared; the UUID is never written.
    static Database::Util::UpdateResult updateAssetCollection(Qorm::AssetCollectionData &collection);
    // Deletes the collection row with its member rows, inside a transaction; the record is not
    // changed.
    static bool deleteAssetCollection(Qorm::AssetCollectionData &collection);
    // One record per collection that holds the asset, in the order the database lists them; a
    // member row whose collection row is gone gives an empty record.
    static QList<Qorm::AssetCollectionData> getAssetCollectionsOfAsset(int assetId);
    // The member of one link row (linked_asset_id, linked_asset_type, name); a negative type reads
    // as unknown. Nothing for a row that has not three cells.
    static Maybe<Qorm::AssetCollectionMember> memberFromRow(const QVector<QVariant> &row);
    // -1 when no collection has the UUID.
    static int databaseIdFromUuid(const QUuid &uuid);
};

} // namespace SQL
