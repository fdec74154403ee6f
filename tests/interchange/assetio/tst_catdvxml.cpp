#include "MessageCapture.h"
#include "NestedXml.h"
#include "PeakHeap.h"
#include "PeerTools.h"

#include "interchange/assetio/CatDVXML.h"
#include "interchange/assetio/Conversions.h"
#include "records/assets/LocationData.h"
#include "util/documents/XmlUtils.h"

#include <QDomDocument>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QtTest>

#include <functional>

using namespace AssetIO;

namespace {

const Media::FrameRate pal(25, 1, false);

QByteArray clipsXml(const QByteArray &clips)
{
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<CLIPS>" + clips + "</CLIPS>";
}

QByteArray eventsClip(const QByteArray &events)
{
    return clipsXml("<CLIP><NAME>a.mov</NAME><EVENTS>" + events + "</EVENTS></CLIP>");
}

ClipExport onlyClip(const QByteArray &bytes)
{
    const QList<ClipExport> clips = CatDV::clipDataFromXML(bytes);
    return clips.size() == 1 ? clips.first() : ClipExport();
}

// The four fields of a time read from a file, whatever rate it was read at; "null" for none.
QString fields(const Media::Timecode &time)
{
    return time.isNull() ? QStringLiteral("null") : time.toString(Media::Timecode::FormatColon);
}

ClipExport sampleClip()
{
    ClipExport clip;
    clip.clip.metaData().setClipName(QString::fromUtf8("Sc\xC3\xA8ne <1> & \"2\""));
    clip.clip.metaData().setScene(QStringLiteral("12"));
    clip.clip.metaData().setTake(QStringLiteral("3"));
    clip.clip.capture().setProject(QStringLiteral("Match"));
    clip.clip.capture().setTape(QStringLiteral("A001"));
    clip.clip.assetData().setComments(QStringLiteral("two\nlines"));
    clip.clip.assetData().setCustomData(QStringLiteral("Zone"), QStringLiteral("North"));
    clip.clip.assetData().setCustomData(QStringLiteral("Angle"), 2);
    Qorm::VideoEssenceData video;
    video.fileLocationData().addMediaSpaceLocation(Qorm::LocationData(
        -1, -1, QString(), QUuid(), QString(), QStringLiteral("/Volumes/Media/a.mov"), false, QDateTime(), QVariant()));
    clip.clip.setVideoEssence({video});
    clip.markers << Qorm::OldCaptureMarker(Media::Timecode(10, 0, 1, 0, pal), QStringLiteral("Kick off"), Qt::red);
    clip.markers << Qorm::OldCaptureMarker(Media::Timecode(10, 0, 2, 12, pal), QString(), Qt::blue);
    clip.logEntries << Qorm::LogEntryData(QImage(), QStringLiteral("Goal from the left"),
        Media::Timecode(10, 0, 3, 0, pal), Media::Timecode(10, 0, 5, 24, pal), QStringLiteral("great"), 5);
    clip.logEntries << Qorm::LogEntryData(
        QImage(), QString(), Media::Timecode(10, 1, 0, 0, pal), Media::Timecode(), QString(), 3);
    return clip;
}

// Python's ElementTree reading a written document: per clip, its children as [tag, name
// attribute, text] in order.
QJsonArray pythonClips(const QByteArray &bytes, QString *failure)
{
    const QByteArray out = PeerTools::python("import sys, json\n"
                                             "import xml.etree.ElementTree as ET\n"
                                             "root = ET.fromstring(sys.stdin.buffer.read())\n"
                                             "assert root.tag == 'CLIPS'\n"
                                             "print(json.dumps([[[c.tag, c.get('name'), c.text or '']"
                                             " for c in clip] for clip in root]))\n",
        bytes, failure);
    return QJsonDocument::fromJson(out).array();
}

} // namespace

class TestCatDVXml : public QObject
{
    Q_OBJECT

private slots:
    void clipFields();
    void clipIndex_data();
    void clipIndex();
    void documents();
    void events_data();
    void events();
    void unsupportedType();
    void written();
    void writtenWithoutEssenceOrEvents();
    void roundTrip();
    void dropFrameTimes();
    void importMap();
    void streamingReadsAsTheTree_data();
    void streamingReadsAsTheTree();
    void nestedClips_data();
    void nestedClips();
    void nestedClipsInTheTree_data();
    void nestedClipsInTheTree();
    void importMapOfDeepFields_data();
    void importMapOfDeepFields();
    void importMapDepth();
};

