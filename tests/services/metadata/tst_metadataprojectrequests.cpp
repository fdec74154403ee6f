/*
 * Drives the metadata client's project, folder, entry and clip entry calls against a local HTTP
 * service and checks what goes over the wire, what comes back and which messages are logged. Most
 * tests are data-driven: a row fixes replies and statuses, the test sets routes or records on the
 * shared service, makes the call through a fresh client, then compares the recorded requests and
 * the state of the object passed in. The service is started once and reset before each row, so
 * requests are counted from zero. Creation is the longest path: POST for an id, upload of a
 * picture where there is one, then a GET that reads the stored record back.
 */
#include "MessageCapture.h"
#include "MetadataTestClient.h"
#include "TestMetadataService.h"

#include "records/projects/FolderData.h"
#include "records/projects/ProjectClipEntryData.h"
#include "records/projects/ProjectData.h"
#include "records/projects/ProjectEntryData.h"

#include <QtTest>

using MetadataTest::Client;
using TestHttp::Reply;

// QTest::addColumn and QFETCH carry values through QVariant, so the function type has to be known
// to the meta-type system. The lambdas in the rows return bool, int or QStringList, and each of
// these converts to the QVariant that Call returns.
Q_DECLARE_METATYPE(std::function<QVariant(Client &)>)
using Call = std::function<QVariant(Client &)>;

namespace {

// The same id in two spellings: QUuid is built from the braced form, while the request targets are
// expected to carry it without braces.
const QUuid someUuid("{12345678-90ab-cdef-1234-567890abcdef}");
const QString someUuidText = QStringLiteral("12345678-90ab-cdef-1234-567890abcdef");

// A project entry as the service would return it, in project 3 with a new uuid at each call. It
// has no entry id; a test that needs one in the record adds it or stores the record under a
// number.
QVariantMap storedEntry(int sequenceId, int folderId)
{
    return {{"project_id", 3}, {"sequence_id", sequenceId}, {"parent_folder_id", folderId},
        {"project_entry_uuid", QUuid::createUuid().toString(QUuid::WithoutBraces)}};
}

// An entry that is ready to be created: it names a project and a sequence but has no database id.
// An entry that already has an id is not posted at all, as a row of requestTargets_data() shows.
Qorm::ProjectEntryData newSequenceEntry(int sequenceId)
{
    Qorm::ProjectEntryData entry;
    entry.setProjectID(3);
    entry.setSequenceID(sequenceId);
    return entry;
}

} // namespace

// Projects, project folders and project entries against the stand-in.
class TestMetadataProjectRequests : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test runs initTestCase() once, and init() before each test function and again before each
    // of its data rows. A slot ending in _data fills the table for the slot of the same name
    // without the suffix, so the two must be renamed together.
    void initTestCase();
    void init();

    void requestTargets_data();
    void requestTargets();
    void textLists_data();
    void textLists();
    void rawReads();
    void createProjectFolderByPath_data();
    void createProjectFolderByPath();
    void sequenceInProject_data();
    void sequenceInProject();
    void createProjectEntry_data();
    void createProjectEntry();
    void createProjectEntries_data();
    void createProjectEntries();
    void labels_data();
    void labels();
    void restoreSendsEmptyBody();
    void projectTree_data();
    void projectTree();
    void createProject_data();
    void createProject();
    void updateProjectThumbnail_data();
    void updateProjectThumbnail();
    void createProjectFolder_data();
    void createProjectFolder();
    void createProjectClipEntry_data();
    void createProjectClipEntry();
    void updateProjectClipEntryThumbnail();

private:
    // Shared by all the tests in the class. Routes, records and id keys set in one row are meant
    // to last for that row, which is why init() starts from a reset.
    TestMetadataService m_service;
};

// The service must be listening before a test asks for its port. A failed QVERIFY here makes Qt
// Test skip the test functions, so none of them runs without a service.
void TestMetadataProjectRequests::initTestCase()
{
    QVERIFY(m_service.start());
    TestMetadata::routeServicesToLocalHost();
    m_service.setIdKey("project_entries", "project_entry_id");
}

// Tests compare the whole list of requests or its length, so leftovers from an earlier row would
// make them fail. The id key is set again after the reset because the entry tests count on it;
// tests on other tables set their own key.
void TestMetadataProjectRequests::init()
{
    m_service.reset();
    m_service.setIdKey("project_entries", "project_entry_id");
}

