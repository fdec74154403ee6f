// The user groups and their memberships read and written directly: group records, the
// dirty-only update, single questions, lists, and adding and removing members, where a failed
// or refused change leaves the memberships as they were.
#include "DatabaseTestSupport.h"
#include "MessageCapture.h"
#include "TestFixtures.h"

#include "database/core/Connection.h"
#include "database/core/DatabaseUtil.h"
#include "database/users/User.h"
#include "database/users/UserGroup.h"

#include <QtTest>

#include <algorithm>

using Database::Connection;
using DatabaseTest::DirectConnection;
using SQL::UserGroup;

// Lets the enum travel through a QVariant, which addColumn() and QFETCH need for the result column
// of updateResults_data().
Q_DECLARE_METATYPE(Database::Util::UpdateResult)

namespace {

const QString gUsers = QStringLiteral("admin.users");
const QString gGroups = QStringLiteral("admin.user_groups");
const QString gLinks = QStringLiteral("admin.link_users_groups");

using Recorder = DatabaseTest::StatementLog;

// Gives the new user's id, or -1 when the insert is refused. The id is read back by name, so a
// name should be used once within a test.
int addUser(DirectConnection &direct, const QString &name)
{
    if (!direct.exec(QStringLiteral("INSERT INTO admin.users (username) VALUES (?)"), {name}))
        return -1;
    return direct.value(QStringLiteral("SELECT user_id FROM admin.users WHERE username=?"), {name}).toInt();
}

// Filled by position in the tests: {"news", 1, 1, 0, 0} is a suspended administrator group that is
// neither active nor enabled. A new field belongs at the end, or the existing lists shift their
// meaning.
struct GroupRow
{
    QString name;
    int suspended = 0;
    int administrator = 0;
    int active = 1;
    int enabled = 1;
};

int addGroup(DirectConnection &direct, const GroupRow &row)
{
    if (!direct.exec(QStringLiteral("INSERT INTO admin.user_groups (groupname, displayname, email, thumbnail, status, "
                                    "applications, features, suspended, administrator, flags, active, description, "
                                    "enabled) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
            {row.name, row.name + QStringLiteral(" desk"), row.name + QStringLiteral("@example.org"),
                QStringLiteral("thumb-") + row.name, QStringLiteral("open"), int(Qorm::AppZuredi),
                int(Qorm::FeatureScan | Qorm::FeatureDeleteOwnFiles), row.suspended, row.administrator, 0x8u,
                row.active, QStringLiteral("about ") + row.name, row.enabled}))
        return -1;
    return direct.value(QStringLiteral("SELECT group_id FROM admin.user_groups WHERE groupname=?"), {row.name}).toInt();
}

// Writes the membership row directly, so that tests of reading and removing do not depend on the
// program's own way of adding members.
bool link(DirectConnection &direct, int groupId, int userId)
{
    return direct.exec(
        QStringLiteral("INSERT INTO admin.link_users_groups (group_id, user_id) VALUES (?, ?)"), {groupId, userId});
}

// The member ids of the group, ascending.
QList<int> members(DirectConnection &direct, int groupId)
{
    // Without members GROUP_CONCAT gives NULL, which becomes an empty text and then an empty list;
    // a failed query looks the same. The server limits the length of the joined text, so large
    // groups are better checked with count().
    const QString text = direct
                             .value(QStringLiteral("SELECT GROUP_CONCAT(user_id ORDER BY user_id) FROM "
                                                   "admin.link_users_groups WHERE group_id=?"),
                                 {groupId})
                             .toString();
    QList<int> ids;
    for (const QString &id : text.split(QLatin1Char(','), Qt::SkipEmptyParts))
        ids << id.toInt();
    return ids;
}

// Takes a copy and returns it in order, so that a comparison does not depend on the order in which
// the rows were read.
QStringList sorted(QStringList list)
{
    list.sort();
    return list;
}

QList<int> sorted(QList<int> list)
{
    std::sort(list.begin(), list.end());
    return list;
}

} // namespace

// Runs each test against tables that init() has just emptied, while the program's connection is
// opened once and shared by them all. Rows are prepared and checked through a DirectConnection,
// and the calls under test go through UserGroup, so a mistake in the program's reading cannot hide
// one in its writing.
class TestUserGroups : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanupTestCase();

    void columnTypes_data();
    void columnTypes();
    void createStoresGroupAsGiven();
    void createRefusesBadGroups();
    void readById();
    void readByName();
    void badReadsSendNothing();
    void updateWritesDirtyFields_data();
    void updateWritesDirtyFields();
    void updateResults_data();
    void updateResults();
    void failedUpdateKeepsMarks();
    void remove();
    void singleQuestions();
    void lists();
    void membersAndGroupsOfUsers();
    void idListFromNames();
    void setFromGroup();
    void addUsersByID_data();
    void addUsersByID();
    void addUsersFailingHalfWayWritesNothing();
    void addUsersByName();
    void removeUsersByID_data();
    void removeUsersByID();
    void failedRemoveKeepsMembers();
    void rightsOfNamedGroup();

private:
    DatabaseTest::Environment m_environment;
    TestFixtures::ServerInfo m_server;
};

// The order matters: the settings folder must exist and the login must be in place before the
// connection is opened. When a check fails here, QtTest does not run the test functions.
void TestUserGroups::initTestCase()
{
    QVERIFY(m_environment.isValid());
    m_server = TestFixtures::mariadb();
    QVERIFY2(m_server.valid, qPrintable(m_server.reason));
    QVERIFY(DatabaseTest::useFixtureServer());
    QVERIFY(Connection::instance()->openIfNecessary());
}

// Runs before each test function and each data row. The links are deleted first, so that none is
// left pointing at a group or user already gone.
void TestUserGroups::init()
{
    DirectConnection direct;
    QVERIFY2(direct.empty({gLinks, gGroups, gUsers}), qPrintable(direct.lastError()));
}

