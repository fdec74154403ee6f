// Reading one user with the rights of its enabled groups and the names of all its groups
// (SQL::User::getUser with GroupPermissions and GroupNames: three statements), beside the
// MariaDB C client running the same three statements, prepared once, on the same rows. The user
// is in 40 groups, half of them enabled. Compared in processor time.
//
// The server: with ZUREDI_TEST_FIXTURES set, the fixture's MariaDB server that is running;
// otherwise the benchmark starts a private one. The admin tables are made when missing, and the
// rows it adds (named "bench-...") are removed at the end. Figures come from a Release build.
#include "DatabaseBench.h"
#include "PeerRatios.h"
#include "TestFixtures.h"

#include "database/core/Connection.h"
#include "database/core/DatabaseUtil.h"
#include "database/core/QueryHelpers.h"
#include "database/users/User.h"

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

// Each group links to the one user, so both benchmarks must read back this many names.
// Odd-numbered groups are enabled, so the rights statement returns 20 rows.
constexpr int groupCount = 40;
const QString gUserName = QStringLiteral("bench-user");

// The three statements as the program runs them.
const char userText[]
    = "SELECT user_id, username, displayname, email, status, applications, features, suspended, administrator, "
      "thumbnail, flags, active FROM admin.users WHERE( username=? AND CAST(username AS BINARY)=CAST(? AS BINARY) )";
// The column order is fixed: ClientStatements::read adds each column into rights[] by its index.
const char rightsText[]
    = "SELECT groups.applications, groups.features, groups.administrator, groups.suspended FROM admin.user_groups AS "
      "`groups` JOIN admin.link_users_groups AS link ON groups.group_id = link.group_id WHERE groups.enabled=1 AND "
      "user_id=?";
// Has no condition on enabled, so it returns 40 rows where the rights statement returns 20.
const char namesText[] = "SELECT groups.groupname FROM admin.user_groups AS `groups` JOIN admin.link_users_groups AS "
                         "link ON groups.group_id = link.group_id WHERE user_id=?";

TestFixtures::ServerInfo g_server;
// Must be connected before ClientStatements::prepare, which makes its statements on this
// connection.
MYSQL *g_client = nullptr;
// Stays -1 until fillTables reads the id back; the link rows are written with it.
int g_userId = -1;

bool exec(const QString &text, const QList<QVariant> &values = {})
{
    return Database::Util::executeAlterQuery(text, QStringLiteral("admin"), values);
}

// Runs before the rows are filled and again at the end. Every user or group whose name starts with
// "bench-" goes, whoever made it.
void removeRows()
{
    // The links go first because they are found through the user's row. With that row already
    // deleted, the subselect would come back empty and the links would stay.
    exec(QStringLiteral("DELETE FROM admin.link_users_groups WHERE user_id IN (SELECT user_id FROM admin.users "
                        "WHERE username LIKE 'bench-%')"));
    exec(QStringLiteral("DELETE FROM admin.users WHERE username LIKE 'bench-%'"));
    exec(QStringLiteral("DELETE FROM admin.user_groups WHERE groupname LIKE 'bench-%'"));
}

