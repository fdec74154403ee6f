// Members and editors of resources kept as links in one table: user and group maps over the
// project links, replacing the links without losing any, and the map shared by threads.
#include "DatabaseTestSupport.h"
#include "MessageCapture.h"
#include "TestFixtures.h"
#include "TestHelpers.h"

#include "database/core/Connection.h"
#include "database/maps/PermissionMap.h"

#include <QSqlQuery>
#include <QtTest>

#include <algorithm>
#include <atomic>

using Database::Connection;
using Database::PermissionMap;
using DatabaseTest::DirectConnection;

namespace {

// Full name of the link table with its schema. It serves for emptying and counting rows over a
// direct connection; the maps take schema and table as two separate arguments.
const QString gLinks = QStringLiteral("qorm_bins.link_project_members");

// Builds the map most tests use. The last argument picks the kind of member: false works on links
// with a user_id, true on links with a group_id. Tests that need groups call the constructor
// themselves.
PermissionMap userMap()
{
    return PermissionMap(
        QStringLiteral("qorm_bins"), QStringLiteral("link_project_members"), QStringLiteral("project_id"), false);
}

// Takes the list by value, so the caller's list keeps its order. Tests go through this because
// they make no demand on the order in which the map returns names or ids.
template<typename T>
QList<T> sorted(QList<T> list)
{
    std::sort(list.begin(), list.end());
    return list;
}

// Turns braced ids into a real QSet<int>, which updateMembers accepts where it also accepts a
// Maybe. An id given twice counts once.
QSet<int> setOf(std::initializer_list<int> ids)
{
    return QSet<int>(ids);
}

// One row to write. Set either user or group and leave the other at -1. Tests fill it by position,
// as in {id, -1, canEdit, readOnly}, so the order of the fields must stay.
struct Link
{
    int user = -1;
    int group = -1;
    bool canEdit = false;
    bool readOnly = false;
};

// Writes a link past PermissionMap, so that a test's starting rows do not depend on the code it
// tests. An id of 0 or less is stored as NULL, which is what makes a row a user link or a group
// link. A name missing from m_users or m_groups yields 0 and therefore also ends up as NULL.
bool addLink(DirectConnection &direct, int project, const Link &link)
{
    return direct.exec(QStringLiteral("INSERT INTO qorm_bins.link_project_members "
                                      "( project_id, user_id, group_id, can_edit, read_only ) VALUES( ?, ?, ?, ?, ? )"),
        {project, link.user > 0 ? QVariant(link.user) : QVariant(QVariant::Int),
            link.group > 0 ? QVariant(link.group) : QVariant(QVariant::Int), link.canEdit, link.readOnly});
}

// "member:can_edit:read_only" of every link of the kind, by member id.
QString links(DirectConnection &direct, int project, const QString &column = QStringLiteral("user_id"))
{
    // A column name cannot be bound as a value, so it is put into the text at all three places of
    // %1, while the project is bound. With no matching link GROUP_CONCAT gives NULL, which becomes
    // an empty string here.
    return direct
        .value(
            QStringLiteral("SELECT GROUP_CONCAT(CONCAT(%1, ':', can_edit, ':', read_only) ORDER BY %1 SEPARATOR ' ') "
                           "FROM qorm_bins.link_project_members WHERE project_id=? AND %1 IS NOT NULL")
                .arg(column),
            {project})
        .toString();
}

// Writes one expected link in the format that links() reads: link(7, true, false) gives "7:1:0".
// Several are joined by one space, in ascending order of id, to match the SQL text.
QString link(int member, bool canEdit, bool readOnly)
{
    return QStringLiteral("%1:%2:%3").arg(member).arg(int(canEdit)).arg(int(readOnly));
}

} // namespace

