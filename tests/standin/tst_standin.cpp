// qorm-standin as its user runs it: started on free ports, it says it is ready and names them;
// its admin and ingest RPC ports take connections and ping them, so that a client's keep-alive
// holds; the broker its admin service names carries the system messages; its TLS services
// answer under the certificate it names (the daemon's service list with the ports the services
// listen on, the metadata service's clips, the search listing of the media space), the files
// service serves the proxies made by ffmpeg and nothing outside its media folder, the database
// holds the clips; a second stack on the same ports names the taken port and ends with 1; SIGTERM
// stops the servers and the program ends with 0; started again on its state, it still holds what
// was logged and the settings written to its database, and the sample clips once each, under the
// certificate and key of its first start; an entry's picture is filed under it and served again
// after the restart.
// Made slow, its services answer the same, only later, each on a timer of its own (a request
// asked later but answered at once overtakes one being held back); made silent, a service takes
// connections and requests and answers none while the others answer; options it does not know
// end it with 2.
#include "StandInPorts.h"
#include "TestFixtures.h"

#include "records/assets/ClipData.h"
#include "services/amqp/Publish.h"
#include "services/amqp/Subscribe.h"
#include "services/iadmin/AdminServer.h"
#include "services/iingest/IngestServer.h"
#include "util/resourcefiles/ResourceLocation.h"

#include <QBuffer>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QProcess>
#include <QSet>
#include <QSslConfiguration>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QtEndian>
#include <QtTest>

#include <memory>

namespace {

// The services in the order of StandInPorts::all().
enum Service { AdminRpc, AdminRest, Daemon, Metadata, Search, Files, IngestRpc, IngestRest };

// Whether a connection to the port of 127.0.0.1 is refused: nothing listens there.
bool refused(quint16 port)
{
    QTcpSocket socket;
    socket.connectToHost(QHostAddress::LocalHost, port);
    return !socket.waitForConnected(10000) && socket.error() == QAbstractSocket::ConnectionRefusedError;
}

QString envValue(const QString &file, const QString &key)
{
    QFile env(file);
    if (!env.open(QIODevice::ReadOnly))
        return {};
    for (const QByteArray &line : env.readAll().split('\n')) {
        if (line.startsWith(key.toUtf8() + '='))
            return QString::fromUtf8(line.mid(key.size() + 1));
    }
    return {};
}

// The plain files service's whole answer (status line, headers, body) to a GET of the path.
QByteArray filesGet(quint16 port, const QByteArray &path, const QByteArray &headers = QByteArray())
{
    QTcpSocket socket;
    socket.connectToHost(QHostAddress::LocalHost, port);
    if (!socket.waitForConnected(10000))
        return {};
    socket.write("GET " + path + " HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\n" + headers + "\r\n");
    QByteArray reply;
    while (socket.state() == QAbstractSocket::ConnectedState && socket.waitForReadyRead(10000))
        reply += socket.readAll();
    return reply + socket.readAll();
}

// A header's value in a whole HTTP answer; empty when it has none.
QByteArray headerOf(const QByteArray &reply, const QByteArray &name)
{
    const QList<QByteArray> lines = reply.left(reply.indexOf("\r\n\r\n")).split('\n');
    for (const QByteArray &line : lines) {
        const int colon = line.indexOf(':');
        if (colon > 0 && line.left(colon).trimmed().toLower() == name.toLower())
            return line.mid(colon + 1).trimmed();
    }
    return {};
}

QByteArray picturePng()
{
    QImage image(8, 6, QImage::Format_RGB32);
    image.fill(Qt::red);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

} // namespace

class TestStandIn : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void adminRpcTakesConnections();
    void keepAliveHolds_data();
    void keepAliveHolds();
    void busOnTheBrokerTheAdminServiceNames();
    void tlsServicesAnswer_data();
    void tlsServicesAnswer();
    void serviceListGivesThePorts();
    void everyListenerIsOnLoopback();
    void filesServesProxiesOnly_data();
    void filesServesProxiesOnly();
    void filesHonourIfRange_data();
    void filesHonourIfRange();
    void databaseHoldsTheClips();
    void clipRecordsDescribeTheMedia();
    void clipsHaveTheirPictures();
    void takenPortIsNamed();
    void badFaultOptionsEndWithTwo_data();
    void badFaultOptionsEndWithTwo();
    void delayedRepliesComeLater_data();
    void delayedRepliesComeLater();
    void heldReplyIsOvertaken();
    void rpcReplyDelayed();
    void silentServiceNeverAnswers_data();
    void silentServiceNeverAnswers();
    void badFaultsRefused();
    void logEntryStored();
    void aafFilesAreRead();
    void settingStored();
    void stopsCleanly();
    void loggedEntriesOutliveTheStack();
    void serversKeepTheirPorts();
    void settingsOutliveTheStack();

private:
    struct Answer
    {
        int status = 0;
        QByteArray body;
    };
    Answer request(const QByteArray &verb, const QUrl &url, const QByteArray &body = QByteArray());
    // Starts the stack on the state folder and free ports, waits until it is ready and reads the
    // ports it names.
    bool startStack();
    quint16 port(Service service) const { return m_ports.all().at(service); }
    // The certificate the stack names, trusted for the requests from now on.
    bool trustStackCertificate();
    // Runs the statements on the stack's database as its administrator; the rows, tab-separated.
    bool runSql(const QString &statements, QByteArray *rows);
    // A request under way (no wait), as request() sends it.
    QNetworkReply *send(const QByteArray &verb, const QUrl &url);
    // Sets the stack's faults through its inspection service; the status it answers.
    int setFaults(const QString &query);
    QUrl inspectionUrl(const QString &path) const;
    // What the inspection service answers for the path, empty when it does not.
    QByteArray inspect(const QString &path);
    QUrl serviceUrl(Service service, const QString &path) const
    {
        return QUrl(QStringLiteral("https://127.0.0.1:%1%2").arg(port(service)).arg(path));
    }

