/*
 * Drives the metadata client against two local HTTP servers, one for the metadata service and one
 * for the files service, and checks both the requests that go out and the values, errors and log
 * lines that come back. Both servers start once and are shared by the whole run; the metadata one
 * is reset before every test function and data row. A test either puts records into the service
 * and lets it answer by itself, or sets a route that fixes the reply for a verb and path.
 * Functions ending in _data supply the rows for the test of the same name. Request counts matter
 * as much as results here, so several tests clear the request list after their own setup.
 */
#include "HostilePictures.h"
#include "HostileSvg.h"
#include "LocalServices.h"
#include "MessageCapture.h"
#include "OffGuiThread.h"
#include "OwnConnections.h"
#include "TestFilesService.h"
#include "TestMetadataService.h"

#include "records/aafimport/AafQormData.h"
#include "records/assets/TimelineThumbnailData.h"
#include "records/projects/SequenceData.h"
#include "records/projects/SequenceEntryData.h"
#include "services/messages/SystemMessage.h"
#include "services/metadata/JSONClient.h"
#include "util/json/JSON.h"
#include "util/settings/Settings.h"

#include <QBuffer>
#include <QImage>
#include <QPixmap>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QtTest>

#include <sys/stat.h>

#include <memory>

using TestHttp::Reply;

namespace {

using Client = TestMetadata::StandInClient;

// One flat colour comes through PNG unchanged, so a test can recognise the picture after an upload
// or a fetch by its 4 x 4 size and a single red pixel.
QImage picture()
{
    QImage image(4, 4, QImage::Format_RGB32);
    image.fill(Qt::red);
    return image;
}

// A body that is not a JSON object turns into an empty map, so a check for a key's value fails on
// it instead of crashing.
QVariantMap bodyOf(const TestHttp::Request &request)
{
    return JSON::JSONToVariant(request.body).toMap();
}

// Keeps the order in which the requests arrived. The list is empty when nothing matches, so
// callers check its size or read it with value(0), which gives a default request where at(0) would
// assert.
QList<TestHttp::Request> withMethod(const QList<TestHttp::Request> &requests, const QByteArray &method)
{
    QList<TestHttp::Request> matching;
    for (const TestHttp::Request &request : requests) {
        if (request.method == method)
            matching.append(request);
    }
    return matching;
}

} // namespace

// The test data tables store these two types in QVariant, so both must be known as metatypes
// before addColumn() and QFETCH name them below. The macro has to stand at global scope, outside
// the unnamed namespace.
Q_DECLARE_METATYPE(std::function<QVariant(Client &)>)
Q_DECLARE_METATYPE(TestHttp::Reply)

class TestMetadataRequests : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();

    void thumbnailUpload_data();
    void thumbnailUpload();
    void removeThumbnail_data();
    void removeThumbnail();
    void systemMessages();
    void systemMessageOfASecretIsMaskedInTheLog_data();
    void systemMessageOfASecretIsMaskedInTheLog();

    void logEntryRequests_data();
    void logEntryRequests();
    void logEntryListsAskForDataStream();
    void createLogEntryWithoutPicture_data();
    void createLogEntryWithoutPicture();
    void createLogEntryWithPicture_data();
    void createLogEntryWithPicture();
    void createLogEntryPostFails();
    void createLogEntryUploadFails();
    void updateLogEntry_data();
    void updateLogEntry();
    void updateLogEntryUploadFails();

    void sequenceReads();
    void timelineThumbnailIds_data();
    void timelineThumbnailIds();

    void resourceFetch_data();
    void resourceFetch();
    void thumbnailUploadThenFetch();
    void storedThumbnails_data();
    void storedThumbnails();
    void svgThumbnailsLoadNothing_data();
    void svgThumbnailsLoadNothing();
    void aafUpload_data();
    void aafUpload();
    void clipAafRead();
    void aafUploadThenFetch();
    void aafReading_data();
    void aafReading();

    void cleanupTestCase();

private:
    // Must stay declared before m_files, which takes its address on construction. Members are
    // destroyed in reverse order, so the files service also goes first and never outlives the
    // service it points to.
    TestMetadataService m_service;
    TestFilesService m_files {&m_service};
};

// Both servers must be running before the client code is pointed at them, because the files port
// is read from the started server. A failed QVERIFY here makes Qt Test skip the test functions.
void TestMetadataRequests::initTestCase()
{
    QVERIFY(m_service.start());
    QVERIFY(m_files.start());
    Metadata::JSONClient::setFilesHttpPortForTesting(m_files.port());
    TestMetadata::routeServicesToLocalHost();
}

// The port override is set on the class and not on a client object, so it would outlast this test
// object. Zero takes back what initTestCase() set.
void TestMetadataRequests::cleanupTestCase()
{
    Metadata::JSONClient::setFilesHttpPortForTesting(0);
}

// Qt Test calls this before each test function and again before each data row. The rows depend on
// it: createLogEntryWithoutPicture() expects its new entry to get id 1 in both rows, and many
// tests count requests from zero.
void TestMetadataRequests::init()
{
    m_service.reset();
}

// The type number selects the path segment, for example 3 gives "log_entry" and 5 gives "project".
// A reply yields an id when it is a bare JSON text or a map with a "thumbnail" text; the other
// bodies sent with status 200 end in "Invalid reply".
void TestMetadataRequests::thumbnailUpload_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<QByteArray>("reply");
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("id");
    QTest::addColumn<QString>("lastError");
    const QString invalid = QStringLiteral("Invalid reply");
    QTest::newRow("text reply") << 3 << QByteArray(R"("ab12.png")") << 200 << "/thumbnail/log_entry/7"
                                << "ab12.png" << QString();
    QTest::newRow("map reply") << 5 << QByteArray(R"({"thumbnail":"cd34.png"})") << 200 << "/thumbnail/project/7"
                               << "cd34.png" << QString();
    QTest::newRow("number is none") << 0 << QByteArray("12") << 200 << "/thumbnail/asset/7" << QString() << invalid;
    QTest::newRow("map without thumbnail")
        << 0 << QByteArray(R"({"id":"x"})") << 200 << "/thumbnail/asset/7" << QString() << invalid;
    QTest::newRow("an error object") << 0 << QByteArray(R"({"error":"disk full"})") << 200 << "/thumbnail/asset/7"
                                     << QString() << invalid;
    QTest::newRow("HTML") << 0 << QByteArray("<html><body>Service Unavailable</body></html>") << 200
                          << "/thumbnail/asset/7" << QString() << invalid;
    QTest::newRow("empty") << 0 << QByteArray() << 200 << "/thumbnail/asset/7" << QString() << invalid;
    // The body holds a well-formed id on purpose: with status 500 it must not be used, and the
    // error names the failed POST rather than an invalid reply.
    QTest::newRow("failed POST") << 9 << QByteArray(R"("ef.png")") << 500 << "/thumbnail/image/7" << QString()
                                 << QStringLiteral("POST '/thumbnail/image/7' failed.");
    // A type with no segment of its own is not refused. The upload still goes out, with two
    // slashes in a row in its path, and the id in the reply is returned as usual.
    QTest::newRow("unknown kind: empty segment") << 42 << QByteArray(R"("gh.png")") << 200 << "/thumbnail//7"
                                                 << "gh.png" << QString();
}

