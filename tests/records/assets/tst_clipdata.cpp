/*
 * Checks how a clip record derives its facts (primary file, sizes, timecodes, file type, status
 * flags, location lists) from the video, audio and data essences it holds. Small builders make
 * file records with known IDs, sizes and locations and wrap them in essences, and the tests put
 * those into a clip and compare what it reports. Essences hold their file record by value, so two
 * essences "in the same file" carry separate copies that match by file ID. Table-driven tests read
 * their rows from the function of the same name ending in _data. The one piece of shared state is
 * a small real file on disk, written before the first test and needed wherever a local file has to
 * exist.
 */
#include "records/assets/ClipData.h"

#include "MessageCapture.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <type_traits>

using namespace Qorm;

namespace {

// One fixed media space for every location built here, so locations differ only in file ID,
// location ID and path.
const QUuid spaceUuid(QStringLiteral("{00000000-0000-0000-0000-0000000000cc}"));

// The file ID is passed in separately from the record that will hold the location, so callers
// repeat the same number in both places. The last part of the path matters too: tests expect it
// back as the clip's file name.
LocationData onlineLocation(int fileId, int id, const QString &path)
{
    return LocationData(fileId, id, QStringLiteral("News"), spaceUuid, QString(), path, false, QDateTime(), QVariant());
}

// The default file type is a null one. A clip built from such a file has no recorded type and must
// work it out from the file name or codec, which the fileType() rows rely on.
FileLocationData fileWith(
    int id, long long size, const QList<LocationData> &online = {}, const Util::FileType &type = Util::FileType())
{
    FileData file(type, size, "2:00112233445566778899aabbccddeeff", QDateTime(), QDateTime(), false);
    // The constructor takes no ID, so it is set afterwards. It must be set before the record is
    // copied into the location object on the next line, since a later change to the local variable
    // would not reach that copy.
    file.setFileID(id);
    FileLocationData location(file);
    location.setMediaSpaceLocations(online);
    return location;
}

// Works for video, audio and data essences alike. It sets no file ID on the essence itself; a test
// that needs one differing from the file record's calls setFileID() on the result.
template<typename Essence>
Essence essenceIn(const FileLocationData &file, int channel = 1)
{
    Essence essence;
    essence.setFileLocationData(file);
    essence.setChannel(unsigned(channel));
    return essence;
}

// Builds an audio essence with sound figures but no file record, unlike essenceIn(). Passing -1 as
// file ID gives an essence that belongs to no file.
AudioEssenceData audioEssence(int channel, int fileId)
{
    AudioEssenceData audio(1, channel, 24, 48000, QStringLiteral("pcm"));
    audio.setFileID(fileId);
    return audio;
}

// Two video essences and one audio essence in file 7, one audio essence in file 8.
ClipData clipOverTwoFiles()
{
    // The numbers are chosen so that double counting shows. File 7 has 1000 bytes and two
    // locations, file 8 has 300 bytes and one: counted once each they give 1300 bytes and 3
    // locations, while counting file 7 per essence would give more.
    const FileLocationData file7 = fileWith(7, 1000,
        {onlineLocation(7, 1, QStringLiteral("/media/a/clip.mxf")),
            onlineLocation(7, 2, QStringLiteral("/media/b/clip.mxf"))});
    const FileLocationData file8 = fileWith(8, 300, {onlineLocation(8, 3, QStringLiteral("/media/a/clip_a2.mxf"))});
    ClipData clip;
    // Each essence receives its own copy of the file 7 record. Changing one copy later leaves the
    // other video essence and the audio essence as they were.
    clip.setVideoEssence({essenceIn<VideoEssenceData>(file7), essenceIn<VideoEssenceData>(file7)});
    clip.setAudioEssence({essenceIn<AudioEssenceData>(file7, 1), essenceIn<AudioEssenceData>(file8, 2)});
    return clip;
}

// A set hides duplicates, so tests that care whether a file is listed twice also compare the size
// of the list itself.
QSet<int> fileIdsOf(const QList<FileLocationData> &files)
{
    QSet<int> ids;
    for (const FileLocationData &file : files)
        ids.insert(file.fileData().fileID());
    return ids;
}

} // namespace

// Qt Test runs the private slots in declaration order, with initTestCase() first. Each test builds
// its own clips, so apart from the local file no test depends on another.
class TestClipData : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();

    void newClip();
    void primaryFileOfAClipWithoutEssences();
    void primaryFile_data();
    void primaryFile();
    void filesSharedByEssences();
    void dataFilesSharedWithAudio();
    void locationLists();
    void audioOnlyTimecodes_data();
    void audioOnlyTimecodes();
    void imageSequenceSize();
    void essenceLimits_data();
    void essenceLimits();
    void replacingAKnownChannel();
    void replacingFromALocalFile();
    void proxyFiles();
    void fileType_data();
    void fileType();
    void clipNameWithExtension_data();
    void clipNameWithExtension();
    void detaching();
    void clearingClearsTheHeldRecords();

    void status_data();
    void status();

private:
    // QTemporaryDir deletes the directory with its contents when the test object is destroyed, so
    // nothing needs to be removed by hand.
    QTemporaryDir m_dir;
    // Empty until initTestCase() has run; afterwards it names a file that exists for the whole
    // run.
    QString m_localPath;
};

// If a check fails here, Qt Test skips the remaining tests, so they can rely on the local file
// being present.
void TestClipData::initTestCase()
{
    QVERIFY(m_dir.isValid());
    m_localPath = m_dir.filePath(QStringLiteral("local.mxf"));
    QFile file(m_localPath);
    QVERIFY(file.open(QIODevice::WriteOnly));
    // The data reaches the disk at the latest when the QFile goes out of scope and closes, which
    // is before any test looks at it.
    QVERIFY(file.write("0123456789") == 10);
}

