#include "playback/display/SimplePlayer.h"
#include "LibraryLogging.h"

#include <QDebug>
#include <QMutex>
#include <QPainter>
#include <QResizeEvent>
#include <QThread>

#include <atomic>

struct SimplePlayerPrivate
{
    ~SimplePlayerPrivate() { qCDebug(lcLibrary) << "SimplePlayerPrivate::DTOR"; }

    // Guards what a push scales to, apart from what painting holds: a push from the player
    // thread never waits for a paint, nor drops its picture because one is under way (the
    // player's time of it would show with the picture before).
    mutable QMutex settingsMutex;
    Media::AspectRatio aspectRatio;
    bool imageScaling = false;
    // The widget's size as the GUI thread last saw it, for pushes from other threads.
    QSize widgetSize;
    // Guards the images and the border; the player thread never takes it.
    mutable QMutex mutex;
    QImage sourceImage; // the last picture or image, unscaled
    QImage shownImage; // what is painted
    QColor borderColour;
    // Images from other threads on their way to the GUI thread, and the pushes on the GUI
    // thread, after which those on their way before are too late; not guarded.
    std::atomic<int> imagesOnTheWay {0};
    std::atomic<int> generation {0};
};

namespace {
// Images from other threads that may wait for the GUI thread at once: about half a second.
const int maximumImagesOnTheWay = 12;
} // namespace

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
    // A forced ratio of any pair of 32-bit terms: the natural width can lie far beyond an int.
    double w = picture.width();
    const int h = picture.height();
    if (forcedRatio.isValid() && forcedRatio != Media::AspectRatio(Media::AspectRatio::Square))
        w = double(h) * forcedRatio.numerator() / forcedRatio.denominator();
    return fitInBox(w, h, widget, imageScaling);
}

void SimplePlayer::showImage(const QImage &source, const QSize &pictureSize, Filter filter, bool fresh)
{
    // The settings are read under their own lock and the result swapped in on the GUI thread;
    // the scaling runs between, so that painting never waits for it.
    QSize target;
    {
        QMutexLocker lock(&d->settingsMutex);
        if (QThread::currentThread() == thread())
            d->widgetSize = size();
        target = targetSize(pictureSize, d->widgetSize, d->aspectRatio, d->imageScaling);
    }

    QImage shown = source;
    if (target.width() >= 0 && target.height() >= 0 && !source.isNull() && target != source.size())
        shown = source.scaled(
            target, Qt::IgnoreAspectRatio, filter == Filter::Fast ? Qt::FastTransformation : Qt::SmoothTransformation);

    if (QThread::currentThread() == thread()) {
        {
            QMutexLocker lock(&d->mutex);
            d->sourceImage = source;
            d->shownImage = shown;
        }
        const bool told = fresh && !source.isNull();
        QMetaObject::invokeMethod(
            this,
            [this, told] {
                update();
                if (told)
                    tellShown();
            },
            Qt::QueuedConnection);
        return;
    }
    // From the player thread the image is taken on the GUI thread, in turn with the events
    // posted after it (the player's time of it), so that the two show together; dropped when
    // the display is gone by then, or when the GUI thread is so far behind that images would
    // pile up.
    if (d->imagesOnTheWay.fetch_add(1) >= maximumImagesOnTheWay) {
        --d->imagesOnTheWay;
        return;
    }
    const int generation = d->generation.load();
    const bool told = fresh && !source.isNull();
    QMetaObject::invokeMethod(
        this,
        [this, source, shown, generation, told] {
            --d->imagesOnTheWay;
            if (generation != d->generation.load())
                return;
            {
                QMutexLocker lock(&d->mutex);
                d->sourceImage = source;
                d->shownImage = shown;
            }
            update();
            if (told)
                tellShown();
        },
        Qt::QueuedConnection);
}

void SimplePlayer::push(Media::Picture picture)
{
    if (picture.isNull())
        return;
    const QSize size(picture.displaySize().width(), picture.displaySize().height());
    if (QThread::currentThread() == thread())
        ++d->generation;
    showImage(picture.convertDisplayToQImage(), size, Filter::Fast);
}

bool SimplePlayer::hasRoomForPicture() const
{
    return d->imagesOnTheWay.load() < maximumImagesOnTheWay;
}

void SimplePlayer::push(QImage image)
{
    if (QThread::currentThread() == thread())
        ++d->generation;
    showImage(image, image.size(), Filter::Smooth);
}

void SimplePlayer::pushSourceAgain()
{
    QImage source;
    {
        QMutexLocker lock(&d->mutex);
        source = d->sourceImage;
    }
    // Not a new image: those on their way from the player thread still come after it.
    showImage(source, source.size(), Filter::Smooth, false);
}

void SimplePlayer::setAspectRatio(const Media::AspectRatio &ratio)
{
    {
        QMutexLocker lock(&d->settingsMutex);
        if (d->aspectRatio == ratio)
            return;
        d->aspectRatio = ratio;
    }
    pushSourceAgain();
}

void SimplePlayer::setImageScaling(bool scaling)
{
    {
        QMutexLocker lock(&d->settingsMutex);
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
        QMutexLocker lock(&d->settingsMutex);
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
