/*
 * Drives a QRPC::ClientObject against a scripted server over real sockets: handshake, calls and
 * replies, signals, limits, losses and keep-alive. One server lives for the whole run, while
 * init() resets its settings and makes a new client, and cleanup() waits until the connections are
 * gone. A test usually scripts the server's answer to a method number, connects, and calls through
 * EchoClient, which blocks until the reply comes. Signals reach EchoClient from the event loop
 * instead, so a test has to spin the loop before it can see them.
 */
#include "FloodingRpcServer.h"
#include "MessageCapture.h"
#include "StubFixture.h"
#include "TestRpcServer.h"

#include "services/rpc/ClientObject.h"
#include "services/rpc/ConnectionSettings.h"
#include "services/rpc/Exception.h"
#include "services/rpc/FrameReader.h"

#include <QElapsedTimer>
#include <QPointer>
#include <QSignalSpy>
#include <QThread>
#include <QtTest>

#include <functional>

using TestRpc::Answer;
using TestRpc::Call;
using TestRpc::fromHex;
using TestRpc::Handshake;
using TestRpc::Thrown;
using TestRpc::thrownBy;

// QTest keeps table columns in QVariants, so the two types used as columns have to be known to the
// meta-type system.
Q_DECLARE_METATYPE(TestRpc::Handshake)
Q_DECLARE_METATYPE(TestRpc::Answer)

namespace {

// The client sends this name in its handshake and the server files its handlers under it, so both
// sides have to use the same one.
const QString echo = QStringLiteral("Echo");

// A client of one object that keeps the signal packets it is handed, in order.
class EchoClient : public QRPC::ClientObject
{
    Q_OBJECT

public:
    explicit EchoClient(const QString &name = echo)
        : m_name(name)
    {
    }

    QString serverObjectName() const override { return m_name; }

    // Sends and then blocks until the reply with the same packet id is there. A request begins
    // with a four-byte method number: "00000001 2a" calls method 1 with the argument byte 2a.
    QByteArray call(const QByteArray &request) const { return waitForResponse(sendPacket(request)); }

    QList<QByteArray> received;
    // Optional hook that lets a test act while a signal is being delivered, for instance by
    // disconnecting.
    std::function<void(const QByteArray &)> onSignal;

signals:
    void pingClient();

protected:
    // Payload 00000000 is the server's ping and is passed on as pingClient(), without which the
    // keep-alive would not notice it. It is recorded like other signals.
    void doSignalFromServer(const QByteArray &payload) override
    {
        // Recorded before the hook runs, so a signal whose hook closes the connection is still
        // counted.
        received << payload;
        if (payload == fromHex("00000000"))
            emit pingClient();
        if (onSignal)
            onSignal(payload);
    }

private:
    QString m_name;
};

// Runs the event loop for a stretch of time in which the client's own timers get their chance:
// what must not happen in it does not.
void runEventLoopFor(int milliseconds)
{
    QEventLoop loop;
    QTimer::singleShot(milliseconds, &loop, &QEventLoop::quit);
    loop.exec();
}

} // namespace

class TestClientObject : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void handshake_data();
    void handshake();
    void handshakeNamesTheObjectInUtf8();
    void framesBehindTheAnswerAreRead();
    void refusedConnection();
    void alreadyConnected();
    void notConnectedConsumesNoId();
    void idsRunAcrossConnections();
    void replyPayloads_data();
    void replyPayloads();
    void largeFramesBothWays();
    void timeOutThenLateReplyDropped();
    void timeOutMessage();
    void repliesOutOfOrder();
    void duplicateAndStrayRepliesDropped();
    void framesSplitAndCoalesced_data();
    void framesSplitAndCoalesced();
    void badFrameLengthDropsTheConnection_data();
    void badFrameLengthDropsTheConnection();
    void badFrameLengthOutsideACall();
    void lostConnectionDuringCall_data();
    void lostConnectionDuringCall();
    void noTimeOutWaitsUntilTheConnectionDrops();
    void signalsDuringACallComeAfterIt();
    void signalQueueLimits();
    void signalFloodDuringACall_data();
    void signalFloodDuringACall();
    void signalsBehindTheAnswerBeyondTheLimit();
    void disconnectForgetsTheConnection();
    void disconnectInsideAHandlerStopsTheRest();
    void disconnectFromTheSocketsOwnSignal();
    void reconnectAfterTheServerClosed();
    void stateSignalsRelayed();
    void keepAliveActsOnlyWhileConnected();
    void pingsGoOut();
    void keepAliveTimesOutWithoutServerPings();
    void serverPingsRestartTheKeepAlive();
    void serverPingWithoutKeepAliveWarns();
    void failedPingIsOnlyLogged();
    void clientInAThreadWithoutEventLoop();
    void instanceCountLines();

private:
    // Shared by the whole run: what a test changes here stays until init() sets it back.
    TestRpc::Server m_server;
    // New for each test, made by init() and deleted by cleanup().
    EchoClient *m_client = nullptr;

    // The time-out is in milliseconds; 0 waits without a limit.
    void connectClient(int timeout = 5000);
};

// When this fails, QTest runs none of the tests, which could not do anything without a server.
void TestClientObject::initTestCase()
{
    QVERIFY2(m_server.start(), qPrintable(m_server.errorString()));
}

// Puts back the server settings that an earlier test may have changed. Handlers for methods other
// than 0 and 1 stay in place, so a test that uses another number and cares about the answer has to
// install its own.
void TestClientObject::init()
{
    m_server.addObject(echo, Handshake::Ready);
    m_server.setAfterHandshake(echo, QByteArray());
    m_server.setSplitWrites(0);
    m_server.setRefusing(false);
    m_server.stopPingingClients();
    m_server.removeHandler(echo, 0);
    // Handshakes and calls are counted from zero in the tests, so the record has to be empty
    // before the client connects.
    m_server.clearCalls();
    // Method 1 echoes its argument bytes in a reply of status 0.
    m_server.handle(echo, 1, [](const Call &call) { return Answer::payload(fromHex("0000") + call.arguments()); });
    m_client = new EchoClient;
}

