/*
 * Switches a window in and out of full screen, fits it to its screen on the way back, and routes a
 * text zoom step to a widget that can take it. toggle() passes its geometry through fitted(),
 * which only calculates, while availableGeometry() is independent of both and can be overridden
 * for tests.
 */
#include "app/mainwindow/FullScreen.h"
#include "LibraryLogging.h"

#include "ui/textzoom/TextZoom.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>
#include <QWindow>

namespace FullScreen {

namespace {

std::function<QRect(const QWidget *)> &availableForTesting()
{
    static std::function<QRect(const QWidget *)> geometry;
    return geometry;
}

} // namespace

QRect fitted(const QRect &screen, const QRect &window)
{
    QRect fit = window;
    // setLeft and setTop keep the far edge and so narrow the window, while moveLeft and moveTop
    // keep its size. Shrinking comes last because it measures from the final left and top. On a
    // 1920 by 1080 screen at 0,0, a window filling it ends with left 20, top 30, right 1900 and
    // bottom 1040.
    if (fit.left() < screen.left() + 20)
        fit.setLeft(screen.left() + 20);
    if (fit.top() < screen.top() + 30)
        fit.setTop(screen.top() + 30);
    if (fit.right() > screen.right() - 19)
        fit.moveLeft(screen.left() + 20);
    if (fit.bottom() > screen.bottom() - 39)
        fit.moveTop(screen.top() + 30);
    if (fit.right() > screen.right() - 20)
        fit.setRight(fit.left() + (screen.right() - screen.left()) - 39);
    if (fit.bottom() > screen.bottom() - 40)
        fit.setBottom(fit.top() + (screen.bottom() - screen.top()) - 69);
    return fit;
}

void toggle(QWidget *window)
{
    if (!window)
        return;
    // The exclusive or leaves other state bits, such as maximized, as they were.
    window->setWindowState(window->windowState() ^ (Qt::WindowFullScreen | Qt::WindowActive));
    if (window->isFullScreen())
        return;
    // A widget without a native window yet has no handle, so the primary screen stands in.
    QScreen *screen = window->windowHandle() ? window->windowHandle()->screen() : QGuiApplication::primaryScreen();
    if (!screen)
        return;
    const QRect desktop = screen->geometry();
    const QRect current = window->geometry();
    qCDebug(lcLibrary) << "\ndesktop:" << desktop << "window:" << current;
    const QRect fit = fitted(desktop, current);
    if (fit != current) {
        qCDebug(lcLibrary) << "new window:" << fit;
        window->setGeometry(fit);
    }
}

QRect availableGeometry(const QWidget *window)
{
    if (const auto &given = availableForTesting())
        return given(window);
    QScreen *screen = window ? window->screen() : nullptr;
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    return screen ? screen->availableGeometry() : QRect();
}

void setAvailableGeometryForTesting(const std::function<QRect(const QWidget *window)> &geometry)
{
    availableForTesting() = geometry;
}

} // namespace FullScreen

namespace TextZoom {

bool walk(QWidget *focus, bool in, const std::function<bool(bool in)> &panelStep)
{
    for (QWidget *widget = focus; widget; widget = widget->parentWidget()) {
        qCDebug(lcLibrary) << " - widget:" << widget << widget->objectName();
        if (auto *zoom = dynamic_cast<AbstractTextZoomInterface *>(widget); zoom && !zoom->skipsTextZoom()) {
            // A widget that reports no change does not end the walk; its parents are tried next.
            if (in ? zoom->increaseFontSize() : zoom->decreaseFontSize())
                return true;
        } else if (widget->objectName() == QLatin1String("LoggingPanel") && panelStep) {
            // The step's own result is ignored: reaching the panel counts as handled.
            panelStep(in);
            return true;
        }
    }
    return false;
}

} // namespace TextZoom
