// Places of files in media spaces: finding and adding them (folder and file name split from a
// relative path), renaming and deleting them, whether a file location still uses them, their
// locks (stored in UTC, end times that only move later) and the archive locations that tie a
// file and a backup to them. Failures are reported as failures, and bad ids write nothing.
#include "DatabaseTestSupport.h"
#include "MessageCapture.h"
#include "PinnedTimeZone.h"
#include "TestFixtures.h"

#include "database/core/Connection.h"
#include "database/mediaspaces/Location.h"

#include <QtTest>

using Database::Connection;
using DatabaseTest::DirectConnection;
using DatabaseTest::FailureInjector;
using DatabaseTest::StatementLog;

// Lets the event be stored in a QVariant, which the data column and the QFETCH of
// failedLockWriteIsReported() need. The macro has to stand at global scope, before the first use
// of the type there.
Q_DECLARE_METATYPE(DatabaseTest::FailureInjector::Event)

namespace Location = SQL::Location;

namespace {

// The tables that gRows fills, emptied by init() before each run. A test that adds rows to a
// further table must list it here, or its rows stay for the next test.
const QStringList gTables
    = {QStringLiteral("velmorant.media_spaces"), QStringLiteral("velmorant.media_space_locations"),
        QStringLiteral("velmorant.locked_locations"), QStringLiteral("velmorant.files_in_media_spaces"),
        QStringLiteral("velmorant.gone_file_locations"), QStringLiteral("velmorant.archive_file_locations"),
        QStringLiteral("velmorant.files"), QStringLiteral("velmorant.keb_backups")};

// Spaces 1 and 2; files 1 to 3; locations 1 (Day1/clip01.mov, no user), 2 (the same for anna),
// 3 (root.mov at the root), 4 (Day2/CLIP02.MOV in space 2), 5 (archived only), 6 (gone only), 7
// (unused); file 1 online at 1 and 4, file 2 at 3, file 3 gone at 6 and archived at 5 with
// backup 10; locks on 2 (until 2030) and 3 (until 2020, passed).
const char *const gRows[] = {
    "INSERT INTO velmorant.media_spaces (media_space_id, uuid, media_space_name) VALUES "
    "(1, '{3f2504e0-4f89-11d3-9a0c-0305e82c3301}', 'Space One'), "
    "(2, '{7d444840-9dc0-11d1-b245-5ffdce74fad2}', 'Space Two')",
    "INSERT INTO velmorant.files (file_id, hash) VALUES (1, 'h1'), (2, 'h2'), (3, 'h3')",
    "INSERT INTO velmorant.keb_backups (backup_id, backup_type, file_id, tag_id, space) VALUES "
    "(10, 'disk', 3, 1, '/archive/a'), (11, 'disk', 1, 1, '/archive/b')",
    "INSERT INTO velmorant.media_space_locations (media_space_location_id, media_space_id, username, path, "
    "filename) VALUES (1, 1, '', 'Day1/', 'clip01.mov'), (2, 1, 'anna', 'Day1/', 'clip01.mov'), "
    "(3, 1, '', '', 'root.mov'), (4, 2, '', 'Day2/', 'CLIP02.MOV'), (5, 1, '', 'Day3/', 'archived.mov'), "
    "(6, 1, '', 'Day4/', 'gone.mov'), (7, 1, '', 'Day5/', 'unused.mov')",
    "INSERT INTO velmorant.files_in_media_spaces (file_id, media_space_location_id) VALUES (1, 1), (2, 3), (1, 4)",
    "INSERT INTO velmorant.gone_file_locations (file_id, media_space_location_id, action) VALUES (3, 6, 'keep')",
    "INSERT INTO velmorant.archive_file_locations (file_id, backup_id, media_space_location_id) VALUES (3, 10, 5)",
    "INSERT INTO velmorant.locked_locations (media_space_location_id, until) VALUES "
    "(2, '2030-01-01 10:00:00'), (3, '2020-01-01 00:00:00')",
};

// The same instant as the lock stored on location 2. It is given in UTC, so the pinned zone does
// not shift it.
const QDateTime g2030(QDate(2030, 1, 1), QTime(10, 0), Qt::UTC);

// Reads the row as text in the order space id, user, folder, file name, so the first entry is "1"
// and not a number. A column name cannot be bound as a parameter and is put in with arg(), while
// the id is bound.
QStringList locationRow(DirectConnection &direct, int id)
{
    QStringList row;
    for (const char *column : {"media_space_id", "username", "path", "filename"}) {
        row << direct
                   .value(QStringLiteral("SELECT %1 FROM velmorant.media_space_locations WHERE "
                                         "media_space_location_id = ?")
                              .arg(QLatin1String(column)),
                       {id})
                   .toString();
    }
    return row;
}

// Lets the server format the time, so the text is what the column holds, without any time zone
// conversion by Qt. A location without a lock gives an empty text, which the tests compare with
// "".
QString storedUntil(DirectConnection &direct, int id)
{
    return direct
        .value(QStringLiteral("SELECT DATE_FORMAT(until, '%Y-%m-%d %H:%i:%s') FROM velmorant.locked_locations WHERE "
                              "media_space_location_id = ?"),
            {id})
        .toString();
}

// Builds a record for updateLocation(), which the tests judge by the location id, the lock end and
// its dirty mark. The path is that of location 7 for any id passed, also for 2, so do not use this
// record to check paths.
Qorm::LocationData lockRecord(int locationId, const QDateTime &until, bool dirty)
{
    Qorm::LocationData location(1, locationId, QStringLiteral("Space One"), QUuid(), QString(),
        QStringLiteral("Day5/unused.mov"), false, until, QVariant());
    // Clears first and marks afterwards, so that the lock end is the one mark set when dirty is
    // true and there is none when it is false.
    location.clearDirty();
    if (dirty)
        location.markDirty(Qorm::LocationLockedUntil);
    return location;
}

} // namespace