void TestClientObject::cleanup()
{
    delete m_client;
    m_client = nullptr;
    m_server.closeConnections();
    // The server notices the closing some time later. Without this wait a leftover connection
    // could be counted in the next test.
    QTRY_COMPARE(m_server.openConnectionCount(), 0);
}

// A failing QCOMPARE in a helper returns from the helper alone: the failure is recorded, but the
// calling test goes on.
void TestClientObject::connectClient(int timeout)
{
    m_client->setTimeout(timeout);
    m_client->connectToServer(m_server.host(), m_server.port());
    QCOMPARE(m_client->socketState(), QAbstractSocket::ConnectedState);
}

void TestClientObject::handshake_data()
{
    QTest::addColumn<Handshake>("answer");
    QTest::addColumn<QString>("type");
    QTest::addColumn<QString>("reason");
    QTest::addColumn<QAbstractSocket::SocketState>("state");

    const QString failed = QStringLiteral("QRPC::ConnectFailedException");
    // Empty type and reason mean that connecting throws nothing.
    QTest::newRow("0: ready") << Handshake::Ready << ""
                              << "" << QAbstractSocket::ConnectedState;
    QTest::newRow("1: no object made") << Handshake::CannotInstantiate << failed
                                       << "Failed to instantiate server object" << QAbstractSocket::ConnectedState;
    QTest::newRow("2: no object name") << Handshake::NoObjectName << failed << "Failed to get server object name"
                                       << QAbstractSocket::ConnectedState;
    QTest::newRow("7: unknown answer") << Handshake::UnknownError << failed << "Unknown handshake error"
                                       << QAbstractSocket::ConnectedState;
    // This row lasts as long as the client's time-out, which the test therefore keeps short.
    QTest::newRow("no answer in time") << Handshake::NoAnswer << failed << "Handshake timed out"
                                       << QAbstractSocket::ConnectedState;
}

void TestClientObject::handshake()
{
    QFETCH(Handshake, answer);
    QFETCH(QString, type);
    QFETCH(QString, reason);
    QFETCH(QAbstractSocket::SocketState, state);
    m_server.setHandshake(echo, answer);
    m_client->setTimeout(300);
    const Thrown thrown = thrownBy([&] { m_client->connectToServer(m_server.host(), m_server.port()); });
    QCOMPARE(thrown.type, type);
    QCOMPARE(thrown.reason, reason);
    // The state column says connected in the failing rows too: the exception does not close the
    // socket.
    QCOMPARE(m_client->socketState(), state);
    QCOMPARE(m_server.handshakes(), QStringList {echo});

    // A failed handshake leaves the socket open and unread: nothing is sent but what the caller
    // sends; disconnecting removes it.
    m_client->disconnectFromServer();
    QCOMPARE(m_client->socketState(), QAbstractSocket::UnconnectedState);
    // Disconnecting a second time must change nothing.
    m_client->disconnectFromServer();
    QCOMPARE(m_client->socketState(), QAbstractSocket::UnconnectedState);
    QTRY_COMPARE(m_server.openConnectionCount(), 0);
}

void TestClientObject::handshakeNamesTheObjectInUtf8()
{
    // One character takes two bytes in UTF-8 and one takes three, so the byte length (9) differs
    // from the character count (5), and a name sent in another encoding or with the wrong length
    // would not match.
    const QString name = QStringLiteral("Obj\u00e9t\u4e2d");
    m_server.addObject(name);
    EchoClient client(name);
    client.setTimeout(5000);
    client.connectToServer(m_server.host(), m_server.port());
    QCOMPARE(m_server.handshakes(), QStringList {name});
    // An object the server does not have: answer 1.
    EchoClient other(QStringLiteral("Nobody"));
    other.setTimeout(5000);
    const Thrown thrown = thrownBy([&] { other.connectToServer(m_server.host(), m_server.port()); });
    QCOMPARE(thrown.reason, QStringLiteral("Failed to instantiate server object"));
}

void TestClientObject::framesBehindTheAnswerAreRead()
{
    // A signal packet in the same write as the answer byte raises no further notification.
    m_server.setAfterHandshake(echo, TestRpc::signalFrame(3, QStringLiteral("hello")));
    connectClient();
    // The signal is handed on from the event loop, which QTRY_COMPARE runs; right after connecting
    // it need not be there yet.
    QTRY_COMPARE(m_client->received.size(), 1);
    QCOMPARE(m_client->received.at(0), TestRpc::signalPayload(3, QStringLiteral("hello")));
}

void TestClientObject::refusedConnection()
{
    QVERIFY(m_server.setRefusing(true));
    QSignalSpy errors(m_client, &QRPC::ClientObject::error);
    m_client->setTimeout(5000);
    const Thrown thrown = thrownBy([&] { m_client->connectToServer(m_server.host(), m_server.port()); });
    QCOMPARE(thrown.type, QStringLiteral("QRPC::ConnectFailedException"));
    QCOMPARE(thrown.reason, QStringLiteral("Connection refused"));
    QCOMPARE(m_client->socketState(), QAbstractSocket::UnconnectedState);
    // The failure is reported in two ways, by the exception and by one error signal.
    QCOMPARE(errors.size(), 1);
    QCOMPARE(errors.at(0).at(0).value<QAbstractSocket::SocketError>(), QAbstractSocket::ConnectionRefusedError);

    QVERIFY(m_server.setRefusing(false));
    // The same client object has to work after a refusal, so nothing of the failed attempt may
    // stay behind in it.
    connectClient();
    QCOMPARE(m_client->call(fromHex("00000001 2a")), fromHex("0000 2a"));
}

