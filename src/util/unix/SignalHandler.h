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

// The signal groups; empty in this system.
SignalSet allSignals();
SignalSet userSignals();
SignalSet killSignals();
SignalSet errorSignals();

// Not available in this system: each warns and returns false.
bool installSignalHandler(const SignalSet &signalNumbers, UnixSignalHandler handler);
bool uninstallSignalHandler(const SignalSet &signalNumbers);
bool installBacktraceHandler(const SignalSet &signalNumbers);

} // namespace Util
