/*
 * Checks tokens that each produce a piece of text, and the list that joins those pieces. One table
 * of tokens and their JSON drives the writing test and is reused for the round trip; a second
 * table covers incomplete or odd input. The remaining tests look at how value() gets its text from
 * a counter, the clock, a fixed format or a stored value. Where warnings matter, they are captured
 * and compared or counted.
 */
#include "records/naming/StringToken.h"

#include "MessageCapture.h"

#include <QDate>
#include <QtTest>

// Lets a token travel in a QVariant, which the "token" data column and QFETCH depend on.
Q_DECLARE_METATYPE(StringToken)

class TestStringToken : public QObject
{
    Q_OBJECT

private slots:
    void writes_data();
    void writes();
    void reads_data();
    void reads();
    void roundTrip_data();
    void roundTrip();
    void counter();
    void timeToken();
    void fixedTextIgnoresTheStoredValue();
    void allowedValuesWarn();
    void customMetadata_data();
    void customMetadata();
    void equality();
    void listTextAndValues();
    void listReadsEveryElement();
};

void TestStringToken::writes_data()
{
    QTest::addColumn<StringToken>("token");
    QTest::addColumn<QVariantMap>("json");
    // An invalid token writes its type and nothing more.
    QTest::newRow("default") << StringToken() << QVariantMap {{"type", "invalid"}};
    QTest::newRow("free text") << StringToken::freeText("cam")
                               << QVariantMap {{"type", "free_text"}, {"default_value", "cam"}};
    QTest::newRow("fixed text") << StringToken::fixedText("_") << QVariantMap {{"type", "fixed_text"}, {"format", "_"}};
    // Default "B" and current value "A" differ on purpose, so swapped keys would show. The "value"
    // key appears in this row because setValue() was called.
    StringToken list = StringToken::allowedValues({"A", "B"}, "B");
    list.setValue("A");
    QTest::newRow("list") << list
                          << QVariantMap {{"type", "list"}, {"values", QStringList {"A", "B"}}, {"default_value", "B"},
                                 {"value", "A"}};
    // The default is passed as the number 7 but written as the text "7".
    QTest::newRow("number") << StringToken::number(1, 99, 2,
        7) << QVariantMap {{"type", "number"}, {"minimum", 1}, {"maximum", 99}, {"padding", 2}, {"default_value", "7"}};
    QTest::newRow("time") << StringToken::time("yyyyMMdd") << QVariantMap {{"type", "time"}, {"format", "yyyyMMdd"}};
    QTest::newRow("metadata") << StringToken::metadata("SCENE")
                              << QVariantMap {{"type", "metadata"}, {"format", "SCENE"}};
    // The counter begins at the start value, so both keys hold 5.
    QTest::newRow("auto increment") << StringToken::autoIncrement(
        5, 3) << QVariantMap {{"type", "auto_increment"}, {"start", 5}, {"counter", 5}, {"padding", 3}};
    QTest::newRow("channel") << StringToken(StringToken::Channel, "channel_name", {}, {})
                             << QVariantMap {{"type", "channel"}, {"format", "channel_name"}};
    // 42 lies outside the known kinds. It is written as "invalid" and the format "x" is dropped.
    QTest::newRow("type out of range") << StringToken(StringToken::TokenType(42), "x", {}, {})
                                       << QVariantMap {{"type", "invalid"}};
}

void TestStringToken::writes()
{
    QFETCH(StringToken, token);
    QFETCH(QVariantMap, json);
    // Whole maps are compared, so an extra key fails the test just as a missing one does.
    QCOMPARE(token.toJSON().toMap(), json);
}

void TestStringToken::reads_data()
{
    QTest::addColumn<QVariantMap>("json");
    QTest::addColumn<int>("type");
    QTest::addColumn<QString>("format");
    QTest::addColumn<int>("minimum");
    QTest::addColumn<int>("maximum");
    QTest::addColumn<int>("padding");
    QTest::addColumn<QString>("defaultValue");
    QTest::addColumn<QString>("value");
    // "Fixed_Text" does not match "fixed_text", so the type falls back to 0, the invalid kind, and
    // the format is not taken. The default and the stored value are still read.
    QTest::newRow("type case matters") << QVariantMap {{"type", "Fixed_Text"}, {"format", "x"}, {"default_value", "d"},
        {"value", "v"}} << 0 << QString()
                                       << 0 << 9999 << 0 << "d"
                                       << "v";
    // For a number token a missing or unreadable limit becomes 0. The 9999 seen in the other rows
    // is the maximum of tokens that have no range in their JSON.
    QTest::newRow("number with minimum only")
        << QVariantMap {{"type", "number"}, {"minimum", 1}} << 4 << QString() << 1 << 0 << 0 << QString() << QString();
    QTest::newRow("number not a number") << QVariantMap {{"type", "number"}, {"maximum", "lots"}} << 4 << QString() << 0
                                         << 0 << 0 << QString() << QString();
    QTest::newRow("missing type") << QVariantMap {{"format", "x"}} << 0 << QString() << 0 << 9999 << 0 << QString()
                                  << QString();
    QTest::newRow("fixed without format")
        << QVariantMap {{"type", "fixed_text"}} << 2 << QString() << 0 << 9999 << 0 << QString() << QString();
}