void TestClientObject::alreadyConnected()
{
    connectClient();
    const Thrown thrown = thrownBy([&] { m_client->connectToServer(m_server.host(), m_server.port()); });
    QCOMPARE(thrown.type, QStringLiteral("QRPC::AlreadyConnectedException"));
    QCOMPARE(thrown.reason, QStringLiteral("Already connected to the server"));
    // The second attempt is turned down before it reaches the server, and the first connection
    // goes on working, as the call below shows.
    QCOMPARE(m_server.handshakes().size(), 1);
    QCOMPARE(m_client->call(fromHex("00000001 01")), fromHex("0000 01"));
}

void TestClientObject::notConnectedConsumesNoId()
{
    connectClient();
    // sendPacket() returns the packet's id without waiting for a reply.
    const int first = m_client->sendPacket(fromHex("00000002"));
    EchoClient idle;
    const Thrown thrown = thrownBy([&] { idle.sendPacket(fromHex("00000002")); });
    QCOMPARE(thrown.type, QStringLiteral("QRPC::NotConnectedException"));
    QCOMPARE(thrown.reason, QStringLiteral("Not connected to the server"));
    const int second = m_client->sendPacket(fromHex("00000002"));
    // Clients share one id counter, so an id spent on the failed send would show as a gap: second
    // would be first + 2.
    QCOMPARE(second, first + 1);
    // Nothing waited for the replies, so the server may still be reading when the test gets here.
    QTRY_COMPARE(m_server.callCount(echo, 2), 2);
    QCOMPARE(m_server.calls().at(0).packetId, first);
    QCOMPARE(m_server.calls().at(1).packetId, second);
}

void TestClientObject::idsRunAcrossConnections()
{
    connectClient();
    EchoClient other;
    other.setTimeout(5000);
    other.connectToServer(m_server.host(), m_server.port());
    // Two clients take turns, so separate counters would give a and b unrelated numbers.
    const int a = m_client->sendPacket(fromHex("00000001"));
    const int b = other.sendPacket(fromHex("00000001"));
    const int c = m_client->sendPacket(fromHex("00000001"));
    QCOMPARE(b, a + 1);
    QCOMPARE(c, b + 1);
    // The reply to a normally comes before the one to c. It has to be kept during this wait, or
    // the next line would time out.
    QCOMPARE(m_client->waitForResponse(c), fromHex("0000"));
    QCOMPARE(m_client->waitForResponse(a), fromHex("0000"));
    QCOMPARE(other.waitForResponse(b), fromHex("0000"));
}

void TestClientObject::replyPayloads_data()
{
    QTest::addColumn<QByteArray>("lengthWord");
    QTest::addColumn<QByteArray>("payload");

    QTest::newRow("length 0: empty payload") << fromHex("00000000") << QByteArray(0, '\0');
    // Read as a signed number this length is -1, which stands for a null payload and is followed
    // by no bytes.
    QTest::newRow("length 0xFFFFFFFF: null payload") << fromHex("ffffffff") << QByteArray();
    QTest::newRow("three bytes") << fromHex("00000003") << fromHex("000102");
}

void TestClientObject::replyPayloads()
{
    QFETCH(QByteArray, lengthWord);
    QFETCH(QByteArray, payload);
    m_server.handle(echo, 2, [lengthWord, payload](const Call &call) {
        // header() writes the id and a length in four bytes each. Cutting it to the id makes room
        // for the length word under test.
        return Answer::raw(TestRpc::header(call.packetId, 0).left(4) + lengthWord + payload);
    });
    connectClient();
    const QByteArray reply = m_client->call(fromHex("00000002"));
    QCOMPARE(reply, payload);
    // QByteArray compares null and empty as equal, so the comparison above can't tell the first
    // two rows apart.
    QCOMPARE(reply.isNull(), payload.isNull());
    // Each frame consumed exactly its bytes: the next call is framed right.
    QCOMPARE(m_client->call(fromHex("00000001 77")), fromHex("0000 77"));
}

void TestClientObject::largeFramesBothWays()
{
    // Requests of 1480 bytes and more are flushed, not waited for; replies come in many reads.
    connectClient();
    // One byte below the threshold, the threshold itself, and a size far beyond a single read.
    for (const int size : {1479, 1480, 300000}) {
        QByteArray request = fromHex("00000001");
        for (int i = 0; request.size() < size; ++i)
            request += char(i);
        // Method 1 answers with a two-byte status and the bytes behind the method number: a
        // request of 1479 bytes carries 1475 argument bytes and brings back 1477.
        QCOMPARE(m_client->call(request), fromHex("0000") + request.mid(4));
    }
}

void TestClientObject::timeOutThenLateReplyDropped()
{
    // The reply leaves after 400 ms and the client gives up after 100, so it arrives when nobody
    // is waiting.
    m_server.handle(echo, 3, Answer::ok(QStringLiteral("late")).after(400));
    connectClient(100);
    QElapsedTimer clock;
    clock.start();
    // Declared outside the lambda, because the id is needed after the exception has ended it.
    int late = 0;
    const Thrown thrown = thrownBy([&] {
        late = m_client->sendPacket(fromHex("00000003"));
        m_client->waitForResponse(late);
    });
    QVERIFY(clock.elapsed() >= 100);
    QCOMPARE(thrown.type, QStringLiteral("QRPC::TimeoutException"));
    // The next call waits past the late reply, which is dropped on arrival.
    m_server.handle(
        echo, 1, [](const Call &call) { return Answer::payload(fromHex("0000") + call.arguments()).after(500); });
    m_client->setTimeout(5000);
    MessageCapture capture(MessageCapture::PassOn);
    // The dropped reply is reported as a debug message, which would be filtered out without this
    // rule.
    QLoggingCategory::setFilterRules(QStringLiteral("zuredi.services.rpc.debug=true"));
    QCOMPARE(m_client->call(fromHex("00000001 0102")), fromHex("0000 0102"));
    // The filter rules belong to the whole process; the empty text takes the rule back before
    // later tests run.
    QLoggingCategory::setFilterRules(QString());
    // The method 1 reply is held for 500 ms, so this call is still waiting when the 400 ms reply
    // comes in and gets dropped.
    QVERIFY(capture.mentions(QStringLiteral("reply to packet %1 that nobody waits for dropped").arg(late)));
    // A time-out does not end the connection.
    QCOMPARE(m_client->socketState(), QAbstractSocket::ConnectedState);
}

