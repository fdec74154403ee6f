// XDCAM discs and cards, Sony FS5 cards, and their clip metadata: detection, the device information from the disc
// files, the metadata, proxy, planning and thumbnail files of a clip, and the clip data read from
// the clip XML (encodings, LTC half steps, audio, frame sizes).

#include "CardTrees.h"
#include "HostilePictures.h"
#include "MessageCapture.h"
#include "interchange/devices/Device.h"
#include "interchange/devices/DeviceType.h"
#include "interchange/devices/XDCamStructure.h"
#include "interchange/devices/XDCamXml.h"
#include "media/core/Timecode.h"
#include "media/encodings/VideoEncoding.h"
#include "util/images/UtilImage.h"

#include <QImage>
#include <QTemporaryDir>
#include <QtTest>

using CardTrees::XDCamClip;

namespace {

// Builds the structure directly on the root, so tests that use it bypass the detection in
// DeviceType. The returned pointer owns the structure; most callers use it as a temporary, so each
// such call starts from a new structure and reads the card as it is on disk at that moment.
QExplicitlySharedDataPointer<XDCamStructure> xdcam(const QString &root)
{
    return QExplicitlySharedDataPointer<XDCamStructure>(new XDCamStructure(QDir(root)));
}

} // namespace

// Qt Test runs each private slot as a test. A slot ending in _data fills the table for the slot of
// the same name, which then runs once per row; the QFETCH names and types must match the columns.
// Each test builds its own card in a QTemporaryDir, removed when the test ends, so tests share no
// files and can run alone or in any order.
class TestXDCam : public QObject
{
    Q_OBJECT

private slots:
    void detection_data();
    void detection();
    void deviceInfo_data();
    void deviceInfo();
    void clipFiles();
    void planning_data();
    void planning();
    void encodings_data();
    void encodings();
    void ltc_data();
    void ltc();
    void audioAndNames();
    void thumbnail();
    void thumbnailIsReadAsJpeg_data();
    void thumbnailIsReadAsJpeg();
    void noMetadata();
    void sonyFS5_data();
    void sonyFS5();
};

// The rows vary two conditions separately: a Clip folder, and a disc file in the root. Either one
// alone gives the unknown format.
void TestXDCam::detection_data()
{
    QTest::addColumn<QStringList>("files");
    QTest::addColumn<QString>("type");

    QTest::newRow("INDEX.XML and Clip") << QStringList {"INDEX.XML", "Clip/C0001.MXF"} << "XDCamStructure";
    QTest::newRow("MEDIAPRO.XML") << QStringList {"MEDIAPRO.XML", "Clip/C0001.MXF"} << "XDCamStructure";
    QTest::newRow("DISKMETA.XML counts") << QStringList {"DISKMETA.XML", "Clip/C0001.MXF"} << "XDCamStructure";
    // The spelling matters: DISKMETA.XML marks a card as XDCAM, DISCMETA.XML does not, although
    // deviceInfo() expects the disc's name to be read from the latter.
    QTest::newRow("DISCMETA.XML does not") << QStringList {"DISCMETA.XML", "Clip/C0001.MXF"} << "UnknownStructure";
    QTest::newRow("Clip without disc files") << QStringList {"Clip/C0001.MXF"} << "UnknownStructure";
    QTest::newRow("disc files without Clip") << QStringList {"INDEX.XML", "C0001.MXF"} << "UnknownStructure";
    // Detection ignores case for both the disc file and the Clip folder. The thumbnail lookup is
    // stricter, see thumbnail().
    QTest::newRow("copied in lower case") << QStringList {"index.xml", "clip/C0001.MXF"} << "XDCamStructure";
}

void TestXDCam::detection()
{
    QFETCH(QStringList, files);
    QFETCH(QString, type);
    QTemporaryDir dir;
    QVERIFY(CardTrees::writeFiles(dir.path(), files));
    const StructurePtr structure = DeviceType::structureForDir(QDir(dir.path()));
    QCOMPARE(structure->getTypeName(), type);
    // Checked for the unknown rows too: a directory that no format claims still gets a structure
    // rooted at that directory.
    QCOMPARE(structure->rootDir(), QDir(dir.path()));
}

