/*
 * Checks the user and group records: the JSON they write and read, the marks that tell which
 * fields changed, the rights that follow from a user's own sets and role, and the password
 * digests. Setters and fromJSON() mark fields, toJSON(0) writes the full form, and the dirty-only
 * form follows the marks, so tests about marks call clearDirty() before the change they look at.
 * Most start from fullUser(), whose values are repeated in the golden files, or from validUser(),
 * a small record for questions about rights.
 */
#include "records/users/UserAndGroupData.h"

#include "GoldenJson.h"
#include "MessageCapture.h"
#include "TestHelpers.h"
#include "util/json/JSON.h"

#include <QDebug>
#include <QTest>

using namespace Qorm;

namespace {

const QString thumbnailId = QStringLiteral("12345678-90ab-cdef-1234-567890abcdef.png");

// The values must agree with user-full.json, user-masked.json and user-dirty-features.json, so a
// change here needs the same change there. Each call gives a new record that a test may alter
// freely, and its fields may still be marked from the setters.
UserData fullUser()
{
    UserData user(QStringLiteral("ada"), QStringLiteral("hunter2"));
    user.setDatabaseUserID(42);
    user.setDisplayName(QStringLiteral("Ada Lovelace"));
    user.setEmail(QStringLiteral("ada@example.org"));
    user.setStatusMessage(QStringLiteral("Logging the final"));
    user.setFeatures(FeatureIngest | FeatureUpload);
    user.setApps(AppZuredi | AppStory);
    user.setThumbnailID(thumbnailId);
    user.setEnabled(true);
    user.setInternalFlags(UserMaintainer);
    user.setInheritedApps(AppMos);
    user.setInheritedFeatures(FeatureScan);
    user.setInheritedSuspended(false);
    user.setGroups({QStringLiteral("loggers"), QStringLiteral("editors")});
    return user;
}

// The default id of 5 matters: the rights functions refuse users whose id is 0 or negative, so a
// record without an id would fail for that reason and not for the one under test.
UserData validUser(bool administrator, bool suspended, int id = 5)
{
    UserData user(QStringLiteral("ben"), QString());
    user.setDatabaseUserID(id);
    user.setAdminstrator(administrator);
    user.setSuspended(suspended);
    return user;
}

QVariant fixture(const QString &name)
{
    return GoldenJson::load(QStringLiteral("records/users/golden/") + name).toVariant();
}

} // namespace

class TestUserAndGroupData : public QObject
{
    Q_OBJECT

private slots:
    void defaultUserFullForm();
    void fullUserForm();
    void passwordsAreMaskedOnRequest_data();
    void passwordsAreMaskedOnRequest();
    void debugFormsNeverShowThePassword();
    void dirtyOnlyFeatures();
    void fullFormRoundTrip();
    void accountFlagsReadBack_data();
    void accountFlagsReadBack();

    void effectiveRights_data();
    void effectiveRights();
    void rightsOfUsers_data();
    void rightsOfUsers();
    void administratorReadBackKeepsAdministratorSets();
    void inheritedAdministrator();

    void settersMark();
    void permissionMarks();
    void internalFlags_data();
    void internalFlags();

    void groupFullForm();
    void groupReading();
    void groupMembersOnlyWhenNew();
    void userReading();

    void passwordDigests();
    void passwordChecks_data();
    void passwordChecks();
    void reservedNames_data();
    void reservedNames();
    void travelsInVariants();
};

// Pins what a record that nobody has filled writes, and so which keys are there from the start.
void TestUserAndGroupData::defaultUserFullForm()
{
    QCOMPARE_GOLDEN(UserData().toJSON(0), "records/users/golden/user-default.json");
}

void TestUserAndGroupData::fullUserForm()
{
    QCOMPARE_GOLDEN(fullUser().toJSON(0), "records/users/golden/user-full.json");
}

// Bit 0x40 asks for the mask, whatever other bits come with it: 0x41 and 0x42 hide the password
// just as 0x40 does. The last row shows the other side, that without this bit the password is
// written as it is.
void TestUserAndGroupData::passwordsAreMaskedOnRequest_data()
{
    QTest::addColumn<int>("flags");
    QTest::addColumn<QVariant>("password");
    QTest::newRow("full form") << 0x40 << QVariant(QStringLiteral("******"));
    QTest::newRow("dirty-only form") << 0x41 << QVariant(QStringLiteral("******"));
    QTest::newRow("with other bits") << 0x42 << QVariant(QStringLiteral("******"));
    QTest::newRow("unmasked dirty-only form") << 0x1 << QVariant(QStringLiteral("hunter2"));
}

