#include "MessageCapture.h"
#include "RequestTargets.h"
#include "TestDaemonService.h"
#include "TestHttpServer.h"

#include "services/daemon/JSONClient.h"
#include "util/json/JSON.h"
#include "util/settings/Settings.h"

#include <QLoggingCategory>
#include <QTemporaryDir>
#include <QtTest>

#include <functional>
#include <memory>

using TestHttp::Reply;

namespace {

const QUuid site(QStringLiteral("{5a5a5a5a-0000-4000-8000-00000000000a}"));
const QString gateway = QStringLiteral("/api/v2/5a5a5a5a-0000-4000-8000-00000000000a.daemon");
const QUuid jobUuid(QStringLiteral("{3f6ebc40-7d91-4083-ac5f-41be2d809c37}"));

// The daemon client on the stand-in: directly on its port, or through the gateway the settings
// point at the stand-in; one attempt per request.
class StandInClient : public Daemon::JSONClient
{
public:
    StandInClient(quint16 port, bool throughGateway)
        : Daemon::JSONClient(Credentials(QStringLiteral("cluster"), QStringLiteral("cluster-secret")),
            QHostAddress(QHostAddress::LocalHost))
    {
        setRetryEnabled(false);
        if (throughGateway) {
            setUseGateway(true);
            setSite(site);
        } else {
            m_portSet = true;
            m_port = port;
        }
    }
};

using Call = std::function<QVariant(StandInClient &)>;

QVariantMap serviceInfo(const QString &name, int port, const QString &state)
{
    return {{"name", name}, {"port", port}, {"state", state}, {"type", "service"}};
}

QVariantMap packet(const QString &ip, const QString &hostname)
{
    return {{"id", QUuid::createUuid().toString(QUuid::WithoutBraces)}, {"ip", ip}, {"hostname", hostname}};
}

} // namespace

Q_DECLARE_METATYPE(Call)
Q_DECLARE_METATYPE(TestHttp::Reply)

// The daemon client against the daemon stand-in, directly and through the gateway.
class TestDaemonClient : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void requests_data();
    void requests();
    void gatewayOfAnotherSite();
    void refusedArguments_data();
    void refusedArguments();
    void listReplies_data();
    void listReplies();
    void storage();
    void services();
    void server();
    void addresses();
    void sslExpiry_data();
    void sslExpiry();
    void cluster();
    void secretStaysOutOfTheLog();
    void prerequisites();
    void configurationBodies_data();
    void configurationBodies();
    void runs_data();
    void runs();
    void runWithoutAJob_data();
    void runWithoutAJob();
    void runKeepsTheFailure();
    void faults_data();
    void faults();

private:
    // The run's sleeps move the client's clock and the stand-in's alike.
    void fakeTime(StandInClient &client);

    QTemporaryDir m_home;
    TestDaemonService m_service;
    std::unique_ptr<TestHttp::TrustedCertificates> m_trust;
    qint64 m_clockMs = 0;
    QList<int> m_sleeps;
};

void TestDaemonClient::initTestCase()
{
    QVERIFY(m_home.isValid());
    qputenv("XDG_CONFIG_HOME", m_home.filePath(QStringLiteral("config")).toUtf8());
    Settings::setConfFile(m_home.filePath(QStringLiteral("daemon.conf")));
    QVERIFY2(m_service.start(), qPrintable(m_service.server().errorString()));
    m_trust = std::make_unique<TestHttp::TrustedCertificates>(m_service.certificates());
    Settings::instance()->setValue(Settings::Key("client/gateway-port"), m_service.port(), Settings::MemoryStore);
}

void TestDaemonClient::init()
{
    m_service.reset();
    m_service.setSite(site);
    m_clockMs = 0;
    m_sleeps.clear();
}

void TestDaemonClient::fakeTime(StandInClient &client)
{
    client.setClock([this] { return m_clockMs; });
    client.setPollSleeper([this](int milliseconds) {
        m_sleeps.append(milliseconds);
        m_clockMs += milliseconds;
        m_service.advance(milliseconds);
    });
}

