// Project clips: stored and read back with their timecodes at their rate, the subclip flag,
// updates by marked fields that stamp the project holding the clip, deletion, and refusals.
#include "DatabaseTestSupport.h"
#include "TestFixtures.h"

#include "database/core/Connection.h"
#include "database/projects/Projects.h"
#include "util/uuid/Uuid.h"

#include <QtTest>

using Database::Connection;
using DatabaseTest::DirectConnection;
using DatabaseTest::FailureInjector;
using DatabaseTest::StatementLog;
namespace Projects = SQL::Projects;

namespace {

// Doubles as the start of a count's text: tests append a WHERE part to it, so it has to stay a
// bare table name.
const QString gClips = QStringLiteral("qorm_bins.project_clips");

// The default argument is a typed null and binds as NULL, which gives a clip without a virtual
// parent; passing a clip id gives a subclip. Returns -1 when the INSERT fails. The new id is read
// back as the highest one, which holds as long as ids ascend and nothing else inserts meanwhile.
int insertClip(DirectConnection &direct, const QVariant &virtualParent = QVariant(QVariant::Int))
{
    if (!direct.exec(
            QStringLiteral("INSERT INTO velmorant.clips ( virtual_parent_clip_id ) VALUES ( ? )"), {virtualParent}))
        return -1;
    return direct.value(QStringLiteral("SELECT MAX(clip_id) FROM velmorant.clips")).toInt();
}

// The id is looked up by name, so two projects of one test need different names. The modification
// date is left out of the INSERT on purpose of the stamp test, which counts projects whose date is
// not NULL and expects none at first.
int insertProject(DirectConnection &direct, const QString &name)
{
    if (!direct.exec(QStringLiteral("INSERT INTO qorm_bins.projects ( name, project_uuid ) VALUES ( ?, ? )"),
            {name, uuidToStrippedString(QUuid::createUuid())}))
        return -1;
    return direct.value(QStringLiteral("SELECT project_id FROM qorm_bins.projects WHERE name=?"), {name}).toInt();
}

// CONCAT_WS skips NULL arguments, so each nullable column is turned into '-' first. Without that,
// a NULL name with comment 'c' and a name 'c' with NULL comment would give the same text, and a
// value moving between columns would go unseen.
QString clipRow(DirectConnection &direct, int id)
{
    return direct
        .value(
            QStringLiteral("SELECT CONCAT_WS('|', clip_id, IFNULL(timecode_start, '-'), IFNULL(timecode_end, '-'), "
                           "IFNULL(name, '-'), IFNULL(thumbnail, '-'), IFNULL(comment, '-'), IFNULL(sequence_id, "
                           "'-'), IFNULL(entry_index, '-'), IFNULL(project_clip_uuid, '-'), "
                           "IFNULL(multicam_offset_data, '-')) FROM qorm_bins.project_clips WHERE project_clip_id=?"),
            {id})
        .toString();
}

// The seconds are padded to two digits: 1 gives 01:00:01:05 and 9 gives 01:00:09:05. Keep them
// below 60. Frame 05 exists at every rate used here, and no frame labels are dropped in minute 00,
// so the same text is valid for drop-frame counting too.
Media::Timecode timecode(int seconds, const Media::FrameRate &rate)
{
    return Media::Timecode::fromString(QStringLiteral("01:00:%1:05").arg(seconds, 2, 10, QLatin1Char('0')), rate);
}

} // namespace

// Qt Test finds the private slots through the meta-object and runs them in the order declared. It
// calls init before every test function and again before every data row, so no row sees what an
// earlier one stored. A slot ending in _data fills the table for the slot it is named after, and
// QFETCH matches its columns by name and type. Tests write through Projects and check through
// DirectConnection, so a fault in the reading code cannot hide one in the writing code.
class TestProjectClips : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanupTestCase();

    void storedAndReadBack_data();
    void storedAndReadBack();
    void subclipFlagFollowsTheClip();
    void createRefusesClipWithoutRow_data();
    void createRefusesClipWithoutRow();
    void readRefusals_data();
    void readRefusals();
    void updateWritesMarkedFields_data();
    void updateWritesMarkedFields();
    void updateStampsProjectHoldingTheClip();
    void failedStampUndoesTheUpdate();
    void deleteLeavesEntries();
    void projectClipsOfClip();

private:
    DatabaseTest::Environment m_environment;
    TestFixtures::ServerInfo m_server;
    // The one row of velmorant.clips after init, without a virtual parent; its id can differ from
    // row to row.
    int m_clip = -1;
};

