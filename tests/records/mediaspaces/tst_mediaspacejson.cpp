/*
 * Checks how a MediaSpaceData record is written with toJSON() and read with fromJSON(). The golden
 * JSON files play two parts: the write tests compare their output with them, and the read tests
 * load some of the same files through fixture() as input. Most write tests start from filled(), so
 * changing a value there affects several golden files and the read tests that rely on them.
 * Reading is checked through the getters and the dirty marks, with absent, null, empty and
 * unrecognised values treated as separate cases.
 */
#include "records/mediaspaces/MediaSpaceData.h"

#include "GoldenJson.h"
#include "MessageCapture.h"

#include <QJsonDocument>
#include <QTest>

using namespace Qorm;

namespace {

// The name has no extension and is relative to the golden directory of this record, so it may
// climb out of it: "../../base/golden/site-full" ends up at records/base/golden/site-full.json.
QVariant fixture(const QString &name)
{
    return GoldenJson::load(QStringLiteral("records/mediaspaces/golden/%1.json").arg(name)).toVariant();
}

// The trailing Z in the text is what makes the result UTC. Text that does not parse gives an
// invalid QDateTime and no error.
QDateTime utc(const char *text)
{
    return QDateTime::fromString(QString::fromLatin1(text), Qt::ISODate);
}

// Every field set, with users at every access level.
MediaSpaceData filled()
{
    // The read has to come before the setters. fromJSON() also resets some fields whose keys are
    // absent, as readEmptyMap() shows for the proxies directory, so a later read could undo what
    // was set here.
    MediaSpaceData space;
    // Capabilities come only from the services.
    space.fromJSON(
        QVariantMap {{"mount_type", "smb"}, {"capabilities", capabilitiesToJSON(CapabilityScan | CapabilityFullCopy)}});
    space.setMediaSpaceID(42);
    space.setMediaSpaceUUID(QUuid("{12345678-90ab-cdef-1234-567890abcdef}"));
    space.setName(QStringLiteral("Projects"));
    space.setDescription(QStringLiteral("Edit projects"));
    space.setType(SpaceTypeSmb);
    SiteData site;
    site.fromJSON(fixture("../../base/golden/site-full"));
    space.setSite(site);
    space.setSpaceStructureType(MediaSpaceData::StructureUnmanaged);
    MediaSpaceDefaultDirectoryInfo directory;
    directory.wrapper = MXFOpAtom;
    directory.directory = QStringLiteral("Avid MediaFiles/MXF/1");
    space.setDefaultDirectoryInfo(directory);
    space.setCreated(utc("2021-03-04T05:06:07Z"));
    SMBCredentials smb;
    smb.fromJSON(fixture("smb-full"));
    space.setSMBCredentials(smb);
    space.setArchive(true);
    space.setBroweable(false);
    space.setPublic(true);
    space.setMountSizeInBytes(1000);
    space.setMountUsedInBytes(250);
    space.setMountLastChecked(utc("2022-01-02T03:04:05Z"));
    space.setMountLastState(QStringLiteral("pass"));
    space.setScanAllowList({QStringLiteral("*.mxf")});
    space.setScanIgnoreList({QStringLiteral(".DS_Store")});
    space.setEditingProxyCreationEnabled(false);
    space.setServerId(QUuid("{aaaaaaaa-bbbb-cccc-dddd-eeeeeeeeeeee}"));
    space.setUserMountable(false);
    // Edit access is needed for the credentials to be written; with AccessBrowse they are left out
    // of every form that browseAccessHidesCredentials() tries.
    space.setUserAccessLevel(AccessEdit);
    SpaceUser ana;
    ana.username = QStringLiteral("ana");
    ana.readOnly = true;
    // The second user is left as constructed, so the golden output also covers an entry with
    // nothing filled in.
    space.setSpaceUsers(Maybe<QList<SpaceUser>>({ana, SpaceUser()}));
    space.setItemsCount(12);
    // The three levels make the two ways of writing users differ. The names form lists ana alone,
    // the entries form gives ana and bob, and carl, who has no access, is in neither.
    space.setUsersWithoutGroupPermission({UserPolicyEntry(QStringLiteral("ana"), AccessEdit),
        UserPolicyEntry(QStringLiteral("bob"), AccessBrowse), UserPolicyEntry(QStringLiteral("carl"), AccessNone)});
    space.setUsersWithGroupPermission({UserPolicyEntry(QStringLiteral("dora"), AccessEdit)});
    space.setGroups({UserGroupPolicyEntry(QStringLiteral("editors"), AccessEdit),
        UserGroupPolicyEntry(QStringLiteral("guests"), AccessNone)});
    return space;
}

// The map is taken by value, so the caller's copy keeps its keys. Keys that are not in the map are
// ignored.
QVariantMap without(QVariantMap map, const QStringList &keys)
{
    for (const QString &key : keys)
        map.remove(key);
    return map;
}

} // namespace

