// The media-space table: its columns, the single-column getters and setters of its maps (which
// look up without adding rows), inserting and updating whole records (marks kept for what was
// not written, failures reported), the create-or-update of a space known by UUID, deleting, and
// that no password of a space's credentials reaches the log when a write fails.
#include "DatabaseTestSupport.h"
#include "MessageCapture.h"
#include "PinnedTimeZone.h"
#include "TestFixtures.h"

#include "database/core/Connection.h"
#include "database/core/DatabaseUtil.h"
#include "database/maps/KeyValueMap.h"
#include "database/mediaspaces/MediaSpace.h"

#include <QtTest>

using Database::Connection;
using DatabaseTest::DirectConnection;
using DatabaseTest::FailureInjector;
using DatabaseTest::StatementLog;
using Qorm::MediaSpaceData;

namespace MediaSpace = SQL::MediaSpace;

namespace {

// init() empties these before it inserts gRows, so the fixed ids there (spaces 1 to 4, site 5) are
// free again for the next test.
const QStringList gTables = {QStringLiteral("velmorant.media_spaces"), QStringLiteral("velmorant.sites")};

// Has to stay the same UUID as in the first media_spaces row of gRows.
const QUuid gKnown("{3f2504e0-4f89-11d3-9a0c-0305e82c3301}");
// No row of gRows holds this UUID; it is the one handed to space 2 for adoption.
const QUuid gNoUuidSpace("{11111111-2222-3333-4444-555555555555}");
// The same instant as the text '2024-05-06 07:08:09' in gRows, which means that stored times are
// taken as UTC.
const QDateTime gCreated(QDate(2024, 5, 6), QTime(7, 8, 9), Qt::UTC);

// Space 1 (the known UUID, managed, created gCreated), space 2 without UUID ("Orphan"), space 3
// a removed SMB space ("Gone Share"), space 4 an archive ("Vault"), at site 5.
const char *const gRows[] = {
    "INSERT INTO velmorant.sites (site_id, uuid, name, label) VALUES (5, '5c1e0000-0000-4000-8000-000000000005', "
    "'north', 'North')",
    "INSERT INTO velmorant.media_spaces (media_space_id, uuid, media_space_name, media_space_type, "
    "media_space_content_type, created, removed, archive, site_id) VALUES "
    "(1, '{3f2504e0-4f89-11d3-9a0c-0305e82c3301}', 'Known', 'velmorant', 'managed', '2024-05-06 07:08:09', NULL, 0, "
    "5), (2, NULL, 'Orphan', 'velmorant', 'universal', NULL, NULL, 0, NULL), "
    "(3, '{7d444840-9dc0-11d1-b245-5ffdce74fad2}', 'Gone Share', 'smb', 'none', NULL, '2023-01-01 00:00:00', 0, "
    "NULL), (4, '{aaaaaaaa-9dc0-11d1-b245-5ffdce74fad2}', 'Vault', 'velmorant', 'avidmxf', NULL, NULL, 1, NULL)",
};

// Four right after init(); the tests compare against that number to show that a refused or
// updating call added no row.
int spaceRows(DirectConnection &direct)
{
    return direct.count(QStringLiteral("velmorant.media_spaces"));
}

// The column name is pasted into the SQL, because a bound parameter can't stand for a name; pass
// literals. A NULL in the column comes back as an empty string, so isEmpty() serves as the test
// for NULL.
QString column(DirectConnection &direct, const char *name, int id)
{
    return direct
        .value(
            QStringLiteral("SELECT %1 FROM velmorant.media_spaces WHERE media_space_id = ?").arg(QLatin1String(name)),
            {id})
        .toString();
}

// Drops the reads from a statement log and keeps the rest in order, so that a test can count
// writes. The match is case-sensitive.
QStringList updates(const QStringList &statements)
{
    QStringList result;
    for (const QString &statement : statements) {
        if (statement.contains(QLatin1String("UPDATE")))
            result << statement;
    }
    return result;
}

// A record that create() accepts as it is: id -1 for "not stored yet", a UUID of its own and a
// name. Tests that need a refusal overwrite one of these afterwards.
MediaSpaceData newSpace(const QString &name)
{
    MediaSpaceData space;
    space.setMediaSpaceID(-1);
    space.setMediaSpaceUUID(QUuid::createUuid());
    space.setName(name);
    space.setType(Qorm::SpaceTypeVelmorant);
    return space;
}

// Builds the record in memory; nothing is written until a test passes it to create() or copies its
// credentials to a stored space.
MediaSpaceData smbSpaceWithPassword(const QString &password)
{
    MediaSpaceData space = newSpace(QStringLiteral("Share"));
    space.setType(Qorm::SpaceTypeSmb);
    Qorm::SMBCredentials smb;
    smb.username = QStringLiteral("editor");
    smb.password = password;
    space.setSMBCredentials(smb);
    return space;
}

} // namespace