void TestProjectClips::initTestCase()
{
    QVERIFY(m_environment.isValid());
    m_server = TestFixtures::mariadb();
    QVERIFY2(m_server.valid, qPrintable(m_server.reason));
}

// A failed QVERIFY leaves init at once and Qt Test then skips the test function, so no test runs
// against tables that were not emptied. The clip is inserted last because the emptying covers the
// clips table as well.
void TestProjectClips::init()
{
    QVERIFY(DatabaseTest::useFixtureServer());
    QVERIFY(Connection::instance()->openIfNecessary());
    DirectConnection direct;
    QVERIFY(direct.empty({QStringLiteral("qorm_bins.projects"), QStringLiteral("qorm_bins.link_project_items"), gClips,
        QStringLiteral("velmorant.clips")}));
    m_clip = insertClip(direct);
    QVERIFY(m_clip > 0);
}

void TestProjectClips::cleanupTestCase()
{
    if (Connection::haveInstance())
        Connection::remove();
}

void TestProjectClips::storedAndReadBack_data()
{
    QTest::addColumn<QString>("rate");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("offsets");
    QTest::newRow("25") << "25/1"
                        << "plain"
                        << "";
    QTest::newRow("29.97 drop frame, quotes and percent") << "30000/1001"
                                                          << "O'Neil's 100% \"take\""
                                                          << "{\"a\":1}";
    QTest::newRow("29.97 not drop frame") << "30000/1001 nd"
                                          << "x' OR '1'='1"
                                          << "offsets";
}

void TestProjectClips::storedAndReadBack()
{
    QFETCH(QString, rate);
    QFETCH(QString, name);
    QFETCH(QString, offsets);

    const Media::FrameRate frameRate = Media::FrameRate::fromRationalString(rate);
    // The last argument is the comment. Creating leaves it out of the row, which is why the record
    // read back is expected to have an empty one.
    Qorm::ProjectClipEntryData entry(m_clip, timecode(1, frameRate), timecode(9, frameRate), name,
        QStringLiteral("thumb"), QStringLiteral("not stored"));
    entry.setMulticamOffsetData(offsets);
    QVERIFY(Projects::createProjectClipEntry(entry));
    QVERIFY(entry.databaseEntryID() > 0);
    QVERIFY(!entry.uuid().isNull());
    QVERIFY(!entry.isDirty());

    const Qorm::ProjectClipEntryData read = Projects::getProjectClipEntry(entry.databaseEntryID());
    QCOMPARE(read.clipID(), m_clip);
    QCOMPARE(read.name(), name);
    QCOMPARE(read.start().toString(Media::Timecode::FormatWithRate),
        entry.start().toString(Media::Timecode::FormatWithRate));
    QCOMPARE(
        read.end().toString(Media::Timecode::FormatWithRate), entry.end().toString(Media::Timecode::FormatWithRate));
    // Split at colons, the text has hours, minutes, seconds and frames as sections 0 to 3; section
    // 4 onwards is the rate. Comparing it with the rate itself catches a loss that both records
    // would share.
    QCOMPARE(read.start().toString(Media::Timecode::FormatWithRate).section(':', 4), frameRate.toRationalString());
    QCOMPARE(read.uuid(), entry.uuid());
    QCOMPARE(read.multicamOffsetData(), offsets);
    QVERIFY(!read.isSubclip());
    QCOMPARE(read.comment(), QString());
    // Only the offsets come back marked, so that the next update writes them again.
    QCOMPARE(read.dirty(), offsets.isEmpty() ? QSet<int>() : QSet<int> {Qorm::ProjectClipEntryMulticamOffsetData});
}

void TestProjectClips::subclipFlagFollowsTheClip()
{
    DirectConnection direct;
    // The record is never told that its clip is a subclip. The flag has to come from the clip's
    // virtual parent when the entry is read.
    const int subclip = insertClip(direct, m_clip);
    Qorm::ProjectClipEntryData entry(subclip, {}, {}, QStringLiteral("sub"), {}, {});
    QVERIFY(Projects::createProjectClipEntry(entry));
    QVERIFY(Projects::getProjectClipEntry(entry.databaseEntryID()).isSubclip());
}

void TestProjectClips::createRefusesClipWithoutRow_data()
{
    QTest::addColumn<int>("clip");
    QTest::newRow("no row") << 4711;
    QTest::newRow("zero") << 0;
    QTest::newRow("minus one") << -1;
}

