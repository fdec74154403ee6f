/*
 * Checks how ClipData is written as JSON and read back. Most cases build a clip with the helpers
 * in the anonymous namespace, call toJSON with some flags, and then inspect the map or read it
 * into a second clip. The asset, metadata and essence records supply their own parts of that map,
 * so many cases look at what the clip adds around them: a file shared between essences, proxy
 * keys, status flags, mob IDs and display texts. A slot ending in _data fills the table whose rows
 * Qt Test feeds, one at a time, to the slot named without that ending. No state passes from one
 * slot to the next.
 */
#include "records/assets/ClipData.h"

#include "GoldenJson.h"
#include "MessageCapture.h"
#include "util/json/JSON.h"

#include <QTest>

using namespace Qorm;

namespace {

// fullClip stores this name and roundTrip expects exactly the same text back.
const QString proxyName = QStringLiteral("0123456789abcdef0123456789abcdef.mp4");
const Media::FrameRate pal(25, 1, false);

// Only the two IDs and the path vary, so locations made here differ in nothing but what the caller
// passes.
LocationData online(int fileId, int id, const QString &path)
{
    return LocationData(fileId, id, QStringLiteral("News"),
        QUuid(QStringLiteral("{00000000-0000-0000-0000-0000000000cc}")), QString(), path, false, QDateTime(),
        QVariant());
}

// Every file made here carries the same hash, whatever its ID. Files 5 and 6 of a full clip are
// therefore told apart by ID, size and path, never by hash. The one location gets ten times the
// file ID as its own ID, for example 50 for file 5.
FileLocationData mxfFile(int id, long long size, const QString &path)
{
    // The date is fixed and in UTC, so the value does not depend on when or where the tests run.
    FileData file(Util::FileType::fromSuffix(QStringLiteral("mxf")), size, "2:0123456789abcdef0123456789abcdef",
        QDateTime(), QDateTime(QDate(2026, 3, 1), QTime(10, 0), Qt::UTC), false);
    // Set before the location record is built from the file, so that the record carries the ID.
    file.setFileID(id);
    FileLocationData location(file);
    location.addMediaSpaceLocation(online(id, id * 10, path));
    return location;
}

// Works for any essence type that has a default constructor and these setters, which is how video,
// audio and data essences come from one helper. The clip ID is fixed at 34 to match fullClip, and
// clips that never set their own ID get essences with 34 as well.
template<typename Essence>
Essence essenceIn(const FileLocationData &file, int essenceId, int channel)
{
    Essence essence;
    essence.setEssenceID(essenceId);
    essence.setFileLocationData(file);
    essence.setClipID(34);
    essence.setChannel(unsigned(channel));
    essence.setTrack(1);
    return essence;
}

AudioEssenceData audioIn(const FileLocationData &file, int essenceId, int channel)
{
    AudioEssenceData audio = essenceIn<AudioEssenceData>(file, essenceId, channel);
    audio.setBitDepth(24);
    audio.setSampleRate(48000);
    audio.setCompression(QStringLiteral("pcm24le"));
    return audio;
}

// A clip with every part: a video and an audio essence and a data essence over one file, a
// second audio essence in a file of its own, proxies, links and mob IDs.
ClipData fullClip()
{
    const FileLocationData file5 = mxfFile(5, 4096, QStringLiteral("/media/news/take1.mxf"));
    const FileLocationData file6 = mxfFile(6, 1024, QStringLiteral("/media/news/take1_a2.mxf"));

    ClipData clip;
    clip.setClipID(34);
    clip.assetData().setAssetID(12);
    clip.assetData().setClipID(34);
    clip.assetData().setComments(QStringLiteral("Interview"));
    VideoEssenceData video = essenceIn<VideoEssenceData>(file5, 1, 1);
    video.setEncodingAndSize(Media::VideoEncoding::dv25PalPro());
    video.setFrameRate(pal);
    video.setTimecodeStart(Media::Timecode(10, 0, 0, 0, pal));
    // Ten seconds after the start, which is 250 frames at 25 frames per second.
    video.setTimecodeEnd(Media::Timecode(10, 0, 10, 0, pal));
    clip.setVideoEssence({video});
    clip.setAudioEssence({audioIn(file5, 2, 1), audioIn(file6, 3, 2)});
    clip.setDataEssence({essenceIn<DataEssenceData>(file5, 4, 1)});
    clip.metaData().setClipName(QStringLiteral("Take 1"));
    clip.capture().setProject(QStringLiteral("News"));
    clip.setProxyFile(8, proxyName, Media::ProxyTypeStreaming);
    // This shows up in the JSON because the streaming proxy set just before has a name. proxyKeys
    // covers the case without a name, where the key is left out.
    clip.setProxyHasIndexFile(true);
    clip.setAafFile(QStringLiteral("fedcba9876543210fedcba9876543210.aaf"));
    clip.setParentClipID(2);
    clip.setChildClips({40, 41});
    clip.setVirtualChildClips({50});
    clip.setHasIndexFile(true);
    clip.setQueuedProxy(true);
    // The tape ID and the data tracks are left empty on purpose of coverage: mobIds shows that
    // empty parts get no key, so a full clip has both kinds.
    clip.setMobIDs(QStringLiteral("master-mob"), QString(), {QStringLiteral("v1")}, {},
        {QStringLiteral("a1"), QStringLiteral("a2")});
    return clip;
}

// Sends the value through real JSON text, so a reader gets only what survives as text and not the
// C++ types toJSON put into the map. If the top level is not an object, toMap gives an empty map.
QVariantMap throughJSONText(const QVariant &json)
{
    return JSON::JSONToVariant(JSON::VariantToJSON(json)).toMap();
}

} // namespace

