// Log entries of one capture: its 2,000 entries read with their 20 custom values
// (getEntriesForCapture: the unnamed count, the rows, allBasic once, one custom read per entry),
// and 2,000 unnamed entries named with the marker-number scheme (setLogEntryNamesOnCapture: the
// unnamed rows, then per entry the capture's clips, the names used, the count, the name written
// and the capture's clip assets raised in a transaction). Each beside the MariaDB C client
// running the same statements, each prepared once, on the same rows. Compared in processor time.
//
// The server: with ZUREDI_TEST_FIXTURES set, the fixture's MariaDB server that is running;
// otherwise a private one started with the fixture script in a temporary folder and given the
// test schema. The rows and fields are made for the run and removed at its end. Figures come
// from a Release build.
#include "DatabaseBench.h"
#include "PeerRatios.h"
#include "TestFixtures.h"

#include "database/core/DatabaseUtil.h"
#include "database/custom/CustomMetaDataField.h"
#include "database/logging/Logging.h"

#include <QDateTime>

#include <benchmark/benchmark.h>
#include <mysql.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

namespace Field = SQL::CustomMetaDataField;
using Qorm::CustomMetaDataFieldData;

// Rows are built in blocks that run to their full 200, so this must stay a multiple of 200: with
// 2100 the loops would write 2200 rows.
constexpr int entries = 2000;
constexpr int customFields = 20;
// The capture read, and the capture named, each with one clip whose asset is raised.
constexpr int readCapture = 900001;
// The same number is also the chunk group, clip and asset id of this capture. fill() and empty()
// write those ids out as literals, so a change here has to be made there too.
constexpr int namedCapture = 900002;
// Read entries take the ids 900001 to 902000 and unnamed ones 910001 to 912000. The two ranges
// stay apart as long as there are at most 10,000 entries per capture.
constexpr int firstReadEntry = 900001;
constexpr int firstNamedEntry = 910001;

TestFixtures::ServerInfo g_server;
// The helper run() and the client's prepared statements share this one connection, so a result has
// to be fetched or freed before the next statement is sent.
MYSQL *g_client = nullptr;
// Filled by fill() in creation order. The insert of the custom values and the client's select list
// both take their column names from it, and empty() deletes the fields it holds.
QList<CustomMetaDataFieldData> g_fields;

// Meant for statements that return no rows: a result set would stay pending on the connection and
// block the next statement.
bool run(const std::string &statement)
{
    return mysql_real_query(g_client, statement.data(), statement.size()) == 0;
}

// Turns a frame count into a timecode of 25 frames a second from hour 10. For 1507 frames, 1507 /
// 1500 gives 1 minute, 60 % 60 gives 0 seconds and 7 frames remain: 10:01:00:07:25/1. The hour
// does not advance, so counts from 90,000 would wrap; the largest one used is 1999 * 7 + 5 =
// 13,998.
std::string timecode(int frames)
{
    char text[32];
    std::snprintf(text, sizeof text, "10:%02d:%02d:%02d:25/1", frames / 1500 % 60, frames / 25 % 60, frames % 25);
    return text;
}

// Entry i starts at frame 7 * i and ends 5 frames later, so entry 2 runs from frame 14 to 19.
// In-times therefore rise with the entry id and no two entries overlap. Unnamed entries get SQL
// NULL, which the unnamed lookups match with IS NULL.
bool insertEntries(int capture, int first, bool named)
{
    for (int block = 0; block < entries; block += 200) {
        std::string insert = "INSERT INTO velmorant.logging ( entry_id, chain_id, log_entry_uuid, in_time, out_time, "
                             "comment, color, rating, name, user, source, approved ) VALUES ";
        for (int i = block; i < block + 200; ++i) {
            insert += i == block ? "(" : ",(";
            insert += std::to_string(first + i) + "," + std::to_string(capture) + ",UUID(),'" + timecode(i * 7) + "','"
                + timecode(i * 7 + 5) + "','comment " + std::to_string(i) + "',4278255360,3,"
                + (named ? "'Shot " + std::to_string(i) + "'" : std::string("NULL")) + ",'ada','user',0)";
        }
        // Blocks written before a failure stay in the table until empty() deletes them by their
        // chain_id.
        if (!run(insert))
            return false;
    }
    return true;
}

// Brings the entries back to the state insertEntries left them in, so that the next naming finds
// all 2,000 unnamed again.
bool resetNames()
{
    return run("UPDATE velmorant.logging SET name = NULL WHERE chain_id = " + std::to_string(namedCapture));
}

