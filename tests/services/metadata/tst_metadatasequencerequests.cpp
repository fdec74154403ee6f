/*
 * Checks the metadata client's sequence and sequence entry calls against a local HTTP test
 * service: request targets, bodies and content types, how replies are turned into records, and
 * which fields stay marked as changed afterwards. Tables supply calls, canned replies and expected
 * outcomes; the slots set up routes or records, run a fresh client and then read the service's
 * request log and the record that was passed in. One service object serves all slots and is reset
 * and configured again before each row. Creates and thumbnail updates are the involved cases,
 * since one client call can cause several requests whose order matters.
 */
#include "MessageCapture.h"
#include "MetadataTestClient.h"
#include "TestMetadataService.h"

#include "records/base/OwnerData.h"
#include "records/projects/ProjectEntryData.h"
#include "records/projects/SequenceData.h"
#include "records/projects/SequenceEntryData.h"

#include <QtTest>

using MetadataTest::Client;
using TestHttp::Reply;

// Callables and canned replies both serve as table columns, so QTest needs each as a meta type.
// The declarations have to stay in the global namespace.
Q_DECLARE_METATYPE(std::function<QVariant(Client &)>)
Q_DECLARE_METATYPE(TestHttp::Reply)

namespace {

using Call = std::function<QVariant(Client &)>;

// Calls that address a sequence by uuid take this value, and the text form below, without braces,
// is what has to appear in the path.
const QUuid someUuid("{12345678-90ab-cdef-1234-567890abcdef}");
const QString someUuidText = QStringLiteral("12345678-90ab-cdef-1234-567890abcdef");

// A sequence with nothing but its id, enough for calls that only need the id for the path.
Qorm::SequenceData sequenceWithId(int id)
{
    Qorm::SequenceData sequence;
    sequence.setSequenceID(id);
    return sequence;
}

// A sequence as the service stores it: an id and a listed asset with one entry.
QVariantMap storedSequence(int id, const QString &name)
{
    // The entry's id 30 is what sequenceEntries looks for after reading the sequence back.
    const QVariantMap entry {{"sequence_entry_id", 30}, {"clip_id", 4},
        {"sequence_entry_uuid", QUuid::createUuid().toString(QUuid::WithoutBraces)}};
    // The asset is more than decoration: without it the client does not treat the sequence as
    // valid, which sequenceEntries_data uses by removing this key.
    return {{"sequence_id", id}, {"name", name},
        {"asset", QVariantMap {{"asset_id", 50}, {"uuid", QUuid::createUuid().toString(QUuid::WithoutBraces)}}},
        {"entries", QVariantList {entry}}};
}

// An entry without a database id. Its name follows from the clip id, so newEntry(4) is "clip 4",
// and tests recognise what was sent by that name.
Qorm::SequenceEntryData newEntry(int clipId)
{
    Qorm::SequenceEntryData entry;
    entry.setClipID(clipId);
    entry.setName(QStringLiteral("clip %1").arg(clipId));
    entry.setUuid(QUuid::createUuid());
    return entry;
}

// Collects the ids in list order, so a test can compare length, order and values at once.
QList<int> entryIds(const QList<Qorm::SequenceEntryData> &entries)
{
    QList<int> ids;
    for (const Qorm::SequenceEntryData &entry : entries)
        ids.append(entry.databaseEntryID());
    return ids;
}

} // namespace

// Sequences and their entries against the stand-in.
class TestMetadataSequenceRequests : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();

    void requestTargets_data();
    void requestTargets();
    void labels_data();
    void labels();
    void sequenceReplies_data();
    void sequenceReplies();
    void createSequence_data();
    void createSequence();
    void versionSendsChangedFields();
    void owner_data();
    void owner();
    void sequenceEntries_data();
    void sequenceEntries();
    void updateSequenceThumbnail_data();
    void updateSequenceThumbnail();
    void updateSequenceEntryThumbnail_data();
    void updateSequenceEntryThumbnail();
    void createSequenceEntry_data();
    void createSequenceEntry();
    void createSequenceEntryWithPicture();
    void createSequenceEntries_data();
    void createSequenceEntries();

private:
    void configure();

    TestMetadataService m_service;
};

// Sets the id key of both collections and makes a POST to sequences answer with the stored record;
// a POST of an entry answers with an id. It is separate from init because
// createSequenceEntryWithPicture resets the service in the middle of a test and needs the same
// setup again.
void TestMetadataSequenceRequests::configure()
{
    m_service.setIdKey("sequences", "sequence_id");
    m_service.setIdKey("sequence_entries", "sequence_entry_id");
    m_service.setPostAnswersRecord("sequences");
}

void TestMetadataSequenceRequests::initTestCase()
{
    QVERIFY(m_service.start());
    TestMetadata::routeServicesToLocalHost();
}

// Reset first, then configure: each row starts with no requests and with ids counting from 1,
// which the create tests expect.
void TestMetadataSequenceRequests::init()
{
    m_service.reset();
    configure();
}

