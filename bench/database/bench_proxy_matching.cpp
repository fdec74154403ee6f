// One proxy clean-up run through Qorm::ProxyFile::matchingProxyFiles over 100,000 files and
// 30,000 proxy files (old files, offline ones, ones in an excluded space, archived ones and the
// counts per media space), beside the MariaDB C client running the same statements prepared
// once, with the same values bound, and combining their ids the same way. Compared in
// processor time: the server's share of the wall clock is the same for both.
//
// Before timing, the plan of the age test (EXPLAIN) is printed; a full scan of files in it
// fails the benchmark, since the test must go through the index on files.modified or the
// files' keys.
//
// The server: with ZUREDI_TEST_FIXTURES set (as ctest sets it), the fixture's MariaDB server
// that is running, whose schema is loaded; otherwise the benchmark starts a private one with
// the fixture script in a temporary folder, loads the test schema and stops it at the end. The
// rows use ids from 1,000,001 and are deleted at the end. Figures come from a Release build.
#include "DatabaseBench.h"
#include "PeerRatios.h"
#include "TestFixtures.h"

#include "database/core/Connection.h"
#include "database/core/DatabaseUtil.h"
#include "database/proxies/ProxyFile.h"

#include <QCoreApplication>
#include <QFile>
#include <QProcess>
#include <QSqlQuery>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>
#include <mysql.h>

#include <algorithm>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <unordered_set>
#include <vector>

