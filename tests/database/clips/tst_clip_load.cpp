// Loading a clip back from every table it is spread over, from rows written behind the
// program's back (ClipFixture), so that what is read is tested apart from what is created.
#include "ClipFixture.h"
#include "DatabaseTestSupport.h"
#include "PinnedTimeZone.h"
#include "TestFixtures.h"

#include "database/clips/Clip.h"
#include "database/core/Connection.h"

#include <QtTest>

using Database::Connection;
using DatabaseTest::ClipFixture;
using DatabaseTest::ClipFixtureOptions;
using DatabaseTest::DirectConnection;
using DatabaseTest::StatementLog;

// Each test writes rows over a DirectConnection and reads them back with SQL::Clip, so an error in
// the program's own create code cannot hide an error in its loading. initTestCase() must bring up
// the server and open the program's Connection first. init() then empties the tables before each
// test and data row, because the tests rely on fixed ids and exact counts. The tests share no rows
// and keep what insert() returned as the expected values.
class TestClipLoad : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanupTestCase();

    void wholeClip_data();
    void wholeClip();
    void missingRowGivesEmptyRecord();
    void withoutMetaDataOrMobIds();
    void sharedFileReadOnce();
    void childClips();
    void byAssetUuid();
    void fileDetails();
    void existence();
    void stripBraces_data();
    void stripBraces();

private:
    ClipFixture insert(const ClipFixtureOptions &options = {});

    DatabaseTest::Environment m_environment;
    TestFixtures::ServerInfo m_server;
    // In POSIX notation ZUR-3 lies three hours ahead of UTC. The expected times in wholeClip() are
    // in UTC, so a stored time taken for local time would come out three hours off. As a member it
    // exists before initTestCase() opens the connection.
    PinnedTimeZone m_zone {"ZUR-3"};
};

void TestClipLoad::initTestCase()
{
    // The order matters: environment, then server, then the switch to it, and the connection last.
    // A failure here makes Qt Test skip the test functions, so none of them runs against a
    // half-prepared database.
    QVERIFY(m_environment.isValid());
    m_server = TestFixtures::mariadb();
    QVERIFY2(m_server.valid, qPrintable(m_server.reason));
    QVERIFY(DatabaseTest::useFixtureServer());
    QVERIFY(Connection::instance()->openIfNecessary());
}

void TestClipLoad::init()
{
    // Runs before each test function and again before each data row. Without it, left-over rows
    // would upset the counts, and fixed ids such as 901 or 990 could clash with rows from an
    // earlier run. The media spaces are added to the list by hand.
    DirectConnection direct;
    QVERIFY2(direct.empty(DatabaseTest::clipTables() + QStringList {QStringLiteral("velmorant.media_spaces")}),
        qPrintable(direct.lastError()));
}

void TestClipLoad::cleanupTestCase()
{
    // Qt Test calls this even when initTestCase() failed, possibly before it reached
    // Connection::instance(), hence the question whether there is anything to remove.
    if (Connection::haveInstance())
        Connection::remove();
}

// Writes one clip and returns the ids and texts it was given, which the tests then expect back.
// QVERIFY cannot stand here, since on failure it returns without a value, so an error is only
// logged and the caller gets whatever was filled in so far. A test that would pass without the
// rows has to check clipId itself.
ClipFixture TestClipLoad::insert(const ClipFixtureOptions &options)
{
    DirectConnection direct;
    ClipFixture clip;
    QString error;
    if (!DatabaseTest::insertClip(direct, options, clip, &error))
        qWarning() << "fixture:" << error;
    return clip;
}

void TestClipLoad::wholeClip_data()
{
    // The two rows differ in how the mob ids are stored. The checks in wholeClip() are the same
    // for both, so the loaded clip must match the fixture in either form.
    QTest::addColumn<bool>("bracedMobIds");
    QTest::newRow("mob ids in full") << false;
    QTest::newRow("mob ids as braced uuids") << true;
}

