/*
 * Turns scan requests into JSON, posts them to the scan service and, for the two calls that start
 * a scan, reads the job's id out of the reply. Each call opens a last-error scope first, fills a
 * map and hands it to doPost. One helper reads the id and yields a null one when the reply holds
 * none, so a null id means the start failed, whether in the request or in its reply. The calls
 * keep nothing between them.
 */
#include "interchange/scan/ScanJSONClient.h"

#include "LibraryLogging.h"

#include "util/json/JSON.h"
#include "util/json/VariantBody.h"
#include "util/rest/JSONClientLastError.h"

#include <QVariantList>

namespace {

// Spells out the number sent for each speed; a value outside the enum goes out as 1, the same as
// Normal.
int scanType(Scan::ScanSpeed speed)
{
    switch (speed) {
    case Scan::Quick:
        return 0;
    case Scan::Full:
        return 2;
    default:
        return 1;
    }
}

// The id a reply names: its "scan_id", or the reply itself when it is a bare id.
QUuid idFromReply(const QByteArray &reply)
{
    const QVariant value = Util::qvariantFromContent(reply, QString());
    // A map without "scan_id" gives an empty string here, and text that is no UUID parses to a
    // null QUuid, so callers need only test isNull().
    if (value.type() == QVariant::Map)
        return QUuid(value.toMap().value(QStringLiteral("scan_id")).toString());
    return QUuid(value.toString());
}

} // namespace

QVariant AssetScanData::toJSON() const
{
    QVariantMap map;
    map.insert(QStringLiteral("mediaspace"), mediaSpace);
    map.insert(QStringLiteral("files"), files);
    // An empty user or password, a null scan id and an invalid upload time are left out of the
    // map; the other keys are always present.
    if (!user.isEmpty())
        map.insert(QStringLiteral("user"), user);
    if (!password.isEmpty())
        map.insert(QStringLiteral("password"), password);
    map.insert(QStringLiteral("createproxy"), createProxy);
    map.insert(QStringLiteral("create_editing_proxy"), createEditingProxy);
    map.insert(QStringLiteral("fullscan"), fullScan);
    map.insert(QStringLiteral("update_pmr"), updatePmr);
    map.insert(QStringLiteral("metadata"), metadata);
    if (!scanID.isNull())
        map.insert(QStringLiteral("scan_id"), scanID.toString(QUuid::WithoutBraces));
    // Converted to UTC first, so the ISO text ends in "Z": 14:00 two hours ahead of UTC goes out
    // as 12:00:00Z.
    if (uploadTime.isValid())
        map.insert(QStringLiteral("upload_time"), uploadTime.toUTC().toString(Qt::ISODate));
    return map;
}

namespace Scan {

JSONClient::JSONClient(const Credentials &credentials)
    : Qorm::JSONClient(Qorm::ScanService, credentials)
{
}

JSONClient::JSONClient(const QHostAddress &address, const QString &user, const QString &password)
    : Qorm::JSONClient(Qorm::ScanService, address, Credentials(user, password))
{
}

JSONClient::~JSONClient() = default;

QUuid JSONClient::singleAssetScan(const AssetScanData &data)
{
    Util::JSONClientLastError scope(this);
    // Log the file list only, as data can also hold a password.
    qCDebug(lcLibrary) << "SingleAssetScan:" << data.files;
    QByteArray reply;
    if (!doPost(QStringLiteral("/asset"), scope, JSON::VariantToJSON(data.toJSON()), reply, QString(), QString()))
        return QUuid();
    const QUuid id = idFromReply(reply);
    if (id.isNull())
        qCWarning(lcLibrary) << "Failed to get scan id from response";
    return id;
}

QUuid JSONClient::scanMediaSpace(const QString &name, ScanSpeed speed, bool createProxies, bool createEditingProxies,
    bool alwaysCreate, const QString &startPath, bool recursive)
{
    Util::JSONClientLastError scope(this);
    qCDebug(lcLibrary) << "ScanMediaSpace:" << name;
    QVariantMap request;
    request.insert(QStringLiteral("mediaspaces"), QVariantList {name});
    request.insert(QStringLiteral("create_proxies"), createProxies);
    request.insert(QStringLiteral("create_editing_proxies"), createEditingProxies);
    request.insert(QStringLiteral("auto_delete"), false);
    request.insert(QStringLiteral("scan_type"), scanType(speed));
    if (!startPath.isEmpty())
        request.insert(QStringLiteral("start_path"), startPath);
    request.insert(QStringLiteral("recursive"), recursive);
    if (alwaysCreate)
        request.insert(QStringLiteral("always_create"), true);
    request.insert(QStringLiteral("user"), user());
    QByteArray reply;
    if (!doPost(QStringLiteral("/mediaspace"), scope, JSON::VariantToJSON(request), reply, QString(), QString()))
        return QUuid();
    const QUuid id = idFromReply(reply);
    // The post went through but named no job. Without this text the null id would come back with
    // no reason for it.
    if (id.isNull())
        scope.set(QStringLiteral("Failed to get scan id from response"));
    return id;
}

bool JSONClient::stopScanMediaSpace(const QString &name, const QUuid &scanID)
{
    Util::JSONClientLastError scope(this);
    qCDebug(lcLibrary) << "StopScanMediSpace:" << name;
    QVariantMap request;
    request.insert(QStringLiteral("mediaspaces"), QVariantList {name});
    // With a null id the request names the media space alone.
    if (!scanID.isNull())
        request.insert(QStringLiteral("scan_id"), scanID.toString(QUuid::WithoutBraces));
    request.insert(QStringLiteral("user"), user());
    QByteArray reply;
    return doPost(QStringLiteral("/mediaspace/stop"), scope, JSON::VariantToJSON(request), reply, QString(), QString());
}

} // namespace Scan
