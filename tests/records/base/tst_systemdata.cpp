/*
 * Pins what SystemData gives to the records built on it: marks for changed fields, the choice of
 * which fields to write, and static helpers that turn numbers, strings, timecodes and dates into
 * JSON values and back. The marks are exercised through two small records, one holding the other,
 * whose JSON methods do nothing. Null appears in two forms, an invalid QVariant and a QJsonValue
 * null, and several slots state which one they expect. Slots that write local times pin the time
 * zone first.
 */
#include "records/base/SystemData.h"

#include "MessageCapture.h"
#include "PinnedTimeZone.h"
#include "util/json/JSON.h"

#include <QJsonValue>
#include <QTest>

using Qorm::SystemData;

namespace {

// A record holding another, to show how far clearing reaches.
class InnerRecord : public SystemData
{
public:
    // Stubs: no slot calls them, since the marks and the helpers under test come from the base
    // class.
    QVariant toJSON(int) const override { return QVariantMap(); }
    bool fromJSON(const QVariant &) override { return true; }
};

// Holds the other record by value, so copying this one copies the inner marks too.
class OuterRecord : public SystemData
{
public:
    QVariant toJSON(int) const override { return QVariantMap(); }
    bool fromJSON(const QVariant &) override { return true; }
    InnerRecord inner;

protected:
    // The hook through which clearDirty on the outer record reaches the inner one; without it the
    // inner marks would remain.
    void innerClearDirty() override { inner.clearDirty(); }
};

// Stricter than SystemData::isNullValue, which takes an invalid QVariant as well. The type is
// checked first because converting an invalid QVariant gives a default QJsonValue, which is also
// null.
bool isJsonNullValue(const QVariant &value)
{
    return value.userType() == QMetaType::QJsonValue && value.value<QJsonValue>().isNull();
}

const QUuid uuid(QStringLiteral("{12345678-90ab-cdef-1234-567890abcdef}"));

} // namespace

class TestSystemData : public QObject
{
    Q_OBJECT

private slots:
    void dirtyMarks();
    void dirtyMarksOfAnyNumber_data();
    void dirtyMarksOfAnyNumber();
    void clearingReachesHeldRecords();
    void copiesCarryTheirOwnMarks();
    void writesField_data();
    void writesField();
    void nullForms();
    void toIntOrNull_data();
    void toIntOrNull();
    void stringsAndUuids();
    void timecodes();
    void datesAreWrittenInUtc();
    void invalidDates();
    void dateFromString_data();
    void dateFromString();
    void dateRoundTrip();
    void fromMapOrNUll_data();
    void fromMapOrNUll();
    void isEmptyStringOrEquivalent_data();
    void isEmptyStringOrEquivalent();
    void propertyMapDebugForm();
};

// Marks form a set: marking 3 twice gives one entry, and a single clear removes it.
void TestSystemData::dirtyMarks()
{
    InnerRecord record;
    QVERIFY(!record.isDirty());
    record.markDirty(3);
    record.markDirty(3);
    QCOMPARE(record.dirty(), QSet<int> {3});
    QVERIFY(record.isDirty(3));
    record.clearDirty(3);
    QVERIFY(!record.isDirty());
    record.clearDirty(7); // absent: nothing happens

    // Fields named by text are kept apart from numbered ones: isDirty() reports them, while
    // dirty() stays empty.
    record.markDirty(QStringLiteral("scene"));
    QVERIFY(record.isDirty());
    QVERIFY(record.hasDirtyCustomFields());
    QCOMPARE(record.dirtyCustomFields(), QSet<QString> {QStringLiteral("scene")});
    QVERIFY(record.dirty().isEmpty());
    record.clearDirty(QStringLiteral("scene"));
    QVERIFY(!record.isDirty());
}

// Field numbers of every size are marked and cleared one by one, beside each other.
void TestSystemData::dirtyMarksOfAnyNumber_data()
{
    QTest::addColumn<QList<int>>("fields");
    // The rows meet at 64: 63 is the last number of this one and 64 the first of the next, which
    // goes up to the largest int.
    QTest::newRow("first and last bit") << QList<int> {0, 63};
    QTest::newRow("beyond the bits") << QList<int> {64, 1000, 2147483647};
    // The smallest int is written as a difference because 2147483648 does not fit in an int
    // literal.
    QTest::newRow("negative") << QList<int> {-1, -2147483647 - 1};
    QTest::newRow("mixed") << QList<int> {5, 64, -3, 17, 31, 32};
}

