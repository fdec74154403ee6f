// Files at the places of media spaces: adding them (the online link and its token), paths that
// would leave their space, listing a space or one folder of it (a folder's "%" and "_" taken as
// they are), moving files to gone and archive, the locations of a file in each state, making
// locations offline or unavailable (failures reported, nothing half written) and making sure
// the locations of a file being recorded exist.
#include "DatabaseTestSupport.h"
#include "MessageCapture.h"
#include "PinnedTimeZone.h"
#include "TestFixtures.h"

#include "database/core/Connection.h"
#include "database/mediaspaces/MediaSpace.h"

#include <QtTest>

using Database::Connection;
using DatabaseTest::DirectConnection;
using DatabaseTest::FailureInjector;
using DatabaseTest::StatementLog;
using Qorm::LocationData;
using Qorm::MediaSpaceData;

namespace MediaSpace = SQL::MediaSpace;

namespace {

// Tables that init empties before each test. A table that a test writes to must be listed here, or
// its rows stay behind and upset the exact row counts checked elsewhere.
const QStringList gTables = {QStringLiteral("velmorant.media_spaces"),
    QStringLiteral("velmorant.media_space_locations"), QStringLiteral("velmorant.locked_locations"),
    QStringLiteral("velmorant.files_in_media_spaces"), QStringLiteral("velmorant.gone_file_locations"),
    QStringLiteral("velmorant.archive_file_locations"), QStringLiteral("velmorant.files")};

// These must stay equal to the UUID text written into the media_spaces rows below, since tests
// compare them with the UUIDs read back from the database.
const QUuid gOne("{3f2504e0-4f89-11d3-9a0c-0305e82c3301}");
const QUuid gVault("{7d444840-9dc0-11d1-b245-5ffdce74fad2}");

// Space 1 "One", space 2 "Vault" (an archive), space 3 "Old" (removed); files 1 to 6. Places of
// space 1: 1 a/b.mov, 2 a/c.mov, 3 a%/d.mov, 4 a_x/e.mov, 5 a/sub/f.mov, 6 top.mov, 7 "a/g.mov"
// stored without its closing "/" (path "a/g.mov", filename "g.mov"); place 8 v/b.mov in space 2.
// File 1 online at 1 (token {"k":1}) and at 8, file 2 at 2 (no token), file 3 at 3, file 4 at 4,
// file 5 at 5, file 6 at 6 and 7; file 1 gone at 2 and archived at 6; place 1 locked.
const char *const gRows[] = {
    "INSERT INTO velmorant.media_spaces (media_space_id, uuid, media_space_name, media_space_type, "
    "media_space_content_type, archive, removed) VALUES "
    "(1, '{3f2504e0-4f89-11d3-9a0c-0305e82c3301}', 'One', 'velmorant', 'managed', 0, NULL), "
    "(2, '{7d444840-9dc0-11d1-b245-5ffdce74fad2}', 'Vault', 'velmorant', 'managed', 1, NULL), "
    "(3, '{aaaaaaaa-9dc0-11d1-b245-5ffdce74fad2}', 'Old', 'velmorant', 'managed', 0, '2020-01-01 00:00:00')",
    "INSERT INTO velmorant.files (file_id, hash) VALUES (1, 'h1'), (2, 'h2'), (3, 'h3'), (4, 'h4'), (5, 'h5'), "
    "(6, 'h6')",
    "INSERT INTO velmorant.media_space_locations (media_space_location_id, media_space_id, username, path, filename) "
    "VALUES (1, 1, '', 'a/', 'b.mov'), (2, 1, '', 'a/', 'c.mov'), (3, 1, '', 'a%/', 'd.mov'), "
    "(4, 1, '', 'a_x/', 'e.mov'), (5, 1, '', 'a/sub/', 'f.mov'), (6, 1, '', '', 'top.mov'), "
    "(7, 1, '', 'a/g.mov', 'g.mov'), (8, 2, 'anna', 'v/', 'b.mov')",
    "INSERT INTO velmorant.files_in_media_spaces (file_id, media_space_location_id, token) VALUES "
    "(1, 1, '{\"k\":1}'), (2, 2, NULL), (3, 3, NULL), (4, 4, NULL), (5, 5, NULL), (6, 6, NULL), (6, 7, NULL), "
    "(1, 8, NULL)",
    "INSERT INTO velmorant.gone_file_locations (file_id, media_space_location_id, action) VALUES (1, 2, 'keep')",
    "INSERT INTO velmorant.archive_file_locations (file_id, backup_id, media_space_location_id) VALUES (1, 10, 6)",
    "INSERT INTO velmorant.locked_locations (media_space_location_id, until) VALUES (1, '2030-01-01 10:00:00')",
};

MediaSpaceData spaceOne()
{
    // The record comes from the database by id, so the rows from init must be in place. Tests that
    // count statements fetch it before they start the log.
    return MediaSpace::getMediaSpaceWithoutSite(1);
}

// Sorted, so a comparison doesn't depend on the order in which the rows come back. Expected lists
// must be in the same character order: "%" comes before "/" and "/" before "_", hence a%/, a/,
// a_x/. Duplicates are kept and would show.
QStringList paths(const QList<LocationData> &locations)
{
    QStringList result;
    for (const LocationData &location : locations)
        result << location.userFullPath();
    result.sort();
    return result;
}

// A location known by its two ids alone, with no space name, UUID, user or path. Tests that pass
// it on therefore show that the called function finds its rows by file id and location id.
LocationData at(int fileId, int locationId)
{
    return LocationData(fileId, locationId, QString(), QUuid(), QString(), QString(), false, QDateTime(), QVariant());
}

// Counts the rows that tie a file to a location in one of the state tables. A count rather than a
// yes or no, so a doubled row shows as 2. The table name is put into the text because SQL can't
// bind an identifier; the ids are bound.
int links(DirectConnection &direct, const char *table, int fileId, int locationId)
{
    return direct.count(
        QStringLiteral("velmorant.%1 WHERE file_id = ? AND media_space_location_id = ?").arg(QLatin1String(table)),
        {fileId, locationId});
}

} // namespace

