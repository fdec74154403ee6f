/*
 * Sends an endless stream of identical signal frames to each client that connects, to see how the
 * client copes with more than it can take. The server prepares a batch of frames once, and a core
 * object run by StandInThread listens and makes one connection object per client. That object
 * answers the opening handshake, waits for the first request header and then keeps its socket's
 * write buffer topped up. All connections add to one set of counters, which the test reads through
 * the server.
 */
#include "FloodingRpcServer.h"

#include "../StandInThread.h"
#include "TestRpcServer.h"

#include <QHostAddress>
#include <QPointer>
#include <QTcpServer>
#include <QTcpSocket>
#include <QtEndian>

#include <atomic>

namespace TestRpc {

namespace {

// Written ahead of what the client has taken; more goes out as the socket drains.
const qint64 aheadBytes = 256 * 1024;

// Atomic because the connections write them while a test may read them from another thread. They
// are totals over all connections, and nothing sets them back.
struct Counters
{
    std::atomic<qint64> bytes {0};
    std::atomic<qint64> packets {0};
    std::atomic<bool> closed {false};
};

class FloodConnection : public QObject
{
public:
    FloodConnection(QTcpSocket *socket, const QByteArray &frames, qint64 payloadBytes, int packets, Counters *counters)
        : m_socket(socket)
        , m_frames(frames)
        , m_payloadBytes(payloadBytes)
        , m_packets(packets)
        , m_counters(counters)
    {
        // Makes the socket a child, so that deleteLater on the connection also removes the socket.
        socket->setParent(this);
        connect(socket, &QTcpSocket::readyRead, this, [this] { readMore(); });
        connect(socket, &QTcpSocket::bytesWritten, this, [this] { flood(); });
        connect(socket, &QTcpSocket::disconnected, this, [this] {
            // A client that leaves before its flood has begun does not count as a close.
            if (m_flooding)
                m_counters->closed = true;
            deleteLater();
        });
    }

private:
    void readMore()
    {
        // Collects the input, since TCP may deliver a header in pieces or several messages at
        // once.
        m_in += m_socket->readAll();
        if (!m_answered) {
            if (m_in.size() < 4)
                return;
            // The handshake is a four-byte big-endian length followed by that many bytes of name.
            // With length 5, nothing is answered until 9 bytes are there.
            const qint32 nameLength = qFromBigEndian<qint32>(m_in.constData());
            if (nameLength < 0 || m_in.size() < 4 + nameLength)
                return;
            // Removes only the handshake; request bytes that came in the same read stay and can
            // start the flood at once.
            m_in.remove(0, 4 + nameLength);
            m_answered = true;
            m_socket->write(QByteArray(1, '\0'));
        }
        // Any whole request header starts the flood; requests are never answered.
        if (!m_flooding && m_in.size() >= 8) {
            // Set before the call, because flood returns immediately while it is false.
            m_flooding = true;
            flood();
        }
    }

    void flood()
    {
        // The check also keeps the loop below finite: on a closed socket writes fail, the buffer
        // would not grow and the loop would not end.
        if (!m_flooding || m_socket->state() != QAbstractSocket::ConnectedState)
            return;
        // Stops at the first batch that reaches the limit, so the buffer can exceed it by almost a
        // batch. With batches of 16300 bytes an empty buffer takes 17, or 277100 bytes;
        // bytesWritten calls this again as they drain.
        while (m_socket->bytesToWrite() < aheadBytes) {
            m_socket->write(m_frames);
            // Counted when queued, not when the client has read it, and without the frame headers.
            m_counters->bytes += m_payloadBytes;
            m_counters->packets += m_packets;
        }
    }

    QTcpSocket *m_socket;
    const QByteArray m_frames;
    const qint64 m_payloadBytes;
    const int m_packets;
    Counters *m_counters;
    QByteArray m_in;
    bool m_answered = false;
    bool m_flooding = false;
};

} // namespace

class FloodingCore : public QObject
{
public:
    FloodingCore(const QByteArray &frames, qint64 payloadBytes, int packets, Counters *counters)
        : m_frames(frames)
        , m_payloadBytes(payloadBytes)
        , m_packets(packets)
        , m_counters(counters)
    {
        connect(&m_listener, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket *socket = m_listener.nextPendingConnection()) {
                auto *connection = new FloodConnection(socket, m_frames, m_payloadBytes, m_packets, m_counters);
                connection->setParent(this);
            }
        });
    }

    // Listens on the local host only. Port 0 lets the system choose a free port, which port() then
    // reports.
    bool listen(quint16 port)
    {
        if (!m_listener.listen(QHostAddress(QHostAddress::LocalHost), port)) {
            m_error = m_listener.errorString();
            return false;
        }
        return true;
    }
    quint16 port() const { return m_listener.serverPort(); }
    QString error() const { return m_error; }

private:
    QTcpServer m_listener;
    const QByteArray m_frames;
    const qint64 m_payloadBytes;
    const int m_packets;
    Counters *m_counters;
    QString m_error;
};

class FloodingServerPrivate
{
public:
    QByteArray frames;
    qint64 payloadBytes = 0;
    int packets = 0;
    // Declared before thread, so it is destroyed after it; the core holds a plain pointer to these
    // counters.
    Counters counters;
    std::unique_ptr<StandInThread<FloodingCore>> thread;
    quint16 port = 0;
    QString error;
};

FloodingServer::FloodingServer(qint32 signalIndex, int fillerBytes)
    : d(std::make_unique<FloodingServerPrivate>())
{
    const QByteArray payload = encode(signalIndex) + QByteArray(qMax(0, fillerBytes), 'f');
    d->payloadBytes = payload.size();
    // Many frames to one write, so the flood is not held back by the calls that make it.
    const QByteArray one = frame(0, payload);
    // Fills about 16 KB per write: a frame of 100 bytes is repeated 163 times, and one larger than
    // 16384 bytes gives 0, which is raised to 1.
    d->packets = int(qMax<qint64>(1, 16384 / one.size()));
    for (int i = 0; i < d->packets; ++i)
        d->frames += one;
    // Until here the value was one payload; now it covers the batch, matching what a single write
    // adds to the counters.
    d->payloadBytes *= d->packets;
}

FloodingServer::~FloodingServer()
{
    stop();
}

// The values are copied to locals so that the lambda captures them and not this. The counters go
// in by pointer and must outlive the core.
bool FloodingServer::start()
{
    const QByteArray frames = d->frames;
    const qint64 bytes = d->payloadBytes;
    const int packets = d->packets;
    Counters *counters = &d->counters;
    return StandInThread<FloodingCore>::start(
        d->thread, [=] { return std::make_unique<FloodingCore>(frames, bytes, packets, counters); }, d->port, d->error);
}

void FloodingServer::stop()
{
    StandInThread<FloodingCore>::stop(d->thread);
}

QString FloodingServer::errorString() const
{
    return d->error;
}

quint16 FloodingServer::port() const
{
    return d->port;
}

qint64 FloodingServer::bytesSent() const
{
    return d->counters.bytes;
}

qint64 FloodingServer::packetsSent() const
{
    return d->counters.packets;
}

// Stays true after the first close during a flood, even if other clients are still connected.
bool FloodingServer::sawClose() const
{
    return d->counters.closed;
}

} // namespace TestRpc
