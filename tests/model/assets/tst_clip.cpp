/*
 * Exercises clips end to end: how they are made from records or local files, loaded, scanned,
 * changed and written back. Requests go to a metadata service started by the test class, and every
 * test gets a fresh register and a reset service, so ids and request counts start over. Scan tests
 * build a generator, shut it down so that its queue stands still, and call generate() by hand;
 * there 1 means another pass is wanted, 2 means done and 0 means the file is no clip. Canned scan
 * results come from FakeProvider, database answers from FakeLookups. A clip built with true as its
 * second argument is known to the register, one built with false is not.
 */
#include "LocalServices.h"
#include "MessageCapture.h"
#include "TestMetadataService.h"

#include "media/streams/IMetadataProvider.h"
#include "model/assets/AssetDataGenerator.h"
#include "model/assets/AssetDatabaseLookups.h"
#include "model/assets/AssetRegister.h"
#include "model/assets/Clip.h"
#include "model/assets/ClipImpl.h"
#include "services/metadata/QormAPI.h"

#include <QSemaphore>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QThread>
#include <QtTest>

#include <atomic>
#include <functional>
#include <memory>
#include <thread>

using namespace Qorm;

namespace {

// The rate of nearly all timecodes here; 25 frames make a second, so 250 frames end up as 10
// seconds in the expected values.
const Media::FrameRate rate25(Media::FrameRate::Rate25);
// Differs from rate25 so that a full scan can contradict the rate which the quick scan found.
const Media::FrameRate rate2997(Media::FrameRate::Rate30000_1001);

// Canned scan results, one per mode; remembers the modes asked for.
class FakeProvider : public Media::IMetadataProvider
{
public:
    // The interface makes scan() const, hence the mutable log members. They have no lock, so the
    // tests that use this provider shut the generator down and run generate() on the test thread.
    Media::FileDataResult scan(const Media::ClipFiles &files, ScanMode mode) const override
    {
        // Logged in call order, so a test can tell a quick scan followed by a full one from either
        // alone.
        modes << mode;
        scannedType = files.containerType();
        return mode == QuickScan ? quick : full;
    }

    // Left at its default, a result has no streams and counts as a scan that found nothing, which
    // makes the full scan follow in the same pass.
    Media::FileDataResult quick;
    Media::FileDataResult full;
    // Grows over all passes; a test that wants the modes of the second pass alone clears it in
    // between.
    mutable QList<int> modes;
    mutable Util::FileType scannedType;
};

// The asset database as far as live clips ask it: files by hash text, clips by file id.
class FakeLookups : public AssetDatabaseLookups
{
public:
    // The key is the versioned text of the hash, so entries have to be inserted in that same form.
    // An unknown hash gives -1, which a clip keeps as "no file id".
    int fileID(const Hash &hash) const override { return files.value(hash.toVersionedString(), -1); }
    // A file that is known but belongs to no clip gives -1, and then no further pass is needed to
    // load a clip.
    int clipIdForVideoEssenceFile(int fileId) const override { return clips.value(fileId, -1); }

    QMap<QByteArray, int> files;
    QMap<int, int> clips;
};

// A result with one video stream of the given length in the file.
Media::FileDataResult videoResult(const QString &file, const Media::FrameRate &rate, int startFrame, int frames)
{
    Media::FileDataResult result;
    result.frameRate = rate;
    result.startFrame = startFrame;
    result.frameCount = frames;
    // The number after the URL is the stream's place in the container. It becomes the track number
    // of the essence, as recordFromScan() checks with streams 1, 3 and 4.
    result.videoTracks << Media::VideoStreamInfo(
        Media::ContainerPos(QUrl::fromLocalFile(file), 0), Media::VideoEncoding::dv25PalPro());
    return result;
}

} // namespace

// Qt Test runs init() and cleanup() around each data row, and a function ending in _data supplies
// the rows for the test of the same name. The members are destroyed in reverse order, so the
// register goes first and the client goes before the service it talks to.
class TestClip : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void cleanup();

    void clipName_data();
    void clipName();
    void boundedInOut_data();
    void boundedInOut();
    void audioDefaults();
    void setters_data();
    void setters();
    void setTimecodeEndWithoutVideo();
    void statusIsCachedUntilChildrenChange();
    void periodOnline_data();
    void mediaKinds_data();
    void mediaKinds();
    void mxfKinds_data();
    void mxfKinds();
    void videoCodecName();
    void compareWithLocalFile();
    void periodOnline();
    void getClipSynchronous();
    void failedLoadKeepsRecordAndIsRetried();
    void loadTriedAsAsked_data();
    void loadTriedAsAsked();
    void recordForLiveClipReplacesData();
    void capturingClips_data();
    void capturingClips();
    void notificationsAreNotWrittenBack();
    void createClipFromFiles();
    void twoCreatorsOfOneClip();
    void duplicateAndUnknownClipRegistration();
    void deferredWriteKeepsLaterChanges();
    void refusedWriteIsNotRepeated_data();
    void refusedWriteIsNotRepeated();
    void localScans_data();
    void localScans();
    void recordFromScan();
    void startTimecodeOfEarlierPass_data();
    void startTimecodeOfEarlierPass();
    void capturedTime_data();
    void capturedTime();
    void fullScanFindsFileAndClip_data();
    void fullScanFindsFileAndClip();
    void fileAccessors();
    void essenceAtIndex();
    void proxyFile_data();
    void proxyFile();
    void getClipAsynchronous();
    void createClipForRegisteredFiles_data();
    void createClipForRegisteredFiles();
    void createClipScans_data();
    void createClipScans();
    void refresh_data();
    void refresh();
    void reloadKeepsLocalFilesAndThumbnail_data();
    void reloadKeepsLocalFilesAndThumbnail();
    void updateDatabase_data();
    void updateDatabase();
    void thumbnailUpload();
    void opAtomAudioFileIsNoClip_data();
    void opAtomAudioFileIsNoClip();

private:
    // A clip record whose primary file is a local file of that name.
    ClipData record(int id, const QString &file, const QString &name = QString());
    // A clip made from a new local file of that name, not yet scanned; the generator must live.
    ClipPtr localClip(const QString &name);

    // Shared by all tests of a run, so files stay behind from test to test. Rows that reuse a name
    // open the file for writing, which truncates the earlier content.
    QTemporaryDir m_dir;
    TestMetadataService m_service;
    // Owned here; QormAPI is handed the bare pointer, which has to be withdrawn before this object
    // dies.
    std::unique_ptr<TestMetadata::StandInClient> m_client;
    // Made anew for each test. Clip ids such as 70 or 160 can therefore appear in several tests
    // without meeting an earlier clip. Two tests drop it at the start and work with no register.
    std::unique_ptr<AssetRegister> m_register;
};

// With an empty file name the record has no essence at all, which is how tests get a clip without
// video. With a name it also creates the file on disk, so that the clip's local path exists.
ClipData TestClip::record(int id, const QString &file, const QString &name)
{
    ClipData data;
    data.setClipID(id);
    data.metaData().setClipName(name);
    if (!file.isEmpty()) {
        QFile media(m_dir.filePath(file));
        // The content is exactly 5 bytes; compareWithLocalFile() relies on that size.
        if (media.open(QIODevice::WriteOnly))
            media.write("media");
        VideoEssenceData video;
        video.setFrameRate(rate25);
        // Start and end lie 10 seconds apart. boundedInOut() takes its limits from these two
        // values, so changing them changes its expected rows.
        video.setTimecodeStart(Media::Timecode(10, 0, 0, 0, rate25));
        video.setTimecodeEnd(Media::Timecode(10, 0, 10, 0, rate25));
        video.fileLocationData().setLocalFile(QFileInfo(media.fileName()));
        data.setVideoEssence({video});
    }
    // Building the record may leave change marks. They are dropped here so that any mark a test
    // finds later comes from the call it made.
    data.clearDirty();
    return data;
}

// Returns a null pointer when the file cannot be written. If a generator lives, createClip() also
// queues the clip there, so a test that inspects the queue has to expect it.
ClipPtr TestClip::localClip(const QString &name)
{
    QFile media(m_dir.filePath(name));
    if (!media.open(QIODevice::WriteOnly))
        return ClipPtr();
    // The name is part of the content, so files with different names also have different content
    // hashes.
    media.write("media bytes of " + name.toUtf8());
    // Closing flushes the bytes, so that the clip and any hash taken of the file see the full
    // content.
    media.close();
    return Clip::createClip(QFileInfo(media.fileName()));
}

// The order matters: the client needs the port, which is known only once the service has started.
// A failing QVERIFY here makes Qt Test skip the tests.
void TestClip::initTestCase()
{
    QVERIFY(m_dir.isValid());
    QVERIFY(m_service.start());
    TestMetadata::routeServicesToLocalHost();
    m_client = std::make_unique<TestMetadata::StandInClient>(m_service.port());
    QormAPI::setClientForTesting(m_client.get());
}

void TestClip::cleanupTestCase()
{
    // Takes the pointer back while m_client still lives, so QormAPI is not left holding a dangling
    // one.
    QormAPI::setClientForTesting(nullptr);
}

void TestClip::init()
{
    // Tests compare absolute request counts, and replies planned by one test must not reach the
    // next.
    m_service.reset();
    // Assigning to the pointer builds the new register before it deletes the old one. Because
    // cleanup() has already emptied it, two registers never live at the same time here.
    m_register = std::make_unique<AssetRegister>();
}

void TestClip::cleanup()
{
    // Ends the register after the test body, when the clips held by the test's local variables
    // have already been let go.
    m_register.reset();
}

void TestClip::clipName_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("file");
    // Flags of Clip::ClipNameOptions as an int; 0 asks for the plain stored name.
    QTest::addColumn<int>("options");
    QTest::addColumn<QString>("result");

    QTest::newRow("plain") << "Interview"
                           << "a.mov" << 0 << "Interview";
    QTest::newRow("file name stands in") << ""
                                         << "A001C003.MXF" << int(Clip::UseFileName) << "A001C003";
    // Without a dot there is no base name to take, so the result is empty rather than "README".
    QTest::newRow("file without dot") << ""
                                      << "README" << int(Clip::UseFileName) << "";
    QTest::newRow("file name with extension")
        << ""
        << "A001C003.MXF" << int(Clip::UseFileName | Clip::WithExtension) << "A001C003.MXF";
    QTest::newRow("extension added") << "Interview"
                                     << "a.mov" << int(Clip::WithExtension) << "Interview.mov";
    QTest::newRow("extension present") << "Interview.mov"
                                       << "a.mov" << int(Clip::WithExtension) << "Interview.mov";
    // The extension is compared with case: "Interview.MOV" does not end in ".mov", so the file's
    // extension is added as well.
    QTest::newRow("extension case differs") << "Interview.MOV"
                                            << "b.mov" << int(Clip::WithExtension) << "Interview.MOV.mov";
    QTest::newRow("no extension to add") << "Interview"
                                         << "noext" << int(Clip::WithExtension) << "Interview";
    // The file name is used only when the record has no name of its own; the option does not
    // override "Take".
    QTest::newRow("name kept with file name option") << "Take"
                                                     << "c.mxf" << int(Clip::UseFileName) << "Take";
}

void TestClip::clipName()
{
    QFETCH(QString, name);
    QFETCH(QString, file);
    QFETCH(int, options);
    QFETCH(QString, result);
    ClipPtr clip(new Clip(record(1, file, name), false));
    QCOMPARE(clip->clipName(Clip::ClipNameOptions(options)), result);
}

