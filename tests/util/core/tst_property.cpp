/*
 * Tests readers that pull typed values out of a string-keyed QVariant map. The conversion tests
 * preset the output variable, call a reader, then check the returned bool, the output and usually
 * a callback count together. A successful read returns true, overwrites the output and fires the
 * callback once; a failed read returns false and leaves output and count alone. An absent key
 * differs, because its result depends on the required flag. Maps come from JSON text or, where a
 * test needs a value JSON cannot express, are filled by hand.
 */
#include "util/core/Property.h"
#include "util/core/PropertyColor.h"

#include "MessageCapture.h"

#include <QColor>
#include <QDateTime>
#include <QJsonDocument>
#include <QUuid>
#include <QtTest>

namespace {

// Malformed JSON, or a top level that is not an object, gives an empty map and no error, so a typo
// in a test literal shows up as an absent key.
Property::Map mapFromJson(const char *json)
{
    return QJsonDocument::fromJson(json).toVariant().toMap();
}

// Counts how often a reader reported a field as set.
struct CallCounter
{
    int calls = 0;
    // The returned functor holds a pointer to this counter, so the counter must outlive it and
    // stay in place. Functors from repeated calls add to the same count.
    Property::Callback callback()
    {
        return [this] { ++calls; };
    }
};

} // namespace

class TestProperty : public QObject
{
    Q_OBJECT

private slots:
    // QtTest runs the private slots in declaration order. A slot ending in _data is not a test
    // itself: it fills the table that its namesake then runs through once per row.
    void hasValue();
    void removeValue();
    void absentKey_data();
    void absentKey();
    void jsonNullFailsWithMessage();
    void invalidValueFailsWithMessage();
    void intConversion_data();
    void intConversion();
    void uintAndFloat();
    void text_data();
    void text();
    void textList_data();
    void textList();
    void uuid_data();
    void uuid();
    void dateTime();
    void colour_data();
    void colour();
    void emptyCallbackIsAllowed();
};

void TestProperty::hasValue()
{
    const QVariant map = QVariant(mapFromJson(R"({"a": 1, "n": null})"));
    QVERIFY(Property::hasValue("a", map));
    // Presence is what counts: a key holding null is still found.
    QVERIFY(Property::hasValue("n", map));
    QVERIFY(!Property::hasValue("b", map));
    QVERIFY(!Property::hasValue("a", QVariant(QVariantList {"a"})));
    QVERIFY(!Property::hasValue("a", QVariant(QStringLiteral("a"))));
    QVERIFY(!Property::hasValue("a", QVariant()));
    // A hash with the same key is refused too, so the container must really be a QVariantMap.
    QVariantHash hash;
    hash.insert("a", 1);
    QVERIFY(!Property::hasValue("a", QVariant(hash)));
}

void TestProperty::removeValue()
{
    QVariant map = QVariant(mapFromJson(R"({"a": 1, "b": 2})"));
    Property::removeValue("a", map);
    // The edit happens in place, and the variant must still hold a map afterwards, not some
    // converted type.
    QCOMPARE(map.userType(), int(QMetaType::QVariantMap));
    QCOMPARE(map.toMap().keys(), QStringList {"b"});
    Property::removeValue("missing", map);
    QCOMPARE(map.toMap().keys(), QStringList {"b"});

    QVariant text(QStringLiteral("a"));
    Property::removeValue("a", text);
    QCOMPARE(text, QVariant(QStringLiteral("a")));

    // An invalid variant must stay invalid and not turn into an empty map.
    QVariant invalid;
    Property::removeValue("a", invalid);
    QVERIFY(!invalid.isValid());
}

void TestProperty::absentKey_data()
{
    QTest::addColumn<bool>("required");
    QTest::newRow("optional") << false;
    QTest::newRow("required") << true;
}

void TestProperty::absentKey()
{
    QFETCH(bool, required);
    const Property::Map map = mapFromJson(R"({"other": 5})");
    CallCounter counter;
    MessageCapture capture;

    int number = 17;
    // For an optional key, true means "no error", not "value written". The callback is what tells
    // the two apart: here the result is true while number stays 17 and the count stays 0.
    QCOMPARE(Property::convertValueToInt(map, "key", number, required, counter.callback()), !required);
    QCOMPARE(number, 17);
    QString text = "kept";
    QCOMPARE(Property::convertValueToQString(map, "key", text, required, counter.callback()), !required);
    QCOMPARE(text, QStringLiteral("kept"));
    QColor colour(Qt::red);
    QCOMPARE(Property::convertValueToQColor(map, "key", colour, required, counter.callback()), !required);
    QCOMPARE(colour, QColor(Qt::red));

    QCOMPARE(counter.calls, 0);
    // The capture spans all three readers, so none of them may log about an absent key, not even a
    // required one.
    QVERIFY(capture.messages().isEmpty());
}

