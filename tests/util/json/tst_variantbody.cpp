/*
 * Checks that variants survive the trip through binary QDataStream bodies and JSON, and that a bad
 * body is turned down with a warning instead of being read. Bodies come from the code under test,
 * from Qt's own writer, or from handWritten(), which can give counts, type ids and dates that a
 * normal writer would not. Each _data slot fills the table that the slot of the same name fetches
 * from, one run per row. A refusal has to show in several places at once: the value stays invalid,
 * a stream owned by the test reports corrupt data, and the MessageCapture alive during the read
 * holds the text built by refused().
 */
#include "MessageCapture.h"

#include "util/json/VariantBody.h"

#include <QDataStream>
#include <QDateTime>
#include <QEasingCurve>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonValue>
#include <QThread>
#include <QTimeZone>
#include <QUrl>
#include <QUuid>
#include <QtTest>

#include <functional>

// Qt Test finds the private slots by name and pairs a slot with its _data partner the same way, so
// the two have to be renamed together.
class TestVariantBody : public QObject
{
    Q_OBJECT

private slots:
    void roundTrip_data();
    void roundTrip();
    void writtenAtQt515();
    void contentTypeChoosesTheReader();
    void badBodies_data();
    void badBodies();
    void hugeCountsAreRefused_data();
    void hugeCountsAreRefused();
    void deepNesting();
    void checkedReadFollowsStreamVersion_data();
    void checkedReadFollowsStreamVersion();
    void dateTimeFields_data();
    void dateTimeFields();
};

namespace {

// The warning of a refused body, with the reason the walk gives.
QString refused(const QString &reason)
{
    return QStringLiteral("failed to parse qvariant datastream - ") + reason;
}

// A body written by hand, as a peer might send it.
QByteArray handWritten(const std::function<void(QDataStream &)> &write)
{
    QByteArray bytes;
    QDataStream stream(&bytes, QIODevice::WriteOnly);
    // Fixed so that the bytes do not depend on the Qt the test is built with. At 5.15 a variant is
    // a big-endian quint32 type id, a null flag of one byte and then the value: QVariant(1) takes
    // 4 + 1 + 4 = 9 bytes, and the counts of bytes left further down build on that.
    stream.setVersion(QDataStream::Qt_5_15);
    write(stream);
    return bytes;
}

using Writer = std::function<void(QDataStream &)>;

// Builds from the inside out: the number 1 goes into a list, that list into the next, so depth 2
// gives [[1]] and depth 0 the bare number.
QVariant nestedLists(int depth)
{
    QVariant value = 1;
    for (int i = 0; i < depth; ++i)
        value = QVariantList {value};
    return value;
}

} // namespace

