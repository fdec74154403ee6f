// A file with every place it lies or lay: the record, its online, gone and archive media-space
// locations and its archive backups; an invalid record or id asks nothing.
#include "DatabaseTestSupport.h"
#include "TestFixtures.h"

#include "database/core/Connection.h"
#include "database/files/FileData.h"
#include "database/files/FileLocation.h"

#include <QtTest>

using Database::Connection;
using DatabaseTest::DirectConnection;
using DatabaseTest::StatementLog;
using Qorm::FileLocationData;

namespace {

// Versioned string form, the form bound as hash in init(); online() parses it back with
// fromVersionedString(), so the lookup by hash finds file 7 only while both sides use this one
// value.
const QByteArray gHash = Qorm::Hash(Qorm::Hash::V1, QByteArray("0123456789abcdef0123456789abcdef")).toVersionedString();
// init() empties these before it inserts, so the fixed ids 7, 20 or 3 can be used again for each
// test. A table that a new test fills belongs in this list, or its rows stay for the next test.
const QStringList gTables = {QStringLiteral("velmorant.files"), QStringLiteral("velmorant.assets"),
    QStringLiteral("velmorant.keb_backups"), QStringLiteral("velmorant.keb_tags"),
    QStringLiteral("velmorant.link_assets_sites"), QStringLiteral("velmorant.sites"),
    QStringLiteral("velmorant.media_space_locations"), QStringLiteral("velmorant.files_in_media_spaces"),
    QStringLiteral("velmorant.gone_file_locations"), QStringLiteral("velmorant.archive_file_locations")};

} // namespace

// Qt Test calls initTestCase() once, init() before each test function and again before each data
// row, and cleanupTestCase() at the end. So each test finds the same rows, whatever the one before
// it did.
class TestFileLocations : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanupTestCase();

    void everyPlace_data();
    void everyPlace();
    void online_data();
    void online();
    void invalidRunsNoStatement();
    void assetWithoutFile();

private:
    DatabaseTest::Environment m_environment;
    TestFixtures::ServerInfo m_server;
};

void TestFileLocations::initTestCase()
{
    QVERIFY(m_environment.isValid());
    m_server = TestFixtures::mariadb();
    QVERIFY2(m_server.valid, qPrintable(m_server.reason));
    // The fixture server has to be chosen before the shared Connection opens. A failed check in
    // this function makes Qt Test skip the test functions.
    QVERIFY(DatabaseTest::useFixtureServer());
    QVERIFY(Connection::instance()->openIfNecessary());
}

// File 7 of asset 20, online in spaces 1 and 2, gone from space 3, with one disk backup.
void TestFileLocations::init()
{
    DirectConnection direct;
    QVERIFY(direct.empty(gTables));
    QVERIFY2(direct.exec(QStringLiteral("INSERT INTO velmorant.files (file_id, filesize, hash, asset_id) VALUES (7, "
                                        "10, ?, 20)"),
                 {gHash}),
        qPrintable(direct.lastError()));
    // Asset 21 is left without a row in files; assetWithoutFile() depends on that.
    QVERIFY(direct.exec(QStringLiteral("INSERT INTO velmorant.assets (asset_id, asset_type) VALUES (20, 1), (21, 1)")));
    QVERIFY(direct.exec(QStringLiteral("INSERT INTO velmorant.keb_tags (tag_id, tag, created) VALUES (1, 'night', "
                                       "'2024-01-01 00:00:00')")));
    QVERIFY(direct.exec(QStringLiteral("INSERT INTO velmorant.keb_backups (file_id, backup_type, tag_id, space) VALUES "
                                       "(7, 'disk', 1, '/archive/a')")));
    // These rows only name the places. Whether a place is online or gone comes from the table that
    // links it to the file: files_in_media_spaces for 1 and 2, gone_file_locations for 3.
    QVERIFY(direct.exec(QStringLiteral("INSERT INTO velmorant.media_space_locations (media_space_location_id, "
                                       "media_space_id, path, filename) VALUES (1, 1, 'Day1/', 'A.mov'), (2, 2, '', "
                                       "'A.mov'), (3, 3, '', 'A.mov')")));
    QVERIFY(direct.exec(QStringLiteral("INSERT INTO velmorant.files_in_media_spaces (file_id, "
                                       "media_space_location_id) VALUES (7, 1), (7, 2)")));
    QVERIFY(direct.exec(QStringLiteral("INSERT INTO velmorant.gone_file_locations (file_id, media_space_location_id) "
                                       "VALUES (7, 3)")));
}

void TestFileLocations::cleanupTestCase()
{
    // initTestCase() can stop before it reaches Connection, for example when no server is
    // available, and then there is nothing to remove.
    if (Connection::haveInstance())
        Connection::remove();
}

