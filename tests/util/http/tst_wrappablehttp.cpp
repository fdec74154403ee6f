#include "util/http/Completion.h"
#include "util/http/HttpWrapper.h"
#include "util/http/WrappableHttp.h"
#include "util/http/WrappableHttpRequest.h"
#include "util/thread/Cancellation.h"
#include "util/thread/ThreadSanitizer.h"

#include "MessageCapture.h"
#include "TestHttpServer.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QNetworkRequest>
#include <QtTest>

#include <atomic>
#include <memory>
#include <thread>

using TestHttp::Reply;

namespace {

// A worker and its network thread for the stand-in server.
struct Client
{
    explicit Client(const TestHttp::Server &server)
        : worker(new WrappableHttp(server.host(), server.port(), Http::HTTP, false))
        , thread(new HttpWrapper(worker))
    {
    }
    WrappableHttp *worker;
    std::unique_ptr<HttpWrapper> thread;
};

QNetworkRequest requestFor(const TestHttp::Server &server, const QString &path)
{
    return QNetworkRequest(QUrl(server.url(path)));
}

// Keeps the network thread inside one call until released: a thread too busy to answer.
class NetworkThreadBlock
{
public:
    explicit NetworkThreadBlock(QObject *worker)
        : m_worker(worker)
    {
    }
    ~NetworkThreadBlock() { release(); }

    // Returns once the network thread is held.
    void arm()
    {
        QMetaObject::invokeMethod(
            m_worker,
            [this] {
                m_entered.release();
                m_gate.tryAcquire(-1);
            },
            Qt::QueuedConnection);
        m_entered.tryAcquire(-1);
        m_armed = true;
    }
    void release()
    {
        if (m_armed.exchange(false))
            m_gate.release();
    }

private:
    QObject *m_worker;
    Http::Completion m_entered;
    Http::Completion m_gate;
    std::atomic<bool> m_armed {false};
};

// An upload source that holds the network thread inside one of its reads until released,
// and counts reads that come after its caller has returned.
class GatedDevice : public QBuffer
{
public:
    GatedDevice(const QByteArray &data, int gateAt)
        : m_gateAt(gateAt)
    {
        setData(data);
        open(QIODevice::ReadOnly);
    }

    Http::Completion atGate;
    Http::Completion gate;
    std::atomic<bool> callerReturned {false};
    std::atomic<int> readsAfterReturn {0};

protected:
    qint64 readData(char *data, qint64 maxSize) override
    {
        if (callerReturned)
            ++readsAfterReturn;
        if (++m_reads == m_gateAt) {
            atGate.release();
            gate.tryAcquire(-1);
        }
        return QBuffer::readData(data, maxSize);
    }

private:
    int m_gateAt;
    std::atomic<int> m_reads {0};
};

} // namespace

class TestWrappableHttp : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void replyWithinTimeout();
    void silentServerTimesOut();
    void connectionRefused();
    void errorStatuses_data();
    void errorStatuses();
    void verbsAndBodies_data();
    void verbsAndBodies();
    void multipartWithContentTypeWarns();
    void abortAfterEndChangesNothing();
    void returnedHeaderWarnsWhenMissing();
    void unsetTimeoutWaitsWithoutLimit();
    void unknownOperationEndsAtOnce();
    void authenticationChallenge();
    void redirectIsNotFollowed();
    void destroyingThreadWakesCaller();
    void destroyedThreadHasEnded();
    void deletionsLeftToTheLoopHappen();
    void severalCallersShareOneThread();
    void giveUpBeforeSendingLeavesNothingBehind();
    void giveUpWithReplyInFlightLeavesNothingBehind();
    void giveUpStopsReadingTheUploadDevice();
    void cancelEndsTheThreadsRequests_data();
    void cancelEndsTheThreadsRequests();
    void closingEndsEveryCall_data();
    void closingEndsEveryCall();

private:
    TestHttp::Server m_server;
};

