#include "util/images/SvgChild.h"
#include "LibraryLogging.h"

#include "util/images/UtilImage.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QSet>
#include <QThread>
#include <QtEndian>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <mutex>
#include <new>

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/mman.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

extern char **environ;

#if defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer) || __has_feature(memory_sanitizer)
#define ZUREDI_SVG_CHILD_SANITIZED 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define ZUREDI_SVG_CHILD_SANITIZED 1
#endif

namespace SvgChild {
namespace {

const char requestMagic[4] = {'Z', 'S', 'V', 'Q'};
const char replyMagic[4] = {'Z', 'S', 'V', 'R'};
const int requestHeaderBytes = 4 + 4 * 4;
// Magic, kind, width, height, format, byte count.
const int replyHeaderBytes = 4 + 4 + 4 + 4 + 4 + 8;
const int maximumReasonBytes = 4096;

// A refusal for a limit the child reached (its memory) is told apart from one for the document.
enum Kind : quint32 { Picture = 0, Refused = 1, Unread = 2, OverLimit = 3 };

void put32(QByteArray &out, qint64 value)
{
    char bytes[4];
    qToLittleEndian<quint32>(quint32(value), bytes);
    out.append(bytes, 4);
}

void put64(QByteArray &out, qint64 value)
{
    char bytes[8];
    qToLittleEndian<quint64>(quint64(value), bytes);
    out.append(bytes, 8);
}

quint32 get32(const char *at)
{
    return qFromLittleEndian<quint32>(at);
}

// A size as written: -1 for an invalid one.
QSize sizeAt(const char *at)
{
    const auto width = qint32(get32(at));
    const auto height = qint32(get32(at + 4));
    return width > 0 && height > 0 ? QSize(width, height) : QSize();
}

void putSize(QByteArray &out, const QSize &size)
{
    put32(out, size.isValid() ? size.width() : -1);
    put32(out, size.isValid() ? size.height() : -1);
}

bool takenFormat(quint32 format)
{
    return format == QImage::Format_ARGB32_Premultiplied || format == QImage::Format_ARGB32
        || format == QImage::Format_RGB32;
}

// The sanitizer flavours (the tests') run the child's own code a few times slower and larger.
Limits usualLimits()
{
    Limits usual;
#ifdef ZUREDI_SVG_CHILD_SANITIZED
    usual.cpuSeconds *= 3;
    usual.deadlineMs *= 3;
    usual.residentBytes *= 2;
#endif
    return usual;
}

Limits currentLimits = usualLimits();
QString programOverride;
std::mutex lock;
std::condition_variable freed;
int runningNow = 0;
int mostNow = 0;
QSet<pid_t> children;
// Once the program closes, no child starts.
bool closed = false;
bool hooked = false;
QSet<QString> missingLogged;

void killAllAtExit()
{
    killAll();
}

// On the first read: children still running when the application quits or the process exits
// are killed, and the queue closed. Called with lock held.
void hookShutdown()
{
    if (hooked)
        return;
    hooked = true;
    std::atexit(killAllAtExit);
    if (QCoreApplication *application = QCoreApplication::instance())
        QObject::connect(application, &QCoreApplication::aboutToQuit, application, &killAll, Qt::DirectConnection);
}

QString closingRefusal()
{
    return QStringLiteral("the program is closing: no SVG is drawn");
}

// A slot among mostAtOnce(), held while its child runs; none once the queue is closed.
class Slot
{
public:
    Slot()
    {
        std::unique_lock<std::mutex> held(lock);
        freed.wait(held, [] { return closed || runningNow < mostAtOnce(); });
        if (closed)
            return;
        taken = true;
        ++runningNow;
        mostNow = std::max(mostNow, runningNow);
    }
    ~Slot()
    {
        if (!taken)
            return;
        {
            std::lock_guard<std::mutex> held(lock);
            --runningNow;
        }
        freed.notify_one();
    }
    Slot(const Slot &) = delete;
    Slot &operator=(const Slot &) = delete;

