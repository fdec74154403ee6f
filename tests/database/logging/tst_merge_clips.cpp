// Clips merged into one new capture: their former captures' log entries and markers follow, the
// captures left empty go, and a failure at any step leaves every table as it was.
#include "DatabaseTestSupport.h"
#include "TestFixtures.h"

#include "database/core/Connection.h"
#include "database/logging/MergeClips.h"

#include <QtTest>

using Database::Connection;
using DatabaseTest::DirectConnection;
using DatabaseTest::FailureInjector;

namespace {

// Runs SQL::Capture::mergeClipsIntoCapture() and checks the tables it leaves behind. Before each
// data row init() empties the tables and stores the same small set of captures, chunk groups,
// clips, entries and markers, and clips() builds the records a caller would have read from them. A
// merge that succeeds is checked by ids and counts; the empty list and the injected failures
// compare snapshot() before and after instead. The ids in init(), clips() and the data tables
// describe one layout and have to change together.
const QStringList gTables = {QStringLiteral("velmorant.chains"), QStringLiteral("velmorant.chunk_groups"),
    QStringLiteral("velmorant.link_chains_groups"), QStringLiteral("velmorant.link_chunk_groups_files"),
    QStringLiteral("velmorant.clips"), QStringLiteral("velmorant.logging"), QStringLiteral("velmorant.markers"),
    QStringLiteral("velmorant.assets"), QStringLiteral("qorm_custom.link_custom_marker_data"),
    QStringLiteral("qorm_custom.link_custom_log_entry_data")};

// Every row of the capture tables and the captures of the entries and markers.
QString snapshot()
{
    DirectConnection direct;
    // Each list is sorted by id, so equal tables give equal text. Only these six tables are
    // compared, so a change elsewhere shows only once it has a query here. With the UUID included,
    // a group deleted and made again under its old id would still differ.
    const QStringList queries = {
        QStringLiteral("SELECT GROUP_CONCAT(CONCAT_WS(':', chain_id, project, tape, recording_id) ORDER BY chain_id) "
                       "FROM velmorant.chains"),
        QStringLiteral("SELECT GROUP_CONCAT(CONCAT_WS(':', chunk_group_id, source, chunk_group_uuid) ORDER BY "
                       "chunk_group_id) FROM velmorant.chunk_groups"),
        QStringLiteral("SELECT GROUP_CONCAT(CONCAT_WS(':', chain_id, chunk_group_id) ORDER BY chain_id, "
                       "chunk_group_id) FROM velmorant.link_chains_groups"),
        QStringLiteral("SELECT GROUP_CONCAT(CONCAT_WS(':', chunk_group_id, clip_id, chunk_index) ORDER BY "
                       "chunk_group_id, clip_id) FROM velmorant.link_chunk_groups_files"),
        QStringLiteral("SELECT GROUP_CONCAT(CONCAT_WS(':', entry_id, chain_id) ORDER BY entry_id) FROM "
                       "velmorant.logging"),
        QStringLiteral("SELECT GROUP_CONCAT(CONCAT_WS(':', entry_id, chain_id) ORDER BY entry_id) FROM "
                       "velmorant.markers")};
    QStringList parts;
    // GROUP_CONCAT gives NULL for an empty table, which becomes an empty line, so the other parts
    // keep their places.
    for (const QString &query : queries)
        parts << direct.value(query).toString();
    return parts.join(QLatin1Char('\n'));
}

// The clip as read: its id and the capture, chunk group and index it belonged to.
Qorm::ClipData clip(int clipId, int capture, int group, int index)
{
    Qorm::ClipData data;
    data.setClipID(clipId);
    Qorm::CaptureData record;
    record.setCaptureID(capture);
    record.setChunkGroupID(group);
    record.setChunkGroupIndex(index);
    data.setCapture(record);
    return data;
}

// Repeats for each id the place init() stored it in. Other ids, such as 301, get -1 for capture,
// group and index, as a clip in no capture. The list of ids must not be empty, since first() is
// called on the result.
QList<Qorm::ClipData> clips(const QList<int> &ids)
{
    QList<Qorm::ClipData> list;
    for (const int id : ids) {
        switch (id) {
        case 101:
            list << clip(101, 1, 10, 0);
            break;
        case 102:
            list << clip(102, 1, 10, 1);
            break;
        case 103:
            list << clip(103, 1, 11, 0);
            break;
        case 201:
            list << clip(201, 2, 20, 0);
            break;
        case 202:
            list << clip(202, 2, 20, 1);
            break;
        default:
            list << clip(id, -1, -1, -1);
            break;
        }
    }
    // The caller sets what the user typed on the first clip's record.
    list.first().capture().setProject(QStringLiteral("merged project"));
    // These calls have to reach the record inside the clip and not a copy: merge() expects the
    // three values back from the merged capture.
    list.first().capture().setTape(QStringLiteral("M001"));
    list.first().capture().setSource(QStringLiteral("merge"));
    return list;
}

} // namespace