// Each test writes its starting links through a DirectConnection, calls the map, and then checks
// the rows directly or through the map's own queries. Qt Test calls init before every test
// function and every data row, so no test sees the links of another, and the project numbers can
// be chosen freely.
class TestPermissionMap : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanupTestCase();

    void listsNamesAndIdsByKind_data();
    void listsNamesAndIdsByKind();
    void invalidResourceListsNothingWithoutStatement();
    void editorNamesCarryTheirReadOnlyMark();
    void addMembersMakesAnIdInBothSetsOneEditor();
    void updateMembersKeepsWhatIsNotGiven_data();
    void updateMembersKeepsWhatIsNotGiven();
    void updateMembersLeavesTheOtherKind();
    void updateMembersKeepsReadOnlyMarks();
    void failedUpdateLosesNoMember();
    void singleLinkQuestions_data();
    void singleLinkQuestions();
    void modifyChangesOneFlag();
    void removeMemberDropsOnlyItsLinks();
    void sharedByFourThreads();

private:
    // Built together with the test object, so before initTestCase asks whether it is valid, and
    // kept until the run ends.
    DatabaseTest::Environment m_environment;
    TestFixtures::ServerInfo m_server;
    // Name to id for the rows that init has just inserted. The server hands out the ids, so tests
    // look them up here and never write them as numbers.
    QMap<QString, int> m_users;
    QMap<QString, int> m_groups;
};

void TestPermissionMap::initTestCase()
{
    // When a check fails here, Qt Test runs none of the test functions. The server's own reason is
    // printed, so a missing server can be told from a broken test.
    QVERIFY(m_environment.isValid());
    m_server = TestFixtures::mariadb();
    QVERIFY2(m_server.valid, qPrintable(m_server.reason));
}

void TestPermissionMap::init()
{
    QVERIFY(DatabaseTest::useFixtureServer());
    QVERIFY(Connection::instance()->openIfNecessary());
    DirectConnection direct;
    // Users and groups are emptied along with the links, because the same names are inserted again
    // below and are then looked up by name.
    QVERIFY(direct.empty({gLinks, QStringLiteral("admin.users"), QStringLiteral("admin.user_groups")}));
    m_users.clear();
    m_groups.clear();
    for (const QString &name :
        {QStringLiteral("ann"), QStringLiteral("bob"), QStringLiteral("cem"), QStringLiteral("dee")}) {
        QVERIFY(direct.exec(QStringLiteral("INSERT INTO admin.users ( username ) VALUES( ? )"), {name}));
        // The id is read back by name, which is unambiguous since the table was empty before the
        // loop. Names go in alphabetically, so ann has the lowest id and dee the highest; the
        // expected texts for links() rely on that order.
        m_users.insert(
            name, direct.value(QStringLiteral("SELECT user_id FROM admin.users WHERE username=?"), {name}).toInt());
    }
    // Groups are numbered in a table of their own, so a group and a user can have the same id.
    // Only the column a link fills tells them apart.
    for (const QString &name : {QStringLiteral("news"), QStringLiteral("sport")}) {
        QVERIFY(direct.exec(QStringLiteral("INSERT INTO admin.user_groups ( groupname ) VALUES( ? )"), {name}));
        m_groups.insert(name,
            direct.value(QStringLiteral("SELECT group_id FROM admin.user_groups WHERE groupname=?"), {name}).toInt());
    }
}

void TestPermissionMap::cleanupTestCase()
{
    // Qt Test also calls this when initTestCase failed, and then no init has asked for a
    // connection. The check covers that case.
    if (Connection::haveInstance())
        Connection::remove();
}

// An editor is a member too: bob and sport stand in both lists of their row. The names are in
// alphabetical order because they are compared with sorted results.
void TestPermissionMap::listsNamesAndIdsByKind_data()
{
    QTest::addColumn<bool>("groups");
    QTest::addColumn<QStringList>("members");
    QTest::addColumn<QStringList>("editors");
    QTest::newRow("users") << false << QStringList {"ann", "bob", "cem"} << QStringList {"bob"};
    QTest::newRow("groups") << true << QStringList {"news", "sport"} << QStringList {"sport"};
}