void TestSystemData::dirtyMarksOfAnyNumber()
{
    QFETCH(QList<int>, fields);
    InnerRecord record;
    // A plain QSet changed in step with the record. Comparing after each step shows at once if
    // marking or clearing one number touches another.
    QSet<int> marked;
    for (const int field : fields) {
        QVERIFY(!record.isDirty(field));
        record.markDirty(field);
        marked.insert(field);
        QVERIFY(record.isDirty(field));
        QCOMPARE(record.dirty(), marked);
    }
    // Taken while all marks are set; it must still have them after the record has been cleared one
    // by one.
    const InnerRecord copy = record;
    for (const int field : fields) {
        record.clearDirty(field);
        marked.remove(field);
        QVERIFY(!record.isDirty(field));
        QCOMPARE(record.dirty(), marked);
    }
    QVERIFY(!record.isDirty());
    QCOMPARE(copy.dirty(), QSet<int>(fields.cbegin(), fields.cend()));
    InnerRecord cleared = copy;
    cleared.clearDirty();
    QVERIFY(!cleared.isDirty());
    QVERIFY(cleared.dirty().isEmpty());
}

void TestSystemData::clearingReachesHeldRecords()
{
    OuterRecord outer;
    outer.markDirty(1);
    outer.markDirty(QStringLiteral("take"));
    // Marked on its own, so the check below shows that one call on the outer record clears its
    // numbers, its named fields and the inner record.
    outer.inner.markDirty(2);
    outer.clearDirty();
    QVERIFY(!outer.isDirty());
    QVERIFY(!outer.inner.isDirty());

    // A record without an override clears only itself.
    InnerRecord plain;
    plain.markDirty(1);
    plain.clearDirty();
    QVERIFY(!plain.isDirty());
}

// Covers both the copy constructor and assignment. Clearing the copy must leave the marks of the
// source and of its inner record alone.
void TestSystemData::copiesCarryTheirOwnMarks()
{
    OuterRecord first;
    first.markDirty(4);
    first.inner.markDirty(5);
    OuterRecord copy = first;
    QCOMPARE(copy.dirty(), QSet<int> {4});
    QCOMPARE(copy.inner.dirty(), QSet<int> {5});
    copy.clearDirty();
    QVERIFY(first.isDirty(4));
    QVERIFY(first.inner.isDirty(5));

    OuterRecord assigned;
    assigned = first;
    QCOMPARE(assigned.dirty(), QSet<int> {4});
}

// Bit 1 of the flags decides which column counts. Without it wantedInFullForm settles the matter
// and the mark is ignored; with it the mark settles it. Other bits, such as 0x8 and 0x20, change
// nothing.
void TestSystemData::writesField_data()
{
    QTest::addColumn<int>("flags");
    QTest::addColumn<bool>("marked");
    QTest::addColumn<bool>("wantedInFullForm");
    QTest::addColumn<bool>("written");
    QTest::newRow("full form, wanted") << 0 << false << true << true;
    QTest::newRow("full form, not wanted") << 0 << true << false << false;
    QTest::newRow("full form with other bits") << 0x8 << false << true << true;
    QTest::newRow("dirty-only, marked") << 1 << true << false << true;
    QTest::newRow("dirty-only, unmarked") << 1 << false << true << false;
    QTest::newRow("dirty-only with other bits") << (1 | 0x20) << true << false << true;
}

void TestSystemData::writesField()
{
    QFETCH(int, flags);
    QFETCH(bool, marked);
    QFETCH(bool, wantedInFullForm);
    QFETCH(bool, written);
    InnerRecord record;
    if (marked)
        record.markDirty(6);
    // The number must be the one marked above, or the rows with a mark would test an unmarked
    // field.
    QCOMPARE(record.writesField(flags, 6, wantedInFullForm), written);
}

void TestSystemData::nullForms()
{
    QVERIFY(isJsonNullValue(SystemData::nullValue()));
    QVERIFY(SystemData::isNullValue(QVariant()));
    QVERIFY(SystemData::isNullValue(SystemData::nullValue()));
    // What the JSON reader makes of null.
    QVERIFY(SystemData::isNullValue(JSON::JSONToVariant(QByteArray("null"))));
    // Zero and an empty string are values here, even though toIntOrNull and toStringOrNull turn
    // them into null when writing.
    QVERIFY(!SystemData::isNullValue(QVariant(0)));
    QVERIFY(!SystemData::isNullValue(QVariant(QString())));
    // Both null forms become JSON null.
    QCOMPARE(JSON::VariantToJSON(QVariantList {QVariant(), SystemData::nullValue()}), QByteArray("[null,null]"));
}

