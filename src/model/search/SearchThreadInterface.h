#pragma once

#include "records/searchdescription/SearchDescription.h"
#include "records/searchresults/SearchResults.h"

#include <QList>

#include <functional>

class QObject;

namespace Search {

// What a search store asks of the thread that runs its searches. The implementation is a
// QObject (object()) with the signals
//     completed( Search::Description )
//     searchCreated( const QUuid&, int )
//     rangeRequestCompleted( QUuid )
//     rangeRequestFailed( QUuid, QString )
//     failed( Search::Description, QString, bool )
// emitted from its own thread; the store connects them by signature, so they arrive queued. A
// search the service answered with an error (or never answered) ends with failed, carrying what
// went wrong and whether the service refused it (400 to 499), never with an empty result; a page
// that could not be read ends with rangeRequestFailed and what went wrong. Each is tried once:
// the store runs it again after its own pause.
class ThreadInterface
{
public:
    virtual ~ThreadInterface();

    virtual QObject *object() = 0;
    // Cached (paged) or direct searching.
    virtual void enableCaching(bool enabled) = 0;
    virtual void search(const Search::Description &description) = 0;
    virtual void requestRange(const Search::ResultRequest &request) = 0;
    virtual QList<Search::Result> takeDirectResults() = 0;
    virtual Search::ResultFromCache takeRangeRequestResults() = 0;
};

// Makes the search thread of a store, as a Qt child of the given parent (which owns it).
using ThreadMaker = std::function<ThreadInterface *(QObject *parent)>;

// The search thread installs its maker at start-up; tests install fakes. An empty maker
// removes it.
void installThreadMaker(ThreadMaker maker);
// Null when no maker is installed.
ThreadInterface *makeThread(QObject *parent);

} // namespace Search