// An empty body column is a real expectation, namely that nothing was sent as body; only "-" turns
// the comparison off. An empty content type, on the other hand, means that the header is not
// compared.
void TestMetadataSequenceRequests::requestTargets_data()
{
    QTest::addColumn<Call>("call");
    QTest::addColumn<QStringList>("sent"); // empty: nothing sent
    QTest::addColumn<QByteArray>("body"); // of the last request; "-": not looked at
    QTest::addColumn<QByteArray>("contentType"); // of the last request; null: not looked at

    const QByteArray json("application/json");
    // The user name travels as a JSON string in the body, quotes included, and not in the query.
    QTest::newRow("acquire") << Call([](Client &c) { return c.acquireSequence(sequenceWithId(5), "ada lo"); })
                             << QStringList {"PUT /sequences/5?acquire=true"} << QByteArray(R"("ada lo")") << json;
    // Without a name the sequence is still acquired and just the body is empty. Releasing all
    // sequences without a name, further down, sends no request at all.
    QTest::newRow("acquire without name sends an empty body")
        << Call([](Client &c) { return c.acquireSequence(sequenceWithId(5), QString()); })
        << QStringList {"PUT /sequences/5?acquire=true"} << QByteArray() << QByteArray();
    QTest::newRow("release") << Call([](Client &c) { return c.releaseSequence(sequenceWithId(5)); })
                             << QStringList {"PUT /sequences/5?release=true"} << QByteArray() << QByteArray();
    // Since the name is in the body, the & needs no URL escaping and has to arrive unchanged.
    QTest::newRow("release all") << Call([](Client &c) { return c.releaseAllUserSequences("a&b"); })
                                 << QStringList {"PUT /sequences?release_all=true"} << QByteArray(R"("a&b")") << json;
    QTest::newRow("release all without name sends nothing")
        << Call([](Client &c) { return c.releaseAllUserSequences(QString()); }) << QStringList() << QByteArray()
        << QByteArray();
    QTest::newRow("aaf") << Call([](Client &c) { return c.createSequenceAAF(5); })
                         << QStringList {"POST /sequences/5/aaf"} << QByteArray(R"({"multicam":false})") << json;
    QTest::newRow("multicam aaf") << Call([](Client &c) { return c.createMulticamSequenceAAF(5); })
                                  << QStringList {"POST /sequences/5/aaf"} << QByteArray(R"({"multicam":true})")
                                  << json;
    // A value passed by the caller replaces the multicam object completely; the list arrives as a
    // bare JSON array.
    QTest::newRow("aaf with a value") << Call([](Client &c) {
        return c.createSequenceAAF(6, QVariantList {1, "x"});
    }) << QStringList {"POST /sequences/6/aaf"}
                                      << QByteArray(R"([1,"x"])") << json;
    QTest::newRow("clone") << Call([](Client &c) { return c.cloneSequence(7).sequenceID(); })
                           << QStringList {"POST /sequences?source=7"} << QByteArray() << QByteArray();

    // Builds a call for one pair of flags. The flags are captured by value because the call runs
    // later, from the table, when this lambda's parameters no longer exist.
    const auto version = [](bool markers, bool approved) {
        return Call([=](Client &c) { return c.versionSequence(7, sequenceWithId(7), markers, approved).sequenceID(); });
    };
    QTest::newRow("version") << version(false, false) << QStringList {"POST /sequences/7/version"} << QByteArray("-")
                             << QByteArray();
    // The approved flag narrows the markers to include, so without markers it has no effect on the
    // target.
    QTest::newRow("version: approved alone adds nothing")
        << version(false, true) << QStringList {"POST /sequences/7/version"} << QByteArray("-") << QByteArray();
    QTest::newRow("version with markers")
        << version(true, false) << QStringList {"POST /sequences/7/version?include_markers=true"} << QByteArray("-")
        << QByteArray();
    // Here approval is expressed as a source filter, source=review_approve, next to
    // include_markers.
    QTest::newRow("version with approved markers")
        << version(true, true) << QStringList {"POST /sequences/7/version?include_markers=true&source=review_approve"}
        << QByteArray("-") << QByteArray();
    // One loop variable serves two rows: it is the approved flag in the first and the comments
    // flag in the second. Both methods write their flag out even when it is false, unlike
    // versionSequence, which adds nothing for a false flag. addRow puts the value into the row
    // name, giving "approved 1" and "approved 0", so the names stay distinct.
    for (const bool approved : {true, false}) {
        QTest::addRow("version, approved %d", approved)
            << Call([=](Client &c) {
                   return c
                       .versionSequenceWithMarkersButNotCommentsAndOptionallyApprovedMarkers(
                           7, sequenceWithId(7), approved)
                       .sequenceID();
               })
            << QStringList {QString("POST /sequences/7/version?include_markers=true&approved=%1")
                                .arg(approved ? "true" : "false")}
            << QByteArray("-") << QByteArray();
        QTest::addRow("version, comments %d", approved)
            << Call([=](Client &c) {
                   return c.versionSequenceWithMarkersAndOptionallyComments(7, sequenceWithId(7), approved)
                       .sequenceID();
               })
            << QStringList {QString("POST /sequences/7/version?include_markers=true&include_marker_comments=%1")
                                .arg(approved ? "true" : "false")}
            << QByteArray("-") << QByteArray();
    }
    // The path is used as given, together with the query it already contains.
    QTest::newRow("version from a path") << Call([](Client &c) {
        return c.versionSequenceFromUrl("/sequences/7/version?x=1", {}).sequenceID();
    }) << QStringList {"POST /sequences/7/version?x=1"}
                                         << QByteArray("-") << QByteArray();

    QTest::newRow("owner") << Call([](Client &c) { return c.getSequenceOwner(5).ownerID(); })
                           << QStringList {"GET /sequences/5/owner"} << QByteArray() << QByteArray();
    // Ids that cannot name a sequence, 0 here and -1 for the entries below, end the call before
    // any request and without setting an error.
    QTest::newRow("owner of 0 sends nothing") << Call([](Client &c) { return c.getSequenceOwner(0).ownerID(); })
                                              << QStringList() << QByteArray() << QByteArray();
    // Entries are taken from the sequence record itself, so the whole sequence is requested.
    QTest::newRow("entries") << Call([](Client &c) { return c.getSequenceEntries(5).size(); })
                             << QStringList {"GET /sequences/5"} << QByteArray() << QByteArray();
    QTest::newRow("entries of -1 send nothing") << Call([](Client &c) { return c.getSequenceEntries(-1).size(); })
                                                << QStringList() << QByteArray() << QByteArray();
    QTest::newRow("project entries") << Call([](Client &c) { return c.getSequenceProjectEntries(5).size(); })
                                     << QStringList {"GET /sequences/5/project_entries"} << QByteArray()
                                     << QByteArray();
    QTest::newRow("project entries of 0 send nothing")
        << Call([](Client &c) { return c.getSequenceProjectEntries(0).size(); }) << QStringList() << QByteArray()
        << QByteArray();

    const QByteArray octets("application/octet-stream");
    // Control bytes in the body show that the data is passed on raw and not as JSON. The space
    // after \x02 is needed: a hex escape takes every hex digit that follows, so "\x02aaf" would be
    // read as one escape.
    QTest::newRow("aaf bytes") << Call([](Client &c) { return c.updateSequenceAaf(5, "\x01\x02 aaf"); })
                               << QStringList {"PUT /sequences/5/aaf"} << QByteArray("\x01\x02 aaf") << octets;
    QTest::newRow("edit data") << Call([](Client &c) { return c.updateSequenceVrokEditData(someUuid, "edit"); })
                               << QStringList {"PUT /sequences/" + someUuidText + "/vrok_edit"} << QByteArray("edit")
                               << octets;
    QTest::newRow("xml") << Call([](Client &c) { return c.updateSequenceXmlData(someUuid, "<x/>"); })
                         << QStringList {"PUT /sequences/" + someUuidText + "/xml"} << QByteArray("<x/>") << octets;
    // This row and the next cover the two overloads, one taking the id and one taking the record;
    // both end in the same kind of target.
    QTest::newRow("delete") << Call([](Client &c) { return c.deleteSequence(6); })
                            << QStringList {"DELETE /sequences/6"} << QByteArray() << QByteArray();
    QTest::newRow("delete record") << Call([](Client &c) { return c.deleteSequence(sequenceWithId(2)); })
                                   << QStringList {"DELETE /sequences/2"} << QByteArray() << QByteArray();
    // Unlike createSequenceEntry, this variant stops after the POST and does not read the entry
    // back.
    QTest::newRow("entry id only") << Call([](Client &c) {
        Qorm::SequenceEntryData entry = newEntry(4);
        return c.createSequenceEntry_IDOnly(entry);
    }) << QStringList {"POST /sequence_entries"}
                                   << QByteArray("-") << QByteArray();
    // The database id has to be set by hand, as newEntry leaves it out and the PUT path is built
    // from it.
    QTest::newRow("entry update") << Call([](Client &c) {
        Qorm::SequenceEntryData entry = newEntry(4);
        entry.setDatabaseEntryID(9);
        return c.updateSequenceEntry(entry);
    }) << QStringList {"PUT /sequence_entries/9"}
                                  << QByteArray("-") << QByteArray();
}

