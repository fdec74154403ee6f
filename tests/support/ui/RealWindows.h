#pragma once

// What the tests in real windows (under Xvfb) share: a window shown and active, points of a
// widget in its window's coordinates, and clicks and typing sent through the window as the
// window system delivers them.

#include <QApplication>
#include <QTest>
#include <QWidget>
#include <QWindow>

namespace RealWindows {

// Shown, raised and the window that takes the keys.
inline bool showActive(QWidget *window)
{
    window->show();
    window->raise();
    window->activateWindow();
    return QTest::qWaitForWindowActive(window);
}

inline QPoint inWindow(QWidget *widget, const QPoint &point)
{
    return widget->mapTo(widget->window(), point);
}

inline void click(QWidget *widget, const QPoint &point)
{
    QTest::mouseClick(widget->window()->windowHandle(), Qt::LeftButton, {}, inWindow(widget, point));
}

inline void click(QWidget *widget)
{
    click(widget, widget->rect().center());
}

inline void doubleClick(QWidget *widget, const QPoint &point)
{
    QTest::mouseDClick(widget->window()->windowHandle(), Qt::LeftButton, {}, inWindow(widget, point));
}

// Each character as a key of the window (Latin-1 text).
inline void type(QWidget *window, const QString &text)
{
    for (const QChar c : text)
        QTest::keyClick(window->windowHandle(), c.toLatin1());
}

} // namespace RealWindows
