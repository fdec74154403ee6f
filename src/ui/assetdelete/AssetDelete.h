#pragma once

#include "model/entries/AssetEntry.h"
#include "records/assets/AssetCollectionData.h"
#include "records/assets/BackupLocationData.h"
#include "records/assets/LocationData.h"
#include "services/keb/RestoreRecords.h"

#include <QDateTime>
#include <QFlags>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <functional>
#include <optional>
#include <vector>

class QDebug;

// One asset and the parts of it to delete.
struct AssetDeleteConfig
{
    AssetEntry entry;
    bool metadata = false;
    bool proxy = false;
    bool aaf = false;
    QList<Qorm::LocationData> files;
    QList<Qorm::BackupLocationData> diskBackups;
    QList<Qorm::BackupLocationData> tapeBackups;
};

QDebug operator<<(QDebug debug, const AssetDeleteConfig &config);

enum DeleteFlag {
    DeleteMetadataFlag = 0x1,
    DeleteProxyFlag = 0x2,
    DeleteOnlineFlag = 0x4,
    DeleteBackupsFlag = 0x8,
    DeleteAllFlag = 0xF,
    DeleteAafFlag = 0x10,
};
Q_DECLARE_FLAGS(DeleteFlags, DeleteFlag)
Q_DECLARE_OPERATORS_FOR_FLAGS(DeleteFlags)

enum DeleteView { ClipView = 16, TypeView = 32, LocationView = 64, NLEView = 128 };

// What may be deleted of one online location. A location of an unknown media space never; one of
// another user only with the "delete_all_files" feature, one's own (or one nobody owns) with
// "delete_own_files" or "delete_all_files"; a location locked until a later time never.
struct DeleteRights
{
    QSet<QString> knownSpaces;
    QString currentUser;
    bool mayDeleteOwn = false;
    bool mayDeleteAll = false;
};
bool locationDeletable(const Qorm::LocationData &location, const DeleteRights &rights,
    const std::optional<QDateTime> &lockedUntil, const QDateTime &nowUtc);
// The rights of the current user and its known media spaces, and the lock from the database.
DeleteRights currentDeleteRights();
bool locationDeletableNow(const Qorm::LocationData &location, const DeleteRights &rights);
// Whether the database holds the location locked now (a lock that ran out holds nothing).
bool locationLockedNow(const Qorm::LocationData &location);
// Whether the menu and the delete key offer the entry: a valid entry, one of the two rights, and
// every online location passing locationDeletable with the lock its loaded record holds (doDelete
// asks the database again before each step that removes a location).
bool entryDeletable(const AssetEntry &entry, const DeleteRights &rights, const QDateTime &nowUtc);

QList<AssetDeleteConfig> generateClipsToDeleteList(const QList<AssetEntry> &entries, DeleteFlag flag);
QString generateDeleteMessage(const QList<AssetDeleteConfig> &configs);
QString parseDeleteFileError(const QString &error);
// "action:deleted_a,action:deleted_b" in the fixed order of the actions.
// The parts an asset event names as deleted, in the order it names them, with the words a
// report shows for each (translated in the context "AssetDelete").
struct DeletedPartName
{
    const char *action;
    const char *words;
};
const std::vector<DeletedPartName> &deletedPartNames();
QString deletedActionsComment(const QStringList &actions);

bool deleteOnlineFile(const Qorm::LocationData &location);
// The backup details by tag, in tag order. A backup whose file record has no hash fails its
// whole tag: the tag is left out and ok is cleared.
Keb::BackupDetailList backupDetailsOf(
    const QList<Qorm::BackupLocationData> &backups, const std::function<QByteArray(int fileId)> &hashOf, bool *ok);
bool deleteDiskBackups(const QList<Qorm::BackupLocationData> &backups);
bool deleteTapeBackups(const QList<Qorm::BackupLocationData> &backups);
bool deleteBackups(const QList<Qorm::BackupLocationData> &backups);
bool deleteProxy(const AssetEntry &entry);
bool deleteMetaData(const AssetEntry &entry, bool checkBackups);
// announce takes "asset:deleted" and its map once the rows are gone (the process bus by default).
bool deleteMetaData(const AssetEntry &entry, bool checkBackups,
    const std::function<void(const QString &key, const QVariant &value)> &announce);
bool deleteAaf(const AssetEntry &entry);
QList<Qorm::LocationData> getAssetOnlineLocations(const AssetEntry &entry);
QList<Qorm::BackupLocationData> getAssetBackups(const AssetEntry &entry);

// The outward calls of doDelete; tests give their own.
struct DeleteServices
{
    std::function<bool(const Qorm::LocationData &)> locationDeletable;
    std::function<bool(const Qorm::LocationData &)> locationLocked;
    std::function<bool(const Qorm::LocationData &)> deleteOnlineFile;
    std::function<bool(const QList<Qorm::BackupLocationData> &)> deleteDiskBackups;
    std::function<bool(const QList<Qorm::BackupLocationData> &)> deleteTapeBackups;
    std::function<bool(int clipId)> deleteProxy;
    std::function<bool(const AssetEntry &)> deleteMetaData;
    std::function<bool(int fileId)> deleteAaf;
    std::function<bool(Qorm::AssetEventData &)> postEvent;
    std::function<QString()> lastError;
    std::function<void()> clearError;
    QString userName;
};
DeleteServices defaultDeleteServices();

// The facts of the entry that doDelete reads before anything goes.
struct DeleteSubject
{
    QString name;
    int assetId = -1;
    bool hasClip = false;
    bool clipHasProxy = false;
    int clipId = -1;
    int primaryFileId = -1;
};
DeleteSubject deleteSubjectOf(const AssetEntry &entry);

struct DeleteOutcome
{
    // False when any step failed.
    bool ok = true;
    // What was deleted, in the order of deletedActionsComment.
    QStringList actions;
    // Online locations deleted; the asset event does not name them.
    int onlineFiles = 0;
    // One text per failed step, with the reason.
    QStringList errors;
    // Something remains that the live assets should reread.
    bool refresh = false;
};

// Carries out one record step by step: online files, disk backups, tape backups, proxy, metadata,
// AAF. A failure stops the later steps; every online location is checked against the rights
// and its current lock before it goes, and before the metadata step every location whose rows it
// would remove (online, gone and archive) that this run did not delete. Blocks on the services:
// run it off the GUI thread.
DeleteOutcome doDelete(AssetDeleteConfig config, const DeleteSubject &subject, const DeleteServices &services);
DeleteOutcome doDelete(AssetDeleteConfig config);
// The same over services made beforehand (defaultDeleteServices asks the sessions, which the
// GUI thread does), then the live assets reread.
DeleteOutcome doDelete(AssetDeleteConfig config, const DeleteServices &services);
