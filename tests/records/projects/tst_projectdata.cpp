/*
 * Checks project records: their JSON forms, the marks that decide what an update contains, and the
 * rules for who may see or change a project. fullProject() supplies a record with people, groups,
 * dates, counts and vendor data, and the read-only table relies on the names in it. Reading
 * replaces the whole record, so missing keys reset fields. Unlike the plain name lists, the
 * inherited ones tell absent from empty, and several tests depend on that.
 */
#include "records/projects/ProjectData.h"

#include "GoldenJson.h"
#include "util/json/JSON.h"

#include <QTest>

using namespace Qorm;

namespace {

// A fixed time of day in UTC keeps the golden files the same on every machine.
QDateTime utc(int day)
{
    return QDateTime(QDate(2021, 3, day), QTime(5, 6, 7), Qt::UTC);
}

ProjectData fullProject()
{
    ProjectData project(QStringLiteral("News"), 7);
    project.setUuid(QUuid(QStringLiteral("{59d0c430-f990-ad4d-bbf9-f75aab1280ea}")));
    project.setOwner(QStringLiteral("ann"));
    project.setReadOnly(true);
    project.setEditors({QStringLiteral("bob")});
    // Out of order and with a repeated name on purpose, so the golden file also covers sorting and
    // removing duplicates.
    project.setMembers({QStringLiteral("carl"), QStringLiteral("bob"), QStringLiteral("carl")});
    project.setUserGroupMembers({QStringLiteral("desk")});
    // Sets a list that is present but empty, which is not the same as leaving it unset.
    project.setInheritedMembers({});
    project.setUserGroupEditors({QStringLiteral("night")});
    project.setInheritedEditors({QStringLiteral("dora")});
    project.setDescription(QStringLiteral("evening news"));
    project.setThumbnailID(QStringLiteral("0123456789abcdef.png"));
    project.setCreatedDate(utc(4));
    project.setLastModified(utc(5));
    project.setDeletedDate(utc(6));
    project.setClipsCount(12);
    project.setSequencesCount(3);
    project.setImagesCount(1);
    project.setFilesCount(40);
    project.setVendorData(
        {VendorData(QStringLiteral("avid"), QStringLiteral("k"), QStringLiteral("v"), utc(4), utc(4))});
    return project;
}

} // namespace

class TestProjectData : public QObject
{
    Q_OBJECT

private slots:
    void newProject();
    void fullForm();
    void dirtyForm();
    void dirtyFormOfUnchangedProject();
    void readingResetsEveryField();
    void missingIdIsNoProject_data();
    void missingIdIsNoProject();
    void vendorDataForms_data();
    void vendorDataForms();
    void namesAreNormalised();
    void inheritedListsAbsentOrEmpty();
    void unparsableDateIsMarked();
    void imageAlwaysMarks();
    void changeQueries();
    void visibility_data();
    void visibility();
    void readOnly_data();
    void readOnly();
};

void TestProjectData::newProject()
{
    const ProjectData project;
    // Even an untouched project has a golden form, while it is neither changed nor valid.
    QCOMPARE_GOLDEN(project.toJSON(0), "records/projects/golden/project-new.json");
    QVERIFY(!project.isDirty());
    QVERIFY(!project.isValid());
}

void TestProjectData::fullForm()
{
    const ProjectData project = fullProject();
    QVERIFY(project.isValid());
    QCOMPARE_GOLDEN(project.toJSON(0), "records/projects/golden/project-full.json");

    ProjectData read;
    QVERIFY(read.fromJSON(JSON::JSONToVariant(JSON::VariantToJSON(project.toJSON(0)))));
    QCOMPARE_GOLDEN(read.toJSON(0), "records/projects/golden/project-full.json");
    // Reading marks every field it read.
    QVERIFY(read.isDirty(ProjectName));
    QVERIFY(read.isDirty(ProjectVendorData));
    // The inherited member list is empty in the JSON, but its key is there, and that is enough to
    // mark it.
    QVERIFY(read.isDirty(ProjectInheritedMembers));
}

