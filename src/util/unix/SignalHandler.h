#pragma once

#include <QObject>

#include <set>
#include <signal.h>

namespace Util {

// Turns Unix signals into Qt signals on the thread of the handler object (the main thread).
class SignalHandler : public QObject
{
    Q_OBJECT
public:
    class SignalHandlerPrivate;

    explicit SignalHandler(QObject *parent = nullptr);
    ~SignalHandler() override;

    static SignalHandler *instance();

    // To be installed as the Unix signal handler: it only writes the number to the socket pair.
    static void handler(int signalNumber, siginfo_t *info, void *context);

signals:
    void unixSignalReceived(int signalNumber);
    void userUnixSignalReceived();
    void killUnixSignalReceived();
    void errorUnixSignalReceived();

private:
    friend class SignalHandlerPrivate;
    SignalHandlerPrivate *d;
};

using SignalSet = std::set<int>;
using UnixSignalHandler = void (*)(int, siginfo_t *, void *);

// The signal groups: user signals (SIGUSR1, SIGUSR2), kill signals (SIGHUP, SIGINT, SIGQUIT,
// SIGTERM), error signals (SIGSEGV, SIGBUS, SIGABRT) and all of them.
SignalSet allSignals();
SignalSet userSignals();
SignalSet killSignals();
SignalSet errorSignals();

// Installs the handler (normally SignalHandler::handler) for each signal; false when one of
// them could not be installed. Error signals belong to installBacktraceHandler: a handler
// that returns from a fault meets the same fault again.
bool installSignalHandler(const SignalSet &signalNumbers, UnixSignalHandler handler);
// Puts the default action back for each signal.
bool uninstallSignalHandler(const SignalSet &signalNumbers);
// On each signal: a backtrace to standard error and to the log file, then the signal's
// default action (the process ends, with a core dump where the system keeps one).
bool installBacktraceHandler(const SignalSet &signalNumbers);
// The open log file that the backtrace handler writes to, or -1; kept up to date by the log
// writer as it opens and closes its file.
void setBacktraceLogFile(int fileDescriptor);

// Past the process's file-size limit (RLIMIT_FSIZE) a write fails with EFBIG, which its writer
// handles as a full disk, where SIGXFSZ's default would end the process. A handler rather than
// SIG_IGN, which programs the process starts would inherit; one the program installed itself is
// left as it is. Once per process; programs call it first thing.
void keepRunningPastFileSizeLimit();

} // namespace Util