void TestCatDVXml::clipFields()
{
    const ClipExport clip
        = onlyClip(clipsXml("<CLIP><NAME>/Volumes/Media/Shot 12.take2.mov</NAME><NOTES>Notes</NOTES>"
                            "<SCENE>4</SCENE><TAKE>2</TAKE><PROJECT>P</PROJECT><TAPE>T1</TAPE>"
                            "<USER1 name=\"Zone\">North</USER1><USER7 name=\"\">x</USER7><USER8>y</USER8>"
                            "<USERS name=\"Player\">9</USERS>"
                            "<GROUP><USER2 name=\"Nested\">no</USER2></GROUP>"
                            "<MEDIAPATH>/Volumes/Media/Shot 12.take2.mov</MEDIAPATH></CLIP>"));
    QCOMPARE(clip.clip.metaData().clipName(), QStringLiteral("Shot 12.take2"));
    QCOMPARE(clip.clip.assetData().comments(), QStringLiteral("Notes"));
    QCOMPARE(clip.clip.metaData().scene(), QStringLiteral("4"));
    QCOMPARE(clip.clip.metaData().take(), QStringLiteral("2"));
    QCOMPARE(clip.clip.capture().project(), QStringLiteral("P"));
    QCOMPARE(clip.clip.capture().tape(), QStringLiteral("T1"));
    // User fields are direct children with a name; any element name that begins with USER.
    QMap<QString, QVariant> custom;
    custom.insert(QStringLiteral("Zone"), QStringLiteral("North"));
    custom.insert(QStringLiteral("Player"), QStringLiteral("9"));
    QCOMPARE(clip.clip.assetData().customData(), custom);
    QCOMPARE(clip.clip.videoEssence().size(), 1);
    const QList<Qorm::LocationData> locations
        = clip.clip.videoEssence().first().fileLocationData().mediaSpaceLocations();
    QCOMPARE(locations.size(), 1);
    QCOMPARE(locations.first().userFullPath(), QStringLiteral("/Volumes/Media/Shot 12.take2.mov"));
    QVERIFY(locations.first().mediaSpaceName().isEmpty());
    QVERIFY(!locations.first().isArchiveLocation());
    QVERIFY(clip.logEntries.isEmpty());
    QVERIFY(clip.markers.isEmpty());

    // Empty elements, and elements without text, leave the fields as they are.
    const ClipExport empty = onlyClip(clipsXml("<CLIP><NAME/><SCENE><b>x</b></SCENE><MEDIAPATH></MEDIAPATH>"
                                               "<EVENTS/></CLIP>"));
    QVERIFY(empty.clip.metaData().clipName().isEmpty());
    QVERIFY(empty.clip.metaData().scene().isEmpty());
    QVERIFY(empty.clip.videoEssence().isEmpty());
    QVERIFY(empty.clip.assetData().customData().isEmpty());
}

void TestCatDVXml::clipIndex_data()
{
    QTest::addColumn<QByteArray>("clip");
    QTest::addColumn<bool>("present");
    QTest::addColumn<QString>("value");
    QTest::newRow("absent") << QByteArray("<CLIP/>") << false << QString();
    QTest::newRow("zero") << QByteArray("<CLIP INDEX=\"0\"/>") << true << QStringLiteral("0");
    QTest::newRow("empty") << QByteArray("<CLIP INDEX=\"\"/>") << true << QString();
    QTest::newRow("lower case") << QByteArray("<CLIP index=\"4\"/>") << false << QString();
}

void TestCatDVXml::clipIndex()
{
    QFETCH(QByteArray, clip);
    QFETCH(bool, present);
    QFETCH(QString, value);
    const QMap<QString, QVariant> custom = onlyClip(clipsXml(clip)).clip.assetData().customData();
    QCOMPARE(custom.contains(QStringLiteral("CLIPINDEX")), present);
    if (present) {
        QCOMPARE(custom.value(QStringLiteral("CLIPINDEX")).type(), QVariant::String);
        QCOMPARE(custom.value(QStringLiteral("CLIPINDEX")).toString(), value);
    }
}

void TestCatDVXml::documents()
{
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression("^readXMLFile:"));
    QVERIFY(CatDV::clipDataFromXML(QByteArray("CLIPS, not XML")).isEmpty());
    QVERIFY(CatDV::clipDataFromXML(clipsXml(QByteArray())).isEmpty());
    const QList<ClipExport> clips = CatDV::clipDataFromXML(
        QByteArray("<CATALOG><BIN><CLIP><NAME>one</NAME></CLIP></BIN><CLIP><NAME>two.mov</NAME></CLIP></CATALOG>"));
    QCOMPARE(clips.size(), 2);
    QCOMPARE(clips.at(0).clip.metaData().clipName(), QStringLiteral("one"));
    QCOMPARE(clips.at(1).clip.metaData().clipName(), QStringLiteral("two"));
}

