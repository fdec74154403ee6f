/*
 * Checks the lookups that tie a service's number, name, display description, application name and
 * default port together, and the fixed lists that group services. Table-driven tests are split in
 * two: a _data slot fills rows of plain values, and the slot with the same base name fetches one
 * row at a time and compares the results. Log output counts as behaviour, so a MessageCapture is
 * created before the calls and its warnings are compared along with the return values. Warnings
 * pile up in it, so a test clears it between calls that are judged separately.
 */
#include "MessageCapture.h"

#include "services/records/Service.h"

#include <QtTest>

using namespace Qorm;

// QtTest finds the tests through the meta-object and runs the private slots in declaration order.
// A slot ending in _data is not a test itself: it runs before the slot whose name it extends, so
// both names of a pair must change together or the test loses its rows.
class TestService : public QObject
{
    Q_OBJECT

private slots:
    void kinds_data();
    void kinds();
    void aliases_data();
    void aliases();
    void unknownNames_data();
    void unknownNames();
    void unknownValues_data();
    void unknownValues();
    void modeDependentPorts_data();
    void modeDependentPorts();
    void appNameWarnings();
    void uiDescriptionByName();
    void groups_data();
    void groups();
    void groupsAreFreshLists();
    void isQormService_data();
    void isQormService();
    void debugForm();
    void metaTypes();
};

// Rows hold raw numbers instead of enumerators, so renumbering the enum fails here even though
// everything still compiles. 22 and 27 have no row, and unknownValues() expects exactly those two
// gaps to be unnamed.
void TestService::kinds_data()
{
    QTest::addColumn<int>("value");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("description");
    QTest::addColumn<QString>("appName");
    QTest::addColumn<int>("port");

    // Null, not merely empty, marks a service without a description or application name; kinds()
    // checks for null explicitly.
    const QString none;
    // The name serves both as row tag and as expected value, so a failure report shows which
    // service broke.
    auto row = [](int value, const char *name, const QString &description, const QString &appName, int port) {
        QTest::newRow(name) << value << QString::fromLatin1(name) << description << appName << port;
    };
    row(1, "daemon", "QORM Daemon", "QormDaemonServer", 12124);
    row(2, "broadcast", "Broadcast", none, 0);
    row(3, "admin", "QORM Admin", "QormAdminServer", 12104);
    row(4, "metadata", "QORM Metadata", "QormMetadataServer", 12154);
    row(5, "search", "QORM Search", "QormSearchServer", 12304);
    row(6, "ingest", "QORM Ingest", "QormIngestServer", 12114);
    row(7, "scan", "QORM Scan", "QormScanServer", 12134);
    row(8, "scanworker", "QORM Scan Worker", "QormScanWorkerServer", 12334);
    row(9, "transfer", "QORM File Transfer", "QormTransferServer", 12194);
    row(10, "transferworker", "QORM File Transfer Worker", "QormTransferWorkerServer", 12196);
    row(11, "ingestmaster", "QORM Ingest Master", "QormIngestMasterServer", 12214);
    row(12, "sync", "QORM Sync", "QormSyncServer", 12224);
    row(13, "rendermaster", "QORM Render Master", "QormRenderMasterServer", 12254);
    row(14, "pmr", "QORM PMR", "QormPMRServer", 12264);
    row(15, "devicecontrol", "QORM Device Control", "QormDeviceControlServer", 12284);
    // Application name and port are independent: this service has a name but port 0, while amqp
    // has port 5672 but no application name.
    row(16, "mos", "QORM MOS", "QormMOSServer", 0);
    row(17, "gpi", "QORM GPI Service", "QormGPIServer", 12204);
    row(18, "automation", "QORM Automation", "QormAutomationServer", 12144);
    row(19, "proxyworker", "QORM Proxy Worker", "QormProxyWorkerServer", 12164);
    row(20, "transcode", "QORM Transcode", "QormTranscodeServer", 12184);
    row(21, "streaming", "QORM Streaming", "QormStreamingServer", 12294);
    // Five services expect QormGatewayServer: this one, the three app_ rows and gateway. An
    // application name therefore cannot be mapped back to one service; only their ports (8005,
    // 8012, 8009, 8008 and 8006) differ.
    row(23, "pelorin", "Pelorin", "QormGatewayServer", 8005);
    row(24, "app_automation", "QORM Automation App", "QormGatewayServer", 8012);
    row(25, "app_control", "QORM Control App", "QormGatewayServer", 8009);
    row(26, "app_ingest", "QORM Ingest App", "QormGatewayServer", 8008);
    row(28, "mount", "Velmorant Mount", "MountServer", 8100);
    row(29, "gateway", "Velmorant Gateway", "QormGatewayServer", 8006);
    row(30, "watchfolder", "Velmorant Watch Folder", "WatchFolderServer", 8110);
    row(31, "files_http", "QORM File HTTP Server", none, 12010);
    row(32, "files_smb", "QORM File SMB Server", none, 0);
    row(33, "mysqld", "Velmorant Database", none, 3306);
    row(34, "qz_mysql_router", "Velmorant Database Router", none, 0);
    row(35, "amqp", "QORM Message Queue", none, 5672);
    row(36, "orl", "Velmorant Master", none, 8084);
    row(37, "storage", "Velmorant Storage", none, 8083);
    row(38, "keb", "Keb Master", none, 8000);
    row(39, "sso", "Single Sign on Service", none, 0);
    row(40, "auth", "Velmorant Authentication", none, 0);
    row(41, "tovax", "Tovax Ingest", none, 10000);
    row(42, "morvat", "Pruda QC", none, 0);
    row(43, "dynamic", none, none, 0);
}