// Qt Test runs the private slots as tests, and a slot ending in _data supplies the rows for the
// slot of the same name, so such a pair must be renamed together. Each test builds its own records
// and none relies on another having run. Because the class with Q_OBJECT lives in a .cpp file, the
// generated .moc file is included at the end.
class TestMediaSpaceJson : public QObject
{
    Q_OBJECT

private slots:
    void fullForm();
    void defaultRecord();
    void changedFieldsForm();
    void compactForm();
    void flagBits_data();
    void flagBits();
    void userNamesWinOverEntries();
    void browseAccessHidesCredentials_data();
    void browseAccessHidesCredentials();
    void conditionalKeys();
    void readBack();
    void readEmptyMap();
    void readDefaults_data();
    void readDefaults();
    void readLists_data();
    void readLists();
    void readMarks();
    void readKeepsWhatIsAbsent();
};

// Flags of 0 ask for the full form. The golden file compared here is also the input of readBack()
// and readMarks(), so a new key in it reaches those tests too.
void TestMediaSpaceJson::fullForm()
{
    QCOMPARE_GOLDEN(filled().toJSON(0), "records/mediaspaces/golden/mediaspace-full.json");
}

void TestMediaSpaceJson::defaultRecord()
{
    const QVariantMap json = MediaSpaceData().toJSON(0).toMap();
    // The credentials are taken out here because they are compared with a golden file of their own
    // just below.
    QCOMPARE_JSON(
        without(json, {"credentials"}), GoldenJson::load("records/mediaspaces/golden/mediaspace-default.json"));
    QCOMPARE_GOLDEN(json.value("credentials"), "records/mediaspaces/golden/velmorant-default.json");
}

void TestMediaSpaceJson::changedFieldsForm()
{
    MediaSpaceData space = filled();
    // The setters in filled() leave marks behind. Clearing them means that only the changes made
    // below can count as changed fields.
    space.clearDirty();
    space.setName(QStringLiteral("Renamed"));
    space.setReadOnly(true);
    space.setMountSizeInBytes(2000);
    space.setUsersWithoutGroupPermission({});
    // A site that is not valid is not written, marked or not.
    space.setSite(SiteData());
    QCOMPARE_GOLDEN(space.toJSON(SystemData::DirtyOnly), "records/mediaspaces/golden/mediaspace-changed.json");
}

void TestMediaSpaceJson::compactForm()
{
    MediaSpaceData space = filled();
    // Nothing but the compact keys, whatever else the flags ask.
    QCOMPARE_GOLDEN(space.toJSON(SystemData::Summary | SystemData::ItemsCount | SystemData::UserEntries
                        | SystemData::Groups | SystemData::DirtyOnly),
        "records/mediaspaces/golden/mediaspace-compact.json");
    // The compact form follows the record: a new vendor and type show up under their keys, and the
    // credentials stay in because the access level is still edit.
    space.setVendor(VendorWasabi);
    space.setType(SpaceTypeGenericS3);
    const QVariantMap json = space.toJSON(SystemData::Summary).toMap();
    QCOMPARE(json.value("vendor").toString(), QString("wasabi"));
    QCOMPARE(json.value("mount_type").toString(), QString("generic_s3"));
    QVERIFY(json.contains("credentials"));
}

