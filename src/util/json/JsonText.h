#pragma once

#include <QByteArray>
#include <QString>
#include <QVariant>

// JSON text written straight from a variant tree and read straight into one, without a
// document in between. The text is the one Qt's JSON document gives for the same tree
// (QJsonDocument::fromVariant, compact form), byte for byte, and the reader gives the tree
// Qt's reader and QJsonDocument::toVariant give for the same text (numbers that are whole
// and fit 64 bits as qlonglong, other numbers as double, null as nullptr), refusing what Qt
// refuses and, in one pass, an object that repeats a key.
namespace JSON {

// Appends the compact text of a map, list or string list, or of a scalar on its own.
void appendCompact(QByteArray &text, const QVariant &value);

// The value of the whole text, which must be an object or an array; an invalid value on
// failure, with the reason in errorText when one is given ("duplicate key" for an object
// that repeats a key).
QVariant readText(const QByteArray &text, QString *errorText = nullptr);

// The value of a hexadecimal digit, or -1.
inline int hexDigitValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

} // namespace JSON
