/*
 * Draws a level meter by painting the unlit picture whole and then the lit part of a second
 * picture over it. The setters store their values; resizeEvent() works out the draw size, and
 * paintEvent() turns the level into a share with litShare() and cuts the lit picture to it. Scaled
 * copies of the pictures are kept between repaints and have to be dropped whenever the draw size
 * or a source picture changes.
 */
#include "ui/widgets/AudioChannel.h"

#include "util/images/UtilPixmap.h"

#include <QPainter>
#include <QResizeEvent>

#include <cmath>

// The state behind the meter. It is a child object of the widget and is deleted with it, so the
// widget's destructor has nothing to free.
class AudioChannel::AudioChannelPrivate : public QObject
{
public:
    explicit AudioChannelPrivate(AudioChannel *owner)
        : QObject(owner)
        , levelImage(QStringLiteral(":/style/volume-display-enabled"))
        , backgroundImage(QStringLiteral(":/style/volume-display-disabled"))
        , greyedLevelImage(greyed(levelImage))
    {
    }

    static QPixmap greyed(const QPixmap &level) { return UtilPixmap::colorize(level, Qt::black, 0.4); }

    // The pictures at the draw size, made once per size: a meter repaints many times a second.
    const QPixmap &scaled(const QPixmap &source, QPixmap &cache) const
    {
        // A null cache means "not made yet". The cache does not record its source or size, so each
        // picture needs its own, and a change shows only after dropScaled(). Before the first
        // resize the draw size is -1 x -1, which counts as empty, and nothing is made.
        if (cache.isNull() && !source.isNull() && !drawSize.isEmpty())
            cache = source.scaled(drawSize, Qt::IgnoreAspectRatio, Qt::FastTransformation);
        return cache;
    }
    void dropScaled()
    {
        scaledBackground = QPixmap();
        scaledLevel = QPixmap();
        scaledGreyedLevel = QPixmap();
    }

    double level = 0.0;
    double multiplier = 1.0;
    Qt::Orientation orientation = Qt::Vertical;
    QPixmap levelImage;
    QPixmap backgroundImage;
    // Has to stay declared after levelImage: members are initialised in the order of declaration,
    // and the constructor makes this picture from that one.
    QPixmap greyedLevelImage;
    Scale scale = Decibel;
    QSize drawSize {-1, -1};
    QPoint drawOffset;
    bool greyedOut = false;
    mutable QPixmap scaledBackground;
    mutable QPixmap scaledLevel;
    mutable QPixmap scaledGreyedLevel;
};

AudioChannel::AudioChannel(QWidget *parent)
    : QWidget(parent)
    , d(new AudioChannelPrivate(this))
{
}

AudioChannel::~AudioChannel() = default;

void AudioChannel::setLevel(double level)
{
    // Clamped before the comparison: 1.2 after 1.0 is no change and costs no repaint.
    level = qBound(0.0, level, 1.0);
    if (level == d->level)
        return;
    d->level = level;
    update();
}

double AudioChannel::level() const
{
    return d->level;
}

void AudioChannel::setMultiplier(double multiplier)
{
    multiplier = qBound(0.0, multiplier, 1.0);
    if (multiplier == d->multiplier)
        return;
    d->multiplier = multiplier;
    update();
}

double AudioChannel::multiplier() const
{
    return d->multiplier;
}

void AudioChannel::setGreyedOut(bool greyedOut)
{
    d->greyedOut = greyedOut;
}

bool AudioChannel::isGreyedOut() const
{
    return d->greyedOut;
}

void AudioChannel::setScale(Scale scale)
{
    d->scale = scale;
    update();
}

AudioChannel::Scale AudioChannel::scale() const
{
    return d->scale;
}

void AudioChannel::setOrientation(Qt::Orientation orientation)
{
    d->orientation = orientation;
    update();
}

Qt::Orientation AudioChannel::orientation() const
{
    return d->orientation;
}

void AudioChannel::setPixmaps(const QPixmap &level, const QPixmap &background)
{
    d->levelImage = level;
    d->backgroundImage = background;
    d->greyedLevelImage = AudioChannelPrivate::greyed(level);
    d->dropScaled();
}

QSize AudioChannel::sizeHint() const
{
    QSize size = d->levelImage.size();
    if (d->orientation == Qt::Horizontal)
        size.setWidth(size.width() / 2);
    return size;
}

double AudioChannel::litShare(double level, double multiplier, Scale scale)
{
    double v = level * multiplier;
    // Maps -40..0 dB to 0..1: a level of 0.1 is -20 dB and lights (-20 + 40) / 40 = 0.5 of the
    // meter. Zero gives minus infinity from log10, which qMax lifts to -40 dB, so the share is 0.
    if (scale == Decibel)
        v = (qMax(20.0 * std::log10(qMin(v, 1.0)), -40.0) + 40.0) / 40.0;
    return v;
}

void AudioChannel::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    d->drawOffset = QPoint(0, 0);
    d->drawSize = size();
    const int backgroundHeight = d->backgroundImage.height();
    // Along its length the meter follows the widget; its thickness stays that of the unlit
    // picture. A horizontal meter is centred: a picture 20 high in a widget 40 high starts at 10.
    // In a lower widget the offset stays 0.
    if (d->orientation == Qt::Vertical) {
        d->drawSize.setWidth(d->backgroundImage.width());
    } else {
        d->drawSize.setHeight(backgroundHeight);
        if (height() > backgroundHeight)
            d->drawOffset.setY((height() - backgroundHeight) / 2);
    }
    d->dropScaled();
}

void AudioChannel::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    const QPixmap &background = d->scaled(d->backgroundImage, d->scaledBackground);
    if (!background.isNull())
        painter.drawPixmap(d->drawOffset, background);

    const double v = litShare(d->level, d->multiplier, d->scale);
    if (!(v > 0.0))
        return;
    const QPixmap &lit = d->greyedOut ? d->scaled(d->greyedLevelImage, d->scaledGreyedLevel)
                                      : d->scaled(d->levelImage, d->scaledLevel);
    if (lit.isNull())
        return;
    const int width = d->drawSize.width();
    const int height = d->drawSize.height();
    if (d->orientation == Qt::Vertical) {
        // The same row serves as source and target, so the picture stands still while the level
        // moves. With a share of 0.75 and a height of 200, y0 is 50 and rows 50 to 199 are drawn.
        const int y0 = int((1.0 - v) * height);
        painter.drawPixmap(QPoint(0, y0), lit, QRect(0, y0, width, height - y0));
    } else {
        painter.drawPixmap(d->drawOffset, lit, QRect(0, 0, int(v * width), height));
    }
}
