// The users table read and written directly: records with the rights their groups give, the
// dirty-only update, single questions about a user and the lists of users.
#include "DatabaseTestSupport.h"
#include "MessageCapture.h"
#include "TestFixtures.h"

#include "database/core/Connection.h"
#include "database/core/DatabaseUtil.h"
#include "database/users/User.h"

#include <QtTest>

#include <algorithm>

using Database::Connection;
using DatabaseTest::DirectConnection;
using SQL::User;

// Registers the enum with QVariant's type system, so that updateResults_data can use it as a
// column type and updateResults can fetch it. The macro has to stand at global scope and ahead of
// the first use of the type there.
Q_DECLARE_METATYPE(Database::Util::UpdateResult)

namespace {

// The table names with their schema, as used for emptying, counting and failure injection. The SQL
// texts below spell the same names out again, so a renamed table has to be changed in both places.
const QString gUsers = QStringLiteral("admin.users");
const QString gGroups = QStringLiteral("admin.user_groups");
const QString gLinks = QStringLiteral("admin.link_users_groups");

using Recorder = DatabaseTest::StatementLog;

// The variable part of a users row. Tests fill it by position in braces, so the order of the
// fields matters: {"ann", 0, 0, 1, 1, flags, 1} means suspended 1, administrator 1, active 1.
// Swapping two of the int fields would still compile and quietly change what the tests store.
struct UserRow
{
    QString name;
    int apps = 0;
    int features = 0;
    // An int and not a bool, as is administrator, because singleQuestions stores 2 here to show
    // that a value other than 1 does not count as set.
    int suspended = 0;
    int administrator = 0;
    // Unsigned like the column, so that the highest bit can be stored as well.
    unsigned int flags = 0;
    // Users are active unless a test says otherwise, which keeps short forms such as {"bob"}
    // usable.
    int active = 1;
};

int addUser(DirectConnection &direct, const UserRow &row)
{
    if (!direct.exec(QStringLiteral("INSERT INTO admin.users (username, displayname, email, thumbnail, status, "
                                    "applications, features, suspended, administrator, flags, active) VALUES (?, ?, "
                                    "?, ?, ?, ?, ?, ?, ?, ?, ?)"),
            {row.name, row.name + QStringLiteral(" D."), row.name + QStringLiteral("@example.org"),
                QStringLiteral("thumb-") + row.name, QStringLiteral("at work"), row.apps, row.features, row.suspended,
                row.administrator, row.flags, row.active}))
        return -1;
    // The id is read back by name, so every user added within one test needs a name of its own.
    return direct.value(QStringLiteral("SELECT user_id FROM admin.users WHERE username=?"), {row.name}).toInt();
}

// A group with its rights; an invalid value stores NULL.
int addGroup(DirectConnection &direct, const QString &name, const QVariant &apps, const QVariant &features,
    const QVariant &administrator, const QVariant &suspended, bool enabled)
{
    // An invalid QVariant is replaced by a null one of type Int, which is bound as NULL. That
    // keeps "no value stored" apart from a stored 0, the difference the group "blank" exists for.
    if (!direct.exec(QStringLiteral("INSERT INTO admin.user_groups (groupname, applications, features, "
                                    "administrator, suspended, enabled) VALUES (?, ?, ?, ?, ?, ?)"),
            {name, apps.isValid() ? apps : QVariant(QVariant::Int),
                features.isValid() ? features : QVariant(QVariant::Int),
                administrator.isValid() ? administrator : QVariant(QVariant::Int),
                suspended.isValid() ? suspended : QVariant(QVariant::Int), int(enabled)}))
        return -1;
    return direct.value(QStringLiteral("SELECT group_id FROM admin.user_groups WHERE groupname=?"), {name}).toInt();
}

// The group comes first and the user second. Both are plain ints, so the compiler does not notice
// swapped arguments.
bool link(DirectConnection &direct, int groupId, int userId)
{
    return direct.exec(
        QStringLiteral("INSERT INTO admin.link_users_groups (group_id, user_id) VALUES (?, ?)"), {groupId, userId});
}

// Works on a copy and leaves the caller's list as it was. Lists of names are compared through it,
// so the tests do not depend on the order in which rows arrive.
QStringList sorted(QStringList list)
{
    list.sort();
    return list;
}

// Turns an optional value into one int for the test tables: -1 means that nothing was set, 0 that
// a value was set and holds no rights. A plain value() would mix up these two cases.
int maybeInt(const Maybe<Qorm::Apps> &value)
{
    return value ? int(value.value()) : -1;
}

int maybeInt(const Maybe<Qorm::Features> &value)
{
    return value ? int(value.value()) : -1;
}

// Gives three answers, -1 for not set, 0 for false and 1 for true, so a group that denies a right
// can be told from a read that did not look at groups.
int maybeInt(const Maybe<bool> &value)
{
    return value ? int(value.value()) : -1;
}

} // namespace

// Qt Test runs the private slots in the order of their declaration and calls a slot once for each
// row of the slot of the same name with _data. Rows are written and checked through a
// DirectConnection, while the calls to User go through the shared Connection, so a mistake in User
// cannot hide itself in the check.
class TestUsers : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanupTestCase();

    void columnTypes_data();
    void columnTypes();
    void readWithGroupOptions_data();
    void readWithGroupOptions();
    void readChoosesColumnByValueType();
    void readFillsEveryColumn();
    void badReadsSendNothing_data();
    void badReadsSendNothing();
    void createStoresUserWithoutDeleteOwnFiles();
    void createRefusesBadUsers();
    void updateWritesDirtyFields_data();
    void updateWritesDirtyFields();
    void updateResults_data();
    void updateResults();
    void failedUpdateKeepsMarks();
    void deleteUser();
    void singleQuestions_data();
    void singleQuestions();
    void idsAndNames();
    void lists_data();
    void lists();
    void rightsOfNamedUser();

private:
    // Both are members and not locals of initTestCase, so they live until the test object is
    // destroyed, which is after cleanupTestCase has removed the connection.
    DatabaseTest::Environment m_environment;
    TestFixtures::ServerInfo m_server;
};

