#include "MessageCapture.h"
#include "util/cron/Config.h"
#include "util/cron/Job.h"
#include "util/cron/Scheduler.h"
#include "util/cron/SubprocessJob.h"

#include <QtTest>

using Cron::Config;
using IntList = QList<int>;

static const QString helper = QStringLiteral(SUBPROCESS_HELPER);

namespace {

class CountingJob : public Cron::Job
{
public:
    using Cron::Job::Job;
    void exec() override { runs.fetchAndAddOrdered(1); }
    QAtomicInt runs;
};

// The time a scheduler under test sees; read on pool threads.
class FakeClock
{
public:
    explicit FakeClock(const QDateTime &now)
        : m_now(now)
    {
    }
    void set(const QDateTime &now)
    {
        QMutexLocker locker(&m_lock);
        m_now = now;
    }
    Cron::Scheduler::Clock clock()
    {
        return [this] {
            QMutexLocker locker(&m_lock);
            return m_now;
        };
    }

private:
    QMutex m_lock;
    QDateTime m_now;
};

// Every pass and every job run started so far has returned.
void drainPool()
{
    QThreadPool::globalInstance()->waitForDone();
}

QDateTime at(int year, int month, int day, int hour, int minute, int second = 0, int msec = 0)
{
    return QDateTime(QDate(year, month, day), QTime(hour, minute, second, msec));
}

template<typename... Items>
QString debugText(const Items &...items)
{
    QString text;
    QDebug stream(&text);
    (void)std::initializer_list<int> {((stream << items), 0)...};
    return text.trimmed();
}

} // namespace

class TestCron : public QObject
{
    Q_OBJECT

private slots:
    void bounds_data()
    {
        QTest::addColumn<int>("type");
        QTest::addColumn<int>("smallest");
        QTest::addColumn<int>("largest");
        QTest::newRow("minute") << int(Cron::Minute) << 0 << 59;
        QTest::newRow("hour") << int(Cron::Hour) << 0 << 23;
        QTest::newRow("day of month") << int(Cron::DayOfMonth) << 1 << 31;
        QTest::newRow("month") << int(Cron::Month) << 1 << 12;
        QTest::newRow("day of week") << int(Cron::DayOfWeek) << 0 << 6;
        QTest::newRow("below kinds") << -1 << 0 << 0;
        QTest::newRow("above kinds") << 5 << 0 << 0;
    }

    void bounds()
    {
        QFETCH(int, type);
        QFETCH(int, smallest);
        QFETCH(int, largest);
        QCOMPARE(Cron::minTimeValue(Cron::CronValueType(type)), smallest);
        QCOMPARE(Cron::maxTimeValue(Cron::CronValueType(type)), largest);
    }

    void validation_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("valid");
        QTest::newRow("every minute") << "* * * * *" << true;
        QTest::newRow("new year") << "0 0 1 1 *" << true;
        QTest::newRow("largest values") << "59 23 31 12 6" << true;
        QTest::newRow("lists") << "0,15,45 1,2 1,31 2,12 0,6" << true;
        QTest::newRow("list keeps duplicates") << "5,5 * * * *" << true;
        QTest::newRow("steps of one") << "*/1 */1 */1 */1 */1" << true;
        QTest::newRow("largest steps") << "*/59 */23 */31 */12 */6" << true;
        QTest::newRow("leading zero") << "05 * * * *" << true;

