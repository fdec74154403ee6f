// Archive backups with their tags and tapes: reading a file's backups, adding, checking and
// rewriting them, relinking and removing them, and the tag cache shared by every thread. A tag
// goes only when no backup names it, a rewrite of the tape links is all or nothing, and long
// id lists are sent in batches.
#include "DatabaseTestSupport.h"
#include "KebFixture.h"
#include "MessageCapture.h"
#include "PinnedTimeZone.h"
#include "TestFixtures.h"

#include "database/core/Connection.h"
#include "database/keb/Keb.h"
#include "database/keb/KebTagCache.h"
#include "database/maps/KeyValueMap.h"

#include <QThread>
#include <QtTest>

#include <memory>

using Database::Connection;
using DatabaseTest::DirectConnection;
using DatabaseTest::StatementLog;
using Qorm::BackupLocationData;

// Makes the enum usable as a test data column. The macro has to stand outside any namespace and
// before the first addColumn or QFETCH that uses the type.
Q_DECLARE_METATYPE(Qorm::BackupType)

namespace Keb = SQL::Keb;

namespace {

// The same moments as the fixture's created values for tag-a and tag-b. They are built as UTC
// because the stored text names no zone.
const QDateTime gTagA(QDate(2023, 3, 6), QTime(12, 30), Qt::UTC);
const QDateTime gTagB(QDate(2023, 4, 1), QTime(8, 0), Qt::UTC);

// A tag text no earlier test has put in the process-wide cache.
QString freshTag(const char *what)
{
    // init() refills the tables but does not clear the tag cache, so a reused text could meet an
    // id whose row is gone. The fixture's own tags get the same ids at each refill. The counter
    // separates tags within a run, the process id separates runs. It has no lock: call this from
    // the test's own thread, before others start.
    static int counter = 0;
    return QStringLiteral("%1-%2-%3").arg(QLatin1String(what)).arg(QCoreApplication::applicationPid()).arg(++counter);
}

int count(DirectConnection &direct, const QString &tableAndCondition, const QList<QVariant> &values = {})
{
    return direct.count(tableAndCondition, values);
}

// Reads the tape names of a backup from the tables themselves and not through Keb::getTapes(), so
// a check does not lean on the code it is testing.
QStringList storedTapes(DirectConnection &direct, int backupId)
{
    QStringList names;
    const int n = direct.count(QStringLiteral("velmorant.keb_link_backups_tapes WHERE backup_id = ?"), {backupId});
    // One query fetches one name, so the names are paged by offset, and ORDER BY keeps the pages
    // stable. For backup 11 the count is 2: offset 0 gives T001, offset 1 gives T002.
    for (int i = 0; i < n; ++i) {
        names << direct
                     .value(QStringLiteral("SELECT tapes.tape_name FROM velmorant.keb_link_backups_tapes AS links "
                                           "JOIN velmorant.keb_tapes AS tapes ON links.tape_id = tapes.tape_id WHERE "
                                           "links.backup_id = ? ORDER BY tapes.tape_name LIMIT 1 OFFSET %1")
                                .arg(i),
                         {backupId})
                     .toString();
    }
    return names;
}

// Sorted for comparison with fixed lists. Repeated ids are kept, so a backup returned twice makes
// a comparison fail.
QList<int> idsOf(const QList<BackupLocationData> &backups)
{
    QList<int> ids;
    for (const BackupLocationData &backup : backups)
        ids << backup.backupDatabaseID();
    std::sort(ids.begin(), ids.end());
    return ids;
}

// Ids 100,000 and up hold no rows; the list is longer than the server takes in one statement.
QList<int> longIdList(const QList<int> &real)
{
    QList<int> ids;
    for (int id = 100000; id < 170000; ++id)
        ids << id;
    // Spreads the real ids over the list at 0, 30,000 and 60,000, so they do not all fall at its
    // start. With 70,000 filler ids there is room for three; a fourth would be inserted at 90,000,
    // past the end.
    for (int i = 0; i < real.size(); ++i)
        ids.insert(i * 30000, real.at(i));
    return ids;
}

} // namespace

// The tables are emptied and refilled before each test and each data row, while the connection and
// the tag cache last for the whole run.
class TestKebBackups : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanupTestCase();

    void columnTypes_data();
    void columnTypes();
    void typeTexts_data();
    void typeTexts();
    void backupById_data();
    void backupById();
    void byBadIdRunsNoStatement();
    void backupsOfFile_data();
    void backupsOfFile();
    void counts_data();
    void counts();

    void addBackup_data();
    void addBackup();
    void addRefused_data();
    void addRefused();
    void failedTapeLinkAddsNothing();
    void haveBackup();

    void updateBackup_data();
    void updateBackup();
    void updateRefused_data();
    void updateRefused();
    void failedLinkInsertKeepsBackup();
    void updateMovesOldTagOnlyWhenUnused();

    void removeTagKeepsOtherFilesBackups();
    void removeUnusedTag();
    void relink_data();
    void relink();
    void removeBackups();
    void removeBackupsRefused_data();
    void removeBackupsRefused();
    void longIdLists();
    void fileIdsFrom();
    void tagQueries();
    void modifyTagDate();
    void backupByTagAndPath();

    void tagCacheFromTwoThreads();

private:
    // Read as a POSIX zone, the minus sign counts eastwards: three hours ahead of UTC.
    // modifyTagDate() relies on local time and UTC being different.
    PinnedTimeZone m_zone {"ZUR-3"};
    DatabaseTest::Environment m_environment;
    TestFixtures::ServerInfo m_server;
};

void TestKebBackups::initTestCase()
{
    QVERIFY(m_environment.isValid());
    m_server = TestFixtures::mariadb();
    QVERIFY2(m_server.valid, qPrintable(m_server.reason));
    QVERIFY(DatabaseTest::useFixtureServer());
    QVERIFY(Connection::instance()->openIfNecessary());
    // The tape map's cache would outlive the rows each test starts from.
    Database::KeyValueMap::setCachingEnabled(false);
}

