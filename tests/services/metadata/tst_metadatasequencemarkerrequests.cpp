/*
 * Drives the metadata client's sequence marker calls against a local HTTP test service and checks
 * three things: the requests the service recorded, the markers the client hands back, and the
 * debug and warning messages it writes. Most slots are data driven, and some tables hold the
 * client call itself, so that one slot can run many different calls. The service object lives as
 * long as the test object and is put back to a known state before each row, while clients are
 * built afresh inside the slots. Routes and records have to be in place before the client call
 * that meets them.
 */
#include "MessageCapture.h"
#include "MetadataTestClient.h"
#include "TestMetadataService.h"

#include "records/projects/SequenceMarkerData.h"

#include <QtTest>

using MetadataTest::Client;
using TestHttp::Reply;

// QTest tables and QFETCH look their column types up as Qt meta types, so the callable is declared
// as one. The macro specialises a template in the global namespace and therefore cannot move into
// the unnamed namespace below, which is also why the type is written out instead of using the
// alias.
Q_DECLARE_METATYPE(std::function<QVariant(Client &)>)

namespace {

using Call = std::function<QVariant(Client &)>;

// QUuid value and path text of the same uuid: the expected targets use the form without braces, so
// both constants have to change together.
const QUuid someUuid("{12345678-90ab-cdef-1234-567890abcdef}");
const QString someUuidText = QStringLiteral("12345678-90ab-cdef-1234-567890abcdef");

// Builds a marker that has no database id yet. Its sequence entry id is fixed at 12, and that
// number, not the sequence id, is what the create tests expect in the POST path. The uuid differs
// on each call, so no test may compare it with a constant.
Qorm::SequenceMarkerData newMarker(int sequenceId, const QString &name)
{
    Qorm::SequenceMarkerData marker;
    marker.setSequenceID(sequenceId);
    marker.setSequenceEntryID(12);
    marker.setName(name, true);
    marker.setUuid(QUuid::createUuid());
    return marker;
}

// The same kind of marker in the key names of the service's JSON. It holds no id of its own,
// because the id is passed to put() separately.
QVariantMap storedMarker(const QString &name)
{
    return {{"name", name}, {"sequence_id", 8}, {"sequence_entry_id", 12},
        {"sequence_marker_uuid", QUuid::createUuid().toString(QUuid::WithoutBraces)}};
}

// Gives the marker a database id, which update and delete turn into the last part of their path:
// storedOne(5) leads to /sequence_markers/5. Nothing is put into the service here.
Qorm::SequenceMarkerData storedOne(int id)
{
    Qorm::SequenceMarkerData marker = newMarker(8, "m");
    marker.setDatabaseEntryID(id);
    return marker;
}

} // namespace

// Sequence markers against the stand-in.
class TestMetadataSequenceMarkerRequests : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();

    void requestTargets_data();
    void requestTargets();
    void labels_data();
    void labels();
    void missingSequenceWarns_data();
    void missingSequenceWarns();
    void readStored();
    void createSequenceMarker_data();
    void createSequenceMarker();
    void createSequenceMarkers_data();
    void createSequenceMarkers();

private:
    TestMetadataService m_service;
};

// Runs once. If the service does not start, QVERIFY leaves this function and Qt Test runs none of
// the test slots, so they can rely on a usable port.
void TestMetadataSequenceMarkerRequests::initTestCase()
{
    QVERIFY(m_service.start());
    TestMetadata::routeServicesToLocalHost();
}

// Qt Test calls this before each data row, not just before each slot. The rows depend on it:
// several expect the first created marker to get id 1 and count requests from zero.
void TestMetadataSequenceMarkerRequests::init()
{
    m_service.reset();
    m_service.setIdKey("sequence_markers", "sequence_marker_id");
}

