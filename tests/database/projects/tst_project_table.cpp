// The projects table read and written directly: rows and their record, membership and its
// inheritance through enabled groups, creation and update with their links as one transaction,
// lookups by id, UUID and name, and bad input that must change nothing.
#include "DatabaseTestSupport.h"
#include "MessageCapture.h"
#include "PinnedTimeZone.h"
#include "TestFixtures.h"

#include "database/core/Connection.h"
#include "database/core/DatabaseUtil.h"
#include "database/projects/Projects.h"
#include "util/uuid/Uuid.h"

#include <QtTest>

using Database::Connection;
using DatabaseTest::DirectConnection;
using DatabaseTest::FailureInjector;
namespace Projects = SQL::Projects;

// The macro specialises a Qt template, which has to happen at global scope, so it stands outside
// the unnamed namespace below.
Q_DECLARE_METATYPE(Database::Util::UpdateResult)

namespace {

// The names carry their schema because the tables lie in three of them. They serve the emptying,
// the counts and the failure injection, while the SQL texts below spell the same names out, so a
// renamed table has to be changed in both places.
const QString gProjects = QStringLiteral("qorm_bins.projects");
const QString gMembers = QStringLiteral("qorm_bins.link_project_members");
const QString gItems = QStringLiteral("qorm_bins.link_project_items");
const QString gUsers = QStringLiteral("admin.users");
const QString gGroups = QStringLiteral("admin.user_groups");
const QString gUserGroups = QStringLiteral("admin.link_users_groups");
const QString gVendor = QStringLiteral("velmorant.vendor_data");
const QString gProjectVendor = QStringLiteral("qorm_bins.link_projects_vendor_data");

// Returns the id of the new row, or -1 if the insert fails. The id is read back by name, so a name
// may be added once per test. A lookup that finds nothing converts to 0, which is why callers test
// for a result above 0.
int addUser(DirectConnection &direct, const QString &name)
{
    if (!direct.exec(QStringLiteral("INSERT INTO admin.users (username) VALUES (?)"), {name}))
        return -1;
    return direct.value(QStringLiteral("SELECT user_id FROM admin.users WHERE username=?"), {name}).toInt();
}

// The users have to exist before the group is added. Each link comes from an INSERT ... SELECT by
// name, so an unknown user adds no row and raises no SQL error.
int addGroup(DirectConnection &direct, const QString &name, const QStringList &users, bool enabled = true)
{
    if (!direct.exec(
            QStringLiteral("INSERT INTO admin.user_groups (groupname, enabled) VALUES (?, ?)"), {name, int(enabled)}))
        return -1;
    const int id
        = direct.value(QStringLiteral("SELECT group_id FROM admin.user_groups WHERE groupname=?"), {name}).toInt();
    for (const QString &user : users) {
        direct.exec(QStringLiteral("INSERT INTO admin.link_users_groups (group_id, user_id) SELECT ?, user_id FROM "
                                   "admin.users WHERE username=?"),
            {id, user});
    }
    return id;
}

// The row has no owner, and both dates are the fixed time 2024-05-01 10:00:00.
// updateWritesDirtyFields relies on that value to see that the modification date has moved on, so
// change both together.
int addProjectRow(DirectConnection &direct, const QString &name, bool isPublic, bool readOnly)
{
    if (!direct.exec(QStringLiteral("INSERT INTO qorm_bins.projects (name, is_public, is_readonly, project_uuid, "
                                    "creation_date, last_modified_date) VALUES (?, ?, ?, ?, '2024-05-01 10:00:00', "
                                    "'2024-05-01 10:00:00')"),
            {name, int(isPublic), int(readOnly), uuidToStrippedString(createRandomUuid())}))
        return -1;
    return direct.value(QStringLiteral("SELECT project_id FROM qorm_bins.projects WHERE name=?"), {name}).toInt();
}

// The user id is looked up inside the statement. An unknown name selects no row, which inserts
// nothing and is no SQL error, so a true result does not by itself prove that a link exists.
bool linkUser(DirectConnection &direct, int project, const QString &user, bool canEdit)
{
    return direct.exec(QStringLiteral("INSERT INTO qorm_bins.link_project_members (project_id, user_id, can_edit) "
                                      "SELECT ?, user_id, ? FROM admin.users WHERE username=?"),
        {project, int(canEdit), user});
}

// The user_id column is left out here and has to come out as NULL, since links() tells a group
// link from a user link by that.
bool linkGroup(DirectConnection &direct, int project, const QString &group, bool canEdit)
{
    return direct.exec(QStringLiteral("INSERT INTO qorm_bins.link_project_members (project_id, group_id, can_edit) "
                                      "SELECT ?, group_id, ? FROM admin.user_groups WHERE groupname=?"),
        {project, int(canEdit), group});
}

// The project's links as "u:name:edit" and "g:name:edit", sorted.
QString links(DirectConnection &direct, int project)
{
    // A link whose user or group row does not exist shows "?" as its name. Group links come before
    // user links because "g" sorts before "u", as in "g:crew:0 u:m1:0". Without links GROUP_CONCAT
    // gives NULL, which becomes an empty string.
    return direct
        .value(QStringLiteral("SELECT GROUP_CONCAT(CONCAT_WS(':', IF(l.user_id IS NULL, 'g', 'u'), "
                              "COALESCE(u.username, g.groupname, '?'), l.can_edit) ORDER BY 1 SEPARATOR ' ') FROM "
                              "qorm_bins.link_project_members AS l LEFT JOIN admin.users AS u ON u.user_id = "
                              "l.user_id LEFT JOIN admin.user_groups AS g ON g.group_id = l.group_id WHERE "
                              "l.project_id=?"),
            {project})
        .toString();
}

// Every row of the two project tables, for comparing before and after.
QString snapshot(DirectConnection &direct)
{
    // CONCAT_WS skips NULL arguments, so IFNULL puts a "-" in their place. Without it a row with a
    // NULL description and one with a NULL thumbnail could give the same text. The modification
    // date is included so that even a write that merely touches the stamp shows. Two empty tables
    // give " / ".
    return direct
               .value(QStringLiteral("SELECT GROUP_CONCAT(CONCAT_WS('|', project_id, name, IFNULL(owner_id, '-'), "
                                     "is_readonly, is_public, IFNULL(description, '-'), IFNULL(thumbnail, '-'), "
                                     "IFNULL(deleted_date, '-'), last_modified_date) ORDER BY project_id SEPARATOR "
                                     "'\\n') FROM qorm_bins.projects"))
               .toString()
        + QStringLiteral(" / ")
        + direct
              .value(QStringLiteral("SELECT GROUP_CONCAT(CONCAT_WS(':', project_id, IFNULL(user_id, '-'), "
                                    "IFNULL(group_id, '-'), can_edit) ORDER BY link_id SEPARATOR ' ') FROM "
                                    "qorm_bins.link_project_members"))
              .toString();
}

using Recorder = DatabaseTest::StatementLog;

QStringList names(std::initializer_list<const char *> list)
{
    QStringList result;
    for (const char *name : list)
        result << QString::fromUtf8(name);
    return result;
}

// Absent lists print as "absent".
QString shown(const Maybe<QStringList> &list)
{
    // A list that is present but empty prints as an empty string, so the tests can tell "nobody
    // inherits" from "not filled in".
    return list ? list.value().join(QLatin1Char(',')) : QStringLiteral("absent");
}

} // namespace

