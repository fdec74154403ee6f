/*
 * Builds each kind of store through AssetProvider's factory functions and checks the concrete
 * type, the parent and what a fresh store reports. initTestCase runs first: it points the
 * configuration at a temporary home and installs a thread maker that hands out scripted search
 * threads and counts them in m_threads. The last test follows the command line option held by
 * AssetProvider from the usage text to the parsed value, on the shared parser instance.
 */
#include "ScriptedSearchThread.h"

#include "MessageCapture.h"
#include "model/stores/AssetProvider.h"
#include "model/stores/DeviceStore.h"
#include "model/stores/DirectoryStore.h"
#include "model/stores/SearchStore.h"
#include "records/mediaspaces/MediaSpaceData.h"
#include "records/searchdescription/SearchDescription.h"
#include "util/app/CommandLineParser.h"
#include "util/settings/Settings.h"

#include <QPointer>
#include <QTemporaryDir>
#include <QtTest>

class TestStoreFactories : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanup();
    void directoryStore();
    void searchStore();
    void mediaSpaceStore();
    void devicesStore();
    void allResultsOption();

private:
    // Removed from disk together with the test object, so the paths set in initTestCase stay valid
    // through all tests.
    QTemporaryDir m_home;
    int m_threads = 0;
};

void TestStoreFactories::initTestCase()
{
    QVERIFY(m_home.isValid());
    // Both configuration paths lie in m_home before Settings::instance() is first called here, so
    // the user's own files stay out of play.
    qputenv("XDG_CONFIG_HOME", m_home.filePath(QStringLiteral("config")).toUtf8());
    Settings::setConfFile(m_home.filePath(QStringLiteral("client.conf")));
    Settings::instance()->setValue(Settings::Key("client/retry-connect"), false, Settings::MemoryStore);
    // The maker captures this and counts into m_threads, so it must not be called once the test
    // object is gone.
    Search::installThreadMaker([this](QObject *parent) {
        ++m_threads;
        return new ScriptedSearchThread(parent);
    });
}

void TestStoreFactories::cleanup()
{
    // QtTest calls this after each test function, so the count in searchStore covers only threads
    // made by that test.
    m_threads = 0;
}

void TestStoreFactories::directoryStore()
{
    QObject parent;
    AssetDataStore *store = AssetProvider::createDirectoryStore(QDir(m_home.path()), &parent);
    auto *directory = qobject_cast<DirectoryStore *>(store);
    QVERIFY(directory);
    QCOMPARE(store->parent(), &parent);
    QCOMPARE(directory->dir().absolutePath(), QDir(m_home.path()).absolutePath());
    QCOMPARE(store->count(), 0); // not filled before init()
}

void TestStoreFactories::searchStore()
{
    Search::Description description(QStringLiteral("interview"));
    description.search.filters.append(Search::Filter(Search::CLIPNAME, Search::CONTAINS, QStringLiteral("interview")));
    // Declared outside the block so that it can still be asked after parent is destroyed; a
    // QPointer turns null when its object is deleted.
    QPointer<AssetDataStore> store;
    {
        QObject parent;
        store = AssetProvider::createSearchStore(description, &parent);
        auto *search = qobject_cast<SearchStore *>(store.data());
        QVERIFY(search);
        QCOMPARE(store->parent(), &parent);
        QCOMPARE(search->description(), description);
        QCOMPARE(search->description().name, QStringLiteral("interview"));
        QCOMPARE(store->mediaSpaceUUID(), QUuid());
        // Creating one search store has asked the installed maker for exactly one thread.
        QCOMPARE(m_threads, 1);
    }
    // The parent owns it.
    QVERIFY(store.isNull());
}

void TestStoreFactories::mediaSpaceStore()
{
    const QUuid uuid(QStringLiteral("{0c6f5e1d-9a4e-4a8b-b1f2-3c4d5e6f7a02}"));
    Qorm::MediaSpaceData space;
    space.setMediaSpaceUUID(uuid);
    QObject parent;
    AssetDataStore *store = AssetProvider::createMediaSpaceStore(space, &parent);
    // A media space store is also a SearchStore; what sets it apart is the UUID and the
    // description built from the same data.
    auto *search = qobject_cast<SearchStore *>(store);
    QVERIFY(search);
    QCOMPARE(store->parent(), &parent);
    QCOMPARE(store->mediaSpaceUUID(), uuid);
    QCOMPARE(search->description(), Search::buildMediaSpaceSearch(space));
}

void TestStoreFactories::devicesStore()
{
    // Declared before parent, so it is destroyed after it: the store goes first, then the
    // directory it was given.
    QTemporaryDir card;
    QVERIFY(card.isValid());
    QObject parent;
    AssetDataStore *store = AssetProvider::createDevicesStore({QDir(card.path())}, &parent);
    QVERIFY(qobject_cast<DeviceStore *>(store));
    QCOMPARE(store->parent(), &parent);
    QCOMPARE(store->count(), 0);
}

void TestStoreFactories::allResultsOption()
{
    QCOMPARE(AssetProvider::allResultsOption, QStringLiteral("all_search_results"));
    CommandLineParser *parser = CommandLineParser::instance();
    {
        MessageCapture capture;
        parser->showUsage(QStringLiteral("zuredi"));
        QVERIFY(capture.mentions(QStringLiteral("all_search_results")));
        QVERIFY(capture.mentions(QStringLiteral("show all results, irrespective of their mediaspace")));
    }
    // The first element stands for the program name, as in argv.
    parser->parse({QStringLiteral("zuredi"), QStringLiteral("-all_search_results")});
    QVERIFY(!parser->didError());
    QVERIFY(parser->isOptionSet(AssetProvider::allResultsOption));
    QCOMPARE(parser->value(AssetProvider::allResultsOption).toBool(), true);
}

QTEST_MAIN(TestStoreFactories)
#include "tst_storefactories.moc"