// Qt Test finds the private slots through the meta-object and runs them without any registration,
// so a helper that is not a test must not be declared among them.
class TestClipDataJson : public QObject
{
    Q_OBJECT

private slots:
    void forms_data();
    void forms();
    void flagsPassedOn();
    void sharedFilesWrittenOnceAndSharedOnReading();
    void essencesWithoutFileIdShareNothing();
    void proxyKeys();
    void flags();
    void mobIds_data();
    void mobIds();
    void displayVideo_data();
    void displayVideo();
    void displayAudio_data();
    void displayAudio();
    void essenceListsReplacedOnlyWhenPresent();
    void roundTrip();
    void readingPassesTheAssetsResultOn();
};

// The flag is cast to int because Qt Test checks each streamed value against the type of its
// column, and an enum would not match.
void TestClipDataJson::forms_data()
{
    QTest::addColumn<bool>("empty");
    QTest::addColumn<int>("flags");
    QTest::addColumn<QString>("fixture");

    QTest::newRow("new") << true << 0 << "clip-new.json";
    QTest::newRow("full") << false << 0 << "clip-full.json";
    // Only the held records filter by marks; the clip's own keys are all written.
    QTest::newRow("dirty-only") << false << int(SystemData::DirtyOnly) << "clip-dirty.json";
    QTest::newRow("display") << false << int(SystemData::DisplayText) << "clip-display.json";
}

void TestClipDataJson::forms()
{
    QFETCH(bool, empty);
    QFETCH(int, flags);
    QFETCH(QString, fixture);

    MessageCapture capture;
    ClipData clip = empty ? ClipData() : fullClip();
    // The marks are cleared first and the comments changed afterwards, so the change is still
    // marked when the dirty-only row is written. The new text also differs from the "Interview"
    // that fullClip sets. The change is made in the "new" row too, so that clip is not wholly
    // empty when it is compared.
    clip.clearDirty();
    clip.assetData().setComments(QStringLiteral("Interview, edited"));
    QCOMPARE_GOLDEN(clip.toJSON(flags), "records/assets/golden/" + fixture);
}

