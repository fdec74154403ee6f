// Two project operations beside the MariaDB C client running the same statements, prepared once,
// on the same rows:
// - SQL::Projects::projects with membership options 3 over 200 private projects, half of them
//   read-only, each with an owner, five users (one an editor) and two groups (one an editor
//   group) of ten users each: per project the owner's name and the member and editor names of
//   users and groups, then the enabled groups and, per looked-up group, its id and its users.
// - SQL::Projects::moveFolder of a folder whose subtree holds 300 folders and 5,000 entries (500
//   of them project clips) to another project and back: the checks, then in one transaction the
//   folder's row, the subtree walk (children read and moved level by level), the entries and
//   their project clips.
// Compared in processor time: the server's share of the wall clock is the same for both.
//
// The server: with ZUREDI_TEST_FIXTURES set (as ctest sets it), the fixture's MariaDB server
// that is running, whose schema is loaded; otherwise the benchmark starts a private one with the
// fixture script in a temporary folder, loads the test schema and stops it at the end. The
// benchmark's rows (ids from 800001, names "bench-...") are removed again. Figures come from a
// Release build.
#include "DatabaseBench.h"
#include "PeerRatios.h"
#include "TestFixtures.h"

#include "database/core/Connection.h"
#include "database/projects/Projects.h"

#include <benchmark/benchmark.h>
#include <mysql.h>

#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr int projectCount = 200;
// removeRows deletes by these lower bounds, so a row added to the benchmark must take an id at or
// above the base of its table. The 200 projects use 800001 to 800200.
constexpr int firstProject = 800001;
constexpr int userCount = 60;
constexpr int firstUser = 800001;
// Twelve groups, of which fillTables disables numbers 5 and 11.
constexpr int groupCount = 12;
constexpr int firstGroup = 800001;
// Project a holds the subtree first; project b is where it moves.
constexpr int moveProjectA = 810001;
// Both move projects lie above firstProject, so the deletes by project id cover them wherever the
// subtree was left.
constexpr int moveProjectB = 810002;
constexpr int rootFolder = 800001;
constexpr int childFolders = 13;
constexpr int grandchildrenEach = 22;
// One root, 13 children and 13 * 22 = 286 grandchildren make 300 folders. The client side checks
// its walk against this number.
constexpr int folderCount = 1 + childFolders + childFolders * grandchildrenEach;
constexpr int entryCount = 5000;
// Every tenth entry is a project clip, which makes 5000 / 10 = 500 clips.
constexpr int clipEvery = 10;
constexpr int firstClip = 800001;

TestFixtures::ServerInfo g_server;
MYSQL *g_client = nullptr;
// Where the subtree lies now: each iteration of either side moves it to the other project.
bool g_inB = false;

// Sends one statement as plain text and reports a failure on stderr with its text. Used for
// filling, removing and the transaction commands; the statements under measurement go through
// Prepared.
bool query(const std::string &text)
{
    if (mysql_real_query(g_client, text.data(), text.size()) != 0) {
        fprintf(stderr, "%s: %s\n", text.c_str(), mysql_error(g_client));
        return false;
    }
    // A result set has to be taken off the connection before the next command. Statements without
    // one give null here.
    if (MYSQL_RES *result = mysql_store_result(g_client))
        mysql_free_result(result);
    return true;
}

std::string n(int value)
{
    return std::to_string(value);
}

// Deletes linking rows before the rows they point to. Results are not checked, so one failing
// delete doesn't stop the others.
void removeRows()
{
    query("DELETE FROM qorm_bins.link_project_members WHERE project_id >= " + n(firstProject));
    query("DELETE FROM qorm_bins.link_project_items WHERE project_id >= " + n(firstProject));
    // Goes by folder id, not by project, so the subtree is found in whichever of the two projects
    // it lies.
    query("DELETE FROM qorm_bins.user_folders WHERE folder_id >= " + n(rootFolder));
    query("DELETE FROM qorm_bins.project_clips WHERE project_clip_id >= " + n(firstClip));
    query("DELETE FROM qorm_bins.projects WHERE project_id >= " + n(firstProject));
    query("DELETE FROM admin.link_users_groups WHERE group_id >= " + n(firstGroup));
    query("DELETE FROM admin.user_groups WHERE group_id >= " + n(firstGroup));
    query("DELETE FROM admin.users WHERE user_id >= " + n(firstUser));
}