// The results of the deletes are not looked at, so one that fails does not keep the later ones
// from running, and a table that fill() never reached just has no matching rows.
void empty()
{
    run("DELETE FROM velmorant.logging WHERE chain_id IN (" + std::to_string(readCapture) + ","
        + std::to_string(namedCapture) + ")");
    // This delete selects by entry id alone, with no capture to go by, so it covers the whole
    // range from 900001 upwards.
    run("DELETE FROM qorm_custom.link_custom_log_entry_data WHERE log_entry_id >= " + std::to_string(firstReadEntry));
    run("DELETE FROM velmorant.link_chunk_groups_files WHERE clip_id IN (900001, 900002)");
    run("DELETE FROM velmorant.link_chains_groups WHERE chain_id IN (900001, 900002)");
    run("DELETE FROM velmorant.clips WHERE clip_id IN (900001, 900002)");
    run("DELETE FROM velmorant.assets WHERE asset_id IN (900001, 900002)");
    run("DELETE FROM velmorant.chains WHERE chain_id IN (900001, 900002)");
    // The list holds the fields that fill() did create, so a filling that stopped halfway is
    // undone as far as it got.
    for (const CustomMetaDataFieldData &field : qAsConst(g_fields))
        Field::deleteCustomField(field.customFieldID());
}

// Stops at the first failure. The custom fields have to be created before their values, because
// the insert of the values names its columns by the fields' keys.
bool fill()
{
    // A capture leads to a chunk group, the group to a clip and the clip to an asset, with the
    // same number at each step, such as 900002 throughout. The client's clip lookup joins both
    // link tables; without a row in either it would find no clip, and no asset would be raised.
    if (!run("INSERT INTO velmorant.chains ( chain_id, tape ) VALUES (900001, 'R'), (900002, 'N')")
        || !run("INSERT INTO velmorant.link_chains_groups ( chain_id, chunk_group_id ) VALUES (900001, 900001), "
                "(900002, 900002)")
        || !run("INSERT INTO velmorant.link_chunk_groups_files ( chunk_group_id, clip_id ) VALUES (900001, 900001), "
                "(900002, 900002)")
        || !run("INSERT INTO velmorant.clips ( clip_id, asset_id ) VALUES (900001, 900001), (900002, 900002)")
        || !run("INSERT INTO velmorant.assets ( asset_id, revision ) VALUES (900001, 1), (900002, 1)"))
        return false;
    for (int i = 0; i < customFields; ++i) {
        // Logs is the kind that the client's field listing later selects on through the extends
        // column.
        const CustomMetaDataFieldData field = Field::createCustomField(QStringLiteral("bench log field %1").arg(i),
            QVariant::String, CustomMetaDataFieldData::Logs, CustomMetaDataFieldData::Normal,
            CustomMetaDataFieldData::Editable, false);
        if (!field.isValid())
            return false;
        g_fields.append(field);
    }
    for (int block = 0; block < entries; block += 200) {
        // One wide row per read entry, with a column for each field. For i = 2 and f = 5, entry
        // 900003 gets 'value 2.5' in its sixth field. The entries to be named get no custom
        // values.
        std::string insert = "INSERT INTO qorm_custom.link_custom_log_entry_data (log_entry_id";
        for (const CustomMetaDataFieldData &field : qAsConst(g_fields))
            insert += "," + field.key().toStdString();
        insert += ") VALUES ";
        for (int i = block; i < block + 200; ++i) {
            insert += (i == block ? "(" : ",(") + std::to_string(firstReadEntry + i);
            for (int f = 0; f < customFields; ++f)
                insert += ",'value " + std::to_string(i) + "." + std::to_string(f) + "'";
            insert += ")";
        }
        if (!run(insert))
            return false;
    }
    // The read capture is filled with names, so its unnamed count is 0; the other capture starts
    // with no names at all.
    return insertEntries(readCapture, firstReadEntry, true) && insertEntries(namedCapture, firstNamedEntry, false);
}

// Owns one prepared statement and closes it when the benchmark function returns, on the early
// error returns too.
struct Statement
{
    MYSQL_STMT *stmt = nullptr;
    // Call it once per object, since the handle is replaced without closing a former one. If the
    // server refuses the text, the handle still exists and the destructor closes it.
    bool prepare(const std::string &text)
    {
        stmt = mysql_stmt_init(g_client);
        return stmt && mysql_stmt_prepare(stmt, text.data(), text.size()) == 0;
    }
    ~Statement()
    {
        if (stmt)
            mysql_stmt_close(stmt);
    }
};

