/*
 * Checks JSON::appendCompact, JSON::VariantToJSON and JSON::readText against Qt's JSON classes on
 * fixed rows, seeded random trees, damaged texts and stored fuzz inputs. Writer tests push one
 * variant through directText and documentText and compare the bytes. Reader tests hand a text to
 * compareReading, which runs both readers and walks the two results with sameTree. The random
 * inputs come from a generator with a fixed seed, so a failure comes back on the next run. A
 * failed check inside compareReading leaves only that helper, so loops that call it must ask
 * QTest::currentTestFailed afterwards.
 */
#include "util/json/JSON.h"
#include "util/json/JsonText.h"

#include <QDir>
#include <QDirIterator>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonValue>
#include <QUrl>
#include <QUuid>
#include <QtTest>

#include <cmath>
#include <cstring>
#include <limits>

// The JSON text written straight from variants and read straight into them, against the path
// they replace: Qt's document (QJsonDocument::fromVariant and toJson; fromJson and toVariant),
// which is the oracle here. Both must give the same bytes and the same trees.
class TestJsonText : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test runs each private slot as a test and fills its table from the slot of the same name
    // with _data added, so the two names of a pair must change together.
    void writerMatchesTheDocument_data();
    void writerMatchesTheDocument();
    void writerMatchesTheDocumentOnRandomTrees();
    void readerMatchesTheDocument_data();
    void readerMatchesTheDocument();
    void readerMatchesTheDocumentOnChangedTexts();
    void repeatedKeysAreFoundInOnePass_data();
    void repeatedKeysAreFoundInOnePass();
    void fuzzCorporaReadAndWriteAsBefore();
};

