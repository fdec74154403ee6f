/*
 * Checks how the result of a clip scan is written to a JSON map and read back. The helpers come in
 * pairs, one building a result and the other the keys expected for it, and rows vary a copy of
 * these to cover one difference at a time. Writing takes a layout number: 0 is strict and can
 * refuse with an empty map, 1 nests the video keys under "video-track", and the other values tried
 * give a flat map without the strict refusals. Reading adds to the object it is called on, so most
 * checks start from a fresh result. Warnings are captured and compared, because skipped or odd
 * input is reported that way and not through the return value.
 */
#include "media/core/FrameGeometry.h"
#include "media/core/Timecode.h"
#include "media/streams/FileDataResult.h"

#include "MessageCapture.h"

#include <QBuffer>
#include <QJsonDocument>
#include <QtTest>

using namespace Media;

namespace {

// The space in the name matters: the JSON must hold the plain local path, not the URL form in
// which the space is encoded.
const QUrl clipUrl = QUrl::fromLocalFile(QStringLiteral("/media/card/clip 01.mxf"));

// Passes the map through real JSON text, as a file or message would. Values come back with the
// types JSON has, so a fromJSON that relied on the original C++ types would fail here.
QVariantMap throughJsonText(const QVariantMap &map)
{
    const QByteArray text = QJsonDocument::fromVariant(map).toJson(QJsonDocument::Compact);
    return QJsonDocument::fromJson(text).toVariant().toMap();
}

// 480000 samples at 48000 per second last 10 seconds, the same as the 250 frames at 25 fps in
// dvResult. The index only changes the position in the container.
AudioStreamInfo stereoTrack(int index)
{
    return AudioStreamInfo(ContainerPos(clipUrl, index), 2, 48000, Maybe<long long>(480000),
        AudioEncoding::pcm24LittleEndian(), AudioDescriptor());
}

// The keys toJSON must write for stereoTrack with the same index. A change to one of the two
// helpers needs the same change in the other.
QVariantMap stereoTrackJson(int index)
{
    return QVariantMap {{"container-file", clipUrl.toLocalFile()}, {"container-track-index", index},
        {"channel-count", 2}, {"sample-rate", 48000}, {"bit-depth", 24},
        {"encoding", AudioEncoding::pcm24LittleEndian().internalName()}, {"sample-count", qint64(480000)}};
}

// A PAL DV clip: a complete catalogue encoding at a known position, 25 fps.
FileDataResult dvResult()
{
    FileDataResult result;
    result.videoTracks << VideoStreamInfo(ContainerPos(clipUrl, 0), VideoEncoding::dv25PalPro());
    result.frameRate = FrameRate(25, 1, false);
    // One hour at 25 fps, 3600 * 25, so the start timecode is 01:00:00:00.
    result.startFrame = 90000;
    result.frameCount = 250;
    return result;
}

// Holds just the keys that describe the video, because the nested layout moves them as a group.
// Start frame and timecodes stay outside and are added by the callers.
QVariantMap dvVideoKeys()
{
    const VideoEncoding dv = VideoEncoding::dv25PalPro();
    return QVariantMap {{"video-encoding-id", dv.intId()}, {"video-encoding-name", dv.userName()},
        {"display-aspect-ratio", "4:3"}, {"video-dominance", "bottom field first"}, {"width", 720}, {"height", 576},
        {"video-pixel-packing", int(dv.pixelPacking())}, {"video-container-file", clipUrl.toLocalFile()},
        {"video-container-track-index", 0}, {"frame-count", 250}, {"video-frame-rate", "25/1"}};
}

// Gives each of the 32 pixels its own colour, so shifted, swapped or missing pixels are noticed.
// The largest values, 7 * 30 = 210 and 3 * 60 = 180, stay within a byte.
QImage testImage()
{
    QImage image(8, 4, QImage::Format_RGB32);
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x)
            image.setPixel(x, y, qRgb(x * 30, y * 60, 200));
    }
    return image;
}

} // namespace

// Each test builds its own results, so the slots share no state and can be run singly or in any
// order.
class TestFileDataResult : public QObject
{
    Q_OBJECT

private slots:
    void validity();
    void toJson_data();
    void toJson();
    void strictRefusals_data();
    void strictRefusals();
    void onlyFirstVideoTrack();
    void nestedLayout();
    void encodingExtras();
    void timecodes_data();
    void timecodes();
    void thumbnail();
    void fromJsonVideo_data();
    void fromJsonVideo();
    void fromJsonTracks();
    void fromJsonTexts();
    void fromJsonBadThumbnail();
    void fromJsonAppendsAndKeeps();
    void roundTrip_data();
    void roundTrip();
};