// The model comes from systemKind in MEDIAPRO.XML or modelName in SYSPRO.XML, the serial number
// from SYSPRO.XML. An empty mediapro or syspro column means that the file is absent. The expected
// noFullSearch follows from the model: false for PXW-FS7 and PXW-FS5M2, true for the other values
// here, the empty model included.
void TestXDCam::deviceInfo_data()
{
    QTest::addColumn<QString>("mediapro");
    QTest::addColumn<QString>("syspro");
    QTest::addColumn<QString>("model");
    QTest::addColumn<QString>("serial");
    QTest::addColumn<bool>("noFullSearch");

    const QString system = "<MediaProfile><Properties><System systemKind=\"%1\"/></Properties></MediaProfile>";
    const QString device = "<SystemProfile><Device modelName=\"%1\" serialNo=\"%2\"/></SystemProfile>";
    QTest::newRow("disc: not searched in full") << system.arg("PDW-F800") << ""
                                                << "PDW-F800"
                                                << "" << true;
    QTest::newRow("SYSPRO replaces MEDIAPRO") << system.arg("PDW-F800") << device.arg("PXW-FS7", "123") << "PXW-FS7"
                                              << "123" << false;
    QTest::newRow("an FS5 name with a suffix") << "" << device.arg("PXW-FS5M2", "9") << "PXW-FS5M2"
                                               << "9" << false;
    QTest::newRow("lower case is another model") << "" << device.arg("pxw-fs7", "9") << "pxw-fs7"
                                                 << "9" << true;
    // A SYSPRO.XML that is present overrides the model even when it has none to give: PXW-FS7 from
    // MEDIAPRO.XML is replaced by an empty string, and with it the permission for a full search is
    // lost.
    QTest::newRow("SYSPRO without modelName empties the model")
        << system.arg("PXW-FS7") << "<SystemProfile><Device serialNo=\"5\"/></SystemProfile>"
        << ""
        << "5" << true;
}

void TestXDCam::deviceInfo()
{
    QFETCH(QString, mediapro);
    QFETCH(QString, syspro);
    QFETCH(QString, model);
    QFETCH(QString, serial);
    QFETCH(bool, noFullSearch);

    QTemporaryDir dir;
    // INDEX.XML and Clip make the card detectable in every row. Without INDEX.XML a row that has
    // only SYSPRO.XML would depend on that file or DISCMETA.XML for its detection.
    QVERIFY(CardTrees::writeFiles(dir.path(), {"Clip/C0001.MXF", "INDEX.XML"}));
    QVERIFY(CardTrees::writeFile(dir.path(), "DISCMETA.XML", "<DiscMeta><UserDiscId value=\"DISC-7\"/></DiscMeta>"));
    // Left out instead of written empty, so that the row tests a missing file and not one that
    // fails to parse.
    if (!mediapro.isEmpty())
        QVERIFY(CardTrees::writeFile(dir.path(), "MEDIAPRO.XML", mediapro.toUtf8()));
    if (!syspro.isEmpty())
        QVERIFY(CardTrees::writeFile(dir.path(), "SYSPRO.XML", syspro.toUtf8()));
    MessageCapture capture;
    // Device is given only the directory and has to find the format itself, unlike xdcam(), so
    // this test covers detection and the reading of the disc files together.
    const Device device {QDir(dir.path())};
    QCOMPARE(device.info().name, QStringLiteral("XDCam"));
    QCOMPARE(device.info().disc, QStringLiteral("DISC-7"));
    QCOMPARE(device.info().model, model);
    QCOMPARE(device.info().serial, serial);
    QCOMPARE(device.info().noFullSearch, noFullSearch);
    // The permission is the plain inverse of the flag; a change to one has to keep the other in
    // step.
    QCOMPARE(device.isFullSearchAllowed(), !noFullSearch);
    QCOMPARE(device.metaDataImportFormat().value(), AssetIO::ImportExportXDCAMDevice);
}

void TestXDCam::clipFiles()
{
    QTemporaryDir dir;
    QVERIFY(CardTrees::writeFiles(dir.path(),
        {"INDEX.XML", "Clip/C0001.MXF", "Clip/C0001M01.XML", "Clip/A.B.MXF", "Clip/A.BM01.XML", "Sub/C0001S01.MXF",
            "Clip/C0002.MXF"}));
    const auto card = xdcam(dir.path());
    QCOMPARE(card->metaDataFile(dir.filePath("Clip/C0001.MXF")), dir.filePath("Clip/C0001M01.XML"));
    // Only the last extension is cut: A.B.MXF gives the base A.B and so A.BM01.XML. Cutting at the
    // first dot would look for AM01.XML and miss the file.
    QCOMPARE(card->metaDataFile(dir.filePath("Clip/A.B.MXF")), dir.filePath("Clip/A.BM01.XML"));
    QCOMPARE(card->proxyFileForVideoFile(dir.filePath("Clip/C0001.MXF")), dir.filePath("Sub/C0001S01.MXF"));
    QCOMPARE(card->proxyFileForVideoFile(dir.filePath("Clip/C0002.MXF")), QString());
    // The capture starts after the lookups above, so the exact comparison below sees only the
    // messages of the one lookup that follows.
    MessageCapture capture;
    QCOMPARE(card->metaDataFile(dir.filePath("Clip/C0002.MXF")), QString());
    QCOMPARE(capture.warnings(), QStringList {"XDCamStructure: missing xml file: \"C0002M01.XML\""});
    // The clips of Clip, OP1a; the sidecars are single files.
    int clips = 0;
    for (const StructureAssetPtr &asset : card->assets()) {
        if (auto *clip = dynamic_cast<SingleClipStructureAsset *>(asset.data())) {
            ++clips;
            QCOMPARE(clip->containerType(), Util::FileType::mxfop1a());
        }
    }
    // C0001, A.B and C0002. The card has a fourth MXF file, the proxy in Sub, which must not turn
    // up as a clip of its own.
    QCOMPARE(clips, 3);
}

