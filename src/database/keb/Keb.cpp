#include "Keb.h"

#include "KebTagCache.h"
#include "LibraryLogging.h"

#include "database/core/DatabaseUtil.h"
#include "database/core/Transaction.h"
#include "database/maps/KeyValueMap.h"

#include <QMutex>
#include <QMutexLocker>
#include <QSet>

namespace SQL {

namespace {

const QString gConnection = QStringLiteral("velmorant");

// Items per IN list or multi-row insert: the server refuses a statement with more than 65,535
// placeholders, and a link row takes two.
constexpr int gBatch = 10000;

struct TagCacheState
{
    QMutex mutex;
    QMap<int, KebTag> entries;
};

TagCacheState &tagCache()
{
    static TagCacheState state;
    return state;
}

// The first entry in tag-id order with exactly the text; the caller holds the lock.
KebTag cachedEntry(const QMap<int, KebTag> &entries, const QString &tag)
{
    for (const KebTag &entry : entries) {
        if (entry.tag == tag)
            return entry;
    }
    return KebTag();
}

Database::KeyValueMap &kebTapeMap()
{
    static Database::KeyValueMap map(
        gConnection, QStringLiteral("keb_tapes"), QStringLiteral("tape_id"), QStringLiteral("tape_name"));
    return map;
}

QDateTime storedDate(const QVariant &value)
{
    if (value.isNull())
        return QDateTime();
    return Database::Util::fromDatabaseDate(value.toDateTime());
}

bool fileExists(int fileId)
{
    return Database::Util::isValidDatabaseID(gConnection, QStringLiteral("files"), QStringLiteral("file_id"), fileId);
}

template<typename T>
QList<QList<T>> batches(const QList<T> &items)
{
    QList<QList<T>> parts;
    for (int first = 0; first < items.size(); first += gBatch)
        parts.append(items.mid(first, gBatch));
    return parts;
}

QList<QStringList> batches(const QStringList &items)
{
    QList<QStringList> parts;
    for (int first = 0; first < items.size(); first += gBatch)
        parts.append(items.mid(first, gBatch));
    return parts;
}

QList<QVariant> variants(const QList<int> &ids)
{
    QList<QVariant> values;
    values.reserve(ids.size());
    for (int id : ids)
        values.append(id);
    return values;
}

QList<QVariant> variants(const QStringList &texts)
{
    QList<QVariant> values;
    values.reserve(texts.size());
    for (const QString &text : texts)
        values.append(text);
    return values;
}

// The valid ids, each once, in their first order; a warning names the ones dropped.
QList<int> validIds(const QList<int> &ids, const char *caller)
{
    QList<int> kept;
    QSet<int> seen;
    bool dropped = false;
    for (int id : ids) {
        if (!Database::Util::isValidDatabaseID(id)) {
            dropped = true;
            continue;
        }
        if (!seen.contains(id)) {
            seen.insert(id);
            kept.append(id);
        }
    }
    if (dropped)
        qCWarning(lcLibrary) << caller << "ignoring invalid ids";
    return kept;
}

// The ids of the named tapes that are stored; unknown names give none.
QList<int> storedTapeIds(const QStringList &names)
{
    QList<int> ids;
    for (const QStringList &part : batches(names)) {
        ids += queryIntList(QStringLiteral("SELECT tapes.tape_id FROM velmorant.keb_tapes AS tapes WHERE "
                                           "tapes.tape_name IN (%1)")
                                .arg(Database::Util::positionalBindingString(part.size())),
            gConnection, variants(part));
    }
    return ids;
}

bool insertTapeLinks(int backupId, const QList<int> &tapeIds)
{
    for (const QList<int> &part : batches(tapeIds)) {
        QStringList rows;
        QList<QVariant> values;
        for (int tapeId : part) {
            rows.append(QStringLiteral("( ?, ? )"));
            values << backupId << tapeId;
        }
        if (!Database::Util::executeInsertQuery(
                QStringLiteral("INSERT INTO velmorant.keb_link_backups_tapes ( backup_id, tape_id ) VALUES %1")
                    .arg(rows.join(QLatin1Char(','))),
                gConnection, values))
            return false;
    }
    return true;
}

} // namespace

KebTag KebTagCache::findOrCreate(const KebTag &entry)
{
    TagCacheState &cache = tagCache();
    // The look-up and the insert run under the lock, so that two threads resolving one new tag
    // do not both insert it.
    QMutexLocker locker(&cache.mutex);
    const KebTag cached = cachedEntry(cache.entries, entry.tag);
    if (Database::Util::isValidDatabaseID(cached.tagID))
        return cached;

    const QList<QVariant> row = Database::Util::executeMultiColumnSelectQuery(
        QStringLiteral("SELECT tag_id, created FROM velmorant.keb_tags WHERE tag=?"), gConnection, 2, {entry.tag});
    if (row.size() == 2 && Database::Util::isValidDatabaseID(row.at(0).toInt())) {
        const KebTag stored {row.at(0).toInt(), entry.tag, storedDate(row.at(1))};
        cache.entries.insert(stored.tagID, stored);
        return stored;
    }

    QDateTime created = entry.created.isValid() ? entry.created.toUTC() : QDateTime::currentDateTimeUtc();
    // The column keeps whole seconds.
    created.setTime(QTime(created.time().hour(), created.time().minute(), created.time().second()));
    int id = -1;
    if (!Database::Util::executeInsertQuery(
            QStringLiteral("INSERT INTO velmorant.keb_tags (tag, created ) VALUES( ?, ? )"), gConnection,
            {entry.tag, Database::Util::toDatabaseDate(created)}, &id)
        || !Database::Util::isValidDatabaseID(id)) {
        qCWarning(lcLibrary) << "KebTagCache: failed to insert" << entry.tag << "into keb_tags";
        return KebTag();
    }
    const KebTag made {id, entry.tag, created};
    cache.entries.insert(id, made);
    return made;
}

bool KebTagCache::remove(const KebTag &entry)
{
    qCDebug(lcLibrary) << "removing backup tag:" << entry.tag;
    bool kept = false;
    {
        Database::Transaction transaction(gConnection);
        if (!transaction.isValid()) {
            qCWarning(lcLibrary) << "Keb::removeBackupTag: failed to start txn";
            return false;
        }
        // Other files' backups may still name the tag; their restore information needs it.
        if (!Database::Util::executeDeleteQuery(
                QStringLiteral("DELETE FROM velmorant.keb_tags WHERE tag=? AND NOT EXISTS ( SELECT backups.backup_id "
                               "FROM velmorant.keb_backups AS backups WHERE backups.tag_id = keb_tags.tag_id )"),
                gConnection, {entry.tag})) {
            qCWarning(lcLibrary) << "Keb::removeBackupTag: failed to remove backup:" << entry.tag;
            return false;
        }
        const int left = querySingleInt(
            QStringLiteral("SELECT COUNT(*) FROM velmorant.keb_tags WHERE tag=?"), gConnection, {entry.tag});
        if (left < 0 || !transaction.commit()) {
            qCWarning(lcLibrary) << "Keb::removeBackupTag: failed to remove backup:" << entry.tag;
            return false;
        }
        kept = left > 0;
    }
    if (kept) {
        qCDebug(lcLibrary) << "backup tag still in use, kept:" << entry.tag;
        return true;
    }
    TagCacheState &cache = tagCache();
    QMutexLocker locker(&cache.mutex);
    const int id = cachedEntry(cache.entries, entry.tag).tagID;
    qCDebug(lcLibrary) << "clearing cache for tag:" << id;
    if (id != -1)
        cache.entries.remove(id);
    return true;
}

KebTag KebTagCache::cached(const QString &tag)
{
    TagCacheState &cache = tagCache();
    QMutexLocker locker(&cache.mutex);
    return cachedEntry(cache.entries, tag);
}

namespace Keb {

QString typeToString(Qorm::BackupType type)
{
    switch (type) {
    case Qorm::DiskBackup:
        return QStringLiteral("disk");
    case Qorm::TapeBackup:
        return QStringLiteral("tape");
    default:
        return QStringLiteral("unknown");
    }
}

Qorm::BackupType stringToType(const QString &text)
{
    if (text == QLatin1String("disk"))
        return Qorm::DiskBackup;
    if (text == QLatin1String("tape"))
        return Qorm::TapeBackup;
    return Qorm::UnknownBackup;
}

bool haveBackupLocation(const Qorm::BackupLocationData &backup)
{
    if (backup.backupPath().isEmpty()) {
        qCWarning(lcLibrary) << "SQL::Keb::haveBackupLocation: space was not set";
        return false;
    }
    if (backup.backupTag().isEmpty()) {
        qCWarning(lcLibrary) << "SQL::Keb::haveBackupLocation: tag was empty";
        return false;
    }
    if (!Database::Util::isValidDatabaseID(backup.fileID())) {
        qCWarning(lcLibrary) << "SQL::Keb::haveBackupLocation: invalid file id" << backup.fileID();
        return false;
    }
    const KebTag tag = KebTagCache::findOrCreate(KebTag {-1, backup.backupTag(), QDateTime()});
    if (!Database::Util::isValidDatabaseID(tag.tagID)) {
        qCWarning(lcLibrary) << "SQL::Keb::haveBackupLocation: no tag id";
        return false;
    }
    return querySingleInt(QStringLiteral("SELECT COUNT(*) FROM velmorant.keb_backups WHERE ( backup_type=? AND "
                                         "file_id=? AND tag_id=? AND space=? ) "),
               gConnection, {typeToString(backup.backupType()), backup.fileID(), tag.tagID, backup.backupPath()})
        > 0;
}

int addBackupLocation(const Qorm::BackupLocationData &backup)
{
    if (backup.backupPath().isEmpty()) {
        qCWarning(lcLibrary) << "SQL::Keb::addBackupLocation: space was not set";
        return -1;
    }
    if (backup.backupTag().isEmpty()) {
        qCWarning(lcLibrary) << "SQL::Keb::addBackupLocationData: tag was empty";
        return -1;
    }
    if (!fileExists(backup.fileID())) {
        qCWarning(lcLibrary) << "SQL::Keb::addBackupLocationData: no file with id" << backup.fileID();
        return -1;
    }
    const KebTag tag = KebTagCache::findOrCreate(KebTag {-1, backup.backupTag(), QDateTime()});
    if (!Database::Util::isValidDatabaseID(tag.tagID)) {
        qCWarning(lcLibrary) << "SQL::Keb::addBackupLocationData: no tag id";
        return -1;
    }
    // Tape names are resolved first: the map caches the ids it inserts, which a rollback would
    // leave it holding.
    QList<int> tapeIds;
    if (backup.backupType() == Qorm::TapeBackup) {
        for (const QString &name : backup.backupTapes()) {
            const int tapeId = kebTapeMap().key(name);
            if (!Database::Util::isValidDatabaseID(tapeId)) {
                qCWarning(lcLibrary) << "Failed to link tape to backup:" << -1 << name;
                return -1;
            }
            tapeIds.append(tapeId);
        }
    }

    // The backup and its tape links stand or fall together.
    Database::Transaction transaction(gConnection);
    if (!transaction.isValid()) {
        qCWarning(lcLibrary) << "Keb::addBackupLocationData: failed to start txn";
        return -1;
    }
    int id = -1;
    if (!Database::Util::executeInsertQuery(QStringLiteral("INSERT INTO velmorant.keb_backups ( backup_type, file_id, "
                                                           "tag_id, space ) VALUES( ?, ?, ?, ? )"),
            gConnection, {typeToString(backup.backupType()), backup.fileID(), tag.tagID, backup.backupPath()}, &id)
        || !Database::Util::isValidDatabaseID(id)) {
        qCWarning(lcLibrary) << "Keb::addBackupLocationData: failed to create location for" << backup.fileID();
        return -1;
    }
    for (int i = 0; i < tapeIds.size(); ++i) {
        if (!Database::Util::executeInsertQuery(
                QStringLiteral("INSERT INTO velmorant.keb_link_backups_tapes ( backup_id, tape_id ) VALUES( ?, ? )"),
                gConnection, {id, tapeIds.at(i)})) {
            qCWarning(lcLibrary) << "Failed to link tape to backup:" << id << backup.backupTapes().at(i);
            return -1;
        }
    }
    if (!transaction.commit()) {
        qCWarning(lcLibrary) << "Keb::addBackupLocationData: failed to create location for" << backup.fileID();
        return -1;
    }
    return id;
}

bool updateBackupLocation(const Qorm::BackupLocationData &backup)
{
    if (backup.backupPath().isEmpty()) {
        qCWarning(lcLibrary) << "SQL::Keb::updateBackupLocation: space was not set";
        return false;
    }
    if (backup.backupTag().isEmpty()) {
        qCWarning(lcLibrary) << "SQL::Keb::updateBackupLocationData: tag was empty";
        return false;
    }
    const int backupId = backup.backupDatabaseID();
    if (!Database::Util::isValidDatabaseID(backupId)) {
        qCWarning(lcLibrary) << "SQL::Keb::updateBackupLocationData: invalid backup id" << backupId;
        return false;
    }
    if (!fileExists(backup.fileID())) {
        qCWarning(lcLibrary) << "SQL::Keb::updateBackupLocationData: no file with id" << backup.fileID();
        return false;
    }
    const Qorm::BackupLocationData stored = getBackupLocation(backupId);
    if (!stored.isValid()) {
        qCWarning(lcLibrary) << "SQL::Keb::updateBackupLocationData: no backup with id" << backupId;
        return false;
    }
    // Resolved before the transaction: the cache keeps the id of a tag it inserts.
    const KebTag tag = KebTagCache::findOrCreate(KebTag {-1, backup.backupTag(), QDateTime()});
    if (!Database::Util::isValidDatabaseID(tag.tagID)) {
        qCWarning(lcLibrary) << "SQL::Keb::updateBackupLocationData: no tag id";
        return false;
    }

    // The row, the old tag and the tape links are rewritten together, so that a failure part-way
    // leaves the backup with its old tapes rather than none.
    Database::Transaction transaction(gConnection);
    if (!transaction.isValid()) {
        qCWarning(lcLibrary) << "SQL::Keb::updateBackupLocationData: failed to start txn";
        return false;
    }
    if (Database::Util::executeUpdateQuery(QStringLiteral("UPDATE velmorant.keb_backups SET backup_type = ?, file_id "
                                                          "= ?, tag_id = ?, space = ? WHERE backup_id = ?"),
            gConnection, {typeToString(backup.backupType()), backup.fileID(), tag.tagID, backup.backupPath(), backupId})
        == Database::Util::UpdateFailed) {
        qCWarning(lcLibrary) << "Failed to update keb backups";
        return false;
    }
    if (stored.backupTag() != backup.backupTag() && !KebTagCache::remove(KebTag {-1, stored.backupTag(), QDateTime()}))
        qCWarning(lcLibrary) << "SQL::Keb::updateBackupLocationData: failed to remove old tag";
    if (!Database::Util::executeDeleteQuery(
            QStringLiteral("DELETE FROM velmorant.keb_link_backups_tapes WHERE backup_id=?"), gConnection,
            {backupId})) {
        qCWarning(lcLibrary) << "Failed to delete link of backups and tapes";
        return false;
    }
    if (!backup.backupTapes().isEmpty()) {
        const QList<int> tapeIds = storedTapeIds(backup.backupTapes());
        if (!insertTapeLinks(backupId, tapeIds)) {
            qCWarning(lcLibrary) << "Failed to insert link of backups and tapes";
            return false;
        }
    }
    if (!transaction.commit()) {
        qCWarning(lcLibrary) << "Failed to update keb backups";
        return false;
    }
    return true;
}

bool relinkBackupLocation(int oldFileId, int newFileId)
{
    if (!Database::Util::isValidDatabaseID(oldFileId) || !Database::Util::isValidDatabaseID(newFileId)) {
        qCWarning(lcLibrary) << "SQL::Keb::relinkBackupLocation: invalid file id" << oldFileId << newFileId;
        return false;
    }
    if (oldFileId == newFileId)
        return false;
    if (!fileExists(newFileId)) {
        qCWarning(lcLibrary) << "SQL::Keb::relinkBackupLocation: no file with id" << newFileId;
        return false;
    }
    if (Database::Util::executeUpdateQuery(QStringLiteral("UPDATE velmorant.keb_backups SET file_id=? WHERE file_id=?"),
            gConnection, {newFileId, oldFileId})
        == Database::Util::UpdateFailed) {
        qCWarning(lcLibrary) << "SQL::Keb::relinkBackupLocation: failed to relink" << oldFileId << newFileId;
        return false;
    }
    return true;
}

QStringList getTapes(int backupId)
{
    if (!Database::Util::isValidDatabaseID(backupId)) {
        qCWarning(lcLibrary) << "SQL::Keb::getTapes: invalid backup id" << backupId;
        return {};
    }
    const QList<int> ids
        = queryIntList(QStringLiteral("SELECT tape_id FROM velmorant.keb_link_backups_tapes WHERE backup_id=?"),
            gConnection, {backupId});
    QStringList names;
    for (const QList<int> &part : batches(ids)) {
        names += queryStringList(QStringLiteral("SELECT tape_name FROM velmorant.keb_tapes WHERE tape_id IN ( %1 )")
                                     .arg(Database::Util::positionalBindingString(part.size())),
            gConnection, variants(part));
    }
    return names;
}

Qorm::BackupLocationData getBackupLocation(int backupId)
{
    if (!Database::Util::isValidDatabaseID(backupId)) {
        qCWarning(lcLibrary) << "SQL::Keb::getBackupLocationData: invalid backup id" << backupId;
        return Qorm::BackupLocationData();
    }
    const QList<QVariant> values = Database::Util::executeMultiColumnSelectQuery(
        QStringLiteral("SELECT backups.backup_type, backups.file_id, tags.tag, tags.created, backups.space FROM "
                       "velmorant.keb_backups as backups JOIN velmorant.keb_tags as tags ON backups.tag_id = "
                       "tags.tag_id WHERE backups.backup_id=?"),
        gConnection, 5, {backupId});
    if (values.size() != 5) {
        qCWarning(lcLibrary) << "SQL::Keb::getBackupLocationData: expected 5 values, got" << values.size();
        return Qorm::BackupLocationData();
    }
    const Qorm::BackupType type = stringToType(Database::Util::toString(values.at(0)));
    return Qorm::BackupLocationData(type, Database::Util::toString(values.at(2)),
        Database::Util::toString(values.at(4)), values.at(1).toInt(), backupId, storedDate(values.at(3)),
        type == Qorm::TapeBackup ? getTapes(backupId) : QStringList());
}

QPair<QList<Qorm::BackupLocationData>, QList<Qorm::BackupLocationData>> getBackupsIncludingHardlinks(int fileId)
{
    QPair<QList<Qorm::BackupLocationData>, QList<Qorm::BackupLocationData>> lists;
    if (!Database::Util::isValidDatabaseID(fileId)) {
        qCWarning(lcLibrary) << "SQL::Keb::getBackups: invalid file id" << fileId;
        return lists;
    }
    const QList<QueryRow> rows = queryRows(
        QStringLiteral("SELECT backups.backup_id, backups.backup_type, tags.tag, backups.space, tags.created FROM "
                       "velmorant.keb_backups as backups JOIN velmorant.keb_tags as tags ON backups.tag_id = "
                       "tags.tag_id WHERE backups.file_id=?"),
        gConnection, 5, {fileId});
    for (const QueryRow &row : rows) {
        const int backupId = row.at(0).toInt();
        const Qorm::BackupType type = stringToType(Database::Util::toString(row.at(1)));
        const Qorm::BackupLocationData backup(type, Database::Util::toString(row.at(2)),
            Database::Util::toString(row.at(3)), fileId, backupId, storedDate(row.at(4)),
            type == Qorm::TapeBackup ? getTapes(backupId) : QStringList());
        if (backup.backupPath().contains(QLatin1String("/QuickTime/.essence/")))
            lists.second.append(backup);
        else
            lists.first.append(backup);
    }
    return lists;
}

QList<Qorm::BackupLocationData> getBackups(int fileId)
{
    return getBackupsIncludingHardlinks(fileId).first;
}

int countBackupLocations(int fileId)
{
    if (!Database::Util::isValidDatabaseID(fileId)) {
        qCWarning(lcLibrary) << "SQL::Keb::countBackupLocations: invalid file id" << fileId;
        return -1;
    }
    return querySingleInt(
        QStringLiteral("SELECT COUNT(*) FROM velmorant.keb_backups WHERE file_id=?"), gConnection, {fileId});
}

bool hasBackupLocation(int fileId)
{
    return countBackupLocations(fileId) > 0;
}

bool hasDiskBackupLocation(int fileId)
{
    if (!Database::Util::isValidDatabaseID(fileId)) {
        qCWarning(lcLibrary) << "SQL::Keb::hasDiskBackupLocation: invalid file id" << fileId;
        return false;
    }
    return querySingleInt(
               QStringLiteral("SELECT COUNT(*) FROM velmorant.keb_backups WHERE file_id=? AND backup_type=?"),
               gConnection, {fileId, typeToString(Qorm::DiskBackup)})
        > 0;
}

bool removeBackup(int backupId)
{
    if (!Database::Util::isValidDatabaseID(backupId)) {
        qCWarning(lcLibrary) << "SQL::Keb::removeBackup: invalid backup id" << backupId;
        return false;
    }
    return Database::Util::executeDeleteQuery(
        QStringLiteral("DELETE FROM velmorant.keb_backups WHERE backup_id=?"), gConnection, {backupId});
}

bool removeBackups(const QList<int> &backupIds)
{
    if (backupIds.isEmpty()) {
        qCWarning(lcLibrary) << "Failed to delete backups";
        return false;
    }
    for (int id : backupIds) {
        if (!Database::Util::isValidDatabaseID(id)) {
            qCWarning(lcLibrary) << "Failed to delete backups: invalid backup id" << id;
            return false;
        }
    }
    // Batches, so that a long list stays under the server's placeholder limit; all or none.
    Database::Transaction transaction(gConnection);
    if (!transaction.isValid()) {
        qCWarning(lcLibrary) << "Failed to delete backups";
        return false;
    }
    for (const QList<int> &part : batches(backupIds)) {
        if (!Database::Util::executeDeleteQuery(
                QStringLiteral("DELETE FROM velmorant.keb_backups WHERE backup_id IN (%1)")
                    .arg(Database::Util::positionalBindingString(part.size())),
                gConnection, variants(part))) {
            qCWarning(lcLibrary) << "Failed to delete backups";
            return false;
        }
    }
    if (!transaction.commit()) {
        qCWarning(lcLibrary) << "Failed to delete backups";
        return false;
    }
    return true;
}

BackupIDFileID getBackupAndFileID(int tagId, const QString &path)
{
    if (!Database::Util::isValidDatabaseID(tagId) || path.isEmpty()) {
        qCWarning(lcLibrary) << "SQL::Keb::getBackupAndFileID: invalid tag id or empty path" << tagId;
        return BackupIDFileID();
    }
    const QList<QVariant> values = Database::Util::executeMultiColumnSelectQuery(
        QStringLiteral("SELECT backup_id, file_id FROM velmorant.keb_backups WHERE tag_id=? AND space=?"), gConnection,
        2, {tagId, path});
    if (values.size() != 2)
        return BackupIDFileID();
    return BackupIDFileID {values.at(0).toInt(), values.at(1).toInt()};
}

bool removeBackupFromSpace(int tagId, const QString &path)
{
    if (!Database::Util::isValidDatabaseID(tagId) || path.isEmpty()) {
        qCWarning(lcLibrary) << "SQL::Keb::removeBackupFromSpace: invalid tag id or empty path" << tagId;
        return false;
    }
    return Database::Util::executeDeleteQuery(
        QStringLiteral("DELETE FROM velmorant.keb_backups WHERE tag_id=? AND space=?"), gConnection, {tagId, path});
}

QList<int> fileIDsFromBackups(const QList<int> &backupIds)
{
    const QList<int> ids = validIds(backupIds, "SQL::Keb::fileIDsFromBackups:");
    QList<int> fileIds;
    for (const QList<int> &part : batches(ids)) {
        fileIds += queryIntList(QStringLiteral("SELECT file_id FROM velmorant.keb_backups WHERE backup_id IN  (%1)")
                                    .arg(Database::Util::positionalBindingString(part.size())),
            gConnection, variants(part));
    }
    return fileIds;
}

QList<int> fileIDsFromBackupSpaces(const QStringList &paths)
{
    if (paths.isEmpty())
        return {};
    qCDebug(lcLibrary) << "SQL::Keb::fileIDsFromBackupSpaces:" << paths;
    QList<int> fileIds;
    for (const QStringList &part : batches(paths)) {
        const QString query = QStringLiteral("SELECT file_id FROM velmorant.keb_backups WHERE space IN (%1)")
                                  .arg(Database::Util::positionalBindingString(part.size()));
        qCDebug(lcLibrary) << query;
        fileIds += queryIntList(query, gConnection, variants(part));
    }
    return fileIds;
}

QList<int> fileIDsFromBackupTag(const QString &tag)
{
    if (tag.isEmpty()) {
        qCWarning(lcLibrary) << "SQL::Keb::fileIDsFromBackupTag: tag was empty";
        return {};
    }
    return queryIntList(QStringLiteral("SELECT file_id FROM velmorant.keb_backups AS backups JOIN velmorant.keb_tags "
                                       "AS tags ON backups.tag_id = tags.tag_id WHERE tags.tag=?"),
        gConnection, {tag});
}

bool isValidBackupTag(const QString &tag)
{
    return querySingleInt(QStringLiteral("SELECT COUNT(*) FROM velmorant.keb_tags WHERE tag=?"), gConnection, {tag})
        > 0;
}

int backupTagID(const QString &tag)
{
    return querySingleInt(QStringLiteral("SELECT tag_id FROM velmorant.keb_tags WHERE tag=?"), gConnection, {tag});
}

bool modifyBackupTagDate(const QString &tag, const QDateTime &date)
{
    if (!date.isValid()) {
        qCWarning(lcLibrary) << "SQL::Keb::modifyBackupTagDate: invalid date for" << tag;
        return false;
    }
    const int id = backupTagID(tag);
    if (!Database::Util::isValidDatabaseID(id))
        return false;
    return Database::Util::executeUpdateQuery(
               QStringLiteral("UPDATE velmorant.keb_tags SET created=? WHERE( tag_id=? )"), gConnection,
               {Database::Util::toDatabaseDate(date), id})
        != Database::Util::UpdateFailed;
}

bool removeBackupTag(const QString &tag)
{
    if (tag.isEmpty()) {
        qCWarning(lcLibrary) << "Keb::removeBackupTag: tag was empty";
        return false;
    }
    return KebTagCache::remove(KebTag {-1, tag, QDateTime()});
}

QString backupTagIDForFileID(int fileId)
{
    if (!Database::Util::isValidDatabaseID(fileId)) {
        qCWarning(lcLibrary) << "SQL::Keb::backupTagIDForFileID: invalid file id" << fileId;
        return QString();
    }
    return queryStringList(QStringLiteral("SELECT tag FROM velmorant.keb_tags AS tags JOIN velmorant.keb_backups AS "
                                          "backups ON tags.tag_id = backups.tag_id WHERE backups.file_id=?"),
        gConnection, {fileId})
        .value(0);
}

QVariant QormBackupInfo::toJSON() const
{
    QVariantList list;
    for (const Qorm::BackupLocationData &backup : backups)
        list.append(backup.toJSON(0));
    QVariantMap map;
    map.insert(QStringLiteral("file_id"), fileID);
    map.insert(QStringLiteral("hash"), hash);
    map.insert(QStringLiteral("backups"), list);
    return map;
}

void addHashRows(QMap<int, QormBackupInfo> &info, const QList<QueryRow> &rows)
{
    for (const QueryRow &row : rows) {
        if (row.size() != 2) {
            qCWarning(lcLibrary) << "SQL::Keb::gatherQormBackupInfo: incorrect number of values of hash_of_file_query";
            continue;
        }
        const int fileId = row.at(0).toInt();
        const QString hash = Database::Util::toString(row.at(1));
        if (!Database::Util::isValidDatabaseID(fileId) || hash.isEmpty()) {
            qCWarning(lcLibrary) << "SQL::Keb::gatherQormBackupInfo: invalid file id AND/OR hash" << fileId << hash;
            continue;
        }
        QormBackupInfo &entry = info[fileId];
        entry.fileID = fileId;
        entry.hash = hash;
    }
}

void addBackupRows(
    QMap<int, QormBackupInfo> &info, const QList<QueryRow> &rows, const std::function<QStringList(int)> &tapesOf)
{
    for (const QueryRow &row : rows) {
        if (row.size() != 6) {
            qCWarning(lcLibrary)
                << "SQL::Keb::gatherQormBackupInfo: incorrect number of values of backups_of_file_query";
            continue;
        }
        const int fileId = row.at(0).toInt();
        const int backupId = row.at(1).toInt();
        if (!Database::Util::isValidDatabaseID(fileId) || !Database::Util::isValidDatabaseID(backupId)) {
            qCWarning(lcLibrary) << "SQL::Keb::gatherQormBackupInfo: invalid backup id AND/OR file id" << backupId
                                 << fileId;
            continue;
        }
        const Qorm::BackupType type = stringToType(Database::Util::toString(row.at(2)));
        info[fileId].backups.append(Qorm::BackupLocationData(type, Database::Util::toString(row.at(3)),
            Database::Util::toString(row.at(4)), fileId, backupId, storedDate(row.at(5)),
            type == Qorm::TapeBackup && tapesOf ? tapesOf(backupId) : QStringList()));
    }
}

QMap<int, QormBackupInfo> gatherQormBackupInfo(const QList<int> &fileIds)
{
    QMap<int, QormBackupInfo> info;
    const QList<int> ids = validIds(fileIds, "SQL::Keb::gatherQormBackupInfo:");
    // A file's backups all come in the batch that names it, so their order is the server's.
    for (const QList<int> &part : batches(ids)) {
        const QString placeholders = Database::Util::positionalBindingString(part.size());
        const QList<QVariant> values = variants(part);
        addHashRows(info,
            queryRows(
                QStringLiteral("SELECT file_id, hash FROM velmorant.files WHERE file_id IN (%1)").arg(placeholders),
                gConnection, 2, values));
        addBackupRows(info,
            queryRows(QStringLiteral("SELECT backups.file_id, backups.backup_id, backups.backup_type, tags.tag, "
                                     "backups.space, tags.created FROM velmorant.keb_backups as backups INNER JOIN "
                                     "velmorant.keb_tags as tags ON backups.tag_id = tags.tag_id WHERE "
                                     "backups.file_id IN (%1)")
                          .arg(placeholders),
                gConnection, 6, values),
            getTapes);
    }
    return info;
}

QString fileHashFromSpaceAndTag(const QString &path, const QString &tag)
{
    return queryStringList(QStringLiteral("SELECT hash FROM velmorant.keb_backups INNER JOIN velmorant.files ON "
                                          "keb_backups.file_id = files.file_id WHERE space=? AND tag_id IN( SELECT "
                                          "tag_id FROM velmorant.keb_tags WHERE tag=? )"),
        gConnection, {path, tag})
        .value(0);
}

bool isMediaSpaceMetaDataFile(const QString &path)
{
    static const QStringList exactNames
        = {QStringLiteral("public"), QStringLiteral("protocol"), QStringLiteral("restore_information"),
            QStringLiteral("times"), QStringLiteral("uuid"), QStringLiteral("playout"),
            QStringLiteral("read_only.settings"), QStringLiteral("storage_goal"), QStringLiteral("permission_update")};
    if (exactNames.contains(path))
        return true;
    if (path.contains(QLatin1String("kebtape.sql"), Qt::CaseInsensitive)
        || path.contains(QLatin1String("keb_tape_restore_information"), Qt::CaseInsensitive))
        return true;
    const bool topLevel = !path.contains(QLatin1Char('/'));
    if (topLevel && path.startsWith(QLatin1String("user_")) && path.endsWith(QLatin1String("_settings")))
        return true;
    if (topLevel && path.startsWith(QLatin1String("capabilities.project")))
        return true;
    return path.startsWith(QLatin1String("qorm.tmp/")) || path.startsWith(QLatin1String("netatalk/"))
        || path.startsWith(QLatin1String("link_farm/"));
}

bool isOSDatabaseFile(const QString &path)
{
    return path.contains(QLatin1String("resource.frk"), Qt::CaseInsensitive)
        || path.contains(QLatin1String("/.AppleDouble/"), Qt::CaseInsensitive)
        || path.endsWith(QLatin1String("/Thumbs.db"), Qt::CaseInsensitive)
        || path.endsWith(QLatin1String("/.ds_store"), Qt::CaseInsensitive)
        || path.contains(QLatin1String("/._"), Qt::CaseInsensitive)
        || path.endsWith(QLatin1String("/.qorm.id"), Qt::CaseInsensitive);
}

} // namespace Keb

} // namespace SQL