void TestMetadataRequests::thumbnailUpload()
{
    QFETCH(int, type);
    QFETCH(QByteArray, reply);
    QFETCH(int, status);
    QFETCH(QString, path);
    QFETCH(QString, id);
    QFETCH(QString, lastError);
    // One wildcard route serves the whole table, so the path the client really built is checked
    // afterwards and does not decide whether a reply comes.
    m_service.server().route("POST", "/thumbnail/*", Reply::json(reply, status));
    Client client(m_service.port());
    MessageCapture capture;
    QCOMPARE(client.setThumbnail(Metadata::ThumbnailType(type), 7, picture()), id);
    // startsWith() is true for an empty text, so in the rows that expect no error it is the
    // didError() half that does the checking. The actual error text is printed on failure.
    QVERIFY2(client.getError().startsWith(lastError) && client.didError() == !lastError.isEmpty(),
        qPrintable(client.getError()));
    const TestHttp::Request sent = m_service.server().lastRequest();
    QCOMPARE(sent.path, path);
    QCOMPARE(sent.header("Content-Type"), QByteArray("image/png"));
    // If the body were not a readable PNG, fromData() would give a null image, whose pixel colour
    // is invalid and so differs from red.
    QCOMPARE(QImage::fromData(sent.body, "PNG").pixelColor(0, 0), QColor(Qt::red));
    // The warning belongs to a reply that arrived but held no id. "number is none" has status 200
    // and an empty id, so it warns; "failed POST" has an empty id too, but status 500, so it does
    // not.
    QCOMPARE(capture.mentions("thumbnail id was empty!"), id.isEmpty() && status == 200);
}

// Ids of zero and below are refused before anything is sent, and the error names the kind of
// thumbnail. The requests column is what tells a local refusal from a refusal by the server.
void TestMetadataRequests::removeThumbnail_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<int>("id");
    QTest::addColumn<bool>("result");
    QTest::addColumn<int>("requests");
    QTest::addColumn<QString>("lastError");
    QTest::newRow("log entry 0") << 3 << 0 << false << 0 << "Attempted to delete non existing log_entry thumbnail";
    QTest::newRow("sequence -1") << 1 << -1 << false << 0 << "Attempted to delete non existing sequence thumbnail";
    QTest::newRow("stored") << 3 << 4 << true << 1 << QString();
}

void TestMetadataRequests::removeThumbnail()
{
    QFETCH(int, type);
    QFETCH(int, id);
    QFETCH(bool, result);
    QFETCH(int, requests);
    QFETCH(QString, lastError);
    m_service.server().route("DELETE", "/thumbnail/*", Reply::json("true"));
    Client client(m_service.port());
    QCOMPARE(client.removeThumbnail(Metadata::ThumbnailType(type), id), result);
    QCOMPARE(m_service.server().requestCount(), requests);
    // Just one row sends a request, type 3 with id 4, which is why the expected path can be
    // written out here.
    if (requests)
        QCOMPARE(m_service.server().lastRequest().path, QStringLiteral("/thumbnail/log_entry/4"));
    QCOMPARE(client.getError(), lastError);
}

// Covers the three ways to send: a message object, a key with a value, and a list of messages.
void TestMetadataRequests::systemMessages()
{
    // The reply depends on the key in the body, so a single list can hold messages that succeed
    // and one that fails.
    m_service.server().route("POST", "/send_message", [](const TestHttp::Request &request) {
        return bodyOf(request).value("key") == "bad" ? Reply::text(500) : Reply::json("true");
    });
    Client client(m_service.port());
    QVERIFY(client.sendSystemMessage(SystemMessage("k1", 5, "here")));
    QCOMPARE(bodyOf(m_service.server().lastRequest()), (QVariantMap {{"key", "k1"}, {"value", 5}, {"origin", "here"}}));
    QVERIFY(client.sendSystemMessage("k2", "v"));
    // Without an origin the key is left out of the body altogether. The comparison is on the whole
    // map, so an empty "origin" would fail it.
    QCOMPARE(bodyOf(m_service.server().lastRequest()), (QVariantMap {{"key", "k2"}, {"value", "v"}}));

    // Drops the two requests sent above, so that the count below covers the list alone.
    m_service.server().clearRequests();
    // Every message is sent; the list reports the one that failed.
    QVERIFY(!client.sendSystemMessage(QList<SystemMessage> {{"a", 1}, {"bad", 2}, {"c", 3}}));
    // The failing message stands in the middle: a count of 3 shows that "c" was still sent after
    // "bad" had failed.
    QCOMPARE(m_service.server().requestCount(), 3);
    QVERIFY(client.sendSystemMessage(QList<SystemMessage> {{"a", 1}, {"c", 3}}));
    // An empty list has nothing that can fail, so it counts as a success.
    QVERIFY(client.sendSystemMessage(QList<SystemMessage> {}));
}

// Two shapes of secret: a plain text value, and a value nested in a map. In both, the text to be
// hidden is the same, so the test can look for it in one way.
void TestMetadataRequests::systemMessageOfASecretIsMaskedInTheLog_data()
{
    QTest::addColumn<QString>("key");
    QTest::addColumn<QVariant>("value");
    QTest::newRow("db-password") << "db-password" << QVariant("hunter2");
    QTest::newRow("token record") << "api_token" << QVariant(QVariantMap {{"id", "hunter2"}});
}

void TestMetadataRequests::systemMessageOfASecretIsMaskedInTheLog()
{
    QFETCH(QString, key);
    QFETCH(QVariant, value);
    m_service.server().route("POST", "/send_message", Reply::json("true"));
    Client client(m_service.port());
    client.enabledLogging(true);
    // Debug output is switched on for all categories. If the client's debug lines were filtered
    // out, the search for a leaked value would have nothing to look through.
    QLoggingCategory::setFilterRules(QStringLiteral("*.debug=true"));
    // A failed check returns from the function early; the guard clears the filter rules in that
    // case too, so later tests do not inherit them.
    const auto restore = qScopeGuard([] { QLoggingCategory::setFilterRules(QString()); });
    MessageCapture capture;
    QVERIFY(client.sendSystemMessage(SystemMessage(key, value, "here")));
    // The server gets the value; no log line shows it.
    QCOMPARE(bodyOf(m_service.server().lastRequest()).value("value"), value);
    // This check and the next prove that the request was logged and its value masked. Only then
    // does the absence of the secret in the captured lines mean something.
    QVERIFY(capture.mentions(QStringLiteral("/send_message")));
    QVERIFY(capture.mentions(QStringLiteral("******")));
    for (const QString &line : capture.all())
        QVERIFY2(!line.contains(QLatin1String("hunter2")), qPrintable(line));
}

