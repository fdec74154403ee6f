// Reading 10,000 rows (an id, a text and a blob) through queryRows, beside the MariaDB C
// client running the same prepared statement with bound result buffers on the same table.
// Both keep a connection open, prepare, execute and copy every row out on each pass, and both
// hold the whole result on the client before reading it (as the Qt driver does). Compared in
// processor time: the server's share of the wall clock is the same for both.
//
// The server: with ZUREDI_TEST_FIXTURES set (as ctest sets it), the fixture's MariaDB server
// that is running; otherwise the benchmark starts a private one with the fixture script in a
// temporary folder and stops it at the end. Figures come from a Release build.
#include "DatabaseBench.h"
#include "PeerRatios.h"
#include "TestFixtures.h"

#include "database/core/Connection.h"
#include "database/core/DatabaseUtil.h"
#include "database/core/QueryHelpers.h"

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

constexpr int rowCount = 10000;
const char selectText[] = "SELECT id, name, data FROM zuredi_bench.items";

TestFixtures::ServerInfo g_server;
MYSQL *g_client = nullptr;

struct Row
{
    int id;
    std::string name;
    std::string data;
};

bool fillTable()
{
    const QString bench = QStringLiteral("bench");
    namespace Util = Database::Util;
    if (!Util::executeAlterQuery(QStringLiteral("CREATE DATABASE IF NOT EXISTS zuredi_bench"), bench)
        || !Util::executeAlterQuery(QStringLiteral("DROP TABLE IF EXISTS zuredi_bench.items"), bench)
        || !Util::executeAlterQuery(QStringLiteral("CREATE TABLE zuredi_bench.items ( id INT NOT NULL PRIMARY KEY, "
                                                   "name VARCHAR(64) NOT NULL, data BLOB NOT NULL ) ENGINE=InnoDB"),
            bench))
        return false;
    quint32 state = 0x9e3779b9;
    const int batch = 500;
    for (int first = 0; first < rowCount; first += batch) {
        QStringList tuples;
        QList<QVariant> values;
        for (int id = first; id < first + batch; ++id) {
            QByteArray data(64 + id % 193, '\0');
            for (char &c : data) {
                state = state * 1664525u + 1013904223u;
                c = char(state >> 24);
            }
            tuples << QStringLiteral("(?,?,?)");
            values << id << QStringLiteral("clip %1 take %2").arg(id).arg(id % 7) << data;
        }
        if (!Util::executeInsertQuery(
                QStringLiteral("INSERT INTO zuredi_bench.items (id, name, data) VALUES ") + tuples.join(','), bench,
                values))
            return false;
    }
    return true;
}

void BM_QueryRows(benchmark::State &state)
{
    size_t bytes = 0;
    for (auto _ : state) {
        const QList<QueryRow> rows = queryRows(QString::fromLatin1(selectText), QStringLiteral("bench"), 3);
        if (rows.size() != rowCount) {
            state.SkipWithError("queryRows did not return every row");
            return;
        }
        bytes = size_t(rows.last().at(2).toByteArray().size());
        benchmark::DoNotOptimize(rows);
    }
    benchmark::DoNotOptimize(bytes);
    state.SetItemsProcessed(state.iterations() * rowCount);
}

bool readWithClient(std::vector<Row> &rows)
{
    rows.clear();
    MYSQL_STMT *stmt = mysql_stmt_init(g_client);
    if (!stmt)
        return false;
    bool ok = false;
    my_bool updateMaxLength = 1;
    if (mysql_stmt_prepare(stmt, selectText, std::strlen(selectText)) == 0
        && mysql_stmt_attr_set(stmt, STMT_ATTR_UPDATE_MAX_LENGTH, &updateMaxLength) == 0
        && mysql_stmt_execute(stmt) == 0 && mysql_stmt_store_result(stmt) == 0) {
        MYSQL_RES *meta = mysql_stmt_result_metadata(stmt);
        MYSQL_FIELD *fields = mysql_fetch_fields(meta);
        int id = 0;
        std::vector<char> name(fields[1].max_length + 1);
        std::vector<char> data(fields[2].max_length + 1);
        unsigned long lengths[3] = {0, 0, 0};
        my_bool nulls[3] = {0, 0, 0};
        MYSQL_BIND bind[3];
        std::memset(bind, 0, sizeof bind);
        bind[0].buffer_type = MYSQL_TYPE_LONG;
        bind[0].buffer = &id;
        bind[1].buffer_type = MYSQL_TYPE_STRING;
        bind[1].buffer = name.data();
        bind[1].buffer_length = name.size();
        bind[2].buffer_type = MYSQL_TYPE_BLOB;
        bind[2].buffer = data.data();
        bind[2].buffer_length = data.size();
        for (int i = 0; i < 3; ++i) {
            bind[i].length = &lengths[i];
            bind[i].is_null = &nulls[i];
        }
        rows.reserve(mysql_stmt_num_rows(stmt));
        if (mysql_stmt_bind_result(stmt, bind) == 0) {
            int status = 0;
            while ((status = mysql_stmt_fetch(stmt)) == 0)
                rows.push_back(Row {id, std::string(name.data(), lengths[1]), std::string(data.data(), lengths[2])});
            ok = status == MYSQL_NO_DATA;
        }
        mysql_free_result(meta);
    }
    mysql_stmt_close(stmt);
    return ok;
}

void BM_MariaDBClient(benchmark::State &state)
{
    std::vector<Row> rows;
    for (auto _ : state) {
        if (!readWithClient(rows) || rows.size() != size_t(rowCount)) {
            state.SkipWithError("the C client did not read every row");
            return;
        }
        benchmark::DoNotOptimize(rows);
    }
    state.SetItemsProcessed(state.iterations() * rowCount);
}

BENCHMARK(BM_QueryRows)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MariaDBClient)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    DatabaseBench::Run run;
    run.schema = false;
    run.fill = fillTable;
    run.empty = [] {
        Database::Util::executeAlterQuery(
            QStringLiteral("DROP DATABASE IF EXISTS zuredi_bench"), QStringLiteral("bench"));
    };
    run.measure = [](int argc, char **argv) {
        return Bench::runWithPeers(argc, argv, {{"BM_QueryRows", "BM_MariaDBClient"}});
    };
    return DatabaseBench::main(argc, argv, g_server, g_client, run);
}