void TestDaemonClient::requests_data()
{
    QTest::addColumn<bool>("throughGateway");
    QTest::addColumn<Call>("call");
    QTest::addColumn<QString>("sent");
    QTest::addColumn<QByteArray>("body");
    for (bool throughGateway : {false, true}) {
        const char *road = throughGateway ? "gateway" : "direct";
        const QString prefix = throughGateway ? gateway : QString();
        const auto row = [&](const char *name, const Call &call, const QString &sent, const QByteArray &body) {
            QTest::addRow("%s, %s", name, road) << throughGateway << call << sent << body;
        };
        const auto get = [&](const char *name, const Call &call, const QString &path) {
            row(name, call, "GET " + prefix + path, QByteArray());
        };
        get(
            "services", [](StandInClient &c) { return c.getServices().size(); }, "/services");
        get(
            "packets", [](StandInClient &c) { return c.getServicePackets().size(); }, "/services/packets");
        get(
            "service", [](StandInClient &c) { return c.getServiceInfo(Qorm::AdminService).name; }, "/services/admin");
        get(
            "log", [](StandInClient &c) { return c.getServiceLog(Qorm::AdminService); }, "/services/admin/log");
        get(
            "logs enabled", [](StandInClient &c) { return c.getServiceLogsEnabled(Qorm::SsoService); },
            "/services/sso/log/enabled");
        row(
            "logs off", [](StandInClient &c) { return c.enableServiceLogs(Qorm::AdminService, false); },
            "PUT " + prefix + "/services/admin/log/disable", QByteArray());
        row(
            "logs on", [](StandInClient &c) { return c.enableServiceLogs(Qorm::AdminService, true); },
            "PUT " + prefix + "/services/admin/log/enable", QByteArray());
        row(
            "restart a service",
            [](StandInClient &c) { return c.controlService(Qorm::AdminService, Daemon::JSONClient::Restart); },
            "PUT " + prefix + "/services/admin/restart", QByteArray());
        get(
            "packages", [](StandInClient &c) { return c.getPackages(); }, "/packages");
        row(
            "shutdown", [](StandInClient &c) { return c.shutdown(); }, "PUT " + prefix + "/server/shutdown",
            QByteArray());
        row(
            "restart", [](StandInClient &c) { return c.restart(); }, "PUT " + prefix + "/server/restart", QByteArray());
        get(
            "host name", [](StandInClient &c) { return c.getHostName(); }, "/server/hostname");
        get(
            "server", [](StandInClient &c) { return c.getServerInformation(); }, "/server");
        get(
            "cpu", [](StandInClient &c) { return c.getCPUInformation(); }, "/server/cpu");
        get(
            "machine id", [](StandInClient &c) { return c.getMachineID(); }, "/server/machine_id");
        get(
            "local addresses", [](StandInClient &c) { return c.getLocalIPs().size(); }, "/server/local_ips");
        get(
            "ssl", [](StandInClient &c) { return c.getSSlExpiry(); }, "/server/ssl");
        get(
            "storage", [](StandInClient &c) { return c.getStorage().size(); }, "/server/storage");
        get(
            "cluster", [](StandInClient &c) { return c.clusterData().isValid(); }, "/cluster");
        get(
            "cluster secret", [](StandInClient &c) { return c.clusterSecret().isValid(); }, "/cluster/secret");
        get(
            "version", [](StandInClient &c) { return c.getVelmorantVersion().isValid(); }, "/server/velmorant_version");
        get(
            "broadcast addresses", [](StandInClient &c) { return c.getBroadcastIPs().size(); },
            "/services/broadcast/ips");
        row(
            "set broadcast addresses",
            [](StandInClient &c) {
                return c.setBroadcastIPs({QHostAddress("10.0.0.255"), QHostAddress("fe80::1")});
            },
            "PUT " + prefix + "/services/broadcast/ips", R"(["10.0.0.255","fe80::1"])");
        row(
            "set no broadcast addresses", [](StandInClient &c) { return c.setBroadcastIPs({}); },
            "PUT " + prefix + "/services/broadcast/ips", "[]");
        get(
            "prerequisites", [](StandInClient &c) { return c.checkMediaSpacePrerequisites(Qorm::SpaceTypeGenericS3); },
            "/configuration/mediaspaces?checkprerequisites=true&type=generic_s3");
        row(
            "configuration job",
            [](StandInClient &c) {
                return c.createConfigurationJob("time zone/x", QVariantMap {{"a", 1}});
            },
            "POST " + prefix + "/configuration/setup/time%20zone%2Fx", R"({"a":1})");
        get(
            "read a job", [](StandInClient &c) { return int(c.getConfigurationJob(jobUuid).state()); },
            "/configuration/setup/3f6ebc40-7d91-4083-ac5f-41be2d809c37");
        row(
            "delete a job", [](StandInClient &c) { return c.deleteConfigurationJob(jobUuid); },
            "DELETE " + prefix + "/configuration/setup/3f6ebc40-7d91-4083-ac5f-41be2d809c37", QByteArray());
    }
}

