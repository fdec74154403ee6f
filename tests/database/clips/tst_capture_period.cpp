// The timecode period a capture covers, from its first clip to its last in the capture's order,
// and the clip at a position of one chunk index: whole clips loaded through SQL::Clip.
#include "ClipFixture.h"
#include "DatabaseTestSupport.h"
#include "PinnedTimeZone.h"
#include "TestFixtures.h"

#include "database/clips/CaptureTables.h"
#include "database/core/Connection.h"
#include "media/core/FrameRate.h"

#include <QtTest>

using Database::Connection;
using DatabaseTest::ClipFixture;
using DatabaseTest::DirectConnection;

namespace {

// Fixes seconds and frames at 0 and the rate at 25. The fixture stores this text and period()
// formats its results the same way, so both sides can be compared as strings.
QString at(int hours, int minutes)
{
    return Media::Timecode(hours, minutes, 0, 0, Media::FrameRate(25, 1, false))
        .toString(Media::Timecode::FormatWithRate);
}

} // namespace

// init() stores the same five clips and four captures before every data row, and the tests only
// read them. The captures have fixed ids, while the clip ids are whatever the fixture handed out,
// so the data rows speak of clips by fixture number and m_clips translates.
class TestCapturePeriod : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanupTestCase();

    void period_data();
    void period();
    void clipAtPosition_data();
    void clipAtPosition();

private:
    DatabaseTest::Environment m_environment;
    TestFixtures::ServerInfo m_server;
    // As a member it is constructed with the test object, so the zone is set before initTestCase()
    // opens the connection, and it stays until the object goes.
    PinnedTimeZone m_zone {"ZUR-2"};
    // Clip ids of the fixture clips 1 to 5.
    QMap<int, int> m_clips;
};

void TestCapturePeriod::initTestCase()
{
    QVERIFY(m_environment.isValid());
    m_server = TestFixtures::mariadb();
    QVERIFY2(m_server.valid, qPrintable(m_server.reason));
    QVERIFY(DatabaseTest::useFixtureServer());
    QVERIFY(Connection::instance()->openIfNecessary());
}

// Capture 9001: group 9010 holds clip 3 at index 0 and clip 1 at 1, group 9011 clip 4 at 0 and
// clip 2 at 1, so the capture runs 3, 4, 1, 2 while the clip ids and the link rows run otherwise.
// Capture 9002 holds clip 5 alone; capture 9003 a link to a clip that has no row, at index 0
// before clip 5 at 1; capture 9004 an empty group.
void TestCapturePeriod::init()
{
    DirectConnection direct;
    QVERIFY2(direct.empty(DatabaseTest::clipTables()), qPrintable(direct.lastError()));
    // The times follow the order of the capture and not that of the clip numbers: clip 1 starts at
    // 11:00, but clip 3 is the earliest at 10:00 and clip 2 ends last at 12:10.
    const QMap<int, QPair<QString, QString>> periods = {{1, {at(11, 0), at(11, 30)}}, {2, {at(12, 0), at(12, 10)}},
        {3, {at(10, 0), at(10, 20)}}, {4, {at(10, 30), at(10, 50)}}, {5, {at(20, 0), at(20, 5)}}};
    for (auto period = periods.cbegin(); period != periods.cend(); ++period) {
        DatabaseTest::ClipFixtureOptions options;
        options.number = period.key();
        options.audioFiles = 1;
        // The captures and chunk groups are written below by hand, because the tests need fixed
        // ids and a chosen order.
        options.capture = false;
        ClipFixture clip;
        QString error;
        QVERIFY2(DatabaseTest::insertClip(direct, options, clip, &error), qPrintable(error));
        // QMap::insert() replaces the value of an existing key, so no clip id from the previous
        // data row survives.
        m_clips.insert(period.key(), clip.clipId);
        // Puts the chosen period in place of what the fixture stored for this clip's video.
        QVERIFY(direct.exec(QStringLiteral("UPDATE velmorant.video_essence SET timecode_start = ?, timecode_end = ? "
                                           "WHERE clip_id = ?"),
            {period.value().first, period.value().second, clip.clipId}));
    }
    // A capture's id is its chain_id. Project and tape are the same for all four, so nothing but
    // the id tells them apart.
    QVERIFY(direct.exec(QStringLiteral("INSERT INTO velmorant.chains ( chain_id, project, tape ) VALUES ( 9001, 'p', "
                                       "'t' ), ( 9002, 'p', 't' ), ( 9003, 'p', 't' ), ( 9004, 'p', 't' )")));
    QVERIFY(
        direct.exec(QStringLiteral("INSERT INTO velmorant.chunk_groups ( chunk_group_id, source ) VALUES ( 9010, 'a' "
                                   "), ( 9011, 'b' ), ( 9020, 'a' ), ( 9030, 'a' ), ( 9040, 'a' )")));
    QVERIFY(
        direct.exec(QStringLiteral("INSERT INTO velmorant.link_chains_groups ( chain_id, chunk_group_id ) VALUES ( "
                                   "9001, 9010 ), ( 9001, 9011 ), ( 9002, 9020 ), ( 9003, 9030 ), ( 9004, 9040 )")));
    // Each entry is chunk group, clip id, chunk index. In group 9010 the clip at index 1 is listed
    // before the one at 0, so reading the links in insertion order gives a wrong result. No clip
    // row is made for 77777.
    const QList<QList<int>> links
        = {{9010, m_clips.value(1), 1}, {9010, m_clips.value(3), 0}, {9011, m_clips.value(2), 1},
            {9011, m_clips.value(4), 0}, {9020, m_clips.value(5), 0}, {9030, 77777, 0}, {9030, m_clips.value(5), 1}};
    for (const QList<int> &link : links)
        QVERIFY(direct.exec(QStringLiteral("INSERT INTO velmorant.link_chunk_groups_files ( chunk_group_id, clip_id, "
                                           "chunk_index ) VALUES ( ?, ?, ? )"),
            {link.at(0), link.at(1), link.at(2)}));
}