// The tests named "Refused" follow one pattern: the call reports failure, at least one warning is
// logged, and the row counts show that nothing was written. Keep all three checks when adding a
// row to their data.
class TestMediaSpaceLocations : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanupTestCase();

    void columnTypes_data();
    void columnTypes();
    void findLocation_data();
    void findLocation();
    void findFile_data();
    void findFile();
    void findOrAdd_data();
    void findOrAdd();
    void findOrAddRefused_data();
    void findOrAddRefused();
    void findIgnoringCase_data();
    void findIgnoringCase();
    void findLocations_data();
    void findLocations();
    void rename();
    void renameRefused_data();
    void renameRefused();
    void deleteLocation();
    void inUse_data();
    void inUse();
    void failedCountIsUse();

    void lockMovesOnlyLater();
    void lockRefused_data();
    void lockRefused();
    void lockThatPassedStillHolds();
    void updateLocation_data();
    void updateLocation();
    void failedLockWriteIsReported_data();
    void failedLockWriteIsReported();

    void addArchiveLocation();
    void addArchiveLocationRefused_data();
    void addArchiveLocationRefused();
    void failedArchiveInsertIsReported();
    void relinkArchiveLocation_data();
    void relinkArchiveLocation();

private:
    // In this zone local time is two hours ahead of UTC, so a time stored without conversion shows
    // up: 14:00 local has to be stored as 12:00.
    PinnedTimeZone m_zone {"ZUR-2"};
    DatabaseTest::Environment m_environment;
    TestFixtures::ServerInfo m_server;
};

// The steps depend on each other: the server must be known before the connection settings point to
// it, and those must be set before the connection opens. A failed check keeps QtTest from running
// the test functions.
void TestMediaSpaceLocations::initTestCase()
{
    QVERIFY(m_environment.isValid());
    m_server = TestFixtures::mariadb();
    QVERIFY2(m_server.valid, qPrintable(m_server.reason));
    QVERIFY(DatabaseTest::useFixtureServer());
    QVERIFY(Connection::instance()->openIfNecessary());
}

// Called again for each data row as well as for each test, so counts such as 7 locations, 2 locks
// and 1 archive row hold at the start of every run.
void TestMediaSpaceLocations::init()
{
    DirectConnection direct;
    QVERIFY2(direct.empty(gTables), qPrintable(direct.lastError()));
    for (const char *statement : gRows)
        QVERIFY2(direct.exec(QLatin1String(statement)), qPrintable(direct.lastError()));
}

// Also reached when initTestCase() failed before a connection existed, hence the check.
void TestMediaSpaceLocations::cleanupTestCase()
{
    if (Connection::haveInstance())
        Connection::remove();
}

