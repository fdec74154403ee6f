/*
 * Checks the JSON helper functions against tables of inputs and exact expected results: writing,
 * reading, refusing repeated keys, checking variant types, and masking secrets in text meant for
 * the log. Qt Test calls a _data slot first and then the test slot of the same name once per row,
 * where QFETCH picks up the row's columns by name. Tests that expect or rule out a warning create
 * a MessageCapture before they call the helper, then read the messages from it. No test leaves
 * state behind for another, so each can be run alone.
 */
#include "MessageCapture.h"

#include "util/json/JSON.h"

#include <QDateTime>
#include <QtTest>

// Qt Test finds the tests through the meta-object, so a test has to be a private slot. A _data
// slot is tied to its test by name alone: rename one without the other and the test gets no rows,
// which makes its QFETCH calls stop the run.
class TestJSON : public QObject
{
    Q_OBJECT

private slots:
    void variantToJSON_data();
    void variantToJSON();
    void prettyPrint_data();
    void prettyPrint();
    void jsonToVariant_data();
    void jsonToVariant();
    void jsonToVariantFromText();
    void parseErrorShowsTheInput_data();
    void parseErrorShowsTheInput();
    void parseErrorMasksSecrets();
    void parseErrorOfLongTextIsCut();
    void byteOrderMarkKept();
    void repeatsKey_data();
    void repeatsKey();
    void repeatedKeysAreRefused_data();
    void repeatedKeysAreRefused();
    void roundTrip();
    void checkVariantTypes_data();
    void checkVariantTypes();
    void checkStopsAtFirstFailure();
    void checkMasksSecretValues();
    void maskSecrets_data();
    void maskSecrets();
    void maskingStaysLinear_data();
    void maskingStaysLinear();
    void logFormsAreCut_data();
    void logFormsAreCut();
    void valueForLog_data();
    void valueForLog();
};

namespace {

// A double holds every whole number up to 2^53 = 9007199254740992 exactly, and 2^53 + 1 is the
// first it cannot hold. The rows of checkVariantTypes sit on this limit and one past it. The
// 64-bit literal matters: a 32-bit int cannot be shifted by 53.
const qint64 twoTo53 = Q_INT64_C(1) << 53;

} // namespace

// The expected texts are compact, without blanks or a final line break, and map keys appear in the
// sorted order of QVariantMap. A change of spacing in the writer fails these rows even if the JSON
// stays equivalent.
void TestJSON::variantToJSON_data()
{
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<QByteArray>("json");

    QTest::newRow("invalid") << QVariant() << QByteArray("null");
    QTest::newRow("integer") << QVariant(5) << QByteArray("5");
    QTest::newRow("negative double") << QVariant(-1.5) << QByteArray("-1.5");
    QTest::newRow("boolean") << QVariant(true) << QByteArray("true");
    QTest::newRow("string") << QVariant(QStringLiteral("abc")) << QByteArray("\"abc\"");
    QTest::newRow("string with quote") << QVariant(QStringLiteral("a\"b")) << QByteArray(R"("a\"b")");
    // A null QString is still a string and is written as two quotes; only the invalid variant
    // above becomes null.
    QTest::newRow("empty string") << QVariant(QString()) << QByteArray("\"\"");
    QTest::newRow("map") << QVariant(QVariantMap {{"key", 1}}) << QByteArray(R"({"key":1})");
    QTest::newRow("nested map") << QVariant(QVariantMap {{"a", QVariantList {1, "x"}}, {"b", QVariantMap()}})
                                << QByteArray(R"({"a":[1,"x"],"b":{}})");
    QTest::newRow("list") << QVariant(QVariantList {1, true, QString("s")}) << QByteArray(R"([1,true,"s"])");
    QTest::newRow("empty list") << QVariant(QVariantList()) << QByteArray("[]");
    QTest::newRow("string list") << QVariant(QStringList {"a", "b"}) << QByteArray(R"(["a","b"])");
    // The writer takes a QVariantHash, whereas checkVariantTypes refuses that type, as its own
    // "hash" row shows. The two functions do not accept the same set of values.
    QTest::newRow("hash as one value") << QVariant(QVariantHash {{"h", 2}}) << QByteArray(R"({"h":2})");
}

void TestJSON::variantToJSON()
{
    QFETCH(QVariant, value);
    QFETCH(QByteArray, json);
    QCOMPARE(JSON::VariantToJSON(value), json);
}

// The indented form uses four blanks per level and ends in a line break, also for a bare number: 5
// gives "5" and a line break. The invalid value is the exception, with "null" and no line break.
void TestJSON::prettyPrint_data()
{
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<QString>("text");

    QTest::newRow("invalid") << QVariant() << QString("null");
    QTest::newRow("integer") << QVariant(5) << QString("5\n");
    QTest::newRow("string") << QVariant(QStringLiteral("abc")) << QString("\"abc\"\n");
    QTest::newRow("map") << QVariant(QVariantMap {{"key", 1}}) << QString("{\n    \"key\": 1\n}\n");
    QTest::newRow("list") << QVariant(QVariantList {1, 2}) << QString("[\n    1,\n    2\n]\n");
}

