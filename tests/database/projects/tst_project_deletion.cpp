// Projects marked deleted, restored and removed for good; emptied of their project clips and
// sequences in one transaction; and the check that refuses a project holding a locked sequence.
#include "DatabaseTestSupport.h"
#include "PinnedTimeZone.h"
#include "TestFixtures.h"

#include "database/core/Connection.h"
#include "database/projects/Projects.h"
#include "util/uuid/Uuid.h"

#include <QtTest>

#include <memory>

using Database::Connection;
using DatabaseTest::DirectConnection;
using DatabaseTest::FailureInjector;
using DatabaseTest::StatementLog;
namespace Projects = SQL::Projects;

namespace {

// A table's rows as one text, in key order: what a failed write must leave as it was.
QString snapshot(DirectConnection &direct, const QString &table, const QString &columns, const QString &key)
{
    // GROUP_CONCAT over no rows gives NULL, hence the outer IFNULL: an empty table reads as an
    // empty text. Two project clips a and b of clip 1 read as '1|1|a;2|1|b'. Without the ORDER BY,
    // equal tables could give different texts.
    return direct
        .value(QStringLiteral("SELECT IFNULL(GROUP_CONCAT(CONCAT_WS('|', %1) ORDER BY %2 SEPARATOR ';'), '') FROM %3")
                   .arg(columns, key, table))
        .toString();
}

QStringList snapshots(DirectConnection &direct)
{
    // The order of the four texts is fixed so that two lists can be compared directly. Nullable
    // columns are wrapped in IFNULL, since CONCAT_WS would skip them. Both dates of a project are
    // included, so a stamp or a deletion mark left behind by a failed call shows up.
    return {
        snapshot(direct, "qorm_bins.project_clips", "project_clip_id, clip_id, IFNULL(name, '-')", "project_clip_id"),
        snapshot(direct, "qorm_bins.sequences", "sequence_id, IFNULL(name, '-'), IFNULL(owner_id, '-')", "sequence_id"),
        snapshot(direct, "qorm_bins.link_project_items",
            "project_item_id, project_id, IFNULL(sequence_id, '-'), IFNULL(project_clip_id, '-')", "project_item_id"),
        snapshot(direct, "qorm_bins.projects",
            "project_id, name, IFNULL(last_modified_date, '-'), IFNULL(deleted_date, '-')", "project_id")};
}

// The modification date is a fixed moment in the past. A project that gets stamped then has a
// later date, and one left alone still has exactly this one. The id is found by name, so names
// must differ within a test.
int insertProject(DirectConnection &direct, const QString &name)
{
    if (!direct.exec(QStringLiteral("INSERT INTO qorm_bins.projects ( name, project_uuid, last_modified_date ) VALUES "
                                    "( ?, ?, '2024-02-03 04:05:06' )"),
            {name, uuidToStrippedString(QUuid::createUuid())}))
        return -1;
    return direct.value(QStringLiteral("SELECT project_id FROM qorm_bins.projects WHERE name=?"), {name}).toInt();
}

// Adds the sequence and the entry that places it in the project, since a sequence belongs to a
// project only through that entry. A null owner makes it free, a user id makes it locked. Returns
// the sequence id, not the entry id, or -1 when either INSERT fails.
int insertSequence(DirectConnection &direct, int projectId, const QString &name, const QVariant &owner)
{
    if (!direct.exec(
            QStringLiteral("INSERT INTO qorm_bins.sequences ( name, owner_id ) VALUES ( ?, ? )"), {name, owner}))
        return -1;
    const int id = direct.value(QStringLiteral("SELECT MAX(sequence_id) FROM qorm_bins.sequences")).toInt();
    if (!direct.exec(
            QStringLiteral("INSERT INTO qorm_bins.link_project_items ( project_id, sequence_id ) VALUES ( ?, ? )"),
            {projectId, id}))
        return -1;
    return id;
}

// Clip 1 needs no row of its own here, as emptying and deleting projects work on project clips and
// entries. Returns the project clip id rather than the id of the entry that places it.
int insertClipEntry(DirectConnection &direct, int projectId, const QString &name)
{
    if (!direct.exec(QStringLiteral("INSERT INTO qorm_bins.project_clips ( clip_id, name ) VALUES ( 1, ? )"), {name}))
        return -1;
    const int id = direct.value(QStringLiteral("SELECT MAX(project_clip_id) FROM qorm_bins.project_clips")).toInt();
    if (!direct.exec(
            QStringLiteral("INSERT INTO qorm_bins.link_project_items ( project_id, project_clip_id ) VALUES ( ?, ? )"),
            {projectId, id}))
        return -1;
    return id;
}

// The column carries no zone, so the value arrives labelled as local time. setTimeSpec changes the
// label and leaves the clock reading alone: 04:05 stays 04:05 but now means UTC. Converting
// instead would shift it by the local offset. A NULL column gives a null date.
QDateTime deletedDate(DirectConnection &direct, int projectId)
{
    QDateTime date
        = direct.value(QStringLiteral("SELECT deleted_date FROM qorm_bins.projects WHERE project_id=?"), {projectId})
              .toDateTime();
    date.setTimeSpec(Qt::UTC);
    return date;
}

QList<int> notDeleted()
{
    QList<int> ids;
    for (const Qorm::ProjectData &project : Projects::projects(Projects::NotDeletedProjects, 0))
        ids << project.databaseProjectID();
    return ids;
}

} // namespace

