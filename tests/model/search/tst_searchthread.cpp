// The search thread over the search service's stand-in: direct searches sorted and handed over
// once per signal, duplicates skipped while the worker is busy, cached searches with their pages
// and their deletion, failures, and requests that arrive while a worker starts or ends.
#include "MessageCapture.h"
#include "PlainServiceClient.h"
#include "TestHttpServer.h"
#include "TestSearchService.h"
#include "interchange/searchclient/SearchJSONClient.h"
#include "model/search/SearchThread.h"
#include "model/users/User.h"
#include "records/searchdescription/SearchBuilders.h"

#include <QSignalSpy>
#include <QtTest>

#include <atomic>
#include <memory>

Q_DECLARE_METATYPE(TestSearch::Service::Faults)
Q_DECLARE_METATYPE(TestHttp::Reply)

namespace {

// A search told apart by its text, which every hit meets (any clip id): these tests follow the
// searches the thread sends, not what they find.
Search::Description named(const QString &text)
{
    Search::Description description(text);
    description.search.rule = Search::MATCH_ANY;
    description.search.filters.append(Search::Filter(Search::CLIPNAME, Search::CONTAINS, text));
    description.search.filters.append(Search::Filter(Search::CLIP_ID, Search::GREATER_THAN, 0));
    return description;
}

QList<int> clipIDs(const QList<Search::Result> &results)
{
    QList<int> ids;
    for (const Search::Result &result : results)
        ids << result.clipID;
    return ids;
}

// The clip names the stand-in was asked for, in order.
QStringList searchedNames(const TestSearch::Service &service)
{
    QStringList names;
    for (const QVariant &tree : service.searchTrees()) {
        const QVariantList filters = tree.toMap().value(QStringLiteral("filters")).toList();
        names << (filters.isEmpty() ? QString() : filters.first().toMap().value(QStringLiteral("search")).toString());
    }
    return names;
}

// The thread's signals as the search store hears them: queued into the test's thread (a spy on
// the thread object itself would be filled in the worker's thread, beside the test reading it).
class Heard : public QObject
{
    Q_OBJECT

public:
    explicit Heard(Search::Thread *thread)
        : QObject(thread)
    {
        connect(thread, &Search::Thread::completed, this, &Heard::completed, Qt::QueuedConnection);
        connect(thread, &Search::Thread::searchCreated, this, &Heard::searchCreated, Qt::QueuedConnection);
        connect(
            thread, &Search::Thread::rangeRequestCompleted, this, &Heard::rangeRequestCompleted, Qt::QueuedConnection);
        connect(thread, &Search::Thread::rangeRequestFailed, this, &Heard::rangeRequestFailed, Qt::QueuedConnection);
        connect(thread, &Search::Thread::failed, this, &Heard::failed, Qt::QueuedConnection);
    }

signals:
    void completed(Search::Description);
    void searchCreated(const QUuid &cache_id, int results);
    void rangeRequestCompleted(QUuid request_id);
    void rangeRequestFailed(QUuid request_id, QString message);
    void failed(Search::Description, QString, bool);
};

Heard *hear(Search::Thread *thread)
{
    return new Heard(thread);
}

} // namespace

class TestSearchThread : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void directResultsLargestClipFirst();
    void duplicatesWhileBusy();
    void invalidSearchSkippedAlone();
    void keywordsExpandedBeforeSending();
    void directWorkerEndsAndStartsAgain();
    void failedSearchSaysWhy_data();
    void failedSearchSaysWhy();
    void failureWordsSayWhatCame_data();
    void failureWordsSayWhatCame();
    void cachedSearchAndPages();
    void cachedSearchWithoutResults();
    void onlyTheNewestRangeRequestIsServed();
    void failedPage_data();
    void failedPage();
    void destroyedAsItStarts();
    void installedForTheStores();

private:
    std::unique_ptr<Search::Thread> makeThread(bool caching);

    TestSearch::Service m_search;
    TestHttp::Server m_server;
};

void TestSearchThread::initTestCase()
{
    m_search.attach(m_server);
    QVERIFY2(m_server.start(), qPrintable(m_server.errorString()));
    User::current().setUserName(QStringLiteral("ada"));
}

