// Project entries: rows read as records, listings by folder, entry ids by search groups, one
// entry by id, UUID or item, the lookups across projects, and creating, updating and deleting
// entries, with refusals and a failing step checked against the table.
#include "DatabaseTestSupport.h"
#include "PinnedTimeZone.h"
#include "TestFixtures.h"

#include "database/core/Connection.h"
#include "database/projects/Projects.h"
#include "records/assets/ClipData.h"
#include "records/assets/FileData.h"
#include "records/assets/ImageEssenceData.h"
#include "util/uuid/Uuid.h"

#include <QtTest>

#include <algorithm>

using Database::Connection;
using DatabaseTest::DirectConnection;
using DatabaseTest::FailureInjector;
using DatabaseTest::StatementLog;
namespace Projects = SQL::Projects;

// QTest::addColumn and QFETCH pass values through QVariant, which needs the type declared. The
// macro specialises a Qt template, so it has to stand outside any namespace and before the first
// use.
Q_DECLARE_METATYPE(QFlags<Search::Group>)

namespace {

// Used as a table name and as the start of a count's text with a WHERE part appended. It must not
// contain a percent sign, since snapshot fills it into a text before replacing a further place
// marker.
const QString gItems = QStringLiteral("qorm_bins.link_project_items");

// Every row of the entry table with its item columns, in id order: what a failed write must
// leave as it was.
QStringList snapshot(DirectConnection &direct)
{
    // Each row is fetched by its own statement, as value returns a single value. The ORDER BY is
    // what makes OFFSET dependable: offset 0 is the lowest id and the last offset the highest, so
    // element i of the list is the i-th entry. NULL columns become '-' because CONCAT_WS would
    // skip them and hide which column an item is in.
    QStringList rows;
    const int count = direct.count(gItems);
    for (int i = 0; i < count; ++i)
        rows << direct
                    .value(
                        QStringLiteral("SELECT CONCAT_WS('|', project_item_id, IFNULL(project_item_uuid, '-'), "
                                       "IFNULL(project_id, '-'), IFNULL(folder_id, '-'), IFNULL(capture_id, '-'), "
                                       "IFNULL(sequence_id, '-'), IFNULL(logging_id, '-'), IFNULL(project_clip_id, "
                                       "'-'), IFNULL(image_id, '-'), IFNULL(file_id, '-'), IFNULL(shared_resource_id, "
                                       "'-'), IFNULL(clip_id, '-'), IFNULL(sequence_entry_id, '-')) FROM %1 ORDER BY "
                                       "project_item_id LIMIT 1 OFFSET %2")
                            .arg(gItems)
                            .arg(i))
                    .toString();
    return rows;
}

// Gives '-' for a project that was never stamped, which is how insertProject leaves it. Tests
// compare the text before and after a call, or check that it is no longer '-'.
QString projectStamp(DirectConnection &direct, int projectId)
{
    return direct
        .value(QStringLiteral("SELECT IFNULL(last_modified_date, '-') FROM qorm_bins.projects WHERE project_id=?"),
            {projectId})
        .toString();
}

// Takes its list by value, so sorting leaves the caller's list alone. Used where a test is about
// which ids are found and not about their order.
QList<int> sorted(QList<int> ids)
{
    std::sort(ids.begin(), ids.end());
    return ids;
}

// The column name is put into the text because SQL cannot bind names; the values are bound, in the
// order project, folder, item, UUID. The item needs no row of its own, and the default folder is
// NULL, the top level. Returns the entry id, or -1 when the INSERT fails.
int insertEntry(DirectConnection &direct, int projectId, const QString &column, const QVariant &item,
    const QVariant &folder = QVariant(QVariant::Int))
{
    if (!direct.exec(QStringLiteral("INSERT INTO qorm_bins.link_project_items ( project_id, folder_id, %1, "
                                    "project_item_uuid ) VALUES ( ?, ?, ?, ? )")
                         .arg(column),
            {projectId, folder, item, uuidToStrippedString(QUuid::createUuid())}))
        return -1;
    return direct.value(QStringLiteral("SELECT MAX(project_item_id) FROM qorm_bins.link_project_items")).toInt();
}

// The modification date stays NULL, so any stamp made by the tested code can be seen. The id is
// looked up by name, which requires distinct names within a test.
int insertProject(DirectConnection &direct, const QString &name)
{
    if (!direct.exec(QStringLiteral("INSERT INTO qorm_bins.projects ( name, project_uuid ) VALUES ( ?, ? )"),
            {name, uuidToStrippedString(QUuid::createUuid())}))
        return -1;
    return direct.value(QStringLiteral("SELECT project_id FROM qorm_bins.projects WHERE name=?"), {name}).toInt();
}

// A null parent puts the folder at the top level, which records and lookups express as folder -1.
int insertFolder(DirectConnection &direct, int projectId, const QString &name, const QVariant &parent)
{
    if (!direct.exec(QStringLiteral("INSERT INTO qorm_bins.user_folders ( project_id, name, parent_id, folder_uuid ) "
                                    "VALUES ( ?, ?, ?, ? )"),
            {projectId, name, parent, uuidToStrippedString(QUuid::createUuid())}))
        return -1;
    return direct.value(QStringLiteral("SELECT MAX(folder_id) FROM qorm_bins.user_folders")).toInt();
}

// Without an argument the clip has no virtual parent and counts as a clip; with the id of another
// clip it counts as a subclip in the search groups.
int insertClip(DirectConnection &direct, const QVariant &virtualParent = QVariant(QVariant::Int))
{
    if (!direct.exec(
            QStringLiteral("INSERT INTO velmorant.clips ( virtual_parent_clip_id ) VALUES ( ? )"), {virtualParent}))
        return -1;
    return direct.value(QStringLiteral("SELECT MAX(clip_id) FROM velmorant.clips")).toInt();
}

// A clip reaches a project in two steps: this row names the clip, and an entry then names this
// row. Tests therefore handle two ids, the clip's and the project clip's, which must not be mixed
// up.
int insertProjectClip(DirectConnection &direct, int clipId)
{
    if (!direct.exec(
            QStringLiteral("INSERT INTO qorm_bins.project_clips ( clip_id, name ) VALUES ( ?, 'pc' )"), {clipId}))
        return -1;
    return direct.value(QStringLiteral("SELECT MAX(project_clip_id) FROM qorm_bins.project_clips")).toInt();
}

} // namespace

