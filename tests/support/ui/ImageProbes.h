#pragma once

// Probes of painted images that the delegate tests share.

#include <QColor>
#include <QImage>
#include <QRect>

#include <functional>

namespace ImageProbes {

// Whether some pixel of the area (inside the image) passes the test.
inline bool anyPixel(const QImage &image, const QRect &area, const std::function<bool(const QColor &)> &test)
{
    const QRect inside = area & image.rect();
    for (int y = inside.top(); y <= inside.bottom(); ++y)
        for (int x = inside.left(); x <= inside.right(); ++x)
            if (test(image.pixelColor(x, y)))
                return true;
    return false;
}

// Whether some pixel of the area has exactly that colour.
inline bool holdsColour(const QImage &image, const QRect &area, const QColor &colour)
{
    return anyPixel(image, area, [&colour](const QColor &pixel) { return pixel == colour; });
}

} // namespace ImageProbes
