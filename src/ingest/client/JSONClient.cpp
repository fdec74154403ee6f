#include "ingest/client/JSONClient.h"

#include "LibraryLogging.h"

#include "util/http/SyncHttp.h"
#include "util/images/UtilImage.h"
#include "util/json/JSON.h"
#include "util/json/VariantBody.h"
#include "util/uuid/Uuid.h"

#include <QVariantMap>

namespace Ingest {

namespace {

const quint16 ingestPort = 12114;
const quint16 tovaxPort = 12111;
const quint16 transcodePort = 12184;
const char qvariantType[] = "application/x-qvariant";

// One request of the capture endpoints: the pooled connection, no headers of the base, no
// retry. False (with the thread's last error) when it fails.
template<class Send>
bool sendDirect(Util::JSONClient &client, Util::JSONClientLastError &scope, const char *failure, Send send)
{
    SyncHttp *connection = client.getConnection();
    if (!connection) {
        scope.set(QStringLiteral("Failed to get http object"));
        return false;
    }
    connection->setMaxReplyBytes(Util::JSONClient::maxReplyBytes(scope.replyKind()));
    QByteArray reply;
    if (send(connection, reply))
        return true;
    scope.set(QString::fromLatin1(failure), connection->errorString(), connection->statusCode(), connection->timedOut(),
        reply);
    return false;
}

QByteArray jobBody(const QString &jobText)
{
    return JSON::VariantToJSON(QVariantMap {{QStringLiteral("job-uuid"), jobText}});
}

} // namespace

JSONClient::JSONClient(const QHostAddress &host, const QUuid &serverID, ServerType type)
    : Qorm::JSONClient(Qorm::IngestService, host, Credentials(QString(), QString()))
    , m_serverID(serverID)
    , m_serverType(type)
{
    switch (type) {
    case IngestServer:
        m_connectionMode = Http::HTTPS;
        m_port = ingestPort;
        m_portSet = true;
        break;
    case TovaxServer:
        m_connectionMode = Http::HTTP;
        m_port = tovaxPort;
        m_portSet = true;
        break;
    case TranscodeServer:
        m_connectionMode = Http::HTTPS;
        m_port = transcodePort;
        m_portSet = true;
        break;
    }
}

JSONClient::JSONClient(const QHostAddress &host, const Credentials &credentials, ServerType type)
    : Qorm::JSONClient(Qorm::IngestService, host, credentials)
    , m_serverType(type)
{
    m_connectionMode = Http::HTTPS;
    m_port = type == TranscodeServer ? transcodePort : ingestPort;
    m_portSet = true;
}

JSONClient::JSONClient(const QHostAddress &host, const QString &userName, const QString &password, ServerType type)
    : JSONClient(host, Credentials(userName, password), type)
{
}

JSONClient::~JSONClient() = default;

bool JSONClient::isConnected()
{
    Util::JSONClientLastError scope(this);
    return sendDirect(*this, scope, "GET '/version' failed",
        [](SyncHttp *connection, QByteArray &reply) { return connection->syncGet(QStringLiteral("/version"), reply); });
}

QList<CaptureDescription> JSONClient::getCaptureDescriptions()
{
    Util::JSONClientLastError scope(this);
    qCWarning(lcLibrary) << "Ingest::JSONClient: getCaptureDescriptions";
    QByteArray body;
    const bool ok = sendDirect(
        *this, scope, "GET: 'getCaptureDescriptions' failed", [&body](SyncHttp *connection, QByteArray &reply) {
            const bool sent = connection->syncGet(QStringLiteral("/getCaptures"), reply);
            body = reply;
            return sent;
        });
    if (!ok)
        return {};
    qCDebug(lcLibrary).noquote() << "\n\ngetCaptureDescriptions: result:\n" << body << "\n\n";
    bool allValid = true;
    const QList<CaptureDescription> captures = capturesFromReply(body, &allValid);
    if (!allValid)
        scope.set(QStringLiteral("GET: 'getCaptureDescriptions' invalid description"));
    return captures;
}

QImage JSONClient::getCaptureThumbnail(const CaptureDescription &capture)
{
    Util::JSONClientLastError scope(this);
    scope.setReplyKind(Util::ReplyKind::Image);
    const QByteArray request = thumbnailRequestBody(capture);
    QByteArray body;
    const bool ok
        = sendDirect(*this, scope, "POST: 'getThumbnail' failed", [&](SyncHttp *connection, QByteArray &reply) {
              const bool sent = connection->syncPost(QStringLiteral("/getThumbnail"), request, reply);
              body = reply;
              return sent;
          });
    if (!ok)
        return QImage();
    const QImage image = thumbnailFromReply(body);
    if (image.isNull())
        scope.set(QStringLiteral("POST: 'getThumbnail' failed - invalid image"));
    return image;
}

PreviewDescription JSONClient::getPreviewPorts(const CaptureDescription &capture)
{
    Util::JSONClientLastError scope(this);
    qCWarning(lcLibrary) << "Ingest::JSONClient: getPreviewPorts";
    const QByteArray request = previewPortsRequestBody(capture);
    QByteArray body;
    const bool ok
        = sendDirect(*this, scope, "POST: 'getPreviewPorts' failed", [&](SyncHttp *connection, QByteArray &reply) {
              const bool sent = connection->syncPost(QStringLiteral("/getPreviewPorts"), request, reply);
              body = reply;
              return sent;
          });
    if (!ok)
        return PreviewDescription();
    qCDebug(lcLibrary).noquote() << "\n\ngetPreviewPorts: result:\n" << body << "\n\n";
    const PreviewDescription preview = previewFromReply(body);
    if (preview.host.isNull() || preview.videoPort == 0 || preview.audioPort == 0)
        scope.set(QStringLiteral("POST: 'getPreviewPorts' invalid description"));
    return preview;
}

QList<OutputFormat> JSONClient::getAllOutputFormats()
{
    Util::JSONClientLastError scope(this);
    const QString acceptType
        = m_serverType == IngestServer && allowQVariant() ? QString::fromLatin1(qvariantType) : QString();
    QByteArray body;
    const bool ok
        = sendDirect(*this, scope, "GET: 'getAllOutputFormats' failed", [&](SyncHttp *connection, QByteArray &reply) {
              const bool sent = connection->syncGet(QStringLiteral("/getAllOutputFormats"), reply, acceptType);
              body = reply;
              return sent;
          });
    if (!ok)
        return {};
    return outputFormatsFromReply(body, acceptType);
}

QByteArray JSONClient::thumbnailRequestBody(const CaptureDescription &capture)
{
    return jobBody(uuidToStrippedString(capture.jobId));
}

QByteArray JSONClient::previewPortsRequestBody(const CaptureDescription &capture)
{
    return jobBody(capture.jobId.toString());
}

QList<CaptureDescription> JSONClient::capturesFromReply(const QByteArray &body, bool *allValid)
{
    QList<CaptureDescription> captures;
    bool valid = true;
    const QVariantList entries = JSON::JSONToVariant(body).toList();
    for (const QVariant &entry : entries) {
        CaptureDescription capture = CaptureDescription::fromJSON(entry);
        if (capture.serverId.isNull() || capture.jobId.isNull())
            valid = false;
        captures.append(capture);
    }
    if (allValid)
        *allValid = valid;
    return captures;
}

QImage JSONClient::thumbnailFromReply(const QByteArray &body)
{
    if (body.isEmpty())
        return QImage();
    // Read header first: a picture that declares an absurd size is refused before decoding.
    return UtilImage::readImage(body, QByteArrayLiteral("PNG"));
}

PreviewDescription JSONClient::previewFromReply(const QByteArray &body)
{
    return PreviewDescription::fromJSON(JSON::JSONToVariant(body));
}

QList<OutputFormat> JSONClient::outputFormatsFromReply(const QByteArray &body, const QString &contentType)
{
    QList<OutputFormat> formats;
    const QVariantList entries = Util::qvariantFromContent(body, contentType).toList();
    for (const QVariant &entry : entries) {
        OutputFormat format;
        if (format.fromJSON(entry))
            formats.append(format);
    }
    return formats;
}

} // namespace Ingest