bool fillTables()
{
    // The chain stops at the first statement that fails. The database must come first, since the
    // tables are made inside it.
    if (!exec(QStringLiteral("CREATE DATABASE IF NOT EXISTS admin"))
        || !exec(QStringLiteral("CREATE TABLE IF NOT EXISTS admin.users ( user_id INT NOT NULL AUTO_INCREMENT, "
                                "username VARCHAR(255) NOT NULL, displayname VARCHAR(255), email VARCHAR(255), "
                                "thumbnail VARCHAR(255), status VARCHAR(1024), features INT NOT NULL DEFAULT 0, "
                                "applications INT NOT NULL DEFAULT 0, suspended TINYINT NOT NULL DEFAULT 0, "
                                "administrator TINYINT NOT NULL DEFAULT 0, flags INT UNSIGNED NOT NULL DEFAULT 0, "
                                "active TINYINT NOT NULL DEFAULT 1, PRIMARY KEY (user_id), UNIQUE KEY username "
                                "(username) ) ENGINE=InnoDB"))
        || !exec(QStringLiteral("CREATE TABLE IF NOT EXISTS admin.user_groups ( group_id INT NOT NULL "
                                "AUTO_INCREMENT, groupname VARCHAR(255) NOT NULL, applications INT DEFAULT 0, "
                                "features INT DEFAULT 0, administrator TINYINT DEFAULT 0, suspended TINYINT DEFAULT "
                                "0, enabled TINYINT NOT NULL DEFAULT 1, PRIMARY KEY (group_id), UNIQUE KEY groupname "
                                "(groupname) ) ENGINE=InnoDB"))
        || !exec(QStringLiteral("CREATE TABLE IF NOT EXISTS admin.link_users_groups ( group_id INT NOT NULL, user_id "
                                "INT NOT NULL, PRIMARY KEY (group_id, user_id), KEY user_id (user_id) ) "
                                "ENGINE=InnoDB")))
        return false;
    // Rows left by an interrupted run would break the unique keys on username and groupname and
    // make the inserts below fail.
    removeRows();
    if (!exec(QStringLiteral("INSERT INTO admin.users (username, displayname, email, status, applications, features) "
                             "VALUES (?, 'Bench User', 'bench@example.org', 'benchmarking', 4, 1)"),
            {gUserName}))
        return false;
    // The server assigns the id through AUTO_INCREMENT, so it is read back by name.
    g_userId = SQL::User::userID(gUserName);
    // Spreads the rights over different bits so that merging them is real work. Group 13 gets
    // applications 1 << 1 = 2, features 1 << 13 = 8192 and enabled 1. Over the enabled groups,
    // applications merge to 2730 (bits 1, 3, 5, 7, 9 and 11) and features to 131071 (bits 0 to
    // 16).
    for (int i = 0; i < groupCount; ++i) {
        const QString name = QStringLiteral("bench-group-%1").arg(i);
        if (!exec(QStringLiteral("INSERT INTO admin.user_groups (groupname, applications, features, administrator, "
                                 "suspended, enabled) VALUES (?, ?, ?, 0, 0, ?)"),
                {name, 1 << (i % 12), 1 << (i % 17), i % 2}))
            return false;
        const int groupId = querySingleInt(QStringLiteral("SELECT group_id FROM admin.user_groups WHERE groupname=?"),
            QStringLiteral("admin"), {name});
        if (!exec(QStringLiteral("INSERT INTO admin.link_users_groups (group_id, user_id) VALUES (?, ?)"),
                {groupId, g_userId}))
            return false;
    }
    // An id of zero or less counts as a failed fill even when every insert went through.
    return g_userId > 0;
}

void BM_UserWithGroups(benchmark::State &state)
{
    for (auto _ : state) {
        const Qorm::UserData user = SQL::User::getUser(gUserName, SQL::User::GroupPermissions | SQL::User::GroupNames);
        // A partial read would give a time that can't be compared. After SkipWithError the loop
        // must be left at once, hence the return.
        if (!user.isValid() || user.groups().value().size() != groupCount) {
            state.SkipWithError("the user was not read whole");
            return;
        }
        benchmark::DoNotOptimize(user);
    }
    state.SetItemsProcessed(state.iterations());
}

// What the C client reads of the user.
struct UserRow
{
    // Filled by the first statement, then bound as the parameter of the other two.
    int id = 0;
    // Entries 0 to 3 hold username, displayname, email and status, in the order of the select.
    std::string texts[5];
    // Applications, features, suspended and administrator are in 0 to 3, active in 4.
    int numbers[6] = {0, 0, 0, 0, 0, 0};
    std::string thumbnail;
    unsigned int flags = 0;
    // The enabled groups' rights merged with OR: applications, features, administrator, suspended.
    // The last two stand the other way round than in numbers[].
    int rights[4] = {0, 0, 0, 0};
    std::vector<std::string> groups;
};

