// The client's calls without waiting, against the RPC stand-in on 127.0.0.1: connecting, calls,
// time-outs, lost connections and the keep-alive ping run from the event loop, so a server that
// takes the connection and never answers does not stall the thread that owns the client.

#include "GuiGapProbe.h"
#include "MessageCapture.h"
#include "TestRpcServer.h"

#include "services/rpc/ClientObject.h"
#include "services/rpc/Exception.h"
#include "util/thread/GuiThreadCheck.h"

#include <QGuiApplication>
#include <QPointer>
#include <QtTest>

#include <memory>
#include <optional>

using TestRpc::Answer;
using TestRpc::Handshake;
namespace GuiThreadCheck = Thread::GuiThreadCheck;

namespace {

// Stub that offers the same remote methods in a blocking form and one that takes a handler. The
// number in each call, not the name beside it, selects the handler registered on the server, so it
// has to match the numbers used in handle(). The object name is a parameter because the server
// picks its handshake behaviour by object: "Silent", for example, gets no answer at all.
class ProbeClient : public QRPC::ClientObject
{
    Q_OBJECT

public:
    explicit ProbeClient(const QString &object = QStringLiteral("Echo"))
        : m_object(object)
    {
    }
    QString serverObjectName() const override { return m_object; }
    qint32 add(qint32 value) const { return call<qint32>("add", 1, value); }
    void addAsync(qint32 value, const QRPC::Done<qint32> &done) { callAsync<qint32>("add", 1, done, value); }
    void slowAsync(const QRPC::Done<qint32> &done) { callAsync<qint32>("slow", 3, done); }
    // Sends no argument, and the name stays "probe" whatever the number, so a test can reach any
    // server handler, or a number that has none, without a stub method of its own.
    void methodAsync(qint32 method, const QRPC::Done<qint32> &done) { callAsync<qint32>("probe", method, done); }
    qint32 method(qint32 method) const { return call<qint32>("probe", method); }

signals:
    void pingClient();

protected:
    void doSignalFromServer(const QByteArray &) override { }

private:
    QString m_object;
};

// What a call without waiting delivered: its value, or the failure's type and reason.
template<typename Result>
struct Outcome
{
    // Set before the reply is opened, so a failed call counts as done too.
    bool done = false;
    Result value {};
    // Stays empty on success, so comparing it with QString() checks that no QRPC::Exception came
    // out of the reply.
    QString type;
    QString reason;
    // Counts the handler's runs, because done alone cannot tell one delivery from two.
    int deliveries = 0;

    // The returned handler keeps a pointer to this object, so the Outcome must stay at the same
    // address until the delivery has happened.
    QRPC::Done<Result> handler()
    {
        return [this](const QRPC::Reply<Result> &reply) {
            ++deliveries;
            done = true;
            // get() throws the call's failure. It is caught here so that it ends up in type and
            // reason instead of leaving the handler and passing through the event loop.
            try {
                if constexpr (std::is_void_v<Result>)
                    reply.get();
                else
                    value = reply.get();
            } catch (const QRPC::Exception &e) {
                type = e.type();
                reason = e.reason();
            }
        };
    }
};

// Outcome has a member of the result type, which cannot be void, so a connect, which delivers no
// value, records its result here.
struct VoidOutcome
{
    bool done = false;
    QString type;
    QString reason;
    QRPC::Done<void> handler()
    {
        return [this](const QRPC::Reply<void> &reply) {
            done = true;
            try {
                reply.get();
            } catch (const QRPC::Exception &e) {
                type = e.type();
                reason = e.reason();
            }
        };
    }
};

} // namespace

