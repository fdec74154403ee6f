#include "ui/assetdelete/AssetDelete.h"

#include "LibraryLogging.h"
#include "database/aaf/AafLinks.h"
#include "database/clips/Clip.h"
#include "database/core/Transaction.h"
#include "database/essences/ImageSequenceFrames.h"
#include "database/files/FileData.h"
#include "database/images/ImageEssence.h"
#include "database/keb/Keb.h"
#include "database/mediaspaces/Location.h"
#include "database/mediaspaces/MediaSpace.h"
#include "model/assets/Clip.h"
#include "model/assets/File.h"
#include "model/assets/Image.h"
#include "model/storage/StorageServer.h"
#include "model/users/User.h"
#include "records/users/AppsAndFeatures.h"
#include "services/messages/SystemMessage.h"
#include "services/messages/SystemMessageHandler.h"
#include "services/metadata/JSONClient.h"
#include "services/metadata/QormAPI.h"
#include "ui/sessions/AdminServer.h"
#include "ui/sessions/KebServer.h"
#include "util/filetypes/FileType.h"
#include "util/rest/JSONClient.h"

#include <QCoreApplication>
#include <QDebug>
#include <QEventLoop>
#include <QMap>
#include <QMetaObject>
#include <QPair>
#include <QSemaphore>
#include <QThread>

namespace {

const QString gConnection = QStringLiteral("velmorant");
constexpr int gProxyBit = 0x8;

// The locations deleteMetaData removes the rows of: online, then gone, then archive.
QList<Qorm::LocationData> metadataLocations(const AssetEntry &entry)
{
    return entry.allFilesOnlineMediaSpaceLocations() + entry.allFilesOfflineMediaSpaceLocations()
        + entry.allFilesArchiveMediaSpaceLocations();
}

// A lock holds while its time is still to come; one without a valid time holds for ever.
bool lockHolds(const QDateTime &untilUtc, const QDateTime &nowUtc)
{
    return !untilUtc.isValid() || nowUtc < untilUtc;
}

// The lock the database holds on the location now, in UTC; none when it holds none.
std::optional<QDateTime> databaseLock(const Qorm::LocationData &location)
{
    QDateTime until;
    if (!SQL::Location::isLocked(location.mediaSpaceLocationID(), &until))
        return std::nullopt;
    return until.toUTC();
}

bool clipHasProxy(const AssetEntry &entry)
{
    return entry.hasValidClip() && (entry.clip->status() & gProxyBit);
}

void splitBackups(const QList<Qorm::BackupLocationData> &backups, QList<Qorm::BackupLocationData> *disk,
    QList<Qorm::BackupLocationData> *tape)
{
    for (const Qorm::BackupLocationData &backup : backups) {
        if (backup.backupType() == Qorm::DiskBackup)
            disk->append(backup);
        else if (backup.backupType() == Qorm::TapeBackup)
            tape->append(backup);
    }
}

void logBackups(const QList<Qorm::BackupLocationData> &backups)
{
    for (const Qorm::BackupLocationData &backup : backups)
        qCDebug(lcLibrary) << "backup:" << backup.backupTag() << backup.backupPath();
}

// The archive session answers from its own thread's event loop.
bool sendDeleteBackups(const Keb::BackupDetailList &details)
{
    Keb::Server *server = Keb::Server::instance();
    if (QThread::currentThread() == server->thread()) {
        bool result = false;
        QEventLoop loop;
        bool done = false;
        server->deleteBackups(details, [&](const bool &ok) {
            result = ok;
            done = true;
            loop.quit();
        });
        if (!done)
            loop.exec();
        return result;
    }
    auto result = std::make_shared<bool>(false);
    auto finished = std::make_shared<QSemaphore>();
    QMetaObject::invokeMethod(
        server,
        [server, details, result, finished] {
            server->deleteBackups(details, [result, finished](const bool &ok) {
                *result = ok;
                finished->release();
            });
        },
        Qt::QueuedConnection);
    finished->acquire();
    return *result;
}

} // namespace

QDebug operator<<(QDebug debug, const AssetDeleteConfig &config)
{
    QDebugStateSaver saver(debug);
    debug.nospace() << "AssetDeleteConfig(" << config.entry.getName();
    for (const Qorm::LocationData &location : config.files)
        debug << " online:" << location.mediaSpaceName() << ':' << location.userFullPath();
    for (const Qorm::BackupLocationData &backup : config.diskBackups)
        debug << " disk:" << backup.backupTag() << ':' << backup.backupPath();
    debug << ')';
    return debug;
}

