/*
 * Builds picture sizes, recognises the common formats by exact dimensions, and picks a 4K working
 * size. A computed size passes through the two-argument constructor, which turns a negative width
 * or height into the null size, so a helper can signal failure by returning -1.
 */
#include "media/core/FrameSize.h"
#include "LibraryLogging.h"

#include <QDataStream>
#include <QDebug>
#include <QString>

#include <limits>

namespace Media {

namespace {

// A height in double, truncated toward zero; one that has no int form gives no size.
int truncatedHeight(double height)
{
    // The condition is negated so that NaN, which fails both comparisons, is refused as well. A
    // height of -0.5 passes and truncates to 0.
    if (!(height > -1.0 && height < double(std::numeric_limits<int>::max()) + 1.0))
        return -1;
    return int(height);
}

} // namespace

FrameSize::FrameSize()
    : m_width(-1)
    , m_height(-1)
{
}

FrameSize::FrameSize(int width, int height)
    : m_width(width)
    , m_height(height)
{
    // Both fields are reset together, since isNull() needs both to be -1.
    if (width < 0 || height < 0) {
        qCWarning(lcLibrary) << "FrameSize: constructing with bad size" << width << height;
        m_width = -1;
        m_height = -1;
    }
}

bool FrameSize::is1080HD() const
{
    return (m_width == 1920 || m_width == 1440) && m_height == 1080;
}

bool FrameSize::is720HD() const
{
    return (m_width == 1280 || m_width == 960) && m_height == 720;
}

bool FrameSize::isPalSD() const
{
    return m_width == 720 && (m_height == 576 || m_height == 592 || m_height == 608);
}

bool FrameSize::isNtscSD() const
{
    return m_width == 720 && (m_height == 480 || m_height == 486 || m_height == 496 || m_height == 512);
}

FrameSize FrameSize::withWidth(int width) const
{
    // The constructor would refuse the -1 height anyway; testing first logs which call was made on
    // a null size.
    if (isNull()) {
        qCWarning(lcLibrary) << "FrameSize::withWidth on null";
        return FrameSize();
    }
    return FrameSize(width, m_height);
}

FrameSize FrameSize::withHeight(int height) const
{
    if (isNull()) {
        qCWarning(lcLibrary) << "FrameSize::withHeight on null";
        return FrameSize();
    }
    return FrameSize(m_width, height);
}

FrameSize FrameSize::adaptTo4K(FrameSize size)
{
    const int w = size.width();
    const int h = size.height();
    // 7680 is a multiple of both 480 and 512, so the width cannot decide between 3840 and 4096 and
    // the height does.
    if (w == 7680) {
        switch (h) {
        case 4320:
            return FrameSize(3840, 2160);
        case 4080:
            return FrameSize(4096, 2160);
        case 3840:
            return FrameSize(4096, 2048);
        case 3240:
            return FrameSize(4096, 1728);
        case 1920:
            return FrameSize(4096, 1024);
        case 680:
            return FrameSize(4096, 512);
        default:
            return FrameSize(3840, truncatedHeight(h / 16.0 * 8));
        }
    }
    // A width of 0 is a multiple of both, with no scale to divide by: the default size.
    if (w > 0 && w % 480 == 0)
        return FrameSize(3840, truncatedHeight(h / double(w / 480) * 8));
    // The height keeps the width's scale: 5120x2700 has the factor 10, and 2700 / 10 * 8 gives
    // 4096x2160. Widths divisible by both numbers, such as 15360, were taken by the 480 test.
    if (w > 0 && w % 512 == 0)
        return FrameSize(4096, truncatedHeight(h / double(w / 512) * 8));
    return FrameSize(3840, 2160);
}

QDebug operator<<(QDebug debug, const FrameSize &size)
{
    const QDebugStateSaver saver(debug);
    debug.noquote() << QStringLiteral("%1x%2").arg(size.width()).arg(size.height());
    return debug;
}

QDataStream &operator<<(QDataStream &stream, const FrameSize &size)
{
    stream << qint32(size.width()) << qint32(size.height());
    return stream;
}

QDataStream &operator>>(QDataStream &stream, FrameSize &size)
{
    qint32 width = 0;
    qint32 height = 0;
    stream >> width >> height;
    // A stored null size goes through the default constructor, which avoids the warning that the
    // other one logs for negative values.
    size = (width == -1 && height == -1) ? FrameSize() : FrameSize(width, height);
    return stream;
}

} // namespace Media