void TestDaemonClient::requests()
{
    QFETCH(bool, throughGateway);
    QFETCH(Call, call);
    QFETCH(QString, sent);
    QFETCH(QByteArray, body);
    m_service.addService(serviceInfo("admin", 12100, "running"));
    StandInClient client(m_service.port(), throughGateway);
    MessageCapture quiet;
    call(client);
    QCOMPARE(TestHttp::targets(m_service.server().requests()), QStringList {sent});
    const TestHttp::Request request = m_service.server().lastRequest();
    QCOMPARE(request.body, body);
    const bool writes = request.method == "PUT" || request.method == "POST";
    QCOMPARE(request.header("Content-Type"), writes ? QByteArray("application/json") : QByteArray());
    QCOMPARE(request.header("Accept"), writes ? QByteArray("application/json") : QByteArray());
    QCOMPARE(request.header("Authorization"), "Basic " + QByteArray("cluster:cluster-secret").toBase64());
}

void TestDaemonClient::gatewayOfAnotherSite()
{
    m_service.setPackets({packet("10.0.0.5", "ingest1")});
    StandInClient client(m_service.port(), true);
    QCOMPARE(client.getServicePackets().size(), 1);
    client.setSite(QUuid::createUuid());
    MessageCapture quiet;
    QVERIFY(client.getServicePackets().isEmpty());
    QCOMPARE(client.getHttpStatusCode(), 404);
}

void TestDaemonClient::refusedArguments_data()
{
    QTest::addColumn<Call>("call");
    QTest::addColumn<QString>("error");
    const Qorm::Service unnamed = Qorm::Service(9999);
    QTest::newRow("service info") << Call([=](StandInClient &c) { return c.getServiceInfo(unnamed).name; })
                                  << "unknown service";
    QTest::newRow("no service") << Call([](StandInClient &c) { return c.getServiceInfo(Qorm::NoService).name; })
                                << "unknown service";
    QTest::newRow("log") << Call([=](StandInClient &c) { return c.getServiceLog(unnamed); }) << "unknown service";
    QTest::newRow("logs on") << Call([=](StandInClient &c) { return c.enableServiceLogs(unnamed, true); })
                             << "unknown service";
    QTest::newRow("logs enabled") << Call([=](StandInClient &c) { return c.getServiceLogsEnabled(unnamed); })
                                  << "unknown service";
    QTest::newRow("control") << Call([=](StandInClient &c) {
        return c.controlService(unnamed, Daemon::JSONClient::Stop);
    }) << "unknown service";
    QTest::newRow("unknown action") << Call([](StandInClient &c) {
        return c.controlService(Qorm::AdminService, Daemon::JSONClient::Action(3));
    }) << "unknown action";
    QTest::newRow("unknown action of no service")
        << Call([=](StandInClient &c) { return c.controlService(unnamed, Daemon::JSONClient::Action(-1)); })
        << "unknown action";
    QTest::newRow("configuration name ..")
        << Call([](StandInClient &c) { return c.createConfigurationJob("..", QVariant()); })
        << "invalid configuration name '..'";
}