// The fixture's ids and row counts are written into the expectations below, such as 6 backups, 2
// tags, 2 tapes and 2 tape links. A change to the fixture has to be followed there.
void TestKebBackups::init()
{
    DirectConnection direct;
    const QString error = KebFixture::fill(direct);
    QVERIFY2(error.isEmpty(), qPrintable(error));
}

void TestKebBackups::cleanupTestCase()
{
    // Undoes the switch made in initTestCase(), which applies to the map class as a whole and not
    // to this test object.
    Database::KeyValueMap::setCachingEnabled(true);
    if (Connection::haveInstance())
        Connection::remove();
}

// Checks the column types that the other tests take for granted, so a changed schema is reported
// here by column name.
void TestKebBackups::columnTypes_data()
{
    QTest::addColumn<QString>("table");
    QTest::addColumn<QString>("column");
    QTest::addColumn<QStringList>("types");

    const QStringList integer {"int"};
    // Either type will do for text columns.
    const QStringList text {"varchar", "text"};
    QTest::newRow("backup id") << "keb_backups"
                               << "backup_id" << integer;
    QTest::newRow("backup type") << "keb_backups"
                                 << "backup_type" << text;
    QTest::newRow("backup file") << "keb_backups"
                                 << "file_id" << integer;
    QTest::newRow("backup tag") << "keb_backups"
                                << "tag_id" << integer;
    QTest::newRow("backup path") << "keb_backups"
                                 << "space" << text;
    QTest::newRow("tag id") << "keb_tags"
                            << "tag_id" << integer;
    QTest::newRow("tag text") << "keb_tags"
                              << "tag" << text;
    // DATETIME keeps the digits it is given, without a zone and without converting them. Reader
    // and writer have to agree on UTC themselves.
    QTest::newRow("tag date") << "keb_tags"
                              << "created" << QStringList {"datetime"};
    QTest::newRow("tape id") << "keb_tapes"
                             << "tape_id" << integer;
    QTest::newRow("tape name") << "keb_tapes"
                               << "tape_name" << text;
    QTest::newRow("link backup") << "keb_link_backups_tapes"
                                 << "backup_id" << integer;
    QTest::newRow("link tape") << "keb_link_backups_tapes"
                               << "tape_id" << integer;
}

void TestKebBackups::columnTypes()
{
    QFETCH(QString, table);
    QFETCH(QString, column);
    QFETCH(QStringList, types);
    DirectConnection direct;
    // DATA_TYPE is the bare type name without its length, so a varchar column matches whatever its
    // size.
    const QString type = direct
                             .value(QStringLiteral("SELECT DATA_TYPE FROM information_schema.columns WHERE "
                                                   "TABLE_SCHEMA = 'velmorant' AND TABLE_NAME = ? AND COLUMN_NAME = ?"),
                                 {table, column})
                             .toString();
    QVERIFY2(types.contains(type), qPrintable(type));
}

// The columns type and written test writing, read and readType test reading. The last check in
// typeTexts() joins them: the text read, written back, must give the same written text.
void TestKebBackups::typeTexts_data()
{
    QTest::addColumn<Qorm::BackupType>("type");
    QTest::addColumn<QString>("written");
    QTest::addColumn<QString>("read");
    QTest::addColumn<Qorm::BackupType>("readType");

    QTest::newRow("disk") << Qorm::DiskBackup << "disk"
                          << "disk" << Qorm::DiskBackup;
    QTest::newRow("tape") << Qorm::TapeBackup << "tape"
                          << "tape" << Qorm::TapeBackup;
    QTest::newRow("unknown") << Qorm::UnknownBackup << "unknown"
                             << "unknown" << Qorm::UnknownBackup;
    // The value 3 stands for an enum value without a text of its own. On the reading side the same
    // row covers the empty text.
    QTest::newRow("out of range") << Qorm::BackupType(3) << "unknown"
                                  << "" << Qorm::UnknownBackup;
    // Letter case counts: the text is read as unknown and written back so.
    QTest::newRow("capital disk") << Qorm::UnknownBackup << "unknown"
                                  << "Disk" << Qorm::UnknownBackup;
    QTest::newRow("capital tape") << Qorm::UnknownBackup << "unknown"
                                  << "TAPE" << Qorm::UnknownBackup;
}

void TestKebBackups::typeTexts()
{
    QFETCH(Qorm::BackupType, type);
    QFETCH(QString, written);
    QFETCH(QString, read);
    QFETCH(Qorm::BackupType, readType);
    QCOMPARE(Keb::typeToString(type), written);
    QCOMPARE(Keb::stringToType(read), readType);
    QCOMPARE(Keb::typeToString(Keb::stringToType(read)), written);
}

void TestKebBackups::backupById_data()
{
    QTest::addColumn<int>("id");
    QTest::addColumn<bool>("valid");
    QTest::addColumn<Qorm::BackupType>("type");
    QTest::addColumn<int>("fileId");
    QTest::addColumn<QString>("tag");
    QTest::addColumn<QString>("path");
    QTest::addColumn<QDateTime>("date");
    QTest::addColumn<QStringList>("tapes");

    QTest::newRow("disk") << 10 << true << Qorm::DiskBackup << 1 << "tag-a"
                          << "/archive/a/clip1.mov" << gTagA << QStringList();
    QTest::newRow("tape") << 11 << true << Qorm::TapeBackup << 1 << "tag-b"
                          << "tape/clip1.mov" << gTagB << QStringList {"T001", "T002"};
    // The columns after valid are placeholders, since backupById() returns before it compares
    // them.
    QTest::newRow("unknown id") << 999 << false << Qorm::UnknownBackup << -1 << ""
                                << "" << QDateTime() << QStringList();
}