void TestMediaSpaceLocations::columnTypes_data()
{
    QTest::addColumn<QString>("table");
    QTest::addColumn<QString>("column");
    QTest::addColumn<QStringList>("types");

    const QStringList integer {"int"};
    // Either type is accepted for text columns, as both read back as strings.
    const QStringList text {"varchar", "text"};
    QTest::newRow("location id") << "media_space_locations"
                                 << "media_space_location_id" << integer;
    QTest::newRow("space id") << "media_space_locations"
                              << "media_space_id" << integer;
    QTest::newRow("user name") << "media_space_locations"
                               << "username" << text;
    QTest::newRow("folder") << "media_space_locations"
                            << "path" << text;
    QTest::newRow("file name") << "media_space_locations"
                               << "filename" << text;
    QTest::newRow("locked location") << "locked_locations"
                                     << "media_space_location_id" << integer;
    // It must be a datetime: MariaDB converts timestamp columns by the session's time zone,
    // whereas a datetime comes back as it was written, which the UTC rule for locks relies on.
    QTest::newRow("lock end") << "locked_locations"
                              << "until" << QStringList {"datetime"};
    QTest::newRow("archived file") << "archive_file_locations"
                                   << "file_id" << integer;
    QTest::newRow("archived backup") << "archive_file_locations"
                                     << "backup_id" << integer;
    QTest::newRow("archived location") << "archive_file_locations"
                                       << "media_space_location_id" << integer;
}

void TestMediaSpaceLocations::columnTypes()
{
    QFETCH(QString, table);
    QFETCH(QString, column);
    QFETCH(QStringList, types);
    DirectConnection direct;
    const QString type = direct
                             .value(QStringLiteral("SELECT DATA_TYPE FROM information_schema.columns WHERE "
                                                   "TABLE_SCHEMA = 'velmorant' AND TABLE_NAME = ? AND COLUMN_NAME = ?"),
                                 {table, column})
                             .toString();
    // Passes the type found as the message, so a failure shows what the column really is.
    QVERIFY2(types.contains(type), qPrintable(type));
}

void TestMediaSpaceLocations::findLocation_data()
{
    QTest::addColumn<int>("space");
    QTest::addColumn<QString>("user");
    QTest::addColumn<QString>("path");
    QTest::addColumn<int>("id");

    QTest::newRow("no user") << 1 << ""
                             << "Day1/clip01.mov" << 1;
    // A null user means the same as an empty one: it finds location 1, stored with '' as user
    // name, and not anna's location 2 with the same path.
    QTest::newRow("null user") << 1 << QString() << "Day1/clip01.mov" << 1;
    QTest::newRow("a user's") << 1 << "anna"
                              << "Day1/clip01.mov" << 2;
    QTest::newRow("root") << 1 << ""
                          << "root.mov" << 3;
    QTest::newRow("other space") << 2 << ""
                                 << "Day1/clip01.mov" << -1;
    // The row is stored as Day2/CLIP02.MOV, so this search must miss it. findFromPathAndFile() is
    // the lookup that ignores case.
    QTest::newRow("case counts") << 2 << ""
                                 << "Day2/clip02.mov" << -1;
    QTest::newRow("space 0") << 0 << ""
                             << "Day1/clip01.mov" << -1;
}

void TestMediaSpaceLocations::findLocation()
{
    QFETCH(int, space);
    QFETCH(QString, user);
    QFETCH(QString, path);
    QFETCH(int, id);
    QCOMPARE(Location::findLocation(space, user, path), id);
}

void TestMediaSpaceLocations::findFile_data()
{
    QTest::addColumn<int>("space");
    QTest::addColumn<QString>("path");
    QTest::addColumn<int>("file");

    QTest::newRow("online") << 1 << "Day1/clip01.mov" << 1;
    QTest::newRow("root") << 1 << "root.mov" << 2;
    // Location 6 exists, but file 3 is tied to it by the gone table alone. findFile() answers with
    // online files, so a location that is merely known gives -1, and so does the archived one
    // below.
    QTest::newRow("gone") << 1 << "Day4/gone.mov" << -1;
    QTest::newRow("archived") << 1 << "Day3/archived.mov" << -1;
    QTest::newRow("space 0") << 0 << "root.mov" << -1;
}

void TestMediaSpaceLocations::findFile()
{
    QFETCH(int, space);
    QFETCH(QString, path);
    QFETCH(int, file);
    QCOMPARE(Location::findFile(space, QString(), path), file);
}