// Pins the defaults: IDs start at -1, names and lists are empty, and timecodes are null. Code that
// treats -1 as "not set" depends on these values.
void TestClipData::newClip()
{
    // Being const, the clip can only be read through const accessors, so this also shows that
    // every getter below works without changing the record.
    const ClipData clip;
    QVERIFY(!clip.isValid());
    QCOMPARE(clip.clipID(), -1);
    QCOMPARE(clip.parentClipID(), -1);
    QCOMPARE(clip.virtualParentClipID(), -1);
    QCOMPARE(clip.primaryFileID(), -1);
    QVERIFY(clip.fileName().isEmpty());
    QVERIFY(clip.filePath().isEmpty());
    QVERIFY(clip.clipNameWithExtension().isEmpty());
    QVERIFY(clip.fileType().isNull());
    QCOMPARE(clip.wrapper(), Other);
    QVERIFY(clip.timecodeStart().isNull());
    QVERIFY(clip.timecodeEnd().isNull());
    QCOMPARE(clip.clipSize(), 0);
    QVERIFY(clip.fileIDs().isEmpty());
    QVERIFY(clip.videoOnlyFileInfo().isEmpty());
    QVERIFY(clip.audioOnlyFileInfos().isEmpty());
    QVERIFY(clip.dataOnlyFileInfos().isEmpty());
    QVERIFY(clip.allFilesOnlineMediaSpaceLocations().isEmpty());
    QVERIFY(clip.allFilesBackupLocations().isEmpty());
    QVERIFY(clip.primaryFilesOnlineMediaSpaceLocations().isEmpty());

    // With no essences to derive timecodes from, the clip reports the in and out points of its
    // metadata.
    ClipData withInOut;
    const Media::FrameRate rate(25, 1, false);
    withInOut.metaData().setTimecodeIn(Media::Timecode(10, 0, 0, 0, rate));
    withInOut.metaData().setTimecodeOut(Media::Timecode(10, 0, 5, 0, rate));
    QCOMPARE(withInOut.timecodeStart(), Media::Timecode(10, 0, 0, 0, rate));
    QCOMPARE(withInOut.timecodeEnd(), Media::Timecode(10, 0, 5, 0, rate));

    // Clip ID 0 counts as a valid ID here. File IDs and parent clip IDs differ: primaryFile_data()
    // and status_data() have rows where 0 counts as not set.
    ClipData zero;
    zero.setClipID(0);
    QVERIFY(zero.isValid());
}

void TestClipData::primaryFileOfAClipWithoutEssences()
{
    // Every clip without essences shares the same empty records, so nobody may change them.
    static_assert(std::is_const<std::remove_reference_t<decltype(ClipData().primaryFileLocationData())>>::value,
        "the shared empty file location must be read-only");
    // ClipData() is a non-const object, so a mutable overload of the accessor would be chosen here
    // and fail the assertion. The reference has to be stripped first because std::is_const is
    // false for every reference type. The operand of decltype is not evaluated, so no clip is
    // built.
    static_assert(std::is_const<std::remove_reference_t<decltype(ClipData().primaryFileAssetData())>>::value,
        "the shared empty asset must be read-only");
    const ClipData a;
    const ClipData b;
    // Compares addresses, not contents: two separate clips must hand out the very same empty
    // object.
    QCOMPARE(&a.primaryFileLocationData(), &b.primaryFileLocationData());
    QCOMPARE(&a.primaryFileAssetData(), &b.primaryFileAssetData());
    QVERIFY(!a.primaryFileLocationData().isValid());
    QCOMPARE(a.primaryFileAssetData().assetID(), -1);

    // A data essence is never primary.
    ClipData dataOnly;
    // The data essence has a valid file with ID 4, yet the clip still returns the shared empty
    // record and -1, exactly as if it held nothing.
    dataOnly.setDataEssence({essenceIn<DataEssenceData>(fileWith(4, 10))});
    QCOMPARE(&dataOnly.primaryFileLocationData(), &a.primaryFileLocationData());
    QCOMPARE(dataOnly.primaryFileID(), -1);
}

// The file records used by primaryFile() have the IDs 30 (video) and 31 (audio). An expected 21 or
// 22 therefore came from the essence, and an expected 30 or 31 from the record.
void TestClipData::primaryFile_data()
{
    QTest::addColumn<bool>("video");
    QTest::addColumn<int>("essenceFileId");
    QTest::addColumn<int>("expectedFileId");
    QTest::addColumn<QString>("expectedName");

    // The essence's own file ID wins when it is above 0, else the file record's.
    QTest::newRow("video essence") << true << 21 << 21 << "v.mxf";
    // 0 is not above 0, so the essence's ID is passed over and record 30 supplies the answer.
    QTest::newRow("video, essence file ID 0") << true << 0 << 30 << "v.mxf";
    QTest::newRow("audio only") << false << 22 << 22 << "a.wav";
    QTest::newRow("audio only, essence file ID -1") << false << -1 << 31 << "a.wav";
}