// Most tests build their rows with the helpers above and then call Projects, so a lookup is not
// judged by rows that the same code wrote. The tests for writing go the other way: they write
// through Projects and count or compare rows through DirectConnection. init empties the tables and
// creates both projects before every data row, so ids must be taken from the helpers and never
// assumed.
class TestProjectEntries : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanupTestCase();

    void columnTypes_data();
    void columnTypes();
    void rowToRecord_data();
    void rowToRecord();
    void entryIdsByGroups_data();
    void entryIdsByGroups();
    void listingsByFolder();
    void oneEntryByIdUuidAndItem();
    void lookupsAcrossProjects();
    void refusedIdsRunNoStatement_data();
    void refusedIdsRunNoStatement();
    void occurrencesTakeOnlyItemColumns();
    void projectsOfAssetAndSequence();
    void ensureProject_data();
    void ensureProject();
    void ensureFolder_data();
    void ensureFolder();

    void createEntry_data();
    void createEntry();
    void createRefusesMissingRows_data();
    void createRefusesMissingRows();
    void updateChangingKindClearsOldItem_data();
    void updateChangingKindClearsOldItem();
    void updateOrDeleteOfMissingEntryIsRefused();
    void deleteLooksUpTheProject();
    void failedStampLeavesTableAsItWas_data();
    void failedStampLeavesTableAsItWas();

private:
    DatabaseTest::Environment m_environment;
    TestFixtures::ServerInfo m_server;
    // The project the tests act on. Its name holds a quote and a percent sign, which
    // ensureProject_data repeats letter for letter.
    int m_project = -1;
    // A second project, mostly there to hold rows that a lookup limited to the first one must not
    // return.
    int m_other = -1;
};

void TestProjectEntries::initTestCase()
{
    QVERIFY(m_environment.isValid());
    m_server = TestFixtures::mariadb();
    QVERIFY2(m_server.valid, qPrintable(m_server.reason));
}

void TestProjectEntries::init()
{
    QVERIFY(DatabaseTest::useFixtureServer());
    QVERIFY(Connection::instance()->openIfNecessary());
    DirectConnection direct;
    // Every table that the tests count or search is emptied. Several counts, such as zero entries
    // after a refused creation, are absolute and would fail on leftovers.
    QVERIFY(direct.empty({QStringLiteral("admin.users"), QStringLiteral("qorm_bins.projects"), gItems,
        QStringLiteral("qorm_bins.project_clips"), QStringLiteral("qorm_bins.user_folders"),
        QStringLiteral("qorm_bins.sequences"), QStringLiteral("velmorant.clips")}));
    m_project = insertProject(direct, QStringLiteral("O'Neil's 100% project"));
    m_other = insertProject(direct, QStringLiteral("other"));
    QVERIFY(m_project > 0 && m_other > 0);
}

void TestProjectEntries::cleanupTestCase()
{
    if (Connection::haveInstance())
        Connection::remove();
}

// The rows are made in loops, one for each column, and addRow builds a name for each so that a
// failure names the column. A column added to the reading code belongs in these lists as well.
void TestProjectEntries::columnTypes_data()
{
    QTest::addColumn<QString>("table");
    QTest::addColumn<QString>("column");
    QTest::addColumn<QString>("type");
    for (const char *column : {"project_item_id", "project_id", "folder_id", "capture_id", "sequence_id", "logging_id",
             "project_clip_id", "image_id", "file_id", "shared_resource_id", "clip_id", "sequence_entry_id"})
        QTest::addRow("link_project_items.%s", column) << "link_project_items" << column << "int";
    QTest::newRow("link_project_items.project_item_uuid") << "link_project_items"
                                                          << "project_item_uuid"
                                                          << "varchar";
    for (const char *column : {"project_clip_id", "clip_id", "sequence_id", "entry_index"})
        QTest::addRow("project_clips.%s", column) << "project_clips" << column << "int";
    for (const char *column : {"timecode_start", "timecode_end", "name", "thumbnail", "project_clip_uuid"})
        QTest::addRow("project_clips.%s", column) << "project_clips" << column << "varchar";
    QTest::newRow("project_clips.comment") << "project_clips"
                                           << "comment"
                                           << "text";
    QTest::newRow("project_clips.multicam_offset_data") << "project_clips"
                                                        << "multicam_offset_data"
                                                        << "text";
}

void TestProjectEntries::columnTypes()
{
    QFETCH(QString, table);
    QFETCH(QString, column);
    QFETCH(QString, type);
    DirectConnection direct;
    // DATA_TYPE is the bare type without a length, so a varchar of another width passes. A missing
    // column gives an empty text and fails.
    QCOMPARE(direct
                 .value("SELECT DATA_TYPE FROM information_schema.columns WHERE TABLE_SCHEMA='qorm_bins' AND "
                        "TABLE_NAME=? AND COLUMN_NAME=?",
                     {table, column})
                 .toString(),
        type);
}

void TestProjectEntries::rowToRecord_data()
{
    QTest::addColumn<QList<QVariant>>("row");
    QTest::addColumn<int>("type");
    QTest::addColumn<int>("item");
    QTest::addColumn<int>("resource");
    QTest::addColumn<int>("folder");

    // A null that still has a type, as a NULL from an integer column would be; it must be read as
    // absent and not as the number 0.
    const QVariant null(QVariant::Int);
    const QString uuid = QStringLiteral("0f8fad5b-d9cb-469f-a165-70867728950e");
    // project_item_id, uuid, project, folder, capture, sequence, logging, project_clip, image, file, resource
    QTest::newRow("file") << QList<QVariant> {7, uuid, 3, null, null, null, null, null, null, 40, null}
                          << int(Qorm::EntryTypeFile) << 40 << -1 << -1;
    // A resource without any other item decides the kind. The item column of the test data is then
    // -1 and is not compared.
    QTest::newRow("shared resource only") << QList<QVariant> {7, uuid, 3, 9, null, null, null, null, null, null, 5}
                                          << int(Qorm::EntryTypeSharedResource) << -1 << 5 << 9;
    // With an item beside it, the resource does not change the kind: the entry is a file, and
    // resource 5 is kept as well.
    QTest::newRow("file with a resource") << QList<QVariant> {7, uuid, 3, null, null, null, null, null, null, 40, 5}
                                          << int(Qorm::EntryTypeFile) << 40 << 5 << -1;
    // Nothing in the table prevents two filled item columns, so their order decides. Capture 21
    // wins over sequence 22 here, and in the next row image 30 wins over file 40.
    QTest::newRow("capture before sequence") << QList<QVariant> {7, uuid, 3, null, 21, 22, null, null, null, null, null}
                                             << int(Qorm::EntryTypeCapture) << 21 << -1 << -1;
    QTest::newRow("image before file") << QList<QVariant> {7, uuid, 3, null, null, null, null, null, 30, 40, null}
                                       << int(Qorm::EntryTypeImage) << 30 << -1 << -1;
    QTest::newRow("log entry") << QList<QVariant> {7, uuid, 3, null, null, null, 50, null, null, null, null}
                               << int(Qorm::EntryTypeLogEntry) << 50 << -1 << -1;
    // An id of 0 counts as empty: capture 0 is passed over and file 40 gives the kind, although
    // capture comes first.
    QTest::newRow("zero item is none") << QList<QVariant> {7, uuid, 3, null, 0, null, null, null, null, 40, null}
                                       << int(Qorm::EntryTypeFile) << 40 << -1 << -1;
    QTest::newRow("no item") << QList<QVariant> {7, uuid, 3, null, null, null, null, null, null, null, null}
                             << int(Qorm::EntryTypeNone) << -1 << -1 << -1;
    // 2 to the power of 33 is 8589934592, more than a 32-bit int can hold. Such an id must leave
    // the entry without an item instead of being cut down to some other number.
    QTest::newRow("item beyond 32 bits") << QList<QVariant> {7, uuid, 3, null, null, null, null, null, null,
        qlonglong(1) << 33, null} << int(Qorm::EntryTypeNone)
                                         << -1 << -1 << -1;
    // Ten values instead of eleven: the resource at the end is missing. It must be read as absent,
    // without reaching past the end of the list.
    QTest::newRow("short row") << QList<QVariant> {7, uuid, 3, null, null, null, null, null, null, 40}
                               << int(Qorm::EntryTypeFile) << 40 << -1 << -1;
}