// Each test acts on m_project and uses m_other to show that nothing beyond it is touched. init
// rebuilds both projects and the user before every data row. The failure tests take a snapshot,
// let one table refuse one kind of write, and expect the same snapshot afterwards.
class TestProjectDeletion : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanupTestCase();

    void markAndRestore();
    void refusals_data();
    void refusals();
    void permanentDeletionTakesVendorData_data();
    void permanentDeletionTakesVendorData();
    void lockedSequenceRefusesDeletion();
    void emptyRemovesClipsAndSequences();
    void emptyWithoutClipsRunsNoClipDelete();
    void emptyFailingMidwayChangesNothing_data();
    void emptyFailingMidwayChangesNothing();

private:
    DatabaseTest::Environment m_environment;
    TestFixtures::ServerInfo m_server;
    int m_project = -1;
    int m_other = -1;
    // The user who owns the locked sequences; an owner is what makes a sequence locked.
    int m_ann = -1;
};

void TestProjectDeletion::initTestCase()
{
    QVERIFY(m_environment.isValid());
    m_server = TestFixtures::mariadb();
    QVERIFY2(m_server.valid, qPrintable(m_server.reason));
}

void TestProjectDeletion::init()
{
    QVERIFY(DatabaseTest::useFixtureServer());
    QVERIFY(Connection::instance()->openIfNecessary());
    DirectConnection direct;
    QVERIFY(direct.empty({QStringLiteral("admin.users"), QStringLiteral("qorm_bins.projects"),
        QStringLiteral("qorm_bins.link_project_items"), QStringLiteral("qorm_bins.project_clips"),
        QStringLiteral("qorm_bins.sequences"), QStringLiteral("qorm_bins.link_projects_vendor_data"),
        QStringLiteral("velmorant.vendor_data")}));
    // The doubled quote is SQL for a single one. The stored name comes back in the details of
    // lockedSequenceRefusesDeletion, so the two have to be changed together.
    QVERIFY(direct.exec(QStringLiteral("INSERT INTO admin.users ( username ) VALUES ( 'O''Neil 100%' )")));
    m_ann = direct.value(QStringLiteral("SELECT MAX(user_id) FROM admin.users")).toInt();
    m_project = insertProject(direct, QStringLiteral("Ann's 50% cut"));
    m_other = insertProject(direct, QStringLiteral("other"));
    QVERIFY(m_project > 0 && m_other > 0 && m_ann > 0);
}

void TestProjectDeletion::cleanupTestCase()
{
    if (Connection::haveInstance())
        Connection::remove();
}

