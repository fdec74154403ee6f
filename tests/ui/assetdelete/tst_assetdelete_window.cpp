// The advanced delete dialog in a real window over a file asset seeded in the MariaDB fixture:
// what it gathers and deletes goes through the database, the online files through a recorder.
#include "DatabaseTestSupport.h"
#include "DeleteFixtures.h"
#include "PinnedTimeZone.h"
#include "ScriptedModalCalls.h"
#include "TestFixtures.h"
#include "database/core/Connection.h"
#include "database/files/FileData.h"
#include "ui/assetdelete/AssetDeleteModel.h"
#include "ui/assetdelete/DeleteDialogs.h"

#include <QMutex>
#include <QProgressBar>
#include <QPushButton>
#include <QTreeView>
#include <QtTest>

using DatabaseTest::DirectConnection;

namespace {

const QString gAssets = QStringLiteral("velmorant.assets");
const QString gFiles = QStringLiteral("velmorant.files");
const QString gLocks = QStringLiteral("velmorant.locked_locations");
const QString gBackups = QStringLiteral("velmorant.keb_backups");
// Tables whose rows carry file or place ids come before the places and files, and files come
// before the assets they name.
const QStringList gTables = {gBackups, QStringLiteral("velmorant.files_in_media_spaces"),
    QStringLiteral("velmorant.gone_file_locations"), QStringLiteral("velmorant.archive_file_locations"), gLocks,
    QStringLiteral("velmorant.media_space_locations"), gFiles, QStringLiteral("velmorant.link_files_assets"), gAssets};

// A file asset 12, file 7, online at places 1 and 2 of space "A", owned by nobody; with backups,
// their rows in the archive's table too; archived, also at place 3 as an archive location.
AssetEntry seededFile(
    DirectConnection &direct, const QList<Qorm::BackupLocationData> &backups = {}, bool archived = false)
{
    // The archive's row takes its id from the in-memory backup, so the row and the record can be
    // matched later. Every kind other than a disk backup is written as tape.
    for (const Qorm::BackupLocationData &backup : backups) {
        if (!direct.exec(QStringLiteral("INSERT INTO velmorant.keb_backups (backup_id, backup_type, file_id, space) "
                                        "VALUES (%1, '%2', 7, 'A')")
                             .arg(backup.backupDatabaseID())
                             .arg(backup.backupType() == Qorm::DiskBackup ? "disk" : "tape")))
            qWarning() << direct.lastError();
    }
    bool ok = direct.exec(QStringLiteral("INSERT INTO velmorant.assets (asset_id, revision) VALUES (12, 1)"))
        && direct.exec(QStringLiteral("INSERT INTO velmorant.files (file_id, hash, asset_id, filesize) VALUES "
                                      "(7, 'a', 12, 4096)"))
        && direct.exec(QStringLiteral("INSERT INTO velmorant.media_space_locations (media_space_location_id, "
                                      "media_space_id, path, filename) VALUES (1, 1, '', 'A.mov'), (2, 1, 'x/', "
                                      "'A.mov')"))
        && direct.exec(QStringLiteral(
            "INSERT INTO velmorant.files_in_media_spaces (file_id, media_space_location_id) VALUES (7, 1), (7, 2)"));
    // Skipped once an insert has failed, so that the error logged below is still the one of the
    // insert that failed first.
    if (ok && archived) {
        ok = direct.exec(QStringLiteral("INSERT INTO velmorant.media_space_locations (media_space_location_id, "
                                        "media_space_id, path, filename) VALUES (3, 1, 'arc/', 'A.mov')"))
            && direct.exec(QStringLiteral("INSERT INTO velmorant.archive_file_locations (file_id, backup_id, "
                                          "media_space_location_id) VALUES (7, 1, 3)"));
    }
    if (!ok)
        qWarning() << direct.lastError();
    QList<Qorm::LocationData> archive;
    if (archived)
        archive << Qorm::LocationData(7, 3, "A", QUuid(), QString(), "/arc/A.mov", true, QDateTime(), QVariant());
    Qorm::FileData file;
    file.setFileID(7);
    // The same 4096 bytes as in the row; the dialog shows them as 4.00 KB.
    file.setFileSize(4096);
    file.assetData().setAssetID(12);
    // The fifth argument is the owner. Left empty, the file belongs to nobody, and the right to
    // delete one's own files is enough for it.
    const QList<Qorm::LocationData> places = {
        Qorm::LocationData(7, 1, "A", QUuid(), QString(), "/A.mov", false, QDateTime(), QVariant()),
        Qorm::LocationData(7, 2, "A", QUuid(), QString(), "/x/A.mov", false, QDateTime(), QVariant()),
    };
    Qorm::FileLocationData record(file, places, {}, archive, {});
    record.setBackupLocations(backups);
    return AssetEntry(QExplicitlySharedDataPointer<Qorm::File>(new Qorm::File(record)));
}

// Writes the lock past the application, as another client would. A negative number of days gives a
// lock that has already run out: -3 ends it three days ago. The end is written as UTC text without
// a zone.
bool lockPlace(DirectConnection &direct, int place, int days)
{
    return direct.exec(
        QStringLiteral("INSERT INTO velmorant.locked_locations (media_space_location_id, until) VALUES (%1, '%2')")
            .arg(place)
            .arg(QDateTime::currentDateTimeUtc().addDays(days).toString(QStringLiteral("yyyy-MM-dd hh:mm:ss"))));
}

// The outward calls: rights and locks from the database, rows deleted there; online files and
// the asset event recorded.
struct Recorder
{
    // Guards the lists below, because the deletion can call back from a worker thread. The tests
    // read them without it, once the dialog shows that the run is over.
    QMutex mutex;
    QList<int> onlineDeleted;
    QStringList events;
    QStringList announced;
    // What the archive server would be told to delete, call by call.
    QList<Keb::BackupDetailList> diskSent;

