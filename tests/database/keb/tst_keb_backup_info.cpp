// Backup information gathered for many files at once, with its JSON form, the hash of the file
// behind a backup path, and the name tests for a media space's own files and the side files of
// operating systems. Lists longer than one statement may hold go in batches.
#include "DatabaseTestSupport.h"
#include "KebFixture.h"
#include "MessageCapture.h"
#include "PinnedTimeZone.h"
#include "TestFixtures.h"

#include "database/core/Connection.h"
#include "database/keb/Keb.h"

#include <QtTest>

using Database::Connection;
using DatabaseTest::DirectConnection;
using DatabaseTest::StatementLog;

namespace Keb = SQL::Keb;

namespace {

// Collects the backup ids and sorts them, so a test can compare them with a fixed list whatever
// the order in which the rows arrived.
QList<int> backupIds(const Keb::QormBackupInfo &info)
{
    QList<int> ids;
    for (const Qorm::BackupLocationData &backup : info.backups)
        ids << backup.backupDatabaseID();
    std::sort(ids.begin(), ids.end());
    return ids;
}

} // namespace

// Qt Test calls init() before each data row as well as before each plain test, so a test may add
// rows without cleaning up after itself.
class TestKebBackupInfo : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanupTestCase();

    void gather_data();
    void gather();
    void gatherNothing();
    void gatherLongList();
    void json();
    void hashFromSpaceAndTag_data();
    void hashFromSpaceAndTag();
    void mediaSpaceMetaDataFile_data();
    void mediaSpaceMetaDataFile();
    void osDatabaseFile_data();
    void osDatabaseFile();
    void rowsThatCannotBeUsed();

private:
    // Read as a POSIX zone, the plus sign counts westwards: five hours behind UTC. Away from UTC,
    // a local time taken for UTC shows as a wrong value. As the first member it is constructed
    // before the environment and destroyed after it.
    PinnedTimeZone m_zone {"ZUR+5"};
    DatabaseTest::Environment m_environment;
    TestFixtures::ServerInfo m_server;
};

void TestKebBackupInfo::initTestCase()
{
    QVERIFY(m_environment.isValid());
    m_server = TestFixtures::mariadb();
    QVERIFY2(m_server.valid, qPrintable(m_server.reason));
    QVERIFY(DatabaseTest::useFixtureServer());
    QVERIFY(Connection::instance()->openIfNecessary());
}

// fill() returns an empty string on success and the database's error text otherwise. A failure
// here keeps Qt Test from running the test against half-filled tables.
void TestKebBackupInfo::init()
{
    DirectConnection direct;
    const QString error = KebFixture::fill(direct);
    QVERIFY2(error.isEmpty(), qPrintable(error));
}

void TestKebBackupInfo::cleanupTestCase()
{
    // cleanupTestCase() also runs when initTestCase() stopped early, so there may be no connection
    // to remove.
    if (Connection::haveInstance())
        Connection::remove();
}

void TestKebBackupInfo::gather_data()
{
    QTest::addColumn<QList<int>>("asked");
    // The expected lists run in parallel: index i of files, fileIds, hashes and backups describes
    // the same entry of the result.
    QTest::addColumn<QList<int>>("files");
    // Per file in ascending order: its fileID, hash and backup ids.
    QTest::addColumn<QList<int>>("fileIds");
    QTest::addColumn<QStringList>("hashes");
    QTest::addColumn<QList<QList<int>>>("backups");

    QTest::newRow("one file") << QList<int> {1} << QList<int> {1} << QList<int> {1} << QStringList {"h1"}
                              << QList<QList<int>> {{10, 11}};
    // Hard-linked copies are backups too here.
    QTest::newRow("several, out of order")
        << QList<int> {4, 2, 1} << QList<int> {1, 2, 4} << QList<int> {1, 2, 4} << QStringList {"h1", "h2", "h4"}
        << QList<QList<int>> {{10, 11}, {12, 14}, {15}};
    // No hash: the entry comes from the backups alone, with the defaults.
    QTest::newRow("file without a hash") << QList<int> {3} << QList<int> {3} << QList<int> {-1} << QStringList {""}
                                         << QList<QList<int>> {{13}};
    // An id with neither a hash nor a backup gets no entry at all, not an empty one.
    QTest::newRow("unknown file") << QList<int> {99} << QList<int> {} << QList<int> {} << QStringList {}
                                  << QList<QList<int>> {};
    // Ids below 1 are left out without spoiling the rest of the list: file 4 is still answered.
    QTest::newRow("ids of 0 or less") << QList<int> {0, -1, 4} << QList<int> {4} << QList<int> {4} << QStringList {"h4"}
                                      << QList<QList<int>> {{15}};
    // Asking twice gives one entry, and backup 15 is listed in it once, not twice.
    QTest::newRow("repeated id") << QList<int> {4, 4} << QList<int> {4} << QList<int> {4} << QStringList {"h4"}
                                 << QList<QList<int>> {{15}};
}

