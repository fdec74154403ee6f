#include "interchange/assetio/HtmlExport.h"
#include "services/metadata/JSONClient.h"

#include "MessageCapture.h"
#include "PeerTools.h"
#include "services/monitor/ServiceMonitor.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QTcpServer>
#include <QtTest>

using namespace AssetIO;
using Media::FrameRate;
using Media::Timecode;

namespace {

// The files service's port as the program is given it: a free one, never the service's own.
quint16 filesPort()
{
    static const quint16 port = [] {
        QTcpServer probe;
        probe.listen(QHostAddress::LocalHost);
        const quint16 free = probe.serverPort();
        Metadata::JSONClient::setFilesHttpPortForTesting(free);
        return free;
    }();
    return port;
}

const FrameRate fps25(25, 1, false);

Qorm::LogEntryData entry(const QString &name, const QString &comment, const QColor &color = QColor())
{
    Qorm::LogEntryData e(QImage(), name, Timecode(10, 0, 0, 1, fps25), Timecode(), comment, 4);
    if (color.isValid())
        e.setColor(color);
    return e;
}

QStringList texts(const QList<HtmlUtils::HtmlCell> &cells)
{
    QStringList list;
    for (const HtmlUtils::HtmlCell &cell : cells)
        list << (cell.isImage ? "img:" : "") + cell.text;
    return list;
}

} // namespace

class TestHtmlExport : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void leftAsItWas_data();
    void leftAsItWas();
    void logEntryTable();
    void customColumns();
    void markerTable();
    void pythonGetsTheTextsBack();
};

void TestHtmlExport::initTestCase()
{
    filesPort();
    ServiceMonitor::instance()->setOverrideHost(Qorm::FilesHttpService, QHostAddress("2001:db8::9"));
}

void TestHtmlExport::leftAsItWas_data()
{
    QTest::addColumn<bool>("empty");
    QTest::addColumn<bool>("exportMarkers");
    QTest::newRow("empty list") << true << true;
    QTest::newRow("markers off") << false << false;
}

void TestHtmlExport::leftAsItWas()
{
    QFETCH(bool, empty);
    QFETCH(bool, exportMarkers);
    HtmlUtils::HtmlDocument document;
    document.title = "kept";
    document.headings << HtmlUtils::HtmlCell {false, "h"};
    document.rows << QList<HtmlUtils::HtmlCell> {{false, "r"}};
    ExportOptions options;
    options.exportMarkers = exportMarkers;
    const QList<Qorm::LogEntryData> entries
        = empty ? QList<Qorm::LogEntryData>() : QList<Qorm::LogEntryData> {entry("a", "b")};
    logEntriesToHtml(document, entries, options);
    const QList<Qorm::OldCaptureMarker> markers = empty
        ? QList<Qorm::OldCaptureMarker>()
        : QList<Qorm::OldCaptureMarker> {Qorm::OldCaptureMarker(Timecode(1, 0, 0, 0, fps25), "m", QColor(Qt::red))};
    markerListToHtml(document, markers, options);
    QCOMPARE(document.title, QString("kept"));
    QCOMPARE(texts(document.headings), QStringList {"h"});
    QCOMPARE(document.rows.size(), 1);
    QCOMPARE(logEntriesToHtml(entries, options), HtmlUtils::writeHtmlDocument(HtmlUtils::HtmlDocument()));
}

void TestHtmlExport::logEntryTable()
{
    Qorm::LogEntryData withThumbnail = entry("n1", "c1", QColor(Qt::yellow));
    withThumbnail.setThumbnailID("thumbnail-ab.jpg");
    const Qorm::LogEntryData invalidColour = entry("n2", "c2");
    HtmlUtils::HtmlDocument document;
    ExportOptions options;
    logEntriesToHtml(document, {withThumbnail, invalidColour}, options);
    QCOMPARE(document.title, QString("QORM Export of Markers"));
    QCOMPARE(texts(document.headings), (QStringList {"Thumbnail", "In", "Out", "Name", "Comment", "Rating", "Color"}));
    QCOMPARE(texts(document.rows.at(0)),
        (QStringList {QString("img:http://[2001:db8::9]:%1/images/images-ab/thumbnail-ab.jpg").arg(filesPort()),
            "10:00:00:01:25/1", "--:--:--:--:--", "n1", "c1", "4", "yellow"}));
    QCOMPARE(texts(document.rows.at(1)), (QStringList {"", "10:00:00:01:25/1", "--:--:--:--:--", "n2", "c2", "4", ""}));
    options.exportName = "Clip 7";
    HtmlUtils::HtmlDocument named;
    logEntriesToHtml(named, {invalidColour}, options);
    QCOMPARE(named.title, QString("QORM Export of Markers from Clip 7"));
}

