// Sequences over SQL: a sequence of 2,000 entries read whole with SQL::Sequence::getSequence (the
// row, its asset with the custom field list, item id and site, its projects and the entries),
// and a version of a 500-entry sequence with 2,000 markers made with
// SQL::Sequence::makeNewVersion (the source's collection begun, the new asset with its custom
// value row and site link, the sequence row, the markers read once, every entry and marker
// written, each marker with its custom value row, and the revision raised, in one transaction
// with the program's savepoints). Each beside the MariaDB C client running the same statements,
// each prepared once, on the same rows. Each version is made inside a transaction that is rolled
// back outside the timing, so every pass starts from the same rows. Compared in processor time.
//
// The server: with ZUREDI_TEST_FIXTURES set, the fixture's MariaDB server that is running (its
// sequence, asset and custom value tables are emptied); otherwise a private one started with the
// fixture script in a temporary folder and given the test schema. Figures come from a Release
// build.
#include "DatabaseBench.h"
#include "PeerRatios.h"
#include "TestFixtures.h"

#include "database/core/Connection.h"
#include "database/core/DatabaseUtil.h"
#include "database/core/Transaction.h"
#include "database/projects/Sequence.h"
#include "media/core/FrameRate.h"
#include "media/core/Timecode.h"
#include "util/uuid/Uuid.h"

#include <QCoreApplication>
#include <QDateTime>

#include <benchmark/benchmark.h>
#include <mysql.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {

using DatabaseBench::intBind;
using DatabaseBench::textBind;

// The SQL below relies on these sizes. versionMarkers has to be four times versionEntries, because
// marker m goes to entry m / 4, and a multiple of 500, because the marker batches in makeRows have
// no upper bound of their own.
constexpr int readEntries = 2000;
constexpr int versionEntries = 500;
constexpr int versionMarkers = 2000;
// These ids also serve as asset ids: BM_MakeVersionClient uses versionSequence as the id of the
// source's asset. makeRows spells 1 and 2 out in its SQL text, so a change here must be made there
// too.
constexpr int readSequence = 1;
constexpr int versionSequence = 2;

TestFixtures::ServerInfo g_server;
// run and Statement::prepare share this connection, so a BEGIN or SAVEPOINT sent as plain text
// also covers the prepared statements executed after it.
MYSQL *g_client = nullptr;

// True when the server accepts the statement. No result is fetched, so this suits statements that
// return no rows: after a SELECT the unread result would block the next command on the connection.
bool run(const std::string &statement)
{
    return mysql_real_query(g_client, statement.data(), statement.size()) == 0;
}

// The text of a frame count at 25 frames a second, in the form the timecode columns are filled
// with. 90000 frames, used as the end of both sequences, are one hour.
std::string timecodeText(int frames)
{
    return Media::Timecode::fromFrameCount(frames, Media::FrameRate(25, 1, false))
        .toString(Media::Timecode::FormatWithRate)
        .toStdString();
}