void TestUserAndGroupData::passwordsAreMaskedOnRequest()
{
    QFETCH(int, flags);
    QFETCH(QVariant, password);
    UserData user = fullUser();
    // Changing the password and changing it back leaves the value as it was but the field marked.
    // The dirty-only rows need that mark, or the form would have no password to look at.
    user.setPassword(QStringLiteral("changed"));
    user.setPassword(QStringLiteral("hunter2"));
    QCOMPARE(user.toJSON(flags).toMap().value(QStringLiteral("password")), password);
    // The golden file belongs to the plain masked full form, so it is compared for that row alone.
    if (flags == 0x40)
        QCOMPARE_GOLDEN(fullUser().toJSON(flags), "records/users/golden/user-masked.json");
}

void TestUserAndGroupData::debugFormsNeverShowThePassword()
{
    QString text;
    // The unnamed QDebug is gone at the end of the statement, so the text is complete when it is
    // examined. The positive checks that follow show that the record was really printed and the
    // mask was used.
    QDebug(&text) << fullUser();
    QVERIFY2(!text.contains(QLatin1String("hunter2")), qPrintable(text));
    QVERIFY(text.contains(QLatin1String("******")));
    QVERIFY(text.contains(QLatin1String("Ada Lovelace")));
    QString fromVariant;
    // A variant prints its content in its own way, so the password has to be kept out of that text
    // as well.
    QDebug(&fromVariant) << QVariant::fromValue(fullUser());
    QVERIFY2(!fromVariant.contains(QLatin1String("hunter2")), qPrintable(fromVariant));
}

// Features are marked as one field, not bit by bit. Turning on scan (128) in a set of ingest and
// upload (1025) marks the features once, and the dirty-only form is compared with its golden file.
void TestUserAndGroupData::dirtyOnlyFeatures()
{
    UserData user = fullUser();
    user.clearDirty();
    user.setFeatureEnabled(FeatureScan, true);
    QCOMPARE(user.dirty(), QSet<int> {UserAndGroupFeatures});
    QCOMPARE_GOLDEN(user.toJSON(SystemData::DirtyOnly), "records/users/golden/user-dirty-features.json");
}

// Goes through JSON text, so the record reads what a parser gives it. The full form without the
// mask bit contains the real password, which is why it can come back.
void TestUserAndGroupData::fullFormRoundTrip()
{
    const UserData user = fullUser();
    UserData back;
    QVERIFY(back.fromJSON(JSON::JSONToVariant(JSON::VariantToJSON(user.toJSON(0)))));
    // What the service says of the account reads back too, unmarked.
    QCOMPARE(back.toJSON(0).toMap().value(QStringLiteral("password")), QVariant(QStringLiteral("hunter2")));
    // Equal full forms are not enough here: the internal flags are compared separately below,
    // since the form shows them only through the account keys, and reading them must not mark them
    // as a change to send.
    QCOMPARE(back.toJSON(0).toMap(), user.toJSON(0).toMap());
    QCOMPARE(back.internalFlags(), user.internalFlags());
    QVERIFY(!back.isDirty(UserAndGroupInternalFlags));
}

// The account keys stand for the internal flags: each combination reads back as flags that
// write the same keys again.
void TestUserAndGroupData::accountFlagsReadBack_data()
{
    QTest::addColumn<uint>("flags");
    QTest::addColumn<uint>("read");
    QTest::newRow("none") << 0u << 0u;
    QTest::newRow("maintainer") << uint(UserMaintainer) << uint(UserMaintainer);
    QTest::newRow("from the other service") << uint(UserFromVelmorant) << uint(UserFromVelmorant);
    QTest::newRow("from the directory") << uint(UserFromActiveDirectory) << uint(UserFromActiveDirectory);
    QTest::newRow("outside maintainer") << uint(UserExternalMaintainer) << uint(UserExternalMaintainer);
    QTest::newRow("maintainer from the directory")
        << uint(UserMaintainer | UserFromActiveDirectory) << uint(UserMaintainer | UserFromActiveDirectory);
    // The one combination that does not come back as it was. An outside maintainer differs from a
    // maintainer in the JSON only by having a password that cannot be changed. A user from the
    // directory cannot change it either, so that difference is lost and the plain maintainer flag
    // is read.
    QTest::newRow("outside maintainer from the directory")
        << uint(UserExternalMaintainer | UserFromActiveDirectory) << uint(UserMaintainer | UserFromActiveDirectory);
}

