/*
 * Turns two live sockets into frames a player can step through. A private thread reads the sockets
 * into a parser; finished frames go into a ring and a counter tells the player side how far the
 * ring is filled. The player side keeps its own read index and compares it with that counter to
 * choose an entry, catch up or work out a delay. Ring and timecode have a mutex each, and the
 * thread is joined before the data it uses is destroyed.
 */
#include "playback/inputs/SocketInput.h"
#include "LibraryLogging.h"

#include "playback/inputs/LivePreviewParser.h"
#include "util/thread/ThreadSanitizer.h"

#include <QAtomicInt>
#include <QMutex>
#include <QMutexLocker>
#include <QPointer>
#include <QTcpSocket>
#include <QThread>

#include <vector>

namespace {

constexpr int ringSize = 25;
// The longest wait between frames the input asks for, in milliseconds.
constexpr qint64 maximumLoopDelay = 1000;

class SocketInputPrivate;

// Reads one socket into the parser.
class SocketReader : public QObject
{
public:
    SocketReader(SocketInputPrivate *input, QIODevice *socket, LivePreviewParser::Stream stream);
    ~SocketReader() override;

    void onReadyRead();

private:
    SocketInputPrivate *m_input;
    // May be null; otherwise the reader deletes it, on the thread that runs the socket.
    QIODevice *m_socket;
    LivePreviewParser::Stream m_stream;
};

class SocketInputPrivate : public QThread
{
public:
    // Call this on the thread the sockets belong to, because Qt lets an object be moved away only
    // from its own thread. A parent would block the move, hence the setParent(nullptr) first.
    SocketInputPrivate(QTcpSocket *videoSocket, QTcpSocket *audioSocket)
        : ring(ringSize)
        , videoSocket(videoSocket)
        , audioSocket(audioSocket)
        , parser(audioSocket != nullptr, [this](const LivePreviewFrame &frame) { storeFrame(frame); })
    {
        for (QTcpSocket *socket : {videoSocket, audioSocket}) {
            if (socket) {
                socket->setParent(nullptr);
                socket->moveToThread(this);
            }
        }
    }

    // Runs on the reader thread. The timecode is copied out under its own mutex so that other
    // threads read the copy and leave the parser alone.
    void feed(LivePreviewParser::Stream stream, const QByteArray &chunk)
    {
        parser.feed(stream, chunk);
        QMutexLocker locker(&timecodeMutex);
        currentTimecode = parser.currentTimecode();
    }

    void storeFrame(const LivePreviewFrame &frame)
    {
        {
            QMutexLocker locker(&ringMutex);
            // With a count of N the newest frame is in slot N % 25: the first frame goes to slot
            // 1, the 25th to slot 0. The count rises after the slot is written, so a reader that
            // sees N finds frame N there.
            ring[size_t((writeCount.loadAcquire() + 1) % ringSize)] = frame;
        }
        writeCount.fetchAndAddRelease(1);
    }

    void run() override
    {
        {
            // The readers live on this stack, so their slots run on this thread and their
            // destructors delete the sockets here once exec() returns.
            SocketReader video(this, videoSocket, LivePreviewParser::Pictures);
            SocketReader audio(this, audioSocket, LivePreviewParser::Sound);
            // Bytes that arrived before the thread ran are not announced again.
            if (videoSocket && videoSocket->bytesAvailable() > 0)
                video.onReadyRead();
            if (audioSocket && audioSocket->bytesAvailable() > 0)
                audio.onReadyRead();
            exec();
        }
        videoSocket = nullptr;
        audioSocket = nullptr;
        // Qt's join is not seen by the thread checker: the destructor takes this over after wait().
        Thread::handOver(this);
    }

    int startedReadIndex() const
    {
        // The first use joins the stream at the newest frame instead of replaying the ring.
        if (readIndex < 0)
            readIndex = writeCount.loadAcquire();
        return readIndex;
    }