// A row holds one client call and the complete list of request lines it may cause, so an extra
// request fails the row just as a missing or misspelt one does. The value returned by the call is
// not looked at.
void TestMetadataProjectRequests::requestTargets_data()
{
    QTest::addColumn<Call>("call");
    QTest::addColumn<QStringList>("sent"); // empty: nothing sent

    QTest::newRow("project counting items") << Call([](Client &c) { return c.getProject(4, true).isValid(); })
                                            << QStringList {"GET /projects/4?countitems=true"};
    QTest::newRow("project by uuid") << Call([](Client &c) { return c.getProject(someUuid, true).isValid(); })
                                     << QStringList {"GET /projects/" + someUuidText + "?countitems=true"};
    QTest::newRow("find by name") << Call([](Client &c) { return c.findProject("Day 1").isValid(); })
                                  << QStringList {"GET /projects?name=Day%201"};
    QTest::newRow("find by name and user") << Call([](Client &c) { return c.findProject("Day 1", "ada").isValid(); })
                                           << QStringList {"GET /projects?name=Day%201&user=ada"};
    // Characters with a meaning in a URL have to be escaped inside the value. Here & becomes %26,
    // = becomes %3D, # becomes %23 and + becomes %2B; left as it was, the text would split off a
    // second parameter named user and lose its end to the fragment.
    QTest::newRow("find: delimiters stay in the value")
        << Call([](Client &c) { return c.findProject("a&user=b#c+d").isValid(); })
        << QStringList {"GET /projects?name=a%26user%3Db%23c%2Bd"};
    QTest::newRow("users") << Call([](Client &c) { return c.getProjectUsers(4); })
                           << QStringList {"GET /projects/4/users"};
    QTest::newRow("users by uuid") << Call([](Client &c) { return c.getProjectUsers(someUuid); })
                                   << QStringList {"GET /projects/" + someUuidText + "/users"};
    QTest::newRow("all projects") << Call([](Client &c) { return c.getAllProjects().size(); })
                                  << QStringList {"GET /projects?all=true"};
    QTest::newRow("all names") << Call([](Client &c) { return c.getAllProjectNames(); })
                               << QStringList {"GET /projects?names=true"};

    // An id of 0 stands for no record, so the client returns an invalid object without contacting
    // the service. The rows for contents, entry, clip entry and tree fix the same rule.
    QTest::newRow("folder 0 sends nothing")
        << Call([](Client &c) { return c.getProjectFolder(0).isValid(); }) << QStringList();
    QTest::newRow("folder") << Call([](Client &c) { return c.getProjectFolder(6).isValid(); })
                            << QStringList {"GET /project_folders/6"};
    QTest::newRow("folder by uuid") << Call([](Client &c) { return c.getProjectFolder(someUuid).isValid(); })
                                    << QStringList {"GET /project_folders/" + someUuidText};
    // The path travels as one query value, so its slashes are escaped too: "/Day 1/a&b?" is sent
    // as %2FDay%201%2Fa%26b%3F.
    QTest::newRow("folder by path") << Call([](Client &c) {
        return c.getProjectFolderByPath(3, "/Day 1/a&b?").isValid();
    }) << QStringList {"GET /projects/3?folder=%2FDay%201%2Fa%26b%3F"};
    QTest::newRow("folder id only") << Call([](Client &c) { return c.createProjectFolder_IDOnly({}); })
                                    << QStringList {"POST /project_folders"};

    QTest::newRow("contents of 0 send nothing")
        << Call([](Client &c) { return c.getProjectContentsAsList(0).size(); }) << QStringList();
    QTest::newRow("contents") << Call([](Client &c) { return c.getProjectContentsAsList(3).size(); })
                              << QStringList {"GET /projects/3?contents=true"};
    QTest::newRow("entry 0 sends nothing")
        << Call([](Client &c) { return c.getProjectEntry(0).isValid(); }) << QStringList();
    // The id 5 marks the entry as stored already. Posting it again would make a duplicate, so
    // nothing may be sent.
    QTest::newRow("stored entry is not created again") << Call([](Client &c) {
        Qorm::ProjectEntryData entry = newSequenceEntry(8);
        entry.setDatabaseEntryID(5);
        return c.createProjectEntry(entry);
    }) << QStringList();
    // A default entry refers to no sequence, clip or other item. It is turned down before any
    // request, and requestTargets() also checks that this does not set the error state.
    QTest::newRow("entry without item is not created") << Call([](Client &c) {
        Qorm::ProjectEntryData entry;
        return c.createProjectEntry(entry);
    }) << QStringList();
    QTest::newRow("image in folder") << Call([](Client &c) {
        return c.getProjectEntryForImageInFolder(3, 4, 5).isValid();
    }) << QStringList {"GET /project_entries?project_id=3&folder_id=4&image_id=5"};
    QTest::newRow("file in folder") << Call([](Client &c) {
        return c.getProjectEntryForFileInFolder(3, 4, 5).isValid();
    }) << QStringList {"GET /project_entries?project_id=3&folder_id=4&file_id=5"};
    QTest::newRow("log entry in folder") << Call([](Client &c) {
        return c.getProjectEntryForLogEntryInFolder(3, 4, 5).isValid();
    }) << QStringList {"GET /project_entries?project_id=3&folder_id=4&log_entry_id=5"};
    // Folder 0 is a legal search value and goes out as folder_id=0. Project 0 is not: the row
    // "clip in project 0 sends nothing" has a valid folder and clip and still causes no request.
    QTest::newRow("clip in folder 0") << Call([](Client &c) {
        return c.getProjectEntryForClipInFolder(3, 0, 5).isValid();
    }) << QStringList {"GET /project_entries?project_id=3&folder_id=0&clip_id=5"};
    QTest::newRow("sequence in folder") << Call([](Client &c) {
        return c.getProjectEntryForSequenceInFolder(3, 4, 6).isValid();
    }) << QStringList {"GET /project_entries?project_id=3&folder_id=4&sequence_id=6"};
    QTest::newRow("clip in project 0 sends nothing")
        << Call([](Client &c) { return c.getProjectEntryForClipInFolder(0, 4, 5).isValid(); }) << QStringList();

    QTest::newRow("project id only") << Call([](Client &c) { return c.createProject_IDOnly({}); })
                                     << QStringList {"POST /projects"};
    QTest::newRow("projects") << Call([](Client &c) { return c.getProjects(false).size(); })
                              << QStringList {"GET /projects"};
    QTest::newRow("projects counting items")
        << Call([](Client &c) { return c.getProjects(true).size(); }) << QStringList {"GET /projects?countitems=true"};
    QTest::newRow("projects of a user counting items")
        << Call([](Client &c) { return c.getProjects("ada lo", true).size(); })
        << QStringList {"GET /projects?user=ada%20lo&countitems=true"};
    // The user text imitates a further parameter. It must arrive as a single value, and since
    // counting is off, no real countitems parameter may follow it.
    QTest::newRow("projects: delimiters stay in the user")
        << Call([](Client &c) { return c.getProjects("a&countitems=true#x", false).size(); })
        << QStringList {"GET /projects?user=a%26countitems%3Dtrue%23x"};
    QTest::newRow("folder contents") << Call([](Client &c) { return c.getProjectContentsAsListForFolder(3, 4).size(); })
                                     << QStringList {"GET /projects/3?contents=true&folder_id=4"};
    // A negative folder id is passed on unchanged, not dropped or replaced, whereas project 0 in
    // the next row stops the call.
    QTest::newRow("folder contents of folder -1")
        << Call([](Client &c) { return c.getProjectContentsAsListForFolder(3, -1).size(); })
        << QStringList {"GET /projects/3?contents=true&folder_id=-1"};
    QTest::newRow("folder contents of project 0 send nothing")
        << Call([](Client &c) { return c.getProjectContentsAsListForFolder(0, 4).size(); }) << QStringList();
    QTest::newRow("tree") << Call([](Client &c) { return c.getProjectContentsAsTree(3).databaseEntryID(); })
                          << QStringList {"GET /projects/3?contents=true&tree=true"};
    QTest::newRow("tree of project 0 sends nothing")
        << Call([](Client &c) { return c.getProjectContentsAsTree(0).databaseEntryID(); }) << QStringList();
    // The rows below capture this helper by value. They run after this function has returned, so
    // capturing it by reference would leave them with a dangling reference.
    const auto project = [] {
        Qorm::ProjectData p;
        p.setDatabaseProjectID(3);
        return p;
    };
    // The force flag is written out in both cases, so force=false is sent explicitly and not left
    // for the service to assume.
    QTest::newRow("delete forced") << Call([=](Client &c) {
        Qorm::ProjectData p = project();
        return c.deleteProject(p, true);
    }) << QStringList {"DELETE /projects/3?force=true"};
    QTest::newRow("delete") << Call([=](Client &c) {
        Qorm::ProjectData p = project();
        return c.deleteProject(p, false);
    }) << QStringList {"DELETE /projects/3?force=false"};
    QTest::newRow("delete contents") << Call([=](Client &c) {
        Qorm::ProjectData p = project();
        return c.deleteProjectContents(p);
    }) << QStringList {"DELETE /projects/3?contents=true"};
    QTest::newRow("restore") << Call([=](Client &c) {
        Qorm::ProjectData p = project();
        return c.restoreProject(p);
    }) << QStringList {"PUT /projects/3/restore"};
    QTest::newRow("folder update") << Call([](Client &c) {
        Qorm::FolderData folder;
        folder.setDatabaseFolderID(6);
        return c.updateProjectFolder(folder);
    }) << QStringList {"PUT /project_folders/6"};
    QTest::newRow("folder delete") << Call([](Client &c) {
        Qorm::FolderData folder;
        folder.setDatabaseFolderID(6);
        return c.deleteProjectFolder(folder);
    }) << QStringList {"DELETE /project_folders/6"};
    QTest::newRow("entry update") << Call([](Client &c) {
        Qorm::ProjectEntryData entry;
        entry.setDatabaseEntryID(5);
        return c.updateProjectEntry(entry);
    }) << QStringList {"PUT /project_entries/5"};
    QTest::newRow("entry delete") << Call([](Client &c) {
        Qorm::ProjectEntryData entry;
        entry.setDatabaseEntryID(5);
        return c.deleteProjectEntry(entry);
    }) << QStringList {"DELETE /project_entries/5"};
    QTest::newRow("clip entry 0 sends nothing")
        << Call([](Client &c) { return c.getProjectClipEntry(0).isValid(); }) << QStringList();
    QTest::newRow("clip entry") << Call([](Client &c) { return c.getProjectClipEntry(5).isValid(); })
                                << QStringList {"GET /project_clips/5"};
    QTest::newRow("clip entry update") << Call([](Client &c) {
        Qorm::ProjectClipEntryData entry;
        entry.setDatabaseEntryID(5);
        return c.updateProjectClipEntry(entry);
    }) << QStringList {"PUT /project_clips/5"};
    QTest::newRow("clip entry delete") << Call([](Client &c) {
        Qorm::ProjectClipEntryData entry;
        entry.setDatabaseEntryID(5);
        return c.deleteProjectClipEntry(entry);
    }) << QStringList {"DELETE /project_clips/5"};
}