void TestMediaSpaceLocations::findOrAdd_data()
{
    QTest::addColumn<QString>("user");
    QTest::addColumn<QString>("path");
    // The expected row as locationRow() reads it: space, user, folder, file name. The folder keeps
    // its closing slash, and the split is at the last slash, so A/B/c.mxf becomes "A/B/" and
    // "c.mxf".
    QTest::addColumn<QStringList>("row");
    QTest::addColumn<bool>("warns");

    QTest::newRow("in a folder") << ""
                                 << "Day9/clip09.mov" << QStringList {"1", "", "Day9/", "clip09.mov"} << false;
    QTest::newRow("nested folders") << "bob"
                                    << "A/B/c.mxf" << QStringList {"1", "bob", "A/B/", "c.mxf"} << false;
    // The null user and the missing folder are both stored as empty texts. This matters because a
    // search for '' would not match NULL in SQL.
    QTest::newRow("at the root") << QString() << "top.mov" << QStringList {"1", "", "", "top.mov"} << false;
    // Logged, and kept as given.
    QTest::newRow("absolute path") << ""
                                   << "/abs/x.mov" << QStringList {"1", "", "/abs/", "x.mov"} << true;
}

void TestMediaSpaceLocations::findOrAdd()
{
    QFETCH(QString, user);
    QFETCH(QString, path);
    QFETCH(QStringList, row);
    QFETCH(bool, warns);

    DirectConnection direct;
    MessageCapture capture;
    const int id = Location::findOrAdd(1, user, path);
    QVERIFY(id > 0);
    QCOMPARE(locationRow(direct, id), row);
    // Compared with warns and not just verified, so the relative paths must also stay free of this
    // message.
    QCOMPARE(
        capture.mentions(QStringLiteral("findOrAdd: file path doesn't look like a relative file path in the space")),
        warns);
    // The new row must be found under the very user and path it was added with; otherwise each
    // further call would add another one.
    QCOMPARE(Location::findLocation(1, user, path), id);
    // Again: found, not added.
    QCOMPARE(Location::findOrAdd(1, user, path), id);
    // Seven locations from the fixture plus the one added. The second call must not raise this to
    // nine.
    QCOMPARE(direct.count(QStringLiteral("velmorant.media_space_locations")), 8);
    // Stored rows are found as they are.
    QCOMPARE(Location::findOrAdd(1, QString(), QStringLiteral("Day1/clip01.mov")), 1);
}

void TestMediaSpaceLocations::findOrAddRefused_data()
{
    QTest::addColumn<int>("space");
    QTest::addColumn<QString>("path");

    QTest::newRow("space 0") << 0 << "Day9/clip09.mov";
    QTest::newRow("negative space") << -3 << "Day9/clip09.mov";
    // The space id looks valid, but no such space exists, so adding the location would leave it
    // pointing at nothing.
    QTest::newRow("space without a row") << 9 << "Day9/clip09.mov";
    // Splitting at the last slash leaves an empty file name here, which is refused just like the
    // empty path.
    QTest::newRow("folder without a file name") << 1 << "Day9/";
    QTest::newRow("empty path") << 1 << "";
    // A parent step is refused wherever it stands in the path, also when written with backslashes:
    // the last of these rows is the path Day9\..\clip09.mov once C++ has read the escapes.
    QTest::newRow("parent folder") << 1 << "../clip09.mov";
    QTest::newRow("parent inside") << 1 << "Day9/../../clip09.mov";
    QTest::newRow("parent with backslashes") << 1 << "Day9\\..\\clip09.mov";
}

// Refusal means -1, a logged warning and still the seven locations of the fixture.
void TestMediaSpaceLocations::findOrAddRefused()
{
    QFETCH(int, space);
    QFETCH(QString, path);
    DirectConnection direct;
    MessageCapture capture;
    QCOMPARE(Location::findOrAdd(space, QString(), path), -1);
    QVERIFY(!capture.warnings().isEmpty());
    QCOMPARE(direct.count(QStringLiteral("velmorant.media_space_locations")), 7);
}

// Folder and file name are passed separately here, so the folder must carry its closing slash as
// it is stored. Case is ignored in both parts: DAY2/ with Clip02.mov finds location 4.
void TestMediaSpaceLocations::findIgnoringCase_data()
{
    QTest::addColumn<int>("space");
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("file");
    QTest::addColumn<int>("id");

    QTest::newRow("stored in capitals") << 2 << "Day2/"
                                        << "clip02.mov" << 4;
    QTest::newRow("asked in capitals") << 1 << ""
                                       << "ROOT.MOV" << 3;
    QTest::newRow("folder in other case") << 2 << "DAY2/"
                                          << "Clip02.mov" << 4;
    // An empty folder is the root only.
    QTest::newRow("empty folder") << 2 << ""
                                  << "clip02.mov" << -1;
    QTest::newRow("other space") << 1 << "Day2/"
                                 << "clip02.mov" << -1;
}

