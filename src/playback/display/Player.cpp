/*
 * Gives displays their defaults, which do nothing or return plain values, and the geometry they
 * can share: fitting a picture into a box and mapping a widget point back into the picture.
 */
#include "playback/display/Player.h"

#include <QPoint>
#include <QSize>

#include <algorithm>
#include <cmath>

Player::~Player() = default;

QSize Player::fitInBox(double naturalWidth, int naturalHeight, const QSize &box, bool scaling)
{
    const int h = naturalHeight;
    if (h <= 0)
        return QSize(0, 0);
    const double width = std::max(0.0, std::floor(naturalWidth));
    const int boxWidth = std::max(0, box.width());
    const int boxHeight = std::max(0, box.height());
    if (!scaling && width <= boxWidth && h <= boxHeight)
        return QSize(int(width), h);
    const double widthAtBoxHeight = double(boxHeight) * width / h;
    if (widthAtBoxHeight <= boxWidth)
        return QSize(int(widthAtBoxHeight), boxHeight);
    // 1024×576 in 800×600 would be 1066 wide at full height, so it becomes 800×450. The width
    // can't be 0 here, as 0 passes the test above.
    return QSize(boxWidth, int(double(boxWidth) * h / width));
}

void Player::push(QImage) { }

bool Player::hasRoomForPicture() const
{
    return true;
}

void Player::reset() { }

QImage Player::getImage() const
{
    return QImage();
}

void Player::setImageScaling(bool) { }

QPointF Player::getImagePos(const QPoint &)
{
    return QPointF(0, 0);
}

void Player::setBorderColor(const QColor &) { }

void Player::setPictureShown(std::function<void()> shown)
{
    m_pictureShown = std::move(shown);
}

void Player::tellShown() const
{
    // Calling an empty std::function would throw.
    if (m_pictureShown)
        m_pictureShown();
}

QPointF relativePositionInCentredPicture(const QPoint &point, const QSize &widget, const QSize &picture)
{
    const int w = picture.width();
    const int h = picture.height();
    // Half the spare width lies on the left: 600 in 800 starts at 100, so point 400 gives 300 /
    // 600 = 0.5. The right and bottom edges count as inside and give 1.
    const int x = point.x() - (widget.width() - w) / 2;
    const int y = point.y() - (widget.height() - h) / 2;
    // An empty picture has no inside: every point is off it.
    if (w <= 0 || h <= 0 || x < 0 || y < 0 || x > w || y > h)
        return QPointF(0, 0);
    return QPointF(double(x) / w, double(y) / h);
}