void TestProjectEntries::rowToRecord()
{
    QFETCH(QList<QVariant>, row);
    QFETCH(int, type);
    QFETCH(int, item);
    QFETCH(int, resource);
    QFETCH(int, folder);

    const Qorm::ProjectEntryData entry = Projects::projectEntryFromRow(row);
    QCOMPARE(int(entry.entryType()), type);
    QCOMPARE(entry.databaseEntryID(), 7);
    QCOMPARE(entry.projectID(), 3);
    QCOMPARE(entry.parentFolderID(), folder);
    QCOMPARE(entry.uuid(), QUuid(QStringLiteral("0f8fad5b-d9cb-469f-a165-70867728950e")));
    QCOMPARE(entry.sharedResourceID(), resource);
    // Entries without an item and entries with only a resource have no contained item, so there is
    // nothing to compare for them.
    if (type != Qorm::EntryTypeSharedResource && type != Qorm::EntryTypeNone)
        QCOMPARE(entry.databaseEntryIDOfContainedItem(), item);
    QVERIFY(!entry.isDirty());
}

void TestProjectEntries::entryIdsByGroups_data()
{
    QTest::addColumn<QFlags<Search::Group>>("groups");
    QTest::addColumn<int>("folder"); // 1 stands for the folder of the fixture
    QTest::addColumn<QStringList>("expected");

    using G = Search::Group;
    // These names are the keys under which entryIdsByGroups keeps the ids of its entries; a row
    // lists the entries it expects by name because the ids are not known yet.
    const QStringList all = {"file", "image", "log", "sequence", "clip", "subclip", "capture", "resource"};
    // The full list without image and subclip, the two entries that the test puts into its folder.
    const QStringList top = {"file", "log", "sequence", "clip", "capture", "resource"};
    QTest::newRow("no group") << QFlags<G>() << 0 << QStringList();
    // The folder argument has three special ranges: 0 means the whole project, -1 the top level
    // alone, and anything below that, such as -2, finds nothing.
    QTest::newRow("all fields") << QFlags<G>(Search::SEARCH_ALL_FIELDS) << 0 << all;
    QTest::newRow("all fields, top level") << QFlags<G>(Search::SEARCH_ALL_FIELDS) << -1 << top;
    QTest::newRow("all fields, in the folder")
        << QFlags<G>(Search::SEARCH_ALL_FIELDS) << 1 << QStringList {"image", "subclip"};
    QTest::newRow("all fields, folder -2") << QFlags<G>(Search::SEARCH_ALL_FIELDS) << -2 << QStringList();
    QTest::newRow("files, folder -2") << QFlags<G>(Search::SEARCH_FILES) << -2 << QStringList();
    QTest::newRow("files") << QFlags<G>(Search::SEARCH_FILES) << 0 << QStringList {"file"};
    QTest::newRow("clips and subclips") << (Search::SEARCH_CLIPS | Search::SEARCH_SUBCLIPS) << 0
                                        << QStringList {"clip", "subclip"};
    // Clips and subclips share one item column, so telling them apart takes the virtual parent of
    // the clip. Asking for one group must not return the other.
    QTest::newRow("clips alone") << QFlags<G>(Search::SEARCH_CLIPS) << 0 << QStringList {"clip"};
    QTest::newRow("subclips alone") << QFlags<G>(Search::SEARCH_SUBCLIPS) << 0 << QStringList {"subclip"};
    QTest::newRow("subclips, in the folder") << QFlags<G>(Search::SEARCH_SUBCLIPS) << 1 << QStringList {"subclip"};
    QTest::newRow("clips alone, in the folder") << QFlags<G>(Search::SEARCH_CLIPS) << 1 << QStringList();
    QTest::newRow("clips alone, top level") << QFlags<G>(Search::SEARCH_CLIPS) << -1 << QStringList {"clip"};
    // No kind of entry belongs to markers. Asked for alone they do not narrow the result, so all
    // entries come back; together with files, a few rows below, they add nothing and only the file
    // is found.
    QTest::newRow("markers alone") << QFlags<G>(Search::SEARCH_MARKERS) << 0 << all;
    QTest::newRow("logs, sequences, images") << (Search::SEARCH_LOGS | Search::SEARCH_SEQUENCES | Search::SEARCH_IMAGES)
                                             << 0 << QStringList {"log", "sequence", "image"};
    QTest::newRow("files and markers") << (Search::SEARCH_FILES | Search::SEARCH_MARKERS) << 0 << QStringList {"file"};
    // Taking the ingest channel out of the full set turns it into an ordinary choice of groups.
    // The capture and the shared resource belong to none of those and drop out.
    QTest::newRow("every group but the ingest channel")
        << QFlags<G>(Search::SEARCH_ALL_FIELDS & ~Search::SEARCH_INGEST_CHANNEL) << 0
        << QStringList {"file", "image", "log", "sequence", "clip", "subclip"};
}