// Tells the clip's own keys from those of the records it holds. NoAsset removes the asset and
// leaves the metadata whole, while DirtyOnly thins out the metadata but leaves the clip's
// status_text in place.
void TestClipDataJson::flagsPassedOn()
{
    ClipData clip;
    const QVariantMap noAsset = clip.toJSON(SystemData::NoAsset).toMap();
    QVERIFY(!noAsset.contains(QStringLiteral("asset")));
    QVERIFY(noAsset.value(QStringLiteral("metadata")).toMap().contains(QStringLiteral("timecode_start")));

    // The three metadata keys below must be missing even when the clip has a video essence, so one
    // is added before writing again.
    clip.setVideoEssence({VideoEssenceData()});
    const QVariantMap dirtyOnly = clip.toJSON(SystemData::DirtyOnly).toMap();
    const QVariantMap metaData = dirtyOnly.value(QStringLiteral("metadata")).toMap();
    QVERIFY(!metaData.contains(QStringLiteral("timecode_start")));
    QVERIFY(!metaData.contains(QStringLiteral("timecode_end")));
    QVERIFY(!metaData.contains(QStringLiteral("modified")));
    QVERIFY(dirtyOnly.contains(QStringLiteral("status_text")));

    // A caller's NoFile reaches every essence.
    const ClipData full = fullClip();
    const QVariantMap noFile = full.toJSON(SystemData::NoFile).toMap();
    // fullClip has one video, two audio and one data essence, so the inner check runs four times.
    // The key serves as the failure message, to show which list was wrong.
    for (const QString &key : {QStringLiteral("video"), QStringLiteral("audio"), QStringLiteral("data")}) {
        for (const QVariant &essence : noFile.value(key).toList())
            QVERIFY2(!essence.toMap().contains(QStringLiteral("file")), qPrintable(key));
    }
}

// Essences are written in the order video, audio, data, and the first one on a file carries it.
// Here the video essence writes file 12, the first audio essence and the data essence leave it
// out, and the second audio essence writes file 13. On reading, the essences without a file get it
// back by matching the file ID.
void TestClipDataJson::sharedFilesWrittenOnceAndSharedOnReading()
{
    // Three essences on file 12 (two online locations and a backup), one on file 13.
    FileLocationData file12 = mxfFile(12, 5000, QStringLiteral("/media/a/clip.mxf"));
    // mxfFile already added location 120, so file 12 now has two online locations.
    file12.addMediaSpaceLocation(online(12, 121, QStringLiteral("/media/b/clip.mxf")));
    file12.setBackupLocations(
        {BackupLocationData(DiskBackup, QStringLiteral("tag"), QString(), 12, 7, QDateTime(), {})});
    const FileLocationData file13 = mxfFile(13, 700, QStringLiteral("/media/a/clip_a2.mxf"));

    ClipData clip;
    clip.setVideoEssence({essenceIn<VideoEssenceData>(file12, 1, 1)});
    clip.setAudioEssence({audioIn(file12, 2, 1), audioIn(file13, 3, 2)});
    clip.setDataEssence({essenceIn<DataEssenceData>(file12, 4, 1)});

    const QVariantMap map = throughJSONText(clip.toJSON(0));
    // A missing key or index gives an empty map instead of a crash, so each positive check below
    // also proves that the essence was written.
    const auto essenceMap
        = [&map](const char *key, int index) { return map.value(QLatin1String(key)).toList().value(index).toMap(); };
    QVERIFY(essenceMap("video", 0).contains(QStringLiteral("file")));
    QVERIFY(!essenceMap("audio", 0).contains(QStringLiteral("file")));
    QVERIFY(essenceMap("audio", 1).contains(QStringLiteral("file")));
    QVERIFY(!essenceMap("data", 0).contains(QStringLiteral("file")));
    // File 13 is written as well but has no backups. A count of one therefore needs two things:
    // file 12 goes out once, and a file without backups leaves the key out.
    QCOMPARE(JSON::VariantToJSON(map).count("\"backup_locations\""), 1);

    ClipData read;
    QVERIFY(read.fromJSON(map));
    // A failing QCOMPARE returns only from this lambda. The test is still recorded as failed, but
    // the statements after the call go on running.
    const auto expectFile12 = [](const EssenceData &essence) {
        QCOMPARE(essence.fileID(), 12);
        QCOMPARE(essence.fileData().fileID(), 12);
        QCOMPARE(essence.fileData().fileSize(), 5000LL);
        QCOMPARE(essence.fileLocationData().mediaSpaceLocations().size(), 2);
        QCOMPARE(essence.fileLocationData().backupLocations().size(), 1);
    };
    expectFile12(read.videoEssence().at(0));
    expectFile12(read.audioEssence().at(0));
    expectFile12(read.dataEssence().at(0));
    QCOMPARE(read.audioEssence().at(1).fileData().fileID(), 13);
    QCOMPARE(read.audioEssence().at(1).fileLocationData().mediaSpaceLocations().size(), 1);
    // A set of distinct IDs: three of the four essences name file 12, which appears once.
    QCOMPARE(read.fileIDs(), (QSet<int> {12, 13}));
    // 5000 for file 12 plus 700 for file 13. File 12 is counted once, although three essences use
    // it; counted per essence the sum would be 15700.
    QCOMPARE(read.clipSize(), 5700LL);
    // Two locations of file 12 and one of file 13, again counted per file and not per essence.
    QCOMPARE(read.allFilesOnlineMediaSpaceLocations().size(), 3);
    QCOMPARE(read.allFilesBackupLocations().size(), 1);
    // Written again, the file still goes once.
    QCOMPARE(JSON::VariantToJSON(read.toJSON(0)), JSON::VariantToJSON(clip.toJSON(0)));
}

