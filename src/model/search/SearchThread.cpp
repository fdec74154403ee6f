#include "model/search/SearchThread.h"
#include "LibraryLogging.h"

#include "interchange/searchclient/SearchJSONClient.h"
#include "model/users/User.h"
#include "records/searchdescription/SearchBuilders.h"
#include "services/metadata/QormAPI.h"
#include "util/rest/JSONClient.h"
#include "util/rest/ReplyShape.h"
#include "util/thread/ThreadSanitizer.h"

#include <QCoreApplication>
#include <QMutexLocker>

#include <algorithm>
#include <utility>

namespace Search {

namespace {

// How often a caching worker looks at its queues when nothing wakes it.
constexpr int pollMs = 10;

std::atomic<int> searchCalls {0};

// What the user is shown of a failed request: the service's own words, else the client's, on one
// line. A gateway's error page is no words: its status and reason stand for it.
QString failureText(const Search::JSONClient &client)
{
    const QString said = client.getErrorResponseDetails().trimmed();
    const QString text = said.isEmpty() ? client.getError().trimmed() : said;
    if (text.isEmpty())
        return QCoreApplication::translate("Search::Thread", "the search service did not answer");
    const int status = client.getHttpStatusCode();
    const QString words = Util::failureWords(status, text);
    if (Util::isMarkup(text) && status > 0)
        return QCoreApplication::translate("Search::Thread", "HTTP %1: %2").arg(status).arg(words);
    return words;
}

// The service answered the request, and turned it down.
bool refusal(const Search::JSONClient &client)
{
    const int status = client.getHttpStatusCode();
    return status >= 400 && status < 500;
}

} // namespace

// The state of one run of the worker: made when it starts, gone when it ends.
class Thread::SearchThreadImpl : public QObject
{
public:
    QList<Search::Description> searches;
    QList<Search::ResultRequest> rangeRequests; // at most one
    std::atomic<bool> stopRequested {false};
    Search::ResultFromCache currentCache;
};

bool reverseSortOnClipID(const Search::Result &a, const Search::Result &b)
{
    return a.clipID > b.clipID;
}

Thread::Thread(QObject *parent)
    : QThread(parent)
{
}

Thread::~Thread()
{
    qCDebug(lcLibrary) << "MediaMetaDataSearchThread >> DTOR" << this;
    {
        QMutexLocker lock(&m_mutex);
        m_ending = true;
        if (SearchThreadImpl *impl = m_worker.load())
            impl->stopRequested = true;
        m_workArrived.wakeAll();
    }
    quit();
    wait();
    ::Thread::takeOver(this);
    qCDebug(lcLibrary) << "MediaMetaDataSearchThread << DTOR";
    if (isRunning() || !isFinished())
        qCDebug(lcLibrary).noquote() << "\nMediaMetaDataSearchThread - not shutdown";
}

void Thread::setClientMaker(ClientMaker maker)
{
    m_clientMaker = std::move(maker);
}

void Thread::install()
{
    installThreadMaker([](QObject *parent) -> ThreadInterface * { return new Thread(parent); });
}

void Thread::enableCaching(bool enabled)
{
    m_cachingEnabled = enabled;
}

void Thread::search(const Search::Description &given)
{
    qCDebug(lcLibrary) << "search:" << ++searchCalls << "\n" << given;
    const Search::Description description = Search::parseForKeywords(given);
    if (description.search != given.search)
        qCDebug(lcLibrary) << "modified:" << description;

    bool start = false;
    {
        QMutexLocker lock(&m_mutex);
        SearchThreadImpl *impl = m_worker.load();
        // A worker that has decided to stop takes nothing more: the search waits for a new start
        // or for the worker's last look at the pending queue.
        const bool running = impl && !impl->stopRequested;
        QList<Search::Description> &queue = running ? impl->searches : m_pendingSearches;
        if (!queue.isEmpty())
            qCDebug(lcLibrary) << "searches:" << queue.size();
        if (queue.contains(description)) {
            qCDebug(lcLibrary) << "skipping duplicate search";
            return;
        }
        queue.append(description);
        start = !impl;
        m_workArrived.wakeAll();
    }
    if (start)
        startWorker();
}

void Thread::requestRange(const Search::ResultRequest &request)
{
    qCDebug(lcLibrary) << "thread request:" << request.cacheID.toString() << request.start << request.count;
    qCDebug(lcLibrary) << "REWQUEST>>>";
    bool start = false;
    {
        QMutexLocker lock(&m_mutex);
        SearchThreadImpl *impl = m_worker.load();
        const bool running = impl && !impl->stopRequested;
        if (running) {
            if (!impl->rangeRequests.isEmpty())
                qCDebug(lcLibrary) << "requests:" << impl->rangeRequests.size();
            qCDebug(lcLibrary) << "  appending";
            impl->rangeRequests = {request};
        } else {
            m_pendingRangeRequests = {request};
            qCDebug(lcLibrary) << "  restarting";
        }
        start = !impl;
        m_workArrived.wakeAll();
    }
    if (start)
        startWorker();
    qCDebug(lcLibrary) << "REQUEST <<<";
}

void Thread::startWorker()
{
    // run() may have returned while QThread still counts itself running; a start then would be
    // ignored and the pending work lost.
    if (isRunning()) {
        wait();
        ::Thread::takeOver(this);
    }
    start(InheritPriority);
}

QList<Search::Result> Thread::takeDirectResults()
{
    QMutexLocker lock(&m_mutex);
    return m_directResults.isEmpty() ? QList<Search::Result>() : m_directResults.takeFirst();
}

Search::ResultFromCache Thread::takeRangeRequestResults()
{
    QMutexLocker lock(&m_mutex);
    return m_rangeRequestResults.isEmpty() ? Search::ResultFromCache() : m_rangeRequestResults.takeFirst();
}

std::unique_ptr<Search::JSONClient> Thread::makeClient() const
{
    if (m_clientMaker)
        return m_clientMaker();
    auto client = std::make_unique<Search::JSONClient>(User::current());
    client->setTimeout(QormAPI::timeout());
    return client;
}

void Thread::run()
{
    qCDebug(lcLibrary) << "MediaMetaDataSearchThread::run()";
    SearchThreadImpl impl;
    {
        QMutexLocker lock(&m_mutex);
        impl.searches = std::exchange(m_pendingSearches, {});
        impl.rangeRequests = std::exchange(m_pendingRangeRequests, {});
        m_worker = &impl;
    }
    for (;;) {
        // The mode is read before every pass.
        if (m_cachingEnabled)
            runCachedSearches(impl);
        else
            runDirectSearches(impl);
        QMutexLocker lock(&m_mutex);
        // The destructor may come before this worker has published its state.
        const auto stopping = [&] { return impl.stopRequested || m_ending; };
        if (!stopping() && m_cachingEnabled && impl.searches.isEmpty() && impl.rangeRequests.isEmpty())
            m_workArrived.wait(&m_mutex, pollMs);
        if (!stopping())
            continue;
        // What arrived after the decision to stop is served by this worker rather than lost;
        // the destructor's stop ends the worker whatever waits.
        if (!m_cachingEnabled && !m_ending && !m_pendingSearches.isEmpty()) {
            impl.searches = std::exchange(m_pendingSearches, {});
            impl.stopRequested = false;
            continue;
        }
        // Under the same lock as the look at the pending queue: a caller from now on starts anew.
        m_worker = nullptr;
        break;
    }
    if (!impl.currentCache.cacheID.isNull())
        deleteCachedSearch(impl);
    qCDebug(lcLibrary) << "exiting";
    // Everything this worker did comes before what a caller does after waiting for it.
    ::Thread::handOver(this);
}

void Thread::runDirectSearches(SearchThreadImpl &impl)
{
    Search::Description description;
    {
        QMutexLocker lock(&m_mutex);
        if (impl.searches.isEmpty()) {
            impl.stopRequested = true;
            return;
        }
        qCDebug(lcLibrary) << "\n\nSearches:" << impl.searches.size();
        description = impl.searches.takeFirst();
    }
    if (!description.isValid()) {
        // Skipped alone: the searches queued behind it are still run.
        qCWarning(lcLibrary) << "skipping invalid search";
        return;
    }
    description.user = User::current().userName();
    const std::unique_ptr<Search::JSONClient> client = makeClient();
    // Tried once: a failure is told at once, and the store runs the search again after its own
    // growing pause.
    const Util::JSONClient::SingleAttempts once;
    QList<Search::Result> results = client->search(description);
    if (client->didError()) {
        emit failed(description, failureText(*client), refusal(*client));
        return;
    }
    std::sort(results.begin(), results.end(), reverseSortOnClipID);
    {
        QMutexLocker lock(&m_mutex);
        m_directResults.append(results);
    }
    emit completed(description);
}

void Thread::runCachedSearches(SearchThreadImpl &impl)
{
    Search::Description description;
    {
        QMutexLocker lock(&m_mutex);
        if (!impl.searches.isEmpty())
            description = impl.searches.takeFirst();
    }
    if (description.isValid()) {
        std::unique_ptr<Search::JSONClient> client = makeClient();
        if (!impl.currentCache.cacheID.isNull()) {
            client->deleteSearch(impl.currentCache);
            impl.currentCache = Search::ResultFromCache();
        }
        description.user = User::current().userName();
        // Tried once, as a direct search is.
        const Util::JSONClient::SingleAttempts once;
        impl.currentCache = client->createSearch(description);
        if (client->didError()) {
            impl.currentCache = Search::ResultFromCache();
            emit failed(description, failureText(*client), refusal(*client));
            return;
        }
        emit searchCreated(impl.currentCache.cacheID, impl.currentCache.total);
        return;
    }

    Search::ResultRequest request;
    {
        QMutexLocker lock(&m_mutex);
        if (impl.rangeRequests.isEmpty())
            return;
        request = impl.rangeRequests.takeFirst();
    }
    if (request.cacheID.isNull())
        return;
    bool failed = true;
    const std::unique_ptr<Search::JSONClient> client = makeClient();
    // Tried once, as the creation is: the store tells the failure and runs the search again after
    // its pause.
    const Util::JSONClient::SingleAttempts once;
    const Search::ResultFromCache page = client->getSearchResults(request, failed);
    if (failed) {
        emit rangeRequestFailed(request.requestID, failureText(*client));
        return;
    }
    {
        QMutexLocker lock(&m_mutex);
        m_rangeRequestResults.append(page);
    }
    emit rangeRequestCompleted(request.requestID);
}

void Thread::deleteCachedSearch(SearchThreadImpl &impl)
{
    makeClient()->deleteSearch(impl.currentCache);
    impl.currentCache = Search::ResultFromCache();
}

} // namespace Search
