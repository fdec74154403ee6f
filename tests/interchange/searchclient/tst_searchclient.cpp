/*
 * Drives the JSON search client over TLS against two local HTTP servers and checks both the
 * requests it sends and what it makes of the replies. One server has m_search attached, a service
 * that holds hits, faults and live caches; the other answers only from the routes a test gives it,
 * which suits replies of an odd shape. Both are started once and shared by the tests, so a test
 * sets its own hits or routes, clears the request log before it counts requests, and takes its
 * faults back. Small builders make the hits and the expected request lines, and the data methods
 * feed rows to the test of the same name. Walks over several pages are checked as whole request
 * lists, from the creation of a search to its deletion.
 */
#include "MessageCapture.h"
#include "RequestTargets.h"
#include "TestHttpServer.h"
#include "TestSearchService.h"
#include "interchange/searchclient/SearchJSONClient.h"
#include "records/assets/ClipData.h"
#include "records/assets/FileLocationData.h"
#include "records/assets/ImageEssenceData.h"
#include "records/assets/VideoEssenceData.h"
#include "records/projects/SequenceData.h"
#include "records/searchdescription/SearchDescription.h"
#include "records/users/UserAndGroupData.h"
#include "util/json/JSON.h"
#include "util/json/VariantBody.h"
#include "util/rest/JSONClientLastError.h"
#include "util/settings/Settings.h"

#include <QTemporaryDir>
#include <QtTest>

// QTest keeps column values by their meta-type, so a type Qt does not know needs this before
// addColumn or QFETCH names it. The macro specialises a template and has to stand outside every
// namespace.
Q_DECLARE_METATYPE(Search::SortDescription)

namespace {

// The search client on the stand-in's port, as derived clients fix theirs.
class PortedClient : public Search::JSONClient
{
public:
    PortedClient(const QHostAddress &address, quint16 port)
        : Search::JSONClient(address, QStringLiteral("ada"), QStringLiteral("secret"))
    {
        // The port comes from the running test server, so it can only be given here. Without it
        // port() gives the default of the search service, which searchServicePaths() checks.
        m_portSet = true;
        m_port = port;
        // The tests compare the request log line by line; a request sent a second time after a
        // failure would add a line that no row expects.
        setRetryEnabled(false);
    }
};

// The filter sits on the root node, and that node is what the tests compare with the request body.
// The description's own name, "by name", is outside it.
Search::Description clipNameSearch(const QString &name)
{
    Search::Description description(QStringLiteral("by name"));
    description.search.filters.append(Search::Filter(Search::CLIPNAME, Search::EQUAL_TO, name));
    return description;
}

// The media space the walks' clips are on.
const QUuid walkedSpace("{0e5c2d1a-6b7f-4a38-9c21-5d4e3f2a1b09}");

// A clip, named when a name is given, with a file on the media space when one is given: the
// service finds clips by these.
QVariantMap clipRecord(int clipID, const QString &name = QString(), const QUuid &mediaSpace = QUuid())
{
    // The clip id serves again as the file id and the essence id and goes into the file name, so
    // clip 7 has the file clip-7.mov. One number is enough to tell the records of different clips
    // apart.
    Qorm::ClipData clip;
    clip.setClipID(clipID);
    if (!name.isEmpty())
        clip.metaData().setClipName(name);
    if (!mediaSpace.isNull()) {
        Qorm::FileData file;
        file.setFileID(clipID);
        Qorm::FileLocationData location(file);
        // The record is built from the inside out: location, file location data, video essence,
        // clip. Each part is complete before it is handed to the next, so the result does not
        // depend on whether a setter copies its argument.
        location.addMediaSpaceLocation(Qorm::LocationData(clipID, 1, QStringLiteral("News"), mediaSpace, QString(),
            QStringLiteral("clip-%1.mov").arg(clipID), false, QDateTime(), QVariant()));
        Qorm::VideoEssenceData video;
        video.setEssenceID(clipID);
        video.setClipID(clipID);
        video.setFileLocationData(location);
        clip.setVideoEssence({video});
    }
    return clip.toJSON(0).toMap();
}

// The id is given twice, beside the record and inside it, because the client reads it from the hit
// while the service finds the clip by the name in its record.
QVariantMap namedHit(int clipID, const QString &name)
{
    return TestSearch::clipHit(clipID, clipRecord(clipID, name));
}

// The ids run from 1 to count in list order, without gaps. The walk tests rest on this: the record
// at index i must be clip i + 1. The clips have no name, only a media space, and a count of 0
// gives an empty list.
QVariantList clipHits(int count, const QUuid &mediaSpace = walkedSpace)
{
    QVariantList hits;
    for (int i = 1; i <= count; ++i)
        hits.append(TestSearch::clipHit(i, clipRecord(i, QString(), mediaSpace)));
    return hits;
}

// The default name is the one findSequence() asks for, so a hit given any other name, such as "Cut
// 3", is one that the service has to leave out.
QVariantMap sequenceHit(int sequenceID, const QString &name = QStringLiteral("Cut 2"))
{
    Qorm::SequenceData sequence;
    sequence.setSequenceID(sequenceID);
    sequence.setName(name);
    sequence.assetData().setUuid(QUuid::createUuid());
    return {{QStringLiteral("sequence_id"), sequenceID}, {QStringLiteral("data"), sequence.toJSON(0)}};
}

// The requests a walk made, with every cache id as "<id>".
QStringList walkTargets(const QList<TestHttp::Request> &requests)
{
    // Cache ids are new for each search, so the expected lines cannot name them. Only lower-case
    // digits match, the form QUuid::toString() writes; an id in capitals would stay in the line
    // and fail the comparison.
    static const QRegularExpression uuid(
        QStringLiteral("[0-9a-f]{8}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{12}"));
    QStringList lines = TestHttp::targets(requests);
    for (QString &line : lines)
        line.replace(uuid, QStringLiteral("<id>"));
    return lines;
}

// A page of the walks: the query begins with "&" and leaves out what is 0.
QString pageTarget(int start, int count)
{
    // The sort order is sent although a walk names none, as in the "defaults" row of
    // pageRequest_data(). pageTarget(50, 50) ends in
    // "&sort_order=ascending&start=50&max_results=50&wait_for_results=true"; pageTarget(0, 1) has
    // no start at all.
    QString target = QStringLiteral("GET /search/cached/<id>?&sort_order=ascending");
    if (start > 0)
        target += QStringLiteral("&start=%1").arg(start);
    if (count > 0)
        target += QStringLiteral("&max_results=%1").arg(count);
    return target + QStringLiteral("&wait_for_results=true");
}

// The requests of a whole walk: the creation, the pages given as start and count, the deletion
// when a search was created.
QStringList walk(const QList<QPair<int, int>> &pages, bool created)
{
    // The order counts, since the lists are compared as they stand. walk({}, false) is the
    // creation alone: a search without results leaves the client no cache id, so there is no page
    // to fetch and nothing to delete.
    QStringList lines {QStringLiteral("POST /search/cached")};
    for (const auto &page : pages)
        lines.append(pageTarget(page.first, page.second));
    if (created)
        lines.append(QStringLiteral("DELETE /search/cached/<id>"));
    return lines;
}

using Pages = QList<QPair<int, int>>;

// The requests of the client that read replies, each giving how many hits or fields it got.
enum Request { DirectSearch, CreateSearch, CachedByText, Page, PageByParts, QueryItems, Fields };

// A fixed id for the canned replies and for the pages ask() requests. The routes it is used with
// take any cache id, so no search has to be created first.
const QUuid someCache(QStringLiteral("{0b7e2c64-1f0a-4a9e-8d3b-5c6f7a8b9c0d}"));

// Brings the different ways of reading a reply down to one number, so that one table can cover
// them all: the size of a list, the total of a created search, or -1 for a failed page. Only pages
// tell a failure from an empty result this way. The other requests give 0 for both, so a caller
// has to look at the client's error as well.
int ask(Search::JSONClient &client, Request request)
{
    bool failed = false;
    switch (request) {
    case DirectSearch:
        return client.search(clipNameSearch(QStringLiteral("A"))).size();
    case CreateSearch:
        return client.createSearch(clipNameSearch(QStringLiteral("A"))).total;
    case CachedByText:
        return client.createCachedSearch(QStringLiteral("recent")).total;
    case Page: {
        Search::ResultRequest page;
        page.cacheID = someCache;
        // The call writes failed through a reference, so the size goes into a variable first and
        // failed is read in the next statement, when the call is sure to be over.
        const int hits = client.getSearchResults(page, failed).results.size();
        return failed ? -1 : hits;
    }
    case PageByParts: {
        const int hits
            = client.getSearchResults(someCache, {}, {}, Maybe<int>(0), Maybe<int>(50), failed).results.size();
        return failed ? -1 : hits;
    }
    case QueryItems:
        return client.search({{QStringLiteral("clip_id"), QStringLiteral("4")}}).size();
    case Fields:
        return client.searchFields(false, false, false).size();
    }
    // Reached only with a number that is none of the enum's values, since each case above returns.
    return -1;
}

// A data stream whose list claims more elements than any reply holds.
QByteArray claimedList(quint32 count)
{
    // Writes by hand what QDataStream writes for a QVariant with a list: the type number, the null
    // flag, the element count and then the elements. Only one element follows whatever the count
    // says. With 0x7fffffff the reply is a few bytes long but claims 2147483647 elements, so a
    // reader that made room by the count would ask for gigabytes.
    QByteArray bytes;
    QDataStream out(&bytes, QIODevice::WriteOnly);
    // Fixed so that the element at the end is written in the same layout whichever Qt runs the
    // test.
    out.setVersion(QDataStream::Qt_5_15);
    out << quint32(QMetaType::QVariantList) << qint8(0) << count << QVariant(1);
    return bytes;
}

// Lists inside lists, deeper than any reader goes.
QByteArray nestedJson(int depth)
{
    // A depth of 3 gives "[[[]]]". The brackets balance, so the text is well-formed JSON and only
    // its depth can be the reason for refusing it.
    return QByteArray(depth, '[') + QByteArray(depth, ']');
}

} // namespace