// The flags are cast to int to match the column type. The second column holds only the base name,
// which flagBits() completes to a path.
void TestMediaSpaceJson::flagBits_data()
{
    QTest::addColumn<int>("flag");
    QTest::addColumn<QString>("fixtureName");

    QTest::newRow("items count") << int(SystemData::ItemsCount) << "mediaspace-flag-items-count";
    QTest::newRow("user names") << int(SystemData::UserNames) << "mediaspace-flag-user-names";
    QTest::newRow("user entries") << int(SystemData::UserEntries) << "mediaspace-flag-user-entries";
    QTest::newRow("inherited users") << int(SystemData::InheritedUsers) << "mediaspace-flag-inherited-users";
    QTest::newRow("groups") << int(SystemData::Groups) << "mediaspace-flag-groups";
}

// Each bit adds its keys to the full form and changes nothing else.
void TestMediaSpaceJson::flagBits()
{
    QFETCH(int, flag);
    QFETCH(QString, fixtureName);

    const MediaSpaceData space = filled();
    const QVariantMap plain = space.toJSON(0).toMap();
    const QVariantMap flagged = space.toJSON(flag).toMap();
    // Collects just the keys that the plain form lacks. Values the flag might have altered under
    // existing keys are not gathered here; the comparison of the remaining keys with the plain
    // form catches those.
    QVariantMap added;
    for (auto it = flagged.constBegin(); it != flagged.constEnd(); ++it) {
        if (!plain.contains(it.key()))
            added.insert(it.key(), it.value());
    }
    QCOMPARE_GOLDEN(added, QStringLiteral("records/mediaspaces/golden/%1.json").arg(fixtureName));
    QCOMPARE_JSON(without(flagged, added.keys()), QJsonValue::fromVariant(plain));

    // In the changed-fields form the key needs its field's mark (items count needs none).
    MediaSpaceData clean = space;
    clean.clearDirty();
    const QVariantMap unmarked = clean.toJSON(flag | SystemData::DirtyOnly).toMap();
    // For the items count row both sides are true, as the key is written without a mark. For the
    // other four rows both sides are false.
    QCOMPARE(unmarked.contains("items_count"), flag == SystemData::ItemsCount);
    QVERIFY(!unmarked.contains("users") && !unmarked.contains("inherited_users") && !unmarked.contains("groups"));
}

// Both flags write to the same "users" key, so one has to take precedence. The result is the list
// of names, holding ana only, and with neither flag the key is missing altogether.
void TestMediaSpaceJson::userNamesWinOverEntries()
{
    const MediaSpaceData space = filled();
    QCOMPARE(space.toJSON(SystemData::UserNames | SystemData::UserEntries).toMap().value("users").toStringList(),
        QStringList {"ana"});
    QVERIFY(!space.toJSON(0).toMap().contains("users"));
}

void TestMediaSpaceJson::browseAccessHidesCredentials_data()
{
    QTest::addColumn<int>("flags");
    QTest::newRow("full") << 0;
    QTest::newRow("changed fields") << int(SystemData::DirtyOnly);
    QTest::newRow("compact") << int(SystemData::Summary);
}

void TestMediaSpaceJson::browseAccessHidesCredentials()
{
    QFETCH(int, flags);
    MediaSpaceData space = filled();
    // Without this mark the changed-fields row would lack the credentials anyway, and the check
    // after lowering the access level would prove nothing.
    QVERIFY(space.isDirty(MediaSpaceCredentials));
    QVERIFY(space.toJSON(flags).toMap().contains("credentials"));
    space.setUserAccessLevel(AccessBrowse);
    QVERIFY(!space.toJSON(flags).toMap().contains("credentials"));
    // Searches the whole serialised text for the password, which also catches it under a key other
    // than "credentials".
    QVERIFY(!QJsonDocument::fromVariant(space.toJSON(flags)).toJson().contains("s3cret"));
}

