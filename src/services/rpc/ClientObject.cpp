#include "services/rpc/ClientObject.h"

#include "services/rpc/ConnectionSettings.h"
#include "services/rpc/Exception.h"
#include "services/rpc/FrameReader.h"
#include "services/rpc/PacketIds.h"

#include "LibraryLogging.h"

#include <QElapsedTimer>
#include <QHash>
#include <QHostAddress>
#include <QMutex>
#include <QPointer>
#include <QSet>
#include <QTcpSocket>
#include <QTimer>
#include <QtEndian>

#include <atomic>
#include <utility>

extern "C" {
bool QRPC_DEBUG_CLIENT_PING = false;
bool QRPC_DEBUG_CLIENT_INSTANCE_COUNT = false;
bool QRPC_DEBUG_CLIENT_LOGGING = false;
}

namespace QRPC {

namespace {

std::atomic<int> liveInstances {0};

// Connecting and the handshake's answer without a time-out, and each slice of an unlimited wait.
const int defaultWaitMs = 30000;
// Small requests are waited for until they left; larger ones are only flushed.
const int smallPayloadSize = 1480;
const int smallWriteWaitMs = 200;

// The id, then the payload as the data stream writes a byte array: its length (0xFFFFFFFF for a
// null one) and its bytes.
QByteArray frameOf(qint32 id, const QByteArray &payload)
{
    QByteArray frame(8 + payload.size(), Qt::Uninitialized);
    qToBigEndian<qint32>(id, frame.data());
    qToBigEndian<quint32>(payload.isNull() ? 0xFFFFFFFFu : quint32(payload.size()), frame.data() + 4);
    if (!payload.isEmpty())
        memcpy(frame.data() + 8, payload.constData(), size_t(payload.size()));
    return frame;
}

const QByteArray &pingPayload()
{
    static const QByteArray payload = Wire::request(0);
    return payload;
}

} // namespace

class ClientObjectPrivate
{
public:
    // Forgets the bytes, replies and signals of the connection, so that nothing of it reaches
    // the next one; a signal dispatch under way stops.
    void resetExchange(ClientObject *owner)
    {
        if (!asyncCalls.isEmpty())
            owner->failAsyncCalls();
        reader.clear();
        replies.clear();
        expected.clear();
        QMutexLocker locker(&queueLock);
        signalQueue.clear();
        queuedBytes = 0;
        ++generation;
    }

    // Why the connection was dropped on this side, for the waiters' error; empty for a loss
    // the socket reports. Kept until the next connection: a slot of the socket's state signal
    // may disconnect before the waiting call sees the loss.
    QString lostConnectionText() const
    {
        return QStringLiteral("waitForResponse: ")
            + (lossReason.isEmpty() ? QStringLiteral("lost connection to the server") : lossReason);
    }

    QPointer<QTcpSocket> socket;
    FrameReader reader;
    // Replies that came and were not yet taken, by packet id.
    QHash<int, QByteArray> replies;
    // Packets sent on this connection whose waiter has not yet had its reply or given up; a
    // reply for any other id is dropped.
    QSet<int> expected;
    QList<QByteArray> signalQueue;
    qint64 queuedBytes = 0;
    qint64 byteLimit = defaultSignalQueueBytes;
    int packetLimit = defaultSignalQueuePackets;
    qint64 peakBytes = 0;
    int peakPackets = 0;
    QString lossReason;
    bool dispatchScheduled = false;
    quint64 generation = 0;
    int timeout = 0;
    QMutex queueLock;
    QTimer pingTimer;
    QTimer keepAliveTimer;
    QMetaObject::Connection pingLink;
    QMetaObject::Connection keepAliveLink;
    QMetaObject::Connection pingClientLink;

