#include "util/http/HttpWrapper.h"
#include "util/http/SyncHttp.h"
#include "util/http/WrappableHttp.h"
#include "util/http/WrappableHttpRequest.h"
#include "util/thread/GuiThreadCheck.h"

#include "MessageCapture.h"
#include "TestHttpServer.h"

#include <QBuffer>
#include <QGuiApplication>
#include <QtTest>

#include <functional>
#include <thread>

using TestHttp::Reply;
namespace GuiThreadCheck = Thread::GuiThreadCheck;

namespace {

// One blocking call on a client; returns the line it was made on.
using Call = std::function<int(SyncHttp &)>;
#define CALLED(expr)                                                                                                   \
    Call([](SyncHttp &client) {                                                                                        \
        QByteArray out;                                                                                                \
        QBuffer device;                                                                                                \
        device.setData("part");                                                                                        \
        device.open(QIODevice::ReadOnly);                                                                              \
        expr;                                                                                                          \
        return __LINE__;                                                                                               \
    })

QString warningFor(const QString &call, int line)
{
    return QStringLiteral(
        "GUI thread blocks on %1, called from operator() (tests/util/http/tst_synchttp_guithread.cpp:%2)")
        .arg(call)
        .arg(line);
}

} // namespace

Q_DECLARE_METATYPE(Call)

// The blocking HTTP client's calls on the GUI thread are named by the lines that made them.
class TestSyncHttpGuiThread : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        QVERIFY2(m_server.start(), qPrintable(m_server.errorString()));
        m_server.route("*", "*", Reply::text(200, "ok"));
    }
    void init()
    {
        GuiThreadCheck::setEnabled(true);
        GuiThreadCheck::reset();
    }
    void cleanupTestCase() { GuiThreadCheck::setEnabled(false); }

    void verbsNameTheirCaller_data()
    {
        QTest::addColumn<Call>("call");
        QTest::addColumn<QString>("named");
        QTest::newRow("GET") << CALLED(client.syncGet("/clips", out)) << "HTTP GET /clips";
        QTest::newRow("GET with data") << CALLED(client.syncGetWithData("/clips", "{}", out)) << "HTTP GET /clips";
        QTest::newRow("GET partial") << CALLED(client.syncGetPartialContent("/file", out, 0, 2)) << "HTTP GET /file";
        QTest::newRow("HEAD") << CALLED(client.syncHead("/file")) << "HTTP HEAD /file";
        QTest::newRow("POST") << CALLED(client.syncPost("/clips", "{}", out)) << "HTTP POST /clips";
        QTest::newRow("POST multipart") << CALLED(client.syncPostMultipart("/upload", &device, out, "form-data"))
                                        << "HTTP POST /upload";
        QTest::newRow("PUT") << CALLED(client.syncPut("/clips/1", "{}", out)) << "HTTP PUT /clips/1";
        QTest::newRow("PATCH") << CALLED(client.syncPatch("/clips/1", "{}", out)) << "HTTP PATCH /clips/1";
        QTest::newRow("DELETE with data")
            << CALLED(client.syncDeleteWithData("/clips", "[1]", out)) << "HTTP DELETE /clips";
        QTest::newRow("DELETE") << CALLED(client.syncDelete("/clips/1", out)) << "HTTP DELETE /clips/1";
        // The path as the logs show it.
        QTest::newRow("secret") << CALLED(client.syncGet("/mountpoints?user=ada&pass=secret", out))
                                << "HTTP GET /mountpoints?user=ada&pass=******";
    }
    void verbsNameTheirCaller()
    {
        QFETCH(Call, call);
        QFETCH(QString, named);
        MessageCapture capture;
        SyncHttp client(m_server.host(), m_server.port());
        const int line = call(client);
        QCOMPARE(GuiThreadCheck::warnings(), QStringList {warningFor(named, line)});
        QCOMPARE(GuiThreadCheck::blockingCalls(), 1);
    }

    void networkThreadCallNamesItsCaller()
    {
        MessageCapture capture;
        HttpWrapper wrapper(new WrappableHttp(m_server.host(), m_server.port(), Http::HTTP, false));
        WrappableHttpRequest request(
            QNetworkAccessManager::GetOperation, QNetworkRequest(QUrl(m_server.url("/clips"))));
        const int line = __LINE__ + 1;
        QVERIFY(wrapper.call(&request));
        QCOMPARE(GuiThreadCheck::warnings(),
            QStringList {QStringLiteral("GUI thread blocks on HTTP request %1, called from %2 "
                                        "(tests/util/http/tst_synchttp_guithread.cpp:%3)")
                             .arg(m_server.url("/clips"), QLatin1String(__func__))
                             .arg(line)});
    }

    void workerThreadIsNotChecked()
    {
        MessageCapture capture;
        std::thread worker([this] {
            SyncHttp client(m_server.host(), m_server.port());
            QByteArray out;
            client.syncGet("/clips", out);
        });
        worker.join();
        QCOMPARE(GuiThreadCheck::blockingCalls(), 0);
        QVERIFY(capture.warnings().isEmpty());
    }

private:
    TestHttp::Server m_server;
};

QTEST_MAIN(TestSyncHttpGuiThread)
#include "tst_synchttp_guithread.moc"
