// The program's start-up with a login dialog that accepts at once, for the start-up test: it
// says when the main window is shown and closes it, so the run goes on to its shut-down. With
// STARTUP_CHILD_LOGIN=cancel in the environment the login is cancelled instead; with
// STARTUP_CHILD_LOGIN=demo the program's own dialog logs in as the demo user of a stand-in stack.
// A cancelled login first prints the user name and the password the current user came with,
// then, with STARTUP_CHILD_REMEMBER="<user>,<earlier installation's password>", leaves those in
// the settings file for the next run (an empty password leaves none).
#include "LoginDriver.h"

#include "app/zuredi/Startup.h"
#include "model/users/User.h"
#include "util/settings/Settings.h"

#include <QApplication>
#include <QMainWindow>
#include <QThread>
#include <QTimer>

#include <cstdio>

int main(int argc, char *argv[])
{
    Startup::setLoginDialog([] {
        if (qgetenv("STARTUP_CHILD_LOGIN") == "demo") {
            LoginDriver::driveLogin(QString());
            return Startup::runZurediLoginDialog();
        }
        if (qgetenv("STARTUP_CHILD_LOGIN") == "cancel") {
            std::printf("login: cancelled, user \"%s\", password \"%s\"\n", qPrintable(User::current().userName()),
                qPrintable(User::current().password()));
            std::fflush(stdout);
            const QStringList remember = QString::fromUtf8(qgetenv("STARTUP_CHILD_REMEMBER")).split(QLatin1Char(','));
            if (remember.size() == 2) {
                Settings::instance()->setValue(Settings::Key("username"), remember.at(0));
                if (!remember.at(1).isEmpty())
                    Settings::instance()->setValue(Settings::Key("password"), remember.at(1));
            }
            return 0;
        }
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