void TestKebBackupInfo::gather()
{
    QFETCH(QList<int>, asked);
    QFETCH(QList<int>, files);
    QFETCH(QList<int>, fileIds);
    QFETCH(QStringList, hashes);
    QFETCH(QList<QList<int>>, backups);

    MessageCapture capture;
    const QMap<int, Keb::QormBackupInfo> info = Keb::gatherQormBackupInfo(asked);
    // QMap returns its keys in ascending order, whatever the order of the ids asked for. A
    // mismatch leaves the test here, so the loop below looks up keys that exist and not the
    // default entries value() would supply.
    QCOMPARE(info.keys(), files);
    for (int i = 0; i < files.size(); ++i) {
        const Keb::QormBackupInfo &entry = info.value(files.at(i));
        QCOMPARE(entry.fileID, fileIds.at(i));
        QCOMPARE(entry.hash, hashes.at(i));
        QCOMPARE(backupIds(entry), backups.at(i));
        for (const Qorm::BackupLocationData &backup : entry.backups) {
            // The backup names its file even where the entry itself does not: for file 3
            // entry.fileID is -1, yet backup 13 reports 3.
            QCOMPARE(backup.fileID(), files.at(i));
            // Equal QDateTime values can differ in time spec, so the spec is checked on its own.
            QCOMPARE(backup.backedUpAt().timeSpec(), Qt::UTC);
        }
    }
}

void TestKebBackupInfo::gatherNothing()
{
    // The log is opened before the call, so an empty log proves that an empty list is answered
    // without asking the server.
    StatementLog log;
    QVERIFY(Keb::gatherQormBackupInfo({}).isEmpty());
    QVERIFY(log.statements().isEmpty());

    // A file without backups keeps its entry.
    DirectConnection direct;
    // Ids 1 to 4 are taken by the fixture. This is the counterpart of file 3: a hash without
    // backups instead of backups without a hash.
    QVERIFY(direct.exec(QStringLiteral("INSERT INTO velmorant.files (file_id, hash) VALUES (5, 'h5')")));
    const QMap<int, Keb::QormBackupInfo> info = Keb::gatherQormBackupInfo({5});
    QCOMPARE(info.keys(), QList<int> {5});
    QVERIFY(info.value(5).backups.isEmpty());
    QCOMPARE(info.value(5).toJSON().toMap().value(QStringLiteral("backups")).toList().size(), 0);
}

void TestKebBackupInfo::gatherLongList()
{
    // More ids than the server takes placeholders in one statement.
    QList<int> ids;
    // These 70,000 ids are above the 65,535 placeholders a MariaDB prepared statement can carry,
    // and none of them has a row.
    for (int id = 100000; id < 170000; ++id)
        ids << id;
    // The real ids stand at the start, in the middle and at the very end of the list, so a batch
    // that is skipped or cut short loses one of them.
    ids.insert(0, 1);
    ids.insert(35000, 2);
    ids.append(4);
    const QMap<int, Keb::QormBackupInfo> info = Keb::gatherQormBackupInfo(ids);
    // The batches end up in one map, and the ids without rows leave no trace in it.
    QCOMPARE(info.keys(), (QList<int> {1, 2, 4}));
    QCOMPARE(backupIds(info.value(1)), (QList<int> {10, 11}));
    QCOMPARE(info.value(4).hash, QStringLiteral("h4"));
}