void TestService::kinds()
{
    QFETCH(int, value);
    QFETCH(QString, name);
    QFETCH(QString, description);
    QFETCH(QString, appName);
    QFETCH(int, port);

    const Service service = Service(value);
    MessageCapture capture;
    // Name and number must convert both ways without loss, which holds for these canonical names
    // but not for the aliases.
    QCOMPARE(nameFromService(service), name);
    QCOMPARE(int(serviceFromName(name)), value);
    QCOMPARE(serviceToUiDescription(service), description);
    // A null and an empty QString compare equal, so the comparison above would accept "" where
    // null is expected.
    QCOMPARE(serviceToUiDescription(service).isNull(), description.isNull());
    // This must stay ahead of serviceToAppName(), which may warn. The lookups so far have to be
    // silent, even for a service whose description is null.
    QVERIFY(capture.warnings().isEmpty());

    QCOMPARE(serviceToAppName(service), appName);
    QCOMPARE(serviceToAppName(service).isNull(), appName.isNull());
    // A warning is due exactly when there is no application name: broadcast must log one, daemon
    // must not.
    QCOMPARE(capture.warnings().isEmpty(), !appName.isNull());

    // The port column holds for HTTPS with REST access only; modeDependentPorts_data() covers
    // services whose port changes with the mode.
    QCOMPARE(int(defaultPort(service, Http::HTTPS, RESTAccess)), port);
}

// Aliases work in one direction: "api" is read as 4, but 4 is written as "metadata". Note that
// "database" also leads to 4 and not to mysqld, which is 33.
void TestService::aliases_data()
{
    QTest::addColumn<QString>("alias");
    QTest::addColumn<int>("value");
    QTest::newRow("api") << "api" << 4;
    QTest::newRow("database") << "database" << 4;
    QTest::newRow("proxy_http") << "proxy_http" << 31;
    QTest::newRow("files") << "files" << 31;
    QTest::newRow("proxy_smb") << "proxy_smb" << 32;
    QTest::newRow("qz_mysql") << "qz_mysql" << 33;
    QTest::newRow("qz-mysql") << "qz-mysql" << 33;
    QTest::newRow("qz-mysql-router") << "qz-mysql-router" << 34;
    QTest::newRow("velmorant") << "velmorant" << 36;
    QTest::newRow("storage_api") << "storage_api" << 37;
}

void TestService::aliases()
{
    QFETCH(QString, alias);
    QFETCH(int, value);
    QCOMPARE(int(serviceFromName(alias)), value);
}