void TestJSON::prettyPrint()
{
    QFETCH(QVariant, value);
    QFETCH(QString, text);
    QCOMPARE(JSON::prettyPrint(value), text);
}

// Numbers are expected as doubles (42.0, not 42), also inside maps and lists. Bare values are
// accepted at the top level as well as objects and arrays.
void TestJSON::jsonToVariant_data()
{
    QTest::addColumn<QByteArray>("json");
    QTest::addColumn<QVariant>("value");

    QTest::newRow("number") << QByteArray("42") << QVariant(42.0);
    QTest::newRow("quoted word") << QByteArray("\"word\"") << QVariant(QStringLiteral("word"));
    QTest::newRow("true") << QByteArray("true") << QVariant(true);
    QTest::newRow("false") << QByteArray("false") << QVariant(false);
    // Text that is empty or holds only blanks gives an invalid variant, the same result as a parse
    // error. The difference is that no warning is logged here, which the test checks for each row.
    QTest::newRow("empty text") << QByteArray() << QVariant();
    QTest::newRow("white space only") << QByteArray("  ") << QVariant();
    QTest::newRow("object") << QByteArray(R"({"a":1,"b":[true]})")
                            << QVariant(QVariantMap {{"a", 1.0}, {"b", QVariantList {true}}});
    QTest::newRow("object after a space") << QByteArray(R"( {"a":"x"})") << QVariant(QVariantMap {{"a", "x"}});
    QTest::newRow("array") << QByteArray("[1,\"two\"]") << QVariant(QVariantList {1.0, "two"});
    QTest::newRow("empty array") << QByteArray("[]") << QVariant(QVariantList());
}

void TestJSON::jsonToVariant()
{
    QFETCH(QByteArray, json);
    QFETCH(QVariant, value);
    MessageCapture capture;
    const QVariant parsed = JSON::JSONToVariant(json);
    QCOMPARE(parsed, value);
    // Validity is compared on its own, so that telling "nothing was read" from a value that was
    // read does not rest on how QVariant equality treats the two.
    QCOMPARE(parsed.isValid(), value.isValid());
    QVERIFY2(capture.warnings().isEmpty(), qPrintable(capture.warnings().join('\n')));
}

// Covers the call with a QString in place of bytes. The name holds a letter outside ASCII, so a
// conversion on the way in that kept only ASCII or Latin-1 would show up as a different value.
void TestJSON::jsonToVariantFromText()
{
    QCOMPARE(JSON::JSONToVariant(QStringLiteral("{\"name\":\"Zoë\"}")), QVariant(QVariantMap {{"name", "Zoë"}}));
}

void TestJSON::parseErrorShowsTheInput_data()
{
    QTest::addColumn<QByteArray>("json");

    QTest::newRow("object without closing brace") << QByteArray(R"({"a":1)");
    QTest::newRow("array cut short") << QByteArray("[1,");
    QTest::newRow("bare word") << QByteArray("abc");
    QTest::newRow("two values") << QByteArray("1 2");
}

// A failed read has to give an invalid variant and exactly one warning that quotes the input. For
// the text [1, the last check rules out [[1, in the message: the reader's own bracket must not
// leak into what the user sees.
void TestJSON::parseErrorShowsTheInput()
{
    QFETCH(QByteArray, json);
    MessageCapture capture;
    QVERIFY(!JSON::JSONToVariant(json).isValid());
    const QStringList warnings = capture.warnings();
    QCOMPARE(warnings.size(), 1);
    QVERIFY(warnings.first().startsWith("JSON - parse error:"));
    QVERIFY2(warnings.first().contains(QString::fromUtf8(json)), qPrintable(warnings.first()));
    // The brackets wrapped around a bare value are not shown.
    QVERIFY(!warnings.first().contains('[' + QString::fromUtf8(json)));
}

// The text lacks its closing brace, so it cannot be read and the warning must quote it. The user
// name has to stay legible while the password is gone, which shows that masking also works on text
// that is not valid JSON.
void TestJSON::parseErrorMasksSecrets()
{
    MessageCapture capture;
    QVERIFY(!JSON::JSONToVariant(QByteArray(R"({"user":"ann","password":"hunter2")")).isValid());
    QCOMPARE(capture.warnings().size(), 1);
    QVERIFY(capture.warnings().first().contains("ann"));
    QVERIFY(!capture.warnings().first().contains("hunter2"));
}