void TestWrappableHttp::initTestCase()
{
    QVERIFY2(m_server.start(), qPrintable(m_server.errorString()));
    m_server.route("GET", "/hello", Reply::text(200, "hello", "text/plain").withHeader("X-Answer", "42"));
    m_server.route("GET", "/stall", Reply::stall());
    m_server.route("*", "/echo",
        [](const TestHttp::Request &request) { return Reply::text(200, request.method + ' ' + request.body); });
}

void TestWrappableHttp::replyWithinTimeout()
{
    Client client(m_server);
    WrappableHttpRequest request(QNetworkAccessManager::GetOperation, requestFor(m_server, "/hello"));
    request.setTimeout(30000);
    QVERIFY(client.thread->call(&request));
    QVERIFY(request.succeeded());
    QVERIFY(!request.aborted());
    QVERIFY(!request.timedOut());
    QVERIFY(request.errorString().isNull());
    QCOMPARE(request.statusCode(), 200);
    QCOMPARE(request.returnedContent(), QByteArray("hello"));
    QCOMPARE(request.returnedHeader("X-Answer"), QByteArray("42"));
    QCOMPARE(request.returnedHeaders().value("X-Answer"), QByteArray("42"));
    QCOMPARE(client.worker->pendingCount(), 0);
}

void TestWrappableHttp::silentServerTimesOut()
{
    Client client(m_server);
    WrappableHttpRequest request(QNetworkAccessManager::GetOperation, requestFor(m_server, "/stall"));
    request.setTimeout(300);
    MessageCapture capture;
    // The first wait runs out, the abort ends the reply, the second wait sees that end.
    QVERIFY(client.thread->call(&request));
    QVERIFY(request.aborted());
    QVERIFY(request.timedOut());
    QVERIFY(!request.succeeded());
    QCOMPARE(request.errorString(), QString("request timed out after 300 ms"));
    QCOMPARE(request.statusCode(), -1);
    QVERIFY(request.returnedContent().isEmpty());
    QVERIFY(!request.hasReply());
    const QStringList warnings = capture.warnings();
    QCOMPARE(warnings.filter("request timed out after 300 ms").size(), 1);
    QVERIFY(warnings.filter("http error:").isEmpty());
    QCOMPARE(client.worker->pendingCount(), 0);
}

void TestWrappableHttp::connectionRefused()
{
    TestHttp::Server refusing;
    QVERIFY(refusing.start());
    QVERIFY(refusing.setRefusing(false)); // already listening: nothing changes
    QVERIFY(refusing.setRefusing(true));
    Client client(refusing);
    WrappableHttpRequest request(QNetworkAccessManager::GetOperation, requestFor(refusing, "/hello"));
    request.setTimeout(30000);
    MessageCapture capture;
    QVERIFY(client.thread->call(&request));
    QCOMPARE(request.statusCode(), 0);
    QVERIFY(!request.errorString().isEmpty());
    // A refused connection is told by its network error, not taken for a time-out.
    QCOMPARE(request.networkError(), QNetworkReply::ConnectionRefusedError);
    QVERIFY(!request.timedOut());
    QVERIFY(!request.aborted());
    QVERIFY(!request.succeeded());
    QCOMPARE(capture.warnings().filter("http error:").size(), 1);

    // Listening again on the same port serves again.
    QVERIFY(refusing.setRefusing(false));
    WrappableHttpRequest again(QNetworkAccessManager::GetOperation, requestFor(refusing, "/hello"));
    again.setTimeout(30000);
    QVERIFY(client.thread->call(&again));
    QCOMPARE(again.statusCode(), 404); // this server has no routes
}

void TestWrappableHttp::errorStatuses_data()
{
    QTest::addColumn<int>("status");
    QTest::addColumn<bool>("warning");
    // Content errors of the network layer are debug lines; server errors are warnings.
    QTest::newRow("401") << 401 << false;
    QTest::newRow("403") << 403 << false;
    QTest::newRow("404") << 404 << false;
    QTest::newRow("408") << 408 << false;
    QTest::newRow("500") << 500 << true;
    QTest::newRow("503") << 503 << true;
}

