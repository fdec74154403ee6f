#pragma once

// What the slider tests share: a style whose slider handle is as long as the kit's 16-pixel
// thumb pictures, as the application style's is, so the handle Qt hit-tests lies under the
// thumb the widget draws; renders of a widget's own painting over white; and runs of one
// colour along a row of a render.

#include <QImage>
#include <QProxyStyle>
#include <QStyleFactory>
#include <QWidget>

namespace SliderTestSupport {

const int thumbLength = 16;

class ThumbStyle : public QProxyStyle
{
public:
    ThumbStyle()
        : QProxyStyle(QStyleFactory::create(QStringLiteral("Fusion")))
    {
    }
    int pixelMetric(PixelMetric metric, const QStyleOption *option, const QWidget *widget) const override
    {
        if (metric == PM_SliderLength)
            return thumbLength;
        return QProxyStyle::pixelMetric(metric, option, widget);
    }
};

// The widget's paintEvent alone, over white (a colour no picture of the fixture set has).
inline QImage render(QWidget *widget)
{
    QImage image(widget->size(), QImage::Format_ARGB32);
    image.fill(Qt::white);
    widget->render(&image, QPoint(), QRegion(), QWidget::RenderFlags());
    return image;
}

// The first and last columns of row y that have the colour; -1 when none has.
inline int firstColumn(const QImage &image, int y, const QColor &colour)
{
    for (int x = 0; x < image.width(); ++x) {
        if (image.pixelColor(x, y) == colour)
            return x;
    }
    return -1;
}
inline int lastColumn(const QImage &image, int y, const QColor &colour)
{
    for (int x = image.width() - 1; x >= 0; --x) {
        if (image.pixelColor(x, y) == colour)
            return x;
    }
    return -1;
}

// A grey of the ticks' and marks' shading: equal channels from 0x35 to 0x50 (give or take the
// blending of a pixel).
inline bool isMarkGrey(const QColor &colour)
{
    return colour.red() == colour.green() && colour.green() == colour.blue() && colour.red() >= 0x33
        && colour.red() <= 0x52;
}

} // namespace SliderTestSupport
