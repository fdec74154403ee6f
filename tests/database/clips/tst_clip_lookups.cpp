// The clip of a file's video or audio essence, and the path the live clips take from a local file's hash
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

// These names serve to empty the tables. The insert helpers below spell the tables out in their
// own SQL, so a renamed table has to be changed in both places.
const QString gFiles = QStringLiteral("velmorant.files");
const QString gVideoEssence = QStringLiteral("velmorant.video_essence");
const QString gAudioEssence = QStringLiteral("velmorant.audio_essence");
const QString gClips = QStringLiteral("velmorant.clips");

// Stores the hash in its versioned text form, with the version in front, which is what a lookup by
// hash has to match. The size is the same for each file and plays no part in the tests. On false
// the reason is in direct.lastError().
bool addFile(DirectConnection &direct, int fileId, const Hash &hash)
{
    return direct.exec(QStringLiteral("INSERT INTO velmorant.files (file_id, filesize, hash) VALUES (?, ?, ?)"),
        {fileId, 1000, hash.toVersionedString()});
}

// The clip id is a QVariant so that a null one can be passed, which stores an essence that belongs
// to no clip. The essence id is chosen by the caller and must not repeat within a test.
bool addVideoEssence(DirectConnection &direct, int essenceId, int fileId, const QVariant &clipId)
{
    return direct.exec(
        QStringLiteral("INSERT INTO velmorant.video_essence (video_essence_id, file_id, clip_id) VALUES (?, ?, ?)"),
        {essenceId, fileId, clipId});
}

// Unlike the video helper it names no essence id and leaves that to the table. The clip id is a
// plain int, so an audio essence here has a clip id in each case.
bool addAudioEssence(DirectConnection &direct, int fileId, int clipId)
{
    return direct.exec(
        QStringLiteral("INSERT INTO velmorant.audio_essence (file_id, clip_id, channel) VALUES (?, ?, 1)"),
        {fileId, clipId});
}

// With the default null parent the clip is an ordinary one; passing a clip id makes it a virtual
// subclip of that clip.
bool addClip(DirectConnection &direct, int clipId, const QVariant &virtualParent = QVariant(QVariant::Int))
{
    return direct.exec(
        QStringLiteral("INSERT INTO velmorant.clips (clip_id, asset_id, virtual_parent_clip_id) VALUES (?, ?, ?)"),
        {clipId, clipId + 1000, virtualParent});
}

} // namespace

// Checks the lookups that lead from a file, a hash or an asset to a clip id, with -1 as the answer
// for nothing found. init() stores three files before each data row: 21 belongs to clip 501, 22
// has an essence without clip, and 23 has no video essence. Tests that need other combinations
// hang their essences on file 23. Rows are written over a DirectConnection and read through the
// program's Connection, which initTestCase() has to open first.
class TestClipLookups : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanupTestCase();

    void clipIdForVideoEssenceFile_data();
    void clipIdForVideoEssenceFile();
    void fileSharedByClipsGivesTheLowest_data();
    void fileSharedByClipsGivesTheLowest();
    void clipIdForAudioOrVideoEssenceFile_data();
    void clipIdForAudioOrVideoEssenceFile();
    void hashLeadsThroughFileToClip_data();
    void hashLeadsThroughFileToClip();
    void clipIdForAssetId_data();
    void clipIdForAssetId();

private:
    DatabaseTest::Environment m_environment;
    TestFixtures::ServerInfo m_server;
};

void TestClipLookups::initTestCase()
{
    QVERIFY(m_environment.isValid());
    m_server = TestFixtures::mariadb();
    QVERIFY2(m_server.valid, qPrintable(m_server.reason));
    // Comes before the connection is first asked for, so that the lookups and the DirectConnection
    // rows meet on the same server.
    QVERIFY(DatabaseTest::useFixtureServer());
    QVERIFY(Connection::instance()->openIfNecessary());
}

