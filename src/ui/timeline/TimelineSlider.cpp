/*
 * Implements the timeline item and its private object, with the slider's x axis counted in frames
 * of the period. updateLayout sets a base transform that fits the period to the view, and the
 * separate zoom scale multiplies it; sceneX and frameAtSceneX convert through both. The visible
 * range is read through these transforms, so updateLayout runs before updateVisibleRange. Mouse
 * and key input asks for a position with currentChanged, and the cursor moves when
 * setCurrentTimecode is called. Marks are child items listed in d->marks, and deleteMark takes
 * them out so that no pointer to them stays in the list.
 */
#include "ui/timeline/TimelineSlider.h"
#include "LibraryLogging.h"
#include "ui/timeline/MarkerPopup.h"
#include "ui/timeline/ScrollBar.h"
#include "ui/timeline/TimecodeLabel.h"
#include "ui/timeline/TimelineResizeAnimation.h"
#include "ui/timeline/TimelineSliderPrivate.h"

#include "model/undo/QormSignals.h"
#include "ui/shortcuts/ShortCuts.h"
#include "util/images/UtilPixmap.h"

#include <QAction>
#include <QGraphicsRectItem>
#include <QGraphicsScale>
#include <QGraphicsScene>
#include <QGraphicsSceneMouseEvent>
#include <QGraphicsSceneWheelEvent>
#include <QGraphicsView>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLinearGradient>
#include <QPainter>
#include <QResizeEvent>
#include <QStyleOptionGraphicsItem>
#include <QTimer>

#include <cmath>

namespace {

// The handle pictures are at least this size; smaller (or missing) pictures count as 9.
int handleExtent(int a, int b)
{
    const int extent = qMax(a, b);
    return extent < 10 ? 9 : extent;
}

QPixmap thumbnailPixmap(const QImage &image)
{
    // A null image gives a null pixmap, which setBreakpoints and setSequenceEntryThumbnail take to
    // mean that the present picture stays.
    if (image.isNull())
        return QPixmap();
    return QPixmap::fromImage(
        image.scaledToWidth(AbstractTimelineInterface::LogEntryPictureWidth, Qt::FastTransformation));
}

} // namespace

// --- private object -------------------------------------------------------------------------

TimelineSlider::TimelineSliderPrivate::TimelineSliderPrivate(TimelineSlider *owner)
    : QObject(owner)
    , slider(owner)
    , trimInHandle(QStringLiteral(":/style/mark-in-handle"))
    , trimOutHandle(QStringLiteral(":/style/mark-out-handle"))
    , inHandle(QStringLiteral(":/style/in-handle"))
    , outHandle(QStringLiteral(":/style/out-handle"))
    , markerHandle(QStringLiteral(":/style/marker-handle"))
    , markerHandleBig(QStringLiteral(":/style/marker-handle-big"))
    , markerHandleBlack(QStringLiteral(":/style/marker-handle-black"))
    , markerHandleBlackBig(QStringLiteral(":/style/marker-handle-black-big"))
{
    handleHeight = handleExtent(trimInHandle.height(), trimOutHandle.height());
    handleWidth = handleExtent(trimInHandle.width(), trimOutHandle.width());
    // The slider's own d is still null while this constructor runs, so the helpers get this object
    // passed in and must not look it up through the slider.
    startLabel = new TimecodeLabel(slider, this, Qt::AlignLeft | Qt::AlignBottom);
    endLabel = new TimecodeLabel(slider, this, Qt::AlignRight | Qt::AlignBottom);
    zoom = new QGraphicsScale(this);
    // Not a child of the slider: the slider's constructor adds it to the scene, and the slider's
    // destructor deletes it if it never got into one.
    scrollBar = new ScrollBar(slider, this);
    interactionTimer = new QTimer(this);
    interactionTimer->setSingleShot(true);
    interactionTimer->setInterval(150);
    resetMarks();
}

TimelineSlider::TimelineSliderPrivate::~TimelineSliderPrivate() = default;

// The scene's first view supplies the sizes and screen positions. The result is null outside a
// scene or in a scene without views, so callers test it.
QGraphicsView *TimelineSlider::TimelineSliderPrivate::view() const
{
    QGraphicsScene *scene = slider->scene();
    if (!scene || scene->views().isEmpty())
        return nullptr;
    return scene->views().first();
}

QSize TimelineSlider::TimelineSliderPrivate::viewSize() const
{
    QGraphicsView *v = view();
    return v ? v->size() : QSize();
}

// The index counted from the period's start: with a start of 10:00:00:00 at 25 fps, 10:00:02:00 is
// frame 50. A null timecode or a missing start gives -1, the value used for no position.
int TimelineSlider::TimelineSliderPrivate::frameOfTimecode(const Media::Timecode &tc) const
{
    if (tc.isNull() || period.start().isNull())
        return -1;
    return int(Media::TimecodePeriod(period.start(), tc).totalFrames());
}

Media::Timecode TimelineSlider::TimelineSliderPrivate::frameToTimecode(int frame) const
{
    // Out of range is only logged and the timecode is still computed, so callers that need a frame
    // inside the period use clampFrame first.
    if (frame < 0 || frame > period.totalInclusiveFrames())
        qCWarning(lcLibrary) << "invalid timeline frame" << frame;
    return Media::Timecode::fromFrameCount(period.start().totalFrames() + frame, period.frameRate());
}

// One less than the inclusive count, and never below 0, so that clampFrame has a valid range.
// Without a valid period the count is 2001 and the last frame 2000.
int TimelineSlider::TimelineSliderPrivate::lastFrame() const
{
    return qMax(0, totalInclusiveFrames() - 1);
}

int TimelineSlider::TimelineSliderPrivate::totalInclusiveFrames() const
{
    return period.isValid() ? period.totalInclusiveFrames() : 2001;
}

int TimelineSlider::TimelineSliderPrivate::clampFrame(int frame) const
{
    return qBound(0, frame, lastFrame());
}

int TimelineSlider::TimelineSliderPrivate::frameCount() const
{
    // A period of one frame has no frames between its ends: the base transform and the scroll
    // bar's scale divide by this, so it is never below 1.
    return period.isValid() ? int(qMax<qint64>(1, period.totalFrames())) : 2000;
}

// Takes in the base transform, the zoom and the slider's position, so the answer changes as soon
// as one of them does. zoomAround relies on this and calls it before and after setting the scale.
double TimelineSlider::TimelineSliderPrivate::sceneX(double frame) const
{
    return slider->mapToScene(QPointF(frame, 0)).x();
}

double TimelineSlider::TimelineSliderPrivate::frameAtSceneX(double x) const
{
    return slider->mapFromScene(QPointF(x, 0)).x();
}