void TestProjectData::dirtyForm()
{
    ProjectData project = fullProject();
    // The four setters below empty fields that had content, so each one is a real change against a
    // clean record.
    project.clearDirty();
    project.setName(QString());
    project.setMembers({});
    project.setInheritedEditors({});
    project.setVendorData({});
    QCOMPARE_GOLDEN(project.toJSON(SystemData::DirtyOnly), "records/projects/golden/project-dirty.json");
}

void TestProjectData::dirtyFormOfUnchangedProject()
{
    ProjectData project(QStringLiteral("p"), 7);
    project.setUuid(QUuid(QStringLiteral("{59d0c430-f990-ad4d-bbf9-f75aab1280ea}")));
    // The ID and UUID identify the project and need no mark. The name given to the constructor is
    // not marked, so it is missing here.
    QVariantMap expected {{QStringLiteral("project_id"), 7},
        {QStringLiteral("project_uuid"), QStringLiteral("59d0c430-f990-ad4d-bbf9-f75aab1280ea")}};
    QCOMPARE(project.toJSON(SystemData::DirtyOnly).toMap(), expected);
    project.setVendorData({VendorData(QStringLiteral("v"), QStringLiteral("k"), 1, utc(4), utc(4))});
    project.clearDirty();
    // Vendor data that is not empty goes into the dirty-only form even after its mark is cleared.
    QVERIFY(project.toJSON(SystemData::DirtyOnly).toMap().contains(QStringLiteral("vendor_data")));
}

void TestProjectData::readingResetsEveryField()
{
    ProjectData project = fullProject();
    project.clearDirty();
    // The marks were cleared and the map holds just the ID, so each other field checked below must
    // fall back to its unset state without being marked. Counts go to -1, not 0, and inherited
    // lists become absent.
    QVERIFY(project.fromJSON(QVariantMap {{QStringLiteral("project_id"), 0}}));
    QCOMPARE(project.databaseProjectID(), 0);
    QCOMPARE(project.clipsCount(), -1);
    QCOMPARE(project.filesCount(), -1);
    QVERIFY(project.members().isEmpty());
    QVERIFY(project.inheritedMembers().isAbsent());
    QVERIFY(project.inheritedEditors().isAbsent());
    QVERIFY(project.uuid().isNull());
    QVERIFY(project.name().isEmpty());
    QVERIFY(!project.deletedDate().isValid());
    QVERIFY(project.vendorData().isEmpty());
    QVERIFY(!project.isDirty());
    // ID 0 is stored as given, but it does not make a valid project.
    QVERIFY(!project.isValid());
}

void TestProjectData::missingIdIsNoProject_data()
{
    QTest::addColumn<QByteArray>("json");
    QTest::addColumn<int>("id");
    // A missing, null or unreadable ID becomes -1, while an explicit 0 is kept.
    QTest::newRow("missing") << QByteArray("{}") << -1;
    QTest::newRow("null") << QByteArray(R"({"project_id": null})") << -1;
    QTest::newRow("text") << QByteArray(R"({"project_id": "x"})") << -1;
    QTest::newRow("explicit 0") << QByteArray(R"({"project_id": 0})") << 0;
    QTest::newRow("5") << QByteArray(R"({"project_id": 5})") << 5;
}

void TestProjectData::missingIdIsNoProject()
{
    QFETCH(QByteArray, json);
    QFETCH(int, id);
    // Starts with ID 9, so a reader that skipped a missing key would leave 9 behind and fail.
    ProjectData project(QStringLiteral("p"), 9);
    QVERIFY(project.fromJSON(JSON::JSONToVariant(json)));
    QCOMPARE(project.databaseProjectID(), id);
    // An absent id is not sent back by an update.
    QCOMPARE(project.toJSON(SystemData::DirtyOnly).toMap().contains(QStringLiteral("project_id")), id != -1);
}

void TestProjectData::vendorDataForms_data()
{
    QTest::addColumn<QByteArray>("json");
    QTest::addColumn<int>("count");
    QTest::addColumn<bool>("marked");
    // The mark follows the key, not the content: a missing key empties the list unmarked, while
    // null and an empty list empty it and mark it.
    QTest::newRow("missing") << QByteArray("{}") << 0 << false;
    QTest::newRow("null") << QByteArray(R"({"vendor_data": null})") << 0 << true;
    QTest::newRow("empty list") << QByteArray(R"({"vendor_data": []})") << 0 << true;
    // A single map in place of a list counts as a list of one.
    QTest::newRow("one map") << QByteArray(R"({"vendor_data": {"vendor": "a", "key": "k"}})") << 1 << true;
    QTest::newRow("two") << QByteArray(R"({"vendor_data": [{"vendor": "a"}, {"vendor": "b"}]})") << 2 << true;
}

