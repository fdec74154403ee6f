/*
 * Works out which online copies and backups of some assets could be deleted and groups them into
 * records for the delete tree. DeleteGatherLoader::start gets a context of server lists, rights
 * and look-up functions, then runs gatherDeleteData on a worker thread, where one DeleteGatherer
 * takes the assets in turn. Lock and name look-ups in the database happen on that worker, so the
 * state they share is behind a mutex. Each start has a number, and only the result of the latest
 * one is emitted.
 */
#include "ui/assetdelete/DeleteGathering.h"

#include "LibraryLogging.h"
#include "database/mediaspaces/Location.h"
#include "database/mediaspaces/MediaSpace.h"
#include "model/storage/StorageDirectory.h"
#include "model/storage/StorageServer.h"
#include "ui/sessions/KebServer.h"

#include <QCoreApplication>
#include <QDebug>
#include <QFutureWatcher>
#include <QHash>
#include <QMutex>
#include <QPointer>
#include <QtConcurrent>

#include <algorithm>

namespace {

// The one place that makes this text: gatherAsset matches spaces to types by comparing these
// strings, so they must all be formed alike.
QString twoFormText(const Qorm::MediaSpaceData &space)
{
    return Qorm::MediaSpaceData::spaceStructureTypeAsUserString(space.type(), space.spaceStructureType());
}

// Sets have no order; walking them sorted keeps one asset's records in the same order each time.
QStringList sorted(const QSet<QString> &set)
{
    QStringList list(set.cbegin(), set.cend());
    std::sort(list.begin(), list.end());
    return list;
}

// Backups of one asset that share type, server name and name; these three fields are the key, and
// backups collects what falls under it.
struct BackupServerGroup
{
    int backupType = 0;
    QString serverName;
    QString name;
    QList<Qorm::BackupLocationData> backups;
};

// Names the database knows, kept until the program ends: a name missing from the media-space
// list is looked up once.
QString cachedDatabaseStructureType(const QString &spaceName)
{
    // Gatherings can overlap on several worker threads, so the cache is reached under this lock.
    static QMutex mutex;
    static QHash<QString, QString> cache;
    {
        QMutexLocker locker(&mutex);
        const auto found = cache.constFind(spaceName);
        if (found != cache.constEnd())
            return found.value();
    }
    // Read without the lock, so a slow database does not hold up look-ups of other names. Two
    // threads may both read the same name; the later insert just replaces the earlier one.
    const Qorm::MediaSpaceData space = SQL::MediaSpace::namedSpace(spaceName);
    // A name the database does not know is kept as an empty text, so it is not asked for again
    // either.
    const QString text = space.name().isEmpty() ? QString() : twoFormText(space);
    QMutexLocker locker(&mutex);
    cache.insert(spaceName, text);
    return text;
}

} // namespace

DeleteGatherContext DeleteGatherContext::withDatabase()
{
    DeleteGatherContext context;
    // Taken once, so all locations of a gathering are tested against the same moment.
    context.nowUtc = QDateTime::currentDateTimeUtc();
    // Gives the end of the lock in UTC, like nowUtc, or nothing when the location is not locked.
    context.lockOf = [](int locationId) -> std::optional<QDateTime> {
        QDateTime until;
        if (SQL::Location::isLocked(locationId, &until))
            return until.toUTC();
        return std::nullopt;
    };
    context.structureTypeFromDatabase = &cachedDatabaseStructureType;
    return context;
}

DeleteGatherer::DeleteGatherer(DeleteGatherContext context)
    : m_context(std::move(context))
{
    // Filled from the media-space list whatever the caller put there, so that the rights and the
    // list agree on which spaces are known.
    m_context.rights.knownSpaces.clear();
    for (const Qorm::MediaSpaceData &space : m_context.mediaSpaces)
        m_context.rights.knownSpaces.insert(space.name());
}

// The distinct types of the spaces the asset is in, online or offline, ordered by space name. With
// spaces A and B of one type and C of another, the result has two entries, that of A and B first.
// A space missing from the list adds none.
QStringList DeleteGatherer::structureTypesOf(const AssetEntry &entry) const
{
    QSet<QString> names;
    for (const Qorm::LocationData &location : entry.allFilesOnlineMediaSpaceLocations())
        names.insert(location.mediaSpaceName());
    for (const Qorm::LocationData &location : entry.allFilesOfflineMediaSpaceLocations())
        names.insert(location.mediaSpaceName());
    QStringList types;
    for (const QString &name : sorted(names)) {
        for (const Qorm::MediaSpaceData &space : m_context.mediaSpaces) {
            if (space.name() != name)
                continue;
            const QString text = twoFormText(space);
            if (!types.contains(text))
                types.append(text);
        }
    }
    return types;
}