// Matching is exact, with no case folding or trimming. "unknown" is listed because
// nameFromService() returns it for unnamed values, and reading it back must not produce a service.
void TestService::unknownNames_data()
{
    QTest::addColumn<QString>("name");
    QTest::newRow("capital") << "Admin";
    QTest::newRow("leading blank") << " admin";
    QTest::newRow("trailing blank") << "admin ";
    QTest::newRow("empty") << "";
    QTest::newRow("null") << QString();
    QTest::newRow("unknown") << "unknown";
    QTest::newRow("other") << "coffee";
}

void TestService::unknownNames()
{
    QFETCH(QString, name);
    MessageCapture capture;
    QCOMPARE(serviceFromName(name), NoService);
    // An unrecognised name is silent here, whereas serviceToUiDescription() called with a name
    // warns about it.
    QVERIFY(capture.warnings().isEmpty());
}

// Covers both sides of the named range 1 to 43, the two gaps inside it and a negative number.
void TestService::unknownValues_data()
{
    QTest::addColumn<int>("value");
    QTest::newRow("0") << 0;
    QTest::newRow("22") << 22;
    QTest::newRow("27") << 27;
    QTest::newRow("44") << 44;
    QTest::newRow("-1") << -1;
}

void TestService::unknownValues()
{
    QFETCH(int, value);
    const Service service = Service(value);
    MessageCapture capture;

    QCOMPARE(nameFromService(service), QStringLiteral("unknown"));
    QCOMPARE(capture.warnings(), QStringList {QStringLiteral("no name for Service %1").arg(value)});
    // Without this, the warning just checked would still be there for the silence check that
    // follows.
    capture.clear();

    QVERIFY(serviceToUiDescription(service).isNull());
    QVERIFY(capture.warnings().isEmpty());

    QVERIFY(serviceToAppName(service).isNull());
    // Two warnings in this order: serviceToAppName() puts the service's name in its own message,
    // and looking that name up logs first. For 22 that gives "no name for Service 22", then the
    // message ending in "unknown". The parentheses stop the macro from splitting the list at its
    // comma.
    QCOMPARE(capture.warnings(),
        (QStringList {QStringLiteral("no name for Service %1").arg(value),
            QStringLiteral("serviceToAppName: no name for unknown")}));

    // Port 0 means no default port, and an unnamed value must give it in all four combinations.
    for (auto access : {RESTAccess, RPCAccess}) {
        QCOMPARE(int(defaultPort(service, Http::HTTPS, access)), 0);
        QCOMPARE(int(defaultPort(service, Http::HTTP, access)), 0);
    }
}

// Connection 1 is HTTPS and 0 is HTTP; access 0 is REST and 1 is RPC. Since the test casts these
// ints to the enums, the rows also fix the enumerators' numbers.
void TestService::modeDependentPorts_data()
{
    QTest::addColumn<int>("service");
    QTest::addColumn<int>("connection");
    QTest::addColumn<int>("access");
    QTest::addColumn<int>("port");

    // Admin, ingest and transcode have two ports each. REST gets one over HTTPS only, so admin
    // gives 12104 there and 0 over HTTP; RPC gives 12100 over either. An access value that is
    // neither, such as 2, gives 0.
    QTest::newRow("admin rest https") << int(AdminService) << 1 << 0 << 12104;
    QTest::newRow("admin rest http") << int(AdminService) << 0 << 0 << 0;
    QTest::newRow("admin rpc https") << int(AdminService) << 1 << 1 << 12100;
    QTest::newRow("admin rpc http") << int(AdminService) << 0 << 1 << 12100;
    QTest::newRow("admin other access") << int(AdminService) << 1 << 2 << 0;
    QTest::newRow("ingest rest https") << int(IngestService) << 1 << 0 << 12114;
    QTest::newRow("ingest rest http") << int(IngestService) << 0 << 0 << 0;
    QTest::newRow("ingest rpc") << int(IngestService) << 0 << 1 << 12110;
    QTest::newRow("transcode rest https") << int(TranscodeService) << 1 << 0 << 12184;
    QTest::newRow("transcode rest http") << int(TranscodeService) << 0 << 0 << 0;
    QTest::newRow("transcode rpc") << int(TranscodeService) << 1 << 1 << 12180;
    QTest::newRow("transcode other access") << int(TranscodeService) << 0 << -1 << 0;
    // Metadata stands for the services with a single port: neither the connection nor an unlisted
    // access value such as 7 changes 12154.
    QTest::newRow("metadata rest http") << int(MetadataService) << 0 << 0 << 12154;
    QTest::newRow("metadata rpc") << int(MetadataService) << 1 << 1 << 12154;
    QTest::newRow("metadata other access") << int(MetadataService) << 1 << 7 << 12154;
    QTest::newRow("sso rest https") << int(SsoService) << 1 << 0 << 0;
    QTest::newRow("sso rpc") << int(SsoService) << 0 << 1 << 0;
    QTest::newRow("transferworker") << int(TransferWorkerService) << 0 << 1 << 12196;
}