// Builds one multi-row INSERT per table as text and sends them only at the end. Ids are given
// explicitly, so rows can refer to each other before anything is in the database.
bool fillTables()
{
    removeRows();
    std::string users = "INSERT INTO admin.users (user_id, username) VALUES ";
    // The first tuple opens without a comma and later ones with it; the loops below use the same
    // pattern.
    for (int i = 0; i < userCount; ++i)
        users += (i ? ", (" : "(") + n(firstUser + i) + ", 'bench-user-" + n(i) + "')";
    std::string groups = "INSERT INTO admin.user_groups (group_id, groupname, enabled) VALUES ";
    std::string groupUsers = "INSERT INTO admin.link_users_groups (group_id, user_id) VALUES ";
    for (int g = 0; g < groupCount; ++g) {
        groups
            += (g ? ", (" : "(") + n(firstGroup + g) + ", 'bench-group-" + n(g) + "', " + n(g % 6 == 5 ? 0 : 1) + ")";
        // Each group starts five users after the previous one, so neighbours share five. The
        // remainder wraps the last group: group 11 holds users 55 to 59 and 0 to 4.
        for (int u = 0; u < 10; ++u)
            groupUsers
                += (g || u ? ", (" : "(") + n(firstGroup + g) + ", " + n(firstUser + (g * 5 + u) % userCount) + ")";
    }
    std::string projects = "INSERT INTO qorm_bins.projects (project_id, name, owner_id, is_readonly, is_public, "
                           "description, creation_date, last_modified_date, project_uuid) VALUES ";
    std::string members
        = "INSERT INTO qorm_bins.link_project_members (project_id, user_id, group_id, can_edit) VALUES ";
    for (int p = 0; p < projectCount; ++p) {
        const std::string id = n(firstProject + p);
        char uuid[40];
        // The prefix has 24 characters and the padded number 12, so with the closing zero 37 of
        // the 40 bytes are used.
        snprintf(uuid, sizeof uuid, "00000000-0000-4000-8000-%012d", p);
        // Owners go round the 60 users, and odd projects are read-only. is_public is 0 throughout,
        // so both sides have to read the members of these projects.
        projects += (p ? ", (" : "(") + id + ", 'bench-project-" + n(p) + "', " + n(firstUser + p % userCount) + ", "
            + n(p % 2) + ", 0, 'about', '2024-05-01 10:00:00', '2024-05-01 10:00:00', '" + uuid + "')";
        // Five users in a row, the first of them an editor. Project 19 gets users 57, 58, 59, 0
        // and 1.
        for (int u = 0; u < 5; ++u)
            members += (p || u ? ", (" : "(") + id + ", " + n(firstUser + (p * 3 + u) % userCount) + ", NULL, "
                + n(u == 0 ? 1 : 0) + ")";
        // The second group is the editor group. These tuples can open with a comma, because the
        // project's user rows come before them.
        for (int g = 0; g < 2; ++g)
            members += ", (" + id + ", NULL, " + n(firstGroup + (p + g) % groupCount) + ", " + n(g) + ")";
    }
    std::string moveProjects = "INSERT INTO qorm_bins.projects (project_id, name, project_uuid) VALUES ("
        + n(moveProjectA) + ", 'bench-move-a', '00000000-0000-4000-8000-100000000001'), (" + n(moveProjectB)
        + ", 'bench-move-b', '00000000-0000-4000-8000-100000000002')";
    std::string folders = "INSERT INTO qorm_bins.user_folders (folder_id, project_id, name, parent_id, folder_uuid) "
                          "VALUES ("
        + n(rootFolder) + ", " + n(moveProjectA) + ", 'bench-root', NULL, 'root')";
    // Numbers the folders without gaps: the root is 800001, the first child 800002, its leaves
    // 800003 to 800024, the next child 800025, and the last leaf 800300. The entries below count
    // on this.
    int folder = rootFolder + 1;
    for (int c = 0; c < childFolders; ++c) {
        const int child = folder++;
        folders += ", (" + n(child) + ", " + n(moveProjectA) + ", 'bench-child', " + n(rootFolder) + ", 'c')";
        for (int g = 0; g < grandchildrenEach; ++g)
            folders += ", (" + n(folder++) + ", " + n(moveProjectA) + ", 'bench-leaf', " + n(child) + ", 'g')";
    }
    std::string entries = "INSERT INTO qorm_bins.link_project_items (project_id, folder_id, project_clip_id, file_id) "
                          "VALUES ";
    std::string clips = "INSERT INTO qorm_bins.project_clips (project_clip_id, project_id) VALUES ";
    for (int e = 0; e < entryCount; ++e) {
        // Entry 310 is a clip entry: it gets clip 800001 + 31 = 800032 and lies in folder 800001 +
        // 310 % 300 = 800011.
        const bool clip = e % clipEvery == 0;
        const int clipId = firstClip + e / clipEvery;
        entries += (e ? ", (" : "(") + n(moveProjectA) + ", " + n(rootFolder + e % folderCount) + ", "
            + (clip ? n(clipId) : std::string("NULL")) + ", " + (clip ? std::string("NULL") : n(7)) + ")";
        // Testing e for the comma works because entry 0 is itself a clip and so writes the first
        // tuple.
        if (clip)
            clips += (e ? ", (" : "(") + n(clipId) + ", " + n(moveProjectA) + ")";
    }
    // Rows are sent before those that refer to them, and the first failure stops the chain.
    return query(users) && query(groups) && query(groupUsers) && query(projects) && query(members)
        && query(moveProjects) && query(folders) && query(entries) && query(clips);
}

