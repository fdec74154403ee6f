#pragma once

// A stand-in of the search service's search resources, routed on a TestHttp::Server under
// "/search" (127.0.0.1 only): a direct search (GET with the search tree as body) answers the
// hits the tree finds (TestSearch::judge): each clip its conditions hold for, then each log
// entry of that clip's capture found by its own fields (as a hit of its own with the entry's id,
// name, comment, colour, rating and times); a tree it cannot judge gets status 400; a GET of
// "/search?" and query items answers the hits whose values equal every item's (key "clip_id",
// value "7"); "GET /search/fields" answers the fields set, those marked "hidden" only with
// "include_hidden_fields=true"; "POST /search/cached" (also followed by further text, with an
// empty body then) keeps a cached search of the hits its tree finds under a new cache id and
// answers its total; "GET /search/cached/<id>" answers a page ("start", "max_results");
// "DELETE" forgets it; one it does not hold answers 404 "no such cached search". Hits are result maps as the service
// writes them ("clip_id", "data" ...). It remembers the search trees it was sent and which cached searches live, and
// has switches for failures.
//
//     TestSearch::Service search; // first: the server's thread answers through it until it stops
//     TestHttp::Server server;
//     search.attach(server);
//     QVERIFY(server.start());
//     search.setHits({TestSearch::clipHit(7)});

#include "TestHttpServer.h"

#include <QHash>
#include <QList>
#include <QMutex>
#include <QUuid>
#include <QVariant>
#include <QVariantMap>

#include <functional>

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
        int failPage = 0; // only the nth page request from now (from 1) answers pageStatus
        // Page reads answer 200 with an error object in place of the page, as a service whose
        // result cache failed behind it.
        bool pageErrorObject = false;
        // Each cached search is forgotten as soon as it is created, as by a service that lost
        // it: its pages and its deletion answer 404 "no such cached search".
        bool dropCaches = false;
        bool omitStart = false; // page replies leave "start" out
        bool ignoreStart = false; // every page starts at the first hit, whatever was asked
        // A faulty service that answers every hit, whatever the search: for replies that no
        // search of the hits would get (hits of the wrong kind, empty ones).
        bool everyHit = false;
    };

    // Routes the search resources on the server; call before start().
    void attach(TestHttp::Server &server);

    void setHits(const QVariantList &hits);
    // Log-entry records as the metadata service keeps them ("log_entry_id", "capture_id", ...).
    void setLogEntries(const QVariantList &entries);
    // What a search looks through, asked afresh for each search (the records of a metadata
    // stand-in as they are now); it takes the place of setHits() and setLogEntries(). It is
    // called on the server's thread.
    struct Records
    {
        QVariantList hits;
        QVariantList logEntries;
    };
    void setSource(std::function<Records()> source);
    // Resets the count of page requests that failPage counts.
    void setFaults(const Faults &faults);
    // Field maps as "/fields" answers them; "hidden": true marks a hidden one.
    void setFields(const QVariantList &fields);

    // The "search" trees of the direct and cached searches, in the order they came, as JSON values.
    QVariantList searchTrees() const;
    void clearTrees();
    // The cached searches created and not deleted (nor dropped), oldest first.
    QList<QUuid> liveCaches() const;
    // Every creation that made a cached search, dropped ones too.
    int createdCount() const;
    int deletedCount() const;

    TestHttp::Reply answer(const TestHttp::Request &request);

private:
    TestHttp::Reply page(const TestHttp::Request &request, const QUuid &cache) const;
    TestHttp::Reply queryHits(const TestHttp::Request &request) const;
    TestHttp::Reply fields(const TestHttp::Request &request) const;

    // The hits and log entries to search now.
    Records records() const;

    mutable QMutex m_mutex;
    QVariantList m_hits;
    QVariantList m_logEntries;
    std::function<Records()> m_source;
    QVariantList m_fields;
    Faults m_faults;
    int m_pages = 0;
    QVariantList m_trees;
    QList<QUuid> m_live;
    // The hits each live cached search found when it was made.
    QHash<QUuid, QVariantList> m_cached;
    int m_created = 0;
    int m_deleted = 0;
};

} // namespace TestSearch
