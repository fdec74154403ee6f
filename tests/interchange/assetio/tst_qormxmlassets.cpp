/*
 * Exercises the XML export of clips, files, images and loose log entries, and the readers that
 * take such documents back. Small builder functions make fixture records, the writers turn them
 * into bytes, and each test slot then looks at the element tree, reads the bytes again, or hands
 * them to an external tool. Clip reading exists twice, over the raw bytes and over a loaded
 * QDomDocument, and many slots demand the same result from both. Comparisons between readings go
 * through valuesOf(), which flattens a clip into plain variants. The nested slots also measure
 * heap use, so that deep documents stay comparable in cost to flat ones. Thumbnail links depend on
 * the host and port that initTestCase() sets before the other slots run.
 */
#include "interchange/assetio/QormXML.h"
#include "interchange/assetio/QormXMLAssets.h"
#include "services/metadata/JSONClient.h"

#include "HostileXml.h"
#include "MessageCapture.h"
#include "NestedXml.h"
#include "PeakHeap.h"
#include "PeerTools.h"
#include "services/monitor/ServiceMonitor.h"
#include "util/documents/XmlUtils.h"

#include <QDomDocument>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTcpServer>
#include <QtTest>

#include <functional>

using namespace AssetIO;
using Media::FrameRate;
using Media::Timecode;

namespace {

// The files service's port as the program is given it: a free one, never the service's own.
quint16 filesPort()
{
    // The function-local static runs the lambda once, so every later call returns the same number.
    // Listening without naming a port lets the system choose one, and the probe closes when the
    // lambda returns, leaving nothing listening there.
    static const quint16 port = [] {
        QTcpServer probe;
        probe.listen(QHostAddress::LocalHost);
        const quint16 free = probe.serverPort();
        // The number is handed over inside the initialiser, so the port the tests compare with and
        // the port put into thumbnail links cannot drift apart.
        Metadata::JSONClient::setFilesHttpPortForTesting(free);
        return free;
    }();
    return port;
}

// Fixture timecodes share this rate, which is why the written texts end in "25/1" and the frame
// field must stay below 25.
const FrameRate fps25(25, 1, false);
const QUuid spaceUuid("{6f1c2b3a-1111-2222-3333-444455556666}");

// Builds one file at one media space location. The id serves as file ID and, raised by 10, as a
// second number of the location, so files with different ids differ in both. Two calls with the
// same id stand for the same file, which audioInTwoFiles() relies on.
Qorm::FileLocationData fileLocation(int id, const QString &path, long long size = 1000)
{
    Qorm::FileData file;
    file.setFileID(id);
    // The type comes from the path's suffix, so "/media/big.mxf" yields the type text "mxf" that
    // fileElement() expects.
    file.setType(Util::FileType::fromSuffix(QFileInfo(path).suffix()));
    file.setFileSize(size);
    // A zero byte and more characters follow the real hash. The exported text must stop at the
    // zero byte, as fileElement() compares it with plain "abc123".
    file.setHash(QByteArray("abc123") + '\0' + "junk");
    file.setCreated(QDateTime(QDate(2024, 3, 1), QTime(12, 0, 0), Qt::UTC));
    file.setModified(QDateTime(QDate(2024, 3, 2), QTime(13, 30, 5), Qt::UTC));
    // Files inside a clip or an image are exported without their own asset data, so this text must
    // not turn up there; fileAndImageReaders() checks that their comments read back empty.
    file.assetData().setComments("file comment");
    Qorm::FileLocationData location(file);
    // The space name contains angle brackets, so the export has to escape it before an XML parser
    // can give the same name back.
    location.addMediaSpaceLocation(
        Qorm::LocationData(id, 10 + id, "Space <1>", spaceUuid, "editor", path, false, QDateTime(), QVariant()));
    return location;
}

// Wraps a file as picture material running from 10:00:00:00 to 10:00:10:00. The end is the last
// frame itself and not the one after it, which makes the expected duration one frame longer than
// ten seconds.
Qorm::VideoEssenceData video(const Qorm::FileLocationData &file)
{
    Qorm::VideoEssenceData essence;
    essence.setFileLocationData(file);
    essence.setFrameSize(Media::FrameSize(1920, 1080));
    essence.setFrameRate(fps25);
    essence.setDisplayAspectRatio(Media::AspectRatio(Media::AspectRatio::Display16_9));
    essence.setLegacyCodecName("Legacy codec");
    essence.setTimecodeStart(Timecode(10, 0, 0, 0, fps25));
    essence.setTimecodeEnd(Timecode(10, 0, 10, 0, fps25));
    return essence;
}

// Describes one track of a file. Calling it twice with the same file and different track numbers
// gives two essences of equal format, which the clip export merges into one audio element.
Qorm::AudioEssenceData audio(const Qorm::FileLocationData &file, int track)
{
    Qorm::AudioEssenceData essence(track, 1, 24, 48000, "pcm");
    essence.setFileLocationData(file);
    return essence;
}

// A clip of one MOV file with video and two audio tracks.
Qorm::ClipData movClip()
{
    Qorm::ClipData clip;
    clip.setClipID(5);
    // Markup characters and a non-ASCII letter together check escaping and encoding in one value;
    // the tests compare it unescaped after parsing.
    clip.metaData().setClipName("A001 & <b>Zoë</b>");
    clip.metaData().setScene("12");
    clip.metaData().setTake("3");
    clip.metaData().setCaptured(QDateTime(QDate(2024, 3, 1), QTime(9, 8, 7), Qt::UTC));
    clip.capture().setProject("Project ü");
    clip.capture().setTape("T1");
    clip.assetData().setComments("clip comment \"quoted\"");
    clip.assetData().setThumbnailID("0123456789ab.jpg");
    // Custom data is keyed by the field's id. The export options map that id to a user name, and
    // the readers return the value under the user name instead.
    clip.assetData().setCustomData({{"field_a", "asset value"}});
    const Qorm::FileLocationData mov = fileLocation(1, "/media/A001.mov");
    // The same file backs the picture and both audio tracks, three references in all, yet the
    // export is expected to list it once.
    clip.setVideoEssence({video(mov)});
    clip.setAudioEssence({audio(mov, 1), audio(mov, 2)});
    return clip;
}

// Parses exported bytes with Qt's own DOM and not with the program's loader, so the writer tests
// do not depend on the readers. Looking up a child of a null element gives another null element
// with empty text, so lookups can be chained without checks.
QDomElement rootOf(const QByteArray &bytes)
{
    QDomDocument document;
    document.setContent(bytes);
    return document.documentElement();
}

// Lists direct child elements in document order and keeps repeated names, while text and comment
// nodes are skipped. Comparing the result with a list therefore pins order and number as well as
// presence.
QStringList childNames(const QDomElement &element)
{
    QStringList names;
    for (QDomElement child = element.firstChildElement(); !child.isNull(); child = child.nextSiblingElement())
        names << child.tagName();
    return names;
}

// What a clip export carries through the format, for comparing two readings.
QVariantMap valuesOf(const ClipExport &clipExport)
{
    // Just the values gathered here take part in comparisons between readings. Thumbnail, capture
    // date, audio and file details are left out, so a difference in those goes unnoticed until
    // they are added to the returned map.
    const Qorm::ClipData &clip = clipExport.clip;
    QVariantList locations;
    for (const Qorm::VideoEssenceData &video : clip.videoEssence()) {
        for (const Qorm::LocationData &location : video.fileLocationData().mediaSpaceLocations())
            locations << location.userFullPath();
    }
    // The rate is part of each time's text, so two entries at the same hours, minutes, seconds and
    // frames but with different rates compare as different.
    QVariantList entries;
    for (const Qorm::LogEntryData &e : clipExport.logEntries) {
        entries << QVariantList {e.inTime().toString(Timecode::FormatWithRate),
            e.outTime().toString(Timecode::FormatWithRate), e.name(), e.comment(), e.rating(), e.color().name(),
            QVariant(e.customData())};
    }
    // Capture markers are kept apart from log entries, so a reader that puts a marker into the
    // wrong list gives a different map even if the total is the same.
    QVariantList markers;
    for (const Qorm::OldCaptureMarker &m : clipExport.markers)
        markers << QVariantList {
            m.time().toString(Timecode::FormatWithRate), m.comment(), m.color().name(), QVariant(m.customData())};
    return {{"clipname", clip.metaData().clipName()}, {"scene", clip.metaData().scene()},
        {"take", clip.metaData().take()}, {"project", clip.capture().project()}, {"tape", clip.capture().tape()},
        {"comments", clip.assetData().comments()}, {"custom", QVariant(clip.assetData().customData())},
        {"locations", locations}, {"entries", entries}, {"markers", markers}};
}

// Adds one map per clip in reading order, so swapped clips count as a difference.
QVariantList valuesOf(const QList<ClipExport> &clips)
{
    QVariantList list;
    for (const ClipExport &clip : clips)
        list << valuesOf(clip);
    return list;
}

using ClipReader = std::function<QList<ClipExport>(const QByteArray &)>;

// The clip readers: over the bytes in one pass, and over the tree.
const QList<QPair<const char *, ClipReader>> clipReaders {
    {"stream", [](const QByteArray &bytes) { return clipDataFromXML(bytes); }},
    {"tree",
        [](const QByteArray &bytes) {
            // A document the loader refuses gives an empty list, the same answer the byte reader
            // gives for input it cannot parse. Callers can then treat both readers alike.
            QDomDocument document;
            return loadQormDocument(document, bytes) ? clipDataFromXML(document) : QList<ClipExport>();
        }},
};

// Adds up both kinds of record over all clips. The nested tests mix log entries and capture
// markers in one document and state a single total for them.
int entriesOf(const QList<ClipExport> &clips)
{
    int count = 0;
    for (const ClipExport &clip : clips)
        count += clip.logEntries.size() + clip.markers.size();
    return count;
}

} // namespace