void TestSearchThread::init()
{
    m_search.setFaults({});
    m_search.setHits({TestSearch::clipHit(3), TestSearch::clipHit(9), TestSearch::clipHit(5)});
    m_search.clearTrees();
}

std::unique_ptr<Search::Thread> TestSearchThread::makeThread(bool caching)
{
    auto thread = std::make_unique<Search::Thread>(nullptr);
    const quint16 port = m_server.port();
    thread->setClientMaker([port] { return std::make_unique<TestHttp::PlainServiceClient<Search::JSONClient>>(port); });
    thread->enableCaching(caching);
    return thread;
}

void TestSearchThread::directResultsLargestClipFirst()
{
    const auto thread = makeThread(false);
    QSignalSpy completed(hear(thread.get()), &Heard::completed);
    thread->search(named(QStringLiteral("A001")));
    QVERIFY(completed.wait());

    const auto sent = completed.first().first().value<Search::Description>();
    QCOMPARE(sent.name, QStringLiteral("A001"));
    QCOMPARE(sent.user, QStringLiteral("ada"));
    QCOMPARE(clipIDs(thread->takeDirectResults()), (QList<int> {9, 5, 3}));
    // Taken once: nothing waits any more.
    QVERIFY(thread->takeDirectResults().isEmpty());
}

void TestSearchThread::duplicatesWhileBusy()
{
    TestSearch::Service::Faults faults;
    faults.directDelayMs = 300;
    m_search.setFaults(faults);
    const auto thread = makeThread(false);
    QSignalSpy completed(hear(thread.get()), &Heard::completed);

    thread->search(named(QStringLiteral("running")));
    QTRY_COMPARE(m_search.searchTrees().size(), 1); // the worker is busy with it
    thread->search(named(QStringLiteral("B")));
    Search::Description renamed = named(QStringLiteral("B"));
    renamed.name = QStringLiteral("another name");
    renamed.groups = Search::SEARCH_CLIPS;
    thread->search(renamed); // the same tree: skipped
    thread->search(named(QStringLiteral("running"))); // equal to the one running: runs again

    QTRY_COMPARE(completed.size(), 3);
    QCOMPARE(searchedNames(m_search), (QStringList {"running", "B", "running"}));
    for (int i = 0; i < 3; ++i)
        QCOMPARE(thread->takeDirectResults().size(), 3);
}

void TestSearchThread::invalidSearchSkippedAlone()
{
    TestSearch::Service::Faults faults;
    faults.directDelayMs = 200;
    m_search.setFaults(faults);
    const auto thread = makeThread(false);
    QSignalSpy completed(hear(thread.get()), &Heard::completed);

    thread->search(named(QStringLiteral("first")));
    QTRY_COMPARE(m_search.searchTrees().size(), 1);
    thread->search(Search::Description(QStringLiteral("no conditions")));
    thread->search(named(QStringLiteral("behind it")));

    QTRY_COMPARE(completed.size(), 2);
    QCOMPARE(completed.last().first().value<Search::Description>().name, QStringLiteral("behind it"));
    QCOMPARE(searchedNames(m_search), (QStringList {"first", "behind it"}));
}

// "A OR B" as one exact value goes out as a node of one filter per keyword; the search equal to
// the expanded one is then a duplicate of it.
void TestSearchThread::keywordsExpandedBeforeSending()
{
    TestSearch::Service::Faults faults;
    faults.directDelayMs = 200;
    m_search.setFaults(faults);
    const auto thread = makeThread(false);
    QSignalSpy completed(hear(thread.get()), &Heard::completed);
    thread->search(named(QStringLiteral("busy")));
    QTRY_COMPARE(m_search.searchTrees().size(), 1);

    Search::Description keywords(QStringLiteral("keywords"));
    keywords.search.filters.append(Search::Filter(Search::TAPE, Search::EQUAL_TO, QStringLiteral("A001 OR A002")));
    thread->search(keywords);
    Search::Description expanded(QStringLiteral("expanded by hand"));
    Search::SearchNode either;
    either.rule = Search::MATCH_ANY;
    either.filters << Search::Filter(Search::TAPE, Search::EQUAL_TO, QStringLiteral("A001"))
                   << Search::Filter(Search::TAPE, Search::EQUAL_TO, QStringLiteral("A002"));
    expanded.search.children.append(either);
    QCOMPARE(Search::parseForKeywords(keywords).search, expanded.search);
    thread->search(expanded); // equal to the expanded search waiting: skipped

    QTRY_COMPARE(completed.size(), 2);
    QCOMPARE(completed.last().first().value<Search::Description>().search, expanded.search);
    const QVariantList trees = m_search.searchTrees();
    QCOMPARE(trees.size(), 2);
    QCOMPARE(trees.last(), expanded.search.toJSON(0));
}

