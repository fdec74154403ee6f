/*
 * Turns stored layout numbers into FrameLayout values and into text for logs.
 */
#include "media/mxf/FrameLayout.h"

#include "LibraryLogging.h"

namespace Mxf {

FrameLayout FrameLayout::fromInt(int value)
{
    // Checked before construction because the constructor takes any number: fromInt(7) warns and
    // gives layout 0.
    if (value < 0 || value > 4) {
        qCWarning(lcLibrary) << "Mxf::FrameLayout value out of range:" << value;
        return fullFrame();
    }
    return FrameLayout(value);
}

QString FrameLayout::debugString() const
{
    switch (m_value) {
    case 0:
        return QStringLiteral("full frame");
    case 1:
        return QStringLiteral("separate fields");
    case 2:
        return QStringLiteral("single field");
    case 3:
        return QStringLiteral("mixed fields");
    case 4:
        return QStringLiteral("segmented frame");
    // Reached by a value that bypassed fromInt, such as FrameLayout(7), which prints as unknown.
    default:
        qCWarning(lcLibrary) << "FrameLayout: bad val";
        return QStringLiteral("unknown");
    }
}

QDebug operator<<(QDebug debug, const FrameLayout &layout)
{
    debug << layout.debugString();
    return debug;
}

} // namespace Mxf