namespace {

// Only the first 60,000 files can belong to a clip: video uses file indexes 0 to 29,999 and audio
// 30,000 to 59,997. The remaining 40,000 have no clip and just make files larger for the age test.
constexpr int fileCount = 100000;
constexpr int proxyCount = 30000;
// Each id the benchmark inserts counts up from here, and removeRows deletes everything from this
// id upwards. Rows with such ids that came from elsewhere would be deleted too.
constexpr int first = 1000001;
constexpr int ageInDays = 180;

TestFixtures::ServerInfo g_server;
MYSQL *g_client = nullptr;
const QString g_connection = QStringLiteral("velmorant");
ProxyManagementConfig g_config;
// Set in main's measure step before the benchmarks run, and compared with the number of ids in
// both of them. No list has -1 entries, so a benchmark that ran before it was set would report an
// error.
int g_expected = -1;

const QStringList g_spaceNames {
    QStringLiteral("bench A"), QStringLiteral("bench B"), QStringLiteral("bench C"), QStringLiteral("bench D")};

bool run(const QString &statement, const QList<QVariant> &values = {})
{
    return Database::Util::executeAlterQuery(statement, g_connection, values);
}

// Runs before the fill, which clears rows that an interrupted run left behind, and again as the
// run's empty step. The results of the deletes are ignored, and a table without such rows is
// simply left as it is. A table that fillTables starts to use must be added here as well.
void removeRows()
{
    run(QStringLiteral("DELETE FROM velmorant.media_spaces WHERE media_space_id >= %1").arg(first));
    run(QStringLiteral("DELETE FROM velmorant.media_space_locations WHERE media_space_location_id >= %1").arg(first));
    for (const char *table :
        {"files_in_media_spaces", "gone_file_locations", "archive_file_locations", "keb_backups", "files"})
        run(QStringLiteral("DELETE FROM velmorant.%1 WHERE file_id >= %2").arg(QLatin1String(table)).arg(first));
    for (const char *table : {"video_essence", "audio_essence", "link_clips_proxies"})
        run(QStringLiteral("DELETE FROM velmorant.%1 WHERE clip_id >= %2").arg(QLatin1String(table)).arg(first));
    run(QStringLiteral("DELETE FROM velmorant.proxy_files WHERE proxy_file_id >= %1").arg(first));
}

// Rows of (a, b) pairs or triples, inserted in slices.
bool insertRows(const QString &head, int columns, const QList<QVariant> &values)
{
    // The slice size keeps the placeholders of one statement below the server's limit of 65,535:
    // the widest table here has five columns, so 3,000 rows take 15,000. The 100,000 files go in
    // as 33 full slices and one of 1,000 rows.
    const int rowsPerSlice = 3000;
    const QString row
        = QLatin1Char('(') + Database::Util::positionalBindingString(unsigned(columns)) + QLatin1Char(')');
    for (int start = 0; start < values.size(); start += rowsPerSlice * columns) {
        const QList<QVariant> slice = values.mid(start, rowsPerSlice * columns);
        QStringList rows;
        for (int i = 0; i < slice.size() / columns; ++i)
            rows << row;
        if (!Database::Util::executeInsertQuery(head + rows.join(QLatin1Char(',')), g_connection, slice))
            return false;
    }
    return true;
}

// Files are modified one to 365 days ago; every clip has a video file, every third an audio
// file too. A file is online in A or B, except every tenth (offline), half of which is gone
// from the removed space C; every twentieth has an archived copy in D and every twentieth
// (another one) an archive backup.
bool fillTables()
{
    removeRows();
    // The four spaces take the ids 1,000,001 to 1,000,004 in the order A, B, C, D. Their locations
    // reuse the same ids, so space + n below names both a space and its only location.
    const int space = first;
    if (!run(QStringLiteral("INSERT INTO velmorant.media_spaces (media_space_id, uuid, media_space_name, removed, "
                            "archive) VALUES (%1, '{bbbbbbbb-0000-4000-8000-000000000001}', 'bench A', NULL, 0), "
                            "(%2, '{bbbbbbbb-0000-4000-8000-000000000002}', 'bench B', NULL, 0), "
                            "(%3, '{bbbbbbbb-0000-4000-8000-000000000003}', 'bench C', '2023-01-01 00:00:00', 0), "
                            "(%4, '{bbbbbbbb-0000-4000-8000-000000000004}', 'bench D', NULL, 1)")
                 .arg(space)
                 .arg(space + 1)
                 .arg(space + 2)
                 .arg(space + 3))
        || !run(QStringLiteral("INSERT INTO velmorant.media_space_locations (media_space_location_id, "
                               "media_space_id, filename) VALUES (%1, %1, 'a'), (%2, %2, 'b'), (%3, %3, 'c'), "
                               "(%4, %4, 'd')")
                    .arg(space)
                    .arg(space + 1)
                    .arg(space + 2)
                    .arg(space + 3)))
        return false;

    const QDateTime now = QDateTime::currentDateTimeUtc();
    QList<QVariant> files, online, gone, archived, backups, video, audio, proxies, links;
    for (int i = 0; i < fileCount; ++i) {
        const int id = first + i;
        // The age repeats every 365 files and the seconds spread the times within a day: file 0 is
        // one day old, file 364 is 365 days and 364 seconds old, and file 365 is one day and 365
        // seconds old.
        files << id << now.addDays(-(1 + i % 365)).addSecs(-(i % 7919))
              << QByteArray("bench-") + QByteArray::number(id);
        // Even indexes are online in A and odd ones in B, apart from those ending in 9. Of these,
        // 9, 29, 49 and so on get a gone location in C, while 19, 39, 59 and so on get no location
        // at all.
        if (i % 10 != 9)
            online << id << space + (i % 2);
        else if (i % 20 == 9)
            gone << id << space + 2;
        // Indexes 3, 23, 43 and so on are odd and do not end in 9, so these files are online in B
        // as well as archived in D. The same holds for the backed up files 7, 27, 47 and so on.
        if (i % 20 == 3)
            archived << id << first + i << space + 3;
        if (i % 20 == 7)
            backups << QStringLiteral("disk") << id << 1 << QStringLiteral("/bench/%1").arg(id);
    }
    for (int i = 0; i < proxyCount; ++i) {
        const int clip = first + i;
        video << first + i << clip;
        // Audio files start where the video files end: clip 1,000,004 (i = 3) has video file
        // 1,000,004 and audio file 1,030,004. As 30,000 is a multiple of 20, both files of a clip
        // fall in the same space and category. Only their ages differ: for i = 120 the video is
        // 121 days old and the audio 191, so that proxy is old through its audio alone.
        if (i % 3 == 0)
            audio << first + proxyCount + i << clip;
        proxies << first + i << QStringLiteral("bench-proxy-%1.mp4").arg(i) << 2 << 1 << QStringLiteral("streaming");
        links << clip << first + i;
    }
    // The chain stops at the first insert that fails. ANALYZE comes last because it refreshes the
    // index statistics from the rows just inserted, and the optimizer picks the plan checked by
    // planAvoidsFullScan with their help.
    return insertRows(QStringLiteral("INSERT INTO velmorant.files (file_id, modified, hash) VALUES "), 3, files)
        && insertRows(
            QStringLiteral("INSERT INTO velmorant.files_in_media_spaces (file_id, media_space_location_id) VALUES "), 2,
            online)
        && insertRows(
            QStringLiteral("INSERT INTO velmorant.gone_file_locations (file_id, media_space_location_id) VALUES "), 2,
            gone)
        && insertRows(QStringLiteral("INSERT INTO velmorant.archive_file_locations (file_id, backup_id, "
                                     "media_space_location_id) VALUES "),
            3, archived)
        && insertRows(QStringLiteral("INSERT INTO velmorant.keb_backups (backup_type, file_id, tag_id, space) VALUES "),
            4, backups)
        && insertRows(QStringLiteral("INSERT INTO velmorant.video_essence (file_id, clip_id) VALUES "), 2, video)
        && insertRows(QStringLiteral("INSERT INTO velmorant.audio_essence (file_id, clip_id) VALUES "), 2, audio)
        && insertRows(QStringLiteral("INSERT INTO velmorant.proxy_files (proxy_file_id, filename, version, source, "
                                     "type) VALUES "),
            5, proxies)
        && insertRows(
            QStringLiteral("INSERT INTO velmorant.link_clips_proxies (clip_id, proxy_file_id) VALUES "), 2, links)
        && run(QStringLiteral("ANALYZE TABLE velmorant.files, velmorant.video_essence, velmorant.audio_essence, "
                              "velmorant.link_clips_proxies"));
}

// A whole UTC day, used as midnight by the plan check and by the peer. In a year without a leap
// day, 30 June gives 1 January. Files with i % 365 of 180 or more are at least 181 days old and
// fall before it at any hour of the day.
QDate cutOffDate()
{
    return QDateTime::currentDateTimeUtc().date().addDays(-ageInDays);
}

// Two placeholders, one for each half of the UNION, and both take the same cut-off. UNION drops
// duplicates, so a proxy that is old through both video and audio comes back once.
const char olderText[]
    = "SELECT link_clips_proxies.proxy_file_id FROM velmorant.link_clips_proxies INNER JOIN velmorant.video_essence ON "
      "video_essence.clip_id = link_clips_proxies.clip_id INNER JOIN velmorant.files ON files.file_id = "
      "video_essence.file_id WHERE files.modified<? UNION SELECT link_clips_proxies.proxy_file_id FROM "
      "velmorant.link_clips_proxies INNER JOIN velmorant.audio_essence ON audio_essence.clip_id = "
      "link_clips_proxies.clip_id INNER JOIN velmorant.files ON files.file_id = audio_essence.file_id WHERE "
      "files.modified<? ";

// The age test's plan, printed; false when it scans all of files.
bool planAvoidsFullScan()
{
    const QDateTime start(cutOffDate(), QTime(0, 0), Qt::UTC);
    bool ok = false;
    // The EXPLAIN is given the cut-off values the test really uses, because the optimizer's choice
    // between the index and a scan depends on how many rows the range covers.
    QSqlQuery plan = Database::Util::executeQuery(
        QStringLiteral("EXPLAIN ") + QLatin1String(olderText), g_connection, {start, start}, &ok);
    if (!ok)
        return false;
    bool fullScan = false;
    printf("EXPLAIN of the age test:\n");
    while (plan.next()) {
        QStringList cells;
        // MariaDB's EXPLAIN has ten columns. Column 2 is the table and column 3 the access type,
        // where ALL means that every row is read.
        for (int i = 0; i < 10; ++i)
            cells << plan.value(i).toString();
        printf("  %s\n", qPrintable(cells.join(QStringLiteral(" | "))));
        if (plan.value(2).toString() == QLatin1String("files") && plan.value(3).toString() == QLatin1String("ALL"))
            fullScan = true;
    }
    printf("full scan of files: %s\n", fullScan ? "yes" : "no");
    return !fullScan;
}

void BM_MatchingProxyFiles(benchmark::State &state)
{
    for (auto _ : state) {
        // A fresh object for each iteration, so details found non-empty below were filled by this
        // call and not by an earlier one.
        ProxyManagementResults results;
        const QList<int> ids = Qorm::ProxyFile::matchingProxyFiles(g_config, results, true);
        if (ids.size() != g_expected || results.details.isEmpty()) {
            state.SkipWithError("matchingProxyFiles did not match the expected proxy files");
            return;
        }
        benchmark::DoNotOptimize(results);
    }
    state.SetItemsProcessed(state.iterations() * proxyCount);
}

// A statement prepared once; its parameters are bound from the buffers it owns.
class PeerStatement
{
public:
    explicit PeerStatement(const std::string &text)
    {
        // g_client must be connected by now. A failure here only clears m_ok, so the caller has to
        // ask ok() before it runs the statement.
        m_stmt = mysql_stmt_init(g_client);
        m_ok = m_stmt && mysql_stmt_prepare(m_stmt, text.data(), text.size()) == 0;
    }
    ~PeerStatement()
    {
        if (m_stmt)
            mysql_stmt_close(m_stmt);
    }
    PeerStatement(const PeerStatement &) = delete;
    PeerStatement &operator=(const PeerStatement &) = delete;