// Qt Test runs the private slots in the order declared and calls init() before each row of a
// data-driven test, so each row starts from empty tables. The tests put rows in place and inspect
// them through a DirectConnection, while the functions under test work through the shared
// Connection opened in initTestCase().
class TestProjects : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanupTestCase();

    void columnTypes_data();
    void columnTypes();
    void rowConversion();
    void membership_data();
    void membership();
    void membershipWorkedExample();
    void createStoresRowAndLinks();
    void createLeavesOutUnknownNames();
    void createPublicStoresNoLinks();
    void createRefuses_data();
    void createRefuses();
    void createFailingStepStoresNothing_data();
    void createFailingStepStoresNothing();
    void updateWritesDirtyFields();
    void updateWithoutChangeRunsNothing();
    void updateFailingStepWritesNothing_data();
    void updateFailingStepWritesNothing();
    void updateRefusesBadRecords_data();
    void updateRefusesBadRecords();
    void updateOwnerWithoutUser();
    void lookups();
    void namesAreBoundAsText_data();
    void namesAreBoundAsText();
    void badIdsRunNothing();
    void listsByDeletionState_data();
    void listsByDeletionState();
    void counts();
    void entryKindColumns_data();
    void entryKindColumns();

private:
    // Held as a member so that it lasts for the whole run and is still there when
    // cleanupTestCase() removes the connection.
    DatabaseTest::Environment m_environment;
    TestFixtures::ServerInfo m_server;
};

// A check that fails here keeps Qt Test from running the test functions. The steps build on each
// other: the server has to be valid before it is selected, and selected before the shared
// connection is opened.
void TestProjects::initTestCase()
{
    QVERIFY(m_environment.isValid());
    m_server = TestFixtures::mariadb();
    QVERIFY2(m_server.valid, qPrintable(m_server.reason));
    QVERIFY(DatabaseTest::useFixtureServer());
    QVERIFY(Connection::instance()->openIfNecessary());
}

void TestProjects::init()
{
    DirectConnection direct;
    // Link tables come before the tables they point to: members, items and project vendor links
    // before vendor data and projects, user-group links before groups and users. Where foreign
    // keys hold, the reverse order could be refused.
    QVERIFY2(direct.empty({gMembers, gItems, gProjectVendor, gVendor, gProjects, gUserGroups, gGroups, gUsers}),
        qPrintable(direct.lastError()));
}

void TestProjects::cleanupTestCase()
{
    // If initTestCase() stopped at an early check, there may be no connection to remove.
    if (Connection::haveInstance())
        Connection::remove();
}

void TestProjects::columnTypes_data()
{
    QTest::addColumn<QString>("column");
    QTest::addColumn<QStringList>("types");
    // Whole families of types are accepted, so widening an int to a bigint, or a varchar to a
    // text, does not fail the test.
    const QStringList integer {"int", "bigint", "smallint", "mediumint", "tinyint"};
    const QStringList text {"varchar", "text", "mediumtext", "longtext", "char"};
    for (const char *column : {"project_id", "owner_id", "is_readonly", "is_public", "asset_id"})
        QTest::newRow(column) << column << integer;
    for (const char *column : {"name", "thumbnail", "description", "project_uuid"})
        QTest::newRow(column) << column << text;
    // Dates have one accepted type. A DATETIME comes back as it was written, whereas the server
    // converts a TIMESTAMP by the session time zone, which would shift the stored UTC times.
    for (const char *column : {"creation_date", "last_modified_date", "deleted_date"})
        QTest::newRow(column) << column << QStringList {"datetime"};
}

void TestProjects::columnTypes()
{
    QFETCH(QString, column);
    QFETCH(QStringList, types);
    DirectConnection direct;
    // DATA_TYPE is the bare type without its length, "varchar" and not "varchar(255)". A column
    // that does not exist gives an empty string, which is in none of the lists, so the check below
    // fails and names the column.
    const QString type = direct
                             .value(QStringLiteral("SELECT DATA_TYPE FROM information_schema.columns WHERE "
                                                   "TABLE_SCHEMA='qorm_bins' AND TABLE_NAME='projects' AND "
                                                   "COLUMN_NAME=?"),
                                 {column})
                             .toString();
    QVERIFY2(types.contains(type), qPrintable(column + QLatin1Char(' ') + type));
}

