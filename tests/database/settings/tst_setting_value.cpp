// The stored form of setting values, and reading rows that any client may have written: each
// row here is built byte by byte with QDataStream. Then the settings store's entries made from
// loaded rows, and the keys it lists below a path.
#include "MessageCapture.h"

#include "database/core/Field.h"
#include "database/settings/SettingUpdateThread.h"
#include "database/settings/SettingValue.h"

#include <QColor>
#include <QDataStream>
#include <QDate>
#include <QFont>
#include <QJsonObject>
#include <QKeySequence>
#include <QRect>
#include <QtTest>

#include <functional>

using Qorm::dataToQVariant;
using Qorm::qVariantToData;

namespace {

using Writer = std::function<void(QDataStream &)>;

// A row's bytes: optionally the marker with a version byte, then what the writer puts in, all
// with the given stream version.
QByteArray row(bool marked, int version, const Writer &write)
{
    // The version is set before anything is written, so the marker, the version byte and the
    // writer's value all use one encoding. The version byte only states that version: a writer can
    // put in a different byte by passing false for marked and streaming the marker itself.
    QByteArray bytes;
    QDataStream stream(&bytes, QIODevice::WriteOnly);
    stream.setVersion(version);
    if (marked)
        stream << QStringLiteral("qorm") << qint8(version);
    write(stream);
    return bytes;
}

Writer variantOf(const QVariant &value)
{
    // The value is captured by copy, because the writer runs later, inside row(), when a temporary
    // passed here would be gone.
    return [value](QDataStream &stream) { stream << value; };
}

// A variant header (type id and null flag) followed by a 32-bit element count.
Writer countedHeader(quint32 type, quint32 count)
{
    // Nothing follows the count, so a reader that has taken it has 0 bytes left. The refused rows
    // expect exactly that number in their warnings.
    return [type, count](QDataStream &stream) { stream << type << qint8(0) << count; };
}

} // namespace

// Qt Test runs each slot once per row of the _data slot of the same name. The tests go from the
// stored bytes (writing, reading, refusing) to the entries built from loaded rows, and then to the
// keys listed from such entries.
class TestSettingValue : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void roundTrip_data();
    void roundTrip();
    void storedForms();
    void readRows_data();
    void readRows();
    void refusedRows_data();
    void refusedRows();
    void loadedEntries_data();
    void loadedEntries();
    void keysBelowPath_data();
    void keysBelowPath();
};

// Runs once before the other slots. The "registered user type" row of roundTrip() depends on it:
// QVariant streams a user type by its name, and reading it back needs that name registered.
void TestSettingValue::initTestCase()
{
    // Registered where the program uses the type; this test uses nothing else of it.
    QCOMPARE(Qorm::messageKeyToField(QStringLiteral("tape")), Qorm::FieldTape);
}

void TestSettingValue::roundTrip_data()
{
    // The expected value has a column of its own because some values return changed: numbers lose
    // their exact type, and a null text comes back as an empty one.
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<QVariant>("expected");
    QTest::newRow("bool") << QVariant(true) << QVariant(true);
    QTest::newRow("int as double") << QVariant(42) << QVariant(42.0);
    QTest::newRow("uint as double") << QVariant(7u) << QVariant(7.0);
    // 1 << 40 is 1099511627776, too large for 32 bits but well below 2^53, so a double holds it
    // exactly and the comparison needs no tolerance.
    QTest::newRow("long long as double") << QVariant(qlonglong(1) << 40) << QVariant(double(qlonglong(1) << 40));
    QTest::newRow("double") << QVariant(2.5) << QVariant(2.5);
    QTest::newRow("text") << QVariant(QStringLiteral("a \"quoted\" word"))
                          << QVariant(QStringLiteral("a \"quoted\" word"));
    // Text is stored with its quotes, so "[1,2]" must come back as a text of five characters and
    // not be parsed as a list of two numbers.
    QTest::newRow("text like a list") << QVariant(QStringLiteral("[1,2]")) << QVariant(QStringLiteral("[1,2]"));
    // QCOMPARE treats a null and an empty QString as equal, so this row checks that a text variant
    // comes back, not whether it is null.
    QTest::newRow("empty text") << QVariant(QString()) << QVariant(QStringLiteral(""));
    const QStringList list {QStringLiteral("x"), QStringLiteral("y")};
    QTest::newRow("string list") << QVariant(list) << QVariant(list);
    QTest::newRow("date") << QVariant(QDate(2023, 3, 6)) << QVariant(QDate(2023, 3, 6));
    // The length 3 is given because the first byte is NUL. Without it the constructor would stop
    // there and the row would test an empty array.
    QTest::newRow("bytes") << QVariant(QByteArray("\0\1\2", 3)) << QVariant(QByteArray("\0\1\2", 3));
    const QVariantMap map {{QStringLiteral("k"), QVariantList {1, QStringLiteral("two")}}};
    QTest::newRow("map") << QVariant(map) << QVariant(map);
    // The value types of settings, as the local settings file keeps them.
    QTest::newRow("colour") << QVariant(QColor(Qt::magenta)) << QVariant(QColor(Qt::magenta));
    // One sequence of two chords, Ctrl+K then Ctrl+C, so both parts have to survive inside the
    // list.
    const QKeySequence keys(Qt::CTRL | Qt::Key_K, Qt::CTRL | Qt::Key_C);
    QTest::newRow("key sequences in a list") << QVariant(QVariantList {keys}) << QVariant(QVariantList {keys});
    QTest::newRow("rectangle") << QVariant(QRect(1, 2, 3, 4)) << QVariant(QRect(1, 2, 3, 4));
    const QFont font(QStringLiteral("DejaVu Sans"), 9);
    QTest::newRow("font") << QVariant(font) << QVariant(font);
    QTest::newRow("registered user type")
        << QVariant::fromValue(Qorm::FieldStatus) << QVariant::fromValue(Qorm::FieldStatus);
}