void TestCatDVXml::events_data()
{
    QTest::addColumn<QByteArray>("events");
    // Per item: "marker|time|text" or "entry|in|out|name|comment|rating".
    QTest::addColumn<QStringList>("items");

    // All text after the first space is the name, however short.
    QTest::newRow("short name") << QByteArray("10:00:00:00 Goal\tEvent\t\t")
                                << QStringList {QStringLiteral("marker|10:00:00:00|Goal")};
    QTest::newRow("long name") << QByteArray("10:00:00:00 Goal from the left\tEvent\t\t")
                               << QStringList {QStringLiteral("marker|10:00:00:00|Goal from the left")};
    QTest::newRow("name and comment") << QByteArray("10:00:00:00 Goal\tEvent\t\tleft foot")
                                      << QStringList {QStringLiteral("marker|10:00:00:00|Goal - left foot")};
    QTest::newRow("comment only") << QByteArray("10:00:01:05\tEvent\t\tleft foot")
                                  << QStringList {QStringLiteral("marker|10:00:01:05|left foot")};
    QTest::newRow("upper case type") << QByteArray("10:00:00:00\tEVENT\t\tx")
                                     << QStringList {QStringLiteral("marker|10:00:00:00|x")};
    QTest::newRow("range") << QByteArray("10:00:00:00 Attack\tRange\t10:00:05:00\tfast")
                           << QStringList {QStringLiteral("entry|10:00:00:00|10:00:05:00|Attack|fast|3")};
    QTest::newRow("range with spaces") << QByteArray("10:00:00:00\t range \t10:00:05:00\t")
                                       << QStringList {QStringLiteral("entry|10:00:00:00|10:00:05:00|||3")};
    QTest::newRow("unreadable times") << QByteArray("soon Later\tRange\tnever\tc")
                                      << QStringList {QStringLiteral("entry|null|null|Later|c|3")};
    QTest::newRow("fields after the fourth") << QByteArray("10:00:00:00 A\tRange\t10:00:01:00\tc\textra\tmore")
                                             << QStringList {QStringLiteral("entry|10:00:00:00|10:00:01:00|A|c|3")};
    QTest::newRow("three fields and empty lines")
        << QByteArray("\n10:00:00:00 A\tEvent\t\n\n10:00:02:00 B\tEvent\t\t\n")
        << QStringList {QStringLiteral("marker|10:00:02:00|B")};
    QTest::newRow("character references")
        << QByteArray("10:00:00:00 A&#09;Event&#09;&#09;one&#10;10:00:01:00 B&#09;Range&#09;10:00:02:00&#09;two")
        << QStringList {
               QStringLiteral("marker|10:00:00:00|A - one"), QStringLiteral("entry|10:00:01:00|10:00:02:00|B|two|3")};
}

void TestCatDVXml::events()
{
    QFETCH(QByteArray, events);
    QFETCH(QStringList, items);
    const ClipExport clip = onlyClip(eventsClip(events));
    QStringList read;
    for (const Qorm::OldCaptureMarker &marker : clip.markers) {
        // Markers from events are green whatever the file says.
        QCOMPARE(marker.color(), QColor(0, 255, 0));
        read << QStringLiteral("marker|%1|%2").arg(fields(marker.time()), marker.comment());
    }
    for (const Qorm::LogEntryData &entry : clip.logEntries) {
        read << QStringLiteral("entry|%1|%2|%3|%4|%5")
                    .arg(fields(entry.inTime()), fields(entry.outTime()), entry.name(), entry.comment())
                    .arg(entry.rating());
    }
    QCOMPARE(read, items);
}

void TestCatDVXml::unsupportedType()
{
    QTest::ignoreMessage(QtWarningMsg, "CatDV Import: unsupported marker type: \"marker\"");
    const ClipExport clip = onlyClip(eventsClip("10:00:00:00 A\tMarker\t\tx\n10:00:01:00 B\tEvent\t\ty"));
    QCOMPARE(clip.markers.size(), 1);
    QCOMPARE(clip.markers.first().comment(), QStringLiteral("B - y"));
}

void TestCatDVXml::written()
{
    const QByteArray bytes = CatDV::clipDataToXML({sampleClip(), ClipExport()});
    QVERIFY(bytes.startsWith("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<CLIPS>"));
    QString failure;
    const QJsonArray clips = pythonClips(bytes, &failure);
    QVERIFY2(failure.isEmpty(), qPrintable(failure));
    QCOMPARE(clips.size(), 2);
    const auto child = [](const QString &tag, const QString &text, const QJsonValue &name = QJsonValue()) {
        return QJsonArray {tag, name, text};
    };
    // User fields in the order of their names, numbered from 0.
    const QJsonArray first {
        child("NAME", QString::fromUtf8("Sc\xC3\xA8ne <1> & \"2\"")),
        child("SCENE", "12"),
        child("TAKE", "3"),
        child("PROJECT", "Match"),
        child("TAPE", "A001"),
        child("NOTES", "two\nlines"),
        child("USER0", "2", "Angle"),
        child("USER1", "North", "Zone"),
        child("MEDIAPATH", "/Volumes/Media/a.mov"),
        child("EVENTS",
            "10:00:01:00 Marker 1\tEvent\t\tKick off\n"
            "10:00:02:12 Marker 2\tEvent\t\t\n"
            "10:00:03:00 Goal from the left\tRange\t10:00:05:24\tgreat\n"
            "10:01:00:00 \tRange\t\t"),
    };
    QCOMPARE(clips.at(0).toArray(), first);
    const QJsonArray second {
        child("NAME", ""),
        child("SCENE", ""),
        child("TAKE", ""),
        child("PROJECT", ""),
        child("TAPE", ""),
        child("NOTES", ""),
    };
    QCOMPARE(clips.at(1).toArray(), second);
}