void TestProjects::rowConversion()
{
    // In POSIX notation "ZUR-1" is one hour ahead of UTC with no daylight saving. A stored 10:00
    // wrongly read as local time would be 09:00 UTC and fail the date comparisons below, which
    // could pass by chance on a machine running in UTC.
    PinnedTimeZone zone("ZUR-1");
    DirectConnection direct;
    const int owner = addUser(direct, QStringLiteral("olga"));
    const QUuid uuid = createRandomUuid();
    QVERIFY(direct.exec(QStringLiteral("INSERT INTO qorm_bins.projects (name, owner_id, is_readonly, is_public, "
                                       "thumbnail, description, creation_date, last_modified_date, deleted_date, "
                                       "project_uuid) VALUES ('Tour', ?, 0, 1, 'th-1', 'about', '2024-05-01 "
                                       "10:00:00', '2024-05-02 11:30:00', NULL, ?)"),
        {owner, uuidToStrippedString(uuid)}));
    // No WHERE is needed, since init() emptied the table and this is its one row.
    const int id = direct.value(QStringLiteral("SELECT project_id FROM qorm_bins.projects")).toInt();

    // The false asks for no item counts, which is why clipsCount() is -1 further down and not 0.
    // Options 0 leaves out the inherited lists.
    const Qorm::ProjectData project = Projects::getProject(id, false, 0);
    QVERIFY(project.isValid());
    QCOMPARE(project.databaseProjectID(), id);
    QCOMPARE(project.name(), QStringLiteral("Tour"));
    // The table holds the owner as a user id; the record gives back the name.
    QCOMPARE(project.owner(), QStringLiteral("olga"));
    QVERIFY(project.isPublic());
    QVERIFY(!project.isReadOnly());
    QCOMPARE(project.thumbnailID(), QStringLiteral("th-1"));
    QCOMPARE(project.description(), QStringLiteral("about"));
    QCOMPARE(project.uuid(), uuid);
    // Stored values are UTC wall-clock times.
    QCOMPARE(project.createdDate(), QDateTime(QDate(2024, 5, 1), QTime(10, 0), Qt::UTC));
    QCOMPARE(project.lastModified(), QDateTime(QDate(2024, 5, 2), QTime(11, 30), Qt::UTC));
    QVERIFY(!project.deletedDate().isValid());
    QCOMPARE(project.clipsCount(), -1);

    QList<QVariant> row;
    // This makes eleven values, 0 to 10, so the count fits but the key in front is 0, which gives
    // no valid project.
    for (int i = 0; i < 11; ++i)
        row << QVariant(i);
    QVERIFY(Projects::projectFromDbValues(row, false, 0).isValid() == false);
    // One value too few here and one too many on the next line. Both have to give -1, since values
    // taken by position from a list of another length could land in the wrong fields.
    QCOMPARE(Projects::projectFromDbValues(row.mid(0, 10), false, 0).databaseProjectID(), -1);
    QCOMPARE(Projects::projectFromDbValues(row + QList<QVariant> {1}, false, 0).databaseProjectID(), -1);
    // A NULL owner and a key that is no 32-bit integer.
    row[0] = QVariant(qlonglong(5));
    // This variant is null yet typed as Int, the form in which a Qt SQL driver hands over a NULL
    // column. The 5 set above would fit an int, but the variant holds it as a LongLong.
    row[2] = QVariant(QVariant::Int);
    QCOMPARE(Projects::projectFromDbValues(row, false, 0).databaseProjectID(), -1);
}

// One project with the same links in each row; the flags and options decide what a read gives.
// Users a, b in G (enabled), d in H (disabled), e in E (enabled). Links: b member, c editor,
// G and H member groups, E an editor group.
void TestProjects::membership_data()
{
    QTest::addColumn<bool>("isPublic");
    QTest::addColumn<bool>("readOnly");
    QTest::addColumn<int>("options");
    QTest::addColumn<bool>("disableE");
    QTest::addColumn<QString>("members");
    QTest::addColumn<QString>("groupMembers");
    QTest::addColumn<QString>("editors");
    QTest::addColumn<QString>("groupEditors");
    QTest::addColumn<QString>("inheritedMembers");
    QTest::addColumn<QString>("inheritedEditors");

    // Stands for a list that is not there at all. An empty string in the same column would mean a
    // list without names.
    const QString none = QStringLiteral("absent");
    // With options 0 just the direct links count. The editor c is listed as a member too, and the
    // disabled group H still appears among the group members. Editors stay empty because the
    // project is not read-only.
    QTest::newRow("private, options 0") << false << false << 0 << false << "b,c"
                                        << "E,G,H"
                                        << ""
                                        << "" << none << none;
    // Bit 1 fills the inherited list from the enabled groups: a and b from G, e from E. The user d
    // is missing because H is disabled. The member list itself stays "b,c".
    QTest::newRow("private, bit 1") << false << false << 1 << false << "b,c"
                                    << "E,G,H"
                                    << ""
                                    << ""
                                    << "a,b,e" << none;
    // Bit 2 merges the inherited names into the members, so without bit 1 there is nothing to
    // merge and the result equals options 0.
    QTest::newRow("private, bit 2 alone") << false << false << 2 << false << "b,c"
                                          << "E,G,H"
                                          << ""
                                          << "" << none << none;
    // Direct b,c and inherited a,b,e merge to a,b,c,e. The user b comes from both sides and
    // appears once.
    QTest::newRow("private, bits 1 and 2") << false << false << 3 << false << "a,b,c,e"
                                           << "E,G,H"
                                           << ""
                                           << ""
                                           << "a,b,e" << none;
    // Read-only is what brings the editor lists in: c from its own link, and e through E, the one
    // group linked with can_edit.
    QTest::newRow("private read-only, 3") << false << true << 3 << false << "a,b,c,e"
                                          << "E,G,H"
                                          << "c,e"
                                          << "E"
                                          << "a,b,e"
                                          << "e";
    // The inherited editor e is reported in its own list but not merged into the editors, as bit 2
    // is not set.
    QTest::newRow("private read-only, 1") << false << true << 1 << false << "b,c"
                                          << "E,G,H"
                                          << "c"
                                          << "E"
                                          << "a,b,e"
                                          << "e";
    // With E disabled, e drops out of every user list, yet E itself stays listed as a group. No
    // inherited editor is left, and the list is then absent, not empty.
    QTest::newRow("private, E disabled") << false << true << 3 << true << "a,b,c"
                                         << "E,G,H"
                                         << "c"
                                         << "E"
                                         << "a,b" << none;
    // A public project reports no members even though the link rows exist, and as it is not
    // read-only it reports no editors either.
    QTest::newRow("public") << true << false << 3 << false << ""
                            << ""
                            << ""
                            << "" << none << none;
    // Public and read-only together keep the editors, since not everybody may write, while the
    // member lists stay empty.
    QTest::newRow("public read-only, 3") << true << true << 3 << false << ""
                                         << ""
                                         << "c,e"
                                         << "E" << none << "e";
    QTest::newRow("public read-only, 1") << true << true << 1 << false << ""
                                         << ""
                                         << "c"
                                         << "E" << none << "e";
    // Without bit 1 the inherited editors are absent although E is enabled; the row below gets the
    // same result because E is disabled.
    QTest::newRow("public read-only, 0") << true << true << 0 << false << ""
                                         << ""
                                         << "c"
                                         << "E" << none << none;
    QTest::newRow("public read-only, E disabled") << true << true << 3 << true << ""
                                                  << ""
                                                  << "c"
                                                  << "E" << none << none;
}