void TestCapturePeriod::cleanupTestCase()
{
    if (Connection::haveInstance())
        Connection::remove();
}

void TestCapturePeriod::period_data()
{
    QTest::addColumn<int>("capture");
    QTest::addColumn<QString>("start");
    QTest::addColumn<QString>("end");

    // The start comes from clip 3 in group 9010 and the end from clip 2 in group 9011, so the
    // period has to span both groups.
    QTest::newRow("first at index 0 to last at the highest") << 9001 << at(10, 0) << at(12, 10);
    QTest::newRow("one clip: its own period") << 9002 << at(20, 0) << at(20, 5);
    // Clip 5 at index 1 does have a period, 20:00 to 20:05, but it must not stand in for the
    // missing first clip.
    QTest::newRow("first clip has no row") << 9003 << QString() << QString();
    QTest::newRow("no clips") << 9004 << QString() << QString();
    // Unlike 9004, which has a chain and an empty group, 9999 has no rows at all.
    QTest::newRow("no such capture") << 9999 << QString() << QString();
    QTest::newRow("id 0") << 0 << QString() << QString();
    QTest::newRow("id -1") << -1 << QString() << QString();
}

void TestCapturePeriod::period()
{
    QFETCH(int, capture);
    QFETCH(QString, start);
    QFETCH(QString, end);
    const Media::TimecodePeriod period = SQL::Capture::timecodePeriod(capture);
    // A null start in the data means that no period is expected. The check comes first because a
    // null period has no start or end to compare.
    QCOMPARE(period.isNull(), start.isNull());
    if (start.isNull())
        return;
    QCOMPARE(period.start().toString(Media::Timecode::FormatWithRate), start);
    QCOMPARE(period.end().toString(Media::Timecode::FormatWithRate), end);
}

void TestCapturePeriod::clipAtPosition_data()
{
    QTest::addColumn<int>("capture");
    QTest::addColumn<int>("index");
    // Counts among the clips that share one chunk index, across the groups of the capture.
    QTest::addColumn<int>("position");
    // The fixture clip's number; 0 for an empty record.
    QTest::addColumn<int>("clip");

    // Index 0 is held by clip 3 in group 9010 and clip 4 in group 9011, so positions 0 and 1 step
    // from one group to the next.
    QTest::newRow("index 0, first") << 9001 << 0 << 0 << 3;
    QTest::newRow("index 0, second") << 9001 << 0 << 1 << 4;
    QTest::newRow("index 1, first") << 9001 << 1 << 0 << 1;
    QTest::newRow("index 1, second") << 9001 << 1 << 1 << 2;
    // Two clips have index 1, so position 2 is the first one past the end.
    QTest::newRow("position past the clips") << 9001 << 1 << 2 << 0;
    QTest::newRow("position -1") << 9001 << 0 << -1 << 0;
    QTest::newRow("index with no clips") << 9001 << 5 << 0 << 0;
    QTest::newRow("index -1") << 9001 << -1 << 0 << 0;
    // The link row exists, but it leads to clip 77777, so the result is an empty record and not a
    // half filled one.
    QTest::newRow("clip without row") << 9003 << 0 << 0 << 0;
    QTest::newRow("capture 0") << 0 << 0 << 0 << 0;
}

void TestCapturePeriod::clipAtPosition()
{
    QFETCH(int, capture);
    QFETCH(int, index);
    QFETCH(int, position);
    QFETCH(int, clip);
    const Qorm::ClipData read = SQL::Capture::getCaptureClip(capture, index, position);
    // An empty record has clip id -1. Otherwise the fixture number is turned into the id stored by
    // init() for this row.
    QCOMPARE(read.clipID(), clip == 0 ? -1 : m_clips.value(clip));
    if (clip != 0) {
        // Loaded whole: its capture and its essences came with it.
        QCOMPARE(read.capture().captureID(), capture);
        QCOMPARE(read.capture().chunkGroupIndex(), index);
        QCOMPARE(read.videoEssence().size(), 1);
    }
}

QTEST_GUILESS_MAIN(TestCapturePeriod)
#include "tst_capture_period.moc"
