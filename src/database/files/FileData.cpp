/*
 * Reads, writes and finds the rows of velmorant.files and keeps them in step with their assets.
 * Records are built and stored through one field list and a pair of conversion functions. Lookup
 * by hash ties the rest together: creating a file falls back on it when the insert is refused, and
 * ensuring a file exists asks it before creating one. Given several hashes, the lookup also
 * writes, merging empty stub rows into the real file and bringing old hashes up to date. Writes
 * that take several steps run in a transaction and count only after its commit; creating and
 * ensuring also put the caller's record back when they fail.
 */
#include "database/files/FileData.h"
#include "LibraryLogging.h"

#include "database/assets/Asset.h"
#include "database/core/Connection.h"
#include "database/core/QueryHelpers.h"
#include "database/core/Transaction.h"
#include "util/files/FileUtils.h"
#include "util/uuid/Uuid.h"

#include <QDebug>
#include <QSqlQuery>
#include <QStringList>

#include <algorithm>
#include <memory>

namespace SQL {

namespace {

const QString gConnection = QStringLiteral("velmorant");
// Marks the hashes that toDBValue makes up for placeholders. It has to stay a beginning of the
// text written there, because getFileData recognises such hashes by it and hides them.
const QByteArray gPlaceholderPrefix("placeholder");

// Gives null when no transaction could be started, which callers must test before their first
// write. They give up their changes by returning without calling commit.
std::unique_ptr<Database::Transaction> beginTransaction(const char *function)
{
    return Database::beginTransaction(gConnection, function, lcLibrary);
}

// The last step of each write that uses a transaction; on false the caller reports failure or, in
// the stub merge, logs it.
bool commit(Database::Transaction &transaction, const char *function)
{
    return Database::commitTransaction(transaction, function, lcLibrary);
}

// Every row outside the file table that names a file by its id. The AAF link is one row per
// file: a real file that has its own keeps it, and the stub's goes.
const QList<QString> gFileReferences = {QStringLiteral("velmorant.keb_backups"),
    QStringLiteral("velmorant.video_essence"), QStringLiteral("velmorant.audio_essence"),
    QStringLiteral("velmorant.data_essence"), QStringLiteral("velmorant.images"),
    QStringLiteral("velmorant.link_video_essence_frames"), QStringLiteral("velmorant.files_in_media_spaces"),
    QStringLiteral("velmorant.gone_file_locations"), QStringLiteral("velmorant.archive_file_locations"),
    QStringLiteral("velmorant.link_files_assets"), QStringLiteral("qorm_bins.link_project_items")};

// Moves every reference of the stub to the real file and deletes the stub row.
bool foldStub(int stubId, int realId)
{
    // Stops at the first table that fails. The tables done so far are then already changed, so
    // this must run inside the caller's transaction. A new table that refers to files by file_id
    // belongs in the list above, or its rows would go on naming a stub that is gone.
    for (const QString &table : gFileReferences) {
        if (Database::Util::executeUpdateQuery(
                QStringLiteral("UPDATE %1 SET file_id=? WHERE file_id=?").arg(table), gConnection, {realId, stubId})
            == Database::Util::UpdateFailed)
            return false;
    }
    // With stub 7 and real file 3, the update turns the link of 7 into one of 3. If 3 has a link
    // already, IGNORE skips the clash and the row of 7 stays behind for the DELETE to remove. A
    // plain UPDATE would fail in that case and stop the merge.
    if (Database::Util::executeUpdateQuery(
            QStringLiteral("UPDATE IGNORE velmorant.link_files_aaf SET file_id=? WHERE file_id=?"), gConnection,
            {realId, stubId})
            == Database::Util::UpdateFailed
        || !Database::Util::executeDeleteQuery(
            QStringLiteral("DELETE FROM velmorant.link_files_aaf WHERE file_id=?"), gConnection, {stubId}))
        return false;
    // The stub's own row goes last, once the references have been moved away from it.
    return Database::Util::executeDeleteQuery(
        QStringLiteral("DELETE FROM velmorant.files WHERE file_id=?"), gConnection, {stubId});
}

// One row found by the lookup over several hashes. A size of 0 marks it as a stub there, and the
// hash is the stored text, kept to see whether it is the newest form.
struct HashMatch
{
    int fileId = -1;
    long long size = 0;
    QByteArray hash;
};

// Replaces a hash stored in an older form by the newest one and does nothing when they are equal.
// A failed update is just logged, because the file has been found either way and the old hash
// stays in its row.
void rehash(const HashMatch &match, const QByteArray &newest)
{
    if (match.hash == newest)
        return;
    qCDebug(lcLibrary) << "matched using old hash - updating database";
    if (Database::Util::executeUpdateQuery(
            QStringLiteral("UPDATE velmorant.files SET hash=? WHERE( file_id=? )"), gConnection, {newest, match.fileId})
        == Database::Util::UpdateFailed)
        qCWarning(lcLibrary) << "FileInfo::fileID - update failed";
}

} // namespace

// The order is shared by the SELECT in getFileData and the INSERT in createFileData, where column
// and value are matched by position. The file id is not in the list: it comes from the caller or
// from the insert.
QList<Qorm::FileField> FileData::fileInfoDataFields()
{
    return {Qorm::FileDataCreated, Qorm::FileDataModified, Qorm::FileDataOwner, Qorm::FileDataType, Qorm::FileDataSize,
        Qorm::FileDataHash, Qorm::FileDataAssetID, Qorm::FileDataIsPlaceholder};
}

QString FileData::dbFieldName(Qorm::FileField field)
{
    switch (field) {
    case Qorm::FileDataCreated:
        return QStringLiteral("created");
    case Qorm::FileDataModified:
        return QStringLiteral("modified");
    case Qorm::FileDataOwner:
        return QStringLiteral("owner");
    case Qorm::FileDataType:
        return QStringLiteral("type");
    case Qorm::FileDataSize:
        return QStringLiteral("filesize");
    case Qorm::FileDataHash:
        return QStringLiteral("hash");
    case Qorm::FileDataAssetID:
        return QStringLiteral("asset_id");
    case Qorm::FileDataIsPlaceholder:
        return QStringLiteral("is_placeholder");
    }
    qCWarning(lcLibrary) << "Don't know field name for " << int(field);
    return QString();
}

QVariant FileData::toDBValue(Qorm::FileField field, const Qorm::FileData &file)
{
    switch (field) {
    case Qorm::FileDataCreated:
        return Database::Util::toDatabaseDate(file.created());
    case Qorm::FileDataModified:
        return Database::Util::toDatabaseDate(file.modified());
    case Qorm::FileDataOwner:
        return file.owner();
    case Qorm::FileDataType:
        // Stored in lower case, so that one type is not written in several spellings; fromDBValue
        // finds the type again from this suffix.
        return file.type().standardSuffix().toLower();
    case Qorm::FileDataSize:
        // The cast picks the 64-bit variant type, so a size above 2147483647 bytes is bound whole.
        return QVariant(qlonglong(file.fileSize()));
    // A placeholder without hash gets a made-up one from a random uuid, new at each call. The
    // record itself is not changed, and getFileData takes the made-up text out again when the row
    // is read.
    case Qorm::FileDataHash:
        // No two placeholders may share the unique hash column.
        if (file.isPlaceholder() && file.hash().isEmpty())
            return QByteArray("placeholder_") + uuidToStrippedString(createRandomUuid()).toLatin1();
        return file.hash();
    case Qorm::FileDataAssetID:
        // A file without asset is written with null here. createFileData fills the column
        // afterwards, when it has made the asset.
        return Database::Util::idOrNull(file.assetData().assetID());
    case Qorm::FileDataIsPlaceholder:
        return file.isPlaceholder();
    }
    qCWarning(lcLibrary) << "Can't convert to database value " << int(field);
    return QVariant();
}

bool FileData::fromDBValue(const QVariant &value, Qorm::FileField field, Qorm::FileData &file)
{
    switch (field) {
    case Qorm::FileDataCreated:
        file.setCreated(Database::Util::fromDatabaseDate(value.toDateTime()));
        return true;
    case Qorm::FileDataModified:
        file.setModified(Database::Util::fromDatabaseDate(value.toDateTime()));
        return true;
    case Qorm::FileDataOwner:
        file.setOwner(Database::Util::toString(value));
        return true;
    case Qorm::FileDataType: {
        const QString suffix = Database::Util::toString(value);
        // An empty suffix leaves the type that the record already has.
        if (!suffix.isEmpty())
            file.setType(Util::FileType::fromSuffix(suffix));
        return true;
    }
    case Qorm::FileDataSize:
        file.setFileSize(value.toLongLong());
        return true;
    case Qorm::FileDataHash:
        file.setHash(value.toByteArray());
        return true;
    case Qorm::FileDataIsPlaceholder:
        file.setIsPlaceHolder(value.toBool());
        return true;
    // The asset id is not converted here, because it belongs to the asset data and not to the
    // file's own fields. getFileData picks it out before calling this function.
    case Qorm::FileDataAssetID:
        break;
    }
    qCWarning(lcLibrary) << "Can't convert from database value " << int(field);
    return false;
}

// The other ways to load a file end here. An invalid id gives an empty record without a statement.
Qorm::FileData FileData::getFileData(int fileId, bool withAsset, bool fillDefaults)
{
    if (!Database::Util::isValidDatabaseID(fileId))
        return Qorm::FileData();
    const QList<Qorm::FileField> fields = fileInfoDataFields();
    QStringList columns;
    for (const Qorm::FileField field : fields)
        columns << dbFieldName(field);
    // The column list is built from the same fields that the loop below walks through, so value i
    // belongs to field i.
    const QList<QVariant> values = Database::Util::executeMultiColumnSelectQuery(
        QStringLiteral("SELECT %1 FROM velmorant.files WHERE file_id = ?").arg(columns.join(QStringLiteral(","))),
        gConnection, fields.size(), {fileId});
    // A missing row is an ordinary answer and gets a debug message; a wrong number of values,
    // tested next, gets a warning.
    if (values.isEmpty()) {
        qCDebug(lcLibrary) << "SQL::FileData::getFileData: no file with id" << fileId;
        return Qorm::FileData();
    }
    if (values.size() != fields.size()) {
        qCWarning(lcLibrary) << "SQL::FileData::getFileData: incorrect number of values";
        return Qorm::FileData();
    }
    Qorm::FileData file;
    file.setFileID(fileId);
    // Held back during the loop, because whether the whole asset is loaded or just its id is set
    // depends on withAsset. Null becomes -1.
    int assetId = -1;
    for (int i = 0; i < fields.size(); ++i) {
        if (fields.at(i) == Qorm::FileDataAssetID)
            assetId = values.at(i).isNull() ? -1 : values.at(i).toInt();
        else
            fromDBValue(values.at(i), fields.at(i), file);
    }
    // A placeholder's made-up hash is no hash of any content, so the record shows an empty one. A
    // placeholder with a hash that does not start with the prefix keeps it.
    if (file.isPlaceholder() && file.hash().startsWith(gPlaceholderPrefix))
        file.setHash(QByteArray());
    if (withAsset) {
        Qorm::AssetData asset = SQL::Asset::getAsset(assetId, fillDefaults);
        file.setAssetData(asset);
    } else {
        file.assetData().setAssetID(assetId);
    }
    // Filling the record must not count as a change. Marks left here would make updateFileData
    // write back values that were just read.
    file.clearDirty();
    return file;
}

// The bool of this form is fillDefaults; the asset is loaded whatever it says.
Qorm::FileData FileData::getFileData(int fileId, bool fillDefaults)
{
    return getFileData(fileId, true, fillDefaults);
}

// Saves loading the asset: its data holds nothing from the database but the id.
Qorm::FileData FileData::getFileDataWithoutAssetData(int fileId)
{
    return getFileData(fileId, false, false);
}

// Takes two steps, from hash to id and from id to record. An invalid hash or one without a row
// gives an empty record.
Qorm::FileData FileData::getFileData(const Qorm::Hash &hash, bool fillDefaults)
{
    if (!hash.isValid())
        return Qorm::FileData();
    const int id = fileID(hash);
    return Database::Util::isValidDatabaseID(id) ? getFileData(id, true, fillDefaults) : Qorm::FileData();
}

// An asset without file gives the id -1, for which getFileData returns an empty record. Of several
// files it takes the one that fileIdForAssetId picks.
Qorm::FileData FileData::fileDataForAssetId(int assetId)
{
    return getFileData(fileIdForAssetId(assetId), true, true);
}

// Goes straight from the file id to the asset, without loading the file's own fields.
Qorm::AssetData FileData::assetDetails(int fileId, bool fillDefaults)
{
    const int assetId = assetIdForFileId(fileId);
    return Database::Util::isValidDatabaseID(assetId) ? SQL::Asset::getAsset(assetId, fillDefaults) : Qorm::AssetData();
}

// Returns the column as stored. For a placeholder this can be the made-up text that getFileData
// would have hidden.
QByteArray FileData::fileHash(int fileId)
{
    if (fileId <= 0) {
        qCWarning(lcLibrary) << "SQL::fileHash - invlid file id";
        return QByteArray();
    }
    return querySingleByteArray(
        QStringLiteral("SELECT hash FROM velmorant.files WHERE file_id = ?"), gConnection, {fileId});
}

// A file can have several locations, and the first name returned is used. The statement sets no
// order, so callers should not count on a particular location.
QString FileData::getFilename(int fileId)
{
    const QStringList names = queryStringList(
        QStringLiteral("SELECT filename FROM velmorant.files_in_media_spaces JOIN velmorant.media_space_locations ON "
                       "files_in_media_spaces.media_space_location_id = media_space_locations.media_space_location_id "
                       "WHERE( file_id=?)"),
        gConnection, {fileId});
    return names.isEmpty() ? QString() : names.first();
}

QList<int> FileData::fileIdsForAssetId(int assetId)
{
    return queryIntList(
        QStringLiteral("SELECT file_id FROM velmorant.files WHERE asset_id = ?"), gConnection, {assetId});
}

// Takes the first of the asset's files, or -1 when there are none. Use fileIdsForAssetId where an
// asset may have more than one.
int FileData::fileIdForAssetId(int assetId)
{
    const QList<int> ids = fileIdsForAssetId(assetId);
    return ids.isEmpty() ? -1 : ids.first();
}

int FileData::assetIdForFileId(int fileId)
{
    return querySingleInt(
        QStringLiteral("SELECT asset_id FROM velmorant.files WHERE file_id = ?"), gConnection, {fileId});
}

int FileData::fileIDForLocationID(int mediaSpaceLocationId)
{
    return querySingleInt(
        QStringLiteral("SELECT file_id FROM velmorant.files_in_media_spaces WHERE media_space_location_id = ?"),
        gConnection, {mediaSpaceLocationId});
}

QList<int> FileData::fileIdForFilename(const QString &fileName)
{
    if (fileName.isEmpty())
        return {};
    // Here the alias files stands for files_in_media_spaces, not for the file table. The join
    // gives one row per location, so a file that has this name in two places appears twice.
    return queryIntList(
        QStringLiteral("SELECT files.file_id FROM velmorant.files_in_media_spaces AS files JOIN "
                       "velmorant.media_space_locations AS locations ON files.media_space_location_id = "
                       "locations.media_space_location_id WHERE locations.filename = ?"),
        gConnection, {fileName});
}

QList<int> FileData::fileIdForFilenameAndSize(const QString &fileName, long long size)
{
    if (fileName.isEmpty())
        return {};
    // Unlike in the lookup above, files is the real file table here, joined for its size, and
    // msfiles holds the locations. Both name and size must match.
    return queryIntList(
        QStringLiteral("SELECT files.file_id FROM velmorant.files_in_media_spaces AS msfiles JOIN "
                       "velmorant.media_space_locations AS locations ON msfiles.media_space_location_id = "
                       "locations.media_space_location_id JOIN velmorant.files AS files ON msfiles.file_id = "
                       "files.file_id WHERE locations.filename = ? and files.filesize = ?"),
        gConnection, {fileName, qlonglong(size)});
}

QSet<int> FileData::getPlaceholders()
{
    const QList<int> ids
        = queryIntList(QStringLiteral("SELECT file_id FROM velmorant.files WHERE is_placeholder=1"), gConnection);
    return QSet<int>(ids.begin(), ids.end());
}

// Finds files with no size and no hash that are not placeholders. createFileData does not insert
// such rows, since it refuses a file without hash unless it is a placeholder.
QSet<int> FileData::getEmptyFiles()
{
    const QList<int> ids = queryIntList(
        QStringLiteral("SELECT file_id FROM velmorant.files WHERE filesize=0 AND hash IS NULL AND is_placeholder=0;"),
        gConnection);
    return QSet<int>(ids.begin(), ids.end());
}

// Looks for the exact versioned text and changes nothing, unlike the overload for a list. Whatever
// is not a valid id is returned as -1.
int FileData::fileID(const Qorm::Hash &hash)
{
    if (!hash.isValid())
        return -1;
    const int id = querySingleInt(
        QStringLiteral("SELECT file_id FROM velmorant.files WHERE hash=?"), gConnection, {hash.toVersionedString()});
    return Database::Util::isValidDatabaseID(id) ? id : -1;
}

// Finds the one file that matches any of the given hashes. It can write on the way: old hashes are
// replaced by the newest, and stub rows are merged into the real file.
int FileData::fileID(const QList<Qorm::Hash> &hashes)
{
    if (hashes.isEmpty()) {
        qCWarning(lcLibrary) << "no hashes supplied to match";
        return -1;
    }
    // With one hash there is no newer form to store, so the plain lookup is enough.
    if (hashes.size() == 1)
        return fileID(hashes.first());
    QList<Qorm::Hash> sorted;
    for (const Qorm::Hash &hash : hashes) {
        // One invalid hash refuses the whole list, before any statement has run.
        if (!hash.isValid()) {
            qCWarning(lcLibrary) << "SQL::FileData::fileID: invalid hash in the list" << hash;
            return -1;
        }
        sorted << hash;
    }
    // The order of the hashes decides which is the newest: the one that sorts last is what rehash
    // writes into the rows.
    std::sort(sorted.begin(), sorted.end());
    const QByteArray newest = sorted.last().toVersionedString();

    // One condition for each hash, with its value at the same position: three hashes give "hash=?
    // OR hash=? OR hash=?" and three values.
    QStringList conditions;
    QList<QVariant> values;
    for (const Qorm::Hash &hash : sorted) {
        conditions << QStringLiteral("hash=?");
        values << hash.toVersionedString();
    }
    // By file id, so that which file wins does not depend on the server's row order.
    const QList<QueryRow> rows
        = queryRows(QStringLiteral("SELECT file_id, filesize, hash FROM velmorant.files WHERE %1 ORDER BY file_id")
                        .arg(conditions.join(QStringLiteral(" OR "))),
            gConnection, 3, values);
    QList<HashMatch> matches;
    for (const QueryRow &row : rows) {
        // A row of unexpected shape ends the lookup here, while nothing has been written yet.
        if (row.size() != 3)
            return -1;
        matches.append({row.at(0).toInt(), row.at(1).toLongLong(), row.at(2).toByteArray()});
    }
    if (matches.isEmpty())
        return -1;
    // A single match is the answer even with size 0, because there is no other row it could be
    // merged into.
    if (matches.size() == 1) {
        rehash(matches.first(), newest);
        return matches.first().fileId;
    }

    // Points into matches, so that list must not change while this is in use. Say the rows are 4
    // with size 0, 9 with size 500 and 12 with size 500: 4 becomes a stub, 9 the real file, and 12
    // is logged and left alone.
    const HashMatch *real = nullptr;
    QList<int> stubs;
    for (const HashMatch &match : qAsConst(matches)) {
        if (match.size == 0) {
            stubs << match.fileId;
            continue;
        }
        if (real) {
            qCWarning(lcLibrary) << " - repeated match for real file" << match.fileId;
            continue;
        }
        real = &match;
        qCDebug(lcLibrary) << " - real file is" << match.fileId;
    }
    if (!real) {
        for (const HashMatch &match : qAsConst(matches))
            rehash(match, newest);
        return -1;
    }

    // Every stub goes with all that names it, or none does.
    if (!stubs.isEmpty()) {
        // Without a transaction folded starts as false, so no stub is touched and the warning
        // below is logged.
        const auto transaction = beginTransaction("SQL::FileData::fileID:");
        bool folded = transaction != nullptr;
        for (const int stub : qAsConst(stubs)) {
            if (!folded)
                break;
            // The first stub that fails ends the loop through the test above, and the commit is
            // then skipped for the stubs before it as well.
            qCDebug(lcLibrary) << " - removing stub file" << stub << "and remapping to" << real->fileId;
            folded = foldStub(stub, real->fileId);
        }
        if (folded)
            folded = commit(*transaction, "SQL::FileData::fileID:");
        // A failed merge does not spoil the lookup: the real file is known and is still returned.
        if (!folded)
            qCWarning(lcLibrary) << "SQL::FileData::fileID: failed to fold the stub files into" << real->fileId;
    }
    // Has to come after the merge. The hash column is unique, so a stub that holds the newest hash
    // must be gone before the real file can take it.
    rehash(*real, newest);
    return real->fileId;
}

// Inserts the file or, when a row with its hash is there already, takes over that row. On request
// it also makes the asset, then links the two.
bool FileData::createFileData(Qorm::FileData &file, bool newAsset)
{
    // A placeholder passes without hash, because toDBValue makes one up for it.
    if (!file.isPlaceholder() && file.hash().isEmpty()) {
        qCWarning(lcLibrary) << "SQL::FileData::createFileData - attempting to create file without hash information";
        return false;
    }
    const auto transaction = beginTransaction("SQL::FileData::createFileData:");
    if (!transaction)
        return false;
    // The steps below write ids and asset data into the caller's record. This copy lets fail undo
    // them, so that the record does not name rows that were never committed.
    const Qorm::FileData before = file;
    const auto fail = [&file, &before] {
        file = before;
        return false;
    };

    // The three lists grow together, one entry for each field, so columns, question marks and
    // values keep the same order.
    QStringList columns;
    QStringList placeholders;
    QList<QVariant> values;
    for (const Qorm::FileField field : fileInfoDataFields()) {
        columns << dbFieldName(field);
        placeholders << QStringLiteral("?");
        values << toDBValue(field, file);
    }
    int id = -1;
    // A refused insert inside the transaction leaves it usable: the row with the hash is taken.
    const bool inserted = Database::Util::executeInsertQuery(
                              QStringLiteral("INSERT INTO velmorant.files (%1) VALUES (%2)")
                                  .arg(columns.join(QStringLiteral(", ")), placeholders.join(QStringLiteral(", "))),
                              gConnection, values, &id)
        && Database::Util::isValidDatabaseID(id);
    // The asset data carries the file id too, so both are set, here and in the branch for an
    // existing row.
    if (inserted) {
        file.setFileID(id);
        file.assetData().setFileID(id);
    } else {
        // Asks whether the insert failed because the hash is taken. If no file has this hash, the
        // failure had another cause and the call gives up.
        const int existing = fileID(Qorm::Hash::fromVersionedString(file.hash()));
        if (!Database::Util::isValidDatabaseID(existing)) {
            qCWarning(lcLibrary) << "SQL::FileData::createFileData - insert query failed!";
            return fail();
        }
        qCDebug(lcLibrary) << "SQL::FileData::createFileData - found existing file with matching hash";
        file.setFileID(existing);
        file.assetData().setFileID(existing);
        // When the existing file has an asset, that asset replaces the one in the caller's record
        // and newAsset is switched off. When it has none, newAsset stays as the caller wanted and
        // the file can still get one.
        const int assetId = assetIdForFileId(existing);
        if (Database::Util::isValidDatabaseID(assetId)) {
            // An existing file with an asset never gets a second one.
            Qorm::AssetData asset = SQL::Asset::getAsset(assetId, false);
            asset.setFileID(existing);
            file.setAssetData(asset);
            newAsset = false;
        }
    }

    // The file row comes first and the asset second, so the row's asset_id has to be filled by an
    // UPDATE of its own.
    if (newAsset) {
        file.assetData().setAssetDataType(Qorm::FileAssetType);
        if (!SQL::Asset::createAsset(file.assetData()))
            return fail();
        file.assetData().setFileID(file.fileID());
        if (Database::Util::executeUpdateQuery(
                QStringLiteral("UPDATE velmorant.files SET asset_id=? WHERE ( file_id=?)"), gConnection,
                {file.assetData().assetID(), file.fileID()})
            == Database::Util::UpdateFailed) {
            qCDebug(lcLibrary) << "SQL::FileData::createFileData - failed to link file to new asset";
            return fail();
        }
    }
    // Covers an asset just made, one taken from an existing row and one that the caller brought
    // along. Without a valid id there is nothing to link, and the row is committed as it is.
    const bool haveAsset = Database::Util::isValidDatabaseID(file.assetData().assetID());
    if (haveAsset && !SQL::Asset::ensureAssetFileLinks(file.fileID(), file.assetData().assetID()))
        return fail();
    if (!commit(*transaction, "SQL::FileData::createFileData:"))
        return fail();
    // A row without asset is kept, but the file is not complete.
    return haveAsset;
}

bool FileData::ensureFileExists(Qorm::FileData &file)
{
    Qorm::AssetData &asset = file.assetData();
    // Refuses asset data that is empty in all four respects: type, id, uuid and thumbnail. One of
    // them is enough to go on. As asset is a reference into the file, later changes to it are
    // changes to the caller's record.
    if (asset.assetType() == Qorm::UnknownAssetType && asset.assetID() < 1 && asset.uuid().isNull()
        && asset.thumbnailID().isEmpty()) {
        qCWarning(lcLibrary) << "FileSQL::ensureFileExists empty file asset data";
        return false;
    }
    const auto transaction = beginTransaction("SQL::FileData::ensureFileExists:");
    if (!transaction)
        return false;
    // Kept for the same reason as in createFileData: a failure must not leave new ids or a new
    // type in the record.
    const Qorm::FileData before = file;
    const auto fail = [&file, &before] {
        file = before;
        return false;
    };
    if (asset.assetType() == Qorm::UnknownAssetType)
        asset.setAssetDataType(Qorm::FileAssetType);
    // The asset is settled before the file, so that a file created below is inserted with the
    // asset's id already in its row.
    if (!SQL::Asset::ensureAssetExists(asset))
        return fail();

    bool valid = false;
    // An id that the record brings along is checked by loading its row, and the hash is not tried
    // when that fails. Without an id, the hash decides between an existing file and a new one.
    if (Database::Util::isValidDatabaseID(file.fileID())) {
        valid = getFileData(file.fileID(), true, true).fileID() > 0;
        if (!valid)
            qCWarning(lcLibrary) << "ensureFileExists: invalid file id";
    } else {
        const int existing = fileID(Qorm::Hash::fromVersionedString(file.hash()));
        if (Database::Util::isValidDatabaseID(existing)) {
            valid = getFileData(existing, true, true).fileID() > 0;
            if (valid)
                file.setFileID(existing);
        } else {
            file.setFileID(-1);
            // The return value is not used; the record tells the outcome. On failure
            // createFileData puts back what it was given, which has the file id -1 set just above.
            createFileData(file, false);
            valid = file.isValid();
        }
    }
    if (!valid || !commit(*transaction, "SQL::FileData::ensureFileExists:"))
        return fail();
    return true;
}

Database::Util::UpdateResult FileData::updateFileData(Qorm::FileData &file)
{
    if (!Database::Util::isValidDatabaseID(file.fileID())) {
        qCWarning(lcLibrary) << "SQL::FileData::updateFileData: invalid file id" << file.fileID();
        return Database::Util::UpdateFailed;
    }
    QStringList assignments;
    QList<QVariant> values;
    // Walks through the marked fields. Marks outside the range of file columns are skipped, and so
    // is the asset id, which updateFileDataAssetData writes.
    for (const int number : file.dirty()) {
        const auto field = Qorm::FileField(number);
        if (field == Qorm::FileDataAssetID || number < Qorm::FileDataCreated || number > Qorm::FileDataIsPlaceholder)
            continue;
        assignments << dbFieldName(field) + QStringLiteral("=?");
        values << toDBValue(field, file);
    }
    // With nothing to write there is no transaction and no new asset revision.
    if (assignments.isEmpty())
        return Database::Util::Unchanged;
    // Goes in last, because its question mark stands in the WHERE part, behind those of the
    // columns. Two marked fields give three values.
    values << file.fileID();

    // The new columns and the asset's revision go together.
    const auto transaction = beginTransaction("SQL::FileData::updateFileData:");
    if (!transaction)
        return Database::Util::UpdateFailed;
    const Database::Util::UpdateResult result = Database::Util::executeUpdateQuery(
        QStringLiteral("UPDATE velmorant.files SET %1 WHERE ( file_id=?)").arg(assignments.join(QStringLiteral(", "))),
        gConnection, values);
    if (result == Database::Util::UpdateFailed)
        return result;
    // The asset gets a new revision only when the row really changed. A revision below 1 counts as
    // failure, and the function returns without committing the columns.
    const int assetId = file.assetData().assetID();
    if (result == Database::Util::Updated && Database::Util::isValidDatabaseID(assetId)
        && SQL::Asset::updateRevision(assetId) < 1)
        return Database::Util::UpdateFailed;
    if (!commit(*transaction, "SQL::FileData::updateFileData:"))
        return Database::Util::UpdateFailed;
    // Only the file's own marks: the asset's are the asset's to clear.
    const Qorm::AssetData asset = file.assetData();
    file.clearDirty();
    file.setAssetData(asset);
    return result;
}

// Stores which asset the file belongs to, as the record names it. The record is not changed and
// its marks stay.
Database::Util::UpdateResult FileData::updateFileDataAssetData(Qorm::FileData &file)
{
    const int fileId = file.fileID();
    const int assetId = file.assetData().assetID();
    if (!Database::Util::isValidDatabaseID(fileId)) {
        qCWarning(lcLibrary) << "SQL::FileData::updateFileDataAssetData: invalid file id" << fileId;
        return Database::Util::UpdateFailed;
    }
    const auto transaction = beginTransaction("SQL::FileData::updateFileDataAssetData:");
    if (!transaction)
        return Database::Util::UpdateFailed;
    // An invalid asset id is written as null, so this call can also take a file away from its
    // asset.
    const Database::Util::UpdateResult result
        = Database::Util::executeUpdateQuery(QStringLiteral("UPDATE velmorant.files SET asset_id=? WHERE ( file_id=?)"),
            gConnection, {Database::Util::idOrNull(assetId), fileId});
    if (result == Database::Util::UpdateFailed)
        return result;
    // Links are added when there is an asset and the file has no valid link yet; a valid one is
    // left as it is. Failing here returns before the commit, which gives up the new asset_id too.
    if (Database::Util::isValidDatabaseID(assetId) && !SQL::Asset::haveValidAssetLinkForFile(fileId)
        && !SQL::Asset::ensureAssetFileLinks(fileId, assetId))
        return Database::Util::UpdateFailed;
    if (!commit(*transaction, "SQL::FileData::updateFileDataAssetData:"))
        return Database::Util::UpdateFailed;
    return result;
}

// Sets the asset_id column and nothing else: the links between file and asset are left to the
// caller. Both ids must be valid, so it cannot be used to clear the column. Finding the value
// already there counts as success.
bool FileData::linkToPrimaryAsset(int fileId, int assetId)
{
    if (!Database::Util::isValidDatabaseID(fileId) || !Database::Util::isValidDatabaseID(assetId)) {
        qCWarning(lcLibrary) << "SQL::File::linkToAsset: invalid ids supplied: file:" << fileId << "asset:" << assetId;
        return false;
    }
    return Database::Util::executeUpdateQuery(
               QStringLiteral("UPDATE velmorant.files SET asset_id=? WHERE file_id=?"), gConnection, {assetId, fileId})
        != Database::Util::UpdateFailed;
}

// The statement deletes from the file table alone. Rows elsewhere that name the file, such as
// those in the tables of gFileReferences, are not handled here.
bool FileData::removeFileData(int fileId)
{
    if (!Database::Util::isValidDatabaseID(fileId)) {
        qCWarning(lcLibrary) << "SQL::FileData::removeFileData: invalid file id" << fileId;
        return false;
    }
    const bool removed = Database::Util::executeDeleteQuery(
        QStringLiteral("DELETE FROM velmorant.files WHERE( file_id=?)"), gConnection, {fileId});
    if (!removed)
        qCWarning(lcLibrary) << "SQL::removeFromDatabase: failed to remove file from velmorant database";
    return removed;
}

// Deletes the asset that the record names, by its id; no statement here touches the file's row.
bool FileData::deleteFileMetaData(const Qorm::FileData &file)
{
    return SQL::Asset::deleteAsset(file.assetData().assetID());
}

int FileData::getMatchingPlaceholderFileId(
    const int &mediaSpaceId, const QString &path, const QString &fileName, Qt::CaseSensitivity sensitivity)
{
    if (sensitivity == Qt::CaseSensitive) {
        // The database compares path and name here. The file id must stay the first column, as it
        // is the one wanted from each row.
        const QList<int> ids = queryIntList(
            QStringLiteral("SELECT f.file_id, l.path, l.filename FROM velmorant.media_space_locations l, "
                           "velmorant.files f, velmorant.files_in_media_spaces i WHERE f.is_placeholder=1 AND path = "
                           "? AND filename = ? AND i.file_id = f.file_id AND i.media_space_location_id = "
                           "l.media_space_location_id AND l.media_space_id = ?"),
            gConnection, {path, fileName, mediaSpaceId});
        return ids.isEmpty() ? -1 : ids.first();
    }
    // Fetches the placeholders of the media space with their paths and compares them below, so the
    // result does not depend on how the database treats letter case. The cost grows with the
    // number of placeholders there.
    const QList<QStringList> rows = queryStringRows(
        QStringLiteral("SELECT f.file_id, l.path, l.filename FROM velmorant.media_space_locations l, "
                       "velmorant.files f, velmorant.files_in_media_spaces i WHERE f.is_placeholder=1 AND i.file_id "
                       "= f.file_id AND i.media_space_location_id = l.media_space_location_id AND "
                       "l.media_space_id = ?"),
        gConnection, 3, {mediaSpaceId});
    // Path and name must both match apart from letter case, and the first such row wins.
    for (const QStringList &row : rows) {
        if (row.size() == 3 && row.at(1).compare(path, Qt::CaseInsensitive) == 0
            && row.at(2).compare(fileName, Qt::CaseInsensitive) == 0)
            return row.at(0).toInt();
    }
    return -1;
}

// Takes a whole path, splits it into folder and file name and hands both to the overload above.
int FileData::getMatchingPlaceholderFileId(
    const int &mediaSpaceId, const QString &path, Qt::CaseSensitivity sensitivity)
{
    QString folder;
    QString fileName;
    FileUtils::splitPath(path, folder, fileName);
    return getMatchingPlaceholderFileId(mediaSpaceId, folder, fileName, sensitivity);
}

} // namespace SQL