// Qt Test runs the private slots in the order of declaration. A slot whose name ends in _data
// isn't a test itself but fills the rows for the slot it is named after. Tests may change the
// database freely, as init puts the starting rows back before the next one.
class TestMediaSpaceFiles : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanupTestCase();

    void tokenColumnType();
    void addNewFile();
    void addSameFileKeepsToken();
    void addOtherFileRepointsLink();
    void addWithLeadingSlashWarns();
    void addRefused_data();
    void addRefused();
    void addFailureShows();
    void relativeDirectoryPath_data();
    void relativeDirectoryPath();
    void removeFile();
    void markGone();
    void markGoneKeepsExistingGoneRow();
    void markGoneFailureLeavesOnlineLink();
    void markArchived_data();
    void markArchived();
    void listSpace();
    void listFolder_data();
    void listFolder();

    void fileLocations();
    void locationsByName();
    void makeOffline();
    void makeOfflineListReportsFailure();
    void makeContentsOffline();
    void unavailable();
    void unavailableStopsAtFailure();
    void ensureLocations();
    void ensureLocationsRefused_data();
    void ensureLocationsRefused();

private:
    // Declared first, so the zone is set before the other members are built. In POSIX notation
    // ZUR-2 is two hours ahead of UTC: a stored lock time of 10:00 wrongly read as local time
    // would become 08:00 UTC, and fileLocations would fail.
    PinnedTimeZone m_zone {"ZUR-2"};
    DatabaseTest::Environment m_environment;
    TestFixtures::ServerInfo m_server;
};

// The order matters: the environment and the server must be there before the shared connection is
// pointed at the server and opened. If a check fails here, Qt Test runs none of the tests.
void TestMediaSpaceFiles::initTestCase()
{
    QVERIFY(m_environment.isValid());
    m_server = TestFixtures::mariadb();
    QVERIFY2(m_server.valid, qPrintable(m_server.reason));
    QVERIFY(DatabaseTest::useFixtureServer());
    QVERIFY(Connection::instance()->openIfNecessary());
}

// Runs before each test and also before each data row of a test. It leaves 8 locations, 8 online
// links, 1 gone row and 1 archive row, the numbers that later counts start from. It writes through
// its own direct connection, apart from the code under test.
void TestMediaSpaceFiles::init()
{
    DirectConnection direct;
    QVERIFY2(direct.empty(gTables), qPrintable(direct.lastError()));
    for (const char *statement : gRows)
        QVERIFY2(direct.exec(QLatin1String(statement)), qPrintable(direct.lastError()));
}

void TestMediaSpaceFiles::cleanupTestCase()
{
    // The shared instance may not exist if initTestCase stopped before opening it.
    if (Connection::haveInstance())
        Connection::remove();
}

// Other tests compare the stored token character by character, so the column has to keep plain
// text. DATA_TYPE has no length in it, so a varchar of any size passes; a JSON column in MariaDB
// reports longtext and would fail.
void TestMediaSpaceFiles::tokenColumnType()
{
    DirectConnection direct;
    const QString type = direct
                             .value(QStringLiteral("SELECT DATA_TYPE FROM information_schema.columns WHERE "
                                                   "TABLE_SCHEMA = 'velmorant' AND TABLE_NAME = "
                                                   "'files_in_media_spaces' AND COLUMN_NAME = 'token'"))
                             .toString();
    QVERIFY2(QStringList({"varchar", "text"}).contains(type), qPrintable(type));
}

