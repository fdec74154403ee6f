#include "playback/display/Player.h"

#include <QPoint>
#include <QSize>

Player::~Player() = default;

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
    if (m_pictureShown)
        m_pictureShown();
}

QPointF relativePositionInCentredPicture(const QPoint &point, const QSize &widget, const QSize &picture)
{
    const int w = picture.width();
    const int h = picture.height();
    const int x = point.x() - (widget.width() - w) / 2;
    const int y = point.y() - (widget.height() - h) / 2;
    // An empty picture has no inside: every point is off it.
    if (w <= 0 || h <= 0 || x < 0 || y < 0 || x > w || y > h)
        return QPointF(0, 0);
    return QPointF(double(x) / w, double(y) / h);
}