// (call) -> (verb, path with query) -> result, for the requests without reply handling of their own.
void TestMetadataRequests::logEntryRequests_data()
{
    using Call = std::function<QVariant(Client &)>;
    // Wrapping the calls in one function type lets methods with different arguments and results
    // share a table. The returned QVariant is there to give them a common type; logEntryRequests()
    // ignores it.
    QTest::addColumn<Call>("call");
    QTest::addColumn<QByteArray>("verb");
    QTest::addColumn<QString>("target"); // empty: nothing sent
    QTest::addColumn<QString>("label"); // the debug line while logging is on; empty: none
    const QUuid uuid("{12345678-90ab-cdef-1234-567890abcdef}");
    const auto user = QFlags<Qorm::LogEntrySource>(Qorm::LogEntrySourceUser);
    const auto qcIngest = Qorm::LogEntrySourceQC | Qorm::LogEntrySourceIngest;

    QTest::newRow("get by id") << Call([](Client &c) { return c.getLogEntry(6, false).databaseEntryID(); })
                               << QByteArray("GET") << "/log_entries/6?custom=false"
                               << "API:getLogEntry: 6";
    // The path carries the uuid without braces, while the log label keeps them.
    QTest::newRow("get by uuid") << Call([uuid](Client &c) { return c.getLogEntry(uuid, true).databaseEntryID(); })
                                 << QByteArray("GET") << "/log_entries/12345678-90ab-cdef-1234-567890abcdef?custom=true"
                                 << "API:getLogEntry: {12345678-90ab-cdef-1234-567890abcdef}";
    // The label is expected although no request is: the call is logged before the id is found to
    // be 0.
    QTest::newRow("capture 0 sends nothing") << Call([](Client &c) { return c.getLogEntriesForCapture(0, {}).size(); })
                                             << QByteArray() << QString() << "API:getLogEntriesForCapture: 0";
    // Several sources are joined by a comma in one "source" parameter. With no sources, as in the
    // next row, the parameter is left out instead of being sent empty.
    QTest::newRow("capture with qc and ingest")
        << Call([=](Client &c) { return c.getLogEntriesForCapture(4, qcIngest).size(); }) << QByteArray("GET")
        << "/log_entries?capture_id=4&source=qc,ingest"
        << "API:getLogEntriesForCapture: 4";
    QTest::newRow("clip without sources") << Call([](Client &c) { return c.getLogEntriesForClip(9, {}).size(); })
                                          << QByteArray("GET") << "/log_entries?clip_id=9"
                                          << "API:getLogEntriesForClip: 9";
    QTest::newRow("delete by id") << Call([](Client &c) { return c.deleteLogEntry(3); }) << QByteArray("DELETE")
                                  << "/log_entries/3"
                                  << "API::deleteLogEntry:";
    QTest::newRow("delete by uuid") << Call([uuid](Client &c) { return c.deleteLogEntry(uuid); })
                                    << QByteArray("DELETE") << "/log_entries/12345678-90ab-cdef-1234-567890abcdef"
                                    << "API::deleteLogEntry:";
    QTest::newRow("delete capture's entries") << Call([](Client &c) { return c.deleteLogEntriesForCapture(6, {}); })
                                              << QByteArray("DELETE") << "/captures/6/log_entries"
                                              << "API::deleteLogEntriesForCapture:";
    // Naming a source adds it as a query to the same path. The row above passes no sources and
    // therefore deletes from the bare path.
    QTest::newRow("delete capture's user entries")
        << Call([=](Client &c) { return c.deleteLogEntriesForCapture(uuid, user); }) << QByteArray("DELETE")
        << "/captures/12345678-90ab-cdef-1234-567890abcdef/log_entries?source=user"
        << "API::deleteLogEntriesForCapture:";
    // This call takes a record and not an id, so the row builds one that has nothing but its
    // database id set. The id must end up in the path, and the call writes no "API" label.
    QTest::newRow("sequence entry delete") << Call([](Client &c) {
        Qorm::SequenceEntryData stored;
        stored.setDatabaseEntryID(8);
        return c.deleteSequenceEntry(stored);
    }) << QByteArray("DELETE") << "/sequence_entries/8"
                                           << QString();
    QTest::newRow("sequence 0 sends nothing") << Call([](Client &c) { return c.getSequence(0).isDirty(); })
                                              << QByteArray() << QString() << "API::getSequence:";
}

void TestMetadataRequests::logEntryRequests()
{
    using Call = std::function<QVariant(Client &)>;
    QFETCH(Call, call);
    QFETCH(QByteArray, verb);
    QFETCH(QString, target);
    QFETCH(QString, label);
    // Any verb and path gets an empty list. That is enough for these rows, which look at what was
    // sent and not at what was read.
    m_service.server().route("*", "/*", Reply::json("[]"));
    Client client(m_service.port());
    client.enabledLogging(true);
    MessageCapture capture;
    call(client);
    QStringList labels;
    // Other code may write debug lines as well, so only those starting with "API" are compared.
    // Comparing whole lists also catches a label that is logged twice.
    for (const QString &line : capture.debugs()) {
        if (line.startsWith("API"))
            labels << line;
    }
    QCOMPARE(labels, label.isEmpty() ? QStringList() : QStringList {label});
    if (target.isEmpty()) {
        QCOMPARE(m_service.server().requestCount(), 0);
        // Skipping the request for id 0 is a normal outcome and must leave no error behind.
        QVERIFY(!client.didError());
        return;
    }
    QCOMPARE(m_service.server().requestCount(), 1);
    const TestHttp::Request sent = m_service.server().lastRequest();
    QCOMPARE(sent.method, verb);
    // The server keeps path and query apart; they are joined again only when there is a query, so
    // that a target without one has no trailing question mark.
    QCOMPARE(sent.query.isEmpty() ? sent.path : sent.path + "?" + sent.query, target);
}

