/*
 * Checks the admin client's constructors, the exact form of its GET requests, how it decodes mount
 * points, servers, service details and the cluster secret, and what it leaves behind when a
 * request fails. Most tests store data in the fixture's m_service or put a fixed reply on a path,
 * call a StandInClient, and then compare the result, the client's error state and the requests
 * that arrived. Small helpers build the stored maps and flatten result lists into one
 * comma-separated text, so that count, order and gaps show in a single comparison. Lists passed by
 * reference are filled beforehand to show whether a failed call touched them.
 */
#include "AdminTestClient.h"
#include "AdminTestFixture.h"
#include "MessageCapture.h"
#include "TestAdminService.h"

#include "util/json/JSON.h"
#include "util/json/VariantBody.h"

#include <QLoggingCategory>
#include <QtTest>

#include <memory>

using TestAdmin::Call;
using TestAdmin::StandInClient;
using TestHttp::Reply;

namespace {

// A name made of characters that mean something in a URL, and the same name percent-encoded. Sent
// raw, the & would end the parameter, the # would cut off the rest and the + could be read as a
// space; encoded they become %26, %23 and %2B. The two constants must be changed together.
const QString oddName = QStringLiteral("a b&c=d#e+f/g");
const QString oddEncoded = QStringLiteral("a%20b%26c%3Dd%23e%2Bf%2Fg");
const QUuid spaceUuid(QStringLiteral("{1d4c9a2e-5b7f-4e61-8a3d-2f9c0b6e7a15}"));
// The same uuid as spaceUuid, as it appears in request paths, without braces.
const QString spaceText = QStringLiteral("1d4c9a2e-5b7f-4e61-8a3d-2f9c0b6e7a15");
// Has two uses: the Accept value expected when the client asks for a data stream, and the content
// type of replies that carry one.
const QByteArray qvariant(Util::QVariantContentType);

// One mount point in the form the service stores it. The password smb-secret is read back in
// decodingFollowsTheAskedType(), which shows that the nested credentials survive both encodings.
QVariantMap smbSpace(int id, const QString &name, const QUuid &uuid)
{
    return {{"mediaspace_id", id}, {"uuid", uuid.toString(QUuid::WithoutBraces)}, {"name", name}, {"mount_type", "smb"},
        {"project_type", "unmanaged"},
        {"credentials", QVariantMap {{"smb_user", "smbuser"}, {"smb_pass", "smb-secret"}, {"smb_share", name}}}};
}

// Service details with a fixed login, which oneServiceDetails() reads back. Entries in more are
// inserted last and so replace a default with the same key.
QVariantMap details(const QString &address, int port, const QVariantMap &more = {})
{
    QVariantMap map {{"address", address}, {"port", port}, {"username", "svc"}, {"password", "svc-secret"}};
    for (auto it = more.cbegin(); it != more.cend(); ++it)
        map.insert(it.key(), it.value());
    return map;
}

// Joins the addresses so that one comparison covers number, order and content. A details entry
// with a null address would show as an empty place between commas.
QString detailsAddresses(const QList<ServiceDetails> &list)
{
    QStringList addresses;
    for (const ServiceDetails &entry : list)
        addresses.append(entry.address.toString());
    return addresses.join(QLatin1Char(','));
}

// A mount point without a name still takes its place, so the names a, b and none give "a,b,". An
// empty list and a list with one nameless entry both give "", which is why the callers that care
// compare the size as well.
QString names(const QList<Util::MountPoint> &mountPoints)
{
    QStringList list;
    for (const Util::MountPoint &mountPoint : mountPoints)
        list.append(mountPoint.mediaSpaceName());
    return list.join(QLatin1Char(','));
}

} // namespace

// The admin client's request pattern and its mount-point, service-details and cluster-secret
// requests against the admin stand-in.
class TestAdminClient : public AdminTestFixture
{
    Q_OBJECT

protected:
    void seed() override;

private slots:
    void constructors();
    void requests_data();
    void requests();
    void serviceLabels();
    void mountPoint_data();
    void mountPoint();
    void mountPointLists_data();
    void mountPointLists();
    void decodingFollowsTheAskedType();
    void passwordsOfMountPointsAreMasked_data();
    void passwordsOfMountPointsAreMasked();
    void servers();
    void serviceDetailsLists_data();
    void serviceDetailsLists();
    void oneServiceDetails_data();
    void oneServiceDetails();
    void serviceMountPoints_data();
    void serviceMountPoints();
    void directHost();
    void directHostFailures_data();
    void directHostFailures();
    void directHostChecksCertificates();
    void clusterSecret_data();
    void clusterSecret();
    void transportFaults_data();
    void transportFaults();
};

// News is open to ada and grace, the oddly named space to ada alone. The difference lets
// decodingFollowsTheAskedType() see whether a list was fetched for the client's own user or for
// the one passed in.
void TestAdminClient::seed()
{
    m_service.addMediaSpace(smbSpace(7, QStringLiteral("News"), spaceUuid), {"ada", "grace"});
    m_service.addMediaSpace(
        smbSpace(8, oddName, QUuid(QStringLiteral("{2e5dab3f-6c80-4f72-9b4e-30ad1c7f8b26}"))), {"ada"});
}