// A planning file takes precedence over the clip's own XML only when there is exactly one. With
// none or several the clip's value stands, and the warning tells the cases apart: a missing folder
// is silent, an empty or ambiguous one is not.
void TestXDCam::planning_data()
{
    QTest::addColumn<QStringList>("planning");
    QTest::addColumn<QString>("value");
    QTest::addColumn<QString>("warning");

    QTest::newRow("no planning folder: the clip's value") << QStringList() << "from clip"
                                                          << "";
    QTest::newRow("one planning file wins") << QStringList {"P1.XML"} << "from planning"
                                            << "";
    QTest::newRow("two planning files: the clip's value") << QStringList {"P1.XML", "P2.XML"} << "from clip"
                                                          << "XDCamStructure: unexpected number of planning XML files:";
    // The empty name stands for a folder without files. It differs from the empty list of the
    // first row, where the folder itself is missing.
    QTest::newRow("an empty planning folder") << QStringList {""} << "from clip"
                                              << "XDCamStructure: have Planning dir but no XML files";
}

void TestXDCam::planning()
{
    QFETCH(QStringList, planning);
    QFETCH(QString, value);
    QFETCH(QString, warning);

    QTemporaryDir dir;
    QVERIFY(CardTrees::writeFiles(dir.path(), {"INDEX.XML", "Clip/C0001.MXF"}));
    QVERIFY(CardTrees::writeFile(
        dir.path(), "Clip/C0001M01.XML", "<NonRealTimeMeta><Title usAscii=\"from clip\"/></NonRealTimeMeta>"));
    for (const QString &file : planning) {
        if (file.isEmpty())
            QVERIFY(QDir(dir.path()).mkpath("General/Sony/Planning"));
        else
            QVERIFY(CardTrees::writeFile(dir.path(), "General/Sony/Planning/" + file,
                "<PlanningMetadata><Title usAscii=\"from planning\"/></PlanningMetadata>"));
    }
    MessageCapture capture;
    // The key names an element and its attribute. Both files have a Title with usAscii under
    // different root elements, so the text that comes back shows which file was read.
    const QVariant got
        = xdcam(dir.path())->metaDataForVideoFile(dir.filePath("Clip/C0001.MXF"), "Title:usAscii", QVariant::String);
    QCOMPARE(got.toString(), value);
    // Rows without a warning demand complete silence. The others compare only the start of the
    // first message, which leaves the detail after it free to change.
    if (warning.isEmpty())
        QVERIFY(capture.warnings().isEmpty());
    else
        QVERIFY(capture.warnings().first().startsWith(warning));
}

