/*
 * Drives the admin client against the service that the fixture holds and checks both ends: what
 * goes over the wire and what the client makes of the answer. One table pins the method, target
 * and body of the requests, while the other tests use the service's own behaviour, seeded with
 * three channels, or put a fixed answer on a path with route(). Tests that need debug output
 * switch on the process-wide logging rules, create a MessageCapture before the calls they watch,
 * and reset the rules before the first check, because a failing check leaves the function at once.
 * A slot ending in _data fills the columns that the slot of the same name fetches by name and
 * type.
 */
#include "AdminTestClient.h"
#include "AdminTestFixture.h"
#include "MessageCapture.h"
#include "TestAdminService.h"

#include "util/json/JSON.h"
#include "util/uuid/Uuid.h"

#include <QLoggingCategory>
#include <QtTest>

using TestAdmin::Call;
using TestAdmin::StandInClient;
using TestHttp::Reply;

namespace {

// Two servers, so that a filter by server can be told from no filter: seed() gives channels 1 and
// 2 to serverA and channel 3 to serverB.
const QUuid serverA(QStringLiteral("{5b0c7a2e-0d55-4d35-9a43-2f4f1f0c1a01}"));
const QUuid serverB(QStringLiteral("{5b0c7a2e-0d55-4d35-9a43-2f4f1f0c1a02}"));
// Must stay equal to the text in the "token by id" row, which spells the same uuid without braces.
const QUuid tokenUuid(QStringLiteral("{9d1a6f1e-3c2b-4a55-8e0d-7b6a5c4d3e21}"));

// Builds one proxy format in the shape the service sends it. The same map serves as stored data in
// proxyFormats() and, turned into JSON, as a fixed reply body; quality, size and codec are
// constant because no test here reads them.
QVariantMap proxyFormat(const QString &key, const QString &name, const QString &type)
{
    return {{"key", key}, {"name", name}, {"type", type}, {"quality", "high"}, {"size", "full"}, {"codec", "h264"}};
}

} // namespace

// The admin client's token, ingest-channel, feature, password-check and proxy-configuration
// requests against the admin stand-in.
class TestAdminChannels : public AdminTestFixture
{
    Q_OBJECT

protected:
    // The channel numbers and owners set here are what channelUsers() and proxySwitch() count on.
    // Adding a channel changes the expected lists, and adding number 8 or 9 would break the checks
    // that use them as unknown channels.
    void seed() override
    {
        m_service.addChannel(1, serverA);
        // The third argument takes channel 2 out of the free ones: channelUsers() expects {1, 3}
        // as free overall and {1} for serverA.
        m_service.addChannel(2, serverA, true);
        m_service.addChannel(3, serverB);
    }

private slots:
    void requests_data();
    void requests();
    void tokens();
    void tokenReplies_data();
    void tokenReplies();
    void secretsStayOutOfTheLog();
    void channelLists_data();
    void channelLists();
    void channelUsers();
    void channelUsage();
    void standAloneMode_data();
    void standAloneMode();
    void passwordChecks_data();
    void passwordChecks();
    void extendedPasswordCheckOfAnEmptyReply();
    void proxyFormats();
    void proxyFormatReplies_data();
    void proxyFormatReplies();
    void proxyForFrames_data();
    void proxyForFrames();
    void proxySwitch();
    void debugLines();
};

