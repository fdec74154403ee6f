/*
 * Tests a fraction type with int terms, mostly by printing both terms, so that sign placement and
 * reduction are checked as well as the value. Tables drive construction, gcd and the four
 * operators. Results whose terms do not fit into int are expected to become the closest fraction
 * that does. Reading from a data stream bypasses normalisation, and the tests use that to obtain
 * values such as a negative denominator and feed them back into the arithmetic.
 */
#include "util/core/Rational.h"

#include <QDataStream>
#include <QtTest>

#include <limits>

namespace {

constexpr int intMax = std::numeric_limits<int>::max();
// Its magnitude, 2147483648, is one more than intMax, so it cannot be negated within int. Many of
// the edge rows below rest on this.
constexpr int intMin = std::numeric_limits<int>::min();

// Shows the terms exactly as stored. Comparing text keeps 2/4 and 1/2 apart and makes a failed
// comparison readable.
QString terms(const Rational &r)
{
    return QStringLiteral("%1/%2").arg(r.numerator()).arg(r.denominator());
}

} // namespace

class TestRational : public QObject
{
    Q_OBJECT

private slots:
    void construction_data();
    void construction();
    void init64();
    void gcd_data();
    void gcd();
    void arithmetic_data();
    void arithmetic();
    void integralPart_data();
    void integralPart();
    void equalityComparesTerms();
    void zeroDenominator();
    void overflowGivesClosestFraction_data();
    void overflowGivesClosestFraction();
    void subtraction_data();
    void subtraction();
    void equalValuesDifferByZero();
    void dataStream();
    void debugForm();
    void metaType();
};

void TestRational::construction_data()
{
    QTest::addColumn<int>("numerator");
    QTest::addColumn<int>("denominator");
    QTest::addColumn<bool>("reduce");
    QTest::addColumn<QString>("expected");

    // Zero becomes 0/1 even when no reduction is asked for.
    QTest::newRow("0/-5") << 0 << -5 << false << "0/1";
    QTest::newRow("0/-5 reduced") << 0 << -5 << true << "0/1";
    // The sign moves to the numerator whether or not the terms are reduced, so the denominator
    // ends up positive.
    QTest::newRow("3/-6") << 3 << -6 << false << "-3/6";
    QTest::newRow("3/-6 reduced") << 3 << -6 << true << "-1/2";
    QTest::newRow("-4/-8 reduced") << -4 << -8 << true << "1/2";
    QTest::newRow("30000/1001") << 30000 << 1001 << true << "30000/1001";
    QTest::newRow("4/2 unreduced") << 4 << 2 << false << "4/2";
    // Moving the sign of INT_MIN cannot be stored exactly; the closest fraction is kept.
    QTest::newRow("1/INT_MIN") << 1 << intMin << false << QString("-1/%1").arg(intMax);
    // The common divisor is 2147483648, which does not fit into int, so the reduction has to work
    // in a wider type.
    QTest::newRow("INT_MIN/INT_MIN reduced") << intMin << intMin << true << "1/1";
}

void TestRational::construction()
{
    QFETCH(int, numerator);
    QFETCH(int, denominator);
    QFETCH(bool, reduce);
    QFETCH(QString, expected);
    QCOMPARE(terms(Rational(numerator, denominator, reduce)), expected);
}

void TestRational::init64()
{
    QCOMPARE(terms(Rational()), QStringLiteral("0/1"));
    QCOMPARE(terms(Rational(7)), QStringLiteral("7/1"));
    QCOMPARE(terms(Rational(-7)), QStringLiteral("-7/1"));

    Rational r;
    // Neither term fits into int, but dividing by the common divisor 2000000000 gives 3/2.
    // Reduction must therefore come before narrowing.
    r.init(6000000000LL, 4000000000LL, true);
    QCOMPARE(terms(r), QStringLiteral("3/2"));
    // Both signs flip, yet the terms are not reduced: -10/-4 becomes 10/4, not 5/2.
    r.init(-10, -4, false);
    QCOMPARE(terms(r), QStringLiteral("10/4"));
    QCOMPARE(terms(Rational::make64(-60000000000LL, 20000000000LL)), QStringLiteral("-3/1"));
    QCOMPARE(terms(Rational::make64(0, -3)), QStringLiteral("0/1"));
}

