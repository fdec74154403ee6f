/*
 * Checks that the interchange records come through JSON unchanged. Most tests fill a record, write
 * it with toJSON, take it through JSON text and read it into a second record with fromJSON. The
 * target often holds other values beforehand, which shows that reading also resets fields whose
 * key is missing. Exact texts are compared where the written form itself matters, and FileData is
 * checked in memory alone.
 */
#include "records/interchange/InterchangeData.h"

#include "GoldenJson.h"
#include "MessageCapture.h"
#include "util/json/JSON.h"

#include <QTest>

using namespace Interchange;

namespace {

const Media::FrameRate pal(25, 1, false);
const Media::FrameRate ntscNonDrop(30000, 1001, false);

// Writes real text and parses it again, so fromJSON gets what a parser yields and not the variant
// types that toJSON happened to use.
QVariant throughJSONText(const QVariant &json)
{
    return JSON::JSONToVariant(JSON::VariantToJSON(json));
}

} // namespace

class TestInterchangeData : public QObject
{
    Q_OBJECT

private slots:
    void fileIDAndPaths_data();
    void fileIDAndPaths();
    void subClipEntry();
    void timecodeTexts_data();
    void timecodeTexts();
    void markerEntry_data();
    void markerEntry();
    void customField();
    void multicamSequenceEntry();
    void fileData();
};

void TestInterchangeData::fileIDAndPaths_data()
{
    QTest::addColumn<int>("fileId");
    QTest::addColumn<QString>("video");
    QTest::addColumn<QStringList>("audio");
    QTest::addColumn<QByteArray>("expected");

    // Empty paths are left out of the text, while the file ID is written even at -1.
    QTest::newRow("no paths") << 12 << "" << QStringList() << QByteArray(R"({"file_id":12})");
    QTest::newRow("default") << -1 << "" << QStringList() << QByteArray(R"({"file_id":-1})");
    // The comparison is made on bytes, so the key order counts too: audio_file_paths, file_id,
    // video_file_path, which is alphabetical.
    QTest::newRow("paths") << 3 << "/m/v.mxf" << QStringList {"/m/a1.mxf", "/m/a2.mxf"}
                           << QByteArray(R"({"audio_file_paths":["/m/a1.mxf","/m/a2.mxf"],"file_id":3,)"
                                         R"("video_file_path":"/m/v.mxf"})");
}

void TestInterchangeData::fileIDAndPaths()
{
    QFETCH(int, fileId);
    QFETCH(QString, video);
    QFETCH(QStringList, audio);
    QFETCH(QByteArray, expected);

    const FileIDAndPaths file {fileId, video, audio};
    QCOMPARE(JSON::VariantToJSON(file.toJSON()), expected);

    // None of the rows uses 7 or "old", so a field that fromJSON skipped would show. In the rows
    // without paths the keys are absent, and the old paths must still go.
    FileIDAndPaths read {7, QStringLiteral("old"), {QStringLiteral("old")}};
    QVERIFY(read.fromJSON(throughJSONText(file.toJSON())));
    QCOMPARE(read.fileID, fileId);
    QCOMPARE(read.videoFilePath, video);
    QCOMPARE(read.audioFilePaths, audio);

    // Every field is set, present key or not: an empty map gives file ID 0, not the default.
    read.fromJSON(QVariantMap());
    QCOMPARE(read.fileID, 0);
    QVERIFY(read.videoFilePath.isEmpty());
    QVERIFY(read.audioFilePaths.isEmpty());
}

void TestInterchangeData::subClipEntry()
{
    SubClipEntry entry;
    entry.file.fileID = 5;
    entry.in = Media::Timecode(1, 0, 10, 5, pal);
    // Out lies before in and has another rate. The record must carry both as they are, with
    // neither an order nor a common rate imposed.
    entry.out = Media::Timecode(0, 59, 58, 0, ntscNonDrop);
    QCOMPARE_JSON(entry.toJSON(), GoldenJson::load(QStringLiteral("records/interchange/golden/subclip.json")));

    SubClipEntry read;
    // The written entry has a null start, so reading must replace this one with null.
    read.start = Media::Timecode(2, 0, 0, 0, pal);
    QVERIFY(read.fromJSON(throughJSONText(entry.toJSON())));
    QCOMPARE(read.file.fileID, 5);
    QVERIFY(read.start.isNull());
    QCOMPARE(read.in, entry.in);
    QCOMPARE(read.out, entry.out);
    QVERIFY(!read.out.frameRate().isDropFrame());

    read.fromJSON(QVariantMap());
    QCOMPARE(read.file.fileID, 0);
    QVERIFY(read.in.isNull());
    QVERIFY(read.out.isNull());
}