void TestCatDVXml::writtenWithoutEssenceOrEvents()
{
    ClipExport clip = sampleClip();
    clip.clip.setVideoEssence({});
    clip.markers.clear();
    clip.logEntries.clear();
    QDomDocument document;
    QVERIFY(document.setContent(CatDV::clipDataToXML({clip})));
    QVERIFY(document.elementsByTagName(QStringLiteral("MEDIAPATH")).isEmpty());
    QVERIFY(document.elementsByTagName(QStringLiteral("EVENTS")).isEmpty());
    QCOMPARE(document.elementsByTagName(QStringLiteral("CLIP")).size(), 1);
}

void TestCatDVXml::roundTrip()
{
    const ClipExport original = sampleClip();
    const QList<ClipExport> clips = CatDV::clipDataFromXML(CatDV::clipDataToXML({original}));
    QCOMPARE(clips.size(), 1);
    const ClipExport &read = clips.first();
    // The clip name loses what looks like an extension: none here.
    QCOMPARE(read.clip.metaData().clipName(), original.clip.metaData().clipName());
    QCOMPARE(read.clip.metaData().scene(), QStringLiteral("12"));
    QCOMPARE(read.clip.metaData().take(), QStringLiteral("3"));
    QCOMPARE(read.clip.capture().project(), QStringLiteral("Match"));
    QCOMPARE(read.clip.capture().tape(), QStringLiteral("A001"));
    QCOMPARE(read.clip.assetData().comments(), QStringLiteral("two\nlines"));
    QMap<QString, QVariant> custom;
    custom.insert(QStringLiteral("Angle"), QStringLiteral("2"));
    custom.insert(QStringLiteral("Zone"), QStringLiteral("North"));
    QCOMPARE(read.clip.assetData().customData(), custom);
    QCOMPARE(read.clip.videoEssence().size(), 1);
    QCOMPARE(read.clip.videoEssence().first().fileLocationData().filePath(), QStringLiteral("/Volumes/Media/a.mov"));

    // Log entries keep name, comment and times; markers come back green, named by their number.
    QCOMPARE(read.logEntries.size(), 2);
    QCOMPARE(read.logEntries.at(0).name(), QStringLiteral("Goal from the left"));
    QCOMPARE(read.logEntries.at(0).comment(), QStringLiteral("great"));
    QCOMPARE(fields(read.logEntries.at(0).inTime()), QStringLiteral("10:00:03:00"));
    QCOMPARE(fields(read.logEntries.at(0).outTime()), QStringLiteral("10:00:05:24"));
    QVERIFY(read.logEntries.at(1).name().isEmpty());
    QVERIFY(read.logEntries.at(1).outTime().isNull());
    QCOMPARE(read.markers.size(), 2);
    QCOMPARE(fields(read.markers.at(0).time()), QStringLiteral("10:00:01:00"));
    QCOMPARE(read.markers.at(0).comment(), QStringLiteral("Marker 1 - Kick off"));
    QCOMPARE(read.markers.at(1).comment(), QStringLiteral("Marker 2"));
    QCOMPARE(read.markers.at(1).color(), QColor(0, 255, 0));
}

void TestCatDVXml::dropFrameTimes()
{
    ClipExport clip;
    const Media::FrameRate ntscDrop(30000, 1001, true);
    clip.markers << Qorm::OldCaptureMarker(Media::Timecode(1, 2, 3, 4, ntscDrop), QStringLiteral("m"), Qt::red);
    clip.logEntries << Qorm::LogEntryData(QImage(), QStringLiteral("e"), Media::Timecode(1, 2, 3, 4, pal),
        Media::Timecode(1, 2, 4, 0, pal), QString(), 3);
    QDomDocument document;
    QVERIFY(document.setContent(CatDV::clipDataToXML({clip})));
    QCOMPARE(document.elementsByTagName(QStringLiteral("EVENTS")).at(0).toElement().text(),
        QStringLiteral("01;02;03;04 Marker 1\tEvent\t\tm\n01:02:03:04 e\tRange\t01:02:04:00\t"));
}