// The client asks for the binary form by naming it in the Content-Type header of the request, and
// the entries must read correctly from whatever comes back.
void TestMetadataRequests::logEntryListsAskForDataStream()
{
    // The higher id is stored first. The list must still begin with id 1, so the result does not
    // depend on the order of insertion.
    m_service.put("log_entries", 2, {{"capture_id", 4}, {"name", "b"}});
    m_service.put("log_entries", 1, {{"capture_id", 4}, {"name", "a"}});
    Client client(m_service.port());
    const QList<Qorm::LogEntryData> entries = client.getLogEntriesForCapture(4, {});
    QCOMPARE(m_service.server().lastRequest().header("Content-Type"), QByteArray("application/x-qvariant"));
    QCOMPARE(entries.size(), 2);
    QCOMPARE(entries.at(0).name(), QStringLiteral("a"));
    // An entry filled from a reply counts as unchanged. If it were dirty, the next update would
    // send fields that nobody edited.
    QVERIFY(!entries.at(1).isDirty());
}

void TestMetadataRequests::createLogEntryWithoutPicture_data()
{
    QTest::addColumn<QString>("thumbnailID");
    QTest::addColumn<QString>("stored"); // the id the service keeps and reads back
    QTest::newRow("a stored picture's id") << "old.png"
                                           << "old.png";
    // An imported entry: no picture now, and none to be taken from the preview.
    QTest::newRow("placeholder: the service keeps none") << "_pending_" << QString();
}

// With only a thumbnail id and no image there is no upload, so creating the entry takes two
// requests: the POST, then a GET that reads the stored record back.
void TestMetadataRequests::createLogEntryWithoutPicture()
{
    QFETCH(QString, thumbnailID);
    QFETCH(QString, stored);
    Client client(m_service.port());
    Qorm::LogEntryData entry;
    entry.setName("first", true);
    entry.setThumbnailID(thumbnailID);
    QVERIFY(client.createLogEntry(entry));
    const QList<TestHttp::Request> sent = m_service.server().requests();
    QCOMPARE(sent.size(), 2);
    // The id goes out just as the entry holds it, "_pending_" included; it is the service that
    // decides not to keep that one.
    QCOMPARE(bodyOf(sent.at(0)).value("thumbnail").toString(), thumbnailID);
    QCOMPARE(sent.at(1).path + "?" + sent.at(1).query, QStringLiteral("/log_entries/1?custom=true"));
    QCOMPARE(entry.databaseEntryID(), 1);
    QCOMPARE(entry.name(), QStringLiteral("first"));
    // The read-back replaces the local id. In the "_pending_" row the entry therefore ends with an
    // empty id, the same as the service's record.
    QCOMPARE(entry.thumbnailID(), stored);
    QCOMPARE(m_service.record("log_entries", 1).value("thumbnail").toString(), stored);
    QVERIFY(!entry.isDirty());
}

void TestMetadataRequests::createLogEntryWithPicture_data()
{
    // What the read-back names as the entry's thumbnail: "*" the service's own record (the
    // uploaded picture filed under the entry), else a reply of that id.
    QTest::addColumn<QString>("readBack");
    // The upload is kept when the read-back names it, names "_pending_" or names nothing. It gives
    // way only when the read-back names a different picture.
    QTest::addColumn<bool>("keepsUpload"); // the entry ends with the uploaded id and picture
    QTest::newRow("the service files the upload") << "*" << true;
    QTest::newRow("read-back still names the placeholder") << "_pending_" << true;
    QTest::newRow("read-back names none yet") << "" << true;
    QTest::newRow("read-back names another picture") << "other.png" << false;
}

void TestMetadataRequests::createLogEntryWithPicture()
{
    QFETCH(QString, readBack);
    QFETCH(bool, keepsUpload);
    // Only the GET is overridden. The POST and the upload still reach the service's own handling,
    // so its record can be checked below even when the read-back says something else.
    if (readBack != "*")
        m_service.server().route("GET", "/log_entries/*",
            Reply::json(
                JSON::VariantToJSON(QVariantMap {{"log_entry_id", 1}, {"name", "pictured"}, {"thumbnail", readBack}})));
    // init() resets just the metadata service, so requests that earlier tests made to the files
    // server are dropped here for the zero count at the end.
    m_files.server().clearRequests();
    Client client(m_service.port());
    Qorm::LogEntryData entry;
    entry.setName("pictured", true);
    entry.setThumbnail(picture());
    // Setting an image marks the thumbnail field as changed. That mark stands for a picture still
    // to be uploaded, and it must be gone once createLogEntry() succeeds.
    QVERIFY(entry.isDirty(Qorm::LogEntryFieldThumbnail));
    QVERIFY(client.createLogEntry(entry));
    const QList<TestHttp::Request> sent = m_service.server().requests();
    // The order is fixed by the ids: the upload path needs the entry's id, which exists only after
    // the first POST. Hence the entry is created with "_pending_", then the picture is uploaded to
    // entry 1, then the record is read back.
    QCOMPARE(sent.size(), 3);
    QCOMPARE(bodyOf(sent.at(0)).value("thumbnail").toString(), QStringLiteral("_pending_"));
    QCOMPARE(sent.at(1).path, QStringLiteral("/thumbnail/log_entry/1"));
    QCOMPARE(sent.at(2).method, QByteArray("GET"));
    QCOMPARE(entry.databaseEntryID(), 1);

    // The service files the picture under the entry: the placeholder is never its id.
    const QString uploaded = m_service.record("log_entries", 1).value("thumbnail").toString();
    QVERIFY2(uploaded.endsWith(".png"), qPrintable(uploaded));
    QCOMPARE(QImage::fromData(m_service.thumbnail(uploaded), "PNG").pixelColor(0, 0), QColor(Qt::red));
    if (keepsUpload) {
        // The picture just uploaded stays with the entry: nothing to fetch, nothing to send.
        QCOMPARE(entry.thumbnailID(), uploaded);
        QCOMPARE(entry.thumbnail().pixelColor(0, 0), QColor(Qt::red));
    } else {
        // The service's answer wins here, and the local image is dropped with the old id. Keeping
        // it would show one picture under the id of another.
        QCOMPARE(entry.thumbnailID(), readBack);
        QVERIFY(entry.thumbnail().isNull());
    }
    QVERIFY(!entry.isDirty());
    // Reading entry.thumbnail() above must not have started a fetch in any row, not even in the
    // one where the image is null.
    QCOMPARE(m_files.server().requestCount(), 0);
}

// When the entry itself cannot be created there is no id to upload to, so the picture is not sent.
// The entry must not be left holding "_pending_" either.
void TestMetadataRequests::createLogEntryPostFails()
{
    m_service.server().route("POST", "/log_entries", Reply::text(500));
    Client client(m_service.port());
    Qorm::LogEntryData entry;
    entry.setThumbnail(picture());
    QVERIFY(!client.createLogEntry(entry));
    QVERIFY(entry.thumbnailID().isEmpty());
    QCOMPARE(m_service.server().requestCount(), 1);
}