// The bind keeps the address of the value, not its content: a parameter is read at execute, a
// result is written at fetch. The int must outlive both. Zeroing leaves the optional pointers
// null, so a parameter counts as not NULL.
MYSQL_BIND intBind(int &value)
{
    MYSQL_BIND bind;
    std::memset(&bind, 0, sizeof bind);
    bind.buffer_type = MYSQL_TYPE_LONG;
    bind.buffer = &value;
    return bind;
}

// For a parameter, the length says how many bytes to send; for a result, the library stores the
// fetched length in it. The string must not be resized or reassigned while bound, since its buffer
// could move.
MYSQL_BIND textBind(std::string &text, unsigned long &length)
{
    MYSQL_BIND bind;
    std::memset(&bind, 0, sizeof bind);
    bind.buffer_type = MYSQL_TYPE_STRING;
    bind.buffer = text.data();
    bind.buffer_length = text.size();
    length = text.size();
    bind.length = &length;
    return bind;
}

// Text cells of a result row, each with its own buffer.
struct Cells
{
    // The binds point into the other three vectors, so none of them may change size after
    // construction. The count has to match the columns of the statement, as the library takes one
    // bind per column.
    explicit Cells(int count)
        : text(count, std::string(256, '\0'))
        , lengths(count)
        , nulls(count)
        , binds(count)
    {
        for (int i = 0; i < count; ++i) {
            binds[i] = textBind(text[i], lengths[i]);
            binds[i].is_null = &nulls[i];
        }
    }
    // NULL and an empty text both come out as an empty string. The length is taken from the fetch
    // because the buffer may still hold the tail of a longer earlier value.
    std::string value(int i) const { return nulls[i] ? std::string() : std::string(text[i].data(), lengths[i]); }
    std::vector<std::string> text;
    std::vector<unsigned long> lengths;
    // my_bool is a char type in the MariaDB client, so each element has an address to bind, which
    // a vector of bool would not offer.
    std::vector<my_bool> nulls;
    std::vector<MYSQL_BIND> binds;
};

// Runs the statement with its parameters and hands each row to the callback; false on failure.
template<typename Row>
bool each(MYSQL_STMT *stmt, MYSQL_BIND *parameters, MYSQL_BIND *results, Row row)
{
    // Parameters are bound again on each call, so callers can pass binds to fresh local variables,
    // as the loops over entries do.
    if ((parameters && mysql_stmt_bind_param(stmt, parameters) != 0) || mysql_stmt_execute(stmt) != 0)
        return false;
    // Null results mark a statement without rows, such as an update. Otherwise the whole result is
    // brought to the client before the first row is handed on.
    if (results && (mysql_stmt_bind_result(stmt, results) != 0 || mysql_stmt_store_result(stmt) != 0))
        return false;
    if (results) {
        int status = 0;
        // The callback takes no arguments: it reads the bound variables, which the next fetch
        // overwrites, so it must copy what it wants to keep. A row with a value cut to its buffer
        // still counts as a row.
        while ((status = mysql_stmt_fetch(stmt)) == 0 || status == MYSQL_DATA_TRUNCATED)
            row();
        mysql_stmt_free_result(stmt);
    }
    return true;
}

void BM_EntriesForCapture(benchmark::State &state)
{
    size_t read = 0;
    for (auto _ : state) {
        const QList<Qorm::LogEntryData> list = SQL::Logging::getEntriesForCapture(readCapture, {});
        for (const Qorm::LogEntryData &entry : list)
            read += size_t(entry.customData().size());
        benchmark::DoNotOptimize(list);
    }
    // Checked once after the timed loop: 2,000 entries with 20 values make 40,000 per iteration. A
    // missing value would make the work smaller than the client's and the comparison meaningless.
    if (read != size_t(state.iterations()) * entries * customFields)
        state.SkipWithError("the entries did not come with every custom value");
    state.SetItemsProcessed(state.iterations() * entries);
}

