#pragma once

#include <QImage>
#include <QRandomGenerator>
#include <QSize>

#include <algorithm>

// A drawing no compression shrinks much: its left quarter in the colour, the rest noise.
inline QImage noisyDrawing(const QSize &size, QRgb colour, quint32 seed)
{
    QImage image(size, QImage::Format_RGB32);
    QRandomGenerator random(seed);
    for (int y = 0; y < image.height(); ++y) {
        auto *line = reinterpret_cast<quint32 *>(image.scanLine(y));
        random.fillRange(line, image.width());
        std::fill(line, line + image.width() / 4, colour);
    }
    return image;
}
