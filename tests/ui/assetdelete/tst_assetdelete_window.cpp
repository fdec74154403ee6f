// The advanced delete dialog in a real window over a file asset seeded in the MariaDB fixture:
// what it gathers and deletes goes through the database, the online files through a recorder.
#include "DatabaseTestSupport.h"
#include "DeleteFixtures.h"
#include "PinnedTimeZone.h"
#include "ScriptedModalCalls.h"
#include "TestFixtures.h"
#include "database/core/Connection.h"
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
const QStringList gTables = {QStringLiteral("velmorant.files_in_media_spaces"),
    QStringLiteral("velmorant.gone_file_locations"), QStringLiteral("velmorant.archive_file_locations"), gLocks,
    QStringLiteral("velmorant.media_space_locations"), gFiles, QStringLiteral("velmorant.link_files_assets"), gAssets};

// A file asset 12, file 7, online at places 1 and 2 of space "A", owned by nobody.
AssetEntry seededFile(DirectConnection &direct)
{
    const bool ok = direct.exec(QStringLiteral("INSERT INTO velmorant.assets (asset_id, revision) VALUES (12, 1)"))
        && direct.exec(QStringLiteral("INSERT INTO velmorant.files (file_id, hash, asset_id, filesize) VALUES "
                                      "(7, 'a', 12, 4096)"))
        && direct.exec(QStringLiteral("INSERT INTO velmorant.media_space_locations (media_space_location_id, "
                                      "media_space_id, path, filename) VALUES (1, 1, '', 'A.mov'), (2, 1, 'x/', "
                                      "'A.mov')"))
        && direct.exec(QStringLiteral(
            "INSERT INTO velmorant.files_in_media_spaces (file_id, media_space_location_id) VALUES (7, 1), (7, 2)"));
    if (!ok)
        qWarning() << direct.lastError();
    Qorm::FileData file;
    file.setFileID(7);
    file.setFileSize(4096);
    file.assetData().setAssetID(12);
    const QList<Qorm::LocationData> places = {
        Qorm::LocationData(7, 1, "A", QUuid(), QString(), "/A.mov", false, QDateTime(), QVariant()),
        Qorm::LocationData(7, 2, "A", QUuid(), QString(), "/x/A.mov", false, QDateTime(), QVariant()),
    };
    return AssetEntry(
        QExplicitlySharedDataPointer<Qorm::File>(new Qorm::File(Qorm::FileLocationData(file, places, {}, {}, {}))));
}

// The outward calls: rights and locks from the database, rows deleted there; online files and
// the asset event recorded.
struct Recorder
{
    QMutex mutex;
    QList<int> onlineDeleted;
    QStringList events;
    QStringList announced;

    DeleteRunner runner()
    {
        DeleteRights rights;
        rights.knownSpaces = {QStringLiteral("A")};
        rights.currentUser = QStringLiteral("me");
        rights.mayDeleteOwn = true;
        DeleteServices services;
        services.locationDeletable
            = [rights](const Qorm::LocationData &location) { return locationDeletableNow(location, rights); };
        services.deleteOnlineFile = [this](const Qorm::LocationData &location) {
            QMutexLocker locker(&mutex);
            onlineDeleted << location.mediaSpaceLocationID();
            return true;
        };
        services.deleteDiskBackups = [](const QList<Qorm::BackupLocationData> &) { return true; };
        services.deleteTapeBackups = [](const QList<Qorm::BackupLocationData> &) { return true; };
        services.deleteProxy = [](int) { return true; };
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
        return [services](const AssetDeleteConfig &config) {
            return doDelete(config, deleteSubjectOf(config.entry), services);
        };
    }
};