// A failed upload does not make the creation fail, because the entry does exist on the service.
// The call returns true, and the picture stays in the local entry.
void TestMetadataRequests::createLogEntryUploadFails()
{
    m_service.server().route("POST", "/thumbnail/*", Reply::text(503));
    Client client(m_service.port());
    Qorm::LogEntryData entry;
    entry.setName("no picture stored", true);
    entry.setThumbnail(picture());
    QVERIFY(client.createLogEntry(entry));
    QCOMPARE(entry.databaseEntryID(), 1);
    // The picture is still to be uploaded: the mark stays for the next update.
    QVERIFY(entry.isDirty(Qorm::LogEntryFieldThumbnail));
    QVERIFY(!entry.thumbnail().isNull());
    // One POST for the entry and one for the picture: the failed upload is not repeated within the
    // call.
    QCOMPARE(withMethod(m_service.server().requests(), "POST").size(), 2);
}

// A new picture on its own is sent with its real id. If the in time changes as well, the PUT
// carries "_pending_" instead. Without a new picture the key is absent, even when the in time
// moves.
void TestMetadataRequests::updateLogEntry_data()
{
    QTest::addColumn<bool>("newPicture");
    QTest::addColumn<bool>("moveIn");
    QTest::addColumn<bool>("rate");
    QTest::addColumn<QVariant>("sentThumbnail"); // invalid: no "thumbnail" key
    QTest::newRow("rating only") << false << false << true << QVariant();
    QTest::newRow("picture only") << true << false << false << QVariant("stored");
    QTest::newRow("picture and in time") << true << true << false << QVariant("_pending_");
    QTest::newRow("in time only") << false << true << false << QVariant();
}

void TestMetadataRequests::updateLogEntry()
{
    QFETCH(bool, newPicture);
    QFETCH(bool, moveIn);
    QFETCH(bool, rate);
    QFETCH(QVariant, sentThumbnail);
    m_service.put("log_entries", 5, {{"name", "five"}, {"thumbnail", "old.png"}});
    Client client(m_service.port());
    Qorm::LogEntryData entry = client.getLogEntry(5, false);
    QCOMPARE(entry.databaseEntryID(), 5);
    if (newPicture)
        entry.setThumbnail(picture());
    // Marking the field is enough to have it treated as changed; its value need not differ.
    if (moveIn)
        entry.markDirty(Qorm::LogEntryFieldInTime);
    if (rate)
        entry.setRating(4);
    // Removes the GET made while loading the entry, so that the requests looked at below come from
    // the update alone.
    m_service.server().clearRequests();
    QVERIFY(client.updateLogEntry(entry));
    const QList<TestHttp::Request> puts = withMethod(m_service.server().requests(), "PUT");
    QCOMPARE(puts.size(), 1);
    QCOMPARE(puts.at(0).path, QStringLiteral("/log_entries/5"));
    const QVariantMap body = bodyOf(puts.at(0));
    // "stored" in the table means the id handed out by the upload. It is not known until the test
    // runs, so it is taken from the entry after the update.
    if (sentThumbnail.isValid()) {
        const QString expected = sentThumbnail.toString() == "stored" ? entry.thumbnailID() : sentThumbnail.toString();
        QCOMPARE(body.value("thumbnail").toString(), expected);
    } else {
        // The key must be missing, not empty: an empty value could be taken as a request to detach
        // the stored picture.
        QVERIFY(!body.contains("thumbnail"));
    }
    if (newPicture) {
        // The local record keeps the uploaded id, not "_pending_".
        QVERIFY(entry.thumbnailID().endsWith(".png"));
        QVERIFY(entry.thumbnailID() != "old.png");
        QCOMPARE(m_service.thumbnail(entry.thumbnailID()).isEmpty(), false);
    }
    // The service files an upload under its entry, and a placeholder changes nothing there.
    QCOMPARE(m_service.record("log_entries", 5).value("thumbnail").toString(),
        newPicture ? entry.thumbnailID() : QStringLiteral("old.png"));
    QVERIFY(!entry.isDirty());
}

// The two changes part ways here: the rating is sent and its mark cleared, while the picture fails
// to upload and stays marked. The update as a whole still succeeds.
void TestMetadataRequests::updateLogEntryUploadFails()
{
    m_service.put("log_entries", 5, {{"name", "five"}, {"thumbnail", "old.png"}});
    m_service.server().route("POST", "/thumbnail/*", Reply::text(503));
    Client client(m_service.port());
    Qorm::LogEntryData entry = client.getLogEntry(5, false);
    entry.setThumbnail(picture());
    entry.setRating(2);
    QVERIFY(client.updateLogEntry(entry));
    // The stored picture stays attached: no empty id goes out, and the mark waits for the next update.
    const QVariantMap body = bodyOf(withMethod(m_service.server().requests(), "PUT").value(0));
    QVERIFY(!body.contains("thumbnail"));
    QCOMPARE(m_service.record("log_entries", 5).value("thumbnail").toString(), QStringLiteral("old.png"));
    QCOMPARE(entry.thumbnailID(), QStringLiteral("old.png"));
    QVERIFY(entry.isDirty(Qorm::LogEntryFieldThumbnail));
    QVERIFY(!entry.isDirty(Qorm::LogEntryFieldRating));
}

void TestMetadataRequests::sequenceReads()
{
    m_service.put("sequence_entries", 3, {{"name", "entry"}});
    Client client(m_service.port());
    const Qorm::SequenceEntryData entry = client.getSequenceEntry(3);
    QCOMPARE(m_service.server().lastRequest().path, QStringLiteral("/sequence_entries/3"));
    // Two outcomes pass: the entry was read and is unchanged, or it could not be read and the
    // error says so.
    QVERIFY(!entry.isDirty() || client.getError() == "Invalid reply");
    m_service.server().clearRequests();
    // Id 0 is answered locally, with no request.
    client.getSequenceEntry(0);
    QCOMPARE(m_service.server().requestCount(), 0);
}

// The id is an unsigned number, but only values that fit a signed 32-bit integer are accepted.
// 2147483647 is the last one sent; 2147483648, one higher, is refused, as is 0.
void TestMetadataRequests::timelineThumbnailIds_data()
{
    QTest::addColumn<uint>("id");
    QTest::addColumn<bool>("sent");
    QTest::newRow("0") << 0u << false;
    QTest::newRow("1") << 1u << true;
    QTest::newRow("largest signed") << 2147483647u << true;
    QTest::newRow("beyond signed") << 2147483648u << false;
}