void TestSearchThread::directWorkerEndsAndStartsAgain()
{
    const auto thread = makeThread(false);
    QSignalSpy completed(hear(thread.get()), &Heard::completed);
    thread->search(named(QStringLiteral("one")));
    QVERIFY(completed.wait());
    QTRY_VERIFY(thread->isFinished());
    thread->search(named(QStringLiteral("two")));
    QTRY_COMPARE(completed.size(), 2);

    // Each search as soon as the last was handed over: some arrive while the worker ends, some
    // while it starts, none is lost.
    constexpr int rounds = 60;
    for (int i = 0; i < rounds; ++i) {
        thread->search(named(QString::number(i)));
        QTRY_COMPARE(completed.size(), 3 + i);
    }
    QCOMPARE(m_search.searchTrees().size(), 2 + rounds);
}

void TestSearchThread::failedSearchSaysWhy_data()
{
    QTest::addColumn<bool>("cached");
    QTest::addColumn<int>("status");
    // The service's own words, which the user is shown.
    QTest::addColumn<QString>("said");
    QTest::newRow("direct, the service fails") << false << 500 << "search failed";
    QTest::newRow("direct, the service refuses the tree") << false << 0 << "search not supported: field";
    QTest::newRow("cached, the service fails") << true << 500 << "search failed";
    QTest::newRow("cached, the service refuses the tree") << true << 0 << "search not supported: field";
}

// A search the service answers with an error ends with the failure and what the service said,
// never as a search that found nothing; the next search runs as ever.
void TestSearchThread::failedSearchSaysWhy()
{
    QFETCH(bool, cached);
    QFETCH(int, status);
    QFETCH(QString, said);
    TestSearch::Service::Faults faults;
    faults.directStatus = cached ? 0 : status;
    faults.createStatus = cached ? status : 0;
    m_search.setFaults(faults);
    const auto thread = makeThread(cached);
    Heard *heard = hear(thread.get());
    QSignalSpy completed(heard, &Heard::completed);
    QSignalSpy created(heard, &Heard::searchCreated);
    QSignalSpy failed(heard, &Heard::failed);
    Search::Description description = named(QStringLiteral("A"));
    if (status == 0)
        description.search.filters.append(Search::Filter(Search::ASSET_NLE_ID, Search::EQUAL_TO, QStringLiteral("x")));
    thread->search(description);
    QVERIFY(failed.wait());
    QVERIFY2(failed.first().at(1).toString().contains(said), qPrintable(failed.first().at(1).toString()));
    // A tree the service refuses (400) is refused again; a failing service may answer later.
    QCOMPARE(failed.first().at(2).toBool(), status == 0);
    QCOMPARE(completed.size(), 0);
    QCOMPARE(created.size(), 0);
    QVERIFY(thread->takeDirectResults().isEmpty());

    m_search.setFaults({});
    thread->search(named(QStringLiteral("B")));
    if (cached)
        QVERIFY(created.wait());
    else
        QVERIFY(completed.wait());
    QCOMPARE(failed.size(), 1);
}

void TestSearchThread::failureWordsSayWhatCame_data()
{
    QTest::addColumn<bool>("cached");
    QTest::addColumn<TestHttp::Reply>("reply");
    QTest::addColumn<QString>("said");

    // A gateway's error page is its status and reason, never its markup over many lines.
    const TestHttp::Reply gateway = TestHttp::Reply::text(502,
        "<html>\r\n<head><title>502 Bad Gateway</title></head>\r\n<body>\r\n<center><h1>502 Bad "
        "Gateway</h1></center>\r\n<hr><center>nginx</center>\r\n</body>\r\n</html>\r\n",
        "text/html");
    // A sign-in page that came in place of the hits says so, not only "Invalid reply".
    const TestHttp::Reply signIn = TestHttp::Reply::text(
        200, "<!DOCTYPE html>\n<html><head><title>Sign in</title></head></html>\n", "text/html");
    QTest::newRow("direct, a gateway's page") << false << gateway << "HTTP 502: Bad Gateway";
    QTest::newRow("cached, a gateway's page") << true << gateway << "HTTP 502: Bad Gateway";
    QTest::newRow("direct, a sign-in page")
        << false << signIn << "the search service answered with a web page titled \"Sign in\", not a list of hits";
    QTest::newRow("cached, a sign-in page")
        << true << signIn << "the search service answered with a web page titled \"Sign in\", not a search";
}

