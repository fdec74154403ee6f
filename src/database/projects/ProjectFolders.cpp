// The folders of qorm_bins.user_folders: writes, moves with their subtree, and lookups.
#include "Projects.h"

#include "LibraryLogging.h"

#include "database/core/Connection.h"
#include "database/core/DatabaseUtil.h"
#include "database/core/QueryHelpers.h"
#include "database/core/Transaction.h"
#include "database/vendordata/VendorData.h"
#include "util/json/JSON.h"
#include "util/uuid/Uuid.h"

#include <QSet>
#include <QSqlQuery>

#include <algorithm>
#include <memory>

namespace SQL::Projects {

namespace {

// Passed to the query helpers and to beginTransaction as the database to work on. The SQL texts
// still spell the schema out in front of each table.
const QString gBins = QStringLiteral("qorm_bins");
// Well below the server's 65,535 placeholders per statement.
constexpr int gInBatch = 1000;

using Database::Util::UpdateResult;

// Failure wins over change: resultOf(true, true) is UpdateFailed, so a run that wrote some rows
// before an error isn't reported as Updated.
UpdateResult resultOf(bool failed, bool changed)
{
    if (failed)
        return Database::Util::UpdateFailed;
    return changed ? Database::Util::Updated : Database::Util::Unchanged;
}

// Reads an id column, with -1 for "none". NULL, an invalid variant and types other than Int and
// UInt give -1, so a 64-bit 5 also becomes -1. Use it for plain int columns, not for the result of
// COUNT(*).
int idOf(const QVariant &value)
{
    if (value.isNull())
        return -1;
    switch (static_cast<QMetaType::Type>(value.userType())) {
    case QMetaType::Int:
    case QMetaType::UInt:
        return value.toInt();
    default:
        return -1;
    }
}

// Top-level folders are stored with a NULL parent_id, which the lookups find with IS NULL. The -1
// used in memory must therefore become a typed null before it is bound.
QVariant parentValue(int parentId)
{
    return parentId == -1 ? QVariant(QVariant::Int) : QVariant(parentId);
}

// Runs text (holding "%1" for the IN list) over ids in batches, with values bound before the ids.
UpdateResult updateInBatches(const QString &text, const QList<QVariant> &values, const QList<int> &ids)
{
    bool failed = false;
    bool changed = false;
    // With 2500 ids this runs three statements, of 1000, 1000 and 500 ids. The loop ends at the
    // first failed batch, but batches before it have already run, so callers hold a transaction
    // around it. An empty list runs nothing and gives Unchanged.
    for (int start = 0; start < ids.size() && !failed; start += gInBatch) {
        const QList<int> batch = ids.mid(start, gInBatch);
        // Placeholders are positional. The fixed values come first because their question marks
        // stand in the SET part, ahead of the IN list.
        QList<QVariant> bound = values;
        for (int id : batch)
            bound << id;
        Database::Util::updateResultHelper(
            Database::Util::executeUpdateQuery(
                text.arg(Database::Util::positionalBindingString(unsigned(batch.size()))), gBins, bound),
            failed, changed);
    }
    return resultOf(failed, changed);
}

// The first column of every row of text (holding "%1" for the IN list) over ids; false when a
// batch failed.
bool intsInBatches(const QString &text, const QList<int> &ids, QList<int> &result)
{
    // An empty id list runs no query and returns true. After a failed batch, result still holds
    // the rows of the batches before it.
    for (int start = 0; start < ids.size(); start += gInBatch) {
        const QList<int> batch = ids.mid(start, gInBatch);
        QList<QVariant> bound;
        for (int id : batch)
            bound << id;
        const bool ok
            = Database::Util::runQuery(text.arg(Database::Util::positionalBindingString(unsigned(batch.size()))), gBins,
                bound, [&result](QSqlQuery &query) {
                    // NULL becomes -1 so that callers can filter it out. toInt is used instead of
                    // idOf because this also reads COUNT(*), whose 64-bit type idOf would turn
                    // into -1.
                    while (query.next())
                        result << (query.value(0).isNull() ? -1 : query.value(0).toInt());
                });
        if (!ok)
            return false;
    }
    return true;
}

// The stored project of a folder; -1 when it has no row.
int storedProjectOf(int folderId)
{
    return querySingleInt(
        QStringLiteral("SELECT project_id FROM qorm_bins.user_folders WHERE ( folder_id=? ) "), gBins, {folderId});
}

bool folderExists(int folderId)
{
    return querySingleInt(
               QStringLiteral("SELECT COUNT(*) FROM qorm_bins.user_folders WHERE folder_id=?"), gBins, {folderId})
        > 0;
}

bool projectExists(int projectId)
{
    return querySingleInt(
               QStringLiteral("SELECT COUNT(*) FROM qorm_bins.projects WHERE project_id=?"), gBins, {projectId})
        > 0;
}

// Whether folderId is parentId or one of its ancestors; a loop already stored ends the walk.
bool isSelfOrAncestor(int folderId, int parentId)
{
    // With folder 1 holding 2 and 2 holding 3, asking whether 1 may go below 3 visits 3, 2, then
    // 1, and returns true. Each level costs one query.
    QSet<int> seen;
    int current = parentId;
    while (Database::Util::isValidDatabaseID(current) && !seen.contains(current)) {
        if (current == folderId)
            return true;
        seen.insert(current);
        // The parent of a top-level folder is NULL, which idOf turns into -1, and that ends the
        // walk.
        current = idOf(querySingleVariant(
            QStringLiteral("SELECT parent_id FROM qorm_bins.user_folders WHERE folder_id=?"), gBins, {current}));
    }
    return false;
}

// Where a folder of projectId may have parentId as its parent: the top (-1), or an existing
// folder of the same project. Warns with function when not.
bool parentFits(int parentId, int projectId, const char *function)
{
    if (parentId == -1)
        return true;
    if (!Database::Util::isValidDatabaseID(parentId)) {
        qCWarning(lcLibrary) << function << "invalid parent folder id" << parentId;
        return false;
    }
    const QVariant stored = querySingleVariant(
        QStringLiteral("SELECT project_id FROM qorm_bins.user_folders WHERE folder_id=?"), gBins, {parentId});
    // An invalid variant is taken as "no such row". A row whose project_id is NULL still gives a
    // valid variant, which idOf reads as -1 further down, so a folder without a project may sit
    // below a parent without one.
    if (!stored.isValid()) {
        qCWarning(lcLibrary) << function << "no parent folder with id" << parentId;
        return false;
    }
    if (idOf(stored) != projectId) {
        qCWarning(lcLibrary) << function << "parent folder" << parentId << "lies in project" << idOf(stored) << "not in"
                             << projectId;
        return false;
    }
    return true;
}

// -1 (no project) or an existing project.
bool projectFits(int projectId, const char *function)
{
    // createFolder accepts a folder without a project through this. moveFolder has its own
    // stricter check, since it refuses -1 as a target.
    if (projectId == -1)
        return true;
    if (!Database::Util::isValidDatabaseID(projectId) || !projectExists(projectId)) {
        qCWarning(lcLibrary) << function << "no project with id" << projectId;
        return false;
    }
    return true;
}

// Callers test the result for null, and on an error they return without calling commit, relying on
// the destruction of the transaction to drop its writes. updateFolder calls moveFolder while its
// own transaction is open, so begin has to work inside another one.
std::unique_ptr<Database::Transaction> begin(const char *function)
{
    return Database::beginTransaction(gBins, function, lcLibrary);
}

bool commit(Database::Transaction &transaction, const char *function)
{
    return Database::commitTransaction(transaction, function, lcLibrary);
}

// Empty parts are dropped, so "/a//b/" gives a and b, and an empty path or "/" gives an empty
// list.
QStringList pathParts(const QString &path)
{
    return path.split(QLatin1Char('/'), Qt::SkipEmptyParts, Qt::CaseSensitive);
}

} // namespace

// The order of these names is a contract: folderFromDbValues reads rows by position and
// createFolder binds its values in the same order. There are 5 names without the flags, 6 with one
// and 7 with both. A new column has to be added in all of these places, along with the column
// counts passed to the queries.
QString getUserFolderColumnNames(bool withFolderId, bool withProjectId)
{
    QString columns = QStringLiteral("name, parent_id, folder_uuid, json_metadata, multicam_sync_method");
    // project_id is prepended before folder_id, so that folder_id ends up first when both are
    // asked for.
    if (withProjectId)
        columns.prepend(QStringLiteral("project_id, "));
    if (withFolderId)
        columns.prepend(QStringLiteral("folder_id, "));
    return columns;
}

// A folder without metadata is stored as NULL, not as the JSON text of an empty value.
// folderFromDbValues leaves the metadata unset again for such a row.
QVariant getJSONDataForDatabase(const Qorm::FolderData &folder)
{
    const QVariant data = folder.jsonData();
    if (!data.isValid() || data.isNull())
        return QVariant(QVariant::ByteArray);
    return JSON::VariantToJSON(data);
}

// A null uuid gives -1 without a query. The uuid is searched for in the same stripped text form
// that createFolder writes.
int folderDatabaseIdFromUuid(const QUuid &uuid)
{
    if (uuid.isNull())
        return -1;
    return querySingleInt(QStringLiteral("SELECT folder_id FROM qorm_bins.user_folders WHERE folder_uuid=?"), gBins,
        {uuidToStrippedString(uuid)});
}

// Checks the target, then inserts the row, stamps the project and stores the vendor data in one
// transaction. The new id, the stored vendor data and the clean state reach the caller's object
// after the commit, so a failed call leaves it without an id and it can be tried again.
bool createFolder(Qorm::FolderData &folder)
{
    static const char *const function = "SQL::Projects::createFolder:";
    if (folder.databaseFolderID() != -1) {
        // Inserting would make a second row of the same folder.
        qCWarning(lcLibrary) << function << "folder has an id already" << folder.databaseFolderID() << folder.name();
        return false;
    }
    // Set before the insert and kept even when creation fails later, so a second attempt with the
    // same object uses the same uuid.
    if (folder.uuid().isNull())
        folder.setUuid(createRandomUuid());
    const int projectId = folder.projectID();
    if (!projectFits(projectId, function) || !parentFits(folder.parentFolderID(), projectId, function))
        return false;

    auto transaction = begin(function);
    if (!transaction)
        return false;
    int id = -1;
    // The six values follow the order of getUserFolderColumnNames(false, true): project, name,
    // parent, uuid, metadata, sync method. A successful insert that yields no usable id counts as
    // a failure too.
    if (!Database::Util::executeInsertQuery(
            QStringLiteral("INSERT INTO qorm_bins.user_folders ( %1 ) VALUES( ?, ?, ?, ?, ?, ? )")
                .arg(getUserFolderColumnNames(false, true)),
            gBins,
            {projectId, folder.name(), parentValue(folder.parentFolderID()), uuidToStrippedString(folder.uuid()),
                getJSONDataForDatabase(folder), folder.multicamSyncMethod()},
            &id)
        || !Database::Util::isValidDatabaseID(id)) {
        qCWarning(lcLibrary) << "SQL::Projects::createFolder: failed to create folder" << folder.name();
        return false;
    }
    if (projectId != -1 && !updateLastModifiedDate(projectId)) {
        qCWarning(lcLibrary) << function << "failed to stamp project" << projectId;
        return false;
    }
    const QList<Qorm::VendorData> vendorData = folder.vendorData();
    QList<Qorm::VendorData> stored;
    if (!vendorData.isEmpty()) {
        if (!SQL::VendorData::createForFolder(id, vendorData)) {
            qCWarning(lcLibrary) << function << "failed to store the vendor data of" << folder.name();
            return false;
        }
        // Read back within the transaction, so the folder ends up with the vendor data as the
        // database holds it and not as it was passed in.
        stored = SQL::VendorData::forFolder(id);
    }
    if (!commit(*transaction, function))
        return false;
    folder.setDatabaseFolderID(id);
    if (!vendorData.isEmpty())
        folder.setVendorData(stored);
    folder.clearDirty();
    return true;
}

// Writes just the fields marked dirty. Name and parent go through renameFolder and moveFolder, the
// two plain columns share one UPDATE, and vendor data is replaced. All of it sits in one
// transaction, so either every part is written or none.
UpdateResult updateFolder(Qorm::FolderData &folder)
{
    static const char *const function = "Bins::updateFolder:";
    const int id = folder.databaseFolderID();
    if (!Database::Util::isValidDatabaseID(id)) {
        qCWarning(lcLibrary) << function << "invalid folder id" << id;
        return Database::Util::UpdateFailed;
    }
    QStringList clauses;
    QList<QVariant> values;
    if (folder.isDirty(Qorm::FolderJSONData)) {
        clauses << QStringLiteral("json_metadata=?");
        values << getJSONDataForDatabase(folder);
    }
    if (folder.isDirty(Qorm::FolderMulticamSyncMethod)) {
        clauses << QStringLiteral("multicam_sync_method=?");
        values << folder.multicamSyncMethod();
    }
    const bool rename = folder.isDirty(Qorm::FolderName);
    const bool move = folder.isDirty(Qorm::FolderParentFolderID);
    const bool vendor = folder.isDirty(Qorm::FolderVendorData);
    // With nothing dirty no query runs at all, not even the check that the folder exists.
    if (!rename && !move && !vendor && clauses.isEmpty()) {
        folder.clearDirty();
        return Database::Util::Unchanged;
    }
    // An UPDATE that matches no row isn't an SQL error, so a missing folder would otherwise pass
    // for an unchanged one.
    if (!folderExists(id)) {
        qCWarning(lcLibrary) << function << "no folder with id" << id;
        return Database::Util::UpdateFailed;
    }

    auto transaction = begin(function);
    if (!transaction)
        return Database::Util::UpdateFailed;
    // These two flags gather the outcome of every step. Each later step first tests failed, so the
    // first error skips the remaining writes.
    bool failed = false;
    bool changed = false;
    if (rename)
        Database::Util::updateResultHelper(renameFolder(folder), failed, changed);
    if (!failed && move)
        Database::Util::updateResultHelper(moveFolder(folder), failed, changed);
    if (!failed && !clauses.isEmpty()) {
        // The id is bound last because its placeholder is in the WHERE part. With both columns
        // dirty the text holds three placeholders: metadata, sync method, id.
        values << id;
        const UpdateResult result = Database::Util::executeUpdateQuery(
            QStringLiteral("UPDATE qorm_bins.user_folders SET %1 WHERE ( folder_id=? )")
                .arg(clauses.join(QStringLiteral(", "))),
            gBins, values);
        if (result == Database::Util::UpdateFailed)
            qCWarning(lcLibrary) << "Bins::updateFolder: failed to update folder";
        Database::Util::updateResultHelper(result, failed, changed);
    }
    // Vendor data is replaced whole and does not count as a change of the folder.
    if (!failed && vendor && !SQL::VendorData::replaceForFolder(id, folder.vendorData()))
        failed = true;
    // The project is stamped when a rename, a move or a column update changed something. New
    // vendor data alone leaves the date as it was.
    if (!failed && changed && folder.projectID() != -1 && !updateLastModifiedDate(folder.projectID()))
        failed = true;
    if (failed) {
        qCWarning(lcLibrary) << function << "nothing of folder" << id << "was written";
        return Database::Util::UpdateFailed;
    }
    if (!commit(*transaction, function))
        return Database::Util::UpdateFailed;
    // Reached after a successful commit only. After a failure the fields stay dirty, so calling
    // again writes the same fields.
    folder.clearDirty();
    // When vendor data was the only dirty part, this is Unchanged although the data was replaced.
    return resultOf(false, changed);
}

// Takes a copy, so the caller's dirty flags stay as they are, and it doesn't stamp the project.
// updateFolder does both after calling it.
UpdateResult renameFolder(Qorm::FolderData folder)
{
    if (!Database::Util::isValidDatabaseID(folder.databaseFolderID())) {
        qCWarning(lcLibrary) << "Bins::renameFolder: invalid folder id" << folder.databaseFolderID();
        return Database::Util::UpdateFailed;
    }
    if (!folderExists(folder.databaseFolderID())) {
        qCWarning(lcLibrary) << "Bins::renameFolder: no folder with id" << folder.databaseFolderID();
        return Database::Util::UpdateFailed;
    }
    const UpdateResult result = Database::Util::executeUpdateQuery(
        QStringLiteral("UPDATE qorm_bins.user_folders SET name=? WHERE( folder_id=? )"), gBins,
        {folder.name(), folder.databaseFolderID()});
    if (result == Database::Util::UpdateFailed)
        qCWarning(lcLibrary) << "Bins::renameFolder: failed to rename folder";
    return result;
}

// The target is the project and parent held by the folder object, while the old project is read
// from the database. When the two projects differ, the subtree's folders, their items and the
// clips behind those items must follow, since each of these tables carries its own project_id.
UpdateResult moveFolder(Qorm::FolderData folder)
{
    static const char *const function = "Bins::moveFolder:";
    const int id = folder.databaseFolderID();
    const int projectId = folder.projectID();
    const int parentId = folder.parentFolderID();
    if (!Database::Util::isValidDatabaseID(id)) {
        qCWarning(lcLibrary) << function << "invalid folder id" << id;
        return Database::Util::UpdateFailed;
    }
    // Must be read before the UPDATE overwrites project_id, because comparing it with the target
    // decides whether the contents have to move too.
    const int storedProject = storedProjectOf(id);
    // -1 can mean a missing row or a row without a project. The extra query tells them apart and
    // runs in that case only.
    if (storedProject == -1 && !folderExists(id)) {
        qCWarning(lcLibrary) << function << "no folder with id" << id;
        return Database::Util::UpdateFailed;
    }
    // A folder belongs to a project: it moves to one that exists.
    if (!Database::Util::isValidDatabaseID(projectId) || !projectExists(projectId)) {
        qCWarning(lcLibrary) << function << "no project with id" << projectId;
        return Database::Util::UpdateFailed;
    }
    if (!parentFits(parentId, projectId, function))
        return Database::Util::UpdateFailed;
    // Below itself the folder would hang in a loop, reachable from no top.
    if (isSelfOrAncestor(id, parentId)) {
        qCWarning(lcLibrary) << function << "folder" << id << "can't move into its own subtree, at" << parentId;
        return Database::Util::UpdateFailed;
    }

    auto transaction = begin(function);
    if (!transaction)
        return Database::Util::UpdateFailed;
    bool failed = false;
    bool changed = false;
    // Parent and project change in one statement, so the row never points to a parent in another
    // project between two steps.
    Database::Util::updateResultHelper(
        Database::Util::executeUpdateQuery(
            QStringLiteral("UPDATE qorm_bins.user_folders SET parent_id=?, project_id=? WHERE( folder_id=? )"), gBins,
            {parentValue(parentId), projectId, id}),
        failed, changed);
    if (failed) {
        qCWarning(lcLibrary) << "Bins::moveFolder: failed to move folder:" << folder.name();
        return Database::Util::UpdateFailed;
    }
    // Within one project the subtree already has the right project_id, and items refer to their
    // folder by id, so moving the one row is enough.
    if (projectId == storedProject) {
        qCDebug(lcLibrary) << "staying in same project";
    } else {
        // Seeded with the moved folder itself, for two reasons: its own items are then covered by
        // the statements below, and the recursion can recognise it if a loop leads back to it. The
        // recursion appends the descendants it finds.
        QList<int> affected {id};
        Database::Util::updateResultHelper(moveFoldersRecursively(id, projectId, affected), failed, changed);
        qCDebug(lcLibrary) << "there are" << affected.size() << "affected folders";
        // The counts serve the debug message alone, so a failure of this query doesn't fail the
        // move.
        QList<int> counts;
        if (!failed
            && intsInBatches(
                QStringLiteral("SELECT COUNT(*) FROM qorm_bins.link_project_items WHERE folder_id IN (%1)"), affected,
                counts)) {
            int items = 0;
            for (int count : counts)
                items += count;
            qCDebug(lcLibrary) << "there are" << items << "affected items in those folders";
        }
        if (!failed)
            Database::Util::updateResultHelper(
                updateInBatches(
                    QStringLiteral("UPDATE qorm_bins.link_project_items SET project_id=? WHERE folder_id IN (%1)"),
                    {projectId}, affected),
                failed, changed);
        // The clips are found through the items of the affected folders. Those rows are selected
        // by folder_id, so it doesn't matter that their project_id has just been changed.
        QList<int> clips;
        if (!failed
            && !intsInBatches(
                QStringLiteral("SELECT project_clip_id FROM qorm_bins.link_project_items WHERE folder_id IN (%1)"),
                affected, clips))
            failed = true;
        // Items without a clip came back as -1 from intsInBatches and must not reach the IN list.
        // A clip used by two items stays in the list twice, which the UPDATE tolerates but which
        // raises the logged number.
        clips.erase(std::remove_if(clips.begin(), clips.end(), [](int clip) { return clip <= 0; }), clips.end());
        if (!failed) {
            qCDebug(lcLibrary) << "there are" << clips.size() << " clips to move";
            if (!clips.isEmpty())
                Database::Util::updateResultHelper(
                    updateInBatches(
                        QStringLiteral("UPDATE qorm_bins.project_clips SET project_id=? WHERE project_clip_id IN (%1)"),
                        {projectId}, clips),
                    failed, changed);
        }
    }
    if (failed) {
        qCWarning(lcLibrary) << function << "failed to move the contents of folder" << id << "- nothing moved";
        return Database::Util::UpdateFailed;
    }
    if (!commit(*transaction, function))
        return Database::Util::UpdateFailed;
    // No last modified date is written here. updateFolder stamps the project after a move that
    // changed something.
    return resultOf(false, changed);
}

// Gives every folder below parentFolderId the new project, one level per call, and appends each to
// visited. The row of parentFolderId itself is the caller's task, as are the surrounding
// transaction and putting the starting folder into visited.
UpdateResult moveFoldersRecursively(int parentFolderId, int projectId, QList<int> &visited)
{
    if (!Database::Util::isValidDatabaseID(parentFolderId))
        return Database::Util::UpdateFailed;
    QList<int> children;
    if (!Database::Util::runQuery(QStringLiteral("SELECT folder_id FROM qorm_bins.user_folders WHERE ( parent_id=? ) "),
            gBins, {parentFolderId}, [&children](QSqlQuery &query) {
                while (query.next())
                    children << idOf(query.value(0));
            }))
        return Database::Util::UpdateFailed;
    // A folder without children ends the descent, and Unchanged leaves the caller's flags alone.
    if (children.isEmpty())
        return Database::Util::Unchanged;

    bool failed = false;
    bool changed = false;
    Database::Util::updateResultHelper(
        updateInBatches(QStringLiteral("UPDATE qorm_bins.user_folders SET project_id=? WHERE folder_id IN (%1)"),
            {projectId}, children),
        failed, changed);
    // Taken before the children are added, because testing visited itself would report every child
    // as a loop. If 5 holds 6 and 6 holds 5, the call for 6 has 5 and 6 in before, finds 5 as a
    // child and doesn't descend again.
    const QSet<int> before(visited.cbegin(), visited.cend());
    visited << children;
    for (int child : children) {
        if (failed)
            break;
        if (before.contains(child)) {
            qCWarning(lcLibrary) << "infinite recursion in folder structure - breaking out";
            // A loop isn't treated as a failure: this child is skipped and its siblings are still
            // handled.
            continue;
        }
        Database::Util::updateResultHelper(moveFoldersRecursively(child, projectId, visited), failed, changed);
    }
    return resultOf(failed, changed);
}

// Removes the vendor data and then the folder row in one transaction. projectId is used just for
// the last modified date and isn't compared with the stored project.
bool removeFolder(int folderId, int projectId)
{
    static const char *const function = "Bins::removeFolder:";
    if (!Database::Util::isValidDatabaseID(folderId)) {
        qCWarning(lcLibrary) << function << "invalid folder id" << folderId;
        return false;
    }
    if (!folderExists(folderId)) {
        qCWarning(lcLibrary) << function << "no folder with id" << folderId;
        return false;
    }
    auto transaction = begin(function);
    if (!transaction)
        return false;
    if (!SQL::VendorData::removeForFolder(folderId)) {
        qCWarning(lcLibrary) << function << "failed to remove the vendor data of folder" << folderId;
        return false;
    }
    if (!Database::Util::executeDeleteQuery(
            QStringLiteral("DELETE FROM qorm_bins.user_folders WHERE( folder_id=? )"), gBins, {folderId})) {
        qCWarning(lcLibrary) << "Bins::removeFolder: failed to remove folder";
        return false;
    }
    // A folder without a project can still be removed, so a bad project id gives a warning and
    // goes on to the commit. Failing to stamp a valid project abandons the removal.
    if (!Database::Util::isValidDatabaseID(projectId))
        qCWarning(lcLibrary) << "Invalid project id for updating last modified date";
    else if (!updateLastModifiedDate(projectId))
        return false;
    return commit(*transaction, function);
}

bool removeFolder(const Qorm::FolderData &folder)
{
    return removeFolder(folder.databaseFolderID(), folder.projectID());
}

// Expects the columns in the order of getUserFolderColumnNames. With projectId -1 the row must
// have 7 values, including its project. Otherwise it must have 6, and the given projectId is
// filled in. A row of another size gives a default folder.
Qorm::FolderData folderFromDbValues(const QList<QVariant> &row, int projectId)
{
    Qorm::FolderData folder;
    const bool withProject = projectId == -1;
    if (row.size() != (withProject ? 7 : 6))
        return folder;
    // Each read moves column on by one, so these statements must stay in the order of the selected
    // columns.
    int column = 0;
    folder.setDatabaseFolderID(idOf(row.at(column++)));
    folder.setProjectID(withProject ? idOf(row.at(column++)) : projectId);
    folder.setName(Database::Util::toString(row.at(column++)));
    folder.setParentFolderID(idOf(row.at(column++)));
    folder.setUuid(QUuid(Database::Util::toString(row.at(column++))));
    const QByteArray json = row.at(column++).toByteArray();
    if (!json.isEmpty())
        folder.setJSONData(JSON::JSONToVariant(json));
    folder.setMulticamSyncMethod(Database::Util::toString(row.at(column++)));
    // Comes after the setters, so that a folder just loaded has nothing for updateFolder to write.
    folder.clearDirty();
    return folder;
}

// values holds the single key to search for: the stripped uuid text when byUuid is true, otherwise
// the folder id. No match gives a default folder.
Qorm::FolderData getFolder(bool byUuid, const QList<QVariant> &values)
{
    const QString text
        = QStringLiteral("SELECT %1 FROM qorm_bins.user_folders WHERE ").arg(getUserFolderColumnNames(true, true))
        + (byUuid ? QStringLiteral("folder_uuid=?") : QStringLiteral("folder_id=?"));
    const QList<QVariant> row = Database::Util::executeMultiColumnSelectQuery(text, gBins, 7, values);
    if (row.size() != 7)
        return {};
    Qorm::FolderData folder = folderFromDbValues(row);
    // Both ids are plain integers here: NULL reads as 0.
    folder.setDatabaseFolderID(row.at(0).toInt());
    folder.setProjectID(row.at(1).toInt());
    return folder;
}

// An invalid id skips the query and returns a default folder, so callers check isValid on the
// result. A missing folder is logged at debug level, as a lookup may well find nothing.
Qorm::FolderData getFolder(int folderId)
{
    Qorm::FolderData folder;
    if (Database::Util::isValidDatabaseID(folderId))
        folder = getFolder(false, {folderId});
    if (!folder.isValid())
        qCDebug(lcLibrary) << "SQL::Project::getFolder: no folder with id" << folderId;
    return folder;
}

Qorm::FolderData getFolder(const QUuid &uuid)
{
    const QString text = uuidToStrippedString(uuid);
    Qorm::FolderData folder;
    if (!uuid.isNull())
        folder = getFolder(true, {text});
    if (!folder.isValid())
        qCDebug(lcLibrary) << "SQL::Project::getFolder: no folder with uuid" << text;
    return folder;
}

// The parent filter has three cases: above 0 gives the direct children of that folder, -1 gives
// the top-level folders, and other values such as 0 give all folders of the project.
QList<Qorm::FolderData> projectFoldersFilteredByFolder(int projectId, int parentFolderId)
{
    QList<Qorm::FolderData> folders;
    if (!Database::Util::isValidDatabaseID(projectId))
        return folders;
    QString text = QStringLiteral("SELECT %1 FROM qorm_bins.user_folders WHERE project_id = ?")
                       .arg(getUserFolderColumnNames(true, false));
    QList<QVariant> values {projectId};
    if (parentFolderId > 0) {
        text += QStringLiteral(" AND parent_id = ?");
        values << parentFolderId;
    } else if (parentFolderId == -1) {
        text += QStringLiteral(" AND parent_id IS NULL");
    }
    const QList<QueryRow> rows = queryRows(text, gBins, 6, values);
    folders.reserve(rows.size());
    // The query leaves out project_id, so the known projectId is passed along and the rows have 6
    // values.
    for (const QueryRow &row : rows)
        folders << folderFromDbValues(QList<QVariant>(row.cbegin(), row.cend()), projectId);
    return folders;
}

// Counts the items directly in the folder, without subfolders or their contents. A folder without
// a valid id gets -1, which differs from 0 for an empty one.
void fillInChildItemCount(Qorm::FolderData &folder)
{
    if (!Database::Util::isValidDatabaseID(folder.databaseFolderID())) {
        folder.setChildItems(-1);
        return;
    }
    folder.setChildItems(
        querySingleInt(QStringLiteral("SELECT COUNT(*) FROM qorm_bins.link_project_items WHERE folder_id = ?"), gBins,
            {folder.databaseFolderID()}));
}

// Runs one query per folder with a valid id, so long lists cost as many round trips.
void fillInChildItemCount(QList<Qorm::FolderData> &folders)
{
    for (Qorm::FolderData &folder : folders)
        fillInChildItemCount(folder);
}

// Here each parentFolderId that isn't above 0 means the top level, so 0 and -1 act alike, unlike
// in projectFoldersFilteredByFolder. The top needs its own text because "parent_id = NULL" matches
// no row in SQL.
Qorm::FolderData findFolderWithParent(int projectId, int parentFolderId, const QString &name)
{
    qCDebug(lcLibrary) << "findFolderWithParent" << projectId << parentFolderId << name;
    if (!Database::Util::isValidDatabaseID(projectId))
        return {};
    QString text = QStringLiteral("SELECT %1 FROM qorm_bins.user_folders ").arg(getUserFolderColumnNames(true, true));
    QList<QVariant> values {projectId};
    if (parentFolderId > 0) {
        text += QStringLiteral("WHERE ( project_id = ? AND parent_id = ? AND name = ? )");
        values << parentFolderId << name;
    } else {
        text += QStringLiteral("WHERE (  project_id = ? AND parent_id IS NULL AND name = ? )");
        values << name;
    }
    const QList<QueryRow> rows = queryRows(text, gBins, 7, values);
    if (rows.isEmpty())
        return {};
    // When several folders share the name and parent, the first row returned is taken, and the
    // query sets no order.
    return folderFromDbValues(QList<QVariant>(rows.first().cbegin(), rows.first().cend()));
}

// created becomes true as soon as no folder was found, before anything is written. Callers have to
// check isValid on the result to learn whether creation worked.
Qorm::FolderData findOrCreateFolderWithParent(int projectId, int parentFolderId, const QString &name, bool &created)
{
    Qorm::FolderData folder = findFolderWithParent(projectId, parentFolderId, name);
    if (folder.isValid()) {
        created = false;
        return folder;
    }
    folder = Qorm::FolderData();
    folder.setProjectID(projectId);
    // createFolder takes -1 as the top level and refuses 0, so the looser convention of
    // findFolderWithParent is converted here.
    folder.setParentFolderID(parentFolderId > 0 ? parentFolderId : -1);
    folder.setName(name);
    created = true;
    if (!Database::Util::isValidDatabaseID(projectId)) {
        qCWarning(lcLibrary) << "findOrCreateFolderWithParent: invalid project id" << projectId;
        return folder;
    }
    // On success this puts the new id into folder, which is what makes the returned object usable
    // as a parent.
    createFolder(folder);
    return folder;
}

// Walks the path from the top, one query per part. For "a/b" it looks for a at the top level, then
// for b below the id of a. The first missing part gives a default folder, and a path without parts
// returns the starting object, which has a project but no folder id.
Qorm::FolderData findFolderInProject(int projectId, const QString &path)
{
    qCDebug(lcLibrary) << "findFolderInproject" << path;
    Qorm::FolderData current;
    current.setProjectID(projectId);
    current.setParentFolderID(-1);
    for (const QString &part : pathParts(path)) {
        current = findFolderWithParent(projectId, current.databaseFolderID(), part);
        if (!current.isValid())
            return {};
    }
    return current;
}

// Like findFolderInProject, but makes each missing part. created ends with the value for the last
// part, which serves for the whole path: below a folder just made nothing exists yet, so once one
// part is new the later ones are too.
Qorm::FolderData createFolderInProject(int projectId, const QString &path, bool &created)
{
    qCDebug(lcLibrary) << "createFolderInProject" << path;
    created = false;
    Qorm::FolderData current;
    current.setProjectID(projectId);
    current.setParentFolderID(-1);
    for (const QString &part : pathParts(path)) {
        // Each new folder is committed by its own createFolder call, so when a later part fails,
        // the folders made before it remain unless the caller holds a transaction.
        current = findOrCreateFolderWithParent(projectId, current.databaseFolderID(), part, created);
        if (!current.isValid()) {
            created = false;
            return {};
        }
    }
    return current;
}

// Sets folder and project of an item together. A folderId that isn't above 0 puts the item at the
// top of the project, stored as a NULL folder_id.
UpdateResult moveEntryToFolder(int entryId, int projectId, int folderId)
{
    if (!Database::Util::isValidDatabaseID(entryId) || !Database::Util::isValidDatabaseID(projectId)) {
        qCWarning(lcLibrary) << "Bins::moveEntryToFolder: invalid id(s)" << entryId << projectId;
        return Database::Util::UpdateFailed;
    }
    if (!projectExists(projectId)) {
        qCWarning(lcLibrary) << "Bins::moveEntryToFolder: no project with id" << projectId;
        return Database::Util::UpdateFailed;
    }
    if (folderId > 0 && !folderExists(folderId)) {
        qCWarning(lcLibrary) << "Bins::moveEntryToFolder: no folder with id" << folderId;
        return Database::Util::UpdateFailed;
    }
    // Checked beforehand because updating an unknown entry would simply match no row and look like
    // Unchanged.
    if (querySingleInt(QStringLiteral("SELECT COUNT(*) FROM qorm_bins.link_project_items WHERE project_item_id=?"),
            gBins, {entryId})
        <= 0) {
        qCWarning(lcLibrary) << "Bins::moveEntryToFolder: no entry with id" << entryId;
        return Database::Util::UpdateFailed;
    }
    const UpdateResult result = folderId > 0
        ? Database::Util::executeUpdateQuery(
            QStringLiteral(
                "UPDATE qorm_bins.link_project_items SET folder_id=?, project_id=? WHERE( project_item_id=? )"),
            gBins, {folderId, projectId, entryId})
        : Database::Util::executeUpdateQuery(
            QStringLiteral(
                "UPDATE qorm_bins.link_project_items SET folder_id=NULL, project_id=? WHERE( project_item_id=? )"),
            gBins, {projectId, entryId});
    // The project is stamped for Unchanged as well as for Updated, and the outcome of the stamp
    // doesn't alter the returned result.
    if (result == Database::Util::UpdateFailed)
        qCWarning(lcLibrary) << "Bins::moveEntryToFolder: failed to move entry to folder";
    else
        updateLastModifiedDate(projectId);
    return result;
}

} // namespace SQL::Projects