void TestClientObject::timeOutMessage()
{
    m_server.handle(echo, 3, Answer::none());
    connectClient(150);
    const int id = m_client->sendPacket(fromHex("00000003"));
    QElapsedTimer clock;
    clock.start();
    const Thrown thrown = thrownBy([&] { m_client->waitForResponse(id); });
    QVERIFY(clock.elapsed() > 150);
    // The message names the packet and, in brackets, the time-out in milliseconds.
    QCOMPARE(thrown.reason, QStringLiteral("waitForResponse: timed out waiting for packet %1 (150)").arg(id));
}

void TestClientObject::repliesOutOfOrder()
{
    // The first reply is held back and written after the second, in one write.
    m_server.handle(echo, 4, Answer::ok(QStringLiteral("first")).held());
    m_server.handle(echo, 5, Answer::ok(QStringLiteral("second")));
    connectClient();
    const int first = m_client->sendPacket(fromHex("00000004"));
    const int second = m_client->sendPacket(fromHex("00000005"));
    // The reply to the second packet comes first and has to be set aside while this call goes on
    // waiting for its own.
    QCOMPARE(m_client->waitForResponse(first), TestRpc::replyPayload(QStringLiteral("first")));
    QCOMPARE(m_client->waitForResponse(second), TestRpc::replyPayload(QStringLiteral("second")));

    // Waited for in the order they came.
    const int third = m_client->sendPacket(fromHex("00000004"));
    const int fourth = m_client->sendPacket(fromHex("00000005"));
    // Here the wanted reply comes first. The one behind it in the same write must not be lost,
    // since the next line asks for it.
    QCOMPARE(m_client->waitForResponse(fourth), TestRpc::replyPayload(QStringLiteral("second")));
    QCOMPARE(m_client->waitForResponse(third), TestRpc::replyPayload(QStringLiteral("first")));
}

void TestClientObject::duplicateAndStrayRepliesDropped()
{
    // A reply twice, and replies to ids never sent before and after it: one of them the id the
    // next packet gets.
    m_server.handle(echo, 6, [](const Call &call) {
        // For a call with id n the server writes a stray reply to n + 1, then the real reply
        // twice, then a stray one to -5.
        return Answer::ok(QStringLiteral("once"))
            .twice()
            .before(TestRpc::frame(call.packetId + 1, TestRpc::replyPayload(QStringLiteral("stray"))))
            .then(TestRpc::frame(-5, TestRpc::replyPayload(QStringLiteral("stray"))));
    });
    connectClient();
    // A client that stored the stray reply to n + 1 would return it from the next call, which gets
    // exactly that id.
    QCOMPARE(m_client->call(fromHex("00000006")), TestRpc::replyPayload(QStringLiteral("once")));
    // The packet whose id the stray reply named gets its own reply.
    for (int i = 0; i < 3; ++i)
        QCOMPARE(m_client->call(fromHex("00000001 05")), fromHex("0000 05"));
}

void TestClientObject::framesSplitAndCoalesced_data()
{
    QTest::addColumn<int>("piece");
    // A piece size of 0 leaves the writes whole.
    QTest::newRow("whole writes") << 0;
    QTest::newRow("one byte at a time") << 1;
    // A frame header takes eight bytes, so pieces of seven cut through headers and payloads at
    // changing places.
    QTest::newRow("seven bytes at a time") << 7;
}

void TestClientObject::framesSplitAndCoalesced()
{
    QFETCH(int, piece);
    // Three signal packets, an empty one and the reply coalesced in one write.
    const QByteArray signalFrames = TestRpc::signalFrame(1, qint32(10)) + TestRpc::frame(0, QByteArray(0, '\0'))
        + TestRpc::signalFrame(2, QStringLiteral("x"));
    // The signals precede the reply, so the client has to take three frames out of the stream
    // before it finds what the call waits for.
    m_server.handle(echo, 7, Answer::ok(qint32(77)).before(signalFrames));
    connectClient();
    // Set after connecting, so the splitting does not touch the handshake.
    m_server.setSplitWrites(piece, 1);
    QCOMPARE(m_client->call(fromHex("00000007")), TestRpc::replyPayload(qint32(77)));
    QTRY_COMPARE(m_client->received.size(), 3);
    // The frame with id 0 and an empty payload counts as a signal too and keeps its place between
    // the others.
    QCOMPARE(m_client->received,
        (QList<QByteArray> {TestRpc::signalPayload(1, qint32(10)), QByteArray(0, '\0'),
            TestRpc::signalPayload(2, QStringLiteral("x"))}));
}

void TestClientObject::badFrameLengthDropsTheConnection_data()
{
    QTest::addColumn<quint32>("length");
    // -1 means a null payload, which makes -2 the first negative length that is refused.
    QTest::newRow("-2") << quint32(0xfffffffe);
    QTest::newRow("most negative") << quint32(0x80000000);
    QTest::newRow("largest positive") << quint32(0x7fffffff);
    // Just past the boundary: this catches a comparison that is off by one.
    QTest::newRow("one above the largest frame") << quint32(QRPC::FrameReader::maximumPayloadSize + 1);
}