// The clip runs from 10:00:00:00 to 10:00:10:00. Columns in and out are what the record stores,
// start and end the period expected from it.
void TestClip::boundedInOut_data()
{
    QTest::addColumn<QString>("in");
    QTest::addColumn<QString>("out");
    QTest::addColumn<QString>("start");
    QTest::addColumn<QString>("end");

    QTest::newRow("inside") << "10:00:01:00"
                            << "10:00:02:00"
                            << "10:00:01:00"
                            << "10:00:02:00";
    // Zero for both points counts as "not set", not as a range before the clip.
    QTest::newRow("both zero: whole clip") << "00:00:00:00"
                                           << "00:00:00:00"
                                           << "10:00:00:00"
                                           << "10:00:10:00";
    // An out point before the in point is dropped in favour of the clip's end, while the valid in
    // point stays: 5 seconds to 10 seconds.
    QTest::newRow("out before in") << "10:00:05:00"
                                   << "10:00:02:00"
                                   << "10:00:05:00"
                                   << "10:00:10:00";
    // Each point is limited separately: 09:00 rises to the start of the clip and 11:00 falls to
    // its end.
    QTest::newRow("outside") << "09:00:00:00"
                             << "11:00:00:00"
                             << "10:00:00:00"
                             << "10:00:10:00";
    QTest::newRow("null") << ""
                          << ""
                          << "10:00:00:00"
                          << "10:00:10:00";
}

void TestClip::boundedInOut()
{
    QFETCH(QString, in);
    QFETCH(QString, out);
    QFETCH(QString, start);
    QFETCH(QString, end);
    ClipData data = record(2, QStringLiteral("bounded.mov"));
    // An empty text leaves both points null, as in a record where they were never set. That
    // differs from the row with zero timecodes, though both yield the whole clip.
    if (!in.isEmpty()) {
        data.metaData().setTimecodeIn(Media::Timecode::fromString(in, rate25));
        data.metaData().setTimecodeOut(Media::Timecode::fromString(out, rate25));
    }
    ClipPtr clip(new Clip(data, false));
    const Media::TimecodePeriod period = clip->boundedInOut();
    QCOMPARE(period.start(), Media::Timecode::fromString(start, rate25));
    QCOMPARE(period.end(), Media::Timecode::fromString(end, rate25));
}

// A clip without audio essences still answers with usable values, so callers need no case of their
// own for an empty list.
void TestClip::audioDefaults()
{
    ClipPtr clip(new Clip(record(3, QString()), false));
    QCOMPARE(clip->audioSampleRate(), 48000);
    QCOMPARE(clip->audioBitDepth(), 16);
    // Begun after the two audio questions, so the single expected warning belongs to
    // videoEssenceData(). That call still returns an empty object whose local file does not exist.
    MessageCapture capture;
    QVERIFY(!clip->videoEssenceData().fileLocationData().localFile().exists());
    QCOMPARE(capture.warnings(), QStringList {"Clip::videoEssenceData() - called on audio only Clip"});
}

// Each setter: nothing for an equal value; otherwise stored, signalled, revision + 1;
// NoUpdate leaves it clean, Immediate writes its record at once, Deferred leaves it marked.
void TestClip::setters_data()
{
    QTest::addColumn<QString>("setter");
    QTest::addColumn<int>("option");
    QTest::addColumn<bool>("equal");
    QTest::addColumn<int>("field");
    QTest::addColumn<QString>("path"); // of the PUT for Immediate

    // The two lists run in parallel by index. A new setter needs an entry in both, a branch in
    // setters() and the value "same" in the record built there.
    const QStringList setters {"clipName", "scene", "take", "project", "tape"};
    const QList<int> fields {FieldClipName, FieldScene, FieldTake, FieldProject, FieldTape};
    for (int i = 0; i < setters.size(); ++i) {
        // The first three values belong to the metadata record, the last two to the capture
        // record, so the order of the lists decides which path is expected.
        const QString path = i < 3 ? "/metadata/*" : "/captures/*";
        const QByteArray name = setters.at(i).toLatin1();
        // Uses Immediate, the strongest option, to show that an equal value causes no request even
        // then.
        QTest::newRow(name + " equal") << setters.at(i) << int(Database::Immediate) << true << fields.at(i) << path;
        QTest::newRow(name + " deferred") << setters.at(i) << int(Database::Deferred) << false << fields.at(i) << path;
        QTest::newRow(name + " immediate")
            << setters.at(i) << int(Database::Immediate) << false << fields.at(i) << path;
        QTest::newRow(name + " no update") << setters.at(i) << int(Database::NoUpdate) << false << fields.at(i) << path;
    }
    // The timecode setters have no row for an equal value: the record leaves both points null, so
    // the value set always differs.
    QTest::newRow("timecodeIn immediate")
        << "timecodeIn" << int(Database::Immediate) << false << int(FieldTimecodeIn) << "/metadata/*";
    QTest::newRow("timecodeOut no update")
        << "timecodeOut" << int(Database::NoUpdate) << false << int(FieldTimecodeOut) << "/metadata/*";
}

// Builds a record in which every text is "same", calls the named setter once and checks signal,
// revision, requests and change marks together.
void TestClip::setters()
{
    QFETCH(QString, setter);
    QFETCH(int, option);
    QFETCH(bool, equal);
    QFETCH(int, field);
    QFETCH(QString, path);

    ClipData data = record(4, QString(), QStringLiteral("same"));
    // An immediate write needs something to address, so both the metadata and the capture part get
    // an id. With a capture id of -1 nothing would be sent, as updateDatabase() shows.
    data.metaData().setMetaDataID(40);
    data.metaData().setUuid(QUuid::createUuid());
    data.metaData().setScene(QStringLiteral("same"));
    data.metaData().setTake(QStringLiteral("same"));
    data.capture().setCaptureID(41);
    data.capture().setRecordingID(QUuid::createUuid());
    data.capture().setProject(QStringLiteral("same"));
    data.capture().setTape(QStringLiteral("same"));
    data.clearDirty();
    ClipPtr clip(new Clip(data, false));
    // Routed for all rows, so a request that should not happen would succeed and show up in the
    // count instead of failing unnoticed.
    m_service.server().route("PUT", path, TestHttp::Reply::json("{}"));

    const QString value = equal ? QStringLiteral("same") : QStringLiteral("new");
    const Media::Timecode timecode(10, 0, 1, 0, rate25);
    const auto o = Database::UpdateOption(option);
    QSignalSpy spy(clip.data(), &Asset::valueChanged);
    if (setter == "clipName")
        clip->setClipName(value, o);
    else if (setter == "scene")
        clip->setScene(value, o);
    else if (setter == "take")
        clip->setTake(value, o);
    else if (setter == "project")
        clip->setProject(value, o);
    else if (setter == "tape")
        clip->setTape(value, o);
    else if (setter == "timecodeIn")
        clip->setTimecodeIn(timecode, o);
    else
        clip->setTimecodeOut(timecode, o);

    // A value equal to the stored one leaves no trace: no signal, no new revision, no request. The
    // checks below are for real changes only.
    if (equal) {
        QCOMPARE(spy.count(), 0);
        QCOMPARE(clip->revision(), 0);
        QCOMPARE(m_service.server().requestCount(), 0);
        return;
    }
    QCOMPARE(spy.count(), 1);
    QCOMPARE(spy.at(0).at(0).value<Field>(), Field(field));
    QCOMPARE(clip->revision(), 1);
    const ClipData now = clip->clipData();
    // Which part is marked depends on the setter, so both are asked. The answer covers one mark
    // for either kind.
    const bool dirty = now.metaData().isDirty() || now.capture().isDirty();
    QCOMPARE(m_service.server().requestCount(), option == Database::Immediate ? 1 : 0);
    // Deferred alone leaves a mark. Immediate has cleared it after its successful write, and
    // NoUpdate set none.
    QCOMPARE(dirty, option == Database::Deferred);
    if (option == Database::Immediate)
        QCOMPARE(m_service.server().lastRequest().method, QByteArray("PUT"));
}

// There is no video essence to hold the end, so the value is lost and timecodeEnd() stays null.
// The signal and the new revision come all the same.
void TestClip::setTimecodeEndWithoutVideo()
{
    ClipPtr clip(new Clip(record(5, QString()), false));
    QSignalSpy spy(clip.data(), &Asset::valueChanged);
    clip->setTimecodeEnd(Media::Timecode(1, 0, 0, 0, rate25));
    QCOMPARE(spy.count(), 1);
    QCOMPARE(spy.at(0).at(0).value<Field>(), FieldTimecodeEnd);
    QCOMPARE(clip->revision(), 1);
    QVERIFY(clip->timecodeEnd().isNull());
}

// Computed once; recording and a child's change of validity drop the cached word.
void TestClip::statusIsCachedUntilChildrenChange()
{
    // An online child: its video file has a media-space location.
    ClipData childRecord = record(61, QString());
    VideoEssenceData video;
    // One location suffices for the file to count as online, even when its fields are all at their
    // defaults.
    video.fileLocationData().addMediaSpaceLocation(LocationData());
    childRecord.setVideoEssence({video});
    // Registered, because the parent stores only child ids and finds the clips through the
    // register.
    ClipPtr child(new Clip(childRecord, true));
    QVERIFY(child->status() & 0x1);

    ClipData parentRecord = record(60, QString());
    // Names the child by id; childClips() below turns the id into the live clip.
    parentRecord.setChildClips({61});
    ClipPtr parent(new Clip(parentRecord, true));
    QCOMPARE(parent->childClips(), QList<ClipPtr> {child});
    const int first = parent->status();
    QVERIFY(first & ClipData::ClipMasterClip);
    QVERIFY(first & 0x100);
    QVERIFY(!(first & ClipData::ClipRecording));
    // A second question without any change in between has to give the same word.
    QCOMPARE(parent->status(), first);

    // The word was already cached without the recording bit. If setRecording() did not drop it,
    // the next status() would still answer without that bit.
    parent->setRecording(true);
    QVERIFY(parent->status() & ClipData::ClipRecording);
    QVERIFY(parent->isRecording());

    // The child's change of validity reaches the parent's cached word.
    child->makeInvalid();
    // The bit came from the child. Its loss shows that the parent computed its word again,
    // although nothing was called on the parent itself.
    QCOMPARE(parent->status() & 0x100, 0);
}

void TestClip::periodOnline_data()
{
    QTest::addColumn<bool>("parentOnline");
    QTest::addColumn<QString>("from");
    QTest::addColumn<QString>("to");
    QTest::addColumn<bool>("online");
    // The ids expected from onlineChildClips(), in order: a clip comes before its own children,
    // and the asked clip itself is listed when it covers the period.
    QTest::addColumn<QList<int>>("clips");

    // Parent 70 spans 10:00:00:00-10:00:10:00, its online child 71 10:00:02:00-10:00:06:00, and
    // 71's online child 72 10:00:02:00-10:00:03:00; 73, a second child of 70, is offline.
    QTest::newRow("offline parent, inside the grandchild") << false << "10:00:02:05"
                                                           << "10:00:02:10" << true << QList<int> {71, 72};
    QTest::newRow("offline parent, inside the child only") << false << "10:00:04:00"
                                                           << "10:00:05:00" << true << QList<int> {71};
    // The period ends at 7 seconds but child 71 ends at 6. A clip must hold the whole period;
    // covering a part of it does not count.
    QTest::newRow("offline parent, beyond the children") << false << "10:00:05:00"
                                                         << "10:00:07:00" << false << QList<int>();
    QTest::newRow("online parent, inside all") << true << "10:00:02:05"
                                               << "10:00:02:10" << true << QList<int> {70, 71, 72};
    // The same period as in the row above, now held by the parent itself, which makes it online
    // without help from a child.
    QTest::newRow("online parent, beyond the children") << true << "10:00:05:00"
                                                        << "10:00:07:00" << true << QList<int> {70};
    // The parent ends at 10 seconds, so a period up to 11 is not online although its first second
    // is.
    QTest::newRow("online parent, beyond itself") << true << "10:00:09:00"
                                                  << "10:00:11:00" << false << QList<int>();
}