void TestUserAndGroupData::accountFlagsReadBack()
{
    QFETCH(uint, flags);
    QFETCH(uint, read);
    UserData user(QStringLiteral("ada"), QString());
    user.setDatabaseUserID(4);
    user.setInternalFlags(flags);
    UserData back;
    QVERIFY(back.fromJSON(user.toJSON(0)));
    // The flags may differ from those written, as in the last row, but the keys compared next may
    // not. A second trip therefore changes nothing more.
    QCOMPARE(back.internalFlags(), read);
    QCOMPARE(back.toJSON(0).toMap(), user.toJSON(0).toMap());
    QVERIFY(!back.isDirty(UserAndGroupInternalFlags));
}

// The columns hold what a user is given and what follows from it. An administrator gets the
// administrator sets, 127 and 0x37FDF, in addition to the own ones: with 0x8000 added, the
// features become 0x3FFDF. Story (64) brings browse (1) along, which makes 65.
void TestUserAndGroupData::effectiveRights_data()
{
    QTest::addColumn<bool>("administrator");
    QTest::addColumn<int>("ownApps");
    QTest::addColumn<int>("ownFeatures");
    QTest::addColumn<int>("apps");
    QTest::addColumn<int>("features");
    QTest::addColumn<QStringList>("appNames");
    QTest::newRow("administrator without own sets")
        << true << 0 << 0 << 127 << 0x37FDF
        << QStringList {"browse", "control", "zuredi", "automation", "pelorin", "panel", "story"};
    QTest::newRow("story brings browse") << false << 64 << 0 << 65 << 0 << QStringList {"browse", "story"};
    QTest::newRow("administrator with own extras")
        << true << (128 | 1024) << 0x8000 << (127 | 128 | 1024) << (0x37FDF | 0x8000)
        << QStringList {"browse", "control", "zuredi", "automation", "pelorin", "panel", "story", "ingest", "mos"};
    QTest::newRow("nothing") << false << 0 << 0 << 0 << 0 << QStringList {"none"};
}

void TestUserAndGroupData::effectiveRights()
{
    QFETCH(bool, administrator);
    QFETCH(int, ownApps);
    QFETCH(int, ownFeatures);
    QFETCH(int, apps);
    QFETCH(int, features);
    QFETCH(QStringList, appNames);
    UserData user;
    user.setAdminstrator(administrator);
    user.setApps(Apps(ownApps));
    user.setFeatures(Features(ownFeatures));
    QCOMPARE(int(user.enabledApps()), apps);
    QCOMPARE(int(user.enabledFeatures()), features);
    // The JSON lists the effective apps, not the user's own set, so an administrator without own
    // apps still writes seven names. This is why reading such a record back fills its own sets.
    QCOMPARE(user.toJSON(0).toMap().value(QStringLiteral("applications")).toStringList(), appNames);
    // The bit is taken from the effective set: 1 is browse. In the features below, 1024 is upload;
    // the same number among the apps is mos, so the two sets must not be mixed up.
    QCOMPARE(user.isAppEnabled(AppBrowse), (apps & 1) != 0);
    // "none" only for the empty set; "all" only with all sixteen bits.
    QCOMPARE(user.isAppEnabled(AppNone), apps == 0);
    QVERIFY(!user.isAppEnabled(AppAll));
    QCOMPARE(user.isFeatureEnabled(FeatureUpload), (features & 1024) != 0);
    // No row grants this feature, and the administrator set leaves it out, so it stays off for
    // administrators too.
    QCOMPARE(user.isFeatureEnabled(FeatureDeleteOwnFiles), false);
    QCOMPARE(user.isFeatureEnabled(FeatureNone), features == 0);
}

