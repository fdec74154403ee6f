#pragma once

#include <QByteArray>
#include <QPixmap>

class QColor;
class QPen;

// Encoding, tinting and marking of on-screen pixmaps. Pixmaps belong to the GUI thread.
class UtilPixmap
{
public:
    UtilPixmap() = delete;

    // The pixmap as PNG bytes, default quality.
    static QByteArray pixmapToByteArray(const QPixmap &pixmap);
    // The bytes loaded as PNG, read header first (UtilImage::readImage); a null pixmap for empty,
    // undecodable or refused bytes.
    static QPixmap byteArrayToPixmap(const QByteArray &data);

    // A copy tinted towards the colour; strength is clamped to 0 (unchanged) .. 1 (full tint).
    // Alpha is kept. The input is not changed.
    static QPixmap colorize(const QPixmap &pixmap, const QColor &color, double strength);

    // Draw in place; nothing happens for a null pointer or a null pixmap.
    static void addBorder(QPixmap *pixmap, QPen pen);
    static void addCross(QPixmap *pixmap, const QPen &pen);
};