// Builds the client in each supported way and reads its settings, without sending a request. The
// first three forms must agree in user, password and all defaults, so they run through the same
// checks.
void TestAdminClient::constructors()
{
    Qorm::UserData user(QStringLiteral("grace"), QStringLiteral("hunter2"));
    const QList<std::shared_ptr<Admin::JSONClient>> clients {std::make_shared<Admin::JSONClient>("grace", "hunter2"),
        std::make_shared<Admin::JSONClient>(user),
        std::make_shared<Admin::JSONClient>(Credentials("grace", "hunter2"))};
    for (const auto &client : clients) {
        QCOMPARE(client->user(), QStringLiteral("grace"));
        QCOMPARE(client->pass(), QStringLiteral("hunter2"));
        QCOMPARE(client->port(), quint16(12104));
        QCOMPARE(client->timeout(), 60);
        QVERIFY(client->allowQVariant());
        QVERIFY(!client->useGateway());
        // With the gateway off a path is passed through unchanged.
        QCOMPARE(client->makeUrl("/users"), QStringLiteral("/users"));
    }
    // These two forms also take a fixed host, which has to come back from address() whichever way
    // the login was given.
    const QHostAddress host(QStringLiteral("10.1.2.3"));
    Admin::JSONClient fixed(host, "ada", "secret");
    Admin::JSONClient fixedCredentials(host, Credentials("ada", "secret"));
    QCOMPARE(fixed.address(), host);
    QCOMPARE(fixedCredentials.address(), host);
    QCOMPARE(fixedCredentials.pass(), QStringLiteral("secret"));
    fixed.setUseGateway(true);
    QCOMPARE(fixed.address(), host); // a fixed address wins over the gateway
    // The port does follow the gateway switch even though the address does not, so the two have to
    // be considered separately when either rule is changed.
    QCOMPARE(fixed.port(), Qorm::JSONClient::gatewayPort());
}

// Each row gives a call, the one request it must cause and the Accept header. The list requests
// for mount points and servers ask for a data stream, while single mount points, service details
// and the cluster secret send no Accept header.
void TestAdminClient::requests_data()
{
    QTest::addColumn<Call>("call");
    QTest::addColumn<QString>("sent"); // "METHOD target"
    QTest::addColumn<QByteArray>("accept");

    // Stands for a header that is not sent: it compares equal to what header() gives for a missing
    // one.
    const QByteArray none;
    QTest::newRow("mount point by name") << Call(
        [](StandInClient &c) { return c.getUserMountPointByName(oddName).mediaSpaceName(); })
                                         << "GET /mountpoints?name=" + oddEncoded << none;
    // An empty name is still sent as a parameter with no value. Leaving it out would turn the
    // request into GET /mountpoints, which asks for the whole list.
    QTest::newRow("mount point by empty name")
        << Call([](StandInClient &c) { return c.getUserMountPointByName(QString()).mediaSpaceName(); })
        << "GET /mountpoints?name=" << none;
    // The login of the other user goes into the query, where p&w d has to become p%26w%20d; a raw
    // & would cut the password down to p.
    QTest::newRow("mount point by name as another user")
        << Call([](StandInClient &c) { return c.getUserMountPointByName("News", "grace", "p&w d").mediaSpaceName(); })
        << "GET /mountpoints?name=News&user=grace&pass=p%26w%20d" << none;
    QTest::newRow("mount point") << Call(
        [](StandInClient &c) { return c.getUserMountPoint(spaceUuid).mediaSpaceName(); })
                                 << "GET /mountpoints/" + spaceText << none;
    // The null uuid is not refused in the client but sent as zeros, so it is left to the service
    // to say that there is no such mount point.
    QTest::newRow("mount point of the null uuid")
        << Call([](StandInClient &c) { return c.getUserMountPoint(QUuid()).mediaSpaceName(); })
        << "GET /mountpoints/00000000-0000-0000-0000-000000000000" << none;
    QTest::newRow("mount point as another user")
        << Call([](StandInClient &c) { return c.getUserMountPoint(spaceUuid, "grace", "hunter2").mediaSpaceName(); })
        << "GET /mountpoints/" + spaceText + "?user=grace&pass=hunter2" << none;
    QTest::newRow("mount points") << Call([](StandInClient &c) { return c.getUserMountPoints().size(); })
                                  << "GET /mountpoints" << qvariant;
    // This form fills a list and returns the count. The list is local to the call because just the
    // request matters here; it must be the same as for the form that returns the list.
    QTest::newRow("mount points by reference") << Call([](StandInClient &c) {
        QList<Util::MountPoint> list;
        return c.getUserMountPoints(list);
    }) << "GET /mountpoints" << qvariant;
    QTest::newRow("mount points as another user")
        << Call([](StandInClient &c) { return c.getUserMountPoints("grace", "hunter2").size(); })
        << "GET /mountpoints?user=grace&pass=hunter2" << qvariant;
    QTest::newRow("mount points as another user by reference") << Call([](StandInClient &c) {
        QList<Util::MountPoint> list;
        return c.getUserMountPoints(list, "gr ace", "pw");
    }) << "GET /mountpoints?user=gr%20ace&pass=pw" << qvariant;
    QTest::newRow("all mount points") << Call([](StandInClient &c) { return c.getAllMountPoints().size(); })
                                      << "GET /mountpoints/all?admin=true" << qvariant;
    QTest::newRow("servers") << Call([](StandInClient &c) { return c.getAllServers().size(); })
                             << "GET /mountpoints/servers" << qvariant;
    // The name comes first and admin=true after it. The path is the same as for a normal user, so
    // this parameter is all that marks the request as an administrator's.
    QTest::newRow("admin mount point by name")
        << Call([](StandInClient &c) { return c.getAdminMountPointByName(oddName).mediaSpaceName(); })
        << "GET /mountpoints?name=" + oddEncoded + "&admin=true" << none;
    QTest::newRow("admin mount point") << Call(
        [](StandInClient &c) { return c.getAdminMountPoint(spaceUuid).mediaSpaceName(); })
                                       << "GET /mountpoints/" + spaceText + "?admin=true" << none;
    // Asking for a list uses the path of a single service with list=true added, so dropping the
    // parameter would silently ask a different question.
    QTest::newRow("details list") << Call(
        [](StandInClient &c) { return c.serviceDetailsList(Qorm::IngestService).size(); })
                                  << "GET /service-details/ingest?list=true" << none;
    // The flag adds status=true when set and leaves the query empty otherwise, rather than sending
    // status=false.
    QTest::newRow("all details") << Call([](StandInClient &c) { return c.serviceDetails(false).size(); })
                                 << "GET /service-details" << none;
    QTest::newRow("all details with status") << Call([](StandInClient &c) { return c.serviceDetails(true).size(); })
                                             << "GET /service-details?status=true" << none;
    QTest::newRow("details") << Call([](StandInClient &c) { return c.serviceDetails(Qorm::AmqpService).isValid(); })
                             << "GET /service-details/amqp" << none;
    // A null host means that no other host is wanted, so the request goes to the client's own one;
    // directHost() covers a host that is given.
    QTest::newRow("details, null host") << Call([](StandInClient &c) {
        return c.serviceDetails(Qorm::SsoService, QHostAddress()).isValid();
    }) << "GET /service-details/sso" << none;
    QTest::newRow("proxy mount point") << Call([](StandInClient &c) { return c.proxyMountPoint().isValid(); })
                                       << "GET /service-details/proxy_smb" << none;
    QTest::newRow("files mount point") << Call([](StandInClient &c) { return c.filesMountPoint().isValid(); })
                                       << "GET /service-details/files_smb" << none;
    QTest::newRow("cluster secret") << Call([](StandInClient &c) { return c.getClusterSecret().isValid(); })
                                    << "GET /cluster/secret" << none;
}