// The columns are the answers of the three free functions that rightsOfUsers() calls. They first
// require a positive id and a user who is not suspended; an administrator who fails either gets
// nothing. The administrator also has the permission for the internal app, although that app (256)
// is not in the administrator set of 127.
void TestUserAndGroupData::rightsOfUsers_data()
{
    QTest::addColumn<UserData>("user");
    QTest::addColumn<bool>("feature");
    QTest::addColumn<bool>("app");
    QTest::addColumn<bool>("internalPermission");
    QTest::newRow("administrator") << validUser(true, false) << true << true << true;
    QTest::newRow("suspended administrator") << validUser(true, true) << false << false << false;
    QTest::newRow("administrator with id 0") << validUser(true, false, 0) << false << false << false;
    QTest::newRow("administrator with id -1") << validUser(true, false, -1) << false << false << false;
    UserData plain = validUser(false, false);
    plain.setApps(AppInternal | AppZuredi);
    plain.setFeatures(FeatureUpload);
    QTest::newRow("plain user") << plain << true << true << true;
    // The row above holds its own copy of the record, so the same variable can be changed and used
    // for the next row.
    plain.setSuspended(true);
    QTest::newRow("suspended plain user") << plain << false << false << false;
    // The inherited values cover each right that is asked for, and the answer is still no. These
    // functions look at the user's own role and sets.
    UserData withoutRights = validUser(false, false);
    withoutRights.setInheritedAdmin(true);
    withoutRights.setInheritedApps(AppZuredi | AppInternal);
    withoutRights.setInheritedFeatures(FeatureUpload);
    QTest::newRow("inherited rights do not count") << withoutRights << false << false << false;
}

void TestUserAndGroupData::rightsOfUsers()
{
    QFETCH(UserData, user);
    QFETCH(bool, feature);
    QFETCH(bool, app);
    QFETCH(bool, internalPermission);
    QCOMPARE(isFeatureEnabled(user, FeatureUpload), feature);
    QCOMPARE(isAppEnabled(user, AppZuredi), app);
    QCOMPARE(hasAppPermission(user, AppInternal), internalPermission);
}

// The full form of a bare administrator lists the effective sets, so reading it stores 0x37FDF and
// 127 as the record's own. They stay there when the role is taken away.
void TestUserAndGroupData::administratorReadBackKeepsAdministratorSets()
{
    UserData administrator = validUser(true, false);
    UserData readBack;
    readBack.fromJSON(administrator.toJSON(0));
    QCOMPARE(int(readBack.features()), 0x37FDF);
    QCOMPARE(int(readBack.apps()), 127);
    // A demotion sent in the dirty-only form carries the flag alone, not the sets read back.
    readBack.clearDirty();
    // Reading marks the sets it finds, and the clearDirty() above removes those marks. Without it,
    // this demotion would also send the administrator's apps and features, and the user would keep
    // them as own rights.
    readBack.setAdminstrator(false);
    const QVariantMap update = readBack.toJSON(SystemData::DirtyOnly).toMap();
    QCOMPARE(update.value(QStringLiteral("is_administrator")), QVariant(false));
    QVERIFY(!update.contains(QStringLiteral("features")));
    QVERIFY(!update.contains(QStringLiteral("applications")));
}

void TestUserAndGroupData::inheritedAdministrator()
{
    UserData user;
    // The inherited role alone makes the inherited sets present, with the administrator values,
    // although none was given. The JSON still leaves out group_applications until inherited apps
    // have been set.
    user.setInheritedAdmin(true);
    QVERIFY(user.inheritedApps().isPresent());
    QCOMPARE(int(user.inheritedApps().value()), 127);
    QCOMPARE(int(user.inheritedFeatures().value()), 0x37FDF);
    QVERIFY(!user.toJSON(0).toMap().contains(QStringLiteral("group_applications")));
    // Now the key appears, with the given app added to the administrator set: 127 | 1024. The
    // user's own effective apps remain 0.
    user.setInheritedApps(AppMos);
    QCOMPARE(user.toJSON(0).toMap().value(QStringLiteral("group_applications")).toStringList(),
        (QStringList {"browse", "control", "zuredi", "automation", "pelorin", "panel", "story", "mos"}));
    QCOMPARE(int(user.enabledApps()), 0);
    // The given apps are kept apart from what the role adds, so without the role just mos is left.
    user.setInheritedAdmin(false);
    QCOMPARE(int(user.inheritedApps().value()), int(AppMos));
}

