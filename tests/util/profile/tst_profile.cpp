#include "MessageCapture.h"

#include "util/profile/ElapsedClock.h"
#include "util/profile/ProfileBlock.h"
#include "util/profile/Timer.h"

#include <QLoggingCategory>
#include <QThread>
#include <QtTest>

namespace {

// The clock the instruments read; tests move it forward by hand.
qint64 fakeNow = 0;
qint64 readFakeNow()
{
    return fakeNow;
}

void advanceMs(double ms)
{
    fakeNow += static_cast<qint64>(ms * 1000000.0);
}

const QString startLine = QStringLiteral("\n >> TIMER: load\n");

QString threadPrefix()
{
    return QStringLiteral("%1( id=%2 )")
        .arg(QLatin1String(QThread::currentThread()->metaObject()->className()))
        .arg(reinterpret_cast<quintptr>(QThread::currentThreadId()));
}

// Records the category of every message, which MessageCapture leaves out.
QStringList categoryLog;
void categoryHandler(QtMsgType type, const QMessageLogContext &context, const QString &text)
{
    categoryLog << QStringLiteral("%1|%2|%3").arg(type).arg(QLatin1String(context.category), text);
}

} // namespace

class TestProfile : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void timerWritesStartAndEnd();
    void timerThreshold_data();
    void timerThreshold();
    void timerWithoutDescriptionOnlyWritesIntervals();
    void disabledTimerIsSilent();
    void deltaMeasuresFromPreviousCall();
    void timerEndLineWrittenOnce();
    void timerRestartAndStop();
    void placeholdersInTextsStayText();

    void blockSummary_data();
    void blockSummary();
    void blockWithLimitsMarksPassedIntervals();
    void zeroIntervalsAreLeftOut();
    void disabledBlockIsSilent();
    void descriptionChangesApplyAfterwards();
    void threadPrefixLeadsBeginAndSummary();
    void categoryFiltersByLevel();
    void summaryWrittenOncePerRun();
    void restartDropsIntervals();
    void stopLeavesOutUntouched();
};

void TestProfile::init()
{
    fakeNow = 1000000000;
    ElapsedClock::setNowFunction(&readFakeNow);
}

void TestProfile::cleanup()
{
    ElapsedClock::setNowFunction(nullptr);
}

void TestProfile::timerWritesStartAndEnd()
{
    MessageCapture capture;
    {
        Timer timer(QStringLiteral("load"), true);
        QCOMPARE(capture.debugs(), QStringList {startLine});
        advanceMs(12.345678);
        QCOMPARE(timer.elapsed(), 12);
    }
    QCOMPARE(
        capture.debugs(), (QStringList {startLine, QStringLiteral("\n << TIMER: load took 12 ms or 12345678 ns\n")}));
    QCOMPARE(capture.all().size(), 2);
}

void TestProfile::timerThreshold_data()
{
    QTest::addColumn<int>("threshold");
    QTest::addColumn<double>("runMs");
    QTest::addColumn<QString>("endLine"); // empty: none

    QTest::newRow("at threshold") << 50 << 50.9 << QString();
    QTest::newRow("over threshold") << 50 << 51.0 << QStringLiteral("TIMER: load took 51 ms or 51000000 ns\n");
    QTest::newRow("zero threshold, 0 ms") << 0 << 0.5 << QString();
    QTest::newRow("no threshold, 0 ms") << -1 << 0.0 << QStringLiteral("\n << TIMER: load took 0 ms or 0 ns\n");
}

void TestProfile::timerThreshold()
{
    QFETCH(int, threshold);
    QFETCH(double, runMs);
    QFETCH(QString, endLine);

    MessageCapture capture;
    {
        Timer timer(QStringLiteral("load"), threshold, true);
        advanceMs(runMs);
    }
    QStringList expected {startLine};
    if (!endLine.isEmpty())
        expected << endLine;
    QCOMPARE(capture.debugs(), expected);
}

