// Gathering the backup information of 10,000 files with two backups each through
// SQL::Keb::gatherQormBackupInfo, beside the MariaDB C client running the same two statements
// (the files' hashes, then their backups joined with their tags) prepared once, with the same
// 10,000 ids bound, and copying every row into a map of files with their backups. Compared in
// processor time: the server's share of the wall clock is the same for both.
//
// The server: with ZUREDI_TEST_FIXTURES set (as ctest sets it), the fixture's MariaDB server
// that is running, whose schema is loaded; otherwise the benchmark starts a private one with
// the fixture script in a temporary folder, loads the test schema and stops it at the end. The
// rows use file ids from 1,000,001 and are deleted at the end. Figures come from a Release build.
#include "DatabaseBench.h"
#include "PeerRatios.h"
#include "TestFixtures.h"

#include "database/core/Connection.h"
#include "database/core/DatabaseUtil.h"
#include "database/keb/Keb.h"

#include <QCoreApplication>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>
#include <mysql.h>

#include <cstring>
#include <map>
#include <string>
#include <vector>

namespace {

// Writes 10,000 files with two backups each, then times two ways of reading them back into a map
// keyed by file id. fillTables writes the rows and only then lists their ids in g_ids, which both
// benchmarks read, so it has to run before either of them. The peer side binds those ids once in
// PeerStatement, then readHashes and readBackups fill one map between them on each pass. Nothing
// is written while timing, so passes need no reset between them. main hands the filling, emptying
// and measuring steps to DatabaseBench::main.
constexpr int fileCount = 10000;
constexpr int firstFile = 1000001;
constexpr int firstTag = 1000001;
// Also the last day of March used for the tags' dates, so it can't go above 31.
constexpr int tagCount = 20;

// PeerStatement puts the placeholder list in place of %1. The order of the columns is the order of
// the result binds in readHashes, and likewise for the next text and readBackups.
const char hashText[] = "SELECT file_id, hash FROM velmorant.files WHERE file_id IN (%1)";
const char backupsText[] = "SELECT backups.file_id, backups.backup_id, backups.backup_type, tags.tag, backups.space, "
                           "tags.created FROM velmorant.keb_backups as backups INNER JOIN velmorant.keb_tags as tags "
                           "ON backups.tag_id = tags.tag_id WHERE backups.file_id IN (%1)";

TestFixtures::ServerInfo g_server;
MYSQL *g_client = nullptr;
QList<int> g_ids;

const QString g_connection = QStringLiteral("velmorant");

bool run(const QString &statement, const QList<QVariant> &values = {})
{
    return Database::Util::executeAlterQuery(statement, g_connection, values);
}

// Backups name a file and a tag, so they go before both. Results are ignored: a failed delete
// doesn't stop the ones after it.
void removeRows()
{
    run(QStringLiteral("DELETE FROM velmorant.keb_backups WHERE file_id >= %1").arg(firstFile));
    run(QStringLiteral("DELETE FROM velmorant.keb_tags WHERE tag_id >= %1").arg(firstTag));
    run(QStringLiteral("DELETE FROM velmorant.files WHERE file_id >= %1").arg(firstFile));
}

bool fillTables()
{
    // The inserts below give backups no id of their own, so backups left by a run that ended early
    // would add to the new ones and break the check for exactly two per file.
    removeRows();
    QStringList tags;
    for (int i = 0; i < tagCount; ++i)
        tags << QStringLiteral("(%1, 'bench-tag-%2', '2023-03-%3 12:30:00')").arg(firstTag + i).arg(i).arg(1 + i);
    if (!run(QStringLiteral("INSERT INTO velmorant.keb_tags (tag_id, tag, created) VALUES ") + tags.join(',')))
        return false;
    // fileCount has to be a multiple of this, as the inner loop always runs a full batch. One
    // batch binds 2,000 file values and 8,000 backup values; all 20,000 backups at once would need
    // 80,000 placeholders, above the 65,535 a MariaDB prepared statement takes.
    const int batch = 1000;
    for (int first = 0; first < fileCount; first += batch) {
        QStringList files;
        QStringList backups;
        QList<QVariant> fileValues;
        QList<QVariant> backupValues;
        for (int i = first; i < first + batch; ++i) {
            const int id = firstFile + i;
            files << QStringLiteral("(?, ?)");
            fileValues << id << QStringLiteral("2:bench-hash-%1").arg(id).toUtf8();
            for (int copy = 0; copy < 2; ++copy) {
                backups << QStringLiteral("(?, ?, ?, ?)");
                // The values follow the column list of the insert below. The two copies get
                // neighbouring tags, wrapping at the end: for i = 19, copy 0 gets tag 1000020 and
                // copy 1 gets 1000001. Each tag exists, which matters because the inner join drops
                // a backup without one.
                backupValues << QStringLiteral("disk") << id << firstTag + (i + copy) % tagCount
                             << QStringLiteral("/archive/bench/%1/Day %2/clip-%3.mov").arg(copy).arg(i % 31).arg(id);
            }
        }
        if (!Database::Util::executeInsertQuery(
                QStringLiteral("INSERT INTO velmorant.files (file_id, hash) VALUES ") + files.join(','), g_connection,
                fileValues)
            || !Database::Util::executeInsertQuery(
                QStringLiteral("INSERT INTO velmorant.keb_backups (backup_type, file_id, tag_id, space) VALUES ")
                    + backups.join(','),
                g_connection, backupValues))
            return false;
    }
    for (int i = 0; i < fileCount; ++i)
        g_ids << firstFile + i;
    return true;
}

void BM_GatherBackupInfo(benchmark::State &state)
{
    for (auto _ : state) {
        const QMap<int, SQL::Keb::QormBackupInfo> info = SQL::Keb::gatherQormBackupInfo(g_ids);
        // The size is compared first, so first() is never called on an empty map. The backup count
        // is checked for the lowest file id only.
        if (info.size() != fileCount || info.first().backups.size() != 2) {
            state.SkipWithError("gatherQormBackupInfo did not read every file");
            return;
        }
        benchmark::DoNotOptimize(info);
    }
    state.SetItemsProcessed(state.iterations() * fileCount);
}

struct PeerBackup
{
    int backupId;
    int type;
    std::string tag;
    std::string path;
    MYSQL_TIME created;
};

struct PeerInfo
{
    // Stays -1 until readHashes sets it; readBackups adds backups without touching it.
    int fileId = -1;
    std::string hash;
    std::vector<PeerBackup> backups;
};

// One statement with the ids bound, prepared once and run on every pass.
class PeerStatement
{
public:
    // Needs at least as many entries in g_ids as ids asks for.
    PeerStatement(const char *text, int ids)
    {
        const std::string query
            = QString::fromLatin1(text).arg(Database::Util::positionalBindingString(unsigned(ids))).toStdString();
        m_stmt = mysql_stmt_init(g_client);
        // Both vectors get their final size before addresses are taken: each bind points into
        // m_ids, and a later resize would leave those pointers dangling.
        m_ids.resize(size_t(ids));
        m_params.resize(size_t(ids));
        std::memset(m_params.data(), 0, sizeof(MYSQL_BIND) * m_params.size());
        for (int i = 0; i < ids; ++i) {
            m_ids[size_t(i)] = g_ids.at(i);
            m_params[size_t(i)].buffer_type = MYSQL_TYPE_LONG;
            m_params[size_t(i)].buffer = &m_ids[size_t(i)];
        }
        m_ok = m_stmt && mysql_stmt_prepare(m_stmt, query.data(), query.size()) == 0
            && mysql_stmt_bind_param(m_stmt, m_params.data()) == 0;
    }
    ~PeerStatement()
    {
        if (m_stmt)
            mysql_stmt_close(m_stmt);
    }
    bool ok() const { return m_ok; }
    MYSQL_STMT *stmt() const { return m_stmt; }

private:
    MYSQL_STMT *m_stmt = nullptr;
    std::vector<int> m_ids;
    std::vector<MYSQL_BIND> m_params;
    bool m_ok = false;
};

// The bind keeps bare pointers, so buffer, length and isNull must outlive the fetches and the
// vector must not be resized. The buffer's size is the limit for a value, while length receives
// the real length of each row's text.
MYSQL_BIND textBind(std::vector<char> &buffer, unsigned long *length, my_bool *isNull)
{
    MYSQL_BIND bind;
    std::memset(&bind, 0, sizeof bind);
    bind.buffer_type = MYSQL_TYPE_STRING;
    bind.buffer = buffer.data();
    bind.buffer_length = buffer.size();
    bind.length = length;
    bind.is_null = isNull;
    return bind;
}

MYSQL_BIND intBind(int *value, my_bool *isNull)
{
    MYSQL_BIND bind;
    std::memset(&bind, 0, sizeof bind);
    bind.buffer_type = MYSQL_TYPE_LONG;
    bind.buffer = value;
    bind.is_null = isNull;
    return bind;
}

// Returns true only when the rows were read to their end. The whole result is stored on the client
// first, which leaves the connection free for the next statement.
bool readHashes(MYSQL_STMT *stmt, std::map<int, PeerInfo> &info)
{
    if (mysql_stmt_execute(stmt) != 0 || mysql_stmt_store_result(stmt) != 0)
        return false;
    int fileId = 0;
    std::vector<char> hash(256);
    unsigned long hashLength = 0;
    my_bool nulls[2] = {0, 0};
    MYSQL_BIND bind[2] = {intBind(&fileId, &nulls[0]), textBind(hash, &hashLength, &nulls[1])};
    if (mysql_stmt_bind_result(stmt, bind) != 0)
        return false;
    int status = 0;
    // Zero means a row was read. An error ends the loop, as does a value longer than its buffer
    // under the client's default truncation reporting, and the status then differs from
    // MYSQL_NO_DATA.
    while ((status = mysql_stmt_fetch(stmt)) == 0) {
        if (fileId <= 0 || nulls[1] || hashLength == 0)
            continue;
        PeerInfo &entry = info[fileId];
        entry.fileId = fileId;
        // The length is needed because the buffer is reused and may still hold the tail of a
        // longer hash from an earlier row.
        entry.hash.assign(hash.data(), hashLength);
    }
    mysql_stmt_free_result(stmt);
    return status == MYSQL_NO_DATA;
}

bool readBackups(MYSQL_STMT *stmt, std::map<int, PeerInfo> &info)
{
    if (mysql_stmt_execute(stmt) != 0 || mysql_stmt_store_result(stmt) != 0)
        return false;
    int fileId = 0;
    int backupId = 0;
    std::vector<char> type(64);
    std::vector<char> tag(1024);
    std::vector<char> space(8192);
    unsigned long lengths[3] = {0, 0, 0};
    my_bool nulls[6] = {0, 0, 0, 0, 0, 0};
    MYSQL_TIME created;
    // The last element is only a blank here; it is filled below because a date is fetched into a
    // MYSQL_TIME rather than a number or text.
    MYSQL_BIND bind[6]
        = {intBind(&fileId, &nulls[0]), intBind(&backupId, &nulls[1]), textBind(type, &lengths[0], &nulls[2]),
            textBind(tag, &lengths[1], &nulls[3]), textBind(space, &lengths[2], &nulls[4]), MYSQL_BIND()};
    std::memset(&bind[5], 0, sizeof bind[5]);
    bind[5].buffer_type = MYSQL_TYPE_DATETIME;
    bind[5].buffer = &created;
    bind[5].is_null = &nulls[5];
    if (mysql_stmt_bind_result(stmt, bind) != 0)
        return false;
    int status = 0;
    while ((status = mysql_stmt_fetch(stmt)) == 0) {
        if (fileId <= 0 || backupId <= 0)
            continue;
        const std::string typeText(type.data(), lengths[0]);
        // The row is copied out, since the next fetch overwrites the buffers. The type text
        // becomes a number: "disk" gives 1, "tape" gives 2 and any other text 0.
        info[fileId].backups.push_back(PeerBackup {backupId,
            typeText == "disk"       ? 1
                : typeText == "tape" ? 2
                                     : 0,
            std::string(tag.data(), lengths[1]), std::string(space.data(), lengths[2]), created});
    }
    mysql_stmt_free_result(stmt);
    return status == MYSQL_NO_DATA;
}

void BM_MariaDBClient(benchmark::State &state)
{
    // Built outside the loop, so preparing and binding 10,000 ids stays out of the measured time.
    PeerStatement hashes(hashText, fileCount);
    PeerStatement backups(backupsText, fileCount);
    if (!hashes.ok() || !backups.ok()) {
        state.SkipWithError(mysql_error(g_client));
        return;
    }
    for (auto _ : state) {
        std::map<int, PeerInfo> info;
        // The order of the tests matters: hashes are read before backups, and begin() is used only
        // once the map is known to hold every file.
        if (!readHashes(hashes.stmt(), info) || !readBackups(backups.stmt(), info) || info.size() != size_t(fileCount)
            || info.begin()->second.backups.size() != 2) {
            state.SkipWithError("the C client did not read every file");
            return;
        }
        benchmark::DoNotOptimize(info);
    }
    state.SetItemsProcessed(state.iterations() * fileCount);
}

BENCHMARK(BM_GatherBackupInfo)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MariaDBClient)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    // This local hides the function run() inside main.
    DatabaseBench::Run run;
    run.schema = true;
    run.fill = fillTables;
    run.empty = removeRows;
    run.measure = [](int argc, char **argv) {
        // The names have to match the functions registered with BENCHMARK above.
        return Bench::runWithPeers(argc, argv, {{"BM_GatherBackupInfo", "BM_MariaDBClient"}});
    };
    return DatabaseBench::main(argc, argv, g_server, g_client, run);
}
