// The asset browser over a store the test fills: the rows of a media space, the entry chosen by
// activating one, nothing for no space, and the result count following removed rows and naming
// results whose assets are not read yet.
#include "BrowserRows.h"
#include "StandInTemplates.h"

#include "model/search/ResultsNotifier.h"
#include "records/searchdescription/SearchDescription.h"
#include "ui/assetbrowsers/AssetBrowser.h"
#include "ui/assetbrowsers/AssetView.h"

#include <QLabel>
#include <QPointer>
#include <QSignalSpy>
#include <QStackedWidget>
#include <QtTest>

#include <atomic>

namespace {

Qorm::MediaSpaceData space(int id, const QString &name)
{
    Qorm::MediaSpaceData data;
    data.setMediaSpaceID(id);
    data.setMediaSpaceUUID(QUuid::createUuid());
    data.setName(name);
    return data;
}

// A clip whose record is not read yet, until the test says it has come.
class LoadingClip : public Qorm::Clip
{
public:
    explicit LoadingClip(const BrowserRows::ClipRecord &spec)
        : Qorm::Clip(BrowserRows::clipData(spec), false)
    {
    }
    bool isValid() const override { return m_read.load(); }
    void read()
    {
        m_read.store(true);
        emitValueChanged(Qorm::FieldValid);
    }

private:
    std::atomic<bool> m_read {false};
};

// The item view of the asset view's current mode.
QAbstractItemView *itemView(const AssetBrowser &browser)
{
    auto *stack = browser.view()->findChild<QStackedWidget *>(QStringLiteral("fileViewStack"));
    return stack->currentWidget()->findChild<QAbstractItemView *>();
}

} // namespace

class TestAssetBrowsers : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();

    void listsTheSpacesAssets();
    void noSpaceShowsNothing();
    void searchesGetTheirStore();
    void countFollowsRemovedRows_data();
    void countFollowsRemovedRows();
    void countNamesResultsNotShownYet();
    void failureSaysWhatCouldNotBeRead_data();
    void failureSaysWhatCouldNotBeRead();

private:
    StandInTemplates::Service m_service;
};

void TestAssetBrowsers::initTestCase()
{
    QVERIFY(m_service.start());
}

void TestAssetBrowsers::cleanupTestCase()
{
    m_service.stop();
}

void TestAssetBrowsers::listsTheSpacesAssets()
{
    AssetBrowser browser;
    QPointer<BrowserRows::TestStore> store;
    QStringList asked;
    browser.setStoreMakers(
        [&](const Qorm::MediaSpaceData &given, QObject *parent) {
            asked << given.name();
            store = new BrowserRows::TestStore(parent);
            return store.data();
        },
        nullptr);
    browser.setMediaSpace(space(3, "News"));
    QCOMPARE(asked, QStringList {"News"});
    QVERIFY(store);
    BrowserRows::ClipRecord first;
    BrowserRows::ClipRecord second;
    second.clipId = 41;
    second.assetId = 401;
    second.name = QStringLiteral("Goal");
    store->add(BrowserRows::entryOf(BrowserRows::makeClip(first)));
    store->add(BrowserRows::entryOf(BrowserRows::makeClip(second)));
    QTRY_COMPARE(itemView(browser)->model()->rowCount(), 2);

    QSignalSpy chosen(&browser, &AssetBrowser::entryChosen);
    const QModelIndex row = itemView(browser)->model()->index(1, 0);
    itemView(browser)->setCurrentIndex(row);
    QCOMPARE(browser.currentEntry().clip->clipID(), 41);
    emit itemView(browser)->activated(row);
    QCOMPARE(chosen.count(), 1);
    QCOMPARE(chosen.first().first().value<AssetEntry>().clip->clipID(), 41);
}