void TestProfile::timerWithoutDescriptionOnlyWritesIntervals()
{
    MessageCapture capture;
    {
        Timer timer(QString(), true);
        advanceMs(5);
        timer.interval();
        advanceMs(2);
        timer.interval(QStringLiteral("parse"));
        QCOMPARE(timer.elapsed(), 7);
    }
    QCOMPARE(capture.debugs(),
        (QStringList {QStringLiteral("INTERVAL:  - 5 ms or 5000000 ns\n"),
            QStringLiteral("INTERVAL:  (parse) - 7 ms or 7000000 ns\n")}));
}

void TestProfile::disabledTimerIsSilent()
{
    MessageCapture capture;
    {
        Timer timer(QStringLiteral("load"), 10, false);
        advanceMs(100);
        QCOMPARE(timer.elapsed(), -1);
        QCOMPARE(timer.delta(), -1);
        timer.interval();
        timer.interval(QStringLiteral("x"));
        timer.log();
    }
    QVERIFY(capture.all().isEmpty());
}

void TestProfile::deltaMeasuresFromPreviousCall()
{
    MessageCapture capture;
    Timer timer(QStringLiteral("load"), 1000, true);
    advanceMs(30);
    timer.interval(); // does not move the mark
    QCOMPARE(timer.delta(), 30);
    advanceMs(12);
    QCOMPARE(timer.delta(), 12);
    QCOMPARE(timer.delta(), 0);
    QCOMPARE(timer.elapsed(), 42);
    QCOMPARE(capture.debugs().last(), QStringLiteral("INTERVAL: load - 30 ms or 30000000 ns\n"));
}

void TestProfile::timerEndLineWrittenOnce()
{
    MessageCapture capture;
    {
        Timer timer(QStringLiteral("load"), true);
        advanceMs(3);
        timer.log();
        advanceMs(3);
        timer.log();
    }
    QCOMPARE(
        capture.debugs(), (QStringList {startLine, QStringLiteral("\n << TIMER: load took 3 ms or 3000000 ns\n")}));
}

void TestProfile::timerRestartAndStop()
{
    MessageCapture capture;
    {
        Timer timer(QStringLiteral("load"), true);
        advanceMs(40);
        timer.enable(true);
        advanceMs(8);
        QCOMPARE(timer.elapsed(), 8);
        QCOMPARE(timer.delta(), 8);
    }
    QCOMPARE(capture.debugs(),
        (QStringList {startLine, startLine, QStringLiteral("\n << TIMER: load took 8 ms or 8000000 ns\n")}));

    capture.clear();
    {
        Timer timer(QStringLiteral("load"), true);
        timer.enable(false);
        advanceMs(8);
        QCOMPARE(timer.elapsed(), -1);
    }
    QCOMPARE(capture.debugs(), QStringList {startLine});
}

void TestProfile::placeholdersInTextsStayText()
{
    MessageCapture capture;
    {
        Timer timer(QStringLiteral("copy %2 of %1"), true);
        advanceMs(3);
        timer.interval(QStringLiteral("%3"));
        ProfileBlock block(QStringLiteral("rate %1%"), 1, ProfileFlag::LogLimits, true);
        advanceMs(2);
        block.interval(QStringLiteral("%2"), 1);
    }
    QCOMPARE(capture.debugs(),
        (QStringList {QStringLiteral("\n >> TIMER: copy %2 of %1\n"),
            QStringLiteral("INTERVAL: copy %2 of %1 (%3) - 3 ms or 3000000 ns\n"),
            QStringLiteral("\n << TIMER: copy %2 of %1 took 5 ms or 5000000 ns\n")}));
    QCOMPARE(capture.warnings(), QStringList {QStringLiteral("rate %1% took 2 ms (max=1)!: {%2 2* ms (t=1+)}")});
}