// Each row holds a call, the one "METHOD target" it must lead to and the exact body, empty for a
// GET. The calls return some value because Call wants a result; requests() looks at the traffic
// and not at that value.
void TestAdminChannels::requests_data()
{
    QTest::addColumn<Call>("call");
    QTest::addColumn<QString>("sent");
    QTest::addColumn<QByteArray>("body");
    QTest::newRow("token") << Call([](StandInClient &c) { return c.userToken().isValid(); }) << "GET /tokens"
                           << QByteArray();
    QTest::newRow("token by id") << Call([](StandInClient &c) { return c.userDetailsFromToken(tokenUuid).isValid(); })
                                 << "GET /tokens/9d1a6f1e-3c2b-4a55-8e0d-7b6a5c4d3e21" << QByteArray();
    QTest::newRow("channels") << Call([](StandInClient &c) { return c.ingestChannels().size(); }) << "GET /channels"
                              << QByteArray();
    // A null server uuid means any server, so the query carries free=true and no server parameter
    // at all.
    QTest::newRow("free channels") << Call([](StandInClient &c) { return c.freeIngestChannels(QUuid()).size(); })
                                   << "GET /channels?free=true" << QByteArray();
    QTest::newRow("free channels of a server")
        << Call([](StandInClient &c) { return c.freeIngestChannels(serverA).size(); })
        << "GET /channels?free=true&server=5b0c7a2e-0d55-4d35-9a43-2f4f1f0c1a01" << QByteArray();
    // The user name travels as a bare JSON string in the body, not in the URL. That is why a&b=c d
    // arrives unchanged, without percent encoding, and merely gains quotes.
    QTest::newRow("enable a user") << Call([](StandInClient &c) { return c.enableIngestChannelForUser(3, "a&b=c d"); })
                                   << "PUT /channels/3/users/enable" << QByteArray(R"("a&b=c d")");
    QTest::newRow("disable a user") << Call([](StandInClient &c) { return c.disableIngestChannelForUser(1, "grace"); })
                                    << "PUT /channels/1/users/disable" << QByteArray(R"("grace")");
    QTest::newRow("features") << Call([](StandInClient &c) { return c.optionalFeatures().size(); }) << "GET /features"
                              << QByteArray();
    QTest::newRow("stand-alone mode") << Call([](StandInClient &c) { return c.inStandAloneMode(); }) << "GET /features"
                                      << QByteArray();
    QTest::newRow("password check") << Call([](StandInClient &c) { return c.checkPassword("grace", "hunter2").second; })
                                    << "POST /check_password" << QByteArray(R"(["grace","hunter2"])");
    // The password x"y holds a quote, which has to come out as \" inside the JSON array. Pasting
    // the text together without escaping would end the string early.
    QTest::newRow("extended password check")
        << Call([](StandInClient &c) { return int(c.checkPasswordExtended("grace", "x\"y").second.result); })
        << "POST /check_password_extended" << QByteArray(R"(["grace","x\"y"])");
    // Channel numbers become text keys, since JSON objects have no others, and the null QString of
    // channel 2 is sent as "" instead of null or a missing key. The comparison is byte for byte,
    // so the order channels, role, server counts too.
    QTest::newRow("channel usage") << Call([](StandInClient &c) {
        Admin::ServerChannelUse use;
        use.server = serverA;
        use.channels = {{1, "grace"}, {2, QString()}};
        use.role = "ingest";
        return c.updateChannelUsage(use);
    }) << "POST /channels"
                                   << QByteArray(R"({"channels":{"1":"grace","2":""},"role":"ingest",)"
                                                 R"("server":"5b0c7a2e-0d55-4d35-9a43-2f4f1f0c1a01"})");
    QTest::newRow("proxy formats") << Call(
        [](StandInClient &c) { return c.getProxyConfigurations(Media::ProxyTypeEditing).size(); })
                                   << "GET /proxies/configuration?type=editing" << QByteArray();
    // A type without a name still sends the parameter, with nothing after the equals sign. The
    // request is not dropped and does not fall back to asking without a type.
    QTest::newRow("proxy formats of no use")
        << Call([](StandInClient &c) { return c.getProxyConfigurations(Media::ProxyTypeNone).size(); })
        << "GET /proxies/configuration?type=" << QByteArray();
    QTest::newRow("clean-up configuration")
        << Call([](StandInClient &c) { return c.getProxyManagementConfig().enabled; })
        << "GET /proxies/configuration/management" << QByteArray();
    // The rate of 25/1 is sent as the plain number 25, not as a fraction.
    QTest::newRow("format for a frame") << Call([](StandInClient &c) {
        return c.getProxyConfiguration(Media::FrameSize(1920, 1080), Media::FrameRate(25, 1, false)).name();
    }) << "GET /proxies/configuration?width=1920&height=1080&framerate=25"
                                        << QByteArray();
    // A default FrameRate leaves the framerate parameter out altogether, where a rate of 0 in the
    // query would be a different question to the service.
    QTest::newRow("format for a frame of no rate") << Call(
        [](StandInClient &c) { return c.getProxyConfiguration(Media::FrameSize(720, 576), Media::FrameRate()).name(); })
                                                   << "GET /proxies/configuration?width=720&height=576" << QByteArray();
    QTest::newRow("channel proxy") << Call([](StandInClient &c) { return c.isProxyEnabledForChannel(3); })
                                   << "GET /proxies/configuration?channel=3" << QByteArray();
    // The channel goes in the query and the new state is the whole body, a bare JSON true or
    // false. Both states have a row, on different channels, so a fixed value or number in the
    // client would show.
    QTest::newRow("switch channel proxy on")
        << Call([](StandInClient &c) { return c.setEnableProxyForChannel(3, true); })
        << "PUT /proxies/configuration?channel=3" << QByteArray("true");
    QTest::newRow("switch channel proxy off")
        << Call([](StandInClient &c) { return c.setEnableProxyForChannel(1, false); })
        << "PUT /proxies/configuration?channel=1" << QByteArray("false");
}

