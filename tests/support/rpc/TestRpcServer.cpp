/*
 * Runs a scriptable RPC server in a thread of its own and logs what clients send it. Core accepts
 * sockets and gives each a Connection, which reads the object name, answers the handshake, cuts
 * the input into frames, logs each as a Call, looks up its handler and writes the Answer. The
 * test's side works through Server, which either changes the tables in Shared under their mutex or
 * passes a function to the server thread, where the sockets and timers are used. The mutex is not
 * recursive, so it is released before a handler runs or write() is called.
 */
#include "TestRpcServer.h"

#include "../StandInThread.h"

#include <QHash>
#include <QHostAddress>
#include <QPointer>
#include <QTcpServer>
#include <QTcpSocket>
#include <QThread>
#include <QTimer>
#include <QtEndian>

#include <algorithm>
#include <mutex>

namespace TestRpc {

QByteArray fromHex(const char *text)
{
    QByteArray digits(text);
    digits.replace(' ', QByteArray()).replace('\n', QByteArray());
    return QByteArray::fromHex(digits);
}

// Example: header(5, 3) gives 00 00 00 05 00 00 00 03.
QByteArray header(qint32 id, quint32 length)
{
    QByteArray bytes(8, '\0');
    qToBigEndian<qint32>(id, bytes.data());
    qToBigEndian<quint32>(length, bytes.data() + 4);
    return bytes;
}

QByteArray frame(qint32 id, const QByteArray &payload)
{
    // Null and empty payloads differ on the wire though neither adds bytes: null has the length
    // 0xFFFFFFFF, empty has 0. readFrame() turns the first back into a null array.
    return header(id, payload.isNull() ? 0xFFFFFFFFu : quint32(payload.size())) + payload;
}

QByteArray exceptionPayload(const QString &typeName, const QString &message)
{
    // The cast sets the width of the status: a plain int would be encoded as four bytes instead of
    // two.
    return encode(qint16(1), typeName, message);
}

Answer Answer::exception(const QString &typeName, const QString &message)
{
    return payload(exceptionPayload(typeName, message));
}

Answer Answer::payload(const QByteArray &replyPayload)
{
    Answer answer;
    answer.bytes = replyPayload;
    return answer;
}

Answer Answer::none()
{
    Answer answer;
    answer.kind = Kind::NoReply;
    return answer;
}

Answer Answer::close()
{
    Answer answer;
    answer.kind = Kind::Close;
    return answer;
}

Answer Answer::raw(const QByteArray &bytes)
{
    Answer answer;
    answer.kind = Kind::Raw;
    answer.bytes = bytes;
    return answer;
}

// Returns the answer itself, like the other modifiers, so they chain:
// Answer::ok().twice().closing().
Answer &Answer::after(int milliseconds)
{
    delayMs = milliseconds;
    return *this;
}

Answer &Answer::twice()
{
    copies = 2;
    return *this;
}

// The count covers all that deliver() puts together, the frames before the reply and released held
// replies included. 0 closes without sending a byte; the default of -1 means no cut.
Answer &Answer::cutAfter(int count)
{
    cutAt = count;
    return *this;
}

// Appends, so frames of repeated calls go out in the order of the calls.
Answer &Answer::before(const QByteArray &frames)
{
    framesBefore += frames;
    return *this;
}

Answer &Answer::then(const QByteArray &frames)
{
    framesAfter += frames;
    return *this;
}

Answer &Answer::closing()
{
    closeAfter = true;
    return *this;
}

Answer &Answer::held()
{
    hold = true;
    return *this;
}

namespace {

// Larger payloads are no frames a client makes: the connection is closed.
const qint32 maximumPayload = 64 * 1024 * 1024;
const qint32 maximumNameBytes = 4096;

// Entries come into being when a Server method indexes the table, so handle() on a new name is
// enough for its handshake to be answered with Ready.
struct ObjectEntry
{
    Handshake handshake = Handshake::Ready;
    QByteArray afterHandshake;
    QHash<qint32, Handler> handlers;
};

// What the test thread and the server thread share, under one lock.
struct Shared
{
    mutable std::mutex mutex;
    // A loopback address; set before the start.
    QHostAddress address = QHostAddress(QHostAddress::LocalHost);
    QHash<QString, ObjectEntry> objects;
    Handshake unknownObject = Handshake::CannotInstantiate;
    QList<Call> calls;
    QStringList handshakes;
    int connections = 0;
    int pieceBytes = 0;
    int pieceGapMs = 2;
    int pings = 0;
    int replyDelayMs = 0;
    bool silent = false;
    // Calls read and not yet answered, and the most of them at one time.
    int inFlight = 0;
    int mostInFlight = 0;
};

class Core;

// One client connection: the handshake, then frames both ways.
class Connection : public QObject
{
public:
    Connection(QTcpSocket *socket, Shared *shared, int serial, QObject *parent)
        : QObject(parent)
        , m_socket(socket)
        , m_shared(shared)
        , m_serial(serial)
    {
        socket->setParent(this);
        // Frames written one after another would otherwise wait for the client's delayed
        // acknowledgement (some 40 ms) behind Nagle's algorithm.
        socket->setSocketOption(QAbstractSocket::LowDelayOption, 1);
        m_pieceTimer.setSingleShot(true);
        connect(&m_pieceTimer, &QTimer::timeout, this, [this] { writePiece(); });
        connect(socket, &QTcpSocket::readyRead, this, [this] { readMore(); });
        // The signal can come from inside closeNow(), with methods of this object still on the
        // stack, so the deletion waits for the event loop.
        connect(socket, &QTcpSocket::disconnected, this, [this] { deleteLater(); });
        // Bytes that came before readyRead was connected may raise no further signal. The timer
        // reads them once the constructor has returned.
        if (socket->bytesAvailable() > 0)
            QTimer::singleShot(0, this, [this] { readMore(); });
    }