    QTemporaryDir m_state;
    QProcess m_standin;
    QByteArray m_output;
    StandInPorts m_ports = StandInPorts::freePorts();
    QNetworkAccessManager m_network;
    QSslConfiguration m_tls;
    int m_entryId = -1;
    QString m_thumbnail;
    // The database's and the broker's ports at the first start.
    QString m_databasePort;
    QString m_brokerPort;
};

void TestStandIn::initTestCase()
{
    QVERIFY(m_state.isValid());
    m_standin.setProcessChannelMode(QProcess::SeparateChannels);
    connect(&m_standin, &QProcess::readyReadStandardOutput, this,
        [this] { m_output += m_standin.readAllStandardOutput(); });
    // The first start makes the clips and starts MariaDB and RabbitMQ.
    QVERIFY2(startStack(), m_standin.readAllStandardError().constData());
    QVERIFY(m_output.contains("log in as \"demo\" with the password \"demo\""));

    QVERIFY(trustStackCertificate());
}

void TestStandIn::cleanupTestCase()
{
    if (m_standin.state() != QProcess::NotRunning) {
        m_standin.terminate();
        m_standin.waitForFinished(120000);
    }
}

bool TestStandIn::trustStackCertificate()
{
    QFile pem(m_state.filePath(QStringLiteral("certificate.pem")));
    if (!pem.open(QIODevice::ReadOnly))
        return false;
    const QList<QSslCertificate> certificates = QSslCertificate::fromData(pem.readAll(), QSsl::Pem);
    // Trusted as a real server's certificate would be: the checks stay on; nothing of an earlier
    // connection is kept.
    m_network.clearConnectionCache();
    m_tls = QSslConfiguration::defaultConfiguration();
    m_tls.setCaCertificates(certificates);
    return !certificates.isEmpty() && m_output.contains(pem.fileName().toUtf8());
}

bool TestStandIn::startStack()
{
    m_output.clear();
    m_standin.start(
        QStringLiteral(QORM_STANDIN), {QStringLiteral("-state"), m_state.path(), QStringLiteral("-free-ports")});
    if (!m_standin.waitForStarted())
        return false;
    // The ports come in the line after "ready".
    const bool settled = QTest::qWaitFor(
        [this] { return StandInPorts::fromOutput(m_output).allChosen() || m_standin.state() == QProcess::NotRunning; },
        300000);
    m_ports = StandInPorts::fromOutput(m_output);
    return settled && m_output.contains("qorm-standin: ready") && m_ports.allChosen();
}

TestStandIn::Answer TestStandIn::request(const QByteArray &verb, const QUrl &url, const QByteArray &body)
{
    QNetworkRequest request(url);
    request.setSslConfiguration(m_tls);
    request.setRawHeader("Authorization", "Basic " + QByteArray("demo:demo").toBase64());
    if (!body.isEmpty())
        request.setHeader(QNetworkRequest::ContentTypeHeader, QByteArray("application/json"));
    QNetworkReply *reply = m_network.sendCustomRequest(request, verb, body);
    QSignalSpy finished(reply, &QNetworkReply::finished);
    if (!reply->isFinished())
        finished.wait(30000);
    Answer answer;
    answer.status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    answer.body = reply->readAll();
    if (reply->error() != QNetworkReply::NoError && answer.status == 0)
        qWarning() << url << reply->errorString();
    reply->deleteLater();
    return answer;
}

// The stand-in's own services, its broker (with the Erlang distribution and its name server) and
// its database listen on the loopback address only.
void TestStandIn::everyListenerIsOnLoopback()
{
    using namespace TestFixtures;
    const QList<qint64> leaders {pidInFile(m_state.filePath(QStringLiteral("rabbitmq/pid"))),
        pidInFile(m_state.filePath(QStringLiteral("rabbitmq/epmd.pid"))),
        pidInFile(m_state.filePath(QStringLiteral("mariadb/mariadbd.pid")))};
    QVERIFY(!leaders.contains(0));
    const QList<qint64> processes = sessionProcesses(leaders) << m_standin.processId();
    QSet<quint16> ports;
    for (const Listener &listener : listeners(processes)) {
        QVERIFY2(isLoopback(listener.address),
            qPrintable(QStringLiteral("process %1 listens on %2 port %3")
                           .arg(listener.pid)
                           .arg(listener.address)
                           .arg(listener.port)));
        ports << listener.port;
    }
    // Every service the stack names is among them.
    for (const quint16 service : m_ports.all())
        QVERIFY2(ports.contains(service), qPrintable(QString::number(service)));
    for (const char *server : {"rabbitmq", "mariadb"}) {
        QFile env(m_state.filePath(QLatin1String(server) + QStringLiteral("/server.env")));
        QVERIFY(env.open(QIODevice::ReadOnly));
        const QByteArray text = env.readAll();
        const int at = text.indexOf("port=");
        QVERIFY(at >= 0);
        const quint16 port = text.mid(at + 5, text.indexOf('\n', at) - at - 5).toUShort();
        QVERIFY2(ports.contains(port), server);
    }
}

