#pragma once

#include "playback/cache/FileBlock.h"

#include <QMutex>
#include <QThread>
#include <QUuid>
#include <QWaitCondition>

#include <thread>

namespace Cache {

class Layer;

// The read-ahead of one file: told each read of a reader, it pulls the blocks after it into the
// layer it fills, as far ahead as the reader has played since its last seek (a sixteenth of
// that, up to the blocks it is told), then waits for the next read. A seek reads ahead little,
// so that the blocks of a stretch soon left again are not fetched for nothing; a run of reads
// grows it. Two threads fetch, so that one block's transfer overlaps the other's storing. Its
// control fields are held under its mutex for short updates only, never during a fetch.
class Prefetcher : public QThread
{
public:
    // Starts the threads at once, with nothing to do.
    Prefetcher(Layer *layer, int blockSize, int prefetchBlocks, const QUuid &fileId);
    // Tells the threads to end and waits for them: at most for the blocks being fetched.
    ~Prefetcher() override;

    // A reader read bytes start to end (exclusive) of that version of the file: reads ahead
    // after them.
    void noteRead(qint64 start, qint64 end, FileVersion version = 0);
    bool isIdle() const;
    // Stops the current run; the threads wait for the next read.
    void pause();
    // Tells the threads to end, without waiting for them.
    void requestQuit();

    QUuid fileId() const { return m_fileId; }

protected:
    void run() override;

private:
    // Takes the next block of the run, waiting, marked idle once every thread waits, for one
    // or for the order to end; false on that order.
    bool claim(int &position, FileVersion &version, quint64 &run);
    // Ends the run a failed block belongs to (a later one goes on).
    void failed(quint64 run);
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
    int m_waiting = 0; // threads waiting for a block to fetch
    int m_next = -1; // the next block to fetch; -1 for none
    int m_last = -1; // the last block of the run
    int m_claimedTo = -1; // the last block taken since the last seek; -1 for none
    quint64 m_run = 0; // told apart the runs, so that a failure ends only its own
    FileVersion m_version = 0;
    qint64 m_playedFrom = -1; // where the reads since the last seek began; -1 before any
    qint64 m_playedTo = -1; // where the last read ended
    std::thread m_second;
};

} // namespace Cache