void TestRational::gcd_data()
{
    QTest::addColumn<qint64>("a");
    QTest::addColumn<qint64>("b");
    QTest::addColumn<qint64>("expected");

    QTest::newRow("12, 18") << qint64(12) << qint64(18) << qint64(6);
    // The result is positive whatever the signs, so dividing both terms by it does not change the
    // sign of the fraction.
    QTest::newRow("-12, 18") << qint64(-12) << qint64(18) << qint64(6);
    QTest::newRow("12, -18") << qint64(12) << qint64(-18) << qint64(6);
    QTest::newRow("0, 5") << qint64(0) << qint64(5) << qint64(5);
    QTest::newRow("coprime") << qint64(30000) << qint64(1001) << qint64(1);
    // Beyond what callers pass: no division by zero.
    QTest::newRow("5, 0") << qint64(5) << qint64(0) << qint64(5);
    QTest::newRow("0, 0") << qint64(0) << qint64(0) << qint64(0);
    // The magnitude of this value does not fit into qint64, so taking the absolute value in that
    // type first would overflow.
    QTest::newRow("LLONG_MIN, 2") << std::numeric_limits<qint64>::min() << qint64(2) << qint64(2);
}

void TestRational::gcd()
{
    QFETCH(qint64, a);
    QFETCH(qint64, b);
    QFETCH(qint64, expected);
    // The cast gives both sides one type, as QCOMPARE requires.
    QCOMPARE(qint64(Rational::gcd(a, b)), expected);
}

void TestRational::arithmetic_data()
{
    QTest::addColumn<Rational>("a");
    QTest::addColumn<QChar>("op");
    QTest::addColumn<Rational>("b");
    QTest::addColumn<QString>("expected");

    QTest::newRow("1/2 + 1/3") << Rational(1, 2, false) << QChar('+') << Rational(1, 3, false) << "5/6";
    QTest::newRow("1/2 - 1/2") << Rational(1, 2, false) << QChar('-') << Rational(1, 2, false) << "0/1";
    QTest::newRow("2/3 * 3/2") << Rational(2, 3, false) << QChar('*') << Rational(3, 2, false) << "1/1";
    // Multiplying by the inverse gives 4/-2, so the sign has to be moved and the terms reduced to
    // reach -2/1.
    QTest::newRow("1/2 / -1/4") << Rational(1, 2, false) << QChar('/') << Rational(-1, 4, false) << "-2/1";
    // Cross-multiplying gives (2*6 + 3*4)/(4*6) = 24/24, which reduces to 1/1.
    QTest::newRow("unreduced operands") << Rational(2, 4, false) << QChar('+') << Rational(3, 6, false) << "1/1";
    QTest::newRow("1/4 - 3/4") << Rational(1, 4, false) << QChar('-') << Rational(3, 4, false) << "-1/2";
    QTest::newRow("frame rate * 1001") << Rational(30000, 1001, false) << QChar('*') << Rational(1001) << "30000/1";
    // Exact 64-bit intermediates: products of two 32-bit terms that are reduced back.
    QTest::newRow("big products reduce") << Rational(intMax, 65536, false) << QChar('*')
                                         << Rational(65536, intMax, false) << "1/1";
    // Cross-multiplied, the numerator is 2147483646*2 + 1*2 = 4294967294 over 4. It exceeds int
    // until it is reduced to 2147483647/2.
    QTest::newRow("big sum") << Rational(intMax - 1, 2, false) << QChar('+') << Rational(1, 2, false)
                             << QString("%1/2").arg(intMax);
}

void TestRational::arithmetic()
{
    QFETCH(Rational, a);
    QFETCH(QChar, op);
    QFETCH(Rational, b);
    QFETCH(QString, expected);

    Rational result;
    switch (op.toLatin1()) {
    case '+':
        result = a + b;
        break;
    case '-':
        result = a - b;
        break;
    case '*':
        result = a * b;
        break;
    // Division is the fallback, so a mistyped operator in the table would be run as a division.
    default:
        result = a / b;
        break;
    }
    QCOMPARE(terms(result), expected);
}

