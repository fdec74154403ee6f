#include "playback/players/MediaPlayerWidget.h"

#include "playback/players/ControlInterface.h"

#include <QPainter>

MediaPlayerWidget::MediaPlayerWidget(QWidget *parent)
    : QFrame(parent)
{
}

MediaPlayerWidget::~MediaPlayerWidget() = default;

void MediaPlayerWidget::setControlInterface(ControlInterface *control)
{
    m_control = control;
}

ControlInterface *MediaPlayerWidget::controlInterface() const
{
    return m_control;
}

void MediaPlayerWidget::push(const QImage &image)
{
    m_image = image;
    update();
}

void MediaPlayerWidget::push(const Media::Picture &)
{
    m_image = QImage();
    update();
}

void MediaPlayerWidget::setAspectRatio(const Media::AspectRatio &ratio)
{
    m_aspectRatio = ratio;
    update();
}

void MediaPlayerWidget::setImageScaling(bool scaling)
{
    m_imageScaling = scaling;
    update();
}

void MediaPlayerWidget::setMuted(bool muted)
{
    m_muted = muted;
}

void MediaPlayerWidget::setLevels(Media::AudioLevels levels)
{
    m_levels = levels;
}

void MediaPlayerWidget::setSpeed(double speed)
{
    m_speed = speed;
}

void MediaPlayerWidget::paintEvent(QPaintEvent *event)
{
    QFrame::paintEvent(event);
    if (m_image.isNull())
        return;
    QPainter painter(this);
    const QRect area = contentsRect();
    if (!m_imageScaling) {
        QRect target(QPoint(), m_image.size());
        target.moveCenter(area.center());
        painter.drawImage(target, m_image);
        return;
    }
    QSize size = m_image.size();
    size.scale(area.size(), Qt::KeepAspectRatio);
    QRect target(QPoint(), size);
    target.moveCenter(area.center());
    painter.drawImage(target, m_image);
}