// The first space of that name decides; an unknown name gives an empty text.
QString DeleteGatherer::hostOfSpace(const QString &spaceName) const
{
    for (const Qorm::MediaSpaceData &space : m_context.mediaSpaces) {
        if (space.name() == spaceName)
            return space.velmorantCredentials().host().toString();
    }
    return QString();
}

// Looks at online locations alone, since only those get online records, and takes the host in the
// same form as hostOfSpace, with which it is compared.
QStringList DeleteGatherer::serverHostsOf(const AssetEntry &entry) const
{
    QSet<QString> hosts;
    for (const Qorm::LocationData &location : entry.allFilesOnlineMediaSpaceLocations()) {
        for (const Qorm::MediaSpaceData &space : m_context.mediaSpaces) {
            if (space.name() == location.mediaSpaceName())
                hosts.insert(space.velmorantCredentials().host().toString());
        }
    }
    const QStringList list = sorted(hosts);
    qCDebug(lcLibrary) << "Server locations of" << entry.getName() << list;
    return list;
}

bool DeleteGatherer::locationDeletable(const Qorm::LocationData &location) const
{
    std::optional<QDateTime> lock;
    // The lock is read from the database only for spaces in the list; others are judged without
    // one.
    if (m_context.lockOf && m_context.rights.knownSpaces.contains(location.mediaSpaceName()))
        lock = m_context.lockOf(location.mediaSpaceLocationID());
    // The leading :: reaches the free function, which this method's own name would hide.
    return ::locationDeletable(location, m_context.rights, lock, m_context.nowUtc);
}

// One location that passes the test is enough to name its space. gatherAsset makes the same test
// in its own loop because it also needs the locations themselves.
QSet<QString> DeleteGatherer::deletableMediaSpaces(const AssetEntry &entry) const
{
    const QList<Qorm::LocationData> online = entry.allFilesOnlineMediaSpaceLocations();
    if (online.isEmpty())
        return {};
    QSet<QString> names;
    for (const Qorm::LocationData &location : online) {
        if (locationDeletable(location))
            names.insert(location.mediaSpaceName());
    }
    qCDebug(lcLibrary) << "Media space names for" << entry.getName() << names;
    return names;
}

QString DeleteGatherer::structureTypeOfSpace(const QString &spaceName) const
{
    // The same form as structureTypesOf, so that a space of any type can match its own text.
    for (const Qorm::MediaSpaceData &space : m_context.mediaSpaces) {
        if (space.name() == spaceName)
            return twoFormText(space);
    }
    // A backup can come from a space that is no longer in the list, so the database is asked next;
    // with no such function set the text is empty.
    return m_context.structureTypeFromDatabase ? m_context.structureTypeFromDatabase(spaceName) : QString();
}

// Empty when no server in the list has the address; the backup then still gets a record, with the
// server part of its label left blank.
QString DeleteGatherer::storageServerNameOf(const QHostAddress &address) const
{
    for (const Util::ServerInfo &server : m_context.storageServers) {
        if (server.addresses().contains(address))
            return server.serverName();
    }
    return QString();
}

