#pragma once

// A scriptable stand-in of the servers' RPC side for tests, listening on 127.0.0.1 on a free
// port. It speaks the protocol as the servers do: a handshake that names an object, then frames
// both ways (32-bit packet id, 32-bit payload length, payload; all big-endian), requests with a
// method index, replies with a status, and signal packets with id 0.
//
// It runs in a thread of its own, because a client stub blocks its thread, without an event
// loop, until the reply has come.
//
//     TestRpc::Server server;
//     QVERIFY(server.start());
//     server.addObject("AdminServer");                             // handshake answer 0
//     server.handle("AdminServer", 1, TestRpc::Answer::ok(qint32(3), qint32(0), qint32(1), qint32(-1)));
//     server.handle("AdminServer", 4, [](const TestRpc::Call &call) {  // handlers run in the server thread
//         QString user, password;
//         call.read(user, password);
//         return TestRpc::Answer::exception("LoginException", "bad_password##Wrong password");
//     });
//     iadmin::AdminServer stub;
//     stub.connectToServer(server.host(), server.port());
//     ...
//     QCOMPARE(server.lastCall().payload, TestRpc::fromHex("00000004 ..."));
//     server.emitSignal("AdminServer", 2);                          // loggedInUsersChanged
//
// Every object answers a ping (method 0) with status 0 unless a handler says otherwise; a method
// without a handler gets the exception "QRPC::OrbException". An object name that was not added
// gets the handshake answer 1 (setUnknownObjectHandshake changes that).
//
// Faults: setRefusing(true) refuses connections; Answer::after(ms) answers late (the server
// thread stays free); Answer::none() never answers; Answer::close() closes instead of answering
// (cut mid-call); Answer::cutAfter(n) sends the first n bytes and closes (cut mid-frame);
// Answer::twice() repeats the reply; Answer::held() keeps a reply back until the next one is
// written (replies out of order); Answer::before()/then() add frames in the same write (signals
// during a call, stray replies to ids never sent, coalesced frames); Answer::raw() writes any
// bytes (lengths 0, 0xFFFFFFFF, negative, huge, through header()); setSplitWrites(n) cuts every
// write into pieces of n bytes written a little apart (frames split across reads);
// closeConnections() drops the clients. For the whole server: setReplyDelay(ms) answers every
// handshake and handles every call that much later (a slow server: same answers, later),
// setSilent(true) takes connections and calls and answers nothing, pings included.

#include <QByteArray>
#include <QDataStream>
#include <QHostAddress>
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

namespace TestRpc {

// The values in Qt's data-stream form at Qt 5.15's version, one after the other.
template<typename... T>
QByteArray encode(const T &...values)
{
    QByteArray bytes;
    QDataStream stream(&bytes, QIODevice::WriteOnly);
    stream.setVersion(QDataStream::Qt_5_15);
    if constexpr (sizeof...(T) > 0)
        (stream << ... << values);
    return bytes;
}

// Hexadecimal digits to bytes; spaces and line breaks between them are ignored.
QByteArray fromHex(const char *text);
// Up to three texts of digits read one after the other, for payloads longer than a line.
inline QByteArray hex(const char *a, const char *b = "", const char *c = "")
{
    return fromHex(a) + fromHex(b) + fromHex(c);
}

// A whole frame: the id, the payload's length (0xFFFFFFFF for a null payload) and its bytes.
QByteArray frame(qint32 id, const QByteArray &payload);
// A frame header with any length word, for lengths no writer makes.
QByteArray header(qint32 id, quint32 length);

// A reply of status 0 with the values as its result.
template<typename... T>
QByteArray replyPayload(const T &...values)
{
    return encode(qint16(0), values...);
}
// A reply naming an exception: status 1, the type name and the message.
QByteArray exceptionPayload(const QString &typeName, const QString &message);
// A signal packet: the signal index, then its arguments.
template<typename... T>
QByteArray signalPayload(qint32 index, const T &...arguments)
{
    return encode(index, arguments...);
}
template<typename... T>
QByteArray signalFrame(qint32 index, const T &...arguments)
{
    return frame(0, signalPayload(index, arguments...));
}

// The handshake answers a server may give, and two that are no answer.
enum class Handshake {
    Ready = 0, // the object exists; frames follow
    CannotInstantiate = 1,
    NoObjectName = 2,
    UnknownError = 7,
    NoAnswer = -1, // reads the name and never answers
    Close = -2, // reads the name and closes the connection
};

// One request as the server received it.
struct Call
{
    QString object; // the object its connection named
    int connection = 0; // serial number of the TCP connection, from 1
    qint32 packetId = 0;
    qint32 method = -1; // -1 when the payload holds no index
    QByteArray payload; // the whole request payload (index and arguments)