    bool taken = false;
};

// The start of one of the child's /proc files into text (zero-terminated); false where it
// cannot be read (the child gone).
bool readProcFile(pid_t pid, const char *name, char (&text)[128])
{
    char path[64];
    std::snprintf(path, sizeof path, "/proc/%d/%s", int(pid), name);
    const int fd = ::open(path, O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    std::memset(text, 0, sizeof text);
    const ssize_t got = ::read(fd, text, sizeof text - 1);
    ::close(fd);
    return got > 0;
}

qint64 residentBytes(pid_t pid)
{
    char text[128];
    if (!readProcFile(pid, "statm", text))
        return 0;
    long long size = 0;
    long long resident = 0;
    if (std::sscanf(text, "%lld %lld", &size, &resident) != 2)
        return 0;
    return qint64(resident) * sysconf(_SC_PAGESIZE);
}

// How long the child has waited for a CPU, ready to run, in milliseconds (0 where the kernel
// does not say).
qint64 waitedForCpuMs(pid_t pid)
{
    char text[128];
    unsigned long long running = 0;
    unsigned long long waiting = 0;
    if (!readProcFile(pid, "schedstat", text) || std::sscanf(text, "%llu %llu", &running, &waiting) != 2)
        return 0;
    return qint64(waiting / 1000000);
}

void closeFd(int &fd)
{
    if (fd >= 0)
        ::close(fd);
    fd = -1;
}

// The signals a process raises on itself by what it runs: a crash or an abort.
bool faultOfItsOwn(int signal)
{
    return signal == SIGSEGV || signal == SIGBUS || signal == SIGILL || signal == SIGFPE || signal == SIGABRT
        || signal == SIGTRAP || signal == SIGSYS;
}

QString megabytes(qint64 bytes)
{
    return QStringLiteral("%1 MiB").arg(bytes / (1024 * 1024));
}

// The child started, fed and read; its pid registered while it runs. The input is let go once
// the child has it.
Drawn run(const QString &path, QByteArray input, const QSize &fitWithin, const QSize &limit, bool *started)
{
    *started = false;
    const Limits held = limits();
    int in[2] = {-1, -1};
    int out[2] = {-1, -1};
    // The request goes through a socket, not a pipe: a child that dies before reading it all
    // must not take this process with it by SIGPIPE.
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, in) != 0 || ::pipe2(out, O_CLOEXEC) != 0) {
        closeFd(in[0]);
        closeFd(in[1]);
        return {QImage(), QStringLiteral("no pipe to the SVG drawing program: %1").arg(qt_error_string(errno))};
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, in[0], STDIN_FILENO);
    posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
    const QByteArray file = QFile::encodeName(path);
    const QByteArray cpu = QByteArray::number(held.cpuSeconds);
    const QByteArray address = QByteArray::number(held.addressBytes);
    const QByteArray data = QByteArray::number(held.residentBytes);
    char *arguments[] = {const_cast<char *>(file.constData()), const_cast<char *>("--cpu-seconds"),
        const_cast<char *>(cpu.constData()), const_cast<char *>("--address-bytes"),
        const_cast<char *>(address.constData()), const_cast<char *>("--data-bytes"),
        const_cast<char *>(data.constData()), nullptr};
    pid_t pid = -1;
    int spawned = 0;
    bool closing = false;
    {
        // Not started once the queue is closed: the close kills what is registered.
        std::lock_guard<std::mutex> registry(lock);
        closing = closed;
        if (!closing) {
            spawned = posix_spawn(&pid, file.constData(), &actions, nullptr, arguments, environ);
            if (spawned == 0)
                children.insert(pid);
        }
    }
    posix_spawn_file_actions_destroy(&actions);
    closeFd(in[0]);
    closeFd(out[1]);
    if (closing) {
        *started = true;
        closeFd(in[1]);
        closeFd(out[0]);
        return {QImage(), closingRefusal()};
    }
    *started = spawned == 0;
    if (spawned != 0) {
        closeFd(in[1]);
        closeFd(out[0]);
        return {QImage(),
            QStringLiteral("the SVG drawing program %1 does not start: %2").arg(path, qt_error_string(spawned))};
    }
    ::fcntl(in[1], F_SETFL, O_NONBLOCK);
    ::fcntl(out[0], F_SETFL, O_NONBLOCK);

