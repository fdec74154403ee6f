#pragma once

// A stand-in of the search service's search resources, routed on a TestHttp::Server under
// "/search" (127.0.0.1 only): a direct search (GET with the search tree as body) answers every
// hit; "POST /search/cached" keeps a cached search of every hit under a new cache id and answers
// its total; "GET /search/cached/<id>" answers a page ("start", "max_results"); "DELETE" forgets
// it. Hits are result maps as the service writes them ("clip_id", "data" ...). It remembers the
// search trees it was sent and which cached searches live, and has switches for failures.
//
//     TestHttp::Server server;
//     TestSearch::Service search;
//     search.attach(server);
//     QVERIFY(server.start());
//     search.setHits({TestSearch::clipHit(7)});

#include "TestHttpServer.h"

#include <QList>
#include <QMutex>
#include <QUuid>
#include <QVariant>
#include <QVariantMap>

namespace TestSearch {

// A hit on a clip, with the clip's record when given.
QVariantMap clipHit(int clipID, const QVariantMap &clipRecord = {});

class Service
{
public:
    struct Faults
    {
        int directStatus = 0; // direct searches answer with this status (0: normally)
        int directDelayMs = 0;
        int createStatus = 0;
        int pageStatus = 0;
        int pageDelayMs = 0;
    };

    // Routes the search resources on the server; call before start().
    void attach(TestHttp::Server &server);

    void setHits(const QVariantList &hits);
    void setFaults(const Faults &faults);

    // The "search" trees of the direct and cached searches, in the order they came, as JSON values.
    QVariantList searchTrees() const;
    void clearTrees();
    // The cached searches created and not deleted, oldest first.
    QList<QUuid> liveCaches() const;
    int createdCount() const;
    int deletedCount() const;

    TestHttp::Reply answer(const TestHttp::Request &request);

private:
    TestHttp::Reply page(const TestHttp::Request &request, const QUuid &cache) const;

    mutable QMutex m_mutex;
    QVariantList m_hits;
    Faults m_faults;
    QVariantList m_trees;
    QList<QUuid> m_live;
    int m_created = 0;
    int m_deleted = 0;
};

} // namespace TestSearch