// Request and Pages are made in the unnamed namespace above, so they can be declared only once it
// is closed, and must be before the data methods below use them as columns.
Q_DECLARE_METATYPE(Request)

Q_DECLARE_METATYPE(Pages)
Q_DECLARE_METATYPE(Maybe<Qt::SortOrder>)
Q_DECLARE_METATYPE(Maybe<QString>)
Q_DECLARE_METATYPE(Maybe<int>)
Q_DECLARE_METATYPE(TestHttp::Reply)

class TestSearchClient : public QObject
{
    Q_OBJECT

private slots:
    // QTest runs the private slots in the order they stand here, after initTestCase(). A slot
    // ending in _data is no test: it is called first to fill the table, and the test of that name
    // then runs once for each row.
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
    void queryItemSearch_data();
    void queryItemSearch();
    void queryItemSearchReplies();
    void searchFields_data();
    void searchFields();
    void createCachedSearch_data();
    void createCachedSearch();
    void pageRequestByParts_data();
    void pageRequestByParts();
    void mediaSpaceAssets_data();
    void mediaSpaceAssets();
    void mediaSpaceAssetRecords();
    void mediaSpaceClips_data();
    void mediaSpaceClips();
    void abandonedClipWalk();
    void findSequence_data();
    void findSequence();
    void hostileReplies_data();
    void hostileReplies();
    void otherAnswerSaysWhatCame_data();
    void otherAnswerSaysWhatCame();
    void repliesReadByTheirDeclaredType_data();
    void repliesReadByTheirDeclaredType();
    void walkLimits_data();
    void walkLimits();

private:
    // Kept out of the slots, because QTest would run it as a test of its own; the two media-space
    // data slots call it instead.
    void walkRows();
    // A client of the search stand-in, in the reply type given.
    std::unique_ptr<PortedClient> searchClient(bool dataStream);

    // Holds the configuration the clients read. The directory and what is in it are removed when
    // the test object goes.
    QTemporaryDir m_home;
    // Members are destroyed in reverse order, so with this place the service outlives
    // m_searchServer, which it is attached to.
    TestSearch::Service m_search;
    // Routes stay until they are cleared, also from one test to the next. A test therefore calls
    // clearRoutes() before it adds its own.
    TestHttp::Server m_server;
    TestHttp::Server m_searchServer;
    // Pointers, because the certificates are known only once the servers have started. Standing
    // last, they are destroyed before the servers.
    std::unique_ptr<TestHttp::TrustedCertificates> m_searchTrust;
    std::unique_ptr<TestHttp::TrustedCertificates> m_trust;
};

void TestSearchClient::initTestCase()
{
    QVERIFY(m_home.isValid());
    // Done before the first client is made, so that the settings of whoever runs the tests have no
    // part in the outcome.
    qputenv("XDG_CONFIG_HOME", m_home.filePath(QStringLiteral("config")).toUtf8());
    Settings::setConfFile(m_home.filePath(QStringLiteral("client.conf")));
    // A check that fails in initTestCase() makes QTest skip the tests, so none of them runs
    // against a server that did not start.
    QVERIFY2(m_server.startTls(), qPrintable(m_server.errorString()));
    // The clients speak TLS to both servers, so the certificates have to be trusted for the whole
    // run and not just within this method.
    m_trust = std::make_unique<TestHttp::TrustedCertificates>(m_server.certificates());
    // Attached before the server starts, so the service is in place from the first connection on.
    m_search.attach(m_searchServer);
    QVERIFY2(m_searchServer.startTls(), qPrintable(m_searchServer.errorString()));
    m_searchTrust = std::make_unique<TestHttp::TrustedCertificates>(m_searchServer.certificates());
}

// With true the client asks for replies as a data stream, with false it leaves them as JSON;
// directSearch() sees the difference in the Accept header. Each call makes a new client, so no
// error state is carried from one test to another, and the caller owns it.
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
    // Data streams are on unless they are switched off, which is why tests that want the JSON form
    // call setAllowQVariant(false).
    QVERIFY(client.allowQVariant());
}

void TestSearchClient::searchServicePaths()
{
    // A plain client and not a PortedClient, since only one without a fixed port can show the
    // default. Nothing is sent here.
    Search::JSONClient client(QStringLiteral("ada"), QStringLiteral("secret"));
    QCOMPARE(client.makeUrl(QStringLiteral("/cached")), QStringLiteral("/search/cached"));
    // "/cached" gets the "/search" prefix and "/ping" does not, so a caller passes both without
    // it.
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
    // A null in the reply counts as a good answer that holds no value, so the caller's default
    // comes back and no error is set. The next row returns the same value; there only the error
    // tells that the setting could not be read.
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
    // The two arguments of getServiceSetting() follow "/search/settings" in order: the second
    // "search" in this path is the first argument, not the prefix.
    const QString path = QStringLiteral("/search/settings/search/exclude-virtual-subclips");
    m_server.route(
        "GET", path, status == 200 ? TestHttp::Reply::json(body) : TestHttp::Reply::text(status, "no such setting"));
    PortedClient client(QHostAddress(m_server.host()), m_server.port());
    const QVariant read
        = client.getServiceSetting(QStringLiteral("search"), QStringLiteral("exclude-virtual-subclips"), QVariant());
    // Validity is compared first because toBool() gives false for an invalid QVariant, and a
    // missing value would then look like a setting that is false.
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

    // A clip, an image and an empty element. The client returns one result for each of them, and a
    // result without a clip has the clip id -1, so a caller has to check the id before using it. A
    // status of 0 in the rows below means that no fault is set.
    const QVariantList hits {
        namedHit(4, QStringLiteral("A001")), QVariantMap {{QStringLiteral("image_id"), 9}}, QVariantMap()};
    QTest::newRow("JSON: every element, valid or not") << false << hits << 0 << QList<int> {4, -1, -1};
    QTest::newRow("data stream") << true << hits << 0 << QList<int> {4, -1, -1};
    QTest::newRow("none found") << false << QVariantList() << 0 << QList<int>();
    // The service still holds the three hits here, so the empty list comes from the failure and
    // not from a lack of hits.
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
    // The hits that are no clip come from a faulty service: no search would find them.
    faults.everyHit = true;
    m_search.setFaults(faults);
    const Search::Description description = clipNameSearch(QStringLiteral("A001"));
    const auto client = searchClient(dataStream);
    const QList<Search::Result> results = client->search(description);
    // Taken back before the first check: a failed QCOMPARE returns from the method at once, and
    // the faults would then stay on for the tests that follow.
    m_search.setFaults({});

    QList<int> found;
    for (const Search::Result &result : results)
        found << result.clipID;
    // The list is compared as a whole, so a dropped, added or reordered result fails the row as
    // well.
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
    QTest::addColumn<bool>("failed");

    const QByteArray id("0b7e2c64-1f0a-4a9e-8d3b-5c6f7a8b9c0d");
    QTest::newRow("results") << 200 << QByteArray(R"({"results":3,"cache_id":")" + id + "\"}") << 3 << true << false;
    // The cache id is dropped although the reply carries one. A null cacheID thus tells the caller
    // that there is no page to fetch and no search to delete.
    QTest::newRow("no results: no cache id")
        << 200 << QByteArray(R"({"results":0,"cache_id":")" + id + "\"}") << 0 << false << false;
    // An object without "results" counts as a search that found nothing, with no error. A reply
    // that is no object, as in the next row, is an error with the same total, so the total alone
    // does not tell the two apart.
    QTest::newRow("no results given: none") << 200 << QByteArray("{}") << 0 << false << false;
    QTest::newRow("no object") << 200 << QByteArray("[1,2]") << 0 << false << true;
    QTest::newRow("failure") << 503 << QByteArray() << 0 << false << true;
}

