// SQL::ImageSequence::createImageSequence of 10,000 frames beside the MariaDB C client running
// the same statements, prepared once, on the same rows: the two checks, the asset and the file
// rows looked up, then in one transaction per ten frames one INSERT of the frames, one DELETE of
// their image rows and, for each file but the primary one, its own asset looked up, its link and
// that asset deleted inside a savepoint and the file pointed at the sequence's asset.
// Every file starts with an image row, an asset of its own and a link to it; the rows are put
// back outside the timing after each iteration. Compared in processor time: the server's share
// of the wall clock is the same for both.
//
// The server: with ZUREDI_TEST_FIXTURES set (as ctest sets it), the fixture's MariaDB server
// that is running, whose schema is loaded; otherwise the benchmark starts a private one with the
// fixture script in a temporary folder, loads the test schema and stops it at the end. Only the
// benchmark's own rows are written and removed again. Figures come from a Release build.
#include "DatabaseBench.h"
#include "PeerRatios.h"
#include "TestFixtures.h"

#include "database/core/Connection.h"
#include "database/images/ImageSequence.h"

#include <QCoreApplication>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>
#include <mysql.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

constexpr int frameCount = 10000;
constexpr int batchSize = 10;
constexpr int firstFile = 900001;
constexpr int lastFile = firstFile + frameCount - 1;
// File n's own asset is n + assetOffset.
constexpr int assetOffset = 100000;
constexpr int sequenceAsset = 2000001;
constexpr int essenceId = 900001;
constexpr int clipId = 900001;

TestFixtures::ServerInfo g_server;
MYSQL *g_client = nullptr;

bool query(const std::string &text)
{
    if (mysql_real_query(g_client, text.data(), text.size()) != 0) {
        fprintf(stderr, "%s: %s\n", text.c_str(), mysql_error(g_client));
        return false;
    }
    if (MYSQL_RES *result = mysql_store_result(g_client))
        mysql_free_result(result);
    return true;
}

std::string range(const char *column, int offset = 0)
{
    return std::string(column) + " BETWEEN " + std::to_string(firstFile + offset) + " AND "
        + std::to_string(lastFile + offset);
}

void removeRows()
{
    query("DELETE FROM velmorant.link_video_essence_frames WHERE video_essence_id = " + std::to_string(essenceId));
    query("DELETE FROM velmorant.images WHERE " + range("file_id"));
    query("DELETE FROM velmorant.link_files_assets WHERE " + range("file_id"));
    query("DELETE FROM velmorant.files WHERE " + range("file_id"));
    query("DELETE FROM velmorant.assets WHERE " + range("asset_id", assetOffset)
        + " OR asset_id = " + std::to_string(sequenceAsset));
    query("DELETE FROM velmorant.video_essence WHERE video_essence_id = " + std::to_string(essenceId));
}

// Every file back with its image row, its own asset and its link, and no frames.
bool resetRows()
{
    const std::string offset = std::to_string(assetOffset);
    return query(
               "DELETE FROM velmorant.link_video_essence_frames WHERE video_essence_id = " + std::to_string(essenceId))
        && query("DELETE FROM velmorant.images WHERE " + range("file_id"))
        && query("DELETE FROM velmorant.link_files_assets WHERE " + range("file_id"))
        && query("DELETE FROM velmorant.assets WHERE " + range("asset_id", assetOffset))
        && query("INSERT INTO velmorant.assets (asset_id, asset_type, revision) SELECT file_id + " + offset
            + ", 1, 1 FROM velmorant.files WHERE " + range("file_id"))
        && query("UPDATE velmorant.files SET asset_id = file_id + " + offset + " WHERE " + range("file_id"))
        && query("INSERT INTO velmorant.link_files_assets (file_id, asset_id) SELECT file_id, asset_id FROM "
                 "velmorant.files WHERE "
            + range("file_id"))
        && query("INSERT INTO velmorant.images (file_id, asset_id, width, height) SELECT file_id, asset_id, 64, 48 "
                 "FROM velmorant.files WHERE "
            + range("file_id"));
}