    using Clock = std::chrono::steady_clock;
    // The deadline is of the time the child could run: what it waits for a CPU on a busy
    // machine is not counted, up to four times the deadline in all.
    const Clock::time_point begun = Clock::now();
    const Clock::time_point deadline = begun + std::chrono::milliseconds(held.deadlineMs);
    const Clock::time_point lastDeadline = begun + std::chrono::milliseconds(4 * qint64(held.deadlineMs));
    ReplyReader reader(fitWithin, limit);
    QString killedFor;
    // What the kill says of the document: its memory is its own, a reply out of bounds the
    // child's fault; a deadline passed on a loaded machine says nothing of it.
    UtilImage::NotDrawn killedAs = UtilImage::NotDrawn::Stopped;
    qint64 written = 0;
    int status = 0;
    rusage usage = {};
    bool reaped = false;
    std::vector<char> buffer(1 << 16);
    while (!reaped) {
        const qint64 resident = residentBytes(pid);
        if (resident > held.residentBytes) {
            killedFor = QStringLiteral("the SVG drawing program outgrew its memory limit of %1 (%2 resident)")
                            .arg(megabytes(held.residentBytes), megabytes(resident));
            killedAs = UtilImage::NotDrawn::DrawingLimit;
        } else if (Clock::now() >= lastDeadline
            || (Clock::now() >= deadline && Clock::now() - std::chrono::milliseconds(waitedForCpuMs(pid)) >= deadline))
            killedFor = QStringLiteral("the SVG drawing program did not answer within its deadline of %1 ms")
                            .arg(held.deadlineMs);
        if (!killedFor.isEmpty())
            break;
        pollfd fds[2] = {{out[0], POLLIN, 0}, {in[1], POLLOUT, 0}};
        const int count = in[1] >= 0 ? 2 : 1;
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(lastDeadline - Clock::now()).count();
        // The memory is looked at every few milliseconds, also while the child says nothing.
        const int wait = out[0] >= 0 ? int(std::max<qint64>(std::min<qint64>(left, 5), 0)) : 0;
        if (out[0] >= 0 || in[1] >= 0) {
            if (::poll(fds, nfds_t(count), wait) < 0 && errno != EINTR)
                break;
        }
        if (in[1] >= 0 && (fds[1].revents & (POLLOUT | POLLERR | POLLHUP))) {
            const ssize_t sent = ::send(
                in[1], input.constData() + written, size_t(input.size() - written), MSG_NOSIGNAL | MSG_DONTWAIT);
            if (sent > 0)
                written += sent;
            if ((sent < 0 && errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR) || written == input.size()) {
                closeFd(in[1]);
                input = QByteArray();
            }
        }
        bool faulty = false;
        if (out[0] >= 0 && (fds[0].revents & (POLLIN | POLLERR | POLLHUP))) {
            for (;;) {
                const ssize_t got = ::read(out[0], buffer.data(), buffer.size());
                if (got > 0) {
                    faulty = !reader.feed(buffer.data(), got);
                    if (faulty)
                        break;
                    continue;
                }
                if (got == 0 || (errno != EAGAIN && errno != EINTR))
                    closeFd(out[0]);
                break;
            }
        }
        if (faulty) {
            killedFor = reader.result().refused;
            killedAs = UtilImage::NotDrawn::No;
            break;
        }
        if (out[0] < 0) {
            const pid_t done = ::wait4(pid, &status, WNOHANG, &usage);
            if (done == pid)
                reaped = true;
            else if (done < 0 && errno != EINTR)
                break;
            else if (!reaped) {
                // Its output ended; it is ending too, or holding on past its deadline.
                pollfd none = {-1, 0, 0};
                ::poll(&none, 0, 5);
            }
        }
    }
    closeFd(in[1]);
    closeFd(out[0]);
    input = QByteArray();
    bool closedMeanwhile = false;
    {
        std::lock_guard<std::mutex> registry(lock);
        children.remove(pid);
        closedMeanwhile = closed;
    }
    const auto unlessClosed = [closedMeanwhile](UtilImage::NotDrawn notDrawn) {
        return closedMeanwhile ? UtilImage::NotDrawn::No : notDrawn;
    };
    if (!reaped) {
        ::kill(pid, SIGKILL);
        while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) { }
        if (killedFor.isEmpty())
            killedFor = QStringLiteral("the SVG drawing program was stopped");
        return {QImage(), killedFor, unlessClosed(killedAs)};
    }
    if (WIFSIGNALED(status)) {
        const int signal = WTERMSIG(status);
        if (signal == SIGXCPU)
            return {QImage(),
                QStringLiteral("the SVG drawing program reached its CPU time limit of %1 s").arg(held.cpuSeconds),
                unlessClosed(UtilImage::NotDrawn::DrawingLimit)};
        // The kernel's kill at the CPU time limit's hard end is the document's; any other (the
        // system short of memory) says nothing of it.
        if (signal == SIGKILL) {
            const qint64 cpuMs = qint64(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) * 1000
                + (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1000;
            return {QImage(),
                QStringLiteral("the SVG drawing program was killed (its CPU time limit of %1 s, "
                               "the program closing or the system)")
                    .arg(held.cpuSeconds),
                unlessClosed(cpuMs >= 1000 * qint64(held.cpuSeconds) ? UtilImage::NotDrawn::DrawingLimit
                                                                     : UtilImage::NotDrawn::Stopped)};
        }
        // A fault of its own while drawing comes again with the same document; a signal sent
        // to it (SIGTERM, SIGINT, SIGHUP, SIGQUIT, ...) says nothing of it.
        if (faultOfItsOwn(signal))
            return {QImage(), QStringLiteral("the SVG drawing program died of signal %1").arg(signal)};
        return {QImage(), QStringLiteral("the SVG drawing program was ended by signal %1").arg(signal),
            unlessClosed(UtilImage::NotDrawn::Stopped)};
    }
    // The program's own ends are 0, with the reply written; any other is of whatever ran it (a
    // wrapper or loader failing, its limits not set), not of the document.
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
        return {QImage(), QStringLiteral("the SVG drawing program ended with status %1").arg(WEXITSTATUS(status)),
            unlessClosed(UtilImage::NotDrawn::Stopped)};
    return reader.result();
}

} // namespace