// A result counts as valid as soon as it has a video or an audio track. The defaults checked first
// are the "not known" values that toJSON later writes or leaves out.
void TestFileDataResult::validity()
{
    FileDataResult result;
    QVERIFY(!result.isValid());
    QCOMPARE(result.startFrame, -1);
    QCOMPARE(result.frameCount, -1);
    QVERIFY(result.frameRate.isNull());
    QVERIFY(result.thumbnail.isNull());
    QVERIFY(!result.creationTime.isValid());

    // A data track alone does not make a result valid.
    result.dataTracks << DataStreamInfo(ContainerPos(clipUrl, 3), AncEncodingId::MxfData);
    QVERIFY(!result.isValid());
    result.audioTracks << stereoTrack(1);
    QVERIFY(result.isValid());

    FileDataResult video;
    // Even a default stream with a null encoding is enough: validity looks at whether there is a
    // track, not at what it contains.
    video.videoTracks << VideoStreamInfo();
    QVERIFY(video.isValid());
}

void TestFileDataResult::toJson_data()
{
    QTest::addColumn<FileDataResult>("result");
    QTest::addColumn<int>("layout");
    QTest::addColumn<QVariantMap>("expected");
    QTest::addColumn<QStringList>("warnings");

    // The start frame is the one key written without conditions, so even a default result does not
    // give an empty map. In the strict layout an empty map therefore means a refusal.
    QTest::newRow("default") << FileDataResult() << 0 << QVariantMap {{"start-frame", -1}} << QStringList();

    FileDataResult audioOnly;
    audioOnly.audioTracks << stereoTrack(1);
    QTest::newRow("one audio track") << audioOnly << 0
                                     << QVariantMap {{"audio-tracks", QVariantList {stereoTrackJson(1)}},
                                            {"start-frame", -1}}
                                     << QStringList();

    FileDataResult oddAudio;
    // A default stream has no position, so its two container keys are left out, while count, rate,
    // depth and encoding are written with their null values.
    oddAudio.audioTracks << AudioStreamInfo();
    AudioDescriptor descriptor;
    descriptor.setMxfData(QVariantMap {{"Locked", true}});
    // The sample count is absent here, so "sample-count" must be missing from the JSON instead of
    // appearing as 0.
    oddAudio.audioTracks << AudioStreamInfo(ContainerPos(QUrl::fromLocalFile("/m/a2.mxf"), 0), 1, 44100,
        Maybe<long long>(), AudioEncoding::pcm16BigEndian(), descriptor);
    QTest::newRow("audio without position, audio with descriptor")
        << oddAudio << 0
        << QVariantMap {{"audio-tracks",
                            QVariantList {QVariantMap {{"channel-count", 0}, {"sample-rate", 0},
                                              {"bit-depth", AudioEncoding::unknown().bitsPerSample()},
                                              {"encoding", AudioEncoding::unknown().internalName()}},
                                QVariantMap {{"container-file", "/m/a2.mxf"}, {"container-track-index", 0},
                                    {"channel-count", 1}, {"sample-rate", 44100}, {"bit-depth", 16},
                                    {"encoding", AudioEncoding::pcm16BigEndian().internalName()},
                                    {"audio-descriptor", descriptor.toJSON()}}}},
               {"start-frame", -1}}
        << QStringList();

    FileDataResult data;
    // The second, default stream has no container keys but still gets an encoding id, 0.
    data.dataTracks << DataStreamInfo(ContainerPos(clipUrl, 3), AncEncodingId::MxfData) << DataStreamInfo();
    QTest::newRow("data tracks") << data << 0
                                 << QVariantMap {{"data-tracks",
                                                     QVariantList {
                                                         QVariantMap {{"container-file", clipUrl.toLocalFile()},
                                                             {"container-track-index", 3}, {"anc-encoding-id", 300},
                                                             {"anc-encoding-name", AncEncoding::mxfData().shortName()}},
                                                         QVariantMap {{"anc-encoding-id", 0},
                                                             {"anc-encoding-name", AncEncoding().shortName()}}}},
                                        {"start-frame", -1}}
                                 << QStringList();

    QVariantMap dv = dvVideoKeys();
    dv.insert("start-frame", 90000);
    dv.insert("start-timecode", "01:00:00:00:25/1");
    // The end timecode names the last frame, not the one after it: 90000 + 250 - 1 = 90249, which
    // is 3609 seconds and 24 frames.
    dv.insert("end-timecode", "01:00:09:24:25/1");
    QTest::newRow("dv, strict") << dvResult() << 0 << dv << QStringList();
    QTest::newRow("dv, flat") << dvResult() << 2 << dv << QStringList();
    // Layout 7 has no meaning of its own and must behave like 2 instead of failing.
    QTest::newRow("dv, any other layout is flat") << dvResult() << 7 << dv << QStringList();

    // With a null encoding the strict layout drops everything, the audio track too, and gives no
    // warning. The flat layout leaves out the encoding's keys and writes the rest.
    FileDataResult nullEncoding = dvResult();
    nullEncoding.videoTracks[0].setEncoding(VideoEncoding());
    nullEncoding.audioTracks << stereoTrack(1);
    QTest::newRow("null encoding, strict") << nullEncoding << 0 << QVariantMap() << QStringList();
    QTest::newRow("null encoding, flat") << nullEncoding << 2
                                         << QVariantMap {{"video-container-file", clipUrl.toLocalFile()},
                                                {"video-container-track-index", 0}, {"frame-count", 250},
                                                {"video-frame-rate", "25/1"},
                                                {"audio-tracks", QVariantList {stereoTrackJson(1)}},
                                                {"start-frame", 90000}, {"start-timecode", "01:00:00:00:25/1"},
                                                {"end-timecode", "01:00:09:24:25/1"}}
                                         << QStringList();

    FileDataResult noPosition = dvResult();
    // A missing position is no reason to refuse, even in the strict layout: two keys go, a warning
    // is given and the others stay.
    noPosition.videoTracks[0].setContainerPos(ContainerPos());
    QVariantMap withoutPosition = dv;
    withoutPosition.remove("video-container-file");
    withoutPosition.remove("video-container-track-index");
    QTest::newRow("no container position")
        << noPosition << 0 << withoutPosition << QStringList {"no container position for video"};

    FileDataResult texts;
    texts.clipName = QString("A001_C002");
    texts.comment = QString("wide shot");
    texts.project = QString("");
    texts.scene = QString("12");
    texts.take = QString("3");
    texts.tape = QString("TAPE 7");
    // Times are written in UTC. 05:06:07 at an offset of 3600 seconds becomes 04:06:07Z, while the
    // modification time below is UTC already and keeps its hour.
    texts.creationTime = QDateTime(QDate(2021, 3, 4), QTime(5, 6, 7), Qt::OffsetFromUTC, 3600);
    texts.modificationTime = QDateTime(QDate(2021, 3, 5), QTime(23, 30, 0), Qt::UTC);
    texts.importSettings = QVariantMap {{"template", "news"}, {"lut", 2}};
    QTest::newRow("texts, times and settings")
        << texts << 0
        << QVariantMap {{"clipname", "A001_C002"}, {"comment", "wide shot"}, {"project", ""}, {"scene", "12"},
               {"take", "3"}, {"tape", "TAPE 7"}, {"creation-time", "2021-03-04T04:06:07Z"},
               {"modification-time", "2021-03-05T23:30:00Z"},
               {"import-settings", QVariantMap {{"template", "news"}, {"lut", 2}}}, {"start-frame", -1}}
        << QStringList();
}