// Proves the order of choice: video before audio, and data not at all. In the video rows the audio
// essence with file 31 is present as well, so a wrong choice would show up in the ID, the name and
// the asset ID.
void TestClipData::primaryFile()
{
    QFETCH(bool, video);
    QFETCH(int, essenceFileId);
    QFETCH(int, expectedFileId);
    QFETCH(QString, expectedName);

    FileLocationData videoFile = fileWith(30, 10, {onlineLocation(30, 1, QStringLiteral("/media/v.mxf"))});
    // Different asset IDs, 300 and 310, show which file record was picked even when the file ID
    // comes from the essence.
    videoFile.fileData().assetData().setAssetID(300);
    FileLocationData audioFile = fileWith(31, 10, {onlineLocation(31, 2, QStringLiteral("/media/a.wav"))});
    audioFile.fileData().assetData().setAssetID(310);

    ClipData clip;
    AudioEssenceData audio = essenceIn<AudioEssenceData>(audioFile);
    if (!video)
        audio.setFileID(essenceFileId);
    clip.setAudioEssence({audio});
    if (video) {
        VideoEssenceData essence = essenceIn<VideoEssenceData>(videoFile);
        essence.setFileID(essenceFileId);
        clip.setVideoEssence({essence});
    }
    // File 32 is in the clip for every row but is never an expected result.
    clip.setDataEssence({essenceIn<DataEssenceData>(fileWith(32, 10))});

    QCOMPARE(clip.primaryFileID(), expectedFileId);
    QCOMPARE(clip.fileName(), expectedName);
    QCOMPARE(clip.filePath(), QStringLiteral("/media/") + expectedName);
    QCOMPARE(clip.primaryFileAssetData().assetID(), video ? 300 : 310);
    // The record keeps its own ID whatever the essence says: in the first row primaryFileID() is
    // 21 while the record still reports 30.
    QCOMPARE(clip.primaryFileLocationData().fileData().fileID(), video ? 30 : 31);
}

// Three of the four essences sit in file 7. It is listed once as a video file and left out of the
// audio-only list, because video already claims it, which leaves file 8 there. The size is 1000 +
// 300 = 1300, not 3300.
void TestClipData::filesSharedByEssences()
{
    const ClipData clip = clipOverTwoFiles();
    QCOMPARE(clip.fileIDs(), (QSet<int> {7, 8}));
    QCOMPARE(fileIdsOf(clip.videoOnlyFileInfo()), QSet<int> {7});
    QCOMPARE(clip.videoOnlyFileInfo().size(), 1);
    QCOMPARE(clip.audioOnlyFileInfos().size(), 1);
    QCOMPARE(fileIdsOf(clip.audioOnlyFileInfos()), QSet<int> {8});
    QCOMPARE(clip.clipSize(), 1300);
}

// "Data only" means not shared with video; sharing with audio is allowed. File 1 drops out because
// the video essence uses it, while file 2 stays although the audio essence uses it too.
void TestClipData::dataFilesSharedWithAudio()
{
    const FileLocationData videoFile = fileWith(1, 10);
    const FileLocationData audioFile = fileWith(2, 10);
    ClipData clip;
    clip.setVideoEssence({essenceIn<VideoEssenceData>(videoFile)});
    clip.setAudioEssence({essenceIn<AudioEssenceData>(audioFile)});
    clip.setDataEssence({essenceIn<DataEssenceData>(audioFile), essenceIn<DataEssenceData>(videoFile)});
    QCOMPARE(fileIdsOf(clip.dataOnlyFileInfos()), QSet<int> {2});
    QCOMPARE(clip.dataOnlyFileInfos().size(), 1);
}

void TestClipData::locationLists()
{
    ClipData clip = clipOverTwoFiles();
    // A reference into the clip's own list, so the two setters below change the stored essence
    // directly. It is valid only while that list keeps its elements and must not be used after
    // setVideoEssence({}) further down.
    FileLocationData &file7 = clip.videoEssence()[0].fileLocationData();
    file7.setGoneMediaSpaceLocations({onlineLocation(7, 4, QStringLiteral("/old/clip.mxf"))});
    file7.setBackupLocations({BackupLocationData(DiskBackup, QStringLiteral("tag"), QString(), 7, {})});
    // Brings the second video essence's copy in line with the first. The audio essence in file 7
    // still has the old copy without gone or backup locations, so the counts of 1 below depend on
    // the video copies being read.
    clip.videoEssence()[1].setFileLocationData(file7);

    // Each file once, over video, audio and data essences.
    QCOMPARE(clip.allFilesOnlineMediaSpaceLocations().size(), 3);
    // Locations set as "gone" are the ones reported as offline.
    QCOMPARE(clip.allFilesOfflineMediaSpaceLocations().size(), 1);
    QCOMPARE(clip.allFilesArchiveMediaSpaceLocations().size(), 0);
    QCOMPARE(clip.allFilesBackupLocations().size(), 1);
    // Every video essence's file, shared or not.
    QCOMPARE(clip.primaryFilesOnlineMediaSpaceLocations().size(), 4);

    // Without video the audio essences become the primary ones: file 7 brings two locations and
    // file 8 one, making 3. With video it was two essences times two locations, making 4.
    clip.setVideoEssence({});
    QCOMPARE(clip.primaryFilesOnlineMediaSpaceLocations().size(), 3);
}

