// Listing a project of 5,000 entries (half clip entries, half sequence entries, a fifth of the
// sequences held by an owner) in 20 folders through SQL::Projects::getEntriesForProject, beside
// the MariaDB C client running the same statements, each prepared once, with bound parameter
// and result buffers on the same rows: the entry rows, the clip of each clip entry, the owner of
// each sequence (and the owner's name when there is one), then the project's folders. Compared
// in processor time: the server's share of the wall clock is the same for both.
//
// The server: with ZUREDI_TEST_FIXTURES set (as ctest sets it), the fixture's MariaDB server
// that is running; otherwise the benchmark starts a private one with the test schema in a
// temporary folder and stops it at the end. Only the benchmark's own rows are written and
// removed again. Figures come from a Release build.
#include "DatabaseBench.h"
#include "PeerRatios.h"
#include "TestFixtures.h"

#include "database/core/Connection.h"
#include "database/core/DatabaseUtil.h"
#include "database/core/QueryHelpers.h"
#include "database/projects/Projects.h"

#include <QUuid>

#include <benchmark/benchmark.h>
#include <mysql.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

namespace {

// Must stay even: fillTables makes entryCount / 2 clips and as many sequences, so 5000 gives 2500
// of each. Both sides are checked against this count in every iteration.
constexpr int entryCount = 5000;
constexpr int folderCount = 20;
// Second argument of the query helpers, even for the statements on admin.users, since the SQL
// texts name the schema of each table themselves.
const QString gBins = QStringLiteral("qorm_bins");
// removeRows finds the project and the user by these fixed names, so rows left by a run that
// stopped halfway can still be found. Other data on the server must not use them.
const QString gProjectName = QStringLiteral("bench-project-entries");
const QString gUserName = QStringLiteral("bench-project-owner");

// Client::list binds its buffers by column position (0 id, 1 uuid, 3 folder, 5 sequence, 7 project
// clip), so a change of this column list has to be made there too.
const char entriesText[] = "SELECT project_item_id, project_item_uuid, project_id, folder_id, capture_id, sequence_id, "
                           "logging_id, project_clip_id, image_id, file_id, shared_resource_id FROM "
                           "qorm_bins.link_project_items WHERE project_id = ?";
const char clipText[] = "SELECT clip_id FROM qorm_bins.project_clips WHERE project_clip_id = ? ";
const char ownerText[] = "SELECT owner_id FROM qorm_bins.sequences WHERE( sequence_id=? )";
const char userText[] = "SELECT username FROM admin.users WHERE( user_id=? )";
// Positions matter here as well: columns 0 to 3 end up in a Folder, while 4 and 5 are fetched into
// buffers and not kept.
const char foldersText[] = "SELECT folder_id, name, parent_id, folder_uuid, json_metadata, multicam_sync_method FROM "
                           "qorm_bins.user_folders WHERE project_id = ?";

TestFixtures::ServerInfo g_server;
MYSQL *g_client = nullptr;
// Set by fillTables from the ids its inserts return, and -1 until then. Both benchmarks list the
// project with this id.
int g_project = -1;
int g_user = -1;

// What the C client side keeps of one entry. An id is -1 where the column was NULL. The clip,
// owner and ownerName fields are filled in a second pass, after the entry rows have been read.
struct Entry
{
    int id = -1;
    std::string uuid;
    int folder = -1;
    int sequence = -1;
    int projectClip = -1;
    int clip = -1;
    int owner = -1;
    std::string ownerName;
};

// One folder row as the C client side keeps it; parent is -1 for a folder at the top of the
// project.
struct Folder
{
    int id = -1;
    std::string name;
    int parent = -1;
    std::string uuid;
};

// Inserts count rows in batches and returns their ids in row order, so ids[i] belongs to
// values(i). The function must return as many values as the tuple has placeholders, in the order
// of columns. On a failed insert the result is empty while rows of earlier batches stay in the
// table, so callers compare the size with what they asked for.
QList<int> insertRows(const QString &table, const QString &columns, const QString &tuple, int count,
    const std::function<QList<QVariant>(int)> &values)
{
    namespace Util = Database::Util;
    QList<int> ids;
    // Keeps one statement to 500 tuples: 5000 entries take ten inserts, while the 20 folders fit
    // in one.
    const int batch = 500;
    for (int first = 0; first < count; first += batch) {
        QStringList tuples;
        QList<QVariant> bound;
        // The upper bound is cut to count, so a last batch can be shorter than the others.
        for (int i = first; i < qMin(count, first + batch); ++i) {
            tuples << tuple;
            // Appends the values one by one to a flat list, which matches the placeholders of the
            // joined tuples from left to right.
            bound << values(i);
        }
        // Receives the id of the batch's first row. If it comes back as 101 for 500 tuples, the
        // loop below adds 101 to 600.
        int id = -1;
        if (!Util::executeInsertQuery(
                QStringLiteral("INSERT INTO %1 ( %2 ) VALUES %3").arg(table, columns, tuples.join(',')), gBins, bound,
                &id))
            return {};
        // One multi-row insert gives its rows consecutive ids from the first.
        for (int i = 0; i < tuples.size(); ++i)
            ids << id + i;
    }
    return ids;
}

void removeRows();

// Builds the rows in order of dependence: the user and project first, as later rows store their
// ids, then folders, clips and sequences, and last the entries that link to them. Returns false at
// the first step that falls short; what was inserted by then is found again by removeRows.
bool fillTables()
{
    namespace Util = Database::Util;
    // Clears what an interrupted run may have left. Otherwise a second project of the same name
    // could exist, and removeRows looks up just one id by name.
    removeRows();
    if (!Util::executeInsertQuery(
            QStringLiteral("INSERT INTO admin.users ( username ) VALUES ( ? )"), gBins, {gUserName}, &g_user)
        || !Util::executeInsertQuery(
            QStringLiteral("INSERT INTO qorm_bins.projects ( name, project_uuid ) VALUES ( ?, ? )"), gBins,
            {gProjectName, QUuid::createUuid().toString(QUuid::WithoutBraces)}, &g_project))
        return false;
    const QList<int> folders = insertRows(QStringLiteral("qorm_bins.user_folders"),
        QStringLiteral("project_id, name, folder_uuid"), QStringLiteral("(?,?,?)"), folderCount, [](int i) {
            return QList<QVariant> {
                g_project, QStringLiteral("folder %1").arg(i), QUuid::createUuid().toString(QUuid::WithoutBraces)};
        });
    const int half = entryCount / 2;
    const QList<int> clips = insertRows(QStringLiteral("qorm_bins.project_clips"), QStringLiteral("clip_id, name"),
        QStringLiteral("(?,?)"), half, [](int i) {
            // Gives the clips distinct clip_id values from 700000 to 702499. The shared name is
            // what removeRows deletes them by.
            return QList<QVariant> {700000 + i, QStringLiteral("bench-project-clip")};
        });
    const QList<int> sequences = insertRows(QStringLiteral("qorm_bins.sequences"), QStringLiteral("name, owner_id"),
        QStringLiteral("(?,?)"), half, [](int i) {
            // Sequences 0, 5, 10 and so on get the owner, 500 of the 2500. The others get a null
            // integer variant, so owner_id is NULL and the listing has no owner name to look up.
            return QList<QVariant> {
                QStringLiteral("bench-project-sequence"), i % 5 == 0 ? QVariant(g_user) : QVariant(QVariant::Int)};
        });
    // The entry lambda below indexes these three lists with at(), so their sizes must be right
    // before it runs.
    if (folders.size() != folderCount || clips.size() != half || sequences.size() != half)
        return false;
    // Clip and sequence entries alternate, spread over the top level and the folders.
    const QList<int> entries = insertRows(QStringLiteral("qorm_bins.link_project_items"),
        QStringLiteral("project_item_uuid, project_id, folder_id, project_clip_id, sequence_id"),
        QStringLiteral("(?,?,?,?,?)"), entryCount, [&](int i) {
            const QVariant none(QVariant::Int);
            // There are 21 slots: 0 to 19 pick a folder and 20 means no folder. Entry 20 lies at
            // the top level, entry 21 is back in folder 0.
            const int slot = i % (folderCount + 1);
            // Since i / 2 counts clips and sequences separately, each is used once: entry 6 takes
            // clip 3 and entry 7 takes sequence 3. The unused link of the pair stays NULL.
            return QList<QVariant> {QUuid::createUuid().toString(QUuid::WithoutBraces), g_project,
                slot == folderCount ? none : QVariant(folders.at(slot)), i % 2 == 0 ? QVariant(clips.at(i / 2)) : none,
                i % 2 == 1 ? QVariant(sequences.at(i / 2)) : none};
        });
    return entries.size() == entryCount;
}

void removeRows()
{
    namespace Util = Database::Util;
    // Entries and folders carry no fixed name, so they are reached through the project's id. That
    // is why the project row goes last: once it is gone, its id can't be looked up by name any
    // more.
    const int project = querySingleInt(
        QStringLiteral("SELECT project_id FROM qorm_bins.projects WHERE name = ?"), gBins, {gProjectName});
    // With no such project, as on a first run, only the deletes by name below are done.
    if (project > 0) {
        Util::executeDeleteQuery(
            QStringLiteral("DELETE FROM qorm_bins.link_project_items WHERE project_id = ?"), gBins, {project});
        Util::executeDeleteQuery(
            QStringLiteral("DELETE FROM qorm_bins.user_folders WHERE project_id = ?"), gBins, {project});
        Util::executeDeleteQuery(
            QStringLiteral("DELETE FROM qorm_bins.projects WHERE project_id = ?"), gBins, {project});
    }
    Util::executeDeleteQuery(QStringLiteral("DELETE FROM qorm_bins.project_clips WHERE name = ?"), gBins,
        {QStringLiteral("bench-project-clip")});
    Util::executeDeleteQuery(QStringLiteral("DELETE FROM qorm_bins.sequences WHERE name = ?"), gBins,
        {QStringLiteral("bench-project-sequence")});
    Util::executeDeleteQuery(QStringLiteral("DELETE FROM admin.users WHERE username = ?"), gBins, {gUserName});
}

void BM_GetEntriesForProject(benchmark::State &state)
{
    for (auto _ : state) {
        const QList<Qorm::ProjectEntryData> entries = SQL::Projects::getEntriesForProject(g_project);
        // The returned list holds the folders as items too, so 5000 entries and 20 folders must
        // give 5020. A shorter list would make the timing meaningless.
        if (entries.size() != entryCount + folderCount) {
            state.SkipWithError("getEntriesForProject did not list every entry and folder");
            return;
        }
        // Keeps the compiler from dropping the result as unused.
        benchmark::DoNotOptimize(entries);
    }
    // Counts entries only, the same as the client side, so the two rates can be compared.
    state.SetItemsProcessed(state.iterations() * entryCount);
}

// A statement prepared once with one integer parameter.
struct Statement
{
    // Stays null until prepare, which the destructor relies on to skip the close.
    MYSQL_STMT *stmt = nullptr;
    int parameter = 0;
    MYSQL_BIND bind;