// The catch-all route answers any method and path with an empty JSON list, so each row gets a
// successful reply without a record of its own. The error state is checked just for rows that send
// nothing, since skipping a request must not count as a failure.
void TestMetadataProjectRequests::requestTargets()
{
    QFETCH(Call, call);
    QFETCH(QStringList, sent);
    m_service.server().route("*", "/*", Reply::json("[]"));
    Client client(m_service.port());
    call(client);
    QCOMPARE(MetadataTest::targets(m_service.server().requests()), sent);
    if (sent.isEmpty())
        QVERIFY(!client.didError());
}

// Expected lists for three kinds of reply: the number 7 is turned into the text "7", an object in
// place of a list gives an empty list, and a 500 gives an empty list even though its body would
// parse.
void TestMetadataProjectRequests::textLists_data()
{
    QTest::addColumn<QByteArray>("reply");
    QTest::addColumn<int>("status");
    QTest::addColumn<QStringList>("texts");
    QTest::newRow("texts and a number") << QByteArray(R"(["ada",7])") << 200 << QStringList {"ada", "7"};
    QTest::newRow("not a list") << QByteArray(R"({"a":1})") << 200 << QStringList();
    QTest::newRow("failed") << QByteArray(R"(["ada"])") << 500 << QStringList();
}

void TestMetadataProjectRequests::textLists()
{
    QFETCH(QByteArray, reply);
    QFETCH(int, status);
    QFETCH(QStringList, texts);
    // One pattern serves both calls, as it matches /projects/4/users as well as
    // /projects?names=true. Both must therefore read the same reply in the same way.
    m_service.server().route("GET", "/projects*", Reply::json(reply, status));
    Client client(m_service.port());
    QCOMPARE(client.getProjectUsers(4), texts);
    QCOMPARE(client.getAllProjectNames(), texts);
}