void TestStandIn::adminRpcTakesConnections()
{
    QTcpSocket socket;
    socket.connectToHost(QHostAddress::LocalHost, port(AdminRpc));
    QVERIFY(socket.waitForConnected(10000));
}

void TestStandIn::keepAliveHolds_data()
{
    QTest::addColumn<int>("service");
    // The long-lived connections that keep themselves alive: the admin session's and the ingest
    // server's.
    QTest::newRow("admin server") << int(AdminRpc);
    QTest::newRow("ingest server") << int(IngestRpc);
}

void TestStandIn::keepAliveHolds()
{
    QFETCH(int, service);
    // As the sessions connect, with a keep-alive shorter than the default settings' (a ping
    // every 20 s, lost after 100 s without one from the server), so that a silent server shows
    // in good time.
    std::unique_ptr<QRPC::ClientObject> client;
    if (service == AdminRpc)
        client = std::make_unique<iadmin::AdminServer>();
    else
        client = std::make_unique<iingest::IngestServer>();
    client->setTimeout(10000);
    client->enableKeepAlive(20000, 30000);
    QSignalSpy pings(client.get(), SIGNAL(pingClient()));
    QSignalSpy lost(client.get(), &QRPC::ClientObject::keepAliveTimedOut);
    client->connectToServer(QHostAddress(QHostAddress::LocalHost), port(Service(service)));
    // The server's pings come inside the time-out, and each one restarts it.
    QTRY_VERIFY_WITH_TIMEOUT(pings.size() >= 2 || !lost.isEmpty(), 60000);
    QVERIFY(lost.isEmpty());
    client->disconnectFromServer();
}

void TestStandIn::busOnTheBrokerTheAdminServiceNames()
{
    // Where and as whom the admin service says the broker is, as a client asks after login.
    const Answer answer
        = request("GET", QUrl(QStringLiteral("https://127.0.0.1:%1/service-details/amqp").arg(port(AdminRest))));
    QCOMPARE(answer.status, 200);
    const QVariantMap broker = QJsonDocument::fromJson(answer.body).toVariant().toMap();
    QCOMPARE(broker.value(QStringLiteral("address")).toString(), QStringLiteral("127.0.0.1"));
    QVERIFY(broker.value(QStringLiteral("port")).toInt() > 0);
    const auto onBroker = [&broker](Qorm::AMQP::Connection &connection) {
        connection.setAddress(broker.value(QStringLiteral("address")).toString());
        connection.setPort(quint16(broker.value(QStringLiteral("port")).toUInt()));
        connection.setCredentials(
            broker.value(QStringLiteral("username")).toString(), broker.value(QStringLiteral("password")).toString());
        connection.setExchange(QStringLiteral("qorm_system_messages"));
    };

    // A subscriber binds to the system-message exchange, which is there before anyone publishes,
    // and a message published on it arrives.
    Qorm::AMQP::Subscribe subscriber;
    onBroker(subscriber);
    QSignalSpy received(&subscriber, &Qorm::AMQP::Subscribe::messageReceived);
    QVERIFY(subscriber.init());
    QTRY_VERIFY_WITH_TIMEOUT(subscriber.isConnected(), 30000);
    Qorm::AMQP::Publish publisher;
    onBroker(publisher);
    QVERIFY(publisher.init());
    QTRY_VERIFY_WITH_TIMEOUT(publisher.exchangeIsOpen(), 30000);
    QVERIFY(publisher.sendMessage(QByteArray(R"({"key":"standin:test"})"), QStringLiteral("application/json")));
    QTRY_COMPARE_WITH_TIMEOUT(received.size(), 1, 30000);
    QCOMPARE(received.first().first().toByteArray(), QByteArray(R"({"key":"standin:test"})"));
}

void TestStandIn::tlsServicesAnswer_data()
{
    QTest::addColumn<QByteArray>("verb");
    QTest::addColumn<int>("service");
    QTest::addColumn<QString>("path");
    QTest::addColumn<QByteArray>("holds");
    QTest::newRow("daemon service list") << QByteArray("GET") << int(Daemon) << "/services"
                                         << QByteArray("\"metadata\"");
    QTest::newRow("admin users") << QByteArray("GET") << int(AdminRest) << "/users" << QByteArray("demo");
    QTest::newRow("admin media spaces") << QByteArray("GET") << int(AdminRest) << "/mediaspaces"
                                        << QByteArray("Demo Media");
    QTest::newRow("metadata clips") << QByteArray("GET") << int(Metadata) << "/clips/1" << QByteArray("Bars and Tone");
    // The record the user button reads, with the id the admin server gives the user.
    QTest::newRow("metadata user") << QByteArray("GET") << int(Metadata) << "/users?username=demo"
                                   << QByteArray("\"user_id\":1");
    QTest::newRow("search cache") << QByteArray("POST") << int(Search) << "/search/cached"
                                  << QByteArray("\"results\":3");
    QTest::newRow("search listing") << QByteArray("GET") << int(Search) << "/search" << QByteArray("Colour Wheel");
    QTest::newRow("ingest captures") << QByteArray("GET") << int(IngestRest) << "/getCaptures"
                                     << QByteArray("Bars and Tone");
}

void TestStandIn::tlsServicesAnswer()
{
    QFETCH(QByteArray, verb);
    QFETCH(int, service);
    QFETCH(QString, path);
    QFETCH(QByteArray, holds);
    const Answer answer
        = request(verb, QUrl(QStringLiteral("https://127.0.0.1:%1%2").arg(port(Service(service))).arg(path)));
    QCOMPARE(answer.status, 200);
    QVERIFY2(answer.body.contains(holds), answer.body.constData());
}

