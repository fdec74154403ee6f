#pragma once

#include "database/core/DatabaseUtil.h"
#include "interchange/searchfields/SearchVocabulary.h"
#include "records/projects/ProjectClipEntryData.h"
#include "records/projects/ProjectData.h"
#include "records/projects/ProjectEntryData.h"

#include <QFlags>
#include <QList>
#include <QMap>
#include <QString>
#include <QUuid>
#include <QVariant>

namespace Qorm {
class ClipData;
class FileData;
class ImageEssenceData;
} // namespace Qorm

namespace SQL::Projects {

// The entry rows of a project in qorm_bins.link_project_items, whatever their kind; -1 for an
// invalid project id (no statement runs) or a failed query.
int itemsInProject(int projectId);

// ---- Project entries (qorm_bins.link_project_items) ----
// Ids are -1 for none. Folder arguments of the listings: above 0 a folder, -1 the top level of
// the project, 0 the whole project. Every write that succeeds stamps its project as modified in
// the same transaction; a write that fails changes nothing.

// The entry of a row of the eleven entry columns; a short row reads its missing cells as NULL.
// A sequence entry gets the sequence's owner and a clip entry its clip id, one statement each.
Qorm::ProjectEntryData projectEntryFromValues(const QList<QVariant> &row);
// The same without the owner and clip lookups: no statement runs.
Qorm::ProjectEntryData projectEntryFromRow(const QList<QVariant> &row);
// The clip a project clip shows; -1 when there is none.
int getClipIDFromProjectClipEntry(int projectClipId);

// Item entries of the project (or folder level), then its folders as folder entries.
QList<Qorm::ProjectEntryData> getEntriesForProject(int projectId);
QList<Qorm::ProjectEntryData> getEntriesForProjectFilteredByFolder(int projectId, int folderId);
QList<Qorm::ProjectEntryData> getFolderEntriesForProject(int projectId);
QList<Qorm::ProjectEntryData> getFolderEntriesForProjectFilteredByFolder(int projectId, int folderId);
// Ids of the entries of the requested groups; SEARCH_ALL_FIELDS (exactly) is every entry.
QList<int> getEntryIDsForProject(int projectId, QFlags<Search::Group> groups);
QList<int> getEntryIDsForProjectFolder(int projectId, int folderId, QFlags<Search::Group> groups);

// One entry; the empty record when there is none or the argument is no id.
Qorm::ProjectEntryData getProjectEntry(const QUuid &uuid);
Qorm::ProjectEntryData getProjectEntry(int entryId);
// The entry holding an item in a folder (-1 the top level); the clip form takes a clip of
// velmorant.clips and finds it through its project clips.
Qorm::ProjectEntryData getProjectEntryForImageInFolder(int projectId, int folderId, int imageId);
Qorm::ProjectEntryData getProjectEntryForFileInFolder(int projectId, int folderId, int fileId);
Qorm::ProjectEntryData getProjectEntryForLogEntryInFolder(int projectId, int folderId, int logEntryId);
Qorm::ProjectEntryData getProjectEntryForCaptureInFolder(int projectId, int folderId, int captureId);
Qorm::ProjectEntryData getProjectEntryForSharedResourceInFolder(int projectId, int folderId, int resourceId);
Qorm::ProjectEntryData getProjectEntryForSequenceInFolder(int projectId, int folderId, int sequenceId);
Qorm::ProjectEntryData getProjectEntryForClipInFolder(int projectId, int folderId, int clipId);
bool isClipInFolder(int projectId, int folderId, int clipId);

// Stores a new entry: the record receives its id (and a UUID when it had none). Refused, nothing
// written, for a kind that cannot be stored or a project, folder or project clip without a row.
bool createProjectEntry(Qorm::ProjectEntryData &entry);
// Rewrites the stored row of the record: its item column, project, folder and shared resource;
// the item columns of other kinds are cleared. Refused (failed) for an entry without a row.
Database::Util::UpdateResult updateProjectEntry(Qorm::ProjectEntryData &entry);
// A project id of 0 or less is looked up from the entry. False for an entry without a row.
bool deleteProjectEntry(int entryId, int projectId);
bool deleteProjectEntry(const Qorm::ProjectEntryData &entry);
int getProjectIdByProjectItemId(int entryId);

// ---- Project entry lookups ----
// The folder of the stored row; -1 for the top level, no row or failure.
int folderForEntry(const Qorm::ProjectEntryData &entry);
// The projects holding the item; empty for a kind without an item column.
QList<int> getItemProjectID(Qorm::ProjectEntryType type, int itemId);
// The one project holding the sequence; -1 (with a warning) unless exactly one does.
int projectIDForSequence(int sequenceId);
// The first project holding the sequence; -1 when none.
int getProjectIDForSequence(int sequenceId);
int sequenceIDForProjectEntry(int entryId);
QList<int> getItemProjectEntryID(int projectId, Qorm::ProjectEntryType type, int itemId);
// Entries of the record's project holding its item; a clip entry counts by clip, so two
// project clips of one clip both count. -1 on failure.
int itemRefCount(const Qorm::ProjectEntryData &entry);
// itemColumn is one of the item columns ("sequence_id", "capture_id", "project_clip_id",
// "logging_id", "file_id", "image_id", "shared_resource_id"); any other gives nothing.
QList<int> getAllOccurrencesOfItemInProject(int projectId, const QString &itemColumn, int itemId);
QList<int> getAllOccurrencesOfImageInProject(int projectId, int imageId);
QList<int> getAllOccurrencesOfFileInProject(int projectId, int fileId);
QList<int> getAllOccurrencesOfSequenceInProject(int projectId, int sequenceId);
QList<int> getAllOccurrencesOfClipInProject(int projectId, int clipId);
// Entries of every project holding the clip (through its project clips), image or file.
QList<Qorm::ProjectEntryData> getProjectEntries(const Qorm::ClipData &clip);
QList<Qorm::ProjectEntryData> getProjectEntries(const Qorm::ImageEssenceData &image);
QList<Qorm::ProjectEntryData> getProjectEntries(const Qorm::FileData &file);

// ---- Project clips (qorm_bins.project_clips) ----
// Stores a new project clip: the record receives its id (and a UUID when it had none).
bool createProjectClipEntry(Qorm::ProjectClipEntryData &entry);
// The project clip of a row (clip_id, name, thumbnail, timecode_start, timecode_end,
// project_clip_uuid, multicam_offset_data) without its subclip flag; no statement runs. The
// empty record for another number of cells or a clip id of 0 or less.
Qorm::ProjectClipEntryData projectClipEntryFromRow(int projectClipId, const QList<QVariant> &row);
// The empty record for an id of 0 or less or without a row.
Qorm::ProjectClipEntryData getProjectClipEntry(int projectClipId);
// Writes the marked fields but the clip id, and stamps the first project holding the clip.
Database::Util::UpdateResult updateProjectClipEntry(Qorm::ProjectClipEntryData &entry);
// Entries naming the project clip are left in place. False for an id without a row.
bool deleteProjectClipEntry(int projectClipId);
QList<int> getProjectClipIDsForClipID(int clipId);
QString projectClipEntryFieldName(int field);
QVariant projectClipEntryFieldValue(const Qorm::ProjectClipEntryData &entry, int field);

// ---- Project deletion and restore ----
// Marks the project deleted, or removes its row (and its vendor data) permanently. False for a
// project without a row.
bool deleteProject(int projectId, bool permanently);
bool deleteProject(const Qorm::ProjectData &project, bool permanently);
// Clears the deletion mark. False for a project without a row.
bool restoreProject(int projectId);
// Removes the project's project clips and sequences in one transaction; the first failure
// rolls everything back.
bool deleteContentsOfProject(int projectId);
// False, with the reason and details of the first locked sequence, while a sequence of the
// project has an owner.
bool isValidProjectToDelete(const Qorm::ProjectData &project, QString &reason, QMap<QString, QVariant> &details);

} // namespace SQL::Projects