void TestMetadataRequests::timelineThumbnailIds()
{
    QFETCH(uint, id);
    QFETCH(bool, sent);
    m_service.server().route("*", "/timeline_thumbnails/*", Reply::json("{}"));
    Client client(m_service.port());
    client.getTimelineThumbnail(id);
    QCOMPARE(m_service.server().requestCount(), sent ? 1 : 0);
    QCOMPARE(client.deleteTimelineThumbnail(id), sent);
    // The count runs on from the read above: an accepted id gives one request for the read and a
    // second for the delete, a refused id still none.
    QCOMPARE(m_service.server().requestCount(), sent ? 2 : 0);
    if (sent)
        QCOMPARE(m_service.server().lastRequest().path, QStringLiteral("/timeline_thumbnails/%1").arg(id));
    else
        QCOMPARE(client.getError(), QStringLiteral("Attempted to delete timeline thumbnail with invalid id"));
}

// The folder in the expected path comes from the two characters before the extension: a name
// ending in "89ab.png" is looked up in "images-ab", and "a b%c-12.png" in "images-12".
void TestMetadataRequests::resourceFetch_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("filesKnown");
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("path"); // empty: nothing sent
    QTest::addColumn<QString>("warning");
    QTest::addColumn<QString>("lastError");
    const QString stored = "0f1e2d3c-aaaa-bbbb-cccc-0123456789ab.png";
    QTest::newRow("stored") << stored << true << QByteArray("bytes") << "/images/images-ab/" + stored << QString()
                            << QString();
    // An empty name means there is no thumbnail to fetch. It gives empty bytes without a request,
    // a warning or an error, unlike the refused names below.
    QTest::newRow("empty name") << QString() << true << QByteArray() << QString() << QString() << QString();
    QTest::newRow("no files server") << stored << false << QByteArray() << QString()
                                     << "no files http server could be found"
                                     << "no files service could be found";
    QTest::newRow("missing") << "missing-file-00.png" << true << QByteArray() << "/images/images-00/missing-file-00.png"
                             << "get resource:"
                             << "get resource failed";
    // The name is encoded when the path is built: the space becomes %20 and the percent sign
    // itself %25. Left alone, "%c-" would be read as a broken escape.
    QTest::newRow("space and percent encoded") << "a b%c-12.png" << true << QByteArray("odd")
                                               << "/images/images-12/a%20b%25c-12.png" << QString() << QString();
    // From here on the names could lead out of the image folder or cut the path short. They are
    // refused before a request is made, so the path column stays empty.
    QTest::newRow("slash refused") << "../../etc/passwd" << true << QByteArray() << QString()
                                   << "get resource: invalid resource name"
                                   << "invalid resource name";
    QTest::newRow("dot-dot refused") << ".." << true << QByteArray() << QString()
                                     << "get resource: invalid resource name"
                                     << "invalid resource name";
    QTest::newRow("backslash refused") << "a\\b-12.png" << true << QByteArray() << QString()
                                       << "get resource: invalid resource name"
                                       << "invalid resource name";
    // The name is put together from parts because a C string literal would end at the NUL, and the
    // "x" behind it would be lost.
    QTest::newRow("NUL refused") << QString("ab-12") + QChar(0) + "x" << true << QByteArray() << QString()
                                 << "get resource: invalid resource name"
                                 << "invalid resource name";
}

void TestMetadataRequests::resourceFetch()
{
    QFETCH(QString, name);
    QFETCH(bool, filesKnown);
    QFETCH(QByteArray, bytes);
    QFETCH(QString, path);
    QFETCH(QString, warning);
    QFETCH(QString, lastError);
    // Only rows that expect bytes store a file, so "missing" really does reach the server and
    // finds nothing.
    if (!bytes.isEmpty())
        m_files.putFile(ResourceLocation::ResourceTypeImages, name, bytes);
    m_files.server().clearRequests();
    // A null address makes the client believe that no files service is known. The name in that row
    // is valid, so the failure can only come from the missing host.
    TestMetadata::setFilesHost(filesKnown ? QHostAddress(QHostAddress::LocalHost) : QHostAddress());
    Client client(m_service.port());
    MessageCapture capture;
    QCOMPARE(client.getThumbnailData(name), bytes);
    // Later tests fetch from the files server too, so the address is put back for them.
    TestMetadata::setFilesHost(QHostAddress(QHostAddress::LocalHost));
    QCOMPARE(m_files.server().requestCount(), path.isEmpty() ? 0 : 1);
    if (!path.isEmpty())
        QCOMPARE(m_files.server().lastRequest().path, path);
    // Stored files are fetched straight from the files server; the metadata service must not be
    // asked.
    QCOMPARE(m_service.server().requestCount(), 0);
    // Only the fetch's own warnings count: the service monitor's broadcast listener may warn
    // about datagrams that other programs on this machine send.
    for (const QString &own : {QStringLiteral("get resource"), QStringLiteral("no files http server")})
        QCOMPARE(capture.count(QtWarningMsg, own), warning.startsWith(own) ? 1 : 0);
    QCOMPARE(client.getError().contains(lastError), true);
    QCOMPARE(client.didError(), !lastError.isEmpty());
}

// Joins the two services: the id returned by the upload to the metadata service must work as a
// file name on the files server, with no file put there by the test.
void TestMetadataRequests::thumbnailUploadThenFetch()
{
    Client client(m_service.port());
    const QString id = client.setThumbnail(Metadata::ThumbnailLogEntry, 3, picture());
    QVERIFY(!id.isEmpty());
    const QImage image = client.getThumbnailImage(id);
    QCOMPARE(image.size(), QSize(4, 4));
    QCOMPARE(image.pixelColor(1, 1), QColor(Qt::red));
    QCOMPARE(client.getThumbnailPixmap(id).size(), QSize(4, 4));
    // A file that does not exist gives a null image, which callers can test for.
    QVERIFY(client.getThumbnailImage("absent-name-00.png").isNull());
}