void TestProjects::membership()
{
    QFETCH(bool, isPublic);
    QFETCH(bool, readOnly);
    QFETCH(int, options);
    QFETCH(bool, disableE);
    DirectConnection direct;
    for (const char *user : {"a", "b", "c", "d", "e"})
        QVERIFY(addUser(direct, QString::fromLatin1(user)) > 0);
    // The users were added above because addGroup() links them by name and silently passes over
    // names it does not find.
    QVERIFY(addGroup(direct, QStringLiteral("G"), names({"a", "b"})) > 0);
    QVERIFY(addGroup(direct, QStringLiteral("H"), names({"d"}), false) > 0);
    QVERIFY(addGroup(direct, QStringLiteral("E"), names({"e"}), !disableE) > 0);
    const int id = addProjectRow(direct, QStringLiteral("P"), isPublic, readOnly);
    QVERIFY(linkUser(direct, id, QStringLiteral("b"), false));
    QVERIFY(linkUser(direct, id, QStringLiteral("c"), true));
    QVERIFY(linkGroup(direct, id, QStringLiteral("G"), false));
    QVERIFY(linkGroup(direct, id, QStringLiteral("H"), false));
    QVERIFY(linkGroup(direct, id, QStringLiteral("E"), true));

    const Qorm::ProjectData project = Projects::getProject(id, false, options);
    QVERIFY(project.isValid());
    // QTEST compares with the named column of the current data row. The lists are joined without
    // sorting first, so the order in which the names come back is part of what is checked.
    QTEST(project.members().join(QLatin1Char(',')), "members");
    QTEST(project.userGroupMembers().join(QLatin1Char(',')), "groupMembers");
    QTEST(project.editors().join(QLatin1Char(',')), "editors");
    QTEST(project.userGroupEditors().join(QLatin1Char(',')), "groupEditors");
    QTEST(shown(project.inheritedMembers()), "inheritedMembers");
    QTEST(shown(project.inheritedEditors()), "inheritedEditors");
    // The list of all projects reads membership the same way.
    const QList<Qorm::ProjectData> all = Projects::projects(Projects::AllProjects, options);
    // init() emptied the table, so the one project added here has to be the whole list.
    QCOMPARE(all.size(), 1);
    QCOMPARE(all.first().members(), project.members());
    QCOMPARE(all.first().editors(), project.editors());
}

// A private project whose member group G (enabled) has users a and b, with explicit members b
// and c.
void TestProjects::membershipWorkedExample()
{
    DirectConnection direct;
    for (const char *user : {"a", "b", "c"})
        QVERIFY(addUser(direct, QString::fromLatin1(user)) > 0);
    QVERIFY(addGroup(direct, QStringLiteral("G"), names({"a", "b"})) > 0);
    const int id = addProjectRow(direct, QStringLiteral("P"), false, false);
    QVERIFY(linkUser(direct, id, QStringLiteral("b"), false));
    QVERIFY(linkUser(direct, id, QStringLiteral("c"), false));
    QVERIFY(linkGroup(direct, id, QStringLiteral("G"), false));

    const Qorm::ProjectData both = Projects::getProject(id, false, 3);
    QCOMPARE(shown(both.inheritedMembers()), QStringLiteral("a,b"));
    // G gives a and b, the direct links give b and c, and the merged list is sorted with b in it
    // once.
    QCOMPARE(both.members(), names({"a", "b", "c"}));
    const Qorm::ProjectData first = Projects::getProject(id, false, 1);
    QCOMPARE(first.members(), names({"b", "c"}));
    QCOMPARE(shown(first.inheritedMembers()), QStringLiteral("a,b"));

    // The statement has no WHERE because G is the one group in the table.
    QVERIFY(direct.exec(QStringLiteral("UPDATE admin.user_groups SET enabled=0")));
    const Qorm::ProjectData disabled = Projects::getProject(id, false, 3);
    QCOMPARE(disabled.members(), names({"b", "c"}));
    // With no enabled group left the list is absent even though bit 1 is set, and the members fall
    // back to the two direct links.
    QVERIFY(!disabled.inheritedMembers());
}

void TestProjects::createStoresRowAndLinks()
{
    PinnedTimeZone zone("ZUR-1");
    DirectConnection direct;
    const int owner = addUser(direct, QStringLiteral("olga"));
    for (const char *user : {"m1", "m2", "ed"})
        QVERIFY(addUser(direct, QString::fromLatin1(user)) > 0);
    QVERIFY(addGroup(direct, QStringLiteral("crew"), {}) > 0);
    QVERIFY(addGroup(direct, QStringLiteral("leads"), {}) > 0);

    Qorm::ProjectData project(QStringLiteral("Cup final"));
    project.setOwner(QStringLiteral("olga"));
    project.setDescription(QStringLiteral("the match"));
    // Creation does not store the thumbnail, so the row is expected to hold NULL in that column
    // below.
    project.setThumbnailID(QStringLiteral("not written"));
    project.setReadOnly(true);
    project.setMembers(names({"m1", "m2"}));
    project.setEditors(names({"ed"}));
    project.setUserGroupMembers(names({"crew"}));
    project.setUserGroupEditors(names({"leads"}));
    project.setVendorData({Qorm::VendorData(QStringLiteral("avid"), QStringLiteral("bin"), QStringLiteral("x"))});
    // The window is a second wider on each side because the stored stamp may lose its fraction: a
    // creation at 10:00:00.7 stored as 10:00:00 would otherwise lie before the start. A stamp in
    // the pinned zone would be an hour off and still fall outside.
    const QDateTime before = QDateTime::currentDateTimeUtc().addSecs(-1);
    // On success the call fills in the record it was given: the new id, a UUID and the ids of the
    // vendor data. It also clears the dirty marks, so the same object can be edited and passed to
    // updateProject() next.
    QVERIFY(Projects::createProject(project));
    const QDateTime after = QDateTime::currentDateTimeUtc().addSecs(1);
    QVERIFY(project.databaseProjectID() > 0);
    QVERIFY(!project.uuid().isNull());
    QVERIFY(!project.isDirty());
    QCOMPARE(project.vendorData().size(), 1);
    QVERIFY(project.vendorData().first().databaseID() > 0);

    const int id = project.databaseProjectID();
    // The NULLs are spelled out because CONCAT_WS would drop them and shift the fields. The 1 and
    // 0 after the owner are read-only and public, and the last 1 says that both dates were written
    // with the same value.
    QCOMPARE(direct
                 .value(QStringLiteral("SELECT CONCAT_WS('|', name, owner_id, is_readonly, is_public, description, "
                                       "IFNULL(thumbnail, 'NULL'), IFNULL(deleted_date, 'NULL'), project_uuid, "
                                       "creation_date = last_modified_date) FROM qorm_bins.projects WHERE "
                                       "project_id=?"),
                     {id})
                 .toString(),
        QStringLiteral("Cup final|%1|1|0|the match|NULL|NULL|%2|1")
            .arg(owner)
            .arg(uuidToStrippedString(project.uuid())));
    // One link is stored per name, with can_edit telling an editor from a member. The owner olga
    // gets no link of her own.
    QCOMPARE(links(direct, id), QStringLiteral("g:crew:0 g:leads:1 u:ed:1 u:m1:0 u:m2:0"));

    // The stamp is now in UTC, not in the pinned zone.
    const Qorm::ProjectData read = Projects::getProject(id, false, 0);
    QVERIFY2(read.createdDate() >= before && read.createdDate() <= after, qPrintable(read.createdDate().toString()));
    QCOMPARE(read.createdDate().timeSpec(), Qt::UTC);
    // ed was set as an editor and nothing else, yet comes back among the members as well. The
    // group leads does the same below.
    QCOMPARE(read.members(), names({"ed", "m1", "m2"}));
    QCOMPARE(read.editors(), names({"ed"}));
    QCOMPARE(read.userGroupMembers(), names({"crew", "leads"}));
    QCOMPARE(read.userGroupEditors(), names({"leads"}));
}

