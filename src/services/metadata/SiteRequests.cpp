#include "records/base/SiteData.h"
#include "records/storage/EndPointData.h"
#include "services/metadata/JSONClient.h"
#include "services/metadata/RecordRequests.h"
#include "util/uuid/Uuid.h"

namespace Metadata {

namespace {

const QString sitesPath = QStringLiteral("/sites");
const QString endPointsPath = QStringLiteral("/endpoints");

// "<base>/<id>" or "<base>/<uuid>".
QString itemPath(const QString &base, int id)
{
    return QStringLiteral("%1/%2").arg(base).arg(id);
}

QString itemPath(const QString &base, const QUuid &uuid)
{
    return QStringLiteral("%1/%2").arg(base, uuidToStrippedString(uuid));
}

} // namespace

bool JSONClient::createSite(Qorm::SiteData &site)
{
    Util::JSONClientLastError scope(this);
    return Requests::createWithRecordReply(*this, scope, QStringLiteral("API::createSite:"), sitesPath, site, 0);
}

bool JSONClient::updateSite(Qorm::SiteData &site)
{
    Util::JSONClientLastError scope(this);
    if (!Requests::storedId(scope, "updateSite", site.databaseId()))
        return false;
    return Requests::update(
        *this, scope, QStringLiteral("API::updateSite:"), itemPath(sitesPath, site.databaseId()), site);
}

bool JSONClient::pingSite(const Qorm::SiteData &site)
{
    Util::JSONClientLastError scope(this);
    if (!Requests::storedId(scope, "pingSite", site.databaseId()))
        return false;
    // The caller's site keeps its marks: a ping changes nothing stored.
    Qorm::SiteData copy = site;
    return Requests::update(*this, scope, QStringLiteral("API::pingSite:"),
        itemPath(sitesPath, site.databaseId()) + QStringLiteral("/ping"), copy);
}

bool JSONClient::deleteSite(const Qorm::SiteData &site)
{
    return deleteSite(site.databaseId());
}

bool JSONClient::deleteSite(const int &id)
{
    Util::JSONClientLastError scope(this);
    if (!Requests::storedId(scope, "deleteSite", id))
        return false;
    return Requests::remove(*this, scope, QStringLiteral("API::deleteSite:"), itemPath(sitesPath, id));
}

bool JSONClient::deleteSite(const QUuid &uuid)
{
    Util::JSONClientLastError scope(this);
    if (!Requests::storedUuid(scope, "deleteSite", uuid))
        return false;
    return Requests::remove(*this, scope, QStringLiteral("API::deleteSite:"), itemPath(sitesPath, uuid));
}

Qorm::SiteData JSONClient::getSite(const int &id)
{
    Util::JSONClientLastError scope(this);
    return Requests::getOneById<Qorm::SiteData>(
        *this, scope, QStringLiteral("API::getSite:"), sitesPath, id, QString());
}

Qorm::SiteData JSONClient::getSite(const QUuid &uuid)
{
    Util::JSONClientLastError scope(this);
    Requests::logLabel(*this, QStringLiteral("API:getSite:"), uuid.toString());
    if (!Requests::storedUuid(scope, "getSite", uuid))
        return Qorm::SiteData();
    return Requests::getOne<Qorm::SiteData>(*this, scope, itemPath(sitesPath, uuid), QString());
}

QList<Qorm::SiteData> JSONClient::getAllSites()
{
    Util::JSONClientLastError scope(this);
    return Requests::getList<Qorm::SiteData>(*this, scope, sitesPath, QString());
}

Qorm::SiteData JSONClient::getSiteByName(const QString &label)
{
    // Sites are known to people by their label; the name is not compared.
    for (const Qorm::SiteData &site : getAllSites()) {
        if (site.label().compare(label, Qt::CaseInsensitive) == 0)
            return site;
    }
    return {};
}

Qorm::SiteData JSONClient::getLocalSite()
{
    Util::JSONClientLastError scope(this);
    Requests::logLabel(*this, QStringLiteral("API:getLocalSite:"));
    return Requests::getOne<Qorm::SiteData>(*this, scope, sitesPath + QStringLiteral("/local"), QString());
}

bool JSONClient::createEndPoint(Qorm::EndPointData &endPoint)
{
    Util::JSONClientLastError scope(this);
    return Requests::createWithRecordReply(
        *this, scope, QStringLiteral("API::createEndPoint:"), endPointsPath, endPoint, 0, true);
}

bool JSONClient::updateEndPoint(Qorm::EndPointData &endPoint)
{
    Util::JSONClientLastError scope(this);
    if (!Requests::storedId(scope, "updateEndPoint", endPoint.databaseId()))
        return false;
    return Requests::update(
        *this, scope, QStringLiteral("API::updateEndPoint:"), itemPath(endPointsPath, endPoint.databaseId()), endPoint);
}

bool JSONClient::deleteEndPoint(const Qorm::EndPointData &endPoint)
{
    return deleteEndPoint(endPoint.databaseId());
}

bool JSONClient::deleteEndPoint(int id)
{
    Util::JSONClientLastError scope(this);
    if (!Requests::storedId(scope, "deleteEndPoint", id))
        return false;
    return Requests::remove(*this, scope, QStringLiteral("API::deleteEndPoint:"), itemPath(endPointsPath, id));
}

bool JSONClient::deleteEndPoint(const QUuid &uuid)
{
    Util::JSONClientLastError scope(this);
    if (!Requests::storedUuid(scope, "deleteEndPoint", uuid))
        return false;
    return Requests::remove(*this, scope, QStringLiteral("API::deleteEndPoint:"), itemPath(endPointsPath, uuid));
}

Qorm::EndPointData JSONClient::getEndPoint(int id)
{
    Util::JSONClientLastError scope(this);
    return Requests::getOneById<Qorm::EndPointData>(
        *this, scope, QStringLiteral("API::getEndPoint:"), endPointsPath, id, QString());
}

Qorm::EndPointData JSONClient::getEndPoint(const QUuid &uuid)
{
    Util::JSONClientLastError scope(this);
    Requests::logLabel(*this, QStringLiteral("API:getEndPoint:"), uuid.toString());
    if (!Requests::storedUuid(scope, "getEndPoint", uuid))
        return Qorm::EndPointData();
    return Requests::getOne<Qorm::EndPointData>(*this, scope, itemPath(endPointsPath, uuid), QString());
}

QList<Qorm::EndPointData> JSONClient::getAllEndPoints()
{
    Util::JSONClientLastError scope(this);
    return Requests::getList<Qorm::EndPointData>(*this, scope, endPointsPath, QString());
}

} // namespace Metadata