// Comparing the whole list of targets catches a second or missing request as well as a wrong one.
// Only after that check is the first request looked at; value(0) would give a default request on
// an empty list instead of failing an assertion.
void TestAdminChannels::requests()
{
    QFETCH(Call, call);
    QFETCH(QString, sent);
    QFETCH(QByteArray, body);
    const QList<TestHttp::Request> requests = sentBy(call);
    QCOMPARE(TestAdmin::targets(requests), QStringList {sent});
    const TestHttp::Request request = requests.value(0);
    QCOMPARE(request.body, body);
    // The content type is checked just for requests with a body, as it says nothing about a GET.
    if (!body.isEmpty())
        QCOMPARE(request.header("Content-Type"), QByteArray("application/json"));
}

// Follows a token through its life: one client logs in as grace and gets it, a second client with
// other credentials turns it back into the same details, and then an unknown and a null token are
// tried.
void TestAdminChannels::tokens()
{
    StandInClient client(m_service.port(), "grace", "hunter2");
    const Qorm::AdminLoginToken token = client.userToken();
    QVERIFY(token.isValid());
    QCOMPARE(token.user, QStringLiteral("grace"));
    QCOMPARE(token.password, QStringLiteral("hunter2"));
    StandInClient other(m_service.port());
    QCOMPARE(other.userDetailsFromToken(token.token), token);
    QVERIFY(!other.didError());
    // A random uuid is well formed but unknown to the service, so the refusal has to come from
    // there, as a 404.
    QVERIFY(!other.userDetailsFromToken(QUuid::createUuid()).isValid());
    QCOMPARE(other.getHttpStatusCode(), 404);

    MessageCapture capture;
    // Forgets the earlier requests, so that a count of 0 below shows that the null uuid was turned
    // down inside the client before anything was sent.
    m_service.server().clearRequests();
    QVERIFY(!other.userDetailsFromToken(QUuid()).isValid());
    QCOMPARE(other.getError(), QStringLiteral("invalid token id"));
    QCOMPARE(capture.warnings(), QStringList {"invalid token id"});
    QCOMPARE(m_service.server().requestCount(), 0);
}

