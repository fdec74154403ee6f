// Captures and chunk groups over the capture tables: creating, linking, updating, deleting and
// reading them, with the refusals that write nothing and the failures that leave nothing half done.
#include "DatabaseTestSupport.h"
#include "MessageCapture.h"
#include "PinnedTimeZone.h"
#include "TestFixtures.h"

#include "database/capture/Capture.h"
#include "database/core/Connection.h"
#include "database/core/DatabaseUtil.h"
#include "database/core/Transaction.h"

#include <QtTest>

#include <algorithm>

using Database::Connection;
using DatabaseTest::DirectConnection;
using DatabaseTest::FailureInjector;

// Runs the SQL::Capture functions on a fixture MariaDB server and checks what they did through a
// second, direct connection. init() rebuilds the same small set of rows before each test and each
// data row, so ids can be written out and no test depends on another. Refusals are checked with a
// Recorder, which shows the statements a call ran, and with snapshot(), which shows whether the
// rows differ afterwards. Failures are provoked by a FailureInjector on one table, set up before
// the call under test, and the snapshots taken around the call must then be equal.
Q_DECLARE_METATYPE(Qorm::CaptureData)

namespace {

// Each name carries its schema, so SQL built from it does not depend on the connection's default
// database.
const QString gChains = QStringLiteral("velmorant.chains");
const QString gGroups = QStringLiteral("velmorant.chunk_groups");
const QString gChainLinks = QStringLiteral("velmorant.link_chains_groups");
const QString gClipLinks = QStringLiteral("velmorant.link_chunk_groups_files");
const QString gClips = QStringLiteral("velmorant.clips");
const QString gAssets = QStringLiteral("velmorant.assets");

// The two are stored as different text: init() writes the recording id in braces and the group
// UUID without them. A lookup with the other form finds no row, as chunkGroups() shows.
const QUuid gRecording(QStringLiteral("{6f1c2a3b-4d5e-4f60-8a7b-9c0d1e2f3a4b}"));
const QUuid gGroupUuid(QStringLiteral("{0a1b2c3d-4e5f-4061-8273-849506a7b8c9}"));

// Statements and warnings while it lives.
class Recorder
{
public:
    // m_capture is a member, so it is in place before the constructor body turns logging on and
    // still there when the destructor turns it off. The destructor passes false whatever the state
    // was before, so logging does not stay on for the next test.
    Recorder() { Database::Util::enableQueryLogging(true); }
    ~Recorder() { Database::Util::enableQueryLogging(false); }
    // Keeps only debug lines that start with "query:", so an empty result means that no statement
    // was logged, even if other debug text was.
    QStringList statements() const
    {
        QStringList result;
        for (const QString &text : m_capture.debugs()) {
            if (text.startsWith(QLatin1String("query:")))
                result << text;
        }
        return result;
    }
    // Looks for the upper-case keywords anywhere in the logged text. It also catches a write that
    // was rolled back, which two equal snapshots would not show.
    bool wrote() const
    {
        // Each call of statements() builds a new list, so it is held here: both iterators must
        // come from the same one.
        const QStringList all = statements();
        return std::any_of(all.cbegin(), all.cend(), [](const QString &statement) {
            return statement.contains(QLatin1String("INSERT")) || statement.contains(QLatin1String("UPDATE"))
                || statement.contains(QLatin1String("DELETE"));
        });
    }
    bool warned(const QString &text) const
    {
        const QStringList all = m_capture.warnings();
        return std::any_of(
            all.cbegin(), all.cend(), [&text](const QString &warning) { return warning.contains(text); });
    }

private:
    MessageCapture m_capture;
};

// The rows of every capture table and of the assets, to tell that a refused or failed write left
// nothing behind.
QStringList snapshot(DirectConnection &direct)
{
    // The result has one string per table in this order, so the index at which QCOMPARE reports a
    // difference tells which table changed.
    const QList<QPair<QString, QString>> tables = {{gChains, QStringLiteral("chain_id, project, tape, recording_id")},
        {gGroups, QStringLiteral("chunk_group_id, source, chunk_group_uuid")},
        {gChainLinks, QStringLiteral("chain_id, chunk_group_id")},
        {gClipLinks, QStringLiteral("chunk_group_id, clip_id, chunk_index")},
        {gAssets, QStringLiteral("asset_id, revision, last_modified")}};
    QStringList rows;
    for (const auto &table : tables) {
        // CONCAT_WS leaves out NULL columns along with their separator. Asset 1 as init() writes
        // it becomes "1|5|2001-01-01 00:00:00".
        const QString row = QStringLiteral("CONCAT_WS('|', %1)").arg(table.second);
        // Sorting by the row text makes two snapshots comparable whatever order the server reads
        // in. The links between captures and groups start as "1|10;1|11;2|20". GROUP_CONCAT over
        // an empty table gives NULL, which becomes an empty string here.
        rows << direct
                    .value(QStringLiteral("SELECT GROUP_CONCAT(%1 ORDER BY %1 SEPARATOR ';') FROM %2")
                               .arg(row, table.first))
                    .toString();
    }
    return rows;
}

} // namespace

