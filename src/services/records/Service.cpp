#include "services/records/Service.h"
#include "LibraryLogging.h"

#include <QDebug>

namespace Qorm {

namespace {

struct Kind
{
    Service service;
    const char *name;
    // Further names that mean the same kind; null-terminated.
    const char *aliases[3];
    const char *description; // null: none
    const char *appName; // null: no server application
    quint16 port; // the same in every mode; the three mode-dependent kinds are handled apart
};

const Kind kinds[] = {
    {DaemonService, "daemon", {}, "QORM Daemon", "QormDaemonServer", 12124},
    {BroadcastService, "broadcast", {}, "Broadcast", nullptr, 0},
    {AdminService, "admin", {}, "QORM Admin", "QormAdminServer", 0},
    {MetadataService, "metadata", {"api", "database"}, "QORM Metadata", "QormMetadataServer", 12154},
    {SearchService, "search", {}, "QORM Search", "QormSearchServer", 12304},
    {IngestService, "ingest", {}, "QORM Ingest", "QormIngestServer", 0},
    {ScanService, "scan", {}, "QORM Scan", "QormScanServer", 12134},
    {ScanWorkerService, "scanworker", {}, "QORM Scan Worker", "QormScanWorkerServer", 12334},
    {TransferService, "transfer", {}, "QORM File Transfer", "QormTransferServer", 12194},
    {TransferWorkerService, "transferworker", {}, "QORM File Transfer Worker", "QormTransferWorkerServer", 12196},
    {IngestMasterService, "ingestmaster", {}, "QORM Ingest Master", "QormIngestMasterServer", 12214},
    {SyncService, "sync", {}, "QORM Sync", "QormSyncServer", 12224},
    {RenderMasterService, "rendermaster", {}, "QORM Render Master", "QormRenderMasterServer", 12254},
    {PMRService, "pmr", {}, "QORM PMR", "QormPMRServer", 12264},
    {DeviceControlService, "devicecontrol", {}, "QORM Device Control", "QormDeviceControlServer", 12284},
    {MOSService, "mos", {}, "QORM MOS", "QormMOSServer", 0},
    {GPIService, "gpi", {}, "QORM GPI Service", "QormGPIServer", 12204},
    {AutomationService, "automation", {}, "QORM Automation", "QormAutomationServer", 12144},
    {ProxyWorkerService, "proxyworker", {}, "QORM Proxy Worker", "QormProxyWorkerServer", 12164},
    {TranscodeService, "transcode", {}, "QORM Transcode", "QormTranscodeServer", 0},
    {StreamingService, "streaming", {}, "QORM Streaming", "QormStreamingServer", 12294},
    {PelorinService, "pelorin", {}, "Pelorin", "QormGatewayServer", 8005},
    {AppAutomationService, "app_automation", {}, "QORM Automation App", "QormGatewayServer", 8012},
    {AppControlService, "app_control", {}, "QORM Control App", "QormGatewayServer", 8009},
    {AppIngestService, "app_ingest", {}, "QORM Ingest App", "QormGatewayServer", 8008},
    {MountService, "mount", {}, "Velmorant Mount", "MountServer", 8100},
    {GatewayService, "gateway", {}, "Velmorant Gateway", "QormGatewayServer", 8006},
    {WatchFolderService, "watchfolder", {}, "Velmorant Watch Folder", "WatchFolderServer", 8110},
    {FilesHttpService, "files_http", {"proxy_http", "files"}, "QORM File HTTP Server", nullptr, 12010},
    {FilesSmbService, "files_smb", {"proxy_smb"}, "QORM File SMB Server", nullptr, 0},
    {MysqlService, "mysqld", {"qz_mysql", "qz-mysql"}, "Velmorant Database", nullptr, 3306},
    {MysqlRouterService, "qz_mysql_router", {"qz-mysql-router"}, "Velmorant Database Router", nullptr, 0},
    {AmqpService, "amqp", {}, "QORM Message Queue", nullptr, 5672},
    {OrlService, "orl", {"velmorant"}, "Velmorant Master", nullptr, 8084},
    {StorageService, "storage", {"storage_api"}, "Velmorant Storage", nullptr, 8083},
    {KebService, "keb", {}, "Keb Master", nullptr, 8000},
    {SsoService, "sso", {}, "Single Sign on Service", nullptr, 0},
    {AuthService, "auth", {}, "Velmorant Authentication", nullptr, 0},
    {TovaxService, "tovax", {}, "Tovax Ingest", nullptr, 10000},
    {MorvatService, "morvat", {}, "Pruda QC", nullptr, 0},
    {DynamicService, "dynamic", {}, nullptr, nullptr, 0},
};

const Kind *findKind(Service service)
{
    for (const Kind &kind : kinds) {
        if (kind.service == service)
            return &kind;
    }
    return nullptr;
}

// The three kinds whose port depends on the access mode: REST over HTTPS, RPC.
struct ModePorts
{
    Service service;
    quint16 restHttps;
    quint16 rpc;
};

const ModePorts modePorts[] = {
    {AdminService, 12104, 12100},
    {IngestService, 12114, 12110},
    {TranscodeService, 12184, 12180},
};

// Queued signals carry kinds and lists of kinds by these names.
const bool metaTypesRegistered = [] {
    qRegisterMetaType<Service>("Qorm::Service");
    qRegisterMetaType<ServiceList>("Qorm::ServiceList");
    return true;
}();

} // namespace

QString nameFromService(Service service)
{
    Q_UNUSED(metaTypesRegistered);
    if (const Kind *kind = findKind(service))
        return QString::fromLatin1(kind->name);
    qCWarning(lcLibrary) << "no name for Service" << qint32(service);
    return QStringLiteral("unknown");
}

Service serviceFromName(const QString &name)
{
    for (const Kind &kind : kinds) {
        if (name == QLatin1String(kind.name))
            return kind.service;
        for (const char *alias : kind.aliases) {
            if (alias && name == QLatin1String(alias))
                return kind.service;
        }
    }
    return NoService;
}

QString serviceToUiDescription(Service service)
{
    const Kind *kind = findKind(service);
    if (!kind || !kind->description)
        return QString();
    return QString::fromLatin1(kind->description);
}

QString serviceToUiDescription(const QString &name)
{
    const Service service = serviceFromName(name);
    if (service == NoService) {
        qCWarning(lcLibrary).noquote() << "no Service for name" << name;
        return QString();
    }
    return serviceToUiDescription(service);
}

QString serviceToAppName(Service service)
{
    const Kind *kind = findKind(service);
    if (!kind || !kind->appName) {
        qCWarning(lcLibrary).noquote() << "serviceToAppName: no name for" << nameFromService(service);
        return QString();
    }
    return QString::fromLatin1(kind->appName);
}

quint16 defaultPort(Service service, Http::ConnectionMode connectionMode, ServiceAccessMode accessMode)
{
    for (const ModePorts &ports : modePorts) {
        if (ports.service != service)
            continue;
        if (accessMode == RPCAccess)
            return ports.rpc;
        if (accessMode == RESTAccess && connectionMode == Http::HTTPS)
            return ports.restHttps;
        return 0;
    }
    const Kind *kind = findKind(service);
    return kind ? kind->port : 0;
}

ServiceList allServices()
{
    return {AdminService, MysqlService, MysqlRouterService, IngestService, OrlService, FilesHttpService,
        FilesSmbService, DaemonService, ScanService, ScanWorkerService, StorageService, KebService, AutomationService,
        ProxyWorkerService, TranscodeService, MetadataService, SearchService, AmqpService, PelorinService, SsoService,
        TransferService, TransferWorkerService, GPIService, IngestMasterService, GatewayService, SyncService,
        AppAutomationService, AppIngestService, AppControlService, RenderMasterService, StreamingService, PMRService,
        DeviceControlService, MOSService, MountService, AuthService, WatchFolderService};
}

ServiceList leaderStandbyServices()
{
    return {OrlService, AdminService, RenderMasterService, ScanService, AutomationService, TransferService, PMRService,
        SyncService};
}

ServiceList multiLeaderServices()
{
    return {DaemonService, MetadataService, SearchService, GatewayService};
}

ServiceList requiredServices()
{
    return {AdminService, MysqlService, FilesHttpService, FilesSmbService, DaemonService, ScanService,
        ScanWorkerService, AutomationService, ProxyWorkerService, TranscodeService, MetadataService, SearchService,
        AmqpService, TransferService, TransferWorkerService, GatewayService, RenderMasterService, PMRService,
        MountService, WatchFolderService};
}

ServiceList qormServices()
{
    return {AdminService, IngestService, DaemonService, ScanService, ScanWorkerService, AutomationService,
        ProxyWorkerService, TranscodeService, MetadataService, PelorinService, TransferService, TransferWorkerService,
        GPIService, IngestMasterService, SyncService, AppAutomationService, AppIngestService, AppControlService,
        RenderMasterService, StreamingService, PMRService, DeviceControlService, MOSService};
}

ServiceList workerServices()
{
    return {AdminService, MetadataService, SearchService, IngestService, ScanService, ScanWorkerService,
        AutomationService, RenderMasterService, StreamingService, ProxyWorkerService, TransferService,
        TransferWorkerService, IngestMasterService, PelorinService, AppAutomationService, AppIngestService,
        AppControlService, GPIService, SyncService, PMRService, DeviceControlService, MOSService};
}

ServiceList webAppServices()
{
    return {PelorinService, AppAutomationService, AppIngestService, AppControlService};
}

bool isQormService(Service service)
{
    return qormServices().contains(service);
}

} // namespace Qorm

QDebug operator<<(QDebug debug, const Qorm::Service &service)
{
    debug << Qorm::nameFromService(service);
    return debug;
}