void TestKebBackups::backupById()
{
    QFETCH(int, id);
    QFETCH(bool, valid);
    QFETCH(Qorm::BackupType, type);
    QFETCH(int, fileId);
    QFETCH(QString, tag);
    QFETCH(QString, path);
    QFETCH(QDateTime, date);
    QFETCH(QStringList, tapes);

    MessageCapture capture;
    const BackupLocationData backup = Keb::getBackupLocation(id);
    QCOMPARE(backup.isValid(), valid);
    // For an id without a row the call gives an invalid record and reports that it got 0 of the 5
    // values it needs. There is nothing further to compare.
    if (!valid) {
        QVERIFY(capture.contains(QStringLiteral("SQL::Keb::getBackupLocationData: expected 5 values, got 0")));
        return;
    }
    QCOMPARE(backup.backupDatabaseID(), id);
    QCOMPARE(backup.backupType(), type);
    QCOMPARE(backup.fileID(), fileId);
    QCOMPARE(backup.backupTag(), tag);
    QCOMPARE(backup.backupPath(), path);
    QCOMPARE(backup.backedUpAt(), date);
    // The comparison above accepts the same moment in any time spec, so UTC itself is checked
    // here.
    QCOMPARE(backup.backedUpAt().timeSpec(), Qt::UTC);
    // The order of the tapes is not part of what is tested, so they are sorted before the
    // comparison.
    QStringList gotTapes = backup.backupTapes();
    gotTapes.sort();
    QCOMPARE(gotTapes, tapes);
}

// Ids below 1 must be turned away before the server is asked. One log covers all the calls for
// both ids, so a single statement from any of them fails the test.
void TestKebBackups::byBadIdRunsNoStatement()
{
    StatementLog log;
    MessageCapture capture(MessageCapture::PassOn);
    for (int id : {0, -3}) {
        QVERIFY(!Keb::getBackupLocation(id).isValid());
        QVERIFY(Keb::getBackups(id).isEmpty());
        QVERIFY(Keb::getTapes(id).isEmpty());
        // -1 marks an id that was refused. A valid file id without backups is counted as 0, as
        // counts_data() shows for file 99.
        QCOMPARE(Keb::countBackupLocations(id), -1);
        QVERIFY(!Keb::hasBackupLocation(id));
        QVERIFY(!Keb::hasDiskBackupLocation(id));
        QVERIFY(!Keb::removeBackup(id));
        QVERIFY(Keb::backupTagIDForFileID(id).isEmpty());
        QVERIFY(!Keb::getBackupAndFileID(id, QStringLiteral("/archive/d4")).isValid());
        QVERIFY(!Keb::removeBackupFromSpace(id, QStringLiteral("/archive/d4")));
    }
    QVERIFY(log.statements().isEmpty());
    QVERIFY(!capture.warnings().isEmpty());
}

void TestKebBackups::backupsOfFile_data()
{
    QTest::addColumn<int>("fileId");
    QTest::addColumn<QList<int>>("ordinary");
    QTest::addColumn<QList<int>>("hardLinked");

    // File 1 has one backup of each type, which lets backupsOfFile() check that tapes come with
    // the tape backup and not with the disk one.
    QTest::newRow("disk and tape") << 1 << QList<int> {10, 11} << QList<int> {};
    // The hard-link folder is matched with its letter case.
    QTest::newRow("hard-linked copy") << 2 << QList<int> {14} << QList<int> {12};
    QTest::newRow("no backups") << 99 << QList<int> {} << QList<int> {};
}

void TestKebBackups::backupsOfFile()
{
    QFETCH(int, fileId);
    QFETCH(QList<int>, ordinary);
    QFETCH(QList<int>, hardLinked);

    // The first list holds ordinary backups, the second hard-linked copies. For file 2 that is 14
    // and 12, whose paths differ in the capitals of QuickTime.
    const auto lists = Keb::getBackupsIncludingHardlinks(fileId);
    QCOMPARE(idsOf(lists.first), ordinary);
    QCOMPARE(idsOf(lists.second), hardLinked);
    // getBackups() gives the ordinary list alone, so a caller who needs hard-linked copies has to
    // use the call above.
    QCOMPARE(idsOf(Keb::getBackups(fileId)), ordinary);
    for (const BackupLocationData &backup : lists.first + lists.second) {
        QCOMPARE(backup.fileID(), fileId);
        QCOMPARE(backup.backedUpAt().timeSpec(), Qt::UTC);
        QCOMPARE(backup.backupTapes().isEmpty(), backup.backupType() != Qorm::TapeBackup);
    }
}

void TestKebBackups::counts_data()
{
    QTest::addColumn<int>("fileId");
    QTest::addColumn<int>("backups");
    QTest::addColumn<bool>("disk");

    QTest::newRow("disk and tape") << 1 << 2 << true;
    // The count takes in hard-linked copies: file 2 has 12 and 14 and gives 2, although
    // getBackups() returns just 14 for it.
    QTest::newRow("hard link") << 2 << 2 << true;
    QTest::newRow("none") << 99 << 0 << false;
}

void TestKebBackups::counts()
{
    QFETCH(int, fileId);
    QFETCH(int, backups);
    QFETCH(bool, disk);
    QCOMPARE(Keb::countBackupLocations(fileId), backups);
    QCOMPARE(Keb::hasBackupLocation(fileId), backups > 0);
    QCOMPARE(Keb::hasDiskBackupLocation(fileId), disk);
}

void TestKebBackups::addBackup_data()
{
    QTest::addColumn<Qorm::BackupType>("type");
    QTest::addColumn<bool>("newTag");
    // tapes is what the record lists; linked is what the link table must hold afterwards.
    QTest::addColumn<QStringList>("tapes");
    QTest::addColumn<QStringList>("linked");

    QTest::newRow("disk under a stored tag") << Qorm::DiskBackup << false << QStringList() << QStringList();
    // A disk backup carries no tapes, whatever the record lists.
    QTest::newRow("disk listing tapes") << Qorm::DiskBackup << true << QStringList {"T001"} << QStringList();
    QTest::newRow("tape on stored tapes")
        << Qorm::TapeBackup << true << QStringList {"T001", "T002"} << QStringList {"T001", "T002"};
    // T777 is not stored yet, and adding the backup creates it. updateBackup_data() shows the
    // opposite rule for a rewrite.
    QTest::newRow("tape on a new tape") << Qorm::TapeBackup << false << QStringList {"T777"} << QStringList {"T777"};
}