// Replies to GET /tokens that give no usable token. The error column separates two kinds: an
// object lacking a field leaves the client without an error, while a wrong JSON type, text that
// does not parse or a 403 sets one.
void TestAdminChannels::tokenReplies_data()
{
    QTest::addColumn<Reply>("reply");
    QTest::addColumn<bool>("error");
    QTest::newRow("no token") << Reply::json(R"({"user":"grace","pass":"hunter2"})") << false;
    QTest::newRow("no password") << Reply::json(R"({"user":"grace","token":"9d1a6f1e-3c2b-4a55-8e0d-7b6a5c4d3e21"})")
                                 << false;
    // A token that does not read whole is quietly none; a reply that is no object is invalid.
    QTest::newRow("a list") << Reply::json(R"([{"user":"grace"}])") << true;
    QTest::newRow("no JSON") << Reply::json("tok") << true;
    QTest::newRow("refused") << Reply::json("{}", 403) << true;
}

void TestAdminChannels::tokenReplies()
{
    QFETCH(Reply, reply);
    QFETCH(bool, error);
    // The fixed reply takes the place of the service's own answer on this path, so the client's
    // credentials do not matter here.
    m_service.server().route("GET", "/tokens", reply);
    StandInClient client(m_service.port());
    QCOMPARE(client.userToken(), Qorm::AdminLoginToken());
    QCOMPARE(client.didError(), error);
}

// Runs the calls that carry a password or a token with full logging on, then searches the captured
// messages for the secrets. A new request that carries a secret belongs in this sequence, before
// the rules are reset.
void TestAdminChannels::secretsStayOutOfTheLog()
{
    QLoggingCategory::setFilterRules(QStringLiteral("*.debug=true"));
    StandInClient client(m_service.port(), "grace", "hunter2");
    client.enabledLogging(true);
    MessageCapture capture;
    const Qorm::AdminLoginToken token = client.userToken();
    // Prints the token on purpose, so that its debug operator is held to the same rule as the
    // client's own messages.
    qDebug() << token;
    client.userDetailsFromToken(token.token);
    client.checkPassword("grace", "hunter2");
    client.checkPasswordExtended("ada", "secret");
    // The failing reply repeats the password in its body. This covers the error path, where a
    // client that logs the reply text would give the password away although its own request was
    // masked.
    m_service.server().route("POST", "/check_password", Reply::json(R"({"password":"hunter2"})", 500));
    client.checkPassword("grace", "hunter2");
    QLoggingCategory::setFilterRules(QString());
    QVERIFY(token.isValid());
    const QString all = capture.all().join('\n');
    // Without this check the three searches below would also pass when nothing at all was logged.
    QVERIFY(!capture.all().isEmpty());
    QVERIFY2(!capture.mentions(QStringLiteral("hunter2")), qPrintable(all));
    QVERIFY2(!capture.mentions(QStringLiteral("secret")), qPrintable(all));
    QVERIFY2(!capture.mentions(uuidToStrippedString(token.token)), qPrintable(all));
}

// Replies read as channel numbers, with the list expected and whether the client reports an error.
// Bad elements and bad replies are treated differently: the former are converted, the latter give
// an empty list and an error.
void TestAdminChannels::channelLists_data()
{
    QTest::addColumn<Reply>("reply");
    QTest::addColumn<QList<int>>("ids");
    QTest::addColumn<bool>("error");
    QTest::newRow("numbers") << Reply::json("[4,7]") << QList<int> {4, 7} << false;
    // An element that is no number becomes 0 and keeps its place, so three elements stay three:
    // [4,"x",9] gives 4, 0, 9.
    QTest::newRow("a text that is no number") << Reply::json(R"([4,"x",9])") << QList<int> {4, 0, 9} << false;
    QTest::newRow("numbers as text") << Reply::json(R"(["12","3"])") << QList<int> {12, 3} << false;
    QTest::newRow("empty") << Reply::json("[]") << QList<int>() << false;
    QTest::newRow("no list") << Reply::json(R"({"a":1})") << QList<int>() << true;
    // The body would read as a valid list, so an empty result shows that the status 500 decides
    // and the body is not used.
    QTest::newRow("failed") << Reply::json("[1]", 500) << QList<int>() << true;
}

