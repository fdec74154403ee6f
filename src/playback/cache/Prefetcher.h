#pragma once

#include "playback/cache/FileBlock.h"

#include <QMutex>
#include <QThread>
#include <QUuid>
#include <QWaitCondition>

namespace Cache {

class Layer;

// The read-ahead thread of one file: told the block a reader is at, it pulls that block and
// the next ones (as many as it is told) into the layer it fills, then waits for the next start.
// A new start while a block is being fetched takes effect with the next block. Its control
// fields are held under its mutex for short updates only, never during a fetch.
class Prefetcher : public QThread
{
public:
    // Starts the thread at once, with nothing to do.
    Prefetcher(Layer *layer, int blockSize, int prefetchBlocks, const QUuid &fileId);
    // Tells the thread to end and waits for it: at most for the block being fetched.
    ~Prefetcher() override;

    // Reads ahead from the block, of that version of the file, counting afresh.
    void setFetchFrom(int index, FileVersion version = 0);
    bool isIdle() const;
    // Stops the current run; the thread waits for the next start.
    void pause();
    // Tells the thread to end, without waiting for it.
    void requestQuit();

    QUuid fileId() const { return m_fileId; }

protected:
    void run() override;

private:
    // Counts a block fetched; stops once the blocks after the start are all done.
    void incrementPosition();
    // Waits, marked idle, for a start or the order to end.
    void waitUntilSomethingToDo(bool &quit, int &position, FileVersion &version);
    void stopLocked();
    void loop();

    Layer *const m_layer;
    const int m_blockSize;
    const int m_prefetchBlocks;
    const QUuid m_fileId;

    mutable QMutex m_mutex;
    QWaitCondition m_wake;
    bool m_idle = false;
    bool m_quit = false;
    int m_fetchFrom = -1;
    int m_fetchedCount = -1;
    FileVersion m_version = 0;
};

} // namespace Cache