void TestFileDataResult::toJson()
{
    QFETCH(FileDataResult, result);
    QFETCH(int, layout);
    QFETCH(QVariantMap, expected);
    QFETCH(QStringList, warnings);

    // Must be created before toJSON runs, since it can only collect messages given while it
    // exists.
    MessageCapture capture;
    const QVariantMap json = result.toJSON(layout);
    QCOMPARE(json, expected);
    // The whole list is compared, so a row that expects no warnings also fails on an unexpected
    // one.
    QCOMPARE(capture.warnings(), warnings);
    // QVariant treats an int and a 64-bit integer of equal value as equal, so the map comparison
    // above cannot see the difference. The type is checked by itself because long recordings
    // exceed an int.
    if (json.contains("audio-tracks") && json["audio-tracks"].toList().first().toMap().contains("sample-count")) {
        QCOMPARE(json["audio-tracks"].toList().first().toMap()["sample-count"].userType(), int(QMetaType::LongLong));
    }
}

void TestFileDataResult::strictRefusals_data()
{
    QTest::addColumn<int>("layout");
    QTest::addColumn<bool>("empty");
    QTest::addColumn<QStringList>("warnings");

    // A count of 0 with a known encoding makes the strict layout return an empty map and warn. A
    // count of -1 is not refused, as encodingExtras shows.
    QTest::newRow("strict") << 0 << true << QStringList {"no frame count even though encoding is known"};
    QTest::newRow("flat") << 2 << false << QStringList();
}

void TestFileDataResult::strictRefusals()
{
    QFETCH(int, layout);
    QFETCH(bool, empty);
    QFETCH(QStringList, warnings);

    FileDataResult result = dvResult();
    result.frameCount = 0;
    // The audio track shows how far a refusal goes: the strict layout loses it along with the
    // video, the flat one keeps it.
    result.audioTracks << stereoTrack(1);
    MessageCapture capture;
    const QVariantMap json = result.toJSON(layout);
    QCOMPARE(json.isEmpty(), empty);
    QCOMPARE(capture.warnings(), warnings);
    if (!empty) {
        QVERIFY(!json.contains("frame-count"));
        // With no frames there is no last frame to name, so the end timecode goes missing together
        // with the count.
        QVERIFY(!json.contains("end-timecode"));
        QCOMPARE(json["video-encoding-id"].toInt(), VideoEncoding::dv25PalPro().intId());
        QVERIFY(json.contains("audio-tracks"));
    }
}