// QtTest runs the private slots in the order declared, with init() before each data row; a slot
// ending in _data fills the table for the slot it is named after.
class TestCaptureTables : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanupTestCase();

    void createCapture_data();
    void createCapture();
    void createCaptureFails();
    void createChunkGroup_data();
    void createChunkGroup();
    void groupForCapture();
    void groupForCaptureRefused_data();
    void groupForCaptureRefused();
    void groupForCaptureLinkFails();
    void addClips();
    void addClipRefused_data();
    void addClipRefused();
    void addClipFails();
    void removeClip();

    void updateNothingToWrite();
    void update_data();
    void update();
    void updateRefused_data();
    void updateRefused();
    void updateRevisionFails();

    void deleteCapture_data();
    void deleteCapture();
    void deleteOtherGroupKeepsCapture();
    void deleteChainFails();
    void deleteWithoutIds();

    void readByRecording_data();
    void readByRecording();
    void readById_data();
    void readById();
    void forClip_data();
    void forClip();
    void chunkGroups();
    void samePosition_data();
    void samePosition();
    void modifiedFails();

private:
    // As members these last until after cleanupTestCase(), so the connection is removed while they
    // still exist.
    DatabaseTest::Environment m_environment;
    TestFixtures::ServerInfo m_server;
    // One hour east of UTC: a revision time written in local time would be an hour off.
    PinnedTimeZone m_zone {"ZUR-1"};
};

void TestCaptureTables::initTestCase()
{
    QVERIFY(m_environment.isValid());
    m_server = TestFixtures::mariadb();
    QVERIFY2(m_server.valid, qPrintable(m_server.reason));
}

// Capture 1 ("news", tape "T1") has groups 10 ("cam a") and 11 ("cam b"): group 10 holds clips 101
// at 0 and 102 at 1, group 11 clip 103 at 0. Capture 2 has group 20, which holds no clip. Group 30
// belongs to no capture and holds clip 301. Clips 101..103 have assets 1..3 at revision 5.
void TestCaptureTables::init()
{
    // The connection is asked for here and not in initTestCase(), so each test begins with a check
    // that it is open.
    QVERIFY(DatabaseTest::useFixtureServer());
    QVERIFY(Connection::instance()->openIfNecessary());
    DirectConnection direct;
    // The inserts below use fixed ids, so the tables must be empty first; this also drops what the
    // previous test created.
    QVERIFY2(
        direct.empty({gChains, gGroups, gChainLinks, gClipLinks, gClips, gAssets}), qPrintable(direct.lastError()));
    QVERIFY(direct.exec(QStringLiteral("INSERT INTO velmorant.chains ( chain_id, project, tape, recording_id ) VALUES "
                                       "( 1, 'news', 'T1', ? ), ( 2, 'sport', 'T2', '{11111111-2222-4333-8444-"
                                       "555555555555}' )"),
        {gRecording.toString()}));
    QVERIFY(
        direct.exec(QStringLiteral("INSERT INTO velmorant.chunk_groups ( chunk_group_id, source, chunk_group_uuid ) "
                                   "VALUES ( 10, 'cam a', ? ), ( 11, 'cam b', "
                                   "'22222222-3333-4444-8555-666666666666' ), ( 20, 'cam c', "
                                   "'33333333-4444-4555-8666-777777777777' ), ( 30, 'loose', "
                                   "'44444444-5555-4666-8777-888888888888' )"),
            {gGroupUuid.toString(QUuid::WithoutBraces)}));
    QVERIFY(direct.exec(QStringLiteral("INSERT INTO velmorant.link_chains_groups ( chain_id, chunk_group_id ) VALUES ( "
                                       "1, 10 ), ( 1, 11 ), ( 2, 20 )")));
    QVERIFY(direct.exec(QStringLiteral("INSERT INTO velmorant.link_chunk_groups_files ( chunk_group_id, clip_id, "
                                       "chunk_index ) VALUES ( 10, 101, 0 ), ( 10, 102, 1 ), ( 11, 103, 0 ), ( 30, "
                                       "301, 0 )")));
    // Clip 104 has a row but no asset and no group, which leaves it free for the tests that add a
    // clip. Clip 999, used as the missing one, is deliberately not here.
    QVERIFY(direct.exec(QStringLiteral("INSERT INTO velmorant.clips ( clip_id, asset_id ) VALUES ( 101, 1 ), ( 102, 2 "
                                       "), ( 103, 3 ), ( 104, NULL ), ( 301, NULL )")));
    QVERIFY(direct.exec(QStringLiteral("INSERT INTO velmorant.assets ( asset_id, revision, last_modified ) VALUES ( 1, "
                                       "5, '2001-01-01 00:00:00' ), ( 2, 5, '2001-01-01 00:00:00' ), ( 3, 5, "
                                       "'2001-01-01 00:00:00' )")));
}

// Without init() having run, for instance when no server was found, there may be no connection to
// remove.
void TestCaptureTables::cleanupTestCase()
{
    if (Connection::haveInstance())
        Connection::remove();
}

void TestCaptureTables::createCapture_data()
{
    QTest::addColumn<QUuid>("given");

    QTest::newRow("recording UUID kept") << QUuid(QStringLiteral("{9a8b7c6d-5e4f-4a3b-8c2d-1e0f9a8b7c6d}"));
    // A recording always needs an id to be found by, so createCapture() has to make one up and put
    // it into the record.
    QTest::newRow("null UUID replaced") << QUuid();
}