void TestClientObject::badFrameLengthDropsTheConnection()
{
    QFETCH(quint32, length);
    m_server.handle(echo, 8, [length](const Call &call) {
        // The 64 bytes behind the header must not be taken for further frames once the length has
        // been refused.
        return Answer::raw(TestRpc::header(call.packetId, length) + QByteArray(64, 'x'));
    });
    connectClient();
    QSignalSpy states(m_client, &QRPC::ClientObject::stateChanged);
    MessageCapture capture;
    // The call ends as soon as the bad header is read; it does not run into its time-out.
    const Thrown thrown = thrownBy([&] { m_client->call(fromHex("00000008")); });
    QCOMPARE(thrown.type, QStringLiteral("QRPC::LostConnectionException"));
    QCOMPARE(thrown.reason, QStringLiteral("waitForResponse: lost connection to the server"));
    QCOMPARE(m_client->socketState(), QAbstractSocket::UnconnectedState);
    QVERIFY(!states.isEmpty());
    QCOMPARE(states.last().at(0).value<QAbstractSocket::SocketState>(), QAbstractSocket::UnconnectedState);
    QCOMPARE(capture.warnings().size(), 1);
    // The log shows the length as a signed number: 0xfffffffe appears as -2.
    QVERIFY(capture.warnings().at(0).contains(QStringLiteral("sent a frame of length %1").arg(qint32(length))));

    // The object connects again, on a clean slate.
    connectClient();
    QCOMPARE(m_client->call(fromHex("00000001 09")), fromHex("0000 09"));
}

void TestClientObject::badFrameLengthOutsideACall()
{
    connectClient();
    QSignalSpy states(m_client, &QRPC::ClientObject::stateChanged);
    MessageCapture capture;
    // A whole signal, then a header whose length is -16 when read as a signed number.
    m_server.sendRaw(echo, TestRpc::signalFrame(1) + TestRpc::header(0, 0xfffffff0));
    // No call is waiting that could throw, so the loss shows in the socket state and in one
    // warning.
    QTRY_COMPARE(m_client->socketState(), QAbstractSocket::UnconnectedState);
    // The signal before the bad header was whole and still comes.
    QTRY_COMPARE(m_client->received.size(), 1);
    QCOMPARE(capture.warnings().size(), 1);
}

void TestClientObject::lostConnectionDuringCall_data()
{
    QTest::addColumn<Answer>("answer");
    QTest::newRow("closed instead of a reply") << Answer::close();
    // Six bytes are the id and half of the length word.
    QTest::newRow("cut in the header") << Answer::ok(QStringLiteral("cut")).cutAfter(6);
    // Twelve bytes are the whole header and the first four bytes of the payload.
    QTest::newRow("cut in the payload") << Answer::ok(QStringLiteral("cut")).cutAfter(12);
    QTest::newRow("closed late") << Answer::close().after(100);
}

void TestClientObject::lostConnectionDuringCall()
{
    QFETCH(Answer, answer);
    m_server.handle(echo, 9, answer);
    connectClient();
    const Thrown thrown = thrownBy([&] { m_client->call(fromHex("00000009")); });
    QCOMPARE(thrown.type, QStringLiteral("QRPC::LostConnectionException"));
    QCOMPARE(thrown.reason, QStringLiteral("waitForResponse: lost connection to the server"));

    // A reply that came whole before the close is still delivered.
    m_client->disconnectFromServer();
    // Replaces the row's answer for the second half: a complete reply with the close right behind
    // it.
    m_server.handle(echo, 9, Answer::ok(QStringLiteral("whole")).closing());
    connectClient();
    // The bytes that arrived have to be read before the loss is reported, or this call would throw
    // although its reply is there.
    QCOMPARE(m_client->call(fromHex("00000009")), TestRpc::replyPayload(QStringLiteral("whole")));
}

void TestClientObject::noTimeOutWaitsUntilTheConnectionDrops()
{
    m_server.handle(echo, 9, Answer::close().after(300));
    // With a time-out of 0 only the server's closing can end the call.
    connectClient(0);
    QElapsedTimer clock;
    clock.start();
    const Thrown thrown = thrownBy([&] { m_client->call(fromHex("00000009")); });
    QCOMPARE(thrown.type, QStringLiteral("QRPC::LostConnectionException"));
    // The server closes after 300 ms; the lower bound leaves some room for inexact timers.
    QVERIFY(clock.elapsed() >= 250);
}

void TestClientObject::signalsDuringACallComeAfterIt()
{
    // Signals that come while the call waits are queued and emitted from the event loop, in
    // arrival order with those that come later.
    m_server.handle(
        echo, 10, Answer::ok(qint32(1)).after(50).before(TestRpc::signalFrame(1) + TestRpc::signalFrame(2)));
    connectClient();
    QCOMPARE(m_client->call(fromHex("0000000a")), TestRpc::replyPayload(qint32(1)));
    // The event loop has not run since the signals arrived, so none of them may have been handed
    // on yet.
    QVERIFY(m_client->received.isEmpty());
    m_server.emitSignal(echo, 3);
    QTRY_COMPARE(m_client->received.size(), 3);
    // Signals 1 and 2 were queued during the call, and 3 came later; a queue that let newer
    // signals pass would show here.
    QCOMPARE(m_client->received, (QList<QByteArray> {fromHex("00000001"), fromHex("00000002"), fromHex("00000003")}));
}

void TestClientObject::signalQueueLimits()
{
    QCOMPARE(m_client->signalQueueByteLimit(), QRPC::defaultSignalQueueBytes);
    QCOMPARE(m_client->signalQueuePacketLimit(), QRPC::defaultSignalQueuePackets);
    // Limits below 1 are raised to 1, so a queue that can hold nothing cannot be set up.
    m_client->setSignalQueueLimit(0, -3);
    QCOMPARE(m_client->signalQueueByteLimit(), qint64(1));
    QCOMPARE(m_client->signalQueuePacketLimit(), 1);

    // Signals up to the limit wait for the event loop; the queue empties as they are handed on.
    m_client->setSignalQueueLimit(12, 3);
    m_server.handle(echo, 10,
        Answer::ok(qint32(1)).before(TestRpc::signalFrame(1) + TestRpc::signalFrame(2) + TestRpc::signalFrame(3)));
    connectClient();
    QCOMPARE(m_client->call(fromHex("0000000a")), TestRpc::replyPayload(qint32(1)));
    // Read before the event loop runs, while the three signals are still queued.
    QCOMPARE(m_client->queuedSignalPackets(), 3);
    QCOMPARE(m_client->queuedSignalBytes(), qint64(12));
    QTRY_COMPARE(m_client->received.size(), 3);
    QCOMPARE(m_client->queuedSignalPackets(), 0);
    QCOMPARE(m_client->queuedSignalBytes(), qint64(0));
    // The peaks stay after the queue has emptied, unlike the two current counts.
    QCOMPARE(m_client->peakQueuedSignalBytes(), qint64(12));
    QCOMPARE(m_client->peakQueuedSignalPackets(), 3);
}