void TestDaemonClient::refusedArguments()
{
    QFETCH(Call, call);
    QFETCH(QString, error);
    StandInClient client(m_service.port(), false);
    MessageCapture quiet;
    const QVariant result = call(client);
    QVERIFY(!result.toBool() || result.userType() == QMetaType::QString);
    QCOMPARE(client.getError(), error);
    QCOMPARE(m_service.server().requestCount(), 0);
}

void TestDaemonClient::listReplies_data()
{
    QTest::addColumn<Reply>("reply");
    QTest::addColumn<int>("services");
    QTest::addColumn<int>("packets");
    const QByteArray one = JSON::VariantToJSON(serviceInfo("admin", 1, "running"));
    const QByteArray onePacket = JSON::VariantToJSON(packet("10.0.0.5", "a"));
    QTest::newRow("one object") << Reply::json(one) << 1 << 0;
    QTest::newRow("a list, some that do not read")
        << Reply::json("[" + one + "," + onePacket + R"(,{"name":"x"},3])") << 1 << 1;
    QTest::newRow("one packet") << Reply::json(onePacket) << 0 << 1;
    QTest::newRow("empty list") << Reply::json("[]") << 0 << 0;
    QTest::newRow("no JSON") << Reply::json("<html>") << 0 << 0;
    QTest::newRow("failed") << Reply::json("[" + one + "]", 500) << 0 << 0;
}

void TestDaemonClient::listReplies()
{
    QFETCH(Reply, reply);
    QFETCH(int, services);
    QFETCH(int, packets);
    m_service.server().route("GET", "/services*", reply);
    StandInClient client(m_service.port(), false);
    MessageCapture quiet;
    QCOMPARE(client.getServices().size(), services);
    QCOMPARE(client.getServicePackets().size(), packets);
}

void TestDaemonClient::storage()
{
    m_service.setServerValue("storage", QVariantList {QVariantMap {{"size", 100}, {"used", 25}, {"path", "/media"}}});
    StandInClient client(m_service.port(), true);
    QList<DiskInfo> volumes = client.getStorage();
    QCOMPARE(volumes.size(), 1);
    QCOMPARE(volumes.at(0).total, quint64(100));
    QCOMPARE(volumes.at(0).used, quint64(25));
    QCOMPARE(volumes.at(0).available, quint64(75));
    QCOMPARE(volumes.at(0).usagePercent, 25);
    m_service.setServerValue("storage", QVariantMap {{"size", 100}, {"used", 50}});
    volumes = client.getStorage();
    QCOMPARE(volumes.size(), 1);
    QCOMPARE(volumes.at(0).usagePercent, 50);
    // A volume that is no object is none.
    m_service.setServerValue("storage", QVariantList {3, QVariant()});
    QVERIFY(client.getStorage().isEmpty());
}

void TestDaemonClient::services()
{
    m_service.addService(serviceInfo("admin", 12100, "stopped"), "line 1\nline 2\n");
    StandInClient client(m_service.port(), false);
    QVERIFY(client.controlService(Qorm::AdminService, Daemon::JSONClient::Start));
    QCOMPARE(m_service.service("admin").value("state").toString(), QStringLiteral("running"));
    const ServiceInfo info = client.getServiceInfo(Qorm::AdminService);
    QCOMPARE(info.name, QStringLiteral("admin"));
    QCOMPARE(info.port, quint16(12100));
    QCOMPARE(client.getServiceLog(Qorm::AdminService), QByteArray("line 1\nline 2\n"));
    QVERIFY(!client.getServiceLogsEnabled(Qorm::AdminService));
    QVERIFY(client.enableServiceLogs(Qorm::AdminService, true));
    QVERIFY(m_service.logsEnabled("admin"));
    QVERIFY(client.getServiceLogsEnabled(Qorm::AdminService));
    QCOMPARE(client.getServices().size(), 1);
    MessageCapture quiet;
    QVERIFY(!client.controlService(Qorm::SsoService, Daemon::JSONClient::Stop));
    QCOMPARE(client.getHttpStatusCode(), 404);
}