void TestCaptureTables::createCapture()
{
    QFETCH(QUuid, given);
    Qorm::CaptureData capture;
    capture.setProject(QStringLiteral("weather"));
    capture.setTape(QStringLiteral("T9"));
    capture.setRecordingID(given);
    QVERIFY(SQL::Capture::createCapture(capture));
    // init() takes ids 1 and 2, so a larger one shows that a row was added. The call writes the
    // new id into the record passed in and clears its dirty marks, because everything in it is now
    // stored.
    QVERIFY(capture.captureID() > 2);
    QVERIFY(!capture.isDirty());
    QVERIFY(!capture.recordingID().isNull());
    // A made-up UUID cannot be foreseen; that row is covered by comparing the stored text with the
    // record below.
    if (!given.isNull())
        QCOMPARE(capture.recordingID(), given);

    DirectConnection direct;
    const QString stored = direct
                               .value(QStringLiteral("SELECT recording_id FROM velmorant.chains WHERE chain_id = ?"),
                                   {capture.captureID()})
                               .toString();
    // In braces, lower case: 38 characters.
    QCOMPARE(stored, capture.recordingID().toString());
    // 32 hexadecimal digits, 4 hyphens and 2 braces.
    QCOMPARE(stored.size(), 38);
    QCOMPARE(SQL::Capture::databaseIdFromUuid(capture.recordingID()), capture.captureID());
    const Qorm::CaptureData read = SQL::Capture::getCapture(capture.captureID());
    QCOMPARE(read.project(), QStringLiteral("weather"));
    QCOMPARE(read.tape(), QStringLiteral("T9"));
    QCOMPARE(read.recordingID(), capture.recordingID());
}

void TestCaptureTables::createCaptureFails()
{
    DirectConnection direct;
    // Declared after direct, so it is destroyed first, while the connection passed to it still
    // exists.
    FailureInjector failing(direct, gChains);
    QVERIFY2(failing.isValid(), qPrintable(failing.error()));
    Qorm::CaptureData capture;
    capture.setProject(QStringLiteral("weather"));
    const QStringList before = snapshot(direct);
    QVERIFY(!SQL::Capture::createCapture(capture));
    // The record must look as it did before the call: without an id, and with the project still
    // marked dirty so that a second attempt would write it.
    QCOMPARE(capture.captureID(), -1);
    QVERIFY(!capture.isValid());
    QVERIFY(capture.isDirty(Qorm::CaptureProject));
    QCOMPARE(snapshot(direct), before);
}

void TestCaptureTables::createChunkGroup_data()
{
    QTest::addColumn<QUuid>("given");

    QTest::newRow("UUID kept") << QUuid(QStringLiteral("{5a4b3c2d-1e0f-4a9b-8c7d-6e5f4a3b2c1d}"));
    QTest::newRow("null UUID replaced") << QUuid();
}

void TestCaptureTables::createChunkGroup()
{
    QFETCH(QUuid, given);
    Qorm::ChunkGroupData group;
    group.setSource(QStringLiteral("cam z"));
    group.setUuid(given);
    QVERIFY(SQL::Capture::createCaptureGroup(group));
    QVERIFY(group.isValid());
    if (!given.isNull())
        QCOMPARE(group.uuid(), given);

    // The stored text is compared without braces, unlike a recording id, because getChunkGroup()
    // searches for that form.
    DirectConnection direct;
    QCOMPARE(direct
                 .value(QStringLiteral("SELECT chunk_group_uuid FROM velmorant.chunk_groups WHERE chunk_group_id = ?"),
                     {group.chunkGroupID()})
                 .toString(),
        group.uuid().toString(QUuid::WithoutBraces));
    // Reads the group by UUID and, further down, by id; both ways must lead to the same row.
    const Qorm::ChunkGroupData byUuid = SQL::Capture::getChunkGroup(group.uuid());
    QCOMPARE(byUuid.chunkGroupID(), group.chunkGroupID());
    QCOMPARE(byUuid.source(), QStringLiteral("cam z"));
    QCOMPARE(SQL::Capture::getChunkGroup(group.chunkGroupID()).uuid(), group.uuid());
    // Nothing links it to a capture yet.
    QCOMPARE(direct.count(gChainLinks + QStringLiteral(" WHERE chunk_group_id = ?"), {group.chunkGroupID()}), 0);
}

void TestCaptureTables::groupForCapture()
{
    Qorm::CaptureData capture = SQL::Capture::getCapture(2);
    QVERIFY(capture.isValid());
    capture.setChunkGroupUUID(QUuid(QStringLiteral("{7d6c5b4a-3f2e-4d1c-8b0a-9f8e7d6c5b4a}")));
    // A value other than -1, so that the check below can tell that the new group starts over. An
    // empty group has no last index, and from -1 the first advancing add lands on 0.
    capture.setChunkGroupIndex(4);
    const Qorm::CaptureData withGroup = SQL::Capture::createCaptureGroup(capture, QStringLiteral("cam d"));
    QCOMPARE(withGroup.captureID(), 2);
    QVERIFY(withGroup.chunkGroupID() > 30);
    QCOMPARE(withGroup.chunkGroupUUID(), capture.chunkGroupUUID());
    QCOMPARE(withGroup.chunkGroupIndex(), -1);
    // The new group joins group 20 and does not replace it.
    QCOMPARE(SQL::Capture::captureGroups(2), (QList<int> {20, withGroup.chunkGroupID()}));
    QCOMPARE(SQL::Capture::getChunkGroup(withGroup.chunkGroupID()).source(), QStringLiteral("cam d"));

    // The one-argument form takes the record's source and a new UUID when it has none.
    Qorm::CaptureData plain = SQL::Capture::getCapture(2);
    plain.setSource(QStringLiteral("cam e"));
    const Qorm::CaptureData second = SQL::Capture::createCaptureGroup(plain);
    QVERIFY(!second.chunkGroupUUID().isNull());
    // Looking the group up by the UUID in the returned record shows that this UUID was stored and
    // not only put into the record.
    QCOMPARE(SQL::Capture::getChunkGroup(second.chunkGroupUUID()).source(), QStringLiteral("cam e"));
}

