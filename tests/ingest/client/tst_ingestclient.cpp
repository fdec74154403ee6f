// The ingest client against the capture endpoints' stand-in: where each constructor sends its
// requests, what the capture requests send, how their replies are read, and what a failure leaves
// in the thread's last error (with no retry).
#include "TestIngestServer.h"

#include "ingest/client/JSONClient.h"

#include <QImage>
#include <QtTest>

using Ingest::JSONClient;

namespace {

// Fills in the two ids and leaves the other fields at their defaults. thumbnail() and
// previewPorts() need no more, because the request body they check carries the job id alone.
CaptureDescription described(const QUuid &server, const QUuid &job)
{
    CaptureDescription capture;
    capture.serverId = server;
    capture.jobId = job;
    return capture;
}

// outputFormats() sends two of these and compares a received one with a third, so each call has to
// build an equal value. The third argument is the text that test reads back through username().
Ingest::OutputFormat xdcam()
{
    return Ingest::OutputFormat(QStringLiteral("mxf"), QStringLiteral("xdcam50"), QStringLiteral("XDCAM HD 422"),
        Media::VideoEncoding(), Media::FrameRate(25, 1, false), false, true, true, false, false, Qorm::MXF);
}

} // namespace

// The tests share one server object and read the client's error right after the call that set it,
// because a later call can replace or clear it.
class TestIngestClient : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();

    void endpoints_data();
    void endpoints();

    void captureList();
    void captureListFailures_data();
    void captureListFailures();
    void thumbnail_data();
    void thumbnail();
    void previewPorts_data();
    void previewPorts();
    void outputFormats_data();
    void outputFormats();
    void connectionCheck();

private:
    // Started once in initTestCase() and used by each test. init() puts its routes back, so a test
    // may replace a route without undoing it.
    TestIngestServer m_server;
    // One id for the whole run, used by the capture list. thumbnail() and previewPorts() make a
    // fresh id for each row instead, so a row about an unknown job can't meet data stored for an
    // earlier row.
    QUuid m_job = QUuid::createUuid();
};

void TestIngestClient::initTestCase()
{
    // A failure here makes Qt Test skip the test functions, which is right since they need the
    // running server.
    QVERIFY(m_server.start());
}

// Qt Test calls this before every test function and every data row, so the failing route of
// captureListFailures() is gone before the next row runs.
void TestIngestClient::init()
{
    m_server.resetRoutes();
}

// The port and mode depend on the constructor form as well as on the type. A Tovax server reached
// with a server id means plain HTTP on 12111, but with credentials it means HTTPS on 12114, the
// same as for an ingest server.
void TestIngestClient::endpoints_data()
{
    QTest::addColumn<int>("form"); // 0 with a server id, 1 with credentials, 2 with name and password
    QTest::addColumn<int>("type");
    QTest::addColumn<int>("mode");
    QTest::addColumn<int>("port");
    QTest::addColumn<bool>("withId");

    QTest::newRow("id, ingest") << 0 << int(Ingest::IngestServer) << int(Http::HTTPS) << 12114 << true;
    QTest::newRow("id, tovax") << 0 << int(Ingest::TovaxServer) << int(Http::HTTP) << 12111 << true;
    QTest::newRow("id, transcode") << 0 << int(Ingest::TranscodeServer) << int(Http::HTTPS) << 12184 << true;
    // A number outside the named types is expected to behave like an ingest server: HTTPS on
    // 12114.
    QTest::newRow("id, unknown type 7") << 0 << 7 << int(Http::HTTPS) << 12114 << true;
    QTest::newRow("credentials, tovax") << 1 << int(Ingest::TovaxServer) << int(Http::HTTPS) << 12114 << false;
    QTest::newRow("credentials, transcode") << 1 << int(Ingest::TranscodeServer) << int(Http::HTTPS) << 12184 << false;
    QTest::newRow("name and password, ingest") << 2 << int(Ingest::IngestServer) << int(Http::HTTPS) << 12114 << false;
}

