#pragma once

#include "model/search/SearchThreadInterface.h"
#include "records/searchdescription/SearchDescription.h"
#include "records/searchresults/SearchResults.h"

#include <QList>
#include <QMutex>
#include <QThread>
#include <QUuid>
#include <QWaitCondition>

#include <atomic>
#include <functional>
#include <memory>

namespace Search {

class JSONClient;

// Runs a search store's searches away from the GUI thread. In direct mode each search is one
// request that returns every hit; the worker ends when its queue is empty. In caching mode each
// search becomes a cached search on the service and pages of it are fetched on request; the
// worker polls until the thread object goes, and the service holds at most one cached search of
// this object at a time. Results wait in queues until the caller takes them, once per signal.
class Thread : public QThread, public ThreadInterface
{
    Q_OBJECT

public:
    // Makes the client a pass talks through; the default one is the current user's.
    using ClientMaker = std::function<std::unique_ptr<Search::JSONClient>()>;

    explicit Thread(QObject *parent);
    ~Thread() override;

    // Tests point the worker at a stand-in; set before the first search.
    void setClientMaker(ClientMaker maker);

    QObject *object() override { return this; }
    void enableCaching(bool enabled) override;
    void search(const Search::Description &description) override;
    void requestRange(const Search::ResultRequest &request) override;
    // An empty list or record when nothing waits.
    QList<Search::Result> takeDirectResults() override;
    Search::ResultFromCache takeRangeRequestResults() override;

    // Installs the maker of these threads for the search stores.
    static void install();

signals:
    void completed(Search::Description);
    void searchCreated(const QUuid &cache_id, int results);
    void rangeRequestCompleted(QUuid request_id);
    // A page could not be read: what the service said, or why it could not be asked.
    void rangeRequestFailed(QUuid request_id, QString message);
    // A direct or cached search failed: what the service said, or why it could not be asked;
    // refused when the service answered it with a refusal (a status from 400 to 499), which the
    // same search meets again.
    void failed(Search::Description description, QString message, bool refused);

protected:
    void run() override;

private:
    class SearchThreadImpl;

    // One search or one range request per pass.
    void runDirectSearches(SearchThreadImpl &impl);
    void runCachedSearches(SearchThreadImpl &impl);
    void deleteCachedSearch(SearchThreadImpl &impl);
    std::unique_ptr<Search::JSONClient> makeClient() const;
    // Starts the worker for work left in the pending queues; the GUI thread only.
    void startWorker();

    std::atomic<SearchThreadImpl *> m_worker {nullptr};
    std::atomic<bool> m_cachingEnabled {false};
    std::atomic<bool> m_ending {false}; // the destructor's stop: nothing more is served
    // Guards the queues here and in the worker's state, and whether a worker takes new work.
    QMutex m_mutex;
    QWaitCondition m_workArrived;
    QList<Search::Description> m_pendingSearches;
    QList<Search::ResultRequest> m_pendingRangeRequests;
    QList<QList<Search::Result>> m_directResults;
    QList<Search::ResultFromCache> m_rangeRequestResults;
    ClientMaker m_clientMaker;
};

// Largest clip id first.
bool reverseSortOnClipID(const Search::Result &a, const Search::Result &b);

} // namespace Search