    // Calls that were held, met a silent server or got no reply are still counted here; without
    // this the shared count would never lose them.
    ~Connection() override { answered(m_inFlight); }

    bool isLinked() const { return m_linked; }
    QString object() const { return m_object; }
    int serial() const { return m_serial; }

    // Output goes through m_out, whole or in pieces, so bytes added while pieces are still waiting
    // keep their order. A wish to close is remembered until the buffer is empty, even when later
    // writes do not ask for it.
    void write(const QByteArray &bytes, bool closeAfter = false)
    {
        if (m_closing)
            return;
        m_out += bytes;
        m_closeWhenDrained = m_closeWhenDrained || closeAfter;
        int piece;
        {
            std::lock_guard<std::mutex> lock(m_shared->mutex);
            piece = m_shared->pieceBytes;
            m_gapMs = m_shared->pieceGapMs;
        }
        if (piece <= 0) {
            m_socket->write(m_out);
            m_out.clear();
            finishIfDrained();
            return;
        }
        m_pieceBytes = piece;
        // With the timer running, the new bytes wait their turn; writing here would cut the gap
        // between two pieces short.
        if (!m_pieceTimer.isActive())
            writePiece();
    }

    // The socket still sends what was handed to it before it disconnects, but pieces left in m_out
    // are dropped. The flag stops further writes and the reading of further frames.
    void closeNow()
    {
        m_closing = true;
        m_socket->disconnectFromHost();
    }

private:
    void writePiece()
    {
        // Example: 10 bytes in pieces of 4 go out as 4, 4 and 2, with a gap before the second and
        // the third.
        m_socket->write(m_out.left(m_pieceBytes));
        m_out.remove(0, qMin(m_pieceBytes, m_out.size()));
        // Hands the piece to the system now, so that it does not sit in the socket's buffer and
        // leave together with the next one.
        m_socket->flush();
        if (!m_out.isEmpty())
            m_pieceTimer.start(m_gapMs);
        else
            finishIfDrained();
    }