// Setters mark a field when its value changes, so setting what a new record already has leaves it
// clean. The steps are separated by clearDirty(), and each looks at the marks of its own change.
void TestUserAndGroupData::settersMark()
{
    UserData user;
    user.setSuspended(false);
    user.setAdminstrator(false);
    user.setActive(true);
    user.setName(QString());
    QVERIFY(!user.isDirty());
    // The thumbnail is marked even by a null image. QImage, unlike QPixmap, can be used without a
    // GUI application.
    user.setThumbnail(QImage());
    QCOMPARE(user.dirty(), QSet<int> {UserAndGroupThumbnail});
    user.clearDirty();
    // The second argument decides about an unchanged value: with false the same empty set leaves
    // no mark, with true it is marked anyway and so gets into the dirty-only form.
    user.setFeatures(Features(), false);
    QVERIFY(!user.isDirty());
    user.setFeatures(Features(), true);
    QCOMPARE(user.dirty(), QSet<int> {UserAndGroupFeatures});
    user.clearDirty();
    // Several apps in one call give one mark. The result is mos and zuredi, 1024 | 4.
    user.setAppsEnabled({AppMos, AppZuredi}, true);
    QCOMPARE(int(user.apps()), 1024 | 4);
    QCOMPARE(user.dirty(), QSet<int> {UserAndGroupApps});
    user.clearDirty();
    user.setAppEnabled(AppBrowse, false);
    QVERIFY(!user.isDirty());
    // Inherited apps and groups do change here, but their setters leave no mark.
    user.setInheritedApps(AppMos);
    user.setGroups({QStringLiteral("a")});
    QVERIFY(!user.isDirty());
    user.setPassword(QStringLiteral("x"));
    user.setEnabled(true);
    user.setInternalFlags(2);
    QCOMPARE(user.dirty(), (QSet<int> {UserPassword, UserAndGroupEnabled, UserAndGroupInternalFlags}));
}

// Suspension, the administrator role, features and apps count as permissions; the e-mail address
// does not. Clearing the permission marks must leave its mark in place, so that the change can
// still be sent.
void TestUserAndGroupData::permissionMarks()
{
    UserData user = fullUser();
    user.clearDirty();
    user.setSuspended(true);
    QVERIFY(user.anyPermissionsDirty());
    user.setAdminstrator(true);
    user.setFeatureEnabled(FeatureScan, true);
    user.setAppEnabled(AppMos, true);
    user.setEmail(QStringLiteral("new@example.org"));
    user.clearDirtyPermissions();
    QVERIFY(!user.anyPermissionsDirty());
    QCOMPARE(user.dirty(), QSet<int> {UserAndGroupEmail});
}

void TestUserAndGroupData::internalFlags_data()
{
    QTest::addColumn<unsigned int>("flags");
    QTest::addColumn<QString>("source");
    QTest::addColumn<bool>("changeable");
    QTest::addColumn<bool>("maintainer");
    QTest::newRow("none") << 0u << "qorm" << true << false;
    QTest::newRow("maintainer") << 0x1u << "qorm" << true << true;
    // 0x6 has both source bits, 0x2 and 0x4. The first one decides, so the source is "velmorant"
    // and not "ad".
    QTest::newRow("velmorant wins over ad") << 0x6u << "velmorant" << false << false;
    QTest::newRow("ad") << 0x4u << "ad" << false << false;
    // This flag leaves the source at "qorm" but still rules out changing the password, so the
    // source alone does not tell whether a password can be changed.
    QTest::newRow("external maintainer") << 0x8u << "qorm" << false << true;
}

void TestUserAndGroupData::internalFlags()
{
    QFETCH(unsigned int, flags);
    QFETCH(QString, source);
    QFETCH(bool, changeable);
    QFETCH(bool, maintainer);
    UserData user;
    user.setInternalFlags(flags);
    QCOMPARE(identitySourceToString(user.identitySource()), source);
    QCOMPARE(user.supportsPasswordChanges(), changeable);
    // Both forms carry these keys. is_maintainer is written only for maintainers: it is missing
    // for others rather than false, so the test asks whether the key is there.
    for (int dirtyOnly : {0, 1}) {
        const QVariantMap map = user.toJSON(dirtyOnly).toMap();
        QCOMPARE(map.value(QStringLiteral("identity_source")).toString(), source);
        QCOMPARE(map.value(QStringLiteral("is_password_changeable")).toBool(), changeable);
        QCOMPARE(map.contains(QStringLiteral("is_maintainer")), maintainer);
    }
    // A number beyond the named sources gives "invalid" instead of one of their names.
    QCOMPARE(identitySourceToString(IdentitySource(3)), QStringLiteral("invalid"));
}