namespace {

QByteArray documentText(const QVariant &value)
{
    // A document can only hold an array or object at the top, so the value travels in a
    // one-element list and the outer brackets are cut off again: 5 becomes [5], then 5.
    return QJsonDocument::fromVariant(QVariantList {value}).toJson(QJsonDocument::Compact).mid(1).chopped(1);
}

QByteArray directText(const QVariant &value)
{
    QByteArray text;
    JSON::appendCompact(text, value);
    return text;
}

// Equal trees: the same types all the way down, doubles bit for bit, texts with the same
// null state.
bool sameTree(const QVariant &a, const QVariant &b)
{
    // Compared first because QVariant's own equality may convert between number types: an int 1
    // and a double 1.0 must count as different here.
    if (a.userType() != b.userType())
        return false;
    switch (a.userType()) {
    case QMetaType::QVariantMap: {
        const QVariantMap x = a.toMap(), y = b.toMap();
        // Equal key lists let the loop below look up each key in the other map without checking
        // whether it is there.
        if (x.keys() != y.keys())
            return false;
        for (auto it = x.cbegin(); it != x.cend(); ++it) {
            if (!sameTree(it.value(), y.value(it.key())))
                return false;
        }
        return true;
    }
    case QMetaType::QVariantList: {
        const QVariantList x = a.toList(), y = b.toList();
        if (x.size() != y.size())
            return false;
        for (int i = 0; i < x.size(); ++i) {
            if (!sameTree(x[i], y[i]))
                return false;
        }
        return true;
    }
    case QMetaType::Double: {
        const double x = a.toDouble(), y = b.toDouble();
        // Comparing bytes tells 0.0 from -0.0, which the == operator calls equal.
        return std::memcmp(&x, &y, sizeof x) == 0;
    }
    case QMetaType::QString:
        // QString treats a null and an empty text as equal, so the null state needs its own
        // comparison.
        return a.toString() == b.toString() && a.toString().isNull() == b.toString().isNull();
    default:
        return a == b;
    }
}

// What Qt's document reads, or an invalid value when it refuses the text.
QVariant documentTree(const QByteArray &text)
{
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(text, &error);
    // An accepted text has an array or object at the top, so its variant is valid and cannot be
    // mistaken for a refusal.
    return error.error == QJsonParseError::NoError ? document.toVariant() : QVariant();
}

// A linear congruential generator: the whole sequence follows from the seed, whatever the
// platform's own random source does.
class Random
{
public:
    explicit Random(quint64 seed)
        : m_state(seed)
    {
    }
    quint64 next()
    {
        // Unsigned arithmetic wraps modulo 2^64, which is well defined and part of the method. The
        // low bits of such a state repeat in short cycles, so the shift drops 11 of them and
        // returns values below 2^53.
        m_state = m_state * 6364136223846793005ULL + 1442695040888963407ULL;
        return m_state >> 11;
    }
    // Gives 0 to n - 1. The argument must be above zero, since n is the divisor.
    int below(int n) { return int(next() % quint64(n)); }

private:
    quint64 m_state;
};

// Draws up to seven pieces, weighted towards characters that need escaping or several UTF-8 bytes.
// With no piece drawn the result is a null QString, not merely an empty one.
QString randomText(Random &random)
{
    QString text;
    for (int i = random.below(8); i > 0; --i) {
        switch (random.below(8)) {
        case 0:
            text += QChar(ushort(random.below(0x20)));
            break;
        case 1:
            text += QChar(ushort(0x80 + random.below(0x780)));
            break;
        case 2:
            text += QChar(ushort(0xd800 + random.below(0x800))); // lone or paired surrogates
            break;
        case 3:
            text += QChar(ushort(random.below(0x10000)));
            break;
        case 4:
            // One character outside the 16-bit range, so this piece adds two UTF-16 units that
            // form a proper pair.
            text += QString::fromUcs4(U"\U0001F600");
            break;
        case 5:
            text += random.below(2) ? QLatin1Char('"') : QLatin1Char('\\');
            break;
        default:
            text += QChar(ushort(0x20 + random.below(0x60)));
            break;
        }
    }
    return text;
}

double randomNumber(Random &random)
{
    switch (random.below(5)) {
    case 0: {
        // Each draw has 53 bits, so one is moved up to fill the top and the other fills the
        // bottom. This reaches any exponent, including subnormal numbers; NaN and the infinities
        // are replaced by 1.0.
        const quint64 bits = random.next() << 11 | random.next();
        double number;
        std::memcpy(&number, &bits, sizeof number);
        return std::isfinite(number) ? number : 1.0;
    }
    case 1:
        // The arithmetic right shift by 0 to 63 spreads whole numbers over all magnitudes and both
        // signs; a shift of 63 leaves just 0 or -1.
        return double(qint64(random.next() << 11) >> random.below(64));
    case 2:
        // Scales a whole number below 2^53 by a power of two from 2^-70 to 2^69, giving both
        // fractions and values beyond 64-bit integers.
        return std::ldexp(double(random.next()), random.below(140) - 70);
    case 3:
        // Exact powers of two from 2^0 to 2^79, which cross the 2^53, 2^63 and 2^64 limits.
        return std::ldexp(1.0, random.below(80));
    default:
        // Short decimal fractions of either sign: 1234 gives 1.234.
        return double(int(random.next())) / 1000;
    }
}

QVariant randomTree(Random &random, int depth)
{
    // Cases 7 to 9 make containers. Below depth 3 only the first seven cases can be drawn, so the
    // recursion ends at depth 4.
    switch (random.below(depth > 3 ? 7 : 10)) {
    case 0:
        return QVariant();
    case 1:
        return random.below(2) == 1;
    case 2:
        return int(random.next());
    case 3:
        return qlonglong(qint64(random.next() << 11) >> random.below(64));
    case 4:
        return randomNumber(random);
    case 5:
        return randomText(random);
    case 6:
        // A valid variant that holds a null pointer, unlike the invalid variant of case 0.
        return QVariant::fromValue(nullptr);
    case 7: {
        QVariantMap map;
        // A key drawn twice replaces its earlier entry, so these maps never repeat a key.
        for (int i = random.below(5); i > 0; --i)
            map.insert(randomText(random), randomTree(random, depth + 1));
        return map;
    }
    case 8: {
        QVariantList list;
        for (int i = random.below(5); i > 0; --i)
            list << randomTree(random, depth + 1);
        return list;
    }
    default: {
        QStringList list;
        for (int i = random.below(3); i > 0; --i)
            list << randomText(random);
        return list;
    }
    }
}

QString hexOf(const QByteArray &text)
{
    // Bytes outside ASCII and control bytes become percent codes while the listed JSON punctuation
    // stays readable: a string holding byte ff shows as ["%FF"]. The result is plain ASCII, fit
    // for row names and messages.
    return QString::fromLatin1(text.toPercentEncoding(" []{}\",:.-+"));
}

// The reader against the document on one text: both refuse it, or both give the same tree;
// the reader alone also refuses a repeated key. Qt's reader never sees a text that repeats a
// key anywhere (as the old scan found them): it leaks memory on those.
void compareReading(const QByteArray &text)
{
    QString error;
    // Runs before any of the early returns, so readText has to get through every text, even one
    // whose result is not compared.
    const QVariant direct = JSON::readText(text, &error);
    // Qt's reader takes keys holding a raw NUL for others (readDocument refuses such text): no
    // reading of its to compare with.
    if (text.contains(char(0)))
        return;
    // Must come before documentTree, as this test is what keeps repeated keys away from Qt's
    // reader.
    if (JSON::repeatsKey(text)) {
        // A repeated key must make readText refuse. Texts with an escaped NUL are excused, because
        // readText is expected to accept keys that differ only after a NUL, whatever repeatsKey
        // reports for them.
        QVERIFY2(!direct.isValid() || text.contains("\\u0000") || text.contains(char(0)), qPrintable(hexOf(text)));
        return;
    }
    const QVariant document = documentTree(text);
    // Catches one reader accepting what the other refuses; the message ends with readText's own
    // error, if it gave one.
    QVERIFY2(direct.isValid() == document.isValid(), qPrintable(hexOf(text) + QLatin1Char(' ') + error));
    if (direct.isValid())
        QVERIFY2(sameTree(direct, document), qPrintable(hexOf(text)));
}

} // namespace