// The order counts: the environment and the server must be there before the fixture server is
// selected, and it must be selected before the shared Connection is opened. If a check fails here,
// Qt Test runs none of the test functions.
void TestUsers::initTestCase()
{
    QVERIFY(m_environment.isValid());
    m_server = TestFixtures::mariadb();
    QVERIFY2(m_server.valid, qPrintable(m_server.reason));
    QVERIFY(DatabaseTest::useFixtureServer());
    QVERIFY(Connection::instance()->openIfNecessary());
}

// Runs before every data row, not only once for each function, so each row starts with three empty
// tables and adds its own users. The links are named ahead of the groups and users whose ids they
// hold.
void TestUsers::init()
{
    DirectConnection direct;
    QVERIFY2(direct.empty({gLinks, gGroups, gUsers}), qPrintable(direct.lastError()));
}

// Asks first whether there is a connection, because initTestCase may have stopped before it opened
// one.
void TestUsers::cleanupTestCase()
{
    if (Connection::haveInstance())
        Connection::remove();
}

void TestUsers::columnTypes_data()
{
    QTest::addColumn<QString>("column");
    QTest::addColumn<QStringList>("types");
    // Each column is checked against a family of types, not one exact type, so a schema that uses
    // bigint where another uses int passes as well.
    const QStringList integer {"int", "bigint", "smallint", "mediumint", "tinyint"};
    const QStringList text {"varchar", "text", "mediumtext", "longtext", "char"};
    QTest::newRow("user_id") << "user_id" << integer;
    QTest::newRow("username") << "username" << text;
    QTest::newRow("displayname") << "displayname" << text;
    QTest::newRow("email") << "email" << text;
    QTest::newRow("thumbnail") << "thumbnail" << text;
    QTest::newRow("status") << "status" << text;
    QTest::newRow("features") << "features" << integer;
    QTest::newRow("applications") << "applications" << integer;
    QTest::newRow("suspended") << "suspended" << integer;
    QTest::newRow("administrator") << "administrator" << integer;
    QTest::newRow("flags") << "flags" << integer;
    QTest::newRow("active") << "active" << integer;
}

void TestUsers::columnTypes()
{
    QFETCH(QString, column);
    QFETCH(QStringList, types);
    DirectConnection direct;
    const QString type = direct
                             .value(QStringLiteral("SELECT DATA_TYPE FROM information_schema.columns WHERE "
                                                   "TABLE_SCHEMA='admin' AND TABLE_NAME='users' AND COLUMN_NAME=?"),
                                 {column})
                             .toString();
    // The type found is the failure message, so a failing row shows at once what the column really
    // is.
    QVERIFY2(types.contains(type), qPrintable(type));
    // DATA_TYPE gives only the base name, such as "int". Whether the column is unsigned appears
    // only in COLUMN_TYPE, and it matters here because flags uses all 32 bits: 4294967295 does not
    // fit into a signed int column.
    if (column == QLatin1String("flags")) {
        const QString full = direct
                                 .value(QStringLiteral("SELECT COLUMN_TYPE FROM information_schema.columns WHERE "
                                                       "TABLE_SCHEMA='admin' AND TABLE_NAME='users' AND "
                                                       "COLUMN_NAME='flags'"))
                                 .toString();
        QVERIFY2(full.contains(QLatin1String("unsigned")), qPrintable(full));
    }
}

// The options are bits that add up. 1 fills the inherited values from the enabled groups, 2 also
// merges them into the user's own rights but has an effect only together with 1, and 4 reads the
// group names. So 3 means inherit and merge, and 7 means all of it.
void TestUsers::readWithGroupOptions_data()
{
    // The user's own rights: Zuredi and ingest. Groups: news (enabled: control, scan), sport
    // (enabled administrator and suspended group: automation, upload), archive (disabled
    // administrator and suspended group: pelorin, download), blank (enabled, NULL rights).
    QTest::addColumn<bool>("administrator");
    QTest::addColumn<QStringList>("groups");
    QTest::addColumn<int>("options");
    // What apps() and features() of the returned record hold. Without merging these are the user's
    // own rights, with 1+2 the groups' rights are added to them.
    QTest::addColumn<int>("apps");
    QTest::addColumn<int>("features");
    QTest::addColumn<bool>("ownAdmin");
    QTest::addColumn<bool>("ownSuspended");
    // -1: not set.
    QTest::addColumn<int>("inheritedApps");
    QTest::addColumn<int>("inheritedFeatures");
    QTest::addColumn<int>("inheritedAdmin");
    QTest::addColumn<int>("inheritedSuspended");
    // Keeps "names were not asked for" apart from "asked for, but there are none". The rows "no
    // options" and "4: no groups" both expect an empty list and differ only in this column.
    QTest::addColumn<bool>("namesKnown");
    QTest::addColumn<QStringList>("names");

    const int own = Qorm::AppZuredi, ownFeatures = Qorm::FeatureIngest;
    // The sets that an administrator holds. They show up in the expected values wherever the user
    // or one of the enabled groups is an administrator.
    const int admin = int(Qorm::adminApps()), adminFeatures = int(Qorm::adminFeatures());
    QTest::newRow("no options") << false << QStringList {"news", "sport"} << 0 << own << ownFeatures << false << false
                                << -1 << -1 << -1 << -1 << false << QStringList();
    QTest::newRow("1: enabled group") << false << QStringList {"news"} << 1 << own << ownFeatures << false << false
                                      << int(Qorm::AppControl) << int(Qorm::FeatureScan) << 0 << 0 << false
                                      << QStringList();
    // Rights of several groups are joined with a bitwise or. The administrator group sport adds
    // the whole administrator sets to the control of news and its own automation. The user's own
    // values stay as they were, since option 2 is missing.
    QTest::newRow("1: administrator group")
        << false << QStringList {"news", "sport"} << 1 << own << ownFeatures << false << false
        << (admin | Qorm::AppControl | Qorm::AppAutomation) << (adminFeatures | Qorm::FeatureScan | Qorm::FeatureUpload)
        << 1 << 1 << false << QStringList();
    // A user with disabled groups only inherits nothing at all, which is -1 and not 0. Compare the
    // next row, where an enabled group without rights gives 0.
    QTest::newRow("1: disabled group only") << false << QStringList {"archive"} << 1 << own << ownFeatures << false
                                            << false << -1 << -1 << -1 << -1 << false << QStringList();
    QTest::newRow("1: NULL rights") << false << QStringList {"blank"} << 1 << own << ownFeatures << false << false << 0
                                    << 0 << 0 << 0 << false << QStringList();
    QTest::newRow("2 alone changes nothing") << false << QStringList {"news", "sport"} << 2 << own << ownFeatures
                                             << false << false << -1 << -1 << -1 << -1 << false << QStringList();
    QTest::newRow("1+2: merged") << false << QStringList {"news"} << 3 << (own | Qorm::AppControl)
                                 << (ownFeatures | Qorm::FeatureScan) << false << false << int(Qorm::AppControl)
                                 << int(Qorm::FeatureScan) << 0 << 0 << false << QStringList();
    // The merge adds only the group's stored rights, automation and upload, to the user's own
    // ones, while the inherited values hold the administrator sets too. The administrator and
    // suspended marks do pass over to the user.
    QTest::newRow("1+2: administrator group turns own flags on")
        << false << QStringList {"sport"} << 3 << (own | Qorm::AppAutomation) << (ownFeatures | Qorm::FeatureUpload)
        << true << true << (admin | Qorm::AppAutomation) << (adminFeatures | Qorm::FeatureUpload) << 1 << 1 << false
        << QStringList();
    // The group news has administrator 0, so the inherited value is 0, yet the user's own mark
    // stays true: merging can only add. The administrator sets in the expected rights come from
    // the user's own mark.
    QTest::newRow("1+2: no group turns administration off")
        << true << QStringList {"news"} << 3 << (own | admin | Qorm::AppControl)
        << (ownFeatures | adminFeatures | Qorm::FeatureScan) << true << false << int(Qorm::AppControl)
        << int(Qorm::FeatureScan) << 0 << 0 << false << QStringList();
    QTest::newRow("1+2: disabled group merges nothing")
        << false << QStringList {"archive"} << 3 << own << ownFeatures << false << false << -1 << -1 << -1 << -1
        << false << QStringList();
    QTest::newRow("1+2: NULL rights merge nothing") << false << QStringList {"blank"} << 3 << own << ownFeatures
                                                    << false << false << 0 << 0 << 0 << 0 << false << QStringList();
    // Names follow membership alone. The disabled group archive is listed although it gives no
    // rights. The expected names are in sorted order because the test sorts the result.
    QTest::newRow("4: disabled groups named too")
        << false << QStringList {"news", "archive"} << 4 << own << ownFeatures << false << false << -1 << -1 << -1 << -1
        << true << QStringList {"archive", "news"};
    QTest::newRow("4: no groups") << false << QStringList() << 4 << own << ownFeatures << false << false << -1 << -1
                                  << -1 << -1 << true << QStringList();
    // With all bits set the two rules meet in one read: the names hold archive and news, but only
    // the rights of news are inherited and merged.
    QTest::newRow("1+2+4") << false << QStringList {"news", "archive"} << 7 << (own | Qorm::AppControl)
                           << (ownFeatures | Qorm::FeatureScan) << false << false << int(Qorm::AppControl)
                           << int(Qorm::FeatureScan) << 0 << 0 << true << QStringList {"archive", "news"};
}

