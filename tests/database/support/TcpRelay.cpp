/*
 * Passes bytes between clients and a target server, and on demand cuts, refuses or mutes the
 * traffic. One worker object owns the listener and the sockets and lives in the relay's thread;
 * each client has its own upstream socket, kept in m_pairs under the client. Calls from outside
 * either set an atomic flag that the worker reads as bytes arrive, or are queued to the worker and
 * waited for. Sockets are thus touched only in the worker's thread.
 */
#include "TcpRelay.h"

#include "util/thread/ThreadSanitizer.h"

#include <QHash>
#include <QTcpServer>
#include <QTcpSocket>

#include <condition_variable>
#include <mutex>

// The MySQL protocol's command byte of executing a prepared statement.
static const char ComStmtExecute = 0x17;

class RelayWorker : public QObject
{
    Q_OBJECT
public:
    RelayWorker(const QHostAddress &target, quint16 targetPort)
        : m_target(target)
        , m_targetPort(targetPort)
    {
    }

    // The flags and counters are atomic because the test's thread uses them directly while the
    // worker is running.
    std::atomic<bool> armed {false};
    std::atomic<bool> refusing {false};
    std::atomic<bool> silent {false};
    std::atomic<int> cuts {0};
    std::atomic<int> accepted {0};
    std::atomic<qint64> clientBytes {0};

public slots:
    quint16 listen()
    {
        // Made here and not in the constructor, so that the listener belongs to the worker's
        // thread. Port 0 lets the system pick a free port, and a returned 0 means that listening
        // failed.
        m_server = new QTcpServer(this);
        connect(m_server, &QTcpServer::newConnection, this, &RelayWorker::onNewConnection);
        return m_server->listen(QHostAddress::LocalHost, 0) ? m_server->serverPort() : 0;
    }

    void closeAll()
    {
        // Walks a copy of the keys, because drop() erases from the hash.
        const QList<QTcpSocket *> clients = m_pairs.keys();
        for (QTcpSocket *client : clients)
            drop(client);
    }

    void speak()
    {
        // Runs in the worker's thread, so no server bytes can be handled between clearing the flag
        // and writing out what was held; the order of the stream is kept.
        silent = false;
        for (auto it = m_pairs.begin(); it != m_pairs.end(); ++it) {
            it.key()->write(it->held);
            it->held.clear();
        }
    }

    void stop()
    {
        closeAll();
        delete m_server;
        m_server = nullptr;
    }

private:
    struct Pair
    {
        QTcpSocket *upstream = nullptr;
        QByteArray pending; // client bytes before the server is reached
        QByteArray parsed; // client bytes not yet split into packets
        QByteArray held; // server bytes held back while silent
        bool cutOnReply = false;
    };

    void onNewConnection()
    {
        while (QTcpSocket *client = m_server->nextPendingConnection()) {
            // Counted before the refusal, so accepted() includes refused connections.
            ++accepted;
            if (refusing) {
                client->abort();
                client->deleteLater();
                continue;
            }
            auto *upstream = new QTcpSocket(this);
            m_pairs.insert(client, Pair {upstream, {}, {}, {}, false});
            // The lambdas keep the client as key and look the pair up again, since the pair may be
            // gone or have moved within the hash when the signal comes.
            connect(client, &QTcpSocket::readyRead, this, [this, client] { fromClient(client); });
            connect(client, &QTcpSocket::disconnected, this, [this, client] { drop(client); });
            connect(upstream, &QTcpSocket::connected, this, [this, client] {
                auto it = m_pairs.find(client);
                if (it == m_pairs.end())
                    return;
                it->upstream->write(it->pending);
                it->pending.clear();
            });
            connect(upstream, &QTcpSocket::readyRead, this, [this, client] { fromServer(client); });
            connect(upstream, &QTcpSocket::disconnected, this, [this, client] { drop(client); });
            upstream->connectToHost(m_target, m_targetPort);
        }
    }

