// GFCAM cards: recognition, the clip folders by prefix, the clip description from CLIPINF (codec
// table, drop frame, audio tracks), the PIC thumbnail that ImageMagick drew, device information and
// bad metadata.

#include "CardTrees.h"
#include "HostilePictures.h"
#include "MessageCapture.h"
#include "interchange/devices/DeviceType.h"
#include "interchange/devices/GFCAMStructure.h"
#include "media/encodings/VideoEncoding.h"
#include "util/images/UtilImage.h"

#include <QImage>
#include <QTemporaryDir>
#include <QtTest>

// Each test builds a small card in its own temporary directory with the CardTrees helpers, points
// a GFCAMStructure at it and compares what comes back. The tests of the clip description go
// through describe() or call clipData() on ABCD0001.MXF, whose prefix ABCD ties the video to its
// XML, proxy, audio and picture files. A MessageCapture collects warnings, because broken input is
// expected to give a reduced result together with a message. No card is shared between tests, so
// they can run singly and in any order.
class TestGFCAM : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test runs the private slots as tests and takes the rows for a slot from the one with the
    // same name plus _data, so the two have to be renamed together.
    void recognition_data();
    void recognition();
    void clipFiles();
    void assets();
    void encoding_data();
    void encoding();
    void audioTracks_data();
    void audioTracks();
    void startAndRate_data();
    void startAndRate();
    void thumbnailFromConvert();
    void thumbnailIsReadAsBmp_data();
    void thumbnailIsReadAsBmp();
    void deviceInfo();
    void badMetaData_data();
    void badMetaData();
    void json();

private:
    // It is kept out of the slots section, since Qt Test would otherwise try to run it as a test.
    static Media::FileDataResult describe(
        const CardTrees::GFCAMClip &clip, QStringList *warnings = nullptr, const QStringList &audio = {"A1", "A2"});
};

// Writes a card with one clip, reads the clip's description back and hands over the warnings if
// the caller wants them. The directory is removed on return, so callers may compare paths and
// values in the result but can't open the files it names.
Media::FileDataResult TestGFCAM::describe(
    const CardTrees::GFCAMClip &clip, QStringList *warnings, const QStringList &audio)
{
    QTemporaryDir dir;
    // QVERIFY can't stand here because it leaves the function without a value. A card that
    // couldn't be written gives an empty result instead, which the callers' checks on tracks or
    // frames then fail.
    if (!CardTrees::writeGFCAMClip(dir.path(), "ABCD", clip, audio))
        return Media::FileDataResult();
    const GFCAMStructure structure {QDir(dir.path())};
    // The capture starts after the structure is built, so only messages from clipData() are
    // counted.
    MessageCapture capture;
    Media::FileDataResult result = structure.clipData(QDir(dir.path()).filePath("BIN001/VIDEO/ABCD0001.MXF"));
    if (warnings)
        *warnings = capture.warnings();
    return result;
}

void TestGFCAM::recognition_data()
{
    // "type" is the structure chosen among the device types, while "media" is compared only when
    // GFCAM itself accepts the directory.
    QTest::addColumn<QStringList>("files");
    QTest::addColumn<QString>("type");
    QTest::addColumn<bool>("media");

    QTest::newRow("BIN001/VIDEO with a clip") << QStringList {"BIN001/VIDEO/ABCD0001.MXF"} << "GFCAMStructure" << true;
    QTest::newRow("lower-case mxf") << QStringList {"BIN001/VIDEO/ABCD0001.mxf"} << "GFCAMStructure" << true;
    // A VIDEO folder without an MXF isn't enough: if GFCAM gives a structure here it must report
    // no media files, and the choice among all types must fall to UnknownStructure.
    QTest::newRow("empty VIDEO: the unknown format wins")
        << QStringList {"BIN001/VIDEO/notes.txt"} << "UnknownStructure" << false;
    QTest::newRow("bin001 in lower case") << QStringList {"bin001/VIDEO/ABCD0001.MXF"} << "UnknownStructure" << false;
    QTest::newRow("no VIDEO") << QStringList {"BIN001/AUDIO/ABCD.MXF"} << "UnknownStructure" << false;
}