// Qt Test calls the private slots in the order they are declared, with initTestCase() ahead of the
// tests. A slot whose name ends in _data fills the table for the slot of the same name without
// that ending, which then runs once per row, so the two names must change together.
class TestQormXMLAssets : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void clipElement();
    void assetMetadataOff();
    void fileDetailsOff();
    void audioInTwoFiles();
    void fileElement();
    void imageDocument();
    void assetDocument();
    void clipReader_data();
    void clipReader();
    void clipRoundTripKeepsLogEntries();
    void fileAndImageReaders();
    void unparsable();
    void schemaAcceptsEveryWriter();
    void pythonReadsTheClip();
    void captureMarkersReadBack();
    void clipTextsReadBack();
    void streamingReadsAsTheTree_data();
    void streamingReadsAsTheTree();
    void otherEncodings_data();
    void otherEncodings();
    void nestedRecords_data();
    void nestedRecords();
    void nestedRecordsInTheTree_data();
    void nestedRecordsInTheTree();
};

void TestQormXMLAssets::initTestCase()
{
    // Called for its effect and not for its result: the port has to be in place before a clip with
    // a thumbnail is exported.
    filesPort();
    // The fixed host makes the thumbnail link predictable; clipElement() compares the whole link
    // with it.
    ServiceMonitor::instance()->setOverrideHost(Qorm::FilesHttpService, QHostAddress("192.0.2.7"));
}

// Pins the complete layout of an exported clip: the order of its children, the text form of each
// kind of value, and where a file shared by several essences is listed.
void TestQormXMLAssets::clipElement()
{
    ExportOptions options;
    options.assetCustomFields = {{"field_a", "Alpha"}};
    const QDomElement clip = rootOf(clipToXML(movClip(), options)).firstChildElement("clip");
    // The list is exact, so a new, missing or moved element fails here. Elements without a value,
    // such as proxy, are still expected in their place.
    QCOMPARE(childNames(clip),
        (QStringList {"clipname", "proxy", "status", "comments", "thumbnail", "custom", "scene", "take", "project",
            "tape", "captured", "timecode_start", "timecode_in", "timecode_out", "timecode_end", "duration", "video",
            "audio"}));
    QCOMPARE(clip.firstChildElement("clipname").text(), QString("A001 & <b>Zoë</b>"));
    QCOMPARE(clip.firstChildElement("proxy").text(), QString());
    // The folder repeats the last two characters of the thumbnail's base name: "0123456789ab.jpg"
    // is looked for under "images-ab".
    QCOMPARE(clip.firstChildElement("thumbnail").text(),
        QString("http://192.0.2.7:%1/images/images-ab/0123456789ab.jpg").arg(filesPort()));
    // The capture time was set in UTC and keeps its trailing Z, so it reads without knowledge of a
    // local time zone.
    QCOMPARE(clip.firstChildElement("captured").text(), QString("2024-03-01T09:08:07Z"));
    QCOMPARE(clip.firstChildElement("timecode_start").text(), QString("10:00:00:00:25/1"));
    QCOMPARE(clip.firstChildElement("timecode_end").text(), QString("10:00:10:00:25/1"));
    // movClip() sets no in point. An unset timecode is written as dashes, not as an empty or
    // missing element.
    QCOMPARE(clip.firstChildElement("timecode_in").text(), QString("--:--:--:--:--"));
    // Both ends count: 10:00:00:00 to 10:00:10:00 is 251 frames.
    QCOMPARE(clip.firstChildElement("duration").text(), QString("00:00:10:01:25/1"));
    const QDomElement videoElement = clip.firstChildElement("video");
    QCOMPARE(childNames(videoElement),
        (QStringList {"width", "height", "framerate", "display_aspect_ratio", "codec", "file"}));
    QCOMPARE(videoElement.firstChildElement("framerate").text(), QString("25/1"));
    QCOMPARE(videoElement.firstChildElement("display_aspect_ratio").text(), QString("16:9"));
    QCOMPARE(videoElement.firstChildElement("codec").text(), QString("Legacy codec"));
    // The MOV file is listed once, under "video", without an asset group of its own.
    QCOMPARE(childNames(videoElement.firstChildElement("file")).first(), QString("type"));
    // Two tracks of equal format become a single group with the text "2" for its tracks. It has no
    // file child, because the file already stands under the video element.
    const QDomElement audioElement = clip.firstChildElement("audio");
    QCOMPARE(childNames(audioElement), (QStringList {"tracks", "bits", "samplerate", "compression"}));
    QCOMPARE(audioElement.firstChildElement("tracks").text(), QString("2"));
    QCOMPARE(audioElement.firstChildElement("samplerate").text(), QString("48000"));
}

// Switching off asset metadata removes the clip's own status, comments, thumbnail and custom
// fields, but must leave the custom fields of its log entries alone.
void TestQormXMLAssets::assetMetadataOff()
{
    ExportOptions options;
    options.exportAssetMetadata = false;
    options.logEntryCustomFields = {{"field_l", "L"}};
    Qorm::LogEntryData entry(QImage(), "e", Timecode(10, 0, 1, 0, fps25), Timecode(), "", 3);
    // The key has to match the id in logEntryCustomFields; that pairing is what gives the marker a
    // custom element to look for.
    entry.setCustomData({{"field_l", "v"}});
    const QDomElement clip = rootOf(clipToXML(movClip(), {entry}, {}, options)).firstChildElement("clip");
    const QStringList names = childNames(clip);
    // childNames() sees direct children alone, so the custom element deeper inside the marker does
    // not count as one of the clip's.
    for (const char *absent : {"status", "comments", "thumbnail", "custom"})
        QVERIFY2(!names.contains(absent), absent);
    QVERIFY(!clip.firstChildElement("markers").firstChildElement("marker").firstChildElement("custom").isNull());
}

