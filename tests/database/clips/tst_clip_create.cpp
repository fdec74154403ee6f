// Creating a whole clip: what creation writes loads back field for field, what it finds stored is
// reused, and a refusal or a failure at any step leaves no row behind and the record as it came.
#include "ClipFixture.h"
#include "DatabaseTestSupport.h"
#include "PinnedTimeZone.h"
#include "TestFixtures.h"

#include "database/clips/Clip.h"
#include "database/core/Connection.h"
#include "records/projects/MobID.h"
#include "util/filehash/Hash.h"

#include <QTemporaryDir>
#include <QtTest>

using Database::Connection;
using DatabaseTest::ClipFixture;
using DatabaseTest::ClipFixtureOptions;
using DatabaseTest::DirectConnection;
using DatabaseTest::FailureInjector;
using Snapshot = QMap<QString, QStringList>;

namespace {

// The locations built by newFile() name their media spaces by these two ids and leave the numeric
// ids at -1.
const QUuid gOnline(QStringLiteral("{00000000-0000-4000-8000-000000000001}"));
const QUuid gNearline(QStringLiteral("{00000000-0000-4000-8000-000000000002}"));
// newClip() files the proxy under this type and createThenLoad() asks for it under the same one.
const Media::ProxyType gStreaming = Media::ProxyType(1);

// Right-aligns the number in 32 characters padded with f, so hashFor(11) is thirty f's followed by
// 11. Different numbers give different hashes, and a test can work out the hash of any file
// without reading it.
QByteArray hashFor(int n)
{
    return Qorm::Hash(Qorm::Hash::V1, QByteArray::number(n).rightJustified(32, 'f')).toVersionedString();
}

// Builds a file record with two online locations, all ids at -1 since nothing is stored yet.
// Everything that tells files apart comes from n: newFile(10, "mov") has size 1010, hash
// hashFor(10) and path Shoot/file10.mov. Two files of one test therefore need different numbers.
Qorm::FileLocationData newFile(int n, const QString &suffix)
{
    // Stated in UTC, so the moment does not depend on the zone pinned for the test.
    const QDateTime created(QDate(2024, 2, 3), QTime(4, 5, 6), Qt::UTC);
    Qorm::FileData file(Util::FileType::fromSuffix(suffix), 1000 + n, hashFor(n), created, created.addSecs(60), false);
    const QString path = QStringLiteral("Shoot/file%1.%2").arg(n).arg(suffix);
    const QList<Qorm::LocationData> online
        = {Qorm::LocationData(-1, -1, QStringLiteral("Online"), gOnline, QString(), path, false, QDateTime(), {}),
            Qorm::LocationData(-1, -1, QStringLiteral("Nearline"), gNearline, QString(), path, false, QDateTime(), {})};
    return Qorm::FileLocationData(file, online, {}, {}, {});
}

// Random on each call, so the tests compare loaded ids with those in the created record and not
// with constants.
QString mobId()
{
    return Qorm::Avid::MobID::generateRandom().toString();
}

// A clip of one video and some audio files, none of it stored yet.
Qorm::ClipData newClip(int n, int audioFiles)
{
    Qorm::ClipData clip;
    Qorm::VideoEssenceData video;
    // The video file is numbered n * 10 and the audio files follow from n * 10 + 1: clip 1 with
    // two audio files uses 10, 11 and 12. Up to nine audio files fit before the numbers run into
    // those of clip n + 1.
    video.setFileLocationData(newFile(n * 10, QStringLiteral("mov")));
    clip.setVideoEssence({video});
    QList<Qorm::AudioEssenceData> audio;
    QStringList audioMobIds;
    for (int i = 0; i < audioFiles; ++i) {
        Qorm::AudioEssenceData essence;
        essence.setFileLocationData(newFile(n * 10 + 1 + i, QStringLiteral("wav")));
        essence.setSampleRate(48000);
        audio << essence;
        // One mob id for each audio file. With a master mob id set, createClipEx() refuses a list
        // of another length, as badInputLeavesNothing() checks.
        audioMobIds << mobId();
    }
    clip.setAudioEssence(audio);
    clip.metaData().setClipName(QStringLiteral("Created %1").arg(n));
    clip.metaData().setScene(QStringLiteral("Scene 9"));
    clip.metaData().setTake(QStringLiteral("Take 1"));
    clip.assetData().setComments(QStringLiteral("made here"));
    clip.capture().setProject(QStringLiteral("Project"));
    clip.capture().setTape(QStringLiteral("Tape 3"));
    clip.capture().setSource(QStringLiteral("SDI 1"));
    // The id -1 marks a proxy that is not stored yet, so creation has to make it from the name and
    // type.
    clip.setProxyFile(-1, QStringLiteral("created%1.mp4").arg(n), gStreaming);
    clip.setAafFile(QStringLiteral("created%1.aaf").arg(n));
    clip.setMobIDs(mobId(), mobId(), {mobId()}, {}, audioMobIds);
    return clip;
}

} // namespace