// User and group links lie on the same project in both data rows, so a map that ignored its kind
// would return too much.
void TestPermissionMap::listsNamesAndIdsByKind()
{
    QFETCH(bool, groups);
    QFETCH(QStringList, members);
    QFETCH(QStringList, editors);
    DirectConnection direct;
    const int project = 7;
    for (const QString &name : {"ann", "bob", "cem"})
        QVERIFY(addLink(direct, project, {m_users.value(name), -1, name == QLatin1String("bob"), false}));
    for (const QString &name : {"news", "sport"})
        QVERIFY(addLink(direct, project, {-1, m_groups.value(name), name == QLatin1String("sport"), false}));
    // dee is an editor on project 8 only. If a query left out the project, her name would turn up
    // in the results for project 7.
    QVERIFY(addLink(direct, project + 1, {m_users.value("dee"), -1, true, false}));

    PermissionMap map(
        QStringLiteral("qorm_bins"), QStringLiteral("link_project_members"), QStringLiteral("project_id"), groups);
    const QMap<QString, int> &ids = groups ? m_groups : m_users;
    QList<int> memberIds, editorIds;
    for (const QString &name : members)
        memberIds.append(ids.value(name));
    for (const QString &name : editors)
        editorIds.append(ids.value(name));
    // The expected names are sorted already, but the expected ids follow the order of the names,
    // so for ids both sides are sorted.
    QCOMPARE(sorted(map.memberNames(project)), members);
    QCOMPARE(sorted(map.editorNames(project)), editors);
    QCOMPARE(sorted(map.memberIds(project)), sorted(memberIds));
    QCOMPARE(sorted(map.editorIds(project)), sorted(editorIds));
}

// An empty result alone would prove little, since no link has resource 0 or -1 and a query would
// find nothing either. The statement log shows that the map answers without asking the server.
void TestPermissionMap::invalidResourceListsNothingWithoutStatement()
{
    DirectConnection direct;
    QVERIFY(addLink(direct, 3, {m_users.value("ann"), -1, true, false}));
    PermissionMap map = userMap();
    // Starts after the link is written and the map is built, so that only the ten calls in the
    // loop are judged.
    DatabaseTest::StatementLog log;
    for (int resource : {0, -1}) {
        QVERIFY(map.memberNames(resource).isEmpty());
        QVERIFY(map.memberIds(resource).isEmpty());
        QVERIFY(map.editorNames(resource).isEmpty());
        QVERIFY(map.editorIds(resource).isEmpty());
        QVERIFY(map.editorNamesWithReadOnly(resource).isEmpty());
    }
    QVERIFY(log.statements().isEmpty());
}

// The result maps each editor's name to the read-only mark. cem has the mark but may not edit, so
// he must be missing; ann gives true and bob false.
void TestPermissionMap::editorNamesCarryTheirReadOnlyMark()
{
    DirectConnection direct;
    QVERIFY(addLink(direct, 5, {m_users.value("ann"), -1, true, true}));
    QVERIFY(addLink(direct, 5, {m_users.value("bob"), -1, true, false}));
    QVERIFY(addLink(direct, 5, {m_users.value("cem"), -1, false, true}));
    PermissionMap map = userMap();
    const QMap<QString, bool> expected {{QStringLiteral("ann"), true}, {QStringLiteral("bob"), false}};
    QCOMPARE(map.editorNamesWithReadOnly(5), expected);
}

// bob is in both the member set and the editor set. He must get one link with can_edit 1, not a
// second one as a viewer, so two links result from three given ids.
void TestPermissionMap::addMembersMakesAnIdInBothSetsOneEditor()
{
    PermissionMap map = userMap();
    const int ann = m_users.value("ann"), bob = m_users.value("bob");
    QVERIFY(map.addMembers(9, setOf({ann, bob}), setOf({bob})));
    DirectConnection direct;
    QCOMPARE(links(direct, 9), link(ann, false, false) + ' ' + link(bob, true, false));
    // Nothing to add is a success, not an error.
    QVERIFY(map.addMembers(9, {}, {}));
}