// The end of an audio-only clip is samples * 100 / sample rate, in hundredths of a second. For
// example 96000 * 100 / 48000 = 200 hundredths, which is 00:00:02:00 at rate 100/1.
void TestClipData::audioOnlyTimecodes_data()
{
    QTest::addColumn<bool>("withSampleCount");
    QTest::addColumn<int>("sampleRate");
    QTest::addColumn<long long>("sampleCount");
    QTest::addColumn<QString>("expectedEnd");

    QTest::newRow("two seconds") << true << 48000 << 96000LL << "00:00:02:00:100/1";
    // 96479 * 100 / 48000 is 200.99..., cut down to 200. One sample more, 96480, would give
    // exactly 201.
    QTest::newRow("truncated hundredths") << true << 48000 << 96479LL << "00:00:02:00:100/1";
    // 64-bit arithmetic: three hours of 192 kHz audio times 100 exceeds 32 bits.
    QTest::newRow("long recording") << true << 192000 << 192000LL * 3 * 3600 << "03:00:00:00:100/1";
    // A rate of 0 cannot be divided by, so the end comes from the metadata's out point and keeps
    // that point's 25/1 rate.
    QTest::newRow("sample rate 0 falls back") << true << 0 << 96000LL << "10:00:05:00:25/1";
    // The 0 in the sample count column is not used: the test leaves the count unset when the first
    // column is false.
    QTest::newRow("no sample count falls back") << false << 48000 << 0LL << "10:00:05:00:25/1";
}

void TestClipData::audioOnlyTimecodes()
{
    QFETCH(bool, withSampleCount);
    QFETCH(int, sampleRate);
    QFETCH(long long, sampleCount);
    QFETCH(QString, expectedEnd);

    ClipData clip;
    // An out point that none of the computed rows can produce, so a result of 10:00:05:00 can only
    // be the fallback.
    clip.metaData().setTimecodeOut(Media::Timecode(10, 0, 5, 0, Media::FrameRate(25, 1, false)));
    AudioEssenceData audio(1, 1, 24, sampleRate, QStringLiteral("pcm"));
    if (withSampleCount)
        audio.setSampleCount(Maybe<long long>(sampleCount));
    clip.setAudioEssence({audio});

    // The start is zero at 100/1 in every row, including the two whose end falls back to the 25/1
    // metadata.
    QCOMPARE(clip.timecodeStart().toString(Media::Timecode::FormatWithRate), QStringLiteral("00:00:00:00:100/1"));
    QCOMPARE(clip.timecodeEnd().toString(Media::Timecode::FormatWithRate), expectedEnd);
}

// For an image sequence the file size is that of one frame and is multiplied by the number of
// frames.
void TestClipData::imageSequenceSize()
{
    const Media::FrameRate rate(25, 1, false);
    VideoEssenceData video = essenceIn<VideoEssenceData>(fileWith(3, 2000000));
    video.setIsImageSequence(true);
    video.setTimecodeStart(Media::Timecode(0, 0, 0, 0, rate));
    // The end timecode names the last frame itself, so it counts: 9 * 25 + 24 + 1 = 250 frames,
    // and 250 * 2000000 = 500000000 bytes.
    video.setTimecodeEnd(Media::Timecode(0, 0, 9, 24, rate));
    ClipData clip;
    clip.setVideoEssence({video});
    // These 77 bytes do not appear in the expected size, so an image sequence clip leaves its
    // separate audio files out of the sum.
    clip.setAudioEssence({essenceIn<AudioEssenceData>(fileWith(4, 77))});
    QCOMPARE(clip.timecodePeriod().totalInclusiveFrames(), 250);
    QCOMPARE(clip.clipSize(), 500000000LL);
}

// The limits are 25 audio and 2 data essences. Each kind has one row that just reaches its limit
// and one that goes a single step past it.
void TestClipData::essenceLimits_data()
{
    QTest::addColumn<bool>("audio");
    QTest::addColumn<int>("already");
    QTest::addColumn<bool>("appended");

    QTest::newRow("25th audio essence") << true << 24 << true;
    QTest::newRow("26th audio essence") << true << 25 << false;
    QTest::newRow("2nd data essence") << false << 1 << true;
    QTest::newRow("3rd data essence") << false << 2 << false;
}

void TestClipData::essenceLimits()
{
    QFETCH(bool, audio);
    QFETCH(int, already);
    QFETCH(bool, appended);

    ClipData clip;
    // The ID is set because the warning text ends with it.
    clip.setClipID(42);
    // Every call uses a new channel number, so each one adds an essence. A repeated channel would
    // replace an existing one and the list would not grow.
    for (int channel = 1; channel <= already; ++channel) {
        if (audio)
            clip.addOrReplaceAudioEssence(audioEssence(channel, -1));
        else
            clip.addOrReplaceDataEssence(DataEssenceData(1, channel));
    }

    // Created after the filling loop, so the warnings checked below belong to the one call being
    // tested.
    MessageCapture capture;
    if (audio)
        clip.addOrReplaceAudioEssence(audioEssence(already + 1, -1));
    else
        clip.addOrReplaceDataEssence(DataEssenceData(1, already + 1));

    // Past the limit the essence is dropped and the list keeps its size; the only sign of it is a
    // single warning.
    const int count = audio ? clip.audioEssence().size() : clip.dataEssence().size();
    QCOMPARE(count, appended ? already + 1 : already);
    if (appended) {
        QVERIFY(capture.warnings().isEmpty());
    } else {
        QCOMPARE(capture.warnings().size(), 1);
        QVERIFY(capture.warnings().first().startsWith(audio
                ? QStringLiteral("Clip::addAudioEssenceInfo: audio tracks is too large for clip: 42")
                : QStringLiteral("Clip::addDataEssenceInfo: data tracks is too large for clip: 42")));
    }
}

