/*
 * Checks the JSON written for clips, images, files and log entries, and the reader that turns log
 * entries back into objects. The sample helpers supply the same awkward data throughout: markup,
 * quotes, non-ASCII text, a drop-frame rate and a null out time. The writers come in two forms, a
 * QVariant tree and the bytes, and several tests hold one against the other. Log entries also go
 * through a full write and read, and the last test has Python parse the documents as an
 * independent reader.
 */
#include "interchange/assetio/QormJSON.h"

#include "MessageCapture.h"
#include "PeerTools.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QtTest>

using namespace AssetIO;
using Media::FrameRate;
using Media::Timecode;

namespace {

// The last argument is the drop-frame flag, so this is plain 25 fps.
const FrameRate fps25(25, 1, false);

Qorm::LogEntryData entry(const QString &name, const Timecode &in, const Timecode &out, const QString &comment,
    int rating, const QColor &color, const QMap<QString, QVariant> &custom = {})
{
    Qorm::LogEntryData e(QImage(), name, in, out, comment, rating);
    e.setColor(color);
    e.setCustomData(custom);
    return e;
}

// The two entries differ on purpose. The first has text that needs escaping and custom values of
// two types; the second has a 30000/1001 drop-frame in time, a null out time and an empty comment.
// Tests rely on this order and on the count of two.
QList<Qorm::LogEntryData> sampleEntries()
{
    return {entry("<script>&\"Zoë\"</script>", Timecode(10, 0, 0, 0, fps25), Timecode(10, 0, 4, 0, fps25), "東京 – ok",
                5, QColor(Qt::red), {{"field_a", "text"}, {"field_b", 12}}),
        entry("second", Timecode(0, 0, 1, 2, FrameRate(30000, 1001, true)), Timecode(), "", 1, QColor(255, 165, 0))};
}

Qorm::ClipData sampleClip()
{
    Qorm::ClipData clip;
    clip.setClipID(12);
    clip.metaData().setClipName("Clip ü");
    return clip;
}

// Malformed bytes give a null document and so an invalid QVariant, whose toMap() and toList() are
// empty. Bad output therefore shows up as a failed comparison in the caller.
QVariant parse(const QByteArray &bytes)
{
    return QJsonDocument::fromJson(bytes).toVariant();
}

} // namespace

class TestQormJSON : public QObject
{
    Q_OBJECT

private slots:
    void clipMarkers_data();
    void clipMarkers();
    void assetsDocument();
    void logEntriesRoundTrip();
    void readerEdges_data();
    void readerEdges();
    void pythonReadsEveryKind();
};

void TestQormJSON::clipMarkers_data()
{
    QTest::addColumn<bool>("exportMarkers");
    QTest::addColumn<int>("entryCount");
    QTest::addColumn<int>("markersSize");
    // A size of -1 means the "markers" key must be absent, while 0 in the next row means it must
    // be present with an empty list.
    QTest::newRow("markers off") << false << 2 << -1;
    QTest::newRow("no entries") << true << 0 << 0;
    QTest::newRow("two entries") << true << 2 << 2;
}

void TestQormJSON::clipMarkers()
{
    QFETCH(bool, exportMarkers);
    QFETCH(int, entryCount);
    QFETCH(int, markersSize);
    ExportOptions options;
    options.exportMarkers = exportMarkers;
    // This old-style marker is passed in every row yet never counted: with no entries the expected
    // size is 0, not 1.
    const QList<Qorm::OldCaptureMarker> captureMarkers {
        Qorm::OldCaptureMarker(Timecode(1, 0, 0, 0, fps25), "old", QColor(Qt::blue))};
    const QVariantMap map
        = clipToJSONVariant(sampleClip(), sampleEntries().mid(0, entryCount), captureMarkers, options).toMap();
    QCOMPARE(map.value("clip_id").toInt(), 12);
    QVERIFY(map.contains("display_name"));
    QCOMPARE(map.contains("markers"), markersSize >= 0);
    if (markersSize >= 0) {
        const QVariantList markers = map.value("markers").toList();
        QCOMPARE(markers.size(), markersSize);
        for (const QVariant &marker : markers) {
            // The "in_time" key identifies a marker written from a log entry; a "time" key must
            // not appear.
            QVERIFY(marker.toMap().contains("in_time"));
            QVERIFY(!marker.toMap().contains("time"));
        }
    }
    // Compares the top-level keys of the byte form with those of the variant form. QJsonObject
    // returns its keys sorted, so the order of writing does not matter.
    QCOMPARE(
        parse(clipToJSON(sampleClip(), sampleEntries().mid(0, entryCount), captureMarkers, options)).toMap().keys(),
        QJsonDocument::fromVariant(map).object().keys());
}