void TestProjectData::vendorDataForms()
{
    QFETCH(QByteArray, json);
    QFETCH(int, count);
    QFETCH(bool, marked);
    // The full project already holds one vendor entry, so a count of 0 proves that the old list
    // was dropped.
    ProjectData project = fullProject();
    project.clearDirty();
    QVERIFY(project.fromJSON(JSON::JSONToVariant(json)));
    QCOMPARE(project.vendorData().size(), count);
    QCOMPARE(project.isDirty(ProjectVendorData), marked);
}

void TestProjectData::namesAreNormalised()
{
    ProjectData project;
    // Names are sorted and repeated ones removed before they are stored: u2, u1, u2 becomes u1,
    // u2.
    project.setMembers({QStringLiteral("u2"), QStringLiteral("u1"), QStringLiteral("u2")});
    QCOMPARE(project.members(), (QStringList {QStringLiteral("u1"), QStringLiteral("u2")}));
    QVERIFY(project.isDirty(ProjectMembers));
    project.clearDirty();
    // The comparison uses the sorted form, so the same names in another order are no change.
    project.setMembers({QStringLiteral("u2"), QStringLiteral("u1")});
    QVERIFY(!project.isDirty());
    QVERIFY(project.fromJSON(JSON::JSONToVariant(QByteArray(R"({"editors": ["b", "B", "a", "b"]})"))));
    // Letter case is kept apart, and capitals sort before small letters: b, B, a, b gives B, a, b.
    QCOMPARE(project.editors(), (QStringList {QStringLiteral("B"), QStringLiteral("a"), QStringLiteral("b")}));
}

void TestProjectData::inheritedListsAbsentOrEmpty()
{
    ProjectData project;
    // Going from absent to empty is a change and is marked. Setting empty again further down is
    // not.
    project.setInheritedMembers({});
    QVERIFY(project.inheritedMembers().isPresent());
    QVERIFY(project.isDirty(ProjectInheritedMembers));
    QCOMPARE(project.toJSON(0).toMap().value(QStringLiteral("inherited_members")).toStringList(), QStringList());
    // The check above would also pass on a missing key, since that converts to an empty list. This
    // one proves that the key is written.
    QVERIFY(project.toJSON(0).toMap().contains(QStringLiteral("inherited_members")));
    project.clearDirty();
    project.setInheritedMembers({});
    QVERIFY(!project.isDirty());
    // The inherited editors were not set, so their key is left out.
    QVERIFY(!project.toJSON(0).toMap().contains(QStringLiteral("inherited_editors")));
}

void TestProjectData::unparsableDateIsMarked()
{
    ProjectData project;
    QVERIFY(project.fromJSON(JSON::JSONToVariant(QByteArray(R"({"created_date": "not a date"})"))));
    QVERIFY(!project.createdDate().isValid());
    // The key was present, so the field is marked although the date could not be read. The
    // dirty-only form then leaves the key out, as there is no valid date to write.
    QVERIFY(project.isDirty(ProjectCreatedDate));
    QVERIFY(!project.toJSON(SystemData::DirtyOnly).toMap().contains(QStringLiteral("created_date")));
}

void TestProjectData::imageAlwaysMarks()
{
    ProjectData project;
    // Even a null image set on a new project marks the thumbnail, and that counts as a metadata
    // change. The picture itself has no "image" key in the JSON.
    project.setImage(QImage());
    QVERIFY(project.isDirty(ProjectThumbnail));
    QVERIFY(project.metadataHasChanged());
    QVERIFY(!project.toJSON(0).toMap().contains(QStringLiteral("image")));
}

