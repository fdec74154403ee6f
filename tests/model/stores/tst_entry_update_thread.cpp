// The entry update thread: log entries filled from the metadata stand-in, capture markers from
// the database fixture, both written into the entries in the store's thread; a request that
// does not come back holds up no store call; the pass timer stops once nothing is left to do;
// entries are taken away while the update thread passes over them.
#include "DatabaseTestSupport.h"
#include "LocalServices.h"
#include "MessageCapture.h"
#include "StoreTestSupport.h"
#include "TestFixtures.h"
#include "TestMetadataService.h"

#include "database/core/Connection.h"
#include "model/assets/Image.h"
#include "records/logentries/LogEntryData.h"
#include "services/metadata/QormAPI.h"

#include <QSemaphore>
#include <QThread>
#include <QtTest>

#include <atomic>
#include <memory>

using DatabaseTest::DirectConnection;
using StoreTest::makeClip;
using StoreTest::RecordingStore;

namespace {

const Media::FrameRate Rate25(25, 1, false);

Media::Timecode tc(int seconds, int frames = 0)
{
    return Media::Timecode(10, 0, seconds, frames, Rate25);
}

QVariantMap logEntryRecord(int id)
{
    Qorm::LogEntryData entry;
    entry.setDatabaseEntryID(id);
    entry.setCaptureID(3);
    entry.setUuid(QUuid::createUuid());
    entry.setInTime(tc(1, 5));
    entry.setOutTime(tc(4));
    entry.setName(QStringLiteral("Goal"), false);
    entry.setComment(QStringLiteral("top corner"));
    entry.setThumbnailID(QStringLiteral("thumb-7.png"));
    return entry.toJSON(0).toMap();
}

} // namespace

class TestEntryUpdateThread : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void cleanupTestCase();

    void fills_data();
    void fills();
    void missingLogEntryWarns();
    void stalledRequestHoldsNothingUp();
    void valuesOfARemovedEntryAreDropped();
    void timerStopsWhenDone();
    void watchesFollowRemovalAndClear();
    void removalsRaceTheUpdateThread();

private:
    DatabaseTest::Environment m_environment;
    TestFixtures::ServerInfo m_server;
    TestMetadataService m_service;
    std::unique_ptr<TestMetadata::StandInClient> m_client;
};

void TestEntryUpdateThread::initTestCase()
{
    QVERIFY(m_environment.isValid());
    m_server = TestFixtures::mariadb();
    QVERIFY2(m_server.valid, qPrintable(m_server.reason));
    QVERIFY(m_service.start());
    m_client = std::make_unique<TestMetadata::StandInClient>(m_service.port());
    QormAPI::setClientForTesting(m_client.get());
    TestMetadata::routeServicesToLocalHost();
}

// Log entry 7 is on the service; marker 5 (capture 3, green) in the database.
void TestEntryUpdateThread::init()
{
    QVERIFY(DatabaseTest::useFixtureServer());
    QVERIFY(Database::Connection::instance()->openIfNecessary());
    DirectConnection direct;
    QVERIFY2(direct.empty({QStringLiteral("velmorant.markers")}), qPrintable(direct.lastError()));
    QVERIFY2(
        direct.exec(QStringLiteral("INSERT INTO velmorant.markers ( entry_id, chain_id, marker_uuid, time, "
                                   "comment, color ) VALUES( 5, 3, ?, ?, 'kick-off', 4278255360 )"),
            {QUuid::createUuid().toString(QUuid::WithoutBraces), tc(2, 10).toString(Media::Timecode::FormatWithRate)}),
        qPrintable(direct.lastError()));
    m_service.reset();
    m_service.put(QStringLiteral("log_entries"), 7, logEntryRecord(7));
}

void TestEntryUpdateThread::cleanup()
{
    m_service.server().clearRoutes();
}

void TestEntryUpdateThread::cleanupTestCase()
{
    QormAPI::setClientForTesting(nullptr);
    if (Database::Connection::haveInstance())
        Database::Connection::remove();
}

void TestEntryUpdateThread::fills_data()
{
    QTest::addColumn<int>("logEntryID");
    QTest::addColumn<int>("markerID");
    QTest::addColumn<bool>("clipValid");
    QTest::addColumn<Media::Timecode>("inTime");
    QTest::addColumn<Media::Timecode>("outTime");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("comment");
    QTest::addColumn<QString>("thumbnailID");
    QTest::addColumn<QColor>("color");

    QTest::newRow("log entry") << 7 << -1 << true << tc(1, 5) << tc(4) << "Goal"
                               << "top corner"
                               << "thumb-7.png" << QColor();
    QTest::newRow("log entry once its clip is valid") << 7 << -1 << false << tc(1, 5) << tc(4) << "Goal"
                                                      << "top corner"
                                                      << "thumb-7.png" << QColor();
    QTest::newRow("capture marker") << -1 << 5 << true << tc(2, 10) << Media::Timecode() << ""
                                    << "kick-off"
                                    << "" << QColor(0, 255, 0);
    QTest::newRow("log entry filled: marker not read") << 7 << 5 << true << tc(1, 5) << tc(4) << "Goal"
                                                       << "top corner"
                                                       << "thumb-7.png" << QColor();
    QTest::newRow("log entry missing: marker read") << 8 << 5 << true << tc(2, 10) << Media::Timecode() << ""
                                                    << "kick-off"
                                                    << "" << QColor(0, 255, 0);
}