void TestSearchClient::createSearch()
{
    QFETCH(int, status);
    QFETCH(QByteArray, reply);
    QFETCH(int, total);
    QFETCH(bool, cached);
    QFETCH(bool, failed);

    m_server.clearRoutes();
    m_server.route("POST", QStringLiteral("/search/cached"),
        status == 200 ? TestHttp::Reply::json(reply) : TestHttp::Reply::text(status, "busy"));
    PortedClient client(QHostAddress(m_server.host()), m_server.port());
    client.setAllowQVariant(false);
    const Search::Description description = clipNameSearch(QStringLiteral("A002"));
    const Search::ResultFromCache created = client.createSearch(description);

    QCOMPARE(created.total, total);
    QCOMPARE(created.cacheID.isNull(), !cached);
    // Creating a search brings back only the count and the id. The hits are fetched page by page
    // with getSearchResults().
    QVERIFY(created.results.isEmpty());
    QCOMPARE(client.didError(), failed);
    QCOMPARE(m_server.lastRequest().body, JSON::VariantToJSON(description.search.toJSON(0)));
    // This is the type for a client with data streams off. createCachedSearch() has them on and
    // sees application/x-qvariant.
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
    // The query is compared as text, so the order of its items is part of the check: sort_order,
    // sort_by, start, max_results, wait_for_results.
    QTest::newRow("descending by clip name, second page")
        << Search::SortDescription(Search::CLIPNAME, Qt::DescendingOrder) << 50 << 25
        << QStringLiteral("&sort_order=descending&sort_by=CLIPNAME&start=50&max_results=25&wait_for_results=true");
    // Unescaped, the "&" would end the value, and a server would read sort_by as "a" followed by
    // another item. Negative numbers are left out just as 0 is, so -3 and -1 leave no start and no
    // max_results.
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
    // Given a value to show that it does not travel: the expected queries have no item for it.
    request.requestID = QUuid::createUuid();
    request.cacheID = QUuid(QStringLiteral("{0b7e2c64-1f0a-4a9e-8d3b-5c6f7a8b9c0d}"));
    request.sort = sort;
    request.start = start;
    request.count = count;
    // Starts as true, so a call that never wrote to it would fail the check below.
    bool failed = true;
    const Search::ResultFromCache page = client.getSearchResults(request, failed);

    QVERIFY(!failed);
    QCOMPARE(page.total, 2);
    const TestHttp::Request sent = m_server.lastRequest();
    QCOMPARE(sent.path, QStringLiteral("/search/cached/0b7e2c64-1f0a-4a9e-8d3b-5c6f7a8b9c0d"));
    QCOMPARE(sent.query, query);
    QUrlQuery items(sent.query);
    // Read back as a server would do it: split first, then decoded. The key has to come out whole,
    // with its "&" and its space. Only the custom-key row has such a name.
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
    // The cache id is checked before anything is sent. The other form of getSearchResults(), which
    // takes its values one by one, does send a null id; see the last row of
    // pageRequestByParts_data().
    QTest::newRow("null cache id: no request") << false << true << 0 << true << QList<int>();
}

void TestSearchClient::pageReplies()
{
    QFETCH(bool, dataStream);
    QFETCH(bool, nullCache);
    QFETCH(int, status);
    QFETCH(bool, failed);
    QFETCH(QList<int>, clipIDs);

    // Three of the four clips are named "A" and the page asks for two, so a good page holds clips
    // 7 and 8 with a total of 3: the total counts the whole search, not the page.
    m_search.setHits({namedHit(7, QStringLiteral("A")), namedHit(8, QStringLiteral("A")),
        namedHit(9, QStringLiteral("A")), namedHit(10, QStringLiteral("B"))});
    const auto client = searchClient(dataStream);
    const Search::ResultFromCache created = client->createSearch(clipNameSearch(QStringLiteral("A")));
    QVERIFY(!created.cacheID.isNull());
    TestSearch::Service::Faults faults;
    faults.pageStatus = status;
    m_search.setFaults(faults);
    // Cleared after the creation, so that the count at the end covers only the page and the
    // deletion.
    m_searchServer.clearRequests();

    Search::ResultRequest request;
    request.cacheID = nullCache ? QUuid() : created.cacheID;
    request.count = 2;
    // Starts as the opposite of what the row expects, so the check passes only when the call has
    // written the flag, for success and failure alike.
    bool wasFailed = !failed;
    const Search::ResultFromCache page = client->getSearchResults(request, wasFailed);
    m_search.setFaults({});
    // The search stays on the service even when its page failed. One left behind would turn up in
    // liveCaches(), which later tests compare.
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
    m_search.setHits({namedHit(1, QStringLiteral("B"))});
    const auto client = searchClient(false);
    m_searchServer.clearRequests();
    // A result with a null cache id names no search: the answer is false and no request is made.
    QVERIFY(!client->deleteSearch(Search::ResultFromCache()));
    QCOMPARE(m_searchServer.requestCount(), 0);

    const Search::ResultFromCache created = client->createSearch(clipNameSearch(QStringLiteral("B")));
    // The list is compared in full, so this also shows that the tests run before it left no search
    // behind.
    QCOMPARE(m_search.liveCaches(), QList<QUuid> {created.cacheID});
    QVERIFY(client->deleteSearch(created));
    QVERIFY(m_search.liveCaches().isEmpty());
    QCOMPARE(TestHttp::targets({m_searchServer.lastRequest()}),
        QStringList {QStringLiteral("DELETE /search/cached/") + created.cacheID.toString(QUuid::WithoutBraces)});
    // A search the service no longer knows.
    QVERIFY(!client->deleteSearch(created));
    QVERIFY(client->didError());
}

void TestSearchClient::queryItemSearch_data()
{
    QTest::addColumn<QList<QPair<QString, QString>>>("items");
    QTest::addColumn<QString>("query");
    QTest::addColumn<QList<int>>("clipIDs");

    using Items = QList<QPair<QString, QString>>;
    QTest::newRow("one item") << Items {{"clip_id", "2"}} << QStringLiteral("clip_id=2") << QList<int> {2};
    QTest::newRow("items in their order")
        << Items {{"name", "b"}, {"clip_id", "3"}} << QStringLiteral("name=b&clip_id=3") << QList<int> {3};
    // Each value is escaped on its own before the items are joined. Left as it is, "a&b=c" would
    // reach the service as name "a" and a second item b, and clip 4 would not be found.
    QTest::newRow("\"&\" and \"=\" stay inside a value")
        << Items {{"name", "a&b=c"}} << QStringLiteral("name=a%26b%3Dc") << QList<int> {4};
    // The plus goes out as %2B, since many servers read a bare "+" in a query as a space, and
    // "y+z" would become "y z".
    QTest::newRow("space and plus") << Items {{"name", "x y+z"}} << QStringLiteral("name=x%20y%2Bz") << QList<int> {5};
    QTest::newRow("nothing found") << Items {{"clip_id", "99"}} << QStringLiteral("clip_id=99") << QList<int>();
}

