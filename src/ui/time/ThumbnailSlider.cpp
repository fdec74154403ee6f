/*
 * Paints a slider from scratch at each paint event, groove first, then the ticks, then the thumb's
 * picture on top; value, range and input stay with QSlider.
 */
#include "ui/time/ThumbnailSlider.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPixmap>

namespace {

struct ThumbnailResources
{
    QPen pen {QColor(0x3f, 0x3f, 0x40), 1};
    QBrush brush {Qt::black, Qt::SolidPattern};
    QPixmap thumb {QStringLiteral(":/style/thumbnail-thumb")};
};

const ThumbnailResources &resources()
{
    // Made at the first paint, since a pixmap needs a running GUI application.
    static const ThumbnailResources shared;
    return shared;
}

// A 1-pixel tick shading from the groove's grey at its first point to a darker one.
void drawTick(QPainter *painter, const QPoint &from, const QPoint &to)
{
    QLinearGradient gradient(from, to);
    gradient.setColorAt(0, QColor(0x50, 0x50, 0x50));
    gradient.setColorAt(1, QColor(0x35, 0x35, 0x35));
    painter->setPen(QPen(QBrush(gradient), 1, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin));
    painter->drawLine(from, to);
}

} // namespace

// Holds nothing yet: all state is QSlider's.
class ThumbnailSlider::ThumbnailSliderImpl : public QObject
{
};

ThumbnailSlider::ThumbnailSlider(QWidget *parent)
    : QSlider(parent)
    , d(new ThumbnailSliderImpl)
{
}

ThumbnailSlider::~ThumbnailSlider()
{
    delete d;
}

void ThumbnailSlider::paintEvent(QPaintEvent *)
{
    const ThumbnailResources &r = resources();
    const int w = width();
    const int h = height();
    const int thumbWidth = r.thumb.width();
    const int x2 = w - 1 - thumbWidth + 8;

    QPainter painter(this);
    painter.setPen(r.pen);
    painter.setBrush(r.brush);
    painter.drawRect(QRect(QPoint(8, h / 2 - 2), QPoint(x2, h / 2 + 1)));

    for (int i = 0; i <= 4; ++i) {
        // x2 - 8 + 1 equals w - thumbWidth, the distance the thumb can travel. At width 200 with a
        // thumb of 16, x2 is 191 and the ticks stand at 8, 54, 100, 146 and 192, each 8 pixels
        // right of the thumb's left edge at that quarter.
        const int x = 8 + ((x2 - 8 + 1) * i) / 4;
        drawTick(&painter, QPoint(x, 0), QPoint(x, 3));
        drawTick(&painter, QPoint(x, h - 1), QPoint(x, h - 4));
    }

    // An empty range leaves the thumb at the left end.
    const qint64 range = qint64(maximum()) - minimum();
    int x = 0;
    // 64-bit arithmetic keeps a wide range and the product from overflowing an int. The largest
    // value gives w - thumbWidth, so the thumb ends flush with the right side.
    if (range > 0)
        x = int((qint64(value()) - minimum()) * (w - thumbWidth) / range);
    painter.drawPixmap(x, h / 2 - r.thumb.height() / 2, r.thumb);
}