// These overloads hand back the body byte for byte and take the query from the caller. The space
// and the & in "a b&c" still have to be escaped, giving filter=a%20b%26c.
void TestMetadataProjectRequests::rawReads()
{
    m_service.server().route("GET", "/project*", Reply::json(R"({"raw":true})"));
    Client client(m_service.port());
    QUrlQuery query;
    query.addQueryItem("contents", "true");
    query.addQueryItem("filter", "a b&c");
    QByteArray reply;
    QVERIFY(client.getProject(3, query, reply));
    QCOMPARE(reply, QByteArray(R"({"raw":true})"));
    QCOMPARE(
        MetadataTest::target(m_service.server().lastRequest()), QString("/projects/3?contents=true&filter=a%20b%26c"));
    // Both reads return the same body, so without clearing it the second comparison could pass on
    // what the first read left behind.
    reply.clear();
    QVERIFY(client.getProjectFolder(6, QUrlQuery("tree=true"), reply));
    QCOMPARE(MetadataTest::target(m_service.server().lastRequest()), QString("/project_folders/6?tree=true"));
    QCOMPARE(reply, QByteArray(R"({"raw":true})"));
    // Replaces the reply of the same route, so the next read gets a 404 and has to return false.
    // Its empty query must also leave no question mark after the id.
    m_service.server().route("GET", "/project*", Reply::json("", 404));
    QVERIFY(!client.getProject(3, QUrlQuery(), reply));
    QCOMPARE(MetadataTest::target(m_service.server().lastRequest()), QString("/projects/3"));
}

// An id of -1 is what a folder has when nothing was read into it, so the failed row expects an
// untouched default folder.
void TestMetadataProjectRequests::createProjectFolderByPath_data()
{
    QTest::addColumn<int>("status");
    QTest::addColumn<int>("id");
    QTest::newRow("reply read") << 200 << 9;
    QTest::newRow("failed") << 500 << -1;
}

// The last request recorded is the POST itself, which shows that the folder is filled from the
// POST reply and not by a GET afterwards. With status 200 the result has id 9 and a marked name;
// with 500 the same body is ignored, leaving id -1 and an unmarked name.
void TestMetadataProjectRequests::createProjectFolderByPath()
{
    QFETCH(int, status);
    QFETCH(int, id);
    m_service.server().route(
        "POST", "/project_folders", Reply::json(R"({"project_folder_id":9,"project_id":3,"name":"Day 1"})", status));
    Client client(m_service.port());
    const Qorm::FolderData folder = client.createProjectFolderByPath(3, "/Day 1");
    const QVariantMap body = MetadataTest::bodyOf(m_service.server().lastRequest()).toMap();
    QCOMPARE(body.value("project_id").toInt(), 3);
    QCOMPARE(body.value("path").toString(), QString("/Day 1"));
    QCOMPARE(folder.databaseFolderID(), id);
    // What fromJSON marked stays marked.
    QCOMPARE(folder.isDirty(Qorm::FolderName), status == 200);
}

// The contents served are sequence 8 in folder 20, 9 in 22 and 8 again in 21. Asking for 8 must
// give 20, the first match in list order; asking for 5 finds nothing and leaves the caller's
// folder variable alone.
void TestMetadataProjectRequests::sequenceInProject_data()
{
    QTest::addColumn<int>("projectId");
    QTest::addColumn<int>("sequenceId");
    QTest::addColumn<bool>("found");
    QTest::addColumn<int>("folderId");
    QTest::newRow("first of two in list order") << 3 << 8 << true << 20;
    QTest::newRow("other sequence") << 3 << 9 << true << 22;
    QTest::newRow("absent keeps the folder") << 3 << 5 << false << -7;
    QTest::newRow("project 0 sends nothing") << 0 << 8 << false << -7;
}

void TestMetadataProjectRequests::sequenceInProject()
{
    QFETCH(int, projectId);
    QFETCH(int, sequenceId);
    QFETCH(bool, found);
    QFETCH(int, folderId);
    const QVariantList contents {storedEntry(8, 20), storedEntry(9, 22), storedEntry(8, 21)};
    m_service.server().route("GET", "/projects/3", Reply::json(JSON::VariantToJSON(contents)));
    Client client(m_service.port());
    // A value that is in no record and is not the usual -1 either, so the check can tell "not
    // written" from "written with a default".
    int folder = -7;
    QCOMPARE(client.isSequenceInProject(projectId, sequenceId, folder), found);
    QCOMPARE(folder, folderId);
    // Project 3 costs exactly one request for the contents, whatever is found in them; project 0
    // costs none.
    QCOMPARE(m_service.server().requestCount(), projectId > 0 ? 1 : 0);
}

// The entry is sent with folder 4 and the stored record has folder 20, so the folder afterwards
// tells whether the read-back took place. Two requests mean POST and GET; one means that the POST
// reply gave no usable id and the client stopped there.
void TestMetadataProjectRequests::createProjectEntry_data()
{
    QTest::addColumn<QByteArray>("postReply");
    QTest::addColumn<int>("readStatus");
    QTest::addColumn<bool>("result");
    QTest::addColumn<int>("id");
    QTest::addColumn<int>("folderId");
    QTest::addColumn<int>("requests");
    QTest::newRow("read back") << QByteArray() << 200 << true << 1 << 20 << 2;
    QTest::newRow("reply 0 is no id") << QByteArray("0") << 200 << false << -1 << 4 << 1;
    QTest::newRow("reply text is no id") << QByteArray(R"("x")") << 200 << false << -1 << 4 << 1;
    QTest::newRow("failed read-back keeps the new id") << QByteArray() << 500 << true << 1 << 4 << 2;
}

