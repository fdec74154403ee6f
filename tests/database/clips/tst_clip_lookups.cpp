// The clip of a file's video essence, and the path the live clips take from a local file's hash
// through its file row to the clip that owns it.
#include "DatabaseTestSupport.h"
#include "TestFixtures.h"

#include "database/clips/Clip.h"
#include "database/core/Connection.h"
#include "database/files/FileData.h"

#include <QtTest>

using Database::Connection;
using DatabaseTest::DirectConnection;
using Qorm::Hash;

namespace {

const QString gFiles = QStringLiteral("velmorant.files");
const QString gVideoEssence = QStringLiteral("velmorant.video_essence");

bool addFile(DirectConnection &direct, int fileId, const Hash &hash)
{
    return direct.exec(QStringLiteral("INSERT INTO velmorant.files (file_id, filesize, hash) VALUES (?, ?, ?)"),
        {fileId, 1000, hash.toVersionedString()});
}

bool addVideoEssence(DirectConnection &direct, int essenceId, int fileId, const QVariant &clipId)
{
    return direct.exec(
        QStringLiteral("INSERT INTO velmorant.video_essence (video_essence_id, file_id, clip_id) VALUES (?, ?, ?)"),
        {essenceId, fileId, clipId});
}

} // namespace

class TestClipLookups : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanupTestCase();

    void clipIdForVideoEssenceFile_data();
    void clipIdForVideoEssenceFile();
    void fileSharedByTwoClipsGivesOneOfThem();
    void hashLeadsThroughFileToClip_data();
    void hashLeadsThroughFileToClip();

private:
    DatabaseTest::Environment m_environment;
    TestFixtures::ServerInfo m_server;
};

void TestClipLookups::initTestCase()
{
    QVERIFY(m_environment.isValid());
    m_server = TestFixtures::mariadb();
    QVERIFY2(m_server.valid, qPrintable(m_server.reason));
    QVERIFY(DatabaseTest::useFixtureServer());
    QVERIFY(Connection::instance()->openIfNecessary());
}

void TestClipLookups::init()
{
    DirectConnection direct;
    QVERIFY(direct.empty({gFiles, gVideoEssence}));
    QVERIFY2(addFile(direct, 21, Hash(Hash::V1, QByteArray(32, '1'))), qPrintable(direct.lastError()));
    QVERIFY(addFile(direct, 22, Hash(Hash::V2, QByteArray(32, '2'))));
    QVERIFY(addFile(direct, 23, Hash(Hash::V1, QByteArray(32, '3'))));
    QVERIFY(addVideoEssence(direct, 1, 21, 501));
    // A video essence not yet given to a clip.
    QVERIFY(addVideoEssence(direct, 2, 22, QVariant(QVariant::Int)));
    // File 23 has no video essence (an audio-only file, say).
}

void TestClipLookups::cleanupTestCase()
{
    if (Connection::haveInstance())
        Connection::remove();
}

void TestClipLookups::clipIdForVideoEssenceFile_data()
{
    QTest::addColumn<int>("fileId");
    QTest::addColumn<int>("clipId");

    QTest::newRow("file of a clip") << 21 << 501;
    QTest::newRow("essence without clip") << 22 << -1;
    QTest::newRow("file without video essence") << 23 << -1;
    QTest::newRow("no such file") << 99 << -1;
    QTest::newRow("zero") << 0 << -1;
    QTest::newRow("none") << -1 << -1;
}

void TestClipLookups::clipIdForVideoEssenceFile()
{
    QFETCH(int, fileId);
    QFETCH(int, clipId);
    QCOMPARE(SQL::Clip::clipIdForVideoEssenceFile(fileId), clipId);
}

void TestClipLookups::fileSharedByTwoClipsGivesOneOfThem()
{
    DirectConnection direct;
    QVERIFY(addVideoEssence(direct, 3, 23, 601));
    QVERIFY(addVideoEssence(direct, 4, 23, 602));
    const int clipId = SQL::Clip::clipIdForVideoEssenceFile(23);
    QVERIFY2(clipId == 601 || clipId == 602, qPrintable(QString::number(clipId)));
}

void TestClipLookups::hashLeadsThroughFileToClip_data()
{
    QTest::addColumn<QByteArray>("hashText");
    QTest::addColumn<int>("fileId");
    QTest::addColumn<int>("clipId");

    QTest::newRow("clip's video file") << QByteArray("1:" + QByteArray(32, '1')) << 21 << 501;
    QTest::newRow("file without clip") << QByteArray("2:" + QByteArray(32, '2')) << 22 << -1;
    QTest::newRow("file not stored") << QByteArray("1:" + QByteArray(32, '4')) << -1 << -1;
}

void TestClipLookups::hashLeadsThroughFileToClip()
{
    QFETCH(QByteArray, hashText);
    QFETCH(int, fileId);
    QFETCH(int, clipId);

    const Hash hash = Hash::fromVersionedString(hashText);
    QVERIFY(hash.isValid());
    const int foundFile = SQL::FileData::fileID(hash);
    QCOMPARE(foundFile, fileId);
    QCOMPARE(SQL::Clip::clipIdForVideoEssenceFile(foundFile), clipId);
}

QTEST_GUILESS_MAIN(TestClipLookups)
#include "tst_clip_lookups.moc"