bool locationDeletable(const Qorm::LocationData &location, const DeleteRights &rights,
    const std::optional<QDateTime> &lockedUntil, const QDateTime &nowUtc)
{
    if (!rights.knownSpaces.contains(location.mediaSpaceName()))
        return false;
    const bool own = location.userName().isEmpty() || location.userName() == rights.currentUser;
    if (!rights.mayDeleteAll && !(own && rights.mayDeleteOwn))
        return false;
    if (lockedUntil) {
        if (lockHolds(*lockedUntil, nowUtc)) {
            qCDebug(lcLibrary) << " - locked until:" << lockedUntil->toString(Qt::ISODate) << ". skipping";
            return false;
        }
        qCDebug(lcLibrary) << " - file is archived and its lock expired on" << lockedUntil->toString(Qt::ISODate)
                           << ". deleting";
    }
    return true;
}

DeleteRights currentDeleteRights()
{
    DeleteRights rights;
    for (const Qorm::MediaSpaceData &space : Storage::Server::instance()->mediaSpaces())
        rights.knownSpaces.insert(space.name());
    rights.currentUser = User::current().userName();
    Admin::Server *admin = Admin::Server::instance();
    rights.mayDeleteAll = admin->isFeatureEnabled(Qorm::FeatureDeleteAllFiles);
    rights.mayDeleteOwn = rights.mayDeleteAll || admin->isFeatureEnabled(Qorm::FeatureDeleteOwnFiles);
    return rights;
}

bool locationLockedNow(const Qorm::LocationData &location)
{
    const std::optional<QDateTime> lock = databaseLock(location);
    return lock && lockHolds(*lock, QDateTime::currentDateTimeUtc());
}

bool locationDeletableNow(const Qorm::LocationData &location, const DeleteRights &rights)
{
    return locationDeletable(location, rights, databaseLock(location), QDateTime::currentDateTimeUtc());
}

bool entryDeletable(const AssetEntry &entry, const DeleteRights &rights, const QDateTime &nowUtc)
{
    if (!(rights.mayDeleteOwn || rights.mayDeleteAll) || !entry.isValid())
        return false;
    bool deletable = true;
    // Every location is looked at, so that each lock is logged.
    for (const Qorm::LocationData &location : entry.allFilesOnlineMediaSpaceLocations()) {
        std::optional<QDateTime> lock;
        if (location.isLocked())
            lock = location.lockedUntil().toUTC();
        if (!locationDeletable(location, rights, lock, nowUtc))
            deletable = false;
    }
    return deletable;
}

QList<Qorm::LocationData> getAssetOnlineLocations(const AssetEntry &entry)
{
    return entry.allFilesOnlineMediaSpaceLocations();
}

QList<Qorm::BackupLocationData> getAssetBackups(const AssetEntry &entry)
{
    QList<Qorm::BackupLocationData> backups;
    for (const Qorm::FileLocationData &file : entry.allFileLocationData())
        backups += file.backupLocations();
    return backups;
}

QList<AssetDeleteConfig> generateClipsToDeleteList(const QList<AssetEntry> &entries, DeleteFlag flag)
{
    QList<AssetDeleteConfig> configs;
    for (const AssetEntry &entry : entries) {
        AssetDeleteConfig config;
        config.entry = entry;
        switch (flag) {
        case DeleteMetadataFlag:
            config.metadata = true;
            configs.append(config);
            break;
        case DeleteProxyFlag:
            if (clipHasProxy(entry)) {
                config.proxy = true;
                configs.append(config);
            }
            break;
        case DeleteOnlineFlag:
            config.files = entry.allFilesOnlineMediaSpaceLocations();
            if (!config.files.isEmpty())
                configs.append(config);
            break;
        case DeleteBackupsFlag: {
            const QList<Qorm::BackupLocationData> backups = getAssetBackups(entry);
            if (!backups.isEmpty()) {
                splitBackups(backups, &config.diskBackups, &config.tapeBackups);
                configs.append(config);
            }
            break;
        }
        case DeleteAllFlag:
            config.metadata = true;
            config.proxy = clipHasProxy(entry);
            config.files = entry.allFilesOnlineMediaSpaceLocations();
            splitBackups(getAssetBackups(entry), &config.diskBackups, &config.tapeBackups);
            configs.append(config);
            break;
        case DeleteAafFlag:
            if (entry.hasValidClip() && entry.clip->fileType() == Util::FileType::mxf()
                && Aaf::SQL::hasAafData(entry.clip->primaryFileLocationData().fileData().fileID())) {
                config.aaf = true;
                configs.append(config);
            }
            break;
        }
    }
    return configs;
}