void TestProjects::createLeavesOutUnknownNames()
{
    DirectConnection direct;
    QVERIFY(addUser(direct, QStringLiteral("olga")) > 0);
    QVERIFY(addUser(direct, QStringLiteral("m1")) > 0);
    QVERIFY(addGroup(direct, QStringLiteral("crew"), {}) > 0);

    Qorm::ProjectData project(QStringLiteral("P"));
    project.setOwner(QStringLiteral("olga"));
    project.setReadOnly(true);
    // The quote and the percent sign also check that an unknown name passes through the lookup and
    // into the message unaltered.
    project.setMembers(names({"m1", "nobody", "o'brien %"}));
    project.setEditors(names({"ghost"}));
    project.setUserGroupMembers(names({"crew", "no group"}));
    MessageCapture capture;
    // Unknown names do not make the call fail. The links that can be resolved are stored, and the
    // others are left out and reported.
    QVERIFY(Projects::createProject(project));
    QCOMPARE(links(direct, project.databaseProjectID()), QStringLiteral("g:crew:0 u:m1:0"));
    // No link names an id that is no row.
    QCOMPARE(direct.count(gMembers, {}),
        direct.count(QStringLiteral("qorm_bins.link_project_members WHERE user_id > 0 OR group_id > 0")));
    for (const char *name : {"nobody", "o'brien %", "ghost", "no group"})
        QVERIFY2(capture.mentions(QString::fromUtf8(name)), name);
}

void TestProjects::createPublicStoresNoLinks()
{
    DirectConnection direct;
    QVERIFY(addUser(direct, QStringLiteral("olga")) > 0);
    QVERIFY(addUser(direct, QStringLiteral("m1")) > 0);
    QVERIFY(addGroup(direct, QStringLiteral("crew"), {}) > 0);
    Qorm::ProjectData project(QStringLiteral("Open"));
    // The owner is not empty, so the project is not refused as it is in createRefuses; the name
    // just belongs to no user.
    project.setOwner(QStringLiteral("nobody at all"));
    project.setPublic(true);
    project.setMembers(names({"m1"}));
    project.setEditors(names({"m1"}));
    project.setUserGroupMembers(names({"crew"}));
    QVERIFY(Projects::createProject(project));
    // m1 and crew both exist, so an empty table shows that it is the public flag that keeps the
    // links out, and not a failed lookup.
    QCOMPARE(direct.count(gMembers), 0);
    // An owner without a user is stored as NULL.
    QVERIFY(direct.value(QStringLiteral("SELECT owner_id FROM qorm_bins.projects")).isNull());
}

void TestProjects::createRefuses_data()
{
    QTest::addColumn<int>("id");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("owner");
    QTest::addColumn<QString>("warning");
    // A record with an id already stands for a row and must not be inserted again. The empty last
    // column means that no particular warning is checked.
    QTest::newRow("has an id") << 7 << "P"
                               << "olga" << QString();
    // -1 is the id of a record that has not been stored yet.
    QTest::newRow("no name") << -1 << ""
                             << "olga"
                             << "Can't add a project without a name";
    QTest::newRow("no owner") << -1 << "P"
                              << ""
                              << "Can't add a project without an owner";
}

void TestProjects::createRefuses()
{
    QFETCH(int, id);
    QFETCH(QString, name);
    QFETCH(QString, owner);
    QFETCH(QString, warning);
    DirectConnection direct;
    QVERIFY(addUser(direct, QStringLiteral("olga")) > 0);
    Qorm::ProjectData project(name, id);
    project.setOwner(owner);
    Recorder capture;
    QVERIFY(!Projects::createProject(project));
    // The refusal has to come before any write is sent; a write that was later rolled back would
    // still show in the log. Reads are allowed.
    QVERIFY(capture.writes().isEmpty());
    QCOMPARE(direct.count(gProjects), 0);
    // A refused record keeps the id it came with, 7 in the first row and -1 in the others.
    QCOMPARE(project.databaseProjectID(), id);
    if (!warning.isEmpty())
        QVERIFY(capture.mentions(warning));
}

void TestProjects::createFailingStepStoresNothing_data()
{
    // The column tells user links from group links, which go to the same table. Vendor data has a
    // table of its own and needs no such choice.
    QTest::addColumn<QString>("table");
    QTest::addColumn<QString>("column");
    QTest::newRow("user links") << gMembers << "user_id";
    QTest::newRow("group links") << gMembers << "group_id";
    QTest::newRow("vendor data") << gVendor << QString();
}

void TestProjects::createFailingStepStoresNothing()
{
    QFETCH(QString, table);
    QFETCH(QString, column);
    DirectConnection direct;
    QVERIFY(addUser(direct, QStringLiteral("olga")) > 0);
    const int member = addUser(direct, QStringLiteral("m1"));
    const int group = addGroup(direct, QStringLiteral("crew"), {});
    // The id belongs to the link that is meant to fail: m1 for user_id, crew for group_id. In the
    // vendor data row the value is computed too but not passed on.
    const QVariant marked = column == QLatin1String("user_id") ? QVariant(member) : QVariant(group);
    FailureInjector failing(
        direct, table, FailureInjector::Event::Insert, column, column.isEmpty() ? QVariant() : marked);
    QVERIFY2(failing.isValid(), qPrintable(failing.error()));

    Qorm::ProjectData project(QStringLiteral("P"));
    project.setOwner(QStringLiteral("olga"));
    project.setMembers(names({"m1"}));
    project.setUserGroupMembers(names({"crew"}));
    project.setVendorData({Qorm::VendorData(QStringLiteral("avid"), QStringLiteral("bin"), QStringLiteral("x"))});
    QVERIFY(!Projects::createProject(project));
    // The record must not keep the id of a row that was rolled back. With -1 and its dirty marks
    // still set, it describes a project that has not been stored.
    QCOMPARE(project.databaseProjectID(), -1);
    QVERIFY(project.isDirty());
    // Both halves are empty, so neither the project row nor a link from an earlier step has
    // survived.
    QCOMPARE(snapshot(direct), QStringLiteral(" / "));
    QCOMPARE(direct.count(gVendor), 0);
    QCOMPARE(direct.count(gProjectVendor), 0);
}

