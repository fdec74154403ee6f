// The image lookups by asset and file, the frame lookups by file, and ids of 0 or less refused
// without a statement.
#include "DatabaseTestSupport.h"
#include "MessageCapture.h"
#include "TestFixtures.h"

#include "database/core/Connection.h"
#include "database/images/ImageEssence.h"

#include <QtTest>

using Database::Connection;
using DatabaseTest::DirectConnection;
using DatabaseTest::StatementLog;

// The lookups read rows that init() writes directly, so an expected id never depends on the
// program's own create calls. The tables give valid ids with and without a match, and the last
// test covers ids that must be refused before a query.
class TestImageLookups : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanupTestCase();

    void imageIdForAssetID_data();
    void imageIdForAssetID();
    void imageIdFromAssetAndFile_data();
    void imageIdFromAssetAndFile();
    void imageIdForEssenceFile_data();
    void imageIdForEssenceFile();
    void frameLookups_data();
    void frameLookups();
    void invalidIdsRunNoStatement();

private:
    DatabaseTest::Environment m_environment;
    TestFixtures::ServerInfo m_server;
};

void TestImageLookups::initTestCase()
{
    QVERIFY(m_environment.isValid());
    m_server = TestFixtures::mariadb();
    QVERIFY2(m_server.valid, qPrintable(m_server.reason));
    QVERIFY(DatabaseTest::useFixtureServer());
    QVERIFY(Connection::instance()->openIfNecessary());
}

// Image 31 is asset 700's, image 32 has no asset yet. File 21 is the first frame of essence 50
// (clip 40), file 23 its second.
void TestImageLookups::init()
{
    // Only the image and frame tables are filled. The file and asset ids are plain numbers here:
    // no file or asset rows are added for them.
    DirectConnection direct;
    QVERIFY(direct.empty({QStringLiteral("velmorant.images"), QStringLiteral("velmorant.link_video_essence_frames")}));
    const QString insert = QStringLiteral("INSERT INTO velmorant.images (image_id, file_id, asset_id, thumbnail, "
                                          "width, height) VALUES (?, ?, ?, ?, ?, ?)");
    QVERIFY2(
        direct.exec(insert, {31, 21, 700, QStringLiteral("thumb-31"), 1920, 1080}), qPrintable(direct.lastError()));
    // The asset id is bound as a NULL integer. A 0 or -1 would be a value in the column and not
    // the lack of an asset.
    QVERIFY(direct.exec(insert, {32, 22, QVariant(QVariant::Int), QString(), 640, 480}));
    const QString frame = QStringLiteral("INSERT INTO velmorant.link_video_essence_frames (video_essence_id, clip_id, "
                                         "file_id, position) VALUES (50, 40, ?, ?)");
    // Position 0 makes file 21 the primary frame of the sequence. File 23 at position 1 is the
    // non-primary case.
    QVERIFY(direct.exec(frame, {21, 0}));
    QVERIFY(direct.exec(frame, {23, 1}));
}

void TestImageLookups::cleanupTestCase()
{
    if (Connection::haveInstance())
        Connection::remove();
}

void TestImageLookups::imageIdForAssetID_data()
{
    QTest::addColumn<int>("assetId");
    QTest::addColumn<int>("imageId");

    QTest::newRow("asset of an image") << 700 << 31;
    QTest::newRow("asset without image") << 701 << -1;
    // A refused id and an id without an image give the same -1, so the result alone does not tell
    // them apart.
    QTest::newRow("zero") << 0 << -1;
    QTest::newRow("none") << -1 << -1;
}

void TestImageLookups::imageIdForAssetID()
{
    QFETCH(int, assetId);
    QFETCH(int, imageId);
    QCOMPARE(SQL::ImageEssence::imageIdForAssetID(assetId), imageId);
}

void TestImageLookups::imageIdFromAssetAndFile_data()
{
    QTest::addColumn<int>("assetId");
    QTest::addColumn<int>("fileId");
    QTest::addColumn<int>("imageId");

    QTest::newRow("asset and file of an image") << 700 << 21 << 31;
    // Asset 700 and file 22 both occur in the table, but in different rows. A lookup that matched
    // just one of the two ids would return an image here.
    QTest::newRow("asset of another file") << 700 << 22 << -1;
    QTest::newRow("file of another asset") << 701 << 21 << -1;
}

void TestImageLookups::imageIdFromAssetAndFile()
{
    QFETCH(int, assetId);
    QFETCH(int, fileId);
    QFETCH(int, imageId);
    QCOMPARE(SQL::ImageEssence::imageIdFromAssetAndFile(assetId, fileId), imageId);
}

void TestImageLookups::imageIdForEssenceFile_data()
{
    QTest::addColumn<int>("fileId");
    QTest::addColumn<int>("imageId");

    QTest::newRow("file of an image") << 21 << 31;
    // The search by file must not ask for an asset: image 32 has none and is still found.
    QTest::newRow("file of an image without asset") << 22 << 32;
    QTest::newRow("file without image") << 23 << -1;
}

void TestImageLookups::imageIdForEssenceFile()
{
    QFETCH(int, fileId);
    QFETCH(int, imageId);
    QCOMPARE(SQL::ImageEssence::imageIdForEssenceFile(fileId), imageId);
}

void TestImageLookups::frameLookups_data()
{
    QTest::addColumn<int>("fileId");
    QTest::addColumn<bool>("nonPrimary");
    QTest::addColumn<int>("clipId");

    QTest::newRow("first frame") << 21 << false << 40;
    QTest::newRow("second frame") << 23 << true << 40;
    // File 22 has an image row but belongs to no sequence. The false it gives for non-primary is
    // the same as for the first frame, so only the clip id tells the two cases apart.
    QTest::newRow("no frame") << 22 << false << -1;
}

void TestImageLookups::frameLookups()
{
    QFETCH(int, fileId);
    QFETCH(bool, nonPrimary);
    QFETCH(int, clipId);
    QCOMPARE(SQL::ImageEssence::isNonPrimaryImageSequenceFrame(fileId), nonPrimary);
    QCOMPARE(SQL::ImageEssence::clipIDForImageSequenceFrame(fileId), clipId);
}

void TestImageLookups::invalidIdsRunNoStatement()
{
    StatementLog log;
    MessageCapture messages(MessageCapture::PassOn);
    QCOMPARE(SQL::ImageEssence::imageIdForAssetID(0), -1);
    QCOMPARE(SQL::ImageEssence::imageIdFromAssetAndFile(700, 0), -1);
    // Either id of the pair is enough for a refusal, so the two calls spoil one each and leave the
    // other valid.
    QCOMPARE(SQL::ImageEssence::imageIdFromAssetAndFile(-1, 21), -1);
    QCOMPARE(SQL::ImageEssence::imageIdForEssenceFile(0), -1);
    QVERIFY(!SQL::ImageEssence::isNonPrimaryImageSequenceFrame(0));
    // The answer to an invalid id is 0 here, while a valid file that is no frame gives -1. Both
    // differ from a real clip id, but a comparison with -1 alone covers only the second.
    QCOMPARE(SQL::ImageEssence::clipIDForImageSequenceFrame(0), 0);
    QVERIFY(log.statements().isEmpty());
    // Six calls, six warnings: each refusal is reported exactly once.
    QCOMPARE(messages.warnings().size(), 6);
}

QTEST_GUILESS_MAIN(TestImageLookups)
#include "tst_image_lookups.moc"