void TestMediaSpaceLocations::findIgnoringCase()
{
    QFETCH(int, space);
    QFETCH(QString, path);
    QFETCH(QString, file);
    QFETCH(int, id);
    QCOMPARE(Location::findFromPathAndFile(space, path, file), id);
}

void TestMediaSpaceLocations::findLocations_data()
{
    QTest::addColumn<int>("space");
    QTest::addColumn<int>("file");
    QTest::addColumn<QList<int>>("ids");

    // File 1 is online in both spaces, at location 1 and at location 4. The space has to limit the
    // result, so each row expects a single id.
    QTest::newRow("space one") << 1 << 1 << QList<int> {1};
    QTest::newRow("space two") << 2 << 1 << QList<int> {4};
    // Gone and archive locations are not online.
    QTest::newRow("not online") << 1 << 3 << QList<int> {};
    QTest::newRow("file 0") << 1 << 0 << QList<int> {};
}

void TestMediaSpaceLocations::findLocations()
{
    QFETCH(int, space);
    QFETCH(int, file);
    QFETCH(QList<int>, ids);
    QCOMPARE(Location::findLocations(space, file), ids);
}

void TestMediaSpaceLocations::rename()
{
    DirectConnection direct;
    QVERIFY(Location::updatePathAndFile(7, QStringLiteral("Day6/"), QStringLiteral("renamed.mov")));
    QCOMPARE(locationRow(direct, 7), (QStringList {"1", "", "Day6/", "renamed.mov"}));
    // The same name again changes nothing, and that is success.
    QVERIFY(Location::updatePathAndFile(7, QStringLiteral("Day6/"), QStringLiteral("renamed.mov")));
    // A null folder moves the file to the root: the stored path becomes an empty text, in the same
    // form as location 3.
    QVERIFY(Location::updatePathAndFile(7, QString(), QStringLiteral("top.mov")));
    QCOMPARE(locationRow(direct, 7), (QStringList {"1", "", "", "top.mov"}));
}

void TestMediaSpaceLocations::renameRefused_data()
{
    QTest::addColumn<int>("id");
    QTest::addColumn<QString>("file");

    QTest::newRow("id 0") << 0 << "x.mov";
    QTest::newRow("negative id") << -7 << "x.mov";
    // An update for this id touches no row, just as repeating the same name in rename() changes
    // none. The two must be told apart: here it is a failure, there it is success.
    QTest::newRow("id without a row") << 999 << "x.mov";
    QTest::newRow("empty file name") << 7 << "";
}

void TestMediaSpaceLocations::renameRefused()
{
    QFETCH(int, id);
    QFETCH(QString, file);
    DirectConnection direct;
    MessageCapture capture;
    QVERIFY(!Location::updatePathAndFile(id, QStringLiteral("Day6/"), file));
    QVERIFY(!capture.warnings().isEmpty());
    // Location 7 is the target of the empty file name row and must keep its old values. The count
    // after it makes sure that the other ids did not put the new folder on some other row.
    QCOMPARE(locationRow(direct, 7), (QStringList {"1", "", "Day5/", "unused.mov"}));
    QCOMPARE(direct.count(QStringLiteral("velmorant.media_space_locations WHERE path = 'Day6/'")), 0);
}

void TestMediaSpaceLocations::deleteLocation()
{
    DirectConnection direct;
    {
        // The log covers just the two bad ids, which must be turned down before any statement is
        // sent. The real deletion follows after the block has closed it.
        StatementLog log;
        MessageCapture capture(MessageCapture::PassOn);
        QVERIFY(!Location::deleteLocation(0));
        QVERIFY(!Location::deleteLocation(-5));
        QVERIFY(log.statements().isEmpty());
    }
    QVERIFY(Location::deleteLocation(7));
    QCOMPARE(direct.count(QStringLiteral("velmorant.media_space_locations WHERE media_space_location_id = 7")), 0);
    QCOMPARE(direct.count(QStringLiteral("velmorant.media_space_locations")), 6);
}