// Without file details the essence groups stay and lose their file elements, and an export of a
// single file leaves the root without children.
void TestQormXMLAssets::fileDetailsOff()
{
    ExportOptions options;
    options.exportFileDetails = false;
    Qorm::ClipData clip = movClip();
    // A data essence is added so that a third kind of group, beside video and audio, has a file
    // that must be left out.
    Qorm::DataEssenceData data;
    data.setFileLocationData(fileLocation(3, "/media/A001.xml"));
    clip.setDataEssence({data});
    const QDomElement element = rootOf(clipToXML(clip, options)).firstChildElement("clip");
    // elementsByTagName() searches every depth below the clip, so one comparison covers the video,
    // audio and data groups together.
    QCOMPARE(element.elementsByTagName("file").size(), 0);
    QCOMPARE(childNames(element.firstChildElement("data")), QStringList {"tracks"});
    QVERIFY(rootOf(fileToXML(fileLocation(1, "/media/a.mxf"), options)).firstChildElement().isNull());
}

void TestQormXMLAssets::audioInTwoFiles()
{
    Qorm::ClipData clip;
    // File 7 is passed twice, as separate objects with the same id, and file 8 stands between
    // them. Two file elements are expected, in the order of first appearance: left.wav, then
    // right.wav.
    clip.setAudioEssence({audio(fileLocation(7, "/media/left.wav"), 1), audio(fileLocation(8, "/media/right.wav"), 2),
        audio(fileLocation(7, "/media/left.wav"), 3)});
    const QDomElement audioElement
        = rootOf(clipToXML(clip, ExportOptions())).firstChildElement("clip").firstChildElement("audio");
    const QDomNodeList files = audioElement.elementsByTagName("file");
    QCOMPARE(files.size(), 2);
    QCOMPARE(XmlUtils::readTextContainingElement(files.at(0).toElement(), "filename"), QString("left.wav"));
    QCOMPARE(XmlUtils::readTextContainingElement(files.at(1).toElement(), "filename"), QString("right.wav"));
}

// Covers a file exported on its own, which, unlike a file inside a clip, carries asset data in
// front of its details. The second half switches off the location and backup parts.
void TestQormXMLAssets::fileElement()
{
    // The size is 5368709120 + 3 = 5368709123, beyond the 4294967295 that 32 bits can hold. The LL
    // suffix makes the multiplication itself run in 64 bits; with plain int factors it would
    // overflow before the result is passed on.
    Qorm::FileLocationData file = fileLocation(4, "/media/big.mxf", 5LL * 1024 * 1024 * 1024 + 3);
    file.setGoneMediaSpaceLocations(
        {Qorm::LocationData(4, 99, "Old", QUuid(), "u", "/old/big.mxf", false, QDateTime(), QVariant())});
    // Both backups are given a list of volumes, but it is expected in the output for the tape
    // backup alone. The disk backup's list is there to show that it is dropped.
    file.setBackupLocations({Qorm::BackupLocationData(Qorm::TapeBackup, "tag1", "/lto", 4, {"T01", "T02"}),
        Qorm::BackupLocationData(Qorm::DiskBackup, "tag2", "/disk", 4, {"ignored"})});
    ExportOptions options;
    const QDomElement element = rootOf(fileToXML(file, options)).firstChildElement("file");
    // Each backup location becomes an element of its own, hence the repeated last name.
    QCOMPARE(childNames(element),
        (QStringList {"status", "comments", "thumbnail", "type", "hash", "created", "modified", "size", "location",
            "gone_location", "backup", "backup"}));
    // A file on its own must not be described in terms of a proxy.
    QVERIFY(!element.firstChildElement("status").text().contains("No Proxy"));
    QCOMPARE(element.firstChildElement("type").text(), QString("mxf"));
    QCOMPARE(element.firstChildElement("hash").text(), QString("abc123"));
    QCOMPARE(element.firstChildElement("size").text(), QString("5368709123"));
    QCOMPARE(element.firstChildElement("modified").text(), QString("2024-03-02T13:30:05Z"));
    const QDomElement location = element.firstChildElement("location");
    QCOMPARE(location.firstChildElement("mediaspace").firstChildElement("name").text(), QString("Space <1>"));
    // The id is written without the braces that the QUuid was made from.
    QCOMPARE(location.firstChildElement("mediaspace").firstChildElement("id").text(),
        QString("6f1c2b3a-1111-2222-3333-444455556666"));
    QCOMPARE(location.firstChildElement("filename").text(), QString("big.mxf"));
    QCOMPARE(location.firstChildElement("path").text(), QString("/media/big.mxf"));
    QCOMPARE(location.firstChildElement("user").text(), QString("editor"));
    const QDomElement tape = element.firstChildElement("backup");
    QCOMPARE(childNames(tape), (QStringList {"type", "tag", "path", "date", "tapes"}));
    // Several tapes share one element, joined by a comma without a space.
    QCOMPARE(tape.firstChildElement("tapes").text(), QString("T01,T02"));
    // nextSiblingElement() moves from the tape backup to the disk backup; its names end at the
    // date, without tapes.
    QCOMPARE(childNames(tape.nextSiblingElement("backup")), (QStringList {"type", "tag", "path", "date"}));

    // The same options object is reused, so nothing but these three settings differs from the
    // first export. Of the twelve names above, the last four go and the first eight stay in order.
    options.exportLocationDetails = false;
    options.exportGoneLocations = false;
    options.exportBackupDetails = false;
    QCOMPARE(childNames(rootOf(fileToXML(file, options)).firstChildElement("file")),
        (QStringList {"status", "comments", "thumbnail", "type", "hash", "created", "modified", "size"}));
}

void TestQormXMLAssets::imageDocument()
{
    Qorm::ImageEssenceData image;
    image.setFileLocationData(fileLocation(9, "/media/still.jpg"));
    image.setFrameSize(Media::FrameSize(640, 480));
    image.assetData().setComments("image comment");
    const QByteArray bytes = imageToXML(image, ExportOptions());
    // Compares raw bytes, since a parser would hide the exact header. The text stops after the
    // version, which leaves room for further attributes on the root element.
    QVERIFY2(bytes.startsWith("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<!DOCTYPE qorm>\n<qorm version=\"2\""),
        bytes.constData());
    const QDomElement element = rootOf(bytes).firstChildElement("image");
    QCOMPARE(
        childNames(element), (QStringList {"status", "comments", "thumbnail", "width", "height", "preview", "file"}));
    // No preview was set, and the element is expected all the same, with empty text.
    QCOMPARE(element.firstChildElement("preview").text(), QString());
    // A file inside an image begins with its type: status, comments and thumbnail belong to the
    // image around it. fileElement() shows the longer form for a file on its own.
    QCOMPARE(childNames(element.firstChildElement("file")).first(), QString("type"));
    // The document type line belongs to the image export; an export of a single file must not have
    // one.
    QVERIFY(!fileToXML(fileLocation(1, "/a.mxf"), ExportOptions()).contains("DOCTYPE"));
}

