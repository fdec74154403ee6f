#include "records/mappings/MappingValueFormat.h"

#include "media/core/FrameRate.h"
#include "media/core/Timecode.h"

#include "MessageCapture.h"
#include "PinnedTimeZone.h"

#include <QTest>

using namespace Qorm;

// Formats without an offset read local time: every case runs in UTC but the one that shows it.
class TestMappingValueFormat : public QObject
{
    Q_OBJECT

private slots:
    void dates_data();
    void dates();
    void dateTimes_data();
    void dateTimes();
    void localTimeIsConverted();
    void writing_data();
    void writing();
    void values_data();
    void values();
    void mediaValues();
};

void TestMappingValueFormat::dates_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("format");
    QTest::addColumn<QDate>("date");
    QTest::newRow("plain") << "05/03/2020"
                           << "dd/MM/yyyy" << QDate(2020, 3, 5);
    QTest::newRow("no such day") << "31/02/2020"
                                 << "dd/MM/yyyy" << QDate();
    QTest::newRow("sliding 69") << "05/03/69"
                                << "dd/MM/YY" << QDate(2069, 3, 5);
    QTest::newRow("sliding 70") << "05/03/70"
                                << "dd/MM/YY" << QDate(1970, 3, 5);
    QTest::newRow("sliding 99") << "05/03/99"
                                << "dd/MM/YY" << QDate(1999, 3, 5);
    QTest::newRow("sliding four digits") << "05/03/1950"
                                         << "dd/MM/YYYY" << QDate(2050, 3, 5);
    QTest::newRow("century 70") << "05/03/70"
                                << "dd/MM/UU" << QDate(2070, 3, 5);
    QTest::newRow("century 00") << "05/03/00"
                                << "dd/MM/UU" << QDate(2000, 3, 5);
    QTest::newRow("lower-case yy") << "05/03/20"
                                   << "dd/MM/yy" << QDate(1920, 3, 5);
    QTest::newRow("sliding, bad text") << "5 March"
                                       << "dd/MM/YY" << QDate();
    QTest::newRow("century, bad text") << "5 March"
                                       << "dd/MM/UU" << QDate();
}

void TestMappingValueFormat::dates()
{
    QFETCH(QString, text);
    QFETCH(QString, format);
    QFETCH(QDate, date);
    QCOMPARE(MappingValueFormat::stringToDate(text, format), date);
}

void TestMappingValueFormat::dateTimes_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("format");
    QTest::addColumn<QDateTime>("utc");
    QTest::addColumn<bool>("warns");
    const auto at = [](int year, int month, int day, int hour, int minute) {
        return QDateTime(QDate(year, month, day), QTime(hour, minute), Qt::UTC);
    };
    QTest::newRow("UTC") << "2020-01-01T10:00:00Z"
                         << "yyyy-MM-ddThh:mm:ssZ" << at(2020, 1, 1, 10, 0) << false;
    QTest::newRow("plus offset") << "2020-01-01 10:00+02:00"
                                 << "yyyy-MM-dd hh:mm+-hh:mm" << at(2020, 1, 1, 8, 0) << false;
    QTest::newRow("minus offset") << "2020-01-01 10:00-05:00"
                                  << "yyyy-MM-dd hh:mm+-hh:mm" << at(2020, 1, 1, 15, 0) << false;
    QTest::newRow("offset over midnight") << "2020-01-01 23:30-01:00"
                                          << "yyyy-MM-dd hh:mm+-hh:mm" << at(2020, 1, 2, 0, 30) << false;
    QTest::newRow("no sign") << "20200101 1000"
                             << "yyyyMMdd hhmm+-hh:mm" << QDateTime() << true;
    // The last "-" of the date is taken for the sign; what follows is no offset.
    QTest::newRow("date dash only") << "2020-01-01 10:00"
                                    << "yyyy-MM-dd hh:mm+-hh:mm" << QDateTime() << true;
    QTest::newRow("local") << "2020-01-01 10:00"
                           << "yyyy-MM-dd hh:mm" << at(2020, 1, 1, 10, 0) << false;
    QTest::newRow("sliding year") << "01/01/69 10:00"
                                  << "dd/MM/YY hh:mm" << at(2069, 1, 1, 10, 0) << false;
    QTest::newRow("century year, UTC") << "01/01/70 10:00Z"
                                       << "dd/MM/UU hh:mmZ" << at(2070, 1, 1, 10, 0) << false;
    QTest::newRow("bad text") << "soon"
                              << "yyyy-MM-dd hh:mm" << QDateTime() << false;
}

void TestMappingValueFormat::dateTimes()
{
    QFETCH(QString, text);
    QFETCH(QString, format);
    QFETCH(QDateTime, utc);
    QFETCH(bool, warns);
    PinnedTimeZone zone("UTC");
    MessageCapture capture;
    const QDateTime read = MappingValueFormat::stringToDateTime(text, format);
    QCOMPARE(read.isValid(), utc.isValid());
    if (utc.isValid()) {
        QCOMPARE(read, utc);
        QCOMPARE(read.timeSpec(), Qt::UTC);
    }
    QCOMPARE(capture.count(QtWarningMsg,
                 QStringLiteral("stringToDateTime - unable to parse time zone offset specified in format:")),
        warns ? 1 : 0);
}