Limits limits()
{
    std::lock_guard<std::mutex> held(lock);
    return currentLimits;
}

void setLimits(const Limits &limits)
{
    std::lock_guard<std::mutex> held(lock);
    currentLimits = limits;
}

QString program()
{
    {
        std::lock_guard<std::mutex> held(lock);
        if (!programOverride.isEmpty())
            return programOverride;
    }
    const QString fromEnvironment = qEnvironmentVariable("ZUREDI_SVG_RENDER");
    if (!fromEnvironment.isEmpty())
        return fromEnvironment;
    // Never one in the folder the program was started from.
    if (!QCoreApplication::instance())
        return QString();
    return QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("zuredi-svg-render"));
}

void setProgram(const QString &path)
{
    std::lock_guard<std::mutex> held(lock);
    programOverride = path;
}

int mostAtOnce()
{
    return std::min(std::max(QThread::idealThreadCount(), 1), 4);
}

int running()
{
    std::lock_guard<std::mutex> held(lock);
    return runningNow;
}

int mostRunning()
{
    std::lock_guard<std::mutex> held(lock);
    return mostNow;
}

void resetMostRunning()
{
    std::lock_guard<std::mutex> held(lock);
    mostNow = runningNow;
}

void killAll()
{
    {
        std::lock_guard<std::mutex> held(lock);
        closed = true;
        // Registered children are not reaped yet: their pids are theirs still.
        for (const pid_t pid : qAsConst(children))
            ::kill(pid, SIGKILL);
    }
    // Those waiting for a slot are refused now.
    freed.notify_all();
}

void reopen()
{
    std::lock_guard<std::mutex> held(lock);
    closed = false;
}

namespace {

// A program that is missing or does not start is named once; every SVG is refused for it, none
// drawn here.
Drawn notStarted(const QString &path, const QString &reason)
{
    std::lock_guard<std::mutex> held(lock);
    const bool told = missingLogged.contains(path);
    missingLogged.insert(path);
    return {QImage(), told ? QString() : reason, UtilImage::NotDrawn::NoDrawingProgram};
}

// Whether the queue is closed; on the first read, the close is hooked before any read waits.
bool isClosed()
{
    std::lock_guard<std::mutex> held(lock);
    hookShutdown();
    return closed;
}

} // namespace

Drawn draw(const QByteArray &document, const QSize &fitWithin, const QSize &limit)
{
    return drawRequested(request(document, fitWithin, limit), fitWithin, limit);
}