// The tests cover four ways to create a clip: createClipEx() for a whole record with new files,
// createClip() over stored files, createVirtualClip() for a subclip, and
// createClipFromLocalFile(). Success is judged by loading the clip again with getClip(). Failure
// is judged by comparing snapshots of the clip tables from before and after the call, and by the
// ids left in the record.
class TestClipCreate : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanupTestCase();

    void createThenLoad();
    void storedRecordingAndChunkGroupReused();
    void chunkGroupBySource();
    void storedMetaDataIsLinked_data();
    void storedMetaDataIsLinked();
    void badInputLeavesNothing_data();
    void badInputLeavesNothing();
    void failureMidwayLeavesNothing_data();
    void failureMidwayLeavesNothing();
    void emptyMasterMobIdSkipsAaf();

    void simpleCreateOverStoredFiles();
    void simpleCreateBadInput_data();
    void simpleCreateBadInput();
    void simpleCreateCaptureFlag_data();
    void simpleCreateCaptureFlag();

    void virtualClip();
    void virtualClipThumbnail_data();
    void virtualClipThumbnail();

    void fromLocalFiles();
    void fromLocalFilesMissingThird();

private:
    DatabaseTest::Environment m_environment;
    TestFixtures::ServerInfo m_server;
    PinnedTimeZone m_zone {"ZUR-3"};
};

void TestClipCreate::initTestCase()
{
    QVERIFY(m_environment.isValid());
    m_server = TestFixtures::mariadb();
    QVERIFY2(m_server.valid, qPrintable(m_server.reason));
    QVERIFY(DatabaseTest::useFixtureServer());
    QVERIFY(Connection::instance()->openIfNecessary());
}

void TestClipCreate::init()
{
    DirectConnection direct;
    // The media spaces are not among clipTables(), so they are named here too. They must be
    // emptied first and filled afterwards, as newFile() refers to spaces that have to be stored.
    QVERIFY2(direct.empty(DatabaseTest::clipTables() + QStringList {QStringLiteral("velmorant.media_spaces")}),
        qPrintable(direct.lastError()));
    QVERIFY(DatabaseTest::insertClipMediaSpaces(direct));
}

void TestClipCreate::cleanupTestCase()
{
    if (Connection::haveInstance())
        Connection::remove();
}