void BM_EntriesForCaptureClient(benchmark::State &state)
{
    Statement unnamed;
    Statement rows;
    Statement list;
    Statement values;
    std::string columns;
    for (const CustomMetaDataFieldData &field : qAsConst(g_fields))
        columns += (columns.empty() ? "" : ",") + field.key().toStdString();
    // Preparing happens before the loop, so the timing covers executing and fetching alone.
    if (!unnamed.prepare("SELECT COUNT(*) FROM velmorant.logging WHERE chain_id = ? AND (name IS NULL OR name = '')")
        || !rows.prepare("SELECT entry_id, log_entry_uuid, thumbnail, in_time, mark_time, out_time, created_date, "
                         "comment, color, rating, name, user, source, source_metadata, approved FROM "
                         "velmorant.logging WHERE chain_id = ?")
        || !list.prepare("SELECT custom_field_id, custom_field_uuid, column_key, type FROM qorm_custom.custom_fields "
                         "WHERE ( extends=? )")
        || !values.prepare(
            "SELECT " + columns + " FROM qorm_custom.link_custom_log_entry_data WHERE( log_entry_id=? )")) {
        state.SkipWithError("could not prepare");
        return;
    }
    // The sizes equal the column counts of the three select lists: 15, 4 and one per custom field.
    Cells rowCells(15);
    Cells listCells(4);
    Cells valueCells(customFields);
    size_t read = 0;
    for (auto _ : state) {
        int capture = readCapture;
        MYSQL_BIND captureBind = intBind(capture);
        int count = 0;
        MYSQL_BIND countBind = intBind(count);
        std::vector<int> ids;
        int kind = CustomMetaDataFieldData::Logs;
        MYSQL_BIND kindBind = intBind(kind);
        // Counts the listed log fields, and each custom row then adds this number to the total.
        // The check at the end thus holds only if the table has exactly the 20 fields made here:
        // with 21, an iteration would add 42,000 instead of 40,000.
        size_t fields = 0;
        if (!each(unnamed.stmt, &captureBind, &countBind, [] {})
            || !each(
                rows.stmt, &captureBind, rowCells.binds.data(), [&] { ids.push_back(std::stoi(rowCells.value(0))); })
            || !each(list.stmt, &kindBind, listCells.binds.data(), [&] { ++fields; })) {
            state.SkipWithError("select failed");
            return;
        }
        // The ids were collected first, so the row listing is finished and freed before the custom
        // reads start on the same connection.
        for (int id : ids) {
            MYSQL_BIND idBind = intBind(id);
            if (!each(values.stmt, &idBind, valueCells.binds.data(), [&] { read += fields; })) {
                state.SkipWithError("custom select failed");
                return;
            }
        }
        benchmark::DoNotOptimize(rowCells);
    }
    if (read != size_t(state.iterations()) * entries * customFields)
        state.SkipWithError("the C client did not read every custom value");
    state.SetItemsProcessed(state.iterations() * entries);
}

void BM_NameEntries(benchmark::State &state)
{
    for (auto _ : state) {
        state.PauseTiming();
        // Without the reset, the second iteration would find no unnamed entries and time almost
        // nothing. It runs while the timing is paused.
        if (!resetNames()) {
            state.SkipWithError("could not reset the names");
            return;
        }
        state.ResumeTiming();
        SQL::Logging::setLogEntryNamesOnCapture(SQL::Logging::MarkerNumber, namedCapture);
    }
    // Looks at the first entry after the last iteration, as a sample that the naming took effect.
    if (!SQL::Logging::getEntry(firstNamedEntry, false).name().startsWith(SQL::Logging::autoNameBase()))
        state.SkipWithError("the entries were not named");
    state.SetItemsProcessed(state.iterations() * entries);
}