void TestUsers::readWithGroupOptions()
{
    QFETCH(bool, administrator);
    QFETCH(QStringList, groups);
    QFETCH(int, options);
    QFETCH(int, apps);
    QFETCH(int, features);
    QFETCH(bool, ownAdmin);
    QFETCH(bool, ownSuspended);
    QFETCH(int, inheritedApps);
    QFETCH(int, inheritedFeatures);
    QFETCH(int, inheritedAdmin);
    QFETCH(int, inheritedSuspended);
    QFETCH(bool, namesKnown);
    QFETCH(QStringList, names);

    DirectConnection direct;
    UserRow row {QStringLiteral("ann"), Qorm::AppZuredi, Qorm::FeatureIngest};
    row.administrator = administrator ? 1 : 0;
    const int ann = addUser(direct, row);
    const int other = addUser(direct, {QStringLiteral("bob")});
    QVERIFY(ann > 0 && other > 0);
    // All four groups are created for each row, and only those named in the row are linked to ann.
    // A query that forgot to limit itself to ann's links would therefore pick up foreign rights.
    QMap<QString, int> ids;
    ids.insert(QStringLiteral("news"),
        addGroup(direct, QStringLiteral("news"), int(Qorm::AppControl), int(Qorm::FeatureScan), 0, 0, true));
    ids.insert(QStringLiteral("sport"),
        addGroup(direct, QStringLiteral("sport"), int(Qorm::AppAutomation), int(Qorm::FeatureUpload), 1, 1, true));
    ids.insert(QStringLiteral("archive"),
        addGroup(direct, QStringLiteral("archive"), int(Qorm::AppPelorin), int(Qorm::FeatureDownload), 1, 1, false));
    ids.insert(QStringLiteral("blank"),
        addGroup(direct, QStringLiteral("blank"), QVariant(), QVariant(), QVariant(), QVariant(), true));
    for (const QString &group : qAsConst(groups))
        QVERIFY(link(direct, ids.value(group), ann));
    // Another user's memberships give ann nothing.
    QVERIFY(link(direct, ids.value(QStringLiteral("sport")), other));

    // The same user is read once by id and once by name, and both ways have to give the same
    // record with the same options.
    for (const QVariant &key : {QVariant(ann), QVariant(QStringLiteral("ann"))}) {
        const Qorm::UserData user = User::getUserByNameOrID(key, options);
        QVERIFY(user.isValid());
        QCOMPARE(user.databaseUserID(), ann);
        QCOMPARE(int(user.apps()), apps);
        QCOMPARE(int(user.features()), features);
        QCOMPARE(user.isAdministrator(), ownAdmin);
        QCOMPARE(user.isSuspended(), ownSuspended);
        QCOMPARE(maybeInt(user.inheritedApps()), inheritedApps);
        QCOMPARE(maybeInt(user.inheritedFeatures()), inheritedFeatures);
        QCOMPARE(maybeInt(user.inheritedAdmin()), inheritedAdmin);
        QCOMPARE(maybeInt(user.inheritedSuspended()), inheritedSuspended);
        // Presence is compared first, because the list alone is empty both when the names were not
        // read and when the user has no groups.
        QCOMPARE(user.groups().isPresent(), namesKnown);
        QCOMPARE(sorted(user.groups().value()), names);
        // Merged rights must not mark the record as changed. Otherwise a later updateUser would
        // write the rights of the groups into the user's own row.
        QVERIFY(!user.isDirty());
    }
}