// An ID of -1 means no ID and must not act as a shared one. Otherwise all unsaved files would
// count as the same file, and on reading an essence could be given a file that belongs to another.
void TestClipDataJson::essencesWithoutFileIdShareNothing()
{
    // Files without a database row yet, told apart by their hashes only.
    FileData file(Util::FileType(), 10, "2:0123456789abcdef0123456789abcdef", QDateTime(), QDateTime(), false);
    ClipData clip;
    VideoEssenceData a;
    a.setFileLocationData(FileLocationData(file));
    // The copy has the same file record and hash as the first essence, and still both must write
    // the file in full.
    VideoEssenceData b = a;
    clip.setVideoEssence({a, b});
    QCOMPARE(a.fileID(), -1);

    const QVariantMap map = throughJSONText(clip.toJSON(0));
    for (const QVariant &essence : map.value(QStringLiteral("video")).toList())
        QVERIFY(essence.toMap().contains(QStringLiteral("file")));

    // Builds the input that could tempt a reader to share by ID: two essences without a file ID,
    // of which only the first has a file. toList and toMap return copies, so the changed essence
    // and list have to be put back at each level.
    QVariantMap withoutSecondFile = map;
    QVariantList videos = map.value(QStringLiteral("video")).toList();
    QVariantMap second = videos[1].toMap();
    second.remove(QStringLiteral("file"));
    videos[1] = second;
    withoutSecondFile.insert(QStringLiteral("video"), videos);
    ClipData read;
    read.fromJSON(withoutSecondFile);
    QCOMPARE(read.videoEssence().size(), 2);
    QCOMPARE(read.videoEssence().at(0).fileData().hash(), file.hash());
    // The second essence stays without a file; the one read with its neighbour is not handed on to
    // it.
    QVERIFY(read.videoEssence().at(1).fileData().hash().isEmpty());
}

// The first half writes a streaming proxy that has an ID but no name: the ID goes out alone, and
// the name, path and index keys are left out. The second half reads an empty map into a full clip,
// which resets the clip's own fields because an absent key counts as no value.
void TestClipDataJson::proxyKeys()
{
    ClipData clip;
    clip.setProxyFile(5, QString(), Media::ProxyTypeStreaming);
    clip.setProxyFile(6, QStringLiteral("editing.mov"), Media::ProxyTypeEditing);
    clip.setProxyHasIndexFile(true);
    const QVariantMap map = clip.toJSON(0).toMap();
    // The streaming proxy's 5 is written, not the editing proxy's 6, although that one was set
    // later and has a name.
    QCOMPARE(map.value(QStringLiteral("proxy_id")).toInt(), 5);
    QVERIFY(!map.contains(QStringLiteral("proxy_filename")));
    QVERIFY(!map.contains(QStringLiteral("proxy_path")));
    QVERIFY(!map.contains(QStringLiteral("proxy_has_index_file")));

    ClipData read = fullClip();
    read.setProxyFile(6, QStringLiteral("editing.mov"), Media::ProxyTypeEditing);
    read.fromJSON(QVariantMap());
    QCOMPARE(read.proxyFiles().size(), 2); // the editing proxy is not exchanged
    // The streaming entry itself stays in place after reading. Only its content is reset, from ID
    // 8 to -1 and to an empty name.
    QVERIFY(read.proxyFiles().contains(Media::ProxyTypeStreaming));
    QCOMPARE(read.proxyFileID(Media::ProxyTypeStreaming), -1);
    QVERIFY(read.proxyFileName(Media::ProxyTypeStreaming).isEmpty());
    QVERIFY(read.aafFile().isEmpty());
    QCOMPARE(read.parentClipID(), -1);
    QVERIFY(read.childClips().isEmpty());
    QVERIFY(read.virtualChildClips().isEmpty());
}