void TestQormXMLAssets::assetDocument()
{
    ExportOptions options;
    // This setting concerns the entries held by a clip. The loose entries are a separate argument
    // of assetsToXML().
    options.exportMarkers = false;
    ClipExport clip {
        movClip(), {Qorm::LogEntryData(QImage(), "in clip", Timecode(10, 0, 0, 0, fps25), Timecode(), "", 3)}, {}};
    // An image without any data still has to produce its element, as the list of root children
    // below shows.
    Qorm::ImageEssenceData image;
    const QList<Qorm::LogEntryData> loose {
        Qorm::LogEntryData(QImage(), "loose", Timecode(1, 0, 0, 0, fps25), Timecode(), "", 3)};
    const QDomElement root = rootOf(assetsToXML({clip}, {image}, {fileLocation(2, "/b.mxf")}, loose, options));
    // The kinds come out in a fixed order, and a loose entry stands directly under the root
    // without a markers container round it.
    QCOMPARE(childNames(root), (QStringList {"clip", "image", "file", "marker"}));
    // The clip's own entries follow exportMarkers; the loose ones are written all the same.
    QVERIFY(root.firstChildElement("clip").firstChildElement("markers").isNull());
    QCOMPARE(root.firstChildElement("marker").firstChildElement("name").text(), QString("loose"));
}

// In each row an empty videoPath means that no video essence may be read. An expected entry is
// written as its name or, if it has none, as "|" followed by its comment, so "|m" is an unnamed
// entry with the comment m.
void TestQormXMLAssets::clipReader_data()
{
    QTest::addColumn<QByteArray>("document");
    QTest::addColumn<QString>("videoPath");
    QTest::addColumn<QStringList>("entries");
    QTest::newRow("no video") << QByteArray("<qorm version='2'><clip><clipname>c</clipname></clip></qorm>") << QString()
                              << QStringList();
    QTest::newRow("video without filename")
        << QByteArray("<qorm version='2'><clip><video><width>1</width></video></clip></qorm>") << QString()
        << QStringList();
    // The first video names a file, yet nothing is expected from it: a second video element, even
    // an empty one, leaves the clip without video essence.
    QTest::newRow("two videos") << QByteArray("<qorm version='2'><clip><video><file><location><filename>a</filename>"
                                              "</location></file></video><video/></clip></qorm>")
                                << QString() << QStringList();
    // The filename alone is enough for a video essence, and it comes back as the full path of the
    // location.
    QTest::newRow("one video") << QByteArray("<qorm version='2'><clip><video><file><location><filename>a.mov</filename>"
                                             "</location></file></video></clip></qorm>")
                               << QString("a.mov") << QStringList();
    // Times in this version carry no rate. Entries from both containers are expected in one list,
    // log entries first, and the marker with a timecode arrives as a log entry and not as a
    // capture marker.
    QTest::newRow("version 1 log entries and markers") << QByteArray(
        "<qorm version='1'><clip><logentries><logentry><in>10:00:00:00</in><name>l</name></logentry>"
        "</logentries><markers><marker><timecode>10:00:01:00</timecode><comment>m</comment></marker>"
        "</markers></clip></qorm>") << QString() << QStringList {"l", "|m"};
}

void TestQormXMLAssets::clipReader()
{
    QFETCH(QByteArray, document);
    QFETCH(QString, videoPath);
    QFETCH(QStringList, entries);
    MessageCapture capture;
    const QList<ClipExport> clips = clipDataFromXML(document);
    // Each row holds one clip, even if it is empty, so a reader may not drop a clip for lack of
    // content.
    QCOMPARE(clips.size(), 1);
    const Qorm::ClipData &clip = clips.constFirst().clip;
    QCOMPARE(clip.videoEssence().isEmpty(), videoPath.isEmpty());
    if (!videoPath.isEmpty())
        QCOMPARE(clip.videoEssence().constFirst().fileLocationData().mediaSpaceLocations().constFirst().userFullPath(),
            videoPath);
    QStringList names;
    // The name wins over the comment here; the bar keeps an entry identified by its comment from
    // being mistaken for a named one.
    for (const Qorm::LogEntryData &e : clips.constFirst().logEntries)
        names << (e.name().isEmpty() ? "|" + e.comment() : e.name());
    QCOMPARE(names, entries);
    QVERIFY(clips.constFirst().markers.isEmpty());
}

// Sends a clip with both kinds of record through the writer and back. Custom fields do not return
// exactly as they went in, since the id is replaced by the user name on the way.
void TestQormXMLAssets::clipRoundTripKeepsLogEntries()
{
    ExportOptions options;
    options.assetCustomFields = {{"field_a", "Alpha"}};
    const QList<Qorm::LogEntryData> entries {
        Qorm::LogEntryData(QImage(), "first", Timecode(10, 0, 1, 0, fps25), Timecode(10, 0, 2, 0, fps25), "c1", 4),
        Qorm::LogEntryData(QImage(), "second", Timecode(10, 0, 3, 0, fps25), Timecode(), "c2", 2)};
    const QList<Qorm::OldCaptureMarker> markers {
        Qorm::OldCaptureMarker(Timecode(10, 0, 5, 0, fps25), "m", QColor(Qt::red))};
    const QByteArray bytes = clipToXML(movClip(), entries, markers, options);
    // Log entries and the capture marker are written into separate containers of the same name, so
    // the reader cannot tell them apart by the container's name.
    QCOMPARE(rootOf(bytes).firstChildElement("clip").elementsByTagName("markers").size(), 2);
    const QList<ClipExport> read = clipDataFromXML(bytes);
    QCOMPARE(read.size(), 1);
    const ClipExport &clip = read.constFirst();
    QCOMPARE(clip.clip.metaData().clipName(), QString("A001 & <b>Zoë</b>"));
    QCOMPARE(clip.clip.metaData().scene(), QString("12"));
    QCOMPARE(clip.clip.metaData().take(), QString("3"));
    QCOMPARE(clip.clip.capture().project(), QString("Project ü"));
    QCOMPARE(clip.clip.capture().tape(), QString("T1"));
    QCOMPARE(clip.clip.assetData().comments(), QString("clip comment \"quoted\""));
    // Written from "field_a", read back under "Alpha", the name given in the options.
    QCOMPARE(clip.clip.assetData().customData(), (QMap<QString, QVariant> {{"Alpha", "asset value"}}));
    QCOMPARE(clip.clip.videoEssence().size(), 1);
    QCOMPARE(clip.logEntries.size(), 2);
    QCOMPARE(clip.logEntries.at(0).name(), QString("first"));
    QCOMPARE(clip.logEntries.at(1).comment(), QString("c2"));
    // The capture marker reads back as one.
    QCOMPARE(clip.markers.size(), 1);
    QCOMPARE(clip.markers.at(0).time(), Timecode(10, 0, 5, 0, fps25));
    QCOMPARE(clip.markers.at(0).comment(), QString("m"));
    QCOMPARE(clip.markers.at(0).color(), QColor(Qt::red));
    // The markers reader of the logging import reads the same clip document: the capture
    // marker as an entry at its time.
    const QList<Qorm::LogEntryData> logged = markerListFromXML(bytes);
    // Two log entries and one capture marker make three. The capture marker follows the log
    // entries, so it sits at index 2.
    QCOMPARE(logged.size(), 3);
    QCOMPARE(logged.at(2).inTime(), Timecode(10, 0, 5, 0, fps25));
    QCOMPARE(logged.at(2).comment(), QString("m"));
}