void TestCatDVXml::importMap()
{
    QTemporaryDir dir;
    const auto write = [&dir](const char *name, const QByteArray &bytes) {
        QFile file(dir.filePath(QLatin1String(name)));
        if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
            return QString();
        return file.fileName();
    };
    QMap<QString, QString> fixed;
    fixed.insert(QStringLiteral("/CLIPS/CLIP/NAME"), QStringLiteral("CLIPNAME"));
    fixed.insert(QStringLiteral("/CLIPS/CLIP/TAPE"), QStringLiteral("TAPE"));
    fixed.insert(QStringLiteral("/CLIPS/CLIP/NOTES"), QStringLiteral("COMMENTS"));
    QCOMPARE(CatDV::customFieldImportMap(dir.filePath(QStringLiteral("missing.xml"))).toMap(), fixed);

    // The last name read for a path wins; nested user elements have their own path.
    const QString several = write("several.xml",
        clipsXml("<CLIP><USER1 name=\"Zone\">N</USER1><USER2 name=\"Player\">9</USER2></CLIP>"
                 "<CLIP><USER1 name=\"Area\">S</USER1><GROUP><USER3 id=\"x\" name=\"Deep\"/></GROUP><USER4/></CLIP>"));
    QVERIFY(!several.isEmpty());
    QMap<QString, QString> expected = fixed;
    expected.insert(QStringLiteral("/CLIPS/CLIP/USER1"), QStringLiteral("Area"));
    expected.insert(QStringLiteral("/CLIPS/CLIP/USER2"), QStringLiteral("Player"));
    expected.insert(QStringLiteral("/CLIPS/CLIP/GROUP/USER3"), QStringLiteral("Deep"));
    QCOMPARE(CatDV::customFieldImportMap(several).toMap(), expected);

    // An XML error ends the scan, keeping what came before it.
    const QString broken = write("broken.xml",
        "<CLIPS><CLIP><USER1 name=\"Zone\">N</USER1></CLIP><CLIP><USER2 name=\"Lost\"></CLIP></CLIPS>"
        "<USER5 name=\"After\"/>");
    expected = fixed;
    expected.insert(QStringLiteral("/CLIPS/CLIP/USER1"), QStringLiteral("Zone"));
    expected.insert(QStringLiteral("/CLIPS/CLIP/USER2"), QStringLiteral("Lost"));
    QCOMPARE(CatDV::customFieldImportMap(broken).toMap(), expected);
}

void TestCatDVXml::streamingReadsAsTheTree_data()
{
    QTest::addColumn<QByteArray>("document");
    QTest::newRow("written") << AssetIO::CatDV::clipDataToXML({[] {
        AssetIO::ClipExport clip;
        clip.clip.metaData().setClipName("A001");
        clip.clip.assetData().setComments("notes & more");
        clip.clip.assetData().setCustomData({{"Shot", "wide"}, {"Lens", "24mm"}});
        clip.markers << Qorm::OldCaptureMarker(
            Media::Timecode(10, 0, 0, 0, Media::FrameRate(25, 1, false)), "m", QColor(0, 255, 0));
        return clip;
    }()});
    QTest::newRow("nested clips and users")
        << QByteArray("<CATDV><CLIP INDEX='1'><NAME>/v/outer.mov</NAME><USER1 name='A'>a<b>b</b> <![CDATA[ c ]]>"
                      "</USER1><X><USER2 name='B'>not direct</USER2></X><CLIP INDEX='2'><NAME>inner</NAME>"
                      "<USER1 name='A'>inner a</USER1></CLIP><USER3 name='A'>later</USER3><USER4>no name</USER4>"
                      "</CLIP></CATDV>");
    QTest::newRow("first of each name, odd first children")
        << QByteArray("<CLIPS><CLIP><X><NOTES>deep</NOTES></X><NOTES>second</NOTES><SCENE>  </SCENE><TAKE><!--c-->"
                      "</TAKE><PROJECT><b/>p</PROJECT><TAPE><![CDATA[ t ]]></TAPE><MEDIAPATH>/m/a.mov</MEDIAPATH>"
                      "</CLIP></CLIPS>");
    QTest::newRow("events") << QByteArray(
        "<CLIPS><CLIP><NAME>e</NAME><EVENTS>10:00:00:00 Marker 1\tEvent\t\tnote\n10:00:01:00 r\tRange\t"
        "10:00:02:00\tc</EVENTS></CLIP></CLIPS>");
    QTest::newRow("index named by a user")
        << QByteArray("<CLIPS><CLIP INDEX='7'><USER1 name='CLIPINDEX'>u</USER1></CLIP></CLIPS>");
    QTest::newRow("broken off") << QByteArray("<CLIPS><CLIP><NAME>x</NAME>");
    QTest::newRow("too deep") << "<CLIPS>" + QByteArray("<CLIP>").repeated(300) + QByteArray("</CLIP>").repeated(300)
            + "</CLIPS>";
}

