/*
 * Runs a Consul::JSONClient against a test agent over HTTP and checks both ends of an exchange:
 * what the client returns and which request the agent recorded. initTestCase() starts one agent
 * and seeds it with nodes, services and checks that the whole run shares. Before each test
 * function and data row, Qt Test calls init(), which drops settings, routed replies, recorded
 * requests and the client. Tests get their client from client(), which builds it on first use.
 * Tests that add services take them out again, because others compare the seeded catalogue
 * exactly.
 */
#include "MessageCapture.h"
#include "TestConsulAgent.h"

#include "services/consul/CheckDefinitionData.h"
#include "services/consul/JSONClient.h"
#include "services/consul/KeyData.h"
#include "services/consul/NodeData.h"
#include "services/consul/NodeHealthData.h"
#include "services/consul/ServiceData.h"
#include "services/consul/ServiceHealthData.h"
#include "util/rest/JSONClientLastErrorData.h"
#include "util/settings/Settings.h"

#include <QJsonDocument>
#include <QTemporaryDir>
#include <QtTest>

using namespace Consul;

namespace {

// The key is a function-local static, so it is built on the first call and not during static
// initialisation before main().
const Settings::Key &modeKey()
{
    static const Settings::Key key("consul/consistency-mode");
    return key;
}

// The default constructor takes its address from this setting; construction() tries it with an
// address literal and with a name.
const Settings::Key &hostKey()
{
    static const Settings::Key key("consul/host");
    return key;
}

// Passing an invalid QVariant makes the key count as unset. init() does this, and the "no setting"
// row of configuredMode() then sees the requested mode win.
void setSetting(const Settings::Key &key, const QVariant &value)
{
    Settings::instance()->setValue(key, value, Settings::MemoryStore);
}

// A body that does not parse, or is no JSON object, gives an empty map, so the comparison in the
// calling test fails instead of the parsing.
QVariantMap bodyOf(const TestHttp::Request &request)
{
    return QJsonDocument::fromJson(request.body).toVariant().toMap();
}

// A null address leaves the service without one, which registerServiceNeedsNameAndAddress() needs.
// The port is set to 0 explicitly, and registerService() expects that 0 to appear in the request
// body.
ServiceData serviceToRegister(const QString &name, const char *address)
{
    ServiceData service;
    service.setServiceName(name);
    if (address)
        service.setServiceAddress(QHostAddress(QString::fromLatin1(address)));
    service.setServicePort(0);
    return service;
}

} // namespace

// Qt Test runs the private slots in the order declared here and pairs each function with the slot
// of the same name plus "_data", whose rows it reads with QFETCH.
class TestConsulClient : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanupTestCase();

    void modeTexts_data();
    void modeTexts();
    void unknownModeTextWarns();
    void configuredMode_data();
    void configuredMode();
    void adaptUrl_data();
    void adaptUrl();
    void readPathsCarryTheMode();
    void construction();

    void requestsHaveNoTokenWithoutOne();
    void services();
    void servicesOfAnObjectOnly();
    void nodes();
    void nodesOfASingleObject();
    void serviceHealth();
    void nodeServicesHealth();
    void serviceData();
    void serviceDataOfAnObjectIsEmpty();
    void namesAreEncodedIntoThePath_data();
    void namesAreEncodedIntoThePath();

    void registerService();
    void registerServiceWithEverything();
    void registerServiceNeedsNameAndAddress();
    void unRegisterService();

    void createSessionBody();
    void createSessionRefusesItsArguments();
    void createSessionFailure();
    void sessionsRenewAndExpire();
    void deleteSession();

    void acquireAndRelease();
    void acquireAnswers_data();
    void acquireAnswers();
    void lockDelayAfterInvalidation();
    void keysKeepTheirSegments();
    void relativeSegmentsAreRefused_data();
    void relativeSegmentsAreRefused();
    void putAndGetKey();
    void getKeyReplies_data();
    void getKeyReplies();
    void getKeyMissing();
    void failedRequestLeavesTheError();

private:
    // The pointer belongs to m_client and is invalid after the next init(), so use it only within
    // one test.
    Consul::JSONClient *client();

    QTemporaryDir m_home;
    TestConsul::Agent m_agent;
    // Stands still until a test advances it, in milliseconds, so expiry and lock delays are tested
    // without waiting.
    TestConsul::ManualClock m_clock;
    // Declared last and therefore destroyed first, before the agent it talks to; cleanupTestCase()
    // normally empties it even earlier.
    std::unique_ptr<Consul::JSONClient> m_client;
};