Drawn drawRequested(QByteArray request, const QSize &fitWithin, const QSize &limit)
{
    if (isClosed())
        return {QImage(), closingRefusal()};
    const QString path = program();
    const QFileInfo info(path);
    if (path.isEmpty())
        return notStarted(path, QStringLiteral("no SVG drawing program without an application"));
    if (!info.isFile() || !info.isExecutable())
        return notStarted(path, QStringLiteral("no SVG drawing program at %1").arg(path));
    const Slot slot;
    if (!slot.taken)
        return {QImage(), closingRefusal()};
    bool started = false;
    const Drawn drawn = run(path, std::move(request), fitWithin, limit, &started);
    return started ? drawn : notStarted(path, drawn.refused);
}

QByteArray request(const QByteArray &document, const QSize &fitWithin, const QSize &limit)
{
    QByteArray out;
    out.reserve(requestHeaderBytes + document.size());
    out.append(requestMagic, 4);
    putSize(out, fitWithin);
    putSize(out, limit);
    out.append(document);
    return out;
}

namespace {

// The request's document is drawn in its place, and let go once read.
Drawn drawRequest(QByteArray request)
{
    if (request.size() < requestHeaderBytes || std::memcmp(request.constData(), requestMagic, 4) != 0)
        return {QImage(), QStringLiteral("no request to draw an SVG")};
    const QSize fitWithin = sizeAt(request.constData() + 4);
    const QSize limit = sizeAt(request.constData() + 12);
    if (request.size() - requestHeaderBytes > UtilImage::MaximumSvgBytes)
        return {QImage(), QStringLiteral("an SVG of more than %1 bytes").arg(UtilImage::MaximumSvgBytes)};
    request.remove(0, requestHeaderBytes);
    return drawHere(std::move(request), fitWithin, limit);
}

// The reply's header and what follows it but the pixels; image is the picture to send, if any.
QByteArray replyHead(const Drawn &drawn, QImage *image)
{
    QByteArray out;
    out.append(replyMagic, 4);
    if (!drawn.refused.isEmpty() || drawn.image.isNull()) {
        const QByteArray reason = drawn.refused.toUtf8().left(maximumReasonBytes);
        const bool overLimit = drawn.notDrawn == UtilImage::NotDrawn::DrawingLimit;
        put32(out, drawn.refused.isEmpty() ? Unread : overLimit ? OverLimit : Refused);
        put32(out, 0);
        put32(out, 0);
        put32(out, 0);
        put64(out, reason.size());
        out.append(reason);
        *image = QImage();
        return out;
    }
    *image = drawn.image;
    if (!takenFormat(quint32(image->format())))
        *image = image->convertToFormat(QImage::Format_ARGB32_Premultiplied);
    put32(out, Picture);
    put32(out, image->width());
    put32(out, image->height());
    put32(out, quint32(image->format()));
    put64(out, qint64(image->width()) * 4 * image->height());
    return out;
}

} // namespace

QByteArray answer(const QByteArray &request)
{
    return reply(drawRequest(request));
}

QByteArray reply(const Drawn &drawn)
{
    QImage image;
    QByteArray out = replyHead(drawn, &image);
    const qint64 row = qint64(image.width()) * 4;
    for (int y = 0; y < image.height(); ++y)
        out.append(reinterpret_cast<const char *>(image.constScanLine(y)), int(row));
    return out;
}

ReplyReader::ReplyReader(const QSize &fitWithin, const QSize &limit)
    : m_fitWithin(fitWithin)
    , m_limit(limit)
{
}

bool ReplyReader::feed(const char *bytes, qint64 size)
{
    if (!m_fault.isEmpty())
        return false;
    if (m_expected < 0) {
        const qint64 now = std::min<qint64>(size, replyHeaderBytes - m_header.size());
        m_header.append(bytes, int(now));
        bytes += now;
        size -= now;
        if (m_header.size() < replyHeaderBytes)
            return true;
        if (!readHeader())
            return false;
    }
    if (size > m_expected - m_received) {
        m_fault = QStringLiteral("the SVG drawing program wrote more than it announced");
        m_image = QImage();
        return false;
    }
    if (size <= 0)
        return true;
    if (m_kind == Picture)
        std::memcpy(m_image.bits() + m_received, bytes, size_t(size));
    else
        m_reason.append(bytes, int(size));
    m_received += size;
    return true;
}