void TestClipLoad::wholeClip()
{
    QFETCH(bool, bracedMobIds);
    ClipFixtureOptions options;
    options.bracedMobIds = bracedMobIds;
    const ClipFixture expected = insert(options);
    // insert() merely warns on failure; this stops the test before a missing clip shows up as a
    // long row of odd mismatches.
    QVERIFY(expected.clipId > 0);

    const Qorm::ClipData clip = SQL::Clip::getClip(expected.clipId, true);
    QCOMPARE(clip.clipID(), expected.clipId);
    // A clip that has no parent reads as 0 here, while a clip that was not found has the clip id
    // -1.
    QCOMPARE(clip.parentClipID(), 0);
    QCOMPARE(clip.virtualParentClipID(), 0);

    QCOMPARE(clip.assetData().assetID(), expected.assetId);
    QCOMPARE(clip.assetData().uuid(), expected.assetUuid);
    QVERIFY(clip.assetData().isClipEntry());
    QCOMPARE(clip.assetData().comments(), QStringLiteral("comments 1"));
    QCOMPARE(clip.assetData().lastModified(), QDateTime(QDate(2024, 5, 6), QTime(7, 8, 9), Qt::UTC));

    QCOMPARE(clip.metaData().metaDataID(), expected.metaDataId);
    QCOMPARE(clip.metaData().uuid(), expected.metaDataUuid);
    QCOMPARE(clip.metaData().clipName(), expected.clipName);
    QCOMPARE(clip.metaData().scene(), QStringLiteral("Scene 4"));
    QCOMPARE(clip.metaData().take(), QStringLiteral("Take 2"));

    // The size is checked before first(), which must not be called on an empty list.
    QCOMPARE(clip.videoEssence().size(), 1);
    const Qorm::VideoEssenceData &video = clip.videoEssence().first();
    QCOMPARE(video.essenceID(), expected.videoEssenceId);
    QCOMPARE(video.fileID(), expected.videoFileId);
    QCOMPARE(video.fileData().fileID(), expected.videoFileId);
    QCOMPARE(video.fileData().modified(), QDateTime(QDate(2024, 5, 6), QTime(7, 5), Qt::UTC));
    // Two online places and one backup for one file: the places must come back as two separate
    // lists on one location record, not mixed or cut to the first.
    QCOMPARE(video.fileLocationData().mediaSpaceLocations().size(), 2);
    QCOMPARE(video.fileLocationData().backupLocations().size(), 1);
    QCOMPARE(video.fileLocationData().backupLocations().first().backupTag(), expected.backupTag);
    // Comparing the sizes first keeps at(i) within range. The loop also fixes the order: audio
    // essence i must be the i-th one of the fixture, not just one of them.
    QCOMPARE(clip.audioEssence().size(), expected.audioFileIds.size());
    for (int i = 0; i < expected.audioFileIds.size(); ++i) {
        const Qorm::AudioEssenceData &audio = clip.audioEssence().at(i);
        QCOMPARE(audio.essenceID(), expected.audioEssenceIds.at(i));
        QCOMPARE(audio.fileID(), expected.audioFileIds.at(i));
        QCOMPARE(audio.clipID(), expected.clipId);
        QCOMPARE(audio.sampleRate(), 48000u);
        QCOMPARE(audio.fileLocationData().mediaSpaceLocations().size(), 2);
    }
    QVERIFY(clip.dataEssence().isEmpty());

    QCOMPARE(clip.capture().captureID(), expected.captureId);
    QCOMPARE(clip.capture().recordingID(), expected.recordingId);
    QCOMPARE(clip.capture().chunkGroupID(), expected.chunkGroupId);
    QCOMPARE(clip.capture().chunkGroupUUID(), expected.chunkGroupUuid);
    QCOMPARE(clip.capture().chunkGroupIndex(), expected.chunkIndex);
    QCOMPARE(clip.capture().source(), expected.source);
    QCOMPARE(clip.capture().tape(), QStringLiteral("Tape 7"));

    QCOMPARE(clip.proxyFileID(Media::ProxyType(1)), expected.proxyId);
    QCOMPARE(clip.proxyFileName(Media::ProxyType(1)), expected.proxyName);

    QCOMPARE(clip.aafFile(), expected.aafFile);
    QCOMPARE(clip.masterMobID(), expected.masterMobId);
    QCOMPARE(clip.tapeMobID(), expected.tapeMobId);
    QCOMPARE(clip.videoTrackMobIDs(), QStringList {expected.videoMobId});
    QCOMPARE(clip.audioTrackMobIDs(), expected.audioMobIds);
    QVERIFY(clip.dataTrackMobIDs().isEmpty());

    // Filling a record while loading must not mark its fields as changed. Otherwise a clip that
    // was loaded and stored again untouched would count as modified.
    QVERIFY(clip.assetData().dirty().isEmpty());
    QVERIFY(clip.metaData().dirty().isEmpty());
    QVERIFY(clip.capture().dirty().isEmpty());
}

void TestClipLoad::missingRowGivesEmptyRecord()
{
    // A clip is stored although none of the ids below names it. With empty tables, a query that
    // ignored its id would pass as well.
    insert();
    for (const int id : {0, -1, 999999}) {
        const Qorm::ClipData clip = SQL::Clip::getClip(id, true);
        // The record for a missing row is recognised by clip id -1, also when the id asked for was
        // 0, so callers can test for one value.
        QCOMPARE(clip.clipID(), -1);
        QVERIFY(clip.videoEssence().isEmpty());
        QVERIFY(!clip.assetData().isValid());
    }
}