// One record is carried through several types, so each block starts with the values left by the
// one before. Keep the order of the blocks when adding a case.
void TestMediaSpaceJson::conditionalKeys()
{
    MediaSpaceData space;
    space.setType(SpaceTypeS3);
    QVariantMap json = space.toJSON(0).toMap();
    QVERIFY(!json.contains("mount_size_bytes") && !json.contains("mount_used_bytes"));
    QVERIFY(!json.contains("removable") && !json.contains("local_path"));

    space.setType(SpaceTypeLocal);
    space.setLocalPath(QStringLiteral("/media/card"));
    space.setRemovable(true);
    json = space.toJSON(0).toMap();
    QCOMPARE(json.value("local_path").toString(), QString("/media/card"));
    QCOMPARE(json.value("removable").toBool(), true);

    space.setType(SpaceTypeUnknown);
    // With a directory set, the missing "proxy_directory" key further down comes from the unknown
    // type and not from an empty value.
    space.setProxiesDirectory(QStringLiteral("p"));
    {
        // The inner block ends the capture right after this one call, so it does not take in
        // messages from the later steps.
        MessageCapture capture;
        json = space.toJSON(0).toMap();
    }
    QVERIFY(!json.contains("capabilities") && !json.contains("proxy_directory") && !json.contains("proxy_link_type"));

    space.setType(SpaceTypeSmb);
    space.setUserAccessLevel(AccessNone);
    space.setSpaceUsers(Maybe<QList<SpaceUser>>(QList<SpaceUser>()));
    json = space.toJSON(0).toMap();
    QVERIFY(!json.contains("access_level"));
    QCOMPARE(json.value("qz_users").toList(), QVariantList());

    // Block storage writes the sizes in the changed-fields form only when marked.
    space.clearDirty();
    space.setMountSizeInBytes(77);
    json = space.toJSON(SystemData::DirtyOnly).toMap();
    QCOMPARE(json.value("mount_size_bytes").toULongLong(), 77ull);
    QVERIFY(!json.contains("mount_used_bytes"));
    // None of these was marked after clearDirty(), yet they must be present: the changed-fields
    // form carries them along with the changes. The key is passed as the message so that a failure
    // names the one that is missing.
    for (const char *key :
        {"mediaspace_id", "uuid", "mount_type", "type_vendor_id", "project_type", "default_directory"})
        QVERIFY2(json.contains(key), key);
}

// Reads the golden file, writes the record again and compares the two, which ties fromJSON() and
// toJSON() to the same format.
void TestMediaSpaceJson::readBack()
{
    MediaSpaceData space;
    QVERIFY(space.fromJSON(fixture("mediaspace-full")));
    // Everything but the default folder, which is written for the services only.
    QCOMPARE_JSON(without(space.toJSON(0).toMap(), {"default_directory"}),
        QJsonValue::fromVariant(without(fixture("mediaspace-full").toMap(), {"default_directory"})));
    // The getters show that the values landed in the typed fields, beyond the JSON coming out the
    // same as it went in.
    QCOMPARE(space.smbCredentials().password, QString("s3cret"));
    QCOMPARE(space.site().databaseId(), 7);

    // Entries read back with their levels.
    space.fromJSON(
        QVariantMap {{"mount_type", "smb"}, {"users", fixture("mediaspace-flag-user-entries").toMap().value("users")},
            {"groups", fixture("mediaspace-flag-groups").toMap().value("groups")}});
    // filled() has three such users, but the entries fixture holds two: carl has no access and is
    // not written, which leaves bob at index 1.
    QCOMPARE(space.users().size(), 2);
    QCOMPARE(space.users().at(1).getName(), QString("bob"));
    QCOMPARE(space.users().at(1).getAccessLevel(), AccessBrowse);
    QCOMPARE(space.groups().at(0).getAccessLevel(), AccessEdit);
}

void TestMediaSpaceJson::readEmptyMap()
{
    MediaSpaceData space;
    // Set before the read so that the empty string expected below shows that an absent key clears
    // this field, unlike the fields in readKeepsWhatIsAbsent().
    space.setProxiesDirectory(QStringLiteral(".qorm_proxies"));
    MessageCapture capture;
    // An unknown type is reported as a message, not as a failure: the read still returns true.
    QVERIFY(space.fromJSON(QVariantMap()));
    QVERIFY(capture.mentions("Unknown media space type"));
    QCOMPARE(space.id(), 0);
    QVERIFY(space.mediaSpaceUUID().isNull());
    QCOMPARE(space.type(), SpaceTypeUnknown);
    QCOMPARE(space.spaceStructureType(), MediaSpaceData::StructureInvalid);
    QVERIFY(!space.isArchive() && !space.isNearline() && space.isBrowseable());
    QCOMPARE(space.mountLastState(), QString("unknown"));
    QCOMPARE(space.proxiesDirectory(), QString());
    QCOMPARE(space.proxyLinkSupport(), MediaSpaceData::ProxyLinkUnsupported);
    // Absent keys leave no marks, even where the read has put a default in the field.
    QVERIFY(!space.isDirty());

    // Not a map at all reads the same way.
    MediaSpaceData fromText;
    QVERIFY(fromText.fromJSON(QStringLiteral("junk")));
    QCOMPARE(fromText.type(), SpaceTypeUnknown);
}