QList<Mark *> TimelineSlider::TimelineSliderPrivate::marksOfType(Mark::MarkType kind) const
{
    QList<Mark *> found;
    for (Mark *mark : marks)
        if (mark->kind() == kind)
            found.append(mark);
    return found;
}

// An id counts within one kind, so the same number on a log entry and a sequence entry does not
// clash. The first match in the list is returned, or null.
Mark *TimelineSlider::TimelineSliderPrivate::findMark(Mark::MarkType kind, int id) const
{
    for (Mark *mark : marks)
        if (mark->kind() == kind && mark->id() == id)
            return mark;
    return nullptr;
}

// The first selected mark in list order wins, and resetMarks puts the cursor and the two trim
// marks at the front.
Mark *TimelineSlider::TimelineSliderPrivate::selectedMark() const
{
    for (Mark *mark : marks)
        if (mark->isSelected())
            return mark;
    return nullptr;
}

// Swaps z values with the highest mark of the same kind at or above this one, so the values do not
// grow with every selection. Raising the mark at 1 among 1, 2 and 3 gives it 3 and sends the old
// top to 1. If the two values are equal a swap would change nothing, so the mark goes one higher.
void TimelineSlider::TimelineSliderPrivate::raiseMark(Mark *mark)
{
    Mark *highest = nullptr;
    for (Mark *other : marks) {
        if (other == mark || other->kind() != mark->kind())
            continue;
        if (other->zValue() >= mark->zValue() && (!highest || other->zValue() >= highest->zValue()))
            highest = other;
    }
    if (!highest)
        return;
    const double own = mark->zValue();
    const double top = highest->zValue();
    highest->setZValue(own);
    mark->setZValue(std::abs(top - own) < 0.0001 ? top + 1 : top);
}

void TimelineSlider::TimelineSliderPrivate::deleteMark(Mark *mark)
{
    // Leaves cursor, trimInMark and trimOutMark as they are; resetMarks, which deletes those too,
    // assigns new ones straight after.
    marks.removeAll(mark);
    // The next player position would otherwise commit an in point through a freed mark.
    if (interactionMark == mark)
        interactionMark = nullptr;
    delete mark;
}

void TimelineSlider::TimelineSliderPrivate::resetMarks()
{
    // The loop walks a copy, because deleteMark takes entries out of marks.
    const QList<Mark *> old = marks;
    for (Mark *mark : old)
        deleteMark(mark);
    marks.clear();
    proximityId = -1;
    if (slider->scene())
        slider->scene()->clearSelection();
    // These three marks exist from here until the slider is destroyed, and other methods use them
    // without a null test.
    cursor = new Mark(slider, this, Mark::Current, 0, -1);
    trimInMark = new Mark(slider, this, Mark::TrimIn, 0, -1);
    trimOutMark = new Mark(slider, this, Mark::TrimOut, 0, -1);
    trimInMark->setVisible(showTrimMarkers);
    trimOutMark->setVisible(showTrimMarkers);
    marks = {cursor, trimInMark, trimOutMark};
}

void TimelineSlider::TimelineSliderPrivate::removeMarks(const QList<Mark::MarkType> &kinds)
{
    const QList<Mark *> old = marks;
    for (Mark *mark : old)
        if (kinds.contains(mark->kind()))
            deleteMark(mark);
    // The remembered entry may be among those removed, so the next updateProximity starts again
    // from none.
    proximityId = -1;
}

// Fits the period to the view and recomputes what depends on pixels per frame: the handle width in
// frames, the tick unit and the label positions. It is needed after a change of zoom, view size,
// period or handle picture.
void TimelineSlider::TimelineSliderPrivate::updateLayout(int viewWidth, int viewHeight)
{
    // boundingRect() uses availableHeight and handleWidthInFrames, so the scene has to be told
    // before they change.
    slider->prepareGeometryChange();
    availableHeight = viewHeight - qRound(slider->y());
    handleHeight = handleExtent(trimInHandle.height(), trimOutHandle.height());
    handleWidth = handleExtent(trimInHandle.width(), trimOutHandle.width());
    baseline = 27;
    const int count = frameCount();
    // Leaves one handle's width free at either end: a view of 1018 pixels with 9-pixel handles and
    // 1000 frames gets (1018 - 18) / 1000 = 1 pixel per frame, with frame 0 at x 9 when not
    // zoomed.
    slider->setTransform(QTransform(double(viewWidth - 2 * handleWidth) / count, 0, 0, 1, handleWidth, 0));
    // Comes after setTransform because it maps back through it. The zoom counts too: 9 pixels are
    // 9 frames at one pixel per frame and 4.5 at two.
    handleWidthInFrames = slider->mapFromScene(QRectF(0, 0, handleWidth, 1)).boundingRect().width();

    const double visibleFrames = frameAtSceneX(viewWidth) - frameAtSceneX(0);
    const int fps = period.isValid() ? period.frameRate().nearestWholeFps() : 25;
    // For example, 1000 pixels showing 400 frames are 2.5 pixels per frame, which gives a tick
    // every 2 frames.
    tickUnit = visibleFrames > 0 && fps > 0 ? ::tickUnit(viewWidth, visibleFrames, fps) : Snap();

    // As children of the slider the labels are placed in frames; one handle's width beyond the end
    // frames puts them at the outer edges of the margins.
    startLabel->setPos(-handleWidthInFrames, -4);
    endLabel->setPos(count + handleWidthInFrames, -4);
    slider->update();
}

void TimelineSlider::TimelineSliderPrivate::updateVisibleRange()
{
    const QSize size = viewSize();
    const int total = totalInclusiveFrames();
    double first = frameAtSceneX(0);
    // Written as a negated test so that a value that is not a number also lands on the end. With a
    // total of 2001 the unzoomed view gives -1 to 2002, a span wider than the period, and the bar
    // hides.
    if (!(first > 0))
        first = -1;
    double last = frameAtSceneX(size.width());
    if (!(last < total))
        last = total + 1;
    if (scrollBar)
        scrollBar->adjustScroll(first, last);
}

double TimelineSlider::TimelineSliderPrivate::limitedScale(double scale) const
{
    const double current = zoom->xScale();
    const double frameWidth = sceneX(1) - sceneX(0);
    if (frameWidth > 0 && current > 0 && frameWidth / current * scale > 20)
        scale = current * 20 / frameWidth;
    // Also for a scale that is not a number (a zero-wide zoom range).
    return scale > 1.0 ? scale : 1.0;
}