    // The returned function keeps copies of the rights and services but a bare pointer to this
    // recorder, so the recorder has to outlive the dialog. The tests get that by declaring it
    // before the dialog.
    DeleteRunner runner()
    {
        DeleteRights rights;
        // Space A is known and own files may be deleted, but not those of others. That lets the
        // seeded files through, so a refusal in these tests comes from a lock.
        rights.knownSpaces = {QStringLiteral("A")};
        rights.currentUser = QStringLiteral("me");
        rights.mayDeleteOwn = true;
        DeleteServices services;
        services.locationDeletable
            = [rights](const Qorm::LocationData &location) { return locationDeletableNow(location, rights); };
        // Asks the database at the moment of the run, which is how a lock taken after the
        // gathering is noticed.
        services.locationLocked = &locationLockedNow;
        // Only notes the place id and reports success. The rows of an online file stay until the
        // metadata step removes them.
        services.deleteOnlineFile = [this](const Qorm::LocationData &location) {
            QMutexLocker locker(&mutex);
            onlineDeleted << location.mediaSpaceLocationID();
            return true;
        };
        // Disk backups as the archive server is sent them (the hashes from the database); tape
        // backups out of the database.
        services.deleteDiskBackups = [this](const QList<Qorm::BackupLocationData> &backups) {
            bool ok = false;
            // The hash is looked up in the file's row, so this step has to come before the
            // metadata step, which deletes that row.
            const Keb::BackupDetailList details = backupDetailsOf(
                backups, [](int fileId) { return SQL::FileData::getFileData(fileId, true).hash(); }, &ok);
            // Taken only after the database lookup, so the lock is held just for the append.
            QMutexLocker locker(&mutex);
            diskSent << details;
            return ok;
        };
        services.deleteTapeBackups = &deleteTapeBackups;
        services.deleteProxy = [](int) { return true; };
        // Runs the real row deletion with the backup check off. The mutex is taken in the inner
        // callback and not around the call: QMutex is not recursive by default, so holding it
        // outside would block the callback on the same thread.
        services.deleteMetaData = [this](const AssetEntry &entry) {
            return deleteMetaData(entry, false, [this](const QString &key, const QVariant &) {
                QMutexLocker locker(&mutex);
                announced << key;
            });
        };
        services.deleteAaf = [](int) { return true; };
        services.postEvent = [this](Qorm::AssetEventData &event) {
            QMutexLocker locker(&mutex);
            events << event.comments();
            return true;
        };
        services.lastError = [] { return QString(); };
        services.clearError = [] {};
        services.userName = QStringLiteral("me");
        // Turns one configuration into one run: the entry gives the subject, and the services
        // above stand for everything the run reaches outside itself.
        return [services](const AssetDeleteConfig &config) {
            return doDelete(config, deleteSubjectOf(config.entry), services);
        };
    }
};

// Makes a context with real database lookups but fixed media spaces and rights, so the tree does
// not depend on the fixture's space tables. It calls ready before it returns, so a caller must be
// prepared for the answer to come at once.
DeleteGatherLoader::ContextMaker databaseContext(bool withArchive = false)
{
    return [withArchive](std::function<void(DeleteGatherContext)> ready) {
        DeleteGatherContext gather = DeleteGatherContext::withDatabase();
        const DeleteGatherContext fixture = context();
        gather.mediaSpaces = fixture.mediaSpaces;
        gather.rights = fixture.rights;
        // The archive server's RAIDs and tape servers, as it would list them.
        if (withArchive) {
            gather.storageServers = fixture.storageServers;
            gather.backupRaids = fixture.backupRaids;
            gather.tapeServers = fixture.tapeServers;
        }
        ready(gather);
    };
}

// Enough colours that the window is not blank.
int coloursOf(const QImage &image)
{
    QSet<QRgb> colours;
    for (int y = 0; y < image.height(); y += 4) {
        for (int x = 0; x < image.width(); x += 4)
            colours.insert(image.pixel(x, y));
    }
    return colours.size();
}

} // namespace

