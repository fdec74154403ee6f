#include "interchange/assetio/LogReaderRegistration.h"
#include "interchange/assetio/LogReaders.h"

#include <QtTest>

using namespace AssetIO;

class TestLogReaders : public QObject
{
    Q_OBJECT

private slots:
    void ownXmlIsRegistered_data();
    void ownXmlIsRegistered();
};

void TestLogReaders::ownXmlIsRegistered_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<int>("format");
    QTest::newRow("log entries, own XML") << int(ImportExportLogEntries) << int(ImportExportQormXML);
    QTest::newRow("markers, own XML") << int(ImportExportMarkers) << int(ImportExportQormXML);
    QTest::newRow("log entries, the dialog's XML") << int(ImportExportLogEntries) << int(ImportExportXML);
    QTest::newRow("markers, the dialog's XML") << int(ImportExportMarkers) << int(ImportExportXML);
}

void TestLogReaders::ownXmlIsRegistered()
{
    QFETCH(int, type);
    QFETCH(int, format);
    clearLogEntryReaders();
    QVERIFY(!logEntryReader(ImportExportType(type), ImportExportFormat(format)));
    registerLogReaders();
    registerLogReaders();
    const LogEntryReader reader = logEntryReader(ImportExportType(type), ImportExportFormat(format));
    QVERIFY(reader);
    const QList<Qorm::LogEntryData> entries = reader(
        "<qorm version='2'><markers><marker><in>10:00:00:00:25/1</in><name>n</name></marker></markers></qorm>");
    QCOMPARE(entries.size(), 1);
    QCOMPARE(entries.value(0).name(), QString("n"));
    // Formats whose readers are not built stay without one. The first entry of each reader's
    // result is taken with value(): one that reads nothing fails its comparison, not the program.
    QVERIFY(!logEntryReader(ImportExportType(type), ImportExportFCPXML));
    QVERIFY(logEntryReader(ImportExportType(type), ImportExportCSV));
    const LogEntryReader transcript = logEntryReader(ImportExportType(type), ImportExportTranscript);
    QVERIFY(transcript);
    QCOMPARE(transcript("00:00:01 [n]\ntext\n").value(0).name(), QString("n"));
    const LogEntryReader avidSubtitle = logEntryReader(ImportExportType(type), ImportExportAvidSubtitle);
    QVERIFY(avidSubtitle);
    QCOMPARE(avidSubtitle("<begin subtitles>\n00:00:01:00 00:00:02:00\ncue\n<end subtitles>").value(0).comment(),
        QString("cue"));
    const LogEntryReader ale = logEntryReader(ImportExportType(type), ImportExportAvidLogExchange);
    QVERIFY(ale);
    QCOMPARE(
        ale("Column\nName\tStart\tEnd\tTape\n\nData\nn\t01:00:00:00\t01:00:01:00\tt\n").value(0).name(), QString("n"));
    const LogEntryReader avidMarkers = logEntryReader(ImportExportType(type), ImportExportAvidMarkers);
    QVERIFY(avidMarkers);
    QCOMPARE(avidMarkers("m\t01:00:00:00\tV1\tred\tc\t1\n").value(0).comment(), QString("c"));
}

QTEST_GUILESS_MAIN(TestLogReaders)
#include "tst_logreaders.moc"
