#include "records/servicedata/TimeInterval.h"

#include "MessageCapture.h"
#include "media/core/Timecode.h"

#include <QDataStream>
#include <QDate>
#include <QTest>

namespace {

const Media::FrameRate pal(25, 1, false);

// The interval's parts, read through its data-stream form.
QList<qint32> partsOf(const TimeInterval &interval)
{
    QByteArray bytes;
    {
        QDataStream out(&bytes, QIODevice::WriteOnly);
        out << interval;
    }
    QDataStream in(bytes);
    QList<qint32> parts;
    for (int i = 0; i < 6; ++i) {
        qint32 part = 0;
        in >> part;
        parts << part;
    }
    return parts;
}

// What the step-by-step carrying does, to check the closed form against.
QList<qint32> carriedOneByOne(QList<qint32> parts)
{
    const int units[] = {60, 60, 24};
    for (int step = 0; step < 3; ++step) {
        qint32 &lower = parts[5 - step];
        qint32 &upper = parts[4 - step];
        while (lower >= units[step]) {
            lower -= units[step];
            ++upper;
        }
        while (lower < 0) {
            lower += units[step];
            --upper;
        }
    }
    return parts;
}

} // namespace

class TestTimeInterval : public QObject
{
    Q_OBJECT

private slots:
    void textForm_data();
    void textForm();
    void reading_data();
    void reading();
    void normalisationMatchesCarryingOneByOne_data();
    void normalisationMatchesCarryingOneByOne();
    void normalisationSaturates();
    void equalityWithoutNormalising();
    void negativePartsWarn();
    void applying_data();
    void applying();
    void applyingZeroChangesNothing();
    void dataStreamForm();
    void dataStreamRoundTrip_data();
    void dataStreamRoundTrip();
    void variantAndDebugForms();
};

void TestTimeInterval::textForm_data()
{
    QTest::addColumn<TimeInterval>("interval");
    QTest::addColumn<QString>("text");
    QTest::newRow("small parts") << TimeInterval(1, 2, 3, 4, 5, 6) << "01-02-03T04:05:06";
    QTest::newRow("wide year") << TimeInterval(2024, 2, 3, 4, 5, 6) << "2024-02-03T04:05:06";
    QTest::newRow("zero") << TimeInterval(0, 0, 0, 0, 0, 0) << "00-00-00T00:00:00";
    QTest::newRow("null") << TimeInterval() << "";
}

void TestTimeInterval::textForm()
{
    QFETCH(TimeInterval, interval);
    QFETCH(QString, text);
    QCOMPARE(interval.toString(), text);
}

void TestTimeInterval::reading_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QList<qint32>>("parts");
    using Parts = QList<qint32>;
    QTest::newRow("plain") << "01-02-03T04:05:06" << Parts {1, 2, 3, 4, 5, 6};
    QTest::newRow("seconds carry") << "00-00-00T00:00:90" << Parts {0, 0, 0, 0, 1, 30};
    QTest::newRow("hours carry into days") << "00-00-00T25:00:00" << Parts {0, 0, 1, 1, 0, 0};
    QTest::newRow("borrow down to the days") << "00-00-00T00:-5:00" << Parts {0, 0, -1, 23, 55, 0};
    QTest::newRow("no T") << "01-02-03 04:05:06" << Parts {-1, -1, -1, -1, -1, -1};
    QTest::newRow("two Ts") << "01-02-03T04:05:06T" << Parts {-1, -1, -1, -1, -1, -1};
    QTest::newRow("empty") << "" << Parts {-1, -1, -1, -1, -1, -1};
    // Parts that do not convert stay unset instead of borrowing into the others.
    QTest::newRow("date half only") << "01-02-03T" << Parts {1, 2, 3, -1, -1, -1};
    QTest::newRow("time half only") << "T04:05:06" << Parts {-1, -1, -1, 4, 5, 6};
    QTest::newRow("word in the seconds") << "01-02-03T04:05:xx" << Parts {1, 2, 3, 4, 5, -1};
    QTest::newRow("date half of two pieces") << "01-02T04:05:06" << Parts {-1, -1, -1, 4, 5, 6};
    QTest::newRow("lower-case t") << "01-02-03t04:05:06" << Parts {-1, -1, -1, -1, -1, -1};
}

