#pragma once

// The rows the proxy tests start from. Media spaces 1 "Online A", 2 "Online B", 3 "Removed C"
// (removed) and 4 "Archive D" (an archive space), each with one location of the same id. Proxy
// files 1 to 10 ("proxy-N.mp4", streaming; 10 is an editing proxy), each linked to the clip of the
// same id (whose asset has that id too) and, but for clips 7 and 8, to a video essence with a file
// of that id:
//   1 old, online in A          2 new, online in A              3 old, online in B
//   4 new, online nowhere, gone from C (a removed space)         5 old, online in A, backed up
//   6 new, online in A, archived at D                            7 no essences at all
//   8 an audio essence only: file 8, old, online in B            9 new, online in B, gone from A
//  10 five days old, online in A
// "Old" is 30 days before now, "new" a day after now (both UTC), so that no age limit of the
// tests lies near them.
#include "DatabaseTestSupport.h"

#include <QDateTime>
#include <QStringList>
#include <QUuid>

namespace ProxyFixture {

inline QUuid spaceUuid(int space)
{
    return QUuid(QStringLiteral("{aaaaaaaa-0000-4000-8000-00000000000%1}").arg(space));
}

inline const QStringList &tables()
{
    static const QStringList names
        = {QStringLiteral("velmorant.proxy_files"), QStringLiteral("velmorant.link_clips_proxies"),
            QStringLiteral("velmorant.clips"), QStringLiteral("velmorant.assets"), QStringLiteral("velmorant.files"),
            QStringLiteral("velmorant.video_essence"), QStringLiteral("velmorant.audio_essence"),
            QStringLiteral("velmorant.media_spaces"), QStringLiteral("velmorant.media_space_locations"),
            QStringLiteral("velmorant.files_in_media_spaces"), QStringLiteral("velmorant.gone_file_locations"),
            QStringLiteral("velmorant.archive_file_locations"), QStringLiteral("velmorant.keb_backups"),
            QStringLiteral("velmorant.locked_locations")};
    return names;
}

// files.modified as stored: UTC clock values.
inline QString storedTime(const QDateTime &utc)
{
    return utc.toUTC().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}

inline QString fill(DatabaseTest::DirectConnection &direct)
{
    if (!direct.empty(tables()))
        return direct.lastError();
    const QDateTime now = QDateTime::currentDateTimeUtc();
    const QString old = storedTime(now.addDays(-30));
    const QString fresh = storedTime(now.addDays(1));
    const QString fiveDays = storedTime(now.addDays(-5));
    const QList<QPair<QString, QList<QVariant>>> statements = {
        {QStringLiteral("INSERT INTO velmorant.media_spaces (media_space_id, uuid, media_space_name, removed, archive) "
                        "VALUES (1, ?, 'Online A', NULL, 0), (2, ?, 'Online B', NULL, 0), "
                        "(3, ?, 'Removed C', '2023-01-01 00:00:00', 0), (4, ?, 'Archive D', NULL, 1)"),
            {spaceUuid(1).toString(), spaceUuid(2).toString(), spaceUuid(3).toString(), spaceUuid(4).toString()}},
        {QStringLiteral("INSERT INTO velmorant.media_space_locations (media_space_location_id, media_space_id, "
                        "filename) VALUES (1, 1, 'a'), (2, 2, 'b'), (3, 3, 'c'), (4, 4, 'd')"),
            {}},
        {QStringLiteral("INSERT INTO velmorant.assets (asset_id, revision) VALUES (1, 1), (2, 1), (3, 1), (4, 1), "
                        "(5, 1), (6, 1), (7, 1), (8, 1), (9, 1), (10, 1)"),
            {}},
        {QStringLiteral("INSERT INTO velmorant.clips (clip_id, asset_id) VALUES (1, 1), (2, 2), (3, 3), (4, 4), "
                        "(5, 5), (6, 6), (7, 7), (8, 8), (9, 9), (10, 10)"),
            {}},
        {QStringLiteral("INSERT INTO velmorant.proxy_files (proxy_file_id, filename, version, source, type) VALUES "
                        "(1, 'proxy-1.mp4', 2, 1, 'streaming'), (2, 'proxy-2.mp4', 2, 1, 'streaming'), "
                        "(3, 'proxy-3.mp4', 2, 1, 'streaming'), (4, 'proxy-4.mp4', 2, 1, 'streaming'), "
                        "(5, 'proxy-5.mp4', 2, 1, 'streaming'), (6, 'proxy-6.mp4', 2, 1, 'streaming'), "
                        "(7, 'proxy-7.mp4', 2, 1, 'streaming'), (8, 'proxy-8.mp4', 2, 1, 'streaming'), "
                        "(9, 'proxy-9.mp4', 2, 1, 'streaming'), (10, 'proxy-10.mp4', 2, 1, 'editing')"),
            {}},
        {QStringLiteral("INSERT INTO velmorant.link_clips_proxies (clip_id, proxy_file_id) VALUES (1, 1), (2, 2), "
                        "(3, 3), (4, 4), (5, 5), (6, 6), (7, 7), (8, 8), (9, 9), (10, 10)"),
            {}},
        {QStringLiteral("INSERT INTO velmorant.files (file_id, modified, hash) VALUES (1, ?, 'h1'), (2, ?, 'h2'), "
                        "(3, ?, 'h3'), (4, ?, 'h4'), (5, ?, 'h5'), (6, ?, 'h6'), (8, ?, 'h8'), (9, ?, 'h9'), "
                        "(10, ?, 'h10')"),
            {old, fresh, old, fresh, old, fresh, old, fresh, fiveDays}},
        {QStringLiteral("INSERT INTO velmorant.video_essence (file_id, clip_id) VALUES (1, 1), (2, 2), (3, 3), "
                        "(4, 4), (5, 5), (6, 6), (9, 9), (10, 10)"),
            {}},
        {QStringLiteral("INSERT INTO velmorant.audio_essence (file_id, clip_id) VALUES (8, 8)"), {}},
        {QStringLiteral("INSERT INTO velmorant.files_in_media_spaces (file_id, media_space_location_id) VALUES "
                        "(1, 1), (2, 1), (3, 2), (5, 1), (6, 1), (8, 2), (9, 2), (10, 1)"),
            {}},
        {QStringLiteral("INSERT INTO velmorant.gone_file_locations (file_id, media_space_location_id) VALUES (4, 3), "
                        "(9, 1)"),
            {}},
        {QStringLiteral("INSERT INTO velmorant.archive_file_locations (file_id, backup_id, media_space_location_id) "
                        "VALUES (6, 60, 4)"),
            {}},
        {QStringLiteral("INSERT INTO velmorant.keb_backups (backup_id, backup_type, file_id, tag_id, space) VALUES "
                        "(50, 'disk', 5, 1, '/archive/f5')"),
            {}},
    };
    for (const auto &statement : statements) {
        if (!direct.exec(statement.first, statement.second))
            return direct.lastError();
    }
    return QString();
}

// Renames a table for its life, so that every statement reading it fails; the name comes back
// when it ends, also when the test fails on the way.
class HiddenTable
{
public:
    HiddenTable(DatabaseTest::DirectConnection &direct, const QString &table)
        : m_direct(direct)
        , m_table(table)
    {
        m_hidden = m_direct.exec(QStringLiteral("RENAME TABLE velmorant.%1 TO velmorant.%1_hidden").arg(m_table));
    }
    ~HiddenTable()
    {
        if (m_hidden)
            m_direct.exec(QStringLiteral("RENAME TABLE velmorant.%1_hidden TO velmorant.%1").arg(m_table));
    }
    HiddenTable(const HiddenTable &) = delete;
    HiddenTable &operator=(const HiddenTable &) = delete;
    bool isHidden() const { return m_hidden; }

private:
    DatabaseTest::DirectConnection &m_direct;
    QString m_table;
    bool m_hidden = false;
};

} // namespace ProxyFixture