void TestWrappableHttp::errorStatuses()
{
    QFETCH(int, status);
    QFETCH(bool, warning);
    const QString path = QStringLiteral("/status/%1").arg(status);
    m_server.route("GET", path, Reply::json(R"({"error":"no"})", status));
    Client client(m_server);
    WrappableHttpRequest request(QNetworkAccessManager::GetOperation, requestFor(m_server, path));
    request.setTimeout(30000);
    MessageCapture capture;
    QVERIFY(client.thread->call(&request));
    QCOMPARE(request.statusCode(), status);
    QCOMPARE(request.returnedContent(), QByteArray(R"({"error":"no"})"));
    QVERIFY(!request.errorString().isEmpty());
    QVERIFY(!request.succeeded());
    QVERIFY(!request.timedOut());
    QVERIFY(!request.aborted());
    QCOMPARE(capture.warnings().filter("http error:").size(), warning ? 1 : 0);
    QCOMPARE(capture.debugs().filter("http content failure:").size(), warning ? 0 : 1);
}

void TestWrappableHttp::verbsAndBodies_data()
{
    QTest::addColumn<int>("operation");
    QTest::addColumn<QByteArray>("verb");
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<QByteArray>("expected");

    QTest::newRow("get") << int(QNetworkAccessManager::GetOperation) << QByteArray() << QByteArray()
                         << QByteArray("GET ");
    QTest::newRow("get with body") << int(QNetworkAccessManager::GetOperation) << QByteArray() << QByteArray("query")
                                   << QByteArray("GET query");
    QTest::newRow("delete") << int(QNetworkAccessManager::DeleteOperation) << QByteArray() << QByteArray()
                            << QByteArray("DELETE ");
    QTest::newRow("delete with body") << int(QNetworkAccessManager::DeleteOperation) << QByteArray()
                                      << QByteArray("ids") << QByteArray("DELETE ids");
    QTest::newRow("put") << int(QNetworkAccessManager::PutOperation) << QByteArray() << QByteArray("new")
                         << QByteArray("PUT new");
    QTest::newRow("post") << int(QNetworkAccessManager::PostOperation) << QByteArray() << QByteArray("made")
                          << QByteArray("POST made");
    QTest::newRow("patch") << int(QNetworkAccessManager::CustomOperation) << QByteArray("PATCH")
                           << QByteArray("changed") << QByteArray("PATCH changed");
    QTest::newRow("custom without body") << int(QNetworkAccessManager::CustomOperation) << QByteArray("OPTIONS")
                                         << QByteArray() << QByteArray("OPTIONS ");
}

void TestWrappableHttp::verbsAndBodies()
{
    QFETCH(int, operation);
    QFETCH(QByteArray, verb);
    QFETCH(QByteArray, body);
    QFETCH(QByteArray, expected);
    Client client(m_server);
    QNetworkRequest networkRequest = requestFor(m_server, "/echo");
    networkRequest.setRawHeader("Content-Type", "text/plain");
    std::unique_ptr<WrappableHttpRequest> request;
    if (verb.isEmpty())
        request.reset(new WrappableHttpRequest(QNetworkAccessManager::Operation(operation), networkRequest, body));
    else
        request.reset(new WrappableHttpRequest(verb, networkRequest, body));
    request->setTimeout(30000);
    QVERIFY(client.thread->call(request.get()));
    QVERIFY(request->succeeded());
    QCOMPARE(request->returnedContent(), expected);
}