void TestRational::integralPart_data()
{
    QTest::addColumn<Rational>("value");
    QTest::addColumn<int>("integral");
    QTest::addColumn<bool>("isIntegral");

    // The value -3.5 is cut towards zero to -3; rounding down would give -4.
    QTest::newRow("-7/2") << Rational(-7, 2, false) << -3 << false;
    QTest::newRow("7/2") << Rational(7, 2, false) << 3 << false;
    // An unreduced 4/2 is not reported as integral although its value is 2, so reduce before
    // asking.
    QTest::newRow("4/2 unreduced") << Rational(4, 2, false) << 2 << false;
    QTest::newRow("4/2 reduced") << Rational(4, 2, true) << 2 << true;
    QTest::newRow("5") << Rational(5) << 5 << true;
    QTest::newRow("0") << Rational() << 0 << true;
}

void TestRational::integralPart()
{
    QFETCH(Rational, value);
    QFETCH(int, integral);
    QFETCH(bool, isIntegral);
    QCOMPARE(value.integralPart(), integral);
    QCOMPARE(value.isIntegral(), isIntegral);
}

void TestRational::equalityComparesTerms()
{
    // Equality compares terms, not values: 2/4 and 1/2 differ until 2/4 is reduced.
    QVERIFY(Rational(2, 4, false) != Rational(1, 2, true));
    QVERIFY(!(Rational(2, 4, false) == Rational(1, 2, true)));
    QVERIFY(Rational(2, 4, true) == Rational(1, 2, false));
    QVERIFY(-Rational(1, 2, false) == Rational(-1, 2, false));
    QVERIFY(-Rational(2, 4, false) == Rational(-1, 2, false)); // negation reduces
    QVERIFY(-Rational() == Rational());
}

void TestRational::zeroDenominator()
{
    // A zero denominator is outside the type's domain; nothing may crash and the result keeps
    // the zero denominator so that it stays recognisable.
    QCOMPARE(terms(Rational(3, 0, false)), QStringLiteral("3/0"));
    // The common divisor of 6 and 0 is 6, which leaves 1/0 and keeps the sign of the numerator.
    QCOMPARE(terms(Rational(6, 0, true)), QStringLiteral("1/0"));
    QCOMPARE(terms(Rational(-6, 0, true)), QStringLiteral("-1/0"));
    QCOMPARE(terms(Rational::make64(-6, 0)), QStringLiteral("-1/0"));
    QCOMPARE(terms(Rational(1, 2, false) / Rational()), QStringLiteral("1/0"));
    QCOMPARE(terms(Rational(-1, 2, false) / Rational()), QStringLiteral("-1/0"));
    // Both terms come out as zero here, and the zero numerator wins: the result is plain 0/1, with
    // no trace of the division by zero.
    QCOMPARE(terms(Rational() / Rational()), QStringLiteral("0/1"));
    // There is no meaningful integral part, so 0 is returned in place of a division that would
    // trap.
    QCOMPARE(Rational(3, 0, false).integralPart(), 0);
    QVERIFY(!Rational(3, 0, false).isIntegral());
    // The sum is (3*1 + 1*0)/(0*1) = 3/0, reduced to 1/0, so the zero denominator carries through
    // a sum.
    QCOMPARE(terms(Rational(3, 0, false) + Rational(1)), QStringLiteral("1/0"));
}