// Sequence 1 (asset 1) with 2,000 entries; sequence 2 (asset 2) with 500 entries and four markers
// on each; both assets at the local site 1.
bool makeRows()
{
    // Emptying the custom field and project link tables matters to the reading benchmark too:
    // BM_ReadSequenceClient expects no rows at all from them and counts a pass as failed
    // otherwise.
    const char *tables[] = {"qorm_bins.sequences", "qorm_bins.sequence_entries", "qorm_bins.sequence_markers",
        "qorm_bins.sequence_markers_comments", "qorm_bins.link_project_items", "velmorant.assets", "velmorant.sites",
        "velmorant.link_assets_sites", "qorm_custom.custom_fields", "qorm_custom.link_custom_asset_meta_data",
        "qorm_custom.link_custom_sequence_marker_data"};
    for (const char *table : tables) {
        if (!run(std::string("DELETE FROM ") + table))
            return false;
    }
    // The uuids are made by the server, so the site's has to be read back later, before
    // BM_MakeVersionClient can look the site up by it. Asset type 10 is the type the client's new
    // version is inserted with as well.
    if (!run("INSERT INTO velmorant.sites (site_id, uuid, name, label, is_local) VALUES (1, UUID(), 'here', 'Here', "
             "1)")
        || !run("INSERT INTO velmorant.assets (asset_id, revision, asset_type, uuid) VALUES (1, 1, 10, UUID()), (2, 1, "
                "10, UUID())")
        || !run("INSERT INTO velmorant.link_assets_sites (site_id, asset_id) VALUES (1, 1), (1, 2)")
        || !run("INSERT INTO qorm_bins.sequences (sequence_id, name, asset_id, video_frame_rate, timecode_start, "
                "timecode_end) VALUES (1, 'read', 1, '25/1', '"
            + timecodeText(0) + "', '" + timecodeText(90000) + "'), (2, 'versioned', 2, '25/1', '" + timecodeText(0)
            + "', '" + timecodeText(90000) + "')"))
        return false;
    // The counter runs on across both sequences instead of restarting: the first takes ids 1 to
    // 2000, the second 2001 to 2500. The markers below compute their entry ids from this.
    int entryId = 1;
    for (const auto &[sequence, count] : {std::pair {readSequence, readEntries}, {versionSequence, versionEntries}}) {
        // One INSERT carries at most 500 rows, which bounds the length of a statement: the first
        // sequence takes four of them, the second one.
        for (int first = 0; first < count; first += 500) {
            std::string entries = "INSERT INTO qorm_bins.sequence_entries (sequence_entry_id, sequence_id, "
                                  "entry_index, clip_id, timecode_start, timecode_end, name, comment, thumbnail, "
                                  "sequence_entry_uuid) VALUES ";
            // Entry i covers 40 frames out of every 50: entry 3 runs from frame 150 to frame 190.
            // Clip ids start at 1000 in both sequences, so 1000 to 1499 occur in each.
            for (int i = first; i < first + 500 && i < count; ++i, ++entryId) {
                entries += std::string(i == first ? "" : ",") + "(" + std::to_string(entryId) + ", "
                    + std::to_string(sequence) + ", " + std::to_string(i) + ", " + std::to_string(1000 + i) + ", '"
                    + timecodeText(i * 50) + "', '" + timecodeText(i * 50 + 40) + "', 'shot " + std::to_string(i)
                    + "', 'note', 'thumb', UUID())";
            }
            if (!run(entries))
                return false;
        }
    }
    // The version's source entries are 2,001 to 2,500.
    for (int first = 0; first < versionMarkers; first += 500) {
        // The marker's own id is left to the server, and rows are written in the order of their
        // entries. BM_MakeVersionClient needs that order, since it walks markers and entries side
        // by side.
        std::string markers = "INSERT INTO qorm_bins.sequence_markers (sequence_id, sequence_entry_id, "
                              "sequence_marker_uuid, in_time, out_time, comment, rating, name, user, source, "
                              "approved) VALUES ";
        for (int m = first; m < first + 500; ++m) {
            // Markers 0 to 3 fall on entry 2001 and marker 1999 on entry 2500 (2001 + 499). Within
            // an entry they start at frames 0, 5, 10 and 15 and last two frames.
            markers += std::string(m == first ? "" : ",") + "(2, " + std::to_string(readEntries + 1 + m / 4)
                + ", UUID(), '" + timecodeText(m % 4 * 5) + "', '" + timecodeText(m % 4 * 5 + 2) + "', 'marker "
                + std::to_string(m) + "', 3, 'Marker " + std::to_string(m) + "', 'ada', 'user', 0)";
        }
        if (!run(markers))
            return false;
    }
    return true;
}

// A prepared statement on the bench's connection. Callers compare execute's result with the
// expected number of rows for a SELECT, and take a result of zero or more as success for a write.
struct Statement : DatabaseBench::TextStatement
{
    // The base class name is required: this one-argument prepare hides the inherited one, so an
    // unqualified call with two arguments would not compile.
    bool prepare(const std::string &text) { return TextStatement::prepare(g_client, text); }
};

// A parameter bound as SQL NULL, for the columns a new version leaves unset.
MYSQL_BIND nullBind()
{
    // The returned bind carries the address of this flag, so it has to outlive the call; an
    // ordinary local would leave the pointer dangling.
    static my_bool null = 1;
    MYSQL_BIND bind;
    // The client library reads pointers and flags from the structure, so members not set below
    // must be zero.
    std::memset(&bind, 0, sizeof bind);
    bind.buffer_type = MYSQL_TYPE_NULL;
    bind.is_null = &null;
    return bind;
}

