/*
 * Holds the arithmetic on a stored picture size and the part of it that is shown. The factories
 * work out the edges and pass them to the five-value constructor, which takes them unchecked.
 * Right and bottom edges are exclusive, so the conversions from and to QRect add or subtract 1. A
 * geometry read from a stream is range-checked in local variables first and assigned once every
 * value has passed.
 */
#include "media/core/FrameGeometry.h"

#include <QDataStream>
#include <QDebug>
#include <QRect>
#include <QString>

#include <algorithm>

namespace Media {

namespace {

// Sizes and edges from outside stay below 2^30 either way, so that the differences, sums and
// doubled heights taken of them fit in an int.
bool isWorkable(qint32 value)
{
    // Two values at opposite limits differ by 2^31 - 2, one below the largest int.
    const qint32 limit = (1 << 30) - 1;
    return value >= -limit && value <= limit;
}

} // namespace

FrameGeometry::FrameGeometry()
    : m_left(-1)
    , m_right(-1)
    , m_top(-1)
    , m_bottom(-1)
{
}

FrameGeometry::FrameGeometry(const FrameSize &fullSize, int left, int right, int top, int bottom)
    : m_fullSize(fullSize)
    , m_left(left)
    , m_right(right)
    , m_top(top)
    , m_bottom(bottom)
{
}

// QRect(0, 0, 720, 576) has right() 719 and bottom() 575; adding 1 gives the exclusive edges 720
// and 576.
FrameGeometry::FrameGeometry(const FrameSize &fullSize, const QRect &displayRect)
    : FrameGeometry(fullSize, displayRect.left(), displayRect.right() + 1, displayRect.top(), displayRect.bottom() + 1)
{
}

FrameGeometry FrameGeometry::simple(const FrameSize &size)
{
    return FrameGeometry(size, 0, size.width(), 0, size.height());
}

FrameGeometry FrameGeometry::simple(int width, int height)
{
    return simple(FrameSize(width, height));
}

FrameGeometry FrameGeometry::plusTopPadding(const FrameSize &size, int lines)
{
    const int w = size.width();
    const int h = size.height();
    return FrameGeometry(FrameSize(w, h + lines), 0, w, lines, lines + h);
}

FrameGeometry FrameGeometry::minusTopPadding(const FrameSize &size, int lines)
{
    return FrameGeometry(size, 0, size.width(), lines, size.height());
}

FrameGeometry FrameGeometry::plusRightPadding(const FrameSize &size, int columns)
{
    const int w = size.width();
    const int h = size.height();
    return FrameGeometry(FrameSize(w + columns, h), 0, w, 0, h);
}

FrameGeometry FrameGeometry::plusPadding(const FrameSize &fullSize, const QRect &displayRect)
{
    return FrameGeometry(fullSize, displayRect);
}

FrameGeometry FrameGeometry::combine(const FrameGeometry &geometry, const QRect &rect)
{
    const FrameSize full = geometry.fullSize();
    if (!QRect(0, 0, full.width(), full.height()).contains(rect))
        return geometry;
    const int left = geometry.m_left + rect.left();
    const int top = geometry.m_top + rect.top();
    const int width = std::min(rect.width(), geometry.m_right - geometry.m_left);
    const int height = std::min(rect.height(), geometry.m_bottom - geometry.m_top);
    return FrameGeometry(full, left, left + width, top, top + height);
}

FrameGeometry FrameGeometry::withFullSize(FrameSize size) const
{
    FrameGeometry result = *this;
    result.m_fullSize = size;
    return result;
}

QRect FrameGeometry::displayRect() const
{
    return QRect(QPoint(m_left, m_top), QPoint(m_right - 1, m_bottom - 1));
}

FrameSize FrameGeometry::displaySize() const
{
    // Crossed edges give a negative difference, which FrameSize turns into the null size with a
    // warning.
    return FrameSize(m_right - m_left, m_bottom - m_top);
}

bool FrameGeometry::isDisplayCropped() const
{
    return displaySize() != m_fullSize;
}

FrameGeometry FrameGeometry::withHalfHeight() const
{
    return FrameGeometry(
        FrameSize(m_fullSize.width(), m_fullSize.height() / 2), m_left, m_right, m_top / 2, m_bottom / 2);
}

FrameGeometry FrameGeometry::withDoubleHeight() const
{
    return FrameGeometry(
        FrameSize(m_fullSize.width(), m_fullSize.height() * 2), m_left, m_right, m_top * 2, m_bottom * 2);
}

bool FrameGeometry::operator==(const FrameGeometry &other) const
{
    return m_fullSize == other.m_fullSize && m_left == other.m_left && m_right == other.m_right && m_top == other.m_top
        && m_bottom == other.m_bottom;
}

QDebug operator<<(QDebug debug, const FrameGeometry &geometry)
{
    // Copies of a QDebug share one stream state, so without the saver noquote() would carry over
    // into the caller's further output.
    const QDebugStateSaver saver(debug);
    debug << geometry.fullSize();
    debug.noquote() << QStringLiteral("[%1-%2 x %3-%4]")
                           .arg(geometry.displayLeft())
                           .arg(geometry.displayRight())
                           .arg(geometry.displayTop())
                           .arg(geometry.displayBottom());
    return debug;
}

QDataStream &operator<<(QDataStream &stream, const FrameGeometry &geometry)
{
    stream << geometry.fullSize() << qint32(geometry.displayLeft()) << qint32(geometry.displayRight())
           << qint32(geometry.displayTop()) << qint32(geometry.displayBottom());
    return stream;
}

QDataStream &operator>>(QDataStream &stream, FrameGeometry &geometry)
{
    FrameSize fullSize;
    qint32 left = 0;
    qint32 right = 0;
    qint32 top = 0;
    qint32 bottom = 0;
    stream >> fullSize >> left >> right >> top >> bottom;
    // A short or refused read leaves the geometry as it was.
    if (stream.status() != QDataStream::Ok)
        return stream;
    // A negative stored size has already become -1 x -1 in FrameSize, which passes the check, so a
    // default geometry survives writing and reading.
    for (const qint32 value : {fullSize.width(), fullSize.height(), left, right, top, bottom}) {
        if (!isWorkable(value)) {
            stream.setStatus(QDataStream::ReadCorruptData);
            return stream;
        }
    }
    geometry.m_fullSize = fullSize;
    geometry.m_left = left;
    geometry.m_right = right;
    geometry.m_top = top;
    geometry.m_bottom = bottom;
    return stream;
}

} // namespace Media
