#include "RequestTargets.h"
#include "TestHttpServer.h"
#include "TestSearchService.h"
#include "interchange/searchclient/SearchJSONClient.h"
#include "interchange/searchdescription/SearchDescription.h"
#include "records/users/UserAndGroupData.h"
#include "util/json/JSON.h"
#include "util/rest/JSONClientLastError.h"
#include "util/settings/Settings.h"

#include <QTemporaryDir>
#include <QtTest>

Q_DECLARE_METATYPE(Search::SortDescription)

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

Search::Description clipNameSearch(const QString &name)
{
    Search::Description description(QStringLiteral("by name"));
    description.search.filters.append(Search::Filter(Search::CLIPNAME, Search::EQUAL_TO, name));
    return description;
}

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
    void directSearch_data();
    void directSearch();
    void createSearch_data();
    void createSearch();
    void pageRequest_data();
    void pageRequest();
    void pageReplies_data();
    void pageReplies();
    void deleteSearch();

private:
    // A client of the search stand-in, in the reply type given.
    std::unique_ptr<PortedClient> searchClient(bool dataStream);

    QTemporaryDir m_home;
    TestHttp::Server m_server;
    TestHttp::Server m_searchServer;
    TestSearch::Service m_search;
    std::unique_ptr<TestHttp::TrustedCertificates> m_searchTrust;
    std::unique_ptr<TestHttp::TrustedCertificates> m_trust;
};

void TestSearchClient::initTestCase()
{
    QVERIFY(m_home.isValid());
    qputenv("XDG_CONFIG_HOME", m_home.filePath(QStringLiteral("config")).toUtf8());
    Settings::setConfFile(m_home.filePath(QStringLiteral("client.conf")));
    QVERIFY2(m_server.startTls(), qPrintable(m_server.errorString()));
    m_trust = std::make_unique<TestHttp::TrustedCertificates>(m_server.certificates());
    m_search.attach(m_searchServer);
    QVERIFY2(m_searchServer.startTls(), qPrintable(m_searchServer.errorString()));
    m_searchTrust = std::make_unique<TestHttp::TrustedCertificates>(m_searchServer.certificates());
}

std::unique_ptr<PortedClient> TestSearchClient::searchClient(bool dataStream)
{
    auto client = std::make_unique<PortedClient>(QHostAddress(m_searchServer.host()), m_searchServer.port());
    client->setAllowQVariant(dataStream);
    return client;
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

void TestSearchClient::directSearch_data()
{
    QTest::addColumn<bool>("dataStream");
    QTest::addColumn<QVariantList>("hits");
    QTest::addColumn<int>("status");
    QTest::addColumn<QList<int>>("clipIDs");

    const QVariantList hits {TestSearch::clipHit(4), QVariantMap {{QStringLiteral("image_id"), 9}}, QVariantMap()};
    QTest::newRow("JSON: every element, valid or not") << false << hits << 0 << QList<int> {4, -1, -1};
    QTest::newRow("data stream") << true << hits << 0 << QList<int> {4, -1, -1};
    QTest::newRow("none found") << false << QVariantList() << 0 << QList<int>();
    QTest::newRow("failure") << false << hits << 500 << QList<int>();
}

void TestSearchClient::directSearch()
{
    QFETCH(bool, dataStream);
    QFETCH(QVariantList, hits);
    QFETCH(int, status);
    QFETCH(QList<int>, clipIDs);

    m_searchServer.clearRequests();
    m_search.setHits(hits);
    TestSearch::Service::Faults faults;
    faults.directStatus = status;
    m_search.setFaults(faults);
    const Search::Description description = clipNameSearch(QStringLiteral("A001"));
    const auto client = searchClient(dataStream);
    const QList<Search::Result> results = client->search(description);
    m_search.setFaults({});

    QList<int> found;
    for (const Search::Result &result : results)
        found << result.clipID;
    QCOMPARE(found, clipIDs);
    QCOMPARE(client->didError(), status != 0);
    const TestHttp::Request request = m_searchServer.lastRequest();
    QCOMPARE(TestHttp::target(request), QStringLiteral("/search"));
    QCOMPARE(request.method, QByteArray("GET"));
    // The root node alone travels, as JSON whatever the reply type.
    QCOMPARE(request.body, JSON::VariantToJSON(description.search.toJSON(0)));
    QCOMPARE(request.header("Accept"), dataStream ? QByteArray("application/x-qvariant") : QByteArray());
}

void TestSearchClient::createSearch_data()
{
    QTest::addColumn<int>("status");
    QTest::addColumn<QByteArray>("reply");
    QTest::addColumn<int>("total");
    QTest::addColumn<bool>("cached");

    const QByteArray id("0b7e2c64-1f0a-4a9e-8d3b-5c6f7a8b9c0d");
    QTest::newRow("results") << 200 << QByteArray(R"({"results":3,"cache_id":")" + id + "\"}") << 3 << true;
    QTest::newRow("no results: no cache id") << 200 << QByteArray(R"({"results":0,"cache_id":")" + id + "\"}") << 0
                                             << false;
    QTest::newRow("no object") << 200 << QByteArray("[1,2]") << 0 << false;
    QTest::newRow("failure") << 503 << QByteArray() << 0 << false;
}

