// The asset browser over a store the test fills: the rows of a media space, the entry chosen by
// activating one, nothing for no space, the result count following removed rows and naming
// results whose assets are not read yet, and the layout it keeps over a start without the
// settings database.
#include "BrowserRows.h"
#include "MapSettingsStore.h"
#include "MarkupNames.h"
#include "StandInTemplates.h"

#include "model/search/ResultsNotifier.h"
#include "records/searchdescription/SearchDescription.h"
#include "ui/assetbrowsers/AssetBrowser.h"
#include "ui/assetbrowsers/AssetView.h"

#include <QAbstractButton>
#include <QHeaderView>
#include <QLabel>
#include <QMutex>
#include <QPointer>
#include <QSignalSpy>
#include <QSlider>
#include <QStackedWidget>
#include <QTableView>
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
    QString loadFailure() const override
    {
        QMutexLocker locker(&m_mutex);
        return m_read.load() ? QString() : m_failure;
    }
    void read()
    {
        m_read.store(true);
        emitValueChanged(Qorm::FieldValid);
    }
    // As a load the service did not answer.
    void fail(const QString &reason)
    {
        {
            QMutexLocker locker(&m_mutex);
            m_failure = reason;
        }
        emitValueChanged(Qorm::FieldValid);
    }

private:
    std::atomic<bool> m_read {false};
    mutable QMutex m_mutex;
    QString m_failure;
};

// Each space the browser opens gets a store the test fills, held in store.
void useTestStores(AssetBrowser &browser, QPointer<BrowserRows::TestStore> &store)
{
    browser.setStoreMakers(
        [&store](const Qorm::MediaSpaceData &, QObject *parent) {
            store = new BrowserRows::TestStore(parent);
            return store.data();
        },
        nullptr);
}

// The default clip, then "Goal" (clip 41, asset 401).
void addTwoClips(BrowserRows::TestStore &store)
{
    BrowserRows::ClipRecord first;
    BrowserRows::ClipRecord second;
    second.clipId = 41;
    second.assetId = 401;
    second.name = QStringLiteral("Goal");
    store.add(BrowserRows::entryOf(BrowserRows::makeClip(first)));
    store.add(BrowserRows::entryOf(BrowserRows::makeClip(second)));
}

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
    void countNamesResultsNotRead();
    void failureSaysWhatCouldNotBeRead_data();
    void failureSaysWhatCouldNotBeRead();
    void failureAsWritten_data();
    void failureAsWritten();
    void layoutOfSettingsThatAnswerLate_data();
    void layoutOfSettingsThatAnswerLate();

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
    addTwoClips(*store);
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
    useTestStores(browser, store);
    browser.setMediaSpace(space(3, "News"));
    QVERIFY(store);
    addTwoClips(*store);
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
    useTestStores(browser, store);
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
    QCOMPARE(label->text(), QStringLiteral("3 result(s) found, 2 still loading from the metadata service"));

    waitingClip->read();
    QTRY_COMPARE(itemView(browser)->model()->rowCount(), 2);
    QCOMPARE(label->text(), QStringLiteral("3 result(s) found, 1 still loading from the metadata service"));

    // Another text in the meantime is left alone.
    Search::ResultsNotifier::instance()->notifySearchMessage(QStringLiteral("Showing 1-2 of 40 results"));
    store->clear();
    QCOMPARE(label->text(), QStringLiteral("Showing 1-2 of 40 results"));
    Search::ResultsNotifier::instance()->notifySearchResults(Search::Description(), 0);
    QCOMPARE(label->text(), QStringLiteral("0 result(s) found"));
}