// Qt Test runs initTestCase() once and init() before each test function and each of its data rows,
// so a test may change or delete fixture rows without restoring them. The expectations count on
// exactly the rows of gRows, which means that a row added there changes the counts and lists
// checked here.
class TestMediaSpaceTable : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanupTestCase();

    void columnTypes_data();
    void columnTypes();
    void getters();
    void refusedIds_data();
    void refusedIds();
    void uuidOfUnknownSpaceMakesARowOnlyWhenAsked();
    void structureOfUnknownUuidAddsNoRow();
    void readByUuidFillsInSite();
    void missingSiteKeepsItsId();
    void archivedNames();

    void createRoundTrip();
    void createRefused_data();
    void createRefused();
    void updateWritesOnlyMarkedFields();
    void updateWithNothingMarked();
    void updateKeepsPermissionMarks();
    void updateFailureKeepsMarks();
    void updateOfMissingRowFails();
    void mountStateIsNormalised();
    void datesAndCredentials();
    void scanTime();
    void failedWriteLogsNoPassword_data();
    void failedWriteLogsNoPassword();

    void createOrUpdate_data();
    void createOrUpdate();
    void createOrUpdateAdoptsSpaceWithoutUuid();
    void createOrUpdateClearsRemoved();

    void deleting();

private:
    // POSIX zone strings count hours west of Greenwich, so -2 means two hours ahead of UTC: 12:00
    // local is 10:00 UTC. With a zone equal to UTC, code that mixed up the two would still pass
    // the date tests. As the first member it is built before the environment and destroyed after
    // it.
    PinnedTimeZone m_zone {"ZUR-2"};
    DatabaseTest::Environment m_environment;
    TestFixtures::ServerInfo m_server;
};

// The macros return at the first failure, and Qt Test then runs none of the test functions, so a
// missing server is reported once with its reason. The fixture server has to be selected before
// the shared connection is opened.
void TestMediaSpaceTable::initTestCase()
{
    QVERIFY(m_environment.isValid());
    m_server = TestFixtures::mariadb();
    QVERIFY2(m_server.valid, qPrintable(m_server.reason));
    QVERIFY(DatabaseTest::useFixtureServer());
    QVERIFY(Connection::instance()->openIfNecessary());
    // The maps' caches outlive the rows each test puts back; the tests of the cache switch it on
    // for rows of their own.
    Database::KeyValueMap::setCachingEnabled(false);
}

// The rows go in over a connection separate from the one the tested code uses, so the starting
// state doesn't depend on the functions under test. A statement that fails ends init(), and its
// test is not run.
void TestMediaSpaceTable::init()
{
    DirectConnection direct;
    QVERIFY2(direct.empty(gTables), qPrintable(direct.lastError()));
    for (const char *statement : gRows)
        QVERIFY2(direct.exec(QLatin1String(statement)), qPrintable(direct.lastError()));
}

// Caching is a static switch, so it is put back for the whole process. The connection is removed
// only if it exists, since initTestCase() may have stopped before opening one.
void TestMediaSpaceTable::cleanupTestCase()
{
    Database::KeyValueMap::setCachingEnabled(true);
    if (Connection::haveInstance())
        Connection::remove();
}

void TestMediaSpaceTable::columnTypes_data()
{
    QTest::addColumn<QString>("column");
    QTest::addColumn<QStringList>("types");

    // Character and binary columns both pass as text; the test is about the kind of column, not
    // its exact type.
    const QStringList text {"varchar", "text", "varbinary", "blob"};
    const QStringList date {"datetime"};
    const QStringList flag {"tinyint"};
    QTest::newRow("id") << "media_space_id" << QStringList {"int"};
    QTest::newRow("uuid") << "uuid" << text;
    QTest::newRow("name") << "media_space_name" << text;
    QTest::newRow("created") << "created" << date;
    QTest::newRow("removed") << "removed" << date;
    QTest::newRow("mount checked") << "mount_last_checked" << date;
    QTest::newRow("scan last") << "scan_last" << date;
    QTest::newRow("credentials") << "credentials" << text;
    QTest::newRow("public") << "is_public" << flag;
    // A 32-bit column ends at 4294967295, below the 5000000000 bytes that createRoundTrip()
    // stores.
    QTest::newRow("total size") << "mount_total_size" << QStringList {"bigint"};
    QTest::newRow("site") << "site_id" << QStringList {"int"};
}

// DATA_TYPE holds the bare type name without length or sign, which is why the expected lists say
// "int" and not "int(11)".
void TestMediaSpaceTable::columnTypes()
{
    QFETCH(QString, column);
    QFETCH(QStringList, types);
    DirectConnection direct;
    const QString type = direct
                             .value(QStringLiteral("SELECT DATA_TYPE FROM information_schema.columns WHERE "
                                                   "TABLE_SCHEMA = 'velmorant' AND TABLE_NAME = 'media_spaces' AND "
                                                   "COLUMN_NAME = ?"),
                                 {column})
                             .toString();
    QVERIFY2(types.contains(type), qPrintable(type));
}

