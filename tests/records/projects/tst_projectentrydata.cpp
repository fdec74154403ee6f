/*
 * Exercises ProjectEntryData on its own and buildProjectTree, which turns a flat list of entries
 * into a tree. The helpers folderEntry and itemEntry make entries with no dirty marks, so a mark
 * seen after a call was set by that call. Data-driven tests feed JSON text or entry lists through
 * the record and compare ids, types, output keys and logged messages. Trees are compared as short
 * text from shape(), while the 10,000-level chain is walked by loops, since recursion at that
 * depth could exhaust the stack.
 */
#include "records/projects/ProjectEntryData.h"

#include "GoldenJson.h"
#include "MessageCapture.h"
#include "util/json/JSON.h"

#include <QJsonObject>
#include <QTest>

using namespace Qorm;

namespace {

// The parent is stored twice, on the folder record and on the entry around it, and both get the
// same value. The dirty marks are also separate, so both records are cleared.
ProjectEntryData folderEntry(int entryID, int folderID, int parent)
{
    FolderData folder;
    folder.setDatabaseFolderID(folderID);
    folder.setParentFolderID(parent);
    ProjectEntryData entry;
    entry.setFolder(folder);
    entry.setDatabaseEntryID(entryID);
    entry.setParentFolderID(parent);
    entry.clearDirty();
    entry.folder().clearDirty();
    return entry;
}

// The file id is ten times the entry id, so a check can tell which of the two it was given: entry
// 4 holds file 40.
ProjectEntryData itemEntry(int entryID, int parent)
{
    ProjectEntryData entry;
    entry.setFileID(entryID * 10);
    entry.setDatabaseEntryID(entryID);
    entry.setParentFolderID(parent);
    entry.clearDirty();
    return entry;
}

// The tree as text: each entry as "f<folder id>" or "i<entry id>", children in brackets.
QString shape(const ProjectEntryData &entry)
{
    // Recurses once per level, so it suits the small trees of tree() and not the chain of
    // deepChain(). A folder 7 holding item 1 inside folder 3 gives "f3[f7[i1]]".
    QStringList parts;
    for (const ProjectEntryData &child : entry.children) {
        QString text = child.isFolderEntry() ? QStringLiteral("f%1").arg(child.folder().databaseFolderID())
                                             : QStringLiteral("i%1").arg(child.databaseEntryID());
        if (!child.children.isEmpty())
            text += QStringLiteral("[%1]").arg(shape(child));
        parts << text;
    }
    return parts.join(QLatin1Char(' '));
}

// Levels of "children" below the map, each the first child.
int depthOf(const QVariant &json)
{
    // A "children" key must hold at least one element, because first() on an empty list is
    // invalid. A map without the key ends the count, so a childless root gives 0.
    int levels = 0;
    QVariantMap map = json.toMap();
    while (map.contains(QStringLiteral("children"))) {
        map = map.value(QStringLiteral("children")).toList().first().toMap();
        ++levels;
    }
    return levels;
}

// Empties a deep chain of maps level by level: a nested value would end with a call per level.
void takeApart(QVariant &json)
{
    QVariantMap map = json.toMap();
    // Drops the caller's reference, leaving the local map as the owner that is dismantled.
    json = QVariant();
    while (true) {
        // take() removes the nested list before the map is replaced, so the old map is destroyed
        // without its descendants. A missing key gives an empty list, which ends the loop.
        QVariantList children = map.take(QStringLiteral("children")).toList();
        map = QVariantMap();
        if (children.isEmpty())
            return;
        map = children.first().toMap();
        // The list still shares the map just copied out of it. Releasing it here leaves a single
        // owner, so the next take() really detaches the deeper levels instead of working on a
        // copy.
        children.clear();
    }
}

} // namespace

class TestProjectEntryData : public QObject
{
    Q_OBJECT

private slots:
    void newEntry();
    void reading_data();
    void reading();
    void projectClipRoundTrip();
    void sharedResourceKeepsKind();
    void folderEntryIds();
    void readingTwiceReplacesChildren();
    void fullForm();
    void tree_data();
    void tree();
    void repairsMarkTheEntries();
    void deepChain();
};

void TestProjectEntryData::newEntry()
{
    const ProjectEntryData entry;
    // Unset ids are written as null in the full form. With nothing marked, the dirty-only form
    // below still carries project_id but drops parent_folder_id.
    QCOMPARE_JSON(entry.toJSON(0),
        QJsonValue(QJsonObject {
            {QStringLiteral("project_id"), QJsonValue()}, {QStringLiteral("parent_folder_id"), QJsonValue()}}));
    QCOMPARE_JSON(
        entry.toJSON(SystemData::DirtyOnly), QJsonValue(QJsonObject {{QStringLiteral("project_id"), QJsonValue()}}));
    QVERIFY(!entry.isValid());
}