void TestAdminChannels::channelLists()
{
    QFETCH(Reply, reply);
    QFETCH(QList<int>, ids);
    QFETCH(bool, error);
    m_service.server().route("GET", "/channels", reply);
    StandInClient client(m_service.port());
    QCOMPARE(client.ingestChannels(), ids);
    QCOMPARE(client.didError(), error);
    // The route is set for the path alone and also answers this request with its query, so both
    // methods are held to the same reading of a reply.
    QCOMPARE(client.freeIngestChannels(serverA), ids);
}

// Works on the seeded channels without fixed replies. It checks the lists first and then that
// enabling and disabling a user changes the service's own record, read directly through
// channelUsers() and not through the client.
void TestAdminChannels::channelUsers()
{
    StandInClient client(m_service.port());
    QCOMPARE(client.ingestChannels(), (QList<int> {1, 2, 3}));
    QCOMPARE(client.freeIngestChannels(QUuid()), (QList<int> {1, 3}));
    QCOMPARE(client.freeIngestChannels(serverA), QList<int> {1});
    QVERIFY(client.enableIngestChannelForUser(1, "grace"));
    // A second user is added beside the first, so enabling must not replace the users already
    // there; the disable below then has to remove grace and leave ada.
    QVERIFY(client.enableIngestChannelForUser(1, "ada"));
    QCOMPARE(m_service.channelUsers(1), (QStringList {"grace", "ada"}));
    QVERIFY(client.disableIngestChannelForUser(1, "grace"));
    QCOMPARE(m_service.channelUsers(1), QStringList {"ada"});
    QVERIFY(!client.enableIngestChannelForUser(9, "grace"));
    QCOMPARE(client.getHttpStatusCode(), 404);
}

// Sends a usage record, reads the stored JSON back into a second record and compares the two. That
// covers writing and reading together; the exact bytes are pinned by the "channel usage" row.
void TestAdminChannels::channelUsage()
{
    StandInClient client(m_service.port());
    Admin::ServerChannelUse use;
    use.server = serverB;
    use.channels = {{3, "grace"}};
    use.role = "playout";
    QVERIFY(client.updateChannelUsage(use));
    Admin::ServerChannelUse stored;
    QVERIFY(stored.fromJSON(m_service.channelUse()));
    QCOMPARE(stored, use);
    m_service.setRefusing(true);
    // The same record that was accepted a moment ago now gets no answer, so the false result can
    // come only from the refused connection.
    QVERIFY(!client.updateChannelUsage(use));
    QVERIFY(client.didError());
    m_service.setRefusing(false);
}

// The mode counts as on when the feature list holds exactly "standalone". Rows with a capital
// letter and with an underscore make sure that near matches do not switch it on.
void TestAdminChannels::standAloneMode_data()
{
    QTest::addColumn<QStringList>("features");
    QTest::addColumn<bool>("refused");
    QTest::addColumn<bool>("standAlone");
    QTest::newRow("on") << QStringList {"archive", "standalone"} << false << true;
    QTest::newRow("capitalised") << QStringList {"Standalone"} << false << false;
    QTest::newRow("other features") << QStringList {"stand_alone", "archive"} << false << false;
    QTest::newRow("none") << QStringList() << false << false;
    // The service has the feature but cannot be reached. The client has to answer false here, with
    // the error set, since a false alone looks the same as a missing feature.
    QTest::newRow("no answer") << QStringList {"standalone"} << true << false;
}