void TestConsulClient::initTestCase()
{
    QVERIFY(m_home.isValid());
    // The configuration locations are moved into the temporary directory before the first
    // Settings::instance() call below, so that the settings of the person running the tests do not
    // decide the results.
    qputenv("XDG_CONFIG_HOME", m_home.filePath(QStringLiteral("config")).toUtf8());
    Settings::setConfFile(m_home.filePath(QStringLiteral("consul.conf")));
    // requestsHaveNoTokenWithoutOne() expects an empty token, which a value inherited from the
    // shell could spoil.
    qunsetenv("CONSUL_HTTP_TOKEN");
    // Own pools: each client's network thread ends with the client, not at process exit.
    Settings::instance()->setValue(Settings::Key("client/global-pool"), false, Settings::MemoryStore);
    // Installed before the agent starts, so sessions are timed by the manual clock from the
    // beginning.
    m_agent.setClock(m_clock.function());
    QVERIFY2(m_agent.start(), qPrintable(m_agent.server().errorString()));
    // Only two nodes are added, yet nodes() expects three: the agent lists a node of its own,
    // "agent-node".
    m_agent.addNode(QStringLiteral("node1"), QStringLiteral("10.0.0.1"), {{"rack", "a"}});
    m_agent.addNode(QStringLiteral("node2"), QStringLiteral("10.0.0.2"));
    // The first instance carries a tag and metadata that serviceData() and serviceHealth() read
    // back; the second has neither.
    TestConsul::Service admin {QStringLiteral("admin-1"), QStringLiteral("admin"), QStringLiteral("10.0.0.1"), 12104};
    admin.meta = QVariantMap {{"hostname", "host1"}};
    admin.tags = QStringList {QStringLiteral("primary")};
    QVERIFY(m_agent.addService(QStringLiteral("node1"), admin));
    QVERIFY(m_agent.addService(QStringLiteral("node2"),
        {QStringLiteral("admin-2"), QStringLiteral("admin"), QStringLiteral("10.0.0.2"), 12104}));
    // This service has no address and gets no check below, so nodeServicesHealth() finds only the
    // check of admin-2 beside the node's own on node2.
    QVERIFY(m_agent.addService(
        QStringLiteral("node2"), {QStringLiteral("metadata-1"), QStringLiteral("metadata"), QString(), 12154}));
    // One passing and one critical check let serviceHealth() see both outcomes of statusOK() in a
    // single reply.
    QVERIFY(m_agent.setCheck(QStringLiteral("node1"), QStringLiteral("service:admin-1"), QStringLiteral("passing"),
        QStringLiteral("admin-1")));
    QVERIFY(m_agent.setCheck(QStringLiteral("node2"), QStringLiteral("service:admin-2"), QStringLiteral("critical"),
        QStringLiteral("admin-2"), QStringLiteral("connection refused")));
}

// Discarding the client also discards the consistency mode an earlier test gave it. The clock is
// not turned back, so a test may rely only on how far it advances the clock itself.
void TestConsulClient::init()
{
    setSetting(modeKey(), QVariant());
    setSetting(hostKey(), QVariant());
    m_agent.clearOverrides();
    m_client.reset();
    m_agent.server().clearRequests();
}

void TestConsulClient::cleanupTestCase()
{
    m_client.reset();
}

// Later calls in the same test return the same object, so a mode set through one call holds for
// the next. Building the client sends no request, which the tests that expect a request count of 0
// depend on.
Consul::JSONClient *TestConsulClient::client()
{
    if (!m_client)
        m_client = std::make_unique<Consul::JSONClient>(m_agent.address(), m_agent.port());
    return m_client.get();
}

// The rows use plain integers, which pins the numeric values of the enum as well as the texts: 0,
// 1 and 2.
void TestConsulClient::modeTexts_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<QString>("text");
    QTest::newRow("default") << 0 << "default";
    QTest::newRow("consistent") << 1 << "consistent";
    QTest::newRow("stale") << 2 << "stale";
}

void TestConsulClient::modeTexts()
{
    QFETCH(int, mode);
    QFETCH(QString, text);
    QCOMPARE(consistencyModeToString(ConsistencyMode(mode)), text);
    QCOMPARE(int(consistencyModeFromString(text)), mode);
    // A value outside the enum is written as "default" and not as an empty text.
    QCOMPARE(consistencyModeToString(ConsistencyMode(7)), QStringLiteral("default"));
}

void TestConsulClient::unknownModeTextWarns()
{
    // Must come before the call that warns. Qt Test also fails the test if the announced message
    // never arrives, so this checks the warning too.
    QTest::ignoreMessage(QtWarningMsg, "unknown consistency mode string: \"Stale\"");
    // Direct conversion is case-sensitive: "Stale" is unknown and falls back to Default. The
    // setting is more lenient, as the "capital letters" row of configuredMode() shows.
    QCOMPARE(consistencyModeFromString(QStringLiteral("Stale")), Default);
}

// A stored setting beats the mode requested in code. With "consistent" stored and Stale requested,
// the client ends up Consistent. An unknown text wins as well: "bogus" with Stale requested gives
// Default and a warning, not Stale.
void TestConsulClient::configuredMode_data()
{
    QTest::addColumn<QString>("setting");
    QTest::addColumn<int>("requested");
    QTest::addColumn<int>("effective");
    QTest::addColumn<QString>("warning");
    QTest::newRow("no setting") << "" << int(Stale) << int(Stale) << "";
    QTest::newRow("capital letters") << "STALE" << int(Default) << int(Stale) << "";
    QTest::newRow("consistent") << "consistent" << int(Stale) << int(Consistent) << "";
    QTest::newRow("unknown wins too") << "bogus" << int(Stale) << int(Default)
                                      << "unknown consistency mode string: \"bogus\"";
}

void TestConsulClient::configuredMode()
{
    QFETCH(QString, setting);
    QFETCH(int, requested);
    QFETCH(int, effective);
    QFETCH(QString, warning);
    // The empty text in the "no setting" row stands for an absent key, so nothing is stored
    // instead of an empty string.
    if (!setting.isEmpty())
        setSetting(modeKey(), setting);
    if (!warning.isEmpty())
        QTest::ignoreMessage(QtWarningMsg, qPrintable(warning));
    // A client of its own, built after the setting is in place and after the expected warning has
    // been announced.
    Consul::JSONClient consul(m_agent.address(), m_agent.port());
    consul.setConsistencyMode(ConsistencyMode(requested));
    QCOMPARE(int(consul.consistencyMode()), effective);

    QCOMPARE(consul.services(), (QStringList {QStringLiteral("admin"), QStringLiteral("metadata")}));
    const QString query = m_agent.server().lastRequest().query;
    // Default mode adds nothing to the URL, so its query is empty. The other modes appear as a
    // bare word, such as "stale", with no "=" or value.
    QCOMPARE(query,
        consistencyModeToString(ConsistencyMode(effective)) == QLatin1String("default")
            ? QString()
            : consistencyModeToString(ConsistencyMode(effective)));
}

