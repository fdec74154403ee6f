#pragma once

#include "util/http/ConnectionMode.h"

#include <QList>
#include <QMetaType>
#include <QString>

class QDebug;

namespace Qorm {

// The kinds of service that make up a system. The numbers travel between servers and
// clients, so they never change; a number not listed here behaves like NoService.
enum Service : qint32 {
    NoService = 0,
    DaemonService = 1,
    BroadcastService = 2,
    AdminService = 3,
    MetadataService = 4,
    SearchService = 5,
    IngestService = 6,
    ScanService = 7,
    ScanWorkerService = 8,
    TransferService = 9,
    TransferWorkerService = 10,
    IngestMasterService = 11,
    SyncService = 12,
    RenderMasterService = 13,
    PMRService = 14,
    DeviceControlService = 15,
    MOSService = 16,
    GPIService = 17,
    AutomationService = 18,
    ProxyWorkerService = 19,
    TranscodeService = 20,
    StreamingService = 21,
    PelorinService = 23,
    AppAutomationService = 24,
    AppControlService = 25,
    AppIngestService = 26,
    MountService = 28,
    GatewayService = 29,
    WatchFolderService = 30,
    FilesHttpService = 31,
    FilesSmbService = 32,
    MysqlService = 33,
    MysqlRouterService = 34,
    AmqpService = 35,
    OrlService = 36,
    StorageService = 37,
    KebService = 38,
    SsoService = 39,
    AuthService = 40,
    TovaxService = 41,
    MorvatService = 42,
    DynamicService = 43,
};

using ServiceList = QList<Service>;

// Through which interface a service is reached.
enum ServiceAccessMode : qint32 { RESTAccess = 0, RPCAccess = 1 };

// The internal name under which hosts announce the kind; "unknown" (with a warning) for
// a kind without one.
QString nameFromService(Service service);
// The kind whose internal or further accepted name is exactly the text; NoService otherwise.
Service serviceFromName(const QString &name);
// The description shown to users; a null string for kinds without one.
QString serviceToUiDescription(Service service);
// As above for a name; warns when the name is not recognised.
QString serviceToUiDescription(const QString &name);
// The server application that provides the kind; a null string (with a warning) when none does.
QString serviceToAppName(Service service);
// 0 when the kind has no default port in that mode.
quint16 defaultPort(Service service, Http::ConnectionMode connectionMode, ServiceAccessMode accessMode);

ServiceList allServices();
ServiceList leaderStandbyServices();
ServiceList multiLeaderServices();
ServiceList requiredServices();
ServiceList qormServices();
ServiceList workerServices();
ServiceList webAppServices();
bool isQormService(Service service);

} // namespace Qorm

QDebug operator<<(QDebug debug, const Qorm::Service &service);

Q_DECLARE_METATYPE(Qorm::Service)
Q_DECLARE_METATYPE(Qorm::ServiceList)