// Adds one asset to the gathering: an entry in each of the three per-asset lists, then its online
// records and, if it is archived, its backup records.
void DeleteGatherer::gatherAsset(const AssetEntry &entry, DeleteGathering *into) const
{
    const QString name = entry.getName();
    qCDebug(lcLibrary) << "Prepare:" << name;
    const QStringList types = structureTypesOf(entry);
    const QStringList hosts = serverHostsOf(entry);
    const QList<Qorm::LocationData> online = entry.allFilesOnlineMediaSpaceLocations();

    // Each location is tested once: its lock is a database read.
    QList<Qorm::LocationData> passed;
    QSet<QString> deletable;
    for (const Qorm::LocationData &location : online) {
        if (locationDeletable(location)) {
            passed.append(location);
            deletable.insert(location.mediaSpaceName());
        }
    }
    if (!online.isEmpty())
        qCDebug(lcLibrary) << "Media space names for" << name << deletable;
    // These three lists grow together, so the same index means the same asset in each. They are
    // filled even when nothing of the asset can be deleted.
    into->entries.append(entry);
    into->structureTypes.append(types);
    into->deletableSpaces.append(deletable);

    const QStringList deletableNames = sorted(deletable);
    // The order of the loops orders the records by host, then type, then space. A space has one
    // host and one type here, so it lands in one record at most: with S1 of type T1 and S2 of type
    // T2, both on host H, the records are H/T1/S1 and H/T2/S2.
    for (const QString &host : hosts) {
        for (const QString &type : types) {
            for (const QString &spaceName : deletableNames) {
                if (structureTypeOfSpace(spaceName) != type)
                    continue;
                if (hostOfSpace(spaceName) != host)
                    continue;
                QList<Qorm::LocationData> collected;
                for (const Qorm::LocationData &location : passed) {
                    if (location.mediaSpaceName() == spaceName)
                        collected.append(location);
                }
                if (collected.isEmpty())
                    continue;
                DeleteLocationRecord record;
                record.label = QStringLiteral("Online Storage: %1").arg(host);
                record.structureType = type;
                record.mediaSpace = spaceName;
                record.assetName = name;
                record.locations = collected;
                record.entry = entry;
                into->onlineRecords.append(record);
            }
        }
    }

    // The status is a set of bits; without the archived one the asset ends here with its online
    // records alone.
    if (!(entry.status() & Qorm::FileData::FileArchived))
        return;
    QList<BackupServerGroup> groups;
    for (const Qorm::FileLocationData &file : entry.allFileLocationData()) {
        for (const Qorm::BackupLocationData &backup : file.backupLocations()) {
            BackupServerGroup key;
            key.backupType = backup.backupType();
            if (backup.backupType() == Qorm::DiskBackup) {
                // The first raid whose name occurs anywhere in the backup's tag is taken, so the
                // order of the list counts. Without a match this default-made one stays and leads
                // to a label without a raid.
                Keb::BackupRaid raid;
                for (const Keb::BackupRaid &candidate : m_context.backupRaids) {
                    if (backup.backupTag().contains(candidate.name)) {
                        raid = candidate;
                        break;
                    }
                }
                qCDebug(lcLibrary) << " - server location:" << raid.address.toString() << raid.name << raid.label;
                key.serverName = storageServerNameOf(raid.address);
                key.name = raid.label;
            } else if (backup.backupType() == Qorm::TapeBackup) {
                QHostAddress address;
                for (const Keb::BackupTapeServer &server : m_context.tapeServers) {
                    // Only the first 38 characters of id and tag are compared; whatever follows
                    // them plays no part.
                    if (server.id.left(38) == backup.backupTag().left(38)) {
                        address = server.address;
                        break;
                    }
                }
                if (!address.isNull())
                    key.serverName = storageServerNameOf(address);
                // The joined tapes are part of the group key, so the same tapes listed in another
                // order form a group of their own.
                key.name = backup.backupTapes().join(QLatin1Char(','));
            } else {
                // Backups of other types get no record and so cannot be chosen for deletion.
                continue;
            }
            // A linear search keeps the groups in the order they are first met, which a hash would
            // not.
            auto group = std::find_if(groups.begin(), groups.end(), [&key](const BackupServerGroup &g) {
                return g.backupType == key.backupType && g.serverName == key.serverName && g.name == key.name;
            });
            if (group == groups.end()) {
                groups.append(key);
                // The append may have moved the list's storage, so the iterator is taken anew.
                group = groups.end() - 1;
            }
            group->backups.append(backup);
        }
    }

    QList<DeleteLocationRecord> records;
    for (const BackupServerGroup &group : groups) {
        qCDebug(lcLibrary) << "backup:" << group.name;
        const QString label = (group.backupType == Qorm::TapeBackup
                ? QCoreApplication::translate("AssetDeleteModel", "Keb Tape: %1: %2")
                : QCoreApplication::translate("AssetDeleteModel", "Keb Disk: %1: %2"))
                                  .arg(group.serverName, group.name);
        // Splits a group further by the space backed up from. Ten files backed up from one space
        // to one disk give a single record with ten backups, so the user gets one row to tick, not
        // ten.
        for (const Qorm::BackupLocationData &backup : group.backups) {
            DeleteLocationRecord record;
            record.label = label;
            record.mediaSpace = backup.mediaSpaceBackedUpFrom();
            const QString type = record.mediaSpace.isEmpty() ? QString() : structureTypeOfSpace(record.mediaSpace);
            // Stands in both for a backup that names no space and for a space whose type cannot be
            // found.
            record.structureType = type.isEmpty() ? QStringLiteral("Unknown") : type;
            auto same = std::find_if(records.begin(), records.end(), [&record](const DeleteLocationRecord &r) {
                return r.mediaSpace == record.mediaSpace && r.structureType == record.structureType
                    && r.label == record.label;
            });
            if (same != records.end()) {
                same->backups.append(backup);
                continue;
            }
            // A backup record fills backups and leaves locations empty, the reverse of an online
            // record.
            record.backups = {backup};
            record.entry = entry;
            record.backupType = group.backupType;
            records.append(record);
        }
    }
    into->backupRecords += records;
}

