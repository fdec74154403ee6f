#pragma once

// Drives the program's own login dialog in a run of the start-up: types the demo login and
// presses OK once the admin session lets it (then keeps the main window's picture and closes the
// window, which ends the run, or hands the window on), or presses Cancel. Shared by the
// end-to-end test and the start-up child.
#include "app/zuredi/Startup.h"
#include "app/zuredi/ZurediLoginDialog.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QLineEdit>
#include <QMainWindow>
#include <QPushButton>
#include <QThread>
#include <QTimer>
#include <QWindow>
#include <QtTest>

#include <atomic>
#include <cstdio>
#include <functional>
#include <memory>
#include <mutex>

namespace LoginDriver {

// The last line said, for a road that gives up to name where it was.
inline QString &lastSaid()
{
    static QString line;
    return line;
}

inline void say(const QString &line)
{
    lastSaid() = line;
    std::printf("%s\n", qPrintable(line));
    std::fflush(stdout);
}

// The run's end as a road waits for it: given to Startup::setEndsAtOnce as well, since a program
// that ends at once never returns from its run. Uses no Qt.
inline void sayEnded(int result)
{
    std::printf("ended: %d\n", result);
    std::fflush(stdout);
}

// The lines a child says once its run is over, given the run's result.
using EndLines = QStringList (*)(int result);

inline std::atomic<EndLines> &endLines()
{
    static std::atomic<EndLines> lines {nullptr};
    return lines;
}

// Says the end lines, once: the first caller says them, and a later one waits until they are
// out. Plain stdio: say()'s last line may already be gone when the program ends at once.
inline void sayEndLines(int result)
{
    // Never freed: the end clock's thread may come here while the statics go.
    static std::mutex *saying = new std::mutex;
    std::lock_guard<std::mutex> lock(*saying);
    if (const EndLines lines = endLines().exchange(nullptr)) {
        for (const QString &line : lines(result))
            std::printf("%s\n", line.toUtf8().constData());
    }
    std::fflush(stdout);
}

// Startup::run() with the lines said at its end however it ends: when run() returns, or when
// the program ends at once instead (the end clock run out, as on a slow machine, or background
// work still running), which never returns from run(). Those lines come from Qt's strings only,
// which need no event loop nor the application.
inline int runSayingAtTheEnd(int argc, char **argv, EndLines lines)
{
    endLines() = lines;
    Startup::setEndsAtOnce(sayEndLines);
    const int result = Startup::run(argc, argv);
    sayEndLines(result);
    return result;
}

inline ZurediLoginDialog *shownLoginDialog()
{
    for (QWidget *widget : QApplication::topLevelWidgets()) {
        auto *dialog = qobject_cast<ZurediLoginDialog *>(widget);
        if (dialog && dialog->isVisible())
            return dialog;
    }
    return nullptr;
}

inline QMainWindow *shownMainWindow()
{
    for (QWidget *widget : QApplication::topLevelWidgets()) {
        auto *window = qobject_cast<QMainWindow *>(widget);
        if (window && window->isVisible() && window->windowHandle() && window->windowHandle()->isExposed())
            return window;
    }
    return nullptr;
}

// Keeps the window's picture (unless no file is named), says so and closes the window, which ends
// the run.
inline void keepPictureAndClose(QMainWindow *window, const QString &screenshot)
{
    const bool kept = !screenshot.isEmpty() && window->grab().save(screenshot);
    say(QStringLiteral("shown: %1 (%2)").arg(window->windowTitle(), kept ? screenshot : QStringLiteral("no picture")));
    window->close();
}

// The demo login typed into the dialog's fields.
inline void typeDemoLogin(ZurediLoginDialog *dialog)
{
    auto *user = dialog->findChild<QLineEdit *>(QStringLiteral("username"));
    auto *password = dialog->findChild<QLineEdit *>(QStringLiteral("password"));
    user->clear();
    QTest::keyClicks(user, QStringLiteral("demo"));
    password->clear();
    QTest::keyClicks(password, QStringLiteral("demo"));
}

// Logs in as the demo user once the admin session lets the dialog log in, then hands the shown
// main window to whenShown, or without one keeps its picture and closes it.
inline void driveLogin(const QString &screenshot, std::function<void(QMainWindow *)> whenShown = {})
{
    auto *poll = new QTimer(qApp);
    auto typed = std::make_shared<bool>(false);
    auto clicked = std::make_shared<bool>(false);
    QObject::connect(poll, &QTimer::timeout, [poll, typed, clicked, screenshot, whenShown] {
        if (ZurediLoginDialog *dialog = shownLoginDialog()) {
            if (!*typed) {
                typeDemoLogin(dialog);
                *typed = true;
            }
            QPushButton *ok = dialog->button(QDialogButtonBox::Ok);
            if (!*clicked && ok && ok->isEnabled()) {
                say(QStringLiteral("login: ok"));
                *clicked = true;
                QTest::mouseClick(ok, Qt::LeftButton);
            }
            return;
        }
        // Only once the event loop runs: the splash screen's event processing comes earlier.
        if (QThread::currentThread()->loopLevel() == 0)
            return;
        if (QMainWindow *window = shownMainWindow()) {
            poll->stop();
            if (whenShown)
                whenShown(window);
            else
                keepPictureAndClose(window, screenshot);
        }
    });
    poll->start(20);
}

inline void driveCancel()
{
    auto *poll = new QTimer(qApp);
    QObject::connect(poll, &QTimer::timeout, [poll] {
        if (ZurediLoginDialog *dialog = shownLoginDialog()) {
            poll->stop();
            say(QStringLiteral("login: cancel"));
            QTest::mouseClick(dialog->button(QDialogButtonBox::Cancel), Qt::LeftButton);
        }
    });
    poll->start(20);
}

} // namespace LoginDriver
