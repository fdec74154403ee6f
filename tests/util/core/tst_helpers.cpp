/*
 * Runs the helpers for bit arrays, connections, hex dumps, host addresses, sorting, date-times,
 * log text, rounding and lists against expected results. QtTest pairs a slot with the one of the
 * same name ending in _data, which fills a table, and runs the test slot once per row, where
 * QFETCH picks up the columns by name and type. Bit patterns come from bitsOf(size, {indexes}),
 * with indexes counted from 0. Output sent to Qt's log is caught by a MessageCapture living in the
 * test slot, or announced beforehand with QTest::ignoreMessage.
 */
#include "util/core/BitArrays.h"
#include "util/core/CheckedConnect.h"
#include "util/core/Helpers.h"
#include "util/core/Hexdump.h"
#include "util/core/HostAddressOrder.h"

#include "MessageCapture.h"
#include "TestHelpers.h"

#include <QBitArray>
#include <QDateTime>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTimeZone>
#include <QtTest>

#include <cmath>

namespace {

class Emitter : public QObject
{
    Q_OBJECT
signals:
    void fired(int value);
};

// Keeps the arguments in call order, so a test sees both that the slot ran and with what.
class Receiver : public QObject
{
    Q_OBJECT
public:
    QList<int> received;
public slots:
    void onFired(int value) { received << value; }
};

} // namespace

class TestHelpers : public QObject
{
    Q_OBJECT

private slots:
    void bitArrayToText_data();
    void bitArrayToText();
    void bitArrayFromText_data();
    void bitArrayFromText();
    void bitArrayFromSupportText_data();
    void bitArrayFromSupportText();
    void bitArrayEmptyForms();
    void highestSetBit_data();
    void highestSetBit();

    void checkedConnect();
    void checkedConnectFails();

    void hexdumpRows_data();
    void hexdumpRows();
    void hexdumpExampleLine();
    void hexdumpEmptyWritesNothing();

    void hostAddressOrder();
    void localeAware();
    void dateTimesIgnoringMilliseconds_data();
    void dateTimesIgnoringMilliseconds();
    void elidedForLog_data();
    void elidedForLog();
    void rounding_data();
    void rounding();
    void roundingNonFinite();
    void listUtils();
};

// The three forms for 5 bits with 0 and 3 set: plain puts the highest bit first, 01001; user puts
// bit 0 first, 10010; support lists the set bits counted from 1, 1 4.
void TestHelpers::bitArrayToText_data()
{
    QTest::addColumn<QBitArray>("bits");
    QTest::addColumn<QString>("plain");
    QTest::addColumn<QString>("user");
    QTest::addColumn<QString>("support");

    QTest::newRow("bits 0 and 3 of 5") << bitsOf(5, {0, 3}) << "01001"
                                       << "10010"
                                       << "1 4";
    QTest::newRow("3 bits, none set") << bitsOf(3, {}) << "000"
                                      << "000"
                                      << "";
    QTest::newRow("only bit 69 of 70") << bitsOf(70, {69}) << QString("1" + QString(69, '0'))
                                       << QString(QString(69, '0') + "1") << "70";
    QTest::newRow("all of 3") << bitsOf(3, {0, 1, 2}) << "111"
                              << "111"
                              << "1 2 3";
    // Set bits on either side of whole zero bytes, and in the last, partial byte.
    QTest::newRow("bits around zero bytes")
        << bitsOf(29, {7, 8, 24, 28}) << QString("10001" + QString(15, '0') + "110000000")
        << QString("000000011" + QString(15, '0') + "10001") << "8 9 25 29";
    // Whole zero words are stepped over: set bits at the end of one word, the start of the
    // next and past two zero words.
    QTest::newRow("bits around zero words")
        << bitsOf(160, {63, 64, 150}) << QString(QString(9, '0') + "1" + QString(85, '0') + "11" + QString(63, '0'))
        << QString(QString(63, '0') + "11" + QString(85, '0') + "1" + QString(9, '0')) << "64 65 151";
}