    // The payload after the method index.
    QByteArray arguments() const { return payload.mid(4); }
    // Reads the arguments in order; false when they are not all there.
    template<typename... T>
    bool read(T &...values) const
    {
        QDataStream stream(arguments());
        stream.setVersion(QDataStream::Qt_5_15);
        if constexpr (sizeof...(T) > 0)
            (stream >> ... >> values);
        return stream.status() == QDataStream::Ok;
    }
};

// What the server does with one request.
class Answer
{
public:
    enum class Kind { Reply, NoReply, Close, Raw };

    // Status 0 and the values as the result.
    template<typename... T>
    static Answer ok(const T &...values)
    {
        return payload(replyPayload(values...));
    }
    static Answer exception(const QString &typeName, const QString &message);
    // The reply frame carries exactly these payload bytes.
    static Answer payload(const QByteArray &replyPayload);
    static Answer none();
    static Answer close();
    // These bytes are written in place of the reply frame.
    static Answer raw(const QByteArray &bytes);

    Answer &after(int milliseconds);
    Answer &twice();
    Answer &cutAfter(int bytes);
    Answer &before(const QByteArray &frames);
    Answer &then(const QByteArray &frames);
    // Closes the connection once written.
    Answer &closing();
    // Kept back and written after the next answer on the connection that is not held; several
    // held replies follow it newest first.
    Answer &held();

    Kind kind = Kind::Reply;
    QByteArray bytes; // the reply payload, or the raw bytes
    QByteArray framesBefore;
    QByteArray framesAfter;
    int delayMs = 0;
    int copies = 1;
    int cutAt = -1;
    bool closeAfter = false;
    bool hold = false;
};

using Handler = std::function<Answer(const Call &)>;

class ServerPrivate;

class Server
{
public:
    Server();
    ~Server();
    Server(const Server &) = delete;
    Server &operator=(const Server &) = delete;

    // Listens on a free port of 127.0.0.1; false (with errorString()) when it cannot.
    bool start();
    // The port the next start listens on; 0 (the default) takes a free one.
    void setPort(quint16 port);
    void stop();
    QString errorString() const;
    // Another loopback address to listen on (127.0.0.2 beside a stand-in on 127.0.0.1), before
    // the start; false, changing nothing, for any other address.
    bool setAddress(const QHostAddress &address);
    QString host() const;
    quint16 port() const;

    void addObject(const QString &name, Handshake handshake = Handshake::Ready);
    void setHandshake(const QString &name, Handshake handshake);
    // Bytes written right behind the handshake's answer byte, in the same write.
    void setAfterHandshake(const QString &name, const QByteArray &bytes);
    void setUnknownObjectHandshake(Handshake handshake);
    // Handlers added later replace earlier ones of the same method.
    void handle(const QString &object, qint32 method, Handler handler);
    void handle(const QString &object, qint32 method, const Answer &answer);
    void removeHandler(const QString &object, qint32 method);

    // A signal packet to every connection linked to the object, one write each. Callable from
    // handlers too.
    void sendSignal(const QString &object, const QByteArray &signalPayload);
    template<typename... T>
    void emitSignal(const QString &object, qint32 index, const T &...arguments)
    {
        sendSignal(object, signalPayload(index, arguments...));
    }
    // A signal packet to the one connection of that serial number, when it is linked.
    void sendSignalTo(int connection, const QByteArray &signalPayload);
    // Any bytes to every connection linked to the object, in one write.
    void sendRaw(const QString &object, const QByteArray &bytes);
    // Sends pingClient (signal 0) to every linked connection each interval, until stopped.
    void startPingingClients(int intervalMs);
    void stopPingingClients();
    int pingsSent() const;

    // Stops listening (connections are refused) or listens again on the same port.
    bool setRefusing(bool refusing);
    // Later handshakes and calls are answered (calls handled) this much later; the server
    // thread's timers, so other calls are served meanwhile. 0 for at once.
    void setReplyDelay(int milliseconds);
    // Later handshakes and calls are read and logged, never answered, and no pings go out.
    void setSilent(bool silent);
    // Cuts every later write into pieces of this many bytes, written gapMs apart; 0 writes whole.
    void setSplitWrites(int pieceBytes, int gapMs = 2);
    // Closes the connections linked to the object (all connections for an empty name).
    void closeConnections(const QString &object = QString());

    // Every request received, in order.
    QList<Call> calls() const;
    QList<Call> calls(const QString &object) const;
    // The last request that was no ping; an empty call when none came.
    Call lastCall() const;
    // Requests of the object (any object for an empty name) and method (-1: any method).
    int callCount(const QString &object = QString(), qint32 method = -1) const;
    void clearCalls();
    // The most calls read and not yet answered at one time (a client's calls side by side),
    // pings included, since the start or clearCalls(); a call stays in flight until its reply is
    // written or its connection ends.
    int mostInFlight() const;
    // The object names asked for in handshakes, in order.
    QStringList handshakes() const;
    int connectionCount() const; // TCP connections accepted so far
    int openConnectionCount(const QString &object = QString()) const; // linked ones of the object

private:
    std::unique_ptr<ServerPrivate> d;
};

} // namespace TestRpc