void TestMediaSpaceLocations::inUse_data()
{
    QTest::addColumn<int>("id");
    QTest::addColumn<bool>("used");
    QTest::addColumn<int>("statements");

    // The numbers show the order of the counts and that the search stops at the first hit: online
    // uses take one statement, gone uses two, archived ones three. A location that is free costs
    // all three, and id 0 costs none.
    QTest::newRow("online") << 1 << true << 1;
    QTest::newRow("gone") << 6 << true << 2;
    QTest::newRow("archived") << 5 << true << 3;
    // A lock is no use.
    QTest::newRow("locked only") << 2 << false << 3;
    QTest::newRow("unused") << 7 << false << 3;
    QTest::newRow("id 0") << 0 << false << 0;
}

// Checks the number of statements besides the answer, so changing the order of the counts in
// isInUse() means changing the data rows too.
void TestMediaSpaceLocations::inUse()
{
    QFETCH(int, id);
    QFETCH(bool, used);
    QFETCH(int, statements);
    StatementLog log;
    QCOMPARE(Location::isInUse(id), used);
    QCOMPARE(log.statements().size(), statements);
}

void TestMediaSpaceLocations::failedCountIsUse()
{
    // Without the gone table the second count fails: the location must not read as free.
    DirectConnection direct;
    QVERIFY2(
        direct.exec(QStringLiteral("RENAME TABLE velmorant.gone_file_locations TO velmorant.gone_file_locations_away")),
        qPrintable(direct.lastError()));
    // QVERIFY returns from the function when it fails, so the table is put back by a guard.
    // Without it the next init() could not empty the table. The guard is declared after direct and
    // therefore runs while that connection still exists.
    auto restore = qScopeGuard([&direct] {
        direct.exec(QStringLiteral("RENAME TABLE velmorant.gone_file_locations_away TO velmorant.gone_file_locations"));
    });
    MessageCapture capture;
    // Location 7 has no use and would read as free with all tables in place. After a failed count
    // the answer is "in use", so that a caller does not delete a location whose uses are unknown.
    QVERIFY(Location::isInUse(7));
    QVERIFY(capture.mentions(QStringLiteral("SQL::Location::isInUse: could not count the uses of 7")));
}

void TestMediaSpaceLocations::lockMovesOnlyLater()
{
    DirectConnection direct;
    // Given in the pinned zone, stored in UTC.
    const QDateTime until(QDate(2031, 6, 1), QTime(14, 0), Qt::LocalTime);
    QVERIFY(Location::lock(7, until));
    QCOMPARE(storedUntil(direct, 7), QStringLiteral("2031-06-01 12:00:00"));
    QDateTime read;
    // The end time comes back in UTC. QDateTime compares instants, so 12:00 UTC equals the 14:00
    // local time passed in, and the time spec needs a check of its own.
    QVERIFY(Location::isLocked(7, &read));
    QCOMPARE(read, until);
    QCOMPARE(read.timeSpec(), Qt::UTC);
    QVERIFY(Location::isLocked(7));

    QVERIFY(Location::lock(7, until.addDays(1)));
    QCOMPARE(storedUntil(direct, 7), QStringLiteral("2031-06-02 12:00:00"));
    // Earlier keeps the stored time and is success.
    QVERIFY(Location::lock(7, until));
    QCOMPARE(storedUntil(direct, 7), QStringLiteral("2031-06-02 12:00:00"));
    // Moving the end time updates the existing lock; it does not add a second row for the same
    // location.
    QCOMPARE(direct.count(QStringLiteral("velmorant.locked_locations WHERE media_space_location_id = 7")), 1);

    // Location 1 has no lock, and the time passed in must then be left as it was. Callers should
    // look at the result before they use the time.
    QDateTime untouched(QDate(2001, 1, 1), QTime(0, 0), Qt::UTC);
    QVERIFY(!Location::isLocked(1, &untouched));
    QCOMPARE(untouched, QDateTime(QDate(2001, 1, 1), QTime(0, 0), Qt::UTC));
}

void TestMediaSpaceLocations::lockRefused_data()
{
    QTest::addColumn<int>("id");
    QTest::addColumn<QDateTime>("until");

    QTest::newRow("id 0") << 0 << g2030;
    QTest::newRow("negative id") << -2 << g2030;
    QTest::newRow("id without a row") << 999 << g2030;
    // Location 7 exists, so it is the invalid end time alone that is refused. Removing a lock goes
    // through updateLocation(), where an invalid time does mean "unlocked".
    QTest::newRow("no end time") << 7 << QDateTime();
}

void TestMediaSpaceLocations::lockRefused()
{
    QFETCH(int, id);
    QFETCH(QDateTime, until);
    DirectConnection direct;
    MessageCapture capture;
    QVERIFY(!Location::lock(id, until));
    QVERIFY(!capture.warnings().isEmpty());
    QCOMPARE(direct.count(QStringLiteral("velmorant.locked_locations")), 2);
}