void TestSearchThread::failureWordsSayWhatCame()
{
    QFETCH(bool, cached);
    QFETCH(TestHttp::Reply, reply);
    QFETCH(QString, said);
    TestHttp::Server answering;
    answering.route("*", QStringLiteral("/*"), reply);
    QVERIFY2(answering.start(), qPrintable(answering.errorString()));
    auto thread = std::make_unique<Search::Thread>(nullptr);
    const quint16 port = answering.port();
    thread->setClientMaker([port] { return std::make_unique<TestHttp::PlainServiceClient<Search::JSONClient>>(port); });
    thread->enableCaching(cached);
    QSignalSpy failed(hear(thread.get()), &Heard::failed);
    MessageCapture quiet;
    thread->search(named(QStringLiteral("A")));
    QVERIFY(failed.wait());
    QCOMPARE(failed.first().at(1).toString(), said);
    thread.reset();
}

void TestSearchThread::cachedSearchAndPages()
{
    auto thread = makeThread(true);
    QSignalSpy created(hear(thread.get()), &Heard::searchCreated);
    QSignalSpy served(hear(thread.get()), &Heard::rangeRequestCompleted);
    // The stand-in counts over the whole test.
    const int deletedBefore = m_search.deletedCount();

    thread->search(named(QStringLiteral("first")));
    QVERIFY(created.wait());
    const QUuid firstCache = created.first().at(0).toUuid();
    QVERIFY(!firstCache.isNull());
    QCOMPARE(created.first().at(1).toInt(), 3);

    Search::ResultRequest request;
    request.requestID = QUuid::createUuid();
    request.cacheID = firstCache;
    request.start = 1;
    request.count = 2;
    thread->requestRange(request);
    QVERIFY(served.wait());
    QCOMPARE(served.first().first().toUuid(), request.requestID);
    const Search::ResultFromCache page = thread->takeRangeRequestResults();
    QCOMPARE(page.start, 1);
    QCOMPARE(page.results.size(), 2);
    QCOMPARE(page.results.first().clipID, 9);

    // A second search: the first cached search goes before the new one is made.
    thread->search(named(QStringLiteral("second")));
    QTRY_COMPARE(created.size(), 2);
    QCOMPARE(m_search.deletedCount(), deletedBefore + 1);
    QCOMPARE(m_search.liveCaches(), QList<QUuid> {created.last().at(0).toUuid()});

    // The last one goes with the thread object.
    thread.reset();
    QVERIFY(m_search.liveCaches().isEmpty());
    QCOMPARE(m_search.deletedCount(), deletedBefore + 2);
}

void TestSearchThread::cachedSearchWithoutResults()
{
    m_search.setHits({});
    const auto thread = makeThread(true);
    QSignalSpy created(hear(thread.get()), &Heard::searchCreated);
    thread->search(named(QStringLiteral("nothing")));
    QVERIFY(created.wait());
    QVERIFY(created.first().at(0).toUuid().isNull());
    QCOMPARE(created.first().at(1).toInt(), 0);
}