// Each test makes its own client, but all share one server, and handlers registered by one test
// stay there for the next. A test that depends on a handler therefore registers it itself or
// relies on initTestCase, and one whose handler would disturb others removes it again.
class TestClientObjectAsync : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        // A failure here ends the run before any test function starts, as none of them can work
        // without the server.
        QVERIFY2(m_server.start(), qPrintable(m_server.errorString()));
        m_server.addObject(QStringLiteral("Echo"));
        m_server.addObject(QStringLiteral("Silent"), Handshake::NoAnswer);
        m_server.addObject(QStringLiteral("Closing"), Handshake::Close);
        m_server.addObject(QStringLiteral("Broken"), Handshake::CannotInstantiate);
        m_server.addObject(QStringLiteral("Nameless"), Handshake::NoObjectName);
        // Adds 2 to the argument, so the result shows which call it belongs to: add(1) gives 3 and
        // add(5) gives 7.
        m_server.handle(QStringLiteral("Echo"), 1, [](const TestRpc::Call &call) {
            qint32 value = 0;
            call.read(value);
            return Answer::ok(qint32(value + 2));
        });
        // The delay of 150 is longer than the time-out of 50 in lateReplyDropped, which needs this
        // answer to come too late.
        m_server.handle(QStringLiteral("Echo"), 3, Answer::ok(qint32(7)).after(150));
    }
    // Runs before every test and every data row. Warnings of the previous row are cleared, and the
    // server accepts connections again after the "refused" row.
    void init()
    {
        GuiThreadCheck::setEnabled(true);
        GuiThreadCheck::reset();
        m_server.setRefusing(false);
    }
    void cleanupTestCase() { GuiThreadCheck::setEnabled(false); }

    void connect_data()
    {
        QTest::addColumn<QString>("object");
        QTest::addColumn<bool>("refusing");
        // "*" stands for a failure whose text is not compared, only required to be non-empty.
        QTest::addColumn<QString>("reason"); // empty: connected
        // Whether the socket is still up after the outcome. A handshake that fails or times out
        // leaves it open; a close by the server or a refusal does not.
        QTest::addColumn<bool>("socketKept");
        QTest::newRow("ready") << "Echo" << false << "" << true;
        QTest::newRow("handshake never answered") << "Silent" << false << "Handshake timed out" << true;
        QTest::newRow("cannot instantiate") << "Broken" << false << "Failed to instantiate server object" << true;
        QTest::newRow("no object name") << "Nameless" << false << "Failed to get server object name" << true;
        QTest::newRow("closed instead of answering") << "Closing" << false << "*" << false;
        QTest::newRow("refused") << "Echo" << true << "*" << false;
    }

    // The outcome of the blocking form, delivered from the event loop; the thread keeps turning.
    void connect()
    {
        QFETCH(QString, object);
        QFETCH(bool, refusing);
        QFETCH(QString, reason);
        QFETCH(bool, socketKept);
        MessageCapture quiet;
        QVERIFY(m_server.setRefusing(refusing));
        ProbeClient client(object);
        client.setTimeout(400);
        VoidOutcome outcome;
        GuiGapProbe probe(400);
        client.connectAsync(m_server.host(), m_server.port(), outcome.handler());
        // Holds for the refused row as well: even a failure that comes quickly must not reach the
        // handler from inside connectAsync.
        QVERIFY(client.isConnecting());
        QVERIFY(!outcome.done);
        QTRY_VERIFY(outcome.done);
        QVERIFY2(probe.withoutWaiting(), qPrintable(probe.report()));
        QVERIFY(!client.isConnecting());
        if (reason.isEmpty()) {
            QCOMPARE(outcome.type, QString());
            QCOMPARE(client.socketState(), QAbstractSocket::ConnectedState);
            // A real call proves that the handshake was completed and not just the socket
            // connected. It blocks on purpose, so its warning is cleared before the check at the
            // end that the list is empty.
            QCOMPARE(client.add(1), 3);
            GuiThreadCheck::reset();
        } else {
            QCOMPARE(outcome.type, QStringLiteral("QRPC::ConnectFailedException"));
            if (reason != QLatin1String("*"))
                QCOMPARE(outcome.reason, reason);
            else
                QVERIFY(!outcome.reason.isEmpty());
            QCOMPARE(client.socketState() != QAbstractSocket::UnconnectedState, socketKept);
        }
        // Has to close the socket in every row, including those where a failed handshake left it
        // open.
        client.disconnectFromServer();
        QCOMPARE(client.socketState(), QAbstractSocket::UnconnectedState);
        QCOMPARE(GuiThreadCheck::warnings(), QStringList());
    }

    void connectAbandoned_data()
    {
        QTest::addColumn<bool>("deleted");
        QTest::newRow("disconnected") << false;
        QTest::newRow("deleted") << true;
    }

    // Disconnecting ends an attempt under way with its failure; deleting the client drops it.
    void connectAbandoned()
    {
        QFETCH(bool, deleted);
        auto client = std::make_unique<ProbeClient>(QStringLiteral("Silent"));
        // Long enough that the time-out does not end the attempt before the disconnect or the
        // deletion does.
        client->setTimeout(10000);
        bool called = false;
        QString reason;
        client->connectAsync(m_server.host(), m_server.port(), [&](const QRPC::Reply<void> &reply) {
            called = true;
            try {
                reply.get();
            } catch (const QRPC::Exception &e) {
                reason = e.reason();
            }
        });
        QTRY_VERIFY(m_server.handshakes().contains(QStringLiteral("Silent")));
        if (deleted) {
            client.reset();
            // Deliveries are queued: whatever was posted has run after this.
            QCoreApplication::processEvents();
            QVERIFY(!called);
            return;
        }
        // The failure is queued and not delivered from within this call, so the test waits for it
        // with QTRY_VERIFY.
        client->disconnectFromServer();
        QTRY_VERIFY(called);
        QCOMPARE(reason, QStringLiteral("Disconnected while connecting"));
        QCOMPARE(client->socketState(), QAbstractSocket::UnconnectedState);
    }

    // Method 1 answers, 4 stays silent, 5 closes the connection and 6 has no handler. The value 0
    // in the failing rows is not compared.
    void call_data()
    {
        QTest::addColumn<int>("method");
        QTest::addColumn<int>("value"); // the result when no failure is expected
        QTest::addColumn<QString>("type"); // empty: answered
        QTest::newRow("answered") << 1 << 7 << "";
        QTest::newRow("never answered") << 4 << 0 << "QRPC::TimeoutException";
        QTest::newRow("closed instead of answering") << 5 << 0 << "QRPC::LostConnectionException";
        QTest::newRow("no such method") << 6 << 0 << "QRPC::UnknownExceptionException";
    }

    // A call's reply, time-out, loss or exception, delivered once from the event loop.
    void call()
    {
        QFETCH(int, method);
        QFETCH(int, value);
        QFETCH(QString, type);
        MessageCapture quiet;
        m_server.handle(QStringLiteral("Echo"), 4, Answer::none());
        m_server.handle(QStringLiteral("Echo"), 5, Answer::close());
        ProbeClient client;
        client.setTimeout(300);
        client.connectToServer(m_server.host(), m_server.port());
        // The blocking connect above is recorded as well; without this the final check for no
        // warnings would fail.
        GuiThreadCheck::reset();
        Outcome<qint32> outcome;
        GuiGapProbe probe(300);
        // Method 1 reads an argument, which methodAsync does not send. With 5 the server returns
        // 7, the value in the data row.
        if (method == 1)
            client.addAsync(5, outcome.handler());
        else
            client.methodAsync(method, outcome.handler());
        QVERIFY(!outcome.done);
        QTRY_VERIFY(outcome.done);
        QVERIFY2(probe.withoutWaiting(), qPrintable(probe.report()));
        QCOMPARE(outcome.type, type);
        if (type.isEmpty())
            QCOMPARE(outcome.value, value);
        // The reason ends with the time-out that was set, here 300, so this text has to change
        // together with setTimeout above.
        if (type == QLatin1String("QRPC::TimeoutException"))
            QVERIFY(outcome.reason.endsWith(QStringLiteral(" (300)")));
        // One more turn of the event loop gives a second queued delivery the chance to arrive
        // before the deliveries are counted.
        QCoreApplication::processEvents();
        QCOMPARE(outcome.deliveries, 1);
        QCOMPARE(GuiThreadCheck::warnings(), QStringList());
    }

    // A reply that comes after its time-out is dropped; the next call gets its own.
    void lateReplyDropped()
    {
        MessageCapture quiet;
        ProbeClient client;
        client.setTimeout(50);
        client.connectToServer(m_server.host(), m_server.port());
        Outcome<qint32> late;
        client.slowAsync(late.handler());
        QTRY_VERIFY(late.done);
        QCOMPARE(late.type, QStringLiteral("QRPC::TimeoutException"));
        // The next call must not run under the limit of 50 that was meant for the slow one.
        client.setTimeout(2000);
        // Waiting for this message makes sure the late reply has been read before the next call
        // starts. That reply carries 7 and the next call expects 3, so a mix-up would show in the
        // value.
        QTRY_VERIFY(quiet.mentions(QStringLiteral("that nobody waits for dropped")));
        Outcome<qint32> next;
        client.addAsync(1, next.handler());
        QTRY_VERIFY(next.done);
        QCOMPARE(next.type, QString());
        QCOMPARE(next.value, 3);
        QCOMPARE(late.deliveries, 1);
    }

    // A reply read by a blocking call's wait reaches its handler only once that call returned.
    void deliveredAfterBlockingWait()
    {
        // Answers after the add sent first, so that the add's reply comes in while the blocking
        // call is still waiting.
        m_server.handle(QStringLiteral("Echo"), 8, Answer::ok(qint32(8)).after(300));
        ProbeClient client;
        client.setTimeout(5000);
        client.connectToServer(m_server.host(), m_server.port());
        Outcome<qint32> quick;
        client.addAsync(1, quick.handler());
        const qint32 slow = client.method(8);
        QCOMPARE(slow, 8);
        // No event loop has run since the blocking call returned, so a handler that is done here
        // must have been run from inside its wait.
        QVERIFY(!quick.done);
        QTRY_VERIFY(quick.done);
        QCOMPARE(quick.value, 3);
    }

    // Calls waiting when the connection goes fail with the loss; calls without a connection fail
    // with NotConnectedException, also delivered later.
    void lostAndNotConnected()
    {
        // Registered here too, so that the test does not depend on call() having run first.
        m_server.handle(QStringLiteral("Echo"), 4, Answer::none());
        ProbeClient client;
        client.setTimeout(0);
        Outcome<qint32> before;
        client.methodAsync(4, before.handler());
        QVERIFY(!before.done);
        QTRY_VERIFY(before.done);
        QCOMPARE(before.type, QStringLiteral("QRPC::NotConnectedException"));

        client.connectToServer(m_server.host(), m_server.port());
        // The server is shared, so the count is taken as a base before sending and only the
        // increase is checked.
        const int sent = m_server.callCount(QStringLiteral("Echo"), 4);
        Outcome<qint32> waiting;
        client.methodAsync(4, waiting.handler());
        // Closing only after the server has received the call makes sure that the call is really
        // waiting for its answer when the connection goes.
        QTRY_COMPARE(m_server.callCount(QStringLiteral("Echo"), 4), sent + 1);
        m_server.closeConnections(QStringLiteral("Echo"));
        QTRY_VERIFY(waiting.done);
        QCOMPARE(waiting.type, QStringLiteral("QRPC::LostConnectionException"));
    }

    // The keep-alive ping waits for nothing: against a server that never answers it the thread
    // keeps turning, and an unanswered ping is not stacked with more.
    void pingAgainstSilentServer()
    {
        MessageCapture quiet;
        // The keep-alive calls method 0. With no answer to it, the first ping stays open for the
        // rest of the test.
        m_server.handle(QStringLiteral("Echo"), 0, Answer::none());
        ProbeClient client;
        client.setTimeout(10000);
        client.connectToServer(m_server.host(), m_server.port());
        GuiThreadCheck::reset();
        const int before = m_server.callCount(QStringLiteral("Echo"), 0);
        GuiGapProbe probe(10000);
        client.enableKeepAlive(20, 100000000);
        QTRY_COMPARE(m_server.callCount(QStringLiteral("Echo"), 0), before + 1);
        // Lets 30 ticks pass after the first ping, so that further pings would have had time to
        // show up in the count below.
        QTRY_VERIFY(probe.ticks() >= 30);
        QCOMPARE(m_server.callCount(QStringLiteral("Echo"), 0), before + 1);
        QVERIFY2(probe.withoutWaiting(), qPrintable(probe.report()));
        QCOMPARE(GuiThreadCheck::warnings(), QStringList());
        // Otherwise the shared server would go on leaving pings unanswered in whatever test runs
        // next.
        m_server.removeHandler(QStringLiteral("Echo"), 0);
        client.disconnectFromServer();
    }

private:
    TestRpc::Server m_server;
};

// The Q_OBJECT classes are defined in this .cpp, so moc's output is included below, after their
// definitions.
QTEST_MAIN(TestClientObjectAsync)
#include "tst_clientobject_async.moc"
