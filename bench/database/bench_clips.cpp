// Whole clips through SQL::Clip: getClip of 1,000 clips of one video and eight audio files, each
// file in two places with a backup, and createClipEx of 1,000 clips of one video and four audio
// files into new captures. Each beside the MariaDB C client running the same statements,
// prepared once: the program's statements are taken from the server's general log of one pass
// (their texts, and the values each execution bound) and replayed. getClip also beside a few
// JOINs that return the same data: the floor of any reading.
//
// Creation passes start with creation's rows removed and the counters set back, so every pass
// (the program's, the recorded one and the replays) makes the same ids. Timed by the wall clock: the
// server does the same work on both sides, and most of the time is its and the round trips'.
//
// The server: a private one started with the fixture script (the general log is switched on,
// which a shared server must not see); with ZUREDI_TEST_FIXTURES set, that one. Figures come
// from a Release build.
#include "ClipFixture.h"
#include "DatabaseBench.h"
#include "PeerRatios.h"
#include "TestFixtures.h"

#include "database/clips/Clip.h"
#include "database/core/Connection.h"
#include "database/core/DatabaseUtil.h"
#include "database/core/QueryHelpers.h"
#include "records/projects/MobID.h"
#include "util/filehash/Hash.h"

#include <QLoggingCategory>

#include <benchmark/benchmark.h>
#include <mysql.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <map>
#include <string>
#include <vector>

