// Loading the audio tracks of 10,000 clips of 16 tracks each through SQL::AudioEssence::forClip,
// beside the MariaDB C client running the same statement, prepared once, with bound parameter
// and result buffers on the same rows. Each pass reads every clip once; both sides turn each row
// into a record with its compression name (the program from its cached name map, the client
// from a map filled before timing). Compared in processor time: the server's share of the wall
// clock is the same for both.
//
// The server: with ZUREDI_TEST_FIXTURES set (as ctest sets it), the fixture's MariaDB server
// that is running; otherwise the benchmark starts a private one with the fixture script in a
// temporary folder and stops it at the end. Only the benchmark's own clips (ids from 800001)
// are written and removed again. Figures come from a Release build.
#include "DatabaseBench.h"
#include "PeerRatios.h"
#include "TestFixtures.h"

#include "database/core/Connection.h"
#include "database/core/DatabaseUtil.h"
#include "database/essences/AudioEssence.h"

#include <QCoreApplication>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>
#include <mysql.h>

#include <cstring>
#include <string>
#include <unordered_map>
#include <vector>

namespace {

constexpr int clipCount = 10000;
constexpr int tracksPerClip = 16;
constexpr int firstClip = 800001;
const char selectText[] = "SELECT audio_essence_id,file_id,clip_id,bit_depth,rate,sample_count,track,channel,"
                          "compression_id FROM velmorant.audio_essence WHERE clip_id = ? ORDER BY track, channel, "
                          "audio_essence_id";
const QString connectionName = QStringLiteral("velmorant");

TestFixtures::ServerInfo g_server;
MYSQL *g_client = nullptr;
std::unordered_map<int, std::string> g_compressions;

struct Track
{
    int id;
    int file;
    int clip;
    unsigned bitDepth;
    unsigned rate;
    long long samples;
    bool hasSamples;
    int track;
    int channel;
    std::string compression;
};

bool fillTable()
{
    namespace Util = Database::Util;
    if (!Util::executeAlterQuery(QStringLiteral("CREATE DATABASE IF NOT EXISTS velmorant"), connectionName)
        || !Util::executeAlterQuery(
            QStringLiteral(
                "CREATE TABLE IF NOT EXISTS velmorant.audio_essence ( audio_essence_id INT NOT NULL "
                "AUTO_INCREMENT, file_id INT, clip_id INT, track INT, channel INT, bit_depth INT UNSIGNED, "
                "rate INT UNSIGNED, sample_count BIGINT, compression_id INT, PRIMARY KEY (audio_essence_id), "
                "KEY file_id (file_id), KEY clip_id (clip_id) ) ENGINE=InnoDB"),
            connectionName)
        || !Util::executeAlterQuery(
            QStringLiteral("CREATE TABLE IF NOT EXISTS velmorant.audio_compression_types ( audio_compression_id INT "
                           "NOT NULL AUTO_INCREMENT, name VARCHAR(255), PRIMARY KEY (audio_compression_id), KEY name "
                           "(name) ) ENGINE=InnoDB"),
            connectionName)
        || !Util::executeDeleteQuery(
            QStringLiteral("DELETE FROM velmorant.audio_essence WHERE clip_id >= ?"), connectionName, {firstClip}))
        return false;
    int compression = -1;
    if (!Util::executeInsertQuery(QStringLiteral("INSERT INTO velmorant.audio_compression_types (name) VALUES (?)"),
            connectionName, {QStringLiteral("bench-pcm-s24le")}, &compression))
        return false;
    g_compressions[compression] = "bench-pcm-s24le";
    // The tracks of a clip are inserted out of order, as a recorder may add them.
    const int clipsPerBatch = 100;
    for (int first = 0; first < clipCount; first += clipsPerBatch) {
        QStringList tuples;
        QList<QVariant> values;
        for (int clip = first; clip < first + clipsPerBatch; ++clip) {
            for (int i = 0; i < tracksPerClip; ++i) {
                const int slot = (i * 7) % tracksPerClip;
                tuples << QStringLiteral("(?,?,?,?,?,?,?,?)");
                values << 900000 + clip << firstClip + clip << slot / 2 + 1 << slot % 2 << 24 << 48000
                       << qlonglong(48000) * 3600 << compression;
            }
        }
        if (!Util::executeInsertQuery(QStringLiteral("INSERT INTO velmorant.audio_essence (file_id, clip_id, track, "
                                                     "channel, bit_depth, rate, sample_count, compression_id) VALUES ")
                    + tuples.join(','),
                connectionName, values))
            return false;
    }
    return true;
}

void removeRows()
{
    Database::Util::executeDeleteQuery(
        QStringLiteral("DELETE FROM velmorant.audio_essence WHERE clip_id >= ?"), connectionName, {firstClip});
    Database::Util::executeDeleteQuery(QStringLiteral("DELETE FROM velmorant.audio_compression_types WHERE name = ?"),
        connectionName, {QStringLiteral("bench-pcm-s24le")});
}

void BM_AudioEssenceForClip(benchmark::State &state)
{
    size_t tracks = 0;
    for (auto _ : state) {
        tracks = 0;
        for (int clip = firstClip; clip < firstClip + clipCount; ++clip) {
            const QList<Qorm::AudioEssenceData> essences = SQL::AudioEssence::forClip(clip);
            if (essences.size() != tracksPerClip) {
                state.SkipWithError("forClip did not return every track");
                return;
            }
            tracks += size_t(essences.size());
            benchmark::DoNotOptimize(essences);
        }
    }
    benchmark::DoNotOptimize(tracks);
    state.SetItemsProcessed(state.iterations() * clipCount * tracksPerClip);
}

// One prepared statement for the whole pass; each clip binds its id, executes and copies its
// rows out.
bool readWithClient(std::vector<Track> &tracks)
{
    MYSQL_STMT *stmt = mysql_stmt_init(g_client);
    if (!stmt)
        return false;
    bool ok = mysql_stmt_prepare(stmt, selectText, std::strlen(selectText)) == 0;
    int clipId = 0;
    MYSQL_BIND parameter;
    std::memset(&parameter, 0, sizeof parameter);
    parameter.buffer_type = MYSQL_TYPE_LONG;
    parameter.buffer = &clipId;
    ok = ok && mysql_stmt_bind_param(stmt, &parameter) == 0;

    int ints[9] = {0};
    long long samples = 0;
    my_bool nulls[9] = {0};
    MYSQL_BIND bind[9];
    std::memset(bind, 0, sizeof bind);
    for (int i = 0; i < 9; ++i) {
        bind[i].buffer_type = MYSQL_TYPE_LONG;
        bind[i].buffer = &ints[i];
        bind[i].is_null = &nulls[i];
    }
    bind[3].is_unsigned = 1;
    bind[4].is_unsigned = 1;
    bind[5].buffer_type = MYSQL_TYPE_LONGLONG;
    bind[5].buffer = &samples;
    ok = ok && mysql_stmt_bind_result(stmt, bind) == 0;

    for (int clip = firstClip; ok && clip < firstClip + clipCount; ++clip) {
        tracks.clear();
        clipId = clip;
        if (mysql_stmt_execute(stmt) != 0 || mysql_stmt_store_result(stmt) != 0) {
            ok = false;
            break;
        }
        int status = 0;
        while ((status = mysql_stmt_fetch(stmt)) == 0) {
            const auto name = g_compressions.find(nulls[8] ? 0 : ints[8]);
            tracks.push_back(Track {ints[0], ints[1], ints[2], unsigned(ints[3]), unsigned(ints[4]), samples, !nulls[5],
                nulls[6] ? -1 : ints[6], ints[7], name == g_compressions.end() ? std::string() : name->second});
        }
        ok = status == MYSQL_NO_DATA && tracks.size() == size_t(tracksPerClip);
        mysql_stmt_free_result(stmt);
        benchmark::DoNotOptimize(tracks);
    }
    mysql_stmt_close(stmt);
    return ok;
}

void BM_MariaDBClient(benchmark::State &state)
{
    std::vector<Track> tracks;
    for (auto _ : state) {
        if (!readWithClient(tracks)) {
            state.SkipWithError("the C client did not read every track");
            return;
        }
    }
    state.SetItemsProcessed(state.iterations() * clipCount * tracksPerClip);
}

BENCHMARK(BM_AudioEssenceForClip)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MariaDBClient)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    DatabaseBench::Run run;
    run.schema = false;
    run.fill = fillTable;
    run.empty = removeRows;
    run.measure = [](int argc, char **argv) {
        return Bench::runWithPeers(argc, argv, {{"BM_AudioEssenceForClip", "BM_MariaDBClient"}});
    };
    return DatabaseBench::main(argc, argv, g_server, g_client, run);
}