void TestProjectEntries::entryIdsByGroups()
{
    QFETCH(QFlags<Search::Group>, groups);
    QFETCH(int, folder);
    QFETCH(QStringList, expected);

    DirectConnection direct;
    // No folder row with this id is needed, as the search compares only the folder column of the
    // entry.
    const int folderId = 900;
    const int clip = insertClip(direct);
    const int subclip = insertClip(direct, clip);
    QMap<QString, int> ids;
    ids["file"] = insertEntry(direct, m_project, "file_id", 11);
    ids["image"] = insertEntry(direct, m_project, "image_id", 12, folderId);
    ids["log"] = insertEntry(direct, m_project, "logging_id", 13);
    ids["sequence"] = insertEntry(direct, m_project, "sequence_id", 14);
    ids["clip"] = insertEntry(direct, m_project, "project_clip_id", insertProjectClip(direct, clip));
    ids["subclip"] = insertEntry(direct, m_project, "project_clip_id", insertProjectClip(direct, subclip), folderId);
    ids["capture"] = insertEntry(direct, m_project, "capture_id", 15);
    ids["resource"] = insertEntry(direct, m_project, "shared_resource_id", 16);
    // Entries of another project never count.
    insertEntry(direct, m_other, "file_id", 11);
    // Same clip and same folder number but another project, so a search that forgot the project
    // while filtering by folder would find one entry too many.
    insertEntry(direct, m_other, "project_clip_id", insertProjectClip(direct, clip), folderId);

    QList<int> wanted;
    // A misspelt name would give the id 0, which no entry has, so the comparison would fail and
    // not pass by accident.
    for (const QString &name : expected)
        wanted << ids.value(name);
    // The data rows cannot know the folder's id, so 1 is exchanged for 900 here; 0, -1 and -2 pass
    // through unchanged.
    const int folderArgument = folder == 1 ? folderId : folder;
    QCOMPARE(sorted(Projects::getEntryIDsForProjectFolder(m_project, folderArgument, groups)), sorted(wanted));
    // Folder 0 and the call without a folder must agree, so the same expectation is checked
    // against both.
    if (folder == 0)
        QCOMPARE(sorted(Projects::getEntryIDsForProject(m_project, groups)), sorted(wanted));
}

// Item entries come first, then the folders of the same level as folder entries.
void TestProjectEntries::listingsByFolder()
{
    DirectConnection direct;
    // Two levels are needed: the inner folder shows that a listing of one level does not reach
    // down into the next.
    const int outer = insertFolder(direct, m_project, "outer", QVariant(QVariant::Int));
    const int inner = insertFolder(direct, m_project, "inner", outer);
    const int top = insertEntry(direct, m_project, "file_id", 1);
    const int inOuter = insertEntry(direct, m_project, "image_id", 2, outer);
    const int inInner = insertEntry(direct, m_project, "logging_id", 3, inner);
    insertEntry(direct, m_project, "folder_id", outer); // no item: left out after a warning
    insertEntry(direct, m_other, "file_id", 1);

    // Turns a listing into texts that a failed comparison can print. A folder entry is told by its
    // folder and parent, an item entry by its entry id.
    const auto describe = [](const QList<Qorm::ProjectEntryData> &entries) {
        QStringList texts;
        for (const Qorm::ProjectEntryData &entry : entries) {
            texts << (entry.isFolderEntry() ? QStringLiteral("folder %1 in %2")
                                                  .arg(entry.folder().databaseFolderID())
                                                  .arg(entry.parentFolderID())
                                            : QStringLiteral("entry %1").arg(entry.databaseEntryID()));
        }
        return texts;
    };
    // Compared without sorting, because the order belongs to the result: items of all levels
    // first, then both folders, each with its parent. The outer one has parent -1.
    QCOMPARE(describe(Projects::getEntriesForProject(m_project)),
        (QStringList {QStringLiteral("entry %1").arg(top), QStringLiteral("entry %1").arg(inOuter),
            QStringLiteral("entry %1").arg(inInner), QStringLiteral("folder %1 in -1").arg(outer),
            QStringLiteral("folder %1 in %2").arg(inner).arg(outer)}));
    // At the top level the inner folder and both nested items are missing: only what lies directly
    // at that level is listed.
    QCOMPARE(describe(Projects::getEntriesForProjectFilteredByFolder(m_project, -1)),
        (QStringList {QStringLiteral("entry %1").arg(top), QStringLiteral("folder %1 in -1").arg(outer)}));
    QCOMPARE(describe(Projects::getEntriesForProjectFilteredByFolder(m_project, outer)),
        (QStringList {
            QStringLiteral("entry %1").arg(inOuter), QStringLiteral("folder %1 in %2").arg(inner).arg(outer)}));
    // The inner folder holds an item but no folder. This call lists folders alone, so the result
    // is empty.
    QCOMPARE(describe(Projects::getFolderEntriesForProjectFilteredByFolder(m_project, inner)), QStringList());
    for (const Qorm::ProjectEntryData &entry : Projects::getEntriesForProject(m_project)) {
        QCOMPARE(entry.projectID(), m_project);
        QVERIFY(!entry.isDirty());
    }
}

void TestProjectEntries::oneEntryByIdUuidAndItem()
{
    DirectConnection direct;
    const int folder = insertFolder(direct, m_project, "f", QVariant(QVariant::Int));
    const int clip = insertClip(direct);
    const int projectClip = insertProjectClip(direct, clip);
    const int clipEntry = insertEntry(direct, m_project, "project_clip_id", projectClip, folder);
    const int image = insertEntry(direct, m_project, "image_id", 5);
    const QUuid uuid(
        direct.value("SELECT project_item_uuid FROM qorm_bins.link_project_items WHERE project_item_id=?", {clipEntry})
            .toString());

    // The record carries both ids: clipEntryID is the project clip named in the entry,
    // clipDatabaseID the clip behind it, which has to be fetched from the project clip's row.
    const Qorm::ProjectEntryData byId = Projects::getProjectEntry(clipEntry);
    QVERIFY(byId.isClipEntry());
    QCOMPARE(byId.clipEntryID(), projectClip);
    QCOMPARE(byId.clipDatabaseID(), clip);
    QCOMPARE(byId.uuid(), uuid);
    QCOMPARE(Projects::getProjectEntry(uuid).databaseEntryID(), clipEntry);
    QVERIFY(!Projects::getProjectEntry(QUuid::createUuid()).isValid());
    // The image's entry was inserted last and has the highest id, so 100 more cannot have a row.
    QVERIFY(!Projects::getProjectEntry(image + 100).isValid());

    QCOMPARE(Projects::getProjectEntryForImageInFolder(m_project, -1, 5).databaseEntryID(), image);
    // The image lies at the top level of the first project. One call has the right project with
    // the wrong folder, the next the right folder with the wrong project, so each condition is
    // tested alone.
    QVERIFY(!Projects::getProjectEntryForImageInFolder(m_project, folder, 5).isValid());
    QVERIFY(!Projects::getProjectEntryForImageInFolder(m_other, -1, 5).isValid());
    // Takes the id of the clip, not of the project clip; the lookup has to go through the project
    // clip to match them.
    QCOMPARE(Projects::getProjectEntryForClipInFolder(m_project, folder, clip).databaseEntryID(), clipEntry);
    QVERIFY(Projects::isClipInFolder(m_project, folder, clip));
    QVERIFY(!Projects::isClipInFolder(m_project, -1, clip));
    QCOMPARE(Projects::folderForEntry(byId), folder);
    QCOMPARE(Projects::folderForEntry(Projects::getProjectEntry(image)), -1);
}