void TestClip::periodOnline()
{
    QFETCH(bool, parentOnline);
    QFETCH(QString, from);
    QFETCH(QString, to);
    QFETCH(bool, online);
    QFETCH(QList<int>, clips);

    // Makes a registered clip with its own span. The media-space location is what separates an
    // online clip from an offline one, and children are passed as ids.
    const auto make = [this](int id, const QString &start, const QString &end, bool isOnline, QList<int> children) {
        ClipData data = record(id, QString());
        VideoEssenceData video;
        video.setFrameRate(rate25);
        video.setTimecodeStart(Media::Timecode::fromString(start, rate25));
        video.setTimecodeEnd(Media::Timecode::fromString(end, rate25));
        if (isOnline)
            video.fileLocationData().addMediaSpaceLocation(LocationData());
        data.setVideoEssence({video});
        data.setChildClips(children);
        data.clearDirty();
        return ClipPtr(new Clip(data, true));
    };
    // Built from the bottom up, so each clip's children are already registered when it is created.
    const ClipPtr grandchild = make(72, "10:00:02:00", "10:00:03:00", true, {});
    const ClipPtr child = make(71, "10:00:02:00", "10:00:06:00", true, {72});
    // Spans the whole parent, so it would match every period if being offline were ignored. It is
    // also the first child listed, so the search has to go on past it.
    const ClipPtr offline = make(73, "10:00:00:00", "10:00:10:00", false, {});
    // The parent's status is computed on the first question, never read as online before.
    const ClipPtr parent = make(70, "10:00:00:00", "10:00:10:00", parentOnline, {73, 71});

    const Media::TimecodePeriod period(
        Media::Timecode::fromString(from, rate25), Media::Timecode::fromString(to, rate25));
    QCOMPARE(parent->isPeriodOnline(period), online);
    QList<int> ids;
    // Compared as a list, so a clip reported twice or in another order fails the test too.
    for (const ClipPtr &clip : parent->onlineChildClips(period))
        ids << clip->clipID();
    QCOMPARE(ids, clips);
}

namespace {

// A clip record whose video (and, with an audio file id, audio) essence lies in typed files
// with one media-space location at the path.
ClipData mediaRecord(
    const QString &type, const QString &userPath, const QString &legacyCodec, int videoFile = 1, int audioFile = -1)
{
    // A generic lambda, since video and audio essences have no common type here but share the same
    // two setters.
    const auto essence = [&](auto &track, int fileId) {
        FileData file;
        file.setFileID(fileId);
        // Without a type the file stays untyped, and the clip has to work out its type from the
        // path or from the legacy codec name.
        if (!type.isEmpty())
            file.setType(Util::FileType::fromSuffix(type));
        FileLocationData location(file);
        location.setMediaSpaceLocations(
            {LocationData(fileId, 1, "Space", QUuid(), QString(), userPath, false, QDateTime(), QVariant())});
        track.setFileLocationData(location);
        // The id is set on the track as well as in the file data, so that both ways of asking for
        // the file agree.
        track.setFileID(fileId);
    };
    ClipData data;
    data.setClipID(90);
    VideoEssenceData video;
    video.setLegacyCodecName(legacyCodec);
    essence(video, videoFile);
    data.setVideoEssence({video});
    // With the default of -1 the record has no audio. The same id as the video means sound in the
    // same file, another id a separate file.
    if (audioFile > 0) {
        AudioEssenceData audio;
        essence(audio, audioFile);
        data.setAudioEssence({audio});
    }
    return data;
}

} // namespace

void TestClip::mediaKinds_data()
{
    QTest::addColumn<QString>("type");
    QTest::addColumn<QString>("userPath");
    QTest::addColumn<QString>("legacyCodec");
    // The expected type as a suffix; an empty text stands for a type that is not known.
    QTest::addColumn<QString>("fileType");
    QTest::addColumn<int>("wrapper");

    // The path ends in .mov but the stored type says mxf, so this row also shows that the stored
    // type wins over the suffix.
    QTest::newRow("mxf") << "mxf"
                         << "a.mov"
                         << ""
                         << "mxf" << int(Qorm::MXF);
    QTest::newRow("mov") << "mov"
                         << "a"
                         << ""
                         << "mov" << int(Qorm::QuickTime);
    QTest::newRow("mp4 plays as quicktime") << "mp4"
                                            << "a"
                                            << ""
                                            << "mp4" << int(Qorm::QuickTime);
    QTest::newRow("avi") << "avi"
                         << "a"
                         << ""
                         << "avi" << int(Qorm::AVI);
    QTest::newRow("r3d") << "r3d"
                         << "a"
                         << ""
                         << "r3d" << int(Qorm::R3D);
    // A known file type is not enough for a wrapper: wav keeps its type but gives Other and a
    // warning.
    QTest::newRow("wav unknown") << "wav"
                                 << "a"
                                 << ""
                                 << "wav" << int(Qorm::Other);
    // No type is stored, so the suffix of the path decides, whatever its case.
    QTest::newRow("suffix of the file") << ""
                                        << "clips/A.MXF"
                                        << ""
                                        << "mxf" << int(Qorm::MXF);
    // Neither type nor suffix is there, so the legacy codec name is the last resort. Beginning
    // with "AVID" it leads to OP-Atom MXF, not to plain MXF.
    QTest::newRow("legacy avid") << ""
                                 << "clips/a"
                                 << "AVID DNxHD"
                                 << "mxfopatom" << int(Qorm::MXFOpAtom);
    QTest::newRow("legacy fcp") << ""
                                << "a"
                                << "FCP ProRes"
                                << "mov" << int(Qorm::QuickTime);
    QTest::newRow("legacy avi") << ""
                                << "a"
                                << "AVI DV"
                                << "avi" << int(Qorm::AVI);
    // All three sources fail: no type, no suffix and a codec name that points to no container.
    QTest::newRow("nothing known") << ""
                                   << "a"
                                   << "H264"
                                   << "" << int(Qorm::Other);
}

void TestClip::mediaKinds()
{
    QFETCH(QString, type);
    QFETCH(QString, userPath);
    QFETCH(QString, legacyCodec);
    QFETCH(QString, fileType);
    QFETCH(int, wrapper);

    const ClipPtr clip(new Clip(mediaRecord(type, userPath, legacyCodec), false));
    const Util::FileType expected = fileType.isEmpty() ? Util::FileType() : Util::FileType::fromSuffix(fileType);
    QVERIFY(clip->fileType() == expected);
    // Begun after the check of fileType(), so only messages of wrapper() are counted. The warning
    // has to appear for Other and for no other result.
    MessageCapture capture;
    QCOMPARE(int(clip->wrapper()), wrapper);
    QCOMPARE(capture.mentions("Unknown wrapper for:"), wrapper == int(Qorm::Other));
}

// For plain "mxf" the audio decides. Sound in the video's own file (1 and 1) means OP1a; a
// separate file (1 and 2) or no sound (-1) means OP-Atom.
void TestClip::mxfKinds_data()
{
    QTest::addColumn<QString>("type");
    QTest::addColumn<int>("audioFile");
    QTest::addColumn<QString>("userPath");
    QTest::addColumn<bool>("op1a");
    QTest::addColumn<bool>("opAtom");
    QTest::addColumn<bool>("p2");

    QTest::newRow("mxf, one file") << "mxf" << 1 << "a.mxf" << true << false << false;
    QTest::newRow("mxf, separate audio") << "mxf" << 2 << "a.mxf" << false << true << false;
    QTest::newRow("mxf, no audio") << "mxf" << -1 << "a.mxf" << false << true << false;
    // A type that names the pattern settles it, although the separate audio file would otherwise
    // speak for OP-Atom. The next row shows the reverse.
    QTest::newRow("op1a type") << "mxfop1a" << 2 << "a.mxf" << true << false << false;
    QTest::newRow("op-atom type") << "mxfopatom" << 1 << "a.mxf" << false << true << false;
    // A P2 clip is also an OP-Atom clip; the folder adds the third answer and takes none away.
    QTest::newRow("p2 card") << "mxf" << 2 << "CONTENTS/VIDEO/0001AB.MXF" << false << true << true;
    // The folder names are compared with case, so lower case leaves an ordinary OP-Atom clip.
    QTest::newRow("p2 folder case") << "mxf" << 2 << "contents/video/0001AB.MXF" << false << true << false;
    // The folder alone does not make a P2 clip: a file that is not MXF gets three times no.
    QTest::newRow("mov") << "mov" << 1 << "CONTENTS/VIDEO/a.mov" << false << false << false;
}

void TestClip::mxfKinds()
{
    QFETCH(QString, type);
    QFETCH(int, audioFile);
    QFETCH(QString, userPath);
    QFETCH(bool, op1a);
    QFETCH(bool, opAtom);
    QFETCH(bool, p2);

    const ClipPtr clip(new Clip(mediaRecord(type, userPath, QString(), 1, audioFile), false));
    QCOMPARE(isClipOp1aMXF(clip), op1a);
    QCOMPARE(isClipOpAtomMXF(clip), opAtom);
    QCOMPARE(isClipP2OpAtomMXF(clip), p2);
    // Callers may pass a null pointer to all three functions and get false, so they need no check
    // beforehand.
    QVERIFY(!isClipOp1aMXF(ClipPtr()) && !isClipOpAtomMXF(ClipPtr()) && !isClipP2OpAtomMXF(ClipPtr()));
}

// A missing codec name is worth a warning only when there is video. A clip without video answers
// with an empty text and stays silent.
void TestClip::videoCodecName()
{
    MessageCapture capture;
    QCOMPARE(ClipPtr(new Clip(mediaRecord("mxf", "a", "XDCAM HD"), false))->videoCodecName(), QString("XDCAM HD"));
    QCOMPARE(ClipPtr(new Clip(record(91, QString()), false))->videoCodecName(), QString());
    // Must stand before the next call, because the capture keeps collecting and that call adds its
    // warning.
    QVERIFY(capture.warnings().isEmpty());
    QCOMPARE(ClipPtr(new Clip(mediaRecord("mxf", "a", QString()), false))->videoCodecName(), QString());
    // The -1 is the id of the video essence, which mediaRecord() leaves unset.
    QCOMPARE(capture.warnings(), QStringList {"video codec name missing for clip 90 video: -1"});
}

// compare() needs both the path and the recorded size to match. The file is left alone, then
// grown, then removed to break one condition after the other.
void TestClip::compareWithLocalFile()
{
    ClipData data = record(92, QStringLiteral("compared.mov"));
    // Set by hand, because record() stores the file but not its size.
    data.videoEssence().first().fileData().setFileSize(5); // "media"
    const ClipPtr clip(new Clip(data, false));
    const QFileInfo file(m_dir.filePath("compared.mov"));
    QCOMPARE(clip->absoluteLocalFilePath(), file.absoluteFilePath());

    MessageCapture capture(MessageCapture::Swallow);
    QVERIFY(clip->compare(file));
    // Fails on the path alone, so the size message must not appear; the next line checks that.
    QVERIFY(!clip->compare(QFileInfo(m_dir.filePath("other.mov"))));
    QVERIFY(capture.all().filter("file path matched").isEmpty());

    // The file grows to 9 bytes while the record still says 5.
    QFile grown(file.absoluteFilePath());
    QVERIFY(grown.open(QIODevice::Append) && grown.write("more") == 4);
    grown.close();
    // A new QFileInfo, because the one above may hold the old size in its cache.
    QVERIFY(!clip->compare(QFileInfo(file.absoluteFilePath())));
    QVERIFY(capture.mentions("file path matched but not size"));

    // A local file that is gone is no local path, and matches nothing.
    QVERIFY(QFile::remove(file.absoluteFilePath()));
    QCOMPARE(clip->absoluteLocalFilePath(), QString());
    QVERIFY(!clip->compare(QFileInfo(file.absoluteFilePath())));
}

