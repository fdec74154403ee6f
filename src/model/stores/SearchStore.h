#pragma once

#include "model/stores/AssetDataStore.h"
#include "records/searchdescription/SearchDescription.h"
#include "records/searchresults/SearchResults.h"
#include "util/core/GrowingPause.h"

#include <QList>
#include <QUuid>

namespace Search {
class ThreadInterface;
}

// The store of a search or of a media space's listing. Its search thread runs the search; the
// results become entries ten per turn of the event loop. Direct mode (setting
// "mediabrowser/paged-search-results" false) takes all matches as bare ids and loads each
// asset; paged mode asks the service's result cache for one page at a time, with the records.
class SearchStore : public AssetDataStore
{
    Q_OBJECT

public:
    explicit SearchStore(QObject *parent = nullptr);
    ~SearchStore() override;

    // Does not start a search; init() does.
    void setDescription(const Search::Description &description);
    Search::Description description() const;

    void init() override;
    void refresh() override;
    bool supportsPaging() const override;
    // With the matches not made entries yet.
    int waitingCount() const override;
    void setMaxPageSize(int size) override;
    int maxPageSize() const override;
    int pages() const override;
    bool setCurrentPage(int page) override;
    int currentPage() const override;
    void setSorting(Search::SortDescription sort) override;
    QUuid mediaSpaceUUID() const override;

    // A search that could not be run (the service not reached, or failing), or whose page could
    // not be read, is run again after the first pause, each further failure doubling it up to
    // the longest; an answer ends the waits (in paged mode the page, not the creation before it).
    // A search the service refused is not run again by itself. Tests shorten them.
    static constexpr int firstRerunPause = 2000;
    static constexpr int longestRerunPause = 60000;
    void setRerunPauses(int firstMs, int longestMs);
    // Whether a search that failed waits to be run again.
    bool rerunWaiting() const;
    // The pause the rerun waits (milliseconds); 0 when none waits.
    int rerunPause() const;

protected:
    // Direct mode: the order the search thread sorts matches by (clip id, largest first), else by
    // name, else by the ids of the row, whichever asset loads first. Paged mode: the page's order.
    int displayRow(const AssetEntry *entry) const override;

private slots:
    void onBasicSearchCompleted(Search::Description description);
    void onSearchCreated(const QUuid &cacheID, int total);
    void onRangeRequestCompleted(const QUuid &requestID);
    void onRangeRequestFailed(const QUuid &requestID, const QString &message);
    void onSearchFailed(Search::Description description, QString message, bool refused);
    void onAddSomeResults();
    void onAddSomeMatches();
    void onRerun();

private:
    // Starts a search on the thread; without a thread nothing is found.
    void startSearch();
    void sendRangeRequest();
    // The search was answered: no rerun waits, and the next failure waits the first pause.
    void answered();
    // Tells the failure, the rerun's pause started first when it is run again.
    void tellFailure(const QString &message, bool again);

    Search::ThreadInterface *m_thread = nullptr;
    bool m_paged = false;
    Search::Description m_description;
    QList<Search::ResultWithData> m_pendingResults;
    QList<Search::Result> m_pendingMatches;
    // Whether the matches not made entries yet wait to be rows: a first fill, not a refresh of
    // rows shown already.
    bool m_matchesWaiting = false;
    Search::ResultRequest m_request;
    Search::ResultFromCache m_lastPage;
    int m_pageSize = -1;
    Search::SortDescription m_sorting;
    QUuid m_mediaSpaceUUID;
    Util::GrowingPause m_rerun {firstRerunPause, longestRerunPause};
};