// bob has a single link with can_edit 1, which makes him both. A set that is not given differs
// from a given empty one, so each set has a bool column beside its list. The expected viewers are
// members without edit rights.
void TestPermissionMap::updateMembersKeepsWhatIsNotGiven_data()
{
    // Before: ann and bob members, bob and cem editors.
    QTest::addColumn<bool>("giveMembers");
    QTest::addColumn<QStringList>("members");
    QTest::addColumn<bool>("giveEditors");
    QTest::addColumn<QStringList>("editors");
    QTest::addColumn<QStringList>("expectedViewers");
    QTest::addColumn<QStringList>("expectedEditors");
    // Only editors are given, so nobody may drop out: bob and cem lose can_edit but stay as
    // viewers beside ann, and dee joins as editor.
    QTest::newRow("editors only: former editors stay members")
        << false << QStringList() << true << QStringList {"dee"} << QStringList {"ann", "bob", "cem"}
        << QStringList {"dee"};
    // The given members replace the viewers, so ann goes and dee comes. bob and cem stay because
    // the editors were not given.
    QTest::newRow("members only: editors stay editors")
        << true << QStringList {"dee"} << false << QStringList() << QStringList {"dee"} << QStringList {"bob", "cem"};
    QTest::newRow("both") << true << QStringList {"ann"} << true << QStringList {"dee"} << QStringList {"ann"}
                          << QStringList {"dee"};
    QTest::newRow("neither keeps all") << false << QStringList() << false << QStringList() << QStringList {"ann"}
                                       << QStringList {"bob", "cem"};
    // Both sets are given, though empty, so all three links go. The row above has the same empty
    // lists but does not give them, and keeps everything.
    QTest::newRow("empty sets remove all")
        << true << QStringList() << true << QStringList() << QStringList() << QStringList();
}

void TestPermissionMap::updateMembersKeepsWhatIsNotGiven()
{
    QFETCH(bool, giveMembers);
    QFETCH(QStringList, members);
    QFETCH(bool, giveEditors);
    QFETCH(QStringList, editors);
    QFETCH(QStringList, expectedViewers);
    QFETCH(QStringList, expectedEditors);
    DirectConnection direct;
    QVERIFY(addLink(direct, 4, {m_users.value("ann"), -1, false, false}));
    QVERIFY(addLink(direct, 4, {m_users.value("bob"), -1, true, false}));
    QVERIFY(addLink(direct, 4, {m_users.value("cem"), -1, true, false}));
    const auto idsOf = [this](const QStringList &names) {
        QSet<int> ids;
        for (const QString &name : names)
            ids.insert(m_users.value(name));
        return ids;
    };
    PermissionMap map = userMap();
    // An empty Maybe stands for "not given". Both sides of each ?: are written as Maybe so that
    // they have one type.
    QVERIFY(map.updateMembers(4, giveMembers ? Maybe<QSet<int>>(idsOf(members)) : Maybe<QSet<int>>(),
        giveEditors ? Maybe<QSet<int>>(idsOf(editors)) : Maybe<QSet<int>>()));
    // memberNames also returns the editors. They are taken out here, so that a member who wrongly
    // kept or gained edit rights shows up in the wrong list.
    QStringList viewers = map.memberNames(4);
    for (const QString &editor : map.editorNames(4))
        viewers.removeAll(editor);
    QCOMPARE(sorted(viewers), expectedViewers);
    QCOMPARE(sorted(map.editorNames(4)), expectedEditors);
}

// Two maps of different kinds work on the same project in turn. After each update the other kind
// is read, since replacing links by project alone would delete its rows as well.
void TestPermissionMap::updateMembersLeavesTheOtherKind()
{
    DirectConnection direct;
    QVERIFY(addLink(direct, 2, {m_users.value("ann"), -1, true, false}));
    QVERIFY(addLink(direct, 2, {-1, m_groups.value("news"), false, false}));
    PermissionMap users = userMap();
    PermissionMap groups(
        QStringLiteral("qorm_bins"), QStringLiteral("link_project_members"), QStringLiteral("project_id"), true);
    // Removes ann, the only user link, and must leave news. The next update then swaps news for
    // sport while the users stay empty.
    QVERIFY(users.updateMembers(2, QSet<int>(), QSet<int>()));
    QCOMPARE(groups.memberNames(2), QStringList {"news"});
    QVERIFY(groups.updateMembers(2, QSet<int>(), setOf({m_groups.value("sport")})));
    QCOMPARE(users.memberNames(2), QStringList());
    QCOMPARE(groups.memberNames(2), QStringList {"sport"});
    QVERIFY(users.updateMembers(2, setOf({m_users.value("bob")}), Maybe<QSet<int>>()));
    QCOMPARE(groups.editorNames(2), QStringList {"sport"});
    QCOMPARE(users.memberNames(2), QStringList {"bob"});
}