// The daemon gives out where each service listens, the ports the kernel picked.
void TestStandIn::serviceListGivesThePorts()
{
    const Answer answer = request("GET", QUrl(QStringLiteral("https://127.0.0.1:%1/services").arg(port(Daemon))));
    QCOMPARE(answer.status, 200);
    QMap<QString, int> listed;
    for (const QVariant &service :
        QJsonDocument::fromJson(answer.body).toVariant().toMap().value(QStringLiteral("data")).toList())
        listed.insert(service.toMap().value(QStringLiteral("name")).toString(),
            service.toMap().value(QStringLiteral("port")).toInt());
    const QMap<QString, int> expected
        = {{QStringLiteral("admin"), port(AdminRest)}, {QStringLiteral("daemon"), port(Daemon)},
            {QStringLiteral("metadata"), port(Metadata)}, {QStringLiteral("search"), port(Search)},
            // The scan service answers beside the search service.
            {QStringLiteral("scan"), port(Search)}, {QStringLiteral("files_http"), port(Files)},
            {QStringLiteral("ingest"), port(IngestRest)}};
    QCOMPARE(listed, expected);
}

void TestStandIn::filesServesProxiesOnly_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<int>("status");
    QTest::newRow("proxy") << "/media/proxies/bars-and-tone.mp4" << 200;
    QTest::newRow("media") << "/media/test-pattern.mov" << 200;
    QTest::newRow("outside the media folder") << "/media/%2e%2e/certificate.pem" << 404;
    QTest::newRow("no such file") << "/media/none.mov" << 404;
}

void TestStandIn::filesServesProxiesOnly()
{
    QFETCH(QString, path);
    QFETCH(int, status);
    const QByteArray reply = filesGet(port(Files), path.toLatin1());
    QVERIFY2(reply.startsWith("HTTP/1.1 " + QByteArray::number(status)), reply.left(80).constData());
    if (status == 200) {
        // An ISO media file: "ftyp" in its first box.
        QVERIFY(reply.contains("ftyp"));
    }
}

void TestStandIn::filesHonourIfRange_data()
{
    QTest::addColumn<QString>("ifRange"); // "etag", "date", another value or none
    QTest::addColumn<int>("status");
    QTest::newRow("no If-Range") << QString() << 206;
    QTest::newRow("the file's entity tag") << "etag" << 206;
    QTest::newRow("the file's date") << "date" << 206;
    QTest::newRow("another entity tag") << "\"replaced\"" << 200;
    QTest::newRow("another date") << "Thu, 01 Jan 1970 00:00:00 GMT" << 200;
}

void TestStandIn::filesHonourIfRange()
{
    QFETCH(QString, ifRange);
    QFETCH(int, status);
    const QByteArray path = "/media/proxies/bars-and-tone.mp4";
    const QByteArray whole = filesGet(port(Files), path);
    QVERIFY2(whole.startsWith("HTTP/1.1 200"), whole.left(80).constData());
    const QByteArray etag = headerOf(whole, "ETag");
    const QByteArray date = headerOf(whole, "Last-Modified");
    QVERIFY(etag.startsWith('"'));
    QVERIFY(date.endsWith(" GMT"));
    const QByteArray body = whole.mid(whole.indexOf("\r\n\r\n") + 4);

    QByteArray headers = "Range: bytes=4-11\r\n";
    const QByteArray value = ifRange == "etag" ? etag : ifRange == "date" ? date : ifRange.toLatin1();
    if (!value.isEmpty())
        headers += "If-Range: " + value + "\r\n";
    const QByteArray reply = filesGet(port(Files), path, headers);
    QVERIFY2(reply.startsWith("HTTP/1.1 " + QByteArray::number(status)), reply.left(80).constData());
    QCOMPARE(headerOf(reply, "ETag"), etag);
    const QByteArray replyBody = reply.mid(reply.indexOf("\r\n\r\n") + 4);
    QCOMPARE(replyBody, status == 206 ? body.mid(4, 8) : body);
}

bool TestStandIn::runSql(const QString &statements, QByteArray *rows)
{
    const QString socket = envValue(m_state.filePath(QStringLiteral("mariadb/server.env")), QStringLiteral("socket"));
    if (socket.isEmpty())
        return false;
    return TestFixtures::runMariadbClient(socket, statements, rows);
}

void TestStandIn::databaseHoldsTheClips()
{
    QByteArray rows;
    QVERIFY(runSql(
        QStringLiteral("SELECT COUNT(*) FROM velmorant.clips; SELECT media_space_name FROM velmorant.media_spaces;"),
        &rows));
    QCOMPARE(rows, QByteArray("3\nDemo Media\n"));
}