void TestQormXMLAssets::fileAndImageReaders()
{
    Qorm::ImageEssenceData image;
    image.assetData().setComments("image words");
    image.assetData().setCustomData({{"field_i", "iv"}});
    image.setFileLocationData(fileLocation(9, "/media/still.jpg"));
    ExportOptions options;
    options.assetCustomFields = {{"field_i", "Image field"}};
    Qorm::FileLocationData top = fileLocation(2, "/b.mxf");
    // Replaces the comment that fileLocation() set, which lets this file be told apart from the
    // ones inside the clip and the image.
    top.fileData().assetData().setComments("top file");
    const QByteArray bytes = assetsToXML({ClipExport {movClip(), {}, {}}}, {image}, {top}, {}, options);
    const QList<Qorm::AssetData> files = fileFromXML(bytes);
    // The files inside the clip and the image count too, with empty comments.
    QCOMPARE(files.size(), 3);
    // Document order decides the positions: the clip's file, the image's file, then the file at
    // the root. The first two had "file comment" set on them, but it was never written.
    QCOMPARE(files.at(0).comments(), QString());
    QCOMPARE(files.at(1).comments(), QString());
    QCOMPARE(files.at(2).comments(), QString("top file"));
    const QList<Qorm::AssetData> images = imageFromXML(bytes);
    QCOMPARE(images.size(), 1);
    QCOMPARE(images.constFirst().comments(), QString("image words"));
    QCOMPARE(images.constFirst().customData(), (QMap<QString, QVariant> {{"Image field", "iv"}}));
    // The image reader has to accept a document with a single image as well as a collection.
    QCOMPARE(imageFromXML(imageToXML(image, options)).size(), 1);
}

// Broken input gives an empty list and a logged warning, not a partial result. The first document
// already holds a clip with some text when it breaks off, and even that clip is not returned.
void TestQormXMLAssets::unparsable()
{
    MessageCapture capture;
    QVERIFY(clipDataFromXML(QByteArray("<qorm version='2'><clip><clipname>x")).isEmpty());
    QVERIFY(fileFromXML(QByteArray("<qorm><file>")).isEmpty());
    QVERIFY(imageFromXML(QByteArray("")).isEmpty());
    // filter() keeps the warnings that contain this text. Three of them for three calls means each
    // reader reports its failure once.
    QCOMPARE(capture.warnings().filter("readXMLFile:").size(), 3);
}

// Runs documents from each writer through an external schema check, with the options that drop
// whole groups, so a change in the written layout has to be matched in the schema.
void TestQormXMLAssets::schemaAcceptsEveryWriter()
{
    if (!PeerTools::haveTool("xmllint"))
        QSKIP("xmllint is not installed");
    MessageCapture capture;
    Qorm::ClipData clip = movClip();
    // movClip() has no proxy and writes an empty element; setting one here lets the schema see the
    // filled form.
    clip.setProxyFile(3, "proxy-0123.mp4", Media::ProxyTypeStreaming);
    Qorm::DataEssenceData data;
    data.setFileLocationData(fileLocation(3, "/media/A001.xml"));
    clip.setDataEssence({data});
    Qorm::FileLocationData file = fileLocation(4, "/media/big.mxf");
    // One backup with tapes and one without cover both shapes of the backup element.
    file.setBackupLocations({Qorm::BackupLocationData(Qorm::TapeBackup, "t", "/lto", 4, {"T01"}),
        Qorm::BackupLocationData(Qorm::DiskBackup, "d", "/disk", 4, {})});
    file.setGoneMediaSpaceLocations(
        {Qorm::LocationData(4, 99, "Old", QUuid(), "u", "/o.mxf", false, QDateTime(), QVariant())});
    Qorm::ImageEssenceData image;
    image.setFileLocationData(fileLocation(9, "/media/still.jpg"));
    image.setPreviewThumbnailID("preview-ab.jpg");
    const QList<Qorm::LogEntryData> entries {
        Qorm::LogEntryData(QImage(), "e", Timecode(10, 0, 1, 0, fps25), Timecode(), "", 3)};
    Qorm::OldCaptureMarker marker(Timecode(10, 0, 5, 0, fps25), "m", QColor(Qt::red));
    marker.setCustomData({{"field_m", "1"}});
    // Each of these options turns off a single group, so the schema must accept documents with
    // that group missing while the rest is present.
    ExportOptions noFiles;
    noFiles.exportFileDetails = false;
    ExportOptions noAssets;
    noAssets.exportAssetMetadata = false;
    // The last document comes from a clip without any data, the smallest output the clip writer is
    // asked for here.
    const QList<QByteArray> documents {clipToXML(clip, entries, {marker}, ExportOptions()), clipToXML(clip, noFiles),
        clipToXML(clip, noAssets), fileToXML(file, ExportOptions()), fileToXML(file, noFiles),
        imageToXML(image, ExportOptions()),
        assetsToXML({ClipExport {clip, entries, {marker}}}, {image}, {file}, entries, ExportOptions()),
        clipToXML(Qorm::ClipData(), ExportOptions())};
    for (const QByteArray &document : documents) {
        // An empty text means the document was accepted. Otherwise the message shows the reason
        // followed by the whole document, since the list index alone would not tell which one
        // failed.
        const QString failure = PeerTools::relaxNgFailure(document);
        QVERIFY2(failure.isEmpty(), qPrintable(failure + "\n" + document));
    }
}

// Reads an export with a parser that shares no code with the program, so an error made alike by
// writer and reader cannot cancel itself out.
void TestQormXMLAssets::pythonReadsTheClip()
{
    if (!PeerTools::haveTool("python3"))
        QSKIP("python3 is not installed");
    ExportOptions options;
    options.assetCustomFields = {{"field_a", "Alpha ä"}};
    // The script reads standard input as bytes, leaving the decoding to the XML declaration.
    // Missing or empty texts become empty strings through the "or", and json.dumps() escapes
    // non-ASCII letters by default, so the answer does not depend on the encoding of standard
    // output.
    static const char script[] = R"(
import json, sys, xml.etree.ElementTree as ET
root = ET.fromstring(sys.stdin.buffer.read())
clip = root.find('clip')
out = {k: clip.findtext(k) or '' for k in ('clipname', 'comments', 'scene', 'take', 'project', 'tape', 'captured')}
out['custom'] = {f.get('username'): f.text for f in clip.find('custom').iter('customfield')}
out['files'] = [f.findtext('location/path') for f in clip.iter('file')]
out['size'] = clip.findtext('video/file/size')
sys.stdout.write(json.dumps(out))
)";
    QString failure;
    const QByteArray answer = PeerTools::python(script, clipToXML(movClip(), options), &failure);
    QVERIFY2(failure.isEmpty(), qPrintable(failure));
    const QVariantMap read = QJsonDocument::fromJson(answer).object().toVariantMap();
    QCOMPARE(read.value("clipname").toString(), QString("A001 & <b>Zoë</b>"));
    QCOMPARE(read.value("comments").toString(), QString("clip comment \"quoted\""));
    QCOMPARE(read.value("project").toString(), QString("Project ü"));
    QCOMPARE(read.value("captured").toString(), QString("2024-03-01T09:08:07Z"));
    QCOMPARE(read.value("custom").toMap(), (QVariantMap {{"Alpha ä", "asset value"}}));
    // iter() visits every depth, so a single path shows that the file shared by the picture and
    // two tracks is written once.
    QCOMPARE(read.value("files").toList(), QVariantList {"/media/A001.mov"});
    QCOMPARE(read.value("size").toString(), QString("1000"));
}