QString generateDeleteMessage(const QList<AssetDeleteConfig> &configs)
{
    int proxies = 0, metadata = 0, aafs = 0, online = 0, disk = 0, tape = 0;
    for (const AssetDeleteConfig &config : configs) {
        proxies += config.proxy ? 1 : 0;
        metadata += config.metadata ? 1 : 0;
        aafs += config.aaf ? 1 : 0;
        online += config.files.size();
        disk += config.diskBackups.size();
        tape += config.tapeBackups.size();
        qCDebug(lcLibrary) << config;
    }
    QString text = QObject::tr("Are you sure you want to delete the selected data? \n\n");
    text += QObject::tr("%n Qorm proxy clip(s).\n", "%n number of clips (0 or more)", proxies);
    text += QObject::tr("%n Qorm metadata entries.\n", "%n is number of metadata entries (0 or more)", metadata);
    text += QObject::tr("%n Velmorant online clip(s).\n", "%n is number of online clips (0 or more)", online);
    text += QObject::tr("%n Keb Disk backup clip(s).\n", "%n is number of clips on Keb disk backup (0 or more)", disk);
    text += QObject::tr("%n Keb Tape backup clip(s).\n", "%n is number of clips on Keb tape backup (0 or more)", tape);
    if (aafs != 0)
        text += QObject::tr("%n Qorm AAF file(s).\n", "%n is number of AAF files (0 or more)", aafs);
    if (online != 0)
        text += QObject::tr(
            "\n\nOnline files will be saved to Velmorant Trash. To permanently delete these files and recover "
            "disk space, after confirming the deletion here, you must clear the Trash using the \"Manage "
            "Trash\" feature in Velmorant Manager. \n");
    return text;
}

QString parseDeleteFileError(const QString &error)
{
    const int last = error.lastIndexOf(QLatin1Char('"'));
    if (last <= 0)
        return error;
    const int first = error.lastIndexOf(QLatin1Char('"'), last - 1);
    if (first < 0)
        return error;
    return error.mid(first + 1, last - first - 1);
}

const std::vector<DeletedPartName> &deletedPartNames()
{
    static const std::vector<DeletedPartName> names = {
        {"disk_backups", QT_TRANSLATE_NOOP("AssetDelete", "disk backups")},
        {"tape_backups", QT_TRANSLATE_NOOP("AssetDelete", "tape backups")},
        {"proxy", QT_TRANSLATE_NOOP("AssetDelete", "proxy")},
        {"metadata", QT_TRANSLATE_NOOP("AssetDelete", "metadata")},
        {"aaf", QT_TRANSLATE_NOOP("AssetDelete", "AAF data")},
    };
    return names;
}

QString deletedActionsComment(const QStringList &actions)
{
    QStringList parts;
    for (const DeletedPartName &name : deletedPartNames()) {
        if (actions.contains(QLatin1String(name.action)))
            parts.append(QStringLiteral("action:deleted_") + QLatin1String(name.action));
    }
    return parts.join(QLatin1Char(','));
}

bool deleteOnlineFile(const Qorm::LocationData &location)
{
    qCDebug(lcLibrary) << "deleteOnlineFile:" << location.fileID() << location.mediaSpaceLocationID()
                       << location.userFullPath();
    return QormAPI::client()->deleteFileLocation(location, true, true);
}

Keb::BackupDetailList backupDetailsOf(
    const QList<Qorm::BackupLocationData> &backups, const std::function<QByteArray(int fileId)> &hashOf, bool *ok)
{
    *ok = true;
    QMap<QString, QList<Keb::FileDetail>> groups;
    QSet<QString> failed;
    for (const Qorm::BackupLocationData &backup : backups) {
        const QByteArray hash = backup.fileID() > 0 ? hashOf(backup.fileID()) : QByteArray();
        if (hash.isEmpty()) {
            // The archive server would be told to delete a file it cannot name.
            qCWarning(lcLibrary) << "deleteDiskBackups: no file record for" << backup.fileID() << "of tag"
                                 << backup.backupTag();
            failed.insert(backup.backupTag());
            *ok = false;
            continue;
        }
        groups[backup.backupTag()].append(Keb::FileDetail {hash, backup.backupPath()});
    }
    Keb::BackupDetailList details;
    for (auto group = groups.cbegin(); group != groups.cend(); ++group) {
        if (!failed.contains(group.key()))
            details.append(Keb::BackupDetail {group.key(), group.value()});
    }
    return details;
}

