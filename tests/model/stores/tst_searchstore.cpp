#include "ScriptedSearchThread.h"

#include "LocalServices.h"
#include "PlainServiceClient.h"
#include "TestMetadataService.h"
#include "TestSearchService.h"

#include "GuiGapProbe.h"
#include "MessageCapture.h"
#include "TestHttpServer.h"
#include "interchange/searchclient/SearchJSONClient.h"
#include "model/assets/AssetDataGenerator.h"
#include "model/assets/AssetRegister.h"
#include "model/assets/Clip.h"
#include "model/assets/Image.h"
#include "model/entries/AssetEntry.h"
#include "model/search/ResultsNotifier.h"
#include "model/search/SearchThread.h"
#include "model/stores/SearchStore.h"
#include "records/assets/ClipData.h"
#include "records/assets/ImageEssenceData.h"
#include "records/assets/LocationData.h"
#include "records/mediaspaces/MediaSpaceData.h"
#include "records/searchdescription/SearchDescription.h"
#include "services/client/ServiceMonitorAccess.h"
#include "services/metadata/QormAPI.h"
#include "util/settings/Settings.h"
#include "util/thread/BackgroundCall.h"

#include <QMutex>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

#include <atomic>
#include <memory>

Q_DECLARE_METATYPE(Search::Result)
Q_DECLARE_METATYPE(TestSearch::Service::Faults)

using namespace Qorm;

namespace {

void setSetting(const char *path, const QVariant &value)
{
    Settings::instance()->setValue(Settings::Key(path), value, Settings::MemoryStore);
}

// Sends the search service to the gateway (the stand-in), as for a service of another site.
class GatewayMonitor : public ServiceMonitorAccess
{
public:
    Qorm::ServerData host(Qorm::Service) const override
    {
        Qorm::ServerData server;
        server.address = QHostAddress(QHostAddress::LocalHost);
        server.siteUuid = site;
        return server;
    }
    Cluster::ClusterData preferredCluster() const override { return Cluster::ClusterData(); }
    int provider() const override { return UdpProvider; }

    QUuid site = QUuid(QStringLiteral("{6a0e2a52-4b7c-4d43-8d6e-0b1f5b2a7c01}"));
};

// Finds the metadata service on this machine, and no other service.
class LocalMetadataMonitor : public ServiceMonitorAccess
{
public:
    Qorm::ServerData host(Qorm::Service service) const override
    {
        Qorm::ServerData server;
        if (service == Qorm::MetadataService)
            server.address = QHostAddress(QHostAddress::LocalHost);
        return server;
    }
    Cluster::ClusterData preferredCluster() const override { return Cluster::ClusterData(); }
    int provider() const override { return UdpProvider; }
};

// The store's pending entries (assets not valid yet) are what direct mode makes without a
// metadata service.
class ProbeStore : public SearchStore
{
public:
    int pendingCount() const { return pendingEntries.size(); }
    QList<AssetEntry *> pending() const { return pendingEntries; }
};

ClipData clipRecord(int clipID)
{
    ClipData record;
    record.setClipID(clipID);
    record.metaData().setClipName(QStringLiteral("clip %1").arg(clipID));
    return record;
}

Search::ResultWithData clipResult(int clipID)
{
    Search::ResultWithData result;
    result.clipID = clipID;
    result.clipData = clipRecord(clipID);
    return result;
}

Search::Result match(int clipID, int sequenceID, int imageID, int fileID, int logEntryID = -1)
{
    Search::Result result;
    result.clipID = clipID;
    result.sequenceID = sequenceID;
    result.imageID = imageID;
    result.fileID = fileID;
    result.logEntryID = logEntryID;
    return result;
}

QList<Search::Result> clipMatches(int count, int firstID = 1)
{
    QList<Search::Result> matches;
    for (int i = 0; i < count; ++i)
        matches.append(match(firstID + i, -1, -1, -1));
    return matches;
}

Search::ResultFromCache page(const QUuid &cacheID, int total, int start, int count, bool complete = true)
{
    Search::ResultFromCache result;
    result.cacheID = cacheID;
    result.total = total;
    result.start = start;
    result.range = count;
    result.complete = complete;
    for (int i = 0; i < count; ++i)
        result.results.append(clipResult(1000 + start + i));
    return result;
}

Search::Description namedSearch(const QString &text)
{
    Search::Description description(text);
    description.search.filters.append(Search::Filter(Search::CLIPNAME, Search::CONTAINS, text));
    return description;
}

// The stores' search threads ask the stand-in on that port through a client that tries again
// after a pause, as the program's does; the pauses are only counted, in what this returns.
std::shared_ptr<std::atomic<int>> useRetryingSearchThreads(quint16 port)
{
    const auto pauses = std::make_shared<std::atomic<int>>(0);
    Search::installThreadMaker([port, pauses](QObject *parent) -> Search::ThreadInterface * {
        auto *thread = new Search::Thread(parent);
        thread->setClientMaker([port, pauses] {
            auto client = std::make_unique<TestHttp::PlainServiceClient<Search::JSONClient>>(port);
            client->setTimeout(5);
            client->setRetryEnabled(true);
            client->setSleeper([pauses](int) { ++*pauses; });
            return client;
        });
        return thread;
    });
    return pauses;
}

void addSome(QObject *store, const char *slot, int times = 1)
{
    for (int i = 0; i < times; ++i)
        QVERIFY(QMetaObject::invokeMethod(store, slot, Qt::DirectConnection));
}

const QUuid cacheA(QStringLiteral("{11111111-2222-4333-8444-555555555555}"));

} // namespace

class TestSearchStore : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void withoutThreadNothingIsFound();
    void directModeAddsMatchesInBatches();
    void directModeKinds_data();
    void directModeKinds();
    void directModeSameClipInOneBatch();
    void initDropsResultsOfTheEarlierSearch();
    void directModeMatchesWaitFromTheCount();
    void directModeRefreshAddsToEntriesHeld();
    void directModeOrderIsStable_data();
    void directModeOrderIsStable();
    void clipRecordsNotReadAreReadAgain_data();
    void clipRecordsNotReadAreReadAgain();
    void pagedModeNoResults();
    void pagedModeShowsPage();
    void pagedModeSupersededReplyIsIgnored();
    void pagedModeIncompletePageIsAskedAgain();
    void pagedModeFailureRerunsSearch();
    void pagedModeFailureOfAPageLeftIsIgnored_data();
    void pagedModeFailureOfAPageLeftIsIgnored();
    void failedPagesWaitTheGrowingPause_data();
    void failedPagesWaitTheGrowingPause();
    void failedSearchIsToldAsAFailure_data();
    void failedSearchIsToldAsAFailure();
    void serviceAwayKeepsTheRowsUntilItAnswers_data();
    void serviceAwayKeepsTheRowsUntilItAnswers();
    void refusalIsToldAtOnce_data();
    void refusalIsToldAtOnce();
    void paging_data();
    void paging();
    void sorting_data();
    void sorting();
    void mediaSpaceUUID_data();
    void mediaSpaceUUID();
    void excludeVirtualSubclips_data();
    void excludeVirtualSubclips();