// A prepared statement with integer or text parameters; its rows are read as texts and counted.
class Prepared
{
public:
    // Prepares the text and binds the result columns once. parameters must equal the number of
    // placeholders; columns stays 0 for a statement that returns no rows. Failure is kept in m_ok
    // and printed, so callers check ok() before the first run.
    Prepared(const std::string &text, int parameters, int columns = 0)
        : m_stmt(mysql_stmt_init(g_client))
        , m_ints(size_t(parameters))
        , m_texts(size_t(parameters))
        , m_lengths(size_t(parameters))
        , m_parameters(size_t(parameters))
        , m_buffers(size_t(columns), std::vector<char>(1025))
        , m_resultLengths(size_t(columns))
        , m_nulls(size_t(columns))
        , m_results(size_t(columns))
    {
        m_ok = m_stmt && mysql_stmt_prepare(m_stmt, text.data(), text.size()) == 0;
        if (!m_results.empty())
            std::memset(m_results.data(), 0, sizeof(MYSQL_BIND) * m_results.size());
        // Asks for text in each column, whatever its type, so callers convert ids with std::stoi.
        // The binds point into vectors that are never resized afterwards, which keeps the
        // addresses valid.
        for (size_t i = 0; i < m_results.size(); ++i) {
            m_results[i].buffer_type = MYSQL_TYPE_STRING;
            m_results[i].buffer = m_buffers[i].data();
            m_results[i].buffer_length = m_buffers[i].size();
            m_results[i].length = &m_resultLengths[i];
            m_results[i].is_null = &m_nulls[i];
        }
        if (m_ok && columns > 0)
            m_ok = mysql_stmt_bind_result(m_stmt, m_results.data()) == 0;
        if (!m_ok)
            fprintf(stderr, "prepare: %s: %s\n", text.c_str(), m_stmt ? mysql_stmt_error(m_stmt) : "");
    }
    ~Prepared()
    {
        if (m_stmt)
            mysql_stmt_close(m_stmt);
    }
    // The binds hold addresses inside this object and the destructor closes the statement, so a
    // copy would share both. With copying deleted there is no implicit move either, and containers
    // have to hold a pointer.
    Prepared(const Prepared &) = delete;
    Prepared &operator=(const Prepared &) = delete;