    // Calls waiting without blocking, by packet id.
    QHash<int, ClientObject::RawDone> asyncCalls;
    bool pingInFlight = false;
    // The connection being made without waiting.
    bool connecting = false;
    quint64 connectAttempt = 0;
    Done<void> connectDone;
    QMetaObject::Connection connectedLink;
    QMetaObject::Connection handshakeLink;
    QMetaObject::Connection connectErrorLink;
    QTimer *connectTimer = nullptr;
};

ClientObject::ClientObject(QObject *parent)
    : QObject(parent)
    , d(new ClientObjectPrivate)
{
    const int count = ++liveInstances;
    if (QRPC_DEBUG_CLIENT_INSTANCE_COUNT)
        qCDebug(lcLibrary()) << "QRPC::ClientObject::CTOR@[" << this << "]" << count;
}

ClientObject::~ClientObject()
{
    d->connectDone = nullptr;
    d->asyncCalls.clear();
    if (d->socket)
        QObject::disconnect(d->socket, nullptr, this, nullptr);
    delete d;
    const int count = --liveInstances;
    if (QRPC_DEBUG_CLIENT_INSTANCE_COUNT)
        qCDebug(lcLibrary()) << "QRPC::ClientObject::DTOR@[" << this << "]" << count;
}

void ClientObject::enableKeepAlive(int pingInterval, int keepAliveTimeout)
{
    d->pingTimer.setInterval(pingInterval);
    d->keepAliveTimer.setInterval(keepAliveTimeout);
    // A timer of interval 0 would fire at every turn of the event loop.
    if (pingInterval > 0)
        d->pingTimer.start();
    if (keepAliveTimeout > 0)
        d->keepAliveTimer.start();
}

void ClientObject::connectToServer(const QHostAddress &address, unsigned short port, Thread::CallSite site)
{
    connectToServer(address.toString(), port, site);
}

void ClientObject::connectToServer(const QString &host, unsigned short port, Thread::CallSite site)
{
    const Thread::BlockingCall blocking("RPC connect", site, [this] { return serverObjectName(); });
    QTcpSocket *socket = d->socket;
    if (socket && socket->state() == QAbstractSocket::ConnectedState)
        throw AlreadyConnectedException(QStringLiteral("Already connected to the server"));

    d->resetExchange(this);
    d->lossReason.clear();
    if (socket) {
        QObject::disconnect(socket, &QIODevice::readyRead, nullptr, nullptr);
        if (socket->state() != QAbstractSocket::UnconnectedState)
            socket->abort();
    } else {
        socket = new QTcpSocket(this);
        d->socket = socket;
        connect(socket, &QAbstractSocket::stateChanged, this, &ClientObject::stateChanged);
        connect(socket, &QAbstractSocket::errorOccurred, this, &ClientObject::error);
        watchForLoss(socket);
    }

    const int waitMs = d->timeout != 0 ? d->timeout : defaultWaitMs;
    socket->connectToHost(host, port, QIODevice::ReadWrite, QAbstractSocket::AnyIPProtocol);
    if (!socket->waitForConnected(waitMs)) {
        const QString text = socket->errorString();
        d->socket = nullptr;
        socket->abort();
        QObject::disconnect(socket, nullptr, this, nullptr);
        socket->deleteLater();
        throw ConnectFailedException(text);
    }

    const QByteArray name = serverObjectName().toUtf8();
    QByteArray count(4, '\0');
    qToBigEndian<qint32>(name.size(), count.data());
    socket->write(count);
    socket->write(name);
    if (socket->bytesToWrite() > 0 && !socket->waitForBytesWritten(smallWriteWaitMs))
        throw FailedWriteException(QStringLiteral("failed to write handshake"));
    if (socket->bytesAvailable() < 1 && !socket->waitForReadyRead(waitMs))
        throw ConnectFailedException(QStringLiteral("Handshake timed out"));
    if (socket->bytesAvailable() < 1)
        throw ConnectFailedException(QStringLiteral("Handshake failed"));
    char answer = 0;
    if (socket->read(&answer, 1) != 1)
        throw ConnectFailedException(QStringLiteral("Unknown handshake error"));
    switch (answer) {
    case 0:
        break;
    case 1:
        throw ConnectFailedException(QStringLiteral("Failed to instantiate server object"));
    case 2:
        throw ConnectFailedException(QStringLiteral("Failed to get server object name"));
    default:
        throw ConnectFailedException(QStringLiteral("Unknown handshake error"));
    }

    // A slot of the state signals may have disconnected meanwhile.
    if (d->socket != socket)
        throw ConnectFailedException(QStringLiteral("Handshake failed"));
    connect(socket, &QIODevice::readyRead, this, &ClientObject::dataReady);
    linkKeepAlive();
    // Frames that came with the answer raise no further notification.
    if (socket->bytesAvailable() > 0)
        dataReady();
    if (d->socket != socket || socket->state() != QAbstractSocket::ConnectedState)
        throw ConnectFailedException(handshakeLossText());
}

void ClientObject::disconnectFromServer()
{
    if (d->connecting)
        finishAsyncConnect(
            std::make_exception_ptr(ConnectFailedException(QStringLiteral("Disconnected while connecting"))));
    d->pingTimer.stop();
    d->keepAliveTimer.stop();
    unlinkKeepAlive();
    d->resetExchange(this);
    QTcpSocket *socket = d->socket;
    if (!socket)
        return;
    d->socket = nullptr;
    QObject::disconnect(socket, &QIODevice::readyRead, this, nullptr);
    // What was handed to the connection (a last request sent without waiting) goes out first,
    // as far as it can without blocking.
    if (socket->state() == QAbstractSocket::ConnectedState)
        socket->flush();
    socket->disconnectFromHost();
    if (socket->state() != QAbstractSocket::UnconnectedState)
        socket->abort();
    QObject::disconnect(socket, nullptr, this, nullptr);
    // This may run inside one of the socket's own signals: it goes when control is back in the
    // event loop, or with this object.
    socket->deleteLater();
}

QAbstractSocket::SocketState ClientObject::socketState() const
{
    return d->socket ? d->socket->state() : QAbstractSocket::UnconnectedState;
}

int ClientObject::sendPacket(const QByteArray &payload, Thread::CallSite site) const
{
    const Thread::BlockingCall blocking("RPC send", site, [this] { return serverObjectName(); });
    QTcpSocket *socket = d->socket;
    if (!socket || socket->state() != QAbstractSocket::ConnectedState)
        throw NotConnectedException(QStringLiteral("Not connected to the server"));
    const qint32 id = nextPacketId();
    d->expected.insert(id);
    socket->write(frameOf(id, payload));
    if (payload.size() < smallPayloadSize && socket->bytesToWrite() > 0
        && !socket->waitForBytesWritten(smallWriteWaitMs)) {
        d->expected.remove(id);
        throw FailedWriteException(QStringLiteral("sendPacket: failed to write data of size %1").arg(payload.size()));
    }
    // The wait above may have seen the connection go.
    if (d->socket == socket && socket->bytesToWrite() > 0 && !socket->flush()) {
        d->expected.remove(id);
        throw FailedWriteException(QStringLiteral("sendPacket: failed to flush data"));
    }
    return id;
}

QByteArray ClientObject::waitForResponse(int packetId, Thread::CallSite site) const
{
    const Thread::BlockingCall blocking("RPC reply", site, [this] { return serverObjectName(); });
    QElapsedTimer clock;
    clock.start();
    for (;;) {
        const_cast<ClientObject *>(this)->dataReady();
        const auto found = d->replies.find(packetId);
        if (found != d->replies.end()) {
            const QByteArray payload = found.value();
            d->replies.erase(found);
            return payload;
        }
        const int limit = d->timeout;
        if (limit != 0 && clock.elapsed() > limit) {
            d->expected.remove(packetId);
            throw TimeoutException(
                QStringLiteral("waitForResponse: timed out waiting for packet %1 (%2)").arg(packetId).arg(limit));
        }
        // The socket may be gone: a slot of its signals may have disconnected meanwhile.
        QTcpSocket *socket = d->socket;
        if (!socket || socket->state() != QAbstractSocket::ConnectedState) {
            d->expected.remove(packetId);
            throw LostConnectionException(d->lostConnectionText());
        }
        const qint64 left = limit != 0 ? qMax<qint64>(1, limit - clock.elapsed()) : defaultWaitMs;
        socket->waitForReadyRead(int(left));
    }
}

void ClientObject::setTimeout(int milliseconds)
{
    d->timeout = milliseconds;
}

int ClientObject::timeout() const
{
    return d->timeout;
}

void ClientObject::setSignalQueueLimit(qint64 bytes, int packets)
{
    QMutexLocker locker(&d->queueLock);
    d->byteLimit = qMax<qint64>(1, bytes);
    d->packetLimit = qMax(1, packets);
}

qint64 ClientObject::signalQueueByteLimit() const
{
    QMutexLocker locker(&d->queueLock);
    return d->byteLimit;
}

int ClientObject::signalQueuePacketLimit() const
{
    QMutexLocker locker(&d->queueLock);
    return d->packetLimit;
}

qint64 ClientObject::queuedSignalBytes() const
{
    QMutexLocker locker(&d->queueLock);
    return d->queuedBytes;
}

int ClientObject::queuedSignalPackets() const
{
    QMutexLocker locker(&d->queueLock);
    return d->signalQueue.size();
}

qint64 ClientObject::peakQueuedSignalBytes() const
{
    QMutexLocker locker(&d->queueLock);
    return d->peakBytes;
}

int ClientObject::peakQueuedSignalPackets() const
{
    QMutexLocker locker(&d->queueLock);
    return d->peakPackets;
}

bool ClientObject::loggingEnabled() const
{
    return QRPC_DEBUG_CLIENT_LOGGING;
}

void ClientObject::pingServer() const { }

void ClientObject::raise(const QString &typeName, const QString &message) const
{
    raiseNamed(typeName, message);
}

QByteArray ClientObject::exchange(const char *method, const QByteArray &request) const
{
    if (loggingEnabled())
        qCDebug(lcLibrary()).noquote()
            << QStringLiteral("[QRPC-CLIENT] %1::%2").arg(serverObjectName(), QLatin1String(method));
    return waitForResponse(sendPacket(request));
}

QByteArray ClientObject::checkedExchange(const char *method, const QByteArray &request) const
{
    const Thread::BlockingCall blocking("RPC call", Thread::CallSite::unnamed(),
        [this, method] { return QStringLiteral("%1::%2").arg(serverObjectName(), QLatin1String(method)); });
    return exchange(method, request);
}

void ClientObject::readStatus(QDataStream &stream, const char *method) const
{
    qint16 status = 0;
    stream >> status;
    checkRead(stream, method);
    if (status != 1)
        return;
    QString typeName;
    QString message;
    stream >> typeName >> message;
    checkRead(stream, method);
    raise(typeName, message);
}

void ClientObject::checkRead(const QDataStream &stream, const char *method) const
{
    if (stream.status() != QDataStream::Ok)
        throwMalformed(method);
}

void ClientObject::throwMalformed(const char *method) const
{
    throw MalformedReplyException(
        QStringLiteral("%1::%2: the reply is cut short or malformed").arg(serverObjectName(), QLatin1String(method)));
}

ClientObject::SignalReader::SignalReader(const ClientObject &client, const QByteArray &payload)
    : m_client(client)
    , m_stream(payload)
{
    Wire::prepare(m_stream);
    m_stream >> m_index;
    if (m_stream.status() != QDataStream::Ok) {
        m_index = -1;
        qCWarning(lcLibrary()).noquote()
            << QStringLiteral("%1: signal packet without a signal index dropped").arg(client.serverObjectName());
    }
}

void ClientObject::SignalReader::trace(const char *signal) const
{
    if (m_client.loggingEnabled())
        qCDebug(lcLibrary()).noquote()
            << QStringLiteral("[QRPC-CLIENT] [SIGNAL] %1::%2").arg(m_client.serverObjectName(), QLatin1String(signal));
}

bool ClientObject::SignalReader::checked(const char *signal) const
{
    if (m_stream.status() == QDataStream::Ok)
        return true;
    qCWarning(lcLibrary()).noquote() << QStringLiteral("%1::%2: signal packet cut short or malformed; dropped")
                                            .arg(m_client.serverObjectName(), QLatin1String(signal));
    return false;
}

void ClientObject::slotHandleSignalPacket()
{
    QList<QByteArray> taken;
    {
        QMutexLocker locker(&d->queueLock);
        taken.swap(d->signalQueue);
        d->queuedBytes = 0;
        d->dispatchScheduled = false;
    }
    const quint64 generation = d->generation;
    QPointer<ClientObject> guard(this);
    for (const QByteArray &payload : qAsConst(taken)) {
        doSignalFromServer(payload);
        // A slot may have deleted this object, or closed or replaced the connection whose
        // signals these are.
        if (!guard || d->generation != generation)
            return;
    }
}

void ClientObject::dataReady()
{
    QTcpSocket *socket = d->socket;
    if (!socket || socket->bytesAvailable() <= 0)
        return;
    d->reader.append(socket->readAll());
    Frame frame;
    for (;;) {
        switch (d->reader.next(frame)) {
        case FrameReader::NeedMore:
            return;
        case FrameReader::BadLength:
            dropConnection(d->reader.badLength());
            return;
        case FrameReader::FrameTaken:
            break;
        }
        if (frame.id == 0) {
            if (!queueSignal(frame.payload))
                return;
        } else if (d->expected.remove(frame.id)) {
            const auto waiting = d->asyncCalls.find(frame.id);
            if (waiting != d->asyncCalls.end()) {
                const RawDone done = waiting.value();
                d->asyncCalls.erase(waiting);
                const QByteArray payload = frame.payload;
                // Never inside the wait of a blocking call that read this frame.
                QMetaObject::invokeMethod(
                    this, [done, payload] { done(payload, nullptr); }, Qt::QueuedConnection);
            } else {
                d->replies.insert(frame.id, frame.payload);
            }
        } else {
            qCDebug(lcLibrary()) << "QRPC::ClientObject: reply to packet" << frame.id
                                 << "that nobody waits for dropped";
        }
    }
}

bool ClientObject::queueSignal(const QByteArray &payload)
{
    qint64 bytes = 0;
    int packets = 0;
    {
        QMutexLocker locker(&d->queueLock);
        bytes = d->queuedBytes + payload.size();
        packets = d->signalQueue.size() + 1;
        if (bytes <= d->byteLimit && packets <= d->packetLimit) {
            d->signalQueue.append(payload);
            d->queuedBytes = bytes;
            d->peakBytes = qMax(d->peakBytes, bytes);
            d->peakPackets = qMax(d->peakPackets, packets);
            if (!d->dispatchScheduled) {
                d->dispatchScheduled = true;
                QMetaObject::invokeMethod(this, &ClientObject::slotHandleSignalPacket, Qt::QueuedConnection);
            }
            return true;
        }
    }
    dropFlooding(bytes, packets);
    return false;
}

void ClientObject::dropFlooding(qint64 bytes, int packets)
{
    QTcpSocket *socket = d->socket;
    qint64 byteLimit = 0;
    int packetLimit = 0;
    {
        // A server that sends signals faster than they can be handed on would otherwise fill
        // memory while a call waits; what it sent is dropped with it.
        QMutexLocker locker(&d->queueLock);
        byteLimit = d->byteLimit;
        packetLimit = d->packetLimit;
        d->signalQueue.clear();
        d->queuedBytes = 0;
    }
    const QString limits = QStringLiteral("%1 packets or %2 bytes").arg(packetLimit).arg(byteLimit);
    qCWarning(lcLibrary()).noquote() << QStringLiteral(
        "QRPC::ClientObject: %1 at %2:%3 sent more signals than may wait (%4 packets, %5 bytes; at most %6); "
        "dropping the connection")
                                            .arg(serverObjectName(), socket->peerName())
                                            .arg(socket->peerPort())
                                            .arg(packets)
                                            .arg(bytes)
                                            .arg(limits);
    d->lossReason
        = QStringLiteral("connection closed: the server sent more signals than may wait (at most %1)").arg(limits);
    d->reader.clear();
    socket->abort();
}

QString ClientObject::handshakeLossText() const
{
    // What came with the handshake's answer made this side drop the connection.
    return QStringLiteral("Handshake failed: ")
        + (d->lossReason.isEmpty() ? QStringLiteral("connection lost") : d->lossReason);
}

void ClientObject::dropConnection(qint32 badLength)
{
    QTcpSocket *socket = d->socket;
    qCWarning(lcLibrary()).noquote() << QStringLiteral(
        "QRPC::ClientObject: %1 at %2:%3 sent a frame of length %4; dropping the connection")
                                            .arg(serverObjectName(), socket->peerName())
                                            .arg(socket->peerPort())
                                            .arg(badLength);
    // What follows the bad header cannot be framed. Signal packets that came whole before it are
    // still dispatched, as after any loss of the connection; waiters see the socket unconnected
    // and throw LostConnectionException.
    d->reader.clear();
    socket->abort();
}

void ClientObject::connectAsync(const QString &host, unsigned short port, const Done<void> &done)
{
    QTcpSocket *socket = d->socket;
    if (socket && socket->state() == QAbstractSocket::ConnectedState && !d->connecting) {
        const auto failure
            = std::make_exception_ptr(AlreadyConnectedException(QStringLiteral("Already connected to the server")));
        QMetaObject::invokeMethod(
            this, [done, failure] { done(Reply<void>::failed(failure)); }, Qt::QueuedConnection);
        return;
    }
    if (d->connecting)
        finishAsyncConnect(
            std::make_exception_ptr(ConnectFailedException(QStringLiteral("Connection attempt abandoned"))));

    d->resetExchange(this);
    d->lossReason.clear();
    if (socket) {
        QObject::disconnect(socket, &QIODevice::readyRead, nullptr, nullptr);
        if (socket->state() != QAbstractSocket::UnconnectedState)
            socket->abort();
    } else {
        socket = new QTcpSocket(this);
        d->socket = socket;
        connect(socket, &QAbstractSocket::stateChanged, this, &ClientObject::stateChanged);
        connect(socket, &QAbstractSocket::errorOccurred, this, &ClientObject::error);
        watchForLoss(socket);
    }

    const quint64 attempt = ++d->connectAttempt;
    d->connecting = true;
    d->connectDone = done;
    d->connectedLink
        = connect(socket, &QAbstractSocket::connected, this, [this, attempt] { onAsyncSocketConnected(attempt); });
    d->handshakeLink
        = connect(socket, &QIODevice::readyRead, this, [this, attempt] { onAsyncHandshakeReadable(attempt); });
    d->connectErrorLink = connect(socket, &QAbstractSocket::errorOccurred, this, [this, attempt] {
        if (!d->connecting || attempt != d->connectAttempt)
            return;
        QTcpSocket *failed = d->socket;
        const QString text = failed ? failed->errorString() : QStringLiteral("Handshake failed");
        if (failed && failed->state() != QAbstractSocket::ConnectedState) {
            // As the blocking form after a failed connect: no socket is kept.
            d->socket = nullptr;
            QObject::disconnect(failed, nullptr, this, nullptr);
            failed->abort();
            failed->deleteLater();
        }
        finishAsyncConnect(std::make_exception_ptr(ConnectFailedException(text)));
    });
    delete d->connectTimer;
    d->connectTimer = new QTimer(this);
    d->connectTimer->setSingleShot(true);
    connect(d->connectTimer, &QTimer::timeout, this, [this, attempt] { onAsyncConnectTimeout(attempt); });
    d->connectTimer->start(d->timeout != 0 ? d->timeout : defaultWaitMs);
    socket->connectToHost(host, port, QIODevice::ReadWrite, QAbstractSocket::AnyIPProtocol);
}

bool ClientObject::isConnecting() const
{
    return d->connecting;
}

void ClientObject::onAsyncSocketConnected(quint64 attempt)
{
    QTcpSocket *socket = d->socket;
    if (!d->connecting || attempt != d->connectAttempt || !socket)
        return;
    const QByteArray name = serverObjectName().toUtf8();
    QByteArray count(4, '\0');
    qToBigEndian<qint32>(name.size(), count.data());
    socket->write(count);
    socket->write(name);
    // The time for the answer starts now, as in the blocking form.
    d->connectTimer->start(d->timeout != 0 ? d->timeout : defaultWaitMs);
}

void ClientObject::onAsyncHandshakeReadable(quint64 attempt)
{
    QTcpSocket *socket = d->socket;
    if (!d->connecting || attempt != d->connectAttempt || !socket || socket->bytesAvailable() < 1)
        return;
    char answer = 0;
    if (socket->read(&answer, 1) != 1) {
        finishAsyncConnect(std::make_exception_ptr(ConnectFailedException(QStringLiteral("Unknown handshake error"))));
        return;
    }
    switch (answer) {
    case 0:
        break;
    case 1:
        finishAsyncConnect(
            std::make_exception_ptr(ConnectFailedException(QStringLiteral("Failed to instantiate server object"))));
        return;
    case 2:
        finishAsyncConnect(
            std::make_exception_ptr(ConnectFailedException(QStringLiteral("Failed to get server object name"))));
        return;
    default:
        finishAsyncConnect(std::make_exception_ptr(ConnectFailedException(QStringLiteral("Unknown handshake error"))));
        return;
    }
    QObject::disconnect(d->handshakeLink);
    connect(socket, &QIODevice::readyRead, this, &ClientObject::dataReady);
    linkKeepAlive();
    if (socket->bytesAvailable() > 0)
        dataReady();
    if (d->socket != socket || socket->state() != QAbstractSocket::ConnectedState) {
        finishAsyncConnect(std::make_exception_ptr(ConnectFailedException(handshakeLossText())));
        return;
    }
    finishAsyncConnect(nullptr);
}

void ClientObject::onAsyncConnectTimeout(quint64 attempt)
{
    if (!d->connecting || attempt != d->connectAttempt)
        return;
    QTcpSocket *socket = d->socket;
    if (socket && socket->state() == QAbstractSocket::ConnectedState) {
        finishAsyncConnect(std::make_exception_ptr(ConnectFailedException(QStringLiteral("Handshake timed out"))));
        return;
    }
    if (socket) {
        d->socket = nullptr;
        QObject::disconnect(socket, nullptr, this, nullptr);
        socket->abort();
        socket->deleteLater();
    }
    finishAsyncConnect(std::make_exception_ptr(ConnectFailedException(QStringLiteral("Socket operation timed out"))));
}

void ClientObject::finishAsyncConnect(std::exception_ptr failure)
{
    if (!d->connecting)
        return;
    d->connecting = false;
    QObject::disconnect(d->connectedLink);
    QObject::disconnect(d->handshakeLink);
    QObject::disconnect(d->connectErrorLink);
    if (d->connectTimer) {
        d->connectTimer->stop();
        d->connectTimer->deleteLater();
        d->connectTimer = nullptr;
    }
    const Done<void> done = std::move(d->connectDone);
    d->connectDone = nullptr;
    if (!done)
        return;
    const Reply<void> reply = failure ? Reply<void>::failed(failure) : Reply<void>::of();
    // From the event loop, never inside a slot of the socket that may delete it.
    QMetaObject::invokeMethod(
        this, [done, reply] { done(reply); }, Qt::QueuedConnection);
}

void ClientObject::exchangeAsync(const char *method, const QByteArray &request, const RawDone &done)
{
    if (loggingEnabled())
        qCDebug(lcLibrary()).noquote()
            << QStringLiteral("[QRPC-CLIENT] %1::%2 (async)").arg(serverObjectName(), QLatin1String(method));
    QTcpSocket *socket = d->socket;
    if (!socket || socket->state() != QAbstractSocket::ConnectedState || d->connecting) {
        const auto failure
            = std::make_exception_ptr(NotConnectedException(QStringLiteral("Not connected to the server")));
        QMetaObject::invokeMethod(
            this, [done, failure] { done(QByteArray(), failure); }, Qt::QueuedConnection);
        return;
    }
    const qint32 id = nextPacketId();
    d->expected.insert(id);
    d->asyncCalls.insert(id, done);
    // Written by the socket as the event loop runs; a write that fails shows as a lost connection.
    socket->write(frameOf(id, request));
    if (d->timeout != 0)
        QTimer::singleShot(d->timeout, this, [this, id] { onAsyncCallTimeout(id); });
}

void ClientObject::onAsyncCallTimeout(int packetId)
{
    const auto waiting = d->asyncCalls.find(packetId);
    if (waiting == d->asyncCalls.end())
        return;
    const RawDone done = waiting.value();
    d->asyncCalls.erase(waiting);
    // Its late reply is dropped on arrival.
    d->expected.remove(packetId);
    done(QByteArray(),
        std::make_exception_ptr(TimeoutException(
            QStringLiteral("waitForResponse: timed out waiting for packet %1 (%2)").arg(packetId).arg(d->timeout))));
}

void ClientObject::watchForLoss(QTcpSocket *socket)
{
    connect(socket, &QAbstractSocket::stateChanged, this, [this](QAbstractSocket::SocketState state) {
        if (state == QAbstractSocket::UnconnectedState && !d->asyncCalls.isEmpty())
            failAsyncCalls();
    });
}

void ClientObject::failAsyncCalls()
{
    const QHash<int, RawDone> waiting = std::exchange(d->asyncCalls, {});
    const auto failure = std::make_exception_ptr(LostConnectionException(d->lostConnectionText()));
    for (auto it = waiting.begin(); it != waiting.end(); ++it) {
        d->expected.remove(it.key());
        const RawDone done = it.value();
        QMetaObject::invokeMethod(
            this, [done, failure] { done(QByteArray(), failure); }, Qt::QueuedConnection);
    }
}

void ClientObject::onPingClient()
{
    if (QRPC_DEBUG_CLIENT_PING)
        qCDebug(lcLibrary()) << metaObject()->className() << "- pinged by server";
    if (d->keepAliveTimer.isActive())
        d->keepAliveTimer.start();
    else
        qCWarning(lcLibrary()) << "ClientObject::onPingClient(): keep alive not enabled for this client" << this;
}

void ClientObject::onPingServer()
{
    if (QRPC_DEBUG_CLIENT_PING)
        qCDebug(lcLibrary()) << metaObject()->className() << " - pinging server";
    if (socketState() != QAbstractSocket::ConnectedState)
        return;
    // A ping still unanswered covers the next one: a silent server is left to the keep-alive
    // time-out, not stacked with waiting pings.
    if (d->pingInFlight)
        return;
    d->pingInFlight = true;
    exchangeAsync("pingServer", pingPayload(), [this](const QByteArray &, const std::exception_ptr &failure) {
        d->pingInFlight = false;
        if (!failure)
            return;
        try {
            std::rethrow_exception(failure);
        } catch (const Exception &exception) {
            qCDebug(lcLibrary()) << "[ClientObject::onPingServer()]caught exception:" << exception.type()
                                 << exception.reason();
        } catch (...) {
        }
    });
}

void ClientObject::linkKeepAlive()
{
    d->pingTimer.stop();
    d->keepAliveTimer.stop();
    unlinkKeepAlive();
    if (d->pingTimer.interval() > 0)
        d->pingTimer.start();
    if (d->keepAliveTimer.interval() > 0)
        d->keepAliveTimer.start();
    d->pingLink = connect(&d->pingTimer, &QTimer::timeout, this, &ClientObject::onPingServer);
    d->keepAliveLink = connect(&d->keepAliveTimer, &QTimer::timeout, this, &ClientObject::keepAliveTimedOut);
    // Every stub declares the server's signal 0 as pingClient().
    if (metaObject()->indexOfSignal("pingClient()") >= 0)
        d->pingClientLink = connect(this, SIGNAL(pingClient()), this, SLOT(onPingClient()));
}

void ClientObject::unlinkKeepAlive()
{
    QObject::disconnect(d->pingLink);
    QObject::disconnect(d->keepAliveLink);
    QObject::disconnect(d->pingClientLink);
}

} // namespace QRPC