// Lets the enum be the type of a data column. The macro has to stand outside any namespace and
// before the first addColumn() that uses the type.
Q_DECLARE_METATYPE(DatabaseTest::FailureInjector::Event)

class TestMergeClips : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanupTestCase();

    void merge_data();
    void merge();
    void emptyList();
    void failureAtEachStep_data();
    void failureAtEachStep();

private:
    DatabaseTest::Environment m_environment;
    TestFixtures::ServerInfo m_server;
};

void TestMergeClips::initTestCase()
{
    QVERIFY(m_environment.isValid());
    m_server = TestFixtures::mariadb();
    QVERIFY2(m_server.valid, qPrintable(m_server.reason));
}

// Capture 1 has two chunk groups: 10 with clips 101 and 102, 11 with clip 103. Capture 2 has
// group 20 with clips 201 and 202. Capture 5 has an empty group 50. Clip 301 belongs to no
// capture. Entries: 1 and 2 on capture 1, 3 on capture 2, 4 on capture 5. Markers: 1 on capture
// 1, 2 and 3 on capture 2.
void TestMergeClips::init()
{
    QVERIFY(DatabaseTest::useFixtureServer());
    QVERIFY(Connection::instance()->openIfNecessary());
    DirectConnection direct;
    // There is no cleanup() slot, so the rows a test leaves stay until they are emptied here
    // before the next run.
    QVERIFY2(direct.empty(gTables), qPrintable(direct.lastError()));
    const QStringList statements = {
        QStringLiteral("INSERT INTO velmorant.chains ( chain_id, project, tape, recording_id ) VALUES ( 1, 'P', "
                       "'T1', '{00000000-0000-0000-0000-000000000001}' ), ( 2, 'P', 'T2', "
                       "'{00000000-0000-0000-0000-000000000002}' ), ( 5, 'P', 'T5', "
                       "'{00000000-0000-0000-0000-000000000005}' )"),
        QStringLiteral("INSERT INTO velmorant.chunk_groups ( chunk_group_id, source, chunk_group_uuid ) VALUES ( 10, "
                       "'a', UUID() ), ( 11, 'b', UUID() ), ( 20, 'a', UUID() ), ( 50, 'a', UUID() )"),
        QStringLiteral("INSERT INTO velmorant.link_chains_groups ( chain_id, chunk_group_id ) VALUES ( 1, 10 ), ( 1, "
                       "11 ), ( 2, 20 ), ( 5, 50 )"),
        QStringLiteral("INSERT INTO velmorant.link_chunk_groups_files ( chunk_group_id, clip_id, chunk_index ) VALUES "
                       "( 10, 101, 0 ), ( 10, 102, 1 ), ( 11, 103, 0 ), ( 20, 201, 0 ), ( 20, 202, 1 )"),
        QStringLiteral("INSERT INTO velmorant.clips ( clip_id ) VALUES ( 101 ), ( 102 ), ( 103 ), ( 201 ), ( 202 ), "
                       "( 301 )"),
        QStringLiteral("INSERT INTO velmorant.logging ( entry_id, chain_id, name ) VALUES ( 1, 1, 'a' ), ( 2, 1, 'b' "
                       "), ( 3, 2, 'c' ), ( 4, 5, 'd' )"),
        QStringLiteral("INSERT INTO velmorant.markers ( entry_id, chain_id ) VALUES ( 1, 1 ), ( 2, 2 ), ( 3, 2 )")};
    for (const QString &statement : statements)
        QVERIFY2(direct.exec(statement), qPrintable(direct.lastError()));
}

void TestMergeClips::cleanupTestCase()
{
    if (Connection::haveInstance())
        Connection::remove();
}