// The mode is appended with "?" when the path has no query and with "&" when it has one:
// "/v1/kv/a?recurse" becomes "/v1/kv/a?recurse&stale". Default returns the path unchanged.
void TestConsulClient::adaptUrl_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("adapted");
    QTest::newRow("default") << int(Default) << "/v1/catalog/services"
                             << "/v1/catalog/services";
    QTest::newRow("stale") << int(Stale) << "/v1/kv/a/b"
                           << "/v1/kv/a/b?stale";
    QTest::newRow("consistent") << int(Consistent) << "/v1/health/service/x"
                                << "/v1/health/service/x?consistent";
    QTest::newRow("query already there") << int(Stale) << "/v1/kv/a?recurse"
                                         << "/v1/kv/a?recurse&stale";
}

void TestConsulClient::adaptUrl()
{
    QFETCH(int, mode);
    QFETCH(QString, path);
    QFETCH(QString, adapted);
    client()->setConsistencyMode(ConsistencyMode(mode));
    QCOMPARE(client()->adaptUrlForConsistencyMode(path), adapted);
}

void TestConsulClient::readPathsCarryTheMode()
{
    client()->setConsistencyMode(Stale);
    // Stored in the agent directly, not through the client, so the read below is the request that
    // gets examined.
    m_agent.putValue(QStringLiteral("service/admin/leader"), R"({"hostname":"h"})");
    QVERIFY(client()->getKey(QStringLiteral("service/admin/leader")).isValid());
    TestHttp::Request request = m_agent.server().lastRequest();
    QCOMPARE(request.path, QStringLiteral("/v1/kv/service/admin/leader"));
    QCOMPARE(request.query, QStringLiteral("stale"));

    // Stale is still set here, but creating a session goes out without it.
    QVERIFY(!client()->createSession(QStringLiteral("leader"), 15, 1).isNull());
    request = m_agent.server().lastRequest();
    QCOMPARE(request.path, QStringLiteral("/v1/session/create"));
    QCOMPARE(request.query, QString());

    client()->setConsistencyMode(Consistent);
    QCOMPARE(client()->serviceHealth(QStringLiteral("admin")).size(), 2);
    QCOMPARE(m_agent.server().lastRequest().query, QStringLiteral("consistent"));
    // Writing a key does carry the mode, unlike creating a session.
    QVERIFY(client()->putKey(QStringLiteral("k"), 1));
    QCOMPARE(m_agent.server().lastRequest().query, QStringLiteral("consistent"));
}

void TestConsulClient::construction()
{
    // init() has removed the host setting, so this client shows the built-in defaults. Retry being
    // off matters to failedRequestLeavesTheError(), which counts requests.
    Consul::JSONClient local;
    QCOMPARE(local.address(), QHostAddress(QStringLiteral("127.0.0.1")));
    QCOMPARE(local.port(), quint16(8500));
    QCOMPARE(local.connectionMode(), Http::HTTP);
    QVERIFY(!local.isRetryEnabled());
    QCOMPARE(local.user(), QString());
    QCOMPARE(local.prefix(), QString());

    // The setting is applied when a client is built, so each change is checked on a new temporary
    // client.
    setSetting(hostKey(), QStringLiteral("10.1.2.3"));
    QCOMPARE(Consul::JSONClient().address(), QHostAddress(QStringLiteral("10.1.2.3")));
    // Only address literals: no name is looked up here.
    setSetting(hostKey(), QStringLiteral("localhost"));
    QVERIFY(Consul::JSONClient().address().isNull());

    Consul::JSONClient given(QHostAddress(QStringLiteral("10.0.0.9")), 18500);
    QCOMPARE(given.address(), QHostAddress(QStringLiteral("10.0.0.9")));
    QCOMPARE(given.port(), quint16(18500));
}

// One GET and one PUT are sent, in that order, so index 0 below is the read and index 1 the write.
// The size is checked first because at() must not go past the end.
void TestConsulClient::requestsHaveNoTokenWithoutOne()
{
    QCOMPARE(getConsulHttpToken(), QString());
    QVERIFY(!client()->services().isEmpty());
    QVERIFY(client()->putKey(QStringLiteral("k"), QStringLiteral("v")));
    const QList<TestHttp::Request> requests = m_agent.server().requests();
    QCOMPARE(requests.size(), 2);
    for (const TestHttp::Request &request : requests)
        QVERIFY(!request.hasHeader("X-Consul-Token"));
    QCOMPARE(requests.at(0).method, QByteArray("GET"));
    QCOMPARE(requests.at(0).header("Accept"), QByteArray("application/json"));
    // A read has no body and so announces no content type, only the type it accepts.
    QVERIFY(!requests.at(0).hasHeader("Content-Type"));
    QCOMPARE(requests.at(1).method, QByteArray("PUT"));
    QCOMPARE(requests.at(1).header("Content-Type"), QByteArray("application/json"));
    // Values are sent as JSON, so the text v arrives as three bytes, with its quotes.
    QCOMPARE(requests.at(1).body, QByteArray("\"v\""));
}

void TestConsulClient::services()
{
    // A routed reply replaces the agent's own answer for that method and path until
    // clearOverrides() is called, which init() does before the next test.
    m_agent.server().route(
        "GET", QStringLiteral("/v1/catalog/services"), TestHttp::Reply::json(R"({"zeta":[],"alpha":["x"],"Mid":[]})"));
    // The names come back sorted, not in reply order. Comparison is by character code, so the
    // capital in "Mid" puts it before "alpha".
    QCOMPARE(
        client()->services(), (QStringList {QStringLiteral("Mid"), QStringLiteral("alpha"), QStringLiteral("zeta")}));
    QCOMPARE(m_agent.server().lastRequest().path, QStringLiteral("/v1/catalog/services"));
    QCOMPARE(m_agent.server().lastRequest().query, QString());
}

