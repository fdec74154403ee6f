#include "util/unix/SignalHandler.h"
#include "LibraryLogging.h"
#include "util/unix/SignalHandlerPrivate.h"

#include <QCoreApplication>
#include <QDebug>
#include <QSocketNotifier>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <execinfo.h>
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

SignalSet userSignals()
{
    return {SIGUSR1, SIGUSR2};
}

SignalSet killSignals()
{
    return {SIGHUP, SIGINT, SIGQUIT, SIGTERM};
}

SignalSet errorSignals()
{
    return {SIGSEGV, SIGBUS, SIGABRT};
}

SignalSet allSignals()
{
    SignalSet all = userSignals();
    for (const SignalSet &group : {killSignals(), errorSignals()})
        all.insert(group.begin(), group.end());
    return all;
}

namespace {

// Installs one action for every signal of the set; false when any of them failed.
bool setAction(const SignalSet &signalNumbers, const struct sigaction &action, const char *function)
{
    bool all = true;
    for (int signalNumber : signalNumbers) {
        if (::sigaction(signalNumber, &action, nullptr) != 0) {
            qCWarning(lcLibrary).nospace()
                << function << ": cannot handle signal " << signalNumber << ": " << ::strerror(errno);
            all = false;
        }
    }
    return all;
}

std::atomic<int> backtraceLogFile {-1};
static_assert(std::atomic<int>::is_always_lock_free, "read inside a signal handler");

// What the backtrace handler writes, put together without allocating.
class SignalText
{
public:
    void append(const char *text)
    {
        while (*text && m_size < sizeof(m_text))
            m_text[m_size++] = *text++;
    }
    void appendNumber(int number)
    {
        char digits[12];
        int count = 0;
        unsigned int rest = number < 0 ? 0u - unsigned(number) : unsigned(number);
        do {
            digits[count++] = char('0' + rest % 10);
            rest /= 10;
        } while (rest != 0);
        if (number < 0)
            append("-");
        while (count > 0 && m_size < sizeof(m_text))
            m_text[m_size++] = digits[--count];
    }
    void writeTo(int fd) const
    {
        const ssize_t written = ::write(fd, m_text, m_size);
        (void)written;
    }

private:
    char m_text[96];
    size_t m_size = 0;
};

const char *signalName(int signalNumber)
{
    switch (signalNumber) {
    case SIGSEGV:
        return "SIGSEGV";
    case SIGBUS:
        return "SIGBUS";
    case SIGABRT:
        return "SIGABRT";
    default:
        return "signal";
    }
}

const int MaximumFrames = 64;

// Only calls that are safe in a crashed process: no locks, no allocation (backtrace() loaded
// its library when the handler was installed).
void backtraceHandler(int signalNumber, siginfo_t *, void *)
{
    SignalText text;
    text.append("\n(F) ");
    text.append(signalName(signalNumber));
    text.append(" (");
    text.appendNumber(signalNumber);
    text.append("), backtrace:\n");
    void *frames[MaximumFrames];
    const int count = ::backtrace(frames, MaximumFrames);
    for (int fd : {backtraceLogFile.load(), int(STDERR_FILENO)}) {
        if (fd < 0)
            continue;
        text.writeTo(fd);
        ::backtrace_symbols_fd(frames, count, fd);
    }
    // The action was reset to the default on entry and the signal is not blocked: raising it
    // again ends the process as the signal would have without this handler.
    ::raise(signalNumber);
}

} // namespace

bool installSignalHandler(const SignalSet &signalNumbers, UnixSignalHandler handler)
{
    std::call_once(socketPairOnce, createSocketPair);
    struct sigaction action = {};
    action.sa_sigaction = handler;
    // Interrupted calls go on: the handler only notes the signal for the event loop.
    action.sa_flags = SA_SIGINFO | SA_RESTART;
    sigemptyset(&action.sa_mask);
    return setAction(signalNumbers, action, "installSignalHandler");
}

bool uninstallSignalHandler(const SignalSet &signalNumbers)
{
    struct sigaction action = {};
    action.sa_handler = SIG_DFL;
    sigemptyset(&action.sa_mask);
    return setAction(signalNumbers, action, "uninstallSignalHandler");
}

bool installBacktraceHandler(const SignalSet &signalNumbers)
{
    // The first call loads the unwinder, which allocates: done here, not in a crashed process.
    void *frames[1];
    ::backtrace(frames, 1);
    struct sigaction action = {};
    action.sa_sigaction = &backtraceHandler;
    action.sa_flags = SA_SIGINFO | SA_RESETHAND | SA_NODEFER;
    sigemptyset(&action.sa_mask);
    return setAction(signalNumbers, action, "installBacktraceHandler");
}

void setBacktraceLogFile(int fileDescriptor)
{
    backtraceLogFile.store(fileDescriptor);
}

namespace {

void onFileSizeLimit(int) { }

std::once_flag fileSizeLimitOnce;

} // namespace

void keepRunningPastFileSizeLimit()
{
    std::call_once(fileSizeLimitOnce, [] {
        struct sigaction current = {};
        if (::sigaction(SIGXFSZ, nullptr, &current) != 0 || (current.sa_flags & SA_SIGINFO)
            || current.sa_handler != SIG_DFL)
            return;
        struct sigaction action = {};
        action.sa_handler = &onFileSizeLimit;
        action.sa_flags = SA_RESTART;
        sigemptyset(&action.sa_mask);
        ::sigaction(SIGXFSZ, &action, nullptr);
    });
}

} // namespace Util