void TestMergeClips::merge_data()
{
    QTest::addColumn<QList<int>>("clips");
    QTest::addColumn<QList<int>>("capturesLeft");
    QTest::addColumn<QList<int>>("groupsLeft");
    QTest::addColumn<int>("entries");
    QTest::addColumn<int>("markers");

    // Capture 1 loses all three clips, so it goes together with groups 10 and 11. Its entries 1
    // and 2 and its marker 1 move, which gives 2 and 1. Clip 103 is listed first, so it gets index
    // 0 in the new group.
    QTest::newRow("every clip of a capture with two chunk groups")
        << QList<int> {103, 101, 102} << QList<int> {2, 5} << QList<int> {20, 50} << 2 << 1;
    // Clips 102, 103 and 202 stay behind, so nothing is deleted, yet the entries and markers of
    // both captures move in full: 2 + 1 entries and 1 + 2 markers.
    QTest::newRow("clips of two captures, both keep clips")
        << QList<int> {201, 101} << QList<int> {1, 2, 5} << QList<int> {10, 11, 20, 50} << 3 << 3;
    // Clip 301 brings no capture with it, so only capture 2 counts: entry 3 and markers 2 and 3
    // move, and the capture goes with its group 20.
    QTest::newRow("a whole capture and a clip of none")
        << QList<int> {202, 301, 201} << QList<int> {1, 5} << QList<int> {10, 11, 50} << 1 << 2;
    // Capture 5 and its group 50 stay although they hold no clip: only captures that the merged
    // clips came from are cleared away.
    QTest::newRow("two whole captures") << QList<int> {101, 102, 103, 201, 202} << QList<int> {5} << QList<int> {50}
                                        << 3 << 3;
}

void TestMergeClips::merge()
{
    QFETCH(QList<int>, clips);
    QFETCH(QList<int>, capturesLeft);
    QFETCH(QList<int>, groupsLeft);
    QFETCH(int, entries);
    QFETCH(int, markers);

    // The fetched list hides the helper of the same name, so the helper is reached with the
    // leading colons.
    const Qorm::CaptureData merged = SQL::Capture::mergeClipsIntoCapture(::clips(clips));
    QVERIFY(merged.isValid());
    QCOMPARE(merged.project(), QStringLiteral("merged project"));
    QCOMPARE(merged.tape(), QStringLiteral("M001"));
    QCOMPARE(merged.source(), QStringLiteral("merge"));
    QVERIFY(!merged.recordingID().isNull());
    QVERIFY(!merged.chunkGroupUUID().isNull());
    // The index returned is that of the last clip, so a list of three gives 2.
    QCOMPARE(merged.chunkGroupIndex(), clips.size() - 1);

    DirectConnection direct;
    // The clips in list order in the one new group.
    QString expected;
    // For the list 103, 101, 102 this builds "103:0,101:1,102:2", the form the query below
    // returns.
    for (int i = 0; i < clips.size(); ++i)
        expected += (i ? QStringLiteral(",") : QString()) + QStringLiteral("%1:%2").arg(clips.at(i)).arg(i);
    QCOMPARE(direct
                 .value(QStringLiteral("SELECT GROUP_CONCAT(CONCAT(clip_id, ':', chunk_index) ORDER BY chunk_index) "
                                       "FROM velmorant.link_chunk_groups_files WHERE chunk_group_id = ?"),
                     {merged.chunkGroupID()})
                 .toString(),
        expected);
    QCOMPARE(direct.count(QStringLiteral("velmorant.link_chains_groups WHERE chain_id = ? AND chunk_group_id = ?"),
                 {merged.captureID(), merged.chunkGroupID()}),
        1);
    QCOMPARE(direct.value(QStringLiteral("SELECT tape FROM velmorant.chains WHERE chain_id = ?"), {merged.captureID()})
                 .toString(),
        QStringLiteral("M001"));
    QCOMPARE(direct.count(QStringLiteral("velmorant.logging WHERE chain_id = ?"), {merged.captureID()}), entries);
    QCOMPARE(direct.count(QStringLiteral("velmorant.markers WHERE chain_id = ?"), {merged.captureID()}), markers);
    // Capture 5 was not asked about.
    QCOMPARE(direct.count(QStringLiteral("velmorant.logging WHERE chain_id = 5")), 1);

    // The new capture and group get ids that are known only after the merge, so each query leaves
    // its own out. With no other row left the text is empty and has to give an empty list; without
    // SkipEmptyParts it would give a single 0.
    const auto ids = [&direct](const QString &query, int except) {
        QList<int> list;
        for (const QString &id : direct.value(query, {except}).toString().split(QLatin1Char(','), Qt::SkipEmptyParts))
            list << id.toInt();
        return list;
    };
    QCOMPARE(ids(QStringLiteral("SELECT GROUP_CONCAT(chain_id ORDER BY chain_id) FROM velmorant.chains WHERE "
                                "chain_id <> ?"),
                 merged.captureID()),
        capturesLeft);
    QCOMPARE(ids(QStringLiteral("SELECT GROUP_CONCAT(chunk_group_id ORDER BY chunk_group_id) FROM "
                                "velmorant.chunk_groups WHERE chunk_group_id <> ?"),
                 merged.chunkGroupID()),
        groupsLeft);
    // No link names a group or capture that went.
    QCOMPARE(direct.count(QStringLiteral("velmorant.link_chains_groups l LEFT JOIN velmorant.chunk_groups g ON "
                                         "g.chunk_group_id = l.chunk_group_id WHERE g.chunk_group_id IS NULL")),
        0);
    QCOMPARE(direct.count(QStringLiteral("velmorant.link_chunk_groups_files l LEFT JOIN velmorant.chunk_groups g ON "
                                         "g.chunk_group_id = l.chunk_group_id WHERE g.chunk_group_id IS NULL")),
        0);
}

