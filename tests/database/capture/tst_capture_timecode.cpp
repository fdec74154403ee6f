// The start timecode of a capture from its first clip's video essence, and the revisions that a
// change to a capture raises on its clips' assets.
#include "DatabaseTestSupport.h"
#include "TestFixtures.h"

#include "database/assettable/Asset.h"
#include "database/capture/Capture.h"
#include "database/core/Connection.h"
#include "database/essences/VideoEssence.h"
#include "media/core/FrameRate.h"

#include <QtTest>

using Database::Connection;
using DatabaseTest::DirectConnection;

namespace {

// init() empties these tables before it inserts, so the fixture's fixed ids can be used again for
// each test and data row. A table that init() starts to write to has to be listed here too, or its
// rows carry over into the next test.
const QStringList gTables = {QStringLiteral("velmorant.link_chains_groups"),
    QStringLiteral("velmorant.link_chunk_groups_files"), QStringLiteral("velmorant.video_essence"),
    QStringLiteral("velmorant.clips"), QStringLiteral("velmorant.assets")};

// Gives the text form that the fixture stores and that the tests expect back. Minutes and seconds
// are 0, so withRate(10, 5, pal) is ten hours and five frames at 25 frames a second.
QString withRate(int hours, int frames, const Media::FrameRate &rate)
{
    return Media::Timecode(hours, 0, 0, frames, rate).toString(Media::Timecode::FormatWithRate);
}

} // namespace

// QTest runs initTestCase() once and init() again before each data row. modified() and revision()
// change stored revisions, and both rely on that fresh fixture.
class TestCaptureTimecode : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanupTestCase();

    void essenceStart_data();
    void essenceStart();
    void captureStart_data();
    void captureStart();
    void modified_data();
    void modified();
    void revision_data();
    void revision();

private:
    // Constructed with the test object, so it is in place before initTestCase() checks it, and it
    // outlives cleanupTestCase().
    DatabaseTest::Environment m_environment;
    TestFixtures::ServerInfo m_server;
};

// When a check fails here, Qt runs none of the test functions, and the server's own reason is
// printed as the message.
void TestCaptureTimecode::initTestCase()
{
    QVERIFY(m_environment.isValid());
    m_server = TestFixtures::mariadb();
    QVERIFY2(m_server.valid, qPrintable(m_server.reason));
}

// Capture 1: group 10 holds clips 101 (index 0) and 102 (index 1), group 11 clip 103 (index 1).
// Capture 2: group 20 holds clip 201 at index 0 without a start text. Capture 3: group 30 holds
// clip 301 at index 1 only. Clip 401 has no essence; clip 501 is stored at 30000/1001.
// Clips 101..103 have assets 1..3 (asset 3 with a NULL revision); clip 201 has no asset.
void TestCaptureTimecode::init()
{
    // The fixture server has to be selected before the connection is opened.
    QVERIFY(DatabaseTest::useFixtureServer());
    QVERIFY(Connection::instance()->openIfNecessary());
    DirectConnection direct;
    QVERIFY2(direct.empty(gTables), qPrintable(direct.lastError()));
    for (const auto &link : QList<QPair<int, int>> {{1, 10}, {1, 11}, {2, 20}, {3, 30}})
        QVERIFY(direct.exec(QStringLiteral("INSERT INTO velmorant.link_chains_groups ( chain_id, chunk_group_id ) "
                                           "VALUES( ?, ? )"),
            {link.first, link.second}));
    // Each entry is group, clip, index. Capture 1 reaches clips 101, 102 and 103 through its two
    // groups, but 101 alone has index 0, so there is one possible first clip.
    const QList<QList<int>> clips = {{10, 101, 0}, {10, 102, 1}, {11, 103, 1}, {20, 201, 0}, {30, 301, 1}};
    for (const QList<int> &link : clips)
        QVERIFY(direct.exec(QStringLiteral("INSERT INTO velmorant.link_chunk_groups_files ( chunk_group_id, clip_id, "
                                           "chunk_index ) VALUES( ?, ?, ? )"),
            {link.at(0), link.at(1), link.at(2)}));
    const Media::FrameRate pal(25, 1, false);
    // The starts differ from clip to clip, so a lookup that picks the wrong clip gives a wrong
    // value: capture 1 must give 10 hours, not 11 or 12. Clip 501 is in no group and is read by
    // clip id only.
    const QList<QPair<int, QVariant>> starts
        = {{101, withRate(10, 5, pal)}, {102, withRate(11, 0, pal)}, {103, withRate(12, 0, pal)}, {201, QString()},
            {301, withRate(13, 0, pal)}, {501, withRate(1, 2, Media::FrameRate(30000, 1001, true))}};
    for (const auto &start : starts)
        QVERIFY(direct.exec(
            QStringLiteral("INSERT INTO velmorant.video_essence ( clip_id, timecode_start ) VALUES( ?, ? )"),
            {start.first, start.second}));
    // Clip 100 + n gets asset n, with revisions 10, 20 and NULL. The fixed old last_modified lets
    // modified() tell a touched asset from an untouched one.
    for (int n = 1; n <= 3; ++n) {
        QVERIFY(direct.exec(
            QStringLiteral("INSERT INTO velmorant.clips ( clip_id, asset_id ) VALUES( ?, ? )"), {100 + n, n}));
        QVERIFY(direct.exec(QStringLiteral("INSERT INTO velmorant.assets ( asset_id, revision, last_modified ) "
                                           "VALUES( ?, ?, '2001-01-01 00:00:00' )"),
            {n, n == 3 ? QVariant(QVariant::Int) : QVariant(n * 10)}));
    }
    QVERIFY(direct.exec(QStringLiteral("INSERT INTO velmorant.clips ( clip_id, asset_id ) VALUES( 201, NULL )")));
}