// Compares the full request log, but the body and content type of the last request only.
void TestMetadataSequenceRequests::requestTargets()
{
    QFETCH(Call, call);
    QFETCH(QStringList, sent);
    QFETCH(QByteArray, body);
    QFETCH(QByteArray, contentType);
    // Answers everything with status 200 and an empty array, so that calls get past the transport.
    // An array is no sequence, so the calls that parse one still report an error, which is why
    // errors are checked only for rows that send nothing.
    m_service.server().route("*", "/*", Reply::json("[]"));
    Client client(m_service.port());
    call(client);
    QCOMPARE(MetadataTest::targets(m_service.server().requests()), sent);
    // These rows have no last request to inspect, so the function has to return here.
    if (sent.isEmpty()) {
        QVERIFY(!client.didError());
        return;
    }
    const TestHttp::Request last = m_service.server().lastRequest();
    if (body != "-")
        QCOMPARE(last.body, body);
    if (!contentType.isEmpty())
        QCOMPARE(last.header("Content-Type"), contentType);
}

// Labels are matched as prefixes, so a row states only as much of the message as it wants to fix.
// What the calls return plays no part.
void TestMetadataSequenceRequests::labels_data()
{
    QTest::addColumn<Call>("call");
    QTest::addColumn<QString>("label");
    QTest::newRow("acquire") << Call([](Client &c) { return c.acquireSequence(sequenceWithId(5), "ada"); })
                             << "API::acquireSequence:";
    QTest::newRow("release") << Call([](Client &c) { return c.releaseSequence(sequenceWithId(5)); })
                             << "API::releaseSequence:";
    // The empty name stops the request but not the message, so the label has to be written before
    // the name is checked. It ends with a blank, since no name follows.
    QTest::newRow("release all, before the name check")
        << Call([](Client &c) { return c.releaseAllUserSequences(QString()); }) << "API::releaseAllUserSequences: ";
    QTest::newRow("release all with its name")
        << Call([](Client &c) { return c.releaseAllUserSequences("ada"); }) << "API::releaseAllUserSequences: ada";
    QTest::newRow("aaf") << Call([](Client &c) { return c.createSequenceAAF(5); }) << "API::createSequenceAAF: 5";
    QTest::newRow("multicam aaf") << Call([](Client &c) { return c.createMulticamSequenceAAF(5); })
                                  << "API::createMulticamSequenceAAF: 5";
    QTest::newRow("create") << Call([](Client &c) {
        Qorm::SequenceData sequence;
        return c.createSequence(sequence, 0);
    }) << "API::createSequence:";
    QTest::newRow("clone") << Call([](Client &c) { return c.cloneSequence(7).sequenceID(); }) << "API::cloneSequence:";
    QTest::newRow("version") << Call([](Client &c) { return c.versionSequence(7, {}, true, true).sequenceID(); })
                             << "API::versionSequence:";
    // The longer version methods log under the label of versionSequence, not under their own
    // names.
    QTest::newRow("version with approved markers") << Call([](Client &c) {
        return c.versionSequenceWithMarkersButNotCommentsAndOptionallyApprovedMarkers(7, {}, true).sequenceID();
    }) << "API::versionSequence:";
    QTest::newRow("version with comments")
        << Call([](Client &c) { return c.versionSequenceWithMarkersAndOptionallyComments(7, {}, true).sequenceID(); })
        << "API::versionSequence:";
    QTest::newRow("owner") << Call([](Client &c) { return c.getSequenceOwner(5).ownerID(); })
                           << "API::getSequenceOwner:";
    // Id 0 sends no request, yet the label is expected all the same.
    QTest::newRow("entries, before the id check")
        << Call([](Client &c) { return c.getSequenceEntries(0).size(); }) << "API::getSequenceEntries:";
    QTest::newRow("project entries with the id")
        << Call([](Client &c) { return c.getSequenceProjectEntries(5).size(); }) << "API::getSequenceProjectEntries: 5";
    QTest::newRow("update") << Call([](Client &c) {
        Qorm::SequenceData sequence = sequenceWithId(5);
        return c.updateSequence(sequence);
    }) << "API::updateSequence:";
    QTest::newRow("delete") << Call([](Client &c) { return c.deleteSequence(5); }) << "API::deleteSequence:";
    // An empty list is enough to show that the message prints the list, starting with its bracket.
    QTest::newRow("entries created") << Call([](Client &c) {
        QList<Qorm::SequenceEntryData> entries;
        return c.createSequenceEntries(entries);
    }) << "API::createSequenceEntries: [";
    QTest::newRow("entry created") << Call([](Client &c) {
        Qorm::SequenceEntryData entry = newEntry(4);
        return c.createSequenceEntry(entry);
    }) << "API::createSequenceEntry:";
    QTest::newRow("entry updated") << Call([](Client &c) {
        Qorm::SequenceEntryData entry = newEntry(4);
        entry.setDatabaseEntryID(3);
        return c.updateSequenceEntry(entry);
    }) << "API::updateSequenceEntry:";
}