// Capture markers written with a clip read back, through the program's own reader, as the
// markers they were written from.
void TestQormXMLAssets::captureMarkersReadBack()
{
    // Time, comment, colour and custom data vary with the index, so markers that are swapped or
    // merged cannot compare equal by chance.
    ExportOptions options;
    options.markerCustomFields = {{"field_m", "Moment"}};
    QList<Qorm::OldCaptureMarker> markers;
    const QList<QColor> colours {Qt::red, Qt::green, Qt::blue, Qt::cyan, Qt::yellow};
    for (int i = 0; i < 10; ++i) {
        // The index serves as seconds and frames and stays below 25. For i = 3 the marker sits at
        // 10:00:03:03, reads "marker 3 & <3>" because arg() fills both places, and takes the
        // fourth colour.
        Qorm::OldCaptureMarker marker(
            Timecode(10, 0, i, i, fps25), QString("marker %1 & <%1>").arg(i), colours.at(i % 5));
        // Markers 0, 3, 6 and 9 get a custom value and the others none, which also shows that a
        // value does not leak into the next marker.
        if (i % 3 == 0)
            marker.setCustomData({{"field_m", QString("goal %1").arg(i)}});
        markers << marker;
    }
    // One ordinary log entry travels along, to show that the reader still sorts the two kinds into
    // their own lists.
    const QList<Qorm::LogEntryData> entries {
        Qorm::LogEntryData(QImage(), "entry", Timecode(10, 0, 1, 0, fps25), Timecode(10, 0, 2, 0, fps25), "", 4)};
    for (const QByteArray &bytes : {clipToXML(movClip(), entries, markers, options),
             assetsToXML({ClipExport {movClip(), entries, markers}}, {}, {}, {}, options)}) {
        QDomDocument document;
        QVERIFY(loadQormDocument(document, bytes));
        // The first reading comes from the bytes and the second from the loaded tree; both have to
        // pass the same checks.
        for (const QList<ClipExport> &read : {clipDataFromXML(bytes), clipDataFromXML(document)}) {
            QCOMPARE(read.size(), 1);
            QCOMPARE(read.at(0).logEntries.size(), 1);
            QCOMPARE(read.at(0).markers.size(), markers.size());
            for (int i = 0; i < markers.size(); ++i) {
                const Qorm::OldCaptureMarker &marker = read.at(0).markers.at(i);
                QCOMPARE(marker.time(), markers.at(i).time());
                QCOMPARE(marker.comment(), markers.at(i).comment());
                QCOMPARE(marker.color(), markers.at(i).color());
                // Custom values come back under their user names.
                QMap<QString, QVariant> custom;
                if (i % 3 == 0)
                    custom.insert("Moment", QString("goal %1").arg(i));
                QCOMPARE(marker.customData(), custom);
            }
        }
    }
}

// Clip texts that XML cannot hold as they are still read back as written.
void TestQormXMLAssets::clipTextsReadBack()
{
    // Each part is a separate trap. XML 1.0 forbids the vertical tab and U+0001, and a lone
    // surrogate has no UTF-8 form. "_x000B_" is ordinary text that looks like an escape and must
    // not be decoded into a tab. The emoji needs a surrogate pair that has to stay whole, and a
    // parser would turn a plain CR LF into LF.
    const QString odd
        = QString("A\v") + QChar(0x01) + QChar(0xD800) + " _x000B_ " + QString::fromUcs4(U"\U0001F3AC") + "\r\n";
    Qorm::ClipData clip = movClip();
    clip.metaData().setClipName(odd);
    // Different endings keep the fields apart, so a value read into the wrong field is noticed.
    clip.metaData().setScene(odd + "s");
    clip.assetData().setComments(odd + "c");
    clip.assetData().setCustomData({{"field_a", odd}});
    ExportOptions options;
    // The user name is written as an attribute, where parsers also normalise white space, so it
    // needs the same protection as element text.
    options.assetCustomFields = {{"field_a", "Alpha" + odd}};
    const QByteArray bytes = clipToXML(clip, options);
    // Well-formedness is checked if the tool is there; the reading below runs either way.
    if (PeerTools::haveTool("xmllint"))
        QVERIFY2(PeerTools::wellFormedFailure(bytes).isEmpty(), qPrintable(PeerTools::wellFormedFailure(bytes)));
    const QList<ClipExport> read = clipDataFromXML(bytes);
    QCOMPARE(read.size(), 1);
    QCOMPARE(read.at(0).clip.metaData().clipName(), odd);
    QCOMPARE(read.at(0).clip.metaData().scene(), odd + "s");
    QCOMPARE(read.at(0).clip.assetData().comments(), odd + "c");
    QCOMPARE(read.at(0).clip.assetData().customData(), (QMap<QString, QVariant> {{"Alpha" + odd, odd}}));
    QCOMPARE(imageFromXML(imageToXML(Qorm::ImageEssenceData(), ExportOptions())).size(), 1);
}

// The rows state no expected values, since the test compares two readers with each other. They
// gather written documents and hand-made ones where a reader that works in one pass could easily
// choose another element than a search through the tree.
void TestQormXMLAssets::streamingReadsAsTheTree_data()
{
    QTest::addColumn<QByteArray>("document");
    ExportOptions options;
    options.assetCustomFields = {{"field_a", "Alpha"}};
    const QList<Qorm::LogEntryData> entries {
        Qorm::LogEntryData(QImage(), "e", Timecode(10, 0, 1, 0, fps25), Timecode(), "c", 2)};
    const QList<Qorm::OldCaptureMarker> markers {Qorm::OldCaptureMarker(Timecode(10, 0, 5, 0, fps25), "m", Qt::red)};
    QTest::newRow("clip written") << clipToXML(movClip(), entries, markers, options);
    QTest::newRow("assets written") << assetsToXML(
        {ClipExport {movClip(), entries, markers}, ClipExport()}, {}, {}, entries, options);
    const QByteArray head = "<qorm version='2'>";
    // The take follows the closed inner clip and belongs to the outer one, so the byte reader has
    // to return to the outer clip's state after the inner clip ends.
    QTest::newRow("nested clips") << head
            + "<clip><clipname>outer</clipname><clip><clipname>inner</clipname><scene>s</scene><video><filename>"
              "a.mov</filename></video><markers><marker><in>10:00:00:00:25/1</in></marker></markers></clip>"
              "<take>t</take></clip></qorm>";
    // A file's comment precedes the clip's own, and a deeper filename precedes a direct one. The
    // custom field mixes plain text with several value elements, one of them empty.
    QTest::newRow("texts from deeper elements") << head
            + "<clip><file><comments>file comment</comments></file><comments>clip comment</comments><video>"
              "<x><filename>deep.mov</filename></x><filename>second.mov</filename></video><custom>"
              "<customfield username='u' id='i'>v<value>1</value><value></value><value>2</value></customfield>"
              "</custom></clip></qorm>";
    QTest::newRow("custom not a direct child")
        << head + "<clip><x><custom><customfield id='k'>v</customfield></custom></x></clip></qorm>";
    // One case per field: a child element, white space alone, a comment, a processing instruction
    // and a CDATA section stand where plain text is usual.
    QTest::newRow("first child not text") << head
            + "<clip><clipname><b>bold</b></clipname><scene>  </scene><take><!--c--></take><project><?p x?>"
              "</project><tape><![CDATA[ t ]]></tape></clip></qorm>";
    QTest::newRow("version 1") << QByteArray(
        "<qorm version='1'><clip><logentries><logentry><in>10:00:00:00</in><name>l</name></logentry>"
        "</logentries><markers><marker><timecode>10:00:01:00</timecode><comment>m</comment></marker>"
        "</markers></clip></qorm>");
    QTest::newRow("two videos") << head + "<clip><video><filename>a</filename></video><video/></clip></qorm>";
    // These markers have no clip round them, so the question is whether they stay out of the clip
    // that follows.
    QTest::newRow("containers outside clips") << head
            + "<markers><marker><in>10:00:00:00:25/1</in></marker></markers><clip><clipname>c</clipname>"
              "</clip></qorm>";
    // Puts an escaped control character next to the same character in raw form, which XML does not
    // allow.
    QTest::newRow("escaped and raw") << head + "<clip><clipname>a_x000B_\x0B</clipname></clip></qorm>";
    QTest::newRow("broken off") << head + "<clip><clipname>x</clipname>";
    // Goes past the 250 levels that the nested rows require to be readable.
    QTest::newRow("too deep") << head + QByteArray("<clip>").repeated(300) + QByteArray("</clip>").repeated(300)
            + "</qorm>";
}