void TestQormJSON::assetsDocument()
{
    Qorm::ImageEssenceData image;
    image.setFrameSize(Media::FrameSize(640, 480));
    const QList<Qorm::LogEntryData> entries = sampleEntries();
    // The result is one flat array: the clip, then the image, then the standalone entry, with
    // nothing from the empty third argument. The clip's own two entries are nested under its
    // "markers" and do not add to the size of 3.
    const QVariantList list
        = parse(assetsToJSON({ClipExport {sampleClip(), entries, {}}}, {image}, {}, {entries.at(1)}, ExportOptions()))
              .toList();
    QCOMPARE(list.size(), 3);
    QCOMPARE(list.at(0).toMap().value("markers").toList().size(), 2);
    QCOMPARE(list.at(1).toMap().value("width").toInt(), 640);
    QCOMPARE(list.at(2).toMap().value("name").toString(), QString("second"));

    Qorm::FileLocationData file;
    file.fileData().setFileID(3);
    file.addMediaSpaceLocation(
        Qorm::LocationData(3, 4, "Space", QUuid(), "u", "/a/b.mxf", false, QDateTime(), QVariant()));
    const QVariantMap fileMap = parse(fileToJSON(file, ExportOptions())).toMap();
    // Passing the key as the message makes a failure name the one that is missing.
    for (const char *key : {"file", "locations", "display_name", "status_text"})
        QVERIFY2(fileMap.contains(key), key);
    // Here the whole objects are compared, values included, so the byte and variant forms of an
    // image must agree completely.
    QCOMPARE(QJsonDocument::fromJson(imageToJSON(image, ExportOptions())).object(),
        QJsonObject::fromVariantMap(imageToJSONVariant(image, ExportOptions()).toMap()));
}

void TestQormJSON::logEntriesRoundTrip()
{
    const QList<Qorm::LogEntryData> entries = sampleEntries();
    const QList<Qorm::LogEntryData> read = logEntriesFromJSON(logEntriesToJSON(entries, ExportOptions()));
    // QCOMPARE leaves the function on failure, so the loop below cannot index past the end of a
    // shorter result.
    QCOMPARE(read.size(), entries.size());
    for (int i = 0; i < entries.size(); ++i) {
        QCOMPARE(read.at(i).name(), entries.at(i).name());
        QCOMPARE(read.at(i).comment(), entries.at(i).comment());
        QCOMPARE(read.at(i).rating(), entries.at(i).rating());
        QCOMPARE(read.at(i).color(), entries.at(i).color());
        QCOMPARE(read.at(i).inTime(), entries.at(i).inTime());
        // Covers both cases: the first entry has an out time and the second has none, which must
        // come back as null and not as zero.
        QCOMPARE(read.at(i).outTime().isNull(), entries.at(i).outTime().isNull());
        QCOMPARE(read.at(i).customData(), entries.at(i).customData());
    }
    // The drop-frame flag has to survive the text form of the timecode, so it is checked
    // separately.
    QCOMPARE(read.at(1).inTime().framerate().isDropFrame(), true);
}

