#pragma once

#include "database/core/DatabaseUtil.h"
#include "records/base/SiteData.h"

#include <QList>
#include <QString>
#include <QUuid>
#include <QVariant>

namespace SQL {

// What a synchronisation with the installation's site list did.
struct SiteSyncResult
{
    // Sites inserted, and stored sites that were marked deleted and are live again.
    QList<Qorm::SiteData> added;
    // Stored sites marked deleted.
    QList<Qorm::SiteData> deleted;
    // Live stored sites whose name, label or local flag changed.
    QList<Qorm::SiteData> updated;
    // Sites whose insert or update failed. Then the run is undone: the three lists above are
    // empty and nothing was written.
    QList<Qorm::SiteData> failed;
    // False when the run was refused, failed or could not be committed.
    bool succeeded = true;
};

// The sites table of the asset database (velmorant.sites), one row per site, on the calling
// thread's connection.
namespace Sites {

// The column of a field; empty (with a warning) for a field without one.
QString databaseFieldName(Qorm::SiteDataField field);
QVariant toDBValue(const Qorm::SiteData &site, Qorm::SiteDataField field);
// False (with a warning, nothing set) for a field without a read conversion.
bool fromDBValue(Qorm::SiteData &site, Qorm::SiteDataField field, const QVariant &value);

// Inserts every stored field; a record without UUID gets a new one first (without a mark). On
// success the record holds the new id.
bool createSite(Qorm::SiteData &site);
// Writes the dirty fields. Refused for an id of 0 or less; fails, keeping the marks, when no row
// has the id.
Database::Util::UpdateResult updateSite(Qorm::SiteData &site);
// An empty record (id -1, null UUID) when nothing was read.
Qorm::SiteData getSite(const int &siteId);
Qorm::SiteData getSite(const QUuid &uuid);
// By label, not name.
Qorm::SiteData findByName(const QString &label);
Qorm::SiteData getLocal();
// Every site that reads as valid, by ascending id, deleted ones included.
QList<Qorm::SiteData> getAllSites();
bool deleteSite(const int &siteId);
bool deleteAllSites();
// -1 when no row has the UUID or the query failed.
int databaseIdFromUuid(const QUuid &uuid);
// Gives the stored local site the UUID the installation now reports, or marks it connected.
Database::Util::UpdateResult migrateLocalSite(const Qorm::SiteData &current, const Qorm::SiteData &stored);
// Makes the table follow the full list of sites the installation knows, in one transaction:
// new sites are inserted, stored ones take the name, label and local flag given and come back
// to life, and stored sites the list lacks are marked deleted (their rows stay). An empty list
// is refused: one empty answer would mark every site deleted.
SiteSyncResult syncSitesToDatabase(const QList<Qorm::SiteData> &sites);

} // namespace Sites

} // namespace SQL
