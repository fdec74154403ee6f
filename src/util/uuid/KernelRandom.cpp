/*
 * Fills a buffer with random bytes by going through a list of readers, each continuing at the
 * offset the previous one reached. A reader may deliver too little or fail; fill() counts only the
 * bytes delivered and draws the remainder from Qt's generator.
 */
#include "util/uuid/KernelRandom.h"
#include "LibraryLogging.h"

#include <QDebug>
#include <QFile>
#include <QRandomGenerator>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/random.h>
#include <unistd.h>

namespace KernelRandom {

qint64 readFully(const Reader &read, char *buffer, qint64 size)
{
    qint64 filled = 0;
    while (filled < size) {
        const qint64 n = read(buffer + filled, size - filled);
        // A failure ends the loop without being passed on: 10 of 16 bytes followed by -1 answers
        // 10, so fill() never adds a negative count.
        if (n <= 0)
            break;
        filled += n;
    }
    return filled;
}

qint64 readGetrandom(char *buffer, qint64 size)
{
    for (;;) {
        const ssize_t n = ::getrandom(buffer, static_cast<size_t>(size), 0);
        if (n >= 0)
            return n;
        // With flags 0 the call may block until the kernel's generator is initialised, and a
        // signal can interrupt that wait.
        if (errno != EINTR)
            return -1;
    }
}

Reader deviceReader(const QString &path)
{
    return [path](char *buffer, qint64 size) -> qint64 {
        const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC);
        if (fd < 0) {
            qCDebug(lcLibrary).noquote() << QStringLiteral("createRandomUuid: failed to open %1").arg(path);
            return -1;
        }
        qint64 filled = 0;
        while (filled < size) {
            const ssize_t n = ::read(fd, buffer + filled, static_cast<size_t>(size - filled));
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0)
                break;
            filled += n;
        }
        ::close(fd);
        // An error after some bytes still reports those bytes; readFully() then calls again for
        // the rest, which reopens the device.
        return filled > 0 ? filled : -1;
    };
}

QList<Reader> defaultSources()
{
    return {readGetrandom, deviceReader(QStringLiteral("/dev/urandom"))};
}

void fill(char *buffer, qint64 size, const QList<Reader> &sources)
{
    qint64 filled = 0;
    for (const Reader &source : sources) {
        if (filled >= size)
            return;
        filled += readFully(source, buffer + filled, size - filled);
    }
    // Qt's system generator asks the kernel too, by whatever means this system has.
    while (filled < size) {
        const quint32 word = QRandomGenerator::system()->generate();
        // The last word may be cut: with 6 bytes left, 4 are copied, then 2.
        const qint64 n = qMin<qint64>(sizeof(word), size - filled);
        std::memcpy(buffer + filled, &word, static_cast<size_t>(n));
        filled += n;
    }
}

} // namespace KernelRandom