void TestFileDataResult::onlyFirstVideoTrack()
{
    FileDataResult result = dvResult();
    // This track differs from the first in encoding, file and index, so each of the three checks
    // below would notice if the wrong track were written.
    result.videoTracks << VideoStreamInfo(
        ContainerPos(QUrl::fromLocalFile("/other.mov"), 5), VideoEncoding::proResHq());
    const QVariantMap json = result.toJSON(0);
    QCOMPARE(json["video-encoding-id"].toInt(), VideoEncoding::dv25PalPro().intId());
    QCOMPARE(json["video-container-file"].toString(), clipUrl.toLocalFile());
    QCOMPARE(json["video-container-track-index"].toInt(), 0);
}

void TestFileDataResult::nestedLayout()
{
    FileDataResult result = dvResult();
    // The nested group has the usual video keys and three more for the full frame. For DV the
    // display area fills the frame, so the sampled size equals the size and the offset is 0.
    QVariantMap track = dvVideoKeys();
    track.insert("sampled_width", 720);
    track.insert("sampled_height", 576);
    track.insert("display_y_offset", 0);
    const QVariantMap expected {{"video-track", track}, {"start-frame", 90000}, {"start-timecode", "01:00:00:00:25/1"},
        {"end-timecode", "01:00:09:24:25/1"}};
    QCOMPARE(result.toJSON(1), expected);

    // A display window inside a larger frame: display size, full size and top edge differ.
    VideoEncoding padded = VideoEncoding::h264();
    // The display window spans 0 to 1920 across and 8 to 1088 down within a 1920x1088 frame. Its
    // height is 1088 - 8 = 1080, so height, sampled height and offset are three different numbers.
    padded.setGeometry(FrameGeometry(FrameSize(1920, 1088), 0, 1920, 8, 1088), true);
    result.videoTracks[0].setEncoding(padded);
    // With this layout a frame count of 0 just goes missing.
    result.frameCount = 0;
    MessageCapture capture;
    const QVariantMap nested = result.toJSON(1).value("video-track").toMap();
    // Unlike the strict layout, this one neither warns nor refuses at a count of 0.
    QVERIFY(capture.warnings().isEmpty());
    QVERIFY(!nested.contains("frame-count"));
    QCOMPARE(nested["video-encoding-id"].toInt(), VideoEncoding::h264().intId());
    QCOMPARE(nested["width"].toInt(), 1920);
    QCOMPARE(nested["height"].toInt(), 1080);
    QCOMPARE(nested["sampled_width"].toInt(), 1920);
    QCOMPARE(nested["sampled_height"].toInt(), 1088);
    QCOMPARE(nested["display_y_offset"].toInt(), 8);
}

void TestFileDataResult::encodingExtras()
{
    // The H.264 encoding comes without a size, so the test can fill in each property and look for
    // the matching key.
    VideoEncoding encoding = VideoEncoding::h264();
    encoding.setGeometry(FrameGeometry::simple(1920, 1080), true);
    encoding.setColorRange(VideoEncoding::ColorRangeFull);
    encoding.setOrientation(FrameFormat::Rotated90);
    encoding.setDominance(FrameFormat::DominanceProgressive, true);
    VideoStreamInfo track(ContainerPos(clipUrl, 2), encoding);
    VideoDescriptor descriptor;
    descriptor.setMxfData(QVariantMap {{"StoredHeight", 1080}});
    descriptor.setFileMobId("file");
    track.setDescriptor(descriptor);

    FileDataResult result;
    result.videoTracks << track;
    // This is already the default and is set to make the point plain: -1 is written out as it is,
    // whereas 0 would make the strict layout refuse.
    result.frameCount = -1;
    QVariantMap json = result.toJSON(0);
    QCOMPARE(json["video-color-range"].toString(), QStringLiteral("full"));
    QCOMPARE(json["video-orientation"].toString(), QStringLiteral("rotated_90"));
    QCOMPARE(json["video-dominance"].toString(), QStringLiteral("progressive"));
    // Worked out from the geometry: 1920 by 1080 reduces to 16:9.
    QCOMPARE(json["display-aspect-ratio"].toString(), QStringLiteral("16:9"));
    QCOMPARE(json["video-descriptor"], descriptor.toJSON());
    QCOMPARE(json["frame-count"].toInt(), -1);
    // The frame rate was never set. Without it a frame number cannot be turned into a time, so the
    // timecodes are missing along with the rate.
    QVERIFY(!json.contains("video-frame-rate"));
    QVERIFY(!json.contains("start-timecode"));

    encoding.setColorRange(VideoEncoding::ColorRangeLegal);
    result.videoTracks[0].setEncoding(encoding);
    QCOMPARE(result.toJSON(0)["video-color-range"].toString(), QStringLiteral("legal"));
    // An unspecified range leaves the key out, so a reader can tell "not known" from full and
    // legal.
    encoding.setColorRange(VideoEncoding::ColorRangeUnspecified);
    result.videoTracks[0].setEncoding(encoding);
    QVERIFY(!result.toJSON(0).contains("video-color-range"));
}