void TestGFCAM::recognition()
{
    QFETCH(QStringList, files);
    QFETCH(QString, type);
    QFETCH(bool, media);

    QTemporaryDir dir;
    QVERIFY(CardTrees::writeFiles(dir.path(), files));
    // GFCAM is asked directly first, apart from the other types. It may decline by returning null,
    // and then there is no root or media flag to compare.
    const StructurePtr own(GFCAMDeviceType::instance()->tryTypeForDir(QDir(dir.path())));
    if (own) {
        QCOMPARE(own->rootDir(), QDir(dir.path()));
        QCOMPARE(own->hasMediaFiles(), media);
    }
    // This goes through the general lookup, so it also covers how GFCAM ranks against the other
    // device types.
    QCOMPARE(DeviceType::structureForDir(QDir(dir.path()))->getTypeName(), type);
}

void TestGFCAM::clipFiles()
{
    QTemporaryDir dir;
    const QDir root(dir.path());
    // The mixed case of "A2" and "a1" is there for the order checked below.
    QVERIFY(CardTrees::writeGFCAMClip(dir.path(), "ABCD", {}, {"A2", "a1"}));
    // abcdA3 has the clip's prefix in the other case and must be found. ABCESKIP differs in the
    // fourth letter and must be left out.
    QVERIFY(CardTrees::writeFiles(dir.path(), {"BIN001/AUDIO/abcdA3.MXF", "BIN001/AUDIO/ABCESKIP.MXF"}));
    // A directory whose name starts with the prefix must not be taken for an audio file.
    QVERIFY(root.mkpath("BIN001/AUDIO/ABCDfolder"));
    const GFCAMStructure structure(root);
    const QString video = root.filePath("BIN001/VIDEO/ABCD0001.MXF");
    // The first four characters of the base name are the key: ABCD0001 gives ABCD, and from it
    // CLIPABCD.XML here and ABCDP.MP4 for the proxy.
    QCOMPARE(structure.metaDataFile(video), root.absoluteFilePath("BIN001/CLIPINF/CLIPABCD.XML"));
    QCOMPARE(structure.proxyFileForVideoFile(video), root.filePath("BIN001/PROXY/ABCDP.MP4"));
    // The order is part of the check, and it ignores case: a comparison by character code would
    // put ABCDA2 before ABCDa1. Audio tracks are later matched to files by position, so a changed
    // order would move tracks to other files.
    QCOMPARE(structure.audioFilesForVideoFile(video),
        QStringList({root.filePath("BIN001/AUDIO/ABCDa1.MXF"), root.filePath("BIN001/AUDIO/ABCDA2.MXF"),
            root.filePath("BIN001/AUDIO/abcdA3.MXF")}));
    QCOMPARE(structure.metaDataForVideoFile(video, "Title", QVariant::String).toString(), QStringLiteral("Interview"));

    // A short base name is its own prefix.
    QCOMPARE(GFCAMStructure::clipPrefix("/x/AB.MXF"), QStringLiteral("AB"));

    // Outside VIDEO in BIN001 there are no clip folders.
    MessageCapture capture;
    // This file is never created; the lookups work from the path alone. Its parent is OTHER
    // instead of VIDEO, which is what makes all three fail.
    const QString stray = root.filePath("BIN001/OTHER/ABCD0001.MXF");
    QVERIFY(structure.metaDataFile(stray).isNull());
    QVERIFY(structure.proxyFileForVideoFile(stray).isNull());
    QVERIFY(structure.audioFilesForVideoFile(stray).isEmpty());
    // The whole list is compared, so each lookup must warn exactly once, and the three calls above
    // must stay in this order.
    QCOMPARE(capture.warnings(),
        QStringList({"GFCAMStructure: didn't find clip info dir", "GFCAMStructure: didn't find proxy dir",
            "GFCAMStructure: didn't find audio dir"}));
}

