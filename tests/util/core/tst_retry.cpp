#include "util/core/Retry.h"

#include <QtTest>

#include <limits>

class TestRetry : public QObject
{
    Q_OBJECT

private slots:
    void multiplier_data();
    void multiplier();
    void zeroRetryWarns();
};

void TestRetry::multiplier_data()
{
    QTest::addColumn<uint>("retry");
    QTest::addColumn<int>("algorithm");
    QTest::addColumn<uint>("expected");

    QTest::newRow("constant 7") << 7u << int(Retry::Constant) << 1u;
    QTest::newRow("linear 1") << 1u << int(Retry::Linear) << 1u;
    QTest::newRow("linear 5") << 5u << int(Retry::Linear) << 5u;
    QTest::newRow("exponential 1") << 1u << int(Retry::Exponential) << 1u;
    QTest::newRow("exponential 3") << 3u << int(Retry::Exponential) << 4u;
    QTest::newRow("exponential 5") << 5u << int(Retry::Exponential) << 16u;
    QTest::newRow("exponential 32") << 32u << int(Retry::Exponential) << 2147483648u;
    // Past the last factor that fits, the factor stays at the largest value.
    QTest::newRow("exponential 33") << 33u << int(Retry::Exponential) << std::numeric_limits<uint>::max();
    QTest::newRow("exponential 1000") << 1000u << int(Retry::Exponential) << std::numeric_limits<uint>::max();
    QTest::newRow("unknown algorithm") << 6u << 9 << 1u;
}

void TestRetry::multiplier()
{
    QFETCH(uint, retry);
    QFETCH(int, algorithm);
    QFETCH(uint, expected);
    QCOMPARE(Retry::multiplier(retry, static_cast<Retry::RetryAlgorithm>(algorithm)), expected);
}

void TestRetry::zeroRetryWarns()
{
    QTest::ignoreMessage(QtWarningMsg, "Unexpected value for retry.  Should be at least 1");
    QCOMPARE(Retry::multiplier(0, Retry::Linear), 1u);
    QTest::ignoreMessage(QtWarningMsg, "Unexpected value for retry.  Should be at least 1");
    QCOMPARE(Retry::multiplier(0, Retry::Exponential), 1u);
}

QTEST_GUILESS_MAIN(TestRetry)
#include "tst_retry.moc"