    void finishIfDrained()
    {
        if (m_out.isEmpty() && m_closeWhenDrained)
            closeNow();
    }

    // TCP keeps no message borders, so input gathers in m_in until a name or frame is complete.
    // The loop takes all complete frames, since frames that arrived together may raise just one
    // readyRead.
    void readMore()
    {
        m_in += m_socket->readAll();
        if (!m_named && !readName())
            return;
        while (m_linked && !m_closing && readFrame()) { }
    }

    // The handshake: a 32-bit count, then the object name in UTF-8.
    bool readName()
    {
        if (m_in.size() < 4)
            return false;
        const qint32 count = qFromBigEndian<qint32>(m_in.constData());
        // Checked before waiting for the name, so a bad count closes at once instead of letting
        // the buffer grow towards it.
        if (count < 0 || count > maximumNameBytes) {
            closeNow();
            return false;
        }
        if (m_in.size() < 4 + count)
            return false;
        m_object = QString::fromUtf8(m_in.constData() + 4, count);
        m_in.remove(0, 4 + count);
        // Set before the answer, so that bytes arriving during a delayed handshake, or after a
        // refused one, are not read as another name.
        m_named = true;
        Handshake handshake;
        QByteArray following;
        int delayMs;
        {
            std::lock_guard<std::mutex> lock(m_shared->mutex);
            m_shared->handshakes.append(m_object);
            const auto found = m_shared->objects.constFind(m_object);
            handshake = found != m_shared->objects.constEnd() ? found->handshake : m_shared->unknownObject;
            if (found != m_shared->objects.constEnd())
                following = found->afterHandshake;
            // Silence overrides the object's own handshake, but the name has been logged by now.
            if (m_shared->silent)
                handshake = Handshake::NoAnswer;
            delayMs = m_shared->replyDelayMs;
        }
        if (delayMs > 0 && handshake != Handshake::NoAnswer) {
            // Frames sent meanwhile wait in m_in until the link is up.
            QTimer::singleShot(delayMs, this, [this, handshake, following] {
                // The readMore() that took the name has long returned, so frames that came during
                // the delay must be read here; no new readyRead may follow.
                if (answerHandshake(handshake, following))
                    while (m_linked && !m_closing && readFrame()) { }
            });
            return false;
        }
        return answerHandshake(handshake, following);
    }

    // Returns true only when the link is up and frames may be read.
    bool answerHandshake(Handshake handshake, const QByteArray &following)
    {
        switch (handshake) {
        case Handshake::NoAnswer:
            return false;
        case Handshake::Close:
            closeNow();
            return false;
        case Handshake::Ready:
            m_linked = true;
            break;
        // The refusals send their code and leave the connection open but unlinked; frames sent on
        // it stay unread in m_in.
        default:
            break;
        }
        // The answer is a single byte, 0 for Ready and 1 for CannotInstantiate, followed in the
        // same write by the object's extra bytes.
        write(QByteArray(1, char(int(handshake))) + following);
        return m_linked;
    }

    // Takes one complete frame off m_in and dispatches it. False means that bytes are missing,
    // which stay buffered for the next read, or that the length was bad and the connection is
    // closing.
    bool readFrame()
    {
        if (m_in.size() < 8)
            return false;
        const qint32 id = qFromBigEndian<qint32>(m_in.constData());
        const qint32 length = qFromBigEndian<qint32>(m_in.constData() + 4);
        // A length of -1 is a null payload and passes; -2 or anything above the maximum closes.
        // The upper bound also keeps 8 + size within an int.
        if (length < -1 || length > maximumPayload) {
            closeNow();
            return false;
        }
        const int size = qMax(length, 0);
        if (m_in.size() < 8 + size)
            return false;
        Call call;
        call.object = m_object;
        call.connection = m_serial;
        call.packetId = id;
        call.payload = length < 0 ? QByteArray() : m_in.mid(8, size);
        // A payload under four bytes has no room for an index, so the method stays -1.
        if (size >= 4)
            call.method = qFromBigEndian<qint32>(call.payload.constData());
        m_in.remove(0, 8 + size);
        dispatch(call);
        return true;
    }