class TestAssetDeleteWindow : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanupTestCase();
    void deletesTheTickedParts();
    void lockTakenWhileOpenStopsTheRun();
    void lockedPlaceKeepsTheMetadata_data();
    void lockedPlaceKeepsTheMetadata();
    void backupsLeaveTheArchiveAndTheDatabase();

private:
    // By default the metadata and online parts are ticked and no archive servers are listed.
    void openDialog(AssetDeleteDialog &dialog, Recorder &recorder, ScriptedModalCalls &calls, const AssetEntry &entry,
        DeleteFlags flags = DeleteMetadataFlag | DeleteOnlineFlag, bool withArchive = false);

    DatabaseTest::Environment m_environment;
    TestFixtures::ServerInfo m_server;
    PinnedTimeZone m_zone {"Asia/Kolkata"};
};

void TestAssetDeleteWindow::initTestCase()
{
    QVERIFY(m_environment.isValid());
    // A failed check in initTestCase makes Qt Test skip the test functions, so without a server
    // the reason is reported once.
    m_server = TestFixtures::mariadb();
    QVERIFY2(m_server.valid, qPrintable(m_server.reason));
    // The fixture server is chosen before the shared connection opens, so that the connection goes
    // there.
    QVERIFY(DatabaseTest::useFixtureServer());
    QVERIFY(Database::Connection::instance()->openIfNecessary());
}

void TestAssetDeleteWindow::init()
{
    DirectConnection direct;
    QVERIFY(direct.empty(gTables));
}

void TestAssetDeleteWindow::cleanupTestCase()
{
    DirectConnection direct;
    direct.empty(gTables);
}

// Installs the three replacements before setAssets, because setting the assets starts the
// gathering that needs the context. The tree has no model until the gathering is done, so the last
// line waits for one; a test may use the model as soon as this returns.
void TestAssetDeleteWindow::openDialog(AssetDeleteDialog &dialog, Recorder &recorder, ScriptedModalCalls &calls,
    const AssetEntry &entry, DeleteFlags flags, bool withArchive)
{
    // Message boxes are answered from the script, so none of them can hold up the run waiting for
    // a user.
    dialog.setModalCalls(&calls);
    dialog.setDeleteRunner(recorder.runner());
    dialog.setGatherContextMaker(databaseContext(withArchive));
    dialog.setAssets({entry}, LocationView, flags);
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    QTRY_VERIFY(dialog.findChild<QTreeView *>(QStringLiteral("treeView"))->model());
}