void TestJSON::parseErrorOfLongTextIsCut()
{
    // The size is 6 + 3145728 + 7 = 3145741 bytes, the number expected in the message. Of the 1024
    // bytes that are shown, "<html>" takes 6, which leaves 1018 times x.
    const QByteArray body = "<html>" + QByteArray(3 * 1024 * 1024, 'x') + "</html>";
    MessageCapture capture;
    QVERIFY(!JSON::JSONToVariant(body).isValid());
    const QStringList warnings = capture.warnings();
    QCOMPARE(warnings.size(), 1);
    QVERIFY(warnings.first().startsWith("JSON - parse error:"));
    QVERIFY(warnings.first().contains("<html>" + QString(1018, 'x') + "... (3145741 bytes)"));
    // Bounds the whole message, so that the text is not repeated in full elsewhere in it. The 1024
    // bytes shown, the prefix and the size note fit below 1200.
    QVERIFY(warnings.first().size() < 1200);
}

// Qt's reader drops a raw byte-order mark inside a string: the writer escapes it, so that a
// text that starts with one reads back as it was written.
void TestJSON::byteOrderMarkKept()
{
    // One value starts with the mark and the other has it in the middle, so an escape applied only
    // at the start of a string would not be enough.
    const QVariantMap value {{QStringLiteral("key"), QString(QChar(0xfeff)) + QStringLiteral("Feddu")},
        {QStringLiteral("inside"), QStringLiteral("a") + QChar(0xfeff) + QStringLiteral("b")}};
    const QByteArray written = JSON::VariantToJSON(value);
    QVERIFY2(!written.contains("\xef\xbb\xbf"), written.constData());
    // Both readers are tried on the same bytes: readDocument goes through Qt's reader,
    // JSONToVariant does not. The escaped mark has to come back as the same character from each.
    QCOMPARE(JSON::readDocument(written).object().toVariantMap(), value);
    QCOMPARE(JSON::JSONToVariant(written).toMap(), value);
}

// A key counts as repeated only within one object. The scan therefore has to keep a separate set
// of keys per nesting level, and return to the outer set when an inner object ends, as in "after a
// nested object".
void TestJSON::repeatsKey_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<bool>("repeats");

    QTest::newRow("distinct keys") << QByteArray(R"({"a":1,"b":2,"c":{"a":3}})") << false;
    QTest::newRow("same key in sibling objects") << QByteArray(R"([{"a":1},{"a":2}])") << false;
    QTest::newRow("same key nested") << QByteArray(R"({"a":{"a":{"a":1}}})") << false;
    QTest::newRow("value equal to a key") << QByteArray(R"({"a":"a","b":"a"})") << false;
    QTest::newRow("keys differ in case") << QByteArray(R"({"id":1,"ID":2})") << false;
    QTest::newRow("bids twice") << QByteArray(R"({"bids":["x"],"bids":["y"]})") << true;
    QTest::newRow("scalars twice") << QByteArray(R"({"a":1,"a":2})") << true;
    QTest::newRow("after a nested object") << QByteArray(R"({"a":{"b":[1,{"c":2}]},"a":2})") << true;
    QTest::newRow("inside an array") << QByteArray(R"([1,[{"x":1,"y":{},"x":[]}]])") << true;
    QTest::newRow("deep inside") << QByteArray(R"({"a":[{"b":{"c":1,"d":2,"c":3}}]})") << true;
    QTest::newRow("escaped letter") << QByteArray(R"({"a":1,"\u0061":2})") << true;
    QTest::newRow("escaped upper-case hex") << QByteArray(R"({"\u00E9":1,"\u00e9":2})") << true;
    QTest::newRow("escape against UTF-8") << QByteArray("{\"\\u00e9\":1,\"\xC3\xA9\":2}") << true;
    QTest::newRow("surrogate pair against UTF-8")
        << QByteArray("{\"\\ud83d\\ude00\":1,\"\xF0\x9F\x98\x80\":2}") << true;
    QTest::newRow("escaped quote") << QByteArray(R"({"a\"":1,"a\"":2})") << true;
    QTest::newRow("escaped solidus") << QByteArray(R"({"a/b":1,"a\/b":2})") << true;
    QTest::newRow("control escapes") << QByteArray(R"({"\n\t":1,"\u000a\u0009":2})") << true;
    // A surrogate without its partner has no valid UTF-8 form. If both were turned into the same
    // replacement character they would look equal, so they have to be kept apart.
    QTest::newRow("different lone surrogates") << QByteArray(R"({"\ud800":1,"\udbff":2})") << false;
    // The length is passed because a QByteArray made from a plain literal ends at the first NUL;
    // this text has 17 bytes. The keys differ only after the NUL and still count as repeated,
    // because they have the same length and the same text before it.
    QTest::newRow("raw NUL, same length") << QByteArray("{\"x\0b\":1,\"x\0c\":2}", 17) << true;
    QTest::newRow("raw NUL, other length") << QByteArray("{\"a\0b\":1,\"a\":2}", 15) << false;
    QTest::newRow("escaped NUL, same length") << QByteArray(R"({"x\u0000b":1,"x\u0000c":2})") << true;
    QTest::newRow("raw NUL after different text") << QByteArray("{\"a\0\":1,\"b\0\":2}", 15) << false;
    // Brackets inside a string must not change the nesting. If the closing brace in the value
    // ended the object, the second "x" would seem to belong to another one and be missed.
    QTest::newRow("brackets inside strings") << QByteArray(R"({"x":"}{[","x":1})") << true;
    // The escaped quotes keep the value in one piece. A scan that ended the string at the first of
    // them would take the inner x for a second key.
    QTest::newRow("key-like text in a value") << QByteArray(R"({"x":"\",\"x\":1"})") << false;
    // The second "a" has no closing quote, so it is not a key yet and nothing is reported. The
    // scan must also stop at the end of the text.
    QTest::newRow("string never ends") << QByteArray(R"({"a":1,"a)") << false;
    QTest::newRow("not JSON") << QByteArray("a,a:b") << false;
    QTest::newRow("empty") << QByteArray() << false;
}