void TestHtmlExport::customColumns()
{
    Qorm::LogEntryData first = entry("n", "c");
    first.setCustomData({{"b", "vb"}, {"a", QStringList {"x", "y"}}});
    Qorm::LogEntryData second = entry("m", "d");
    second.setCustomData({{"b", QVariantList {1, 2}}});
    ExportOptions options;
    options.logEntryCustomFields = {{"b", "Bee"}, {"a", "Ay"}};
    HtmlUtils::HtmlDocument document;
    logEntriesToHtml(document, {first, second}, options);
    QCOMPARE(texts(document.headings).mid(7), (QStringList {"Ay", "Bee"}));
    QCOMPARE(texts(document.rows.at(0)).mid(7), (QStringList {"x, y", "vb"}));
    QCOMPARE(texts(document.rows.at(1)).mid(7), (QStringList {"", "1, 2"}));

    options.exportAssetCustomMetadata = false;
    HtmlUtils::HtmlDocument plain;
    logEntriesToHtml(plain, {first, second}, options);
    QCOMPARE(plain.headings.size(), 7);
    QCOMPARE(plain.rows.at(0).size(), 7);
}

void TestHtmlExport::markerTable()
{
    MessageCapture capture;
    HtmlUtils::HtmlDocument document;
    markerListToHtml(document,
        {Qorm::OldCaptureMarker(Timecode(1, 0, 0, 0, fps25), "m", QColor(255, 165, 0)),
            Qorm::OldCaptureMarker(Timecode(1, 0, 0, 1, fps25), "n", QColor())},
        ExportOptions());
    QCOMPARE(texts(document.headings), (QStringList {"Timecode", "Comment", "Color"}));
    QCOMPARE(texts(document.rows.at(0)), (QStringList {"01:00:00:00:25/1", "m", "orange"}));
    QCOMPARE(texts(document.rows.at(1)), (QStringList {"01:00:00:01:25/1", "n", QString()}));
    QCOMPARE(capture.warnings().filter("unexpected marker color:").size(), 1);
}

void TestHtmlExport::pythonGetsTheTextsBack()
{
    if (!PeerTools::haveTool("python3"))
        QSKIP("python3 is not installed");
    static const char script[] = R"(
import json, sys
from html.parser import HTMLParser
class Cells(HTMLParser):
    def __init__(self):
        super().__init__(convert_charrefs=True)
        self.rows, self.cell, self.tags = [], None, []
    def handle_starttag(self, tag, attrs):
        self.tags.append(tag)
        if tag == 'tr': self.rows.append([])
        elif tag in ('td', 'th'): self.cell = ''
        elif tag == 'img': self.cell = 'img:' + dict(attrs)['src']
    def handle_endtag(self, tag):
        if tag in ('td', 'th'):
            self.rows[-1].append(self.cell)
            self.cell = None
    def handle_data(self, data):
        if self.cell is not None: self.cell += data
p = Cells()
p.feed(sys.stdin.buffer.read().decode('utf-8'))
sys.stdout.write(json.dumps({'rows': p.rows, 'scripts': p.tags.count('script')}))
)";
    const QString hostile = "<script>alert('&amp;')</script> & \"quoted\" 'single' Zoë";
    Qorm::LogEntryData e = entry(hostile, "comment <b>bold</b> & more");
    e.setCustomData({{"field", "<i>x</i>"}});
    ExportOptions options;
    options.exportName = "<script>title</script>";
    options.logEntryCustomFields = {{"field", "<th>F</th>"}};
    QString failure;
    const QByteArray answer = PeerTools::python(script, logEntriesToHtml({e}, options), &failure);
    QVERIFY2(failure.isEmpty(), qPrintable(failure));
    const QJsonObject read = QJsonDocument::fromJson(answer).object();
    QCOMPARE(read.value("scripts").toInt(), 0);
    const QJsonArray rows = read.value("rows").toArray();
    QCOMPARE(rows.size(), 2);
    QCOMPARE(rows.at(0).toArray().last().toString(), QString("<th>F</th>"));
    const QJsonArray cells = rows.at(1).toArray();
    QCOMPARE(cells.at(3).toString(), hostile);
    QCOMPARE(cells.at(4).toString(), QString("comment <b>bold</b> & more"));
    QCOMPARE(cells.at(7).toString(), QString("<i>x</i>"));

    const QByteArray markers
        = markerListToHtml({Qorm::OldCaptureMarker(Timecode(1, 0, 0, 0, fps25), hostile, QColor(Qt::red))}, options);
    const QJsonObject markerRead = QJsonDocument::fromJson(PeerTools::python(script, markers, &failure)).object();
    QVERIFY2(failure.isEmpty(), qPrintable(failure));
    QCOMPARE(markerRead.value("scripts").toInt(), 0);
    QCOMPARE(markerRead.value("rows").toArray().at(1).toArray().at(1).toString(), hostile);
}

QTEST_GUILESS_MAIN(TestHtmlExport)
#include "tst_htmlexport.moc"