// Valid JSON of the wrong shape and text that is no JSON at all both end as an empty list, so an
// empty result alone does not tell a caller that there are no services.
void TestConsulClient::servicesOfAnObjectOnly()
{
    m_agent.server().route("GET", QStringLiteral("/v1/catalog/services"), TestHttp::Reply::json(R"(["a","b"])"));
    QCOMPARE(client()->services(), QStringList());
    m_agent.server().route("GET", QStringLiteral("/v1/catalog/services"), TestHttp::Reply::json("not json"));
    // Takes in anything logged about the unreadable reply; the test makes no claim about it.
    MessageCapture capture;
    QCOMPARE(client()->services(), QStringList());
}

void TestConsulClient::nodes()
{
    const QList<NodeData> nodes = client()->nodes();
    QCOMPARE(nodes.size(), 3);
    // The agent's own node comes first, which moves the seeded node1 to index 1.
    QCOMPARE(nodes.at(0).node(), QStringLiteral("agent-node"));
    QCOMPARE(nodes.at(1).node(), QStringLiteral("node1"));
    QCOMPARE(nodes.at(1).address(), QHostAddress(QStringLiteral("10.0.0.1")));
    QCOMPARE(nodes.at(1).meta(), (QVariantMap {{"rack", "a"}}));
    QCOMPARE(nodes.at(1).datacenter(), QStringLiteral("dc1"));
    QVERIFY(nodes.at(1).isValid());
}

// A bare object counts as a list of one node. serviceData() and getKey() are stricter and give
// nothing for an object.
void TestConsulClient::nodesOfASingleObject()
{
    m_agent.server().route("GET", QStringLiteral("/v1/catalog/nodes"),
        TestHttp::Reply::json(R"({"ID":"x","Node":"solo","Address":"10.0.0.7"})"));
    const QList<NodeData> nodes = client()->nodes();
    QCOMPARE(nodes.size(), 1);
    QCOMPARE(nodes.at(0).node(), QStringLiteral("solo"));
}

void TestConsulClient::serviceHealth()
{
    const QList<ServiceHealthData> health = client()->serviceHealth(QStringLiteral("admin"));
    QCOMPARE(m_agent.server().lastRequest().path, QStringLiteral("/v1/health/service/admin"));
    QCOMPARE(health.size(), 2);
    QVERIFY(health.at(0).isValid());
    QCOMPARE(health.at(0).node().node(), QStringLiteral("node1"));
    QCOMPARE(health.at(0).service().id(), QStringLiteral("admin-1"));
    QCOMPARE(health.at(0).service().port(), 12104);
    QCOMPARE(health.at(0).service().meta(), (QVariantMap {{"hostname", "host1"}}));
    // The node's own check comes first and has an empty service ID; it was not seeded but comes
    // from the agent. The service's check follows, which is why index 1 is used for both
    // instances.
    const QList<CheckData> checks = health.at(0).checks();
    QCOMPARE(checks.size(), 2);
    QCOMPARE(checks.at(0).checkID(), QStringLiteral("serfHealth"));
    QCOMPARE(checks.at(0).serviceID(), QString());
    QCOMPARE(checks.at(1).serviceID(), QStringLiteral("admin-1"));
    QVERIFY(checks.at(1).statusOK());
    QVERIFY(!health.at(1).checks().at(1).statusOK());
    // An unknown service gives an empty list, not an entry that is invalid.
    QVERIFY(client()->serviceHealth(QStringLiteral("unknown")).isEmpty());
}

void TestConsulClient::nodeServicesHealth()
{
    const QList<NodeHealthData> checks = client()->nodeServicesHealth(QStringLiteral("node2"));
    QCOMPARE(m_agent.server().lastRequest().path, QStringLiteral("/v1/health/node/node2"));
    // node2 runs two services, but only admin-2 has a check, so the count is the node's check plus
    // that one.
    QCOMPARE(checks.size(), 2);
    QCOMPARE(checks.at(0).checkID(), QStringLiteral("serfHealth"));
    QVERIFY(checks.at(0).statusOK());
    QCOMPARE(checks.at(1).serviceID(), QStringLiteral("admin-2"));
    QCOMPARE(checks.at(1).output(), QStringLiteral("connection refused"));
}

void TestConsulClient::serviceData()
{
    const QList<ServiceData> instances = client()->serviceData(QStringLiteral("admin"));
    QCOMPARE(m_agent.server().lastRequest().path, QStringLiteral("/v1/catalog/service/admin"));
    QCOMPARE(instances.size(), 2);
    QCOMPARE(instances.at(0).serviceID(), QStringLiteral("admin-1"));
    QCOMPARE(instances.at(0).serviceAddress(), QHostAddress(QStringLiteral("10.0.0.1")));
    QCOMPARE(instances.at(0).servicePort(), 12104);
    QCOMPARE(instances.at(0).serviceTags(), QVariantList {"primary"});
    QCOMPARE(instances.at(1).node(), QStringLiteral("node2"));
}

// Only an array is read as a list of instances; a single object is dropped even when its fields
// are the right ones.
void TestConsulClient::serviceDataOfAnObjectIsEmpty()
{
    m_agent.server().route("GET", QStringLiteral("/v1/catalog/service/*"),
        TestHttp::Reply::json(R"({"ServiceID":"x","ServiceName":"admin"})"));
    QVERIFY(client()->serviceData(QStringLiteral("admin")).isEmpty());
}

// A name fills exactly one path segment, so characters that have a meaning in a URL must be
// escaped. Unescaped, "a?stale#x" would end the path at "a" and turn the rest into a query and
// fragment, and the slash in "../agent" would start another segment.
void TestConsulClient::namesAreEncodedIntoThePath_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("encoded");
    QTest::newRow("plain") << "files_http"
                           << "files_http";
    QTest::newRow("space") << "my service"
                           << "my%20service";
    QTest::newRow("query and fragment") << "a?stale#x"
                                        << "a%3Fstale%23x";
    QTest::newRow("slash stays inside") << "../agent"
                                        << "..%2Fagent";
    QTest::newRow("percent") << "100%"
                             << "100%25";
}

