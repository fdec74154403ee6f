#pragma once

#include "ui/timeline/Mark.h"
#include "ui/timeline/TimelineRuler.h"
#include "ui/timeline/TimelineSlider.h"

#include <QHash>
#include <QList>
#include <QPixmap>
#include <QPointer>
#include <QSize>

class QGraphicsRectItem;
class QGraphicsScale;
class QGraphicsView;
class QTimer;
class MarkerPopup;
class ScrollBar;
class TimelineResizeAnimation;
class TimecodeLabel;

// All state of the timeline slider, shared with its marks, labels and scroll bar.
class TimelineSlider::TimelineSliderPrivate : public QObject
{
    Q_OBJECT
public:
    explicit TimelineSliderPrivate(TimelineSlider *slider);
    ~TimelineSliderPrivate() override;

    // The first view of the slider's scene; null without a scene or a view.
    QGraphicsView *view() const;
    QSize viewSize() const;

    // -1 for a null timecode or while the period has no start; else the frames from the
    // period's start (a timecode before it wraps round midnight).
    int frameOfTimecode(const Media::Timecode &tc) const;
    // Warns of a frame outside the period ("invalid timeline frame") and converts it anyway.
    Media::Timecode frameToTimecode(int frame) const;
    // The period's last frame index (totalInclusiveFrames - 1); the highest frame a mark, a
    // step or a pick may reach.
    int lastFrame() const;
    // The period's totalInclusiveFrames, or 2001 without a valid period.
    int totalInclusiveFrames() const;
    int clampFrame(int frame) const;
    // Frames of the period, or 2000 without a valid one; at least 1.
    int frameCount() const;

    // The scene x of a slider frame (at y 0), and the slider frame at a scene x.
    double sceneX(double frame) const;
    double frameAtSceneX(double x) const;

    QList<Mark *> marksOfType(Mark::MarkType kind) const;
    Mark *findMark(Mark::MarkType kind, int id) const;
    Mark *selectedMark() const;
    void raiseMark(Mark *mark);
    void resetMarks();
    void removeMarks(const QList<Mark::MarkType> &kinds);
    // Takes the mark off the list and deletes it; a log entry waiting for the player goes too.
    void deleteMark(Mark *mark);

    void updateLayout(int viewWidth, int viewHeight);
    void updateVisibleRange();
    double limitedScale(double scale) const;
    void zoomAround(double scale, int frame);
    // Zooms, animated over 250 ms, until fromFrame ... toFrame fill the view.
    void startResizeAnimation(int fromFrame, int toFrame, double endScale);
    // The view took a new size.
    void viewResized(int width, int height);
    void placeScrollBar(int width, int height);
    // Moves a mark by a key or wheel step (see the ruler's input).
    void moveMark(Mark *mark, int frame);
    int snapFrame(const Mark *mark, int frame) const;
    // The ruler's ticks in the view's frames.
    QVector<RulerTick> visibleTicks(TickWalk walk) const;
    // The mark nearest the cursor, announced when it changes.
    void updateProximity();

    QPixmap colouredInHandle(const QColor &colour, bool selected);
    QPixmap colouredOutHandle(const QColor &colour, bool selected);
    QPixmap colouredMarkerHandle(const QColor &colour, bool selected);

    TimelineSlider *slider;
    QPixmap trimInHandle;
    QPixmap trimOutHandle;
    QPixmap inHandle;
    QPixmap outHandle;
    QPixmap markerHandle;
    QPixmap markerHandleBig;
    QPixmap markerHandleBlack;
    QPixmap markerHandleBlackBig;
    // In creation order; the cursor and the two trim marks first.
    QList<Mark *> marks;
    Media::TimecodePeriod period;
    Media::Timecode trimInTimecode;
    Media::Timecode trimOutTimecode;
    int availableHeight = 0;
    double handleWidthInFrames = 0;
    int handleHeight = 9;
    int handleWidth = 9;
    int baseline = 27;
    Mark *cursor = nullptr;
    Mark *trimInMark = nullptr;
    Mark *trimOutMark = nullptr;
    bool allowLogMarkers = true;
    bool showLogMarkers = true;
    bool showTrimMarkers = false;
    bool showOnlineMarkers = false;
    // Tinted handles by colour and selection.
    QHash<quint64, QPixmap> markerHandleCache;
    QHash<quint64, QPixmap> inHandleCache;
    QHash<quint64, QPixmap> outHandleCache;
    bool readOnly = false;
    Snap tickUnit;
    TimecodeLabel *startLabel = nullptr;
    TimecodeLabel *endLabel = nullptr;
    QGraphicsRectItem *rubberBand = nullptr;
    QGraphicsScale *zoom = nullptr;
    ScrollBar *scrollBar = nullptr;
    // The log entry whose moved in point waits for the player to report it.
    Mark *interactionMark = nullptr;
    QTimer *interactionTimer = nullptr;
    bool extendSelection = false;
    QList<int> selectedEntries;
    bool entryTrimInProgress = false;
    bool growingEnabled = false;
    int proximityId = -1;
    // The popup and the zoom animation last started, for tests; each deletes itself.
    QPointer<MarkerPopup> lastPopup;
    QPointer<TimelineResizeAnimation> lastAnimation;

public slots:
    void openMarkerEditor();
    void onResizeAnimValueChanged(const QVariant &scale);

private:
    QPixmap tinted(QHash<quint64, QPixmap> &cache, const QPixmap &base, const QPixmap &untinted, const QColor &colour,
        bool selected);
};