void TestService::modeDependentPorts()
{
    QFETCH(int, service);
    QFETCH(int, connection);
    QFETCH(int, access);
    QFETCH(int, port);
    QCOMPARE(int(defaultPort(Service(service), Http::ConnectionMode(connection), ServiceAccessMode(access))), port);
}

void TestService::appNameWarnings()
{
    MessageCapture capture;
    QVERIFY(serviceToAppName(AmqpService).isNull());
    // Only one warning here, because amqp has a name; an unnamed value adds a second one from the
    // name lookup.
    QCOMPARE(capture.warnings(), QStringList {QStringLiteral("serviceToAppName: no name for amqp")});
    capture.clear();
    QCOMPARE(serviceToAppName(AppControlService), QStringLiteral("QormGatewayServer"));
    QVERIFY(capture.warnings().isEmpty());
}

void TestService::uiDescriptionByName()
{
    MessageCapture capture;
    // The overload taking a name accepts aliases too, so "api" ends up at the metadata
    // description.
    QCOMPARE(serviceToUiDescription(QStringLiteral("api")), QStringLiteral("QORM Metadata"));
    QVERIFY(capture.warnings().isEmpty());

    // A recognised name without a description: silent, null.
    QVERIFY(serviceToUiDescription(QStringLiteral("dynamic")).isNull());
    QVERIFY(capture.warnings().isEmpty());

    // Null alone does not tell an unknown name from a service without a description; only the
    // warning does.
    QVERIFY(serviceToUiDescription(QStringLiteral("Admin")).isNull());
    QCOMPARE(capture.warnings(), QStringList {QStringLiteral("no Service for name Admin")});
}

// The lists are compared element by element, so the order within a group is part of the
// expectation.
void TestService::groups_data()
{
    QTest::addColumn<ServiceList>("group");
    QTest::addColumn<QStringList>("names");

    // kinds_data() has 41 named services; leaving out broadcast, tovax, morvat and dynamic gives
    // the 37 names here.
    QTest::newRow("all") << allServices()
                         << QStringList {"admin", "mysqld", "qz_mysql_router", "ingest", "orl", "files_http",
                                "files_smb", "daemon", "scan", "scanworker", "storage", "keb", "automation",
                                "proxyworker", "transcode", "metadata", "search", "amqp", "pelorin", "sso", "transfer",
                                "transferworker", "gpi", "ingestmaster", "gateway", "sync", "app_automation",
                                "app_ingest", "app_control", "rendermaster", "streaming", "pmr", "devicecontrol", "mos",
                                "mount", "auth", "watchfolder"};
    QTest::newRow("leader standby") << leaderStandbyServices()
                                    << QStringList {"orl", "admin", "rendermaster", "scan", "automation", "transfer",
                                           "pmr", "sync"};
    QTest::newRow("multi leader") << multiLeaderServices() << QStringList {"daemon", "metadata", "search", "gateway"};
    QTest::newRow("required") << requiredServices()
                              << QStringList {"admin", "mysqld", "files_http", "files_smb", "daemon", "scan",
                                     "scanworker", "automation", "proxyworker", "transcode", "metadata", "search",
                                     "amqp", "transfer", "transferworker", "gateway", "rendermaster", "pmr", "mount",
                                     "watchfolder"};
    QTest::newRow("qorm") << qormServices()
                          << QStringList {"admin", "ingest", "daemon", "scan", "scanworker", "automation",
                                 "proxyworker", "transcode", "metadata", "pelorin", "transfer", "transferworker", "gpi",
                                 "ingestmaster", "sync", "app_automation", "app_ingest", "app_control", "rendermaster",
                                 "streaming", "pmr", "devicecontrol", "mos"};
    // Close to the qorm group but not the same: it adds search and leaves out daemon and
    // transcode, so 23 entries become 22.
    QTest::newRow("worker") << workerServices()
                            << QStringList {"admin", "metadata", "search", "ingest", "scan", "scanworker", "automation",
                                   "rendermaster", "streaming", "proxyworker", "transfer", "transferworker",
                                   "ingestmaster", "pelorin", "app_automation", "app_ingest", "app_control", "gpi",
                                   "sync", "pmr", "devicecontrol", "mos"};
    QTest::newRow("web app") << webAppServices()
                             << QStringList {"pelorin", "app_automation", "app_ingest", "app_control"};
}