// Each sample clip's record says of its file what ffprobe says: the picture's codec, size, rate,
// frames and display aspect ratio, and the sound's depth and rate.
void TestStandIn::clipRecordsDescribeTheMedia()
{
    for (int id = 1; id <= 3; ++id) {
        const Answer answer
            = request("GET", QUrl(QStringLiteral("https://127.0.0.1:%1/clips/%2").arg(port(Metadata)).arg(id)));
        QCOMPARE(answer.status, 200);
        Qorm::ClipData clip;
        clip.fromJSON(QJsonDocument::fromJson(answer.body).toVariant());
        QCOMPARE(clip.videoEssence().size(), 1);
        QCOMPARE(clip.audioEssence().size(), 1);
        const Qorm::VideoEssenceData video = clip.videoEssence().first();
        const Qorm::AudioEssenceData audio = clip.audioEssence().first();
        const QString media = m_state.filePath(QStringLiteral("media/") + video.fileLocationData().fileName());
        QProcess ffprobe;
        ffprobe.start(QStringLiteral("ffprobe"),
            {QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-show_streams"), QStringLiteral("-of"),
                QStringLiteral("json"), media});
        QVERIFY(ffprobe.waitForFinished(60000) && ffprobe.exitCode() == 0);
        QVariantMap streams;
        for (const QVariant &stream :
            QJsonDocument::fromJson(ffprobe.readAllStandardOutput()).toVariant().toMap().value("streams").toList())
            streams.insert(stream.toMap().value("codec_type").toString(), stream);
        const QVariantMap picture = streams.value("video").toMap();
        const QVariantMap sound = streams.value("audio").toMap();
        QCOMPARE(video.codecName(), picture.value("codec_name").toString());
        QCOMPARE(video.frameSize().width(), picture.value("width").toInt());
        QCOMPARE(video.frameSize().height(), picture.value("height").toInt());
        QCOMPARE(video.frameRate().toRationalString(), picture.value("r_frame_rate").toString());
        QCOMPARE(video.displayAspectRatio().toString(), picture.value("display_aspect_ratio").toString());
        QCOMPARE(Media::Timecode::inclusiveDuration(clip.timecodeStart(), clip.timecodeEnd()).totalFrames(),
            picture.value("nb_frames").toLongLong());
        QCOMPARE(audio.bitDepth(), sound.value("bits_per_sample").toInt());
        QCOMPARE(audio.sampleRate(), sound.value("sample_rate").toInt());
        QCOMPARE(audio.encoding().bitsPerSample(), sound.value("bits_per_sample").toInt());
    }
}

// Each sample clip has its picture, as the service gives one: its record names it, and the files
// service serves it at the path the name gives, a frame of the clip's proxy.
void TestStandIn::clipsHaveTheirPictures()
{
    for (int id = 1; id <= 3; ++id) {
        const Answer answer
            = request("GET", QUrl(QStringLiteral("https://127.0.0.1:%1/clips/%2").arg(port(Metadata)).arg(id)));
        QCOMPARE(answer.status, 200);
        Qorm::ClipData clip;
        clip.fromJSON(QJsonDocument::fromJson(answer.body).toVariant());
        const QString name = clip.assetData().thumbnailID();
        QVERIFY2(!name.isEmpty(), answer.body.left(300).constData());
        const QByteArray path
            = '/' + ResourceLocation::pathForFilename(ResourceLocation::ResourceTypeImages, name).toUtf8();
        const QByteArray reply = filesGet(port(Files), path);
        QVERIFY2(reply.startsWith("HTTP/1.1 200"), reply.left(80).constData());
        const QImage picture = QImage::fromData(reply.mid(reply.indexOf("\r\n\r\n") + 4));
        QCOMPARE(picture.size(), QSize(320, 180));
    }
}

void TestStandIn::takenPortIsNamed()
{
    QTemporaryDir other;
    QProcess second;
    second.start(QStringLiteral(QORM_STANDIN),
        {QStringLiteral("-state"), other.path(), QStringLiteral("-ports"), m_ports.toList()});
    QVERIFY(second.waitForFinished(60000));
    QCOMPARE(second.exitCode(), 1);
    const QByteArray error = second.readAllStandardError();
    QVERIFY2(error.contains("port taken on 127.0.0.1: " + QByteArray::number(port(AdminRpc))), error.constData());
    // It ended before starting any server of its own.
    QVERIFY(!QFile::exists(other.filePath(QStringLiteral("mariadb/pid"))));
}

void TestStandIn::badFaultOptionsEndWithTwo_data()
{
    QTest::addColumn<QStringList>("options");
    QTest::newRow("delay not a number") << QStringList {QStringLiteral("-delay"), QStringLiteral("soon")};
    QTest::newRow("negative delay") << QStringList {QStringLiteral("-delay"), QStringLiteral("-5")};
    QTest::newRow("no such service") << QStringList {QStringLiteral("-silent"), QStringLiteral("mail")};
    QTest::newRow("silent without a name") << QStringList {QStringLiteral("-silent")};
}

void TestStandIn::badFaultOptionsEndWithTwo()
{
    QFETCH(QStringList, options);
    QTemporaryDir other;
    QProcess second;
    second.start(QStringLiteral(QORM_STANDIN),
        QStringList {QStringLiteral("-state"), other.path(), QStringLiteral("-free-ports")} + options);
    QVERIFY(second.waitForFinished(60000));
    QCOMPARE(second.exitCode(), 2);
    const QByteArray error = second.readAllStandardError();
    QVERIFY2(
        error.contains("[-delay <ms>] [-silent <admin-rpc|admin|daemon|metadata|search|files>]"), error.constData());
    QVERIFY(!QFile::exists(other.filePath(QStringLiteral("mariadb/pid"))));
}

QNetworkReply *TestStandIn::send(const QByteArray &verb, const QUrl &url)
{
    QNetworkRequest request(url);
    request.setSslConfiguration(m_tls);
    request.setRawHeader("Authorization", "Basic " + QByteArray("demo:demo").toBase64());
    return m_network.sendCustomRequest(request, verb);
}

QUrl TestStandIn::inspectionUrl(const QString &path) const
{
    const QString output = QString::fromUtf8(m_output);
    return QUrl(output.section(QStringLiteral("inspection: "), -1).section(QLatin1Char('\n'), 0, 0).trimmed() + path);
}