void TestIngestClient::endpoints()
{
    QFETCH(int, form);
    QFETCH(int, type);
    QFETCH(int, mode);
    QFETCH(int, port);
    QFETCH(bool, withId);

    // An address from a block reserved for documentation. The test reads getters only and sends no
    // request, so nothing has to answer there.
    const QHostAddress host(QStringLiteral("192.0.2.7"));
    const QUuid id = QUuid::createUuid();
    std::unique_ptr<JSONClient> client;
    if (form == 0)
        client.reset(new JSONClient(host, id, Ingest::ServerType(type)));
    else if (form == 1)
        client.reset(
            new JSONClient(host, Credentials(QStringLiteral("ada"), QStringLiteral("pw")), Ingest::ServerType(type)));
    else
        client.reset(new JSONClient(host, QStringLiteral("ada"), QStringLiteral("pw"), Ingest::ServerType(type)));
    QCOMPARE(int(client->connectionMode()), mode);
    QCOMPARE(int(client->port()), port);
    QCOMPARE(client->address(), host);
    // Only form 0 passes the id. The other two forms must report a null id and, in the next check,
    // the user name.
    QCOMPARE(client->serverID(), withId ? id : QUuid());
    QCOMPARE(client->user(), form == 0 ? QString() : QStringLiteral("ada"));
}

// Puts three different replies through one client, so it also shows what each call does to the
// error left by the one before.
void TestIngestClient::captureList()
{
    const QUuid second = QUuid::createUuid();
    // Starts from a complete entry and removes one field, so that the missing job id is the only
    // thing wrong with it.
    QVariantMap withoutJob = m_server.capture(second, 2, 1, QStringLiteral("B"));
    withoutJob.remove(QStringLiteral("job_id"));
    m_server.setCaptures({m_server.capture(m_job, 1, 0, QStringLiteral("A"), {QStringLiteral("Cam 1")})});
    const auto client = m_server.client();

    QList<CaptureDescription> captures = client->getCaptureDescriptions();
    QVERIFY2(!client->didError(), qPrintable(client->getError()));
    QCOMPARE(captures.size(), 1);
    QCOMPARE(captures.at(0).jobId, m_job);
    QCOMPARE(captures.at(0).serverId, m_server.serverId());
    QCOMPARE(captures.at(0).sourceNames, QStringList {QStringLiteral("Cam 1")});
    QCOMPARE(captures.at(0).clipName, QStringLiteral("A"));
    const TestHttp::Request request = m_server.server().lastRequest();
    QCOMPARE(request.method, QByteArray("GET"));
    QCOMPARE(request.path, QStringLiteral("/getCaptures"));
    // The old API's requests carry none of the base's headers.
    QVERIFY(!request.hasHeader("X-Qorm-Service"));

    // An entry without a job id is still listed, and flagged.
    m_server.setCaptures({m_server.capture(m_job, 1, 0, QStringLiteral("A")), withoutJob});
    captures = client->getCaptureDescriptions();
    QCOMPARE(captures.size(), 2);
    QVERIFY(captures.at(1).jobId.isNull());
    // The error is set although both entries came back. A caller can't take an error here to mean
    // that the list is empty.
    QCOMPARE(client->getError(), QStringLiteral("GET: 'getCaptureDescriptions' invalid description"));

    // A reply that is no list holds none.
    m_server.setCapturesReply("{\"job_id\": 3}");
    // An object in place of a list gives an empty result without an error, and the error of the
    // previous call is gone.
    QVERIFY(client->getCaptureDescriptions().isEmpty());
    QVERIFY(!client->didError());
}

void TestIngestClient::captureListFailures_data()
{
    QTest::addColumn<int>("status");
    QTest::newRow("500") << 500;
    QTest::newRow("503") << 503;
    QTest::newRow("408") << 408;
    QTest::newRow("404") << 404;
}

