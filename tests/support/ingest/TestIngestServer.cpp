#include "TestIngestServer.h"

#include "util/json/JSON.h"
#include "util/json/VariantBody.h"

#include <QBuffer>
#include <QImage>
#include <QMutexLocker>

using TestHttp::Reply;
using TestHttp::Request;

namespace {

// A registry client pointed at a stand-in: plain HTTP to its port, no retry, 5 s.
class StandInClient : public Ingest::JSONClient
{
public:
    StandInClient(quint16 port, const QUuid &serverId, Ingest::ServerType type)
        : Ingest::JSONClient(QHostAddress(QHostAddress::LocalHost), serverId, type)
    {
        m_port = port;
        m_portSet = true;
        m_connectionMode = Http::HTTP;
        setRetryEnabled(false);
        setTimeout(5);
    }
};

QByteArray pngOf(const QImage &picture)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    picture.save(&buffer, "PNG");
    return bytes;
}

QUuid requestedJob(const Request &request)
{
    return QUuid(JSON::JSONToVariant(request.body).toMap().value(QStringLiteral("job-uuid")).toString());
}

} // namespace

TestIngestServer::TestIngestServer(const QUuid &serverId)
    : m_serverId(serverId)
{
    resetRoutes();
}

void TestIngestServer::resetRoutes()
{
    m_server.clearRoutes();
    m_server.clearRequests();
    m_server.route("*", "/*", [this](const Request &request) { return handle(request); });
}

TestIngestServer::~TestIngestServer()
{
    m_server.stop();
}

bool TestIngestServer::start()
{
    return m_server.start();
}

QVariantMap TestIngestServer::capture(
    const QUuid &job, int captureId, int channel, const QString &clipName, const QStringList &sources) const
{
    return {{QStringLiteral("source_names"), sources}, {QStringLiteral("server_id"), m_serverId.toString()},
        {QStringLiteral("channel"), channel}, {QStringLiteral("job_id"), job.toString()},
        {QStringLiteral("capture_id"), captureId}, {QStringLiteral("clipname"), clipName},
        {QStringLiteral("start"), QStringLiteral("10:00:00:00:25/1")}};
}

void TestIngestServer::setCaptures(const QVariantList &captures)
{
    QMutexLocker lock(&m_mutex);
    m_capturesReply = JSON::VariantToJSON(captures);
    m_listedJobs.clear();
    for (const QVariant &entry : captures)
        m_listedJobs.insert(QUuid(entry.toMap().value(QStringLiteral("job_id")).toString()));
}

void TestIngestServer::setCapturesReply(const QByteArray &body)
{
    QMutexLocker lock(&m_mutex);
    m_capturesReply = body;
}

void TestIngestServer::setThumbnail(const QUuid &job, const QImage &picture)
{
    setThumbnailBytes(job, pngOf(picture));
}

void TestIngestServer::setThumbnailBytes(const QUuid &job, const QByteArray &bytes)
{
    QMutexLocker lock(&m_mutex);
    m_thumbnails.insert(job, bytes);
    m_listedJobs.insert(job);
}

void TestIngestServer::setPreview(const QUuid &job, const QVariantMap &preview)
{
    QMutexLocker lock(&m_mutex);
    m_previews.insert(job, preview);
}

void TestIngestServer::setOutputFormats(const QVariantList &formats)
{
    QMutexLocker lock(&m_mutex);
    m_outputFormats = formats;
}

void TestIngestServer::setDelay(int milliseconds)
{
    QMutexLocker lock(&m_mutex);
    m_delayMs = milliseconds;
}

void TestIngestServer::setThumbnailDelay(int milliseconds)
{
    QMutexLocker lock(&m_mutex);
    m_thumbnailDelayMs = milliseconds;
}

bool TestIngestServer::setRefusing(bool refusing)
{
    return m_server.setRefusing(refusing);
}

int TestIngestServer::thumbnailRequests(const QUuid &job) const
{
    QMutexLocker lock(&m_mutex);
    return m_thumbnailRequests.value(job);
}

int TestIngestServer::captureListRequests() const
{
    QMutexLocker lock(&m_mutex);
    return m_captureListRequests;
}

QColor TestIngestServer::thumbnailColour(const QUuid &job)
{
    const QByteArray bytes = job.toRfc4122();
    return QColor(quint8(bytes.at(0)) | 0x40, quint8(bytes.at(1)) | 0x40, quint8(bytes.at(2)) | 0x40);
}

QSharedPointer<Ingest::JSONClient> TestIngestServer::client(Ingest::ServerType type) const
{
    return client(port(), m_serverId, type);
}

QSharedPointer<Ingest::JSONClient> TestIngestServer::client(
    quint16 port, const QUuid &serverId, Ingest::ServerType type)
{
    return QSharedPointer<Ingest::JSONClient>(new StandInClient(port, serverId, type));
}

Reply TestIngestServer::handle(const Request &request)
{
    QMutexLocker lock(&m_mutex);
    Reply reply = Reply::text(404, "no such resource");
    if (request.method == "GET" && request.path == QLatin1String("/version")) {
        reply = Reply::json("\"4.2.0\"");
    } else if (request.method == "GET" && request.path == QLatin1String("/getCaptures")) {
        ++m_captureListRequests;
        reply = Reply::json(m_capturesReply);
    } else if (request.method == "POST" && request.path == QLatin1String("/getThumbnail")) {
        reply = thumbnail(request);
    } else if (request.method == "POST" && request.path == QLatin1String("/getPreviewPorts")) {
        const QUuid job = requestedJob(request);
        if (m_previews.contains(job))
            reply = Reply::json(JSON::VariantToJSON(m_previews.value(job)));
    } else if (request.method == "GET" && request.path == QLatin1String("/getAllOutputFormats")) {
        if (request.header("Accept") == Util::QVariantContentType) {
            reply = Reply::text(200, Util::qvariantToByteArray(m_outputFormats), Util::QVariantContentType);
        } else {
            reply = Reply::json(JSON::VariantToJSON(m_outputFormats));
        }
    }
    if (m_delayMs > 0)
        reply.withDelay(m_delayMs);
    return reply;
}

Reply TestIngestServer::thumbnail(const Request &request)
{
    const QUuid job = requestedJob(request);
    ++m_thumbnailRequests[job];
    Reply reply = Reply::text(404, "no such job");
    if (m_thumbnails.contains(job)) {
        reply = Reply::text(200, m_thumbnails.value(job), "image/png");
    } else if (m_listedJobs.contains(job)) {
        QImage picture(64, 36, QImage::Format_RGB32);
        picture.fill(thumbnailColour(job));
        reply = Reply::text(200, pngOf(picture), "image/png");
    }
    if (m_thumbnailDelayMs > 0)
        reply.withDelay(m_thumbnailDelayMs);
    return reply;
}
