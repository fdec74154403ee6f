/*
 * Converts material identifiers between raw bytes, UUIDs and hexadecimal text, with a length test
 * guarding the fixed byte offsets used on the way out.
 */
#include "media/mxf/UMID.h"

#include <QStringList>

namespace Mxf {

QUuid UMID::lowBytesAsUuid() const
{
    return isValid() ? uuidFromByteArray(m_bytes.mid(16)) : QUuid();
}

QUuid UMID::uuidFromByteArray(const QByteArray &bytes)
{
    return bytes.size() < 16 ? QUuid() : QUuid::fromRfc4122(bytes.left(16));
}

QString UMID::bytesAsHexString() const
{
    if (!isValid())
        return QString();
    // Offset and length in bytes: the five groups meet without gap or overlap and add up to 32,
    // giving 64 digits and 4 hyphens.
    static const int groups[][2] = {{0, 13}, {13, 3}, {16, 8}, {24, 6}, {30, 2}};
    QStringList parts;
    for (const auto &group : groups)
        parts << QString::fromLatin1(m_bytes.mid(group[0], group[1]).toHex());
    return parts.join(QLatin1Char('-'));
}

UMID UMID::fromHexString(const QString &text)
{
    QString digits = text;
    digits.remove(QLatin1Char('-'));
    return UMID(QByteArray::fromHex(digits.toLatin1()));
}

QDebug operator<<(QDebug debug, const UMID &umid)
{
    debug << umid.data().toHex();
    return debug;
}

QTextStream &operator<<(QTextStream &stream, const UMID &umid)
{
    stream << umid.data().toHex();
    return stream;
}

} // namespace Mxf