void TestEntryUpdateThread::fills()
{
    QFETCH(int, logEntryID);
    QFETCH(int, markerID);
    QFETCH(bool, clipValid);
    QFETCH(Media::Timecode, inTime);
    QFETCH(Media::Timecode, outTime);
    QFETCH(QString, name);
    QFETCH(QString, comment);
    QFETCH(QString, thumbnailID);
    QFETCH(QColor, color);

    MessageCapture capture;
    RecordingStore store;
    const auto clip = makeClip(1, clipValid);
    auto *entry = new AssetEntry(Qorm::ClipPtr(clip.data()), logEntryID, markerID);
    QPixmap picture(4, 4);
    picture.fill(Qt::red);
    entry->thumb = picture;
    store.addEntry(entry);
    if (!clipValid) {
        QVERIFY(store.events.isEmpty());
        clip->setValid(true);
    }
    // Shown (when it was pending), then changed once its values are in.
    QTRY_VERIFY(store.events.contains(QStringLiteral("dataChanged 0")));
    QCOMPARE(store.events.first(), QStringLiteral("beginInsert 0"));
    QCOMPARE(store.events.last(), QStringLiteral("dataChanged 0"));
    QCOMPARE(entry->inTime, inTime);
    QCOMPARE(entry->outTime, outTime);
    QCOMPARE(entry->name, name);
    QCOMPARE(entry->comment, comment);
    QCOMPARE(entry->thumbnailID, thumbnailID);
    QCOMPARE(entry->color, color);
    // A new thumbnail drops the cached picture.
    QVERIFY(entry->thumb.isNull());
}

void TestEntryUpdateThread::missingLogEntryWarns()
{
    MessageCapture capture;
    RecordingStore store;
    const auto clip = makeClip(1, true);
    store.addEntry(new AssetEntry(Qorm::ClipPtr(clip.data()), 8, -1));
    QTRY_VERIFY(capture.warnings().contains(
        QStringLiteral("EntryUpdateThreadImpl::updateEntry: failed to update log entry: 8")));
    QVERIFY(store.entry(0)->inTime.isNull());
    QCOMPARE(store.entry(0)->name, QString());
}

// While the pass waits on its request, the store adds, removes and clears; the values arrive
// once the request is answered.
void TestEntryUpdateThread::stalledRequestHoldsNothingUp()
{
    QSemaphore arrived;
    QSemaphore release;
    const QVariantMap record = logEntryRecord(7);
    m_service.server().route("GET", QStringLiteral("/log_entries/*"), [&](const TestHttp::Request &) {
        arrived.release();
        release.acquire();
        return TestHttp::Reply::json(QJsonDocument::fromVariant(record).toJson());
    });
    struct Releaser
    {
        QSemaphore &semaphore;
        ~Releaser() { semaphore.release(100); }
    } releaser {release};

    RecordingStore store;
    const auto stalled = makeClip(1, true);
    auto *waiting = new AssetEntry(Qorm::ClipPtr(stalled.data()), 7, -1);
    store.addEntry(waiting);
    QTRY_COMPARE(arrived.available(), 1);

    const auto other = makeClip(2, true);
    store.addEntry(new AssetEntry(Qorm::ClipPtr(other.data())));
    QCOMPARE(store.count(), 2);
    store.remove(1);
    QCOMPARE(store.count(), 1);
    const auto third = makeClip(3, true);
    store.addEntry(new AssetEntry(Qorm::ClipPtr(third.data())));
    QCOMPARE(store.count(), 2);
    QVERIFY(waiting->inTime.isNull());

    release.release();
    QTRY_COMPARE(waiting->inTime, tc(1, 5));
    QCOMPARE(waiting->name, QStringLiteral("Goal"));
    QVERIFY(store.events.contains(QStringLiteral("dataChanged 0")));
}

// The entry is removed (and deleted) while its request waits: what comes back is dropped. A
// later entry's values, fetched after it in the same thread, tell when that has happened.
void TestEntryUpdateThread::valuesOfARemovedEntryAreDropped()
{
    QSemaphore arrived;
    QSemaphore release;
    const QVariantMap record = logEntryRecord(7);
    m_service.server().route("GET", QStringLiteral("/log_entries/*"), [&](const TestHttp::Request &) {
        arrived.release();
        release.acquire();
        return TestHttp::Reply::json(QJsonDocument::fromVariant(record).toJson());
    });
    struct Releaser
    {
        QSemaphore &semaphore;
        ~Releaser() { semaphore.release(100); }
    } releaser {release};

    RecordingStore store;
    const auto removedClip = makeClip(1, true);
    store.addEntry(new AssetEntry(Qorm::ClipPtr(removedClip.data()), 7, -1));
    QTRY_COMPARE(arrived.available(), 1);
    store.remove(0);
    QCOMPARE(store.count(), 0);

    const auto keptClip = makeClip(2, true);
    auto *kept = new AssetEntry(Qorm::ClipPtr(keptClip.data()), 7, -1);
    store.addEntry(kept);
    store.events.clear();
    release.release(2);
    QTRY_COMPARE(kept->inTime, tc(1, 5));
    QCOMPARE(store.events, QStringList {QStringLiteral("dataChanged 0")});
    QCOMPARE(store.count(), 1);
}