    // One of the three bind methods is called per statement, with exactly as many values as the
    // text has placeholders. A statement without placeholders needs none of them.
    void bindTexts(const std::vector<std::string> &texts)
    {
        // The copy is made and the lengths are sized before any address is taken, since growing
        // either vector later would move the memory that m_params points to.
        m_texts = texts;
        m_lengths.resize(m_texts.size());
        m_params.assign(m_texts.size(), MYSQL_BIND());
        for (size_t i = 0; i < m_texts.size(); ++i) {
            std::memset(&m_params[i], 0, sizeof(MYSQL_BIND));
            m_lengths[i] = m_texts[i].size();
            m_params[i].buffer_type = MYSQL_TYPE_STRING;
            m_params[i].buffer = m_texts[i].data();
            m_params[i].buffer_length = m_lengths[i];
            m_params[i].length = &m_lengths[i];
        }
        // m_ok is tested first, so nothing is bound to a statement that failed to prepare, and an
        // earlier failure is never overwritten by a later success.
        m_ok = m_ok && mysql_stmt_bind_param(m_stmt, m_params.data()) == 0;
    }
    void bindInts(const std::vector<int> &ints)
    {
        m_ints = ints;
        m_params.assign(m_ints.size(), MYSQL_BIND());
        for (size_t i = 0; i < m_ints.size(); ++i) {
            std::memset(&m_params[i], 0, sizeof(MYSQL_BIND));
            m_params[i].buffer_type = MYSQL_TYPE_LONG;
            // Integers have a fixed size given by the buffer type, so neither buffer_length nor
            // length is set. The same goes for the times below.
            m_params[i].buffer = &m_ints[i];
        }
        m_ok = m_ok && mysql_stmt_bind_param(m_stmt, m_params.data()) == 0;
    }
    void bindTimes(const MYSQL_TIME &time, int count)
    {
        // The value is repeated, one element per placeholder: the age test passes 2 for the two
        // halves of its UNION.
        m_times.assign(size_t(count), time);
        m_params.assign(size_t(count), MYSQL_BIND());
        for (size_t i = 0; i < m_times.size(); ++i) {
            std::memset(&m_params[i], 0, sizeof(MYSQL_BIND));
            m_params[i].buffer_type = MYSQL_TYPE_DATETIME;
            m_params[i].buffer = &m_times[i];
        }
        m_ok = m_ok && mysql_stmt_bind_param(m_stmt, m_params.data()) == 0;
    }
    bool ok() const { return m_ok; }