void TestClientObject::signalFloodDuringACall_data()
{
    QTest::addColumn<int>("filler");
    QTest::addColumn<qint64>("byteLimit");
    QTest::addColumn<int>("packetLimit");

    // Signals of 4004 bytes: 65 of them take 260260 of the 262144 bytes allowed, and the next one
    // no longer fits. The packet limit is out of reach.
    QTest::newRow("large signals: the byte limit") << 4000 << qint64(256 * 1024) << 1000000;
    // 2000 signals of four bytes take just 8000 bytes, so the count is what ends this row.
    QTest::newRow("small signals: the packet limit") << 0 << QRPC::defaultSignalQueueBytes << 2000;
}

void TestClientObject::signalFloodDuringACall()
{
    // A server that floods signals while a call waits (and never answers it) would fill memory
    // until the call timed out: past the queue's limit the client gives up on the connection.
    QFETCH(int, filler);
    QFETCH(qint64, byteLimit);
    QFETCH(int, packetLimit);
    TestRpc::FloodingServer flood(1, filler);
    QVERIFY2(flood.start(), qPrintable(flood.errorString()));
    m_client->setSignalQueueLimit(byteLimit, packetLimit);
    // Far beyond what the test may take: the limit has to end the call, not the time-out.
    m_client->setTimeout(600000);
    // Connects directly because connectClient() would go to the shared server and shorten the
    // time-out.
    m_client->connectToServer(flood.host(), flood.port());
    // Created after connecting, so it records the loss and not the states passed through on the
    // way in.
    QSignalSpy states(m_client, &QRPC::ClientObject::stateChanged);
    MessageCapture capture;
    const Thrown thrown = thrownBy([&] { m_client->call(fromHex("00000001 01")); });

    QCOMPARE(thrown.type, QStringLiteral("QRPC::LostConnectionException"));
    QCOMPARE(thrown.reason,
        QStringLiteral("waitForResponse: connection closed: the server sent more signals than may wait (at most %1 "
                       "packets or %2 bytes)")
            .arg(packetLimit)
            .arg(byteLimit));
    QCOMPARE(m_client->socketState(), QAbstractSocket::UnconnectedState);
    QVERIFY(!states.isEmpty());
    const QStringList warnings = capture.warnings();
    // One warning for the connection, however many signals were in the flood.
    QCOMPARE(warnings.size(), 1);
    QVERIFY2(warnings.first().contains(
                 QStringLiteral("Echo at 127.0.0.1:%1 sent more signals than may wait").arg(flood.port())),
        qPrintable(warnings.first()));

    // The queue never held more than its limit, though the server sent more, and it went with
    // the connection: nothing of the flood is handed on afterwards.
    const int signalBytes = 4 + filler;
    QVERIFY(m_client->peakQueuedSignalBytes() <= byteLimit);
    QVERIFY(m_client->peakQueuedSignalPackets() <= packetLimit);
    // Shows that the client did not give up early: either one more signal would have passed the
    // byte limit, or the packet count had reached its own.
    QVERIFY(m_client->peakQueuedSignalBytes() + signalBytes > byteLimit
        || m_client->peakQueuedSignalPackets() == packetLimit);
    QVERIFY(flood.bytesSent() > m_client->peakQueuedSignalBytes() + signalBytes);
    QCOMPARE(m_client->queuedSignalBytes(), qint64(0));
    QCOMPARE(m_client->queuedSignalPackets(), 0);
    QTRY_VERIFY(flood.sawClose());
    // Gives a wrongly kept signal the chance to be delivered before the next line looks.
    QCoreApplication::processEvents();
    QVERIFY(m_client->received.isEmpty());

    // A new connection starts with an empty queue and the plain loss message.
    connectClient();
    QCOMPARE(m_client->call(fromHex("00000001 09")), fromHex("0000 09"));
    m_server.handle(echo, 8, Answer::close());
    const Thrown lost = thrownBy([&] { m_client->call(fromHex("00000008")); });
    // The reason for the earlier closing must not stick to the object and turn up in the report of
    // an ordinary loss.
    QCOMPARE(lost.reason, QStringLiteral("waitForResponse: lost connection to the server"));
}

void TestClientObject::signalsBehindTheAnswerBeyondTheLimit()
{
    // A handshake answer followed by more signals than may wait is no connection to keep.
    m_server.setAfterHandshake(echo, TestRpc::signalFrame(1) + TestRpc::signalFrame(2));
    // Two signals of four bytes stay far below 1000 bytes, so the limit of one packet decides.
    m_client->setSignalQueueLimit(1000, 1);
    m_client->setTimeout(5000);
    MessageCapture capture;
    const Thrown thrown = thrownBy([&] { m_client->connectToServer(m_server.host(), m_server.port()); });
    QCOMPARE(thrown.type, QStringLiteral("QRPC::ConnectFailedException"));
    // The limit is passed while connecting, so the text about the queue comes inside a handshake
    // failure and not as a lost connection.
    QCOMPARE(thrown.reason,
        QStringLiteral("Handshake failed: connection closed: the server sent more signals than may wait (at most 1 "
                       "packets or 1000 bytes)"));
    QCOMPARE(m_client->socketState(), QAbstractSocket::UnconnectedState);
    QCOMPARE(capture.warnings().size(), 1);
    QCoreApplication::processEvents();
    QVERIFY(m_client->received.isEmpty());

    // The same without waiting.
    QRPC::Reply<void> outcome = QRPC::Reply<void>::of();
    bool done = false;
    // The outcome arrives in the callback, which runs from the event loop; nothing is thrown at
    // this point.
    m_client->connectAsync(m_server.host(), m_server.port(), [&](const QRPC::Reply<void> &reply) {
        outcome = reply;
        done = true;
    });
    QTRY_VERIFY(done);
    // get() throws the failure stored in the reply, so both ways of connecting can be compared by
    // type and reason.
    const Thrown async = thrownBy([&] { outcome.get(); });
    QCOMPARE(async.type, QStringLiteral("QRPC::ConnectFailedException"));
    QCOMPARE(async.reason, thrown.reason);
    QVERIFY(m_client->received.isEmpty());
}

