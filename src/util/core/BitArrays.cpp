#include "util/core/BitArrays.h"

#include <QBitArray>
#include <QString>
#include <QStringList>

#include <limits>

namespace {

// QBitArray computes its byte count in int, so it cannot grow right up to the int limit.
constexpr int maxSupportBitNumber = std::numeric_limits<int>::max() - 8;

} // namespace

QString bitArrayAsString(const QBitArray &bits)
{
    if (bits.isEmpty())
        return QString();
    const int n = bits.size();
    QString text(n, QLatin1Char('0'));
    for (int i = 0; i < n; ++i) {
        if (bits.testBit(n - 1 - i))
            text[i] = QLatin1Char('1');
    }
    return text;
}

QString bitArrayAsUserString(const QBitArray &bits)
{
    if (bits.isEmpty())
        return QString();
    const int n = bits.size();
    QString text(n, QLatin1Char('0'));
    for (int i = 0; i < n; ++i) {
        if (bits.testBit(i))
            text[i] = QLatin1Char('1');
    }
    return text;
}

QString bitArrayAsSupportString(const QBitArray &bits)
{
    if (bits.isEmpty())
        return QString();
    QStringList numbers;
    for (int i = 0; i < bits.size(); ++i) {
        if (bits.testBit(i))
            numbers << QString::number(i + 1);
    }
    return numbers.isEmpty() ? QStringLiteral("") : numbers.join(QLatin1Char(' '));
}

QBitArray bitArrayFromString(const QString &text)
{
    if (text.isEmpty())
        return QBitArray();
    const int n = text.size();
    QBitArray bits(n);
    for (int i = 0; i < n; ++i) {
        if (text.at(i) == QLatin1Char('1'))
            bits.setBit(n - 1 - i);
    }
    return bits;
}

QBitArray bitArrayFromUserString(const QString &text)
{
    if (text.isEmpty())
        return QBitArray();
    const int n = text.size();
    QBitArray bits(n);
    for (int i = 0; i < n; ++i) {
        if (text.at(i) == QLatin1Char('1'))
            bits.setBit(i);
    }
    return bits;
}

QBitArray bitArrayFromSupportString(const QString &text)
{
    QBitArray bits;
    if (text.isEmpty())
        return bits;
    const QStringList parts = text.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    for (const QString &part : parts) {
        bool ok = false;
        const int number = part.toInt(&ok, 10);
        if (!ok || number <= 0 || number > maxSupportBitNumber)
            continue;
        if (bits.size() < number)
            bits.resize(number);
        bits.setBit(number - 1);
    }
    return bits;
}

int highestSetBit(const QBitArray &bits)
{
    for (int i = bits.size() - 1; i >= 0; --i) {
        if (bits.testBit(i))
            return i;
    }
    return -1;
}