// The type held by the QVariant decides which column is searched, not what the value looks like.
// If ann has id 7, the second user is named "7", so the int 7 has to find ann and the string "7"
// the other user.
void TestUsers::readChoosesColumnByValueType()
{
    DirectConnection direct;
    const int ann = addUser(direct, {QStringLiteral("ann")});
    QVERIFY(ann > 0);
    // A user whose name is the digits of ann's id.
    const int digits = addUser(direct, {QString::number(ann)});
    QVERIFY(digits > 0);

    QCOMPARE(User::getUserByNameOrID(QVariant(ann), 0).userName(), QStringLiteral("ann"));
    QCOMPARE(User::getUserByNameOrID(QVariant(QString::number(ann)), 0).databaseUserID(), digits);
    // A qlonglong is not taken as an id. It is looked up as a name and finds the user named with
    // the digits, so callers have to pass a plain int when they mean an id.
    QCOMPARE(User::getUserByNameOrID(QVariant(qlonglong(ann)), 0).databaseUserID(), digits);
    QCOMPARE(User::getUser(ann, 0).userName(), QStringLiteral("ann"));
    QCOMPARE(User::getUserWithoutGroupPermissions(QStringLiteral("ann")).databaseUserID(), ann);
    QVERIFY(!User::getUser(QStringLiteral("nobody"), 0).isValid());
    // Both ids are positive, so their sum is larger than either of them and belongs to no row.
    QVERIFY(!User::getUser(ann + digits, 0).isValid());
    // The name is compared exactly.
    QVERIFY(!User::getUser(QStringLiteral("ann "), 0).isValid());
    // userExists is more lenient: singleQuestions expects it to find ann under the name "ANN".
    QVERIFY(!User::getUser(QStringLiteral("Ann"), 0).isValid());
}

void TestUsers::readFillsEveryColumn()
{
    DirectConnection direct;
    // By position: suspended 1, administrator 0, flags 0x6, active 0. Suspended and active differ
    // from the defaults in UserRow, and the two marks differ from each other, so mixed up columns
    // would show.
    UserRow row {QStringLiteral("ann"), int(Qorm::AppZuredi), int(Qorm::FeatureScan), 1, 0, 0x6u, 0};
    const int ann = addUser(direct, row);
    const Qorm::UserData user = User::getUserWithGroupPermissions(ann, 0);
    QCOMPARE(user.userName(), QStringLiteral("ann"));
    QCOMPARE(user.fullDisplayName(), QStringLiteral("ann D."));
    QCOMPARE(user.email(), QStringLiteral("ann@example.org"));
    QCOMPARE(user.thumbnailID(), QStringLiteral("thumb-ann"));
    QCOMPARE(user.statusMessage(), QStringLiteral("at work"));
    QCOMPARE(user.isSuspended(), true);
    QCOMPARE(user.isAdministrator(), false);
    QCOMPARE(user.internalFlags(), 0x6u);
    QCOMPARE(user.active(), false);
    QCOMPARE(user.identitySource(), Qorm::IdentitySourceVelmorant);
    QVERIFY(!user.isDirty());
}

// Keys that cannot name a user: ids below 1, a name without characters and a QVariant without a
// value.
void TestUsers::badReadsSendNothing_data()
{
    QTest::addColumn<QVariant>("key");
    QTest::newRow("id 0") << QVariant(0);
    QTest::newRow("negative id") << QVariant(-1);
    QTest::newRow("empty name") << QVariant(QString());
    QTest::newRow("no value") << QVariant();
}

void TestUsers::badReadsSendNothing()
{
    QFETCH(QVariant, key);
    DirectConnection direct;
    QVERIFY(addUser(direct, {QStringLiteral("")}) > 0);
    // Recording starts after the user has been added and directly before the call. The read has to
    // refuse the key with a warning before any SQL is sent, even though the options ask for group
    // data too.
    Recorder recorder;
    QVERIFY(!User::getUserByNameOrID(key, User::GroupPermissions | User::GroupNames).isValid());
    QVERIFY(!recorder.warnings().isEmpty());
    QCOMPARE(recorder.statements(), QStringList());
}

// createUser changes the object it is given: it sets the new id and takes delete_own_files out of
// the features. The test looks at the object and then at the stored row.
void TestUsers::createStoresUserWithoutDeleteOwnFiles()
{
    Qorm::UserData user(QStringLiteral("ann"), QStringLiteral("secret"));
    user.setDisplayName(QStringLiteral("Ann A."));
    user.setEmail(QStringLiteral("ann@example.org"));
    user.setThumbnailID(QStringLiteral("thumb"));
    user.setStatusMessage(QStringLiteral("away"));
    user.setApps(Qorm::AppZuredi | Qorm::AppStory);
    user.setFeatures(Qorm::FeatureScan | Qorm::FeatureDeleteOwnFiles);
    user.setSuspended(true);
    // Larger than the highest signed int, 2147483647. A conversion to int on the way to the
    // database would spoil the 2147483649 expected below.
    user.setInternalFlags(0x80000001u);
    user.setActive(false);
    // The setters may have left marks. Clearing them here makes sure that the features mark
    // checked below was set by createUser itself.
    user.clearDirty();

    QVERIFY(User::createUser(user));
    QVERIFY(user.databaseUserID() > 0);
    QCOMPARE(int(user.features()), int(Qorm::FeatureScan));
    // The features were changed during the call, so the object reports them as dirty.
    QVERIFY(user.isDirty(Qorm::UserAndGroupFeatures));

    DirectConnection direct;
    // CONCAT_WS leaves out NULL arguments, which would shift the columns after it. IFNULL keeps
    // the place of the thumbnail visible, and it reads NULL although the object has one:
    // createUser does not store it.
    const QString row
        = direct
              .value(QStringLiteral("SELECT CONCAT_WS('|', username, displayname, email, IFNULL(thumbnail, 'NULL'), "
                                    "status, applications, features, suspended, administrator, flags, active) FROM "
                                    "admin.users WHERE user_id=?"),
                  {user.databaseUserID()})
              .toString();
    // Story holds browse too.
    QCOMPARE(row,
        QStringLiteral("ann|Ann A.|ann@example.org|NULL|away|%1|%2|1|0|2147483649|0")
            .arg(int(Qorm::AppZuredi | Qorm::AppStory | Qorm::AppBrowse))
            .arg(int(Qorm::FeatureScan)));

    // An administrator's row holds the administrator sets.
    Qorm::UserData admin(QStringLiteral("root"), QString());
    // No apps are set on this object. The administrator mark alone makes the row hold the
    // administrator set.
    admin.setAdminstrator(true);
    QVERIFY(User::createUser(admin));
    QCOMPARE(
        direct.value(QStringLiteral("SELECT applications FROM admin.users WHERE user_id=?"), {admin.databaseUserID()})
            .toInt(),
        int(Qorm::adminApps()));
}

