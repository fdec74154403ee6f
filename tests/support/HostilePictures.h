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

// An uncompressed TrueVision 2.0 TGA of that size, filled with one colour. Qt writes no TGA, and
// knows one by its name alone: its content does not choose the reader.
inline QByteArray tga(const QSize &size, const QColor &colour)
{
    QByteArray bytes(18, '\0');
    bytes[2] = 2; // uncompressed true colour
    bytes[12] = char(size.width() & 0xff);
    bytes[13] = char(size.width() >> 8);
    bytes[14] = char(size.height() & 0xff);
    bytes[15] = char(size.height() >> 8);
    bytes[16] = 24; // bits per pixel
    bytes[17] = 0x20; // top row first
    for (int i = 0; i < size.width() * size.height(); ++i) {
        bytes.append(char(colour.blue()));
        bytes.append(char(colour.green()));
        bytes.append(char(colour.red()));
    }
    // The footer: no extension or developer area, then the signature.
    bytes.append(QByteArray(8, '\0'));
    bytes.append("TRUEVISION-XFILE.");
    bytes.append('\0');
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

// A GIF whose logical screen is declared as given, holding one frame of that size at the top
// left, all of the first colour. The frame's codes are literals, a clear code before every
// second one, so that they stay three bits wide.
inline QByteArray gifDeclaring(const QSize &screen, const QSize &frame)
{
    const auto word = [](int value) { return QByteArray(1, char(value & 0xff)) + char((value >> 8) & 0xff); };
    QByteArray bytes = "GIF89a" + word(screen.width()) + word(screen.height());
    bytes += QByteArray("\x80\0\0", 3) + QByteArray("\0\0\0\xff\xff\xff", 6); // two colours
    bytes += ',' + word(0) + word(0) + word(frame.width()) + word(frame.height()) + '\0';
    QByteArray codes;
    quint32 bits = 0;
    int count = 0;
    const auto put = [&](int code) {
        bits |= quint32(code) << count;
        count += 3;
        while (count >= 8) {
            codes += char(bits & 0xff);
            bits >>= 8;
            count -= 8;
        }
    };
    const int pixels = frame.width() * frame.height();
    for (int i = 0; i < pixels; ++i) {
        if (i % 2 == 0)
            put(4);
        put(0);
    }
    put(5);
    if (count > 0)
        codes += char(bits & 0xff);
    bytes += '\x02';
    for (int at = 0; at < codes.size(); at += 255) {
        const QByteArray block = codes.mid(at, 255);
        bytes += char(block.size()) + block;
    }
    return bytes + QByteArray("\0;", 2);
}

// An icon file whose one picture is the bytes given, listed in the directory as 16 x 16.
inline QByteArray iconHolding(const QByteArray &picture)
{
    const auto word = [](int value) { return QByteArray(1, char(value & 0xff)) + char((value >> 8) & 0xff); };
    const auto dword = [&word](qint64 value) { return word(int(value & 0xffff)) + word(int(value >> 16)); };
    return word(0) + word(1) + word(1) + QByteArray("\x10\x10\0\0", 4) + word(1) + word(32) + dword(picture.size())
        + dword(6 + 16) + picture;
}

// A real PNG of a few pixels whose header chunk declares the given size.
inline QByteArray pngDeclaring(const QSize &declared)
{
    const QByteArray png = encoded(QSize(4, 3), "PNG");
    QByteArray header = png.mid(16, 13);
    for (int shift = 24, k = 0; shift >= 0; shift -= 8, ++k) {
        header[k] = char((quint32(declared.width()) >> shift) & 0xff);
        header[4 + k] = char((quint32(declared.height()) >> shift) & 0xff);
    }
    return png.left(8) + pngChunk("IHDR", header) + png.mid(33);
}

// A 4 x 3 SVG picture, all blue, whose groups nest depth levels deep, after the lead: Qt's reader
// takes it as SVG behind a few blanks or line breaks as well, whatever the file is called.
inline QByteArray svgNested(int depth, const QByteArray &lead = QByteArray(10, ' '))
{
    return lead + "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"4\" height=\"3\">"
        + QByteArray("<g>").repeated(depth) + "<rect width=\"4\" height=\"3\" fill=\"blue\"/>"
        + QByteArray("</g>").repeated(depth) + "</svg>\n";
}

// A 4 x 3 SVG picture, all blue, whose description holds references to an entity that reads as
// a reference to another of 4000 characters: Qt's reader expands each, without bound, and the
// bounds of documents from outside refuse the picture once they come to more than 8 MiB (3000
// references in 13 KB make 12 million characters; 100000 in 304 KB take Qt's reader 790 MB).
inline QByteArray svgEntities(int references)
{
    return "<?xml version=\"1.0\"?>\n<!DOCTYPE svg [<!ENTITY a \"" + QByteArray(4000, 'a')
        + "\"><!ENTITY p \"&#38;a;\">]>\n<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"4\" height=\"3\">"
        + "<rect width=\"4\" height=\"3\" fill=\"blue\"/><desc>" + QByteArray("&p;").repeated(references)
        + "</desc></svg>\n";
}

} // namespace HostilePictures