void TestVariantBody::roundTrip_data()
{
    QTest::addColumn<QVariant>("value");

    QTest::newRow("invalid") << QVariant();
    QTest::newRow("string list") << QVariant(QStringList {"a", "", "ç"});
    QTest::newRow("map") << QVariant(QVariantMap {{"id", 7}, {"when", QDateTime(QDate(2023, 5, 6), QTime(7, 8))}});
    // Named zones come from the time-zone data of the machine, so the row exists only where the
    // zone does.
    if (QTimeZone::isTimeZoneIdAvailable("Europe/Berlin")) {
        QTest::newRow("date-time in a named zone")
            << QVariant(QDateTime(QDate(2023, 5, 6), QTime(7, 8), QTimeZone(QByteArrayLiteral("Europe/Berlin"))));
    }
    QTest::newRow("date-time at an offset") << QVariant(QDateTime(QDate(2023, 5, 6), QTime(7, 8), QTimeZone(3600)));
    // The explicit length keeps both bytes, a zero and an x; measured as a C string the array
    // would be empty.
    QTest::newRow("hash of lists") << QVariant(QVariantHash {{"l", QVariantList {1, QByteArray("\0x", 2), 2.5}}});
    QTest::newRow("uuid") << QVariant(QUuid::fromString(QStringLiteral("{0b1c8a2e-1111-2222-3333-444455556666}")));
    QTest::newRow("byte array list") << QVariant::fromValue(QByteArrayList {"a", "bc"});
    QTest::newRow("scalars") << QVariant(QVariantList {QVariant::fromValue(nullptr), true, -3, 4u, qint64(-5),
        quint64(6), 7.5, 8.5f, QChar('c'), QDate(2020, 2, 29), QTime(23, 59), QUrl("https://example.com/a?b=c")});
    QTest::newRow("JSON values") << QVariant(QVariantList {QVariant(QJsonValue(3)), QVariant(QJsonObject {{"a", 1}}),
        QVariant(QJsonArray {1, "x"}), QVariant(QJsonDocument(QJsonObject {{"b", true}}))});
    QTest::newRow("JSON values of every kind")
        << QVariant(QVariantList {QVariant(QJsonValue(QJsonObject {{"a", QJsonArray {1}}})),
               QVariant(QJsonValue(QJsonArray {QJsonObject {{"b", 2}}})), QVariant(QJsonValue("s")),
               QVariant(QJsonValue(true)), QVariant(QJsonValue(QJsonValue::Null)), QVariant(QJsonDocument())});
    // 400 lists stay under the limit of 512 levels named in deepNesting(); raise this number only
    // with that limit in mind.
    QTest::newRow("deep but allowed") << nestedLists(400);
}

void TestVariantBody::roundTrip()
{
    QFETCH(QVariant, value);
    MessageCapture capture;
    const QVariant back = Util::qvariantFromByteArray(Util::qvariantToByteArray(value));
    // The type is compared as well, because two variants of different types can compare equal,
    // such as an int and a double of the same value.
    QCOMPARE(back.userType(), value.userType());
    QCOMPARE(back, value);
    QVERIFY2(capture.warnings().isEmpty(), qPrintable(capture.warnings().join('\n')));
}

// Compares bytes, not values: if writer and reader moved to another stream version together,
// roundTrip() would still pass. The date-time makes the version show, since its day takes four
// bytes before 5.0 and eight from then on.
void TestVariantBody::writtenAtQt515()
{
    const QVariant value = QVariantMap {{"when", QDateTime(QDate(2023, 5, 6), QTime(7, 8), Qt::UTC)}};
    QCOMPARE(Util::qvariantToByteArray(value), handWritten([&](QDataStream &stream) { stream << value; }));
}

void TestVariantBody::contentTypeChoosesTheReader()
{
    const QStringList list {"one", "two"};
    const QByteArray body = Util::qvariantToByteArray(list);
    {
        MessageCapture capture;
        QCOMPARE(Util::qvariantFromContent(body, QStringLiteral("application/x-qvariant")), QVariant(list));
        QVERIFY(capture.warnings().isEmpty());
    }
    // The match on the content type is exact: the same name in other letter case goes to the JSON
    // reader, and so does an empty type. The body is still the binary string list, so the parse
    // error tells which reader was chosen.
    for (const QString &type :
        {QStringLiteral("application/json"), QStringLiteral("Application/X-QVariant"), QString()}) {
        MessageCapture capture;
        QVERIFY(!Util::qvariantFromContent(body, type).isValid());
        QCOMPARE(capture.warnings().size(), 1);
        QVERIFY(capture.warnings().first().startsWith("JSON - parse error:"));
    }
    QCOMPARE(Util::qvariantFromContent(R"({"a":true})", QString()), QVariant(QVariantMap {{"a", true}}));
}

