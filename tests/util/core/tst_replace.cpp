#include "util/core/Replace.h"

#include <QDateTime>
#include <QTimeZone>
#include <QtTest>

class TestReplace : public QObject
{
    Q_OBJECT

private slots:
    void substituteNumber_data();
    void substituteNumber();
    void hugeWidthIsBounded();
    void substituteDateTime_data();
    void substituteDateTime();
    void substituteCurrentDateTime();
};

void TestReplace::substituteNumber_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("number");
    QTest::addColumn<QString>("expected");

    QTest::newRow("no placeholder") << "plain text %x" << 7 << "plain text %x";
    QTest::newRow("empty") << "" << 7 << "";
    QTest::newRow("bare") << "%n" << 12 << "12";
    QTest::newRow("width") << "Take %n(3)" << 7 << "Take 007";
    QTest::newRow("width and offset") << "%n(2,10)" << 5 << "15";
    QTest::newRow("capital N") << "%N(4)" << 12 << "0012";
    QTest::newRow("width smaller than number") << "%n(1)" << 1234 << "1234";
    QTest::newRow("empty parentheses stay") << "%n()" << 7 << "7()";
    QTest::newRow("letters in parentheses stay") << "%n(ab)" << 7 << "7(ab)";
    QTest::newRow("two equal placeholders") << "%n(2)-%n(2)" << 3 << "03-03";
    QTest::newRow("own widths") << "%n(2)/%n(3)" << 4 << "04/004";
    QTest::newRow("mixed case, same group") << "%n(2) %N(2)" << 4 << "04 04";
    QTest::newRow("two groups, last counts") << "%n(5)(2)" << 9 << "09";
    QTest::newRow("three values") << "%n(1,2,3)" << 9 << "9";
    QTest::newRow("empty parts dropped") << "%n(,3,,4,)" << 9 << "013";
    QTest::newRow("width only before comma") << "%n(3,)" << 9 << "9";
    QTest::newRow("zero width") << "%n(0)" << 9 << "9";
    QTest::newRow("width beyond int") << "%n(99999999999)" << 9 << "9";
    QTest::newRow("negative number") << "%n(3)" << -5 << "0-5";
    // A bare "%n" before a placeholder with a group must not eat that placeholder's "%n".
    QTest::newRow("bare before grouped") << "%n and %n(3)" << 7 << "7 and 007";
    QTest::newRow("group before longer group") << "%n(3) %n(3)(4)" << 7 << "007 0007";
    QTest::newRow("percent before") << "%%n" << 7 << "%7";
    // The sum is written whole, not wrapped around at 32 bits.
    QTest::newRow("offset overflow") << "%n(1,2147483647)" << 2147483647 << "4294967294";
}

void TestReplace::substituteNumber()
{
    QFETCH(QString, text);
    QFETCH(int, number);
    QFETCH(QString, expected);
    QCOMPARE(Replace::substituteNumber(text, number), expected);
}

void TestReplace::hugeWidthIsBounded()
{
    const QString result = Replace::substituteNumber(QStringLiteral("%n(2000000000)"), 1);
    QVERIFY(result.endsWith(QLatin1Char('1')));
    QVERIFY(result.size() <= 4096);
}

void TestReplace::substituteDateTime_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QDateTime>("dateTime");
    QTest::addColumn<QString>("expected");

    const QDateTime local(QDate(2021, 3, 4), QTime(5, 6, 7, 890));
    const QDateTime utc(QDate(2021, 3, 4), QTime(5, 6, 7), Qt::UTC);
    const QDateTime offset(QDate(2021, 3, 4), QTime(5, 6, 7), Qt::OffsetFromUTC, 3600);

    QTest::newRow("nothing") << "no placeholders %x %D %T" << local << "no placeholders %x %D %T";
    QTest::newRow("date time") << "at %dt" << local << "at 2021-03-04T05:06:07";
    QTest::newRow("date time utc") << "%dt" << utc << "2021-03-04T05:06:07Z";
    QTest::newRow("date time offset") << "%dt" << offset << "2021-03-04T05:06:07+01:00";
    QTest::newRow("date and time") << "%d_%t" << local << "2021-03-04_05:06:07";
    QTest::newRow("no stray t") << "%dt|%d|%t|%dtt" << local
                                << "2021-03-04T05:06:07|2021-03-04|05:06:07|2021-03-04T05:06:07t";
    QTest::newRow("percent before") << "%%d" << local << "%2021-03-04";
    // Nothing a substitution leaves is looked at again, even when the value is empty.
    QTest::newRow("invalid, no rescan") << "%%dtt" << QDateTime() << "%t";
}

void TestReplace::substituteDateTime()
{
    QFETCH(QString, text);
    QFETCH(QDateTime, dateTime);
    QFETCH(QString, expected);
    QCOMPARE(Replace::substituteDateTime(text, dateTime), expected);
}

void TestReplace::substituteCurrentDateTime()
{
    const QDate before = QDate::currentDate();
    const QString result = Replace::substituteDateTime(QStringLiteral("%d"));
    const QDate after = QDate::currentDate();
    QVERIFY2(result == before.toString(Qt::ISODate) || result == after.toString(Qt::ISODate), qPrintable(result));
    QCOMPARE(Replace::substituteDateTime(QStringLiteral("none")), QStringLiteral("none"));
}

QTEST_GUILESS_MAIN(TestReplace)
#include "tst_replace.moc"