void TestUserGroups::cleanupTestCase()
{
    // The check covers a run in which initTestCase() stopped before there was a connection to
    // remove.
    if (Connection::haveInstance())
        Connection::remove();
}

// The width of a column is left open: a number may sit in a tinyint or a bigint, a text in a
// varchar or a longtext. What is fixed is the kind, number or text, that the program reads and
// writes.
void TestUserGroups::columnTypes_data()
{
    QTest::addColumn<QString>("table");
    QTest::addColumn<QString>("column");
    QTest::addColumn<QStringList>("types");
    const QStringList integer {"int", "bigint", "smallint", "mediumint", "tinyint"};
    const QStringList text {"varchar", "text", "mediumtext", "longtext", "char"};
    for (const char *column :
        {"group_id", "features", "applications", "suspended", "administrator", "flags", "active", "enabled"})
        QTest::newRow(column) << "user_groups" << column << integer;
    for (const char *column : {"groupname", "displayname", "email", "thumbnail", "status", "description"})
        QTest::newRow(column) << "user_groups" << column << text;
    QTest::newRow("link group_id") << "link_users_groups"
                                   << "group_id" << integer;
    QTest::newRow("link user_id") << "link_users_groups"
                                  << "user_id" << integer;
}

void TestUserGroups::columnTypes()
{
    QFETCH(QString, table);
    QFETCH(QString, column);
    QFETCH(QStringList, types);
    DirectConnection direct;
    const QString type = direct
                             .value(QStringLiteral("SELECT DATA_TYPE FROM information_schema.columns WHERE "
                                                   "TABLE_SCHEMA='admin' AND TABLE_NAME=? AND COLUMN_NAME=?"),
                                 {table, column})
                             .toString();
    // A table or column that does not exist gives an empty type, which is in neither list, so it
    // fails here too.
    QVERIFY2(types.contains(type), qPrintable(type));
    // DATA_TYPE says nothing about the sign, hence the second query for the full type. Flags use
    // all 32 bits: 0x80000000 is 2147483648, one more than a signed int column can hold.
    if (column == QLatin1String("flags")) {
        const QString full = direct
                                 .value(QStringLiteral("SELECT COLUMN_TYPE FROM information_schema.columns WHERE "
                                                       "TABLE_SCHEMA='admin' AND TABLE_NAME=? AND COLUMN_NAME=?"),
                                     {table, column})
                                 .toString();
        QVERIFY2(full.contains(QLatin1String("unsigned")), qPrintable(full));
    }
}

// Fills a group through its setters, creates it and compares the whole stored row as one text. It
// also fixes what create() does to the object it is given: the new id is written into it, and its
// dirty marks stay.
void TestUserGroups::createStoresGroupAsGiven()
{
    Qorm::UserGroupData group(QStringLiteral("news"));
    group.setDisplayName(QStringLiteral("News desk"));
    group.setEmail(QStringLiteral("news@example.org"));
    group.setThumbnailID(QStringLiteral("thumb"));
    group.setStatusMessage(QStringLiteral("open"));
    group.setApps(Qorm::AppZuredi);
    group.setFeatures(Qorm::FeatureScan | Qorm::FeatureDeleteOwnFiles);
    group.setSuspended(true);
    // The highest bit alone, to show that the value reaches the column as 2147483648 and does not
    // turn negative on the way.
    group.setInternalFlags(0x80000000u);
    group.setActive(false);
    group.setDescription(QStringLiteral("the news room"));
    group.setEnabled(true);
    group.setUsers({QStringLiteral("ann")});

    QVERIFY(UserGroup::create(group));
    QVERIFY(group.gid() > 0);
    QVERIFY(group.isDirty());

    DirectConnection direct;
    // CONCAT_WS skips NULL arguments, so without IFNULL a missing thumbnail would vanish from the
    // text. The thumbnail set above is expected to be stored as NULL. The administrator flag was
    // never set and reads 0.
    const QString row
        = direct
              .value(QStringLiteral("SELECT CONCAT_WS('|', groupname, displayname, email, IFNULL(thumbnail, 'NULL'), "
                                    "status, applications, features, suspended, administrator, flags, active, "
                                    "description, enabled) FROM admin.user_groups WHERE group_id=?"),
                  {group.gid()})
              .toString();
    // A group keeps "delete_own_files"; members are not written.
    QCOMPARE(row,
        QStringLiteral("news|News desk|news@example.org|NULL|open|%1|%2|1|0|2147483648|0|the news room|1")
            .arg(int(Qorm::AppZuredi))
            .arg(int(Qorm::FeatureScan | Qorm::FeatureDeleteOwnFiles)));
    // The group was given the member "ann", yet create() is expected to write no membership row.
    QCOMPARE(direct.count(gLinks), 0);
}

// Covers two refusals at different points: a group without a name is turned down before a
// statement is sent, a name already taken is turned down after trying. The second leaves the id at
// -1 and the table with its one row.
void TestUserGroups::createRefusesBadGroups()
{
    DirectConnection direct;
    QVERIFY(addGroup(direct, {QStringLiteral("news")}) > 0);
    {
        // The block ends the first recorder before the second one starts. Each switches logging on
        // when built and off when destroyed, so they must not overlap.
        Qorm::UserGroupData nameless;
        Recorder recorder;
        QVERIFY(!UserGroup::create(nameless));
        QVERIFY(recorder.warned(QStringLiteral("needs a name")));
        QCOMPARE(recorder.statements(), QStringList());
    }
    Qorm::UserGroupData taken(QStringLiteral("news"));
    Recorder recorder;
    QVERIFY(!UserGroup::create(taken));
    QVERIFY(recorder.warned(QStringLiteral("SQL::Group::create: failed to add group to admin database")));
    QCOMPARE(taken.gid(), -1);
    QCOMPARE(direct.count(gGroups), 1);
}