// A channel already in the clip is updated in place rather than appended. What is carried over
// depends on what the new essence brings: sound figures here, a file ID further down.
void TestClipData::replacingAKnownChannel()
{
    AudioEssenceData stored = essenceIn<AudioEssenceData>(fileWith(5, 900), 2);
    stored.setEssenceID(11);
    stored.setBitDepth(16);
    stored.setSampleRate(44100);
    stored.setCompression(QStringLiteral("aac"));
    // Wipes the marks left by the setters above, so the dirty flags checked later can only come
    // from the replacement.
    stored.clearDirty();
    ClipData clip;
    clip.setAudioEssence({stored});

    // No file ID and no local file: only the sound figures change.
    AudioEssenceData found(1, 2, 24, 48000, QStringLiteral("pcm"));
    // Both essences are on channel 2, so the stored one is updated: 16 bit, 44100 and aac become
    // 24 bit, 48000 and pcm, while essence ID 11, file ID 5 and the 900 bytes stay.
    clip.addOrReplaceAudioEssence(found);
    QCOMPARE(clip.audioEssence().size(), 1);
    const AudioEssenceData &result = clip.audioEssence().first();
    QCOMPARE(result.essenceID(), 11);
    QCOMPARE(result.fileID(), 5);
    QCOMPARE(result.fileData().fileSize(), 900LL);
    QCOMPARE(result.bitDepth(), 24);
    QCOMPARE(result.sampleRate(), 48000);
    QCOMPARE(result.compression(), QStringLiteral("pcm"));
    QVERIFY(result.isDirty(AudioEssenceSampleRate));
    // The new essence had no file ID, so the stored one was neither overwritten nor marked as
    // changed.
    QVERIFY(!result.isDirty(EssenceFileId));

    // A local file that does not exist is not taken over.
    AudioEssenceData missing(1, 2, 24, 48000, QStringLiteral("pcm"));
    missing.setFileID(6);
    // Nothing is ever written under this name, so exists() is false for it.
    missing.fileLocationData().setLocalFile(QFileInfo(m_dir.filePath(QStringLiteral("missing.wav"))));
    clip.addOrReplaceAudioEssence(missing);
    // The file ID is taken over independently of the local file: 5 becomes 6 and is marked dirty,
    // even though the file itself is missing.
    QCOMPARE(clip.audioEssence().first().fileID(), 6);
    QVERIFY(clip.audioEssence().first().isDirty(EssenceFileId));
    QVERIFY(!clip.audioEssence().first().fileLocationData().localFile().exists());
}

// The counterpart to the missing file above: when the local file exists, its path, size and hash
// replace the stored ones, while the essence ID and file ID of the stored record survive.
void TestClipData::replacingFromALocalFile()
{
    DataEssenceData stored = essenceIn<DataEssenceData>(fileWith(5, 900), 1);
    stored.setEssenceID(12);
    ClipData clip;
    clip.setDataEssence({stored});

    DataEssenceData found(1, 1);
    // Size and hash are set by hand and differ from the stored 900 bytes and hash, so the checks
    // show that they came from the new essence.
    found.fileData().setFileSize(10);
    found.fileData().setHash("2:ffeeddccbbaa99887766554433221100");
    found.fileLocationData().setLocalFile(QFileInfo(m_localPath));
    clip.addOrReplaceDataEssence(found);

    QCOMPARE(clip.dataEssence().size(), 1);
    const DataEssenceData &result = clip.dataEssence().first();
    QCOMPARE(result.essenceID(), 12);
    QCOMPARE(result.fileID(), 5);
    QCOMPARE(result.fileLocationData().localFile().absoluteFilePath(), QFileInfo(m_localPath).absoluteFilePath());
    QCOMPARE(result.fileData().fileSize(), 10LL);
    QCOMPARE(result.fileData().hash(), QByteArray("2:ffeeddccbbaa99887766554433221100"));
    // The file record inside the essence also keeps ID 5, so it still refers to the same file
    // after taking the new size and hash.
    QCOMPARE(result.fileData().fileID(), 5);
}

// Proxies are kept one per type. Type None stores nothing, and the second streaming proxy replaces
// the first, so three accepted calls leave two entries.
void TestClipData::proxyFiles()
{
    ClipData clip;
    clip.setProxyFile(3, QStringLiteral("p.mp4"), Media::ProxyTypeNone);
    QVERIFY(clip.proxyFiles().isEmpty());
    QCOMPARE(clip.proxyFileID(Media::ProxyTypeStreaming), -1);
    QVERIFY(clip.proxyFileName(Media::ProxyTypeStreaming).isEmpty());

    clip.setProxyFile(3, QStringLiteral("s.mp4"), Media::ProxyTypeStreaming);
    clip.setProxyFile(4, QStringLiteral("e.mov"), Media::ProxyTypeEditing);
    clip.setProxyFile(5, QStringLiteral("s2.mp4"), Media::ProxyTypeStreaming);
    QCOMPARE(clip.proxyFiles().size(), 2);
    QCOMPARE(clip.proxyFileID(Media::ProxyTypeStreaming), 5);
    QCOMPARE(clip.proxyFileName(Media::ProxyTypeStreaming), QStringLiteral("s2.mp4"));
    QCOMPARE(clip.proxyFileName(Media::ProxyTypeEditing), QStringLiteral("e.mov"));
    // None and All are not types a proxy is stored under, so looking them up gives -1 even when
    // proxies exist.
    QCOMPARE(clip.proxyFileID(Media::ProxyTypeNone), -1);
    QCOMPARE(clip.proxyFileID(Media::ProxyTypeAll), -1);
}