void TestKebBackupInfo::json()
{
    const QMap<int, Keb::QormBackupInfo> info = Keb::gatherQormBackupInfo({1});
    const QVariantMap map = info.value(1).toJSON().toMap();
    // QVariantMap sorts its keys, so the expected names are in alphabetical order.
    QCOMPARE(map.keys(), (QStringList {"backups", "file_id", "hash"}));
    QCOMPARE(map.value(QStringLiteral("file_id")).toInt(), 1);
    QCOMPARE(map.value(QStringLiteral("hash")).toString(), QStringLiteral("h1"));
    const QVariantList backups = map.value(QStringLiteral("backups")).toList();
    QCOMPARE(backups.size(), 2);
    for (int i = 0; i < backups.size(); ++i) {
        const Qorm::BackupLocationData &backup = info.value(1).backups.at(i);
        // The JSON list keeps the order of the entry's own list, so the same index means the same
        // backup on both sides and no sorting is needed.
        QCOMPARE(backups.at(i), backup.toJSON(0));
        // A disk backup carries no tapes.
        QCOMPARE(backups.at(i).toMap().contains(QStringLiteral("tapes")), backup.backupType() == Qorm::TapeBackup);
    }
}

void TestKebBackupInfo::hashFromSpaceAndTag_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("tag");
    QTest::addColumn<QString>("hash");

    QTest::newRow("disk backup") << "/archive/d4"
                                 << "tag-a"
                                 << "h4";
    QTest::newRow("tape backup") << "tape/clip1.mov"
                                 << "tag-b"
                                 << "h1";
    // The path exists, but backup 15 stands under tag-a: path and tag must match together.
    QTest::newRow("other tag") << "/archive/d4"
                               << "tag-b"
                               << "";
    QTest::newRow("unknown path") << "/archive/none"
                                  << "tag-a"
                                  << "";
    // Backup 13 is found here, but its file has no hash. The caller gets the same empty string as
    // for an unknown path.
    QTest::newRow("file without a hash") << "/archive/c3"
                                         << "tag-b"
                                         << "";
}

void TestKebBackupInfo::hashFromSpaceAndTag()
{
    QFETCH(QString, path);
    QFETCH(QString, tag);
    QFETCH(QString, hash);
    QCOMPARE(Keb::fileHashFromSpaceAndTag(path, tag), hash);
}

void TestKebBackupInfo::mediaSpaceMetaDataFile_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<bool>("result");

    // This name counts as the whole path and in this letter case, as the next two rows show.
    QTest::newRow("public") << "public" << true;
    QTest::newRow("Public") << "Public" << false;
    QTest::newRow("dir/public") << "dir/public" << false;
    QTest::newRow("uuid") << "uuid" << true;
    QTest::newRow("read-only settings") << "read_only.settings" << true;
    QTest::newRow("permission update") << "permission_update" << true;
    // Unlike the names above, this one is found inside a folder and in any mix of capitals, as is
    // the restore information below.
    QTest::newRow("tape file in capitals") << "dir/KEBTAPE.SQL" << true;
    QTest::newRow("tape restore information") << "a/Keb_Tape_Restore_Information.txt" << true;
    QTest::newRow("user settings") << "user_admin_settings" << true;
    QTest::newRow("user settings in a folder") << "dir/user_admin_settings" << false;
    QTest::newRow("User settings") << "User_admin_settings" << false;
    // A further part after a dot still matches, while a slash in the same place, as in the next
    // row, does not.
    QTest::newRow("capabilities") << "capabilities.project.x" << true;
    QTest::newRow("capabilities in a folder") << "capabilities.project/x" << false;
    QTest::newRow("link farm") << "link_farm/x" << true;
    QTest::newRow("Link farm") << "Link_farm/x" << false;
    QTest::newRow("temporary folder") << "qorm.tmp/part" << true;
    QTest::newRow("netatalk") << "netatalk/db" << true;
    QTest::newRow("media file") << "Day1/clip01.mov" << false;
    QTest::newRow("empty") << "" << false;
}