    // The call is logged before it is answered, so a client that has its reply can count on
    // finding the call in calls().
    void dispatch(const Call &call)
    {
        int delayMs;
        bool silent;
        {
            std::lock_guard<std::mutex> lock(m_shared->mutex);
            m_shared->calls.append(call);
            delayMs = m_shared->replyDelayMs;
            silent = m_shared->silent;
            // Counts this call first, then compares: a second call read before the first is
            // answered makes both numbers 2.
            m_shared->mostInFlight = std::max(m_shared->mostInFlight, ++m_shared->inFlight);
        }
        ++m_inFlight;
        if (silent)
            return;
        // This delay comes before the handler is looked up and adds to the answer's own. With a
        // reply delay of 50 and after(100), the handler runs at 50 ms and the reply leaves at 150
        // ms.
        if (delayMs > 0)
            QTimer::singleShot(delayMs, this, [this, call] { answer(call); });
        else
            answer(call);
    }

    void answer(const Call &call)
    {
        Handler handler;
        {
            // The handler is copied out and run without the lock, because it may call Server
            // methods that take the same mutex. The copy also lasts if the handler is replaced or
            // removed while it runs.
            std::lock_guard<std::mutex> lock(m_shared->mutex);
            const auto object = m_shared->objects.constFind(call.object);
            if (object != m_shared->objects.constEnd())
                handler = object->handlers.value(call.method);
        }
        Answer answer;
        // A handler for method 0 comes before the built-in ping reply. A call without an index,
        // method -1, gets the exception unless a handler was set for -1.
        if (handler)
            answer = handler(call);
        else if (call.method == 0)
            answer = Answer::ok();
        else
            answer = Answer::exception(QStringLiteral("QRPC::OrbException"),
                QStringLiteral("no handler for %1 method %2").arg(call.object).arg(call.method));
        if (answer.delayMs > 0) {
            QTimer::singleShot(answer.delayMs, this, [this, call, answer] { deliver(call, answer); });
        } else {
            deliver(call, answer);
        }
    }

    // Puts the bytes together in a fixed order: frames before, the reply in its copies, frames
    // after, then held replies. They leave through one write(), so the client can receive them in
    // one read.
    void deliver(const Call &call, const Answer &answer)
    {
        switch (answer.kind) {
        // The call stays in flight until the connection ends.
        case Answer::Kind::NoReply:
            return;
        case Answer::Kind::Close:
            closeNow();
            return;
        default:
            break;
        }
        QByteArray bytes = answer.framesBefore;
        // Raw bytes bring their own header or none; a normal reply is framed with the id of the
        // call it answers.
        const QByteArray reply = answer.kind == Answer::Kind::Raw ? answer.bytes : frame(call.packetId, answer.bytes);
        for (int i = 0; i < answer.copies; ++i)
            bytes += reply;
        bytes += answer.framesAfter;
        // Keeps the assembled bytes, extra frames included. Prepending puts the newest first: with
        // A and B held, the answer C is written as C, B, A, and three calls are counted off below.
        if (answer.hold) {
            m_held.prepend(bytes);
            return;
        }
        for (const QByteArray &held : qAsConst(m_held))
            bytes += held;
        // Must come before m_held is cleared, as its size is needed, and before the write: a test
        // that has its reply and then calls clearCalls() would otherwise find this call still in
        // flight.
        answered(1 + m_held.size());
        m_held.clear();
        if (answer.cutAt >= 0) {
            write(bytes.left(answer.cutAt), true);
            return;
        }
        write(bytes, answer.closeAfter);
    }