void TestUsers::createRefusesBadUsers()
{
    DirectConnection direct;
    QVERIFY(addUser(direct, {QStringLiteral("ann")}) > 0);
    {
        // A missing name is refused before anything is sent, and the id stays -1. The inner block
        // ends this recorder before the next one is created.
        Qorm::UserData nameless;
        Recorder recorder;
        QVERIFY(!User::createUser(nameless));
        QVERIFY(recorder.warned(QStringLiteral("needs a name")));
        QCOMPARE(recorder.statements(), QStringList());
        QCOMPARE(nameless.databaseUserID(), -1);
    }
    // This name is already in the table, so here it is the insert that fails. The warning differs
    // from the one above, the id stays -1 and there is still one row.
    Qorm::UserData taken(QStringLiteral("ann"), QString());
    Recorder recorder;
    QVERIFY(!User::createUser(taken));
    QVERIFY(recorder.warned(QStringLiteral("SQL::createUser: failed to add user to admin database")));
    QCOMPARE(taken.databaseUserID(), -1);
    QCOMPARE(direct.count(gUsers), 1);
}

// Each row names the one field marked dirty, its column and the text expected there afterwards.
// The texts have to agree with the values set in updateWritesDirtyFields: change one and the other
// must follow.
void TestUsers::updateWritesDirtyFields_data()
{
    QTest::addColumn<int>("field");
    QTest::addColumn<QString>("column");
    QTest::addColumn<QString>("stored");
    QTest::newRow("name") << int(Qorm::UserAndGroupName) << "username"
                          << "anna";
    QTest::newRow("display name") << int(Qorm::UserAndGroupDisplayName) << "displayname"
                                  << "Anna B.";
    QTest::newRow("email") << int(Qorm::UserAndGroupEmail) << "email"
                           << "anna@example.org";
    QTest::newRow("thumbnail") << int(Qorm::UserAndGroupThumbnail) << "thumbnail"
                               << "thumb-2";
    QTest::newRow("status") << int(Qorm::UserAndGroupStatusMessage) << "status"
                            << "back";
    QTest::newRow("applications") << int(Qorm::UserAndGroupApps) << "applications"
                                  << QString::number(int(Qorm::AppIngest));
    // The test sets upload and delete_own_files, but only upload may reach the column.
    QTest::newRow("features without delete_own_files")
        << int(Qorm::UserAndGroupFeatures) << "features" << QString::number(int(Qorm::FeatureUpload));
    QTest::newRow("suspended") << int(Qorm::UserAndGroupSuspended) << "suspended"
                               << "1";
    QTest::newRow("administrator") << int(Qorm::UserAndGroupAdministrator) << "administrator"
                                   << "1";
    // This is 0xFFFFFFFF, the largest value of an unsigned 32-bit column.
    QTest::newRow("flags") << int(Qorm::UserAndGroupInternalFlags) << "flags"
                           << "4294967295";
    QTest::newRow("active") << int(Qorm::UserAndGroupActive) << "active"
                            << "0";
}

void TestUsers::updateWritesDirtyFields()
{
    QFETCH(int, field);
    QFETCH(QString, column);
    QFETCH(QString, stored);
    DirectConnection direct;
    const int ann = addUser(direct, {QStringLiteral("ann")});
    const int bob = addUser(direct, {QStringLiteral("bob")});
    // Joins all columns into one text that can be split at the bars and compared column by column.
    // This works because none of the values used here is NULL or contains a bar.
    const QString columns = QStringLiteral(
        "CONCAT_WS('|', username, displayname, email, thumbnail, status, applications, features, suspended, "
        "administrator, flags, active)");
    const QString bobBefore
        = direct.value(QStringLiteral("SELECT %1 FROM admin.users WHERE user_id=?").arg(columns), {bob}).toString();

    Qorm::UserData user = User::getUser(ann, 0);
    QVERIFY(user.isValid());
    // Every field changes; only the dirty one is written.
    user.setUserName(QStringLiteral("anna"));
    user.setDisplayName(QStringLiteral("Anna B."));
    user.setEmail(QStringLiteral("anna@example.org"));
    user.setThumbnailID(QStringLiteral("thumb-2"));
    user.setStatusMessage(QStringLiteral("back"));
    user.setApps(Qorm::AppIngest);
    user.setFeatures(Qorm::FeatureUpload | Qorm::FeatureDeleteOwnFiles);
    user.setSuspended(true);
    // An administrator's sets would hold the administrator's rights as well.
    user.setAdminstrator(field == Qorm::UserAndGroupAdministrator);
    user.setInternalFlags(0xFFFFFFFFu);
    user.setActive(false);
    // Clearing and marking must come after the last setter, so that exactly one field is dirty
    // although all values in the object differ from the row.
    user.clearDirty();
    user.markDirty(field);

    const QString before
        = direct.value(QStringLiteral("SELECT %1 FROM admin.users WHERE user_id=?").arg(columns), {ann}).toString();
    // A successful update also clears the marks, so a second call with the same object would have
    // nothing to write.
    QCOMPARE(User::updateUser(user), Database::Util::Updated);
    QVERIFY(!user.isDirty());
    QCOMPARE(direct.value(QStringLiteral("SELECT %1 FROM admin.users WHERE user_id=?").arg(column), {ann}).toString(),
        stored);
    // Nothing else of the row or of another row changed.
    const QString after
        = direct.value(QStringLiteral("SELECT %1 FROM admin.users WHERE user_id=?").arg(columns), {ann}).toString();
    // Equal sizes make the comparison by index below valid. A column that became NULL would drop
    // out of the joined text and be noticed here.
    QCOMPARE(after.split('|').size(), before.split('|').size());
    // Counts the columns that differ. In the email row only index 2 may differ, and a count of 2
    // or more would mean that a field without a mark was written as well.
    int changed = 0;
    for (int i = 0; i < after.split('|').size(); ++i)
        changed += after.split('|').at(i) != before.split('|').at(i) ? 1 : 0;
    QCOMPARE(changed, 1);
    QCOMPARE(direct.value(QStringLiteral("SELECT %1 FROM admin.users WHERE user_id=?").arg(columns), {bob}).toString(),
        bobBefore);
    // As with createUser, the caller's object loses the feature too and so agrees with the stored
    // row.
    if (field == Qorm::UserAndGroupFeatures)
        QVERIFY(!user.isFeatureEnabled(Qorm::FeatureDeleteOwnFiles));
}