void TestGFCAM::assets()
{
    QTemporaryDir dir;
    QVERIFY(CardTrees::writeGFCAMClip(dir.path(), "ABCD", {}));
    // EFGH0001 has no XML, proxy or audio of its own and must still be listed as a clip. ROOT.MXF
    // shows that the extension alone doesn't make a clip: the file has to be in VIDEO.
    QVERIFY(CardTrees::writeFiles(dir.path(), {"BIN001/VIDEO/EFGH0001.mxf", "BIN001/VIDEO/notes.txt", "ROOT.MXF"}));
    const StructurePtr structure = DeviceType::structureForDir(QDir(dir.path()));
    QCOMPARE(structure->getTypeName(), QStringLiteral("GFCAMStructure"));
    QStringList clips;
    int files = 0;
    for (const StructureAssetPtr &asset : structure->assets()) {
        if (auto *clip = dynamic_cast<SingleClipStructureAsset *>(asset.data())) {
            // The clip asset doesn't carry its audio files; they come as assets of their own and
            // are counted among the plain files below.
            QVERIFY(clip->audios().isEmpty());
            QCOMPARE(clip->containerType(), Util::FileType::mxfopatom());
            clips << QFileInfo(clip->video().absolutePath()).fileName();
        } else {
            ++files;
        }
    }
    // Sorting keeps the test independent of the order in which assets() lists the clips.
    clips.sort();
    QCOMPARE(clips, QStringList({"ABCD0001.MXF", "EFGH0001.mxf"}));
    // Two audio files, the proxy, the XML, the text file and the MXF at the root.
    QCOMPARE(files, 6);
}

void TestGFCAM::encoding_data()
{
    QTest::addColumn<QString>("codec");
    QTest::addColumn<QString>("bitrate");
    QTest::addColumn<QString>("size");
    QTest::addColumn<QString>("gop");
    QTest::addColumn<QString>("rate");
    QTest::addColumn<QString>("encoding"); // empty: null, with the warning

    using VE = Media::VideoEncoding;
    // Rows hold the internal name instead of the encoding, so an empty string can stand for "no
    // encoding" and a failed comparison prints something readable.
    auto name = [](const VE &encoding) { return encoding.internalName(); };
    QTest::newRow("25 720") << "MPEG-2"
                            << "25"
                            << "1280x720"
                            << ""
                            << "59.94p" << name(VE::xdcamHdExSpCbr720p());
    // At the same bit rate and size the letter at the end of the rate decides: 29.97p gives the
    // progressive encoding, 59.94i in the next row the interlaced one.
    QTest::newRow("25 1440 p") << "MPEG-2"
                               << "25"
                               << "1440x1080"
                               << ""
                               << "29.97p" << name(VE::xdcamHdExSpCbr1080p());
    QTest::newRow("25 1440 i") << "MPEG-2"
                               << "25"
                               << "1440x1080"
                               << ""
                               << "59.94i" << name(VE::xdcamHdExSpCbr1080i());
    QTest::newRow("35 1440 p") << "MPEG-2"
                               << "35"
                               << "1440x1080"
                               << ""
                               << "25p" << name(VE::xdcamHdHqVbr1080p());
    QTest::newRow("35 1440 i") << "MPEG-2"
                               << "35"
                               << "1440x1080"
                               << ""
                               << "50i" << name(VE::xdcamHdHqVbr1080i());
    // 35 and 1280x720 are both known values, but not together. The lookup must give null and not
    // fall back to a neighbouring row.
    QTest::newRow("35 720: no row") << "MPEG-2"
                                    << "35"
                                    << "1280x720"
                                    << ""
                                    << "59.94p"
                                    << "";
    QTest::newRow("50 720") << "MPEG-2"
                            << "50"
                            << "1280x720"
                            << ""
                            << "50p" << name(VE::xdcamHd422Cbr720p());
    QTest::newRow("50 1920 29.97p") << "MPEG-2"
                                    << "50"
                                    << "1920x1080"
                                    << ""
                                    << "29.97p" << name(VE::xdcamHd422Cbr1080p());
    QTest::newRow("50 1920 59.94i") << "MPEG-2"
                                    << "50"
                                    << "1920x1080"
                                    << ""
                                    << "59.94i" << name(VE::xdcamHd422Cbr1080i());
    // This rate has no letter at the end, and a missing letter must not be read as interlaced.
    QTest::newRow("50 1920 23.98 is progressive") << "MPEG-2"
                                                  << "50"
                                                  << "1920x1080"
                                                  << ""
                                                  << "23.98" << name(VE::xdcamHd422Cbr1080p());
    // At 100 the GOP text matters: I-ONLY finds an encoding and LONG-GOP, further down, finds
    // none. The lower bit rates find theirs with an empty GOP.
    QTest::newRow("100 I-ONLY 720") << "MPEG-2"
                                    << "100"
                                    << "1280x720"
                                    << "I-ONLY"
                                    << "59.94p" << name(VE::mpeg2422ICbr720p());
    QTest::newRow("100 I-ONLY p") << "MPEG-2"
                                  << "100"
                                  << "1920x1080"
                                  << "I-ONLY"
                                  << "25p" << name(VE::mpeg2422ICbr1080p());
    QTest::newRow("100 I-ONLY i") << "MPEG-2"
                                  << "100"
                                  << "1920x1080"
                                  << "I-ONLY"
                                  << "50i" << name(VE::mpeg2422ICbr1080i());
    QTest::newRow("100 long GOP") << "MPEG-2"
                                  << "100"
                                  << "1920x1080"
                                  << "LONG-GOP"
                                  << "25p"
                                  << "";
    // Without the "x" there is no height to look up, so the clip gets a null encoding and the
    // warning, just as for an unknown codec.
    QTest::newRow("size without x") << "MPEG-2"
                                    << "50"
                                    << "1920"
                                    << ""
                                    << "25p"
                                    << "";
    QTest::newRow("bit rate not a number") << "MPEG-2"
                                           << "fifty"
                                           << "1920x1080"
                                           << ""
                                           << "25p"
                                           << "";
    QTest::newRow("another codec") << "H.264"
                                   << "50"
                                   << "1920x1080"
                                   << ""
                                   << "25p"
                                   << "";
}