void TestJSON::repeatsKey()
{
    QFETCH(QByteArray, text);
    QFETCH(bool, repeats);
    QCOMPARE(JSON::repeatsKey(text), repeats);
}

// Qt's reader leaks memory on such documents (LeakSanitizer watches this test): they are
// refused before it sees them, wherever outside JSON is read.
void TestJSON::repeatedKeysAreRefused_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<bool>("repeatsAsRead"); // else repeated only as Qt's reader compares keys

    QTest::newRow("lists") << QByteArray(R"({"bids":["x"],"bids":["y"]})") << true;
    QTest::newRow("objects") << QByteArray(R"({"a":{"b":1},"a":{"c":2}})") << true;
    QTest::newRow("three times") << QByteArray(R"({"a":[1],"a":[2],"a":[3]})") << true;
    QTest::newRow("in a list") << QByteArray(R"([{"a":[1],"\u0061":[2]}])") << true;
    // Qt's reader takes these keys for one; JSONToVariant, which does not use it, for two.
    QTest::newRow("raw NUL inside keys") << QByteArray("{\"x\0b\":{\"q\":1},\"x\0c\":{\"r\":1}}", 29) << false;
    QTest::newRow("after blanks") << QByteArray(R"(  {"a":[1],"a":[2]})") << true;
    // Keys Qt's reader took for one though they differ in length after their NULs.
    QTest::newRow("raw NULs, keys of other lengths")
        << QByteArray("{\"r\0\0\0x\":{\"q\":1},\"r\0\0\0\0\0\0\0y\":{\"r\":1}}", 37) << false;
}

// Puts each text through JSONToVariant, readDocument and maskSecrets, which treat repeated keys
// differently: the first two refuse them, the last masks every pair and keeps them all.
void TestJSON::repeatedKeysAreRefused()
{
    QFETCH(QByteArray, text);
    QFETCH(bool, repeatsAsRead);
    MessageCapture capture;
    const QVariant read = JSON::JSONToVariant(text);
    if (repeatsAsRead) {
        QVERIFY(!read.isValid());
        QCOMPARE(capture.warnings().size(), 1);
        QVERIFY2(capture.warnings().first().startsWith("JSON - parse error: duplicate key"),
            qPrintable(capture.warnings().first()));
    } else {
        // Two entries prove that the keys stayed apart. Had they been merged, the map would hold
        // one entry and the first value would be lost without a warning.
        QCOMPARE(read.toMap().size(), 2);
        QVERIFY(capture.warnings().isEmpty());
    }

    QString errorText;
    QVERIFY(JSON::readDocument(text, &errorText).isNull());
    // A text with a raw NUL is refused for that reason even if its keys also repeat, so the NUL
    // check decides the message. The next line makes sure that a document with distinct keys is
    // still accepted.
    QCOMPARE(errorText, text.contains('\0') ? QStringLiteral("raw NUL byte") : QStringLiteral("duplicate key"));
    QVERIFY(!JSON::readDocument(R"({"a":[1],"b":[2]})", &errorText).isNull());

    // Masking for the log does not go through Qt's reader either; it masks pair by pair.
    const QByteArray secret = R"({"password":["x"],"password":["y"]})";
    QCOMPARE(JSON::maskSecrets(secret), QByteArray(R"({"password":"******","password":"******"})"));
}

// The texts are compared and not the variants, because the numbers change type on the way: the int
// 1 comes back as the double 1.0, and both are written as 1. The null entry has to survive as
// well.
void TestJSON::roundTrip()
{
    const QVariant value = QVariantMap {{"log_entry_uuid", "0b1c"}, {"ids", QVariantList {1, 2, 3}},
        {"nested", QVariantMap {{"flag", false}, {"none", QVariant::fromValue(nullptr)}}}};
    const QVariant back = JSON::JSONToVariant(JSON::VariantToJSON(value));
    QCOMPARE(JSON::VariantToJSON(back), JSON::VariantToJSON(value));
}

