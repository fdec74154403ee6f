/*
 * Fills a database with complete, predictable clips for tests and reads tables back as comparable
 * text. insertClip derives its integer ids from one clip number, writes the rows through a
 * DirectConnection and records the ids, names and UUIDs it used in a ClipFixture, so a test can
 * check results against them. Optional parts such as metadata, backups, capture, proxy and mob ids
 * are switched by ClipFixtureOptions. The first failed statement ends the work with false and an
 * error text. The list from clipTables can be handed to snapshot to capture table contents before
 * and after an operation.
 */
#include "ClipFixture.h"

#include <algorithm>

namespace DatabaseTest {

namespace {

// The basic-UMID head the high half of an Avid mob id carries.
const QString gMobIdHead = QStringLiteral("060a2b340101010501010f1013000000");

// Id128 gives 32 hex digits without braces or hyphens; the fixed cuts in mobIdText depend on that
// length.
QString hex(const QUuid &uuid)
{
    return uuid.toString(QUuid::Id128);
}

// Runs one statement at a time and turns a failure into a message, so callers can chain calls with
// || and stop at the first one that fails. It keeps a reference to the connection, which must
// outlive it.
class Inserter
{
public:
    Inserter(DirectConnection &direct, QString *error)
        : m_direct(direct)
        , m_error(error)
    {
    }