void TestKebBackups::addBackup()
{
    QFETCH(Qorm::BackupType, type);
    QFETCH(bool, newTag);
    QFETCH(QStringList, tapes);
    QFETCH(QStringList, linked);

    DirectConnection direct;
    const QString tag = newTag ? freshTag("add") : QStringLiteral("tag-b");
    // The second of slack allows for a date kept in whole seconds: a tag made at 12:00:00.700 and
    // stored as 12:00:00 would otherwise seem older than this moment.
    const QDateTime before = QDateTime::currentDateTimeUtc().addSecs(-1);
    const BackupLocationData record(type, tag, QStringLiteral("/archive/new/clip.mov"), 4, tapes);
    const int id = Keb::addBackupLocation(record);
    QVERIFY(id > 0);

    const BackupLocationData stored = Keb::getBackupLocation(id);
    QCOMPARE(stored.backupType(), type);
    QCOMPARE(stored.backupTag(), tag);
    QCOMPARE(stored.fileID(), 4);
    QCOMPARE(stored.backupPath(), QStringLiteral("/archive/new/clip.mov"));
    // Read straight from the link table, so links wrongly written for a disk backup would show
    // even if the record read back hides them.
    QCOMPARE(storedTapes(direct, id), linked);
    // One row in both cases: a stored tag is reused and a new one is inserted once.
    QCOMPARE(count(direct, QStringLiteral("velmorant.keb_tags WHERE tag = ?"), {tag}), 1);
    if (newTag) {
        // The new tag is dated now, in UTC.
        QVERIFY(stored.backedUpAt() >= before);
        QVERIFY(stored.backedUpAt() <= QDateTime::currentDateTimeUtc().addSecs(1));
    } else {
        // The date belongs to the tag and not to the backup, so a backup added today under tag-b
        // carries the tag's date of 2023-04-01.
        QCOMPARE(stored.backedUpAt(), gTagB);
    }
    // The record has no backup id; it is recognised by its type, tag, path and file.
    QVERIFY(Keb::haveBackupLocation(record));
}

void TestKebBackups::addRefused_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("tag");
    QTest::addColumn<int>("fileId");

    QTest::newRow("empty path") << ""
                                << "tag-a" << 1;
    QTest::newRow("empty tag") << "/archive/x"
                               << "" << 1;
    // This tag is not in the fixture, so a refused call that had already stored it would raise the
    // tag count above 2.
    QTest::newRow("file id 0") << "/archive/x"
                               << "refused-tag" << 0;
    QTest::newRow("negative file id") << "/archive/x"
                                      << "refused-tag" << -2;
    // 77 passes a check for positive ids, and yet no such file is stored. This refusal too must
    // leave no tag, tape or link behind.
    QTest::newRow("file without a row") << "/archive/x"
                                        << "refused-tag" << 77;
}

void TestKebBackups::addRefused()
{
    QFETCH(QString, path);
    QFETCH(QString, tag);
    QFETCH(int, fileId);

    DirectConnection direct;
    MessageCapture capture;
    // A tape record with an unknown tape touches all four tables if it is let through, so each of
    // the counts below can give away a leftover.
    const BackupLocationData record(Qorm::TapeBackup, tag, path, fileId, {QStringLiteral("T555")});
    QCOMPARE(Keb::addBackupLocation(record), -1);
    QVERIFY(!capture.warnings().isEmpty());
    QCOMPARE(count(direct, QStringLiteral("velmorant.keb_backups")), 6);
    QCOMPARE(count(direct, QStringLiteral("velmorant.keb_tags")), 2);
    QCOMPARE(count(direct, QStringLiteral("velmorant.keb_tapes")), 2);
    QCOMPARE(count(direct, QStringLiteral("velmorant.keb_link_backups_tapes")), 2);
}

void TestKebBackups::failedTapeLinkAddsNothing()
{
    DirectConnection direct;
    // Aimed at inserts with tape_id 2, which is T002. The record lists T001 first, so the failure
    // concerns the second of its two links.
    DatabaseTest::FailureInjector refused(direct, QStringLiteral("velmorant.keb_link_backups_tapes"),
        DatabaseTest::FailureInjector::Event::Insert, QStringLiteral("tape_id"), 2);
    QVERIFY2(refused.isValid(), qPrintable(refused.error()));
    const BackupLocationData record(Qorm::TapeBackup, QStringLiteral("tag-b"), QStringLiteral("tape/new.mov"), 4,
        {QStringLiteral("T001"), QStringLiteral("T002")});
    QCOMPARE(Keb::addBackupLocation(record), -1);
    // Backup 15 is the one backup file 4 had before. The new row must be gone although it is the
    // link, and not the backup, that failed.
    QCOMPARE(count(direct, QStringLiteral("velmorant.keb_backups WHERE file_id = 4")), 1);
    // Both remaining links belong to backup 11; the link of the failed backup to T001 must not
    // survive.
    QCOMPARE(count(direct, QStringLiteral("velmorant.keb_link_backups_tapes")), 2);
}