// The group counterpart of fullUserForm(). The values here must agree with group-full.json,
// including the order of the members.
void TestUserAndGroupData::groupFullForm()
{
    UserGroupData group(QStringLiteral("loggers"));
    group.setDatabaseID(7);
    group.setUsers({QStringLiteral("ada"), QStringLiteral("ben")});
    group.setDescription(QStringLiteral("Everyone who logs matches"));
    group.setDisplayName(QStringLiteral("Match loggers"));
    group.setFeatures(FeatureMetaDataWrites);
    group.setApps(AppZuredi);
    group.setEnabled(true);
    QCOMPARE_GOLDEN(group.toJSON(0), "records/users/golden/group-full.json");
    // Members are marked by nobody: the dirty-only form leaves them out.
    QVERIFY(!group.toJSON(SystemData::DirtyOnly).toMap().contains(QStringLiteral("users")));
}

void TestUserAndGroupData::groupReading()
{
    UserGroupData group;
    MessageCapture capture;
    QVERIFY(group.fromJSON(fixture(QStringLiteral("group-read.json"))));
    QCOMPARE(capture.warnings(), QStringList {"Qorm::featuresFromNames: unknown feature: \"time_travel\""});
    QCOMPARE(group.gid(), 0);
    QCOMPARE(group.groupName(), QStringLiteral("loggers"));
    QCOMPARE(group.users().value(), (QStringList {"ada", "ben"}));
    QCOMPARE(int(group.features()), int(FeatureMetaDataWrites));
    // Reading marks the fields it sets. The members were read too, but they are not among the
    // marks.
    QCOMPARE(group.dirty(),
        (QSet<int> {UserAndGroupName, GroupDescription, UserAndGroupDisplayName, UserAndGroupFeatures, UserAndGroupApps,
            UserAndGroupEnabled}));
    // A second read with nothing but an id treats missing keys in two ways: the name stays as it
    // was, while the member list becomes absent. An old list is not kept as if it still applied.
    QVERIFY(group.fromJSON(QVariantMap {{QStringLiteral("group_id"), 3}}));
    QVERIFY(group.users().isAbsent());
    QCOMPARE(group.gid(), 3);
    QCOMPARE(group.groupName(), QStringLiteral("loggers"));
}

void TestUserAndGroupData::groupMembersOnlyWhenNew()
{
    UserGroupData group;
    // An empty list counts as present, so a group known to have no members differs from one whose
    // members were not told.
    group.setUsers(QStringList());
    QVERIFY(group.users().isPresent());
    group.setUsers({QStringLiteral("b"), QStringLiteral("a")});
    group.setUsers({QStringLiteral("a"), QStringLiteral("b")});
    QCOMPARE(group.users().value(), (QStringList {"a", "b"}));
    QVERIFY(!group.isDirty());
}

// The map has no id, so uid() stays 0. The other keys cover own, inherited and account values in
// one read, to show which of them leave a mark.
void TestUserAndGroupData::userReading()
{
    UserData user;
    const QVariantMap map {{QStringLiteral("username"), QStringLiteral("ada")},
        {QStringLiteral("password"), QStringLiteral("pw")}, {QStringLiteral("applications"), QStringList {"mos"}},
        {QStringLiteral("group_applications"), QStringList {"zuredi"}},
        {QStringLiteral("group_features"), QStringList {"scan"}}, {QStringLiteral("groups"), QStringList {"g"}},
        {QStringLiteral("is_inherited_administrator"), true}, {QStringLiteral("is_maintainer"), true}};
    QVERIFY(user.fromJSON(map));
    QCOMPARE(user.uid(), 0);
    QCOMPARE(user.credentials(), Credentials(QStringLiteral("ada"), QStringLiteral("pw")));
    // The inherited administrator value adds the administrator set, as for a record that was given it.
    QCOMPARE(int(user.inheritedApps().value()), int(AppZuredi | adminApps()));
    QCOMPARE(int(user.inheritedFeatures().value()), int(FeatureScan | adminFeatures()));
    QCOMPARE(user.inheritedAdmin().value(), true);
    // The map says nothing about whether the password can be changed. A maintainer without that
    // key is read as an ordinary one, not as an outside one.
    QCOMPARE(user.internalFlags(), uint(UserMaintainer));
    QCOMPARE(user.groups().value(), QStringList {"g"});
    // Here the inherited apps and features are marked, although setting them through
    // setInheritedApps() leaves no mark. The groups, the inherited role and the internal flags are
    // read without one.
    QCOMPARE(user.dirty(),
        (QSet<int> {UserAndGroupName, UserPassword, UserAndGroupApps, UserInheritedApps, UserInheritedFeatures}));
}

