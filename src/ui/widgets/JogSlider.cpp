#include "ui/widgets/JogSlider.h"
#include "LibraryLogging.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPixmap>
#include <QTimeLine>
#include <QWheelEvent>

namespace {

// The longest spring-back, from full deflection.
const int fullReturnMs = 500;

struct JogResources
{
    QPen pen {QColor(0x3f, 0x3f, 0x40), 1};
    QBrush brush {Qt::black, Qt::SolidPattern};
    QPixmap thumb {QStringLiteral(":/style/jog-thumb")};
};

const JogResources &resources()
{
    static const JogResources shared;
    return shared;
}

// A 1-pixel line shading from the groove's grey at its start to a darker one at its end.
void drawMarkLine(QPainter *painter, const QPoint &from, const QPoint &to)
{
    QLinearGradient gradient(from, to);
    gradient.setColorAt(0, QColor(0x50, 0x50, 0x50));
    gradient.setColorAt(1, QColor(0x35, 0x35, 0x35));
    painter->setPen(QPen(QBrush(gradient), 1, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin));
    painter->drawLine(from, to);
}

} // namespace

class JogSlider::JogSliderImpl : public QObject
{
    Q_OBJECT
public:
    explicit JogSliderImpl(JogSlider *slider);

    bool returning() const { return returnAnimation && returnAnimation->state() == QTimeLine::Running; }
    double speedFor(int value) const;

    QTimeLine *returnAnimation = nullptr;
    double scale = 0.0;
    JogSlider *owner;
    double lastSpeed = 0.0;

public slots:
    void onValueChanged(int value);
    void onSliderPressed();
    void onSliderReleased();
    void onActionTriggered(int action);
};

JogSlider::JogSliderImpl::JogSliderImpl(JogSlider *slider)
    : owner(slider)
{
    setObjectName(QStringLiteral("JogSliderImpl"));
    connect(owner, &QSlider::valueChanged, this, &JogSliderImpl::onValueChanged);
    connect(owner, &QSlider::sliderPressed, this, &JogSliderImpl::onSliderPressed);
    connect(owner, &QSlider::sliderReleased, this, &JogSliderImpl::onSliderReleased);
    connect(owner, &QSlider::actionTriggered, this, &JogSliderImpl::onActionTriggered);
}

double JogSlider::JogSliderImpl::speedFor(int value) const
{
    const int maximum = owner->maximum();
    const int magnitude = int(qMin(qAbs(qint64(value)), qint64(qMax(maximum, 0))));
    int frame = 0;
    // A range with no positive side has no deflection to map (and a time line cannot last 0 ms).
    if (maximum > 0) {
        QTimeLine curve(maximum);
        // QTimeLine's ease-in shape.
        curve.setEasingCurve(QEasingCurve::InCurve);
        curve.setFrameRange(0, maximum);
        frame = curve.frameForTime(magnitude);
    }
    const double speed = value < 0 ? -scale * frame : scale * frame;
    qCDebug(lcLibrary) << magnitude << speed;
    return speed;
}

void JogSlider::JogSliderImpl::onValueChanged(int value)
{
    // The spring-back moves the thumb; the speed was already set to 0 at the release.
    if (returning())
        return;
    const double speed = speedFor(value);
    if (speed == lastSpeed)
        return;
    lastSpeed = speed;
    emit owner->shuttleChanged(speed);
}

void JogSlider::JogSliderImpl::onSliderPressed()
{
    // The thumb stays where the user grabbed it.
    delete returnAnimation;
    returnAnimation = nullptr;
}

void JogSlider::JogSliderImpl::onSliderReleased()
{
    const int value = owner->value();
    const qint64 range = qint64(owner->maximum()) - owner->minimum();
    const qint64 centre = owner->minimum() + range / 2;
    // An empty range has nowhere to spring back to.
    int duration = 0;
    if (range > 0)
        duration = int(double(qAbs(value - centre)) / (double(range) * 0.5) * fullReturnMs);

    if (duration < 1) {
        delete returnAnimation;
        returnAnimation = nullptr;
        owner->setValue(0);
    } else {
        auto *animation = new QTimeLine(duration, this);
        animation->setObjectName(QStringLiteral("returnAnimation"));
        animation->setEasingCurve(QEasingCurve::InCurve);
        animation->setFrameRange(value, int(centre));
        connect(animation, &QTimeLine::frameChanged, owner, &QSlider::setValue);
        delete returnAnimation;
        returnAnimation = animation;
        animation->start();
    }

    lastSpeed = 0.0;
    emit owner->shuttleChanged(0.0);
    emit owner->shuttleComplete();
}

void JogSlider::JogSliderImpl::onActionTriggered(int action)
{
    // Only dragging moves the thumb: page steps from groove clicks and the keys are undone
    // before they reach the value.
    if (action != QAbstractSlider::SliderMove)
        owner->setValue(owner->value());
}

JogSlider::JogSlider(QWidget *parent)
    : QSlider(parent)
    , d(new JogSliderImpl(this))
{
    installEventFilter(this);
}

JogSlider::~JogSlider()
{
    removeEventFilter(this);
    delete d;
}

double JogSlider::scale() const
{
    return d->scale;
}

void JogSlider::setScale(double scale)
{
    d->scale = scale;
}

QTimeLine *JogSlider::returnAnimation() const
{
    return d->returnAnimation;
}

bool JogSlider::eventFilter(QObject *watched, QEvent *event)
{
    // Losing the focus while deflected lets go as a release does.
    if (watched == this && event->type() == QEvent::FocusOut)
        d->onSliderReleased();
    return QSlider::eventFilter(watched, event);
}

void JogSlider::paintEvent(QPaintEvent *)
{
    const JogResources &r = resources();
    const int w = width();
    const int h = height();
    const int thumbWidth = r.thumb.width();

    QPainter painter(this);
    painter.setPen(r.pen);
    painter.setBrush(r.brush);
    painter.drawRect(QRect(QPoint(8, h / 2 - 3), QPoint(w - 1 - thumbWidth + 8, h / 2 + 2)));

    const int centre = (w - 1) / 2;
    drawMarkLine(&painter, QPoint(centre, h / 2 - 3), QPoint(centre, -1));
    drawMarkLine(&painter, QPoint(centre, h / 2 + 3), QPoint(centre, h - 1));

    // An empty range leaves the thumb at the left end.
    const qint64 range = qint64(maximum()) - minimum();
    int x = 0;
    if (range > 0)
        x = int((qint64(value()) - minimum()) * (w - thumbWidth) / range);
    painter.drawPixmap(x, h / 2 - r.thumb.height() / 2, r.thumb);
}

void JogSlider::wheelEvent(QWheelEvent *event)
{
    event->ignore();
}

#include "JogSlider.moc"