void TestUsers::updateResults_data()
{
    QTest::addColumn<int>("id");
    QTest::addColumn<QList<int>>("dirty");
    QTest::addColumn<Database::Util::UpdateResult>("result");
    // Whether a statement reached the database, which separates input refused beforehand from an
    // update that was tried.
    QTest::addColumn<bool>("sends");
    QTest::addColumn<bool>("marksKept");
    QTest::addColumn<bool>("warns");
    // id 1 stands for the stored user, 2 for an id that has no row.
    QTest::newRow("nothing dirty") << 1 << QList<int>() << Database::Util::Unchanged << false << false << false;
    // The password mark leads to no statement, yet it is cleared and the result is Unchanged, not
    // a failure.
    QTest::newRow("password only") << 1 << QList<int> {int(Qorm::UserPassword)} << Database::Util::Unchanged << false
                                   << false << false;
    // Here the statement is sent but changes no row, because the email is already stored. That
    // counts as Unchanged and clears the mark. The row "id without row" changes nothing either but
    // must be reported as a failure, so the number of changed rows alone cannot decide the result.
    QTest::newRow("same value") << 1 << QList<int> {int(Qorm::UserAndGroupEmail)} << Database::Util::Unchanged << true
                                << false << false;
    // Ids below 1 are refused with a warning and without a statement. The marks stay, so the
    // changes in the object are not taken for saved.
    QTest::newRow("id 0") << 0 << QList<int> {int(Qorm::UserAndGroupEmail)} << Database::Util::UpdateFailed << false
                          << true << true;
    QTest::newRow("negative id") << -3 << QList<int> {int(Qorm::UserAndGroupEmail)} << Database::Util::UpdateFailed
                                 << false << true << true;
    QTest::newRow("id without row") << 2 << QList<int> {int(Qorm::UserAndGroupEmail)} << Database::Util::UpdateFailed
                                    << true << true << true;
    QTest::newRow("empty name") << 1 << QList<int> {int(Qorm::UserAndGroupName)} << Database::Util::UpdateFailed
                                << false << true << true;
}

void TestUsers::updateResults()
{
    QFETCH(int, id);
    QFETCH(QList<int>, dirty);
    QFETCH(Database::Util::UpdateResult, result);
    QFETCH(bool, sends);
    QFETCH(bool, marksKept);
    QFETCH(bool, warns);
    DirectConnection direct;
    const int ann = addUser(direct, {QStringLiteral("ann")});
    Qorm::UserData user = User::getUser(ann, 0);
    // Translates the id column of the test table: 1 keeps ann's real id, 2 becomes ann + 100,
    // which has no row because ann is the only user, and 0 or -3 are used as they are.
    if (id != 1)
        user.setDatabaseUserID(id == 2 ? ann + 100 : id);
    if (dirty.contains(int(Qorm::UserAndGroupName)))
        user.setUserName(QString());
    for (const int field : dirty)
        user.markDirty(field);

    // Created after the user has been read, so the SELECT of getUser is not counted as a statement
    // of the update.
    Recorder recorder;
    QCOMPARE(User::updateUser(user), result);
    QCOMPARE(!recorder.statements().isEmpty(), sends);
    QCOMPARE(user.isDirty(), marksKept);
    QCOMPARE(!recorder.warnings().isEmpty(), warns);
    // Holds for all rows, and matters most for "empty name": the stored name must survive the
    // refused update.
    QCOMPARE(direct.value(QStringLiteral("SELECT username FROM admin.users WHERE user_id=?"), {ann}).toString(),
        QStringLiteral("ann"));
}

void TestUsers::failedUpdateKeepsMarks()
{
    DirectConnection direct;
    const int ann = addUser(direct, {QStringLiteral("ann")});
    Qorm::UserData user = User::getUser(ann, 0);
    user.setEmail(QStringLiteral("new@example.org"));
    // From here on updates of the users table fail in the database itself. The user had to be
    // added and read before that, and the injector stays in force until the end of the function.
    DatabaseTest::FailureInjector failing(direct, gUsers, DatabaseTest::FailureInjector::Event::Update);
    QVERIFY2(failing.isValid(), qPrintable(failing.error()));
    QCOMPARE(User::updateUser(user), Database::Util::UpdateFailed);
    // The mark has to outlive the failure. If it were cleared, the next updateUser would find
    // nothing to write and the new email would be lost without notice.
    QVERIFY(user.isDirty(Qorm::UserAndGroupEmail));
    QCOMPARE(direct.value(QStringLiteral("SELECT email FROM admin.users WHERE user_id=?"), {ann}).toString(),
        QStringLiteral("ann@example.org"));
}

void TestUsers::deleteUser()
{
    DirectConnection direct;
    const int ann = addUser(direct, {QStringLiteral("ann")});
    const int bob = addUser(direct, {QStringLiteral("bob")});
    const int group = addGroup(direct, QStringLiteral("news"), 0, 0, 0, 0, true);
    QVERIFY(link(direct, group, ann));

    QVERIFY(User::deleteUser(ann));
    QCOMPARE(direct.count(gUsers + QStringLiteral(" WHERE user_id=?"), {ann}), 0);
    QCOMPARE(direct.count(gUsers + QStringLiteral(" WHERE user_id=?"), {bob}), 1);
    // Memberships belong to the groups' side.
    QCOMPARE(direct.count(gLinks), 1);
    // The row is already gone, and deleting it again still succeeds. The return value therefore
    // says that the user is absent now, not that this call removed it.
    QVERIFY(User::deleteUser(ann));

    // Without a usable id the call fails with a warning and sends nothing, unlike an id that
    // merely has no row.
    for (const int id : {0, -1}) {
        Recorder recorder;
        QVERIFY(!User::deleteUser(id));
        QVERIFY(recorder.warned(QStringLiteral("User does not have an id")));
        QCOMPARE(recorder.statements(), QStringList());
    }

    // Set up only now, because the delete of ann above must go through. The failing delete has to
    // return false, warn and leave bob as the one remaining row.
    DatabaseTest::FailureInjector failing(direct, gUsers, DatabaseTest::FailureInjector::Event::Delete);
    QVERIFY2(failing.isValid(), qPrintable(failing.error()));
    Recorder recorder;
    QVERIFY(!User::deleteUser(bob));
    QVERIFY(recorder.warned(QStringLiteral("SQL::deleteUser: failed to remove user from admin database")));
    QCOMPARE(direct.count(gUsers), 1);
}