void TestKebBackups::haveBackup()
{
    DirectConnection direct;
    QVERIFY(Keb::haveBackupLocation(
        BackupLocationData(Qorm::DiskBackup, QStringLiteral("tag-a"), QStringLiteral("/archive/d4"), 4, {})));
    // Another type, file or path is another backup.
    QVERIFY(!Keb::haveBackupLocation(
        BackupLocationData(Qorm::TapeBackup, QStringLiteral("tag-a"), QStringLiteral("/archive/d4"), 4, {})));
    // The same tag and path as the match above, with file 1 in place of file 4.
    QVERIFY(!Keb::haveBackupLocation(
        BackupLocationData(Qorm::DiskBackup, QStringLiteral("tag-a"), QStringLiteral("/archive/d4"), 1, {})));

    // A tag not stored yet is made, dated now in UTC.
    const QString tag = freshTag("have");
    const QDateTime before = QDateTime::currentDateTimeUtc().addSecs(-1);
    // The answer is no, since a tag just made has no backups, but the question itself stores the
    // tag. Other tests here use that to put a tag into the table and the cache.
    QVERIFY(!Keb::haveBackupLocation(BackupLocationData(Qorm::DiskBackup, tag, QStringLiteral("/archive/d4"), 4, {})));
    QCOMPARE(count(direct, QStringLiteral("velmorant.keb_tags WHERE tag = ?"), {tag}), 1);
    QDateTime created
        = direct.value(QStringLiteral("SELECT created FROM velmorant.keb_tags WHERE tag = ?"), {tag}).toDateTime();
    // Replaces the label without moving the clock time. The value read has no zone of its own, and
    // its digits are already UTC.
    created.setTimeSpec(Qt::UTC);
    QVERIFY(created >= before);
    QVERIFY(created <= QDateTime::currentDateTimeUtc().addSecs(1));

    // Opened after the calls that do use the server, so it covers the three refusals below: no
    // path, no tag, file id 0.
    StatementLog log;
    QVERIFY(!Keb::haveBackupLocation(BackupLocationData(Qorm::DiskBackup, tag, QString(), 4, {})));
    QVERIFY(!Keb::haveBackupLocation(BackupLocationData(Qorm::DiskBackup, QString(), QStringLiteral("/a"), 4, {})));
    QVERIFY(!Keb::haveBackupLocation(BackupLocationData(Qorm::DiskBackup, tag, QStringLiteral("/a"), 0, {})));
    QVERIFY(log.statements().isEmpty());
}

void TestKebBackups::updateBackup_data()
{
    QTest::addColumn<Qorm::BackupType>("type");
    QTest::addColumn<QStringList>("tapes");
    QTest::addColumn<QStringList>("linked");

    // Backup 11 starts with T001 and T002. Listing T002 alone must take the link to T001 away, so
    // the list replaces the links and does not add to them.
    QTest::newRow("other tapes") << Qorm::TapeBackup << QStringList {"T002"} << QStringList {"T002"};
    // Unknown tape names are not added; only the stored ones are linked.
    QTest::newRow("unknown tape") << Qorm::TapeBackup << QStringList {"T001", "T404"} << QStringList {"T001"};
    QTest::newRow("no tapes") << Qorm::TapeBackup << QStringList() << QStringList();
    // The links are rewritten whatever the type.
    QTest::newRow("disk with tapes") << Qorm::DiskBackup << QStringList {"T001"} << QStringList {"T001"};
}

void TestKebBackups::updateBackup()
{
    QFETCH(Qorm::BackupType, type);
    QFETCH(QStringList, tapes);
    QFETCH(QStringList, linked);

    DirectConnection direct;
    // The id 11 picks the row to rewrite, and type, file, path and tapes come from the record. The
    // tag stays tag-b, the one the row already has.
    const BackupLocationData record(
        type, QStringLiteral("tag-b"), QStringLiteral("tape/moved.mov"), 4, 11, QDateTime(), tapes);
    QVERIFY(Keb::updateBackupLocation(record));
    const BackupLocationData stored = Keb::getBackupLocation(11);
    QCOMPARE(stored.backupType(), type);
    QCOMPARE(stored.fileID(), 4);
    QCOMPARE(stored.backupPath(), QStringLiteral("tape/moved.mov"));
    QCOMPARE(storedTapes(direct, 11), linked);
    // Still the fixture's two tapes: T404 was neither linked nor stored.
    QCOMPARE(count(direct, QStringLiteral("velmorant.keb_tapes")), 2);
}

// Each row breaks one condition and keeps the others valid, so a refusal can be traced to its
// cause.
void TestKebBackups::updateRefused_data()
{
    QTest::addColumn<int>("backupId");
    QTest::addColumn<int>("fileId");
    QTest::addColumn<QString>("tag");
    QTest::addColumn<QString>("path");

    QTest::newRow("backup id 0") << 0 << 1 << "tag-b"
                                 << "tape/x";
    QTest::newRow("negative backup id") << -1 << 1 << "tag-b"
                                        << "tape/x";
    QTest::newRow("backup without a row") << 999 << 1 << "tag-b"
                                          << "tape/x";
    QTest::newRow("file without a row") << 11 << 77 << "tag-b"
                                        << "tape/x";
    QTest::newRow("empty path") << 11 << 1 << "tag-b"
                                << "";
    QTest::newRow("empty tag") << 11 << 1 << ""
                               << "tape/x";
}

void TestKebBackups::updateRefused()
{
    QFETCH(int, backupId);
    QFETCH(int, fileId);
    QFETCH(QString, tag);
    QFETCH(QString, path);

    DirectConnection direct;
    MessageCapture capture;
    // The record differs from backup 11 in type and tapes, so a rewrite done in part would be
    // visible in the checks below.
    QVERIFY(!Keb::updateBackupLocation(
        BackupLocationData(Qorm::DiskBackup, tag, path, fileId, backupId, QDateTime(), {QStringLiteral("T001")})));
    QVERIFY(!capture.warnings().isEmpty());
    // Backup 11 is examined even when the call named 0, -1 or 999, which also catches a write that
    // reached the wrong row.
    const BackupLocationData stored = Keb::getBackupLocation(11);
    QCOMPARE(stored.backupType(), Qorm::TapeBackup);
    QCOMPARE(stored.backupPath(), QStringLiteral("tape/clip1.mov"));
    QCOMPARE(storedTapes(direct, 11), (QStringList {"T001", "T002"}));
    // Counts the whole table, since a link stored for backup 999 would not appear among the tapes
    // of backup 11.
    QCOMPARE(count(direct, QStringLiteral("velmorant.keb_link_backups_tapes")), 2);
    QCOMPARE(count(direct, QStringLiteral("velmorant.keb_tags")), 2);
}

