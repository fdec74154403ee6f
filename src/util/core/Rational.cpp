#include "util/core/Rational.h"

#include <QDataStream>
#include <QDebug>
#include <QString>

#include <limits>

namespace {

using Wide = __int128;
using UWide = unsigned __int128;

constexpr long long intMax = std::numeric_limits<int>::max();
constexpr long long intMin = std::numeric_limits<int>::min();

UWide magnitude(Wide v)
{
    return v < 0 ? UWide(0) - UWide(v) : UWide(v);
}

UWide gcdWide(UWide a, UWide b)
{
    while (b != 0) {
        const UWide r = a % b;
        a = b;
        b = r;
    }
    return a;
}

// |p/q - a/b| compared with |p/q - c/d| (all non-negative, b and d > 0): true when a/b is
// at least as close. The terms stay far enough below 2^128 for the cross products.
bool atLeastAsClose(UWide p, UWide q, UWide a, UWide b, UWide c, UWide d)
{
    const UWide e1 = p * b > a * q ? p * b - a * q : a * q - p * b;
    const UWide e2 = p * d > c * q ? p * d - c * q : c * q - p * d;
    return e1 * d <= e2 * b;
}

// The fraction closest to p/q whose numerator is at most maxNum and denominator at most
// maxDen (continued fractions with semiconvergents). p >= 0, q > 0.
void closestFraction(UWide p, UWide q, UWide maxNum, UWide maxDen, UWide &num, UWide &den)
{
    UWide h0 = 0, h1 = 1, k0 = 1, k1 = 0;
    UWide x = p, y = q;
    while (true) {
        const UWide a = x / y;
        const UWide h2 = a * h1 + h0;
        const UWide k2 = a * k1 + k0;
        if (h2 > maxNum || k2 > maxDen) {
            // The largest step t that stays in bounds gives a semiconvergent.
            UWide t = a;
            if (h1 != 0)
                t = qMin(t, (maxNum - h0) / h1);
            if (k1 != 0)
                t = qMin(t, (maxDen - k0) / k1);
            const UWide hs = t * h1 + h0;
            const UWide ks = t * k1 + k0;
            if (k1 == 0 || (ks != 0 && !atLeastAsClose(p, q, h1, k1, hs, ks))) {
                num = hs;
                den = ks;
            } else {
                num = h1;
                den = k1;
            }
            return;
        }
        h0 = h1;
        h1 = h2;
        k0 = k1;
        k1 = k2;
        const UWide r = x - a * y;
        if (r == 0) {
            num = h1;
            den = k1;
            return;
        }
        x = y;
        y = r;
    }
}

// Stores n/d, already sign-normalised, in 32 bits. Terms that do not fit give the closest
// fraction that does, so a result is never wrapped into a different value.
void store(Wide n, Wide d, int &numerator, int &denominator)
{
    if (n >= intMin && n <= intMax && d >= intMin && d <= intMax) {
        numerator = int(n);
        denominator = int(d);
        return;
    }
    const bool negative = n < 0;
    const UWide maxNum = negative ? UWide(-intMin) : UWide(intMax);
    UWide num = 0, den = 1;
    if (d == 0) {
        num = 1; // n/0 reduced
        den = 0;
    } else {
        closestFraction(magnitude(n), UWide(d), maxNum, UWide(intMax), num, den);
    }
    if (num == 0) {
        numerator = 0;
        denominator = 1;
        return;
    }
    numerator = negative ? int(-Wide(num)) : int(num);
    denominator = int(den);
}

// The normalisation every result goes through: zero is 0/1, the denominator's sign moves to
// the numerator, and the terms are reduced when asked.
void normalise(Wide n, Wide d, bool reduce, int &numerator, int &denominator)
{
    if (n == 0) {
        numerator = 0;
        denominator = 1;
        return;
    }
    if (d < 0) {
        n = -n;
        d = -d;
    }
    if (reduce) {
        const UWide g = gcdWide(magnitude(n), UWide(d));
        // g is never 0 here: n is not 0. A zero denominator reduces n/0 to +-1/0.
        n /= Wide(g);
        d /= Wide(g);
    }
    store(n, d, numerator, denominator);
}

Rational fromWide(Wide n, Wide d)
{
    int numerator = 0;
    int denominator = 1;
    normalise(n, d, true, numerator, denominator);
    return Rational(numerator, denominator, false); // already normal: kept as it is
}

} // namespace

Rational::Rational(int n)
    : m_numerator(n)
{
}

Rational::Rational(int numerator, int denominator, bool reduce)
{
    init(numerator, denominator, reduce);
}

void Rational::init(long long numerator, long long denominator, bool reduce)
{
    normalise(numerator, denominator, reduce, m_numerator, m_denominator);
}

Rational Rational::make64(long long numerator, long long denominator)
{
    return fromWide(numerator, denominator);
}

long long Rational::gcd(long long a, long long b)
{
    const UWide g = gcdWide(magnitude(a), magnitude(b));
    // Only gcd(LLONG_MIN, 0 or LLONG_MIN) is 2^63; it has no non-negative 64-bit form.
    return g > UWide(std::numeric_limits<long long>::max()) ? std::numeric_limits<long long>::max() : (long long)g;
}

int Rational::integralPart() const
{
    if (m_denominator == 0)
        return 0;
    // 64-bit so that INT_MIN / -1 (a denominator read unnormalised from a stream) cannot trap.
    const long long q = (long long)m_numerator / m_denominator;
    return int(qBound(intMin, q, intMax));
}

Rational Rational::operator-() const
{
    return fromWide(-Wide(m_numerator), m_denominator);
}

Rational operator+(const Rational &a, const Rational &b)
{
    const Wide n = Wide(a.numerator()) * b.denominator() + Wide(b.numerator()) * a.denominator();
    return fromWide(n, Wide(a.denominator()) * b.denominator());
}

// Computed directly: going through -b would clamp -INT_MIN first, so that x - x were not 0.
Rational operator-(const Rational &a, const Rational &b)
{
    const Wide n = Wide(a.numerator()) * b.denominator() - Wide(b.numerator()) * a.denominator();
    return fromWide(n, Wide(a.denominator()) * b.denominator());
}

Rational operator*(const Rational &a, const Rational &b)
{
    return fromWide(Wide(a.numerator()) * b.numerator(), Wide(a.denominator()) * b.denominator());
}

Rational operator/(const Rational &a, const Rational &b)
{
    return fromWide(Wide(a.numerator()) * b.denominator(), Wide(a.denominator()) * b.numerator());
}

QDataStream &operator<<(QDataStream &stream, const Rational &value)
{
    stream << qint32(value.numerator()) << qint32(value.denominator());
    return stream;
}

QDataStream &operator>>(QDataStream &stream, Rational &value)
{
    qint32 numerator = 0;
    qint32 denominator = 0;
    stream >> numerator >> denominator;
    if (stream.status() != QDataStream::Ok)
        return stream; // a short read leaves the value as it was
    value.m_numerator = numerator;
    value.m_denominator = denominator;
    return stream;
}

QDebug operator<<(QDebug debug, const Rational &value)
{
    debug << QStringLiteral("%1/%2").arg(value.numerator()).arg(value.denominator());
    return debug;
}

namespace {
const int rationalTypeId = qRegisterMetaType<Rational>("Rational");
}
