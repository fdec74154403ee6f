#include "TestHttpServer.h"
#include "interchange/searchclient/SearchJSONClient.h"
#include "records/users/UserAndGroupData.h"
#include "util/settings/Settings.h"

#include <QTemporaryDir>
#include <QtTest>

namespace {

// The search client on the stand-in's port, as derived clients fix theirs.
class PortedClient : public Search::JSONClient
{
public:
    PortedClient(const QHostAddress &address, quint16 port)
        : Search::JSONClient(address, QStringLiteral("ada"), QStringLiteral("secret"))
    {
        m_portSet = true;
        m_port = port;
        setRetryEnabled(false);
    }
};

} // namespace

class TestSearchClient : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void userCredentials();
    void searchServicePaths();
    void serviceSetting_data();
    void serviceSetting();

private:
    QTemporaryDir m_home;
    TestHttp::Server m_server;
    std::unique_ptr<TestHttp::TrustedCertificates> m_trust;
};

void TestSearchClient::initTestCase()
{
    QVERIFY(m_home.isValid());
    qputenv("XDG_CONFIG_HOME", m_home.filePath(QStringLiteral("config")).toUtf8());
    Settings::setConfFile(m_home.filePath(QStringLiteral("client.conf")));
    QVERIFY2(m_server.startTls(), qPrintable(m_server.errorString()));
    m_trust = std::make_unique<TestHttp::TrustedCertificates>(m_server.certificates());
}

void TestSearchClient::userCredentials()
{
    const Qorm::UserData user(QStringLiteral("grace"), QStringLiteral("hopper"));
    const Search::JSONClient client(user);
    QCOMPARE(client.user(), QStringLiteral("grace"));
    QCOMPARE(client.pass(), QStringLiteral("hopper"));
    QVERIFY(client.allowQVariant());
}

void TestSearchClient::searchServicePaths()
{
    Search::JSONClient client(QStringLiteral("ada"), QStringLiteral("secret"));
    QCOMPARE(client.makeUrl(QStringLiteral("/cached")), QStringLiteral("/search/cached"));
    QCOMPARE(client.makeUrl(QStringLiteral("/ping")), QStringLiteral("/ping"));
    QCOMPARE(client.port(), Qorm::defaultPort(Qorm::SearchService, Http::HTTPS, Qorm::RESTAccess));
}

void TestSearchClient::serviceSetting_data()
{
    QTest::addColumn<int>("status");
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<bool>("failed");

    QTest::newRow("true") << 200 << QByteArray("true") << QVariant(true) << false;
    QTest::newRow("null gives the default") << 200 << QByteArray("null") << QVariant() << false;
    QTest::newRow("missing") << 404 << QByteArray() << QVariant() << true;
}

void TestSearchClient::serviceSetting()
{
    QFETCH(int, status);
    QFETCH(QByteArray, body);
    QFETCH(QVariant, value);
    QFETCH(bool, failed);

    m_server.clearRoutes();
    const QString path = QStringLiteral("/search/settings/search/exclude-virtual-subclips");
    m_server.route(
        "GET", path, status == 200 ? TestHttp::Reply::json(body) : TestHttp::Reply::text(status, "no such setting"));
    PortedClient client(QHostAddress(m_server.host()), m_server.port());
    const QVariant read
        = client.getServiceSetting(QStringLiteral("search"), QStringLiteral("exclude-virtual-subclips"), QVariant());
    QCOMPARE(read.isValid(), value.isValid());
    if (value.isValid())
        QCOMPARE(read.toBool(), value.toBool());
    QCOMPARE(client.didError(), failed);
    QCOMPARE(m_server.lastRequest().path, path);
}

QTEST_GUILESS_MAIN(TestSearchClient)
#include "tst_searchclient.moc"
