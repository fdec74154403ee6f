/*
 * Reads and writes the three Avid mob ids of a file in velmorant.link_files_aaf and finds files
 * that share a master mob id. Writing turns ids into text or NULL through storedValue; the
 * single-id getters go through readMobId, which turns the text back into an id. Searches use the
 * texts from storedMobIdTexts, so rows in either stored form are found. Apart from the connection
 * name nothing is kept between calls.
 */
#include "database/aaf/AvidLinks.h"
#include "LibraryLogging.h"

#include "database/aaf/MobIdTexts.h"
#include "database/core/DatabaseUtil.h"
#include "database/core/QueryHelpers.h"

#include <QDebug>

namespace Avid {

namespace {

const QString gConnection = QStringLiteral("velmorant");

QVariant storedValue(const Qorm::Avid::MobID &id)
{
    // A null QVariant that has a type is bound as SQL NULL, so a null id leaves no text behind.
    return id.isValid() ? QVariant(id.toString()) : QVariant(QVariant::String);
}

// One mob id column of the file's row; function and what name it in the messages.
Qorm::Avid::MobID readMobId(int fileId, const QString &column, const char *function, const char *what)
{
    if (!Database::Util::isValidDatabaseID(fileId)) {
        qCWarning(lcLibrary) << function << "invalid file id" << fileId;
        return {};
    }
    // The column name is put into the statement because it cannot be bound; the getters pass
    // literals.
    const QString text
        = querySingleString(QStringLiteral("SELECT %1 FROM velmorant.link_files_aaf WHERE( file_id=? )").arg(column),
            gConnection, {fileId});
    // No row, a NULL column and a failed query all arrive here as an empty text, so the caller
    // gets the null id for each of them.
    if (text.isEmpty()) {
        qCWarning(lcLibrary).nospace() << function << ": failed to query for " << what << " mob id data";
        return {};
    }
    qCDebug(lcLibrary) << function << "got" << what << "mob id" << text << "for" << fileId;
    const Qorm::Avid::MobID id = mobIdFromStoredText(text);
    // Text that cannot be parsed is reported apart from missing text, but the caller gets a null
    // id in both cases.
    if (!id.isValid())
        qCWarning(lcLibrary) << function << "stored text is no mob id:" << text << "for" << fileId;
    return id;
}

} // namespace

bool SQL::haveFileEntry(int fileId)
{
    if (!Database::Util::isValidDatabaseID(fileId)) {
        qCWarning(lcLibrary) << "Avid::haveFileEntry: invalid file id" << fileId;
        return false;
    }
    // A failed count is -1 and therefore reads as no entry.
    return fileEntryCount(fileId) > 0;
}

// Adds up the lengths in one statement instead of parsing three texts. Three 68-character ids give
// 204, and one of those with two braced UUIDs gives 68 + 38 + 38 = 144; both reach the limit of
// 114. A lone 68-character id beside NULL columns does not, as the sum is NULL.
bool SQL::haveFileIDs(int fileId)
{
    if (!Database::Util::isValidDatabaseID(fileId)) {
        qCWarning(lcLibrary) << "Avid::haveFileIDs: invalid file id" << fileId;
        return false;
    }
    // Three braced UUIDs are 114 bytes; a NULL column makes the sum NULL (-1).
    return querySingleInt(
               QStringLiteral("SELECT OCTET_LENGTH( master_mob_id ) + OCTET_LENGTH( source_mob_id ) + OCTET_LENGTH( "
                              "file_mob_id )   FROM velmorant.link_files_aaf WHERE( file_id=? )"),
               gConnection, {fileId})
        >= 114;
}

bool SQL::addFileIDs(int fileId, const Qorm::Avid::MobIDs &ids)
{
    qCDebug(lcLibrary).noquote() << "Avid::addFileIDs:" << fileId << "\n   MasterMobID:" << ids.masterMobID.toString()
                                 << "\n        TapeID:" << ids.sourceMobID.toString()
                                 << "\n        FileID:" << ids.fileMobID.toString();
    if (!Database::Util::isValidDatabaseID(fileId)) {
        qCWarning(lcLibrary) << "Avid::addFileIDs: invalid file id";
        return false;
    }
    // Converted once, so that UPDATE and INSERT bind the same values.
    const QVariant master = storedValue(ids.masterMobID);
    const QVariant tape = storedValue(ids.sourceMobID);
    const QVariant file = storedValue(ids.fileMobID);
    // The row may already exist because of its AAF resource id, hence the count before the write.
    // When the count fails nothing is written, since an INSERT could then double the row.
    const int rows = fileEntryCount(fileId);
    if (rows < 0)
        return false;
    if (rows > 0) {
        // All three columns are replaced together: a null id in ids erases the one stored before.
        // The aaf column is left as it is.
        if (Database::Util::executeUpdateQuery(
                QStringLiteral("UPDATE velmorant.link_files_aaf SET master_mob_id=?, source_mob_id=?, file_mob_id=? "
                               "WHERE file_id=?"),
                gConnection, {master, tape, file, fileId})
            == Database::Util::UpdateFailed) {
            qCWarning(lcLibrary) << "Aaf::addFileIDs: failed to update ids";
            return false;
        }
        return true;
    }
    if (!Database::Util::executeInsertQuery(
            QStringLiteral("INSERT INTO velmorant.link_files_aaf ( file_id,  master_mob_id, source_mob_id, file_mob_id "
                           ") VALUES ( ?, ?, ?, ? )"),
            gConnection, {fileId, master, tape, file})) {
        qCWarning(lcLibrary) << "Aaf::addFileIDs: failed to insert ids";
        return false;
    }
    return true;
}

Qorm::Avid::MobID SQL::getSourceMobID(int fileId)
{
    return readMobId(fileId, QStringLiteral("source_mob_id"), "Avid::getSourceMobID", "source");
}

Qorm::Avid::MobID SQL::getFileMobID(int fileId)
{
    return readMobId(fileId, QStringLiteral("file_mob_id"), "Avid::getFileMobID", "file");
}

Qorm::Avid::MobID SQL::getMasterMobID(int fileId)
{
    return readMobId(fileId, QStringLiteral("master_mob_id"), "Avid::getMasterMobID", "master");
}

QList<int> SQL::getFilesWithMatchingMasterMobId(const Qorm::Avid::MobID &masterMobId)
{
    // Gives one or two texts to match; rows written from a bare UUID are found only through the
    // second.
    const QStringList stored = storedMobIdTexts(masterMobId);
    if (stored.isEmpty()) {
        qCWarning(lcLibrary) << "Avid::getFilesWithMatchingMasterMobId: null mob id";
        return {};
    }
    QList<QVariant> values;
    for (const QString &form : stored)
        values << form;
    return queryIntList(QStringLiteral("SELECT file_id FROM velmorant.link_files_aaf WHERE master_mob_id IN (%1)")
                            .arg(Database::Util::positionalBindingString(values.size())),
        gConnection, values);
}

QList<int> SQL::getFilesWithMatchingMobIds(int fileId)
{
    // getMasterMobID also refuses an invalid file id, so no check of its own is needed here.
    const Qorm::Avid::MobID master = getMasterMobID(fileId);
    if (!master.isValid()) {
        qCWarning(lcLibrary) << "Avid::getFilesWithMatchingMobIds: no master mob id for file" << fileId;
        return {};
    }
    // The search finds the file itself too. With files 4, 7 and 9 on one master id, a call for 7
    // returns 4 and 9.
    QList<int> files = getFilesWithMatchingMasterMobId(master);
    files.removeAll(fileId);
    return files;
}

} // namespace Avid
