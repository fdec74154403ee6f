/*
 * Draws a push button from pixmaps and keeps its fixed size in step with them. The setters store a
 * picture, recompute the size or restart the frame timer where the picture matters to either, and
 * ask for a repaint. Mouse events keep the hover flag, and the timer advances the frame number
 * while the button is active. paintEvent then combines these with Qt's own down, checked and
 * enabled states to pick a background, a foreground and possibly an animation strip. The normal
 * picture has to be set before a strip, because its width is the width of a frame.
 */
#include "ui/widgets/ImageButton.h"

#include "LibraryLogging.h"

#include <QMouseEvent>
#include <QPainter>
#include <QStyleOptionButton>
#include <QTimer>

class ImageButton::ImageButtonPrivate : public QObject
{
    Q_OBJECT
public:
    explicit ImageButtonPrivate(ImageButton *owner);

    void updateFixedSize();
    void restartAnimation(const QPixmap &strip);

    ImageButton *q;
    QPixmap image;
    QPixmap hoverImage;
    QPixmap pressedHoverImage;
    QPixmap pressedImage;
    QPixmap backgroundImage;
    QPixmap pressedBackgroundImage;
    QPixmap animateImage;
    QPixmap animateHoverImage;
    QPixmap overlayImage;
    QPixmap disabledImage;
    // Set by the caller through setActive(), independently of Qt's down and checked states; it
    // gives the pressed look and lets the strips play.
    bool active = false;
    bool hovered = false;
    // Frame count and position are shared by the plain and the hover strip, so the strip set last
    // determines them.
    int frameCount = 0;
    int currentFrame = 0;
    QSize fixedSize {-1, -1};
    double scale = 1.0;
    bool paintText = false;
    QPoint textOffset;
    QTimer frameTimer;

public slots:
    void onTimeout();
};

ImageButton::ImageButtonPrivate::ImageButtonPrivate(ImageButton *owner)
    : QObject(owner)
    , q(owner)
{
    frameTimer.setObjectName(QStringLiteral("frameTimer"));
    // The timer is both a member and a child. Members are destroyed before the QObject base
    // deletes its children, so it has left the child list by then and is not deleted twice.
    frameTimer.setParent(this);
    connect(&frameTimer, &QTimer::timeout, this, &ImageButtonPrivate::onTimeout);
}

// A background alone decides the size. Without one, width and height are each the larger of the
// normal and pressed pictures', so the button does not change size when pressed: 40 by 20 and 36
// by 24 give 40 by 24.
void ImageButton::ImageButtonPrivate::updateFixedSize()
{
    QSize base;
    if (!backgroundImage.isNull()) {
        base = backgroundImage.size();
    } else {
        base = QSize(qMax(image.width(), pressedImage.width()), qMax(image.height(), pressedImage.height()));
        // Before any sizing picture the button keeps its invalid size.
        if (image.isNull() && pressedImage.isNull())
            return;
    }
    // Rounded to whole pixels: 41 by 20 at scale 0.5 becomes 21 by 10.
    fixedSize = QSize(qRound(base.width() * scale), qRound(base.height() * scale));
    q->setFixedSize(fixedSize);
    q->updateGeometry();
}

void ImageButton::ImageButtonPrivate::restartAnimation(const QPixmap &strip)
{
    if (image.isNull() || strip.isNull()) {
        frameTimer.stop();
        return;
    }
    // Integer division drops a partial frame. A strip 130 wide over a picture 32 wide gives 4
    // frames, and the check below warns because 4 * 32 is 128.
    frameCount = strip.width() / image.width();
    if (frameCount * image.width() != strip.width()) {
        qCWarning(lcLibrary) << "ImageButton::setAnimateImage - size mismatch:" << image.width() << "into"
                             << strip.width() << "is non-integer";
    }
    currentFrame = 0;
    if (frameCount > 1) {
        // A strip plays once a second, whatever its length.
        const int interval = 1000 / frameCount;
        // A timer already running at the right interval is left alone, so its rhythm is not
        // disturbed. Four frames give 250 ms each.
        if (!frameTimer.isActive() || frameTimer.interval() != interval) {
            frameTimer.setSingleShot(false);
            frameTimer.start(interval);
        }
    }
}

void ImageButton::ImageButtonPrivate::onTimeout()
{
    // The timer keeps ticking while the button is inactive, but the frame stands still. A strip
    // narrower than the normal picture gives a count of 0, which would make the modulo below
    // divide by zero.
    if (!active || frameCount == 0)
        return;
    currentFrame = (currentFrame + 1) % frameCount;
    q->update();
}