void TimelineSlider::TimelineSliderPrivate::zoomAround(double scale, int frame)
{
    scale = limitedScale(scale);
    frame = qBound(0, frame, totalInclusiveFrames());
    // The frame's position is measured before and after the new scale, and the slider moves by the
    // difference: from 300 to 360 means 60 to the left, so the frame stays under the mouse.
    const double oldX = sceneX(frame);
    zoom->setXScale(scale);
    const double newX = sceneX(frame);
    const double x = slider->x() + oldX - newX;
    // A positive x would open a gap before the period, and at scale 1.0 the whole period fits, so
    // both cases go back to 0.
    slider->setPos(x <= 0 && scale > 1.0 ? x : 0, 0);
    const QSize size = viewSize();
    updateLayout(size.width(), size.height());
    updateVisibleRange();
}

void TimelineSlider::TimelineSliderPrivate::moveMark(Mark *mark, int frame)
{
    // Steps stop at the period's ends: frame -1 would be the day's last frame for the player.
    frame = clampFrame(frame);
    // A step against the period's end leaves the frame as it was and emits nothing.
    if (int(mark->inFrame()) == frame)
        return;
    if (!readOnly) {
        switch (mark->kind()) {
        case Mark::LogEntry:
            mark->setPos(frame, 0);
            // The out point stays behind the in point: moving in to 50 with out at 50 pushes out
            // to 51. An out frame of -1 means there is none.
            if (mark->outFrame() >= 0 && frame >= mark->outFrame()) {
                mark->setOutFrame(frame + 1);
                emit slider->outChanged(frameToTimecode(frame + 1), mark->id());
            }
            // The new in point is not announced here. setCurrentTimecode emits inChanged for this
            // mark when the next position arrives, with the timecode it is given.
            interactionMark = mark;
            break;
        case Mark::TrimIn:
            mark->setPos(frame, 0);
            // The stored timecode moves with the mark, because setTrimOut passes it back as the
            // unchanged in point; the trim out case does the same for setTrimIn.
            trimInTimecode = frameToTimecode(frame);
            emit slider->trimInChanged(trimInTimecode);
            break;
        case Mark::TrimOut:
            mark->setPos(frame, 0);
            trimOutTimecode = frameToTimecode(frame);
            emit slider->trimOutChanged(trimOutTimecode);
            break;
        // The cursor is not moved here; the request goes out below and setCurrentTimecode places
        // it.
        case Mark::Current:
            break;
        default:
            return;
        }
    } else if (mark->kind() != Mark::Current) {
        return;
    }
    emit slider->currentChanged(frameToTimecode(frame));
    slider->update();
}

// Rounds on the timecode's grid, not on the frame index, so that frames snap to the drawn ticks.
// With a start of 10:00:00:10 at 25 fps and a unit of one second, frame 20 is 10:00:01:05, which
// rounds to 10:00:01:00 and gives frame 15. Frame 5 would round to before the start and gives 0.
int TimelineSlider::TimelineSliderPrivate::snapFrame(const Mark *mark, int frame) const
{
    if (tickUnit.isNull() || period.start().isNull())
        return frame;
    Media::Timecode tc = roundDownToUnit(
        Media::Timecode::fromFrameCount(period.start().totalFrames() + frame, period.frameRate()), tickUnit);
    // With units of seconds or minutes an out point takes the last frame before the boundary, so
    // at 25 fps it ends on frame 24 of the second before.
    if (mark && mark->kind() == Mark::TrimOut && tickUnit.frames == 0)
        tc = tc - 1;
    if (period.contains(tc))
        return frameOfTimecode(tc);
    return tc < period.start() ? 0 : period.totalInclusiveFrames();
}

QVector<RulerTick> TimelineSlider::TimelineSliderPrivate::visibleTicks(TickWalk walk) const
{
    const QSize size = viewSize();
    return rulerTicks(period, tickUnit, frameAtSceneX(0), frameAtSceneX(size.width()), walk);
}

void TimelineSlider::TimelineSliderPrivate::updateProximity()
{
    // The log entries take part; the nearest at or after the cursor counts within half a
    // second, the one already announced stays within a second.
    const int fps = period.isValid() ? period.frameRate().nearestWholeFps() : 25;
    const double at = cursor->inFrame();
    const Mark *after = nullptr;
    const Mark *nearest = nullptr;
    for (const Mark *mark : marks) {
        if (mark->kind() != Mark::LogEntry || mark->inFrame() < 0)
            continue;
        const double distance = mark->inFrame() - at;
        if (distance >= 0 && (!after || distance < after->inFrame() - at))
            after = mark;
        if (!nearest || std::abs(distance) < std::abs(nearest->inFrame() - at))
            nearest = mark;
    }
    // An entry at or ahead of the cursor is preferred even if one behind is closer: with the
    // cursor at 100 and entries at 98 and 105, the one at 105 is the candidate. An entry behind
    // counts only when none lies ahead.
    const Mark *candidate = after ? after : nearest;
    int id = -1;
    // The division is on integers and the test is strict: at 25 fps the limit is 12, so an entry
    // 11 frames away counts and one 12 away does not.
    if (candidate && std::abs(candidate->inFrame() - at) < fps / 2) {
        id = candidate->id();
    } else if (proximityId != -1) {
        // The wider limit for the entry already announced keeps the signal from flickering as the
        // cursor moves around the edge of the narrow one.
        const Mark *announced = findMark(Mark::LogEntry, proximityId);
        if (announced && std::abs(announced->inFrame() - at) <= fps)
            id = proximityId;
    }
    // The signal goes out on a change only; -1 reports that no entry is near any more.
    if (id == proximityId)
        return;
    proximityId = id;
    qCDebug(lcLibrary) << "CHANGED" << id;
    QormSignals::instance()->emitSignalMarkerInProximity(id);
}

QPixmap TimelineSlider::TimelineSliderPrivate::tinted(
    QHash<quint64, QPixmap> &cache, const QPixmap &base, const QPixmap &untinted, const QColor &colour, bool selected)
{
    // Keyed on the whole colour and the selection apart, so no colour's selected look can be
    // taken for another's.
    const quint64 key = (quint64(colour.isValid()) << 33) | (quint64(colour.rgb()) << 1) | quint64(selected);
    auto found = cache.constFind(key);
    if (found != cache.constEnd())
        return found.value();
    // Invalid colours and pure black take the ready-made picture instead of a tint.
    const bool tint = colour.isValid() && (colour.rgb() & 0xffffff) != 0;
    const QPixmap pixmap = tint ? UtilPixmap::colorize(base, colour, 1.0) : untinted;
    cache.insert(key, pixmap);
    return pixmap;
}

