// The folders of projects read and written directly: creation and its refusals, updates, moves
// within a project and to another with the subtree, its entries and their project clips, moves
// that would make a loop, a failing step in the middle of a move, and the lookups by id, UUID,
// name and path.
#include "DatabaseTestSupport.h"
#include "MessageCapture.h"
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

// The macro specialises a Qt template, so it has to stand at global scope, before the anonymous
// namespace opens.
Q_DECLARE_METATYPE(Database::Util::UpdateResult)

namespace {

// Table names carry their schema because two schemas are in use. The direct connection takes them
// as plain text, so a test can append a condition, as in gItems + " WHERE project_id=?".
const QString gProjects = QStringLiteral("qorm_bins.projects");
const QString gFolders = QStringLiteral("qorm_bins.user_folders");
const QString gItems = QStringLiteral("qorm_bins.link_project_items");
const QString gClips = QStringLiteral("qorm_bins.project_clips");
const QString gVendor = QStringLiteral("velmorant.vendor_data");
const QString gFolderVendor = QStringLiteral("qorm_bins.link_user_folders_vendor_data");

using Recorder = DatabaseTest::StatementLog;

// Inserts a project with a fixed old last_modified_date, so that a later stamp by the code under
// test shows up as a changed date. The id is looked up by name, so the names used within one test
// have to differ. Gives -1 when the insert fails.
int addProjectRow(DirectConnection &direct, const QString &name)
{
    if (!direct.exec(QStringLiteral("INSERT INTO qorm_bins.projects (name, project_uuid, last_modified_date) VALUES "
                                    "(?, ?, '2024-05-01 10:00:00')"),
            {name, uuidToStrippedString(createRandomUuid())}))
        return -1;
    return direct.value(QStringLiteral("SELECT project_id FROM qorm_bins.projects WHERE name=?"), {name}).toInt();
}

// A folder row behind the program's back; parent -1 for the top.
int addFolderRow(DirectConnection &direct, int project, int parent, const QString &name)
{
    // A top-level folder is stored with a NULL parent_id, not with -1. QVariant(QVariant::Int) is
    // a null variant of type int and binds as NULL.
    if (!direct.exec(QStringLiteral("INSERT INTO qorm_bins.user_folders (project_id, name, parent_id, folder_uuid) "
                                    "VALUES (?, ?, ?, ?)"),
            {project, name, parent > 0 ? QVariant(parent) : QVariant(QVariant::Int),
                uuidToStrippedString(createRandomUuid())}))
        return -1;
    // The highest folder_id is taken as the row just inserted. That relies on ids growing and on
    // nobody else adding folders in between.
    return direct.value(QStringLiteral("SELECT MAX(folder_id) FROM qorm_bins.user_folders")).toInt();
}

// An entry refers either to a project clip or to a file, never to both: with projectClip 501 the
// last two columns become (501, NULL), with the default they become (NULL, 7).
bool addEntry(DirectConnection &direct, int project, int folder, int projectClip = -1)
{
    return direct.exec(QStringLiteral("INSERT INTO qorm_bins.link_project_items (project_id, folder_id, "
                                      "project_clip_id, file_id) VALUES (?, ?, ?, ?)"),
        {project, folder, projectClip > 0 ? QVariant(projectClip) : QVariant(QVariant::Int),
            projectClip > 0 ? QVariant(QVariant::Int) : QVariant(7)});
}

// Every row that a move may touch, for comparing before and after.
QString snapshot(DirectConnection &direct)
{
    // GROUP_CONCAT over an empty table gives NULL, which becomes an empty string here. The
    // separators are still added, so the four sections stay at fixed positions: 0 folders, 1
    // entries, 2 project clips, 3 projects. Tests pick sections out by these numbers.
    const auto rows = [&direct](const QString &text) { return direct.value(text).toString(); };
    // CONCAT_WS leaves out NULL arguments together with their separator, so IFNULL keeps the
    // number of fields constant. A top folder with id 1 in project 1 reads "1:1:-:A". JSON data,
    // UUID and sync method are not part of the text, so a test that cares about them must query
    // them itself.
    return rows(QStringLiteral("SELECT GROUP_CONCAT(CONCAT_WS(':', folder_id, project_id, IFNULL(parent_id, '-'), "
                               "name) ORDER BY folder_id SEPARATOR ' ') FROM qorm_bins.user_folders"))
        + QStringLiteral(" | ")
        + rows(QStringLiteral("SELECT GROUP_CONCAT(CONCAT_WS(':', project_id, IFNULL(folder_id, '-'), "
                              "IFNULL(project_clip_id, '-')) ORDER BY 1 SEPARATOR ' ') FROM "
                              "qorm_bins.link_project_items"))
        + QStringLiteral(" | ")
        + rows(QStringLiteral("SELECT GROUP_CONCAT(CONCAT_WS(':', project_clip_id, project_id) ORDER BY 1 SEPARATOR "
                              "' ') FROM qorm_bins.project_clips"))
        + QStringLiteral(" | ")
        + rows(QStringLiteral("SELECT GROUP_CONCAT(CONCAT_WS(':', project_id, last_modified_date) ORDER BY 1 "
                              "SEPARATOR ' ') FROM qorm_bins.projects"));
}

// Two projects; in the first, A at the top with B and C inside it and D at the top; entries in
// A (two), B (two, one of them project clip 501) and C (one); D holds one entry of its own.
struct Tree
{
    int first = -1;
    int second = -1;
    int a = -1;
    int b = -1;
    int c = -1;
    int d = -1;
    // Stays -1 unless makeTree is asked for the extra level; B1 then lies inside B, two levels
    // below A.
    int grandchild = -1;
};

// Fills the tables with the layout described at Tree and writes the new ids into it. Parents are
// inserted before their children, because each child row needs the id of its parent. The caller
// has to check the result, since later steps would otherwise work with ids of -1.
bool makeTree(DirectConnection &direct, Tree &tree, bool withGrandchild = false)
{
    tree.first = addProjectRow(direct, QStringLiteral("first"));
    tree.second = addProjectRow(direct, QStringLiteral("second"));
    tree.a = addFolderRow(direct, tree.first, -1, QStringLiteral("A"));
    tree.b = addFolderRow(direct, tree.first, tree.a, QStringLiteral("B"));
    tree.c = addFolderRow(direct, tree.first, tree.a, QStringLiteral("C"));
    tree.d = addFolderRow(direct, tree.first, -1, QStringLiteral("D"));
    if (withGrandchild)
        tree.grandchild = addFolderRow(direct, tree.first, tree.b, QStringLiteral("B1"));
    // Both clips start in the first project. 501 gets its entry in B and 502 in D, so moving A
    // with its subtree must take 501 along and leave 502 behind.
    if (!direct.exec(
            QStringLiteral("INSERT INTO qorm_bins.project_clips (project_clip_id, project_id) VALUES (501, ?), "
                           "(502, ?)"),
            {tree.first, tree.first}))
        return false;
    // The chain stops at the first insert that fails. The entries per folder come to A 2, B 2, C 1
    // and D 1, which is where the counts of 5 moved entries (2 + 2 + 1) in the move tests come
    // from.
    const bool entries = addEntry(direct, tree.first, tree.a) && addEntry(direct, tree.first, tree.a)
        && addEntry(direct, tree.first, tree.b, 501) && addEntry(direct, tree.first, tree.b)
        && addEntry(direct, tree.first, tree.c) && addEntry(direct, tree.first, tree.d, 502);
    return entries && tree.first > 0 && tree.second > 0 && tree.a > 0 && tree.b > 0 && tree.c > 0 && tree.d > 0;
}

// Builds the argument for moveFolder: the folder as stored, but with the wanted project and parent
// set on the object. Nothing is written here; the row keeps its old place until moveFolder runs.
Qorm::FolderData folderAt(int id, int project, int parent)
{
    Qorm::FolderData folder = Projects::getFolder(id);
    folder.setProjectID(project);
    folder.setParentFolderID(parent);
    return folder;
}

} // namespace