void TestClipCreate::createThenLoad()
{
    Qorm::ClipData clip = newClip(1, 2);
    // createClipEx() takes the record by reference and writes the new ids into it. The checks
    // below compare loaded ids with those and loaded texts with the literals from newClip().
    QVERIFY(SQL::Clip::createClipEx(clip));
    QVERIFY(clip.clipID() > 0);

    const Qorm::ClipData loaded = SQL::Clip::getClip(clip.clipID(), true);
    QCOMPARE(loaded.clipID(), clip.clipID());
    QCOMPARE(loaded.assetData().assetID(), clip.assetData().assetID());
    QVERIFY(loaded.assetData().isClipEntry());
    QCOMPARE(loaded.assetData().comments(), QStringLiteral("made here"));
    QCOMPARE(loaded.assetData().uuid(), clip.assetData().uuid());

    QVERIFY(loaded.metaData().isValid());
    QCOMPARE(loaded.metaData().metaDataID(), clip.metaData().metaDataID());
    QCOMPARE(loaded.metaData().clipName(), QStringLiteral("Created 1"));
    QCOMPARE(loaded.metaData().scene(), QStringLiteral("Scene 9"));
    QCOMPARE(loaded.metaData().take(), QStringLiteral("Take 1"));

    QCOMPARE(loaded.videoEssence().size(), 1);
    const Qorm::VideoEssenceData &video = loaded.videoEssence().first();
    QCOMPARE(video.essenceID(), clip.videoEssence().first().essenceID());
    QCOMPARE(video.fileID(), clip.videoEssence().first().fileID());
    // Clip 1 numbers its video file 1 * 10, hence hashFor(10) and the path file10.mov below.
    QCOMPARE(video.fileData().hash(), hashFor(10));
    // QDateTime compares moments, so the check holds in whatever time zone the loaded value is
    // expressed.
    QCOMPARE(video.fileData().created(), QDateTime(QDate(2024, 2, 3), QTime(4, 5, 6), Qt::UTC));
    QCOMPARE(video.fileLocationData().mediaSpaceLocations().size(), 2);
    QCOMPARE(video.fileLocationData().mediaSpaceLocations().first().userFullPath(), QStringLiteral("Shoot/file10.mov"));
    QCOMPARE(loaded.audioEssence().size(), 2);
    for (int i = 0; i < 2; ++i) {
        QCOMPARE(loaded.audioEssence().at(i).fileID(), clip.audioEssence().at(i).fileID());
        QCOMPARE(loaded.audioEssence().at(i).sampleRate(), 48000u);
        // The audio files of clip 1 are numbered 11 and 12. Comparing by position also checks that
        // their order survives storing and loading.
        QCOMPARE(loaded.audioEssence().at(i).fileData().hash(), hashFor(11 + i));
    }
    QCOMPARE(loaded.primaryFileID(), clip.primaryFileID());

    QVERIFY(loaded.capture().isValid());
    QCOMPARE(loaded.capture().captureID(), clip.capture().captureID());
    QCOMPARE(loaded.capture().recordingID(), clip.capture().recordingID());
    QCOMPARE(loaded.capture().chunkGroupID(), clip.capture().chunkGroupID());
    QCOMPARE(loaded.capture().chunkGroupUUID(), clip.capture().chunkGroupUUID());
    // newClip() sets no chunk index; the first clip of a new chunk group gets 0.
    QCOMPARE(loaded.capture().chunkGroupIndex(), 0);
    QCOMPARE(loaded.capture().source(), QStringLiteral("SDI 1"));
    QCOMPARE(loaded.capture().project(), QStringLiteral("Project"));
    QCOMPARE(loaded.capture().tape(), QStringLiteral("Tape 3"));

    QCOMPARE(loaded.proxyFileID(gStreaming), clip.proxyFileID(gStreaming));
    QCOMPARE(loaded.proxyFileName(gStreaming), QStringLiteral("created1.mp4"));
    QCOMPARE(loaded.aafFile(), QStringLiteral("created1.aaf"));
    QCOMPARE(loaded.masterMobID(), clip.masterMobID());
    QCOMPARE(loaded.tapeMobID(), clip.tapeMobID());
    QCOMPARE(loaded.videoTrackMobIDs(), clip.videoTrackMobIDs());
    QCOMPARE(loaded.audioTrackMobIDs(), clip.audioTrackMobIDs());

    // Every file of the clip belongs to the clip's asset.
    DirectConnection direct;
    // One video and two audio files make 3. The condition is passed as part of the table text,
    // with its values bound separately.
    QCOMPARE(direct.count(QStringLiteral("velmorant.files WHERE asset_id = ?"), {clip.assetData().assetID()}), 3);
    QCOMPARE(direct.count(QStringLiteral("velmorant.link_files_assets WHERE clip_id = ? AND file_id = ?"),
                 {clip.clipID(), clip.primaryFileID()}),
        1);
}