// Reads one group with and without its members and compares each field with what addGroup()
// stored. The dirty marks must be clear after a read, or the next update() would write values that
// nobody changed.
void TestUserGroups::readById()
{
    DirectConnection direct;
    // The four numbers are the opposite of GroupRow's defaults, so a flag that was not read from
    // the row would show.
    const int news = addGroup(direct, {QStringLiteral("news"), 1, 1, 0, 0});
    const int empty = addGroup(direct, {QStringLiteral("empty")});
    const int ann = addUser(direct, QStringLiteral("ann"));
    const int bob = addUser(direct, QStringLiteral("bob"));
    QVERIFY(link(direct, news, ann));
    QVERIFY(link(direct, news, bob));

    const Qorm::UserGroupData group = UserGroup::get(news, false);
    QVERIFY(group.isValid());
    QCOMPARE(group.gid(), news);
    QCOMPARE(group.groupName(), QStringLiteral("news"));
    QCOMPARE(group.fullDisplayName(), QStringLiteral("news desk"));
    QCOMPARE(group.email(), QStringLiteral("news@example.org"));
    QCOMPARE(group.thumbnailID(), QStringLiteral("thumb-news"));
    QCOMPARE(group.statusMessage(), QStringLiteral("open"));
    QCOMPARE(int(group.apps()), int(Qorm::AppZuredi));
    QCOMPARE(int(group.features()), int(Qorm::FeatureScan | Qorm::FeatureDeleteOwnFiles));
    QVERIFY(group.isSuspended());
    QVERIFY(group.isAdministrator());
    QCOMPARE(group.internalFlags(), 0x8u);
    QVERIFY(!group.active());
    QCOMPARE(group.description(), QStringLiteral("about news"));
    QVERIFY(!group.enabled());
    // Members that were not asked for are absent, which differs from a list that is present but
    // empty, as the group "empty" gives further down. A caller can so tell "not loaded" from "no
    // members".
    QVERIFY(!group.users().isPresent());
    QVERIFY(!group.isDirty());

    const Qorm::UserGroupData withMembers = UserGroup::get(news, true);
    QVERIFY(withMembers.users().isPresent());
    QCOMPARE(sorted(withMembers.users().value()), (QStringList {"ann", "bob"}));
    const Qorm::UserGroupData none = UserGroup::get(empty, true);
    QVERIFY(none.users().isPresent());
    QVERIFY(none.users().value().isEmpty());

    // Both ids are positive, so their sum is larger than either and belongs to no stored group: 3
    // and 4 give 7.
    QVERIFY(!UserGroup::get(news + empty, true).isValid());
}

// Looks the group up by its name. The members come along only when the second argument is true;
// leaving it out means the same as false.
void TestUserGroups::readByName()
{
    DirectConnection direct;
    const int news = addGroup(direct, {QStringLiteral("news")});
    QVERIFY(link(direct, news, addUser(direct, QStringLiteral("ann"))));

    const Qorm::UserGroupData single = UserGroup::get(QStringLiteral("news"));
    QCOMPARE(single.gid(), news);
    QCOMPARE(single.groupName(), QStringLiteral("news"));
    QCOMPARE(single.description(), QStringLiteral("about news"));
    QVERIFY(!single.users().isPresent());
    QVERIFY(!single.isDirty());

    const Qorm::UserGroupData withMembers = UserGroup::get(QStringLiteral("news"), true);
    QCOMPARE(withMembers.gid(), news);
    QCOMPARE(withMembers.users().value(), QStringList {"ann"});
    QVERIFY(!UserGroup::get(QStringLiteral("news"), false).users().isPresent());

    // The name is compared exactly.
    QVERIFY(!UserGroup::get(QStringLiteral("News")).isValid());
    // Many MySQL collations ignore case and trailing spaces, so a plain comparison on the server
    // could accept both "News" and "news ". The program has to give neither of them the group
    // "news".
    QVERIFY(!UserGroup::get(QStringLiteral("news ")).isValid());

    // No group of that name: no read of a row that does not exist.
    Recorder recorder;
    QVERIFY(!UserGroup::get(QStringLiteral("sport"), true).isValid());
    QCOMPARE(recorder.statements().size(), 1);
}

// Calls the reading methods with ids that cannot exist and with empty names, and expects the
// answers for "not found" without a statement going to the server.
void TestUserGroups::badReadsSendNothing()
{
    DirectConnection direct;
    // A group with an empty name is stored on purpose: a lookup by an empty name that did reach
    // the server would have a row to find.
    QVERIFY(addGroup(direct, {QStringLiteral("")}) > 0);
    Recorder recorder;
    for (const int id : {0, -1}) {
        QVERIFY(!UserGroup::get(id, true).isValid());
        QCOMPARE(UserGroup::groupName(id), QString());
        QVERIFY(!UserGroup::isAdministrator(id));
        QVERIFY(UserGroup::groupUsers(id).isEmpty());
        QVERIFY(UserGroup::allUserNamesForGroup(id).isEmpty());
        QVERIFY(UserGroup::allGroupsForUser(id, false).isEmpty());
        QVERIFY(UserGroup::allGroupNamesForUser(id, true).isEmpty());
    }
    QVERIFY(!UserGroup::get(QString()).isValid());
    QVERIFY(!UserGroup::get(QString(), true).isValid());
    QCOMPARE(UserGroup::groupID(QString()), -1);
    QVERIFY(!UserGroup::groupExists(QString()));
    // The warnings counted next are a total over seven calls for each of two ids and four calls
    // with an empty name. A change in how one of these warns has to be reckoned into that number.
    QCOMPARE(recorder.statements(), QStringList());
    // Each read by a bad id warns; an empty name is a lookup that finds nothing.
    QCOMPARE(recorder.warnings().size(), 15);
}