void TestSearchClient::createSearch()
{
    QFETCH(int, status);
    QFETCH(QByteArray, reply);
    QFETCH(int, total);
    QFETCH(bool, cached);

    m_server.clearRoutes();
    m_server.route("POST", QStringLiteral("/search/cached"),
        status == 200 ? TestHttp::Reply::json(reply) : TestHttp::Reply::text(status, "busy"));
    PortedClient client(QHostAddress(m_server.host()), m_server.port());
    client.setAllowQVariant(false);
    const Search::Description description = clipNameSearch(QStringLiteral("A002"));
    const Search::ResultFromCache created = client.createSearch(description);

    QCOMPARE(created.total, total);
    QCOMPARE(created.cacheID.isNull(), !cached);
    QVERIFY(created.results.isEmpty());
    QCOMPARE(client.didError(), status != 200);
    QCOMPARE(m_server.lastRequest().body, JSON::VariantToJSON(description.search.toJSON(0)));
    QCOMPARE(m_server.lastRequest().header("Content-Type"), QByteArray("application/json"));
}

void TestSearchClient::pageRequest_data()
{
    QTest::addColumn<Search::SortDescription>("sort");
    QTest::addColumn<int>("start");
    QTest::addColumn<int>("count");
    QTest::addColumn<QString>("query");

    QTest::newRow("defaults") << Search::SortDescription() << 0 << 0
                              << QStringLiteral("&sort_order=ascending&wait_for_results=true");
    QTest::newRow("descending by clip name, second page")
        << Search::SortDescription(Search::CLIPNAME, Qt::DescendingOrder) << 50 << 25
        << QStringLiteral("&sort_order=descending&sort_by=CLIPNAME&start=50&max_results=25&wait_for_results=true");
    QTest::newRow("custom key stays one value")
        << Search::SortDescription(QStringLiteral("a&b c"), Qt::AscendingOrder) << -3 << -1
        << QStringLiteral("&sort_order=ascending&sort_by=a%26b%20c&wait_for_results=true");
}