// The codec string and the frame rate together select the encoding. An empty encoding column means
// that the codec is unsupported, and a default QSize, which is invalid, means that the size is not
// checked.
void TestXDCam::encodings_data()
{
    QTest::addColumn<QString>("codec");
    QTest::addColumn<QString>("fps");
    QTest::addColumn<QString>("encoding");
    QTest::addColumn<QString>("pixel");
    QTest::addColumn<QString>("lines");
    QTest::addColumn<QSize>("size");

    using E = Media::VideoEncoding;
    // For IMX the rate decides between the PAL and NTSC variants, and the scanning letter has no
    // effect: 50i and 25p both give imx50Pal.
    QTest::newRow("IMX50 at 50i") << "IMX50"
                                  << "50i" << E::imx50Pal().internalName() << ""
                                  << "" << QSize();
    QTest::newRow("IMX50 at 25p") << "IMX50"
                                  << "25p" << E::imx50Pal().internalName() << ""
                                  << "" << QSize();
    QTest::newRow("IMX50 at 59.94i") << "IMX50"
                                     << "59.94i" << E::imx50Ntsc().internalName() << ""
                                     << "" << QSize();
    QTest::newRow("IMX30 at 29.97p") << "IMX30"
                                     << "29.97p" << E::imx30Ntsc().internalName() << ""
                                     << "" << QSize();
    // The layout says 640 by 480 against the 1920 by 1080 of the codec string. The encoding is
    // still the 1080 one, so for this codec the layout does not take part in the choice.
    QTest::newRow("HD422 1080 interlaced") << "MPEG2HD50CBR_1920_1080_422P@HL"
                                           << "50i" << E::xdcamHd422Cbr1080i().internalName() << "640"
                                           << "480" << QSize();
    // A rate without a letter counts as progressive.
    QTest::newRow("HD422 1080 at 23.98") << "MPEG2HD50CBR_1920_1080_422P@HL"
                                         << "23.98" << E::xdcamHd422Cbr1080p().internalName() << ""
                                         << "" << QSize();
    // The letter is compared with its case: only the capital P sets this apart from a 25p clip,
    // and it ends in the interlaced encoding.
    QTest::newRow("upper-case P is interlaced") << "MPEG2HD35_1920_1080_MP@HL"
                                                << "25P" << E::xdcamExHqVbr1080i().internalName() << ""
                                                << "" << QSize();
    QTest::newRow("AVC50 at 50i") << "AVC50_1920_1080_H422P@L41"
                                  << "50i" << E::avcLong50Mbit1080i().internalName() << ""
                                  << "" << QSize();
    QTest::newRow("AVC50 at 25p") << "AVC50_1920_1080_H422P@L41"
                                  << "25p" << E::avcLong50Mbit1080p().internalName() << ""
                                  << "" << QSize();
    QTest::newRow("XAVC 4K takes its size from the layout")
        << "AVC_4096_2160_H422IP@L51"
        << "25p" << E::avcIntraHigh422Unconstrained().internalName() << "4096"
        << "2160" << QSize(4096, 2160);
    // A complete layout does not rescue a codec that has no matching encoding: the track keeps a
    // null encoding and the codec string is reported.
    QTest::newRow("XAVC without an encoding stays unsupported") << "AVC35_1920_1080_H422P@L41"
                                                                << "25p"
                                                                << ""
                                                                << "1920"
                                                                << "1080" << QSize();
    QTest::newRow("unknown codec") << "MPEG9"
                                   << "25p"
                                   << ""
                                   << ""
                                   << "" << QSize();
}

void TestXDCam::encodings()
{
    QFETCH(QString, codec);
    QFETCH(QString, fps);
    QFETCH(QString, encoding);
    QFETCH(QString, pixel);
    QFETCH(QString, lines);
    QFETCH(QSize, size);

    QTemporaryDir dir;
    // Fields not set here keep the defaults of XDCamClip, so the rows differ only in the four
    // values below.
    XDCamClip clip;
    clip.videoCodec = codec;
    clip.formatFps = fps;
    clip.pixel = pixel;
    clip.lines = lines;
    QVERIFY(CardTrees::writeFiles(dir.path(), {"INDEX.XML", "Clip/C0001.MXF"}));
    QVERIFY(CardTrees::writeFile(dir.path(), "Clip/C0001M01.XML", CardTrees::xdcamClipXml(clip)));
    MessageCapture capture;
    const Media::FileDataResult result = xdcam(dir.path())->clipData(dir.filePath("Clip/C0001.MXF"));
    // The track is there even when its codec is unknown. Callers must therefore test the encoding
    // for null and cannot take the presence of a track as proof that it can be decoded.
    QCOMPARE(result.videoTracks.size(), 1);
    const Media::VideoEncoding got = result.videoTracks.first().encoding();
    QCOMPARE(got.isNull(), encoding.isEmpty());
    // The warning has to quote the codec string as it stands in the XML, since the null encoding
    // itself no longer says what was found.
    if (!encoding.isEmpty())
        QCOMPARE(got.internalName(), encoding);
    else
        QVERIFY(capture.warnings().contains("XDCAM: unsupported codec string: \"" + codec + "\""));
    if (size.isValid())
        QCOMPARE(QSize(got.geometry().fullSize().width(), got.geometry().fullSize().height()), size);
}

