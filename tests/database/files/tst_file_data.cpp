// File rows found by the versioned text of their content hash: the text is bound, so only the
// exact text of a stored hash finds its row.
#include "DatabaseTestSupport.h"
#include "TestFixtures.h"

#include "database/core/Connection.h"
#include "database/files/FileData.h"

#include <QtTest>

using Database::Connection;
using DatabaseTest::DirectConnection;
using DatabaseTest::StatementLog;
using Qorm::Hash;

Q_DECLARE_METATYPE(Qorm::Hash)

namespace {

const QString gFiles = QStringLiteral("velmorant.files");
const QByteArray gDigest("0123456789abcdef0123456789abcdef");
const QByteArray gOtherDigest("fedcba9876543210fedcba9876543210");

} // namespace

class TestFileData : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanupTestCase();

    void fileIdByHash_data();
    void fileIdByHash();
    void invalidHashRunsNoStatement();
    void fileIdForAssetId_data();
    void fileIdForAssetId();

private:
    DatabaseTest::Environment m_environment;
    TestFixtures::ServerInfo m_server;
};

void TestFileData::initTestCase()
{
    QVERIFY(m_environment.isValid());
    m_server = TestFixtures::mariadb();
    QVERIFY2(m_server.valid, qPrintable(m_server.reason));
    QVERIFY(DatabaseTest::useFixtureServer());
    QVERIFY(Connection::instance()->openIfNecessary());
}

void TestFileData::init()
{
    DirectConnection direct;
    QVERIFY(direct.empty({gFiles}));
    // Stored as the program stores them: V1 with its prefix, V0 as the bare digest, and a
    // placeholder's made-up text.
    const QString insert = QStringLiteral("INSERT INTO velmorant.files (file_id, filesize, hash, is_placeholder) "
                                          "VALUES (?, ?, ?, ?)");
    QVERIFY2(direct.exec(insert, {7, 100, Hash(Hash::V1, gDigest).toVersionedString(), false}),
        qPrintable(direct.lastError()));
    QVERIFY(direct.exec(insert, {8, 200, Hash(Hash::V0, gOtherDigest).toVersionedString(), false}));
    QVERIFY(direct.exec(insert, {9, 0, QByteArray("placeholder_1b4e28ba-2fa1-11d2-883f-0016d3cca427"), true}));
    // An empty file has no hash.
    QVERIFY(direct.exec(insert, {10, 0, QVariant(QVariant::ByteArray), false}));
}

void TestFileData::cleanupTestCase()
{
    if (Connection::haveInstance())
        Connection::remove();
}

void TestFileData::fileIdByHash_data()
{
    QTest::addColumn<Hash>("hash");
    QTest::addColumn<int>("fileId");

    QTest::newRow("v1 stored") << Hash(Hash::V1, gDigest) << 7;
    QTest::newRow("v0 stored") << Hash(Hash::V0, gOtherDigest) << 8;
    // The version is part of the identity: the same digest under another rule is another file.
    QTest::newRow("same digest, other version") << Hash(Hash::V2, gDigest) << -1;
    QTest::newRow("v0 of a v1 digest") << Hash(Hash::V0, gDigest) << -1;
    QTest::newRow("unknown digest") << Hash(Hash::V1, QByteArray(32, 'a')) << -1;
    // Digest text is taken unchanged; quotes in it must not reach the statement.
    QTest::newRow("quotes in the digest") << Hash(Hash::V1, QByteArray("x' OR '1'='1")) << -1;
    QTest::newRow("upper-case digest") << Hash(Hash::V1, gDigest.toUpper()) << -1;
}

void TestFileData::fileIdByHash()
{
    QFETCH(Hash, hash);
    QFETCH(int, fileId);
    QCOMPARE(SQL::FileData::fileID(hash), fileId);
}

void TestFileData::invalidHashRunsNoStatement()
{
    StatementLog log;
    QCOMPARE(SQL::FileData::fileID(Hash()), -1);
    QVERIFY(log.statements().isEmpty());
}

// Files 8 and 7 belong to asset 40, 9 to asset 41; the asset's first file is the one the
// database lists first, here the lower id.
void TestFileData::fileIdForAssetId_data()
{
    QTest::addColumn<int>("assetId");
    QTest::addColumn<int>("fileId");

    QTest::newRow("asset with two files") << 40 << 7;
    QTest::newRow("asset with one file") << 41 << 9;
    QTest::newRow("asset without file") << 42 << -1;
    QTest::newRow("zero") << 0 << -1;
    QTest::newRow("none") << -1 << -1;
}

void TestFileData::fileIdForAssetId()
{
    QFETCH(int, assetId);
    QFETCH(int, fileId);

    DirectConnection direct;
    const QString setAsset = QStringLiteral("UPDATE velmorant.files SET asset_id = ? WHERE file_id = ?");
    QVERIFY2(direct.exec(setAsset, {40, 8}), qPrintable(direct.lastError()));
    QVERIFY(direct.exec(setAsset, {40, 7}));
    QVERIFY(direct.exec(setAsset, {41, 9}));
    QCOMPARE(SQL::FileData::fileIdForAssetId(assetId), fileId);
}

QTEST_GUILESS_MAIN(TestFileData)
#include "tst_file_data.moc"