void BM_ReadSequence(benchmark::State &state)
{
    // Counts the passes that gave the full result. It is compared with the number of iterations
    // after the loop, so one short read is enough to mark the whole benchmark as failed.
    int read = 0;
    for (auto _ : state) {
        const Qorm::SequenceData sequence = SQL::Sequence::getSequence(readSequence, false);
        read += sequence.entries().size() == readEntries && sequence.assetData().isValid();
        benchmark::DoNotOptimize(sequence);
    }
    if (read != int(state.iterations()))
        state.SkipWithError("getSequence did not read the whole sequence");
    state.SetItemsProcessed(state.iterations() * readEntries);
}

void BM_ReadSequenceClient(benchmark::State &state)
{
    Statement row, asset, fields, item, siteLink, site, projects, entries;
    if (!row.prepare("SELECT sequence_id, name, video_frame_rate, asset_id, aaf, aaf_write_time, xml, xml_write_time, "
                     "vrok_edit, vrok_edit_write_time, proxy, proxy_write_time, timecode_start, timecode_end, owner_id "
                     "FROM qorm_bins.sequences WHERE sequence_id=?")
        || !asset.prepare("SELECT asset_id,asset_type,comments,thumbnail,uuid,last_modified,revision,nle_id,version,"
                          "version_creation_time,version_collection_uuid FROM velmorant.assets WHERE asset_id = ?")
        || !fields.prepare("SELECT custom_field_id, custom_field_uuid, column_key, type FROM qorm_custom.custom_fields "
                           "WHERE ( extends=? )")
        || !item.prepare("SELECT sequence_id FROM qorm_bins.sequences WHERE asset_id = ?")
        || !siteLink.prepare("SELECT site_id FROM velmorant.link_assets_sites WHERE asset_id = ?")
        || !site.prepare("SELECT uuid,name,label,color,hostname,is_local,deleted,connected,storage FROM "
                         "velmorant.sites WHERE site_id = ?")
        || !projects.prepare("SELECT DISTINCT project_id FROM qorm_bins.link_project_items WHERE( sequence_id=? AND "
                             "project_id IS NOT NULL )")
        || !entries.prepare("SELECT sequence_id, entry_index, sequence_entry_id, clip_id, name, thumbnail, "
                            "timecode_start, timecode_end, comment, sequence_entry_uuid FROM "
                            "qorm_bins.sequence_entries WHERE sequence_id = ? ORDER BY entry_index, "
                            "sequence_entry_id")) {
        state.SkipWithError("could not prepare");
        return;
    }
    int read = 0;
    for (auto _ : state) {
        // A MYSQL_BIND points at its value, so the ids live in named variables until the
        // statements have run. They are the ids makeRows wrote, not values taken from the rows
        // read, which lets all the binds be built up front.
        int sequenceId = readSequence;
        int assetId = 1;
        int kind = 0;
        int siteId = 1;
        MYSQL_BIND sequenceBind = intBind(sequenceId);
        MYSQL_BIND assetBind = intBind(assetId);
        MYSQL_BIND kindBind = intBind(kind);
        MYSQL_BIND siteBind = intBind(siteId);
        // Declared inside the loop so that every pass allocates and frees its rows, as
        // BM_ReadSequence does with the object it receives.
        std::vector<std::vector<std::string>> rows;
        rows.reserve(readEntries);
        // The chain stops at the first count that differs. Only the entries are collected into
        // rows; the other statements are checked by their row count alone.
        const bool ok = row.execute(&sequenceBind) == 1 && asset.execute(&assetBind) == 1
            && fields.execute(&kindBind) == 0 && item.execute(&assetBind) == 1 && siteLink.execute(&assetBind) == 1
            && site.execute(&siteBind) == 1 && projects.execute(&sequenceBind) == 0
            && entries.execute(&sequenceBind, &rows) == readEntries;
        read += ok;
        benchmark::DoNotOptimize(rows);
    }
    if (read != int(state.iterations()))
        state.SkipWithError("the C client did not read the whole sequence");
    state.SetItemsProcessed(state.iterations() * readEntries);
}