void TestWrappableHttp::multipartWithContentTypeWarns()
{
    Client client(m_server);
    QNetworkRequest networkRequest = requestFor(m_server, "/echo");
    networkRequest.setHeader(QNetworkRequest::ContentTypeHeader, "multipart/form-data; boundary=fixed");
    QBuffer device;
    device.setData("FILE-CONTENT");
    QVERIFY(device.open(QIODevice::ReadOnly));
    WrappableHttpRequest request(QNetworkAccessManager::PostOperation, networkRequest, &device,
        "form-data; name=\"file\"; filename=\"a.txt\"", "the-params");
    request.setTimeout(30000);
    MessageCapture capture;
    QVERIFY(client.thread->call(&request));
    QCOMPARE(capture.warnings()
                 .filter("WrappableHttp - multipart POST request already has 'contentType' header; "
                         "this request might not work")
                 .size(),
        1);
    QVERIFY(request.succeeded());
    const QByteArray echoed = request.returnedContent();
    QVERIFY(echoed.startsWith("POST "));
    QVERIFY(echoed.contains("FILE-CONTENT"));
    QVERIFY(echoed.contains("form-data; name=\"file\"; filename=\"a.txt\""));
    QVERIFY(echoed.contains("form-data; name=\"params\""));
    QVERIFY(echoed.contains("the-params"));
}

void TestWrappableHttp::abortAfterEndChangesNothing()
{
    Client client(m_server);
    WrappableHttpRequest request(QNetworkAccessManager::GetOperation, requestFor(m_server, "/hello"));
    request.setTimeout(30000);
    QVERIFY(client.thread->call(&request));
    client.worker->abortRequest(&request);
    QVERIFY(request.succeeded());
    QVERIFY(!request.aborted());
    QCOMPARE(request.statusCode(), 200);
    QVERIFY(request.waitForResult()); // stays released
}

void TestWrappableHttp::returnedHeaderWarnsWhenMissing()
{
    WrappableHttpRequest unsent(QNetworkAccessManager::GetOperation, requestFor(m_server, "/hello"));
    {
        MessageCapture capture;
        QVERIFY(unsent.returnedHeader("X-Answer").isEmpty());
        QVERIFY(capture.all().isEmpty());
        QVERIFY(unsent.returnedHeaders().isEmpty());
    }
    Client client(m_server);
    WrappableHttpRequest request(QNetworkAccessManager::GetOperation, requestFor(m_server, "/hello"));
    request.setTimeout(30000);
    QVERIFY(client.thread->call(&request));
    MessageCapture capture;
    QVERIFY(request.returnedHeader("X-Missing").isEmpty());
    QCOMPARE(capture.warnings(), QStringList() << "header \"X-Missing\" not present");
    QCOMPARE(request.returnedHeader("x-answer"), QByteArray("42"));
}

void TestWrappableHttp::unsetTimeoutWaitsWithoutLimit()
{
    m_server.route("GET", "/late", Reply::text(200, "late").withDelay(300));
    Client client(m_server);
    WrappableHttpRequest request(QNetworkAccessManager::GetOperation, requestFor(m_server, "/late"));
    QCOMPARE(request.timeout(), -1);
    MessageCapture capture;
    QVERIFY(client.thread->call(&request));
    QVERIFY(request.succeeded());
    QCOMPARE(request.returnedContent(), QByteArray("late"));
    QVERIFY(capture.warnings().isEmpty());
}

void TestWrappableHttp::unknownOperationEndsAtOnce()
{
    Client client(m_server);
    const int before = m_server.requestCount();
    WrappableHttpRequest request(QNetworkAccessManager::UnknownOperation, requestFor(m_server, "/hello"));
    MessageCapture capture;
    // Without a time-out the caller would wait for ever for a request that was never sent.
    QVERIFY(client.thread->call(&request));
    QCOMPARE(capture.warnings(), QStringList() << "WrappableHttp - unknown request");
    QVERIFY(!request.succeeded());
    QCOMPARE(request.statusCode(), -1);
    QCOMPARE(client.worker->pendingCount(), 0);
    QCOMPARE(m_server.requestCount(), before);
}

