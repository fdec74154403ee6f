/*
 * Writes raw values into a throw-away configuration and compares what the QRPC setting readers
 * make of them. A data row gives the stored values first, then the expected results; store()
 * writes each value, or removes its key when the row leaves it unset. The rows share one settings
 * instance, so a test sets every key its readers depend on. initTestCase() runs first and points
 * the settings at the temporary file.
 */
#include "services/rpc/ConnectionSettings.h"
#include "util/settings/Settings.h"

#include <QTemporaryDir>
#include <QtTest>

#include <limits>

class TestConnectionSettings : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void readers_data();
    void readers();
    void readAtEachCall();
    void signalQueueLimits_data();
    void signalQueueLimits();
};

namespace {

// Stores the value under the key, or removes the key for an invalid value.
void store(const char *key, const QVariant &value)
{
    // Only a default-constructed QVariant is invalid: QVariant(0) is stored as 0, which keeps
    // "zero" and "unset" apart.
    if (value.isValid())
        Settings::instance()->setValue(Settings::Key(key), value);
    else
        Settings::instance()->remove(Settings::Key(key));
}

} // namespace

void TestConnectionSettings::initTestCase()
{
    // Static, so that the directory lasts until the program ends; a plain local would delete it,
    // with the settings file, when this method returns.
    static QTemporaryDir home;
    QVERIFY(home.isValid());
    qputenv("XDG_CONFIG_HOME", home.filePath(QStringLiteral("config")).toUtf8());
    Settings::setConfFile(home.filePath(QStringLiteral("rpc.conf")));
}

void TestConnectionSettings::readers_data()
{
    QTest::addColumn<QVariant>("timeoutValue");
    QTest::addColumn<QVariant>("heartbeatValue");
    QTest::addColumn<QVariant>("factorValue");
    QTest::addColumn<int>("timeout");
    QTest::addColumn<bool>("enabled");
    QTest::addColumn<int>("interval");
    QTest::addColumn<int>("keepAlive");

    // Makes store() remove the key, so that a row sees the default and not the value of the row
    // before.
    const QVariant unset;
    // The keep-alive is the interval times the factor: 20000 * 5 = 100000 with the defaults.
    QTest::newRow("defaults") << unset << unset << unset << 10000 << true << 20000 << 100000;
    QTest::newRow("time-out as stored, no bound") << QVariant(250) << unset << unset << 250 << true << 20000 << 100000;
    QTest::newRow("time-out 0 means no limit") << QVariant(0) << unset << unset << 0 << true << 20000 << 100000;
    QTest::newRow("time-out stored as text") << QVariant("1500") << unset << unset << 1500 << true << 20000 << 100000;
    // Falls back to 10000; a failed conversion taken as 0 would mean no limit.
    QTest::newRow("time-out that is no number")
        << QVariant("soon") << unset << unset << 10000 << true << 20000 << 100000;
    // Switched off, the interval still reads as the lower bound and the keep-alive follows it:
    // 1000 * 5 = 5000.
    QTest::newRow("heartbeat 0: off, interval 1000") << unset << QVariant(0) << unset << 10000 << false << 1000 << 5000;
    QTest::newRow("negative heartbeat: off") << unset << QVariant(-5) << unset << 10000 << false << 1000 << 5000;
    // Both bounds at once: 500 becomes 1000 and factor 1 becomes 3, hence 3000.
    QTest::newRow("heartbeat 500 raised to 1000")
        << unset << QVariant(500) << QVariant(1) << 10000 << true << 1000 << 3000;
    QTest::newRow("heartbeat 1000 stays") << unset << QVariant(1000) << unset << 10000 << true << 1000 << 5000;
    QTest::newRow("heartbeat 1001") << unset << QVariant(1001) << unset << 10000 << true << 1001 << 5005;
    QTest::newRow("factor 3 with the default interval")
        << unset << unset << QVariant(3) << 10000 << true << 20000 << 60000;
    QTest::newRow("factor 2 taken as 3") << unset << unset << QVariant(2) << 10000 << true << 20000 << 60000;
    QTest::newRow("factor 4") << unset << unset << QVariant(4) << 10000 << true << 20000 << 80000;
    QTest::newRow("negative factor taken as 3")
        << unset << QVariant(2000) << QVariant(-7) << 10000 << true << 2000 << 6000;
    // 2147483647 * 5 does not fit an int; the result has to stay at the maximum and not wrap
    // round.
    QTest::newRow("keep-alive beyond an int stops at the largest")
        << unset << QVariant(std::numeric_limits<int>::max()) << QVariant(5) << 10000 << true
        << std::numeric_limits<int>::max() << std::numeric_limits<int>::max();
}