private:
    std::unique_ptr<ProbeStore> makeStore(bool paged);

    QTemporaryDir m_home;
    ScriptedSearchThread *m_thread = nullptr;
};

void TestSearchStore::initTestCase()
{
    QVERIFY(m_home.isValid());
    qputenv("XDG_CONFIG_HOME", m_home.filePath(QStringLiteral("config")).toUtf8());
    Settings::setConfFile(m_home.filePath(QStringLiteral("client.conf")));
    // The store base reads a search-service setting; with nowhere to ask it fails at once.
    setSetting("client/retry-connect", false);
}

void TestSearchStore::init()
{
    m_thread = nullptr;
    Search::installThreadMaker([this](QObject *parent) {
        m_thread = new ScriptedSearchThread(parent);
        return m_thread;
    });
}

void TestSearchStore::cleanup()
{
    // A store reads its subclip setting on a background thread that outlives it; its messages
    // must not reach the test logger while it moves on to the next test function.
    Thread::backgroundPool()->waitForDone();
    Search::installThreadMaker(nullptr);
    ServiceMonitorAccess::install(nullptr);
    setSetting("mediabrowser/paged-search-results", QVariant());
}

std::unique_ptr<ProbeStore> TestSearchStore::makeStore(bool paged)
{
    setSetting("mediabrowser/paged-search-results", paged);
    auto store = std::make_unique<ProbeStore>();
    store->setDescription(namedSearch(QStringLiteral("interview")));
    return store;
}

void TestSearchStore::withoutThreadNothingIsFound()
{
    Search::installThreadMaker(nullptr);
    MessageCapture capture;
    ProbeStore store;
    QVERIFY(capture.mentions(QStringLiteral("no search thread")));
    QSignalSpy started(Search::ResultsNotifier::instance(), &Search::ResultsNotifier::searchStarted);
    store.setDescription(namedSearch(QStringLiteral("interview")));
    store.init();
    QCOMPARE(started.count(), 1);
    QVERIFY(capture.mentions(QStringLiteral("nothing is searched")));
    QCOMPARE(store.count(), 0);
    QVERIFY(store.setCurrentPage(1));
    QCOMPARE(store.count(), 0);
}

void TestSearchStore::directModeAddsMatchesInBatches()
{
    auto store = makeStore(false);
    QVERIFY(m_thread);
    QVERIFY(!m_thread->caching);
    QVERIFY(store->supportsPaging());

    QSignalSpy started(Search::ResultsNotifier::instance(), &Search::ResultsNotifier::searchStarted);
    QSignalSpy completed(Search::ResultsNotifier::instance(), &Search::ResultsNotifier::searchCompleted);
    store->init();
    QCOMPARE(started.count(), 1);
    QCOMPARE(m_thread->searches.size(), 1);
    QCOMPARE(m_thread->searches.first(), namedSearch(QStringLiteral("interview")));

    m_thread->finishDirect(clipMatches(25));
    QCOMPARE(m_thread->directTakes, 1);
    QCOMPARE(completed.count(), 1);
    QCOMPARE(completed.first().at(1).toInt(), 25);
    QCOMPARE(store->pendingCount(), 0); // nothing before the event loop turns

    const QList<int> batches {10, 20, 25, 25};
    for (int expected : batches) {
        addSome(store.get(), "onAddSomeMatches");
        QCOMPARE(store->pendingCount(), expected);
    }
    // The clips are loaded by id: they stay pending until valid.
    QCOMPARE(store->count(), 0);
    QCOMPARE(store->pending().first()->clip->clipID(), 1);

    // The chain also runs by itself from the event loop, and ends.
    m_thread->finishDirect(clipMatches(12, 100));
    QTRY_COMPARE(store->pendingCount(), 37);
}

void TestSearchStore::directModeKinds_data()
{
    QTest::addColumn<Search::Result>("result");
    QTest::addColumn<int>("pending");
    QTest::addColumn<QString>("debug");

    QTest::newRow("clip wins") << match(5, 6, 7, 8) << 1 << QString();
    QTest::newRow("sequence") << match(-1, 6, 7, 8) << 1 << "sequence: 6";
    QTest::newRow("image") << match(-1, -1, 7, 8) << 1 << "image: 7";
    QTest::newRow("file") << match(-1, -1, -1, 8) << 1 << "file: 8";
    QTest::newRow("no kind skipped") << match(-1, -1, -1, -1) << 0 << QString();
}

void TestSearchStore::directModeKinds()
{
    QFETCH(Search::Result, result);
    QFETCH(int, pending);
    QFETCH(QString, debug);

    auto store = makeStore(false);
    store->init();
    MessageCapture capture;
    m_thread->finishDirect({result});
    addSome(store.get(), "onAddSomeMatches");
    // A sequence made by id without a register counts as valid at once.
    QCOMPARE(store->pendingCount() + store->count(), pending);
    if (!debug.isEmpty())
        QVERIFY2(capture.contains(debug), qPrintable(capture.all().join(QLatin1Char('\n'))));
    if (pending) {
        const AssetEntry *entry = store->count() ? store->entry(0) : store->pending().first();
        QCOMPARE(bool(entry->clip), result.clipID != -1);
        QCOMPARE(bool(entry->sequence), result.clipID == -1 && result.sequenceID != -1);
    }
}

void TestSearchStore::directModeSameClipInOneBatch()
{
    // The register keeps one live clip per id.
    AssetRegister assets;
    auto store = makeStore(false);
    store->init();
    // Three log entries of one clip: three entries over one live clip.
    m_thread->finishDirect({match(9, -1, -1, -1, 1), match(9, -1, -1, -1, 2), match(9, -1, -1, -1, 3)});
    addSome(store.get(), "onAddSomeMatches");
    QCOMPARE(store->pendingCount(), 3);
    const QList<AssetEntry *> entries = store->pending();
    QCOMPARE(entries.at(0)->logEntryID, 1);
    QCOMPARE(entries.at(2)->logEntryID, 3);
    QCOMPARE(entries.at(0)->clip, entries.at(2)->clip);
    // The same match again merges with the entry held.
    m_thread->finishDirect({match(9, -1, -1, -1, 2)});
    addSome(store.get(), "onAddSomeMatches");
    QCOMPARE(store->pendingCount(), 3);
}

void TestSearchStore::initDropsResultsOfTheEarlierSearch()
{
    auto store = makeStore(false);
    store->init();
    m_thread->finishDirect(clipMatches(25));
    addSome(store.get(), "onAddSomeMatches");
    QCOMPARE(store->pendingCount(), 10);

    // A new search while 15 matches of the old one wait: none of them turns up.
    store->setDescription(namedSearch(QStringLiteral("river")));
    store->init();
    QCOMPARE(store->pendingCount(), 0);
    addSome(store.get(), "onAddSomeMatches", 3);
    QCOMPARE(store->pendingCount(), 0);
    m_thread->finishDirect(clipMatches(2, 500));
    addSome(store.get(), "onAddSomeMatches");
    QCOMPARE(store->pendingCount(), 2);
    QCOMPARE(store->pending().first()->clip->clipID(), 500);
}