void TestRational::overflowGivesClosestFraction_data()
{
    QTest::addColumn<Rational>("a");
    QTest::addColumn<QChar>("op");
    QTest::addColumn<Rational>("b");
    QTest::addColumn<QString>("expected");

    QTest::newRow("too large a product") << Rational(intMax) << QChar('*') << Rational(2)
                                         << QString("%1/1").arg(intMax);
    QTest::newRow("too negative a product")
        << Rational(intMin) << QChar('*') << Rational(2) << QString("%1/1").arg(intMin);
    QTest::newRow("negating INT_MIN") << Rational(0) << QChar('-') << Rational(intMin) << QString("%1/1").arg(intMax);
    // The exact value is a third of 1/INT_MAX. The nearest choices are 0 and 1/INT_MAX, and 0 is
    // closer; the next row, at two thirds, goes the other way.
    QTest::newRow("too small a value") << Rational(1, intMax, false) << QChar('*') << Rational(1, 3, false) << "0/1";
    QTest::newRow("just representable as 1/INT_MAX")
        << Rational(1, intMax, false) << QChar('*') << Rational(2, 3, false) << QString("1/%1").arg(intMax);
    // 46341^2 is just above INT_MAX.
    QTest::newRow("denominator too large")
        << Rational(1, 46341, false) << QChar('*') << Rational(1, 46341, false) << QString("1/%1").arg(intMax);
    // 65537 squared is 4295098369, more than twice INT_MAX, so the value is below half of
    // 1/INT_MAX and becomes 0.
    QTest::newRow("denominator far too large")
        << Rational(1, 65537, false) << QChar('*') << Rational(1, 65537, false) << "0/1";
    // 1000000007/1000000009 squared: neither term fits; its continued fraction gives the best fit.
    QTest::newRow("both terms too large") << Rational(1000000007, 1000000009, false) << QChar('*')
                                          << Rational(1000000007, 1000000009, false) << "500000003/500000005";
    // (2^31-1)/2 + (2^31-1)/3 = 5(2^31-1)/6: the numerator does not fit, the value does.
    QTest::newRow("numerator too large") << Rational(intMax, 2, false) << QChar('+') << Rational(intMax, 3, false)
                                         << "1789569706/1";
}

void TestRational::overflowGivesClosestFraction()
{
    QFETCH(Rational, a);
    QFETCH(QChar, op);
    QFETCH(Rational, b);
    QFETCH(QString, expected);

    const Rational result = op == QLatin1Char('*') ? a * b : op == QLatin1Char('+') ? a + b : a - b;
    QCOMPARE(terms(result), expected);
}

// Differences computed in full, then stored as the closest fraction that fits (the expected
// values from Python's fractions, bounded the same way).
void TestRational::subtraction_data()
{
    QTest::addColumn<Rational>("a");
    QTest::addColumn<Rational>("b");
    QTest::addColumn<QString>("expected");

    // Subtraction cannot be done by adding a stored negation: -INT_MIN would be held as INT_MAX,
    // and the sum would be -1 where 0 is expected.
    QTest::newRow("INT_MIN - INT_MIN") << Rational(intMin) << Rational(intMin) << "0/1";
    QTest::newRow("INT_MIN/3 - INT_MIN/3") << Rational(intMin, 3, false) << Rational(intMin, 3, false) << "0/1";
    // The exact value is -4294967296/3, about -1431655765.33, and just a denominator of 1 keeps
    // the numerator within int.
    QTest::newRow("INT_MIN - INT_MIN/3") << Rational(intMin) << Rational(intMin, 3, false) << "-1431655765/1";
    QTest::newRow("INT_MIN - 1") << Rational(intMin) << Rational(1) << QString("%1/1").arg(intMin);
    QTest::newRow("INT_MAX - INT_MIN") << Rational(intMax) << Rational(intMin) << QString("%1/1").arg(intMax);
    QTest::newRow("1/46341 - -1/46342") << Rational(1, 46341, false) << Rational(-1, 46342, false)
                                        << "92679/2147441939";
    // The exact value is about 502009164.234. The denominator can be at most 4 before the
    // numerator overflows, and 2008036657/4 is 502009164.25.
    QTest::newRow("INT_MAX/7 - -INT_MAX/11")
        << Rational(intMax, 7, false) << Rational(-intMax, 11, false) << "2008036657/4";
    // The numerators add up to -4294967294, exactly twice -INT_MAX, so this result is exact
    // although the intermediate sum does not fit into int.
    QTest::newRow("INT_MIN/INT_MAX - (INT_MAX-1)/INT_MAX")
        << Rational(intMin, intMax, false) << Rational(intMax - 1, intMax, false) << "-2/1";
    QTest::newRow("1/INT_MAX - 1/(INT_MAX-1)") << Rational(1, intMax, false) << Rational(1, intMax - 1, false) << "0/1";
    QTest::newRow("30000/1001 - -24000/1001")
        << Rational(30000, 1001, false) << Rational(-24000, 1001, false) << "54000/1001";
}