void TestCaptureTables::groupForCaptureRefused_data()
{
    QTest::addColumn<int>("capture");
    // Tells whether the call may reach the server. Ids 0 and -1 are refused before any SQL, while
    // 77 could exist, so only a SELECT can show that it does not.
    QTest::addColumn<bool>("lookedUp");

    QTest::newRow("id 0") << 0 << false;
    QTest::newRow("id -1") << -1 << false;
    QTest::newRow("no such capture") << 77 << true;
}

void TestCaptureTables::groupForCaptureRefused()
{
    QFETCH(int, capture);
    QFETCH(bool, lookedUp);
    Qorm::CaptureData record;
    record.setCaptureID(capture);
    DirectConnection direct;
    // Taken before the recorder exists, so that its own SELECTs cannot be counted among the
    // statements of the call.
    const QStringList before = snapshot(direct);
    Recorder recorder;
    QVERIFY(!SQL::Capture::createCaptureGroup(record, QStringLiteral("cam")).isValid());
    QVERIFY(!recorder.wrote());
    // Checks both ways: a row with false must run no statement at all, a row with true at least
    // one.
    QCOMPARE(recorder.statements().isEmpty(), !lookedUp);
    if (!lookedUp)
        QVERIFY(recorder.warned(QStringLiteral("no capture id - can't create new capture group")));
    QCOMPARE(snapshot(direct), before);
}

// The group without its link would belong to no capture: neither stays.
void TestCaptureTables::groupForCaptureLinkFails()
{
    DirectConnection direct;
    // The link row needs the id of the new group, so the group is written before the link fails.
    // Equal snapshots therefore mean that the group's insert was undone.
    FailureInjector failing(direct, gChainLinks);
    QVERIFY2(failing.isValid(), qPrintable(failing.error()));
    const QStringList before = snapshot(direct);
    QVERIFY(!SQL::Capture::createCaptureGroup(SQL::Capture::getCapture(2), QStringLiteral("cam")).isValid());
    QCOMPARE(snapshot(direct), before);
}

void TestCaptureTables::addClips()
{
    // A new group starts at index -1, which the index check after the loop counts from.
    const Qorm::CaptureData made = SQL::Capture::createCaptureGroup(SQL::Capture::getCapture(2), QStringLiteral("b"));
    QVERIFY(made.isValid());
    Qorm::CaptureData capture = made;
    DirectConnection direct;
    // The ids are out of order on purpose: sorted by id the list read back would be 101, 102, 103.
    // Each add moves the index on before storing, so from -1 the clips go to 0, 1 and 2.
    for (const int clip : {103, 101, 102})
        QVERIFY(SQL::Capture::addClipToCapture(capture, clip, true));
    QCOMPARE(capture.chunkGroupIndex(), 2);
    QCOMPARE(SQL::Capture::clipIDsInCaptureGroup(capture.chunkGroupID()), (QList<int> {103, 101, 102}));

    // Without advancing, the clip goes at the record's own index.
    capture.setChunkGroupIndex(7);
    // Places 3 to 6 stay unused, so an index need not follow directly on the last one.
    QVERIFY(SQL::Capture::addClipToCapture(capture, 104, false));
    QCOMPARE(capture.chunkGroupIndex(), 7);
    QCOMPARE(direct
                 .value(QStringLiteral("SELECT chunk_index FROM velmorant.link_chunk_groups_files WHERE clip_id = "
                                       "104"))
                 .toInt(),
        7);
}

void TestCaptureTables::addClipRefused_data()
{
    QTest::addColumn<int>("group");
    QTest::addColumn<int>("clip");
    QTest::addColumn<bool>("lookedUp");

    QTest::newRow("no chunk group") << -1 << 104 << false;
    QTest::newRow("chunk group 0") << 0 << 104 << false;
    QTest::newRow("clip -1") << 20 << -1 << false;
    QTest::newRow("clip 0") << 20 << 0 << false;
    // Group 55 and clip 999 are valid as numbers, so it takes a read to find that their rows are
    // missing; the rows above are refused without one.
    QTest::newRow("chunk group without row") << 55 << 104 << true;
    QTest::newRow("clip without row") << 20 << 999 << true;
}

