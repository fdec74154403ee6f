/*
 * Checks which warnings GuiThreadCheck records when a client blocks the GUI thread, and that none
 * appear when the client only pings or lives on a worker thread. One server, started before the
 * first test, answers a fresh client in each test. The record is shared by all tests, so it is
 * cleared before each one, and again after connecting wherever the connect itself is not under
 * test.
 */
#include "MessageCapture.h"
#include "TestRpcServer.h"

#include "services/rpc/ClientObject.h"
#include "util/thread/GuiThreadCheck.h"

#include <QGuiApplication>
#include <QThread>
#include <QtTest>

using TestRpc::Answer;
namespace GuiThreadCheck = Thread::GuiThreadCheck;

namespace {

// A stub of one object with two remote methods.
class EchoClient : public QRPC::ClientObject
{
    Q_OBJECT

public:
    QString serverObjectName() const override { return QStringLiteral("Echo"); }
    qint32 add(qint32 value) const { return call<qint32>("add", 1, value); }
    void reset() const { callVoid("reset", 2); }

signals:
    void pingClient();

protected:
    void doSignalFromServer(const QByteArray &) override { }
};

// Builds the end of the expected warning: calledFrom("f", 12) gives ", called from f
// (tests/services/rpc/tst_clientobject_guithread.cpp:12)". The path is fixed text and must follow
// the file if it is moved or renamed.
QString calledFrom(const char *function, int line)
{
    return QStringLiteral(", called from %1 (tests/services/rpc/tst_clientobject_guithread.cpp:%2)")
        .arg(QLatin1String(function))
        .arg(line);
}

} // namespace

// On the GUI thread, connecting, sending and waiting are named by the lines that called them, a
// remote call by its object and method.
class TestClientObjectGuiThread : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        QVERIFY2(m_server.start(), qPrintable(m_server.errorString()));
        m_server.addObject(QStringLiteral("Echo"));
        // A fixed answer: add() returns 3 whatever its argument.
        m_server.handle(QStringLiteral("Echo"), 1, Answer::ok(qint32(3)));
        m_server.handle(QStringLiteral("Echo"), 2, Answer::ok());
    }
    void init()
    {
        GuiThreadCheck::setEnabled(true);
        GuiThreadCheck::reset();
    }
    void cleanupTestCase() { GuiThreadCheck::setEnabled(false); }

    void connectNamesItsCaller()
    {
        MessageCapture capture;
        EchoClient client;
        client.setTimeout(10000);
        // Must stand directly above the call, because the warning names the line of the call
        // itself.
        const int line = __LINE__ + 1;
        client.connectToServer(m_server.host(), m_server.port());
        QCOMPARE(GuiThreadCheck::warnings(),
            QStringList {QStringLiteral("GUI thread blocks on RPC connect Echo") + calledFrom(__func__, line)});
    }

    void remoteCallsAreNamedByTheirMethod()
    {
        MessageCapture capture;
        EchoClient client;
        client.setTimeout(10000);
        client.connectToServer(m_server.host(), m_server.port());
        GuiThreadCheck::reset();
        QCOMPARE(client.add(1), 3);
        // A repeated call brings no second warning but is still counted: the list names add once,
        // while the counter reaches 3 with the two adds and the reset.
        QCOMPARE(client.add(2), 3);
        client.reset();
        QCOMPARE(GuiThreadCheck::warnings(),
            QStringList({QStringLiteral("GUI thread blocks on RPC call Echo::add"),
                QStringLiteral("GUI thread blocks on RPC call Echo::reset")}));
        // The sending and waiting inside a call are the call's.
        QCOMPARE(GuiThreadCheck::blockingCalls(), 3);
    }

    void sendAndWaitNameTheirCaller()
    {
        MessageCapture capture;
        EchoClient client;
        client.setTimeout(10000);
        client.connectToServer(m_server.host(), m_server.port());
        GuiThreadCheck::reset();
        const int line = __LINE__ + 1;
        // The packet carries the method number 1 and then the argument 5. Sending is the inner
        // call and so runs first, which gives the order of the two warnings; both stay on one line
        // so that they share one line number.
        client.waitForResponse(client.sendPacket(TestRpc::encode(qint32(1), qint32(5))));
        QCOMPARE(GuiThreadCheck::warnings(),
            QStringList({QStringLiteral("GUI thread blocks on RPC send Echo") + calledFrom(__func__, line),
                QStringLiteral("GUI thread blocks on RPC reply Echo") + calledFrom(__func__, line)}));
    }

    // The keep-alive pings from the event loop of the thread that owns the client, without
    // waiting for the answer.
    void keepAlivePingDoesNotBlock()
    {
        MessageCapture capture;
        EchoClient client;
        client.setTimeout(10000);
        client.connectToServer(m_server.host(), m_server.port());
        GuiThreadCheck::reset();
        const int before = m_server.callCount(QStringLiteral("Echo"), 0);
        client.enableKeepAlive(10, 100000000);
        // Waiting here runs the event loop that the ping needs. A second ping shows that the
        // keep-alive goes on after the first.
        QTRY_VERIFY(m_server.callCount(QStringLiteral("Echo"), 0) >= before + 2);
        QCOMPARE(GuiThreadCheck::blockingCalls(), 0);
        QCOMPARE(GuiThreadCheck::warnings(), QStringList());
    }

    void workerThreadIsNotChecked()
    {
        MessageCapture capture;
        qint32 result = 0;
        // The client is created inside the function so that it belongs to the worker thread. Its
        // connect and its call both block there, and neither may be counted.
        QScopedPointer<QThread> worker(QThread::create([this, &result] {
            EchoClient client;
            client.setTimeout(10000);
            client.connectToServer(m_server.host(), m_server.port());
            result = client.add(1);
            client.disconnectFromServer();
        }));
        worker->start();
        // The thread has finished once wait() succeeds, so result can be read without a lock. The
        // limit is well above the client's own time-out of 10000.
        QVERIFY(worker->wait(30000));
        QCOMPARE(result, 3);
        QCOMPARE(GuiThreadCheck::blockingCalls(), 0);
        QCOMPARE(GuiThreadCheck::warnings(), QStringList());
    }

private:
    TestRpc::Server m_server;
};

QTEST_MAIN(TestClientObjectGuiThread)
#include "tst_clientobject_guithread.moc"
