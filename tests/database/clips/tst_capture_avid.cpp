// Whether a capture's chunk group holds the pieces of one Avid master clip, from the master mob
// ids of its clips' video files.
#include "DatabaseTestSupport.h"
#include "TestFixtures.h"

#include "database/clips/CaptureTables.h"
#include "database/core/Connection.h"

#include <QtTest>

using Database::Connection;
using DatabaseTest::DirectConnection;

namespace {

// Only these three tables are written here, and init() empties them before each data row, so the
// fixed ids 40, 100 and up, and 200 and up can be inserted again every time.
const QStringList gTables = {QStringLiteral("velmorant.link_chunk_groups_files"),
    QStringLiteral("velmorant.video_essence"), QStringLiteral("velmorant.link_files_aaf")};

const QString gBraced = QStringLiteral("{59d0c430-f990-ad4d-bbf9-f75aab1280ea}");
// The same id in the full form, whose low half is the braced UUID above, and another one.
const QString gFull = QStringLiteral("060a2b340101010501010f4313-a10000-59d0c430f990ad4d-bbf9f75aab12-80ea");
const QString gOther = QStringLiteral("{0f1e2d3c-4b5a-4968-8776-655443322110}");

} // namespace

// Each data row is a scenario of its own: Qt Test calls init() before every row, chunked() then
// writes the clips of group 40 and asks isAvidChunked() about a capture of the row's group.
class TestCaptureAvid : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanupTestCase();

    void chunked_data();
    void chunked();

private:
    DatabaseTest::Environment m_environment;
    TestFixtures::ServerInfo m_server;
};

void TestCaptureAvid::initTestCase()
{
    QVERIFY(m_environment.isValid());
    m_server = TestFixtures::mariadb();
    QVERIFY2(m_server.valid, qPrintable(m_server.reason));
    // The fixture server has to be selected before the connection is opened. A failed check in
    // initTestCase() keeps Qt Test from running the test functions at all.
    QVERIFY(DatabaseTest::useFixtureServer());
    QVERIFY(Connection::instance()->openIfNecessary());
}

void TestCaptureAvid::init()
{
    DirectConnection direct;
    QVERIFY2(direct.empty(gTables), qPrintable(direct.lastError()));
}

void TestCaptureAvid::cleanupTestCase()
{
    // cleanupTestCase() also runs after a failed initTestCase(), which may have stopped before it
    // ever asked for the connection.
    if (Connection::haveInstance())
        Connection::remove();
}

void TestCaptureAvid::chunked_data()
{
    // The master mob id of each clip's video file; an empty text is a clip without video essence,
    // "NULL" a video file without AAF link row, "-" a link row without master mob id.
    QTest::addColumn<QStringList>("masters");
    // The group the capture record names. The clips themselves always go into group 40.
    QTest::addColumn<int>("group");
    QTest::addColumn<bool>("chunked");

    QTest::newRow("two clips, one master") << QStringList {gBraced, gBraced} << 40 << true;
    // The texts differ but name one id, so comparing the stored strings as they are would fail
    // this row.
    QTest::newRow("braced and full form of one id") << QStringList {gBraced, gFull, gBraced} << 40 << true;
    // A valid master is not enough; a single clip is not a set of pieces.
    QTest::newRow("one clip") << QStringList {gBraced} << 40 << false;
    QTest::newRow("different masters") << QStringList {gBraced, gOther} << 40 << false;
    QTest::newRow("a clip without video essence") << QStringList {gBraced, QString()} << 40 << false;
    QTest::newRow("a file without AAF link") << QStringList {gBraced, QStringLiteral("NULL")} << 40 << false;
    QTest::newRow("a link without master mob id") << QStringList {QStringLiteral("-"), gBraced} << 40 << false;
    // Both clips agree here and in the next row, yet the shared text is no usable id, so equality
    // alone must not count.
    QTest::newRow("null UUID") << QStringList {QStringLiteral("{00000000-0000-0000-0000-000000000000}"),
        QStringLiteral("{00000000-0000-0000-0000-000000000000}")}
                               << 40 << false;
    QTest::newRow("text that is no mob id")
        << QStringList {QStringLiteral("Avid"), QStringLiteral("Avid")} << 40 << false;
    // The clips are stored under 40 while the capture asks for 41, which has no link rows.
    QTest::newRow("empty group") << QStringList {gBraced, gBraced} << 41 << false;
    QTest::newRow("no chunk group") << QStringList {gBraced, gBraced} << -1 << false;
    QTest::newRow("chunk group 0") << QStringList {gBraced, gBraced} << 0 << false;
}

void TestCaptureAvid::chunked()
{
    QFETCH(QStringList, masters);
    QFETCH(int, group);
    QFETCH(bool, chunked);
    DirectConnection direct;
    for (int n = 0; n < masters.size(); ++n) {
        // Clip and file ids come from separate ranges, 100 to 102 and 200 to 202 for three
        // masters, so a query that mixes them up finds nothing.
        const int clip = 100 + n;
        const int file = 200 + n;
        QVERIFY(direct.exec(QStringLiteral("INSERT INTO velmorant.link_chunk_groups_files ( chunk_group_id, clip_id, "
                                           "chunk_index ) VALUES( 40, ?, ? )"),
            {clip, n}));
        const QString &master = masters.at(n);
        // The chunk group link is already in, so the clip still counts as a member of the group.
        if (master.isEmpty())
            continue;
        QVERIFY(direct.exec(
            QStringLiteral("INSERT INTO velmorant.video_essence ( clip_id, file_id ) VALUES( ?, ? )"), {clip, file}));
        if (master == QLatin1String("NULL"))
            continue;
        QVERIFY(direct.exec(QStringLiteral("INSERT INTO velmorant.link_files_aaf ( file_id, master_mob_id ) VALUES( "
                                           "?, ? )"),
            {file, master == QLatin1String("-") ? QVariant(QVariant::String) : QVariant(master)}));
    }
    // The record is filled by hand with just its id and group; this test stores no capture row.
    Qorm::CaptureData capture;
    capture.setCaptureID(1);
    capture.setChunkGroupID(group);
    QCOMPARE(SQL::Capture::isAvidChunked(capture), chunked);
}

QTEST_GUILESS_MAIN(TestCaptureAvid)
#include "tst_capture_avid.moc"
