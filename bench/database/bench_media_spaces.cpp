// The media-space table read two ways, each beside the MariaDB C client running the same
// statements, prepared once, on the same rows:
// - the online, gone and archive locations of one file held in 50 places of 5 spaces: one
//   listing per state, then for every place its space and its lock, each by its own statement;
// - SQL::MediaSpace::allSpaces over 200 spaces (without sites): one statement of the 28 read
//   columns, every row made into a record.
// The client copies every value into plain structures. Compared in processor time: the
// server's share of the wall clock is the same for both.
//
// The server: with ZUREDI_TEST_FIXTURES set (as ctest sets it), the fixture's MariaDB server
// that is running, whose schema is loaded; otherwise the benchmark starts a private one with the
// fixture script in a temporary folder, loads the test schema and stops it at the end. Only the
// benchmark's own rows (ids from 900001) are written and removed again. Figures come from a
// Release build.
#include "DatabaseBench.h"
#include "PeerRatios.h"
#include "TestFixtures.h"

#include "database/core/Connection.h"
#include "database/core/DatabaseUtil.h"
#include "database/mediaspaces/MediaSpace.h"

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

// Spaces, places and the file are all numbered from here, and removeRows deletes spaces, places
// and locks by this lower bound.
constexpr int firstId = 900001;
constexpr int spaceCount = 200;
constexpr int placeCount = 50;
// Place i lies in space i % 5, so each of the first five spaces holds 10 of the 50 places.
constexpr int placeSpaces = 5;
constexpr int fileId = firstId;

const QString g_connection = QStringLiteral("velmorant");

// The client reads these columns by position: 0 the space, 1 the full path, 2 the user, 3 the
// place and 4 the token. The gone and archive texts keep the same first four and have no fifth.
const char onlineText[] = "SELECT media_space_id, CONCAT( path, filename ), username, "
                          "media_space_locations.media_space_location_id, token FROM velmorant.files_in_media_spaces "
                          "JOIN velmorant.media_space_locations ON files_in_media_spaces.media_space_location_id = "
                          "media_space_locations.media_space_location_id WHERE file_id=?";
const char goneText[] = "SELECT media_space_id, CONCAT( path, filename ), username, "
                        "media_space_locations.media_space_location_id FROM velmorant.gone_file_locations JOIN "
                        "velmorant.media_space_locations ON gone_file_locations.media_space_location_id = "
                        "media_space_locations.media_space_location_id WHERE file_id=?";
const char archiveText[] = "SELECT media_space_id, CONCAT( path, filename ), username, "
                           "media_space_locations.media_space_location_id FROM velmorant.archive_file_locations JOIN "
                           "velmorant.media_space_locations ON archive_file_locations.media_space_location_id = "
                           "media_space_locations.media_space_location_id WHERE file_id=?";
const char spaceText[] = "SELECT archive, media_space_name, uuid FROM velmorant.media_spaces WHERE( media_space_id=? )";
const char lockText[] = "SELECT media_space_location_id, until FROM velmorant.locked_locations WHERE "
                        "media_space_location_id=?";
// The client's Prepared is told 28 columns for this text, so adding or dropping one here means
// changing that number as well.
const char allSpacesText[]
    = "SELECT media_space_id, uuid, media_space_name, media_space_type, media_space_vendor, "
      "media_space_content_type, media_space_server, created, removed, credentials, read_only, archive, browse, "
      "is_public, nearline, mount_total_size, mount_used_size, mount_last_checked, mount_last_state, scan_last, "
      "scan_enabled, scan_whitelist, scan_blacklist, scan_create_proxies, scan_create_editing_proxies, description, "
      "site_id, media_space_path FROM velmorant.media_spaces";

TestFixtures::ServerInfo g_server;
MYSQL *g_client = nullptr;
// Number of rows in the whole table, counted after the filling. It can exceed 200 when the server
// already holds other spaces, and both space benchmarks check against it.
int g_allSpaces = 0;

// Goes through the program's own database layer and its named connection, not through g_client.
// The values fill the question marks in order.
bool run(const QString &statement, const QList<QVariant> &values = {})
{
    return Database::Util::executeAlterQuery(statement, g_connection, values);
}