void TestHelpers::bitArrayToText()
{
    QFETCH(QBitArray, bits);
    QFETCH(QString, plain);
    QFETCH(QString, user);
    QFETCH(QString, support);

    QCOMPARE(bitArrayAsString(bits), plain);
    QCOMPARE(bitArrayAsUserString(bits), user);
    QCOMPARE(bitArrayAsSupportString(bits), support);
    // Null is kept for an empty bit array, as bitArrayEmptyForms checks. QCOMPARE takes null and
    // empty strings as equal, so this needs a check of its own.
    QVERIFY(!bitArrayAsSupportString(bits).isNull());

    // Plain and user text hold a digit per bit and so read back to the same size. Support text
    // loses the clear bits after the last set one: 1 4 comes back as 4 bits, not 5, so it is not
    // read back here.
    QCOMPARE(bitArrayFromString(plain), bits);
    QCOMPARE(bitArrayFromUserString(user), bits);
}

void TestHelpers::bitArrayFromText_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QBitArray>("fromPlain");
    QTest::addColumn<QBitArray>("fromUser");

    // The x reads as a clear bit but still takes up a place.
    QTest::newRow("1x1") << "1x1" << bitsOf(3, {0, 2}) << bitsOf(3, {0, 2});
    // Tells the two directions apart: the leading 1 is bit 2 in plain text and bit 0 in user text.
    QTest::newRow("110") << "110" << bitsOf(3, {1, 2}) << bitsOf(3, {0, 1});
    QTest::newRow("0") << "0" << bitsOf(1, {}) << bitsOf(1, {});
}

void TestHelpers::bitArrayFromText()
{
    QFETCH(QString, text);
    QFETCH(QBitArray, fromPlain);
    QFETCH(QBitArray, fromUser);
    QCOMPARE(bitArrayFromString(text), fromPlain);
    QCOMPARE(bitArrayFromUserString(text), fromUser);
}

void TestHelpers::bitArrayFromSupportText_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QBitArray>("bits");

    QTest::newRow("1 4") << "1 4" << bitsOf(4, {0, 3});
    QTest::newRow("extra blanks") << " 2  5 " << bitsOf(5, {1, 4});
    QTest::newRow("unsorted") << "5 2" << bitsOf(5, {1, 4});
    // Numbers start at 1, so 0 is as bad as -3 or abc. The largest good number, 5, sets the size.
    QTest::newRow("bad parts ignored") << "0 -3 abc 2 5" << bitsOf(5, {1, 4});
    QTest::newRow("only bad parts") << "0 -3 abc" << QBitArray();
    QTest::newRow("70") << "70" << bitsOf(70, {69});
    // Too large for an int, the first number is skipped like other bad parts instead of wrapping
    // to some index.
    QTest::newRow("beyond int") << "99999999999 3" << bitsOf(3, {2});
}

void TestHelpers::bitArrayFromSupportText()
{
    QFETCH(QString, text);
    QFETCH(QBitArray, bits);
    const QBitArray result = bitArrayFromSupportString(text);
    QCOMPARE(result, bits);
    // Equality of bit arrays doesn't tell null from empty, so nullness is compared separately.
    QCOMPARE(result.isNull(), bits.isNull());
}

void TestHelpers::bitArrayEmptyForms()
{
    // Empty inputs give null values in every form.
    QVERIFY(bitArrayAsString(QBitArray()).isNull());
    QVERIFY(bitArrayAsUserString(QBitArray()).isNull());
    QVERIFY(bitArrayAsSupportString(QBitArray()).isNull());
    QVERIFY(bitArrayFromString(QString()).isNull());
    QVERIFY(bitArrayFromUserString(QStringLiteral("")).isNull());
    QVERIFY(bitArrayFromSupportString(QString()).isNull());
}

void TestHelpers::highestSetBit_data()
{
    QTest::addColumn<QBitArray>("bits");
    QTest::addColumn<int>("highest");
    // -1 stands both for no bits and for bits that are all clear, since 0 is a real index.
    QTest::newRow("empty") << QBitArray() << -1;
    QTest::newRow("none set") << bitsOf(8, {}) << -1;
    QTest::newRow("bit 0") << bitsOf(8, {0}) << 0;
    QTest::newRow("bits 2 and 5") << bitsOf(8, {2, 5}) << 5;
    QTest::newRow("top bit") << bitsOf(70, {1, 69}) << 69;
}