void TestClientObject::disconnectForgetsTheConnection()
{
    // Signal packets not yet dispatched and half a frame are left behind by a disconnection:
    // nothing of one connection reaches the next.
    m_server.handle(echo, 11, Answer::ok().before(TestRpc::signalFrame(1)).then(fromHex("00000000 000000")));
    connectClient();
    QCOMPARE(m_client->call(fromHex("0000000b")), fromHex("0000"));
    // No event loop has run since the call, so signal 1 is still queued at this point and has to
    // be discarded.
    m_client->disconnectFromServer();
    connectClient();
    m_server.emitSignal(echo, 2);
    QCOMPARE(m_client->call(fromHex("00000001 31")), fromHex("0000 31"));
    QTRY_COMPARE(m_client->received.size(), 1);
    // Only the new connection's signal arrives; the queued signal 1 would have come first.
    QCOMPARE(m_client->received.at(0), fromHex("00000002"));
}

void TestClientObject::disconnectInsideAHandlerStopsTheRest()
{
    connectClient();
    // Closes the connection from inside the delivery of the first signal, while the client is
    // still working through what it has read.
    m_client->onSignal = [this](const QByteArray &) { m_client->disconnectFromServer(); };
    m_server.sendRaw(echo, TestRpc::signalFrame(1) + TestRpc::signalFrame(2) + TestRpc::signalFrame(3));
    QTRY_COMPARE(m_client->socketState(), QAbstractSocket::UnconnectedState);
    // The other two were read with the first and belonged to the connection that was closed.
    QTRY_COMPARE(m_server.openConnectionCount(), 0);
    // Looked at after the server has seen the close, so the two remaining signals had time to turn
    // up if they were still queued.
    QCOMPARE(m_client->received.size(), 1);
}

void TestClientObject::disconnectFromTheSocketsOwnSignal()
{
    // A caller that disconnects from a slot of the state or error signal, as the server
    // sessions do on a loss: the socket must outlive its own signal.
    for (const bool onError : {false, true}) {
        connectClient();
        // Kept so that the slot can be removed after its round; otherwise the error slot would
        // still act in the round meant for the state signal.
        QMetaObject::Connection link;
        if (onError) {
            // Client and slot are in the same thread, so the slot runs directly inside the
            // signal's emission.
            link
                = connect(m_client, &QRPC::ClientObject::error, m_client, [this] { m_client->disconnectFromServer(); });
        } else {
            link = connect(
                m_client, &QRPC::ClientObject::stateChanged, m_client, [this](QAbstractSocket::SocketState state) {
                    if (state == QAbstractSocket::UnconnectedState || state == QAbstractSocket::ClosingState)
                        m_client->disconnectFromServer();
                });
        }
        // The server ends the connection, so the signals come from the socket and not from a call
        // made by the test.
        m_server.closeConnections(echo);
        QTRY_COMPARE(m_client->socketState(), QAbstractSocket::UnconnectedState);
        disconnect(link);
        connectClient();
        // A working call on a new connection shows that disconnecting inside the signal left the
        // client usable.
        QCOMPARE(m_client->call(fromHex("00000001 44")), fromHex("0000 44"));
        m_client->disconnectFromServer();
    }
}

void TestClientObject::reconnectAfterTheServerClosed()
{
    connectClient();
    m_server.closeConnections(echo);
    // The client learns of the close through the event loop, which this line runs.
    QTRY_COMPARE(m_client->socketState(), QAbstractSocket::UnconnectedState);
    const Thrown thrown = thrownBy([&] { m_client->call(fromHex("00000001")); });
    // The loss was noticed before the call began, so it is reported as not connected and not as a
    // lost connection.
    QCOMPARE(thrown.type, QStringLiteral("QRPC::NotConnectedException"));
    // Works without a disconnectFromServer() in between.
    connectClient();
    QCOMPARE(m_client->call(fromHex("00000001 55")), fromHex("0000 55"));
}

void TestClientObject::stateSignalsRelayed()
{
    QSignalSpy states(m_client, &QRPC::ClientObject::stateChanged);
    connectClient();
    QVERIFY(!states.isEmpty());
    QCOMPARE(states.last().at(0).value<QAbstractSocket::SocketState>(), QAbstractSocket::ConnectedState);
    // Drops the states seen while connecting, so the last entry below has to come from the
    // disconnection.
    states.clear();
    m_client->disconnectFromServer();
    // Checked without running the event loop: the signal comes before disconnectFromServer()
    // returns.
    QVERIFY(!states.isEmpty());
    QCOMPARE(states.last().at(0).value<QAbstractSocket::SocketState>(), QAbstractSocket::UnconnectedState);
}

void TestClientObject::keepAliveActsOnlyWhileConnected()
{
    QSignalSpy timedOut(m_client, &QRPC::ClientObject::keepAliveTimedOut);
    // The first number is the interval between the client's pings, the second the time it goes
    // without a server ping before it signals; both are in milliseconds.
    m_client->enableKeepAlive(20, 30);
    // 150 ms are several times both intervals, so a timer that ran without a connection would have
    // fired.
    runEventLoopFor(150);
    QCOMPARE(timedOut.size(), 0);
    QVERIFY(m_server.handshakes().isEmpty());

    connectClient();
    // Keep-alive was enabled before connecting and starts to act with the connection; it need not
    // be enabled again.
    QTRY_VERIFY(timedOut.size() >= 1);
    QTRY_VERIFY(m_server.callCount(echo, 0) >= 1);

    m_client->disconnectFromServer();
    // A ping written just before the close is still counted: the server reads up to the end first.
    QTRY_COMPARE(m_server.openConnectionCount(), 0);
    timedOut.clear();
    // Has to come after the wait for the closed connection, or a ping still being read would be
    // counted below.
    m_server.clearCalls();
    runEventLoopFor(150);
    QCOMPARE(timedOut.size(), 0);
    QCOMPARE(m_server.callCount(echo, 0), 0);
}

