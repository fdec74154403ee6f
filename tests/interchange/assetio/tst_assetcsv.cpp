#include "interchange/assetio/AssetCSV.h"

#include "MessageCapture.h"
#include "PeerTools.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QtTest>

using namespace AssetIO;
using Media::FrameRate;
using Media::Timecode;

namespace {

const FrameRate fps25(25, 1, false);

Qorm::LocationData location(const QString &space, const QString &path)
{
    return Qorm::LocationData(1, 2, space, QUuid(), "u", path, false, QDateTime(), QVariant());
}

Qorm::FileLocationData fileLocation(const QString &path)
{
    Qorm::FileData file;
    file.setFileID(1);
    file.setType(Util::FileType::fromSuffix(QFileInfo(path).suffix()));
    file.setCreated(QDateTime(QDate(2024, 3, 1), QTime(12, 0, 0), Qt::UTC));
    file.setModified(QDateTime(QDate(2024, 3, 2), QTime(13, 0, 0), Qt::UTC));
    file.assetData().setComments("file words");
    Qorm::FileLocationData located(file);
    located.addMediaSpaceLocation(location("Zeta", path));
    return located;
}

QList<QStringList> rows(const QByteArray &bytes)
{
    QList<QStringList> list;
    for (const CsvUtils::CsvLine &line : CsvUtils::parseCsvDocument(bytes).lines)
        list << line.fields;
    return list;
}

} // namespace

class TestAssetCSV : public QObject
{
    Q_OBJECT

private slots:
    void emptyDocument();
    void fileLine();
    void imageLine();
    void clipLines();
    void mediaSpacesSortedAndDistinct_data();
    void mediaSpacesSortedAndDistinct();
    void pythonReadsTheCells();
};

void TestAssetCSV::emptyDocument()
{
    ExportOptions options;
    options.assetCustomFields = {{"b", "Bee"}, {"a", "Ay"}};
    const QByteArray bytes = assetsToCSV({}, {}, {}, options);
    const CsvUtils::CsvDocument document = CsvUtils::parseCsvDocument(bytes);
    QCOMPARE(document.lines.size(), 1);
    QCOMPARE(document.lines.at(0).fields.size(), 26);
    QCOMPARE(document.lines.at(0).fields.mid(24), (QStringList {"Ay", "Bee"}));
    QVERIFY(bytes.startsWith("# \n# QORM Export of Assets\n"));
    options.exportCsvComments = false;
    QVERIFY(assetsToCSV({}, {}, {}, options).startsWith("Clipname,Project,"));
}

void TestAssetCSV::fileLine()
{
    ExportOptions options;
    options.exportCsvComments = false;
    const QStringList line = rows(filesToCSV({fileLocation("/media/A001.mxf")}, options)).at(1);
    QCOMPARE(line.at(0), QString("A001"));
    QCOMPARE(line.at(5), QString("2024-03-01T12:00:00Z"));
    QCOMPARE(line.at(6), QString("2024-03-02T13:00:00Z"));
    QCOMPARE(line.at(7), QString("Zeta"));
    QVERIFY(!line.at(8).isEmpty());
    QCOMPARE(line.at(9), QString("mxf"));
    // A file has no picture or sound: no sizes, depths or rates, rather than zeros.
    for (int column : {1, 2, 3, 4, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 21, 22})
        QVERIFY2(line.at(column).isEmpty(), qPrintable(QString::number(column)));
    QCOMPARE(line.at(23), QString("file words"));
}

void TestAssetCSV::imageLine()
{
    Qorm::ImageEssenceData image;
    image.setFileLocationData(fileLocation("/media/still.jpg"));
    image.setFrameSize(Media::FrameSize(640, 480));
    image.assetData().setComments("image words");
    const QStringList line = rows(imagesToCSV({image}, ExportOptions())).last();
    QCOMPARE((QStringList {line.at(11), line.at(12), line.at(16), line.at(17)}), (QStringList {"640", "480", "", ""}));
    QCOMPARE(line.at(23), QString("image words"));
}

