#pragma once

#include "database/core/DatabaseUtil.h"
#include "records/base/OwnerData.h"
#include "records/projects/FolderData.h"
#include "records/projects/ProjectClipEntryData.h"
#include "records/projects/ProjectData.h"
#include "records/projects/ProjectEntryData.h"
#include "records/searchfields/SearchVocabulary.h"

#include <QFlags>
#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>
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

// What the sequence tables read of the projects.

// -1 for a null value or one that is not a signed or unsigned integer.
int idFromValue(const QVariant &value);
// The user of that id with its name; the empty owner for an id of 0 or less (no statement).
Qorm::OwnerData owner(int userId);
// The distinct projects whose items hold the sequence; empty for an id of 0 or less (no
// statement) or a failed query.
QList<int> projectIDsForSequence(int sequenceId);

// ---- Projects, their members and their folders ----------------------------------------------
//
// qorm_bins.projects with its user and group links (link_project_members) and the folders of
// qorm_bins.user_folders. Writes of several statements are one transaction: a failed step
// rolls back the whole write, the result says so, and a record's dirty marks stay. Ids of 0 or
// less, and records naming rows that do not exist, are refused with a warning before any write.

// Deletion state of the projects that projects() lists; any other value lists all.
enum GettingType : int { AllProjects = 0, NotDeletedProjects = 1, DeletedProjects = 2 };
// The lookup column of getProject.
enum By : int { ByID = 0, ByUuid = 1, ByName = 2 };
// Membership options of a project read: the users that reach the project through its enabled
// groups (inherited), and those users also in members and editors (with InheritedUsers only).
enum MembershipOption : int { InheritedUsers = 1, InheritedInMembers = 2 };

// NULL for -1; every other id, 0 included, as the integer.
QVariant valueFromID(int id);
// The link_project_items column of an entry kind; a null text (with a warning) for kinds that
// have none (capture, folder, shared resource, unknown).
QString fieldNameForProjectEntryType(Qorm::ProjectEntryType type);
// Stamps the project's last_modified_date with now (UTC); false when the statement failed.
bool updateLastModifiedDate(int projectId);

// One row of the 11 project columns; the empty record for any other number of values.
Qorm::ProjectData projectFromDbValues(const QList<QVariant> &row, bool withCounts, int membership);
// In the database's order, without counts.
QList<Qorm::ProjectData> projects(GettingType type, int membership);
// The empty record when no row matches or by is not one of By.
Qorm::ProjectData getProject(By by, const QList<QVariant> &values, bool withCounts, int membership);
Qorm::ProjectData getProject(int projectId, bool withCounts, int membership);
Qorm::ProjectData getProject(const QUuid &uuid, int membership);
Qorm::ProjectData getProject(const QString &name, int membership);
// -1 when there is none.
int projectDatabaseIdFromUuid(const QUuid &uuid);
int getProjectID(const QString &name);
// A null text or UUID for an invalid id or no row.
QString getProjectName(int projectId);
QUuid getProjectUuid(int projectId);
// Every distinct name, deleted projects included.
QStringList getProjectNames();

// Entry rows of one kind; -1 for an invalid id (no statement) or a failed query.
int clipsInProject(int projectId);
int sequencesInProject(int projectId);
int imagesInProject(int projectId);
int filesInProject(int projectId);

// User and group names linked to the project; editors are among the members.
QStringList projectMembers(int projectId);
QStringList projectUserGroupMembers(int projectId);
QStringList projectEditors(int projectId);
QStringList projectUserGroupEditors(int projectId);

// Row, user links, group links and vendor data in one transaction; names that match no user or
// group are left out with a warning. True when all of it was committed; otherwise nothing is
// stored and the record keeps no id.
bool createProject(Qorm::ProjectData &project);
// The dirty fields, links and vendor data in one transaction; failed (marks kept) when any step
// failed, unchanged when nothing changed.
Database::Util::UpdateResult updateProject(Qorm::ProjectData &project);

// Folders.
QString getUserFolderColumnNames(bool withFolderId, bool withProjectId);
// NULL when the folder holds no JSON data, else its compact JSON text.
QVariant getJSONDataForDatabase(const Qorm::FolderData &folder);
int folderDatabaseIdFromUuid(const QUuid &uuid);
// Refused (false, nothing written) for a record that has an id already, a project id other than
// -1 without a row, or a parent without a row or in another project.
bool createFolder(Qorm::FolderData &folder);
// Rename, move, JSON data, sync method and vendor data in one transaction.
Database::Util::UpdateResult updateFolder(Qorm::FolderData &folder);
Database::Util::UpdateResult renameFolder(Qorm::FolderData folder);
// Refused (failed, nothing written) for a parent that is the folder itself, lies in its
// subtree, has no row or lies in another project than the record's.
Database::Util::UpdateResult moveFolder(Qorm::FolderData folder);
// Sets the project of every folder below parent; visited gains each folder reached.
Database::Util::UpdateResult moveFoldersRecursively(int parentFolderId, int projectId, QList<int> &visited);
bool removeFolder(int folderId, int projectId);
bool removeFolder(const Qorm::FolderData &folder);

// Folder lookups.
// A row of the seven folder columns (getUserFolderColumnNames(true, true)), or of the six without
// project_id when projectId is given (not -1); ids that are NULL or no integer read as -1, JSON
// text that does not parse as an invalid value. No dirty marks; an empty record for any other
// number of values.
Qorm::FolderData folderFromDbValues(const QList<QVariant> &row, int projectId = -1);
Qorm::FolderData getFolder(bool byUuid, const QList<QVariant> &values);
Qorm::FolderData getFolder(int folderId);
Qorm::FolderData getFolder(const QUuid &uuid);
// Parent above 0: its children; -1: the top level; 0: every folder of the project.
QList<Qorm::FolderData> projectFoldersFilteredByFolder(int projectId, int parentFolderId);
void fillInChildItemCount(Qorm::FolderData &folder);
void fillInChildItemCount(QList<Qorm::FolderData> &folders);
// Parent 0 or less: the top level.
Qorm::FolderData findFolderWithParent(int projectId, int parentFolderId, const QString &name);
Qorm::FolderData findOrCreateFolderWithParent(int projectId, int parentFolderId, const QString &name, bool &created);
// Path parts split at "/", empty parts dropped.
Qorm::FolderData findFolderInProject(int projectId, const QString &path);
Qorm::FolderData createFolderInProject(int projectId, const QString &path, bool &created);
// Folder 0 or less: the top level of the project.
Database::Util::UpdateResult moveEntryToFolder(int entryId, int projectId, int folderId);

// ---- end of projects, members and folders ----------------------------------------------------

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
// The project whose row carries the asset; -1 when none.
int projectIdForAssetId(int assetId);
// The first project holding the sequence, with its inherited members and editors; empty when
// none does.
Qorm::ProjectData getProjectForSequence(int sequenceId);
// What ensureProjectExists and ensureFolderExists did.
enum EnsureResult { EnsureFailed = 0, EnsureCreated = 1, EnsureExisted = 2 };
// The stored project of the record's name replaces the record unless it is read-only to the
// record's owner (failed, record unchanged); without one the record is created.
int ensureProjectExists(Qorm::ProjectData &project);
// The folder of the record's name below its parent, found or made, replaces the record.
int ensureFolderExists(Qorm::FolderData &folder);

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