QPixmap TimelineSlider::TimelineSliderPrivate::colouredInHandle(const QColor &colour, bool selected)
{
    return tinted(inHandleCache, inHandle, inHandle, colour, selected);
}

QPixmap TimelineSlider::TimelineSliderPrivate::colouredOutHandle(const QColor &colour, bool selected)
{
    return tinted(outHandleCache, outHandle, outHandle, colour, selected);
}

QPixmap TimelineSlider::TimelineSliderPrivate::colouredMarkerHandle(const QColor &colour, bool selected)
{
    return tinted(markerHandleCache, selected ? markerHandleBig : markerHandle,
        selected ? markerHandleBlackBig : markerHandleBlack, colour, selected);
}

void TimelineSlider::TimelineSliderPrivate::openMarkerEditor()
{
    // Called from a zero timer after the key press, so the selection is looked up at that moment
    // and may have changed or gone.
    Mark *mark = selectedMark();
    if (!mark || mark->kind() != Mark::LogEntry)
        return;
    QGraphicsView *v = view();
    if (!v)
        return;
    // Created without a parent; the popup deletes itself when it closes.
    auto *popup = new MarkerPopup(nullptr, slider, mark->id(), mark->colour(), mark->text());
    // The mark's position is in slider coordinates and passes through scene and view to the
    // screen. The popup's bottom edge then meets the view's top edge; its height is already known
    // because its constructor adjusts the size.
    const int x = v->mapFromScene(slider->mapToScene(mark->pos())).x();
    const QPoint global = v->mapToGlobal(QPoint(x, 0));
    popup->move(global.x(), global.y() - popup->height());
    popup->show();
    lastPopup = popup;
}

void TimelineSlider::TimelineSliderPrivate::onResizeAnimValueChanged(const QVariant &scale)
{
    // Works only when called through the animation's signal, since the target frames are read from
    // the sender.
    auto *animation = qobject_cast<TimelineResizeAnimation *>(sender());
    if (!animation)
        return;
    const double left = frameAtSceneX(0);
    const double right = frameAtSceneX(viewSize().width());
    // For a view from frame 0 to 999, c is 1000. With a target of 200 to 300 the span is 100 and
    // the anchor is 0 + 1000 * 200 / 900, about frame 222. That frame lies some 22 percent across
    // both the old and the new range, so zooming around it ends on the target. The anchor is
    // worked out again at every step from the range then visible.
    const double c = right - left + 1;
    const double span = animation->toFrame() - animation->fromFrame();
    // The visible frames mapped onto fromFrame ... toFrame keep this one in place; with as many
    // frames on both sides there is none, and the zoom holds frame 0.
    const double divisor = c - span;
    const double anchor = std::abs(divisor) < 1e-9 ? 0 : left + c * (animation->fromFrame() - left) / divisor;
    zoomAround(scale.toDouble(), std::isfinite(anchor) ? int(anchor) : 0);
}

void TimelineSlider::TimelineSliderPrivate::startResizeAnimation(int fromFrame, int toFrame, double endScale)
{
    auto *animation = new TimelineResizeAnimation(fromFrame, toFrame, slider);
    animation->setStartValue(zoom->xScale());
    // The end scale is not limited here; zoomAround limits every value as it arrives.
    animation->setEndValue(endScale);
    animation->setDuration(250);
    connect(animation, &QVariantAnimation::valueChanged, this, &TimelineSliderPrivate::onResizeAnimValueChanged);
    animation->start(QAbstractAnimation::DeleteWhenStopped);
    lastAnimation = animation;
}

void TimelineSlider::TimelineSliderPrivate::viewResized(int width, int height)
{
    QGraphicsView *v = view();
    // Zoomed and unzoomed views resize differently: a zoomed slider keeps its pixels per frame as
    // long as it is wider than the view, an unzoomed one is fitted again.
    if (std::abs(zoom->xScale() - 1.0) > 0.0001) {
        if (width < slider->sceneBoundingRect().width()) {
            const int endFrame = frameOfTimecode(period.end());
            // Closes the space that a wider view opens after the period: with a width of 1200 and
            // the end at 1150, the slider moves 50 to the right.
            const double gap = width - sceneX(endFrame);
            if (gap > 0)
                slider->setPos(slider->x() + gap, 0);
            double last = frameAtSceneX(width);
            const int total = totalInclusiveFrames();
            if (!(last < total))
                last = total + 1;
            if (scrollBar)
                scrollBar->adjustScroll(frameAtSceneX(0), last);
        } else {
            // The zoomed slider no longer fills the view, so the zoom is dropped and the period
            // fitted to the new width.
            zoom->setXScale(1.0);
            slider->setPos(0, 0);
            if (scrollBar)
                scrollBar->adjustScroll(-1, totalInclusiveFrames() + 1);
            updateLayout(width, height);
        }
    } else {
        updateLayout(width, height);
    }
    if (v)
        v->setSceneRect(0, 0, width, height);
    placeScrollBar(width, height);
}

void TimelineSlider::TimelineSliderPrivate::placeScrollBar(int width, int height)
{
    if (!scrollBar)
        return;
    // The whole period is spread over the full width whatever the zoom, so this has to be set
    // again when the width or the period's length changes, but not after zooming.
    scrollBar->setTransform(QTransform(double(width) / frameCount(), 0, 0, 1, 0, 0));
    scrollBar->setPos(0, height - 5);
}

// --- slider --------------------------------------------------------------------------------

TimelineSlider::TimelineSlider(QGraphicsScene *scene, QGraphicsItem *parent)
    : AbstractTimelineInterface(parent)
    , d(nullptr)
{
    // Built before the scene test, so the setters have their marks and labels even for a slider
    // without a scene.
    d = new TimelineSliderPrivate(this);
    if (!scene)
        return;
    // A slider with a parent item is not added as a top-level item.
    if (!parent)
        scene->addItem(this);
    setAcceptHoverEvents(false);
    setFlag(ItemIsFocusable);
    setTransformations({d->zoom});
    scene->addItem(d->scrollBar);
    d->scrollBar->hide();
    // The view has to be attached to the scene by now for its size to be followed, because the
    // filter is installed here.
    if (QGraphicsView *v = d->view()) {
        v->installEventFilter(this);
        d->viewResized(v->width(), v->height());
    }
}

TimelineSlider::~TimelineSlider()
{
    if (QGraphicsView *v = d->view())
        v->removeEventFilter(this);
    // The scene may keep the bar longer than the slider lives, so the bar has to forget both
    // pointers. If the scene deleted the bar first, the bar's destructor has already cleared
    // d->scrollBar.
    if (d->scrollBar)
        d->scrollBar->detach();
    // The marks go with the slider's children; nothing may reach them through the list.
    d->marks.clear();
    d->interactionMark = nullptr;
    d->cursor = d->trimInMark = d->trimOutMark = nullptr;
    // A bar that never entered a scene has no other owner.
    if (d->scrollBar && !d->scrollBar->scene())
        delete d->scrollBar;
}