// For reading, an absent flag and a false one mean the same: queued_proxy is given as false, the
// two index flags are simply missing, and all three end up off. For writing, a flag that is off
// gets no key at all.
void TestClipDataJson::flags()
{
    ClipData clip = fullClip();
    clip.fromJSON(QVariantMap {{QStringLiteral("queued_proxy"), false}});
    QVERIFY(!(clip.status() & ClipData::ClipQueuedProxy));
    QVERIFY(!clip.hasIndexFile());
    QVERIFY(!clip.proxyHasIndexFile());
    QVERIFY(!clip.toJSON(0).toMap().contains(QStringLiteral("queued_proxy")));

    clip.fromJSON(QVariantMap {{QStringLiteral("creating_proxy"), true}, {QStringLiteral("is_recording"), true},
        {QStringLiteral("has_index_file"), true}, {QStringLiteral("child_clip_ids"), QVariantList {3, "x"}}});
    const QVariantMap map = clip.toJSON(0).toMap();
    QCOMPARE(map.value(QStringLiteral("creating_proxy")), QVariant(true));
    QCOMPARE(map.value(QStringLiteral("is_recording")), QVariant(true));
    QCOMPARE(map.value(QStringLiteral("has_index_file")), QVariant(true));
    // "x" is not a number and turns into 0 instead of being dropped, so the list keeps its length.
    QCOMPARE(clip.childClips(), (QList<int> {3, 0}));
}

// An empty expected map stands for a clip whose JSON has no mob_ids key at all. In the other rows
// only the parts that are not empty get a key.
void TestClipDataJson::mobIds_data()
{
    QTest::addColumn<QString>("master");
    QTest::addColumn<QString>("tape");
    QTest::addColumn<QStringList>("video");
    QTest::addColumn<QStringList>("data");
    QTest::addColumn<QStringList>("audio");
    QTest::addColumn<QVariantMap>("expected");

    const QStringList none;
    QTest::newRow("none") << ""
                          << "" << none << none << none << QVariantMap();
    QTest::newRow("master only") << "m"
                                 << "" << none << none << none
                                 << QVariantMap {{QStringLiteral("master"), QStringLiteral("m")}};
    QTest::newRow("tape and tracks") << ""
                                     << "t" << QStringList {"v1"} << QStringList {"d1"} << QStringList {"a1", "a2"}
                                     << QVariantMap {{QStringLiteral("tape"), QStringLiteral("t")},
                                            {QStringLiteral("video_tracks"), QStringList {"v1"}},
                                            {QStringLiteral("data_tracks"), QStringList {"d1"}},
                                            {QStringLiteral("audio_tracks"), QStringList {"a1", "a2"}}};
    // Clips are sent in full form: track mob IDs left out here would be lost on the server.
    QTest::newRow("track mob IDs only") << ""
                                        << "" << none << none << QStringList {"a1"}
                                        << QVariantMap {{QStringLiteral("audio_tracks"), QStringList {"a1"}}};
}

void TestClipDataJson::mobIds()
{
    QFETCH(QString, master);
    QFETCH(QString, tape);
    QFETCH(QStringList, video);
    QFETCH(QStringList, data);
    QFETCH(QStringList, audio);
    QFETCH(QVariantMap, expected);

    ClipData clip;
    clip.setMobIDs(master, tape, video, data, audio);
    const QVariantMap map = throughJSONText(clip.toJSON(0));
    QCOMPARE(map.contains(QStringLiteral("mob_ids")), !expected.isEmpty());
    if (!expected.isEmpty())
        QCOMPARE_JSON(map.value(QStringLiteral("mob_ids")), QJsonValue::fromVariant(expected));

    // Read back into a clip holding other mob IDs: what was written comes back, the rest goes.
    ClipData read;
    // All five parts are filled, so any part that reading failed to clear would show up as "old"
    // in the comparison.
    read.setMobIDs(QStringLiteral("old"), QStringLiteral("old"), {QStringLiteral("old")}, {QStringLiteral("old")},
        {QStringLiteral("old")});
    read.fromJSON(map);
    QCOMPARE(JSON::VariantToJSON(read.toJSON(0).toMap().value(QStringLiteral("mob_ids"))),
        JSON::VariantToJSON(clip.toJSON(0).toMap().value(QStringLiteral("mob_ids"))));
}