void TestMetadataProjectRequests::createProjectEntry()
{
    QFETCH(QByteArray, postReply);
    QFETCH(int, readStatus);
    QFETCH(bool, result);
    QFETCH(int, id);
    QFETCH(int, folderId);
    QFETCH(int, requests);
    // With an empty postReply no route is set and the service's own POST handling assigns the id,
    // which is 1 for the first record after a reset.
    if (!postReply.isEmpty())
        m_service.server().route("POST", "/project_entries", Reply::json(postReply));
    QVariantMap stored = storedEntry(8, 20);
    stored.insert("project_entry_id", 1);
    m_service.server().route("GET", "/project_entries/*", Reply::json(JSON::VariantToJSON(stored), readStatus));
    Client client(m_service.port());
    Qorm::ProjectEntryData entry = newSequenceEntry(8);
    entry.setParentFolderID(4);
    QCOMPARE(client.createProjectEntry(entry), result);
    QCOMPARE(entry.databaseEntryID(), id);
    QCOMPARE(entry.parentFolderID(), folderId);
    QCOMPARE(m_service.server().requestCount(), requests);
    // The result and the error state are separate. In the row with the failed read-back the entry
    // exists on the service, so the call returns true with id 1, yet didError() is set because of
    // the 500.
    QCOMPARE(client.didError(), !result || readStatus != 200);
}

// Ids are matched to the entries by position, and each entry ends in its own way: read back
// (folder 20), kept as sent (4 or 5), or replaced by an empty one (-1).
void TestMetadataProjectRequests::createProjectEntries_data()
{
    QTest::addColumn<QByteArray>("reply");
    QTest::addColumn<int>("status");
    QTest::addColumn<bool>("result");
    QTest::addColumn<QList<int>>("ids"); // afterwards
    QTest::addColumn<QList<int>>("folders"); // afterwards: 20 read back, 4 or 5 as sent
    QTest::newRow("both read back") << QByteArray("[41,43]") << 200 << true << QList<int> {41, 43}
                                    << QList<int> {20, 20};
    // The POST succeeded, so 42 is a real id and the result stays true. Its GET finds no record,
    // so the second entry takes the id but keeps its folder 5.
    QTest::newRow("42 unreadable keeps what was sent")
        << QByteArray("[41,42]") << 200 << true << QList<int> {41, 42} << QList<int> {20, 5};
    // The first entry is completed as usual, while the second loses its data: id and folder are
    // both -1, the values of a default entry. One missing id is enough to make the result false.
    QTest::newRow("an id of 0 is not created")
        << QByteArray("[41,0]") << 200 << false << QList<int> {41, -1} << QList<int> {20, -1};
    // A successful reply without ids empties the caller's list. Compare the failed POST in the
    // next row, where both entries stay as they were and can be sent again.
    QTest::newRow("empty reply: none of the entries was created")
        << QByteArray("[]") << 200 << false << QList<int>() << QList<int>();
    QTest::newRow("failed POST keeps the list")
        << QByteArray("[41,43]") << 500 << false << QList<int> {-1, -1} << QList<int> {4, 5};
}

void TestMetadataProjectRequests::createProjectEntries()
{
    QFETCH(QByteArray, reply);
    QFETCH(int, status);
    QFETCH(bool, result);
    QFETCH(QList<int>, ids);
    QFETCH(QList<int>, folders);
    // Records exist for 41 and 43 but not for 42, which is what makes 42 unreadable in the second
    // row.
    m_service.put("project_entries", 41, storedEntry(8, 20));
    m_service.put("project_entries", 43, storedEntry(9, 20));
    m_service.server().route("POST", "/project_entries", Reply::json(reply, status));
    Client client(m_service.port());
    // The label counted further down is written just when logging is on, and the capture has to
    // exist before the call to see it.
    client.enabledLogging(true);
    QList<Qorm::ProjectEntryData> entries {newSequenceEntry(8), newSequenceEntry(9)};
    entries[0].setParentFolderID(4);
    entries[1].setParentFolderID(5);
    MessageCapture capture;
    QCOMPARE(client.createProjectEntries(entries), result);
    // Both entries travel in a single POST as a list of two, and the label is logged once for the
    // batch, not once for each entry.
    QCOMPARE(MetadataTest::bodyOf(m_service.server().requests().first()).toList().size(), 2);
    QCOMPARE(capture.texts(QtDebugMsg).filter("API::createProjectEntries:").size(), 1);
    QList<int> readIds;
    QList<int> readFolders;
    // Collected into lists so that one comparison covers the number of entries, their order and
    // their values; the list may have become empty.
    for (const Qorm::ProjectEntryData &entry : entries) {
        readIds.append(entry.databaseEntryID());
        readFolders.append(entry.parentFolderID());
    }
    QCOMPARE(readIds, ids);
    QCOMPARE(readFolders, folders);
    // An id of 0 names no created entry: the reply is invalid.
    QCOMPARE(client.didError(), status != 200 || reply.contains("42") || reply.contains(",0]") || reply == "[]");
}

// A row gives the exact sequence of labels for a call with logging on and with it off. Order and
// number count, because the captured texts are compared as whole lists.
void TestMetadataProjectRequests::labels_data()
{
    QTest::addColumn<Call>("call");
    QTest::addColumn<QStringList>("withLogging");
    QTest::addColumn<QStringList>("withoutLogging");
    QTest::newRow("projects: own label, then the user's with the empty name")
        << Call([](Client &c) { return c.getProjects(false).size(); })
        << QStringList {"API::getProjects:", "API::getProjects for user: "} << QStringList();
    QTest::newRow("projects of a user") << Call([](Client &c) { return c.getProjects("ada", false).size(); })
                                        << QStringList {"API::getProjects for user: ada"} << QStringList();
    // The label carries the project id 3; folder 4 does not show up in it.
    QTest::newRow("folder contents, with the project id")
        << Call([](Client &c) { return c.getProjectContentsAsListForFolder(3, 4).size(); })
        << QStringList {"API::getProjectContents: 3"} << QStringList();
    // The label is written before the id is checked: project 0 sends no request, as
    // requestTargets_data() shows, but is still logged.
    QTest::newRow("tree") << Call([](Client &c) { return c.getProjectContentsAsTree(0).databaseEntryID(); })
                          << QStringList {"API::getProjectContents:"} << QStringList();
    // The creation label ignores the switch and appears in both lists. The second label belongs to
    // the read-back that follows a successful POST, and that one does obey the switch.
    QTest::newRow("folder created, whatever the switch") << Call([](Client &c) {
        Qorm::FolderData folder;
        return c.createProjectFolder(folder);
    }) << QStringList {"API::createProjectFolder:", "API::getProjectFolder:"}
                                                         << QStringList {"API::createProjectFolder:"};
    QTest::newRow("folder updated under the entry label") << Call([](Client &c) {
        Qorm::FolderData folder;
        folder.setDatabaseFolderID(6);
        return c.updateProjectFolder(folder);
    }) << QStringList {"API::updateFolderEntry:"} << QStringList();
    QTest::newRow("restore") << Call([](Client &c) {
        Qorm::ProjectData project;
        return c.restoreProject(project);
    }) << QStringList {"API::restoreProject:"}
                             << QStringList();
    // Unlike the creation of a folder, both labels here depend on the switch, so nothing is logged
    // when it is off.
    QTest::newRow("clip entry created") << Call([](Client &c) {
        Qorm::ProjectClipEntryData entry;
        return c.createProjectClipEntry(entry);
    }) << QStringList {"API::createProjectClipEntry:", "API::getProjectClipEntry:"}
                                        << QStringList();
}

