// The program's start-up with a login dialog that accepts at once, for the start-up test: it
// says when the main window is shown and closes it, so the run goes on to its shut-down.
#include "app/zuredi/Startup.h"

#include <QApplication>
#include <QMainWindow>
#include <QThread>
#include <QTimer>

#include <cstdio>

int main(int argc, char *argv[])
{
    Startup::setLoginDialog([] {
        auto *poll = new QTimer(qApp);
        QObject::connect(poll, &QTimer::timeout, [poll] {
            // Only once the event loop runs: the splash screen's event processing comes earlier.
            if (QThread::currentThread()->loopLevel() == 0)
                return;
            for (QWidget *widget : QApplication::topLevelWidgets()) {
                auto *window = qobject_cast<QMainWindow *>(widget);
                if (window && window->isVisible()) {
                    std::printf("shown: %s\n", qPrintable(window->windowTitle()));
                    std::fflush(stdout);
                    poll->stop();
                    window->close();
                    return;
                }
            }
        });
        poll->start(10);
        return 1;
    });
    return Startup::run(argc, argv);
}