void TestSearchThread::onlyTheNewestRangeRequestIsServed()
{
    const auto thread = makeThread(true);
    QSignalSpy created(hear(thread.get()), &Heard::searchCreated);
    QSignalSpy served(hear(thread.get()), &Heard::rangeRequestCompleted);
    thread->search(named(QStringLiteral("paged")));
    QVERIFY(created.wait());

    TestSearch::Service::Faults faults;
    faults.pageDelayMs = 300;
    m_search.setFaults(faults);
    QList<QUuid> ids;
    for (int i = 0; i < 4; ++i) {
        Search::ResultRequest request;
        request.requestID = QUuid::createUuid();
        request.cacheID = created.first().at(0).toUuid();
        request.start = i;
        ids << request.requestID;
        thread->requestRange(request);
        if (i == 0) // the worker is busy with the first while the others come
            QTRY_COMPARE(m_server.lastRequest().method, QByteArray("GET"));
    }
    QTRY_COMPARE(served.size(), 2);
    QCOMPARE(served.at(0).first().toUuid(), ids.first());
    QCOMPARE(served.at(1).first().toUuid(), ids.last());
    QCOMPARE(thread->takeRangeRequestResults().start, 0);
    QCOMPARE(thread->takeRangeRequestResults().start, 3);
    QVERIFY(thread->takeRangeRequestResults().results.isEmpty());
}

void TestSearchThread::failedPage_data()
{
    QTest::addColumn<TestSearch::Service::Faults>("faults");
    QTest::addColumn<QString>("said");
    TestSearch::Service::Faults failing;
    failing.pageStatus = 500;
    TestSearch::Service::Faults dropped;
    dropped.dropCaches = true;
    TestSearch::Service::Faults errorObject;
    errorObject.pageErrorObject = true;
    QTest::newRow("500") << failing << "page failed";
    QTest::newRow("a search the service no longer holds") << dropped << "no such cached search";
    // What came in place of the page is named, not only "Invalid reply".
    QTest::newRow("an error object") << errorObject << "the search service answered with an error object";
}

// A page that cannot be read is told with what the service said, at its first failure: a client
// that tries again after its pauses, as the program's does, makes none (the store has its own).
void TestSearchThread::failedPage()
{
    QFETCH(TestSearch::Service::Faults, faults);
    QFETCH(QString, said);
    auto thread = std::make_unique<Search::Thread>(nullptr);
    const quint16 port = m_server.port();
    const auto pauses = std::make_shared<std::atomic<int>>(0);
    thread->setClientMaker([port, pauses] {
        auto client = std::make_unique<TestHttp::PlainServiceClient<Search::JSONClient>>(port);
        client->setRetryEnabled(true);
        client->setSleeper([pauses](int) { ++*pauses; });
        return client;
    });
    thread->enableCaching(true);
    m_search.setFaults(faults);
    const int creations = m_search.createdCount();
    QSignalSpy created(hear(thread.get()), &Heard::searchCreated);
    QSignalSpy failed(hear(thread.get()), &Heard::rangeRequestFailed);
    QSignalSpy served(hear(thread.get()), &Heard::rangeRequestCompleted);
    thread->search(named(QStringLiteral("page fails")));
    QVERIFY(created.wait());

    Search::ResultRequest request;
    request.requestID = QUuid::createUuid();
    request.cacheID = created.first().at(0).toUuid();
    thread->requestRange(request);
    QVERIFY(failed.wait());
    QCOMPARE(failed.first().first().toUuid(), request.requestID);
    const QString message = failed.first().at(1).toString();
    QVERIFY2(message.contains(said), qPrintable(message));
    QCOMPARE(served.size(), 0);
    QCOMPARE(pauses->load(), 0);
    QCOMPARE(m_search.createdCount(), creations + 1);
}

void TestSearchThread::destroyedAsItStarts()
{
    auto thread = makeThread(true);
    thread.reset();
    QCOMPARE(m_search.searchTrees().size(), 0);

    // Destroyed as its caching worker starts: a stop that comes before the worker has published
    // its state is not missed, and any cached search it made goes with it.
    for (int i = 0; i < 50; ++i) {
        thread = makeThread(true);
        thread->search(named(QString::number(i)));
        thread.reset();
    }
    QVERIFY(m_search.liveCaches().isEmpty());
}

void TestSearchThread::installedForTheStores()
{
    Search::Thread::install();
    QObject owner;
    Search::ThreadInterface *made = Search::makeThread(&owner);
    QVERIFY(made);
    QCOMPARE(made->object()->parent(), &owner);
    QVERIFY(qobject_cast<Search::Thread *>(made->object()));
    Search::installThreadMaker(nullptr);
}

QTEST_GUILESS_MAIN(TestSearchThread)
#include "tst_searchthread.moc"
