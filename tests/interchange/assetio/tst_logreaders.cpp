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
    QTest::newRow("log entries") << int(ImportExportLogEntries);
    QTest::newRow("markers") << int(ImportExportMarkers);
}

void TestLogReaders::ownXmlIsRegistered()
{
    QFETCH(int, type);
    clearLogEntryReaders();
    QVERIFY(!logEntryReader(ImportExportType(type), ImportExportQormXML));
    registerLogReaders();
    registerLogReaders();
    const LogEntryReader reader = logEntryReader(ImportExportType(type), ImportExportQormXML);
    QVERIFY(reader);
    const QList<Qorm::LogEntryData> entries
        = reader("<qorm version='2'><markers><marker><in>10:00:00:00:25/1</in><name>n</name></marker></markers></qorm>");
    QCOMPARE(entries.size(), 1);
    QCOMPARE(entries.constFirst().name(), QString("n"));
    // Formats whose readers are not built stay without one.
    QVERIFY(!logEntryReader(ImportExportType(type), ImportExportCSV));
}

QTEST_GUILESS_MAIN(TestLogReaders)
#include "tst_logreaders.moc"