    // Calls of this connection no longer in flight: answered, or the connection gone.
    void answered(int calls)
    {
        // Capped at this connection's own count, so the shared total keeps the calls of the other
        // connections.
        calls = std::min(calls, m_inFlight);
        if (calls <= 0)
            return;
        m_inFlight -= calls;
        std::lock_guard<std::mutex> lock(m_shared->mutex);
        m_shared->inFlight -= calls;
    }

    QTcpSocket *m_socket;
    // Not owned; it belongs to ServerPrivate and must outlive the connection, whose destructor
    // still uses it.
    Shared *m_shared;
    int m_serial;
    // Calls read and not answered yet, held replies among them.
    int m_inFlight = 0;
    QByteArray m_in;
    bool m_named = false;
    bool m_linked = false;
    bool m_closing = false;
    QString m_object;
    QList<QByteArray> m_held;
    QByteArray m_out;
    bool m_closeWhenDrained = false;
    int m_pieceBytes = 0;
    int m_gapMs = 2;
    QTimer m_pieceTimer;
};

// Lives in the server thread: the listening socket, the connections and the ping timer.
class Core : public QObject
{
public:
    explicit Core(Shared *shared)
        : m_shared(shared)
    {
        connect(&m_listener, &QTcpServer::newConnection, this, [this] { accept(); });
        connect(&m_pingTimer, &QTimer::timeout, this, [this] { ping(); });
    }
    ~Core() override
    {
        // A copy, because each deletion triggers the destroyed handler, which changes
        // m_connections.
        const auto open = m_connections;
        for (const auto &connection : open)
            delete connection.data();
    }

    bool listen(quint16 port)
    {
        // Listening again while already listening succeeds and changes nothing.
        if (m_listener.isListening())
            return true;
        QHostAddress address;
        {
            std::lock_guard<std::mutex> lock(m_shared->mutex);
            address = m_shared->address;
        }
        if (!m_listener.listen(address, port)) {
            m_error = m_listener.errorString();
            return false;
        }
        return true;
    }
    void stopListening() { m_listener.close(); }
    quint16 port() const { return m_listener.serverPort(); }
    QString error() const { return m_error; }

    // Connections still in or refused at the handshake are found only with an empty name and
    // linkedOnly false. With a name, a connection must be linked whatever the flag says.
    QList<Connection *> connections(const QString &object, bool linkedOnly) const
    {
        QList<Connection *> found;
        for (const auto &connection : m_connections) {
            // The pointer turns null once its connection is deleted.
            if (!connection)
                continue;
            if (object.isEmpty() && !linkedOnly)
                found.append(connection);
            else if (connection->isLinked() && (object.isEmpty() || connection->object() == object))
                found.append(connection);
        }
        return found;
    }

    void startPinging(int intervalMs) { m_pingTimer.start(intervalMs); }
    void stopPinging() { m_pingTimer.stop(); }

private:
    void accept()
    {
        while (QTcpSocket *socket = m_listener.nextPendingConnection()) {
            int serial;
            {
                std::lock_guard<std::mutex> lock(m_shared->mutex);
                // Incremented first, so serials start at 1. The counter never goes down, so a
                // serial is not used twice.
                serial = ++m_shared->connections;
            }
            auto *connection = new Connection(socket, m_shared, serial, this);
            m_connections.append(connection);
            connect(connection, &QObject::destroyed, this, [this, connection] { m_connections.removeAll(connection); });
        }
    }

    void ping()
    {
        {
            std::lock_guard<std::mutex> lock(m_shared->mutex);
            // Checked at each tick while the timer keeps running, so pings resume by themselves
            // when the silence ends.
            if (m_shared->silent)
                return;
        }
        const QByteArray bytes = signalFrame(0);
        for (Connection *connection : connections(QString(), true)) {
            // Written before the lock is taken, since write() locks the same mutex.
            connection->write(bytes);
            std::lock_guard<std::mutex> lock(m_shared->mutex);
            // Counts per connection: one tick with two linked clients adds 2.
            ++m_shared->pings;
        }
    }