// Answers every GET with an empty object, so each row gets some reply whatever its path. Several
// methods cannot use that reply, which does no harm, as the result of the call is ignored and the
// checks concern the request alone.
void TestAdminClient::requests()
{
    QFETCH(Call, call);
    QFETCH(QString, sent);
    QFETCH(QByteArray, accept);
    m_service.server().route("GET", "/*", Reply::json("{}"));
    StandInClient client(m_service.port());
    call(client);
    // Compares the complete list, so a retry or an extra request fails the row as well.
    QCOMPARE(TestAdmin::targets(m_service.server().requests()), QStringList {sent});
    const TestHttp::Request request = m_service.server().lastRequest();
    QCOMPARE(request.header("Accept"), accept);
    QVERIFY(!request.hasHeader("Content-Type"));
    QVERIFY(request.secure);
    // No login was given to the client above, so these checks also pin the default user ada with
    // the password secret. The user is named in a header of its own besides the Basic
    // authorization.
    QCOMPARE(request.header("X-Qorm-User"), QByteArray("ada"));
    QCOMPARE(request.header("Authorization"), "Basic " + QByteArray("ada:secret").toBase64());
}

// The two service methods print which service was asked for even while the client's logging is
// off.
void TestAdminClient::serviceLabels()
{
    StandInClient client(m_service.port());
    QVERIFY(!client.logging());
    MessageCapture capture;
    client.serviceDetails(Qorm::AdminService);
    client.serviceDetailsList(Qorm::TranscodeService);
    client.getUserMountPoints();
    // Keeps the texts that begin with "service", so other debug output does not disturb the
    // comparison. The call to getUserMountPoints() must add nothing to that list.
    const QStringList labels = capture.debugs().filter(QRegularExpression("^service"));
    QCOMPARE(labels, QStringList({"serviceDetails: admin", "serviceDetailsList: transcode"}));
}