// Each test seeds rows through a DirectConnection, calls the functions in Projects, and then
// checks three things where they matter: the returned result, the state of the folder object, and
// the rows as read back past the code under test. Many tests also keep a Recorder for the
// statements and warnings of the call. Slots ending in _data supply the rows for the slot of the
// same name.
class TestProjectFolders : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanupTestCase();

    void columnTypes_data();
    void columnTypes();
    void columnNames_data();
    void columnNames();
    void createStoresRow_data();
    void createStoresRow();
    void createWithoutProject();
    void createRefuses_data();
    void createRefuses();
    void createFailingStepStoresNothing_data();
    void createFailingStepStoresNothing();
    void updateRenames();
    void updateFailingStepWritesNothing();
    void updateRefusesBadIds_data();
    void updateRefusesBadIds();
    void moveWithinProject();
    void moveToOtherProject();
    void moveIntoOwnSubtree_data();
    void moveIntoOwnSubtree();
    void moveRefusesBadTargets_data();
    void moveRefusesBadTargets();
    void moveFailingStepMovesNothing_data();
    void moveFailingStepMovesNothing();
    void subtreeWalkBreaksStoredLoop();
    void remove();
    void removeRefuses_data();
    void removeRefuses();
    void getFolder();
    void foldersOfProject_data();
    void foldersOfProject();
    void childItemCounts();
    void findByPath_data();
    void findByPath();
    void createByPath();
    void namesAreBoundAsText_data();
    void namesAreBoundAsText();
    void badIdsRunNothing();
    void moveEntryRefusesBadIds_data();
    void moveEntryRefusesBadIds();
    void moveEntry();

private:
    // Held as a member so that it lasts for the whole run and not just for initTestCase.
    DatabaseTest::Environment m_environment;
    TestFixtures::ServerInfo m_server;
};

// Goes from the environment to the fixture server and then to the program's own connection, which
// can be opened only after useFixtureServer has pointed it at that server. When a check fails
// here, Qt Test runs none of the test functions.
void TestProjectFolders::initTestCase()
{
    QVERIFY(m_environment.isValid());
    m_server = TestFixtures::mariadb();
    QVERIFY2(m_server.valid, qPrintable(m_server.reason));
    QVERIFY(DatabaseTest::useFixtureServer());
    QVERIFY(Connection::instance()->openIfNecessary());
    DirectConnection direct;
    // Checks a column type of the fixture schema up front, so that a schema that differs shows up
    // here and not as a puzzling failure in a later move test.
    QCOMPARE(
        direct
            .value(QStringLiteral("SELECT DATA_TYPE FROM information_schema.columns WHERE TABLE_SCHEMA='qorm_bins' "
                                  "AND TABLE_NAME='project_clips' AND COLUMN_NAME='project_id'"))
            .toString(),
        QStringLiteral("int"));
}

// Qt Test calls this before each test function and again before each data row, so a test can rely
// on empty tables. That is why several queries below read a table without a WHERE clause.
void TestProjectFolders::init()
{
    DirectConnection direct;
    // Tables that refer to others stand before the ones they refer to: link rows first, then
    // vendor data, entries and clips, then folders, and projects last.
    QVERIFY2(
        direct.empty({gFolderVendor, gVendor, gItems, gClips, gFolders, gProjects}), qPrintable(direct.lastError()));
}

void TestProjectFolders::cleanupTestCase()
{
    // Asks first, because initTestCase can stop at an earlier check before the connection instance
    // is ever requested.
    if (Connection::haveInstance())
        Connection::remove();
}

void TestProjectFolders::columnTypes_data()
{
    QTest::addColumn<QString>("column");
    QTest::addColumn<QStringList>("types");
    // A whole family of types is accepted for each column, so the test fixes how the column can be
    // used and not its exact width.
    const QStringList integer {"int", "bigint", "smallint", "mediumint", "tinyint"};
    const QStringList text {"varchar", "text", "mediumtext", "longtext", "char"};
    for (const char *column : {"folder_id", "project_id", "parent_id"})
        QTest::newRow(column) << column << integer;
    for (const char *column : {"name", "folder_uuid", "multicam_sync_method"})
        QTest::newRow(column) << column << text;
    QTest::newRow("json_metadata") << "json_metadata" << QStringList {"blob", "longblob", "mediumblob"};
}

void TestProjectFolders::columnTypes()
{
    QFETCH(QString, column);
    QFETCH(QStringList, types);
    DirectConnection direct;
    const QString type = direct
                             .value(QStringLiteral("SELECT DATA_TYPE FROM information_schema.columns WHERE "
                                                   "TABLE_SCHEMA='qorm_bins' AND TABLE_NAME='user_folders' AND "
                                                   "COLUMN_NAME=?"),
                                 {column})
                             .toString();
    // A column that does not exist yields no row and so an empty type, which is in none of the
    // lists. A missing column therefore fails here too, with its name in the message.
    QVERIFY2(types.contains(type), qPrintable(column + QLatin1Char(' ') + type));
}

// The expected texts fix the order and the ", " separator as well as the names. Values bound by
// position depend on that order, so a column moved within the list has to fail this test.
void TestProjectFolders::columnNames_data()
{
    QTest::addColumn<bool>("withFolder");
    QTest::addColumn<bool>("withProject");
    QTest::addColumn<QString>("columns");
    QTest::newRow("both") << true << true
                          << "folder_id, project_id, name, parent_id, folder_uuid, json_metadata, multicam_sync_method";
    QTest::newRow("insert order") << false << true
                                  << "project_id, name, parent_id, folder_uuid, json_metadata, multicam_sync_method";
    QTest::newRow("folder id") << true << false
                               << "folder_id, name, parent_id, folder_uuid, json_metadata, multicam_sync_method";
    QTest::newRow("neither") << false << false << "name, parent_id, folder_uuid, json_metadata, multicam_sync_method";
}

void TestProjectFolders::columnNames()
{
    QFETCH(bool, withFolder);
    QFETCH(bool, withProject);
    QTEST(Projects::getUserFolderColumnNames(withFolder, withProject), "columns");
}

void TestProjectFolders::createStoresRow_data()
{
    // The column holds a QVariant so that one test can take a map, a list and no value at all.
    QTest::addColumn<QVariant>("json");
    QTest::addColumn<QString>("stored");
    QVariantMap map;
    map.insert(QStringLiteral("colour"), QStringLiteral("red"));
    map.insert(QStringLiteral("n"), 2);
    // QVariantMap keeps its keys sorted, so "colour" comes before "n" and the stored text can be
    // compared literally, without spaces between the tokens.
    QTest::newRow("map") << QVariant(map) << "{\"colour\":\"red\",\"n\":2}";
    QTest::newRow("list") << QVariant(QVariantList {1, QStringLiteral("two")}) << "[1,\"two\"]";
    // An invalid variant has to end up as SQL NULL. The query in the test turns that NULL into the
    // word NULL, which is what this row expects.
    QTest::newRow("none") << QVariant() << "NULL";
}

