// The project helpers: owners and projects by name and id, item counts and visibility, read
// from the user and project tables.
#include "DatabaseTestSupport.h"
#include "TestFixtures.h"

#include "database/core/Connection.h"
#include "model/projects/Projects.h"
#include "model/users/User.h"

#include <QtTest>

using Database::Connection;
using DatabaseTest::DirectConnection;
using DatabaseTest::StatementLog;
namespace Projects = Qorm::Projects;

// QtTest calls init() before each test function and again before each data row, so every case
// starts from the same two users and no projects or links. The helpers under test go through the
// shared Connection, while DirectConnection sets up rows and checks the tables without using those
// helpers.
class TestProjects : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanupTestCase();

    void ownersByNameAndId_data();
    void ownersByNameAndId();
    void ownerOfNoIdRunsNoQuery();
    void idFromProjectNeverInserts();
    void projectFromId();
    void itemsInProject_data();
    void itemsInProject();
    void visibilityToTheCurrentUser_data();
    void visibilityToTheCurrentUser();

private:
    DatabaseTest::Environment m_environment;
    TestFixtures::ServerInfo m_server;
    // The user_id of 'ann', read again in init() because the insert leaves the id to the server.
    int m_ann = -1;
};

void TestProjects::initTestCase()
{
    QVERIFY(m_environment.isValid());
    m_server = TestFixtures::mariadb();
    // A failure here makes QtTest skip all the test functions, and the reason text tells why no
    // server was available.
    QVERIFY2(m_server.valid, qPrintable(m_server.reason));
}

void TestProjects::init()
{
    QVERIFY(DatabaseTest::useFixtureServer());
    QVERIFY(Connection::instance()->openIfNecessary());
    DirectConnection direct;
    // Emptying comes before the insert because later checks rely on exact totals, such as 2 users
    // or 0 projects.
    QVERIFY(direct.empty({QStringLiteral("admin.users"), QStringLiteral("qorm_bins.projects"),
        QStringLiteral("qorm_bins.link_project_items")}));
    // The doubled quote is SQL escaping; the stored name is O'Neil.
    QVERIFY(direct.exec(QStringLiteral("INSERT INTO admin.users ( username ) VALUES( 'ann' ), ( 'O''Neil' )")));
    m_ann = direct.value(QStringLiteral("SELECT user_id FROM admin.users WHERE username='ann'")).toInt();
}

void TestProjects::cleanupTestCase()
{
    // This also runs when initTestCase() failed, and then init() has never opened the connection.
    if (Connection::haveInstance())
        Connection::remove();
}

void TestProjects::ownersByNameAndId_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("known");
    QTest::newRow("known") << "ann" << true;
    QTest::newRow("quote in the name") << "O'Neil" << true;
    QTest::newRow("unknown") << "zed" << false;
    // Owner names are case-sensitive: ANN must not find the row for ann.
    QTest::newRow("other case") << "ANN" << false;
    // Pasted unescaped into a quoted literal, this text would end the literal and add a condition
    // true for every row, so an id above 0 would come back instead of -1.
    QTest::newRow("injection") << "x' OR '1'='1" << false;
}

void TestProjects::ownersByNameAndId()
{
    QFETCH(QString, name);
    QFETCH(bool, known);
    const int id = Projects::idFromOwner(name);
    QCOMPARE(id > 0, known);
    if (!known)
        QCOMPARE(id, -1);
    // Despite its name, this call creates no row for an unknown owner. For zed it returns the name
    // with id -1, and the final count must still be the 2 users from init().
    const Qorm::OwnerData owner = Projects::getOrCreateOwner(name);
    QCOMPARE(owner.name(), name);
    QCOMPARE(owner.ownerID(), id);
    if (known)
        QCOMPARE(Projects::ownerFromID(id), name);
    DirectConnection direct;
    QCOMPARE(direct.count(QStringLiteral("admin.users")), 2);
}

void TestProjects::ownerOfNoIdRunsNoQuery()
{
    // The log has to be checked before the last lookup, which uses a plausible id and may run a
    // statement. An id of -1 must be answered with a null string and no SQL at all.
    StatementLog log;
    QVERIFY(Projects::ownerFromID(-1).isNull());
    QVERIFY(log.statements().isEmpty());
    // Adding 1000 goes well past the ids of the two users just inserted, so no row can match.
    QVERIFY(Projects::ownerFromID(m_ann + 1000).isEmpty());
}

