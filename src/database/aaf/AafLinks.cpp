/*
 * Keeps the AAF resource id of a file in its velmorant.link_files_aaf row and finds files through
 * the mob ids of the same table. The methods share no state but the connection name; a file id is
 * checked before a statement runs. A mob-id text is first turned into its stored forms by
 * Avid::storedMobIdTexts, then matched with an IN list.
 */
#include "database/aaf/AafLinks.h"
#include "LibraryLogging.h"

#include "database/aaf/AvidLinks.h"
#include "database/aaf/MobIdTexts.h"
#include "database/core/DatabaseUtil.h"
#include "database/core/QueryHelpers.h"

#include <QDebug>

namespace Aaf {

namespace {

const QString gConnection = QStringLiteral("velmorant");

// The files whose mob id in the column is the one the text names, in either stored form.
QList<int> filesWithMobId(const QString &column, const QString &text, const char *function)
{
    // An id without a high half gives two texts and thus two values to match; an id with one gives
    // a single text.
    const QStringList stored = Avid::storedMobIdTexts(text);
    // Stops here because an IN list without entries is not standard SQL.
    if (stored.isEmpty()) {
        qCDebug(lcLibrary) << function << "not a mob id:" << text;
        return {};
    }
    QList<QVariant> values;
    for (const QString &form : stored)
        values << form;
    // The column name becomes part of the statement, since names cannot be bound; both callers
    // pass a literal. The mob-id texts are bound.
    return queryIntList(QStringLiteral("SELECT file_id FROM velmorant.link_files_aaf WHERE %1 IN (%2)")
                            .arg(column, Database::Util::positionalBindingString(values.size())),
        gConnection, values);
}

} // namespace

bool SQL::addFileDataResourceID(int fileId, const QString &resourceId)
{
    qCDebug(lcLibrary) << "Avid::Aaf::addFileDataResourceID:" << fileId << resourceId;
    if (!Database::Util::isValidDatabaseID(fileId)) {
        qCWarning(lcLibrary) << "Aaf::addFileData: invalid file id";
        return false;
    }
    // The count chooses between UPDATE and INSERT. A failed count (-1) must end the call: taken
    // for 0, it would insert a second row for a file that has one.
    const int rows = Avid::fileEntryCount(fileId);
    if (rows < 0)
        return false;
    if (rows > 0) {
        // Compared with UpdateFailed and not with Updated, so storing the same id a second time
        // still succeeds.
        if (Database::Util::executeUpdateQuery(
                QStringLiteral("UPDATE velmorant.link_files_aaf SET aaf=? WHERE file_id=?"), gConnection,
                {resourceId, fileId})
            == Database::Util::UpdateFailed) {
            qCWarning(lcLibrary) << "Aaf::addFileData: failed to update aaf data";
            return false;
        }
        return true;
    }
    if (!Database::Util::executeInsertQuery(
            QStringLiteral("INSERT INTO velmorant.link_files_aaf ( file_id, aaf ) VALUES ( ?, ? )"), gConnection,
            {fileId, resourceId})) {
        qCWarning(lcLibrary) << "Aaf::addFileData: failed to insert aaf data";
        return false;
    }
    return true;
}

bool SQL::deleteAafDataResourceID(int fileId)
{
    if (!Database::Util::isValidDatabaseID(fileId))
        return false;
    // Sets the column to NULL instead of deleting the row, which also holds the file's three mob
    // ids.
    if (Database::Util::executeUpdateQuery(
            QStringLiteral("UPDATE velmorant.link_files_aaf SET aaf=NULL WHERE file_id=?"), gConnection, {fileId})
        == Database::Util::UpdateFailed) {
        qCWarning(lcLibrary) << "Aaf::deleteAafDataResourceID: failed to clear aaf data";
        return false;
    }
    return true;
}

QString SQL::getAafDataResourceID(int fileId)
{
    if (!Database::Util::isValidDatabaseID(fileId)) {
        qCWarning(lcLibrary) << "Aaf::getAafDataResourceID: invalid file id" << fileId;
        return QString();
    }
    return querySingleString(
        QStringLiteral("SELECT aaf FROM velmorant.link_files_aaf WHERE( file_id=? )"), gConnection, {fileId});
}

bool SQL::hasAafData(int fileId)
{
    // A failed query gives an empty text and so reads as no AAF data.
    return !getAafDataResourceID(fileId).isEmpty();
}

QList<int> SQL::getFileIdFromMobId(const QString &fileMobId)
{
    return filesWithMobId(QStringLiteral("file_mob_id"), fileMobId, "Aaf::getFileIdFromMobId");
}

QList<int> SQL::getFileIdFromTapeMobId(const QString &tapeMobId)
{
    return filesWithMobId(QStringLiteral("source_mob_id"), tapeMobId, "Aaf::getFileIdFromTapeMobId");
}

QUuid SQL::getTapeMobIdFromFileMobId(const QString &fileMobId)
{
    const QStringList stored = Avid::storedMobIdTexts(fileMobId);
    if (stored.isEmpty()) {
        qCDebug(lcLibrary) << "Aaf::getTapeMobIdFromFileMobId: not a mob id:" << fileMobId;
        return QUuid();
    }
    QList<QVariant> values;
    for (const QString &form : stored)
        values << form;
    // Several rows may carry the file mob id; LIMIT 1 without an order takes whichever the server
    // gives first.
    const QString text = querySingleString(
        QStringLiteral("SELECT source_mob_id FROM velmorant.link_files_aaf WHERE file_mob_id IN (%1) LIMIT 1")
            .arg(Database::Util::positionalBindingString(values.size())),
        gConnection, values);
    return Avid::mobIdFromStoredText(text).lowPart();
}

QStringList SQL::getModIdsFromFileID(int fileId)
{
    if (!Database::Util::isValidDatabaseID(fileId)) {
        qCWarning(lcLibrary) << "Aaf::getModIdsFromFileID: invalid file id" << fileId;
        return {};
    }
    // The 3 is the number of selected columns, and callers depend on their order: master, source,
    // file.
    const QList<QStringList> rows = queryStringRows(
        QStringLiteral("SELECT master_mob_id, source_mob_id, file_mob_id FROM velmorant.link_files_aaf WHERE( "
                       "file_id=? )"),
        gConnection, 3, {fileId});
    // value(0) gives an empty list when there is no row, where at(0) would be out of range.
    return rows.value(0);
}

} // namespace Aaf
