#pragma once

class QBitArray;
class QString;

// Text forms of bit arrays. Plain: "0"/"1" per bit, highest bit first. User: bit 0 first.
// Support: the numbers (counted from 1) of the set bits, ascending, separated by blanks.
QString bitArrayAsString(const QBitArray &bits);
QString bitArrayAsUserString(const QBitArray &bits);
QString bitArrayAsSupportString(const QBitArray &bits);

QBitArray bitArrayFromString(const QString &text);
QBitArray bitArrayFromUserString(const QString &text);
QBitArray bitArrayFromSupportString(const QString &text);

// For the debug stream write `debug << bitArrayAsString(bits)`. Qt already declares
// operator<<(QDebug, const QBitArray &) (its own "QBitArray(...)" form), so a second operator
// here would make every `debug << bits` ambiguous.

// Number (from 0) of the highest set bit, or -1 when no bit is set.
int highestSetBit(const QBitArray &bits);