void TestConsulClient::namesAreEncodedIntoThePath()
{
    QFETCH(QString, name);
    QFETCH(QString, encoded);
    TestConsul::Service odd {QStringLiteral("odd-1"), name, QStringLiteral("10.0.0.1"), 1};
    QVERIFY(m_agent.addService(QStringLiteral("node1"), odd));
    const QList<ServiceData> instances = client()->serviceData(name);
    // Removed before the checks, because a failing QCOMPARE returns from the function at once and
    // would leave the odd service in the shared catalogue. Removal acts on the agent directly, so
    // the last recorded request is still the lookup.
    QVERIFY(m_agent.removeService(QStringLiteral("node1"), QStringLiteral("odd-1")));
    const TestHttp::Request request = m_agent.server().lastRequest();
    QCOMPARE(request.path, QStringLiteral("/v1/catalog/service/") + encoded);
    QCOMPARE(request.query, QString());
    QCOMPARE(instances.size(), 1);
    QCOMPARE(instances.at(0).serviceName(), name);

    // The results of the next three calls are ignored; only the recorded path matters.
    client()->serviceHealth(name);
    QCOMPARE(m_agent.server().lastRequest().path, QStringLiteral("/v1/health/service/") + encoded);
    client()->nodeServicesHealth(name);
    QCOMPARE(m_agent.server().lastRequest().path, QStringLiteral("/v1/health/node/") + encoded);
    client()->unRegisterService(name);
    QCOMPARE(m_agent.server().lastRequest().path, QStringLiteral("/v1/agent/service/deregister/") + encoded);
}

void TestConsulClient::registerService()
{
    const ServiceData service = serviceToRegister(QStringLiteral("ingest"), "10.0.0.5");
    CheckDefinitionData check;
    check.setHttpCheck(QStringLiteral("https://10.0.0.5:12114/ping"), 5, 10);

    const QString first = client()->registerService(service, check);
    const TestHttp::Request request = m_agent.server().lastRequest();
    QCOMPARE(request.method, QByteArray("PUT"));
    QCOMPARE(request.path, QStringLiteral("/v1/agent/service/register"));
    QCOMPARE(request.query, QString());
    QCOMPARE(request.header("Content-Type"), QByteArray("application/json"));
    // The client makes up the ID from the name, eight hex digits and three more, for example
    // "ingest-0a1b2c3d-4e5". The caller needs the returned ID to unregister the service later.
    QVERIFY(QRegularExpression(QStringLiteral("^ingest-[0-9a-f]{8}-[0-9a-f]{3}$")).match(first).hasMatch());

    const QVariantMap body = bodyOf(request);
    // Map keys are sorted, hence the alphabetical list. The exact match also shows that optional
    // fields nobody set, such as tags or metadata, are left out and not sent empty.
    QCOMPARE(QStringList(body.keys()), (QStringList {"Address", "Check", "ID", "Name", "Port"}));
    QCOMPARE(body.value("Name"), QVariant("ingest"));
    QCOMPARE(body.value("ID"), QVariant(first));
    QCOMPARE(body.value("Address"), QVariant("10.0.0.5"));
    QCOMPARE(body.value("Port").toInt(), 0);
    QCOMPARE(body.value("Check").toMap(), check.toJSON().toMap());
    QCOMPARE(m_agent.registration(first), body);

    // Registering the same data again gives a new ID, so the second instance stands beside the
    // first and does not replace it. The third argument only adds the query about existing checks.
    const QString second = client()->registerService(service, CheckDefinitionData(), true);
    QVERIFY(second != first);
    QVERIFY(second.startsWith(QStringLiteral("ingest-")));
    QCOMPARE(m_agent.server().lastRequest().query, QStringLiteral("replace-existing-checks=true"));
    // An empty check definition is still sent, reduced to its two flags, both false.
    QCOMPARE(bodyOf(m_agent.server().lastRequest()).value("Check").toMap(),
        (QVariantMap {{"GRPCUseTLS", false}, {"TLSSkipVerify", false}}));

    // Registered services show in the catalogue, with their check.
    const QList<ServiceHealthData> health = client()->serviceHealth(QStringLiteral("ingest"));
    // Both registrations count, and they appear under the agent's own node because that is where
    // the agent registers services.
    QCOMPARE(health.size(), 2);
    QCOMPARE(health.at(0).node().node(), QStringLiteral("agent-node"));
    // Both are removed so that later tests find only the seeded services.
    QVERIFY(client()->unRegisterService(first));
    QVERIFY(client()->unRegisterService(second));
}

// Counterpart to the key list in registerService(): each optional field that is set gets its own
// key in the body. The IPv6 address keeps its short form.
void TestConsulClient::registerServiceWithEverything()
{
    ServiceData service = serviceToRegister(QStringLiteral("scan"), "fd00::5");
    service.setServicePort(12134);
    service.setServiceTags({"a", "b"});
    service.setTaggedAddresses({{"lan", "10.0.0.5"}});
    service.setServiceMeta({{"machine_id", "m1"}});
    service.setServiceKind(QStringLiteral("typical"));
    const QString id = client()->registerService(service, CheckDefinitionData());
    QVERIFY(!id.isEmpty());
    const QVariantMap body = bodyOf(m_agent.server().lastRequest());
    QCOMPARE(body.value("Tags"), QVariant(QVariantList {"a", "b"}));
    QCOMPARE(body.value("TaggedAddresses"), QVariant(QVariantMap {{"lan", "10.0.0.5"}}));
    QCOMPARE(body.value("Meta"), QVariant(QVariantMap {{"machine_id", "m1"}}));
    QCOMPARE(body.value("Kind"), QVariant("typical"));
    QCOMPARE(body.value("Port").toInt(), 12134);
    QCOMPARE(body.value("Address"), QVariant("fd00::5"));
    QVERIFY(client()->unRegisterService(id));
}