// The streaming reader gives what the reader over the tree gives.
void TestCatDVXml::streamingReadsAsTheTree()
{
    QFETCH(QByteArray, document);
    MessageCapture capture;
    QDomDocument dom;
    const bool parsed = XmlUtils::loadDomDocument(dom, document);
    // The writer puts down every value the readers take.
    const QList<AssetIO::ClipExport> streamed = AssetIO::CatDV::clipDataFromXML(document);
    QCOMPARE(AssetIO::CatDV::clipDataToXML(streamed),
        AssetIO::CatDV::clipDataToXML(parsed ? AssetIO::CatDV::clipDataFromXML(dom) : QList<AssetIO::ClipExport>()));
    if (parsed)
        QVERIFY(!streamed.isEmpty());
}

void TestCatDVXml::nestedClips_data()
{
    QTest::addColumn<QByteArray>("nested");
    QTest::addColumn<QByteArray>("flat");
    QTest::addColumn<int>("clips");
    QTest::addColumn<int>("events");
    // Markers, and log entries every other line.
    QByteArray lines;
    for (int i = 0; i < 2000; ++i) {
        const QByteArray number = QByteArray::number(i);
        lines += i % 2 ? "10:00:00:00 e" + number + "\tRange\t10:00:01:00\tc\n"
                       : "10:00:00:00 m" + number + "\tEvent\t\tnote\n";
    }
    const QByteArray clip = "<CLIP><NAME>c%1</NAME>";
    const QByteArray events = "<EVENTS>" + lines + "</EVENTS>";
    QTest::newRow("clips 250 deep, 2000 events in the deepest")
        << "<CLIPS>" + NestedXml::nested(clip, "</CLIP>", 250, {events}, true) + "</CLIPS>"
        << "<CLIPS>" + NestedXml::sideBySide(clip, "</CLIP>", 250, {events}, true) + "</CLIPS>" << 250 << 2000;
    // Each clip's events after the clip inside it.
    QByteArray nested;
    QByteArray flat;
    const QList<QByteArray> shares = lines.split('\n');
    for (int level = 63; level >= 0; --level) {
        const QByteArray share = "<EVENTS>" + shares.mid(level * 31, 31).join('\n') + "</EVENTS></CLIP>";
        const QByteArray open = QByteArray(clip).replace("%1", QByteArray::number(level));
        nested = open + nested + share;
        flat = open + share + flat;
    }
    QTest::newRow("clips 64 deep, each with its events after the clip inside it")
        << "<CLIPS>" + nested + "</CLIPS>"
        << "<CLIPS>" + flat + "</CLIPS>" << 64 << 64 * 31;
    // The text of a user field is the clip's, not that of the clips inside the field.
    const QByteArray user = "<CLIP><NAME>c%1</NAME><USER1 name='u'>%1 " + QByteArray(400, 'u');
    QTest::newRow("clips 120 deep in the user fields of clips")
        << "<CLIPS>" + NestedXml::nested(user, "</USER1></CLIP>", 120, {}) + "</CLIPS>"
        << "<CLIPS>" + NestedXml::sideBySide(user, "</USER1></CLIP>", 120, {}) + "</CLIPS>" << 120 << 0;
}

// Clips nested in clips read as the same clips side by side: the events of each are its own and
// held once, and what the readers keep grows with the file, not with its depth.
void TestCatDVXml::nestedClips()
{
    QFETCH(QByteArray, nested);
    QFETCH(QByteArray, flat);
    QFETCH(int, clips);
    QFETCH(int, events);
    const QList<QPair<const char *, std::function<QList<ClipExport>(const QByteArray &)>>> readers {
        {"stream", [](const QByteArray &bytes) { return CatDV::clipDataFromXML(bytes); }},
        {"tree",
            [](const QByteArray &bytes) {
                QDomDocument document;
                return XmlUtils::loadDomDocument(document, bytes) ? CatDV::clipDataFromXML(document)
                                                                  : QList<ClipExport>();
            }},
    };
    const auto eventsOf = [](const QList<ClipExport> &read) {
        int count = 0;
        for (const ClipExport &clip : read)
            count += clip.markers.size() + clip.logEntries.size();
        return count;
    };
    for (const auto &reader : readers) {
        // A first read sets up what every later one shares.
        const QList<ClipExport> first = reader.second(flat);
        QCOMPARE(first.size(), clips);
        QCOMPARE(eventsOf(first), events);
        QList<ClipExport> flatRead;
        QList<ClipExport> nestedRead;
        const qint64 flatPeak = PeakHeap::of([&] { flatRead = reader.second(flat); });
        const qint64 nestedPeak = PeakHeap::of([&] { nestedRead = reader.second(nested); });
        QVERIFY2(flatPeak > 0, "the heap is not measured");
        QCOMPARE(CatDV::clipDataToXML(nestedRead), CatDV::clipDataToXML(flatRead));
        QVERIFY2(nestedPeak <= 4 * flatPeak,
            qPrintable(QString("%1: %2 bytes at the peak, %3 for the flat file")
                           .arg(reader.first)
                           .arg(nestedPeak)
                           .arg(flatPeak)));
    }
}