void TestKebBackupInfo::mediaSpaceMetaDataFile()
{
    QFETCH(QString, path);
    QFETCH(bool, result);
    QCOMPARE(Keb::isMediaSpaceMetaDataFile(path), result);
}

void TestKebBackupInfo::osDatabaseFile_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<bool>("result");

    QTest::newRow("DS_Store") << "/Volumes/space/.DS_Store" << true;
    QTest::newRow("dot underscore") << "a/b/._c" << true;
    // Capitals are accepted here, but the next row shows that the name must follow a folder.
    QTest::newRow("Thumbs in capitals") << "/media/x/THUMBS.DB" << true;
    QTest::newRow("Thumbs without a folder") << "Thumbs.db" << false;
    QTest::newRow("resource fork") << "x/RESOURCE.FRK/y" << true;
    QTest::newRow("AppleDouble") << "/v/.appledouble/f" << true;
    QTest::newRow("qorm id") << "/v/.qorm.id" << true;
    // The name must end the path: with .mov behind it, the file is ordinary media.
    QTest::newRow("qorm id inside a name") << "/v/.qorm.id.mov" << false;
    QTest::newRow("media file") << "/Volumes/space/clip.mov" << false;
}

void TestKebBackupInfo::osDatabaseFile()
{
    QFETCH(QString, path);
    QFETCH(bool, result);
    QCOMPARE(Keb::isOSDatabaseFile(path), result);
}

void TestKebBackupInfo::rowsThatCannotBeUsed()
{
    QMap<int, Keb::QormBackupInfo> info;
    MessageCapture capture;
    // Of the four rows, the first lacks its hash, the second has file id 0 and the third a null
    // hash. File 9 alone gets an entry, its hash converted from bytes to text.
    Keb::addHashRows(info,
        {QueryRow {7}, QueryRow {0, QStringLiteral("h0")}, QueryRow {8, QString()}, QueryRow {9, QByteArray("h9")}});
    QCOMPARE(info.keys(), QList<int> {9});
    QCOMPARE(info.value(9).hash, QStringLiteral("h9"));
    QVERIFY(capture.contains(
        QStringLiteral("SQL::Keb::gatherQormBackupInfo: incorrect number of values of hash_of_file_query")));
    QVERIFY(capture.mentions(QStringLiteral("SQL::Keb::gatherQormBackupInfo: invalid file id AND/OR hash")));

    int tapeCalls = 0;
    // The tape lookup is handed in as a function, so this test needs no tape rows and can count
    // how often it is asked.
    const auto tapes = [&tapeCalls](int) {
        ++tapeCalls;
        return QStringList {QStringLiteral("T1")};
    };
    const QDateTime when(QDate(2023, 3, 6), QTime(12, 30));
    // The first three rows are dropped: two values instead of six, backup id 0, file id 0. Backup
    // 22 joins the entry of file 9, and backup 23 makes a new entry for file 6.
    Keb::addBackupRows(info,
        {QueryRow {9, 20}, QueryRow {9, 0, "disk", "t", "/p", when}, QueryRow {0, 21, "disk", "t", "/p", when},
            QueryRow {9, 22, "tape", "t", "/p", when}, QueryRow {6, 23, "disk", "t", "/q", QVariant()}},
        tapes);
    QCOMPARE(info.keys(), (QList<int> {6, 9}));
    QCOMPARE(backupIds(info.value(9)), QList<int> {22});
    QCOMPARE(info.value(9).backups.first().backupTapes(), QStringList {"T1"});
    // Two rows were accepted, 22 on tape and 23 on disk, and the lookup ran for the tape one
    // alone.
    QCOMPARE(tapeCalls, 1);
    // File 6 had no hash row, so its entry keeps the default id; the null date below leaves the
    // backup in place with an invalid time.
    QCOMPARE(info.value(6).fileID, -1);
    QVERIFY(!info.value(6).backups.first().backedUpAt().isValid());
    QVERIFY(capture.contains(
        QStringLiteral("SQL::Keb::gatherQormBackupInfo: incorrect number of values of backups_of_file_query")));
}

QTEST_GUILESS_MAIN(TestKebBackupInfo)
#include "tst_keb_backup_info.moc"