// The button

ImageButton::ImageButton(QWidget *parent)
    : QPushButton(parent)
    , d(new ImageButtonPrivate(this))
{
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

ImageButton::~ImageButton() = default;

QPixmap ImageButton::image() const
{
    return d->image;
}

QPixmap ImageButton::pressedImage() const
{
    return d->pressedImage;
}

QPixmap ImageButton::backgroundImage() const
{
    return d->backgroundImage;
}

QPixmap ImageButton::pressedBackgroundImage() const
{
    return d->pressedBackgroundImage;
}

QPixmap ImageButton::hoverImage() const
{
    return d->hoverImage;
}

QPixmap ImageButton::pressedHoverImage() const
{
    return d->pressedHoverImage;
}

QPixmap ImageButton::animateImage() const
{
    return d->animateImage;
}

QPixmap ImageButton::animateHoverImage() const
{
    return d->animateHoverImage;
}

QPixmap ImageButton::overlayImage() const
{
    return d->overlayImage;
}

QPixmap ImageButton::disabledImage() const
{
    return d->disabledImage;
}

double ImageButton::scale() const
{
    return d->scale;
}

bool ImageButton::isActive() const
{
    return d->active;
}

QSize ImageButton::sizeHint() const
{
    return d->fixedSize;
}

void ImageButton::setImage(const QPixmap &pixmap)
{
    d->image = pixmap;
    d->updateFixedSize();
    update();
}

void ImageButton::setPressedImage(const QPixmap &pixmap)
{
    d->pressedImage = pixmap;
    d->updateFixedSize();
    update();
}

void ImageButton::setBackgroundImage(const QPixmap &pixmap)
{
    d->backgroundImage = pixmap;
    d->updateFixedSize();
    update();
}

// The pressed background has no say in the size; it is stretched over the area the other pictures
// determined.
void ImageButton::setPressedBackgroundImage(const QPixmap &pixmap)
{
    d->pressedBackgroundImage = pixmap;
    d->updateFixedSize();
    update();
}

void ImageButton::setHoverImage(const QPixmap &pixmap)
{
    d->hoverImage = pixmap;
    setMouseTracking(!pixmap.isNull());
    update();
}

void ImageButton::setPressedHoverImage(const QPixmap &pixmap)
{
    d->pressedHoverImage = pixmap;
    update();
}

void ImageButton::setAnimateImage(const QPixmap &pixmap)
{
    d->animateImage = pixmap;
    d->restartAnimation(pixmap);
    update();
}

void ImageButton::setAnimateHoverImage(const QPixmap &pixmap)
{
    d->animateHoverImage = pixmap;
    d->restartAnimation(pixmap);
    update();
}

void ImageButton::setOverlayImage(const QPixmap &pixmap)
{
    d->overlayImage = pixmap;
    update();
}

void ImageButton::setDisabledImage(const QPixmap &pixmap)
{
    d->disabledImage = pixmap;
    update();
}

void ImageButton::setScale(double scale)
{
    if (qFuzzyCompare(d->scale, scale))
        return;
    d->scale = scale;
    d->updateFixedSize();
    update();
}

void ImageButton::setActive(bool active)
{
    if (d->active == active)
        return;
    // The current frame is not reset, so a reactivated button resumes its strip where it stopped.
    d->active = active;
    update();
}

void ImageButton::setPaintText(bool paintText)
{
    if (d->paintText == paintText)
        return;
    d->paintText = paintText;
    update();
}

void ImageButton::setTextOffset(const QPoint &offset)
{
    d->textOffset = offset;
}

void ImageButton::mouseMoveEvent(QMouseEvent *event)
{
    // While a mouse button is held the widget grabs the mouse and gets no leave event, so the
    // position is tested here to notice the cursor going out and coming back.
    const bool over = rect().contains(event->pos());
    if (over != d->hovered) {
        d->hovered = over;
        update();
    }
    QPushButton::mouseMoveEvent(event);
}

void ImageButton::enterEvent(QEvent *event)
{
    if (!d->hovered) {
        d->hovered = true;
        update();
    }
    QPushButton::enterEvent(event);
}

void ImageButton::leaveEvent(QEvent *event)
{
    if (d->hovered) {
        d->hovered = false;
        update();
    }
    QPushButton::leaveEvent(event);
}

// Paints in layers: background, then strip frame or foreground, then the tint of a checked button,
// then the text. The base class's painting is not called, so no native button frame appears.
void ImageButton::paintEvent(QPaintEvent *)
{
    const bool enabled = isEnabled();
    const bool pressedLook = isDown() || isChecked() || d->active;

    QPixmap background = d->backgroundImage;
    if (enabled && pressedLook && !d->pressedBackgroundImage.isNull())
        background = d->pressedBackgroundImage;

    // The pressed picture, or the pressed hover one while hovered.
    const auto pressedOrHover = [this]() {
        if (d->hovered && !d->pressedHoverImage.isNull())
            return d->pressedHoverImage;
        return d->pressedImage;
    };
    QPixmap foreground;
    bool checkedTint = false;
    // The order sets the priority: active, held down, checked, disabled, hovered, normal. A
    // disabled button that is checked therefore shows its checked look rather than the disabled
    // picture. Missing pictures fall back to the normal one.
    if (d->active) {
        foreground = d->pressedImage.isNull() ? d->image : d->pressedImage;
    } else if (isDown() && !isCheckable()) {
        foreground = d->pressedImage.isNull() ? d->image : pressedOrHover();
    } else if (isChecked()) {
        if (d->pressedImage.isNull()) {
            // With no pressed picture to tell the states apart, a half-transparent white rectangle
            // over the normal picture marks the button as checked.
            foreground = d->image;
            checkedTint = true;
        } else {
            foreground = pressedOrHover();
        }
    } else if (!enabled) {
        foreground = d->disabledImage.isNull() ? d->image : d->disabledImage;
    } else if (d->hovered) {
        // A checkable button held down before it toggles.
        if (!d->pressedHoverImage.isNull() && isDown())
            foreground = d->pressedHoverImage;
        else
            foreground = d->hoverImage.isNull() ? d->image : d->hoverImage;
    } else {
        foreground = d->image;
    }

    QPainter painter(this);
    const QPen initialPen = painter.pen();
    const bool scaled = !qFuzzyCompare(d->scale, 1.0);
    if (scaled)
        painter.scale(d->scale, d->scale);

    QPointF offset;
    if (!background.isNull()) {
        // The button's rectangle in the painter's (scaled) units, so a scaled button shows its
        // whole background, not its top-left part.
        QRectF area(QPointF(0, 0), QSizeF(d->fixedSize));
        // A fixed size of 100 by 40 at scale 0.5 becomes 200 by 80 units, which the painter scales
        // back to 100 by 40 pixels. The check avoids dividing by zero.
        if (d->scale > 0)
            area.setSize(area.size() / d->scale);
        // Twice, so a translucent background shows at double density.
        painter.drawPixmap(area, background, QRectF(background.rect()));
        painter.drawPixmap(area, background, QRectF(background.rect()));
        // Centres the foreground on the background in unscaled picture units: 24 by 24 on 60 by 60
        // starts at (18, 18). A larger foreground gets a negative offset and overhangs evenly.
        // Without a background it stays at the origin.
        offset = QPointF(
            (background.width() - foreground.width()) / 2.0, (background.height() - foreground.height()) / 2.0);
    }

    // The hover strip is preferred while hovered, and the plain strip stands in when there is
    // none.
    const QPixmap *strip = nullptr;
    if (d->active && d->hovered && !d->animateHoverImage.isNull())
        strip = &d->animateHoverImage;
    else if (d->active && !d->animateImage.isNull())
        strip = &d->animateImage;
    if (strip) {
        // The foreground supplies the frame's size here and is not drawn itself. At 32 wide, frame
        // 3 is cut from x 96. The frames were counted by the normal picture's width, so a pressed
        // picture used as foreground needs that same width for the cuts to line up.
        const QRectF frame(foreground.width() * d->currentFrame, 0, foreground.width(), foreground.height());
        painter.drawPixmap(QRectF(offset, frame.size()), *strip, frame);
    } else if (!foreground.isNull()) {
        painter.drawPixmap(offset, foreground);
    }

    if (checkedTint) {
        painter.setPen(initialPen);
        painter.setBrush(QColor(255, 255, 255, 128));
        painter.drawRect(QRect(0, 0, foreground.width(), foreground.height()));
    }

    if (d->paintText && !text().isEmpty()) {
        // A widget takes one active painter at a time, so the first must end before another
        // begins. The new one has no scale, which keeps the text at its normal font size and the
        // text offset in widget pixels.
        painter.end();
        QPainter textPainter(this);
        QStyleOptionButton option;
        initStyleOption(&option);
        option.rect = rect().translated(d->textOffset);
        // Draws just the label part of a push button, leaving the pictures below visible.
        style()->drawControl(QStyle::CE_PushButtonLabel, &option, &textPainter, this);
    }
}

#include "ImageButton.moc"