// The result and the warning are separate columns because a value can be accepted with a warning:
// integers beyond 2^53 only risk precision and pass, while dates, byte arrays and hashes fail.
void TestJSON::checkVariantTypes_data()
{
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<bool>("result");
    QTest::addColumn<QString>("warning");

    QTest::newRow("invalid") << QVariant() << true << QString();
    QTest::newRow("null") << QVariant::fromValue(nullptr) << true << QString();
    QTest::newRow("float") << QVariant(1.5f) << true << QString();
    QTest::newRow("bool, int, uint, double, string")
        << QVariant(QVariantList {true, 1, 2u, 2.5, QString("s")}) << true << QString();
    QTest::newRow("2^53 signed") << QVariant(twoTo53) << true << QString();
    QTest::newRow("-2^53 signed") << QVariant(-twoTo53) << true << QString();
    QTest::newRow("2^53 + 1 signed")
        << QVariant(twoTo53 + 1) << true
        << QString("JSON - longlong values larger than 2^53 might lose precision when converted to string");
    QTest::newRow("-2^53 - 1 signed")
        << QVariant(-twoTo53 - 1) << true
        << QString("JSON - longlong values larger than 2^53 might lose precision when converted to string");
    // Unsigned 64-bit values have a limit check of their own, with "ulonglong" in the message, so
    // both types need rows on each side of the limit.
    QTest::newRow("2^53 unsigned") << QVariant(quint64(twoTo53)) << true << QString();
    QTest::newRow("2^53 + 1 unsigned")
        << QVariant(quint64(twoTo53) + 1) << true
        << QString("JSON - ulonglong values larger than 2^53 might lose precision when converted to string");
    QTest::newRow("string list") << QVariant(QStringList {"a"}) << true << QString();
    // The offending value sits inside a map, and the row below has one inside a list, so the check
    // has to descend into both kinds of container.
    QTest::newRow("map holding a date-time")
        << QVariant(QVariantMap {{"when", QDateTime(QDate(2023, 1, 2), QTime(3, 4))}}) << false
        << QString("JSON - raw date time! QDateTime");
    QTest::newRow("date") << QVariant(QDate(2023, 1, 2)) << false << QString("JSON - raw date time! QDate");
    QTest::newRow("time in a list") << QVariant(QVariantList {1, QTime(1, 2)}) << false
                                    << QString("JSON - raw date time! QTime");
    QTest::newRow("byte array") << QVariant(QByteArray("x")) << false << QString("JSON - unsupported type! QByteArray");
    QTest::newRow("hash") << QVariant(QVariantHash {{"a", 1}}) << false
                          << QString("JSON - unsupported type! QVariantHash");
}

void TestJSON::checkVariantTypes()
{
    QFETCH(QVariant, value);
    QFETCH(bool, result);
    QFETCH(QString, warning);
    MessageCapture capture;
    QCOMPARE(JSON::checkVariantTypes(value), result);
    const QStringList warnings = capture.warnings();
    if (warning.isEmpty()) {
        QVERIFY2(warnings.isEmpty(), qPrintable(warnings.join('\n')));
    } else {
        QCOMPARE(warnings.size(), 1);
        QVERIFY2(warnings.first().startsWith(warning), qPrintable(warnings.first()));
    }
    // Without this the messages of the first call would be counted again. The warnings list above
    // is a copy, so its size is still there to compare with: canConvertToJSON has to give the same
    // result and as many warnings.
    capture.clear();
    QCOMPARE(JSON::canConvertToJSON(value), result);
    QCOMPARE(capture.warnings().size(), warnings.size());
}

void TestJSON::checkStopsAtFirstFailure()
{
    MessageCapture capture;
    // Keys are visited in order: "a" fails, "b" is never looked at.
    QVERIFY(!JSON::checkVariantTypes(QVariantMap {{"b", QDate(2020, 1, 1)}, {"a", QByteArray("x")}}));
    QCOMPARE(capture.warnings().size(), 1);
    QVERIFY(capture.warnings().first().startsWith("JSON - unsupported type!"));
}

// The value that fails lies two levels down under "Password", written with a capital letter. The
// warning has to name the type without showing the content.
void TestJSON::checkMasksSecretValues()
{
    MessageCapture capture;
    QVERIFY(!JSON::checkVariantTypes(QVariantMap {{"credentials", QVariantMap {{"Password", QByteArray("hunter2")}}}}));
    QCOMPARE(capture.warnings().size(), 1);
    QVERIFY(capture.warnings().first().startsWith("JSON - unsupported type! QByteArray"));
    QVERIFY(!capture.warnings().first().contains("hunter2"));
}

