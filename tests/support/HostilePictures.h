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

// A PNG chunk: its length (declared, or the data's when negative), type, data and the CRC-32 of
// type and data.
inline QByteArray pngChunk(const QByteArray &type, const QByteArray &data, qint64 declared = -1)
{
    const QByteArray covered = type + data;
    quint32 crc = 0xffffffffu;
    for (const char c : covered) {
        crc ^= quint8(c);
        for (int bit = 0; bit < 8; ++bit)
            crc = (crc >> 1) ^ (0xedb88320u & (0u - (crc & 1u)));
    }
    const quint32 length = quint32(declared < 0 ? data.size() : declared);
    QByteArray chunk;
    for (const quint32 word : {length}) {
        for (int shift = 24; shift >= 0; shift -= 8)
            chunk += char((word >> shift) & 0xff);
    }
    chunk += covered;
    for (int shift = 24; shift >= 0; shift -= 8)
        chunk += char(((crc ^ 0xffffffffu) >> shift) & 0xff);
    return chunk;
}

// A real PNG of a few pixels with the given bytes between its header chunk and the rest.
inline QByteArray pngWith(const QByteArray &chunks)
{
    const QByteArray png = encoded(QSize(4, 3), "PNG");
    // Signature (8) and the header chunk (25).
    return png.left(33) + chunks + png.mid(33);
}

} // namespace HostilePictures