void TestProjects::updateWritesDirtyFields()
{
    PinnedTimeZone zone("ZUR-1");
    DirectConnection direct;
    QVERIFY(addUser(direct, QStringLiteral("olga")) > 0);
    const int ivan = addUser(direct, QStringLiteral("ivan"));
    QVERIFY(addUser(direct, QStringLiteral("m1")) > 0);
    QVERIFY(addUser(direct, QStringLiteral("m2")) > 0);
    QVERIFY(addGroup(direct, QStringLiteral("crew"), {}) > 0);
    const int id = addProjectRow(direct, QStringLiteral("P"), false, false);
    QVERIFY(linkUser(direct, id, QStringLiteral("m1"), false));
    QVERIFY(linkGroup(direct, id, QStringLiteral("crew"), false));

    Qorm::ProjectData project = Projects::getProject(id, false, 0);
    // Clears the marks so that the setters below are the ones that decide which fields are
    // written.
    project.clearDirty();
    project.setName(QStringLiteral("Renamed"));
    project.setOwner(QStringLiteral("ivan"));
    project.setDescription(QStringLiteral("new text"));
    project.setMembers(names({"m2", "nobody"}));
    const QDateTime deleted(QDate(2024, 6, 1), QTime(8, 15), Qt::UTC);
    // Given as local time, 09:15 in the pinned zone, and expected in the table as 08:15 UTC. This
    // fails if the time is written without conversion.
    project.setDeletedDate(deleted.toLocalTime());
    MessageCapture capture;
    // The unknown member "nobody" is logged and left out, and the call still reports Updated.
    QCOMPARE(Projects::updateProject(project), Database::Util::Updated);
    QVERIFY(!project.isDirty());
    QVERIFY(capture.mentions(QStringLiteral("nobody")));
    QCOMPARE(direct
                 .value(QStringLiteral("SELECT CONCAT_WS('|', name, owner_id, description, deleted_date) FROM "
                                       "qorm_bins.projects WHERE project_id=?"),
                     {id})
                 .toString(),
        QStringLiteral("Renamed|%1|new text|2024-06-01 08:15:00").arg(ivan));
    // The users are replaced, the groups stay.
    QCOMPARE(links(direct, id), QStringLiteral("g:crew:0 u:m2:0"));
    // addProjectRow() wrote exactly this time, so a later value shows that the update set the
    // stamp itself.
    QVERIFY(direct.value(QStringLiteral("SELECT last_modified_date > '2024-05-01 10:00:00' FROM qorm_bins.projects"))
                .toBool());

    // An invalid deleted date restores the project.
    project.setDeletedDate(QDateTime());
    QCOMPARE(Projects::updateProject(project), Database::Util::Updated);
    QVERIFY(direct.value(QStringLiteral("SELECT deleted_date FROM qorm_bins.projects")).isNull());
}

void TestProjects::updateWithoutChangeRunsNothing()
{
    DirectConnection direct;
    const int id = addProjectRow(direct, QStringLiteral("P"), true, false);
    Qorm::ProjectData project = Projects::getProject(id, false, 0);
    project.clearDirty();
    const QString before = snapshot(direct);
    Recorder log;
    QCOMPARE(Projects::updateProject(project), Database::Util::Unchanged);
    // Not even a read may run, so calling updateProject() on an unmodified record costs nothing on
    // the server.
    QVERIFY(log.statements().isEmpty());
    // The same name again marks nothing and writes nothing.
    project.setName(QStringLiteral("P"));
    // The setter compares with the current value, so setting "P" over "P" leaves the record
    // unmarked.
    QCOMPARE(Projects::updateProject(project), Database::Util::Unchanged);
    QCOMPARE(snapshot(direct), before);
    // Vendor data alone is replaced and is no change of the project.
    project.setVendorData({Qorm::VendorData(QStringLiteral("avid"), QStringLiteral("bin"), QStringLiteral("x"))});
    // Unchanged therefore does not mean that nothing was written: the vendor link exists
    // afterwards, while the project row, including its modification date, is as before.
    QCOMPARE(Projects::updateProject(project), Database::Util::Unchanged);
    QCOMPARE(direct.count(gProjectVendor), 1);
    QCOMPARE(snapshot(direct), before);
}

void TestProjects::updateFailingStepWritesNothing_data()
{
    QTest::addColumn<QString>("table");
    // The event travels as an int and is cast back in the test, so the enum needs no metatype.
    QTest::addColumn<int>("event");
    QTest::newRow("row") << gProjects << int(FailureInjector::Event::Update);
    QTest::newRow("removing links") << gMembers << int(FailureInjector::Event::Delete);
    QTest::newRow("adding links") << gMembers << int(FailureInjector::Event::Insert);
    QTest::newRow("vendor data") << gVendor << int(FailureInjector::Event::Insert);
}

void TestProjects::updateFailingStepWritesNothing()
{
    QFETCH(QString, table);
    QFETCH(int, event);
    DirectConnection direct;
    QVERIFY(addUser(direct, QStringLiteral("m1")) > 0);
    QVERIFY(addUser(direct, QStringLiteral("m2")) > 0);
    const int id = addProjectRow(direct, QStringLiteral("P"), false, false);
    QVERIFY(linkUser(direct, id, QStringLiteral("m1"), false));
    Qorm::ProjectData project = Projects::getProject(id, false, 0);
    project.clearDirty();
    // The name, the members and the vendor data all change, so that each of the four steps named
    // in the data rows has work to do and can be made to fail.
    project.setName(QStringLiteral("Renamed"));
    project.setMembers(names({"m2"}));
    project.setVendorData({Qorm::VendorData(QStringLiteral("avid"), QStringLiteral("bin"), QStringLiteral("x"))});
    const QString before = snapshot(direct);
    {
        // The injector lives in a block of its own so that it is gone before the second
        // updateProject() below, which has to succeed.
        FailureInjector failing(direct, table, FailureInjector::Event(event));
        QVERIFY2(failing.isValid(), qPrintable(failing.error()));
        QCOMPARE(Projects::updateProject(project), Database::Util::UpdateFailed);
    }
    // Whichever step fails, the row, its modification date and the old link to m1 have to be back
    // as they were.
    QCOMPARE(snapshot(direct), before);
    QCOMPARE(direct.count(gVendor), 0);
    // A failed call must leave the marks set; had they been cleared, the next call would see
    // nothing to write and the change would be lost.
    QVERIFY(project.isDirty(Qorm::ProjectName));
    QVERIFY(project.isDirty(Qorm::ProjectMembers));
    // The marks kept, a second call writes the same fields.
    QCOMPARE(Projects::updateProject(project), Database::Util::Updated);
    QCOMPARE(links(direct, id), QStringLiteral("u:m2:0"));
    QCOMPARE(direct.value(QStringLiteral("SELECT name FROM qorm_bins.projects")).toString(), QStringLiteral("Renamed"));
}