// Owns three prepared statements. Call prepare() once and read() only if it returned true. An
// instance must not be copied, as both copies would close the same handles.
class ClientStatements
{
public:
    ~ClientStatements()
    {
        // A statement that could not be prepared is null and is skipped, so a half-prepared object
        // can be destroyed too.
        for (MYSQL_STMT *stmt : {m_user, m_rights, m_names}) {
            if (stmt)
                mysql_stmt_close(stmt);
        }
    }
    bool prepare()
    {
        m_user = prepareOne(userText);
        m_rights = prepareOne(rightsText);
        m_names = prepareOne(namesText);
        return m_user && m_rights && m_names;
    }

    bool read(const std::string &name, UserRow &row)
    {
        // The caller passes the same row every time. Names are appended and rights merged with OR,
        // so without this reset the second read would end with 80 names and fail the caller's
        // count.
        row.groups.clear();
        std::fill(std::begin(row.rights), std::end(row.rights), 0);
        // The user's row.
        MYSQL_BIND params[2];
        // The client library reads members that are not set here, such as is_null, so they must be
        // zero.
        std::memset(params, 0, sizeof params);
        unsigned long nameLength = name.size();
        // The statement takes the name twice, for the plain comparison and for the byte-exact one.
        // Both parameters point at the caller's string, which must outlive the execute.
        for (MYSQL_BIND &param : params) {
            param.buffer_type = MYSQL_TYPE_STRING;
            param.buffer = const_cast<char *>(name.data());
            param.buffer_length = name.size();
            param.length = &nameLength;
        }
        // Storing the result takes all rows off the connection, which leaves it free for the next
        // statement.
        if (mysql_stmt_bind_param(m_user, params) != 0 || mysql_stmt_execute(m_user) != 0
            || mysql_stmt_store_result(m_user) != 0)
            return false;
        // Buffers 0 to 3 take the user's texts, 4 the thumbnail and 5 the group names. The size is
        // one more than the 1024 of status, the widest column.
        char text[6][1025];
        // The later statements write into lengths and nulls again, so the user's texts must be
        // copied into the row before those run.
        unsigned long lengths[12];
        my_bool nulls[12];
        MYSQL_BIND result[12];
        std::memset(result, 0, sizeof result);
        const auto bindText = [&](int column, char *buffer) {
            result[column].buffer_type = MYSQL_TYPE_STRING;
            result[column].buffer = buffer;
            // The pointer no longer carries the array's size, so this number must match the second
            // dimension of text.
            result[column].buffer_length = 1025;
        };
        // MYSQL_TYPE_LONG is a 32-bit integer and fits an int; the client widens the TINYINT
        // columns to it. Flags is INT UNSIGNED and needs isUnsigned for values above 2147483647.
        const auto bindInt = [&](int column, void *buffer, bool isUnsigned) {
            result[column].buffer_type = MYSQL_TYPE_LONG;
            result[column].buffer = buffer;
            result[column].is_unsigned = isUnsigned;
        };
        bindInt(0, &row.id, false);
        for (int i = 0; i < 4; ++i)
            bindText(1 + i, text[i]);
        // Columns 5 to 8 go to numbers 0 to 3. Active comes last in the select, so column 11 goes
        // to numbers[4].
        for (int i = 0; i < 4; ++i)
            bindInt(5 + i, &row.numbers[i], false);
        bindText(9, text[4]);
        bindInt(10, &row.flags, true);
        bindInt(11, &row.numbers[4], false);
        for (int i = 0; i < 12; ++i) {
            result[i].length = &lengths[i];
            result[i].is_null = &nulls[i];
        }
        // Fetch also returns non-zero when there is no row, so an unknown name ends here with
        // false. One fetch is enough because username is unique.
        if (mysql_stmt_bind_result(m_user, result) != 0 || mysql_stmt_fetch(m_user) != 0)
            return false;
        // The length decides how much is copied, and a NULL column becomes an empty string.
        // "bench-user" gives lengths[1] = 10; the thumbnail, which the fill never sets, comes out
        // empty.
        for (int i = 0; i < 4; ++i)
            row.texts[i].assign(text[i], nulls[1 + i] ? 0 : lengths[1 + i]);
        row.thumbnail.assign(text[4], nulls[9] ? 0 : lengths[9]);
        mysql_stmt_free_result(m_user);

        // The rights of the enabled groups.
        MYSQL_BIND idParam;
        std::memset(&idParam, 0, sizeof idParam);
        idParam.buffer_type = MYSQL_TYPE_LONG;
        // Points at the id fetched above, so the user's statement has to run first. The same
        // parameter serves the names statement.
        idParam.buffer = &row.id;
        if (mysql_stmt_bind_param(m_rights, &idParam) != 0 || mysql_stmt_execute(m_rights) != 0
            || mysql_stmt_store_result(m_rights) != 0)
            return false;
        int values[4];
        MYSQL_BIND rights[4];
        std::memset(rights, 0, sizeof rights);
        for (int i = 0; i < 4; ++i) {
            rights[i].buffer_type = MYSQL_TYPE_LONG;
            rights[i].buffer = &values[i];
            rights[i].is_null = &nulls[i];
        }
        if (mysql_stmt_bind_result(m_rights, rights) != 0)
            return false;
        // Each row adds its bits: applications 2 and then 8 give 10. These columns may be NULL,
        // which adds nothing. The user's own rights stay apart in numbers[].
        while (mysql_stmt_fetch(m_rights) == 0) {
            for (int i = 0; i < 4; ++i)
                row.rights[i] |= nulls[i] ? 0 : values[i];
        }
        mysql_stmt_free_result(m_rights);

        // The names of all its groups.
        if (mysql_stmt_bind_param(m_names, &idParam) != 0 || mysql_stmt_execute(m_names) != 0
            || mysql_stmt_store_result(m_names) != 0)
            return false;
        MYSQL_BIND names;
        std::memset(&names, 0, sizeof names);
        names.buffer_type = MYSQL_TYPE_STRING;
        names.buffer = text[5];
        names.buffer_length = 1025;
        // Only the length is bound: groupname is NOT NULL, so no null flag is needed.
        names.length = &lengths[0];
        if (mysql_stmt_bind_result(m_names, &names) != 0)
            return false;
        while (mysql_stmt_fetch(m_names) == 0)
            row.groups.emplace_back(text[5], lengths[0]);
        mysql_stmt_free_result(m_names);
        return true;
    }

private:
    // Returns a statement the caller must close, or null. One that fails to prepare is closed
    // here, so nothing is left to free.
    static MYSQL_STMT *prepareOne(const char *text)
    {
        MYSQL_STMT *stmt = mysql_stmt_init(g_client);
        if (stmt && mysql_stmt_prepare(stmt, text, std::strlen(text)) != 0) {
            mysql_stmt_close(stmt);
            return nullptr;
        }
        return stmt;
    }

