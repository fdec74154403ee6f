/*
 * Turns each notify call into one Qt signal at once; the two overloads for results end in the same
 * signal, which carries a count and not the hits.
 */
#include "model/search/ResultsNotifier.h"

namespace Search {

ResultsNotifier *ResultsNotifier::instance()
{
    static ResultsNotifier *const notifier = new ResultsNotifier;
    return notifier;
}

ResultsNotifier::ResultsNotifier() = default;

void ResultsNotifier::notifySearchStarted(Search::Description description)
{
    emit searchStarted(description);
}

void ResultsNotifier::notifySearchResults(Search::Description description, QList<Search::Result> results)
{
    // Only the number of hits is broadcast: a list of three results arrives as the count 3.
    emit searchCompleted(description, results.size());
}

void ResultsNotifier::notifySearchResults(Search::Description description, int count)
{
    emit searchCompleted(description, count);
}

void ResultsNotifier::notifySearchMessage(QString message)
{
    emit searchMessage(message);
}

void ResultsNotifier::notifySearchFailed(Search::Description description, QString message, bool again)
{
    emit searchFailed(description, message, again);
}

} // namespace Search