void TestJsonText::writerMatchesTheDocument_data()
{
    QTest::addColumn<QVariant>("value");
    const double infinity = std::numeric_limits<double>::infinity();
    QTest::newRow("whole double above 2^53") << QVariant(1152921504606846976.0);
    // This is 2^64 - 2048, the largest double below 2^64; the next row is the first value too
    // large for an unsigned 64-bit integer.
    QTest::newRow("whole double near 2^64") << QVariant(18446744073709549568.0);
    QTest::newRow("2^64") << QVariant(18446744073709551616.0);
    QTest::newRow("above 2^64") << QVariant(36893488147419103232.0);
    QTest::newRow("1e20") << QVariant(1e20);
    QTest::newRow("a billion as int") << QVariant(1000000000);
    // The same number as the first row, 2^60, but held as an integer, so the two rows together
    // show whether the variant's type changes the text.
    QTest::newRow("long long above 2^53") << QVariant(qlonglong(1) << 60);
    QTest::newRow("unsigned long long") << QVariant(qulonglong(18446744073709551615ULL));
    QTest::newRow("minus zero") << QVariant(-0.0);
    QTest::newRow("small") << QVariant(1e-7);
    QTest::newRow("float") << QVariant(0.1f);
    QTest::newRow("not a number") << QVariant(std::nan(""));
    QTest::newRow("infinity") << QVariant(infinity);
    QTest::newRow("control characters") << QVariant(QStringLiteral("\u0001\b\t\n\u000b\f\r\u001f \u007f"));
    // The x between the halves keeps them from forming a pair.
    QTest::newRow("lone surrogates") << QVariant(QString(QChar(0xd800)) + QLatin1Char('x') + QChar(0xdc00));
    QTest::newRow("pair and non-character") << QVariant(QString::fromUcs4(U"\U0001F600\uFFFE"));
    // U+10000 is stored as d800 dc00 and so sorts before e000 in UTF-16, though it comes after it
    // by code point or UTF-8 bytes. Sorting keys by their encoded bytes would fail this row.
    QTest::newRow("keys in UTF-16 order")
        << QVariant(QVariantMap {{QString::fromUcs4(U"\U00010000"), 1}, {QString(QChar(0xe000)), 2}, {"", 3}});
    // Inserting into a QVariantMap would replace the first value, so the map with a key held twice
    // is built as a QMultiMap and then copied.
    QMultiMap<QString, QVariant> multi;
    multi.insert(QStringLiteral("k"), 1);
    multi.insert(QStringLiteral("k"), 2);
    const QVariantMap repeated = multi;
    QTest::newRow("map holding a key twice") << QVariant(QVariantList {repeated});
    QTest::newRow("hash") << QVariant(QVariantHash {{"z", 1}, {"a", 2}});
    QTest::newRow("JSON null value") << QVariant::fromValue(QJsonValue());
    QTest::newRow("JSON number value") << QVariant::fromValue(QJsonValue(3));
    QTest::newRow("url") << QVariant(QUrl(QStringLiteral("http://host/a b")));
    QTest::newRow("uuid") << QVariant(QUuid(QStringLiteral("{00000000-0000-0000-0000-0000000000aa}")));
    QTest::newRow("bytes") << QVariant(QByteArray("bytes"));
    QTest::newRow("short") << QVariant::fromValue(short(3));
    QTest::newRow("signed char") << QVariant::fromValue(static_cast<signed char>(5));
    QTest::newRow("date") << QVariant(QDate(2026, 1, 2));
    QTest::newRow("nested") << QVariant(QVariantMap {{"a", QVariantList {1, QVariant(), QStringList {"x"}}},
        {"b", QVariantMap {{"c", QVariant::fromValue(nullptr)}}}});
}