// The value holds eight digits, in pairs from frames up to hours: 12003010 is frame 12, second 00,
// minute 30, hour 10, that is 10:30:00:12. The rows then vary how the frame pair is corrected when
// it does not fit tcFps or when half steps are on.
void TestXDCam::ltc_data()
{
    QTest::addColumn<QString>("tcFps");
    QTest::addColumn<QString>("halfStep");
    QTest::addColumn<QString>("fps");
    QTest::addColumn<QString>("value");
    QTest::addColumn<QString>("timecode");
    QTest::addColumn<QStringList>("warnings");

    const QString adjust = "Need frame number adjustment";
    QTest::newRow("frames below tcFps") << "30"
                                        << "false"
                                        << "59.94p"
                                        << "12003010"
                                        << "10:30:00:12" << QStringList();
    // Frame 45 is not below the tcFps of 30, so 40 is taken off: 45 - 40 = 5.
    QTest::newRow("frames 45, no half step") << "30"
                                             << "false"
                                             << "59.94p"
                                             << "45003010"
                                             << "10:30:00:05" << QStringList {adjust};
    // With half steps the reduced number is doubled as well: (45 - 40) * 2 = 10.
    QTest::newRow("frames 45, half step") << "30"
                                          << "true"
                                          << "59.94p"
                                          << "45003010"
                                          << "10:30:00:10" << QStringList {adjust};
    // Here 12 is below 30, so nothing is taken off, but the half step still doubles it to 24. That
    // also counts as an adjustment and is reported.
    QTest::newRow("frames 12, half step") << "30"
                                          << "true"
                                          << "59.94p"
                                          << "12003010"
                                          << "10:30:00:24" << QStringList {adjust};
    // Doubling gives 24 again, but at 23.98 the frames of a second run from 0 to 23. The result is
    // out of range and falls back to frame 0, with a second warning.
    QTest::newRow("frames 12, half step, 24 fps")
        << "30"
        << "true"
        << "23.98p"
        << "12003010"
        << "10:30:00:00" << QStringList {adjust, " adjustment yielded invalid frame number (>fr)"};
    // Without tcFps even frame 10 is taken as too high: 10 - 40 = -30, which is negative and
    // becomes 0.
    QTest::newRow("no tcFps: below 40 becomes 0")
        << ""
        << "false"
        << "25p"
        << "10000000"
        << "00:00:00:00" << QStringList {adjust, " adjustment yielded invalid frame number (<0)"};
    // Any length but eight has no pairs to read. This row and the next sit on either side of it:
    // no start timecode, and no adjustment warning either.
    QTest::newRow("seven characters") << "25"
                                      << "false"
                                      << "25p"
                                      << "1000000"
                                      << "" << QStringList();
    QTest::newRow("nine characters") << "25"
                                     << "false"
                                     << "25p"
                                     << "100000000"
                                     << "" << QStringList();
}

void TestXDCam::ltc()
{
    QFETCH(QString, tcFps);
    QFETCH(QString, halfStep);
    QFETCH(QString, fps);
    QFETCH(QString, value);
    QFETCH(QString, timecode);
    QFETCH(QStringList, warnings);

    QTemporaryDir dir;
    XDCamClip clip;
    clip.tcFps = tcFps;
    clip.halfStep = halfStep;
    clip.formatFps = fps;
    clip.ltc = value;
    QVERIFY(CardTrees::writeFiles(dir.path(), {"INDEX.XML", "Clip/C0001.MXF"}));
    QVERIFY(CardTrees::writeFile(dir.path(), "Clip/C0001M01.XML", CardTrees::xdcamClipXml(clip)));
    MessageCapture capture;
    const Media::FileDataResult result = xdcam(dir.path())->clipData(dir.filePath("Clip/C0001.MXF"));
    if (timecode.isEmpty()) {
        // An unreadable value leaves the start at that of a default Timecode, so the clip data
        // gives no separate sign that the timecode was missing.
        QCOMPARE(result.startFrame, Media::Timecode().totalFrames());
    } else {
        // The start is stored as a frame count, which means a time only together with a rate, so
        // it is converted back with the rate of the same result. Drop-frame timecodes are written
        // with a semicolon; it is replaced because the table uses colons throughout.
        QCOMPARE(Media::Timecode::fromFrameCount(result.startFrame, result.frameRate)
                     .toString(Media::Timecode::FormatColon)
                     .replace(QLatin1Char(';'), QLatin1Char(':')),
            timecode);
    }
    // Other warnings are ignored. The "Need" messages are cut to their fixed start because they go
    // on with details of the value; the " adjustment" ones are compared whole, leading blank
    // included. Order and number both count.
    QStringList got;
    for (const QString &text : capture.warnings()) {
        if (text.startsWith(QLatin1String("Need")) || text.startsWith(QLatin1String(" adjustment")))
            got << (text.startsWith(QLatin1String("Need")) ? QStringLiteral("Need frame number adjustment") : text);
    }
    QCOMPARE(got, warnings);
}