double TimelineSlider::zoomScale() const
{
    return d->zoom->xScale();
}

void TimelineSlider::setZoomScale(double scale)
{
    d->zoom->setXScale(d->limitedScale(scale));
    // Goes back to the start of the period; unlike zoomAround, no frame is held in place.
    setPos(0, 0);
    const QSize size = d->viewSize();
    d->updateLayout(size.width(), size.height());
    d->updateVisibleRange();
}

bool TimelineSlider::isGrowingEnabled() const
{
    return d->growingEnabled;
}

void TimelineSlider::setGrowingEnabled(bool enabled)
{
    d->growingEnabled = enabled;
}

// The one way the cursor moves. A position may first set up or extend the period, then commits a
// waiting in point, moves the cursor, updates the sequence selection and last checks for a log
// entry nearby.
void TimelineSlider::setCurrentTimecode(const Media::Timecode &tc)
{
    if (d->period.isNull())
        qCWarning(lcLibrary) << "setCurrentTimecode - no period set up";
    if (!tc.isNull() && !d->period.isNull() && d->period.frameRate() != tc.frameRate()) {
        qCWarning(lcLibrary) << "setCurrentTimecode - timecode doesn't match period framerate";
        return;
    }
    // Without a period there is nothing to count frames from, so one from 0:00:00:00 to 0:01:10:00
    // is set up at the timecode's own rate.
    if (!tc.isNull() && d->period.isNull() && d->period.frameRate() != tc.frameRate())
        d->period = Media::TimecodePeriod(
            Media::Timecode(0, 0, 0, 0, tc.frameRate()), Media::Timecode(0, 1, 10, 0, tc.frameRate()));
    // A live position past the end extends the period to 30 seconds beyond it, so the ruler is not
    // laid out again for every new frame: with the end at 10:01:00:00, 10:01:00:01 moves it to
    // 10:01:30:01.
    if (!tc.isNull() && d->growingEnabled && d->period.isValid() && tc > d->period.end()) {
        setStartAndEnd(Media::TimecodePeriod(d->period.start(), tc + Media::Timecode(0, 0, 30, 0, tc.frameRate())));
        return;
    }
    const int f = d->frameOfTimecode(tc);
    const int c = int(d->cursor->inFrame());
    if (tc.isNull()) {
        // A null timecode parks the cursor at -1, which means no position.
        d->cursor->setPos(-1, 0);
        if (c != -1)
            update();
        return;
    }
    // A dragged in point waits for the player's position: commit it even when the player
    // reports the frame the cursor already stands on.
    if (d->interactionMark) {
        const int id = d->interactionMark->id();
        // Cleared before the signal, so a slot that calls back into this method does not commit
        // the in point twice.
        d->interactionMark = nullptr;
        d->cursor->setPos(f, 0);
        emit inChanged(tc, id);
    }
    // A repeated position stops here and does not select or announce anything again.
    if (c != -1 && f == c)
        return;
    d->cursor->setPos(f, 0);

    const QList<Mark *> entries = d->marksOfType(Mark::SequenceEntry);
    // The sequence entry under the cursor becomes the selection, except while an entry is being
    // trimmed, when the cursor moves for another reason.
    if (!d->entryTrimInProgress && !entries.isEmpty()) {
        bool announce = true;
        for (Mark *entry : entries) {
            if (entry->inFrame() > f || entry->outFrame() < f)
                continue;
            // After a Ctrl press the entry is toggled instead: with 3 and 5 selected, a press on 5
            // leaves 3.
            if (d->extendSelection) {
                if (d->selectedEntries.contains(entry->id()))
                    d->selectedEntries.removeAll(entry->id());
                else
                    d->selectedEntries.append(entry->id());
                continue;
            }
            // Playing on within the entry that is already the sole selection sends no signal.
            if (entry->isSelected() && d->selectedEntries == QList<int> {entry->id()})
                announce = false;
            else
                d->selectedEntries = {entry->id()};
            break;
        }
        // The flag set by the mouse press serves one new position and is then used up.
        d->extendSelection = false;
        if (announce)
            QormSignals::instance()->emitSignalSequenceSelectionChanged(d->selectedEntries);
    }
    d->updateProximity();
    update();
}

void TimelineSlider::setStartAndEnd(const Media::TimecodePeriod &given)
{
    Media::TimecodePeriod period = given;
    // A period with a start but no end is shown as 30 seconds long.
    if (!period.start().isNull() && period.end().isNull())
        period = Media::TimecodePeriod(
            period.start(), period.start() + Media::Timecode(0, 0, 30, 0, period.start().frameRate()));
    // The cursor is kept by frame index, not by timecode: frame 100 of the old period becomes
    // frame 100 of the new one. The other marks keep their indexes too, which now count from the
    // new start.
    const int cursorFrame = int(d->cursor->inFrame());
    d->period = period;
    d->startLabel->setTimecode(period.start());
    d->endLabel->setTimecode(period.end());
    // The cursor kept from the old period is put back without growing the new one: a live
    // capture's position must not stretch the clip shown after it.
    const bool growing = d->growingEnabled;
    d->growingEnabled = false;
    if (cursorFrame >= 0 && !period.start().isNull())
        setCurrentTimecode(d->frameToTimecode(cursorFrame));
    else if (cursorFrame >= 0)
        setCurrentTimecode(Media::Timecode());
    d->growingEnabled = growing;
    if (QGraphicsView *v = d->view()) {
        // The new length changes the pixels per frame, the scroll bar's scale and the part of the
        // period in view, so all three are worked out again.
        d->updateLayout(v->width(), v->height());
        d->placeScrollBar(v->width(), v->height());
        d->updateVisibleRange();
    }
    update();
}

void TimelineSlider::addLogEntry(int id, const Media::Timecode &in, const Media::Timecode &out, const QImage &thumbnail,
    const QString &text, const QColor &colour)
{
    auto *mark = new Mark(this, d, Mark::LogEntry, d->frameOfTimecode(in), d->frameOfTimecode(out));
    mark->setColour(colour);
    mark->setText(text);
    mark->setId(id);
    mark->setThumbnail(thumbnailPixmap(thumbnail));
    // A log entry shows only while both switches are on; new entries take the present state and
    // the two setters apply later changes.
    mark->setVisible(d->allowLogMarkers && d->showLogMarkers);
    d->marks.append(mark);
    update();
    if (scene())
        scene()->clearSelection();
}

