#pragma once

// A FIFO where a reader looks for a file, for tests of readers that must neither read it nor
// wait on it.
//
// Held: the test keeps it open for reading and writing with bytes waiting in it, so that a reader's
// open, which would wait for a writer, goes on instead, and a read takes some of the bytes:
// untouched() tells whether any went. A reader that read to the end would wait until the FIFO
// goes (the destructor lets it go).
// Left: nobody has it open, as a FIFO someone left would be; a reader's open waits in the kernel
// until the destructor opens it for writing, and then reads its end at once.

#include <QByteArray>
#include <QFile>
#include <QString>
#include <QTest>

#include <cerrno>
#include <fcntl.h>
#include <functional>
#include <memory>
#include <mutex>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

class TestFifo
{
public:
    enum Mode { Held, Left };

    TestFifo(const QString &path, Mode mode)
        : m_path(QFile::encodeName(path))
        , m_mode(mode)
    {
        if (::mkfifo(m_path.constData(), 0600) != 0)
            return;
        m_made = true;
        if (mode == Left)
            return;
        m_fd = ::open(m_path.constData(), O_RDWR | O_NONBLOCK | O_CLOEXEC);
        // Room is left for what a reader that mistook it for a file would write into it.
        const QByteArray line("not a file of yours\n");
        while (m_fd >= 0 && m_waiting.size() < 32 * 1024) {
            const ssize_t wrote = ::write(m_fd, line.constData(), size_t(line.size()));
            if (wrote <= 0)
                break;
            m_waiting += line.left(int(wrote));
        }
    }
    TestFifo(const TestFifo &) = delete;
    TestFifo &operator=(const TestFifo &) = delete;
    ~TestFifo()
    {
        if (m_fd >= 0)
            ::close(m_fd);
        // A reader still waiting in its open goes on (there is none unless a reader waits).
        struct stat status;
        if (::lstat(m_path.constData(), &status) != 0 || !S_ISFIFO(status.st_mode))
            return;
        const int writer = ::open(m_path.constData(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
        if (writer >= 0)
            ::close(writer);
    }

    bool made() const { return m_made && (m_mode == Left || !m_waiting.isEmpty()); }

    // Held: whether what waited in it is all there still, and nothing else came in. Takes it out.
    bool untouched()
    {
        QByteArray found;
        char chunk[4096];
        for (;;) {
            const ssize_t got = ::read(m_fd, chunk, sizeof chunk);
            if (got <= 0)
                break;
            found.append(chunk, int(got));
        }
        const bool same = !m_waiting.isEmpty() && found == m_waiting;
        m_waiting.clear();
        return same;
    }

private:
    QByteArray m_path;
    Mode m_mode;
    bool m_made = false;
    int m_fd = -1;
    QByteArray m_waiting;
};

// Runs work on a thread of its own and waits for it up to giveUpMs, the events going on: true,
// with its result, when it returned; false when it still waits (on a FIFO, say), so that a
// reader that waits fails its test instead of holding it. Such a thread is left to end once
// its FIFO lets it go, holding nothing of the caller's.
template<typename Result>
bool returnsWithin(int giveUpMs, std::function<Result()> work, Result *result)
{
    struct Outcome
    {
        std::mutex lock;
        bool done = false;
        Result value {};
    };
    const auto outcome = std::make_shared<Outcome>();
    std::thread([outcome, work = std::move(work)] {
        Result value = work();
        std::lock_guard<std::mutex> locker(outcome->lock);
        outcome->value = std::move(value);
        outcome->done = true;
    }).detach();
    const bool returned = QTest::qWaitFor(
        [&outcome] {
            std::lock_guard<std::mutex> locker(outcome->lock);
            return outcome->done;
        },
        giveUpMs);
    if (returned) {
        std::lock_guard<std::mutex> locker(outcome->lock);
        *result = outcome->value;
    }
    return returned;
}
