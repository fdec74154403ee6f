/*
 * Prints a section for logs with its start in hex and its length in decimal, so start 4096 and
 * length 100 give "@ 0x1000 bytes 100".
 */
#include "media/mxf/DeviceSection.h"

namespace Mxf {

QDebug operator<<(QDebug debug, const DeviceSection &section)
{
    debug << qPrintable(QStringLiteral("@ 0x%1 bytes %2").arg(section.start(), 0, 16).arg(section.length()));
    return debug;
}

} // namespace Mxf