void TestSettingValue::roundTrip()
{
    QFETCH(QVariant, value);
    QFETCH(QVariant, expected);
    MessageCapture capture;
    const QVariant back = dataToQVariant(qVariantToData(value));
    // A whole number such as 42 may come back from JSON as a LongLong and 2.5 as a Double. Both
    // types are accepted, and the values are then compared as doubles.
    if (expected.userType() == QMetaType::Double) {
        // Numbers come back as JSON numbers, not as the type they were.
        QVERIFY(back.userType() == QMetaType::Double || back.userType() == QMetaType::LongLong);
        QCOMPARE(back.toDouble(), expected.toDouble());
    } else {
        // The type is compared first because QVariant's own comparison converts between types: the
        // text "42" would equal the number 42 and hide a changed type.
        QCOMPARE(back.userType(), expected.userType());
        QCOMPARE(back, expected);
    }
    // Neither direction may log anything for a value that is stored and read back whole.
    QVERIFY(capture.warnings().isEmpty());
}

void TestSettingValue::storedForms()
{
    // Simple values are kept as plain JSON text without a marker, which is why a text carries its
    // quotes.
    QCOMPARE(qVariantToData(42), QByteArray("42"));
    QCOMPARE(qVariantToData(true), QByteArray("true"));
    QCOMPARE(qVariantToData(QStringLiteral("word")), QByteArray("\"word\""));
    const QByteArray list = qVariantToData(QStringList {QStringLiteral("x")});
    // The 13 bytes are a big-endian length of 8, the four letters as 16-bit characters, and the
    // version byte 0x13, which is 19, the number of Qt_5_15. The length is passed explicitly
    // because the literal contains NULs.
    const QByteArray marker("\x00\x00\x00\x08\x00q\x00o\x00r\x00m\x13", 13);
    QVERIFY(list.startsWith(marker));
    // The written bytes must equal what row() builds, which ties the hand-made rows of the reading
    // tests to the form the writer really produces.
    QCOMPARE(list, row(true, QDataStream::Qt_5_15, variantOf(QStringList {QStringLiteral("x")})));
}