// The streaming clip reader gives what the element-level reader gives over the tree.
void TestQormXMLAssets::streamingReadsAsTheTree()
{
    QFETCH(QByteArray, document);
    MessageCapture capture;
    QDomDocument dom;
    const bool parsed = loadQormDocument(dom, document);
    // When the tree cannot be loaded, the byte reader must return nothing either, even if it had
    // already passed complete text before the break.
    QCOMPARE(valuesOf(clipDataFromXML(document)), parsed ? valuesOf(clipDataFromXML(dom)) : QVariantList());
}

void TestQormXMLAssets::otherEncodings_data()
{
    QTest::addColumn<QByteArray>("document");
    QTest::addColumn<QByteArray>("utf8");
    // The second comment joins a non-ASCII letter, a control character that needs escaping and
    // "_x", which begins like an escape without being one.
    const QList<Qorm::OldCaptureMarker> markers {Qorm::OldCaptureMarker(Timecode(10, 0, 1, 0, fps25), "a", Qt::red),
        Qorm::OldCaptureMarker(Timecode(10, 0, 2, 0, fps25), "Zoë \v_x", Qt::green),
        Qorm::OldCaptureMarker(Timecode(10, 0, 3, 0, fps25), "锟京", Qt::blue)};
    const QByteArray utf8 = clipToXML(movClip(), {}, markers, ExportOptions());
    const QString text = QString::fromUtf8(utf8);
    // Saved again in another encoding, its declaration naming that encoding. In GB18030 the
    // last marker's text holds the bytes of U+FFFE in UTF-8.
    for (const char *codec : {"UTF-16LE", "UTF-16BE", "UTF-32LE", "UTF-32BE", "GB18030"}) {
        // The replacement works on a copy, because replace() changes the string it is called on
        // and the next round needs the UTF-8 declaration again.
        const QString declared = QString(text).replace(
            QLatin1String("encoding=\"UTF-8\""), QStringLiteral("encoding=\"%1\"").arg(QLatin1String(codec)));
        QTest::newRow(codec) << HostileXml::encoded(codec, declared) << utf8;
        // The four UTF encodings get a second row that starts with a byte-order mark, giving nine
        // rows with GB18030.
        if (QByteArray(codec).startsWith("UTF"))
            QTest::newRow(qPrintable(QStringLiteral("%1 with its byte-order mark").arg(QLatin1String(codec))))
                << HostileXml::encoded(codec, QChar(QChar::ByteOrderMark) + declared) << utf8;
    }
}

// The own XML in any encoding the bounds read holds the records it holds in UTF-8, for the
// streaming readers and the tree alike; the escape of earlier files leaves its bytes alone.
void TestQormXMLAssets::otherEncodings()
{
    QFETCH(QByteArray, document);
    QFETCH(QByteArray, utf8);
    QVERIFY(XmlUtils::boundsError(document).isEmpty());

    // The UTF-8 reading is the reference. Its counts are checked first, so that the later
    // comparisons cannot succeed on two empty results.
    const QList<ClipExport> written = clipDataFromXML(utf8);
    QCOMPARE(written.size(), 1);
    QCOMPARE(written.at(0).markers.size(), 3);
    const QVariantList clips = valuesOf(written);
    // Reduces a list of entries to time and comment, enough to notice a wrongly decoded text or a
    // lost entry.
    const auto entries = [](const QList<Qorm::LogEntryData> &read) {
        QStringList texts;
        for (const Qorm::LogEntryData &e : read)
            texts << e.inTime().toString(Timecode::FormatWithRate) + ' ' + e.comment();
        return texts;
    };
    const QStringList markers = entries(markerListFromXML(utf8));
    QCOMPARE(markers.size(), 3);
    QCOMPARE(markers.at(1), QString("10:00:02:00:25/1 Zoë \v_x"));

    QCOMPARE(valuesOf(clipDataFromXML(document)), clips);
    QCOMPARE(entries(markerListFromXML(document)), markers);
    QDomDocument dom;
    QVERIFY(loadQormDocument(dom, document));
    QCOMPARE(valuesOf(clipDataFromXML(dom)), clips);
    QCOMPARE(entries(markerListFromXML(dom)), markers);
    // A document in a declared encoding of its own has to come back byte for byte.
    QCOMPARE(ownXmlBytes(document), document);
}

// Every row pairs a nested document with a flat one that holds the same records. The clip and
// entry counts apply to both.
void TestQormXMLAssets::nestedRecords_data()
{
    QTest::addColumn<QByteArray>("nested");
    QTest::addColumn<QByteArray>("flat");
    QTest::addColumn<int>("clips");
    QTest::addColumn<int>("entries");
    using NestedXml::flat;
    using NestedXml::nested;
    using NestedXml::sideBySide;
    const QByteArray head = "<qorm version='2'><clip><clipname>c</clipname>";
    const QByteArray tail = "</clip></qorm>";
    // Log entries, and capture markers every fourth.
    const auto markers = [](int count) {
        // Every fourth record takes the form with a timecode and a comment, the others the form
        // with an in point and a name. Records 0 to 2 are e0, e1 and e2, record 3 is m3; of 4000
        // records 1000 are capture markers.
        return NestedXml::records(count, [](int i) {
            const QByteArray name = QByteArray::number(i);
            return i % 4 == 3 ? "<marker><timecode>10:00:00:00:25/1</timecode><comment>m" + name + "</comment></marker>"
                              : "<marker><in>10:00:00:00:25/1</in><name>e" + name + "</name></marker>";
        });
    };
    QTest::newRow("markers in a clip, 64 deep over 4000")
        << head + nested("<markers>", "</markers>", 64, markers(4000)) + tail
        << head + flat("<markers>", "</markers>", markers(4000)) + tail << 1 << 4000;
    QTest::newRow("markers in a clip, 2000 in the deepest of 250")
        << head + nested("<markers>", "</markers>", 250, markers(2000), true) + tail
        << head + flat("<markers>", "</markers>", markers(2000)) + tail << 1 << 2000;
    const QList<QByteArray> logEntries = NestedXml::records(4000,
        [](int i) { return "<logentry><in>10:00:00:00</in><name>e" + QByteArray::number(i) + "</name></logentry>"; });
    QTest::newRow("log entries in a clip of version 1, 64 deep over 4000")
        << "<qorm version='1'><clip>" + nested("<logentries>", "</logentries>", 64, logEntries) + tail
        << "<qorm version='1'><clip>" + flat("<logentries>", "</logentries>", logEntries) + tail << 1 << 4000;
    // A container belongs to the nearest clip round it.
    const QByteArray clip = "<clip><clipname>c%1</clipname><markers>";
    // Clips sit inside the markers of other clips here. Each of the 125 clips must keep its own
    // share of the 4000 markers, as in the document with the clips side by side.
    QTest::newRow("clips in the markers of clips, 125 deep over 4000")
        << "<qorm version='2'>" + nested(clip, "</markers></clip>", 125, markers(4000)) + "</qorm>"
        << "<qorm version='2'>" + sideBySide(clip, "</markers></clip>", 125, markers(4000)) + "</qorm>" << 125 << 4000;
    const QByteArray bare = "<clip><clipname>c%1</clipname>";
    // The 2000 markers and their container are joined into a single piece, so they go into the
    // deepest clip together.
    const QList<QByteArray> deepest {flat("<markers>", "</markers>", markers(2000))};
    QTest::newRow("clips 250 deep, 2000 markers in the deepest")
        << "<qorm version='2'>" + nested(bare, "</clip>", 250, deepest, true) + "</qorm>"
        << "<qorm version='2'>" + sideBySide(bare, "</clip>", 250, deepest, true) + "</qorm>" << 250 << 2000;
}

