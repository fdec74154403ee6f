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
    void csvReadsAnEntryAtATime_data();
    void csvReadsAnEntryAtATime();
    void aListReaderReplacesAStreamReader();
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
    const QList<Qorm::LogEntryData> entries
        = reader("<qorm version='2'><markers><marker><in>10:00:00:00:25/1</in><name>n</name></marker></markers></qorm>",
            nullptr);
    QCOMPARE(entries.size(), 1);
    QCOMPARE(entries.value(0).name(), QString("n"));
    // A document it refuses reads as nothing, and says why.
    QString error;
    QVERIFY(reader("<?xml version='1.0' encoding='UTF-8' encoding='UTF-8'?><qorm version='2'><markers><marker>"
                   "<in>10:00:00:00:25/1</in></marker></markers></qorm>",
        &error)
                .isEmpty());
    QCOMPARE(error, QString("The XML document's declaration names its encoding more than once."));
    // Formats whose readers are not built stay without one. The first entry of each reader's
    // result is taken with value(): one that reads nothing fails its comparison, not the program.
    QVERIFY(!logEntryReader(ImportExportType(type), ImportExportFCPXML));
    QVERIFY(logEntryReader(ImportExportType(type), ImportExportCSV));
    const LogEntryReader transcript = logEntryReader(ImportExportType(type), ImportExportTranscript);
    QVERIFY(transcript);
    QCOMPARE(transcript("00:00:01 [n]\ntext\n", nullptr).value(0).name(), QString("n"));
    const LogEntryReader avidSubtitle = logEntryReader(ImportExportType(type), ImportExportAvidSubtitle);
    QVERIFY(avidSubtitle);
    QCOMPARE(
        avidSubtitle("<begin subtitles>\n00:00:01:00 00:00:02:00\ncue\n<end subtitles>", nullptr).value(0).comment(),
        QString("cue"));
    const LogEntryReader ale = logEntryReader(ImportExportType(type), ImportExportAvidLogExchange);
    QVERIFY(ale);
    QCOMPARE(ale("Column\nName\tStart\tEnd\tTape\n\nData\nn\t01:00:00:00\t01:00:01:00\tt\n", nullptr).value(0).name(),
        QString("n"));
    const LogEntryReader avidMarkers = logEntryReader(ImportExportType(type), ImportExportAvidMarkers);
    QVERIFY(avidMarkers);
    QCOMPARE(avidMarkers("m\t01:00:00:00\tV1\tred\tc\t1\n", nullptr).value(0).comment(), QString("c"));
}

void TestLogReaders::csvReadsAnEntryAtATime_data()
{
    QTest::addColumn<int>("type");
    QTest::newRow("log entries") << int(ImportExportLogEntries);
    QTest::newRow("markers") << int(ImportExportMarkers);
}

// CSV files are read in the streaming form; the list form gives the same entries.
void TestLogReaders::csvReadsAnEntryAtATime()
{
    QFETCH(int, type);
    clearLogEntryReaders();
    registerLogReaders();
    const LogEntryStreamReader stream = logEntryStreamReader(ImportExportType(type), ImportExportCSV);
    QVERIFY(stream);
    const QByteArray bytes("In,Out,Name\n10:00:00:00,,a\n10:00:00:01,,b\n");
    QStringList streamed;
    stream(bytes, [&streamed](Qorm::LogEntryData &&entry) { streamed << entry.name(); });
    QCOMPARE(streamed, (QStringList {"a", "b"}));
    QStringList listed;
    for (const Qorm::LogEntryData &entry : logEntryReader(ImportExportType(type), ImportExportCSV)(bytes, nullptr))
        listed << entry.name();
    QCOMPARE(listed, streamed);
    // A marker list is read as markers.
    QCOMPARE(logEntryReader(ImportExportType(type), ImportExportCSV)("Timecode,Comment\n10:00:00:00,m\n", nullptr)
                 .constFirst()
                 .comment(),
        QString("m"));
}

void TestLogReaders::aListReaderReplacesAStreamReader()
{
    clearLogEntryReaders();
    registerLogReaders();
    setLogEntryReader(ImportExportLogEntries, ImportExportCSV, [](const QByteArray &, QString *) {
        Qorm::LogEntryData entry;
        entry.setName(QStringLiteral("listed"), false);
        return QList<Qorm::LogEntryData> {entry};
    });
    QVERIFY(!logEntryStreamReader(ImportExportLogEntries, ImportExportCSV));
    QCOMPARE(
        logEntryReader(ImportExportLogEntries, ImportExportCSV)("x", nullptr).constFirst().name(), QString("listed"));
    QVERIFY(logEntryStreamReader(ImportExportMarkers, ImportExportCSV));
    setLogEntryStreamReader(ImportExportMarkers, ImportExportCSV, LogEntryStreamReader());
    QVERIFY(!logEntryReader(ImportExportMarkers, ImportExportCSV));
    clearLogEntryReaders();
    QVERIFY(!logEntryStreamReader(ImportExportLogEntries, ImportExportTranscript));
}

QTEST_GUILESS_MAIN(TestLogReaders)
#include "tst_logreaders.moc"