bool deleteDiskBackups(const QList<Qorm::BackupLocationData> &backups)
{
    if (backups.isEmpty())
        return true;
    logBackups(backups);
    bool ok = true;
    const Keb::BackupDetailList details = backupDetailsOf(
        backups, [](int fileId) { return SQL::FileData::getFileData(fileId, true).hash(); }, &ok);
    if (!details.isEmpty() && !sendDeleteBackups(details))
        return false;
    return ok;
}

bool deleteTapeBackups(const QList<Qorm::BackupLocationData> &backups)
{
    if (backups.isEmpty())
        return true;
    logBackups(backups);
    for (const Qorm::BackupLocationData &backup : backups) {
        if (!SQL::Keb::removeBackup(backup.backupDatabaseID()))
            return false;
    }
    return true;
}

bool deleteBackups(const QList<Qorm::BackupLocationData> &backups)
{
    if (backups.isEmpty())
        return true;
    QList<Qorm::BackupLocationData> disk;
    QList<Qorm::BackupLocationData> tape;
    splitBackups(backups, &disk, &tape);
    const bool diskOk = deleteDiskBackups(disk);
    const bool tapeOk = deleteTapeBackups(tape);
    return diskOk && tapeOk;
}

bool deleteProxy(const AssetEntry &entry)
{
    if (!clipHasProxy(entry))
        return true;
    const QExplicitlySharedDataPointer<Qorm::Clip> held = entry.clip;
    return QormAPI::deleteClipProxy(held->clipID());
}

bool deleteAaf(const AssetEntry &entry)
{
    if (!entry.isValid() || !entry.hasValidClip())
        return false;
    return Aaf::SQL::deleteAafDataResourceID(entry.clip->primaryFileLocationData().fileData().fileID());
}

bool deleteMetaData(const AssetEntry &entry, bool checkBackups)
{
    // The dialogs delete on a worker thread, from which the bus posts the message.
    return deleteMetaData(entry, checkBackups, [](const QString &key, const QVariant &value) {
        SystemMessageHandler::instance()->sendMessage(SystemMessage(key, value));
    });
}

bool deleteMetaData(const AssetEntry &entry, bool checkBackups,
    const std::function<void(const QString &key, const QVariant &value)> &announce)
{
    if (!entry.isValid())
        return false;
    if (checkBackups) {
        for (const Qorm::FileLocationData &file : entry.allFileLocationData()) {
            if (!file.backupLocations().isEmpty())
                return false;
        }
    }
    QVariantMap message;
    message.insert(QStringLiteral("asset_id"), entry.asset()->assetData().assetID());

    // All rows go together or none: a half-deleted asset would stay listed with no files.
    const auto transaction = Database::beginTransaction(gConnection, "deleteMetaData", lcLibrary);
    if (!transaction)
        return false;
    bool ok = true;
    const QList<Qorm::LocationData> locations = metadataLocations(entry);
    QSet<int> places;
    QSet<int> files;
    for (const Qorm::LocationData &location : locations) {
        if (!ok)
            break;
        const int place = location.mediaSpaceLocationID();
        if (places.contains(place))
            continue;
        ok = SQL::MediaSpace::makeLocationUnavailable(location);
        if (ok && !files.contains(location.fileID())) {
            ok = SQL::FileData::removeFileData(location.fileID());
            files.insert(location.fileID());
        }
        if (ok && !SQL::Location::isInUse(place))
            ok = SQL::Location::deleteLocation(place);
        places.insert(place);
    }
    if (ok && entry.hasValidClip()) {
        const QExplicitlySharedDataPointer<Qorm::Clip> clip = entry.clip;
        if (clip->hasVideo() && clip->videoEssenceData().isImageSequence()) {
            for (int frameFile : SQL::ImageSequence::imageFilesForVideoEssence(clip->videoEssenceData().essenceID())) {
                if (!(ok = SQL::MediaSpace::makeFileUnavailable(frameFile)))
                    break;
            }
        }
        ok = ok && SQL::Clip::deleteClipMetadata(clip->clipData());
        message.insert(QStringLiteral("clip_id"), clip->clipID());
    } else if (ok && entry.hasValidImage()) {
        ok = SQL::ImageEssence::deleteImageEssenceMetadata(entry.image->imageEssenceData());
        message.insert(QStringLiteral("image_id"), entry.image->imageID());
    } else if (ok && entry.hasValidFile()) {
        const Qorm::FileLocationData file = entry.file->fileLocationData();
        ok = SQL::FileData::deleteFileMetaData(file.fileData());
        message.insert(QStringLiteral("file_id"), file.fileData().fileID());
    }
    if (!ok || !Database::commitTransaction(*transaction, "deleteMetaData", lcLibrary)) {
        qCWarning(lcLibrary) << "deleteMetaData: rows of" << entry.getName() << "not deleted";
        return false;
    }
    // Only now is the asset gone for everyone.
    if (entry.hasValidClip())
        entry.clip->makeInvalid();
    else if (entry.hasValidImage())
        entry.image->makeInvalid();
    else if (entry.hasValidFile())
        entry.file->makeInvalid();
    announce(QStringLiteral("asset:deleted"), message);
    return true;
}