// Updating replaces links, but callers give only ids, so the map has to carry read_only over from
// the old link. ann goes from 1:1 to 0:1, and cem starts with 0.
void TestPermissionMap::updateMembersKeepsReadOnlyMarks()
{
    DirectConnection direct;
    const int ann = m_users.value("ann"), bob = m_users.value("bob"), cem = m_users.value("cem");
    QVERIFY(addLink(direct, 6, {ann, -1, true, true}));
    QVERIFY(addLink(direct, 6, {bob, -1, false, false}));
    PermissionMap map = userMap();
    // ann becomes a plain member, cem is new: only ann's link had the mark.
    QVERIFY(map.updateMembers(6, setOf({ann, bob, cem}), setOf({cem})));
    QCOMPARE(links(direct, 6),
        QStringList({link(ann, false, true), link(bob, false, false), link(cem, true, false)}).join(' '));
}

// The update would drop bob, add two members and keep ann as editor. One refused insert must undo
// all of it, including the old links' removal and their flags.
void TestPermissionMap::failedUpdateLosesNoMember()
{
    DirectConnection direct;
    const int ann = m_users.value("ann"), bob = m_users.value("bob");
    QVERIFY(addLink(direct, 8, {ann, -1, true, true}));
    QVERIFY(addLink(direct, 8, {bob, -1, false, false}));
    const QString before = links(direct, 8);
    // The table refuses one of the new links.
    DatabaseTest::FailureInjector refused(direct, QStringLiteral("qorm_bins.link_project_members"),
        DatabaseTest::FailureInjector::Event::Insert, QStringLiteral("user_id"), 4242);
    QVERIFY2(refused.isValid(), qPrintable(refused.error()));

    PermissionMap map = userMap();
    MessageCapture capture;
    // cem is a valid new member beside the refused id 4242, so part of the work may already be
    // done when the refusal comes. The set has no fixed order, so the test cannot depend on which
    // is first.
    QVERIFY(!map.updateMembers(8, setOf({4242, m_users.value("cem")}), setOf({ann})));
    QCOMPARE(links(direct, 8), before);
    QVERIFY(!capture.warnings().filter(QStringLiteral("PermissionMap::updateMembers")).isEmpty());
    // The connection is usable afterwards, outside any transaction.
    QVERIFY(map.addMember(8, m_users.value("dee"), false));
    // A second connection sees only committed rows. ann, bob and the added dee make 3; had
    // addMember landed in a transaction left open, the count would be 2.
    DirectConnection other;
    QCOMPARE(other.count(gLinks), 3);
}

// memberHasAccessOnResource has three answers, so access is an int: -1 for an absent value, 0 for
// false, 1 for true. The row with two equal links must give the same answers as one editor link.
void TestPermissionMap::singleLinkQuestions_data()
{
    QTest::addColumn<int>("links");
    QTest::addColumn<bool>("canEdit");
    QTest::addColumn<bool>("readOnly");
    QTest::addColumn<bool>("visible");
    QTest::addColumn<bool>("existing");
    QTest::addColumn<int>("access"); // -1 none, 0 viewer, 1 editor
    QTest::addColumn<bool>("readOnlyMember");
    QTest::newRow("no link") << 0 << false << false << false << false << -1 << false;
    QTest::newRow("viewer") << 1 << false << false << true << true << 0 << false;
    QTest::newRow("editor") << 1 << true << false << true << true << 1 << false;
    QTest::newRow("read-only viewer") << 1 << false << true << true << true << 0 << true;
    QTest::newRow("linked twice") << 2 << true << false << true << true << 1 << false;
}