void TestCaptureTables::addClipRefused()
{
    QFETCH(int, group);
    QFETCH(int, clip);
    QFETCH(bool, lookedUp);
    // Starts from a capture that exists, so that only the group or the clip can be the cause of
    // the refusal.
    Qorm::CaptureData capture = SQL::Capture::getCapture(2);
    capture.setChunkGroupID(group);
    capture.setChunkGroupIndex(3);
    DirectConnection direct;
    const QStringList before = snapshot(direct);
    Recorder recorder;
    QVERIFY(!SQL::Capture::addClipToCapture(capture, clip, true));
    // With advancing asked for, a successful add would have made this 4. A refused one must leave
    // it, or the next clip would skip a place.
    QCOMPARE(capture.chunkGroupIndex(), 3);
    QVERIFY(!recorder.wrote());
    QCOMPARE(recorder.statements().isEmpty(), !lookedUp);
    QCOMPARE(snapshot(direct), before);
}

void TestCaptureTables::addClipFails()
{
    DirectConnection direct;
    FailureInjector failing(direct, gClipLinks);
    QVERIFY2(failing.isValid(), qPrintable(failing.error()));
    Qorm::CaptureData capture = SQL::Capture::getCapture(2);
    // getCapture() fills in no group, since a capture can have several, so the group is set by
    // hand.
    capture.setChunkGroupID(20);
    Recorder recorder;
    QVERIFY(!SQL::Capture::addClipToCapture(capture, 104, true));
    QVERIFY(recorder.warned(QStringLiteral("SQL::Capture::addClipToCapture - failed to add")));
    // The index moves on only once the link is stored; otherwise the next clip would go to 1 and
    // leave 0 empty.
    QCOMPARE(capture.chunkGroupIndex(), -1);
}

void TestCaptureTables::removeClip()
{
    // forClip() also fills in the clip's group, here 10, which removeClipFromCapture() needs.
    Qorm::CaptureData capture = SQL::Capture::forClip(101);
    QVERIFY(SQL::Capture::removeClipFromCapture(capture, 101));
    // The clip left behind keeps its index.
    QCOMPARE(SQL::Capture::clipIDsInCaptureAtChunkIndex(1, 1), QList<int> {102});
    // Before the removal this place held 101 and 103, one from each group. Had the clips been
    // renumbered, 102 would now stand here too.
    QCOMPARE(SQL::Capture::clipIDsInCaptureAtChunkIndex(1, 0), QList<int> {103});
    // Without a group there is no link to look for, so the call is refused before any SQL.
    capture.setChunkGroupID(-1);
    Recorder recorder;
    QVERIFY(!SQL::Capture::removeClipFromCapture(capture, 102));
    QVERIFY(recorder.statements().isEmpty());
}

void TestCaptureTables::updateNothingToWrite()
{
    Qorm::CaptureData capture = SQL::Capture::getCapture(1);
    // The recording id is not among the fields an update writes. With nothing else changed the
    // result is Unchanged, and the mark stays because the new value was not stored.
    capture.setRecordingID(QUuid(QStringLiteral("{0f0e0d0c-0b0a-4908-8706-050403020100}")));
    // Started after getCapture(), whose SELECT would otherwise be in the list.
    Recorder recorder;
    QCOMPARE(SQL::Capture::updateCapture(capture, true), Database::Util::Unchanged);
    QVERIFY(recorder.statements().isEmpty());
    QVERIFY(capture.isDirty(Qorm::CaptureRecordingID));
}

void TestCaptureTables::update_data()
{
    QTest::addColumn<QString>("tape");
    QTest::addColumn<bool>("markModified");
    QTest::addColumn<int>("result");
    // Expected for all three assets: init() sets 5, and one raise makes it 6.
    QTest::addColumn<int>("revision");

    QTest::newRow("changed, revisions raised") << QStringLiteral("T7") << true << int(Database::Util::Updated) << 6;
    QTest::newRow("changed, revisions left") << QStringLiteral("T7") << false << int(Database::Util::Updated) << 5;
    // Only a value that differs from the stored one counts as a change, so the revisions stay at 5
    // although raising them was asked for.
    QTest::newRow("same value, nothing raised") << QStringLiteral("T1") << true << int(Database::Util::Unchanged) << 5;
}

void TestCaptureTables::update()
{
    QFETCH(QString, tape);
    QFETCH(bool, markModified);
    QFETCH(int, result);
    QFETCH(int, revision);
    Qorm::CaptureData capture = SQL::Capture::getCapture(1);
    // Goes through another value first, so that the setters see a real change even in the row that
    // ends on T1 again.
    capture.setTape(QStringLiteral("changing"));
    capture.setTape(tape);
    const QDateTime before = QDateTime::currentDateTimeUtc().addSecs(-1);
    QCOMPARE(int(SQL::Capture::updateCapture(capture, markModified)), result);
    // Holds for Unchanged too: the database has the same value, so nothing is left to write.
    QVERIFY(!capture.isDirty());
    QCOMPARE(SQL::Capture::getCaptureTape(1), tape);

    DirectConnection direct;
    // Assets 1 and 2 belong to clips of group 10 and asset 3 to a clip of group 11, so the raise
    // has to cover every group of the capture, and each asset just once.
    for (int asset = 1; asset <= 3; ++asset) {
        QCOMPARE(
            direct.value(QStringLiteral("SELECT revision FROM velmorant.assets WHERE asset_id = ?"), {asset}).toInt(),
            revision);
    }
    if (revision == 6) {
        // Written as UTC: in the pinned zone a local time would be an hour away.
        QDateTime written = direct
                                .value(QStringLiteral("SELECT last_modified FROM velmorant.assets WHERE asset_id = "
                                                      "1"))
                                .toDateTime();
        // Relabels the reading as UTC without moving it; converting it would hide the very hour
        // that the pinned zone is there to show.
        written.setTimeSpec(Qt::UTC);
        QVERIFY2(written >= before && written <= QDateTime::currentDateTimeUtc().addSecs(1),
            qPrintable(written.toString(Qt::ISODate)));
    }
}