// A recording already stored with a known chunk group: nothing new, the clip joins them at the
// record's index (0 for a negative one).
void TestClipCreate::storedRecordingAndChunkGroupReused()
{
    const ClipFixture stored = DatabaseTest::insertNumberedClip(5);
    Qorm::ClipData clip = newClip(1, 1);
    // Only the recording id is given, not the capture id, so the capture has to be found through
    // the recording.
    clip.capture().setRecordingID(stored.recordingId);
    clip.capture().setChunkGroupUUID(stored.chunkGroupUuid);
    clip.capture().setChunkGroupIndex(-4);
    DirectConnection direct;
    // Counted after the fixture clip has stored its own chain and group, so any increase comes
    // from createClipEx().
    const int chains = direct.count(QStringLiteral("velmorant.chains"));
    const int groups = direct.count(QStringLiteral("velmorant.chunk_groups"));
    QVERIFY(SQL::Clip::createClipEx(clip));
    QCOMPARE(direct.count(QStringLiteral("velmorant.chains")), chains);
    QCOMPARE(direct.count(QStringLiteral("velmorant.chunk_groups")), groups);
    // The ids found in the database are written back into the record, although the caller never
    // supplied them.
    QCOMPARE(clip.capture().captureID(), stored.captureId);
    QCOMPARE(clip.capture().chunkGroupID(), stored.chunkGroupId);
    QCOMPARE(direct
                 .value(QStringLiteral("SELECT chunk_index FROM velmorant.link_chunk_groups_files WHERE clip_id = ? "
                                       "AND chunk_group_id = ?"),
                     {clip.clipID(), stored.chunkGroupId})
                 .toInt(),
        0);
}

// The first of the capture's groups whose source matches exactly; another case makes a new one.
void TestClipCreate::chunkGroupBySource()
{
    const ClipFixture stored = DatabaseTest::insertNumberedClip(5);
    // The matching source goes first and must join the stored group. The second round uses clip
    // number 2, so its files do not collide with those of the first. It also relies on the
    // fixture's source having a capital letter: without one, toLower() would change nothing and
    // the group would match again.
    for (const bool sameCase : {true, false}) {
        Qorm::ClipData clip = newClip(sameCase ? 1 : 2, 0);
        clip.capture().setRecordingID(stored.recordingId);
        clip.capture().setCaptureID(stored.captureId);
        clip.capture().setSource(sameCase ? stored.source : stored.source.toLower());
        QVERIFY(SQL::Clip::createClipEx(clip));
        QCOMPARE(clip.capture().captureID(), stored.captureId);
        // Compares two booleans: the group is the stored one exactly when the case was kept.
        QCOMPARE(clip.capture().chunkGroupID() == stored.chunkGroupId, sameCase);
    }
}

void TestClipCreate::storedMetaDataIsLinked_data()
{
    QTest::addColumn<bool>("byId");
    QTest::newRow("by id") << true;
    QTest::newRow("by uuid") << false;
}

// Metadata the record finds stored is linked to the new clip row, so the clip loads with it.
void TestClipCreate::storedMetaDataIsLinked()
{
    QFETCH(bool, byId);
    const ClipFixture stored = DatabaseTest::insertNumberedClip(5);
    Qorm::ClipData clip = newClip(1, 1);
    // Drops the name, scene and take set by newClip(), so the clip name checked at the end can
    // only come from the stored metadata.
    clip.metaData() = Qorm::ClipMetaData();
    if (byId) {
        clip.metaData().setMetaDataID(stored.metaDataId);
        clip.metaData().setUuid(stored.metaDataUuid);
    } else {
        // The metadata id stays unset here, which forces the lookup by uuid.
        clip.metaData().setUuid(stored.metaDataUuid);
    }
    QVERIFY(SQL::Clip::createClipEx(clip));
    const Qorm::ClipData loaded = SQL::Clip::getClip(clip.clipID(), true);
    QCOMPARE(loaded.metaData().metaDataID(), stored.metaDataId);
    QCOMPARE(loaded.metaData().clipName(), stored.clipName);
}

void TestClipCreate::badInputLeavesNothing_data()
{
    // The numbers select the case in badInputLeavesNothing(), so the rows and that switch have to
    // change together.
    QTest::addColumn<int>("kind");
    QTest::newRow("asset id without row") << 0;
    QTest::newRow("metadata id without row") << 1;
    QTest::newRow("audio mob-id count differs") << 2;
    QTest::newRow("chunk group id without row") << 3;
    QTest::newRow("proxy id without row") << 4;
}

