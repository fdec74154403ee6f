// A local file described for a live clip finds its file row by its content hash, and that file
// the clip whose video it is, once the database lookups are installed.
#include "DatabaseTestSupport.h"
#include "TestFixtures.h"

#include "database/core/Connection.h"
#include "model/assetlookups/SqlAssetDatabaseLookups.h"
#include "model/assets/ClipImpl.h"

#include <QTemporaryDir>
#include <QtTest>

using Database::Connection;
using DatabaseTest::DirectConnection;
using namespace Qorm;

class TestSqlAssetDatabaseLookups : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void cleanupTestCase();

    void localFileLeadsToClip_data();
    void localFileLeadsToClip();

private:
    DatabaseTest::Environment m_environment;
    TestFixtures::ServerInfo m_server;
    // Holds the media file to be hashed, and is removed with the test object.
    QTemporaryDir m_dir;
};

void TestSqlAssetDatabaseLookups::initTestCase()
{
    QVERIFY(m_environment.isValid());
    QVERIFY(m_dir.isValid());
    m_server = TestFixtures::mariadb();
    // The reason is printed, so a server that could not be provided is told apart from a failing
    // lookup.
    QVERIFY2(m_server.valid, qPrintable(m_server.reason));
    QVERIFY(DatabaseTest::useFixtureServer());
    QVERIFY(Connection::instance()->openIfNecessary());
}

// Both tables are emptied before each row, since the rows insert the same ids 30 and 31 again.
void TestSqlAssetDatabaseLookups::init()
{
    DirectConnection direct;
    QVERIFY(direct.empty({QStringLiteral("velmorant.files"), QStringLiteral("velmorant.video_essence")}));
    SqlAssetDatabaseLookups::install();
}

// Qt Test calls this after every row, so the lookups do not stay installed beyond the test that
// needs them.
void TestSqlAssetDatabaseLookups::cleanup()
{
    AssetDatabaseLookups::install(nullptr);
}

void TestSqlAssetDatabaseLookups::cleanupTestCase()
{
    if (Connection::haveInstance())
        Connection::remove();
}

void TestSqlAssetDatabaseLookups::localFileLeadsToClip_data()
{
    QTest::addColumn<bool>("stored");
    QTest::addColumn<QVariant>("clipOfFile");
    QTest::addColumn<int>("fileId");
    QTest::addColumn<int>("clipId");

    QTest::newRow("file of a clip") << true << QVariant(501) << 31 << 501;
    // A QVariant made from a type alone is null, so clip_id is stored as NULL. The file is still
    // found as 31, but has no clip: -1.
    QTest::newRow("file not yet in a clip") << true << QVariant(QVariant::Int) << 31 << -1;
    // The clip link for file 31 is still inserted here, but without its file row nothing leads to
    // it, so both ids are -1.
    QTest::newRow("file not stored") << false << QVariant(501) << -1 << -1;
}

void TestSqlAssetDatabaseLookups::localFileLeadsToClip()
{
    QFETCH(bool, stored);
    QFETCH(QVariant, clipOfFile);
    QFETCH(int, fileId);
    QFETCH(int, clipId);

    // WriteOnly truncates, so each row starts from the same 5000 bytes and gets the same digest.
    QFile media(m_dir.filePath(QStringLiteral("A001C001.mov")));
    QVERIFY(media.open(QIODevice::WriteOnly));
    media.write(QByteArray(5000, 'v'));
    // Closing writes out buffered bytes; hashing earlier could read a shorter file.
    media.close();
    const Hash hash = Hash::digest(media.fileName(), Hash::V2);
    QVERIFY(hash.isValid());

    DirectConnection direct;
    // Another file's row under the same digest made by another rule must not match.
    QVERIFY2(direct.exec(QStringLiteral("INSERT INTO velmorant.files (file_id, filesize, hash) VALUES (?, ?, ?)"),
                 {30, 5000, Hash(Hash::V1, hash.digest()).toVersionedString()}),
        qPrintable(direct.lastError()));
    if (stored)
        QVERIFY(direct.exec(QStringLiteral("INSERT INTO velmorant.files (file_id, filesize, hash) VALUES (?, ?, ?)"),
            {31, 5000, hash.toVersionedString()}));
    QVERIFY(direct.exec(
        QStringLiteral("INSERT INTO velmorant.video_essence (file_id, clip_id) VALUES (?, ?)"), {31, clipOfFile}));

    const FileData file = fullFileDataForLocalFile(QFileInfo(media.fileName()));
    QCOMPARE(file.fileID(), fileId);
    // Hash and size come from the local file, so they are filled in even when no stored row
    // matches.
    QCOMPARE(file.hash(), hash.toVersionedString());
    QCOMPARE(file.fileSize(), qint64(5000));
    // Uses the id just found and not the row's expected one, so the two lookups are tested as a
    // chain: 31 leads to 501, and -1 leads to -1.
    QCOMPARE(AssetDatabaseLookups::installed()->clipIdForVideoEssenceFile(file.fileID()), clipId);
}

QTEST_GUILESS_MAIN(TestSqlAssetDatabaseLookups)
#include "tst_sql_asset_database_lookups.moc"
