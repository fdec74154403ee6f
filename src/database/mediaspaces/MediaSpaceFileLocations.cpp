/*
 * Reads, moves and deletes the links between files and places, which sit in one table each for
 * online, gone and archived files. The lookups join a link table with media_space_locations and
 * turn each row into a record, asking for the space's columns and the lock time row by row. Going
 * offline deletes the online link and then makes sure a gone link exists, so it needs a
 * transaction around it; the makeOffline overloads open one, and makeContentsOffline goes through
 * the list overload. The deletes address a link by place id and file id together, or by file id
 * alone when a whole file is dropped. The last function works the other way and creates missing
 * places and online links through addFileToMediaSpace.
 */
#include "Location.h"
#include "MediaSpace.h"
#include "MediaSpaceInternal.h"

#include "database/core/DatabaseUtil.h"
#include "database/core/QueryHelpers.h"
#include "database/core/Transaction.h"
#include "util/json/JSON.h"

#include "LibraryLogging.h"

namespace SQL::MediaSpace {

using namespace Internal;

namespace {

// These names are both compared with a caller's table argument and put into statement text, so
// each must match its table's name exactly.
const QString gOnline = QStringLiteral("files_in_media_spaces");
const QString gGone = QStringLiteral("gone_file_locations");
const QString gArchive = QStringLiteral("archive_file_locations");

// Only these names ever reach a statement's text.
bool isLinkTable(const QString &table)
{
    // A table name cannot be bound to a "?" like a value; it has to be pasted into the statement.
    // Both fileLocationsHelper overloads take the name from their caller and must pass this test
    // before they build any text.
    return table == gOnline || table == gGone || table == gArchive;
}

// The defaults are what a location shows when its space could not be read: not archived, no name
// and a null UUID.
struct SpaceColumns
{
    bool archive = false;
    QString name;
    QUuid uuid;
};

// A failed read is not an error for the caller: the location is still listed, with the default
// columns. The warning is optional; lookups by file id ask for it, lookups by file name stay
// silent.
SpaceColumns spaceColumns(int mediaSpaceId, bool warn)
{
    SpaceColumns space;
    const QList<QVariant> values = Database::Util::executeMultiColumnSelectQuery(
        QStringLiteral("SELECT archive, media_space_name, uuid FROM velmorant.media_spaces WHERE( media_space_id=? )"),
        gSchema, 3, {mediaSpaceId});
    if (values.size() != 3) {
        if (warn)
            qCWarning(lcLibrary) << "MediaSpaceSQL::fileLocationsHelper - invalid column count" << values.size();
        return space;
    }
    space.archive = flag(values.at(0));
    space.name = Database::Util::toUnicode(values.at(1));
    space.uuid = QUuid(Database::Util::toUnicode(values.at(2)));
    return space;
}

// A NULL or empty column gives an invalid QVariant, meaning no token, and the JSON parser is not
// called for it.
QVariant tokenFromColumn(const QVariant &value)
{
    const QByteArray bytes = value.toByteArray();
    return bytes.isEmpty() ? QVariant() : JSON::JSONToVariant(bytes);
}

// Rows of (space id, user path, user name, [file id,] location id, [token]) made into records.
QList<Qorm::LocationData> locationsFromRows(
    const QList<QueryRow> &rows, int fileId, bool withFileColumn, bool withToken, bool warn)
{
    QList<Qorm::LocationData> locations;
    locations.reserve(rows.size());
    // The optional file id sits in front of the location id and shifts what follows. With it, a
    // row is space 0, path 1, user 2, file 3, location 4, token 5; without it, location is 3 and
    // token 4. The SELECT lists of both fileLocationsHelper overloads must keep this order.
    const int locationColumn = withFileColumn ? 4 : 3;
    for (const QueryRow &row : rows) {
        const SpaceColumns space = spaceColumns(row.at(0).toInt(), warn);
        const int locationId = row.at(locationColumn).toInt();
        // Stays a null time unless isLocked fills it in; the call's own result is not used.
        QDateTime lockedUntil;
        SQL::Location::isLocked(locationId, &lockedUntil);
        const QVariant token = withToken ? tokenFromColumn(row.at(locationColumn + 1)) : QVariant();
        // The record takes the user name before the path, while the row holds the path (1) before
        // the user name (2), hence the swapped indexes.
        locations << Qorm::LocationData(withFileColumn ? row.at(3).toInt() : fileId, locationId, space.name, space.uuid,
            Database::Util::toUnicode(row.at(2)), Database::Util::toUnicode(row.at(1)), space.archive, lockedUntil,
            token);
    }
    return locations;
}

// Both ids must match, so other files linked to the same place and other places of the same file
// keep their links. The warning text comes from the caller, to tell the three tables apart in the
// log.
bool deleteLink(const QString &table, const Qorm::LocationData &location, const char *warning)
{
    if (!Database::Util::isValidDatabaseID(location.mediaSpaceLocationID())
        || !Database::Util::isValidDatabaseID(location.fileID())) {
        qCWarning(lcLibrary) << warning << "invalid ids:" << location.mediaSpaceLocationID() << location.fileID();
        return false;
    }
    if (!Database::Util::executeDeleteQuery(
            QStringLiteral("DELETE FROM velmorant.%1 WHERE media_space_location_id = ? AND file_id = ?").arg(table),
            gSchema, {location.mediaSpaceLocationID(), location.fileID()})) {
        qCWarning(lcLibrary) << warning;
        return false;
    }
    return true;
}

} // namespace

QList<Qorm::LocationData> fileLocationsHelper(int fileId, const QString &table)
{
    if (!Database::Util::isValidDatabaseID(fileId)) {
        qCWarning(lcLibrary) << "MediaSpaceSQL::fileLocationsHelper - invalid file id" << fileId;
        return {};
    }
    if (!isLinkTable(table)) {
        qCWarning(lcLibrary) << "MediaSpaceSQL::fileLocationsHelper - not a location table" << table;
        return {};
    }
    const bool online = table == gOnline;
    // Only the online table is asked for a token. The count must equal the number of selected
    // columns: space, path, user and location make 4, and the token makes 5.
    const int columns = online ? 5 : 4;
    // Both tables of the join have a media_space_location_id, so that column is always written
    // with its table. The two-argument arg() fills %1 and every %2 in one pass; for the gone table
    // %1 becomes empty and the list ends at the location id.
    const QString statement = QStringLiteral("SELECT media_space_id, CONCAT( path, filename ), username, "
                                             "media_space_locations.media_space_location_id%1 FROM velmorant.%2 JOIN "
                                             "velmorant.media_space_locations ON %2.media_space_location_id = "
                                             "media_space_locations.media_space_location_id WHERE file_id=?")
                                  .arg(online ? QStringLiteral(", token") : QString(), table);
    return locationsFromRows(queryRows(statement, gSchema, columns, {fileId}), fileId, false, online, true);
}

QList<Qorm::LocationData> fileLocationsHelper(const QString &fileName, const QString &table)
{
    if (!isLinkTable(table)) {
        qCWarning(lcLibrary) << "MediaSpaceSQL::fileLocationsHelper - not a location table" << table;
        return {};
    }
    const bool online = table == gOnline;
    const int columns = online ? 6 : 5;
    // The name is compared with the filename column alone, not with the path before it, so one
    // call can return different files from several folders and spaces. That is why file_id is
    // selected here, and the -1 passed on below is never used.
    const QString statement
        = QStringLiteral("SELECT media_space_id, CONCAT( path, filename ), username, file_id, "
                         "media_space_locations.media_space_location_id%1 FROM velmorant.%2 JOIN "
                         "velmorant.media_space_locations ON %2.media_space_location_id = "
                         "media_space_locations.media_space_location_id WHERE media_space_locations.filename=?")
              .arg(online ? QStringLiteral(", token") : QString(), table);
    return locationsFromRows(queryRows(statement, gSchema, columns, {fileName}), -1, true, online, false);
}

QList<Qorm::LocationData> onlineFileLocations(int fileId)
{
    return fileLocationsHelper(fileId, gOnline);
}

QList<Qorm::LocationData> goneFileLocations(int fileId)
{
    return fileLocationsHelper(fileId, gGone);
}

QList<Qorm::LocationData> archiveFileLocations(int fileId)
{
    return fileLocationsHelper(fileId, gArchive);
}

QList<Qorm::LocationData> onlineFileLocations(const QString &fileName)
{
    return fileLocationsHelper(fileName, gOnline);
}

QList<Qorm::LocationData> goneFileLocations(const QString &fileName)
{
    return fileLocationsHelper(fileName, gGone);
}

// Deletes the online link first and then adds the gone one. When the second step fails the first
// has already run, so the caller must roll back on false, or the file would be in neither table.
bool makeOfflineNoTransaction(Qorm::LocationData location)
{
    const int locationId = location.mediaSpaceLocationID();
    const int fileId = location.fileID();
    if (!Database::Util::isValidDatabaseID(locationId) || !Database::Util::isValidDatabaseID(fileId)) {
        qCWarning(lcLibrary) << "makeOffline: invalid ids:" << locationId << fileId;
        return false;
    }
    const QList<QVariant> ids {locationId, fileId};
    if (!Database::Util::executeDeleteQuery(QStringLiteral("DELETE FROM velmorant.files_in_media_spaces WHERE "
                                                           "media_space_location_id = ? AND file_id = ?"),
            gSchema, ids)) {
        qCWarning(lcLibrary) << "Failed to delete media space file link";
        return false;
    }
    const int gone = querySingleInt(QStringLiteral("SELECT COUNT(*) FROM velmorant.gone_file_locations WHERE "
                                                   "media_space_location_id = ? AND file_id = ?"),
        gSchema, ids);
    // The place already has a gone link for this file. It is kept with the action it has, and the
    // move counts as done.
    if (gone > 0)
        return true;
    // A count that failed must not add a second gone row.
    if (gone < 0
        || !Database::Util::executeInsertQuery(QStringLiteral("INSERT INTO velmorant.gone_file_locations "
                                                              "(media_space_location_id, file_id, action) VALUES ( ?, "
                                                              "?, ? )"),
            gSchema, ids + QList<QVariant> {QStringLiteral("keep")})) {
        qCWarning(lcLibrary) << "Failed to add gone location";
        return false;
    }
    return true;
}

bool makeOffline(Qorm::LocationData location)
{
    Database::Transaction transaction(gSchema);
    if (!transaction.isValid()) {
        qCWarning(lcLibrary) << "failed to start txn";
        return false;
    }
    // Leaving here without commit keeps a delete that already ran from being made permanent.
    if (!makeOfflineNoTransaction(location))
        return false;
    return transaction.commit();
}

bool makeOffline(QList<Qorm::LocationData> locations)
{
    Database::Transaction transaction(gSchema);
    if (!transaction.isValid()) {
        qCWarning(lcLibrary) << "failed to start txn";
        return false;
    }
    bool allMoved = true;
    for (const Qorm::LocationData &location : qAsConst(locations)) {
        // Each in a savepoint of its own: a location that fails half-way leaves nothing behind,
        // and the others still go.
        Database::Transaction one(gSchema);
        if (!one.isValid() || !makeOfflineNoTransaction(location) || !one.commit())
            allMoved = false;
    }
    // The commit comes first in the condition so that it runs even after a failure. With three
    // locations of which the second fails, the first and third are moved for good and the result
    // is still false.
    return transaction.commit() && allMoved;
}

bool makeContentsOffline(const Qorm::MediaSpaceData &space)
{
    if (!Database::Util::isValidDatabaseID(space.id())) {
        qCWarning(lcLibrary) << "makeContentsOffline: invalid media space id" << space.id();
        return false;
    }
    const QList<QueryRow> rows = queryRows(
        QStringLiteral("SELECT file_id, media_space_locations.media_space_location_id FROM "
                       "velmorant.files_in_media_spaces JOIN velmorant.media_space_locations ON "
                       "files_in_media_spaces.media_space_location_id = media_space_locations.media_space_location_id "
                       "WHERE media_space_id=?"),
        gSchema, 2, {space.id()});
    if (rows.isEmpty())
        return true;
    QList<Qorm::LocationData> locations;
    locations.reserve(rows.size());
    // Only the two ids are filled, file id before location id, because makeOfflineNoTransaction
    // reads nothing else from the record.
    for (const QueryRow &row : rows)
        locations << Qorm::LocationData(row.at(0).toInt(), row.at(1).toInt(), QString(), QUuid(), QString(), QString(),
            false, QDateTime(), QVariant());
    return makeOffline(locations);
}

bool deleteOnlineLocation(const Qorm::LocationData &location)
{
    return deleteLink(gOnline, location, "Failed to delete media space file link");
}

bool deleteOfflineLocation(const Qorm::LocationData &location)
{
    return deleteLink(gGone, location, "Failed to delete gone media space file link");
}

bool deleteArchiveLocation(const Qorm::LocationData &location)
{
    return deleteLink(gArchive, location, "Failed to delete archived media space file link");
}

// Goes through online, gone and archive in that order and stops at the first delete that reports
// failure, leaving the later tables untouched.
bool makeLocationUnavailable(const Qorm::LocationData &location)
{
    return deleteOnlineLocation(location) && deleteOfflineLocation(location) && deleteArchiveLocation(location);
}

bool makeFileUnavailable(int fileId)
{
    if (!Database::Util::isValidDatabaseID(fileId)) {
        qCWarning(lcLibrary) << "makeFileUnavailable: invalid file id" << fileId;
        return false;
    }
    // The table names are held by reference, which works because the constants live as long as the
    // program. They are pasted into the DELETE without the isLinkTable test, so only those
    // constants belong in this list.
    const struct
    {
        const QString &table;
        const char *warning;
    } links[] = {
        {gOnline, "Failed to delete media space online file link"},
        {gGone, "Failed to delete media space offline file link"},
        {gArchive, "Failed to delete media space archive file link"},
    };
    for (const auto &link : links) {
        if (!Database::Util::executeDeleteQuery(
                QStringLiteral("DELETE FROM velmorant.%1 WHERE file_id = ?").arg(link.table), gSchema, {fileId})) {
            qCWarning(lcLibrary) << link.warning;
            return false;
        }
    }
    return true;
}

bool ensureMediaSpaceLocationsExist(QList<Qorm::LocationData> &locations)
{
    for (Qorm::LocationData &location : locations) {
        Qorm::MediaSpaceData space;
        // Marks the record as not found, so that a location with a null UUID goes on to the lookup
        // by name.
        space.setMediaSpaceID(-1);
        if (!location.mediaSpaceUUID().isNull()) {
            space = getMediaSpaceWithoutSite(location.mediaSpaceUUID());
            if (space.isValid())
                fillInSite(space);
        }
        // The name is a fallback for a null or unknown UUID. It searches online spaces only, so an
        // archive location is left out and has to be found by its UUID.
        if (!space.isValid() && !location.isArchiveLocation())
            space = onlineNamedSpace(location.mediaSpaceName());
        if (!space.isValid()) {
            qCWarning(lcLibrary) << "ensureMediaSpaceLocationsExist: media space does not exist"
                                 << location.mediaSpaceName() << location.mediaSpaceUUID();
            return false;
        }
        if (!Database::Util::isValidDatabaseID(location.fileID())) {
            qCWarning(lcLibrary) << "ensureMediaSpaceLocationsExist: invalid file id";
            return false;
        }
        const Qorm::LocationData added = addFileToMediaSpace(
            space, location.fileID(), location.userName(), location.userFullPath(), location.token());
        if (!added.isValid()) {
            qCWarning(lcLibrary) << "ensureMediaSpaceLocationsExist: failed to add file to media space";
            return false;
        }
        // The caller's entry takes on the stored location, including its place id. Entries after a
        // failing one keep what the caller put in.
        location = added;
    }
    return true;
}

} // namespace SQL::MediaSpace