// Pairs a call with the complete list of requests it may cause, in order. The calls return bools
// and sizes, and wrapping them in QVariant lets them share one column.
void TestMetadataSequenceMarkerRequests::requestTargets_data()
{
    QTest::addColumn<Call>("call");
    QTest::addColumn<QStringList>("sent"); // empty: nothing sent
    QTest::newRow("marker 0 sends nothing")
        << Call([](Client &c) { return c.getSequenceMarker(0, true).isValid(); }) << QStringList();
    // The custom flag is written out for both values; false becomes custom=false and is not left
    // out.
    QTest::newRow("marker with custom fields") << Call([](Client &c) { return c.getSequenceMarker(5, true).isValid(); })
                                               << QStringList {"GET /sequence_markers/5?custom=true"};
    QTest::newRow("marker") << Call([](Client &c) { return c.getSequenceMarker(5, false).isValid(); })
                            << QStringList {"GET /sequence_markers/5?custom=false"};
    QTest::newRow("markers of sequence 0 send nothing")
        << Call([](Client &c) { return c.getSequenceMarkers(0).size(); }) << QStringList();
    QTest::newRow("markers of a sequence") << Call([](Client &c) { return c.getSequenceMarkers(8).size(); })
                                           << QStringList {"GET /sequence_markers?sequence_id=8"};
    // With no source flags the query is left out altogether, so the path names all markers of the
    // sequence. The uuid overload differs from the integer one in the path segment only.
    QTest::newRow("delete all by uuid") << Call([](Client &c) { return c.deleteSequenceMarkers(someUuid, {}); })
                                        << QStringList {"DELETE /sequences/" + someUuidText + "/markers"};
    // Flags joined with | turn into one comma separated source value, here user,review_approve.
    QTest::newRow("delete user and approval markers") << Call([](Client &c) {
        return c.deleteSequenceMarkers(8, Qorm::LogEntrySourceUser | Qorm::LogEntrySourceReviewApprove);
    }) << QStringList {"DELETE /sequences/8/markers?source=user,review_approve"};
    QTest::newRow("delete by uuid and source")
        << Call([](Client &c) { return c.deleteSequenceMarkers(someUuid, Qorm::LogEntrySourceQC); })
        << QStringList {"DELETE /sequences/" + someUuidText + "/markers?source=qc"};
    // Two requests are expected: the POST under sequence entry 12, then a read-back under the id
    // from the reply, which is 1 in an empty service.
    QTest::newRow("create on its sequence entry") << Call([](Client &c) {
        Qorm::SequenceMarkerData marker = newMarker(8, "m");
        return c.createSequenceMarker(marker);
    }) << QStringList {"POST /sequence_markers/12", "GET /sequence_markers/1?custom=false"};
    QTest::newRow("update") << Call([](Client &c) {
        Qorm::SequenceMarkerData marker = storedOne(5);
        return c.updateSequenceMarker(marker);
    }) << QStringList {"PUT /sequence_markers/5"};
    QTest::newRow("delete") << Call([](Client &c) {
        Qorm::SequenceMarkerData marker = storedOne(5);
        return c.deleteSequenceMarker(marker);
    }) << QStringList {"DELETE /sequence_markers/5"};
}

// The service holds no records here, so a call that does send something may well fail; its result
// is dropped and its error state is not looked at. For rows that send nothing, refusing the id
// must not count as an error.
void TestMetadataSequenceMarkerRequests::requestTargets()
{
    QFETCH(Call, call);
    QFETCH(QStringList, sent);
    Client client(m_service.port());
    call(client);
    QCOMPARE(MetadataTest::targets(m_service.server().requests()), sent);
    if (sent.isEmpty())
        QVERIFY(!client.didError());
}