void TestIngestClient::captureListFailures()
{
    QFETCH(int, status);
    // Replaces the server's own answer for this row only; init() restores it.
    m_server.server().route("GET", "/getCaptures", TestHttp::Reply::text(status, "busy"));
    const auto client = m_server.client();
    // client() may leave retries on or off, so the switch is set here. With retries off, the count
    // of one request below would prove nothing.
    client->setRetryEnabled(true);
    QVERIFY(client->getCaptureDescriptions().isEmpty());
    // Only the beginning is compared, since the text goes on with details that differ by status.
    QVERIFY(client->getError().startsWith(QStringLiteral("GET: 'getCaptureDescriptions' failed")));
    QCOMPARE(client->getHttpStatusCode(), status);
    // Never repeated, whatever the retry switch says.
    QCOMPARE(m_server.server().requestCount(), 1);
}

void TestIngestClient::thumbnail_data()
{
    QTest::addColumn<int>("reply"); // 0 a PNG, 1 bytes that are no picture, 2 nothing for that job
    QTest::addColumn<bool>("picture");
    QTest::addColumn<QString>("error");

    QTest::newRow("picture") << 0 << true << QString();
    QTest::newRow("no picture") << 1 << false << "POST: 'getThumbnail' failed - invalid image";
    QTest::newRow("unknown job") << 2 << false << "POST: 'getThumbnail' failed";
}

void TestIngestClient::thumbnail()
{
    QFETCH(int, reply);
    QFETCH(bool, picture);
    QFETCH(QString, error);

    // Nothing is stored yet under this id, which is all that the "unknown job" row needs.
    const QUuid job = QUuid::createUuid();
    // PNG keeps colours exactly, so one pixel of the decoded picture can be compared with pure
    // red.
    QImage red(32, 18, QImage::Format_RGB32);
    red.fill(Qt::red);
    // Reply 2 takes neither branch, so the server has no picture for the job. The bytes of reply 1
    // begin like a GIF but hold no image, so the request succeeds and only the decoding fails.
    if (reply == 0)
        m_server.setThumbnail(job, red);
    else if (reply == 1)
        m_server.setThumbnailBytes(job, "GIF89a not quite");
    const auto client = m_server.client();
    const QImage image = client->getCaptureThumbnail(described(m_server.serverId(), job));

    const TestHttp::Request request = m_server.server().lastRequest();
    QCOMPARE(request.path, QStringLiteral("/getThumbnail"));
    // The id goes out without braces here, whereas previewPorts() expects the same key to carry
    // the id with braces. The two forms must not be mixed up.
    QCOMPARE(request.body, "{\"job-uuid\":\"" + job.toString(QUuid::WithoutBraces).toLatin1() + "\"}");
    QCOMPARE(request.header("Content-Type"), QByteArray("application/json"));
    QCOMPARE(!image.isNull(), picture);
    if (picture) {
        QCOMPARE(image.size(), QSize(32, 18));
        QCOMPARE(image.pixelColor(3, 3), QColor(Qt::red));
        QVERIFY(!client->didError());
    } else {
        QVERIFY2(client->getError().startsWith(error), qPrintable(client->getError()));
    }
}

void TestIngestClient::previewPorts_data()
{
    QTest::addColumn<QVariantMap>("preview"); // empty: the server knows no such job
    QTest::addColumn<QString>("host");
    QTest::addColumn<int>("video");
    QTest::addColumn<int>("audio");
    QTest::addColumn<QString>("error");

    QTest::newRow("usable") << QVariantMap {{"server", "10.0.0.9"}, {"video_port", 5000}, {"audio_port", 5001}}
                            << "10.0.0.9" << 5000 << 5001 << QString();
    // An unusable description is reported as an error but still handed over with its fields: the
    // host and the audio port are expected unchanged beside the video port 0.
    QTest::newRow("video port 0") << QVariantMap {{"server", "10.0.0.9"}, {"video_port", 0}, {"audio_port", 5001}}
                                  << "10.0.0.9" << 0 << 5001 << "POST: 'getPreviewPorts' invalid description";
    // A host name isn't a numeric address, so the host must come back null, while the ports 1 and
    // 2 are kept.
    QTest::newRow("no address") << QVariantMap {{"server", "preview.local"}, {"video_port", 1}, {"audio_port", 2}}
                                << QString() << 1 << 2 << "POST: 'getPreviewPorts' invalid description";
    // After a failed request both ports read 65535, the largest 16-bit number, rather than 0.
    QTest::newRow("failed") << QVariantMap() << QString() << 65535 << 65535 << "POST: 'getPreviewPorts' failed";
}