void TestProjectEntryData::reading_data()
{
    // The expected ids use -1 for "not set", which keeps 0 available as a real id in the rows
    // below.
    QTest::addColumn<QByteArray>("json");
    QTest::addColumn<int>("type");
    QTest::addColumn<int>("item");
    QTest::addColumn<int>("projectID");
    QTest::addColumn<int>("ownerID");
    QTest::newRow("nothing") << QByteArray("{}") << int(EntryTypeUnknown) << -1 << -1 << -1;
    // The key alone decides the type here, even with id 0, yet reading() also expects
    // hasSharedResource() to be false for it.
    QTest::newRow("shared resource 0") << QByteArray(R"({"shared_resource_id": 0})") << int(EntryTypeSharedResource)
                                       << -1 << -1 << -1;
    QTest::newRow("item beside a shared resource")
        << QByteArray(R"({"shared_resource_id": 0, "file_id": 3})") << int(EntryTypeFile) << 3 << -1 << -1;
    QTest::newRow("folder beside a shared resource")
        << QByteArray(R"({"shared_resource_id": 0, "folder": {"project_folder_id": 5}})") << int(EntryTypeFolder) << -1
        << -1 << -1;
    // A negative id does not settle the type: sequence_id -1 is passed over and file_id 8 makes
    // this a file entry.
    QTest::newRow("negative key goes on")
        << QByteArray(R"({"sequence_id": -1, "file_id": 8})") << int(EntryTypeFile) << 8 << -1 << -1;
    // Both keys hold usable ids, so this row fixes the precedence: the log entry wins and the
    // contained item is 4, not 3.
    QTest::newRow("log entry before clip")
        << QByteArray(R"({"log_entry_id": 4, "project_clip_id": 3})") << int(EntryTypeLogEntry) << 4 << -1 << -1;
    QTest::newRow("image") << QByteArray(R"({"image_id": 6, "project_id": 0})") << int(EntryTypeImage) << 6 << 0 << -1;
    // A name without an id leaves the owner id at -1, and reading() then expects no owner_id in
    // the output. The next row shows that 0 is an id and is written.
    QTest::newRow("owner without id") << QByteArray(R"({"capture_id": 2, "owner_id": null, "owner_name": "a"})")
                                      << int(EntryTypeCapture) << 2 << -1 << -1;
    QTest::newRow("owner 0") << QByteArray(R"({"capture_id": 2, "owner_id": 0})") << int(EntryTypeCapture) << 2 << -1
                             << 0;
    // A folder's own id is not reported as a contained item, hence -1 although the folder is 5.
    QTest::newRow("folder") << QByteArray(R"({"folder": {"project_folder_id": 5}})") << int(EntryTypeFolder) << -1 << -1
                            << -1;
}

void TestProjectEntryData::reading()
{
    QFETCH(QByteArray, json);
    QFETCH(int, type);
    QFETCH(int, item);
    QFETCH(int, projectID);
    QFETCH(int, ownerID);
    ProjectEntryData entry;
    QVERIFY(entry.fromJSON(JSON::JSONToVariant(json)));
    QCOMPARE(int(entry.entryType()), type);
    QCOMPARE(entry.databaseEntryIDOfContainedItem(), item);
    QCOMPARE(entry.projectID(), projectID);
    QCOMPARE(entry.owner().ownerID(), ownerID);
    QVERIFY(!entry.hasSharedResource());
    // The full form has the owner_id key exactly when an owner id was read, so -1 must not leak
    // out as a value.
    QCOMPARE(entry.toJSON(0).toMap().contains(QStringLiteral("owner_id")), ownerID != -1);
}

void TestProjectEntryData::projectClipRoundTrip()
{
    ProjectEntryData entry;
    QVERIFY(entry.fromJSON(JSON::JSONToVariant(QByteArray(R"({"clip_id": 5})"))));
    QVERIFY(entry.isClipEntry());
    // A clip entry has two separate ids. Reading clip_id fills the database id alone, and writing
    // must not invent a project_clip_id from it.
    QCOMPARE(entry.clipEntryID(), -1);
    QCOMPARE(entry.clipDatabaseID(), 5);
    const QVariantMap map = entry.toJSON(0).toMap();
    QCOMPARE(map.value(QStringLiteral("clip_id")).toInt(), 5);
    QVERIFY(!map.contains(QStringLiteral("project_clip_id")));
}