    // The first column of every row as an id.
    bool ids(std::unordered_set<int> &into)
    {
        // store_result moves the whole result to the client before the first fetch. The connection
        // is then free for the next statement, and the client's cost of reading the rows is part
        // of the measurement.
        if (mysql_stmt_execute(m_stmt) != 0 || mysql_stmt_store_result(m_stmt) != 0)
            return false;
        int id = 0;
        my_bool isNull = 0;
        MYSQL_BIND bind;
        std::memset(&bind, 0, sizeof bind);
        bind.buffer_type = MYSQL_TYPE_LONG;
        bind.buffer = &id;
        bind.is_null = &isNull;
        if (mysql_stmt_bind_result(m_stmt, &bind) != 0)
            return false;
        int status = 0;
        while ((status = mysql_stmt_fetch(m_stmt)) == 0)
            into.insert(isNull ? -1 : id);
        mysql_stmt_free_result(m_stmt);
        // The loop also ends on an error or on a truncated value; only MYSQL_NO_DATA means that
        // all rows were read.
        return status == MYSQL_NO_DATA;
    }
    // The first column of every row as text.
    bool texts(std::vector<std::string> &into)
    {
        if (mysql_stmt_execute(m_stmt) != 0 || mysql_stmt_store_result(m_stmt) != 0)
            return false;
        // A value longer than 1,024 bytes makes the fetch report truncation, which ends the loop
        // and returns false instead of giving a shortened name.
        std::vector<char> buffer(1024);
        unsigned long length = 0;
        my_bool isNull = 0;
        MYSQL_BIND bind;
        std::memset(&bind, 0, sizeof bind);
        bind.buffer_type = MYSQL_TYPE_STRING;
        bind.buffer = buffer.data();
        bind.buffer_length = buffer.size();
        bind.length = &length;
        bind.is_null = &isNull;
        if (mysql_stmt_bind_result(m_stmt, &bind) != 0)
            return false;
        int status = 0;
        // A null becomes an empty string, because length says nothing useful for a null value.
        while ((status = mysql_stmt_fetch(m_stmt)) == 0)
            into.emplace_back(buffer.data(), isNull ? 0 : length);
        mysql_stmt_free_result(m_stmt);
        return status == MYSQL_NO_DATA;
    }
    // Rows of (name, uuid, count) into counts per (name, uuid).
    bool counts(std::map<std::pair<std::string, std::string>, int> &into)
    {
        if (mysql_stmt_execute(m_stmt) != 0 || mysql_stmt_store_result(m_stmt) != 0)
            return false;
        std::vector<char> name(1024);
        std::vector<char> uuid(64);
        unsigned long lengths[2] = {0, 0};
        // COUNT gives a 64-bit integer, so it is fetched as one and narrowed to int only when
        // added.
        long long count = 0;
        my_bool nulls[3] = {0, 0, 0};
        MYSQL_BIND bind[3];
        std::memset(bind, 0, sizeof bind);
        bind[0].buffer_type = MYSQL_TYPE_STRING;
        bind[0].buffer = name.data();
        bind[0].buffer_length = name.size();
        bind[0].length = &lengths[0];
        bind[0].is_null = &nulls[0];
        bind[1].buffer_type = MYSQL_TYPE_STRING;
        bind[1].buffer = uuid.data();
        bind[1].buffer_length = uuid.size();
        bind[1].length = &lengths[1];
        bind[1].is_null = &nulls[1];
        bind[2].buffer_type = MYSQL_TYPE_LONGLONG;
        bind[2].buffer = &count;
        bind[2].is_null = &nulls[2];
        if (mysql_stmt_bind_result(m_stmt, bind) != 0)
            return false;
        int status = 0;
        // Counts are added up because the ids may be split over several batches. An id is in one
        // batch only, so no proxy is counted twice for the same space.
        while ((status = mysql_stmt_fetch(m_stmt)) == 0)
            into[{std::string(name.data(), lengths[0]), std::string(uuid.data(), lengths[1])}] += int(count);
        mysql_stmt_free_result(m_stmt);
        return status == MYSQL_NO_DATA;
    }

private:
    MYSQL_STMT *m_stmt = nullptr;
    std::vector<MYSQL_BIND> m_params;
    std::vector<std::string> m_texts;
    std::vector<unsigned long> m_lengths;
    std::vector<int> m_ints;
    std::vector<MYSQL_TIME> m_times;
    bool m_ok = false;
};

// Builds a video half and an audio half, each with its own list of names, so the caller binds the
// names twice. One name gives two placeholders. locationTable decides which kind of location is
// searched and goes into the text as it is, since a table name cannot be bound.
std::string inSpacesText(const char *locationTable, size_t names)
{
    const QString half = QStringLiteral(
        "SELECT DISTINCT link_clips_proxies.proxy_file_id FROM velmorant.link_clips_proxies INNER JOIN "
        "velmorant.%1 ON %1.clip_id = link_clips_proxies.clip_id INNER JOIN velmorant.%2 ON %2.file_id = "
        "%1.file_id INNER JOIN velmorant.media_space_locations ON media_space_locations.media_space_location_id = "
        "%2.media_space_location_id INNER JOIN velmorant.media_spaces ON media_spaces.media_space_id = "
        "media_space_locations.media_space_id WHERE media_spaces.media_space_name IN (%3) ");
    const QString placeholders = Database::Util::positionalBindingString(unsigned(names));
    return QStringLiteral("%1 UNION %2")
        .arg(half.arg(QStringLiteral("video_essence"), QLatin1String(locationTable), placeholders),
            half.arg(QStringLiteral("audio_essence"), QLatin1String(locationTable), placeholders))
        .toStdString();
}

// The inner UNION yields one row per proxy and space whichever file or location table led there:
// the proxy for i = 0 has video and audio in A and counts once for A. A proxy with files in two
// spaces counts once in each. The ids appear in a single list outside the UNION and are bound
// once.
std::string detailsText(size_t ids)
{
    const auto selection = [](const char *table) {
        const QString half = QStringLiteral(
            "SELECT DISTINCT link_clips_proxies.proxy_file_id, proxy_files.filename, media_spaces.media_space_name, "
            "media_spaces.uuid FROM velmorant.link_clips_proxies INNER JOIN velmorant.proxy_files ON "
            "proxy_files.proxy_file_id = link_clips_proxies.proxy_file_id INNER JOIN velmorant.%1 ON %1.clip_id = "
            "link_clips_proxies.clip_id INNER JOIN velmorant.%2 ON %2.file_id = %1.file_id INNER JOIN "
            "velmorant.media_space_locations ON media_space_locations.media_space_location_id = "
            "%2.media_space_location_id INNER JOIN velmorant.media_spaces ON media_spaces.media_space_id = "
            "media_space_locations.media_space_id");
        return QStringLiteral("%1 UNION %2")
            .arg(half.arg(QStringLiteral("video_essence"), QLatin1String(table)),
                half.arg(QStringLiteral("audio_essence"), QLatin1String(table)));
    };
    return QStringLiteral(
        "SELECT media_space_name, uuid, COUNT(ProxyMediaSpaceTable.proxy_file_id) AS proxy_count FROM ( %1 UNION %2 "
        "UNION %3 ) AS ProxyMediaSpaceTable WHERE ProxyMediaSpaceTable.proxy_file_id IN ( %4 ) GROUP BY "
        "media_space_name, uuid")
        .arg(selection("files_in_media_spaces"), selection("gone_file_locations"), selection("archive_file_locations"),
            Database::Util::positionalBindingString(unsigned(ids)))
        .toStdString();
}

// Three groups count as offline: clips without any essence, clips whose video file has no online
// location, and clips whose audio file has none. One missing file is enough. Gone and archived
// locations are not looked at, so a file gone from C is offline here.
const char offlineText[]
    = "SELECT DISTINCT link_clips_proxies.proxy_file_id FROM velmorant.link_clips_proxies WHERE    NOT EXISTS( SELECT "
      "*         FROM velmorant.video_essence         WHERE video_essence.clip_id = link_clips_proxies.clip_id)    AND "
      "NOT EXISTS( SELECT *         FROM velmorant.audio_essence         WHERE audio_essence.clip_id = "
      "link_clips_proxies.clip_id) UNION SELECT DISTINCT link_clips_proxies.proxy_file_id FROM "
      "velmorant.link_clips_proxies INNER JOIN velmorant.video_essence ON video_essence.clip_id = "
      "link_clips_proxies.clip_id WHERE    NOT EXISTS( SELECT *         FROM velmorant.files_in_media_spaces         "
      "WHERE files_in_media_spaces.file_id = video_essence.file_id) UNION SELECT DISTINCT "
      "link_clips_proxies.proxy_file_id FROM velmorant.link_clips_proxies INNER JOIN velmorant.audio_essence ON "
      "audio_essence.clip_id = link_clips_proxies.clip_id WHERE    NOT EXISTS( SELECT *         FROM "
      "velmorant.files_in_media_spaces         WHERE files_in_media_spaces.file_id = audio_essence.file_id) ";
// Any row in keb_backups for the video or the audio file makes the proxy an archived one, whatever
// the type of backup.
const char backupsText[]
    = "SELECT DISTINCT link_clips_proxies.proxy_file_id FROM velmorant.link_clips_proxies INNER JOIN "
      "velmorant.video_essence ON video_essence.clip_id = link_clips_proxies.clip_id INNER JOIN velmorant.keb_backups "
      "ON video_essence.file_id = keb_backups.file_id UNION SELECT DISTINCT link_clips_proxies.proxy_file_id FROM "
      "velmorant.link_clips_proxies INNER JOIN velmorant.audio_essence ON audio_essence.clip_id = "
      "link_clips_proxies.clip_id INNER JOIN velmorant.keb_backups ON audio_essence.file_id = keb_backups.file_id ";

// Repeats the whole list instead of each name, which matches the order of the placeholders: all
// names for the video half, then all for the audio half.
std::vector<std::string> twice(const std::vector<std::string> &names)
{
    std::vector<std::string> values = names;
    values.insert(values.end(), names.begin(), names.end());
    return values;
}

void BM_MariaDBClient(benchmark::State &state)
{
    // The same run as matchingProxyFiles with the benchmark's settings: the excluded space and
    // the archive space are online, so neither asks the gone locations.
    const std::vector<std::string> excluded {"bench B"};
    PeerStatement older(olderText);
    MYSQL_TIME cutOff;
    // Clearing the struct leaves hour, minute and second at zero, so the cut-off is midnight, as
    // in planAvoidsFullScan.
    std::memset(&cutOff, 0, sizeof cutOff);
    const QDate day = cutOffDate();
    cutOff.year = unsigned(day.year());
    cutOff.month = unsigned(day.month());
    cutOff.day = unsigned(day.day());
    cutOff.time_type = MYSQL_TIMESTAMP_DATETIME;
    older.bindTimes(cutOff, 2);
    PeerStatement offline(offlineText);
    PeerStatement onlineNames("SELECT media_space_name FROM velmorant.media_spaces WHERE (removed IS NULL)");
    PeerStatement archiveNames("SELECT media_space_name FROM velmorant.media_spaces WHERE archive=1");
    PeerStatement excludedOnline(inSpacesText("files_in_media_spaces", excluded.size()));
    excludedOnline.bindTexts(twice(excluded));
    PeerStatement excludedArchive(inSpacesText("archive_file_locations", excluded.size()));
    excludedArchive.bindTexts(twice(excluded));
    PeerStatement backups(backupsText);
    if (!older.ok() || !offline.ok() || !onlineNames.ok() || !archiveNames.ok() || !excludedOnline.ok()
        || !excludedArchive.ok() || !backups.ok()) {
        state.SkipWithError(mysql_error(g_client));
        return;
    }
    // The archive spaces' statements and the details statement are prepared for the names and
    // the ids that the first run reads; the later runs read the same.
    std::vector<std::string> archiveSpaces;
    // The number of names has to be known before the statements below can be built, as each name
    // needs its own placeholder. The list is not empty here because fillTables inserts bench D
    // with archive set to 1.
    if (!archiveNames.texts(archiveSpaces)) {
        state.SkipWithError("the C client could not read the archive spaces");
        return;
    }
    PeerStatement archivedOnline(inSpacesText("files_in_media_spaces", archiveSpaces.size()));
    archivedOnline.bindTexts(twice(archiveSpaces));
    PeerStatement archivedArchive(inSpacesText("archive_file_locations", archiveSpaces.size()));
    archivedArchive.bindTexts(twice(archiveSpaces));
    // Filled in the first iteration of each call of this function and reused afterwards, so
    // preparing these statements falls inside the loop once per call.
    std::vector<std::unique_ptr<PeerStatement>> details;

    for (auto _ : state) {
        std::unordered_set<int> old, off, excludedIds, archived;
        std::vector<std::string> online, archive, onlineAgain;
        // Several statements feed one set: excludedIds gets online and archived locations of B,
        // and archived gets both kinds of location of the archive spaces plus the backups. The
        // chain stops at the first statement that fails.
        bool ok = older.ids(old) && offline.ids(off) && onlineNames.texts(online) && excludedOnline.ids(excludedIds)
            && excludedArchive.ids(excludedIds) && archiveNames.texts(archive) && onlineNames.texts(onlineAgain)
            && archivedOnline.ids(archived) && archivedArchive.ids(archived) && backups.ids(archived);
        if (!ok) {
            state.SkipWithError("the C client could not read a category");
            return;
        }
        // Gone locations count only for spaces that are not online; these runs have none.
        for (const std::string &name : archive) {
            if (std::find(onlineAgain.begin(), onlineAgain.end(), name) == onlineAgain.end()) {
                state.SkipWithError("an archive space that is not online: the peer does not ask gone locations");
                return;
            }
        }
        // Old or offline, minus excluded and archived. For i = 180 the file is 181 days old and in
        // A, so its proxy is removed; i = 181 is in B and stays; i = 9 is only ten days old but
        // offline, so it goes too.
        std::unordered_set<int> remove;
        for (int id : old) {
            if (!excludedIds.count(id) && !archived.count(id))
                remove.insert(id);
        }
        for (int id : off) {
            if (!excludedIds.count(id) && !archived.count(id))
                remove.insert(id);
        }
        int onlineCount = 0;
        // An id that is both old and offline counts as offline only, as for i = 189 (190 days old,
        // no online location). The two counts therefore add up to the size of remove.
        for (int id : old)
            onlineCount += !excludedIds.count(id) && !archived.count(id) && !off.count(id);
        int offlineCount = 0;
        for (int id : off)
            offlineCount += !excludedIds.count(id) && !archived.count(id);
        std::vector<int> ids(remove.begin(), remove.end());
        // An unordered set promises no order, while the details statements keep the ids bound in
        // the first iteration. Sorting makes the same set split into the same batches each time.
        std::sort(ids.begin(), ids.end());
        std::map<std::pair<std::string, std::string>, int> counts;
        // At most 10,000 ids go into one statement: 11,500 ids would make one batch of 10,000 and
        // one of 1,500.
        for (size_t start = 0, batch = 0; start < ids.size(); start += 10000, ++batch) {
            if (batch == details.size()) {
                const std::vector<int> part(
                    ids.begin() + long(start), ids.begin() + long(std::min(ids.size(), start + 10000)));
                details.push_back(std::make_unique<PeerStatement>(detailsText(part.size())));
                details.back()->bindInts(part);
            }
            if (!details[batch]->ok() || !details[batch]->counts(counts)) {
                state.SkipWithError("the C client could not count the proxies per space");
                return;
            }
        }
        // The same two conditions as in BM_MatchingProxyFiles: the expected number of proxies and
        // at least one space counted. The details cover A and also C, where half of the offline
        // files have a gone location.
        if (int(remove.size()) != g_expected || counts.empty()) {
            state.SkipWithError("the C client did not match the expected proxy files");
            return;
        }
        // The counts are not used after this point, so without these calls the compiler could drop
        // the work that produces them.
        benchmark::DoNotOptimize(counts);
        benchmark::DoNotOptimize(onlineCount);
        benchmark::DoNotOptimize(offlineCount);
    }
    state.SetItemsProcessed(state.iterations() * proxyCount);
}

BENCHMARK(BM_MatchingProxyFiles)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MariaDBClient)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    DatabaseBench::Run run;
    run.schema = true;
    run.fill = fillTables;
    run.empty = removeRows;
    // Needs the filled tables, because the expected number is taken from a first run over them. It
    // has no captures and works on the globals that the benchmarks read later.
    run.measure = [](int argc, char **argv) {
        // Old files and offline ones, outside the space B, without the archived ones: what the peer
        // runs.
        g_config.valid = true;
        // The peer's statements and the way it combines them are written out for exactly these
        // settings. A change here, such as another excluded space or deleteArchived set to true,
        // needs the same change in BM_MariaDBClient, or the two no longer do the same work.
        g_config.enabled = true;
        g_config.deleteOld = true;
        g_config.maximumAgeInDays = ageInDays;
        g_config.deleteOffline = true;
        g_config.deleteArchived = false;
        g_config.excludeMediaSpaces = true;
        g_config.mediaSpaces = QStringList {QStringLiteral("bench B")};
        g_config.buildDetails = true;
        ProxyManagementResults results;
        // This untimed call sets the number that both benchmarks must reach, so the peer is
        // checked against the result of matchingProxyFiles itself.
        g_expected = Qorm::ProxyFile::matchingProxyFiles(g_config, results, true).size();
        printf("proxy files to remove: %d (online %d, offline %d, archived %d), media spaces: %d\n", g_expected,
            results.onlineProxyFilesToDelete, results.offlineProxyFilesToDelete, results.archivedProxyFilesToDelete,
            int(results.details.size()));
        // The plan check stands first so that the plan is printed even when nothing matched. The
        // two names must be those of the functions registered with BENCHMARK, since the pair is
        // given as text.
        if (planAvoidsFullScan() && g_expected > 0)
            return Bench::runWithPeers(argc, argv, {{"BM_MatchingProxyFiles", "BM_MariaDBClient"}});
        fprintf(stderr, "the age test scans all of files, or the run matched nothing\n");
        return 1;
    };
    return DatabaseBench::main(argc, argv, g_server, g_client, run);
}