void TestProjects::updateRefusesBadRecords_data()
{
    QTest::addColumn<int>("id");
    QTest::addColumn<bool>("withUuid");
    QTest::newRow("id 0") << 0 << true;
    QTest::newRow("id -3") << -3 << true;
    QTest::newRow("no uuid") << 1 << false;
    // The id is far above any that a freshly filled table hands out, and the record has a UUID, so
    // the missing row is the one thing wrong with it.
    QTest::newRow("no row") << 999999 << true;
}

void TestProjects::updateRefusesBadRecords()
{
    QFETCH(int, id);
    QFETCH(bool, withUuid);
    DirectConnection direct;
    // An unrelated row has to be present, otherwise an update that hit the wrong project would
    // leave no trace in the snapshot.
    addProjectRow(direct, QStringLiteral("P"), false, false);
    Qorm::ProjectData project(QStringLiteral("other"), id);
    if (withUuid)
        project.setUuid(createRandomUuid());
    // Marks a field as changed. Without it the call could return Unchanged before it looked at the
    // id or the UUID.
    project.setName(QStringLiteral("Renamed"));
    const QString before = snapshot(direct);
    Recorder capture;
    QCOMPARE(Projects::updateProject(project), Database::Util::UpdateFailed);
    // This checks writes and not all statements, because finding out that a row does not exist may
    // take a read.
    QVERIFY(capture.writes().isEmpty());
    QVERIFY(!capture.warnings().isEmpty());
    QCOMPARE(snapshot(direct), before);
    QVERIFY(project.isDirty(Qorm::ProjectName));
}

void TestProjects::updateOwnerWithoutUser()
{
    DirectConnection direct;
    const int owner = addUser(direct, QStringLiteral("olga"));
    const int id = addProjectRow(direct, QStringLiteral("P"), true, false);
    // olga is set as owner first, so the NULL at the end shows that the old owner was removed and
    // not merely that none was ever stored.
    QVERIFY(direct.exec(QStringLiteral("UPDATE qorm_bins.projects SET owner_id=?"), {owner}));
    Qorm::ProjectData project = Projects::getProject(id, false, 0);
    project.clearDirty();
    project.setOwner(QStringLiteral("nobody"));
    MessageCapture capture;
    QCOMPARE(Projects::updateProject(project), Database::Util::Updated);
    QVERIFY(capture.mentions(QStringLiteral("updateProject: Not found user ID:")));
    QVERIFY(direct.value(QStringLiteral("SELECT owner_id FROM qorm_bins.projects")).isNull());
}

void TestProjects::lookups()
{
    DirectConnection direct;
    const int id = addProjectRow(direct, QStringLiteral("Cup"), true, false);
    const QUuid uuid = Projects::getProjectUuid(id);
    QVERIFY(!uuid.isNull());
    QCOMPARE(Projects::projectDatabaseIdFromUuid(uuid), id);
    QCOMPARE(Projects::getProject(uuid, 0).databaseProjectID(), id);
    QCOMPARE(Projects::getProject(QStringLiteral("Cup"), 0).databaseProjectID(), id);
    // The true asks for the counts, so a project without files gives 0 here, where a read without
    // counts gives -1.
    QCOMPARE(Projects::getProject(Projects::ByName, {QStringLiteral("Cup")}, true, 0).filesCount(), 0);
    QCOMPARE(Projects::getProjectID(QStringLiteral("Cup")), id);
    QCOMPARE(Projects::getProjectName(id), QStringLiteral("Cup"));
    QCOMPARE(Projects::getProjectNames(), QStringList {QStringLiteral("Cup")});

    MessageCapture capture;
    // The table holds a single row, so the next id is sure to be missing.
    QVERIFY(!Projects::getProject(id + 1, false, 0).isValid());
    QVERIFY(capture.mentions(QStringLiteral("SQL::Project::getProject: no project with id")));
    QVERIFY(!Projects::getProject(createRandomUuid(), 0).isValid());
    // The start of a name is not enough; the lookup needs the whole name.
    QVERIFY(!Projects::getProject(QStringLiteral("Cu"), 0).isValid());
    // 7 lies outside the lookup kinds used here and gives an invalid project, although the id
    // passed along does exist.
    QVERIFY(!Projects::getProject(Projects::By(7), {id}, false, 0).isValid());
    QCOMPARE(Projects::projectDatabaseIdFromUuid(createRandomUuid()), -1);
    QCOMPARE(Projects::getProjectName(id + 1), QString());
    QVERIFY(Projects::getProjectUuid(id + 1).isNull());
    // 0 passes through as a value, while -1, the id for "none", becomes an invalid variant, which
    // Qt binds as NULL.
    QCOMPARE(Projects::valueFromID(0), QVariant(0));
    QVERIFY(!Projects::valueFromID(-1).isValid());
}

void TestProjects::namesAreBoundAsText_data()
{
    // Each name holds a character with a meaning in SQL text: the quotes end a literal, the
    // percent sign is a wildcard in LIKE, and the backslash is an escape in MariaDB strings.
    QTest::addColumn<QString>("name");
    QTest::newRow("quote") << "O'Brien's cut";
    QTest::newRow("double quote") << "the \"final\"";
    QTest::newRow("percent") << "100% done";
    QTest::newRow("backslash") << "a\\b";
}

void TestProjects::namesAreBoundAsText()
{
    QFETCH(QString, name);
    DirectConnection direct;
    QVERIFY(addUser(direct, QStringLiteral("olga")) > 0);
    // A decoy for the percent row: as a LIKE pattern "100% done" would match "100 done" too, since
    // the wildcard can stand for nothing, and the lookup could return this row's id.
    QVERIFY(addProjectRow(direct, QStringLiteral("100 done"), true, false) > 0);
    Qorm::ProjectData project(name);
    project.setOwner(QStringLiteral("olga"));
    QVERIFY(Projects::createProject(project));
    QCOMPARE(direct
                 .value(QStringLiteral("SELECT name FROM qorm_bins.projects WHERE project_id=?"),
                     {project.databaseProjectID()})
                 .toString(),
        name);
    // Storing a name and finding it again use separate statements, so both have to bind it
    // correctly.
    QCOMPARE(Projects::getProjectID(name), project.databaseProjectID());
    QCOMPARE(Projects::getProject(name, 0).name(), name);
    // No pattern matching: "%" is a letter like any other.
    QCOMPARE(Projects::getProjectID(QStringLiteral("%")), -1);
    // The decoy and the created project, and nothing else.
    QCOMPARE(direct.count(gProjects), 2);
}