// Stored thumbnails are read header first and decoded at thumbnail size, or to fit the box a view
// shows them in, whatever their format.
void TestMetadataRequests::storedThumbnails_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QSize>("size"); // 0 x 0: no picture
    QTest::addColumn<QVariant>("capMiB"); // "client/max-reply-mb/image"; invalid: the default
    QTest::addColumn<QSize>("fitWithin"); // invalid: thumbnail size
    QTest::newRow("JPEG") << HostilePictures::encoded(QSize(4, 4), "JPG") << QSize(4, 4) << QVariant() << QSize();
    // The longer side is brought down to 1024 and the shape is kept: 3000 x 1500 becomes 1024 x
    // 512.
    QTest::newRow("large PNG") << HostilePictures::encoded(QSize(3000, 1500), "PNG") << QSize(1024, 512) << QVariant()
                               << QSize();
    // The tighter side of the box decides. 40 / 3000 is smaller than 22 / 1500, so the width fills
    // the 40 and the height becomes 20, not 22.
    QTest::newRow("large PNG, within a row's box")
        << HostilePictures::encoded(QSize(3000, 1500), "PNG") << QSize(40, 20) << QVariant() << QSize(40, 22);
    // A picture that already fits is not enlarged: it stays 4 x 4 in a box of 40 x 22.
    QTest::newRow("small PNG, within a larger box")
        << HostilePictures::encoded(QSize(4, 4), "PNG") << QSize(4, 4) << QVariant() << QSize(40, 22);
    // At four bytes a pixel the declared size would need about 2.1 GB, although the file itself is
    // tiny. It must give no picture.
    QTest::newRow("tiny file declaring 23000 x 23000")
        << HostilePictures::jpegDeclaring(QSize(23000, 23000)) << QSize(0, 0) << QVariant() << QSize();
    // 2 MiB of filler stand before a valid picture while the cap is 1 MiB, so the reply is stopped
    // for its length, whatever it contains.
    QTest::newRow("file beyond the image cap")
        << QByteArray(2 * 1024 * 1024, 'x') + HostilePictures::encoded(QSize(4, 4), "PNG") << QSize(0, 0) << QVariant(1)
        << QSize();
}

void TestMetadataRequests::storedThumbnails()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QSize, size);
    QFETCH(QVariant, capMiB);
    QFETCH(QSize, fitWithin);
    const Settings::Key cap("client/max-reply-mb/image");
    Settings::instance()->setValue(cap, capMiB, Settings::MemoryStore);
    // The settings object is shared by the whole process. Storing an invalid value brings the
    // default cap back, and the guard does so even when a check fails.
    const auto restore = qScopeGuard([&] { Settings::instance()->setValue(cap, QVariant(), Settings::MemoryStore); });
    // The name ends in .png in the JPEG rows too, so the format has to be found from the bytes and
    // not from the extension.
    const QString name = QStringLiteral("stored-picture-77.png");
    m_files.putFile(ResourceLocation::ResourceTypeImages, name, bytes);
    Client client(m_service.port());
    MessageCapture capture;
    QCOMPARE(client.getThumbnailImage(name, fitWithin).size(), size);
    // The pixmap call is made without a box and so always gives thumbnail size; it can be compared
    // only in rows that set no box.
    if (!fitWithin.isValid())
        QCOMPARE(client.getThumbnailPixmap(name).size(), size);
    if (capMiB.isValid())
        QVERIFY(capture.mentions("reply too large: more than 1048576 bytes"));
}

void TestMetadataRequests::svgThumbnailsLoadNothing_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("fifo"); // made before the thumbnail is fetched; empty: none
    // Static because the rows run after this function has returned. A local directory would be
    // deleted by then, and the path stored in the row would lead nowhere.
    static QTemporaryDir named;
    QVERIFY(named.isValid());
    const QString fifo = named.filePath("fifo");
    QTest::newRow("a PNG in a data: URL") << HostileSvg::blueUnder(
        HostileSvg::image(HostileSvg::dataUrl("image/png", HostileSvg::red(QSize(4, 3), "PNG"))))
                                          << QString();
    QTest::newRow("an SVG declaring 23000 x 23000 in a data: URL") << HostileSvg::embeddingHugeSvg() << QString();
    QTest::newRow("a FIFO by its path") << HostileSvg::blueUnder(HostileSvg::image(fifo.toUtf8())) << fifo;
}

// A stored thumbnail in SVG is read without the pictures it holds or names: its own blue shows,
// not the red they would draw over it, and a FIFO it names does not block the fetch.
void TestMetadataRequests::svgThumbnailsLoadNothing()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, fifo);
    // The FIFO is created just before the fetch. Opening one for reading normally blocks until
    // something opens it for writing, and nothing does so here, so a reader that followed the path
    // would hang.
    if (!fifo.isEmpty())
        QCOMPARE(mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    // Removes the FIFO after a failed check as well, so the path is free again.
    const auto removeFifo = qScopeGuard([&] {
        if (!fifo.isEmpty())
            QFile::remove(fifo);
    });
    const QString name = QStringLiteral("stored-picture-78.svg");
    m_files.putFile(ResourceLocation::ResourceTypeImages, name, bytes);
    Client client(m_service.port());
    MessageCapture capture;
    // As the program's workers read it: an SVG is refused on the GUI thread.
    const QImage image = OffGuiThread::run([&] { return client.getThumbnailImage(name); });
    QCOMPARE(image.size(), QSize(4, 3));
    // A point inside the 4 x 3 picture, where an embedded red image would show if it were drawn.
    QCOMPARE(image.pixelColor(2, 1), QColor(Qt::blue));
}

// Both uploads follow the same rule: a JSON text is the id, and null, HTML, an empty body or an
// error object is an invalid reply. The warning about an empty id goes with a reply that was
// received, so the row with status 500 expects none.
void TestMetadataRequests::aafUpload_data()
{
    QTest::addColumn<bool>("forClip");
    QTest::addColumn<QByteArray>("reply");
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("id");
    QTest::addColumn<bool>("warned");
    QTest::addColumn<QString>("lastError");
    const QString invalid = QStringLiteral("Invalid reply");
    QTest::newRow("clip, text id") << true << QByteArray(R"("aaf-1")") << 200 << "aaf-1" << false << QString();
    QTest::newRow("clip, null") << true << QByteArray("null") << 200 << QString() << true << invalid;
    QTest::newRow("clip, HTML") << true << QByteArray("<html><body>Bad Gateway</body></html>") << 200 << QString()
                                << true << invalid;
    QTest::newRow("clip, empty") << true << QByteArray() << 200 << QString() << true << invalid;
    QTest::newRow("clip, an error object")
        << true << QByteArray(R"({"error":"no such clip"})") << 200 << QString() << true << invalid;
    QTest::newRow("aaf, text id") << false << QByteArray(R"("aaf-2")") << 200 << "aaf-2" << false << QString();
    QTest::newRow("aaf, an error object")
        << false << QByteArray(R"({"error":"no such file"})") << 200 << QString() << true << invalid;
    QTest::newRow("aaf, failed") << false << QByteArray() << 500 << QString() << false
                                 << QStringLiteral("POST '/aaf/8' failed.");
}