    MYSQL_STMT *m_user = nullptr;
    MYSQL_STMT *m_rights = nullptr;
    MYSQL_STMT *m_names = nullptr;
};

void BM_MariaDBClient(benchmark::State &state)
{
    ClientStatements statements;
    // Preparing happens before the loop, so its cost is not in the measured time.
    if (!statements.prepare()) {
        state.SkipWithError("the C client could not prepare");
        return;
    }
    const std::string name = gUserName.toStdString();
    // Kept across iterations so that its strings and vector can reuse their memory.
    UserRow row;
    for (auto _ : state) {
        if (!statements.read(name, row) || row.groups.size() != size_t(groupCount)) {
            state.SkipWithError("the C client did not read the user whole");
            return;
        }
        benchmark::DoNotOptimize(row);
    }
    state.SetItemsProcessed(state.iterations());
}

BENCHMARK(BM_UserWithGroups)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_MariaDBClient)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char **argv)
{
    DatabaseBench::Run run;
    run.schema = false;
    run.fill = fillTables;
    run.empty = removeRows;
    run.measure = [](int argc, char **argv) {
        // The names must match the benchmark functions registered above.
        return Bench::runWithPeers(argc, argv, {{"BM_UserWithGroups", "BM_MariaDBClient"}});
    };
    return DatabaseBench::main(argc, argv, g_server, g_client, run);
}