void TestWrappableHttp::authenticationChallenge()
{
    m_server.route("GET", "/private", [](const TestHttp::Request &request) {
        if (request.header("Authorization") == "Basic " + QByteArray("ann:pw").toBase64())
            return Reply::text(200, "welcome");
        return Reply::text(401, "who?").withHeader("WWW-Authenticate", "Basic realm=\"test\"");
    });
    {
        Client client(m_server);
        client.worker->setUser("ann", "pw");
        WrappableHttpRequest request(QNetworkAccessManager::GetOperation, requestFor(m_server, "/private"));
        request.setTimeout(30000);
        QVERIFY(client.thread->call(&request));
        QVERIFY(request.succeeded());
        QCOMPARE(request.returnedContent(), QByteArray("welcome"));
    }
    {
        Client client(m_server);
        WrappableHttpRequest request(QNetworkAccessManager::GetOperation, requestFor(m_server, "/private"));
        request.setTimeout(30000);
        QVERIFY(client.thread->call(&request));
        QVERIFY(!request.succeeded());
        QCOMPARE(request.statusCode(), 401);
    }
}

void TestWrappableHttp::redirectIsNotFollowed()
{
    m_server.route("GET", "/moved", Reply::text(302, "moved").withHeader("Location", "/hello"));
    Client client(m_server);
    WrappableHttpRequest request(QNetworkAccessManager::GetOperation, requestFor(m_server, "/moved"));
    request.setTimeout(30000);
    QVERIFY(client.thread->call(&request));
    QCOMPARE(request.statusCode(), 302);
    QCOMPARE(request.returnedContent(), QByteArray("moved"));
    QVERIFY(request.succeeded());
}

void TestWrappableHttp::destroyingThreadWakesCaller()
{
    m_server.clearRequests();
    auto *worker = new WrappableHttp(m_server.host(), m_server.port(), Http::HTTP, false);
    auto *thread = new HttpWrapper(worker);
    WrappableHttpRequest request(QNetworkAccessManager::GetOperation, requestFor(m_server, "/stall"));
    std::atomic<bool> result {false};
    std::thread caller([&] { result = thread->call(&request); });
    QTRY_COMPARE(m_server.requestCount(), 1);
    delete thread;
    caller.join();
    QVERIFY(result);
    QVERIFY(request.aborted());
    QVERIFY(request.errorString().isNull());
    QVERIFY(!request.timedOut());
    QCOMPARE(request.statusCode(), -1);
}

// Once the network thread's owner is gone the thread is gone too, its thread-local data
// included: a thread still ending then could free what the exiting process frees.
void TestWrappableHttp::destroyedThreadHasEnded()
{
    // The network threads of the process, by the name they give themselves. A thread that has been
    // joined may still be listed for a moment while the kernel ends it, but it has let go of the
    // process's memory by then (its status shows no "VmSize"): only threads that still hold it count.
    const auto networkThreads = [] {
        int count = 0;
        const QDir tasks(QStringLiteral("/proc/self/task"));
        for (const QString &task : tasks.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
            QFile name(tasks.filePath(task + QStringLiteral("/comm")));
            if (!name.open(QIODevice::ReadOnly) || name.readAll().trimmed() != "HttpWrapper")
                continue;
            QFile status(tasks.filePath(task + QStringLiteral("/status")));
            if (status.open(QIODevice::ReadOnly) && status.readAll().contains("\nVmSize:"))
                ++count;
        }
        return count;
    };
    QCOMPARE(networkThreads(), 0);
    for (int i = 0; i < 20; ++i) {
        {
            Client client(m_server);
            QCOMPARE(networkThreads(), 1);
            if (i % 2) {
                WrappableHttpRequest request(QNetworkAccessManager::GetOperation, requestFor(m_server, "/hello"));
                QVERIFY(client.thread->call(&request));
            }
            // Destroyed at once on the even turns: before its loop may have started.
        }
        QCOMPARE(networkThreads(), 0);
    }
}