DeleteGatherLoader::ContextMaker databaseContext()
{
    return [](std::function<void(DeleteGatherContext)> ready) {
        DeleteGatherContext gather = DeleteGatherContext::withDatabase();
        const DeleteGatherContext fixture = context();
        gather.mediaSpaces = fixture.mediaSpaces;
        gather.rights = fixture.rights;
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

private:
    void openDialog(AssetDeleteDialog &dialog, Recorder &recorder, ScriptedModalCalls &calls, const AssetEntry &entry);

    DatabaseTest::Environment m_environment;
    TestFixtures::ServerInfo m_server;
    PinnedTimeZone m_zone {"Asia/Kolkata"};
};

void TestAssetDeleteWindow::initTestCase()
{
    QVERIFY(m_environment.isValid());
    m_server = TestFixtures::mariadb();
    QVERIFY2(m_server.valid, qPrintable(m_server.reason));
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

void TestAssetDeleteWindow::openDialog(
    AssetDeleteDialog &dialog, Recorder &recorder, ScriptedModalCalls &calls, const AssetEntry &entry)
{
    dialog.setModalCalls(&calls);
    dialog.setDeleteRunner(recorder.runner());
    dialog.setGatherContextMaker(databaseContext());
    dialog.setAssets({entry}, LocationView, DeleteMetadataFlag | DeleteOnlineFlag);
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
    QCOMPARE(dump(*tree->model()),
        QStringLiteral("Online Storage: 10.0.0.1 [2] #1 4.00 KB\n  AvidMXF [2] #1 4.00 KB\n    A [2] #1 4.00 KB\n"
                       "      A [2] 4.00 KB\nQorm Metadata [2] #1 -\n  A [2] -"));
    const QImage shot = dialog.grab().toImage();
    QCOMPARE(shot.size(), dialog.size() * dialog.devicePixelRatio());
    QVERIFY(coloursOf(shot) > 4);
    shot.save(QStringLiteral(SCREENSHOT_DIR "/advanced-delete-dialog.png"));

    calls.answerNext(QMessageBox::Yes);
    QTest::mouseClick(dialog.findChild<QPushButton *>(QStringLiteral("ok_button")), Qt::LeftButton);
    auto *cancel = dialog.findChild<QPushButton *>(QStringLiteral("cancel_button"));
    QTRY_COMPARE(cancel->text(), QStringLiteral("Done"));
    QTRY_VERIFY(tree->model());
    QCOMPARE(recorder.onlineDeleted, (QList<int> {1, 2}));
    QCOMPARE(direct.count(gAssets), 0);
    QCOMPARE(direct.count(gFiles), 0);
    QCOMPARE(recorder.announced, QStringList {"asset:deleted"});
    QCOMPARE(recorder.events.size(), 1);
    QVERIFY(recorder.events.first().contains(QLatin1String("metadata")));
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
    QVERIFY(direct.exec(
        QStringLiteral("INSERT INTO velmorant.locked_locations (media_space_location_id, until) VALUES (2, '%1')")
            .arg(QDateTime::currentDateTimeUtc().addDays(3).toString(QStringLiteral("yyyy-MM-dd hh:mm:ss")))));
    calls.answerNext(QMessageBox::Yes);
    calls.answerNext(QMessageBox::Ok);
    QTest::mouseClick(dialog.findChild<QPushButton *>(QStringLiteral("ok_button")), Qt::LeftButton);
    QTRY_COMPARE(calls.boxes().size(), 2);
    QVERIFY(calls.boxes().at(1).text.contains(QLatin1String("not allowed to delete this file")));
    QCOMPARE(recorder.onlineDeleted, QList<int> {1});
    // Nothing after the refused step went: the rows are all there.
    QCOMPARE(direct.count(gAssets), 1);
    QCOMPARE(direct.count(gFiles), 1);
    QVERIFY(recorder.announced.isEmpty());
    // The new gathering leaves the locked place out.
    auto *tree = dialog.findChild<QTreeView *>(QStringLiteral("treeView"));
    QTRY_VERIFY(tree->model());
    QTRY_VERIFY(dialog.findChild<QPushButton *>(QStringLiteral("ok_button"))->isEnabled());
    AssetDeleteModel *model = static_cast<AssetDeleteModel *>(tree->model());
    QList<int> places;
    for (const AssetDeleteConfig &config : model->deleteConfig()) {
        for (const Qorm::LocationData &location : config.files)
            places << location.mediaSpaceLocationID();
    }
    QCOMPARE(places, (QList<int> {1}));
}

QTEST_MAIN(TestAssetDeleteWindow)
#include "tst_assetdelete_window.moc"