void TestMediaSpaceFiles::addNewFile()
{
    DirectConnection direct;
    const QVariantMap token {{"t", "x"}};
    const LocationData location
        = MediaSpace::addFileToMediaSpace(spaceOne(), 2, QStringLiteral("bob"), QStringLiteral("new/clip.mov"), token);
    QVERIFY(location.isValid());
    QCOMPARE(location.mediaSpaceName(), QStringLiteral("One"));
    QCOMPARE(location.mediaSpaceUUID(), gOne);
    // The returned record carries the token as the map that was passed in, while the row holds it
    // as compact JSON text, checked next.
    QCOMPARE(location.token(), QVariant(token));
    QCOMPARE(direct
                 .value(QStringLiteral("SELECT token FROM velmorant.files_in_media_spaces WHERE "
                                       "media_space_location_id = ?"),
                     {location.mediaSpaceLocationID()})
                 .toString(),
        QStringLiteral("{\"t\":\"x\"}"));
    // "new/clip.mov" is split after its last slash: the path keeps the closing "/" and the
    // filename has none. CONCAT gives NULL if one of its parts is NULL, so this also shows that
    // all three columns are filled.
    QCOMPARE(direct
                 .value(QStringLiteral("SELECT CONCAT(username, '|', path, '|', filename) FROM "
                                       "velmorant.media_space_locations WHERE media_space_location_id = ?"),
                     {location.mediaSpaceLocationID()})
                 .toString(),
        QStringLiteral("bob|new/|clip.mov"));

    // A null token stores NULL, and a listing gives an invalid one back.
    const LocationData plain = MediaSpace::addFileToMediaSpace(spaceOne(), 3, QString(), QStringLiteral("n.mov"));
    QVERIFY(direct
                .value(QStringLiteral("SELECT token FROM velmorant.files_in_media_spaces WHERE "
                                      "media_space_location_id = ?"),
                    {plain.mediaSpaceLocationID()})
                .isNull());
    // The second argument narrows the listing to one filename. Reading the row back this way shows
    // that NULL turns into an invalid QVariant and not into an empty string or map.
    const QList<LocationData> listed = MediaSpace::filesInMediaSpace(spaceOne(), QStringLiteral("n.mov"));
    QCOMPARE(listed.size(), 1);
    QVERIFY(!listed.first().token().isValid());
}

// File 1 is already online at a/b.mov with {"k":1}. Adding it there again with {"k":2} succeeds
// and returns the new token, but the row keeps the old one. A caller can't take the returned token
// for the stored one in this case.
void TestMediaSpaceFiles::addSameFileKeepsToken()
{
    DirectConnection direct;
    StatementLog log;
    const LocationData location
        = MediaSpace::addFileToMediaSpace(spaceOne(), 1, QString(), QStringLiteral("a/b.mov"), QVariantMap {{"k", 2}});
    QCOMPARE(location.mediaSpaceLocationID(), 1);
    QCOMPARE(location.token(), QVariant(QVariantMap {{"k", 2}}));
    // The log also covers the reading of the space itself, so the check is on the kind of
    // statement and not on their number.
    for (const QString &statement : log.statements())
        QVERIFY2(statement.contains(QLatin1String("SELECT")), qPrintable(statement));
    QCOMPARE(direct
                 .value(QStringLiteral("SELECT token FROM velmorant.files_in_media_spaces WHERE "
                                       "media_space_location_id = 1"))
                 .toString(),
        QStringLiteral("{\"k\":1}"));
}

// A place holds one file online. Adding file 4 where file 1 is reuses location 1 and moves the
// link over, and here, unlike with the same file, the new token replaces the stored one.
void TestMediaSpaceFiles::addOtherFileRepointsLink()
{
    DirectConnection direct;
    const LocationData location
        = MediaSpace::addFileToMediaSpace(spaceOne(), 4, QString(), QStringLiteral("a/b.mov"), QStringLiteral("z"));
    QCOMPARE(location.mediaSpaceLocationID(), 1);
    QCOMPARE(links(direct, "files_in_media_spaces", 4, 1), 1);
    QCOMPARE(links(direct, "files_in_media_spaces", 1, 1), 0);
    // A plain string is stored as a JSON value too, so its quotes are part of the column text:
    // three characters for z.
    QCOMPARE(direct
                 .value(QStringLiteral("SELECT token FROM velmorant.files_in_media_spaces WHERE "
                                       "media_space_location_id = 1"))
                 .toString(),
        QStringLiteral("\"z\""));
}

// A leading slash is accepted with a warning and the file is still added, in contrast to the paths
// in addRefused_data, which add nothing.
void TestMediaSpaceFiles::addWithLeadingSlashWarns()
{
    MessageCapture messages;
    const LocationData location = MediaSpace::addFileToMediaSpace(spaceOne(), 2, QString(), QStringLiteral("/abs.mov"));
    QVERIFY(location.isValid());
    QCOMPARE(messages.count(
                 QtWarningMsg, "addFileToMediaSpace: file path doesn't look like a relative file path in the space"),
        1);
}