void TestSettingValue::readRows_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QVariant>("expected");
    const QStringList list {QStringLiteral("a"), QStringLiteral("b")};
    QTest::newRow("marked") << row(true, QDataStream::Qt_5_15, variantOf(list)) << QVariant(list);
    // A row without the marker is read with stream version 12, the number of Qt_4_6. The next row
    // gives the same version explicitly, and both must yield the same list.
    QTest::newRow("unmarked, version 12") << row(false, QDataStream::Qt_4_6, variantOf(list)) << QVariant(list);
    QTest::newRow("marked, version 12") << row(true, QDataStream::Qt_4_6, variantOf(list)) << QVariant(list);
    // The time is in UTC, so the expected value does not depend on the time zone of the machine
    // running the test.
    const QDateTime when(QDate(2023, 3, 6), QTime(12, 30), Qt::UTC);
    QTest::newRow("unmarked date-time") << row(false, QDataStream::Qt_4_6, variantOf(when)) << QVariant(when);
    // Before Qt 5 an invalid variant is followed by an empty text: the check reads it too.
    const QVariantMap withInvalid {{QStringLiteral("a"), QVariant()}, {QStringLiteral("b"), 1}};
    // A map's type id is 8, and the marker starts with its text length, also 8. Both kinds of row
    // therefore begin 00 00 00 08 00 and differ first in the sixth byte: 'q' (0x71) in the marker,
    // 0 from the element count here.
    QTest::newRow("unmarked map with an invalid value")
        << row(false, QDataStream::Qt_4_6, variantOf(withInvalid)) << QVariant(withInvalid);
    QTest::newRow("json number") << QByteArray("12.5") << QVariant(12.5);
    QTest::newRow("json text") << QByteArray("\"hi\"") << QVariant(QStringLiteral("hi"));
    // The number is expected as 1.0, but QVariant compares numbers by value, so a reader that
    // yields an integer 1 passes too.
    QTest::newRow("json list") << QByteArray("[1,\"x\"]") << QVariant(QVariantList {1.0, QStringLiteral("x")});
}

void TestSettingValue::readRows()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QVariant, expected);
    // Only the value is compared here. The type is checked separately in roundTrip().
    QCOMPARE(dataToQVariant(bytes), expected);
}