void TestMappingValueFormat::localTimeIsConverted()
{
    PinnedTimeZone zone("ZUR-1");
    const QDateTime read
        = MappingValueFormat::stringToDateTime(QStringLiteral("2020-01-01 10:00"), QStringLiteral("yyyy-MM-dd hh:mm"));
    QCOMPARE(read, QDateTime(QDate(2020, 1, 1), QTime(9, 0), Qt::UTC));
    QCOMPARE(read.timeSpec(), Qt::UTC);
    // An offset in the text wins over the local zone.
    QCOMPARE(MappingValueFormat::stringToDateTime(
                 QStringLiteral("2020-01-01 10:00+02:00"), QStringLiteral("yyyy-MM-dd hh:mm+-hh:mm")),
        QDateTime(QDate(2020, 1, 1), QTime(8, 0), Qt::UTC));
}

void TestMappingValueFormat::writing_data()
{
    QTest::addColumn<QString>("format");
    QTest::addColumn<QString>("text");
    QTest::newRow("sliding") << "dd/MM/YY"
                             << "05/03/69";
    QTest::newRow("century") << "dd/MM/UU"
                             << "05/03/69";
    QTest::newRow("four digits") << "YYYY-MM-dd"
                                 << "2069-03-05";
    QTest::newRow("plain") << "yyyy-MM-dd hh:mm"
                           << "2069-03-05 12:30";
}

void TestMappingValueFormat::writing()
{
    QFETCH(QString, format);
    QFETCH(QString, text);
    QCOMPARE(MappingValueFormat::dateTimeToString(QDateTime(QDate(2069, 3, 5), QTime(12, 30)), format), text);
}

void TestMappingValueFormat::values_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("type");
    QTest::addColumn<QString>("format");
    QTest::addColumn<QVariant>("value");
    QTest::newRow("no type") << "12 apples" << 0 << "" << QVariant(QStringLiteral("12 apples"));
    QTest::newRow("int") << "12" << int(QMetaType::Int) << "" << QVariant(12);
    QTest::newRow("not an int") << "twelve" << int(QMetaType::Int) << "" << QVariant();
    QTest::newRow("double") << "1.5" << int(QMetaType::Double) << "" << QVariant(1.5);
    QTest::newRow("bool") << "  true " << int(QMetaType::Bool) << "" << QVariant(true);
    QTest::newRow("bool false") << "0" << int(QMetaType::Bool) << "" << QVariant(false);
    QTest::newRow("string") << "x" << int(QMetaType::QString) << "" << QVariant(QStringLiteral("x"));
    QTest::newRow("date") << "05/03/2020" << int(QMetaType::QDate) << "dd/MM/yyyy" << QVariant(QDate(2020, 3, 5));
    QTest::newRow("date, no format") << "05/03/2020" << int(QMetaType::QDate) << "" << QVariant();
    QTest::newRow("date, no such day") << "31/02/2020" << int(QMetaType::QDate) << "dd/MM/yyyy" << QVariant();
    QTest::newRow("time") << "10:15" << int(QMetaType::QTime) << "hh:mm" << QVariant(QTime(10, 15));
    QTest::newRow("time, no format") << "10:15" << int(QMetaType::QTime) << "" << QVariant();
    QTest::newRow("date-time") << "2020-01-01 10:00+02:00" << int(QMetaType::QDateTime) << "yyyy-MM-dd hh:mm+-hh:mm"
                               << QVariant(QDateTime(QDate(2020, 1, 1), QTime(8, 0), Qt::UTC));
    QTest::newRow("date-time, no format") << "2020-01-01 10:00" << int(QMetaType::QDateTime) << "" << QVariant();
}

void TestMappingValueFormat::values()
{
    QFETCH(QString, text);
    QFETCH(int, type);
    QFETCH(QString, format);
    QFETCH(QVariant, value);
    const QVariant read = MappingValueFormat::stringToVariant(text, type, format);
    QCOMPARE(read.isValid(), value.isValid());
    if (value.isValid()) {
        QCOMPARE(read.userType(), value.userType());
        QCOMPARE(read, value);
    }
}

void TestMappingValueFormat::mediaValues()
{
    const int rateType = qMetaTypeId<Media::FrameRate>();
    const QVariant rational = MappingValueFormat::stringToVariant(QStringLiteral("30000/1001"), rateType, QString());
    QCOMPARE(rational.value<Media::FrameRate>(), Media::FrameRate::fromRationalString(QStringLiteral("30000/1001")));
    QCOMPARE(rational.value<Media::FrameRate>().numerator(), 30000);
    QCOMPARE(rational.value<Media::FrameRate>().denominator(), 1001);
    const QVariant number = MappingValueFormat::stringToVariant(QStringLiteral("29.97"), rateType, QString());
    QCOMPARE(number.value<Media::FrameRate>(), Media::FrameRate::fromNumberString(QStringLiteral("29.97")));
    QVERIFY(number.value<Media::FrameRate>().isValid());
    {
        MessageCapture capture;
        QVERIFY(!MappingValueFormat::stringToVariant(QStringLiteral("fast"), rateType, QString()).isValid());
    }
    QVERIFY(!MappingValueFormat::stringToVariant(QStringLiteral("0/1001"), rateType, QString()).isValid());

    const int timecodeType = qMetaTypeId<Media::Timecode>();
    const QVariant timecode
        = MappingValueFormat::stringToVariant(QStringLiteral("01:00:00:45"), timecodeType, QString());
    QVERIFY(timecode.isValid());
    QCOMPARE(timecode.value<Media::Timecode>().framerate(), Media::FrameRate(Media::FrameRate::Rate60));
    QVERIFY(!MappingValueFormat::stringToVariant(QStringLiteral("noon"), timecodeType, QString()).isValid());
}

QTEST_GUILESS_MAIN(TestMappingValueFormat)
#include "tst_mappingvalueformat.moc"