void TestCatDVXml::nestedClipsInTheTree_data()
{
    QTest::addColumn<QByteArray>("nested");
    QTest::addColumn<QByteArray>("flat");
    QTest::addColumn<int>("clips");
    // Markers of the clip's own, named and noted as the clips are.
    const QList<QByteArray> markers = NestedXml::records(
        2000, [](int i) { return "<MARKER><NAME>m" + QByteArray::number(i) + "</NAME><NOTES>n</NOTES></MARKER>"; });
    const QByteArray clip = "<CLIP><NAME>c%1</NAME><NOTES>%1</NOTES><USER1 name='u'>%1</USER1>";
    QTest::newRow("clips 250 deep, 2000 markers in the deepest")
        << "<CLIPS>" + NestedXml::nested(clip, "</CLIP>", 250, markers, true) + "</CLIPS>"
        << "<CLIPS>" + NestedXml::sideBySide(clip, "</CLIP>", 250, markers, true) + "</CLIPS>" << 250;
    QTest::newRow("clips 64 deep over 2000 markers")
        << "<CLIPS>" + NestedXml::nested(clip, "</CLIP>", 64, markers) + "</CLIPS>"
        << "<CLIPS>" + NestedXml::sideBySide(clip, "</CLIP>", 64, markers) + "</CLIPS>" << 64;
    const QList<QByteArray> clips = NestedXml::records(2000, [](int i) {
        return "<CLIP><NAME>i" + QByteArray::number(i) + "</NAME><NOTES>n</NOTES><EVENTS>10:00:00:00 m\tEvent\t\t"
            + "</EVENTS></CLIP>";
    });
    QTest::newRow("clips 250 deep, 2000 clips in the deepest")
        << "<CLIPS>" + NestedXml::nested(clip, "</CLIP>", 250, clips, true) + "</CLIPS>"
        << "<CLIPS>" + NestedXml::sideBySide(clip, "</CLIP>", 250, clips, true) + "</CLIPS>" << 2250;
}

// The reader over the tree finds each clip's fields in one walk: what it makes while reading grows
// with the file, not with its depth, where a lookup per clip and field goes through the clips inside.
void TestCatDVXml::nestedClipsInTheTree()
{
    QFETCH(QByteArray, nested);
    QFETCH(QByteArray, flat);
    QFETCH(int, clips);
    MessageCapture capture;
    const auto read = [](const QByteArray &bytes, qint64 &traffic) {
        QDomDocument document;
        QList<ClipExport> read;
        if (XmlUtils::loadDomDocument(document, bytes))
            traffic = PeakHeap::allocatedBy([&] { read = CatDV::clipDataFromXML(document); });
        return read;
    };
    qint64 flatTraffic = 0;
    qint64 nestedTraffic = 0;
    // A first read sets up what every later one shares.
    read(flat, flatTraffic);
    const QList<ClipExport> flatRead = read(flat, flatTraffic);
    const QList<ClipExport> nestedRead = read(nested, nestedTraffic);
    QCOMPARE(flatRead.size(), clips);
    QCOMPARE(CatDV::clipDataToXML(nestedRead), CatDV::clipDataToXML(flatRead));
    QCOMPARE(CatDV::clipDataToXML(nestedRead), CatDV::clipDataToXML(CatDV::clipDataFromXML(nested)));
    QVERIFY2(flatTraffic > 0, "the heap is not measured");
    QVERIFY2(nestedTraffic <= 4 * flatTraffic,
        qPrintable(QString("%1 bytes allocated, %2 for the flat file").arg(nestedTraffic).arg(flatTraffic)));
}

