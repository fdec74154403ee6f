#pragma once

#include "media/core/Timecode.h"
#include "util/rest/JobState.h"

#include <QByteArray>
#include <QDateTime>
#include <QHostAddress>
#include <QList>
#include <QMap>
#include <QMetaType>
#include <QString>
#include <QStringList>
#include <QUuid>
#include <QVariant>

class QDataStream;
class QDebug;

// The records of the archive server's interface: backups and their files, where a backup lies,
// the backup RAIDs and tape servers, restore targets, and restore jobs with their items. Their
// data-stream forms are the interface's wire format; fields marked "carried unchanged" belong to
// the archive server, which this client only passes back.
namespace Keb {

// Names one backup on the archive server.
struct Backup
{
    QString first;
    QString second;

    bool operator==(const Backup &other) const { return first == other.first && second == other.second; }
};

// Where a backup lies on the archive server.
struct BackupLocationOnKebServer
{
    QHostAddress address;
    QString path;

    bool operator==(const BackupLocationOnKebServer &other) const
    {
        return address == other.address && path == other.path;
    }
};

// One file of a backup: its identity hash and its path within the backup.
struct FileDetail
{
    QByteArray hash;
    QString filename;

    bool operator==(const FileDetail &other) const { return hash == other.hash && filename == other.filename; }
};

// One backup and those of its files that a request concerns.
struct BackupDetail
{
    QString backupId;
    QList<FileDetail> files;

    bool operator==(const BackupDetail &other) const { return backupId == other.backupId && files == other.files; }
};

using BackupDetailList = QList<BackupDetail>;

// A disk RAID of backups: the tag of every disk backup on it contains `name`; `label` is shown.
struct BackupRaid
{
    QHostAddress address;
    QString name;
    QString label;

    bool operator==(const BackupRaid &other) const
    {
        return address == other.address && name == other.name && label == other.label;
    }
};

// A tape server of backups: `id` and the tag of each tape backup on it share their first 38
// characters.
struct BackupTapeServer
{
    QHostAddress address;
    QString id;

    bool operator==(const BackupTapeServer &other) const { return address == other.address && id == other.id; }
};

// A place the archive server can restore into.
struct RestoreTarget
{
    QString spaceName; // "restore_ms" in a restore map
    QString orlGroup;
    QString serverName;
    QString path;
    QString location; // "restore_path" in a restore map

    // Every text equal, exactly.
    bool operator==(const RestoreTarget &other) const;
    bool operator!=(const RestoreTarget &other) const { return !(*this == other); }
};

// One clip, image or file of a restore job; exactly one of the three ids is positive.
struct RestoreItem
{
    QUuid id; // names the item in the server's item signals
    qint32 clipId = -1;
    qint32 imageId = -1;
    qint32 fileId = -1;
    qint32 backupId = -1; // the preferred backup
    QString name;
    // A partial clip restore; null where the restore starts or ends with the clip.
    Media::Timecode start;
    Media::Timecode end;
    QString opaqueText; // carried unchanged
    JobState state = JobStateInvalid;
    QUuid opaqueId1; // carried unchanged
    QUuid opaqueId2; // carried unchanged
    qint32 opaqueNumber = -1; // carried unchanged
    qint32 progress = 0; // percent
    QStringList opaqueList; // carried unchanged

    bool operator==(const RestoreItem &other) const;
    bool operator!=(const RestoreItem &other) const { return !(*this == other); }
};

// A restore job on the archive server. It carries the password of the user it runs for: the
// wire needs it, the debug form masks it.
struct RestoreJob
{
    qint32 id = -1; // as the server gave it when the job was created
    qint32 opaqueNumber = -1; // carried unchanged
    QString opaqueText1; // carried unchanged
    QString opaqueText2; // carried unchanged
    QString name;
    QString userName;
    QString password;
    QList<RestoreItem> items;
    QString restoreTargetSpace;
    QString restoreTargetLocation;
    QDateTime restoreAt;
    bool linkToSource = false;
    JobState state = JobStateInvalid;
    QStringList errors;

    bool operator==(const RestoreJob &other) const;
    bool operator!=(const RestoreJob &other) const { return !(*this == other); }
};

// Backup id to the list of its files as maps of "hash", "filename", "restore_ms" and, when the
// target names a location, "restore_path". A later detail of the same backup id replaces an
// earlier one's list.
QMap<QString, QVariant> detailsListToKebRestoreMap(const QList<BackupDetail> &details, const RestoreTarget &target);
// The same with "hash" and "filename" only.
QMap<QString, QVariant> detailsListToKebDeleteMap(const QList<BackupDetail> &details);

// Registers every record and its list type with the meta-type system, with stream operators.
// Done before main; callable again at no cost.
void registerMetaTypes();

// Lists are read with the checked reader: a count from the wire reserves nothing, and an
// element that cannot be read leaves an empty list and the stream's error status.
QDataStream &operator<<(QDataStream &stream, const Backup &backup);
QDataStream &operator>>(QDataStream &stream, Backup &backup);
QDataStream &operator<<(QDataStream &stream, const BackupLocationOnKebServer &location);
QDataStream &operator>>(QDataStream &stream, BackupLocationOnKebServer &location);
QDataStream &operator<<(QDataStream &stream, const FileDetail &file);
QDataStream &operator>>(QDataStream &stream, FileDetail &file);
QDataStream &operator<<(QDataStream &stream, const BackupDetail &detail);
QDataStream &operator>>(QDataStream &stream, BackupDetail &detail);
QDataStream &operator<<(QDataStream &stream, const BackupRaid &raid);
QDataStream &operator>>(QDataStream &stream, BackupRaid &raid);
QDataStream &operator<<(QDataStream &stream, const BackupTapeServer &server);
QDataStream &operator>>(QDataStream &stream, BackupTapeServer &server);
QDataStream &operator<<(QDataStream &stream, const RestoreTarget &target);
QDataStream &operator>>(QDataStream &stream, RestoreTarget &target);
QDataStream &operator<<(QDataStream &stream, const RestoreItem &item);
QDataStream &operator>>(QDataStream &stream, RestoreItem &item);
// The password goes before the user name.
QDataStream &operator<<(QDataStream &stream, const RestoreJob &job);
QDataStream &operator>>(QDataStream &stream, RestoreJob &job);

QDebug operator<<(QDebug debug, const BackupDetail &detail);
QDebug operator<<(QDebug debug, const RestoreTarget &target);
// Every field, the password masked.
QDebug operator<<(QDebug debug, const RestoreJob &job);

} // namespace Keb

Q_DECLARE_METATYPE(Keb::Backup)
Q_DECLARE_METATYPE(Keb::BackupLocationOnKebServer)
Q_DECLARE_METATYPE(Keb::FileDetail)
Q_DECLARE_METATYPE(Keb::BackupDetail)
Q_DECLARE_METATYPE(Keb::BackupRaid)
Q_DECLARE_METATYPE(Keb::BackupTapeServer)
Q_DECLARE_METATYPE(Keb::RestoreItem)
Q_DECLARE_METATYPE(Keb::RestoreJob)
Q_DECLARE_METATYPE(Keb::RestoreTarget)