void TestSearchClient::pageRequest()
{
    QFETCH(Search::SortDescription, sort);
    QFETCH(int, start);
    QFETCH(int, count);
    QFETCH(QString, query);

    m_server.clearRoutes();
    m_server.route("GET", QStringLiteral("/search/cached/*"), TestHttp::Reply::json(R"({"total":2,"complete":true})"));
    PortedClient client(QHostAddress(m_server.host()), m_server.port());
    client.setAllowQVariant(false);
    Search::ResultRequest request;
    request.requestID = QUuid::createUuid();
    request.cacheID = QUuid(QStringLiteral("{0b7e2c64-1f0a-4a9e-8d3b-5c6f7a8b9c0d}"));
    request.sort = sort;
    request.start = start;
    request.count = count;
    bool failed = true;
    const Search::ResultFromCache page = client.getSearchResults(request, failed);

    QVERIFY(!failed);
    QCOMPARE(page.total, 2);
    const TestHttp::Request sent = m_server.lastRequest();
    QCOMPARE(sent.path, QStringLiteral("/search/cached/0b7e2c64-1f0a-4a9e-8d3b-5c6f7a8b9c0d"));
    QCOMPARE(sent.query, query);
    QUrlQuery items(sent.query);
    if (!sort.customFieldName.isEmpty())
        QCOMPARE(items.queryItemValue(QStringLiteral("sort_by"), QUrl::FullyDecoded), sort.customFieldName);
}

void TestSearchClient::pageReplies_data()
{
    QTest::addColumn<bool>("dataStream");
    QTest::addColumn<bool>("nullCache");
    QTest::addColumn<int>("status");
    QTest::addColumn<bool>("failed");
    QTest::addColumn<QList<int>>("clipIDs");

    QTest::newRow("JSON page") << false << false << 0 << false << QList<int> {7, 8};
    QTest::newRow("data-stream page") << true << false << 0 << false << QList<int> {7, 8};
    QTest::newRow("failure") << false << false << 500 << true << QList<int>();
    QTest::newRow("null cache id: no request") << false << true << 0 << true << QList<int>();
}

void TestSearchClient::pageReplies()
{
    QFETCH(bool, dataStream);
    QFETCH(bool, nullCache);
    QFETCH(int, status);
    QFETCH(bool, failed);
    QFETCH(QList<int>, clipIDs);

    m_search.setHits({TestSearch::clipHit(7), TestSearch::clipHit(8), TestSearch::clipHit(9)});
    const auto client = searchClient(dataStream);
    const Search::ResultFromCache created = client->createSearch(clipNameSearch(QStringLiteral("A")));
    QVERIFY(!created.cacheID.isNull());
    TestSearch::Service::Faults faults;
    faults.pageStatus = status;
    m_search.setFaults(faults);
    m_searchServer.clearRequests();

    Search::ResultRequest request;
    request.cacheID = nullCache ? QUuid() : created.cacheID;
    request.count = 2;
    bool wasFailed = !failed;
    const Search::ResultFromCache page = client->getSearchResults(request, wasFailed);
    m_search.setFaults({});
    QVERIFY(client->deleteSearch(created));

    QCOMPARE(wasFailed, failed);
    QList<int> found;
    for (const Search::ResultWithData &result : page.results)
        found << result.clipID;
    QCOMPARE(found, clipIDs);
    if (!failed) {
        QCOMPARE(page.total, 3);
        QCOMPARE(page.cacheID, created.cacheID);
    }
    QCOMPARE(m_searchServer.requestCount(), nullCache ? 1 : 2); // the page (when asked) and the delete
}

void TestSearchClient::deleteSearch()
{
    m_search.setHits({TestSearch::clipHit(1)});
    const auto client = searchClient(false);
    m_searchServer.clearRequests();
    QVERIFY(!client->deleteSearch(Search::ResultFromCache()));
    QCOMPARE(m_searchServer.requestCount(), 0);

    const Search::ResultFromCache created = client->createSearch(clipNameSearch(QStringLiteral("B")));
    QCOMPARE(m_search.liveCaches(), QList<QUuid> {created.cacheID});
    QVERIFY(client->deleteSearch(created));
    QVERIFY(m_search.liveCaches().isEmpty());
    QCOMPARE(TestHttp::targets({m_searchServer.lastRequest()}),
        QStringList {QStringLiteral("DELETE /search/cached/") + created.cacheID.toString(QUuid::WithoutBraces)});
    // A search the service no longer knows.
    QVERIFY(!client->deleteSearch(created));
    QVERIFY(client->didError());
}

QTEST_GUILESS_MAIN(TestSearchClient)
#include "tst_searchclient.moc"