void TestProjectEntries::lookupsAcrossProjects()
{
    DirectConnection direct;
    const int clip = insertClip(direct);
    // Two project clips stand for the same clip. The first is placed in both projects and the
    // second only in m_project, which gives the entries a and b there and c in the other project.
    const int first = insertProjectClip(direct, clip);
    const int second = insertProjectClip(direct, clip);
    const int a = insertEntry(direct, m_project, "project_clip_id", first);
    const int b = insertEntry(direct, m_project, "project_clip_id", second);
    const int c = insertEntry(direct, m_other, "project_clip_id", first);
    const int sequenceOnce = insertEntry(direct, m_project, "sequence_id", 70);
    insertEntry(direct, m_project, "sequence_id", 71);
    insertEntry(direct, m_other, "sequence_id", 71);
    const int file = insertEntry(direct, m_project, "file_id", 80);

    QCOMPARE(Projects::getItemProjectID(Qorm::EntryTypeSequence, 70), QList<int> {m_project});
    QCOMPARE(sorted(Projects::getItemProjectID(Qorm::EntryTypeSequence, 71)), sorted({m_project, m_other}));
    QCOMPARE(Projects::projectIDForSequence(70), m_project);
    // Sequence 71 lies in two projects and 72 in none, and both give -1. The call answers only
    // when there is exactly one project, so callers cannot tell the two cases apart;
    // getItemProjectID returns the full list.
    QCOMPARE(Projects::projectIDForSequence(71), -1);
    QCOMPARE(Projects::projectIDForSequence(72), -1);
    QCOMPARE(Projects::getProjectIDForSequence(70), m_project);
    QCOMPARE(Projects::sequenceIDForProjectEntry(sequenceOnce), 70);
    // The entry exists but holds a file, so there is no sequence id to return.
    QCOMPARE(Projects::sequenceIDForProjectEntry(file), -1);
    QCOMPARE(Projects::getItemProjectEntryID(m_project, Qorm::EntryTypeFile, 80), QList<int> {file});
    QCOMPARE(Projects::getProjectIdByProjectItemId(c), m_other);

    // A clip entry counts by clip: both project clips of the clip, in this project only.
    QCOMPARE(Projects::itemRefCount(Projects::getProjectEntry(a)), 2);
    QCOMPARE(Projects::itemRefCount(Projects::getProjectEntry(file)), 1);
    // Found by clip through either project clip, but within one project: c is left out, although
    // it uses the same project clip as a.
    QCOMPARE(sorted(Projects::getAllOccurrencesOfClipInProject(m_project, clip)), sorted({a, b}));
    QCOMPARE(Projects::getAllOccurrencesOfFileInProject(m_project, 80), QList<int> {file});
    QCOMPARE(Projects::getAllOccurrencesOfSequenceInProject(m_other, 71).size(), 1);

    // The id is all that the lookup needs from the record. It searches every project, so c is
    // found here as well.
    Qorm::ClipData clipRecord;
    clipRecord.setClipID(clip);
    QList<int> holding;
    for (const Qorm::ProjectEntryData &entry : Projects::getProjectEntries(clipRecord))
        holding << entry.databaseEntryID();
    QCOMPARE(sorted(holding), sorted({a, b, c}));
    Qorm::FileData fileRecord;
    fileRecord.setFileID(80);
    QCOMPARE(Projects::getProjectEntries(fileRecord).size(), 1);
    QCOMPARE(Projects::getProjectEntries(fileRecord).first().projectID(), m_project);

    // The capture kind has no item column: nothing to find, no statement.
    StatementLog log;
    QVERIFY(Projects::getItemProjectID(Qorm::EntryTypeCapture, 70).isEmpty());
    QVERIFY(log.statements().isEmpty());
}

void TestProjectEntries::refusedIdsRunNoStatement_data()
{
    QTest::addColumn<int>("id");
    QTest::newRow("zero") << 0;
    QTest::newRow("minus one") << -1;
    QTest::newRow("minus two") << -2;
}

void TestProjectEntries::refusedIdsRunNoStatement()
{
    QFETCH(int, id);
    // Opened before the first call and checked at the end, so a statement sent by any of the calls
    // makes the test fail. The message then prints the statements, which shows which call it was.
    StatementLog log;
    QVERIFY(Projects::getEntriesForProject(id).isEmpty());
    QVERIFY(Projects::getEntryIDsForProject(id, Search::SEARCH_ALL_FIELDS).isEmpty());
    QVERIFY(!Projects::getProjectEntry(id).isValid());
    // Here the item is bad and the project good; in the next call it is the other way round.
    // Either one must be enough to refuse.
    QVERIFY(!Projects::getProjectEntryForFileInFolder(m_project, -1, id).isValid());
    QVERIFY(!Projects::getProjectEntryForSequenceInFolder(id, -1, 5).isValid());
    QVERIFY(!Projects::isClipInFolder(m_project, -1, id));
    QVERIFY(Projects::getItemProjectID(Qorm::EntryTypeFile, id).isEmpty());
    QCOMPARE(Projects::getProjectIDForSequence(id), -1);
    QCOMPARE(Projects::sequenceIDForProjectEntry(id), -1);
    QCOMPARE(Projects::getProjectIdByProjectItemId(id), -1);
    QCOMPARE(Projects::getClipIDFromProjectClipEntry(id), -1);
    QVERIFY(Projects::getAllOccurrencesOfImageInProject(id, 3).isEmpty());
    // A record that was never given an id must find nothing, just as a refused number does.
    Qorm::ImageEssenceData image;
    QVERIFY(Projects::getProjectEntries(image).isEmpty());
    QVERIFY(!Projects::deleteProjectEntry(id, m_project));
    // Project and file are usable, so the entry id is the sole ground for refusing the update.
    Qorm::ProjectEntryData entry;
    entry.setDatabaseEntryID(id);
    entry.setProjectID(m_project);
    entry.setFileID(3);
    QCOMPARE(Projects::updateProjectEntry(entry), Database::Util::UpdateFailed);
    QVERIFY2(log.statements().isEmpty(), qPrintable(log.statements().join('\n')));
}

