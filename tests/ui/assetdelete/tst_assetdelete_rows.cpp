/*
 * Deletes an asset's rows on the MariaDB fixture through the application's connection and checks
 * the tables through a separate direct one. The tests seed the rows together with an in-memory
 * record holding the same ids, hand that record to deleteMetaData and then count what is left. A
 * deletion that succeeds has to take the asset's own rows and announce it, while a refused one has
 * to leave the tables, the record and the listener as they were. The tests with a recorder bypass
 * the bus; the worker thread test goes through the process-wide message handler and the fake
 * broker installed in initTestCase.
 */
#include "DatabaseTestSupport.h"
#include "FakeBroker.h"
#include "MessageCapture.h"
#include "PinnedTimeZone.h"
#include "TestFixtures.h"
#include "database/core/Connection.h"
#include "database/files/FileData.h"
#include "model/assets/File.h"
#include "services/messages/SystemMessage.h"
#include "services/messages/SystemMessageHandler.h"
#include "ui/assetdelete/AssetDelete.h"

#include <QtConcurrent>
#include <QtTest>

using Database::Connection;
using DatabaseTest::DirectConnection;
using DatabaseTest::FailureInjector;

namespace {

const QString gFiles = QStringLiteral("velmorant.files");
const QString gAssets = QStringLiteral("velmorant.assets");
const QString gPlaces = QStringLiteral("velmorant.media_space_locations");
const QString gOnline = QStringLiteral("velmorant.files_in_media_spaces");
// The online links name files and places, and files name assets, so these referring tables stand
// before the ones they refer to. Keep that order when adding a table.
const QStringList gTables
    = {gOnline, QStringLiteral("velmorant.gone_file_locations"), QStringLiteral("velmorant.archive_file_locations"),
        gPlaces, gFiles, QStringLiteral("velmorant.link_files_assets"), gAssets};

const QString busHost = QStringLiteral("10.9.0.31");

FakeBroker &broker()
{
    // Made at the first call and never deleted, so it still exists while other static objects are
    // torn down at exit.
    static FakeBroker *instance = new FakeBroker;
    return *instance;
}

// The values of the messages of that key the bus published so far.
QVariantList published(const QString &key)
{
    // The list covers the whole run, as init() does not clear the broker. A count of one therefore
    // needs a key that no other test sends to the bus.
    QVariantList values;
    for (const FakeBroker::Published &sent : broker().published) {
        const SystemMessage message = SystemMessageHandler::messageFromJSON(sent.message.payload());
        if (message.key() == key)
            values.append(message.value());
    }
    return values;
}

// Entry n of the two lists belongs to the same call. Tests pass it with std::ref, since a copied
// functor would fill its own lists and leave the member empty.
struct Recorder
{
    void operator()(const QString &key, const QVariant &value)
    {
        keys.append(key);
        values.append(value);
    }
    QStringList keys;
    QVariantList values;
};

// A file asset 12 with file 7 online at place 1, which file 8 shares, and at place 2 alone.
AssetEntry seededFile(DirectConnection &direct)
{
    // The chain stops at the first failing insert, so lastError() below belongs to that one. It
    // leaves three online links: two for file 7 and one for file 8.
    bool ok = direct.exec(QStringLiteral("INSERT INTO velmorant.assets (asset_id, revision) VALUES (12, 1)"))
        && direct.exec(QStringLiteral("INSERT INTO velmorant.files (file_id, hash, asset_id) VALUES (7, 'a', 12), "
                                      "(8, 'b', NULL)"))
        && direct.exec(QStringLiteral("INSERT INTO velmorant.media_space_locations (media_space_location_id, "
                                      "media_space_id, path, filename) VALUES (1, 1, '', 'A.mov'), (2, 1, 'x/', "
                                      "'A.mov')"))
        && direct.exec(QStringLiteral("INSERT INTO velmorant.files_in_media_spaces (file_id, media_space_location_id) "
                                      "VALUES (7, 1), (8, 1), (7, 2)"));
    if (!ok)
        qWarning() << direct.lastError();
    Qorm::FileData file;
    file.setFileID(7);
    file.assetData().setAssetID(12);
    const QList<Qorm::LocationData> places = {
        Qorm::LocationData(7, 1, "A", QUuid(), QString(), "A.mov", false, QDateTime(), QVariant()),
        Qorm::LocationData(7, 2, "A", QUuid(), QString(), "x/A.mov", false, QDateTime(), QVariant()),
    };
    // Copies of the entry share this one File, so a test can see on its own entry what the
    // deletion did to the record.
    return AssetEntry(
        QExplicitlySharedDataPointer<Qorm::File>(new Qorm::File(Qorm::FileLocationData(file, places, {}, {}, {}))));
}

} // namespace