// The mark is the time of marking in UTC; a locked sequence does not stop it (deleting does not
// ask); restoring clears it, also when the project was not marked.
void TestProjectDeletion::markAndRestore()
{
    // In this notation a minus sign means ahead of UTC, so local time is three hours later. A mark
    // written in local time would miss the narrow window below by hours, even on a machine that
    // runs in UTC.
    PinnedTimeZone zone("ZUR-3");
    DirectConnection direct;
    insertSequence(direct, m_project, QStringLiteral("locked"), m_ann);

    QVERIFY(Projects::restoreProject(m_project));
    QVERIFY(deletedDate(direct, m_project).isNull());
    // The second of slack on either side allows for a column that keeps whole seconds: a mark made
    // at 12:00:00.700 and stored as 12:00:00 is still later than 11:59:59.700.
    const QDateTime before = QDateTime::currentDateTimeUtc().addSecs(-1);
    QVERIFY(Projects::deleteProject(m_project, false));
    const QDateTime marked = deletedDate(direct, m_project);
    QVERIFY2(marked >= before && marked <= QDateTime::currentDateTimeUtc().addSecs(1),
        qPrintable(marked.toString(Qt::ISODate)));
    QVERIFY(!notDeleted().contains(m_project));
    QVERIFY(notDeleted().contains(m_other));
    QVERIFY(deletedDate(direct, m_other).isNull());

    QVERIFY(Projects::restoreProject(m_project));
    QVERIFY(deletedDate(direct, m_project).isNull());
    QVERIFY(notDeleted().contains(m_project));
    QCOMPARE(direct.count(QStringLiteral("qorm_bins.sequences")), 1);
}

void TestProjectDeletion::refusals_data()
{
    QTest::addColumn<int>("id");
    QTest::addColumn<bool>("statement");
    QTest::newRow("zero") << 0 << false;
    QTest::newRow("minus one") << -1 << false;
    QTest::newRow("no row") << 4711 << true;
}

void TestProjectDeletion::refusals()
{
    QFETCH(int, id);
    QFETCH(bool, statement);
    DirectConnection direct;
    insertClipEntry(direct, m_project, QStringLiteral("c"));
    const QStringList before = snapshots(direct);
    // The sum is greater than either project id, so it cannot have a row: projects 1 and 2 give
    // 4714. Zero and -1 are passed on as they are.
    const int project = statement ? m_project + m_other + id : id;
    StatementLog log;
    QVERIFY(!Projects::deleteProject(project, false));
    QVERIFY(!Projects::deleteProject(project, true));
    QVERIFY(!Projects::restoreProject(project));
    QVERIFY(!Projects::deleteContentsOfProject(project));
    // Filled beforehand to show that a project that cannot be found is refused without a reason.
    // Callers must be ready for false with both outputs untouched.
    QString reason = QStringLiteral("kept");
    QMap<QString, QVariant> details;
    QVERIFY(!Projects::isValidProjectToDelete(Qorm::ProjectData(QStringLiteral("p"), project), reason, details));
    QCOMPARE(reason, QStringLiteral("kept"));
    QVERIFY(details.isEmpty());
    QCOMPARE(!log.statements().isEmpty(), statement);
    QCOMPARE(snapshots(direct), before);
}

void TestProjectDeletion::permanentDeletionTakesVendorData_data()
{
    QTest::addColumn<bool>("rowRefused");
    QTest::newRow("removed") << false;
    QTest::newRow("row refused") << true;
}