// Expected texts are a timecode followed by its rate. A null end text means that the end key must
// be missing, not that it is empty.
void TestFileDataResult::timecodes_data()
{
    QTest::addColumn<FrameRate>("rate");
    QTest::addColumn<int>("startFrame");
    QTest::addColumn<int>("frameCount");
    QTest::addColumn<QString>("start");
    QTest::addColumn<QString>("end");

    // Frames 0 to 24 make up the 25, so the end is 24 and not one full second.
    QTest::newRow("25 frames from 0") << FrameRate(25, 1, false) << 0 << 25 << "00:00:00:00:25/1"
                                      << "00:00:00:24:25/1";
    QTest::newRow("frame count -1") << FrameRate(25, 1, false) << 0 << -1 << "00:00:00:00:25/1" << QString();
    // Start and end are the same frame when there is only one. Frame 100 at 25 fps is second 4,
    // frame 0.
    QTest::newRow("one frame") << FrameRate(25, 1, false) << 100 << 1 << "00:00:04:00:25/1"
                               << "00:00:04:00:25/1";
    // Timecode at this rate counts 30 frames to the second, so frame 29 still lies in second 0.
    // The suffix "nd" marks the rate as non-drop.
    QTest::newRow("29.97 non-drop") << FrameRate(30000, 1001, false) << 0 << 30 << "00:00:00:00:30000/1001 nd"
                                    << "00:00:00:29:30000/1001 nd";
    // The last frame is 2147483000 + 2147483000 - 1 = 4294965999, beyond the int maximum of
    // 2147483647. The sum must be done in 64 bits, and the expected text is built the same way.
    QTest::newRow("large counts do not overflow")
        << FrameRate(25, 1, false) << 2147483000 << 2147483000
        << Media::Timecode::fromFrameCount(2147483000, FrameRate(25, 1, false)).toString(Timecode::FormatWithRate)
        << Media::Timecode::fromFrameCount(qint64(2147483000) * 2 - 1, FrameRate(25, 1, false))
               .toString(Timecode::FormatWithRate);
}

void TestFileDataResult::timecodes()
{
    QFETCH(FrameRate, rate);
    QFETCH(int, startFrame);
    QFETCH(int, frameCount);
    QFETCH(QString, start);
    QFETCH(QString, end);

    FileDataResult result;
    result.frameRate = rate;
    result.startFrame = startFrame;
    result.frameCount = frameCount;
    // The strict layout accepts a result without video, so timecodes can be tested without an
    // encoding.
    const QVariantMap json = result.toJSON(0);
    QCOMPARE(json.value("start-timecode").toString(), start);
    // contains tells a missing key from an empty value, which the comparison of texts after it
    // cannot do.
    QCOMPARE(json.contains("end-timecode"), !end.isNull());
    QCOMPARE(json.value("end-timecode").toString(), end);
    QCOMPARE(json.value("start-frame").toInt(), startFrame);
    // Without video the frame count and rate keys are not written.
    QVERIFY(!json.contains("frame-count"));
    QVERIFY(!json.contains("video-frame-rate"));
}

void TestFileDataResult::thumbnail()
{
    FileDataResult result;
    result.thumbnail = testImage();
    const QVariantMap json = result.toJSON(0);
    // The picture is stored as PNG bytes in base64 text, because JSON has no binary type.
    const QByteArray png = QByteArray::fromBase64(json.value("thumbnail").toString().toLatin1());
    // Each PNG file starts with the byte 0x89 and the letters PNG. The escape ends after 89
    // because P is not a hex digit.
    QVERIFY(png.startsWith("\x89PNG"));

    FileDataResult read;
    QVERIFY(read.fromJSON(throughJsonText(json)));
    // QImage comparison also looks at the pixel format, and the PNG reader may choose another one,
    // so the picture is converted first.
    QCOMPARE(read.thumbnail.convertToFormat(QImage::Format_RGB32), testImage());
}