void TestAdminChannels::standAloneMode()
{
    QFETCH(QStringList, features);
    QFETCH(bool, refused);
    QFETCH(bool, standAlone);
    m_service.setFeatures(features);
    m_service.setRefusing(refused);
    StandInClient client(m_service.port());
    QCOMPARE(client.optionalFeatures(), refused ? QStringList() : features);
    QCOMPARE(client.inStandAloneMode(), standAlone);
    // Two calls were made above, so two requests must have arrived; had the second been answered
    // from memory there would be one. A refused connection never becomes a request, which gives 0.
    QCOMPARE(client.didError(), refused);
    // Nothing is kept between calls.
    QCOMPARE(m_service.server().requestCount(), refused ? 0 : 2);
    m_service.setRefusing(false);
}

// Rows for both password checks at once: verdict belongs to the plain check, result to the
// extended one, as the int of its enum value. The flag succeeded says that an answer came, not
// that the password was right.
void TestAdminChannels::passwordChecks_data()
{
    QTest::addColumn<QString>("user");
    QTest::addColumn<QString>("password");
    QTest::addColumn<Reply>("reply"); // in place of the stand-in's own, when failed
    QTest::addColumn<bool>("succeeded");
    QTest::addColumn<bool>("verdict");
    QTest::addColumn<int>("result");
    QTest::newRow("right") << "grace"
                           << "hunter2" << Reply() << true << true << int(Qorm::UserLoginResult::Success);
    QTest::newRow("wrong") << "grace"
                           << "guess" << Reply() << true << false << int(Qorm::UserLoginResult::BadPassword);
    QTest::newRow("unknown user") << "nobody"
                                  << "x" << Reply() << true << false << int(Qorm::UserLoginResult::UnknownQormUser);
    // The body says true but the status is 500, so the verdict has to stay false: a failed request
    // must never pass as a correct password.
    QTest::newRow("failed") << "grace"
                            << "hunter2" << Reply::json("true", 500) << false << false << 0;
}

void TestAdminChannels::passwordChecks()
{
    QFETCH(QString, user);
    QFETCH(QString, password);
    QFETCH(Reply, reply);
    QFETCH(bool, succeeded);
    QFETCH(bool, verdict);
    QFETCH(int, result);
    // Only the failed row overrides the service; for the others the reply column holds an unused
    // default and the service judges the password itself.
    if (!succeeded) {
        m_service.server().route("POST", "/check_password", reply);
        m_service.server().route("POST", "/check_password_extended", reply);
    }
    StandInClient client(m_service.port());
    // The first of the pair tells whether the check was carried out, the second gives the verdict.
    // A wrong password is thus (true, false) and a failed request (false, false).
    QCOMPARE(client.checkPassword(user, password), qMakePair(succeeded, verdict));
    QCOMPARE(client.didError(), !succeeded);
    const QPair<bool, Qorm::UserLoginResult> extended = client.checkPasswordExtended(user, password);
    QCOMPARE(extended.first, succeeded);
    QCOMPARE(int(extended.second.result), result);
}

void TestAdminChannels::extendedPasswordCheckOfAnEmptyReply()
{
    // An empty body is no JSON value, so there is nothing to read a result from. The client
    // reports this as its own error text, although the service sent no failure.
    m_service.server().route("POST", "/check_password_extended", Reply::json(""));
    StandInClient client(m_service.port());
    // No result came back: the check is not taken for done.
    const QPair<bool, Qorm::UserLoginResult> extended = client.checkPasswordExtended("grace", "hunter2");
    QVERIFY(!extended.first);
    QCOMPARE(extended.second, Qorm::UserLoginResult());
    QCOMPARE(client.getError(), QString("Invalid reply"));
}