bool fillTables()
{
    removeRows();
    std::string files = "INSERT INTO velmorant.files (file_id, hash) VALUES ";
    for (int file = firstFile; file <= lastFile; ++file) {
        files += (file == firstFile ? "(" : ", (") + std::to_string(file) + ", 'bench-image-" + std::to_string(file)
            + "')";
    }
    return query(files)
        && query("INSERT INTO velmorant.assets (asset_id, asset_type, revision) VALUES ("
            + std::to_string(sequenceAsset) + ", 3, 1)")
        && query("INSERT INTO velmorant.video_essence (video_essence_id, file_id, clip_id, is_image_sequence) VALUES ("
            + std::to_string(essenceId) + ", " + std::to_string(firstFile) + ", " + std::to_string(clipId) + ", 1)")
        && resetRows();
}

// A prepared statement with integer parameters; its result rows are read and counted.
class Prepared
{
public:
    Prepared(const std::string &text, int parameters)
        : m_stmt(mysql_stmt_init(g_client))
        , m_values(size_t(parameters))
        , m_parameters(size_t(parameters))
    {
        m_ok = m_stmt && mysql_stmt_prepare(m_stmt, text.data(), text.size()) == 0;
        std::memset(m_parameters.data(), 0, sizeof(MYSQL_BIND) * m_parameters.size());
        for (size_t i = 0; i < m_parameters.size(); ++i) {
            m_parameters[i].buffer_type = MYSQL_TYPE_LONG;
            m_parameters[i].buffer = &m_values[i];
        }
        if (parameters > 0)
            m_ok = m_ok && mysql_stmt_bind_param(m_stmt, m_parameters.data()) == 0;
        std::memset(&m_result, 0, sizeof m_result);
        m_result.buffer_type = MYSQL_TYPE_LONG;
        m_result.buffer = &m_first;
        m_result.is_null = &m_null;
        if (m_ok && mysql_stmt_field_count(m_stmt) > 0)
            m_ok = mysql_stmt_bind_result(m_stmt, &m_result) == 0;
        if (!m_ok)
            fprintf(stderr, "prepare: %s\n", m_stmt ? mysql_stmt_error(m_stmt) : "");
    }
    ~Prepared()
    {
        if (m_stmt)
            mysql_stmt_close(m_stmt);
    }
    Prepared(const Prepared &) = delete;
    Prepared &operator=(const Prepared &) = delete;

    bool ok() const { return m_ok; }
    int &value(size_t i) { return m_values[i]; }
    // The first column of the first row (-1 for none or NULL), or the rows changed.
    bool run(long long &answer)
    {
        if (mysql_stmt_execute(m_stmt) != 0)
            return false;
        if (mysql_stmt_field_count(m_stmt) == 0) {
            answer = static_cast<long long>(mysql_stmt_affected_rows(m_stmt));
            return true;
        }
        if (mysql_stmt_store_result(m_stmt) != 0)
            return false;
        answer = -1;
        int status = 0;
        bool first = true;
        while ((status = mysql_stmt_fetch(m_stmt)) == 0) {
            if (first && !m_null)
                answer = m_first;
            first = false;
        }
        mysql_stmt_free_result(m_stmt);
        return status == MYSQL_NO_DATA;
    }

private:
    MYSQL_STMT *m_stmt;
    bool m_ok = false;
    std::vector<int> m_values;
    std::vector<MYSQL_BIND> m_parameters;
    MYSQL_BIND m_result;
    int m_first = 0;
    my_bool m_null = 0;
};

std::string placeholders(int count, const char *group)
{
    std::string text;
    for (int i = 0; i < count; ++i)
        text += (i == 0 ? "" : ", ") + std::string(group);
    return text;
}

QList<Qorm::FileData> frameFiles()
{
    QList<Qorm::FileData> files;
    for (int file = firstFile; file <= lastFile; ++file) {
        Qorm::FileData record;
        record.setFileID(file);
        files << record;
    }
    return files;
}

void BM_CreateImageSequence(benchmark::State &state)
{
    Qorm::AssetData asset;
    asset.setAssetID(sequenceAsset);
    Qorm::VideoEssenceData essence;
    essence.setEssenceID(essenceId);
    essence.setClipID(clipId);
    essence.setFileID(firstFile);
    const QList<Qorm::FileData> files = frameFiles();
    for (auto _ : state) {
        if (!SQL::ImageSequence::createImageSequence(asset, essence, files, false)) {
            state.SkipWithError("createImageSequence failed");
            return;
        }
        state.PauseTiming();
        const bool reset = resetRows();
        state.ResumeTiming();
        if (!reset) {
            state.SkipWithError("could not put the rows back");
            return;
        }
    }
    state.SetItemsProcessed(state.iterations() * frameCount);
}