// Rows follow the order in which the type is sought: the type recorded for the video file, the one
// recorded for the audio file, the suffix of the primary file's name, then words in the codec
// name.
void TestClipData::fileType_data()
{
    QTest::addColumn<QString>("videoType");
    QTest::addColumn<QString>("audioType");
    QTest::addColumn<QString>("primaryPath");
    QTest::addColumn<QString>("codec");
    QTest::addColumn<bool>("video");
    QTest::addColumn<QString>("expectedSuffix");
    // Held as a plain number and compared with the enum cast to int, so renumbering the wrapper
    // enum makes these rows fail.
    QTest::addColumn<int>("expectedWrapper");

    QTest::newRow("recorded video type") << "mxfop1a"
                                         << "mov"
                                         << "/m/a.mov"
                                         << "" << true << "mxfop1a" << 8;
    QTest::newRow("recorded audio type") << ""
                                         << "mp4"
                                         << "/m/a.mov"
                                         << "" << true << "mp4" << 4;
    // The name ends in upper-case MOV and still gives mov. The codec "avid" would give mxfopatom,
    // so this also shows that the suffix is tried before the codec.
    QTest::newRow("suffix of the primary file") << ""
                                                << ""
                                                << "/m/Clip.MOV"
                                                << "avid" << true << "mov" << 3;
    QTest::newRow("codec avid, any case") << ""
                                          << ""
                                          << "/m/clip"
                                          << "AVID DNxHD" << true << "mxfopatom" << 2;
    // The word mxf stands at the end here, so the codec name is searched and not just compared
    // from its start.
    QTest::newRow("codec mxf") << ""
                               << ""
                               << "/m/clip"
                               << "xdcam mxf" << true << "mxfopatom" << 2;
    QTest::newRow("codec fcp") << ""
                               << ""
                               << "/m/clip"
                               << "FCP ProRes" << true << "mov" << 3;
    QTest::newRow("codec avi") << ""
                               << ""
                               << "/m/clip"
                               << "avi dv" << true << "avi" << 1;
    QTest::newRow("unknown codec") << ""
                                   << ""
                                   << "/m/clip"
                                   << "h264" << true << "" << 0;
    // No video essence is built for this row, so the codec "avid" never gets into the clip.
    QTest::newRow("no video, no names") << ""
                                        << ""
                                        << ""
                                        << "avid" << false << "" << 0;
}

void TestClipData::fileType()
{
    QFETCH(QString, videoType);
    QFETCH(QString, audioType);
    QFETCH(QString, primaryPath);
    QFETCH(QString, codec);
    QFETCH(bool, video);
    QFETCH(QString, expectedSuffix);
    QFETCH(int, expectedWrapper);

    // An empty column has to become a null type, which is what makes the clip move on to its next
    // source.
    const auto typed = [](const QString &suffix) {
        return suffix.isEmpty() ? Util::FileType() : Util::FileType::fromSuffix(suffix);
    };
    QList<LocationData> online;
    if (!primaryPath.isEmpty())
        online << onlineLocation(1, 1, primaryPath);
    ClipData clip;
    if (video) {
        VideoEssenceData essence = essenceIn<VideoEssenceData>(fileWith(1, 10, online, typed(videoType)));
        essence.setLegacyCodecName(codec);
        clip.setVideoEssence({essence});
    }
    // The path goes to whichever essence is primary. With video present the audio file has no
    // location, so its name cannot influence the result.
    clip.setAudioEssence(
        {essenceIn<AudioEssenceData>(fileWith(2, 10, video ? QList<LocationData>() : online, typed(audioType)))});

    QCOMPARE(clip.fileType().standardSuffix(), expectedSuffix);
    QCOMPARE(int(clip.wrapper()), expectedWrapper);
}

// The suffix is added unless the name already ends in it, and that comparison respects case: "Take
// 1.MOV" becomes "Take 1.MOV.mov".
void TestClipData::clipNameWithExtension_data()
{
    QTest::addColumn<QString>("clipName");
    QTest::addColumn<QString>("suffix");
    QTest::addColumn<QString>("expected");

    QTest::newRow("suffix appended") << "Take 1"
                                     << "mov"
                                     << "Take 1.mov";
    QTest::newRow("suffix already there") << "Take 1.mov"
                                          << "mov"
                                          << "Take 1.mov";
    QTest::newRow("case-sensitive") << "Take 1.MOV"
                                    << "mov"
                                    << "Take 1.MOV.mov";
    QTest::newRow("no file type") << "Take 1"
                                  << ""
                                  << "Take 1";
    // With an empty clip name the file name "clip.mov" is used, and since it already has the
    // suffix, nothing is added.
    QTest::newRow("no clip name: the file name") << ""
                                                 << "mov"
                                                 << "clip.mov";
}

void TestClipData::clipNameWithExtension()
{
    QFETCH(QString, clipName);
    QFETCH(QString, suffix);
    QFETCH(QString, expected);

    ClipData clip;
    clip.metaData().setClipName(clipName);
    // An empty suffix means no essence at all, so the clip has neither a file type nor a file name
    // to draw on.
    if (!suffix.isEmpty()) {
        clip.setVideoEssence({essenceIn<VideoEssenceData>(fileWith(
            1, 10, {onlineLocation(1, 1, QStringLiteral("/m/clip.mov"))}, Util::FileType::fromSuffix(suffix)))});
    }
    QCOMPARE(clip.clipNameWithExtension(), expected);
}