// Labels are compared as prefixes. "API::getSequenceMarkers: 8" therefore proves that the id is
// printed, while a label ending in a colon leaves open what follows.
void TestMetadataSequenceMarkerRequests::labels_data()
{
    QTest::addColumn<Call>("call");
    QTest::addColumn<QString>("label");
    // Id 0 sends no request, so this row also shows that the label does not depend on one being
    // made.
    QTest::newRow("get, with the id") << Call([](Client &c) { return c.getSequenceMarker(0, false).isValid(); })
                                      << "API::getSequenceMarker: 0";
    QTest::newRow("list, with the id") << Call([](Client &c) { return c.getSequenceMarkers(8).size(); })
                                       << "API::getSequenceMarkers: 8";
    QTest::newRow("delete all") << Call([](Client &c) { return c.deleteSequenceMarkers(8, {}); })
                                << "API::deleteSequenceMarkers:";
    QTest::newRow("create") << Call([](Client &c) {
        Qorm::SequenceMarkerData marker = newMarker(8, "m");
        return c.createSequenceMarker(marker);
    }) << "API::createSequenceMarker:";
    QTest::newRow("create list") << Call([](Client &c) {
        QList<Qorm::SequenceMarkerData> markers;
        return c.createSequenceMarkers(markers);
    }) << "API::createSequenceMarkers: [";
    QTest::newRow("update") << Call([](Client &c) {
        Qorm::SequenceMarkerData marker = storedOne(5);
        return c.updateSequenceMarker(marker);
    }) << "API::updateSequenceMarker:";
    QTest::newRow("delete") << Call([](Client &c) {
        Qorm::SequenceMarkerData marker = storedOne(5);
        return c.deleteSequenceMarker(marker);
    }) << "API::deleteSequenceMarker:";
}

void TestMetadataSequenceMarkerRequests::labels()
{
    QFETCH(Call, call);
    QFETCH(QString, label);
    // Only the row that creates from an empty list posts to this exact path; it gets the matching
    // empty array.
    m_service.server().route("POST", "/sequence_markers", Reply::json("[]"));
    for (const bool logging : {true, false}) {
        Client client(m_service.port());
        client.enabledLogging(logging);
        // Lives for one pass of the loop, so messages from the pass with logging on cannot be
        // found in the pass with logging off.
        MessageCapture capture;
        call(client);
        const QStringList debugs = capture.texts(QtDebugMsg);
        const bool written = std::any_of(
            debugs.cbegin(), debugs.cend(), [&label](const QString &text) { return text.startsWith(label); });
        // Comparing for equality checks both directions: the label has to appear with logging on
        // and has to be absent with it off.
        QVERIFY2(written == logging, qPrintable(debugs.join('\n')));
        if (!logging)
            QVERIFY2(debugs.filter("API::").isEmpty(), qPrintable(debugs.join('\n')));
    }
}

// The rows fix the boundary between a missing and a given sequence: -1 warns, 0 does not.
void TestMetadataSequenceMarkerRequests::missingSequenceWarns_data()
{
    QTest::addColumn<bool>("create");
    QTest::addColumn<int>("sequenceId");
    QTest::addColumn<QString>("warning"); // empty: none
    QTest::newRow("create without sequence") << true << -1 << "createSequenceMarker: sequence id missing";
    QTest::newRow("create on sequence 0") << true << 0 << "";
    QTest::newRow("create on sequence 8") << true << 8 << "";
    QTest::newRow("update without sequence") << false << -1 << "updateSequenceMarker: sequence id missing";
    QTest::newRow("update on sequence 8") << false << 8 << "";
}

void TestMetadataSequenceMarkerRequests::missingSequenceWarns()
{
    QFETCH(bool, create);
    QFETCH(int, sequenceId);
    QFETCH(QString, warning);
    // The update rows address id 5, so a record is stored there for the PUT to meet.
    m_service.put("sequence_markers", 5, storedMarker("m"));
    Client client(m_service.port());
    // The warning is written with logging off, and the request still goes.
    client.enabledLogging(false);
    MessageCapture capture;
    Qorm::SequenceMarkerData marker = newMarker(sequenceId, "m");
    if (create) {
        QVERIFY(client.createSequenceMarker(marker));
        // Takes the first request, the POST, and ignores the read-back after it.
        QCOMPARE(MetadataTest::target(m_service.server().requests().first()), QString("/sequence_markers/12"));
    } else {
        marker.setDatabaseEntryID(5);
        QVERIFY(client.updateSequenceMarker(marker));
        QCOMPARE(MetadataTest::targets(m_service.server().requests()), QStringList {"PUT /sequence_markers/5"});
    }
    // Other warnings are filtered out first; what remains has to be the one expected text, or
    // nothing at all.
    const QStringList warnings = capture.warnings().filter("sequence id missing");
    QCOMPARE(warnings, warning.isEmpty() ? QStringList() : QStringList {warning});
}