void TestUsers::singleQuestions_data()
{
    // Users: ann (suspended 1, administrator 1, Velmorant, active), bob (suspended 2,
    // administrator 2, Qorm administrator and Active Directory, inactive), cem (Velmorant,
    // inactive).
    QTest::addColumn<QString>("question");
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("answer");
    QTest::newRow("exists") << "userExists"
                            << "ann" << true;
    // Only userExists ignores case. The row "suspended: other case" below asks for "Ann" and
    // expects no match.
    QTest::newRow("exists ignoring case") << "userExists"
                                          << "ANN" << true;
    QTest::newRow("exists: nobody") << "userExists"
                                    << "nobody" << false;
    QTest::newRow("exists: empty") << "userExists"
                                   << "" << false;
    QTest::newRow("suspended 1") << "isSuspended"
                                 << "ann" << true;
    // The mark counts only if it is exactly 1. Bob's 2 would pass a test for "not zero", and the
    // same holds for administrator.
    QTest::newRow("suspended 2") << "isSuspended"
                                 << "bob" << false;
    QTest::newRow("suspended: nobody") << "isSuspended"
                                       << "nobody" << false;
    QTest::newRow("suspended: other case") << "isSuspended"
                                           << "Ann" << false;
    QTest::newRow("administrator 1") << "isAdministrator"
                                     << "ann" << true;
    QTest::newRow("administrator 2") << "isAdministrator"
                                     << "bob" << false;
    QTest::newRow("administrator 0") << "isAdministrator"
                                     << "cem" << false;
    // The name is only a key here: the test looks up the id belonging to it and calls the overload
    // that takes an int.
    QTest::newRow("administrator by id 1") << "isAdministratorById"
                                           << "ann" << true;
    QTest::newRow("administrator by id 2") << "isAdministratorById"
                                           << "bob" << false;
    QTest::newRow("active Velmorant") << "isActiveVelmorantUser"
                                      << "ann" << true;
    QTest::newRow("inactive Velmorant") << "isActiveVelmorantUser"
                                        << "cem" << false;
    QTest::newRow("not Velmorant") << "isActiveVelmorantUser"
                                   << "bob" << false;
    // Bob is inactive and still counts. Of the questions about flags, only isActiveVelmorantUser
    // looks at the active column too.
    QTest::newRow("Qorm administrator, inactive") << "isQormAdminUser"
                                                  << "bob" << true;
    QTest::newRow("not Qorm administrator") << "isQormAdminUser"
                                            << "ann" << false;
    QTest::newRow("Active Directory, inactive") << "isActiveDirectoryUser"
                                                << "bob" << true;
    QTest::newRow("not Active Directory") << "isActiveDirectoryUser"
                                          << "cem" << false;
    // Many MariaDB collations ignore trailing spaces when they compare with =, so "bob " would
    // match bob unless the comparison is made stricter.
    QTest::newRow("Active Directory: trailing space") << "isActiveDirectoryUser"
                                                      << "bob " << false;
}

void TestUsers::singleQuestions()
{
    QFETCH(QString, question);
    QFETCH(QString, name);
    QFETCH(bool, answer);
    DirectConnection direct;
    QMap<QString, int> ids;
    ids.insert(QStringLiteral("ann"), addUser(direct, {QStringLiteral("ann"), 0, 0, 1, 1, Qorm::UserFromVelmorant, 1}));
    ids.insert(QStringLiteral("bob"),
        addUser(direct, {QStringLiteral("bob"), 0, 0, 2, 2, Qorm::UserMaintainer | Qorm::UserFromActiveDirectory, 0}));
    ids.insert(QStringLiteral("cem"), addUser(direct, {QStringLiteral("cem"), 0, 0, 0, 0, Qorm::UserFromVelmorant, 0}));

    // Starts as the wrong answer, so a branch that did not assign a result could not pass by
    // chance.
    bool result = !answer;
    // Maps the question's text to the call. A new question in the data needs a branch here,
    // otherwise its row ends in the QFAIL below.
    if (question == QLatin1String("userExists"))
        result = User::userExists(name);
    else if (question == QLatin1String("isSuspended"))
        result = User::isSuspended(name);
    else if (question == QLatin1String("isAdministrator"))
        result = User::isAdministrator(name);
    else if (question == QLatin1String("isAdministratorById"))
        result = User::isAdministrator(ids.value(name));
    else if (question == QLatin1String("isActiveVelmorantUser"))
        result = User::isActiveVelmorantUser(name);
    else if (question == QLatin1String("isQormAdminUser"))
        result = User::isQormAdminUser(name);
    else if (question == QLatin1String("isActiveDirectoryUser"))
        result = User::isActiveDirectoryUser(name);
    else
        QFAIL(qPrintable(question));
    QCOMPARE(result, answer);
}

void TestUsers::idsAndNames()
{
    DirectConnection direct;
    const int ann = addUser(direct, {QStringLiteral("ann")});
    QCOMPARE(User::userID(QStringLiteral("ann")), ann);
    QCOMPARE(User::userID(QStringLiteral("nobody")), -1);
    // The trailing space has to count for this lookup as well, although it differs from a stored
    // name by nothing else.
    QCOMPARE(User::userID(QStringLiteral("ann ")), -1);
    QCOMPARE(User::userIDByEmail(QStringLiteral("ann@example.org")), ann);
    QCOMPARE(User::userIDByEmail(QStringLiteral("nobody@example.org")), -1);
    QCOMPARE(User::userName(ann), QStringLiteral("ann"));
    // Ann is the only user, so the next id has no row. The result is an empty name, in contrast to
    // the -1 that the lookups of an id return.
    QCOMPARE(User::userName(ann + 1), QString());

    // Two calls with a bad id give two warnings, one each, and no statement.
    for (const int id : {0, -1}) {
        Recorder recorder;
        QCOMPARE(User::userName(id), QString());
        QVERIFY(!User::isAdministrator(id));
        QCOMPARE(recorder.warnings().size(), 2);
        QCOMPARE(recorder.statements(), QStringList());
    }
    // A name without characters is answered directly, with -1 or false, and does not reach the
    // database.
    Recorder recorder;
    QCOMPARE(User::userID(QString()), -1);
    QVERIFY(!User::userExists(QString()));
    QCOMPARE(recorder.statements(), QStringList());
}

