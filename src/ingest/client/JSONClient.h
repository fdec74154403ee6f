#pragma once

#include "ingest/client/ServerType.h"
#include "ingest/records/CaptureDescription.h"
#include "ingest/records/OutputFormat.h"
#include "ingest/records/PreviewDescription.h"
#include "services/client/JSONClient.h"

#include <QHostAddress>
#include <QImage>
#include <QList>
#include <QString>
#include <QUuid>

namespace Ingest {

// The REST client of one ingest server (or a Tovax or transcode server reached the same way).
// Host, port, scheme, credentials, server id and type are fixed at construction; every request
// blocks the calling thread and leaves its failure in the thread's last REST error.
//
// The capture endpoints (running captures, their thumbnails and preview ports, all output
// formats, the connection check) belong to an older server API: they go straight to the pooled
// connection, without the "/ingest" prefix, the request headers or a retry.
class JSONClient : public Qorm::JSONClient
{
public:
    // The registry's form: no credentials, the server's id, scheme and port by type (an unknown
    // type keeps HTTPS and 12114).
    JSONClient(const QHostAddress &host, const QUuid &serverID, ServerType type = IngestServer);
    // The user's form, without a server id: HTTPS, port 12184 for a transcode server, 12114 for
    // any other.
    JSONClient(const QHostAddress &host, const Credentials &credentials, ServerType type = IngestServer);
    JSONClient(
        const QHostAddress &host, const QString &userName, const QString &password, ServerType type = IngestServer);
    ~JSONClient() override;

    // Null when the client was made without a known id.
    QUuid serverID() const { return m_serverID; }
    ServerType serverType() const { return m_serverType; }

    // GET "/version" answered with 200.
    bool isConnected();
    // The running captures in reply order. Entries without a server id or job id are kept, and
    // set "GET: 'getCaptureDescriptions' invalid description".
    QList<CaptureDescription> getCaptureDescriptions();
    // The capture's live picture; a null image when there is none (the reply is no picture, or
    // the request failed). An image, not a pixmap, so that worker threads may call it.
    QImage getCaptureThumbnail(const CaptureDescription &capture);
    // Where the capture's live preview is served; the default description on failure. A reply
    // without an address or with a port 0 is returned and sets "POST: 'getPreviewPorts' invalid
    // description".
    PreviewDescription getPreviewPorts(const CaptureDescription &capture);
    // The formats that read, in reply order: a data stream from an ingest server, JSON from others.
    QList<OutputFormat> getAllOutputFormats();

    // The bodies of the two capture requests: the thumbnail's names the job without braces, the
    // preview's with them.
    static QByteArray thumbnailRequestBody(const CaptureDescription &capture);
    static QByteArray previewPortsRequestBody(const CaptureDescription &capture);
    // The reply readers, shared with the fuzz targets.
    static QList<CaptureDescription> capturesFromReply(const QByteArray &body, bool *allValid = nullptr);
    static QImage thumbnailFromReply(const QByteArray &body);
    static PreviewDescription previewFromReply(const QByteArray &body);
    static QList<OutputFormat> outputFormatsFromReply(const QByteArray &body, const QString &contentType);

private:
    QUuid m_serverID;
    ServerType m_serverType = IngestServer;
};

} // namespace Ingest