// Numbers below 1 become null; 1 is the smallest that is kept.
void TestSystemData::toIntOrNull_data()
{
    QTest::addColumn<int>("value");
    QTest::addColumn<QVariant>("expected");
    QTest::newRow("-1") << -1 << QVariant();
    QTest::newRow("0") << 0 << QVariant();
    QTest::newRow("1") << 1 << QVariant(1);
    QTest::newRow("large") << 2147483647 << QVariant(2147483647);
}

void TestSystemData::toIntOrNull()
{
    QFETCH(int, value);
    QFETCH(QVariant, expected);
    const QVariant result = SystemData::toIntOrNull(value);
    // Validity is checked by itself, since that is what separates null from a number.
    QCOMPARE(result.isValid(), expected.isValid());
    QCOMPARE(result, expected);
}

void TestSystemData::stringsAndUuids()
{
    QVERIFY(!SystemData::toStringOrNull(QString()).isValid());
    QVERIFY(!SystemData::toStringOrNull(QStringLiteral("")).isValid());
    // A single blank counts as content: nothing is trimmed before the test for empty.
    QCOMPARE(SystemData::toStringOrNull(QStringLiteral(" ")), QVariant(QStringLiteral(" ")));
    // The text form loses the braces that QUuid normally puts around it.
    QCOMPARE(
        SystemData::toStrippedStringOrNull(uuid), QVariant(QStringLiteral("12345678-90ab-cdef-1234-567890abcdef")));
    QVERIFY(!SystemData::toStrippedStringOrNull(QUuid()).isValid());
}

void TestSystemData::timecodes()
{
    const Media::Timecode tenHours(10, 0, 0, 0, Media::FrameRate(25, 1, false));
    QCOMPARE(SystemData::toStringOrNull(tenHours, Media::Timecode::FormatWithRate),
        QVariant(QStringLiteral("10:00:00:00:25/1")));
    QVERIFY(!SystemData::toStringOrNull(Media::Timecode(), Media::Timecode::FormatWithRate).isValid());
    QCOMPARE(SystemData::timecodeToJSON(tenHours), QVariant(QStringLiteral("10:00:00:00:25/1")));
    QVERIFY(!SystemData::timecodeToJSON(Media::Timecode()).isValid());

    QCOMPARE(SystemData::timecodeFromJSON(QStringLiteral("10:00:00:00:25/1")), tenHours);
    // The two timecodes differ in the drop-frame flag alone. At 30000/1001 the non-drop one is
    // written with the suffix nd and the drop one without, so the flag survives the round trip.
    // The 25/1 timecode above is non-drop and has no suffix.
    const Media::Timecode drop(1, 0, 0, 0, Media::FrameRate(30000, 1001, true));
    const Media::Timecode nonDrop(1, 0, 0, 0, Media::FrameRate(30000, 1001, false));
    QCOMPARE(SystemData::timecodeToJSON(drop), QVariant(QStringLiteral("01:00:00:00:30000/1001")));
    QCOMPARE(SystemData::timecodeToJSON(nonDrop), QVariant(QStringLiteral("01:00:00:00:30000/1001 nd")));
    QCOMPARE(SystemData::timecodeFromJSON(QStringLiteral("01:00:00:00:30000/1001")), drop);
    QCOMPARE(SystemData::timecodeFromJSON(QStringLiteral("01:00:00:00:30000/1001 nd")), nonDrop);
    // Whatever cannot be read as a timecode gives a null one: placeholder dashes, empty text, a
    // missing rate, letters for digits and both forms of null.
    for (const QVariant &nothing : {QVariant(QStringLiteral("--:--:--:--:--")), QVariant(QStringLiteral("")),
             QVariant(QStringLiteral("10:00:00:00")), QVariant(QStringLiteral("aa:00:00:00:25/1")),
             SystemData::nullValue(), QVariant()}) {
        QVERIFY2(SystemData::timecodeFromJSON(nothing).isNull(), qPrintable(nothing.toString()));
    }
}