void TestClipCreate::badInputLeavesNothing()
{
    QFETCH(int, kind);
    // A stored clip gives the snapshot rows to compare, so a failed creation that alters or
    // removes existing data shows up as well.
    DatabaseTest::insertNumberedClip(5);
    Qorm::ClipData clip = newClip(1, 2);
    switch (kind) {
    case 0:
        // 4242 is used throughout as an id that no fixture row has.
        clip.assetData().setAssetID(4242);
        break;
    case 1:
        clip.metaData().setMetaDataID(4242);
        break;
    case 2:
        // The clip has two audio files but gets one audio mob id; the other ids are kept, so the
        // count is all that is wrong.
        clip.setMobIDs(clip.masterMobID(), clip.tapeMobID(), clip.videoTrackMobIDs(), {}, {mobId()});
        break;
    case 3:
        // A fresh recording id matches no stored recording, which leaves the unknown chunk group
        // as the thing to trip over.
        clip.capture().setRecordingID(QUuid::createUuid());
        clip.capture().setChunkGroupID(4242);
        break;
    case 4:
        clip.setProxyFile(4242, QString(), gStreaming);
        break;
    }
    // Copied before the call because createClipEx() works on the record itself. Afterwards the ids
    // must be what the caller passed in, even the bad ones: in case 0 the asset id is still 4242.
    const Qorm::ClipData before = clip;
    const Snapshot tables = DatabaseTest::clipSnapshot();
    QVERIFY(!SQL::Clip::createClipEx(clip));
    QCOMPARE(DatabaseTest::clipSnapshot(), tables);
    QCOMPARE(clip.clipID(), before.clipID());
    QCOMPARE(clip.assetData().assetID(), before.assetData().assetID());
    QCOMPARE(clip.videoEssence().first().fileID(), before.videoEssence().first().fileID());
    QCOMPARE(clip.capture().captureID(), before.capture().captureID());
}

void TestClipCreate::failureMidwayLeavesNothing_data()
{
    // Each row names a table whose insert is made to fail, so creation breaks off at a different
    // step with different rows already written. Qt Test stores the plain literals as QString,
    // which is what the column needs.
    QTest::addColumn<QString>("table");
    QTest::newRow("clip row") << "velmorant.clips";
    QTest::newRow("chunk group link") << "velmorant.link_chunk_groups_files";
    QTest::newRow("second file") << "velmorant.files";
    QTest::newRow("audio essence") << "velmorant.audio_essence";
    QTest::newRow("metadata") << "velmorant.clip_meta_data";
    QTest::newRow("proxy link") << "velmorant.link_clips_proxies";
    QTest::newRow("mob ids") << "velmorant.link_files_aaf";
}

void TestClipCreate::failureMidwayLeavesNothing()
{
    QFETCH(QString, table);
    DatabaseTest::insertNumberedClip(5);
    Qorm::ClipData clip = newClip(1, 2);
    const Snapshot tables = DatabaseTest::clipSnapshot();
    DirectConnection direct;
    // The second file is refused by its hash, so the first one's row and locations went in.
    const bool byHash = table == QLatin1String("velmorant.files");
    // Refusing every insert into the files table would stop creation at the first file.
    // hashFor(11) belongs to the first audio file of clip 1, while the video file has hashFor(10)
    // and passes. The injector is declared after the connection it uses and so is destroyed before
    // it.
    FailureInjector refuse(direct, table, FailureInjector::Event::Insert, byHash ? QStringLiteral("hash") : QString(),
        byHash ? QVariant(hashFor(11)) : QVariant());
    // Tells a failed setup apart from a failed test: without a working injector the creation below
    // would go through.
    QVERIFY2(refuse.isValid(), qPrintable(refuse.error()));
    QVERIFY(!SQL::Clip::createClipEx(clip));
    QCOMPARE(DatabaseTest::clipSnapshot(), tables);
    // newClip() starts with -1 in both ids, so this shows that ids assigned before the failure
    // were taken back.
    QCOMPARE(clip.clipID(), -1);
    QCOMPARE(clip.assetData().assetID(), -1);
}