void TestCaptureTables::updateRefused_data()
{
    QTest::addColumn<int>("capture");
    QTest::addColumn<bool>("lookedUp");

    QTest::newRow("id -1") << -1 << false;
    QTest::newRow("id 0") << 0 << false;
    QTest::newRow("no such capture") << 77 << true;
}

void TestCaptureTables::updateRefused()
{
    QFETCH(int, capture);
    QFETCH(bool, lookedUp);
    Qorm::CaptureData record;
    record.setCaptureID(capture);
    // Gives the update something to write; without a change it could return Unchanged, and the id
    // would not be tested.
    record.setProject(QStringLiteral("elsewhere"));
    DirectConnection direct;
    const QStringList before = snapshot(direct);
    Recorder recorder;
    QCOMPARE(SQL::Capture::updateCapture(record, true), Database::Util::UpdateFailed);
    // The mark has to survive the refusal, or the record would pass for stored.
    QVERIFY(record.isDirty(Qorm::CaptureProject));
    QVERIFY(!recorder.wrote());
    QCOMPARE(recorder.statements().isEmpty(), !lookedUp);
    QCOMPARE(snapshot(direct), before);
}

// The revisions say the capture changed: when they cannot be raised, the change is not kept.
void TestCaptureTables::updateRevisionFails()
{
    DirectConnection direct;
    // Fails for asset 2 alone. If the assets are raised in id order, asset 1 is already at 6 by
    // then; that raise and the new project name both have to be undone.
    FailureInjector failing(direct, gAssets, FailureInjector::Event::Update, QStringLiteral("asset_id"), 2);
    QVERIFY2(failing.isValid(), qPrintable(failing.error()));
    Qorm::CaptureData capture = SQL::Capture::getCapture(1);
    capture.setProject(QStringLiteral("elsewhere"));
    const QStringList before = snapshot(direct);
    QCOMPARE(SQL::Capture::updateCapture(capture, true), Database::Util::UpdateFailed);
    QVERIFY(capture.isDirty(Qorm::CaptureProject));
    QCOMPARE(snapshot(direct), before);
}

void TestCaptureTables::deleteCapture_data()
{
    QTest::addColumn<int>("capture");
    QTest::addColumn<int>("group");
    QTest::addColumn<bool>("result");
    // The ids that must be left in each table afterwards, in ascending order.
    QTest::addColumn<QList<int>>("chains");
    QTest::addColumn<QList<int>>("groups");

    // Group 20 has no clips and is the only group of capture 2, so both can go. That leaves
    // capture 1 and groups 10, 11 and 30.
    QTest::newRow("empty last group: group and capture go")
        << 2 << 20 << true << QList<int> {1} << QList<int> {10, 11, 30};
    QTest::newRow("group still holds clips: nothing goes")
        << 1 << 11 << false << QList<int> {1, 2} << QList<int> {10, 11, 20, 30};
    // There is no group to remove first, and capture 1 still has links to 10 and 11.
    QTest::newRow("capture without group id: kept while it has groups")
        << 1 << -1 << false << QList<int> {1, 2} << QList<int> {10, 11, 20, 30};
}

void TestCaptureTables::deleteCapture()
{
    QFETCH(int, capture);
    QFETCH(int, group);
    QFETCH(bool, result);
    QFETCH(QList<int>, chains);
    QFETCH(QList<int>, groups);
    Qorm::CaptureData record = SQL::Capture::getCapture(capture);
    record.setChunkGroupID(group);
    QCOMPARE(SQL::Capture::deleteCapture(record), result);
    DirectConnection direct;
    QList<int> storedChains;
    // The ids come back as one text such as "1,2", which is split into numbers. An empty table
    // would give a single 0 here, but each row expects something to remain.
    for (const QString &id : direct
                                 .value(QStringLiteral("SELECT GROUP_CONCAT(chain_id ORDER BY chain_id) FROM "
                                                       "velmorant.chains"))
                                 .toString()
                                 .split(QLatin1Char(',')))
        storedChains << id.toInt();
    QCOMPARE(storedChains, chains);
    QList<int> storedGroups;
    for (const QString &id : direct
                                 .value(QStringLiteral("SELECT GROUP_CONCAT(chunk_group_id ORDER BY chunk_group_id) "
                                                       "FROM velmorant.chunk_groups"))
                                 .toString()
                                 .split(QLatin1Char(',')))
        storedGroups << id.toInt();
    QCOMPARE(storedGroups, groups);
    // No link names a group that is gone.
    QCOMPARE(direct.count(gChainLinks
                 + QStringLiteral(" WHERE chunk_group_id NOT IN (SELECT chunk_group_id FROM "
                                  "velmorant.chunk_groups)")),
        0);
}

