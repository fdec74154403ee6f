/*
 * Checks a render against a stored picture or, in update mode, stores the render as the new one.
 * matches() loads the golden picture, lets compare() count the pixels beyond the channel
 * tolerance, and accepts the render if that count stays within the allowed share. The text behind
 * why is set only when the result is false, so callers should read it only then.
 */
#include "GoldenImage.h"
#include "TestFixtures.h"

#include <QDir>
#include <QFileInfo>
#include <QtGlobal>

#include <cstdlib>

namespace GoldenImage {

Difference compare(const QImage &expected, const QImage &actual, int channel)
{
    Difference difference;
    difference.sameSize = expected.size() == actual.size();
    // Pictures of different sizes have no pixel-to-pixel match, so the map stays null and the
    // counts stay 0; callers must look at sameSize before pixels.
    if (!difference.sameSize)
        return difference;
    const QImage a = expected.convertToFormat(QImage::Format_ARGB32);
    const QImage b = actual.convertToFormat(QImage::Format_ARGB32);
    // Goes through grey to lose the colours, then back to ARGB32, because a greyscale image could
    // not hold the red marks set below.
    difference.map = a.convertToFormat(QImage::Format_Grayscale8).convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < a.height(); ++y) {
        const QRgb *rowA = reinterpret_cast<const QRgb *>(a.constScanLine(y));
        const QRgb *rowB = reinterpret_cast<const QRgb *>(b.constScanLine(y));
        for (int x = 0; x < a.width(); ++x) {
            // The worst channel decides, not the sum: differences of 3, 0, 9 and 0 give 9, which
            // counts as a differing pixel at a tolerance of 8.
            const int largest
                = qMax(qMax(std::abs(qRed(rowA[x]) - qRed(rowB[x])), std::abs(qGreen(rowA[x]) - qGreen(rowB[x]))),
                    qMax(std::abs(qBlue(rowA[x]) - qBlue(rowB[x])), std::abs(qAlpha(rowA[x]) - qAlpha(rowB[x]))));
            difference.largest = qMax(difference.largest, largest);
            if (largest > channel) {
                ++difference.pixels;
                difference.map.setPixel(x, y, qRgb(255, 0, 0));
            }
        }
    }
    return difference;
}

bool matches(const QImage &image, const QString &golden, QString *why, const Tolerance &tolerance)
{
    const QString path = TestFixtures::sourceDataPath(golden);
    if (qEnvironmentVariableIntValue("ZUREDI_UPDATE_GOLDEN") == 1) {
        QDir().mkpath(QFileInfo(path).absolutePath());
        if (!image.save(path, "PNG")) {
            *why = QStringLiteral("could not write the golden picture %1").arg(path);
            return false;
        }
        return true;
    }
    const QImage expected(path);
    if (expected.isNull()) {
        *why = QStringLiteral("no golden picture %1 (ZUREDI_UPDATE_GOLDEN=1 writes it)").arg(path);
        return false;
    }
    const Difference difference = compare(expected, image, tolerance.channel);
    // Rounds down: a share of 0.0005 on a 100x50 render is 2.5, so 2 pixels may differ. The
    // default share of 0 allows none.
    const int allowed = int(tolerance.share * image.width() * image.height());
    if (difference.sameSize && difference.pixels <= allowed)
        return true;

    // Keeps the file name without folder and last suffix, so a golden ui/list.png gives
    // list.actual.png and list.difference.png.
    const QString base = QFileInfo(golden).completeBaseName();
    const QString actualPath = QDir::current().filePath(base + QStringLiteral(".actual.png"));
    image.save(actualPath, "PNG");
    if (!difference.sameSize) {
        *why = QStringLiteral("%1 is %2x%3, the render %4x%5 (written to %6)")
                   .arg(path)
                   .arg(expected.width())
                   .arg(expected.height())
                   .arg(image.width())
                   .arg(image.height())
                   .arg(actualPath);
        return false;
    }
    const QString mapPath = QDir::current().filePath(base + QStringLiteral(".difference.png"));
    difference.map.save(mapPath, "PNG");
    *why = QStringLiteral("%1: %2 pixels differ by up to %3 (allowed: %4 by more than %5); render %6, map %7")
               .arg(path)
               .arg(difference.pixels)
               .arg(difference.largest)
               .arg(allowed)
               .arg(tolerance.channel)
               .arg(actualPath, mapPath);
    return false;
}

} // namespace GoldenImage