QByteArray TestStandIn::inspect(const QString &path)
{
    std::unique_ptr<QNetworkReply> reply(m_network.get(QNetworkRequest(inspectionUrl(path))));
    QSignalSpy finished(reply.get(), &QNetworkReply::finished);
    if (!reply->isFinished() && !finished.wait(10000))
        return {};
    return reply->readAll();
}

int TestStandIn::setFaults(const QString &query)
{
    std::unique_ptr<QNetworkReply> reply(
        m_network.put(QNetworkRequest(inspectionUrl(QStringLiteral("/faults?") + query)), QByteArray()));
    QSignalSpy finished(reply.get(), &QNetworkReply::finished);
    if (!reply->isFinished() && !finished.wait(10000))
        return 0;
    return reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
}

void TestStandIn::delayedRepliesComeLater_data()
{
    QTest::addColumn<int>("service");
    QTest::addColumn<QString>("path");
    QTest::addColumn<QByteArray>("holds");
    QTest::newRow("admin") << int(AdminRest) << "/users" << QByteArray("demo");
    QTest::newRow("daemon") << int(Daemon) << "/services" << QByteArray("\"metadata\"");
    QTest::newRow("metadata") << int(Metadata) << "/clips/1" << QByteArray("Bars and Tone");
    QTest::newRow("search") << int(Search) << "/search" << QByteArray("Colour Wheel");
    QTest::newRow("files") << int(Files) << "/media/proxies/bars-and-tone.mp4" << QByteArray("ftyp");
}

// The same answer as without the delay, and not before it.
void TestStandIn::delayedRepliesComeLater()
{
    QFETCH(int, service);
    QFETCH(QString, path);
    QFETCH(QByteArray, holds);
    const int delayMs = 600;
    QCOMPARE(setFaults(QStringLiteral("delay=%1").arg(delayMs)), 200);
    const auto undo = qScopeGuard([this] { setFaults(QStringLiteral("delay=0")); });
    QElapsedTimer elapsed;
    elapsed.start();
    // The files service is plain HTTP.
    QByteArray body;
    int status = 0;
    if (service == Files) {
        const QByteArray reply = filesGet(port(Files), path.toLatin1());
        status = reply.startsWith("HTTP/1.1 200") ? 200 : 0;
        body = reply;
    } else {
        const Answer answer = request("GET", serviceUrl(Service(service), path));
        status = answer.status;
        body = answer.body;
    }
    QVERIFY2(elapsed.elapsed() >= delayMs, qPrintable(QString::number(elapsed.elapsed())));
    QCOMPARE(status, 200);
    QVERIFY2(body.contains(holds), body.left(200).constData());
}

// The delay is a timer in the service's thread, not a wait: a request asked later, when the
// replies come at once again, is answered while the first one is still held back.
void TestStandIn::heldReplyIsOvertaken()
{
    QCOMPARE(setFaults(QStringLiteral("delay=60000")), 200);
    const auto undo = qScopeGuard([this] { setFaults(QStringLiteral("delay=0")); });
    const auto logged
        = [this] { return QJsonDocument::fromJson(inspect(QStringLiteral("/metadata/requests"))).array().size(); };
    const int before = logged();
    std::unique_ptr<QNetworkReply> held(send("GET", serviceUrl(Metadata, QStringLiteral("/clips/1"))));
    // Received, and held back.
    QTRY_VERIFY_WITH_TIMEOUT(logged() > before, 10000);
    QCOMPARE(setFaults(QStringLiteral("delay=0")), 200);
    const Answer quick = request("GET", serviceUrl(Metadata, QStringLiteral("/clips/2")));
    QCOMPARE(quick.status, 200);
    QVERIFY(quick.body.contains("Test Pattern"));
    QVERIFY(!held->isFinished());
    held->abort();
}

// The admin server's RPC side: the handshake's answer and each call's reply come later.
void TestStandIn::rpcReplyDelayed()
{
    const int delayMs = 600;
    QCOMPARE(setFaults(QStringLiteral("delay=%1").arg(delayMs)), 200);
    const auto undo = qScopeGuard([this] { setFaults(QStringLiteral("delay=0")); });
    QTcpSocket socket;
    QElapsedTimer elapsed;
    elapsed.start();
    socket.connectToHost(QHostAddress::LocalHost, port(AdminRpc));
    QVERIFY(socket.waitForConnected(10000));
    const QByteArray name("AdminServer");
    QByteArray handshake(4, '\0');
    qToBigEndian<qint32>(name.size(), handshake.data());
    socket.write(handshake + name);
    // Its ping (method 0) right behind the handshake, as frames may come before its answer.
    QByteArray ping(12, '\0');
    qToBigEndian<qint32>(7, ping.data());
    qToBigEndian<qint32>(4, ping.data() + 4);
    socket.write(ping);
    QByteArray in;
    QTRY_VERIFY_WITH_TIMEOUT((in += socket.readAll()).size() >= 1, 10000);
    QVERIFY2(elapsed.elapsed() >= delayMs, qPrintable(QString::number(elapsed.elapsed())));
    QCOMPARE(in.at(0), '\0');
    // Then the ping's reply frame: id 7, status 0 (server pings, id 0, may come between).
    const QByteArray reply = QByteArray::fromHex("00000007"
                                                 "00000002"
                                                 "0000");
    QTRY_VERIFY_WITH_TIMEOUT((in += socket.readAll()).contains(reply), 10000);
    QVERIFY2(elapsed.elapsed() >= 2 * delayMs, qPrintable(QString::number(elapsed.elapsed())));
}

