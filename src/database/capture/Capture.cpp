/*
 * Keeps captures, their chunk groups and the clips in those groups as rows of the velmorant
 * tables. A capture row is tied to groups through link_chains_groups, and a group to clips through
 * link_chunk_groups_files, which also holds each clip's chunk index. Writes usually run in that
 * order: create the capture, create and link a group, then add clips, with the CaptureData record
 * carrying the ids and the current index from one call to the next. Reads join the two link tables
 * to get from a capture to its clips or back. Writes that touch several rows run in a transaction,
 * and returning before its commit() gives up what was written.
 */
#include "Capture.h"
#include "LibraryLogging.h"

#include "database/assettable/Asset.h"
#include "database/core/DatabaseUtil.h"
#include "database/core/QueryHelpers.h"
#include "database/core/Transaction.h"
#include "database/essences/VideoEssence.h"
#include "util/uuid/Uuid.h"

#include <QSqlQuery>
#include <QVariant>

namespace SQL::Capture {

namespace {

// Statements and transactions must name the same connection, or a Transaction would not cover the
// writes made while it is open.
const QString gConnection = QStringLiteral("velmorant");

// Runs a statement whose first column is a clip id and keeps the order the database gives, so any
// ordering or removal of duplicates belongs in the SQL. An empty list stands for no rows as well
// as for a statement that failed.
QList<int> clipIDs(const QString &statement, const QList<QVariant> &values)
{
    bool ok = false;
    QSqlQuery query = Database::Util::executeQuery(statement, gConnection, values, &ok);
    QList<int> ids;
    if (!ok)
        return ids;
    // A fresh QSqlQuery stands before its first row, so next() has to run before the first value()
    // is read.
    while (query.next())
        ids << query.value(0).toInt();
    return ids;
}

// Lets the writers below tell a missing row from a failed statement, and name it in the log,
// before they insert or update anything.
bool rowExists(const QString &table, const QString &column, int id)
{
    return Database::Util::isValidDatabaseID(QStringLiteral("velmorant"), table, column, id);
}

// The recording UUID is the one UUID stored in braces.
QString recordingText(const QUuid &recordingId)
{
    // Lookups compare this column as text, so the insert and every search by recording UUID must
    // go through this one form; another spelling of the same UUID would match no row.
    return recordingId.toString(QUuid::WithBraces);
}

// What still hangs on a capture that could not be deleted.
void logCaptureContents(int captureId)
{
    // Only writes to the debug log. It reads the links at the moment of the call, so groups
    // already unlinked in the open transaction no longer show up.
    qCDebug(lcLibrary) << "Capture (chain) id:" << captureId;
    for (const int group :
        queryIntList(QStringLiteral("SELECT chunk_group_id FROM velmorant.link_chains_groups WHERE chain_id = ?"),
            gConnection, {captureId})) {
        qCDebug(lcLibrary) << "    Chunk group id:" << group;
        for (const QueryRow &row :
            queryRows(QStringLiteral("SELECT clip_id, chunk_index FROM "
                                     "velmorant.link_chunk_groups_files WHERE chunk_group_id = ?"),
                gConnection, 2, {group})) {
            qCDebug(lcLibrary) << "           Clip id:" << row.at(0).toInt();
            qCDebug(lcLibrary) << "           Index  :" << row.at(1).toInt();
        }
    }
}

} // namespace

// Inserts the chains row and puts its new id on the record. Only project, tape and the recording
// UUID are stored; the chunk group fields need createCaptureGroup and addClipToCapture.
bool createCapture(Qorm::CaptureData &capture)
{
    // The UUID is set on the record before the insert and stays there if the insert fails, so a
    // second try uses the same one.
    if (capture.recordingID().isNull())
        capture.setRecordingID(createRandomUuid());
    int id = -1;
    const bool inserted = Database::Util::executeInsertQuery(
        QStringLiteral("INSERT INTO velmorant.chains ( project, tape, recording_id ) VALUES( ?, ?, ? )"), gConnection,
        {capture.project(), capture.tape(), recordingText(capture.recordingID())}, &id);
    // An insert that reports success without a usable id counts as failed too, since later calls
    // could not reach the row. The record then holds -1 and its dirty marks remain.
    if (!inserted || !Database::Util::isValidDatabaseID(id)) {
        qCWarning(lcLibrary) << "SQL::Capture::createCapture: failed to insert chain";
        capture.setCaptureID(-1);
        return false;
    }
    qCInfo(lcLibrary) << "SQL::Capture::createCapture: chain ID:" << id;
    capture.setCaptureID(id);
    // The row now holds the record's project and tape, so an updateCapture straight after this
    // finds nothing to write.
    capture.clearDirty();
    return true;
}

// Inserts the group row alone and ties it to no capture; the overload taking a CaptureData adds
// the link.
bool createCaptureGroup(Qorm::ChunkGroupData &group)
{
    // Kept in a local until the insert has succeeded, so a failure leaves the caller's record with
    // the id and UUID it had.
    const QUuid uuid = group.uuid().isNull() ? createRandomUuid() : group.uuid();
    int id = -1;
    if (!Database::Util::executeInsertQuery(
            QStringLiteral("INSERT INTO velmorant.chunk_groups ( source, chunk_group_uuid ) VALUES( ?, ? )"),
            gConnection, {group.source(), uuidToStrippedString(uuid)}, &id)
        || !Database::Util::isValidDatabaseID(id))
        return false;
    qCInfo(lcLibrary) << "SQL::Capture::createCaptureGroup: chunk group ID:" << id;
    group.setChunkGroupID(id);
    group.setUuid(uuid);
    return true;
}

// Creates a group and links it to an existing capture in one transaction, then returns a copy of
// the capture that points at the new group. The capture passed in is not changed; any failure
// gives an empty record, so callers should check the returned id before using it.
Qorm::CaptureData createCaptureGroup(const Qorm::CaptureData &capture, const QString &source)
{
    if (!Database::Util::isValidDatabaseID(capture.captureID())) {
        qCWarning(lcLibrary) << "SQL::Capture::createCaptureGroup - no capture id - can't create new capture group";
        return {};
    }
    if (!rowExists(QStringLiteral("chains"), QStringLiteral("chain_id"), capture.captureID())) {
        qCWarning(lcLibrary) << "SQL::Capture::createCaptureGroup - no such capture:" << capture.captureID();
        return {};
    }
    Qorm::ChunkGroupData group;
    group.setSource(source);
    // A UUID already on the capture is taken over, which lets the caller fix the group's UUID
    // beforehand; otherwise a random one is made.
    group.setUuid(capture.chunkGroupUUID().isNull() ? createRandomUuid() : capture.chunkGroupUUID());

    // A group that is not linked belongs to no capture and would never be found again.
    Database::Transaction transaction(gConnection);
    // The order of these conditions matters: createCaptureGroup sets the chunk group id that
    // linkCaptureGroup is given, and linkCaptureGroup checks that the group row exists, which it
    // can see because it reads on the same connection. The commit comes last and is reached only
    // when both inserts worked.
    if (!transaction.isValid() || !createCaptureGroup(group)
        || !linkCaptureGroup(capture.captureID(), group.chunkGroupID()) || !transaction.commit()) {
        qCWarning(lcLibrary) << "SQL::Capture::createCaptureGroup - failed to create the chunk group of capture:"
                             << capture.captureID();
        return {};
    }
    Qorm::CaptureData result = capture;
    result.setChunkGroupID(group.chunkGroupID());
    result.setChunkGroupUUID(group.uuid());
    // -1 means that no clip has been added yet. The first addClipToCapture with advance set turns
    // it into -1 + 1 = 0, the index at which timecodeStart looks for the first clip.
    result.setChunkGroupIndex(-1);
    return result;
}

Qorm::CaptureData createCaptureGroup(const Qorm::CaptureData &capture)
{
    return createCaptureGroup(capture, capture.source());
}

// Checks both ids and both rows before it inserts the link. It opens no transaction of its own, so
// a caller that needs the link together with other writes has to hold one.
bool linkCaptureGroup(int captureId, int chunkGroupId)
{
    if (!Database::Util::isValidDatabaseID(captureId) || !Database::Util::isValidDatabaseID(chunkGroupId)) {
        qCWarning(lcLibrary) << "SQL::Capture::linkCaptureGroup - invalid ids:" << captureId << chunkGroupId;
        return false;
    }
    if (!rowExists(QStringLiteral("chains"), QStringLiteral("chain_id"), captureId)
        || !rowExists(QStringLiteral("chunk_groups"), QStringLiteral("chunk_group_id"), chunkGroupId)) {
        qCWarning(lcLibrary) << "SQL::Capture::linkCaptureGroup - no such capture or chunk group:" << captureId
                             << chunkGroupId;
        return false;
    }
    return Database::Util::executeInsertQuery(
        QStringLiteral("INSERT INTO velmorant.link_chains_groups ( chain_id, chunk_group_id ) VALUES( ?, ? )"),
        gConnection, {captureId, chunkGroupId});
}

// Links a clip to the capture's current group. With advance the clip takes the next position,
// without it the clip shares the current one: at index 2 the clip is stored at 3 or at 2. On a new
// group, whose index is -1, a call without advance stores -1, and clipIDsInCaptureAtChunkIndex
// returns nothing for that index.
bool addClipToCapture(Qorm::CaptureData &capture, int clipId, bool advance)
{
    const int index = capture.chunkGroupIndex() + (advance ? 1 : 0);
    if (!Database::Util::isValidDatabaseID(capture.chunkGroupID()) || !Database::Util::isValidDatabaseID(clipId)) {
        qCWarning(lcLibrary) << "SQL::Capture::addClipToCapture - invalid ids:" << capture.chunkGroupID() << clipId;
        return false;
    }
    if (!rowExists(QStringLiteral("chunk_groups"), QStringLiteral("chunk_group_id"), capture.chunkGroupID())
        || !rowExists(QStringLiteral("clips"), QStringLiteral("clip_id"), clipId)) {
        qCWarning(lcLibrary) << "SQL::Capture::addClipToCapture - no such chunk group or clip:"
                             << capture.chunkGroupID() << clipId;
        return false;
    }
    if (!Database::Util::executeInsertQuery(QStringLiteral("INSERT INTO velmorant.link_chunk_groups_files ( "
                                                           "chunk_group_id, clip_id, chunk_index ) VALUES( ?, ?, ? )"),
            gConnection, {capture.chunkGroupID(), clipId, index})) {
        qCWarning(lcLibrary) << "SQL::Capture::addClipToCapture - failed to add";
        return false;
    }
    // Moved on only after the insert has worked, so a failed call leaves no gap and a repeated one
    // computes the same index.
    capture.setChunkGroupIndex(index);
    return true;
}

// Removes every link between the clip and this group, whatever its index. The other clips keep
// their chunk indexes, so a gap can remain, and the record's own index does not move.
bool removeClipFromCapture(const Qorm::CaptureData &capture, int clipId)
{
    if (!Database::Util::isValidDatabaseID(capture.chunkGroupID()) || !Database::Util::isValidDatabaseID(clipId))
        return false;
    const bool removed = Database::Util::executeDeleteQuery(
        QStringLiteral("DELETE FROM velmorant.link_chunk_groups_files WHERE chunk_group_id=? AND clip_id=?"),
        gConnection, {capture.chunkGroupID(), clipId});
    if (!removed)
        qCWarning(lcLibrary) << "SQL::Capture::removeClipFromCapture - failed to remove";
    return removed;
}

// Writes only the fields marked dirty, out of project and tape, and on request raises the revision
// of each clip's asset with them. On UpdateFailed the marks stay, so the same record can be passed
// again.
Database::Util::UpdateResult updateCapture(Qorm::CaptureData &capture, bool markModified)
{
    if (!Database::Util::isValidDatabaseID(capture.captureID())) {
        qCWarning(lcLibrary) << "SQL::Capture - no chain id - can't update";
        return Database::Util::UpdateFailed;
    }
    // The placeholders are filled by position, so each assignment and its value are appended
    // together and the capture id follows last. With only the tape marked, the statement reads SET
    // tape=? WHERE ( chain_id=?) and the values are the tape, then the id.
    QStringList assignments;
    QList<QVariant> values;
    if (capture.isDirty(Qorm::CaptureProject)) {
        assignments << QStringLiteral("project=?");
        values << capture.project();
    }
    if (capture.isDirty(Qorm::CaptureTape)) {
        assignments << QStringLiteral("tape=?");
        values << capture.tape();
    }
    if (assignments.isEmpty()) {
        qCDebug(lcLibrary) << "SQL::Capture - nothing to update";
        return Database::Util::Unchanged;
    }
    // An UPDATE on a missing row is no SQL error, it just matches nothing. This check makes that
    // case UpdateFailed.
    if (!rowExists(QStringLiteral("chains"), QStringLiteral("chain_id"), capture.captureID())) {
        qCWarning(lcLibrary) << "SQL::Capture - no such chain - can't update:" << capture.captureID();
        return Database::Util::UpdateFailed;
    }
    values << capture.captureID();

    // The clips' revisions say that the capture changed: both are written or neither.
    Database::Transaction transaction(gConnection);
    Database::Util::UpdateResult result = Database::Util::UpdateFailed;
    if (transaction.isValid()) {
        result = Database::Util::executeUpdateQuery(QStringLiteral("UPDATE velmorant.chains SET %1 WHERE ( chain_id=?)")
                                                        .arg(assignments.join(QStringLiteral(", "))),
            gConnection, values);
        // Revisions are raised only when the row really changed; an Unchanged result leaves the
        // assets alone. captureModified opens its own transaction inside this one, and its failure
        // turns the whole update into a failure, so the commit below is skipped.
        if (result == Database::Util::Updated && markModified && !captureModified(capture.captureID()))
            result = Database::Util::UpdateFailed;
        if (result != Database::Util::UpdateFailed && !transaction.commit())
            result = Database::Util::UpdateFailed;
    }
    if (result == Database::Util::UpdateFailed) {
        qCWarning(lcLibrary) << "SQL::Capture - update failed";
        return result;
    }
    // Reached for Unchanged as well as Updated: in both cases the row holds the record's values.
    capture.clearDirty();
    return result;
}

// The careful form of deletion: refuses while the capture's group still has clips, then hands over
// to deleteCaptureIgnoringClips. A capture without a group id skips the clip check, but is still
// kept there if any group is linked to it.
bool deleteCapture(const Qorm::CaptureData &capture)
{
    if (Database::Util::isValidDatabaseID(capture.chunkGroupID())) {
        const int count = querySingleInt(QStringLiteral("SELECT COUNT(*) FROM velmorant.link_chunk_groups_files WHERE "
                                                        "chunk_group_id = ?"),
            gConnection, {capture.chunkGroupID()});
        // Compared with 0 and not with "greater than 0", so a negative count, which stands for a
        // failed query, also blocks the deletion.
        if (count != 0) {
            qCWarning(lcLibrary) << "SQL::Capture::deleteCapture - there are still" << count
                                 << "links to this Chain.  Won't remove it";
            return false;
        }
    }
    return deleteCaptureIgnoringClips(capture);
}

// Deletes the record's group with its links, then the capture itself if no other group is linked
// to it. Either id may be missing, but not both. The clips themselves are not deleted, only their
// links.
bool deleteCaptureIgnoringClips(const Qorm::CaptureData &capture)
{
    const int captureId = capture.captureID();
    const int groupId = capture.chunkGroupID();
    const bool haveGroup = Database::Util::isValidDatabaseID(groupId);
    if (!haveGroup && !Database::Util::isValidDatabaseID(captureId)) {
        qCWarning(lcLibrary) << "SQL::Capture::deleteCapture - no capture or chunk group id";
        return false;
    }
    Database::Transaction transaction(gConnection);
    if (!transaction.isValid())
        return false;
    if (haveGroup) {
        // The schema leaves no link behind a deleted group: a link that stayed would keep its
        // capture forever.
        const QList<QVariant> group = {groupId};
        if (!Database::Util::executeDeleteQuery(
                QStringLiteral("DELETE FROM velmorant.link_chunk_groups_files WHERE chunk_group_id = ?"), gConnection,
                group)
            || !Database::Util::executeDeleteQuery(
                QStringLiteral("DELETE FROM velmorant.link_chains_groups WHERE chunk_group_id = ?"), gConnection, group)
            || !Database::Util::executeDeleteQuery(
                QStringLiteral("DELETE FROM velmorant.chunk_groups WHERE chunk_group_id = ?"), gConnection, group)) {
            qCWarning(lcLibrary)
                << "SQL::Capture::deleteCapture - failed to remove chunk group from velmorant database";
            return false;
        }
    }
    // With only a group id given there is no capture row to look at, and removing the group was
    // the whole job.
    if (!Database::Util::isValidDatabaseID(captureId))
        return transaction.commit();

    const int count
        = querySingleInt(QStringLiteral("SELECT COUNT(*) FROM velmorant.link_chains_groups WHERE chain_id = ?"),
            gConnection, {captureId});
    // Without a count it is unknown whether other groups remain. Returning here skips the commit,
    // so the group deleted above is kept too.
    if (count < 0) {
        qCWarning(lcLibrary) << "SQL::Capture::deleteCapture - capture id:" << captureId
                             << "could not count its chunk groups";
        return false;
    }
    // The links of the group just deleted no longer count. For a capture with two groups, the
    // first call leaves a count of 1 and returns false though its group is gone; a second call
    // with the other group's id gets 0 and removes the capture. So false does not mean that
    // nothing was changed.
    if (count != 0) {
        qCWarning(lcLibrary) << "SQL::Capture::deleteCapture - capture id:" << captureId << "still has" << count
                             << "link(s) to chunk groups so not removing it";
        logCaptureContents(captureId);
        // The group itself is gone all the same; only the capture stays.
        transaction.commit();
        return false;
    }
    if (!Database::Util::executeDeleteQuery(
            QStringLiteral("DELETE FROM velmorant.chains WHERE chain_id = ?"), gConnection, {captureId})) {
        qCWarning(lcLibrary) << "SQL::Capture::deleteCapture - failed to remove chain from velmorant database";
        return false;
    }
    return transaction.commit();
}

// Finds a capture by its recording UUID. The result has no chunk group fields, as a capture may
// have several groups; forClip fills them for one clip.
Qorm::CaptureData getCapture(const QUuid &recordingId)
{
    if (recordingId.isNull())
        return {};
    const QList<QVariant> row = Database::Util::executeMultiColumnSelectQuery(
        QStringLiteral("SELECT chain_id,project,tape FROM velmorant.chains WHERE recording_id = ?"), gConnection, 3,
        {recordingText(recordingId)});
    // The helper's result is used only when it has all three cells; anything else means no capture
    // could be read.
    if (row.size() != 3) {
        qCWarning(lcLibrary) << "SQL::Capture::getCapture: couldn't get capture data from database:" << recordingId;
        return {};
    }
    Qorm::CaptureData capture;
    capture.setCaptureID(Database::Util::dbIdFromVariant(row.at(0)));
    capture.setProject(Database::Util::toString(row.at(1)));
    capture.setTape(Database::Util::toString(row.at(2)));
    capture.setRecordingID(recordingId);
    // The setters above are not edits by the user of the record. Clearing the marks makes a later
    // updateCapture write only what was changed after loading.
    capture.clearDirty();
    return capture;
}

Qorm::CaptureData getCapture(int captureId)
{
    if (!Database::Util::isValidDatabaseID(captureId)) {
        qCWarning(lcLibrary) << "SQL::Capture::getCapture: couldn't get capture data from database:" << captureId;
        return {};
    }
    const QList<QVariant> row = Database::Util::executeMultiColumnSelectQuery(
        QStringLiteral("SELECT project,tape,recording_id FROM velmorant.chains WHERE chain_id = ?"), gConnection, 3,
        {captureId});
    if (row.size() != 3) {
        qCWarning(lcLibrary) << "SQL::Capture::getCapture: couldn't get capture data from database:" << captureId;
        return {};
    }
    return captureFromRow(captureId, row);
}

// Builds the record from the clip upwards: its link and group first, then the group's capture,
// then that capture's row. Without a group the record is empty; if only the capture is missing,
// the group fields are still returned, with a capture id of -1 when no link was found.
Qorm::CaptureData forClip(int clipId)
{
    if (!Database::Util::isValidDatabaseID(clipId)) {
        qCWarning(lcLibrary) << "SQL::Capture::forClip: couldn't get chunk data for clip from database:" << clipId;
        return {};
    }
    const QList<QVariant> chunk = Database::Util::executeMultiColumnSelectQuery(
        QStringLiteral("SELECT link_chunk_groups_files.chunk_group_id, chunk_index, source, chunk_group_uuid FROM "
                       "velmorant.link_chunk_groups_files JOIN velmorant.chunk_groups ON "
                       "link_chunk_groups_files.chunk_group_id = chunk_groups.chunk_group_id WHERE clip_id = ?"),
        gConnection, 4, {clipId});
    if (chunk.size() != 4) {
        qCWarning(lcLibrary) << "SQL::Capture::forClip: couldn't get chunk data for clip from database:" << clipId;
        return {};
    }
    const int groupId = Database::Util::dbIdFromVariant(chunk.at(0));
    const int captureId
        = querySingleInt(QStringLiteral("SELECT chain_id FROM velmorant.link_chains_groups WHERE chunk_group_id = ?"),
            gConnection, {groupId});
    if (captureId == -1)
        qCWarning(lcLibrary) << "SQL::Capture::forClip: couldn't get chain id for file from database:" << groupId;

    Qorm::CaptureData capture;
    capture.setCaptureID(captureId);
    capture.setChunkGroupID(groupId);
    capture.setChunkGroupIndex(chunk.at(1).toInt());
    capture.setSource(Database::Util::toString(chunk.at(2)));
    capture.setChunkGroupUUID(QUuid(Database::Util::toString(chunk.at(3))));
    if (captureId != -1) {
        const QList<QVariant> row = Database::Util::executeMultiColumnSelectQuery(
            QStringLiteral("SELECT project,tape,recording_id FROM velmorant.chains WHERE chain_id = ?"), gConnection, 3,
            {captureId});
        if (row.size() == 3) {
            // Read into a separate record and copied field by field, because assigning it whole
            // would overwrite the group id, index, source and UUID set above.
            const Qorm::CaptureData chain = captureFromRow(captureId, row);
            capture.setProject(chain.project());
            capture.setTape(chain.tape());
            capture.setRecordingID(chain.recordingID());
        } else {
            qCWarning(lcLibrary) << "SQL::Capture::forClip: couldn't get chain meta data for file from database:"
                                 << captureId;
        }
    }
    capture.clearDirty();
    return capture;
}

QList<int> captureGroups(int captureId)
{
    if (!Database::Util::isValidDatabaseID(captureId))
        return {};
    return queryIntList(
        QStringLiteral("SELECT chunk_group_id FROM velmorant.link_chains_groups WHERE chain_id = ? ORDER BY "
                       "chunk_group_id"),
        gConnection, {captureId});
}

// Lists each clip of all the capture's groups once, placed by its lowest chunk index, with the
// clip id deciding ties. If clip 7 is linked at 0 and 3, clip 4 at 0 and clip 5 at 1, the result
// is 4, 7, 5.
QList<int> clipIDsInCapture(int captureId)
{
    if (!Database::Util::isValidDatabaseID(captureId))
        return {};
    // Ordered, so that the first and the last clip are the capture's first and last.
    return clipIDs(QStringLiteral("SELECT clip_id FROM velmorant.link_chunk_groups_files JOIN "
                                  "velmorant.link_chains_groups ON link_chains_groups.chunk_group_id = "
                                  "link_chunk_groups_files.chunk_group_id WHERE link_chains_groups.chain_id = ? "
                                  "GROUP BY clip_id ORDER BY MIN(chunk_index), clip_id"),
        {captureId});
}

// Unlike clipIDsInCapture this does not group by clip, so a clip linked twice to the group appears
// twice, once for each position.
QList<int> clipIDsInCaptureGroup(int chunkGroupId)
{
    return clipIDs(QStringLiteral("SELECT clip_id FROM velmorant.link_chunk_groups_files WHERE chunk_group_id = ? "
                                  "ORDER BY chunk_index, clip_id"),
        {chunkGroupId});
}

// Looks at one position across all groups of the capture, so it can return several clips, for
// example one from each group. DISTINCT keeps a clip linked there by two groups from appearing
// twice.
QList<int> clipIDsInCaptureAtChunkIndex(int captureId, int chunkIndex)
{
    if (!Database::Util::isValidDatabaseID(captureId) || chunkIndex == -1)
        return {};
    return clipIDs(QStringLiteral("SELECT DISTINCT clip_id FROM velmorant.link_chunk_groups_files JOIN "
                                  "velmorant.link_chains_groups ON link_chains_groups.chunk_group_id = "
                                  "link_chunk_groups_files.chunk_group_id WHERE link_chains_groups.chain_id = ? AND "
                                  "chunk_index = ? ORDER BY clip_id"),
        {captureId, chunkIndex});
}

// The group id must be set but does not narrow the search: clips at the same index in all the
// capture's groups are returned, those of the record's own group included.
QList<int> clipIDsInSameCaptureGroupPosition(const Qorm::CaptureData &capture)
{
    if (capture.captureID() == -1 || capture.chunkGroupID() == -1 || capture.chunkGroupIndex() == -1)
        return {};
    return clipIDsInCaptureAtChunkIndex(capture.captureID(), capture.chunkGroupIndex());
}

// Expects the cells in the order project, tape, recording_id. The SELECT in getCapture by UUID
// also gives three cells, but starts with chain_id; the size check cannot tell the two apart, so
// such a row must not be passed here.
Qorm::CaptureData captureFromRow(int captureId, const QList<QVariant> &row)
{
    Qorm::CaptureData capture;
    if (row.size() != 3)
        return capture;
    capture.setCaptureID(captureId);
    capture.setProject(Database::Util::toString(row.at(0)));
    capture.setTape(Database::Util::toString(row.at(1)));
    capture.setRecordingID(QUuid(Database::Util::toString(row.at(2))));
    capture.clearDirty();
    return capture;
}

// The cell order is chunk_group_id, chunk_group_uuid, source and has to match the SELECT in
// getChunkGroup. A row of another size, such as the empty one of a failed lookup, gives a default
// record.
Qorm::ChunkGroupData chunkGroupFromRow(const QList<QVariant> &row)
{
    Qorm::ChunkGroupData group;
    if (row.size() != 3)
        return group;
    group.setChunkGroupID(row.at(0).toInt());
    group.setUuid(QUuid(Database::Util::toString(row.at(1))));
    group.setSource(Database::Util::toString(row.at(2)));
    return group;
}

// Shared by the two overloads below. The flag picks the column, and the single value must suit it:
// the number for the id, the stripped text for the UUID.
Qorm::ChunkGroupData getChunkGroup(bool byUuid, const QList<QVariant> &values)
{
    const QString statement
        = QStringLiteral("SELECT chunk_group_id, chunk_group_uuid, source FROM velmorant.chunk_groups WHERE ")
        + (byUuid ? QStringLiteral("chunk_group_uuid = ?") : QStringLiteral("chunk_group_id = ?"));
    return chunkGroupFromRow(Database::Util::executeMultiColumnSelectQuery(statement, gConnection, 3, values));
}

Qorm::ChunkGroupData getChunkGroup(const int &chunkGroupId)
{
    if (!Database::Util::isValidDatabaseID(chunkGroupId))
        return {};
    return getChunkGroup(false, {chunkGroupId});
}

Qorm::ChunkGroupData getChunkGroup(const QUuid &uuid)
{
    if (uuid.isNull())
        return {};
    // Must be the same text form that createCaptureGroup stores, as the column is compared as
    // text.
    return getChunkGroup(true, {uuidToStrippedString(uuid)});
}

// A lighter lookup than getCapture when only the id is needed; -1 for a null UUID or when no
// capture has it.
int databaseIdFromUuid(const QUuid &recordingId)
{
    if (recordingId.isNull())
        return -1;
    return querySingleInt(QStringLiteral("SELECT chain_id FROM velmorant.chains WHERE recording_id=?"), gConnection,
        {recordingText(recordingId)});
}

QString getCaptureTape(int captureId)
{
    if (!Database::Util::isValidDatabaseID(captureId))
        return {};
    return querySingleString(
        QStringLiteral("SELECT tape FROM velmorant.chains WHERE chain_id = ?"), gConnection, {captureId});
}

// The capture starts where its clip at chunk index 0 starts. If several groups have a clip there,
// the one with the lowest clip id is used, since the list is ordered by id. Without such a clip
// the result is a default Timecode.
Media::Timecode timecodeStart(int captureId)
{
    if (!Database::Util::isValidDatabaseID(captureId))
        return Media::Timecode();
    const QList<int> clips = clipIDsInCaptureAtChunkIndex(captureId, 0);
    if (clips.isEmpty() || clips.first() < 1)
        return Media::Timecode();
    return SQL::VideoEssence::timecodeStart(clips.first());
}

// Raises the revision of the asset behind each clip of the capture. An invalid id or a capture
// without clips gives true, as there is nothing to raise; false would make updateCapture give up
// its own write.
bool captureModified(int captureId)
{
    if (!Database::Util::isValidDatabaseID(captureId))
        return true;
    const QList<int> clips = clipIDsInCapture(captureId);
    if (clips.isEmpty())
        return true;
    // All of the capture's clips show the change, or none does.
    Database::Transaction transaction(gConnection);
    if (!transaction.isValid())
        return false;
    for (const int clip : clips) {
        const int asset = SQL::Asset::idForClip(clip);
        // A clip without an asset is passed over and does not stop the rest. updateRevision
        // returns a positive revision or -1, so a negative value means this asset was not raised,
        // and leaving before the commit takes back those raised earlier in the loop.
        if (Database::Util::isValidDatabaseID(asset) && SQL::Asset::updateRevision(asset) < 0) {
            qCWarning(lcLibrary) << "SQL::Capture::captureModified - failed to raise the revision of asset:" << asset;
            return false;
        }
    }
    return transaction.commit();
}

} // namespace SQL::Capture
