#pragma once

#include "playback/cache/Layer.h"

#include <QList>
#include <QMap>
#include <QMutex>

namespace Cache {

class Prefetcher;

// The top layer of the proxy caches: it holds nothing and passes every request down, and each
// request tells the read-ahead of its file what is being read, so that it pulls the next blocks
// into the layer below while the reader works, as far ahead as the reader has played since its
// last seek, up to prefetchBlocks. One read-ahead per file; idle ones end when another file's
// is made, the others with the layer.
class PrefetchLayer : public Layer
{
public:
    PrefetchLayer(int blockSize, int prefetchBlocks);
    // Stops every read-ahead thread and waits for them.
    ~PrefetchLayer() override;

    qint64 internalFileSize(const QUuid &fileId) override;
    // Always a miss.
    QByteArray internalGetBlock(const FileBlock &block) override;
    void insertBlock(const FileBlock &block, const QByteArray &bytes) override;
    // Tells the file's read-ahead of the read.
    void sectionRequested(const FileSection &section) override;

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