// Without metadata the clip still loads; without a mob-id row for its key file it gets no mob
// ids at all, not even empty track lists; without a capture an empty capture.
void TestClipLoad::withoutMetaDataOrMobIds()
{
    // Switches off four optional parts at once. The essences stay, which the last line of the test
    // uses to show that their loading does not depend on the metadata, the mob ids, the capture or
    // the proxy.
    ClipFixtureOptions options;
    options.metaData = false;
    options.mobIds = false;
    options.capture = false;
    options.proxy = false;
    const ClipFixture expected = insert(options);
    const Qorm::ClipData clip = SQL::Clip::getClip(expected.clipId, true);
    QCOMPARE(clip.clipID(), expected.clipId);
    QVERIFY(!clip.metaData().isValid());
    QVERIFY(clip.masterMobID().isEmpty());
    QVERIFY(clip.videoTrackMobIDs().isEmpty());
    QVERIFY(clip.audioTrackMobIDs().isEmpty());
    QVERIFY(clip.aafFile().isEmpty());
    QVERIFY(!clip.capture().isValid());
    QCOMPARE(clip.proxyFileID(Media::ProxyType(1)), -1);
    QCOMPARE(clip.audioEssence().size(), 2);
}

// Essences of one file take the same location record, read once.
void TestClipLoad::sharedFileReadOnce()
{
    // The plain fixture has three files: one video and two audio. The first load measures how many
    // statements that takes, so the test need not know how many are spent per file.
    const ClipFixture expected = insert();
    int distinctReads = 0;
    {
        StatementLog log;
        SQL::Clip::getClip(expected.clipId, true);
        distinctReads = log.statements().filter(QStringLiteral("files_in_media_spaces")).size();
    }
    // Without this check the comparison below would hold for 0 and 0, for instance if the table
    // were renamed and the filter matched nothing.
    QVERIFY(distinctReads > 0);
    DirectConnection direct;
    // Points the second audio essence at the first one's file, which leaves the clip with three
    // essences but two different files.
    QVERIFY(direct.exec(QStringLiteral("UPDATE velmorant.audio_essence SET file_id = ? WHERE audio_essence_id = ?"),
        {expected.audioFileIds.at(0), expected.audioEssenceIds.at(1)}));
    StatementLog log;
    const Qorm::ClipData clip = SQL::Clip::getClip(expected.clipId, true);
    // Two files must cost two thirds of the reads for three. With one statement per file that is 2
    // * 3 == 3 * 2. Multiplying crosswise avoids a division that could round a wrong count into a
    // right one.
    QCOMPARE(log.statements().filter(QStringLiteral("files_in_media_spaces")).size() * 3, distinctReads * 2);
    QCOMPARE(clip.audioEssence().at(1).fileID(), expected.audioFileIds.at(0));
    // Saving the second read must not leave the second essence without places: both essences show
    // the same number.
    QCOMPARE(clip.audioEssence().at(1).fileLocationData().mediaSpaceLocations().size(),
        clip.audioEssence().at(0).fileLocationData().mediaSpaceLocations().size());
}

void TestClipLoad::childClips()
{
    const ClipFixture parent = insert();
    DirectConnection direct;
    // 901 and 902 are ordinary children of the fixture's clip, 903 below is a virtual one. They
    // borrow the parent's asset, since a clip row without an asset counts as missing.
    QVERIFY(direct.exec(QStringLiteral("INSERT INTO velmorant.clips (clip_id, asset_id, parent_clip_id) VALUES (901, "
                                       "?, ?), (902, ?, ?)"),
        {parent.assetId, parent.clipId, parent.assetId, parent.clipId}));
    QVERIFY(direct.exec(QStringLiteral("INSERT INTO velmorant.clips (clip_id, asset_id, virtual_parent_clip_id) VALUES "
                                       "(903, ?, ?)"),
        {parent.assetId, parent.clipId}));
    const Qorm::ClipData clip = SQL::Clip::getClip(parent.clipId, true);
    QList<int> children = clip.childClips();
    // The order of the children is not part of what is tested, so they are sorted before the
    // comparison. The exact list also shows that the virtual child 903 is not among them.
    std::sort(children.begin(), children.end());
    QCOMPARE(children, (QList<int> {901, 902}));
    QCOMPARE(clip.virtualChildClips(), QList<int> {903});
    // Reads the same link from the child's side.
    QCOMPARE(SQL::Clip::getClip(903, true).virtualParentClipID(), parent.clipId);
}

