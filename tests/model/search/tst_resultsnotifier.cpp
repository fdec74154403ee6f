/*
 * Drives the shared search notifier through its notify calls and checks the signals that come out,
 * first with spies and then with a listener connected by signature text. Completions are reported
 * either with a result list or with a bare count, and both must end in the same signal carrying a
 * number. The last test covers the replaceable function behind makeThread(), which is also global
 * and so is put back to empty before the test ends.
 */
#include "model/search/ResultsNotifier.h"
#include "model/search/SearchThreadInterface.h"

#include <QSignalSpy>
#include <QtTest>

namespace {

Search::Description named(const QString &text)
{
    Search::Description description(text);
    description.search.filters.append(Search::Filter(Search::CLIPNAME, Search::CONTAINS, text));
    return description;
}

// The slot signatures must stay as written, since the test connects to them by text.
class Listener : public QObject
{
    Q_OBJECT

public:
    // All three slots append here, so the list shows the order of arrival as well as the content.
    QStringList heard;

public slots:
    void onStarted(Search::Description description) { heard << QStringLiteral("started ") + description.name; }
    void onCompleted(Search::Description description, int count)
    {
        heard << QStringLiteral("completed %1 %2").arg(description.name).arg(count);
    }
    void onMessage(QString message) { heard << message; }
};

} // namespace

class TestResultsNotifier : public QObject
{
    Q_OBJECT

private slots:
    void oneInstance();
    void completions_data();
    void completions();
    void listenersConnectBySignature();
    void threadMaker();
};

void TestResultsNotifier::oneInstance()
{
    QVERIFY(Search::ResultsNotifier::instance());
    QCOMPARE(Search::ResultsNotifier::instance(), Search::ResultsNotifier::instance());
}

void TestResultsNotifier::completions_data()
{
    QTest::addColumn<int>("results");
    QTest::addColumn<bool>("asList");

    // An empty result list still has to announce completion, with a count of 0.
    QTest::newRow("empty list") << 0 << true;
    QTest::newRow("three results") << 3 << true;
    QTest::newRow("device listing of 12") << 12 << false;
}

void TestResultsNotifier::completions()
{
    QFETCH(int, results);
    QFETCH(bool, asList);

    Search::ResultsNotifier *notifier = Search::ResultsNotifier::instance();
    // A spy records only what is emitted after its construction, so both exist before the first
    // notify call. New spies for each row keep the expected counts at 1 although the notifier is
    // shared.
    QSignalSpy started(notifier, &Search::ResultsNotifier::searchStarted);
    QSignalSpy completed(notifier, &Search::ResultsNotifier::searchCompleted);
    const Search::Description description = asList ? named(QStringLiteral("x")) : Search::Description();
    notifier->notifySearchStarted(description);
    // Builds a list of that many default results; with 3 the signal must carry 3, taken from the
    // list's length.
    if (asList)
        notifier->notifySearchResults(description, QList<Search::Result>(QVector<Search::Result>(results).toList()));
    else
        notifier->notifySearchResults(description, results);
    QCOMPARE(started.count(), 1);
    QCOMPARE(started.first().first().value<Search::Description>(), description);
    QCOMPARE(completed.count(), 1);
    QCOMPARE(completed.first().at(0).value<Search::Description>(), description);
    QCOMPARE(completed.first().at(1).toInt(), results);
}

void TestResultsNotifier::listenersConnectBySignature()
{
    Search::ResultsNotifier *notifier = Search::ResultsNotifier::instance();
    Listener listener;
    // Text-based connections are matched at run time, so a changed signature would still compile
    // and only show up as a false connection here.
    QVERIFY(
        connect(notifier, SIGNAL(searchStarted(Search::Description)), &listener, SLOT(onStarted(Search::Description))));
    QVERIFY(connect(notifier, SIGNAL(searchCompleted(Search::Description, int)), &listener,
        SLOT(onCompleted(Search::Description, int))));
    QVERIFY(connect(notifier, SIGNAL(searchMessage(QString)), &listener, SLOT(onMessage(QString))));
    notifier->notifySearchStarted(named(QStringLiteral("a")));
    notifier->notifySearchResults(named(QStringLiteral("a")), 4);
    notifier->notifySearchMessage(QStringLiteral("4 result(s) found"));
    // Notifier and listener are used on one thread, so the slots have run by the time each notify
    // call returns and no event loop is needed.
    QCOMPARE(listener.heard,
        QStringList(
            {QStringLiteral("started a"), QStringLiteral("completed a 4"), QStringLiteral("4 result(s) found")}));
}

void TestResultsNotifier::threadMaker()
{
    QObject parent;
    // Must come before the install below: with no maker set, makeThread() returns null.
    QVERIFY(!Search::makeThread(&parent));
    QObject *seenParent = nullptr;
    // The maker holds a reference to the local seenParent, so it must be uninstalled before this
    // function returns. Its null result is enough, as only the parent passed through is checked.
    Search::installThreadMaker([&seenParent](QObject *owner) -> Search::ThreadInterface * {
        seenParent = owner;
        return nullptr;
    });
    Search::makeThread(&parent);
    QCOMPARE(seenParent, &parent);
    Search::installThreadMaker(nullptr);
    // Cleared so that a maker still being called after removal would set it again and be noticed.
    seenParent = nullptr;
    QVERIFY(!Search::makeThread(&parent));
    QVERIFY(!seenParent);
}

QTEST_GUILESS_MAIN(TestResultsNotifier)
#include "tst_resultsnotifier.moc"