// Results whose clip records could not be read are not counted as loading: the count names them
// and why, in the error colour, beside those still loading; once read, the count is plain again.
void TestAssetBrowsers::countNamesResultsNotRead()
{
    AssetBrowser browser;
    QPointer<BrowserRows::TestStore> store;
    useTestStores(browser, store);
    browser.setMediaSpace(space(3, "News"));
    QVERIFY(store);
    // They are read again after an hour: not while the test looks.
    store->setRereadPauses(3600000, 3600000);
    auto *label = browser.findChild<QLabel *>(QStringLiteral("search_results"));
    QVERIFY(label);
    Search::ResultsNotifier::instance()->notifySearchResults(Search::Description(), 3);
    QList<QExplicitlySharedDataPointer<LoadingClip>> clips;
    for (int id : {41, 42}) {
        BrowserRows::ClipRecord record;
        record.clipId = id;
        record.assetId = 10 * id;
        record.name = QStringLiteral("clip %1").arg(id);
        clips << QExplicitlySharedDataPointer<LoadingClip>(new LoadingClip(record));
    }
    store->add(BrowserRows::entryOf(BrowserRows::makeClip(BrowserRows::ClipRecord())));
    for (const auto &clip : qAsConst(clips))
        store->add(BrowserRows::entryOf(Qorm::ClipPtr(clip.data())));
    QTRY_COMPARE(itemView(browser)->model()->rowCount(), 1);
    QCOMPARE(label->text(), QStringLiteral("3 result(s) found, 2 still loading from the metadata service"));
    QVERIFY(!label->property("failed").toBool());

    clips.at(0)->fail(QStringLiteral("Connection refused"));
    QTRY_COMPARE(label->text(),
        QStringLiteral("3 result(s) found, 1 still loading; 1 could not be read from the metadata service: "
                       "Connection refused. They are read again once it answers."));
    QVERIFY(label->property("failed").toBool());
    clips.at(1)->fail(QStringLiteral("HTTP 503: busy"));
    QTRY_COMPARE(label->text(),
        QStringLiteral("3 result(s) found; 2 could not be read from the metadata service: HTTP 503: busy. They are "
                       "read again once it answers."));
    QCOMPARE(store->rereadPause(), 3600000);

    for (const auto &clip : qAsConst(clips))
        clip->read();
    QTRY_COMPARE(itemView(browser)->model()->rowCount(), 3);
    QCOMPARE(label->text(), QStringLiteral("3 result(s) found"));
    QVERIFY(!label->property("failed").toBool());
    QCOMPARE(store->rereadPause(), 0);
}

void TestAssetBrowsers::failureSaysWhatCouldNotBeRead_data()
{
    QTest::addColumn<bool>("listing");
    QTest::addColumn<bool>("again");
    QTest::addColumn<QString>("shown");
    QTest::newRow("the space's listing")
        << true << true
        << "The assets of News could not be read: Connection refused. They are read again once the search service "
           "answers.";
    QTest::newRow("a search") << false << true
                              << "The search failed: Connection refused. It is run again once the search service "
                                 "answers.";
    // Refused: the same would be refused again.
    QTest::newRow("the space's listing, refused")
        << true << false << "The assets of News could not be read: Connection refused";
    QTest::newRow("a search, refused") << false << false << "The search failed: Connection refused";
}

// A listing or search the service could not answer says so under the search, in the error
// colour, and that it is read again; the rows shown stay.
void TestAssetBrowsers::failureSaysWhatCouldNotBeRead()
{
    QFETCH(bool, listing);
    QFETCH(bool, again);
    QFETCH(QString, shown);
    AssetBrowser browser;
    QPointer<BrowserRows::TestStore> store;
    useTestStores(browser, store);
    const Qorm::MediaSpaceData news = space(3, "News");
    browser.setMediaSpace(news);
    QVERIFY(store);
    store->add(BrowserRows::entryOf(BrowserRows::makeClip(BrowserRows::ClipRecord())));
    QTRY_COMPARE(itemView(browser)->model()->rowCount(), 1);
    auto *label = browser.findChild<QLabel *>(QStringLiteral("search_results"));
    QVERIFY(label);

    const Search::Description failed
        = listing ? Search::buildMediaSpaceSearch(news) : Search::Description(QStringLiteral("interview"));
    Search::ResultsNotifier::instance()->notifySearchFailed(failed, QStringLiteral("Connection refused"), again);
    QCOMPARE(label->text(), shown);
    QVERIFY(label->property("failed").toBool());
    QCOMPARE(itemView(browser)->model()->rowCount(), 1);
}

void TestAssetBrowsers::failureAsWritten_data()
{
    MarkupNames::addRows();
}

// The service's words and the space's name are quoted as written, in the line and its tooltip.
void TestAssetBrowsers::failureAsWritten()
{
    QFETCH(QString, name);
    AssetBrowser browser;
    browser.setStoreMakers(
        [&](const Qorm::MediaSpaceData &, QObject *parent) { return new BrowserRows::TestStore(parent); }, nullptr);
    const Qorm::MediaSpaceData named = space(3, name);
    browser.setMediaSpace(named);
    auto *label = browser.findChild<QLabel *>(QStringLiteral("search_results"));
    QVERIFY(label);
    Search::ResultsNotifier::instance()->notifySearchFailed(Search::buildMediaSpaceSearch(named), name);
    const QString said = label->text();
    QVERIFY2(
        said.startsWith(QStringLiteral("The assets of %1 could not be read: %2").arg(name, name)), qPrintable(said));
    VERIFY_SHOWN_AS_WRITTEN(label, said);
    VERIFY_SHOWN_AS_WRITTEN(label->toolTip(), said);
    // A message of the service, too.
    Search::ResultsNotifier::instance()->notifySearchMessage(name);
    VERIFY_SHOWN_AS_WRITTEN(label, name);
}

