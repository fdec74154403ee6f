// The image row of an asset, found by the asset id bound to the statement.
#include "DatabaseTestSupport.h"
#include "TestFixtures.h"

#include "database/core/Connection.h"
#include "database/images/ImageEssence.h"

#include <QtTest>

using Database::Connection;
using DatabaseTest::DirectConnection;

class TestImageLookups : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanupTestCase();

    void imageIdForAssetID_data();
    void imageIdForAssetID();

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

// Image 31 is asset 700's, image 32 has no asset yet.
void TestImageLookups::init()
{
    DirectConnection direct;
    QVERIFY(direct.empty({QStringLiteral("velmorant.images")}));
    const QString insert = QStringLiteral("INSERT INTO velmorant.images (image_id, file_id, asset_id, thumbnail, "
                                          "width, height) VALUES (?, ?, ?, ?, ?, ?)");
    QVERIFY2(
        direct.exec(insert, {31, 21, 700, QStringLiteral("thumb-31"), 1920, 1080}), qPrintable(direct.lastError()));
    QVERIFY(direct.exec(insert, {32, 22, QVariant(QVariant::Int), QString(), 640, 480}));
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
    QTest::newRow("zero") << 0 << -1;
    QTest::newRow("none") << -1 << -1;
}

void TestImageLookups::imageIdForAssetID()
{
    QFETCH(int, assetId);
    QFETCH(int, imageId);
    QCOMPARE(SQL::ImageEssence::imageIdForAssetID(assetId), imageId);
}

QTEST_GUILESS_MAIN(TestImageLookups)
#include "tst_image_lookups.moc"