void TestJsonText::writerMatchesTheDocument()
{
    QFETCH(QVariant, value);
    QCOMPARE(directText(value), documentText(value));
    // The same value as a list element, this time with the brackets of both writers compared too.
    QCOMPARE(directText(QVariantList {value}),
        QJsonDocument::fromVariant(QVariantList {value}).toJson(QJsonDocument::Compact));
}

void TestJsonText::writerMatchesTheDocumentOnRandomTrees()
{
    Random random(1);
    for (int i = 0; i < 20000; ++i) {
        const QVariant tree = randomTree(random, 0);
        const QByteArray direct = directText(tree);
        const QByteArray document = documentText(tree);
        QVERIFY2(direct == document, qPrintable(QString::fromUtf8(document)));
    }
    // Numbers are only one case among many in a random tree, so they get a longer run of their
    // own.
    for (int i = 0; i < 100000; ++i) {
        const QVariant number(randomNumber(random));
        // Seventeen significant digits are enough to identify a double exactly.
        QVERIFY2(directText(number) == documentText(number), qPrintable(QString::number(number.toDouble(), 'g', 17)));
    }
}

void TestJsonText::readerMatchesTheDocument_data()
{
    QTest::addColumn<QByteArray>("text");
    // Number forms and limits, escapes, malformed UTF-8, punctuation, white space, byte order
    // marks and bare values. The literal with \x9f is split in two because the b after it would
    // otherwise be read as another hex digit.
    const char *texts[] = {"[1, 1.0, 1e2, -0, 0.0, 1.5, -3]", "[9007199254740993, 9223372036854775807]",
        "[9223372036854775808, -9223372036854775808, -9223372036854775809]", "[12345678901234567890, 1e300]",
        "[1e-400]", "[4.9e-324, 2.5e-324]", "[1.7976931348623157e309]", "[1.]", "[.5]", "[-]", "[1e]", "[+1]", "[01]",
        "[00.5]", "[1E+2]", "[1e+]", "[123abc]", "[Infinity]", "[nan]", "[tru]", "[true,false,null]", "[\"\\x\"]",
        "[\"a\tb\"]", "[\"\\ud800\"]", "[\"\\udc00\\ud800\"]", "[\"\\ud800\\u0041\"]", "[\"\\uD83D\\uDE00\"]",
        "[\"\\u12G4\"]", "[\"\\u12\"]", "[\"\\/\\b\\f\\n\\r\\t\\\"\\\\\"]", "[\"\\0\"]", "[\"\xff\"]", "[\"\xc0\x80\"]",
        "[\"\xed\xa0\x80\"]", "[\"\xf4\x90\x80\x80\"]", "[\"\xf0\x90\x80\x80\"]", "[\"\xef\xbf\xbe\"]", "[\"\xc2\"]",
        "[\"a\\\x9f"
        "b\"]",
        "[\"\\\xc3x\"]", "[\"\x7f\"]", "[\"\\u00e9\"]", "[\"a", "[\"\\", "[\"\\u", "[\x01]", "{\"a\"}", "{\"a\":}",
        "{1:2}", "[1 2]", "{\"a\":1 \"b\":2}", "[1,]", "{\"a\":1,}", "[[[[]]]]", "\t\n\r [1]\t\n\r ", "\xef\xbb\xbf[1]",
        "\xef\xbb\xbf\xef\xbb\xbf[1]", "\x0c[1]", "[1]\x0c", "[1] x", " ", "", "{}", "[]", "{\"\":1, \"a\":{\"b\":[]}}",
        "{\"b\":1,\"a\":2}", "42", "\"text\""};
    for (const char *text : texts)
        QTest::newRow(qPrintable(hexOf(text))) << QByteArray(text);
    // The length is given because a QByteArray made from a plain C string would end at the NUL.
    QTest::newRow("NUL after the document") << QByteArray("[1]\0", 4);
    QTest::newRow("NUL in a string") << QByteArray("[\"a\0b\"]", 7);
    QTest::newRow("NUL between values") << QByteArray("[1,\0 2]", 7);
    // Two neighbouring depths, so that nesting limits differing by a single level show up as one
    // reader accepting what the other refuses.
    for (int depth : {1024, 1025}) {
        QTest::addRow("%d arrays deep", depth) << QByteArray(depth, '[') + QByteArray(depth, ']');
        QByteArray objects;
        for (int i = 0; i < depth; ++i)
            objects += "{\"a\":";
        // The innermost object needs a value to be well formed; a depth of 2 gives {"a":{"a":1}}.
        QTest::addRow("%d objects deep", depth) << objects + "1" + QByteArray(depth, '}');
    }
}