void TestGFCAM::encoding()
{
    QFETCH(QString, codec);
    QFETCH(QString, bitrate);
    QFETCH(QString, size);
    QFETCH(QString, gop);
    QFETCH(QString, rate);
    QFETCH(QString, encoding);

    CardTrees::GFCAMClip clip;
    clip.codec = codec;
    clip.bitrate = bitrate;
    clip.displaySize = size;
    clip.gop = gop;
    clip.frameRate = rate;
    QStringList warnings;
    const Media::FileDataResult result = describe(clip, &warnings);
    // An unsupported codec still leaves one video track. The check also has to come before
    // first(), which needs a list that isn't empty.
    QCOMPARE(result.videoTracks.size(), 1);
    const Media::VideoEncoding found = result.videoTracks.first().encoding();
    // Only the codec messages are counted, so other warnings from reading the clip don't disturb
    // the result.
    const QStringList codecWarnings = warnings.filter("GFCAM: unsupported codec string:");
    if (encoding.isEmpty()) {
        QVERIFY(found.isNull());
        QCOMPARE(codecWarnings.size(), 1);
        // The message has to carry the size from the XML, so a user's log shows which combination
        // wasn't known.
        QVERIFY(codecWarnings.first().contains(size));
    } else {
        QCOMPARE(found.internalName(), encoding);
        QVERIFY(codecWarnings.isEmpty());
    }
    // The name and length are the same for every row: an unknown codec must not cost the rest of
    // the description.
    QCOMPARE(result.clipName, Maybe<QString>(QStringLiteral("Interview")));
    QCOMPARE(result.frameCount, 300);
}

