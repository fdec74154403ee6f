#pragma once

#include "database/core/DatabaseUtil.h"
#include "records/projects/FolderData.h"
#include "records/projects/ProjectData.h"
#include "records/projects/ProjectEntryData.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QUuid>
#include <QVariant>

namespace SQL::Projects {

// The entry rows of a project in qorm_bins.link_project_items, whatever their kind; -1 for an
// invalid project id (no statement runs) or a failed query.
int itemsInProject(int projectId);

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

} // namespace SQL::Projects