void TestStringToken::reads()
{
    QFETCH(QVariantMap, json);
    StringToken token;
    QVERIFY(token.fromJSON(json));
    QTEST(int(token.insertType()), "type");
    QTEST(token.format(), "format");
    QTEST(token.minimum(), "minimum");
    QTEST(token.maximum(), "maximum");
    QTEST(token.padding(), "padding");
    QTEST(token.defaultValue(), "defaultValue");
    // The row named here is the one whose JSON has a "value" key; in the others the value must
    // come out empty.
    QCOMPARE(token.value().isEmpty(), QTest::currentDataTag() != QByteArray("type case matters"));
}

void TestStringToken::roundTrip_data()
{
    // Sharing the rows means that a kind added to the writing table gets a round trip as well.
    writes_data();
}

void TestStringToken::roundTrip()
{
    QFETCH(StringToken, token);
    StringToken read;
    read.fromJSON(token.toJSON());
    // The range test relies on the order of the enum: the kinds that survive a round trip lie
    // between FreeText and Channel. The default token and type 42 fall outside and must come back
    // as Invalid.
    if (token.insertType() >= StringToken::FreeText && token.insertType() <= StringToken::Channel)
        QCOMPARE(read, token);
    else
        QCOMPARE(read.insertType(), StringToken::Invalid);
    // The user format has no key in the JSON, so after reading it equals the format.
    QCOMPARE(read.userFormat(), read.format());
}

void TestStringToken::counter()
{
    const StringToken token = StringToken::autoIncrement(5, 3);
    QCOMPARE(token.value(), QStringLiteral("005"));
    // The counter can be moved on a const token. Here it goes 5, 6, 5, 6 and then back to its
    // start, 5.
    token.incrementCounter();
    QCOMPARE(token.value(), QStringLiteral("006"));
    QCOMPARE(token.decrementCounter(), 5);
    token.incrementCounter();
    token.resetAutoIncrementCounter();
    QCOMPARE(token.value(), QStringLiteral("005"));
    // A padding of 0 adds no zeros.
    QCOMPARE(StringToken::autoIncrement(5, 0).value(), QStringLiteral("5"));
    StringToken wide;
    // Padding is a minimum width: 1234 with padding 3 is not cut. The counter is read on its own,
    // and a missing start is 0.
    wide.fromJSON(QVariantMap {{"type", "auto_increment"}, {"counter", 1234}, {"padding", 3}});
    QCOMPARE(wide.value(), QStringLiteral("1234"));
    QCOMPARE(wide.start(), 0);
}

void TestStringToken::timeToken()
{
    StringToken token = StringToken::time(QStringLiteral("yyyy"));
    // The year is taken before and after the call, so a run that crosses New Year still passes.
    const int before = QDate::currentDate().year();
    const int year = token.value().toInt();
    const int after = QDate::currentDate().year();
    QVERIFY(year == before || year == after);
    // A stored value takes the place of the clock.
    token.setValue(QStringLiteral("stored"));
    QCOMPARE(token.value(), QStringLiteral("stored"));
    QCOMPARE(StringToken::time(QString()).value(), QString());
}

void TestStringToken::fixedTextIgnoresTheStoredValue()
{
    StringToken token = StringToken::fixedText(QStringLiteral("A"));
    // value() returns the format of a fixed text token whatever is stored.
    token.setValue(QStringLiteral("other"));
    QCOMPARE(token.value(), QStringLiteral("A"));
    // The stored value is still written and read.
    QCOMPARE(token.toJSON().toMap().value("value").toString(), QStringLiteral("other"));
}

