/*
 * Builds small, fixed inputs for gatherDeleteData and turns what comes out into plain text that a
 * test can compare as one string. The helpers for places, backups and spaces feed sampleEntries
 * and context, and sampleGathering joins those two into a ready result. The dump functions work
 * from the other end, on records, on a model's rows and on delete configs. The functions here are
 * not inline, so just one source file of a program may include this header.
 */
#pragma once

#include "model/assets/File.h"
#include "ui/assetdelete/AssetDeleteModel.h"
#include "ui/assetdelete/DeleteGathering.h"

#include <QAbstractItemModel>
#include <QMap>
#include <QStringList>

// Assets, spaces and servers the delete tree is gathered from, and text dumps of what it shows.
namespace DeleteFixtures {

// Fixed in UTC so that lock times compared with it give the same answer on every run and in every
// time zone.
const QDateTime now = QDateTime(QDate(2026, 5, 1), QTime(12, 0), Qt::UTC);

Qorm::LocationData location(int fileId, int placeId, const QString &space, const QString &user, const QString &name)
{
    // The path comes from the name alone, so "clipA" gives "/clipA.mov" and two places of one clip
    // share a path; the place id tells them apart.
    return Qorm::LocationData(
        fileId, placeId, space, QUuid(), user, QStringLiteral("/%1.mov").arg(name), false, QDateTime(), QVariant());
}

// A disk backup's tag names its RAID and, in its fourth dash part, the space it came from.
Qorm::BackupLocationData diskBackup(const QString &raid, const QString &space, int fileId, int id)
{
    // Raid "raid1", space "A" and id 100 give "kb-raid1-x-A-100". A dash inside the raid or space
    // name would shift the parts, so keep dashes out of both.
    Qorm::BackupLocationData data(Qorm::DiskBackup, QStringLiteral("kb-%1-x-%2-%3").arg(raid, space).arg(id),
        QStringLiteral("/d/%1").arg(id), fileId, QStringList());
    // The id is set separately because the constructor call does not take it; the dumps print it
    // to identify the backup.
    data.setBackupDatabaseID(id);
    return data;
}

// A tape backup's path names the space it came from in its fourth part.
Qorm::BackupLocationData tapeBackup(
    const QString &tag, const QString &space, const QStringList &tapes, int fileId, int id)
{
    // Space "B" and id 101 give "/t/a/b/B_1/f101". The part that names the space also carries the
    // suffix "_1", so it is not equal to the space name.
    Qorm::BackupLocationData data(
        Qorm::TapeBackup, tag, QStringLiteral("/t/a/b/%1_1/f%2").arg(space).arg(id), fileId, tapes);
    data.setBackupDatabaseID(id);
    return data;
}

AssetEntry fileAsset(int fileId, qint64 size, const QList<Qorm::LocationData> &places,
    const QList<Qorm::BackupLocationData> &backups = {})
{
    // Backups are put on the record before the File is built from it, and the shared pointer then
    // owns that File.
    Qorm::FileData file;
    file.setFileID(fileId);
    file.setFileSize(size);
    Qorm::FileLocationData record(file, places, {}, {}, {});
    record.setBackupLocations(backups);
    return AssetEntry(QExplicitlySharedDataPointer<Qorm::File>(new Qorm::File(record)));
}

Qorm::MediaSpaceData space(const QString &name, Qorm::MediaSpaceType type,
    Qorm::MediaSpaceData::MediaSpaceStructureType st, const QString &host)
{
    Qorm::MediaSpaceData data;
    data.setName(name);
    data.setType(type);
    data.setSpaceStructureType(st);
    // An empty host leaves the credentials unset, which is how space S is made without a server.
    if (!host.isEmpty()) {
        Qorm::VelmorantCredentials credentials;
        credentials.servers.append(Util::ServerInfo(QHostAddress(host)));
        data.setVelmorantCredentials(credentials);
    }
    return data;
}

// Shared by the tape server's id in context and the tape tag in sampleEntries: both start with
// these 38 characters and differ only in what follows.
const QString tapeId = QString(38, QLatin1Char('T'));

// Spaces A (AvidMXF) and B (Managed) on one host, C (AvidMXF) on another, S of another type; the
// user "me" may delete their own files; one archive server with one RAID and one tape server.
DeleteGatherContext context(const QMap<int, QDateTime> &locks = {})
{
    DeleteGatherContext context;
    context.mediaSpaces = {space("A", Qorm::SpaceTypeVelmorant, Qorm::MediaSpaceData::StructureAvidMxf, "10.0.0.1"),
        space("B", Qorm::SpaceTypeVelmorant, Qorm::MediaSpaceData::StructureManaged, "10.0.0.1"),
        space("C", Qorm::SpaceTypeVelmorant, Qorm::MediaSpaceData::StructureAvidMxf, "10.0.0.2"),
        space("S", Qorm::SpaceTypeSmb, Qorm::MediaSpaceData::StructureUnmanaged, "")};
    Util::ServerInfo keb(QHostAddress(QStringLiteral("10.0.0.9")));
    keb.setServerName(QStringLiteral("keb1"));
    context.storageServers = {keb};
    // "raid1" has the address of the storage server keb1, while "raid" has an address that no
    // listed storage server has. The name "raid" is also the beginning of "raid1", so matching by
    // prefix could pick the wrong one.
    context.backupRaids = {{QHostAddress(QStringLiteral("10.0.0.9")), "raid1", "Raid One"},
        {QHostAddress(QStringLiteral("10.0.0.8")), "raid", "Raid Any"}};
    context.tapeServers = {{QHostAddress(QStringLiteral("10.0.0.9")), tapeId + "-server"}};
    context.rights.currentUser = QStringLiteral("me");
    context.rights.mayDeleteOwn = true;
    context.nowUtc = now;
    // The map is captured by copy, since the argument may be a temporary that is gone when the
    // callback runs. A place that is not in the map has no lock.
    context.lockOf = [locks](int id) -> std::optional<QDateTime> {
        if (locks.contains(id))
            return locks.value(id);
        return std::nullopt;
    };
    // Answers for "Gone" alone, a space missing from mediaSpaces, so a test can tell a type looked
    // up here from one taken from the list.
    context.structureTypeFromDatabase
        = [](const QString &name) { return name == QLatin1String("Gone") ? QStringLiteral("Managed") : QString(); };
    return context;
}

QString smbText()
{
    // Uses the same type and structure as space S, and asks the real function for the text so that
    // expectations follow its wording.
    return Qorm::MediaSpaceData::spaceStructureTypeAsUserString(
        Qorm::SpaceTypeSmb, Qorm::MediaSpaceData::StructureUnmanaged);
}

QString dumpRecords(const QList<DeleteLocationRecord> &records)
{
    // Online place ids come first and backup ids after them in the last field, so a record with
    // places 10 and 11 ends in "|10,11".
    QStringList lines;
    for (const DeleteLocationRecord &record : records) {
        QStringList ids;
        for (const Qorm::LocationData &location : record.locations)
            ids << QString::number(location.mediaSpaceLocationID());
        for (const Qorm::BackupLocationData &backup : record.backups)
            ids << QString::number(backup.backupDatabaseID());
        lines << QStringLiteral("%1|%2|%3|%4|%5")
                     .arg(record.label, record.structureType, record.mediaSpace, record.assetName,
                         ids.join(QLatin1Char(',')));
    }
    return lines.join(QLatin1Char('\n'));
}

// One line a row: depth, name, check state as read, count, size, and "off" for a disabled row.
void dumpRows(const QAbstractItemModel &model, const QModelIndex &parent, int depth, QStringList *lines)
{
    // Goes depth first: a row is written before its children, each level indented by two spaces.
    // Column 0 carries the children, so its index is the parent for the next level.
    for (int row = 0; row < model.rowCount(parent); ++row) {
        const QModelIndex index = model.index(row, 0, parent);
        QString line = QString(depth * 2, QLatin1Char(' ')) + index.data().toString();
        // Reads 0 for unchecked, 1 for partly checked and 2 for checked. A row without a check
        // state also reads 0.
        line += QStringLiteral(" [%1]").arg(index.data(Qt::CheckStateRole).toInt());
        const QVariant count = model.index(row, 1, parent).data();
        // A row without a count gets no "#" part, but the size is written regardless, so an empty
        // size leaves a trailing space in the line.
        if (count.isValid())
            line += QStringLiteral(" #%1").arg(count.toInt());
        line += QStringLiteral(" %1").arg(model.index(row, 2, parent).data().toString());
        if (!(model.flags(index) & Qt::ItemIsEnabled))
            line += QStringLiteral(" off");
        lines->append(line);
        dumpRows(model, index, depth + 1, lines);
    }
}

QString dump(const QAbstractItemModel &model)
{
    QStringList lines;
    dumpRows(model, QModelIndex(), 0, &lines);
    return lines.join(QLatin1Char('\n'));
}

// Writes one line for each config in a fixed order, such as "clipA metadata file:10 disk:100". The
// aaf flag is not written, so a test about it has to read the field itself.
QString dumpConfigs(const QList<AssetDeleteConfig> &configs)
{
    QStringList lines;
    for (const AssetDeleteConfig &config : configs) {
        QStringList parts {config.entry.getName()};
        if (config.metadata)
            parts << QStringLiteral("metadata");
        if (config.proxy)
            parts << QStringLiteral("proxy");
        for (const Qorm::LocationData &location : config.files)
            parts << QStringLiteral("file:%1").arg(location.mediaSpaceLocationID());
        for (const Qorm::BackupLocationData &backup : config.diskBackups)
            parts << QStringLiteral("disk:%1").arg(backup.backupDatabaseID());
        for (const Qorm::BackupLocationData &backup : config.tapeBackups)
            parts << QStringLiteral("tape:%1").arg(backup.backupDatabaseID());
        lines << parts.join(QLatin1Char(' '));
    }
    return lines.join(QLatin1Char('\n'));
}

// "clipA" online on A (ids 10, 11: 11 locked) and B (12), archived with a disk backup from A and
// a tape backup from B; "fileB" online on A only (20), no backups.
QList<AssetEntry> sampleEntries()
{
    // Places 10 and 20 belong to the current user of context, while 11 and 12 have no user.
    return {
        fileAsset(1, 2048,
            {location(1, 10, "A", "me", "clipA"), location(1, 11, "A", "", "clipA"), location(1, 12, "B", "", "clipA")},
            {diskBackup("raid1", "A", 1, 100), tapeBackup(tapeId + "zz", "B", {"T1", "T2"}, 1, 101)}),
        fileAsset(2, 1024, {location(2, 20, "A", "me", "fileB")})};
}

DeleteGathering sampleGathering()
{
    // The lock on place 11 ends one day after the fixed time, so it is still in force during the
    // gathering.
    return gatherDeleteData(sampleEntries(), context({{11, now.addDays(1)}}));
}

} // namespace DeleteFixtures

using namespace DeleteFixtures;