// The record's group goes with its links; the capture stays for its other group.
void TestCaptureTables::deleteOtherGroupKeepsCapture()
{
    DirectConnection direct;
    // A group that holds clips is not deleted, so its clip links have to go first.
    QVERIFY(direct.exec(QStringLiteral("DELETE FROM velmorant.link_chunk_groups_files WHERE chunk_group_id = 11")));
    Qorm::CaptureData record = SQL::Capture::getCapture(1);
    record.setChunkGroupID(11);
    Recorder recorder;
    // The result speaks of the capture and not of the group: it is false because the capture
    // stays, yet group 11 is gone afterwards.
    QVERIFY(!SQL::Capture::deleteCapture(record));
    QVERIFY(recorder.warned(QStringLiteral("still has 1 link(s) to chunk groups so not removing it")));
    QCOMPARE(direct.count(gChains + QStringLiteral(" WHERE chain_id = 1")), 1);
    QCOMPARE(direct.count(gGroups + QStringLiteral(" WHERE chunk_group_id = 11")), 0);
    QCOMPARE(SQL::Capture::captureGroups(1), QList<int> {10});
    // The other group can now take the capture with it.
    QVERIFY(direct.exec(QStringLiteral("DELETE FROM velmorant.link_chunk_groups_files WHERE chunk_group_id = 10")));
    // Group 10 is now empty and the last one, so the same call deletes the capture as well and
    // returns true.
    record.setChunkGroupID(10);
    QVERIFY(SQL::Capture::deleteCapture(record));
    QCOMPARE(direct.count(gChains + QStringLiteral(" WHERE chain_id = 1")), 0);
}

// A chain that cannot be deleted is a failure, and its group stays with it.
void TestCaptureTables::deleteChainFails()
{
    DirectConnection direct;
    // Group 20 is empty and the only group of capture 2, so without this the call would succeed,
    // as in the first row of deleteCapture_data(). Failing the chain's own deletion shows that the
    // group and its link are kept or put back.
    FailureInjector failing(direct, gChains, FailureInjector::Event::Delete);
    QVERIFY2(failing.isValid(), qPrintable(failing.error()));
    Qorm::CaptureData record = SQL::Capture::getCapture(2);
    record.setChunkGroupID(20);
    const QStringList before = snapshot(direct);
    Recorder recorder;
    QVERIFY(!SQL::Capture::deleteCapture(record));
    QVERIFY(recorder.warned(QStringLiteral("failed to remove chain from velmorant database")));
    QCOMPARE(snapshot(direct), before);
}

void TestCaptureTables::deleteWithoutIds()
{
    DirectConnection direct;
    const QStringList before = snapshot(direct);
    Recorder recorder;
    // A new record has neither a capture id nor a group id, so there is nothing to look up and no
    // statement may run.
    QVERIFY(!SQL::Capture::deleteCapture(Qorm::CaptureData()));
    QVERIFY(recorder.statements().isEmpty());
    QCOMPARE(snapshot(direct), before);
}

void TestCaptureTables::readByRecording_data()
{
    QTest::addColumn<QUuid>("recording");
    QTest::addColumn<int>("capture");

    QTest::newRow("stored in braces") << gRecording << 1;
    QTest::newRow("unknown") << QUuid(QStringLiteral("{12345678-1234-4234-8234-123456789abc}")) << -1;
    QTest::newRow("null") << QUuid() << -1;
}

void TestCaptureTables::readByRecording()
{
    QFETCH(QUuid, recording);
    QFETCH(int, capture);
    const Qorm::CaptureData read = SQL::Capture::getCapture(recording);
    QCOMPARE(read.captureID(), capture);
    // Both lookups must agree, also on -1 for an unknown or null UUID.
    QCOMPARE(SQL::Capture::databaseIdFromUuid(recording), capture);
    if (capture > 0) {
        QCOMPARE(read.project(), QStringLiteral("news"));
        QCOMPARE(read.tape(), QStringLiteral("T1"));
        QCOMPARE(read.recordingID(), recording);
        // A recording leads to a capture, which may have several groups, so none is chosen.
        QCOMPARE(read.chunkGroupID(), -1);
        // Reading must not count as changing: a dirty record would make a later update write
        // values nobody set.
        QVERIFY(!read.isDirty());
    }
}

void TestCaptureTables::readById_data()
{
    QTest::addColumn<int>("capture");
    // A null tape stands for "no capture expected"; the test takes the expected validity from it.
    QTest::addColumn<QString>("tape");
    QTest::addColumn<bool>("lookedUp");

    QTest::newRow("stored") << 2 << QStringLiteral("T2") << true;
    QTest::newRow("no row") << 77 << QString() << true;
    QTest::newRow("id 0") << 0 << QString() << false;
    QTest::newRow("id -1") << -1 << QString() << false;
}

void TestCaptureTables::readById()
{
    QFETCH(int, capture);
    QFETCH(QString, tape);
    QFETCH(bool, lookedUp);
    Recorder recorder;
    const Qorm::CaptureData read = SQL::Capture::getCapture(capture);
    QCOMPARE(read.isValid(), !tape.isNull());
    QCOMPARE(read.tape(), tape);
    QCOMPARE(SQL::Capture::getCaptureTape(capture), tape);
    // Covers both calls above: for ids 0 and -1 neither getCapture() nor getCaptureTape() may run
    // a statement.
    QCOMPARE(recorder.statements().isEmpty(), !lookedUp);
    if (!tape.isNull())
        QCOMPARE(read.recordingID(), QUuid(QStringLiteral("{11111111-2222-4333-8444-555555555555}")));
}

