#pragma once

#include "database/core/DatabaseUtil.h"
#include "records/assets/FileData.h"
#include "records/assets/LocationData.h"
#include "records/base/PolicyEntry.h"
#include "records/base/SiteData.h"
#include "records/mediaspaces/MediaSpaceData.h"

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QMap>
#include <QPair>
#include <QSet>
#include <QStringList>
#include <QUuid>
#include <QVariant>

// The media-space table of the asset database (velmorant.media_spaces), the files held at its
// places and the member links that give users and groups access to its spaces. Single columns
// are read through process-wide key-value maps whose caches keep what they have read; the
// lookups never add a row, only create, createOrUpdateSpace and the writers do. Ids of 0 or
// less are refused with a warning and no statement.
namespace SQL::MediaSpace {

// --- The table: columns, record conversion, single columns -------------------------------

// The credentials column: the JSON of the credentials of the record's type, nothing masked.
QByteArray credentialsAsJSON(const Qorm::MediaSpaceData &space);
// The 27 values of an insert, in the insert's column order.
QList<QVariant> toVariantList(Qorm::MediaSpaceData &space);
// A record from the 28 values of a read row, in the table's read order, without dirty marks.
Qorm::MediaSpaceData fromVariantList(const QList<QVariant> &values);
// The column of a field number; empty (with a warning) for the numbers stored elsewhere.
QString dbFieldName(Qorm::MediaSpaceDataField field);
// The value bound for a field number's column; invalid (with a warning) when it has none.
QVariant toDBValue(Qorm::MediaSpaceData &space, Qorm::MediaSpaceDataField field);

QString mediaSpaceNameFromDBID(int id);
bool updateMediaSpaceName(int id, const QString &name);
QDateTime mediaSpaceCreationTimeFromDBID(int id);
bool updateMediaSpaceCreationTime(int id, const QDateTime &created);
QString mediaSpaceStructureTypeFromDBID(int id);
bool updateMediaSpaceStructureType(int id, const QString &structureType);
// The id of the space with the UUID; a UUID no row holds gets a row of its own (the flag is
// then set); -1 when that insert fails.
int mediaSpaceDBIDFromUuid(const QUuid &uuid, bool *inserted = nullptr);
QUuid mediaSpaceUuidFromDBID(int id);
// Writes the UUID column (not the name) of the space.
bool updateMediaSpaceName(int id, const QUuid &uuid);
bool mediaSpaceArchivedFromDBID(int id);
// The folder structure of the space with that UUID. An unknown UUID gives StructureInvalid and
// adds no row: asking about a space must not make one.
Qorm::MediaSpaceData::MediaSpaceStructureType mediaSpaceStructureTypeFromDBUUID(const QUuid &uuid);

// --- Reading and deleting ------------------------------------------------------------------

// The space read from its row, its site holding only the site id; an empty record (id -1) when
// nothing was read.
Qorm::MediaSpaceData getMediaSpaceWithoutSite(int id);
Qorm::MediaSpaceData getMediaSpaceWithoutSite(const QUuid &uuid);
// As getMediaSpaceWithoutSite, with the site read from the sites table (or the cache, which
// keeps every site it had to read).
Qorm::MediaSpaceData getMediaSpace(int id);
Qorm::MediaSpaceData getMediaSpace(const QUuid &uuid);
Qorm::MediaSpaceData getMediaSpace(int id, QMap<int, Qorm::SiteData> &sites);
Qorm::MediaSpaceData getMediaSpace(const QUuid &uuid, QMap<int, Qorm::SiteData> &sites);
Qorm::MediaSpaceData getMediaSpace(const QString &name);
// The space whose "media_space_name" is the name, with its site; removed spaces too; the first
// row when several share it. An empty record when there is none.
Qorm::MediaSpaceData namedSpace(const QString &name);
void fillInSite(Qorm::MediaSpaceData &space);
void fillInSite(Qorm::MediaSpaceData &space, QMap<int, Qorm::SiteData> &sites);
// Each site read once for the whole list.
void fillInSites(QList<Qorm::MediaSpaceData> &spaces);
QStringList getArchivedMediaSpaceNames();
// Deletes only the space's row; refused for the system's own storage type.
bool removeThirdPartyMediaSpace(const Qorm::MediaSpaceData &space);
bool deleteMediaSpace(const Qorm::MediaSpaceData &space);

// --- Creation and update -------------------------------------------------------------------

// Inserts a record without id, with a UUID and a name; on success it holds the new id and no
// dirty marks.
bool create(Qorm::MediaSpaceData &space);
// Writes the marked fields; a mark is cleared once its field is written. Fields whose write
// failed keep their marks, and so do the permission lists (22 to 24), which live in the member
// links and are not written here. Refused for an id of 0 or less or one no row has.
Database::Util::UpdateResult updateMediaSpace(Qorm::MediaSpaceData &space);
Database::Util::UpdateResult updateDates(const Qorm::MediaSpaceData &space);
Database::Util::UpdateResult updateCredentials(const Qorm::MediaSpaceData &space);
bool setSpaceScanTime(const QUuid &uuid, const QDateTime &time);
// The id of the space with the UUID, made (created set) or brought up to date with the name,
// creation time and structure type. -1 for a null UUID or a failed insert, 0 for an empty name.
int createOrUpdateSpace(const QUuid &uuid, const QString &name, const QDateTime &created,
    Qorm::MediaSpaceData::MediaSpaceStructureType structureType, bool &wasCreated);

// --- Files at the places of a space ----------------------------------------------------------

// Whether a user path may name a place: relative, with no ".." segment (a place is later joined
// to the space's mount point).
bool isSafeUserPath(const QString &userPath);
// The place's id, the online link written when it is missing or names another file; -1 when
// the place could not be found or made, the file has no row or the link could not be written.
int linkfRequired(const Qorm::MediaSpaceData &space, int fileId, QString userName, QString userPath, QVariant token);
// The location of the online link; not valid when the place could not be found or made.
Qorm::LocationData addFileToMediaSpace(const Qorm::MediaSpaceData &space, int fileId, const QString &userName,
    const QString &userPath, QVariant token = QVariant());
void addFileToMediaSpace(const Qorm::MediaSpaceData &space, const Qorm::FileData &file, const QString &userName,
    const QString &userPath, QVariant token = QVariant());
// The folder part, with its closing "/"; empty for a path without "/".
QString relativeDirectoryPath(const QString &userPath);
bool removeFileFromMediaSpace(const Qorm::MediaSpaceData &space, const QString &userName, const QString &userPath);
// Moves the online link at the place to gone, in one transaction.
bool markFileInMediaSpaceAsGone(int mediaSpaceId, const QString &userName, const QString &userPath);
bool markFileLocationAsArchived(int locationId, int fileId, int backupId);
QList<Qorm::LocationData> filesInMediaSpace(const Qorm::MediaSpaceData &space);
// An empty name lists every file.
QList<Qorm::LocationData> filesInMediaSpace(const Qorm::MediaSpaceData &space, const QString &fileName);
// The files whose place lies in the folder (stored form: ending with "/", empty for the top),
// or in it and below when recursive. The folder's text is matched as it is.
QList<Qorm::LocationData> filesInMediaSpaceFolder(
    const Qorm::MediaSpaceData &space, QString directoryPath, bool recursive);

// --- File locations ------------------------------------------------------------------------

QList<Qorm::LocationData> onlineFileLocations(int fileId);
QList<Qorm::LocationData> goneFileLocations(int fileId);
QList<Qorm::LocationData> archiveFileLocations(int fileId);
QList<Qorm::LocationData> onlineFileLocations(const QString &fileName);
QList<Qorm::LocationData> goneFileLocations(const QString &fileName);
// The table is one of "files_in_media_spaces", "gone_file_locations" and
// "archive_file_locations"; any other name lists nothing.
QList<Qorm::LocationData> fileLocationsHelper(int fileId, const QString &table);
QList<Qorm::LocationData> fileLocationsHelper(const QString &fileName, const QString &table);
// Runs inside the caller's transaction.
bool makeOfflineNoTransaction(Qorm::LocationData location);
bool makeOffline(Qorm::LocationData location);
// All in one transaction, committed with what went through; false when any location failed.
bool makeOffline(QList<Qorm::LocationData> locations);
bool makeContentsOffline(const Qorm::MediaSpaceData &space);
bool deleteOnlineLocation(const Qorm::LocationData &location);
bool deleteOfflineLocation(const Qorm::LocationData &location);
bool deleteArchiveLocation(const Qorm::LocationData &location);
bool makeLocationUnavailable(const Qorm::LocationData &location);
bool makeFileUnavailable(int fileId);
// Stops at the first location that fails; the ones before it are replaced by their stored form.
bool ensureMediaSpaceLocationsExist(QList<Qorm::LocationData> &locations);

// --- Listings and permissions ----------------------------------------------------------------

QList<Qorm::MediaSpaceData> allSpaces();
QList<Qorm::MediaSpaceData> allSpaces(Qorm::MediaSpaceType type);
QList<Qorm::MediaSpaceData> allSpacesThatArent(Qorm::MediaSpaceType type);
QList<Qorm::MediaSpaceData> allOnlineSpaces();
QStringList allSpaceNames();
QStringList allOnlineSpaceNames();
QStringList allOnlineSpaceNamesExcludingAvidMXFAndUniversal();
QList<QUuid> allSpaceIDs();
QList<int> allSpaceDatabaseIDs();
QList<QUuid> onlineVelmorantMediaSpaces();
QList<QUuid> onlineVelmorantMediaSpacesAtSite(int siteId);
// Own links with that edit flag, and the public spaces (for editing only those not removed).
QSet<QUuid> allSpaceIDsLinkedWithUser(int userId, bool canEdit);
QSet<QUuid> allSpaceIDsLinkedWithGroup(int groupId, bool canEdit);
// Edit before browse; edit wins over browse.
QList<QPair<QUuid, Qorm::AccessLevel>> allSpaceIDsUserHasPermission(int userId);
QList<QPair<Qorm::MediaSpaceData, Qorm::AccessLevel>> allSpacesUserHasPermission(int userId);
Qorm::MediaSpaceData onlineNamedSpace(const QString &name);
Qorm::MediaSpaceData::MediaSpaceStructureType spaceStructureType(const QUuid &uuid);
Qorm::MediaSpaceData::MediaSpaceStructureType spaceStructureType(int id);
bool isMediaSpacePublic(int id);
bool isMediaSpaceVelmorantType(int id);
Database::Util::UpdateResult updateSiteForSpacesWithNoSite(int siteId);

} // namespace SQL::MediaSpace