void BM_MakeVersion(benchmark::State &state)
{
    // Read once, outside the timing. It stays valid for every pass because the rollback puts the
    // source's rows back as they were.
    const Qorm::SequenceData source = SQL::Sequence::getSequence(versionSequence, true);
    int made = 0;
    for (auto _ : state) {
        state.PauseTiming();
        // Held by pointer so that it can be ended at a chosen point. As a plain local it would be
        // destroyed at the end of the loop body, after timing has resumed, and the rollback would
        // be measured.
        auto outer = std::make_unique<Database::Transaction>(QStringLiteral("qorm_bins"));
        state.ResumeTiming();
        const Qorm::SequenceData version = SQL::Sequence::makeNewVersion(source, true, false, Maybe<bool>(), false);
        state.PauseTiming();
        // Checked while the clock is stopped, so the test itself costs the measurement nothing.
        made += version.isValid() && version.entries().size() == versionEntries;
        outer.reset();
        state.ResumeTiming();
    }
    if (made != int(state.iterations()))
        state.SkipWithError("makeNewVersion failed");
    // An item is one entry or one marker written, 2,500 a pass. The client's benchmark counts the
    // same way, which keeps the two rates comparable.
    state.SetItemsProcessed(state.iterations() * (versionEntries + versionMarkers));
}