DeleteServices defaultDeleteServices()
{
    DeleteServices services;
    const DeleteRights rights = currentDeleteRights();
    services.locationDeletable
        = [rights](const Qorm::LocationData &location) { return locationDeletableNow(location, rights); };
    services.locationLocked = &locationLockedNow;
    services.deleteOnlineFile = &deleteOnlineFile;
    services.deleteDiskBackups = &deleteDiskBackups;
    services.deleteTapeBackups = &deleteTapeBackups;
    services.deleteProxy = [](int clipId) { return QormAPI::deleteClipProxy(clipId); };
    services.deleteMetaData = [](const AssetEntry &entry) { return deleteMetaData(entry, false); };
    services.deleteAaf = [](int fileId) { return Aaf::SQL::deleteAafDataResourceID(fileId); };
    services.postEvent = [](Qorm::AssetEventData &event) { return QormAPI::client()->createAssetEvent(event); };
    services.lastError = [] { return QormAPI::client()->getError(); };
    services.clearError = [] { Util::JSONClient::clearError(); };
    services.userName = User::current().userName();
    return services;
}

DeleteSubject deleteSubjectOf(const AssetEntry &entry)
{
    DeleteSubject subject;
    subject.name = entry.getName();
    if (entry.asset())
        subject.assetId = entry.asset()->assetData().assetID();
    if (entry.hasValidClip()) {
        subject.hasClip = true;
        subject.clipHasProxy = clipHasProxy(entry);
        subject.clipId = entry.clip->clipID();
        subject.primaryFileId = entry.clip->primaryFileLocationData().fileData().fileID();
    }
    return subject;
}