void TestProfile::blockSummary_data()
{
    QTest::addColumn<int>("limit");
    QTest::addColumn<QList<int>>("steps"); // ms before each unnamed interval()
    QTest::addColumn<int>("tailMs");
    QTest::addColumn<QString>("summary"); // empty: none

    QTest::newRow("under the limit") << 500 << QList<int>() << 200 << QString();
    QTest::newRow("at the limit") << 500 << QList<int>() << 500 << QString();
    QTest::newRow("over the limit") << 500 << QList<int>() << 600 << QStringLiteral("work took 600 ms");
    QTest::newRow("no limit") << -1 << QList<int>() << 0 << QStringLiteral("work took 0 ms");
    QTest::newRow("interval without limit")
        << 500 << QList<int> {1} << 0 << QStringLiteral("work took 1 ms: {step#1 1 ms }");
    QTest::newRow("several steps") << 500 << QList<int> {1, 4, 2} << 3
                                   << QStringLiteral("work took 10 ms: {step#1 1 ms, step#2 4 ms, step#3 2 ms }");
}

void TestProfile::blockSummary()
{
    QFETCH(int, limit);
    QFETCH(QList<int>, steps);
    QFETCH(int, tailMs);
    QFETCH(QString, summary);

    MessageCapture capture;
    {
        ProfileBlock block(QStringLiteral("work"), limit, ProfileFlags(), true);
        for (int step : steps) {
            advanceMs(step);
            block.interval();
        }
        advanceMs(tailMs);
    }
    QCOMPARE(capture.warnings(), summary.isEmpty() ? QStringList() : QStringList {summary});
    // A block never writes the timer's own lines.
    QVERIFY(capture.debugs().isEmpty());
}

void TestProfile::blockWithLimitsMarksPassedIntervals()
{
    MessageCapture capture;
    {
        ProfileBlock block(QStringLiteral("frame"), 10, ProfileFlag::LogLimits, true);
        advanceMs(2);
        block.interval(QStringLiteral("read"), 5);
        advanceMs(7);
        block.interval(QStringLiteral("decode"), 5);
    }
    // The whole stayed under 10 ms; the passed interval alone brings the summary.
    QCOMPARE(capture.warnings(),
        QStringList {QStringLiteral("frame took 9 ms (max=10)!: {read 2 ms, (t=5)decode 7* ms (t=5+)}")});

    capture.clear();
    {
        ProfileBlock block(QStringLiteral("frame"), 10, ProfileFlag::LogLimits, true);
        advanceMs(3);
        block.interval(QStringLiteral("read"), 5);
        advanceMs(9);
    }
    QCOMPARE(capture.warnings(), QStringList {QStringLiteral("frame took 12 ms (max=10): {read 3 ms (t=5)}")});
}

void TestProfile::zeroIntervalsAreLeftOut()
{
    MessageCapture capture;
    {
        ProfileBlock block(QStringLiteral("work"), 1, ProfileFlags(), true);
        advanceMs(3);
        block.interval(QStringLiteral("a"));
        block.interval(QStringLiteral("b"));
    }
    QCOMPARE(capture.warnings(), QStringList {QStringLiteral("work took 3 ms: {a 3 ms, }")});
}

void TestProfile::disabledBlockIsSilent()
{
    MessageCapture capture;
    QString out = QStringLiteral("untouched");
    {
        ProfileBlock block(
            QStringLiteral("work"), -1, ProfileFlag::LogBegin | ProfileFlag::LogThread | ProfileFlag::LogLimits, false);
        advanceMs(600);
        block.interval();
        block.interval(QStringLiteral("x"), 1);
        block.debug(QStringLiteral("d"));
        block.warning(QStringLiteral("w"));
        QVERIFY(!block.stop(out));
        block.finalise();
        QCOMPARE(block.elapsed(), -1);
    }
    QCOMPARE(out, QStringLiteral("untouched"));
    QVERIFY(capture.all().isEmpty());
}

void TestProfile::descriptionChangesApplyAfterwards()
{
    MessageCapture capture;
    {
        ProfileBlock block(QStringLiteral("query"), 5, ProfileFlag::LogBegin, true);
        block.setDesc(QStringLiteral("select"));
        block.appendDesc(QStringLiteral(" assets"));
        QCOMPARE(block.description(), QStringLiteral("select assets"));
        advanceMs(6);
    }
    QCOMPARE(capture.debugs(), QStringList {QStringLiteral("query begins")});
    QCOMPARE(capture.warnings(), QStringList {QStringLiteral("select assets took 6 ms")});
}