// A synchronous getClip() returns only after the record has been read. For a clip that is already
// valid it is a plain lookup in the register.
void TestClip::getClipSynchronous()
{
    m_service.put(QStringLiteral("clips"), 70, record(70, QString(), QStringLiteral("loaded")).toJSON(0).toMap());
    ClipPtr clip = Clip::getClip(70, Asset::Synchronous);
    QVERIFY(clip->isValid());
    QCOMPARE(clip->clipName(), QStringLiteral("loaded"));
    // Loading one clip costs one request; anything more would be felt when many clips are opened.
    QCOMPARE(m_service.server().requestCount(), 1);
    QCOMPARE(m_service.server().lastRequest().path, QStringLiteral("/clips/70"));

    QSignalSpy spy(clip.data(), &Asset::valueChanged);
    // The same object comes back, with no request and no signal, so views that show the clip are
    // not stirred.
    QCOMPARE(Clip::getClip(70, Asset::Synchronous), clip);
    QCOMPARE(m_service.server().requestCount(), 1);
    QCOMPARE(spy.count(), 0);
}

// A failed load keeps the record and its id, leaves the clip invalid and is tried again by
// the next getClip.
void TestClip::failedLoadKeepsRecordAndIsRetried()
{
    // Nothing was stored under 71, so the service answers 404. The caller still gets a clip
    // object, not a null pointer.
    ClipPtr clip = Clip::getClip(71, Asset::Synchronous);
    QVERIFY(!clip->isValid());
    QCOMPARE(clip->clipID(), 71);
    // The clip stays registered after the failure, so later callers share this object and see it
    // become valid.
    QCOMPARE(m_register->findClip(71), clip);
    // Why, in the service's words.
    QVERIFY2(clip->loadFailure().startsWith(QStringLiteral("HTTP 404")), qPrintable(clip->loadFailure()));
    // A direct reload reports the failure as its result and does not throw the clip away.
    QVERIFY(!clip->syncFromDatabase());

    m_service.put(QStringLiteral("clips"), 71, record(71, QString(), QStringLiteral("back")).toJSON(0).toMap());
    // The service has the record now. The second call repeats the load on the same object, and
    // success also clears the reason of the earlier failure.
    QCOMPARE(Clip::getClip(71, Asset::Synchronous), clip);
    QVERIFY(clip->isValid());
    QCOMPARE(clip->clipName(), QStringLiteral("back"));
    QVERIFY(clip->loadFailure().isEmpty());
}

// Who asked for a clip's load, how, and when: before it, or while it is under way.
enum class LoadAsks {
    // The only case in which the last pass may give up after one attempt.
    Once,
    OnceThenRefresh,
    OnceThenRetried,
    RetriedThenOnce,
    // The request made during the load is answered by that load. It must leave nothing behind that
    // would weaken the refresh made later.
    OnceDuringALoadThenRefresh,
    // The wish for retries arrives when the pass under way has already begun without them.
    RefreshDuringASingleAttempt,
};
// Needed for the enum to serve as a data column and be fetched with QFETCH.
Q_DECLARE_METATYPE(LoadAsks)

void TestClip::loadTriedAsAsked_data()
{
    QTest::addColumn<LoadAsks>("asks");
    // Whether the final pass, against a failing service, pauses at least once between attempts.
    QTest::addColumn<bool>("retried");
    QTest::newRow("once") << LoadAsks::Once << false;
    QTest::newRow("once, then a refresh") << LoadAsks::OnceThenRefresh << true;
    QTest::newRow("once, then retries") << LoadAsks::OnceThenRetried << true;
    QTest::newRow("retries, then once") << LoadAsks::RetriedThenOnce << true;
    // A store asks again while the load it asked for is under way, which then reads the record;
    // a refresh after that is tried as it asks.
    QTest::newRow("once during a load, then a refresh") << LoadAsks::OnceDuringALoadThenRefresh << true;
    // The single attempt fails: the load runs again, with the retries.
    QTest::newRow("a refresh during a single attempt") << LoadAsks::RefreshDuringASingleAttempt << true;
}

// A load of the record is tried once only when every request it meets asked so: against a
// service that keeps failing, the client's retries (which here only count their pauses) come
// whenever one of them asked for them.
void TestClip::loadTriedAsAsked()
{
    QFETCH(LoadAsks, asks);
    QFETCH(bool, retried);
    const int id = 160;
    // Counted by the sleeper instead of waiting, so the test takes no real time over retries. It
    // is atomic because a load may run on the extra thread, and shared so that the sleeper's copy
    // stays valid.
    const auto pauses = std::make_shared<std::atomic<int>>(0);
    // A client of its own with retries switched on, so the one shared by the other tests keeps its
    // settings.
    TestMetadata::StandInClient client(m_service.port());
    client.setRetryEnabled(true);
    client.setSleeper([pauses](int) { ++*pauses; });
    QormAPI::setClientForTesting(&client);
    // QCOMPARE leaves the function on failure, so the shared client is put back by a guard.
    // Declared after the local client, the guard runs before that client is destroyed.
    const auto restore = qScopeGuard([this] { QormAPI::setClientForTesting(m_client.get()); });
    AssetDataGenerator generator;
    // An asynchronous getClip() queues the clip here, but nothing runs by itself: each pass below
    // is started by the test.
    generator.shutdown();
    // The count of 1000 is far above what a single pass should need, so no attempt succeeds by
    // using the failures up.
    const auto failing = [this] { m_service.failNext("GET", QStringLiteral("/clips/"), 503, 1000); };
    // The pool's pass of the load on a thread of its own, its request held until what is asked
    // meanwhile has been asked.
    const auto loadWhile = [this](const ClipPtr &clip, const std::function<void()> &meanwhile) {
        // Ordered before the thread starts, or the request could slip through before it is held.
        m_service.holdNext("GET", QStringLiteral("/clips/"));
        // Not an answer that generate() gives in these tests, so a load that never reached the
        // service fails the comparison.
        int result = -1;
        std::thread load([&result, clip] { result = clip->generate(); });
        const bool held = QTest::qWaitFor([this] { return m_service.heldWaiting(); }, 20000);
        if (held)
            meanwhile();
        // Released even when waiting timed out; otherwise join() could wait for a request that is
        // still held.
        m_service.releaseHeld();
        load.join();
        return held ? result : -1;
    };

    ClipPtr clip;
    switch (asks) {
    case LoadAsks::Once:
        clip = Clip::getClip(id, Asset::Asynchronous, Clip::Attempts::Once);
        break;
    case LoadAsks::OnceThenRefresh:
        clip = Clip::getClip(id, Asset::Asynchronous, Clip::Attempts::Once);
        // The clip is already waiting for its load, so the refresh has to raise the attempts of
        // that load.
        clip->refresh(false);
        break;
    case LoadAsks::OnceThenRetried:
        clip = Clip::getClip(id, Asset::Asynchronous, Clip::Attempts::Once);
        QCOMPARE(Clip::getClip(id, Asset::Asynchronous), clip);
        break;
    case LoadAsks::RetriedThenOnce:
        clip = Clip::getClip(id, Asset::Asynchronous);
        // The reverse order: the later and weaker request must not take the retries away from the
        // first one.
        QCOMPARE(Clip::getClip(id, Asset::Asynchronous, Clip::Attempts::Once), clip);
        break;
    case LoadAsks::OnceDuringALoadThenRefresh:
        m_service.put(QStringLiteral("clips"), id, record(id, QString(), QStringLiteral("read")).toJSON(0).toMap());
        clip = Clip::getClip(id, Asset::Asynchronous, Clip::Attempts::Once);
        // Answer 2: the record was read, and asking again meanwhile did not call for another pass.
        QCOMPARE(loadWhile(clip, [&] { Clip::getClip(id, Asset::Asynchronous, Clip::Attempts::Once); }), 2);
        QVERIFY(clip->isValid());
        clip->refresh(false);
        break;
    case LoadAsks::RefreshDuringASingleAttempt:
        clip = Clip::getClip(id, Asset::Asynchronous, Clip::Attempts::Once);
        failing();
        // Not failed yet: the pass asks to run again.
        QCOMPARE(loadWhile(clip, [&] { clip->refresh(false); }), 1);
        QVERIFY(clip->loadFailure().isEmpty());
        // The pass had begun as a single attempt and stays one; the retries belong to the pass
        // that follows.
        QCOMPARE(pauses->load(), 0);
        break;
    }
    // The service fails from here on in every case, so the pauses of the next pass show how many
    // attempts it was allowed.
    failing();
    // A failed load also ends with 2: the generator is not to repeat it on its own.
    QCOMPARE(clip->generate(), 2);
    QCOMPARE(pauses->load() > 0, retried);
    // A clip read before keeps its record and tells no failure.
    QCOMPARE(clip->loadFailure().isEmpty(), clip->isValid());
}

// A record that arrives for a clip already in the register goes into the living object, so all
// holders see the new values.
void TestClip::recordForLiveClipReplacesData()
{
    ClipPtr clip(new Clip(record(72, QString(), QStringLiteral("old")), true));
    QSignalSpy spy(clip.data(), &Asset::valueChanged);
    const int revision = clip->revision();
    // Starts as true, so the false checked below must have been written by the call.
    bool created = true;
    QCOMPARE(m_register->getOrCreateClip(record(72, QString(), QStringLiteral("new")), created), clip);
    QVERIFY(!created);
    QCOMPARE(clip->clipName(), QStringLiteral("new"));
    // One FieldValid signal stands for the whole record, not one for each changed value.
    QCOMPARE(spy.count(), 1);
    QCOMPARE(spy.at(0).at(0).value<Field>(), FieldValid);
    // Rows that cache the clip's values by its revision read them again.
    QCOMPARE(clip->revision(), revision + 1);
}

void TestClip::capturingClips_data()
{
    QTest::addColumn<QList<int>>("before");
    QTest::addColumn<QList<int>>("after");
    QTest::addColumn<bool>("filesChanged");
    QTest::addColumn<bool>("refreshed"); // clip 81 queued again
    QTest::addColumn<bool>("recording"); // clip 81 afterwards

    QTest::newRow("same list") << QList<int> {81, 82} << QList<int> {81, 82} << false << false << true;
    // The order is part of the list, so the register reports a change. Both clips are still being
    // captured, so neither is queued again.
    QTest::newRow("other order") << QList<int> {81, 82} << QList<int> {82, 81} << true << false << true;
    // Clip 81 has left the list: its recording flag goes off and it is queued to read the finished
    // record.
    QTest::newRow("capture ended") << QList<int> {81, 82} << QList<int> {82} << true << true << false;
    // No clip has the id -1, so the list changes while clip 81 is untouched.
    QTest::newRow("-1 leaves") << QList<int> {-1} << QList<int> {} << true << false << false;
}

void TestClip::capturingClips()
{
    QFETCH(QList<int>, before);
    QFETCH(QList<int>, after);
    QFETCH(bool, filesChanged);
    QFETCH(bool, refreshed);
    QFETCH(bool, recording);

    AssetDataGenerator generator;
    generator.shutdown(); // the queue stays as submitted
    m_register->setCapturingFiles(before);
    // Created after the list was set, so the clip has to pick up its recording state from the
    // register on creation.
    ClipPtr clip(new Clip(record(81, QString()), true));
    QCOMPARE(clip->isRecording(), before.contains(81));

    // Placed after the first list, so only the signal for the second one is counted.
    QSignalSpy spy(m_register.get(), &AssetRegister::filesChanged);
    m_register->setCapturingFiles(after);
    QCOMPARE(spy.count(), filesChanged ? 1 : 0);
    QCOMPARE(clip->isRecording(), recording);
    QCOMPARE(generator.pending().contains(AssetPtr(clip.data())), refreshed);
    // The clip goes to the head of the queue, since a capture that has just ended is what the user
    // is waiting for.
    if (refreshed)
        QCOMPARE(generator.pending().first(), AssetPtr(clip.data()));
}