// A video track is only made when the JSON has both an encoding id and a size. In rows with a
// video count of 0 the other expected values are not looked at.
void TestFileDataResult::fromJsonVideo_data()
{
    QTest::addColumn<QVariantMap>("json");
    QTest::addColumn<int>("videoCount");
    QTest::addColumn<int>("id");
    QTest::addColumn<QSize>("size");
    QTest::addColumn<int>("packing");
    QTest::addColumn<int>("colorRange");
    QTest::addColumn<QStringList>("warnings");

    const int dv = VideoEncoding::dv25PalPro().intId();
    const int h264 = VideoEncoding::h264().intId();
    const int dpx = VideoEncoding::dpxRgb10().intId();
    const int yuv422p = int(FrameFormat::PackingYUV422P);

    QTest::newRow("no width") << QVariantMap {{"video-encoding-id", dv}, {"height", 576}} << 0 << 0 << QSize() << 0 << 0
                              << QStringList();
    QTest::newRow("no id") << QVariantMap {{"width", 720}, {"height", 576}} << 0 << 0 << QSize() << 0 << 0
                           << QStringList();
    // An encoding that already defines its picture ignores the keys for size, packing and colour
    // range: it stays 720x576 although 1920x1080 was given.
    QTest::newRow("complete encoding keeps its geometry")
        << QVariantMap {{"video-encoding-id", dv}, {"width", 1920}, {"height", 1080}, {"video-pixel-packing", 20},
               {"video-color-range", "full"}}
        << 1 << dv << QSize(720, 576) << int(VideoEncoding::dv25PalPro().pixelPacking()) << 0 << QStringList();
    // H.264 has no size of its own, so it takes size and colour range from the keys. Its packing
    // ends up the same as in the last row, which gives none.
    QTest::newRow("unsized encoding takes the size") << QVariantMap {{"video-encoding-id", h264}, {"width", 1280},
        {"height", 720}, {"video-pixel-packing", 20}, {"video-color-range", "legal"}}
                                                     << 1 << h264 << QSize(1280, 720) << yuv422p << 2 << QStringList();
    // Numbers are converted from text and from double, as either can turn up in JSON. Here the
    // packing from the JSON is used as well, and the upper-case range ends as 0, the value found
    // when the key is missing.
    QTest::newRow("image encoding takes size and packing") << QVariantMap {{"video-encoding-id", dpx},
        {"width", "2048"}, {"height", 1556.0}, {"video-pixel-packing", 21}, {"video-color-range", "FULL"}}
                                                           << 1 << dpx << QSize(2048, 1556) << 21 << 0 << QStringList();
    // "wide" converts to 0 and -3 stays as it is, so both sides are refused with a warning. The
    // track is still made, with its encoding but without geometry.
    QTest::newRow("bad sizes") << QVariantMap {{"video-encoding-id", h264}, {"width", "wide"}, {"height", -3}} << 1
                               << h264 << QSize() << yuv422p << 0
                               << QStringList {"Frame height is invalid: -3", "Frame width is invalid: 0",
                                      "FrameSize: constructing with bad size 0 -3"};
}

void TestFileDataResult::fromJsonVideo()
{
    QFETCH(QVariantMap, json);
    QFETCH(int, videoCount);
    QFETCH(int, id);
    QFETCH(QSize, size);
    QFETCH(int, packing);
    QFETCH(int, colorRange);
    QFETCH(QStringList, warnings);

    FileDataResult result;
    MessageCapture capture;
    QVERIFY(result.fromJSON(json));
    QCOMPARE(result.videoTracks.size(), videoCount);
    // Expected warnings are looked for one by one, so others may come with them in any order. A
    // row that lists none demands complete silence.
    for (const QString &warning : warnings)
        QVERIFY2(capture.warnings().contains(warning), qPrintable(capture.warnings().join('|')));
    if (warnings.isEmpty())
        QCOMPARE(capture.warnings(), QStringList());
    if (videoCount == 0)
        return;

    const VideoStreamInfo track = result.videoTracks.first();
    QCOMPARE(track.encoding().intId(), id);
    // A default QSize is -1 by -1 and so not valid. Rows use it to say that the encoding must have
    // no geometry at all.
    if (size.isValid())
        QCOMPARE(QSize(track.encoding().displaySize().width(), track.encoding().displaySize().height()), size);
    else
        QVERIFY(track.encoding().geometry().isNull());
    QCOMPARE(int(track.encoding().pixelPacking()), packing);
    QCOMPARE(int(track.encoding().colorRange()), colorRange);
    // Position keys absent: an empty path and index 0, which is no valid position.
    QVERIFY(!track.containerPos().isValid());
    QCOMPARE(track.containerPos().streamIndex(), 0);
}