// The count of a first fill is told before its matches are entries: they wait from then on. A
// refresh's matches of entries held already do not wait twice.
void TestSearchStore::directModeMatchesWaitFromTheCount()
{
    AssetRegister assets;
    auto store = makeStore(false);
    QSignalSpy waiting(store.get(), &AssetDataStore::waitingChanged);
    store->init();
    int toldWaiting = -1;
    QMetaObject::Connection told = connect(Search::ResultsNotifier::instance(),
        &Search::ResultsNotifier::searchCompleted, this, [&] { toldWaiting = store->waitingCount(); });
    m_thread->finishDirect(clipMatches(12));
    QCOMPARE(toldWaiting, 12);
    QCOMPARE(store->pendingCount(), 0);
    addSome(store.get(), "onAddSomeMatches");
    QCOMPARE(store->waitingCount(), 12);
    addSome(store.get(), "onAddSomeMatches");
    QCOMPARE(store->pendingCount(), 12);
    QCOMPARE(store->waitingCount(), 12);
    QVERIFY(waiting.count() > 0);

    store->refresh();
    m_thread->finishDirect(clipMatches(12));
    QCOMPARE(toldWaiting, 12);
    addSome(store.get(), "onAddSomeMatches");
    addSome(store.get(), "onAddSomeMatches");
    QCOMPARE(store->waitingCount(), 12);
    disconnect(told);
}

void TestSearchStore::directModeRefreshAddsToEntriesHeld()
{
    AssetRegister assets;
    auto store = makeStore(false);
    store->init();
    m_thread->finishDirect(clipMatches(3));
    addSome(store.get(), "onAddSomeMatches");
    QCOMPARE(store->pendingCount(), 3);

    QSignalSpy started(Search::ResultsNotifier::instance(), &Search::ResultsNotifier::searchStarted);
    QSignalSpy cleared(store.get(), &AssetDataStore::beginClear);
    store->refresh();
    QCOMPARE(started.count(), 1);
    QCOMPARE(m_thread->searches.size(), 2);
    QCOMPARE(cleared.count(), 0);
    QCOMPARE(store->pendingCount(), 3);
    // Matches already held merge; a match gone from the results stays until the next init().
    m_thread->finishDirect(clipMatches(3, 2));
    addSome(store.get(), "onAddSomeMatches");
    QCOMPARE(store->pendingCount(), 4);
}

// A media space's listing keeps one order whichever of its assets loads first: the search
// thread's (clip ids, largest first), then names (the images here, and the rows of one clip, whose
// log entries are not read yet), then ids.
void TestSearchStore::directModeOrderIsStable_data()
{
    QTest::addColumn<QList<int>>("loads");
    QTest::newRow("in the order matched") << QList<int> {0, 1, 2, 3, 4};
    QTest::newRow("backwards") << QList<int> {4, 3, 2, 1, 0};
    QTest::newRow("scrambled") << QList<int> {3, 0, 4, 2, 1};
}

void TestSearchStore::directModeOrderIsStable()
{
    QFETCH(QList<int>, loads);
    // One stand-in for all rows: the clients keep their connections to it.
    static TestMetadataService service;
    static const bool started = service.start();
    QVERIFY(started);
    service.reset();
    ServiceMonitorAccess::install(std::make_shared<LocalMetadataMonitor>());
    static TestMetadata::StandInClient client(service.port());
    QormAPI::setClientForTesting(&client);
    const auto restore = qScopeGuard([] { QormAPI::setClientForTesting(nullptr); });
    for (int id : {10, 20, 30})
        service.put(QStringLiteral("clips"), id, clipRecord(id).toJSON(0).toMap());

    AssetRegister assets;
    auto store = makeStore(false);
    store->setDescription(Search::buildMediaSpaceSearch(MediaSpaceData()));
    store->init();
    // As the service may answer equal clip ids: in any order.
    m_thread->finishDirect({match(20, -1, -1, -1, 2), match(-1, -1, 7, -1), match(30, -1, -1, -1),
        match(20, -1, -1, -1), match(10, -1, -1, -1), match(-1, -1, 8, -1), match(20, -1, -1, -1, 1)});
    addSome(store.get(), "onAddSomeMatches");
    QCOMPARE(store->pendingCount(), 7);
    QCOMPARE(store->count(), 0);

    // The assets load, one after another, in the row's order.
    const auto imageRecord = [](int id, const QString &file) {
        ImageEssenceData image;
        image.setEssenceID(id);
        FileLocationData location;
        location.setMediaSpaceLocations(
            {LocationData(id, 11, QStringLiteral("A"), QUuid(), QString(), file, false, QDateTime(), QVariant())});
        image.setFileLocationData(location);
        return image;
    };
    const QList<std::function<void()>> assetLoads {
        [] { Clip::getClip(30, Asset::Synchronous); },
        [] { Clip::getClip(20, Asset::Synchronous); },
        [] { Clip::getClip(10, Asset::Synchronous); },
        [&] { Image::getImage(7, Asset::Asynchronous)->update(imageRecord(7, QStringLiteral("m/Berry.png"))); },
        [&] { Image::getImage(8, Asset::Asynchronous)->update(imageRecord(8, QStringLiteral("m/Apple.png"))); },
    };
    for (int load : loads)
        assetLoads.at(load)();
    QTRY_COMPARE(store->count(), 7);

    QStringList rows;
    for (AssetEntry *entry : store->entries()) {
        rows << (entry->clip ? QStringLiteral("clip %1 log %2").arg(entry->clip->clipID()).arg(entry->logEntryID)
                             : QStringLiteral("image %1").arg(entry->getName()));
    }
    QCOMPARE(rows,
        QStringList({"clip 30 log -1", "clip 20 log -1", "clip 20 log 1", "clip 20 log 2", "clip 10 log -1",
            "image Apple", "image Berry"}));
}

enum class ClipReadFault { Refused, Failing, SignInPage };
Q_DECLARE_METATYPE(ClipReadFault)

void TestSearchStore::clipRecordsNotReadAreReadAgain_data()
{
    QTest::addColumn<ClipReadFault>("fault");
    QTest::addColumn<QString>("said");
    QTest::newRow("refused") << ClipReadFault::Refused << "refused";
    QTest::newRow("503") << ClipReadFault::Failing << "HTTP 503";
    // What it says is the facade's reader's.
    QTest::newRow("a proxy's sign-in page") << ClipReadFault::SignInPage << QString();
}