// Values that arrive as notifications are already in the database. Marking them as changed would
// send them straight back, so the clip must take them over clean.
void TestClip::notificationsAreNotWrittenBack()
{
    ClipData data = record(90, QString());
    // Metadata and capture notifications name the clip by the id of that part, so the register
    // needs both to find clip 90.
    data.metaData().setMetaDataID(91);
    data.capture().setCaptureID(92);
    data.clearDirty();
    ClipPtr clip(new Clip(data, true));
    MessageCapture capture;
    const Media::Timecode in(10, 0, 1, 0, rate25);
    // The timecode travels as text and needs its rate in it, or the frames could not be read back.
    m_register->updateClipMetaData(91, FieldTimecodeIn, in.toString(Media::Timecode::FormatWithRate));
    m_register->updateClipMetaData(91, FieldScene, QStringLiteral("12"));
    m_register->updateClipCaptureMetaData(92, FieldTape, QStringLiteral("T1"));
    // A field that the register cannot set is reported and skipped. The number in the warning is
    // the value of FieldStatus, so it changes if the enum is reordered.
    m_register->updateClipMetaData(91, FieldStatus, QString());
    QCOMPARE(capture.warnings(), QStringList {"AssetRegister::setValue: un handled field: 48"});
    QCOMPARE(clip->metaData().scene(), QStringLiteral("12"));
    QCOMPARE(clip->capture().tape(), QStringLiteral("T1"));
    QCOMPARE(clip->timecodeIn(), in);
    clip->update();
    // update() writes whatever is marked, so no request means that none of the three values was
    // marked.
    QCOMPARE(m_service.server().requestCount(), 0);

    // FieldValid carries no value; it tells that the record is no longer current and makes the
    // clip invalid.
    m_register->updateClipMetaData(91, FieldValid, QVariant());
    QVERIFY(!clip->isValid());
}

void TestClip::createClipFromFiles()
{
    ClipPtr missing = Clip::createClip(QFileInfo(m_dir.filePath(QStringLiteral("missing.mov"))));
    QVERIFY(!missing->isValid());
    // A clip for a missing file is not registered. Otherwise a later call would find it even after
    // the file has appeared.
    QVERIFY(!m_register->findClipNoLock(QFileInfo(m_dir.filePath(QStringLiteral("missing.mov")))));

    QFile media(m_dir.filePath(QStringLiteral("local.mov")));
    QVERIFY(media.open(QIODevice::WriteOnly));
    media.write("not really a movie");
    media.close();
    AssetDataGenerator generator;
    generator.shutdown();
    ClipPtr clip = Clip::createClip(QFileInfo(media.fileName()));
    // Exactly one entry: creating the clip has queued it, and the shut-down generator leaves it
    // there.
    QCOMPARE(generator.pending(), QList<AssetPtr> {AssetPtr(clip.data())});
    // Without a file-data provider the scans count as done: invalid, no further pass.
    QCOMPARE(clip->generate(), 2);
    QVERIFY(!clip->isValid());
    // The clip is finished though invalid. Were it still to ask for passes, the generator would go
    // round with it forever.
    QVERIFY(!clip->needsGenerate());
}

// Several threads ask for one unknown id at the same moment. The lookup and the creation must be
// one step in the register, or two clips would exist for the same id.
void TestClip::twoCreatorsOfOneClip()
{
    for (int round = 0; round < 10; ++round) {
        // A new id each round, 200 to 209, so each round is a first creation again.
        const int id = 200 + round;
        ClipPtr results[4];
        std::atomic<int> creators {0};
        // Holds the threads back until all have been started, which makes a real overlap more
        // likely.
        QSemaphore go;
        std::vector<std::thread> threads;
        for (int i = 0; i < 4; ++i) {
            threads.emplace_back([&, i] {
                go.acquire();
                bool created = false;
                // Each thread writes to its own slot and the slots are read after join(), so the
                // array needs no lock.
                results[i] = m_register->getOrCreateClip(record(id, QString()), created);
                if (created)
                    ++creators;
            });
        }
        go.release(4);
        for (std::thread &thread : threads)
            thread.join();
        // Exactly one caller is told that it created the clip; the others may rely on someone else
        // doing the first work.
        QCOMPARE(creators.load(), 1);
        for (const ClipPtr &result : results)
            QCOMPARE(result, results[0]);
    }
}

void TestClip::duplicateAndUnknownClipRegistration()
{
    // The constructor has already registered this clip, so the addClip() below is the second time.
    ClipPtr clip(new Clip(record(95, QString(), QStringLiteral("dup")), true));
    {
        MessageCapture capture;
        m_register->addClip(clip.data());
        QCOMPARE(capture.warnings().size(), 1);
        QVERIFY(capture.warnings().first().startsWith("AssetRegister::addImpl: already have a mapping for"));
        // The message names the clip, so a duplicate can be traced in a log.
        QVERIFY(capture.warnings().first().contains("dup"));
    }
    ClipPtr outside(new Clip(record(96, QString()), false));
    MessageCapture capture;
    // Removing a clip that was never registered is allowed and does not warn.
    m_register->removeClip(outside.data());
    QVERIFY(capture.warnings().isEmpty());
}

// A deferred change made while the update pass writes the earlier value keeps its mark.
void TestClip::deferredWriteKeepsLaterChanges()
{
    m_register.reset();
    ClipData data = record(97, QString(), QStringLiteral("first"));
    data.metaData().setMetaDataID(98);
    data.metaData().setUuid(QUuid::createUuid());
    data.clearDirty();
    ClipPtr clip(new Clip(data, false));
    clip->setClipName(QStringLiteral("second"), Database::Deferred);
    QSemaphore inRequest;
    QSemaphore carryOn;
    // Reports that the request has arrived, then holds the reply until the test has made its next
    // change.
    m_service.server().route("PUT", "/metadata/*", [&](const TestHttp::Request &) {
        inRequest.release();
        carryOn.acquire();
        return TestHttp::Reply::json("{}");
    });
    std::thread writer([&] { clip->update(); });
    // Waits until the earlier value is on its way. Changing the name sooner would merely replace
    // it before it was sent.
    QVERIFY(inRequest.tryAcquire(1, 10000));
    // "second" is being written now. When the reply comes, the mark may be cleared only if the
    // value is still the one that was sent.
    clip->setClipName(QStringLiteral("third"), Database::Deferred);
    // Two permits: one for the request held now, one for the later update(), whose request runs
    // through the same handler and would otherwise block.
    carryOn.release(2);
    writer.join();
    QVERIFY(clip->metaData().isDirty(ClipMetaDataClipName));
    clip->update();
    // The second pass sends "third". If the first reply had cleared the mark, there would be only
    // one request and the last name would be lost.
    QCOMPARE(m_service.server().requestCount(), 2);
    QVERIFY(m_service.server().lastRequest().body.contains("third"));
    QVERIFY(!clip->metaData().isDirty());
}

// A write the service answers 404 for (no such record) fails the same way every pass: it is
// not sent again until the changes differ, and stays unwritten. Other failures are passing.
void TestClip::refusedWriteIsNotRepeated_data()
{
    // The part of the record that is written. Assets and metadata take different routes, and both
    // must hold to the rule.
    QTest::addColumn<QString>("part");
    QTest::addColumn<int>("status");
    QTest::addColumn<int>("afterSecondPass"); // requests made by the change's write and one more pass

    QTest::newRow("asset, no such record") << "assets" << 404 << 1;
    QTest::newRow("asset, server error") << "assets" << 500 << 2;
    QTest::newRow("metadata, no such record") << "metadata" << 404 << 1;
    QTest::newRow("metadata, server error") << "metadata" << 500 << 2;
}

// Makes a change, runs one more pass and counts the requests, then makes a second change that must
// be sent again.
void TestClip::refusedWriteIsNotRepeated()
{
    QFETCH(QString, part);
    QFETCH(int, status);
    QFETCH(int, afterSecondPass);

    m_register.reset();
    ClipData data = record(97, QString(), QStringLiteral("first"));
    data.assetData().setAssetID(96);
    data.metaData().setMetaDataID(98);
    data.metaData().setUuid(QUuid::createUuid());
    data.clearDirty();
    ClipPtr clip(new Clip(data, false));
    // 100 failures outlast the test, so no write gets through by chance.
    m_service.failNext("PUT", "/" + part + "/", status, 100);
    const auto change = [&](const QString &text) {
        if (part == "assets") {
            // The one request comes from the setter, while the metadata branch needs its own
            // update(). After change() one write has been tried in either branch.
            clip->setComments(text, Database::Deferred); // written by the setter
        } else {
            clip->setClipName(text, Database::Deferred);
            clip->update();
        }
    };
    change(QStringLiteral("second"));
    clip->update();
    QCOMPARE(m_service.server().requestCount(), afterSecondPass);
    // Not sending any more does not mean done: the change is still reported as unwritten, so it is
    // not taken for saved.
    QVERIFY(clip->hasUnwrittenChanges());
    // A new change is asked for again.
    change(QStringLiteral("third"));
    // The refusal holds for the refused content only. New text makes the part eligible again, even
    // after a 404.
    QCOMPARE(m_service.server().requestCount(), afterSecondPass + 1);
    QVERIFY(m_service.server().lastRequest().body.contains("third"));
    QVERIFY(clip->hasUnwrittenChanges());
}

void TestClip::localScans_data()
{
    // What each scan finds: 0 nothing, 1 a video of 250 frames, 2 audio only, 3 video of 0 frames.
    QTest::addColumn<int>("quick");
    QTest::addColumn<int>("full");
    QTest::addColumn<QList<int>>("firstModes");
    QTest::addColumn<bool>("valid");
    // What the first pass answers. After 1 the second pass is run as well; after 2 its two columns
    // are not used.
    QTest::addColumn<int>("answer");
    QTest::addColumn<QList<int>>("secondModes");
    QTest::addColumn<bool>("validAfter");

    const QList<int> quick {Media::IMetadataProvider::QuickScan};
    const QList<int> both {Media::IMetadataProvider::QuickScan, Media::IMetadataProvider::FullScan};
    const QList<int> full {Media::IMetadataProvider::FullScan};
    // A quick scan that found any stream leaves the full scan to the next pass.
    QTest::newRow("quick finds video") << 1 << 1 << quick << true << 1 << full << true;
    // The quick scan found no stream, so the full scan follows within the same pass and nothing is
    // left to do.
    QTest::newRow("full finds video") << 0 << 1 << both << true << 2 << QList<int>() << true;
    QTest::newRow("nothing found") << 0 << 0 << both << false << 2 << QList<int>() << false;
    // Sound counts as a stream and ends the first pass, but without video the clip stays invalid.
    QTest::newRow("audio only") << 2 << 2 << quick << false << 1 << full << false;
    // A video stream of no length behaves like no video: it ends the quick pass but does not make
    // the clip valid.
    QTest::newRow("no frames") << 3 << 3 << quick << false << 1 << full << false;
    QTest::newRow("audio only, then video") << 2 << 1 << quick << false << 1 << full << true;
}

void TestClip::localScans()
{
    QFETCH(int, quick);
    QFETCH(int, full);
    QFETCH(QList<int>, firstModes);
    QFETCH(bool, valid);
    QFETCH(int, answer);
    QFETCH(QList<int>, secondModes);
    QFETCH(bool, validAfter);

    const QString path = m_dir.filePath(QStringLiteral("scan.mov"));
    // Turns a kind from the data rows into a scan result. Kind 0 falls through all the cases and
    // stays empty.
    const auto make = [&](int kind) {
        Media::FileDataResult result;
        if (kind == 1 || kind == 3)
            result = videoResult(path, rate25, 0, kind == 1 ? 250 : 0);
        if (kind == 2)
            result.audioTracks << Media::AudioStreamInfo(Media::ContainerPos(QUrl::fromLocalFile(path), 0), 2, 48000,
                Maybe<long long>(), Media::AudioEncoding::pcm16LittleEndian(), Media::AudioDescriptor());
        return result;
    };
    FakeProvider provider;
    provider.quick = make(quick);
    provider.full = make(full);
    AssetDataGenerator generator;
    generator.shutdown();
    // The clip gets at the provider through the generator, so it has to be set before generate()
    // is called.
    generator.setFileDataProvider(&provider);
    ClipPtr clip = localClip(QStringLiteral("scan.mov"));
    QVERIFY(clip);

    QCOMPARE(clip->generate(), answer);
    QCOMPARE(provider.modes, firstModes);
    // The files are scanned as the type their name gives.
    QCOMPARE(provider.scannedType, Util::FileType::fromSuffix(QStringLiteral("mov")));
    QCOMPARE(clip->isValid(), valid);
    QCOMPARE(clip->hasVideo(), valid);
    if (answer == 1) {
        // The first pass is checked already; from here only the modes of the second one count.
        provider.modes.clear();
        QCOMPARE(clip->generate(), 2);
        QCOMPARE(provider.modes, secondModes);
        QCOMPARE(clip->isValid(), validAfter);
        QCOMPARE(clip->hasVideo(), validAfter);
    }
}