// Each row names one dirty mark, the column it belongs to and the text expected there afterwards.
// The expected values match what updateWritesDirtyFields() sets, so a new field needs an entry in
// both places.
void TestUserGroups::updateWritesDirtyFields_data()
{
    QTest::addColumn<int>("field");
    QTest::addColumn<QString>("column");
    QTest::addColumn<QString>("stored");
    QTest::newRow("name") << int(Qorm::UserAndGroupName) << "groupname"
                          << "sport";
    QTest::newRow("display name") << int(Qorm::UserAndGroupDisplayName) << "displayname"
                                  << "Sport desk";
    QTest::newRow("email") << int(Qorm::UserAndGroupEmail) << "email"
                           << "sport@example.org";
    QTest::newRow("thumbnail") << int(Qorm::UserAndGroupThumbnail) << "thumbnail"
                               << "thumb-2";
    QTest::newRow("status") << int(Qorm::UserAndGroupStatusMessage) << "status"
                            << "closed";
    QTest::newRow("applications") << int(Qorm::UserAndGroupApps) << "applications"
                                  << QString::number(int(Qorm::AppIngest));
    QTest::newRow("features keep delete_own_files")
        << int(Qorm::UserAndGroupFeatures) << "features"
        << QString::number(int(Qorm::FeatureUpload | Qorm::FeatureDeleteOwnFiles));
    QTest::newRow("suspended") << int(Qorm::UserAndGroupSuspended) << "suspended"
                               << "1";
    QTest::newRow("administrator") << int(Qorm::UserAndGroupAdministrator) << "administrator"
                                   << "1";
    // All 32 bits set: 0xFFFFFFFF is 4294967295, the largest value of an unsigned 32-bit number.
    QTest::newRow("flags") << int(Qorm::UserAndGroupInternalFlags) << "flags"
                           << "4294967295";
    QTest::newRow("active") << int(Qorm::UserAndGroupActive) << "active"
                            << "0";
    QTest::newRow("description") << int(Qorm::GroupDescription) << "description"
                                 << "sports";
    QTest::newRow("enabled") << int(Qorm::UserAndGroupEnabled) << "enabled"
                             << "0";
}

// Changes the whole group in memory but marks a single field dirty. An update that wrote more than
// the marked field would then change a second column.
void TestUserGroups::updateWritesDirtyFields()
{
    QFETCH(int, field);
    QFETCH(QString, column);
    QFETCH(QString, stored);
    DirectConnection direct;
    const int news = addGroup(direct, {QStringLiteral("news")});
    const int other = addGroup(direct, {QStringLiteral("other")});
    // The row is joined with a bar and split again, so that columns can be compared by position.
    // This works because none of the values holds a bar and none is NULL, which CONCAT_WS would
    // leave out.
    const QString columns = QStringLiteral(
        "CONCAT_WS('|', groupname, displayname, email, thumbnail, status, applications, features, suspended, "
        "administrator, flags, active, description, enabled)");
    const auto rowOf = [&](int id) {
        return direct.value(QStringLiteral("SELECT %1 FROM admin.user_groups WHERE group_id=?").arg(columns), {id})
            .toString()
            .split(QLatin1Char('|'));
    };
    const QStringList before = rowOf(news);
    const QStringList otherBefore = rowOf(other);

    Qorm::UserGroupData group = UserGroup::get(news, false);
    group.setGroupName(QStringLiteral("sport"));
    group.setDisplayName(QStringLiteral("Sport desk"));
    group.setEmail(QStringLiteral("sport@example.org"));
    group.setThumbnailID(QStringLiteral("thumb-2"));
    group.setStatusMessage(QStringLiteral("closed"));
    group.setApps(Qorm::AppIngest);
    group.setFeatures(Qorm::FeatureUpload | Qorm::FeatureDeleteOwnFiles);
    group.setSuspended(true);
    // True just in the row that tests this field; in the other rows the group stays an ordinary
    // one.
    group.setAdminstrator(field == Qorm::UserAndGroupAdministrator);
    group.setInternalFlags(0xFFFFFFFFu);
    group.setActive(false);
    group.setDescription(QStringLiteral("sports"));
    group.setEnabled(false);
    group.setUsers({QStringLiteral("ann")});
    // The setters leave marks of their own, so these are cleared before the one mark under test is
    // set. Turned round, nothing would be dirty and update() would have nothing to write.
    group.clearDirty();
    group.markDirty(field);

    QCOMPARE(UserGroup::update(group), Database::Util::Updated);
    QVERIFY(!group.isDirty());
    QCOMPARE(direct.value(QStringLiteral("SELECT %1 FROM admin.user_groups WHERE group_id=?").arg(column), {news})
                 .toString(),
        stored);
    const QStringList after = rowOf(news);
    QCOMPARE(after.size(), before.size());
    int changed = 0;
    for (int i = 0; i < after.size(); ++i)
        changed += after.at(i) != before.at(i) ? 1 : 0;
    QCOMPARE(changed, 1);
    // The second group shows that the update is limited to the row of the given id. The empty link
    // table shows that the member "ann" set above was not written.
    QCOMPARE(rowOf(other), otherBefore);
    QCOMPARE(direct.count(gLinks), 0);
}

// Tells the three outcomes apart by two more signs: whether a statement was sent, and whether the
// dirty marks are still there afterwards. The marks stay in the rows that fail and are cleared in
// the rows with nothing to change.
void TestUserGroups::updateResults_data()
{
    QTest::addColumn<int>("id");
    QTest::addColumn<QList<int>>("dirty");
    QTest::addColumn<Database::Util::UpdateResult>("result");
    QTest::addColumn<bool>("sends");
    QTest::addColumn<bool>("marksKept");
    // id 1 stands for the stored group, 2 for an id that has no row.
    QTest::newRow("nothing dirty") << 1 << QList<int>() << Database::Util::Unchanged << false << false;
    // Members have no column in the group table. A mark on them alone sends nothing, counts as
    // unchanged and is cleared.
    QTest::newRow("members only") << 1 << QList<int> {int(Qorm::GroupUsers)} << Database::Util::Unchanged << false
                                  << false;
    // A statement is sent, but the row already holds the value. This and the id without a row
    // further down both change nothing on the server, yet the first must end as Unchanged and the
    // second as UpdateFailed.
    QTest::newRow("same value") << 1 << QList<int> {int(Qorm::UserAndGroupEmail)} << Database::Util::Unchanged << true
                                << false;
    QTest::newRow("id 0") << 0 << QList<int> {int(Qorm::UserAndGroupEmail)} << Database::Util::UpdateFailed << false
                          << true;
    QTest::newRow("negative id") << -3 << QList<int> {int(Qorm::UserAndGroupEmail)} << Database::Util::UpdateFailed
                                 << false << true;
    QTest::newRow("id without row") << 2 << QList<int> {int(Qorm::UserAndGroupEmail)} << Database::Util::UpdateFailed
                                    << true << true;
    // An empty name is refused before a statement is sent, so the stored name stays.
    QTest::newRow("empty name") << 1 << QList<int> {int(Qorm::UserAndGroupName)} << Database::Util::UpdateFailed
                                << false << true;
}