void TestSearchClient::queryItemSearch()
{
    QFETCH(QList<int>, clipIDs);
    using Items = QList<QPair<QString, QString>>;
    // QFETCH is a macro, and the comma inside QPair<QString, QString> would split its arguments;
    // the alias keeps the type in one piece.
    QFETCH(Items, items);
    QFETCH(QString, query);

    // The names differ from clip to clip, so finding the right one shows that the value came back
    // out of the query exactly as it went in.
    m_search.setHits({QVariantMap {{"clip_id", 2}, {"name", "a"}}, QVariantMap {{"clip_id", 3}, {"name", "b"}},
        QVariantMap {{"clip_id", 4}, {"name", "a&b=c"}}, QVariantMap {{"clip_id", 5}, {"name", "x y+z"}}});
    m_searchServer.clearRequests();
    const auto client = searchClient(true);
    const QList<Search::Result> results = client->search(items);

    QList<int> found;
    for (const Search::Result &result : results)
        found << result.clipID;
    QCOMPARE(found, clipIDs);
    QVERIFY(!client->didError());
    const TestHttp::Request sent = m_searchServer.lastRequest();
    QCOMPARE(sent.method, QByteArray("GET"));
    QCOMPARE(sent.path, QStringLiteral("/search"));
    QCOMPARE(sent.query, query);
    QVERIFY(sent.body.isEmpty());
    // Answered in JSON whatever the client allows.
    QVERIFY(!sent.hasHeader("Accept") || sent.header("Accept") != QByteArray("application/x-qvariant"));
}

void TestSearchClient::queryItemSearchReplies()
{
    const auto client = searchClient(false);
    m_searchServer.clearRequests();
    QVERIFY(client->search(QList<QPair<QString, QString>>()).isEmpty());
    QCOMPARE(m_searchServer.requestCount(), 0);
    // The client turns an empty list of items away by itself: it reports status 400 though no
    // request was made. Code that reads the status cannot take it as proof that the service
    // answered.
    QCOMPARE(client->getHttpStatusCode(), 400);

    // One object is one hit.
    m_server.clearRoutes();
    m_server.route("GET", QStringLiteral("/search"), TestHttp::Reply::json(R"({"clip_id":6})"));
    PortedClient direct(QHostAddress(m_server.host()), m_server.port());
    // This holds for the search by query items only. The search by description takes nothing but a
    // list, and an object is an invalid reply there; see hostileReplies_data().
    const QList<Search::Result> one = direct.search({{QStringLiteral("clip_id"), QStringLiteral("6")}});
    QCOMPARE(one.size(), 1);
    QCOMPARE(one.first().clipID, 6);

    TestSearch::Service::Faults faults;
    faults.directStatus = 500;
    m_search.setFaults(faults);
    QVERIFY(client->search({{QStringLiteral("clip_id"), QStringLiteral("2")}}).isEmpty());
    m_search.setFaults({});
    QVERIFY(client->didError());
    QCOMPARE(client->getHttpStatusCode(), 500);
}

void TestSearchClient::searchFields_data()
{
    QTest::addColumn<bool>("all");
    QTest::addColumn<bool>("hidden");
    QTest::addColumn<bool>("filters");
    QTest::addColumn<QString>("target");
    QTest::addColumn<QStringList>("names");

    QTest::newRow("no flags: no \"?\"") << false << false << false << QStringLiteral("/search/fields")
                                        << QStringList {"Clip name"};
    // The flags are compared as text and keep this order whichever of them are set; a flag that is
    // false is left out and not sent as "false".
    QTest::newRow("every flag, in order")
        << true << true << true
        << QStringLiteral("/search/fields?all=true&include_hidden_fields=true&include_filters=true")
        << QStringList {"Clip name", "Internal"};
    QTest::newRow("hidden fields only") << false << true << false
                                        << QStringLiteral("/search/fields?include_hidden_fields=true")
                                        << QStringList {"Clip name", "Internal"};
    QTest::newRow("filters only") << false << false << true << QStringLiteral("/search/fields?include_filters=true")
                                  << QStringList {"Clip name"};
}

void TestSearchClient::searchFields()
{
    QFETCH(bool, all);
    QFETCH(bool, hidden);
    QFETCH(bool, filters);
    QFETCH(QString, target);
    QFETCH(QStringList, names);

    // The first field is written by SearchField itself, the second is a bare map with a custom
    // field and the hidden mark. The service leaves the second out unless hidden fields are asked
    // for, and the rows count on that.
    m_search.setFields({Search::SearchField(QStringLiteral("Clip name"), Search::SEARCH_FILES, Search::CLIPNAME,
                            QVariant::String, {Search::CONTAINS})
                            .toJSON(),
        QVariantMap {{"name", "Internal"}, {"hidden", true}, {"group", "SEARCH_FILES"}, {"custom_field", "internal"}}});
    m_searchServer.clearRequests();
    const auto client = searchClient(true);
    const QList<Search::SearchField> fields = client->searchFields(all, hidden, filters);

    QStringList found;
    for (const Search::SearchField &field : fields)
        found << field.name;
    QCOMPARE(found, names);
    // The names were compared just before, and each row expects at least one, so the list cannot
    // be empty here.
    QCOMPARE(fields.first().fixedField, Search::CLIPNAME);
    QCOMPARE(TestHttp::target(m_searchServer.lastRequest()), target);
}

void TestSearchClient::createCachedSearch_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("path");

    // The text follows "/search/cached" directly, with nothing in between, and an empty text
    // leaves the path as it is.
    QTest::newRow("plain") << QStringLiteral("recent") << QStringLiteral("/search/cachedrecent");
    QTest::newRow("empty") << QString() << QStringLiteral("/search/cached");
    // All separators are escaped, so the text cannot start a query or a fragment or add a path
    // segment. The test also checks that the query of the request is empty.
    QTest::newRow("slash, query and fragment stay in the text")
        << QStringLiteral("/a?b=c#d") << QStringLiteral("/search/cached%2Fa%3Fb%3Dc%23d");
    // The percent sign becomes %25, so text that looks escaped already is not decoded into
    // something else. With the slash as %2F, the two dots are part of a longer segment and do not
    // lead up a level.
    QTest::newRow("space, percent and dots")
        << QStringLiteral("x y%/..") << QStringLiteral("/search/cachedx%20y%25%2F..");
}

void TestSearchClient::createCachedSearch()
{
    QFETCH(QString, text);
    QFETCH(QString, path);

    m_search.setHits(clipHits(3));
    m_searchServer.clearRequests();
    const auto client = searchClient(true);
    const Search::ResultFromCache created = client->createCachedSearch(text);

    QCOMPARE(created.total, 3);
    QVERIFY(!created.cacheID.isNull());
    const TestHttp::Request sent = m_searchServer.lastRequest();
    QCOMPARE(sent.method, QByteArray("POST"));
    QCOMPARE(sent.path, path);
    QVERIFY(sent.query.isEmpty());
    // The text travels in the path alone. Content-Type is set even with no body, and names the
    // data-stream type because this client allows it.
    QVERIFY(sent.body.isEmpty());
    QCOMPARE(sent.header("Content-Type"), QByteArray("application/x-qvariant"));
    QVERIFY(client->deleteSearch(created));
}

void TestSearchClient::pageRequestByParts_data()
{
    QTest::addColumn<QUuid>("cache");
    QTest::addColumn<Maybe<Qt::SortOrder>>("order");
    QTest::addColumn<Maybe<QString>>("sortBy");
    QTest::addColumn<Maybe<int>>("start");
    QTest::addColumn<Maybe<int>>("count");
    QTest::addColumn<QString>("target");

    const QUuid cache(QStringLiteral("{0b7e2c64-1f0a-4a9e-8d3b-5c6f7a8b9c0d}"));
    const QString path = QStringLiteral("/search/cached/0b7e2c64-1f0a-4a9e-8d3b-5c6f7a8b9c0d?");
    // Unlike the form that takes a ResultRequest, this one sends no sort order unless it is given,
    // and its query does not begin with "&".
    QTest::newRow("nothing given") << cache << Maybe<Qt::SortOrder>() << Maybe<QString>() << Maybe<int>()
                                   << Maybe<int>() << path + "wait_for_results=true";
    QTest::newRow("everything, in order")
        << cache << Maybe<Qt::SortOrder>(Qt::DescendingOrder) << Maybe<QString>(QStringLiteral("CLIPNAME"))
        << Maybe<int>(50) << Maybe<int>(25)
        << path + "sort_order=descending&sort_by=CLIPNAME&start=50&max_results=25&wait_for_results=true";
    QTest::newRow("ascending; a sort key with \"&\" and a space is one value")
        << cache << Maybe<Qt::SortOrder>(Qt::AscendingOrder) << Maybe<QString>(QStringLiteral("a&b c")) << Maybe<int>()
        << Maybe<int>() << path + "sort_order=ascending&sort_by=a%26b%20c&wait_for_results=true";
    // Being given is not enough for a value to be sent: an empty key, a start of 0 and a count of
    // -5 are left out just like absent ones.
    QTest::newRow("empty key, start 0 and a negative count are not sent")
        << cache << Maybe<Qt::SortOrder>() << Maybe<QString>(QString()) << Maybe<int>(0) << Maybe<int>(-5)
        << path + "wait_for_results=true";
    // Nothing in the client stops the null id here, so a caller of this form has to check the id
    // itself to spare the request.
    QTest::newRow("a null cache id is sent")
        << QUuid() << Maybe<Qt::SortOrder>() << Maybe<QString>() << Maybe<int>() << Maybe<int>(10)
        << QStringLiteral("/search/cached/00000000-0000-0000-0000-000000000000?"
                          "max_results=10&wait_for_results=true");
}