void TestConnectionSettings::readers()
{
    QFETCH(QVariant, timeoutValue);
    QFETCH(QVariant, heartbeatValue);
    QFETCH(QVariant, factorValue);
    store("qrpc-timeout", timeoutValue);
    store("qrpc-heartbeat", heartbeatValue);
    store("qrpc-heartbeat-timeout-f", factorValue);

    QTEST(QRPC::timeout(), "timeout");
    QTEST(QRPC::heartbeatEnabled(), "enabled");
    QTEST(QRPC::heartbeatInterval(), "interval");
    QTEST(QRPC::heartbeatTimeout(), "keepAlive");
}

// The second comparison fails if timeout() keeps the value of its first call; removing the key
// must bring the default back without a restart.
void TestConnectionSettings::readAtEachCall()
{
    store("qrpc-timeout", 300);
    QCOMPARE(QRPC::timeout(), 300);
    store("qrpc-timeout", 400);
    QCOMPARE(QRPC::timeout(), 400);
    store("qrpc-timeout", QVariant());
    QCOMPARE(QRPC::timeout(), 10000);
}

void TestConnectionSettings::signalQueueLimits_data()
{
    QTest::addColumn<QVariant>("bytesValue");
    QTest::addColumn<QVariant>("packetsValue");
    QTest::addColumn<qint64>("bytes");
    QTest::addColumn<int>("packets");

    const QVariant unset;
    // Typed as the columns are, since QTest wants a streamed value to have exactly its column's
    // type; hence also the qint64 casts below.
    const qint64 defaultBytes = QRPC::defaultSignalQueueBytes;
    const int defaultPackets = QRPC::defaultSignalQueuePackets;
    QTest::newRow("defaults") << unset << unset << defaultBytes << defaultPackets;
    QTest::newRow("as stored") << QVariant(4096) << QVariant(20) << qint64(4096) << 20;
    // Above 2147483647, so a byte limit read through an int would not come back whole.
    QTest::newRow("beyond an int") << QVariant(Q_INT64_C(8000000000)) << unset << Q_INT64_C(8000000000)
                                   << defaultPackets;
    QTest::newRow("stored as text") << QVariant("65536") << QVariant("7") << qint64(65536) << 7;
    // A limit of 0 would drop every server signal, so it counts as unset, as does a stray text.
    QTest::newRow("zero") << QVariant(0) << QVariant(0) << defaultBytes << defaultPackets;
    QTest::newRow("negative") << QVariant(-1) << QVariant(-5) << defaultBytes << defaultPackets;
    QTest::newRow("no number") << QVariant("lots") << QVariant("many") << defaultBytes << defaultPackets;
}

void TestConnectionSettings::signalQueueLimits()
{
    QFETCH(QVariant, bytesValue);
    QFETCH(QVariant, packetsValue);
    store("qrpc-signal-queue-bytes", bytesValue);
    store("qrpc-signal-queue-packets", packetsValue);
    QTEST(QRPC::signalQueueBytes(), "bytes");
    QTEST(QRPC::signalQueuePackets(), "packets");
}

QTEST_GUILESS_MAIN(TestConnectionSettings)
#include "tst_connectionsettings.moc"
