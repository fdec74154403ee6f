// Listings of media spaces (records with their sites, names, UUIDs and ids, by state, type and
// site), single lookups, the site given to spaces without one, and the rights of a user: own
// links, group links (enabled groups only), public spaces (removed ones for browsing only),
// edit winning over browse.
#include "DatabaseTestSupport.h"
#include "MessageCapture.h"
#include "PinnedTimeZone.h"
#include "TestFixtures.h"

#include "database/core/Connection.h"
#include "database/mediaspaces/MediaSpace.h"

#include <QtTest>

using Database::Connection;
using DatabaseTest::DirectConnection;
using DatabaseTest::StatementLog;
using Qorm::MediaSpaceData;

namespace MediaSpace = SQL::MediaSpace;

namespace {

// These are the tables that gRows fills, and init() empties them before inserting. Because the
// rows carry fixed ids, a leftover row would collide with them or shift the counts the tests
// expect.
const QStringList gTables = {QStringLiteral("velmorant.media_spaces"),
    QStringLiteral("velmorant.link_media_spaces_members"), QStringLiteral("velmorant.sites"),
    QStringLiteral("admin.link_users_groups"), QStringLiteral("admin.user_groups"), QStringLiteral("admin.users")};

// Pads the decimal id with zeros to the twelve digits of the last UUID group, so 5 gives
// 00000000-0000-4000-8000-000000000005, the value gRows stores for space 5. Change the pattern
// here and in gRows together, or the lookups by UUID match nothing.
QUuid spaceUuid(int id)
{
    return QUuid(QStringLiteral("{00000000-0000-4000-8000-%1}").arg(id, 12, 10, QLatin1Char('0')));
}

// Users 1 ann (in groups 10 editors, 11 viewers and the disabled 12 off) and 2 ben (no links,
// no groups). Spaces: 1 Pub (public, site 5), 2 PubGone (public, removed, smb), 3 UserEdit
// (ann edits; removed), 4 UserBrowse (ann browses), 5 GroupMix (10 edits, 11 browses), 6
// GroupBrowse (11 browses), 7 Disabled (12 edits), 8 Private (no links, no structure type), 9
// BrowseAndEdit (ann browses, 10 edits).
const char *const gRows[] = {
    "INSERT INTO velmorant.sites (site_id, uuid, name, label) VALUES (5, '5c1e0000-0000-4000-8000-000000000005', "
    "'north', 'North')",
    "INSERT INTO admin.users (user_id, username) VALUES (1, 'ann'), (2, 'ben')",
    "INSERT INTO admin.user_groups (group_id, groupname, enabled) VALUES (10, 'editors', 1), (11, 'viewers', 1), "
    "(12, 'off', 0)",
    "INSERT INTO admin.link_users_groups (group_id, user_id) VALUES (10, 1), (11, 1), (12, 1)",
    "INSERT INTO velmorant.media_spaces (media_space_id, uuid, media_space_name, media_space_type, "
    "media_space_content_type, is_public, removed, site_id) VALUES "
    "(1, '{00000000-0000-4000-8000-000000000001}', 'Pub', 'velmorant', 'avidmxf', 1, NULL, 5), "
    "(2, '{00000000-0000-4000-8000-000000000002}', 'PubGone', 'smb', 'universal', 1, '2020-01-01 00:00:00', NULL), "
    "(3, '{00000000-0000-4000-8000-000000000003}', 'UserEdit', 'velmorant', 'managed', 0, '2021-01-01 00:00:00', "
    "NULL), (4, '{00000000-0000-4000-8000-000000000004}', 'UserBrowse', 'velmorant', 'managed', 0, NULL, 5), "
    "(5, '{00000000-0000-4000-8000-000000000005}', 'GroupMix', 'smb', 'none', 0, NULL, NULL), "
    "(6, '{00000000-0000-4000-8000-000000000006}', 'GroupBrowse', 'velmorant', 'universal', 0, NULL, NULL), "
    "(7, '{00000000-0000-4000-8000-000000000007}', 'Disabled', 'velmorant', 'managed', 0, NULL, NULL), "
    "(8, '{00000000-0000-4000-8000-000000000008}', 'Private', 'velmorant', NULL, 0, NULL, NULL), "
    "(9, '{00000000-0000-4000-8000-000000000009}', 'BrowseAndEdit', 'velmorant', 'managed', 0, NULL, NULL)",
    "INSERT INTO velmorant.link_media_spaces_members (media_space_id, user_id, group_id, can_edit) VALUES "
    "(3, 1, NULL, 1), (4, 1, NULL, 0), (5, NULL, 10, 1), (5, NULL, 11, 0), (6, NULL, 11, 0), (7, NULL, 12, 1), "
    "(9, 1, NULL, 0), (9, NULL, 10, 1)",
};

// Sorts the names so that comparisons do not depend on the order in which a listing returns its
// spaces. Expected lists must therefore be written in alphabetical order.
QStringList names(const QList<MediaSpaceData> &spaces)
{
    QStringList result;
    for (const MediaSpaceData &space : spaces)
        result << space.name();
    result.sort();
    return result;
}

// Takes the list by value, so a listing's result can be passed in directly and is sorted as a
// copy.
QStringList sorted(QStringList list)
{
    list.sort();
    return list;
}

} // namespace