void TestVariantBody::badBodies_data()
{
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<QString>("reason");
    const QString cutShort = QStringLiteral("the data ends inside the value");
    const QString jsonRefused = QStringLiteral("JSON text refused");

    QTest::newRow("empty") << QByteArray() << cutShort;
    // The last string takes six bytes of UTF-16 after its length. With three of them gone, the
    // count of strings and the length still look right, and only the end of the data gives it
    // away.
    QTest::newRow("cut short") << Util::qvariantToByteArray(QStringList {"one", "two"}).chopped(3) << cutShort;
    // A type that is not built into Qt is streamed as the id QMetaType::User, the null flag and
    // its name. The id alone says nothing, so the name has to be looked up.
    QTest::newRow("unknown user type") << handWritten([](QDataStream &stream) {
        stream << quint32(QMetaType::User) << qint8(0) << "NoSuchType";
    }) << QStringLiteral("type \"NoSuchType\" unknown here");
    QTest::newRow("unknown user type inside a list") << handWritten([](QDataStream &stream) {
        stream << quint32(QMetaType::QVariantList) << qint8(0) << quint32(2) << QVariant(1);
        stream << quint32(QMetaType::User) << qint8(0) << "NoSuchType";
    }) << QStringLiteral("type \"NoSuchType\" unknown here");
    // A pointer means nothing outside the process that wrote it. The eight bytes after the flag
    // make the body complete, so the refusal rests on the type and not on missing data.
    QTest::newRow("type without stream form")
        << handWritten([](QDataStream &stream) { stream << quint32(QMetaType::QObjectStar) << qint8(0) << quint64(0); })
        << QStringLiteral("type QObject* not allowed here");
    // The first four characters of the text are taken for the type id: the bytes 7b 22 61 22 read
    // big-endian make 0x7b226122, which is 2065850658.
    QTest::newRow("JSON text") << QByteArray(R"({"a":1})") << QStringLiteral("type id 2065850658 unknown here");
    // Qt's reader of this kind allocates whatever count the data gives.
    QTest::newRow("kind outside JSON-like values") << Util::qvariantToByteArray(QEasingCurve(QEasingCurve::InOutQuad))
                                                   << QStringLiteral("type QEasingCurve not allowed here");
    // Qt's JSON reader leaks on a document that repeats a key (LeakSanitizer watches this).
    const QByteArray repeated = R"({"bids":["x"],"bids":["y"]})";
    // Inside a stream, JSON is its text as a byte array with the length first. The rows below put
    // the repeated key into other carriers, an object in a map, an array and a value with its kind
    // byte, since each comes in under a type id of its own.
    QTest::newRow("JSON document repeating a key") << handWritten([&](QDataStream &stream) {
        stream << quint32(QMetaType::QJsonDocument) << qint8(0) << repeated;
    }) << jsonRefused;
    QTest::newRow("JSON object repeating a key in a map") << handWritten([&](QDataStream &stream) {
        stream << quint32(QMetaType::QVariantMap) << qint8(0) << quint32(1) << QString("k");
        stream << quint32(QMetaType::QJsonObject) << qint8(0) << repeated;
    }) << jsonRefused;
    QTest::newRow("JSON array holding an object repeating a key") << handWritten([&](QDataStream &stream) {
        stream << quint32(QMetaType::QJsonArray) << qint8(0) << QByteArray("[" + repeated + "]");
    }) << jsonRefused;
    QTest::newRow("JSON value holding an object repeating a key") << handWritten([&](QDataStream &stream) {
        stream << quint32(QMetaType::QJsonValue) << qint8(0) << quint8(QJsonValue::Object) << repeated;
    }) << jsonRefused;
    QTest::newRow("JSON value cut short") << handWritten([&](QDataStream &stream) {
        stream << quint32(QMetaType::QJsonValue) << qint8(0) << quint8(QJsonValue::Object) << quint32(100);
    }) << cutShort;
    // Qt reads a date-time in an unknown zone, then crashes writing it again.
    QTest::newRow("date-time in an unknown zone") << handWritten([](QDataStream &stream) {
        stream << quint32(QMetaType::QVariantList) << qint8(0) << quint32(2) << QVariant(1);
        stream << quint32(QMetaType::QDateTime) << qint8(0) << QDate(2023, 1, 2) << QTime(3, 4) << qint8(Qt::TimeZone)
               << QByteArray("Nowhere/Atlantis");
    }) << QStringLiteral("a time zone unknown here");
}

