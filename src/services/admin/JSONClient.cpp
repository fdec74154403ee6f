#include "services/admin/JSONClient.h"
#include "LibraryLogging.h"

#include "records/mediaspaces/VelmorantCredentials.h"
#include "services/admin/AdminRequests.h"
#include "util/json/JSON.h"
#include "util/json/VariantBody.h"
#include "util/rest/JSONClientLastError.h"
#include "util/uuid/Uuid.h"

#include <QDebug>

namespace Admin {

namespace {

const QString mountPointsPath = QStringLiteral("/mountpoints");
const QString serviceDetailsPath = QStringLiteral("/service-details/");

QString mountPointPath(const QUuid &mediaSpace)
{
    return mountPointsPath + QLatin1Char('/') + uuidToStrippedString(mediaSpace);
}

Requests::Items credentialItems(const QString &userName, const QString &password)
{
    return {{QStringLiteral("user"), userName}, {QStringLiteral("pass"), password}};
}

// One record per element of a list, or one object as one record; those fromJSON accepts. A
// reply of another shape holds none ("Invalid reply").
QList<ServiceDetails> serviceDetailsFrom(const QByteArray &reply, Util::JSONClientLastError &scope)
{
    QList<ServiceDetails> list;
    const QVariant value = Requests::replyAs(reply, Requests::Shape::ListOrObject, scope);
    if (!value.isValid())
        return list;
    for (const QVariant &element : Requests::elementsOf(value)) {
        ServiceDetails details;
        if (details.fromJSON(element))
            list.append(details);
    }
    return list;
}

// An object that reads as details; the default for an empty object (no details), and with
// "Invalid reply" for anything else.
ServiceDetails oneServiceDetails(const QByteArray &reply, Util::JSONClientLastError &scope)
{
    const QVariant value = Requests::replyAs(reply, Requests::Shape::Object, scope);
    if (!value.isValid() || value.toMap().isEmpty())
        return ServiceDetails();
    // An address of another type or form (a number would read as 0.0.0.n) is no address.
    bool addressOk = false;
    addressFromJSON(value.toMap().value(QStringLiteral("address")), &addressOk);
    ServiceDetails details;
    if (!addressOk || !details.fromJSON(value)) {
        scope.set(QStringLiteral("Invalid reply"));
        return ServiceDetails();
    }
    return details;
}

} // namespace

JSONClient::JSONClient(const QString &userName, const QString &password)
    : Qorm::JSONClient(Qorm::AdminService, Credentials(userName, password))
{
}

JSONClient::JSONClient(const Qorm::UserData &user)
    : Qorm::JSONClient(Qorm::AdminService, Credentials(user.userName(), user.password()))
{
}

JSONClient::JSONClient(const Credentials &credentials)
    : Qorm::JSONClient(Qorm::AdminService, credentials)
{
}

JSONClient::JSONClient(const QHostAddress &address, const QString &userName, const QString &password)
    : Qorm::JSONClient(Qorm::AdminService, address, Credentials(userName, password))
{
}

JSONClient::JSONClient(const QHostAddress &address, const Credentials &credentials)
    : Qorm::JSONClient(Qorm::AdminService, address, credentials)
{
}

JSONClient::~JSONClient() = default;

QString JSONClient::qvariantAccept() const
{
    return allowQVariant() ? QString::fromLatin1(Util::QVariantContentType) : QString();
}

Util::MountPoint JSONClient::mountPoint(const QString &path)
{
    Util::JSONClientLastError scope(this);
    QByteArray reply;
    Util::MountPoint mountPoint;
    if (!doGet(path, scope, reply))
        return mountPoint;
    const QVariant value = Requests::replyAs(reply, Requests::Shape::Object, scope);
    if (value.isValid())
        mountPoint.fromJSON(value);
    return mountPoint;
}

bool JSONClient::getDecoded(const QString &path, Util::JSONClientLastError &scope, QVariant &value)
{
    const QString accept = qvariantAccept();
    QByteArray reply;
    if (!doGet(path, scope, reply, accept))
        return false;
    // Decoded by the type asked for: JSON where a data stream was asked for does not read.
    value = Util::qvariantFromContent(reply, accept);
    return true;
}

bool JSONClient::getList(const QString &path, Util::JSONClientLastError &scope, QVariantList &elements)
{
    QVariant value;
    if (!getDecoded(path, scope, value))
        return false;
    if (value.userType() != QMetaType::QVariantList) {
        scope.set(QStringLiteral("Invalid reply"));
        return false;
    }
    elements = value.toList();
    return true;
}

int JSONClient::mountPoints(const QString &path, QList<Util::MountPoint> &mountPoints)
{
    Util::JSONClientLastError scope(this);
    QVariantList elements;
    if (!getList(path, scope, elements))
        return 0;
    mountPoints.clear();
    for (const QVariant &element : elements) {
        // Objects lacking fields still name mount points; a number or a text names none.
        if (element.userType() != QMetaType::QVariantMap)
            continue;
        Util::MountPoint mountPoint;
        mountPoint.fromJSON(element);
        mountPoints.append(mountPoint);
    }
    return mountPoints.size();
}

Util::MountPoint JSONClient::getUserMountPointByName(const QString &name)
{
    return mountPoint(Requests::withQuery(mountPointsPath, {{QStringLiteral("name"), name}}));
}

Util::MountPoint JSONClient::getUserMountPointByName(
    const QString &name, const QString &userName, const QString &password)
{
    return mountPoint(Requests::withQuery(
        mountPointsPath, Requests::Items {{QStringLiteral("name"), name}} + credentialItems(userName, password)));
}

Util::MountPoint JSONClient::getUserMountPoint(const QUuid &mediaSpace)
{
    return mountPoint(mountPointPath(mediaSpace));
}

Util::MountPoint JSONClient::getUserMountPoint(
    const QUuid &mediaSpace, const QString &userName, const QString &password)
{
    return mountPoint(Requests::withQuery(mountPointPath(mediaSpace), credentialItems(userName, password)));
}

int JSONClient::getUserMountPoints(QList<Util::MountPoint> &list)
{
    return mountPoints(mountPointsPath, list);
}

QList<Util::MountPoint> JSONClient::getUserMountPoints()
{
    QList<Util::MountPoint> list;
    getUserMountPoints(list);
    return list;
}

int JSONClient::getUserMountPoints(QList<Util::MountPoint> &list, const QString &userName, const QString &password)
{
    return mountPoints(Requests::withQuery(mountPointsPath, credentialItems(userName, password)), list);
}

QList<Util::MountPoint> JSONClient::getUserMountPoints(const QString &userName, const QString &password)
{
    QList<Util::MountPoint> list;
    getUserMountPoints(list, userName, password);
    return list;
}

QList<Util::MountPoint> JSONClient::getAllMountPoints()
{
    QList<Util::MountPoint> list;
    mountPoints(QStringLiteral("/mountpoints/all?admin=true"), list);
    return list;
}

QList<Util::ServerInfo> JSONClient::getAllServers()
{
    Util::JSONClientLastError scope(this);
    QVariant value;
    if (!getDecoded(QStringLiteral("/mountpoints/servers"), scope, value)
        || !Requests::shaped(value, Requests::Shape::ListOrObject, scope))
        return {};
    return Qorm::serverInfoListFromJSON(value);
}

Util::MountPoint JSONClient::getAdminMountPointByName(const QString &name)
{
    return mountPoint(Requests::withQuery(
        mountPointsPath, {{QStringLiteral("name"), name}, {QStringLiteral("admin"), QStringLiteral("true")}}));
}

Util::MountPoint JSONClient::getAdminMountPoint(const QUuid &mediaSpace)
{
    return mountPoint(mountPointPath(mediaSpace) + QStringLiteral("?admin=true"));
}

QList<ServiceDetails> JSONClient::serviceDetailsList(Qorm::Service service)
{
    qDebug().noquote() << "serviceDetailsList:" << service;
    Util::JSONClientLastError scope(this);
    QByteArray reply;
    if (!doGet(serviceDetailsPath + Qorm::nameFromService(service) + QStringLiteral("?list=true"), scope, reply))
        return {};
    return serviceDetailsFrom(reply, scope);
}

QList<ServiceDetails> JSONClient::serviceDetails(bool withStatus)
{
    Util::JSONClientLastError scope(this);
    QByteArray reply;
    QString path = QStringLiteral("/service-details");
    if (withStatus)
        path += QStringLiteral("?status=true");
    if (!doGet(path, scope, reply))
        return {};
    return serviceDetailsFrom(reply, scope);
}

ServiceDetails JSONClient::serviceDetailsAt(const QString &path)
{
    Util::JSONClientLastError scope(this);
    QByteArray reply;
    if (!doGet(path, scope, reply))
        return ServiceDetails();
    return oneServiceDetails(reply, scope);
}

ServiceDetails JSONClient::serviceDetails(Qorm::Service service)
{
    qDebug().noquote() << "serviceDetails:" << service;
    return serviceDetailsAt(serviceDetailsPath + Qorm::nameFromService(service));
}

ServiceDetails JSONClient::serviceDetails(Qorm::Service service, const QHostAddress &host)
{
    if (host.isNull())
        return serviceDetails(service);
    qDebug().noquote() << "serviceDetails:" << service;
    const Requests::DirectHost direct(m_address, m_useGateway, m_retry, host);
    return serviceDetailsAt(serviceDetailsPath + Qorm::nameFromService(service));
}

Util::MountPoint JSONClient::serviceMountPoint(const QString &path)
{
    const ServiceDetails details = serviceDetailsAt(path);
    return details.hasMount ? details.mount : Util::MountPoint();
}

Util::MountPoint JSONClient::proxyMountPoint()
{
    return serviceMountPoint(QStringLiteral("/service-details/proxy_smb"));
}

Util::MountPoint JSONClient::filesMountPoint()
{
    return serviceMountPoint(QStringLiteral("/service-details/files_smb"));
}

Cluster::ClusterSecret JSONClient::getClusterSecret()
{
    Util::JSONClientLastError scope(this);
    QByteArray reply;
    if (!doGet(QStringLiteral("/cluster/secret"), scope, reply))
        return Cluster::ClusterSecret();
    const QVariant value = Requests::replyAs(reply, Requests::Shape::Object, scope);
    Cluster::ClusterSecret secret;
    if (!value.isValid() || !secret.fromJSON(value))
        return Cluster::ClusterSecret();
    return secret;
}

} // namespace Admin
