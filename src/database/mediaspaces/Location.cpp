#include "Location.h"

#include "LibraryLogging.h"

#include "database/core/DatabaseUtil.h"
#include "database/core/QueryHelpers.h"
#include "database/core/Transaction.h"
#include "util/files/FileUtils.h"

#include <QRegularExpression>

namespace SQL::Location {

namespace {

const QString gConnection = QStringLiteral("velmorant");

bool rowExists(const char *table, const char *column, int id)
{
    return Database::Util::isValidDatabaseID(gConnection, QLatin1String(table), QLatin1String(column), id);
}

QString orEmpty(const QString &text)
{
    return text.isNull() ? QStringLiteral("") : text;
}

struct SplitPath
{
    QString folder;
    QString fileName;
};

SplitPath split(const QString &filePath)
{
    SplitPath parts;
    FileUtils::splitPath(filePath, parts.folder, parts.fileName);
    parts.folder = orEmpty(parts.folder);
    parts.fileName = orEmpty(parts.fileName);
    return parts;
}

bool validSpace(int mediaSpaceId, const char *caller)
{
    if (Database::Util::isValidDatabaseID(mediaSpaceId))
        return true;
    qCWarning(lcLibrary) << caller << "invalid media space id" << mediaSpaceId;
    return false;
}

bool validLocation(int locationId, const char *caller)
{
    if (Database::Util::isValidDatabaseID(locationId))
        return true;
    qCWarning(lcLibrary) << caller << "invalid media space location id" << locationId;
    return false;
}

} // namespace

int findLocation(int mediaSpaceId, const QString &userName, const QString &filePath)
{
    if (!validSpace(mediaSpaceId, "SQL::Location::findLocation:"))
        return -1;
    const SplitPath parts = split(filePath);
    return querySingleInt(QStringLiteral("SELECT media_space_location_id FROM velmorant.media_space_locations WHERE "
                                         "media_space_id=? AND username=? AND path=? AND filename=?"),
        gConnection, {mediaSpaceId, orEmpty(userName), parts.folder, parts.fileName});
}

int findFile(int mediaSpaceId, const QString &userName, const QString &filePath)
{
    if (!validSpace(mediaSpaceId, "SQL::Location::findFile:"))
        return -1;
    const SplitPath parts = split(filePath);
    return querySingleInt(
        QStringLiteral("SELECT file_id FROM velmorant.files_in_media_spaces JOIN velmorant.media_space_locations ON "
                       "files_in_media_spaces.media_space_location_id    = "
                       "media_space_locations.media_space_location_id WHERE media_space_id=? AND username=? AND "
                       "path=? AND filename=?"),
        gConnection, {mediaSpaceId, orEmpty(userName), parts.folder, parts.fileName});
}

int findOrAdd(int mediaSpaceId, const QString &userName, const QString &filePath)
{
    if (!validSpace(mediaSpaceId, "findOrAdd:"))
        return -1;
    if (!FileUtils::isRelativePath(filePath))
        qCWarning(lcLibrary) << "findOrAdd: file path doesn't look like a relative file path in the space" << filePath;
    // A place is joined to the space's mount point later: it must stay inside the space.
    if (filePath.split(QRegularExpression(QStringLiteral("[/\\\\]"))).contains(QStringLiteral(".."))) {
        qCWarning(lcLibrary) << "findOrAdd: refused a path that leaves its folder" << filePath;
        return -1;
    }
    const SplitPath parts = split(filePath);
    if (parts.fileName.isEmpty()) {
        qCWarning(lcLibrary) << "findOrAdd: no file name in" << filePath;
        return -1;
    }
    const int found = findLocation(mediaSpaceId, userName, filePath);
    if (found != -1)
        return found;
    if (!rowExists("media_spaces", "media_space_id", mediaSpaceId)) {
        qCWarning(lcLibrary) << "findOrAdd: no media space with id" << mediaSpaceId;
        return -1;
    }
    int id = -1;
    if (!Database::Util::executeInsertQuery(QStringLiteral("INSERT INTO velmorant.media_space_locations "
                                                           "(media_space_id, username, path, filename) VALUES ( ?, "
                                                           "?, ?, ? )"),
            gConnection, {mediaSpaceId, orEmpty(userName), parts.folder, parts.fileName}, &id)
        || !Database::Util::isValidDatabaseID(id)) {
        qCWarning(lcLibrary) << "Failed to insert media space location";
        return -1;
    }
    return id;
}

int findFromPathAndFile(const int &mediaSpaceId, const QString &path, const QString &fileName)
{
    if (!validSpace(mediaSpaceId, "SQL::Location::findFromPathAndFile:"))
        return -1;
    QString query = QStringLiteral("SELECT media_space_location_id FROM velmorant.media_space_locations WHERE "
                                   "media_space_id = ? AND LOWER(filename) = ?");
    QList<QVariant> values {mediaSpaceId, fileName.toLower()};
    if (!path.isEmpty()) {
        query += QStringLiteral(" AND LOWER(path) = ?");
        values << path.toLower();
    } else {
        query += QStringLiteral(" AND path = ''");
    }
    return querySingleInt(query, gConnection, values);
}

QList<int> findLocations(const int &mediaSpaceId, const int &fileId)
{
    QList<int> ids;
    if (!validSpace(mediaSpaceId, "SQL::Location::findLocations:"))
        return ids;
    if (!Database::Util::isValidDatabaseID(fileId)) {
        qCWarning(lcLibrary) << "SQL::Location::findLocations: invalid file id" << fileId;
        return ids;
    }
    bool ok = false;
    QSqlQuery query = Database::Util::executeQuery(
        QStringLiteral("SELECT l.media_space_location_id FROM velmorant.media_space_locations l, "
                       "velmorant.files_in_media_spaces f WHERE l.media_space_location_id = "
                       "f.media_space_location_id AND f.file_id = ? AND l.media_space_id = ?"),
        gConnection, {fileId, mediaSpaceId}, &ok);
    if (!ok)
        return ids;
    while (query.next())
        ids.append(query.value(0).toInt());
    return ids;
}

bool updatePathAndFile(const int &locationId, const QString &path, const QString &fileName)
{
    if (!validLocation(locationId, "SQL::Location::updatePathAndFile:"))
        return false;
    if (fileName.isEmpty()) {
        qCWarning(lcLibrary) << "SQL::Location::updatePathAndFile: empty file name for" << locationId;
        return false;
    }
    if (!rowExists("media_space_locations", "media_space_location_id", locationId)) {
        qCWarning(lcLibrary) << "SQL::Location::updatePathAndFile: no location with id" << locationId;
        return false;
    }
    if (Database::Util::executeUpdateQuery(QStringLiteral("UPDATE velmorant.media_space_locations SET path = ?, "
                                                          "filename = ? WHERE media_space_location_id = ?"),
            gConnection, {orEmpty(path), fileName, locationId})
        == Database::Util::UpdateFailed) {
        qCWarning(lcLibrary) << "Failed to update media_space_locations path data";
        return false;
    }
    return true;
}

bool deleteLocation(int locationId)
{
    if (!validLocation(locationId, "SQL::Location::deleteLocation:"))
        return false;
    if (!Database::Util::executeDeleteQuery(
            QStringLiteral("DELETE FROM velmorant.media_space_locations WHERE( media_space_location_id=?)"),
            gConnection, {locationId})) {
        qCWarning(lcLibrary) << "SQL::Location::deleteLocation: failed to remove entry from database";
        return false;
    }
    return true;
}

bool isInUse(int locationId)
{
    if (!Database::Util::isValidDatabaseID(locationId))
        return false;
    static const char *const counts[] = {
        "SELECT COUNT(*) FROM velmorant.files_in_media_spaces WHERE media_space_location_id=?",
        "SELECT COUNT(*) FROM velmorant.gone_file_locations WHERE media_space_location_id=?",
        "SELECT COUNT(*) FROM velmorant.archive_file_locations WHERE media_space_location_id=?",
    };
    for (const char *count : counts) {
        const int used = querySingleInt(QLatin1String(count), gConnection, {locationId});
        if (used < 0) {
            qCWarning(lcLibrary) << "SQL::Location::isInUse: could not count the uses of" << locationId;
            return true;
        }
        if (used > 0)
            return true;
    }
    return false;
}

bool lock(int locationId, const QDateTime &until)
{
    if (!validLocation(locationId, "SQL::Location::lock:"))
        return false;
    if (!until.isValid()) {
        qCWarning(lcLibrary) << "SQL::Location::lock: invalid end time for" << locationId;
        return false;
    }
    const QDateTime stored = Database::Util::toDatabaseDate(until);
    if (isLocked(locationId)) {
        // The end time only ever moves later.
        if (Database::Util::executeUpdateQuery(QStringLiteral("UPDATE velmorant.locked_locations SET until=? WHERE "
                                                              "media_space_location_id=? AND until < ?"),
                gConnection, {stored, locationId, stored})
            == Database::Util::UpdateFailed) {
            qCWarning(lcLibrary) << "SQL::Location::lock: failed to update lock expiry";
            return false;
        }
        return true;
    }
    if (!rowExists("media_space_locations", "media_space_location_id", locationId)) {
        qCWarning(lcLibrary) << "SQL::Location::lock: no location with id" << locationId;
        return false;
    }
    if (!Database::Util::executeInsertQuery(QStringLiteral("INSERT INTO velmorant.locked_locations ( "
                                                           "media_space_location_id, until ) VALUES ( ?, ? )"),
            gConnection, {locationId, stored})) {
        qCWarning(lcLibrary) << "SQL::Location::lock: failed to insert lock expiry";
        return false;
    }
    return true;
}

bool isLocked(int locationId, QDateTime *until)
{
    if (!validLocation(locationId, "SQL::Location::isLocked:"))
        return false;
    if (until) {
        const QList<QVariant> values = Database::Util::executeMultiColumnSelectQuery(
            QStringLiteral("SELECT media_space_location_id, until FROM velmorant.locked_locations WHERE "
                           "media_space_location_id=?"),
            gConnection, 2, {locationId});
        if (values.size() != 2)
            return false;
        *until = values.at(1).isNull() ? QDateTime() : Database::Util::fromDatabaseDate(values.at(1).toDateTime());
        return true;
    }
    return querySingleInt(QStringLiteral("SELECT media_space_location_id FROM velmorant.locked_locations WHERE "
                                         "media_space_location_id=?"),
               gConnection, {locationId})
        > 0;
}

bool updateLocation(Qorm::LocationData &location)
{
    if (!location.isDirty(Qorm::LocationLockedUntil))
        return true;
    const int locationId = location.mediaSpaceLocationID();
    if (!validLocation(locationId, "SQL::Location::updateLocation:"))
        return false;
    if (location.isLocked()) {
        if (!lock(locationId, location.lockedUntil()))
            return false;
        location.clearDirty(Qorm::LocationLockedUntil);
        return true;
    }
    if (!Database::Util::executeDeleteQuery(
            QStringLiteral("DELETE FROM velmorant.locked_locations WHERE media_space_location_id=?"), gConnection,
            {locationId})) {
        qCWarning(lcLibrary) << "SQL::Location::updateLocation: failed to remove lock";
        return false;
    }
    location.clearDirty(Qorm::LocationLockedUntil);
    return true;
}

bool addArchiveLocation(int fileId, int backupId, int locationId)
{
    if (!Database::Util::isValidDatabaseID(fileId) || !Database::Util::isValidDatabaseID(backupId)
        || !Database::Util::isValidDatabaseID(locationId)) {
        qCWarning(lcLibrary) << "addArchiveLocation: invalid id" << fileId << backupId << locationId;
        return false;
    }
    Database::Transaction transaction(gConnection);
    if (!transaction.isValid()) {
        qCWarning(lcLibrary) << "addArchiveLocation: failed to start txn";
        return false;
    }
    const QList<QVariant> values {fileId, backupId, locationId};
    if (querySingleInt(QStringLiteral("SELECT file_id FROM velmorant.archive_file_locations WHERE file_id=? AND "
                                      "backup_id=? AND media_space_location_id=?"),
            gConnection, values)
        == -1) {
        if (!rowExists("files", "file_id", fileId) || !rowExists("keb_backups", "backup_id", backupId)
            || !rowExists("media_space_locations", "media_space_location_id", locationId)) {
            qCWarning(lcLibrary) << "addArchiveLocation: no file, backup or location row for" << fileId << backupId
                                 << locationId;
            return false;
        }
        if (!Database::Util::executeInsertQuery(
                QStringLiteral("INSERT INTO velmorant.archive_file_locations (file_id, "
                               "backup_id, media_space_location_id) VALUES ( ?, ?, ? )"),
                gConnection, values)) {
            qCWarning(lcLibrary) << "Failed to insert media space archive file link ";
            return false;
        }
    }
    if (!transaction.commit()) {
        qCWarning(lcLibrary) << "addArchiveLocation: failed to commit";
        return false;
    }
    return true;
}

bool haveArchiveLocation(int fileId)
{
    if (!Database::Util::isValidDatabaseID(fileId)) {
        qCWarning(lcLibrary) << "SQL::Location::haveArchiveLocation: invalid file id" << fileId;
        return false;
    }
    return querySingleInt(QStringLiteral("SELECT COUNT(*) FROM velmorant.archive_file_locations WHERE file_id=?"),
               gConnection, {fileId})
        > 0;
}

bool relinkArchiveLocation(int oldFileId, int newFileId)
{
    if (!Database::Util::isValidDatabaseID(oldFileId) || !Database::Util::isValidDatabaseID(newFileId)) {
        qCWarning(lcLibrary) << "SQL::Location::relinkArchiveLocation: invalid file id" << oldFileId << newFileId;
        return false;
    }
    if (oldFileId == newFileId)
        return false;
    if (!rowExists("files", "file_id", newFileId)) {
        qCWarning(lcLibrary) << "SQL::Location::relinkArchiveLocation: no file with id" << newFileId;
        return false;
    }
    if (Database::Util::executeUpdateQuery(
            QStringLiteral("UPDATE velmorant.archive_file_locations SET file_id=? WHERE file_id=?"), gConnection,
            {newFileId, oldFileId})
        == Database::Util::UpdateFailed) {
        qCWarning(lcLibrary) << "SQL::Location::relinkArchiveLocation: failed to relink" << oldFileId << newFileId;
        return false;
    }
    return true;
}

} // namespace SQL::Location