// Follows one rich quick scan into the clip's record, with streams in two files, to show where
// each value ends up and which are not taken over.
void TestClip::recordFromScan()
{
    const QString path = m_dir.filePath(QStringLiteral("camera.mxf"));
    const QString audioPath = m_dir.filePath(QStringLiteral("camera-audio.mxf"));
    QFile audioFile(audioPath);
    QVERIFY(audioFile.open(QIODevice::WriteOnly));
    audioFile.write("sound");
    audioFile.close();

    // Starts at frame 250 and has 100 frames, so its last frame is number 349.
    Media::FileDataResult result = videoResult(path, rate25, 250, 100);
    const Media::AudioEncoding pcm = Media::AudioEncoding::pcm16LittleEndian();
    // Two channels on stream 1, followed by one channel on stream 3 of another file. Together they
    // give three audio essences.
    result.audioTracks << Media::AudioStreamInfo(
        Media::ContainerPos(QUrl::fromLocalFile(path), 1), 2, 48000, Maybe<long long>(), pcm, Media::AudioDescriptor());
    result.audioTracks << Media::AudioStreamInfo(Media::ContainerPos(QUrl::fromLocalFile(audioPath), 3), 1, 44100,
        Maybe<long long>(), pcm, Media::AudioDescriptor());
    result.dataTracks << Media::DataStreamInfo(Media::ContainerPos(QUrl::fromLocalFile(path), 4));
    // Larger than the bound of 177 checked below, so the stored picture has to be a reduced one.
    result.thumbnail = QImage(720, 576, QImage::Format_RGB32);
    result.thumbnail.fill(Qt::red);
    result.clipName = QStringLiteral("A001C002");
    result.tape = QStringLiteral("A001");
    result.comment = QStringLiteral("wide shot");
    // The scan can deliver a scene, but the clip does not take it over; the last check relies on
    // that.
    result.scene = QStringLiteral("not used");
    result.modificationTime = QDateTime(QDate(2024, 5, 6), QTime(7, 8, 9), Qt::UTC);

    FakeProvider provider;
    provider.quick = result;
    AssetDataGenerator generator;
    generator.shutdown();
    generator.setFileDataProvider(&provider);
    ClipPtr clip = localClip(QStringLiteral("camera.mxf"));
    QCOMPARE(clip->generate(), 1);
    QVERIFY(clip->isValid());

    const ClipData data = clip->clipData();
    QCOMPARE(data.videoEssence().size(), 1);
    const VideoEssenceData video = data.videoEssence().first();
    // Frame 250 at 25 frames a second is 10 seconds.
    QCOMPARE(video.timecodeStart(), Media::Timecode(0, 0, 10, 0, rate25));
    // The end names the last frame, not the one after it: 250 + 100 - 1 = 349, or 00:00:13:24.
    QCOMPARE(video.timecodeEnd(), Media::Timecode::fromFrameCount(250 + 99, rate25));
    const Media::VideoEncoding encoding = Media::VideoEncoding::dv25PalPro();
    QCOMPARE(video.legacyCodecName(), encoding.userName());
    QCOMPARE(video.fourCC(), encoding.fourcc(rate25));
    QCOMPARE(video.fileLocationData().localFile().absoluteFilePath(), QFileInfo(path).absoluteFilePath());
    // The time comes from the scan result. The file on disk was written just now and would give
    // another one.
    QCOMPARE(video.fileData().modified(), result.modificationTime);

    // Channels run on across streams; each essence points at its own stream's file.
    const QList<AudioEssenceData> audio = data.audioEssence();
    QCOMPARE(audio.size(), 3);
    // One entry per channel: the two channels of stream 1 share its number, while the third has
    // the number of its own stream.
    const QList<int> tracks {1, 1, 3};
    const QList<int> rates {48000, 48000, 44100};
    for (int i = 0; i < audio.size(); ++i) {
        // Channels are counted from 0 across all streams and do not start again at the second
        // file.
        QCOMPARE(int(audio.at(i).channel()), i);
        QCOMPARE(int(audio.at(i).track()), tracks.at(i));
        QCOMPARE(int(audio.at(i).sampleRate()), rates.at(i));
        QCOMPARE(int(audio.at(i).bitDepth()), pcm.bitsPerSample());
        QCOMPARE(audio.at(i).compression(), pcm.internalName());
    }
    QCOMPARE(audio.at(2).fileLocationData().localFile().fileName(), QStringLiteral("camera-audio.mxf"));
    // The size of the second file is read from disk, since the scan result has no field set for
    // it.
    QCOMPARE(audio.at(2).fileData().fileSize(), QFileInfo(audioPath).size());
    // Only the quick scan ran: no content hash for the other file.
    QVERIFY(audio.at(2).fileData().hash().isEmpty());
    QCOMPARE(data.dataEssence().size(), 1);
    QCOMPARE(int(data.dataEssence().first().track()), 4);

    const QImage thumbnail = data.assetData().thumbnail();
    QVERIFY(!thumbnail.isNull());
    QVERIFY(thumbnail.width() <= 177 && thumbnail.height() <= 177);
    QCOMPARE(data.metaData().clipName(), QStringLiteral("A001C002"));
    QCOMPARE(data.capture().tape(), QStringLiteral("A001"));
    QCOMPARE(data.assetData().comments(), QStringLiteral("wide shot"));
    QVERIFY(data.metaData().scene().isEmpty());
}

// A full scan follows a quick one that has already given the clip a start. Changing it without
// need would shift timecodes that may be in use by then.
void TestClip::startTimecodeOfEarlierPass_data()
{
    QTest::addColumn<Media::FrameRate>("fullRate");
    QTest::addColumn<int>("fullStart");
    QTest::addColumn<Media::Timecode>("start");

    // The quick scan found 100 frames in at 25 fps.
    QTest::newRow("same rate keeps the earlier start") << rate25 << 50 << Media::Timecode::fromFrameCount(100, rate25);
    // A start of -1 means that the scan found none, so the known start must not be overwritten.
    QTest::newRow("no start found keeps the earlier") << rate25 << -1 << Media::Timecode::fromFrameCount(100, rate25);
    // A start counted in 25 frames a second is not valid at another rate, so here the new scan
    // wins: frame 50 at the new rate.
    QTest::newRow("other rate takes the new start") << rate2997 << 50 << Media::Timecode::fromFrameCount(50, rate2997);
}

void TestClip::startTimecodeOfEarlierPass()
{
    QFETCH(Media::FrameRate, fullRate);
    QFETCH(int, fullStart);
    QFETCH(Media::Timecode, start);

    const QString path = m_dir.filePath(QStringLiteral("twopass.mov"));
    FakeProvider provider;
    provider.quick = videoResult(path, rate25, 100, 10);
    provider.full = videoResult(path, fullRate, fullStart, 10);
    AssetDataGenerator generator;
    generator.shutdown();
    generator.setFileDataProvider(&provider);
    ClipPtr clip = localClip(QStringLiteral("twopass.mov"));
    QCOMPARE(clip->generate(), 1);
    QCOMPARE(clip->timecodeStart(), Media::Timecode::fromFrameCount(100, rate25));
    // This pass runs the full scan and has to decide between its start and the one stored above.
    QCOMPARE(clip->generate(), 2);
    QCOMPARE(clip->timecodeStart(), start);
    // The rate comes from the full scan in all rows, also where the earlier start is kept.
    QCOMPARE(clip->videoEssenceData().frameRate(), fullRate);
}

void TestClip::capturedTime_data()
{
    QTest::addColumn<QDateTime>("first");
    QTest::addColumn<QDateTime>("second");
    // Whether the first scan lacked a time, so that the file's creation time is tried.
    QTest::addColumn<bool>("fromFile");

    const QDateTime shot(QDate(2023, 1, 2), QTime(3, 4, 5), Qt::UTC);
    const QDateTime later(QDate(2023, 2, 2), QTime(3, 4, 5), Qt::UTC);
    // A time from the media is set only once.
    QTest::newRow("media time kept") << shot << later << false;
    // Without one the file's creation time stands in, where the file system knows it.
    QTest::newRow("file time") << QDateTime() << QDateTime() << true;
    // The creation time from the first pass counts as set, so the later time from the media does
    // not replace it. Only where no creation time was available does the later one come in.
    QTest::newRow("media time after file time") << QDateTime() << shot << true;
}

void TestClip::capturedTime()
{
    QFETCH(QDateTime, first);
    QFETCH(QDateTime, second);
    QFETCH(bool, fromFile);

    const QString path = m_dir.filePath(QStringLiteral("captured.mov"));
    FakeProvider provider;
    provider.quick = videoResult(path, rate25, 0, 10);
    provider.quick.creationTime = first;
    // Copied before its own time is set, so the two scans differ in nothing else.
    provider.full = provider.quick;
    provider.full.creationTime = second;
    AssetDataGenerator generator;
    generator.shutdown();
    generator.setFileDataProvider(&provider);
    ClipPtr clip = localClip(QStringLiteral("captured.mov"));
    QCOMPARE(clip->generate(), 1);
    QCOMPARE(clip->generate(), 2);
    // Depends on the file system and may be invalid, so the expected value is worked out while the
    // test runs.
    const QDateTime birth = QFileInfo(path).birthTime();
    // A file system without creation times leaves the captured time unset, never invalid.
    const QDateTime expected = fromFile ? (birth.isValid() ? birth : second) : first;
    QCOMPARE(clip->metaData().captured(), expected);
}

void TestClip::fullScanFindsFileAndClip_data()
{
    QTest::addColumn<bool>("installed");
    // The clip that the lookups give for file 21; -1 leaves the entry out.
    QTest::addColumn<int>("clipOfFile");
    QTest::addColumn<int>("fileId");
    QTest::addColumn<int>("clipId");
    QTest::addColumn<int>("answer");

    // A known clip is loaded by a further pass.
    QTest::newRow("file of a clip") << true << 501 << 21 << 501 << 1;
    // The file is known but no clip uses it. The clip keeps the file id and stays without a clip
    // id, and the work is done.
    QTest::newRow("file without clip") << true << -1 << 21 << -1 << 2;
    // Clip and file are in the lookups object, but since it is not installed both ids stay at -1.
    QTest::newRow("no database lookups") << false << 501 << -1 << -1 << 2;
}

void TestClip::fullScanFindsFileAndClip()
{
    QFETCH(bool, installed);
    QFETCH(int, clipOfFile);
    QFETCH(int, fileId);
    QFETCH(int, clipId);
    QFETCH(int, answer);

    const QString name = QStringLiteral("known.mov");
    FakeProvider provider;
    // Only the full result is filled. The quick scan finds nothing, so the full scan and its hash
    // come in the first pass.
    provider.full = videoResult(m_dir.filePath(name), rate25, 0, 10);
    AssetDataGenerator generator;
    generator.shutdown();
    generator.setFileDataProvider(&provider);
    ClipPtr clip = localClip(name);
    // Computed here from the file itself, so the hash stored in the clip is checked against an
    // independent value.
    const Hash hash = Hash::digest(m_dir.filePath(name), Hash::V2);
    QVERIFY(hash.isValid());
    auto lookups = std::make_shared<FakeLookups>();
    lookups->files.insert(hash.toVersionedString(), 21);
    if (clipOfFile > 0)
        lookups->clips.insert(21, clipOfFile);
    if (installed)
        AssetDatabaseLookups::install(lookups);

    const int result = clip->generate();
    // Taken out before the first comparison, because a failing one leaves the function and the
    // lookups would stay installed for later tests.
    AssetDatabaseLookups::install(nullptr);
    QCOMPARE(result, answer);
    QVERIFY(clip->isValid());
    const VideoEssenceData video = clip->videoEssenceData();
    QCOMPARE(video.fileID(), fileId);
    // The hash is stored even without lookups, so the file can still be matched later.
    QCOMPARE(video.fileData().hash(), hash.toVersionedString());
    QCOMPARE(clip->clipID(), clipId);
}