// Runs the call twice, with logging on and then off. Client and capture are made anew in each
// pass, so the second comparison does not see messages from the first; the service is not reset in
// between. The filter drops debug messages that lack the API:: prefix.
void TestMetadataProjectRequests::labels()
{
    QFETCH(Call, call);
    QFETCH(QStringList, withLogging);
    QFETCH(QStringList, withoutLogging);
    for (const bool logging : {true, false}) {
        Client client(m_service.port());
        client.enabledLogging(logging);
        MessageCapture capture;
        call(client);
        QCOMPARE(capture.texts(QtDebugMsg).filter("API::"), logging ? withLogging : withoutLogging);
    }
}

// The record to restore is named by the URL alone, so the PUT must have no body. The route set
// afterwards also matches /projects/3/restore and forces a 500, which has to turn the result into
// false.
void TestMetadataProjectRequests::restoreSendsEmptyBody()
{
    m_service.put("projects", 3, {{"name", "p"}});
    Client client(m_service.port());
    Qorm::ProjectData project;
    project.setDatabaseProjectID(3);
    QVERIFY(client.restoreProject(project));
    QVERIFY(m_service.server().lastRequest().body.isEmpty());
    m_service.server().route("PUT", "/projects/*", Reply::json("", 500));
    QVERIFY(!client.restoreProject(project));
}

// Both rows expect the same tree; what differs is the transfer format. The GET names
// application/x-qvariant in its Content-Type when data streams are allowed, and that header reads
// as empty otherwise.
void TestMetadataProjectRequests::projectTree_data()
{
    QTest::addColumn<bool>("allowDataStream");
    QTest::addColumn<QByteArray>("type");
    QTest::newRow("data stream") << true << QByteArray("application/x-qvariant");
    QTest::newRow("JSON") << false << QByteArray();
}

void TestMetadataProjectRequests::projectTree()
{
    QFETCH(bool, allowDataStream);
    QFETCH(QByteArray, type);
    // The stand-in answers in the form the request asks for.
    m_service.put("projects", 3,
        {{"project_entry_id", 1}, {"project_id", 3}, {"name", "root"},
            {"project_entry_uuid", QUuid::createUuid().toString(QUuid::WithoutBraces)}});
    Client client(m_service.port());
    client.setAllowQVariant(allowDataStream);
    // The stored record is the root of the tree, so its entry id 1 and project id 3 prove that the
    // reply was decoded in the format chosen above.
    const Qorm::ProjectEntryData root = client.getProjectContentsAsTree(3);
    QCOMPARE(m_service.server().lastRequest().header("Content-Type"), type);
    QCOMPARE(root.databaseEntryID(), 1);
    QCOMPARE(root.projectID(), 3);
    QVERIFY(!client.didError());
}

// The order of requests is part of the contract: the upload URL contains the new id, so it has to
// come after the POST, and the read-back comes last. Without a usable id nothing follows the POST.
void TestMetadataProjectRequests::createProject_data()
{
    QTest::addColumn<QByteArray>("postReply"); // empty: the stand-in's own id
    QTest::addColumn<bool>("picture");
    QTest::addColumn<int>("uploadStatus");
    QTest::addColumn<int>("readStatus");
    QTest::addColumn<bool>("result");
    QTest::addColumn<int>("id"); // afterwards
    QTest::addColumn<QStringList>("sent");
    QTest::addColumn<bool>("pictureMarked"); // afterwards
    QTest::newRow("stored and read back") << QByteArray() << false << 200 << 200 << true << 1
                                          << QStringList {"POST /projects", "GET /projects/1"} << false;
    QTest::newRow("picture uploaded, no PUT")
        << QByteArray() << true << 200 << 200 << true << 1
        << QStringList {"POST /projects", "POST /thumbnail/project/1", "GET /projects/1"} << false;
    // The project itself was stored, so a failed upload does not fail the creation. The picture
    // stays marked as changed, which lets a later update try it again.
    QTest::newRow("failed upload keeps the picture marked")
        << QByteArray() << true << 500 << 200 << true << 1
        << QStringList {"POST /projects", "POST /thumbnail/project/1", "GET /projects/1"} << true;
    QTest::newRow("failed read-back keeps the project with its id")
        << QByteArray() << false << 200 << 404 << true << 1 << QStringList {"POST /projects", "GET /projects/1"}
        << false;
    // The row sets a picture on purpose: with no id there is no place to upload it to, so it must
    // remain marked and the id must stay -1.
    QTest::newRow("reply 0 is no id") << QByteArray("0") << true << 200 << 200 << false << -1
                                      << QStringList {"POST /projects"} << true;
}