void TestSearchClient::pageRequestByParts()
{
    QFETCH(QUuid, cache);
    QFETCH(Maybe<Qt::SortOrder>, order);
    QFETCH(Maybe<QString>, sortBy);
    QFETCH(Maybe<int>, start);
    QFETCH(Maybe<int>, count);
    QFETCH(QString, target);

    m_server.clearRoutes();
    m_server.route("GET", QStringLiteral("/search/cached/*"),
        TestHttp::Reply::json(R"({"total":4,"start":2,"results":[{"clip_id":8}]})"));
    PortedClient client(QHostAddress(m_server.host()), m_server.port());
    client.setAllowQVariant(false);
    bool failed = true;
    const Search::ResultFromCache page = client.getSearchResults(cache, order, sortBy, start, count, failed);

    QVERIFY(!failed);
    QCOMPARE(page.total, 4);
    QCOMPARE(page.results.size(), 1);
    QCOMPARE(page.results.first().clipID, 8);
    QCOMPARE(TestHttp::target(m_server.lastRequest()), target);
    // An absent key must not be read with value(), so isPresent() comes first; a key that is
    // present but empty is not in the query either.
    if (sortBy.isPresent() && !sortBy.value().isEmpty()) {
        QCOMPARE(QUrlQuery(m_server.lastRequest().query).queryItemValue(QStringLiteral("sort_by"), QUrl::FullyDecoded),
            sortBy.value());
    }

    // The same client goes on from a good page to a failing one. This shows that failed turns from
    // false to true and that nothing of the earlier page is left in the new result.
    m_server.clearRoutes();
    m_server.route("GET", QStringLiteral("/search/cached/*"), TestHttp::Reply::text(500, "gone"));
    const Search::ResultFromCache none = client.getSearchResults(cache, order, sortBy, start, count, failed);
    QVERIFY(failed);
    QVERIFY(none.results.isEmpty());
    QCOMPARE(none.total, 0);
}

// The rows both media-space walks share: hits, faults, the pages asked (start, count) and the
// records gathered.
void TestSearchClient::walkRows()
{
    QTest::addColumn<int>("hits");
    // The page that fails, counted from 1; 0 lets them all through.
    QTest::addColumn<int>("failPage");
    QTest::addColumn<bool>("omitStart");
    QTest::addColumn<bool>("ignoreStart");
    QTest::addColumn<Pages>("pages");
    QTest::addColumn<int>("records");

    // The last page asks only for what is left: 120 - 100 = 20.
    const Pages three {{0, 50}, {50, 50}, {100, 20}};
    QTest::newRow("120 results as 50, 50 and 20") << 120 << 0 << false << false << three << 120;
    // The 50 records of the first page are kept and counted. The walk ends at the failure, so the
    // third page is never asked for, yet the deletion is still sent.
    QTest::newRow("a failed second page: the first stays, the search is deleted")
        << 120 << 2 << false << false << Pages {{0, 50}, {50, 50}} << 50;
    QTest::newRow("a failed first page") << 120 << 1 << false << false << Pages {{0, 50}} << 0;
    QTest::newRow("replies without \"start\"") << 120 << 0 << true << false << three << 120;
    // The client goes by its own count of hits and not by the start in the reply, so it still
    // makes three requests and ends. The records repeat, however: each page begins with clip 1
    // again.
    QTest::newRow("a service that always answers from the first hit") << 120 << 0 << true << true << three << 120;
    // Once 100 of 100 hits are read the walk stops; there is no third, empty page to find the end.
    QTest::newRow("exactly two pages") << 100 << 0 << false << false << Pages {{0, 50}, {50, 50}} << 100;
    // The first page too is cut to the total, so max_results is 1 and not 50.
    QTest::newRow("one result") << 1 << 0 << false << false << Pages {{0, 1}} << 1;
}

void TestSearchClient::mediaSpaceAssets_data()
{
    walkRows();
}

void TestSearchClient::mediaSpaceAssets()
{
    QFETCH(int, hits);
    QFETCH(int, failPage);
    QFETCH(bool, omitStart);
    QFETCH(bool, ignoreStart);
    QFETCH(Pages, pages);
    QFETCH(int, records);

    m_search.setHits(clipHits(hits));
    TestSearch::Service::Faults faults;
    faults.failPage = failPage;
    // pageStatus is the answer a failing page gives and failPage picks the page. Both go back to 0
    // in the rows without a failure, since a pageStatus alone makes pages fail, as in
    // pageReplies().
    faults.pageStatus = failPage ? 500 : 0;
    faults.omitStart = omitStart;
    faults.ignoreStart = ignoreStart;
    m_search.setFaults(faults);
    // The service also remembers the searches of earlier tests, and the check at the end expects
    // this one alone.
    m_search.clearTrees();
    m_searchServer.clearRequests();
    const QUuid mediaSpace = walkedSpace;
    const auto client = searchClient(true);
    QList<Qorm::AssetData> assets;
    const int count = client->getMediaSpaceAssets(mediaSpace, assets);
    m_search.setFaults({});

    QCOMPARE(count, records);
    QCOMPARE(assets.size(), records);
    // The deletion is expected in each row, also after a failed page: the walk created the search,
    // so it removes it.
    QCOMPARE(walkTargets(m_searchServer.requests()), walk(pages, true));
    QVERIFY(m_search.liveCaches().isEmpty());
    // The filter's value is a list of ids as text with braces, even for a single media space.
    Search::Description expected;
    expected.search.filters.append(
        Search::Filter(Search::MEDIA_SPACES_UUIDS, Search::EQUAL_TO, QStringList {mediaSpace.toString()}));
    QCOMPARE(m_search.searchTrees(), QVariantList {expected.search.toJSON(0)});
}

// Which record of a hit is taken, and that the caller's list is added to.
void TestSearchClient::mediaSpaceAssetRecords()
{
    Qorm::ImageEssenceData image;
    image.setEssenceID(31);
    // A hit with two records at once: the keys of the image are laid over those of the clip, and
    // insert() replaces a key that both have.
    QVariantMap clipAndImage = clipRecord(21);
    const QVariantMap imageRecord = image.toJSON(0).toMap();
    for (auto it = imageRecord.cbegin(); it != imageRecord.cend(); ++it)
        clipAndImage.insert(it.key(), it.value());
    Qorm::FileLocationData location;
    location.fileData().setFileID(41);
    // Five hits, of which three bring a record: a clip with an image, an image and a file. The
    // empty hit and the clip id without data bring none.
    m_search.setHits({QVariantMap {{"clip_id", 21}, {"image_id", 31}, {"data", clipAndImage}},
        QVariantMap {{"image_id", 32}, {"data", image.toJSON(0)}},
        QVariantMap {{"file_id", 41}, {"data", location.toJSON(0)}}, QVariantMap(), QVariantMap {{"clip_id", 22}}});
    // Records of every kind and none: only a faulty service answers these to one search.
    TestSearch::Service::Faults faults;
    faults.everyHit = true;
    m_search.setFaults(faults);
    const auto client = searchClient(false);
    QList<Qorm::AssetData> assets {Qorm::AssetData()};
    // The list already holds one asset, and three are added: 1 + 3 = 4. The return value is the
    // size of the whole list, not the number added, so a caller who passes a filled list has to
    // subtract.
    QCOMPARE(client->getMediaSpaceAssets(QUuid::createUuid(), assets), 4);

    QList<Qorm::ClipData> clips {Qorm::ClipData()};
    // Only the first hit has a clip record, so 1 + 1 = 2. Clip 22 is named by its hit but has no
    // record, and is not added.
    QCOMPARE(client->getMediaSpaceClips(QUuid::createUuid(), clips), 2);
    QCOMPARE(clips.last().clipID(), 21);
    QVERIFY(m_search.liveCaches().isEmpty());

    // None found: no page, nothing to delete.
    m_search.setHits({});
    m_searchServer.clearRequests();
    // Nothing is found, yet the answer is 4 again, because the records from the first walk are
    // still in the list. A return value above 0 does not mean that this walk found something.
    QCOMPARE(client->getMediaSpaceAssets(QUuid::createUuid(), assets), 4);
    QCOMPARE(client->getMediaSpaceClips(QUuid::createUuid(), clips), 2);
    QCOMPARE(walkTargets(m_searchServer.requests()), QStringList() << walk({}, false) << walk({}, false));
    m_search.setFaults({});
}

