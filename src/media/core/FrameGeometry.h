#pragma once

#include "media/core/FrameSize.h"

class QDataStream;
class QDebug;
class QRect;

namespace Media {

// A stored (full) frame size and the rectangle of it that is shown, for pictures with
// padding or blanking lines. The shown columns are left <= x < right and the shown lines
// top <= y < bottom: right and bottom are exclusive, unlike a QRect's.
class FrameGeometry
{
public:
    FrameGeometry();
    FrameGeometry(const FrameSize &fullSize, int left, int right, int top, int bottom);
    // The shown rectangle as a QRect (inclusive edges).
    FrameGeometry(const FrameSize &fullSize, const QRect &displayRect);

    // The whole frame shown.
    static FrameGeometry simple(const FrameSize &size);
    static FrameGeometry simple(int width, int height);
    // The picture under lines of padding.
    static FrameGeometry plusTopPadding(const FrameSize &size, int lines);
    // The first lines of the picture hidden.
    static FrameGeometry minusTopPadding(const FrameSize &size, int lines);
    static FrameGeometry plusRightPadding(const FrameSize &size, int columns);
    static FrameGeometry plusPadding(const FrameSize &fullSize, const QRect &displayRect);
    // Narrows a geometry by a rectangle given relative to its shown rectangle.
    static FrameGeometry combine(const FrameGeometry &geometry, const QRect &rect);

    FrameSize fullSize() const { return m_fullSize; }
    void setFullSize(const FrameSize &size) { m_fullSize = size; }
    FrameGeometry withFullSize(FrameSize size) const;

    int displayLeft() const { return m_left; }
    int displayRight() const { return m_right; }
    int displayTop() const { return m_top; }
    int displayBottom() const { return m_bottom; }
    void setDisplayLeft(int left) { m_left = left; }
    void setDisplayRight(int right) { m_right = right; }
    void setDisplayTop(int top) { m_top = top; }
    void setDisplayBottom(int bottom) { m_bottom = bottom; }

    QRect displayRect() const;
    FrameSize displaySize() const;
    bool isDisplayCropped() const;
    bool isNull() const { return m_fullSize.isNull(); }

    // Between a frame and one of its fields.
    FrameGeometry withHalfHeight() const;
    FrameGeometry withDoubleHeight() const;

    bool operator==(const FrameGeometry &other) const;
    bool operator!=(const FrameGeometry &other) const { return !(*this == other); }

    friend QDataStream &operator>>(QDataStream &stream, FrameGeometry &geometry);

private:
    FrameSize m_fullSize;
    int m_left;
    int m_right;
    int m_top;
    int m_bottom;
};

QDebug operator<<(QDebug debug, const FrameGeometry &geometry);
QDataStream &operator<<(QDataStream &stream, const FrameGeometry &geometry);
QDataStream &operator>>(QDataStream &stream, FrameGeometry &geometry);

} // namespace Media