// Filters by type, changes one format through the client and reads it back, then reads the
// clean-up settings. Two of the three formats are of the streaming type and come back in stored
// order.
void TestAdminChannels::proxyFormats()
{
    m_service.setProxyFormats({proxyFormat("hd-edit", "HD editing", "editing"),
        proxyFormat("sd-stream", "SD streaming", "streaming"), proxyFormat("hd-stream", "HD streaming", "streaming")});
    StandInClient client(m_service.port());
    const QList<Qorm::ProxyData> streaming = client.getProxyConfigurations(Media::ProxyTypeStreaming);
    QCOMPARE(streaming.size(), 2);
    QCOMPARE(streaming.at(0).key(), QStringLiteral("sd-stream"));
    QCOMPARE(streaming.at(1).name(), QStringLiteral("HD streaming"));
    Qorm::ProxyData changed = streaming.at(0);
    changed.setName(QStringLiteral("SD web"));
    // The change keeps the key sd-stream and alters just the name. Reading the list again shows
    // that the service replaced the existing entry at its place.
    QVERIFY(client.setProxyConfiguration(changed));
    QCOMPARE(client.getProxyConfigurations(Media::ProxyTypeStreaming).at(0).name(), QStringLiteral("SD web"));
    QCOMPARE(client.getProxyConfigurations(Media::ProxyTypeEditing).size(), 1);
    // ProxyTypeAll does not act as a wildcard here: with three formats stored the answer is still
    // empty.
    QVERIFY(client.getProxyConfigurations(Media::ProxyTypeAll).isEmpty());

    // The service's underscore keys have to land in the matching members. Both flags are true and
    // the age is 30, values that a reader ignoring the reply would be unlikely to give.
    m_service.setProxyManagement({{"enabled", true}, {"delete_offline", true}, {"maximum_age_in_days", 30}});
    const ProxyManagementConfig cleanUp = client.getProxyManagementConfig();
    QVERIFY(cleanUp.enabled);
    QVERIFY(cleanUp.deleteOffline);
    QCOMPARE(cleanUp.maximumAgeInDays, 30);
}

// Shows how forgiving the reader is: a single object counts as a list of one, and foreign elements
// within a list are skipped without an error. A null, text that does not parse and a failed status
// are errors.
void TestAdminChannels::proxyFormatReplies_data()
{
    QTest::addColumn<Reply>("reply");
    QTest::addColumn<QStringList>("keys");
    QTest::addColumn<bool>("error");
    const QByteArray one = JSON::VariantToJSON(proxyFormat("a", "A", "editing"));
    QTest::newRow("one object") << Reply::json(one) << QStringList {"a"} << false;
    // Puts the object between hand-written brackets, which gives [{...},3,"x"]; the number and the
    // text vanish and key "a" remains.
    QTest::newRow("a list with a number and a text")
        << Reply::json("[" + one + R"(,3,"x"])") << QStringList {"a"} << false;
    QTest::newRow("null") << Reply::json("null") << QStringList() << true;
    QTest::newRow("no JSON") << Reply::json("<html>") << QStringList() << true;
    QTest::newRow("failed") << Reply::json("[" + one + "]", 503) << QStringList() << true;
}

void TestAdminChannels::proxyFormatReplies()
{
    QFETCH(Reply, reply);
    QFETCH(QStringList, keys);
    QFETCH(bool, error);
    m_service.server().route("GET", "/proxies/configuration", reply);
    StandInClient client(m_service.port());
    QStringList read;
    // Collecting the keys turns the formats into a QStringList, so the comparison covers count and
    // order as well as content.
    for (const Qorm::ProxyData &format : client.getProxyConfigurations(Media::ProxyTypeEditing))
        read.append(format.key());
    QCOMPARE(read, keys);
    QCOMPARE(client.didError(), error);
}

// The error column holds the start of the expected message, and an empty one means success. The
// message is cut after the path because the query with the frame's size and rate follows it.
void TestAdminChannels::proxyForFrames_data()
{
    QTest::addColumn<Reply>("reply");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("error");
    QTest::newRow("a format") << Reply::json(JSON::VariantToJSON(proxyFormat("hd", "HD", "editing"))) << "HD"
                              << QString();
    QTest::newRow("failed") << Reply::json("{}", 404) << QString() << "GET '/proxies/configuration";
}