// Expected texts come in two forms. A complete document that holds a secret is written anew, so it
// is compact with sorted keys. Text that is cut short or repeats a key is masked in place and
// keeps its order and blanks. A complete document without secrets comes back unchanged.
void TestJSON::maskSecrets_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<QByteArray>("masked");

    QTest::newRow("no secret") << QByteArray(R"({ "user" : "ann" })") << QByteArray(R"({ "user" : "ann" })");
    QTest::newRow("password") << QByteArray(R"({"password":"hunter2","user":"ann"})")
                              << QByteArray(R"({"password":"******","user":"ann"})");
    // Capital letters sort before small ones, so Authorization and TOKEN move to the front.
    // Numbers, null and booleans under a secret key are replaced too, each by the same quoted
    // string, so not even the type shows.
    QTest::newRow("keys of every kind, any case")
        << QByteArray(R"({"Authorization":"Basic YTpi","access_token":7,"clusterSecret":null,"TOKEN":true})")
        << QByteArray(
               R"({"Authorization":"******","TOKEN":"******","access_token":"******","clusterSecret":"******"})");
    QTest::newRow("nested object and array")
        << QByteArray(R"([{"smb":{"password":"p","share":"s"}},{"secret":{"a":1}}])")
        << QByteArray(R"([{"smb":{"password":"******","share":"s"}},{"secret":"******"}])");
    QTest::newRow("credentials record and passwd")
        << QByteArray(R"({"credentials":{"user":"ann","pw":"x"},"passwd":"y","name":"n"})")
        << QByteArray(R"({"credentials":"******","name":"n","passwd":"******"})");
    QTest::newRow("secret word only in a value")
        << QByteArray(R"({"hint":"password"})") << QByteArray(R"({"hint":"password"})");
    // The secret has no closing quote, yet the mask gets one. The part of the secret that is there
    // must not stay visible just because its end was not found.
    QTest::newRow("cut short") << QByteArray(R"({"user":"ann","password":"hunt)")
                               << QByteArray(R"({"user":"ann","password":"******")");
    QTest::newRow("cut short, bare value")
        << QByteArray(R"({"token": 12345, "x": [)") << QByteArray(R"({"token": "******", "x": [)");
    QTest::newRow("escaped quote in a secret")
        << QByteArray(R"(oops {"password":"a\"b","n":1)") << QByteArray(R"(oops {"password":"******","n":1)");
    // The bracket inside the string "]" does not close the array under "token". Ending the record
    // there would leave the rest of it in the output.
    QTest::newRow("cut short, secret record masked whole")
        << QByteArray(R"({"credentials":{"user":"ann","pw":"x"},"name":"n","token":[1,{"a":"]"}],"x":)")
        << QByteArray(R"({"credentials":"******","name":"n","token":"******","x":)");
    QTest::newRow("repeated key, secret record masked whole")
        << QByteArray(R"({"credentials":{"pw":"x"},"credentials":{"pw":"y"}})")
        << QByteArray(R"({"credentials":"******","credentials":"******"})");
    // A key word inside a string takes the quote that opens the next key as its value's.
    QTest::newRow("cut short, key word inside a string") << QByteArray(
        R"({"note":"a token:","password":"hunter2")") << QByteArray(R"({"note":"a token:"******"password":"******")");
    QTest::newRow("cut short inside a secret record")
        << QByteArray(R"({"secret":{"a":"b)") << QByteArray(R"({"secret":"******")");
    QTest::newRow("plain text") << QByteArray("password incorrect") << QByteArray("password incorrect");
    // A described setting of a password: its values are the secret, the key is "password" only
    // in name.
    QTest::newRow("password setting's values")
        << QByteArray(R"([{"key":"db","password":true,"value":"hunter2","default_value":"x","name":"n"}])")
        << QByteArray(R"([{"default_value":"******","key":"db","name":"n","password":"******","value":"******"}])");
    // The flag itself is masked because of its key, but its value still counts: false leaves
    // "value" and "default_value" legible, whereas true in the row above hides both.
    QTest::newRow("setting that is no password")
        << QByteArray(R"({"password":false,"value":"v","default_value":"d"})")
        << QByteArray(R"({"default_value":"d","password":"******","value":"v"})");
    // A NUL byte does not end the text that is looked at.
    QTest::newRow("NUL byte before a secret")
        << QByteArray("a\0b", 3) + R"( {"password":"hunter2")" << QByteArray("a\0b", 3) + R"( {"password":"******")";
    // Keys are compared as a JSON reader sees them, escapes resolved.
    QTest::newRow("key written with an escape") << QByteArray(R"({"pass\u0077ord":"hunter2","user":"ann"})")
                                                << QByteArray(R"({"password":"******","user":"ann"})");
    QTest::newRow("key written with an escape, cut short") << QByteArray(R"({"user":"ann","pass\u0077ord":"hunt)")
                                                           << QByteArray(R"({"user":"ann","pass\u0077ord":"******")");
    QTest::newRow("flat media-space credentials")
        << QByteArray(R"({"smb_pass":"a","isis_pass":"b","massstore_pass":"c","auth_key":"d","apikey":"e",)"
                      R"("access_key":"f","aws_access_key":"g","share":"s"})")
        << QByteArray(R"({"access_key":"******","apikey":"******","auth_key":"******","aws_access_key":"******",)"
                      R"("isis_pass":"******","massstore_pass":"******","share":"s","smb_pass":"******"})");
    // In form text the value ends at the ampersand, so x=1 stays. In the header lines below, it
    // runs to the end of the line.
    QTest::newRow("form text") << QByteArray("user=ann&password=hunter2&x=1")
                               << QByteArray("user=ann&password=******&x=1");
    QTest::newRow("header lines") << QByteArray("Set-Cookie: sid=abc\nX-Api-Key: k1\nAccept: */*")
                                  << QByteArray("Set-Cookie: ******\nX-Api-Key: ******\nAccept: */*");
    // The word after "password=" is masked although it is itself a secret key, and that key still
    // hides the word that follows it. This gives two masks, and the x after them stays.
    QTest::newRow("secret key as a bare value")
        << QByteArray("note password= token: s3cret x") << QByteArray("note password= ****** ****** x");
    // Without a blank in between, "token=s3cret" is the one value of "password" and gets a single
    // mask up to the blank.
    QTest::newRow("secret pair inside a bare value")
        << QByteArray("password=token=s3cret x") << QByteArray("password=****** x");
    // A bare value names no key: requests that carry a secret this way are logged by size.
    QTest::newRow("bare string") << QByteArray(R"("hunter2")") << QByteArray(R"("hunter2")");
    // A setting named by its key: its values are the secret (a system message's body).
    QTest::newRow("setting named by its key") << QByteArray(R"({"key":"db-password","origin":"o","value":"hunter2"})")
                                              << QByteArray(R"({"key":"db-password","origin":"o","value":"******"})");
    QTest::newRow("setting named by its key, record value")
        << QByteArray(R"([{"key":"api_token","value":{"a":1}},{"key":"name","value":"ann"}])")
        << QByteArray(R"([{"key":"api_token","value":"******"},{"key":"name","value":"ann"}])");
    QTest::newRow("setting named by its key, cut short")
        << QByteArray(R"({"key":"db-password","value":"hunter2","origin":"o")")
        << QByteArray(R"({"key":"db-password","value":"******","origin":"o")");
    // In text cut short, whole objects are decided by their members; one still open may have
    // its deciding member beyond the end.
    QTest::newRow("settings cut short")
        << QByteArray(R"([{"key":"name","value":"ann"},{"default_value":"x","password":true}, {"value" : "v" ,"key":)")
        << QByteArray(
               R"([{"key":"name","value":"ann"},{"default_value":"******","password":"******"}, {"value" : "******" ,"key":)");
    // The flag comes after the value it makes secret, so the members of an object have to be known
    // before the value can be written out. The repeated key keeps the text from being written
    // anew, so the order stays as given.
    QTest::newRow("setting flag after the value, repeated key")
        << QByteArray(R"({"value":"hunter2","password":true,"password":true})")
        << QByteArray(R"({"value":"******","password":"******","password":"******"})");
    // The array is still open but its first object is complete. Its key names no secret, so the
    // value may be shown.
    QTest::newRow("key naming no secret, cut short")
        << QByteArray(R"([{"key":"db-host","value":"h"},)") << QByteArray(R"([{"key":"db-host","value":"h"},)");
}

