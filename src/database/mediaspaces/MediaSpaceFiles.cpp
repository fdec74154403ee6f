#include "Location.h"
#include "MediaSpace.h"
#include "MediaSpaceInternal.h"

#include "database/core/DatabaseUtil.h"
#include "database/core/QueryHelpers.h"
#include "database/core/Transaction.h"
#include "util/files/FileUtils.h"
#include "util/json/JSON.h"

#include "LibraryLogging.h"

#include <QRegularExpression>

namespace SQL::MediaSpace {

using namespace Internal;

namespace {

struct SplitPath
{
    QString folder;
    QString fileName;
};

SplitPath split(const QString &userPath)
{
    SplitPath parts;
    FileUtils::splitPath(userPath, parts.folder, parts.fileName);
    parts.folder = orEmpty(parts.folder);
    parts.fileName = orEmpty(parts.fileName);
    return parts;
}

QVariant tokenValue(const QVariant &token)
{
    return token.isNull() ? QVariant(QVariant::ByteArray) : QVariant(JSON::VariantToJSON(token));
}

QVariant tokenFromColumn(const QVariant &value)
{
    const QByteArray bytes = value.toByteArray();
    return bytes.isEmpty() ? QVariant() : JSON::JSONToVariant(bytes);
}

const char listColumns[] = "SELECT file_id, username, path, filename, media_space_locations.media_space_location_id, "
                           "token FROM velmorant.files_in_media_spaces JOIN velmorant.media_space_locations ON "
                           "files_in_media_spaces.media_space_location_id = "
                           "media_space_locations.media_space_location_id WHERE media_space_id=?";

QList<Qorm::LocationData> listFiles(
    const Qorm::MediaSpaceData &space, const QString &condition, const QList<QVariant> &conditionValues)
{
    QList<Qorm::LocationData> locations;
    if (!Database::Util::isValidDatabaseID(space.id())) {
        qCWarning(lcLibrary) << "MediaSpace::filesInMediaSpace() - invalid media space id" << space.id();
        return locations;
    }
    const QList<QVariant> values = QList<QVariant> {space.id()} + conditionValues;
    const QList<QueryRow> rows = queryRows(QLatin1String(listColumns) + condition, gSchema, 6, values);
    if (rows.isEmpty())
        return locations;
    const bool archive = mediaSpaceArchivedFromDBID(space.id());
    for (const QueryRow &row : rows) {
        const QString path = Database::Util::toUnicode(row.at(2));
        const QString fileName = Database::Util::toUnicode(row.at(3));
        QString userPath = path + fileName;
        if (!path.isEmpty() && !path.endsWith(QLatin1Char('/'))) {
            qCWarning(lcLibrary) << "MediaSpace::filesInMediaSpace() - directory contained filename!";
            if (path.endsWith(fileName))
                userPath = path;
        }
        locations << Qorm::LocationData(row.at(0).toInt(), row.at(4).toInt(), space.name(), space.mediaSpaceUUID(),
            Database::Util::toUnicode(row.at(1)), userPath, archive, QDateTime(), tokenFromColumn(row.at(5)));
    }
    return locations;
}

// A LIKE pattern matching the text as it is: its own wildcards and the escape character are
// escaped with "\".
QString likePrefix(const QString &text)
{
    QString escaped;
    escaped.reserve(text.size() + 1);
    for (const QChar c : text) {
        if (c == QLatin1Char('\\') || c == QLatin1Char('%') || c == QLatin1Char('_'))
            escaped += QLatin1Char('\\');
        escaped += c;
    }
    return escaped + QLatin1Char('%');
}

} // namespace

bool isSafeUserPath(const QString &userPath)
{
    const QStringList segments = userPath.split(QRegularExpression(QStringLiteral("[/\\\\]")));
    return !segments.contains(QStringLiteral(".."));
}

int linkfRequired(const Qorm::MediaSpaceData &space, int fileId, QString userName, QString userPath, QVariant token)
{
    if (!Database::Util::isValidDatabaseID(fileId)) {
        qCWarning(lcLibrary) << "linkfRequired: invalid file id" << fileId;
        return -1;
    }
    // Asked before the place is made, so that a link to nothing leaves no place behind.
    if (!Database::Util::isValidDatabaseID(gSchema, QStringLiteral("files"), QStringLiteral("file_id"), fileId)) {
        qCWarning(lcLibrary) << "linkfRequired: no file with id" << fileId;
        return -1;
    }
    const int locationId = SQL::Location::findOrAdd(space.id(), userName, userPath);
    if (!Database::Util::isValidDatabaseID(locationId))
        return locationId;
    const QVariant storedToken = tokenValue(token);
    const int linked = querySingleInt(
        QStringLiteral("SELECT file_id FROM velmorant.files_in_media_spaces WHERE media_space_location_id=?"), gSchema,
        {locationId});
    if (Database::Util::isValidDatabaseID(linked)) {
        if (linked == fileId)
            return locationId;
        if (Database::Util::executeUpdateQuery(QStringLiteral("UPDATE velmorant.files_in_media_spaces SET file_id=?, "
                                                              "token=? WHERE media_space_location_id=?"),
                gSchema, {fileId, storedToken, locationId})
            == Database::Util::UpdateFailed) {
            qCWarning(lcLibrary) << "Failed to update media space file link ";
            return -1;
        }
        return locationId;
    }
    if (!Database::Util::executeInsertQuery(QStringLiteral("INSERT INTO velmorant.files_in_media_spaces (file_id, "
                                                           "media_space_location_id, token) VALUES ( ?, ?, ?)"),
            gSchema, {fileId, locationId, storedToken})) {
        qCWarning(lcLibrary) << "Failed to insert media space file link ";
        return -1;
    }
    return locationId;
}

Qorm::LocationData addFileToMediaSpace(
    const Qorm::MediaSpaceData &space, int fileId, const QString &userName, const QString &userPath, QVariant token)
{
    qCDebug(lcLibrary) << "addFileToMediaSpace:" << fileId << space.name() << userName << userPath;
    int locationId = -1;
    if (userPath.startsWith(QLatin1Char('/')))
        qCWarning(lcLibrary) << "addFileToMediaSpace: file path doesn't look like a relative file path in the space"
                             << space.name() << userPath;
    if (!isSafeUserPath(userPath))
        qCWarning(lcLibrary) << "addFileToMediaSpace: refused a path that leaves its folder" << userPath;
    else
        locationId = linkfRequired(space, fileId, userName, userPath, token);
    return Qorm::LocationData(
        fileId, locationId, space.name(), space.mediaSpaceUUID(), userName, userPath, false, QDateTime(), token);
}

void addFileToMediaSpace(const Qorm::MediaSpaceData &space, const Qorm::FileData &file, const QString &userName,
    const QString &userPath, QVariant token)
{
    qCDebug(lcLibrary) << "addFileToMediaSpace:" << space.name() << userName << userPath;
    addFileToMediaSpace(space, file.fileID(), userName, userPath, token);
}

QString relativeDirectoryPath(const QString &userPath)
{
    const int slash = userPath.lastIndexOf(QLatin1Char('/'));
    return slash < 0 ? QStringLiteral("") : userPath.left(slash + 1);
}

bool removeFileFromMediaSpace(const Qorm::MediaSpaceData &space, const QString &userName, const QString &userPath)
{
    qCDebug(lcLibrary) << "removeFileFromMediaSpace:" << space.name() << userName << userPath;
    if (!space.isValid())
        return false;
    const SplitPath parts = split(userPath);
    if (!Database::Util::executeDeleteQuery(
            QStringLiteral("DELETE FROM velmorant.files_in_media_spaces WHERE media_space_location_id = ( SELECT "
                           "media_space_location_id FROM velmorant.media_space_locations   WHERE media_space_id=? AND "
                           "username=? AND path=? AND filename=? )"),
            gSchema, {space.id(), orEmpty(userName), parts.folder, parts.fileName})) {
        qCWarning(lcLibrary) << "Failed to delete media space file link ";
        return false;
    }
    return true;
}

bool markFileInMediaSpaceAsGone(int mediaSpaceId, const QString &userName, const QString &userPath)
{
    if (mediaSpaceId < 1) {
        qCWarning(lcLibrary) << "markFileInMediaSpaceAsGone: invalid media space id" << mediaSpaceId;
        return false;
    }
    const SplitPath parts = split(userPath);
    Database::Transaction transaction(gSchema);
    if (!transaction.isValid()) {
        qCWarning(lcLibrary) << "failed to start txn";
        return false;
    }
    const QList<QVariant> ids = Database::Util::executeMultiColumnSelectQuery(
        QStringLiteral("SELECT files_in_media_spaces.media_space_location_id, file_id FROM "
                       "velmorant.files_in_media_spaces JOIN velmorant.media_space_locations ON "
                       "files_in_media_spaces.media_space_location_id = media_space_locations.media_space_location_id "
                       "WHERE media_space_id=? AND username=? AND path=? AND filename=?"),
        gSchema, 2, {mediaSpaceId, orEmpty(userName), parts.folder, parts.fileName});
    if (ids.size() != 2) {
        qCWarning(lcLibrary) << "Failed to get media space location";
        return false;
    }
    const QList<QVariant> pair {ids.at(0).toInt(), ids.at(1).toInt()};
    if (!Database::Util::executeDeleteQuery(QStringLiteral("DELETE FROM velmorant.files_in_media_spaces WHERE "
                                                           "media_space_location_id = ? AND file_id = ?"),
            gSchema, pair)) {
        qCWarning(lcLibrary) << "Failed to delete media space file link";
        return false;
    }
    const int gone = querySingleInt(QStringLiteral("SELECT COUNT(*) FROM velmorant.gone_file_locations WHERE "
                                                   "media_space_location_id = ? AND file_id = ?"),
        gSchema, pair);
    if (gone >= 1)
        return transaction.commit();
    if (gone < 0 // a count that failed must not add a second gone row
        || !Database::Util::executeInsertQuery(QStringLiteral("INSERT INTO velmorant.gone_file_locations "
                                                              "(media_space_location_id, file_id, action) VALUES ( ?, "
                                                              "?, ? )"),
            gSchema, pair + QList<QVariant> {QStringLiteral("keep")})) {
        qCWarning(lcLibrary) << "Failed to add gone location";
        return false;
    }
    return transaction.commit();
}

bool markFileLocationAsArchived(int locationId, int fileId, int backupId)
{
    if (!Database::Util::isValidDatabaseID(locationId) || !Database::Util::isValidDatabaseID(fileId)
        || !Database::Util::isValidDatabaseID(backupId)) {
        qCWarning(lcLibrary) << "markFileLocationAsArchived: invalid ids:" << locationId << fileId << backupId;
        return false;
    }
    if (!Database::Util::executeInsertQuery(QStringLiteral("INSERT INTO velmorant.archive_file_locations "
                                                           "(media_space_location_id, file_id, backup_id) VALUES ( "
                                                           "?, ?, ? )"),
            gSchema, {locationId, fileId, backupId})) {
        qCWarning(lcLibrary) << "Failed to add archive location";
        return false;
    }
    return true;
}

QList<Qorm::LocationData> filesInMediaSpace(const Qorm::MediaSpaceData &space)
{
    return filesInMediaSpace(space, QString());
}

QList<Qorm::LocationData> filesInMediaSpace(const Qorm::MediaSpaceData &space, const QString &fileName)
{
    if (fileName.isEmpty())
        return listFiles(space, QString(), {});
    return listFiles(space, QStringLiteral(" AND filename=?"), {fileName});
}

QList<Qorm::LocationData> filesInMediaSpaceFolder(
    const Qorm::MediaSpaceData &space, QString directoryPath, bool recursive)
{
    directoryPath = orEmpty(directoryPath);
    const QList<QVariant> values {recursive ? likePrefix(directoryPath) : directoryPath};
    qCDebug(lcLibrary) << "args " << values;
    const QList<Qorm::LocationData> locations = recursive
        ? listFiles(space, QStringLiteral(" AND media_space_locations.path LIKE ? ESCAPE '\\\\'"), values)
        : listFiles(space, QStringLiteral(" AND media_space_locations.path=?"), values);
    for (const Qorm::LocationData &location : locations)
        qCDebug(lcLibrary) << "dir " << relativeDirectoryPath(location.userFullPath()) << " filename "
                           << location.userFullPath().mid(relativeDirectoryPath(location.userFullPath()).size());
    return locations;
}

} // namespace SQL::MediaSpace