// Reads a stored group, bends its id or name as the data row asks and updates it. A warning is
// expected exactly when the update fails.
void TestUserGroups::updateResults()
{
    QFETCH(int, id);
    QFETCH(QList<int>, dirty);
    QFETCH(Database::Util::UpdateResult, result);
    QFETCH(bool, sends);
    QFETCH(bool, marksKept);
    DirectConnection direct;
    const int news = addGroup(direct, {QStringLiteral("news")});
    Qorm::UserGroupData group = UserGroup::get(news, false);
    // The data rows cannot know the real id. So 1 keeps the id that was read, 2 becomes that id
    // plus 100, where no row lies, and 0 and -3 are used as they are.
    if (id != 1)
        group.setDatabaseID(id == 2 ? news + 100 : id);
    if (dirty.contains(int(Qorm::UserAndGroupName)))
        group.setGroupName(QString());
    // Marks the fields without changing their values, which is how the "same value" row comes to
    // send a value that the server already has.
    for (const int field : dirty)
        group.markDirty(field);

    Recorder recorder;
    QCOMPARE(UserGroup::update(group), result);
    QCOMPARE(!recorder.statements().isEmpty(), sends);
    QCOMPARE(group.isDirty(), marksKept);
    QCOMPARE(!recorder.warnings().isEmpty(), result == Database::Util::UpdateFailed);
    QCOMPARE(
        direct.value(QStringLiteral("SELECT groupname FROM admin.user_groups WHERE group_id=?"), {news}).toString(),
        QStringLiteral("news"));
}

// The server refuses the update, and the mark on the description must survive, so that a later
// update() still knows what is to be written.
void TestUserGroups::failedUpdateKeepsMarks()
{
    DirectConnection direct;
    const int news = addGroup(direct, {QStringLiteral("news")});
    Qorm::UserGroupData group = UserGroup::get(news, false);
    group.setDescription(QStringLiteral("changed"));
    // Declared after direct and so destroyed before it: dropping the trigger needs that connection
    // still open.
    DatabaseTest::FailureInjector failing(direct, gGroups, DatabaseTest::FailureInjector::Event::Update);
    QVERIFY2(failing.isValid(), qPrintable(failing.error()));
    QCOMPARE(UserGroup::update(group), Database::Util::UpdateFailed);
    QVERIFY(group.isDirty(Qorm::GroupDescription));
    QCOMPARE(
        direct.value(QStringLiteral("SELECT description FROM admin.user_groups WHERE group_id=?"), {news}).toString(),
        QStringLiteral("about news"));
}

// Removing a group touches its own row alone. The membership of "ann" is still in the link table
// afterwards, so a caller who wants the links gone has to remove them separately.
void TestUserGroups::remove()
{
    DirectConnection direct;
    const int news = addGroup(direct, {QStringLiteral("news")});
    const int sport = addGroup(direct, {QStringLiteral("sport")});
    QVERIFY(link(direct, news, addUser(direct, QStringLiteral("ann"))));

    QVERIFY(UserGroup::remove(news));
    QCOMPARE(direct.count(gGroups + QStringLiteral(" WHERE group_id=?"), {news}), 0);
    QCOMPARE(direct.count(gGroups + QStringLiteral(" WHERE group_id=?"), {sport}), 1);
    QCOMPARE(direct.count(gLinks), 1);
    // A second removal finds no row and still succeeds, since the group is gone as asked. An id of
    // 0 or below, in contrast, is an error and sends nothing.
    QVERIFY(UserGroup::remove(news));

    for (const int id : {0, -1}) {
        Recorder recorder;
        QVERIFY(!UserGroup::remove(id));
        QVERIFY(recorder.warned(QStringLiteral("Group does not have an id")));
        QCOMPARE(recorder.statements(), QStringList());
    }
    // From here on the server refuses deletes from the group table, so the removal of the
    // remaining group must report failure and leave its row in place.
    DatabaseTest::FailureInjector failing(direct, gGroups, DatabaseTest::FailureInjector::Event::Delete);
    QVERIFY2(failing.isValid(), qPrintable(failing.error()));
    Recorder recorder;
    QVERIFY(!UserGroup::remove(sport));
    QVERIFY(recorder.warned(QStringLiteral("SQL::Group:remove failed to remove group from admin database")));
    QCOMPARE(direct.count(gGroups), 1);
}