void TestMetadataProjectRequests::createProject()
{
    QFETCH(QByteArray, postReply);
    QFETCH(bool, picture);
    QFETCH(int, uploadStatus);
    QFETCH(int, readStatus);
    QFETCH(bool, result);
    QFETCH(int, id);
    QFETCH(QStringList, sent);
    QFETCH(bool, pictureMarked);
    m_service.setIdKey("projects", "project_id");
    if (!postReply.isEmpty())
        m_service.server().route("POST", "/projects", Reply::json(postReply));
    // Routes are set just for the steps that should fail; the remaining steps use the service's
    // own handling of records and thumbnails.
    if (uploadStatus != 200)
        m_service.server().route("POST", "/thumbnail/*", Reply::json("", uploadStatus));
    if (readStatus != 200)
        m_service.server().route("GET", "/projects/*", Reply::json("", readStatus));
    Client client(m_service.port());
    Qorm::ProjectData project;
    project.setName("Day 1");
    project.setUuid(QUuid::createUuid());
    if (picture)
        project.setImage(MetadataTest::picture());
    QCOMPARE(client.createProject(project), result);
    QCOMPARE(MetadataTest::targets(m_service.server().requests()), sent);
    QCOMPARE(project.databaseProjectID(), id);
    QCOMPARE(project.name(), QString("Day 1"));
    QCOMPARE(project.isDirty(Qorm::ProjectThumbnail), pictureMarked);
    // A failed upload is not reported here once the read-back succeeds: upload status 500 with
    // read status 200 expects didError() to be false. A failed read-back does set it, although the
    // result is true.
    QCOMPARE(client.didError(), !result || readStatus != 200);
    // The picture goes up as PNG under the new id.
    if (result && picture)
        QVERIFY(m_service.server().requests().at(1).body.startsWith("\x89PNG"));
}

// A changed thumbnail takes one of two routes. A picture is uploaded separately and its id is left
// out of the PUT; an id set without a picture goes in the PUT and nothing is uploaded.
void TestMetadataProjectRequests::updateProjectThumbnail_data()
{
    QTest::addColumn<bool>("picture");
    QTest::addColumn<bool>("otherChange");
    QTest::addColumn<int>("uploadStatus");
    QTest::addColumn<bool>("result");
    QTest::addColumn<QStringList>("sent");
    QTest::addColumn<QString>("thumbnailInPut"); // "-": not in the PUT; "*": the uploaded one's
    QTest::addColumn<bool>("markAfter");
    QTest::newRow("picture uploaded, its id left out of the PUT")
        << true << false << 200 << true << QStringList {"POST /thumbnail/project/3", "PUT /projects/3"} << "-" << false;
    QTest::newRow("null picture: nothing uploaded, the id goes with the PUT")
        << false << false << 200 << true << QStringList {"PUT /projects/3"} << "set.png" << false;
    // The new name still has to reach the service, so the PUT is sent without a thumbnail and the
    // call succeeds. The mark survives for another attempt.
    QTest::newRow("failed upload: the rest goes, mark kept")
        << true << true << 500 << true << QStringList {"POST /thumbnail/project/3", "PUT /projects/3"} << "-" << true;
    // With the picture as the sole change there is nothing left to send after the failed upload,
    // so there is no PUT and the result is false.
    QTest::newRow("failed upload alone fails")
        << true << false << 500 << false << QStringList {"POST /thumbnail/project/3"} << "-" << true;
}

void TestMetadataProjectRequests::updateProjectThumbnail()
{
    QFETCH(bool, picture);
    QFETCH(bool, otherChange);
    QFETCH(int, uploadStatus);
    QFETCH(bool, result);
    QFETCH(QStringList, sent);
    QFETCH(QString, thumbnailInPut);
    QFETCH(bool, markAfter);
    m_service.put("projects", 3, {{"name", "p"}});
    if (uploadStatus != 200)
        m_service.server().route("POST", "/thumbnail/*", Reply::json("", uploadStatus));
    Client client(m_service.port());
    Qorm::ProjectData project;
    project.setDatabaseProjectID(3);
    // Both branches mark the thumbnail as changed, but just the first supplies image data; the
    // client has to tell them apart by the picture, not by the mark.
    if (picture)
        project.setImage(MetadataTest::picture());
    else
        project.setThumbnailID("set.png");
    if (otherChange)
        project.setName("renamed");
    QCOMPARE(client.updateProject(project), result);
    QCOMPARE(MetadataTest::targets(m_service.server().requests()), sent);
    const QVariantMap put = MetadataTest::bodyOf(m_service.server().lastRequest()).toMap();
    // When the upload was the last request its body is no project record, so the field is checked
    // only after a PUT. The default "-" makes a missing field differ from one that was sent empty.
    if (sent.last().startsWith("PUT"))
        QCOMPARE(put.value("thumbnail", "-").toString(), thumbnailInPut);
    // After an upload the project must hold an id under which the service really has the image;
    // after a failed one it must hold no id at all.
    if (picture && uploadStatus == 200)
        QVERIFY(!m_service.thumbnail(project.thumbnailID()).isEmpty());
    if (uploadStatus != 200)
        QVERIFY(project.thumbnailID().isEmpty());
    QCOMPARE(project.isDirty(Qorm::ProjectThumbnail), markAfter);
}

// The folder is sent as "Day 1" and read back as "stored", so the name shows which version the
// caller ends up with. Replies of 0 and -1 are both refused as ids, although the POST itself
// returned 200.
void TestMetadataProjectRequests::createProjectFolder_data()
{
    QTest::addColumn<QByteArray>("postReply"); // empty: the stand-in's own id
    QTest::addColumn<int>("readStatus");
    QTest::addColumn<bool>("result");
    QTest::addColumn<int>("id"); // afterwards
    QTest::addColumn<QString>("name"); // afterwards
    QTest::newRow("stored and read back") << QByteArray() << 200 << true << 1 << "stored";
    QTest::newRow("failed read-back keeps the folder with its id") << QByteArray() << 404 << true << 1 << "Day 1";
    QTest::newRow("reply 0 is no id") << QByteArray("0") << 200 << false << -1 << "Day 1";
    QTest::newRow("negative id") << QByteArray("-1") << 200 << false << -1 << "Day 1";
}

