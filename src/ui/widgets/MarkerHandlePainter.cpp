/*
 * Draws a marker handle in a cell by one of two routes. Black and invalid colours use a ready-made
 * black picture directly; other colours go to a ColorPainter made from the plain handle.
 */
#include "ui/widgets/MarkerHandlePainter.h"

#include "ui/widgets/ColorPainter.h"

#include <QColor>
#include <QImage>
#include <QPainter>

namespace {

// Kept as images for the process: pixmaps must not outlive the application.
const QImage &handleImage()
{
    static const QImage picture(QStringLiteral(":/style/marker-handle"));
    return picture;
}

const QImage &blackHandleImage()
{
    static const QImage picture(QStringLiteral(":/style/marker-handle-black"));
    return picture;
}

} // namespace

MarkerHandlePainter::MarkerHandlePainter() = default;

MarkerHandlePainter::~MarkerHandlePainter() = default;

void MarkerHandlePainter::paint(QPainter *painter, const QRect &rect, const QColor &colour) const
{
    if (!colour.isValid() || colour == QColor(Qt::black)) {
        const QImage &picture = blackHandleImage();
        // Centres the picture: a cell at 10 that is 40 wide and a picture 12 wide give 10 + 20 - 6
        // = 24.
        const int x = rect.left() + rect.width() / 2 - picture.width() / 2;
        const int y = rect.top() + rect.height() / 2 - picture.height() / 2;
        painter->drawImage(QPoint(x, y), picture);
        return;
    }
    // Made at the first tinted cell and kept for later ones; paint is const, hence the mutable
    // member.
    if (!m_tinted)
        m_tinted.reset(new ColorPainter(handle()));
    m_tinted->paint(painter, rect, colour);
}

QPixmap MarkerHandlePainter::handle()
{
    return QPixmap::fromImage(handleImage());
}