// An object of the network thread whose deletion was left to its loop is deleted also when the
// loop ends first, as Qt's own threads do it.
void TestWrappableHttp::deletionsLeftToTheLoopHappen()
{
    for (int i = 0; i < 10; ++i) {
        auto *probe = new QObject;
        std::atomic<bool> deleted {false};
        std::atomic<bool> left {false};
        connect(
            probe, &QObject::destroyed, probe, [&deleted] { deleted = true; }, Qt::DirectConnection);
        {
            Client client(m_server);
            probe->moveToThread(client.worker->thread());
            // Left to the loop from inside one of its events, which also ends the loop.
            QMetaObject::invokeMethod(probe, Thread::queued([probe, &left] {
                probe->deleteLater();
                QThread::currentThread()->quit();
                left = true;
            }),
                Qt::QueuedConnection);
            QTRY_VERIFY(left);
        }
        QVERIFY(deleted);
    }
}

void TestWrappableHttp::severalCallersShareOneThread()
{
    m_server.route("GET", "/slow/*",
        [](const TestHttp::Request &request) { return Reply::text(200, request.path.toLatin1()).withDelay(50); });
    Client client(m_server);
    std::atomic<int> good {0};
    std::vector<std::thread> callers;
    for (int i = 0; i < 8; ++i) {
        callers.emplace_back([&, i] {
            const QString path = QStringLiteral("/slow/%1").arg(i);
            WrappableHttpRequest request(QNetworkAccessManager::GetOperation, requestFor(m_server, path));
            request.setTimeout(30000);
            if (client.thread->call(&request) && request.succeeded() && request.returnedContent() == path.toLatin1())
                ++good;
        });
    }
    for (auto &caller : callers)
        caller.join();
    QCOMPARE(good.load(), 8);
    QCOMPARE(client.worker->pendingCount(), 0);
}

// The network thread is too busy to even send the request: the caller gives up after both
// waits and frees its request; the queued hand-over must not touch it afterwards.
void TestWrappableHttp::giveUpBeforeSendingLeavesNothingBehind()
{
    m_server.clearRequests();
    Client client(m_server);
    NetworkThreadBlock block(client.worker);
    block.arm();
    auto request
        = std::make_unique<WrappableHttpRequest>(QNetworkAccessManager::GetOperation, requestFor(m_server, "/hello"));
    request->setTimeout(100);
    MessageCapture capture;
    QVERIFY(!client.thread->call(request.get()));
    QVERIFY(request->aborted());
    QVERIFY(request->timedOut());
    QCOMPARE(request->errorString(), QString("request timed out after 100 ms"));
    QCOMPARE(request->statusCode(), -1);
    QCOMPARE(capture.warnings().filter("request timed out after 100 ms").size(), 2);
    QCOMPARE(client.worker->pendingCount(), 0);
    request.reset();
    block.release();

    WrappableHttpRequest next(QNetworkAccessManager::GetOperation, requestFor(m_server, "/echo"));
    next.setTimeout(30000);
    QVERIFY(client.thread->call(&next));
    QVERIFY(next.succeeded());
    // The abandoned request was never sent.
    QCOMPARE(m_server.requestCount(), 1);
    QCOMPARE(m_server.lastRequest().path, QString("/echo"));
}

// The request is out and the network thread is stuck before it can abort it: the caller
// gives up and frees its request; the reply is aborted and cleaned up later without it.
void TestWrappableHttp::giveUpWithReplyInFlightLeavesNothingBehind()
{
    Client client(m_server);
    NetworkThreadBlock block(client.worker);
    m_server.route("GET", "/stall-and-block", [&block](const TestHttp::Request &) {
        block.arm();
        return Reply::stall();
    });
    auto request = std::make_unique<WrappableHttpRequest>(
        QNetworkAccessManager::GetOperation, requestFor(m_server, "/stall-and-block"));
    request->setTimeout(200);
    QVERIFY(!client.thread->call(request.get()));
    QVERIFY(request->aborted());
    QVERIFY(request->timedOut());
    QCOMPARE(request->errorString(), QString("request timed out after 200 ms"));
    QCOMPARE(client.worker->pendingCount(), 1); // the orphaned reply, for the network thread to end
    request.reset();
    block.release();
    QTRY_COMPARE(client.worker->pendingCount(), 0);

    WrappableHttpRequest next(QNetworkAccessManager::GetOperation, requestFor(m_server, "/hello"));
    next.setTimeout(30000);
    QVERIFY(client.thread->call(&next));
    QVERIFY(next.succeeded());
}

