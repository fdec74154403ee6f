#pragma once

#include <QBuffer>
#include <QByteArray>
#include <QColor>
#include <QImage>
#include <QSize>

// Small picture files whose headers declare any size, as a hostile server or file may send them:
// a few hundred bytes that would decode into gigabytes.
namespace HostilePictures {

// A picture of that size and format, filled with one colour.
inline QByteArray encoded(const QSize &size, const char *format, const QColor &colour = QColor(10, 20, 250))
{
    QImage image(size, QImage::Format_RGB32);
    image.fill(colour);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, format);
    return bytes;
}

// A real JPEG of a few pixels whose frame header (SOF0) declares the given size.
inline QByteArray jpegDeclaring(const QSize &declared)
{
    QByteArray bytes = encoded(QSize(8, 8), "JPG");
    const int frame = bytes.indexOf("\xff\xc0");
    if (frame < 0 || frame + 9 > bytes.size())
        return QByteArray();
    // Marker, length (2), precision (1), height (2), width (2).
    bytes[frame + 5] = char(declared.height() >> 8);
    bytes[frame + 6] = char(declared.height() & 0xff);
    bytes[frame + 7] = char(declared.width() >> 8);
    bytes[frame + 8] = char(declared.width() & 0xff);
    return bytes;
}

} // namespace HostilePictures