void TestTimeInterval::reading()
{
    QFETCH(QString, text);
    QFETCH(QList<qint32>, parts);
    TimeInterval interval(9, 9, 9, 9, 9, 9);
    QCOMPARE(partsOf(interval.fromString(text)), parts);
    QCOMPARE(interval.isNull(), parts.contains(-1) || parts.at(2) < 0);
    if (interval.isNull())
        QVERIFY(interval.toString().isEmpty());
}

void TestTimeInterval::normalisationMatchesCarryingOneByOne_data()
{
    QTest::addColumn<QList<qint32>>("parts");
    using Parts = QList<qint32>;
    QTest::newRow("in range") << Parts {1, 2, 3, 4, 5, 6};
    QTest::newRow("exact units") << Parts {0, 0, 0, 24, 60, 60};
    QTest::newRow("many units") << Parts {0, 0, 0, 100, 7201, 3601};
    QTest::newRow("negative seconds") << Parts {0, 0, 5, 0, 0, -1};
    QTest::newRow("negative everything") << Parts {-1, -1, -1, -1, -1, -1};
    QTest::newRow("far below") << Parts {0, 0, 0, -49, -121, -3601};
    QTest::newRow("exactly minus a unit") << Parts {0, 0, 1, 0, -60, -60};
}

void TestTimeInterval::normalisationMatchesCarryingOneByOne()
{
    QFETCH(QList<qint32>, parts);
    MessageCapture capture;
    TimeInterval interval(parts[0], parts[1], parts[2], parts[3], parts[4], parts[5]);
    interval.normalize();
    QCOMPARE(partsOf(interval), carriedOneByOne(parts));
}

void TestTimeInterval::normalisationSaturates()
{
    // Carrying from the largest parts must not overflow the next one.
    TimeInterval interval(0, 0, 2147483647, 2147483647, 2147483647, 2147483647);
    interval.normalize();
    const QList<qint32> parts = partsOf(interval);
    QCOMPARE(parts.at(2), 2147483647);
    QVERIFY(parts.at(3) >= 0 && parts.at(3) < 24);
    QVERIFY(parts.at(4) >= 0 && parts.at(4) < 60);
    QCOMPARE(parts.at(5), 7);
}

void TestTimeInterval::equalityWithoutNormalising()
{
    TimeInterval sixty(0, 0, 0, 0, 0, 60);
    const TimeInterval minute(0, 0, 0, 0, 1, 0);
    QVERIFY(sixty != minute);
    sixty.normalize();
    QVERIFY(sixty == minute);
}

void TestTimeInterval::negativePartsWarn()
{
    MessageCapture capture;
    const TimeInterval interval(0, 0, 0, 0, -5, 0);
    QCOMPARE(capture.warnings(), QStringList {QStringLiteral("Invalid TimeInterval: \"\"")});
    QVERIFY(interval.isNull());
    QCOMPARE(partsOf(interval), (QList<qint32> {0, 0, 0, 0, -5, 0}));
}

void TestTimeInterval::applying_data()
{
    QTest::addColumn<TimeInterval>("interval");
    QTest::addColumn<QDate>("date");
    QTest::addColumn<Media::Timecode>("timecode");
    QTest::addColumn<QDate>("expectedDate");
    QTest::addColumn<Media::Timecode>("expectedTimecode");
    const Media::Timecode lateEvening(23, 30, 0, 0, pal);
    QTest::newRow("past midnight") << TimeInterval(0, 0, 0, 1, 0, 0) << QDate(2023, 3, 10) << lateEvening
                                   << QDate(2023, 3, 11) << Media::Timecode(0, 30, 0, 0, pal);
    QTest::newRow("month from 31 January, leap year") << TimeInterval(0, 1, 0, 0, 0, 0) << QDate(2024, 1, 31)
                                                      << Media::Timecode() << QDate(2024, 2, 29) << Media::Timecode();
    QTest::newRow("invalid date, timecode still advances")
        << TimeInterval(0, 0, 1, 2, 0, 0) << QDate() << lateEvening << QDate() << Media::Timecode(1, 30, 0, 0, pal);
    QTest::newRow("normalised first") << TimeInterval(1, 0, 0, 0, 0, 120) << QDate(2023, 5, 1) << lateEvening
                                      << QDate(2024, 5, 1) << Media::Timecode(23, 32, 0, 0, pal);
    QTest::newRow("null interval") << TimeInterval() << QDate(2023, 5, 1) << lateEvening << QDate(2023, 5, 1)
                                   << lateEvening;
}