namespace {

constexpr int clipCount = 1000;
constexpr int readAudioFiles = 8;
constexpr int createAudioFiles = 4;
const QString gConnection = QStringLiteral("velmorant");

TestFixtures::ServerInfo g_server;
MYSQL *g_client = nullptr;

// One statement the program ran: its text as prepared (empty for a plain query) and the values
// of the execution, or the plain query's text.
struct Execution
{
    std::string prepared;
    std::string query;
    std::vector<std::string> values;
    std::vector<bool> nulls;
};
std::vector<Execution> g_readLog;
std::vector<Execution> g_createLog;

bool clientQuery(const std::string &text)
{
    return mysql_real_query(g_client, text.data(), text.size()) == 0;
}

int programConnectionId()
{
    return querySingleInt(QStringLiteral("SELECT CONNECTION_ID()"), gConnection);
}

// One literal of an executed statement as the general log writes it; false when none starts here.
bool readLiteral(const std::string &text, size_t &at, std::string &value, bool &isNull)
{
    isNull = false;
    value.clear();
    if (text.compare(at, 4, "NULL") == 0) {
        isNull = true;
        at += 4;
        return true;
    }
    // Typed literals (TIMESTAMP'...', _binary'...') carry their value as text; hex ones as digits.
    size_t word = at;
    while (word < text.size() && (std::isalpha(static_cast<unsigned char>(text[word])) || text[word] == '_'))
        ++word;
    bool hex = false;
    if (word > at && word < text.size() && text[word] == '\'') {
        hex = word - at == 1 && (text[at] == 'X' || text[at] == 'x');
        at = word;
    }
    if (hex) {
        const size_t end = text.find('\'', at + 1);
        if (end == std::string::npos)
            return false;
        for (size_t i = at + 1; i + 1 < end; i += 2)
            value += char(std::stoi(text.substr(i, 2), nullptr, 16));
        at = end + 1;
        return true;
    }
    if (at < text.size() && text[at] == '\'') {
        for (++at; at < text.size(); ++at) {
            const char c = text[at];
            if (c == '\\' && at + 1 < text.size()) {
                const char e = text[++at];
                value += e == '0' ? '\0' : e == 'n' ? '\n' : e == 'r' ? '\r' : e == 't' ? '\t' : e == 'Z' ? '\x1a' : e;
            } else if (c == '\'') {
                if (at + 1 < text.size() && text[at + 1] == '\'') {
                    value += '\'';
                    ++at;
                } else {
                    ++at;
                    return true;
                }
            } else {
                value += c;
            }
        }
        return false;
    }
    while (
        at < text.size() && (std::isalnum(static_cast<unsigned char>(text[at])) || text[at] == '-' || text[at] == '.'))
        value += text[at++];
    return !value.empty();
}

// The values an execution bound, read by laying the prepared text over the executed one.
bool valuesOf(const std::string &prepared, const std::string &executed, Execution &execution)
{
    size_t at = 0;
    size_t from = 0;
    for (size_t mark = prepared.find('?'); mark != std::string::npos; mark = prepared.find('?', from)) {
        const std::string literal = prepared.substr(from, mark - from);
        if (executed.compare(at, literal.size(), literal) != 0)
            return false;
        at += literal.size();
        std::string value;
        bool isNull = false;
        if (!readLiteral(executed, at, value, isNull))
            return false;
        execution.values.push_back(value);
        execution.nulls.push_back(isNull);
        from = mark + 1;
    }
    return executed.compare(at, std::string::npos, prepared.substr(from)) == 0;
}

// Switches the general log on around one pass of the program and keeps what its connection ran.
template<typename Pass>
bool record(std::vector<Execution> &log, Pass pass)
{
    // A new connection: the statements it keeps prepared are all prepared where the log sees them.
    Database::Connection::instance()->close();
    const int thread = programConnectionId();
    if (thread <= 0 || !clientQuery("SET GLOBAL log_output = 'TABLE'") || !clientQuery("TRUNCATE mysql.general_log")
        || !clientQuery("SET GLOBAL general_log = 1"))
        return false;
    const bool passed = pass();
    clientQuery("SET GLOBAL general_log = 0");
    if (!passed)
        return false;
    const std::string select
        = "SELECT command_type, argument FROM mysql.general_log WHERE thread_id = " + std::to_string(thread);
    if (!clientQuery(select))
        return false;
    MYSQL_RES *result = mysql_store_result(g_client);
    if (!result)
        return false;
    // Every statement prepared so far, the latest last: an execution runs one of them, kept
    // prepared since, or the one just prepared.
    std::vector<std::string> prepared;
    bool ok = true;
    while (MYSQL_ROW row = mysql_fetch_row(result)) {
        const unsigned long *lengths = mysql_fetch_lengths(result);
        const std::string command(row[0], lengths[0]);
        const std::string argument(row[1], lengths[1]);
        if (command == "Prepare") {
            prepared.push_back(argument);
        } else if (command == "Execute") {
            Execution execution;
            bool read = false;
            for (auto text = prepared.rbegin(); text != prepared.rend() && !read; ++text) {
                Execution candidate;
                candidate.prepared = *text;
                read = valuesOf(*text, argument, candidate);
                if (read)
                    execution = candidate;
            }
            if (ok && !read) {
                fprintf(stderr, "unread execution: %.300s\n", argument.c_str());
                ok = false;
            }
            log.push_back(execution);
        } else if (command == "Query" && argument.rfind("SELECT CONNECTION_ID()", 0) != 0) {
            Execution execution;
            execution.query = argument;
            log.push_back(execution);
        }
    }
    mysql_free_result(result);
    if (!ok)
        fprintf(stderr, "could not read the values of every logged execution\n");
    return ok && !log.empty();
}

// Runs the logged statements: each distinct text prepared once, every result read to the end.
bool replay(const std::vector<Execution> &log)
{
    std::map<std::string, MYSQL_STMT *> statements;
    bool ok = true;
    for (const Execution &execution : log) {
        if (!ok)
            break;
        if (execution.prepared.empty()) {
            ok = clientQuery(execution.query);
            if (MYSQL_RES *result = mysql_store_result(g_client))
                mysql_free_result(result);
            continue;
        }
        MYSQL_STMT *&stmt = statements[execution.prepared];
        if (!stmt) {
            stmt = mysql_stmt_init(g_client);
            if (!stmt || mysql_stmt_prepare(stmt, execution.prepared.data(), execution.prepared.size()) != 0) {
                ok = false;
                break;
            }
        }
        std::vector<MYSQL_BIND> bind(execution.values.size());
        std::vector<unsigned long> lengths(execution.values.size());
        std::vector<my_bool> nulls(execution.values.size());
        for (size_t i = 0; i < bind.size(); ++i) {
            std::memset(&bind[i], 0, sizeof bind[i]);
            nulls[i] = execution.nulls[i];
            lengths[i] = execution.values[i].size();
            bind[i].buffer_type = nulls[i] ? MYSQL_TYPE_NULL : MYSQL_TYPE_STRING;
            bind[i].buffer = const_cast<char *>(execution.values[i].data());
            bind[i].buffer_length = lengths[i];
            bind[i].length = &lengths[i];
            bind[i].is_null = &nulls[i];
        }
        if ((!bind.empty() && mysql_stmt_bind_param(stmt, bind.data()) != 0) || mysql_stmt_execute(stmt) != 0) {
            ok = false;
            break;
        }
        if (MYSQL_RES *meta = mysql_stmt_result_metadata(stmt)) {
            // Every column read as text, as the program's driver hands them over.
            const unsigned columns = mysql_num_fields(meta);
            std::vector<std::vector<char>> buffers(columns, std::vector<char>(512));
            std::vector<MYSQL_BIND> out(columns);
            std::vector<unsigned long> outLengths(columns);
            std::vector<my_bool> outNulls(columns);
            for (unsigned i = 0; i < columns; ++i) {
                std::memset(&out[i], 0, sizeof out[i]);
                out[i].buffer_type = MYSQL_TYPE_STRING;
                out[i].buffer = buffers[i].data();
                out[i].buffer_length = buffers[i].size();
                out[i].length = &outLengths[i];
                out[i].is_null = &outNulls[i];
            }
            ok = mysql_stmt_bind_result(stmt, out.data()) == 0 && mysql_stmt_store_result(stmt) == 0;
            int status = 0;
            while (ok && ((status = mysql_stmt_fetch(stmt)) == 0 || status == MYSQL_DATA_TRUNCATED))
                benchmark::DoNotOptimize(buffers);
            mysql_free_result(meta);
            mysql_stmt_free_result(stmt);
        }
    }
    for (auto &entry : statements) {
        if (entry.second)
            mysql_stmt_close(entry.second);
    }
    return ok;
}

int readClipId(int n)
{
    return n * 100 + 1;
}

bool readAll()
{
    for (int n = 1; n <= clipCount; ++n) {
        const Qorm::ClipData clip = SQL::Clip::getClip(readClipId(n), true);
        if (clip.videoEssence().size() != 1 || clip.audioEssence().size() != readAudioFiles)
            return false;
        benchmark::DoNotOptimize(clip);
    }
    return true;
}

// The same data in five statements a clip: row with asset, metadata and capture; essences with
// their files; the files' places; their backups; proxies and mob ids.
const char *const g_floor[] = {
    "SELECT c.clip_id, c.parent_clip_id, c.virtual_parent_clip_id, a.*, m.*, g.chunk_group_id, g.chunk_index, "
    "cg.source, cg.chunk_group_uuid, ch.chain_id, ch.project, ch.tape, ch.recording_id FROM velmorant.clips c "
    "LEFT JOIN velmorant.assets a ON a.asset_id = c.asset_id LEFT JOIN velmorant.clip_meta_data m ON m.clip_meta_id "
    "= c.clip_meta_id LEFT JOIN velmorant.link_chunk_groups_files g ON g.clip_id = c.clip_id LEFT JOIN "
    "velmorant.chunk_groups cg ON cg.chunk_group_id = g.chunk_group_id LEFT JOIN velmorant.link_chains_groups l ON "
    "l.chunk_group_id = g.chunk_group_id LEFT JOIN velmorant.chains ch ON ch.chain_id = l.chain_id WHERE c.clip_id "
    "= ?",
    "SELECT v.*, f.* FROM velmorant.video_essence v JOIN velmorant.files f ON f.file_id = v.file_id WHERE v.clip_id "
    "= ?",
    "SELECT e.*, f.* FROM velmorant.audio_essence e JOIN velmorant.files f ON f.file_id = e.file_id WHERE e.clip_id "
    "= ? ORDER BY e.track, e.channel",
    "SELECT i.file_id, l.*, s.media_space_name, s.uuid, s.archive, k.until FROM (SELECT file_id FROM "
    "velmorant.video_essence WHERE clip_id = ? UNION SELECT file_id FROM velmorant.audio_essence WHERE clip_id = ?) "
    "f JOIN velmorant.files_in_media_spaces i ON i.file_id = f.file_id JOIN velmorant.media_space_locations l ON "
    "l.media_space_location_id = i.media_space_location_id JOIN velmorant.media_spaces s ON s.media_space_id = "
    "l.media_space_id LEFT JOIN velmorant.locked_locations k ON k.media_space_location_id = "
    "l.media_space_location_id",
    "SELECT b.*, t.tag, t.created, x.aaf, x.master_mob_id, x.source_mob_id, x.file_mob_id FROM (SELECT file_id FROM "
    "velmorant.video_essence WHERE clip_id = ? UNION SELECT file_id FROM velmorant.audio_essence WHERE clip_id = ?) "
    "f LEFT JOIN velmorant.keb_backups b ON b.file_id = f.file_id LEFT JOIN velmorant.keb_tags t ON t.tag_id = "
    "b.tag_id LEFT JOIN velmorant.link_files_aaf x ON x.file_id = f.file_id",
    "SELECT p.proxy_file_id, p.filename, p.type FROM velmorant.link_clips_proxies l JOIN velmorant.proxy_files p ON "
    "p.proxy_file_id = l.proxy_file_id WHERE l.clip_id = ?"};

std::vector<Execution> floorLog()
{
    std::vector<Execution> log;
    for (int n = 1; n <= clipCount; ++n) {
        const std::string id = std::to_string(readClipId(n));
        for (const char *text : g_floor) {
            Execution execution;
            execution.prepared = text;
            for (const char *c = text; *c; ++c) {
                if (*c == '?') {
                    execution.values.push_back(id);
                    execution.nulls.push_back(false);
                }
            }
            log.push_back(execution);
        }
    }
    return log;
}

QString hashText(int clip, int file)
{
    return QStringLiteral("b%1").arg(clip * 10 + file, 31, 10, QLatin1Char('0'));
}

Qorm::FileLocationData benchFile(int clip, int file, const QString &suffix)
{
    const QDateTime created(QDate(2024, 2, 3), QTime(4, 5, 6), Qt::UTC);
    Qorm::FileData data(Util::FileType::fromSuffix(suffix), 4096,
        Qorm::Hash(Qorm::Hash::V1, hashText(clip, file).toLatin1()).toVersionedString(), created, created, false);
    const QString path = QStringLiteral("Bench/c%1_%2.%3").arg(clip).arg(file).arg(suffix);
    return Qorm::FileLocationData(data,
        {Qorm::LocationData(-1, -1, QStringLiteral("Online"),
            QUuid(QStringLiteral("{00000000-0000-4000-8000-000000000001}")), QString(), path, false, QDateTime(), {})},
        {}, {}, {});
}

Qorm::ClipData benchClip(int n)
{
    Qorm::ClipData clip;
    Qorm::VideoEssenceData video;
    video.setFileLocationData(benchFile(n, 0, QStringLiteral("mov")));
    clip.setVideoEssence({video});
    QList<Qorm::AudioEssenceData> audio;
    QStringList audioMobIds;
    for (int i = 1; i <= createAudioFiles; ++i) {
        Qorm::AudioEssenceData essence;
        essence.setFileLocationData(benchFile(n, i, QStringLiteral("wav")));
        essence.setSampleRate(48000);
        audio << essence;
        audioMobIds << Qorm::Avid::MobID::generateRandom().toString();
    }
    clip.setAudioEssence(audio);
    clip.metaData().setClipName(QStringLiteral("Bench %1").arg(n));
    clip.capture().setSource(QStringLiteral("SDI 1"));
    clip.setMobIDs(Qorm::Avid::MobID::generateRandom().toString(), Qorm::Avid::MobID::generateRandom().toString(),
        {Qorm::Avid::MobID::generateRandom().toString()}, {}, audioMobIds);
    return clip;
}

// Creation's rows carry ids from here on, above every row of the clips read.
constexpr int createdFrom = 2000000;

// The tables creation inserts into by counter, and the link tables by the id they hang on.
const char *const g_createdRows[][2]
    = {{"velmorant.clips", "clip_id"}, {"velmorant.assets", "asset_id"}, {"velmorant.clip_meta_data", "clip_meta_id"},
        {"velmorant.files", "file_id"}, {"velmorant.media_space_locations", "media_space_location_id"},
        {"velmorant.video_essence", "video_essence_id"}, {"velmorant.audio_essence", "audio_essence_id"},
        {"velmorant.chains", "chain_id"}, {"velmorant.chunk_groups", "chunk_group_id"}};
const char *const g_createdLinks[][2] = {{"velmorant.link_assets_sites", "asset_id"},
    {"velmorant.link_files_assets", "file_id"}, {"velmorant.files_in_media_spaces", "file_id"},
    {"velmorant.link_chains_groups", "chain_id"}, {"velmorant.link_chunk_groups_files", "clip_id"},
    {"velmorant.link_files_aaf", "file_id"}, {"qorm_custom.link_custom_asset_meta_data", "asset_id"}};

// Removes what creation made and sets the counters back, so that a pass makes the ids the
// recorded one made; the clips read stay.
bool resetCreated()
{
    const std::string from = std::to_string(createdFrom);
    for (const auto &link : g_createdLinks) {
        if (!clientQuery(std::string("DELETE FROM ") + link[0] + " WHERE " + link[1] + " >= " + from))
            return false;
    }
    for (const auto &table : g_createdRows) {
        if (!clientQuery(std::string("DELETE FROM ") + table[0] + " WHERE " + table[1] + " >= " + from)
            || !clientQuery(std::string("ALTER TABLE ") + table[0] + " AUTO_INCREMENT = " + from))
            return false;
    }
    return true;
}

bool createAll()
{
    for (int n = 1; n <= clipCount; ++n) {
        Qorm::ClipData clip = benchClip(n);
        if (!SQL::Clip::createClipEx(clip))
            return false;
    }
    return true;
}

bool fill()
{
    DatabaseTest::DirectConnection direct;
    if (!direct.isOpen()
        || !direct.empty(DatabaseTest::clipTables() + QStringList {QStringLiteral("velmorant.media_spaces")}))
        return false;
    for (int n = 1; n <= clipCount; ++n) {
        DatabaseTest::ClipFixtureOptions options;
        options.number = n;
        options.audioFiles = readAudioFiles;
        DatabaseTest::ClipFixture clip;
        QString error;
        if (!DatabaseTest::insertClip(direct, options, clip, &error)) {
            fprintf(stderr, "fill: %s\n", qPrintable(error));
            return false;
        }
    }
    if (!record(g_readLog, readAll))
        return false;
    fprintf(stderr, "getClip: %.1f statements per clip\n", double(g_readLog.size()) / clipCount);
    if (!resetCreated() || !record(g_createLog, createAll))
        return false;
    fprintf(stderr, "createClipEx: %.1f statements per clip\n", double(g_createLog.size()) / clipCount);
    return true;
}

void empty()
{
    DatabaseTest::DirectConnection direct;
    direct.empty(DatabaseTest::clipTables() + QStringList {QStringLiteral("velmorant.media_spaces")});
}

template<typename Pass>
void timed(benchmark::State &state, bool reset, Pass pass, const char *error)
{
    for (auto _ : state) {
        if (reset && !resetCreated()) {
            state.SkipWithError("could not empty the tables");
            return;
        }
        const auto start = std::chrono::steady_clock::now();
        const bool ok = pass();
        state.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
        if (!ok) {
            state.SkipWithError(error);
            return;
        }
    }
    state.SetItemsProcessed(state.iterations() * clipCount);
}

void BM_GetClip(benchmark::State &state)
{
    timed(state, false, readAll, "getClip did not load every clip");
}

void BM_GetClipClient(benchmark::State &state)
{
    timed(
        state, false, [] { return replay(g_readLog); }, "the C client could not replay getClip");
}

void BM_GetClipJoins(benchmark::State &state)
{
    const std::vector<Execution> log = floorLog();
    timed(
        state, false, [&log] { return replay(log); }, "the C client could not run the joins");
}

void BM_CreateClipEx(benchmark::State &state)
{
    timed(state, true, createAll, "createClipEx failed");
}

void BM_CreateClipExClient(benchmark::State &state)
{
    timed(
        state, true, [] { return replay(g_createLog); }, "the C client could not replay createClipEx");
}

BENCHMARK(BM_GetClip)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(1);
BENCHMARK(BM_GetClipClient)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(1);
BENCHMARK(BM_GetClipJoins)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(1);
BENCHMARK(BM_CreateClipEx)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(1);
BENCHMARK(BM_CreateClipExClient)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(1);

} // namespace

int main(int argc, char **argv)
{
    // A clip's creation logs a page of progress and harmless warnings; printing it would be timed.
    QLoggingCategory::setFilterRules(QStringLiteral("*.debug=false\n*.info=false\n*.warning=false"));
    DatabaseBench::Run run;
    run.schema = true;
    run.fill = fill;
    run.empty = empty;
    run.measure = [](int argc, char **argv) {
        return Bench::runWithPeers(argc, argv,
            {{"BM_GetClip", "BM_GetClipClient"}, {"BM_GetClip", "BM_GetClipJoins"},
                {"BM_CreateClipEx", "BM_CreateClipExClient"}});
    };
    return DatabaseBench::main(argc, argv, g_server, g_client, run);
}