// Runs the call once with logging on and once with it off, with a new client and a new capture
// each time. No routes are set, so calls may fail; the message has to appear regardless.
void TestMetadataSequenceRequests::labels()
{
    QFETCH(Call, call);
    QFETCH(QString, label);
    for (const bool logging : {true, false}) {
        Client client(m_service.port());
        client.enabledLogging(logging);
        MessageCapture capture;
        call(client);
        const QStringList debugs = capture.texts(QtDebugMsg);
        const bool written = std::any_of(
            debugs.cbegin(), debugs.cend(), [&label](const QString &text) { return text.startsWith(label); });
        QVERIFY2(written == logging, qPrintable(debugs.join('\n')));
        // Stricter than the check above: with logging off no API message of any kind may be
        // written, not just the one named in the row.
        if (!logging)
            QVERIFY2(debugs.filter("API::").isEmpty(), qPrintable(debugs.join('\n')));
    }
}

// The good reply and the ways a reply can be unusable. The error column holds the exact text, or
// "*" where only the presence of an error matters.
void TestMetadataSequenceRequests::sequenceReplies_data()
{
    QTest::addColumn<Reply>("reply");
    QTest::addColumn<int>("id"); // of the sequence answered; -1: an empty one
    QTest::addColumn<QString>("error"); // empty: none; "*": the verb's own
    QTest::newRow("stored sequence") << Reply::json(JSON::VariantToJSON(storedSequence(8, "cut"))) << 8 << QString();
    QTest::newRow("object without id") << Reply::json(R"({"name":"cut"})") << -1
                                       << QString("Failed to get parse object");
    // An id of 0 is treated like a missing id, so the answer is an empty sequence with id -1.
    QTest::newRow("id 0") << Reply::json(R"({"sequence_id":0})") << -1 << QString("Failed to get parse object");
    // A list is refused even though the object inside it would be a good sequence.
    QTest::newRow("a list") << Reply::json(R"([{"sequence_id":8}])") << -1 << QString("Failed to get parse object");
    QTest::newRow("no JSON") << Reply::json("<html>") << -1 << QString("Failed to get parse object");
    QTest::newRow("failed POST") << Reply::json("{}", 500) << -1 << QString("*");
}

// Cloning and both ways of versioning are expected to treat a reply alike, so each row runs all
// three against the same route.
void TestMetadataSequenceRequests::sequenceReplies()
{
    QFETCH(Reply, reply);
    QFETCH(int, id);
    QFETCH(QString, error);
    // The pattern has to cover the clone's POST to /sequences as well as the version paths below
    // it.
    m_service.server().route("POST", "/sequences*", reply);
    Client client(m_service.port());
    const QList<std::function<Qorm::SequenceData()>> calls {[&] { return client.cloneSequence(3); },
        [&] { return client.versionSequence(3, sequenceWithId(3), true, false); },
        [&] { return client.versionSequenceFromUrl("/sequences/3/version", sequenceWithId(3)); }};
    for (const auto &call : calls) {
        const Qorm::SequenceData sequence = call();
        QCOMPARE(sequence.sequenceID(), id);
        // Holds for the empty sequence too: what the client hands back never carries change marks
        // in these cases.
        QVERIFY(!sequence.isDirty());
        QCOMPARE(client.didError(), !error.isEmpty());
        if (error != "*")
            QCOMPARE(client.getError(), error);
        // The entry inside the reply has to come along with the sequence, without another request.
        if (id > 0)
            QCOMPARE(sequence.entries().size(), 1);
    }
}