// Rows for reading one mount point against the seeded spaces, as oneself, as another user and as
// an administrator. An empty error means that the call has to succeed.
void TestAdminClient::mountPoint_data()
{
    QTest::addColumn<Call>("call");
    QTest::addColumn<QString>("user"); // the client's, with its password
    QTest::addColumn<QString>("name"); // of the mount point read
    QTest::addColumn<QString>("error"); // the start of the last error
    QTest::newRow("by name") << Call([](StandInClient &c) {
        return c.getUserMountPointByName(oddName).mediaSpaceName();
    }) << "ada" << oddName << "";
    QTest::newRow("by uuid") << Call([](StandInClient &c) { return c.getUserMountPoint(spaceUuid).mediaSpaceName(); })
                             << "ada"
                             << "News"
                             << "";
    QTest::newRow("as another user") << Call([](StandInClient &c) {
        return c.getUserMountPoint(spaceUuid, "grace", "hunter2").mediaSpaceName();
    }) << "ada"
                                     << "News"
                                     << "";
    // The URL is part of the error text, and the password in it must appear as ****** there while
    // the user name stays readable.
    QTest::newRow("as another user with a wrong password")
        << Call([](StandInClient &c) { return c.getUserMountPoint(spaceUuid, "grace", "wrong").mediaSpaceName(); })
        << "ada"
        << ""
        << "GET '/mountpoints/" + spaceText + "?user=grace&pass=******' failed.";
    // The uuid is random, so just the part of the message before it can be compared.
    QTest::newRow("unknown uuid") << Call([](StandInClient &c) {
        return c.getUserMountPoint(QUuid::createUuid()).mediaSpaceName();
    }) << "ada"
                                  << ""
                                  << "GET '/mountpoints/";
    QTest::newRow("admin by name") << Call([](StandInClient &c) {
        return c.getAdminMountPointByName("News").mediaSpaceName();
    }) << "ada"
                                   << "News"
                                   << "";
    // The same call succeeds for ada in the row above and fails for grace, so the outcome depends
    // on who the client logs in as. Nothing in this URL is secret, and it appears in full.
    QTest::newRow("admin by name, not an administrator")
        << Call([](StandInClient &c) { return c.getAdminMountPointByName("News").mediaSpaceName(); }) << "grace"
        << ""
        << "GET '/mountpoints?name=News&admin=true' failed.";
}

void TestAdminClient::mountPoint()
{
    QFETCH(Call, call);
    QFETCH(QString, user);
    QFETCH(QString, name);
    QFETCH(QString, error);
    // The user column is enough to pick the login, as ada and grace are the only users in the
    // rows. A row with a third user would get grace's password and needs a change here.
    StandInClient client(m_service.port(), user, user == QLatin1String("ada") ? "secret" : "hunter2");
    const QVariant read = call(client);
    QCOMPARE(read.toString(), name);
    // On success the text is not compared, and didError() below makes sure that there is none.
    QVERIFY2(error.isEmpty() || client.getError().startsWith(error), qPrintable(client.getError()));
    QCOMPARE(client.didError(), !error.isEmpty());
}

// Replies to a list request, for both encodings. The column dataStream sets what the client asks
// for, which need not be what the reply holds; the last row lets the two disagree.
void TestAdminClient::mountPointLists_data()
{
    QTest::addColumn<Reply>("reply");
    QTest::addColumn<bool>("dataStream"); // whether the client asks for one
    QTest::addColumn<QString>("read"); // the names read; "untouched" when the list stays as it was
    QTest::addColumn<int>("count");
    QTest::addColumn<bool>("error");
    // Five elements, of which three are objects. The number and the text are dropped, while the
    // empty object is kept as a mount point without a name, so count is 3 and the names read
    // "a,b,".
    const QVariantList three {QVariantMap {{"media_space_name", "a"}, {"space_type", "smb"}},
        QVariantMap {{"media_space_name", "b"}}, QVariantMap {}, 3, QStringLiteral("text")};
    QTest::newRow("three objects, fields missing, a number and a text dropped")
        << Reply::text(200, Util::qvariantToByteArray(three), qvariant) << true << "a,b," << 3 << false;
    QTest::newRow("the same as JSON") << Reply::json(JSON::VariantToJSON(three)) << false << "a,b," << 3 << false;
    // An empty list is a success and clears what the caller's list held, unlike the failures
    // below, which leave it alone. Both return 0, so the return value does not tell them apart.
    QTest::newRow("empty list") << Reply::json("[]") << false << "" << 0 << false;
    QTest::newRow("failed GET") << Reply::json("[]", 500) << false << "untouched" << 0 << true;
    // A single object is not taken as a list of one here, although getAllServers() and
    // serviceDetailsList() do accept that.
    QTest::newRow("no list") << Reply::json(R"({"media_space_name":"a"})") << false << "untouched" << 0 << true;
    // The client goes by what it asked for and does not try the other decoder, so JSON that is
    // valid in itself is an error.
    QTest::newRow("JSON where a data stream was asked for")
        << Reply::json(JSON::VariantToJSON(three)) << true << "untouched" << 0 << true;
}