class TestMediaSpaceListings : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanupTestCase();

    void memberColumnTypes();
    void rights_data();
    void rights();
    void rightsListEachSpaceOnce();
    void spacesWithRights();
    void groupLinks();
    void rightsOverManySpaces();

    void records();
    void emptyTable();
    void namesAndIds();
    void onlineNamedSpace();
    void lookups();
    void siteForSpacesWithoutOne();

private:
    // Declared first, so the zone is pinned before the environment is constructed and released
    // after it is destroyed.
    PinnedTimeZone m_zone {"ZUR-2"};
    DatabaseTest::Environment m_environment;
    TestFixtures::ServerInfo m_server;
};

// Finds the server, points the connection settings at it and only then opens the connection; the
// order matters because opening uses those settings. If a check fails here, QtTest runs none of
// the test functions.
void TestMediaSpaceListings::initTestCase()
{
    QVERIFY(m_environment.isValid());
    m_server = TestFixtures::mariadb();
    QVERIFY2(m_server.valid, qPrintable(m_server.reason));
    QVERIFY(DatabaseTest::useFixtureServer());
    QVERIFY(Connection::instance()->openIfNecessary());
}

// QtTest calls this before each test function and again before each row of rights_data(). Tests
// may therefore add, rename or empty spaces without restoring them. The rows are written through a
// DirectConnection, not through the functions under test.
void TestMediaSpaceListings::init()
{
    DirectConnection direct;
    QVERIFY2(direct.empty(gTables), qPrintable(direct.lastError()));
    for (const char *statement : gRows)
        QVERIFY2(direct.exec(QLatin1String(statement)), qPrintable(direct.lastError()));
}

// QtTest runs this even when initTestCase() stopped early, so there may be no connection to
// remove.
void TestMediaSpaceListings::cleanupTestCase()
{
    if (Connection::haveInstance())
        Connection::remove();
}

// Guards the schema that the fixture and the rights queries build on: the three id columns of the
// link table must be plain integers. The column name can be bound as a parameter here because it
// is compared as data, not used as an identifier.
void TestMediaSpaceListings::memberColumnTypes()
{
    DirectConnection direct;
    for (const char *column : {"media_space_id", "user_id", "group_id"}) {
        QCOMPARE(direct
                     .value(QStringLiteral("SELECT DATA_TYPE FROM information_schema.columns WHERE TABLE_SCHEMA = "
                                           "'velmorant' AND TABLE_NAME = 'link_media_spaces_members' AND "
                                           "COLUMN_NAME = ?"),
                         {QLatin1String(column)})
                     .toString(),
            QStringLiteral("int"));
    }
}