void TestService::groups()
{
    QFETCH(ServiceList, group);
    QFETCH(QStringList, names);
    QStringList groupNames;
    // Comparing names instead of enum values makes a mismatch readable in the test output.
    for (Service service : group)
        groupNames << nameFromService(service);
    QCOMPARE(groupNames, names);
}

// A caller may change the list it receives: clearing it must not affect what the next call
// returns.
void TestService::groupsAreFreshLists()
{
    ServiceList mine = webAppServices();
    mine.clear();
    QCOMPARE(webAppServices().size(), 4);

    // These four have names but are deliberately absent from the full list, so iterating over
    // allServices() does not reach every named service.
    for (Service missing : {BroadcastService, TovaxService, MorvatService, DynamicService})
        QVERIFY(!allServices().contains(missing));
}

void TestService::isQormService_data()
{
    QTest::addColumn<int>("service");
    QTest::addColumn<bool>("expected");
    // Search is expected to be false although its description starts with "QORM"; the answer
    // agrees with the qormServices() list, not with the text.
    QTest::newRow("search") << int(SearchService) << false;
    QTest::newRow("pelorin") << int(PelorinService) << true;
    QTest::newRow("mysqld") << int(MysqlService) << false;
    QTest::newRow("admin") << int(AdminService) << true;
    QTest::newRow("mos") << int(MOSService) << true;
    QTest::newRow("none") << int(NoService) << false;
}

void TestService::isQormService()
{
    QFETCH(int, service);
    QFETCH(bool, expected);
    // The qualification is required: inside the class, the test slot of the same name hides the
    // namespace function.
    QCOMPARE(Qorm::isQormService(Service(service)), expected);
}

void TestService::debugForm()
{
    MessageCapture capture;
    qDebug() << MetadataService;
    qDebug() << Service(99);
    // QDebug puts quotes around a QString, hence the escaped quotes. Printing 99 still yields
    // text, but looking up its name logs a warning as well.
    QCOMPARE(capture.debugs(), (QStringList {QStringLiteral("\"metadata\""), QStringLiteral("\"unknown\"")}));
    QCOMPARE(capture.warnings(), QStringList {QStringLiteral("no name for Service 99")});
}

// Looking a type up by string works only once it is registered under that exact name, including
// the Qorm namespace.
void TestService::metaTypes()
{
    nameFromService(AdminService);
    QCOMPARE(QMetaType::type("Qorm::Service"), qMetaTypeId<Service>());
    QCOMPARE(QMetaType::type("Qorm::ServiceList"), qMetaTypeId<ServiceList>());
}

// Runs on a QCoreApplication, so no display is needed. The moc include below is required because
// the Q_OBJECT class is defined in this .cpp.
QTEST_GUILESS_MAIN(TestService)
#include "tst_service.moc"