void TestMediaSpaceFiles::addRefused_data()
{
    QTest::addColumn<int>("space");
    QTest::addColumn<int>("file");
    QTest::addColumn<QString>("path");

    QTest::newRow("parent segment") << 1 << 2 << "../escape.mov";
    // The first ".." only undoes "a"; the second one climbs above the root of the space.
    QTest::newRow("inner parent segment") << 1 << 2 << "a/../../etc/passwd";
    // The path is a\..\x.mov. With backslashes taken as separators it would end at x.mov inside
    // the space, yet it must be refused: a parent segment is enough, whether or not the path
    // finally leaves the space.
    QTest::newRow("backslash parent") << 1 << 2 << "a\\..\\x.mov";
    // Nothing follows the last slash, so there is no filename to store.
    QTest::newRow("folder only") << 1 << 2 << "a/";
    QTest::newRow("file 0") << 1 << 0 << "a/new.mov";
    // The id is in the valid range but isn't among files 1 to 6, so a range check alone would let
    // it through.
    QTest::newRow("file with no row") << 1 << 99 << "a/new.mov";
    QTest::newRow("space 0") << 0 << 2 << "a/new.mov";
    QTest::newRow("space with no row") << 42 << 2 << "a/new.mov";
}

void TestMediaSpaceFiles::addRefused()
{
    QFETCH(int, space);
    QFETCH(int, file);
    QFETCH(QString, path);
    MediaSpaceData record = spaceOne();
    // Only the id changes; name and UUID still belong to space 1. The refusal must therefore come
    // from the id and can't be avoided by falling back on the other two.
    record.setMediaSpaceID(space);
    DirectConnection direct;
    MessageCapture messages;
    QVERIFY(!MediaSpace::addFileToMediaSpace(record, file, QString(), path).isValid());
    QVERIFY(!messages.warnings().isEmpty());
    // Both tables keep their 8 starting rows. A new location row left behind without a link, for
    // instance for file 99, would make the first count 9.
    QCOMPARE(direct.count(QStringLiteral("velmorant.media_space_locations")), 8);
    QCOMPARE(direct.count(QStringLiteral("velmorant.files_in_media_spaces")), 8);
}

void TestMediaSpaceFiles::addFailureShows()
{
    DirectConnection direct;
    // Declared after the connection it uses, so it is destroyed before that connection. Its
    // validity is checked at once, because without a working refusal the test would say nothing
    // about failure.
    FailureInjector refuse(direct, QStringLiteral("velmorant.files_in_media_spaces"));
    QVERIFY2(refuse.isValid(), qPrintable(refuse.error()));
    QList<LocationData> wanted {
        LocationData(2, -1, QStringLiteral("One"), gOne, QString(), QStringLiteral("x/y.mov"), false, {}, {})};
    QVERIFY(!MediaSpace::ensureMediaSpaceLocationsExist(wanted));
    // The id in the caller's list stays at -1, so a failed entry can't be mistaken for a location
    // that was recorded.
    QCOMPARE(wanted.first().mediaSpaceLocationID(), -1);
}

void TestMediaSpaceFiles::relativeDirectoryPath_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("folder");
    QTest::newRow("nested") << "clips/day1/a.mov"
                            << "clips/day1/";
    QTest::newRow("top") << "a.mov"
                         << "";
    // A path that is already a folder comes back unchanged instead of losing its last segment.
    QTest::newRow("folder") << "clips/"
                            << "clips/";
}

void TestMediaSpaceFiles::relativeDirectoryPath()
{
    QFETCH(QString, path);
    QFETCH(QString, folder);
    const QString result = MediaSpace::relativeDirectoryPath(path);
    QCOMPARE(result, folder);
    // QCOMPARE treats a null and an empty QString as equal, so it can't tell them apart for a file
    // at the top. The difference matters in SQL, where a null string is bound as NULL and equals
    // no stored path.
    QVERIFY(!result.isNull());
}

// Removing deletes the online link and nothing else: the location row stays for reuse, and the
// gone table keeps its single starting row. Marking as gone, by contrast, leaves a record. An
// empty space record is refused.
void TestMediaSpaceFiles::removeFile()
{
    DirectConnection direct;
    QVERIFY(MediaSpace::removeFileFromMediaSpace(spaceOne(), QString(), QStringLiteral("a/b.mov")));
    QCOMPARE(links(direct, "files_in_media_spaces", 1, 1), 0);
    QCOMPARE(direct.count(QStringLiteral("velmorant.media_space_locations WHERE media_space_location_id = 1")), 1);
    QCOMPARE(direct.count(QStringLiteral("velmorant.gone_file_locations")), 1);
    QVERIFY(!MediaSpace::removeFileFromMediaSpace(MediaSpaceData(), QString(), QStringLiteral("a/c.mov")));
}