// Asks for one fact at a time, by name or by id. What does not exist is answered with -1 for an
// id, an empty text for a name and false for a yes-or-no question.
void TestUserGroups::singleQuestions()
{
    DirectConnection direct;
    const int news = addGroup(direct, {QStringLiteral("news"), 1, 1});
    const int sport = addGroup(direct, {QStringLiteral("sport"), 2, 2});
    QCOMPARE(UserGroup::groupID(QStringLiteral("news")), news);
    QCOMPARE(UserGroup::groupID(QStringLiteral("nobody")), -1);
    // The trailing space must keep the name from matching, as it does when a whole group is read.
    QCOMPARE(UserGroup::groupID(QStringLiteral("news ")), -1);
    QCOMPARE(UserGroup::groupName(sport), QStringLiteral("sport"));
    QCOMPARE(UserGroup::groupName(news + sport), QString());
    QVERIFY(UserGroup::groupExists(QStringLiteral("news")));
    QVERIFY(!UserGroup::groupExists(QStringLiteral("weather")));
    // True only for the stored value 1.
    QVERIFY(UserGroup::isSuspended(QStringLiteral("news")));
    QVERIFY(!UserGroup::isSuspended(QStringLiteral("sport")));
    QVERIFY(!UserGroup::isSuspended(QStringLiteral("weather")));
    QVERIFY(UserGroup::isAdministrator(QStringLiteral("news")));
    QVERIFY(!UserGroup::isAdministrator(QStringLiteral("sport")));
    QVERIFY(UserGroup::isAdministrator(news));
    QVERIFY(!UserGroup::isAdministrator(sport));
    QVERIFY(!UserGroup::isAdministrator(news + sport));
}

// The three groups differ so that each filter leaves out another one: "sport" is enabled but not
// active, "archive" is active but not enabled, and "news" is both. Mixing up the two columns would
// swap "sport" and "archive" in the results.
void TestUserGroups::lists()
{
    DirectConnection direct;
    QMap<QString, int> ids;
    ids.insert(QStringLiteral("news"), addGroup(direct, {QStringLiteral("news"), 0, 0, 1, 1}));
    ids.insert(QStringLiteral("sport"), addGroup(direct, {QStringLiteral("sport"), 0, 0, 0, 1}));
    ids.insert(QStringLiteral("archive"), addGroup(direct, {QStringLiteral("archive"), 0, 0, 1, 0}));
    // Turns the expected names into the ids the server gave them, in ascending order, to match the
    // sorted answer.
    const auto idsOf = [&ids](const QStringList &names) {
        QList<int> result;
        for (const QString &name : names)
            result << ids.value(name);
        return sorted(result);
    };
    QCOMPARE(sorted(UserGroup::allGroupNames()), (QStringList {"archive", "news", "sport"}));
    QCOMPARE(sorted(UserGroup::allGroupIDs()), idsOf({"archive", "news", "sport"}));
    QCOMPARE(sorted(UserGroup::allActiveGroupNames()), (QStringList {"archive", "news"}));
    QCOMPARE(sorted(UserGroup::allActiveGroupIDs()), idsOf({"archive", "news"}));
    QCOMPARE(sorted(UserGroup::allEnabledGroupNames()), (QStringList {"news", "sport"}));
    QCOMPARE(sorted(UserGroup::allEnabledGroupIDs()), idsOf({"news", "sport"}));
}

// Reads the memberships from both sides, the users of a group and the groups of a user, as ids and
// as names.
void TestUserGroups::membersAndGroupsOfUsers()
{
    DirectConnection direct;
    const int news = addGroup(direct, {QStringLiteral("news")});
    // The last number makes the group disabled. It is what the second argument of the calls for a
    // user decides on: with true, ann's groups are "news" alone, with false "archive" is among
    // them.
    const int archive = addGroup(direct, {QStringLiteral("archive"), 0, 0, 1, 0});
    const int empty = addGroup(direct, {QStringLiteral("empty")});
    const int ann = addUser(direct, QStringLiteral("ann"));
    const int bob = addUser(direct, QStringLiteral("bob"));
    QVERIFY(link(direct, news, ann));
    QVERIFY(link(direct, news, bob));
    QVERIFY(link(direct, archive, ann));

    QCOMPARE(sorted(UserGroup::groupUsers(news)), sorted({ann, bob}));
    QVERIFY(UserGroup::groupUsers(empty).isEmpty());
    QCOMPARE(sorted(UserGroup::allUserNamesForGroup(news)), (QStringList {"ann", "bob"}));
    QCOMPARE(UserGroup::allUserNamesForGroup(QStringLiteral("archive")), QStringList {"ann"});
    // An unknown group name gives an empty list, just as a group without members does.
    QVERIFY(UserGroup::allUserNamesForGroup(QStringLiteral("weather")).isEmpty());
    QCOMPARE(sorted(UserGroup::allGroupsForUser(ann, false)), sorted({news, archive}));
    QCOMPARE(UserGroup::allGroupsForUser(ann, true), QList<int> {news});
    QCOMPARE(sorted(UserGroup::allGroupNamesForUser(ann, false)), (QStringList {"archive", "news"}));
    QCOMPARE(UserGroup::allGroupNamesForUser(ann, true), QStringList {"news"});
    QCOMPARE(UserGroup::allGroupNamesForUser(bob, true), QStringList {"news"});
}

void TestUserGroups::idListFromNames()
{
    DirectConnection direct;
    const int ann = addUser(direct, QStringLiteral("ann"));
    const int bob = addUser(direct, QStringLiteral("bob"));
    // The result follows the order of the names, keeps repetitions and leaves out unknown names.
    // With ann as 1 and bob as 2 it is 2, 1, 2. The list can therefore be shorter than its input,
    // and positions need not match.
    QCOMPARE(UserGroup::idListFromNames({"bob", "nobody", "ann", "bob"}), (QList<int> {bob, ann, bob}));
    QVERIFY(UserGroup::idListFromNames({}).isEmpty());
}

// Splits given users by membership. OutOfGroup keeps those who are not in the group: ann is a
// member and falls out, and bob, given twice, appears once because the result is a set.
void TestUserGroups::setFromGroup()
{
    DirectConnection direct;
    const int news = addGroup(direct, {QStringLiteral("news")});
    const int ann = addUser(direct, QStringLiteral("ann"));
    const int bob = addUser(direct, QStringLiteral("bob"));
    QVERIFY(link(direct, news, ann));
    QCOMPARE(UserGroup::setFromGroup(news, {ann, bob, bob}, UserGroup::OutOfGroup), QSet<int> {bob});

    Recorder recorder;
    // The cast makes a value that the method does not know as a choice. It has to warn and return
    // nothing instead of treating it as one of the two.
    QVERIFY(UserGroup::setFromGroup(news, {bob}, UserGroup::InOrOutOfGroup(0)).isEmpty());
    QVERIFY(recorder.warned(QStringLiteral("SQL::Group setFromGroup unknown includeType")));
}