void TestSearchClient::mediaSpaceClips_data()
{
    walkRows();
}

void TestSearchClient::mediaSpaceClips()
{
    QFETCH(int, hits);
    QFETCH(int, failPage);
    QFETCH(bool, omitStart);
    QFETCH(bool, ignoreStart);
    QFETCH(Pages, pages);
    QFETCH(int, records);

    m_search.setHits(clipHits(hits));
    TestSearch::Service::Faults faults;
    faults.failPage = failPage;
    faults.pageStatus = failPage ? 500 : 0;
    faults.omitStart = omitStart;
    faults.ignoreStart = ignoreStart;
    m_search.setFaults(faults);
    m_searchServer.clearRequests();
    const auto client = searchClient(true);
    QList<Qorm::ClipData> clips;
    const int count = client->getMediaSpaceClips(walkedSpace, clips);
    m_search.setFaults({});

    QCOMPARE(count, records);
    QCOMPARE(walkTargets(m_searchServer.requests()), walk(pages, true));
    QVERIFY(m_search.liveCaches().isEmpty());
    // With ignoreStart each page begins with clip 1 again, so the ids cannot run on. In the other
    // rows they must do so across the page borders: index 50 is clip 51, the first of the second
    // page.
    if (!ignoreStart) {
        for (int i = 0; i < clips.size(); ++i)
            QCOMPARE(clips.at(i).clipID(), i + 1);
    }
}

// The one-page form carries its own place from page to page; a caller that stops deletes the
// search of the state it holds.
void TestSearchClient::abandonedClipWalk()
{
    m_search.setHits(clipHits(120));
    TestSearch::Service::Faults faults;
    // Replies without a start make sure that the place in the returned state is the client's own
    // count and not a number copied from the service.
    faults.omitStart = true;
    m_search.setFaults(faults);
    m_searchServer.clearRequests();
    const auto client = searchClient(false);
    QList<Qorm::ClipData> clips;
    // An empty state makes the call create a search first and then read its first page. The start
    // it returns is where the next page begins, 50, and not where the page just read began.
    const Search::ResultFromCache first = client->getMediaSpaceClips(Search::ResultFromCache(), walkedSpace, clips);
    QCOMPARE(clips.size(), 50);
    QCOMPARE(first.start, 50);
    QCOMPARE(first.total, 120);
    QCOMPARE(m_search.liveCaches(), QList<QUuid> {first.cacheID});
    // The media space is null here: with a cache id in the state the search exists already, and
    // the media space is needed only to create one. The clips are added to the same list.
    const Search::ResultFromCache second = client->getMediaSpaceClips(first, QUuid(), clips);
    m_search.setFaults({});
    QCOMPARE(second.start, 100);
    QCOMPARE(second.cacheID, first.cacheID);
    QCOMPARE(clips.size(), 100);
    QCOMPARE(clips.last().clipID(), 100);
    QCOMPARE(walkTargets(m_searchServer.requests()),
        QStringList({"POST /search/cached", pageTarget(0, 50), pageTarget(50, 50)}));
    // Twenty hits are still unread, and the request list above holds no deletion, so that is left
    // to the caller. Either state would do, since both carry the same cache id.
    QVERIFY(client->deleteSearch(second));
    QVERIFY(m_search.liveCaches().isEmpty());
}

void TestSearchClient::findSequence_data()
{
    QTest::addColumn<QVariantList>("hits");
    // Hits that are no sequence come only from a faulty service that answers every hit.
    QTest::addColumn<bool>("everyHit");
    QTest::addColumn<int>("pageStatus");
    QTest::addColumn<int>("sequenceID");
    QTest::addColumn<QStringList>("requests");

    // One page of one hit, however many sequences are found: the client takes the first and does
    // not ask for the others.
    const QStringList fetched = walk({{0, 1}}, true);
    // Sequence 10 comes first in the list but has another name, so the service leaves it out and
    // 11 is the first match.
    QTest::newRow("three sequences: the first")
        << QVariantList {sequenceHit(10, QStringLiteral("Cut 3")), sequenceHit(11), sequenceHit(12), sequenceHit(13)}
        << false << 0 << 11 << fetched;
    QTest::newRow("one") << QVariantList {sequenceHit(12)} << false << 0 << 12 << fetched;
    QTest::newRow("none: no page") << QVariantList() << false << 0 << -1 << walk({}, false);
    QTest::newRow("none of that name: no page")
        << QVariantList {sequenceHit(12, QStringLiteral("Cut 20"))} << false << 0 << -1 << walk({}, false);
    QTest::newRow("a failed page still deletes") << QVariantList {sequenceHit(12)} << false << 500 << -1 << fetched;
    // Only the first hit is asked for, so the valid sequence behind it is never seen, and the
    // answer is an invalid sequence and not 12.
    QTest::newRow("the page's hit is no hit")
        << QVariantList {QVariantMap(), sequenceHit(12)} << true << 0 << -1 << fetched;
    QTest::newRow("a hit on a clip") << QVariantList {TestSearch::clipHit(3, clipRecord(3))} << true << 0 << -1
                                     << fetched;
}

void TestSearchClient::findSequence()
{
    QFETCH(QVariantList, hits);
    QFETCH(bool, everyHit);
    QFETCH(int, pageStatus);
    QFETCH(int, sequenceID);
    QFETCH(QStringList, requests);

    m_search.setHits(hits);
    TestSearch::Service::Faults faults;
    faults.pageStatus = pageStatus;
    faults.everyHit = everyHit;
    m_search.setFaults(faults);
    m_search.clearTrees();
    m_searchServer.clearRequests();
    // Has to be set up before the call. QTest also fails the test when an announced message does
    // not come, so this checks that the warning is given.
    if (pageStatus)
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("findSequence failed to fetch results.*Cut 2"));
    const auto client = searchClient(true);
    const Qorm::SequenceData sequence = client->findSequence(QStringLiteral("Cut 2"));
    m_search.setFaults({});

    // The rows use -1 for a search that ends without a sequence; the client then returns one that
    // is not valid.
    QCOMPARE(sequence.isValid(), sequenceID > 0);
    if (sequenceID > 0)
        QCOMPARE(sequence.sequenceID(), sequenceID);
    QCOMPARE(walkTargets(m_searchServer.requests()), requests);
    QVERIFY(m_search.liveCaches().isEmpty());
    Search::SearchNode byName;
    byName.filters.append(Search::Filter(Search::SEQUENCE_NAME, Search::EQUAL_TO, QStringLiteral("Cut 2")));
    QCOMPARE(m_search.searchTrees(), QVariantList {byName.toJSON(0)});
}