// Runs before the filling and as the cleanup after it. Rows that refer to places go first, then
// the places, then the spaces. Results are ignored, so a failed delete does not stop the rest.
void removeRows()
{
    run(QStringLiteral("DELETE FROM velmorant.files_in_media_spaces WHERE file_id = %1").arg(fileId));
    run(QStringLiteral("DELETE FROM velmorant.gone_file_locations WHERE file_id = %1").arg(fileId));
    run(QStringLiteral("DELETE FROM velmorant.archive_file_locations WHERE file_id = %1").arg(fileId));
    run(QStringLiteral("DELETE FROM velmorant.locked_locations WHERE media_space_location_id >= %1").arg(firstId));
    run(QStringLiteral("DELETE FROM velmorant.media_space_locations WHERE media_space_location_id >= %1").arg(firstId));
    run(QStringLiteral("DELETE FROM velmorant.media_spaces WHERE media_space_id >= %1").arg(firstId));
}

bool fillTables()
{
    // Clears rows a former run may have left, since the inserts below use fixed ids.
    removeRows();
    QStringList spaces;
    QList<QVariant> spaceValues;
    for (int i = 0; i < spaceCount; ++i) {
        // Seven question marks per space, matched by the seven values appended below, so the
        // single insert carries 1,400 values. Adding a column means changing the row text, the
        // values and the column list together.
        spaces << QStringLiteral("(?, ?, ?, 'velmorant', 'managed', ?, ?, '2024-01-02 03:04:05', 1, ?, ?, 'pass')");
        // Every seventh space is an archive, starting with the first: 29 of the 200, but just one
        // of the five that hold places. The ull suffix makes the product 64 bits wide; 1000000000
        // * 199 would not fit an int.
        spaceValues << firstId + i << QUuid::createUuid().toString() << QStringLiteral("bench space %1").arg(i).toUtf8()
                    << QStringLiteral("{\"velmorant\":{\"zdw\":false}}") << (i % 7 == 0 ? 1 : 0)
                    << qulonglong(4000000000000ull) << qulonglong(1000000000ull * i);
    }
    if (!run(QStringLiteral("INSERT INTO velmorant.media_spaces (media_space_id, uuid, media_space_name, "
                            "media_space_type, media_space_content_type, credentials, archive, created, browse, "
                            "mount_total_size, mount_used_size, mount_last_state) VALUES ")
                + spaces.join(','),
            spaceValues))
        return false;
    QStringList places;
    QStringList locks;
    QList<QVariant> placeValues;
    for (int i = 0; i < placeCount; ++i) {
        places << QStringLiteral("(?, ?, 'editor', ?, ?)");
        // Place 12 gets id 900013, space 900003 and the path day3/cam12/ with clip12.mov, as 12 %
        // 5 is 2 and 12 % 9 is 3.
        placeValues << firstId + i << firstId + i % placeSpaces << QStringLiteral("day%1/cam%2/").arg(i % 9).arg(i)
                    << QStringLiteral("clip%1.mov").arg(i);
        // Ten of the 50 places are locked, so the lock lookup finds a row for some places and none
        // for the others.
        if (i % 5 == 0)
            locks << QStringLiteral("(%1, '2030-01-01 10:00:00')").arg(firstId + i);
    }
    if (!run(QStringLiteral("INSERT INTO velmorant.media_space_locations (media_space_location_id, media_space_id, "
                            "username, path, filename) VALUES ")
                + places.join(','),
            placeValues)
        || !run(QStringLiteral("INSERT INTO velmorant.locked_locations (media_space_location_id, until) VALUES ")
            + locks.join(',')))
        return false;
    // The same 50 places are entered for the file in all three tables, so each listing returns 50
    // rows. The tables differ in the third column: a token, an action or a backup id.
    for (const char *table : {"files_in_media_spaces", "gone_file_locations", "archive_file_locations"}) {
        QStringList links;
        for (int i = 0; i < placeCount; ++i) {
            if (std::strcmp(table, "files_in_media_spaces") == 0)
                links << QStringLiteral("(%1, %2, '{\"part\":%3}')").arg(fileId).arg(firstId + i).arg(i);
            else if (std::strcmp(table, "gone_file_locations") == 0)
                links << QStringLiteral("(%1, %2, 'keep')").arg(fileId).arg(firstId + i);
            else
                links << QStringLiteral("(%1, %2, 7)").arg(fileId).arg(firstId + i);
        }
        // The choice has to follow the same order as the one for the links above, so that the
        // third value lands in its own column.
        const QString columns = std::strcmp(table, "files_in_media_spaces") == 0
            ? QStringLiteral("file_id, media_space_location_id, token")
            : std::strcmp(table, "gone_file_locations") == 0
            ? QStringLiteral("file_id, media_space_location_id, action")
            : QStringLiteral("file_id, media_space_location_id, backup_id");
        if (!run(QStringLiteral("INSERT INTO velmorant.%1 (%2) VALUES ").arg(QLatin1String(table), columns)
                + links.join(',')))
            return false;
    }
    // Counted last, when the 200 new spaces are in the table.
    g_allSpaces = Database::Util::executeMultiColumnSelectQuery(
        QStringLiteral("SELECT COUNT(*) FROM velmorant.media_spaces"), g_connection, 1)
                      .value(0)
                      .toInt();
    return true;
}