// Texts built so that a masking which looks again at what it already read takes time growing
// with the square of their size: each comes back masked (a slow one would hold the suite).
void TestJSON::maskingStaysLinear_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<QByteArray>("secret");
    // The size that the rows are scaled to, in bytes or in repeats. Work that grows with its
    // square would come to about 40 billion steps, against some hundred thousand for a single
    // pass.
    const int n = 200000;
    QTest::newRow("escaped quotes") << QByteArray("\"", 1) + QByteArray(n, 'x').replace('x', "\\\"") << QByteArray();
    QTest::newRow("open arrays under secret keys") << QByteArray("password:[").repeated(n / 10) << QByteArray();
    QTest::newRow("bare secret pairs") << QByteArray("password=").repeated(n / 9) + "hunter2" << QByteArray("hunter2");
    QTest::newRow("quoted keys without separators")
        << QByteArray(R"("a" )").repeated(n / 4) + R"("token":"hunter2")" << QByteArray("hunter2");
    QTest::newRow("deep objects") << QByteArray(R"({"value":)").repeated(n / 10) + R"("hunter2")"
                                  << QByteArray("hunter2");
    QTest::newRow("white space after escaped quotes")
        << QByteArray("\"\\\"\\\"\\\"\"") + QByteArray(n, ' ') + R"(x "secret": "hunter2")" << QByteArray("hunter2");
}