void TestCaptureTables::forClip_data()
{
    QTest::addColumn<int>("clip");
    QTest::addColumn<int>("capture");
    QTest::addColumn<int>("group");
    QTest::addColumn<int>("index");
    QTest::addColumn<QString>("source");

    QTest::newRow("second clip of a group") << 102 << 1 << 10 << 1 << QStringLiteral("cam a");
    // The group's own fields are filled in even though no capture owns it, so a caller must check
    // the capture id separately.
    QTest::newRow("group of no capture") << 301 << -1 << 30 << 0 << QStringLiteral("loose");
    // Clip 104 exists but has no link, and the result is the same as for an invalid id.
    QTest::newRow("clip in no group") << 104 << -1 << -1 << -1 << QString();
    QTest::newRow("clip id 0") << 0 << -1 << -1 << -1 << QString();
}

void TestCaptureTables::forClip()
{
    QFETCH(int, clip);
    QFETCH(int, capture);
    QFETCH(int, group);
    QFETCH(int, index);
    QFETCH(QString, source);
    const Qorm::CaptureData read = SQL::Capture::forClip(clip);
    QCOMPARE(read.captureID(), capture);
    QCOMPARE(read.chunkGroupID(), group);
    QCOMPARE(read.chunkGroupIndex(), index);
    QCOMPARE(read.source(), source);
    QVERIFY(!read.isDirty());
    // Only rows of capture 1 have the UUIDs kept in the constants at the top, so the others skip
    // these checks.
    if (capture == 1) {
        QCOMPARE(read.chunkGroupUUID(), gGroupUuid);
        QCOMPARE(read.recordingID(), gRecording);
        QCOMPARE(read.project(), QStringLiteral("news"));
    }
}

void TestCaptureTables::chunkGroups()
{
    QCOMPARE(SQL::Capture::captureGroups(1), (QList<int> {10, 11}));
    QCOMPARE(SQL::Capture::captureGroups(-1), QList<int>());
    // The UUID is stored and looked up without braces.
    QCOMPARE(SQL::Capture::getChunkGroup(gGroupUuid).chunkGroupID(), 10);
    // toString() puts braces around the text, and the comparison is made on the text as stored, so
    // this finds nothing.
    QCOMPARE(SQL::Capture::getChunkGroup(true, {gGroupUuid.toString()}).chunkGroupID(), -1);
    QCOMPARE(SQL::Capture::getChunkGroup(11).uuid(), QUuid(QStringLiteral("{22222222-3333-4444-8555-666666666666}")));
    QVERIFY(!SQL::Capture::getChunkGroup(12).isValid());
    // Started only now, because the lookups above do run statements. Id 0 and a null UUID must
    // not.
    Recorder recorder;
    QVERIFY(!SQL::Capture::getChunkGroup(0).isValid());
    QVERIFY(!SQL::Capture::getChunkGroup(QUuid()).isValid());
    QVERIFY(recorder.statements().isEmpty());
}

void TestCaptureTables::samePosition_data()
{
    QTest::addColumn<int>("capture");
    QTest::addColumn<int>("group");
    QTest::addColumn<int>("index");
    QTest::addColumn<QList<int>>("clips");

    // Place 0 holds 101 in group 10 and 103 in group 11: the search covers all groups of the
    // capture, not just the one in the record.
    QTest::newRow("both groups at 0") << 1 << 10 << 0 << QList<int> {101, 103};
    // Group 11 has no clip at 1; 102 comes from group 10. The record's group has to be set, but it
    // does not narrow the result.
    QTest::newRow("one group at 1") << 1 << 11 << 1 << QList<int> {102};
    QTest::newRow("index -1") << 1 << 10 << -1 << QList<int>();
    QTest::newRow("group -1") << 1 << -1 << 0 << QList<int>();
    QTest::newRow("capture -1") << -1 << 10 << 0 << QList<int>();
}

void TestCaptureTables::samePosition()
{
    QFETCH(int, capture);
    QFETCH(int, group);
    QFETCH(int, index);
    QFETCH(QList<int>, clips);
    Qorm::CaptureData record;
    record.setCaptureID(capture);
    record.setChunkGroupID(group);
    record.setChunkGroupIndex(index);
    Recorder recorder;
    QCOMPARE(SQL::Capture::clipIDsInSameCaptureGroupPosition(record), clips);
    // The rows that expect no clips are exactly those with a -1 in them, and these must be refused
    // before any SQL.
    if (clips.isEmpty())
        QVERIFY(recorder.statements().isEmpty());
}

// Either every clip of the capture shows the change or none does.
void TestCaptureTables::modifiedFails()
{
    DirectConnection direct;
    // Asset 3 belongs to the clip in the capture's other group. Raised in id order, assets 1 and 2
    // would already be at 6 when it fails, and both must go back to 5.
    FailureInjector failing(direct, gAssets, FailureInjector::Event::Update, QStringLiteral("asset_id"), 3);
    QVERIFY2(failing.isValid(), qPrintable(failing.error()));
    const QStringList before = snapshot(direct);
    QVERIFY(!SQL::Capture::captureModified(1));
    QCOMPARE(snapshot(direct), before);
}

// The class is defined in a source file, so the moc output has to be included below it.
QTEST_GUILESS_MAIN(TestCaptureTables)
#include "tst_capture_tables.moc"