// Input that does not parse, or whose top level is not an array, yields no entries. Inside an
// array, a scalar still yields an entry with an empty name, so three scalars give three names.
void TestQormJSON::readerEdges_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QStringList>("names");
    QTest::newRow("not JSON") << QByteArray("<qorm/>") << QStringList();
    QTest::newRow("object") << QByteArray("{\"name\": \"a\"}") << QStringList();
    QTest::newRow("number") << QByteArray("42") << QStringList();
    QTest::newRow("truncated") << QByteArray("[{\"name\": \"a\"") << QStringList();
    QTest::newRow("scalars") << QByteArray("[1, \"text\", null]") << QStringList {"", "", ""};
    // An unusable type in "customtypes" drops the entry that holds it, while the following entry
    // is still read.
    QTest::newRow("bad custom type") << QByteArray(
        "[{\"name\": \"bad\", \"custom\": {\"f\": \"x\"}, \"customtypes\": {\"f\": \"QDateTime\"}},"
        " {\"name\": \"good\"}]") << QStringList {"good"};
    QTest::newRow("empty array") << QByteArray("[]") << QStringList();
}

void TestQormJSON::readerEdges()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QStringList, names);
    MessageCapture capture;
    QStringList read;
    for (const Qorm::LogEntryData &e : logEntriesFromJSON(bytes))
        read << e.name();
    QCOMPARE(read, names);
}

void TestQormJSON::pythonReadsEveryKind()
{
    if (!PeerTools::haveTool("python3"))
        QSKIP("python3 is not installed");
    // Standard input is an array of strings, each holding a complete JSON document. The script
    // parses each string by itself and returns the results as one array in the same order.
    static const char script[] = R"(
import json, sys
docs = json.loads(sys.stdin.buffer.read().decode('utf-8'))
sys.stdout.write(json.dumps([json.loads(d) for d in docs], ensure_ascii=False))
)";
    // Left at their defaults, so records with nothing filled in must also produce valid JSON.
    Qorm::ImageEssenceData image;
    Qorm::FileLocationData file;
    const QList<Qorm::LogEntryData> entries = sampleEntries();
    const QList<QByteArray> documents {clipToJSON(sampleClip(), entries, {}, ExportOptions()),
        imageToJSON(image, ExportOptions()), fileToJSON(file, ExportOptions()),
        logEntriesToJSON(entries, ExportOptions())};
    // Must stay in the same order as documents, since results are matched by index. The fourth
    // item is a list because the log entry writer produces an array.
    const QList<QVariant> expected {clipToJSONVariant(sampleClip(), entries, {}, ExportOptions()),
        imageToJSONVariant(image, ExportOptions()), fileToJSONVariant(file, ExportOptions()),
        QVariantList {logEntryToJSONVariant(entries.at(0), ExportOptions()),
            logEntryToJSONVariant(entries.at(1), ExportOptions())}};
    QJsonArray input;
    for (const QByteArray &document : documents)
        input.append(QString::fromUtf8(document));
    QString failure;
    const QByteArray answer = PeerTools::python(script, QJsonDocument(input).toJson(), &failure);
    QVERIFY2(failure.isEmpty(), qPrintable(failure));
    const QJsonArray read = QJsonDocument::fromJson(answer).array();
    // An unreadable answer becomes an empty array; without this check the loop would run zero
    // times and report nothing.
    QCOMPARE(read.size(), expected.size());
    for (int i = 0; i < read.size(); ++i) {
        // Python's reading equals the record maps, key for key and value for value.
        QCOMPARE(read.at(i), QJsonValue::fromVariant(expected.at(i)));
    }
    // Index 3 is the log entry document, and 0 its first entry.
    const QJsonObject first = read.at(3).toArray().at(0).toObject();
    QCOMPARE(first.value("name").toString(), entries.at(0).name());
    QCOMPARE(first.value("comment").toString(), QString("東京 – ok"));
    // Hours, minutes, seconds and frames are followed by the rate as a fraction: Timecode(10, 0,
    // 0, 0) at 25/1 becomes 10:00:00:00:25/1.
    QCOMPARE(first.value("in_time").toString(), QString("10:00:00:00:25/1"));
}

// QImage and QColor work without a QGuiApplication, so the GUI-less main is enough here.
QTEST_GUILESS_MAIN(TestQormJSON)
#include "tst_qormjson.moc"