// The two enum results are stored as int and compared after a cast, so a change to the numeric
// values of those enums must be carried over to this table.
void TestMediaSpaceJson::readDefaults_data()
{
    QTest::addColumn<QVariantMap>("json");
    QTest::addColumn<int>("structure");
    QTest::addColumn<int>("proxyLink");
    QTest::addColumn<bool>("archive");
    QTest::addColumn<bool>("nearline");

    // A JSON null is not the same as a missing key. With smb, a null "project_type" gives
    // structure 7, while the smb rows that leave the key out give 0.
    const QVariant null = SystemData::nullValue();
    QTest::newRow("null project type") << QVariantMap {{"mount_type", "smb"}, {"project_type", null}} << 7 << 2 << false
                                       << false;
    QTest::newRow("null project type on isis")
        << QVariantMap {{"mount_type", "isis"}, {"project_type", null}} << 8 << 2 << false << false;
    // The link text is matched regardless of case, so "LINK" gives 1. Text that is not recognised,
    // such as "symlink" in the next row, gives 3 instead of falling back to the 2 that smb has
    // when the key is absent.
    QTest::newRow("link in capitals") << QVariantMap {{"mount_type", "smb"}, {"proxy_link_type", "LINK"}} << 0 << 1
                                      << false << false;
    QTest::newRow("other link text") << QVariantMap {{"mount_type", "smb"}, {"proxy_link_type", "symlink"}} << 0 << 3
                                     << false << false;
    // Being read-only changes the default: with no "proxy_link_type" key, smb gives 0 here and 2
    // in the first row.
    QTest::newRow("read-only smb") << QVariantMap {{"mount_type", "smb"}, {"readonly", true}} << 0 << 0 << false
                                   << false;
    QTest::newRow("own managed") << QVariantMap {{"mount_type", "velmorant"}, {"project_type", "managed"}} << 2 << 1
                                 << false << false;
    // Glacier counts as archive by default. Null leaves that default alone, whereas an explicit
    // false in the next row overrides it.
    QTest::newRow("null archive keeps glacier default")
        << QVariantMap {{"mount_type", "glacier"}, {"archive", null}} << 0 << 0 << true << false;
    QTest::newRow("archive false on glacier")
        << QVariantMap {{"mount_type", "glacier"}, {"archive", false}} << 0 << 0 << false << false;
    QTest::newRow("object matrix nearline") << QVariantMap {{"mount_type", "object_matrix"}} << 0 << 0 << false << true;
}

void TestMediaSpaceJson::readDefaults()
{
    QFETCH(QVariantMap, json);
    QFETCH(int, structure);
    QFETCH(int, proxyLink);
    QFETCH(bool, archive);
    QFETCH(bool, nearline);

    MediaSpaceData space;
    QVERIFY(space.fromJSON(json));
    QCOMPARE(int(space.spaceStructureType()), structure);
    QCOMPARE(int(space.proxyLinkSupport()), proxyLink);
    QCOMPARE(space.isArchive(), archive);
    QCOMPARE(space.isNearline(), nearline);
}

void TestMediaSpaceJson::readLists_data()
{
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<QStringList>("names");

    // Carries both a user name and a group name, so the same value can be fed to the user lists
    // and to the group list.
    const QVariantMap ana {{"username", "ana"}, {"groupname", "ana"}, {"access", true}};
    // The same entry twice stays two entries; reading does not merge duplicates.
    QTest::newRow("list") << QVariant(QVariantList {ana, ana}) << QStringList {"ana", "ana"};
    QTest::newRow("single object") << QVariant(ana) << QStringList {"ana"};
    QTest::newRow("empty list") << QVariant(QVariantList()) << QStringList();
    QTest::newRow("null") << SystemData::nullValue() << QStringList();
    QTest::newRow("empty variant") << QVariant() << QStringList();
    QTest::newRow("text is one nameless entry") << QVariant("ana") << QStringList {""};
}

