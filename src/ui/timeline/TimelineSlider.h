#pragma once

#include "ui/timeline/AbstractTimelineInterface.h"

#include <QPixmap>

class QGraphicsScene;

// The timeline of the logging and playback views: a graphics object in a scene, seen through
// the scene's first view, whose frames are laid out across the view's width between two
// handle-wide margins, zoomed horizontally and scrolled. Marks show the cursor, the trim
// handles, log entries, sequence entries and online or archived sections; the ruler shows ticks
// and the period's ends. Item coordinates: x in frames of the period (0 is its start), y in
// pixels. GUI thread only.
class TimelineSlider : public AbstractTimelineInterface
{
    Q_OBJECT
    Q_PROPERTY(QPixmap inHandle READ inHandle WRITE setInHandle)
    Q_PROPERTY(QPixmap outHandle READ outHandle WRITE setOutHandle)
    Q_PROPERTY(QPixmap markerHandle READ markerHandle WRITE setMarkerHandle)
public:
    class TimelineSliderPrivate;

    // Without a parent item the slider adds itself to the scene; it filters the events of the
    // scene's first view (its size), which must exist by then.
    explicit TimelineSlider(QGraphicsScene *scene, QGraphicsItem *parent = nullptr);
    ~TimelineSlider() override;

    double zoomScale() const override;
    void setZoomScale(double scale) override;
    bool isGrowingEnabled() const override;
    void setGrowingEnabled(bool enabled) override;
    void setCurrentTimecode(const Media::Timecode &tc) override;
    void setStartAndEnd(const Media::TimecodePeriod &period) override;
    void addLogEntry(int id, const Media::Timecode &in, const Media::Timecode &out, const QImage &thumbnail,
        const QString &text, const QColor &colour) override;
    void removeLogEntry(int id) override;
    void updateLogEntry(int id, const Media::Timecode &in, const Media::Timecode &out, const QImage &thumbnail,
        const QString &text, const QColor &colour) override;
    void updateLogEntry(int id, const QString &text, const QColor &colour) override;
    void setLogEntryThumbnail(int id, const QImage &thumbnail) override;
    void allowLogMarkers(bool allow) override;
    bool showLogMarkers() const override;
    void setShowLogMarkers(bool show) override;
    void removeAllLogEntries() override;
    void selectLog(int id) override;
    int selectedLog() override;
    void setTrimIn(const Media::Timecode &tc) override;
    Media::Timecode trimIn() const override;
    void setTrimOut(const Media::Timecode &tc) override;
    Media::Timecode trimOut() const override;
    void setTrimInAndOut(const Media::Timecode &in, const Media::Timecode &out) override;
    void setShowTrimMarkers(bool show) override;
    void setShowOnlineMarkers(bool show) override;
    void setBreakpoints(const QList<SequenceEntry> &entries, const QList<QImage> &thumbnails, bool updateOnly) override;
    void setSequenceEntryThumbnail(int id, const QImage &thumbnail) override;
    void selectSequenceEntries(const QList<int> &ids) override;
    QList<int> selectedSequenceEntries() const override;
    void setOnlineSections(
        const QList<Media::TimecodePeriod> &online, const QList<Media::TimecodePeriod> &archived) override;
    void setReadOnly(bool readOnly) override;
    bool isReadOnly() const;

    QPixmap inHandle() const;
    QPixmap outHandle() const;
    QPixmap markerHandle() const;
    // A null pixmap is ignored.
    void setInHandle(const QPixmap &pixmap);
    void setOutHandle(const QPixmap &pixmap);
    void setMarkerHandle(const QPixmap &pixmap);

    // The period's frame count; 2000 while no valid period is set.
    int width() const;

    QRectF boundingRect() const override;
    void paint(QPainter *painter, const QStyleOptionGraphicsItem *option, QWidget *widget) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

    // The private half, for the marks, the scroll bar and tests.
    TimelineSliderPrivate *impl() const { return d; }

protected:
    bool sceneEvent(QEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;
    void hoverEnterEvent(QGraphicsSceneHoverEvent *event) override;
    void hoverLeaveEvent(QGraphicsSceneHoverEvent *event) override;
    void hoverMoveEvent(QGraphicsSceneHoverEvent *event) override;
    void mousePressEvent(QGraphicsSceneMouseEvent *event) override;
    void mouseMoveEvent(QGraphicsSceneMouseEvent *event) override;
    void mouseReleaseEvent(QGraphicsSceneMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void mouseDoubleClickEvent(QGraphicsSceneMouseEvent *event) override;
    void wheelEvent(QGraphicsSceneWheelEvent *event) override;
    void contextMenuEvent(QGraphicsSceneContextMenuEvent *event) override;

private:
    friend class Mark;
    TimelineSliderPrivate *d;
};