    bool ok() const { return m_ok; }
    // Stores the value only; run binds it. Values stay set between runs.
    void setInt(size_t i, int value)
    {
        m_ints[i] = value;
        m_text[i] = false;
    }
    void setText(size_t i, const std::string &value)
    {
        m_texts[i] = value;
        m_text[i] = true;
    }
    // Wins over setInt and setText at the same index and is never taken back, so it suits a
    // parameter that is NULL in every run.
    void setNull(size_t i) { m_null[i] = true; }
    // The rows' first columns as texts; an UPDATE's changed rows in changed.
    bool run(std::vector<std::vector<std::string>> *rows = nullptr, long long *changed = nullptr)
    {
        // Parameters are bound again for each run, since an index may change between integer and
        // text and a new text can lie at another address.
        if (!m_parameters.empty())
            std::memset(m_parameters.data(), 0, sizeof(MYSQL_BIND) * m_parameters.size());
        for (size_t i = 0; i < m_parameters.size(); ++i) {
            if (m_null[i]) {
                m_parameters[i].buffer_type = MYSQL_TYPE_NULL;
            } else if (m_text[i]) {
                m_lengths[i] = m_texts[i].size();
                m_parameters[i].buffer_type = MYSQL_TYPE_STRING;
                m_parameters[i].buffer = const_cast<char *>(m_texts[i].data());
                m_parameters[i].buffer_length = m_texts[i].size();
                m_parameters[i].length = &m_lengths[i];
            } else {
                m_parameters[i].buffer_type = MYSQL_TYPE_LONG;
                m_parameters[i].buffer = &m_ints[i];
            }
        }
        if ((!m_parameters.empty() && mysql_stmt_bind_param(m_stmt, m_parameters.data()) != 0)
            || mysql_stmt_execute(m_stmt) != 0)
            return false;
        // No result columns means an UPDATE here, which is done once its changed rows have been
        // reported.
        if (mysql_stmt_field_count(m_stmt) == 0) {
            if (changed)
                *changed = static_cast<long long>(mysql_stmt_affected_rows(m_stmt));
            return true;
        }
        // With the result stored on the client, the connection is free for other statements.
        if (mysql_stmt_store_result(m_stmt) != 0)
            return false;
        if (rows)
            rows->clear();
        int status = 0;
        // Rows are fetched even when the caller passes no vector. A value longer than the
        // 1025-byte buffer is reported as truncated, which ends the loop and makes run return
        // false.
        while ((status = mysql_stmt_fetch(m_stmt)) == 0) {
            if (!rows)
                continue;
            std::vector<std::string> row;
            // NULL turns into an empty string, so a caller can't tell the two apart and must test
            // for empty before converting to a number.
            for (size_t i = 0; i < m_results.size(); ++i)
                row.emplace_back(m_nulls[i] ? std::string() : std::string(m_buffers[i].data(), m_resultLengths[i]));
            rows->push_back(std::move(row));
        }
        mysql_stmt_free_result(m_stmt);
        return status == MYSQL_NO_DATA;
    }

private:
    MYSQL_STMT *m_stmt;
    bool m_ok = false;
    std::vector<int> m_ints;
    std::vector<std::string> m_texts;
    std::map<size_t, bool> m_text;
    std::map<size_t, bool> m_null;
    std::vector<unsigned long> m_lengths;
    std::vector<MYSQL_BIND> m_parameters;
    std::vector<std::vector<char>> m_buffers;
    std::vector<unsigned long> m_resultLengths;
    std::vector<my_bool> m_nulls;
    std::vector<MYSQL_BIND> m_results;
};

// Gives "?,?,?" for 3 and an empty string for 0.
std::string placeholders(size_t count)
{
    std::string text;
    for (size_t i = 0; i < count; ++i)
        text += i ? ",?" : "?";
    return text;
}

void BM_Projects(benchmark::State &state)
{
    for (auto _ : state) {
        const QList<Qorm::ProjectData> projects = SQL::Projects::projects(SQL::Projects::AllProjects, 3);
        // The table can hold other projects, among them the two of the folder move, so the count
        // is a minimum. The size is tested first, so first() is not reached on an empty list.
        if (projects.size() < projectCount || projects.first().members().isEmpty()) {
            state.SkipWithError("the projects were not read whole");
            return;
        }
        benchmark::DoNotOptimize(projects);
    }
    state.SetItemsProcessed(state.iterations() * projectCount);
}