void TestGFCAM::audioTracks_data()
{
    QTest::addColumn<QString>("channels");
    QTest::addColumn<QString>("bits");
    QTest::addColumn<QStringList>("audioFiles");
    QTest::addColumn<QStringList>("trackFiles"); // file name of each track
    QTest::addColumn<QString>("encoding");
    QTest::addColumn<int>("sampleRate");

    // The channel count from the XML decides, not the files: A1 exists, yet there are no tracks.
    // The encoding and sample rate of this row are never compared, since the loop over the tracks
    // doesn't run.
    QTest::newRow("none") << "0"
                          << "24" << QStringList {"A1"} << QStringList {} << "" << 0;
    QTest::newRow("two over two files") << "2"
                                        << "24" << QStringList {"A1", "A2"} << QStringList {"ABCDA1.MXF", "ABCDA2.MXF"}
                                        << "pcm24" << 48000;
    // Tracks take the audio files in order. When those run out, the remaining tracks point at the
    // video file, here tracks three and four.
    QTest::newRow("four over two files") << "4"
                                         << "16" << QStringList {"A1", "A2"}
                                         << QStringList {"ABCDA1.MXF", "ABCDA2.MXF", "ABCD0001.MXF", "ABCD0001.MXF"}
                                         << "pcm16" << 48000;
    // The expected files for 64 tracks are the two audio files followed by 62 times the video
    // file. Both of the next rows use the list.
    QStringList many {"ABCDA1.MXF", "ABCDA2.MXF"};
    while (many.size() < 64)
        many << "ABCD0001.MXF";
    QTest::newRow("64 channels") << "64"
                                 << "24" << QStringList {"A1", "A2"} << many << "pcm24" << 48000;
    // The number still fits an int, so it reads as a real count and must be cut to 64 with a
    // warning. Taken as it stands, it would ask for two billion tracks. The row before shows that
    // exactly 64 passes without the warning.
    QTest::newRow("more than a card records: held to 64")
        << "2000000000"
        << "24" << QStringList {"A1", "A2"} << many << "pcm24" << 48000;
    // An unknown bit depth loses only the encoding; the track, its file and its sample rate stay.
    QTest::newRow("20-bit: unknown") << "1"
                                     << "20" << QStringList {"A1"} << QStringList {"ABCDA1.MXF"} << "unknown" << 48000;
}

void TestGFCAM::audioTracks()
{
    QFETCH(QString, channels);
    QFETCH(QString, bits);
    QFETCH(QStringList, audioFiles);
    QFETCH(QStringList, trackFiles);
    QFETCH(QString, encoding);
    QFETCH(int, sampleRate);

    CardTrees::GFCAMClip clip;
    clip.channels = channels;
    clip.bits = bits;
    QStringList warnings;
    const Media::FileDataResult result = describe(clip, &warnings, audioFiles);
    QCOMPARE(result.audioTracks.size(), trackFiles.size());
    for (int i = 0; i < trackFiles.size(); ++i) {
        const Media::AudioStreamInfo &track = result.audioTracks.at(i);
        QCOMPARE(track.containerPos().file().fileName(), trackFiles.at(i));
        // The index runs on over all tracks and doesn't start again for another file: with four
        // channels the first track in the video file has index 2.
        QCOMPARE(track.containerPos().streamIndex(), i);
        QCOMPARE(track.channelCount(), 2);
        QCOMPARE(track.sampleRate(), sampleRate);
        const Media::AudioEncoding expected = encoding == "pcm24" ? Media::AudioEncoding::pcm24LittleEndian()
            : encoding == "pcm16"                                 ? Media::AudioEncoding::pcm16LittleEndian()
                                                                  : Media::AudioEncoding::unknown();
        QCOMPARE(track.encoding(), expected);
    }
    QCOMPARE(warnings.filter("GFCAM: unsupported audio encoding string:").size(), encoding == "unknown" ? 1 : 0);
    // The limit is exclusive here: 64 gives no message, anything above gives one.
    QCOMPARE(warnings.filter("GFCAM: too many audio channels:").size(), channels.toInt() > 64 ? 1 : 0);
}