void TestMediaSpaceFiles::markGone()
{
    DirectConnection direct;
    QVERIFY(MediaSpace::markFileInMediaSpaceAsGone(1, QString(), QStringLiteral("a/b.mov")));
    QCOMPARE(links(direct, "files_in_media_spaces", 1, 1), 0);
    QCOMPARE(links(direct, "gone_file_locations", 1, 1), 1);
    QCOMPARE(direct
                 .value(QStringLiteral("SELECT action FROM velmorant.gone_file_locations WHERE "
                                       "media_space_location_id = 1"))
                 .toString(),
        QStringLiteral("keep"));
    // After the first call nothing is online at this path any more, so the same call again returns
    // false with a warning and isn't a silent success.
    MessageCapture messages;
    QVERIFY(!MediaSpace::markFileInMediaSpaceAsGone(1, QString(), QStringLiteral("a/b.mov")));
    QVERIFY(messages.warnings().contains(QStringLiteral("Failed to get media space location")));
    // Space id 0 is refused before the database is asked, which the empty log shows.
    StatementLog log;
    QVERIFY(!MediaSpace::markFileInMediaSpaceAsGone(0, QString(), QStringLiteral("a/c.mov")));
    QCOMPARE(log.statements(), QStringList());
}

// File 3 is online at location 3 and already has a gone row for it. The move must accept that row,
// neither failing on it nor adding a second, and still take the link offline.
void TestMediaSpaceFiles::markGoneKeepsExistingGoneRow()
{
    DirectConnection direct;
    QVERIFY(direct.exec(QStringLiteral("INSERT INTO velmorant.gone_file_locations (file_id, media_space_location_id, "
                                       "action) VALUES (3, 3, 'keep')")));
    QVERIFY(MediaSpace::markFileInMediaSpaceAsGone(1, QString(), QStringLiteral("a%/d.mov")));
    QCOMPARE(links(direct, "gone_file_locations", 3, 3), 1);
    QCOMPARE(links(direct, "files_in_media_spaces", 3, 3), 0);
}

// Moving to gone takes an insert and a delete. When the insert is refused, the delete must not
// take effect either, or the file would be recorded in neither table and its place would be lost.
void TestMediaSpaceFiles::markGoneFailureLeavesOnlineLink()
{
    DirectConnection direct;
    FailureInjector refuse(direct, QStringLiteral("velmorant.gone_file_locations"));
    QVERIFY2(refuse.isValid(), qPrintable(refuse.error()));
    QVERIFY(!MediaSpace::markFileInMediaSpaceAsGone(1, QString(), QStringLiteral("a/b.mov")));
    QCOMPARE(links(direct, "files_in_media_spaces", 1, 1), 1);
    QCOMPARE(links(direct, "gone_file_locations", 1, 1), 0);
}

void TestMediaSpaceFiles::markArchived_data()
{
    QTest::addColumn<int>("location");
    QTest::addColumn<int>("file");
    QTest::addColumn<int>("backup");
    QTest::addColumn<bool>("result");
    QTest::newRow("valid") << 1 << 1 << 11 << true;
    QTest::newRow("location 0") << 0 << 1 << 11 << false;
    QTest::newRow("file 0") << 1 << 0 << 11 << false;
    QTest::newRow("backup -1") << 1 << 1 << -1 << false;
}

// The table starts with one row, for backup 10, so a valid call makes it 2 and a refused one
// leaves 1. Each refused row must also give exactly one warning.
void TestMediaSpaceFiles::markArchived()
{
    QFETCH(int, location);
    QFETCH(int, file);
    QFETCH(int, backup);
    QFETCH(bool, result);
    DirectConnection direct;
    MessageCapture messages;
    QCOMPARE(MediaSpace::markFileLocationAsArchived(location, file, backup), result);
    QCOMPARE(direct.count(QStringLiteral("velmorant.archive_file_locations")), result ? 2 : 1);
    QCOMPARE(messages.count(QtWarningMsg, "markFileLocationAsArchived: invalid ids:"), result ? 0 : 1);
    // The online link stays.
    QCOMPARE(links(direct, "files_in_media_spaces", 1, 1), 1);
}

void TestMediaSpaceFiles::listSpace()
{
    MessageCapture messages;
    const QList<LocationData> all = MediaSpace::filesInMediaSpace(spaceOne());
    QCOMPARE(
        paths(all), QStringList({"a%/d.mov", "a/b.mov", "a/c.mov", "a/g.mov", "a/sub/f.mov", "a_x/e.mov", "top.mov"}));
    // One warning for one malformed row, location 7. Its path already ends in the filename, so it
    // has to be listed as a/g.mov and not as a/g.movg.mov.
    QCOMPARE(messages.count(QtWarningMsg, "MediaSpace::filesInMediaSpace() - directory contained filename!"), 1);
    for (const LocationData &location : all) {
        QVERIFY(!location.isArchiveLocation());
        QCOMPARE(location.mediaSpaceUUID(), gOne);
        if (location.mediaSpaceLocationID() == 1)
            QCOMPARE(location.token(), QVariant(QVariantMap {{"k", 1}}));
    }
    // Space 2 has a b.mov as well, at v/b.mov. A size of 1 shows that the filename filter is
    // applied together with the space and doesn't replace it.
    const QList<LocationData> named = MediaSpace::filesInMediaSpace(spaceOne(), QStringLiteral("b.mov"));
    QCOMPARE(named.size(), 1);
    QCOMPARE(named.first().fileID(), 1);
    // Every record of an archive space is an archive location.
    const QList<LocationData> vault = MediaSpace::filesInMediaSpace(MediaSpace::getMediaSpaceWithoutSite(2));
    QCOMPARE(vault.size(), 1);
    QVERIFY(vault.first().isArchiveLocation());
    QCOMPARE(vault.first().userName(), QStringLiteral("anna"));
}