void BM_MakeVersionClient(benchmark::State &state)
{
    Statement startCollection, raise, insertAsset, countValues, insertValues, siteByUuid, site, linkChecks, link,
        insertSequence, markers, insertEntry, insertMarker, countMarkerValues, insertMarkerValues, assetOfSequence;
    // In raise, a missing or negative revision counts as 0 and so becomes 1, while revision 1
    // becomes 2. LAST_INSERT_ID(...) also changes the connection's last insert id, which is why
    // new row ids are taken below from the handle of the INSERT that made them.
    if (!startCollection.prepare("UPDATE velmorant.assets SET version_collection_uuid=?, version_creation_time=?, "
                                 "version=? WHERE ( asset_id=?)")
        || !raise.prepare("UPDATE velmorant.assets SET last_modified=?, revision=LAST_INSERT_ID(IF(revision IS NULL "
                          "OR revision < 0, 0, revision) + 1) WHERE ( asset_id=? )")
        || !insertAsset.prepare("INSERT INTO velmorant.assets (asset_type, comments, thumbnail, uuid, last_modified, "
                                "revision, nle_id, version, version_creation_time, version_collection_uuid) VALUES (?, "
                                "?, ?, ?, ?, ?, ?, ?, ?, ?)")
        || !countValues.prepare("SELECT COUNT(*) FROM qorm_custom.link_custom_asset_meta_data WHERE( asset_id=? )")
        || !insertValues.prepare("INSERT INTO qorm_custom.link_custom_asset_meta_data (asset_id ) VALUES( ? )")
        || !siteByUuid.prepare("SELECT site_id FROM velmorant.sites WHERE uuid = ?")
        || !site.prepare("SELECT uuid,name,label,color,hostname,is_local,deleted,connected,storage FROM "
                         "velmorant.sites WHERE site_id = ?")
        || !linkChecks.prepare("SELECT (SELECT COUNT(*) FROM velmorant.sites WHERE site_id=?), (SELECT COUNT(*) FROM "
                               "velmorant.assets WHERE asset_id=?), (SELECT COUNT(*) FROM velmorant.link_assets_sites "
                               "WHERE site_id=? AND asset_id=?)")
        || !link.prepare("INSERT INTO velmorant.link_assets_sites ( site_id, asset_id ) VALUES ( ?, ? )")
        || !insertSequence.prepare("INSERT INTO qorm_bins.sequences ( name, asset_id, owner_id, aaf, aaf_write_time, "
                                   "xml, xml_write_time, vrok_edit, vrok_edit_write_time, proxy, proxy_write_time, "
                                   "video_frame_rate, timecode_start, timecode_end ) VALUES ( ?, ?, ?, ?, ?, ?, ?, ?, "
                                   "?, ?, ?, ?, ?, ? )")
        || !markers.prepare("SELECT entry_id, sequence_id, sequence_entry_id, sequence_marker_uuid, thumbnail, "
                            "in_time, out_time, created_date, comment, color, rating, name, user, source, "
                            "source_metadata, approved FROM qorm_bins.sequence_markers WHERE sequence_id = ? ORDER BY "
                            "entry_id")
        || !insertEntry.prepare("INSERT INTO qorm_bins.sequence_entries ( clip_id, sequence_id, entry_index, "
                                "timecode_start, timecode_end, name, comment, sequence_entry_uuid )  VALUES ( ?, ?, ?, "
                                "?, ?, ?, ?, ? )")
        || !insertMarker.prepare("INSERT INTO qorm_bins.sequence_markers ( sequence_id, sequence_marker_uuid, "
                                 "in_time, out_time, created_date, comment, color, rating, name, user, thumbnail, "
                                 "source, source_metadata, sequence_entry_id, approved) VALUES( ?, ?, ?, ?, ?, ?, ?, "
                                 "?, ?, ?, ?, ?, ?, ?, ? )")
        || !countMarkerValues.prepare("SELECT COUNT(*) FROM qorm_custom.link_custom_sequence_marker_data WHERE( "
                                      "sequence_marker_entry_id=? )")
        || !insertMarkerValues.prepare(
            "INSERT INTO qorm_custom.link_custom_sequence_marker_data (sequence_marker_entry_id ) VALUES( ? )")
        || !assetOfSequence.prepare("SELECT asset_id FROM qorm_bins.sequences WHERE sequence_id = ?")) {
        state.SkipWithError("could not prepare");
        return;
    }
    // The source's entries as the caller holds them: read before the timing.
    std::vector<std::vector<std::string>> sourceEntries;
    {
        // The columns are used by position in the loop: 0 is the entry id, 1 the clip id, 2 and 3
        // the timecodes, 4 the name and 5 the comment. Ordering by entry_index makes position i in
        // the list the entry with index i.
        Statement read;
        int sequenceId = versionSequence;
        MYSQL_BIND bind = intBind(sequenceId);
        if (!read.prepare("SELECT sequence_entry_id, clip_id, timecode_start, timecode_end, name, comment FROM "
                          "qorm_bins.sequence_entries WHERE sequence_id = ? ORDER BY entry_index")
            || read.execute(&bind, &sourceEntries) != versionEntries) {
            state.SkipWithError("could not read the source");
            return;
        }
    }
    const std::string siteUuid = [] {
        Statement read;
        std::vector<std::vector<std::string>> rows;
        return read.prepare("SELECT uuid FROM velmorant.sites WHERE site_id = 1") && read.execute(nullptr, &rows) == 1
            ? rows[0][0]
            : std::string();
    }();

    int made = 0;
    for (auto _ : state) {
        state.PauseTiming();
        // Matched by the ROLLBACK at the end of the pass. Without a transaction the savepoints
        // would have nothing to belong to and the rows would pile up from pass to pass.
        if (!run("BEGIN")) {
            state.SkipWithError("could not begin");
            return;
        }
        state.ResumeTiming();
        // From here on a failure clears ok, and the && chains then skip the remaining statements.
        // Nothing is undone step by step: the closing ROLLBACK discards the whole pass.
        bool ok = run("SAVEPOINT version");
        // The source becomes version 1 of a new collection.
        int sourceAsset = versionSequence;
        int one = 1;
        // The same collection uuid goes on the source's asset as version 1 and on the new asset as
        // version 2, which is what ties the two together.
        std::string collection = uuidToStrippedString(createRandomUuid()).toStdString();
        std::string now
            = QDateTime::currentDateTimeUtc().toString(QStringLiteral("yyyy-MM-dd hh:mm:ss.zzz")).toStdString();
        // Length slots for the bound texts. Two texts of one execute must not share a slot, but a
        // slot can be used again once its statement has run, as 0, 1 and 2 are further down.
        unsigned long l[16];
        {
            MYSQL_BIND values[4]
                = {textBind(collection, l[0]), textBind(now, l[1]), intBind(one), intBind(sourceAsset)};
            MYSQL_BIND raiseValues[2] = {textBind(now, l[2]), intBind(sourceAsset)};
            ok = ok && run("SAVEPOINT source_asset") && startCollection.execute(values) >= 0
                && raise.execute(raiseValues) >= 0 && run("RELEASE SAVEPOINT source_asset");
        }
        // The new version's asset with its custom value row and site link, then its row.
        int type = 10;
        int two = 2;
        std::string empty;
        std::string uuid = uuidToStrippedString(createRandomUuid()).toStdString();
        // The values follow the column list of insertAsset by position: revision is 1, nle_id is
        // NULL and version is 2. The empty text is bound twice, with a length slot for each use.
        MYSQL_BIND assetValues[10]
            = {intBind(type), textBind(empty, l[3]), textBind(empty, l[4]), textBind(uuid, l[5]), textBind(now, l[6]),
                intBind(one), nullBind(), intBind(two), textBind(now, l[7]), textBind(collection, l[8])};
        // The savepoints nest: the asset's lies inside the sequence's, which stays open until the
        // sequence row is in.
        ok = ok && run("SAVEPOINT sequence") && run("SAVEPOINT asset") && insertAsset.execute(assetValues) >= 0;
        // If the insert failed or was skipped this number means nothing, but ok is false by then
        // and no later statement runs with it.
        int assetId = int(mysql_stmt_insert_id(insertAsset.stmt));
        int siteId = 1;
        std::string siteText = siteUuid;
        MYSQL_BIND assetBind = intBind(assetId);
        MYSQL_BIND siteUuidBind = textBind(siteText, l[9]);
        MYSQL_BIND siteBind = intBind(siteId);
        MYSQL_BIND checks[4] = {intBind(siteId), intBind(assetId), intBind(siteId), intBind(assetId)};
        MYSQL_BIND linkValues[2] = {intBind(siteId), intBind(assetId)};
        // A COUNT query returns one row whatever the count, as does linkChecks with its three
        // subqueries. Comparing with 1 therefore shows that the query ran, not what it counted.
        ok = ok && countValues.execute(&assetBind) == 1 && insertValues.execute(&assetBind) >= 0
            && siteByUuid.execute(&siteUuidBind) == 1 && site.execute(&siteBind) == 1 && linkChecks.execute(checks) == 1
            && link.execute(linkValues) >= 0 && run("RELEASE SAVEPOINT asset");
        std::string name = "versioned";
        std::string rate = "25/1";
        std::string start = timecodeText(0);
        std::string end = timecodeText(90000);
        // In column order: the owner and the four write times are NULL, and the four file columns
        // hold empty text. The name, rate and timecodes repeat what makeRows gave the source.
        MYSQL_BIND sequenceValues[14] = {textBind(name, l[10]), intBind(assetId), nullBind(), textBind(empty, l[11]),
            nullBind(), textBind(empty, l[12]), nullBind(), textBind(empty, l[13]), nullBind(), textBind(empty, l[14]),
            nullBind(), textBind(rate, l[15]), textBind(start, l[0]), textBind(end, l[1])};
        ok = ok && insertSequence.execute(sequenceValues) >= 0 && run("RELEASE SAVEPOINT sequence");
        // The id is kept in the statement's handle, so the RELEASE SAVEPOINT sent in between does
        // not disturb it.
        int sequenceId = int(mysql_stmt_insert_id(insertSequence.stmt));

        // The source's markers, read once, then each entry with the markers on it.
        int sourceSequence = versionSequence;
        MYSQL_BIND sourceBind = intBind(sourceSequence);
        std::vector<std::vector<std::string>> markerRows;
        markerRows.reserve(versionMarkers);
        ok = ok && markers.execute(&sourceBind, &markerRows) == versionMarkers;
        // One cursor for all entries. It moves forward only, so the markers have to arrive grouped
        // in the order of the entries; then a single pass over the list places them all without a
        // search.
        size_t nextMarker = 0;
        for (int i = 0; ok && i < versionEntries; ++i) {
            std::vector<std::string> &entry = sourceEntries[size_t(i)];
            int clipId = std::stoi(entry[1]);
            int index = i;
            // The copied entry gets a uuid of its own; its clip, range, name and comment come from
            // the source.
            std::string entryUuid = uuidToStrippedString(createRandomUuid()).toStdString();
            unsigned long e[5];
            MYSQL_BIND entryValues[8] = {intBind(clipId), intBind(sequenceId), intBind(index), textBind(entry[2], e[0]),
                textBind(entry[3], e[1]), textBind(entry[4], e[2]), textBind(entry[5], e[3]),
                textBind(entryUuid, e[4])};
            ok = insertEntry.execute(entryValues) >= 0;
            int entryId = int(mysql_stmt_insert_id(insertEntry.stmt));
            // Both ids were fetched as text and are compared as text. Entry 2001 takes markers 0
            // to 3 and stops at marker 4, whose entry is 2002; the cursor then already stands at
            // the next entry's first marker.
            for (; ok && nextMarker < markerRows.size() && markerRows[nextMarker][2] == entry[0]; ++nextMarker) {
                std::vector<std::string> &marker = markerRows[nextMarker];
                std::string markerUuid = uuidToStrippedString(createRandomUuid()).toStdString();
                int rating = std::stoi(marker[10]);
                int approved = 0;
                unsigned long m[9];
                // The order is that of insertMarker, which differs from the SELECT's: the
                // thumbnail, column 4 of the row read, comes after the user here. The marker is
                // attached to the new sequence and the new entry, not to the ids it was read with.
                MYSQL_BIND markerValues[15]
                    = {intBind(sequenceId), textBind(markerUuid, m[0]), textBind(marker[5], m[1]),
                        textBind(marker[6], m[2]), nullBind(), textBind(marker[8], m[3]), nullBind(), intBind(rating),
                        textBind(marker[11], m[4]), textBind(marker[12], m[5]), textBind(marker[4], m[6]),
                        textBind(marker[13], m[7]), nullBind(), intBind(entryId), intBind(approved)};
                // Each marker costs five statements: the savepoint, the insert, the count, the
                // custom value row and the release. For 2,000 markers that is 10,000 statements a
                // pass, far more than the rest of the version needs.
                ok = run("SAVEPOINT marker") && insertMarker.execute(markerValues) >= 0;
                int markerId = int(mysql_stmt_insert_id(insertMarker.stmt));
                MYSQL_BIND markerBind = intBind(markerId);
                ok = ok && countMarkerValues.execute(&markerBind) == 1 && insertMarkerValues.execute(&markerBind) >= 0
                    && run("RELEASE SAVEPOINT marker");
            }
        }
        // The new version's revision.
        MYSQL_BIND newSequence = intBind(sequenceId);
        std::string later
            = QDateTime::currentDateTimeUtc().toString(QStringLiteral("yyyy-MM-dd hh:mm:ss.zzz")).toStdString();
        // The new asset was inserted with revision 1, so this raises it to 2, with a time taken
        // after all entries and markers were written.
        MYSQL_BIND raiseNew[2] = {textBind(later, l[2]), intBind(assetId)};
        // The cursor must have reached the end. A marker whose entry came out of order would have
        // stopped it early, and the pass would count as failed instead of passing with markers
        // left out.
        ok = ok && nextMarker == size_t(versionMarkers) && assetOfSequence.execute(&newSequence) == 1
            && raise.execute(raiseNew) >= 0 && run("RELEASE SAVEPOINT version");
        state.PauseTiming();
        made += ok;
        // Printed before the rollback, because the next command on the connection replaces the
        // error text.
        if (!ok)
            fprintf(stderr, "%s\n", mysql_error(g_client));
        // A failed rollback ends the benchmark: the next BEGIN would commit the transaction still
        // open, and later passes would start from changed rows.
        if (!run("ROLLBACK")) {
            state.SkipWithError("could not roll back");
            return;
        }
        state.ResumeTiming();
    }
    if (made != int(state.iterations()))
        state.SkipWithError("the C client failed to make the version");
    state.SetItemsProcessed(state.iterations() * (versionEntries + versionMarkers));
}

// Registration uses the function's name, and main pairs the benchmarks by those names as strings,
// so a renamed function has to be renamed there as well.
BENCHMARK(BM_ReadSequence)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReadSequenceClient)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MakeVersion)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MakeVersionClient)->Unit(benchmark::kMillisecond);

} // namespace

// Describes the run and leaves the sequence of steps to DatabaseBench::main, which receives the
// server details and the connection along with it.
int main(int argc, char **argv)
{
    // Inside main this variable hides the function run, so statements cannot be sent by that name
    // here.
    DatabaseBench::Run run;
    run.schema = true;
    run.fill = makeRows;
    // No clean-up step is given: makeRows deletes earlier rows before it inserts, so a repeated
    // run does not depend on one.
    run.empty = {};
    run.measure = [](int argc, char **argv) {
        // Each pair names the program's benchmark first and the C client's equivalent second.
        return Bench::runWithPeers(
            argc, argv, {{"BM_ReadSequence", "BM_ReadSequenceClient"}, {"BM_MakeVersion", "BM_MakeVersionClient"}});
    };
    return DatabaseBench::main(argc, argv, g_server, g_client, run);
}