void TestProjectFolders::createStoresRow()
{
    QFETCH(QVariant, json);
    QFETCH(QString, stored);
    DirectConnection direct;
    const int project = addProjectRow(direct, QStringLiteral("P"));
    // No parent is set, so the folder goes to the top: -1 in the object, NULL in the row.
    Qorm::FolderData folder;
    folder.setProjectID(project);
    folder.setName(QStringLiteral("Rushes"));
    folder.setJSONData(json);
    folder.setMulticamSyncMethod(QStringLiteral("timecode"));
    folder.setVendorData({Qorm::VendorData(QStringLiteral("avid"), QStringLiteral("bin"), QStringLiteral("x"))});
    // createFolder takes the folder by reference and completes it: afterwards it carries its new
    // id, a UUID if it had none, and no dirty marks, and its vendor data has ids as well.
    QVERIFY(Projects::createFolder(folder));
    QVERIFY(folder.databaseFolderID() > 0);
    QVERIFY(!folder.uuid().isNull());
    QVERIFY(!folder.isDirty());
    QVERIFY(folder.vendorData().first().databaseID() > 0);
    // This test has created just one folder so far, so no WHERE is needed. For project 4 and the
    // list row the text would be 4|Rushes|NULL|, then the UUID without its punctuation, then
    // |[1,"two"]|timecode.
    QCOMPARE(direct
                 .value(QStringLiteral("SELECT CONCAT_WS('|', project_id, name, IFNULL(parent_id, 'NULL'), "
                                       "folder_uuid, IFNULL(json_metadata, 'NULL'), multicam_sync_method) FROM "
                                       "qorm_bins.user_folders"))
                 .toString(),
        QStringLiteral("%1|Rushes|NULL|%2|%3|timecode").arg(project).arg(uuidToStrippedString(folder.uuid()), stored));
    // Creating a folder also stamps its project; the seeded date of 2024-05-01 must have been
    // replaced by a later one.
    QVERIFY(direct.value(QStringLiteral("SELECT last_modified_date > '2024-05-01 10:00:00' FROM qorm_bins.projects"))
                .toBool());
    QCOMPARE(direct.count(gFolderVendor), 1);

    // Read back the same.
    const Qorm::FolderData read = Projects::getFolder(folder.uuid());
    QVERIFY(read.isValid());
    QCOMPARE(read.databaseFolderID(), folder.databaseFolderID());
    QCOMPARE(read.jsonData(), json);
    // The NULL in parent_id comes back as -1, so the object read equals the one that was written.
    QCOMPARE(read.parentFolderID(), -1);
    QVERIFY(!read.isDirty());

    // A child of it.
    Qorm::FolderData child;
    child.setProjectID(project);
    child.setParentFolderID(folder.databaseFolderID());
    child.setName(QStringLiteral("Day 1"));
    QVERIFY(Projects::createFolder(child));
    // Reads the child back by id, so the parent is checked as stored and not as it still stands in
    // the object.
    QCOMPARE(Projects::getFolder(child.databaseFolderID()).parentFolderID(), folder.databaseFolderID());
}

// A folder without a project is accepted and stored with project_id -1. It has no project to
// stamp, and getFolder does not return it as a valid folder although its row exists.
void TestProjectFolders::createWithoutProject()
{
    DirectConnection direct;
    addProjectRow(direct, QStringLiteral("P"));
    // Section 3 to the end is the projects part of the snapshot. The folder part must be left out
    // of the comparison, because a folder row is added.
    const QString projects = snapshot(direct).section(QStringLiteral(" | "), 3);
    Qorm::FolderData folder;
    folder.setName(QStringLiteral("loose"));
    QVERIFY(Projects::createFolder(folder));
    QCOMPARE(direct.value(QStringLiteral("SELECT project_id FROM qorm_bins.user_folders")).toInt(), -1);
    // No project was stamped.
    QCOMPARE(snapshot(direct).section(QStringLiteral(" | "), 3), projects);
    QVERIFY(!Projects::getFolder(folder.databaseFolderID()).isValid());
}

void TestProjectFolders::createRefuses_data()
{
    QTest::addColumn<int>("folderId");
    QTest::addColumn<int>("project");
    QTest::addColumn<int>("parent");
    // project and parent: 1 the project / its top folder, 2 the other project / its folder,
    // 0 and below as they are, 99 an id without a row.
    QTest::newRow("has an id") << 5 << 1 << -1;
    QTest::newRow("project without row") << -1 << 99 << -1;
    QTest::newRow("project 0") << -1 << 0 << -1;
    QTest::newRow("parent without row") << -1 << 1 << 99;
    QTest::newRow("parent 0") << -1 << 1 << 0;
    // The project is the first one and the parent a folder of the second. Both exist, so checking
    // each id by itself would not be enough to refuse this.
    QTest::newRow("parent in another project") << -1 << 1 << 2;
}

void TestProjectFolders::createRefuses()
{
    QFETCH(int, folderId);
    QFETCH(int, project);
    QFETCH(int, parent);
    DirectConnection direct;
    const int first = addProjectRow(direct, QStringLiteral("first"));
    const int second = addProjectRow(direct, QStringLiteral("second"));
    const int top = addFolderRow(direct, first, -1, QStringLiteral("top"));
    const int other = addFolderRow(direct, second, -1, QStringLiteral("other"));
    // Turns the short codes of the data rows into real ids, which are known only after the
    // inserts. With parent 2 the result is the id of "other", with 99 it is 999999, and 0 or -1
    // pass through unchanged.
    const auto mapped = [&](int value, int one, int two) {
        return value == 1 ? one : value == 2 ? two : value == 99 ? 999999 : value;
    };
    Qorm::FolderData folder;
    folder.setDatabaseFolderID(folderId == 5 ? top : folderId);
    folder.setProjectID(mapped(project, first, second));
    folder.setParentFolderID(mapped(parent, top, other));
    folder.setName(QStringLiteral("new"));
    const QString before = snapshot(direct);
    // Created after the seeding and the first snapshot, so that what it reports belongs to the
    // createFolder call.
    Recorder recorder;
    QVERIFY(!Projects::createFolder(folder));
    // It is not enough that the tables end up the same: a refusal has to come before the first
    // write, not through a rollback afterwards.
    QVERIFY2(recorder.writes().isEmpty(), qPrintable(recorder.writes().join(QLatin1Char('\n'))));
    QVERIFY(!recorder.warnings().isEmpty());
    QCOMPARE(snapshot(direct), before);
    // A refused create must leave the id in the object as it was, whether that was a real id or
    // -1.
    QCOMPARE(folder.databaseFolderID(), folderId == 5 ? top : folderId);
}

