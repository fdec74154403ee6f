/*
 * Stores named collections of assets in two velmorant tables: a row per collection and a link row
 * per member. The writes that take a whole collection open the connection, start a transaction and
 * commit last, so an early return leaves neither table half written. Loading goes the other way:
 * the collection row first, then its link rows, which are turned into members one by one. Lookup
 * by asset finds the collection ids in the link table and loads each through the same path.
 * Nothing is cached between calls; the caller's record carries the id and the marks that decide
 * what an update writes.
 */
#include "database/assets/AssetCollection.h"
#include "LibraryLogging.h"

#include "database/core/Connection.h"
#include "database/core/QueryHelpers.h"
#include "database/core/Transaction.h"
#include "util/uuid/Uuid.h"

#include <QDebug>

namespace SQL {

namespace {

// Every statement and transaction here names this one connection. A statement sent over another
// connection would fall outside the open transaction and would not be undone with it.
const QString connection = QStringLiteral("velmorant");

} // namespace

// The record gets its id only at the very end, so the id tells whether the collection is stored.
bool AssetCollection::createAssetCollection(Qorm::AssetCollectionData &collection)
{
    if (Database::Util::isValidDatabaseID(collection.id())) {
        qCWarning(lcLibrary) << "SQL::AssetCollection::createAssetCollection: can't create if already have database id";
        return false;
    }
    // A UUID generated here stays in the record even when a later step fails, so a second attempt
    // with the same record uses the same UUID.
    if (collection.uuid().isNull())
        collection.setUuid(createRandomUuid());
    if (collection.uuid().isNull()) {
        qCWarning(lcLibrary)
            << "SQL::AssetCollection::createAssetCollection: can't create if no collection uuid is set";
        return false;
    }
    // A collection without some of its members must not be reported as made. A transaction needs
    // an open connection.
    Database::Connection::instance(connection)->openIfNecessary();
    // The object must live until the end of the function: any return before commit() ends its
    // scope uncommitted and takes back what was written so far.
    Database::Transaction transaction(connection);
    if (!transaction.isValid()) {
        qCWarning(lcLibrary) << "SQL::AssetCollection::createAssetCollection: can't begin a transaction";
        return false;
    }
    // Both the insert and the id it hands back are checked, because the member rows need that id
    // as their linked_collection_id.
    int id = -1;
    if (!Database::Util::executeInsertQuery(
            QStringLiteral("INSERT INTO velmorant.asset_collections ( collection_uuid, name ) VALUES ( ?, ? )"),
            connection, {uuidToStrippedString(collection.uuid()), collection.name()}, &id)
        || !Database::Util::isValidDatabaseID(id)) {
        qCWarning(lcLibrary) << "failed to exec asset collection insert query";
        return false;
    }
    for (const Qorm::AssetCollectionMember &member : collection.members()) {
        // Takes the local id, since collection.id() is still unset at this point.
        if (!createAssetCollectionMember(id, member)) {
            qCWarning(lcLibrary) << "failed to write members during asset collection insert query";
            return false;
        }
    }
    if (!transaction.commit()) {
        qCWarning(lcLibrary) << "SQL::AssetCollection::createAssetCollection: failed to commit the insert";
        return false;
    }
    // Set only after the commit. Set any earlier, a failed attempt would leave an id without a
    // row, and the check at the top would refuse to create the record again.
    collection.setId(id);
    return true;
}

// Writes a single link row and starts no transaction of its own. Create and update call it inside
// theirs and give up on the first false, which undoes the members already inserted.
bool AssetCollection::createAssetCollectionMember(int collectionId, const Qorm::AssetCollectionMember &member)
{
    if (collectionId <= 0) {
        qCWarning(lcLibrary) << "SQL::AssetCollection::createAssetCollectionMember: can't create if no collection id";
        return false;
    }
    const bool inserted = Database::Util::executeInsertQuery(
        QStringLiteral("INSERT INTO velmorant.asset_collection_links ( linked_collection_id, linked_asset_id, "
                       "linked_asset_type, name ) VALUES ( ?, ?, ?, ? )"),
        connection, {collectionId, Database::Util::idOrNull(member.assetID()), int(member.assetType()), member.name()});
    if (!inserted)
        qCWarning(lcLibrary) << "failed to exec asset collection member insert query";
    return inserted;
}

// An invalid id, or a result without exactly the two selected columns, gives an empty record. A
// collection without link rows still loads, with an empty member list.
Qorm::AssetCollectionData AssetCollection::getAssetCollection(const int &collectionId)
{
    if (!Database::Util::isValidDatabaseID(collectionId))
        return Qorm::AssetCollectionData();
    const QList<QVariant> values = Database::Util::executeMultiColumnSelectQuery(
        QStringLiteral("SELECT collection_uuid, name FROM velmorant.asset_collections WHERE collection_id = ?"),
        connection, 2, {collectionId});
    if (values.size() != 2)
        return Qorm::AssetCollectionData();

    Qorm::AssetCollectionData collection;
    collection.setId(collectionId);
    collection.setUuid(QUuid(Database::Util::toString(values.at(0))));
    collection.setName(Database::Util::toString(values.at(1)));

    const QList<QueryRow> rows
        = queryRows(QStringLiteral("SELECT linked_asset_id, linked_asset_type, name FROM "
                                   "velmorant.asset_collection_links WHERE linked_collection_id = ?"),
            connection, 3, {collectionId});
    // A row that can't be converted is skipped with a warning; the remaining members are still
    // loaded.
    for (const QueryRow &row : rows) {
        const Maybe<Qorm::AssetCollectionMember> member = memberFromRow(row);
        if (member.isAbsent()) {
            qCWarning(lcLibrary) << "SQL::AssetCollection::getAssetCollection: incorrect number of values";
            continue;
        }
        collection.addMember(member.value());
    }
    return collection;
}

// Relies on the column order of the SELECT in getAssetCollection: asset id, type, name. A NULL
// asset id becomes 0, as toInt() gives 0 for a null variant.
Maybe<Qorm::AssetCollectionMember> AssetCollection::memberFromRow(const QVector<QVariant> &row)
{
    if (row.size() != 3)
        return Maybe<Qorm::AssetCollectionMember>();
    const int type = row.at(1).toInt();
    // Negative types are folded into the unknown type, others are cast as stored: -1 becomes
    // UnknownAssetType, while 2 stays 2.
    return Qorm::AssetCollectionMember(row.at(0).toInt(),
        Qorm::AssetDataType(type < 0 ? int(Qorm::UnknownAssetType) : type), Database::Util::toString(row.at(2)));
}

// Writes only what is marked: the name by an UPDATE, the members by replacing all their rows. A
// record without marks returns Unchanged before the connection is touched.
Database::Util::UpdateResult AssetCollection::updateAssetCollection(Qorm::AssetCollectionData &collection)
{
    if (!Database::Util::isValidDatabaseID(collection.id())) {
        qCWarning(lcLibrary) << "SQL::AssetCollection::updateAssetCollection: can't update if there is no database id";
        return Database::Util::UpdateFailed;
    }
    if (collection.dirty().isEmpty())
        return Database::Util::Unchanged;

    const bool nameDirty = collection.isDirty(Qorm::AssetCollectionName);
    const bool membersDirty = collection.isDirty(Qorm::AssetCollectionMembers);
    if (nameDirty || membersDirty) {
        // The member rows are deleted before they are written again: a failed insert must take
        // the delete back with it, or the collection would lose members and report success. A
        // transaction needs an open connection.
        Database::Connection::instance(connection)->openIfNecessary();
        Database::Transaction transaction(connection);
        if (!transaction.isValid()) {
            qCWarning(lcLibrary) << "SQL::AssetCollection::updateAssetCollection: can't begin a transaction";
            return Database::Util::UpdateFailed;
        }
        // Only UpdateFailed stops here; any other result goes on to the members.
        if (nameDirty
            && Database::Util::executeUpdateQuery(
                   QStringLiteral("UPDATE velmorant.asset_collections SET name=? WHERE collection_id=?"), connection,
                   {collection.name(), collection.id()})
                == Database::Util::UpdateFailed) {
            qCWarning(lcLibrary) << "failed to exec asset collection update query";
            return Database::Util::UpdateFailed;
        }
        // There is no comparison with the stored rows. If the table holds A and B and the record
        // holds B and C, both rows are deleted, then B and C are inserted. An emptied member list
        // ends with the delete alone.
        if (membersDirty) {
            if (!Database::Util::executeDeleteQuery(
                    QStringLiteral("DELETE FROM velmorant.asset_collection_links WHERE linked_collection_id=?"),
                    connection, {collection.id()})) {
                qCWarning(lcLibrary) << "failed to delete old members during asset collection update query";
                return Database::Util::UpdateFailed;
            }
            for (const Qorm::AssetCollectionMember &member : collection.members()) {
                if (!createAssetCollectionMember(collection.id(), member)) {
                    qCWarning(lcLibrary) << "failed to write members during asset collection update query";
                    return Database::Util::UpdateFailed;
                }
            }
        }
        if (!transaction.commit()) {
            qCWarning(lcLibrary) << "SQL::AssetCollection::updateAssetCollection: failed to commit the update";
            return Database::Util::UpdateFailed;
        }
    }
    // Reached only when no step failed, so after a failure the marks are still there and a
    // repeated call writes the same parts again.
    collection.clearDirty();
    return Database::Util::Updated;
}

bool AssetCollection::deleteAssetCollection(Qorm::AssetCollectionData &collection)
{
    if (!Database::Util::isValidDatabaseID(collection.id())) {
        qCWarning(lcLibrary) << "SQL::AssetCollection::deleteAssetCollection: can't delete if we have no database id";
        return false;
    }
    // Member rows left behind would still list their assets as members of a collection that is
    // gone.
    Database::Connection::instance(connection)->openIfNecessary();
    Database::Transaction transaction(connection);
    if (!transaction.isValid()) {
        qCWarning(lcLibrary) << "SQL::AssetCollection::deleteAssetCollection: can't begin a transaction";
        return false;
    }
    // The second delete runs only if the first succeeded, and a failure of either returns without
    // a commit, which keeps both the links and the collection row. The passed record is not
    // changed.
    if (!Database::Util::executeDeleteQuery(
            QStringLiteral("DELETE FROM velmorant.asset_collection_links WHERE linked_collection_id=?"), connection,
            {collection.id()})
        || !Database::Util::executeDeleteQuery(
            QStringLiteral("DELETE FROM velmorant.asset_collections WHERE collection_id=?"), connection,
            {collection.id()}))
        return false;
    return transaction.commit();
}

QList<Qorm::AssetCollectionData> AssetCollection::getAssetCollectionsOfAsset(int assetId)
{
    QList<Qorm::AssetCollectionData> collections;
    if (!Database::Util::isValidDatabaseID(assetId))
        return collections;
    // An asset may be linked more than once to the same collection; without DISTINCT that
    // collection would be returned once per link.
    const QList<int> ids = queryIntList(
        QStringLiteral(
            "SELECT DISTINCT linked_collection_id FROM velmorant.asset_collection_links WHERE linked_asset_id = ?"),
        connection, {assetId});
    // Each id is loaded in full with its own queries: three collections found cost one query for
    // the ids and two more for each, seven in total.
    for (const int id : ids)
        collections.append(getAssetCollection(id));
    return collections;
}

int AssetCollection::databaseIdFromUuid(const QUuid &uuid)
{
    // The UUID is bound in the same stripped form that createAssetCollection stores; text in
    // another form would not match the column.
    return querySingleInt(
        QStringLiteral("SELECT collection_id FROM velmorant.asset_collections WHERE collection_uuid=?"), connection,
        {uuidToStrippedString(uuid)});
}

} // namespace SQL