void TestKebBackups::failedLinkInsertKeepsBackup()
{
    DirectConnection direct;
    DatabaseTest::FailureInjector refused(direct, QStringLiteral("velmorant.keb_link_backups_tapes"));
    QVERIFY2(refused.isValid(), qPrintable(refused.error()));
    // Changes the tag, file, path and tapes in one call, so that each has an old value to return
    // to when the link insert fails.
    const BackupLocationData record(Qorm::TapeBackup, QStringLiteral("tag-a"), QStringLiteral("tape/moved.mov"), 4, 11,
        QDateTime(), {QStringLiteral("T002")});
    QVERIFY(!Keb::updateBackupLocation(record));
    // Nothing of the rewrite stands: the row, its old tag and its tapes are as they were.
    const BackupLocationData stored = Keb::getBackupLocation(11);
    QCOMPARE(stored.backupTag(), QStringLiteral("tag-b"));
    QCOMPARE(stored.fileID(), 1);
    QCOMPARE(stored.backupPath(), QStringLiteral("tape/clip1.mov"));
    QCOMPARE(storedTapes(direct, 11), (QStringList {"T001", "T002"}));
    QCOMPARE(count(direct, QStringLiteral("velmorant.keb_tags WHERE tag = 'tag-b'")), 1);
}

void TestKebBackups::updateMovesOldTagOnlyWhenUnused()
{
    DirectConnection direct;
    // Backup 13 is the other user of tag-b: moving 11 away keeps the tag.
    QVERIFY(Keb::updateBackupLocation(BackupLocationData(Qorm::TapeBackup, QStringLiteral("tag-a"),
        QStringLiteral("tape/clip1.mov"), 1, 11, QDateTime(), {QStringLiteral("T001")})));
    QCOMPARE(count(direct, QStringLiteral("velmorant.keb_tags WHERE tag = 'tag-b'")), 1);
    QCOMPARE(Keb::getBackupLocation(13).backupTag(), QStringLiteral("tag-b"));

    // Moving the last one takes the old tag and its cache entry.
    const QString tag = freshTag("moved");
    // With 11 already moved to tag-a, backup 13 is the last one under tag-b. The outcome depends
    // on the step before.
    QVERIFY(Keb::updateBackupLocation(
        BackupLocationData(Qorm::DiskBackup, tag, QStringLiteral("/archive/c3"), 3, 13, QDateTime(), {})));
    QCOMPARE(count(direct, QStringLiteral("velmorant.keb_tags WHERE tag = 'tag-b'")), 0);
    // A tag id of -1 means that the cache has no entry. If one stayed behind, later calls would be
    // given the id of a deleted row.
    QCOMPARE(SQL::KebTagCache::cached(QStringLiteral("tag-b")).tagID, -1);
    QCOMPARE(Keb::getBackupLocation(13).backupTag(), tag);
}

void TestKebBackups::removeTagKeepsOtherFilesBackups()
{
    DirectConnection direct;
    // Files 1 and 4 both have a backup under tag-a; file 1's is removed with its tag.
    QVERIFY(Keb::removeBackup(10));
    // The call reports success although the tag stays, because 12, 14 and 15 still name it. A true
    // result therefore does not mean that the tag is gone.
    QVERIFY(Keb::removeBackupTag(QStringLiteral("tag-a")));
    QCOMPARE(count(direct, QStringLiteral("velmorant.keb_tags WHERE tag = 'tag-a'")), 1);
    const QList<BackupLocationData> kept = Keb::getBackups(4);
    QCOMPARE(idsOf(kept), QList<int> {15});
    QCOMPARE(kept.first().backupTag(), QStringLiteral("tag-a"));
    // The kept backup still finds its date, which is stored with the tag and would be lost with
    // it.
    QCOMPARE(kept.first().backedUpAt(), gTagA);

    // Once no backup names it, it goes.
    for (int id : {12, 14, 15})
        QVERIFY(Keb::removeBackup(id));
    // The same call as before now deletes the row, since 10, 12, 14 and 15 are all gone.
    QVERIFY(Keb::removeBackupTag(QStringLiteral("tag-a")));
    QCOMPARE(count(direct, QStringLiteral("velmorant.keb_tags WHERE tag = 'tag-a'")), 0);
    QVERIFY(!Keb::isValidBackupTag(QStringLiteral("tag-a")));
}

void TestKebBackups::removeUnusedTag()
{
    DirectConnection direct;
    // Inserted past the Keb functions, so the cache has not seen this tag.
    QVERIFY(direct.exec(QStringLiteral(
        "INSERT INTO velmorant.keb_tags (tag_id, tag, created) VALUES (5, 'unused', '2023-05-01 00:00:00')")));
    MessageCapture capture;
    // Not in the cache: -1 is cleared.
    QVERIFY(Keb::removeBackupTag(QStringLiteral("unused")));
    QCOMPARE(count(direct, QStringLiteral("velmorant.keb_tags WHERE tag = 'unused'")), 0);
    QVERIFY(capture.contains(QStringLiteral("clearing cache for tag: -1")));

    // A cached tag loses its entry.
    const QString tag = freshTag("cached");
    // Called for its side effect: it stores the tag and puts it into the cache, which the next two
    // lines confirm.
    QVERIFY(!Keb::haveBackupLocation(BackupLocationData(Qorm::DiskBackup, tag, QStringLiteral("/x"), 1, {})));
    const int id = SQL::KebTagCache::cached(tag).tagID;
    QVERIFY(id > 0);
    // Drops the messages of the first removal, so the next check can be met by the second one
    // alone.
    capture.clear();
    QVERIFY(Keb::removeBackupTag(tag));
    QVERIFY(capture.contains(QStringLiteral("clearing cache for tag: %1").arg(id)));
    QCOMPARE(SQL::KebTagCache::cached(tag).tagID, -1);

    // A tag that is not stored is nothing to remove.
    QVERIFY(Keb::removeBackupTag(QStringLiteral("never stored")));
    StatementLog log;
    // An empty tag is refused with false and without a statement, while a tag that is merely not
    // stored counts as removed and gives true.
    QVERIFY(!Keb::removeBackupTag(QString()));
    QVERIFY(log.statements().isEmpty());
}