void TestConsulClient::registerServiceNeedsNameAndAddress()
{
    // The client is built before the error is stored, so that nothing done during construction can
    // change the stored error.
    client();
    Util::JSONClient::storeError(Util::JSONClientLastErrorData(QStringLiteral("earlier"), QString(), 500, false));
    MessageCapture capture;
    // This service lacks both name and address, but only the name is reported, so the name is
    // checked first and the call stops there.
    QCOMPARE(client()->registerService(serviceToRegister(QString(), nullptr), CheckDefinitionData()), QString());
    QCOMPARE(capture.warnings(), QStringList {QStringLiteral("consul: attempt to register a service without a name")});
    capture.clear();
    QCOMPARE(
        client()->registerService(serviceToRegister(QStringLiteral("x"), nullptr), CheckDefinitionData()), QString());
    QCOMPARE(
        capture.warnings(), QStringList {QStringLiteral("consul: attempt to register a service without an address")});
    QCOMPARE(m_agent.server().requestCount(), 0);
    // The refused calls cleared the earlier error without storing one of their own. Callers must
    // therefore look at the empty ID, not at didError(), to notice a refusal.
    QVERIFY(!client()->didError());
}

void TestConsulClient::unRegisterService()
{
    const QString id = client()->registerService(serviceToRegister(QStringLiteral("gpi"), "10.0.0.5"), {});
    QVERIFY(m_agent.registeredServiceIds().contains(id));
    QVERIFY(client()->unRegisterService(id));
    QCOMPARE(m_agent.server().lastRequest().method, QByteArray("PUT"));
    QCOMPARE(m_agent.server().lastRequest().body, QByteArray());
    QVERIFY(!m_agent.registeredServiceIds().contains(id));
    // The second attempt does reach the agent, which no longer knows the ID; its 404 becomes a
    // false result with the status kept for the caller.
    QVERIFY(!client()->unRegisterService(id));
    QCOMPARE(client()->getHttpStatusCode(), 404);
}

void TestConsulClient::createSessionBody()
{
    const QUuid session = client()->createSession(QStringLiteral("leader-admin"), 15, 1);
    QVERIFY(!session.isNull());
    QVERIFY(m_agent.hasSession(session));
    const TestHttp::Request request = m_agent.server().lastRequest();
    QCOMPARE(request.method, QByteArray("PUT"));
    // Both times are sent as text with a unit: 15 becomes "15s" and a lock delay of 1 becomes
    // "1s".
    QCOMPARE(bodyOf(request), (QVariantMap {{"LockDelay", "1s"}, {"Name", "leader-admin"}, {"TTL", "15s"}}));

    // A successful answer without an ID, or below with an ID that is no UUID, gives a null
    // session, so callers need to test only for null.
    m_agent.server().route("PUT", QStringLiteral("/v1/session/create"), TestHttp::Reply::json(R"({"Other":1})"));
    QVERIFY(client()->createSession(QStringLiteral("x"), 15, 0).isNull());
    QCOMPARE(bodyOf(m_agent.server().lastRequest()).value("LockDelay"), QVariant("0s"));
    m_agent.server().route("PUT", QStringLiteral("/v1/session/create"), TestHttp::Reply::json(R"({"ID":"nonsense"})"));
    // The lock delay is passed on without a range check: -2 goes out as "-2s". The name and the
    // TTL are checked, as the next test shows.
    QVERIFY(client()->createSession(QStringLiteral("x"), 15, -2).isNull());
    QCOMPARE(bodyOf(m_agent.server().lastRequest()).value("LockDelay"), QVariant("-2s"));
}

// An empty name or a TTL of 0 or less is turned down before a request is made. Unlike a refused
// registration, this keeps the previous error, so getError() may then describe some older
// operation.
void TestConsulClient::createSessionRefusesItsArguments()
{
    client();
    const Util::JSONClientLastErrorData earlier(QStringLiteral("earlier"), QStringLiteral("details"), 503, true);
    Util::JSONClient::storeError(earlier);
    QVERIFY(client()->createSession(QString(), 15, 1).isNull());
    QVERIFY(client()->createSession(QStringLiteral("x"), 0, 1).isNull());
    QVERIFY(client()->createSession(QStringLiteral("x"), -1, 1).isNull());
    QCOMPARE(m_agent.server().requestCount(), 0);
    // The last error is left as it was.
    QCOMPARE(client()->getError(), QStringLiteral("earlier"));
    QCOMPARE(client()->getHttpStatusCode(), 503);
}

// A TTL of 5 passes the client's own check, which only wants a positive number, so here the
// refusal comes from the agent and is recorded as an error.
void TestConsulClient::createSessionFailure()
{
    // The agent takes no TTL under 10 seconds.
    QVERIFY(client()->createSession(QStringLiteral("short"), 5, 1).isNull());
    QVERIFY(client()->didError());
    QCOMPARE(client()->getHttpStatusCode(), 400);
}

// The session has a TTL of 10 seconds. Renewing at 9 s moves its end to 19 s, so it is still there
// at 18 s, when it would have been gone without the renewal. At exactly 19 s it has expired and
// renewing gives 404.
void TestConsulClient::sessionsRenewAndExpire()
{
    const QUuid session = client()->createSession(QStringLiteral("s"), 10, 0);
    QVERIFY(!session.isNull());
    m_clock.advance(9000);
    QVERIFY(client()->renewSession(session));
    QCOMPARE(m_agent.server().lastRequest().path,
        QStringLiteral("/v1/session/renew/") + session.toString(QUuid::WithoutBraces));
    QCOMPARE(m_agent.server().lastRequest().query, QString());
    m_clock.advance(9000);
    QVERIFY(m_agent.hasSession(session));
    m_clock.advance(1000);
    QVERIFY(!client()->renewSession(session));
    QCOMPARE(client()->getHttpStatusCode(), 404);
    QVERIFY(!m_agent.hasSession(session));
}