// Looks up a missing name both in an empty table and beside another project. The counts, 0 and
// then 1, show that a miss returns -1 and leaves the table as it was.
void TestProjects::idFromProjectNeverInserts()
{
    QCOMPARE(Projects::idFromProject(QStringLiteral("Not made here")), -1);
    DirectConnection direct;
    QCOMPARE(direct.count(QStringLiteral("qorm_bins.projects")), 0);
    QVERIFY(direct.exec(QStringLiteral("INSERT INTO qorm_bins.projects ( name ) VALUES( 'Evening News' )")));
    const int id = direct.value(QStringLiteral("SELECT project_id FROM qorm_bins.projects")).toInt();
    QCOMPARE(Projects::idFromProject(QStringLiteral("Evening News")), id);
    QCOMPARE(Projects::idFromProject(QStringLiteral("Not made here")), -1);
    QCOMPARE(direct.count(QStringLiteral("qorm_bins.projects")), 1);
}

void TestProjects::projectFromId()
{
    DirectConnection direct;
    QVERIFY(direct.exec(QStringLiteral("INSERT INTO qorm_bins.projects ( name ) VALUES( 'Morning Show' )")));
    const int id = direct.value(QStringLiteral("SELECT project_id FROM qorm_bins.projects")).toInt();
    QCOMPARE(Projects::projectFromID(id), QStringLiteral("Morning Show"));
    // An id without a row gives an empty name, and so does 0.
    QVERIFY(Projects::projectFromID(id + 1000).isEmpty());
    QVERIFY(Projects::projectFromID(0).isEmpty());
}

void TestProjects::itemsInProject_data()
{
    QTest::addColumn<int>("project");
    QTest::addColumn<int>("expected");
    // How many SQL statements the call may run. A result of 0 means the table was asked and held
    // no entries, as for project 22, while -1 means the id was refused before any query.
    QTest::addColumn<int>("statements");
    QTest::newRow("three entries") << 21 << 3 << 1;
    QTest::newRow("no entries") << 22 << 0 << 1;
    QTest::newRow("id zero") << 0 << -1 << 0;
    QTest::newRow("id minus one") << -1 << -1 << 0;
}

void TestProjects::itemsInProject()
{
    QFETCH(int, project);
    QFETCH(int, expected);
    QFETCH(int, statements);
    DirectConnection direct;
    // Project 21 has three rows, one with a NULL sequence_id that must still count; counting
    // non-null sequence ids would give 2. The row for 23 catches a missing project filter, which
    // would give 4. No project rows exist, so the count has to come from the link table.
    QVERIFY(direct.exec(QStringLiteral("INSERT INTO qorm_bins.link_project_items ( project_id, sequence_id ) VALUES "
                                       "( 21, 1 ), ( 21, NULL ), ( 21, 3 ), ( 23, 1 )")));
    // Started after the insert, so that the setup statement cannot be part of the count.
    StatementLog log;
    QCOMPARE(Projects::itemsInProject(Qorm::ProjectData(QStringLiteral("p"), project)), expected);
    QCOMPARE(log.statements().size(), statements);
}

void TestProjects::visibilityToTheCurrentUser_data()
{
    QTest::addColumn<QString>("current");
    QTest::addColumn<bool>("isPublic");
    QTest::addColumn<QString>("owner");
    QTest::addColumn<QStringList>("members");
    QTest::addColumn<bool>("visible");
    QTest::newRow("public, anyone") << "zed" << true << "ann" << QStringList() << true;
    QTest::newRow("public, nobody logged in") << "" << true << "ann" << QStringList() << true;
    QTest::newRow("owner") << "ann" << false << "ann" << QStringList() << true;
    QTest::newRow("member") << "bob" << false << "ann" << QStringList {"bob"} << true;
    // Same private project as the member row; only the current user differs, so membership alone
    // decides the result.
    QTest::newRow("stranger") << "zed" << false << "ann" << QStringList {"bob"} << false;
}

void TestProjects::visibilityToTheCurrentUser()
{
    QFETCH(QString, current);
    QFETCH(bool, isPublic);
    QFETCH(QString, owner);
    QFETCH(QStringList, members);
    QFETCH(bool, visible);
    // The current user is shared state that outlives the row, so each row sets it before asking
    // and clears it at the end.
    User::current().setUserName(current);
    Qorm::ProjectData project(QStringLiteral("p"), 5);
    project.setPublic(isPublic);
    project.setOwner(owner);
    project.setMembers(members);
    QCOMPARE(Projects::projectIsVisibleToCurrentUser(project), visible);
    User::current().setUserName(QString());
}

QTEST_GUILESS_MAIN(TestProjects)
#include "tst_projects.moc"