void TestJSON::maskingStaysLinear()
{
    QFETCH(QByteArray, text);
    QFETCH(QByteArray, secret);
    const QByteArray masked = JSON::maskSecrets(text);
    // Every byte array contains the empty one, so rows without a secret have to skip this check.
    // For them it is enough that the call returns with some text.
    if (!secret.isEmpty())
        QVERIFY(!masked.contains(secret));
    QVERIFY(!masked.isEmpty());
}

// The limit is 1024 bytes, and the size in the note is that of the original text, not of the
// masked one.
void TestJSON::logFormsAreCut_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<QByteArray>("logged");
    QTest::newRow("short") << QByteArray("abc") << QByteArray("abc");
    QTest::newRow("exactly the limit") << QByteArray(1024, 'a') << QByteArray(1024, 'a');
    QTest::newRow("one byte more") << QByteArray(1025, 'a') << QByteArray(1024, 'a') + "... (1025 bytes)";
    // A character of two bytes across the limit is left out whole.
    QTest::newRow("character across the limit")
        << QByteArray(1023, 'a') + "\xc3\xbc" + QByteArray(10, 'b') << QByteArray(1023, 'a') + "... (1035 bytes)";
    // Only the part shown is masked; a secret that runs across the cut is masked whole.
    QTest::newRow("secret across the cut") << QByteArray(R"({"password":")") + QByteArray(2000, 'x')
            + R"(","user":"ann"})" << QByteArray(R"({"password":"******"... (2028 bytes))");
    const QByteArray padding(1000, 'p');
    // The text has 1000 + 10 + 100 = 1110 bytes and the cut falls after 14 letters of the secret.
    // The mask stands for all of it, so its length is not revealed. The size note follows although
    // the masked text is now shorter than the limit.
    QTest::newRow("bare secret across the cut")
        << padding + " password=" + QByteArray(100, 's') << padding + " password=******... (1110 bytes)";
    // The limit holds again after masking. The text before the x letters has 26 bytes, so the
    // first cut leaves 998 of them; the mask is one byte longer than t0k3n, and the second cut
    // takes one more away, which leaves 997.
    QTest::newRow("secrets before the cut, valid document")
        << QByteArray(R"({"token":"t0k3n","list":[")") + QByteArray(2000, 'x') + R"("]})"
        << QByteArray(R"({"token":"******","list":[")") + QByteArray(997, 'x') + "... (2029 bytes)";
    // The member that makes a setting's value secret may lie beyond the cut.
    QTest::newRow("setting's flag beyond the cut")
        << QByteArray(R"([{"default_value":"hunter2","note":")") + padding + R"(","password":true}])"
        << QByteArray(R"([{"default_value":"******","note":")") + padding.left(988) + "... (1055 bytes)";
    // The text before the padding has 49 bytes, so 1024 - 49 = 975 letters are left. The mask is
    // one byte shorter than the secret, but no further letter is taken in: the cut is made before
    // the masking.
    QTest::newRow("system message cut") << QByteArray(R"({"key":"db-password","value":"hunter2","origin":")") + padding
            + R"("})"
                                        << QByteArray(R"({"key":"db-password","value":"******","origin":")")
            + padding.left(975) + "... (1051 bytes)";
}

void TestJSON::logFormsAreCut()
{
    QFETCH(QByteArray, text);
    QFETCH(QByteArray, logged);
    QCOMPARE(JSON::maskedForLog(text), logged);
}

// The key passed along decides first: if it names a secret, the result is the bare mask without
// quotes, whatever the value is. Otherwise the value is written as JSON, so a string has its
// quotes, and secrets inside it are masked by their own keys.
void TestJSON::valueForLog_data()
{
    QTest::addColumn<QString>("key");
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<QString>("logged");
    QTest::newRow("secret key") << "db-password" << QVariant("hunter2") << "******";
    // The record is replaced whole, including the user name, which would be legible under a key
    // that names no secret.
    QTest::newRow("secret key, record") << "credentials" << QVariant(QVariantMap {{"user", "ann"}}) << "******";
    QTest::newRow("plain key") << "name" << QVariant("ann") << "\"ann\"";
    QTest::newRow("secret inside") << "space" << QVariant(QVariantMap {{"smb_pass", "hunter2"}, {"share", "s"}})
                                   << R"({"share":"s","smb_pass":"******"})";
}

void TestJSON::valueForLog()
{
    QFETCH(QString, key);
    QFETCH(QVariant, value);
    QFETCH(QString, logged);
    QCOMPARE(JSON::valueForLog(key, value), logged);
}

// Compares the full text and not just the absence of the secret, so that masking too much also
// fails.
void TestJSON::maskSecrets()
{
    QFETCH(QByteArray, text);
    QFETCH(QByteArray, masked);
    QCOMPARE(JSON::maskSecrets(text), masked);
}

// Starts the tests with a core application, without a window system. The .moc include has to come
// after the class, since it holds the meta-object code for the class declared here.
QTEST_GUILESS_MAIN(TestJSON)
#include "tst_json.moc"