void TestConsulClient::deleteSession()
{
    const QUuid session = client()->createSession(QStringLiteral("s"), 30, 0);
    // Set up before the call because the client logs the raw answer as a debug message while
    // deleting.
    MessageCapture capture;
    QVERIFY(client()->deleteSession(session));
    QCOMPARE(m_agent.server().lastRequest().path,
        QStringLiteral("/v1/session/destroy/") + session.toString(QUuid::WithoutBraces));
    QVERIFY(capture.debugs().contains(QStringLiteral("output \"true\"")));
    QVERIFY(!m_agent.hasSession(session));

    // Success needs both a good status and the answer "true": "false" with a success status fails,
    // and so does "true" with status 500.
    m_agent.server().route("PUT", QStringLiteral("/v1/session/destroy/*"), TestHttp::Reply::json("false"));
    QVERIFY(!client()->deleteSession(session));
    m_agent.server().route("PUT", QStringLiteral("/v1/session/destroy/*"), TestHttp::Reply::text(500, "true"));
    QVERIFY(!client()->deleteSession(session));
}

void TestConsulClient::acquireAndRelease()
{
    const QString key = QStringLiteral("service/admin/leader");
    const QUuid first = client()->createSession(QStringLiteral("a"), 30, 0);
    const QUuid second = client()->createSession(QStringLiteral("b"), 30, 0);
    const QVariantMap value {{"hostname", "h1"}, {"machine_id", "m1"}};

    QVERIFY(client()->acquireKeyInSession(first, key, value));
    TestHttp::Request request = m_agent.server().lastRequest();
    QCOMPARE(request.path, QStringLiteral("/v1/kv/service/admin/leader"));
    // The session ID goes into the query without the braces that QUuid adds by default.
    QCOMPARE(request.query, QStringLiteral("acquire=") + first.toString(QUuid::WithoutBraces));
    QCOMPARE(QJsonDocument::fromJson(request.body).toVariant().toMap(), value);
    QCOMPARE(m_agent.keySession(key), first);

    // A failed attempt must leave both the holder and the stored value alone, which is why the
    // value is read back afterwards.
    QVERIFY(!client()->acquireKeyInSession(second, key, QStringLiteral("other")));
    const KeyData held = client()->getKey(key);
    QCOMPARE(held.session(), first);
    QCOMPARE(held.value().toMap(), value);

    QVERIFY(client()->releaseKeyInSession(first, key));
    request = m_agent.server().lastRequest();
    QCOMPARE(request.query, QStringLiteral("release=") + first.toString(QUuid::WithoutBraces));
    // A release sends no value, and the key is free for the other session straight away.
    QCOMPARE(request.body, QByteArray());
    QVERIFY(m_agent.keySession(key).isNull());
    QVERIFY(client()->acquireKeyInSession(second, key, QStringLiteral("other")));
    QCOMPARE(client()->getKey(key).value(), QVariant(QStringLiteral("other")));
    // The agent answers a release by a session that does not hold the key with "false";
    // the request itself succeeded.
    QVERIFY(client()->releaseKeyInSession(first, key));
    // A true result therefore does not prove that the key became free; here the second session
    // still holds it.
    QCOMPARE(m_agent.keySession(key), second);
}

// The answer must be exactly "true": a trailing newline or a capital letter makes it a failure.
// Reading stops at a zero byte, so "true" followed by zero and "junk" still passes. That row gives
// the length 9 because QByteArray would otherwise end the text at the zero byte.
void TestConsulClient::acquireAnswers_data()
{
    QTest::addColumn<int>("status");
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<bool>("taken");
    QTest::newRow("true") << 200 << QByteArray("true") << true;
    QTest::newRow("false") << 200 << QByteArray("false") << false;
    QTest::newRow("true and a zero byte") << 200 << QByteArray("true\0junk", 9) << true;
    QTest::newRow("padded") << 200 << QByteArray("true\n") << false;
    QTest::newRow("capital") << 200 << QByteArray("True") << false;
    QTest::newRow("empty") << 200 << QByteArray() << false;
    QTest::newRow("server error") << 500 << QByteArray("true") << false;
}

void TestConsulClient::acquireAnswers()
{
    QFETCH(int, status);
    QFETCH(QByteArray, body);
    QFETCH(bool, taken);
    m_agent.server().route("PUT", QStringLiteral("/v1/kv/*"), TestHttp::Reply::json(body, status));
    // A random session will do, since the routed reply answers whatever the agent knows. putKey()
    // below must judge the same answers in the same way.
    QCOMPARE(client()->acquireKeyInSession(QUuid::createUuid(), QStringLiteral("k"), 1), taken);
    QCOMPARE(client()->putKey(QStringLiteral("k"), 1), taken);
}

void TestConsulClient::lockDelayAfterInvalidation()
{
    const QString key = QStringLiteral("service/scan/leader");
    // The holder's TTL is 10 s and its lock delay 5 s. It expires at 10 s, the key stays blocked
    // until 15 s, and only then can the other session take it. That session has a TTL of 60 s so
    // that it outlives the wait.
    const QUuid holder = client()->createSession(QStringLiteral("a"), 10, 5);
    QVERIFY(client()->acquireKeyInSession(holder, key, 1));
    const QUuid waiting = client()->createSession(QStringLiteral("b"), 60, 0);

    // The holder expires: its key is free but blocked for the lock delay.
    m_clock.advance(10000);
    QVERIFY(client()->getKey(key).session().isNull());
    // Losing the session frees the key but does not delete its value.
    QCOMPARE(client()->getKey(key).value(), QVariant(1));
    QVERIFY(!client()->acquireKeyInSession(waiting, key, 2));
    m_clock.advance(5000);
    QVERIFY(client()->acquireKeyInSession(waiting, key, 2));

    // Destroying the holder's session frees the key the same way.
    QVERIFY(client()->deleteSession(waiting));
    QVERIFY(client()->getKey(key).session().isNull());
}

