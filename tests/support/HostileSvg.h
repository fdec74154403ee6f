#pragma once

#include "HostilePictures.h"

#include <QByteArray>
#include <QColor>
#include <QSize>
#include <QString>

// SVG pictures whose content makes Qt's SVG reader load, decode or build more than the picture
// shows: pictures inside them or named by path, style sheets named by path, gradients of many
// stops, large style sheets, references that fan out.
namespace HostileSvg {

// A 4 x 3 SVG picture, all blue, with the elements given drawn over it, the prologue before it.
inline QByteArray blueUnder(const QByteArray &over, const QByteArray &prologue = QByteArray())
{
    return "<?xml version=\"1.0\"?>\n" + prologue
        + "<svg xmlns=\"http://www.w3.org/2000/svg\" xmlns:xlink=\"http://www.w3.org/1999/xlink\" width=\"4\" "
          "height=\"3\"><rect width=\"4\" height=\"3\" fill=\"blue\"/>"
        + over + "</svg>\n";
}

// A 4 x 3 SVG picture, all blue, whose declaration names UTF-8 (as HostileXml::refusedWhole takes
// a document).
inline QByteArray blueDeclaringUtf8()
{
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"4\" "
           "height=\"3\"><rect width=\"4\" height=\"3\" fill=\"blue\"/></svg>\n";
}

// An <image> (of the element name given) covering the whole picture, naming href.
inline QByteArray image(const QByteArray &href, const QByteArray &element = "image")
{
    return "<" + element + " x=\"0\" y=\"0\" width=\"4\" height=\"3\" xlink:href=\"" + href + "\"/>";
}

inline QByteArray dataUrl(const QByteArray &type, const QByteArray &bytes)
{
    return "data:" + type + ";base64," + bytes.toBase64();
}

// A red picture in the format given (PNG, BMP, ...).
inline QByteArray red(const QSize &size, const char *format)
{
    return HostilePictures::encoded(size, format, Qt::red);
}

// Thin lines across the whole picture, each nearly upright: small, but Qt's rasterizer spends
// seconds of CPU time over them, past the drawing child's limit.
inline QByteArray spinning()
{
    QByteArray lines;
    for (int i = 0; i < 8000; ++i) {
        lines += "<line x1=\"" + QByteArray::number(i % 1024) + "\" y1=\"0\" x2=\""
            + QByteArray::number(1023 - i % 1024) + "\" y2=\"1024\" stroke=\"black\" stroke-width=\"0.5\"/>";
    }
    return "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"1024\" height=\"1024\"><g transform=\"skewX(0.001)\">"
        + lines + "</g></svg>";
}

// A picture of one colour, 64 x 36.
inline QByteArray plain(const QColor &colour)
{
    return "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"64\" height=\"36\"><rect width=\"64\" height=\"36\" "
           "fill=\""
        + colour.name().toLatin1() + "\"/></svg>";
}

// An SVG of one red rectangle that declares the size given: 23000 x 23000 takes Qt 2 GB.
inline QByteArray redSvg(const QSize &declared)
{
    const QByteArray width = QByteArray::number(declared.width());
    const QByteArray height = QByteArray::number(declared.height());
    return "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" + width + "\" height=\"" + height + "\"><rect width=\""
        + width + "\" height=\"" + height + "\" fill=\"red\"/></svg>";
}

// The blue picture holding an SVG that declares 23000 x 23000, as a data: URL in an <image>.
inline QByteArray embeddingHugeSvg()
{
    return blueUnder(image(dataUrl("image/svg+xml", redSvg(QSize(23000, 23000)))));
}

// The blue picture whose prologue names a style sheet by its path.
inline QByteArray namingStyleSheet(const QString &path)
{
    return blueUnder(QByteArray(), "<?xml-stylesheet type=\"text/css\" href=\"" + path.toUtf8() + "\"?>\n");
}

// A gradient, not drawn, of that many stops at one offset (Qt places each after all before it).
inline QByteArray gradientStops(int stops)
{
    return "<defs><linearGradient id=\"g\">" + QByteArray("<stop offset=\"0.5\"/>").repeated(stops)
        + "</linearGradient></defs>";
}

// A style sheet of that many rules, each for a class of its own.
inline QByteArray styleRules(int rules)
{
    QByteArray sheet = "<style>";
    for (int i = 0; i < rules; ++i)
        sheet += ".c" + QByteArray::number(i) + "{fill:red}";
    return sheet + "</style>";
}

// Groups levels deep, each using the one before fan times, the last drawn once: fan^levels.
inline QByteArray usesFanningOut(int levels, int fan)
{
    QByteArray defs = "<defs><rect id=\"l0\" width=\"1\" height=\"1\" fill=\"blue\"/>";
    for (int level = 1; level <= levels; ++level) {
        defs += "<g id=\"l" + QByteArray::number(level) + "\">"
            + ("<use xlink:href=\"#l" + QByteArray::number(level - 1) + "\"/>").repeated(fan) + "</g>";
    }
    return defs + "</defs><use xlink:href=\"#l" + QByteArray::number(levels) + "\"/>";
}

// An SVG of side x side pixels (its user space the viewBox given, if any) drawing content.
inline QByteArray square(int side, const QByteArray &content, const QByteArray &viewBox = QByteArray())
{
    const QByteArray size = QByteArray::number(side);
    return "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" + size + "\" height=\"" + size + "\""
        + (viewBox.isEmpty() ? QByteArray() : " viewBox=\"" + viewBox + "\"") + ">" + content + "</svg>";
}

// The points of a zigzag of that many edges, each from the top of a side x side square to its
// bottom: Qt's rasterizer walks each edge once for each band of rows it reaches.
inline QByteArray zigzag(int edges, double side)
{
    QByteArray points;
    for (int i = 0; i <= edges; ++i)
        points += QByteArray::number(i * side / edges) + "," + QByteArray::number(i % 2 == 0 ? 0 : side) + " ";
    return points;
}

} // namespace HostileSvg