void TestCaptureTimecode::cleanupTestCase()
{
    // In this class only init() calls instance(), and it doesn't run when initTestCase() fails, so
    // there may be nothing to remove.
    if (Connection::haveInstance())
        Connection::remove();
}

void TestCaptureTimecode::essenceStart_data()
{
    QTest::addColumn<int>("clip");
    QTest::addColumn<QString>("start");

    QTest::newRow("stored with its rate") << 101 << withRate(10, 5, Media::FrameRate(25, 1, false));
    QTest::newRow("drop-frame rate kept") << 501 << withRate(1, 2, Media::FrameRate(30000, 1001, true));
    QTest::newRow("empty text") << 201 << QString();
    QTest::newRow("no essence") << 401 << QString();
    QTest::newRow("clip id 0") << 0 << QString();
}

void TestCaptureTimecode::essenceStart()
{
    QFETCH(int, clip);
    QFETCH(QString, start);
    const Media::Timecode read = SQL::VideoEssence::timecodeStart(clip);
    // An empty expected text stands for a null timecode. Otherwise the text with its rate is
    // compared, which covers the frame rate as well as the position.
    QCOMPARE(read.isNull(), start.isEmpty());
    if (!start.isEmpty())
        QCOMPARE(read.toString(Media::Timecode::FormatWithRate), start);
}

void TestCaptureTimecode::captureStart_data()
{
    QTest::addColumn<int>("capture");
    QTest::addColumn<QString>("start");

    QTest::newRow("first clip at index 0") << 1 << withRate(10, 5, Media::FrameRate(25, 1, false));
    QTest::newRow("its clip has no start") << 2 << QString();
    // Capture 3 does have a clip with a start, 301 at index 1, but that start must not stand in
    // for the missing index 0.
    QTest::newRow("no clip at index 0") << 3 << QString();
    QTest::newRow("no such capture") << 9 << QString();
    QTest::newRow("invalid id") << -1 << QString();
    QTest::newRow("id 0") << 0 << QString();
}

void TestCaptureTimecode::captureStart()
{
    QFETCH(int, capture);
    QFETCH(QString, start);
    const Media::Timecode read = SQL::Capture::timecodeStart(capture);
    QCOMPARE(read.isNull(), start.isEmpty());
    if (!start.isEmpty())
        QCOMPARE(read.toString(Media::Timecode::FormatWithRate), start);
}

void TestCaptureTimecode::modified_data()
{
    QTest::addColumn<int>("capture");
    QTest::addColumn<QList<int>>("revisions");

    // Revisions are listed for assets 1, 2 and 3, with -1 for NULL. Capture 1 spans both groups,
    // so 10 becomes 11, 20 becomes 21 and NULL becomes 1.
    QTest::newRow("every clip asset, NULL becomes 1") << 1 << QList<int> {11, 21, 1};
    QTest::newRow("clip without an asset") << 2 << QList<int> {10, 20, -1};
    QTest::newRow("invalid id") << -1 << QList<int> {10, 20, -1};
}

void TestCaptureTimecode::modified()
{
    QFETCH(int, capture);
    QFETCH(QList<int>, revisions);
    // The call has to succeed in all three rows: a clip without an asset or an invalid id leaves
    // nothing to raise, and that is no failure.
    QVERIFY(SQL::Capture::captureModified(capture));
    DirectConnection direct;
    for (int n = 1; n <= 3; ++n) {
        const QVariant stored
            = direct.value(QStringLiteral("SELECT revision FROM velmorant.assets WHERE asset_id = ?"), {n});
        // NULL is mapped to -1 because toInt() would turn it into 0, which could be taken for a
        // stored revision.
        QCOMPARE(stored.isNull() ? -1 : stored.toInt(), revisions.at(n - 1));
        const bool raised = direct.count(QStringLiteral("velmorant.assets WHERE asset_id = ? AND last_modified > "
                                                        "'2001-01-01 00:00:00'"),
                                {n})
            == 1;
        // Only capture 1 has clips with assets, so in the other rows even the modification time
        // must stay as inserted.
        QCOMPARE(raised, capture == 1);
    }
}

void TestCaptureTimecode::revision_data()
{
    QTest::addColumn<int>("asset");
    QTest::addColumn<int>("result");

    QTest::newRow("stored revision") << 2 << 21;
    QTest::newRow("NULL revision") << 3 << 1;
    // A missing row gives -1, unlike a NULL revision, which counts as 0 and is raised to 1.
    QTest::newRow("no row") << 7 << -1;
    QTest::newRow("id 0") << 0 << -1;
}

void TestCaptureTimecode::revision()
{
    QFETCH(int, asset);
    QFETCH(int, result);
    QCOMPARE(SQL::Asset::updateRevision(asset), result);
    // These two don't depend on the data row: clip 102 has asset 2, and clip 201 exists with a
    // NULL asset and gives -1.
    QCOMPARE(SQL::Asset::idForClip(102), 2);
    QCOMPARE(SQL::Asset::idForClip(201), -1);
}

// Runs under a QCoreApplication, so no display is needed. The .moc include below is required
// because the Q_OBJECT class is defined in this source file.
QTEST_GUILESS_MAIN(TestCaptureTimecode)
#include "tst_capture_timecode.moc"