// In a key, slashes separate segments and stay as they are, while the text between them is escaped
// piece by piece; in a service name the slash itself is escaped. The segment ".hidden" passes,
// since only "." and ".." are refused.
void TestConsulClient::keysKeepTheirSegments()
{
    const QString key = QStringLiteral("a b/c?d#/.hidden/e%");
    QVERIFY(client()->putKey(key, QStringLiteral("v")));
    const TestHttp::Request request = m_agent.server().lastRequest();
    QCOMPARE(request.path, QStringLiteral("/v1/kv/a%20b/c%3Fd%23/.hidden/e%25"));
    QCOMPARE(request.query, QString());
    QVERIFY(m_agent.hasKey(key));
    QCOMPARE(client()->getKey(key).key(), key);
}

// Percent-encoding leaves dots unchanged, and URL handling resolves "." and ".." as relative
// steps, so these names cannot be made harmless by escaping and are refused instead.
void TestConsulClient::relativeSegmentsAreRefused_data()
{
    QTest::addColumn<QString>("name");
    QTest::newRow("dot") << ".";
    QTest::newRow("dots") << "..";
}

void TestConsulClient::relativeSegmentsAreRefused()
{
    QFETCH(QString, name);
    const QUuid session = QUuid::createUuid();
    MessageCapture capture;
    QVERIFY(client()->serviceData(name).isEmpty());
    QVERIFY(client()->didError());
    QVERIFY(client()->serviceHealth(name).isEmpty());
    QVERIFY(client()->nodeServicesHealth(name).isEmpty());
    QVERIFY(!client()->unRegisterService(name));
    // The relative segment sits in the middle here, so each segment of a key has to be checked and
    // not just the first or the whole text.
    const QString key = QStringLiteral("service/") + name + QStringLiteral("/leader");
    QVERIFY(!client()->putKey(key, 1));
    QVERIFY(!client()->getKey(key).isValid());
    QVERIFY(client()->didError());
    QVERIFY(!client()->acquireKeyInSession(session, key, 1));
    QVERIFY(!client()->releaseKeyInSession(session, name));
    QCOMPARE(m_agent.server().requestCount(), 0);
    // One warning for each of the eight refused calls, and none of them sent a request. Unlike a
    // refused registration or session, these calls also leave didError() true.
    QCOMPARE(capture.warnings().size(), 8);
}

void TestConsulClient::putAndGetKey()
{
    const QVariantMap value {{"hostname", "h1"}, {"n", 3}};
    QVERIFY(client()->putKey(QStringLiteral("config/x"), value));
    // The agent holds the value as compact JSON, byte for byte as sent, with the keys in sorted
    // order.
    QCOMPARE(m_agent.value(QStringLiteral("config/x")), QByteArray(R"({"hostname":"h1","n":3})"));
    const KeyData key = client()->getKey(QStringLiteral("config/x"));
    QVERIFY(key.isValid());
    QCOMPARE(key.key(), QStringLiteral("config/x"));
    QCOMPARE(key.value().toMap(), value);
    // A plain write ties the key to no session.
    QVERIFY(key.session().isNull());
    QCOMPARE(m_agent.server().lastRequest().header("Accept"), QByteArray("application/json"));
}

// The first element of the array is used and the rest is ignored. An empty array and a bare object
// both give an empty key.
void TestConsulClient::getKeyReplies_data()
{
    QTest::addColumn<QByteArray>("reply");
    QTest::addColumn<QString>("key");
    QTest::newRow("empty array") << QByteArray("[]") << QString();
    QTest::newRow("several") << QByteArray(R"([{"Key":"first"},{"Key":"second"}])") << "first";
    QTest::newRow("object") << QByteArray(R"({"Key":"first"})") << QString();
}

void TestConsulClient::getKeyReplies()
{
    QFETCH(QByteArray, reply);
    QFETCH(QString, key);
    m_agent.server().route("GET", QStringLiteral("/v1/kv/*"), TestHttp::Reply::json(reply));
    QCOMPARE(client()->getKey(QStringLiteral("k")).key(), key);
}

// A missing key counts as a failed request: the result is invalid and the status 404 is kept,
// which lets a caller tell it apart from other failures.
void TestConsulClient::getKeyMissing()
{
    const KeyData key = client()->getKey(QStringLiteral("no/such/key"));
    QVERIFY(!key.isValid());
    QVERIFY(!key.value().isValid());
    QVERIFY(client()->didError());
    QCOMPARE(client()->getHttpStatusCode(), 404);
}

void TestConsulClient::failedRequestLeavesTheError()
{
    m_agent.server().route("GET", QStringLiteral("/v1/catalog/*"), TestHttp::Reply::text(503, "No cluster leader"));
    QCOMPARE(client()->services(), QStringList());
    QVERIFY(client()->didError());
    QCOMPARE(client()->getHttpStatusCode(), 503);
    QCOMPARE(client()->nodes().size(), 0);
    // One request per operation: no retry.
    QCOMPARE(m_agent.server().requestCount(), 2);

    // Here no HTTP status arrives at all, so only didError() is checked.
    m_agent.server().route("GET", QStringLiteral("/v1/catalog/*"), TestHttp::Reply::closeBeforeReply());
    QCOMPARE(client()->services(), QStringList());
    QVERIFY(client()->didError());

    // The next operation starts with a clean record.
    m_agent.clearOverrides();
    QVERIFY(!client()->services().isEmpty());
    QVERIFY(!client()->didError());
}

// Gives the tests a QCoreApplication without a GUI. The moc output is included below because the
// Q_OBJECT class is defined in a source file, not a header.
QTEST_GUILESS_MAIN(TestConsulClient)
#include "tst_jsonclient.moc"