// A media space's clips whose records the metadata service does not give are counted as not
// read, never as loading while nothing loads, with the reason; each is tried once (the client,
// which tries again after its own pauses, makes none) and read again after a pause that grows
// with each round that fails (here 1, 2, 4, 8 ms), until the service gives them: then they fill
// the list by themselves and no pause waits.
void TestSearchStore::clipRecordsNotReadAreReadAgain()
{
    QFETCH(ClipReadFault, fault);
    QFETCH(QString, said);
    static TestMetadataService service;
    static const bool started = service.start();
    QVERIFY(started);
    service.reset();
    ServiceMonitorAccess::install(std::make_shared<LocalMetadataMonitor>());
    for (int id : {10, 20, 30})
        service.put(QStringLiteral("clips"), id, clipRecord(id).toJSON(0).toMap());
    const auto sleeps = std::make_shared<std::atomic<int>>(0);
    TestMetadata::StandInClient client(service.port());
    // As the program's client: it tries again after a pause, which here is only counted.
    client.setRetryEnabled(true);
    client.setSleeper([sleeps](int) { ++*sleeps; });
    QormAPI::setClientForTesting(&client);
    const auto restore = qScopeGuard([] {
        QormAPI::setClientForTesting(nullptr);
        QVERIFY(service.server().setRefusing(false));
        service.reset();
    });
    switch (fault) {
    case ClipReadFault::Refused:
        QVERIFY(service.server().setRefusing(true));
        break;
    case ClipReadFault::Failing:
        service.failNext("GET", QStringLiteral("/clips/"), 503, 1000000);
        break;
    case ClipReadFault::SignInPage:
        service.answerNext("GET", QStringLiteral("/clips/"),
            TestHttp::Reply::text(200, "<html><body><form action=\"/login\">Sign in</form></body></html>", "text/html"),
            1000000);
        break;
    }

    AssetRegister assets;
    AssetDataGenerator loads;
    auto store = makeStore(false);
    store->setDescription(Search::buildMediaSpaceSearch(MediaSpaceData()));
    store->setRereadPauses(1, 8);
    // What the list would say at each change: those not read, those loading, the pause waited.
    QStringList states;
    QStringList reasons;
    connect(store.get(), &AssetDataStore::waitingChanged, this, [&] {
        if (store->unreadCount() > 0)
            reasons << store->unreadReason();
        const QString state = QStringLiteral("unread %1, loading %2, pause %3")
                                  .arg(store->unreadCount())
                                  .arg(store->waitingCount())
                                  .arg(store->rereadPause());
        if (states.isEmpty() || states.last() != state)
            states << state;
    });
    const auto waited = [&states] {
        QStringList pauses;
        for (const QString &state : states) {
            if (!state.endsWith(QLatin1String("pause 0")))
                pauses << state;
        }
        return pauses;
    };
    store->init();
    m_thread->finishDirect({match(10, -1, -1, -1), match(20, -1, -1, -1), match(30, -1, -1, -1)});
    addSome(store.get(), "onAddSomeMatches");
    QTRY_VERIFY2_WITH_TIMEOUT(waited().size() >= 5, qPrintable(states.join(QLatin1Char('\n'))), 20000);
    QCOMPARE(waited().mid(0, 5),
        QStringList({"unread 3, loading 0, pause 1", "unread 3, loading 0, pause 2", "unread 3, loading 0, pause 4",
            "unread 3, loading 0, pause 8", "unread 3, loading 0, pause 8"}));
    QCOMPARE(store->count(), 0);
    QVERIFY(!reasons.isEmpty());
    for (const QString &reason : qAsConst(reasons)) {
        QVERIFY(!reason.isEmpty());
        QVERIFY2(reason.contains(said, Qt::CaseInsensitive), qPrintable(reason));
    }
    QCOMPARE(sleeps->load(), 0);

    // The service gives them again.
    if (fault == ClipReadFault::Refused)
        QVERIFY(service.server().setRefusing(false));
    else
        service.reset();
    for (int id : {10, 20, 30})
        service.put(QStringLiteral("clips"), id, clipRecord(id).toJSON(0).toMap());
    QTRY_COMPARE_WITH_TIMEOUT(store->count(), 3, 60000);
    QCOMPARE(store->unreadCount(), 0);
    QCOMPARE(store->waitingCount(), 0);
    QVERIFY(store->unreadReason().isEmpty());
    QCOMPARE(store->rereadPause(), 0);
}

void TestSearchStore::pagedModeNoResults()
{
    auto store = makeStore(true);
    QVERIFY(m_thread->caching);
    store->setMaxPageSize(100);
    store->init();
    QSignalSpy messages(Search::ResultsNotifier::instance(), &Search::ResultsNotifier::searchMessage);
    QSignalSpy pageChanged(store.get(), &AssetDataStore::pageChanged);
    m_thread->create(QUuid(), 0);
    QCOMPARE(messages.count(), 1);
    QCOMPARE(messages.first().first().toString(), QStringLiteral("0 result(s) found"));
    QVERIFY(m_thread->requests.isEmpty());
    QCOMPARE(pageChanged.count(), 0);
    QCOMPARE(store->count(), 0);
}

void TestSearchStore::failedSearchIsToldAsAFailure_data()
{
    QTest::addColumn<bool>("paged");
    QTest::addColumn<bool>("refused");
    QTest::addColumn<QString>("message");
    const QString unsupported = QStringLiteral("search not supported: field \"CAPTURE_ID\" cannot be searched here");
    QTest::newRow("direct, not reached") << false << false << "Connection refused";
    QTest::newRow("paged, not reached") << true << false << "Connection refused";
    QTest::newRow("direct, refused") << false << true << unsupported;
    QTest::newRow("paged, refused") << true << true << unsupported;
}

// A search the service could not run is told as the failure it is, with the service's words,
// never as a count of results; the rows shown stay, and the search runs again, the failure told
// until its answer comes. A search the service refused is not run again by itself.
void TestSearchStore::failedSearchIsToldAsAFailure()
{
    QFETCH(bool, paged);
    QFETCH(bool, refused);
    QFETCH(QString, message);
    // One live clip per id: a match of a row held merges with it.
    AssetRegister assets;
    auto store = makeStore(paged);
    store->setRerunPauses(0, 0);
    store->setMaxPageSize(100);
    store->init();
    if (paged) {
        m_thread->create(cacheA, 3);
        m_thread->answer(m_thread->requests.first().requestID, page(cacheA, 3, 0, 3));
    } else {
        m_thread->finishDirect(clipMatches(3));
    }
    QTRY_COMPARE(store->pendingCount() + store->count(), 3);
    QSignalSpy failed(Search::ResultsNotifier::instance(), &Search::ResultsNotifier::searchFailed);
    QSignalSpy completed(Search::ResultsNotifier::instance(), &Search::ResultsNotifier::searchCompleted);
    QSignalSpy messages(Search::ResultsNotifier::instance(), &Search::ResultsNotifier::searchMessage);
    QSignalSpy started(Search::ResultsNotifier::instance(), &Search::ResultsNotifier::searchStarted);
    QSignalSpy cleared(store.get(), &AssetDataStore::beginClear);
    QSignalSpy removed(store.get(), &AssetDataStore::beginRemove);
    store->refresh();
    QCOMPARE(m_thread->searches.size(), 2);
    MessageCapture capture;
    m_thread->failSearch(message, refused);
    QCOMPARE(failed.count(), 1);
    QCOMPARE(failed.first().at(0).value<Search::Description>(), namedSearch(QStringLiteral("interview")));
    QCOMPARE(failed.first().at(1).toString(), message);
    QCOMPARE(failed.first().at(2).toBool(), !refused);
    QCOMPARE(completed.count(), 0);
    QCOMPARE(messages.count(), 0);
    QCOMPARE(store->count() + store->pendingCount(), 3);
    QCOMPARE(cleared.count(), 0);
    QCOMPARE(removed.count(), 0);
    QVERIFY(capture.mentions(QStringLiteral("search failed")));
    if (refused) {
        QVERIFY(!store->rerunWaiting());
        QCoreApplication::processEvents();
        QCOMPARE(m_thread->searches.size(), 2);
        return;
    }

    // Run again without a new start, so that the failure stays told meanwhile.
    QVERIFY(store->rerunWaiting());
    QTRY_COMPARE(m_thread->searches.size(), 3);
    QCOMPARE(m_thread->searches.last(), namedSearch(QStringLiteral("interview")));
    QCOMPARE(started.count(), 1);
    if (paged) {
        m_thread->create(cacheA, 4);
        m_thread->answer(m_thread->requests.last().requestID, page(cacheA, 4, 0, 4));
    } else {
        m_thread->finishDirect(clipMatches(4));
    }
    QVERIFY(!store->rerunWaiting());
    QTRY_COMPARE(store->pendingCount() + store->count(), 4);
    QCOMPARE(m_thread->searches.size(), 3);
}

