#pragma once

#include "records/searchdescription/SearchDescription.h"
#include "records/searchresults/SearchResults.h"
#include "services/client/JSONClient.h"
#include "util/core/Maybe.h"

#include <QHostAddress>
#include <QList>
#include <QPair>
#include <QString>

namespace Qorm {
class AssetData;
class ClipData;
class SequenceData;
class UserData;
} // namespace Qorm

namespace Search {

// The REST client of the search service: direct searches, whose hits come back in the reply,
// and cached searches, whose hits the service keeps under a cache id and hands out page by page.
// Every request blocks the calling thread; a failure leaves its story in the thread's last error.
class JSONClient : public Qorm::JSONClient
{
public:
    JSONClient(const QString &user, const QString &password);
    explicit JSONClient(const Qorm::UserData &user);
    explicit JSONClient(const Credentials &credentials);
    JSONClient(const QHostAddress &address, const QString &user, const QString &password);
    JSONClient(const QHostAddress &address, const Credentials &credentials);
    ~JSONClient() override;

    // "application/x-qvariant" while data-stream bodies are allowed, else empty (JSON).
    QString replyType() const;

    // Every reply is read in the form its Content-Type declares (a data stream for
    // "application/x-qvariant", JSON otherwise; the form asked for when it declares none). A
    // reply of another shape than the request's gives the failure result and the last error
    // "Invalid reply", whose details say what came instead ("the search service answered with a
    // web page titled "Sign in", not a page of hits").
    //
    // The root node's JSON as the body of a GET to the service's own prefix. Every element of a
    // list reply is one hit, valid or not; a failure or a reply that is no list gives none.
    QList<Search::Result> search(const Search::Description &description);
    // A GET of "?" and the pairs as query items, in order. No pairs sends nothing and leaves
    // status 400 as the thread's last error. A list reply gives a hit per element, an object
    // one hit.
    QList<Search::Result> search(const QList<QPair<QString, QString>> &items);
    // GET "/fields", with "all", "include_hidden_fields" and "include_filters" as asked.
    QList<Search::SearchField> searchFields(bool all, bool includeHidden, bool includeFilters);
    // POST "/cached": the reply's "results" is the total; its "cache_id" is taken only for a
    // total above 0. A failure gives the empty record (null cache id, total 0), as does a reply
    // that is no object, whose "results" is no whole number from 0, or that names no search for
    // its results.
    Search::ResultFromCache createSearch(const Search::Description &description);
    // POST "/cached" followed directly by the text, percent-encoded, with an empty body; the
    // reply as for createSearch.
    Search::ResultFromCache createCachedSearch(const QString &text);
    // One page of a cached search. failed tells whether the request failed, or its reply was no
    // object or held "results" that are no list; a null cache id fails without a request.
    Search::ResultFromCache getSearchResults(const Search::ResultRequest &request, bool &failed);
    // One page by its parts; the parts not given (and a start or count not above 0) are not
    // sent. The cache id is sent even when null.
    Search::ResultFromCache getSearchResults(const QUuid &cacheID, const Maybe<Qt::SortOrder> &order,
        const Maybe<QString> &sortBy, const Maybe<int> &start, const Maybe<int> &count, bool &failed);
    // DELETE "/cached/<id>"; false without a request for a null cache id.
    bool deleteSearch(const Search::ResultFromCache &cache);

    // The media-space walks: a cached search of the media space's UUID, read 50 results a
    // request. They stop at an empty or failed page and after total/50 + 1 pages, keep their
    // own place whatever the replies say, take no more of a page than they asked for, and
    // delete the search when they stop. A walk reads walkLimit() results in as many pages of 50
    // at most, whatever total the service claims: one stopped there leaves the last error "Too
    // many results: the walk stopped after <read> of <total>", with a warning.
    //
    // Appends the asset record of every hit (its clip's, else its image's, else its file's) and
    // returns the size of the list.
    int getMediaSpaceAssets(const QUuid &mediaSpace, QList<Qorm::AssetData> &assets);
    // One page of the clips: a default state starts the walk, the returned state (the page, with
    // the walk's cache id, total and next start) goes on with it, and a null cache id in it means
    // the walk is over and its search deleted. A caller that stops earlier deletes the state's
    // search (deleteSearch).
    Search::ResultFromCache getMediaSpaceClips(
        Search::ResultFromCache state, const QUuid &mediaSpace, QList<Qorm::ClipData> &clips);
    // Every clip, page by page; returns the size of the list.
    int getMediaSpaceClips(const QUuid &mediaSpace, QList<Qorm::ClipData> &clips);
    // The most results one media-space walk reads (defaultWalkLimit); at least 1.
    static constexpr int defaultWalkLimit = 100000;
    void setWalkLimit(int results);
    int walkLimit() const;

    // The first sequence of that name, read from the metadata service when the hit carries only
    // its id; an empty record when none. The search is deleted afterwards.
    Qorm::SequenceData findSequence(const QString &name);

private:
    Search::ResultFromCache readPage(const QString &path, Util::JSONClientLastError &scope, bool &failed);
    void stopWalk(int results, int total);

    int m_walkLimit = defaultWalkLimit;
};

} // namespace Search