void TestProjectEntries::occurrencesTakeOnlyItemColumns()
{
    DirectConnection direct;
    insertEntry(direct, m_project, "file_id", 4);
    StatementLog log;
    // The column name becomes part of the statement's text and cannot be bound, so only names of
    // item columns may pass. project_id is a column of the table but holds no item; the second
    // text would turn the condition into one that every row meets.
    QVERIFY(Projects::getAllOccurrencesOfItemInProject(m_project, QStringLiteral("project_id"), m_project).isEmpty());
    QVERIFY(Projects::getAllOccurrencesOfItemInProject(m_project, QStringLiteral("file_id=4 OR 1=1 OR file_id"), 4)
                .isEmpty());
    QVERIFY(log.statements().isEmpty());
    // The same project and item with a proper column finds the entry, so the empty results above
    // come from the column name and not from missing rows. It runs after the log is checked
    // because it does send a statement.
    QCOMPARE(Projects::getAllOccurrencesOfItemInProject(m_project, QStringLiteral("file_id"), 4).size(), 1);
}

void TestProjectEntries::projectsOfAssetAndSequence()
{
    DirectConnection direct;
    // Set by plain SQL; no asset with this id has to exist for the lookup.
    QVERIFY(direct.exec("UPDATE qorm_bins.projects SET asset_id=77 WHERE project_id=?", {m_other}));
    QCOMPARE(Projects::projectIdForAssetId(77), m_other);
    QCOMPARE(Projects::projectIdForAssetId(78), -1);
    insertEntry(direct, m_project, "sequence_id", 70);
    const Qorm::ProjectData project = Projects::getProjectForSequence(70);
    QCOMPARE(project.databaseProjectID(), m_project);
    QCOMPARE(project.name(), QStringLiteral("O'Neil's 100% project"));
    QVERIFY(!Projects::getProjectForSequence(71).isValid());
}

void TestProjectEntries::ensureProject_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("readOnly");
    QTest::addColumn<int>("result");
    QTest::newRow("existing, quote and percent") << "O'Neil's 100% project" << false << int(Projects::EnsureExisted);
    // Same project as in the row above. The record's owner differs from the project's owner, so
    // the read-only flag alone turns the result from existing to failed.
    QTest::newRow("existing, read-only to the owner") << "O'Neil's 100% project" << true << int(Projects::EnsureFailed);
    QTest::newRow("new, percent") << "50% new" << false << int(Projects::EnsureCreated);
    QTest::newRow("empty name") << "" << false << int(Projects::EnsureFailed);
}

void TestProjectEntries::ensureProject()
{
    QFETCH(QString, name);
    QFETCH(bool, readOnly);
    QFETCH(int, result);

    DirectConnection direct;
    // Two users are needed: one owns the stored project, while the record asks in the name of the
    // other.
    QVERIFY(direct.exec("INSERT INTO admin.users ( username ) VALUES ( 'ann' ), ( 'bob' )"));
    const int ann = direct.value("SELECT user_id FROM admin.users WHERE username='ann'").toInt();
    QVERIFY(direct.exec("UPDATE qorm_bins.projects SET owner_id=?, is_readonly=? WHERE project_id=?",
        {ann, readOnly ? 1 : 0, m_project}));
    const int projects = direct.count("qorm_bins.projects");
    Qorm::ProjectData project(name);
    project.setOwner(QStringLiteral("bob"));
    StatementLog log;
    QCOMPARE(Projects::ensureProjectExists(project), result);
    if (name.isEmpty())
        QVERIFY(log.statements().isEmpty());
    // The count guards against a project that is reported as existing or failed but was added all
    // the same.
    QCOMPARE(direct.count("qorm_bins.projects"), projects + (result == Projects::EnsureCreated ? 1 : 0));
    // After a failure the record is as the caller filled it: no id, and its own owner instead of
    // the one stored with the project. A caller can therefore not mistake it for a project it may
    // use.
    if (result == Projects::EnsureFailed) {
        QCOMPARE(project.databaseProjectID(), -1);
        QCOMPARE(project.owner(), QStringLiteral("bob"));
    } else {
        // Existing or new, the record must end up with the id of the row that has this name.
        QCOMPARE(project.databaseProjectID(),
            direct.value("SELECT project_id FROM qorm_bins.projects WHERE name=?", {name}).toInt());
    }
}

void TestProjectEntries::ensureFolder_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("result");
    QTest::newRow("existing, quote and percent") << "it's 100%" << int(Projects::EnsureExisted);
    QTest::newRow("new") << "new" << int(Projects::EnsureCreated);
    QTest::newRow("empty name") << "" << int(Projects::EnsureFailed);
}

void TestProjectEntries::ensureFolder()
{
    QFETCH(QString, name);
    QFETCH(int, result);
    DirectConnection direct;
    // The existing folder lies under this parent, and so must a new one. A folder called "new"
    // also exists at the top level, so a search by name alone would report it as existing and fail
    // the second row.
    const int parent = insertFolder(direct, m_project, "parent", QVariant(QVariant::Int));
    const int existing = insertFolder(direct, m_project, "it's 100%", parent);
    insertFolder(direct, m_project, "new", QVariant(QVariant::Int)); // same name, other parent
    const int folders = direct.count("qorm_bins.user_folders");

    Qorm::FolderData folder;
    folder.setProjectID(m_project);
    folder.setParentFolderID(parent);
    folder.setName(name);
    QCOMPARE(Projects::ensureFolderExists(folder), result);
    QCOMPARE(direct.count("qorm_bins.user_folders"), folders + (result == Projects::EnsureCreated ? 1 : 0));
    // The id must be that of the folder under the given parent, filled in by the call.
    if (result == Projects::EnsureExisted)
        QCOMPARE(folder.databaseFolderID(), existing);
    if (result == Projects::EnsureCreated)
        QCOMPARE(direct.count("qorm_bins.user_folders WHERE folder_id=? AND parent_id=? AND name=?",
                     {folder.databaseFolderID(), parent, name}),
            1);
    // A folder cannot exist outside a project, so a good name is not enough.
    Qorm::FolderData noProject;
    noProject.setName(QStringLiteral("x"));
    QCOMPARE(Projects::ensureFolderExists(noProject), int(Projects::EnsureFailed));
}

void TestProjectEntries::createEntry_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<QString>("column");
    QTest::addColumn<bool>("inFolder");
    // One row for each kind that can be created, with the column its id must land in. The capture
    // and folder kinds are missing because createProjectEntry refuses them, as
    // createRefusesMissingRows shows. The last column makes some entries go into a folder and
    // others to the top level.
    QTest::newRow("sequence") << int(Qorm::EntryTypeSequence) << "sequence_id" << false;
    QTest::newRow("log entry, in a folder") << int(Qorm::EntryTypeLogEntry) << "logging_id" << true;
    QTest::newRow("file") << int(Qorm::EntryTypeFile) << "file_id" << false;
    QTest::newRow("image") << int(Qorm::EntryTypeImage) << "image_id" << true;
    QTest::newRow("project clip") << int(Qorm::EntryTypeProjectClip) << "project_clip_id" << false;
    QTest::newRow("shared resource") << int(Qorm::EntryTypeSharedResource) << "shared_resource_id" << true;
}

