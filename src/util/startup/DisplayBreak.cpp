/*
 * Ends the process on the thread that logs Qt's message about a broken X11 connection. The arming
 * call stores its arguments in atomics before it installs the watch, so the watch finds them set
 * on whichever thread it runs.
 */
#include "util/startup/DisplayBreak.h"

#include "util/logging/Log.h"

#include <QCoreApplication>

#include <atomic>
#include <cstring>

#include <unistd.h>

namespace Util {

namespace {

std::atomic<void (*)(int)> s_told {nullptr};
std::atomic<int> s_logWaitMs {0};
std::atomic<bool> s_ending {false};

void watchForBreak(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    if (!saysDisplayBroke(type, context.category, message))
        return;
    // Another thread met the break too (Xlib's error beside Qt's own look): the first one ends.
    if (s_ending.exchange(true)) {
        // Returning would let this thread's caller go on while the first thread closes the log.
        // pause() returns after a handled signal, hence the loop; _exit(1) ends it.
        for (;;)
            ::pause();
    }
    const QString line = QStringLiteral("%1: the display connection broke (%2); the program ends now")
                             .arg(QCoreApplication::applicationName(), message);
    const QByteArray bytes = line.toLocal8Bit() + '\n';
    (void)!::write(STDERR_FILENO, bytes.constData(), size_t(bytes.size()));
    closeLogAtOnce(line, s_logWaitMs.load());
    if (void (*told)(int) = s_told.load())
        told(1);
    ::_exit(1);
}

} // namespace

void endAtOnceWhenDisplayBreaks(void (*told)(int result), int logWaitMs)
{
    s_told.store(told);
    s_logWaitMs.store(logWaitMs);
    setMessageWatch(watchForBreak);
}

bool saysDisplayBroke(QtMsgType type, const char *category, const QString &message)
{
    // The null test has to stay ahead of strcmp.
    return type == QtWarningMsg && category && std::strcmp(category, "default") == 0
        && message.startsWith(QLatin1String("The X11 connection broke"));
}

} // namespace Util