void TestSystemData::datesAreWrittenInUtc()
{
    // One hour east of UTC, so 12:00:00 local is written as 11:00:00Z.
    const PinnedTimeZone oneHourEast("ZUR-1");
    const QDateTime local(QDate(2021, 3, 4), QTime(12, 0, 0, 750), Qt::LocalTime);
    // The .750 is cut off, not rounded up to the next second.
    QCOMPARE(SystemData::dateToStringOrNull(local), QVariant(QStringLiteral("2021-03-04T11:00:00Z")));
    QCOMPARE(SystemData::dateWithMsToStringOrNull(local), QVariant(QStringLiteral("2021-03-04T11:00:00.750Z")));
    const QDateTime utc(QDate(2021, 3, 4), QTime(5, 6, 7), Qt::UTC);
    // The form with milliseconds has three digits even for zero, and 89 ms below becomes .089.
    QCOMPARE(SystemData::dateWithMsToStringOrNull(utc), QVariant(QStringLiteral("2021-03-04T05:06:07.000Z")));
    // Two hours ahead of UTC, so 05:06:07 is written as 03:06:07.
    const QDateTime offset(QDate(2021, 3, 4), QTime(5, 6, 7, 89), Qt::OffsetFromUTC, 2 * 3600);
    QCOMPARE(SystemData::dateToStringOrNull(offset), QVariant(QStringLiteral("2021-03-04T03:06:07Z")));
    QCOMPARE(SystemData::dateWithMsToStringOrNull(offset), QVariant(QStringLiteral("2021-03-04T03:06:07.089Z")));
}

// The two writers return different nulls for an invalid date, a JSON null and an invalid QVariant.
// In the final text they look the same.
void TestSystemData::invalidDates()
{
    QVERIFY(isJsonNullValue(SystemData::dateToStringOrNull(QDateTime())));
    QVERIFY(!SystemData::dateWithMsToStringOrNull(QDateTime()).isValid());
    QCOMPARE(JSON::VariantToJSON(QVariantList {
                 SystemData::dateToStringOrNull(QDateTime()), SystemData::dateWithMsToStringOrNull(QDateTime())}),
        QByteArray("[null,null]"));
}

void TestSystemData::dateFromString_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("withMs");
    QTest::addColumn<QDateTime>("expected");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<int>("messages");
    const QDateTime instant(QDate(2021, 3, 4), QTime(5, 6, 7), Qt::UTC);
    QTest::newRow("utc") << "2021-03-04T05:06:07Z" << false << instant << true << 0;
    // 07:06:07 at two hours ahead is 05:06:07 in UTC, the same instant as the row above.
    QTest::newRow("offset") << "2021-03-04T07:06:07+02:00" << false << instant << true << 0;
    // Empty text means no date: the result is invalid, yet it counts as success and logs nothing.
    // Unreadable text fails and logs one message.
    QTest::newRow("empty") << "" << false << QDateTime() << true << 0;
    QTest::newRow("word") << "yesterday" << false << QDateTime() << false << 1;
    QTest::newRow("with ms") << "2021-03-04T05:06:07.089Z" << true << instant.addMSecs(89) << true << 0;
    QTest::newRow("with ms, empty") << "" << true << QDateTime() << true << 0;
    QTest::newRow("with ms, word") << "never" << true << QDateTime() << false << 1;
}

void TestSystemData::dateFromString()
{
    QFETCH(QString, text);
    QFETCH(bool, withMs);
    QFETCH(QDateTime, expected);
    QFETCH(bool, ok);
    QFETCH(int, messages);
    MessageCapture capture;
    // Starts as the opposite of the expected value, so the check passes only if the function
    // really writes the flag.
    bool success = !ok;
    const QDateTime result
        = withMs ? SystemData::dateWithMsFromString(text, &success) : SystemData::dateFromString(text, &success);
    QCOMPARE(success, ok);
    QCOMPARE(result.isValid(), expected.isValid());
    if (expected.isValid())
        QCOMPARE(result.toUTC(), expected);
    QCOMPARE(capture.count(QtDebugMsg, QStringLiteral("invalid date string:")), messages);
    // The total equals the count of the expected message, so nothing else was logged.
    QCOMPARE(capture.all().size(), messages);
    // The flag is optional.
    SystemData::dateFromString(text);
}