void TestClientObject::pingsGoOut()
{
    // The huge second interval keeps the time-out out of this test, which looks at outgoing pings
    // alone.
    m_client->enableKeepAlive(25, 1000000);
    connectClient();
    QTRY_VERIFY(m_server.callCount(echo, 0) >= 3);
    // A ping is a call of method 0 without arguments, so its payload is just the method number.
    for (const Call &call : m_server.calls(echo))
        QCOMPARE(call.payload, fromHex("00000000"));
}

void TestClientObject::keepAliveTimesOutWithoutServerPings()
{
    // Here the roles are swapped: no ping goes out in the time the test takes, and the server
    // sends none.
    m_client->enableKeepAlive(1000000, 60);
    QSignalSpy timedOut(m_client, &QRPC::ClientObject::keepAliveTimedOut);
    connectClient();
    // It repeats each interval until something restarts it.
    QTRY_VERIFY(timedOut.size() >= 2);
}

void TestClientObject::serverPingsRestartTheKeepAlive()
{
    m_client->enableKeepAlive(1000000, 1000);
    QSignalSpy timedOut(m_client, &QRPC::ClientObject::keepAliveTimedOut);
    connectClient();
    // Sixty pings at 20 ms take about 1200 ms, more than the 1000 ms after which a client without
    // pings would signal.
    m_server.startPingingClients(20);
    // Sixty pings span more than the keep-alive time-out.
    QTRY_VERIFY_WITH_TIMEOUT(m_server.pingsSent() >= 60, 30000);
    QCOMPARE(timedOut.size(), 0);
    m_server.stopPingingClients();
    // Once the pings stop the signal does come, which proves that they had been holding it back.
    QTRY_VERIFY(timedOut.size() >= 1);
}

void TestClientObject::serverPingWithoutKeepAliveWarns()
{
    connectClient();
    MessageCapture capture;
    // Signal 0 has the payload 00000000, which EchoClient turns into pingClient(). Keep-alive was
    // not enabled on this client, hence the warning.
    m_server.emitSignal(echo, 0);
    QTRY_COMPARE(capture.count(QtWarningMsg,
                     QStringLiteral("ClientObject::onPingClient(): keep alive not enabled for this client")),
        1);
}

void TestClientObject::failedPingIsOnlyLogged()
{
    // A ping that times out; the reply's content is never examined.
    m_server.handle(echo, 0, Answer::none());
    QLoggingCategory::setFilterRules(QStringLiteral("zuredi.services.rpc.debug=true"));
    MessageCapture capture;
    m_client->enableKeepAlive(20, 1000000);
    // The short time-out lets the ping fail quickly; the default would make the test wait five
    // seconds.
    connectClient(100);
    QTRY_VERIFY(capture.mentions(QStringLiteral("[ClientObject::onPingServer()]caught exception:")));
    QLoggingCategory::setFilterRules(QString());
    // The exception of a failed ping stays inside the client, and the connection is kept.
    QCOMPARE(m_client->socketState(), QAbstractSocket::ConnectedState);
}

void TestClientObject::clientInAThreadWithoutEventLoop()
{
    // The connection tests make, use and delete a client in a thread of their own.
    QString result;
    // The thread runs this function and no event loop, so connecting, calling and disconnecting
    // all have to do their own waiting.
    QScopedPointer<QThread> thread(QThread::create([this, &result] {
        EchoClient client;
        client.setTimeout(5000);
        try {
            client.connectToServer(m_server.host(), m_server.port());
            result = QString::fromLatin1(client.call(fromHex("00000001 6162")).toHex());
            client.disconnectFromServer();
            // The second round shows that a disconnection without an event loop leaves nothing
            // that blocks a new connection.
            client.connectToServer(m_server.host(), m_server.port());
            client.disconnectFromServer();
        } catch (const QRPC::Exception &exception) {
            // An exception must not leave the thread's function, which would end the program. Its
            // message becomes the result and shows up in the comparison.
            result = exception.message();
        }
    }));
    thread->start();
    // result is written in the other thread and may be read only after this wait has succeeded.
    QVERIFY(thread->wait(30000));
    // Two status bytes 0000, then the argument bytes 6162 sent back.
    QCOMPARE(result, QStringLiteral("00006162"));
}

void TestClientObject::instanceCountLines()
{
    MessageCapture capture;
    // The switch is global, like the filter rules, so both are put back before anything is
    // checked.
    QRPC_DEBUG_CLIENT_INSTANCE_COUNT = true;
    QLoggingCategory::setFilterRules(QStringLiteral("zuredi.services.rpc.debug=true"));
    {
        // The inner scope makes the destructor run while its message is still switched on and
        // captured.
        EchoClient client;
    }
    QRPC_DEBUG_CLIENT_INSTANCE_COUNT = false;
    QLoggingCategory::setFilterRules(QString());
    QCOMPARE(capture.count(QtDebugMsg, QStringLiteral("QRPC::ClientObject::CTOR@[")), 1);
    QCOMPARE(capture.count(QtDebugMsg, QStringLiteral("QRPC::ClientObject::DTOR@[")), 1);
    // m_client lives too: two, then one.
    QVERIFY(capture.debugs().at(0).endsWith(QStringLiteral("] 2")));
    QVERIFY(capture.debugs().at(1).endsWith(QStringLiteral("] 1")));
}

QTEST_GUILESS_MAIN(TestClientObject)
#include "tst_clientobject.moc"