bool ReplyReader::readHeader()
{
    const char *at = m_header.constData();
    if (std::memcmp(at, replyMagic, 4) != 0) {
        m_fault = QStringLiteral("the SVG drawing program wrote no reply");
        return false;
    }
    const quint32 kind = get32(at + 4);
    const quint32 width = get32(at + 8);
    const quint32 height = get32(at + 12);
    const quint32 format = get32(at + 16);
    const quint64 count = qFromLittleEndian<quint64>(at + 20);
    if (kind == Refused || kind == OverLimit || kind == Unread) {
        if (width != 0 || height != 0 || format != 0 || count > quint64(maximumReasonBytes)
            || (kind == Unread && count != 0)) {
            m_fault = QStringLiteral("the SVG drawing program wrote a refusal out of bounds");
            return false;
        }
        m_kind = kind;
        m_expected = qint64(count);
        return true;
    }
    if (kind != Picture) {
        m_fault = QStringLiteral("the SVG drawing program wrote a reply of no kind known");
        return false;
    }
    const bool withinFit = !m_fitWithin.isValid()
        || (width <= quint32(std::max(m_fitWithin.width(), 1)) && height <= quint32(std::max(m_fitWithin.height(), 1)));
    const bool withinLimit
        = !m_limit.isValid() || (width <= quint32(m_limit.width()) && height <= quint32(m_limit.height()));
    if (width == 0 || height == 0 || width > quint32(UtilImage::MaximumSide) || height > quint32(UtilImage::MaximumSide)
        || qint64(width) * height * 4 > UtilImage::MaximumDecodedBytes || !withinFit || !withinLimit
        || !takenFormat(format)) {
        m_fault = QStringLiteral("the SVG drawing program announced a picture of %1 x %2 out of bounds")
                      .arg(width)
                      .arg(height);
        return false;
    }
    if (count != quint64(width) * height * 4) {
        m_fault = QStringLiteral("the SVG drawing program announced %1 bytes for a picture of %2 x %3")
                      .arg(count)
                      .arg(width)
                      .arg(height);
        return false;
    }
    m_image = QImage(int(width), int(height), QImage::Format(format));
    if (m_image.isNull() || m_image.sizeInBytes() != qsizetype(count)) {
        m_fault = QStringLiteral("no memory for a picture of %1 x %2").arg(width).arg(height);
        m_image = QImage();
        return false;
    }
    m_kind = kind;
    m_expected = qint64(count);
    return true;
}

bool ReplyReader::whole() const
{
    return m_fault.isEmpty() && m_expected >= 0 && m_received == m_expected;
}

Drawn ReplyReader::result() const
{
    if (!m_fault.isEmpty())
        return {QImage(), m_fault};
    if (!whole())
        return {QImage(), QStringLiteral("the SVG drawing program wrote a reply cut short")};
    if (m_kind == Refused || m_kind == OverLimit) {
        const QString reason = QString::fromUtf8(m_reason);
        return {QImage(), reason.isEmpty() ? QStringLiteral("the SVG drawing program gave no reason") : reason,
            m_kind == OverLimit ? UtilImage::NotDrawn::DrawingLimit : UtilImage::NotDrawn::No, m_kind == Refused};
    }
    if (m_kind == Unread)
        return {};
    return {m_image, QString()};
}