// A failed create must leave the caller's sequence as it was. The reply named "other" tests this:
// it has no id, so its name must not be taken over either.
void TestMetadataSequenceRequests::createSequence_data()
{
    QTest::addColumn<int>("folder");
    QTest::addColumn<Reply>("reply"); // empty 200: the stand-in's own (the stored sequence)
    QTest::addColumn<bool>("result");
    QTest::addColumn<QString>("error");
    QTest::newRow("stored, no folder") << 0 << Reply() << true << QString();
    QTest::newRow("stored in folder 7") << 7 << Reply() << true << QString();
    QTest::newRow("reply without id keeps the sequence")
        << 7 << Reply::json(R"({"name":"other"})") << false << QString("Failed to get parse object");
    QTest::newRow("reply no object keeps the sequence")
        << 0 << Reply::json("12") << false << QString("Failed to get parse object");
    QTest::newRow("failed POST keeps the sequence") << 0 << Reply::json("{}", 500) << false << QString();
}

void TestMetadataSequenceRequests::createSequence()
{
    QFETCH(int, folder);
    QFETCH(Reply, reply);
    QFETCH(bool, result);
    QFETCH(QString, error);
    // A default reply means that no route is set and the service stores the sequence itself and
    // answers with the record.
    if (!reply.body.isEmpty() || reply.status != 200)
        m_service.server().route("POST", "/sequences", reply);
    Client client(m_service.port());
    Qorm::SequenceData sequence;
    sequence.setName("cut");
    sequence.assetData().setUuid(QUuid::createUuid());
    QCOMPARE(client.createSequence(sequence, folder), result);
    // The last request is the POST, because the client fills the sequence from the POST's own
    // reply and makes no GET afterwards.
    const QVariantMap sent = MetadataTest::bodyOf(m_service.server().lastRequest()).toMap();
    QCOMPARE(sent.value("name").toString(), QString("cut"));
    // Folder 0 means no folder: the key has to be absent, not sent as 0.
    QCOMPARE(sent.contains("project_folder_id"), folder > 0);
    if (folder > 0)
        QCOMPARE(sent.value("project_folder_id").toInt(), folder);
    QCOMPARE(sequence.name(), QString("cut"));
    if (result) {
        QCOMPARE(sequence.sequenceID(), 1);
        QVERIFY(sequence.isValid());
        QVERIFY(!sequence.isDirty());
        QVERIFY(!client.didError());
    } else {
        // After a failure the id is still -1 and the name is still marked as changed, so nothing
        // suggests that the sequence was stored.
        QCOMPARE(sequence.sequenceID(), -1);
        QVERIFY(sequence.isDirty(Qorm::SequenceFieldName));
        QVERIFY(client.didError());
        QVERIFY2(client.getError().contains(error), qPrintable(client.getError()));
    }
}

// Versioning sends the changed fields of the sequence passed in, and returns the sequence found in
// the reply, hence "v2" and not "old".
void TestMetadataSequenceRequests::versionSendsChangedFields()
{
    m_service.server().route("POST", "/sequences/*", Reply::json(JSON::VariantToJSON(storedSequence(9, "v2"))));
    Client client(m_service.port());
    Qorm::SequenceData unchanged = sequenceWithId(3);
    unchanged.setName("old");
    // Has to come after setName, which marks the name as changed; with the mark cleared, the name
    // must be missing from the body.
    unchanged.clearDirty();
    QCOMPARE(client.versionSequence(3, unchanged, false, false).name(), QString("v2"));
    // The expected value goes to JSON text and back, so that its numbers and containers get the
    // types that parsing produces.
    QCOMPARE(MetadataTest::bodyOf(m_service.server().lastRequest()),
        JSON::JSONToVariant(JSON::VariantToJSON(unchanged.toJSON(1))));
    QVERIFY(!MetadataTest::bodyOf(m_service.server().lastRequest()).toMap().contains("name"));
    // The copy starts without change marks, so the new name is the field that setName adds to the
    // body.
    Qorm::SequenceData renamed = unchanged;
    renamed.setName("new");
    client.versionSequenceFromUrl("/sequences/3/version", renamed);
    QCOMPARE(MetadataTest::bodyOf(m_service.server().lastRequest()).toMap().value("name").toString(), QString("new"));
}

// Several rows reply with a valid owner that must not be used: once with status 500, and once for
// id 0, where no request may be made.
void TestMetadataSequenceRequests::owner_data()
{
    QTest::addColumn<int>("id");
    QTest::addColumn<Reply>("reply");
    QTest::addColumn<int>("ownerId");
    QTest::addColumn<QString>("name");
    QTest::newRow("owner") << 5 << Reply::json(R"({"owner_name":"ada","owner_id":3})") << 3 << "ada";
    // A null owner id and an empty name are a regular answer and lead to the default id -1.
    QTest::newRow("no owner") << 5 << Reply::json(R"({"owner_name":"","owner_id":null})") << -1 << "";
    QTest::newRow("failed GET") << 5 << Reply::json(R"({"owner_name":"ada","owner_id":3})", 500) << -1 << "";
    QTest::newRow("id 0") << 0 << Reply::json(R"({"owner_name":"ada","owner_id":3})") << -1 << "";
}

void TestMetadataSequenceRequests::owner()
{
    QFETCH(int, id);
    QFETCH(Reply, reply);
    QFETCH(int, ownerId);
    QFETCH(QString, name);
    // The route is set for id 0 as well, so the empty owner in that row comes from the client
    // refusing the id and not from a missing route.
    m_service.server().route("GET", "/sequences/*/owner", reply);
    Client client(m_service.port());
    MessageCapture capture;
    const Qorm::OwnerData owner = client.getSequenceOwner(id);
    QCOMPARE(owner.ownerID(), ownerId);
    QCOMPARE(owner.name(), name);
    // Warned with the logging switch off.
    QCOMPARE(capture.warnings().filter("invalid sequence id").size(), id > 0 ? 0 : 1);
    // Together with the warning count this ties the two outcomes: either one request and no
    // warning, or one warning and no request.
    QCOMPARE(m_service.server().requestCount(), id > 0 ? 1 : 0);
}