void TestProjectEntries::createEntry()
{
    QFETCH(int, type);
    QFETCH(QString, column);
    QFETCH(bool, inFolder);

    // Local time is three hours ahead of UTC here, so a stamp written in local time falls outside
    // the window checked below.
    PinnedTimeZone zone("ZUR-3");
    DirectConnection direct;
    const int folder = insertFolder(direct, m_project, "f", QVariant(QVariant::Int));
    // Only a project clip must exist before it can be placed. For the other kinds 33 is an id
    // without a row, and creating the entry is expected to succeed.
    const int item = type == Qorm::EntryTypeProjectClip ? insertProjectClip(direct, insertClip(direct)) : 33;
    Qorm::ProjectEntryData entry;
    entry.setProjectID(m_project);
    if (inFolder)
        entry.setParentFolderID(folder);
    switch (type) {
    case Qorm::EntryTypeSequence:
        entry.setSequenceID(item);
        break;
    case Qorm::EntryTypeLogEntry:
        entry.setLogEntryID(item);
        break;
    case Qorm::EntryTypeFile:
        entry.setFileID(item);
        break;
    case Qorm::EntryTypeImage:
        entry.setImageID(item);
        break;
    case Qorm::EntryTypeProjectClip:
        entry.setClipEntryID(item);
        break;
    default:
        entry.setSharedResource(item);
        break;
    }
    // The second of slack covers a stamp stored in whole seconds, which can be earlier than the
    // moment of writing.
    const QDateTime before = QDateTime::currentDateTimeUtc().addSecs(-1);
    QVERIFY(Projects::createProjectEntry(entry));
    QVERIFY(entry.databaseEntryID() > 0);
    QVERIFY(!entry.uuid().isNull());

    // Id, item, project and UUID are matched in one condition, so the count of 1 means that they
    // stand together in the same row.
    QCOMPARE(direct.count(gItems
                     + QStringLiteral(" WHERE project_item_id=? AND %1=? AND project_id=? AND "
                                      "project_item_uuid=?")
                           .arg(column),
                 {entry.databaseEntryID(), item, m_project, uuidToStrippedString(entry.uuid())}),
        1);
    // The top level is stored as NULL; the record's -1 must not reach the column. As IFNULL would
    // give -1 for both, the entry's listing as top level is what the read below confirms.
    QCOMPARE(direct
                 .value("SELECT IFNULL(folder_id, -1) FROM qorm_bins.link_project_items WHERE project_item_id=?",
                     {entry.databaseEntryID()})
                 .toInt(),
        inFolder ? folder : -1);
    // The stamp is UTC: read as UTC, it lies between the two instants around the write.
    QDateTime stamp = direct.value("SELECT last_modified_date FROM qorm_bins.projects WHERE project_id=?", {m_project})
                          .toDateTime();
    // Changes the label and not the clock reading: the column has no zone, so the value arrived as
    // local time.
    stamp.setTimeSpec(Qt::UTC);
    QVERIFY2(stamp >= before && stamp <= QDateTime::currentDateTimeUtc().addSecs(1),
        qPrintable(stamp.toString(Qt::ISODate)));

    const Qorm::ProjectEntryData read = Projects::getProjectEntry(entry.uuid());
    QCOMPARE(int(read.entryType()), type);
    QCOMPARE(read.parentFolderID(), inFolder ? folder : -1);
}

void TestProjectEntries::createRefusesMissingRows_data()
{
    QTest::addColumn<QString>("what");
    QTest::newRow("capture kind") << "capture";
    QTest::newRow("folder kind") << "folder";
    QTest::newRow("no project") << "project";
    QTest::newRow("project 0") << "project 0";
    QTest::newRow("no folder") << "folder row";
    QTest::newRow("no project clip") << "project clip";
    QTest::newRow("no item id") << "item";
}

void TestProjectEntries::createRefusesMissingRows()
{
    QFETCH(QString, what);
    DirectConnection direct;
    // A complete entry that could be created as it stands. Each data row then spoils one thing, so
    // a refusal can be traced to that one.
    Qorm::ProjectEntryData entry;
    entry.setProjectID(m_project);
    entry.setFileID(5);
    if (what == "capture")
        entry.setCaptureID(5);
    else if (what == "folder")
        entry.setFolder(Qorm::FolderData());
    else if (what == "project")
        entry.setProjectID(m_project + m_other + 10);
    else if (what == "project 0")
        entry.setProjectID(0);
    else if (what == "folder row")
        entry.setParentFolderID(4711);
    else if (what == "project clip")
        entry.setClipEntryID(4711);
    else
        entry.setFileID(-1);
    // Read before the call and compared after it: a refused creation must not stamp the project
    // either.
    const QString stamp = projectStamp(direct, m_project);
    QVERIFY(!Projects::createProjectEntry(entry));
    QCOMPARE(entry.databaseEntryID(), -1);
    QCOMPARE(direct.count(gItems), 0);
    QCOMPARE(projectStamp(direct, m_project), stamp);
}

void TestProjectEntries::updateChangingKindClearsOldItem_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<QString>("column");
    QTest::newRow("image made a file") << int(Qorm::EntryTypeFile) << "file_id";
    QTest::newRow("image made a sequence") << int(Qorm::EntryTypeSequence) << "sequence_id";
    QTest::newRow("image made a shared resource") << int(Qorm::EntryTypeSharedResource) << "shared_resource_id";
    QTest::newRow("image stays an image") << int(Qorm::EntryTypeImage) << "image_id";
}

