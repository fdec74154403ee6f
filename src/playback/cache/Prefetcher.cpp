#include "playback/cache/Prefetcher.h"

#include "playback/cache/Layer.h"
#include "util/thread/ThreadSanitizer.h"

#include <limits>

namespace Cache {

namespace {

constexpr int fetchingThreads = 2;
// How far ahead of a reader the blocks are fetched, as a share of what it has played since its
// last seek.
constexpr qint64 aheadDivisor = 16;

} // namespace

Prefetcher::Prefetcher(Layer *layer, int blockSize, int prefetchBlocks, const QUuid &fileId)
    : m_layer(layer)
    , m_blockSize(blockSize)
    , m_prefetchBlocks(prefetchBlocks)
    , m_fileId(fileId)
{
    start(QThread::InheritPriority);
    m_second = std::thread([this] { loop(); });
}

Prefetcher::~Prefetcher()
{
    requestQuit();
    wait();
    m_second.join();
    // What the threads did comes before their end is seen here.
    Thread::takeOver(this);
}

void Prefetcher::requestQuit()
{
    QMutexLocker locker(&m_mutex);
    m_quit = true;
    m_wake.wakeAll();
}

void Prefetcher::noteRead(qint64 start, qint64 end, FileVersion version)
{
    if (start < 0 || end <= start)
        return;
    QMutexLocker locker(&m_mutex);
    // Reads that start within a block of where the last one ended go on playing; anything else
    // is a seek, from which the read-ahead grows afresh.
    const bool playingOn = m_playedFrom >= 0 && version == m_version && start >= m_playedTo - m_blockSize
        && start <= m_playedTo + m_blockSize && start >= m_playedFrom;
    if (!playingOn) {
        m_playedFrom = start;
        m_claimedTo = -1;
    }
    m_playedTo = end;
    m_version = version;
    ++m_run;
    const qint64 ahead
        = qMin<qint64>(qint64(qMax(m_prefetchBlocks, 0)) * m_blockSize, (end - m_playedFrom) / aheadDivisor);
    const qint64 first = qMax<qint64>((end - 1) / m_blockSize + 1, qint64(m_claimedTo) + 1);
    const qint64 aheadEnd
        = end - 1 > std::numeric_limits<qint64>::max() - ahead ? std::numeric_limits<qint64>::max() : end - 1 + ahead;
    const qint64 last = qMin<qint64>(aheadEnd / m_blockSize, std::numeric_limits<int>::max());
    if (first > last) {
        stopLocked();
        return;
    }
    m_next = int(first);
    m_last = int(last);
    // Busy from now on, not only once a thread has woken: a reap must not take it meanwhile.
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
    m_next = -1;
    m_last = -1;
}

void Prefetcher::failed(quint64 run)
{
    QMutexLocker locker(&m_mutex);
    if (run != m_run)
        return;
    stopLocked();
    // The blocks after the failed one are asked again with the next read.
    m_claimedTo = -1;
}

bool Prefetcher::claim(int &position, FileVersion &version, quint64 &run)
{
    QMutexLocker locker(&m_mutex);
    while (!m_quit && m_next < 0) {
        if (++m_waiting == fetchingThreads)
            m_idle = true;
        m_wake.wait(&m_mutex);
        --m_waiting;
    }
    if (m_quit)
        return false;
    position = m_next;
    m_claimedTo = m_next;
    if (m_next < m_last)
        ++m_next;
    else
        stopLocked();
    version = m_version;
    run = m_run;
    return true;
}

void Prefetcher::loop()
{
    int position = -1;
    FileVersion version = 0;
    quint64 run = 0;
    // The layer gets each block from its store or from below and keeps it; a block past the end
    // of the file, or any failure, ends the run until the next read.
    while (claim(position, version, run)) {
        if (!m_layer->prefetchSection(FileSection(m_fileId, qint64(position) * m_blockSize, m_blockSize, version)))
            failed(run);
    }
}

void Prefetcher::run()
{
    loop();
    Thread::handOver(this);
}

} // namespace Cache