// Pins the digest to fixed bytes, because stored digests must go on matching. The "ä" makes the
// way the password is turned into bytes part of the result, which a plain ASCII password would not
// show.
void TestUserAndGroupData::passwordDigests()
{
    const QByteArray digest = UserData::hashPassword(QStringLiteral("pässword"), "pepper-salt");
    QCOMPARE(digest.toHex(), QByteArray("cab5ea32e146eb8c58ef8de20fcc569a65762de61d314907be639278216976cd"));
}

void TestUserAndGroupData::passwordChecks_data()
{
    const QByteArray digest = UserData::hashPassword(QStringLiteral("pässword"), "pepper-salt");
    QTest::addColumn<QString>("password");
    QTest::addColumn<QByteArray>("digest");
    QTest::addColumn<QByteArray>("salt");
    QTest::addColumn<bool>("matches");
    QTest::newRow("right") << "pässword" << digest << QByteArray("pepper-salt") << true;
    QTest::newRow("wrong password") << "password" << digest << QByteArray("pepper-salt") << false;
    QTest::newRow("wrong salt") << "pässword" << digest << QByteArray("salt") << false;
    // The digest has 32 bytes. This row flips the lowest bit of the last one, so the comparison
    // has to reach the very end to notice.
    QTest::newRow("last byte differs") << "pässword" << QByteArray(digest.left(31) + char(digest.at(31) ^ 1))
                                       << QByteArray("pepper-salt") << false;
    // The first half of the right digest. A comparison that stopped at the shorter length would
    // accept it; the next row tests the opposite, one byte too many.
    QTest::newRow("shorter digest") << "pässword" << digest.left(16) << QByteArray("pepper-salt") << false;
    QTest::newRow("longer digest") << "pässword" << QByteArray(digest + '\0') << QByteArray("pepper-salt") << false;
    // A missing digest is refused, not taken as equal to something empty, so an account without a
    // stored password cannot be entered that way.
    QTest::newRow("empty digest") << "" << QByteArray() << QByteArray() << false;
}

void TestUserAndGroupData::passwordChecks()
{
    QFETCH(QString, password);
    QFETCH(QByteArray, digest);
    QFETCH(QByteArray, salt);
    QFETCH(bool, matches);
    QCOMPARE(UserData::checkPassword(password, digest, salt), matches);
}

// Names are compared whole and without regard to letter case: "ME" is reserved, while "rooted" is
// free although it starts with "root".
void TestUserAndGroupData::reservedNames_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("reserved");
    QTest::newRow("root") << "root" << true;
    QTest::newRow("letter case") << "_Qorm_Proxy" << true;
    QTest::newRow("me") << "ME" << true;
    QTest::newRow("containing a reserved name") << "rooted" << false;
    QTest::newRow("ordinary") << "ada" << false;
}

void TestUserAndGroupData::reservedNames()
{
    QFETCH(QString, name);
    QFETCH(bool, reserved);
    QCOMPARE(UserAndGroupData::isReservedName(name), reserved);
    // The count is fixed here, so adding or removing a reserved name means changing this number as
    // well.
    QCOMPARE(UserAndGroupData::reservedNames().size(), 10);
}

void TestUserAndGroupData::travelsInVariants()
{
    QVERIFY(QMetaType::type("Qorm::UserData") != QMetaType::UnknownType);
    const QVariant variant = QVariant::fromValue(fullUser());
    // The two sides come from separate calls, so this compares contents. Below, one changed
    // address is enough to make two records unequal.
    QVERIFY(variant.value<UserData>() == fullUser());
    UserData other = fullUser();
    other.setEmail(QStringLiteral("other@example.org"));
    QVERIFY(other != fullUser());
}

QTEST_GUILESS_MAIN(TestUserAndGroupData)
#include "tst_userandgroupdata.moc"
