#pragma once

#include "database/core/QueryHelpers.h"
#include "records/assets/BackupLocationData.h"

#include <QDateTime>
#include <QList>
#include <QMap>
#include <QPair>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <functional>

// The archive's bookkeeping tables: which files have copies (backups) on the archive's disks or
// tapes, under which backup tag, at which backup path, and on which tapes. Every function runs
// on the calling thread's connection. Ids of 0 or less, and records naming a file or backup
// that has no row, are refused with a warning before any write.
namespace SQL::Keb {

// "disk", "tape", or "unknown" for any other type.
QString typeToString(Qorm::BackupType type);
// Exact texts only: "Disk" reads as unknown.
Qorm::BackupType stringToType(const QString &text);

// Whether a row with the record's type, file, tag and path exists; resolving the tag stores a
// tag that is new.
bool haveBackupLocation(const Qorm::BackupLocationData &backup);
// The new backup id, -1 on failure. Tape backups get their tapes linked, new tape names added.
int addBackupLocation(const Qorm::BackupLocationData &backup);
// Rewrites the stored backup named by the record's backup id, its old tag (when no other backup
// names it) and its tape links in one transaction: a failure leaves the backup as it was.
bool updateBackupLocation(const Qorm::BackupLocationData &backup);
// Moves every backup of the old file to the new one.
bool relinkBackupLocation(int oldFileId, int newFileId);

QStringList getTapes(int backupId);
// Invalid (backup id -1) when there is no such backup.
Qorm::BackupLocationData getBackupLocation(int backupId);
// Ordinary copies first, copies of hard-linked files (under "/QuickTime/.essence/") second.
QPair<QList<Qorm::BackupLocationData>, QList<Qorm::BackupLocationData>> getBackupsIncludingHardlinks(int fileId);
QList<Qorm::BackupLocationData> getBackups(int fileId);
// -1 on failure.
int countBackupLocations(int fileId);
bool hasBackupLocation(int fileId);
bool hasDiskBackupLocation(int fileId);

bool removeBackup(int backupId);
// All or none: the batches run in one transaction. An empty list fails.
bool removeBackups(const QList<int> &backupIds);

struct BackupIDFileID
{
    int backupID = -1;
    int fileID = -1;
    bool isValid() const { return backupID > 0 && fileID > 0; }
};

BackupIDFileID getBackupAndFileID(int tagId, const QString &path);
bool removeBackupFromSpace(int tagId, const QString &path);
QList<int> fileIDsFromBackups(const QList<int> &backupIds);
QList<int> fileIDsFromBackupSpaces(const QStringList &paths);
QList<int> fileIDsFromBackupTag(const QString &tag);

// These four go to the tag table directly, past the tag cache.
bool isValidBackupTag(const QString &tag);
// -1 when the tag is not stored.
int backupTagID(const QString &tag);
bool modifyBackupTagDate(const QString &tag, const QDateTime &date);
// Deletes the tag only when no backup names it any more (checked in the same transaction);
// a tag still in use stays and the answer is true.
bool removeBackupTag(const QString &tag);

// The tag of the file's first backup; empty when there is none.
QString backupTagIDForFileID(int fileId);

// One file's hash and archive backups.
struct QormBackupInfo
{
    int fileID = -1;
    QString hash;
    QList<Qorm::BackupLocationData> backups;

    // {"file_id", "hash", "backups"}, each backup in its own JSON form.
    QVariant toJSON() const;
};

// For every given file that has a hash or a backup: its hash and its backups, by file id.
QMap<int, QormBackupInfo> gatherQormBackupInfo(const QList<int> &fileIds);
// The hash of the file backed up at the path under the tag; empty when none.
QString fileHashFromSpaceAndTag(const QString &path, const QString &tag);

// The media space's own files, by their path relative to the space's root.
bool isMediaSpaceMetaDataFile(const QString &path);
// Side files that operating systems and file-sharing services keep beside user files.
bool isOSDatabaseFile(const QString &path);

// The row readers of gatherQormBackupInfo: rows of (file_id, hash), and rows of (file_id,
// backup_id, backup_type, tag, space, created) whose tape backups get their tapes from tapesOf.
void addHashRows(QMap<int, QormBackupInfo> &info, const QList<QueryRow> &rows);
void addBackupRows(
    QMap<int, QormBackupInfo> &info, const QList<QueryRow> &rows, const std::function<QStringList(int)> &tapesOf);

} // namespace SQL::Keb