void TestKebBackups::relink_data()
{
    QTest::addColumn<int>("from");
    QTest::addColumn<int>("to");
    QTest::addColumn<bool>("result");
    QTest::addColumn<bool>("statements");
    // The number of backups the target file has after the call, its own included, and not the
    // number moved.
    QTest::addColumn<int>("movedToTarget");

    QTest::newRow("same file") << 1 << 1 << false << false << 2;
    QTest::newRow("from none") << -1 << 4 << false << false << 1;
    QTest::newRow("to file 0") << 1 << 0 << false << false << 0;
    // Fails like the rows above, but after asking the server: the number 77 looks valid, and a
    // query is needed to find that the file is missing.
    QTest::newRow("to a file without a row") << 1 << 77 << false << true << 0;
    // Nothing to move is success. The one backup of file 4 is its own number 15.
    QTest::newRow("file without backups") << 99 << 4 << true << true << 1;
    // Backups 10 and 11 join 15, which makes three.
    QTest::newRow("moves all") << 1 << 4 << true << true << 3;
}

void TestKebBackups::relink()
{
    QFETCH(int, from);
    QFETCH(int, to);
    QFETCH(bool, result);
    QFETCH(bool, statements);
    QFETCH(int, movedToTarget);

    DirectConnection direct;
    StatementLog log;
    QCOMPARE(Keb::relinkBackupLocation(from, to), result);
    QCOMPARE(!log.statements().isEmpty(), statements);
    QCOMPARE(count(direct, QStringLiteral("velmorant.keb_backups WHERE file_id = ?"), {to}), movedToTarget);
}

void TestKebBackups::removeBackups()
{
    DirectConnection direct;
    // An id without a row does not spoil the call: 10 and 12 go, 999 is passed over, and 4 of the
    // 6 backups stay.
    QVERIFY(Keb::removeBackups({10, 12, 999}));
    QCOMPARE(count(direct, QStringLiteral("velmorant.keb_backups")), 4);
    QCOMPARE(count(direct, QStringLiteral("velmorant.keb_backups WHERE backup_id IN (10, 12)")), 0);
    // Tape links stay.
    QVERIFY(Keb::removeBackup(11));
    // Both links belong to backup 11, which has just been deleted, so removing a backup leaves its
    // rows in the link table.
    QCOMPARE(count(direct, QStringLiteral("velmorant.keb_link_backups_tapes")), 2);
    // The first argument is a tag id: 2 is tag-b, and with this path it picks backup 13.
    QVERIFY(Keb::removeBackupFromSpace(2, QStringLiteral("/archive/c3")));
    QCOMPARE(count(direct, QStringLiteral("velmorant.keb_backups WHERE backup_id = 13")), 0);
}

void TestKebBackups::removeBackupsRefused_data()
{
    QTest::addColumn<QList<int>>("ids");

    QTest::newRow("empty") << QList<int> {};
    // One bad id refuses the whole list. Backup 10 is valid and must stay, which the count of 6
    // confirms.
    QTest::newRow("id 0 among them") << QList<int> {10, 0};
    QTest::newRow("negative id") << QList<int> {-4, 11};
}

void TestKebBackups::removeBackupsRefused()
{
    QFETCH(QList<int>, ids);
    DirectConnection direct;
    StatementLog log;
    MessageCapture capture(MessageCapture::PassOn);
    QVERIFY(!Keb::removeBackups(ids));
    // The refusal is reported in the log as well as in the result.
    QVERIFY(capture.mentions(QStringLiteral("Failed to delete backups")));
    QVERIFY(log.statements().isEmpty());
    QCOMPARE(count(direct, QStringLiteral("velmorant.keb_backups")), 6);
}

void TestKebBackups::longIdLists()
{
    DirectConnection direct;
    // More ids than one statement may hold placeholders: the reads and the delete still answer.
    QList<int> fileIds = Keb::fileIDsFromBackups(longIdList({10, 13, 15}));
    // The order of the answer is not fixed, least of all across batches, so it is sorted first.
    std::sort(fileIds.begin(), fileIds.end());
    QCOMPARE(fileIds, (QList<int> {1, 3, 4}));

    QStringList paths;
    for (int i = 0; i < 70000; ++i)
        paths << QStringLiteral("/archive/none/%1").arg(i);
    // One stored path among 70,000 unknown ones, placed well inside the list, must still be found.
    paths.insert(40000, QStringLiteral("/archive/d4"));
    QCOMPARE(Keb::fileIDsFromBackupSpaces(paths), QList<int> {4});

    // The delete gets the same kind of list as the read above. Three of the six backups go,
    // wherever they stood in it.
    QVERIFY(Keb::removeBackups(longIdList({10, 13, 15})));
    QCOMPARE(count(direct, QStringLiteral("velmorant.keb_backups WHERE backup_id IN (10, 13, 15)")), 0);
    QCOMPARE(count(direct, QStringLiteral("velmorant.keb_backups")), 3);
}

void TestKebBackups::fileIdsFrom()
{
    QList<int> ids = Keb::fileIDsFromBackups({10, 11, 13});
    std::sort(ids.begin(), ids.end());
    // One entry for each backup and not for each file: 10 and 11 both belong to file 1, which
    // therefore appears twice.
    QCOMPARE(ids, (QList<int> {1, 1, 3}));
    StatementLog log;
    QVERIFY(Keb::fileIDsFromBackups({}).isEmpty());
    QVERIFY(Keb::fileIDsFromBackupSpaces({}).isEmpty());
    QVERIFY(log.statements().isEmpty());

    ids = Keb::fileIDsFromBackupSpaces({QStringLiteral("/archive/c3"), QStringLiteral("tape/clip1.mov")});
    std::sort(ids.begin(), ids.end());
    QCOMPARE(ids, (QList<int> {1, 3}));

    ids = Keb::fileIDsFromBackupTag(QStringLiteral("tag-a"));
    std::sort(ids.begin(), ids.end());
    // tag-a covers backups 10, 12, 14 and 15. File 2 appears twice, as its hard-linked copy 12 is
    // counted too.
    QCOMPARE(ids, (QList<int> {1, 2, 2, 4}));
    // Tags are compared with their letter case, so Tag-A finds nothing.
    QVERIFY(Keb::fileIDsFromBackupTag(QStringLiteral("Tag-A")).isEmpty());
}