void TestVariantBody::badBodies()
{
    QFETCH(QByteArray, body);
    QFETCH(QString, reason);
    MessageCapture capture;
    QVERIFY(!Util::qvariantFromByteArray(body).isValid());
    QCOMPARE(capture.warnings(), QStringList {refused(reason)});
}

void TestVariantBody::hugeCountsAreRefused_data()
{
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<QString>("reason");

    // The largest signed 32-bit number, one that would be -1 as a signed int, and 1000, modest in
    // itself but still more than the bytes that follow can hold. Row names carry the count in hex
    // (1000 is 3e8), while the reason prints it unsigned in decimal, so 0xffffffff has to appear
    // as 4294967295.
    for (const quint32 count : {quint32(0x7fffffff), quint32(0xffffffff), quint32(1000)}) {
        const QByteArray name = QByteArray::number(count, 16);
        // The bytes left after the count: what follows it in each body.
        const auto tooMany = [count](int left) {
            return QStringLiteral("a count of %1 elements where %2 bytes are left").arg(count).arg(left);
        };
        // What follows the count here is one QVariant(1) of 9 bytes. In the rows below, the string
        // x takes 4 + 2 = 6 bytes, and a map entry 6 for its key and 9 for its value, 15 together.
        QTest::newRow(("list of " + name).constData()) << handWritten([&](QDataStream &stream) {
            stream << quint32(QMetaType::QVariantList) << qint8(0) << count << QVariant(1);
        }) << tooMany(9);
        QTest::newRow(("string list of " + name).constData()) << handWritten([&](QDataStream &stream) {
            stream << quint32(QMetaType::QStringList) << qint8(0) << count << QString("x");
        }) << tooMany(6);
        QTest::newRow(("byte array list of " + name).constData()) << handWritten([&](QDataStream &stream) {
            stream << quint32(QMetaType::QByteArrayList) << qint8(0) << count;
        }) << tooMany(0);
        QTest::newRow(("map of " + name).constData()) << handWritten([&](QDataStream &stream) {
            stream << quint32(QMetaType::QVariantMap) << qint8(0) << count << QString("k") << QVariant(1);
        }) << tooMany(15);
        QTest::newRow(("string list of " + name + " inside a hash").constData()) << handWritten(
            [&](QDataStream &stream) {
                stream << quint32(QMetaType::QVariantHash) << qint8(0) << quint32(1) << QString("k");
                stream << quint32(QMetaType::QStringList) << qint8(0) << count;
            }) << tooMany(0);
    }
    // Qt's map reader goes on to the value after a bad key, with the stream status reset.
    QTest::newRow("huge list after a bad key") << handWritten([](QDataStream &stream) {
        stream << quint32(QMetaType::QVariantHash) << qint8(0) << quint32(1);
        stream << quint32(3) << quint8('k') << quint8(0) << quint8('e');
        stream << quint32(QMetaType::QVariantList) << qint8(0) << quint32(0x79006100) << QVariant(1);
    }) << QStringLiteral("a malformed map key");
}

void TestVariantBody::hugeCountsAreRefused()
{
    QFETCH(QByteArray, body);
    QFETCH(QString, reason);
    MessageCapture capture;
    QVERIFY(!Util::qvariantFromByteArray(body).isValid());
    QCOMPARE(capture.warnings(), QStringList {refused(reason)});
}

