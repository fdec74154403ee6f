#pragma once

#include "interchange/searchresults/SearchResults.h"
#include "services/client/JSONClient.h"

#include <QHostAddress>
#include <QList>
#include <QString>

namespace Qorm {
class UserData;
}

namespace Search {

class Description;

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

    // The root node's JSON as the body of a GET to the service's own prefix. Every element of a
    // list reply is one hit, valid or not; a failure or a reply that is no list gives none.
    QList<Search::Result> search(const Search::Description &description);
    // POST "/cached": the reply's "results" is the total; its "cache_id" is taken only for a
    // total above 0. A failure gives the empty record (null cache id, total 0).
    Search::ResultFromCache createSearch(const Search::Description &description);
    // One page of a cached search. failed tells whether the request failed; a null cache id
    // fails without a request.
    Search::ResultFromCache getSearchResults(const Search::ResultRequest &request, bool &failed);
    // DELETE "/cached/<id>"; false without a request for a null cache id.
    bool deleteSearch(const Search::ResultFromCache &cache);
};

} // namespace Search