void TestFileDataResult::fromJsonTracks()
{
    // Mixes good and incomplete tracks: an unknown encoding id, an audio track with only file and
    // channel count, one with only an encoding, and an empty data track. None of them may stop the
    // rest from being read.
    const QVariantMap json {{"video-encoding-id", 99999}, {"width", 640}, {"height", 480},
        {"display-aspect-ratio", "4:3"}, {"video-dominance", "top field first"}, {"video-container-file", "/m/v.mov"},
        {"video-container-track-index", 2},
        {"audio-tracks",
            QVariantList {
                QVariantMap {{"container-file", "/m/a.wav"}, {"container-track-index", 1}, {"channel-count", 6},
                    {"sample-rate", 48000}, {"encoding", "pcm16le"}, {"sample-count", 9007199254740993.0}},
                QVariantMap {{"container-file", "/m/b.wav"}, {"channel-count", 1}},
                QVariantMap {{"encoding", "pcm16le"}}}},
        {"data-tracks",
            QVariantList {
                QVariantMap {{"container-file", "/m/d.mxf"}, {"container-track-index", 4}, {"anc-encoding-id", 300}},
                QVariantMap {}}}};

    FileDataResult result;
    MessageCapture capture;
    QVERIFY(result.fromJSON(json));
    // The order follows the reading: video first, then audio, then data. An unknown id gives a
    // null encoding, and each attempt to fill it in adds a warning, the packing one too although
    // the JSON has no packing key.
    QCOMPARE(capture.warnings(),
        QStringList({"Bad encoding id", "Media::Encoding: will not set geometry on null",
            "Media::Encoding: will not set pixel packing on null", "Media::Encoding: will not set dominance on null",
            "AudioEncoding::fromInternalName: can't find \"\"", "empty container file path for audio \"\"",
            "empty container file path for data \"\""}));

    QCOMPARE(result.videoTracks.size(), 1);
    // The track is kept with its position even though the encoding could not be found.
    QVERIFY(result.videoTracks[0].encoding().isNull());
    QCOMPARE(result.videoTracks[0].containerPos().file(), QUrl::fromLocalFile("/m/v.mov"));
    QCOMPARE(result.videoTracks[0].containerPos().streamIndex(), 2);

    QCOMPARE(result.audioTracks.size(), 3);
    const AudioStreamInfo &first = result.audioTracks[0];
    QCOMPARE(first.containerPos().file(), QUrl::fromLocalFile("/m/a.wav"));
    QCOMPARE(first.containerPos().streamIndex(), 1);
    QCOMPARE(first.channelCount(), 6);
    QCOMPARE(first.sampleRate(), 48000);
    QCOMPARE(first.encoding(), AudioEncoding::pcm16LittleEndian());
    // Only presence is checked. The number in the JSON is 2 to the power of 53 plus 1, which a
    // double cannot hold, so it has been rounded to 9007199254740992 before fromJSON sees it.
    QVERIFY(first.sampleSetCount().isPresent());
    QVERIFY(!first.descriptor().isValid());
    const AudioStreamInfo &second = result.audioTracks[1];
    // For audio and data a missing index becomes -1, which is not a valid position. Video differs:
    // there a missing index reads as 0, as fromJsonVideo checks.
    QCOMPARE(second.containerPos().streamIndex(), -1);
    QVERIFY(!second.containerPos().isValid());
    QVERIFY(second.sampleSetCount().isAbsent());
    QCOMPARE(second.sampleRate(), 0);
    // A track that lacks nearly everything is still added, with 0 channels, so the list keeps the
    // length and order of the JSON.
    QCOMPARE(result.audioTracks[2].channelCount(), 0);

    QCOMPARE(result.dataTracks.size(), 2);
    QCOMPARE(result.dataTracks[0].encoding(), AncEncoding::mxfData());
    QCOMPARE(result.dataTracks[0].containerPos().streamIndex(), 4);
    QVERIFY(result.dataTracks[1].encoding().isNull());
    QCOMPARE(result.dataTracks[1].containerPos().streamIndex(), -1);
}

void TestFileDataResult::fromJsonTexts()
{
    // Gives several values in a type other than the usual one: the tape as a number, the start
    // frame as a double, the frame count as text. All of them are expected to be converted.
    const QVariantMap json {{"clipname", "clip"}, {"tape", 7}, {"comment", "old"}, {"comments", "newer"}, {"scene", ""},
        {"take", "2"}, {"project", "p"}, {"creation-time", "2020-01-02T03:04:05Z"},
        {"modification-time", "2020-01-02T03:04:05Z"}, {"start-frame", 12.0}, {"frame-count", "40"},
        {"video-frame-rate", "30000/1001"}, {"import-settings", QVariantMap {{"a", 1}}},
        {"start-timecode", "10:00:00:00:25/1"}};

    FileDataResult result;
    MessageCapture capture;
    QVERIFY(result.fromJSON(json));
    QCOMPARE(capture.warnings(), QStringList {"FileDataResult::fromJSON: use 'comment' rather than 'comments'"});
    QCOMPARE(result.clipName, Maybe<QString>("clip"));
    QCOMPARE(result.tape, Maybe<QString>("7"));
    // When both spellings are present, "comments" wins over "comment", and the warning asks for
    // the other key.
    QCOMPARE(result.comment, Maybe<QString>("newer"));
    QCOMPARE(result.scene, Maybe<QString>(""));
    QCOMPARE(result.take, Maybe<QString>("2"));
    QCOMPARE(result.project, Maybe<QString>("p"));
    QCOMPARE(result.creationTime, QDateTime(QDate(2020, 1, 2), QTime(3, 4, 5), Qt::UTC));
    // The modification time is written by toJSON but not read back, so it stays unset although the
    // JSON has a proper value.
    QVERIFY(!result.modificationTime.isValid());
    // The start frame comes from its own key. The start timecode of ten hours in the same JSON has
    // no influence on it.
    QCOMPARE(result.startFrame, 12);
    QCOMPARE(result.frameCount, 40);
    // The rate text has no "nd" suffix and is read as drop-frame, hence true here where other
    // tests pass false.
    QCOMPARE(result.frameRate, FrameRate(30000, 1001, true));
    QCOMPARE(result.importSettings, QVariantMap({{"a", 1}}));
    // fromJSON returned true, yet the result is not valid: that takes a track, and this JSON has
    // none.
    QVERIFY(!result.isValid());
}

