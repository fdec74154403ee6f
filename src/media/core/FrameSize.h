#pragma once

class QDataStream;
class QDebug;

namespace Media {

// A picture's width and height in pixels. -1 x -1 is the null size; no other negative size
// exists, while 0 x 0 is a valid one.
class FrameSize
{
public:
    FrameSize();
    // A negative width or height gives the null size, with a warning.
    FrameSize(int width, int height);

    int width() const { return m_width; }
    int height() const { return m_height; }

    bool operator==(const FrameSize &other) const { return m_width == other.m_width && m_height == other.m_height; }
    bool operator!=(const FrameSize &other) const { return !(*this == other); }

    bool isNull() const { return m_width == -1 && m_height == -1; }
    bool isValid() const { return !isNull(); }

    bool isHD() const { return m_width > 720; }
    bool isUltraHD() const { return m_width > 1920; }
    bool is4Kplus() const { return m_width > 4096; }
    bool is1080HD() const;
    bool is720HD() const;
    bool isPalSD() const;
    bool isNtscSD() const;

    FrameSize withWidth(int width) const;
    FrameSize withHeight(int height) const;

    // The 4K working size for a camera's frame size.
    static FrameSize adaptTo4K(FrameSize size);

    static FrameSize palSD() { return FrameSize(720, 576); }
    static FrameSize ntscSD() { return FrameSize(720, 480); }
    static FrameSize fullHD() { return FrameSize(1920, 1080); }
    static FrameSize hd720() { return FrameSize(1280, 720); }
    static FrameSize ultraHD() { return FrameSize(3840, 2160); }

private:
    int m_width;
    int m_height;
};

QDebug operator<<(QDebug debug, const FrameSize &size);
QDataStream &operator<<(QDataStream &stream, const FrameSize &size);
QDataStream &operator>>(QDataStream &stream, FrameSize &size);

} // namespace Media