// The reply is fixed, so the 1280 by 720 frame at 30000/1001 serves merely as a valid question;
// how a frame is written into the query is tested in requests().
void TestAdminChannels::proxyForFrames()
{
    QFETCH(Reply, reply);
    QFETCH(QString, name);
    QFETCH(QString, error);
    m_service.server().route("GET", "/proxies/configuration", reply);
    StandInClient client(m_service.port());
    const Qorm::ProxyData format
        = client.getProxyConfiguration(Media::FrameSize(1280, 720), Media::FrameRate(30000, 1001, true));
    QCOMPARE(format.name(), name);
    QVERIFY2(client.getError().startsWith(error), qPrintable(client.getError()));
    // Needed beside the check above, because every text starts with the empty string: on the
    // success row startsWith() would accept any error message.
    QCOMPARE(client.didError(), !error.isEmpty());
}

// Switches the proxy of channel 3 on and off and asks after each step. The look at
// m_service.channelProxy() in between shows that the service itself changed, so the client cannot
// pass by remembering what it was told.
void TestAdminChannels::proxySwitch()
{
    StandInClient client(m_service.port());
    QVERIFY(!client.isProxyEnabledForChannel(3));
    // A proxy that is off also gives false, so didError() is what tells this answer from a failed
    // request.
    QVERIFY(!client.didError());
    QVERIFY(client.setEnableProxyForChannel(3, true));
    QVERIFY(m_service.channelProxy(3));
    QVERIFY(client.isProxyEnabledForChannel(3));
    QVERIFY(client.setEnableProxyForChannel(3, false));
    QVERIFY(!client.isProxyEnabledForChannel(3));
    // A channel the service does not know: false as well, but a failure.
    QVERIFY(!client.isProxyEnabledForChannel(8));
    QVERIFY(client.didError());
    QVERIFY(!client.setEnableProxyForChannel(8, true));
}

// Calls each method that announces itself and expects its debug text word for word. The results
// are ignored, as the texts are the subject here.
void TestAdminChannels::debugLines()
{
    QLoggingCategory::setFilterRules(QStringLiteral("*.debug=true"));
    StandInClient client(m_service.port());
    MessageCapture capture;
    Admin::ServerChannelUse use;
    use.server = serverA;
    use.channels = {{1, "grace"}};
    use.role = "ingest";
    client.updateChannelUsage(use);
    // Unlike most of the other expected texts, the one for this call has the method name alone,
    // without the argument.
    client.getProxyConfigurations(Media::ProxyTypeAll);
    client.getProxyManagementConfig();
    Qorm::ProxyData format;
    format.setName("HD web");
    client.setProxyConfiguration(format);
    client.isProxyEnabledForChannel(2);
    client.setEnableProxyForChannel(2, true);
    QLoggingCategory::setFilterRules(QString());
    const QStringList lines = capture.texts(QtDebugMsg);
    // contains() on a string list compares whole entries, so the double spaces before the channel
    // number and QDebug's way of printing a map are part of what is expected. On failure the
    // message lists everything that was captured.
    for (const QString &line :
        {QStringLiteral("updateChannelUsage: QMap((1, \"grace\"))"), QStringLiteral("getProxyConfigurations"),
            QStringLiteral("getProxyManagementConfig"), QStringLiteral("setProxyConfiguration: HD web"),
            QStringLiteral("isProxyEnabledForChannel  2"), QStringLiteral("setEnableProxyForChannel:  2")})
        QVERIFY2(lines.contains(line), qPrintable(line + "\nin\n" + lines.join('\n')));
}

// Supplies main() with an application object, which the network code needs for its events. The
// include after it is required because the class with Q_OBJECT is defined in a source file and not
// in a header.
QTEST_MAIN(TestAdminChannels)
#include "tst_adminchannels.moc"