void BM_NameEntriesClient(benchmark::State &state)
{
    Statement unnamed;
    Statement clips;
    Statement names;
    Statement count;
    Statement update;
    Statement asset;
    Statement revision;
    // The revision update counts NULL or a negative revision as 0, so these become 1, while the 1
    // written by fill() becomes 2 with the first raise.
    if (!unnamed.prepare("SELECT entry_id, log_entry_uuid, in_time, mark_time, out_time, name, user FROM "
                         "velmorant.logging WHERE chain_id = ? AND ( name IS NULL OR name = '' )")
        || !clips.prepare("SELECT clip_id FROM velmorant.link_chunk_groups_files JOIN velmorant.link_chains_groups ON "
                          "link_chains_groups.chunk_group_id = link_chunk_groups_files.chunk_group_id WHERE "
                          "link_chains_groups.chain_id = ? GROUP BY clip_id ORDER BY MIN(chunk_index), clip_id")
        || !names.prepare("SELECT name FROM velmorant.logging WHERE chain_id = ? AND name like ?")
        || !count.prepare("SELECT COUNT(*) FROM velmorant.logging WHERE chain_id = ?")
        || !update.prepare("UPDATE velmorant.logging SET name=? WHERE( entry_id=?)")
        || !asset.prepare("SELECT asset_id FROM velmorant.clips WHERE clip_id = ?")
        || !revision.prepare("UPDATE velmorant.assets SET last_modified=?, "
                             "revision=LAST_INSERT_ID(IF(revision IS NULL OR revision < 0, 0, revision) + 1) WHERE ( "
                             "asset_id=? )")) {
        state.SkipWithError("could not prepare");
        return;
    }
    Cells unnamedCells(7);
    Cells nameCells(1);
    for (auto _ : state) {
        state.PauseTiming();
        if (!resetNames()) {
            state.SkipWithError("could not reset the names");
            return;
        }
        state.ResumeTiming();
        int capture = namedCapture;
        MYSQL_BIND captureBind = intBind(capture);
        // The entries in in-time order, as the naming sorts them; the rows come in that order.
        std::vector<int> ids;
        if (!each(unnamed.stmt, &captureBind, unnamedCells.binds.data(),
                [&] { ids.push_back(std::stoi(unnamedCells.value(0))); })) {
            state.SkipWithError("select failed");
            return;
        }
        // Entries are named one after the other, and the lookups run anew for each, because each
        // name written changes what the next names lookup returns.
        for (int id : ids) {
            int clip = 0;
            MYSQL_BIND clipBind = intBind(clip);
            std::vector<int> clipIds;
            std::string pattern = "Marker %";
            unsigned long patternLength = 0;
            MYSQL_BIND nameParameters[2] = {intBind(capture), textBind(pattern, patternLength)};
            int highest = 0;
            int entryCount = 0;
            MYSQL_BIND countBind = intBind(entryCount);
            if (!each(clips.stmt, &captureBind, &clipBind, [&] { clipIds.push_back(clip); })
                || !each(names.stmt, nameParameters, nameCells.binds.data(),
                    [&] { highest = std::max(highest, std::atoi(nameCells.value(0).c_str() + 7)); })
                || !each(count.stmt, &captureBind, &countBind, [] {})) {
                state.SkipWithError("lookup failed");
                return;
            }
            // The larger of the highest number used and the entry count, plus one. The first entry
            // finds no marker names and a count of 2000, so it becomes "Marker 2001"; the next
            // finds 2001 and becomes "Marker 2002", up to "Marker 4000".
            std::string name = "Marker " + std::to_string(std::max(highest, entryCount) + 1);
            unsigned long nameLength = 0;
            MYSQL_BIND updateParameters[2] = {textBind(name, nameLength), intBind(id)};
            if (!each(update.stmt, updateParameters, nullptr, [] {})) {
                state.SkipWithError("update failed");
                return;
            }
            // The capture's clip assets raised, all or none.
            clipIds.clear();
            int assetId = 0;
            MYSQL_BIND assetBind = intBind(assetId);
            // The clips are read a second time, before the transaction opens, so BEGIN is not sent
            // if that lookup fails.
            if (!each(clips.stmt, &captureBind, &clipBind, [&] { clipIds.push_back(clip); }) || !run("BEGIN")) {
                state.SkipWithError("raise failed");
                return;
            }
            for (int c : clipIds) {
                MYSQL_BIND cBind = intBind(c);
                std::string now
                    = QDateTime::currentDateTimeUtc().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")).toStdString();
                unsigned long nowLength = 0;
                // Binds the address of assetId before its value is known. The asset lookup below
                // fills it, and the update reads it at execute, so the lookup has to run first.
                MYSQL_BIND revisionParameters[2] = {textBind(now, nowLength), intBind(assetId)};
                if (!each(asset.stmt, &cBind, &assetBind, [] {})
                    || !each(revision.stmt, revisionParameters, nullptr, [] {})) {
                    state.SkipWithError("raise failed");
                    return;
                }
            }
            // Ends the transaction of this one entry, so an iteration makes 2,000 commits.
            if (mysql_commit(g_client) != 0) {
                state.SkipWithError("commit failed");
                return;
            }
        }
    }
    state.SetItemsProcessed(state.iterations() * entries);
}

// The function names registered here are the strings main() uses to pair each benchmark with its
// client.
BENCHMARK(BM_EntriesForCapture)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_EntriesForCaptureClient)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_NameEntries)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_NameEntriesClient)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    DatabaseBench::Run run;
    run.schema = true;
    run.fill = fill;
    run.empty = empty;
    // Each pair names the program's benchmark first and its C client peer second; both must match
    // the registered names exactly.
    run.measure = [](int argc, char **argv) {
        return Bench::runWithPeers(argc, argv,
            {{"BM_EntriesForCapture", "BM_EntriesForCaptureClient"}, {"BM_NameEntries", "BM_NameEntriesClient"}});
    };
    return DatabaseBench::main(argc, argv, g_server, g_client, run);
}
