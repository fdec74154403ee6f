#include "AdminTestClient.h"
#include "AdminTestFixture.h"
#include "MessageCapture.h"
#include "TestAdminService.h"

#include "util/json/JSON.h"

#include <QLoggingCategory>
#include <QtTest>

using TestAdmin::Call;
using TestAdmin::StandInClient;
using TestHttp::Reply;

namespace {

const QUuid serverA(QStringLiteral("{7e2d3c4b-5a69-4c1e-8f2a-0c4f8e7a6d31}"));

QVariantMap source(const QString &name, const QString &type, bool enabled)
{
    return {{"name", name}, {"type", type}, {"enabled", enabled}};
}

QVariantMap codec(const QString &codec, const QString &container, bool enabled)
{
    return {{"codec", codec}, {"container", container}, {"enabled", enabled}};
}

} // namespace

// The admin client's channel administration against the admin stand-in.
class TestAdminChannelAdministration : public AdminTestFixture
{
    Q_OBJECT

protected:
    void seed() override
    {
        m_service.addChannel(4, serverA);
        m_service.addChannel(5, serverA);
        m_service.addChannel(6, QUuid::createUuid());
        m_service.setChannelParts(4, {source("SDI 1", "sdi", true), source("NDI", "ndi", false)},
            {codec("dnxhd", "mxf", true), codec("h264", "mp4", false)});
    }

private slots:
    void requests_data();
    void requests();
    void channels();
    void channelReplies_data();
    void channelReplies();
    void parts();
    void partReplies();
    void switches();
    void namesAndColours();
    void failedUserSwitchLogsTheReply();
};

void TestAdminChannelAdministration::requests_data()
{
    QTest::addColumn<Call>("call");
    QTest::addColumn<QString>("sent");
    QTest::addColumn<QByteArray>("body");
    QTest::newRow("every channel with details as administrator")
        << Call([](StandInClient &c) { return c.getChannels(-1, true, true).size(); })
        << "GET /channels?all=true&details=true&admin=true" << QByteArray();
    QTest::newRow("one channel") << Call([](StandInClient &c) { return c.getChannels(4, false, false).size(); })
                                 << "GET /channels/4" << QByteArray();
    QTest::newRow("one channel with details")
        << Call([](StandInClient &c) { return c.getChannels(4, true, false).size(); }) << "GET /channels/4?details=true"
        << QByteArray();
    QTest::newRow("a server's channels") << Call([](StandInClient &c) { return c.getChannels(serverA).size(); })
                                         << "GET /channels?server=7e2d3c4b-5a69-4c1e-8f2a-0c4f8e7a6d31" << QByteArray();
    QTest::newRow("users") << Call([](StandInClient &c) { return c.getChannelUsers(4, false).size(); })
                           << "GET /channels/4/users" << QByteArray();
    QTest::newRow("enabled users") << Call([](StandInClient &c) { return c.getChannelUsers(4, true).size(); })
                                   << "GET /channels/4/users?enabled=true" << QByteArray();
    QTest::newRow("sources") << Call([](StandInClient &c) { return c.getChannelSources(4, true).size(); })
                             << "GET /channels/4/sources?enabled=true" << QByteArray();
    QTest::newRow("codecs") << Call([](StandInClient &c) { return c.getChannelCodecs(4, false).size(); })
                            << "GET /channels/4/codecs" << QByteArray();
    QTest::newRow("proxies") << Call([](StandInClient &c) { return c.getChannelProxies(4, true); })
                             << "GET /channels/4/proxies?enabled=true" << QByteArray();
    QTest::newRow("enable users") << Call([](StandInClient &c) {
        return c.updateChannelUsers(4, QStringList {"ada", "grace"}, true);
    }) << "PUT /channels/4/users/enable"
                                  << QByteArray(R"(["ada","grace"])");
    QTest::newRow("disable no users") << Call(
        [](StandInClient &c) { return c.updateChannelUsers(4, QVariant(), false); })
                                      << "PUT /channels/4/users/disable" << QByteArray("null");
    QTest::newRow("no sources") << Call([](StandInClient &c) { return c.updateChannelSources(4, {}, true); })
                                << "PUT /channels/4/sources/enable" << QByteArray(R"("*")");
    QTest::newRow("one source") << Call(
        [](StandInClient &c) { return c.updateChannelSources(4, {Qorm::SourceData(0, "NDI", "ndi")}, true); })
                                << "PUT /channels/4/sources/enable" << QByteArray(R"({"name":"NDI","type":"ndi"})");
    QTest::newRow("two sources") << Call([](StandInClient &c) {
        return c.updateChannelSources(
            4, {Qorm::SourceData(3, "SDI 1", "sdi"), Qorm::SourceData(0, "NDI", "ndi", true)}, false);
    }) << "PUT /channels/4/sources/disable"
                                 << QByteArray(R"([{"name":"SDI 1","source_id":3,"type":"sdi"},)"
                                               R"({"enabled":true,"name":"NDI","type":"ndi"}])");
    QTest::newRow("no codecs") << Call([](StandInClient &c) { return c.updateChannelCodecs(4, {}, false); })
                               << "PUT /channels/4/codecs/disable" << QByteArray(R"("*")");
    QTest::newRow("one codec") << Call([](StandInClient &c) {
        return c.updateChannelCodecs(4, {Qorm::CodecData("h264", "mp4")}, true);
    }) << "PUT /channels/4/codecs/enable"
                               << QByteArray(R"({"codec":"h264","container":"mp4"})");
    QTest::newRow("proxies off") << Call([](StandInClient &c) { return c.updateChannelProxies(4, false); })
                                 << "PUT /channels/4/proxies/disable" << QByteArray();
    QTest::newRow("custom name") << Call([](StandInClient &c) { return c.setChannelCustomName(4, "Studio \"A\""); })
                                 << "PUT /channels/4" << QByteArray(R"({"custom_name":"Studio \"A\""})");
    QTest::newRow("colour") << Call([](StandInClient &c) { return c.setChannelColor(4, "#ff8800"); })
                            << "PUT /channels/4" << QByteArray(R"({"color":"#ff8800"})");
}