void TestMediaSpaceListings::rights_data()
{
    QTest::addColumn<int>("user");
    QTest::addColumn<int>("space");
    QTest::addColumn<int>("level");

    // The levels are copied into int constants because the column is declared as int, and QtTest
    // checks the type of each streamed value against its column.
    const int none = Qorm::AccessNone;
    const int browse = Qorm::AccessBrowse;
    const int edit = Qorm::AccessEdit;
    // Space 1 has no link at all, so being public is enough for edit. Being removed lowers that to
    // browse for space 2, while ann's own edit link on the removed space 3 keeps its full level.
    QTest::newRow("public") << 1 << 1 << edit;
    QTest::newRow("public, removed") << 1 << 2 << browse;
    QTest::newRow("own edit link, removed") << 1 << 3 << edit;
    QTest::newRow("own browse link") << 1 << 4 << browse;
    // Ann is in both linked groups of space 5: group 10 with can_edit 1 and group 11 with can_edit
    // 0. The higher level has to win whichever link is read first.
    QTest::newRow("group edit beats group browse") << 1 << 5 << edit;
    QTest::newRow("group browse") << 1 << 6 << browse;
    QTest::newRow("disabled group") << 1 << 7 << none;
    QTest::newRow("no link") << 1 << 8 << none;
    QTest::newRow("group edit beats own browse") << 1 << 9 << edit;
    QTest::newRow("no links: public") << 2 << 1 << edit;
    QTest::newRow("no links: public, removed") << 2 << 2 << browse;
    QTest::newRow("no links: another's link") << 2 << 3 << none;
    QTest::newRow("no links: another's group") << 2 << 5 << none;
    // Ids that belong to no user still get the public spaces. The group links of space 5 hold NULL
    // as user_id, and user -1 must not be matched to them.
    QTest::newRow("user 0: public") << 0 << 1 << edit;
    QTest::newRow("user 0: public, removed") << 0 << 2 << browse;
    QTest::newRow("user 0: a link") << 0 << 4 << none;
    QTest::newRow("user -1: a group's") << -1 << 5 << none;
}

void TestMediaSpaceListings::rights()
{
    QFETCH(int, user);
    QFETCH(int, space);
    QFETCH(int, level);
    // A space missing from the listing counts as no access, which is how the "none" rows pass: the
    // listing need not contain an entry for them.
    int found = Qorm::AccessNone;
    for (const auto &permission : MediaSpace::allSpaceIDsUserHasPermission(user)) {
        if (permission.first == spaceUuid(space))
            found = permission.second;
    }
    QCOMPARE(found, level);
}

// Spaces 5 and 9 reach ann through two links each, so a plain join would list them twice. The loop
// also checks the order: once a browse entry has been seen, no edit entry may follow.
void TestMediaSpaceListings::rightsListEachSpaceOnce()
{
    const auto permissions = MediaSpace::allSpaceIDsUserHasPermission(1);
    QSet<QUuid> seen;
    bool browseSeen = false;
    for (const auto &permission : permissions) {
        QVERIFY(!seen.contains(permission.first));
        seen.insert(permission.first);
        // Edit comes first.
        if (permission.second == Qorm::AccessBrowse)
            browseSeen = true;
        else
            QVERIFY(!browseSeen);
    }
    // Ann gets spaces 1, 2, 3, 4, 5, 6 and 9. Space 7 hangs on the disabled group and space 8 has
    // no link, so neither appears.
    QCOMPARE(seen.size(), 7);
}

// Uses ben, who has no links, so the result is just the two public spaces. Unlike the id listing,
// the entries carry whole records, and the site name shows that the joined site was loaded as
// well. No order is assumed.
void TestMediaSpaceListings::spacesWithRights()
{
    const auto spaces = MediaSpace::allSpacesUserHasPermission(2);
    QCOMPARE(spaces.size(), 2);
    for (const auto &entry : spaces) {
        if (entry.first.id() == 1) {
            QCOMPARE(entry.second, Qorm::AccessEdit);
            QCOMPARE(entry.first.site().name(), QStringLiteral("north"));
        } else {
            QCOMPARE(entry.first.name(), QStringLiteral("PubGone"));
            QCOMPARE(entry.second, Qorm::AccessBrowse);
        }
    }
}

void TestMediaSpaceListings::groupLinks()
{
    // Group 10 has edit links on spaces 5 and 9. Both links of group 11 have can_edit 0, so asking
    // for its edit links must give an empty set.
    QCOMPARE(MediaSpace::allSpaceIDsLinkedWithGroup(10, true), QSet<QUuid>({spaceUuid(5), spaceUuid(9)}));
    QCOMPARE(MediaSpace::allSpaceIDsLinkedWithGroup(11, false), QSet<QUuid>({spaceUuid(5), spaceUuid(6)}));
    QCOMPARE(MediaSpace::allSpaceIDsLinkedWithGroup(11, true), QSet<QUuid>());
    // Started just before the call with group 0, because that id has to be turned down without
    // sending any statement.
    StatementLog log;
    QCOMPARE(MediaSpace::allSpaceIDsLinkedWithGroup(0, true), QSet<QUuid>());
    QCOMPARE(log.statements(), QStringList());
}