void TestAssetDeleteWindow::deletesTheTickedParts()
{
    DirectConnection direct;
    const AssetEntry entry = seededFile(direct);
    Recorder recorder;
    ScriptedModalCalls calls;
    AssetDeleteDialog dialog;
    openDialog(dialog, recorder, calls, entry);
    auto *tree = dialog.findChild<QTreeView *>(QStringLiteral("treeView"));
    // In each line [2] is the check state Qt::Checked, #1 the number of assets below, then the
    // size. The two places give a single leaf, since both are copies of one file in one space.
    QCOMPARE(dump(*tree->model()),
        QStringLiteral("Online Storage: 10.0.0.1 [2] #1 4.00 KB\n  AvidMXF [2] #1 4.00 KB\n    A [2] #1 4.00 KB\n"
                       "      A [2] 4.00 KB\nQorm Metadata [2] #1 -\n  A [2] -"));
    const QImage shot = dialog.grab().toImage();
    // The grabbed image is in device pixels, so the logical size is scaled; on a display with
    // ratio 2 it is twice as wide and high.
    QCOMPARE(shot.size(), dialog.size() * dialog.devicePixelRatio());
    QVERIFY(coloursOf(shot) > 4);
    // The path is joined at compile time, so SCREENSHOT_DIR must be a string literal set by the
    // build.
    shot.save(QStringLiteral(SCREENSHOT_DIR "/advanced-delete-dialog.png"));

    // Queued before the click, because the question comes up while the click is being handled.
    calls.answerNext(QMessageBox::Yes);
    QTest::mouseClick(dialog.findChild<QPushButton *>(QStringLiteral("ok_button")), Qt::LeftButton);
    auto *cancel = dialog.findChild<QPushButton *>(QStringLiteral("cancel_button"));
    // The cancel button changing to Done is the sign that the run has ended. The tree then gets a
    // model again, from a new gathering.
    QTRY_COMPARE(cancel->text(), QStringLiteral("Done"));
    QTRY_VERIFY(tree->model());
    QCOMPARE(recorder.onlineDeleted, (QList<int> {1, 2}));
    QCOMPARE(direct.count(gAssets), 0);
    QCOMPARE(direct.count(gFiles), 0);
    QCOMPARE(recorder.announced, QStringList {"asset:deleted"});
    // The online and metadata steps share a single asset event for the run.
    QCOMPARE(recorder.events.size(), 1);
    QVERIFY(recorder.events.first().contains(QLatin1String("metadata")));
    // Only the confirmation was shown: a failed step would have added a second box with the
    // report.
    QCOMPARE(calls.boxes().size(), 1);
    QVERIFY(calls.unexpected().isEmpty());
}

void TestAssetDeleteWindow::lockTakenWhileOpenStopsTheRun()
{
    DirectConnection direct;
    const AssetEntry entry = seededFile(direct);
    Recorder recorder;
    ScriptedModalCalls calls;
    AssetDeleteDialog dialog;
    openDialog(dialog, recorder, calls, entry);
    // Another client locks place 2 after the tree was gathered: the run checks again.
    QVERIFY(lockPlace(direct, 2, 3));
    // The first answer is for the confirmation, the second for the report that the refused step
    // brings up.
    calls.answerNext(QMessageBox::Yes);
    calls.answerNext(QMessageBox::Ok);
    QTest::mouseClick(dialog.findChild<QPushButton *>(QStringLiteral("ok_button")), Qt::LeftButton);
    QTRY_COMPARE(calls.boxes().size(), 2);
    // Place 1 comes before the locked place 2, so one file was already deleted when the run
    // stopped. The report has to tell both.
    QVERIFY(calls.boxes().at(1).text.contains(QLatin1String("deleted 1 online file")));
    QVERIFY(calls.boxes().at(1).text.contains(QLatin1String("not allowed to delete this file")));
    QCOMPARE(recorder.onlineDeleted, QList<int> {1});
    // Nothing after the refused step went: the rows are all there.
    QCOMPARE(direct.count(gAssets), 1);
    QCOMPARE(direct.count(gFiles), 1);
    QVERIFY(recorder.announced.isEmpty());
    // The new gathering leaves the locked place out.
    auto *tree = dialog.findChild<QTreeView *>(QStringLiteral("treeView"));
    QTRY_VERIFY(tree->model());
    // The button is enabled again once the new gathering is in, so the model read below is the new
    // one.
    QTRY_VERIFY(dialog.findChild<QPushButton *>(QStringLiteral("ok_button"))->isEnabled());
    AssetDeleteModel *model = static_cast<AssetDeleteModel *>(tree->model());
    QList<int> places;
    for (const AssetDeleteConfig &config : model->deleteConfig()) {
        for (const Qorm::LocationData &location : config.files)
            places << location.mediaSpaceLocationID();
    }
    // Place 1 is still offered although it was "deleted": the recorder removes no row, and the
    // metadata step that would have done so never ran.
    QCOMPARE(places, (QList<int> {1}));
}