void TestIngestClient::previewPorts()
{
    QFETCH(QVariantMap, preview);
    QFETCH(QString, host);
    QFETCH(int, video);
    QFETCH(int, audio);
    QFETCH(QString, error);

    const QUuid job = QUuid::createUuid();
    // An empty map marks the row in which the job stays unknown to the server.
    if (!preview.isEmpty())
        m_server.setPreview(job, preview);
    const auto client = m_server.client();
    const PreviewDescription ports = client->getPreviewPorts(described(m_server.serverId(), job));
    QCOMPARE(m_server.server().lastRequest().body, "{\"job-uuid\":\"" + job.toString().toLatin1() + "\"}");
    QCOMPARE(ports.host, host.isEmpty() ? QHostAddress() : QHostAddress(host));
    // QCOMPARE wants the same type on both sides, hence the casts to the int of the data column.
    QCOMPARE(int(ports.videoPort), video);
    QCOMPARE(int(ports.audioPort), audio);
    if (error.isEmpty())
        QVERIFY(!client->didError());
    else
        QVERIFY2(client->getError().startsWith(error), qPrintable(client->getError()));
}

// The data stream is asked for only when the server is an ingest server and the switch allows it.
// Each of the last two rows takes one of these conditions away and expects no Accept value.
void TestIngestClient::outputFormats_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<bool>("allowDataStream");
    QTest::addColumn<QByteArray>("accept");

    QTest::newRow("ingest: data stream") << int(Ingest::IngestServer) << true << QByteArray("application/x-qvariant");
    QTest::newRow("ingest, data streams off: JSON") << int(Ingest::IngestServer) << false << QByteArray();
    QTest::newRow("tovax: JSON") << int(Ingest::TovaxServer) << true << QByteArray();
}

void TestIngestClient::outputFormats()
{
    QFETCH(int, type);
    QFETCH(bool, allowDataStream);
    QFETCH(QByteArray, accept);

    // The format reader takes every entry; one that is no map reads as an invalid format.
    m_server.setOutputFormats({xdcam().toJSON(), QStringLiteral("not a format"), xdcam().toJSON()});
    const auto client = m_server.client(Ingest::ServerType(type));
    client->setAllowQVariant(allowDataStream);
    const QList<Ingest::OutputFormat> formats = client->getAllOutputFormats();
    QCOMPARE(m_server.server().lastRequest().header("Accept"), accept);
    QCOMPARE(m_server.server().lastRequest().path, QStringLiteral("/getAllOutputFormats"));
    QCOMPARE(formats.size(), 3);
    // The bare text keeps its place as an invalid format, so positions match the reply: 3 entries
    // in, 3 out. Callers have to check isValid() on each entry.
    QVERIFY(!formats.at(1).isValid());
    QCOMPARE(formats.at(2), xdcam());
    QCOMPARE(formats.at(0).username(), QStringLiteral("XDCAM HD 422"));
}

void TestIngestClient::connectionCheck()
{
    // A Tovax client made with a server id speaks plain HTTP, which is why the request must not be
    // marked secure.
    const auto client = m_server.client(Ingest::TovaxServer);
    QVERIFY(client->isConnected());
    QCOMPARE(m_server.server().lastRequest().path, QStringLiteral("/version"));
    QVERIFY(!m_server.server().lastRequest().secure);

    // The same client is asked again, so the changed answer comes from the server refusing
    // connections and not from a new client's set-up.
    QVERIFY(m_server.setRefusing(true));
    QVERIFY(!client->isConnected());
    QVERIFY(client->getError().startsWith(QStringLiteral("GET '/version' failed")));
    // m_server belongs to the whole class, so it has to accept connections again before the test
    // ends.
    QVERIFY(m_server.setRefusing(false));
}

// Runs with a QCoreApplication and needs no display; QImage works without a GUI application. The
// moc file is included below because the Q_OBJECT class is defined in this source file.
QTEST_GUILESS_MAIN(TestIngestClient)
#include "tst_ingestclient.moc"