void TestSearchStore::serviceAwayKeepsTheRowsUntilItAnswers_data()
{
    QTest::addColumn<bool>("paged");
    QTest::addColumn<bool>("silent");
    QTest::newRow("direct, refused") << false << false;
    QTest::newRow("direct, silent") << false << true;
    QTest::newRow("paged, refused") << true << false;
    QTest::newRow("paged, silent") << true << true;
}

// The listing through the search thread and the search service's stand-in. While the service
// refuses connections or never answers, a refresh is told as a failure (never as "0 result(s)
// found"), the rows shown stay, and the search is run again until it answers: then what the
// service holds now is listed.
void TestSearchStore::serviceAwayKeepsTheRowsUntilItAnswers()
{
    QFETCH(bool, paged);
    QFETCH(bool, silent);
    TestSearch::Service search;
    TestHttp::Server server;
    search.attach(server);
    QVERIFY2(server.start(), qPrintable(server.errorString()));
    const auto hits = [](int count) {
        QVariantList list;
        for (int id = 1; id <= count; ++id)
            list << TestSearch::clipHit(id, clipRecord(id).toJSON(0).toMap());
        return list;
    };
    search.setHits(hits(3));
    const quint16 port = server.port();
    Search::installThreadMaker([port](QObject *parent) -> Search::ThreadInterface * {
        auto *thread = new Search::Thread(parent);
        thread->setClientMaker([port] {
            auto client = std::make_unique<TestHttp::PlainServiceClient<Search::JSONClient>>(port);
            client->setTimeout(1);
            return client;
        });
        return thread;
    });
    // Every clip the service holds.
    Search::Description all(QStringLiteral("all"));
    all.search.filters.append(Search::Filter(Search::CLIP_ID, Search::GREATER_THAN, 0));

    setSetting("mediabrowser/paged-search-results", paged);
    AssetRegister assets;
    ProbeStore store;
    store.setDescription(all);
    store.setRerunPauses(50, 50);
    store.setMaxPageSize(100);
    store.init();
    QTRY_COMPARE(store.count() + store.pendingCount(), 3);

    QSignalSpy failed(Search::ResultsNotifier::instance(), &Search::ResultsNotifier::searchFailed);
    QSignalSpy completed(Search::ResultsNotifier::instance(), &Search::ResultsNotifier::searchCompleted);
    QSignalSpy messages(Search::ResultsNotifier::instance(), &Search::ResultsNotifier::searchMessage);
    QSignalSpy cleared(&store, &AssetDataStore::beginClear);
    QSignalSpy removed(&store, &AssetDataStore::beginRemove);
    if (silent)
        server.setSilent(true);
    else
        QVERIFY(server.setRefusing(true));
    store.refresh();
    QTRY_VERIFY(failed.count() >= 1);
    QVERIFY(!failed.first().at(1).toString().isEmpty());
    QVERIFY(failed.first().at(2).toBool());
    QCOMPARE(completed.count(), 0);
    QCOMPARE(messages.count(), 0);
    QCOMPARE(store.count() + store.pendingCount(), 3);
    QCOMPARE(cleared.count(), 0);
    QCOMPARE(removed.count(), 0);

    // The service answers again, holding one clip more.
    search.setHits(hits(4));
    if (silent)
        server.setSilent(false);
    else
        QVERIFY(server.setRefusing(false));
    QTRY_COMPARE(store.count() + store.pendingCount(), 4);
    QVERIFY(!store.rerunWaiting());
    if (paged)
        QCOMPARE(messages.first().first().toString(), QStringLiteral("4 result(s) found"));
    else
        QCOMPARE(completed.last().at(1).toInt(), 4);
}

void TestSearchStore::refusalIsToldAtOnce_data()
{
    QTest::addColumn<bool>("paged");
    QTest::newRow("direct") << false;
    QTest::newRow("paged") << true;
}

// A search the service refuses (its port closed) is told as a failure with the first refusal, not
// after the client's own retries and their pauses (5 s growing to 80 s): the store runs it again
// after its own pause, and what it waits meanwhile is no request.
void TestSearchStore::refusalIsToldAtOnce()
{
    QFETCH(bool, paged);
    TestHttp::Server server;
    QVERIFY2(server.start(), qPrintable(server.errorString()));
    QVERIFY(server.setRefusing(true));
    const std::shared_ptr<std::atomic<int>> pauses = useRetryingSearchThreads(server.port());
    setSetting("mediabrowser/paged-search-results", paged);
    AssetRegister assets;
    ProbeStore store;
    store.setDescription(namedSearch(QStringLiteral("interview")));
    store.setRerunPauses(3600000, 3600000);
    QSignalSpy failed(Search::ResultsNotifier::instance(), &Search::ResultsNotifier::searchFailed);
    store.init();
    QTRY_COMPARE(failed.count(), 1);
    QCOMPARE(pauses->load(), 0);
    QVERIFY2(failed.first().at(1).toString().contains(QStringLiteral("refused"), Qt::CaseInsensitive),
        qPrintable(failed.first().at(1).toString()));
    QVERIFY(store.rerunWaiting());
}