namespace {

void quietChild(QtMsgType, const QMessageLogContext &, const QString &) { }

bool writeAll(int fd, const char *bytes, qint64 size)
{
    qint64 written = 0;
    while (written < size) {
        const ssize_t sent = ::write(fd, bytes + written, size_t(size - written));
        if (sent < 0 && errno == EINTR)
            continue;
        if (sent <= 0)
            return false;
        written += sent;
    }
    return true;
}

bool writeAll(int fd, const QByteArray &bytes)
{
    return writeAll(fd, bytes.constData(), bytes.size());
}

// The pixels written as they lie, not copied into the reply first; the pages of those written
// are handed back as it goes, so that the picture is held about once, whether here or by the
// caller reading it.
bool writePixels(int fd, const QImage &image)
{
    const qint64 page = sysconf(_SC_PAGESIZE);
    const auto *pixels = reinterpret_cast<const char *>(image.constBits());
    const qint64 size = qint64(image.width()) * 4 * image.height();
    // bytesPerLine is width * 4 for the formats sent: the rows lie one after the other.
    const qint64 piece = qint64(4) << 20;
    // Only whole pages within the picture: nothing else of the heap shares them.
    quintptr handedBack = (quintptr(pixels) + quintptr(page) - 1) & ~quintptr(page - 1);
    for (qint64 at = 0; at < size; at += piece) {
        const qint64 now = std::min(piece, size - at);
        if (!writeAll(fd, pixels + at, now))
            return false;
        const quintptr end = (quintptr(pixels) + quintptr(at + now)) & ~quintptr(page - 1);
        if (end > handedBack) {
            ::madvise(reinterpret_cast<void *>(handedBack), size_t(end - handedBack), MADV_DONTNEED);
            handedBack = end;
        }
    }
    return true;
}

// The reply a child out of memory gives, made before anything is read: nothing can be made then.
QByteArray overLimitReply;
bool replying = false;

[[noreturn]] void outOfMemory()
{
    if (!replying)
        writeAll(STDOUT_FILENO, overLimitReply);
    ::_exit(replying ? 4 : 0);
}

// Memory refused by its data limit throws where Qt or the C++ library asks for it; thrown
// through code that takes no exceptions, it ends here.
[[noreturn]] void terminated()
{
    try {
        if (std::exception_ptr thrown = std::current_exception())
            std::rethrow_exception(thrown);
    } catch (const std::bad_alloc &) {
        outOfMemory();
    } catch (...) {
    }
    std::abort();
}

} // namespace

int childMain(int argc, char **argv)
{
    // Before anything is read: the limits the caller asks for, or the usual ones.
    Limits held;
    for (int i = 1; i + 1 < argc; i += 2) {
        if (std::strcmp(argv[i], "--cpu-seconds") == 0)
            held.cpuSeconds = std::max(std::atoi(argv[i + 1]), 1);
        else if (std::strcmp(argv[i], "--address-bytes") == 0)
            held.addressBytes = std::max<qint64>(std::atoll(argv[i + 1]), 1);
        else if (std::strcmp(argv[i], "--data-bytes") == 0)
            held.residentBytes = std::max<qint64>(std::atoll(argv[i + 1]), 1);
    }
    const rlimit cpu = {rlim_t(held.cpuSeconds), rlim_t(held.cpuSeconds + 1)};
    const rlimit none = {0, 0};
    if (setrlimit(RLIMIT_CPU, &cpu) != 0 || setrlimit(RLIMIT_CORE, &none) != 0)
        return 3;
    overLimitReply = reply({QImage(),
        QStringLiteral("the SVG drawing program reached its memory limit of %1").arg(megabytes(held.residentBytes)),
        UtilImage::NotDrawn::DrawingLimit});
    std::set_terminate(terminated);
#ifndef ZUREDI_SVG_CHILD_SANITIZED
    // The sanitizers map terabytes for their own bookkeeping; their children are held to their
    // resident memory by the caller alone.
    const rlimit address = {rlim_t(held.addressBytes), rlim_t(held.addressBytes)};
    const rlimit data = {rlim_t(held.residentBytes), rlim_t(held.residentBytes)};
    if (setrlimit(RLIMIT_AS, &address) != 0 || setrlimit(RLIMIT_DATA, &data) != 0)
        return 3;
#endif
    qInstallMessageHandler(quietChild);
    qputenv("QT_QPA_PLATFORM", "offscreen");
    int qtArgc = 1;
    // Text is laid out with the fonts of a GUI application.
    QGuiApplication application(qtArgc, argv);

    QByteArray input;
    const qint64 most = UtilImage::MaximumSvgBytes + requestHeaderBytes + 1;
    std::vector<char> buffer(1 << 16);
    for (;;) {
        const ssize_t got = ::read(STDIN_FILENO, buffer.data(), buffer.size());
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
            break;
        input.append(buffer.data(), int(got));
        if (input.size() >= most)
            break;
    }
    Drawn drawn;
    try {
        drawn = drawRequest(std::move(input));
    } catch (const std::bad_alloc &) {
        outOfMemory();
    }
    if (drawn.notDrawn == UtilImage::NotDrawn::DrawingLimit)
        outOfMemory();
    QImage image;
    const QByteArray head = replyHead(drawn, &image);
    drawn = Drawn();
    replying = true;
    const bool written = writeAll(STDOUT_FILENO, head) && writePixels(STDOUT_FILENO, image);
    // Nothing is left to tidy that the system does not take back.
    ::_exit(written ? 0 : 4);
}

} // namespace SvgChild