// A file-location record of a local file with a database id and a size.
static FileLocationData fileLocation(int id, qint64 size)
{
    FileData file;
    file.setFileID(id);
    file.setFileSize(size);
    return FileLocationData(file);
}

// Video on file 1; audio on file 1 and on file 2 (twice); data on file 1 and file 3.
static ClipData essenceRecord()
{
    ClipData data;
    data.setClipID(120);
    VideoEssenceData video;
    video.setFileLocationData(fileLocation(1, 1000));
    data.setVideoEssence({video});
    QList<AudioEssenceData> audio;
    for (int channel = 0; channel < 3; ++channel) {
        // The rate rises with the channel, 44100, 44101 and 44102, so a test can tell which
        // essence an index has reached.
        AudioEssenceData essence(1, channel, 24, 44100 + channel, QStringLiteral("pcm24le"));
        // Channel 0 lies in the video's file, channels 1 and 2 share file 2. This covers both a
        // file already listed and one named twice.
        essence.setFileLocationData(fileLocation(channel == 0 ? 1 : 2, 200));
        audio << essence;
    }
    data.setAudioEssence(audio);
    DataEssenceData subtitles(2, 0);
    subtitles.setFileLocationData(fileLocation(1, 1000));
    DataEssenceData captions(2, 1);
    captions.setFileLocationData(fileLocation(3, 30));
    data.setDataEssence({subtitles, captions});
    data.clearDirty();
    return data;
}

// Keeps order and repeats, so comparing the result also finds a file that is listed twice.
static QList<int> fileIdsOf(const QList<FileLocationData> &files)
{
    QList<int> ids;
    for (const FileLocationData &file : files)
        ids << file.fileData().fileID();
    return ids;
}

void TestClip::fileAccessors()
{
    ClipPtr clip(new Clip(essenceRecord(), false));
    QCOMPARE(fileIdsOf(clip->videoFileInfo()), QList<int> {1});
    // Files of the video essences are not listed again for the audio and data essences.
    QCOMPARE(fileIdsOf(clip->audioOnlyFileInfos()), QList<int> {2});
    QCOMPARE(fileIdsOf(clip->dataOnlyFileInfos()), QList<int> {3});
    // Video files come first, then those that only audio uses, then those that only data uses,
    // each file once.
    QCOMPARE(fileIdsOf(clip->fileInfo()), (QList<int> {1, 2, 3}));
    QCOMPARE(clip->primaryFileLocationData().fileData().fileID(), 1);
    // Each file counts once.
    QCOMPARE(clip->clipSize(), qint64(1000 + 200 + 30));

    // Without essences the list is empty, the primary file is a blank one with id -1, and the size
    // is 0.
    ClipPtr empty(new Clip(ClipData(), false));
    QVERIFY(empty->fileInfo().isEmpty());
    QCOMPARE(empty->primaryFileLocationData().fileData().fileID(), -1);
    QCOMPARE(empty->clipSize(), qint64(0));
}

void TestClip::essenceAtIndex()
{
    ClipPtr clip(new Clip(essenceRecord(), false));
    // Index 2 is the third essence, whose rate is 44100 + 2.
    QCOMPARE(clip->audioEssenceData(2).sampleRate(), 44102);
    QCOMPARE(clip->audioEssenceData(2).fileID(), 2);
    QCOMPARE(clip->dataEssenceData(1).fileID(), 3);
    {
        MessageCapture capture;
        QCOMPARE(clip->audioEssenceData(3).fileID(), -1);
        // A caller's -1 becomes the largest unsigned number. Like index 3 above it lies beyond the
        // end and gives a blank essence and a warning.
        QCOMPARE(clip->dataEssenceData(unsigned(-1)).fileID(), -1);
        QCOMPARE(capture.warnings().size(), 2);
    }

    // The audio essences are replaced in memory only: nothing is marked or written, but the rows
    // that show the clip hear of the change.
    QSignalSpy spy(clip.data(), &Asset::valueChanged);
    const int revision = clip->revision();
    clip->setAudioEssenceData({AudioEssenceData(1, 0, 16, 32000, QStringLiteral("pcm16le"))});
    QCOMPARE(clip->audioTracks(), 1);
    QCOMPARE(clip->audioSampleRate(), 32000);
    // The new essence has no file id. Its file is not the video's, so it is listed, with -1.
    QCOMPARE(fileIdsOf(clip->audioOnlyFileInfos()), QList<int> {-1});
    QVERIFY(!clip->clipData().isDirty());
    QCOMPARE(spy.count(), 1);
    QCOMPARE(spy.first().first().value<Field>(), FieldValid);
    // Values cached by revision would otherwise go on showing the old audio.
    QCOMPARE(clip->revision(), revision + 1);
    clip->update();
    QCOMPARE(m_service.server().requestCount(), 0);
}

void TestClip::proxyFile_data()
{
    QTest::addColumn<int>("clipId");
    QTest::addColumn<int>("proxyType");
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("fileId");

    // The usual case: the clip has an id and the proxy can be streamed, so both name and id are
    // given.
    QTest::newRow("streaming proxy") << 5 << int(Media::ProxyTypeStreaming) << "p.mp4" << 7;
    // A clip the database does not know names no proxy, but its id is answered.
    QTest::newRow("clip not in the database") << -1 << int(Media::ProxyTypeStreaming) << "" << 7;
    // A proxy of another type is treated as if there were none, for the name and for the id.
    QTest::newRow("only an editing proxy") << 5 << int(Media::ProxyTypeEditing) << "" << -1;
}

void TestClip::proxyFile()
{
    QFETCH(int, clipId);
    QFETCH(int, proxyType);
    QFETCH(QString, name);
    QFETCH(int, fileId);

    ClipData data;
    data.setClipID(clipId);
    // Stored under file id 7 in all rows, so an answer of -1 comes from the choice of type, not
    // from missing data.
    data.setProxyFile(7, QStringLiteral("p.mp4"), Media::ProxyType(proxyType));
    ClipPtr clip(new Clip(data, false));
    QCOMPARE(clip->proxyFileName(), name);
    QCOMPARE(clip->proxyFileID(), fileId);
}

void TestClip::getClipAsynchronous()
{
    // Left running, unlike in the other tests, so the loads happen on its own threads and the test
    // has to wait for them.
    AssetDataGenerator generator;
    m_service.put(QStringLiteral("clips"), 110, record(110, QString(), QStringLiteral("queued")).toJSON(0).toMap());
    ClipPtr clip = Clip::getClip(110, Asset::Asynchronous);
    // The id is known at once, before the record has arrived.
    QCOMPARE(clip->clipID(), 110);
    QTRY_VERIFY(clip->isValid());
    QCOMPARE(clip->clipName(), QStringLiteral("queued"));
    QCOMPARE(m_service.server().lastRequest().path, QStringLiteral("/clips/110"));

    // The generator's failed load is not repeated by itself; the next getClip loads again.
    ClipPtr missing = Clip::getClip(111, Asset::Asynchronous);
    // Nothing was stored for 111. When no further pass is wanted, the load has ended, and being
    // still invalid shows that it failed.
    QTRY_VERIFY(!missing->needsGenerate());
    QVERIFY(!missing->isValid());
    m_service.put(QStringLiteral("clips"), 111, record(111, QString(), QStringLiteral("back")).toJSON(0).toMap());
    QCOMPARE(Clip::getClip(111, Asset::Asynchronous), missing);
    QTRY_VERIFY(missing->isValid());
    QCOMPARE(missing->clipName(), QStringLiteral("back"));

    // A valid clip is neither loaded nor queued again.
    generator.shutdown();
    // Counted only after the shutdown, when no load can add to it. With the generator stopped, a
    // clip queued by mistake would also stay visible.
    const int requests = m_service.server().requestCount();
    QCOMPARE(Clip::getClip(110, Asset::Asynchronous), clip);
    QVERIFY(generator.pending().isEmpty());
    QCOMPARE(m_service.server().requestCount(), requests);
}

void TestClip::createClipForRegisteredFiles_data()
{
    QTest::addColumn<bool>("scanned");

    QTest::newRow("scanned clip") << true;
    QTest::newRow("clip waiting for its scan") << false;
}

// A file that already has a clip must lead back to that clip, whether or not it has been scanned.
// Otherwise two clips would stand for one file.
void TestClip::createClipForRegisteredFiles()
{
    QFETCH(bool, scanned);

    const QString name = QStringLiteral("registered.mov");
    FakeProvider provider;
    provider.quick = videoResult(m_dir.filePath(name), rate25, 0, 25);
    AssetDataGenerator generator;
    generator.shutdown();
    generator.setFileDataProvider(&provider);
    ClipPtr clip = localClip(name);
    QVERIFY(clip);
    QCOMPARE(generator.pending(), QList<AssetPtr> {AssetPtr(clip.data())});
    // Takes away the entry from the creation, so that the empty queue at the end shows that
    // nothing was queued again.
    generator.removeAsset(AssetPtr(clip.data()));
    if (scanned)
        QCOMPARE(clip->generate(), 1);
    QCOMPARE(clip->hasVideo(), scanned);

    // Starts as true, so the check below proves that the register has reset it.
    bool created = true;
    QCOMPARE(m_register->getOrCreateClip(clip->files(), created), clip);
    QVERIFY(!created);
    // The same question by file name instead of by the clip's own file list; both must find the
    // registered clip.
    QCOMPARE(Clip::createClip(QFileInfo(m_dir.filePath(name))), clip);
    QVERIFY(generator.pending().isEmpty());
}

void TestClip::createClipScans_data()
{
    QTest::addColumn<bool>("fullSearchAllowed");
    QTest::addColumn<QList<int>>("modes");
    QTest::addColumn<QStringList>("warnings");

    QTest::newRow("full pass allowed") << true
                                       << QList<int> {Media::IMetadataProvider::QuickScan,
                                              Media::IMetadataProvider::FullScan}
                                       << QStringList();
    // The full scan reads the whole file for its hash, so it is left out where the caller does not
    // allow it, and a warning says so.
    QTest::newRow("slow device") << false << QList<int> {Media::IMetadataProvider::QuickScan}
                                 << QStringList {"Clip::createClip - disabling full pass due to slow device"};
}

void TestClip::createClipScans()
{
    QFETCH(bool, fullSearchAllowed);
    QFETCH(QList<int>, modes);
    QFETCH(QStringList, warnings);

    QFile media(m_dir.filePath(QStringLiteral("slow.mov")));
    QVERIFY(media.open(QIODevice::WriteOnly));
    media.write("media");
    media.close();
    FakeProvider provider; // finds nothing: the full scan follows at once when allowed
    AssetDataGenerator generator;
    generator.shutdown();
    generator.setFileDataProvider(&provider);
    Media::ClipFiles files;
    files.setPrimaryFromLocalFile(QFileInfo(media.fileName()));
    // Set by hand, so the test does not depend on how fast the disk is.
    files.setIsFullSearchAllowed(fullSearchAllowed);
    ClipPtr clip;
    {
        MessageCapture capture;
        clip = Clip::createClip(files);
        QCOMPARE(capture.warnings(), warnings);
    }
    QCOMPARE(generator.pending(), QList<AssetPtr> {AssetPtr(clip.data())});
    // Finished in both rows. Where the full scan is not allowed, the clip does not go on waiting
    // for it.
    QCOMPARE(clip->generate(), 2);
    QCOMPARE(provider.modes, modes);
    QVERIFY(!clip->isValid());
}