void TestClipLookups::init()
{
    DirectConnection direct;
    // The clips table is emptied but gets no rows here. Clip 501 is thus known from its essence
    // alone, and a test that needs clip rows adds them itself.
    QVERIFY(direct.empty({gFiles, gVideoEssence, gAudioEssence, gClips}));
    // The hashes are 32 equal characters under version 1 or 2, so
    // hashLeadsThroughFileToClip_data() can write the same values out by hand as text.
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
    // The essence row exists but its clip id is NULL. Read as an int that would be 0, so the
    // lookup has to turn it into -1 itself.
    QTest::newRow("essence without clip") << 22 << -1;
    QTest::newRow("file without video essence") << 23 << -1;
    QTest::newRow("no such file") << 99 << -1;
    // Ids that cannot name a row take the same way out as an unknown file; -1 matters most, as it
    // is what a failed file lookup returns.
    QTest::newRow("zero") << 0 << -1;
    QTest::newRow("none") << -1 << -1;
}

void TestClipLookups::clipIdForVideoEssenceFile()
{
    QFETCH(int, fileId);
    QFETCH(int, clipId);
    QCOMPARE(SQL::Clip::clipIdForVideoEssenceFile(fileId), clipId);
}

// A file in several clips gives the lowest clip id, whatever order the rows were stored in.
void TestClipLookups::fileSharedByClipsGivesTheLowest_data()
{
    QTest::addColumn<QList<QVariant>>("clips"); // in the order their essences are stored
    QTest::addColumn<int>("clipId");
    QTest::newRow("stored in order") << QList<QVariant> {601, 602} << 601;
    QTest::newRow("stored backwards") << QList<QVariant> {602, 601} << 601;
    QTest::newRow("three, the lowest in the middle") << QList<QVariant> {700, 603, 650} << 603;
    // MariaDB puts NULL first when sorting upwards, so taking the first sorted row without leaving
    // out NULL would yield no clip here instead of 640.
    QTest::newRow("beside an essence without clip")
        << QList<QVariant> {QVariant(QVariant::Int), 640, QVariant(QVariant::Int)} << 640;
}

void TestClipLookups::fileSharedByClipsGivesTheLowest()
{
    QFETCH(QList<QVariant>, clips);
    QFETCH(int, clipId);
    DirectConnection direct;
    // Ids 1 and 2 are taken by init(). Counting up from 3 makes the order of the list the order of
    // the essence ids: for {602, 601} clip 602 gets essence 3 and 601 gets essence 4, yet 601 must
    // win.
    int essenceId = 3;
    for (const QVariant &clip : qAsConst(clips))
        QVERIFY2(addVideoEssence(direct, essenceId++, 23, clip), qPrintable(direct.lastError()));
    // Without a fixed order a database may return rows differently from one run to the next.
    // Asking five times makes it less likely that a right answer was luck.
    for (int run = 0; run < 5; ++run)
        QCOMPARE(SQL::Clip::clipIdForVideoEssenceFile(23), clipId);
}

// Clips 501 and 502 own their files; 503 is a virtual subclip of 501 and shares files with it;
// 504 has audio only.
void TestClipLookups::clipIdForAudioOrVideoEssenceFile_data()
{
    QTest::addColumn<QList<int>>("videoClips");
    QTest::addColumn<QList<int>>("audioClips");
    QTest::addColumn<int>("clipId");

    using Ids = QList<int>;
    QTest::newRow("video of a clip") << Ids {502} << Ids {} << 502;
    QTest::newRow("audio of a clip") << Ids {} << Ids {504} << 504;
    QTest::newRow("video of one clip, audio of another") << Ids {502} << Ids {504} << 502;
    // A virtual subclip does not count as the owner of a file, even when no other clip uses it, so
    // the answer is -1 and not 503 or its parent 501.
    QTest::newRow("only a virtual subclip's video") << Ids {503} << Ids {} << -1;
    QTest::newRow("only a virtual subclip's audio") << Ids {} << Ids {503} << -1;
    // 503 is the lower id but is passed over as a subclip, which leaves 504. Taking the minimum
    // before sorting out the subclips would go wrong here.
    QTest::newRow("subclip's video, owner's audio") << Ids {503} << Ids {504} << 504;
    QTest::newRow("source and its subclip") << Ids {501, 503} << Ids {} << 501;
    QTest::newRow("video of two clips, the lower stored last") << Ids {502, 501} << Ids {} << 501;
    QTest::newRow("audio of two clips, the lower stored last") << Ids {} << Ids {504, 502} << 502;
    // Clip 777 has an essence but no row in the clips table, so it cannot be checked for being a
    // subclip and is not returned. clipIdForVideoEssenceFile() differs: it reports clip 501 from
    // the essence alone.
    QTest::newRow("essence of a clip without row") << Ids {777} << Ids {} << -1;
    QTest::newRow("no essence") << Ids {} << Ids {} << -1;
}