void TestSearchStore::pagedModeShowsPage()
{
    auto store = makeStore(true);
    store->setMaxPageSize(100);
    store->init();
    QSignalSpy messages(Search::ResultsNotifier::instance(), &Search::ResultsNotifier::searchMessage);
    QSignalSpy pageChanged(store.get(), &AssetDataStore::pageChanged);
    QSignalSpy added(store.get(), &AssetDataStore::entryAdded);

    m_thread->create(cacheA, 250);
    QCOMPARE(messages.takeFirst().first().toString(), QStringLiteral("250 result(s) found"));
    QCOMPARE(m_thread->requests.size(), 1);
    const Search::ResultRequest request = m_thread->requests.first();
    QVERIFY(!request.requestID.isNull());
    QCOMPARE(request.cacheID, cacheA);
    QCOMPARE(request.start, 0);
    QCOMPARE(request.count, 100);
    QVERIFY(!request.sort.isValid());

    m_thread->answer(request.requestID, page(cacheA, 250, 0, 25));
    QCOMPARE(m_thread->rangeTakes, 1);
    QCOMPARE(messages.takeFirst().first().toString(), QStringLiteral("Showing 1-25 of 250 results"));
    QCOMPARE(pageChanged.count(), 1);
    QCOMPARE(pageChanged.first().first().toInt(), 0);
    QCOMPARE(store->pages(), 3);
    QCOMPARE(store->currentPage(), 0);

    // Records come with the results: the clips are valid and shown, ten per turn.
    for (int expected : {10, 20, 25, 25}) {
        addSome(store.get(), "onAddSomeResults");
        QCOMPARE(store->count(), expected);
    }
    QCOMPARE(added.count(), 25);
    QCOMPARE(store->entry(0)->clip->clipID(), 1000);
    QCOMPARE(store->entry(24)->clip->clipID(), 1024);

    // The next page: the old rows stay until its reply, which replaces them.
    QVERIFY(store->setCurrentPage(2));
    const Search::ResultRequest next = m_thread->requests.last();
    QCOMPARE(next.start, 200);
    QCOMPARE(next.count, 100);
    QCOMPARE(next.cacheID, cacheA);
    QVERIFY(next.requestID != request.requestID);
    QCOMPARE(store->count(), 25);
    m_thread->answer(next.requestID, page(cacheA, 250, 200, 50));
    QCOMPARE(store->count(), 0);
    QCOMPARE(pageChanged.last().first().toInt(), 2);
    QCOMPARE(messages.takeFirst().first().toString(), QStringLiteral("Showing 201-250 of 250 results"));
    QTRY_COMPARE(store->count(), 50);
    QCOMPARE(store->entry(0)->clip->clipID(), 1200);
}

void TestSearchStore::pagedModeSupersededReplyIsIgnored()
{
    auto store = makeStore(true);
    store->setMaxPageSize(100);
    store->init();
    m_thread->create(cacheA, 250);
    const QUuid first = m_thread->requests.last().requestID;
    m_thread->answer(first, page(cacheA, 250, 0, 5));
    addSome(store.get(), "onAddSomeResults");
    QCOMPARE(store->count(), 5);

    store->setCurrentPage(1);
    const QUuid second = m_thread->requests.last().requestID;
    QSignalSpy pageChanged(store.get(), &AssetDataStore::pageChanged);
    QSignalSpy cleared(store.get(), &AssetDataStore::beginClear);
    // A late reply to the first request: taken from the thread, then dropped.
    m_thread->answer(first, page(cacheA, 250, 0, 5));
    QCOMPARE(m_thread->rangeTakes, 2);
    QCOMPARE(pageChanged.count(), 0);
    QCOMPARE(cleared.count(), 0);
    QCOMPARE(store->count(), 5);
    QCOMPARE(store->currentPage(), 0);

    m_thread->answer(second, page(cacheA, 250, 100, 3));
    QCOMPARE(pageChanged.count(), 1);
    QCOMPARE(store->currentPage(), 1);
    addSome(store.get(), "onAddSomeResults");
    QCOMPARE(store->count(), 3);
}

void TestSearchStore::pagedModeIncompletePageIsAskedAgain()
{
    auto store = makeStore(true);
    store->setMaxPageSize(100);
    store->init();
    m_thread->create(cacheA, 120);
    const Search::ResultRequest first = m_thread->requests.last();
    QSignalSpy messages(Search::ResultsNotifier::instance(), &Search::ResultsNotifier::searchMessage);

    m_thread->answer(first.requestID, page(cacheA, 120, 0, 37, false));
    QCOMPARE(m_thread->requests.size(), 2);
    const Search::ResultRequest again = m_thread->requests.last();
    QVERIFY(again.requestID != first.requestID);
    QCOMPARE(again.cacheID, first.cacheID);
    QCOMPARE(again.start, first.start);
    QCOMPARE(again.count, first.count);
    QCOMPARE(messages.first().first().toString(), QStringLiteral("Showing 1-37 of 120 results"));
    // The partial page is shown meanwhile.
    QTRY_COMPARE(store->count(), 37);

    m_thread->answer(again.requestID, page(cacheA, 120, 0, 100));
    QCOMPARE(m_thread->requests.size(), 2);
    QTRY_COMPARE(store->count(), 100);
}

// A page that could not be read is told as a failed search is, the rows shown stay, and the
// search is created again only after the pause, asked for the same range.
void TestSearchStore::pagedModeFailureRerunsSearch()
{
    auto store = makeStore(true);
    store->setMaxPageSize(100);
    store->init();
    m_thread->create(cacheA, 250);
    m_thread->answer(m_thread->requests.last().requestID, page(cacheA, 250, 0, 4));
    QTRY_COMPARE(store->count(), 4);
    store->setCurrentPage(2);
    const Search::ResultRequest failing = m_thread->requests.last();
    QSignalSpy started(Search::ResultsNotifier::instance(), &Search::ResultsNotifier::searchStarted);
    QSignalSpy failed(Search::ResultsNotifier::instance(), &Search::ResultsNotifier::searchFailed);
    QSignalSpy cleared(store.get(), &AssetDataStore::beginClear);
    store->setRerunPauses(3600000, 3600000);

    // The failure of the page asked for.
    m_thread->fail(failing.requestID, QStringLiteral("no such cached search"));
    QCOMPARE(failed.count(), 1);
    QCOMPARE(failed.first().at(0).value<Search::Description>(), namedSearch(QStringLiteral("interview")));
    QCOMPARE(failed.first().at(1).toString(), QStringLiteral("no such cached search"));
    QVERIFY(failed.first().at(2).toBool());
    QCOMPARE(started.count(), 0);
    QVERIFY(store->rerunWaiting());
    QCoreApplication::processEvents();
    QCOMPARE(m_thread->searches.size(), 1);
    QCOMPARE(store->count(), 4);
    QCOMPARE(cleared.count(), 0);
    // The failed request is forgotten: its late reply is not shown.
    QSignalSpy pageChanged(store.get(), &AssetDataStore::pageChanged);
    m_thread->answer(failing.requestID, page(cacheA, 250, 200, 4));
    QCOMPARE(pageChanged.count(), 0);

    // After the pause (shortened now) the search is created again, without a new start, and the
    // new cached search is asked for the same range; its creation leaves the rows until the page.
    store->setRerunPauses(0, 0);
    QTRY_COMPARE(m_thread->searches.size(), 2);
    QCOMPARE(started.count(), 0);
    const QUuid cacheB(QStringLiteral("{22222222-2222-4333-8444-555555555555}"));
    m_thread->create(cacheB, 250);
    QCOMPARE(store->count(), 4);
    const Search::ResultRequest retry = m_thread->requests.last();
    QCOMPARE(retry.cacheID, cacheB);
    QCOMPARE(retry.start, 200);
    QCOMPARE(retry.count, 100);
    m_thread->answer(retry.requestID, page(cacheB, 250, 200, 4));
    QCOMPARE(pageChanged.count(), 1);
    QCOMPARE(store->currentPage(), 2);
    QVERIFY(!store->rerunWaiting());
}