void TestSystemData::dateRoundTrip()
{
    const PinnedTimeZone oneHourEast("ZUR-1");
    const QDateTime local(QDate(2021, 3, 4), QTime(12, 0, 0, 750), Qt::LocalTime);
    // The text carries no milliseconds and the result is in UTC, yet it equals the stripped local
    // time because the instants are the same.
    const QDateTime back = SystemData::dateFromString(SystemData::dateToStringOrNull(local).toString());
    QCOMPARE(back, SystemData::stripMilliseconds(local));
    QCOMPARE(back.timeSpec(), Qt::UTC);
    // Stripping keeps the time spec: 12:00:00.750 local becomes 12:00:00 local.
    const QDateTime stripped = SystemData::stripMilliseconds(local);
    QCOMPARE(stripped.time(), QTime(12, 0, 0));
    QCOMPARE(stripped.timeSpec(), Qt::LocalTime);
    QCOMPARE(SystemData::dateFromString(SystemData::dateToStringOrNull(stripped).toString()), stripped);
    // The pair with milliseconds brings back the exact instant, so nothing has to be stripped for
    // this comparison.
    QCOMPARE(SystemData::dateWithMsFromString(SystemData::dateWithMsToStringOrNull(local).toString()), local);
    QVERIFY(!SystemData::stripMilliseconds(QDateTime()).isValid());
}

// A missing key or a value that is no number gives -1. Numeric text is converted, and a list is
// not unwrapped even when it holds a single number.
void TestSystemData::fromMapOrNUll_data()
{
    QTest::addColumn<QVariantMap>("map");
    QTest::addColumn<int>("expected");
    const QString key = QStringLiteral("clip_id");
    QTest::newRow("absent") << QVariantMap() << -1;
    QTest::newRow("text abc") << QVariantMap {{key, QStringLiteral("abc")}} << -1;
    QTest::newRow("text 12") << QVariantMap {{key, QStringLiteral("12")}} << 12;
    // Reading keeps a 0 as 0, whereas toIntOrNull turns 0 into null when writing.
    QTest::newRow("zero") << QVariantMap {{key, 0}} << 0;
    QTest::newRow("number") << QVariantMap {{key, qlonglong(42)}} << 42;
    QTest::newRow("list") << QVariantMap {{key, QVariantList {1}}} << -1;
    QTest::newRow("null") << QVariantMap {{key, QVariant()}} << -1;
}

void TestSystemData::fromMapOrNUll()
{
    QFETCH(QVariantMap, map);
    QFETCH(int, expected);
    QCOMPARE(SystemData::fromMapOrNUll(map, QStringLiteral("clip_id")), expected);
}

// The words null and nan must be the whole text, in any case, so a trailing blank is enough to
// miss. The word undefined counts wherever it stands in the text.
void TestSystemData::isEmptyStringOrEquivalent_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("empty");
    QTest::newRow("empty") << "" << true;
    QTest::newRow("null") << "null" << true;
    QTest::newRow("NULL") << "NULL" << true;
    QTest::newRow("Null") << "Null" << true;
    QTest::newRow("nan") << "nan" << true;
    QTest::newRow("NaN") << "NaN" << true;
    QTest::newRow("nan and blank") << "nan " << false;
    QTest::newRow("undefined") << "undefined" << true;
    QTest::newRow("inside") << "value is UNDEFINED here" << true;
    QTest::newRow("zero") << "0" << false;
    QTest::newRow("none") << "none" << false;
}

void TestSystemData::isEmptyStringOrEquivalent()
{
    QFETCH(QString, text);
    QFETCH(bool, empty);
    QCOMPARE(Qorm::isEmptyStringOrEquivalent(text), empty);
}

void TestSystemData::propertyMapDebugForm()
{
    MessageCapture capture;
    {
        // QDebug hands over its text when it is destroyed, so this inner block has to end before
        // the captured lines are read.
        QDebug debug = qDebug();
        Qorm::operator<<(debug, QVariantMap {{QStringLiteral("b"), 2}, {QStringLiteral("a"), QStringLiteral("x")}});
    }
    const QStringList lines = capture.debugs();
    QCOMPARE(lines.size(), 1);
    // The whole map arrives as one message, with a line per entry in key order: a before b,
    // although b was given first.
    QCOMPARE(lines.first(), QStringLiteral("\t\"a\" : QVariant(QString, \"x\")\n\t\"b\" : QVariant(int, 2)\n"));
}

// These tests need no GUI, so a core application is enough.
QTEST_GUILESS_MAIN(TestSystemData)
#include "tst_systemdata.moc"