void TestProjectClips::createRefusesClipWithoutRow()
{
    QFETCH(int, clip);
    Qorm::ProjectClipEntryData entry(m_clip, {}, {}, QStringLiteral("n"), {}, {});
    // 4711 only marks the case: the id used is 4711 above the single existing clip, so clip 1
    // gives 4712, which cannot have a row.
    entry.setClipID(clip == 4711 ? m_clip + 4711 : clip);
    QVERIFY(!Projects::createProjectClipEntry(entry));
    QCOMPARE(entry.databaseEntryID(), -1);
    // A refused record still has a UUID, so only the entry id tells whether a row was stored.
    QVERIFY(!entry.uuid().isNull());
    DirectConnection direct;
    QCOMPARE(direct.count(gClips), 0);
}

void TestProjectClips::readRefusals_data()
{
    QTest::addColumn<int>("id");
    QTest::addColumn<bool>("statement");
    QTest::newRow("zero") << 0 << false;
    QTest::newRow("minus one") << -1 << false;
    QTest::newRow("no row") << 4711 << true;
}

void TestProjectClips::readRefusals()
{
    QFETCH(int, id);
    QFETCH(bool, statement);
    StatementLog log;
    QVERIFY(!Projects::getProjectClipEntry(id).isValid());
    QVERIFY(!Projects::deleteProjectClipEntry(id));
    // Both calls share one log. Zero and -1 must be turned away before any SQL is sent, while 4711
    // looks usable and needs a query to find that nothing is there.
    QCOMPARE(!log.statements().isEmpty(), statement);
}

void TestProjectClips::updateWritesMarkedFields_data()
{
    QTest::addColumn<QString>("change");
    QTest::addColumn<int>("result");
    QTest::newRow("nothing marked") << "none" << int(Database::Util::Unchanged);
    QTest::newRow("only the clip") << "clip" << int(Database::Util::Unchanged);
    QTest::newRow("name with quotes and percent") << "name" << int(Database::Util::Updated);
    QTest::newRow("comment, index in a sequence") << "comment" << int(Database::Util::Updated);
    QTest::newRow("offsets read back") << "offsets" << int(Database::Util::Unchanged);
}

void TestProjectClips::updateWritesMarkedFields()
{
    QFETCH(QString, change);
    QFETCH(int, result);

    DirectConnection direct;
    const int other = insertClip(direct);
    Qorm::ProjectClipEntryData entry(m_clip, {}, {}, QStringLiteral("n"), {}, {});
    entry.setMulticamOffsetData(QStringLiteral("o"));
    QVERIFY(Projects::createProjectClipEntry(entry));
    const QString before = clipRow(direct, entry.databaseEntryID());
    // Reading marks the offsets as changed, so this row enters the update with a mark set. Writing
    // the same text again must still be reported as Unchanged and clear the mark.
    if (change == "offsets")
        entry = Projects::getProjectClipEntry(entry.databaseEntryID());

    if (change == "clip") {
        entry.setClipID(other);
    } else if (change == "name") {
        entry.setName(QStringLiteral("50% O'Neil"));
    } else if (change == "comment") {
        entry.setComment(QStringLiteral("c"));
        // 12 is the sequence and 3 the index. The check below expects entry_index 3 with
        // sequence_id still NULL: an update stores the index but not the sequence.
        entry.setIndexInSequence(12, 3);
    }
    StatementLog log;
    QCOMPARE(int(Projects::updateProjectClipEntry(entry)), result);
    if (change == "none" || change == "clip")
        QVERIFY(log.statements().isEmpty());
    // A changed clip id is not written by an update: no statement runs, the row keeps its clip,
    // and the mark stays to show that record and row differ.
    if (change == "clip")
        QVERIFY(entry.isDirty(Qorm::SequenceEntryClipID));
    else
        QVERIFY(!entry.isDirty());

    const QString after = clipRow(direct, entry.databaseEntryID());
    if (change == "name")
        QCOMPARE(
            direct.value("SELECT name FROM qorm_bins.project_clips WHERE project_clip_id=?", {entry.databaseEntryID()})
                .toString(),
            QStringLiteral("50% O'Neil"));
    else if (change == "comment")
        QCOMPARE(direct.count(gClips
                         + QStringLiteral(" WHERE project_clip_id=? AND comment='c' AND sequence_id IS NULL AND "
                                          "entry_index=3 AND clip_id=?"),
                     {entry.databaseEntryID(), m_clip}),
            1);
    else
        QCOMPARE(after, before);
}