void TestClipCreate::emptyMasterMobIdSkipsAaf()
{
    Qorm::ClipData clip = newClip(1, 2);
    // The tape and video track ids are still given, but without a master no AAF link row is
    // written. The empty audio list beside two audio files is no reason to refuse the clip in this
    // case.
    clip.setMobIDs(QString(), mobId(), {mobId()}, {}, {});
    QVERIFY(SQL::Clip::createClipEx(clip));
    DirectConnection direct;
    QCOMPARE(direct.count(QStringLiteral("velmorant.link_files_aaf")), 0);
}

// createClip: over files already stored, a new row, essences and metadata; metadata named by id
// is linked too.
void TestClipCreate::simpleCreateOverStoredFiles()
{
    const ClipFixture stored = DatabaseTest::insertNumberedClip(5);
    Qorm::ClipData source = SQL::Clip::getClip(stored.clipId, true);
    Qorm::ClipData clip;
    // Taken from a loaded clip, the essence already carries the id of a stored file. Resetting the
    // essence id makes it a new essence over that same file.
    Qorm::VideoEssenceData video = source.videoEssence().first();
    video.setEssenceID(-1);
    clip.setVideoEssence({video});
    clip.metaData().setMetaDataID(stored.metaDataId);
    clip.capture().setProject(QStringLiteral("P"));
    // With false, a capture that the record names by id is left alone, as
    // simpleCreateCaptureFlag() checks. This record names only a project, and the clip still ends
    // up with a valid capture at index 0.
    QVERIFY(SQL::Clip::createClip(clip, false));
    QVERIFY(clip.clipID() > 0 && clip.clipID() != stored.clipId);
    const Qorm::ClipData loaded = SQL::Clip::getClip(clip.clipID(), true);
    QCOMPARE(loaded.metaData().metaDataID(), stored.metaDataId);
    QCOMPARE(loaded.videoEssence().first().fileID(), stored.videoFileId);
    QVERIFY(loaded.capture().isValid());
    QCOMPARE(loaded.capture().chunkGroupIndex(), 0);
    // The primary file's asset became the clip's.
    QCOMPARE(loaded.assetData().assetID(), stored.assetId);
}

void TestClipCreate::simpleCreateBadInput_data()
{
    // As above, the numbers have to match the cases of the switch in simpleCreateBadInput().
    QTest::addColumn<int>("kind");
    QTest::newRow("asset id without row") << 0;
    QTest::newRow("metadata id without row") << 1;
    QTest::newRow("capture id without row") << 2;
    QTest::newRow("data essence without file") << 3;
}

void TestClipCreate::simpleCreateBadInput()
{
    QFETCH(int, kind);
    const ClipFixture stored = DatabaseTest::insertNumberedClip(5);
    Qorm::ClipData clip;
    Qorm::VideoEssenceData video = SQL::Clip::getClip(stored.clipId, true).videoEssence().first();
    video.setEssenceID(-1);
    // A usable video essence over a stored file, so the one field changed in the switch is what
    // makes creation fail.
    clip.setVideoEssence({video});
    switch (kind) {
    case 0:
        clip.assetData().setAssetID(4242);
        break;
    case 1:
        clip.metaData().setMetaDataID(4242);
        break;
    case 2:
        clip.capture().setCaptureID(4242);
        break;
    case 3:
        clip.setDataEssence({Qorm::DataEssenceData()});
        break;
    }
    const Snapshot tables = DatabaseTest::clipSnapshot();
    // True asks for the clip to be added to its capture, the step for which kind 2 supplies an id
    // without a row.
    QVERIFY(!SQL::Clip::createClip(clip, true));
    QCOMPARE(DatabaseTest::clipSnapshot(), tables);
    QCOMPARE(clip.clipID(), -1);
}

void TestClipCreate::simpleCreateCaptureFlag_data()
{
    QTest::addColumn<bool>("addToCapture");
    QTest::newRow("added") << true;
    QTest::newRow("left alone") << false;
}

