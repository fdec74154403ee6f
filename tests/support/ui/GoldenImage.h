#pragma once

#include <QImage>
#include <QString>

// Golden screenshots: a render compared with a stored picture, with a tolerance for what fonts,
// anti-aliasing and the X server may change.
namespace GoldenImage {

struct Tolerance
{
    // The largest difference of one channel (alpha included) that still counts as equal.
    int channel = 8;
    // The share of pixels (0 to 1) that may differ by more.
    double share = 0.0;
};

struct Difference
{
    bool sameSize = false;
    int pixels = 0; // pixels with a channel beyond the tolerance
    int largest = 0; // the largest channel difference met
    QImage map; // the differing pixels in red on the expected picture, greyed
};

// Pixel by pixel, both taken as ARGB32.
Difference compare(const QImage &expected, const QImage &actual, int channel);

// Compares the image with the golden picture at the path under tests/ (ZUREDI_TEST_SOURCE_DIR).
// With ZUREDI_UPDATE_GOLDEN=1 in the environment the golden is written instead. On a mismatch the
// image and the difference map are written to the current folder and why says where.
bool matches(const QImage &image, const QString &golden, QString *why, const Tolerance &tolerance = {});

} // namespace GoldenImage