void TestSearchStore::pagedModeFailureOfAPageLeftIsIgnored_data()
{
    QTest::addColumn<bool>("resorted");
    QTest::newRow("another page asked for") << false;
    QTest::newRow("another order asked for") << true;
}

// The user pages on (or sorts) while the page asked for before is still out; that page then
// fails late. Nothing is told and no rerun waits, since the search answered, and the page asked
// for since is shown when it comes.
void TestSearchStore::pagedModeFailureOfAPageLeftIsIgnored()
{
    QFETCH(bool, resorted);
    auto store = makeStore(true);
    store->setMaxPageSize(100);
    store->setRerunPauses(3600000, 3600000);
    store->init();
    m_thread->create(cacheA, 500);
    m_thread->answer(m_thread->requests.last().requestID, page(cacheA, 500, 0, 4));
    QTRY_COMPARE(store->count(), 4);
    store->setCurrentPage(2);
    const QUuid left = m_thread->requests.last().requestID;
    if (resorted)
        store->setSorting(Search::SortDescription(Search::CLIPNAME, Qt::DescendingOrder));
    else
        store->setCurrentPage(3);
    const Search::ResultRequest asked = m_thread->requests.last();
    QVERIFY(asked.requestID != left);
    QSignalSpy failed(Search::ResultsNotifier::instance(), &Search::ResultsNotifier::searchFailed);
    QSignalSpy pageChanged(store.get(), &AssetDataStore::pageChanged);
    QSignalSpy cleared(store.get(), &AssetDataStore::beginClear);

    m_thread->fail(left, QStringLiteral("HTTP 500: page failed"));
    QCOMPARE(failed.count(), 0);
    QVERIFY(!store->rerunWaiting());
    QCOMPARE(store->count(), 4);
    QCOMPARE(cleared.count(), 0);

    m_thread->answer(asked.requestID, page(cacheA, 500, asked.start, 4));
    QCOMPARE(pageChanged.count(), 1);
    QCOMPARE(store->currentPage(), asked.start / 100);
    QTRY_COMPARE(store->count(), 4);
    QCOMPARE(store->entry(0)->clip->clipID(), 1000 + asked.start);
    QCOMPARE(m_thread->searches.size(), 1);
    QCOMPARE(failed.count(), 0);
}

void TestSearchStore::failedPagesWaitTheGrowingPause_data()
{
    QTest::addColumn<TestSearch::Service::Faults>("faults");
    TestSearch::Service::Faults dropped;
    dropped.dropCaches = true;
    TestSearch::Service::Faults errorObject;
    errorObject.pageErrorObject = true;
    TestSearch::Service::Faults failing;
    failing.pageStatus = 500;
    QTest::newRow("404, a search the service no longer holds") << dropped;
    QTest::newRow("an error object") << errorObject;
    QTest::newRow("500") << failing;
}

// Through the search thread and the search service's stand-in, whose cached searches are counted:
// each page that cannot be read is told at once (the client, which tries again after its own
// pauses, makes none), and the search is created again only after the growing pause, never at
// once. When the pages are read again the rows are those of the service, and the next failure
// waits the first pause again.
void TestSearchStore::failedPagesWaitTheGrowingPause()
{
    QFETCH(TestSearch::Service::Faults, faults);
    TestSearch::Service search;
    TestHttp::Server server;
    search.attach(server);
    QVERIFY2(server.start(), qPrintable(server.errorString()));
    QVariantList hits;
    for (int id = 1; id <= 3; ++id)
        hits << TestSearch::clipHit(id, clipRecord(id).toJSON(0).toMap());
    search.setHits(hits);
    const std::shared_ptr<std::atomic<int>> pauses = useRetryingSearchThreads(server.port());
    Search::Description all(QStringLiteral("all"));
    all.search.filters.append(Search::Filter(Search::CLIP_ID, Search::GREATER_THAN, 0));
    setSetting("mediabrowser/paged-search-results", true);
    AssetRegister assets;
    ProbeStore store;
    store.setDescription(all);
    store.setMaxPageSize(100);
    store.setRerunPauses(1, 8);
    store.init();
    QTRY_COMPARE(store.count(), 3);
    QCOMPARE(search.createdCount(), 1);

    // At each failure told: the searches created so far and the pause the rerun waits. The next
    // creation can only come after this, once the pause has passed.
    QStringList told;
    QStringList messages;
    const QMetaObject::Connection listening = connect(Search::ResultsNotifier::instance(),
        &Search::ResultsNotifier::searchFailed, this, [&](Search::Description, QString message, bool again) {
            told << QStringLiteral("created %1, pause %2%3")
                        .arg(search.createdCount())
                        .arg(store.rerunPause())
                        .arg(again ? QString() : QStringLiteral(", not again"));
            messages << message;
        });
    const auto disconnectListening = qScopeGuard([&] { disconnect(listening); });
    QSignalSpy cleared(&store, &AssetDataStore::beginClear);
    search.setFaults(faults);
    store.refresh();
    QTRY_VERIFY_WITH_TIMEOUT(told.size() >= 5, 30000);
    const QStringList first = told.mid(0, 5);
    QCOMPARE(first,
        QStringList({"created 2, pause 1", "created 3, pause 2", "created 4, pause 4", "created 5, pause 8",
            "created 6, pause 8"}));
    QVERIFY2(!messages.first().isEmpty(), qPrintable(messages.join(QLatin1Char('\n'))));
    QCOMPARE(pauses->load(), 0);
    QCOMPARE(store.count(), 3);
    QCOMPARE(cleared.count(), 0);

    // The service reads its pages again.
    search.setFaults({});
    QTRY_VERIFY_WITH_TIMEOUT(!store.rerunWaiting() && store.count() == 3 && cleared.count() > 0, 30000);
    told.clear();
    search.setFaults(faults);
    store.refresh();
    QTRY_VERIFY_WITH_TIMEOUT(!told.isEmpty(), 30000);
    QVERIFY2(told.first().endsWith(QStringLiteral("pause 1")), qPrintable(told.first()));
}

void TestSearchStore::paging_data()
{
    QTest::addColumn<int>("pageSize");
    QTest::addColumn<int>("total");
    QTest::addColumn<int>("start");
    QTest::addColumn<int>("pages");
    QTest::addColumn<int>("current");

    QTest::newRow("250 by 100, third page") << 100 << 250 << 200 << 3 << 2;
    QTest::newRow("exact pages") << 100 << 200 << 100 << 2 << 1;
    QTest::newRow("one short page") << 100 << 7 << 0 << 1 << 0;
    QTest::newRow("no results") << 100 << 0 << 0 << 0 << 0;
    QTest::newRow("page size 0") << 0 << 250 << 200 << 0 << 0;
    // Never set: no paging, rather than a page count below zero.
    QTest::newRow("page size unset") << -1 << 250 << 0 << 0 << 0;
}

