#include "DatabaseTestSupport.h"
#include "PinnedTimeZone.h"
#include "TestFixtures.h"
#include "database/core/Connection.h"
#include "database/files/FileData.h"
#include "model/assets/File.h"
#include "ui/assetdelete/AssetDelete.h"

#include <QtTest>

using Database::Connection;
using DatabaseTest::DirectConnection;
using DatabaseTest::FailureInjector;

namespace {

const QString gFiles = QStringLiteral("velmorant.files");
const QString gAssets = QStringLiteral("velmorant.assets");
const QString gPlaces = QStringLiteral("velmorant.media_space_locations");
const QString gOnline = QStringLiteral("velmorant.files_in_media_spaces");
const QStringList gTables
    = {gOnline, QStringLiteral("velmorant.gone_file_locations"), QStringLiteral("velmorant.archive_file_locations"),
        gPlaces, gFiles, QStringLiteral("velmorant.link_files_assets"), gAssets};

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

private:
    DatabaseTest::Environment m_environment;
    TestFixtures::ServerInfo m_server;
    PinnedTimeZone m_zone {"Asia/Kolkata"};
    Recorder m_recorder;
};

void tst_AssetDeleteRows::initTestCase()
{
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
    QCOMPARE(direct.count(gOnline), 1);
    QVERIFY(!entry.file->isValid());
    QCOMPARE(m_recorder.keys, QStringList {"asset:deleted"});
    const QVariantMap sent = m_recorder.values.first().toMap();
    QCOMPARE(sent.value("asset_id").toInt(), 12);
    QCOMPARE(sent.value("file_id").toInt(), 7);
}

void tst_AssetDeleteRows::failedStepKeepsEveryRow_data()
{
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
    FailureInjector refuse(direct, table, FailureInjector::Event::Delete);
    QVERIFY2(refuse.isValid(), qPrintable(refuse.error()));
    QVERIFY(!deleteMetaData(entry, false, std::ref(m_recorder)));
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
    record.setBackupLocations({Qorm::BackupLocationData(Qorm::TapeBackup, "t", "/b", 7, QStringList())});
    const AssetEntry entry(QExplicitlySharedDataPointer<Qorm::File>(new Qorm::File(record)));
    QVERIFY(!deleteMetaData(entry, true, std::ref(m_recorder)));
    QCOMPARE(direct.count(gAssets), 1);
    QCOMPARE(direct.count(gOnline), 3);
}

void tst_AssetDeleteRows::invalidEntryRunsNothing()
{
    QVERIFY(!deleteMetaData(AssetEntry(), false));
    QVERIFY(!deleteAaf(AssetEntry()));
    QVERIFY(deleteProxy(AssetEntry()));
    QVERIFY(deleteTapeBackups({}));
    QVERIFY(deleteBackups({}));
    QVERIFY(deleteDiskBackups({}));
}

QTEST_GUILESS_MAIN(tst_AssetDeleteRows)
#include "tst_assetdelete_rows.moc"