void TestDaemonClient::server()
{
    const QUuid machine = QUuid::createUuid();
    m_service.setServerValue("", QVariantMap {{"os", "Debian"}});
    m_service.setServerValue("hostname", "ingest-1");
    m_service.setServerValue("cpu", QVariantMap {{"cores", 8}});
    m_service.setServerValue("machine_id", machine.toString(QUuid::WithoutBraces));
    m_service.setServerValue("velmorant_version", "4.2.1.7");
    m_service.setServerValue("packages", QVariantList {QVariantMap {{"name", "qorm-admin"}}});
    StandInClient client(m_service.port(), false);
    QCOMPARE(client.getServerInformation().value("os").toString(), QStringLiteral("Debian"));
    QCOMPARE(client.getHostName(), QStringLiteral("ingest-1"));
    QCOMPARE(client.getCPUInformation().value("cores").toInt(), 8);
    QCOMPARE(client.getMachineID(), machine);
    QCOMPARE(client.getVelmorantVersion(), ::Version::fromString("4.2.1.7"));
    QCOMPARE(client.getPackages().size(), 1);
    QVERIFY(client.shutdown());
    QVERIFY(client.restart());
    QCOMPARE(m_service.shutdowns(), 1);
    QCOMPARE(m_service.restarts(), 1);
}

void TestDaemonClient::addresses()
{
    m_service.setServerValue("local_ips", QStringList {"10.0.0.5", "not an address", "::1"});
    StandInClient client(m_service.port(), false);
    const QList<QHostAddress> local = client.getLocalIPs();
    QCOMPARE(local.size(), 3);
    QCOMPARE(local.at(0), QHostAddress("10.0.0.5"));
    QVERIFY(local.at(1).isNull());
    QCOMPARE(local.at(2), QHostAddress("::1"));
    QVERIFY(client.setBroadcastIPs({QHostAddress("10.0.0.255")}));
    QCOMPARE(m_service.broadcastIPs(), QStringList {"10.0.0.255"});
    QCOMPARE(client.getBroadcastIPs(), QList<QHostAddress> {QHostAddress("10.0.0.255")});
}

void TestDaemonClient::sslExpiry_data()
{
    QTest::addColumn<QVariant>("stored");
    QTest::addColumn<QDateTime>("expiry");
    QTest::newRow("a time") << QVariant("2027-04-01T12:00:00Z") << QDateTime(QDate(2027, 4, 1), QTime(12, 0), Qt::UTC);
    QTest::newRow("null") << QVariant::fromValue(nullptr) << QDateTime();
    QTest::newRow("no time") << QVariant("soon") << QDateTime();
}

void TestDaemonClient::sslExpiry()
{
    QFETCH(QVariant, stored);
    QFETCH(QDateTime, expiry);
    m_service.setServerValue("ssl", stored);
    StandInClient client(m_service.port(), false);
    QCOMPARE(client.getSSlExpiry(), expiry);
    QVERIFY(!client.didError());
}

void TestDaemonClient::cluster()
{
    const QUuid uuid = QUuid::createUuid();
    m_service.setCluster(uuid, "north", "s3cr3t-value");
    StandInClient client(m_service.port(), true);
    const Cluster::ClusterData data = client.clusterData();
    QCOMPARE(data.uuid(), uuid);
    QCOMPARE(data.name(), QStringLiteral("north"));
    const Cluster::ClusterSecret secret = client.clusterSecret();
    QCOMPARE(secret.uuid(), uuid);
    QCOMPARE(secret.secret(), QStringLiteral("s3cr3t-value"));
    m_service.server().route("GET", "/cluster/secret", Reply::json(R"({"uuid":"x"})"));
    m_service.server().route("GET", "/cluster", Reply::json(R"({"name":"north"})"));
    StandInClient direct(m_service.port(), false);
    QVERIFY(!direct.clusterSecret().isValid());
    QVERIFY(!direct.clusterData().isValid());
}