// Adding is all or nothing. In the rows where one id is bad, bob is valid and still must not
// become a member.
void TestUserGroups::addUsersByID_data()
{
    // Users ann, bob, cem; ann is a member already. "nobody" stands for an id without a user,
    // "zero" for 0.
    QTest::addColumn<QStringList>("given");
    QTest::addColumn<bool>("groupExists");
    QTest::addColumn<bool>("result");
    QTest::addColumn<QStringList>("after");
    QTest::addColumn<bool>("sends");
    QTest::newRow("new members") << QStringList {"bob", "cem"} << true << true << QStringList {"ann", "bob", "cem"}
                                 << true;
    // A repeated id and an existing member are no errors: the call succeeds and each user ends up
    // in the group once.
    QTest::newRow("repeated and a member")
        << QStringList {"bob", "ann", "bob"} << true << true << QStringList {"ann", "bob"} << true;
    QTest::newRow("members only") << QStringList {"ann"} << true << true << QStringList {"ann"} << true;
    QTest::newRow("empty list") << QStringList() << true << true << QStringList {"ann"} << false;
    QTest::newRow("a user without row") << QStringList {"bob", "nobody"} << true << false << QStringList {"ann"}
                                        << true;
    // An id of 0 is found out before a statement is sent, whereas an id that merely lacks a user
    // needs the server to tell.
    QTest::newRow("id 0") << QStringList {"bob", "zero"} << true << false << QStringList {"ann"} << false;
    QTest::newRow("group without row") << QStringList {"bob"} << false << false << QStringList {"ann"} << true;
}

// Translates the names of the data row into ids, adds them and compares the group's members and
// the total of links with what is expected.
void TestUserGroups::addUsersByID()
{
    QFETCH(QStringList, given);
    QFETCH(bool, groupExists);
    QFETCH(bool, result);
    QFETCH(QStringList, after);
    QFETCH(bool, sends);
    DirectConnection direct;
    const int news = addGroup(direct, {QStringLiteral("news")});
    QMap<QString, int> ids;
    for (const QString &name : {QStringLiteral("ann"), QStringLiteral("bob"), QStringLiteral("cem")})
        ids.insert(name, addUser(direct, name));
    // cem was inserted last and so has the highest id; ten more is an id that no user has yet.
    ids.insert(QStringLiteral("nobody"), ids.value(QStringLiteral("cem")) + 10);
    ids.insert(QStringLiteral("zero"), 0);
    QVERIFY(link(direct, news, ids.value(QStringLiteral("ann"))));
    QList<int> userIds;
    for (const QString &name : given)
        userIds << ids.value(name);

    Recorder recorder;
    QCOMPARE(UserGroup::addUsersByID(groupExists ? news : news + 10, userIds), result);
    QCOMPARE(!recorder.statements().isEmpty(), sends);
    // Success must be silent and failure must warn, so the two conditions are compared as
    // opposites.
    QCOMPARE(!recorder.warnings().isEmpty(), !result);
    QList<int> expected;
    for (const QString &name : after)
        expected << ids.value(name);
    QCOMPARE(members(direct, news), sorted(expected));
    // Counts the links of all groups, so that rows written for the group id that does not exist
    // would be noticed as well.
    QCOMPARE(direct.count(gLinks), after.size());
}

// Checks that the statements of one call stand or fall together: the refusal comes when earlier
// users may already have been sent, and none of them may stay.
void TestUserGroups::addUsersFailingHalfWayWritesNothing()
{
    // More users than one statement takes, the last refused by the server.
    DirectConnection direct;
    const int news = addGroup(direct, {QStringLiteral("news")});
    QStringList rows;
    // Builds the list ('user-0') to ('user-1000') for a single insert, which spares a thousand
    // round trips.
    for (int i = 0; i < 1001; ++i)
        rows << QStringLiteral("('user-%1')").arg(i);
    QVERIFY2(direct.exec(QStringLiteral("INSERT INTO admin.users (username) VALUES ") + rows.join(QLatin1Char(','))),
        qPrintable(direct.lastError()));
    QList<int> ids;
    for (int i = 0; i < 1001; ++i)
        ids << SQL::User::userID(QStringLiteral("user-%1").arg(i));
    // The ids come from the program's own lookup. A -1 among them would be a user that was not
    // found, and would make the later refusal happen for the wrong reason.
    QVERIFY(!ids.contains(-1));

    {
        // The trigger refuses just the row of the last id, so the thousand before it are
        // acceptable to the server. That the count is still 0 shows that they were taken back.
        DatabaseTest::FailureInjector failing(
            direct, gLinks, DatabaseTest::FailureInjector::Event::Insert, QStringLiteral("user_id"), ids.last());
        QVERIFY2(failing.isValid(), qPrintable(failing.error()));
        Recorder recorder;
        QVERIFY(!UserGroup::addUsersByID(news, ids));
        QVERIFY(recorder.warned(QStringLiteral("Failed to insert users to groups table")));
        QCOMPARE(direct.count(gLinks), 0);
    }
    // The block has ended and the trigger is dropped. The same call now succeeds, which proves
    // that the refusal and not the list made it fail.
    QVERIFY(UserGroup::addUsersByID(news, ids));
    QCOMPARE(direct.count(gLinks), 1001);
}