void TestClipLookups::clipIdForAudioOrVideoEssenceFile()
{
    QFETCH(QList<int>, videoClips);
    QFETCH(QList<int>, audioClips);
    QFETCH(int, clipId);

    DirectConnection direct;
    QVERIFY(addClip(direct, 501));
    QVERIFY(addClip(direct, 502));
    // The third argument makes 503 a virtual subclip of 501; the other three clips have no virtual
    // parent.
    QVERIFY(addClip(direct, 503, 501));
    QVERIFY(addClip(direct, 504));
    const int fileId = 23;
    // Starts above the essence ids 1 and 2 stored by init().
    int essenceId = 10;
    for (const int clip : qAsConst(videoClips))
        QVERIFY2(addVideoEssence(direct, essenceId++, fileId, clip), qPrintable(direct.lastError()));
    for (const int clip : qAsConst(audioClips))
        QVERIFY2(addAudioEssence(direct, fileId, clip), qPrintable(direct.lastError()));
    // Another file's essences must not leak into the answer.
    QVERIFY(addAudioEssence(direct, 24, 502));

    QCOMPARE(SQL::Clip::clipIdForAudioOrVideoEssenceFile(fileId), clipId);
}

void TestClipLookups::hashLeadsThroughFileToClip_data()
{
    QTest::addColumn<QByteArray>("hashText");
    QTest::addColumn<int>("fileId");
    QTest::addColumn<int>("clipId");

    QTest::newRow("clip's video file") << QByteArray("1:" + QByteArray(32, '1')) << 21 << 501;
    QTest::newRow("file without clip") << QByteArray("2:" + QByteArray(32, '2')) << 22 << -1;
    // The version is known and the length is right, but no file has this hash, so -1 is the answer
    // for the file and then for the clip.
    QTest::newRow("file not stored") << QByteArray("1:" + QByteArray(32, '4')) << -1 << -1;
}

void TestClipLookups::hashLeadsThroughFileToClip()
{
    QFETCH(QByteArray, hashText);
    QFETCH(int, fileId);
    QFETCH(int, clipId);

    const Hash hash = Hash::fromVersionedString(hashText);
    // A text that failed to parse would also find no file. Checking the hash first keeps that
    // apart from a file that is really not stored.
    QVERIFY(hash.isValid());
    const int foundFile = SQL::FileData::fileID(hash);
    QCOMPARE(foundFile, fileId);
    // The file id is passed on unchecked, even as -1, just as a caller may chain the two lookups
    // without a test in between.
    QCOMPARE(SQL::Clip::clipIdForVideoEssenceFile(foundFile), clipId);
}

// addClip gives clip n the asset n + 1000.
void TestClipLookups::clipIdForAssetId_data()
{
    QTest::addColumn<int>("assetId");
    QTest::addColumn<int>("clipId");

    QTest::newRow("asset of a clip") << 1502 << 502;
    // Here a virtual subclip is a full answer: asset 1503 gives clip 503, although the lookup by
    // essence file passes over the same clip.
    QTest::newRow("asset of a virtual subclip") << 1503 << 503;
    QTest::newRow("asset without clip") << 1999 << -1;
    QTest::newRow("zero") << 0 << -1;
    QTest::newRow("none") << -1 << -1;
}

void TestClipLookups::clipIdForAssetId()
{
    QFETCH(int, assetId);
    QFETCH(int, clipId);

    DirectConnection direct;
    QVERIFY(direct.empty({gClips}));
    // Three clips with assets 1501 to 1503, so that a lookup that ignored the asset id could not
    // be right for both rows that expect a clip.
    QVERIFY2(addClip(direct, 501), qPrintable(direct.lastError()));
    QVERIFY(addClip(direct, 502));
    QVERIFY(addClip(direct, 503, 501));
    QCOMPARE(SQL::Clip::clipIdForAssetId(assetId), clipId);
}

QTEST_GUILESS_MAIN(TestClipLookups)
#include "tst_clip_lookups.moc"