void TestStandIn::silentServiceNeverAnswers_data()
{
    QTest::addColumn<int>("silent");
    QTest::addColumn<int>("other");
    QTest::newRow("metadata") << int(Metadata) << int(Daemon);
    QTest::newRow("search") << int(Search) << int(Metadata);
    QTest::newRow("admin") << int(AdminRest) << int(Search);
    QTest::newRow("daemon") << int(Daemon) << int(AdminRest);
}

// It takes the connection and the request, and while another service answers, gives nothing.
void TestStandIn::silentServiceNeverAnswers()
{
    QFETCH(int, silent);
    QFETCH(int, other);
    const QStringList names = {QStringLiteral("admin-rpc"), QStringLiteral("admin"), QStringLiteral("daemon"),
        QStringLiteral("metadata"), QStringLiteral("search"), QStringLiteral("files")};
    QCOMPARE(setFaults(QStringLiteral("silent=") + names.at(silent)), 200);
    const auto undo = qScopeGuard([this] { setFaults(QStringLiteral("silent=")); });
    const QMap<int, QString> paths = {{AdminRest, QStringLiteral("/users")}, {Daemon, QStringLiteral("/services")},
        {Metadata, QStringLiteral("/clips/1")}, {Search, QStringLiteral("/search")}};
    // On a connection of its own, for the handshake to show that the service took it.
    QNetworkAccessManager fresh;
    QNetworkRequest asked(serviceUrl(Service(silent), paths.value(silent)));
    asked.setSslConfiguration(m_tls);
    asked.setRawHeader("Authorization", "Basic " + QByteArray("demo:demo").toBase64());
    std::unique_ptr<QNetworkReply> unanswered(fresh.get(asked));
    QSignalSpy encrypted(unanswered.get(), &QNetworkReply::encrypted);
    QTRY_VERIFY_WITH_TIMEOUT(!encrypted.isEmpty(), 10000);
    // Asked after it and answered.
    QCOMPARE(request("GET", serviceUrl(Service(other), paths.value(other))).status, 200);
    QVERIFY(!unanswered->isFinished());
    unanswered->abort();
    // Answering again once no longer silent.
    QCOMPARE(setFaults(QStringLiteral("silent=")), 200);
    QCOMPARE(request("GET", serviceUrl(Service(silent), paths.value(silent))).status, 200);
}

void TestStandIn::badFaultsRefused()
{
    QCOMPARE(setFaults(QStringLiteral("silent=mail")), 400);
    QCOMPARE(setFaults(QStringLiteral("delay=soon")), 400);
    QCOMPARE(setFaults(QStringLiteral("delay=-1")), 400);
    // Nothing changed: the services answer at once.
    QCOMPARE(request("GET", serviceUrl(Metadata, QStringLiteral("/clips/1"))).status, 200);
}

// An entry whose picture is uploaded after it, as the program makes one: created with the
// placeholder id, which the service does not keep, then given the uploaded picture.
void TestStandIn::logEntryStored()
{
    const QUrl url(QStringLiteral("https://127.0.0.1:%1/log_entries").arg(port(Metadata)));
    const Answer created
        = request("POST", url, R"({"comment":"kept across starts","capture_id":1,"thumbnail":"_pending_"})");
    QCOMPARE(created.status, 200);
    m_entryId = created.body.toInt();
    QVERIFY(m_entryId > 0);
    const QUrl entry(QStringLiteral("https://127.0.0.1:%1/log_entries/%2").arg(port(Metadata)).arg(m_entryId));
    QVERIFY(!QJsonDocument::fromJson(request("GET", entry).body).object().contains("thumbnail"));

    const Answer uploaded = request("POST",
        QUrl(QStringLiteral("https://127.0.0.1:%1/thumbnail/log_entry/%2").arg(port(Metadata)).arg(m_entryId)),
        picturePng());
    QCOMPARE(uploaded.status, 200);
    m_thumbnail = QJsonDocument::fromJson("[" + uploaded.body + "]").array().at(0).toString();
    QVERIFY2(m_thumbnail.endsWith(".png"), uploaded.body.constData());
    QCOMPARE(QJsonDocument::fromJson(request("GET", entry).body).object().value("thumbnail").toString(), m_thumbnail);
}

// The AAF files the stand-in leaves in its state folder are read by its metadata service as
// their canned readings; other bytes are not.
void TestStandIn::aafFilesAreRead()
{
    QFile file(m_state.filePath(QStringLiteral("aaf/interview.aaf")));
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QUrl url(QStringLiteral("https://127.0.0.1:%1/aaf/").arg(port(Metadata)));
    const Answer read = request("GET", url, file.readAll());
    QCOMPARE(read.status, 200);
    const QJsonObject reading = QJsonDocument::fromJson(read.body).object();
    QCOMPARE(reading.value("editrate").toString(), QStringLiteral("25/1"));
    QCOMPARE(reading.value("sequences").toObject().value("seq-1").toObject().value("name").toString(),
        QStringLiteral("Edit"));
    QCOMPARE(request("GET", url, "no AAF file").status, 500);
}

// A setting as the program's settings store keeps it in the database: its user, key and value.
void TestStandIn::settingStored()
{
    QByteArray rows;
    QVERIFY(runSql(QStringLiteral("INSERT INTO settings.users (user) VALUES ('demo'); "
                                  "INSERT INTO settings.settings_keys (keystring) VALUES ('mainwindow/state'); "
                                  "INSERT INTO settings.settings_values (user_id, key_id, setting_value) "
                                  "SELECT u.user_id, k.key_id, 'kept across starts' FROM settings.users u, "
                                  "settings.settings_keys k;"),
        &rows));
}