void TestRational::subtraction()
{
    QFETCH(Rational, a);
    QFETCH(Rational, b);
    QFETCH(QString, expected);
    QCOMPARE(terms(a - b), expected);
}

void TestRational::equalValuesDifferByZero()
{
    QList<Rational> values {Rational(intMin), Rational(intMax), Rational(intMin, intMax, false),
        Rational(intMax, intMin, false), Rational(1, intMin, false), Rational(intMin, 3, false),
        Rational(-intMax, 2, false), Rational(30000, 1001, false), Rational(2, 4, false), Rational()};
    // Terms read from a stream are kept as they come, a negative denominator included.
    for (const char *raw : {"80000000ffffffff", "00000002fffffffc", "8000000080000000"}) {
        // The stream is big-endian by default: the first eight hex digits are the numerator and
        // the rest the denominator, so the second entry reads as 2/-4.
        QDataStream in(QByteArray::fromHex(raw));
        Rational value;
        in >> value;
        values << value;
    }
    for (const Rational &value : values)
        QVERIFY2(terms(value - value) == QStringLiteral("0/1"), qPrintable(terms(value)));
}

void TestRational::dataStream()
{
    QByteArray bytes;
    {
        QDataStream out(&bytes, QIODevice::WriteOnly);
        out << Rational(-30000, 1001, false);
    }
    // The format is two 4-byte integers, numerator first, with nothing around them: -30000 is
    // ffff8ad0 and 1001 is 000003e9.
    QCOMPARE(bytes.toHex(), QByteArray("ffff8ad0000003e9"));

    QByteArray little;
    {
        QDataStream out(&little, QIODevice::WriteOnly);
        // The byte order is taken from the stream, so writer and reader must agree on it.
        out.setByteOrder(QDataStream::LittleEndian);
        out << Rational(1, 2, false);
    }
    QCOMPARE(little.toHex(), QByteArray("0100000002000000"));

    // Read back as stored, without normalising.
    const QByteArray raw = QByteArray::fromHex("00000002fffffffc");
    QDataStream in(raw);
    Rational r;
    in >> r;
    QCOMPARE(terms(r), QStringLiteral("2/-4"));
    QCOMPARE(r.integralPart(), 0);

    const QByteArray minOverMinusOne = QByteArray::fromHex("80000000ffffffff");
    QDataStream in2(minOverMinusOne);
    in2 >> r;
    QCOMPARE(r.integralPart(), intMax); // no trap on INT_MIN / -1
    // Arithmetic normalises what the stream left alone: -2147483648/-1 times 1 is 2147483648,
    // stored as INT_MAX.
    QCOMPARE(terms(r * Rational(1)), QString("%1/1").arg(intMax));

    // Six bytes hold the first term but only half of the second. After the failed read r must
    // still have both terms from the previous read, not a mix with the new numerator 1.
    const QByteArray shortData = QByteArray::fromHex("000000010000");
    QDataStream in3(shortData);
    in3 >> r;
    QCOMPARE(in3.status(), QDataStream::ReadPastEnd);
    QCOMPARE(terms(r), QStringLiteral("-2147483648/-1"));
}

void TestRational::debugForm()
{
    QString out;
    QDebug(&out) << Rational(30000, 1001, false);
    // The quotes and the trailing space come from QDebug's handling of strings; noquote() below
    // removes the quotes but not the space.
    QCOMPARE(out, QStringLiteral("\"30000/1001\" "));
    out.clear();
    QDebug(&out).noquote() << Rational(-1, 2, false);
    QCOMPARE(out, QStringLiteral("-1/2 "));
}

void TestRational::metaType()
{
    // Looking the type up by name must give the same id as the static lookup. The Rational columns
    // in the tables above depend on this registration as well.
    QCOMPARE(QMetaType::type("Rational"), qMetaTypeId<Rational>());
    const QVariant v = QVariant::fromValue(Rational(3, 4, false));
    QCOMPARE(QString(v.typeName()), QStringLiteral("Rational"));
    QCOMPARE(v.value<Rational>(), Rational(3, 4, false));
}

QTEST_GUILESS_MAIN(TestRational)
#include "tst_rational.moc"