// Sizes of -1 and ratios of 0 tell displayVideo not to call the setter, so the essence keeps its
// defaults.
void TestClipDataJson::displayVideo_data()
{
    QTest::addColumn<int>("width");
    QTest::addColumn<int>("height");
    QTest::addColumn<int>("ratioNumerator");
    QTest::addColumn<int>("ratioDenominator");
    QTest::addColumn<QString>("aspectRatio");
    QTest::addColumn<QString>("size");

    // The ratio is the frame size in lowest terms: 1920 and 1080 divided by 120 give 16 and 9.
    QTest::newRow("ratio from the frame size") << 1920 << 1080 << 0 << 0 << "16:9"
                                               << "1920 x 1080";
    // A ratio set on the essence wins over the one worked out from the frame size, which would be
    // 16:9.
    QTest::newRow("display aspect ratio") << 1920 << 1080 << 4 << 3 << "4:3"
                                          << "1920 x 1080";
    // Without a size and a ratio the ratio key is left out, but the size is still written, with
    // the default of -1 on both sides.
    QTest::newRow("neither") << -1 << -1 << 0 << 0 << ""
                             << "-1 x -1";
}

void TestClipDataJson::displayVideo()
{
    QFETCH(int, width);
    QFETCH(int, height);
    QFETCH(int, ratioNumerator);
    QFETCH(int, ratioDenominator);
    QFETCH(QString, aspectRatio);
    QFETCH(QString, size);

    VideoEssenceData video;
    if (width > 0)
        video.setFrameSize(Media::FrameSize(width, height));
    if (ratioNumerator > 0)
        video.setDisplayAspectRatio(Media::AspectRatio(ratioNumerator, ratioDenominator, Media::AspectRatio::Display));
    video.setFrameRate(pal);
    video.setTimecodeStart(Media::Timecode(10, 0, 0, 0, pal));
    ClipData clip;
    clip.setVideoEssence({video});

    const QVariantMap map = clip.toJSON(SystemData::DisplayText).toMap();
    // Checked apart from the value, because toString gives an empty string for a missing key just
    // as it does for an empty text.
    QCOMPARE(map.contains(QStringLiteral("display_aspect_ratio")), !aspectRatio.isEmpty());
    QCOMPARE(map.value(QStringLiteral("display_aspect_ratio")).toString(), aspectRatio);
    QCOMPARE(map.value(QStringLiteral("display_video_size")).toString(), size);
    QCOMPARE(map.value(QStringLiteral("display_frame_rate")).toString(), QStringLiteral("25 fps"));
    QVERIFY(!map.contains(QStringLiteral("display_audio")));
    // Without the DisplayText flag the ratio is not written, whatever the essence holds.
    QVERIFY(!clip.toJSON(0).toMap().contains(QStringLiteral("display_aspect_ratio")));
}

// Channels 1 to 3 share one format, so they are joined into the single text "A1-A3" with the
// format named once.
void TestClipDataJson::displayAudio_data()
{
    QTest::addColumn<int>("essences");
    QTest::addColumn<QString>("expected");

    QTest::newRow("one") << 1 << "A1, 24 bit, PCM, 48.000 kHz";
    QTest::newRow("three") << 3 << "A1-A3, 24 bit, PCM, 48.000 kHz";
    QTest::newRow("none") << 0 << "";
}