// Runs one reply through all five ways of listing mount points, which must agree on the count. The
// wildcard in the route is what lets the same reply serve the query with a user and the path
// /mountpoints/all.
void TestAdminClient::mountPointLists()
{
    QFETCH(Reply, reply);
    QFETCH(bool, dataStream);
    QFETCH(QString, read);
    QFETCH(int, count);
    QFETCH(bool, error);
    m_service.server().route("GET", "/mountpoints*", reply);
    StandInClient client(m_service.port());
    client.setAllowQVariant(dataStream);
    // Starts the list with one entry named "kept". If a call fails, that entry must still be
    // there; if it succeeds, it must be gone and not stand in front of the new ones.
    const QList<Util::MountPoint> before {Util::MountPoint(QStringLiteral("kept"), Qorm::SMBCredentials())};
    QList<Util::MountPoint> list = before;
    QCOMPARE(client.getUserMountPoints(list), count);
    QCOMPARE(client.didError(), error);
    QCOMPARE(names(list), read == QLatin1String("untouched") ? names(before) : read);
    QList<Util::MountPoint> asUser = before;
    QCOMPARE(client.getUserMountPoints(asUser, "grace", "hunter2"), count);
    // Compared with the first list and not with the column, since that one has just been checked,
    // including the untouched case.
    QCOMPARE(names(asUser), names(list));
    QCOMPARE(client.getUserMountPoints().size(), count);
    QCOMPARE(client.getUserMountPoints("grace", "hunter2").size(), count);
    QCOMPARE(client.getAllMountPoints().size(), count);
}

// Reads the same stored spaces in both encodings and expects equal names, so neither decoder may
// lose or reorder entries.
void TestAdminClient::decodingFollowsTheAskedType()
{
    // The stand-in answers what was asked for: a data stream by default, JSON once switched off.
    StandInClient client(m_service.port());
    QCOMPARE(names(client.getUserMountPoints()), QStringLiteral("News,") + oddName);
    QCOMPARE(m_service.server().lastRequest().header("Accept"), qvariant);
    client.setAllowQVariant(false);
    QCOMPARE(names(client.getUserMountPoints()), QStringLiteral("News,") + oddName);
    QVERIFY(!m_service.server().lastRequest().hasHeader("Accept"));
    // Asked on behalf of grace, who may use News alone, so the login in the query decides what is
    // listed and not the client's own user ada.
    QCOMPARE(names(client.getUserMountPoints("grace", "hunter2")), QStringLiteral("News"));
    // A single mount point is read field by field, with the number, the kind of space and the
    // nested password, because the lists above are compared by name only.
    const Util::MountPoint mountPoint = client.getUserMountPoint(spaceUuid);
    QCOMPARE(mountPoint.mediaSpaceID(), 7);
    QCOMPARE(mountPoint.spaceType(), Qorm::SpaceTypeSmb);
    QCOMPARE(mountPoint.credentials().smb.password, QStringLiteral("smb-secret"));
}

// Replies that lead through different paths: two refusals with and without JSON, a normal answer,
// and a connection that closes in the middle. Each path may log or build an error from the URL
// that holds the password.
void TestAdminClient::passwordsOfMountPointsAreMasked_data()
{
    QTest::addColumn<Reply>("reply");
    QTest::newRow("refused") << Reply::json(R"({"details":"no"})", 401);
    QTest::newRow("not found") << Reply::text(404, "no such mount point");
    QTest::newRow("answered") << Reply::json("[]");
    QTest::newRow("cut short") << Reply::closeMidReply(R"([{"media_space_name":"a"}])");
}

// Passes another user's password through three methods with full logging on, then looks for it in
// the log and in every error text the client offers.
void TestAdminClient::passwordsOfMountPointsAreMasked()
{
    QFETCH(Reply, reply);
    m_service.server().route("GET", "/mountpoints*", reply);
    QLoggingCategory::setFilterRules(QStringLiteral("*.debug=true"));
    StandInClient client(m_service.port(), "ada", TestHttp::ownConnectionsPassword());
    client.enabledLogging(true);
    MessageCapture capture;
    QList<Util::MountPoint> list;
    client.getUserMountPoints(list, "grace", "hunter2");
    // Has to be gathered here, as the two calls below go through the same client and leave their
    // own error state.
    const QString error = client.getError() + client.getUserErrorMsg(true) + client.getErrorResponseDetails();
    client.getUserMountPoint(spaceUuid, "grace", "hunter2");
    client.getUserMountPointByName("News", "grace", "hunter2");
    // Reset ahead of the checks, because a failing check returns at once and would leave debug
    // output on for the tests that follow.
    QLoggingCategory::setFilterRules(QString());
    // Makes sure that something was logged; otherwise the search for the password would pass
    // without having looked at anything.
    QVERIFY(!capture.all().isEmpty());
    QVERIFY2(!capture.mentions(QStringLiteral("hunter2")), qPrintable(capture.all().join('\n')));
    QVERIFY2(!error.contains(QLatin1String("hunter2")), qPrintable(error));
    QVERIFY(!client.getError().contains(QLatin1String("hunter2")));
    // The service itself was asked with the password.
    QCOMPARE(m_service.server().lastRequest().queryItems().queryItemValue("pass"), QStringLiteral("hunter2"));
}