// One row for each table written by a create: the folder itself, the stamp on the project, and the
// vendor data. The event is passed as an int, so the enum needs no registration with the Qt type
// system.
void TestProjectFolders::createFailingStepStoresNothing_data()
{
    QTest::addColumn<QString>("table");
    QTest::addColumn<int>("event");
    QTest::newRow("row") << gFolders << int(FailureInjector::Event::Insert);
    QTest::newRow("project stamp") << gProjects << int(FailureInjector::Event::Update);
    QTest::newRow("vendor data") << gVendor << int(FailureInjector::Event::Insert);
}

void TestProjectFolders::createFailingStepStoresNothing()
{
    QFETCH(QString, table);
    QFETCH(int, event);
    DirectConnection direct;
    const int project = addProjectRow(direct, QStringLiteral("P"));
    Qorm::FolderData folder;
    folder.setProjectID(project);
    folder.setName(QStringLiteral("Rushes"));
    folder.setVendorData({Qorm::VendorData(QStringLiteral("avid"), QStringLiteral("bin"), QStringLiteral("x"))});
    const QString before = snapshot(direct);
    // Set up after the seeding, because its failures apply to every matching statement on the
    // table, the test's own inserts included. The check of isValid matters: without a working
    // injector the create would simply succeed.
    FailureInjector failing(direct, table, FailureInjector::Event(event));
    QVERIFY2(failing.isValid(), qPrintable(failing.error()));
    QVERIFY(!Projects::createFolder(folder));
    // The object must not keep an id from an insert that was undone. It also stays dirty, so the
    // caller can try the same create again.
    QCOMPARE(folder.databaseFolderID(), -1);
    QVERIFY(folder.isDirty());
    QCOMPARE(snapshot(direct), before);
    // The snapshot does not cover vendor data, so that table is counted separately.
    QCOMPARE(direct.count(gVendor), 0);
}

// Three updates on the same object: a changed name, a name that is marked but equal to the stored
// one, and two other fields together. The object keeps its state between them, so their order
// matters.
void TestProjectFolders::updateRenames()
{
    DirectConnection direct;
    const int project = addProjectRow(direct, QStringLiteral("P"));
    const int id = addFolderRow(direct, project, -1, QStringLiteral("old"));
    Qorm::FolderData folder = Projects::getFolder(id);
    folder.setName(QStringLiteral("new"));
    QCOMPARE(Projects::updateFolder(folder), Database::Util::Updated);
    QVERIFY(!folder.isDirty());
    QCOMPARE(Projects::getFolder(id).name(), QStringLiteral("new"));
    const QString stamped = snapshot(direct);
    QVERIFY(!stamped.contains(QLatin1String("2024-05-01")));

    // The same name again: unchanged, nothing stamped.
    QVERIFY(direct.exec(QStringLiteral("UPDATE qorm_bins.projects SET last_modified_date='2024-05-01 10:00:00'")));
    const QString before = snapshot(direct);
    // Changing the name and changing it back leaves the name marked as dirty while its value
    // equals the stored one. updateFolder must then answer Unchanged, and must not stamp the
    // project merely because a mark is set.
    folder.setName(QStringLiteral("other"));
    folder.setName(QStringLiteral("new"));
    QVERIFY(folder.isDirty(Qorm::FolderName));
    QCOMPARE(Projects::updateFolder(folder), Database::Util::Unchanged);
    QCOMPARE(snapshot(direct), before);

    // JSON data and the sync method in one statement.
    folder.setJSONData(QVariantMap {{QStringLiteral("k"), 1}});
    folder.setMulticamSyncMethod(QStringLiteral("audio"));
    QCOMPARE(Projects::updateFolder(folder), Database::Util::Updated);
    // Read directly, since the snapshot shows neither of these two fields.
    QCOMPARE(direct
                 .value(QStringLiteral("SELECT CONCAT_WS('|', json_metadata, multicam_sync_method) FROM "
                                       "qorm_bins.user_folders"))
                 .toString(),
        QStringLiteral("{\"k\":1}|audio"));
}

// An update with three changed fields is written in several statements, and it must be all or
// nothing: when the last one fails, the earlier rename and move are undone too.
void TestProjectFolders::updateFailingStepWritesNothing()
{
    DirectConnection direct;
    Tree tree;
    QVERIFY(makeTree(direct, tree));
    Qorm::FolderData folder = Projects::getFolder(tree.b);
    folder.setName(QStringLiteral("renamed"));
    folder.setParentFolderID(tree.d);
    folder.setMulticamSyncMethod(QStringLiteral("audio"));
    const QString before = snapshot(direct);
    {
        // The rename and the move ran; the last statement fails.
        FailureInjector failing(direct, gFolders, FailureInjector::Event::Update,
            QStringLiteral("multicam_sync_method"), QStringLiteral("audio"));
        QVERIFY2(failing.isValid(), qPrintable(failing.error()));
        // The inner block ends right after this check, which destroys the injector, so the second
        // update further down runs without the failure.
        QCOMPARE(Projects::updateFolder(folder), Database::Util::UpdateFailed);
    }
    QCOMPARE(snapshot(direct), before);
    // The marks have to survive the failure. They tell updateFolder what is still to be written,
    // and the repeated call below succeeds in full just because they are still there.
    QVERIFY(folder.isDirty(Qorm::FolderName));
    QVERIFY(folder.isDirty(Qorm::FolderParentFolderID));
    QCOMPARE(Projects::updateFolder(folder), Database::Util::Updated);
    const Qorm::FolderData read = Projects::getFolder(tree.b);
    QCOMPARE(read.name(), QStringLiteral("renamed"));
    QCOMPARE(read.parentFolderID(), tree.d);
}

void TestProjectFolders::updateRefusesBadIds_data()
{
    QTest::addColumn<int>("id");
    QTest::newRow("0") << 0;
    QTest::newRow("-1") << -1;
    QTest::newRow("no row") << 999999;
}

// The object is built by hand, as there is no row to read it from. Update, rename and move must
// each refuse it, and the row "kept" shows that no other folder is hit by mistake.
void TestProjectFolders::updateRefusesBadIds()
{
    QFETCH(int, id);
    DirectConnection direct;
    const int project = addProjectRow(direct, QStringLiteral("P"));
    addFolderRow(direct, project, -1, QStringLiteral("kept"));
    Qorm::FolderData folder;
    folder.setDatabaseFolderID(id);
    folder.setProjectID(project);
    folder.setName(QStringLiteral("renamed"));
    const QString before = snapshot(direct);
    Recorder recorder;
    QCOMPARE(Projects::updateFolder(folder), Database::Util::UpdateFailed);
    QCOMPARE(Projects::renameFolder(folder), Database::Util::UpdateFailed);
    QCOMPARE(Projects::moveFolder(folder), Database::Util::UpdateFailed);
    QVERIFY(!recorder.warnings().isEmpty());
    QCOMPARE(snapshot(direct), before);
    // Still dirty after three refusals: a failed write must never pass for a stored one.
    QVERIFY(folder.isDirty(Qorm::FolderName));
}