// A null or missing list is no entry at all, not one empty entry.
void TestMediaSpaceJson::readLists()
{
    QFETCH(QVariant, value);
    QFETCH(QStringList, names);

    MediaSpaceData space;
    // The "old" entries would appear among the names if a null, empty or missing value left the
    // previous list in place.
    space.setUsersWithoutGroupPermission({UserPolicyEntry(QStringLiteral("old"), AccessEdit)});
    space.setGroups({UserGroupPolicyEntry(QStringLiteral("old"), AccessEdit)});
    space.fromJSON(
        QVariantMap {{"mount_type", "smb"}, {"users", value}, {"inherited_users", value}, {"groups", value}});
    QStringList users, inherited, groups;
    for (const UserPolicyEntry &entry : space.users())
        users << entry.getName();
    for (const UserPolicyEntry &entry : space.usersWithGroupPermission())
        inherited << entry.getName();
    for (const UserGroupPolicyEntry &entry : space.groups())
        groups << entry.getName();
    QCOMPARE(users, names);
    QCOMPARE(inherited, names);
    QCOMPARE(groups, names);
}

void TestMediaSpaceJson::readMarks()
{
    MediaSpaceData space;
    space.fromJSON(fixture("mediaspace-full"));
    // The full fixture has to mark every field numbered 1 to 21. A field that gains a mark of its
    // own must be added here once its key is in the golden file.
    QCOMPARE(space.dirty(), (QSet<int> {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 21}));

    MediaSpaceData state;
    // An empty state reads as "unknown" and still sets mark 14, since the key was present.
    // "mount_type" adds no mark, so 14 is the only one.
    state.fromJSON(QVariantMap {{"mount_type", "smb"}, {"mount_last_state", ""}});
    QCOMPARE(state.mountLastState(), QString("unknown"));
    QCOMPARE(state.dirty(), QSet<int> {14});

    // Reading never clears marks made before.
    MediaSpaceData marked;
    marked.setName(QStringLiteral("x"));
    marked.fromJSON(QVariantMap {{"mount_type", "smb"}});
    QVERIFY(marked.isDirty(MediaSpaceName));
}

void TestMediaSpaceJson::readKeepsWhatIsAbsent()
{
    MediaSpaceData space;
    space.fromJSON(QVariantMap {{"mount_type", "nfs"}, {"capabilities", capabilitiesToJSON(CapabilityScan)}});
    space.setVendor(VendorWasabi);
    space.setServerId(QUuid("{aaaaaaaa-bbbb-cccc-dddd-eeeeeeeeeeee}"));
    space.setProxyLinkSupport(MediaSpaceData::ProxyLinkCopy);
    space.setUserAccessLevel(AccessEdit);
    // The second read leaves out the vendor, access level and capabilities, and all three must
    // survive. An empty "server_id" counts as absent, so the earlier id stays, and "readonly" does
    // not displace a proxy link choice that was already made.
    space.fromJSON(QVariantMap {{"mount_type", "nfs"}, {"server_id", ""}, {"readonly", true}});
    QCOMPARE(space.vendor(), VendorWasabi);
    QCOMPARE(space.serverId(), QUuid("{aaaaaaaa-bbbb-cccc-dddd-eeeeeeeeeeee}"));
    QCOMPARE(space.proxyLinkSupport(), MediaSpaceData::ProxyLinkCopy);
    QCOMPARE(space.userAccessLevel(), AccessEdit);
    QCOMPARE(space.capabilities(), Capabilities(CapabilityScan));

    // Keys that are present but null or not understood do reset their fields: the vendor becomes
    // VendorNone, the malformed id becomes a null QUuid and the unknown level "owner" drops to
    // AccessNone.
    space.fromJSON(QVariantMap {{"mount_type", "nfs"}, {"vendor", SystemData::nullValue()}, {"server_id", "not a uuid"},
        {"access_level", "owner"}});
    QCOMPARE(space.vendor(), VendorNone);
    QVERIFY(space.serverId().isNull());
    QCOMPARE(space.userAccessLevel(), AccessNone);
}

// The guiless main creates a QCoreApplication, so the tests run without a display.
QTEST_GUILESS_MAIN(TestMediaSpaceJson)
#include "tst_mediaspacejson.moc"