// Only the metadata ticked: no online file is deleted, yet the metadata step would remove every
// location row of the asset, so a place locked now keeps them all; a lock that ran out does not.
void TestAssetDeleteWindow::lockedPlaceKeepsTheMetadata_data()
{
    QTest::addColumn<bool>("archived");
    QTest::addColumn<int>("lockedPlace");
    QTest::addColumn<int>("lockDays");
    QTest::addColumn<bool>("kept");
    // Place 2 is one of the online places and place 3 the archive one, which is seeded only when
    // the file is archived.
    QTest::newRow("online place locked") << false << 2 << 3 << true;
    QTest::newRow("archive place locked") << true << 3 << 3 << true;
    QTest::newRow("archive lock ran out") << true << 3 << -3 << false;
}

void TestAssetDeleteWindow::lockedPlaceKeepsTheMetadata()
{
    QFETCH(bool, archived);
    QFETCH(int, lockedPlace);
    QFETCH(int, lockDays);
    QFETCH(bool, kept);
    DirectConnection direct;
    const AssetEntry entry = seededFile(direct, {}, archived);
    Recorder recorder;
    ScriptedModalCalls calls;
    AssetDeleteDialog dialog;
    // The dialog gathers before the lock exists, so only the check made during the run can refuse.
    openDialog(dialog, recorder, calls, entry, DeleteMetadataFlag);
    QVERIFY(lockPlace(direct, lockedPlace, lockDays));
    // Two online places, and the archive place as a third when archived.
    const int places = archived ? 3 : 2;
    QCOMPARE(direct.count(QStringLiteral("velmorant.media_space_locations")), places);
    calls.answerNext(QMessageBox::Yes);
    // The report box comes only with a refusal. In the other case a second box would find no
    // answer waiting and the count of boxes below would be wrong.
    if (kept)
        calls.answerNext(QMessageBox::Ok);
    QTest::mouseClick(dialog.findChild<QPushButton *>(QStringLiteral("ok_button")), Qt::LeftButton);
    auto *cancel = dialog.findChild<QPushButton *>(QStringLiteral("cancel_button"));
    QTRY_COMPARE(cancel->text(), QStringLiteral("Done"));
    QTRY_VERIFY(dialog.findChild<QPushButton *>(QStringLiteral("ok_button"))->isEnabled());
    QVERIFY(recorder.onlineDeleted.isEmpty());
    if (kept) {
        QCOMPARE(calls.boxes().size(), 2);
        QCOMPARE(calls.boxes().at(1).text,
            QStringLiteral("A: nothing deleted\n  Delete metadata failednot allowed to delete this file"));
        // The whole seed is still there, and neither the bus nor the asset's history was told of a
        // deletion.
        QCOMPARE(direct.count(gAssets), 1);
        QCOMPARE(direct.count(gFiles), 1);
        QCOMPARE(direct.count(QStringLiteral("velmorant.media_space_locations")), places);
        QCOMPARE(direct.count(QStringLiteral("velmorant.files_in_media_spaces")), 2);
        QCOMPARE(direct.count(QStringLiteral("velmorant.archive_file_locations")), archived ? 1 : 0);
        QVERIFY(recorder.announced.isEmpty());
        QVERIFY(recorder.events.isEmpty());
    } else {
        QCOMPARE(calls.boxes().size(), 1);
        QCOMPARE(direct.count(gAssets), 0);
        // No other file uses these places, so they go with the asset, the archive place included.
        QCOMPARE(direct.count(QStringLiteral("velmorant.media_space_locations")), 0);
        QCOMPARE(direct.count(QStringLiteral("velmorant.archive_file_locations")), 0);
        QCOMPARE(recorder.announced, QStringList {"asset:deleted"});
        // With one part ticked the event's text names that one action and nothing else.
        QCOMPARE(recorder.events, QStringList {"action:deleted_metadata"});
    }
    QVERIFY(calls.unexpected().isEmpty());
}