// The vendor data goes with the row: a refused DELETE keeps both.
void TestProjectDeletion::permanentDeletionTakesVendorData()
{
    QFETCH(bool, rowRefused);
    DirectConnection direct;
    QVERIFY(direct.exec(QStringLiteral("INSERT INTO velmorant.vendor_data ( vendor_name, item_key, json_value ) VALUES "
                                       "( 'avid', 'k', '1' )")));
    const int item = direct.value(QStringLiteral("SELECT MAX(id) FROM velmorant.vendor_data")).toInt();
    QVERIFY(direct.exec(QStringLiteral("INSERT INTO qorm_bins.link_projects_vendor_data ( vendor_data_id, project_id ) "
                                       "VALUES ( ?, ? )"),
        {item, m_project}));
    // Declared outside the if so that the refusal is still in force when the project is deleted;
    // an injector local to the block would be gone by then.
    std::unique_ptr<FailureInjector> refused;
    if (rowRefused) {
        refused = std::make_unique<FailureInjector>(
            direct, QStringLiteral("qorm_bins.projects"), FailureInjector::Event::Delete);
        QVERIFY2(refused->isValid(), qPrintable(refused->error()));
    }
    QCOMPARE(Projects::deleteProject(m_project, true), !rowRefused);
    // One number serves for the project, its link and the vendor data, because they must go or
    // stay together: 1 each after a refused DELETE, 0 each after a successful one.
    const int kept = rowRefused ? 1 : 0;
    QCOMPARE(direct.count(QStringLiteral("qorm_bins.projects WHERE project_id=?"), {m_project}), kept);
    QCOMPARE(direct.count(QStringLiteral("qorm_bins.link_projects_vendor_data")), kept);
    QCOMPARE(direct.count(QStringLiteral("velmorant.vendor_data")), kept);
    QCOMPARE(direct.count(QStringLiteral("qorm_bins.projects WHERE project_id=?"), {m_other}), 1);
}

// The second of three sequences is held: its name and owner fill the details.
void TestProjectDeletion::lockedSequenceRefusesDeletion()
{
    DirectConnection direct;
    insertSequence(direct, m_project, QStringLiteral("free"), QVariant(QVariant::Int));
    insertSequence(direct, m_project, QStringLiteral("Bob's \"final\" 100%"), m_ann);
    insertSequence(direct, m_project, QStringLiteral("free too"), QVariant(QVariant::Int));
    insertSequence(direct, m_other, QStringLiteral("free"), QVariant(QVariant::Int));

    Qorm::ProjectData project(QStringLiteral("Ann's 50% cut"), m_project);
    // The details give this moment as 2024-02-03T04:05:06Z: the 700 milliseconds are dropped and
    // the Z marks UTC.
    project.setLastModified(QDateTime(QDate(2024, 2, 3), QTime(4, 5, 6, 700), Qt::UTC));
    QString reason;
    QMap<QString, QVariant> details;
    QVERIFY(!Projects::isValidProjectToDelete(project, reason, details));
    QCOMPARE(reason, QStringLiteral("Attempt to delete a project which contains locked sequence"));
    const QMap<QString, QVariant> expected = {{"type", "LOCKED_SEQUENCE"},
        {"project", QVariantMap {{"name", "Ann's 50% cut"}, {"last_modified", "2024-02-03T04:05:06Z"}}},
        {"sequence", QVariantMap {{"name", "Bob's \"final\" 100%"}, {"owner", QVariantMap {{"name", "O'Neil 100%"}}}}}};
    QCOMPARE(details, expected);

    // A project that may be deleted leaves both outputs as they were, so an earlier reason can
    // still be in the text. Only the returned value tells the outcome.
    QString untouched = QStringLiteral("earlier");
    QMap<QString, QVariant> none;
    QVERIFY(Projects::isValidProjectToDelete(Qorm::ProjectData(QStringLiteral("other"), m_other), untouched, none));
    QCOMPARE(untouched, QStringLiteral("earlier"));
    QVERIFY(none.isEmpty());
}