void TimelineSlider::removeLogEntry(int id)
{
    Mark *mark = d->findMark(Mark::LogEntry, id);
    if (!mark)
        return;
    if (mark->isSelected())
        mark->setSelected(false);
    d->deleteMark(mark);
    update();
}

void TimelineSlider::updateLogEntry(int id, const Media::Timecode &in, const Media::Timecode &out,
    const QImage &thumbnail, const QString &text, const QColor &colour)
{
    Mark *mark = d->findMark(Mark::LogEntry, id);
    if (!mark)
        return;
    const int inFrame = d->frameOfTimecode(in);
    if (mark->inFrame() != inFrame)
        mark->setPos(inFrame, 0);
    // A null out timecode becomes -1, an entry without an out point.
    mark->setOutFrame(d->frameOfTimecode(out));
    mark->setColour(colour);
    mark->setText(text);
    mark->setThumbnail(thumbnailPixmap(thumbnail));
    // An updated entry also becomes selected, unlike in the overload that takes only text and
    // colour.
    mark->setMarkSelected(true);
}

void TimelineSlider::setLogEntryThumbnail(int id, const QImage &thumbnail)
{
    Mark *mark = d->findMark(Mark::LogEntry, id);
    if (!mark)
        return;
    mark->setThumbnail(thumbnailPixmap(thumbnail));
    mark->update();
}

void TimelineSlider::updateLogEntry(int id, const QString &text, const QColor &colour)
{
    Mark *mark = d->findMark(Mark::LogEntry, id);
    if (!mark)
        return;
    // An invalid colour keeps the old one, while the text is replaced even by an empty one.
    // MarkerPopup commits through this overload.
    if (colour.isValid())
        mark->setColour(colour);
    mark->setText(text);
    mark->update();
    update();
}

void TimelineSlider::allowLogMarkers(bool allow)
{
    for (Mark *mark : d->marksOfType(Mark::LogEntry))
        mark->setVisible(allow && d->showLogMarkers);
    d->allowLogMarkers = allow;
}

bool TimelineSlider::showLogMarkers() const
{
    return d->showLogMarkers;
}

void TimelineSlider::setShowLogMarkers(bool show)
{
    for (Mark *mark : d->marksOfType(Mark::LogEntry))
        mark->setVisible(show && d->allowLogMarkers);
    d->showLogMarkers = show;
}

void TimelineSlider::removeAllLogEntries()
{
    d->removeMarks({Mark::LogEntry});
    update();
}

void TimelineSlider::selectLog(int id)
{
    Mark *mark = d->findMark(Mark::LogEntry, id);
    // Clearing first also covers an unknown id, which leaves nothing selected.
    if (scene())
        scene()->clearSelection();
    if (mark) {
        d->raiseMark(mark);
        mark->setMarkSelected(true);
    }
    update();
}

int TimelineSlider::selectedLog()
{
    Mark *mark = d->selectedMark();
    // Also -1 while the cursor or a trim mark is the selected mark.
    return mark && mark->kind() == Mark::LogEntry ? mark->id() : -1;
}

void TimelineSlider::setTrimIn(const Media::Timecode &tc)
{
    // Read-only blocks the single setters; setTrimInAndOut does not test it and still places both
    // marks.
    if (!d->readOnly)
        setTrimInAndOut(tc, d->trimOutTimecode);
}

Media::Timecode TimelineSlider::trimIn() const
{
    // Read from the mark's position; a negative one means no in point and gives a null timecode.
    return d->trimInMark->x() >= 0 ? d->frameToTimecode(int(d->trimInMark->x())) : Media::Timecode();
}

void TimelineSlider::setTrimOut(const Media::Timecode &tc)
{
    if (!d->readOnly)
        setTrimInAndOut(d->trimInTimecode, tc);
}

Media::Timecode TimelineSlider::trimOut() const
{
    return d->trimOutMark->x() >= 0 ? d->frameToTimecode(int(d->trimOutMark->x())) : Media::Timecode();
}

void TimelineSlider::setTrimInAndOut(const Media::Timecode &in, const Media::Timecode &out)
{
    d->trimInTimecode = in;
    d->trimOutTimecode = out;
    // The timecodes are stored as given, while a mark goes to -1 if its timecode is null or the
    // period has no start.
    d->trimInMark->setPos(in.isNull() ? -1 : d->frameOfTimecode(in), 0);
    d->trimOutMark->setPos(out.isNull() ? -1 : d->frameOfTimecode(out), 0);
    update();
}

void TimelineSlider::setShowTrimMarkers(bool show)
{
    d->showTrimMarkers = show;
    d->trimInMark->setVisible(show);
    d->trimOutMark->setVisible(show);
}

void TimelineSlider::setShowOnlineMarkers(bool show)
{
    d->showOnlineMarkers = show;
    for (Mark *mark : d->marks)
        if (mark->kind() == Mark::OnlineSection || mark->kind() == Mark::ArchivedSection)
            mark->refreshGeometry();
}

void TimelineSlider::setBreakpoints(
    const QList<SequenceEntry> &entries, const QList<QImage> &thumbnails, bool updateOnly)
{
    // A rebuild removes the log entries together with the sequence entries, so callers that want
    // them add them again.
    if (!updateOnly)
        d->removeMarks({Mark::SequenceEntry, Mark::LogEntry});
    // An update finds each entry's mark by id once, not by a walk per entry (long sequences).
    QHash<int, Mark *> existing;
    if (updateOnly) {
        for (Mark *mark : qAsConst(d->marks)) {
            if (mark->kind() == Mark::SequenceEntry && !existing.contains(mark->id()))
                existing.insert(mark->id(), mark);
        }
    }
    // Entries are laid end to end, each starting one frame after the last one ended: used lengths
    // of 49 and 24 give 0 to 49 and 50 to 74.
    int position = 0;
    for (int i = 0; i < entries.size(); ++i) {
        const SequenceEntry &entry = entries.at(i);
        const Media::TimecodePeriod &available = entry.second.first;
        const Media::TimecodePeriod &used = entry.second.second;
        const int length = int(used.totalFrames());
        const int end = position + length;
        Mark *mark;
        if (!updateOnly) {
            mark = new Mark(this, d, Mark::SequenceEntry, position, end);
        } else {
            mark = existing.value(entry.first);
            if (!mark)
                continue;
            mark->setOutFrame(end);
            mark->setPos(position, 0);
        }
        mark->setId(entry.first);
        // The room is the unused material before and after the used part: available 0 to 100 with
        // 20 to 80 used leaves 20 on both sides.
        mark->setRoom(int(Media::TimecodePeriod(available.start(), used.start()).totalFrames()),
            int(Media::TimecodePeriod(used.end(), available.end()).totalFrames()));
        // The list of pictures may be shorter than the list of entries, and a null picture does
        // not replace one already set.
        if (i < thumbnails.size()) {
            const QPixmap thumbnail = thumbnailPixmap(thumbnails.at(i));
            if (!thumbnail.isNull())
                mark->setThumbnail(thumbnail);
        }
        if (!updateOnly)
            d->marks.append(mark);
        position = end + 1;
    }
    update();
}

