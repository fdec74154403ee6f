#pragma once

#include "ui/timeline/TimelineSlider.h"

#include <QColor>
#include <QGraphicsObject>
#include <QPixmap>
#include <QPointF>
#include <QString>

// One mark on the timeline slider: the cursor, a trim handle, a log entry (a point or a range),
// a sequence entry with its trim room, or an online or archived section. A child item of the
// slider at its in frame; all kinds but the cursor are drawn and hit in pixels around that
// position, whatever the zoom. The user's edits are reported through the slider's signals.
class Mark : public QGraphicsObject
{
    Q_OBJECT
public:
    enum MarkType {
        LogEntry = 0,
        Current = 1,
        TrimIn = 2,
        TrimOut = 3,
        SequenceEntry = 4,
        OnlineSection = 5,
        ArchivedSection = 6
    };
    Q_ENUM(MarkType)

    Mark(TimelineSlider *slider, TimelineSlider::TimelineSliderPrivate *d, MarkType kind, int inFrame, int outFrame);
    ~Mark() override;

    MarkType kind() const { return m_kind; }
    // The x position; -1 for unset.
    double inFrame() const { return x(); }
    int outFrame() const { return m_outFrame; }
    void setOutFrame(int frame);
    QColor colour() const { return m_colour; }
    void setColour(const QColor &colour) { m_colour = colour; }
    QString text() const { return m_text; }
    void setText(const QString &text) { m_text = text; }
    QPixmap thumbnail() const { return m_thumbnail; }
    void setThumbnail(const QPixmap &thumbnail);
    QPixmap handle() const { return m_handle; }
    int id() const { return m_id; }
    void setId(int id) { m_id = id; }
    int headRoom() const { return m_headRoom; }
    int tailRoom() const { return m_tailRoom; }
    void setRoom(int head, int tail);
    bool isOutEdgeDrag() const { return m_outEdgeDrag; }

    // The frame limited for dragging: trim handles stay on their side of each other, everything
    // within the period.
    int boundedFrame(int frame) const;
    // The out frame is at least 0 and after the in frame.
    bool isValidRange() const;
    void setMarkSelected(bool selected);
    // The handle pictures changed.
    void refreshHandle();
    // Something the extent depends on changed (the online markers shown or hidden).
    void refreshGeometry();

    // In pixels: the scene distance from the in frame to the out frame (log entries) or to the
    // frame after it (sequence entries and sections).
    double pixelLength() const;
    double headPixels() const;
    double tailPixels() const;

    QRectF boundingRect() const override;
    QPainterPath shape() const override;
    void paint(QPainter *painter, const QStyleOptionGraphicsItem *option, QWidget *widget) override;

public slots:
    // The interaction timer ran out: the dragged edge is reported.
    void slotInteractionTimerTimeout();

protected:
    QVariant itemChange(GraphicsItemChange change, const QVariant &value) override;
    bool sceneEvent(QEvent *event) override;
    void mousePressEvent(QGraphicsSceneMouseEvent *event) override;
    void mouseMoveEvent(QGraphicsSceneMouseEvent *event) override;
    void mouseReleaseEvent(QGraphicsSceneMouseEvent *event) override;
    void mouseDoubleClickEvent(QGraphicsSceneMouseEvent *event) override;
    void hoverEnterEvent(QGraphicsSceneHoverEvent *event) override;
    void hoverMoveEvent(QGraphicsSceneHoverEvent *event) override;
    void hoverLeaveEvent(QGraphicsSceneHoverEvent *event) override;

private:
    QRectF cursorPaintRect() const;
    void paintLogEntry(QPainter *painter);
    void paintCurrent(QPainter *painter);
    void paintSequenceEntry(QPainter *painter);
    // The neighbouring sequence entries in the slider's order; null at the ends.
    Mark *neighbour(int step) const;
    void moveSequenceEdge(QGraphicsSceneMouseEvent *event);

    TimelineSlider *m_slider;
    TimelineSlider::TimelineSliderPrivate *d;
    const MarkType m_kind;
    int m_outFrame;
    QColor m_colour;
    QString m_text;
    QPixmap m_handle;
    QPixmap m_thumbnail;
    int m_id = -1;
    bool m_outEdgeDrag = false;
    int m_headRoom = 0;
    int m_tailRoom = 0;
    double m_grabOffset = 0;
    QPointF m_accumulatedDrag;
};