void TestHelpers::highestSetBit()
{
    QFETCH(QBitArray, bits);
    QFETCH(int, highest);
    // The :: is needed: inside the class the bare name finds this slot, which takes no arguments.
    QCOMPARE(::highestSetBit(bits), highest);
}

void TestHelpers::checkedConnect()
{
    Emitter emitter;
    Receiver receiver;
    // SIGNAL and SLOT give text that is matched at run time, so a bad name shows in the result,
    // not at compile time.
    QVERIFY(checked_connect(&emitter, SIGNAL(fired(int)), &receiver, SLOT(onFired(int))));
    emit emitter.fired(3);
    QCOMPARE(receiver.received, QList<int> {3});

    // Signal to signal, with an explicit connection type.
    Emitter relay;
    QSignalSpy spy(&relay, &Emitter::fired);
    // Connected after the first emit, relay passes on just the 4. A direct connection delivers
    // within emit, so the count can be checked at once.
    QVERIFY(checked_connect(&emitter, SIGNAL(fired(int)), &relay, SIGNAL(fired(int)), Qt::DirectConnection));
    emit emitter.fired(4);
    QCOMPARE(spy.count(), 1);
    QCOMPARE(spy.at(0).at(0).toInt(), 4);
}

void TestHelpers::checkedConnectFails()
{
    Emitter emitter;
    Receiver receiver;
    MessageCapture capture;
    QVERIFY(!checked_connect(&emitter, SIGNAL(noSuchSignal()), &receiver, SLOT(onFired(int))));
    QVERIFY(!checked_connect(&emitter, SIGNAL(fired(int)), &receiver, SLOT(noSuchSlot(int))));
    QVERIFY(!checked_connect(nullptr, SIGNAL(fired(int)), &receiver, SLOT(onFired(int))));
    // Only Qt's own warnings, one per failure.
    QCOMPARE(capture.messages().size(), 3);
    for (const auto &m : capture.messages()) {
        QCOMPARE(m.first, QtWarningMsg);
        QVERIFY2(m.second.startsWith(QLatin1String("QObject::connect")), qPrintable(m.second));
    }
}

void TestHelpers::hexdumpRows_data()
{
    QTest::addColumn<QByteArray>("data");
    QTest::addColumn<int>("width");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QStringList>("lines");

    const QString gap = QStringLiteral("   ");
    QByteArray sixteen;
    for (int i = 0; i < 16; ++i)
        sixteen.append(char(0x30 + i));
    QTest::newRow("16 bytes, width 16")
        << sixteen << 16 << QString()
        << QStringList {"00 - 30 31 32 33 34 35 36 37 38 39 3a 3b 3c 3d 3e 3f  0123456789:;<=>? \n"};

    QByteArray twenty;
    // Steps of 13 stay within a byte (19 * 13 = 247) and mix printable values with unprintable
    // ones, which show as dots.
    for (int i = 0; i < 20; ++i)
        twenty.append(char(i * 13));
    // Offsets are decimal: the third row starts at 16. Later rows have blanks in place of the
    // title to keep the columns in line, and the short row gets 3 blanks for each of its 4 absent
    // bytes.
    QTest::newRow("20 bytes, width 8, titled")
        << twenty << 8 << QStringLiteral("T:")
        << QStringList {"T:00 - 00 0d 1a 27 34 41 4e 5b  ...'4AN[ \n", "  08 - 68 75 82 8f 9c a9 b6 c3  hu...... \n",
               "  16 - d0 dd ea f7 " + gap + gap + gap + gap + " .... \n"};

    // A width not smaller than the data falls back to 16.
    QTest::newRow("width 8, 8 bytes") << QByteArray("abcdefgh") << 8 << QString()
                                      << QStringList {
                                             "00 - 61 62 63 64 65 66 67 68 " + QString(8 * 3, ' ') + " abcdefgh \n"};
    QTest::newRow("default width, 17 bytes")
        << QByteArray(17, '~') << 0 << QString()
        << QStringList {"00 - " + QString("7e ").repeated(16) + " " + QString(16, '~') + " \n",
               "16 - 7e " + QString(15 * 3, ' ') + " ~ \n"};
}