    // Binds the parameter by address once, so later calls just store a new value in parameter
    // before executing. The object must therefore stay where it is after this call. Returns false
    // when the statement can't be created, prepared or bound.
    bool prepare(const char *text)
    {
        stmt = mysql_stmt_init(g_client);
        if (!stmt || mysql_stmt_prepare(stmt, text, std::strlen(text)) != 0)
            return false;
        // The client library reads more fields of MYSQL_BIND than are set here, so the rest must
        // be zero.
        std::memset(&bind, 0, sizeof bind);
        bind.buffer_type = MYSQL_TYPE_LONG;
        bind.buffer = &parameter;
        return mysql_stmt_bind_param(stmt, &bind) == 0;
    }
    ~Statement()
    {
        if (stmt)
            mysql_stmt_close(stmt);
    }
};

// A single integer result; -1 for NULL or no row.
int singleInt(Statement &statement, int parameter)
{
    int value = 0;
    my_bool isNull = 0;
    MYSQL_BIND result;
    std::memset(&result, 0, sizeof result);
    result.buffer_type = MYSQL_TYPE_LONG;
    result.buffer = &value;
    result.is_null = &isNull;
    statement.parameter = parameter;
    // The result is bound anew in each call because its buffers are locals of this call.
    if (mysql_stmt_bind_result(statement.stmt, &result) != 0 || mysql_stmt_execute(statement.stmt) != 0)
        return -1;
    const int status = mysql_stmt_fetch(statement.stmt);
    // The result is not stored on the client, so it has to be released before another statement
    // can use the connection.
    mysql_stmt_free_result(statement.stmt);
    return status == 0 && !isNull ? value : -1;
}

// Works like singleInt for a text column; NULL, no row and failure give an empty string.
std::string singleText(Statement &statement, int parameter)
{
    char text[256];
    unsigned long length = 0;
    my_bool isNull = 0;
    MYSQL_BIND result;
    std::memset(&result, 0, sizeof result);
    result.buffer_type = MYSQL_TYPE_STRING;
    result.buffer = text;
    result.buffer_length = sizeof text;
    result.length = &length;
    result.is_null = &isNull;
    statement.parameter = parameter;
    if (mysql_stmt_bind_result(statement.stmt, &result) != 0 || mysql_stmt_execute(statement.stmt) != 0)
        return std::string();
    const int status = mysql_stmt_fetch(statement.stmt);
    mysql_stmt_free_result(statement.stmt);
    // length is the column's full length, which can exceed the buffer, so the copy is limited to
    // the 256 bytes there are. Only status 0 counts as a value: a fetch reported as truncated
    // gives an empty string.
    return status == 0 && !isNull ? std::string(text, std::min<unsigned long>(length, sizeof text)) : std::string();
}

struct Client
{
    Statement entries;
    Statement clip;
    Statement owner;
    Statement user;
    Statement folders;