void TestMetadataSequenceMarkerRequests::readStored()
{
    m_service.put("sequence_markers", 5, storedMarker("first"));
    m_service.put("sequence_markers", 6, storedMarker("second"));
    // The reply lists record 6 before record 5 and puts a nested list where an object belongs. The
    // checks below show that the client keeps the order of the reply and that the odd element
    // still takes up a place, giving three markers with the known names at 0 and 2.
    m_service.server().route("GET", "/sequence_markers", [this](const TestHttp::Request &) {
        return Reply::json(JSON::VariantToJSON(QVariantList {m_service.record("sequence_markers", 6),
            QVariantList {"not a marker"}, m_service.record("sequence_markers", 5)}));
    });
    Client client(m_service.port());
    const Qorm::SequenceMarkerData marker = client.getSequenceMarker(5, false);
    QCOMPARE(marker.databaseEntryID(), 5);
    QCOMPARE(marker.name(), QString("first"));
    QCOMPARE(marker.sequenceID(), 8);
    QVERIFY(marker.isValid());
    QVERIFY(!marker.isDirty());
    const QList<Qorm::SequenceMarkerData> markers = client.getSequenceMarkers(8);
    QCOMPARE(markers.size(), 3);
    QCOMPARE(markers.at(0).name(), QString("second"));
    QCOMPARE(markers.at(2).name(), QString("first"));
    // Nothing is stored under 7, so the request fails and sets an error. Id 0 also yields an
    // invalid marker, but without a request or an error.
    QVERIFY(!client.getSequenceMarker(7, false).isValid());
    QVERIFY(client.didError());
}

// Separates the two steps of a create. An unusable POST reply gives false after one request and
// leaves the marker at id -1; a failed read-back still gives true, because the marker already has
// its id.
void TestMetadataSequenceMarkerRequests::createSequenceMarker_data()
{
    QTest::addColumn<QByteArray>("postReply"); // empty: the stand-in's own id
    QTest::addColumn<int>("readStatus");
    QTest::addColumn<bool>("result");
    QTest::addColumn<int>("id"); // afterwards
    QTest::addColumn<QString>("name"); // afterwards
    QTest::addColumn<int>("requests");
    QTest::newRow("stored and read back") << QByteArray() << 200 << true << 1 << "stored" << 2;
    QTest::newRow("failed read-back keeps the marker with its id") << QByteArray() << 404 << true << 1 << "sent" << 2;
    QTest::newRow("reply 0 is no id") << QByteArray("0") << 200 << false << -1 << "sent" << 1;
    QTest::newRow("reply no number") << QByteArray(R"({"id":3})") << 200 << false << -1 << "sent" << 1;
}

void TestMetadataSequenceMarkerRequests::createSequenceMarker()
{
    QFETCH(QByteArray, postReply);
    QFETCH(int, readStatus);
    QFETCH(bool, result);
    QFETCH(int, id);
    QFETCH(QString, name);
    QFETCH(int, requests);
    if (!postReply.isEmpty())
        m_service.server().route("POST", "/sequence_markers/*", Reply::json(postReply));
    // The handler holds this function's locals by reference, so it may run only while the function
    // is active. It answers with the name "stored" where the client sent "sent", which lets the
    // name tell whether the read-back reached the marker.
    m_service.server().route("GET", "/sequence_markers/*", [&](const TestHttp::Request &) {
        QVariantMap stored = m_service.record("sequence_markers", 1);
        stored.insert("name", "stored");
        return readStatus == 200 ? Reply::json(JSON::VariantToJSON(stored)) : Reply::json("", readStatus);
    });
    Client client(m_service.port());
    Qorm::SequenceMarkerData marker = newMarker(8, "sent");
    QCOMPARE(client.createSequenceMarker(marker), result);
    QCOMPARE(marker.databaseEntryID(), id);
    QCOMPARE(marker.name(), name);
    QCOMPARE(m_service.server().requestCount(), requests);
    // A create can return true and still leave an error behind, namely when only the read-back
    // failed.
    QCOMPARE(client.didError(), !result || readStatus != 200);
}