void TestProjectEntryData::sharedResourceKeepsKind()
{
    ProjectEntryData entry;
    entry.setSequenceID(3);
    // Attaching a shared resource to an entry that already has a kind adds an id without changing
    // the kind. Only the otherwise empty entry below becomes a shared resource entry.
    entry.setSharedResource(4);
    QVERIFY(entry.isSequenceEntry());
    const QVariantMap map = entry.toJSON(0).toMap();
    QCOMPARE(map.value(QStringLiteral("sequence_id")).toInt(), 3);
    QCOMPARE(map.value(QStringLiteral("shared_resource_id")).toInt(), 4);
    ProjectEntryData plain;
    plain.setSharedResource(2);
    QCOMPARE(plain.entryType(), EntryTypeSharedResource);
}

void TestProjectEntryData::folderEntryIds()
{
    ProjectEntryData entry = folderEntry(11, 5, -1);
    QVERIFY(!entry.toJSON(0).toMap().contains(QStringLiteral("project_entry_id")));
    // For a folder entry project_entry_id is neither written nor taken over: the 3 is ignored and
    // 11 stays, even though the folder object is empty.
    QVERIFY(entry.fromJSON(JSON::JSONToVariant(QByteArray(R"({"project_entry_id": 3, "folder": {}})"))));
    QCOMPARE(entry.databaseEntryID(), 11);
    QVERIFY(entry.isValid());
    // The project id is handed on to the contained folder, so the two cannot disagree after this
    // setter.
    entry.setProjectID(4);
    QCOMPARE(entry.folder().projectID(), 4);
}

void TestProjectEntryData::readingTwiceReplacesChildren()
{
    const QVariant json = JSON::JSONToVariant(
        QByteArray(R"({"folder": {"project_folder_id": 1}, "children": [{"file_id": 1}, {"file_id": 2}]})"));
    ProjectEntryData entry;
    QVERIFY(entry.fromJSON(json));
    // The second read must replace the two children; appending would give four.
    QVERIFY(entry.fromJSON(json));
    QCOMPARE(entry.children.size(), 2);
    QCOMPARE(entry.children.at(1).fileID(), 2);
}

void TestProjectEntryData::fullForm()
{
    ProjectEntryData entry;
    entry.setClipEntryID(8);
    entry.setClipDatabaseID(9);
    entry.setDatabaseEntryID(3);
    entry.setProjectID(2);
    entry.setParentFolderID(0);
    entry.setSharedResource(6);
    entry.setUuid(QUuid(QStringLiteral("{59d0c430-f990-ad4d-bbf9-f75aab1280ea}")));
    entry.setLastModified(QDateTime(QDate(2021, 3, 4), QTime(5, 6, 7, 800), Qt::UTC));
    // This child comes from folderEntry() and so carries no marks, yet the dirty-only form below
    // still has the "children" key.
    entry.children.append(folderEntry(12, 7, -1));
    QCOMPARE_GOLDEN(entry.toJSON(0), "records/projects/golden/projectentry-full.json");
    entry.clearDirty();
    QVariantMap dirty = entry.toJSON(SystemData::DirtyOnly).toMap();
    QVERIFY(!dirty.contains(QStringLiteral("parent_folder_id")));
    QVERIFY(dirty.contains(QStringLiteral("children")));
}

void TestProjectEntryData::tree_data()
{
    QTest::addColumn<QList<ProjectEntryData>>("entries");
    QTest::addColumn<QString>("expected");
    QTest::addColumn<QStringList>("warnings");
    QTest::addColumn<QStringList>("debugs");

    QTest::newRow("empty") << QList<ProjectEntryData>() << QString() << QStringList() << QStringList();
    QTest::newRow("nested, listed bottom up")
        << QList<ProjectEntryData> {itemEntry(1, 7), folderEntry(2, 7, 3), folderEntry(3, 3, -1)}
        << QStringLiteral("f3[f7[i1]]") << QStringList() << QStringList();
    QTest::newRow("children order") << QList<ProjectEntryData> {itemEntry(1, 3), folderEntry(2, 3, -1),
        itemEntry(4, -1), folderEntry(5, 8, 3), itemEntry(6, 3), folderEntry(7, 9, 3)}
                                    << QStringLiteral("f3[f8 f9 i1 i6] i4") << QStringList() << QStringList();
    // The warning lists entry id, parent id and folder id in that order. The folder is moved to
    // the top level instead of becoming its own child.
    QTest::newRow("self-parent") << QList<ProjectEntryData> {folderEntry(2, 5, 5)} << QStringLiteral("f5")
                                 << QStringList {QStringLiteral("inverted project entry: 2 5 5")} << QStringList();
    // Folders 5 and 6 name each other as parent. Both are moved to the top level with a warning
    // each, and item 3 stays inside folder 6.
    QTest::newRow("two-folder inversion")
        << QList<ProjectEntryData> {folderEntry(1, 5, 6), folderEntry(2, 6, 5), itemEntry(3, 6)}
        << QStringLiteral("f5 f6[i3]")
        << QStringList {QStringLiteral("inverted project entry: 1 6 5"),
               QStringLiteral("inverted project entry: 2 5 6")}
        << QStringList();
    // No pair here is directly inverted, so the loop shows up only as folders that never find a
    // placed parent. Starting from 5 6 7, each turn moves the front to the back: 6 7 5, 7 5 6, 5 6
    // 7, 6 7 5. The last order is the one in which they reach the top level, and the debug message
    // gives their count.
    QTest::newRow("three-folder loop") << QList<ProjectEntryData> {folderEntry(1, 5, 7), folderEntry(2, 6, 5),
        folderEntry(3, 7, 6), itemEntry(4, -1)} // The queue gives up after four turns, one past its start.
                                       << QStringLiteral("i4 f6 f7 f5") << QStringList()
                                       << QStringList {QStringLiteral("orphaned folders: 3")};
    QTest::newRow("orphaned item") << QList<ProjectEntryData> {itemEntry(4, 99), folderEntry(1, 5, -1)}
                                   << QStringLiteral("i4 f5")
                                   << QStringList {QStringLiteral("orphaned project entry: 4")} << QStringList();
}