void TestTimeInterval::applying()
{
    QFETCH(TimeInterval, interval);
    QFETCH(QDate, date);
    QFETCH(Media::Timecode, timecode);
    QFETCH(QDate, expectedDate);
    QFETCH(Media::Timecode, expectedTimecode);
    interval.applyToDateTime(date, timecode);
    QCOMPARE(date, expectedDate);
    QCOMPARE(
        timecode.toString(Media::Timecode::FormatWithRate), expectedTimecode.toString(Media::Timecode::FormatWithRate));
}

void TestTimeInterval::applyingZeroChangesNothing()
{
    TimeInterval zero(0, 0, 0, 0, 0, 0);
    QDate date(2023, 1, 1);
    Media::Timecode timecode(10, 0, 0, 0, pal);
    zero.applyToDateTime(date, timecode);
    QCOMPARE(date, QDate(2023, 1, 1));
    QCOMPARE(timecode.hours(), 10);
    QCOMPARE(zero, TimeInterval(0, 0, 0, 0, 0, 0));
}

void TestTimeInterval::dataStreamForm()
{
    QByteArray bytes;
    QDataStream out(&bytes, QIODevice::WriteOnly);
    out.setVersion(QDataStream::Qt_5_15);
    out << TimeInterval(1, 2, 3, 4, 5, -6);
    QCOMPARE(bytes.toHex(),
        QByteArray("00000001"
                   "00000002"
                   "00000003"
                   "00000004"
                   "00000005"
                   "fffffffa"));
}

void TestTimeInterval::dataStreamRoundTrip_data()
{
    QTest::addColumn<TimeInterval>("interval");
    QTest::newRow("set") << TimeInterval(1, 2, 3, 4, 5, 6);
    QTest::newRow("null") << TimeInterval();
    QTest::newRow("not normalised") << TimeInterval(0, 0, 0, 0, 0, 600);
}

void TestTimeInterval::dataStreamRoundTrip()
{
    QFETCH(TimeInterval, interval);
    QByteArray bytes;
    {
        QDataStream out(&bytes, QIODevice::WriteOnly);
        out.setVersion(QDataStream::Qt_5_15);
        out << interval;
    }
    QDataStream in(bytes);
    in.setVersion(QDataStream::Qt_5_15);
    TimeInterval read(7, 7, 7, 7, 7, 7);
    in >> read;
    QCOMPARE(in.status(), QDataStream::Ok);
    QCOMPARE(read, interval);
}

void TestTimeInterval::variantAndDebugForms()
{
    QCOMPARE(QMetaType::type("TimeInterval"), qMetaTypeId<TimeInterval>());
    const QVariant variant = QVariant::fromValue(TimeInterval(1, 2, 3, 4, 5, 6));
    QByteArray bytes;
    {
        QDataStream out(&bytes, QIODevice::WriteOnly);
        out << variant;
    }
    QDataStream in(bytes);
    QVariant read;
    in >> read;
    QCOMPARE(read.value<TimeInterval>(), TimeInterval(1, 2, 3, 4, 5, 6));

    const TimeInterval interval(1, 2, 3, 4, 5, 6);
    QString text;
    QDebug(&text) << interval;
    QVERIFY2(text.startsWith(QStringLiteral("TimeInterval @0x")), qPrintable(text));
    QVERIFY2(text.endsWith(QStringLiteral(" 01-02-03T04:05:06 1 2 3 4 5 6 ")), qPrintable(text));
}

QTEST_GUILESS_MAIN(TestTimeInterval)
#include "tst_timeinterval.moc"