void TestXDCam::audioAndNames()
{
    QTemporaryDir dir;
    // Only the description is set. The title, duration, creation time and four audio channels
    // expected below come from the defaults of the card helper.
    XDCamClip clip;
    clip.description = "Goal in the second half";
    QVERIFY(CardTrees::writeFiles(dir.path(), {"INDEX.XML", "Clip/C0001.MXF"}));
    QVERIFY(CardTrees::writeFile(dir.path(), "Clip/C0001M01.XML", CardTrees::xdcamClipXml(clip)));
    const QString video = dir.filePath("Clip/C0001.MXF");
    Media::FileDataResult result = xdcam(dir.path())->clipData(video);
    QCOMPARE(result.clipName.value(), QStringLiteral("Interview"));
    QCOMPARE(result.comment.value(), QStringLiteral("Goal in the second half"));
    QCOMPARE(result.frameCount, 250);
    QCOMPARE(result.creationTime, QDateTime(QDate(2014, 6, 1), QTime(12, 0), Qt::UTC));
    QCOMPARE(result.audioTracks.size(), 4);
    // Each channel becomes a track of its own. All of them point into the video file, and the
    // stream index follows the channel order from 0.
    for (int i = 0; i < 4; ++i) {
        QCOMPARE(result.audioTracks.at(i).containerPos().file().toLocalFile(), video);
        QCOMPARE(result.audioTracks.at(i).containerPos().streamIndex(), i);
        QCOMPARE(result.audioTracks.at(i).sampleRate(), 48000);
        QVERIFY(result.audioTracks.at(i).encoding() == Media::AudioEncoding::pcm24LittleEndian());
    }
    // The same XML is written again with other values. A new structure reads it, so nothing
    // remembered from the first read can hide the change.
    clip.audioCodec = "AC3";
    clip.title = "";
    QVERIFY(CardTrees::writeFile(dir.path(), "Clip/C0001M01.XML", CardTrees::xdcamClipXml(clip)));
    MessageCapture capture;
    result = xdcam(dir.path())->clipData(video);
    QVERIFY(capture.warnings().contains("XDCAM: unsupported audio encoding string: \"AC3\""));
    // An unknown audio codec costs only the encoding: the four tracks stay, so the channel count
    // is still right.
    QCOMPARE(result.audioTracks.size(), 4);
    QVERIFY(result.audioTracks.first().encoding() == Media::AudioEncoding::unknown());
    // An empty title leaves the name unset instead of set to an empty string, so that callers can
    // tell that there is none.
    QVERIFY(!result.clipName);

    // A channel count no card records is held to the most tracks a card has, with a warning.
    for (const int channels : {64, 65, 2000000000}) {
        clip.channels = channels;
        QVERIFY(CardTrees::writeFile(dir.path(), "Clip/C0001M01.XML", CardTrees::xdcamClipXml(clip)));
        // A capture for each round, so that the count below does not include the warning of the
        // round before.
        MessageCapture many;
        result = xdcam(dir.path())->clipData(video);
        QCOMPARE(result.audioTracks.size(), 64);
        // The limit is inclusive: 64 channels pass in silence, while 65 and 2000000000 both end at
        // 64 tracks with one warning each.
        QCOMPARE(many.warnings().filter("XDCAM: too many audio channels:").size(), channels > 64 ? 1 : 0);
    }
}

