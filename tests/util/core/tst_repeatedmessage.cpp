// A message that keeps coming: written at its first occurrence, then held back and written with
// its count once the back-off (a minute, doubling to an hour) has passed; a quiet back-off or a
// reset makes the next one a first again. Shared records by key, and the count's text.
#include "util/core/RepeatedMessage.h"

#include "MessageCapture.h"

#include <QtTest>

namespace {

const qint64 minute = 60 * 1000;

// Occurrences every step from 0 to the last time, both included.
QList<qint64> every(qint64 step, qint64 last)
{
    QList<qint64> times;
    for (qint64 time = 0; time <= last; time += step)
        times << time;
    return times;
}

// What occurred() answers at each of the times: the count at the written ones, 0 elsewhere.
QList<int> writtenAt(const QList<qint64> &times, const QMap<qint64, int> &written)
{
    QList<int> answers;
    for (const qint64 time : times)
        answers << written.value(time, 0);
    return answers;
}

} // namespace

class TestRepeatedMessage : public QObject
{
    Q_OBJECT

private slots:
    void cleanup();
    void backOff_data();
    void backOff();
    void resetMakesAFirstOneAgain();
    void sharedRecordsByKey();
    void countText();
};

void TestRepeatedMessage::cleanup()
{
    RepeatedMessage::setClockForTesting({});
    RepeatedMessage::resetSharedForTesting();
}

void TestRepeatedMessage::backOff_data()
{
    QTest::addColumn<QList<qint64>>("times");
    QTest::addColumn<QList<int>>("answers");

    QTest::newRow("a first one is written") << QList<qint64> {5} << QList<int> {1};
    QTest::newRow("repeats within a minute are held back")
        << QList<qint64> {0, 1, 2, minute - 1} << QList<int> {1, 0, 0, 0};
    QTest::newRow("the first after a minute carries the count")
        << QList<qint64> {0, 10, 20, minute} << QList<int> {1, 0, 0, 3};
    QTest::newRow("once a minute is no flood: each is written")
        << QList<qint64> {0, minute, 2 * minute, 3 * minute} << QList<int> {1, 1, 1, 1};
    QTest::newRow("while it keeps coming the back-off doubles")
        << QList<qint64> {0, 1, minute, minute + 1, 3 * minute - 1, 3 * minute} << QList<int> {1, 0, 2, 0, 0, 3};
    QTest::newRow("a quiet back-off starts again at a minute")
        << QList<qint64> {0, 1, minute, 5 * minute, 5 * minute + 1, 6 * minute} << QList<int> {1, 0, 2, 1, 0, 2};

    // Every 30 s: written at 0, 1, 3, 7, 15, 31 and 63 minutes, then an hour apart.
    const QList<qint64> halfMinutes = every(minute / 2, 123 * minute);
    QTest::newRow("every 30 s for two hours: at most an hour apart")
        << halfMinutes
        << writtenAt(halfMinutes,
               {{0, 1}, {minute, 2}, {3 * minute, 4}, {7 * minute, 8}, {15 * minute, 16}, {31 * minute, 32},
                   {63 * minute, 64}, {123 * minute, 120}});
}

void TestRepeatedMessage::backOff()
{
    QFETCH(QList<qint64>, times);
    QFETCH(QList<int>, answers);
    qint64 now = 0;
    RepeatedMessage message([&now] { return now; });
    QList<int> got;
    for (const qint64 time : qAsConst(times)) {
        now = time;
        got << message.occurred();
    }
    QCOMPARE(got, answers);
}

void TestRepeatedMessage::resetMakesAFirstOneAgain()
{
    qint64 now = 0;
    RepeatedMessage message([&now] { return now; });
    QVERIFY(!message.ongoing());
    QCOMPARE(message.occurred(), 1);
    QVERIFY(message.ongoing());
    now = 10;
    QCOMPARE(message.occurred(), 0);
    QCOMPARE(message.occurred(), 0);
    // The two held back are told; the next one is written at once.
    QCOMPARE(message.reset(), 2);
    QVERIFY(!message.ongoing());
    now = 20;
    QCOMPARE(message.occurred(), 1);
    QCOMPARE(message.reset(), 0);
}

void TestRepeatedMessage::sharedRecordsByKey()
{
    qint64 now = 0;
    RepeatedMessage::setClockForTesting([&now] { return now; });
    RepeatedMessage &a = RepeatedMessage::shared(QStringLiteral("tst: a"));
    QCOMPARE(&RepeatedMessage::shared(QStringLiteral("tst: a")), &a);
    RepeatedMessage &b = RepeatedMessage::shared(QStringLiteral("tst: b"));
    QVERIFY(&b != &a);

    QCOMPARE(a.occurred(), 1);
    QCOMPARE(RepeatedMessage::shared(QStringLiteral("tst: a")).occurred(), 0);
    QCOMPARE(b.occurred(), 1);
    now = minute;
    QCOMPARE(a.occurred(), 2);

    RepeatedMessage::resetSharedForTesting();
    QCOMPARE(a.occurred(), 1);
    QCOMPARE(b.occurred(), 1);
}

void TestRepeatedMessage::countText()
{
    MessageCapture capture;
    qWarning() << "Settings: root when set(" << QStringLiteral("key") << ")" << RepeatCount {1};
    qWarning() << "Settings: root when set(" << QStringLiteral("key") << ")" << RepeatCount {57};
    QCOMPARE(capture.warnings(),
        QStringList(
            {"Settings: root when set( \"key\" )", "Settings: root when set( \"key\" ) (57 times since last logged)"}));
}

QTEST_GUILESS_MAIN(TestRepeatedMessage)
#include "tst_repeatedmessage.moc"