DeleteGathering gatherDeleteData(const QList<AssetEntry> &entries, const DeleteGatherContext &context)
{
    // A copy, because the list of storage servers is filled in here, once for all the assets.
    // Without a fetch function the list already in the context is used.
    DeleteGatherContext filled = context;
    if (filled.fetchStorageServers)
        filled.storageServers = filled.fetchStorageServers();
    const DeleteGatherer gatherer(filled);
    DeleteGathering gathering;
    for (const AssetEntry &entry : entries)
        gatherer.gatherAsset(entry, &gathering);
    return gathering;
}

struct DeleteGatherLoader::Private
{
    ContextMaker contextMaker;
    // The number of the latest start; work begun under a lower number is out of date.
    int generation = 0;
    bool running = false;
};

DeleteGatherLoader::DeleteGatherLoader(QObject *parent)
    : QObject(parent)
    , d(std::make_unique<Private>())
{
    // Lets a gathering travel through a queued signal connection, which needs its type registered.
    qRegisterMetaType<DeleteGathering>();
}

DeleteGatherLoader::~DeleteGatherLoader() = default;

void DeleteGatherLoader::setContextMaker(const ContextMaker &maker)
{
    d->contextMaker = maker;
}

bool DeleteGatherLoader::running() const
{
    return d->running;
}

// Begins a gathering and outdates any earlier one, whose worker still runs to its end. After
// starts 1 and 2, result 1 is dropped when it comes and running stays true until result 2.
void DeleteGatherLoader::start(const QList<AssetEntry> &entries)
{
    const int generation = ++d->generation;
    d->running = true;
    // ready may be called long after this method has returned, by which time the loader can be
    // gone.
    QPointer<DeleteGatherLoader> self(this);
    // Must be called on the loader's thread: it reads the loader's state and makes the watcher as
    // its child.
    auto ready = [self, generation, entries](DeleteGatherContext context) {
        if (!self || self->d->generation != generation)
            return;
        auto *watcher = new QFutureWatcher<DeleteGathering>(self);
        connect(watcher, &QFutureWatcher<DeleteGathering>::finished, self, [self, watcher, generation] {
            watcher->deleteLater();
            // Checked again, because another start may have come while the worker was busy.
            if (self->d->generation != generation)
                return;
            // Cleared before the signal, so that a slot may call start() again and have its
            // running state kept.
            self->d->running = false;
            emit self->finished(watcher->result());
        });
        // The worker holds copies only: a loader destroyed meanwhile drops the result.
        watcher->setFuture(QtConcurrent::run([context, entries] { return gatherDeleteData(entries, context); }));
    };
    if (d->contextMaker)
        d->contextMaker(ready);
    else
        sessionContext(ready);
}

// Asks for the raids, then the tape servers, one after the other, and calls ready once both
// answers are there. The media spaces and the rights are read at that later moment, not when the
// gathering was asked for.
void DeleteGatherLoader::sessionContext(std::function<void(DeleteGatherContext)> ready)
{
    Keb::Server *keb = Keb::Server::instance();
    keb->getBackupRaids([keb, ready](const QList<Keb::BackupRaid> &raids) {
        keb->getBackupTapeServers([raids, ready](const QList<Keb::BackupTapeServer> &tapeServers) {
            DeleteGatherContext context = DeleteGatherContext::withDatabase();
            context.backupRaids = raids;
            context.tapeServers = tapeServers;
            context.mediaSpaces = Storage::Server::instance()->mediaSpaces();
            context.rights = currentDeleteRights();
            // The storage directory blocks on the admin service, so the worker asks it; its cache
            // has no lock of its own, so gatherings ask it one at a time.
            ORL::Server *directory = ORL::Server::instance();
            context.fetchStorageServers = [directory] {
                // Static, so the copies of this function held by overlapping gatherings share one
                // lock.
                static QMutex mutex;
                QMutexLocker locker(&mutex);
                return directory->allServers();
            };
            ready(context);
        });
    });
}
