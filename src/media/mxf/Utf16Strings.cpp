/*
 * Decodes UTF-16 byte strings in either byte order and supplies the headers that tell which order
 * a stored string uses. Both parsers refuse odd lengths before the shared decoder pairs the bytes
 * up.
 */
#include "media/mxf/Utf16Strings.h"

#include "LibraryLogging.h"

namespace Mxf {

namespace {

QString decode(const QByteArray &bytes, bool bigEndian)
{
    QString text = QLatin1String("");
    const auto *data = reinterpret_cast<const unsigned char *>(bytes.constData());
    for (int i = 0; i + 1 < bytes.size(); i += 2) {
        // The bytes 41 00 make the unit 0x0041 in little-endian order and 0x4100 in big-endian
        // order.
        const ushort unit = bigEndian ? ushort(data[i] << 8 | data[i + 1]) : ushort(data[i + 1] << 8 | data[i]);
        if (unit == 0)
            break;
        text.append(QChar(unit));
    }
    return text;
}

} // namespace

QString parseStringFromBigEndianUtf16(const QByteArray &bytes)
{
    if (bytes.size() % 2 != 0)
        return QLatin1String("");
    return decode(bytes, true);
}

QString parseStringFromLittleEndianUtf16(const QByteArray &bytes)
{
    if (bytes.size() % 2 != 0) {
        qCWarning(lcLibrary) << "Mxf::Parser: odd number of bytes in UTF16 string";
        return QLatin1String("");
    }
    return decode(bytes, false);
}

int stringHeaderSize()
{
    // Equals the length of both headers, 34 digits each. Strip them before parsing, as 17 more
    // bytes make an even length odd.
    return 17;
}

QByteArray stringHeaderLE()
{
    return QByteArray::fromHex("4c0002100100000000060e2b3401040101");
}

QByteArray stringHeaderBE()
{
    return QByteArray::fromHex("420110020000000000060e2b3401040101");
}

bool looksLikeAStringHeaderForLittleEndian(const QByteArray &bytes)
{
    return bytes.startsWith(stringHeaderLE());
}

bool looksLikeAStringHeaderForBigEndian(const QByteArray &bytes)
{
    return bytes.startsWith(stringHeaderBE());
}

} // namespace Mxf
