// The exports that write texts from outside (the own XML of log entries, markers and clips,
// CatDV's clips, the HTML table of log entries), each given a text of characters to escape over
// a table of sizes: written in work linear in the text, counted in the bytes moved in place.
#include "interchange/assetio/CatDVXML.h"
#include "interchange/assetio/HtmlExport.h"
#include "interchange/assetio/QormXML.h"
#include "interchange/assetio/QormXMLAssets.h"

#include "MessageCapture.h"
#include "MovedBytes.h"

#include <QtTest>

#include <functional>

using namespace AssetIO;

class TestExportWork : public QObject
{
    Q_OBJECT

private slots:
    void textsWrittenInLinearWork_data();
    void textsWrittenInLinearWork();
};

namespace {

using Export = std::function<QByteArray(const QString &text)>;

Qorm::LogEntryData entryWith(const QString &comment)
{
    const Media::FrameRate fps25(25, 1, false);
    return Qorm::LogEntryData(QImage(), QStringLiteral("e"), Media::Timecode(10, 0, 0, 1, fps25),
        Media::Timecode(10, 0, 2, 0, fps25), comment, 3);
}

ClipExport clipWith(const QString &notes)
{
    ClipExport clip;
    clip.clip.metaData().setClipName(QStringLiteral("A001"));
    clip.clip.assetData().setComments(notes);
    return clip;
}

} // namespace

Q_DECLARE_METATYPE(Export)

void TestExportWork::textsWrittenInLinearWork_data()
{
    QTest::addColumn<Export>("write");
    QTest::addColumn<int>("size");
    const QVector<QPair<const char *, Export>> exports {
        {"log entries as the own XML",
            [](const QString &text) { return logEntriesToXML({entryWith(text)}, ExportOptions()); }},
        {"markers as the own XML",
            [](const QString &text) { return markerListToXML({entryWith(text)}, ExportOptions()); }},
        {"a clip as the own XML", [](const QString &text) { return clipToXML(clipWith(text), ExportOptions()); }},
        {"clips as CatDV XML", [](const QString &text) { return CatDV::clipDataToXML({clipWith(text)}); }},
        {"log entries as HTML",
            [](const QString &text) { return logEntriesToHtml({entryWith(text)}, ExportOptions()); }},
    };
    for (const auto &written : exports) {
        for (const int size : {1000, 8000, 64000})
            QTest::newRow(qPrintable(QStringLiteral("%1, %L2 \"<\"").arg(written.first).arg(size)))
                << written.second << size;
    }
}

// A comment or notes of so many "<" is written as so many "&lt;", moving no more bytes than the
// export writes (QDom's writer escaped each in place, moving the rest of the text along).
void TestExportWork::textsWrittenInLinearWork()
{
    QFETCH(Export, write);
    QFETCH(int, size);
    const QString text(size, QLatin1Char('<'));
    MessageCapture capture;
    QByteArray written;
    const qint64 moved = MovedBytes::of([&] { written = write(text); });
    QVERIFY2(written.count("&lt;") >= text.size(), written.left(200).constData());
    QVERIFY2(moved <= written.size(),
        qPrintable(QStringLiteral("%1 bytes moved for %2 written").arg(moved).arg(written.size())));
}

QTEST_GUILESS_MAIN(TestExportWork)
#include "tst_exportwork.moc"