void TestProjectEntries::updateChangingKindClearsOldItem()
{
    QFETCH(int, type);
    QFETCH(QString, column);

    DirectConnection direct;
    // The row starts out with image 8 and then gets a clip and a capture as well. An update that
    // cleared only the column of the kind it had read would leave some of them behind.
    const int id = insertEntry(direct, m_project, "image_id", 8);
    QVERIFY(
        direct.exec("UPDATE qorm_bins.link_project_items SET clip_id=3, capture_id=4 WHERE project_item_id=?", {id}));
    const int folder = insertFolder(direct, m_other, "f", QVariant(QVariant::Int));
    // Holds the same image as the changed row, so an update aimed at the item instead of the entry
    // id would hit it. Being inserted last, it is also the last line of the snapshot, which is
    // compared on its own.
    const int untouched = insertEntry(direct, m_project, "image_id", 8);
    const QStringList before = snapshot(direct);

    Qorm::ProjectEntryData entry = Projects::getProjectEntry(id);
    // Capture 4 goes before image 8 when the row is read, so the record starts as a capture in
    // every data row, whatever the row's name says.
    QVERIFY(entry.isCaptureEntry());
    entry.setProjectID(m_other);
    entry.setParentFolderID(folder);
    switch (type) {
    case Qorm::EntryTypeFile:
        entry.setFileID(9);
        break;
    case Qorm::EntryTypeSequence:
        entry.setSequenceID(9);
        break;
    case Qorm::EntryTypeImage:
        entry.setImageID(9);
        break;
    default: {
        // A fresh record with the same entry id is used because an item beside a resource decides
        // the kind, as "file with a resource" in rowToRecord_data shows. This one holds the
        // resource and no item.
        Qorm::ProjectEntryData resource;
        resource.setDatabaseEntryID(id);
        resource.setProjectID(m_other);
        resource.setParentFolderID(folder);
        resource.setSharedResource(9);
        entry = resource;
        break;
    }
    }
    QVERIFY(entry.isDirty());
    QCOMPARE(Projects::updateProjectEntry(entry), Database::Util::Updated);
    // The marks are cleared only by a successful update; updateOrDeleteOfMissingEntryIsRefused
    // checks that they stay after a refused one.
    QVERIFY(!entry.isDirty());

    const Qorm::ProjectEntryData read = Projects::getProjectEntry(id);
    QCOMPARE(int(read.entryType()), type);
    QCOMPARE(read.projectID(), m_other);
    QCOMPARE(read.parentFolderID(), folder);
    QCOMPARE(direct.count(gItems + QStringLiteral(" WHERE project_item_id=? AND %1=9").arg(column), {id}), 1);
    // Every other item column of the row is empty now.
    QCOMPARE(direct.count(gItems
                     + QStringLiteral(" WHERE project_item_id=? AND (clip_id IS NOT NULL OR capture_id IS "
                                      "NOT NULL OR sequence_entry_id IS NOT NULL)"),
                 {id}),
        0);
    // The image column is checked apart from the others because one data row keeps it in use, with
    // 9 in place of 8. For the other kinds it must be NULL.
    QCOMPARE(direct.count(gItems + QStringLiteral(" WHERE project_item_id=? AND image_id IS NOT NULL"), {id}),
        type == Qorm::EntryTypeImage ? 1 : 0);
    // The other row is as it was.
    QCOMPARE(snapshot(direct).last(), before.last());
    QCOMPARE(Projects::getProjectEntry(untouched).imageID(), 8);
}

void TestProjectEntries::updateOrDeleteOfMissingEntryIsRefused()
{
    DirectConnection direct;
    const int id = insertEntry(direct, m_project, "file_id", 8);
    const QStringList before = snapshot(direct);
    const QString stamp = projectStamp(direct, m_project);
    Qorm::ProjectEntryData entry = Projects::getProjectEntry(id);
    // The id after the only entry, so no row has it. The changed folder gives the update something
    // to write, which rules out a result of Unchanged.
    entry.setDatabaseEntryID(id + 1);
    entry.setParentFolderID(5);
    QCOMPARE(Projects::updateProjectEntry(entry), Database::Util::UpdateFailed);
    QVERIFY(entry.isDirty());
    QVERIFY(!Projects::deleteProjectEntry(id + 1, m_project));
    // A shared-resource entry without its resource would keep nothing.
    Qorm::ProjectEntryData empty;
    // The entry id is real this time, so the missing resource must be the ground for refusal.
    // Otherwise a row with every item column cleared would remain.
    empty.setDatabaseEntryID(id);
    empty.setProjectID(m_project);
    empty.setSharedResource(-1);
    QCOMPARE(Projects::updateProjectEntry(empty), Database::Util::UpdateFailed);
    // Three refused calls came before this, and neither the entry nor the project's date may show
    // any of them.
    QCOMPARE(snapshot(direct), before);
    QCOMPARE(projectStamp(direct, m_project), stamp);
}

void TestProjectEntries::deleteLooksUpTheProject()
{
    DirectConnection direct;
    const int id = insertEntry(direct, m_project, "file_id", 8);
    const int orphan = insertEntry(direct, m_project, "file_id", 9);
    QVERIFY(direct.exec("UPDATE qorm_bins.link_project_items SET project_id=NULL WHERE project_item_id=?", {orphan}));
    // Passing 0 leaves it to the call to find the project from the entry. The stamp on m_project,
    // which was '-' before, proves that it found the right one.
    QVERIFY(Projects::deleteProjectEntry(id, 0));
    QVERIFY(projectStamp(direct, m_project) != QStringLiteral("-"));
    // This entry has no project, so there is nothing to stamp. That must not keep it from being
    // deleted.
    QVERIFY(Projects::deleteProjectEntry(orphan, 0));
    QCOMPARE(direct.count(gItems), 0);
}

void TestProjectEntries::failedStampLeavesTableAsItWas_data()
{
    QTest::addColumn<QString>("write");
    QTest::newRow("create") << "create";
    QTest::newRow("update") << "update";
    QTest::newRow("delete") << "delete";
}

// The entry's write runs, then the project's stamp is refused: the entry table is as it was.
void TestProjectEntries::failedStampLeavesTableAsItWas()
{
    QFETCH(QString, write);
    DirectConnection direct;
    const int id = insertEntry(direct, m_project, "file_id", 8);
    const QStringList before = snapshot(direct);
    // The entry table itself accepts writes; only the stamp on the project fails. The refusal is
    // set up after the entry and the snapshot, and it stays in force until the test function ends.
    FailureInjector refused(direct, QStringLiteral("qorm_bins.projects"), FailureInjector::Event::Update);
    QVERIFY2(refused.isValid(), qPrintable(refused.error()));

    if (write == "create") {
        Qorm::ProjectEntryData entry;
        entry.setProjectID(m_project);
        entry.setImageID(4);
        QVERIFY(!Projects::createProjectEntry(entry));
        // The INSERT may already have produced an id when the stamp fails. The record must not
        // keep it, since the row is taken back.
        QCOMPARE(entry.databaseEntryID(), -1);
    } else if (write == "update") {
        Qorm::ProjectEntryData entry = Projects::getProjectEntry(id);
        // Replaces file 8 by an image, which touches two item columns. Both must have their old
        // contents afterwards.
        entry.setImageID(4);
        QCOMPARE(Projects::updateProjectEntry(entry), Database::Util::UpdateFailed);
    } else {
        QVERIFY(!Projects::deleteProjectEntry(id, m_project));
    }
    QCOMPARE(snapshot(direct), before);
}

// Supplies main with a QCoreApplication, so the tests need no display. The class is declared in a
// .cpp file, which is why its generated meta-object code has to be included below.
QTEST_GUILESS_MAIN(TestProjectEntries)
#include "tst_project_entries.moc"
