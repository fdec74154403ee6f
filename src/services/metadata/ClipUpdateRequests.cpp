#include "media/core/Timecode.h"
#include "media/streams/FileDataResult.h"
#include "media/streams/ProxyQuality.h"
#include "records/assets/ClipData.h"
#include "records/ingestserver/ServerCapturingClips.h"
#include "records/proxies/ProxyRequest.h"
#include "services/metadata/JSONClient.h"
#include "services/metadata/RecordRequests.h"
#include "util/uuid/Uuid.h"

namespace Metadata {

namespace {

QString clipPath(int clipId)
{
    return QStringLiteral("/clips/%1").arg(clipId);
}

// The members of a clip's proxy that have a value, in the service's order.
QVariantMap clipProxyBody(
    const QString &proxyFileName, const QString &proxyType, const Media::FileDataResult &details, const QUuid &siteUuid)
{
    QVariantMap body;
    if (!proxyFileName.isEmpty())
        body.insert(QStringLiteral("proxy_filename"), proxyFileName);
    if (!proxyType.isEmpty())
        body.insert(QStringLiteral("proxy_type"), proxyType);
    if (details.isValid())
        body.insert(QStringLiteral("proxy_details"), details.toJSON(Media::FileDataResult::LayoutStrict));
    if (!siteUuid.isNull())
        body.insert(QStringLiteral("site_uuid"), uuidToStrippedString(siteUuid));
    return body;
}

bool putClip(JSONClient &client, const char *call, int clipId, const QVariant &body)
{
    Util::JSONClientLastError scope(&client);
    if (!Requests::storedId(scope, call, clipId))
        return false;
    return client.doPut(clipPath(clipId), scope, JSON::VariantToJSON(body), QString());
}

} // namespace

bool JSONClient::updateClipProxy(int clipId, int, const QString &proxyFileName)
{
    return updateClipProxy(clipId, 0, proxyFileName, Media::FileDataResult());
}

bool JSONClient::updateClipProxy(int clipId, int, const QString &proxyFileName, const Media::FileDataResult &details)
{
    return putClip(*this, "updateClipProxy", clipId, clipProxyBody(proxyFileName, QString(), details, QUuid()));
}

bool JSONClient::updateClipProxyDetails(int clipId, const Media::FileDataResult &details)
{
    return updateClipProxy(clipId, 0, QString(), details);
}

bool JSONClient::updateClipProxy(
    const Proxy::Request &request, const Media::FileDataResult &details, const QUuid &siteUuid)
{
    const QString type = Media::stringFromProxyType(request.proxyData().type());
    return putClip(
        *this, "updateClipProxy", request.clipID(), clipProxyBody(request.proxyName(), type, details, siteUuid));
}

bool JSONClient::updateClipEndTimecode(int clipId, const Media::Timecode &end)
{
    return putClip(*this, "updateClipEndTimecode", clipId,
        QVariantMap {{QStringLiteral("timecode_end"), end.toString(Media::Timecode::FormatWithRate)}});
}

bool JSONClient::updateClip(Qorm::ClipData &clip, bool sync)
{
    QString path = clipPath(clip.clipID());
    if (sync)
        path += QStringLiteral("?sync=true");
    Util::JSONClientLastError scope(this);
    if (!Requests::storedId(scope, "updateClip", clip.clipID()))
        return false;
    return Requests::update(*this, scope, QStringLiteral("API::updateClip:"), path, clip, 0);
}

bool JSONClient::updateCapturingClips(const ServerCapturingClips &clips)
{
    Util::JSONClientLastError scope(this);
    Requests::logLabel(*this, QStringLiteral("API::updateCapturingClip:"));
    return doPut(QStringLiteral("/clips/status"), scope, JSON::VariantToJSON(clips.toJSON()), QString());
}

} // namespace Metadata