void TestSearchStore::paging()
{
    QFETCH(int, pageSize);
    QFETCH(int, total);
    QFETCH(int, start);
    QFETCH(int, pages);
    QFETCH(int, current);

    auto store = makeStore(true);
    QCOMPARE(store->maxPageSize(), -1);
    store->setMaxPageSize(pageSize);
    QCOMPARE(store->maxPageSize(), pageSize);
    QCOMPARE(store->pages(), 0);
    store->init();
    m_thread->create(cacheA, total);
    if (total == 0)
        return;
    Search::ResultFromCache reply = page(cacheA, total, start, 1);
    m_thread->answer(m_thread->requests.last().requestID, reply);
    QCOMPARE(store->pages(), pages);
    QCOMPARE(store->currentPage(), current);
}

void TestSearchStore::sorting_data()
{
    QTest::addColumn<bool>("cached");
    QTest::addColumn<int>("total");
    QTest::addColumn<int>("range");
    QTest::addColumn<bool>("requested");

    QTest::newRow("before the cached search") << false << 0 << 0 << false;
    QTest::newRow("one page holds all") << true << 50 << 50 << false;
    QTest::newRow("several pages") << true << 250 << 100 << true;
}

void TestSearchStore::sorting()
{
    QFETCH(bool, cached);
    QFETCH(int, total);
    QFETCH(int, range);
    QFETCH(bool, requested);

    const Search::SortDescription byName(Search::CLIPNAME, Qt::DescendingOrder);
    auto store = makeStore(true);
    store->setMaxPageSize(100);
    store->init();
    if (cached) {
        m_thread->create(cacheA, total);
        Search::ResultFromCache reply = page(cacheA, total, 100, range);
        m_thread->answer(m_thread->requests.last().requestID, reply);
    }
    const int before = m_thread->requests.size();
    MessageCapture capture;
    store->setSorting(byName);
    QVERIFY(capture.contains(QStringLiteral("setSorting CLIPNAME  DescendingOrder")));
    QCOMPARE(m_thread->requests.size(), before + (requested ? 1 : 0));
    if (requested) {
        const Search::ResultRequest request = m_thread->requests.last();
        QCOMPARE(request.sort, byName);
        QCOMPARE(request.cacheID, cacheA);
        QCOMPARE(request.start, 0); // the start of the request, not of the page
        QCOMPARE(request.count, 100);
        // The same sort again asks nothing.
        store->setSorting(byName);
        QCOMPARE(m_thread->requests.size(), before + 1);
    }
    // The chosen sort goes with every later request.
    if (!cached)
        m_thread->create(cacheA, 250);
    else
        store->setCurrentPage(1);
    QCOMPARE(m_thread->requests.last().sort, byName);
}

void TestSearchStore::mediaSpaceUUID_data()
{
    QTest::addColumn<Search::Description>("description");
    QTest::addColumn<QUuid>("uuid");

    const QUuid space(QStringLiteral("{0c6f5e1d-9a4e-4a8b-b1f2-3c4d5e6f7a02}"));
    Search::Description withSpace;
    withSpace.search.filters.append(Search::Filter(
        Search::MEDIA_SPACES_UUIDS, Search::EQUAL_TO, QStringList {space.toString(), QUuid().toString()}));
    Search::Description emptyList;
    emptyList.search.filters.append(Search::Filter(Search::MEDIA_SPACES_UUIDS, Search::EQUAL_TO, QStringList()));
    Search::Description inChild;
    inChild.search.children.append(withSpace.search);

    QTest::newRow("filter on the space") << withSpace << space;
    QTest::newRow("no such filter") << namedSearch(QStringLiteral("x")) << QUuid();
    QTest::newRow("empty value") << emptyList << QUuid();
    QTest::newRow("only in a child node") << inChild << QUuid();
}

void TestSearchStore::mediaSpaceUUID()
{
    QFETCH(Search::Description, description);
    QFETCH(QUuid, uuid);

    auto store = makeStore(false);
    QCOMPARE(store->mediaSpaceUUID(), QUuid());
    store->setDescription(description);
    QCOMPARE(store->mediaSpaceUUID(), uuid);
    QCOMPARE(store->description(), description);
}

void TestSearchStore::excludeVirtualSubclips_data()
{
    QTest::addColumn<int>("status");
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<bool>("exclude");
    QTest::addColumn<int>("delayMs");

    QTest::newRow("true") << 200 << QByteArray("true") << true << 0;
    QTest::newRow("false") << 200 << QByteArray("false") << false << 0;
    QTest::newRow("null") << 200 << QByteArray("null") << false << 0;
    QTest::newRow("not stored") << 404 << QByteArray() << false << 0;
    QTest::newRow("server error") << 500 << QByteArray() << false << 0;
    // The store is made at once on the GUI thread; the answer comes later.
    QTest::newRow("late true") << 200 << QByteArray("true") << true << 400;
    QTest::newRow("late error") << 500 << QByteArray() << false << 400;
}

void TestSearchStore::excludeVirtualSubclips()
{
    QFETCH(int, status);
    QFETCH(QByteArray, body);
    QFETCH(bool, exclude);
    QFETCH(int, delayMs);

    TestHttp::Server server;
    QVERIFY2(server.startTls(), qPrintable(server.errorString()));
    TestHttp::TrustedCertificates trust(server.certificates());
    auto monitor = std::make_shared<GatewayMonitor>();
    ServiceMonitorAccess::install(monitor);
    setSetting("client/gateway-port", server.port());
    const QString path = QStringLiteral("/api/v2/%1.search/settings/search/exclude-virtual-subclips")
                             .arg(monitor->site.toString(QUuid::WithoutBraces));
    TestHttp::Reply reply
        = status == 200 ? TestHttp::Reply::json(body) : TestHttp::Reply::text(status, "no such setting");
    server.route("GET", path, reply.withDelay(delayMs));

    GuiGapProbe probe(delayMs);
    auto store = makeStore(false);
    // The setting is read in the background: false until its answer has come.
    QVERIFY(!store->excludeSubclips());
    QSignalSpy read(store.get(), &AssetDataStore::excludeSubclipsRead);
    QSignalSpy changed(store.get(), &AssetDataStore::excludeSubclipsChanged);
    QTRY_VERIFY(store->hasReadExcludeSubclips());
    setSetting("client/gateway-port", QVariant());
    QCOMPARE(read.count(), 1);
    QCOMPARE(changed.count(), exclude ? 1 : 0);
    QCOMPARE(server.requestCount(), 1);
    QCOMPARE(server.lastRequest().path, path);
    QCOMPARE(store->excludeSubclips(), exclude);
    QVERIFY2(probe.withoutWaiting(), qPrintable(probe.report()));
    QVERIFY2(probe.warnings().isEmpty(), qPrintable(probe.warnings().join(QLatin1Char('\n'))));
}

QTEST_MAIN(TestSearchStore)
#include "tst_searchstore.moc"