void TestClipDataJson::displayAudio()
{
    QFETCH(int, essences);
    QFETCH(QString, expected);

    ClipData clip;
    // Adds channels 1 up to the row's number through the list reference that audioEssence returns.
    // With 0 the loop does not run and the clip has no audio.
    for (int channel = 1; channel <= essences; ++channel)
        clip.audioEssence() << AudioEssenceData(1, channel, 24, 48000, QStringLiteral("pcm24le"));
    const QVariantMap map = clip.toJSON(SystemData::DisplayText).toMap();
    QCOMPARE(map.contains(QStringLiteral("display_audio")), essences > 0);
    QCOMPARE(map.value(QStringLiteral("display_audio")).toString(), expected);
    // Always there, also without any essence.
    QCOMPARE(map.value(QStringLiteral("display_filesize")).toString(), QStringLiteral("0.00 B"));
    QVERIFY(map.contains(QStringLiteral("display_name")));
    QCOMPARE(map.value(QStringLiteral("display_filetype")).toString(), QString());
    QVERIFY(!map.contains(QStringLiteral("display_video_size")));
}

// Unlike the clip's other fields, an essence list is kept when its key is absent. A key with a
// value that is not a list counts as present and empties the list, as the video check shows.
void TestClipDataJson::essenceListsReplacedOnlyWhenPresent()
{
    ClipData clip = fullClip();
    clip.fromJSON(QVariantMap {{QStringLiteral("video"), QStringLiteral("not a list")}});
    QVERIFY(clip.videoEssence().isEmpty());
    QCOMPARE(clip.audioEssence().size(), 2);
    QCOMPARE(clip.dataEssence().size(), 1);
    // Kept essences still take a file read with another essence.
    FileLocationData file5 = clip.audioEssence().first().fileLocationData();
    // Leaves the second audio essence with a file ID of 5 and no file behind it. The ID is set
    // after the empty record, so it is the last word on which file the essence names.
    clip.audioEssence()[1].setFileLocationData(FileLocationData());
    clip.audioEssence()[1].setFileID(5);
    // Only the data list is replaced. The new data essence brings file 5 along, and the kept audio
    // essence that names the same ID must receive it too.
    clip.fromJSON(
        QVariantMap {{QStringLiteral("data"), QVariantList {essenceIn<DataEssenceData>(file5, 9, 1).toJSON(0)}}});
    QCOMPARE(clip.audioEssence().at(1).fileData().fileID(), 5);
}

// Equal texts cannot reveal a value that is lost in both writings, so some values are also checked
// through their getters.
void TestClipDataJson::roundTrip()
{
    const ClipData clip = fullClip();
    ClipData read;
    QVERIFY(read.fromJSON(throughJSONText(clip.toJSON(0))));
    QCOMPARE(JSON::VariantToJSON(read.toJSON(0)), JSON::VariantToJSON(clip.toJSON(0)));
    QCOMPARE(read.clipID(), 34);
    QCOMPARE(read.proxyFileName(Media::ProxyTypeStreaming), proxyName);
    QCOMPARE(read.status(), clip.status());
    // Nothing of the clip's own is marked; the held records mark what they read.
    QVERIFY(!read.SystemData::dirty().size());
}

// The asset is given a custom field declared as a date whose text is no date, so reading the asset
// fails. The clip must return that failure, yet go on to read everything else.
void TestClipDataJson::readingPassesTheAssetsResultOn()
{
    QVariantMap map = throughJSONText(fullClip().toJSON(0));
    QVariantMap asset = map.value(QStringLiteral("asset")).toMap();
    // The two maps belong together: "shot" is the key of the value in one and of its type in the
    // other.
    asset.insert(QStringLiteral("custom"), QVariantMap {{QStringLiteral("shot"), QStringLiteral("March")}});
    asset.insert(QStringLiteral("customtypes"), QVariantMap {{QStringLiteral("shot"), QStringLiteral("QDate")}});
    map.insert(QStringLiteral("asset"), asset);

    MessageCapture capture;
    ClipData read;
    QVERIFY(!read.fromJSON(map));
    // Everything else is read all the same.
    QCOMPARE(read.clipID(), 34);
    QCOMPARE(read.videoEssence().size(), 1);
    QCOMPARE(read.audioEssence().size(), 2);
    QCOMPARE(read.metaData().clipName(), QStringLiteral("Take 1"));
    QCOMPARE(read.assetData().comments(), QStringLiteral("Interview"));
}

// Runs on a QCoreApplication, so no display is needed. The .moc include has to follow because the
// Q_OBJECT class is defined in this source file and not in a header.
QTEST_GUILESS_MAIN(TestClipDataJson)
#include "tst_clipdatajson.moc"