void TestProjectFolders::moveWithinProject()
{
    DirectConnection direct;
    Tree tree;
    QVERIFY(makeTree(direct, tree));
    const QString before = snapshot(direct);
    Recorder recorder;
    QCOMPARE(Projects::moveFolder(folderAt(tree.b, tree.first, tree.d)), Database::Util::Updated);
    // This ties the test to the wording of the log message, which shows that the short path was
    // taken, without the work on subtree, entries and clips.
    QVERIFY(recorder.contains(QStringLiteral("staying in same project")));
    QCOMPARE(Projects::getFolder(tree.b).parentFolderID(), tree.d);
    // Only B's own row changed.
    QString expected = before;
    // The expected text is the old snapshot with one field exchanged. With B = 2, project 1, A = 1
    // and D = 4, "2:1:1:B" becomes "2:1:4:B". The snapshot also contains the project dates, so
    // this shows as well that moveFolder by itself does not stamp the project.
    expected.replace(QStringLiteral("%1:%2:%3:B").arg(tree.b).arg(tree.first).arg(tree.a),
        QStringLiteral("%1:%2:%3:B").arg(tree.b).arg(tree.first).arg(tree.d));
    QCOMPARE(snapshot(direct), expected);
    // To the top.
    QCOMPARE(Projects::moveFolder(folderAt(tree.b, tree.first, -1)), Database::Util::Updated);
    QVERIFY(direct.value(QStringLiteral("SELECT parent_id FROM qorm_bins.user_folders WHERE folder_id=?"), {tree.b})
                .isNull());
}

void TestProjectFolders::moveToOtherProject()
{
    DirectConnection direct;
    Tree tree;
    QVERIFY(makeTree(direct, tree));
    Recorder recorder;
    QCOMPARE(Projects::moveFolder(folderAt(tree.a, tree.second, -1)), Database::Util::Updated);
    // The counts follow from the tree: A, B and C make 3 folders, their entries make 2 + 2 + 1 =
    // 5, and one of these entries holds a project clip. The two spaces in the last message belong
    // to the text that is compared.
    QVERIFY(recorder.contains(QStringLiteral("there are 3 affected folders")));
    QVERIFY(recorder.contains(QStringLiteral("there are 5 affected items in those folders")));
    QVERIFY(recorder.contains(QStringLiteral("there are 1  clips to move")));

    // B and C change their project but keep A as their parent; D stays where it is. With folders 1
    // to 4 and projects 1 and 2 this reads "1:2:-:A 2:2:1:B 3:2:1:C 4:1:-:D".
    const QString folders = QStringLiteral("%1:%5:-:A %2:%5:%1:B %3:%5:%1:C %4:%6:-:D")
                                .arg(tree.a)
                                .arg(tree.b)
                                .arg(tree.c)
                                .arg(tree.d)
                                .arg(tree.second)
                                .arg(tree.first);
    QStringList expectedItems;
    for (int folder : {tree.a, tree.a, tree.c})
        expectedItems << QStringLiteral("%1:%2:-").arg(tree.second).arg(folder);
    expectedItems << QStringLiteral("%1:%2:501").arg(tree.second).arg(tree.b)
                  << QStringLiteral("%1:%2:-").arg(tree.second).arg(tree.b)
                  << QStringLiteral("%1:%2:502").arg(tree.first).arg(tree.d);
    // Both lists of entries are sorted before comparing, so the test depends on which entries
    // exist and not on the order the database returns them in.
    expectedItems.sort();
    const QStringList parts = snapshot(direct).split(QStringLiteral(" | "));
    QCOMPARE(parts.value(0), folders);
    QStringList itemRows = parts.value(1).split(QLatin1Char(' '));
    itemRows.sort();
    QCOMPARE(itemRows, expectedItems);
    // The clip itself changes its project along with its entry: 501 now belongs to the second
    // project, and 502, used in D, still to the first.
    QCOMPARE(parts.value(2), QStringLiteral("501:%1 502:%2").arg(tree.second).arg(tree.first));
}

void TestProjectFolders::moveIntoOwnSubtree_data()
{
    QTest::addColumn<QString>("target");
    QTest::addColumn<bool>("otherProject");
    QTest::newRow("itself") << "a" << false;
    QTest::newRow("its child") << "b" << false;
    QTest::newRow("its grandchild") << "grandchild" << false;
    // Here the parent B also lies in a different project from the one asked for, so the loop and
    // the project mismatch meet in one request.
    QTest::newRow("child, to another project") << "b" << true;
}

void TestProjectFolders::moveIntoOwnSubtree()
{
    QFETCH(QString, target);
    QFETCH(bool, otherProject);
    DirectConnection direct;
    Tree tree;
    // The third level is needed so that a loop is also looked for further down than the direct
    // children.
    QVERIFY(makeTree(direct, tree, true));
    const int parent = target == QLatin1String("a") ? tree.a : target == QLatin1String("b") ? tree.b : tree.grandchild;
    const QString before = snapshot(direct);
    Recorder recorder;
    QCOMPARE(Projects::moveFolder(folderAt(tree.a, otherProject ? tree.second : tree.first, parent)),
        Database::Util::UpdateFailed);
    // A loop has to be found before anything is written. If it were stored, A and its subtree
    // could no longer be reached from the top.
    QVERIFY(recorder.writes().isEmpty());
    QVERIFY(!recorder.warnings().isEmpty());
    QCOMPARE(snapshot(direct), before);

    // Through updateFolder the same.
    Qorm::FolderData folder = Projects::getFolder(tree.a);
    folder.setParentFolderID(parent);
    QCOMPARE(Projects::updateFolder(folder), Database::Util::UpdateFailed);
    QVERIFY(folder.isDirty(Qorm::FolderParentFolderID));
    QCOMPARE(snapshot(direct), before);
}

void TestProjectFolders::moveRefusesBadTargets_data()
{
    QTest::addColumn<int>("project");
    QTest::addColumn<int>("parent");
    // 1 the first project, 2 the second; a parent 4 is D (first project); 99 no row.
    QTest::newRow("project without row") << 99 << -1;
    QTest::newRow("project 0") << 0 << -1;
    QTest::newRow("project -1") << -1 << -1;
    QTest::newRow("parent without row") << 1 << 99;
    QTest::newRow("parent 0") << 1 << 0;
    // B is to go to the second project, but below D, which lies in the first. Accepting that would
    // leave a folder and its parent in different projects.
    QTest::newRow("parent in another project") << 2 << 4;
}

void TestProjectFolders::moveRefusesBadTargets()
{
    QFETCH(int, project);
    QFETCH(int, parent);
    DirectConnection direct;
    Tree tree;
    QVERIFY(makeTree(direct, tree));
    // Codes 1, 2, 4 and 99 become real ids or 999999; 0 and -1 are passed on as they are. The two
    // columns are read separately, since 1 as a project and 4 as a parent refer to different
    // tables.
    const int projectId = project == 1 ? tree.first : project == 2 ? tree.second : project == 99 ? 999999 : project;
    const int parentId = parent == 4 ? tree.d : parent == 99 ? 999999 : parent;
    const QString before = snapshot(direct);
    Recorder recorder;
    QCOMPARE(Projects::moveFolder(folderAt(tree.b, projectId, parentId)), Database::Util::UpdateFailed);
    QVERIFY(recorder.writes().isEmpty());
    QCOMPARE(snapshot(direct), before);
}