    void fromClient(QTcpSocket *client)
    {
        auto it = m_pairs.find(client);
        if (it == m_pairs.end())
            return;
        const QByteArray bytes = client->readAll();
        clientBytes += bytes.size();
        // Each packet: 3 bytes of length (little-endian), 1 of sequence, then the payload; a
        // command is the first packet of its exchange (sequence 0).
        it->parsed += bytes;
        // For the header bytes 0A 00 00 00 the length is 10 and the sequence 0, so the packet
        // takes 14 bytes. With fewer at hand it waits for the next read. The pointer is taken anew
        // each round because remove() changes the buffer.
        while (it->parsed.size() >= 4) {
            const auto *p = reinterpret_cast<const unsigned char *>(it->parsed.constData());
            const int length = p[0] | (p[1] << 8) | (p[2] << 16);
            if (it->parsed.size() < 4 + length)
                break;
            // A length above 0 is required before p[4] is read, as an empty packet has no command
            // byte. The mark is set before the bytes are forwarded, so the reply cannot overtake
            // it.
            if (armed && p[3] == 0 && length > 0 && char(p[4]) == ComStmtExecute) {
                armed = false;
                it->cutOnReply = true;
            }
            it->parsed.remove(0, 4 + length);
        }
        if (it->upstream->state() == QAbstractSocket::ConnectedState)
            it->upstream->write(bytes);
        else
            it->pending += bytes;
    }

    void fromServer(QTcpSocket *client)
    {
        auto it = m_pairs.find(client);
        if (it == m_pairs.end())
            return;
        const QByteArray bytes = it->upstream->readAll();
        if (silent) {
            it->held += bytes;
            return;
        }
        // Bytes from the server after the execute was forwarded mean that it has answered, so the
        // statement has run by the time the connection is cut.
        if (it->cutOnReply) {
            ++cuts;
            drop(client);
            return;
        }
        client->write(bytes);
    }

    void drop(QTcpSocket *client)
    {
        auto it = m_pairs.find(client);
        if (it == m_pairs.end())
            return;
        QTcpSocket *upstream = it->upstream;
        // The pair is erased and the signals are disconnected before abort(), which would
        // otherwise emit disconnected and enter this method again. Deletion is put off because a
        // signal of one of these sockets may be what led here.
        m_pairs.erase(it);
        client->disconnect(this);
        upstream->disconnect(this);
        client->abort();
        upstream->abort();
        client->deleteLater();
        upstream->deleteLater();
    }

    QHostAddress m_target;
    quint16 m_targetPort;
    QTcpServer *m_server = nullptr;
    QHash<QTcpSocket *, Pair> m_pairs;
};

namespace {

// Runs the call in the worker's thread and waits for it, on a standard lock that the thread
// checker sees (Qt's blocking call waits in its own library, and reads the caller's arguments
// after the call has returned).
template<typename Call>
void inWorker(QObject *worker, Call call)
{
    std::mutex mutex;
    std::condition_variable condition;
    bool done = false;
    QMetaObject::invokeMethod(worker, Thread::queued([&] {
        call();
        // Notifying under the lock keeps the waiting caller from returning and destroying the
        // condition while it is still in use. Calling inWorker() from the worker's own thread
        // would wait forever.
        std::lock_guard<std::mutex> lock(mutex);
        done = true;
        condition.notify_all();
    }),
        Qt::QueuedConnection);
    std::unique_lock<std::mutex> lock(mutex);
    condition.wait(lock, [&done] { return done; });
}

} // namespace

TcpRelay::TcpRelay(const QHostAddress &target, quint16 targetPort)
    : m_worker(new RelayWorker(target, targetPort))
{
    m_worker->moveToThread(&m_thread);
    m_thread.start();
    inWorker(m_worker, [this] { m_port = m_worker->listen(); });
}

TcpRelay::~TcpRelay()
{
    // The listener and sockets must be closed in the thread they live in, so this comes before its
    // event loop is told to quit.
    inWorker(m_worker, [this] { m_worker->stop(); });
    m_thread.quit();
    m_thread.wait();
    // The thread has ended: the worker can go from here.
    delete m_worker;
}

void TcpRelay::cutAfterNextExecute()
{
    m_worker->armed = true;
}

void TcpRelay::closeAll()
{
    inWorker(m_worker, [this] { m_worker->closeAll(); });
}

void TcpRelay::setRefusing(bool refusing)
{
    m_worker->refusing = refusing;
}

void TcpRelay::setSilent(bool silent)
{
    // Silence needs just the flag. Ending it also has to write out the held bytes, which is work
    // for the worker's thread.
    if (silent)
        m_worker->silent = true;
    else
        inWorker(m_worker, [this] { m_worker->speak(); });
}

int TcpRelay::cuts() const
{
    return m_worker->cuts;
}

qint64 TcpRelay::clientBytes() const
{
    return m_worker->clientBytes;
}

int TcpRelay::accepted() const
{
    return m_worker->accepted;
}

#include "TcpRelay.moc"