// Reads stored servers, then a single map in place of a list, then a failure. The first entry also
// shows that address() comes from the server's interfaces.
void TestAdminClient::servers()
{
    m_service.setServers({QVariantMap {{"serverName", "nas1"},
                              {"interfaces", QVariantList {QVariantMap {{"address", "10.0.0.5"}, {"mask", 24}}}}},
        QVariantMap {{"serverName", "nas2"}}, 5});
    StandInClient client(m_service.port());
    QList<Util::ServerInfo> servers = client.getAllServers();
    QCOMPARE(servers.size(), 2); // the number names no server
    QCOMPARE(servers.at(0).serverName(), QStringLiteral("nas1"));
    QCOMPARE(servers.at(0).address(), QHostAddress(QStringLiteral("10.0.0.5")));
    // A bare map is accepted as one server. It is sent as a data stream because the client keeps
    // its default of asking for one, and a reply in another encoding would not be decoded.
    m_service.server().route("GET", "/mountpoints/servers",
        Reply::text(200, Util::qvariantToByteArray(QVariantMap {{"serverName", "one"}}), qvariant));
    servers = client.getAllServers();
    QCOMPARE(servers.size(), 1);
    QCOMPARE(servers.at(0).serverName(), QStringLiteral("one"));
    m_service.server().route("GET", "/mountpoints/servers", Reply::json("[]", 503));
    // An empty list could also mean that there are no servers, so the error is checked with it.
    QVERIFY(client.getAllServers().isEmpty());
    QVERIFY(client.didError());
}

// Shapes in which details for a service may be stored. The count of warnings goes with the dropped
// entries: in the last row the empty map and the 7 give one each, and the valid entry between them
// is kept.
void TestAdminClient::serviceDetailsLists_data()
{
    QTest::addColumn<QVariant>("stored"); // for "ingest"
    QTest::addColumn<QString>("addresses");
    QTest::addColumn<int>("warnings");
    QTest::newRow("list") << QVariant(QVariantList {details("10.0.0.1", 1), details("10.0.0.2", 2)})
                          << "10.0.0.1,10.0.0.2" << 0;
    QTest::newRow("one object") << QVariant(details("10.0.0.3", 3)) << "10.0.0.3" << 0;
    QTest::newRow("empty object and number dropped")
        << QVariant(QVariantList {QVariantMap(), details("10.0.0.4", 4), 7}) << "10.0.0.4" << 2;
}

// Reads the details of one kind, then adds a second kind and reads all of them together. Dropped
// entries produce warnings but must not set the client's error.
void TestAdminClient::serviceDetailsLists()
{
    QFETCH(QVariant, stored);
    QFETCH(QString, addresses);
    QFETCH(int, warnings);
    m_service.setServiceDetails("ingest", stored);
    StandInClient client(m_service.port());
    // Has to exist before the call below, whose warnings are counted.
    MessageCapture capture;
    QCOMPARE(detailsAddresses(client.serviceDetailsList(Qorm::IngestService)), addresses);
    QCOMPARE(capture.warnings().count("ServiceDetails::fromJSON - invalid JSON"), warnings);
    QVERIFY(!client.didError());
    // The whole catalogue lists every kind's details.
    m_service.setServiceDetails("amqp", details("10.0.0.9", 5672));
    const QList<ServiceDetails> all = client.serviceDetails(true);
    // The amqp entry is expected first although it was stored last, so the order is not that of
    // storing.
    QCOMPARE(detailsAddresses(all), "10.0.0.9," + addresses);
    // The status is no member of ServiceDetails but is found under otherKeys; it is there because
    // the details were asked for with true.
    QCOMPARE(all.first().otherKeys.value("status").toString(), QStringLiteral("running"));
}

// Here exactly one object is wanted. A list is an error even when it holds a single valid entry,
// and an empty object gives invalid details without an error, so callers have to look at isValid()
// as well as didError().
void TestAdminClient::oneServiceDetails_data()
{
    QTest::addColumn<Reply>("reply");
    QTest::addColumn<QString>("address");
    QTest::addColumn<bool>("error");
    QTest::newRow("details") << Reply::json(JSON::VariantToJSON(details("10.0.0.1", 5672))) << "10.0.0.1" << false;
    QTest::newRow("empty object") << Reply::json("{}") << "" << false;
    QTest::newRow("a list") << Reply::json(JSON::VariantToJSON(QVariantList {details("10.0.0.1", 5672)})) << "" << true;
    QTest::newRow("not found") << Reply::json(R"({"details":"no"})", 404) << "" << true;
}

