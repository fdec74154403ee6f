#include "playback/display/SimplePlayer.h"
#include "LibraryLogging.h"

#include <QDebug>
#include <QMutex>
#include <QPainter>
#include <QResizeEvent>
#include <QThread>

struct SimplePlayerPrivate
{
    ~SimplePlayerPrivate() { qCDebug(lcLibrary) << "SimplePlayerPrivate::DTOR"; }

    // Guards everything below: the player thread pushes while the GUI thread paints.
    mutable QMutex mutex;
    Media::AspectRatio aspectRatio;
    bool imageScaling = false;
    QImage sourceImage; // the last picture or image, unscaled
    QImage shownImage; // what is painted
    QColor borderColour;
    // The widget's size as the GUI thread last saw it, for pushes from other threads.
    QSize widgetSize;
};

SimplePlayer::SimplePlayer(QWidget *parent)
    : QWidget(parent)
    , d(new SimplePlayerPrivate)
{
    d->widgetSize = size();
}

SimplePlayer::~SimplePlayer()
{
    delete d;
}

QSize SimplePlayer::targetSize(
    const QSize &picture, const QSize &widget, const Media::AspectRatio &forcedRatio, bool imageScaling)
{
    int w = picture.width();
    const int h = picture.height();
    if (forcedRatio.isValid() && forcedRatio != Media::AspectRatio(Media::AspectRatio::Square))
        w = int(double(h) * forcedRatio.numerator() / forcedRatio.denominator());
    const QSize natural(w, h);
    if (imageScaling || widget.width() < w || widget.height() < h)
        return natural.scaled(widget, Qt::KeepAspectRatio);
    return natural;
}

void SimplePlayer::showImage(const QImage &source, const QSize &pictureSize, Filter filter)
{
    // The settings are read and the result swapped in under the lock, each only tried; the
    // scaling runs between, so that painting never waits for it.
    if (!d->mutex.tryLock())
        return;
    if (QThread::currentThread() == thread())
        d->widgetSize = size();
    const QSize target = targetSize(pictureSize, d->widgetSize, d->aspectRatio, d->imageScaling);
    d->mutex.unlock();

    QImage shown = source;
    if (target.width() >= 0 && target.height() >= 0 && !source.isNull() && target != source.size())
        shown = source.scaled(
            target, Qt::IgnoreAspectRatio, filter == Filter::Fast ? Qt::FastTransformation : Qt::SmoothTransformation);

    if (!d->mutex.tryLock())
        return;
    d->sourceImage = source;
    d->shownImage = shown;
    d->mutex.unlock();
    // Queued, so that a push from the player thread repaints on the GUI thread; dropped when
    // the display is gone by then.
    QMetaObject::invokeMethod(
        this, [this] { update(); }, Qt::QueuedConnection);
}

void SimplePlayer::push(Media::Picture picture)
{
    if (picture.isNull())
        return;
    const QSize size(picture.displaySize().width(), picture.displaySize().height());
    showImage(picture.convertDisplayToQImage(), size, Filter::Fast);
}

void SimplePlayer::push(QImage image)
{
    showImage(image, image.size(), Filter::Smooth);
}

void SimplePlayer::pushSourceAgain()
{
    QImage source;
    {
        QMutexLocker lock(&d->mutex);
        source = d->sourceImage;
    }
    push(source);
}

void SimplePlayer::setAspectRatio(const Media::AspectRatio &ratio)
{
    {
        QMutexLocker lock(&d->mutex);
        if (d->aspectRatio == ratio)
            return;
        d->aspectRatio = ratio;
    }
    pushSourceAgain();
}

void SimplePlayer::setImageScaling(bool scaling)
{
    {
        QMutexLocker lock(&d->mutex);
        if (d->imageScaling == scaling)
            return;
        d->imageScaling = scaling;
    }
    pushSourceAgain();
}

void SimplePlayer::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    {
        QMutexLocker lock(&d->mutex);
        d->widgetSize = event->size();
    }
    pushSourceAgain();
}

void SimplePlayer::setBorderColor(const QColor &colour)
{
    {
        QMutexLocker lock(&d->mutex);
        if (d->borderColour == colour)
            return;
        d->borderColour = colour;
    }
    update();
}

QImage SimplePlayer::getImage() const
{
    QMutexLocker lock(&d->mutex);
    return d->shownImage;
}

QPointF SimplePlayer::getImagePos(const QPoint &point)
{
    QSize shown;
    {
        QMutexLocker lock(&d->mutex);
        shown = d->shownImage.size();
    }
    return relativePositionInCentredPicture(point, size(), shown);
}

void SimplePlayer::paintEvent(QPaintEvent *)
{
    QMutexLocker lock(&d->mutex);
    if (d->shownImage.isNull())
        return;
    const int w = d->shownImage.width();
    const int h = d->shownImage.height();
    const int x = (width() - w) / 2;
    const int y = (height() - h) / 2;
    QPainter painter(this);
    painter.drawImage(QPoint(x, y), d->shownImage);
    if (d->borderColour.isValid()) {
        painter.setPen(d->borderColour);
        painter.drawLine(x, y, x + w, y);
        painter.drawLine(x, y + h - 1, x + w, y + h - 1);
        painter.drawLine(x, y, x, y + h);
        painter.drawLine(x + w, y, x + w, y + h);
    }
}