void TestGFCAM::startAndRate_data()
{
    QTest::addColumn<QString>("rate");
    QTest::addColumn<QString>("dropFrame");
    QTest::addColumn<QString>("start");
    QTest::addColumn<bool>("drop");
    QTest::addColumn<qint64>("startFrame");

    // One hour at 25 frames is 3600 * 25 = 90000, plus 10 frames makes 90010.
    QTest::newRow("25p") << "25p"
                         << "FALSE"
                         << "01:00:00:10" << false << qint64(90010);
    // Counted at 30 frames, 00:01:00:02 is 60 * 30 + 2 = 1802. Drop frame skips two numbers at the
    // start of this minute, which leaves 1800. If "TRUE" weren't recognised, the start would be
    // 1802.
    QTest::newRow("29.97 drop frame in capitals") << "29.97p"
                                                  << "TRUE"
                                                  << "00:01:00:02" << true << qint64(1800);
    // A time code with a missing part gives 0 and isn't read as far as it goes.
    QTest::newRow("start not four numbers") << "25p"
                                            << "FALSE"
                                            << "01:00:00" << false << qint64(0);
    // Without a rate the time code can't be turned into frames, so the start is 0 although the
    // text is well formed.
    QTest::newRow("unknown frame rate") << "31p"
                                        << "FALSE"
                                        << "01:00:00:00" << false << qint64(0);
}

void TestGFCAM::startAndRate()
{
    QFETCH(QString, rate);
    QFETCH(QString, dropFrame);
    QFETCH(QString, start);
    QFETCH(bool, drop);
    QFETCH(qint64, startFrame);

    CardTrees::GFCAMClip clip;
    clip.frameRate = rate;
    clip.dropFrame = dropFrame;
    clip.startTC = start;
    const Media::FileDataResult result = describe(clip);
    QCOMPARE(qint64(result.startFrame), startFrame);
    // A null rate has no drop flag worth comparing, so the "drop" column isn't used for this row.
    if (rate == "31p")
        QVERIFY(result.frameRate.isNull());
    else
        QCOMPARE(result.frameRate.isDropFrame(), drop);
}

void TestGFCAM::thumbnailFromConvert()
{
    QTemporaryDir dir;
    QVERIFY(CardTrees::writeGFCAMClip(dir.path(), "ABCD", {}));
    // A machine without ImageMagick skips the test instead of failing it. The BMP tests below make
    // their pictures without convert.
    if (!CardTrees::convertThumbnail(QDir(dir.path()).filePath("BIN001/PIC/ABCDTYPC.BMP")))
        QSKIP("ImageMagick's convert is not there");
    const GFCAMStructure structure {QDir(dir.path())};
    const QImage thumbnail = structure.clipData(QDir(dir.path()).filePath("BIN001/VIDEO/ABCD0001.MXF")).thumbnail;
    QCOMPARE(thumbnail.size(), QSize(64, 36));
    // convert drew a blue top-left quarter on red.
    QCOMPARE(QColor(thumbnail.pixel(5, 5)), QColor(Qt::blue));
    // In a 64x36 picture the blue quarter ends at column 31 and row 17. This pixel and the next
    // one sit on both sides of that corner, so a shift by a single pixel shows, and so does a
    // picture upside down or mirrored.
    QCOMPARE(QColor(thumbnail.pixel(31, 17)), QColor(Qt::blue));
    QCOMPARE(QColor(thumbnail.pixel(32, 18)), QColor(Qt::red));
    QCOMPARE(QColor(thumbnail.pixel(63, 0)), QColor(Qt::red));

    // Without the picture the thumbnail is null.
    QVERIFY(QFile::remove(QDir(dir.path()).filePath("BIN001/PIC/ABCDTYPC.BMP")));
    // The same structure object is asked again, so clipData() has to look at the disk on each
    // call; a remembered picture would fail here.
    QVERIFY(structure.clipData(QDir(dir.path()).filePath("BIN001/VIDEO/ABCD0001.MXF")).thumbnail.isNull());
}