// A key that is present but null is an error even when the key is optional, unlike an absent one,
// so both settings of required expect false.
void TestProperty::jsonNullFailsWithMessage()
{
    const Property::Map map = mapFromJson(R"({"key": null})");
    CallCounter counter;
    for (bool required : {false, true}) {
        int number = 3;
        // ignoreMessage also acts as a check, since QtTest fails the test if the message does not
        // arrive. It must precede the call and covers one message, hence the repeat for the second
        // reader.
        QTest::ignoreMessage(QtDebugMsg, "Could not convert type std::nullptr_t");
        QVERIFY(!Property::convertValueToInt(map, "key", number, required, counter.callback()));
        QCOMPARE(number, 3);

        QString text = "kept";
        QTest::ignoreMessage(QtDebugMsg, "Could not convert type std::nullptr_t");
        QVERIFY(!Property::convertValueToQString(map, "key", text, required, counter.callback()));
        QCOMPARE(text, QStringLiteral("kept"));
    }
    QCOMPARE(counter.calls, 0);
}

void TestProperty::invalidValueFailsWithMessage()
{
    Property::Map map;
    map.insert("key", QVariant());
    CallCounter counter;
    float value = 2.f;
    // An invalid QVariant has no type name, so the expected text ends right after the space.
    // Trimming that space would break the match.
    QTest::ignoreMessage(QtDebugMsg, "Could not convert type ");
    QVERIFY(!Property::convertValueToFloat(map, "key", value, false, counter.callback()));
    QCOMPARE(value, 2.f);
    QCOMPARE(counter.calls, 0);
}

void TestProperty::intConversion_data()
{
    QTest::addColumn<QByteArray>("json");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<int>("expected");

    QTest::newRow("number") << QByteArray(R"({"key": 42})") << true << 42;
    QTest::newRow("negative") << QByteArray(R"({"key": -7})") << true << -7;
    QTest::newRow("numeric text") << QByteArray(R"({"key": "12"})") << true << 12;
    // Failing rows expect 99, the value intConversion() presets, which proves that the output was
    // not touched.
    QTest::newRow("letters") << QByteArray(R"({"key": "abc"})") << false << 99;
    QTest::newRow("object") << QByteArray(R"({"key": {"a": 1}})") << false << 99;
}

void TestProperty::intConversion()
{
    QFETCH(QByteArray, json);
    QFETCH(bool, ok);
    QFETCH(int, expected);

    CallCounter counter;
    MessageCapture capture;
    int number = 99;
    QCOMPARE(Property::convertValueToInt(mapFromJson(json), "key", number, true, counter.callback()), ok);
    QCOMPARE(number, expected);
    QCOMPARE(counter.calls, ok ? 1 : 0);
    // Text or objects that do not convert fail silently; the log message seen for null values is
    // not expected here.
    QVERIFY(capture.messages().isEmpty());
}

void TestProperty::uintAndFloat()
{
    // 4000000000 lies above the int maximum of 2147483647 but below the unsigned one of
    // 4294967295, so a reader that went through int would be caught.
    const Property::Map map = mapFromJson(R"({"u": 4000000000, "f": 1.5, "t": "x"})");
    CallCounter counter;

    unsigned int u = 1;
    QVERIFY(Property::convertValueToUInt(map, "u", u, true, counter.callback()));
    QCOMPARE(u, 4000000000u);
    // The value from the successful read now serves as the preset for the failing one.
    QVERIFY(!Property::convertValueToUInt(map, "t", u, true, counter.callback()));
    QCOMPARE(u, 4000000000u);

    float f = 0.f;
    QVERIFY(Property::convertValueToFloat(map, "f", f, true, counter.callback()));
    QCOMPARE(f, 1.5f);
    QVERIFY(!Property::convertValueToFloat(map, "t", f, true, counter.callback()));
    QCOMPARE(f, 1.5f);

    QCOMPARE(counter.calls, 2);
}

void TestProperty::text_data()
{
    QTest::addColumn<QByteArray>("json");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<QString>("expected");

    QTest::newRow("text") << QByteArray(R"({"key": "hello"})") << true << "hello";
    // Empty text is a real value: it replaces the preset and fires the callback.
    QTest::newRow("empty text") << QByteArray(R"({"key": ""})") << true << "";
    QTest::newRow("number") << QByteArray(R"({"key": 5})") << true << "5";
    QTest::newRow("array") << QByteArray(R"({"key": ["a"]})") << false << "kept";
    QTest::newRow("object") << QByteArray(R"({"key": {}})") << false << "kept";
}

void TestProperty::text()
{
    QFETCH(QByteArray, json);
    QFETCH(bool, ok);
    QFETCH(QString, expected);

    CallCounter counter;
    QString text = "kept";
    // The key is present in every row, so a false result comes from the conversion and not from
    // the required flag.
    QCOMPARE(Property::convertValueToQString(mapFromJson(json), "key", text, false, counter.callback()), ok);
    QCOMPARE(text, expected);
    QCOMPARE(counter.calls, ok ? 1 : 0);
}

