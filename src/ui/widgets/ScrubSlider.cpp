/*
 * Paints a slider as a framed track with a textured fill and a thumb pixmap, and turns its value
 * into timecodes and back. Pressing the thumb sets a flag in the private object: while it is set,
 * value changes go out as userAdjusted and positions given to setCurrentTimecode are dropped. Each
 * paint records the track length and the thumb position, and setCurrentTimecode compares against
 * these, so its filter works on the geometry of the last paint.
 */
#include "ui/widgets/ScrubSlider.h"

#include <QPainter>
#include <QPixmap>
#include <QWheelEvent>

namespace {

struct ScrubResources
{
    QPen pen {QColor(0x3f, 0x3f, 0x40), 1};
    QBrush brush {Qt::black, Qt::SolidPattern};
    QPixmap thumb {QStringLiteral(":/style/scrub-slider-thumb")};
    QPixmap fill {QStringLiteral(":/style/scrub-slider-fill")};
    // Members are initialized in the order of declaration, so this brush and half must stay below
    // the pixmaps they are made from.
    QBrush texture {fill};
    int half = thumb.width() / 2;
};

// Built on the first call, which comes from paintEvent, because a QPixmap needs the running GUI
// application. The sliders share the one copy.
const ScrubResources &resources()
{
    static const ScrubResources shared;
    return shared;
}

// The thumb's left edge for a value. Counted in 64 bits: a day of frames times a wide track
// does not fit an int.
int thumbPositionFor(qint64 value, int trackLength, int maximum)
{
    // A period without frames keeps the thumb at the left edge instead of dividing by zero.
    if (maximum <= 0)
        return 0;
    // Multiplied before dividing to keep the fraction: value 50 of 200 on a track of 300 pixels
    // gives 15000 / 200 = 75.
    return int(value * trackLength / maximum);
}

} // namespace

class ScrubSlider::ScrubSliderPrivate : public QObject
{
    Q_OBJECT
public:
    explicit ScrubSliderPrivate(ScrubSlider *slider);

    bool interacting = false;
    Media::TimecodePeriod period;
    int thumbPosition = 0;
    int trackLength = 1;
    ScrubSlider *owner;

public slots:
    void onSliderPressed();
    void onSliderReleased();
    void onValueChanged(int value);
};

// Being a child of the slider, this object is deleted with it, so the slider's destructor has
// nothing to do.
ScrubSlider::ScrubSliderPrivate::ScrubSliderPrivate(ScrubSlider *slider)
    : QObject(slider)
    , owner(slider)
{
    connect(owner, &QSlider::sliderPressed, this, &ScrubSliderPrivate::onSliderPressed);
    connect(owner, &QSlider::sliderReleased, this, &ScrubSliderPrivate::onSliderReleased);
    connect(owner, &QSlider::valueChanged, this, &ScrubSliderPrivate::onValueChanged);
}

void ScrubSlider::ScrubSliderPrivate::onSliderPressed()
{
    interacting = true;
    emit owner->userInteractionInProgress(true);
}

void ScrubSlider::ScrubSliderPrivate::onSliderReleased()
{
    interacting = false;
    emit owner->userInteractionInProgress(false);
}

void ScrubSlider::ScrubSliderPrivate::onValueChanged(int value)
{
    // A setValue from setCurrentTimecode ends up here too; without this test the player would get
    // its own position back as a user's move.
    if (!interacting)
        return;
    const Media::FrameRate rate = period.frameRate();
    emit owner->userAdjusted(period.start() + Media::Timecode::fromFrameCount(value, rate));
}

ScrubSlider::ScrubSlider(QWidget *parent)
    : QSlider(parent)
    , d(new ScrubSliderPrivate(this))
{
}

ScrubSlider::~ScrubSlider() = default;

void ScrubSlider::setPeriod(const Media::TimecodePeriod &period)
{
    // Stored first: a drag in progress that the new maximum clamps reports a timecode of the
    // new period.
    d->period = period;
    setMaximum(int(period.totalFrames()));
    update();
}

void ScrubSlider::setCurrentTimecode(const Media::Timecode &timecode)
{
    if (d->interacting)
        return;
    qint64 frames = 0;
    if (d->period.isValid())
        frames = Media::TimecodePeriod(d->period.start(), timecode).totalFrames();
    // Only a move of at least a pixel is worth a repaint.
    if (thumbPositionFor(frames, d->trackLength, maximum()) == d->thumbPosition)
        return;
    setValue(int(frames));
    update();
}

void ScrubSlider::paintEvent(QPaintEvent *)
{
    const ScrubResources &r = resources();
    const int w = width();
    const int h = height();
    const int fillHeight = r.fill.height();
    const int top = (h - fillHeight) / 2;
    const int bottom = top + fillHeight - 1;

    // The range of the thumb's left edge: with a width of 220 and a half of 10 it is 200, so at
    // the maximum a thumb 20 pixels wide ends exactly at the right edge.
    d->trackLength = w - 2 * r.half;
    QPainter painter(this);
    painter.setPen(r.pen);
    painter.setBrush(r.brush);
    painter.drawRect(QRect(QPoint(r.half, top), QPoint(w - 1 - r.half, bottom)));

    const int position = thumbPositionFor(value(), d->trackLength, maximum());
    d->thumbPosition = position;
    // Up to this position the fill's right edge, position - 1, would lie left of its start at
    // half.
    if (position > r.half) {
        painter.setBrush(r.texture);
        painter.drawRect(QRect(QPoint(r.half, top), QPoint(position - 1, bottom)));
    }
    painter.drawPixmap(position, (h - r.thumb.height()) / 2, r.thumb);
}

void ScrubSlider::wheelEvent(QWheelEvent *event)
{
    event->ignore();
}

#include "ScrubSlider.moc"