// Repeats the statements per project by hand. Project 0 is private and writable and takes eight:
// owner, users, groups, enabled groups, and two for each of its two groups. Project 1 is read-only
// and adds the two editor queries.
void BM_ProjectsClient(benchmark::State &state)
{
    Prepared all("SELECT project_id, name, owner_id, is_readonly, is_public, thumbnail, description, creation_date, "
                 "last_modified_date, deleted_date, project_uuid FROM qorm_bins.projects",
        0, 11);
    Prepared owner("SELECT username FROM admin.users WHERE( user_id=? )", 1, 1);
    const std::string userNames = "SELECT users.username FROM admin.users AS users, qorm_bins.link_project_members AS "
                                  "link WHERE link.project_id=? AND link.user_id = users.user_id ";
    const std::string groupNames = "SELECT groups.groupname FROM admin.user_groups AS `groups`, "
                                   "qorm_bins.link_project_members AS link WHERE link.project_id=? AND link.group_id = "
                                   "groups.group_id ";
    Prepared members(userNames, 1, 1);
    Prepared groupMembers(groupNames, 1, 1);
    Prepared editors(userNames + "AND link.can_edit=true", 1, 1);
    Prepared groupEditors(groupNames + "AND link.can_edit=true", 1, 1);
    Prepared enabled("SELECT groupname FROM admin.user_groups WHERE enabled=1", 0, 1);
    // Takes the name twice: the first comparison follows the column's collation, the second
    // demands the same bytes, so names that differ only in case don't match.
    Prepared groupId("SELECT group_id FROM admin.user_groups WHERE( groupname=? AND CAST(groupname AS BINARY)=CAST(? "
                     "AS BINARY) )",
        2, 1);
    Prepared groupUsers("SELECT user.username FROM admin.users AS user JOIN admin.link_users_groups AS link ON "
                        "user.user_id = link.user_id WHERE group_id = ?",
        1, 1);
    for (const Prepared *prepared :
        {&all, &owner, &members, &groupMembers, &editors, &groupEditors, &enabled, &groupId, &groupUsers}) {
        if (!prepared->ok()) {
            state.SkipWithError("could not prepare");
            return;
        }
    }
    std::vector<std::vector<std::string>> projects;
    std::vector<std::vector<std::string>> rows;
    std::vector<std::vector<std::string>> memberRows;
    std::vector<std::vector<std::string>> groupRows;
    std::vector<std::vector<std::string>> enabledRows;
    for (auto _ : state) {
        bool ok = all.run(&projects);
        size_t names = 0;
        for (const auto &project : projects) {
            if (!ok)
                break;
            const int id = std::stoi(project[0]);
            const bool readOnly = project[3] != "0";
            const bool isPublic = project[4] != "0";
            // An empty text stands for a NULL owner, which has no name to look up and which
            // std::stoi would reject.
            if (!project[2].empty()) {
                owner.setInt(0, std::stoi(project[2]));
                ok = owner.run(&rows);
            }
            if (ok && !isPublic) {
                members.setInt(0, id);
                groupMembers.setInt(0, id);
                ok = members.run(&memberRows) && groupMembers.run(&groupRows);
            }
            // The editor names are read for their cost only; both runs write into rows and nothing
            // looks at them.
            if (ok && readOnly) {
                editors.setInt(0, id);
                groupEditors.setInt(0, id);
                ok = editors.run(&rows) && groupEditors.run(&rows);
            }
            if (ok && (!isPublic || readOnly)) {
                // Read again for each project, not once per iteration.
                ok = enabled.run(&enabledRows);
                for (const auto &group : groupRows) {
                    bool isEnabled = false;
                    for (const auto &row : enabledRows)
                        isEnabled = isEnabled || row[0] == group[0];
                    // Disabled groups cost no further statements: project 4 has groups 4 and 5,
                    // and only the users of group 4 are read. After a failure the remaining groups
                    // are passed over.
                    if (!ok || !isEnabled)
                        continue;
                    groupId.setText(0, group[0]);
                    groupId.setText(1, group[0]);
                    // rows must hold the group's id before rows[0][0] is read, so an unknown name
                    // counts as a failure.
                    ok = groupId.run(&rows) && !rows.empty();
                    if (ok) {
                        groupUsers.setInt(0, std::stoi(rows[0][0]));
                        ok = groupUsers.run(&rows);
                        names += rows.size();
                    }
                }
            }
            names += memberRows.size();
        }
        if (!ok || projects.size() < size_t(projectCount)) {
            state.SkipWithError("the client's statements failed");
            return;
        }
        benchmark::DoNotOptimize(names);
    }
    state.SetItemsProcessed(state.iterations() * projectCount);
}