void TestDaemonClient::secretStaysOutOfTheLog()
{
    m_service.setCluster(QUuid::createUuid(), "north", "s3cr3t-value");
    QLoggingCategory::setFilterRules(QStringLiteral("*.debug=true"));
    StandInClient client(m_service.port(), false);
    client.enabledLogging(true);
    MessageCapture capture;
    QVERIFY(client.clusterSecret().isValid());
    m_service.server().route("GET", "/cluster/secret", Reply::text(500, R"({"secret":"s3cr3t-value"})"));
    QVERIFY(!client.clusterSecret().isValid());
    QLoggingCategory::setFilterRules(QString());
    QVERIFY(!capture.all().isEmpty());
    QVERIFY2(!capture.mentions(QStringLiteral("s3cr3t-value")), qPrintable(capture.all().join('\n')));
    QVERIFY2(!capture.mentions(QStringLiteral("cluster-secret")), qPrintable(capture.all().join('\n')));
    QVERIFY(!client.getError().contains(QLatin1String("s3cr3t-value")));
}

void TestDaemonClient::prerequisites()
{
    m_service.setReadyTypes({"smb"});
    StandInClient client(m_service.port(), false);
    QVERIFY(client.checkMediaSpacePrerequisites(Qorm::SpaceTypeSmb));
    MessageCapture quiet;
    QVERIFY(!client.checkMediaSpacePrerequisites(Qorm::SpaceTypeNfs));
    QCOMPARE(client.getHttpStatusCode(), 412);
}

void TestDaemonClient::configurationBodies_data()
{
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<QByteArray>("body");
    QTest::newRow("none") << QVariant() << QByteArray();
    QTest::newRow("null") << QVariant::fromValue(nullptr) << QByteArray();
    QTest::newRow("empty map") << QVariant(QVariantMap()) << QByteArray("{}");
    QTest::newRow("a text") << QVariant("Europe/Oslo") << QByteArray(R"("Europe/Oslo")");
}

void TestDaemonClient::configurationBodies()
{
    QFETCH(QVariant, value);
    QFETCH(QByteArray, body);
    StandInClient client(m_service.port(), false);
    const QUuid job = client.createConfigurationJob("timezone", value);
    QVERIFY(!job.isNull());
    QCOMPARE(m_service.server().lastRequest().body, body);
    QCOMPARE(client.getConfigurationJob(job).id(), job);
    QCOMPARE(client.getConfigurationJob(job).state(), JobStatePending);
    QVERIFY(client.deleteConfigurationJob(job));
    QCOMPARE(m_service.jobCount(), 0);
}

void TestDaemonClient::runs_data()
{
    QTest::addColumn<TestDaemonService::Plan>("plan");
    QTest::addColumn<int>("timeout");
    QTest::addColumn<bool>("complete");
    QTest::addColumn<int>("polls");
    QTest::addColumn<int>("sleeps");
    using Plan = TestDaemonService::Plan;
    QTest::newRow("completes") << Plan {{3, "in progress"}, {5, "complete"}} << 60 << true << 4 << 3;
    QTest::newRow("completes at once") << Plan {{0, "complete"}} << 60 << true << 1 << 0;
    QTest::newRow("fails") << Plan {{1, "in progress"}, {4, "failed"}} << 60 << false << 3 << 2;
    QTest::newRow("is stopped") << Plan {{2, "stopped"}} << 60 << false << 2 << 1;
    QTest::newRow("never ends, 10 s time-out") << Plan {{1, "in progress"}} << 10 << false << 15 << 15;
    QTest::newRow("never ends, 60 s time-out") << Plan() << 60 << false << 30 << 30;
    QTest::newRow("never ends, 120 s time-out") << Plan() << 120 << false << 60 << 60;
}