void TestHelpers::hexdumpRows()
{
    QFETCH(QByteArray, data);
    QFETCH(int, width);
    QFETCH(QString, title);
    QFETCH(QStringList, lines);

    MessageCapture capture;
    // The cast keeps just the low byte, so widths in the rows must stay within 0 to 255; 0 selects
    // the default of 16.
    hexdump(data, static_cast<unsigned char>(width), title);
    QCOMPARE(capture.all(), lines);
    for (const auto &m : capture.messages())
        QCOMPARE(m.first, QtDebugMsg);
}

void TestHelpers::hexdumpExampleLine()
{
    // Four bytes in a row of 16 leave 12 * 3 = 36 blanks. The newline byte 0a must show as a dot,
    // or it would split the line.
    const QString line = QStringLiteral("Head:00 - 41 42 0a 43 ") + QString(36, ' ') + QStringLiteral(" AB.C \n");
    // Has to precede the call: QtTest then expects this exact message and fails the test if it
    // doesn't come. A MessageCapture here would take the line before QtTest sees it.
    QTest::ignoreMessage(QtDebugMsg, line.toUtf8().constData());
    hexdump(QByteArray::fromHex("41420a43"), 0, QStringLiteral("Head:"));
}

void TestHelpers::hexdumpEmptyWritesNothing()
{
    MessageCapture capture;
    // Without data even the title stays unwritten.
    hexdump(QByteArray(), 0, QStringLiteral("title"));
    hexdump(QByteArray(), 4);
    QVERIFY(capture.messages().isEmpty());
}

void TestHelpers::hostAddressOrder()
{
    const QHostAddress a(QStringLiteral("10.0.0.2"));
    const QHostAddress b(QStringLiteral("9.0.0.1"));
    QVERIFY(a < b);
    QVERIFY(!(b < a));
    const QHostAddress same(QStringLiteral("10.0.0.2"));
    // Equal addresses must be less in neither direction, as std::sort requires.
    QVERIFY(!(a < same));
    QVERIFY(!(same < a));

    QList<QHostAddress> list {b, QHostAddress(QStringLiteral("192.168.1.1")), a};
    std::sort(list.begin(), list.end());
    QCOMPARE(list.first(), a);
    QCOMPARE(list.last(), b);
}

void TestHelpers::localeAware()
{
    // Works as a less-than, not a three-way compare, so equal strings give false.
    QVERIFY(localeAwareCompare(QStringLiteral("apple"), QStringLiteral("banana")));
    QVERIFY(!localeAwareCompare(QStringLiteral("banana"), QStringLiteral("apple")));
    QVERIFY(!localeAwareCompare(QStringLiteral("same"), QStringLiteral("same")));

    QStringList list {"cherry", "apple", "banana"};
    qLocaleAwareStringSort(list);
    QCOMPARE(list, (QStringList {"apple", "banana", "cherry"}));
}

void TestHelpers::dateTimesIgnoringMilliseconds_data()
{
    QTest::addColumn<QDateTime>("a");
    QTest::addColumn<QDateTime>("b");
    QTest::addColumn<bool>("equal");

    // Starts at 100 ms, so adding 850 gives 950 and stays within the same second.
    const QDateTime base(QDate(2021, 3, 4), QTime(10, 20, 30, 100), Qt::UTC);
    QTest::newRow("same") << base << base << true;
    QTest::newRow("milliseconds differ") << base << base.addMSecs(850) << true;
    QTest::newRow("seconds differ") << base << base.addSecs(1) << false;
    QTest::newRow("next day") << base << base.addDays(1) << false;
    // 12:20:30.105 at +02:00 against 10:20:30.100 UTC: instants are compared, not clock readings.
    QTest::newRow("same instant, other zone")
        << base << base.toTimeZone(QTimeZone(QByteArrayLiteral("UTC+02:00"))).addMSecs(5) << true;
    QTest::newRow("both invalid") << QDateTime() << QDateTime() << true;
    QTest::newRow("one invalid") << base << QDateTime() << false;
}

void TestHelpers::dateTimesIgnoringMilliseconds()
{
    QFETCH(QDateTime, a);
    QFETCH(QDateTime, b);
    QFETCH(bool, equal);
    QCOMPARE(compareDateTimesIgnoringMilliSeconds(a, b), equal);
    QCOMPARE(compareDateTimesIgnoringMilliSeconds(b, a), equal);
}