// The camera writes its thumbnail as BMP: it is read as that only, through the bounds every
// outside picture has. Qt's own loader would take an SVG by its content whatever the file is
// called, and its SVG reader does what the document says.
void TestGFCAM::thumbnailIsReadAsBmp_data()
{
    QTest::addColumn<QByteArray>("picture");
    // A default QSize is -1 by -1 and so invalid, which sets it apart from any size a picture can
    // have.
    QTest::addColumn<QSize>("size"); // invalid: no thumbnail
    QTest::addColumn<QString>("warning");

    using HostilePictures::encoded;
    QTest::newRow("BMP") << encoded(QSize(6, 4), "BMP") << QSize(6, 4) << "";
    QTest::newRow("entity references") << HostilePictures::svgEntities(3000) << QSize() << "";
    QTest::newRow("a plain SVG") << HostilePictures::svgNested(1) << QSize() << "";
    // It comes from the same helper and has the same size as the BMP that is accepted, so only the
    // format can be the reason for refusing it.
    QTest::newRow("PNG") << encoded(QSize(6, 4), "PNG") << QSize() << "";
    // One pixel over the limit in width and one pixel high: it crosses the limit while staying a
    // small file. It is also the only row that expects a message from UtilImage; the other formats
    // give no thumbnail without one.
    QTest::newRow("a BMP wider than the caps")
        << encoded(QSize(UtilImage::MaximumSide + 1, 1), "BMP") << QSize() << "UtilImage::readImage: picture refused:";
}

void TestGFCAM::thumbnailIsReadAsBmp()
{
    QFETCH(QByteArray, picture);
    QFETCH(QSize, size);
    QFETCH(QString, warning);

    QTemporaryDir dir;
    QVERIFY(CardTrees::writeGFCAMClip(dir.path(), "ABCD", {}));
    // Every picture is stored under the name the camera uses, so the extension says nothing about
    // the content.
    QVERIFY(CardTrees::writeFile(dir.path(), "BIN001/PIC/ABCDTYPC.BMP", picture));
    const GFCAMStructure structure {QDir(dir.path())};
    MessageCapture capture;
    const Media::FileDataResult result = structure.clipData(QDir(dir.path()).filePath("BIN001/VIDEO/ABCD0001.MXF"));
    // Whatever happens to the picture, the clip itself must still be described.
    QCOMPARE(result.videoTracks.size(), 1);
    // A null QImage reports 0 by 0, not an invalid size, so it is mapped to the value the rows
    // use.
    QCOMPARE(result.thumbnail.isNull() ? QSize() : result.thumbnail.size(), size);
    // The pixel is compared only if there is a picture. Its red and blue values are far apart, so
    // swapped channels would show.
    if (size.isValid())
        QCOMPARE(result.thumbnail.pixelColor(3, 2), QColor(10, 20, 250));
    const QStringList pictureWarnings = capture.warnings().filter("UtilImage::");
    QCOMPARE(pictureWarnings.size(), warning.isEmpty() ? 0 : 1);
    if (!warning.isEmpty())
        QVERIFY2(pictureWarnings.first().startsWith(warning), qPrintable(pictureWarnings.first()));
}

void TestGFCAM::deviceInfo()
{
    QTemporaryDir dir;
    QVERIFY(CardTrees::writeGFCAMClip(dir.path(), "ABCD", {}));
    const GFCAMStructure structure {QDir(dir.path())};
    DeviceInfo info = structure.deviceInfo();
    QCOMPARE(info.name, QStringLiteral("GFCAM"));
    QCOMPARE(info.model, QStringLiteral("GFC-1000"));
    QCOMPARE(info.serial, QStringLiteral("SN0042"));

    // Model and serial come from a clip's XML, so they go with the file, while the name stays. The
    // same object is asked again and must not answer from memory.
    QVERIFY(QFile::remove(QDir(dir.path()).filePath("BIN001/CLIPINF/CLIPABCD.XML")));
    info = structure.deviceInfo();
    QCOMPARE(info.name, QStringLiteral("GFCAM"));
    QVERIFY(info.model.isEmpty());
    QVERIFY(info.serial.isEmpty());
}