void TestSettingValue::refusedRows_data()
{
    // An empty warning column means that nothing may be logged. Any other text must match exactly
    // one warning.
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("warning");
    // Builds the common prefix for refusals that concern the data stream's content. Rows that
    // expect a text starting with a function name do not use it.
    const auto refused
        = [](const QString &reason) { return QStringLiteral("failed to parse qvariant datastream - ") + reason; };
    // No bytes at all give an invalid value silently: an empty cell is not an error.
    QTest::newRow("empty") << QByteArray() << QString();
    // 0x7fffffff is 2147483647, the largest signed 32-bit count. It has to be checked against the
    // bytes left before the list is read, since a container reader may reserve room for the whole
    // count first.
    QTest::newRow("huge string list") << row(true, QDataStream::Qt_5_15,
        countedHeader(QMetaType::QStringList,
            0x7fffffff)) << refused(QStringLiteral("a count of 2147483647 elements where 0 bytes are left"));
    // 0xfffffff0 is 4294967280 unsigned but -16 as a signed int. The expected text shows that the
    // count is handled as unsigned, so it cannot slip past the check as a negative number.
    QTest::newRow("huge variant list, unmarked")
        << row(false, QDataStream::Qt_4_6, countedHeader(QMetaType::QVariantList, 0xfffffff0))
        << refused(QStringLiteral("a count of 4294967280 elements where 0 bytes are left"));
    // The outer count of 1 is plausible, because the inner header still follows it. The inner map
    // claims 0x40000000 (1073741824) elements with nothing behind it, so the check has to be
    // repeated at each level of nesting.
    QTest::newRow("huge map inside a list") << row(true, QDataStream::Qt_5_15, [](QDataStream &stream) {
        stream << quint32(QMetaType::QVariantList) << qint8(0) << quint32(1);
        stream << quint32(QMetaType::QVariantMap) << qint8(0) << quint32(0x40000000);
    }) << refused(QStringLiteral("a count of 1073741824 elements where 0 bytes are left"));
    // For a text the number is a length in bytes, and 0xffffffff would mean a null text.
    // 0xfffffff0 is a real length, so the refusal is that the data ends, not a count of elements.
    QTest::newRow("huge text") << row(true, QDataStream::Qt_5_15, [](QDataStream &stream) {
        stream << quint32(QMetaType::QString) << qint8(0) << quint32(0xfffffff0);
    }) << refused(QStringLiteral("the data ends inside the value"));
    // A user type is stored as the id QMetaType::User, then its name, then its value. The name is
    // complete here but not registered, so the warning can quote it.
    QTest::newRow("unregistered user type") << row(true, QDataStream::Qt_5_15, [](QDataStream &stream) {
        stream << quint32(QMetaType::User) << qint8(0) << "NoSuchType" << qint32(5);
    }) << QStringLiteral("dataToQVariant: type NoSuchType unknown to QVariant.");
    // The name claims 1000 bytes and one follows. The row is refused as cut short before any type
    // is looked up.
    QTest::newRow("user type name longer than the row") << row(true, QDataStream::Qt_5_15, [](QDataStream &stream) {
        stream << quint32(QMetaType::User) << qint8(0) << quint32(1000) << qint8('N');
    }) << QStringLiteral("dataToQVariant: the stored value is cut short");
    // Not a settings type: Qt's reader of images trusts the sizes in the data.
    QTest::newRow("image, not a settings type") << row(true, QDataStream::Qt_5_15, countedHeader(QMetaType::QImage, 0))
                                                << refused(QStringLiteral("type QImage not allowed here"));
    // The type is refused although a QVariantMap with the same content is accepted: the decision
    // goes by the stored type, not by what it holds.
    QTest::newRow("JSON value, not a settings type")
        << row(true, QDataStream::Qt_5_15, variantOf(QJsonObject {{QStringLiteral("a"), 1}}))
        << refused(QStringLiteral("type QJsonObject not allowed here"));
    // A colour is written as one byte and five 16-bit numbers, so dropping two bytes removes
    // exactly the last number. The header and the colour's start are still well formed.
    QTest::newRow("colour cut short") << row(true, QDataStream::Qt_5_15, variantOf(QColor(Qt::magenta))).chopped(2)
                                      << refused(QStringLiteral("the data ends inside the value"));
    // The writer puts in the marker itself, because row() would add a version byte after it. The
    // row ends after 12 bytes, where the version should be.
    QTest::newRow("marker without version")
        << row(false, QDataStream::Qt_5_15, [](QDataStream &stream) { stream << QStringLiteral("qorm"); })
        << QStringLiteral("dataToQVariant: stream version missing");
    // One byte longer than the row before: the version is there, but no variant follows, and the
    // warning differs accordingly.
    QTest::newRow("marker, version only") << row(true, QDataStream::Qt_5_15, [](QDataStream &) {})
                                          << QStringLiteral("dataToQVariant: the stored value is cut short");
    // The body is written with Qt 5.15 while the version byte claims 99. The claim alone has to
    // stop the reading, although the value behind it would be readable.
    QTest::newRow("unknown stream version") << row(false, QDataStream::Qt_5_15, [](QDataStream &stream) {
        stream << QStringLiteral("qorm") << qint8(99) << QVariant(1);
    }) << QStringLiteral("qvariantFromByteArray: unsupported data-stream version 99");
    // The version is a signed byte: -3 must be reported as -3, not as 253, and must not pass a
    // check that only looks for versions that are too high.
    QTest::newRow("negative stream version") << row(false, QDataStream::Qt_5_15, [](QDataStream &stream) {
        stream << QStringLiteral("qorm") << qint8(-3) << QVariant(1);
    }) << QStringLiteral("qvariantFromByteArray: unsupported data-stream version -3");
    // Read as the reader reads it, the invalid value's text swallows the next key: what follows
    // is a type this reader refuses.
    QTest::newRow("older row, invalid value out of step") << QByteArray::fromBase64(
        "AAAACAAAAAACAAAAAAAAAAAAAAAAAAAAAAAAAAAbAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAALQcAAAAAAAAA"
        "AAAAAAAAAAAAAAAAAAAABAAAAAAADFE=") << refused(QStringLiteral("type QRegExp not allowed here"));
    // Qt would build the date-time on the day and the time-kind byte as they stand, and crash.
    QTest::newRow("date-time at Qt 5.0, day out of range, unknown time kind") << row(
        true, QDataStream::Qt_5_0, [](QDataStream &stream) {
            // 0x7f00000000000000 is the day 9151314442816847872 named in the warning, followed by
            // 1000 milliseconds. The kind 0x13 is unknown as well, so the expected text also shows
            // that the day is checked first.
            stream << quint32(QMetaType::QDateTime) << qint8(0) << qint64(0x7f00000000000000) << quint32(1000)
                   << qint8(0x13);
        }) << refused(QStringLiteral("day 9151314442816847872 out of a date-time's range"));
    // Day and time are valid here, so the kind byte 0x12, which is 18, is the only reason left for
    // the refusal.
    QTest::newRow("date-time, unknown time kind") << row(true, QDataStream::Qt_5_15, [](QDataStream &stream) {
        stream << quint32(QMetaType::QDateTime) << qint8(0) << QDate(2023, 1, 2) << QTime(3, 4) << qint8(0x12);
    }) << refused(QStringLiteral("unknown time kind 18"));
    // The bytes are taken for JSON text that breaks off after the colon. The expected warning ends
    // before the parser's own message, which is not part of this test.
    QTest::newRow("trailing garbage is json") << QByteArray("{\"a\":") << QStringLiteral("JSON - parse error:");
}