void TestProjectClips::updateStampsProjectHoldingTheClip()
{
    DirectConnection direct;
    const int project = insertProject(direct, QStringLiteral("p"));
    Qorm::ProjectClipEntryData held(m_clip, {}, {}, QStringLiteral("held"), {}, {});
    Qorm::ProjectClipEntryData loose(m_clip, {}, {}, QStringLiteral("loose"), {}, {});
    QVERIFY(Projects::createProjectClipEntry(held));
    QVERIFY(Projects::createProjectClipEntry(loose));
    // Linked by plain SQL because Projects::createProjectEntry stamps the project itself, which
    // would spoil the zero count below.
    QVERIFY(direct.exec("INSERT INTO qorm_bins.link_project_items ( project_id, project_clip_id ) VALUES ( ?, ? )",
        {project, held.databaseEntryID()}));

    // The clip outside any project has to be updated first. Once the held one has stamped the
    // project, a count of zero could no longer be expected.
    loose.setName(QStringLiteral("loose 2"));
    QCOMPARE(Projects::updateProjectClipEntry(loose), Database::Util::Updated);
    QCOMPARE(direct.count("qorm_bins.projects WHERE last_modified_date IS NOT NULL"), 0);
    held.setName(QStringLiteral("held 2"));
    QCOMPARE(Projects::updateProjectClipEntry(held), Database::Util::Updated);
    QCOMPARE(direct.count("qorm_bins.projects WHERE project_id=? AND last_modified_date IS NOT NULL", {project}), 1);
}

void TestProjectClips::failedStampUndoesTheUpdate()
{
    DirectConnection direct;
    const int project = insertProject(direct, QStringLiteral("p"));
    Qorm::ProjectClipEntryData held(m_clip, {}, {}, QStringLiteral("held"), {}, {});
    QVERIFY(Projects::createProjectClipEntry(held));
    QVERIFY(direct.exec("INSERT INTO qorm_bins.link_project_items ( project_id, project_clip_id ) VALUES ( ?, ? )",
        {project, held.databaseEntryID()}));
    const QString before = clipRow(direct, held.databaseEntryID());
    // Only updates of the projects table are refused, so the clip's own UPDATE can succeed and the
    // stamp after it fails. The row must then be as before, and the name must stay marked so that
    // a later update writes it again.
    FailureInjector refused(direct, QStringLiteral("qorm_bins.projects"), FailureInjector::Event::Update);
    QVERIFY2(refused.isValid(), qPrintable(refused.error()));

    held.setName(QStringLiteral("held 2"));
    QCOMPARE(Projects::updateProjectClipEntry(held), Database::Util::UpdateFailed);
    QVERIFY(held.isDirty(Qorm::SequenceEntryName));
    QCOMPARE(clipRow(direct, held.databaseEntryID()), before);
}

void TestProjectClips::deleteLeavesEntries()
{
    DirectConnection direct;
    Qorm::ProjectClipEntryData entry(m_clip, {}, {}, QStringLiteral("n"), {}, {});
    QVERIFY(Projects::createProjectClipEntry(entry));
    // No project row exists in this test, so the entry names a project that is not there. It must
    // outlive its project clip all the same.
    QVERIFY(direct.exec("INSERT INTO qorm_bins.link_project_items ( project_id, project_clip_id ) VALUES ( 1, ? )",
        {entry.databaseEntryID()}));
    QVERIFY(Projects::deleteProjectClipEntry(entry.databaseEntryID()));
    QCOMPARE(direct.count(gClips), 0);
    QCOMPARE(direct.count(QStringLiteral("qorm_bins.link_project_items")), 1);
    QVERIFY(!Projects::deleteProjectClipEntry(entry.databaseEntryID()));
}

void TestProjectClips::projectClipsOfClip()
{
    DirectConnection direct;
    const int other = insertClip(direct);
    Qorm::ProjectClipEntryData a(m_clip, {}, {}, QStringLiteral("a"), {}, {});
    Qorm::ProjectClipEntryData b(m_clip, {}, {}, QStringLiteral("b"), {}, {});
    Qorm::ProjectClipEntryData c(other, {}, {}, QStringLiteral("c"), {}, {});
    QVERIFY(Projects::createProjectClipEntry(a) && Projects::createProjectClipEntry(b)
        && Projects::createProjectClipEntry(c));
    // Not sorted before comparing: the ids are expected in the order of creation. The extra
    // parentheses keep the commas inside the braces from splitting the macro's arguments.
    QCOMPARE(Projects::getProjectClipIDsForClipID(m_clip), (QList<int> {a.databaseEntryID(), b.databaseEntryID()}));
    QCOMPARE(Projects::getClipIDFromProjectClipEntry(c.databaseEntryID()), other);
    StatementLog log;
    QVERIFY(Projects::getProjectClipIDsForClipID(0).isEmpty());
    QVERIFY(log.statements().isEmpty());
}

QTEST_GUILESS_MAIN(TestProjectClips)
#include "tst_project_clips.moc"
