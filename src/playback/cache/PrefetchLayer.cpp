/*
 * Keeps one Prefetcher per file id and turns each usable section request into a byte range for it;
 * the block lookup itself answers with nothing. The map is used under m_prefetchersMutex
 * throughout, and prefetchers are also deleted under it, so a pointer taken from the map stays
 * good while the lock is held.
 */
#include "playback/cache/PrefetchLayer.h"

#include "playback/cache/Prefetcher.h"

#include <limits>

namespace Cache {

PrefetchLayer::PrefetchLayer(int blockSize, int prefetchBlocks)
    : Layer(blockSize)
    , m_prefetchBlocks(prefetchBlocks)
{
}

PrefetchLayer::~PrefetchLayer()
{
    QMutexLocker locker(&m_prefetchersMutex);
    // All told first, so that threads busy with a block end together rather than one by one.
    for (Prefetcher *prefetcher : qAsConst(m_prefetchers))
        prefetcher->requestQuit();
    // Each delete joins that prefetcher's two threads. They may still be fetching through the
    // layer below, so that layer must outlive this loop.
    qDeleteAll(m_prefetchers);
    m_prefetchers.clear();
}

qint64 PrefetchLayer::internalFileSize(const QUuid &)
{
    return -1;
}

void PrefetchLayer::insertBlock(const FileBlock &, const QByteArray &) { }

QByteArray PrefetchLayer::internalGetBlock(const FileBlock &)
{
    return QByteArray();
}

void PrefetchLayer::sectionRequested(const FileSection &section)
{
    // Turned away before a prefetcher is made, since making one starts two threads.
    if (!lowerLayer() || section.size() <= 0 || section.start() < 0)
        return;
    // Both under the lock, so that a reap in another thread cannot end the read-ahead in between.
    QMutexLocker locker(&m_prefetchersMutex);
    // Capped rather than overflowing: start 100 with the largest qint64 as size gives the largest
    // qint64 as end.
    const qint64 end = section.size() > std::numeric_limits<qint64>::max() - section.start()
        ? std::numeric_limits<qint64>::max()
        : section.start() + section.size();
    findOrCreatePrefetcherForFile(section.fileId())->noteRead(section.start(), end, section.version());
}

Prefetcher *PrefetchLayer::findOrCreatePrefetcherForFile(const QUuid &fileId)
{
    if (Prefetcher *existing = m_prefetchers.value(fileId))
        return existing;
    // Idle ones go only when a file without a prefetcher is asked for, so repeated reads of one
    // file keep its threads.
    reapIdlePrefetchers();
    auto *prefetcher = new Prefetcher(lowerLayer(), blockSize(), m_prefetchBlocks, fileId);
    m_prefetchers.insert(fileId, prefetcher);
    return prefetcher;
}

void PrefetchLayer::reapIdlePrefetchers()
{
    for (auto it = m_prefetchers.begin(); it != m_prefetchers.end();) {
        if (it.value()->isIdle()) {
            delete it.value(); // idle: the join is immediate
            it = m_prefetchers.erase(it);
        } else {
            ++it;
        }
    }
}

QList<QUuid> PrefetchLayer::prefetchedFiles() const
{
    QMutexLocker locker(&m_prefetchersMutex);
    return m_prefetchers.keys();
}

bool PrefetchLayer::isIdle(const QUuid &fileId) const
{
    QMutexLocker locker(&m_prefetchersMutex);
    const Prefetcher *prefetcher = m_prefetchers.value(fileId);
    return !prefetcher || prefetcher->isIdle();
}

} // namespace Cache