void TestAdminClient::oneServiceDetails()
{
    QFETCH(Reply, reply);
    QFETCH(QString, address);
    QFETCH(bool, error);
    m_service.server().route("GET", "/service-details/amqp", reply);
    StandInClient client(m_service.port());
    // Catches the messages that unusable replies cause; nothing in this test reads them.
    MessageCapture quiet;
    const ServiceDetails read = client.serviceDetails(Qorm::AmqpService);
    QCOMPARE(read.address.toString(), address);
    // Ties validity to the address: a row that expects no address also expects isValid() to be
    // false.
    QCOMPARE(read.isValid(), !address.isEmpty());
    QCOMPARE(client.didError(), error);
    if (read.isValid()) {
        QCOMPARE(read.username, QStringLiteral("svc"));
        QCOMPARE(read.password, QStringLiteral("svc-secret"));
    }
}

// The mount point sits under the key mount inside the service's details. Valid details without
// that key give an empty mount point, which is not an error.
void TestAdminClient::serviceMountPoints_data()
{
    QTest::addColumn<QVariant>("stored");
    QTest::addColumn<QString>("name");
    const QVariantMap mount {
        {"media_space_name", "proxies"}, {"space_type", "smb"}, {"space_structure_type", "unmanaged"}};
    QTest::newRow("with a mount") << QVariant(details("10.0.0.1", 445, {{"mount", mount}})) << "proxies";
    QTest::newRow("details without a mount") << QVariant(details("10.0.0.1", 445)) << "";
    QTest::newRow("none") << QVariant() << "";
}

void TestAdminClient::serviceMountPoints()
{
    QFETCH(QVariant, stored);
    QFETCH(QString, name);
    // The row "none" stores nothing, so the service has no details to give and the request itself
    // fails. This is the one row in which an error is expected.
    if (stored.isValid()) {
        m_service.setServiceDetails("proxy_smb", stored);
        m_service.setServiceDetails("files_smb", stored);
    }
    StandInClient client(m_service.port());
    QCOMPARE(client.proxyMountPoint().mediaSpaceName(), name);
    QCOMPARE(client.filesMountPoint().mediaSpaceName(), name);
    // Speaks for the last call, filesMountPoint().
    QCOMPARE(client.didError(), !stored.isValid());
}

// Asks a host passed as argument while the client is set to another one, and checks that the
// request carries the client's login and that the client's own settings survive the call.
void TestAdminClient::directHost()
{
    m_service.setServiceDetails("sso", details("10.0.0.8", 8443));
    // The client's own host refuses (nothing listens on 127.0.0.2); the one asked directly answers.
    StandInClient client(QHostAddress(QStringLiteral("127.0.0.2")), m_service.port(), "ada", "secret");
    // Both switches are turned on so that the checks at the end mean something: had the direct
    // request turned them off for its own use without putting them back, they would read false
    // there.
    client.setRetryEnabled(true);
    client.setUseGateway(true);
    const ServiceDetails read = client.serviceDetails(Qorm::SsoService, QHostAddress(QHostAddress::LocalHost));
    QCOMPARE(read.address, QHostAddress(QStringLiteral("10.0.0.8")));
    QVERIFY(!client.didError());
    // One plain path on the server asked directly shows that the request was not sent through the
    // gateway and was not repeated.
    QCOMPARE(TestAdmin::targets(m_service.server().requests()), QStringList {"GET /service-details/sso"});
    QCOMPARE(m_service.server().lastRequest().header("Authorization"), "Basic " + QByteArray("ada:secret").toBase64());
    // The client is back on its own host and switches afterwards.
    QCOMPARE(client.address(), QHostAddress(QStringLiteral("127.0.0.2")));
    QVERIFY(client.useGateway());
    QVERIFY(client.isRetryEnabled());
}

// Failures on the direct request: a status, a reply that never comes and one that breaks off. The
// column timedOut is true for the second alone, since a closed connection must not be reported as
// a time-out.
void TestAdminClient::directHostFailures_data()
{
    QTest::addColumn<Reply>("reply");
    QTest::addColumn<bool>("timedOut");
    QTest::newRow("503 is not retried") << Reply::json("{}", 503) << false;
    QTest::newRow("no answer within the client's time-out") << Reply::stall() << true;
    QTest::newRow("cut mid-reply") << Reply::closeMidReply(JSON::VariantToJSON(details("10.0.0.8", 1))) << false;
}

// Uses a client with retries on and expects a single request all the same. The wildcard route
// gives the chosen failure for whichever service is asked.
void TestAdminClient::directHostFailures()
{
    QFETCH(Reply, reply);
    QFETCH(bool, timedOut);
    m_service.server().route("GET", "/service-details/*", reply);
    StandInClient client(
        QHostAddress(QStringLiteral("127.0.0.2")), m_service.port(), "ada", TestHttp::ownConnectionsPassword());
    client.setRetryEnabled(true);
    // Replaces the waiting between retries with nothing, so a retry that should not happen shows
    // in the request count at once and does not slow the test.
    client.setSleeper([](int) {});
    client.setTimeout(1);
    const ServiceDetails read = client.serviceDetails(Qorm::SsoService, QHostAddress(QHostAddress::LocalHost));
    QVERIFY(!read.isValid());
    QVERIFY(client.didError());
    QCOMPARE(client.didTimeout(), timedOut);
    // The message names the path without the host that was asked.
    QVERIFY2(client.getError().startsWith("GET '/service-details/sso' failed."), qPrintable(client.getError()));
    QCOMPARE(m_service.server().requestCount(), 1);
}