// Driven in the test's thread: a pass over complete clip entries stops the timer; an image entry
// (no clip) keeps it running until it is taken away.
void TestEntryUpdateThread::timerStopsWhenDone()
{
    AssetDataStoreEntryUpdateThreadImpl worker;
    const auto clip = makeClip(1, true);
    AssetEntry clipEntry {Qorm::ClipPtr(clip.data())};
    AssetEntry image {Qorm::ImagePtr(new Qorm::Image(Qorm::ImageEssenceData()))};

    worker.addEntry(&clipEntry);
    QVERIFY(worker.isTimerActive());
    QVERIFY(worker.updateEntry(&clipEntry));
    worker.onTimeout();
    QVERIFY(!worker.isTimerActive());

    worker.addEntry(&image);
    QVERIFY(worker.isTimerActive());
    QVERIFY(!worker.updateEntry(&image));
    worker.onTimeout();
    QVERIFY(worker.isTimerActive());

    worker.removeEntry(&image);
    worker.onTimeout();
    QVERIFY(!worker.isTimerActive());
}

// An image entry (no clip) is never done while watched: updateEntry tells whether it still is.
// Taken away, cleared and given again, it is watched each time it is given.
void TestEntryUpdateThread::watchesFollowRemovalAndClear()
{
    AssetDataStoreEntryUpdateThreadImpl worker;
    AssetEntry image {Qorm::ImagePtr(new Qorm::Image(Qorm::ImageEssenceData()))};
    AssetEntry other {Qorm::ImagePtr(new Qorm::Image(Qorm::ImageEssenceData()))};

    worker.addEntry(&image);
    worker.addEntry(&image);
    worker.addEntry(&other);
    QVERIFY(!worker.updateEntry(&image));
    worker.removeEntry(&image);
    QVERIFY(worker.updateEntry(&image));
    QVERIFY(!worker.updateEntry(&other));
    // Taken away once, it is gone, though it was given twice.
    worker.removeEntry(&image);
    QVERIFY(worker.updateEntry(&image));

    worker.addEntry(&image);
    QVERIFY(!worker.updateEntry(&image));
    worker.clearAllEntries();
    QVERIFY(worker.updateEntry(&image));
    QVERIFY(worker.updateEntry(&other));
    worker.addEntry(&image);
    QVERIFY(!worker.updateEntry(&image));
    worker.shutdown();
}

// The store takes entries away again and again while the update thread and a second thread pass
// over them: every removal holds the worker's lock (scripts/tsan reports one that does not), and
// an entry taken away is no longer watched.
void TestEntryUpdateThread::removalsRaceTheUpdateThread()
{
    AsetDataStoreEntryUpdateThreadManager manager;
    manager.start();
    QVERIFY(manager.waitForWorker());
    const auto clip = makeClip(1, true);
    std::vector<std::unique_ptr<AssetEntry>> entries;
    for (int i = 0; i < 4; ++i)
        entries.push_back(std::make_unique<AssetEntry>(Qorm::ImagePtr(new Qorm::Image(Qorm::ImageEssenceData()))));
    entries.push_back(std::make_unique<AssetEntry>(Qorm::ClipPtr(clip.data())));

    std::atomic<bool> stop {false};
    std::atomic<int> passes {0};
    std::unique_ptr<QThread> passer(QThread::create([&] {
        while (!stop.load()) {
            manager.update();
            passes.fetch_add(1);
        }
    }));
    passer->start();
    bool watchedWhileGiven = true;
    for (int round = 0; round < 1000; ++round) {
        for (const auto &entry : entries)
            manager.addEntry(entry.get());
        // An image entry is never done while watched.
        watchedWhileGiven = watchedWhileGiven && !manager.updateEntry(entries.front().get());
        // Taken away while the next pass runs, first to last and last to first by turns.
        const int before = passes.load();
        while (passes.load() == before)
            QThread::yieldCurrentThread();
        for (std::size_t i = 0; i < entries.size(); ++i)
            manager.removeEntry(entries.at(round % 2 ? entries.size() - 1 - i : i).get());
    }
    stop.store(true);
    passer->wait();

    QVERIFY(watchedWhileGiven);
    for (const auto &entry : entries)
        QVERIFY(manager.updateEntry(entry.get()));
}

QTEST_MAIN(TestEntryUpdateThread)
#include "tst_entry_update_thread.moc"