// The expected names are written in alphabetical order because the result is sorted before the
// comparison.
void TestUsers::lists_data()
{
    QTest::addColumn<QString>("list");
    QTest::addColumn<QStringList>("names");
    QTest::newRow("all") << "allUserNames" << QStringList {"ann", "bob", "cem", "dee"};
    QTest::newRow("active") << "allActiveUserNames" << QStringList {"ann", "dee"};
    QTest::newRow("active Velmorant") << "allActiveVelmorantUserNames" << QStringList {"ann"};
    // The list includes bob although he is inactive. Only the lists with "Active" in front of what
    // they select filter by the active column; "allActiveDirectoryUsers" means Active Directory
    // and lists bob too.
    QTest::newRow("Qorm administrators") << "allQormAdminUsers" << QStringList {"bob", "dee"};
    QTest::newRow("Active Directory") << "allActiveDirectoryUsers" << QStringList {"bob"};
}

void TestUsers::lists()
{
    QFETCH(QString, list);
    QFETCH(QStringList, names);
    DirectConnection direct;
    QMap<QString, int> ids;
    // The four users differ only in flags and active, so each expected list follows from these two
    // columns: ann and cem carry the Velmorant flag, bob and dee the maintainer flag, and ann and
    // dee are active.
    ids.insert(QStringLiteral("ann"), addUser(direct, {QStringLiteral("ann"), 0, 0, 0, 0, Qorm::UserFromVelmorant, 1}));
    ids.insert(QStringLiteral("bob"),
        addUser(direct, {QStringLiteral("bob"), 0, 0, 0, 0, Qorm::UserMaintainer | Qorm::UserFromActiveDirectory, 0}));
    ids.insert(QStringLiteral("cem"), addUser(direct, {QStringLiteral("cem"), 0, 0, 0, 0, Qorm::UserFromVelmorant, 0}));
    ids.insert(QStringLiteral("dee"), addUser(direct, {QStringLiteral("dee"), 0, 0, 0, 0, Qorm::UserMaintainer, 1}));

    QStringList result;
    // Filled only for the lists of all users and of active users, which are also read as ids. The
    // other lists leave it empty and are compared by name alone.
    QList<int> resultIds;
    if (list == QLatin1String("allUserNames")) {
        result = User::allUserNames();
        resultIds = User::allUserIDs();
    } else if (list == QLatin1String("allActiveUserNames")) {
        result = User::allActiveUserNames();
        resultIds = User::allActiveUserIDs();
    } else if (list == QLatin1String("allActiveVelmorantUserNames")) {
        result = User::allActiveVelmorantUserNames();
    } else if (list == QLatin1String("allQormAdminUsers")) {
        result = User::allQormAdminUsers();
    } else if (list == QLatin1String("allActiveDirectoryUsers")) {
        result = User::allActiveDirectoryUsers();
    } else {
        QFAIL(qPrintable(list));
    }
    QCOMPARE(sorted(result), names);
    if (!resultIds.isEmpty()) {
        QList<int> expected;
        // The names expected by the row are turned into the ids these users got, so the id list
        // has to describe the same users as the name list. Both sides are sorted, as the order is
        // not part of the check.
        for (const QString &name : names)
            expected << ids.value(name);
        std::sort(resultIds.begin(), resultIds.end());
        std::sort(expected.begin(), expected.end());
        QCOMPARE(resultIds, expected);
    }
}

// hasApp and hasFeature judge a user by name from the user's own row, including what an
// administrator mark brings with it, but without the groups.
void TestUsers::rightsOfNamedUser()
{
    DirectConnection direct;
    addUser(direct, {QStringLiteral("ann"), int(Qorm::AppStory), int(Qorm::FeatureScan)});
    addUser(direct, {QStringLiteral("root"), 0, 0, 0, 1});
    const int bob = addUser(direct, {QStringLiteral("bob")});
    const int group
        = addGroup(direct, QStringLiteral("news"), int(Qorm::AppIngest), int(Qorm::FeatureUpload), 1, 0, true);
    QVERIFY(link(direct, group, bob));

    QVERIFY(User::hasFeature(QStringLiteral("ann"), Qorm::FeatureScan));
    QVERIFY(!User::hasFeature(QStringLiteral("ann"), Qorm::FeatureUpload));
    // Ann's row stores story only. Story includes browse, so the question about browse is answered
    // with yes.
    QVERIFY(User::hasApp(QStringLiteral("ann"), Qorm::AppBrowse));
    // Root's row holds 0 for both rights, so what is found here comes from the administrator mark.
    // The mark does not stand for everything: the next line expects ingest to be missing.
    QVERIFY(User::hasApp(QStringLiteral("root"), Qorm::AppAutomation));
    QVERIFY(!User::hasApp(QStringLiteral("root"), Qorm::AppIngest));
    QVERIFY(User::hasFeature(QStringLiteral("root"), Qorm::FeatureUpload));
    // Rights from groups are not counted.
    QVERIFY(!User::hasApp(QStringLiteral("bob"), Qorm::AppIngest));
    // The group news is enabled, has upload and is even an administrator group, and bob is its
    // member. None of this may show here.
    QVERIFY(!User::hasFeature(QStringLiteral("bob"), Qorm::FeatureUpload));
    // An unknown user has no app at all, so even the question about AppNone is answered with no.
    QVERIFY(!User::hasApp(QStringLiteral("nobody"), Qorm::AppNone));
}

// Provides a main function with a QCoreApplication, so the test runs without a display. The moc
// file has to be included below because the Q_OBJECT class is declared in a source file and not in
// a header.
QTEST_GUILESS_MAIN(TestUsers)
#include "tst_users.moc"
