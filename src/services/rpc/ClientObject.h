#pragma once

#include "services/rpc/Wire.h"
#include "util/thread/GuiThreadCheck.h"

#include <QAbstractSocket>
#include <QByteArray>
#include <QDataStream>
#include <QObject>
#include <QString>

#include <exception>
#include <functional>

class QHostAddress;
class QTcpSocket;

// Diagnostic switches, off unless a debugger or a test turns them on: pings, the count of live
// client objects, and a trace line per call and per server signal.
extern "C" {
extern bool QRPC_DEBUG_CLIENT_PING;
extern bool QRPC_DEBUG_CLIENT_INSTANCE_COUNT;
extern bool QRPC_DEBUG_CLIENT_LOGGING;
}

namespace QRPC {

class ClientObjectPrivate;

// The outcome of a call made without waiting: its result, or the exception the blocking form
// would have thrown, thrown again by get().
template<typename Result>
class Reply
{
public:
    static Reply of(Result value)
    {
        Reply reply;
        reply.m_value = std::move(value);
        return reply;
    }
    static Reply failed(std::exception_ptr failure)
    {
        Reply reply;
        reply.m_failure = std::move(failure);
        return reply;
    }
    Result get() const
    {
        if (m_failure)
            std::rethrow_exception(m_failure);
        return m_value;
    }
    bool ok() const { return !m_failure; }

private:
    Result m_value {};
    std::exception_ptr m_failure;
};

template<>
class Reply<void>
{
public:
    static Reply of() { return Reply(); }
    static Reply failed(std::exception_ptr failure)
    {
        Reply reply;
        reply.m_failure = std::move(failure);
        return reply;
    }
    void get() const
    {
        if (m_failure)
            std::rethrow_exception(m_failure);
    }
    bool ok() const { return !m_failure; }

private:
    std::exception_ptr m_failure;
};

template<typename Result>
using Done = std::function<void(const Reply<Result> &)>;

// One connection to one named object of a server: the handshake that names the object, numbered
// request frames, replies matched to their waiters, the server's signal packets queued for the
// stub, and pings both ways. The interface stubs derive from it; they encode the calls and
// decode the replies and signals.
//
// An object and its socket belong to the thread that made it. Calls block that thread, without
// running its event loop, until the reply, the time-out or the loss of the connection; server
// signals that come meanwhile are emitted from the event loop afterwards. Failures throw the
// exceptions of Exception.h. Connecting, sending and every call are blocking calls of the
// GUI-thread check (util/thread/GuiThreadCheck.h); a remote call is named by its method.
// connectAsync() and callAsync() are the same exchanges without waiting, for the GUI thread:
// their outcome comes from the event loop; the keep-alive ping always goes that way.
class ClientObject : public QObject
{
    Q_OBJECT

public:
    explicit ClientObject(QObject *parent = nullptr);
    ~ClientObject() override;

    // The object name sent in the handshake ("AdminServer").
    virtual QString serverObjectName() const = 0;
    // Pings the server every pingInterval ms and emits keepAliveTimedOut() when no ping from the
    // server came for keepAliveTimeout ms; both act only while connected.
    virtual void enableKeepAlive(int pingInterval, int keepAliveTimeout);

    // Connects and performs the handshake. A failed handshake leaves the socket open; callers
    // then call disconnectFromServer().
    void connectToServer(const QString &host, unsigned short port, Thread::CallSite site = {});
    void connectToServer(const QHostAddress &address, unsigned short port, Thread::CallSite site = {});
    // The same without waiting: done runs from this thread's event loop once the handshake is
    // answered, or with the exception connectToServer would throw. A new attempt, a disconnection
    // or the object's end abandons one under way (done then runs with its failure, or not at all
    // when the object is gone).
    void connectAsync(const QString &host, unsigned short port, const Done<void> &done);
    bool isConnecting() const;
    // Stops the keep-alive, forgets everything of the connection and closes it; the requests
    // already sent go out first as far as they can without waiting. Safe at any time, also from
    // a slot of the socket's own signals.
    void disconnectFromServer();
    QAbstractSocket::SocketState socketState() const;

    // Sends one frame; returns its packet id.
    int sendPacket(const QByteArray &payload, Thread::CallSite site = {}) const;
    // Blocks until the reply to the packet comes; returns its payload.
    QByteArray waitForResponse(int packetId, Thread::CallSite site = {}) const;

    // Milliseconds for connecting, for the handshake's answer and for each reply; 0 gives
    // 30000 ms for the first two and no limit for replies.
    void setTimeout(int milliseconds);
    int timeout() const;

    // How many of the server's signal packets, and how many payload bytes, may wait for the
    // event loop (a blocking call keeps them waiting until it returns). Past either the server
    // counts as hostile: the connection is closed with a warning, the queue is dropped and the
    // waiting calls fail with LostConnectionException. The defaults are those of the settings
    // (ConnectionSettings.h); values below 1 are taken as 1.
    void setSignalQueueLimit(qint64 bytes, int packets);
    qint64 signalQueueByteLimit() const;
    int signalQueuePacketLimit() const;
    // The queue as it stands, and the most it held on this object.
    qint64 queuedSignalBytes() const;
    int queuedSignalPackets() const;
    qint64 peakQueuedSignalBytes() const;
    int peakQueuedSignalPackets() const;