void TestMetadataSequenceRequests::sequenceEntries_data()
{
    QTest::addColumn<QVariantMap>("stored");
    QTest::addColumn<int>("entries");
    QTest::newRow("valid sequence") << storedSequence(5, "cut") << 1;
    QVariantMap unlisted = storedSequence(5, "cut");
    unlisted.remove("asset");
    QTest::newRow("sequence without asset is not valid") << unlisted << 0;
    // An empty map tells the test to store nothing under id 5.
    QTest::newRow("missing") << QVariantMap() << 0;
}

void TestMetadataSequenceRequests::sequenceEntries()
{
    QFETCH(QVariantMap, stored);
    QFETCH(int, entries);
    if (!stored.isEmpty())
        m_service.put("sequences", 5, stored);
    Client client(m_service.port());
    const QList<Qorm::SequenceEntryData> read = client.getSequenceEntries(5);
    QCOMPARE(read.size(), entries);
    if (entries > 0)
        QCOMPARE(read.first().databaseEntryID(), 30);
    // Only the missing sequence is an error. The one without an asset is read without an error but
    // yields no entries, so an empty list alone does not tell a caller that the request failed.
    QCOMPARE(client.didError(), stored.isEmpty());
    m_service.put("sequences", 6, storedSequence(6, "x"));
    m_service.put("sequence_entries", 8, {});
    // The second object has no project_id and is still counted, so the call returns two entries.
    // This part does not depend on the row and runs for each of them.
    m_service.server().route("GET", "/sequences/6/project_entries",
        Reply::json(
            R"([{"project_entry_id":2,"project_id":3,"sequence_id":6},{"project_entry_id":4,"sequence_id":6}])"));
    QCOMPARE(client.getSequenceProjectEntries(6).size(), 2);
}

// Covers how a changed picture and other changes interact. The picture is uploaded first, under
// the asset's id, since the following PUT carries the thumbnail id that results from the upload.
void TestMetadataSequenceRequests::updateSequenceThumbnail_data()
{
    QTest::addColumn<bool>("picture");
    QTest::addColumn<bool>("otherChange");
    QTest::addColumn<int>("uploadStatus");
    QTest::addColumn<bool>("result");
    QTest::addColumn<QStringList>("sent");
    QTest::addColumn<bool>("thumbnailInPut");
    QTest::addColumn<bool>("markAfter");
    QTest::newRow("no picture change") << false << true << 200 << true << QStringList {"PUT /sequences/5"} << false
                                       << false;
    QTest::newRow("picture uploaded, its id carried")
        << true << false << 200 << true << QStringList {"POST /thumbnail/asset/50", "PUT /sequences/5"} << true
        << false;
    // The failed upload does not hold back the new name: the PUT goes without a thumbnail and the
    // update succeeds. The mark on the picture stays.
    QTest::newRow("failed upload: the rest goes, mark kept")
        << true << true << 500 << true << QStringList {"POST /thumbnail/asset/50", "PUT /sequences/5"} << false << true;
    // The picture was the only change, so after the failed upload nothing is left to send and the
    // update returns false.
    QTest::newRow("failed upload alone fails, mark kept")
        << true << false << 500 << false << QStringList {"POST /thumbnail/asset/50"} << false << true;
}

void TestMetadataSequenceRequests::updateSequenceThumbnail()
{
    QFETCH(bool, picture);
    QFETCH(bool, otherChange);
    QFETCH(int, uploadStatus);
    QFETCH(bool, result);
    QFETCH(QStringList, sent);
    QFETCH(bool, thumbnailInPut);
    QFETCH(bool, markAfter);
    // Stores the record that the PUT to id 5 updates.
    m_service.put("sequences", 5, storedSequence(5, "cut"));
    if (uploadStatus != 200)
        m_service.server().route("POST", "/thumbnail/*", Reply::json("", uploadStatus));
    Client client(m_service.port());
    Qorm::SequenceData sequence = sequenceWithId(5);
    sequence.assetData().setAssetID(50);
    sequence.assetData().setThumbnailID("old.png");
    // Splits the setup in two: what was set before counts as already known to the service, and
    // only the picture and the name set afterwards count as changes.
    sequence.clearDirty();
    if (picture)
        sequence.assetData().setThumbnail(MetadataTest::picture());
    if (otherChange)
        sequence.setName("renamed");
    QCOMPARE(client.updateSequence(sequence), result);
    QCOMPARE(MetadataTest::targets(m_service.server().requests()), sent);
    const QVariantMap put = MetadataTest::bodyOf(m_service.server().lastRequest()).toMap();
    // In the row where the upload alone fails, the last request is the upload itself, so there is
    // no PUT body to look into.
    if (sent.last().startsWith("PUT")) {
        const QVariantMap asset = put.value("asset").toMap();
        // After a failed upload the key must be absent, so the PUT does not send the old id as if
        // it were new.
        QCOMPARE(asset.contains("thumbnail"), thumbnailInPut);
        if (thumbnailInPut) {
            QVERIFY(asset.value("thumbnail").toString().endsWith(".png"));
            // The new id has to agree in three places: the PUT body, the caller's sequence and the
            // service's thumbnail store.
            QCOMPARE(asset.value("thumbnail").toString(), sequence.assetData().thumbnailID());
            QVERIFY(!m_service.thumbnail(sequence.assetData().thumbnailID()).isEmpty());
        }
    }
    // The old id has to survive a failed upload, as it is still the one the sequence had before.
    if (uploadStatus != 200)
        QCOMPARE(sequence.assetData().thumbnailID(), QString("old.png"));
    QCOMPARE(sequence.assetData().isDirty(Qorm::AssetThumbnail), markAfter);
}