// Detaching resets what ties the clip to stored records (its own ID, asset, essence and file IDs,
// proxies, parent and child links) but keeps its content: the essences themselves, the AAF file,
// the mob IDs and the recording flag. Each of these is given a non-default value first, so a reset
// can be told from a value never set.
void TestClipData::detaching()
{
    ClipData clip = clipOverTwoFiles();
    clip.setClipID(9);
    clip.assetData().setAssetID(90);
    clip.setProxyFile(3, QStringLiteral("s.mp4"), Media::ProxyTypeStreaming);
    clip.setParentClipID(4);
    clip.setVirtualParentClipID(5);
    clip.setChildClips({6});
    clip.setVirtualChildClips({7});
    clip.setAafFile(QStringLiteral("clip.aaf"));
    clip.setMobIDs(QStringLiteral("m"), QStringLiteral("t"), {QStringLiteral("v")}, {}, {QStringLiteral("a")});
    clip.setRecording(true);
    clip.videoEssence()[0].setEssenceID(70);
    clip.setDataEssence({essenceIn<DataEssenceData>(fileWith(8, 1))});

    clip.detachFromDatabase();
    QVERIFY(!clip.isValid());
    QCOMPARE(clip.assetData().assetID(), -1);
    QVERIFY(clip.proxyFiles().isEmpty());
    QCOMPARE(clip.parentClipID(), -1);
    QCOMPARE(clip.virtualParentClipID(), -1);
    QVERIFY(clip.childClips().isEmpty());
    QVERIFY(clip.virtualChildClips().isEmpty());
    QCOMPARE(clip.videoEssence().size(), 2);
    QCOMPARE(clip.audioEssence().size(), 2);
    QCOMPARE(clip.videoEssence()[0].essenceID(), -1);
    QCOMPARE(clip.audioEssence()[1].fileID(), -1);
    QCOMPARE(clip.dataEssence()[0].fileID(), -1);
    QCOMPARE(clip.aafFile(), QStringLiteral("clip.aaf"));
    QVERIFY(clip.recording());
    // The mob IDs are read back through the JSON form, so this also checks the key names
    // "mob_ids", "master" and "audio_tracks".
    const QVariantMap mobIds = clip.toJSON(0).toMap().value(QStringLiteral("mob_ids")).toMap();
    QCOMPARE(mobIds.value(QStringLiteral("master")).toString(), QStringLiteral("m"));
    QCOMPARE(mobIds.value(QStringLiteral("audio_tracks")).toStringList(), QStringList {QStringLiteral("a")});
}

// Dirties one record of each kind, including a file record nested in an audio essence, to show
// that clearDirty() on the clip reaches all of them.
void TestClipData::clearingClearsTheHeldRecords()
{
    ClipData clip = clipOverTwoFiles();
    clip.assetData().setComments(QStringLiteral("c"));
    clip.metaData().setClipName(QStringLiteral("n"));
    clip.capture().setProject(QStringLiteral("News"));
    clip.videoEssence()[0].setClipID(3);
    clip.audioEssence()[0].fileData().setOwner(QStringLiteral("me"));
    DataEssenceData data;
    data.setClipID(3);
    clip.setDataEssence({data});
    // Must be taken before clearDirty(), while the marks are still set; otherwise the last two
    // checks would have nothing to find.
    const ClipData copy = clip;

    clip.clearDirty();
    QVERIFY(!clip.assetData().isDirty());
    QVERIFY(!clip.metaData().isDirty());
    QVERIFY(!clip.capture().isDirty());
    QVERIFY(!clip.videoEssence()[0].isDirty());
    QVERIFY(!clip.audioEssence()[0].fileData().isDirty());
    QVERIFY(!clip.dataEssence()[0].isDirty());
    // Copies are deep: the copy keeps its marks.
    QVERIFY(copy.assetData().isDirty());
    QVERIFY(copy.audioEssence()[0].fileData().isDirty());
}

// The bits can be read from the rows: 0x1 online, 0x4 local, 0x8 streaming proxy, 0x20 recording,
// 0x40 parent, 0x400 virtual children, 0x800 queued, 0x1000 creating, 0x100000 editing proxy. So
// 0x69 is online + proxy + recording + parent.
void TestClipData::status_data()
{
    // Each essence's file: "online", "local" (an existing local file) or "offline"; then the
    // clip's own settings.
    QTest::addColumn<QStringList>("files");
    QTest::addColumn<QStringList>("settings");
    // Qt Test requires row values to have exactly the column's type, hence the u on the numbers
    // and the spelled-out QStringList in each row.
    QTest::addColumn<unsigned int>("expected");
    QTest::addColumn<QStringList>("display");
    QTest::addColumn<QStringList>("internal");

    const QStringList none;
    QTest::newRow("nothing") << none << none << 0u << QStringList {"Offline", "No Proxy"}
                             << QStringList {"offline", "no_proxy"};
    QTest::newRow("every file online, one shared")
        << QStringList {"online", "online", "online"} << none << 0x1u << QStringList {"Online", "No Proxy"}
        << QStringList {"online", "no_proxy"};
    // Only the third file, held by the data essence, is offline, and that alone takes the online
    // flag from the whole clip.
    QTest::newRow("one file offline") << QStringList {"online", "online", "offline"} << none << 0u
                                      << QStringList {"Offline", "No Proxy"} << QStringList {"offline", "no_proxy"};
    QTest::newRow("every file local and online")
        << QStringList {"local", "local"} << none << 0x5u << QStringList {"Local", "Online", "No Proxy"}
        << QStringList {"local", "online", "no_proxy"};
    QTest::newRow("one file not local") << QStringList {"local", "online"} << none << 0x1u
                                        << QStringList {"Online", "No Proxy"} << QStringList {"online", "no_proxy"};
    // A streaming proxy counts only when it has a file name; ID 5 alone leaves the clip at "No
    // Proxy".
    QTest::newRow("streaming proxy ID without a name")
        << none << QStringList {"proxy id only"} << 0u << QStringList {"Offline", "No Proxy"}
        << QStringList {"offline", "no_proxy"};
    // While recording, both lists leave out the online and sub clip entries although those bits
    // are set. The two lists also differ in order.
    QTest::newRow("recording with proxy and parent")
        << QStringList {"online"} << QStringList {"proxy", "recording", "parent 3"} << 0x69u
        << QStringList {"Recording", "Proxy"} << QStringList {"proxy", "recording"};
    // The editing proxy shows in the internal list only, and recording also suppresses "No Proxy".
    QTest::newRow("recording with editing proxy only")
        << none << QStringList {"editing", "recording"} << 0x100020u << QStringList {"Recording"}
        << QStringList {"editing_proxy", "recording"};
    // An editing proxy does not count as the streaming one, so "No Proxy" stands beside it.
    QTest::newRow("editing proxy, online")
        << QStringList {"online"} << QStringList {"editing"} << 0x100001u
        << QStringList {"Online", "No Proxy", "Editing Proxy"} << QStringList {"editing_proxy", "online", "no_proxy"};
    // The display list swaps "No Proxy" for "Queued Proxy", while the internal list keeps both
    // entries.
    QTest::newRow("queued proxy") << none << QStringList {"queued"} << 0x800u << QStringList {"Offline", "Queued Proxy"}
                                  << QStringList {"offline", "no_proxy", "queued_proxy"};
    // The display list shows "Creating Proxy" in place of "Proxy", while the internal list keeps
    // both.
    QTest::newRow("creating proxy") << QStringList {"online"} << QStringList {"proxy", "creating"} << 0x1009u
                                    << QStringList {"Online", "Creating Proxy"}
                                    << QStringList {"proxy", "online", "proxy_creating"};
    QTest::newRow("parent clip ID 0") << none << QStringList {"parent 0"} << 0u << QStringList {"Offline", "No Proxy"}
                                      << QStringList {"offline", "no_proxy"};
    QTest::newRow("links") << none << QStringList {"parent 3", "children", "virtual parent", "virtual children"}
                           << 0x6c0u
                           << QStringList {"Offline", "No Proxy", "Sub clip", "Source clip", "Virtual Sub clip",
                                  "Virtual Source clip"}
                           << QStringList {"offline", "no_proxy", "subclip", "masterclip", "virtual_subclip",
                                  "virtual_masterclip"};
    QTest::newRow("one virtual child") << none << QStringList {"virtual children"} << 0x400u
                                       << QStringList {"Offline", "No Proxy", "Virtual Source clip"}
                                       << QStringList {"offline", "no_proxy", "virtual_masterclip"};
}

