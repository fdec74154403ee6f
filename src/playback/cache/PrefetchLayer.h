#pragma once

#include "playback/cache/Layer.h"

#include <QList>
#include <QMap>
#include <QMutex>

namespace Cache {

class Prefetcher;

// The top layer of the proxy caches: it holds nothing and passes every request down, and each
// request moves the read-ahead thread of its file to the block being read, so that the thread
// pulls the next blocks into the layer below while the reader works. One thread per file; idle
// threads end when another file's thread is made, the others with the layer.
class PrefetchLayer : public Layer
{
public:
    PrefetchLayer(int blockSize, int prefetchBlocks);
    // Stops every read-ahead thread and waits for them.
    ~PrefetchLayer() override;

    qint64 internalFileSize(const QUuid &fileId) override;
    // Moves the file's read-ahead thread to the block; always a miss.
    QByteArray internalGetBlock(const FileBlock &block) override;
    void insertBlock(const FileBlock &block, const QByteArray &bytes) override;

    int prefetchBlocks() const { return m_prefetchBlocks; }
    // The files that have a read-ahead thread now.
    QList<QUuid> prefetchedFiles() const;
    // Whether the file's read-ahead thread waits for work (true when it has none).
    bool isIdle(const QUuid &fileId) const;

private:
    // With m_prefetchersMutex held.
    Prefetcher *findOrCreatePrefetcherForFile(const QUuid &fileId);
    void reapIdlePrefetchers();

    const int m_prefetchBlocks;
    mutable QMutex m_prefetchersMutex;
    QMap<QUuid, Prefetcher *> m_prefetchers;
};

} // namespace Cache