void TestClipLoad::byAssetUuid()
{
    const ClipFixture expected = insert();
    QCOMPARE(SQL::Clip::getClip(expected.assetUuid, true).clipID(), expected.clipId);
    // A fresh random uuid and the null uuid both give the empty record, so a caller need not sort
    // out null uuids first.
    QCOMPARE(SQL::Clip::getClip(QUuid::createUuid(), true).clipID(), -1);
    QCOMPARE(SQL::Clip::getClip(QUuid(), true).clipID(), -1);
}

// A file used by a video and an audio essence is listed once, as video.
void TestClipLoad::fileDetails()
{
    const ClipFixture expected = insert();
    DirectConnection direct;
    // The clip's three essences now use two files: the first audio essence shares the video file,
    // the second keeps its own. Two entries are therefore expected, not three.
    QVERIFY(direct.exec(QStringLiteral("UPDATE velmorant.audio_essence SET file_id = ? WHERE audio_essence_id = ?"),
        {expected.videoFileId, expected.audioEssenceIds.at(0)}));
    const QList<QVariant> details = SQL::Clip::fileDetails(expected.clipId);
    QCOMPARE(details.size(), 2);
    // An entry is itself a list: file id, track label, file name. value() gives an empty QVariant
    // when the list is too short, so a missing field fails the comparison instead of stopping the
    // program as at() might.
    const QList<QVariant> first = details.at(0).toList();
    QCOMPARE(first.value(0).toInt(), expected.videoFileId);
    QCOMPARE(first.value(1).toString(), QStringLiteral("V1"));
    QCOMPARE(first.value(2).toString(), QStringLiteral("clip1_0.mov"));
    const QList<QVariant> second = details.at(1).toList();
    QCOMPARE(second.value(0).toInt(), expected.audioFileIds.at(1));
    // The remaining audio file is labelled A1 although it belongs to the fixture's second audio
    // essence.
    QCOMPARE(second.value(1).toString(), QStringLiteral("A1"));
    // The set of ids must agree with the detailed list, with the shared file counted once here
    // too.
    QCOMPARE(SQL::Clip::fileIDs(expected.clipId), (QSet<int> {expected.videoFileId, expected.audioFileIds.at(1)}));
}

void TestClipLoad::existence()
{
    const ClipFixture expected = insert();
    QVERIFY(SQL::Clip::doesIdExist(expected.clipId));
    QVERIFY(!SQL::Clip::doesIdExist(999999));
    QVERIFY(SQL::Clip::doesUuidExist(expected.assetUuid));
    // The asset can be fetched by clip id alone; an unknown clip gives an invalid asset record.
    QCOMPARE(SQL::Clip::assetDetails(expected.clipId, true).assetID(), expected.assetId);
    QVERIFY(!SQL::Clip::assetDetails(999999, true).isValid());

    // A file's asset is no clip; a clip row without asset counts as missing.
    DirectConnection direct;
    const QUuid fileAsset = QUuid::createUuid();
    // Asset 990 has a valid uuid, but no clip row refers to it. Looking in the assets table alone
    // would wrongly find it.
    QVERIFY(direct.exec(QStringLiteral("INSERT INTO velmorant.assets (asset_id, asset_type, uuid) VALUES (990, 1, ?)"),
        {fileAsset.toString(QUuid::WithoutBraces)}));
    QVERIFY(direct.exec(QStringLiteral("INSERT INTO velmorant.clips (clip_id) VALUES (991)")));
    QVERIFY(!SQL::Clip::doesUuidExist(fileAsset));
    QVERIFY(!SQL::Clip::doesIdExist(991));
}

void TestClipLoad::stripBraces_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("expected");
    QTest::newRow("braced") << "{abc}"
                            << "abc";
    QTest::newRow("plain") << "abc"
                           << "abc";
    QTest::newRow("empty") << ""
                           << "";
    // A single brace is both first and last character; taking one off each end must not run past
    // the end of the text.
    QTest::newRow("open only") << "{"
                               << "";
    // Only the first character decides. Once it is an opening brace the last character goes too,
    // whatever it is, so {abc loses its c. Callers therefore have to pass either a complete pair
    // or no opening brace.
    QTest::newRow("last not tested") << "{abc"
                                     << "ab";
}

void TestClipLoad::stripBraces()
{
    QFETCH(QString, text);
    QFETCH(QString, expected);
    QCOMPARE(SQL::Clip::stripBraces(text), expected);
}

// The guiless main uses a QCoreApplication, so the test runs without a display. The moc file is
// included after it because a class with Q_OBJECT is defined in this source file.
QTEST_GUILESS_MAIN(TestClipLoad)
#include "tst_clip_load.moc"