// The same rules for an entry, with one difference in the path: the upload is filed under the
// entry's own id, 9, where a sequence uses the id of its asset.
void TestMetadataSequenceRequests::updateSequenceEntryThumbnail_data()
{
    QTest::addColumn<bool>("otherChange");
    QTest::addColumn<int>("uploadStatus");
    QTest::addColumn<bool>("result");
    QTest::addColumn<QStringList>("sent");
    QTest::addColumn<bool>("markAfter");
    QTest::newRow("picture uploaded, its id carried")
        << false << 200 << true << QStringList {"POST /thumbnail/sequence_entry/9", "PUT /sequence_entries/9"} << false;
    QTest::newRow("failed upload: the rest goes")
        << true << 500 << true << QStringList {"POST /thumbnail/sequence_entry/9", "PUT /sequence_entries/9"} << true;
    QTest::newRow("failed upload alone fails")
        << false << 500 << false << QStringList {"POST /thumbnail/sequence_entry/9"} << true;
}

void TestMetadataSequenceRequests::updateSequenceEntryThumbnail()
{
    QFETCH(bool, otherChange);
    QFETCH(int, uploadStatus);
    QFETCH(bool, result);
    QFETCH(QStringList, sent);
    QFETCH(bool, markAfter);
    // The record starts empty, so each key found in it later was put there by the update.
    m_service.put("sequence_entries", 9, {});
    if (uploadStatus != 200)
        m_service.server().route("POST", "/thumbnail/*", Reply::json("", uploadStatus));
    Client client(m_service.port());
    Qorm::SequenceEntryData entry = newEntry(4);
    entry.setDatabaseEntryID(9);
    // Clears the marks left by newEntry. Without this the name would always be sent, and the check
    // that it is stored only after a rename would fail.
    entry.clearDirty();
    entry.setThumbnail(MetadataTest::picture());
    if (otherChange)
        entry.setName("renamed");
    QCOMPARE(client.updateSequenceEntry(entry), result);
    QCOMPARE(MetadataTest::targets(m_service.server().requests()), sent);
    const QVariantMap stored = m_service.record("sequence_entries", 9);
    // After a failed upload the record has no thumbnail key, and the missing value reads as an
    // empty string.
    QCOMPARE(stored.value("thumbnail").toString(), uploadStatus == 200 ? entry.thumbnailID() : QString());
    QCOMPARE(stored.contains("name"), otherChange);
    QCOMPARE(entry.isDirty(Qorm::SequenceEntryThumbnail), markAfter);
    // The entry never had a thumbnail id before, so a failed upload leaves it empty; the sequence
    // test above starts from an existing id instead.
    QCOMPARE(entry.thumbnailID().isEmpty(), uploadStatus != 200);
}

// An id counts only when it is positive: 0 and -3 both end the create after the POST, with the
// entry unchanged at id -1. Once an id is accepted, a failed read-back no longer changes the
// result.
void TestMetadataSequenceRequests::createSequenceEntry_data()
{
    QTest::addColumn<Reply>("postReply"); // empty 200: the stand-in's own
    QTest::addColumn<int>("readStatus");
    QTest::addColumn<bool>("result");
    QTest::addColumn<int>("id"); // afterwards
    QTest::addColumn<QString>("name"); // afterwards
    QTest::addColumn<int>("requests");
    QTest::newRow("stored and read back") << Reply() << 200 << true << 1 << "stored name" << 2;
    QTest::newRow("failed read-back keeps the entry with its id") << Reply() << 404 << true << 1 << "clip 4" << 2;
    QTest::newRow("reply 0 is no id") << Reply::json("0") << 200 << false << -1 << "clip 4" << 1;
    QTest::newRow("negative id") << Reply::json("-3") << 200 << false << -1 << "clip 4" << 1;
    QTest::newRow("failed POST") << Reply::json("", 500) << 200 << false << -1 << "clip 4" << 1;
}

void TestMetadataSequenceRequests::createSequenceEntry()
{
    QFETCH(Reply, postReply);
    QFETCH(int, readStatus);
    QFETCH(bool, result);
    QFETCH(int, id);
    QFETCH(QString, name);
    QFETCH(int, requests);
    // Rows without a reply of their own let the service store the entry and answer with its id.
    if (!postReply.body.isEmpty() || postReply.status != 200)
        m_service.server().route("POST", "/sequence_entries", postReply);
    // What the service stored differs from what was sent: the read-back shows.
    m_service.server().route("GET", "/sequence_entries/*", [&](const TestHttp::Request &) {
        // Starts from the record the POST stored, id 1 being the first after the reset, and
        // changes just the name. An entry called "stored name" afterwards was read back, one
        // called "clip 4" was not.
        QVariantMap stored = m_service.record("sequence_entries", 1);
        stored.insert("name", "stored name");
        return readStatus == 200 ? Reply::json(JSON::VariantToJSON(stored)) : Reply::json("", readStatus);
    });
    Client client(m_service.port());
    Qorm::SequenceEntryData entry = newEntry(4);
    QCOMPARE(client.createSequenceEntry(entry), result);
    QCOMPARE(entry.databaseEntryID(), id);
    QCOMPARE(entry.name(), name);
    QCOMPARE(m_service.server().requestCount(), requests);
    // The error state is wider than the result: a failed read-back sets it even though the create
    // returns true.
    QCOMPARE(client.didError(), !result || readStatus != 200);
    if (result && readStatus == 200)
        QVERIFY(!entry.isDirty());
}