// isLocked() goes by the lock row and not by the clock: location 3 counts as locked although its
// end time of 2020 has passed. A caller that cares about the end must compare the time it gets
// back.
void TestMediaSpaceLocations::lockThatPassedStillHolds()
{
    QDateTime until;
    QVERIFY(Location::isLocked(3, &until));
    QCOMPARE(until, QDateTime(QDate(2020, 1, 1), QTime(0, 0), Qt::UTC));
    QDateTime later;
    QVERIFY(Location::isLocked(2, &later));
    QCOMPARE(later, g2030);
}

void TestMediaSpaceLocations::updateLocation_data()
{
    QTest::addColumn<int>("id");
    QTest::addColumn<QDateTime>("until");
    QTest::addColumn<bool>("dirty");
    QTest::addColumn<QString>("stored");
    QTest::addColumn<int>("statements");

    // The record carries a new end time, but without the dirty mark nothing may be sent or stored.
    // The -1 in the next two rows means that the number of statements is not checked.
    QTest::newRow("not marked") << 7 << g2030 << false << "" << 0;
    QTest::newRow("new lock") << 7 << g2030 << true << "2030-01-01 10:00:00" << -1;
    QTest::newRow("later lock") << 2 << g2030.addSecs(3600) << true << "2030-01-01 11:00:00" << -1;
    // An invalid end time that is marked dirty removes the lock row, with a single statement. The
    // empty text is what storedUntil() gives when there is no row.
    QTest::newRow("unlocked") << 2 << QDateTime() << true << "" << 1;
}

void TestMediaSpaceLocations::updateLocation()
{
    QFETCH(int, id);
    QFETCH(QDateTime, until);
    QFETCH(bool, dirty);
    QFETCH(QString, stored);
    QFETCH(int, statements);

    DirectConnection direct;
    Qorm::LocationData location = lockRecord(id, until, dirty);
    StatementLog log;
    QVERIFY(Location::updateLocation(location));
    // A successful write clears the mark, so that calling again with the same record does not
    // write the lock once more.
    QVERIFY(!location.isDirty(Qorm::LocationLockedUntil));
    if (statements >= 0)
        QCOMPARE(log.statements().size(), statements);
    QCOMPARE(storedUntil(direct, id), stored);
}

void TestMediaSpaceLocations::failedLockWriteIsReported_data()
{
    QTest::addColumn<int>("id");
    QTest::addColumn<QDateTime>("until");
    QTest::addColumn<FailureInjector::Event>("event");
    QTest::addColumn<QString>("stored");

    // Location 7 has no lock, so writing one is an insert. Location 2 has one, so a later end is
    // an update and an invalid end a delete. The stored texts are the fixture's values, which must
    // survive the refused write.
    QTest::newRow("insert refused") << 7 << g2030 << FailureInjector::Event::Insert << "";
    QTest::newRow("update refused") << 2 << g2030.addDays(1) << FailureInjector::Event::Update << "2030-01-01 10:00:00";
    QTest::newRow("delete refused") << 2 << QDateTime() << FailureInjector::Event::Delete << "2030-01-01 10:00:00";
}

void TestMediaSpaceLocations::failedLockWriteIsReported()
{
    QFETCH(int, id);
    QFETCH(QDateTime, until);
    QFETCH(FailureInjector::Event, event);
    QFETCH(QString, stored);

    DirectConnection direct;
    // Makes the chosen kind of write on the lock table fail until the end of the test. It uses
    // direct, so it has to be declared after it and is destroyed first.
    FailureInjector refused(direct, QStringLiteral("velmorant.locked_locations"), event);
    QVERIFY2(refused.isValid(), qPrintable(refused.error()));
    Qorm::LocationData location = lockRecord(id, until, true);
    QVERIFY(!Location::updateLocation(location));
    // Still marked, so that a later write tries again.
    QVERIFY(location.isDirty(Qorm::LocationLockedUntil));
    QCOMPARE(storedUntil(direct, id), stored);
}

