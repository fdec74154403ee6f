/*
 * Reads and writes the rows of velmorant.sites as site records, and brings the table in line with
 * a given site list. One field list drives both the insert and the select, while three switches
 * give a field's column and its conversion to and from the stored value. Lookups by UUID, label or
 * local flag fetch ids first and load the record through getSite by id. Updates write the fields
 * marked dirty, so a record is loaded without marks, changed through its setters and passed to
 * updateSite. syncSitesToDatabase combines these steps inside one transaction.
 */
#include "Sites.h"
#include "LibraryLogging.h"

#include "database/core/QueryHelpers.h"
#include "database/core/Transaction.h"
#include "records/base/RecordClock.h"
#include "util/uuid/Uuid.h"

namespace SQL::Sites {

namespace {

const QString gVelmorant = QStringLiteral("velmorant");

// The fields written on insert and read on load, in this order.
const QList<Qorm::SiteDataField> &storedFields()
{
    // Insert and select pair columns with values by position in this list. A field added here
    // needs a case in databaseFieldName, toDBValue and fromDBValue as well; without a column name
    // the SQL text would hold an empty entry.
    static const QList<Qorm::SiteDataField> fields {Qorm::SiteDataUuid, Qorm::SiteDataName, Qorm::SiteDataLabel,
        Qorm::SiteDataColor, Qorm::SiteDataGatewayLanAddress, Qorm::SiteDataIsLocal, Qorm::SiteDataDeleted,
        Qorm::SiteDataConnected, Qorm::SiteDataStorageEnabled};
    return fields;
}

QStringList storedColumns()
{
    QStringList columns;
    for (const Qorm::SiteDataField field : storedFields())
        columns << databaseFieldName(field);
    return columns;
}

// The site of the first id, warning when there are several.
Qorm::SiteData siteOfIds(const QList<int> &ids, const QString &several, const QVariant &key)
{
    if (ids.isEmpty())
        return {};
    if (ids.size() > 1) {
        // getLocal has no search key and passes an invalid QVariant, which keeps an empty value
        // out of its warning.
        if (key.isValid())
            qCWarning(lcLibrary) << several << key;
        else
            qCWarning(lcLibrary) << several;
    }
    return getSite(ids.first());
}

} // namespace

QString databaseFieldName(Qorm::SiteDataField field)
{
    switch (field) {
    case Qorm::SiteDataDatabaseId:
        return QStringLiteral("site_id");
    case Qorm::SiteDataUuid:
        return QStringLiteral("uuid");
    case Qorm::SiteDataName:
        return QStringLiteral("name");
    case Qorm::SiteDataLabel:
        return QStringLiteral("label");
    case Qorm::SiteDataColor:
        return QStringLiteral("color");
    case Qorm::SiteDataIsLocal:
        return QStringLiteral("is_local");
    case Qorm::SiteDataGatewayLanAddress:
        return QStringLiteral("hostname");
    case Qorm::SiteDataDeleted:
        return QStringLiteral("deleted");
    case Qorm::SiteDataConnected:
        return QStringLiteral("connected");
    case Qorm::SiteDataStorageEnabled:
        return QStringLiteral("storage");
    case Qorm::SiteDataGatewayWanAddress:
        break;
    }
    // Reached for the WAN address, and for a number outside the enum, since updateSite casts plain
    // ints to fields. The empty name tells that caller to leave the field out.
    qCWarning(lcLibrary) << "SQL::Sites::databaseFieldName Do not know field name for " << int(field);
    return QString();
}

// Gives values the form the columns hold: a UUID becomes a stripped string, which the lookups by
// UUID must bind too, and flags become 0 or 1. A field without a conversion yields an invalid
// QVariant.
QVariant toDBValue(const Qorm::SiteData &site, Qorm::SiteDataField field)
{
    switch (field) {
    case Qorm::SiteDataUuid:
        return uuidToStrippedString(site.uuid());
    case Qorm::SiteDataName:
        return site.name();
    case Qorm::SiteDataLabel:
        return site.label();
    case Qorm::SiteDataColor:
        return Database::Util::colorToDatabaseValue(site.color());
    case Qorm::SiteDataIsLocal:
        return int(site.isLocal());
    case Qorm::SiteDataGatewayLanAddress:
        return site.gatewayLanAddress();
    case Qorm::SiteDataDeleted:
        return Database::Util::dateToDatabaseValue(site.deleted());
    case Qorm::SiteDataConnected:
        return int(site.connected());
    case Qorm::SiteDataStorageEnabled:
        return int(site.storageEnabled());
    // The id has a column but no conversion: an insert receives it from the database, and an
    // update binds it apart, in the WHERE clause.
    case Qorm::SiteDataDatabaseId:
    case Qorm::SiteDataGatewayWanAddress:
        break;
    }
    qCWarning(lcLibrary) << "SQL::Sites::toDBValue Cannot convert to database value " << int(field);
    return QVariant();
}

bool fromDBValue(Qorm::SiteData &site, Qorm::SiteDataField field, const QVariant &value)
{
    switch (field) {
    // Text that is no UUID leaves the record's UUID as it was and still returns true, so the
    // result tells that the field is known, not that a value was set.
    case Qorm::SiteDataUuid: {
        const QUuid uuid(Database::Util::toString(value));
        if (!uuid.isNull())
            site.setUuid(uuid);
        return true;
    }
    case Qorm::SiteDataName:
        site.setName(Database::Util::toString(value));
        return true;
    case Qorm::SiteDataLabel:
        site.setLabel(Database::Util::toString(value));
        return true;
    case Qorm::SiteDataColor:
        site.setColor(Database::Util::colorFromDatabaseValue(value));
        return true;
    case Qorm::SiteDataIsLocal:
        site.setIsLocal(value.toBool());
        return true;
    case Qorm::SiteDataGatewayLanAddress:
        site.setGatewayLanAddress(Database::Util::toString(value));
        return true;
    case Qorm::SiteDataDeleted:
        site.setDeleted(Database::Util::fromDatabaseDate(value.toDateTime()));
        return true;
    case Qorm::SiteDataConnected:
        site.setConnected(value.toBool());
        return true;
    case Qorm::SiteDataStorageEnabled:
        site.setStorageEnabled(value.toBool());
        return true;
    case Qorm::SiteDataDatabaseId:
    case Qorm::SiteDataGatewayWanAddress:
        break;
    }
    qCWarning(lcLibrary) << "SQL::Sites::fromDBValue Cannot convert from database value " << int(field);
    return false;
}

bool createSite(Qorm::SiteData &site)
{
    // Done before the values are collected, so that the row and the caller's record carry the same
    // UUID. The record keeps it even when the insert then fails.
    if (site.uuid().isNull()) {
        site.setUuid(createRandomUuid());
        site.clearDirty(Qorm::SiteDataUuid);
    }
    // One question mark per stored field, in the order storedColumns gives the names: nine fields
    // make nine marks and nine bound values.
    QStringList placeholders;
    QList<QVariant> values;
    for (const Qorm::SiteDataField field : storedFields()) {
        placeholders << QStringLiteral("?");
        values << toDBValue(site, field);
    }
    // Starts as an invalid id, so that an insert reported as done without handing back an id still
    // counts as failed.
    int id = -1;
    if (!Database::Util::executeInsertQuery(
            QStringLiteral("INSERT INTO velmorant.sites (%1) VALUES (%2)")
                .arg(storedColumns().join(QStringLiteral(", ")), placeholders.join(QStringLiteral(", "))),
            gVelmorant, values, &id)
        || !Database::Util::isValidDatabaseID(id)) {
        qCWarning(lcLibrary) << "SQL::Sites::createSite: failed to add site to database" << site.uuid();
        return false;
    }
    site.setDatabaseId(id);
    return true;
}

Database::Util::UpdateResult updateSite(Qorm::SiteData &site)
{
    // An id of 0 or less has no row either.
    if (!Database::Util::isValidDatabaseID(site.databaseId())) {
        qCWarning(lcLibrary) << "SQL::Sites::updateSite - no site id - cannot update fields" << site.databaseId();
        return Database::Util::UpdateFailed;
    }
    // Tested after the id, so a record without a row fails even when it has nothing to write.
    if (site.dirty().isEmpty())
        return Database::Util::Unchanged;

    QStringList assignments;
    QList<QVariant> values;
    for (const int number : site.dirty()) {
        const auto field = Qorm::SiteDataField(number);
        const QString column = databaseFieldName(field);
        // Skips fields that cannot be assigned without giving up the others. The test stands
        // before toDBValue, which has no conversion for these fields.
        if (column.isEmpty() || field == Qorm::SiteDataDatabaseId)
            continue;
        // Text and value are appended together to keep marks and values in step: dirty name and
        // label give "name=?" and "label=?" with the two texts at the same positions.
        assignments << column + QStringLiteral("=?");
        values << toDBValue(site, field);
    }
    // Marks without a column are cleared here; left in place, they would come back with every
    // later update and never be written.
    if (assignments.isEmpty()) {
        site.clearDirty();
        return Database::Util::Unchanged;
    }
    // The id goes last because the question mark of the WHERE clause follows those of the
    // assignments.
    values << site.databaseId();
    Database::Util::UpdateResult result = Database::Util::executeUpdateQuery(
        QStringLiteral("UPDATE velmorant.sites SET %1 WHERE ( site_id=? )").arg(assignments.join(QStringLiteral(", "))),
        gVelmorant, values);
    // Nothing changed can also mean that no row has the id: that is no success.
    if (result == Database::Util::Unchanged
        && !Database::Util::isValidDatabaseID(
            gVelmorant, QStringLiteral("sites"), QStringLiteral("site_id"), site.databaseId())) {
        qCWarning(lcLibrary) << "SQL::Sites::updateSite - no site with id" << site.databaseId();
        result = Database::Util::UpdateFailed;
    }
    // After a failure the marks stay, so that calling again with the same record tries the same
    // fields.
    if (result != Database::Util::UpdateFailed)
        site.clearDirty();
    return result;
}

Qorm::SiteData getSite(const int &siteId)
{
    if (!Database::Util::isValidDatabaseID(siteId))
        return {};
    const int columns = storedFields().size();
    const QList<QVariant> row = Database::Util::executeMultiColumnSelectQuery(
        QStringLiteral("SELECT %1 FROM velmorant.sites WHERE site_id = ?").arg(storedColumns().join(QLatin1Char(','))),
        gVelmorant, columns, {siteId});
    // Guards the loop below, which reads the row by position up to the expected nine values.
    if (row.size() != columns) {
        qCWarning(lcLibrary) << "SQL::Sites::getSite: incorrect number of values" << siteId;
        return {};
    }
    Qorm::SiteData site;
    site.setDatabaseId(siteId);
    for (int i = 0; i < columns; ++i)
        fromDBValue(site, storedFields().at(i), row.at(i));
    // The record was filled through its setters; without this, loaded values could count as
    // changes and be written back by the next updateSite.
    site.clearDirty();
    return site;
}

Qorm::SiteData getSite(const QUuid &uuid)
{
    if (uuid.isNull()) {
        qCWarning(lcLibrary) << "SQL::Sites::getSite: null uuid";
        return {};
    }
    // The UUID is bound in the stripped form that toDBValue stores, while the warning shows Qt's
    // usual form.
    return siteOfIds(queryIntList(QStringLiteral("SELECT site_id FROM velmorant.sites WHERE uuid = ?"), gVelmorant,
                         {uuidToStrippedString(uuid)}),
        QStringLiteral("More than 1 site in the database with uuid"), uuid.toString());
}

Qorm::SiteData findByName(const QString &label)
{
    if (label.isEmpty()) {
        qCWarning(lcLibrary) << "SQL::Sites::findByName: empty name";
        return {};
    }
    return siteOfIds(
        queryIntList(QStringLiteral("SELECT site_id FROM velmorant.sites WHERE label=?"), gVelmorant, {label}),
        QStringLiteral("More than 1 site in the database with name"), label);
}

Qorm::SiteData getLocal()
{
    return siteOfIds(queryIntList(QStringLiteral("SELECT site_id FROM velmorant.sites WHERE is_local = 1"), gVelmorant),
        QStringLiteral("More than 1 local site in the database"), QVariant());
}

QList<Qorm::SiteData> getAllSites()
{
    // Runs one query for the ids and one more per site, so ten sites take eleven queries. A row
    // that getSite cannot load is left out without ending the loop.
    QList<Qorm::SiteData> sites;
    for (const int id :
        queryIntList(QStringLiteral("SELECT site_id FROM velmorant.sites ORDER BY site_id ASC"), gVelmorant)) {
        const Qorm::SiteData site = getSite(id);
        if (site.isValid())
            sites << site;
    }
    return sites;
}

bool deleteSite(const int &siteId)
{
    if (!Database::Util::isValidDatabaseID(siteId)) {
        qCWarning(lcLibrary) << "SQL::Sites::deleteSite: invalid id" << siteId;
        return false;
    }
    if (!Database::Util::executeDeleteQuery(
            QStringLiteral("DELETE FROM velmorant.sites WHERE( site_id=? )"), gVelmorant, {siteId})) {
        qCWarning(lcLibrary) << "Failed to remove site data from database";
        return false;
    }
    return true;
}

bool deleteAllSites()
{
    if (!Database::Util::executeDeleteQuery(QStringLiteral("DELETE FROM velmorant.sites"), gVelmorant)) {
        qCWarning(lcLibrary) << "Failed to remove all site data from database";
        return false;
    }
    return true;
}

int databaseIdFromUuid(const QUuid &uuid)
{
    if (uuid.isNull())
        return -1;
    const int id = querySingleInt(
        QStringLiteral("SELECT site_id FROM velmorant.sites WHERE uuid=?"), gVelmorant, {uuidToStrippedString(uuid)});
    // Folds every invalid id into -1, so callers have one value to test for.
    return Database::Util::isValidDatabaseID(id) ? id : -1;
}

// Works on a copy, so the caller's stored record keeps its old values; of current only the UUID is
// used.
Database::Util::UpdateResult migrateLocalSite(const Qorm::SiteData &current, const Qorm::SiteData &stored)
{
    if (current.uuid().isNull() || stored.uuid().isNull())
        return Database::Util::Unchanged;
    Qorm::SiteData copy = stored;
    if (current.uuid() == stored.uuid()) {
        if (stored.connected())
            return Database::Util::Unchanged;
        copy.setConnected(true);
    } else {
        // Only the UUID changes in this branch. A stored site that is not connected is marked so
        // by a later call, once both UUIDs agree.
        copy.setUuid(current.uuid());
    }
    return updateSite(copy);
}

SiteSyncResult syncSitesToDatabase(const QList<Qorm::SiteData> &sites)
{
    SiteSyncResult result;
    if (sites.isEmpty()) {
        qCWarning(lcLibrary) << "syncSites: refused an empty site list, which would mark every site deleted";
        result.succeeded = false;
        return result;
    }
    // Begun before the stored sites are read, so that the reading and all writes belong to one
    // transaction.
    Database::Transaction transaction(gVelmorant);
    if (!transaction.isValid()) {
        qCWarning(lcLibrary) << "syncSites: could not begin a transaction";
        result.succeeded = false;
        return result;
    }

    // This snapshot serves both loops. Sites inserted by the first loop are not in it, so the
    // second cannot mark them deleted.
    const QList<Qorm::SiteData> stored = getAllSites();
    for (const Qorm::SiteData &given : sites) {
        // A given site without UUID is not looked up but treated as new, and createSite then gives
        // it one.
        Qorm::SiteData site = given.uuid().isNull() ? Qorm::SiteData() : Qorm::findSite(given, stored);
        if (site.isValid()) {
            // Read before the deletion date is cleared, because it decides the list: a live site
            // that changes goes to updated, a revived one to added. A site with nothing to change
            // goes to neither.
            const bool live = site.deleted().isNull();
            site.setDeleted(QDateTime());
            site.setName(given.name());
            site.setLabel(given.label());
            site.setIsLocal(given.isLocal());
            const Database::Util::UpdateResult updated = updateSite(site);
            if (updated == Database::Util::Updated)
                (live ? result.updated : result.added) << site;
            else if (updated == Database::Util::UpdateFailed)
                result.failed << site;
        } else {
            // createSite writes the new id, and a UUID if needed, into its argument; the copy
            // carries both into the result.
            Qorm::SiteData copy = given;
            if (createSite(copy))
                result.added << copy;
            else
                result.failed << copy;
        }
    }

    // Whole seconds, as the column keeps them, so the sites handed back equal their rows.
    QDateTime now = RecordClock::nowUtc();
    // For example, 12:00:05.730 less its 730 milliseconds becomes 12:00:05.000.
    now = now.addMSecs(-now.time().msec());
    for (Qorm::SiteData site : stored) {
        bool named = false;
        for (const Qorm::SiteData &given : sites)
            named = named || given.uuid() == site.uuid();
        // A site already marked deleted is passed over, which keeps its first deletion date.
        if (named || !site.deleted().isNull())
            continue;
        site.setDeleted(now);
        if (updateSite(site) == Database::Util::UpdateFailed) {
            qCWarning(lcLibrary) << "syncSites: failed to mark site as deleted" << site.uuid();
            result.failed << site;
        } else {
            result.deleted << site;
        }
    }

    // The commit is tried only when no site failed. If the commit itself fails, the failed list is
    // empty, so callers must test succeeded rather than that list.
    if (result.failed.isEmpty() && transaction.commit())
        return result;
    qCWarning(lcLibrary) << "syncSites: nothing written, the run failed for" << result.failed.size() << "sites";
    // Starts from a fresh result, so that no site is reported as added, updated or deleted by a
    // run that did not take effect.
    SiteSyncResult undone;
    undone.failed = result.failed;
    undone.succeeded = false;
    return undone;
}

} // namespace SQL::Sites