// A prepared statement whose results are copied out as texts (NULL as empty), one row a vector.
class Prepared
{
public:
    // Takes at most one integer parameter; any count above 0 binds the same one. All addresses are
    // bound here once and stay valid for every later run. Failures gather in m_ok, which callers
    // check before the first run.
    Prepared(const char *text, int parameters, int columns)
        : m_stmt(mysql_stmt_init(g_client))
        , m_columns(columns)
        , m_buffers(size_t(columns), std::vector<char>(4096))
        , m_lengths(size_t(columns))
        , m_nulls(size_t(columns))
        , m_results(size_t(columns))
    {
        m_ok = m_stmt && mysql_stmt_prepare(m_stmt, text, std::strlen(text)) == 0;
        std::memset(&m_parameter, 0, sizeof m_parameter);
        m_parameter.buffer_type = MYSQL_TYPE_LONG;
        m_parameter.buffer = &m_value;
        if (parameters > 0)
            m_ok = m_ok && mysql_stmt_bind_param(m_stmt, &m_parameter) == 0;
        std::memset(m_results.data(), 0, sizeof(MYSQL_BIND) * m_results.size());
        for (int i = 0; i < columns; ++i) {
            m_results[size_t(i)].buffer_type = MYSQL_TYPE_STRING;
            m_results[size_t(i)].buffer = m_buffers[size_t(i)].data();
            m_results[size_t(i)].buffer_length = m_buffers[size_t(i)].size();
            m_results[size_t(i)].length = &m_lengths[size_t(i)];
            m_results[size_t(i)].is_null = &m_nulls[size_t(i)];
        }
        m_ok = m_ok && mysql_stmt_bind_result(m_stmt, m_results.data()) == 0;
    }
    ~Prepared()
    {
        if (m_stmt)
            mysql_stmt_close(m_stmt);
    }
    // A copy would close the same statement twice, and its binds would still point into the
    // buffers of the original.
    Prepared(const Prepared &) = delete;
    Prepared &operator=(const Prepared &) = delete;

    bool ok() const { return m_ok; }
    // Replaces the content of rows. Without a bound parameter the value has no effect, which is
    // why the all-spaces client can pass 0.
    bool run(int value, std::vector<std::vector<std::string>> &rows)
    {
        rows.clear();
        // The bind holds the address of m_value, so storing the new number is enough and nothing
        // is bound again.
        m_value = value;
        if (mysql_stmt_execute(m_stmt) != 0 || mysql_stmt_store_result(m_stmt) != 0)
            return false;
        int status = 0;
        // Stops at anything but a complete row. A value longer than its 4096-byte buffer is
        // reported as truncated and ends the loop too.
        while ((status = mysql_stmt_fetch(m_stmt)) == 0) {
            std::vector<std::string> row(static_cast<size_t>(m_columns));
            for (int i = 0; i < m_columns; ++i) {
                // The texts are copied because the next fetch writes into the same buffers. A NULL
                // column keeps the empty string it was created with.
                if (!m_nulls[size_t(i)])
                    row[size_t(i)].assign(m_buffers[size_t(i)].data(), m_lengths[size_t(i)]);
            }
            rows.push_back(std::move(row));
        }
        mysql_stmt_free_result(m_stmt);
        // True only when the rows ran out normally, so an error or a truncated value in the middle
        // counts as failure.
        return status == MYSQL_NO_DATA;
    }

private:
    MYSQL_STMT *m_stmt;
    int m_columns;
    bool m_ok = false;
    int m_value = 0;
    MYSQL_BIND m_parameter;
    std::vector<std::vector<char>> m_buffers;
    std::vector<unsigned long> m_lengths;
    std::vector<my_bool> m_nulls;
    std::vector<MYSQL_BIND> m_results;
};

// One place as the client assembles it: the first four members come from the listing, the archive
// flag, space and uuid from the space lookup, and until from the lock lookup.
struct Place
{
    int location;
    std::string path;
    std::string user;
    std::string token;
    bool archive;
    std::string space;
    std::string uuid;
    std::string until;
};