void TestXDCam::thumbnail()
{
    QTemporaryDir dir;
    // CLIPS holds a clip with the same name as the one in Clip, so that the lookups below can
    // differ only by the folder.
    QVERIFY(CardTrees::writeFiles(dir.path(), {"INDEX.XML", "Clip/C0001.MXF", "CLIPS/C0001.MXF"}));
    QVERIFY(CardTrees::writeFile(dir.path(), "Clip/C0001M01.XML", CardTrees::xdcamClipXml(XDCamClip())));
    // QImage::save() does not create folders, so Thmbnl has to exist before the picture is saved.
    QVERIFY(QDir(dir.path()).mkpath("Thmbnl"));
    QImage picture(32, 18, QImage::Format_RGB32);
    picture.fill(Qt::blue);
    QVERIFY(picture.save(dir.filePath("Thmbnl/C0001T01.jpg"), "JPG"));
    // The path is derived from the clip: from Clip to Thmbnl beside it, and from C0001 to
    // C0001T01.jpg.
    QCOMPARE(XDCamXml::thumbnailFile(dir.filePath("Clip/C0001.MXF")), dir.filePath("Thmbnl/C0001T01.jpg"));
    // Thmbnl lies beside CLIPS too and holds a picture of the right name, so the empty result
    // comes from the folder name alone.
    QCOMPARE(XDCamXml::thumbnailFile(dir.filePath("CLIPS/C0001.MXF")), QString());
    // The folder name is compared with its case here, so a card copied in lower case is detected
    // as XDCAM but gets no icon folder.
    QVERIFY(!XDCamXml::iconDirFromVideoDir(QDir(dir.filePath("clip"))));
    const Media::FileDataResult result = xdcam(dir.path())->clipData(dir.filePath("Clip/C0001.MXF"));
    QCOMPARE(result.thumbnail.size(), QSize(32, 18));

    // A card's picture is outside bytes like any other: one whose decoder would allocate a
    // screen past the caps is left out, and the clip still reads.
    QVERIFY(CardTrees::writeFile(
        dir.path(), "Thmbnl/C0001T01.jpg", HostilePictures::gifDeclaring(QSize(7171, 36739), QSize(3, 3))));
    const Media::FileDataResult hostile = xdcam(dir.path())->clipData(dir.filePath("Clip/C0001.MXF"));
    // A refused picture must not take the rest of the clip with it: the result stays valid and
    // only the thumbnail is null.
    QVERIFY(hostile.isValid());
    QVERIFY(hostile.thumbnail.isNull());
    // So is an SVG, which Qt's reader takes whatever the name, past blanks before it.
    QVERIFY(CardTrees::writeFile(dir.path(), "Thmbnl/C0001T01.jpg", HostilePictures::svgNested(1000)));
    const Media::FileDataResult deep = xdcam(dir.path())->clipData(dir.filePath("Clip/C0001.MXF"));
    QVERIFY(deep.isValid());
    QVERIFY(deep.thumbnail.isNull());
}

// The camera writes its thumbnail as JPEG: it is read as that only, through the bounds every
// outside picture has. Qt's own loader would take an SVG by its content whatever the file is
// called, and its SVG reader does what the document says.
void TestXDCam::thumbnailIsReadAsJpeg_data()
{
    QTest::addColumn<QByteArray>("picture");
    QTest::addColumn<QSize>("size"); // invalid: no thumbnail
    QTest::addColumn<QString>("warning");

    using HostilePictures::encoded;
    QTest::newRow("JPEG") << encoded(QSize(32, 18), "JPG") << QSize(32, 18) << "";
    QTest::newRow("a plain SVG") << HostilePictures::svgNested(1) << QSize() << "";
    QTest::newRow("entity references") << HostilePictures::svgEntities(3000) << QSize() << "";
    // A sound PNG of the same size as the JPEG above is dropped as well, so the format decides
    // here and not the size or a damaged file.
    QTest::newRow("PNG") << encoded(QSize(32, 18), "PNG") << QSize() << "";
    // One pixel too wide and only one high, so just the limit on the side is exceeded. This is the
    // one row that gets as far as the size check and its warning; the other refused rows expect no
    // UtilImage message.
    QTest::newRow("a JPEG wider than the caps") << HostilePictures::jpegDeclaring(QSize(UtilImage::MaximumSide + 1, 1))
                                                << QSize() << "UtilImage::readImage: picture refused:";
}

void TestXDCam::thumbnailIsReadAsJpeg()
{
    QFETCH(QByteArray, picture);
    QFETCH(QSize, size);
    QFETCH(QString, warning);

    QTemporaryDir dir;
    QVERIFY(CardTrees::writeFiles(dir.path(), {"INDEX.XML", "Clip/C0001.MXF"}));
    QVERIFY(CardTrees::writeFile(dir.path(), "Clip/C0001M01.XML", CardTrees::xdcamClipXml(XDCamClip())));
    QVERIFY(CardTrees::writeFile(dir.path(), "Thmbnl/C0001T01.jpg", picture));
    MessageCapture capture;
    const Media::FileDataResult result = xdcam(dir.path())->clipData(dir.filePath("Clip/C0001.MXF"));
    QVERIFY(result.isValid());
    // A null QImage reports a size of 0 by 0, while the table marks "no thumbnail" with a default
    // QSize, which is -1 by -1. Without this mapping the two would never be equal.
    QCOMPARE(result.thumbnail.isNull() ? QSize() : result.thumbnail.size(), size);
    const QStringList pictureWarnings = capture.warnings().filter("UtilImage::");
    // Only messages of UtilImage count, and exactly one is expected, so a refusal that is reported
    // twice fails too.
    QCOMPARE(pictureWarnings.size(), warning.isEmpty() ? 0 : 1);
    if (!warning.isEmpty())
        QVERIFY2(pictureWarnings.first().startsWith(warning), qPrintable(pictureWarnings.first()));
}