void TestHelpers::elidedForLog_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("maxBytes");
    QTest::addColumn<QString>("expected");
    QTest::newRow("short") << "abc" << 3 << "abc";
    QTest::newRow("empty") << "" << 0 << "";
    // The limit covers the kept text, not the suffix, which gives the full length in UTF-8 bytes.
    // Text exactly at the limit stays whole.
    QTest::newRow("long") << "abcdef" << 3 << "abc... (6 bytes)";
    // "\u00e4" is two bytes: a cut inside it leaves it out whole.
    QTest::newRow("cut inside a character") << QString::fromUtf8("ab\xc3\xa4z") << 3 << "ab... (5 bytes)";
    // At 4 bytes both c3 and a4 fit. What follows \xa4 in the literal must not be a hex digit, or
    // the escape would take it in.
    QTest::newRow("cut after a character")
        << QString::fromUtf8("ab\xc3\xa4z") << 4 << QString::fromUtf8("ab\xc3\xa4... (5 bytes)");
    QTest::newRow("one KiB") << QString(3000, 'x') << 1024 << QString(1024, 'x') + "... (3000 bytes)";
}

void TestHelpers::elidedForLog()
{
    QFETCH(QString, text);
    QFETCH(int, maxBytes);
    QFETCH(QString, expected);
    QCOMPARE(::elidedForLog(text, maxBytes), expected);
}

void TestHelpers::rounding_data()
{
    QTest::addColumn<double>("value");
    QTest::addColumn<uint>("digits");
    QTest::addColumn<double>("expected");

    // Halves go towards positive infinity: 0.125 scales to 12.5 and gives 13, while -0.125 scales
    // to -12.5 and gives -12.
    QTest::newRow("0.125, 2") << 0.125 << 2u << 0.13;
    QTest::newRow("-0.125, 2") << -0.125 << 2u << -0.12;
    // The nearest double to 1.005 lies slightly below it, so it scales to under 100.5 and goes
    // down.
    QTest::newRow("1.005, 2 (just below half)") << 1.005 << 2u << 1.0;
    QTest::newRow("2.5, 0") << 2.5 << 0u << 3.0;
    QTest::newRow("-2.5, 0") << -2.5 << 0u << -2.0;
    QTest::newRow("-2.6, 0") << -2.6 << 0u << -3.0;
    QTest::newRow("3.14159, 3") << 3.14159 << 3u << 3.142;
    // Scaled values beyond the int range are rounded, not wrapped.
    QTest::newRow("3e9, 0") << 3e9 << 0u << 3e9;
    QTest::newRow("-3000000000.5, 0") << -3000000000.5 << 0u << -3000000000.0;
    QTest::newRow("12345678.125, 2") << 12345678.125 << 2u << 12345678.13;
    QTest::newRow("1e300, 2") << 1e300 << 2u << 1e300;
    // Ten to the power of 400 is beyond a double, so the value must come back unchanged, not as
    // NaN or infinity.
    QTest::newRow("1.5, 400 digits") << 1.5 << 400u << 1.5;
}

void TestHelpers::rounding()
{
    QFETCH(double, value);
    QFETCH(uint, digits);
    QFETCH(double, expected);
    QCOMPARE(::round(value, digits), expected);
}

void TestHelpers::roundingNonFinite()
{
    // NaN doesn't equal itself, hence isnan; infinity does and can be compared directly.
    QVERIFY(std::isnan(::round(std::nan(""), 2)));
    QCOMPARE(::round(HUGE_VAL, 2), HUGE_VAL);
}

void TestHelpers::listUtils()
{
    QCOMPARE(QListUtils::intToQString(-42), QStringLiteral("-42"));
    QCOMPARE(QListUtils::convert({3, 1, 2}), (QStringList {"3", "1", "2"}));
    QCOMPARE(QListUtils::toCommaSeparatedList({1, 2, 3}), QStringLiteral("1,2,3"));
    // Null and empty strings compare equal, so either result passes.
    QCOMPARE(QListUtils::toCommaSeparatedList({}), QString());
    QVERIFY(QListUtils::convert({}).isEmpty());
}

// Runs under a QCoreApplication, so the tests need no display.
QTEST_GUILESS_MAIN(TestHelpers)
#include "tst_helpers.moc"