void TestMediaSpaceListings::rightsOverManySpaces()
{
    // More spaces than one statement's list of UUIDs takes.
    DirectConnection direct;
    QStringList rows;
    // Ids 100 to 2599 make 2500 rows and stay clear of the fixture's ids 1 to 9. The first arg()
    // fills both places marked %1 with the id, and the second puts the UUID in %2.
    for (int id = 100; id < 2600; ++id)
        rows << QStringLiteral("(%1, '%2', 'many %1', 'velmorant', 1)").arg(id).arg(spaceUuid(id).toString());
    QVERIFY2(direct.exec(QStringLiteral("INSERT INTO velmorant.media_spaces (media_space_id, uuid, media_space_name, "
                                        "media_space_type, is_public) VALUES ")
                 + rows.join(QLatin1Char(','))),
        qPrintable(direct.lastError()));
    const auto spaces = MediaSpace::allSpacesUserHasPermission(2);
    // The 2500 new public spaces plus Pub and PubGone. A batch that is dropped or read twice
    // changes this number, and the loop below catches entries whose record was never filled.
    QCOMPARE(spaces.size(), 2502);
    for (const auto &entry : spaces)
        QVERIFY(entry.first.isValid());
}

void TestMediaSpaceListings::records()
{
    const QList<MediaSpaceData> all = MediaSpace::allSpaces();
    QCOMPARE(all.size(), 9);
    for (const MediaSpaceData &space : all) {
        // A record fresh from the database must have no changes marked, or a later save would
        // write fields nobody edited.
        QVERIFY(!space.isDirty());
        if (space.id() == 1 || space.id() == 4)
            QCOMPARE(space.site().name(), QStringLiteral("north"));
    }
    // Listings by type include removed spaces: PubGone is removed and still listed as smb. That
    // leaves 9 - 2 = 7 for the opposite listing. The online listing drops the removed spaces 2 and
    // 3 instead.
    QCOMPARE(names(MediaSpace::allSpaces(Qorm::SpaceTypeSmb)), QStringList({"GroupMix", "PubGone"}));
    QCOMPARE(MediaSpace::allSpacesThatArent(Qorm::SpaceTypeSmb).size(), 7);
    QCOMPARE(names(MediaSpace::allOnlineSpaces()),
        QStringList({"BrowseAndEdit", "Disabled", "GroupBrowse", "GroupMix", "Private", "Pub", "UserBrowse"}));
}

// Only the spaces are emptied; their links, users and sites stay. The listings must give empty
// lists and not fail.
void TestMediaSpaceListings::emptyTable()
{
    DirectConnection direct;
    QVERIFY(direct.empty({QStringLiteral("velmorant.media_spaces")}));
    QVERIFY(MediaSpace::allSpaces().isEmpty());
    QCOMPARE(MediaSpace::allSpaceNames(), QStringList());
}

void TestMediaSpaceListings::namesAndIds()
{
    QCOMPARE(MediaSpace::allSpaceNames().size(), 9);
    QCOMPARE(sorted(MediaSpace::allOnlineSpaceNames()),
        QStringList({"BrowseAndEdit", "Disabled", "GroupBrowse", "GroupMix", "Private", "Pub", "UserBrowse"}));
    // A space without structure type is left out too.
    QCOMPARE(sorted(MediaSpace::allOnlineSpaceNamesExcludingAvidMXFAndUniversal()),
        QStringList({"BrowseAndEdit", "Disabled", "GroupMix", "UserBrowse"}));
    DirectConnection direct;
    QVERIFY(direct.exec(QStringLiteral("INSERT INTO velmorant.media_spaces (media_space_id, uuid, media_space_name, "
                                       "media_space_type) VALUES (20, NULL, 'NoUuid', 'velmorant')")));
    // The listing by UUID leaves out the new space without one and stays at 9, while the listing
    // by database id counts it and gives 10.
    QCOMPARE(MediaSpace::allSpaceIDs().size(), 9);
    QCOMPARE(MediaSpace::allSpaceDatabaseIDs().size(), 10);
    // The spaces not removed of the system's own type keep a null UUID.
    QCOMPARE(MediaSpace::onlineVelmorantMediaSpaces().size(), 7);
    QVERIFY(MediaSpace::onlineVelmorantMediaSpaces().contains(QUuid()));
    const QList<QUuid> atSite = MediaSpace::onlineVelmorantMediaSpacesAtSite(5);
    QCOMPARE(QSet<QUuid>(atSite.cbegin(), atSite.cend()), QSet<QUuid>({spaceUuid(1), spaceUuid(4)}));
    // Site 0 does not stand for "no site": spaces 6 to 9 have a NULL site and are still not
    // returned.
    QCOMPARE(MediaSpace::onlineVelmorantMediaSpacesAtSite(0), QList<QUuid>());
}