// Moves the same folder back and forth, so that each iteration has the full subtree to move and no
// refill is needed.
void BM_MoveFolder(benchmark::State &state)
{
    Qorm::FolderData folder;
    folder.setDatabaseFolderID(rootFolder);
    folder.setParentFolderID(-1);
    for (auto _ : state) {
        // The target is always the project the subtree is not in.
        folder.setProjectID(g_inB ? moveProjectA : moveProjectB);
        if (SQL::Projects::moveFolder(folder) != Database::Util::Updated) {
            state.SkipWithError("moveFolder failed");
            return;
        }
        // Flipped only after a move that worked. The flag outlives the function because the
        // library may call it several times, and an odd number of moves leaves the subtree in
        // project B for whoever runs next.
        g_inB = !g_inB;
    }
    state.SetItemsProcessed(state.iterations() * entryCount);
}

// Does the move by hand: two checks, then in one transaction the root's row, the walk over the
// folders, the entries and the clips. It starts from wherever g_inB says the subtree lies.
void BM_MoveFolderClient(benchmark::State &state)
{
    Prepared storedProject("SELECT project_id FROM qorm_bins.user_folders WHERE ( folder_id=? ) ", 1, 1);
    Prepared projectThere("SELECT COUNT(*) FROM qorm_bins.projects WHERE project_id=?", 1, 1);
    Prepared moveRow("UPDATE qorm_bins.user_folders SET parent_id=?, project_id=? WHERE( folder_id=? )", 3);
    Prepared children("SELECT folder_id FROM qorm_bins.user_folders WHERE ( parent_id=? ) ", 1, 1);
    // The IN lists by their length, each prepared once.
    std::map<std::string, std::unique_ptr<Prepared>> inLists;
    // Returns the statement for a text and list length, preparing it on first use. An UPDATE
    // (columns 0) has one parameter more for the project id: 13 ids make 14 parameters, while a
    // SELECT over 300 ids has 300. The returned references stay valid when further statements are
    // added, since the map owns them through pointers.
    const auto inList = [&inLists](const std::string &text, size_t count, int columns) -> Prepared & {
        const std::string full = text + " IN (" + placeholders(count) + ")";
        auto &slot = inLists[full];
        if (!slot)
            slot = std::make_unique<Prepared>(full, int(count) + (columns ? 0 : 1), columns);
        return *slot;
    };
    // Prepares ahead of the timed loop the lengths this tree needs: 13 children, 22 grandchildren,
    // 300 folders and 500 clips. Another length would be prepared inside the loop and counted in
    // the time.
    for (size_t count : {size_t(childFolders), size_t(grandchildrenEach)})
        inList("UPDATE qorm_bins.user_folders SET project_id=? WHERE folder_id", count, 0);
    inList("SELECT COUNT(*) FROM qorm_bins.link_project_items WHERE folder_id", folderCount, 1);
    inList("UPDATE qorm_bins.link_project_items SET project_id=? WHERE folder_id", folderCount, 0);
    inList("SELECT project_clip_id FROM qorm_bins.link_project_items WHERE folder_id", folderCount, 1);
    inList("UPDATE qorm_bins.project_clips SET project_id=? WHERE project_clip_id", entryCount / clipEvery, 0);
    for (const Prepared *prepared : {&storedProject, &projectThere, &moveRow, &children}) {
        if (!prepared->ok()) {
            state.SkipWithError("could not prepare");
            return;
        }
    }
    std::vector<std::vector<std::string>> rows;
    for (auto _ : state) {
        const int project = g_inB ? moveProjectA : moveProjectB;
        storedProject.setInt(0, rootFolder);
        projectThere.setInt(0, project);
        // The transaction opens only after both checks have run.
        bool ok = storedProject.run(&rows) && projectThere.run(&rows) && query("START TRANSACTION");
        // The top of the project: parent NULL.
        moveRow.setNull(0);
        moveRow.setInt(1, project);
        moveRow.setInt(2, rootFolder);
        long long changed = 0;
        // Exactly one row must change. That holds because the target differs from the folder's
        // present project.
        ok = ok && moveRow.run(nullptr, &changed) && changed == 1;
        // The walk, depth first.
        std::vector<int> affected {rootFolder};
        // Folders whose children are still to be read, used as a stack. affected collects the ids
        // found so far and begins with the root, whose row has just been moved.
        std::vector<int> pending {rootFolder};
        // Reads children 300 times, once per folder, and updates 14 times: once for the 13
        // children and 13 times for 22 leaves.
        while (ok && !pending.empty()) {
            const int parent = pending.back();
            pending.pop_back();
            children.setInt(0, parent);
            ok = children.run(&rows);
            // A leaf has no children, and an IN list without elements is not valid SQL.
            if (!ok || rows.empty())
                continue;
            Prepared &move = inList("UPDATE qorm_bins.user_folders SET project_id=? WHERE folder_id", rows.size(), 0);
            move.setInt(0, project);
            for (size_t i = 0; i < rows.size(); ++i) {
                const int child = std::stoi(rows[i][0]);
                // Index 0 is the project id, so the folder ids start at 1.
                move.setInt(i + 1, child);
                affected.push_back(child);
                pending.push_back(child);
            }
            ok = move.run();
        }
        Prepared &count
            = inList("SELECT COUNT(*) FROM qorm_bins.link_project_items WHERE folder_id", affected.size(), 1);
        Prepared &entries
            = inList("UPDATE qorm_bins.link_project_items SET project_id=? WHERE folder_id", affected.size(), 0);
        Prepared &clipIds
            = inList("SELECT project_clip_id FROM qorm_bins.link_project_items WHERE folder_id", affected.size(), 1);
        entries.setInt(0, project);
        // The two SELECTs take the folder ids from index 0, the UPDATE from 1, after its project
        // id.
        for (size_t i = 0; i < affected.size(); ++i) {
            count.setInt(i, affected[i]);
            entries.setInt(i + 1, affected[i]);
            clipIds.setInt(i, affected[i]);
        }
        // rows first holds the count and is then overwritten by the clip ids, which the next loop
        // reads.
        ok = ok && count.run(&rows) && entries.run() && clipIds.run(&rows);
        std::vector<int> clips;
        for (const auto &row : rows) {
            // The query gives one row per entry, 5000 in all, and 4500 of them are NULL and arrive
            // as empty texts. Testing for empty first matters, as std::stoi throws on one.
            if (!row[0].empty() && std::stoi(row[0]) > 0)
                clips.push_back(std::stoi(row[0]));
        }
        Prepared &moveClips
            = inList("UPDATE qorm_bins.project_clips SET project_id=? WHERE project_clip_id", clips.size(), 0);
        moveClips.setInt(0, project);
        for (size_t i = 0; i < clips.size(); ++i)
            moveClips.setInt(i + 1, clips[i]);
        // Commits only if every step before it succeeded.
        ok = ok && moveClips.run() && query("COMMIT");
        // A walk that missed folders would have done less work than the other side, so it counts
        // as a failure.
        if (!ok || affected.size() != size_t(folderCount)) {
            state.SkipWithError("the client's statements failed");
            return;
        }
        g_inB = !g_inB;
    }
    state.SetItemsProcessed(state.iterations() * entryCount);
}

// The two move benchmarks share the subtree and g_inB, and either can run first or alone.
BENCHMARK(BM_Projects)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ProjectsClient)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MoveFolder)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MoveFolderClient)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    DatabaseBench::Run run;
    run.schema = true;
    run.fill = fillTables;
    run.empty = removeRows;
    // Pairs each benchmark with its client counterpart by registered name, so renaming a function
    // means changing its string here.
    run.measure = [](int argc, char **argv) {
        return Bench::runWithPeers(
            argc, argv, {{"BM_Projects", "BM_ProjectsClient"}, {"BM_MoveFolder", "BM_MoveFolderClient"}});
    };
    return DatabaseBench::main(argc, argv, g_server, g_client, run);
}