        QTest::newRow("day 0") << "* * 0 * *" << false;
        QTest::newRow("month 0") << "* * * 0 *" << false;
        QTest::newRow("month 13") << "* * * 13 *" << false;
        QTest::newRow("minute 60") << "60 * * * *" << false;
        QTest::newRow("hour 24") << "* 24 * * *" << false;
        QTest::newRow("day 32") << "* * 32 * *" << false;
        QTest::newRow("weekday 7") << "* * * * 7" << false;
        QTest::newRow("negative minute") << "-1 * * * *" << false;
        QTest::newRow("minute step 0") << "*/0 * * * *" << false;
        QTest::newRow("minute step 60") << "*/60 * * * *" << false;
        QTest::newRow("hour step 24") << "* */24 * * *" << false;
        QTest::newRow("weekday step 7") << "* * * * */7" << false;
        QTest::newRow("negative step") << "*/-5 * * * *" << false;
        QTest::newRow("step without number") << "*/ * * * *" << false;
        QTest::newRow("step of a word") << "*/x * * * *" << false;
        QTest::newRow("step with list") << "*/5,10 * * * *" << false;
        QTest::newRow("range") << "1-5 * * * *" << false;
        QTest::newRow("range with step") << "0-30/5 * * * *" << false;
        QTest::newRow("weekday name") << "* * * * mon" << false;
        QTest::newRow("month name") << "* * * jan *" << false;
        QTest::newRow("question mark") << "* * ? * *" << false;
        QTest::newRow("last day") << "* * L * *" << false;
        QTest::newRow("double star") << "** * * * *" << false;
        QTest::newRow("four fields") << "* * * *" << false;
        QTest::newRow("six fields") << "* * * * * *" << false;
        QTest::newRow("empty") << "" << false;
        QTest::newRow("two blanks") << "*  * * * *" << false;
        QTest::newRow("two blanks at the end") << "* * * *  *" << false;
        QTest::newRow("leading blank") << " * * * * *" << false;
        QTest::newRow("trailing blank") << "* * * * * " << false;
        QTest::newRow("two commas") << "1,,2 * * * *" << false;
        QTest::newRow("trailing comma") << "1, * * * *" << false;
        QTest::newRow("leading comma") << ",1 * * * *" << false;
        QTest::newRow("list out of bounds") << "1,60 * * * *" << false;
        QTest::newRow("word") << "@hourly" << false;
    }

    void validation()
    {
        QFETCH(QString, text);
        QFETCH(bool, valid);
        QCOMPARE(Cron::isValidSchedule(text), valid);
        const Config config(text);
        QCOMPARE(config.isValid(), valid);
        if (!valid) {
            // Nothing of an invalid text is kept.
            QCOMPARE(config, Config());
            QVERIFY(config.minutes().isEmpty() && config.hours().isEmpty() && config.days().isEmpty()
                && config.months().isEmpty() && config.weekdays().isEmpty());
        }
    }

    void parsing_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<IntList>("minutes");
        QTest::addColumn<IntList>("hours");
        QTest::addColumn<IntList>("days");
        QTest::addColumn<IntList>("months");
        QTest::addColumn<IntList>("weekdays");
        QTest::newRow("every minute") << "* * * * *" << IntList() << IntList() << IntList() << IntList() << IntList();
        QTest::newRow("minute step 15") << "*/15 * * * *" << IntList {0, 15, 30, 45} << IntList() << IntList()
                                        << IntList() << IntList();
        QTest::newRow("minute step 59") << "*/59 * * * *" << IntList {0, 59} << IntList() << IntList() << IntList()
                                        << IntList();
        QTest::newRow("day step 10") << "* * */10 * *" << IntList() << IntList() << IntList {1, 11, 21, 31} << IntList()
                                     << IntList();
        QTest::newRow("month step 3") << "* * * */3 *" << IntList() << IntList() << IntList() << IntList {1, 4, 7, 10}
                                      << IntList();
        QTest::newRow("weekday step 2") << "* * * * */2" << IntList() << IntList() << IntList() << IntList()
                                        << IntList {0, 2, 4, 6};
        QTest::newRow("hour step 7") << "* */7 * * *" << IntList() << IntList {0, 7, 14, 21} << IntList() << IntList()
                                     << IntList();
        QTest::newRow("lists keep order and duplicates")
            << "30,5,30 23,0 31 12,1 6,0" << IntList {30, 5, 30} << IntList {23, 0} << IntList {31} << IntList {12, 1}
            << IntList {6, 0};
    }

    void parsing()
    {
        QFETCH(QString, text);
        const Config config(text);
        QVERIFY(config.isValid());
        QTEST(config.minutes(), "minutes");
        QTEST(config.hours(), "hours");
        QTEST(config.days(), "days");
        QTEST(config.months(), "months");
        QTEST(config.weekdays(), "weekdays");
        // The text comes back exactly as given.
        QCOMPARE(config.toString(), text);
    }

    void textIsNotRewritten()
    {
        QCOMPARE(Config(QStringLiteral("05 00 1,01 * *")).toString(), QStringLiteral("05 00 1,01 * *"));
    }

    void fieldReading()
    {
        const QStringList fields = {"*/0", "*/-3", "1,x,,3", "*/y", "7"};
        IntList target {9};
        Cron::cronTimeFromString(target, fields, Cron::Minute);
        QCOMPARE(target, IntList {0}); // a step of 0 or less stands for the smallest minute only
        target = {9};
        Cron::cronTimeFromString(target, fields, Cron::Hour);
        QCOMPARE(target, IntList {0});
        target = {9};
        Cron::cronTimeFromString(target, fields, Cron::DayOfMonth);
        QCOMPARE(target, (IntList {9, 1, 3}));
        target = {9};
        Cron::cronTimeFromString(target, fields, Cron::Month);
        QCOMPARE(target, IntList {9});
        target.clear();
        Cron::cronTimeFromString(target, fields, Cron::DayOfWeek);
        QCOMPARE(target, IntList {7}); // no bounds test while reading
        target.clear();
        Cron::cronTimeFromString(target, {"*"}, Cron::Hour);
        QCOMPARE(target, IntList());
        target.clear();
        Cron::cronTimeFromString(target, {"*/2147483647", "*/2147483647", "*/2147483647"}, Cron::DayOfMonth);
        QCOMPARE(target, IntList {1});
    }

    void fieldText_data()
    {
        QTest::addColumn<IntList>("values");
        QTest::addColumn<int>("type");
        QTest::addColumn<QString>("text");
        QTest::newRow("none") << IntList() << int(Cron::Minute) << "*";
        QTest::newRow("one") << IntList {7} << int(Cron::Minute) << "7";
        QTest::newRow("first not smallest") << IntList {1, 0} << int(Cron::Minute) << "1,0";
        QTest::newRow("step 30") << IntList {0, 30} << int(Cron::Minute) << "*/30";
        QTest::newRow("step 20") << IntList {0, 20, 40} << int(Cron::Minute) << "*/20";
        QTest::newRow("step 20 cut short") << IntList {0, 20} << int(Cron::Minute) << "0,20";
        QTest::newRow("step 15") << IntList {0, 15, 30, 45} << int(Cron::Minute) << "*/15";
        QTest::newRow("two zeros") << IntList {0, 0} << int(Cron::Minute) << "0,0";
        QTest::newRow("descending") << IntList {0, -5} << int(Cron::Minute) << "0,-5";
        QTest::newRow("day step 10") << IntList {1, 11, 21, 31} << int(Cron::DayOfMonth) << "*/10";
        QTest::newRow("day list from 0") << IntList {0, 10, 20, 30} << int(Cron::DayOfMonth) << "0,10,20,30";
        QTest::newRow("weekday step 3") << IntList {0, 3, 6} << int(Cron::DayOfWeek) << "*/3";
        QTest::newRow("month step 12") << IntList {1, 13} << int(Cron::Month) << "1,13";
        QTest::newRow("extreme values") << IntList {-2147483647 - 1, 2147483647} << int(Cron::Minute)
                                        << "-2147483648,2147483647";
    }

    void fieldText()
    {
        QFETCH(IntList, values);
        QFETCH(int, type);
        QTEST(Cron::cronTimeToString(values, Cron::CronValueType(type)), "text");
    }

    void listsToText_data()
    {
        QTest::addColumn<IntList>("minutes");
        QTest::addColumn<IntList>("hours");
        QTest::addColumn<bool>("valid");
        QTest::addColumn<QString>("text");
        QTest::newRow("minute step") << IntList {0, 15, 30, 45} << IntList() << true << "*/15 * * * *";
        QTest::newRow("lists") << IntList {1, 0} << IntList {0, 12} << true << "1,0 */12 * * *";
        QTest::newRow("nothing") << IntList() << IntList() << true << "* * * * *";
    }

    void listsToText()
    {
        QFETCH(IntList, minutes);
        QFETCH(IntList, hours);
        const Config config(minutes, hours, {}, {}, {});
        QTEST(config.isValid(), "valid");
        QTEST(config.toString(), "text");
        QCOMPARE(config.minutes(), minutes);
        // The built text is kept, so a second call gives the same.
        QTEST(config.toString(), "text");
        QVERIFY(Config(config.toString()) == config);
    }

    void listsOutOfBounds_data()
    {
        QTest::addColumn<IntList>("minutes");
        QTest::addColumn<IntList>("hours");
        QTest::addColumn<IntList>("days");
        QTest::addColumn<IntList>("months");
        QTest::addColumn<IntList>("weekdays");
        QTest::addColumn<QString>("text");
        QTest::newRow("hour 24") << IntList {5} << IntList {24} << IntList {1} << IntList {1} << IntList()
                                 << "5 * * * *";
        QTest::newRow("minute 60") << IntList {1, 60} << IntList {2} << IntList() << IntList() << IntList()
                                   << "* * * * *";
        QTest::newRow("day 0") << IntList {1} << IntList {2} << IntList {0} << IntList {3} << IntList {4}
                               << "1 2 * * *";
        QTest::newRow("weekday 7") << IntList {1} << IntList {2} << IntList {3} << IntList {4} << IntList {7}
                                   << "1 2 3 4 *";
    }

    void listsOutOfBounds()
    {
        QFETCH(IntList, minutes);
        QFETCH(IntList, hours);
        QFETCH(IntList, days);
        QFETCH(IntList, months);
        QFETCH(IntList, weekdays);
        const Config config(minutes, hours, days, months, weekdays);
        QVERIFY(!config.isValid());
        // The text shows what the lists before the failing one hold.
        QTEST(config.toString(), "text");
    }

    void equality()
    {
        const Config stepped(QStringLiteral("*/15 * * * *"));
        const Config listed(QStringLiteral("0,15,30,45 * * * *"));
        const Config fromLists({0, 15, 30, 45}, {}, {}, {}, {});
        QVERIFY(stepped == listed);
        QVERIFY(stepped == fromLists);
        QVERIFY(Config() == Config());
        QVERIFY(Config() == Config(QStringLiteral("60 * * * *")));
        QVERIFY(Config({5}, {24}, {}, {}, {}) == Config());
        QVERIFY(!(stepped == Config()));
        QVERIFY(!(Config() == stepped));
        QVERIFY(!(Config(QStringLiteral("* * * * *")) == Config()));
        QVERIFY(!(stepped == Config(QStringLiteral("0,15,30 * * * *"))));
        QVERIFY(!(Config(QStringLiteral("* * * * 1")) == Config(QStringLiteral("* * * 1 *"))));
    }

    void copiesKeepTheText()
    {
        const Config original({0, 30}, {}, {}, {}, {});
        const Config copy = original;
        QCOMPARE(copy.toString(), QStringLiteral("*/30 * * * *"));
        QCOMPARE(original.toString(), QStringLiteral("*/30 * * * *"));
        QVERIFY(copy == original);
    }

    void metaType()
    {
        const Config config(QStringLiteral("0 12 * * 1"));
        const QVariant variant = QVariant::fromValue(config);
        QCOMPARE(QByteArray(variant.typeName()), QByteArray("Cron::Config"));
        QVERIFY(variant.value<Config>() == config);
        QCOMPARE(variant.value<Config>().toString(), QStringLiteral("0 12 * * 1"));
    }

    void matching_data()
    {
        QTest::addColumn<QString>("schedule");
        QTest::addColumn<QDateTime>("when");
        QTest::addColumn<bool>("matched");
        // 2023-01-13 is a Friday, 2023-01-15 a Sunday, 2023-10-13 a Friday.
        QTest::newRow("every minute") << "* * * * *" << at(2023, 5, 6, 7, 8) << true;
        QTest::newRow("02:30:00") << "30 2 * * *" << at(2023, 5, 6, 2, 30) << true;
        QTest::newRow("02:30:59.999") << "30 2 * * *" << at(2023, 5, 6, 2, 30, 59, 999) << true;
        QTest::newRow("02:31:00") << "30 2 * * *" << at(2023, 5, 6, 2, 31) << false;
        QTest::newRow("14:30") << "30 2 * * *" << at(2023, 5, 6, 14, 30) << false;
        QTest::newRow("Sunday") << "* * * * 0" << at(2023, 1, 15, 0, 0) << true;
        QTest::newRow("Sunday night") << "* * * * 0" << at(2023, 1, 15, 23, 59) << true;
        QTest::newRow("Monday after") << "* * * * 0" << at(2023, 1, 16, 0, 0) << false;
        QTest::newRow("Saturday before") << "* * * * 0" << at(2023, 1, 14, 23, 59) << false;
        QTest::newRow("Saturday is 6") << "* * * * 6" << at(2023, 1, 14, 12, 0) << true;
        QTest::newRow("Friday 13th") << "0 0 13 * 5" << at(2023, 1, 13, 0, 0) << true;
        QTest::newRow("Friday 13th in October") << "0 0 13 * 5" << at(2023, 10, 13, 0, 0) << true;
        QTest::newRow("Friday 13th at 00:01") << "0 0 13 * 5" << at(2023, 1, 13, 0, 1) << false;
        QTest::newRow("13th not Friday") << "0 0 13 * 5" << at(2023, 2, 13, 0, 0) << false;
        QTest::newRow("Friday not 13th") << "0 0 13 * 5" << at(2023, 1, 20, 0, 0) << false;
        QTest::newRow("month list") << "0 0 1 1,7 *" << at(2023, 7, 1, 0, 0) << true;
        QTest::newRow("month not listed") << "0 0 1 1,7 *" << at(2023, 6, 1, 0, 0) << false;
        QTest::newRow("minute step hits") << "*/15 * * * *" << at(2023, 6, 1, 9, 45) << true;
        QTest::newRow("minute step misses") << "*/15 * * * *" << at(2023, 6, 1, 9, 46) << false;
        QTest::newRow("day step hits 31") << "0 0 */10 * *" << at(2023, 12, 31, 0, 0) << true;
        QTest::newRow("day step misses") << "0 0 */10 * *" << at(2023, 12, 30, 0, 0) << false;
        QTest::newRow("hour step") << "0 */6 * * *" << at(2023, 6, 1, 18, 0) << true;
        QTest::newRow("invalid text") << "60 * * * *" << at(2023, 6, 1, 18, 0) << false;
        QTest::newRow("invalid range") << "1-5 * * * *" << at(2023, 6, 1, 18, 3) << false;
        QTest::newRow("invalid four fields") << "* * * *" << at(2023, 6, 1, 18, 3) << false;
    }

    void matching()
    {
        QFETCH(QString, schedule);
        QFETCH(QDateTime, when);
        CountingJob job(schedule);
        QTEST(job.matched(when), "matched");
        QTEST(CountingJob(Config(schedule)).matched(when), "matched");
    }

    void invalidListsNeverMatch()
    {
        // The minute list survives the failing hour, yet the job never becomes due.
        const Config config({0}, {24}, {}, {}, {});
        CountingJob job(config);
        QVERIFY(!job.matched(at(2023, 6, 1, 0, 0)));
        QVERIFY(!CountingJob(Config()).matched(at(2023, 6, 1, 0, 0)));
    }

    void nextWholeMinute_data()
    {
        QTest::addColumn<QDateTime>("now");
        QTest::addColumn<QDateTime>("next");
        QTest::addColumn<qint64>("delay");
        QTest::newRow("10:59:30") << at(2023, 6, 1, 10, 59, 30) << at(2023, 6, 1, 11, 0) << qint64(30000);
        QTest::newRow("23:59:10") << at(2023, 6, 1, 23, 59, 10) << at(2023, 6, 2, 0, 0) << qint64(50000);
        QTest::newRow("on the minute") << at(2023, 6, 1, 12, 0) << at(2023, 6, 1, 12, 1) << qint64(60000);
        QTest::newRow("year end") << at(2023, 12, 31, 23, 59, 59, 999) << at(2024, 1, 1, 0, 0) << qint64(1);
        QTest::newRow("leap day") << at(2024, 2, 28, 23, 59, 0, 1) << at(2024, 2, 29, 0, 0) << qint64(59999);
    }

    void nextWholeMinute()
    {
        QFETCH(QDateTime, now);
        QFETCH(qint64, delay);
        QTEST(Cron::Scheduler::nextWholeMinute(now), "next");
        FakeClock clock(now);
        Cron::Scheduler scheduler(clock.clock(), false);
        QCOMPARE(scheduler.firstPassDelay(), delay);
    }

    void passRunsDueJobs()
    {
        FakeClock clock(at(2023, 6, 1, 10, 59, 30));
        CountingJob hourly(QStringLiteral("0 * * * *"));
        CountingJob eleven(QStringLiteral("0 11 * * *"));
        CountingJob everyMinute(QStringLiteral("* * * * *"));
        CountingJob invalid(QStringLiteral("0 11 * * * *"));
        CountingJob notListed(QStringLiteral("* * * * *"));
        {
            Cron::Scheduler scheduler(clock.clock(), false);
            scheduler.addCron(&hourly);
            scheduler.addCron(&eleven);
            scheduler.addCron(&everyMinute);
            scheduler.addCron(&invalid);

            clock.set(at(2023, 6, 1, 11, 0));
            scheduler.tick();
            drainPool();
            QCOMPARE(hourly.runs.loadAcquire(), 1);
            QCOMPARE(eleven.runs.loadAcquire(), 1);
            QCOMPARE(everyMinute.runs.loadAcquire(), 1);
            QCOMPARE(invalid.runs.loadAcquire(), 0);

            clock.set(at(2023, 6, 1, 11, 1, 0));
            scheduler.tick();
            drainPool();
            QCOMPARE(hourly.runs.loadAcquire(), 1);
            QCOMPARE(eleven.runs.loadAcquire(), 1);
            QCOMPARE(everyMinute.runs.loadAcquire(), 2);

            scheduler.removeCron(&everyMinute);
            scheduler.removeCron(&everyMinute);
            scheduler.removeCron(&notListed); // not listed: nothing happens
            clock.set(at(2023, 6, 1, 12, 0));
            scheduler.tick();
            drainPool();
            QCOMPARE(hourly.runs.loadAcquire(), 2);
            QCOMPARE(eleven.runs.loadAcquire(), 1);
            QCOMPARE(everyMinute.runs.loadAcquire(), 2);
            QCOMPARE(invalid.runs.loadAcquire(), 0);
            QCOMPARE(notListed.runs.loadAcquire(), 0);
        }
        drainPool();
    }

    void addingTwiceListsOnce()
    {
        FakeClock clock(at(2023, 6, 1, 10, 0));
        CountingJob job(QStringLiteral("* * * * *"));
        {
            Cron::Scheduler scheduler(clock.clock(), false);
            scheduler.addCron(&job);
            scheduler.addCron(&job);
            QCOMPARE(scheduler.jobs(), QVector<Cron::Job *> {&job});
            scheduler.tick();
            drainPool();
            QCOMPARE(job.runs.loadAcquire(), 1);
        }
        drainPool();
    }

    void firstPassComesWhenTheTimerFires()
    {
        FakeClock clock(at(2023, 6, 1, 10, 59, 59, 950));
        CountingJob job(QStringLiteral("0 11 * * *"));
        {
            Cron::Scheduler scheduler(clock.clock());
            QCOMPARE(scheduler.firstPassDelay(), qint64(50));
            scheduler.addCron(&job);
            clock.set(at(2023, 6, 1, 11, 0));
            QTRY_COMPARE(job.runs.loadAcquire(), 1);
        }
        drainPool();
    }

    void destroyingSchedulerWaitsForPasses()
    {
        FakeClock clock(at(2023, 6, 1, 11, 0));
        CountingJob job(QStringLiteral("* * * * *"));
        {
            Cron::Scheduler scheduler(clock.clock(), false);
            scheduler.addCron(&job);
            for (int i = 0; i < 50; ++i)
                scheduler.tick();
        }
        drainPool();
        QCOMPARE(job.runs.loadAcquire(), 50);
    }

    void enableListsInTheProcessScheduler()
    {
        Cron::Scheduler *scheduler = Cron::Scheduler::getInstance();
        QVERIFY(scheduler);
        QCOMPARE(Cron::Scheduler::getInstance(), scheduler);
        {
            CountingJob job(QStringLiteral("0 0 1 1 *"));
            QVERIFY(!scheduler->jobs().contains(&job));
            job.enable();
            job.enable();
            QCOMPARE(scheduler->jobs().count(&job), 1);
            job.disable();
            job.disable();
            QVERIFY(!scheduler->jobs().contains(&job));
            job.enable();
            QCOMPARE(scheduler->jobs().count(&job), 1);
        }
        // The destroyed job withdrew itself.
        QVERIFY(scheduler->jobs().isEmpty());
    }

    void invalidJobIsNotScheduled()
    {
        CountingJob job(QStringLiteral("*/0 * * * *"));
        QTest::ignoreMessage(
            QtWarningMsg, "Cron::Job::enable: invalid schedule, the job is not scheduled: \"* * * * *\"");
        job.enable();
        QVERIFY(!Cron::Scheduler::getInstance()->jobs().contains(&job));
    }

    void subprocessJobSucceedsQuietly()
    {
        const QStringList arguments = {"out", "done", "err", "note"};
        Cron::SubprocessJob job(QStringLiteral("* * * * *"), helper, arguments);
        MessageCapture log;
        job.exec();
        QCOMPARE(log.all(), QStringList {debugText("Cron::SubprocessJob::exec()", helper, arguments)});
    }

    void subprocessJobFailureIsLogged()
    {
        const QStringList arguments = {"out", "partial", "err", "bad\n", "exit", "4"};
        Cron::SubprocessJob job(Config(QStringLiteral("* * * * *")), helper, arguments);
        MessageCapture log;
        job.exec();
        const QStringList expected = {
            debugText("Cron::SubprocessJob::exec()", helper, arguments),
            debugText("subprocess exited with error:", helper, arguments, "exit status", QProcess::NormalExit,
                "exit code", 4),
            debugText("subprocess stderr", QStringLiteral("bad\n")),
            debugText("Cron failed:", helper, arguments),
            debugText("Cron output:", QByteArray("partial")),
            QStringLiteral("Cron error:  \"\""),
        };
        QCOMPARE(log.all(), expected);
    }

    void subprocessJobMissingProgram()
    {
        const QString program = QStringLiteral("/nonexistent/zuredi-no-such-program");
        Cron::SubprocessJob job(QStringLiteral("* * * * *"), program, {});
        MessageCapture log;
        job.exec();
        const QStringList messages = log.all();
        QCOMPARE(messages.size(), 5);
        QVERIFY(messages.at(1).startsWith(QLatin1String("subprocess failed to start:")));
        QCOMPARE(messages.at(2), debugText("Cron failed:", program, QStringList()));
    }

    void subprocessJobRunsFromScheduler()
    {
        // Runs on a pool thread, where the runner is created, used and destroyed.
        FakeClock clock(at(2023, 6, 1, 11, 0));
        Cron::SubprocessJob job(QStringLiteral("0 11 * * *"), helper, {"out", "x"});
        {
            MessageCapture log;
            Cron::Scheduler scheduler(clock.clock(), false);
            scheduler.addCron(&job);
            scheduler.tick();
            drainPool();
            QCOMPARE(
                log.all(), QStringList {debugText("Cron::SubprocessJob::exec()", helper, QStringList {"out", "x"})});
        }
        drainPool();
    }
};

QTEST_GUILESS_MAIN(TestCron)
#include "tst_cron.moc"