    std::vector<LivePreviewFrame> ring;
    QAtomicInt writeCount {0};
    mutable QMutex ringMutex;
    LivePreviewFrame lastFrame;
    mutable QMutex timecodeMutex;
    Media::Timecode currentTimecode;
    QTcpSocket *videoSocket;
    QTcpSocket *audioSocket;
    // Has neither lock nor atomic: the calls that use it must not overlap. Mutable because const
    // queries may start it.
    mutable int readIndex = -1;
    // Declared last, so it is destroyed before the ring its callback writes to.
    LivePreviewParser parser;
};

SocketReader::SocketReader(SocketInputPrivate *input, QIODevice *socket, LivePreviewParser::Stream stream)
    : m_input(input)
    , m_socket(socket)
    , m_stream(stream)
{
    if (m_socket)
        connect(m_socket, &QIODevice::readyRead, this, &SocketReader::onReadyRead);
}

SocketReader::~SocketReader()
{
    if (m_socket) {
        m_socket->close();
        // The loop has ended: nothing would run a deferred delete.
        delete m_socket;
        m_socket = nullptr;
    }
}

void SocketReader::onReadyRead()
{
    m_input->feed(m_stream, m_socket->readAll());
}

} // namespace

class SocketInput::SocketInputImpl : public SocketInputPrivate
{
public:
    using SocketInputPrivate::SocketInputPrivate;
    // Joins here and not in the base, whose members must outlive the thread.
    ~SocketInputImpl() override
    {
        quit();
        wait();
        // The parser and the ring go with this object, after what the thread did to them.
        Thread::takeOver(this);
    }
};

SocketInput::SocketInput(QTcpSocket *videoSocket, QTcpSocket *audioSocket)
    : d(new SocketInputImpl(videoSocket, audioSocket))
{
    d->start();
}

SocketInput::~SocketInput() = default;

int SocketInput::frameCount() const
{
    return 2147483647;
}

int SocketInput::pos() const
{
    const int index = d->startedReadIndex();
    QMutexLocker locker(&d->ringMutex);
    const LivePreviewFrame &entry = d->ring[size_t(index % ringSize)];
    return entry.picture.picture().isNull() ? -1 : entry.frameNumber;
}

bool SocketInput::seek(int)
{
    ++d->readIndex;
    // With 30 frames written, index 31 gives lag -1 and index 4 gives lag 26; both snap to 30.
    const int lag = d->writeCount.loadAcquire() - d->readIndex;
    if (lag < 0 || lag > ringSize)
        d->readIndex = d->writeCount.loadAcquire();
    return true;
}

Media::Frame SocketInput::getFrame()
{
    const int index = d->startedReadIndex();
    {
        QMutexLocker locker(&d->ringMutex);
        // Copied under the lock, so the reader thread may overwrite the slot while the frame is
        // built.
        d->lastFrame = d->ring[size_t(index % ringSize)];
    }
    return Media::Frame(d->lastFrame.picture.picture(), d->lastFrame.audio.audio(), Media::Data());
}

void SocketInput::refresh() { }

Media::Timecode SocketInput::get_timecode() const
{
    QMutexLocker locker(&d->timecodeMutex);
    return d->currentTimecode;
}

Media::FrameRate SocketInput::get_framerate() const
{
    return get_timecode().framerate();
}

bool SocketInput::inSync() const
{
    const int index = d->startedReadIndex();
    QMutexLocker locker(&d->ringMutex);
    return d->ring[size_t(index % ringSize)].inSync;
}

int SocketInput::loopDelay() const
{
    const int index = d->startedReadIndex();
    const int lag = d->writeCount.loadAcquire() - index;
    // Ten or more frames behind, the player does not wait at all.
    if (lag < 0 || lag >= 10)
        return 0;
    // The rate comes from the server's stream: counted wide, and never more than a second, so
    // that no stated rate can overflow the count or stall the player.
    const Media::FrameRate rate = get_framerate();
    // A rate of 25/1 gives 40 ms. A numerator below 1 also gives 40, which avoids dividing by
    // zero.
    const qint64 base = rate.numerator() < 1 ? 40 : qint64(rate.denominator()) * 1000 / rate.numerator();
    return int(qBound<qint64>(0, lag == 0 ? base : base * 10 / lag, maximumLoopDelay));
}