void TestGFCAM::badMetaData_data()
{
    // The empty array is a marker for the test and is never written to the card.
    QTest::addColumn<QByteArray>("xml"); // empty: no file
    QTest::addColumn<QString>("warning");
    QTest::addColumn<bool>("described");
    QTest::addColumn<int>("frames");

    // What parsed before the fault is kept, so a cut file still describes its clip.
    const QByteArray whole = CardTrees::gfcamClipXml({});
    // The cut falls just before the audio element, so the video part and the 300 frames are read
    // but no tracks for sound.
    QTest::newRow("cut short") << whole.left(whole.indexOf("<Audio>"))
                               << "DeviceXML: couldn't parse clips xml file:" << true << 300;
    // A missing file and an unreadable one differ: without a file there is no video track at all,
    // while text that isn't XML gives a track with nothing known about it. The warning here is
    // only required to exist, its wording isn't fixed.
    QTest::newRow("missing") << QByteArray() << "" << false << 0;
    QTest::newRow("not XML") << QByteArray("ClipInfo") << "DeviceXML: couldn't parse clips xml file:" << true << 0;
}

void TestGFCAM::badMetaData()
{
    QFETCH(QByteArray, xml);
    QFETCH(QString, warning);
    QFETCH(bool, described);
    QFETCH(int, frames);

    QTemporaryDir dir;
    QVERIFY(CardTrees::writeGFCAMClip(dir.path(), "ABCD", {}));
    const QString info = QDir(dir.path()).filePath("BIN001/CLIPINF/CLIPABCD.XML");
    // Writing the empty array would leave an empty file, which is another case than no file, so
    // the XML is deleted.
    if (xml.isEmpty())
        QVERIFY(QFile::remove(info));
    else
        QVERIFY(CardTrees::writeFile(dir.path(), "BIN001/CLIPINF/CLIPABCD.XML", xml));
    const GFCAMStructure structure {QDir(dir.path())};
    MessageCapture capture;
    const Media::FileDataResult result = structure.clipData(QDir(dir.path()).filePath("BIN001/VIDEO/ABCD0001.MXF"));
    // Every row must produce some warning; the particular text is looked for only where the row
    // names one.
    QVERIFY(!capture.warnings().isEmpty());
    if (!warning.isEmpty())
        QVERIFY(!capture.warnings().filter(warning).isEmpty());
    QCOMPARE(!result.videoTracks.isEmpty(), described);
    if (described) {
        // The missing elements read as empty: no audio, a null encoding.
        QCOMPARE(result.frameCount, frames);
        QVERIFY(result.audioTracks.isEmpty());
        // Frames and encoding stand or fall together in these rows: the cut file keeps both, the
        // text without XML has neither.
        QCOMPARE(result.videoTracks.first().encoding().isNull(), frames == 0);
    }
    // The card's own description of itself survives the broken clip file.
    QCOMPARE(structure.deviceInfo().name, QStringLiteral("GFCAM"));
}

void TestGFCAM::json()
{
    QTemporaryDir dir;
    QVERIFY(CardTrees::writeGFCAMClip(dir.path(), "ABCD", {}));
    const GFCAMStructure structure {QDir(dir.path())};
    const QVariant json = structure.toJSON();
    // The device type is found from the JSON alone, as nothing else is passed in.
    const StructurePtr restored = DeviceType::structureForJSON(json);
    QVERIFY(restored);
    QCOMPARE(restored->getTypeName(), QStringLiteral("GFCAMStructure"));
    // Writing the restored structure again must give the same JSON, so nothing is lost or added on
    // the way.
    QCOMPARE(restored->toJSON(), json);
    // The model is read from the clip's XML, so this shows that the restored structure finds the
    // card again. The temporary directory has to live until here.
    QCOMPARE(restored->deviceInfo().model, QStringLiteral("GFC-1000"));
}

// The guiless main creates no GUI application, so the tests run without a display. QImage works
// without one; a QPixmap would not.
QTEST_GUILESS_MAIN(TestGFCAM)
#include "tst_gfcam.moc"
