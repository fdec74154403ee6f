/*
 * Puts the calling thread to sleep through QThread, in seconds, milliseconds or microseconds,
 * after turning negative durations away with a warning.
 */
#include "util/thread/Sleep.h"
#include "LibraryLogging.h"

#include <QDebug>
#include <QThread>

namespace Thread {

void sleep(int seconds)
{
    if (seconds < 0) {
        qCWarning(lcLibrary) << "Thread::sleep: negative duration" << seconds;
        return;
    }
    // The cast makes the value unsigned, so a -1 that got past the check above would become an
    // enormous wait.
    QThread::sleep(static_cast<unsigned long>(seconds));
}

void msleep(int milliseconds)
{
    if (milliseconds < 0) {
        qCWarning(lcLibrary) << "Thread::msleep: negative duration" << milliseconds;
        return;
    }
    QThread::msleep(static_cast<unsigned long>(milliseconds));
}

void usleep(int microseconds)
{
    if (microseconds < 0) {
        qCWarning(lcLibrary) << "Thread::usleep: negative duration" << microseconds;
        return;
    }
    QThread::usleep(static_cast<unsigned long>(microseconds));
}

Sleeper defaultSleeper()
{
    return [](int milliseconds) { msleep(milliseconds); };
}

} // namespace Thread