void TestAssetBrowsers::noSpaceShowsNothing()
{
    AssetBrowser browser;
    QPointer<BrowserRows::TestStore> store;
    int made = 0;
    browser.setStoreMakers(
        [&](const Qorm::MediaSpaceData &, QObject *parent) {
            ++made;
            store = new BrowserRows::TestStore(parent);
            store->add(BrowserRows::entryOf(BrowserRows::makeClip()));
            return store.data();
        },
        nullptr);
    browser.setMediaSpace(space(3, "News"));
    QTRY_COMPARE(itemView(browser)->model()->rowCount(), 1);
    browser.setMediaSpace(Qorm::MediaSpaceData());
    QCOMPARE(made, 1);
    QCOMPARE(itemView(browser)->model()->rowCount(), 0);
    QVERIFY(browser.currentEntry().clip == nullptr);
    // The old store goes once the event loop turns.
    QTRY_VERIFY(!store);
}

void TestAssetBrowsers::searchesGetTheirStore()
{
    AssetBrowser browser;
    int searches = 0;
    browser.setStoreMakers(nullptr, [&](const Search::Description &, QObject *) {
        ++searches;
        return nullptr;
    });
    browser.setSearch(Search::Description());
    QCOMPARE(searches, 1);
}

void TestAssetBrowsers::countFollowsRemovedRows_data()
{
    QTest::addColumn<QString>("message"); // shown after the completion when not empty
    QTest::addColumn<int>("removed");
    QTest::addColumn<QString>("shown");

    QTest::newRow("one of two deleted") << QString() << 1 << "1 result(s) found";
    QTest::newRow("all deleted") << QString() << 2 << "0 result(s) found";
    QTest::newRow("none deleted") << QString() << 0 << "2 result(s) found";
    // A page's text counts the whole search, not the rows: it stays.
    QTest::newRow("page text kept") << "Showing 1-2 of 40 results" << 1 << "Showing 1-2 of 40 results";
}

void TestAssetBrowsers::countFollowsRemovedRows()
{
    QFETCH(QString, message);
    QFETCH(int, removed);
    QFETCH(QString, shown);

    AssetBrowser browser;
    QPointer<BrowserRows::TestStore> store;
    browser.setStoreMakers(
        [&](const Qorm::MediaSpaceData &, QObject *parent) {
            store = new BrowserRows::TestStore(parent);
            return store.data();
        },
        nullptr);
    browser.setMediaSpace(space(3, "News"));
    QVERIFY(store);
    BrowserRows::ClipRecord first;
    BrowserRows::ClipRecord second;
    second.clipId = 41;
    second.assetId = 401;
    second.name = QStringLiteral("Goal");
    store->add(BrowserRows::entryOf(BrowserRows::makeClip(first)));
    store->add(BrowserRows::entryOf(BrowserRows::makeClip(second)));
    QTRY_COMPARE(itemView(browser)->model()->rowCount(), 2);
    auto *label = browser.findChild<QLabel *>(QStringLiteral("search_results"));
    QVERIFY(label);
    Search::ResultsNotifier::instance()->notifySearchResults(Search::Description(), 2);
    QTRY_COMPARE(label->text(), QStringLiteral("2 result(s) found"));
    if (!message.isEmpty()) {
        Search::ResultsNotifier::instance()->notifySearchMessage(message);
        QTRY_COMPARE(label->text(), message);
    }
    for (int i = 0; i < removed; ++i)
        store->remove(0);
    QTRY_COMPARE(itemView(browser)->model()->rowCount(), 2 - removed);
    QCOMPARE(label->text(), shown);
}