// The ids and names columns describe the caller's list after the call, not the reply.
void TestMetadataSequenceMarkerRequests::createSequenceMarkers_data()
{
    QTest::addColumn<int>("count");
    QTest::addColumn<QByteArray>("reply");
    QTest::addColumn<int>("failedRead"); // id whose GET fails, 0: none
    QTest::addColumn<bool>("result");
    QTest::addColumn<QList<int>>("ids");
    QTest::addColumn<QStringList>("names");
    QTest::newRow("empty list posts an empty array")
        << 0 << QByteArray("[]") << 0 << true << QList<int>() << QStringList();
    QTest::newRow("three read back") << 3 << QByteArray("[1,2,3]") << 0 << true << QList<int> {1, 2, 3}
                                     << QStringList {"stored 1", "stored 2", "stored 3"};
    // Names count from 0 and ids from 1, so the marker kept under id 2 is "sent 1".
    QTest::newRow("second read-back fails: kept as sent with its id")
        << 3 << QByteArray("[1,2,3]") << 2 << true << QList<int> {1, 2, 3}
        << QStringList {"stored 1", "sent 1", "stored 3"};
    // The place of the refused id holds an empty marker with id -1, not the one that was sent,
    // while id 3 is still read back.
    QTest::newRow("an id of 0 is not created")
        << 2 << QByteArray("[0,3]") << 0 << false << QList<int> {-1, 3} << QStringList {"", "stored 3"};
    // The caller's list shrinks to the length of the reply: three markers go out, one id comes
    // back, one marker is left.
    QTest::newRow("fewer ids than markers")
        << 3 << QByteArray("[1]") << 0 << false << QList<int> {1} << QStringList {"stored 1"};
}

void TestMetadataSequenceMarkerRequests::createSequenceMarkers()
{
    QFETCH(int, count);
    QFETCH(QByteArray, reply);
    QFETCH(int, failedRead);
    QFETCH(bool, result);
    QFETCH(QList<int>, ids);
    QFETCH(QStringList, names);
    // The routed POST answers with fixed ids, so the records that the read-backs fetch are stored
    // beforehand.
    for (int id = 1; id <= 3; ++id)
        m_service.put("sequence_markers", id, storedMarker(QString("stored %1").arg(id)));
    m_service.server().route("POST", "/sequence_markers", Reply::json(reply));
    if (failedRead > 0)
        m_service.server().route("GET", QString("/sequence_markers/%1").arg(failedRead), Reply::json("", 404));
    Client client(m_service.port());
    QList<Qorm::SequenceMarkerData> markers;
    for (int i = 0; i < count; ++i)
        markers.append(newMarker(8, QString("sent %1").arg(i)));
    QCOMPARE(client.createSequenceMarkers(markers), result);
    // The POST comes first and the read-backs follow. Its body has to be an array in the order of
    // the list, which is what allows ids to be matched by position.
    const QVariantList sent = MetadataTest::bodyOf(m_service.server().requests().first()).toList();
    QCOMPARE(sent.size(), count);
    for (int i = 0; i < count; ++i)
        QCOMPARE(sent.at(i).toMap().value("name").toString(), QString("sent %1").arg(i));
    QList<int> gotIds;
    QStringList gotNames;
    // Gathers ids and names before comparing, so a list of unexpected length fails the comparison
    // instead of being indexed out of range.
    for (const Qorm::SequenceMarkerData &marker : markers) {
        gotIds.append(marker.databaseEntryID());
        gotNames.append(marker.name());
    }
    QCOMPARE(gotIds, ids);
    QCOMPARE(gotNames, names);
    // A missing read is named in the last error, and so is a reply that does not match the list
    // or that names no created marker.
    QCOMPARE(client.didError(), failedRead > 0 || ids.size() != count || ids.contains(-1));
}

QTEST_MAIN(TestMetadataSequenceMarkerRequests)
#include "tst_metadatasequencemarkerrequests.moc"