void TestVariantBody::deepNesting()
{
    // Read on a thread of its own, whose stack is no larger than a worker's.
    const QByteArray body = handWritten([](QDataStream &stream) {
        // Each level costs 9 bytes: 4 for the type, 1 for the flag and 4 for the count, about 1.8
        // MB in all. The counts are true, which leaves depth as the only ground for refusing; a
        // reader that called itself for each level without a limit would run out of stack.
        for (int i = 0; i < 200000; ++i)
            stream << quint32(QMetaType::QVariantList) << qint8(0) << quint32(1);
        stream << QVariant(1);
    });
    MessageCapture capture;
    // Starts as a valid 0, so the later check for an invalid value also proves that the thread
    // assigned its result. It may be looked at only after wait() has returned true, when the
    // thread has finished.
    QVariant read = 0;
    QScopedPointer<QThread> thread(QThread::create([&] { read = Util::qvariantFromByteArray(body); }));
    thread->start();
    QVERIFY(thread->wait(60000));
    QVERIFY(!read.isValid());
    QCOMPARE(capture.warnings(), QStringList {refused(QStringLiteral("nested deeper than 512 levels"))});
}

void TestVariantBody::checkedReadFollowsStreamVersion_data()
{
    QTest::addColumn<int>("version");
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<QVariant>("value"); // invalid: refused
    QTest::addColumn<QString>("reason");
    const QVariant list = QVariantList {1, QStringLiteral("a"), QVariantMap {{QStringLiteral("k"), 2.5}}};
    // QVariant itself writes these rows, so the walk is held to Qt's own form at each version. The
    // list mixes a number, a string and a map, and a wrong step over one would spoil the next.
    for (const int version :
        {int(QDataStream::Qt_4_0), int(QDataStream::Qt_4_2), int(QDataStream::Qt_4_6), int(QDataStream::Qt_5_15)}) {
        QByteArray written;
        QDataStream out(&written, QIODevice::WriteOnly);
        out.setVersion(version);
        out << list;
        QTest::addRow("list written at version %d", version) << version << written << list << QString();
    }
    // Before Qt 4.2 no null flag follows the type: the next four bytes are the count.
    QByteArray huge;
    {
        QDataStream out(&huge, QIODevice::WriteOnly);
        out.setVersion(QDataStream::Qt_4_0);
        // This count tells the two forms apart. Read with a null flag, the byte 30 would be the
        // flag and the four zero bytes after it a count of 0, an innocent empty list; read as 4.0
        // has it, the count is 805306368 with 4 bytes left.
        out << quint32(QMetaType::QVariantList) << quint32(0x30000000) << quint32(0);
    }
    QTest::newRow("huge count at version 4.0")
        << int(QDataStream::Qt_4_0) << huge << QVariant()
        << QStringLiteral("a count of 805306368 elements where 4 bytes are left");
    QTest::newRow("version 3.3") << int(QDataStream::Qt_3_3) << huge << QVariant()
                                 << QStringLiteral("data-stream version 6, before Qt 4");
}

// QSettings reads its typed values at Qt 4.0; the walk must read them as QVariant's reader does.
void TestVariantBody::checkedReadFollowsStreamVersion()
{
    QFETCH(int, version);
    QFETCH(QByteArray, body);
    QFETCH(QVariant, value);
    QFETCH(QString, reason);
    MessageCapture capture;
    QDataStream in(body);
    in.setVersion(version);
    QVariant read;
    Util::readCheckedVariant(in, read);
    if (value.isValid()) {
        QCOMPARE(in.status(), QDataStream::Ok);
        QCOMPARE(read, value);
        QVERIFY(capture.warnings().isEmpty());
    } else {
        // The caller keeps the stream and may go on reading from it, so the refusal has to show in
        // the stream status too.
        QCOMPARE(in.status(), QDataStream::ReadCorruptData);
        QVERIFY(!read.isValid());
        QCOMPARE(capture.warnings(), QStringList {refused(reason)});
    }
}