// Adding and removing by name treat an unknown name differently. Adding refuses the whole list, so
// ann does not become a member; removing passes over it, as someone unknown is no member anyway.
void TestUserGroups::addUsersByName()
{
    DirectConnection direct;
    const int news = addGroup(direct, {QStringLiteral("news")});
    const int ann = addUser(direct, QStringLiteral("ann"));
    const int bob = addUser(direct, QStringLiteral("bob"));
    {
        Recorder recorder;
        QVERIFY(!UserGroup::addUsersByName(news, {"ann", "nobody"}));
        // The warning has to contain the name that was not found.
        QVERIFY(recorder.warned(QStringLiteral("nobody")));
        QCOMPARE(direct.count(gLinks), 0);
    }
    QVERIFY(UserGroup::addUsersByName(news, {"bob", "ann"}));
    QCOMPARE(members(direct, news), sorted({ann, bob}));
    QVERIFY(UserGroup::removeUsersByName(news, {"ann", "nobody"}));
    QCOMPARE(members(direct, news), QList<int> {bob});
}

// The number 1 stands for the group "news", whose real id is not known here, while 0 is used as it
// is. Users who are no members do not make a removal fail, as the wanted state is reached either
// way.
void TestUserGroups::removeUsersByID_data()
{
    // ann and bob are members of news, ann also of sport; cem is no member.
    QTest::addColumn<int>("group");
    QTest::addColumn<QStringList>("given");
    QTest::addColumn<bool>("result");
    QTest::addColumn<QStringList>("after");
    QTest::addColumn<bool>("sends");
    QTest::newRow("one member") << 1 << QStringList {"ann"} << true << QStringList {"bob"} << true;
    QTest::newRow("members and others") << 1 << QStringList {"cem", "bob", "ann", "bob"} << true << QStringList()
                                        << true;
    QTest::newRow("no members") << 1 << QStringList {"cem"} << true << QStringList {"ann", "bob"} << true;
    // With nobody to remove the call succeeds without asking the server.
    QTest::newRow("empty list") << 1 << QStringList() << true << QStringList {"ann", "bob"} << false;
    QTest::newRow("group id 0") << 0 << QStringList {"ann"} << false << QStringList {"ann", "bob"} << false;
}

// Removes the given users from one group and then looks at both groups, so that a removal reaching
// too far is noticed.
void TestUserGroups::removeUsersByID()
{
    QFETCH(int, group);
    QFETCH(QStringList, given);
    QFETCH(bool, result);
    QFETCH(QStringList, after);
    QFETCH(bool, sends);
    DirectConnection direct;
    const int news = addGroup(direct, {QStringLiteral("news")});
    const int sport = addGroup(direct, {QStringLiteral("sport")});
    QMap<QString, int> ids;
    for (const QString &name : {QStringLiteral("ann"), QStringLiteral("bob"), QStringLiteral("cem")})
        ids.insert(name, addUser(direct, name));
    QVERIFY(link(direct, news, ids.value(QStringLiteral("ann"))));
    QVERIFY(link(direct, news, ids.value(QStringLiteral("bob"))));
    QVERIFY(link(direct, sport, ids.value(QStringLiteral("ann"))));
    QList<int> userIds;
    for (const QString &name : given)
        userIds << ids.value(name);

    Recorder recorder;
    QCOMPARE(UserGroup::removeUsersByID(group == 1 ? news : group, userIds), result);
    QCOMPARE(!recorder.statements().isEmpty(), sends);
    QCOMPARE(!recorder.warnings().isEmpty(), !result);
    QList<int> expected;
    for (const QString &name : after)
        expected << ids.value(name);
    QCOMPARE(members(direct, news), sorted(expected));
    // ann is in both groups. Her place in "sport" must remain, which it would not if the delete
    // went by user id without the group.
    QCOMPARE(members(direct, sport), QList<int> {ids.value(QStringLiteral("ann"))});
}

// The server refuses the delete; the call has to return false, warn and leave ann a member.
void TestUserGroups::failedRemoveKeepsMembers()
{
    DirectConnection direct;
    const int news = addGroup(direct, {QStringLiteral("news")});
    const int ann = addUser(direct, QStringLiteral("ann"));
    QVERIFY(link(direct, news, ann));
    DatabaseTest::FailureInjector failing(direct, gLinks, DatabaseTest::FailureInjector::Event::Delete);
    QVERIFY2(failing.isValid(), qPrintable(failing.error()));
    Recorder recorder;
    QVERIFY(!UserGroup::removeUsersByID(news, {ann}));
    QVERIFY(recorder.warned(QStringLiteral("Failed to remove users from groups table")));
    QCOMPARE(members(direct, news), QList<int> {ann});
}

// Asks for rights by group name. An ordinary group has what its columns say: "news" was stored
// with AppZuredi, so AppIngest is denied.
void TestUserGroups::rightsOfNamedGroup()
{
    DirectConnection direct;
    addGroup(direct, {QStringLiteral("news")});
    addGroup(direct, {QStringLiteral("admins"), 0, 1});
    QVERIFY(UserGroup::hasFeature(QStringLiteral("news"), Qorm::FeatureDeleteOwnFiles));
    QVERIFY(UserGroup::hasApp(QStringLiteral("news"), Qorm::AppZuredi));
    QVERIFY(!UserGroup::hasApp(QStringLiteral("news"), Qorm::AppIngest));
    // This group was stored with the same applications and features as "news". It gets
    // AppAutomation and FeatureUpload through its administrator flag alone.
    QVERIFY(UserGroup::hasApp(QStringLiteral("admins"), Qorm::AppAutomation));
    QVERIFY(UserGroup::hasFeature(QStringLiteral("admins"), Qorm::FeatureUpload));
    // A group that does not exist has no rights, and even the question for FeatureNone is answered
    // with false.
    QVERIFY(!UserGroup::hasFeature(QStringLiteral("weather"), Qorm::FeatureNone));
}

// Supplies a main() with a QCoreApplication, so the test runs without a display. The moc output is
// included below because the class with Q_OBJECT is declared in this source file and not in a
// header.
QTEST_GUILESS_MAIN(TestUserGroups)
#include "tst_user_groups.moc"