void TestStandIn::stopsCleanly()
{
    const QString pidFile = m_state.filePath(QStringLiteral("mariadb/pid"));
    QVERIFY(QFile::exists(pidFile));
    m_databasePort = envValue(m_state.filePath(QStringLiteral("mariadb/server.env")), QStringLiteral("port"));
    m_brokerPort = envValue(m_state.filePath(QStringLiteral("rabbitmq/server.env")), QStringLiteral("port"));
    QVERIFY(!m_databasePort.isEmpty() && !m_brokerPort.isEmpty());
    m_standin.terminate();
    QVERIFY(m_standin.waitForFinished(180000));
    m_output += m_standin.readAllStandardOutput();
    QCOMPARE(m_standin.exitStatus(), QProcess::NormalExit);
    QCOMPARE(m_standin.exitCode(), 0);
    QVERIFY(m_output.contains("qorm-standin: stopped"));
    QVERIFY(!QFile::exists(pidFile));
    QVERIFY(!QFile::exists(m_state.filePath(QStringLiteral("rabbitmq/pid"))));
    // Nothing is left listening where it listened.
    for (quint16 former : m_ports.all())
        QVERIFY2(refused(former), qPrintable(QString::number(former)));
}

// What a user logged is there again after the stack stopped and started anew on its state.
void TestStandIn::loggedEntriesOutliveTheStack()
{
    QVERIFY(m_entryId > 0);
    QFile before(m_state.filePath(QStringLiteral("certificate.pem")));
    QVERIFY(before.open(QIODevice::ReadOnly));
    const QByteArray certificate = before.readAll();
    QVERIFY2(startStack(), m_standin.readAllStandardError().constData());
    // The same certificate and key: a client that trusted the first start talks to this one as it
    // is, on a fresh handshake.
    QFile after(m_state.filePath(QStringLiteral("certificate.pem")));
    QVERIFY(after.open(QIODevice::ReadOnly));
    QCOMPARE(after.readAll(), certificate);
    const QFile::Permissions keyMode = QFileInfo(m_state.filePath(QStringLiteral("key.pem"))).permissions();
    QCOMPARE(
        keyMode & (QFile::ReadGroup | QFile::WriteGroup | QFile::ReadOther | QFile::WriteOther), QFile::Permissions());
    m_network.clearConnectionCache();
    const Answer entry = request(
        "GET", QUrl(QStringLiteral("https://127.0.0.1:%1/log_entries/%2").arg(port(Metadata)).arg(m_entryId)));
    QCOMPARE(entry.status, 200);
    QVERIFY2(entry.body.contains("kept across starts"), entry.body.constData());
    // Its picture too, where the files service serves the path the entry names.
    const QJsonObject stored = QJsonDocument::fromJson(entry.body).object();
    QCOMPARE(stored.value("thumbnail").toString(), m_thumbnail);
    const QByteArray picture = filesGet(port(Files), "/" + stored.value("thumbnail_path").toString().toUtf8());
    QVERIFY2(picture.startsWith("HTTP/1.1 200"), picture.left(80).constData());
    QCOMPARE(QImage::fromData(picture.mid(picture.indexOf("\r\n\r\n") + 4), "PNG").pixelColor(0, 0), QColor(Qt::red));
    // The sample clips are there as at every start.
    QVERIFY(request("GET", QUrl(QStringLiteral("https://127.0.0.1:%1/clips/1").arg(port(Metadata))))
                .body.contains("Bars and Tone"));
}

// A program still running after the stack started anew keeps the database and the broker it was
// given: both listen where they did, and the admin service names the broker there.
void TestStandIn::serversKeepTheirPorts()
{
    QVERIFY(m_standin.state() == QProcess::Running);
    QCOMPARE(envValue(m_state.filePath(QStringLiteral("mariadb/server.env")), QStringLiteral("port")), m_databasePort);
    QCOMPARE(envValue(m_state.filePath(QStringLiteral("rabbitmq/server.env")), QStringLiteral("port")), m_brokerPort);
    const Answer answer
        = request("GET", QUrl(QStringLiteral("https://127.0.0.1:%1/service-details/amqp").arg(port(AdminRest))));
    QCOMPARE(answer.status, 200);
    QCOMPARE(QJsonDocument::fromJson(answer.body).object().value(QStringLiteral("port")).toInt(), m_brokerPort.toInt());
}

// The settings a user left in the database are there again after the stack started anew on its
// state, and the sample clips are put afresh over the kept rows, not beside them.
void TestStandIn::settingsOutliveTheStack()
{
    QVERIFY(m_standin.state() == QProcess::Running);
    QByteArray rows;
    QVERIFY(runSql(QStringLiteral("SELECT k.keystring, v.setting_value FROM settings.settings_values v "
                                  "JOIN settings.settings_keys k USING (key_id) JOIN settings.users u "
                                  "USING (user_id) WHERE u.user = 'demo';"),
        &rows));
    QCOMPARE(rows, QByteArray("mainwindow/state\tkept across starts\n"));
    QVERIFY(runSql(
        QStringLiteral("SELECT COUNT(*) FROM velmorant.clips; SELECT COUNT(*) FROM velmorant.media_spaces;"), &rows));
    QCOMPARE(rows, QByteArray("3\n1\n"));
    m_standin.terminate();
    QVERIFY(m_standin.waitForFinished(180000));
    QCOMPARE(m_standin.exitCode(), 0);
}

QTEST_GUILESS_MAIN(TestStandIn)
#include "tst_standin.moc"