// Reads the fixture rows first, then writes through the setters and checks the result over the
// direct connection, so a value that got no further than a map would not pass.
void TestMediaSpaceTable::getters()
{
    QCOMPARE(MediaSpace::mediaSpaceNameFromDBID(1), QStringLiteral("Known"));
    QCOMPARE(MediaSpace::mediaSpaceUuidFromDBID(1), gKnown);
    QCOMPARE(MediaSpace::mediaSpaceStructureTypeFromDBID(1), QStringLiteral("managed"));
    QCOMPARE(MediaSpace::mediaSpaceCreationTimeFromDBID(1), gCreated);
    // Comparing two QDateTime values compares instants, whatever their zones, so the UTC spec
    // needs a check of its own.
    QCOMPARE(MediaSpace::mediaSpaceCreationTimeFromDBID(1).timeSpec(), Qt::UTC);
    QVERIFY(MediaSpace::mediaSpaceArchivedFromDBID(4));
    QVERIFY(!MediaSpace::mediaSpaceArchivedFromDBID(1));
    // The lookup by UUID gives the enum value, where the one by id above gives the column's text.
    QCOMPARE(MediaSpace::mediaSpaceStructureTypeFromDBUUID(gKnown), MediaSpaceData::StructureManaged);
    QCOMPARE(MediaSpace::mediaSpaceDBIDFromUuid(gKnown), 1);

    DirectConnection direct;
    QVERIFY(MediaSpace::updateMediaSpaceName(1, QStringLiteral("Renamed")));
    QCOMPARE(column(direct, "media_space_name", 1), QStringLiteral("Renamed"));
    const QUuid other = QUuid::createUuid();
    // This overload writes the UUID, not the name.
    QVERIFY(MediaSpace::updateMediaSpaceName(2, other));
    QCOMPARE(column(direct, "uuid", 2), other.toString());
    QCOMPARE(column(direct, "media_space_name", 2), QStringLiteral("Orphan"));
    // Local noon in the pinned zone has to arrive in the table as 10:00:00.
    const QDateTime local(QDate(2025, 1, 2), QTime(12, 0), Qt::LocalTime);
    QVERIFY(MediaSpace::updateMediaSpaceCreationTime(2, local));
    // The server formats the date itself, so the comparison is between plain texts and no date
    // conversion on the client side can hide a shift.
    QCOMPARE(direct
                 .value(QStringLiteral("SELECT DATE_FORMAT(created, '%Y-%m-%d %H:%i:%s') FROM "
                                       "velmorant.media_spaces WHERE media_space_id = 2"))
                 .toString(),
        local.toUTC().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")));
    QVERIFY(MediaSpace::updateMediaSpaceStructureType(2, QStringLiteral("none")));
    QCOMPARE(column(direct, "media_space_content_type", 2), QStringLiteral("none"));
}

void TestMediaSpaceTable::refusedIds_data()
{
    QTest::addColumn<int>("id");
    QTest::newRow("zero") << 0;
    QTest::newRow("negative") << -3;
}

// Ids of zero or below must be refused before any SQL is sent. The log is therefore opened first
// and has to be empty at the end, after getters, setters, updates and delete have all been tried.
void TestMediaSpaceTable::refusedIds()
{
    QFETCH(int, id);
    StatementLog log;
    QVERIFY(MediaSpace::mediaSpaceNameFromDBID(id).isNull());
    QVERIFY(MediaSpace::mediaSpaceUuidFromDBID(id).isNull());
    QVERIFY(!MediaSpace::mediaSpaceCreationTimeFromDBID(id).isValid());
    QVERIFY(!MediaSpace::mediaSpaceArchivedFromDBID(id));
    QVERIFY(!MediaSpace::updateMediaSpaceName(id, QStringLiteral("x")));
    QVERIFY(!MediaSpace::updateMediaSpaceStructureType(id, QStringLiteral("none")));
    // A record with id -1 is the answer for "no such space".
    QCOMPARE(MediaSpace::getMediaSpaceWithoutSite(id).id(), -1);
    MediaSpaceData space = newSpace(QStringLiteral("x"));
    space.setMediaSpaceID(id);
    // Gives the update something to write, since a record without marks yields Unchanged. The mark
    // must survive the refusal, so the change isn't taken for stored.
    space.setDescription(QStringLiteral("changed"));
    QCOMPARE(MediaSpace::updateMediaSpace(space), Database::Util::UpdateFailed);
    QVERIFY(space.isDirty(Qorm::MediaSpaceDescription));
    QCOMPARE(MediaSpace::updateDates(space), Database::Util::UpdateFailed);
    QCOMPARE(MediaSpace::updateCredentials(space), Database::Util::UpdateFailed);
    QVERIFY(!MediaSpace::deleteMediaSpace(space));
    QCOMPARE(log.statements(), QStringList());
}

void TestMediaSpaceTable::uuidOfUnknownSpaceMakesARowOnlyWhenAsked()
{
    // The second lookup below can do without a statement only if the map remembers the first one.
    Database::KeyValueMap::setCachingEnabled(true);
    DirectConnection direct;
    const QUuid fresh = QUuid::createUuid();
    bool inserted = false;
    const int id = MediaSpace::mediaSpaceDBIDFromUuid(fresh, &inserted);
    QVERIFY(inserted);
    // The fixture uses ids 1 to 4, so a new row gets a higher one.
    QVERIFY(id > 4);
    QCOMPARE(column(direct, "uuid", id), fresh.toString());
    StatementLog log;
    // Reset so that a true left over from the first call can't be mistaken for the answer of the
    // second.
    inserted = false;
    QCOMPARE(MediaSpace::mediaSpaceDBIDFromUuid(fresh, &inserted), id);
    QVERIFY(!inserted);
    QCOMPARE(log.statements(), QStringList());
    Database::KeyValueMap::setCachingEnabled(false);
}

// Asks with an unknown UUID, a null UUID and id 0. Each gives StructureInvalid, and the row count
// shows that, unlike mediaSpaceDBIDFromUuid() with its flag, these lookups don't insert what they
// fail to find.
void TestMediaSpaceTable::structureOfUnknownUuidAddsNoRow()
{
    DirectConnection direct;
    QCOMPARE(MediaSpace::mediaSpaceStructureTypeFromDBUUID(QUuid::createUuid()), MediaSpaceData::StructureInvalid);
    QCOMPARE(MediaSpace::mediaSpaceStructureTypeFromDBUUID(QUuid()), MediaSpaceData::StructureInvalid);
    QCOMPARE(MediaSpace::spaceStructureType(0), MediaSpaceData::StructureInvalid);
    QCOMPARE(spaceRows(direct), 4);
}

// The media_spaces row holds just site_id 5; the name "north" has to come from the sites table.
// The WithoutSite variant leaves the name empty, while the lookup by name fills it in as well.
void TestMediaSpaceTable::readByUuidFillsInSite()
{
    const MediaSpaceData space = MediaSpace::getMediaSpace(gKnown);
    QCOMPARE(space.id(), 1);
    QCOMPARE(space.site().databaseId(), 5);
    QCOMPARE(space.site().name(), QStringLiteral("north"));
    QCOMPARE(MediaSpace::getMediaSpaceWithoutSite(gKnown).site().name(), QString());
    QCOMPARE(MediaSpace::namedSpace(QStringLiteral("Known")).site().name(), QStringLiteral("north"));
    QCOMPARE(MediaSpace::getMediaSpace(QUuid::createUuid()).id(), -1);
    QCOMPARE(MediaSpace::getMediaSpace(QUuid()).id(), -1);

    // One read of each site, however many spaces share it.
    QMap<int, Qorm::SiteData> sites;
    MediaSpace::getMediaSpace(1, sites);
    // Opened after the first call has put site 5 into the map, so it sees the second call alone:
    // one statement for the space and none for the site.
    StatementLog log;
    QCOMPARE(MediaSpace::getMediaSpace(1, sites).site().name(), QStringLiteral("north"));
    QCOMPARE(log.statements().size(), 1);
}

void TestMediaSpaceTable::missingSiteKeepsItsId()
{
    DirectConnection direct;
    // No site has id 99, so the space points at nothing.
    QVERIFY(direct.exec(QStringLiteral("UPDATE velmorant.media_spaces SET site_id = 99 WHERE media_space_id = 1")));
    const MediaSpaceData space = MediaSpace::getMediaSpace(1);
    QCOMPARE(space.site().databaseId(), 99);
    // A record that has just been read must carry no marks; otherwise the next update would write
    // fields that nobody changed.
    QVERIFY(!space.isDirty());
}

// Space 4 is the one fixture row with archive = 1. The whole list is compared, so a further name
// would fail the test too.
void TestMediaSpaceTable::archivedNames()
{
    QCOMPARE(MediaSpace::getArchivedMediaSpaceNames(), QStringList {"Vault"});
}

// Stores a record with awkward values and reads it back by its new id. create() has to set that id
// in the record passed in and clear its marks.
void TestMediaSpaceTable::createRoundTrip()
{
    // The letter outside ASCII shows whether the text survives the way to the server and back.
    MediaSpaceData space = newSpace(QStringLiteral("Fresh ü"));
    space.setDescription(QStringLiteral("new one"));
    // 04:05:06 local is 02:05:06 UTC. The value read back has the UTC spec, yet compares equal
    // because it is the same instant.
    space.setCreated(QDateTime(QDate(2024, 2, 3), QTime(4, 5, 6), Qt::LocalTime));
    space.setArchive(true);
    space.setMountSizeInBytes(5000000000ull, true);
    // Neither "pass" nor "fail": toDBValue() would turn this into "unknown", so finding it
    // unchanged in the table shows that the insert doesn't normalise.
    space.setMountLastState(QStringLiteral("odd"));
    space.setScanAllowList({"*.mov", "*.mxf"});
    // Only the id is set here; the name checked at the end can come from nowhere but the sites
    // table.
    Qorm::SiteData site;
    site.setDatabaseId(5);
    space.setSite(site);
    QVERIFY(MediaSpace::create(space));
    QVERIFY(space.id() > 4);
    QVERIFY(!space.isDirty());

    DirectConnection direct;
    // The insert keeps the state as the record has it.
    QCOMPARE(column(direct, "mount_last_state", space.id()), QStringLiteral("odd"));
    QCOMPARE(column(direct, "uuid", space.id()), space.mediaSpaceUUID().toString());
    const MediaSpaceData read = MediaSpace::getMediaSpace(space.id());
    QCOMPARE(read.name(), space.name());
    QCOMPARE(read.description(), space.description());
    QCOMPARE(read.created(), space.created());
    QCOMPARE(read.created().timeSpec(), Qt::UTC);
    QVERIFY(read.isArchive());
    QCOMPARE(read.mountSizeInBytes(), 5000000000ull);
    QCOMPARE(read.scanAllowList(), space.scanAllowList());
    QCOMPARE(read.site().name(), QStringLiteral("north"));
    QCOMPARE(read.type(), Qorm::SpaceTypeVelmorant);
}

// Each row breaks one condition and keeps the other two, so the expected warning names the cause
// that was actually met.
void TestMediaSpaceTable::createRefused_data()
{
    QTest::addColumn<int>("id");
    QTest::addColumn<QUuid>("uuid");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("warning");

    QTest::newRow("has an id") << 3 << QUuid::createUuid() << "a"
                               << "SQL::MediaSpace::create - can't create a new space if we already have a database id";
    QTest::newRow("null uuid") << -1 << QUuid() << "a"
                               << "SQL::MediaSpace::create - can't create a new space without a media space uuid";
    QTest::newRow("empty name") << -1 << QUuid::createUuid() << ""
                                << "SQL::MediaSpace::create - can't create a new space without a media space name";
}

// The UUID and id are overwritten after newSpace() has filled in valid ones. The warning is
// compared as a whole list entry, so its wording has to match exactly.
void TestMediaSpaceTable::createRefused()
{
    QFETCH(int, id);
    QFETCH(QUuid, uuid);
    QFETCH(QString, name);
    QFETCH(QString, warning);
    MediaSpaceData space = newSpace(name);
    space.setMediaSpaceUUID(uuid);
    space.setMediaSpaceID(id);
    DirectConnection direct;
    MessageCapture messages;
    QVERIFY(!MediaSpace::create(space));
    QVERIFY(messages.warnings().contains(warning));
    QCOMPARE(spaceRows(direct), 4);
}

void TestMediaSpaceTable::updateWritesOnlyMarkedFields()
{
    // Loaded from the table and therefore without marks; the flag set next is the one thing to
    // write.
    MediaSpaceData space = MediaSpace::getMediaSpaceWithoutSite(1);
    space.setPublic(true, true);
    StatementLog log;
    QCOMPARE(MediaSpace::updateMediaSpace(space), Database::Util::Updated);
    // Reads may be logged as well, so only the UPDATE statements are counted.
    const QStringList written = updates(log.statements());
    QCOMPARE(written.size(), 1);
    QVERIFY2(written.first().contains(QLatin1String("SET is_public=?")), qPrintable(written.first()));
    QVERIFY(!space.isDirty());
    DirectConnection direct;
    QCOMPARE(column(direct, "is_public", 1), QStringLiteral("1"));
    QCOMPARE(column(direct, "archive", 1), QStringLiteral("0"));
}

// Nothing to write is reported as Unchanged, distinct from both success and failure, and costs no
// statement. The log is opened after the load so that the load's own read doesn't count.
void TestMediaSpaceTable::updateWithNothingMarked()
{
    MediaSpaceData space = MediaSpace::getMediaSpaceWithoutSite(1);
    StatementLog log;
    QCOMPARE(MediaSpace::updateMediaSpace(space), Database::Util::Unchanged);
    QCOMPARE(log.statements(), QStringList());
}

// Mixes fields that updateMediaSpace() writes (name, read-only flag, removal date) with member
// lists that it doesn't. The result is Updated even though marks remain, so a caller can't take
// Updated to mean that the record is clean.
void TestMediaSpaceTable::updateKeepsPermissionMarks()
{
    MediaSpaceData space = MediaSpace::getMediaSpaceWithoutSite(1);
    space.setName(QStringLiteral("Known Again"));
    space.setReadOnly(true);
    space.setRemoved(QDateTime(QDate(2025, 6, 1), QTime(0, 0), Qt::UTC));
    space.setUsersWithoutGroupPermission({Qorm::UserPolicyEntry()});
    space.setGroups({Qorm::UserGroupPolicyEntry()});
    // Makes sure that the lists were marked at all; without this, the check of the remaining marks
    // would prove nothing.
    QVERIFY(space.isDirty(Qorm::MediaSpaceUsers) || space.isDirty(Qorm::MediaSpaceGroups));
    MessageCapture messages;
    QCOMPARE(MediaSpace::updateMediaSpace(space), Database::Util::Updated);
    DirectConnection direct;
    QCOMPARE(column(direct, "media_space_name", 1), QStringLiteral("Known Again"));
    QCOMPARE(column(direct, "read_only", 1), QStringLiteral("1"));
    QVERIFY(!column(direct, "removed", 1).isEmpty());
    // The member lists are not written here: their marks stay, and nothing else does.
    QSet<int> left = space.dirty();
    // Taking away the three member marks must leave an empty set: the name, the flag and the date
    // were written and so lost theirs.
    left.subtract({Qorm::MediaSpaceUsers, Qorm::MediaSpaceInheritedUsers, Qorm::MediaSpaceGroups});
    QCOMPARE(left, QSet<int>());
    QVERIFY(space.isDirty());
    // Marks without a column must be passed over, not looked up in dbFieldName(), which warns
    // about fields it doesn't know.
    QCOMPARE(messages.count(QtWarningMsg, "Don't know field name for"), 0);
}

// An update can succeed in part: the name is stored and loses its mark, while the refused flag
// keeps its own and the call as a whole reports UpdateFailed. The name is not rolled back, and a
// repeated call would have just the flag left to write.
void TestMediaSpaceTable::updateFailureKeepsMarks()
{
    DirectConnection direct;
    MediaSpaceData space = MediaSpace::getMediaSpaceWithoutSite(1);
    space.setName(QStringLiteral("Written"));
    space.setNearline(true);
    // Only the statement that sets the flag fails: the name's own statement goes through.
    FailureInjector refuse(direct, QStringLiteral("velmorant.media_spaces"), FailureInjector::Event::Update,
        QStringLiteral("nearline"), 1);
    QVERIFY2(refuse.isValid(), qPrintable(refuse.error()));
    QCOMPARE(MediaSpace::updateMediaSpace(space), Database::Util::UpdateFailed);
    QVERIFY(space.isDirty(Qorm::MediaSpaceNearline));
    QVERIFY(!space.isDirty(Qorm::MediaSpaceName));
    QCOMPARE(column(direct, "media_space_name", 1), QStringLiteral("Written"));
    QCOMPARE(column(direct, "nearline", 1), QStringLiteral("0"));
}

void TestMediaSpaceTable::updateOfMissingRowFails()
{
    MediaSpaceData space = newSpace(QStringLiteral("Nowhere"));
    // A positive id passes the check that refuses zero and below. An UPDATE that matches no row is
    // no error in SQL, so the functions have to notice by themselves that nothing was there.
    space.setMediaSpaceID(77);
    space.setDescription(QStringLiteral("x"));
    DirectConnection direct;
    QCOMPARE(MediaSpace::updateMediaSpace(space), Database::Util::UpdateFailed);
    QVERIFY(space.isDirty(Qorm::MediaSpaceDescription));
    QCOMPARE(MediaSpace::updateDates(space), Database::Util::UpdateFailed);
    QCOMPARE(MediaSpace::updateCredentials(space), Database::Util::UpdateFailed);
    QCOMPARE(spaceRows(direct), 4);
}

// Works on a record in memory and needs no rows. "pass" and "fail" go through as they are; "PASS"
// becomes "unknown", so the comparison is case-sensitive.
void TestMediaSpaceTable::mountStateIsNormalised()
{
    MediaSpaceData space;
    for (const char *state : {"pass", "fail"}) {
        space.setMountLastState(QLatin1String(state));
        QCOMPARE(MediaSpace::toDBValue(space, Qorm::MediaSpaceMountState).toString(), QLatin1String(state));
    }
    space.setMountLastState(QStringLiteral("PASS"));
    QCOMPARE(MediaSpace::toDBValue(space, Qorm::MediaSpaceMountState).toString(), QStringLiteral("unknown"));
    MessageCapture messages;
    // The name has no entry among the field names, since updateMediaSpace() writes it with a
    // statement of its own. The lookup returns an empty string and warns once.
    QVERIFY(MediaSpace::dbFieldName(Qorm::MediaSpaceName).isEmpty());
    // Groups have no single column value, so the result is an invalid QVariant along with a
    // warning.
    QVERIFY(!MediaSpace::toDBValue(space, Qorm::MediaSpaceGroups).isValid());
    QCOMPARE(messages.count(QtWarningMsg, "Don't know field name for"), 1);
    QCOMPARE(messages.count(QtWarningMsg, "Can't convert to database value"), 1);
}

void TestMediaSpaceTable::datesAndCredentials()
{
    // Space 3 starts with a removal date, so setting an invalid QDateTime is a real change, and it
    // has to be stored as NULL.
    MediaSpaceData space = MediaSpace::getMediaSpaceWithoutSite(3);
    space.setRemoved(QDateTime());
    QCOMPARE(MediaSpace::updateDates(space), Database::Util::Updated);
    DirectConnection direct;
    QVERIFY(
        direct.value(QStringLiteral("SELECT removed FROM velmorant.media_spaces WHERE media_space_id = 3")).isNull());
    // The first call cleared the marks of the dates, so the same record now has nothing to write.
    QCOMPARE(MediaSpace::updateDates(space), Database::Util::Unchanged);

    Qorm::SMBCredentials smb;
    smb.username = QStringLiteral("ed");
    smb.share = QStringLiteral("media");
    space.setSMBCredentials(smb);
    QCOMPARE(MediaSpace::updateCredentials(space), Database::Util::Updated);
    // Loaded afresh, so the share name has made the trip through the stored credentials.
    QCOMPARE(MediaSpace::getMediaSpaceWithoutSite(3).smbCredentials().share, QStringLiteral("media"));
}

// Written by UUID and read back by id 1, the same space. A null UUID is refused without a
// statement.
void TestMediaSpaceTable::scanTime()
{
    const QDateTime when(QDate(2025, 3, 3), QTime(3, 3, 3), Qt::LocalTime);
    QVERIFY(MediaSpace::setSpaceScanTime(gKnown, when));
    QCOMPARE(MediaSpace::getMediaSpaceWithoutSite(1).scanLastTime(), when);
    StatementLog log;
    QVERIFY(!MediaSpace::setSpaceScanTime(QUuid(), when));
    QCOMPARE(log.statements(), QStringList());
}

// Runs with query logging off and on, as the logging itself is a second way for bound values to
// reach the messages.
void TestMediaSpaceTable::failedWriteLogsNoPassword_data()
{
    QTest::addColumn<bool>("queryLogging");
    QTest::newRow("query logging off") << false;
    QTest::newRow("query logging on") << true;
}

// Makes both writes of credentials fail, the insert in create() and the update in
// updateCredentials(), and searches all captured messages for the password.
void TestMediaSpaceTable::failedWriteLogsNoPassword()
{
    QFETCH(bool, queryLogging);
    const QString password = QStringLiteral("s3cr3t-Pa55");
    DirectConnection direct;
    FailureInjector refuseInsert(direct, QStringLiteral("velmorant.media_spaces"));
    FailureInjector refuseUpdate(direct, QStringLiteral("velmorant.media_spaces"), FailureInjector::Event::Update);
    QVERIFY2(refuseInsert.isValid() && refuseUpdate.isValid(), qPrintable(refuseInsert.error()));
    MessageCapture messages;
    Database::Util::enableQueryLogging(queryLogging);
    MediaSpaceData space = smbSpaceWithPassword(password);
    // Both results are kept in variables and checked later: a failing check returns at once and
    // would leave query logging switched on for the tests that follow.
    const bool created = MediaSpace::create(space);
    MediaSpaceData stored = MediaSpace::getMediaSpaceWithoutSite(3);
    // Marks the credentials of the stored space as changed, so that updateCredentials() really
    // attempts the write.
    stored.setSMBCredentials(space.smbCredentials());
    const Database::Util::UpdateResult updated = MediaSpace::updateCredentials(stored);
    Database::Util::enableQueryLogging(false);
    QVERIFY(!created);
    QCOMPARE(updated, Database::Util::UpdateFailed);
    QVERIFY(messages.warnings().contains(QStringLiteral("Failed to insert media space data ")));
    // With nothing captured, the search for the password would succeed without meaning anything.
    QVERIFY(!messages.all().isEmpty());
    QVERIFY(!messages.mentions(password));
    // The credentials do reach the table when it takes them.
    QVERIFY(MediaSpace::credentialsAsJSON(space).contains(password.toUtf8()));
}

// "id" is the expected return value: 1 for the known space, -1 for a null UUID, 0 when the name is
// empty. The stored values are those of space 1 after the call, also in the rows where the call is
// refused.
void TestMediaSpaceTable::createOrUpdate_data()
{
    QTest::addColumn<QUuid>("uuid");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QDateTime>("created");
    QTest::addColumn<int>("structure");
    QTest::addColumn<int>("id");
    QTest::addColumn<bool>("made");
    QTest::addColumn<QString>("storedName");
    QTest::addColumn<QString>("storedStructure");

    // The structure travels as an int column and is cast back to the enum for the call.
    const int managed = MediaSpaceData::StructureManaged;
    QTest::newRow("null uuid") << QUuid() << "Known" << gCreated << managed << -1 << false << "Known"
                               << "managed";
    QTest::newRow("exact match") << gKnown << "Known" << gCreated << managed << 1 << false << "Known"
                                 << "managed";
    QTest::newRow("new name") << gKnown << "Known 2" << gCreated << managed << 1 << false << "Known 2"
                              << "managed";
    // StructureInvalid stands for "not given" and leaves the column alone, in contrast to
    // StructureNone in the next row, which is a value to store.
    QTest::newRow("structure unset keeps it")
        << gKnown << "Known" << QDateTime() << int(MediaSpaceData::StructureInvalid) << 1 << false << "Known"
        << "managed";
    QTest::newRow("structure none is stored")
        << gKnown << "Known" << gCreated << int(MediaSpaceData::StructureNone) << 1 << false << "Known"
        << "none";
    // Asks for structure "none" but expects "managed" to stay, which shows that an empty name
    // stops the call before anything is written.
    QTest::newRow("empty name") << gKnown << "" << gCreated << int(MediaSpaceData::StructureNone) << 0 << false
                                << "Known"
                                << "managed";
}

void TestMediaSpaceTable::createOrUpdate()
{
    QFETCH(QUuid, uuid);
    QFETCH(QString, name);
    QFETCH(QDateTime, created);
    QFETCH(int, structure);
    QFETCH(int, id);
    QFETCH(bool, made);
    QFETCH(QString, storedName);
    QFETCH(QString, storedStructure);
    // Starts out true, the opposite of what each row expects, so a call that left it untouched
    // would fail.
    bool wasCreated = true;
    QCOMPARE(MediaSpace::createOrUpdateSpace(
                 uuid, name, created, MediaSpaceData::MediaSpaceStructureType(structure), wasCreated),
        id);
    QCOMPARE(wasCreated, made);
    DirectConnection direct;
    QCOMPARE(spaceRows(direct), 4);
    QCOMPARE(column(direct, "media_space_name", 1), storedName);
    QCOMPARE(column(direct, "media_space_content_type", 1), storedStructure);
}

void TestMediaSpaceTable::createOrUpdateAdoptsSpaceWithoutUuid()
{
    DirectConnection direct;
    bool wasCreated = true;
    // "Orphan" has no UUID: it takes this one, although no map has ever cached its name.
    QCOMPARE(MediaSpace::createOrUpdateSpace(
                 gNoUuidSpace, QStringLiteral("Orphan"), QDateTime(), MediaSpaceData::StructureInvalid, wasCreated),
        2);
    QVERIFY(!wasCreated);
    QCOMPARE(column(direct, "uuid", 2), gNoUuidSpace.toString());
    QCOMPARE(spaceRows(direct), 4);

    // A name that an existing space with its own UUID holds gives a new space.
    const QUuid other = QUuid::createUuid();
    // "Vault" is space 4, which has a UUID of its own. The match by name is thus limited to spaces
    // without UUID, and two spaces may end up with the same name.
    const int id = MediaSpace::createOrUpdateSpace(
        other, QStringLiteral("Vault"), gCreated, MediaSpaceData::StructureUniversal, wasCreated);
    // The adoption above left this false, so the true comes from this call.
    QVERIFY(wasCreated);
    QVERIFY(id > 4);
    QCOMPARE(column(direct, "uuid", id), other.toString());
    QCOMPARE(column(direct, "media_space_content_type", id), QStringLiteral("universal"));
    // No type was passed in; a space made this way gets this one.
    QCOMPARE(column(direct, "media_space_type", id), QStringLiteral("velmorant"));
    QCOMPARE(spaceRows(direct), 5);
}

// The two calls have the same arguments but meet different rows. The first finds "Gone Share" and
// renames it; only then does the second find both UUID and name matching. Swapping or dropping the
// first would change what is tested.
void TestMediaSpaceTable::createOrUpdateClearsRemoved()
{
    DirectConnection direct;
    bool wasCreated = true;
    const QUuid gone("{7d444840-9dc0-11d1-b245-5ffdce74fad2}");
    // A new name keeps the removal ...
    QCOMPARE(MediaSpace::createOrUpdateSpace(
                 gone, QStringLiteral("Share Renamed"), QDateTime(), MediaSpaceData::StructureNone, wasCreated),
        3);
    QVERIFY(!column(direct, "removed", 3).isEmpty());
    // ... the exact match clears it.
    QCOMPARE(MediaSpace::createOrUpdateSpace(
                 gone, QStringLiteral("Share Renamed"), QDateTime(), MediaSpaceData::StructureNone, wasCreated),
        3);
    QVERIFY(column(direct, "removed", 3).isEmpty());
    QVERIFY(!wasCreated);
}

// removeThirdPartyMediaSpace() refuses space 1, of type velmorant, with a warning and an empty
// record silently, but removes the SMB space 3. deleteMediaSpace() has no such limit on the type
// and takes space 1, which leaves spaces 2 and 4.
void TestMediaSpaceTable::deleting()
{
    DirectConnection direct;
    MessageCapture messages;
    QVERIFY(!MediaSpace::removeThirdPartyMediaSpace(MediaSpace::getMediaSpaceWithoutSite(1)));
    QVERIFY(messages.warnings().contains(QStringLiteral("can't remove an velmorant media space that way")));
    QCOMPARE(spaceRows(direct), 4);
    // Without this, the warning about space 1 would still be in the list that is expected to be
    // empty next.
    messages.clear();
    QVERIFY(!MediaSpace::removeThirdPartyMediaSpace(MediaSpaceData()));
    QCOMPARE(messages.warnings(), QStringList());
    QVERIFY(MediaSpace::removeThirdPartyMediaSpace(MediaSpace::getMediaSpaceWithoutSite(3)));
    QVERIFY(MediaSpace::deleteMediaSpace(MediaSpace::getMediaSpaceWithoutSite(1)));
    QCOMPARE(spaceRows(direct), 2);
}

// Creates a QCoreApplication, so the test runs without a display. The moc file is included below
// because the class with Q_OBJECT is defined in this source file.
QTEST_GUILESS_MAIN(TestMediaSpaceTable)
#include "tst_media_space_table.moc"