class tst_AssetDeleteRows : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanupTestCase();
    void deletesRowsAndAnnounces();
    void failedStepKeepsEveryRow_data();
    void failedStepKeepsEveryRow();
    void backupCheckDeletesNothing();
    void invalidEntryRunsNothing();
    void workerThreadDeletionReachesTheBus();

private:
    DatabaseTest::Environment m_environment;
    TestFixtures::ServerInfo m_server;
    PinnedTimeZone m_zone {"Asia/Kolkata"};
    Recorder m_recorder;
};

void tst_AssetDeleteRows::initTestCase()
{
    // Before anything makes the process-wide handler, so that it runs over the in-memory bus.
    SystemMessageHandlerEnvironment bus;
    bus.transportFactory = broker().factory();
    SystemMessageHandler::setInstanceEnvironment(bus);
    // The first instance() call after the environment is set; the provider is given to the handler
    // that runs over the broker.
    SystemMessageHandler::instance()->setProvider(busHost);
    QVERIFY(m_environment.isValid());
    m_server = TestFixtures::mariadb();
    QVERIFY2(m_server.valid, qPrintable(m_server.reason));
    QVERIFY(DatabaseTest::useFixtureServer());
    QVERIFY(Connection::instance()->openIfNecessary());
}

void tst_AssetDeleteRows::init()
{
    DirectConnection direct;
    QVERIFY(direct.empty(gTables));
    // Qt Test runs all test functions on one object, so calls recorded by an earlier test would
    // still be here.
    m_recorder.keys.clear();
    m_recorder.values.clear();
}

void tst_AssetDeleteRows::cleanupTestCase()
{
    DirectConnection direct;
    direct.empty(gTables);
}

void tst_AssetDeleteRows::deletesRowsAndAnnounces()
{
    DirectConnection direct;
    const AssetEntry entry = seededFile(direct);
    QVERIFY(deleteMetaData(entry, false, std::ref(m_recorder)));
    QCOMPARE(direct.count(gAssets), 0);
    QCOMPARE(direct.count(gFiles + " WHERE file_id = 7"), 0);
    // The place file 8 still uses stays; the other goes.
    QCOMPARE(direct.count(gPlaces + " WHERE media_space_location_id = 1"), 1);
    QCOMPARE(direct.count(gPlaces + " WHERE media_space_location_id = 2"), 0);
    // Of the three seeded links only the one from file 8 to place 1 is left.
    QCOMPARE(direct.count(gOnline), 1);
    QVERIFY(!entry.file->isValid());
    QCOMPARE(m_recorder.keys, QStringList {"asset:deleted"});
    const QVariantMap sent = m_recorder.values.first().toMap();
    QCOMPARE(sent.value("asset_id").toInt(), 12);
    QCOMPARE(sent.value("file_id").toInt(), 7);
}

void tst_AssetDeleteRows::failedStepKeepsEveryRow_data()
{
    // Each row names the table whose deletes are refused, so the failure comes at a different step
    // of the same deletion.
    QTest::addColumn<QString>("table");
    QTest::newRow("file row") << gFiles;
    QTest::newRow("place row") << gPlaces;
    QTest::newRow("asset row") << gAssets;
}