void BM_CreateImageSequenceClient(benchmark::State &state)
{
    Prepared isSequence("SELECT is_image_sequence FROM velmorant.video_essence WHERE video_essence_id = ?", 1);
    Prepared count("SELECT COUNT(*) FROM velmorant.link_video_essence_frames WHERE video_essence_id = ?", 1);
    Prepared assetThere("SELECT asset_id FROM velmorant.assets WHERE asset_id=? LIMIT 1", 1);
    Prepared filesThere(
        "SELECT file_id FROM velmorant.files WHERE file_id IN ( " + placeholders(frameCount, "?") + " )", frameCount);
    Prepared insert("INSERT INTO velmorant.link_video_essence_frames ( video_essence_id, clip_id, file_id, position ) "
                    "VALUES "
            + placeholders(batchSize, "( ?, ?, ?, ? )"),
        batchSize * 4);
    Prepared deleteImages(
        "DELETE FROM velmorant.images WHERE file_id IN ( " + placeholders(batchSize, "?") + " )", batchSize);
    Prepared ownAsset("SELECT asset_id FROM velmorant.files WHERE file_id = ?", 1);
    Prepared deleteLink("DELETE FROM velmorant.link_files_assets WHERE file_id=? AND asset_id=?", 2);
    Prepared deleteAsset("DELETE FROM velmorant.assets WHERE asset_id=?", 1);
    Prepared linkToPrimary("UPDATE velmorant.files SET asset_id=? WHERE file_id=?", 2);
    for (const Prepared *prepared : {&isSequence, &count, &assetThere, &filesThere, &insert, &deleteImages, &ownAsset,
             &deleteLink, &deleteAsset, &linkToPrimary}) {
        if (!prepared->ok()) {
            state.SkipWithError("could not prepare");
            return;
        }
    }
    long long answer = 0;
    for (auto _ : state) {
        isSequence.value(0) = essenceId;
        count.value(0) = essenceId;
        assetThere.value(0) = sequenceAsset;
        for (int i = 0; i < frameCount; ++i)
            filesThere.value(size_t(i)) = firstFile + i;
        bool ok = isSequence.run(answer) && answer != 0 && count.run(answer) && answer == 0 && assetThere.run(answer)
            && filesThere.run(answer) && query("START TRANSACTION");
        int position = 0;
        for (int start = firstFile; ok && start <= lastFile; start += batchSize) {
            for (int i = 0; i < batchSize; ++i) {
                insert.value(size_t(i * 4)) = essenceId;
                insert.value(size_t(i * 4 + 1)) = clipId;
                insert.value(size_t(i * 4 + 2)) = start + i;
                insert.value(size_t(i * 4 + 3)) = position++;
                deleteImages.value(size_t(i)) = start + i;
            }
            ok = insert.run(answer) && deleteImages.run(answer);
            for (int file = start; ok && file < start + batchSize; ++file) {
                if (file == firstFile)
                    continue;
                ownAsset.value(0) = file;
                ok = ownAsset.run(answer);
                const int own = int(answer);
                deleteLink.value(0) = file;
                deleteLink.value(1) = own;
                deleteAsset.value(0) = own;
                linkToPrimary.value(0) = sequenceAsset;
                linkToPrimary.value(1) = file;
                ok = ok && query("SAVEPOINT zuredi_savepoint_1") && deleteLink.run(answer) && deleteAsset.run(answer)
                    && query("RELEASE SAVEPOINT zuredi_savepoint_1") && linkToPrimary.run(answer);
            }
        }
        ok = ok && query("COMMIT");
        state.PauseTiming();
        const bool reset = resetRows();
        state.ResumeTiming();
        if (!ok || !reset) {
            state.SkipWithError("the client's statements failed");
            return;
        }
    }
    state.SetItemsProcessed(state.iterations() * frameCount);
}

BENCHMARK(BM_CreateImageSequence)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CreateImageSequenceClient)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    DatabaseBench::Run run;
    run.schema = true;
    run.fill = fillTables;
    run.empty = removeRows;
    run.measure = [](int argc, char **argv) {
        return Bench::runWithPeers(argc, argv, {{"BM_CreateImageSequence", "BM_CreateImageSequenceClient"}});
    };
    return DatabaseBench::main(argc, argv, g_server, g_client, run);
}
