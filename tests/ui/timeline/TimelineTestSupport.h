#pragma once

// What the timeline's tests share: a slider in the scene of a view as the main window builds it
// (no frame, no scroll bars, 55 pixels high), the settings in a folder of their own, timecodes at
// 25 fps, and mouse, wheel and key input sent through the view.

#include "ui/timeline/Mark.h"
#include "ui/timeline/ScrollBar.h"
#include "ui/timeline/TimelineSlider.h"
#include "ui/timeline/TimelineSliderPrivate.h"

#include "media/core/FrameRate.h"
#include "util/settings/Settings.h"

#include <QApplication>
#include <QGraphicsScene>
#include <QGraphicsView>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QTemporaryDir>
#include <QWheelEvent>

#include <memory>

namespace TimelineTestSupport {

inline Media::FrameRate pal()
{
    return Media::FrameRate(25, 1, false);
}

inline Media::Timecode tc(int h, int m, int s, int f)
{
    return Media::Timecode(h, m, s, f, pal());
}

inline Media::Timecode frame(qint64 n)
{
    return Media::Timecode::fromFrameCount(n, pal());
}

// A period of n frames (totalInclusiveFrames) from 00:00:00:00.
inline Media::TimecodePeriod frames(int n)
{
    return Media::TimecodePeriod(tc(0, 0, 0, 0), frame(n - 1));
}

// The settings in a file of their own, for the test's life; made before anything reads them.
class LocalSettings
{
public:
    LocalSettings() { Settings::setConfFile(m_folder.filePath(QStringLiteral("zuredi.conf"))); }
    bool isValid() const { return m_folder.isValid(); }
    static void clear()
    {
        Settings::instance()->clear();
        Settings::instance()->flush();
    }

private:
    QTemporaryDir m_folder;
};

// The slider in its scene and view; the view is made (and sized) first, as the slider takes its
// size from it.
struct Timeline
{
    explicit Timeline(int width = 1000, int height = 55)
    {
        view.setScene(&scene);
        view.setFrameShape(QFrame::NoFrame);
        view.setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        view.setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        view.setAlignment(Qt::AlignLeft | Qt::AlignTop);
        view.resize(width, height);
        slider = new TimelineSlider(&scene);
        d = slider->impl();
    }
    ~Timeline() { delete slider; }

    // The scene takes keys only while active, as in a focused window.
    void focus()
    {
        QEvent activate(QEvent::WindowActivate);
        QApplication::sendEvent(&scene, &activate);
        slider->setFocus();
    }

    // The view x of a slider frame.
    int viewX(double f) const { return int(d->sceneX(f)); }

    void mouse(QEvent::Type type, const QPoint &at, Qt::MouseButton button, Qt::MouseButtons buttons,
        Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        QMouseEvent event(type, at, view.viewport()->mapToGlobal(at), button, buttons, modifiers);
        QApplication::sendEvent(view.viewport(), &event);
    }
    void press(
        const QPoint &at, Qt::KeyboardModifiers modifiers = Qt::NoModifier, Qt::MouseButton button = Qt::LeftButton)
    {
        mouse(QEvent::MouseButtonPress, at, button, button, modifiers);
    }
    void move(
        const QPoint &at, Qt::KeyboardModifiers modifiers = Qt::NoModifier, Qt::MouseButtons buttons = Qt::LeftButton)
    {
        mouse(QEvent::MouseMove, at, Qt::NoButton, buttons, modifiers);
    }
    void release(
        const QPoint &at, Qt::KeyboardModifiers modifiers = Qt::NoModifier, Qt::MouseButton button = Qt::LeftButton)
    {
        mouse(QEvent::MouseButtonRelease, at, button, Qt::NoButton, modifiers);
    }
    void doubleClick(const QPoint &at)
    {
        press(at);
        release(at);
        mouse(QEvent::MouseButtonDblClick, at, Qt::LeftButton, Qt::LeftButton);
        release(at);
    }
    void wheel(const QPoint &at, int delta)
    {
        QWheelEvent event(QPointF(at), QPointF(view.viewport()->mapToGlobal(at)), QPoint(), QPoint(0, delta),
            Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(view.viewport(), &event);
    }
    void key(int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        QKeyEvent pressEvent(QEvent::KeyPress, key, modifiers);
        QApplication::sendEvent(&view, &pressEvent);
    }

    QImage render()
    {
        QImage image(view.size(), QImage::Format_ARGB32);
        image.fill(Qt::black);
        QPainter painter(&image);
        view.render(&painter);
        return image;
    }

    QGraphicsScene scene;
    QGraphicsView view;
    TimelineSlider *slider = nullptr;
    TimelineSlider::TimelineSliderPrivate *d = nullptr;
};

} // namespace TimelineTestSupport