void TestDaemonClient::runs()
{
    QFETCH(TestDaemonService::Plan, plan);
    QFETCH(int, timeout);
    QFETCH(bool, complete);
    QFETCH(int, polls);
    QFETCH(int, sleeps);
    m_service.setPlan("timezone", plan);
    StandInClient client(m_service.port(), true);
    client.setTimeout(timeout);
    fakeTime(client);
    QCOMPARE(client.runConfigurationJob("timezone", QVariantMap {{"zone", "Europe/Oslo"}}), complete);
    const QStringList sent = TestHttp::targets(m_service.server().requests());
    QCOMPARE(sent.first(), "POST " + gateway + "/configuration/setup/timezone");
    QCOMPARE(sent.filter(QStringLiteral("GET ")).size(), polls);
    QVERIFY(sent.last().startsWith("DELETE " + gateway + "/configuration/setup/"));
    QCOMPARE(m_sleeps.size(), sleeps);
    for (int sleep : qAsConst(m_sleeps))
        QCOMPARE(sleep, 2000);
    QCOMPARE(m_service.jobCount(), 0);
}

void TestDaemonClient::runWithoutAJob_data()
{
    QTest::addColumn<Reply>("reply");
    QTest::addColumn<QString>("error");
    QTest::newRow("no UUID") << Reply::json(R"("started")", 201) << "no job in the reply";
    QTest::newRow("an object") << Reply::json("{}", 201) << "no job in the reply";
    QTest::newRow("refused") << Reply::json("{}", 403) << "POST '/configuration/setup/timezone' failed.";
}

void TestDaemonClient::runWithoutAJob()
{
    QFETCH(Reply, reply);
    QFETCH(QString, error);
    m_service.server().route("POST", "/configuration/setup/*", reply);
    StandInClient client(m_service.port(), false);
    fakeTime(client);
    MessageCapture quiet;
    QVERIFY(!client.runConfigurationJob("timezone", QVariant()));
    // Nothing polled, nothing deleted: the null UUID names no job of this run.
    QCOMPARE(m_service.server().requestCount(), 1);
    QVERIFY(m_sleeps.isEmpty());
    QVERIFY2(client.getError().startsWith(error), qPrintable(client.getError()));
}

void TestDaemonClient::runKeepsTheFailure()
{
    m_service.setPlan("timezone", {{2, "in progress"}});
    StandInClient client(m_service.port(), false);
    fakeTime(client);
    // The job cannot be read: the run polls until its limit and says why afterwards.
    m_service.server().route("GET", "/configuration/setup/*", Reply::json("{}", 500));
    MessageCapture quiet;
    QVERIFY(!client.runConfigurationJob("timezone", QVariant()));
    QCOMPARE(m_service.jobCount(), 0);
    QVERIFY(client.didError());
    QVERIFY2(client.getError().startsWith("GET '/configuration/setup/"), qPrintable(client.getError()));
}

void TestDaemonClient::faults_data()
{
    QTest::addColumn<int>("fault"); // 0 refusing, 1 cut reply, 2 late reply past the time-out
    QTest::addColumn<bool>("timedOut");
    QTest::newRow("refused") << 0 << false;
    QTest::newRow("cut") << 1 << false;
    QTest::newRow("late") << 2 << true;
}

void TestDaemonClient::faults()
{
    QFETCH(int, fault);
    QFETCH(bool, timedOut);
    m_service.setPackets({packet("10.0.0.5", "a")});
    if (fault == 0)
        m_service.setRefusing(true);
    else if (fault == 1)
        m_service.cutNextReplies(1);
    else
        m_service.setDelay(3000);
    StandInClient client(m_service.port(), true);
    client.setTimeout(1);
    MessageCapture quiet;
    QVERIFY(client.getServicePackets().isEmpty());
    QVERIFY(client.didError());
    QCOMPARE(client.didTimeout(), timedOut);
    m_service.setRefusing(false);
}

QTEST_MAIN(TestDaemonClient)
#include "tst_daemonclient.moc"