void TimelineSlider::setSequenceEntryThumbnail(int id, const QImage &thumbnail)
{
    Mark *mark = d->findMark(Mark::SequenceEntry, id);
    const QPixmap pixmap = thumbnailPixmap(thumbnail);
    if (!mark || pixmap.isNull())
        return;
    mark->setThumbnail(pixmap);
    mark->update();
}

void TimelineSlider::selectSequenceEntries(const QList<int> &ids)
{
    // Every sequence mark is set on or off, so an empty list clears the selection.
    for (Mark *mark : d->marksOfType(Mark::SequenceEntry))
        mark->setMarkSelected(ids.contains(mark->id()));
}

QList<int> TimelineSlider::selectedSequenceEntries() const
{
    QList<int> ids;
    for (Mark *mark : d->marksOfType(Mark::SequenceEntry))
        if (mark->isSelected())
            ids.append(mark->id());
    return ids;
}

void TimelineSlider::setOnlineSections(
    const QList<Media::TimecodePeriod> &online, const QList<Media::TimecodePeriod> &archived)
{
    // The given lists replace the old sections as a whole; nothing is merged.
    d->removeMarks({Mark::OnlineSection, Mark::ArchivedSection});
    auto add = [this](const Media::TimecodePeriod &section, Mark::MarkType kind) {
        d->marks.append(
            new Mark(this, d, kind, d->frameOfTimecode(section.start()), d->frameOfTimecode(section.end())));
    };
    for (const Media::TimecodePeriod &section : online)
        add(section, Mark::OnlineSection);
    for (const Media::TimecodePeriod &section : archived)
        add(section, Mark::ArchivedSection);
    update();
}

void TimelineSlider::setReadOnly(bool readOnly)
{
    // Tested by moveMark, setTrimIn, setTrimOut and the key that opens the marker editor. Stepping
    // the cursor and the updateLogEntry methods are not held back.
    d->readOnly = readOnly;
}

bool TimelineSlider::isReadOnly() const
{
    return d->readOnly;
}

QPixmap TimelineSlider::inHandle() const
{
    return d->trimInHandle;
}

QPixmap TimelineSlider::outHandle() const
{
    return d->trimOutHandle;
}

QPixmap TimelineSlider::markerHandle() const
{
    return d->markerHandle;
}

void TimelineSlider::setInHandle(const QPixmap &pixmap)
{
    if (pixmap.isNull())
        return;
    d->trimInHandle = pixmap;
    d->trimInMark->refreshHandle();
    // A picture of another size changes the margins beside the period, so the layout is worked out
    // again.
    if (QGraphicsView *v = d->view())
        d->updateLayout(v->width(), v->height());
}

void TimelineSlider::setOutHandle(const QPixmap &pixmap)
{
    if (pixmap.isNull())
        return;
    d->trimOutHandle = pixmap;
    d->trimOutMark->refreshHandle();
    if (QGraphicsView *v = d->view())
        d->updateLayout(v->width(), v->height());
}

void TimelineSlider::setMarkerHandle(const QPixmap &pixmap)
{
    if (pixmap.isNull())
        return;
    d->markerHandle = pixmap;
    // The cached tints were made from the old picture.
    d->markerHandleCache.clear();
}

int TimelineSlider::width() const
{
    // In frames, not pixels; 2000 stands in while there is no valid period.
    return d->period.isValid() ? int(d->period.totalFrames()) : 2000;
}

QRectF TimelineSlider::boundingRect() const
{
    const double h = d->handleWidthInFrames;
    const double n = d->period.isValid() ? double(d->period.totalFrames()) : 2000.0;
    // The frames plus one handle's width at either end: 1000 frames with a handle of 9 give -9 to
    // 1009.
    return QRectF(-h, 0, 2 * h + n, d->availableHeight);
}

void TimelineSlider::paint(QPainter *painter, const QStyleOptionGraphicsItem *, QWidget *)
{
    const double count = d->period.isValid() ? double(d->period.totalFrames()) : 2000.0;
    const double h = d->handleWidthInFrames;
    const int baseline = d->baseline;
    if (painter->transform().m11() < 1.0)
        painter->setRenderHint(QPainter::NonCosmeticDefaultPen);

    QPen line(QColor(0x22, 0x22, 0x22));
    // Cosmetic pens keep their width in pixels; otherwise the horizontal scale would widen or thin
    // the upright tick lines.
    line.setCosmetic(true);
    painter->setPen(line);
    painter->drawLine(QPointF(-h, baseline), QPointF(2 * h + count, baseline));

    QLinearGradient band(0, 0, 0, 14);
    band.setColorAt(0.0, QColor(0x19, 0x19, 0x19));
    band.setColorAt(1.0, Qt::black);
    painter->fillRect(QRectF(-h, baseline + 1, 2 * h + count, 14), band);

    QPen tickPen(QColor(0x5f, 0x69, 0x60));
    tickPen.setCosmetic(true);
    painter->setPen(tickPen);
    for (const RulerTick &tick : d->visibleTicks(TickWalk::FromViewStart))
        painter->drawLine(QPointF(tick.frame, baseline), QPointF(tick.frame, baseline + 1 + tickLength(tick.size)));

    if (d->showOnlineMarkers) {
        const int lastFrame = d->period.isValid() ? d->period.totalInclusiveFrames() - 2 : 1998;
        QPen online(Qt::darkRed, 2);
        online.setCosmetic(true);
        painter->setPen(online);
        painter->drawLine(QPointF(1, 25), QPointF(lastFrame, 25));
    }
}

bool TimelineSlider::eventFilter(QObject *watched, QEvent *event)
{
    QGraphicsView *v = d->view();
    if (watched != v)
        return false;
    if (event->type() == QEvent::Close) {
        v->removeEventFilter(this);
    } else if (event->type() == QEvent::Resize) {
        const QSize size = static_cast<QResizeEvent *>(event)->size();
        d->viewResized(size.width(), size.height());
    }
    // The event is only observed: returning false lets the view handle its own resize or close as
    // usual.
    return false;
}