void TestMetadataRequests::aafUpload()
{
    QFETCH(bool, forClip);
    QFETCH(QByteArray, reply);
    QFETCH(int, status);
    QFETCH(QString, id);
    QFETCH(bool, warned);
    QFETCH(QString, lastError);
    // The pattern covers both "/clips/8/aaf" and "/aaf/8", so the path check below is what tells
    // the two calls apart.
    m_service.server().route("POST", "/*", Reply::json(reply, status));
    Client client(m_service.port());
    MessageCapture capture;
    // The literal is split on purpose. Written as one, the letters "aaf" are hex digits and would
    // be read as part of the \x02 escape.
    const QByteArray aaf("\x01\x02"
                         "aaf");
    QCOMPARE(forClip ? client.setClipAafData(8, aaf) : client.setAafData(8, aaf), id);
    QVERIFY2(client.getError().startsWith(lastError) && client.didError() == !lastError.isEmpty(),
        qPrintable(client.getError()));
    const TestHttp::Request sent = m_service.server().lastRequest();
    QCOMPARE(sent.path, forClip ? QStringLiteral("/clips/8/aaf") : QStringLiteral("/aaf/8"));
    // The bytes go out raw, with no JSON or form wrapping around them.
    QCOMPARE(sent.body, aaf);
    QCOMPARE(sent.header("Content-Type"), QByteArray("application/octet-stream"));
    QCOMPARE(capture.mentions("aaf id was empty!"), warned);
}

void TestMetadataRequests::clipAafRead()
{
    m_service.server().route("GET", "/clips/4/aaf", Reply::text(200, "raw aaf", "application/octet-stream"));
    Client client(m_service.port());
    QCOMPARE(client.getClipAafData(4), QByteArray("raw aaf"));
    // Clip 0 gives empty bytes without asking the server, as the unchanged count of 1 on the next
    // line shows.
    QCOMPARE(client.getClipAafData(0), QByteArray());
    QCOMPARE(m_service.server().requestCount(), 1);
    m_files.putFile(ResourceLocation::ResourceTypeAAF, "stored-aaf-09.aaf", "aaf bytes");
    // The two reads use different servers: getClipAafData() asks the metadata service by clip id,
    // while getAafData() fetches from the files server by stored name, here in the folder
    // "aaf-09".
    QCOMPARE(client.getAafData("stored-aaf-09.aaf"), QByteArray("aaf bytes"));
    QCOMPARE(m_files.server().lastRequest().path, QStringLiteral("/aaf/aaf-09/stored-aaf-09.aaf"));
}

void TestMetadataRequests::aafUploadThenFetch()
{
    Client client(m_service.port());
    // The length is given because the data contains a NUL, where a plain C string would stop: 9
    // characters before it, the NUL, and 6 after it make 16.
    const QByteArray forClip("clip aaf \0 bytes", 16);
    const QByteArray forSequence("sequence aaf");
    const QString clipName = client.setClipAafData(8, forClip);
    const QString sequenceName = client.setAafData(3, forSequence);
    QVERIFY(!clipName.isEmpty());
    // Two uploads must not share a name, or the second would replace the first. The reads below
    // show that both contents are still there.
    QVERIFY(clipName != sequenceName);
    // The clip's data can be had in two ways, by clip id and by the name returned from the upload,
    // and both must give the same bytes.
    QCOMPARE(client.getClipAafData(8), forClip);
    QCOMPARE(client.getAafData(clipName), forClip);
    QCOMPARE(client.getAafData(sequenceName), forSequence);
    QCOMPARE(m_files.server().lastRequest().path,
        "/" + ResourceLocation::pathForFilename(ResourceLocation::ResourceTypeAAF, sequenceName));
    QVERIFY(!client.didError());
    // A clip that never had an upload reads as empty bytes.
    QCOMPARE(client.getClipAafData(9), QByteArray());
}

void TestMetadataRequests::aafReading_data()
{
    QTest::addColumn<Reply>("reply");
    QTest::addColumn<bool>("read");
    QTest::addColumn<int>("clips");
    // The second clip is an empty object and is still counted, which makes two.
    QTest::newRow("reading") << Reply::json(R"({"editrate":"25/1","clips":[{"sourcemobid":"s"},{}]})") << true << 2;
    // A reply that is no reading (a text, null, a sign-in page) is a failed read, not an empty reading.
    QTest::newRow("a text is no reading") << TestMetadata::oddReply(TestMetadata::OddReply::Text) << false << 0;
    QTest::newRow("null is no reading") << TestMetadata::oddReply(TestMetadata::OddReply::JsonNull) << false << 0;
    QTest::newRow("a sign-in page is no reading")
        << Reply::text(200, "<html><title>Sign in</title></html>", "text/html") << false << 0;
    QTest::newRow("server error") << Reply::text(500, "no") << false << 0;
    // No reply at all must end like a bad reply: a null result, a warning and an error.
    QTest::newRow("dropped connection") << Reply::closeBeforeReply() << false << 0;
}

void TestMetadataRequests::aafReading()
{
    QFETCH(Reply, reply);
    QFETCH(bool, read);
    QFETCH(int, clips);
    m_service.server().route("GET", "/aaf/", reply);
    Client client(m_service.port(), "ada", TestHttp::ownConnectionsPassword());
    // A length of 9 takes in the four leading bytes, the space, the three letters and the
    // literal's closing NUL, so the body check also covers a zero byte.
    const QByteArray aaf("\x06\x0e\x2b\x34 aaf", 9);
    MessageCapture capture;
    // The caller owns the returned object, so both results go straight into smart pointers. A
    // failed read returns null, which bool(first) turns into the value compared below.
    std::unique_ptr<AafImport::AafQormData> first(client.readAafData(aaf));
    std::unique_ptr<AafImport::AafQormData> second(client.readAafData(aaf));
    QCOMPARE(bool(first), read);
    // Two calls were made, and a failed one warns once, hence 2.
    QCOMPARE(capture.count(QtWarningMsg, "Failed to read aaf data"), read ? 0 : 2);
    QCOMPARE(client.didError(), !read);
    const TestHttp::Request sent = m_service.server().lastRequest();
    QCOMPARE(sent.method, QByteArray("GET"));
    QCOMPARE(sent.path, QStringLiteral("/aaf/"));
    // The data to be read travels as the body of a GET, so it has to survive a verb that usually
    // has none.
    QCOMPARE(sent.body, aaf);
    if (!read)
        return;
    // A new reading on every call, each the caller's own.
    QVERIFY(first.get() != second.get());
    QCOMPARE(first->getClips().size(), clips);
    // The objects are separate but were read from the same reply, so their JSON must match.
    QCOMPARE(second->toJSON(), first->toJSON());
}

// Pixmaps need a GUI application object, which this macro creates before running the tests. The
// include after it is needed because the Q_OBJECT class is defined in a .cpp file.
QTEST_MAIN(TestMetadataRequests)
#include "tst_metadatarequests.moc"
