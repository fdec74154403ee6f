#pragma once

#include "records/searchdescription/SearchDescription.h"
#include "records/searchresults/SearchResults.h"

#include <QList>
#include <QObject>
#include <QString>

namespace Search {

// The process-wide broadcaster of search progress: the browser stores report starts,
// completions and status texts here, and the widgets that show them listen. It keeps nothing;
// every notification is a signal at once.
class ResultsNotifier : public QObject
{
    Q_OBJECT

public:
    // Made on the first call; lives until the process ends.
    static ResultsNotifier *instance();

    void notifySearchStarted(Search::Description description);
    void notifySearchResults(Search::Description description, QList<Search::Result> results);
    void notifySearchResults(Search::Description description, int count);
    void notifySearchMessage(QString message);
    // The search could not be run: what the service said, shown as an error rather than as a
    // search that found nothing; again when it is run again once the service answers.
    void notifySearchFailed(Search::Description description, QString message, bool again = false);

signals:
    void searchStarted(Search::Description);
    void searchCompleted(Search::Description, int);
    void searchMessage(QString);
    void searchFailed(Search::Description, QString, bool);

private:
    ResultsNotifier();
};

} // namespace Search