// An upload is being read when its caller gives up: after the call returns, the network
// thread never reads the caller's device again (the caller may free it at once).
void TestWrappableHttp::giveUpStopsReadingTheUploadDevice()
{
    m_server.route("POST", "/upload", Reply::stall());
    Client client(m_server);
    auto device = std::make_unique<GatedDevice>(QByteArray(4 * 1024 * 1024, 'u'), 3);
    WrappableHttpRequest request(QNetworkAccessManager::PostOperation, requestFor(m_server, "/upload"), device.get(),
        "form-data; name=\"file\"", QByteArray());
    request.setTimeout(200);
    MessageCapture capture;
    std::atomic<bool> result {true};
    std::thread caller([&] {
        result = client.thread->call(&request);
        device->callerReturned = true;
    });
    QVERIFY(device->atGate.tryAcquire(30000));
    // Both waits of the caller run out while the network thread is inside a read.
    QTRY_COMPARE(capture.warnings().filter("request timed out after 200 ms").size(), 2);
    device->gate.release();
    caller.join();
    QVERIFY(!result);
    QVERIFY(request.aborted());
    QVERIFY(request.timedOut());
    QTRY_COMPARE(client.worker->pendingCount(), 0);
    QCOMPARE(device->readsAfterReturn.load(), 0);
    device.reset();

    WrappableHttpRequest next(QNetworkAccessManager::GetOperation, requestFor(m_server, "/hello"));
    next.setTimeout(30000);
    QVERIFY(client.thread->call(&next));
    QVERIFY(next.succeeded());
}

// The program closes while calls wait, on their minute's time-out, on a server that never answers
// and on a network thread too busy to send: each ends at once as cancelled, whichever thread and
// client it is on, and a call made while the program closes ends unsent. Once no longer closing,
// calls go as before.
void TestWrappableHttp::closingEndsEveryCall_data()
{
    QTest::addColumn<bool>("sent");
    QTest::newRow("reply out") << true;
    QTest::newRow("not yet sent") << false;
}

void TestWrappableHttp::closingEndsEveryCall()
{
    QFETCH(bool, sent);
    m_server.clearRequests();
    const auto reopen = qScopeGuard([] { HttpWrapper::setClosing(false); });
    Client first(m_server);
    Client second(m_server);
    NetworkThreadBlock firstBlock(first.worker);
    NetworkThreadBlock secondBlock(second.worker);
    if (!sent) {
        firstBlock.arm();
        secondBlock.arm();
    }
    struct Caller
    {
        std::atomic<bool> ended {false};
        std::atomic<bool> cancelled {false};
        std::atomic<bool> laterUnsent {false};
        std::unique_ptr<std::thread> thread;
    };
    Caller callers[2];
    Client *clients[2] = {&first, &second};
    for (int index = 0; index < 2; ++index) {
        Caller &caller = callers[index];
        Client &client = *clients[index];
        caller.thread = std::make_unique<std::thread>([this, &caller, &client] {
            WrappableHttpRequest request(QNetworkAccessManager::GetOperation, requestFor(m_server, "/stall"));
            request.setTimeout(60000);
            client.thread->call(&request);
            caller.cancelled = request.aborted() && !request.timedOut()
                && request.networkError() == QNetworkReply::OperationCanceledError;
            caller.ended = true;
            WrappableHttpRequest later(QNetworkAccessManager::GetOperation, requestFor(m_server, "/hello"));
            later.setTimeout(60000);
            client.thread->call(&later);
            caller.laterUnsent = later.aborted() && !later.timedOut() && !later.hasReply();
        });
    }
    const auto joined = qScopeGuard([&] {
        HttpWrapper::setClosing(true);
        firstBlock.release();
        secondBlock.release();
        for (Caller &caller : callers) {
            if (caller.thread->joinable())
                caller.thread->join();
        }
    });
    if (sent) {
        QTRY_COMPARE(m_server.requestCount(), 2);
    } else {
        QTRY_COMPARE(first.worker->pendingCount(), 1);
        QTRY_COMPARE(second.worker->pendingCount(), 1);
    }
    QVERIFY(!callers[0].ended && !callers[1].ended);
    QVERIFY(!HttpWrapper::closing());
    HttpWrapper::setClosing(true);
    QVERIFY(HttpWrapper::closing());
    // Well within the calls' minute.
    QTRY_VERIFY_WITH_TIMEOUT(callers[0].ended && callers[1].ended, 30000);
    for (Caller &caller : callers)
        caller.thread->join();
    QVERIFY(callers[0].cancelled && callers[1].cancelled);
    QVERIFY(callers[0].laterUnsent && callers[1].laterUnsent);
    firstBlock.release();
    secondBlock.release();
    QTRY_COMPARE(first.worker->pendingCount(), 0);
    QTRY_COMPARE(second.worker->pendingCount(), 0);
    QCOMPARE(m_server.requestCount(), sent ? 2 : 0);

    HttpWrapper::setClosing(false);
    WrappableHttpRequest next(QNetworkAccessManager::GetOperation, requestFor(m_server, "/hello"));
    next.setTimeout(30000);
    QVERIFY(first.thread->call(&next));
    QVERIFY(next.succeeded());
}

