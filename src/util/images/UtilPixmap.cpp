/*
 * Converts pixmaps to and from PNG bytes, tints copies and draws a frame or diagonal cross.
 * Decoding goes through UtilImage::readImage, so its size caps hold here too. Colorizing works on
 * a QImage, passes its colours through Tint and builds a new pixmap, while the two marking calls
 * paint straight into the caller's pixmap.
 */
#include "util/images/UtilPixmap.h"

#include "util/images/UtilImage.h"

#include <QBuffer>
#include <QColor>
#include <QImage>
#include <QPainter>
#include <QPen>

#include <cmath>

namespace {

class Tint
{
public:
    Tint(const QColor &color, double strength)
        : m_color {color.red(), color.green(), color.blue()}
        , m_strength(strength)
    {
    }

    // Gray picks a point on a ramp from black through the tint colour at 128 to almost white. For
    // a tint channel of 64 at full strength, gray 64 gives 32, 128 gives 64, 192 gives 159 and 255
    // gives 253.
    QRgb apply(QRgb pixel) const
    {
        const int own[3] = {qRed(pixel), qGreen(pixel), qBlue(pixel)};
        // The weights add up to 32, so gray stays within 0 to 255.
        const int gray = (11 * own[0] + 16 * own[1] + 5 * own[2]) / 32;
        int result[3];
        for (int i = 0; i < 3; ++i) {
            const double c = m_color[i];
            double t;
            if (gray < 128)
                t = std::trunc(c / 128.0 * gray);
            else if (gray == 128)
                t = c;
            else
                t = std::trunc((gray - 128) * (2.0 - c / 128.0) + c - 1.0);
            if (m_strength < 1.0)
                t = std::trunc(own[i] * (1.0 - m_strength) + t * m_strength);
            result[i] = qBound(0, static_cast<int>(t), 255);
        }
        return qRgba(result[0], result[1], result[2], qAlpha(pixel));
    }

private:
    int m_color[3];
    double m_strength;
};

} // namespace

QByteArray UtilPixmap::pixmapToByteArray(const QPixmap &pixmap)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    // A null pixmap writes nothing; the empty result reads back as a null pixmap.
    pixmap.save(&buffer, "PNG", -1);
    return bytes;
}

QPixmap UtilPixmap::byteArrayToPixmap(const QByteArray &data)
{
    if (data.isEmpty())
        return QPixmap();
    return QPixmap::fromImage(UtilImage::readImage(data, "PNG"), Qt::AutoColor);
}

QPixmap UtilPixmap::colorize(const QPixmap &pixmap, const QColor &color, double strength)
{
    // NaN gives no tint at all.
    const double s = std::isnan(strength) ? 0.0 : qBound(0.0, strength, 1.0);
    const Tint tint(color, s);

    QImage image = pixmap.toImage();
    // Changing the palette tints an indexed image without touching its pixel data. A null pixmap
    // has neither table nor rows and comes back null.
    if (image.depth() <= 8 && image.colorCount() > 0) {
        QVector<QRgb> table = image.colorTable();
        for (QRgb &entry : table)
            entry = tint.apply(entry);
        image.setColorTable(table);
    } else {
        // Work on plain (not premultiplied) ARGB, so semi-transparent pixels tint like opaque
        // ones; images without a colour table but of 8 bits (grey scale) are widened too.
        image = image.convertToFormat(image.hasAlphaChannel() ? QImage::Format_ARGB32 : QImage::Format_RGB32);
        for (int y = 0; y < image.height(); ++y) {
            QRgb *line = reinterpret_cast<QRgb *>(image.scanLine(y));
            for (int x = 0; x < image.width(); ++x)
                line[x] = tint.apply(line[x]);
        }
    }
    return QPixmap::fromImage(image, Qt::AutoColor);
}

void UtilPixmap::addBorder(QPixmap *pixmap, QPen pen)
{
    if (!pixmap || pixmap->isNull())
        return;
    QPainter painter(pixmap);
    painter.setPen(pen);
    painter.setBrush(Qt::NoBrush);
    // With a one-pixel pen the outline reaches one pixel past the rectangle's size: on a pixmap
    // 100 wide the rectangle is 99 wide and its right edge falls on column 99, the last one.
    painter.drawRect(QRect(QPoint(0, 0), QPoint(pixmap->width() - 2, pixmap->height() - 2)));
}

void UtilPixmap::addCross(QPixmap *pixmap, const QPen &pen)
{
    if (!pixmap || pixmap->isNull())
        return;
    const int right = pixmap->width() - 1;
    const int bottom = pixmap->height() - 1;
    QPainter painter(pixmap);
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.setPen(pen);
    painter.setBrush(Qt::NoBrush);
    painter.drawLine(QPoint(0, 0), QPoint(right, bottom));
    painter.drawLine(QPoint(0, bottom), QPoint(right, 0));
}