void TestMetadataProjectRequests::createProjectFolder()
{
    QFETCH(QByteArray, postReply);
    QFETCH(int, readStatus);
    QFETCH(bool, result);
    QFETCH(int, id);
    QFETCH(QString, name);
    if (!postReply.isEmpty())
        m_service.server().route("POST", "/project_folders", Reply::json(postReply));
    // The reply is built when the GET arrives, because record 1 does not exist until the POST has
    // stored it. The id is added by hand, as no id key is set for this table, and the name is
    // changed to make the read-back visible.
    m_service.server().route("GET", "/project_folders/*", [&](const TestHttp::Request &) {
        QVariantMap stored = m_service.record("project_folders", 1);
        stored.insert("project_folder_id", 1);
        stored.insert("name", "stored");
        return readStatus == 200 ? Reply::json(JSON::VariantToJSON(stored)) : Reply::json("", readStatus);
    });
    Client client(m_service.port());
    Qorm::FolderData folder;
    folder.setProjectID(3);
    folder.setName("Day 1");
    QCOMPARE(client.createProjectFolder(folder), result);
    QCOMPARE(folder.databaseFolderID(), id);
    QCOMPARE(folder.name(), name);
    QCOMPARE(client.didError(), !result || readStatus != 200);
}

// With a picture, a clip entry takes four requests: POST, upload under the new id, PUT and GET.
// Creating a project has no such PUT. When the reply is 0 the sequence ends after the POST, even
// with a picture waiting.
void TestMetadataProjectRequests::createProjectClipEntry_data()
{
    QTest::addColumn<QByteArray>("postReply"); // empty: the stand-in's own id
    QTest::addColumn<bool>("picture");
    QTest::addColumn<int>("readStatus");
    QTest::addColumn<bool>("result");
    QTest::addColumn<int>("id"); // afterwards
    QTest::addColumn<QStringList>("sent");
    QTest::newRow("stored and read back")
        << QByteArray() << false << 200 << true << 1 << QStringList {"POST /project_clips", "GET /project_clips/1"};
    QTest::newRow("with a picture: uploaded once, then the update")
        << QByteArray() << true << 200 << true << 1
        << QStringList {"POST /project_clips", "POST /thumbnail/project_clip_entry/1", "PUT /project_clips/1",
               "GET /project_clips/1"};
    QTest::newRow("failed read-back keeps the entry with its id")
        << QByteArray() << false << 404 << true << 1 << QStringList {"POST /project_clips", "GET /project_clips/1"};
    QTest::newRow("reply 0 is no id") << QByteArray("0") << true << 200 << false << -1
                                      << QStringList {"POST /project_clips"};
}

void TestMetadataProjectRequests::createProjectClipEntry()
{
    QFETCH(QByteArray, postReply);
    QFETCH(bool, picture);
    QFETCH(int, readStatus);
    QFETCH(bool, result);
    QFETCH(int, id);
    QFETCH(QStringList, sent);
    m_service.setIdKey("project_clips", "project_clip_id");
    if (!postReply.isEmpty())
        m_service.server().route("POST", "/project_clips", Reply::json(postReply));
    if (readStatus != 200)
        m_service.server().route("GET", "/project_clips/*", Reply::json("", readStatus));
    Client client(m_service.port());
    Qorm::ProjectClipEntryData entry;
    entry.setClipID(4);
    entry.setName("take");
    entry.setUuid(QUuid::createUuid());
    if (picture)
        entry.setThumbnail(MetadataTest::picture());
    QCOMPARE(client.createProjectClipEntry(entry), result);
    QCOMPARE(MetadataTest::targets(m_service.server().requests()), sent);
    QCOMPARE(entry.databaseEntryID(), id);
    QCOMPARE(entry.name(), QString("take"));
    // A completed read-back must leave a valid entry with nothing marked as changed, otherwise the
    // next update would send the same data again. After a failed read-back just the id, the name
    // and the error state are checked.
    if (result && readStatus == 200) {
        QVERIFY(entry.isValid());
        QVERIFY(!entry.isDirty());
        if (picture)
            QVERIFY(!m_service.thumbnail(entry.thumbnailID()).isEmpty());
    }
    QCOMPARE(client.didError(), !result || readStatus != 200);
}

// The counterpart for clip entries of the row in updateProjectThumbnail_data() that sets an id
// without a picture.
void TestMetadataProjectRequests::updateProjectClipEntryThumbnail()
{
    m_service.setIdKey("project_clips", "project_clip_id");
    m_service.put("project_clips", 5, {{"clip_id", 4}});
    Client client(m_service.port());
    Qorm::ProjectClipEntryData entry;
    entry.setDatabaseEntryID(5);
    // Setting the id may count as a change, so the marks are cleared first. The thumbnail id set
    // next is then the sole change that the update has to send.
    entry.clearDirty();
    // A marked id without a picture: no null picture goes up, the PUT carries the id.
    entry.setThumbnailID("old.png");
    QVERIFY(client.updateProjectClipEntry(entry));
    const QStringList sent = MetadataTest::targets(m_service.server().requests());
    QCOMPARE(sent, QStringList({"PUT /project_clips/5"}));
    // Read from the service's record, so this proves that the PUT body carried the id and that it
    // was stored. The successful update must also clear the mark on the entry.
    QCOMPARE(m_service.record("project_clips", 5).value("thumbnail").toString(), QStringLiteral("old.png"));
    QVERIFY(!entry.isDirty());
}

// The test class is declared in a .cpp file, so its moc output has to be included at the end;
// without it the meta-object needed by Q_OBJECT would be undefined at link time.
QTEST_MAIN(TestMetadataProjectRequests)
#include "tst_metadataprojectrequests.moc"