void TestMediaSpaceListings::onlineNamedSpace()
{
    const MediaSpaceData pub = MediaSpace::onlineNamedSpace(QStringLiteral("Pub"));
    QCOMPARE(pub.id(), 1);
    QCOMPARE(pub.site().name(), QStringLiteral("north"));
    MessageCapture messages;
    // A removed space is not found by name, nor is a null name. Both give a record with id -1 and
    // log one warning each, hence the count of 2.
    QCOMPARE(MediaSpace::onlineNamedSpace(QStringLiteral("PubGone")).id(), -1);
    QCOMPARE(MediaSpace::onlineNamedSpace(QString()).id(), -1);
    QCOMPARE(messages.count(QtWarningMsg, "Qorm::MediaSpace::onlineNamedSpace: no space called"), 2);
    DirectConnection direct;
    // Renaming space 8 leaves two online spaces called Pub. The lookup then still returns a valid
    // record and logs the ambiguity; which of the two it returns is not fixed here.
    QVERIFY(direct.exec(QStringLiteral("UPDATE velmorant.media_spaces SET media_space_name = 'Pub' WHERE "
                                       "media_space_id = 8")));
    messages.clear();
    QVERIFY(MediaSpace::onlineNamedSpace(QStringLiteral("Pub")).isValid());
    QCOMPARE(messages.count(QtWarningMsg, "Multiple results for what should have been a single result query:"), 1);
}

void TestMediaSpaceListings::lookups()
{
    QCOMPARE(MediaSpace::spaceStructureType(spaceUuid(6)), MediaSpaceData::StructureUniversal);
    QCOMPARE(MediaSpace::spaceStructureType(1), MediaSpaceData::StructureAvidMxf);
    QVERIFY(MediaSpace::isMediaSpacePublic(1));
    QVERIFY(!MediaSpace::isMediaSpacePublic(4));
    // An id without a row answers false, the same as a space that is not public, so callers cannot
    // tell the two apart from the result.
    QVERIFY(!MediaSpace::isMediaSpacePublic(99));
    QVERIFY(MediaSpace::isMediaSpaceVelmorantType(1));
    QVERIFY(!MediaSpace::isMediaSpaceVelmorantType(2));
    QVERIFY(!MediaSpace::isMediaSpaceVelmorantType(99));
    // Zero and negative ids must be answered without a query, unlike 99 above, which is a possible
    // id that has no row.
    StatementLog log;
    QVERIFY(!MediaSpace::isMediaSpacePublic(0));
    QVERIFY(!MediaSpace::isMediaSpaceVelmorantType(-1));
    QCOMPARE(log.statements(), QStringList());
}

void TestMediaSpaceListings::siteForSpacesWithoutOne()
{
    DirectConnection direct;
    MessageCapture messages;
    QCOMPARE(MediaSpace::updateSiteForSpacesWithNoSite(0), Database::Util::UpdateFailed);
    QVERIFY(messages.warnings().contains(QStringLiteral("SQL::MediaSpace::updateDates - invalid media site id")));
    // Site 77 has no row, so the call fails and must leave the seven spaces without a site as they
    // were. Site 5 then takes those seven on top of its own two, which makes nine.
    QCOMPARE(MediaSpace::updateSiteForSpacesWithNoSite(77), Database::Util::UpdateFailed);
    QCOMPARE(direct.count(QStringLiteral("velmorant.media_spaces WHERE site_id IS NULL")), 7);
    QCOMPARE(MediaSpace::updateSiteForSpacesWithNoSite(5), Database::Util::Updated);
    QCOMPARE(direct.count(QStringLiteral("velmorant.media_spaces WHERE site_id = 5")), 9);
    // Nothing is left to change the second time, and that is reported as Unchanged and not as a
    // failure.
    QCOMPARE(MediaSpace::updateSiteForSpacesWithNoSite(5), Database::Util::Unchanged);
}

// Runs with a QCoreApplication, so no display is needed. The .moc include below it is required
// because the Q_OBJECT class is defined in a .cpp file.
QTEST_GUILESS_MAIN(TestMediaSpaceListings)
#include "tst_media_space_listings.moc"