void TestSettingValue::refusedRows()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, warning);
    MessageCapture capture;
    // The capture already exists here, so every warning of this one call is counted.
    QVERIFY(!dataToQVariant(bytes).isValid());
    if (warning.isEmpty())
        QVERIFY(capture.warnings().isEmpty());
    else
        QVERIFY2(capture.count(QtWarningMsg, warning) == 1, qPrintable(capture.all().join(QLatin1Char('\n'))));
}

// What the store makes of one loaded row (value_id, key_id, setting_value).
void TestSettingValue::loadedEntries_data()
{
    QTest::addColumn<QVariantList>("cells");
    QTest::addColumn<int>("valueId");
    QTest::addColumn<int>("keyId");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QVariant>("value");
    // A null variant of type String stands for an SQL NULL cell. It is not the same as a missing
    // cell, which the last two rows test.
    const QVariant null(QVariant::String);
    QTest::newRow("whole row") << QVariantList {11, 3, QByteArray("42")} << 11 << 3 << "player/volume"
                               << QVariant(42.0);
    // Key id 9 is unknown to the lookup in loadedEntries(). The entry keeps its ids and its value
    // and only the key stays empty.
    QTest::newRow("key id without a key")
        << QVariantList {12, 9, QByteArray("true")} << 12 << 9 << "" << QVariant(true);
    QTest::newRow("NULL cells") << QVariantList {null, null, null} << -1 << -1 << "" << QVariant();
    // Missing cells count as NULL: the value id 13 is taken, the key id becomes -1 and the value
    // stays invalid.
    QTest::newRow("short row") << QVariantList {13} << 13 << -1 << "" << QVariant();
    QTest::newRow("empty row") << QVariantList {} << -1 << -1 << "" << QVariant();
}

void TestSettingValue::loadedEntries()
{
    QFETCH(QVariantList, cells);
    QFETCH(int, valueId);
    QFETCH(int, keyId);
    QFETCH(QString, key);
    QFETCH(QVariant, value);
    // Stands in for the table of keys: only id 3 has a text, and every other id, -1 included,
    // gives an empty one.
    const auto keyText = [](int id) { return id == 3 ? QStringLiteral("player/volume") : QString(); };
    const Qorm::SettingEntry entry = Qorm::settingEntryFromRow(cells.toVector(), keyText);
    QCOMPARE(entry.valueId, valueId);
    QCOMPARE(entry.keyId, keyId);
    QCOMPARE(entry.key, key);
    QCOMPARE(entry.value, value);
}

void TestSettingValue::keysBelowPath_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QStringList>("expected");
    // Four stored keys start with "ab", but just two are listed. "abc/d" lacks the slash after the
    // path, and "ab" is the path itself. The tails are relative, so "ab/d/e" becomes "d/e".
    QTest::newRow("a group") << "ab" << QStringList {"c", "d/e"};
    // An empty path lists whole keys in the order of the entries, including "ab", which is left
    // out when it is the path asked for.
    QTest::newRow("everything") << "" << QStringList {"ab/c", "abc/d", "ab", "ab/d/e"};
    QTest::newRow("a key, not a group") << "ab/c" << QStringList {};
    QTest::newRow("nothing there") << "none" << QStringList {};
}

void TestSettingValue::keysBelowPath()
{
    QFETCH(QString, path);
    QFETCH(QStringList, expected);
    QList<Qorm::SettingEntry> entries;
    for (const char *key : {"ab/c", "abc/d", "ab", "ab/gone", "ab/d/e"}) {
        Qorm::SettingEntry entry;
        entry.key = QLatin1String(key);
        // A removed entry is still in the list, but its key must not show up below any path.
        entry.removed = entry.key == QLatin1String("ab/gone");
        entries << entry;
    }
    QStringList tails;
    for (const Settings::Key &key : Qorm::keysBelow(entries, path))
        tails << key.toString();
    QCOMPARE(tails, expected);
}

// Gives the test a QCoreApplication, so the colour, font and key sequence rows run without a
// display.
QTEST_GUILESS_MAIN(TestSettingValue)
#include "tst_setting_value.moc"
