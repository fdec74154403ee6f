#pragma once

#include "database/core/DatabaseUtil.h"
#include "media/core/Timecode.h"
#include "records/assets/CaptureData.h"

#include <QList>
#include <QString>
#include <QUuid>
#include <QVariant>

// The capture tables of the asset database: a capture is a row of velmorant.chains (its id is
// chain_id wherever a table names a capture), it owns chunk groups (velmorant.chunk_groups, through
// velmorant.link_chains_groups), and each group owns its clips at a chunk index
// (velmorant.link_chunk_groups_files). Every operation runs on the calling thread's connection and
// keeps nothing between calls; the operations that load clips or read the AAF links are in
// database/clips/CaptureTables.h.
namespace SQL::Capture {

// Inserts the capture with project, tape and recording UUID (in braces; a null one is replaced by a
// new random UUID, kept on the record). True with the new id set and the marks cleared; false
// with the id at -1 and the marks kept when the insert failed.
bool createCapture(Qorm::CaptureData &capture);
// Inserts the chunk group with its source and UUID (without braces; a null one is replaced by a
// new random UUID). On success the record takes the new id and the UUID; on failure it is unchanged.
bool createCaptureGroup(Qorm::ChunkGroupData &group);
// A new chunk group of the stored capture, with that source and the capture's chunk-group UUID (a
// new random one when null), linked to the capture, both or neither: a copy of the capture with
// the group's id and UUID and chunk index -1, ready for addClipToCapture with the index advanced.
// Empty for a capture id of 0 or less, a capture without row or a failed write.
Qorm::CaptureData createCaptureGroup(const Qorm::CaptureData &capture, const QString &source);
// As above with the capture's own source.
Qorm::CaptureData createCaptureGroup(const Qorm::CaptureData &capture);
// Links a stored chunk group to a stored capture; false for ids of 0 or less, ids without row or a
// failed insert.
bool linkCaptureGroup(int captureId, int chunkGroupId);
// Links the clip to the record's chunk group at the record's chunk index, plus one when advance is
// set, and sets that index on the record. False, with the record unchanged, for ids of 0 or less, a
// chunk group or clip without row or a failed insert.
bool addClipToCapture(Qorm::CaptureData &capture, int clipId, bool advance);
// Unlinks the clip from the record's chunk group; the other clips keep their indexes. False for ids
// of 0 or less (no statement) or a failed delete.
bool removeClipFromCapture(const Qorm::CaptureData &capture, int clipId);
// Writes the marked project and tape (the recording UUID is never rewritten). With
// markModified, an update also raises the revisions of the capture's clip assets, in the same
// transaction: a raise that fails undoes the update. Failed, with the marks kept, for a capture id
// of 0 or less or without row and for any failed write; unchanged when nothing is marked to write
// (marks kept) or the row already held the values (marks cleared).
Database::Util::UpdateResult updateCapture(Qorm::CaptureData &capture, bool markModified);
// Deletes the record's chunk group and, when the capture has no other chunk group, the capture.
// Refuses (false, nothing deleted) while any clip is still linked to the group or the count fails.
bool deleteCapture(const Qorm::CaptureData &capture);
// As deleteCapture without counting the group's clips: deletes the chunk group with every link row
// that names it, then the capture when no chunk group is left. False when the capture keeps other
// chunk groups (the group's deletion stays), for a record with neither a capture nor a chunk group
// id and for any failed statement (nothing deleted).
bool deleteCaptureIgnoringClips(const Qorm::CaptureData &capture);

// The stored capture with that recording UUID (compared in braces); project, tape and recording
// ID set, the chunk-group fields unset. Empty for a null UUID or no row.
Qorm::CaptureData getCapture(const QUuid &recordingId);
// The stored capture with that id; empty for an id of 0 or less (no statement) or no row.
Qorm::CaptureData getCapture(int captureId);
// The capture of the clip with the clip's chunk group and chunk index; empty for a clip id of 0 or
// less or a clip in no chunk group. A group linked to no capture gives capture id -1.
Qorm::CaptureData forClip(int clipId);
// The chunk-group ids of the capture, in id order; empty for an id of 0 or less.
QList<int> captureGroups(int captureId);

// The distinct clips linked to the chunk groups of the capture, by chunk index and then clip id; a
// clip in several groups stands at its lowest index. Empty for an id of 0 or less, when there are
// none or the query fails.
QList<int> clipIDsInCapture(int captureId);
// The clips of one chunk group, by chunk index and then clip id; empty when there are none or the
// query fails.
QList<int> clipIDsInCaptureGroup(int chunkGroupId);
// The distinct clips of the capture at that chunk index over all its chunk groups, by clip id;
// empty for a capture id of 0 or less or a chunk index of -1, when there are none or the query
// fails.
QList<int> clipIDsInCaptureAtChunkIndex(int captureId, int chunkIndex);
// The capture's clips at the record's chunk index, the record's own clip included, by clip id;
// empty without a statement when the capture id, chunk-group id or chunk index is -1.
QList<int> clipIDsInSameCaptureGroupPosition(const Qorm::CaptureData &capture);

// The chunk group found by UUID (the value is the UUID without braces) or else by id; empty when
// there is none.
Qorm::ChunkGroupData getChunkGroup(bool byUuid, const QList<QVariant> &values);
// Empty for an id of 0 or less.
Qorm::ChunkGroupData getChunkGroup(const int &chunkGroupId);
// Empty for a null UUID.
Qorm::ChunkGroupData getChunkGroup(const QUuid &uuid);
// The readers of stored rows, which any client may write: a capture from project, tape and
// recording id, and a chunk group from id, UUID and source. A text that is no UUID reads as the
// null UUID; a row of another length gives the empty record.
Qorm::CaptureData captureFromRow(int captureId, const QList<QVariant> &row);
Qorm::ChunkGroupData chunkGroupFromRow(const QList<QVariant> &row);

// The id of the capture with that recording UUID (compared in braces); -1 when none or for a null
// UUID.
int databaseIdFromUuid(const QUuid &recordingId);
// The capture's tape; a null text for an id of 0 or less or no row.
QString getCaptureTape(int captureId);

// The start timecode of the capture: that of the video essence of its first clip at chunk index
// 0; a null timecode for an id that is not a valid database id or a capture without such a clip.
Media::Timecode timecodeStart(int captureId);

// Raises the revisions of the assets of the capture's clips, after its log entries or markers
// changed, all or none: false when a raise fails. An invalid capture id finds no clips and changes
// nothing.
bool captureModified(int captureId);

} // namespace SQL::Capture
