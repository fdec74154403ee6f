/*
 * Lists, creates and deletes the proxy links of a clip through the service's REST paths. The
 * methods open an error scope on the client, check the clip id against it and send a request only
 * if the id passes, so a rejected id costs no network traffic. The overloads with and without a
 * media space name share one helper and differ only in the path they hand it.
 */
#include "records/proxies/ProxyLinkData.h"
#include "services/metadata/ClipReplyReaders.h"
#include "services/metadata/JSONClient.h"
#include "services/metadata/RecordRequests.h"
#include "services/metadata/ReplyReaders.h"

namespace Metadata {

namespace {

QString proxyLinksPath(int clipId)
{
    return QStringLiteral("/clips/%1/proxy_links").arg(clipId);
}

// The media space name travels percent-encoded as one query value.
QString proxyLinksPath(int clipId, const QString &mediaSpaceName)
{
    // Joined with + because the encoded name may hold sequences such as %20, which a later arg()
    // call could take for a place marker. Clip 7 and the name "A B" give
    // /clips/7/proxy_links?media_space_name=A%20B.
    return proxyLinksPath(clipId) + QStringLiteral("?media_space_name=") + Requests::pathSegment(mediaSpaceName);
}

QList<Qorm::ProxyLinkData> getLinks(JSONClient &client, int clipId, const QString &path)
{
    Util::JSONClientLastError scope(&client);
    if (!Requests::storedId(scope, "getClipProxyLinks", clipId))
        return {};
    QByteArray reply;
    if (!client.doGet(path, scope, reply, QString(), QString()))
        return {};
    return Requests::proxyLinksFromReply(reply, scope);
}

// The path alone decides how much is deleted: without the query part the request carries no media
// space filter.
bool deleteLinks(JSONClient &client, int clipId, const QString &path)
{
    Util::JSONClientLastError scope(&client);
    if (!Requests::storedId(scope, "deleteClipProxyLinks", clipId))
        return false;
    return client.doDelete(path, scope);
}

} // namespace

// Reads the clip's locations path, not proxy_links, and therefore has its own reader and record
// type.
QList<Qorm::ClipProxyLinkData> JSONClient::getClipProxyLinkData(int clipId)
{
    Util::JSONClientLastError scope(this);
    if (!Requests::storedId(scope, "getClipProxyLinkData", clipId))
        return {};
    QByteArray reply;
    if (!doGet(QStringLiteral("/clips/%1/locations").arg(clipId), scope, reply, QString(), QString()))
        return {};
    return Requests::clipProxyLinkDataFromReply(reply, scope);
}

bool JSONClient::createClipProxyLink(Qorm::ProxyLinkData &link)
{
    Util::JSONClientLastError scope(this);
    Requests::logLabel(*this, QStringLiteral("API::createClipProxyLink:"));
    if (!Requests::storedId(scope, "createClipProxyLink", link.clipId))
        return false;
    QByteArray reply;
    // The reply body is not read, so the result tells only whether the post succeeded.
    return doPost(proxyLinksPath(link.clipId), scope, JSON::VariantToJSON(link.toJSON()), reply);
}

QList<Qorm::ProxyLinkData> JSONClient::getClipProxyLinks(int clipId)
{
    return getLinks(*this, clipId, proxyLinksPath(clipId));
}

QList<Qorm::ProxyLinkData> JSONClient::getClipProxyLinks(int clipId, const QString &mediaSpaceName)
{
    return getLinks(*this, clipId, proxyLinksPath(clipId, mediaSpaceName));
}

bool JSONClient::deleteClipProxyLinks(int clipId)
{
    return deleteLinks(*this, clipId, proxyLinksPath(clipId));
}

bool JSONClient::deleteClipProxyLinks(int clipId, const QString &mediaSpaceName)
{
    return deleteLinks(*this, clipId, proxyLinksPath(clipId, mediaSpaceName));
}

} // namespace Metadata