void TestCatDVXml::importMapOfDeepFields_data()
{
    QTest::addColumn<QByteArray>("nested");
    QTest::addColumn<QByteArray>("flat");
    QTest::addColumn<int>("fields");
    QTest::addColumn<int>("depth");
    const QByteArray level = "<LEVEL_%1_" + QByteArray(60, 'x') + ">";
    const auto users = [](int count) {
        return NestedXml::records(count,
            [](int i) { return "<USER" + QByteArray::number(i) + " name='field " + QByteArray::number(i) + "'/>"; });
    };
    const auto levels = [&level](int depth, const QList<QByteArray> &records, bool nested) {
        // Each level closes by its own name.
        QByteArray bytes;
        for (int i = 0; i < depth; ++i) {
            const QByteArray open = QByteArray(level).replace("%1", QByteArray::number(i));
            bytes = nested ? bytes + open : bytes + open + "</" + open.mid(1);
        }
        if (nested)
            bytes += records.join();
        for (int i = depth - 1; i >= 0; --i) {
            const QByteArray open = QByteArray(level).replace("%1", QByteArray::number(i));
            if (nested)
                bytes += "</" + open.mid(1);
        }
        return "<CLIPS><CLIP>" + bytes + (nested ? QByteArray() : records.join()) + "</CLIP></CLIPS>";
    };
    for (const int depth : {60, 250}) {
        for (const int count : {500, 2000}) {
            QTest::newRow(qPrintable(QString("%1 fields %2 deep").arg(count).arg(depth)))
                << levels(depth, users(count), true) << levels(depth, users(count), false) << count + 3 << depth;
        }
    }
}

// The paths of user fields deep in the file share their parts: the map of many fields below many
// levels of long names costs what the same fields and levels side by side cost.
void TestCatDVXml::importMapOfDeepFields()
{
    QFETCH(QByteArray, nested);
    QFETCH(QByteArray, flat);
    QFETCH(int, fields);
    QFETCH(int, depth);
    QTemporaryDir dir;
    const auto write = [&dir](const char *name, const QByteArray &bytes) {
        QFile file(dir.filePath(QLatin1String(name)));
        if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
            return QString();
        return file.fileName();
    };
    const QString nestedFile = write("nested.xml", nested);
    const QString flatFile = write("flat.xml", flat);
    QVERIFY(!nestedFile.isEmpty() && !flatFile.isEmpty());
    // A first read sets up what every later one shares.
    QCOMPARE(CatDV::customFieldImportMap(flatFile).size(), fields);
    ImportMap flatMap;
    ImportMap nestedMap;
    const qint64 flatPeak = PeakHeap::of([&] { flatMap = CatDV::customFieldImportMap(flatFile); });
    const qint64 nestedPeak = PeakHeap::of([&] { nestedMap = CatDV::customFieldImportMap(nestedFile); });
    QVERIFY2(flatPeak > 0, "the heap is not measured");
    QCOMPARE(nestedMap.size(), fields);
    QVERIFY2(nestedPeak <= 4 * flatPeak,
        qPrintable(QString("%1 bytes at the peak, %2 for the fields side by side").arg(nestedPeak).arg(flatPeak)));
    // Each path reads as written out whole.
    const QMap<QString, QString> whole = nestedMap.toMap();
    QCOMPARE(whole.size(), fields);
    for (auto it = whole.cbegin(); it != whole.cend(); ++it)
        QCOMPARE(nestedMap.value(it.key()), it.value());
    const QString deep = whole.key(QStringLiteral("field 1"));
    QVERIFY(deep.startsWith(QStringLiteral("/CLIPS/CLIP/LEVEL_0_")));
    QCOMPARE(deep.count(QLatin1Char('/')), depth + 3);
    QVERIFY(nestedMap.value(deep + QStringLiteral("/USER1")).isNull());
}

// The map reads as deep as the clip readers do and stops where they refuse the file, for the
// same reason, keeping the fields read before.
void TestCatDVXml::importMapDepth()
{
    MessageCapture capture;
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("deep.xml"));
    for (const int depth : {XmlUtils::MaximumDepth - 3, XmlUtils::MaximumDepth - 2}) {
        // The clips and the clip inside them, then the levels.
        const QByteArray bytes = "<CLIPS><CLIP><USER1 name='above'/>" + QByteArray("<L>").repeated(depth)
            + "<USER2 name='below'/>" + QByteArray("</L>").repeated(depth) + "<USER3 name='after'/></CLIP></CLIPS>";
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        QCOMPARE(file.write(bytes), bytes.size());
        file.close();
        QString clipError;
        const QList<ClipExport> clips = CatDV::clipDataFromXML(bytes, &clipError);
        QString mapError;
        const QMap<QString, QString> map = CatDV::customFieldImportMap(path, &mapError).toMap();
        QCOMPARE(mapError, clipError);
        QCOMPARE(map.value(QStringLiteral("/CLIPS/CLIP/USER1")), QStringLiteral("above"));
        if (depth + 3 <= XmlUtils::MaximumDepth) {
            QVERIFY(mapError.isEmpty());
            QCOMPARE(clips.size(), 1);
            QCOMPARE(map.size(), 6);
            continue;
        }
        QVERIFY(clips.isEmpty());
        QVERIFY2(mapError.startsWith(XmlUtils::nestingError()), qPrintable(mapError));
        QCOMPARE(map.size(), 4);
    }
}

QTEST_GUILESS_MAIN(TestCatDVXml)
#include "tst_catdvxml.moc"