// Results whose assets cannot be read yet (their server does not answer) are not counted as rows
// the list shows; once read, the count is the plain one again.
void TestAssetBrowsers::countNamesResultsNotShownYet()
{
    AssetBrowser browser;
    QPointer<BrowserRows::TestStore> store;
    browser.setStoreMakers(
        [&](const Qorm::MediaSpaceData &, QObject *parent) {
            store = new BrowserRows::TestStore(parent);
            return store.data();
        },
        nullptr);
    browser.setMediaSpace(space(3, "News"));
    QVERIFY(store);
    auto *label = browser.findChild<QLabel *>(QStringLiteral("search_results"));
    QVERIFY(label);
    // The count comes first, the entries after it, as a search store adds them.
    Search::ResultsNotifier::instance()->notifySearchResults(Search::Description(), 3);
    BrowserRows::ClipRecord shown;
    BrowserRows::ClipRecord waiting;
    waiting.clipId = 41;
    waiting.assetId = 401;
    waiting.name = QStringLiteral("Goal");
    BrowserRows::ClipRecord later;
    later.clipId = 42;
    later.assetId = 402;
    later.name = QStringLiteral("Save");
    const QExplicitlySharedDataPointer<LoadingClip> waitingClip(new LoadingClip(waiting));
    store->add(BrowserRows::entryOf(BrowserRows::makeClip(shown)));
    store->add(BrowserRows::entryOf(Qorm::ClipPtr(waitingClip.data())));
    store->add(BrowserRows::entryOf(Qorm::ClipPtr(new LoadingClip(later))));
    QTRY_COMPARE(itemView(browser)->model()->rowCount(), 1);
    QCOMPARE(label->text(), QStringLiteral("3 result(s) found, 2 still loading"));

    waitingClip->read();
    QTRY_COMPARE(itemView(browser)->model()->rowCount(), 2);
    QCOMPARE(label->text(), QStringLiteral("3 result(s) found, 1 still loading"));

    // Another text in the meantime is left alone.
    Search::ResultsNotifier::instance()->notifySearchMessage(QStringLiteral("Showing 1-2 of 40 results"));
    store->clear();
    QCOMPARE(label->text(), QStringLiteral("Showing 1-2 of 40 results"));
    Search::ResultsNotifier::instance()->notifySearchResults(Search::Description(), 0);
    QCOMPARE(label->text(), QStringLiteral("0 result(s) found"));
}

void TestAssetBrowsers::failureSaysWhatCouldNotBeRead_data()
{
    QTest::addColumn<bool>("listing");
    QTest::addColumn<QString>("shown");
    QTest::newRow("the space's listing")
        << true
        << "The assets of News could not be read: Connection refused. They are read again once the search service "
           "answers.";
    QTest::newRow("a search") << false
                              << "The search failed: Connection refused. It is run again once the search service "
                                 "answers.";
}

// A listing or search the service could not answer says so under the search, in the error
// colour, and that it is read again; the rows shown stay.
void TestAssetBrowsers::failureSaysWhatCouldNotBeRead()
{
    QFETCH(bool, listing);
    QFETCH(QString, shown);
    AssetBrowser browser;
    QPointer<BrowserRows::TestStore> store;
    browser.setStoreMakers(
        [&](const Qorm::MediaSpaceData &, QObject *parent) {
            store = new BrowserRows::TestStore(parent);
            return store.data();
        },
        nullptr);
    const Qorm::MediaSpaceData news = space(3, "News");
    browser.setMediaSpace(news);
    QVERIFY(store);
    store->add(BrowserRows::entryOf(BrowserRows::makeClip(BrowserRows::ClipRecord())));
    QTRY_COMPARE(itemView(browser)->model()->rowCount(), 1);
    auto *label = browser.findChild<QLabel *>(QStringLiteral("search_results"));
    QVERIFY(label);

    const Search::Description failed
        = listing ? Search::buildMediaSpaceSearch(news) : Search::Description(QStringLiteral("interview"));
    Search::ResultsNotifier::instance()->notifySearchFailed(failed, QStringLiteral("Connection refused"));
    QCOMPARE(label->text(), shown);
    QVERIFY(label->property("failed").toBool());
    QCOMPARE(itemView(browser)->model()->rowCount(), 1);
}

QTEST_MAIN(TestAssetBrowsers)
#include "tst_assetbrowsers.moc"