void TestMediaSpaceFiles::listFolder_data()
{
    QTest::addColumn<QString>("folder");
    QTest::addColumn<bool>("recursive");
    QTest::addColumn<QStringList>("found");

    // Without recursion the stored path must equal "a/". Location 7 is stored with the path
    // "a/g.mov", so it is left out here and turns up in the recursive row below, where paths need
    // only begin with "a/".
    QTest::newRow("folder") << "a/" << false << QStringList {"a/b.mov", "a/c.mov"};
    QTest::newRow("folder and below") << "a/" << true << QStringList {"a/b.mov", "a/c.mov", "a/g.mov", "a/sub/f.mov"};
    // If "%" worked as a wildcard, the pattern a%/% would also take in the files under a/, a/sub/
    // and a_x/.
    QTest::newRow("percent is a character") << "a%/" << true << QStringList {"a%/d.mov"};
    QTest::newRow("underscore is a character") << "a_x/" << true << QStringList {"a_x/e.mov"};
    // As a wildcard, "_" would stand for the "%" in "a%/" and wrongly return a%/d.mov.
    QTest::newRow("underscore matches no other") << "a_/" << true << QStringList();
    QTest::newRow("percent alone") << "%" << true << QStringList();
    // The empty folder is the top of the space. Not recursive, it matches the empty path alone;
    // recursive, it is a prefix of all seven places of space 1, still without the file in space 2.
    QTest::newRow("top") << "" << false << QStringList {"top.mov"};
    QTest::newRow("everything") << "" << true
                                << QStringList({"a%/d.mov", "a/b.mov", "a/c.mov", "a/g.mov", "a/sub/f.mov", "a_x/e.mov",
                                       "top.mov"});
    QTest::newRow("no such folder") << "zz/" << true << QStringList();
}

void TestMediaSpaceFiles::listFolder()
{
    QFETCH(QString, folder);
    QFETCH(bool, recursive);
    QFETCH(QStringList, found);
    QCOMPARE(paths(MediaSpace::filesInMediaSpaceFolder(spaceOne(), folder, recursive)), found);
}

void TestMediaSpaceFiles::fileLocations()
{
    const QList<LocationData> online = MediaSpace::onlineFileLocations(1);
    QCOMPARE(paths(online), QStringList({"a/b.mov", "v/b.mov"}));
    // The order of the two locations isn't fixed, so each is told apart by its id.
    for (const LocationData &location : online) {
        QCOMPARE(location.fileID(), 1);
        if (location.mediaSpaceLocationID() == 1) {
            QCOMPARE(location.mediaSpaceName(), QStringLiteral("One"));
            QVERIFY(!location.isArchiveLocation());
            // The stored 2030-01-01 10:00:00 has to be taken as UTC even though the process runs
            // in another zone.
            QCOMPARE(location.lockedUntil(), QDateTime(QDate(2030, 1, 1), QTime(10, 0), Qt::UTC));
            QCOMPARE(location.token(), QVariant(QVariantMap {{"k", 1}}));
        } else {
            QCOMPARE(location.mediaSpaceUUID(), gVault);
            QVERIFY(location.isArchiveLocation());
            // Location 8 has no row in locked_locations. It must still be listed, as not locked,
            // so the lock can't be a condition for finding a location.
            QVERIFY(!location.isLocked());
            QVERIFY(!location.token().isValid());
        }
    }
    const QList<LocationData> gone = MediaSpace::goneFileLocations(1);
    QCOMPARE(paths(gone), QStringList {"a/c.mov"});
    QVERIFY(!gone.first().token().isValid());
    QCOMPARE(paths(MediaSpace::archiveFileLocations(1)), QStringList {"top.mov"});

    // A link whose space row is missing: an empty name and a null UUID, with the warning.
    DirectConnection direct;
    // The link at location 8 stays while its space goes. Both locations must still come back; a
    // join that demands a space row would return one.
    QVERIFY(direct.exec(QStringLiteral("DELETE FROM velmorant.media_spaces WHERE media_space_id = 2")));
    MessageCapture messages;
    const QList<LocationData> orphan = MediaSpace::onlineFileLocations(1);
    QCOMPARE(orphan.size(), 2);
    QCOMPARE(messages.count(QtWarningMsg, "MediaSpaceSQL::fileLocationsHelper - invalid column count"), 1);

    StatementLog log;
    QCOMPARE(MediaSpace::onlineFileLocations(0), QList<LocationData>());
    // A table name can't be bound as a value, so the helper has to turn down a name it doesn't
    // know before building a statement. The empty log covers this call and the one with file id 0.
    QCOMPARE(MediaSpace::fileLocationsHelper(1, QStringLiteral("files; DROP TABLE x")), QList<LocationData>());
    QCOMPARE(log.statements(), QStringList());
}

