/*
 * Runs plain SQL on a DirectConnection that the caller supplies, so test data and checks bypass
 * the code under test. A test empties gTables, adds its rows with fixed ids and compares snapshots
 * or a revision taken before and after a call. The add functions return false when a statement
 * fails, so wrap them in a check.
 */
#pragma once

// What the sequence tests share: the tables they empty, rows put in behind the program's back
// and snapshots of tables to compare around a failure.

#include "DatabaseTestSupport.h"

#include "media/core/FrameRate.h"
#include "media/core/Timecode.h"

#include <QString>
#include <QStringList>
#include <QVariant>

namespace SequenceTest {

inline const QString gSequences = QStringLiteral("qorm_bins.sequences");
inline const QString gEntries = QStringLiteral("qorm_bins.sequence_entries");
inline const QString gMarkers = QStringLiteral("qorm_bins.sequence_markers");
inline const QString gComments = QStringLiteral("qorm_bins.sequence_markers_comments");
inline const QString gAssets = QStringLiteral("velmorant.assets");
inline const QString gMarkerValues = QStringLiteral("qorm_custom.link_custom_sequence_marker_data");

// Built from the names above, so it has to stay below them. A table that a test fills but that is
// missing here would keep its rows for the next test.
inline const QStringList gTables = {gSequences, gEntries, gMarkers, gComments, gAssets, gMarkerValues,
    QStringLiteral("qorm_bins.link_project_items"), QStringLiteral("velmorant.link_assets_sites"),
    QStringLiteral("velmorant.sites"), QStringLiteral("velmorant.vendor_data"),
    QStringLiteral("velmorant.link_assets_vendor_data"), QStringLiteral("qorm_custom.custom_fields"),
    QStringLiteral("qorm_custom.link_custom_asset_meta_data"), QStringLiteral("admin.users")};

// The same rate as the '25/1' that addSequence() stores; change both together.
inline Media::FrameRate pal()
{
    return Media::FrameRate(25, 1, false);
}

inline Media::Timecode tc(int hours, int minutes, int seconds, int frames)
{
    return Media::Timecode(hours, minutes, seconds, frames, pal());
}

inline QString tcText(int hours, int minutes, int seconds, int frames)
{
    return tc(hours, minutes, seconds, frames).toString(Media::Timecode::FormatWithRate);
}

// Every row of the table in key order, each as its columns' texts joined by "|".
inline QStringList snapshot(DatabaseTest::DirectConnection &direct, const QString &table, const QString &key)
{
    QStringList rows;
    // Builds the column list from the schema, so new columns are covered by themselves. IFNULL is
    // needed because CONCAT gives NULL as soon as one argument is NULL, and the row would drop
    // out: with columns a and b, the values 1 and NULL become "1|~".
    const QString columns = direct
                                .value(QStringLiteral("SELECT GROUP_CONCAT(CONCAT('IFNULL(', column_name, ', ''~'')') "
                                                      "ORDER BY ordinal_position SEPARATOR ', ''|'', ') FROM "
                                                      "information_schema.columns WHERE CONCAT(table_schema, '.', "
                                                      "table_name) = ?"),
                                    {table})
                                .toString();
    // Table and key are names and can't be bound, so they go into the text.
    const QVariant all = direct.value(
        QStringLiteral("SELECT GROUP_CONCAT(CONCAT(%1) ORDER BY %2 SEPARATOR '\\n') FROM %3").arg(columns, key, table));
    // GROUP_CONCAT over an empty table gives NULL, which becomes an empty list.
    if (!all.isNull())
        rows = all.toString().split(QLatin1Char('\n'));
    return rows;
}

// Sequence id with asset id (revision 1) and an owner; ids given so tests can name them.
inline bool addSequence(DatabaseTest::DirectConnection &direct, int sequenceId, int assetId, const QString &name,
    const QVariant &owner = QVariant(QVariant::Int))
{
    // The asset goes in first because the sequence refers to it; if that fails, the second insert
    // isn't tried. The default owner is a null integer, stored as NULL. The sequence runs for one
    // minute from 10:00:00:00.
    return direct.exec(QStringLiteral("INSERT INTO velmorant.assets ( asset_id, revision, asset_type, uuid ) VALUES( "
                                      "?, 1, 10, UUID() )"),
               {assetId})
        && direct.exec(QStringLiteral("INSERT INTO qorm_bins.sequences ( sequence_id, name, asset_id, owner_id, "
                                      "video_frame_rate, timecode_start, timecode_end ) VALUES( ?, ?, ?, ?, '25/1', ?, "
                                      "? )"),
            {sequenceId, name, assetId, owner, tcText(10, 0, 0, 0), tcText(10, 1, 0, 0)});
}

// The site that full asset loads link an asset without site to.
inline bool addLocalSite(DatabaseTest::DirectConnection &direct)
{
    return direct.exec(QStringLiteral("INSERT INTO velmorant.sites (site_id, uuid, name, label, is_local) VALUES (1, "
                                      "UUID(), 'here', 'Here', 1)"));
}

inline int revision(DatabaseTest::DirectConnection &direct, int assetId)
{
    // Starts at 1 for an asset made by addSequence().
    return direct.value(QStringLiteral("SELECT revision FROM velmorant.assets WHERE asset_id = ?"), {assetId}).toInt();
}

inline bool addUser(DatabaseTest::DirectConnection &direct, int userId, const QString &name)
{
    return direct.exec(QStringLiteral("INSERT INTO admin.users ( user_id, username ) VALUES( ?, ? )"), {userId, name});
}

} // namespace SequenceTest