void TestPermissionMap::singleLinkQuestions()
{
    // This local variable hides the helper function links() for the rest of the test.
    QFETCH(int, links);
    QFETCH(bool, canEdit);
    QFETCH(bool, readOnly);
    QFETCH(bool, visible);
    QFETCH(bool, existing);
    QFETCH(int, access);
    QFETCH(bool, readOnlyMember);
    DirectConnection direct;
    const int ann = m_users.value("ann");
    for (int i = 0; i < links; ++i)
        QVERIFY(addLink(direct, 11, {ann, -1, canEdit, readOnly}));
    // A group of the same id on the resource does not count for the user.
    QVERIFY(addLink(direct, 11, {-1, ann, true, true}));
    // The group link above has both flags set. In the "no link" row a query that did not look at
    // the kind would therefore answer yes to every question.
    PermissionMap map = userMap();
    QCOMPARE(map.isVisibleToMember(11, ann), visible);
    QCOMPARE(map.isMemberExisting(11, ann), existing);
    // Absent means there is no link, while a present false means a viewer. The value may only be
    // read after the presence check.
    const Maybe<bool> hasAccess = map.memberHasAccessOnResource(11, ann);
    QCOMPARE(hasAccess.isPresent(), access != -1);
    if (hasAccess)
        QCOMPARE(hasAccess.value(), access == 1);
    QCOMPARE(map.isReadOnlyMember(11, ann), readOnlyMember);
}

// ann and bob start equal and each gets one flag changed, so the final text shows both that the
// flag was set and that the other flag and the other member were left alone. The server by default
// reports zero affected rows for an unchanged row, so that number cannot decide success.
void TestPermissionMap::modifyChangesOneFlag()
{
    DirectConnection direct;
    const int ann = m_users.value("ann"), bob = m_users.value("bob");
    QVERIFY(addLink(direct, 12, {ann, -1, false, false}));
    QVERIFY(addLink(direct, 12, {bob, -1, false, false}));
    PermissionMap map = userMap();
    QVERIFY(map.modifyMember(12, ann, true));
    QVERIFY(map.modifyReadOnlyOnMember(12, bob, true));
    // An unchanged row still counts as success.
    QVERIFY(map.modifyReadOnlyOnMember(12, bob, true));
    QCOMPARE(links(direct, 12), link(ann, true, false) + ' ' + link(bob, false, true));
}

// Three links carry the same number: a user on project 13, a user on project 14 and a group on
// project 13. Only the first may go, so the delete has to match project, kind and id together.
void TestPermissionMap::removeMemberDropsOnlyItsLinks()
{
    DirectConnection direct;
    const int ann = m_users.value("ann");
    QVERIFY(addLink(direct, 13, {ann, -1, false, false}));
    QVERIFY(addLink(direct, 14, {ann, -1, false, false}));
    QVERIFY(addLink(direct, 13, {-1, ann, false, false}));
    PermissionMap map = userMap();
    QVERIFY(map.removeMember(13, ann));
    QCOMPARE(links(direct, 13), QString());
    QCOMPARE(links(direct, 13, QStringLiteral("group_id")), link(ann, false, false));
    QCOMPARE(links(direct, 14), link(ann, false, false));
}

// All threads use one map object, but each has its own project, so they share the object and the
// table without changing each other's links.
void TestPermissionMap::sharedByFourThreads()
{
    PermissionMap map = userMap();
    const QList<int> users = m_users.values();
    std::atomic<int> failures {0};
    runTogether(4, [&](int t) {
        const int project = 100 + t;
        for (int round = 0; round < 5; ++round) {
            const QSet<int> members(users.cbegin(), users.cend());
            // The editor moves on each round. With four users thread 1 picks positions 1, 2, 3, 0,
            // 1, so each update has a link to promote and one to demote.
            const QSet<int> editors {users.at((t + round) % users.size())};
            // Failures are counted in an atomic, because a QVERIFY here would only return from the
            // lambda and not from the test.
            if (!map.updateMembers(project, members, editors))
                ++failures;
            if (map.memberIds(project).size() != users.size() || map.editorIds(project).size() != 1)
                ++failures;
            if (!map.isVisibleToMember(project, users.first()))
                ++failures;
        }
    });
    QCOMPARE(failures.load(), 0);
    DirectConnection direct;
    // Four projects with four users each give 16 links. More would mean that a later round added
    // links instead of replacing them.
    QCOMPARE(direct.count(gLinks), 4 * users.size());
}

// Runs the tests with a QCoreApplication, so no display is needed. The class is declared in a
// source file, so its moc output has to be included below.
QTEST_GUILESS_MAIN(TestPermissionMap)
#include "tst_permission_map.moc"
