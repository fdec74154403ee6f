#include "playback/cache/Prefetcher.h"

#include "playback/cache/Layer.h"
#include "util/thread/ThreadSanitizer.h"

#include <limits>

namespace Cache {

Prefetcher::Prefetcher(Layer *layer, int blockSize, int prefetchBlocks, const QUuid &fileId)
    : m_layer(layer)
    , m_blockSize(blockSize)
    , m_prefetchBlocks(prefetchBlocks)
    , m_fileId(fileId)
{
    start(QThread::InheritPriority);
}

Prefetcher::~Prefetcher()
{
    requestQuit();
    wait();
    // What the thread did comes before its end is seen here.
    Thread::takeOver(this);
}

void Prefetcher::requestQuit()
{
    QMutexLocker locker(&m_mutex);
    m_quit = true;
    m_wake.wakeAll();
}

void Prefetcher::setFetchFrom(int index, FileVersion version)
{
    QMutexLocker locker(&m_mutex);
    m_fetchFrom = index;
    m_version = version;
    m_fetchedCount = 0;
    // Busy from now on, not only once the thread has woken: a reap must not take it meanwhile.
    m_idle = false;
    m_wake.wakeAll();
}

bool Prefetcher::isIdle() const
{
    QMutexLocker locker(&m_mutex);
    return m_idle;
}

void Prefetcher::pause()
{
    QMutexLocker locker(&m_mutex);
    stopLocked();
}

void Prefetcher::stopLocked()
{
    m_fetchFrom = -1;
    m_fetchedCount = -1;
}

void Prefetcher::incrementPosition()
{
    QMutexLocker locker(&m_mutex);
    if (m_fetchFrom == -1)
        return;
    if (m_fetchedCount++ >= m_prefetchBlocks)
        stopLocked();
}

void Prefetcher::waitUntilSomethingToDo(bool &quit, int &position, FileVersion &version)
{
    QMutexLocker locker(&m_mutex);
    while (m_fetchFrom == -1 && !m_quit) {
        m_idle = true;
        m_wake.wait(&m_mutex);
        m_idle = false;
    }
    quit = m_quit;
    const qint64 next = qint64(m_fetchFrom) + m_fetchedCount;
    position = quit || next > std::numeric_limits<int>::max() ? -1 : int(next);
    version = m_version;
}

void Prefetcher::loop()
{
    for (;;) {
        bool quit = false;
        int position = -1;
        FileVersion version = 0;
        waitUntilSomethingToDo(quit, position, version);
        if (quit)
            return;
        // The layer gets the block from its store or from below and keeps it; a block past the
        // end of the file, or any failure, ends the run until the next start.
        const bool fetched = position >= 0
            && m_layer->prefetchSection(FileSection(m_fileId, qint64(position) * m_blockSize, m_blockSize, version));
        if (fetched)
            incrementPosition();
        else
            pause();
    }
}

void Prefetcher::run()
{
    loop();
    Thread::handOver(this);
}

} // namespace Cache