    Shared *m_shared;
    QTcpServer m_listener;
    QTimer m_pingTimer;
    QString m_error;
    QList<QPointer<Connection>> m_connections;
};

} // namespace

// The state behind Server. The thread is declared after shared and so destroyed before it, as Core
// and its connections hold plain pointers to shared.
class ServerPrivate
{
public:
    using Thread = StandInThread<Core>;

    Shared shared;
    std::unique_ptr<Thread> thread;
    QString error;
    quint16 port = 0;
    // The port to ask for at the next start, while port is the one reported and listened on again
    // after refusing.
    quint16 wantedPort = 0;

    // Does nothing without a thread, so a signal sent before start() is lost. Callers capture
    // locals by reference and read results right afterwards, so the function must have finished
    // when this returns.
    void inThread(const std::function<void(Core *)> &function)
    {
        if (thread)
            thread->inThread(function);
    }
};

Server::Server()
    : d(std::make_unique<ServerPrivate>())
{
}

Server::~Server()
{
    ServerPrivate::Thread::stop(d->thread);
}

bool Server::start()
{
    Shared *shared = &d->shared;
    return ServerPrivate::Thread::start(
        d->thread, [shared] { return std::make_unique<Core>(shared); }, d->port, d->error, d->wantedPort);
}

void Server::setPort(quint16 port)
{
    d->wantedPort = port;
}

bool Server::setAddress(const QHostAddress &address)
{
    if (!address.isLoopback())
        return false;
    std::lock_guard<std::mutex> lock(d->shared.mutex);
    d->shared.address = address;
    return true;
}

QString Server::host() const
{
    std::lock_guard<std::mutex> lock(d->shared.mutex);
    return d->shared.address.toString();
}

void Server::stop()
{
    ServerPrivate::Thread::stop(d->thread);
}

QString Server::errorString() const
{
    return d->error;
}

quint16 Server::port() const
{
    return d->port;
}

// For a name already known this changes the handshake alone; handlers and extra bytes stay, which
// is why setHandshake() can simply call it.
void Server::addObject(const QString &name, Handshake handshake)
{
    std::lock_guard<std::mutex> lock(d->shared.mutex);
    d->shared.objects[name].handshake = handshake;
}

void Server::setHandshake(const QString &name, Handshake handshake)
{
    addObject(name, handshake);
}

void Server::setAfterHandshake(const QString &name, const QByteArray &bytes)
{
    std::lock_guard<std::mutex> lock(d->shared.mutex);
    d->shared.objects[name].afterHandshake = bytes;
}

void Server::setUnknownObjectHandshake(Handshake handshake)
{
    std::lock_guard<std::mutex> lock(d->shared.mutex);
    d->shared.unknownObject = handshake;
}

void Server::handle(const QString &object, qint32 method, Handler handler)
{
    std::lock_guard<std::mutex> lock(d->shared.mutex);
    d->shared.objects[object].handlers.insert(method, std::move(handler));
}

void Server::handle(const QString &object, qint32 method, const Answer &answer)
{
    // Wraps the fixed answer in a handler that returns a copy for each call.
    handle(object, method, [answer](const Call &) { return answer; });
}

void Server::removeHandler(const QString &object, qint32 method)
{
    std::lock_guard<std::mutex> lock(d->shared.mutex);
    d->shared.objects[object].handlers.remove(method);
}

void Server::sendSignal(const QString &object, const QByteArray &signalPayload)
{
    sendRaw(object, frame(0, signalPayload));
}

// The number is the one in Call::connection, so a handler can signal just the client that called
// it. An unknown or unlinked number sends nothing.
void Server::sendSignalTo(int connection, const QByteArray &signalPayload)
{
    const QByteArray bytes = frame(0, signalPayload);
    d->inThread([&](Core *core) {
        for (Connection *linked : core->connections(QString(), true)) {
            if (linked->serial() == connection)
                linked->write(bytes);
        }
    });
}

void Server::sendRaw(const QString &object, const QByteArray &bytes)
{
    d->inThread([&](Core *core) {
        for (Connection *connection : core->connections(object, true))
            connection->write(bytes);
    });
}

void Server::startPingingClients(int intervalMs)
{
    d->inThread([&](Core *core) { core->startPinging(intervalMs); });
}

void Server::stopPingingClients()
{
    d->inThread([](Core *core) { core->stopPinging(); });
}

int Server::pingsSent() const
{
    std::lock_guard<std::mutex> lock(d->shared.mutex);
    return d->shared.pings;
}

// Open connections carry on; just the listening socket is closed or opened again. The result can
// be false only when listening again fails.
bool Server::setRefusing(bool refusing)
{
    bool ok = true;
    const quint16 port = d->port;
    d->inThread([&](Core *core) {
        if (refusing)
            core->stopListening();
        else
            ok = core->listen(port);
    });
    return ok;
}

void Server::setReplyDelay(int milliseconds)
{
    std::lock_guard<std::mutex> lock(d->shared.mutex);
    d->shared.replyDelayMs = qMax(0, milliseconds);
}

void Server::setSilent(bool silent)
{
    std::lock_guard<std::mutex> lock(d->shared.mutex);
    d->shared.silent = silent;
}

// Read at each write(), so it takes effect from the next one on.
void Server::setSplitWrites(int pieceBytes, int gapMs)
{
    std::lock_guard<std::mutex> lock(d->shared.mutex);
    d->shared.pieceBytes = pieceBytes;
    d->shared.pieceGapMs = gapMs;
}

void Server::closeConnections(const QString &object)
{
    d->inThread([&](Core *core) {
        // With an empty name, connections that never got past the handshake are closed too.
        for (Connection *connection : core->connections(object, !object.isEmpty()))
            connection->closeNow();
    });
}

// Returns a copy, so the searches below walk a fixed list without holding the lock while calls
// keep coming in.
QList<Call> Server::calls() const
{
    std::lock_guard<std::mutex> lock(d->shared.mutex);
    return d->shared.calls;
}

QList<Call> Server::calls(const QString &object) const
{
    QList<Call> found;
    for (const Call &call : calls()) {
        if (call.object == object)
            found.append(call);
    }
    return found;
}

// Searches backwards past pings, which a client's keep-alive may send after the call a test is
// interested in.
Call Server::lastCall() const
{
    const QList<Call> all = calls();
    for (int i = all.size() - 1; i >= 0; --i) {
        if (all.at(i).method != 0)
            return all.at(i);
    }
    return Call();
}

int Server::callCount(const QString &object, qint32 method) const
{
    int count = 0;
    for (const Call &call : calls()) {
        // A negative method matches all, so calls without an index, whose method is -1, cannot be
        // counted apart.
        if ((object.isEmpty() || call.object == object) && (method < 0 || call.method == method))
            ++count;
    }
    return count;
}

void Server::clearCalls()
{
    std::lock_guard<std::mutex> lock(d->shared.mutex);
    d->shared.calls.clear();
    d->shared.handshakes.clear();
    // Starts from the calls still open, not from 0: with two waiting, the next call makes it 3.
    d->shared.mostInFlight = d->shared.inFlight;
}

int Server::mostInFlight() const
{
    std::lock_guard<std::mutex> lock(d->shared.mutex);
    return d->shared.mostInFlight;
}

QStringList Server::handshakes() const
{
    std::lock_guard<std::mutex> lock(d->shared.mutex);
    return d->shared.handshakes;
}

int Server::connectionCount() const
{
    std::lock_guard<std::mutex> lock(d->shared.mutex);
    return d->shared.connections;
}

// Asks the server thread, which owns the connection list. An empty name also counts connections
// that are not linked.
int Server::openConnectionCount(const QString &object) const
{
    int count = 0;
    const_cast<ServerPrivate *>(d.get())->inThread(
        [&](Core *core) { count = core->connections(object, !object.isEmpty()).size(); });
    return count;
}

} // namespace TestRpc