void TestProjects::badIdsRunNothing()
{
    Recorder log;
    for (int id : {0, -1, -7}) {
        // -1 means that there is no count, which keeps a bad id apart from an existing project
        // without items, whose count is 0.
        QCOMPARE(Projects::clipsInProject(id), -1);
        QCOMPARE(Projects::sequencesInProject(id), -1);
        QCOMPARE(Projects::imagesInProject(id), -1);
        QCOMPARE(Projects::filesInProject(id), -1);
        QCOMPARE(Projects::itemsInProject(id), -1);
        QCOMPARE(Projects::getProjectName(id), QString());
        QVERIFY(Projects::getProjectUuid(id).isNull());
        // Counts and both option bits are requested here, the widest read these tests use, so any
        // follow-up query made for a bad id would appear in the log.
        QVERIFY(!Projects::getProject(id, true, 3).isValid());
        QVERIFY(Projects::projectMembers(id).isEmpty());
        QVERIFY(Projects::projectUserGroupEditors(id).isEmpty());
    }
    QVERIFY(!Projects::getProject(QUuid(), 0).isValid());
    QCOMPARE(Projects::projectDatabaseIdFromUuid(QUuid()), -1);
    // The log covers the whole loop and the two null UUID calls. If the check fails, the message
    // lists the statements that ran.
    QVERIFY2(log.statements().isEmpty(), qPrintable(log.statements().join(QLatin1Char('\n'))));
}

void TestProjects::listsByDeletionState_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<QStringList>("expected");
    QTest::newRow("all") << int(Projects::AllProjects) << names({"deleted", "kept"});
    QTest::newRow("not deleted") << int(Projects::NotDeletedProjects) << names({"kept"});
    QTest::newRow("deleted") << int(Projects::DeletedProjects) << names({"deleted"});
    // 9 is none of the three kinds and is treated like the list of all projects.
    QTest::newRow("unknown") << 9 << names({"deleted", "kept"});
}

void TestProjects::listsByDeletionState()
{
    QFETCH(int, type);
    QFETCH(QStringList, expected);
    DirectConnection direct;
    addProjectRow(direct, QStringLiteral("kept"), true, false);
    addProjectRow(direct, QStringLiteral("deleted"), true, false);
    // A project counts as deleted as soon as it has a deletion date; its row stays in the table.
    QVERIFY(direct.exec(
        QStringLiteral("UPDATE qorm_bins.projects SET deleted_date='2024-01-01 00:00:00' WHERE name='deleted'")));
    QStringList found;
    for (const Qorm::ProjectData &project : Projects::projects(Projects::GettingType(type), 0)) {
        found << project.name();
        // Lists come without item counts, so each project shows -1.
        QCOMPARE(project.clipsCount(), -1);
    }
    // Sorted because the test does not depend on the order of the list. The expected names in the
    // data rows are in alphabetical order for the same reason.
    found.sort();
    QCOMPARE(found, expected);
}

void TestProjects::counts()
{
    DirectConnection direct;
    const int id = addProjectRow(direct, QStringLiteral("P"), true, false);
    const int other = addProjectRow(direct, QStringLiteral("Q"), true, false);
    // Eight links: two clips, one sequence, one image, three files and one log entry. They all use
    // the item id 5, so the repeated columns also show that links are counted, not distinct items.
    for (const char *column : {"project_clip_id", "project_clip_id", "sequence_id", "image_id", "file_id", "file_id",
             "file_id", "logging_id"})
        QVERIFY(direct.exec(
            QStringLiteral("INSERT INTO qorm_bins.link_project_items (project_id, %1) VALUES (?, 5)").arg(column),
            {id}));
    // The same file id in a second project must not raise the first project's file count from 3 to
    // 4.
    QVERIFY(direct.exec(
        QStringLiteral("INSERT INTO qorm_bins.link_project_items (project_id, file_id) VALUES (?, 5)"), {other}));
    const Qorm::ProjectData project = Projects::getProject(id, true, 0);
    QCOMPARE(project.clipsCount(), 2);
    QCOMPARE(project.sequencesCount(), 1);
    QCOMPARE(project.imagesCount(), 1);
    QCOMPARE(project.filesCount(), 3);
    // The four counts above add up to 2 + 1 + 1 + 3 = 7. The log entry has no count of its own
    // there but is included here, which makes 8.
    QCOMPARE(Projects::itemsInProject(id), 8);
}

void TestProjects::entryKindColumns_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<QString>("column");
    QTest::newRow("sequence") << int(Qorm::EntryTypeSequence) << "sequence_id";
    QTest::newRow("project clip") << int(Qorm::EntryTypeProjectClip) << "project_clip_id";
    QTest::newRow("log entry") << int(Qorm::EntryTypeLogEntry) << "logging_id";
    QTest::newRow("file") << int(Qorm::EntryTypeFile) << "file_id";
    QTest::newRow("image") << int(Qorm::EntryTypeImage) << "image_id";
    // From here on the kinds have no column in the item links, and the null string stands for
    // that.
    QTest::newRow("capture") << int(Qorm::EntryTypeCapture) << QString();
    QTest::newRow("folder") << int(Qorm::EntryTypeFolder) << QString();
    QTest::newRow("shared resource") << int(Qorm::EntryTypeSharedResource) << QString();
    QTest::newRow("unknown") << int(Qorm::EntryTypeUnknown) << QString();
    QTest::newRow("none") << int(Qorm::EntryTypeNone) << QString();
}

void TestProjects::entryKindColumns()
{
    QFETCH(int, type);
    QFETCH(QString, column);
    MessageCapture capture;
    const QString found = Projects::fieldNameForProjectEntryType(Qorm::ProjectEntryType(type));
    QCOMPARE(found, column);
    // Needed beside the comparison above, because QString treats a null and an empty string as
    // equal. Callers can rely on null for an unsupported kind.
    QCOMPARE(found.isNull(), column.isNull());
    // The warning has to appear for the kinds without a column and stay away for the others, so
    // one comparison covers both directions.
    QCOMPARE(capture.mentions(QStringLiteral("fieldNameForProjectEntryType: unsupported type:")), column.isNull());
}

// The test runs with a QCoreApplication and needs no display. Because the Q_OBJECT class is
// defined in a .cpp, its moc output has to be included below, after the class.
QTEST_GUILESS_MAIN(TestProjects)
#include "tst_project_table.moc"
