#pragma once

#include "model/entries/AssetEntry.h"
#include "records/assets/BackupLocationData.h"
#include "records/assets/LocationData.h"
#include "records/mediaspaces/MediaSpaceData.h"
#include "services/keb/RestoreRecords.h"
#include "ui/assetdelete/AssetDelete.h"
#include "util/network/ServerInfo.h"

#include <QDateTime>
#include <QList>
#include <QObject>
#include <QSet>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>

// What of one asset can be deleted at one place: its online locations on one media space of
// one storage host, or its backups of one archive server and RAID or tape set.
struct DeleteLocationRecord
{
    // "Online Storage: %1", "Keb Disk: %1: %2" or "Keb Tape: %1: %2".
    QString label;
    QString structureType;
    QString mediaSpace;
    // Empty in backup records.
    QString assetName;
    QList<Qorm::LocationData> locations;
    QList<Qorm::BackupLocationData> backups;
    AssetEntry entry;
    // 1 disk, 2 tape; 0 in online records.
    int backupType = 0;
};

// Everything the delete tree is built from, for the assets in the order given.
struct DeleteGathering
{
    QList<AssetEntry> entries;
    QList<DeleteLocationRecord> onlineRecords;
    QList<DeleteLocationRecord> backupRecords;
    // By entry: the structure types of its media spaces, and the spaces it may be deleted from.
    QList<QStringList> structureTypes;
    QList<QSet<QString>> deletableSpaces;
};

// What gathering asks of the services, fetched before it starts so that the walk over the
// assets touches nothing but the database.
struct DeleteGatherContext
{
    QList<Qorm::MediaSpaceData> mediaSpaces;
    QList<Util::ServerInfo> storageServers;
    QList<Keb::BackupRaid> backupRaids;
    QList<Keb::BackupTapeServer> tapeServers;
    // The user's rights; their known spaces are the names of mediaSpaces.
    DeleteRights rights;
    QDateTime nowUtc;
    // The end of a media-space location's lock; none when it is not locked.
    std::function<std::optional<QDateTime>(int locationId)> lockOf;
    // The structure text of a space the list does not hold; empty when unknown.
    std::function<QString(const QString &spaceName)> structureTypeFromDatabase;
    // When set, fills storageServers on the thread that gathers (the directory blocks).
    std::function<QList<Util::ServerInfo>()> fetchStorageServers;

    // Locks and unknown spaces from the database; the rest is left for the caller.
    static DeleteGatherContext withDatabase();
};

class DeleteGatherer
{
public:
    explicit DeleteGatherer(DeleteGatherContext context);

    void gatherAsset(const AssetEntry &entry, DeleteGathering *into) const;

    QStringList structureTypesOf(const AssetEntry &entry) const;
    QStringList serverHostsOf(const AssetEntry &entry) const;
    QSet<QString> deletableMediaSpaces(const AssetEntry &entry) const;
    // The same text as structureTypesOf gives for a space of that name.
    QString structureTypeOfSpace(const QString &spaceName) const;
    bool locationDeletable(const Qorm::LocationData &location) const;

private:
    QString hostOfSpace(const QString &spaceName) const;
    QString storageServerNameOf(const QHostAddress &address) const;

    DeleteGatherContext m_context;
};

// Blocks on the database: not for the GUI thread.
DeleteGathering gatherDeleteData(const QList<AssetEntry> &entries, const DeleteGatherContext &context);

// Fetches the server lists, then gathers on a worker thread; finished() comes on the thread
// the loader lives in. GUI thread.
class DeleteGatherLoader : public QObject
{
    Q_OBJECT

public:
    // The context a gathering starts from when the loader is given none: the session's lists.
    using ContextMaker = std::function<void(std::function<void(DeleteGatherContext)> ready)>;

    explicit DeleteGatherLoader(QObject *parent = nullptr);
    ~DeleteGatherLoader() override;

    void setContextMaker(const ContextMaker &maker);
    // A later start supersedes an earlier one whose result has not come yet.
    void start(const QList<AssetEntry> &entries);
    bool running() const;

    // The sessions' lists: archive server's RAIDs and tape servers, storage servers, media spaces.
    static void sessionContext(std::function<void(DeleteGatherContext)> ready);

signals:
    void finished(const DeleteGathering &gathering);

private:
    struct Private;
    std::unique_ptr<Private> d;
};

Q_DECLARE_METATYPE(DeleteGathering)