// Entries nested in containers of their own kind, and clips in clips, read as the same records
// side by side: each entry is held once, and what the readers keep grows with the file, not with
// its depth.
void TestQormXMLAssets::nestedRecords()
{
    QFETCH(QByteArray, nested);
    QFETCH(QByteArray, flat);
    QFETCH(int, clips);
    QFETCH(int, entries);
    MessageCapture capture;
    for (const auto &reader : clipReaders) {
        // A first read sets up what every later one shares.
        const QList<ClipExport> first = reader.second(flat);
        // The expected numbers are checked on the flat reading alone. The nested one is compared
        // with it value by value and so inherits them.
        QCOMPARE(first.size(), clips);
        QCOMPARE(entriesOf(first), entries);
        // Declared outside the measured calls, so the results outlive them and can be compared
        // afterwards.
        QList<ClipExport> flatRead;
        QList<ClipExport> nestedRead;
        const qint64 flatPeak = PeakHeap::of([&] { flatRead = reader.second(flat); });
        const qint64 nestedPeak = PeakHeap::of([&] { nestedRead = reader.second(nested); });
        // Without a working measurement both peaks could be zero and the limit below would hold
        // without meaning anything.
        QVERIFY2(flatPeak > 0, "the heap is not measured");
        QCOMPARE(valuesOf(nestedRead), valuesOf(flatRead));
        // The factor leaves room for bookkeeping per level but not for copies per level: if each
        // of 250 containers kept its own copy of the 2000 markers in the deepest, the peak would
        // be far beyond four times the flat one.
        QVERIFY2(nestedPeak <= 4 * flatPeak,
            qPrintable(QString("%1: %2 bytes at the peak, %3 for the flat file")
                           .arg(reader.first)
                           .arg(nestedPeak)
                           .arg(flatPeak)));
    }
}

// Here the nested records have fields of their own, so a search for one record's field could run
// through all the records inside it. The assets column counts files and images together.
void TestQormXMLAssets::nestedRecordsInTheTree_data()
{
    QTest::addColumn<QByteArray>("nested");
    QTest::addColumn<QByteArray>("flat");
    QTest::addColumn<int>("clips");
    QTest::addColumn<int>("entries");
    QTest::addColumn<int>("assets");
    using NestedXml::nested;
    using NestedXml::sideBySide;
    const QByteArray head = "<qorm version='2'>";
    const QByteArray tail = "</qorm>";
    const QList<QByteArray> markers = NestedXml::records(2000, [](int i) {
        return "<marker><in>10:00:00:00:25/1</in><name>e" + QByteArray::number(i) + "</name><comment>c</comment>"
            + "</marker>";
    });
    // The files of a clip's audio tracks, each with its comments.
    const QList<QByteArray> files = NestedXml::records(2000, [](int i) {
        const QByteArray number = QByteArray::number(i);
        return "<file><comments>f" + number + "</comments><location><filename>" + number
            + ".wav</filename></location></file>";
    });
    const QByteArray clip = "<clip><clipname>c%1</clipname><comments>%1</comments><scene>s</scene>";
    // The files are joined inside one audio element, so they reach the deepest clip as a single
    // piece.
    const QList<QByteArray> deepest {"<audio>" + files.join() + "</audio>"};
    QTest::newRow("clips 250 deep, 2000 files in the deepest")
        << head + nested(clip, "</clip>", 250, deepest, true) + tail
        << head + sideBySide(clip, "</clip>", 250, deepest, true) + tail << 250 << 0 << 2000;
    // Markers lie directly inside markers. The 250 outer ones are records too, so 250 + 2000 =
    // 2250 entries are expected in a single clip.
    const QByteArray marker = "<marker><in>10:00:00:00:25/1</in><name>m%1</name><comment>%1</comment>";
    QTest::newRow("markers 250 deep, 2000 in the deepest")
        << head + "<clip><markers>" + nested(marker, "</marker>", 250, markers, true) + "</markers></clip>" + tail
        << head + "<clip><markers>" + sideBySide(marker, "</marker>", 250, markers, true) + "</markers></clip>" + tail
        << 1 << 2250 << 0;
    QTest::newRow("files 250 deep, 2000 in the deepest")
        << head + nested("<file><comments>%1</comments>", "</file>", 250, files, true) + tail
        << head + sideBySide("<file><comments>%1</comments>", "</file>", 250, files, true) + tail << 0 << 0 << 2250;
    // The asset count adds 250 images to 2000 files, again 2250, and there is no clip at all.
    QTest::newRow("images 250 deep, 2000 files in the deepest")
        << head + nested("<image><comments>%1</comments>", "</image>", 250, files, true) + tail
        << head + sideBySide("<image><comments>%1</comments>", "</image>", 250, files, true) + tail << 0 << 0 << 2250;
}

// The readers over the tree find each record's fields in one walk: what they make while reading
// grows with the file, not with its depth, where a lookup per record and field goes through the
// records inside it.
void TestQormXMLAssets::nestedRecordsInTheTree()
{
    QFETCH(QByteArray, nested);
    QFETCH(QByteArray, flat);
    QFETCH(int, clips);
    QFETCH(int, entries);
    QFETCH(int, assets);
    MessageCapture capture;
    struct Read
    {
        QList<ClipExport> clips;
        QList<Qorm::AssetData> assets; // files, then images
        // Counts everything allocated during the reading, not the peak: short-lived strings made
        // by repeated lookups are freed at once and would hardly raise a peak.
        qint64 traffic = 0;
    };
    const auto read = [](const QByteArray &bytes) {
        Read read;
        QDomDocument document;
        if (loadQormDocument(document, bytes)) {
            // Loading the document stays outside the measured part, so the number covers the
            // readers alone. If loading fails, the lists stay empty and the count stays zero,
            // which the check on the flat reading reports.
            read.traffic = PeakHeap::allocatedBy([&] {
                read.clips = clipDataFromXML(document);
                read.assets = fileDataFromXML(document) + imageDataFromXML(document);
            });
        }
        return read;
    };
    // Keeps the order of the assets, files before images, so the comparison also covers the order
    // in which nested records are returned.
    const auto comments = [](const QList<Qorm::AssetData> &assets) {
        QStringList texts;
        for (const Qorm::AssetData &asset : assets)
            texts << asset.comments();
        return texts;
    };
    // A first read sets up what every later one shares.
    read(flat);
    const Read flatRead = read(flat);
    const Read nestedRead = read(nested);
    QCOMPARE(flatRead.clips.size(), clips);
    QCOMPARE(entriesOf(flatRead.clips), entries);
    QCOMPARE(flatRead.assets.size(), assets);
    QCOMPARE(valuesOf(nestedRead.clips), valuesOf(flatRead.clips));
    QCOMPARE(comments(nestedRead.assets), comments(flatRead.assets));
    // Ties the byte reader to the tree reader on the same deep document, beyond the comparison
    // with the flat one.
    QCOMPARE(valuesOf(clipDataFromXML(nested)), valuesOf(nestedRead.clips));
    QVERIFY2(flatRead.traffic > 0, "the heap is not measured");
    // With 250 levels round 2000 records, a separate search per level would pass about 500000
    // records instead of 2250, and its allocations would leave the factor of four far behind.
    QVERIFY2(nestedRead.traffic <= 4 * flatRead.traffic,
        qPrintable(QString("%1 bytes allocated, %2 for the flat file").arg(nestedRead.traffic).arg(flatRead.traffic)));
}

// Runs the slots under a QCoreApplication, so no display is needed. QImage and QColor work that
// way, but a slot that used QPixmap or widgets would not. The moc include below is required
// because the Q_OBJECT class is defined in this source file and not in a header.
QTEST_GUILESS_MAIN(TestQormXMLAssets)
#include "tst_qormxmlassets.moc"