void TestClipCreate::simpleCreateCaptureFlag()
{
    QFETCH(bool, addToCapture);
    const ClipFixture stored = DatabaseTest::insertNumberedClip(5);
    Qorm::ClipData clip;
    Qorm::VideoEssenceData video = SQL::Clip::getClip(stored.clipId, true).videoEssence().first();
    video.setEssenceID(-1);
    clip.setVideoEssence({video});
    // Capture, group and index all point to stored rows, so the flag alone decides whether a link
    // is written.
    clip.capture().setCaptureID(stored.captureId);
    clip.capture().setChunkGroupID(stored.chunkGroupId);
    clip.capture().setChunkGroupIndex(stored.chunkIndex);
    QVERIFY(SQL::Clip::createClip(clip, addToCapture));
    DirectConnection direct;
    // Counted for the new clip only, since the fixture clip has a link of its own in the same
    // table.
    QCOMPARE(direct.count(QStringLiteral("velmorant.link_chunk_groups_files WHERE clip_id = ?"), {clip.clipID()}),
        addToCapture ? 1 : 0);
}

// A subclip of a clip with a parent: same parent, the source as virtual parent, the source's
// files, and metadata, capture and asset of its own.
void TestClipCreate::virtualClip()
{
    const ClipFixture stored = DatabaseTest::insertNumberedClip(5);
    DirectConnection direct;
    // Clip 77 is a bare row that serves only as a parent. It is inserted before the source is
    // pointed at it, and it borrows the asset of the source.
    QVERIFY(direct.exec(
        QStringLiteral("INSERT INTO velmorant.clips (clip_id, asset_id) VALUES (77, ?)"), {stored.assetId}));
    QVERIFY(direct.exec(
        QStringLiteral("UPDATE velmorant.clips SET parent_clip_id = 77 WHERE clip_id = ?"), {stored.clipId}));
    // Loaded after the update, so the record passed to createVirtualClip() already carries parent
    // 77.
    const Qorm::ClipData source = SQL::Clip::getClip(stored.clipId, true);
    Qorm::SubClipData sub;
    sub.clipName = QStringLiteral("Sub");
    const Qorm::ClipData subClip = SQL::Clip::createVirtualClip(source, sub);
    QVERIFY(subClip.clipID() > 0);

    const Qorm::ClipData loaded = SQL::Clip::getClip(subClip.clipID(), true);
    // The two parents differ: the subclip becomes a sibling of its source under 77, and the source
    // is recorded as the virtual parent.
    QCOMPARE(loaded.parentClipID(), 77);
    QCOMPARE(loaded.virtualParentClipID(), stored.clipId);
    QCOMPARE(loaded.metaData().clipName(), QStringLiteral("Sub"));
    QVERIFY(loaded.metaData().metaDataID() != stored.metaDataId);
    QVERIFY(loaded.capture().captureID() != stored.captureId);
    QVERIFY(loaded.assetData().assetID() != stored.assetId);
    QCOMPARE(loaded.videoEssence().first().fileID(), stored.videoFileId);
    QCOMPARE(loaded.audioEssence().size(), stored.audioFileIds.size());

    // The source keeps its asset and its files.
    const Qorm::ClipData after = SQL::Clip::getClip(stored.clipId, true);
    QCOMPARE(after.assetData().assetID(), stored.assetId);
    QVERIFY(after.assetData().isClipEntry());
    // The subclip uses the same files, but they must stay with the asset of the source. If
    // creation moved them to the new asset, this count would drop.
    QCOMPARE(
        direct.count(QStringLiteral("velmorant.files WHERE asset_id = ?"), {stored.assetId}), stored.fileIds().size());
    // Comparing the whole list also shows that the subclip was entered once and nothing else with
    // it.
    QCOMPARE(after.virtualChildClips(), QList<int> {subClip.clipID()});
}

void TestClipCreate::virtualClipThumbnail_data()
{
    // A plain id is carried over to the subclip. Texts that contain generate, none or clone are
    // not kept as an id, here also when written with capitals or as part of a longer word, as in
    // nonesuch and xCloned.
    QTest::addColumn<QString>("thumbnail");
    QTest::addColumn<QString>("expected");
    QTest::newRow("plain") << "thumb-7"
                           << "thumb-7";
    QTest::newRow("generate") << "GENERATE"
                              << "";
    QTest::newRow("none inside a word") << "nonesuch"
                                        << "";
    QTest::newRow("clone") << "xCloned"
                           << "";
    QTest::newRow("empty") << ""
                           << "";
}