bool TimelineSlider::sceneEvent(QEvent *event)
{
    if (event->type() == QEvent::ShortcutOverride) {
        auto *key = static_cast<QKeyEvent *>(event);
        // Accepting the override makes Qt deliver the arrow as a plain key press, even if it is a
        // shortcut elsewhere, so keyPressEvent can step the selected mark.
        if ((key->key() == Qt::Key_Left || key->key() == Qt::Key_Right) && d->selectedMark())
            event->accept();
    }
    return AbstractTimelineInterface::sceneEvent(event);
}

void TimelineSlider::focusInEvent(QFocusEvent *event)
{
    event->accept();
}

void TimelineSlider::focusOutEvent(QFocusEvent *event)
{
    event->accept();
    update();
}

void TimelineSlider::hoverEnterEvent(QGraphicsSceneHoverEvent *event)
{
    event->ignore();
}

void TimelineSlider::hoverLeaveEvent(QGraphicsSceneHoverEvent *event)
{
    event->ignore();
}

void TimelineSlider::hoverMoveEvent(QGraphicsSceneHoverEvent *event)
{
    event->ignore();
}

void TimelineSlider::mousePressEvent(QGraphicsSceneMouseEvent *event)
{
    const QPointF p = event->pos();
    // A left press above the ruler starts a band for zooming; other presses go on to ask for a new
    // position.
    if (p.y() < d->baseline - 5 && event->button() == Qt::LeftButton) {
        delete d->rubberBand;
        d->rubberBand = new QGraphicsRectItem(this);
        d->rubberBand->setPen(Qt::NoPen);
        d->rubberBand->setBrush(QBrush(Qt::yellow, Qt::SolidPattern));
        d->rubberBand->setOpacity(0.5);
        d->rubberBand->setRect(p.x(), p.y(), 0, 0);
        event->accept();
        update();
        return;
    }
    if (d->period.totalInclusiveFrames() < 1)
        return;
    // A right press leaves the selection alone; the other buttons hand it to the cursor and report
    // with -1 that no marker or log entry is selected.
    if (event->button() != Qt::RightButton) {
        if (scene())
            scene()->clearSelection();
        d->cursor->setMarkSelected(true);
        emit markerSelected(-1);
        emit logSelected(-1);
    }
    // Only noted here; setCurrentTimecode uses it when the requested position comes back.
    if (QGuiApplication::keyboardModifiers() & Qt::ControlModifier || event->modifiers() & Qt::ControlModifier)
        d->extendSelection = true;
    // The margins beside the period are part of the item too, so a press there is clamped to the
    // first or last frame.
    emit currentChanged(d->frameToTimecode(d->clampFrame(int(p.x()))));
    update();
}

void TimelineSlider::mouseMoveEvent(QGraphicsSceneMouseEvent *event)
{
    const QPointF p = event->pos();
    if (d->rubberBand) {
        const QRectF r = d->rubberBand->rect();
        d->rubberBand->setRect(r.x(), r.y(), p.x() - r.x(), p.y() - r.y());
        event->accept();
        update();
        return;
    }
    int f = d->clampFrame(int(p.x()));
    // Shift or the right button snaps to the ticks. The cursor is passed as the mark, so the
    // one-frame shift for out points does not apply.
    if (event->modifiers() & Qt::ShiftModifier || event->buttons() & Qt::RightButton)
        f = d->snapFrame(d->cursor, f);
    emit currentChanged(d->frameToTimecode(f));
    update();
}

void TimelineSlider::mouseReleaseEvent(QGraphicsSceneMouseEvent *event)
{
    if (d->rubberBand) {
        const QRectF r = d->rubberBand->rect();
        const double total = d->totalInclusiveFrames();
        const double from = qBound(0.0, r.x(), total);
        const double to = qBound(0.0, r.x() + r.width(), total);
        // The release has to be below the ruler line for the zoom to start; above it the band is
        // just dropped. A band from 100 to 300 in 2001 frames asks for 2001 / 200, about 10.
        // Dragging to the left gives a negative scale, which limitedScale turns into 1.0, the
        // whole period.
        if (event->pos().y() > d->baseline)
            d->startResizeAnimation(int(from), int(to), total / (to - from));
        delete d->rubberBand;
        d->rubberBand = nullptr;
    }
    event->accept();
    update();
}

void TimelineSlider::keyPressEvent(QKeyEvent *event)
{
    Mark *mark = d->selectedMark();
    if (!mark) {
        AbstractTimelineInterface::keyPressEvent(event);
        return;
    }
    // The keypad flag is taken out so that keys on the number pad match the same shortcuts.
    const QKeySequence pressed(event->key() | (int(event->modifiers()) & ~int(Qt::KeypadModifier)));
    static const struct
    {
        const char *id;
        int step;
    } steps[] = {{"playback/step_forwd", 1}, {"playback/step_backwd", -1}, {"playback/step_forwd_x12", 12},
        {"playback/step_backwd_x12", -12}};
    for (const auto &step : steps) {
        // The keys are read from the actions at each press, so changed shortcuts take effect at
        // once; an action that does not exist is passed over.
        QAction *action = ShortCuts::instance()->getAction(QLatin1String(step.id));
        if (!action)
            continue;
        for (const QKeySequence &key : action->shortcuts()) {
            if (pressed.matches(key) != QKeySequence::NoMatch) {
                d->moveMark(mark, int(mark->inFrame()) + step.step);
                event->accept();
                return;
            }
        }
    }
    // Comes after the shortcuts, so a step assigned to Space or Return wins over the editor.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter || event->key() == Qt::Key_Space) {
        if (!d->readOnly)
            QTimer::singleShot(0, d, &TimelineSliderPrivate::openMarkerEditor);
        event->accept();
        return;
    }
    AbstractTimelineInterface::keyPressEvent(event);
}

void TimelineSlider::mouseDoubleClickEvent(QGraphicsSceneMouseEvent *event)
{
    AbstractTimelineInterface::mouseDoubleClickEvent(event);
}

void TimelineSlider::wheelEvent(QGraphicsSceneWheelEvent *event)
{
    const int frame = int(d->cursor->inFrame());
    // One frame per wheel event, whatever its size. moveMark clamps the frame and asks for it with
    // currentChanged, which works in read-only mode too.
    d->moveMark(d->cursor, event->delta() > 0 ? frame + 1 : frame - 1);
    event->accept();
}

void TimelineSlider::contextMenuEvent(QGraphicsSceneContextMenuEvent *event)
{
    // Accepted so that a right press, which moves the position with snapping, does not pass a menu
    // request on to other items.
    event->accept();
}