void TestAssetCSV::clipLines()
{
    Qorm::ClipData video;
    video.metaData().setClipName("V");
    Qorm::VideoEssenceData essence;
    essence.setFileLocationData(fileLocation("/media/v.mov"));
    essence.setFrameSize(Media::FrameSize(1920, 1080));
    essence.setFrameRate(fps25);
    essence.setDisplayAspectRatio(Media::AspectRatio(Media::AspectRatio::Display16_9));
    essence.setTimecodeStart(Timecode(10, 0, 0, 0, fps25));
    essence.setTimecodeEnd(Timecode(10, 0, 9, 24, fps25));
    video.setVideoEssence({essence});
    video.assetData().setCustomData({{"b", QStringList {"x", "y"}}});

    Qorm::ClipData audioOnly;
    Qorm::AudioEssenceData audio(1, 1, 24, 48000, "PCM");
    Qorm::FileLocationData wav = fileLocation("/media/a.wav");
    wav.fileData().setModified(QDateTime(QDate(2024, 4, 4), QTime(4, 4, 4), Qt::UTC));
    audio.setFileLocationData(wav);
    audioOnly.setAudioEssence({audio});

    ExportOptions options;
    options.exportCsvComments = false;
    options.assetCustomFields = {{"b", "Bee"}, {"a", "Ay"}};
    const QList<QStringList> lines
        = rows(clipsToCSV({ClipExport {video, {}, {}}, ClipExport {audioOnly, {}, {}}}, options));
    const QStringList v = lines.at(1);
    QCOMPARE((QStringList {v.at(11), v.at(12), v.at(13), v.at(14)}), (QStringList {"1920", "1080", "16:9", "25/1"}));
    QCOMPARE((QStringList {v.at(18), v.at(19), v.at(20)}),
        (QStringList {"10:00:00:00:25/1", "10:00:09:24:25/1", "00:00:10:00:25/1"}));
    QCOMPARE(v.mid(24), (QStringList {"", "x,y"}));
    const QStringList a = lines.at(2);
    QCOMPARE((QStringList {a.at(10), a.at(11), a.at(12), a.at(13), a.at(14)}), (QStringList {"", "", "", "", ""}));
    QCOMPARE(a.at(6), QString("2024-04-04T04:04:04Z"));
    QCOMPARE((QStringList {a.at(15), a.at(16), a.at(17)}), (QStringList {"pcm", "24", "48000"}));

    options.exportCsvFramerates = false;
    QCOMPARE(rows(clipsToCSV({ClipExport {video, {}, {}}}, options)).at(1).at(18), QString("10:00:00:00"));
    // An invalid end leaves the duration empty.
    Qorm::ClipData noEnd;
    QCOMPARE(rows(clipsToCSV({ClipExport {noEnd, {}, {}}}, options)).at(1).at(20), QString());
}

void TestAssetCSV::mediaSpacesSortedAndDistinct_data()
{
    QTest::addColumn<QStringList>("current");
    QTest::addColumn<QStringList>("gone");
    QTest::addColumn<QStringList>("archive");
    QTest::addColumn<QString>("listed");
    QTest::newRow("three lists") << QStringList {"Mike", "Alpha"} << QStringList {"Zulu"} << QStringList {"Kilo"}
                                 << "Alpha,Kilo,Mike,Zulu";
    QTest::newRow("repeated and empty") << QStringList {"Bravo", "", "Bravo"} << QStringList {"Bravo"}
                                        << QStringList {"Alpha"} << "Alpha,Bravo";
    QTest::newRow("none") << QStringList() << QStringList() << QStringList() << "";
}

void TestAssetCSV::mediaSpacesSortedAndDistinct()
{
    QFETCH(QStringList, current);
    QFETCH(QStringList, gone);
    QFETCH(QStringList, archive);
    QFETCH(QString, listed);
    const auto locations = [](const QStringList &names) {
        QList<Qorm::LocationData> list;
        for (const QString &name : names)
            list << location(name, "/p/" + name);
        return list;
    };
    Qorm::FileLocationData file;
    file.setMediaSpaceLocations(locations(current));
    file.setGoneMediaSpaceLocations(locations(gone));
    file.setArchiveMediaSpaceLocations(locations(archive));
    QCOMPARE(mediaspaces(file).join(','), listed);
    ExportOptions options;
    options.exportCsvComments = false;
    QCOMPARE(rows(filesToCSV({file}, options)).at(1).at(7), listed);
}

void TestAssetCSV::pythonReadsTheCells()
{
    if (!PeerTools::haveTool("python3"))
        QSKIP("python3 is not installed");
    static const char script[] = R"(
import csv, io, json, sys
rows = list(csv.reader(io.StringIO(sys.stdin.buffer.read().decode('utf-8-sig'), newline='')))
sys.stdout.write(json.dumps(rows))
)";
    Qorm::FileLocationData file = fileLocation("/media/Zoë, \"one\".mxf");
    file.fileData().assetData().setComments("two\nlines, \"quoted\"");
    ExportOptions options;
    options.exportCsvComments = false;
    options.exportCsvBom = true;
    const QByteArray bytes = filesToCSV({file}, options);
    QVERIFY(bytes.startsWith("\xEF\xBB\xBF"));
    QString failure;
    const QJsonArray read = QJsonDocument::fromJson(PeerTools::python(script, bytes, &failure)).array();
    QVERIFY2(failure.isEmpty(), qPrintable(failure));
    QCOMPARE(read.size(), 2);
    QCOMPARE(read.at(0).toArray().size(), 24);
    QStringList cells;
    for (const QJsonValue &cell : read.at(1).toArray())
        cells << cell.toString();
    QCOMPARE(cells, rows(bytes).at(1));
    QCOMPARE(cells.at(0), QString("Zoë, \"one\""));
    QCOMPARE(cells.at(23), QString("two\nlines, \"quoted\""));
}

QTEST_GUILESS_MAIN(TestAssetCSV)
#include "tst_assetcsv.moc"