void tst_AssetDeleteRows::failedStepKeepsEveryRow()
{
    QFETCH(QString, table);
    DirectConnection direct;
    const AssetEntry entry = seededFile(direct);
    // Declared after the connection it works through, so it is destroyed first, while that
    // connection still exists.
    FailureInjector refuse(direct, table, FailureInjector::Event::Delete);
    QVERIFY2(refuse.isValid(), qPrintable(refuse.error()));
    QVERIFY(!deleteMetaData(entry, false, std::ref(m_recorder)));
    // These are the seeded counts. Whichever table refuses, rows deleted before the refusal must
    // be back as well.
    QCOMPARE(direct.count(gAssets), 1);
    QCOMPARE(direct.count(gFiles), 2);
    QCOMPARE(direct.count(gPlaces), 2);
    QCOMPARE(direct.count(gOnline), 3);
    QVERIFY(entry.file->isValid());
    QVERIFY(m_recorder.keys.isEmpty());
}

void tst_AssetDeleteRows::backupCheckDeletesNothing()
{
    DirectConnection direct;
    const AssetEntry seeded = seededFile(direct);
    Qorm::FileLocationData record = seeded.file->fileLocationData();
    // The seeded record has no backup, so a copy of it gets one; the second argument below then
    // makes the deletion refuse.
    record.setBackupLocations({Qorm::BackupLocationData(Qorm::TapeBackup, "t", "/b", 7, QStringList())});
    const AssetEntry entry(QExplicitlySharedDataPointer<Qorm::File>(new Qorm::File(record)));
    QVERIFY(!deleteMetaData(entry, true, std::ref(m_recorder)));
    QCOMPARE(direct.count(gAssets), 1);
    QCOMPARE(direct.count(gOnline), 3);
}

void tst_AssetDeleteRows::invalidEntryRunsNothing()
{
    // An invalid entry is a failure for the metadata and the AAF, but a success for the proxy, as
    // is an empty list of backups.
    QVERIFY(!deleteMetaData(AssetEntry(), false));
    QVERIFY(!deleteAaf(AssetEntry()));
    QVERIFY(deleteProxy(AssetEntry()));
    QVERIFY(deleteTapeBackups({}));
    QVERIFY(deleteBackups({}));
    QVERIFY(deleteDiskBackups({}));
}

// The dialogs delete on a worker thread: the message of the deletion reaches the bus through its
// own thread (none of its publishers made on the worker), and the bus still publishes what the
// GUI thread sends afterwards.
void tst_AssetDeleteRows::workerThreadDeletionReachesTheBus()
{
    DirectConnection direct;
    const AssetEntry entry = seededFile(direct);
    MessageCapture capture;
    QFuture<bool> run = QtConcurrent::run([entry] { return deleteMetaData(entry, false); });
    QFutureWatcher<bool> watcher;
    // Connected before the watcher gets its future, so the signal cannot be missed.
    QSignalSpy finished(&watcher, &QFutureWatcher<bool>::finished);
    watcher.setFuture(run);
    QVERIFY(watcher.isFinished() || finished.wait(30000));
    QVERIFY(run.result());
    QCOMPARE(direct.count(gAssets), 0);
    // The worker's end does not mean the message is out: the bus publishes on its own thread, so
    // the check polls.
    QTRY_COMPARE_WITH_TIMEOUT(published(QStringLiteral("asset:deleted")).size(), 1, 20000);
    // Nothing of the bus was made on the worker thread.
    for (const QString &warning : capture.texts(QtWarningMsg))
        QVERIFY2(!warning.contains(QLatin1String("different thread")), qPrintable(warning));
    const QVariantMap sent = published(QStringLiteral("asset:deleted")).first().toMap();
    QCOMPARE(sent.value("asset_id").toInt(), 12);
    QCOMPARE(sent.value("file_id").toInt(), 7);

    SystemMessageHandler::instance()->sendMessage(SystemMessage(QStringLiteral("asset:checked"), 12));
    QTRY_COMPARE_WITH_TIMEOUT(published(QStringLiteral("asset:checked")).size(), 1, 20000);
}

QTEST_GUILESS_MAIN(tst_AssetDeleteRows)
#include "tst_assetdelete_rows.moc"