void TestJsonText::readerMatchesTheDocument()
{
    QFETCH(QByteArray, text);
    compareReading(text);
}

void TestJsonText::readerMatchesTheDocumentOnChangedTexts()
{
    // Texts written from random trees, then changed in a few places.
    const char pool[] = " \t\n\r[]{}\",:0123456789.eE+-\\u/tfnlrasx\x80\xc3\xa9\xed\xf0\x9f\xff";
    Random random(2);
    for (int i = 0; i < 20000; ++i) {
        // Half the trees sit inside a list and start at depth 1; the others may be bare scalars,
        // which get their brackets as text below.
        const QVariant tree = random.below(2) ? QVariant(QVariantList {randomTree(random, 1)}) : randomTree(random, 0);
        QByteArray text = documentText(tree);
        if (!text.startsWith('[') && !text.startsWith('{'))
            text = '[' + text + ']';
        // Makes zero to two changes, so about a third of the texts stay well formed. The emptiness
        // check guards random.below, which cannot take a size of zero.
        for (int changes = random.below(3); changes > 0 && !text.isEmpty(); --changes) {
            const int at = random.below(text.size());
            // The - 1 leaves out the terminating NUL of the pool; a raw NUL in the text would make
            // compareReading return without comparing.
            const char c = pool[random.below(int(sizeof pool) - 1)];
            switch (random.below(4)) {
            case 0:
                text[at] = c;
                break;
            case 1:
                text.insert(at, c);
                break;
            case 2:
                text.remove(at, 1);
                break;
            default:
                // Copies up to five bytes of the text to another place, which can double brackets
                // and commas or cut through a UTF-8 sequence.
                text.insert(at, text.mid(random.below(text.size()), random.below(6)));
                break;
            }
        }
        compareReading(text);
        if (QTest::currentTestFailed())
            return;
    }
}