void TestAdminChannelAdministration::requests()
{
    QFETCH(Call, call);
    QFETCH(QString, sent);
    QFETCH(QByteArray, body);
    const QList<TestHttp::Request> requests = sentBy(call);
    QCOMPARE(TestAdmin::targets(requests), QStringList {sent});
    const TestHttp::Request request = requests.value(0);
    QCOMPARE(request.body, body);
    if (request.method == "PUT")
        QCOMPARE(request.header("Content-Type"), QByteArray("application/json"));
}

void TestAdminChannelAdministration::channels()
{
    StandInClient client(m_service.port());
    const QList<Qorm::ChannelDataExtended> all = client.getChannels(-1, true, true);
    QCOMPARE(all.size(), 3);
    QCOMPARE(all.at(0).sources().size(), 2);
    QCOMPARE(all.at(0).codecs().at(0).codec(), QStringLiteral("dnxhd"));
    const QList<Qorm::ChannelDataExtended> one = client.getChannels(5, false, false);
    QCOMPARE(one.size(), 1);
    QCOMPARE(one.at(0).serverID(), serverA);
    QCOMPARE(client.getChannels(serverA).size(), 2);
    QVERIFY(client.getChannels(9, false, false).isEmpty());
    QCOMPARE(client.getHttpStatusCode(), 404);
}

void TestAdminChannelAdministration::channelReplies_data()
{
    QTest::addColumn<Reply>("reply");
    QTest::addColumn<int>("byId");
    QTest::addColumn<int>("byServer");
    QTest::newRow("one object") << Reply::json(R"({"channel_id":4,"label":"A"})") << 1 << 1;
    QTest::newRow("an object inside a list") << Reply::json(R"([{"channel_id":4}])") << 1 << 1;
    QTest::newRow("a list of a number and a text") << Reply::json(R"([3,"x"])") << 2 << 2;
    QTest::newRow("a number") << Reply::json("4") << 0 << 0;
    QTest::newRow("empty") << Reply::json("") << 0 << 0;
    QTest::newRow("failed") << Reply::json("[{}]", 500) << 0 << 0;
}

// A reply that is neither a list nor an object names no channel, though the channel reader
// takes anything.
void TestAdminChannelAdministration::channelReplies()
{
    QFETCH(Reply, reply);
    QFETCH(int, byId);
    QFETCH(int, byServer);
    m_service.server().route("GET", "/channels*", reply);
    StandInClient client(m_service.port());
    MessageCapture quiet;
    QCOMPARE(client.getChannels(4, false, false).size(), byId);
    QCOMPARE(client.getChannels(serverA).size(), byServer);
}

void TestAdminChannelAdministration::parts()
{
    StandInClient client(m_service.port());
    const QList<Qorm::SourceData> sources = client.getChannelSources(4, false);
    QCOMPARE(sources.size(), 2);
    QCOMPARE(sources.at(1).name(), QStringLiteral("NDI"));
    QCOMPARE(sources.at(1).enabled(), Maybe<bool>(false));
    QCOMPARE(client.getChannelSources(4, true).size(), 1);
    QCOMPARE(client.getChannelCodecs(4, true).size(), 1);
    QCOMPARE(client.getChannelCodecs(4, false).at(1).container(), QStringLiteral("mp4"));
    QVERIFY(!client.getChannelProxies(4, false));
    QVERIFY(client.getChannelUsers(4, false).isEmpty());
}