void TestProperty::textList_data()
{
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<QStringList>("expected");

    const QStringList kept {"kept"};
    QTest::newRow("array") << QVariant(QVariantList {"a", "b"}) << true << QStringList {"a", "b"};
    // An empty array counts as a failure and does not clear the list.
    QTest::newRow("empty array") << QVariant(QVariantList {}) << false << kept;
    QTest::newRow("single text") << QVariant("one") << true << QStringList {"one"};
    // A list of nothing but null texts is refused, while one other entry is enough to accept the
    // whole list. The null entry then stays in the result, so positions are preserved.
    QTest::newRow("only null texts") << QVariant(QStringList {QString(), QString()}) << false << kept;
    QTest::newRow("one usable text") << QVariant(QStringList {QString(), "x"}) << true << QStringList {QString(), "x"};
}

void TestProperty::textList()
{
    QFETCH(QVariant, value);
    QFETCH(bool, ok);
    QFETCH(QStringList, expected);

    Property::Map map;
    map.insert("key", value);
    CallCounter counter;
    QStringList list {"kept"};
    QCOMPARE(Property::convertValueToQStringList(map, "key", list, true, counter.callback()), ok);
    QCOMPARE(list, expected);
    QCOMPARE(counter.calls, ok ? 1 : 0);
}

void TestProperty::uuid_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("ok");

    QTest::newRow("braces") << "{12345678-1234-1234-1234-123456789abc}" << true;
    QTest::newRow("no braces") << "12345678-1234-1234-1234-123456789abc" << true;
    // This text is well formed, yet the null uuid is refused. QUuid also yields null for text it
    // cannot parse, so the two cases end alike.
    QTest::newRow("null uuid") << "00000000-0000-0000-0000-000000000000" << false;
    QTest::newRow("garbage") << "not a uuid" << false;
}

void TestProperty::uuid()
{
    QFETCH(QString, text);
    QFETCH(bool, ok);

    Property::Map map;
    map.insert("key", text);
    // The preset is not null, so a failed read that stored a null uuid would be noticed.
    const QUuid preset = QUuid::fromString(QStringLiteral("{aaaaaaaa-bbbb-cccc-dddd-eeeeeeeeeeee}"));
    QUuid uuid = preset;
    CallCounter counter;
    QCOMPARE(Property::convertValueToQUuid(map, "key", uuid, true, counter.callback()), ok);
    QCOMPARE(uuid, ok ? QUuid(text) : preset);
    QCOMPARE(counter.calls, ok ? 1 : 0);
}

void TestProperty::dateTime()
{
    const Property::Map map = mapFromJson(R"({"iso": "2021-03-04T10:20:30Z", "other": "04/03/2021 10:20"})");
    const QDateTime preset(QDate(2000, 1, 1), QTime(0, 0), Qt::UTC);
    QDateTime value = preset;
    CallCounter counter;

    // The failing read goes first, while value still holds the preset; the single callback counted
    // at the end then belongs to the ISO text.
    QVERIFY(!Property::convertValueToQDateTime(map, "other", value, true, counter.callback()));
    QCOMPARE(value, preset);
    QVERIFY(Property::convertValueToQDateTime(map, "iso", value, true, counter.callback()));
    QCOMPARE(value, QDateTime(QDate(2021, 3, 4), QTime(10, 20, 30), Qt::UTC));
    QCOMPARE(counter.calls, 1);
}

void TestProperty::colour_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<QColor>("expected");

    // The hex pairs map to red, green and blue: ff is 255, 80 is 128 and 00 is 0.
    QTest::newRow("hex") << "#ff8000" << true << QColor(255, 128, 0);
    QTest::newRow("svg name") << "steelblue" << true << QColor(70, 130, 180);
    QTest::newRow("unknown name") << "notacolour" << false << QColor(Qt::green);
}

void TestProperty::colour()
{
    QFETCH(QString, text);
    QFETCH(bool, ok);
    QFETCH(QColor, expected);

    Property::Map map;
    map.insert("key", text);
    QColor colour(Qt::green);
    CallCounter counter;
    QCOMPARE(Property::convertValueToQColor(map, "key", colour, true, counter.callback()), ok);
    QCOMPARE(colour, expected);
    QCOMPARE(counter.calls, ok ? 1 : 0);
}

void TestProperty::emptyCallbackIsAllowed()
{
    const Property::Map map = mapFromJson(R"({"key": 8})");
    int number = 0;
    // Leaving the callback out and passing an empty one must both work, so a reader has to cope
    // with having nothing to call.
    QVERIFY(Property::convertValueToInt(map, "key", number, true));
    QCOMPARE(number, 8);
    QVERIFY(Property::convertValueToInt(map, "key", number, true, Property::Callback()));
}

// No GUI application is needed, as QColor is a plain value type. The moc include below is required
// because the Q_OBJECT class is defined in a source file.
QTEST_GUILESS_MAIN(TestProperty)
#include "tst_property.moc"