    // Called once, before the timed loop. The chain stops at the first statement that fails.
    bool prepare()
    {
        return entries.prepare(entriesText) && clip.prepare(clipText) && owner.prepare(ownerText)
            && user.prepare(userText) && folders.prepare(foldersText);
    }

    // Runs one whole listing: the entry rows, then one or two lookups per entry, then the folders.
    // For the filled project that is 1 + 2500 clips + 2500 owners + 500 user names + 1 = 5502
    // executions. Returns false on a failed entry or folder query or when the counts are off.
    bool list(std::vector<Entry> &list, std::vector<Folder> &folderList)
    {
        list.clear();
        folderList.clear();
        int ints[11] = {0};
        my_bool nulls[11] = {0};
        char uuid[64];
        unsigned long uuidLength = 0;
        MYSQL_BIND result[11];
        std::memset(result, 0, sizeof result);
        // Binds the eleven columns as integers first; column 1, the uuid, is then rebound as text.
        // The ones not copied into Entry are still fetched and converted.
        for (int i = 0; i < 11; ++i) {
            result[i].buffer_type = MYSQL_TYPE_LONG;
            result[i].buffer = &ints[i];
            result[i].is_null = &nulls[i];
        }
        result[1].buffer_type = MYSQL_TYPE_STRING;
        result[1].buffer = uuid;
        result[1].buffer_length = sizeof uuid;
        result[1].length = &uuidLength;
        entries.parameter = g_project;
        // mysql_stmt_store_result brings the whole result to the client, so the fetches below
        // don't wait for the server row by row.
        if (mysql_stmt_bind_result(entries.stmt, result) != 0 || mysql_stmt_execute(entries.stmt) != 0
            || mysql_stmt_store_result(entries.stmt) != 0)
            return false;
        int status = 0;
        while ((status = mysql_stmt_fetch(entries.stmt)) == 0) {
            Entry entry;
            entry.id = ints[0];
            entry.uuid.assign(uuid, std::min<unsigned long>(uuidLength, sizeof uuid));
            // The null flag decides, not the value: for a NULL column the buffer can still hold
            // the number of an earlier row.
            entry.folder = nulls[3] ? -1 : ints[3];
            entry.sequence = nulls[5] ? -1 : ints[5];
            entry.projectClip = nulls[7] ? -1 : ints[7];
            list.push_back(std::move(entry));
        }
        mysql_stmt_free_result(entries.stmt);
        // The loop ends on any status but 0. Only MYSQL_NO_DATA means that the rows were read to
        // the end.
        if (status != MYSQL_NO_DATA)
            return false;
        // Runs after the entry result is freed. Entry 1 has a sequence with an owner and takes two
        // lookups, entry 3 has one without and takes a single lookup, and entry 0 goes straight to
        // its clip.
        for (Entry &entry : list) {
            if (entry.sequence > 0) {
                entry.owner = singleInt(owner, entry.sequence);
                if (entry.owner > 0)
                    entry.ownerName = singleText(user, entry.owner);
            } else if (entry.projectClip > 0) {
                entry.clip = singleInt(clip, entry.projectClip);
            }
        }

        int folderId = 0;
        int parent = 0;
        my_bool folderNulls[6] = {0};
        char name[256];
        char folderUuid[64];
        char rest[2][256];
        unsigned long lengths[6] = {0};
        MYSQL_BIND folderResult[6];
        std::memset(folderResult, 0, sizeof folderResult);
        folderResult[0].buffer_type = MYSQL_TYPE_LONG;
        folderResult[0].buffer = &folderId;
        folderResult[1].buffer_type = MYSQL_TYPE_STRING;
        folderResult[1].buffer = name;
        folderResult[1].buffer_length = sizeof name;
        folderResult[2].buffer_type = MYSQL_TYPE_LONG;
        folderResult[2].buffer = &parent;
        folderResult[3].buffer_type = MYSQL_TYPE_STRING;
        folderResult[3].buffer = folderUuid;
        folderResult[3].buffer_length = sizeof folderUuid;
        // Columns 4 and 5 use rest[0] and rest[1].
        for (int i = 4; i < 6; ++i) {
            folderResult[i].buffer_type = MYSQL_TYPE_STRING;
            folderResult[i].buffer = rest[i - 4];
            folderResult[i].buffer_length = sizeof rest[i - 4];
        }
        for (int i = 0; i < 6; ++i) {
            folderResult[i].is_null = &folderNulls[i];
            folderResult[i].length = &lengths[i];
        }
        folders.parameter = g_project;
        if (mysql_stmt_bind_result(folders.stmt, folderResult) != 0 || mysql_stmt_execute(folders.stmt) != 0)
            return false;
        // Truncated rows are accepted here, as a long text in one of the unkept columns must not
        // end the listing.
        while ((status = mysql_stmt_fetch(folders.stmt)) == 0 || status == MYSQL_DATA_TRUNCATED) {
            Folder folder;
            folder.id = folderId;
            // lengths holds full column lengths, so after a truncated fetch it can be larger than
            // the buffer.
            folder.name.assign(name, std::min<unsigned long>(lengths[1], sizeof name));
            folder.parent = folderNulls[2] ? -1 : parent;
            folder.uuid.assign(folderUuid, std::min<unsigned long>(lengths[3], sizeof folderUuid));
            folderList.push_back(std::move(folder));
        }
        mysql_stmt_free_result(folders.stmt);
        return status == MYSQL_NO_DATA && list.size() == size_t(entryCount) && folderList.size() == size_t(folderCount);
    }
};

void BM_MariaDBClient(benchmark::State &state)
{
    // Preparing happens outside the timed loop, and leaving the function closes the statements.
    Client client;
    if (!client.prepare()) {
        state.SkipWithError("the C client could not prepare its statements");
        return;
    }
    // Kept across iterations: list clears them, so their capacity is reused.
    std::vector<Entry> entries;
    std::vector<Folder> folders;
    for (auto _ : state) {
        if (!client.list(entries, folders)) {
            state.SkipWithError("the C client did not list every entry and folder");
            return;
        }
        benchmark::DoNotOptimize(entries);
        benchmark::DoNotOptimize(folders);
    }
    state.SetItemsProcessed(state.iterations() * entryCount);
}

BENCHMARK(BM_GetEntriesForProject)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MariaDBClient)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    DatabaseBench::Run run;
    run.schema = true;
    run.fill = fillTables;
    run.empty = removeRows;
    // The strings must equal the function names registered with BENCHMARK above, as those are the
    // names the results carry.
    run.measure = [](int argc, char **argv) {
        return Bench::runWithPeers(argc, argv, {{"BM_GetEntriesForProject", "BM_MariaDBClient"}});
    };
    return DatabaseBench::main(argc, argv, g_server, g_client, run);
}