void TestAdminChannelAdministration::partReplies()
{
    m_service.server().route(
        "GET", "/channels/4/sources", Reply::json(R"([{"name":"SDI 1","type":"sdi"},{"type":"ndi"}])"));
    m_service.server().route("GET", "/channels/4/proxies", Reply::json(R"({"proxy":true})"));
    m_service.server().route("GET", "/channels/4/users", Reply::json(R"("grace")"));
    QLoggingCategory::setFilterRules(QStringLiteral("zuredi.services.admin.debug=true"));
    StandInClient client(m_service.port());
    MessageCapture capture;
    const QList<Qorm::SourceData> sources = client.getChannelSources(4, false);
    QLoggingCategory::setFilterRules(QString());
    QCOMPARE(sources.size(), 2);
    QCOMPARE(sources.at(1).type(), QStringLiteral("ndi"));
    QVERIFY(capture.texts(QtDebugMsg).contains("Missing name parameter"));
    // An object where a JSON true or false is due is no answer.
    QVERIFY(!client.getChannelProxies(4, false));
    QCOMPARE(client.getError(), QString("Invalid reply"));
    QCOMPARE(client.getChannelUsers(4, false), QStringList {"grace"});
    QVERIFY(!client.didError());
    m_service.server().route("GET", "/channels/4/codecs", Reply::json(R"({"codec":"h264","container":"mp4"})"));
    QVERIFY(client.getChannelCodecs(4, false).isEmpty());
    QCOMPARE(client.getError(), QString("Invalid reply"));
}

void TestAdminChannelAdministration::switches()
{
    StandInClient client(m_service.port());
    QVERIFY(client.updateChannelSources(4, {Qorm::SourceData(0, "NDI", "ndi")}, true));
    QCOMPARE(client.getChannelSources(4, true).size(), 2);
    QVERIFY(client.updateChannelSources(4, {}, false));
    QVERIFY(client.getChannelSources(4, true).isEmpty());
    QVERIFY(client.updateChannelCodecs(4, {Qorm::CodecData("dnxhd", "mxf"), Qorm::CodecData("h264", "mp4")}, true));
    QCOMPARE(client.getChannelCodecs(4, true).size(), 2);
    QVERIFY(client.updateChannelProxies(4, true));
    QVERIFY(client.getChannelProxies(4, false));
    QVERIFY(client.updateChannelUsers(4, QStringList {"ada", "grace"}, true));
    QVERIFY(client.updateChannelUsers(4, QStringLiteral("ada"), false));
    QCOMPARE(client.getChannelUsers(4, false), QStringList {"grace"});
    QVERIFY(!client.updateChannelProxies(9, true));
    QCOMPARE(client.getHttpStatusCode(), 404);
}

void TestAdminChannelAdministration::namesAndColours()
{
    QLoggingCategory::setFilterRules(QStringLiteral("*.debug=true"));
    StandInClient client(m_service.port());
    MessageCapture capture;
    QVERIFY(client.setChannelCustomName(5, "Studio A"));
    QVERIFY(client.setChannelColor(5, "#336699"));
    QLoggingCategory::setFilterRules(QString());
    QCOMPARE(m_service.channel(5).value("custom_name").toString(), QStringLiteral("Studio A"));
    QCOMPARE(m_service.channel(5).value("color").toString(), QStringLiteral("#336699"));
    const QList<Qorm::ChannelDataExtended> read = client.getChannels(5, false, false);
    QCOMPARE(read.at(0).customName(), QStringLiteral("Studio A"));
    // Written whatever the client's logging switch says.
    QVERIFY(!client.logging());
    const QString lines = capture.texts(QtDebugMsg).join('\n');
    QVERIFY2(lines.contains("JSONClient::setChannelCustomName params:  {\n    \"custom_name\": \"Studio A\"\n}"),
        qPrintable(lines));
    QVERIFY2(
        lines.contains("JSONClient::setChannelColor params:  {\n    \"color\": \"#336699\"\n}"), qPrintable(lines));
}

void TestAdminChannelAdministration::failedUserSwitchLogsTheReply()
{
    m_service.server().route("PUT", "/channels/4/users/enable", Reply::json(R"({"details":"no such user"})", 400));
    QLoggingCategory::setFilterRules(QStringLiteral("default.debug=true"));
    StandInClient client(m_service.port());
    MessageCapture capture;
    QVERIFY(!client.updateChannelUsers(4, QStringList {"nobody"}, true));
    QLoggingCategory::setFilterRules(QString());
    QVERIFY(capture.texts(QtDebugMsg).contains(R"({"details":"no such user"})"));
    QCOMPARE(client.getHttpStatusCode(), 400);
}

QTEST_MAIN(TestAdminChannelAdministration)
#include "tst_adminchanneladministration.moc"