void TestKebBackups::tagQueries()
{
    QVERIFY(Keb::isValidBackupTag(QStringLiteral("tag-b")));
    QVERIFY(!Keb::isValidBackupTag(QStringLiteral("tag-c")));
    QCOMPARE(Keb::backupTagID(QStringLiteral("tag-b")), 2);
    QCOMPARE(Keb::backupTagID(QStringLiteral("tag-c")), -1);
    // Takes a file id and returns the text of the tag, not its number. A file without backups
    // gives an empty string.
    QCOMPARE(Keb::backupTagIDForFileID(3), QStringLiteral("tag-b"));
    QCOMPARE(Keb::backupTagIDForFileID(99), QString());
}

void TestKebBackups::modifyTagDate()
{
    DirectConnection direct;
    // Given in the pinned zone, stored as UTC.
    const QDateTime local(QDate(2024, 1, 2), QTime(15, 0), Qt::LocalTime);
    QVERIFY(Keb::modifyBackupTagDate(QStringLiteral("tag-b"), local));
    // With the zone three hours ahead, 15:00 local time must be stored as 2024-01-02 12:00. The
    // date is formatted by the server, so no conversion on the client can hide a wrong value.
    QCOMPARE(direct
                 .value(QStringLiteral("SELECT DATE_FORMAT(created, '%Y-%m-%d %H:%i') FROM velmorant.keb_tags "
                                       "WHERE tag_id = 2"))
                 .toString(),
        local.toUTC().toString(QStringLiteral("yyyy-MM-dd HH:mm")));
    // Backup 13 was not touched itself; it shows the new date because it stands under tag-b.
    QCOMPARE(Keb::getBackupLocation(13).backedUpAt(), local.toUTC());
    // The same date again leaves the row unchanged, and that is success.
    QVERIFY(Keb::modifyBackupTagDate(QStringLiteral("tag-b"), local));

    StatementLog log;
    QVERIFY(!Keb::modifyBackupTagDate(QStringLiteral("tag-c"), local));
    // Looking the tag up is allowed, so the log may hold statements, but an unknown tag must not
    // lead to an UPDATE.
    QVERIFY(!log.statements().join(QLatin1Char('\n')).contains(QLatin1String("UPDATE")));
    QVERIFY(!Keb::modifyBackupTagDate(QStringLiteral("tag-b"), QDateTime()));
    // The invalid date was refused, and the earlier one still stands.
    QCOMPARE(Keb::getBackupLocation(13).backedUpAt(), local.toUTC());
}

void TestKebBackups::backupByTagAndPath()
{
    const Keb::BackupIDFileID found = Keb::getBackupAndFileID(2, QStringLiteral("/archive/c3"));
    QVERIFY(found.isValid());
    QCOMPARE(found.backupID, 13);
    QCOMPARE(found.fileID, 3);
    // The path is right, but tag id 1 is tag-a and the backup stands under tag-b. Without a match
    // both ids are -1.
    const Keb::BackupIDFileID missing = Keb::getBackupAndFileID(1, QStringLiteral("/archive/c3"));
    QVERIFY(!missing.isValid());
    QCOMPARE(missing.backupID, -1);
    QCOMPARE(missing.fileID, -1);
}

void TestKebBackups::tagCacheFromTwoThreads()
{
    // Both threads resolve the same new tags in the same order: each must end as one row, and
    // the cache must hand both threads its id.
    QStringList tags;
    for (int i = 0; i < 40; ++i)
        tags << freshTag("threads");
    // One list for each thread, so the threads share no list that is written to; the lists are
    // read after both have ended.
    QList<int> seen[2];
    auto work = [&tags](QList<int> &ids) {
        for (const QString &tag : tags) {
            // The answer is ignored. The call is made so that the tag is stored and cached, and
            // the next line reads the id this thread is given.
            Keb::haveBackupLocation(BackupLocationData(Qorm::DiskBackup, tag, QStringLiteral("/x"), 1, {}));
            ids << SQL::KebTagCache::cached(tag).tagID;
        }
        // Removes the connection in the thread that used it, before that thread ends.
        Connection::remove();
    };
    std::unique_ptr<QThread> first(QThread::create([&] { work(seen[0]); }));
    std::unique_ptr<QThread> second(QThread::create([&] { work(seen[1]); }));
    first->start();
    second->start();
    // Waits at most two minutes, so a deadlock between the threads ends as a failed test and not
    // as a hang.
    QVERIFY(first->wait(120000));
    QVERIFY(second->wait(120000));

    DirectConnection direct;
    // Both threads go through the tags in the same order, so equal lists mean that each tag had
    // the same id in both.
    QCOMPARE(seen[0], seen[1]);
    for (int i = 0; i < tags.size(); ++i) {
        // If both threads had inserted the same tag there would be two rows here.
        QCOMPARE(count(direct, QStringLiteral("velmorant.keb_tags WHERE tag = ?"), {tags.at(i)}), 1);
        // Ties the cached id to the stored row. Equal lists alone would also pass if both threads
        // had been given -1.
        QCOMPARE(
            direct.value(QStringLiteral("SELECT tag_id FROM velmorant.keb_tags WHERE tag = ?"), {tags.at(i)}).toInt(),
            seen[0].at(i));
    }
}

// Runs under a QCoreApplication, so no display is needed. The include that follows brings in the
// moc output, which a Q_OBJECT class defined in a source file requires.
QTEST_GUILESS_MAIN(TestKebBackups)
#include "tst_keb_backups.moc"