void TestVariantBody::dateTimeFields_data()
{
    QTest::addColumn<int>("version");
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<QVariant>("value"); // invalid: refused
    QTest::addColumn<QString>("reason");

    const auto written = [](int version, const QVariant &value) {
        QByteArray bytes;
        QDataStream out(&bytes, QIODevice::WriteOnly);
        out.setVersion(version);
        out << value;
        return bytes;
    };
    // A date-time variant: day, time of day and the time-kind byte as they stand, then what follows.
    const auto fields = [](int version, qint64 day, quint32 msecs, qint8 timeKind, const Writer &rest = {}) {
        QByteArray bytes;
        QDataStream out(&bytes, QIODevice::WriteOnly);
        out.setVersion(version);
        // The null flag is written whatever the version, so fields() suits streams from 4.2 on;
        // the rows call it with 4.8, 5.0 and 5.15. A day of the wrong width would shift the time
        // and the kind byte behind it.
        out << quint32(QMetaType::QDateTime) << qint8(0);
        if (version < QDataStream::Qt_5_0)
            out << quint32(day);
        else
            out << day;
        out << msecs << timeKind;
        // Without a Writer the body ends at the kind byte. That is complete for UTC and local
        // time, but cut short for an offset, which needs four more bytes.
        if (rest)
            rest(out);
        return bytes;
    };
    const QString cutShort = QStringLiteral("the data ends inside the value");
    const int v40 = QDataStream::Qt_4_0;
    const int v48 = QDataStream::Qt_4_8;
    const int v50 = QDataStream::Qt_5_0;
    const int v515 = QDataStream::Qt_5_15;
    const qint64 day2023 = QDate(2023, 5, 6).toJulianDay();
    const qint64 lastJulianDay = 784354017364; // the last day a QDate holds
    const quint32 msecs = 7 * 3600000;
    const QDateTime local(QDate(2023, 5, 6), QTime(7, 0));
    const QDateTime utc(QDate(2023, 5, 6), QTime(7, 0), Qt::UTC);

    for (const int version : {v40, v48, v50, v515}) {
        QTest::addRow("local, written at %d", version)
            << version << written(version, local) << QVariant(local) << QString();
        QTest::addRow("UTC, written at %d", version) << version << written(version, utc) << QVariant(utc) << QString();
        QTest::addRow("null, written at %d", version)
            << version << written(version, QDateTime()) << QVariant(QDateTime()) << QString();
    }
    const QDateTime offset(QDate(2023, 5, 6), QTime(7, 0), Qt::OffsetFromUTC, -14 * 3600);
    QTest::newRow("offset of -14 h") << v515 << written(v515, offset) << QVariant(offset) << QString();
    const QDateTime farFuture(QDate(200000, 1, 1), QTime(0, 0), Qt::UTC);
    QTest::newRow("year 200000") << v515 << written(v515, farFuture) << QVariant(farFuture) << QString();
    const QDate lastDay = QDate::fromJulianDay(lastJulianDay);
    // The day that passes here as a plain date is refused further down in a date-time: counted
    // from 1970 it is roughly 6.8e19 ms, more than a signed 64-bit number can hold.
    QTest::newRow("last day as a date") << v515 << written(v515, lastDay) << QVariant(lastDay) << QString();
    // The kind byte is numbered by version. At 4.8 a 4 is read as local time and a 5 is refused,
    // while the rows from 5.0 on use the values of Qt::TimeSpec, in which TimeZone is 3.
    QTest::newRow("zone kind at 4.8 is read as local time")
        << v48 << fields(v48, day2023, msecs, 4) << QVariant(local) << QString();

    // Qt 5.0 streams: UTC converted to the time kind; a time-kind byte Qt does not know reached a zone
    // conversion without a zone.
    QTest::newRow("5.0, day out of range, unknown time kind")
        << v50 << fields(v50, 0x7f00000000000000, 1000, 0x13) << QVariant()
        << QStringLiteral("day 9151314442816847872 out of a date-time's range");
    QTest::newRow("5.0, unknown time kind")
        << v50 << fields(v50, day2023, msecs, 0x13) << QVariant() << QStringLiteral("unknown time kind 19");
    // At 5.15 the same kind is known: the row in badBodies_data() that uses it is refused for its
    // zone, not for its kind.
    QTest::newRow("5.0, zone kind") << v50 << fields(v50, day2023, msecs, Qt::TimeZone) << QVariant()
                                    << QStringLiteral("unknown time kind 3");
    QTest::newRow("4.8, unknown time kind")
        << v48 << fields(v48, day2023, msecs, 5) << QVariant() << QStringLiteral("unknown time kind 5");
    QTest::newRow("unknown time kind") << v515 << fields(v515, day2023, msecs, 0x12) << QVariant()
                                       << QStringLiteral("unknown time kind 18");
    QTest::newRow("negative time kind") << v515 << fields(v515, day2023, msecs, -1) << QVariant()
                                        << QStringLiteral("unknown time kind -1");
    QTest::newRow("day past the last date") << v515 << fields(v515, lastJulianDay + 1, msecs, Qt::UTC) << QVariant()
                                            << QStringLiteral("day 784354017365 out of a date-time's range");
    QTest::newRow("last date, milliseconds out of range")
        << v515 << fields(v515, lastJulianDay, msecs, Qt::UTC) << QVariant()
        << QStringLiteral("day 784354017364 out of a date-time's range");
    // A day has 24 * 3600000 = 86400000 ms, so this is the first value past the end; the last good
    // one, 86399999, is tried further down.
    QTest::newRow("time of day of 24 h") << v515 << fields(v515, day2023, 86400000, Qt::UTC) << QVariant()
                                         << QStringLiteral("time of day 86400000 ms out of range");
    QTest::newRow("offset of 15 h") << v515 << fields(v515, day2023, msecs, Qt::OffsetFromUTC, [](QDataStream &out) {
        out << qint32(15 * 3600);
    }) << QVariant() << QStringLiteral("offset from UTC of 54000 s out of range");
    QTest::newRow("cut short before the offset")
        << v515 << fields(v515, day2023, msecs, Qt::OffsetFromUTC) << QVariant() << cutShort;
    QTest::newRow("cut short before the time kind")
        << v515 << fields(v515, day2023, msecs, 0).chopped(1) << QVariant() << cutShort;
    QTest::newRow("date past the last day") << v515 << handWritten([=](QDataStream &stream) {
        stream << quint32(QMetaType::QDate) << qint8(0) << qint64(lastJulianDay + 1);
    }) << QVariant() << QStringLiteral("day 784354017365 out of range");
    QTest::newRow("time of 24 h") << v515 << handWritten([](QDataStream &stream) {
        stream << quint32(QMetaType::QTime) << qint8(0) << quint32(86400000);
    }) << QVariant() << QStringLiteral("time of day 86400000 ms out of range");
    const QTime lastMsec = QTime::fromMSecsSinceStartOfDay(86399999);
    QTest::newRow("last millisecond of a day") << v515 << written(v515, lastMsec) << QVariant(lastMsec) << QString();
    // A null time is streamed as -1, which as an unsigned number lies far past the end of the day,
    // so the range check has to let it through as a case of its own.
    QTest::newRow("null time") << v515 << written(v515, QTime()) << QVariant(QTime()) << QString();
}

// A date-time's fields are checked before Qt builds it; what passes reads as Qt writes it.
void TestVariantBody::dateTimeFields()
{
    QFETCH(int, version);
    QFETCH(QByteArray, body);
    QFETCH(QVariant, value);
    QFETCH(QString, reason);
    MessageCapture capture;
    QDataStream in(body);
    in.setVersion(version);
    QVariant read;
    Util::readCheckedVariant(in, read);
    if (value.isValid()) {
        QCOMPARE(in.status(), QDataStream::Ok);
        QCOMPARE(read, value);
        QCOMPARE(read.userType(), value.userType());
    } else {
        QCOMPARE(in.status(), QDataStream::ReadCorruptData);
        QVERIFY(!read.isValid());
        QCOMPARE(capture.warnings(), QStringList {refused(reason)});
    }
}

// The moc output is included below because the class with Q_OBJECT is declared in a source file
// and not in a header.
QTEST_GUILESS_MAIN(TestVariantBody)
#include "tst_variantbody.moc"