// Replies of the wrong shape, from a service that answers badly: no hit, no total and the last
// error "Invalid reply" (a failed page says it failed).
void TestSearchClient::hostileReplies_data()
{
    QTest::addColumn<Request>("request");
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<QByteArray>("type");
    // The number ask() gives: 0 for a refused search, creation or list of fields, -1 for a refused
    // page.
    QTest::addColumn<int>("result");
    QTest::addColumn<QString>("lastError");

    const QByteArray json("application/json");
    const QByteArray stream(Util::QVariantContentType);
    const QString invalid = QStringLiteral("Invalid reply");
    const QByteArray id = someCache.toByteArray(QUuid::WithoutBraces);
    const QByteArray hit = JSON::VariantToJSON(namedHit(4, QStringLiteral("A")));

    QTest::newRow("search: an object") << DirectSearch << hit << json << 0 << invalid;
    QTest::newRow("search: deep nesting") << DirectSearch << nestedJson(100000) << json << 0 << invalid;
    QTest::newRow("search: a data stream claiming 2^31 - 1 elements")
        << DirectSearch << claimedList(0x7fffffff) << stream << 0 << invalid;
    QTest::newRow("search: no JSON") << DirectSearch << QByteArray("<html>busy</html>") << json << 0 << invalid;
    // The same hit as in the first row, now inside a list. It is read without an error, so it was
    // the missing list that made the first row fail and not the hit.
    QTest::newRow("search: a list of one") << DirectSearch << "[" + hit + "]" << json << 1 << QString();
    QTest::newRow("creation: \"results\": -5")
        << CreateSearch << QByteArray(R"({"results":-5,"cache_id":")" + id + "\"}") << json << 0 << invalid;
    QTest::newRow("creation: \"results\" as text")
        << CreateSearch << QByteArray(R"({"results":"3","cache_id":")" + id + "\"}") << json << 0 << invalid;
    // 4294967296 is 2^32. Cut down to 32 bits it would be 0, and the reply would pass for a search
    // that found nothing.
    QTest::newRow("creation: \"results\" past the largest count")
        << CreateSearch << QByteArray(R"({"results":4294967296,"cache_id":")" + id + "\"}") << json << 0 << invalid;
    QTest::newRow("creation: \"results\" not whole")
        << CreateSearch << QByteArray(R"({"results":2.5,"cache_id":")" + id + "\"}") << json << 0 << invalid;
    // Hits were found, but without an id they could be neither fetched nor deleted. With no
    // results, a missing id is no error; see createSearch_data().
    QTest::newRow("creation: results and no search")
        << CreateSearch << QByteArray(R"({"results":3})") << json << 0 << invalid;
    QTest::newRow("creation: results and a search that is no id")
        << CreateSearch << QByteArray(R"({"results":3,"cache_id":7})") << json << 0 << invalid;
    QTest::newRow("creation: deep nesting") << CreateSearch << nestedJson(100000) << json << 0 << invalid;
    QTest::newRow("creation: a data stream claiming 2^31 - 1 elements")
        << CreateSearch << claimedList(0x7fffffff) << stream << 0 << invalid;
    // The upper bound itself, 2^31 - 1, is still a good count, so the limit lies between this row
    // and the one with 2^32.
    QTest::newRow("creation: the largest count")
        << CreateSearch << QByteArray(R"({"results":2147483647,"cache_id":")" + id + "\"}") << json << 2147483647
        << QString();
    QTest::newRow("creation by text: a list") << CachedByText << QByteArray("[3]") << json << 0 << invalid;
    QTest::newRow("page: a list") << Page << "[" + hit + "]" << json << -1 << invalid;
    QTest::newRow("page: \"results\" an object")
        << Page << R"({"total":1,"results":)" + hit + "}" << json << -1 << invalid;
    QTest::newRow("page: a data stream claiming 2^31 - 1 elements")
        << Page << claimedList(0x7fffffff) << stream << -1 << invalid;
    QTest::newRow("page: empty body") << Page << QByteArray() << json << -1 << invalid;
    QTest::newRow("page: one hit") << Page << R"({"total":1,"results":[)" + hit + "]}" << json << 1 << QString();
    QTest::newRow("page by parts: a number") << PageByParts << QByteArray("5") << json << -1 << invalid;
    QTest::newRow("query items: a number") << QueryItems << QByteArray("5") << json << 0 << invalid;
    QTest::newRow("query items: deep nesting") << QueryItems << nestedJson(100000) << json << 0 << invalid;
    // An error object in place of a search, a page or a hit (a sign-in that ran out, say).
    const QByteArray error(R"({"error":"session expired"})");
    // An object without "results" would pass for a search that found nothing. The "error" key is
    // what makes this one invalid.
    QTest::newRow("creation: an error object") << CreateSearch << error << json << 0 << invalid;
    QTest::newRow("creation by text: an error object") << CachedByText << error << json << 0 << invalid;
    QTest::newRow("page: an error object") << Page << error << json << -1 << invalid;
    QTest::newRow("page by parts: an error object") << PageByParts << error << json << -1 << invalid;
    // A query-item search takes a single object as one hit, so without a look at the "error" key
    // this reply would be counted as a result.
    QTest::newRow("query items: an error object") << QueryItems << error << json << 0 << invalid;
    // The error wins over a count that is good in itself; otherwise an index that is offline would
    // look like an empty one.
    QTest::newRow("creation: an error object beside results")
        << CreateSearch << QByteArray(R"({"results":0,"error":{"message":"index offline"}})") << json << 0 << invalid;
    QTest::newRow("fields: an object") << Fields << QByteArray(R"({"name":"Clip name","group":"SEARCH_FILES"})") << json
                                       << 0 << invalid;
}

void TestSearchClient::hostileReplies()
{
    QFETCH(Request, request);
    QFETCH(QByteArray, body);
    QFETCH(QByteArray, type);
    QFETCH(int, result);
    QFETCH(QString, lastError);

    m_server.clearRoutes();
    // One route for any method and any path under "/search", so the same reply meets whichever
    // request the row makes.
    m_server.route("*", QStringLiteral("/search*"), TestHttp::Reply::text(200, body, type));
    PortedClient client(QHostAddress(m_server.host()), m_server.port());
    // Bad JSON and data streams say so as they are read.
    MessageCapture capture;
    QCOMPARE(ask(client, request), result);
    QCOMPARE(client.getError(), lastError);
    // A row with no last error is one where the reply is good, so both directions are checked:
    // refused replies set the error and accepted ones leave it clear.
    QCOMPARE(client.didError(), !lastError.isEmpty());
}

// A reply that went through but is not what was asked keeps the last error "Invalid reply"; the
// words people are shown say what came instead and what was asked.
void TestSearchClient::otherAnswerSaysWhatCame_data()
{
    QTest::addColumn<Request>("request");
    QTest::addColumn<TestHttp::Reply>("reply");
    QTest::addColumn<QString>("words");

    // Sent with status 200, so nothing at the HTTP level shows that this is not the answer; only
    // the content does.
    const TestHttp::Reply signIn = TestHttp::Reply::text(200,
        "<!DOCTYPE html>\n<html><head><title>Sign in</title></head><body>\n<form></form></body></html>", "text/html");
    const TestHttp::Reply error = TestHttp::Reply::json(R"({"error":"session expired"})");
    // Ends in the middle of the first hit, as a reply would whose connection broke off.
    const TestHttp::Reply cut = TestHttp::Reply::json(R"({"total":3,"results":[{"clip_id":)");
    const TestHttp::Reply record = TestHttp::Reply::json(JSON::VariantToJSON(namedHit(4, QStringLiteral("A"))));
    const TestHttp::Reply list = TestHttp::Reply::json("[3]");
    const QList<std::tuple<const char *, Request, QString>> requests {
        {"search", DirectSearch, "a list of hits"},
        {"creation", CreateSearch, "a search"},
        {"creation by text", CachedByText, "a search"},
        {"page", Page, "a page of hits"},
        {"page by parts", PageByParts, "a page of hits"},
        {"query items", QueryItems, "a list of hits"},
        {"fields", Fields, "a list of search fields"},
    };
    // Seven requests with three replies each give 21 rows. The words are put together from what
    // came and what was asked, for example "the search service answered with JSON cut short, not a
    // page of hits".
    for (const auto &[name, request, what] : requests) {
        const QString end = QStringLiteral(", not ") + what;
        QTest::addRow("%s: sign-in page", name)
            << request << signIn << "the search service answered with a web page titled \"Sign in\"" + end;
        QTest::addRow("%s: error object", name)
            << request << error << "the search service answered with an error object (\"session expired\")" + end;
        QTest::addRow("%s: cut short", name)
            << request << cut << "the search service answered with JSON cut short" + end;
    }
    // Single records and lists have rows of their own, because they are not wrong for every
    // request: a query-item search reads a lone record as a hit, and a search by description
    // expects a list.
    QTest::newRow("search: one record") << DirectSearch << record
                                        << "the search service answered with a single record, not a list of hits";
    QTest::newRow("fields: one record")
        << Fields << record << "the search service answered with a single record, not a list of search fields";
    QTest::newRow("creation: a list") << CreateSearch << list
                                      << "the search service answered with a list, not a search";
    QTest::newRow("page: a list") << Page << list << "the search service answered with a list, not a page of hits";
}