// A lookup by filename goes across spaces: b.mov is at locations 1 and 8, both holding file 1.
void TestMediaSpaceFiles::locationsByName()
{
    const QList<LocationData> online = MediaSpace::onlineFileLocations(QStringLiteral("b.mov"));
    QCOMPARE(online.size(), 2);
    for (const LocationData &location : online)
        QCOMPARE(location.fileID(), 1);
    QCOMPARE(MediaSpace::goneFileLocations(QStringLiteral("c.mov")).size(), 1);
    // Pasted into the statement, this text would make the condition true for all rows. Bound as a
    // value it is just a filename that no location has.
    QCOMPARE(MediaSpace::onlineFileLocations(QStringLiteral("b.mov' OR '1'='1")).size(), 0);
}

void TestMediaSpaceFiles::makeOffline()
{
    DirectConnection direct;
    QVERIFY(MediaSpace::makeOffline(at(1, 1)));
    QCOMPARE(links(direct, "files_in_media_spaces", 1, 1), 0);
    QCOMPARE(links(direct, "gone_file_locations", 1, 1), 1);
    // Already gone: no second row.
    QVERIFY(MediaSpace::makeOffline(at(1, 2)));
    QCOMPARE(links(direct, "gone_file_locations", 1, 2), 1);
    // Never online: still recorded as gone.
    QVERIFY(MediaSpace::makeOffline(at(5, 1)));
    QCOMPARE(links(direct, "gone_file_locations", 5, 1), 1);
    QVERIFY(!MediaSpace::makeOffline(at(0, 1)));
}

void TestMediaSpaceFiles::makeOfflineListReportsFailure()
{
    DirectConnection direct;
    // Refuses the insert for file 3 alone. It stands in the middle of the list, so the test can
    // see whether the entries after a failure are still handled: file 4 must go offline although
    // the call as a whole returns false.
    FailureInjector refuse(direct, QStringLiteral("velmorant.gone_file_locations"), FailureInjector::Event::Insert,
        QStringLiteral("file_id"), 3);
    QVERIFY2(refuse.isValid(), qPrintable(refuse.error()));
    QVERIFY(!MediaSpace::makeOffline(QList<LocationData> {at(2, 2), at(3, 3), at(4, 4)}));
    // The others went; the one that failed is still online, not half moved.
    QCOMPARE(links(direct, "files_in_media_spaces", 2, 2), 0);
    QCOMPARE(links(direct, "gone_file_locations", 4, 4), 1);
    QCOMPARE(links(direct, "files_in_media_spaces", 4, 4), 0);
    QCOMPARE(links(direct, "files_in_media_spaces", 3, 3), 1);
    QCOMPARE(links(direct, "gone_file_locations", 3, 3), 0);
}

void TestMediaSpaceFiles::makeContentsOffline()
{
    DirectConnection direct;
    QVERIFY(MediaSpace::makeContentsOffline(spaceOne()));
    // Seven of the 8 links belong to space 1; the one left is file 1 at location 8 in space 2.
    QCOMPARE(direct.count(QStringLiteral("velmorant.files_in_media_spaces")), 1);
    // The gone row from the start plus the seven moved: 1 + 7 = 8. None of the moved pairs equals
    // the existing one, file 1 at location 2, so no row is merged.
    QCOMPARE(direct.count(QStringLiteral("velmorant.gone_file_locations WHERE action = 'keep'")), 8);
    // Nothing online: true, and no transaction.
    const MediaSpaceData space = spaceOne();
    StatementLog log;
    QVERIFY(MediaSpace::makeContentsOffline(space));
    // The single statement is the search for online files, which finds none. The space was fetched
    // before the log began, so its own reading isn't counted.
    QCOMPARE(log.statements().size(), 1);
}

void TestMediaSpaceFiles::unavailable()
{
    DirectConnection direct;
    // This location is in the gone table and not online for file 1, so making it unavailable has
    // to clear more than the online links.
    QVERIFY(MediaSpace::makeLocationUnavailable(at(1, 2)));
    QCOMPARE(links(direct, "gone_file_locations", 1, 2), 0);
    QVERIFY(MediaSpace::makeFileUnavailable(1));
    QCOMPARE(direct.count(QStringLiteral("velmorant.files_in_media_spaces WHERE file_id = 1")), 0);
    QCOMPARE(direct.count(QStringLiteral("velmorant.archive_file_locations WHERE file_id = 1")), 0);
    // Making a file unavailable drops its links in the state tables, but the places themselves
    // stay, all 8 of them.
    QCOMPARE(direct.count(QStringLiteral("velmorant.media_space_locations")), 8);
    QVERIFY(MediaSpace::deleteOnlineLocation(at(2, 2)));
    QCOMPARE(links(direct, "files_in_media_spaces", 2, 2), 0);
    QVERIFY(!MediaSpace::makeFileUnavailable(0));
}