// Builds a clip from the words in the row, then checks the flags and the three text forms made
// from them.
void TestClipData::status()
{
    QFETCH(QStringList, files);
    QFETCH(QStringList, settings);
    QFETCH(unsigned int, expected);
    QFETCH(QStringList, display);
    QFETCH(QStringList, internal);

    ClipData clip;
    int fileId = 0;
    for (const QString &kind : files) {
        FileLocationData file = fileWith(++fileId, 10);
        // A "local" file gets an online location as well, which is why two local files give 0x5
        // and not 0x4.
        if (kind != QLatin1String("offline"))
            file.addMediaSpaceLocation(onlineLocation(fileId, fileId, QStringLiteral("/media/f.mxf")));
        if (kind == QLatin1String("local"))
            file.setLocalFile(QFileInfo(m_localPath));
        // Video first, then audio, then data: all of them take part.
        if (fileId == 1)
            clip.videoEssence() << essenceIn<VideoEssenceData>(file);
        else if (fileId == 2)
            clip.audioEssence() << essenceIn<AudioEssenceData>(file);
        else
            clip.dataEssence() << essenceIn<DataEssenceData>(file);
    }
    if (files.size() == 3) // a second essence over the first file changes nothing
        clip.audioEssence() << essenceIn<AudioEssenceData>(clip.videoEssence().first().fileLocationData());
    for (const QString &setting : settings) {
        // The word "parent " ends in a space and is followed by the ID, so "parent 3" gives 3
        // after the first 7 characters are cut. A word that matches no branch fails the test, so a
        // misspelt row cannot pass unnoticed.
        if (setting == QLatin1String("proxy"))
            clip.setProxyFile(5, QStringLiteral("p.mp4"), Media::ProxyTypeStreaming);
        else if (setting == QLatin1String("proxy id only"))
            clip.setProxyFile(5, QString(), Media::ProxyTypeStreaming);
        else if (setting == QLatin1String("editing"))
            clip.setProxyFile(-1, QStringLiteral("e.mov"), Media::ProxyTypeEditing);
        else if (setting == QLatin1String("recording"))
            clip.setRecording(true);
        else if (setting == QLatin1String("queued"))
            clip.setQueuedProxy(true);
        else if (setting == QLatin1String("creating"))
            clip.setCreatingProxy(true);
        else if (setting.startsWith(QLatin1String("parent ")))
            clip.setParentClipID(setting.mid(7).toInt());
        else if (setting == QLatin1String("children"))
            clip.setChildClips({8, 9});
        else if (setting == QLatin1String("virtual parent"))
            clip.setVirtualParentClipID(10);
        else if (setting == QLatin1String("virtual children"))
            clip.setVirtualChildClips({11});
        else
            QFAIL(qPrintable(setting));
    }

    const ClipData::ClipStatus status = clip.status();
    QCOMPARE(status, expected);
    QCOMPARE(ClipData::statusToStringList(status), display);
    QCOMPARE(ClipData::statusToString(status), display.join(QStringLiteral(", ")));
    QCOMPARE(ClipData::statusToInternalStringList(status), internal);
}

// Runs the tests under a QCoreApplication, so no display is needed. The .moc file has to be
// included because the Q_OBJECT class is defined in this source file and not in a header.
QTEST_GUILESS_MAIN(TestClipData)
#include "tst_clipdata.moc"
