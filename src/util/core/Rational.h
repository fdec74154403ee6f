#pragma once

#include <QMetaType>

class QDataStream;
class QDebug;

// An exact fraction of two 32-bit integers; the numerator carries the sign and zero is 0/1.
// Arithmetic results are reduced; the constructors reduce only on request, and equality
// compares the stored terms (2/4 != 1/2).
class Rational
{
public:
    Rational() = default;
    Rational(int n); // implicit: an integer is a fraction n/1
    Rational(int numerator, int denominator, bool reduce);

    // From 64-bit terms, stored in 32 bits.
    void init(long long numerator, long long denominator, bool reduce);
    // The reduced fraction of two 64-bit terms.
    static Rational make64(long long numerator, long long denominator);
    // Greatest common divisor of the absolute values; gcd(a, 0) is |a|.
    static long long gcd(long long a, long long b);

    int numerator() const { return m_numerator; }
    int denominator() const { return m_denominator; }
    bool isIntegral() const { return m_denominator == 1; }
    // Rounded toward zero; 0 for a zero denominator.
    int integralPart() const;

    bool operator==(const Rational &other) const
    {
        return m_numerator == other.m_numerator && m_denominator == other.m_denominator;
    }
    bool operator!=(const Rational &other) const { return !(*this == other); }
    Rational operator-() const;

    friend QDataStream &operator>>(QDataStream &stream, Rational &value);

private:
    int m_numerator = 0;
    int m_denominator = 1;
};

Rational operator+(const Rational &a, const Rational &b);
Rational operator-(const Rational &a, const Rational &b);
Rational operator*(const Rational &a, const Rational &b);
Rational operator/(const Rational &a, const Rational &b);

QDataStream &operator<<(QDataStream &stream, const Rational &value);
QDataStream &operator>>(QDataStream &stream, Rational &value);
QDebug operator<<(QDebug debug, const Rational &value);

Q_DECLARE_METATYPE(Rational)