void TestMediaSpaceFiles::unavailableStopsAtFailure()
{
    // The extra row gives file 1 a gone and an archive record at location 6, next to its online
    // links. With deletes of online links refused, both records must survive, which shows that
    // makeFileUnavailable doesn't leave the file with only some of its states removed.
    DirectConnection direct;
    QVERIFY(direct.exec(QStringLiteral("INSERT INTO velmorant.gone_file_locations (file_id, media_space_location_id, "
                                       "action) VALUES (1, 6, 'keep')")));
    FailureInjector refuse(direct, QStringLiteral("velmorant.files_in_media_spaces"), FailureInjector::Event::Delete);
    QVERIFY2(refuse.isValid(), qPrintable(refuse.error()));
    QVERIFY(!MediaSpace::makeLocationUnavailable(at(6, 6)));
    QCOMPARE(links(direct, "files_in_media_spaces", 6, 6), 1);
    QVERIFY(!MediaSpace::makeFileUnavailable(1));
    QCOMPARE(links(direct, "gone_file_locations", 1, 6), 1);
    QCOMPARE(links(direct, "archive_file_locations", 1, 6), 1);
}

void TestMediaSpaceFiles::ensureLocations()
{
    // A named list is needed even when empty, because the function writes ids, names and UUIDs
    // back into the list it is given.
    QList<LocationData> none;
    QVERIFY(MediaSpace::ensureMediaSpaceLocationsExist(none));
    // The first entry names its space and has a null UUID, the second has the UUID of an archive
    // and no name. Each must be resolved from what it has, and the missing half filled in.
    QList<LocationData> wanted {LocationData(2, -1, QStringLiteral("One"), QUuid(), QStringLiteral("eve"),
                                    QStringLiteral("n/x.mov"), false, {}, QVariantMap {{"a", 1}}),
        LocationData(3, -1, QString(), gVault, QString(), QStringLiteral("v/y.mov"), true, {}, {})};
    QVERIFY(MediaSpace::ensureMediaSpaceLocationsExist(wanted));
    // Ids 1 to 8 are taken by the starting rows, so a larger id means a new location was created
    // and not an existing one reused.
    QVERIFY(wanted.at(0).mediaSpaceLocationID() > 8);
    QCOMPARE(wanted.at(0).mediaSpaceUUID(), gOne);
    QCOMPARE(wanted.at(1).mediaSpaceName(), QStringLiteral("Vault"));
    DirectConnection direct;
    QCOMPARE(links(direct, "files_in_media_spaces", 2, wanted.at(0).mediaSpaceLocationID()), 1);
    QCOMPARE(links(direct, "files_in_media_spaces", 3, wanted.at(1).mediaSpaceLocationID()), 1);
}

void TestMediaSpaceFiles::ensureLocationsRefused_data()
{
    QTest::addColumn<int>("file");
    QTest::addColumn<QString>("space");
    QTest::addColumn<QUuid>("uuid");
    QTest::addColumn<bool>("archive");
    QTest::addColumn<QString>("warning");

    const QString noSpace = QStringLiteral("ensureMediaSpaceLocationsExist: media space does not exist");
    // The name Vault exists, but the random UUID matches no space. For an archive location the
    // name isn't accepted as a substitute for the UUID.
    QTest::newRow("archive not found by name") << 2 << "Vault" << QUuid::createUuid() << true << noSpace;
    // Space 3 still has its row, but its removed date is set, so the name must not lead to it.
    QTest::newRow("removed space by name") << 2 << "Old" << QUuid() << false << noSpace;
    // The space is fine here, so the refusal comes from the file id and has its own warning.
    QTest::newRow("file 0") << 0 << "One" << QUuid() << false << "ensureMediaSpaceLocationsExist: invalid file id";
}

void TestMediaSpaceFiles::ensureLocationsRefused()
{
    QFETCH(int, file);
    QFETCH(QString, space);
    QFETCH(QUuid, uuid);
    QFETCH(bool, archive);
    QFETCH(QString, warning);
    QList<LocationData> wanted {
        LocationData(file, -1, space, uuid, QString(), QStringLiteral("q/z.mov"), archive, {}, {})};
    DirectConnection direct;
    MessageCapture messages;
    QVERIFY(!MediaSpace::ensureMediaSpaceLocationsExist(wanted));
    QCOMPARE(messages.count(QtWarningMsg, warning), 1);
    // Still 8: the refusal must leave no location row behind, also for file 0, whose space could
    // have been resolved.
    QCOMPARE(direct.count(QStringLiteral("velmorant.media_space_locations")), 8);
}

// Makes a main with a QCoreApplication, so the test needs no display. The moc file is included
// afterwards because the Q_OBJECT class is defined in this source file and not in a header.
QTEST_GUILESS_MAIN(TestMediaSpaceFiles)
#include "tst_media_space_files.moc"
