#pragma once

// Mouse and drag events sent straight to a widget, as the window system would deliver them.
// (QTest moves the cursor instead of sending a move, and starts no drags.) And a count of the
// events that reach a widget.

#include <QApplication>
#include <QDragEnterEvent>
#include <QDragLeaveEvent>
#include <QDragMoveEvent>
#include <QDropEvent>
#include <QMimeData>
#include <QMouseEvent>
#include <QWidget>

namespace WidgetEvents {

// Whether the widget (or a filter on it) accepted the event.
inline bool mouse(
    QWidget *widget, QEvent::Type type, const QPoint &position, Qt::MouseButton button, Qt::MouseButtons buttons)
{
    QMouseEvent event(type, position, widget->mapToGlobal(position), button, buttons, Qt::NoModifier);
    QApplication::sendEvent(widget, &event);
    return event.isAccepted();
}
inline bool press(QWidget *widget, const QPoint &position)
{
    return mouse(widget, QEvent::MouseButtonPress, position, Qt::LeftButton, Qt::LeftButton);
}
// A move with the left button held.
inline bool drag(QWidget *widget, const QPoint &position)
{
    return mouse(widget, QEvent::MouseMove, position, Qt::NoButton, Qt::LeftButton);
}
inline bool release(QWidget *widget, const QPoint &position)
{
    return mouse(widget, QEvent::MouseButtonRelease, position, Qt::LeftButton, Qt::NoButton);
}

// A drag's events over a widget, positions in the widget's coordinates; each says whether the
// widget accepted. As in a real drag, moves, drops and leaves reach only the widget that
// accepted the last enter.
inline bool dragEnter(
    QWidget *widget, const QPoint &position, const QMimeData *mime, Qt::DropActions actions = Qt::MoveAction)
{
    QDragEnterEvent event(position, actions, mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(widget, &event);
    return event.isAccepted();
}
inline bool dragMove(
    QWidget *widget, const QPoint &position, const QMimeData *mime, Qt::DropActions actions = Qt::MoveAction)
{
    QDragMoveEvent event(position, actions, mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(widget, &event);
    return event.isAccepted();
}
inline bool dragLeave(QWidget *widget)
{
    QDragLeaveEvent event;
    QApplication::sendEvent(widget, &event);
    return event.isAccepted();
}
inline bool drop(
    QWidget *widget, const QPoint &position, const QMimeData *mime, Qt::DropActions actions = Qt::MoveAction)
{
    QDropEvent event(position, actions, mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(widget, &event);
    return event.isAccepted();
}

// Counts the events of one type that reach the object it filters, and lets every event pass.
class Counter : public QObject
{
public:
    explicit Counter(QEvent::Type type)
        : m_type(type)
    {
    }
    int count() const { return m_count; }
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == m_type)
            ++m_count;
        return false;
    }

private:
    const QEvent::Type m_type;
    int m_count = 0;
};

} // namespace WidgetEvents
