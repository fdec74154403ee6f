#pragma once

#include <QByteArray>
#include <QString>

namespace Mxf {

// UTF-16 text up to its first 0 unit. An odd number of bytes gives the empty string (the
// little-endian form warns).
QString parseStringFromBigEndianUtf16(const QByteArray &bytes);
QString parseStringFromLittleEndianUtf16(const QByteArray &bytes);

// The header that opens a string stored as an indirect value: a byte-order byte and the UTF-16
// string type's identifier in that order.
int stringHeaderSize();
QByteArray stringHeaderLE();
QByteArray stringHeaderBE();
bool looksLikeAStringHeaderForLittleEndian(const QByteArray &bytes);
bool looksLikeAStringHeaderForBigEndian(const QByteArray &bytes);

} // namespace Mxf
