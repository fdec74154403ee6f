#pragma once

#include "records/assets/LocationData.h"

#include <QDateTime>
#include <QList>
#include <QString>

// The places where files lie in media spaces (velmorant.media_space_locations: a space, a user
// name, a folder relative to the space's root and a file name), their locks and the archive
// locations that tie files and backups to them. Relative paths are split into folder and file
// name by FileUtils::splitPath; a null user name is the empty text. Ids of 0 or less, and ids
// with no row where a write names them, are refused with a warning before any statement.
namespace SQL::Location {

// The location's id, -1 when there is none.
int findLocation(int mediaSpaceId, const QString &userName, const QString &filePath);
// The file online at that location, -1 when none is.
int findFile(int mediaSpaceId, const QString &userName, const QString &filePath);
// The location's id, inserted when new; -1 on failure, for a space with no row or an empty
// file name.
int findOrAdd(int mediaSpaceId, const QString &userName, const QString &filePath);
// A location of any user with that folder and file name, ignoring letter case; an empty folder
// matches only the space's root.
int findFromPathAndFile(const int &mediaSpaceId, const QString &path, const QString &fileName);
// The file's online locations in the space.
QList<int> findLocations(const int &mediaSpaceId, const int &fileId);
bool updatePathAndFile(const int &locationId, const QString &path, const QString &fileName);
// Does not look whether the location is in use: ask isInUse first.
bool deleteLocation(int locationId);
// Whether an online, gone or archive file location names it. A count that fails counts as use,
// so that a caller never deletes a location it could not check.
bool isInUse(int locationId);

// Locks until the time, or moves a lock's end later; a lock asked for an earlier time keeps
// the stored one. Times are stored in UTC.
bool lock(int locationId, const QDateTime &until);
// Whether a lock row exists (its time is not compared with now); the end time, in UTC, goes to
// until when given.
bool isLocked(int locationId, QDateTime *until = nullptr);
// Writes the record's lock state when its lock field is marked, clearing the mark once written;
// false when the write failed.
bool updateLocation(Qorm::LocationData &location);

// The file, backup and location tied as an archive location, in one transaction.
bool addArchiveLocation(int fileId, int backupId, int locationId);
bool haveArchiveLocation(int fileId);
// Moves every archive location of the old file to the new one.
bool relinkArchiveLocation(int oldFileId, int newFileId);

} // namespace SQL::Location