// Each row breaks a different step of the same move. An empty column name leaves the failure
// unrestricted, so the first update of that table fails.
void TestProjectFolders::moveFailingStepMovesNothing_data()
{
    QTest::addColumn<QString>("table");
    QTest::addColumn<QString>("column");
    QTest::addColumn<int>("markedFolder");
    // markedFolder: 0 none, 1 the child B (the subtree step after A's own row).
    QTest::newRow("folder's own row") << gFolders << QString() << 0;
    // The failure is limited to the row whose folder_id is that of B. The update of A passes, and
    // the move breaks afterwards with A already changed, which is the case where a rollback is
    // needed.
    QTest::newRow("subtree") << gFolders << "folder_id" << 1;
    QTest::newRow("entries") << gItems << QString() << 0;
    QTest::newRow("project clips") << gClips << QString() << 0;
    // The value -1 selects the way through updateFolder, because moveFolder alone does not write
    // to the projects table and so would never meet this failure.
    QTest::newRow("project stamp through update") << gProjects << QString() << -1;
}

void TestProjectFolders::moveFailingStepMovesNothing()
{
    QFETCH(QString, table);
    QFETCH(QString, column);
    QFETCH(int, markedFolder);
    DirectConnection direct;
    Tree tree;
    QVERIFY(makeTree(direct, tree));
    const QString before = snapshot(direct);
    {
        // Lives in a block of its own: the repeated move at the end has to run without it.
        FailureInjector failing(
            direct, table, FailureInjector::Event::Update, column, markedFolder == 1 ? QVariant(tree.b) : QVariant());
        QVERIFY2(failing.isValid(), qPrintable(failing.error()));
        if (markedFolder == -1) {
            Qorm::FolderData folder = Projects::getFolder(tree.a);
            folder.setProjectID(tree.second);
            // Away and back: the parent is marked, still the top.
            folder.setParentFolderID(tree.d);
            folder.setParentFolderID(-1);
            QVERIFY(folder.isDirty(Qorm::FolderParentFolderID));
            QCOMPARE(Projects::updateFolder(folder), Database::Util::UpdateFailed);
        } else {
            QCOMPARE(Projects::moveFolder(folderAt(tree.a, tree.second, -1)), Database::Util::UpdateFailed);
        }
    }
    QCOMPARE(snapshot(direct), before);
    // Nothing was left half done: the same move now goes through whole.
    QCOMPARE(Projects::moveFolder(folderAt(tree.a, tree.second, -1)), Database::Util::Updated);
    // The 5 entries of A, B and C have arrived in the second project; the one in D is not among
    // them.
    QCOMPARE(direct.count(gItems + QStringLiteral(" WHERE project_id=?"), {tree.second}), 5);
}

// Parent links that form a loop would keep a plain walk down the tree going for ever. The walk has
// to notice a folder it has met before, warn once, stop there, and still move what it reached.
void TestProjectFolders::subtreeWalkBreaksStoredLoop()
{
    DirectConnection direct;
    const int first = addProjectRow(direct, QStringLiteral("first"));
    const int second = addProjectRow(direct, QStringLiteral("second"));
    const int a = addFolderRow(direct, first, -1, QStringLiteral("A"));
    const int b = addFolderRow(direct, first, a, QStringLiteral("B"));
    const int c = addFolderRow(direct, first, a, QStringLiteral("C"));
    // Stored by someone else: A below B, B below A.
    QVERIFY(direct.exec(QStringLiteral("UPDATE qorm_bins.user_folders SET parent_id=? WHERE folder_id=?"), {b, a}));
    Recorder recorder;
    // The list starts with the folder the walk begins at. Without it, A would not be recognised
    // when it turns up again below B.
    QList<int> visited {a};
    QCOMPARE(Projects::moveFoldersRecursively(a, second, visited), Database::Util::Updated);
    QCOMPARE(recorder.warnings().count(QStringLiteral("infinite recursion in folder structure - breaking out")), 1);
    QList<int> sortedVisited = visited;
    std::sort(sortedVisited.begin(), sortedVisited.end());
    // A is in the list twice, once from the start and once from being met as a child of B; B and C
    // appear once each. Sorting makes the check independent of the order of the walk, and a, b, c
    // ascend because they were inserted in that order.
    QCOMPARE(sortedVisited, (QList<int> {a, a, b, c}));
    // A is counted too: the walk reaches it as a child of B and moves it, so three folders end up
    // in the second project.
    QCOMPARE(direct.count(gFolders + QStringLiteral(" WHERE project_id=?"), {second}), 3);
    QCOMPARE(Projects::moveFoldersRecursively(0, second, visited), Database::Util::UpdateFailed);
    // C has no folder below it and is in the second project by now, so nothing is left to change.
    // That is reported as Unchanged and not as a failure, unlike the id 0 just before.
    QCOMPARE(Projects::moveFoldersRecursively(c, second, visited), Database::Util::Unchanged);
}

void TestProjectFolders::remove()
{
    DirectConnection direct;
    const int project = addProjectRow(direct, QStringLiteral("P"));
    Qorm::FolderData folder;
    folder.setProjectID(project);
    folder.setName(QStringLiteral("gone"));
    folder.setVendorData({Qorm::VendorData(QStringLiteral("avid"), QStringLiteral("bin"), QStringLiteral("x"))});
    // Created through the program and not by a direct insert, so that the link row for the vendor
    // data exists and its removal can be checked.
    QVERIFY(Projects::createFolder(folder));
    // The create has just stamped the project. The old date is put back so that the stamp made by
    // the removal can be seen.
    QVERIFY(direct.exec(QStringLiteral("UPDATE qorm_bins.projects SET last_modified_date='2024-05-01 10:00:00'")));
    QVERIFY(Projects::removeFolder(folder));
    QCOMPARE(direct.count(gFolders), 0);
    QCOMPARE(direct.count(gFolderVendor), 0);
    QVERIFY(!snapshot(direct).contains(QLatin1String("2024-05-01")));

    // Without a project: removed, not stamped.
    const int loose = addFolderRow(direct, project, -1, QStringLiteral("loose"));
    Recorder recorder;
    // This form takes the ids directly. The missing project id costs the stamp and a logged
    // message, but it does not stop the removal.
    QVERIFY(Projects::removeFolder(loose, -1));
    QVERIFY(recorder.mentions(QStringLiteral("Invalid project id for updating last modified date")));
    QCOMPARE(direct.count(gFolders), 0);
}

void TestProjectFolders::removeRefuses_data()
{
    QTest::addColumn<int>("id");
    QTest::addColumn<QString>("failing");
    QTest::newRow("0") << 0 << QString();
    QTest::newRow("-1") << -1 << QString();
    QTest::newRow("no row") << 999999 << QString();
    // From here on the id 1 stands for the folder the test creates. The last two rows use a valid
    // folder and break either the delete itself or the stamp that goes with it.
    QTest::newRow("delete fails") << 1 << gFolders;
    QTest::newRow("stamp fails") << 1 << gProjects;
}

void TestProjectFolders::removeRefuses()
{
    QFETCH(int, id);
    QFETCH(QString, failing);
    DirectConnection direct;
    const int project = addProjectRow(direct, QStringLiteral("P"));
    const int folder = addFolderRow(direct, project, -1, QStringLiteral("kept"));
    const QString before = snapshot(direct);
    // Held by pointer because the rows with bad ids have no injector at all.
    std::unique_ptr<FailureInjector> injector;
    if (!failing.isEmpty()) {
        injector = std::make_unique<FailureInjector>(
            direct, failing, failing == gFolders ? FailureInjector::Event::Delete : FailureInjector::Event::Update);
        QVERIFY2(injector->isValid(), qPrintable(injector->error()));
    }
    Recorder recorder;
    QVERIFY(!Projects::removeFolder(id == 1 ? folder : id, project));
    // Checked for the bad ids alone. With an injected failure a write is attempted, and what
    // counts then is that it leaves nothing behind.
    if (failing.isEmpty())
        QVERIFY(recorder.writes().isEmpty());
    // The injector goes before the tables are read again. When the stamp fails, the folder must be
    // back, because the delete and the stamp succeed or fail together.
    injector.reset();
    QCOMPARE(snapshot(direct), before);
}