void TestProjectEntryData::tree()
{
    QFETCH(QList<ProjectEntryData>, entries);
    QFETCH(QString, expected);
    QFETCH(QStringList, warnings);
    QFETCH(QStringList, debugs);
    // Must exist before the tree is built, or the messages of the build are missed.
    MessageCapture capture;
    const ProjectEntryData root = buildProjectTree(entries);
    QCOMPARE(shape(root), expected);
    QCOMPARE(capture.warnings(), warnings);
    // Keeps just the tree's own debug line, so unrelated debug output cannot fail the row.
    QStringList treeDebugs = capture.debugs().filter(QStringLiteral("orphaned folders"));
    QCOMPARE(treeDebugs, debugs);
    if (!entries.isEmpty())
        QCOMPARE(root.entryType(), EntryTypeNone);
}

void TestProjectEntryData::repairsMarkTheEntries()
{
    MessageCapture capture;
    // Item 4 names a folder that is not in the list and folder 5 names itself. Both repairs reset
    // the parent to -1 and mark it, the item on the entry and the folder on its folder record.
    const ProjectEntryData root = buildProjectTree({itemEntry(4, 99), folderEntry(1, 5, 5)});
    QCOMPARE(root.children.at(0).parentFolderID(), -1);
    QVERIFY(root.children.at(0).isDirty(ProjectEntryParentFolderID));
    QCOMPARE(root.children.at(1).folder().parentFolderID(), -1);
    QVERIFY(root.children.at(1).folder().isDirty(FolderParentFolderID));
}

void TestProjectEntryData::deepChain()
{
    // Listed bottom up, so each folder waits for its parent; the tree is 10,000 deep.
    const int depth = 10000;
    QList<ProjectEntryData> entries;
    for (int id = depth; id >= 1; --id)
        entries.append(folderEntry(id, id, id == 1 ? -1 : id - 1));
    // The item sits in the deepest folder, so the walk below counts 10,000 folders and one item,
    // 10,001 levels.
    entries.append(itemEntry(depth + 1, depth));
    ProjectEntryData root = buildProjectTree(entries);
    const ProjectEntryData *node = &root;
    int levels = 0;
    while (!node->children.isEmpty()) {
        node = &node->children.first();
        ++levels;
    }
    QCOMPARE(levels, depth + 1);
    QCOMPARE(node->databaseEntryID(), depth + 1);

    // Written and read back without a call per level.
    QVariant json = root.toJSON(0);
    QCOMPARE(depthOf(json), depth + 1);
    ProjectEntryData read;
    QVERIFY(read.fromJSON(json));
    // From here node points into read, so replacing root further down leaves no dangling pointer
    // in use.
    node = &read;
    levels = 0;
    while (!node->children.isEmpty()) {
        node = &node->children.first();
        ++levels;
    }
    QCOMPARE(levels, depth + 1);
    QCOMPARE(node->fileID(), (depth + 1) * 10);
    // Must run before json goes out of scope, because the destructor of the nested value would
    // recurse through the levels.
    takeApart(json);

    const ProjectEntryData copy = root;
    // Replacing the original must leave the copy intact. The test's end then also destroys deep
    // trees, which has to work without exhausting the stack.
    root = ProjectEntryData();
    QCOMPARE(copy.children.size(), 1);
}

// Runs with a core application and no GUI. The moc file is included below because the Q_OBJECT
// class is defined in this source file.
QTEST_GUILESS_MAIN(TestProjectEntryData)
#include "tst_projectentrydata.moc"
