/*
 * Lets a test play the part of the search thread that a store talks to. Calls from the store are
 * only recorded; nothing happens until the test calls one of the helpers, which queue a result and
 * emit the matching signal. The store then collects the result with a take method, as it would
 * from a real thread.
 */
#pragma once

#include "model/search/SearchThreadInterface.h"

#include <QList>
#include <QObject>
#include <QString>
#include <QUuid>

// A search thread whose replies the test gives: it records what the store asks and emits the
// thread's signals when told to (in the test's thread, so they arrive at once).
class ScriptedSearchThread : public QObject, public Search::ThreadInterface
{
    Q_OBJECT

public:
    explicit ScriptedSearchThread(QObject *parent)
        : QObject(parent)
    {
    }

    // The interface itself is no QObject, so a store gets the object to connect to from here.
    QObject *object() override { return this; }
    void enableCaching(bool enabled) override { caching = enabled; }
    void search(const Search::Description &description) override { searches.append(description); }
    void requestRange(const Search::ResultRequest &request) override { requests.append(request); }
    QList<Search::Result> takeDirectResults() override
    {
        // Counts every take, also one that finds nothing, so a test can notice takes that are not
        // needed. Batches leave in the order they were queued.
        ++directTakes;
        return directResults.isEmpty() ? QList<Search::Result>() : directResults.takeFirst();
    }
    Search::ResultFromCache takeRangeRequestResults() override
    {
        ++rangeTakes;
        return pages.isEmpty() ? Search::ResultFromCache() : pages.takeFirst();
    }

    void finishDirect(const QList<Search::Result> &results)
    {
        // Queued before the signal: a slot connected directly takes the results while the emit is
        // still running.
        directResults.append(results);
        emit completed(Search::Description());
    }
    void create(const QUuid &cacheID, int total) { emit searchCreated(cacheID, total); }
    void answer(const QUuid &requestID, const Search::ResultFromCache &page)
    {
        // The page has to be in place first, for the same reason as in finishDirect().
        pages.append(page);
        emit rangeRequestCompleted(requestID);
    }
    void fail(const QUuid &requestID, const QString &message = QStringLiteral("HTTP 500: page failed"))
    {
        // Queues no page, so a take made in response gets an older page still waiting, or a
        // default one.
        emit rangeRequestFailed(requestID, message);
    }
    void failSearch(const QString &message, bool refused = false)
    {
        emit failed(Search::Description(), message, refused);
    }

    bool caching = false;
    QList<Search::Description> searches;
    QList<Search::ResultRequest> requests;
    QList<QList<Search::Result>> directResults;
    QList<Search::ResultFromCache> pages;
    int directTakes = 0;
    int rangeTakes = 0;

signals:
    void completed(Search::Description);
    void searchCreated(const QUuid &, int);
    void rangeRequestCompleted(QUuid);
    void failed(Search::Description, QString, bool);
    void rangeRequestFailed(QUuid, QString);
};
