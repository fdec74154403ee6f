/*
 * Prints a tag as 0x and four lower-case hex digits, zero-padded: 5 gives 0x0005.
 */
#include "media/mxf/TwoByteTag.h"

namespace Mxf {

QString TwoByteTag::toString() const
{
    return QStringLiteral("0x%1").arg(m_value, 4, 16, QLatin1Char('0'));
}

QDebug operator<<(QDebug debug, const TwoByteTag &tag)
{
    debug << tag.toString();
    return debug;
}

} // namespace Mxf