// A picture adds steps to a create. The upload path needs the entry's id, which exists only after
// the POST, so upload and PUT come between the POST and the read-back.
void TestMetadataSequenceRequests::createSequenceEntryWithPicture()
{
    for (const int uploadStatus : {200, 500}) {
        // The loop is one test to Qt, so init does not run between the two passes. Without this
        // reset the second pass would not start at id 1 and would still see the first pass's
        // requests.
        m_service.reset();
        configure();
        if (uploadStatus != 200)
            m_service.server().route("POST", "/thumbnail/*", Reply::json("", uploadStatus));
        Client client(m_service.port());
        Qorm::SequenceEntryData entry = newEntry(4);
        entry.setThumbnail(MetadataTest::picture());
        // The create has to succeed in both passes: the entry exists once the POST is answered,
        // whatever happens to its picture.
        QVERIFY(client.createSequenceEntry(entry));
        QCOMPARE(entry.databaseEntryID(), 1);
        const QString stored = m_service.record("sequence_entries", 1).value("thumbnail").toString();
        if (uploadStatus == 200) {
            // Uploaded once, by the create's update, whose PUT stores its id.
            QCOMPARE(MetadataTest::targets(m_service.server().requests()),
                QStringList({"POST /sequence_entries", "POST /thumbnail/sequence_entry/1", "PUT /sequence_entries/1",
                    "GET /sequence_entries/1"}));
            QVERIFY(!m_service.thumbnail(stored).isEmpty());
            QCOMPARE(entry.thumbnailID(), stored);
            QVERIFY(!entry.isDirty());
        } else {
            // Nothing stored: the entry keeps its picture marked for the next update.
            QVERIFY(stored.isEmpty());
            QVERIFY(entry.isDirty(Qorm::SequenceEntryThumbnail));
            QVERIFY(!entry.thumbnail().isNull());
        }
    }
}

// As with a single create, a failed read-back costs only the stored values, while an id that names
// nothing makes the whole call return false.
void TestMetadataSequenceRequests::createSequenceEntries_data()
{
    QTest::addColumn<int>("count");
    QTest::addColumn<QByteArray>("reply"); // empty: the stand-in's own ids
    QTest::addColumn<int>("failedRead"); // id whose GET fails, 0: none
    QTest::addColumn<bool>("result");
    QTest::addColumn<QList<int>>("ids");
    QTest::addColumn<QStringList>("names");
    QTest::newRow("empty list posts an empty array")
        << 0 << QByteArray("[]") << 0 << true << QList<int>() << QStringList();
    QTest::newRow("both read back") << 2 << QByteArray("[1,2]") << 0 << true << QList<int> {1, 2}
                                    << QStringList {"stored 1", "stored 2"};
    // The second entry was built with clip id 5, so it keeps the name "clip 5" under its new id 2.
    QTest::newRow("one failed read-back keeps what was sent")
        << 2 << QByteArray("[1,2]") << 2 << true << QList<int> {1, 2} << QStringList {"stored 1", "clip 5"};
    // The refused place holds an empty entry with id -1, while the entry before it is read back as
    // usual.
    QTest::newRow("an id of 0 is not created")
        << 2 << QByteArray("[1,0]") << 0 << false << QList<int> {1, -1} << QStringList {"stored 1", ""};
}

void TestMetadataSequenceRequests::createSequenceEntries()
{
    QFETCH(int, count);
    QFETCH(QByteArray, reply);
    QFETCH(int, failedRead);
    QFETCH(bool, result);
    QFETCH(QList<int>, ids);
    QFETCH(QStringList, names);
    // The routed POST only answers with ids, so the records for the read-backs are stored here.
    // Their clip ids, 4 and 5, match the entries built below.
    for (int id = 1; id <= 2; ++id)
        m_service.put("sequence_entries", id,
            {{"clip_id", 3 + id}, {"name", QString("stored %1").arg(id)},
                {"sequence_entry_uuid", QUuid::createUuid().toString(QUuid::WithoutBraces)}});
    m_service.server().route("POST", "/sequence_entries", Reply::json(reply));
    if (failedRead > 0)
        m_service.server().route("GET", QString("/sequence_entries/%1").arg(failedRead), Reply::json("", 404));
    Client client(m_service.port());
    // Needed for the label count further down, which expects debug output.
    client.enabledLogging(true);
    QList<Qorm::SequenceEntryData> entries;
    for (int i = 0; i < count; ++i)
        entries.append(newEntry(4 + i));
    MessageCapture capture;
    QCOMPARE(client.createSequenceEntries(entries), result);
    // The first request is the POST of the whole list; the GETs for the single entries come after
    // it.
    QCOMPARE(MetadataTest::bodyOf(m_service.server().requests().first()).toList().size(), count);
    // One message for the whole list, however many entries are read back.
    QCOMPARE(capture.texts(QtDebugMsg).filter("API::createSequenceEntries:").size(), 1);
    QCOMPARE(entryIds(entries), ids);
    QStringList read;
    for (const Qorm::SequenceEntryData &entry : entries)
        read.append(entry.name());
    QCOMPARE(read, names);
    // An id of 0 in the reply names no created entry: the reply is invalid.
    QCOMPARE(client.didError(), failedRead > 0 || ids.contains(-1));
    // The successful read of the other entry must not replace this text, which has to be the last
    // error once the call is done.
    if (ids.contains(-1))
        QCOMPARE(client.getError(), QString("Invalid reply"));
}

QTEST_MAIN(TestMetadataSequenceRequests)
#include "tst_metadatasequencerequests.moc"
