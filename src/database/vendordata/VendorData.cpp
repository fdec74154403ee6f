/*
 * Keeps vendor data rows in the database and links them to assets, projects or folders. Shared
 * helpers take an Owner, which says which link table, column and connection a statement uses, and
 * the public methods mostly choose an Owner and pass their own name for the log. Reading goes from
 * link rows to ids and then to get, which turns one row into a record through fromRow. Writing
 * goes through create and insertLink, while deletions of items meet in remove, which clears the
 * links before the row. Steps that belong together run inside a Database::Transaction, and these
 * nest: replaceFor holds one around the deletion and the creation, which open their own.
 */
#include "database/vendordata/VendorData.h"
#include "LibraryLogging.h"

#include "database/core/DatabaseUtil.h"
#include "database/core/QueryHelpers.h"
#include "database/core/Transaction.h"
#include "util/json/JSON.h"

#include <QDebug>
#include <QSqlQuery>

namespace SQL {

namespace {

const QString gVelmorant = QStringLiteral("velmorant");
const QString gBins = QStringLiteral("qorm_bins");

// The order is a contract: storedColumns, the values bound in create and the index in fromRow all
// walk this list. A field added here also needs a case in databaseFieldName, toDBValue and
// fromDBValue. The id is left out because the insert hands it back and fromRow gets it as an
// argument.
const QList<Qorm::VendorDataField> gStoredFields = {Qorm::VendorDataVendor, Qorm::VendorDataKey, Qorm::VendorDataValue,
    Qorm::VendorDataFirstSeen, Qorm::VendorDataLastSeen};

// One kind of owner: its link table, the column naming the owner and the connection of its schema.
struct Owner
{
    // Table and column are put into the statement text, since SQL can't bind names. They come from
    // the three constants below, never from a caller; ids are bound.
    QString table;
    QString column;
    QString connection;
    const char *linkName; // the link function, for its messages
};

const Owner gAssets = {QStringLiteral("velmorant.link_assets_vendor_data"), QStringLiteral("asset_id"), gVelmorant,
    "SQL::VendorData::linkToAsset"};
const Owner gProjects = {QStringLiteral("qorm_bins.link_projects_vendor_data"), QStringLiteral("project_id"), gBins,
    "SQL::VendorData::linkToProject"};
const Owner gFolders = {QStringLiteral("qorm_bins.link_user_folders_vendor_data"), QStringLiteral("folder_id"), gBins,
    "SQL::VendorData::linkToFolder"};

// With "," this gives vendor_name,item_key,json_value,first_seen,last_seen, the order in which get
// reads the values back.
QString storedColumns(const QString &separator)
{
    QStringList names;
    for (Qorm::VendorDataField field : gStoredFields)
        names << VendorData::databaseFieldName(field);
    return names.join(separator);
}

// The ids of the items linked to an owner; ok tells a failed statement from an owner without
// items.
QList<int> linkedIds(const Owner &owner, int ownerId, bool &ok)
{
    QList<int> ids;
    // For gAssets and owner 7 the statement is SELECT vendor_data_id FROM
    // velmorant.link_assets_vendor_data WHERE( asset_id=? ) with 7 bound.
    QSqlQuery rows = Database::Util::executeQuery(
        QStringLiteral("SELECT vendor_data_id FROM %1 WHERE( %2=? )").arg(owner.table, owner.column), owner.connection,
        {ownerId}, &ok);
    if (!ok)
        return ids;
    while (rows.next())
        ids << rows.value(0).toInt();
    return ids;
}

// The answer is true for a bad id, so callers leave at once when it holds. The function name is
// logged to show which public method was given the id.
bool refuseId(const char *function, int id)
{
    if (Database::Util::isValidDatabaseID(id))
        return false;
    qCWarning(lcLibrary) << function << "refused: invalid id" << id;
    return true;
}

// Deletes the links of one item to owners of one kind; name is the function's.
bool removeLinksOfItem(const Owner &owner, int id, const QString &name)
{
    // The name comes without the class prefix, which the message text adds; passing a full name
    // here would print the prefix twice.
    if (!Database::Util::isValidDatabaseID(id)) {
        qCWarning(lcLibrary).noquote() << QStringLiteral("SQL::VendorData::%1 refused: invalid id").arg(name) << id;
        return false;
    }
    const bool removed = Database::Util::executeDeleteQuery(
        QStringLiteral("DELETE FROM %1 WHERE( vendor_data_id=? )").arg(owner.table), owner.connection, {id});
    if (!removed)
        qCWarning(lcLibrary).noquote() << QStringLiteral("Failed to remove vendor data from database (%1)").arg(name);
    return removed;
}

// Inserts the link of an item known to exist; nothing when it is linked already.
bool insertLink(const Owner &owner, int id, int ownerId)
{
    bool ok = false;
    // Relies on the caller for the item's existence and for usable ids: linkTo checks them, and
    // createFor has just inserted the row. A failed read must stop here, because an empty list
    // would otherwise pass for an owner without links.
    const QList<int> linked = linkedIds(owner, ownerId, ok);
    if (!ok) {
        qCWarning(lcLibrary) << owner.linkName << "failed to read the links of" << ownerId;
        return false;
    }
    // Linking the same pair again ends here with true and leaves the one row as it is.
    if (linked.contains(id))
        return true;
    // The bound values follow the column list, item first and owner second. Both are plain
    // integers, so a swapped pair would be stored without an error.
    const bool inserted = Database::Util::executeInsertQuery(
        QStringLiteral("INSERT INTO %1 (vendor_data_id, %2) VALUES (?, ?)").arg(owner.table, owner.column),
        owner.connection, {id, ownerId});
    if (!inserted)
        qCWarning(lcLibrary) << owner.linkName << "failed to execute insert query";
    return inserted;
}

// Both ids are tested before a statement runs, then the item's row is looked up, then the link is
// written. The owner's own row is not looked up, so the caller answers for its existence.
bool linkTo(const Owner &owner, int id, int ownerId)
{
    if (refuseId(owner.linkName, id) || refuseId(owner.linkName, ownerId))
        return false;
    // A link to an item without a row would point at nothing.
    if (!Database::Util::isValidDatabaseID(
            QStringLiteral("velmorant"), QStringLiteral("vendor_data"), QStringLiteral("id"), id)) {
        qCWarning(lcLibrary) << owner.linkName << "refused: no vendor data" << id;
        return false;
    }
    return insertLink(owner, id, ownerId);
}

QList<int> linkIds(const Owner &owner, int ownerId, const char *function)
{
    if (refuseId(function, ownerId))
        return {};
    bool ok = false;
    // The ok flag is dropped, so a failed read looks like an owner without items. That is enough
    // for reading; the functions that delete call linkedIds themselves to tell the two apart.
    return linkedIds(owner, ownerId, ok);
}

// Runs one select for the links and one for each linked id, so three linked items take four
// statements. The result has as many entries as there are links.
QList<Qorm::VendorData> itemsOf(const Owner &owner, int ownerId, const char *function)
{
    QList<Qorm::VendorData> items;
    for (int id : linkIds(owner, ownerId, function))
        items << VendorData::get(id);
    return items;
}

// Deletes the items linked to an owner, each with all its links, in one transaction.
bool removeItemsOf(const Owner &owner, int ownerId, const char *function)
{
    if (refuseId(function, ownerId))
        return false;
    // The returns below leave without commit, which undoes the items already deleted. If the
    // second of three removals fails, the first item is back as well.
    Database::Transaction transaction(owner.connection);
    if (!transaction.isValid()) {
        qCWarning(lcLibrary) << function << "can't begin a transaction";
        return false;
    }
    bool ok = false;
    // The ids are collected in full before the first deletion, since remove also deletes the link
    // rows they are read from.
    const QList<int> ids = linkedIds(owner, ownerId, ok);
    if (!ok) {
        qCWarning(lcLibrary) << function << "failed to read the vendor data of" << ownerId;
        return false;
    }
    for (int id : ids) {
        if (!VendorData::remove(id))
            return false;
    }
    return transaction.commit();
}

// Deletes an owner's links, then the items that were linked to it, in one transaction.
bool removeLinksOfOwner(const Owner &owner, int ownerId, const QString &name)
{
    if (!Database::Util::isValidDatabaseID(ownerId)) {
        qCWarning(lcLibrary).noquote() << QStringLiteral("SQL::VendorData::%1 refused: invalid id").arg(name)
                                       << ownerId;
        return false;
    }
    Database::Transaction transaction(owner.connection);
    if (!transaction.isValid()) {
        qCWarning(lcLibrary) << name << "can't begin a transaction";
        return false;
    }
    bool ok = false;
    // Has to come before the links are deleted: afterwards nothing in the database tells which
    // items belonged to this owner.
    const QList<int> ids = linkedIds(owner, ownerId, ok);
    if (!ok) {
        qCWarning(lcLibrary).noquote() << QStringLiteral("Failed to remove vendor data from database (%1)").arg(name);
        return false;
    }
    // An unexpected count is logged but does not stop the deletion. With the ids 4 and 9 the
    // warning shows 2, and both items go.
    if (ids.isEmpty())
        qCWarning(lcLibrary).noquote() << QStringLiteral("%1: no vendor data id was found").arg(name);
    else if (ids.size() > 1)
        qCWarning(lcLibrary).noquote()
            << QStringLiteral("%1: found this many links when there should be one:").arg(name) << ids.size();
    if (!Database::Util::executeDeleteQuery(
            QStringLiteral("DELETE FROM %1 WHERE( %2=? )").arg(owner.table, owner.column), owner.connection,
            {ownerId})) {
        qCWarning(lcLibrary).noquote() << QStringLiteral("Failed to remove vendor data from database (%1)").arg(name);
        return false;
    }
    // The owner's own links are gone by now, but remove still clears all three link tables,
    // because an item may be linked to further owners.
    for (int id : ids) {
        if (!VendorData::remove(id))
            return false;
    }
    return transaction.commit();
}

// The ownerId repeats one of the three ids so that it can be tested by itself. Without the test,
// an asset id of 0 with -1 for the others would make createFor store the items without a link and
// report success.
bool createForOwner(
    const char *function, int ownerId, int assetId, int projectId, int folderId, const QList<Qorm::VendorData> &list)
{
    if (refuseId(function, ownerId))
        return false;
    return VendorData::createFor(assetId, projectId, folderId, list);
}

using CreateForOwner = bool (*)(int, QList<Qorm::VendorData>);

bool replaceFor(const Owner &owner, int ownerId, const QList<Qorm::VendorData> &list, CreateForOwner createFor,
    const char *function)
{
    if (refuseId(function, ownerId))
        return false;
    // Spans the deletion and the creation. Both commit transactions of their own inside it, but
    // their work lasts only if this one commits too, so a failed creation brings the old items
    // back.
    Database::Transaction transaction(owner.connection);
    if (!transaction.isValid()) {
        qCWarning(lcLibrary) << function << "can't begin a transaction";
        return false;
    }
    if (!removeItemsOf(owner, ownerId, function))
        return false;
    // An empty list succeeds here without a statement, so replacing with nothing just deletes the
    // owner's items. Otherwise the items are new rows with new ids, even where vendor and key are
    // the same as before.
    if (!createFor(ownerId, list)) {
        qCWarning(lcLibrary) << function << "failed: the old vendor data are kept";
        return false;
    }
    return transaction.commit();
}

} // namespace

QString VendorData::databaseFieldName(Qorm::VendorDataField field)
{
    // There is no default case, so a compiler that checks switches over enums can point at a field
    // added without a column. A number outside the enum falls through to the warning.
    switch (field) {
    case Qorm::VendorDataDatabaseId:
        return QStringLiteral("id");
    case Qorm::VendorDataVendor:
        return QStringLiteral("vendor_name");
    case Qorm::VendorDataKey:
        return QStringLiteral("item_key");
    case Qorm::VendorDataValue:
        return QStringLiteral("json_value");
    case Qorm::VendorDataFirstSeen:
        return QStringLiteral("first_seen");
    case Qorm::VendorDataLastSeen:
        return QStringLiteral("last_seen");
    }
    qCWarning(lcLibrary) << "SQL::VendorData::databaseFieldName Do not know field name for" << int(field);
    return QString();
}

QVariant VendorData::toDBValue(const Qorm::VendorData &data, Qorm::VendorDataField field)
{
    switch (field) {
    case Qorm::VendorDataVendor:
        return data.vendor();
    case Qorm::VendorDataKey:
        return data.key();
    case Qorm::VendorDataValue:
        return JSON::VariantToJSON(data.value());
    case Qorm::VendorDataFirstSeen:
        return Database::Util::dateToDatabaseValue(data.firstSeen());
    case Qorm::VendorDataLastSeen:
        return Database::Util::dateToDatabaseValue(data.lastSeen());
    // The id shares the warning with unknown numbers, as create receives it from the insert and
    // has no reason to bind it.
    case Qorm::VendorDataDatabaseId:
        break;
    }
    qCWarning(lcLibrary) << "SQL::VendorData::toDBValue Cannot convert to database value" << int(field);
    return QVariant();
}

bool VendorData::fromDBValue(Qorm::VendorData &data, Qorm::VendorDataField field, const QVariant &value)
{
    switch (field) {
    case Qorm::VendorDataVendor:
        data.setVendor(Database::Util::toString(value));
        return true;
    case Qorm::VendorDataKey:
        data.setKey(Database::Util::toString(value));
        return true;
    case Qorm::VendorDataValue:
        // NULL is no value; JSON text reads back to the value that was stored.
        data.setValue(value.isNull() ? QVariant() : JSON::JSONToVariant(value.toByteArray()));
        return true;
    case Qorm::VendorDataFirstSeen:
        data.setFirstSeen(Database::Util::fromDatabaseDate(value.toDateTime()));
        return true;
    case Qorm::VendorDataLastSeen:
        data.setLastSeen(Database::Util::fromDatabaseDate(value.toDateTime()));
        return true;
    case Qorm::VendorDataDatabaseId:
        break;
    }
    // The record is left as it was when false is returned.
    qCWarning(lcLibrary) << "SQL::VendorData::fromDBValue Cannot convert from database value" << int(field);
    return false;
}

Qorm::VendorData VendorData::fromRow(int id, const QList<QVariant> &row)
{
    Qorm::VendorData data;
    // The loop below reads row.at(i) for every stored field, so a shorter row would be read past
    // its end. Positions count, not names: row 0 is the vendor and row 2 the JSON value.
    if (row.size() != gStoredFields.size())
        return data;
    data.setDatabaseID(id);
    for (int i = 0; i < gStoredFields.size(); ++i)
        fromDBValue(data, gStoredFields.at(i), row.at(i));
    // Has to follow the setters, whose marks would otherwise make a record fresh from the database
    // look edited.
    data.clearDirty();
    return data;
}

int VendorData::getIDFor(const QString &vendor, const QString &key)
{
    // Each of the two conditions takes its text twice, hence four bound values for two arguments.
    // They must stay in the order of the conditions, vendor first.
    return querySingleInt(QStringLiteral("SELECT id FROM velmorant.vendor_data WHERE %1 AND %2")
                              .arg(Database::Util::exactlyEquals(QStringLiteral("vendor_name")),
                                  Database::Util::exactlyEquals(QStringLiteral("item_key"))),
        gVelmorant, {vendor, vendor, key, key});
}

Qorm::VendorData VendorData::get(const QString &vendor, const QString &key)
{
    const int id = getIDFor(vendor, key);
    // An unknown pair is an ordinary answer, so it returns here, before get(int) would log the -1
    // as an invalid id.
    if (!Database::Util::isValidDatabaseID(id))
        return {};
    return get(id);
}

Qorm::VendorData VendorData::get(int id)
{
    if (refuseId("SQL::VendorData::get", id))
        return {};
    const QList<QVariant> row = Database::Util::executeMultiColumnSelectQuery(
        QStringLiteral("SELECT %1 FROM velmorant.vendor_data WHERE id = ?").arg(storedColumns(QStringLiteral(","))),
        gVelmorant, gStoredFields.size(), {id});
    // An id without a row ends here too, so this warning can simply mean that the item doesn't
    // exist.
    if (row.size() != gStoredFields.size()) {
        qCWarning(lcLibrary) << "SQL::VendorData::get: incorrect number of values";
        return {};
    }
    return fromRow(id, row);
}

bool VendorData::create(Qorm::VendorData &data)
{
    QList<QVariant> values;
    for (Qorm::VendorDataField field : gStoredFields)
        values << toDBValue(data, field);
    // Starts out invalid, so an insert that reports success without filling in an id still fails
    // the second test below. The record gets its id only after both tests have passed.
    int id = -1;
    if (!Database::Util::executeInsertQuery(
            QStringLiteral("INSERT INTO velmorant.vendor_data (%1) VALUES (%2)")
                .arg(storedColumns(QStringLiteral(", ")), Database::Util::positionalBindingString(values.size())),
            gVelmorant, values, &id)
        || !Database::Util::isValidDatabaseID(id)) {
        qCWarning(lcLibrary) << "failed to execute insert query";
        return false;
    }
    data.setDatabaseID(id);
    return true;
}

bool VendorData::remove(int id)
{
    if (refuseId("SQL::VendorData::remove", id))
        return false;
    Database::Transaction transaction(gVelmorant);
    if (!transaction.isValid()) {
        qCWarning(lcLibrary) << "SQL::VendorData::remove can't begin a transaction";
        return false;
    }
    // Links go first and the item row last, so at no step does a link point at a deleted item. The
    // chain stops at the first failure, and the missing commit undoes what came before it.
    if (!removeUserFolderLinks(id) || !removeProjectLinks(id) || !removeAssetLinks(id)
        || !Database::Util::executeDeleteQuery(
            QStringLiteral("DELETE FROM velmorant.vendor_data WHERE( id=? )"), gVelmorant, {id})) {
        qCWarning(lcLibrary) << "Failed to remove vendor data from database";
        return false;
    }
    return transaction.commit();
}

bool VendorData::removeAll(const QList<Qorm::VendorData> &list)
{
    if (list.isEmpty())
        return true;
    Database::Transaction transaction(gVelmorant);
    if (!transaction.isValid()) {
        qCWarning(lcLibrary) << "SQL::VendorData::removeAll can't begin a transaction";
        return false;
    }
    // A record that was never stored has the id -1, which remove refuses. In a list of three with
    // such a record at the end, the first two deletions are undone.
    for (const Qorm::VendorData &data : list) {
        if (!remove(data.databaseID()))
            return false;
    }
    return transaction.commit();
}

bool VendorData::removeProjectLinks(int id)
{
    return removeLinksOfItem(gProjects, id, QStringLiteral("removeProjectLinks"));
}

bool VendorData::removeUserFolderLinks(int id)
{
    return removeLinksOfItem(gFolders, id, QStringLiteral("removeUserFolderLinks"));
}

bool VendorData::removeAssetLinks(int id)
{
    return removeLinksOfItem(gAssets, id, QStringLiteral("removeAssetLinks"));
}

bool VendorData::removeAllLinksTo(int id)
{
    if (refuseId("SQL::VendorData::removeAllLinksTo", id))
        return false;
    Database::Transaction transaction(gVelmorant);
    if (!transaction.isValid()) {
        qCWarning(lcLibrary) << "SQL::VendorData::removeAllLinksTo can't begin a transaction";
        return false;
    }
    // The same three steps as in remove, without the deletion of the item's own row.
    if (!removeUserFolderLinks(id) || !removeProjectLinks(id) || !removeAssetLinks(id))
        return false;
    return transaction.commit();
}

// Takes a folder's id and deletes the linked items too. To unlink one item and keep it,
// removeUserFolderLinks is the method, which takes the item's id.
bool VendorData::removeLinksforUserFolder(int folderId)
{
    return removeLinksOfOwner(gFolders, folderId, QStringLiteral("removeLinksforUserFolder"));
}

bool VendorData::removeLinksforAsset(int assetId)
{
    return removeLinksOfOwner(gAssets, assetId, QStringLiteral("removeLinksforAsset"));
}

QList<int> VendorData::getAssetLinkIDs(int assetId)
{
    return linkIds(gAssets, assetId, "SQL::VendorData::getAssetLinkIDs");
}

QList<int> VendorData::getProjectLinkIDs(int projectId)
{
    return linkIds(gProjects, projectId, "SQL::VendorData::getProjectLinkIDs");
}

QList<int> VendorData::getFolderLinkIDs(int folderId)
{
    return linkIds(gFolders, folderId, "SQL::VendorData::getFolderLinkIDs");
}

bool VendorData::linkToAsset(int id, int assetId)
{
    return linkTo(gAssets, id, assetId);
}

bool VendorData::linkToProject(int id, int projectId)
{
    return linkTo(gProjects, id, projectId);
}

bool VendorData::linkToFolder(int id, int folderId)
{
    return linkTo(gFolders, id, folderId);
}

QList<Qorm::VendorData> VendorData::forAsset(int assetId)
{
    return itemsOf(gAssets, assetId, "SQL::VendorData::forAsset");
}

QList<Qorm::VendorData> VendorData::forProject(int projectId)
{
    return itemsOf(gProjects, projectId, "SQL::VendorData::forProject");
}

QList<Qorm::VendorData> VendorData::forFolder(int folderId)
{
    return itemsOf(gFolders, folderId, "SQL::VendorData::forFolder");
}

bool VendorData::createFor(int assetId, int projectId, int folderId, QList<Qorm::VendorData> list)
{
    if (list.isEmpty())
        return true;
    // The first positive id wins and the rest are ignored: asset 12 with project 5 links to asset
    // 12 only.
    const Owner *owner = assetId > 0 ? &gAssets : projectId > 0 ? &gProjects : folderId > 0 ? &gFolders : nullptr;
    // Must test the ids in the same order as the line above, or an id of one kind would be written
    // to another kind's link table.
    const int ownerId = assetId > 0 ? assetId : projectId > 0 ? projectId : folderId;
    // Rolled back unless every item is stored and linked.
    Database::Transaction transaction(gVelmorant);
    if (!transaction.isValid()) {
        qCWarning(lcLibrary) << "SQL::VendorData::createFor can't begin a transaction";
        return false;
    }
    // Loops by reference because create writes the new id into the record, and the link below
    // reads it from there.
    for (Qorm::VendorData &data : list) {
        if (!create(data)) {
            qCWarning(lcLibrary) << "Failed to create vendor data" << data;
            return false;
        }
        // Calls insertLink rather than linkTo, since the row was inserted a moment ago and needs
        // no lookup. Without an owner the item is stored unlinked.
        if (owner && !insertLink(*owner, data.databaseID(), ownerId))
            return false;
    }
    return transaction.commit();
}

// The -1 in the other two places keeps createFor from choosing another kind of owner; the two
// methods below do the same for theirs.
bool VendorData::createForAsset(int assetId, QList<Qorm::VendorData> list)
{
    return createForOwner("SQL::VendorData::createForAsset", assetId, assetId, -1, -1, list);
}

bool VendorData::createForProject(int projectId, QList<Qorm::VendorData> list)
{
    return createForOwner("SQL::VendorData::createForProject", projectId, -1, projectId, -1, list);
}

bool VendorData::createForFolder(int folderId, QList<Qorm::VendorData> list)
{
    return createForOwner("SQL::VendorData::createForFolder", folderId, -1, -1, folderId, list);
}

bool VendorData::removeForAsset(int assetId)
{
    return removeItemsOf(gAssets, assetId, "SQL::VendorData::removeForAsset");
}

bool VendorData::removeForProject(int projectId)
{
    return removeItemsOf(gProjects, projectId, "SQL::VendorData::removeForProject");
}

bool VendorData::removeForFolder(int folderId)
{
    return removeItemsOf(gFolders, folderId, "SQL::VendorData::removeForFolder");
}

// The owner constant and the create function must be of the same kind. A mixed pair would delete
// one owner's items and link the new ones to another.
bool VendorData::replaceForAsset(int assetId, const QList<Qorm::VendorData> &list)
{
    return replaceFor(gAssets, assetId, list, &VendorData::createForAsset, "SQL::VendorData::replaceForAsset");
}

bool VendorData::replaceForProject(int projectId, const QList<Qorm::VendorData> &list)
{
    return replaceFor(gProjects, projectId, list, &VendorData::createForProject, "SQL::VendorData::replaceForProject");
}

bool VendorData::replaceForFolder(int folderId, const QList<Qorm::VendorData> &list)
{
    return replaceFor(gFolders, folderId, list, &VendorData::createForFolder, "SQL::VendorData::replaceForFolder");
}

} // namespace SQL