void TestClip::refresh_data()
{
    QTest::addColumn<bool>("loaded");
    QTest::addColumn<bool>("queued");

    QTest::newRow("loaded clip goes to the head") << true << true;
    // Its load is queued or running already: nothing is added.
    QTest::newRow("clip waiting for its load") << false << false;
}

void TestClip::refresh()
{
    QFETCH(bool, loaded);
    QFETCH(bool, queued);

    m_service.put(QStringLiteral("clips"), 130, record(130, QString(), QStringLiteral("first")).toJSON(0).toMap());
    AssetDataGenerator generator;
    generator.shutdown();
    // With the generator shut down, the asynchronous call leaves the clip unloaded, which is the
    // second row's case.
    ClipPtr clip = Clip::getClip(130, loaded ? Asset::Synchronous : Asset::Asynchronous);
    // Fills the queue, so that being first in it means something for clip 130.
    ClipPtr other(new Clip(131, true));
    // Clears the entry that an asynchronous getClip() made. A clip found in the queue later was
    // put there by the refresh.
    generator.removeAsset(AssetPtr(clip.data()));
    generator.submitAsset(AssetPtr(other.data()), false);

    Clip::refreshClip(130);
    QCOMPARE(generator.pending().contains(AssetPtr(clip.data())), queued);
    if (!queued)
        return;
    // The refreshed clip has passed the one that was queued earlier.
    QCOMPARE(generator.pending().first(), AssetPtr(clip.data()));
    // The queued pass reloads the record.
    m_service.put(QStringLiteral("clips"), 130, record(130, QString(), QStringLiteral("second")).toJSON(0).toMap());
    // Loads the record although the clip is valid: the refresh has to make it want a pass again.
    QCOMPARE(clip->generate(), 2);
    QCOMPARE(clip->clipName(), QStringLiteral("second"));
}

void TestClip::reloadKeepsLocalFilesAndThumbnail_data()
{
    QTest::addColumn<QString>("newThumbnailId");
    // An image already loaded is kept only while the thumbnail id stays the same; a new id means
    // that the old picture is out of date.
    QTest::addColumn<bool>("keptImage");

    QTest::newRow("same thumbnail") << "t1.png" << true;
    QTest::newRow("new thumbnail") << "t2.png" << false;
}

// A reload replaces the record, but some things are known only on this machine. They have to be
// carried over from the old data, or playback from the local file would stop working after each
// refresh.
void TestClip::reloadKeepsLocalFilesAndThumbnail()
{
    QFETCH(QString, newThumbnailId);
    QFETCH(bool, keptImage);

    ClipData first = record(140, QStringLiteral("kept.mov"), QStringLiteral("before"));
    first.videoEssence().first().fileData().setType(Util::FileType::fromSuffix(QStringLiteral("mov")));
    AudioEssenceData audio(1, 0, 16, 48000, QStringLiteral("pcm16le"));
    // Gives the audio a local file too, since carrying it over has to work for both kinds of
    // essence.
    audio.fileLocationData().setLocalFile(QFileInfo(m_dir.filePath(QStringLiteral("kept.mov"))));
    first.setAudioEssence({audio});
    first.assetData().setThumbnailID(QStringLiteral("t1.png"));
    QImage picture(4, 4, QImage::Format_RGB32);
    picture.fill(Qt::red);
    first.assetData().setThumbnail(picture);
    first.clearDirty();
    ClipPtr clip(new Clip(first, false));

    // The server's record knows neither the local files nor the file type.
    ClipData reloaded = record(140, QString(), QStringLiteral("after"));
    VideoEssenceData video;
    video.setFrameRate(rate25);
    reloaded.setVideoEssence({video});
    reloaded.setAudioEssence({AudioEssenceData(1, 0, 16, 48000, QStringLiteral("pcm16le"))});
    reloaded.assetData().setThumbnailID(newThumbnailId);
    reloaded.clearDirty();
    // Hands the record over directly, with no request, so only the merging is tested.
    clip->update(reloaded);

    QCOMPARE(clip->clipName(), QStringLiteral("after"));
    const QString kept = QFileInfo(m_dir.filePath(QStringLiteral("kept.mov"))).absoluteFilePath();
    QCOMPARE(clip->videoEssenceData().fileLocationData().localFile().absoluteFilePath(), kept);
    QCOMPARE(clip->videoEssenceData().fileData().type(), Util::FileType::fromSuffix(QStringLiteral("mov")));
    QCOMPARE(clip->audioEssenceData(0).fileLocationData().localFile().absoluteFilePath(), kept);
    QCOMPARE(clip->assetData().thumbnail().isNull(), !keptImage);
    // Carrying the picture over must not mark it as changed, or the next pass would upload what
    // the server already has.
    QVERIFY(!clip->clipData().assetData().isDirty(AssetThumbnail));
}

void TestClip::updateDatabase_data()
{
    QTest::addColumn<int>("option");
    QTest::addColumn<bool>("metaDataDirty");
    QTest::addColumn<bool>("captureDirty");
    QTest::addColumn<int>("captureId");
    // True when at least one request was made, even if the service refused it.
    QTest::addColumn<bool>("result");
    QTest::addColumn<QStringList>("sent"); // method and first path segment
    QTest::addColumn<int>("replyStatus");

    const int immediate = int(Database::Immediate);
    QTest::newRow("deferred writes nothing")
        << int(Database::Deferred) << true << true << 150 << false << QStringList() << 200;
    QTest::newRow("no update writes nothing")
        << int(Database::NoUpdate) << true << true << 150 << false << QStringList() << 200;
    QTest::newRow("capture only") << immediate << false << true << 150 << true << QStringList {"PUT captures"} << 200;
    QTest::newRow("metadata only") << immediate << true << false << 150 << true << QStringList {"PUT metadata"} << 200;
    // The metadata is sent before the capture; the list of requests is compared in this order.
    QTest::newRow("both") << immediate << true << true << 150 << true << QStringList {"PUT metadata", "PUT captures"}
                          << 200;
    QTest::newRow("nothing dirty") << immediate << false << false << 150 << false << QStringList() << 200;
    // There is a change, but without an id no record can be addressed, so nothing is sent and the
    // mark stays.
    QTest::newRow("capture without id") << immediate << false << true << -1 << false << QStringList() << 200;
    // A request counts as written; the marks stay for the next pass.
    QTest::newRow("failed write") << immediate << true << true << 150 << true
                                  << QStringList {"PUT metadata", "PUT captures"} << 500;
}

void TestClip::updateDatabase()
{
    QFETCH(int, option);
    QFETCH(bool, metaDataDirty);
    QFETCH(bool, captureDirty);
    QFETCH(int, captureId);
    QFETCH(bool, result);
    QFETCH(QStringList, sent);
    QFETCH(int, replyStatus);

    const bool written = replyStatus == 200;
    // Both paths are routed in every row, so a request that should not happen is answered and then
    // shows up in the list.
    for (const char *path : {"/metadata/*", "/captures/*"})
        m_service.server().route("PUT", path, TestHttp::Reply::json("{}", replyStatus));
    ClipData data = record(150, QString());
    data.metaData().setMetaDataID(151);
    data.metaData().setUuid(QUuid::createUuid());
    data.capture().setCaptureID(captureId);
    data.capture().setRecordingID(QUuid::createUuid());
    data.clearDirty();
    ClipPtr clip(new Clip(data, false));
    // Both setters run in all rows. The marks that a row does not want are removed below, through
    // the clip's inner data.
    clip->setClipName(QStringLiteral("renamed"), Database::Deferred);
    clip->setTape(QStringLiteral("T2"), Database::Deferred);
    if (!metaDataDirty)
        clip->impl()->data.metaData().clearDirty();
    if (!captureDirty)
        clip->impl()->data.capture().clearDirty();

    QCOMPARE(clip->impl()->updateDatabase(Database::UpdateOption(option)), result);
    QStringList requests;
    // The path begins with a slash, so section 0 is empty and section 1 is the kind of record:
    // "/metadata/..." gives "metadata".
    for (const TestHttp::Request &request : m_service.server().requests())
        requests << QString::fromLatin1(request.method) + QLatin1Char(' ')
                + request.path.section(QLatin1Char('/'), 1, 1);
    QCOMPARE(requests, sent);
    // What was written is clean; what was not keeps its marks.
    QCOMPARE(clip->metaData().isDirty(), metaDataDirty && !(written && sent.contains("PUT metadata")));
    // Each part is judged by its own request. A reply of 500 leaves both marked, and a part that
    // was not sent keeps its mark too.
    QCOMPARE(clip->capture().isDirty(), captureDirty && !(written && sent.contains("PUT captures")));
}

// A thumbnail does not travel with the asset's other fields. It is posted by itself, and the
// service answers with the id under which it is stored.
void TestClip::thumbnailUpload()
{
    ClipData data = record(160, QString());
    // The upload is addressed by the id of the asset, not by the clip id of 160.
    data.assetData().setAssetID(161);
    data.assetData().setThumbnailID(QStringLiteral("old.png"));
    data.clearDirty();
    ClipPtr clip(new Clip(data, false));
    QImage picture(8, 8, QImage::Format_RGB32);
    picture.fill(Qt::blue);
    QSignalSpy spy(clip.data(), &Asset::valueChanged);
    clip->setThumbnail(picture, Database::Immediate);

    QCOMPARE(m_service.server().requestCount(), 1);
    QCOMPARE(m_service.server().lastRequest().method, QByteArray("POST"));
    QCOMPARE(m_service.server().lastRequest().path, QStringLiteral("/thumbnail/asset/161"));
    // The clip takes over the id from the reply. Keeping "old.png" would make a later reload fetch
    // or keep the wrong picture.
    const QString stored = clip->clipData().assetData().thumbnailID();
    QVERIFY(stored != QStringLiteral("old.png"));
    QVERIFY(!m_service.thumbnail(stored).isEmpty());
    QVERIFY(!clip->clipData().assetData().isDirty());
    // Equal keys mean the very same image data, so the clip shows the picture it was given and
    // does not load it again.
    QCOMPARE(clip->thumbnail().cacheKey(), picture.cacheKey());
    // The number of signals is left open, but the last one has to be for the thumbnail.
    QVERIFY(spy.count() >= 1);
    QCOMPARE(spy.last().at(0).value<Field>(), FieldThumbnail);

    // Nothing dirty: the next update pass sends nothing.
    clip->update();
    QCOMPARE(m_service.server().requestCount(), 1);
}

// OP-Atom material keeps sound in files of its own. The name alone tells such a file from the
// video file, and only the latter becomes a clip.
void TestClip::opAtomAudioFileIsNoClip_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("answer");

    QTest::newRow("card audio file") << "C0001A01.ABCD.mxf" << 0;
    QTest::newRow("audio file of a set") << "CLIPA1.mxf" << 0;
    // Differs from the first name in a single letter, V for A, and is scanned like any other file.
    QTest::newRow("card video file") << "C0001V01.ABCD.mxf" << 1;
}

void TestClip::opAtomAudioFileIsNoClip()
{
    QFETCH(QString, name);
    QFETCH(int, answer);

    FakeProvider provider;
    provider.quick = videoResult(m_dir.filePath(name), rate25, 0, 25);
    AssetDataGenerator generator;
    generator.shutdown();
    generator.setFileDataProvider(&provider);
    ClipPtr clip = localClip(name);
    QVERIFY(clip);
    QSignalSpy spy(clip.data(), &Asset::valueChanged);
    QCOMPARE(clip->generate(), answer);
    QCOMPARE(clip->isValid(), answer != 0);
    // An audio file is turned away before it is scanned, so the provider is not asked at all and
    // no signal is sent.
    QCOMPARE(provider.modes.isEmpty(), answer == 0);
    QCOMPARE(spy.isEmpty(), answer == 0);
    // The video file still has its full scan ahead. The audio file must not ask for another pass,
    // or it would come up again and again.
    QCOMPARE(clip->needsGenerate(), answer != 0);
}

// Runs the tests with an event loop but without a display. QImage works there, so the thumbnail
// tests do not need one.
QTEST_GUILESS_MAIN(TestClip)
#include "tst_clip.moc"