void TestProjectFolders::getFolder()
{
    DirectConnection direct;
    const int project = addProjectRow(direct, QStringLiteral("P"));
    const int id = addFolderRow(direct, project, -1, QStringLiteral("F"));
    // One folder exists at this point, so the update needs no WHERE.
    QVERIFY(direct.exec(QStringLiteral("UPDATE qorm_bins.user_folders SET json_metadata='{\"a\":[1,2]}', "
                                       "multicam_sync_method='tc'")));
    const Qorm::FolderData folder = Projects::getFolder(id);
    QVERIFY(folder.isValid());
    QCOMPARE(folder.projectID(), project);
    QCOMPARE(folder.name(), QStringLiteral("F"));
    QCOMPARE(folder.parentFolderID(), -1);
    QCOMPARE(folder.multicamSyncMethod(), QStringLiteral("tc"));
    QCOMPARE(folder.jsonData().toMap().value(QStringLiteral("a")).toList().size(), 2);
    // The number of entries is not read with the folder; -1 means not counted yet.
    // fillInChildItemCount supplies it.
    QCOMPARE(folder.childItems(), -1);
    QVERIFY(!folder.isDirty());
    QCOMPARE(Projects::folderDatabaseIdFromUuid(folder.uuid()), id);
    QCOMPARE(Projects::getFolder(folder.uuid()).databaseFolderID(), id);

    Recorder recorder;
    // The folder has just been added as the newest row, so the next id has none. A lookup that
    // finds nothing gives an invalid folder and a message, for an id as well as for a UUID.
    QVERIFY(!Projects::getFolder(id + 1).isValid());
    QVERIFY(recorder.mentions(QStringLiteral("SQL::Project::getFolder: no folder with id")));
    QVERIFY(!Projects::getFolder(createRandomUuid()).isValid());
    QVERIFY(recorder.mentions(QStringLiteral("SQL::Project::getFolder: no folder with uuid")));
    QCOMPARE(Projects::folderDatabaseIdFromUuid(createRandomUuid()), -1);
}

void TestProjectFolders::foldersOfProject_data()
{
    QTest::addColumn<int>("project");
    QTest::addColumn<int>("parent");
    QTest::addColumn<QString>("names");
    // project 1 the first; parent 1 is A.
    QTest::newRow("every folder") << 1 << 0 << "A,B,C,D";
    QTest::newRow("top level") << 1 << -1 << "A,D";
    QTest::newRow("inside A") << 1 << 1 << "B,C";
    // An invalid project gives an empty list, even with parent 0, and not the folders of all
    // projects.
    QTest::newRow("no project") << -1 << 0 << "";
    QTest::newRow("project 0") << 0 << -1 << "";
}

void TestProjectFolders::foldersOfProject()
{
    QFETCH(int, project);
    QFETCH(int, parent);
    DirectConnection direct;
    Tree tree;
    QVERIFY(makeTree(direct, tree));
    QStringList found;
    const auto folders
        = Projects::projectFoldersFilteredByFolder(project == 1 ? tree.first : project, parent == 1 ? tree.a : parent);
    for (const Qorm::FolderData &folder : folders) {
        found << folder.name();
        QVERIFY(folder.isValid());
        QCOMPARE(folder.projectID(), tree.first);
        QVERIFY(!folder.isDirty());
    }
    // The names are sorted so that the order of the result does not matter. An empty list joins to
    // an empty string, which matches the rows that expect nothing.
    found.sort();
    QTEST(found.join(QLatin1Char(',')), "names");
}

void TestProjectFolders::childItemCounts()
{
    DirectConnection direct;
    Tree tree;
    QVERIFY(makeTree(direct, tree, true));
    QList<Qorm::FolderData> folders {
        Projects::getFolder(tree.a), Projects::getFolder(tree.b), Projects::getFolder(tree.grandchild)};
    Projects::fillInChildItemCount(folders);
    // Only entries lying directly in a folder count: A has 2, although its subtree holds 5.
    QCOMPARE(folders.at(0).childItems(), 2);
    QCOMPARE(folders.at(1).childItems(), 2);
    // An empty folder that was counted has 0, which differs from the -1 of a folder that was not.
    QCOMPARE(folders.at(2).childItems(), 0);
    Qorm::FolderData none;
    Projects::fillInChildItemCount(none);
    // A folder without an id has nothing to count and keeps its -1. This call also covers the form
    // that takes a single folder instead of a list.
    QCOMPARE(none.childItems(), -1);
}

void TestProjectFolders::findByPath_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("found");
    QTest::newRow("a/b") << "A/B"
                         << "B";
    // Empty parts of a path are ignored, so leading, doubled and trailing slashes all lead to the
    // same folder as "A/B".
    QTest::newRow("leading slash") << "/A/B"
                                   << "B";
    QTest::newRow("double slash") << "A//B"
                                  << "B";
    QTest::newRow("trailing slash") << "A/B/"
                                    << "B";
    QTest::newRow("top") << "A"
                         << "A";
    // A null string means that no folder may be found. The lookup must not skip over the missing X
    // and go on to B.
    QTest::newRow("missing level") << "A/X/B" << QString();
    // B exists, but inside A. A path starts at the top level, so the name alone does not find it.
    QTest::newRow("not at the top") << "B" << QString();
    QTest::newRow("case") << "a/b" << QString();
    QTest::newRow("empty") << "" << QString();
    QTest::newRow("slashes only") << "///" << QString();
}

void TestProjectFolders::findByPath()
{
    QFETCH(QString, path);
    QFETCH(QString, found);
    DirectConnection direct;
    Tree tree;
    QVERIFY(makeTree(direct, tree));
    Recorder recorder;
    const Qorm::FolderData folder = Projects::findFolderInProject(tree.first, path);
    // The test asks isNull and not isEmpty, because a null string is the mark for no result in the
    // data rows.
    QCOMPARE(folder.isValid(), !found.isNull());
    if (!found.isNull())
        QCOMPARE(folder.name(), found);
    QVERIFY(recorder.writes().isEmpty());
}