void TestJsonText::repeatedKeysAreFoundInOnePass_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<bool>("repeats");
    QTest::newRow("keys in order") << QByteArray(R"({"a":1,"b":2,"c":3})") << false;
    QTest::newRow("keys out of order") << QByteArray(R"({"c":1,"a":2,"b":3})") << false;
    QTest::newRow("last key again") << QByteArray(R"({"a":1,"b":2,"b":3})") << true;
    QTest::newRow("earlier key again") << QByteArray(R"({"b":1,"c":2,"b":3})") << true;
    // The repeated key is larger than the one just before it, so a check that compares only
    // neighbouring keys would take this for an ordered object.
    QTest::newRow("first key again after a smaller one") << QByteArray(R"({"b":1,"a":2,"b":3})") << true;
    QTest::newRow("one key in two spellings") << QByteArray(R"({"a":1,"\u0061":2})") << true;
    QTest::newRow("in a nested object") << QByteArray(R"([{"x":{"k":1,"k":2}}])") << true;
    // Keys count as repeated only within one object; this row and the next use the same key in
    // separate objects.
    QTest::newRow("same key in sibling objects") << QByteArray(R"([{"k":1},{"k":2}])") << false;
    QTest::newRow("same key at two depths") << QByteArray(R"({"k":{"k":1}})") << false;
    // The keys decode to a, NUL, b and a, NUL, c. A comparison that stops at the NUL would call
    // them equal.
    QTest::newRow("keys apart only after a NUL") << QByteArray("{\"a\\u0000b\":1,\"a\\u0000c\":2}") << false;
}

void TestJsonText::repeatedKeysAreFoundInOnePass()
{
    QFETCH(QByteArray, text);
    QFETCH(bool, repeats);
    QString error;
    const QVariant value = JSON::readText(text, &error);
    QCOMPARE(!value.isValid(), repeats);
    // Checks the reason as well, so a refusal for some other syntax error does not pass, and an
    // accepted text must leave the error empty.
    QCOMPARE(error, repeats ? QStringLiteral("duplicate key") : QString());
    // As in compareReading, Qt's reader is given only texts that repeatsKey lets through.
    if (!repeats && !JSON::repeatsKey(text))
        QVERIFY(sameTree(value, documentTree(text)));
}

// Every seed of the fuzz targets that read JSON (records, replies, messages, settings) reads to
// the tree the document reads, and what was read writes the text the document writes.
void TestJsonText::fuzzCorporaReadAndWriteAsBefore()
{
    const QDir corpora(QStringLiteral(ZUREDI_FUZZ_CORPORA));
    // Without this, a wrong path would show up only as an empty listing.
    QVERIFY(corpora.exists());
    int compared = 0;
    for (const QString &target : corpora.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        QDirIterator files(corpora.filePath(target), QDir::Files);
        while (files.hasNext()) {
            QFile file(files.next());
            QVERIFY(file.open(QIODevice::ReadOnly));
            const QByteArray bytes = file.readAll();
            const QByteArray trimmed = bytes.trimmed();
            // Skips seeds that do not look like a JSON array or object. Trimming serves this test
            // alone; the readers get the bytes with their surrounding white space.
            if (!trimmed.startsWith('{') && !trimmed.startsWith('['))
                continue;
            compareReading(bytes);
            if (QTest::currentTestFailed()) {
                // The helper's message shows only the text, so the file is named here.
                qWarning("in %s", qPrintable(file.fileName()));
                return;
            }
            // Read again because compareReading hands nothing back. A text that both readers
            // refuse has nothing to write but still counts as compared.
            const QVariant read = JSON::readText(bytes);
            if (read.isValid())
                QCOMPARE(JSON::VariantToJSON(read), QJsonDocument::fromVariant(read).toJson(QJsonDocument::Compact));
            ++compared;
        }
    }
    // Fails when the folders held no usable seed, which would otherwise pass with nothing checked.
    QVERIFY(compared > 0);
}

// Runs the tests with a core application and no GUI. The moc output is included below it because
// the Q_OBJECT class is defined in a source file, not a header.
QTEST_GUILESS_MAIN(TestJsonText)
#include "tst_jsontext.moc"
