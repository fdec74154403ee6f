/*
 * Reads, writes and deletes the rows of link_project_items, each of which ties one item (capture,
 * sequence, log entry, project clip, image, file or shared resource) to a project and perhaps a
 * folder. Reads select the same eleven columns in a fixed order and turn them into
 * ProjectEntryData by cell position, with a further lookup for sequences and project clips. Writes
 * check ids and named rows first, then change the row and the project's modified date inside one
 * transaction. Folder arguments share a convention: -1 is the top level, stored as NULL, and the
 * listings also take 0 for no folder filter. The later functions find or create projects and
 * folders, and delete, restore or vet whole projects.
 */
#include "LibraryLogging.h"
#include "Projects.h"
#include "Sequence.h"

#include "database/core/DatabaseUtil.h"
#include "database/core/QueryHelpers.h"
#include "database/core/Transaction.h"
#include "database/vendordata/VendorData.h"
#include "records/assets/ClipData.h"
#include "records/assets/FileData.h"
#include "records/assets/ImageEssenceData.h"
#include "util/uuid/Uuid.h"

#include <QDateTime>
#include <QDebug>
#include <QSet>
#include <QSqlQuery>

#include <limits>

namespace SQL::Projects {

namespace {

using Database::Util::UpdateResult;

// Handed to the query helpers and to Transaction. The statements below spell the schema name out
// themselves, so a change here does not reach them.
const QString gBins = QStringLiteral("qorm_bins");

// The order is a contract: projectEntryFromRow and kindCells address these columns by position, so
// a column moved or inserted here shifts the meaning of their indexes.
const QStringList &entryColumns()
{
    static const QStringList columns = {QStringLiteral("project_item_id"), QStringLiteral("project_item_uuid"),
        QStringLiteral("project_id"), QStringLiteral("folder_id"), QStringLiteral("capture_id"),
        QStringLiteral("sequence_id"), QStringLiteral("logging_id"), QStringLiteral("project_clip_id"),
        QStringLiteral("image_id"), QStringLiteral("file_id"), QStringLiteral("shared_resource_id")};
    return columns;
}
// Has to equal the length of entryColumns: entryWithQuery treats a result of another size as no
// row, so a mismatch would make single-entry lookups come back empty.
const int EntryColumnCount = 11;

// The eleven entry columns, each behind the alias when one is given.
QString selectList(const QString &alias = QString())
{
    if (alias.isEmpty())
        return entryColumns().join(QStringLiteral(", "));
    // Joined statements need the alias because project_clip_id exists in both link_project_items
    // and project_clips. With alias l the list starts l.project_item_id, l.project_item_uuid.
    QStringList names;
    for (const QString &column : entryColumns())
        names << alias + QLatin1Char('.') + column;
    return names.join(QStringLiteral(", "));
}

// The item columns in the order a row's kind is read from them.
const QList<QPair<Qorm::ProjectEntryType, int>> &kindCells()
{
    // Each number is an index into entryColumns: capture_id is at 4, file_id at 9. Order is
    // precedence, since projectEntryFromRow stops at the first cell that holds an id.
    static const QList<QPair<Qorm::ProjectEntryType, int>> cells
        = {{Qorm::EntryTypeCapture, 4}, {Qorm::EntryTypeSequence, 5}, {Qorm::EntryTypeLogEntry, 6},
            {Qorm::EntryTypeProjectClip, 7}, {Qorm::EntryTypeImage, 8}, {Qorm::EntryTypeFile, 9}};
    return cells;
}

// Every column that names what an entry holds; an update clears those of the other kinds.
const QStringList &allItemColumns()
{
    // Wider than the columns that are read: clip_id and sequence_entry_id are cleared on update
    // though no select here fetches them. shared_resource_id is left out because both update
    // statements set it explicitly, and naming it again would assign the column twice.
    static const QStringList columns = {QStringLiteral("clip_id"), QStringLiteral("capture_id"),
        QStringLiteral("sequence_id"), QStringLiteral("logging_id"), QStringLiteral("image_id"),
        QStringLiteral("file_id"), QStringLiteral("sequence_entry_id"), QStringLiteral("project_clip_id")};
    return columns;
}

// An id cell: NULL, a missing cell or a value that is no 32-bit integer read as -1.
int idCell(const QList<QVariant> &row, int index)
{
    // Short rows are accepted, so the index is checked before the cell is touched.
    if (index >= row.size() || row.at(index).isNull())
        return -1;
    bool ok = false;
    const qlonglong value = row.at(index).toLongLong(&ok);
    // The range test comes before the narrowing cast. Without it 4294967303 would be cut down to 7
    // on common platforms and point at an unrelated row; here it reads as -1.
    if (!ok || value < std::numeric_limits<int>::min() || value > std::numeric_limits<int>::max())
        return -1;
    return int(value);
}

// Looks the id up in the table, unlike the one-argument isValidDatabaseID, which is given nothing
// but the number.
bool projectExists(int projectId)
{
    return Database::Util::isValidDatabaseID(
        gBins, QStringLiteral("projects"), QStringLiteral("project_id"), projectId);
}

// Used before updates and deletes, so that a missing entry gets its own message before anything is
// written.
bool entryExists(int entryId)
{
    return Database::Util::isValidDatabaseID(
        gBins, QStringLiteral("link_project_items"), QStringLiteral("project_item_id"), entryId);
}

// Whether the rows an entry names are there: its project, its folder (when it has one) and its
// project clip; the message names the first that is missing.
bool namedRowsExist(const char *function, const Qorm::ProjectEntryData &entry)
{
    if (!projectExists(entry.projectID())) {
        qCWarning(lcLibrary) << function << "no project with id" << entry.projectID();
        return false;
    }
    // An entry at the top level has no positive folder id and skips this lookup. The folder is
    // looked up by id alone; its project is not compared.
    if (entry.parentFolderID() > 0
        && !Database::Util::isValidDatabaseID(
            gBins, QStringLiteral("user_folders"), QStringLiteral("folder_id"), entry.parentFolderID())) {
        qCWarning(lcLibrary) << function << "no folder with id" << entry.parentFolderID();
        return false;
    }
    // A project clip is the one kind whose item row is looked up here; for the other kinds the
    // check ends with project and folder.
    if (entry.entryType() == Qorm::EntryTypeProjectClip
        && !Database::Util::isValidDatabaseID(
            gBins, QStringLiteral("project_clips"), QStringLiteral("project_clip_id"), entry.clipEntryID())) {
        qCWarning(lcLibrary) << function << "no project clip with id" << entry.clipEntryID();
        return false;
    }
    return true;
}

// The record of the one row a statement selects (the eleven entry columns); empty when there is
// none. Statements come only from this file: their texts are fixed, their values bound.
Qorm::ProjectEntryData entryWithQuery(const QString &query, const QList<QVariant> &values)
{
    const QList<QVariant> row = Database::Util::executeMultiColumnSelectQuery(query, gBins, EntryColumnCount, values);
    // The helper returns the cells of the row as one flat list, so its size is what tells a found
    // row from none.
    if (row.size() != EntryColumnCount)
        return Qorm::ProjectEntryData();
    return projectEntryFromValues(row);
}

// The condition is pasted into the statement text, so it must be built from constants, with a
// question mark for each bound value in the same order.
Qorm::ProjectEntryData entryWhere(const QString &condition, const QList<QVariant> &values)
{
    return entryWithQuery(
        QStringLiteral("SELECT %1 FROM qorm_bins.link_project_items WHERE %2").arg(selectList(), condition), values);
}

// The entry holding an item in a folder: column is one of the item columns.
Qorm::ProjectEntryData entryInFolder(
    const char *function, int projectId, int folderId, const QString &column, int itemId)
{
    // -1 is let past the folder check because it stands for the top level; any other folder id
    // must be a valid one.
    if (!Database::Util::isValidDatabaseID(projectId) || !Database::Util::isValidDatabaseID(itemId)
        || (folderId != -1 && !Database::Util::isValidDatabaseID(folderId))) {
        qCWarning(lcLibrary) << function << "called with invalid ids:" << projectId << folderId << itemId;
        return Qorm::ProjectEntryData();
    }
    // The top level needs its own statement: in SQL, folder_id = NULL is never true, so binding a
    // null folder would match nothing. This form therefore has two placeholders, the other three.
    if (folderId == -1)
        return entryWhere(
            QStringLiteral("project_id = ? AND folder_id IS NULL AND %1 = ?").arg(column), {projectId, itemId});
    return entryWhere(
        QStringLiteral("project_id = ? AND folder_id = ? AND %1 = ?").arg(column), {projectId, folderId, itemId});
}

// Converts row by row through projectEntryFromValues, so a listing costs an extra lookup for each
// sequence or project clip in it. Rows whose kind can't be read are dropped, after
// projectEntryFromRow has logged them.
QList<Qorm::ProjectEntryData> entriesOfRows(const QList<QueryRow> &rows)
{
    QList<Qorm::ProjectEntryData> entries;
    for (const QueryRow &row : rows) {
        const Qorm::ProjectEntryData entry = projectEntryFromValues(row.toList());
        if (entry.entryType() != Qorm::EntryTypeNone)
            entries << entry;
    }
    return entries;
}

// The query must select the eleven entry columns in their usual order and hold exactly one
// placeholder, which takes the item id.
QList<Qorm::ProjectEntryData> entriesHolding(const char *function, const QString &query, int itemId)
{
    if (!Database::Util::isValidDatabaseID(itemId)) {
        qCWarning(lcLibrary) << function << "called with invalid id" << itemId;
        return {};
    }
    return entriesOfRows(queryRows(query, gBins, EntryColumnCount, {itemId}));
}

// Most bound values one statement takes for an IN list: well below the server's 65,535.
const int InListBatch = 1000;

// The first column of every row; ok tells a failed statement from one that found nothing.
QList<int> idsOf(const QString &query, const QList<QVariant> &values, bool &ok)
{
    QList<int> ids;
    QSqlQuery rows = Database::Util::executeQuery(query, gBins, values, &ok);
    // Rows are read only when the statement succeeded. After a failure the list is empty too, so
    // callers must test ok before they trust an empty result.
    while (ok && rows.next())
        ids << Database::Util::dbIdFromVariant(rows.value(0));
    return ids;
}

// Gives one id per placement, so a sequence linked in two folders appears twice and callers that
// act on each id must allow for that.
QList<int> sequencesOfProject(int projectId, bool &ok)
{
    return idsOf(QStringLiteral("SELECT sequence_id FROM qorm_bins.link_project_items WHERE( project_id=? AND "
                                "!isNull( sequence_id ) )"),
        {projectId}, ok);
}

} // namespace

// ---- Rows and records ----

Qorm::ProjectEntryData projectEntryFromRow(const QList<QVariant> &row)
{
    // Cells that are NULL or absent become -1 through idCell, so a top-level entry gets parent
    // folder -1, the value the folder lookups here use for it.
    Qorm::ProjectEntryData entry;
    entry.setDatabaseEntryID(idCell(row, 0));
    entry.setProjectID(idCell(row, 2));
    entry.setParentFolderID(idCell(row, 3));
    if (row.size() > 1 && !row.at(1).isNull())
        entry.setUuid(QUuid(Database::Util::toString(row.at(1))));
    for (const auto &cell : kindCells()) {
        const int id = idCell(row, cell.second);
        // Zero and negative ids count as an empty cell, so the search moves on to the next kind.
        if (id <= 0)
            continue;
        switch (cell.first) {
        case Qorm::EntryTypeCapture:
            entry.setCaptureID(id);
            break;
        case Qorm::EntryTypeSequence:
            entry.setSequenceID(id);
            break;
        case Qorm::EntryTypeLogEntry:
            entry.setLogEntryID(id);
            break;
        case Qorm::EntryTypeProjectClip:
            entry.setClipEntryID(id);
            break;
        case Qorm::EntryTypeImage:
            entry.setImageID(id);
            break;
        // Files are the last kind in kindCells and arrive here. A kind added to that list without
        // a case of its own would have its id stored as a file id.
        default:
            entry.setFileID(id);
            break;
        }
        // Leaves the loop, not the switch, so the first filled cell decides the kind. A row with
        // capture_id 5 and file_id 9 is read as capture 5, and the file id is ignored.
        break;
    }
    // Read outside the loop because a shared resource may accompany an item of another kind; the
    // column is filled for both sorts of entry on writing.
    const int resource = idCell(row, 10);
    if (resource > 0)
        entry.setSharedResource(resource);
    if (entry.entryType() == Qorm::EntryTypeNone)
        qCWarning(lcLibrary) << "SQL::Project::entriesForProject: - unknown entry" << entry.databaseEntryID();
    // Comes after the setters so that an entry just read does not count as changed.
    entry.clearDirty();
    return entry;
}

// Completes a record with what the link row does not hold: the owner of a sequence, or the clip
// behind a project clip. Each costs a query of its own, which matters when many rows are
// converted.
Qorm::ProjectEntryData projectEntryFromValues(const QList<QVariant> &row)
{
    Qorm::ProjectEntryData entry = projectEntryFromRow(row);
    if (entry.isSequenceEntry())
        entry.setOwner(SQL::Sequence::ownerOfSequence(entry.sequenceID()));
    else if (entry.isClipEntry())
        entry.setClipDatabaseID(getClipIDFromProjectClipEntry(entry.clipEntryID()));
    return entry;
}

// Follows the step from a project clip to its clip: link rows store project_clip_id, and
// project_clips maps that to clip_id.
int getClipIDFromProjectClipEntry(int projectClipId)
{
    if (!Database::Util::isValidDatabaseID(projectClipId)) {
        qCWarning(lcLibrary) << "SQL::Projects::getClipIDFromProjectClipEntry: invalid id" << projectClipId;
        return -1;
    }
    return querySingleInt(QStringLiteral("SELECT clip_id FROM qorm_bins.project_clips WHERE project_clip_id = ? "),
        gBins, {projectClipId});
}

// ---- Listings ----

QList<Qorm::ProjectEntryData> getEntriesForProject(int projectId)
{
    return getEntriesForProjectFilteredByFolder(projectId, 0);
}

// Folder -1 lists the top level, 0 the whole project and a positive id that one folder; lower
// values are refused. The linked items come first in the result, followed by the folders
// themselves.
QList<Qorm::ProjectEntryData> getEntriesForProjectFilteredByFolder(int projectId, int folderId)
{
    if (!Database::Util::isValidDatabaseID(projectId) || folderId < -1) {
        qCWarning(lcLibrary) << "SQL::Projects::getEntriesForProjectFilteredByFolder: invalid ids" << projectId
                             << folderId;
        return {};
    }
    QString query
        = QStringLiteral("SELECT %1 FROM qorm_bins.link_project_items WHERE project_id = ?").arg(selectList());
    QList<QVariant> values = {projectId};
    // For folder 0 neither branch applies and the project condition stands alone. The bound values
    // grow in step with the placeholders: one for 0 and -1, two for a real folder.
    if (folderId > 0) {
        query += QStringLiteral(" AND folder_id = ?");
        values << folderId;
    } else if (folderId == -1) {
        query += QStringLiteral(" AND folder_id IS NULL");
    }
    QList<Qorm::ProjectEntryData> entries = entriesOfRows(queryRows(query, gBins, EntryColumnCount, values));
    for (Qorm::ProjectEntryData &entry : entries)
        entry.setProjectID(projectId);
    // Folders are not read from link_project_items; their entries are built separately and
    // appended, under the same folder filter.
    return entries + getFolderEntriesForProjectFilteredByFolder(projectId, folderId);
}

QList<Qorm::ProjectEntryData> getFolderEntriesForProject(int projectId)
{
    return getFolderEntriesForProjectFilteredByFolder(projectId, 0);
}

// Wraps each folder in an entry made in memory. No database entry id is set on it, so it can't be
// passed to functions that look up a link row by that id.
QList<Qorm::ProjectEntryData> getFolderEntriesForProjectFilteredByFolder(int projectId, int folderId)
{
    if (!Database::Util::isValidDatabaseID(projectId) || folderId < -1) {
        qCWarning(lcLibrary) << "SQL::Projects::getFolderEntriesForProjectFilteredByFolder: invalid ids" << projectId
                             << folderId;
        return {};
    }
    QList<Qorm::ProjectEntryData> entries;
    for (const Qorm::FolderData &folder : projectFoldersFilteredByFolder(projectId, folderId)) {
        Qorm::ProjectEntryData entry;
        entry.setFolder(folder);
        entry.setParentFolderID(folder.parentFolderID());
        entry.setProjectID(projectId);
        // The entry and the folder inside it are cleared separately, after the last setter, so
        // that neither looks changed to the caller.
        entry.clearDirty();
        entry.folder().clearDirty();
        entries << entry;
    }
    return entries;
}

QList<int> getEntryIDsForProject(int projectId, QFlags<Search::Group> groups)
{
    return getEntryIDsForProjectFolder(projectId, 0, groups);
}

// Returns ids only and takes the folder values of the listings: -1, 0 or a positive id. Unlike
// those listings it adds no folder entries, since they have no link row id.
QList<int> getEntryIDsForProjectFolder(int projectId, int folderId, QFlags<Search::Group> groups)
{
    if (!Database::Util::isValidDatabaseID(projectId) || folderId < -1) {
        qCWarning(lcLibrary) << "SQL::Projects::getEntryIDsForProjectFolder: invalid ids" << projectId << folderId;
        return {};
    }
    // No group selected means no result, not an unfiltered one.
    if (groups == Search::SEARCH_NONE)
        return {};
    QString base = QStringLiteral("project_id = ?");
    QList<QVariant> values = {projectId};
    if (folderId == -1) {
        base += QStringLiteral(" AND folder_id IS NULL");
    } else if (folderId > 0) {
        base += QStringLiteral(" AND folder_id = ?");
        values << folderId;
    }
    const QString plain = QStringLiteral("SELECT project_item_id FROM qorm_bins.link_project_items WHERE ( %1 )");
    // With every group selected no condition on the item columns is added, so rows that hold only
    // a shared resource are returned as well.
    if (int(groups) == Search::SEARCH_ALL_FIELDS)
        return queryIntList(plain.arg(base), gBins, values);

    const bool clips = groups.testFlag(Search::SEARCH_CLIPS);
    const bool subclips = groups.testFlag(Search::SEARCH_SUBCLIPS);
    QStringList conditions;
    // Clips and subclips are both stored as project clips, so when both are wanted a filled
    // project_clip_id is enough and no join is needed.
    if (clips && subclips)
        conditions << QStringLiteral("project_clip_id IS NOT NULL");
    if (groups.testFlag(Search::SEARCH_FILES))
        conditions << QStringLiteral("file_id IS NOT NULL");
    if (groups.testFlag(Search::SEARCH_IMAGES))
        conditions << QStringLiteral("image_id IS NOT NULL");
    if (groups.testFlag(Search::SEARCH_LOGS))
        conditions << QStringLiteral("logging_id IS NOT NULL");
    if (groups.testFlag(Search::SEARCH_SEQUENCES))
        conditions << QStringLiteral("sequence_id IS NOT NULL");

    // Telling a clip from a subclip takes virtual_parent_clip_id from the clips table, two joins
    // away from the link row: NULL there selects clips, a value selects subclips.
    if (clips != subclips) {
        QString joined = base;
        // The shared condition was written for a single table and must name the link table once
        // others are joined. For a folder it becomes pi.project_id = ? AND pi.folder_id = ?, and
        // the order of the bound values is unchanged.
        joined.replace(QStringLiteral("project_id"), QStringLiteral("pi.project_id"));
        joined.replace(QStringLiteral("folder_id"), QStringLiteral("pi.folder_id"));
        const QString query = QStringLiteral(
            "SELECT project_item_id FROM qorm_bins.link_project_items AS pi JOIN qorm_bins.project_clips "
            "AS pc ON pi.project_clip_id = pc.project_clip_id JOIN velmorant.clips AS c ON pc.clip_id = "
            "c.clip_id WHERE %1 AND %2")
                                  .arg(joined,
                                      clips ? QStringLiteral("virtual_parent_clip_id IS NULL")
                                            : QStringLiteral("virtual_parent_clip_id IS NOT NULL"));
        return queryIntList(query, gBins, values);
    }
    // The brackets matter because AND binds tighter than OR. Without them, a search for files or
    // images in project 4 would also return the images of every other project.
    if (!conditions.isEmpty())
        base += QStringLiteral(" AND (") + conditions.join(QStringLiteral(" OR ")) + QLatin1Char(')');
    return queryIntList(plain.arg(base), gBins, values);
}

// ---- One entry ----

Qorm::ProjectEntryData getProjectEntry(const QUuid &uuid)
{
    if (uuid.isNull()) {
        qCWarning(lcLibrary) << "SQL::Projects::getProjectEntry: null uuid";
        return Qorm::ProjectEntryData();
    }
    // The uuid has to be searched in the stripped form in which createProjectEntry stores it.
    return entryWhere(QStringLiteral("project_item_uuid=?"), {uuidToStrippedString(uuid)});
}

Qorm::ProjectEntryData getProjectEntry(int entryId)
{
    if (!Database::Util::isValidDatabaseID(entryId)) {
        qCWarning(lcLibrary) << "SQL::Projects::getProjectEntry: invalid id" << entryId;
        return Qorm::ProjectEntryData();
    }
    return entryWhere(QStringLiteral("project_item_id=?"), {entryId});
}

// This and the sibling lookups below differ only in the column they hand to entryInFolder. An item
// that isn't in the folder gives an empty record, so callers test the result with isValid.
Qorm::ProjectEntryData getProjectEntryForImageInFolder(int projectId, int folderId, int imageId)
{
    return entryInFolder(
        "SQL::Projects::getProjectEntryForImageInFolder:", projectId, folderId, QStringLiteral("image_id"), imageId);
}

Qorm::ProjectEntryData getProjectEntryForFileInFolder(int projectId, int folderId, int fileId)
{
    return entryInFolder(
        "SQL::Projects::getProjectEntryForFileInFolder:", projectId, folderId, QStringLiteral("file_id"), fileId);
}

Qorm::ProjectEntryData getProjectEntryForLogEntryInFolder(int projectId, int folderId, int logEntryId)
{
    return entryInFolder("SQL::Projects::getProjectEntryForLogEntryInFolder:", projectId, folderId,
        QStringLiteral("logging_id"), logEntryId);
}

Qorm::ProjectEntryData getProjectEntryForCaptureInFolder(int projectId, int folderId, int captureId)
{
    return entryInFolder("SQL::Projects::getProjectEntryForCaptureInFolder:", projectId, folderId,
        QStringLiteral("capture_id"), captureId);
}

// The shared resource column does not decide the kind of a row, so the entry found may be of
// another kind that carries this resource.
Qorm::ProjectEntryData getProjectEntryForSharedResourceInFolder(int projectId, int folderId, int resourceId)
{
    return entryInFolder("SQL::Projects::getProjectEntryForSharedResourceInFolder:", projectId, folderId,
        QStringLiteral("shared_resource_id"), resourceId);
}

Qorm::ProjectEntryData getProjectEntryForSequenceInFolder(int projectId, int folderId, int sequenceId)
{
    return entryInFolder("SQL::Projects::getProjectEntryForSequenceInFolder:", projectId, folderId,
        QStringLiteral("sequence_id"), sequenceId);
}

// Takes a clip id, whereas link rows hold project clip ids. The match has to go through
// project_clips, which is why this one does not use entryInFolder.
Qorm::ProjectEntryData getProjectEntryForClipInFolder(int projectId, int folderId, int clipId)
{
    if (!Database::Util::isValidDatabaseID(projectId) || !Database::Util::isValidDatabaseID(clipId)
        || (folderId != -1 && !Database::Util::isValidDatabaseID(folderId))) {
        qCWarning(lcLibrary) << "SQL::Projects::getProjectEntryForClipInFolder: called with invalid ids:" << projectId
                             << folderId << clipId;
        return Qorm::ProjectEntryData();
    }
    const QString query
        = QStringLiteral("SELECT %1 FROM qorm_bins.link_project_items AS l JOIN qorm_bins.project_clips "
                         "AS p ON l.project_clip_id = p.project_clip_id WHERE ")
              .arg(selectList(QStringLiteral("l")));
    // Folder -1 again needs IS NULL in place of a bound value, and so one value fewer.
    if (folderId == -1)
        return entryWithQuery(
            query + QStringLiteral("l.project_id = ? AND l.folder_id IS NULL AND p.clip_id = ?"), {projectId, clipId});
    return entryWithQuery(query + QStringLiteral("l.project_id = ? AND l.folder_id = ? AND p.clip_id = ?"),
        {projectId, folderId, clipId});
}

// Invalid ids also give false, since the lookup then returns an empty record.
bool isClipInFolder(int projectId, int folderId, int clipId)
{
    return getProjectEntryForClipInFolder(projectId, folderId, clipId).isValid();
}

// ---- Writes ----

bool createProjectEntry(Qorm::ProjectEntryData &entry)
{
    if (entry.uuid().isNull())
        entry.setUuid(createRandomUuid());
    QString query;
    QList<QVariant> values;
    const QVariant project = entry.projectID();
    const QVariant folder = Database::Util::idOrNull(entry.parentFolderID());
    const QVariant uuid = uuidToStrippedString(entry.uuid());
    const QVariant resource = Database::Util::idOrNull(entry.sharedResourceID());
    // An entry that is only a shared resource has no item column to fill, so it gets a shorter
    // statement with four values instead of five.
    if (entry.entryType() == Qorm::EntryTypeSharedResource) {
        query = QStringLiteral("INSERT INTO qorm_bins.link_project_items ( project_id, folder_id, project_item_uuid, "
                               "shared_resource_id ) VALUES ( ?, ?, ?, ? )");
        values = {project, folder, uuid, resource};
        if (!entry.hasSharedResource()) {
            qCWarning(lcLibrary) << "SQL::Project:::addProjectEntry: no shared resource" << entry.sharedResourceID();
            return false;
        }
    } else {
        const QString column = fieldNameForProjectEntryType(entry.entryType());
        // The order follows the column list of the insert below: item, project, folder, uuid,
        // resource. Idless folders and resources are bound as NULL. The list is built before the
        // check so that the warning can show it.
        values = {Database::Util::idOrNull(entry.databaseEntryIDOfContainedItem()), project, folder, uuid, resource};
        if (column.isEmpty() || !Database::Util::isValidDatabaseID(entry.databaseEntryIDOfContainedItem())) {
            qCWarning(lcLibrary) << "SQL::Project:::addProjectEntry: failed to insert link to new project item"
                                 << values;
            return false;
        }
        // The column name can't be a bound value, so it is put into the text; it comes from
        // fieldNameForProjectEntryType and not from the caller.
        query = QStringLiteral("INSERT INTO qorm_bins.link_project_items ( %1, project_id, folder_id, "
                               "project_item_uuid, shared_resource_id ) VALUES ( ?, ?, ?, ?, ? )")
                    .arg(column);
    }
    // Checked before the transaction is opened, so that a missing project, folder or project clip
    // is reported by name and not as a failed insert.
    if (!namedRowsExist("SQL::Project:::addProjectEntry:", entry))
        return false;

    Database::Transaction transaction(gBins);
    int id = -1;
    // The steps run left to right and stop at the first failure, so the commit is reached only
    // when both the row and the project's modified date have been written.
    if (!transaction.isValid() || !Database::Util::executeInsertQuery(query, gBins, values, &id)
        || !updateLastModifiedDate(entry.projectID()) || !transaction.commit()) {
        qCWarning(lcLibrary) << "SQL::Project:::addProjectEntry: failed to insert link to new project item" << values;
        return false;
    }
    // Set only after the commit, so a failed insert never leaves the entry with the id of a row
    // that was not kept.
    entry.setDatabaseEntryID(id);
    return true;
}

// Rewrites the whole link from the record: item, project, folder and shared resource. The uuid is
// not among the columns set. Returns the helper's result, so callers can tell its other outcomes
// from UpdateFailed.
UpdateResult updateProjectEntry(Qorm::ProjectEntryData &entry)
{
    const int entryId = entry.databaseEntryID();
    if (!Database::Util::isValidDatabaseID(entryId)) {
        qCWarning(lcLibrary) << "SQL::Project:::updateProjectEntry: invalid entry id" << entryId;
        return Database::Util::UpdateFailed;
    }
    const QVariant folder = Database::Util::idOrNull(entry.parentFolderID());
    const QVariant resource = Database::Util::idOrNull(entry.sharedResourceID());
    QString query;
    QList<QVariant> values;
    if (entry.entryType() == Qorm::EntryTypeSharedResource) {
        QStringList cleared;
        // An entry that turns into a plain shared resource must hold no item at all, or the next
        // read would report the old item's kind.
        for (const QString &column : allItemColumns())
            cleared << column + QStringLiteral("=NULL");
        query = QStringLiteral("UPDATE qorm_bins.link_project_items SET project_id=?, folder_id=?, "
                               "shared_resource_id=?, %1 WHERE( project_item_id=? )")
                    .arg(cleared.join(QLatin1Char(',')));
        values = {entry.projectID(), folder, resource, entryId};
        if (!entry.hasSharedResource()) {
            qCWarning(lcLibrary) << "SQL::Project:::updateProjectEntry: no shared resource" << entry.sharedResourceID();
            return Database::Util::UpdateFailed;
        }
    } else {
        const QString column = fieldNameForProjectEntryType(entry.entryType());
        if (column.isEmpty() || !Database::Util::isValidDatabaseID(entry.databaseEntryIDOfContainedItem())) {
            qCWarning(lcLibrary) << "SQL::Project:::updateProjectEntry: failed to update existing entry" << entryId;
            return Database::Util::UpdateFailed;
        }
        // A kind change leaves no column of the old kind behind: a row is read by its first
        // item column, so a stale one would win over the new item.
        QStringList cleared;
        for (const QString &other : allItemColumns())
            if (other != column)
                cleared << other + QStringLiteral("=NULL");
        query = QStringLiteral("UPDATE qorm_bins.link_project_items SET %1=?, project_id=?, folder_id=?, "
                               "shared_resource_id=?, %2 WHERE( project_item_id=? )")
                    .arg(column, cleared.join(QLatin1Char(',')));
        // The item id leads because its column is the first one set, and the entry id closes the
        // list for the WHERE clause.
        values = {entry.databaseEntryIDOfContainedItem(), entry.projectID(), folder, resource, entryId};
    }
    if (!entryExists(entryId)) {
        qCWarning(lcLibrary) << "SQL::Project:::updateProjectEntry: no entry with id" << entryId;
        return Database::Util::UpdateFailed;
    }
    if (!namedRowsExist("SQL::Project:::updateProjectEntry:", entry))
        return Database::Util::UpdateFailed;

    Database::Transaction transaction(gBins);
    // Without a working transaction the update is not attempted, so the row can't change while the
    // project's date stays behind.
    const UpdateResult result = transaction.isValid() ? Database::Util::executeUpdateQuery(query, gBins, values)
                                                      : Database::Util::UpdateFailed;
    if (result == Database::Util::UpdateFailed || !updateLastModifiedDate(entry.projectID()) || !transaction.commit()) {
        qCWarning(lcLibrary) << "SQL::Project:::updateProjectEntry: failed to update existing entry" << entryId;
        return Database::Util::UpdateFailed;
    }
    // Reached only after the commit, so after a failure the entry still counts as changed and can
    // be saved again.
    entry.clearDirty();
    return result;
}

// The project id may be left invalid by a caller who doesn't know it; it serves only to update the
// project's modified date and does not limit what is deleted.
bool deleteProjectEntry(int entryId, int projectId)
{
    if (!Database::Util::isValidDatabaseID(entryId)) {
        qCWarning(lcLibrary) << "SQL::Project::deleteProjectEntry: invalid entry id" << entryId;
        return false;
    }
    if (!entryExists(entryId)) {
        qCWarning(lcLibrary) << "SQL::Project::deleteProjectEntry: no entry with id" << entryId;
        return false;
    }
    // Has to happen before the delete, because afterwards no row is left to tell which project the
    // entry belonged to.
    if (!Database::Util::isValidDatabaseID(projectId))
        projectId = getProjectIdByProjectItemId(entryId);
    qCDebug(lcLibrary) << "SQL::Projects::deleteProjectEntry:" << entryId << "project_id:" << projectId;

    Database::Transaction transaction(gBins);
    // If the project is still unknown, the date step is skipped and the delete goes ahead. With a
    // known project, a failed date update stops the commit.
    if (!transaction.isValid()
        || !Database::Util::executeDeleteQuery(
            QStringLiteral("DELETE FROM qorm_bins.link_project_items WHERE( project_item_id=? )"), gBins, {entryId})
        || (Database::Util::isValidDatabaseID(projectId) && !updateLastModifiedDate(projectId))
        || !transaction.commit()) {
        qCWarning(lcLibrary) << "SQL::Project::deleteProjectEntry: failed to delete entry" << entryId;
        return false;
    }
    return true;
}

bool deleteProjectEntry(const Qorm::ProjectEntryData &entry)
{
    return deleteProjectEntry(entry.databaseEntryID(), entry.projectID());
}

// Takes the id of the link row, not of the item it holds; for an item's id use getItemProjectID.
int getProjectIdByProjectItemId(int entryId)
{
    if (!Database::Util::isValidDatabaseID(entryId)) {
        qCWarning(lcLibrary) << "SQL::Projects::getProjectIdByProjectItemId: invalid id" << entryId;
        return -1;
    }
    return querySingleInt(
        QStringLiteral("SELECT DISTINCT project_id FROM qorm_bins.link_project_items WHERE project_item_id=?"), gBins,
        {entryId});
}

// ---- Lookups ----

int folderForEntry(const Qorm::ProjectEntryData &entry)
{
    if (!Database::Util::isValidDatabaseID(entry.databaseEntryID())) {
        qCWarning(lcLibrary) << "SQL::Projects::folderForEntry: invalid id" << entry.databaseEntryID();
        return -1;
    }
    return querySingleInt(
        QStringLiteral("SELECT folder_id FROM qorm_bins.link_project_items WHERE ( project_item_id = ? )"), gBins,
        {entry.databaseEntryID()});
}

// An item may belong to several projects, hence a list. DISTINCT keeps a project from appearing
// twice when the item sits in two of its folders. A type without a column gives an empty list and
// no warning.
QList<int> getItemProjectID(Qorm::ProjectEntryType type, int itemId)
{
    if (!Database::Util::isValidDatabaseID(itemId)) {
        qCWarning(lcLibrary) << "SQL::Projects::getItemProjectID: invalid id" << itemId;
        return {};
    }
    const QString column = fieldNameForProjectEntryType(type);
    if (column.isEmpty())
        return {};
    return queryIntList(
        QStringLiteral("SELECT DISTINCT project_id FROM qorm_bins.link_project_items WHERE %1=?").arg(column), gBins,
        {itemId});
}

// Insists on exactly one project: a sequence found in projects 4 and 9 gives -1, as does one found
// in none. Two placements within project 4 still give 4.
int projectIDForSequence(int sequenceId)
{
    const QList<int> ids = getItemProjectID(Qorm::EntryTypeSequence, sequenceId);
    if (ids.size() == 1)
        return ids.first();
    qCWarning(lcLibrary) << "SQL::Projects::projectIDForSequence: sequence id:" << sequenceId
                         << "has this many project IDs which is invalid" << ids.size();
    return -1;
}

// The lenient counterpart of projectIDForSequence: it asks for a single value and does not check
// whether the sequence is linked to more than one project.
int getProjectIDForSequence(int sequenceId)
{
    if (!Database::Util::isValidDatabaseID(sequenceId)) {
        qCWarning(lcLibrary) << "SQL::Projects::getProjectIDForSequence: invalid id" << sequenceId;
        return -1;
    }
    return querySingleInt(
        QStringLiteral("SELECT project_id FROM qorm_bins.link_project_items WHERE sequence_id=?"), gBins, {sequenceId});
}

int sequenceIDForProjectEntry(int entryId)
{
    if (!Database::Util::isValidDatabaseID(entryId)) {
        qCWarning(lcLibrary) << "SQL::Projects::sequenceIDForProjectEntry: invalid id" << entryId;
        return -1;
    }
    return querySingleInt(
        QStringLiteral("SELECT sequence_id FROM qorm_bins.link_project_items WHERE( project_item_id=? )"), gBins,
        {entryId});
}

// Gives one id per placement, so an item linked in three folders of the project returns three ids;
// itemRefCount relies on this.
QList<int> getItemProjectEntryID(int projectId, Qorm::ProjectEntryType type, int itemId)
{
    if (!Database::Util::isValidDatabaseID(projectId) || !Database::Util::isValidDatabaseID(itemId)) {
        qCWarning(lcLibrary) << "SQL::Projects::getItemProjectEntryID: invalid ids" << projectId << itemId;
        return {};
    }
    const QString column = fieldNameForProjectEntryType(type);
    if (column.isEmpty())
        return {};
    return queryIntList(
        QStringLiteral("SELECT project_item_id FROM qorm_bins.link_project_items WHERE project_id=? AND %1=?")
            .arg(column),
        gBins, {projectId, itemId});
}

// Counts how often the entry's item occurs in its project, the given entry included if it is
// stored.
int itemRefCount(const Qorm::ProjectEntryData &entry)
{
    // Clips are counted by clip id because several project clips can refer to one clip. If project
    // clips 3 and 9 both point to clip 7 and each is linked once, the count is 2, where counting
    // by project_clip_id would give 1.
    if (entry.isClipEntry()) {
        if (!Database::Util::isValidDatabaseID(entry.projectID())
            || !Database::Util::isValidDatabaseID(entry.clipDatabaseID())) {
            qCWarning(lcLibrary) << "SQL::Projects::itemRefCount: invalid ids" << entry.projectID()
                                 << entry.clipDatabaseID();
            return 0;
        }
        return querySingleInt(
            QStringLiteral("SELECT COUNT(*) FROM qorm_bins.link_project_items i, qorm_bins.project_clips "
                           "c WHERE i.project_id = ? AND i.project_clip_id = c.project_clip_id AND "
                           "c.clip_id = ?"),
            gBins, {entry.projectID(), entry.clipDatabaseID()});
    }
    return getItemProjectEntryID(entry.projectID(), entry.entryType(), entry.databaseEntryIDOfContainedItem()).size();
}

QList<int> getAllOccurrencesOfItemInProject(int projectId, const QString &itemColumn, int itemId)
{
    static const QStringList columns = {QStringLiteral("sequence_id"), QStringLiteral("capture_id"),
        QStringLiteral("project_clip_id"), QStringLiteral("logging_id"), QStringLiteral("file_id"),
        QStringLiteral("image_id"), QStringLiteral("shared_resource_id")};
    // The column name goes into the statement text, where it can't be bound, so only names on this
    // fixed list are accepted.
    if (!columns.contains(itemColumn)) {
        qCWarning(lcLibrary) << "SQL::Projects::getAllOccurrencesOfItemInProject: not an item column" << itemColumn;
        return {};
    }
    if (!Database::Util::isValidDatabaseID(projectId) || !Database::Util::isValidDatabaseID(itemId)) {
        qCWarning(lcLibrary) << "SQL::Projects::getAllOccurrencesOfItemInProject: invalid ids" << projectId << itemId;
        return {};
    }
    return queryIntList(
        QStringLiteral("SELECT project_item_id FROM qorm_bins.link_project_items WHERE project_id=? AND %1=?")
            .arg(itemColumn),
        gBins, {projectId, itemId});
}

QList<int> getAllOccurrencesOfImageInProject(int projectId, int imageId)
{
    return getAllOccurrencesOfItemInProject(projectId, QStringLiteral("image_id"), imageId);
}

QList<int> getAllOccurrencesOfFileInProject(int projectId, int fileId)
{
    return getAllOccurrencesOfItemInProject(projectId, QStringLiteral("file_id"), fileId);
}

QList<int> getAllOccurrencesOfSequenceInProject(int projectId, int sequenceId)
{
    return getAllOccurrencesOfItemInProject(projectId, QStringLiteral("sequence_id"), sequenceId);
}

// Matches through project_clips, so it finds the clip under every project clip that refers to it.
// The values are bound clip first, then project, as in the statement.
QList<int> getAllOccurrencesOfClipInProject(int projectId, int clipId)
{
    if (!Database::Util::isValidDatabaseID(projectId) || !Database::Util::isValidDatabaseID(clipId)) {
        qCWarning(lcLibrary) << "SQL::Projects::getAllOccurrencesOfClipInProject: invalid ids" << projectId << clipId;
        return {};
    }
    return queryIntList(QStringLiteral("SELECT l.project_item_id FROM qorm_bins.link_project_items l, "
                                       "qorm_bins.project_clips p WHERE p.project_clip_id = l.project_clip_id AND "
                                       "p.clip_id = ? AND l.project_id = ?"),
        gBins, {clipId, projectId});
}

// This overload and the two after it search all projects, not one, and return full records with
// the extra lookups those bring.
QList<Qorm::ProjectEntryData> getProjectEntries(const Qorm::ClipData &clip)
{
    return entriesHolding("SQL::Projects::getProjectEntries:",
        QStringLiteral("SELECT %1 FROM qorm_bins.link_project_items l, qorm_bins.project_clips p WHERE "
                       "p.project_clip_id = l.project_clip_id AND p.clip_id = ?")
            .arg(selectList(QStringLiteral("l"))),
        clip.clipID());
}

QList<Qorm::ProjectEntryData> getProjectEntries(const Qorm::ImageEssenceData &image)
{
    return entriesHolding("SQL::Projects::getProjectEntries:",
        QStringLiteral("SELECT %1 FROM qorm_bins.link_project_items WHERE image_id = ?").arg(selectList()),
        image.imageID());
}

QList<Qorm::ProjectEntryData> getProjectEntries(const Qorm::FileData &file)
{
    return entriesHolding("SQL::Projects::getProjectEntries:",
        QStringLiteral("SELECT %1 FROM qorm_bins.link_project_items WHERE file_id = ?").arg(selectList()),
        file.fileID());
}

int projectIdForAssetId(int assetId)
{
    if (!Database::Util::isValidDatabaseID(assetId)) {
        qCWarning(lcLibrary) << "SQL::Projects::projectIdForAssetId: invalid id" << assetId;
        return -1;
    }
    return querySingleInt(
        QStringLiteral("SELECT project_id FROM qorm_bins.projects WHERE asset_id = ?"), gBins, {assetId});
}

// Goes through getProjectIDForSequence, so an unlinked sequence gives an empty project and not an
// error.
Qorm::ProjectData getProjectForSequence(int sequenceId)
{
    const int projectId = getProjectIDForSequence(sequenceId);
    if (!Database::Util::isValidDatabaseID(projectId))
        return Qorm::ProjectData();
    return getProject(projectId, false, InheritedUsers | InheritedInMembers);
}

// Matches by name. The record passed in is replaced by the stored one when the project exists, and
// handed to createProject when it doesn't; the return value says which happened.
int ensureProjectExists(Qorm::ProjectData &project)
{
    if (project.name().isEmpty())
        return EnsureFailed;
    const Qorm::ProjectData stored = getProject(project.name(), InheritedUsers | InheritedInMembers);
    if (stored.isValid()) {
        // The owner named in the caller's record is tested against the stored project, so this
        // must run before the record is overwritten below.
        if (stored.isReadOnlyToUser(project.owner())) {
            qCWarning(lcLibrary) << "SQL::Projects::ensureProjectExists user:" << project.owner()
                                 << "cannot write to project" << project.name();
            return EnsureFailed;
        }
        project = stored;
        return EnsureExisted;
    }
    if (!createProject(project)) {
        qCWarning(lcLibrary) << "SQL::Projects::ensureProjectExists failed to create project" << project.name();
        return EnsureFailed;
    }
    return EnsureCreated;
}

// The folder needs a project id and a name; the parent decides where it is looked for. On success
// the record is replaced by the one found or created, on failure it is left as it was.
int ensureFolderExists(Qorm::FolderData &folder)
{
    if (!Database::Util::isValidDatabaseID(folder.projectID()) || folder.name().isEmpty())
        return EnsureFailed;
    bool created = false;
    const Qorm::FolderData found
        = findOrCreateFolderWithParent(folder.projectID(), folder.parentFolderID(), folder.name(), created);
    if (!found.isValid())
        return EnsureFailed;
    folder = found;
    return created ? EnsureCreated : EnsureExisted;
}

// ---- Deletion and restore ----

bool deleteContentsOfProject(int projectId)
{
    if (!Database::Util::isValidDatabaseID(projectId)) {
        qCWarning(lcLibrary) << "Project::deleteContentsOfProject: invalid id" << projectId;
        return false;
    }
    if (!projectExists(projectId)) {
        qCWarning(lcLibrary) << "Project::deleteContentsOfProject: no project with id" << projectId;
        return false;
    }
    // One transaction whole: each sequence removal opens its own inside it, a savepoint, so the
    // first failure takes back every removal before it.
    Database::Transaction transaction(gBins);
    if (!transaction.isValid()) {
        qCWarning(lcLibrary) << "Project::deleteContentsOfProject: can't create transaction for delete";
        return false;
    }
    // A failed read must not pass for an empty project, or the function would commit and report
    // success with the clips still there.
    bool ok = false;
    const QList<int> clips = idsOf(QStringLiteral("SELECT project_clip_id FROM qorm_bins.link_project_items WHERE( "
                                                  "project_id=? AND !isNull( project_clip_id ) )"),
        {projectId}, ok);
    if (!ok) {
        qCWarning(lcLibrary) << "Project::deleteContentsOfProject: failed to read the project clips of" << projectId;
        return false;
    }
    // Splits the ids so that no statement takes more values than the limit. With 2,500 clips the
    // batches hold 1,000, 1,000 and 500, as mid stops at the end of the list. With none, the loop
    // does not run and no empty IN list is sent.
    for (int start = 0; start < clips.size(); start += InListBatch) {
        const QList<int> batch = clips.mid(start, InListBatch);
        QList<QVariant> values;
        values.reserve(batch.size());
        for (int id : batch)
            values << id;
        if (!Database::Util::executeDeleteQuery(
                QStringLiteral("DELETE FROM qorm_bins.project_clips WHERE project_clip_id IN (%1)")
                    .arg(Database::Util::positionalBindingString(unsigned(batch.size()))),
                gBins, values)) {
            qCWarning(lcLibrary) << "Project::deleteContentsOfProject: failed to remove sequence entries from project";
            return false;
        }
    }
    const QList<int> sequences = sequencesOfProject(projectId, ok);
    if (!ok) {
        qCWarning(lcLibrary) << "Project::deleteContentsOfProject: failed to read the sequences of" << projectId;
        return false;
    }
    QSet<int> removed;
    for (int sequenceId : sequences) {
        // A sequence placed twice is removed once.
        if (removed.contains(sequenceId))
            continue;
        removed.insert(sequenceId);
        if (!SQL::Sequence::deleteSequence(sequenceId)) {
            qCWarning(lcLibrary) << "Project::deleteContentsOfProject: failed to remove sequence" << sequenceId;
            return false;
        }
    }
    if (!updateLastModifiedDate(projectId) || !transaction.commit()) {
        qCWarning(lcLibrary) << "Project::deleteContentsOfProject: failed to commit" << projectId;
        return false;
    }
    return true;
}

// Without permanently, only a deletion time is stored and restoreProject can undo it; with it, the
// row itself is removed. Neither way calls deleteContentsOfProject or isValidProjectToDelete, so a
// caller who wants those must run them first.
bool deleteProject(int projectId, bool permanently)
{
    if (!Database::Util::isValidDatabaseID(projectId)) {
        qCWarning(lcLibrary) << "Bins::removeProject: invalid id" << projectId;
        return false;
    }
    if (!projectExists(projectId)) {
        qCWarning(lcLibrary) << "Bins::removeProject: no project with id" << projectId;
        return false;
    }
    if (!permanently) {
        // Only UpdateFailed counts as an error, so other results of the helper are taken as
        // success. The time is stored in UTC.
        if (Database::Util::executeUpdateQuery(
                QStringLiteral("UPDATE qorm_bins.projects SET deleted_date=? WHERE( project_id=? )"), gBins,
                {QDateTime::currentDateTimeUtc(), projectId})
            == Database::Util::UpdateFailed) {
            qCWarning(lcLibrary) << "Bins::removeProject: failed to mark project as deleted";
            return false;
        }
        return true;
    }
    // The vendor data goes with the row or not at all.
    Database::Transaction transaction(gBins);
    // The vendor data is removed while the project row still exists, and the commit is reached
    // only if both removals worked.
    if (!transaction.isValid() || !SQL::VendorData::removeForProject(projectId)
        || !Database::Util::executeDeleteQuery(
            QStringLiteral("DELETE FROM qorm_bins.projects WHERE( project_id=? )"), gBins, {projectId})
        || !transaction.commit()) {
        qCWarning(lcLibrary) << "Bins::removeProject: failed to remove project";
        return false;
    }
    return true;
}

bool deleteProject(const Qorm::ProjectData &project, bool permanently)
{
    return deleteProject(project.databaseProjectID(), permanently);
}

// Undoes a deletion that only marked the project. One that was removed permanently has no row left
// and is refused by the existence check.
bool restoreProject(int projectId)
{
    if (!Database::Util::isValidDatabaseID(projectId)) {
        qCWarning(lcLibrary) << "Bins::restoreProject: invalid id" << projectId;
        return false;
    }
    if (!projectExists(projectId)) {
        qCWarning(lcLibrary) << "Bins::restoreProject: no project with id" << projectId;
        return false;
    }
    // A null value of date type is bound, which sets deleted_date to NULL. Restoring a project
    // that was not marked as deleted leaves it unmarked.
    if (Database::Util::executeUpdateQuery(
            QStringLiteral("UPDATE qorm_bins.projects SET deleted_date=? WHERE( project_id=? )"), gBins,
            {QVariant(QVariant::DateTime), projectId})
        == Database::Util::UpdateFailed) {
        qCWarning(lcLibrary) << "Bins::restoreProject: failed to restore project" << projectId;
        return false;
    }
    return true;
}

// Refuses when a sequence of the project has an owner, which is how a lock shows. The reason and
// details are filled in only for that case; after an invalid id, a missing project or a failed
// read they are untouched, so callers must not expect them with every false.
bool isValidProjectToDelete(const Qorm::ProjectData &project, QString &reason, QMap<QString, QVariant> &details)
{
    const int projectId = project.databaseProjectID();
    if (!Database::Util::isValidDatabaseID(projectId)) {
        qCWarning(lcLibrary) << "SQL::Projects::isValidProjectToDelete: invalid id" << projectId;
        return false;
    }
    if (!projectExists(projectId)) {
        qCWarning(lcLibrary) << "SQL::Projects::isValidProjectToDelete: no project with id" << projectId;
        return false;
    }
    bool ok = false;
    const QList<int> sequences = sequencesOfProject(projectId, ok);
    // If the sequences can't be read, it is unknown whether one is locked, so the answer is no.
    if (!ok) {
        qCWarning(lcLibrary) << "SQL::Projects::isValidProjectToDelete: failed to read the sequences of" << projectId;
        return false;
    }
    for (int sequenceId : sequences) {
        const Qorm::OwnerData owner = SQL::Sequence::ownerOfSequence(sequenceId);
        // No owner means nobody holds the sequence, and the search goes on. The first one with an
        // owner ends it, so the details describe a single sequence even when several are locked.
        if (!owner.isValid())
            continue;
        reason = QStringLiteral("Attempt to delete a project which contains locked sequence");
        details.insert(QStringLiteral("type"), QStringLiteral("LOCKED_SEQUENCE"));
        // The details are nested maps: the project with its name and last change, the sequence
        // with its name and, within it, the owner's name. Code that reads them depends on these
        // keys and on the type value.
        details.insert(QStringLiteral("project"),
            QVariantMap {{QStringLiteral("name"), project.name()},
                {QStringLiteral("last_modified"),
                    Qorm::SystemData::dateToStringOrNull(project.lastModified()).toString()}});
        details.insert(QStringLiteral("sequence"),
            QVariantMap {{QStringLiteral("name"), SQL::Sequence::sequenceNames(sequenceId)},
                {QStringLiteral("owner"), QVariantMap {{QStringLiteral("name"), owner.name()}}}});
        return false;
    }
    return true;
}

} // namespace SQL::Projects