void TestInterchangeData::timecodeTexts_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("null");

    QTest::newRow("with rate") << "01:00:10:05:25/1" << false;
    // A timecode without its rate counts as null: the text needs the fifth part, here 25/1.
    QTest::newRow("without rate") << "01:00:10:05" << true;
    QTest::newRow("empty") << "" << true;
    QTest::newRow("missing") << "--:--:--:--:--" << true;
    QTest::newRow("garbage") << "ab:cd:ef:gh:ij" << true;
    QTest::newRow("negative") << "-1:00:00:00:25/1" << true;
}

void TestInterchangeData::timecodeTexts()
{
    QFETCH(QString, text);
    QFETCH(bool, null);

    MessageCapture capture;
    SubClipEntry entry;
    entry.fromJSON(QVariantMap {{QStringLiteral("start"), text}});
    QCOMPARE(entry.start.isNull(), null);
    // A text that was accepted must come back character for character, rate included.
    if (!null)
        QCOMPARE(entry.start.toString(Media::Timecode::FormatWithRate), text);
}

void TestInterchangeData::markerEntry_data()
{
    QTest::addColumn<QColor>("color");
    QTest::addColumn<QString>("text");

    QTest::newRow("red") << QColor(Qt::red) << "#ff0000";
    // Three different channels show up any swap, and the expected text also fixes lower-case
    // digits.
    QTest::newRow("mixed") << QColor(0x12, 0xab, 0xef) << "#12abef";
}

void TestInterchangeData::markerEntry()
{
    QFETCH(QColor, color);
    QFETCH(QString, text);

    const MarkerEntry marker {250, color, QStringLiteral("Good take")};
    const QVariantMap map = throughJSONText(marker.toJSON()).toMap();
    QCOMPARE(map.value(QStringLiteral("color")).toString(), text);
    QCOMPARE(map.value(QStringLiteral("frame")).toInt(), 250);
    QCOMPARE(map.value(QStringLiteral("text")).toString(), QStringLiteral("Good take"));

    MarkerEntry read;
    QVERIFY(read.fromJSON(map));
    QCOMPARE(read.frame, 250);
    QCOMPARE(read.color, color);
    QCOMPARE(read.text, marker.text);

    MessageCapture capture;
    // A colour name that cannot be read gives an invalid colour. The missing keys reset frame from
    // 250 to 0 and clear the text.
    read.fromJSON(QVariantMap {{QStringLiteral("color"), QStringLiteral("no colour")}});
    QVERIFY(!read.color.isValid());
    QCOMPARE(read.frame, 0);
    QVERIFY(read.text.isEmpty());
}

void TestInterchangeData::customField()
{
    const CustomField field {QStringLiteral("scene"), QStringLiteral("12A")};
    QCOMPARE(JSON::VariantToJSON(field.toJSON()), QByteArray(R"({"name":"scene","value":"12A"})"));
    CustomField read {QStringLiteral("old"), QStringLiteral("old")};
    read.fromJSON(QVariantMap {{QStringLiteral("name"), QStringLiteral("take")}});
    QCOMPARE(read.name, QStringLiteral("take"));
    QVERIFY(read.value.isEmpty());
}

void TestInterchangeData::multicamSequenceEntry()
{
    MulticamSequenceEntry entry;
    // The second file has no paths, so its object holds just the ID; it must still count as an
    // entry.
    entry.files = {FileIDAndPaths {1, QStringLiteral("/m/cam1.mxf"), {}}, FileIDAndPaths {2, QString(), {}}};
    entry.angle = 2;
    entry.start = Media::Timecode(10, 0, 0, 0, pal);
    entry.in = Media::Timecode(10, 0, 1, 0, pal);
    entry.out = Media::Timecode(10, 0, 2, 0, pal);

    MulticamSequenceEntry read;
    QVERIFY(read.fromJSON(throughJSONText(entry.toJSON())));
    QCOMPARE(read.files.size(), 2);
    QCOMPARE(read.files.at(0).videoFilePath, QStringLiteral("/m/cam1.mxf"));
    QCOMPARE(read.files.at(1).fileID, 2);
    QCOMPARE(read.angle, 2);
    QCOMPARE(read.start, entry.start);
    QCOMPARE(read.out, entry.out);

    // A map without "files" empties the list.
    read.fromJSON(QVariantMap {{QStringLiteral("angle"), 3}});
    QVERIFY(read.files.isEmpty());
    QCOMPARE(read.angle, 3);
    QVERIFY(read.start.isNull());
}

void TestInterchangeData::fileData()
{
    const FileData none;
    QVERIFY(none.fileName.isEmpty() && none.data.isEmpty() && none.error.isEmpty());
    // An error result carries its message alone, so a non-empty error tells it from the default
    // FileData.
    const FileData failed = FileData::Error(QStringLiteral("no route"));
    QVERIFY(failed.fileName.isEmpty());
    QVERIFY(failed.data.isEmpty());
    QCOMPARE(failed.error, QStringLiteral("no route"));
}

// The guiless main makes a QCoreApplication, so no display is needed. The moc file is included
// because the Q_OBJECT class is declared in this source file.
QTEST_GUILESS_MAIN(TestInterchangeData)
#include "tst_interchangedata.moc"
