#include "util/unix/SignalHandler.h"
#include "LibraryLogging.h"
#include "util/unix/SignalHandlerPrivate.h"

#include <QCoreApplication>
#include <QDebug>
#include <QSocketNotifier>

#include <cerrno>
#include <fcntl.h>
#include <mutex>
#include <sys/socket.h>
#include <unistd.h>

namespace Util {

int SignalHandler::SignalHandlerPrivate::signalFD[2] = {-1, -1};

namespace {

std::once_flag socketPairOnce;

void createSocketPair()
{
    int fds[2];
    if (::socketpair(AF_UNIX, SOCK_STREAM, 0, fds) != 0) {
        qCCritical(lcLibrary) << "SignalHandlerPrivate::CTOR: couldn't create socketpair";
        return;
    }
    // A full socket must not block a handler that interrupted the main thread: that thread
    // is the only reader, so a blocking write there would never return.
    const int flags = ::fcntl(fds[0], F_GETFL);
    if (flags != -1)
        ::fcntl(fds[0], F_SETFL, flags | O_NONBLOCK);
    SignalHandler::SignalHandlerPrivate::signalFD[0] = fds[0];
    SignalHandler::SignalHandlerPrivate::signalFD[1] = fds[1];
}

} // namespace

SignalHandler::SignalHandlerPrivate::SignalHandlerPrivate(SignalHandler *owner)
    : QObject(owner)
    , q(owner)
{
    std::call_once(socketPairOnce, createSocketPair);
    if (QCoreApplication::instance() && signalFD[1] != -1) {
        notifier = new QSocketNotifier(signalFD[1], QSocketNotifier::Read, this);
        connect(notifier, SIGNAL(activated(int)), this, SLOT(handleSignal(int)));
    }
}

void SignalHandler::SignalHandlerPrivate::handleSignal(int socket)
{
    disconnect(notifier, SIGNAL(activated(int)), this, SLOT(handleSignal(int)));

    int signalNumber = 0;
    const ssize_t got = ::read(socket, &signalNumber, sizeof(signalNumber));
    Q_UNUSED(got)
    qCDebug(lcLibrary) << "Received an installed signal" << signalNumber;

    emit q->unixSignalReceived(signalNumber);
    if (userSignals().count(signalNumber))
        emit q->userUnixSignalReceived();
    if (killSignals().count(signalNumber))
        emit q->killUnixSignalReceived();
    if (errorSignals().count(signalNumber))
        emit q->errorUnixSignalReceived();

    connect(notifier, SIGNAL(activated(int)), this, SLOT(handleSignal(int)));
}

SignalHandler::SignalHandler(QObject *parent)
    : QObject(parent)
    , d(new SignalHandlerPrivate(this))
{
}

SignalHandler::~SignalHandler() = default;

SignalHandler *SignalHandler::instance()
{
    static SignalHandler handler;
    return &handler;
}

void SignalHandler::handler(int signalNumber, siginfo_t *, void *)
{
    // Only async-signal-safe calls here; errno belongs to the interrupted code.
    const int savedErrno = errno;
    const ssize_t written = ::write(SignalHandlerPrivate::signalFD[0], &signalNumber, sizeof(signalNumber));
    (void)written;
    errno = savedErrno;
}

SignalSet allSignals()
{
    return {};
}

SignalSet userSignals()
{
    return {};
}

SignalSet killSignals()
{
    return {};
}

SignalSet errorSignals()
{
    return {};
}

bool installSignalHandler(const SignalSet &, UnixSignalHandler)
{
    qCWarning(lcLibrary) << "installSignalHandler is invalid on windows; this method should not be called";
    return false;
}

bool uninstallSignalHandler(const SignalSet &)
{
    qCWarning(lcLibrary) << "uninstallSignalHandler is invalid on windows; this method should not be called";
    return false;
}

bool installBacktraceHandler(const SignalSet &)
{
    qCWarning(lcLibrary) << "installBacktraceHandler is invalid on windows/OS X; this method should not be called";
    return false;
}

} // namespace Util