void TestProjectFolders::createByPath()
{
    DirectConnection direct;
    Tree tree;
    QVERIFY(makeTree(direct, tree));
    // Starts as true so that the false checked after the first call must have been written by that
    // call.
    bool created = true;
    // Both exist.
    Qorm::FolderData folder = Projects::createFolderInProject(tree.first, QStringLiteral("/A//B/"), created);
    QVERIFY(!created);
    QCOMPARE(folder.databaseFolderID(), tree.b);
    // A exists, E does not.
    folder = Projects::createFolderInProject(tree.first, QStringLiteral("A/E"), created);
    QVERIFY(created);
    QVERIFY(folder.isValid());
    QCOMPARE(folder.parentFolderID(), tree.a);
    QCOMPARE(
        Projects::findFolderInProject(tree.first, QStringLiteral("A/E")).databaseFolderID(), folder.databaseFolderID());
    // Three new levels.
    folder = Projects::createFolderInProject(tree.first, QStringLiteral("X/Y/Z"), created);
    QVERIFY(created);
    QCOMPARE(Projects::findFolderInProject(tree.first, QStringLiteral("X/Y/Z")).databaseFolderID(),
        folder.databaseFolderID());
    // No parts, and no project.
    const int rows = direct.count(gFolders);
    folder = Projects::createFolderInProject(tree.first, QStringLiteral("//"), created);
    QVERIFY(!created);
    QVERIFY(!folder.isValid());
    folder = Projects::createFolderInProject(0, QStringLiteral("A"), created);
    QVERIFY(!created);
    QVERIFY(!folder.isValid());
    folder = Projects::createFolderInProject(-1, QStringLiteral("A"), created);
    QVERIFY(!folder.isValid());
    QCOMPARE(direct.count(gFolders), rows);
}

void TestProjectFolders::namesAreBoundAsText_data()
{
    QTest::addColumn<QString>("name");
    QTest::newRow("quote") << "O'Brien's";
    QTest::newRow("double quote") << "the \"best\"";
    // Percent and underscore are wildcards in a LIKE comparison, and the quotes would end a text
    // pasted into the statement. Each of these names has to be stored and found literally.
    QTest::newRow("percent") << "50% off";
    QTest::newRow("underscore") << "a_b";
}

void TestProjectFolders::namesAreBoundAsText()
{
    QFETCH(QString, name);
    DirectConnection direct;
    const int project = addProjectRow(direct, QStringLiteral("P"));
    // These two folders are decoys: as a LIKE pattern "50% off" would match "50 off", and "a_b"
    // would match "aXb". A lookup that treated the name as a pattern would find a decoy and create
    // nothing.
    addFolderRow(direct, project, -1, QStringLiteral("50 off"));
    addFolderRow(direct, project, -1, QStringLiteral("aXb"));
    bool created = false;
    const Qorm::FolderData folder = Projects::findOrCreateFolderWithParent(project, -1, name, created);
    QVERIFY(created);
    QVERIFY(folder.isValid());
    QCOMPARE(Projects::findFolderWithParent(project, 0, name).databaseFolderID(), folder.databaseFolderID());
    // None of the names contains a slash, so each is a path with a single part and leads to the
    // same folder.
    QCOMPARE(Projects::findFolderInProject(project, name).databaseFolderID(), folder.databaseFolderID());
    // As a pattern, a lone percent sign would match any folder; as a name it matches none of the
    // three.
    QVERIFY(!Projects::findFolderWithParent(project, -1, QStringLiteral("%")).isValid());
    const Qorm::FolderData again = Projects::findOrCreateFolderWithParent(project, -1, name, created);
    QVERIFY(!created);
    QCOMPARE(again.databaseFolderID(), folder.databaseFolderID());
    // Two decoys and one new folder. The second call found the existing one and added nothing.
    QCOMPARE(direct.count(gFolders), 3);
}

// Ids that cannot belong to a row are refused from their value alone, so not even a SELECT may
// reach the database. The same goes for a null UUID.
void TestProjectFolders::badIdsRunNothing()
{
    Recorder recorder;
    for (int id : {0, -1, -5}) {
        QVERIFY(!Projects::getFolder(id).isValid());
        QVERIFY(Projects::projectFoldersFilteredByFolder(id, 0).isEmpty());
        QVERIFY(!Projects::findFolderWithParent(id, -1, QStringLiteral("A")).isValid());
        QVERIFY(!Projects::findFolderInProject(id, QStringLiteral("A")).isValid());
    }
    QVERIFY(!Projects::getFolder(QUuid()).isValid());
    QCOMPARE(Projects::folderDatabaseIdFromUuid(QUuid()), -1);
    QVERIFY2(recorder.statements().isEmpty(), qPrintable(recorder.statements().join(QLatin1Char('\n'))));
}

void TestProjectFolders::moveEntryRefusesBadIds_data()
{
    QTest::addColumn<int>("entry");
    QTest::addColumn<int>("project");
    QTest::addColumn<bool>("anyStatement");
    QTest::newRow("entry 0") << 0 << 1 << false;
    QTest::newRow("entry -1") << -1 << 1 << false;
    QTest::newRow("project 0") << 1 << 0 << false;
    // A positive project id has to be looked up before it can be refused, so this row expects a
    // statement. The others are turned down before any query.
    QTest::newRow("project without row") << 1 << 999999 << true;
}

void TestProjectFolders::moveEntryRefusesBadIds()
{
    QFETCH(int, entry);
    QFETCH(int, project);
    QFETCH(bool, anyStatement);
    DirectConnection direct;
    const int id = addProjectRow(direct, QStringLiteral("P"));
    const QString before = snapshot(direct);
    Recorder recorder;
    // The project code 1 stands for the project just created; 0 and 999999 are used as they are.
    QCOMPARE(Projects::moveEntryToFolder(entry, project == 1 ? id : project, -1), Database::Util::UpdateFailed);
    QVERIFY(!recorder.warnings().isEmpty());
    QCOMPARE(!recorder.statements().isEmpty(), anyStatement);
    // Even in the row that runs a query, it must be a read and nothing more.
    QVERIFY(recorder.writes().isEmpty());
    QCOMPARE(snapshot(direct), before);
}

void TestProjectFolders::moveEntry()
{
    DirectConnection direct;
    Tree tree;
    QVERIFY(makeTree(direct, tree));
    // A holds two entries, and the one with the lowest id is taken, so the choice is the same on
    // every run.
    const int entry = direct
                          .value(QStringLiteral("SELECT MIN(project_item_id) FROM qorm_bins.link_project_items WHERE "
                                                "folder_id=?"),
                              {tree.a})
                          .toInt();
    QCOMPARE(Projects::moveEntryToFolder(entry, tree.first, tree.d), Database::Util::Updated);
    QCOMPARE(direct
                 .value(QStringLiteral("SELECT folder_id FROM qorm_bins.link_project_items WHERE project_item_id=?"),
                     {entry})
                 .toInt(),
        tree.d);
    // For an entry, folder 0 means outside any folder and is stored as NULL. That differs from
    // moveFolder, which refuses 0 as a parent.
    QCOMPARE(Projects::moveEntryToFolder(entry, tree.first, 0), Database::Util::Updated);
    QVERIFY(direct
                .value(QStringLiteral("SELECT folder_id FROM qorm_bins.link_project_items WHERE project_item_id=?"),
                    {entry})
                .isNull());
    const QString before = snapshot(direct);
    // First a folder without a row, then an entry without one. Both must fail and leave the rows
    // as they were after the moves above.
    QCOMPARE(Projects::moveEntryToFolder(entry, tree.first, 999999), Database::Util::UpdateFailed);
    QCOMPARE(Projects::moveEntryToFolder(999999, tree.first, tree.d), Database::Util::UpdateFailed);
    QCOMPARE(snapshot(direct), before);
}

// The tests need no window system, so the main function sets up an application object without a
// GUI. The moc output is included after it because the class with Q_OBJECT is declared in a source
// file and not in a header.
QTEST_GUILESS_MAIN(TestProjectFolders)
#include "tst_project_folders.moc"
