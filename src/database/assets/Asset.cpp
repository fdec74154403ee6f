/*
 * Stores, loads, changes and deletes asset records in velmorant.assets, together with their custom
 * values, vendor data and site link. Field lists and the two conversion functions map a record to
 * its row and back; the record's dirty marks decide what an update writes. Writes that span
 * several tables run in one transaction, and the record takes over the outcome only after the
 * commit. The rest answers id lookups and keeps the links between files, assets, clips and images.
 * Sequences are reached through a connection of their own.
 */
#include "database/assets/Asset.h"
#include "LibraryLogging.h"

#include "database/core/Connection.h"
#include "database/core/QueryHelpers.h"
#include "database/core/Transaction.h"
#include "database/custom/CustomMetaDataField.h"
#include "database/sites/Sites.h"
#include "database/vendordata/VendorData.h"
#include "util/uuid/Uuid.h"

#include <QDateTime>
#include <QDebug>
#include <QStringList>

#include <memory>

namespace SQL::Asset {

namespace {

const QString gConnection = QStringLiteral("velmorant");
const QString gBins = QStringLiteral("qorm_bins");

// The order sets both the column list and the bound values of the INSERT. AssetId is left out
// because the database assigns it, and vendor data because it goes through SQL::VendorData.
const QList<Qorm::AssetDataField> gInsertFields = {Qorm::AssetType, Qorm::AssetComments, Qorm::AssetThumbnail,
    Qorm::AssetUuid, Qorm::AssetLastModified, Qorm::AssetRevision, Qorm::AssetNleId, Qorm::AssetVersion,
    Qorm::AssetVersionCreationTime, Qorm::AssetVersionCollectionUuid};
// getAssetHelper decodes result value i with field i of this list, so the SELECT and the decoding
// must both use it. It is the insert list with AssetId in front.
const QList<Qorm::AssetDataField> gLoadFields = {Qorm::AssetId, Qorm::AssetType, Qorm::AssetComments,
    Qorm::AssetThumbnail, Qorm::AssetUuid, Qorm::AssetLastModified, Qorm::AssetRevision, Qorm::AssetNleId,
    Qorm::AssetVersion, Qorm::AssetVersionCreationTime, Qorm::AssetVersionCollectionUuid};

// Fields must have a column name: for AssetVendorData assetDatabaseFieldName gives an empty text,
// which would leave a gap in the SQL.
QString columnList(const QList<Qorm::AssetDataField> &fields, const QString &separator)
{
    QStringList columns;
    for (const Qorm::AssetDataField field : fields)
        columns << assetDatabaseFieldName(field);
    return columns.join(separator);
}

std::unique_ptr<Database::Transaction> beginTransaction(const char *function)
{
    // The result is null when no transaction could be opened; callers test it before they write.
    // They hold it until commit, as leaving early gives up what was written under it.
    return Database::beginTransaction(gConnection, function, lcLibrary);
}

bool commit(Database::Transaction &transaction, const char *function)
{
    return Database::commitTransaction(transaction, function, lcLibrary);
}

bool rowExists(const QString &statement, int id)
{
    // A failed query gives a negative number and so counts as no row; callers cannot tell the two
    // apart.
    return querySingleInt(statement, gConnection, {id}) > 0;
}

bool assetExists(int assetId)
{
    return rowExists(QStringLiteral("SELECT COUNT(*) FROM velmorant.assets WHERE asset_id = ?"), assetId);
}

// Folds one write's outcome into the result of several: any failure fails the whole.
void fold(Database::Util::UpdateResult &result, Database::Util::UpdateResult step)
{
    // A failure sticks, and Updated outranks Unchanged. The steps Unchanged, Updated, Unchanged
    // fold to Updated; a single UpdateFailed among them makes the whole UpdateFailed, whatever
    // follows.
    if (result == Database::Util::UpdateFailed || step == Database::Util::UpdateFailed)
        result = Database::Util::UpdateFailed;
    else if (step == Database::Util::Updated)
        result = Database::Util::Updated;
}

QUuid uuidFrom(const QVariant &value)
{
    // Text that is no UUID gives the null one; fromDBValue tests for that before setting anything.
    return QUuid(Database::Util::toString(value));
}

QVariant uuidOrNull(const QUuid &uuid)
{
    return uuid.isNull() ? QVariant(QVariant::String) : QVariant(uuidToStrippedString(uuid));
}

// The site the new asset is linked to: a site known by UUID alone is found or stored first.
// False when that failed; a site with neither id nor UUID gives an invalid site and no link.
bool resolveSite(Qorm::SiteData &site)
{
    // An id already names a stored site, and without a UUID there is nothing to search by. Both
    // count as success; the caller looks at isValid() to see whether there is a site to link.
    if (Database::Util::isValidDatabaseID(site.databaseId()) || site.uuid().isNull())
        return true;
    const Qorm::SiteData stored = SQL::Sites::getSite(site.uuid());
    if (stored.isValid()) {
        // The stored record replaces the given one whole, so its id is the one linked and its data
        // is what the asset receives.
        site = stored;
        return true;
    }
    // A site first met through an asset is stored as not local and detached from any earlier row.
    // createSite works on the caller's object, from which createAsset then reads the id to link.
    site.setIsLocal(false);
    site.detachFromDatabase();
    qCDebug(lcLibrary) << "adding site:" << site.label();
    return SQL::Sites::createSite(site);
}

} // namespace

// Maps a field to its column in velmorant.assets. The switch has no default, so a compiler can
// point out an enumerator that was added without a name.
QString assetDatabaseFieldName(Qorm::AssetDataField field)
{
    switch (field) {
    case Qorm::AssetId:
        return QStringLiteral("asset_id");
    case Qorm::AssetType:
        return QStringLiteral("asset_type");
    case Qorm::AssetComments:
        return QStringLiteral("comments");
    case Qorm::AssetThumbnail:
        return QStringLiteral("thumbnail");
    case Qorm::AssetUuid:
        return QStringLiteral("uuid");
    case Qorm::AssetLastModified:
        return QStringLiteral("last_modified");
    case Qorm::AssetRevision:
        return QStringLiteral("revision");
    case Qorm::AssetNleId:
        return QStringLiteral("nle_id");
    case Qorm::AssetVersion:
        return QStringLiteral("version");
    case Qorm::AssetVersionCreationTime:
        return QStringLiteral("version_creation_time");
    case Qorm::AssetVersionCollectionUuid:
        return QStringLiteral("version_collection_uuid");
    case Qorm::AssetVendorData:
        break;
    }
    // Reached for vendor data, which has no column here. The empty name must not get into a
    // statement.
    qCWarning(lcLibrary) << "Don't know field name for " << int(field);
    return QString();
}

// Gives the value to bind for one column. AssetId has none, because the INSERT leaves it to the
// database and the UPDATE uses it only in its WHERE clause.
QVariant toDBValue(const Qorm::AssetData &asset, Qorm::AssetDataField field)
{
    switch (field) {
    case Qorm::AssetType:
        return int(asset.assetType());
    case Qorm::AssetComments:
        return asset.comments();
    case Qorm::AssetThumbnail:
        return asset.thumbnailID();
    case Qorm::AssetUuid:
        return uuidToStrippedString(asset.uuid());
    case Qorm::AssetLastModified:
        return Database::Util::toDatabaseDate(asset.lastModified());
    case Qorm::AssetRevision:
        return asset.revision();
    case Qorm::AssetNleId:
        // An empty id is written as NULL, through a null QVariant that still carries its type.
        return asset.nleID().isEmpty() ? QVariant(QVariant::String) : QVariant(asset.nleID());
    case Qorm::AssetVersion:
        // A negative version means none and becomes NULL. On the way back NULL converts to 0,
        // which fromDBValue turns into -1 again.
        return asset.version() < 0 ? QVariant(QVariant::Int) : QVariant(asset.version());
    case Qorm::AssetVersionCreationTime:
        return Database::Util::dateToDatabaseValue(asset.versionCreationTime());
    case Qorm::AssetVersionCollectionUuid:
        return uuidOrNull(asset.versionCollectionUuid());
    case Qorm::AssetId:
    case Qorm::AssetVendorData:
        break;
    }
    qCWarning(lcLibrary) << "Can't convert to database value " << int(field);
    return QVariant();
}

// The reverse of toDBValue for a loaded value, with AssetId in addition. The setters mark the
// record dirty, so the loader has to clear the marks after the last field.
bool fromDBValue(Qorm::AssetData &asset, Qorm::AssetDataField field, const QVariant &value)
{
    switch (field) {
    case Qorm::AssetId:
        asset.setAssetID(value.toInt());
        return true;
    case Qorm::AssetType: {
        const int type = value.toInt();
        // NULL and numbers below 1 become UnknownAssetType; from 1 upwards the number is cast as
        // it is.
        asset.setAssetDataType(Qorm::AssetDataType(type < 1 ? int(Qorm::UnknownAssetType) : type));
        return true;
    }
    case Qorm::AssetComments:
        asset.setComments(Database::Util::toString(value));
        return true;
    case Qorm::AssetThumbnail:
        asset.setThumbnailID(Database::Util::toString(value));
        return true;
    case Qorm::AssetUuid: {
        const QUuid uuid = uuidFrom(value);
        // A NULL or unreadable column leaves the uuid of the record untouched instead of setting a
        // null one.
        if (!uuid.isNull())
            asset.setUuid(uuid);
        return true;
    }
    case Qorm::AssetLastModified:
        asset.setLastModified(Database::Util::fromDatabaseDate(value.toDateTime()));
        return true;
    case Qorm::AssetRevision: {
        const int revision = value.toInt();
        // NULL or 0 becomes -1, a value that createAsset takes as not set and replaces with 1.
        asset.setRevision(revision < 1 ? -1 : revision);
        return true;
    }
    case Qorm::AssetNleId:
        asset.setNleId(Database::Util::toString(value));
        return true;
    case Qorm::AssetVersion: {
        const int version = value.toInt();
        // The same rule as for the revision: a stored 3 stays 3, while NULL, read as 0, becomes
        // -1.
        asset.setVersion(version < 1 ? -1 : version);
        return true;
    }
    case Qorm::AssetVersionCreationTime:
        asset.setVersionCreationTime(Database::Util::fromDatabaseDate(value.toDateTime()));
        return true;
    case Qorm::AssetVersionCollectionUuid: {
        const QUuid uuid = uuidFrom(value);
        if (!uuid.isNull())
            asset.setVersionCollectionUuid(uuid);
        return true;
    }
    case Qorm::AssetVendorData:
        break;
    }
    qCWarning(lcLibrary) << "Can't convert from database value " << int(field);
    return false;
}

// Inserts the row, then writes custom values, site link and vendor data under the new id, all in
// one transaction. The record's id is restored on failure; its site, vendor data and dirty marks
// change only once the commit has succeeded.
bool createAsset(Qorm::AssetData &asset)
{
    // Defaults, without marks.
    if (asset.uuid().isNull()) {
        asset.setUuid(createRandomUuid());
        asset.clearDirty(Qorm::AssetUuid);
    }
    if (asset.revision() < 1) {
        // Setting the default would mark the field. The mark is removed only if it was not there
        // before, so that one set by the caller survives a failed save.
        const bool marked = asset.isDirty(Qorm::AssetRevision);
        asset.setRevision(1);
        if (!marked)
            asset.clearDirty(Qorm::AssetRevision);
    }
    if (!asset.lastModified().isValid()) {
        const bool marked = asset.isDirty(Qorm::AssetLastModified);
        asset.setLastModified(QDateTime::currentDateTimeUtc());
        if (!marked)
            asset.clearDirty(Qorm::AssetLastModified);
    }

    // Covers each write below. A return before commit() drops the asset row along with whatever
    // was added to it.
    const auto transaction = beginTransaction("SQL::Asset::createAsset:");
    if (!transaction)
        return false;

    QStringList placeholders;
    QList<QVariant> values;
    // One pass builds placeholders and values in the order columnList uses for the names; the ten
    // fields give ten question marks and ten values.
    for (const Qorm::AssetDataField field : gInsertFields) {
        placeholders << QStringLiteral("?");
        values << toDBValue(asset, field);
    }
    int id = -1;
    if (!Database::Util::executeInsertQuery(
            QStringLiteral("INSERT INTO velmorant.assets (%1) VALUES (%2)")
                .arg(columnList(gInsertFields, QStringLiteral(", ")), placeholders.join(QStringLiteral(", "))),
            gConnection, values, &id)
        || !Database::Util::isValidDatabaseID(id)) {
        qCWarning(lcLibrary) << "failed to exec meta data insert query";
        return false;
    }

    // The rest is written under the new id; a failure takes the row back with it and leaves the
    // record as it came.
    const int previousId = asset.assetID();
    // Set already at this point because updateCustomMetadata takes the asset id from the record.
    asset.setAssetID(id);
    // Used by the steps between insert and commit: logs, puts the old id back and returns false,
    // so that each of them can fail in one line.
    const auto fail = [&asset, previousId](const char *what) {
        qCWarning(lcLibrary) << "SQL::Asset::createAsset:" << what;
        asset.setAssetID(previousId);
        return false;
    };
    // The row for the custom values has to be there before updateCustomMetadata fills it.
    if (SQL::CustomMetaDataField::ensureCustomFieldEntryExistsForAsset(id) == Database::Util::UpdateFailed)
        return fail("failed to make the custom value row");
    // With false all custom values are written, marked or not, since the new asset has none stored
    // yet.
    if (updateCustomMetadata(asset, false) == Database::Util::UpdateFailed)
        return fail("failed to write the custom values");

    // A copy, because resolveSite may replace or change it; the asset keeps its own site data if a
    // later step fails.
    Qorm::SiteData site = asset.siteData();
    if (!resolveSite(site))
        return fail("failed to store the site");
    const bool linkSite = site.isValid();
    // linkToSite checks that the asset row exists. It finds the uncommitted one because it uses
    // the same connection.
    if (linkSite && !linkToSite(id, site.databaseId()))
        return fail("failed to link the site");

    const QList<Qorm::VendorData> vendorData = asset.vendorData();
    if (!vendorData.isEmpty() && !SQL::VendorData::createForAsset(id, vendorData))
        return fail("failed to store the vendor data");
    // Read back so that the record ends up with the entries as stored. This happens before the
    // commit, while an early return can still undo the insert.
    const QList<Qorm::VendorData> storedVendorData = vendorData.isEmpty() ? vendorData : SQL::VendorData::forAsset(id);

    if (!commit(*transaction, "SQL::Asset::createAsset:")) {
        asset.setAssetID(previousId);
        return false;
    }
    // From here on the data is committed, and the record may follow it. The site is handed over as
    // not local, as in getAssetHelper.
    if (linkSite) {
        site.setIsLocal(false);
        asset.setSiteData(site);
    }
    if (!vendorData.isEmpty())
        asset.setVendorData(storedVendorData);
    asset.clearDirty();
    return true;
}

// Writes what is marked dirty: columns in one UPDATE, then custom values, then vendor data, in one
// transaction. With writeRevisionFields, marked revision and time are written as the record has
// them; without it, updateRevision supplies the revision instead. After a failure the marks
// remain, so the call can be repeated.
Database::Util::UpdateResult updateAsset(Qorm::AssetData &asset, bool writeRevisionFields)
{
    const int id = asset.assetID();
    if (!Database::Util::isValidDatabaseID(id)) {
        qCWarning(lcLibrary) << "SQL::Asset::updateAsset - no asset id - can't update fields";
        return Database::Util::UpdateFailed;
    }

    QStringList assignments;
    QList<QVariant> values;
    bool revisionMarked = false;
    for (const int number : asset.dirty()) {
        const auto field = Qorm::AssetDataField(number);
        // AssetId belongs in the WHERE clause, and numbers from AssetVendorData upwards are no
        // columns of this row. Vendor data is handled further down through its own mark.
        if (field == Qorm::AssetId || number == 2 || number >= Qorm::AssetVendorData)
            continue;
        // The record's own values are not written here, but the mark is remembered, so that
        // touching only these fields still leads to updateRevision.
        if ((field == Qorm::AssetLastModified || field == Qorm::AssetRevision) && !writeRevisionFields) {
            revisionMarked = true;
            continue;
        }
        assignments << assetDatabaseFieldName(field) + QStringLiteral("=?");
        values << toDBValue(asset, field);
    }
    const bool vendorDataMarked = asset.isDirty(Qorm::AssetVendorData);
    // Ends before a transaction is opened when nothing is marked. Custom fields are asked
    // separately, as they have marks of their own.
    if (assignments.isEmpty() && !revisionMarked && !vendorDataMarked && !asset.hasDirtyCustomFields())
        return Database::Util::Unchanged;

    const auto transaction = beginTransaction("SQL::Asset::updateAsset:");
    if (!transaction)
        return Database::Util::UpdateFailed;

    Database::Util::UpdateResult result = Database::Util::Unchanged;
    if (!assignments.isEmpty()) {
        // The id goes last, for the placeholder after the assignments. With only the comments
        // marked, the statement is SET comments=? and the values are the comments and the id.
        values << id;
        result = Database::Util::executeUpdateQuery(QStringLiteral("UPDATE velmorant.assets SET %1 WHERE ( asset_id=?)")
                                                        .arg(assignments.join(QStringLiteral(", "))),
            gConnection, values);
        if (result == Database::Util::UpdateFailed) {
            qCWarning(lcLibrary) << "SQL::Asset::updateAsset: failed to update the asset row" << id;
            return Database::Util::UpdateFailed;
        }
    }
    // Custom values and vendor data of an asset without row would be written for nothing.
    if (result != Database::Util::Updated && !assetExists(id)) {
        qCWarning(lcLibrary) << "SQL::Asset::updateAsset: no asset has the id" << id;
        return Database::Util::UpdateFailed;
    }

    // Only marked custom fields are written, unlike in createAsset. It asks for a transaction of
    // its own while this one is open.
    const Database::Util::UpdateResult custom = updateCustomMetadata(asset, true);
    if (custom == Database::Util::UpdateFailed) {
        qCWarning(lcLibrary) << "SQL::Asset::updateAsset: failed to write the custom values of" << id;
        return Database::Util::UpdateFailed;
    }
    // A changed custom value alone is thereby enough to report Updated and to call for a new
    // revision below.
    fold(result, custom);

    // The whole stored list is replaced by the one in the record, so an empty list in the record
    // removes all entries.
    if (vendorDataMarked && !SQL::VendorData::replaceForAsset(id, asset.vendorData())) {
        qCWarning(lcLibrary) << "SQL::Asset::updateAsset: failed to replace the vendor data of" << id;
        return Database::Util::UpdateFailed;
    }

    int revision = -1;
    // Without writeRevisionFields, a changed comment gives Updated and leads here. If the values
    // were the same as before and no revision field was marked, the revision stays.
    if (!writeRevisionFields && (revisionMarked || result == Database::Util::Updated)) {
        revision = updateRevision(id);
        if (revision < 1)
            return Database::Util::UpdateFailed;
    }
    if (!commit(*transaction, "SQL::Asset::updateAsset:"))
        return Database::Util::UpdateFailed;
    // The record learns the new number only after the commit; a failed commit leaves it with the
    // old one.
    if (revision > 0)
        asset.setRevision(revision);
    asset.clearDirty();
    return result;
}

// Writes custom values one by one, either the marked ones or all that the record holds. The dirty
// marks are not cleared here; createAsset and updateAsset do that after their own commit.
Database::Util::UpdateResult updateCustomMetadata(Qorm::AssetData &asset, bool onlyDirty)
{
    const QStringList names = onlyDirty ? QStringList(asset.dirtyCustomFields().values()) : asset.customData().keys();
    if (names.isEmpty())
        return Database::Util::Unchanged;
    if (!Database::Util::isValidDatabaseID(asset.assetID())) {
        qCWarning(lcLibrary) << "SQL::Asset::updateCustomMetadata: invalid asset id" << asset.assetID();
        return Database::Util::UpdateFailed;
    }
    const auto transaction = beginTransaction("SQL::Asset::updateCustomMetadata:");
    if (!transaction)
        return Database::Util::UpdateFailed;
    Database::Util::UpdateResult result = Database::Util::Unchanged;
    for (const QString &name : names) {
        // A marked name that is no longer among the custom data yields a default value, and that
        // is what gets written.
        const int step = SQL::CustomMetaDataField::CustomAssetField::setValue(
            asset.assetID(), name, asset.customData().value(name));
        // setValue returns a plain number, so it is cast back before folding. The first failure
        // ends the loop without a commit, which keeps the values from being stored in part.
        fold(result, Database::Util::UpdateResult(step));
        if (result == Database::Util::UpdateFailed)
            return result;
    }
    if (!commit(*transaction, "SQL::Asset::updateCustomMetadata:"))
        return Database::Util::UpdateFailed;
    return result;
}

// The shared loader behind the getAsset and getAssetBasic overloads. A valid id takes precedence
// over the uuid; with neither, the result is an invalid record. A basic load reads just the asset
// row, a full one adds custom values, the id of the typed record and the site.
Qorm::AssetData getAssetHelper(int assetId, const QUuid &uuid, bool basic, bool fillDefaults)
{
    const bool byId = Database::Util::isValidDatabaseID(assetId);
    if (!byId && uuid.isNull())
        return Qorm::AssetData();
    const QString statement = QStringLiteral("SELECT %1 FROM velmorant.assets WHERE %2 = ?")
                                  .arg(columnList(gLoadFields, QStringLiteral(",")),
                                      byId ? QStringLiteral("asset_id") : QStringLiteral("uuid"));
    const QList<QVariant> values = Database::Util::executeMultiColumnSelectQuery(
        statement, gConnection, gLoadFields.size(), {byId ? QVariant(assetId) : QVariant(uuidToStrippedString(uuid))});
    const QString key
        = byId ? QStringLiteral("id:%1").arg(assetId) : QStringLiteral("uuid:%1").arg(uuidToStrippedString(uuid));
    if (values.isEmpty()) {
        qCDebug(lcLibrary).noquote() << QStringLiteral("SQL::Asset::getAsset: no asset for %1").arg(key);
        return Qorm::AssetData();
    }
    // The values are matched to fields by position, so a row of another length is refused instead
    // of being decoded in part.
    if (values.size() != gLoadFields.size()) {
        qCWarning(lcLibrary).noquote() << QStringLiteral(
            "SQL::Asset::getAsset: incorrect number of values %1/%2 for %3")
                                              .arg(values.size())
                                              .arg(gLoadFields.size())
                                              .arg(key);
        return Qorm::AssetData();
    }
    Qorm::AssetData asset;
    for (int i = 0; i < gLoadFields.size(); ++i)
        fromDBValue(asset, gLoadFields.at(i), values.at(i));
    // Returns before the further queries and before the site step, which can write a link.
    if (basic) {
        asset.clearDirty();
        return asset;
    }

    const int id = asset.assetID();
    asset.setCustomData(SQL::CustomMetaDataField::CustomAssetField::allValues(id, fillDefaults));
    // The asset type decides which table names the record behind the asset; for a file asset it is
    // velmorant.files. Other types have no such id, and the record keeps its defaults.
    switch (asset.assetType()) {
    case Qorm::FileAssetType:
        asset.setFileID(querySingleInt(
            QStringLiteral("SELECT file_id FROM velmorant.files WHERE asset_id = ?"), gConnection, {id}));
        break;
    case Qorm::ImageAssetType:
        asset.setImageID(querySingleInt(
            QStringLiteral("SELECT image_id FROM velmorant.images WHERE asset_id = ?"), gConnection, {id}));
        break;
    case Qorm::ClipAssetType:
        asset.setClipID(querySingleInt(
            QStringLiteral("SELECT clip_id FROM velmorant.clips WHERE asset_id = ?"), gConnection, {id}));
        break;
    case Qorm::SequenceAssetType:
        // Sequences are in qorm_bins, hence the second connection name.
        asset.setSequenceID(querySingleInt(
            QStringLiteral("SELECT sequence_id FROM qorm_bins.sequences WHERE asset_id = ?"), gBins, {id}));
        break;
    default:
        break;
    }

    // Loading can write to the database: an asset without a site link is linked to the local site
    // here, so the next load finds the link at once.
    int siteId = getSiteID(id);
    if (!Database::Util::isValidDatabaseID(siteId)) {
        // An asset made before sites were kept lives at the local site.
        const Qorm::SiteData local = SQL::Sites::getLocal();
        siteId = local.databaseId();
        // When the link cannot be made, the asset is returned without site data rather than with a
        // site that is not stored for it.
        if (!linkToSite(id, siteId))
            siteId = -1;
    }
    if (Database::Util::isValidDatabaseID(siteId)) {
        Qorm::SiteData site = SQL::Sites::getSite(siteId);
        if (site.isValid()) {
            site.setIsLocal(false);
            asset.setSiteData(site);
        }
    }
    // Removes the marks the setters made during loading; otherwise a later updateAsset would write
    // all these fields back.
    asset.clearDirty();
    return asset;
}

Qorm::AssetData getAsset(const QUuid &uuid, bool fillDefaults)
{
    // The -1 is no valid id and makes the helper search by uuid.
    return uuid.isNull() ? Qorm::AssetData() : getAssetHelper(-1, uuid, false, fillDefaults);
}

Qorm::AssetData getAsset(const int &assetId, bool fillDefaults)
{
    return Database::Util::isValidDatabaseID(assetId) ? getAssetHelper(assetId, QUuid(), false, fillDefaults)
                                                      : Qorm::AssetData();
}

Qorm::AssetData getAssetBasic(const QUuid &uuid)
{
    return uuid.isNull() ? Qorm::AssetData() : getAssetHelper(-1, uuid, true, false);
}

Qorm::AssetData getAssetBasic(const int &assetId)
{
    // A basic load does not touch custom values, so there are no defaults to fill in and false is
    // passed.
    return Database::Util::isValidDatabaseID(assetId) ? getAssetHelper(assetId, QUuid(), true, false)
                                                      : Qorm::AssetData();
}

// Removes the vendor data, then the row, in one transaction. An invalid id is refused before
// anything is opened.
bool deleteAsset(const int &assetId)
{
    if (!Database::Util::isValidDatabaseID(assetId))
        return false;
    // Vendor data removed without the row (or the other way round) would be lost or orphaned.
    const auto transaction = beginTransaction("SQL::Asset::deleteAsset:");
    if (!transaction)
        return false;
    if (!SQL::VendorData::removeForAsset(assetId))
        return false;
    if (!Database::Util::executeDeleteQuery(
            QStringLiteral("DELETE FROM velmorant.assets WHERE( asset_id=?)"), gConnection, {assetId})) {
        qCWarning(lcLibrary) << "Failed to remove asset data from velmorant database";
        return false;
    }
    return commit(*transaction, "SQL::Asset::deleteAsset:");
}

// Finds the highest version in a collection. Versions 1, 2 and 5 give 5; for a collection without
// assets MAX is NULL, and the result is -1 as it is for a failed query.
int getLatestVersionNumber(const QUuid &versionCollection)
{
    if (versionCollection.isNull())
        return -1;
    const int version = querySingleInt(
        QStringLiteral("SELECT MAX( version ) FROM velmorant.assets WHERE version_collection_uuid = ?"), gConnection,
        {uuidToStrippedString(versionCollection)});
    // A maximum of 0 is also given as -1, in line with fromDBValue, which takes versions below 1
    // as none.
    return version > 0 ? version : -1;
}

int databaseIdFromUuid(const QUuid &uuid)
{
    if (uuid.isNull())
        return -1;
    return querySingleInt(QStringLiteral("SELECT asset_id FROM velmorant.assets WHERE uuid=?"), gConnection,
        {uuidToStrippedString(uuid)});
}

QUuid uuidFromDatabaseId(const int &assetId)
{
    if (!Database::Util::isValidDatabaseID(assetId))
        return QUuid();
    // Without a row the text is empty, and QUuid makes the null uuid of it.
    return QUuid(querySingleString(
        QStringLiteral("SELECT uuid FROM velmorant.assets WHERE( asset_id=? )"), gConnection, {assetId}));
}

int idForFile(const int &fileId)
{
    // Reads the asset id in the file's own row, not the one in link_files_assets. ensureLinks
    // writes the link table alone, so the two are separate sources.
    return querySingleInt(
        QStringLiteral("SELECT asset_id FROM velmorant.files WHERE file_id = ?"), gConnection, {fileId});
}

int idForImage(const int &imageId)
{
    return querySingleInt(
        QStringLiteral("SELECT asset_id FROM velmorant.images WHERE image_id = ?"), gConnection, {imageId});
}

int idForSequence(const int &sequenceId)
{
    // Asks the bins connection; the asset id it returns refers to velmorant.assets all the same.
    return querySingleInt(
        QStringLiteral("SELECT asset_id FROM qorm_bins.sequences WHERE sequence_id = ?"), gBins, {sequenceId});
}

Qorm::AssetDataType getAssetType(int assetId)
{
    if (assetId <= 0)
        return Qorm::UnknownAssetType;
    return Qorm::AssetDataType(querySingleInt(
        QStringLiteral("SELECT asset_type FROM velmorant.assets WHERE asset_id = ?"), gConnection, {assetId}));
}

// Makes sure the record has the id of a stored asset. A record with an id must be found, and is
// not created anew if it is missing. Without an id it is looked up by uuid and only then created.
bool ensureAssetExists(Qorm::AssetData &asset)
{
    if (asset.isValid())
        return getAsset(asset.assetID(), true).isValid();
    if (!asset.uuid().isNull()) {
        const Qorm::AssetData stored = getAsset(asset.uuid(), true);
        if (stored.isValid()) {
            // Only the id is taken over. The other fields of the record stay as the caller filled
            // them, even where the stored asset differs.
            asset.setAssetID(stored.assetID());
            return true;
        }
    }
    if (!asset.isValid())
        createAsset(asset);
    // The id is a sufficient test, because createAsset puts the earlier, invalid id back when it
    // fails.
    return asset.isValid();
}

// Adds the link unless it exists, so repeated calls leave a single one. A missing site or asset is
// refused, and no link is written to a row that is not there.
bool linkToSite(int assetId, int siteId)
{
    if (assetId <= 0 || siteId <= 0) {
        qCWarning(lcLibrary) << "Asset::linkToSite: invalid asset or site id" << siteId << assetId;
        return false;
    }
    // One statement asks whether both rows exist and whether they are linked already.
    const QList<QVariant> counts = Database::Util::executeMultiColumnSelectQuery(
        QStringLiteral("SELECT (SELECT COUNT(*) FROM velmorant.sites WHERE site_id=?), (SELECT COUNT(*) FROM "
                       "velmorant.assets WHERE asset_id=?), (SELECT COUNT(*) FROM velmorant.link_assets_sites WHERE "
                       "site_id=? AND asset_id=?)"),
        gConnection, 3, {siteId, assetId, siteId, assetId});
    // The three counts come as a single row, so any other number of values means that the query
    // failed.
    if (counts.size() != 3) {
        qCWarning(lcLibrary) << "Asset::linkToSite: failed to count the links" << siteId << assetId;
        return false;
    }
    if (counts.at(0).toInt() < 1 || counts.at(1).toInt() < 1) {
        qCWarning(lcLibrary) << "Asset::linkToSite: no such site or asset" << siteId << assetId;
        return false;
    }
    // An existing link is the wanted state and counts as success, although it is logged.
    const int count = counts.at(2).toInt();
    if (count > 0) {
        qCWarning(lcLibrary) << "Asset::linkToSite: already have link (site_id, asset_id, count)" << siteId << assetId
                             << count;
        return true;
    }
    const bool inserted = Database::Util::executeInsertQuery(
        QStringLiteral("INSERT INTO velmorant.link_assets_sites ( site_id, asset_id ) VALUES ( ?, ? )"), gConnection,
        {siteId, assetId});
    if (!inserted)
        qCWarning(lcLibrary) << "Asset::linkToSite: failed to insert";
    return inserted;
}

int getSiteID(int assetId)
{
    const QList<int> ids = queryIntList(
        QStringLiteral("SELECT site_id FROM velmorant.link_assets_sites WHERE asset_id = ?"), gConnection, {assetId});
    // If an asset has several links, the first in the result counts; without links, or after a
    // failed query, it is -1.
    return ids.isEmpty() ? -1 : ids.first();
}

int getSiteAssetCount(int siteId)
{
    return querySingleInt(
        QStringLiteral("SELECT COUNT(*) FROM velmorant.link_assets_sites WHERE site_id=?"), gConnection, {siteId});
}

// Links a file to an asset, a clip or an image in link_files_assets, by a new row or by an update
// of what is there. Ids of 0 or less mean not given. The file and at least one of the others are
// required; the file and a given asset must also exist.
bool ensureLinks(int fileId, int assetId, int clipId, int imageId)
{
    if (fileId <= 0) {
        qCWarning(lcLibrary) << "no file_id specified to link to" << assetId << clipId << imageId;
        return false;
    }
    if (assetId <= 0 && clipId <= 0 && imageId <= 0) {
        qCWarning(lcLibrary) << "nothing to link the file to" << assetId << clipId << imageId;
        return false;
    }
    const bool fileThere = rowExists(QStringLiteral("SELECT COUNT(*) FROM velmorant.files WHERE file_id = ?"), fileId);
    if (!fileThere || (assetId > 0 && !assetExists(assetId))) {
        qCWarning(lcLibrary) << "SQL::Asset::ensureLinks: no such file or asset" << fileId << assetId;
        return false;
    }
    // An existing link for the clip or the image rules out the INSERT, which would link it a
    // second time.
    bool mayInsert = true;
    bool update = false;
    if (clipId > 0 && haveAssetLinkForClip(clipId)) {
        qCWarning(lcLibrary) << "already have link for clip" << fileId << assetId << clipId;
        mayInsert = false;
    }
    if (imageId > 0 && haveAssetLinkForImage(imageId)) {
        qCWarning(lcLibrary) << "already have link for image" << fileId << assetId << imageId;
        update = true;
    }
    // Inserts only if neither clip nor image is linked and the file has no plain row, one with
    // both clip and image NULL. For file 5 and asset 8 the first call inserts (5, 8, NULL, NULL);
    // the second finds that row and goes on to the UPDATE.
    if (!update && mayInsert && !haveAssetLinkForPlainFile(fileId)) {
        const bool inserted = Database::Util::executeInsertQuery(
            QStringLiteral(
                "INSERT INTO velmorant.link_files_assets ( file_id, asset_id, clip_id, image_id ) VALUES( ?,?,?,? )"),
            gConnection,
            {fileId, Database::Util::idOrNull(assetId), Database::Util::idOrNull(clipId),
                Database::Util::idOrNull(imageId)});
        if (!inserted)
            qCWarning(lcLibrary) << "SQL::Asset::ensureLinks failed to exec link insert query";
        return inserted;
    }
    QString statement = QStringLiteral("UPDATE velmorant.link_files_assets SET asset_id=?");
    QList<QVariant> values = {Database::Util::idOrNull(assetId)};
    // Clip and image are put into the statement only when given, so an id that was not passed does
    // not clear the stored one. Text and values grow in step to keep the placeholders matched.
    if (clipId > 0) {
        statement += QStringLiteral(", clip_id = ?");
        values << clipId;
    }
    if (imageId > 0) {
        statement += QStringLiteral(", image_id = ?");
        values << imageId;
    }
    statement += QStringLiteral(" WHERE( file_id=? )");
    values << fileId;
    if (Database::Util::executeUpdateQuery(statement, gConnection, values) == Database::Util::UpdateFailed) {
        qCWarning(lcLibrary) << "SQL::Asset::ensureLinks failed to exec link update query";
        return false;
    }
    return true;
}

bool ensureAssetFileLinks(int fileId, int assetId)
{
    // Stricter than ensureLinks, which would accept a missing asset id beside a clip or image. The
    // -1 stands for not given and is stored as NULL in a new row.
    return fileId > 0 && assetId > 0 && ensureLinks(fileId, assetId, -1, -1);
}

bool ensureAssetClipLinks(int fileId, int assetId, int clipId)
{
    return fileId > 0 && assetId > 0 && clipId > 0 && ensureLinks(fileId, assetId, clipId, -1);
}

bool ensureAssetImageLinks(int fileId, int assetId, int imageId)
{
    return fileId > 0 && assetId > 0 && imageId > 0 && ensureLinks(fileId, assetId, -1, imageId);
}

bool haveLinkForFile(int fileId)
{
    // Counts rows of any kind, also those whose asset_id is NULL; haveValidAssetLinkForFile leaves
    // these out.
    return rowExists(QStringLiteral("SELECT COUNT(*) FROM velmorant.link_files_assets WHERE file_id=?"), fileId);
}

bool haveAssetLinkForFile(int fileId)
{
    return haveLinkForFile(fileId);
}

bool haveAssetLinkForPlainFile(int fileId)
{
    // A row that names a clip or an image does not count, so a file linked only through a clip can
    // still get its plain row from ensureLinks.
    return rowExists(QStringLiteral("SELECT COUNT(*) FROM velmorant.link_files_assets WHERE file_id=? AND image_id "
                                    "IS NULL AND clip_id IS NULL"),
        fileId);
}

bool haveValidAssetLinkForFile(int fileId)
{
    // The asset may be NULL because ensureLinks accepts a clip or image without one; such a row is
    // no link to an asset.
    return rowExists(
        QStringLiteral("SELECT COUNT(*) FROM velmorant.link_files_assets WHERE file_id=? AND asset_id IS NOT NULL"),
        fileId);
}

bool haveAssetLinkForClip(int clipId)
{
    return rowExists(QStringLiteral("SELECT COUNT(*) FROM velmorant.link_files_assets WHERE clip_id=?"), clipId);
}

bool haveAssetLinkForImage(int imageId)
{
    return rowExists(QStringLiteral("SELECT COUNT(*) FROM velmorant.link_files_assets WHERE image_id=?"), imageId);
}

bool haveValidAssetLinkForAsset(int assetId)
{
    // The same question from the other side: whether some file is linked to the asset.
    return rowExists(
        QStringLiteral("SELECT COUNT(*) FROM velmorant.link_files_assets WHERE asset_id=? AND file_id IS NOT NULL"),
        assetId);
}

int fileIdForClip(const int &clipId)
{
    return querySingleInt(
        QStringLiteral("SELECT file_id FROM velmorant.link_files_assets WHERE clip_id = ?"), gConnection, {clipId});
}

// Removes the asset a file has in its own row, with the link between them, once another asset has
// become the primary one. A file without an asset needs no work and gives true.
bool deleteSecondaryAssetForFile(int fileId, int primaryAssetId)
{
    const int assetId = idForFile(fileId);
    if (!Database::Util::isValidDatabaseID(assetId))
        return true;
    // Compared before anything is removed: the link of a file already on the primary asset is
    // the one that must stay.
    if (assetId == primaryAssetId) {
        qCWarning(lcLibrary) << "deleteAssetForFile: secondary file was already linked to primary asset";
        return false;
    }
    // Link and asset go together: if the second DELETE fails, leaving without a commit also gives
    // up the first.
    const auto transaction = beginTransaction("SQL::Asset::deleteSecondaryAssetForFile:");
    if (!transaction)
        return false;
    // The link is removed before the asset it refers to, and only for this pair of file and asset;
    // links of the file to other assets stay.
    if (!Database::Util::executeDeleteQuery(
            QStringLiteral("DELETE FROM velmorant.link_files_assets WHERE file_id=? AND asset_id=?"), gConnection,
            {fileId, assetId})
        || !Database::Util::executeDeleteQuery(
            QStringLiteral("DELETE FROM velmorant.assets WHERE asset_id=?"), gConnection, {assetId}))
        return false;
    return commit(*transaction, "SQL::Asset::deleteSecondaryAssetForFile:");
}

} // namespace SQL::Asset