void TestProfile::threadPrefixLeadsBeginAndSummary()
{
    MessageCapture capture;
    {
        ProfileBlock block(QStringLiteral("fetch"), 0, ProfileFlag::LogBegin | ProfileFlag::LogThread, true);
        advanceMs(1);
    }
    const QString prefix = QStringLiteral("[ ") + threadPrefix() + QStringLiteral(" ]: ");
    QVERIFY(threadPrefix().startsWith(QLatin1String("QThread( id=")));
    QCOMPARE(capture.debugs(), QStringList {prefix + QStringLiteral("fetch begins")});
    QCOMPARE(capture.warnings(), QStringList {prefix + QStringLiteral("fetch took 1 ms")});

    // Without LogThread nothing is put in front.
    capture.clear();
    {
        ProfileBlock block(QStringLiteral("fetch"), 0, ProfileFlag::LogBegin, true);
        advanceMs(1);
    }
    QCOMPARE(capture.all(), (QStringList {QStringLiteral("fetch begins"), QStringLiteral("fetch took 1 ms")}));
}

void TestProfile::categoryFiltersByLevel()
{
    QLoggingCategory warningsOnly("zuredi.test.profile", QtWarningMsg);
    QLoggingCategory everything("zuredi.test.profile.all", QtDebugMsg);

    categoryLog.clear();
    const QtMessageHandler previous = qInstallMessageHandler(&categoryHandler);
    {
        ProfileBlock quiet(&warningsOnly, QStringLiteral("decode"), 0, ProfileFlag::LogBegin, true);
        ProfileBlock loud(&everything, QStringLiteral("encode"), 0, ProfileFlag::LogBegin, true);
        advanceMs(2);
    }
    qInstallMessageHandler(previous);

    QCOMPARE(categoryLog,
        (QStringList {QStringLiteral("%1|zuredi.test.profile.all|encode begins").arg(QtDebugMsg),
            QStringLiteral("%1|zuredi.test.profile.all|encode took 2 ms").arg(QtWarningMsg),
            QStringLiteral("%1|zuredi.test.profile|decode took 2 ms").arg(QtWarningMsg)}));
}

void TestProfile::summaryWrittenOncePerRun()
{
    MessageCapture capture;
    {
        ProfileBlock block(QStringLiteral("work"), 5, ProfileFlags(), true);
        advanceMs(6);
        block.finalise();
        advanceMs(6);
        block.finalise();
    }
    QCOMPARE(capture.warnings(), QStringList {QStringLiteral("work took 6 ms")});
}

void TestProfile::restartDropsIntervals()
{
    MessageCapture capture;
    {
        ProfileBlock block(QStringLiteral("work"), 5, ProfileFlags(), true);
        advanceMs(1);
        block.interval(QStringLiteral("early")); // no limit: would force a summary
        advanceMs(9);
        block.finalise();
        block.enable(true);
        advanceMs(2);
        QCOMPARE(block.delta(), 2);
        advanceMs(1);
        block.interval(QStringLiteral("late"), 4);
    }
    // The first run's summary, and nothing for the second: 3 ms with no limit passed.
    QCOMPARE(capture.warnings(), QStringList {QStringLiteral("work took 10 ms: {early 1 ms }")});
}

void TestProfile::stopLeavesOutUntouched()
{
    MessageCapture capture;
    QString out = QStringLiteral("untouched");
    {
        ProfileBlock block(QStringLiteral("work"), 5, ProfileFlags(), true);
        advanceMs(5);
        QVERIFY(!block.stop(out));
        QCOMPARE(out, QStringLiteral("untouched"));
        advanceMs(1);
        QVERIFY(block.stop(out));
        QCOMPARE(out, QStringLiteral("work took 6 ms"));
        block.enable(false);
    }
    QVERIFY(capture.all().isEmpty());
}

QTEST_MAIN(TestProfile)
#include "tst_profile.moc"
