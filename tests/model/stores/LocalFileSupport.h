#pragma once

// What the folder and card store tests share: a scan stand-in that makes every local clip valid,
// and a writer thread that grows a file one chunk at a time when asked.

#include "media/encodings/VideoEncoding.h"
#include "media/streams/ContainerPos.h"
#include "media/streams/FileDataResult.h"
#include "media/streams/IMetadataProvider.h"
#include "media/streams/VideoStreamInfo.h"
#include "util/thread/ThreadSanitizer.h"

#include <QFile>
#include <QSemaphore>
#include <QThread>

#include <atomic>

namespace StoreTest {

// Every scanned file is a 100-frame video at 25 fps.
class VideoProvider : public Media::IMetadataProvider
{
public:
    Media::FileDataResult scan(const Media::ClipFiles &files, ScanMode mode) const override
    {
        Media::FileDataResult result;
        result.frameRate = Media::FrameRate(Media::FrameRate::Rate25);
        result.frameCount = 100;
        result.videoTracks << Media::VideoStreamInfo(
            Media::ContainerPos(files.primary(), 0), Media::VideoEncoding::dv25PalPro());
        return result;
    }
};

// Appends one chunk each time grow() is called and returns once it is written, so that a file's
// size differs at every check until the writer is done.
class Writer : public QThread
{
public:
    Writer(const QString &path, int chunks)
        : m_path(path)
        , m_chunks(chunks)
    {
    }

    ~Writer() override
    {
        // A test that failed early lets the writer finish its chunks.
        while (isRunning() && grow()) { }
        wait();
        Thread::takeOver(this);
    }

    // Called in the GUI thread; false once every chunk is written.
    bool grow()
    {
        if (m_written.load() >= m_chunks)
            return false;
        m_ask.release();
        m_done.acquire();
        return true;
    }
    int written() const { return m_written.load(); }
    static constexpr int ChunkSize = 4096;

protected:
    void run() override
    {
        writeChunks();
        // Qt's join is not seen by the thread checker: the destructor takes this over after wait().
        Thread::handOver(this);
    }

private:
    void writeChunks()
    {
        QFile file(m_path);
        const bool open = file.open(QIODevice::Append);
        while (m_written.load() < m_chunks) {
            m_ask.acquire();
            if (open) {
                file.write(QByteArray(ChunkSize, 'x'));
                file.flush();
            }
            ++m_written;
            m_done.release();
        }
    }

    QString m_path;
    int m_chunks;
    std::atomic<int> m_written {0};
    QSemaphore m_ask;
    QSemaphore m_done;
};

} // namespace StoreTest