void TestSearchClient::otherAnswerSaysWhatCame()
{
    QFETCH(Request, request);
    QFETCH(TestHttp::Reply, reply);
    QFETCH(QString, words);

    m_server.clearRoutes();
    m_server.route("*", QStringLiteral("/search*"), reply);
    PortedClient client(QHostAddress(m_server.host()), m_server.port());
    MessageCapture quiet;
    // The number is not looked at here; hostileReplies() covers it. What counts is the state the
    // call leaves in the client.
    ask(client, request);
    QCOMPARE(client.getError(), QStringLiteral("Invalid reply"));
    // getError() keeps its short, fixed text for code to compare, and the sentence for people
    // comes from here.
    QCOMPARE(client.getErrorResponseDetails(), words);
    QVERIFY(client.didAnswerOtherwise());
}

// A reply is read in the form its Content-Type declares, whatever form was asked for.
void TestSearchClient::repliesReadByTheirDeclaredType_data()
{
    QTest::addColumn<Request>("request");
    // What the client asks for. The type column is what the reply declares and streamBody is how
    // its body is really written, so the three can be set against each other.
    QTest::addColumn<bool>("dataStream");
    QTest::addColumn<QByteArray>("type");
    QTest::addColumn<bool>("streamBody");
    QTest::addColumn<int>("result");

    const QByteArray json("application/json");
    const QByteArray stream(Util::QVariantContentType);
    QTest::newRow("search: JSON to a data-stream request") << DirectSearch << true << json << false << 2;
    QTest::newRow("search: a data stream to a JSON request") << DirectSearch << false << stream << true << 2;
    // Upper and lower case do not matter in a media type, and what follows the semicolon is no
    // part of it. A plain comparison of the whole header would take this body for JSON.
    QTest::newRow("search: a data stream, type in capitals and with a parameter")
        << DirectSearch << false << QByteArray("Application/X-QVariant; charset=binary") << true << 2;
    QTest::newRow("search: JSON with a parameter")
        << DirectSearch << true << QByteArray("application/json; charset=utf-8") << false << 2;
    // With no declared type, the form that was asked for is all there is to go by.
    QTest::newRow("search: no type declared, read as asked") << DirectSearch << true << QByteArray() << true << 2;
    QTest::newRow("creation: JSON to a data-stream request") << CreateSearch << true << json << false << 2;
    QTest::newRow("page: JSON to a data-stream request") << Page << true << json << false << 2;
    QTest::newRow("page: a data stream to a JSON request") << Page << false << stream << true << 2;
    QTest::newRow("fields: a data stream") << Fields << false << stream << true << 2;
}

void TestSearchClient::repliesReadByTheirDeclaredType()
{
    QFETCH(Request, request);
    QFETCH(bool, dataStream);
    QFETCH(QByteArray, type);
    QFETCH(bool, streamBody);
    QFETCH(int, result);

    // The shape follows the request: an object with a count, a page, or a list. Each holds two of
    // what is counted, so a good reading gives 2 in all rows.
    QVariant value;
    if (request == CreateSearch)
        value = QVariantMap {{"results", 2}, {"cache_id", someCache.toString()}};
    else if (request == Page)
        value = QVariantMap {{"total", 2}, {"results", QVariantList {namedHit(1, "A"), namedHit(2, "A")}}};
    else if (request == Fields)
        value = QVariantList {Search::SearchField(QStringLiteral("Clip name"), Search::SEARCH_FILES, Search::CLIPNAME,
                                  QVariant::String, {Search::CONTAINS})
                                  .toJSON(),
            QVariantMap {{"name", "Reel"}, {"group", "SEARCH_FILES"}, {"custom_field", "reel"}}};
    else
        value = QVariantList {namedHit(1, "A"), namedHit(2, "A")};
    // The body is written by streamBody and not by the type, so that the header remains the
    // client's only hint about its form.
    const QByteArray body = streamBody ? Util::qvariantToByteArray(value) : JSON::VariantToJSON(value);
    TestHttp::Reply reply = TestHttp::Reply::text(200, body, type);
    // text() sets the headers from the type it is given; they are cleared so that the reply goes
    // out without a Content-Type.
    if (type.isEmpty())
        reply.headers.clear();
    m_server.clearRoutes();
    m_server.route("*", QStringLiteral("/search*"), reply);
    PortedClient client(QHostAddress(m_server.host()), m_server.port());
    client.setAllowQVariant(dataStream);
    QCOMPARE(ask(client, request), result);
    QVERIFY2(!client.didError(), qPrintable(client.getError()));
}

// A service that claims the largest total: a walk reads its limit, in as many pages of 50 at
// most, and says that it stopped there.
void TestSearchClient::walkLimits_data()
{
    QTest::addColumn<bool>("clipWalk");
    // How many hits each page brings, whatever number the client asks for.
    QTest::addColumn<int>("perPage");
    QTest::addColumn<Pages>("pages");
    QTest::addColumn<int>("records");

    // With the limit of 120 set in the test, the walk reads as if the total were 120: 50, 50 and
    // 20.
    const Pages filled {{0, 50}, {50, 50}, {100, 20}};
    for (const bool clips : {false, true}) {
        const char *walk = clips ? "clips" : "assets";
        QTest::newRow(qPrintable(QStringLiteral("%1: full pages").arg(walk))) << clips << 50 << filled << 120;
        // A limit of 120 in pages of 50 allows three requests, 2.4 rounded up. The start moves on
        // by the one hit that came and not by the 50 asked for, so the pages begin at 0, 1 and 2
        // and three records are gathered. Without a bound on the pages, such a service could keep
        // the walk going for 120 requests.
        QTest::newRow(qPrintable(QStringLiteral("%1: one hit a page").arg(walk)))
            << clips << 1 << Pages {{0, 50}, {1, 50}, {2, 50}} << 3;
        // Each page brings 500 hits, but no more are taken than were asked for: 50 + 50 + 20 =
        // 120. Taking them all would pass the limit with the first page.
        QTest::newRow(qPrintable(QStringLiteral("%1: pages with more than asked").arg(walk)))
            << clips << 500 << filled << 120;
    }
}

void TestSearchClient::walkLimits()
{
    QFETCH(bool, clipWalk);
    QFETCH(int, perPage);
    QFETCH(Pages, pages);
    QFETCH(int, records);

    const int claimed = std::numeric_limits<int>::max();
    m_server.clearRoutes();
    m_server.clearRequests();
    m_server.route("POST", QStringLiteral("/search/cached"),
        TestHttp::Reply::json(
            JSON::VariantToJSON(QVariantMap {{"results", claimed}, {"cache_id", someCache.toString()}})));
    m_server.route("GET", QStringLiteral("/search/cached/*"),
        TestHttp::Reply::json(JSON::VariantToJSON(QVariantMap {{"total", claimed}, {"results", clipHits(perPage)}})));
    m_server.route("DELETE", QStringLiteral("/search/cached/*"), TestHttp::Reply::json("true"));
    PortedClient client(QHostAddress(m_server.host()), m_server.port());
    client.setAllowQVariant(false);
    // Checked before it is changed, so a new client is known to start with the default limit.
    QCOMPARE(client.walkLimit(), Search::JSONClient::defaultWalkLimit);
    client.setWalkLimit(120);
    // The walk must say in the log that it stopped early; without this message the test fails.
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("walk stopped after %1 of").arg(records)));

    int count = 0;
    if (clipWalk) {
        QList<Qorm::ClipData> clips;
        count = client.getMediaSpaceClips(walkedSpace, clips);
    } else {
        QList<Qorm::AssetData> assets;
        count = client.getMediaSpaceAssets(walkedSpace, assets);
    }
    QCOMPARE(count, records);
    QCOMPARE(walkTargets(m_server.requests()), walk(pages, true));
    // The records gathered are kept and the search is deleted, and still the client ends with an
    // error, so a caller can tell a cut walk from a full one. The message outlasts the deletion,
    // which is sent last and succeeds.
    QCOMPARE(client.getError(),
        QStringLiteral("Too many results: the walk stopped after %1 of %2").arg(records).arg(claimed));
}

// Runs the tests with a QCoreApplication, so no display is needed. The moc file is included below
// because the class with Q_OBJECT is defined in a source file and not in a header.
QTEST_GUILESS_MAIN(TestSearchClient)
#include "tst_searchclient.moc"