void TestFileDataResult::fromJsonBadThumbnail()
{
    FileDataResult result;
    // An earlier picture is needed to tell the two cases apart: the first leaves it in place, the
    // second ends with a null image. fromJSON returns true in both, so only the warnings report
    // the problem.
    result.thumbnail = testImage();
    {
        // Each case has its own block, so the first capture is gone before the second starts and
        // the warnings are not mixed.
        MessageCapture capture;
        QVERIFY(result.fromJSON(QVariantMap {{"thumbnail", ""}}));
        QCOMPARE(capture.warnings(), QStringList {"failed to get image from thumbnail data"});
        QVERIFY(!result.thumbnail.isNull());
    }
    {
        MessageCapture capture;
        // Correct base64 whose content is not a picture, so decoding works and only the image
        // loading fails.
        QVERIFY(result.fromJSON(QVariantMap {{"thumbnail", QString::fromLatin1(QByteArray("not a png").toBase64())}}));
        QVERIFY(result.thumbnail.isNull());
        QCOMPARE(capture.warnings().size(), 1);
        // Only the beginning is compared, as the text after the colon may vary.
        QVERIFY(capture.warnings().first().startsWith("failed to convert data to image:"));
    }
}

void TestFileDataResult::fromJsonAppendsAndKeeps()
{
    FileDataResult result = dvResult();
    result.audioTracks << stereoTrack(1);
    result.clipName = QString("kept");
    // Keys that are missing change nothing. Tracks, start frame and clip name keep their values
    // instead of going back to the defaults.
    QVERIFY(result.fromJSON(QVariantMap()));
    QCOMPARE(result.videoTracks.size(), 1);
    QCOMPARE(result.audioTracks.size(), 1);
    QCOMPARE(result.startFrame, 90000);
    QCOMPARE(result.clipName, Maybe<QString>("kept"));

    // Tracks from the JSON are added to those already there, so reading its own output doubles
    // them: 1 + 1 = 2. To replace the tracks, read into a new object.
    QVERIFY(result.fromJSON(result.toJSON(0)));
    QCOMPARE(result.videoTracks.size(), 2);
    QCOMPARE(result.audioTracks.size(), 2);

    // A value that is not a map is treated like an empty one: the call returns true and nothing is
    // added.
    QVERIFY(result.fromJSON(QString("not an object")));
    QCOMPARE(result.videoTracks.size(), 2);
}

void TestFileDataResult::roundTrip_data()
{
    QTest::addColumn<FileDataResult>("result");

    QTest::newRow("default") << FileDataResult();

    FileDataResult full = dvResult();
    full.audioTracks << stereoTrack(1) << stereoTrack(2);
    full.dataTracks << DataStreamInfo(ContainerPos(clipUrl, 3), AncEncodingId::RawAnc10Bit);
    // Letters outside ASCII and, below, a line break must survive the JSON text unchanged.
    full.clipName = QString("Ünïcode clip");
    full.comment = QString("line one\nline two");
    full.tape = QString("T1");
    // Only the creation time is set. A modification time would be lost on reading, and the second
    // writing would then differ from the first.
    full.creationTime = QDateTime(QDate(2019, 12, 31), QTime(23, 59, 59), Qt::UTC);
    full.importSettings = QVariantMap {{"mapping", "default"}};
    QTest::newRow("everything read back") << full;

    // Here size, range and dominance are not part of the catalogue encoding, so the reader must
    // put them back from their own keys.
    FileDataResult unsized;
    VideoEncoding h264 = VideoEncoding::h264();
    h264.setGeometry(FrameGeometry::simple(3840, 2160), true);
    h264.setColorRange(VideoEncoding::ColorRangeLegal);
    h264.setDominance(FrameFormat::DominanceProgressive, true);
    unsized.videoTracks << VideoStreamInfo(ContainerPos(QUrl::fromLocalFile("/m/uhd clip.mp4"), 0), h264);
    unsized.frameRate = FrameRate(60000, 1001, false);
    unsized.startFrame = 0;
    unsized.frameCount = 1000;
    QTest::newRow("unsized encoding completed from the keys") << unsized;
}

void TestFileDataResult::roundTrip()
{
    QFETCH(FileDataResult, result);

    const QVariantMap written = result.toJSON(0);
    FileDataResult read;
    MessageCapture capture;
    QVERIFY(read.fromJSON(throughJsonText(written)));
    QCOMPARE(capture.warnings(), QStringList());
    // Compares the two results by writing the second one again, which covers every key toJSON
    // writes. A value that is never written would not be noticed, so validity is compared as well.
    QCOMPARE(read.toJSON(0), written);
    QCOMPARE(read.isValid(), result.isValid());
}

// No GUI application is needed, since pictures are handled as QImage only.
QTEST_GUILESS_MAIN(TestFileDataResult)
#include "tst_filedataresult.moc"