// Clips and sequences of the project go, a locked sequence with them; the entries, the other
// project and its clips and sequences stay; the project is stamped.
void TestProjectDeletion::emptyRemovesClipsAndSequences()
{
    DirectConnection direct;
    insertClipEntry(direct, m_project, QStringLiteral("a"));
    insertClipEntry(direct, m_project, QStringLiteral("b"));
    const int otherClip = insertClipEntry(direct, m_other, QStringLiteral("other"));
    const int free = insertSequence(direct, m_project, QStringLiteral("free"), QVariant(QVariant::Int));
    insertSequence(direct, m_project, QStringLiteral("locked"), m_ann);
    // Placed twice: removed once.
    QVERIFY(direct.exec(
        "INSERT INTO qorm_bins.link_project_items ( project_id, sequence_id ) VALUES ( ?, ? )", {m_project, free}));
    const int otherSequence = insertSequence(direct, m_other, QStringLiteral("kept"), QVariant(QVariant::Int));
    QVERIFY(
        direct.exec("INSERT INTO qorm_bins.link_project_items ( project_id, file_id ) VALUES ( ?, 5 )", {m_project}));

    QVERIFY(Projects::deleteContentsOfProject(m_project));
    // Joining the ids checks number and identity at once: one remaining row gives '3' and the
    // number 3, while two would give '3,4', which toInt turns into 0.
    QCOMPARE(direct.value("SELECT GROUP_CONCAT(project_clip_id) FROM qorm_bins.project_clips").toInt(), otherClip);
    QCOMPARE(direct.value("SELECT GROUP_CONCAT(sequence_id) FROM qorm_bins.sequences").toInt(), otherSequence);
    // Two clip entries, the free and the locked sequence, the second placement of the free one and
    // the file entry make six. They remain although most of the items they name are gone.
    QCOMPARE(direct.count("qorm_bins.link_project_items WHERE project_id=?", {m_project}), 6);
    QCOMPARE(direct.count(
                 "qorm_bins.projects WHERE project_id=? AND last_modified_date > '2024-02-03 04:05:06'", {m_project}),
        1);
    QCOMPARE(
        direct.count("qorm_bins.projects WHERE project_id=? AND last_modified_date = '2024-02-03 04:05:06'", {m_other}),
        1);
}

void TestProjectDeletion::emptyWithoutClipsRunsNoClipDelete()
{
    DirectConnection direct;
    insertSequence(direct, m_project, QStringLiteral("s"), QVariant(QVariant::Int));
    StatementLog log;
    QVERIFY(Projects::deleteContentsOfProject(m_project));
    // The filter looks for this exact text within each logged statement, so it has to follow the
    // wording that deleteContentsOfProject uses.
    QVERIFY(log.statements().filter(QStringLiteral("DELETE FROM qorm_bins.project_clips")).isEmpty());
    QCOMPARE(direct.count(QStringLiteral("qorm_bins.sequences")), 0);
}

void TestProjectDeletion::emptyFailingMidwayChangesNothing_data()
{
    QTest::addColumn<QString>("refused");
    QTest::newRow("project clips") << "clips";
    QTest::newRow("second sequence") << "sequence";
    QTest::newRow("stamp") << "stamp";
}

// One step refused: every step before it is taken back, nothing after it runs.
void TestProjectDeletion::emptyFailingMidwayChangesNothing()
{
    QFETCH(QString, refused);
    DirectConnection direct;
    insertClipEntry(direct, m_project, QStringLiteral("a"));
    insertSequence(direct, m_project, QStringLiteral("first"), QVariant(QVariant::Int));
    // Only this row's DELETE is refused below. With a sequence on either side of it, the test
    // covers both a deletion that has to be taken back and one that must not happen.
    const int second = insertSequence(direct, m_project, QStringLiteral("second"), m_ann);
    insertSequence(direct, m_project, QStringLiteral("third"), QVariant(QVariant::Int));
    const QStringList before = snapshots(direct);

    std::unique_ptr<FailureInjector> injector;
    if (refused == "clips")
        injector = std::make_unique<FailureInjector>(
            direct, QStringLiteral("qorm_bins.project_clips"), FailureInjector::Event::Delete);
    else if (refused == "sequence")
        injector = std::make_unique<FailureInjector>(direct, QStringLiteral("qorm_bins.sequences"),
            FailureInjector::Event::Delete, QStringLiteral("sequence_id"), second);
    else
        injector = std::make_unique<FailureInjector>(
            direct, QStringLiteral("qorm_bins.projects"), FailureInjector::Event::Update);
    // Checked first because without a working refusal the call below would succeed and the test
    // would fail for a misleading reason.
    QVERIFY2(injector->isValid(), qPrintable(injector->error()));

    QVERIFY(!Projects::deleteContentsOfProject(m_project));
    QCOMPARE(snapshots(direct), before);
}

QTEST_GUILESS_MAIN(TestProjectDeletion)
#include "tst_project_deletion.moc"