void TestStringToken::allowedValuesWarn()
{
    StringToken token = StringToken::allowedValues({"A", "B"}, "A");
    MessageCapture capture;
    token.setValue(QStringLiteral("B"));
    QVERIFY(capture.warnings().isEmpty());
    // A text outside the allowed list is stored all the same; the setter just warns. The
    // comparison is case sensitive, so "a" warns although "A" is allowed.
    token.setValue(QStringLiteral("C"));
    QCOMPARE(token.value(), QStringLiteral("C"));
    token.setValue(QStringLiteral("a"));
    token.setDefaultValue(QStringLiteral("Z"));
    // The messages must match word for word and in call order. Setting "B" added none.
    QCOMPARE(capture.warnings(),
        QStringList({"StringToken::setValue \"C\" is not one of the allowed values (\"A\", \"B\")",
            "StringToken::setValue \"a\" is not one of the allowed values (\"A\", \"B\")",
            "StringToken::setDefaultValue \"Z\" is not one of the allowed values (\"A\", \"B\")"}));
    QCOMPARE(token.defaultValue(), QStringLiteral("Z"));
    // Other kinds take any text without a word.
    StringToken free = StringToken::freeText(QString());
    free.setValue(QStringLiteral("anything"));
    // Still the three warnings from above, so the free text token added none.
    QCOMPARE(capture.warnings().size(), 3);
}

void TestStringToken::customMetadata_data()
{
    QTest::addColumn<QString>("field");
    QTest::addColumn<bool>("custom");
    QTest::newRow("built-in") << "SCENE" << false;
    // Built-in fields are matched by exact case: "SCENE" is built in, while "scene" counts as
    // custom. An empty field is not custom.
    QTest::newRow("built-in case differs") << "scene" << true;
    QTest::newRow("custom") << "cf_director" << true;
    QTest::newRow("empty") << "" << false;
}

void TestStringToken::customMetadata()
{
    QFETCH(QString, field);
    QFETCH(bool, custom);
    MessageCapture capture;
    QCOMPARE(StringToken::metadata(field).isCustomMetadata(), custom);
    StringToken read;
    // A token read from JSON must give the same answer as one made by the factory method.
    read.fromJSON(QVariantMap {{"type", "metadata"}, {"format", field}});
    QCOMPARE(read.isCustomMetadata(), custom);
    QVERIFY(capture.warnings().isEmpty()); // tokens look fields up quietly
    // Only metadata tokens are custom.
    QVERIFY(!StringToken(StringToken::Channel, field, {}, {}).isCustomMetadata());
}

void TestStringToken::equality()
{
    StringToken a = StringToken::fixedText(QStringLiteral("x"));
    StringToken b = a;
    // The user format is left out of equality, while the stored value is part of it.
    b.setUserFormat(QStringLiteral("other"));
    QCOMPARE(a, b);
    b.setValue(QStringLiteral("v"));
    QVERIFY(a != b);
    const StringToken counter = StringToken::autoIncrement(1, 2);
    // Copies have separate counters, so moving one makes the two tokens differ.
    StringToken moved = counter;
    moved.incrementCounter();
    QVERIFY(moved != counter);
    // The order of the allowed values counts too.
    QVERIFY(StringToken::allowedValues({"A", "B"}, {}) != StringToken::allowedValues({"B", "A"}, {}));
}

void TestStringToken::listTextAndValues()
{
    StringTokenList list;
    QCOMPARE(list.text(), QString());
    StringToken counter;
    // Reading the counter from JSON lets it stand at 7 while the start is 0. With padding 2 it
    // gives "07", and joining the three pieces without a separator gives "A07_B".
    counter.fromJSON(QVariantMap {{"type", "auto_increment"}, {"counter", 7}, {"padding", 2}});
    list << StringToken::fixedText(QStringLiteral("A")) << counter << StringToken::fixedText(QStringLiteral("_B"));
    QCOMPARE(list.text(), QStringLiteral("A07_B"));
    QCOMPARE(list.values(), (QStringList {"A", "07", "_B"}));
    StringTokenList read;
    read.fromJSON(list.toJSON());
    QCOMPARE(read.text(), QStringLiteral("A07_B"));
    // Comparing the JSON again catches fields that the joined text does not show, such as the
    // start or the padding.
    QCOMPARE(read.toJSON(), list.toJSON());
}

void TestStringToken::listReadsEveryElement()
{
    StringTokenList list {StringToken::fixedText(QStringLiteral("old"))};
    // An element that is not a map still takes a place: 5 turns into a default token, so positions
    // match the input. The old content is replaced, and input that is not a list leaves the list
    // empty.
    list.fromJSON(QVariantList {QVariantMap {{"type", "free_text"}, {"value", "x"}}, QVariant(5), QVariantMap {}});
    QCOMPARE(list.size(), 3);
    QCOMPARE(list.at(0).value(), QStringLiteral("x"));
    QCOMPARE(list.at(1), StringToken());
    list.fromJSON(QVariant(QStringLiteral("not a list")));
    QVERIFY(list.isEmpty());
}

QTEST_GUILESS_MAIN(TestStringToken)
#include "tst_stringtoken.moc"