void BM_FileLocations(benchmark::State &state)
{
    for (auto _ : state) {
        const QList<Qorm::LocationData> online = SQL::MediaSpace::onlineFileLocations(fileId);
        const QList<Qorm::LocationData> gone = SQL::MediaSpace::goneFileLocations(fileId);
        const QList<Qorm::LocationData> archive = SQL::MediaSpace::archiveFileLocations(fileId);
        // A short listing would make less work than the client does, so it ends the benchmark
        // instead of giving a figure.
        if (online.size() != placeCount || gone.size() != placeCount || archive.size() != placeCount) {
            state.SkipWithError("a listing missed places");
            return;
        }
        benchmark::DoNotOptimize(online);
        benchmark::DoNotOptimize(gone);
        benchmark::DoNotOptimize(archive);
    }
    state.SetItemsProcessed(state.iterations() * placeCount * 3);
}

void BM_FileLocationsClient(benchmark::State &state)
{
    // The last number is the column count of each text; it sizes the buffers and the rows handed
    // back.
    Prepared online(onlineText, 1, 5);
    Prepared gone(goneText, 1, 4);
    Prepared archive(archiveText, 1, 4);
    Prepared space(spaceText, 1, 3);
    Prepared lock(lockText, 1, 2);
    if (!online.ok() || !gone.ok() || !archive.ok() || !space.ok() || !lock.ok()) {
        state.SkipWithError("could not prepare");
        return;
    }
    std::vector<std::vector<std::string>> rows;
    // The lookups need their own vector: run() clears the one it is given, which would destroy the
    // listing while it is being walked.
    std::vector<std::vector<std::string>> one;
    std::vector<Place> places;
    for (auto _ : state) {
        // Three listings of 50 places with two lookups each make 3 + 300 = 303 statements per
        // iteration.
        for (Prepared *listing : {&online, &gone, &archive}) {
            places.clear();
            if (!listing->run(fileId, rows) || rows.size() != size_t(placeCount)) {
                state.SkipWithError("a listing missed places");
                return;
            }
            for (const auto &row : rows) {
                // A row has as many texts as its statement has columns, so more than four means
                // the online listing; the others leave the token empty.
                Place place {std::atoi(row[3].c_str()), row[1], row[2], row.size() > 4 ? row[4] : std::string(), false,
                    {}, {}, {}};
                // If no single space is found, the place keeps archive as false and its space
                // texts empty.
                if (space.run(std::atoi(row[0].c_str()), one) && one.size() == 1) {
                    // Results are bound as text, so the flag arrives as the string "1" or "0".
                    place.archive = one[0][0] == "1";
                    place.space = one[0][1];
                    place.uuid = one[0][2];
                }
                // An unlocked place returns no row and keeps an empty until. Place 900006 (i = 5)
                // has a lock, place 900007 has none.
                if (lock.run(place.location, one) && one.size() == 1)
                    place.until = one[0][1];
                places.push_back(std::move(place));
            }
            benchmark::DoNotOptimize(places);
        }
    }
    state.SetItemsProcessed(state.iterations() * placeCount * 3);
}

void BM_AllSpaces(benchmark::State &state)
{
    for (auto _ : state) {
        const QList<Qorm::MediaSpaceData> spaces = SQL::MediaSpace::allSpaces();
        // Compared with the counted total, not with 200, because allSpaces also returns spaces
        // that were there before the filling.
        if (spaces.size() != g_allSpaces) {
            state.SkipWithError("allSpaces missed spaces");
            return;
        }
        benchmark::DoNotOptimize(spaces);
    }
    state.SetItemsProcessed(state.iterations() * g_allSpaces);
}

void BM_AllSpacesClient(benchmark::State &state)
{
    // No parameter, so nothing is bound for input.
    Prepared all(allSpacesText, 0, 28);
    if (!all.ok()) {
        state.SkipWithError("could not prepare");
        return;
    }
    std::vector<std::vector<std::string>> rows;
    for (auto _ : state) {
        if (!all.run(0, rows) || rows.size() != size_t(g_allSpaces)) {
            state.SkipWithError("the client missed spaces");
            return;
        }
        benchmark::DoNotOptimize(rows);
    }
    state.SetItemsProcessed(state.iterations() * g_allSpaces);
}

// Microseconds here; the names must match the strings paired in main().
BENCHMARK(BM_FileLocations)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_FileLocationsClient)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_AllSpaces)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_AllSpacesClient)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char **argv)
{
    DatabaseBench::Run run;
    run.schema = true;
    // fillTables sets g_allSpaces, so it has to run before the benchmarks do.
    run.fill = fillTables;
    run.empty = removeRows;
    run.measure = [](int argc, char **argv) {
        return Bench::runWithPeers(
            argc, argv, {{"BM_FileLocations", "BM_FileLocationsClient"}, {"BM_AllSpaces", "BM_AllSpacesClient"}});
    };
    return DatabaseBench::main(argc, argv, g_server, g_client, run);
}
