#include "services/client/JSONClient.h"
#include "LibraryLogging.h"

#include "records/base/SystemData.h"
#include "services/broadcast/BuildData.h"
#include "services/client/OriginSourceInterface.h"
#include "services/client/ServiceMonitorAccess.h"
#include "services/records/ServiceStatus.h"
#include "util/http/SyncHttp.h"
#include "util/json/JSON.h"
#include "util/rest/JSONClientLastError.h"
#include "util/rest/JSONClientTimeout.h"
#include "util/settings/Settings.h"
#include "util/uuid/Uuid.h"

#include <QCoreApplication>
#include <QDebug>

#include <array>
#include <atomic>

namespace Qorm {

namespace {

const char defaultGatewayAddress[] = "127.0.0.1";
const quint16 defaultGatewayPort = 8006;
const char gatewayApiRoot[] = "/api/";
const char gatewayApiVersion[] = "v2";

const Settings::Key &retryConnectKey()
{
    static const Settings::Key key("client/retry-connect", Settings::Key::Reset);
    return key;
}

// Where the local gateway listens; fixed in deployments, pointed elsewhere by tests.
const Settings::Key &gatewayAddressKey()
{
    static const Settings::Key key("client/gateway-address", Settings::Key::Reset);
    return key;
}

const Settings::Key &gatewayPortKey()
{
    static const Settings::Key key("client/gateway-port", Settings::Key::Reset);
    return key;
}

// The ports tests move services to, by kind; 0 keeps the kind's default. Read by clients of
// every thread.
std::array<std::atomic<quint16>, DynamicService + 1> testPorts {};

const bool keysCreated = [] {
    retryConnectKey();
    gatewayAddressKey();
    gatewayPortKey();
    return true;
}();

// The services the gateway routes under "/api/v2" by their own internal name.
const Service gatewayV2Services[] = {DaemonService, AdminService, MetadataService, SearchService, IngestService,
    ScanService, ScanWorkerService, TransferService, TransferWorkerService, SyncService, RenderMasterService,
    PMRService, DeviceControlService, MOSService, GPIService, AutomationService, ProxyWorkerService, TranscodeService,
    StreamingService, WatchFolderService};

// The services that answer directly at the root of their port.
const Service unprefixedServices[]
    = {DaemonService, AdminService, MetadataService, WatchFolderService, OrlService, KebService};

// The services that answer directly under "/" and their internal name.
const Service namePrefixedServices[] = {SearchService, IngestService, ScanService, ScanWorkerService, TransferService,
    TransferWorkerService, IngestMasterService, SyncService, RenderMasterService, PMRService, DeviceControlService,
    MOSService, GPIService, AutomationService, ProxyWorkerService, StreamingService};

// Paths every service answers at its root when reached directly.
const char *const rootPaths[] = {"/ping", "/version", "/build", "/help", "/echo"};

template<size_t N>
bool isOneOf(Service service, const Service (&services)[N])
{
    for (Service candidate : services) {
        if (candidate == service)
            return true;
    }
    return false;
}

bool isRootPath(const QString &path)
{
    for (const char *root : rootPaths) {
        if (path == QLatin1String(root))
            return true;
    }
    return false;
}

QString callerName()
{
    QString name = QCoreApplication::applicationName().toLower();
    name.remove(QStringLiteral("qorm"));
    name.remove(QStringLiteral("server"));
    return name;
}

const QString defaultSettingGroup = QStringLiteral("general");

} // namespace

QString settingAPIServicePrefix(Service service)
{
    switch (service) {
    case DaemonService:
        return QStringLiteral("/daemon");
    case AdminService:
        return QStringLiteral("/admin");
    case MetadataService:
        return QStringLiteral("/metadata");
    case MorvatService:
        return QStringLiteral("/qc");
    default:
        return QString();
    }
}

JSONClient::JSONClient()
{
    init();
}

JSONClient::JSONClient(Service service, const Credentials &credentials)
    : Util::JSONClient(credentials)
    , m_service(service)
{
    init();
}

JSONClient::JSONClient(Service service, const QHostAddress &address, const Credentials &credentials)
    : Util::JSONClient(address, credentials)
    , m_service(service)
{
    init();
}

JSONClient::~JSONClient()
{
    clearError();
}

void JSONClient::init()
{
    Q_UNUSED(keysCreated);
    clearError();
    m_callerName = callerName();
    setRetryEnabled(Settings::instance()->value(retryConnectKey(), true).toBool());
}

QHostAddress JSONClient::gatewayAddress()
{
    const QString text = Settings::instance()->value(gatewayAddressKey(), QString()).toString();
    const QHostAddress address(text);
    return address.isNull() ? QHostAddress(QLatin1String(defaultGatewayAddress)) : address;
}

quint16 JSONClient::gatewayPort()
{
    bool ok = false;
    const int port = Settings::instance()->value(gatewayPortKey(), QVariant()).toInt(&ok);
    return ok && port > 0 && port <= 0xFFFF ? quint16(port) : defaultGatewayPort;
}

void JSONClient::setUseGateway(const bool &useGateway)
{
    m_useGateway = useGateway;
    if (useGateway)
        m_allowQVariant = false;
}

bool JSONClient::checkConnection(int seconds)
{
    if (address().isNull())
        return false;
    return ping(seconds).isValid();
}

QHostAddress JSONClient::address()
{
    if (!m_address.isNull())
        return m_address;
    if (m_useGateway)
        return gatewayAddress();

    const std::shared_ptr<ServiceMonitorAccess> monitor = ServiceMonitorAccess::installed();
    const ServerData host = monitor ? monitor->host(m_service) : ServerData();
    if (host.address.isNull()) {
        qCWarning(lcLibrary).noquote() << "JSONClient: no address for" << serviceToUiDescription(m_service);
        const int provider = monitor ? monitor->provider() : ServiceMonitorAccess::NoProvider;
        if (provider == ServiceMonitorAccess::ConsulProvider)
            qCWarning(lcLibrary)
                << "Check that the service is running, registered with Consul, and Consul is available";
        else
            qCWarning(lcLibrary) << "Check that the service is running and daemon is broadcasting";
    }
    if (host.siteUuid.isNull())
        return host.address;

    const Cluster::ClusterData preferred = monitor ? monitor->preferredCluster() : Cluster::ClusterData();
    if (host.siteUuid == preferred.uuid())
        return host.address;

    qCDebug(lcLibrary) << "Service is on another site. reconfiguring to use local gateway.";
    m_useGateway = true;
    m_allowQVariant = false;
    m_site = host.siteUuid;
    return gatewayAddress();
}

void JSONClient::addHeaders(SyncHttp *connection)
{
    if (!connection)
        return;
    const QString userName = user();
    if (!userName.isEmpty())
        connection->addHeader(QStringLiteral("X-Qorm-User"), userName);
    // Connections are shared: a header set by an earlier client must not linger.
    const QString origin = m_sendOrigin ? OriginSourceInterface::currentOrigin() : QString();
    if (!origin.isEmpty())
        connection->addHeader(QStringLiteral("X-Qorm-Origin"), origin);
    else
        connection->removeHeader(QStringLiteral("X-Qorm-Origin"));
    if (!m_callerName.isEmpty())
        connection->addHeader(QStringLiteral("X-Qorm-Service"), m_callerName);
}

quint16 JSONClient::port() const
{
    if (m_portSet)
        return quint16(m_port);
    if (m_useGateway)
        return gatewayPort();
    if (m_service > NoService && m_service <= DynamicService) {
        if (const quint16 moved = testPorts[size_t(m_service)])
            return moved;
    }
    return defaultPort(m_service, Http::HTTPS, RESTAccess);
}

void JSONClient::setServicePortForTesting(Service service, quint16 port)
{
    if (service > NoService && service <= DynamicService)
        testPorts[size_t(service)] = port;
}

QString JSONClient::gatewayPrefix() const
{
    const QString name = nameFromService(m_service);
    QString root;
    QString segment;
    if (isOneOf(m_service, gatewayV2Services)) {
        root = QLatin1String(gatewayApiRoot) + QLatin1String(gatewayApiVersion);
        segment = name;
    } else if (m_service == OrlService) {
        root = QLatin1String(gatewayApiRoot) + QLatin1String(gatewayApiVersion);
        segment = QStringLiteral("velmorant");
    } else if (m_service == StorageService) {
        root = QLatin1String(gatewayApiRoot) + QLatin1String("v1");
        segment = QStringLiteral("storage");
    } else {
        qCWarning(lcLibrary).noquote() << "Gateway prefix not available for" << name;
    }

    QString route;
    if (!m_site.isNull())
        route += uuidToStrippedString(m_site) + QLatin1Char('.');
    route += segment;
    if (!m_machine.isNull())
        route += QLatin1Char('.') + uuidToStrippedString(m_machine);
    return root + QLatin1Char('/') + route;
}

QString JSONClient::directPrefix() const
{
    if (isOneOf(m_service, unprefixedServices))
        return QString();
    if (isOneOf(m_service, namePrefixedServices))
        return QLatin1Char('/') + nameFromService(m_service);
    if (m_service == TranscodeService)
        return QStringLiteral("/ingest");
    if (m_service == StorageService)
        return QStringLiteral("/v1");
    qCWarning(lcLibrary).noquote() << "Prefix not available for" << nameFromService(m_service);
    return QString();
}

QString JSONClient::makeUrl(const QString &path)
{
    if (m_useGateway)
        return gatewayPrefix() + path;
    const QString prefix = directPrefix();
    if (isRootPath(path))
        return path;
    return prefix + path;
}

QString JSONClient::pingUrl() const
{
    return QStringLiteral("/ping");
}

QString JSONClient::askedOf() const
{
    if (m_service == NoService)
        return QString();
    return QCoreApplication::translate("Qorm::JSONClient", "the %1 service").arg(nameFromService(m_service));
}

QString JSONClient::versionUrl() const
{
    return QStringLiteral("/version");
}

::Version JSONClient::version()
{
    Util::JSONClientLastError scope(this);
    QByteArray reply;
    if (!doGet(versionUrl(), scope, reply, QString(), QString()))
        return ::Version();

    // Only a list of numbers is a version; anything else must not pass for 0.0.0.
    const QVariant value = JSON::JSONToVariant(reply);
    if (value.userType() != QMetaType::QVariantList)
        return ::Version();
    const QVariantList numbers = value.toList();
    if (numbers.isEmpty())
        return ::Version();
    int parts[4] = {0, 0, 0, -1};
    for (int i = 0; i < qMin(numbers.size(), 4); ++i)
        parts[i] = numbers.at(i).toInt();
    return ::Version(parts[0], parts[1], parts[2], parts[3]);
}

QDateTime JSONClient::ping(int seconds, Thread::CallSite site)
{
    Util::JSONClientLastError scope(this);
    Util::JSONClientTimeout timeout(this, unsigned(qMax(seconds, 0)));
    QByteArray reply;
    if (!doGet(pingUrl(), scope, reply, QString(), QString(), site))
        return QDateTime();
    const QVariantMap map = JSON::JSONToVariant(reply).toMap();
    const auto serverTime = map.constFind(QStringLiteral("server_time"));
    if (serverTime == map.constEnd())
        return QDateTime();
    return QDateTime::fromString(serverTime->toString(), Qt::ISODateWithMs);
}

BuildData JSONClient::build(Thread::CallSite site)
{
    Util::JSONClientLastError scope(this);
    BuildData data;
    QByteArray reply;
    if (doGet(QStringLiteral("/build"), scope, reply, QString(), QString(), site))
        data.fromJSON(JSON::JSONToVariant(reply));
    return data;
}

QVariantMap JSONClient::echo(Thread::CallSite site)
{
    Util::JSONClientLastError scope(this);
    QByteArray reply;
    if (!doGet(QStringLiteral("/echo"), scope, reply, QString(), QString(), site))
        return QVariantMap();
    return JSON::JSONToVariant(reply).toMap();
}

QList<ServiceStatus> JSONClient::serviceStatus(Thread::CallSite site)
{
    Util::JSONClientLastError scope(this);
    QString servicePart;
    if (m_service == DaemonService)
        servicePart = QStringLiteral("/daemon");
    else if (m_service == WatchFolderService)
        servicePart = QStringLiteral("/watchfolder");
    else if (m_service == MetadataService)
        servicePart = QStringLiteral("/metadata");
    const QString path = servicePart + QStringLiteral("/service/status");
    if (logging())
        qCDebug(lcLibrary).noquote() << "status:" << path;

    QList<ServiceStatus> statuses;
    QByteArray reply;
    if (!doGet(path, scope, reply, QString(), QString(), site))
        return statuses;

    const QVariantList elements = toVariantList(reply);
    for (const QVariant &element : elements) {
        ServiceStatus status;
        if (status.fromJSON(element))
            statuses << status;
    }
    return statuses;
}

QString JSONClient::settingPath(const QString &group, const QString &key) const
{
    if (Util::JSONClient::isDotSegment(group) || Util::JSONClient::isDotSegment(key)) {
        qCWarning(lcLibrary).noquote() << "JSONClient: no setting is named" << group << key;
        return QString();
    }
    return QStringLiteral("%1/settings/%2/%3")
        .arg(settingAPIServicePrefix(m_service), Util::JSONClient::pathSegment(group),
            Util::JSONClient::pathSegment(key));
}

bool JSONClient::updateServiceSetting(
    const QString &group, const QString &key, const QVariant &value, Thread::CallSite site)
{
    Util::JSONClientLastError scope(this);
    if (logging())
        qCDebug(lcLibrary).noquote() << "updateServiceSetting:" << group << key << JSON::valueForLog(key, value);
    const QString path = settingPath(group, key);
    return !path.isEmpty() && doPut(path, scope, JSON::VariantToJSON(value), QString(), site);
}

QVariant JSONClient::getServiceSetting(
    const QString &group, const QString &key, QVariant defaultValue, Thread::CallSite site)
{
    Util::JSONClientLastError scope(this);
    if (logging())
        qCDebug(lcLibrary).noquote() << "getServiceSetting:" << group << key;
    const QString path = settingPath(group.isEmpty() ? defaultSettingGroup : group, key);
    QByteArray reply;
    if (path.isEmpty() || !doGet(path, scope, reply, QString(), QString(), site))
        return defaultValue;
    const QVariant value = JSON::JSONToVariant(reply);
    if (SystemData::isNullValue(value))
        return defaultValue;
    return value;
}

bool JSONClient::deleteServiceSetting(const QString &group, const QString &key, Thread::CallSite site)
{
    Util::JSONClientLastError scope(this);
    if (logging())
        qCDebug(lcLibrary).noquote() << "deleteServiceSetting:" << group << key;
    const QString path = settingPath(group, key);
    return !path.isEmpty() && doDelete(path, scope, site);
}

QList<ServiceProperty> JSONClient::getServiceSettings(Thread::CallSite site)
{
    Util::JSONClientLastError scope(this);
    QList<ServiceProperty> properties;
    QByteArray reply;
    if (!doGet(
            settingAPIServicePrefix(m_service) + QStringLiteral("/settings"), scope, reply, QString(), QString(), site))
        return properties;
    const QVariant value = JSON::JSONToVariant(reply);
    // Null (or a body that is no JSON) describes no setting, not one empty one.
    if (SystemData::isNullValue(value))
        return properties;
    const QVariantList elements = value.userType() == QMetaType::QVariantList ? value.toList() : QVariantList {value};
    for (const QVariant &element : elements) {
        ServiceProperty property;
        if (property.fromJSON(element))
            properties << property;
    }
    return properties;
}

bool JSONClient::updateServiceSetting(const ServiceProperty &property, QByteArray &reply, Thread::CallSite site)
{
    Util::JSONClientLastError scope(this);
    const QByteArray body = JSON::VariantToJSON(property.toJSON(0));
    return doPut(settingAPIServicePrefix(m_service) + QStringLiteral("/settings"), scope, body, reply, QString(), site);
}

bool JSONClient::updateServiceSetting(const ServiceProperty &property, Thread::CallSite site)
{
    QByteArray reply;
    return updateServiceSetting(property, reply, site);
}

} // namespace Qorm