QTEST_GUILESS_MAIN(TestWrappableHttp)
#include "tst_wrappablehttp.moc"

// Another thread cancels a caller's thread: the request out (on a server that never answers, or
// on a network thread too busy to send it) ends at once as aborted, and later calls of that
// thread end before anything is sent. The worker lets go of each request.
void TestWrappableHttp::cancelEndsTheThreadsRequests_data()
{
    QTest::addColumn<bool>("sent");
    QTest::newRow("reply out") << true;
    QTest::newRow("not yet sent") << false;
}

void TestWrappableHttp::cancelEndsTheThreadsRequests()
{
    QFETCH(bool, sent);
    m_server.clearRequests();
    Client client(m_server);
    NetworkThreadBlock block(client.worker);
    if (!sent)
        block.arm();
    const auto cancellation = std::make_shared<Thread::Cancellation>();
    Http::Completion entered;
    std::atomic<bool> firstAborted {false};
    std::atomic<bool> laterAborted {false};
    std::thread caller([&] {
        const Thread::Cancellation::Scope scope(cancellation);
        WrappableHttpRequest request(QNetworkAccessManager::GetOperation, requestFor(m_server, "/stall"));
        request.setTimeout(60000);
        entered.release();
        client.thread->call(&request);
        firstAborted = request.aborted() && !request.timedOut()
            && request.networkError() == QNetworkReply::OperationCanceledError;
        WrappableHttpRequest later(QNetworkAccessManager::GetOperation, requestFor(m_server, "/hello"));
        later.setTimeout(60000);
        client.thread->call(&later);
        laterAborted = later.aborted() && !later.timedOut() && !later.hasReply();
    });
    QVERIFY(entered.tryAcquire(10000));
    if (sent)
        QTRY_COMPARE(m_server.requestCount(), 1);
    else
        QTRY_COMPARE(client.worker->pendingCount(), 1);
    // The calls end by the cancellation, not by their minute's time-out: the error says which.
    cancellation->cancel();
    caller.join();
    QVERIFY(cancellation->cancelled());
    QVERIFY(firstAborted);
    QVERIFY(laterAborted);
    block.release();
    QTRY_COMPARE(client.worker->pendingCount(), 0);
    QCOMPARE(m_server.requestCount(), sent ? 1 : 0);

    // The thread's other calls, outside the scope, go on as before.
    WrappableHttpRequest next(QNetworkAccessManager::GetOperation, requestFor(m_server, "/hello"));
    next.setTimeout(30000);
    QVERIFY(client.thread->call(&next));
    QVERIFY(next.succeeded());
}