void TestProjectData::changeQueries()
{
    ProjectData project;
    // Group members and inherited editors are outside both change queries, so setting them must
    // not be reported. The public flag belongs to the permissions, the description to the
    // metadata.
    project.setUserGroupMembers({QStringLiteral("g")});
    project.setInheritedEditors({QStringLiteral("e")});
    QVERIFY(!project.permissionsHaveChanged());
    QVERIFY(!project.metadataHasChanged());
    project.setPublic(true);
    QVERIFY(project.permissionsHaveChanged());
    project.setDescription(QStringLiteral("d"));
    QVERIFY(project.metadataHasChanged());
}

void TestProjectData::visibility_data()
{
    QTest::addColumn<bool>("isPublic");
    QTest::addColumn<QString>("owner");
    QTest::addColumn<bool>("deleted");
    QTest::addColumn<QString>("user");
    QTest::addColumn<bool>("visible");
    QTest::addColumn<bool>("groupVisible");
    // A public project, or one without an owner, is visible to users and groups alike, even when
    // deleted.
    QTest::newRow("public, deleted") << true << "ann" << true << "x" << true << true;
    QTest::newRow("no owner, deleted") << false << "" << true << "x" << true << true;
    // A deleted private project stays visible to its owner, while the member in the next row loses
    // sight of it. The owner is matched as a user, so a group of the same name sees nothing.
    QTest::newRow("owner, deleted") << false << "ann" << true << "ann" << true << false;
    QTest::newRow("member, deleted") << false << "ann" << true << "bob" << false << false;
    QTest::newRow("member") << false << "ann" << false << "bob" << true << false;
    QTest::newRow("inherited member") << false << "ann" << false << "dora" << true << false;
    // The same name is tried as a user and as a group. "desk" is in the group list, so the group
    // sees the project and a user called "desk" does not.
    QTest::newRow("group member") << false << "ann" << false << "desk" << false << true;
    // "Bob" is not "bob": names are compared with their case.
    QTest::newRow("letter case") << false << "ann" << false << "Bob" << false << false;
}

void TestProjectData::visibility()
{
    QFETCH(bool, isPublic);
    QFETCH(QString, owner);
    QFETCH(bool, deleted);
    QFETCH(QString, user);
    QFETCH(bool, visible);
    QFETCH(bool, groupVisible);
    ProjectData project;
    project.setPublic(isPublic);
    project.setOwner(owner);
    // The three lists are the same for each row, so the result depends on the public flag, the
    // owner, the deletion and the name asked for.
    project.setMembers({QStringLiteral("bob")});
    project.setInheritedMembers({QStringLiteral("dora")});
    project.setUserGroupMembers({QStringLiteral("desk")});
    if (deleted)
        project.setDeletedDate(utc(6));
    QCOMPARE(project.projectIsVisibleToUser(user), visible);
    QCOMPARE(project.projectIsVisibleToUserGroup(user), groupVisible);
}

void TestProjectData::readOnly_data()
{
    QTest::addColumn<bool>("readOnly");
    QTest::addColumn<QString>("user");
    QTest::addColumn<bool>("toUser");
    QTest::addColumn<bool>("toGroup");
    // Without the read-only flag nobody is restricted, whatever the name.
    QTest::newRow("not read-only") << false << "x" << false << false;
    // The owner, the editors and the inherited editors may write as users. As group names they
    // mean nothing, so a group called "ann" is held to read-only.
    QTest::newRow("owner") << true << "ann" << false << true;
    QTest::newRow("editor") << true << "bob" << false << true;
    QTest::newRow("inherited editor") << true << "dora" << false << true;
    // The reverse case: "night" is listed as a group, so the group may write and a user of that
    // name may not.
    QTest::newRow("group editor") << true << "night" << true << false;
    QTest::newRow("anybody") << true << "x" << true << true;
}

void TestProjectData::readOnly()
{
    QFETCH(bool, readOnly);
    QFETCH(QString, user);
    QFETCH(bool, toUser);
    QFETCH(bool, toGroup);
    const ProjectData full = fullProject();
    ProjectData project = full;
    // fullProject() sets the flag to true, so the first row has to switch it off here.
    project.setReadOnly(readOnly);
    QCOMPARE(project.isReadOnlyToUser(user), toUser);
    QCOMPARE(project.isReadOnlyToUserGroup(user), toGroup);
}

QTEST_GUILESS_MAIN(TestProjectData)
#include "tst_projectdata.moc"