// The direct request has to check the server's certificate like any other. The same client fails
// first and succeeds once it is told to ignore SSL errors, which shows that the certificate was
// the sole obstacle.
void TestAdminClient::directHostChecksCertificates()
{
    m_service.setServiceDetails("sso", details("10.0.0.8", 8443));
    // A user of its own: no connection that another test verified is at hand.
    m_service.addUser(3, "tls", "tls-pw");
    // Comes before the client is created and is undone at the end, after the inner block has
    // destroyed the client, so no client of this test lives across the switch back.
    distrustStandIn();
    {
        StandInClient client(QHostAddress(QStringLiteral("127.0.0.2")), m_service.port(), "tls", "tls-pw");
        const ServiceDetails read = client.serviceDetails(Qorm::SsoService, QHostAddress(QHostAddress::LocalHost));
        QVERIFY(!read.isValid());
        QVERIFY(client.didError());
        QCOMPARE(m_service.server().requestCount(), 0); // the password never left
        client.setIgnoreSSLErrors(true);
        QVERIFY(client.serviceDetails(Qorm::SsoService, QHostAddress(QHostAddress::LocalHost)).isValid());
    }
    trustStandIn();
}

// A secret is usable only with both parts, so the rows leave out one at a time.
void TestAdminClient::clusterSecret_data()
{
    QTest::addColumn<QString>("secret");
    QTest::addColumn<QUuid>("uuid");
    QTest::addColumn<bool>("valid");
    QTest::newRow("both") << "s3cr3t-value" << QUuid::createUuid() << true;
    QTest::newRow("no secret") << "" << QUuid::createUuid() << false;
    QTest::newRow("null uuid") << "s3cr3t-value" << QUuid() << false;
}

// Reads the secret with full logging on and checks the value and the log together.
void TestAdminClient::clusterSecret()
{
    QFETCH(QString, secret);
    QFETCH(QUuid, uuid);
    QFETCH(bool, valid);
    m_service.setClusterSecret(uuid, secret);
    StandInClient client(m_service.port());
    client.enabledLogging(true);
    QLoggingCategory::setFilterRules(QStringLiteral("*.debug=true"));
    MessageCapture capture;
    const Cluster::ClusterSecret read = client.getClusterSecret();
    QLoggingCategory::setFilterRules(QString());
    QCOMPARE(read.isValid(), valid);
    // An incomplete secret is dropped as a whole: in the row with the null uuid the service does
    // send s3cr3t-value, yet the client must hand out an empty text. In the same way the uuid is
    // null when the secret is missing.
    QCOMPARE(read.secret(), valid ? secret : QString());
    QCOMPARE(read.uuid(), valid ? uuid : QUuid());
    // Incomplete data is no failed request, so isValid() is the only sign of it.
    QVERIFY(!client.didError());
    // Searches for the beginning of the secret, so a log that shows a shortened form is caught
    // too.
    QVERIFY2(!capture.mentions(QStringLiteral("s3cr3t")), qPrintable(capture.all().join('\n')));
}

// The numbers select a branch in transportFaults() and have no meaning beyond this pair of
// functions.
void TestAdminClient::transportFaults_data()
{
    QTest::addColumn<int>("fault");
    QTest::newRow("refused") << 0;
    QTest::newRow("cut mid-reply") << 1;
    QTest::newRow("wrong password") << 2;
    QTest::newRow("slow beyond the time-out") << 3;
}

// Four ways for a request to fail below the level of its content, with the same demands on each:
// the count is 0, the caller's list is untouched and an error is set.
void TestAdminClient::transportFaults()
{
    QFETCH(int, fault);
    // Fault 2 needs no help from the service: the wrong password alone leads to the 401 checked
    // below.
    StandInClient client(m_service.port(), "ada", fault == 2 ? "wrong" : "secret");
    client.setTimeout(1);
    if (fault == 0)
        QVERIFY(m_service.setRefusing(true));
    if (fault == 1)
        m_service.cutNextReplies(1);
    // The delay is set well beyond the client's time-out of 1, so the client has to give up before
    // the answer comes. Raising the time-out above without raising the delay would make this row
    // succeed.
    if (fault == 3)
        m_service.setDelay(3000);
    QList<Util::MountPoint> list {Util::MountPoint(QStringLiteral("kept"), Qorm::SMBCredentials())};
    QCOMPARE(client.getUserMountPoints(list), 0);
    QCOMPARE(names(list), QStringLiteral("kept"));
    QVERIFY(client.didError());
    // Of the four faults just the slow answer may count as a time-out; a refused or broken
    // connection is an error of another kind.
    QCOMPARE(client.didTimeout(), fault == 3);
    if (fault == 2)
        QCOMPARE(client.getHttpStatusCode(), 401);
    m_service.setRefusing(false);
}

// Runs with a core application, which gives the network code its event loop without needing a
// display.
QTEST_GUILESS_MAIN(TestAdminClient)
#include "tst_adminclient.moc"