    bool loggingEnabled() const;

public slots:
    // Remote method 0; each stub sends it.
    virtual void pingServer() const;

signals:
    void stateChanged(QAbstractSocket::SocketState state);
    void error(QAbstractSocket::SocketError socketError);
    void keepAliveTimedOut();

protected:
    // Decodes one signal packet of the server and emits the stub's signal.
    virtual void doSignalFromServer(const QByteArray &payload) = 0;
    // Throws the exception a reply names; each interface tries its own names first.
    [[noreturn]] virtual void raise(const QString &typeName, const QString &message) const;

    // One remote call: sends the request (index, then the arguments) and reads the reply's
    // status and result. Throws the transport exceptions, the exception the server named, or
    // MalformedReplyException when the reply is shorter than its result.
    template<typename Result, typename... Args>
    Result call(const char *method, qint32 index, const Args &...args) const
    {
        const QByteArray reply = checkedExchange(method, Wire::request(index, args...));
        QDataStream stream(reply);
        Wire::prepare(stream);
        readStatus(stream, method);
        Result result {};
        Wire::read(stream, result);
        checkRead(stream, method);
        return result;
    }
    // The call without waiting: done runs from the event loop with the result or the exception
    // call() would throw. Replies, time-outs and losses of the connection are delivered queued,
    // never inside another call's wait.
    template<typename Result, typename... Args>
    void callAsync(const char *method, qint32 index, const Done<Result> &done, const Args &...args)
    {
        exchangeAsync(method, Wire::request(index, args...),
            [this, method, done](const QByteArray &reply, const std::exception_ptr &failure) {
                if (failure) {
                    done(Reply<Result>::failed(failure));
                    return;
                }
                try {
                    QDataStream stream(reply);
                    Wire::prepare(stream);
                    readStatus(stream, method);
                    if constexpr (std::is_void_v<Result>) {
                        done(Reply<void>::of());
                    } else {
                        Result result {};
                        Wire::read(stream, result);
                        checkRead(stream, method);
                        done(Reply<Result>::of(std::move(result)));
                    }
                } catch (...) {
                    done(Reply<Result>::failed(std::current_exception()));
                }
            });
    }
    using RawDone = std::function<void(const QByteArray &reply, const std::exception_ptr &failure)>;
    // Sends one request and returns at once; done gets the reply's payload or the failure.
    void exchangeAsync(const char *method, const QByteArray &request, const RawDone &done);

    // A call without a result; bytes after the status are ignored.
    template<typename... Args>
    void callVoid(const char *method, qint32 index, const Args &...args) const
    {
        const QByteArray reply = checkedExchange(method, Wire::request(index, args...));
        QDataStream stream(reply);
        Wire::prepare(stream);
        readStatus(stream, method);
    }

    // Sends one request and waits for its reply, with the trace line first: the transport of
    // every call. Scripted clients in tests answer here without a server.
    virtual QByteArray exchange(const char *method, const QByteArray &request) const;

    // Reads a signal packet: its index, then the arguments of the signal it stands for. A packet
    // cut short is dropped with a warning.
    class SignalReader
    {
    public:
        SignalReader(const ClientObject &client, const QByteArray &payload);
        // -1 when the packet holds no index.
        qint32 index() const { return m_index; }
        // Writes the trace line and reads the arguments; false (with a warning) when they are
        // not all there.
        template<typename... Args>
        bool read(const char *signal, Args &...args)
        {
            trace(signal);
            if constexpr (sizeof...(Args) > 0)
                (Wire::read(m_stream, args), ...);
            return checked(signal);
        }

    private:
        void trace(const char *signal) const;
        bool checked(const char *signal) const;

        const ClientObject &m_client;
        QDataStream m_stream;
        qint32 m_index = -1;
    };

private slots:
    void slotHandleSignalPacket();
    void dataReady();
    void onPingClient();
    void onPingServer();

private:
    // exchange() as a blocking call named by the server object and the method.
    QByteArray checkedExchange(const char *method, const QByteArray &request) const;
    void readStatus(QDataStream &stream, const char *method) const;
    void checkRead(const QDataStream &stream, const char *method) const;
    [[noreturn]] void throwMalformed(const char *method) const;
    void linkKeepAlive();
    void unlinkKeepAlive();
    void dropConnection(qint32 badLength);
    // False when the packet does not fit the queue; the connection is then being dropped.
    bool queueSignal(const QByteArray &payload);
    void dropFlooding(qint64 bytes, int packets);
    QString handshakeLossText() const;
    void onAsyncSocketConnected(quint64 attempt);
    void onAsyncHandshakeReadable(quint64 attempt);
    void onAsyncConnectTimeout(quint64 attempt);
    void finishAsyncConnect(std::exception_ptr failure);
    void onAsyncCallTimeout(int packetId);
    void watchForLoss(QTcpSocket *socket);
    // Fails every call waiting without blocking, queued.
    void failAsyncCalls();

    ClientObjectPrivate *d;
    friend class ClientObjectPrivate;
};

} // namespace QRPC