void TestMergeClips::emptyList()
{
    const QString before = snapshot();
    // Opened after the first snapshot and read before the second, so the check covers the merge
    // call alone: an empty list has to return before the first statement.
    DatabaseTest::StatementLog log;
    QVERIFY(!SQL::Capture::mergeClipsIntoCapture({}).isValid());
    QVERIFY(log.statements().isEmpty());
    QCOMPARE(snapshot(), before);
}

// The marked values fit the list used in failureAtEachStep(), 101, 201, 103, 102, 202: 201 is its
// second clip and 103 its third. An empty column with an invalid QVariant names no particular row.
void TestMergeClips::failureAtEachStep_data()
{
    QTest::addColumn<QString>("table");
    QTest::addColumn<DatabaseTest::FailureInjector::Event>("event");
    QTest::addColumn<QString>("column");
    QTest::addColumn<QVariant>("marked");

    using Event = DatabaseTest::FailureInjector::Event;
    QTest::newRow("removing the second clip from its capture")
        << "velmorant.link_chunk_groups_files" << Event::Delete << "clip_id" << QVariant(201);
    QTest::newRow("creating the capture") << "velmorant.chains" << Event::Insert << "" << QVariant();
    QTest::newRow("creating its chunk group") << "velmorant.chunk_groups" << Event::Insert << "" << QVariant();
    QTest::newRow("linking the group to the capture")
        << "velmorant.link_chains_groups" << Event::Insert << "" << QVariant();
    QTest::newRow("adding the third clip")
        << "velmorant.link_chunk_groups_files" << Event::Insert << "clip_id" << QVariant(103);
    // Entry 3 belongs to capture 2. Entries 1 and 2 of capture 1 are not refused, so if they have
    // moved by then, that has to be undone too.
    QTest::newRow("moving the second capture's entries")
        << "velmorant.logging" << Event::Update << "entry_id" << QVariant(3);
    QTest::newRow("moving the markers") << "velmorant.markers" << Event::Update << "" << QVariant();
    // Group 11 held only clip 103, so it is empty once that clip has moved.
    QTest::newRow("deleting an emptied chunk group")
        << "velmorant.chunk_groups" << Event::Delete << "chunk_group_id" << QVariant(11);
    QTest::newRow("deleting an emptied capture") << "velmorant.chains" << Event::Delete << "chain_id" << QVariant(2);
}

// The second step fails on its marked row: nothing of the merge stays.
void TestMergeClips::failureAtEachStep()
{
    QFETCH(QString, table);
    QFETCH(DatabaseTest::FailureInjector::Event, event);
    QFETCH(QString, column);
    QFETCH(QVariant, marked);

    const QString before = snapshot();
    DirectConnection direct;
    // Declared after the connection it is given, so it is destroyed before it. If it did not work,
    // the merge below would succeed, so it is checked first to give the real reason.
    FailureInjector refuse(direct, table, event, column, marked);
    QVERIFY2(refuse.isValid(), qPrintable(refuse.error()));
    // All five clips of captures 1 and 2 are merged, so both end up empty and the deleting steps
    // are reached. With clip 202 left out, capture 2 would stay and the last row would meet no
    // failure.
    QVERIFY(!SQL::Capture::mergeClipsIntoCapture(::clips({101, 201, 103, 102, 202})).isValid());
    QCOMPARE(snapshot(), before);
}

QTEST_GUILESS_MAIN(TestMergeClips)
#include "tst_merge_clips.moc"