// The seeded file with a disk and a tape backup, all ticked: the archive server is sent the disk
// backup under its tag with the file's hash from the database, the tape backup's row leaves the
// archive's table, the disk backup's row stays for the archive server to remove, and the asset's
// rows go.
void TestAssetDeleteWindow::backupsLeaveTheArchiveAndTheDatabase()
{
    DirectConnection direct;
    // Database ids 31 and 32 tell the disk backup from the tape backup in the checks below.
    const AssetEntry entry = seededFile(direct,
        {DeleteFixtures::diskBackup(QStringLiteral("raid1"), QStringLiteral("A"), 7, 31),
            DeleteFixtures::tapeBackup(
                DeleteFixtures::tapeId + "a", QStringLiteral("A"), {QStringLiteral("T1")}, 7, 32)});
    QCOMPARE(direct.count(gBackups), 2);
    Recorder recorder;
    ScriptedModalCalls calls;
    AssetDeleteDialog dialog;
    openDialog(dialog, recorder, calls, entry, DeleteAllFlag, true);
    auto *tree = dialog.findChild<QTreeView *>(QStringLiteral("treeView"));
    // The two copies in space A still make one leaf in each branch. The names of the RAID and the
    // tape server come from the archive lists that the last argument of openDialog switched on.
    QCOMPARE(dump(*tree->model()),
        QStringLiteral("Online Storage: 10.0.0.1 [2] #1 4.00 KB\n  AvidMXF [2] #1 4.00 KB\n    A [2] #1 4.00 KB\n"
                       "      A [2] 4.00 KB\nKeb Disk: keb1: Raid One [2] #1 4.00 KB\n  AvidMXF [2] #1 4.00 KB\n"
                       "    A [2] #1 4.00 KB\n      A [2] 4.00 KB\nKeb Tape: keb1: T1 [2] #1 4.00 KB\n"
                       "  AvidMXF [2] #1 4.00 KB\n    A [2] #1 4.00 KB\n      A [2] 4.00 KB\nQorm Metadata [2] #1 -\n"
                       "  A [2] -"));

    calls.answerNext(QMessageBox::Yes);
    QTest::mouseClick(dialog.findChild<QPushButton *>(QStringLiteral("ok_button")), Qt::LeftButton);
    auto *cancel = dialog.findChild<QPushButton *>(QStringLiteral("cancel_button"));
    QTRY_COMPARE(cancel->text(), QStringLiteral("Done"));
    QTRY_VERIFY(tree->model());
    // One call with one backup: the tape backup must not be in the list sent to the archive
    // server.
    QCOMPARE(recorder.diskSent.size(), 1);
    const Keb::BackupDetailList sent = recorder.diskSent.first();
    QCOMPARE(sent.size(), 1);
    QCOMPARE(sent.first().backupId, QStringLiteral("kb-raid1-x-A-31"));
    QCOMPARE(sent.first().files.size(), 1);
    // This is the hash of the seeded file row. The in-memory record was never given one, so the
    // value shows that the database was asked.
    QCOMPARE(sent.first().files.first().hash, QByteArray("a"));
    QCOMPARE(sent.first().files.first().filename, QStringLiteral("/d/31"));
    QCOMPARE(direct.count(gBackups + " WHERE backup_id = 32"), 0);
    QCOMPARE(direct.count(gBackups + " WHERE backup_id = 31"), 1);
    QCOMPARE(direct.count(gAssets), 0);
    QCOMPARE(recorder.onlineDeleted, (QList<int> {1, 2}));
    QCOMPARE(recorder.events.size(), 1);
    // One event covers the whole run, so its text has to name each of the three actions.
    for (const char *action : {"action:deleted_disk_backups", "action:deleted_tape_backups", "action:deleted_metadata"})
        QVERIFY2(recorder.events.first().contains(QLatin1String(action)), qPrintable(recorder.events.first()));
    QVERIFY(calls.unexpected().isEmpty());
}

// The dialog needs a GUI application, so this main makes a QApplication.
QTEST_MAIN(TestAssetDeleteWindow)
#include "tst_assetdelete_window.moc"
