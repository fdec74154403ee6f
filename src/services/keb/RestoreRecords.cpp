#include "services/keb/RestoreRecords.h"

#include "util/core/DataStreamLists.h"
#include "util/core/StreamableMetaType.h"

#include <QDataStream>
#include <QDebug>
#include <QTimeZone>

namespace Keb {

namespace {

const int metaTypesRegistered = [] {
    registerMetaTypes();
    return 0;
}();

// The text of a hash: its bytes as UTF-8 up to the first zero byte.
QString hashText(const QByteArray &hash)
{
    const int zero = hash.indexOf('\0');
    return QString::fromUtf8(hash.constData(), zero < 0 ? hash.size() : zero);
}

QMap<QString, QVariant> detailsMap(const QList<BackupDetail> &details, const RestoreTarget *target)
{
    QMap<QString, QVariant> map;
    for (const BackupDetail &detail : details) {
        QVariantList files;
        for (const FileDetail &file : detail.files) {
            QVariantMap entry;
            entry.insert(QStringLiteral("hash"), hashText(file.hash));
            entry.insert(QStringLiteral("filename"), file.filename);
            if (target) {
                entry.insert(QStringLiteral("restore_ms"), target->spaceName);
                if (!target->location.isEmpty())
                    entry.insert(QStringLiteral("restore_path"), target->location);
            }
            files.append(entry);
        }
        map.insert(detail.backupId, files);
    }
    return map;
}

// The job goes back to the server when it is updated, so its time must be one that is written
// again as it was read. Qt reads a time kind it does not know as an offset of 0 and writes it
// back as another kind; a time in a zone this machine does not know cannot be written at all (Qt
// crashes). Either is corrupt data.
void readRestoreTime(QDataStream &stream, QDateTime &time)
{
    // The kind follows the day (8 bytes) and the time of day (4 bytes).
    const QByteArray head = stream.device() ? stream.device()->peek(13) : QByteArray();
    const bool knownKind
        = stream.version() < QDataStream::Qt_5_2 || head.size() < 13 || quint8(head[12]) <= Qt::TimeZone;
    stream >> time;
    if (!knownKind || (time.timeSpec() == Qt::TimeZone && !time.timeZone().isValid())) {
        time = QDateTime();
        stream.setStatus(QDataStream::ReadCorruptData);
    }
}

} // namespace

void registerMetaTypes()
{
    registerStreamableMetaType<Backup>("Keb::Backup");
    registerStreamableMetaType<BackupLocationOnKebServer>("Keb::BackupLocationOnKebServer");
    registerStreamableMetaType<FileDetail>("Keb::FileDetail");
    registerStreamableMetaType<BackupDetail>("Keb::BackupDetail");
    registerStreamableMetaType<BackupRaid>("Keb::BackupRaid");
    registerStreamableMetaType<BackupTapeServer>("Keb::BackupTapeServer");
    registerStreamableMetaType<RestoreItem>("Keb::RestoreItem");
    registerStreamableMetaType<RestoreJob>("Keb::RestoreJob");
    registerStreamableMetaType<RestoreTarget>("Keb::RestoreTarget");
    // The list types by name only: Qt's list reader would reserve whatever count a variant
    // from outside claims.
    qRegisterMetaType<QList<RestoreJob>>("QList<Keb::RestoreJob>");
    qRegisterMetaType<QList<RestoreTarget>>("QList<Keb::RestoreTarget>");
    qRegisterMetaType<QList<BackupRaid>>("QList<Keb::BackupRaid>");
    qRegisterMetaType<QList<BackupTapeServer>>("QList<Keb::BackupTapeServer>");
    qRegisterMetaType<BackupDetailList>("Keb::BackupDetailList");
}

bool RestoreTarget::operator==(const RestoreTarget &other) const
{
    return spaceName == other.spaceName && orlGroup == other.orlGroup && serverName == other.serverName
        && path == other.path && location == other.location;
}

bool RestoreItem::operator==(const RestoreItem &other) const
{
    return id == other.id && clipId == other.clipId && imageId == other.imageId && fileId == other.fileId
        && backupId == other.backupId && name == other.name && start == other.start && end == other.end
        && opaqueText == other.opaqueText && state == other.state && opaqueId1 == other.opaqueId1
        && opaqueId2 == other.opaqueId2 && opaqueNumber == other.opaqueNumber && progress == other.progress
        && opaqueList == other.opaqueList;
}

bool RestoreJob::operator==(const RestoreJob &other) const
{
    return id == other.id && opaqueNumber == other.opaqueNumber && opaqueText1 == other.opaqueText1
        && opaqueText2 == other.opaqueText2 && name == other.name && userName == other.userName
        && password == other.password && items == other.items && restoreTargetSpace == other.restoreTargetSpace
        && restoreTargetLocation == other.restoreTargetLocation && restoreAt == other.restoreAt
        && restoreAt.timeSpec() == other.restoreAt.timeSpec() && linkToSource == other.linkToSource
        && state == other.state && errors == other.errors;
}

QMap<QString, QVariant> detailsListToKebRestoreMap(const QList<BackupDetail> &details, const RestoreTarget &target)
{
    return detailsMap(details, &target);
}

QMap<QString, QVariant> detailsListToKebDeleteMap(const QList<BackupDetail> &details)
{
    return detailsMap(details, nullptr);
}

QDataStream &operator<<(QDataStream &stream, const Backup &backup)
{
    return stream << backup.first << backup.second;
}

QDataStream &operator>>(QDataStream &stream, Backup &backup)
{
    return stream >> backup.first >> backup.second;
}

QDataStream &operator<<(QDataStream &stream, const BackupLocationOnKebServer &location)
{
    return stream << location.address << location.path;
}

QDataStream &operator>>(QDataStream &stream, BackupLocationOnKebServer &location)
{
    return stream >> location.address >> location.path;
}

QDataStream &operator<<(QDataStream &stream, const FileDetail &file)
{
    return stream << file.hash << file.filename;
}

QDataStream &operator>>(QDataStream &stream, FileDetail &file)
{
    return stream >> file.hash >> file.filename;
}

QDataStream &operator<<(QDataStream &stream, const BackupDetail &detail)
{
    return stream << detail.backupId << detail.files;
}

QDataStream &operator>>(QDataStream &stream, BackupDetail &detail)
{
    stream >> detail.backupId;
    return readCheckedList(stream, detail.files);
}

QDataStream &operator<<(QDataStream &stream, const BackupRaid &raid)
{
    return stream << raid.address << raid.name << raid.label;
}

QDataStream &operator>>(QDataStream &stream, BackupRaid &raid)
{
    return stream >> raid.address >> raid.name >> raid.label;
}

QDataStream &operator<<(QDataStream &stream, const BackupTapeServer &server)
{
    return stream << server.address << server.id;
}

QDataStream &operator>>(QDataStream &stream, BackupTapeServer &server)
{
    return stream >> server.address >> server.id;
}

QDataStream &operator<<(QDataStream &stream, const RestoreTarget &target)
{
    return stream << target.spaceName << target.orlGroup << target.serverName << target.path << target.location;
}

QDataStream &operator>>(QDataStream &stream, RestoreTarget &target)
{
    return stream >> target.spaceName >> target.orlGroup >> target.serverName >> target.path >> target.location;
}

QDataStream &operator<<(QDataStream &stream, const RestoreItem &item)
{
    return stream << item.id << item.clipId << item.imageId << item.fileId << item.backupId << item.name << item.start
                  << item.end << item.opaqueText << item.state << item.opaqueId1 << item.opaqueId2 << item.opaqueNumber
                  << item.progress << item.opaqueList;
}

QDataStream &operator>>(QDataStream &stream, RestoreItem &item)
{
    stream >> item.id >> item.clipId >> item.imageId >> item.fileId >> item.backupId >> item.name >> item.start
        >> item.end >> item.opaqueText >> item.state >> item.opaqueId1 >> item.opaqueId2 >> item.opaqueNumber
        >> item.progress;
    return readCheckedList(stream, static_cast<QList<QString> &>(item.opaqueList));
}

QDataStream &operator<<(QDataStream &stream, const RestoreJob &job)
{
    return stream << job.id << job.opaqueNumber << job.opaqueText1 << job.opaqueText2 << job.name << job.password
                  << job.userName << job.items << job.restoreTargetSpace << job.restoreTargetLocation << job.restoreAt
                  << job.linkToSource << job.state << job.errors;
}

QDataStream &operator>>(QDataStream &stream, RestoreJob &job)
{
    stream >> job.id >> job.opaqueNumber >> job.opaqueText1 >> job.opaqueText2 >> job.name >> job.password
        >> job.userName;
    readCheckedList(stream, job.items);
    stream >> job.restoreTargetSpace >> job.restoreTargetLocation;
    readRestoreTime(stream, job.restoreAt);
    stream >> job.linkToSource >> job.state;
    return readCheckedList(stream, static_cast<QList<QString> &>(job.errors));
}

QDebug operator<<(QDebug debug, const BackupDetail &detail)
{
    debug << "Keb::BackupDetail:"
          << "backup id:" << detail.backupId << "files:" << detail.files.size();
    return debug;
}

QDebug operator<<(QDebug debug, const RestoreTarget &target)
{
    debug << "Keb::RestoreTarget:"
          << "\n  space name: " << target.spaceName << "\n  orl group:  " << target.orlGroup
          << "\n  server name:" << target.serverName << "\n  path:       " << target.path
          << "\n  location:   " << target.location;
    return debug;
}

QDebug operator<<(QDebug debug, const RestoreJob &job)
{
    QDebugStateSaver saver(debug);
    debug.nospace() << "Keb::RestoreJob(id: " << job.id << ", name: " << job.name << ", user: " << job.userName
                    << ", password: " << (job.password.isEmpty() ? "" : "******") << ", items: " << job.items.size()
                    << ", target: " << job.restoreTargetSpace << " " << job.restoreTargetLocation
                    << ", at: " << job.restoreAt << ", link to source: " << job.linkToSource << ", state: " << job.state
                    << ", errors: " << job.errors << ")";
    return debug;
}

} // namespace Keb