void TestXDCam::noMetadata()
{
    QTemporaryDir dir;
    QVERIFY(CardTrees::writeFiles(dir.path(), {"INDEX.XML", "Clip/C0001.MXF"}));
    MessageCapture capture;
    // The video file exists, but without its XML there is nothing to build the clip data from, and
    // the result is invalid. An empty XML path passed directly ends the same way.
    QVERIFY(!xdcam(dir.path())->clipData(dir.filePath("Clip/C0001.MXF")).isValid());
    QVERIFY(!XDCamXml::clipData(QString(), dir.filePath("Clip/C0001.MXF")).isValid());
    // A clip XML cut short: what parsed is used.
    const QByteArray whole = CardTrees::xdcamClipXml(XDCamClip());
    // The cut falls just before the video format, so the duration that comes earlier in the XML is
    // still read while the codec is lost.
    QVERIFY(CardTrees::writeFile(dir.path(), "Clip/C0001M01.XML", whole.left(whole.indexOf("<VideoFormat>"))));
    const Media::FileDataResult cut = xdcam(dir.path())->clipData(dir.filePath("Clip/C0001.MXF"));
    QCOMPARE(cut.frameCount, 250);
    // As with an unknown codec, a video track is present and only its encoding is null.
    QVERIFY(cut.videoTracks.first().encoding().isNull());
}

// These cards have an AVCHD tree and an XDROOT side by side under PRIVATE. Files directly in
// XDROOT/Clip decide for XDCAM; otherwise the AVCHD structure takes the whole card. The root
// column is relative to the card, with "." for the card itself.
void TestXDCam::sonyFS5_data()
{
    QTest::addColumn<QStringList>("files"); // a trailing "/" makes a folder
    QTest::addColumn<QString>("type");
    QTest::addColumn<QString>("root");

    QTest::newRow("recordings in XDROOT: XDCAM at PRIVATE/XDROOT")
        << QStringList {"PRIVATE/AVCHD/BDMV/STREAM/", "PRIVATE/XDROOT/Clip/C0001.MXF", "PRIVATE/XDROOT/MEDIAPRO.XML"}
        << "XDCamStructure"
        << "PRIVATE/XDROOT";
    QTest::newRow("an empty XDROOT/Clip: AVCHD at the card")
        << QStringList {"PRIVATE/AVCHD/BDMV/STREAM/00000.MTS", "PRIVATE/XDROOT/Clip/"} << "AVCHDStructure"
        << ".";
    // The folder has a dot in its name like a file with an extension, so a check by name alone
    // would take it for a recording.
    QTest::newRow("sub-folders of Clip are no recordings")
        << QStringList {"PRIVATE/AVCHD/BDMV/STREAM/00000.MTS", "PRIVATE/XDROOT/Clip/SUB.DIR/"} << "AVCHDStructure"
        << ".";
    QTest::newRow("XDROOT without the AVCHD tree: not FS5, the unknown format")
        << QStringList {"PRIVATE/XDROOT/Clip/C0001.MXF"} << "UnknownStructure"
        << ".";
}

void TestXDCam::sonyFS5()
{
    QFETCH(QStringList, files);
    QFETCH(QString, type);
    QFETCH(QString, root);

    QTemporaryDir dir;
    for (const QString &file : files) {
        if (file.endsWith(QLatin1Char('/')))
            QVERIFY(QDir(dir.path()).mkpath(file));
        else
            QVERIFY(CardTrees::writeFile(dir.path(), file));
    }
    const StructurePtr structure = DeviceType::structureForDir(QDir(dir.path()));
    QCOMPARE(structure->getTypeName(), type);
    // The root may lie below the directory that was handed in, as with PRIVATE/XDROOT. Code that
    // builds paths must start from rootDir(), not from the directory it asked about.
    QCOMPARE(QDir(dir.path()).relativeFilePath(structure->rootDir().absolutePath()), root);
    // The type has to survive being stored and restored, for the unknown format too. The pointer
    // is checked first because the comparison after it would dereference null.
    const StructurePtr read = DeviceType::structureForJSON(structure->toJSON());
    QVERIFY(read);
    QCOMPARE(read->getTypeName(), type);
}

// Runs with a QCoreApplication, so no display is needed; QImage works without one. The moc file is
// included below because the class with Q_OBJECT is declared in this source file and not in a
// header.
QTEST_GUILESS_MAIN(TestXDCam)
#include "tst_xdcam.moc"