void TestFileLocations::everyPlace_data()
{
    QTest::addColumn<bool>("withAsset");
    QTest::newRow("with asset") << true;
    QTest::newRow("without asset") << false;
}

void TestFileLocations::everyPlace()
{
    QFETCH(bool, withAsset);
    // Both loads go through the same checks below, so the one without asset data still has to give
    // asset id 20.
    const FileLocationData location
        = withAsset ? SQL::FileLocation::getFileLocation(7) : SQL::FileLocation::getFileLocationWithoutAssetData(7);
    QVERIFY(location.isValid());
    QCOMPARE(location.fileData().fileID(), 7);
    QCOMPARE(location.fileData().assetData().assetID(), 20);
    QCOMPARE(location.mediaSpaceLocations().size(), 2);
    QCOMPARE(location.goneMediaSpaceLocations().size(), 1);
    // No row is ever put into archive_file_locations, so this list stays empty.
    QVERIFY(location.archiveMediaSpaceLocations().isEmpty());
    QCOMPARE(location.backupLocations().size(), 1);
    // The order of the places is left open, so the ids are added up: of the fixture's three, only
    // 1 and 2 give 3, while 1 and 3 give 4 and 2 and 3 give 5.
    QCOMPARE(location.mediaSpaceLocations().at(0).mediaSpaceLocationID()
            + location.mediaSpaceLocations().at(1).mediaSpaceLocationID(),
        3);
    QCOMPARE(location.goneMediaSpaceLocations().at(0).mediaSpaceLocationID(), 3);
    QCOMPARE(SQL::FileLocation::fileLocationDataForAssetId(20).fileData().fileID(), 7);
}

// Only the online places, for a file found by record, hash or id.
void TestFileLocations::online_data()
{
    QTest::addColumn<int>("form");
    QTest::newRow("record") << 0;
    QTest::newRow("hash") << 1;
    QTest::newRow("id") << 2;
}

void TestFileLocations::online()
{
    QFETCH(int, form);
    FileLocationData location;
    // Each form calls another overload of getOnlineFileLocation(); the results must be alike.
    if (form == 0)
        location = SQL::FileLocation::getOnlineFileLocation(SQL::FileData::getFileDataWithoutAssetData(7));
    else if (form == 1)
        location = SQL::FileLocation::getOnlineFileLocation(Qorm::Hash::fromVersionedString(gHash));
    else
        location = SQL::FileLocation::getOnlineFileLocation(7);
    QCOMPARE(location.fileData().fileID(), 7);
    QCOMPARE(location.mediaSpaceLocations().size(), 2);
    // The fixture does hold a gone place and a backup for file 7, so empty lists mean that they
    // were left out, not that there was nothing to find.
    QVERIFY(location.goneMediaSpaceLocations().isEmpty());
    QVERIFY(location.backupLocations().isEmpty());
}

void TestFileLocations::invalidRunsNoStatement()
{
    // Each record is wrong in one point only: the first has a good hash but id 0, the second a
    // good id but a hash of 16 plain bytes. Either fault alone must stop the lookup.
    Qorm::FileData zero;
    zero.setFileID(0);
    zero.setHash(gHash);
    Qorm::FileData shortHash;
    shortHash.setFileID(7);
    shortHash.setHash(QByteArray(16, 'a'));
    StatementLog log;
    QVERIFY(!SQL::FileLocation::getOnlineFileLocation(zero).isValid());
    QVERIFY(!SQL::FileLocation::getOnlineFileLocation(shortHash).isValid());
    QVERIFY(!SQL::FileLocation::getOnlineFileLocation(Qorm::Hash()).isValid());
    QVERIFY(!SQL::FileLocation::getFileLocation(0).isValid());
    QVERIFY(!SQL::FileLocation::getFileLocation(-1).isValid());
    QVERIFY(log.statements().isEmpty());
    // An id without row asks only for the row.
    QVERIFY(!SQL::FileLocation::getOnlineFileLocation(8).isValid());
    // The log was still empty after the calls above, so the one statement belongs to id 8, and no
    // query for places followed it.
    QCOMPARE(log.statements().size(), 1);
}

void TestFileLocations::assetWithoutFile()
{
    // The asset exists but no file names it, so the result is an invalid record with empty lists.
    const FileLocationData location = SQL::FileLocation::fileLocationDataForAssetId(21);
    QVERIFY(!location.isValid());
    QVERIFY(location.mediaSpaceLocations().isEmpty());
    QVERIFY(location.backupLocations().isEmpty());
}

QTEST_GUILESS_MAIN(TestFileLocations)
#include "tst_file_locations.moc"