void TestAssetBrowsers::layoutOfSettingsThatAnswerLate_data()
{
    QTest::addColumn<bool>("installed");
    QTest::addColumn<bool>("details");
    QTest::newRow("not read yet, details") << true << true;
    QTest::newRow("not read yet, thumbnails") << true << false;
    QTest::newRow("no database, details") << false << true;
    QTest::newRow("no database, thumbnails") << false << false;
}

// A start while the settings database has not answered shows the default layout and stores none
// of it; once the database answers, the browser shows the view mode, columns and thumbnail size
// it keeps, which stay as they are until the user changes them.
void TestAssetBrowsers::layoutOfSettingsThatAnswerLate()
{
    QFETCH(bool, installed);
    QFETCH(bool, details);
    MapSettingsStores stores;
    Settings::instance()->setDefaultStoreType(Settings::DatabaseStore);
    const auto open = [](AssetBrowser &browser) {
        browser.setStoreMakers(
            [](const Qorm::MediaSpaceData &, QObject *parent) {
                auto *store = new BrowserRows::TestStore(parent);
                store->add(BrowserRows::entryOf(BrowserRows::makeClip(BrowserRows::ClipRecord())));
                return store;
            },
            nullptr);
        browser.setMediaSpace(space(3, "News"));
    };
    const auto header = [](const AssetBrowser &browser) {
        auto *table = qobject_cast<QTableView *>(itemView(browser));
        return table ? table->horizontalHeader() : nullptr;
    };
    // What a user sees of the layout: the mode, the second column's width in the details, the
    // thumbnails' size.
    const auto shown = [&header](const AssetBrowser &browser) {
        const int mode = int(browser.view()->viewMode());
        return QStringLiteral("mode %1, column %2, thumbnails %3")
            .arg(mode)
            .arg(mode == 0 && header(browser) ? header(browser)->sectionSize(1) : -1)
            .arg(browser.findChild<QSlider *>(QStringLiteral("thumbnailSlider"))->value());
    };
    const QStringList keys {QStringLiteral("mediabrowser/view-mode"), QStringLiteral("mediabrowser/header-state"),
        QStringLiteral("mediabrowser/thumbnail-size")};
    const auto kept = [&keys](MapSettingsStore *store) {
        QStringList values;
        for (const QString &key : keys)
            values << key + QLatin1Char('=') + store->values.value(key).toByteArray().toHex();
        return values;
    };

    // The user's layout, left by a run with the database.
    QString left;
    {
        AssetBrowser first;
        open(first);
        QTRY_COMPARE(itemView(first)->model()->rowCount(), 1);
        if (details) {
            QVERIFY(header(first));
            header(first)->resizeSection(1, 333);
        } else {
            first.findChild<QAbstractButton *>(QStringLiteral("showIconsButton"))->click();
            first.findChild<QSlider *>(QStringLiteral("thumbnailSlider"))->setValue(200);
        }
        left = shown(first);
    }
    QVERIFY2(
        left.contains(details ? QStringLiteral("column 333") : QStringLiteral("mode 1, column -1, thumbnails 200")),
        qPrintable(left));
    const QMap<QString, QVariant> stored = stores.database->values;
    const QStringList before = kept(stores.database);

    // The next start, without it.
    LateMapSettingsStore *late = installLateDatabase(installed, stored);
    MapSettingsStore *database = late;
    {
        AssetBrowser browser;
        open(browser);
        QTRY_COMPARE(itemView(browser)->model()->rowCount(), 1);
        QVERIFY2(shown(browser) != left, qPrintable(shown(browser)));
        if (late)
            QCOMPARE(kept(late), before);
        database = answerLateDatabase(late, stored);
        QTRY_COMPARE(shown(browser), left);
        QCOMPARE(kept(database), before);
    }
    // Nor at the end: nothing was changed.
    QCOMPARE(kept(database), before);
    withoutSettingsDatabase();
}

QTEST_MAIN(TestAssetBrowsers)
#include "tst_assetbrowsers.moc"
