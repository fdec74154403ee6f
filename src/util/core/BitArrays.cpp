#include "util/core/BitArrays.h"

#include <QBitArray>
#include <QString>
#include <QStringList>

#include <cstring>
#include <limits>

namespace {

// QBitArray computes its byte count in int, so it cannot grow right up to the int limit.
constexpr int maxSupportBitNumber = std::numeric_limits<int>::max() - 8;

// The plain and the user form differ only in the order of the characters: the plain one
// starts with the highest bit, the user one with bit 0.
enum class Order { HighestFirst, LowestFirst };

int bitOfCharacter(int i, int n, Order order)
{
    return order == Order::HighestFirst ? n - 1 - i : i;
}

QString bitsToText(const QBitArray &bits, Order order)
{
    if (bits.isEmpty())
        return QString();
    const int n = bits.size();
    QString text(n, QLatin1Char('0'));
    for (int i = 0; i < n; ++i) {
        if (bits.testBit(bitOfCharacter(i, n, order)))
            text[i] = QLatin1Char('1');
    }
    return text;
}

QBitArray textToBits(const QString &text, Order order)
{
    if (text.isEmpty())
        return QBitArray();
    const int n = text.size();
    QBitArray bits(n);
    for (int i = 0; i < n; ++i) {
        if (text.at(i) == QLatin1Char('1'))
            bits.setBit(bitOfCharacter(i, n, order));
    }
    return bits;
}

} // namespace

QString bitArrayAsString(const QBitArray &bits)
{
    return bitsToText(bits, Order::HighestFirst);
}

QString bitArrayAsUserString(const QBitArray &bits)
{
    return bitsToText(bits, Order::LowestFirst);
}

QString bitArrayAsSupportString(const QBitArray &bits)
{
    if (bits.isEmpty())
        return QString();
    QStringList numbers;
    // Zero bytes are stepped over eight at a time: an array read from outside can be large and
    // sparse. The bits past the size in the last byte are always clear.
    const char *bytes = bits.bits();
    const int byteCount = (bits.size() + 7) / 8;
    for (int at = 0; at < byteCount; ++at) {
        if (at + 8 <= byteCount) {
            quint64 word = 0;
            std::memcpy(&word, bytes + at, sizeof word);
            if (word == 0) {
                at += 7;
                continue;
            }
        }
        for (int bit = 0; bit < 8; ++bit) {
            if (quint8(bytes[at]) & (1u << bit))
                numbers << QString::number(at * 8 + bit + 1);
        }
    }
    return numbers.isEmpty() ? QStringLiteral("") : numbers.join(QLatin1Char(' '));
}

QBitArray bitArrayFromString(const QString &text)
{
    return textToBits(text, Order::HighestFirst);
}

QBitArray bitArrayFromUserString(const QString &text)
{
    return textToBits(text, Order::LowestFirst);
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