    bool operator()(const QString &statement, const QList<QVariant> &values = {})
    {
        if (m_direct.exec(statement, values))
            return true;
        // The error pointer may be null. It is written only on failure, so a successful call
        // leaves the earlier text in place.
        if (m_error)
            *m_error = statement + QStringLiteral(": ") + m_direct.lastError();
        return false;
    }

private:
    DirectConnection &m_direct;
    QString *m_error;
};

} // namespace

// Covers the tables insertClip fills per clip, plus related ones it never writes, such as sites,
// gone_file_locations and locked_locations, where a change would also show in a snapshot. The
// shared media_spaces table is not in the list.
QStringList clipTables()
{
    return {QStringLiteral("velmorant.clips"), QStringLiteral("velmorant.assets"),
        QStringLiteral("velmorant.link_assets_sites"), QStringLiteral("velmorant.sites"),
        QStringLiteral("velmorant.link_files_assets"), QStringLiteral("velmorant.clip_meta_data"),
        QStringLiteral("velmorant.files"), QStringLiteral("velmorant.media_space_locations"),
        QStringLiteral("velmorant.files_in_media_spaces"), QStringLiteral("velmorant.gone_file_locations"),
        QStringLiteral("velmorant.archive_file_locations"), QStringLiteral("velmorant.locked_locations"),
        QStringLiteral("velmorant.keb_backups"), QStringLiteral("velmorant.keb_tags"),
        QStringLiteral("velmorant.video_essence"), QStringLiteral("velmorant.audio_essence"),
        QStringLiteral("velmorant.data_essence"), QStringLiteral("velmorant.link_video_essence_frames"),
        QStringLiteral("velmorant.chains"), QStringLiteral("velmorant.chunk_groups"),
        QStringLiteral("velmorant.link_chains_groups"), QStringLiteral("velmorant.link_chunk_groups_files"),
        QStringLiteral("velmorant.proxy_files"), QStringLiteral("velmorant.link_clips_proxies"),
        QStringLiteral("velmorant.link_files_aaf"), QStringLiteral("qorm_custom.link_custom_asset_meta_data")};
}

// Joins the 32-digit head and the 32 digits of the UUID, then cuts the 64 digits into groups of
// 26, 6, 16, 12 and 4. The first two groups use up the head (26 + 6 = 32), so the last three hold
// just the UUID.
QString mobIdText(const QUuid &low)
{
    const QString digits = gMobIdHead + hex(low);
    return QStringList {digits.mid(0, 26), digits.mid(26, 6), digits.mid(32, 16), digits.mid(48, 12), digits.mid(60, 4)}
        .join(QLatin1Char('-'));
}

// INSERT IGNORE lets this run again for every clip: once rows 1 and 2 exist, a repeat leaves them
// as they are. insertClip uses these ids as the place numbers of its file locations.
bool insertClipMediaSpaces(DirectConnection &direct, QString *error)
{
    Inserter insert(direct, error);
    return insert(QStringLiteral("INSERT IGNORE INTO velmorant.media_spaces (media_space_id, uuid, media_space_name, "
                                 "media_space_type, archive) VALUES (1, '{00000000-0000-4000-8000-000000000001}', "
                                 "'Online', 'san', 0), (2, '{00000000-0000-4000-8000-000000000002}', 'Nearline', "
                                 "'san', 0)"));
}

// Rows go in before the rows that refer to them, for example the asset and metadata before the
// clip. On failure nothing here undoes earlier inserts, and clip stays partly filled, so its
// contents count only after a true return.
bool insertClip(DirectConnection &direct, const ClipFixtureOptions &options, ClipFixture &clip, QString *error)
{
    Inserter insert(direct, error);
    if (!insertClipMediaSpaces(direct, error))
        return false;
    // Each number gets its own block of ids. Number 2 gives base 200: clip and asset 201, video
    // file 210, audio files 211, 212 and so on. Reusing a number in the same tables repeats these
    // ids.
    const int base = options.number * 100;
    // Clears whatever an earlier call left, since the lists below are appended to and switched-off
    // options leave their fields untouched.
    clip = ClipFixture();
    clip.clipId = base + 1;
    clip.assetId = base + 1;
    clip.assetUuid = QUuid::createUuid();
    clip.clipName = QStringLiteral("Clip %1").arg(options.number);
    clip.videoFileId = base + 10;
    clip.videoEssenceId = base + 10;
    for (int i = 0; i < options.audioFiles; ++i) {
        clip.audioFileIds << base + 11 + i;
        clip.audioEssenceIds << base + 11 + i;
    }

    if (!insert(QStringLiteral("INSERT INTO velmorant.assets (asset_id, revision, last_modified, asset_type, comments, "
                               "uuid) VALUES (?, 3, '2024-05-06 07:08:09', 3, ?, ?)"),
            {clip.assetId, QStringLiteral("comments %1").arg(options.number),
                clip.assetUuid.toString(QUuid::WithoutBraces)}))
        return false;

    // Stays an invalid QVariant without metadata, which binds as NULL in the clip row.
    QVariant metaDataId;
    if (options.metaData) {
        clip.metaDataId = base + 1;
        clip.metaDataUuid = QUuid::createUuid();
        metaDataId = clip.metaDataId;
        if (!insert(QStringLiteral("INSERT INTO velmorant.clip_meta_data (clip_meta_id, clipname, scene, take, "
                                   "clip_meta_data_uuid) VALUES (?, ?, 'Scene 4', 'Take 2', ?)"),
                {clip.metaDataId, clip.clipName, clip.metaDataUuid.toString(QUuid::WithoutBraces)}))
            return false;
    }
    if (!insert(QStringLiteral("INSERT INTO velmorant.clips (clip_id, asset_id, clip_meta_id) VALUES (?, ?, ?)"),
            {clip.clipId, clip.assetId, metaDataId}))
        return false;

    // The loops below treat index 0 as the video file and the rest as audio, so fileIds() has to
    // list the video first.
    const QList<int> files = clip.fileIds();
    // The tag is inserted once per clip, ahead of the file loop, because each backup row refers to
    // it by the clip number.
    if (options.backups) {
        clip.backupTag = QStringLiteral("tag-%1").arg(options.number);
        if (!insert(QStringLiteral("INSERT INTO velmorant.keb_tags (tag_id, tag, created) VALUES (?, ?, "
                                   "'2024-01-01 00:00:00')"),
                {options.number, clip.backupTag}))
            return false;
    }
    for (int i = 0; i < files.size(); ++i) {
        const int fileId = files.at(i);
        const bool video = i == 0;
        const QString name = QStringLiteral("clip%1_%2.%3").arg(options.number).arg(i).arg(video ? "mov" : "wav");
        // Size and hash follow from the file id, so they differ between files: file 210 gets size
        // 1210 and a hash of 29 zeros followed by 210.
        if (!insert(QStringLiteral("INSERT INTO velmorant.files (file_id, created, modified, type, filesize, hash, "
                                   "asset_id) VALUES (?, '2024-05-06 07:00:00', '2024-05-06 07:05:00', ?, ?, ?, ?)"),
                {fileId, video ? QStringLiteral("mov") : QStringLiteral("wav"), 1000 + fileId,
                    QStringLiteral("%1").arg(fileId, 32, 10, QLatin1Char('0')).toLatin1(), clip.assetId}))
            return false;
        // The place number doubles as the media space id and as the last digit of the location id,
        // so file 210 gets locations 2101 and 2102. insertClipMediaSpaces supplies only spaces 1
        // and 2, so a higher count refers to spaces it does not create.
        for (int place = 1; place <= options.locationsPerFile; ++place) {
            const int locationId = fileId * 10 + place;
            clip.locationIds[fileId] << locationId;
            if (!insert(QStringLiteral("INSERT INTO velmorant.media_space_locations (media_space_location_id, "
                                       "media_space_id, path, filename) VALUES (?, ?, ?, ?)"),
                    {locationId, place, QStringLiteral("Day%1/").arg(options.number), name})
                || !insert(QStringLiteral("INSERT INTO velmorant.files_in_media_spaces (file_id, "
                                          "media_space_location_id) VALUES (?, ?)"),
                    {fileId, locationId}))
                return false;
        }
        if (options.backups
            && !insert(QStringLiteral("INSERT INTO velmorant.keb_backups (backup_id, backup_type, file_id, tag_id, "
                                      "space) VALUES (?, 'disk', ?, ?, ?)"),
                {fileId, fileId, options.number, QStringLiteral("/archive/%1").arg(name)}))
            return false;
    }
    // Only the video file gets a link row. Audio files are tied to the asset by files.asset_id and
    // to the clip by their audio_essence rows.
    if (!insert(QStringLiteral("INSERT INTO velmorant.link_files_assets (file_id, asset_id, clip_id) VALUES (?, ?, ?)"),
            {clip.videoFileId, clip.assetId, clip.clipId}))
        return false;

    if (!insert(QStringLiteral("INSERT INTO velmorant.video_essence (video_essence_id, file_id, clip_id, width, "
                               "height, video_track) VALUES (?, ?, ?, 1920, 1080, 1)"),
            {clip.videoEssenceId, clip.videoFileId, clip.clipId}))
        return false;
    // Tracks count from 1 in file order. At a rate of 48000, the 2880000 samples make 60 seconds.
    for (int i = 0; i < clip.audioFileIds.size(); ++i) {
        if (!insert(QStringLiteral("INSERT INTO velmorant.audio_essence (audio_essence_id, file_id, clip_id, track, "
                                   "channel, bit_depth, rate, sample_count) VALUES (?, ?, ?, ?, 0, 24, 48000, "
                                   "2880000)"),
                {clip.audioEssenceIds.at(i), clip.audioFileIds.at(i), clip.clipId, i + 1}))
            return false;
    }

    // The chain reaches the clip through the chunk group, so both ends are inserted before their
    // link rows. The recording id is stored with braces, the chunk group UUID without.
    if (options.capture) {
        clip.captureId = base + 1;
        clip.recordingId = QUuid::createUuid();
        clip.chunkGroupId = base + 1;
        clip.chunkGroupUuid = QUuid::createUuid();
        clip.chunkIndex = 3;
        clip.source = QStringLiteral("SDI %1").arg(options.number);
        if (!insert(QStringLiteral("INSERT INTO velmorant.chains (chain_id, project, tape, recording_id) VALUES (?, "
                                   "'Project', 'Tape 7', ?)"),
                {clip.captureId, clip.recordingId.toString()})
            || !insert(QStringLiteral("INSERT INTO velmorant.chunk_groups (chunk_group_id, source, chunk_group_uuid) "
                                      "VALUES (?, ?, ?)"),
                {clip.chunkGroupId, clip.source, clip.chunkGroupUuid.toString(QUuid::WithoutBraces)})
            || !insert(QStringLiteral("INSERT INTO velmorant.link_chains_groups (chain_id, chunk_group_id) VALUES (?, "
                                      "?)"),
                {clip.captureId, clip.chunkGroupId})
            || !insert(QStringLiteral("INSERT INTO velmorant.link_chunk_groups_files (chunk_group_id, clip_id, "
                                      "chunk_index) VALUES (?, ?, ?)"),
                {clip.chunkGroupId, clip.clipId, clip.chunkIndex}))
            return false;
    }

    if (options.proxy) {
        clip.proxyId = base + 1;
        clip.proxyName = QStringLiteral("clip%1.mp4").arg(options.number);
        if (!insert(QStringLiteral("INSERT INTO velmorant.proxy_files (proxy_file_id, filename, type) VALUES (?, ?, "
                                   "'streaming')"),
                {clip.proxyId, clip.proxyName})
            || !insert(
                QStringLiteral("INSERT INTO velmorant.link_clips_proxies (clip_id, proxy_file_id) VALUES (?, ?)"),
                {clip.clipId, clip.proxyId}))
            return false;
    }

    // Master and tape ids are created once and shared by all files of the clip, while each file
    // gets an id of its own.
    if (options.mobIds) {
        const QUuid master = QUuid::createUuid();
        const QUuid tape = QUuid::createUuid();
        // The text written to the table. With bracedMobIds it is a plain UUID in braces, otherwise
        // the long form from mobIdText.
        const auto stored = [&](const QUuid &uuid) { return options.bracedMobIds ? uuid.toString() : mobIdText(uuid); };
        // The text kept in the fixture. It differs from the stored one only for braced ids, where
        // the braces are dropped.
        const auto loaded = [&](const QUuid &uuid) {
            return options.bracedMobIds ? uuid.toString(QUuid::WithoutBraces) : mobIdText(uuid);
        };
        clip.masterMobId = loaded(master);
        clip.tapeMobId = loaded(tape);
        clip.aafFile = QStringLiteral("clip%1.aaf").arg(options.number);
        for (int i = 0; i < files.size(); ++i) {
            const QUuid file = QUuid::createUuid();
            if (i == 0)
                clip.videoMobId = loaded(file);
            else
                clip.audioMobIds << loaded(file);
            // Only the video row names the AAF file; audio rows bind a null string, so their aaf
            // column is NULL.
            if (!insert(QStringLiteral("INSERT INTO velmorant.link_files_aaf (file_id, aaf, master_mob_id, "
                                       "source_mob_id, file_mob_id) VALUES (?, ?, ?, ?, ?)"),
                    {files.at(i), i == 0 ? QVariant(clip.aafFile) : QVariant(QVariant::String), stored(master),
                        stored(tape), stored(file)}))
                return false;
        }
    }
    return true;
}

// Maps each table name to its rows, with the columns of a row joined by a bar. A table without
// rows still gets an entry with an empty list, so two snapshots of the same tables have the same
// keys.
QMap<QString, QStringList> snapshot(DirectConnection &direct, const QStringList &tables)
{
    QMap<QString, QStringList> tablesRows;
    for (const QString &table : tables) {
        QStringList rows;
        for (const QStringList &row : direct.rows(QStringLiteral("SELECT * FROM ") + table))
            rows << row.join(QLatin1Char('|'));
        // SELECT without ORDER BY promises no order, so sorting keeps equal contents from
        // comparing as different.
        std::sort(rows.begin(), rows.end());
        tablesRows.insert(table, rows);
    }
    return tablesRows;
}

} // namespace DatabaseTest