DeleteOutcome doDelete(AssetDeleteConfig config, const DeleteSubject &subject, const DeleteServices &services)
{
    qCDebug(lcLibrary) << "Deleting:    " << subject.name;
    qCDebug(lcLibrary) << "      proxies:" << config.proxy;
    qCDebug(lcLibrary) << "    meta data:" << config.metadata;
    qCDebug(lcLibrary) << "          aaf:" << config.aaf;
    qCDebug(lcLibrary) << "        files:" << config.files.size();
    qCDebug(lcLibrary) << " disk backups:" << config.diskBackups.size();
    qCDebug(lcLibrary) << " tape backups:" << config.tapeBackups.size();

    DeleteOutcome outcome;
    const auto fail = [&](const QString &text) {
        outcome.ok = false;
        outcome.errors.append(text + parseDeleteFileError(services.lastError()));
    };
    bool goOn = true;
    const auto refused = [&](const QString &text) {
        outcome.ok = false;
        outcome.errors.append(text + QObject::tr("not allowed to delete this file"));
        goOn = false;
    };
    // File id and place of each online location this run deleted.
    QSet<QPair<int, int>> deletedOnline;

    // Each step's reason is its own, never one an earlier call left behind.
    for (const Qorm::LocationData &location : config.files) {
        services.clearError();
        if (!services.locationDeletable(location)) {
            refused(QObject::tr("Delete online file failed.") + QObject::tr(" File id : %1 .").arg(location.fileID()));
            break;
        }
        if (!services.deleteOnlineFile(location)) {
            fail(QObject::tr("Delete online file failed.") + QObject::tr(" File id : %1 .").arg(location.fileID()));
            goOn = false;
            break;
        }
        deletedOnline.insert({location.fileID(), location.mediaSpaceLocationID()});
        ++outcome.onlineFiles;
        outcome.refresh = true;
    }
    if (goOn && !config.diskBackups.isEmpty()) {
        services.clearError();
        if (services.deleteDiskBackups(config.diskBackups)) {
            outcome.actions.append(QStringLiteral("disk_backups"));
            outcome.refresh = true;
        } else {
            fail(QObject::tr("Delete disk backups failed"));
            goOn = false;
        }
    }
    if (goOn && !config.tapeBackups.isEmpty()) {
        services.clearError();
        if (services.deleteTapeBackups(config.tapeBackups)) {
            outcome.actions.append(QStringLiteral("tape_backups"));
            outcome.refresh = true;
        } else {
            fail(QObject::tr("Delete tape backups failed"));
            goOn = false;
        }
    }
    if (goOn && config.proxy) {
        services.clearError();
        if (subject.hasClip && subject.clipHasProxy) {
            if (services.deleteProxy(subject.clipId)) {
                // Named only when a proxy actually went.
                outcome.actions.append(QStringLiteral("proxy"));
                outcome.refresh = true;
            } else {
                fail(QObject::tr("Delete proxy file failed. "));
                goOn = false;
            }
        }
    }
    if (goOn && config.metadata) {
        services.clearError();
        // The metadata step removes the rows of every location of the asset, archived and locked
        // ones too, so each is asked about first; those this run deleted online are gone already.
        // Online places take the whole rule; gone and archive places are held back by a lock only.
        QSet<int> asked;
        const auto allPass = [&](const QList<Qorm::LocationData> &locations,
                                 const std::function<bool(const Qorm::LocationData &)> &passes) {
            for (const Qorm::LocationData &location : locations) {
                const int place = location.mediaSpaceLocationID();
                if (deletedOnline.contains({location.fileID(), place}) || asked.contains(place))
                    continue;
                asked.insert(place);
                if (!passes(location))
                    return false;
            }
            return true;
        };
        const AssetEntry &entry = config.entry;
        const bool allowed = allPass(entry.allFilesOnlineMediaSpaceLocations(), services.locationDeletable)
            && allPass(entry.allFilesOfflineMediaSpaceLocations() + entry.allFilesArchiveMediaSpaceLocations(),
                [&](const Qorm::LocationData &location) { return !services.locationLocked(location); });
        if (!allowed) {
            refused(QObject::tr("Delete metadata failed"));
        } else if (services.deleteMetaData(config.entry)) {
            outcome.actions.append(QStringLiteral("metadata"));
        } else {
            fail(QObject::tr("Delete metadata failed"));
            goOn = false;
        }
    }
    if (goOn && config.aaf) {
        services.clearError();
        if (subject.hasClip && services.deleteAaf(subject.primaryFileId))
            outcome.actions.append(QStringLiteral("aaf"));
        else
            fail(QObject::tr("Delete aaf failed"));
    }
    if (!outcome.actions.isEmpty()) {
        Qorm::AssetEventData event(Qorm::AssetEventDeleted, subject.assetId, services.userName, subject.name,
            deletedActionsComment(outcome.actions), QDateTime());
        services.postEvent(event);
    }
    return outcome;
}

DeleteOutcome doDelete(AssetDeleteConfig config)
{
    if (!config.entry.isValid())
        return {};
    return doDelete(config, defaultDeleteServices());
}

DeleteOutcome doDelete(AssetDeleteConfig config, const DeleteServices &services)
{
    if (!config.entry.isValid())
        return {};
    const DeleteSubject subject = deleteSubjectOf(config.entry);
    const int parentClip = config.entry.hasValidClip() ? config.entry.clip->parentClipID() : -1;
    DeleteOutcome outcome = doDelete(config, subject, services);
    if (outcome.refresh) {
        if (config.entry.hasValidClip())
            Qorm::Clip::refreshClip(config.entry.clip->clipID());
        if (config.entry.hasValidImage())
            config.entry.image->refresh(false);
        if (config.entry.hasValidFile())
            config.entry.file->refresh(false);
    }
    if (parentClip > 0)
        Qorm::Clip::refreshClip(parentClip);
    return outcome;
}