void TestClipCreate::virtualClipThumbnail()
{
    QFETCH(QString, thumbnail);
    QFETCH(QString, expected);
    const ClipFixture stored = DatabaseTest::insertNumberedClip(5);
    Qorm::SubClipData sub;
    sub.clipName = QStringLiteral("Sub");
    sub.thumbnail = thumbnail;
    const Qorm::ClipData subClip = SQL::Clip::createVirtualClip(SQL::Clip::getClip(stored.clipId, true), sub);
    QVERIFY(subClip.clipID() > 0);
    // Read from a freshly loaded clip, so the check covers what was stored and not only the
    // returned record.
    QCOMPARE(SQL::Clip::getClip(subClip.clipID(), true).assetData().thumbnailID(), expected);
}

// Two essences naming one local file share its row.
void TestClipCreate::fromLocalFiles()
{
    // The folder is deleted when this object goes out of scope, so it has to live until creation
    // has read the files.
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    const QStringList names = {QStringLiteral("a.mov"), QStringLiteral("b.wav")};
    for (const QString &name : names) {
        // The file object ends with each pass of the loop, which closes the file and writes out
        // its contents before the clip is created.
        QFile file(folder.filePath(name));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("data");
    }
    Qorm::ClipData clip = newClip(1, 2);
    QList<Qorm::LocationData> none;
    // Taken by reference, so the local file is set on the essences inside the clip and not on
    // copies.
    for (auto &essence : clip.videoEssence())
        essence.fileLocationData().setLocalFile(QFileInfo(folder.filePath(names.at(0))));
    for (auto &essence : clip.audioEssence()) {
        essence.fileLocationData().setLocalFile(QFileInfo(folder.filePath(names.at(1))));
        // newClip() gave the two audio essences different hashes, 11 and 12. Both now name b.wav,
        // so they get the same one.
        essence.fileLocationData().fileData().setHash(hashFor(11));
    }
    QVERIFY(SQL::Clip::createClipFromLocalFile(clip));
    DirectConnection direct;
    // Three essences, but only a.mov and b.wav as files: the second audio essence reuses the row
    // of the first.
    QCOMPARE(direct.count(QStringLiteral("velmorant.files")), 2);
    QCOMPARE(clip.audioEssence().at(0).fileID(), clip.audioEssence().at(1).fileID());
    const Qorm::ClipData loaded = SQL::Clip::getClip(clip.clipID(), true);
    QCOMPARE(loaded.audioEssence().size(), 2);
    QCOMPARE(loaded.videoEssence().first().fileID(), clip.videoEssence().first().fileID());
}

void TestClipCreate::fromLocalFilesMissingThird()
{
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    Qorm::ClipData clip = newClip(1, 2);
    const QStringList names = {QStringLiteral("a.mov"), QStringLiteral("b.wav"), QStringLiteral("missing.wav")};
    // Creates the first two files only, with no contents. The third name is used below without
    // ever existing on disk.
    for (int i = 0; i < 2; ++i) {
        QFile file(folder.filePath(names.at(i)));
        QVERIFY(file.open(QIODevice::WriteOnly));
    }
    clip.videoEssence()[0].fileLocationData().setLocalFile(QFileInfo(folder.filePath(names.at(0))));
    clip.audioEssence()[0].fileLocationData().setLocalFile(QFileInfo(folder.filePath(names.at(1))));
    // The missing file belongs to the last essence, so two usable files come before it and their
    // rows must not remain either.
    clip.audioEssence()[1].fileLocationData().setLocalFile(QFileInfo(folder.filePath(names.at(2))));
    const Snapshot tables = DatabaseTest::clipSnapshot();
    QVERIFY(!SQL::Clip::createClipFromLocalFile(clip));
    QCOMPARE(DatabaseTest::clipSnapshot(), tables);
    // The video file did exist, yet its id must not stay in the record after the refusal.
    QCOMPARE(clip.videoEssence().first().fileID(), -1);
}

QTEST_GUILESS_MAIN(TestClipCreate)
#include "tst_clip_create.moc"