void TestMediaSpaceLocations::addArchiveLocation()
{
    DirectConnection direct;
    QVERIFY(Location::addArchiveLocation(1, 11, 1));
    QCOMPARE(direct.count(QStringLiteral("velmorant.archive_file_locations WHERE file_id = 1 AND backup_id = 11 AND "
                                         "media_space_location_id = 1")),
        1);
    QVERIFY(Location::haveArchiveLocation(1));
    QVERIFY(!Location::haveArchiveLocation(2));
    // A row that exists is not added again.
    QVERIFY(Location::addArchiveLocation(3, 10, 5));
    QCOMPARE(direct.count(QStringLiteral("velmorant.archive_file_locations")), 2);
    QVERIFY(Location::isInUse(1));
}

void TestMediaSpaceLocations::addArchiveLocationRefused_data()
{
    QTest::addColumn<int>("file");
    QTest::addColumn<int>("backup");
    QTest::addColumn<int>("location");

    // Each row spoils one of the three ids and leaves the other two valid, so each check is tested
    // alone. Ids below 1 and ids without a row must both be refused.
    QTest::newRow("no file") << -1 << 10 << 1;
    QTest::newRow("no backup") << 1 << -1 << 1;
    QTest::newRow("no location") << 1 << 10 << -1;
    QTest::newRow("file 0") << 0 << 10 << 1;
    QTest::newRow("file without a row") << 77 << 10 << 1;
    QTest::newRow("backup without a row") << 1 << 77 << 1;
    QTest::newRow("location without a row") << 1 << 10 << 77;
}

void TestMediaSpaceLocations::addArchiveLocationRefused()
{
    QFETCH(int, file);
    QFETCH(int, backup);
    QFETCH(int, location);
    DirectConnection direct;
    MessageCapture capture;
    QVERIFY(!Location::addArchiveLocation(file, backup, location));
    QVERIFY(!capture.warnings().isEmpty());
    QCOMPARE(direct.count(QStringLiteral("velmorant.archive_file_locations")), 1);
}

// All three ids are valid here, unlike in the refused cases, so the failure comes from the insert
// itself. It has to reach the caller as false, with a message, and leave the single archive row of
// the fixture.
void TestMediaSpaceLocations::failedArchiveInsertIsReported()
{
    DirectConnection direct;
    FailureInjector refused(direct, QStringLiteral("velmorant.archive_file_locations"));
    QVERIFY2(refused.isValid(), qPrintable(refused.error()));
    MessageCapture capture;
    QVERIFY(!Location::addArchiveLocation(1, 11, 1));
    QVERIFY(capture.contains(QStringLiteral("Failed to insert media space archive file link ")));
    QCOMPARE(direct.count(QStringLiteral("velmorant.archive_file_locations")), 1);
}

void TestMediaSpaceLocations::relinkArchiveLocation_data()
{
    QTest::addColumn<int>("from");
    QTest::addColumn<int>("to");
    QTest::addColumn<bool>("result");
    // Tells whether any statement may be sent, which separates ids refused at once from those that
    // need a look in the database. atTarget is the number of archive rows the target file has
    // afterwards.
    QTest::addColumn<bool>("statements");
    QTest::addColumn<int>("atTarget");

    // Moving a file's rows to itself is refused without a statement, and the one row of file 3
    // stays where it is.
    QTest::newRow("same file") << 3 << 3 << false << false << 1;
    QTest::newRow("from none") << -1 << 2 << false << false << 0;
    QTest::newRow("to file 0") << 3 << 0 << false << false << 0;
    // That file 77 does not exist shows only in the database, so statements are expected although
    // the call fails.
    QTest::newRow("to a file without a row") << 3 << 77 << false << true << 0;
    // File 2 has no archive row. Moving nothing is still success, so true does not prove that a
    // row was moved.
    QTest::newRow("nothing to move") << 2 << 1 << true << true << 0;
    QTest::newRow("moves") << 3 << 1 << true << true << 1;
}

void TestMediaSpaceLocations::relinkArchiveLocation()
{
    QFETCH(int, from);
    QFETCH(int, to);
    QFETCH(bool, result);
    QFETCH(bool, statements);
    QFETCH(int, atTarget);
    DirectConnection direct;
    StatementLog log;
    QCOMPARE(Location::relinkArchiveLocation(from, to), result);
    QCOMPARE(!log.statements().isEmpty(), statements);
    QCOMPARE(direct.count(QStringLiteral("velmorant.archive_file_locations WHERE file_id = ?"), {to}), atTarget);
}

// Needs no display, as it runs with a QCoreApplication. The .moc file must be included here
// because the test class is declared in this .cpp file.
QTEST_GUILESS_MAIN(TestMediaSpaceLocations)
#include "tst_media_space_locations.moc"
