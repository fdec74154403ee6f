#include "LocalServices.h"
#include "MessageCapture.h"
#include "OwnConnections.h"
#include "TestMetadataService.h"

#include "records/base/SystemData.h"
#include "services/metadata/JSONClient.h"
#include "services/metadata/QormAPI.h"
#include "services/metadata/RecordRequests.h"
#include "services/metadata/ThumbnailType.h"
#include "services/monitor/ServiceMonitor.h"
#include "util/json/JSON.h"
#include "util/rest/JSONClientLastError.h"

#include <QSemaphore>
#include <QThread>
#include <QtTest>

#include <atomic>

using TestHttp::Reply;
// Lets a whole scripted reply be a data column, as getOneTransportFailures_data() needs. The macro
// must stand outside any namespace, which is why it comes before the anonymous one.
Q_DECLARE_METATYPE(TestHttp::Reply)
namespace Requests = Metadata::Requests;

namespace {

// A record of two fields; a reply without "id" is refused after "name" has been read.
class Note : public Qorm::SystemData
{
public:
    // These numbers name the fields when marking them and when asking whether to write them; the
    // setters and toJSON() must use the same one for a field.
    enum Field { Id = 1, Name = 2 };

    int id() const { return m_id; }
    // Marks the field even if the value is the one already held, so a record filled through the
    // setters counts as changed until clearDirty().
    void setId(int id)
    {
        m_id = id;
        markDirty(Id);
    }
    QString name() const { return m_name; }
    void setName(const QString &name)
    {
        m_name = name;
        markDirty(Name);
    }
    // A default Note has id 0 and is therefore invalid. Requests that return an empty Note on
    // failure rely on this to be told from a stored one.
    bool isValid() const { return m_id > 0; }

    // The flags choose between all fields and only the changed ones, and writesField() decides for
    // each field. The id has the extra condition of being above zero, so a new note named "new" is
    // sent as {"name":"new"} without an id.
    QVariant toJSON(int flags) const override
    {
        QVariantMap map;
        if (writesField(flags, Id, m_id > 0))
            map.insert(QStringLiteral("id"), m_id);
        if (writesField(flags, Name))
            map.insert(QStringLiteral("name"), m_name);
        return map;
    }
    // Reads through the setters, so each field found is marked; whoever reads a stored record has
    // to clear the marks afterwards. The name comes first on purpose of the refusal tests:
    // {"name":"half"} returns false but has already changed the name.
    bool fromJSON(const QVariant &value) override
    {
        const QVariantMap map = value.toMap();
        if (map.contains(QStringLiteral("name")))
            setName(map.value(QStringLiteral("name")).toString());
        if (!map.contains(QStringLiteral("id")))
            return false;
        setId(map.value(QStringLiteral("id")).toInt());
        return true;
    }

private:
    int m_id = 0;
    QString m_name;
};

using Client = TestMetadata::StandInClient;

// The same map serves as a record stored in the service and as input for fromJSON(), so the keys
// must match those Note reads.
QVariantMap note(int id, const QString &name)
{
    return {{QStringLiteral("id"), id}, {QStringLiteral("name"), name}};
}

} // namespace

class TestMetadataClient : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();

    void deleteQuery_data();
    void deleteQuery();
    void thumbnailWords_data();
    void thumbnailWords();

    void getOneById_data();
    void getOneById();
    void getOneDataStream();
    void getOneTransportFailures_data();
    void getOneTransportFailures();
    void getList_data();
    void getList();
    void getListSingleAllowed_data();
    void getListSingleAllowed();
    void createId_data();
    void createId();
    void createReadsBack();
    void createRefusesIdNotAboveZero_data();
    void createRefusesIdNotAboveZero();
    void createKeepsNewIdWhenReadBackFails();
    void createWithRecordReply_data();
    void createWithRecordReply();
    void createList_data();
    void createList();
    void updateSendsChangedFields_data();
    void updateSendsChangedFields();
    void deleteItem_data();
    void deleteItem();
    void deleteItemThroughService();
    void lastErrorPerThread_data();
    void lastErrorPerThread();
    void labelsOnlyWhileLogging();

    void facadeWarnsUntilUserIsSet();
    void facadeTimeout();
    void facadeChecksAndConnection();
    void facadeCredentialsChangeWhileRequesting();

private:
    // Shared by all tests; each test asks it for the port when it builds its client.
    TestMetadataService m_service;
};

void TestMetadataClient::initTestCase()
{
    QVERIFY(m_service.start());
    TestMetadata::routeServicesToLocalHost();
}

void TestMetadataClient::init()
{
    // Later checks count requests from zero and expect new ids to follow from what the row itself
    // has stored, so nothing may carry over.
    m_service.reset();
}

// Each option is one bit, in the order the words appear in the query, from metadata at bit 0 to
// aaf at bit 7. So 0x81 sets the first and the last, and 0x42, which is 64 + 2, sets nearline and
// proxy.
void TestMetadataClient::deleteQuery_data()
{
    QTest::addColumn<int>("options");
    QTest::addColumn<QString>("query");
    QTest::newRow("none") << 0
                          << "metadata=false&proxy=false&online=false&keb_disk=false&keb_tape=false&archive=false&"
                             "nearline=false&aaf=false";
    QTest::newRow("metadata and aaf")
        << 0x81
        << "metadata=true&proxy=false&online=false&keb_disk=false&keb_tape=false&archive=false&nearline=false&aaf=true";
    QTest::newRow("all") << 0xff
                         << "metadata=true&proxy=true&online=true&keb_disk=true&keb_tape=true&archive=true&"
                            "nearline=true&aaf=true";
    QTest::newRow("proxy and nearline")
        << 0x42
        << "metadata=false&proxy=true&online=false&keb_disk=false&keb_tape=false&archive=false&nearline=true&aaf=false";
}

void TestMetadataClient::deleteQuery()
{
    QFETCH(int, options);
    QFETCH(QString, query);
    const QUrlQuery built = Metadata::buildDeleteQueryParameters(Metadata::DeleteOptions(options));
    // Comparing the finished text also pins the order of the items, and that options which are off
    // are written out as false rather than left away.
    QCOMPARE(built.toString(QUrl::FullyEncoded), query);
}

// A word's place in the array is the numeric value of its type, so the array must keep the order
// of the enum. Values 0 to 10 have words; -1 and 11 lie just outside and must give an empty text
// instead of reading past the table.
void TestMetadataClient::thumbnailWords_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<QString>("word");
    const char *const words[] = {"asset", "sequence", "sequence_entry", "log_entry", "custom_field", "project",
        "project_clip_entry", "user", "usergroup", "image", "timeline"};
    for (int i = 0; i < 11; ++i)
        QTest::newRow(words[i]) << i << QString::fromLatin1(words[i]);
    QTest::newRow("below") << -1 << QString();
    QTest::newRow("above") << 11 << QString();
}

void TestMetadataClient::thumbnailWords()
{
    QFETCH(int, type);
    QFETCH(QString, word);
    // The cast from int is what lets the rows pass values that the enum does not name.
    QCOMPARE(Metadata::thumbnailTypeWord(Metadata::ThumbnailType(type)), word);
}

// Covers the path from id to record: an id not above zero stops before any request, a good reply
// gives a clean record, and a refused one gives whatever had been read so far.
void TestMetadataClient::getOneById_data()
{
    QTest::addColumn<int>("id");
    QTest::addColumn<QByteArray>("oddReply"); // empty: the service's own
    QTest::addColumn<int>("requests");
    QTest::addColumn<int>("resultId");
    QTest::addColumn<QString>("resultName");
    QTest::addColumn<bool>("dirty");
    QTest::addColumn<QString>("lastError");

    QTest::newRow("stored") << 3 << QByteArray() << 1 << 3 << "three" << false << QString();
    QTest::newRow("id 0 sends nothing") << 0 << QByteArray() << 0 << 0 << QString() << false << QString();
    QTest::newRow("negative id sends nothing") << -1 << QByteArray() << 0 << 0 << QString() << false << QString();
    // Note takes the name before it misses the id, so the result has id 0, name "half" and a mark
    // that was not cleared. A caller must test the id or the error, not whether fields are filled.
    QTest::newRow("refused reply keeps what was read")
        << 3 << QByteArray(R"({"name":"half"})") << 1 << 0 << "half" << true << "Invalid reply";
    // A null reply has an error text of its own, and the result is an untouched Note: no name and
    // no marks.
    QTest::newRow("JSON null is refused")
        << 3 << QByteArray("null") << 1 << 0 << QString() << false << "answered with null, not a record";
}

void TestMetadataClient::getOneById()
{
    QFETCH(int, id);
    QFETCH(QByteArray, oddReply);
    QFETCH(int, requests);
    QFETCH(int, resultId);
    QFETCH(QString, resultName);
    QFETCH(bool, dirty);
    QFETCH(QString, lastError);

    // The note is stored in each row, so when the rows with id 0 and -1 send nothing, that is due
    // to the id and not to an empty service.
    m_service.put("notes", 3, note(3, "three"));
    if (!oddReply.isEmpty())
        m_service.server().route("GET", "/notes/3", Reply::json(oddReply));
    Client client(m_service.port());
    Util::JSONClientLastError scope(&client);
    const Note got = Requests::getOneById<Note>(client, scope, "API::getNote:", "/notes", id, QString());
    QCOMPARE(m_service.server().requestCount(), requests);
    // Without a request there is no path to compare, so the rows that send nothing skip this.
    if (requests)
        QCOMPARE(m_service.server().lastRequest().path, QStringLiteral("/notes/3"));
    QCOMPARE(got.id(), resultId);
    QCOMPARE(got.name(), resultName);
    QCOMPARE(got.isDirty(), dirty);
    QCOMPARE(client.getError().contains(lastError), true);
    // An empty expected text means that the row must end without an error, and this line checks
    // it.
    QCOMPARE(client.didError(), !lastError.isEmpty());
}

// getOne() takes a finished path and the content type to ask with, while getOneById() builds the
// path from collection and id. Here the type is the serialized QVariant form, and the record must
// come out the same as from JSON.
void TestMetadataClient::getOneDataStream()
{
    m_service.put("notes", 5, note(5, "streamed"));
    Client client(m_service.port());
    Util::JSONClientLastError scope(&client);
    const Note got = Requests::getOne<Note>(client, scope, "/notes/5", client.dataStreamType());
    QCOMPARE(m_service.server().lastRequest().header("Content-Type"), QByteArray("application/x-qvariant"));
    QCOMPARE(got.id(), 5);
    QCOMPARE(got.name(), QStringLiteral("streamed"));

    // A client that may not take data streams asks for JSON.
    client.setAllowQVariant(false);
    // An empty type stands for JSON, the same meaning as the empty text passed as last argument in
    // other tests.
    QVERIFY(client.dataStreamType().isEmpty());
}

// Four ways a GET can go wrong: an error status, a connection closed before or during the reply,
// and a reply that comes too late. The caller must get a fresh Note and an error in each of them,
// and only the late reply may count as a time-out.
void TestMetadataClient::getOneTransportFailures_data()
{
    QTest::addColumn<Reply>("reply");
    QTest::addColumn<bool>("timedOut");
    QTest::addColumn<int>("status");
    QTest::newRow("server error") << Reply::text(500, "broken") << false << 500;
    QTest::newRow("dropped connection") << Reply::closeBeforeReply() << false << 0;
    // The status line arrived before the connection broke, so the status reads 200 although the
    // request failed. Callers can't take the status alone as proof of success.
    QTest::newRow("half a reply") << Reply::closeMidReply(R"({"id":3,"name":"three"})") << false << 200;
    // The delay of 3000 outlasts the time-out of 1 that the test sets. The body would be a valid
    // note, so an id of 3 would mean that the client had waited for it.
    QTest::newRow("past the time-out") << Reply::json(R"({"id":3})").withDelay(3000) << true << 0;
}

void TestMetadataClient::getOneTransportFailures()
{
    QFETCH(Reply, reply);
    QFETCH(bool, timedOut);
    QFETCH(int, status);
    m_service.server().route("GET", "/notes/3", reply);
    Client client(m_service.port(), "ada", TestHttp::ownConnectionsPassword());
    client.setTimeout(1);
    Util::JSONClientLastError scope(&client);
    const Note got = Requests::getOneById<Note>(client, scope, "", "/notes", 3, QString());
    QCOMPARE(got.id(), 0);
    QVERIFY(!got.isDirty());
    QVERIFY(client.didError());
    QCOMPARE(client.didTimeout(), timedOut);
    // A status of 0 in a row means that no reply arrived to take one from, so there is nothing to
    // compare.
    if (status)
        QCOMPARE(client.getHttpStatusCode(), status);
}

// Separates a list with nothing in it from a reply that is no list: both give no notes, but only
// the second sets an error.
void TestMetadataClient::getList_data()
{
    QTest::addColumn<QByteArray>("reply");
    QTest::addColumn<int>("status");
    QTest::addColumn<QList<int>>("ids");
    QTest::addColumn<bool>("failed");
    QTest::newRow("in reply order") << QByteArray(R"([{"id":4},{"id":2},{"id":9}])") << 200 << QList<int> {4, 2, 9}
                                    << false;
    // An element without an id is dropped without an error, so the result can be shorter than the
    // reply: three elements give the ids 4 and 9. Positions in the two lists need not match.
    QTest::newRow("refused element skipped")
        << QByteArray(R"([{"id":4},{"name":"x"},{"id":9}])") << 200 << QList<int> {4, 9} << false;
    QTest::newRow("empty list") << QByteArray("[]") << 200 << QList<int> {} << false;
    // A single record is refused here even though it would be valid on its own;
    // getListSingleAllowed() is the form that accepts it.
    QTest::newRow("object is no list") << QByteArray(R"({"id":4})") << 200 << QList<int> {} << true;
    QTest::newRow("bare 0") << QByteArray("0") << 200 << QList<int> {} << true;
    QTest::newRow("null") << QByteArray("null") << 200 << QList<int> {} << true;
    QTest::newRow("failed GET") << QByteArray(R"([{"id":4}])") << 500 << QList<int> {} << true;
}

void TestMetadataClient::getList()
{
    QFETCH(QByteArray, reply);
    QFETCH(int, status);
    QFETCH(QList<int>, ids);
    QFETCH(bool, failed);
    m_service.server().route("GET", "/notes", Reply::json(reply, status));
    Client client(m_service.port());
    Util::JSONClientLastError scope(&client);
    const QList<Note> notes = Requests::getList<Note>(client, scope, "/notes", QString());
    QList<int> got;
    for (const Note &each : notes) {
        // List elements are cleared of the marks their reading left, just like a single fetched
        // record.
        QVERIFY(!each.isDirty());
        got.append(each.id());
    }
    QCOMPARE(got, ids);
    QCOMPARE(client.didError(), failed);
}

// Here a lone object counts as a list of one: {"id":7} gives the id 7. It must still be accepted
// by the record, so an object without an id, like a plain text, gives an empty list.
void TestMetadataClient::getListSingleAllowed_data()
{
    QTest::addColumn<QByteArray>("reply");
    QTest::addColumn<QList<int>>("ids");
    QTest::newRow("list") << QByteArray(R"([{"id":1},{"id":2}])") << QList<int> {1, 2};
    QTest::newRow("one record") << QByteArray(R"({"id":7})") << QList<int> {7};
    QTest::newRow("refused record") << QByteArray(R"({"name":"x"})") << QList<int> {};
    QTest::newRow("text") << QByteArray(R"("hello")") << QList<int> {};
}

void TestMetadataClient::getListSingleAllowed()
{
    QFETCH(QByteArray, reply);
    QFETCH(QList<int>, ids);
    m_service.server().route("GET", "/notes", Reply::json(reply));
    Client client(m_service.port());
    Util::JSONClientLastError scope(&client);
    QList<int> got;
    for (const Note &each : Requests::getListSingleAllowed<Note>(client, scope, "API::getNotes:", "/notes"))
        got.append(each.id());
    QCOMPARE(got, ids);
}

// createId() returns what the reply converts to and does not judge it: anything that is no number
// reads as 0, and -1 is kept for a failed POST. Its callers have to test for an id above zero.
void TestMetadataClient::createId_data()
{
    QTest::addColumn<QByteArray>("reply");
    QTest::addColumn<int>("status");
    QTest::addColumn<int>("id");
    QTest::newRow("bare number") << QByteArray("42") << 200 << 42;
    QTest::newRow("object reads 0") << QByteArray(R"({"id":42})") << 200 << 0;
    QTest::newRow("text reads 0") << QByteArray(R"("created")") << 200 << 0;
    QTest::newRow("null reads 0") << QByteArray("null") << 200 << 0;
    // The body holds a usable 42, but the status is 500, so the id must not be taken from it.
    QTest::newRow("failed POST") << QByteArray("42") << 500 << -1;
}

void TestMetadataClient::createId()
{
    QFETCH(QByteArray, reply);
    QFETCH(int, status);
    QFETCH(int, id);
    m_service.server().route("POST", "/notes", Reply::json(reply, status));
    Client client(m_service.port());
    Util::JSONClientLastError scope(&client);
    Note record;
    record.setName("new");
    QCOMPARE(Requests::createId(client, scope, "/notes", record), id);
    const TestHttp::Request sent = m_service.server().lastRequest();
    QCOMPARE(sent.method, QByteArray("POST"));
    // The note has id 0, which toJSON() leaves out, so the service sees just the name.
    QCOMPARE(JSON::JSONToVariant(sent.body).toMap(), (QVariantMap {{"name", "new"}}));
    // createId() only reports the id. Putting it into the record is left to the caller.
    QCOMPARE(record.id(), 0);
}

namespace {

// Supplies what create() can't know about a record type: how to set its id, and how to read it
// back by id. The read-back opens its own error scope because it is a request of its own. The id
// setter matters when that read-back fails, since the caller's record then still has to receive
// the new id.
bool createNote(Client &client, Note &record)
{
    return Requests::create<Note>(
        client, "API::createNote:", "/notes", record, [](Note &created, int id) { created.setId(id); },
        [&client](int id) {
            Util::JSONClientLastError scope(&client);
            return Requests::getOneById<Note>(client, scope, "API::getNote:", "/notes", id, QString());
        });
}

} // namespace

// The full course of a create: the POST yields an id, a GET fetches that id, and the caller's
// record becomes the stored one without marks. As 11 is taken, the service hands out 12.
void TestMetadataClient::createReadsBack()
{
    m_service.put("notes", 11, note(11, "older"));
    Client client(m_service.port());
    Note record;
    record.setName("fresh");
    QVERIFY(createNote(client, record));
    QCOMPARE(record.id(), 12);
    QCOMPARE(record.name(), QStringLiteral("fresh"));
    QVERIFY(!record.isDirty());
    QVERIFY(!client.didError());
    const QList<TestHttp::Request> sent = m_service.server().requests();
    QCOMPARE(sent.size(), 2);
    QCOMPARE(sent.at(0).method, QByteArray("POST"));
    QCOMPARE(sent.at(1).path, QStringLiteral("/notes/12"));
}

// Replies that convert to 0 or less must not pass as a new id. The value 1, the smallest one
// allowed, marks the boundary from the other side.
void TestMetadataClient::createRefusesIdNotAboveZero_data()
{
    QTest::addColumn<QByteArray>("reply");
    QTest::addColumn<bool>("created");
    QTest::newRow("object reads 0") << QByteArray(R"({"id":5})") << false;
    QTest::newRow("text reads 0") << QByteArray(R"("done")") << false;
    QTest::newRow("bare 0") << QByteArray("0") << false;
    QTest::newRow("negative") << QByteArray("-3") << false;
    QTest::newRow("bare 1") << QByteArray("1") << true;
}

void TestMetadataClient::createRefusesIdNotAboveZero()
{
    QFETCH(QByteArray, reply);
    QFETCH(bool, created);
    m_service.server().route("POST", "/notes", Reply::json(reply));
    // The read-back would succeed for any id, so a refusal in this test can only come from the
    // check of the id. The request count confirms it: 1 for the POST alone, 2 when the GET
    // follows.
    m_service.server().route("GET", "/notes/*", Reply::json(R"({"id":1,"name":"stored"})"));
    Client client(m_service.port());
    Note record;
    record.setName("mine");
    QCOMPARE(createNote(client, record), created);
    QCOMPARE(m_service.server().requestCount(), created ? 2 : 1);
    // Never an empty record reported as created: a refused id leaves the caller's record.
    if (!created) {
        QCOMPARE(record.name(), QStringLiteral("mine"));
        // The mark stays as well, so the caller can correct the problem and post the same record
        // again.
        QVERIFY(record.isDirty());
        QVERIFY(client.didError());
    }
}

// Only the GET is scripted to fail; the POST is answered by the service itself, which stores the
// note under id 1. The result is true together with an error.
void TestMetadataClient::createKeepsNewIdWhenReadBackFails()
{
    m_service.server().route("GET", "/notes/*", Reply::text(503, "busy"));
    Client client(m_service.port());
    Note record;
    record.setName("kept");
    QVERIFY(createNote(client, record));
    // The record exists on the service: the caller keeps it with its id, and learns why it
    // was not read back; nothing is posted twice.
    QCOMPARE(record.id(), 1);
    QCOMPARE(record.name(), QStringLiteral("kept"));
    QVERIFY(client.didError());
    // The status belongs to the last request, the failed read-back, and not to the POST that
    // succeeded before it.
    QCOMPARE(client.getHttpStatusCode(), 503);
    QCOMPARE(m_service.count("notes"), 1);
    int posts = 0;
    // The comparison counts as 0 or 1, so the sum is the number of POSTs; a retry of the create
    // would make it 2.
    for (const TestHttp::Request &sent : m_service.server().requests())
        posts += sent.method == "POST";
    QCOMPARE(posts, 1);
}

// Here the POST's reply is the stored record itself, so no second request is needed. The reply has
// to prove itself before it may replace the caller's record, whatever the status says.
void TestMetadataClient::createWithRecordReply_data()
{
    QTest::addColumn<QByteArray>("reply");
    QTest::addColumn<int>("status");
    QTest::addColumn<bool>("keepMarks");
    QTest::addColumn<bool>("result");
    QTest::addColumn<int>("id");
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("dirty");
    QTest::newRow("stored record") << QByteArray(R"({"id":8,"name":"back"})") << 200 << false << true << 8 << "back"
                                   << false;
    // With keepMarks the fields read from the reply stay marked, so a following update would send
    // them back. Without it the record comes out clean, as in the row above.
    QTest::newRow("marks kept") << QByteArray(R"({"id":8,"name":"back"})") << 200 << true << true << 8 << "back"
                                << true;
    // A 200 reply that is not a valid stored record keeps the caller's record.
    QTest::newRow("invalid record leaves record")
        << QByteArray(R"({"name":"odd"})") << 200 << false << false << 0 << "mine" << true;
    QTest::newRow("page leaves record") << QByteArray("<html>busy</html>") << 200 << false << false << 0 << "mine"
                                        << true;
    QTest::newRow("empty reply leaves record") << QByteArray() << 200 << false << false << 0 << "mine" << true;
    // The id and name inside the error object would make a valid note. They must not be dug out,
    // since the reply reports a failure.
    QTest::newRow("error object leaves record")
        << QByteArray(R"({"error":{"id":8,"name":"back"}})") << 200 << false << false << 0 << "mine" << true;
    QTest::newRow("failed POST leaves record") << QByteArray() << 500 << false << false << 0 << "mine" << true;
}

void TestMetadataClient::createWithRecordReply()
{
    QFETCH(QByteArray, reply);
    QFETCH(int, status);
    QFETCH(bool, keepMarks);
    QFETCH(bool, result);
    QFETCH(int, id);
    QFETCH(QString, name);
    QFETCH(bool, dirty);
    m_service.server().route("POST", "/notes", Reply::json(reply, status));
    Client client(m_service.port());
    Util::JSONClientLastError scope(&client);
    Note record;
    record.setName("mine");
    QCOMPARE(
        Requests::createWithRecordReply(client, scope, "API::createNote:", "/notes", record, 0, keepMarks), result);
    QCOMPARE(record.id(), id);
    QCOMPARE(record.name(), name);
    QCOMPARE(record.isDirty(), dirty);
    // With status 200 the transport has nothing to complain about, so the refusal itself must
    // supply the error. The row with status 500 is left out because its error comes from the
    // failed request.
    if (!result && status == 200)
        QCOMPARE(client.getError(), QStringLiteral("Invalid reply"));
}

// One POST sends all records, and the reply lists their ids by position; each id above zero is
// then read back into its place. The rows show what a place holds when its id or its read-back is
// bad, and that one bad place does not stop the rest.
void TestMetadataClient::createList_data()
{
    QTest::addColumn<QStringList>("names");
    QTest::addColumn<QByteArray>("reply");
    QTest::addColumn<int>("status");
    QTest::addColumn<bool>("result");
    QTest::addColumn<QList<int>>("ids");
    QTest::addColumn<QStringList>("after");
    QTest::addColumn<QString>("error");
    const QStringList two {"a", "b"};
    QTest::newRow("stored records replace the list")
        << two << QByteArray("[4,5]") << 200 << true << QList<int> {4, 5} << QStringList {"four", "five"} << QString();
    QTest::newRow("empty list posts an empty array")
        << QStringList() << QByteArray("[]") << 200 << true << QList<int>() << QStringList() << QString();
    // The id 6 reads back as a record with id 0, which is invalid, so the result is false. The
    // record stands in the list as it was read, and 4 is still fetched after it.
    QTest::newRow("one read back invalid, every id fetched")
        << two << QByteArray("[6,4]") << 200 << false << QList<int> {0, 4} << QStringList {"zero", "four"} << QString();
    // Nothing is stored under 9, so its GET fails. As with a single create, the record exists, so
    // the sent "a" is kept with id 9 and the result stays true; the error text names the path that
    // failed.
    QTest::newRow("failed read-back keeps the sent record with its id")
        << two << QByteArray("[9,4]") << 200 << true << QList<int> {9, 4} << QStringList {"a", "four"}
        << QString("/notes/9");
    // An id of 0 can't be read back. Its place is filled with an empty record, not with the one
    // that was sent, so the other places still match their ids.
    QTest::newRow("id 0 stands empty, not read back")
        << two << QByteArray("[0,4]") << 200 << false << QList<int> {0, 4} << QStringList {"", "four"} << QString();
    // The text "x" converts to 0 and ends like an id of 0: an empty record in second place.
    QTest::newRow("id that is no number") << two << QByteArray(R"([4,"x"])") << 200 << false << QList<int> {4, 0}
                                          << QStringList {"four", ""} << QString();
    QTest::newRow("failed POST leaves list")
        << two << QByteArray() << 500 << false << QList<int> {0, 0} << two << QString();
    // Before any id is known the list must stay as it was: both names are there and both ids are
    // still 0.
    QTest::newRow("reply no array leaves list") << two << QByteArray(R"({"ids":[4,5]})") << 200 << false
                                                << QList<int> {0, 0} << two << QString("Invalid reply");
    // Two records but one id: what was reported is read back, and the list shrinks to it. The
    // false result and the error tell the caller that a record is unaccounted for.
    QTest::newRow("fewer ids than records") << two << QByteArray("[4]") << 200 << false << QList<int> {4}
                                            << QStringList {"four"} << QString("Invalid reply");
    QTest::newRow("empty reply for records")
        << two << QByteArray("[]") << 200 << false << QList<int>() << QStringList() << QString("Invalid reply");
}

void TestMetadataClient::createList()
{
    QFETCH(QStringList, names);
    QFETCH(QByteArray, reply);
    QFETCH(int, status);
    QFETCH(bool, result);
    QFETCH(QList<int>, ids);
    QFETCH(QStringList, after);
    QFETCH(QString, error);
    m_service.put("notes", 4, note(4, "four"));
    m_service.put("notes", 5, note(5, "five"));
    // Read back, but not a stored note.
    m_service.server().route("GET", "/notes/6", Reply::json(R"({"id":0,"name":"zero"})"));
    m_service.server().route("POST", "/notes", Reply::json(reply, status));
    Client client(m_service.port());
    QList<Note> records;
    for (const QString &name : names) {
        records.append(Note());
        records.last().setName(name);
    }
    // The id setter is used where a read-back fails and the sent record is kept; the other
    // function fetches one id at a time under its own error scope.
    const bool created = Requests::createList<Note>(
        client, "API::createNotes:", "/notes", records, [](Note &kept, int id) { kept.setId(id); },
        [&client](int id) {
            Util::JSONClientLastError scope(&client);
            return Requests::getOneById<Note>(client, scope, "API::getNote:", "/notes", id, QString());
        });
    QCOMPARE(created, result);
    QList<int> gotIds;
    QStringList gotNames;
    for (const Note &record : records) {
        gotIds.append(record.id());
        gotNames.append(record.name());
    }
    QCOMPARE(gotIds, ids);
    QCOMPARE(gotNames, after);
    if (!error.isEmpty())
        QVERIFY2(client.getError().contains(error), qPrintable(client.getError()));
    // A true result can come with an error, when one read-back failed, so only the rows that
    // expect no text are checked for a clean end.
    if (result && error.isEmpty())
        QVERIFY(!client.didError());
    // One POST of every record whole, in order.
    const TestHttp::Request post = m_service.server().requests().value(0);
    // value(0) gives an empty request if none was sent, so a missing POST fails at this comparison
    // instead of reading outside the list.
    QCOMPARE(post.method, QByteArray("POST"));
    QVariantList sent;
    for (const QString &name : names)
        sent.append(QVariantMap {{"name", name}});
    QCOMPARE(JSON::JSONToVariant(post.body), QVariant(sent));
}

// An update sends the marked fields and clears the marks only on success. With nothing marked it
// still sends an empty object, so the caller gets an answer from the service either way.
void TestMetadataClient::updateSendsChangedFields_data()
{
    QTest::addColumn<bool>("changeName");
    QTest::addColumn<int>("status");
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<bool>("result");
    QTest::newRow("changed name") << true << 200 << QByteArray(R"({"name":"renamed"})") << true;
    QTest::newRow("nothing changed still sends") << false << 200 << QByteArray("{}") << true;
    QTest::newRow("failed PUT keeps marks") << true << 500 << QByteArray(R"({"name":"renamed"})") << false;
}

void TestMetadataClient::updateSendsChangedFields()
{
    QFETCH(bool, changeName);
    QFETCH(int, status);
    QFETCH(QByteArray, body);
    QFETCH(bool, result);
    m_service.put("notes", 2, note(2, "two"));
    // Otherwise the service handles the PUT itself, so that the stored record can be checked at
    // the end.
    if (status != 200)
        m_service.server().route("PUT", "/notes/2", Reply::text(status));
    Client client(m_service.port());
    Util::JSONClientLastError scope(&client);
    Note record;
    record.fromJSON(note(2, "two"));
    // fromJSON() has marked both fields. Without clearing them the PUT would hold the id and the
    // name in each row, instead of {"name":"renamed"} or {}.
    record.clearDirty();
    if (changeName)
        record.setName("renamed");
    QCOMPARE(Requests::update(client, scope, "API::updateNote:", "/notes/2", record), result);
    const TestHttp::Request sent = m_service.server().lastRequest();
    QCOMPARE(sent.method, QByteArray("PUT"));
    QCOMPARE(JSON::JSONToVariant(sent.body), JSON::JSONToVariant(body));
    // Marks remain only if the PUT failed and there was a change to lose; trying again then sends
    // the same field.
    QCOMPARE(record.isDirty(), !result && changeName);
    // The unchanged row sent {}, and the stored name must still be "two": fields missing from the
    // body are left alone.
    if (result)
        QCOMPARE(m_service.record("notes", 2).value("name").toString(), changeName ? "renamed" : "two");
}

// A delete can answer with one entry per part, each with or without an error text. One error is
// enough to make the whole call fail, even with status 200.
void TestMetadataClient::deleteItem_data()
{
    QTest::addColumn<QByteArray>("reply");
    QTest::addColumn<int>("status");
    QTest::addColumn<bool>("result");
    QTest::addColumn<QString>("lastError");
    // The texts are joined in key order with nothing put between them; the space in the result
    // comes from the end of the first text.
    QTest::newRow("first and third failed")
        << QByteArray(R"({"1":{"error":"locked. "},"2":{},"3":{"error":"in use."}})") << 200 << false
        << "locked. in use.";
    QTest::newRow("no errors") << QByteArray(R"({"1":{},"2":{"ok":true}})") << 200 << true << QString();
    // A delete has nothing to return, so an empty body counts as success here, while for
    // createWithRecordReply() it is an invalid reply.
    QTest::newRow("empty reply") << QByteArray() << 200 << true << QString();
    QTest::newRow("failed DELETE") << QByteArray() << 500 << false << QString();
    // The deletion happened: no content is success.
    QTest::newRow("no content") << QByteArray() << 204 << true << QString();
    // A 200 reply that reports an error all the same is a failure.
    QTest::newRow("error object") << QByteArray(R"({"error":{"message":"clip is locked"}})") << 200 << false
                                  << QString();
}

void TestMetadataClient::deleteItem()
{
    QFETCH(QByteArray, reply);
    QFETCH(int, status);
    QFETCH(bool, result);
    QFETCH(QString, lastError);
    m_service.server().route("DELETE", "/clips/*", Reply::json(reply, status));
    Client client(m_service.port());
    Util::JSONClientLastError scope(&client);
    QCOMPARE(client.deleteItem("/clips/4", scope), result);
    QCOMPARE(m_service.server().lastRequest().method, QByteArray("DELETE"));
    // Only the row with entry errors fixes the text; the others are judged by the error state
    // below.
    if (!lastError.isEmpty())
        QCOMPARE(client.getError(), lastError);
    QCOMPARE(client.didError(), !result);
}

// The same rule with the service's own replies instead of scripted ones: a refused delete leaves
// both clips stored and passes on the service's message, and the next delete works and removes
// one.
void TestMetadataClient::deleteItemThroughService()
{
    m_service.put("clips", 4, note(4, "locked"));
    m_service.put("clips", 5, note(5, "free"));
    m_service.setDeleteError("clips", 4, "clip is locked");
    Client client(m_service.port());
    Util::JSONClientLastError scope(&client);
    QVERIFY(!client.deleteItem("/clips/4", scope));
    QCOMPARE(client.getError(), QStringLiteral("clip is locked"));
    QCOMPARE(m_service.count("clips"), 2);
    // The second request gets a scope of its own, while the first, with its failure, is still
    // alive.
    Util::JSONClientLastError second(&client);
    QVERIFY(client.deleteItem("/clips/5", second));
    QCOMPARE(m_service.count("clips"), 1);
}

// Each kind of request is a row, since each has to record its outcome for the calling thread.
void TestMetadataClient::lastErrorPerThread_data()
{
    QTest::addColumn<QString>("form");
    QTest::newRow("get one") << "get";
    QTest::newRow("get list") << "list";
    QTest::newRow("create id") << "create";
    QTest::newRow("update") << "update";
    QTest::newRow("delete") << "delete";
}

// One thread's failure is not another's: each sees the outcome of its own last request.
void TestMetadataClient::lastErrorPerThread()
{
    QFETCH(QString, form);
    m_service.put("notes", 1, note(1, "fine"));
    m_service.server().route("*", "/bad/*", Reply::text(404, "gone"));
    // Two routes are needed because list and create go to the collection itself, and the other
    // forms to a path below it.
    m_service.server().route("*", "/bad", Reply::text(404, "gone"));
    Client client(m_service.port());
    // Runs the form against the stored note's collection or the failing one.
    const auto run = [&client, form](const QString &collection) {
        Util::JSONClientLastError scope(&client);
        Note record;
        record.setName("x");
        if (form == "get")
            return Requests::getOneById<Note>(client, scope, "", collection, 1, QString()).id() == 1;
        if (form == "list")
            return !Requests::getList<Note>(client, scope, collection, QString()).isEmpty();
        if (form == "create")
            return Requests::createId(client, scope, collection, record) > 0;
        if (form == "update")
            return Requests::update(client, scope, "", collection + "/1", record);
        return Requests::remove(client, scope, "", collection + "/1");
    };
    // The other thread fails first and looks at its error only after this thread's success.
    std::atomic<bool> otherSucceeded {true};
    std::atomic<bool> otherSawError {false};
    // The semaphores fix the order: the other thread fails, this thread checks and then succeeds,
    // and only then does the other look at its error. Without them the two requests might not
    // overlap in the way being tested.
    QSemaphore failed;
    QSemaphore succeeded;
    QThread *other = QThread::create([&] {
        otherSucceeded = run("/bad");
        failed.release();
        succeeded.acquire();
        otherSawError = client.didError();
    });
    other->start();
    failed.acquire();
    // This thread has sent nothing yet, so an error here could only have come from the other
    // thread.
    QVERIFY(!client.didError());
    const bool succeededHere = run("/notes");
    succeeded.release();
    // The wait has a limit of 30 seconds, so a stuck thread fails the test rather than hanging it.
    // The flags are compared only after the thread has ended.
    QVERIFY(other->wait(30000));
    delete other;
    QVERIFY(succeededHere);
    QVERIFY(!client.didError());
    QVERIFY(!otherSucceeded);
    QVERIFY(otherSawError);
}

// The label goes to the log even though id 0 sends no request, so this test needs no reply from
// the service. Each capture has its own block, which keeps the two halves apart.
void TestMetadataClient::labelsOnlyWhileLogging()
{
    Client client(m_service.port());
    Util::JSONClientLastError scope(&client);
    {
        MessageCapture capture;
        Requests::getOneById<Note>(client, scope, "API::getNote:", "/notes", 0, QString());
        QVERIFY(!capture.mentions("API::getNote:"));
    }
    client.enabledLogging(true);
    {
        MessageCapture capture;
        Requests::getOneById<Note>(client, scope, "API::getNote:", "/notes", 0, QString());
        QVERIFY(capture.mentions("API::getNote:"));
    }
}

// The warning comes with each call and not just the first: two calls give two messages. Setting a
// user stops it.
void TestMetadataClient::facadeWarnsUntilUserIsSet()
{
    const char warning[] = "QormAPI::client() - attempt to use client before setting username and password";
    {
        MessageCapture capture;
        QormAPI::client();
        QormAPI::client();
        QCOMPARE(capture.count(QtWarningMsg, warning), 2);
    }
    QormAPI::setUser("ada", "secret");
    {
        MessageCapture capture;
        QCOMPARE(QormAPI::client()->user(), QStringLiteral("ada"));
        QCOMPARE(capture.count(QtWarningMsg, warning), 0);
    }
    // Both accessors must hand out the same client, or a user or time-out set through one would be
    // missing from the other.
    QCOMPARE(QormAPI::client(), QormAPI::client_());
    // The facade outlives this test, so the user is emptied again for those that follow.
    QormAPI::setUser(QString(), QString());
}

// The first check needs the default of 60 to be untouched, so the test sets it back after trying
// 30.
void TestMetadataClient::facadeTimeout()
{
    QCOMPARE(QormAPI::timeout(), 60);
    QormAPI::setTimeout(30);
    QCOMPARE(QormAPI::timeout(), 30);
    QormAPI::setTimeout(60);
}

void TestMetadataClient::facadeChecksAndConnection()
{
    {
        MessageCapture capture;
        QormAPI::enableChecks();
        QormAPI::disabledChecks();
        // The whole list is compared, so the two calls may write no other debug message, and must
        // write these in this order.
        QCOMPARE(capture.debugs(), QStringList({"Qorm API - enabling checks", "Qorm API - disabling checks"}));
    }
    // The shared client finds the metadata service where the service monitor says.
    QCOMPARE(QormAPI::client_()->address(), QHostAddress(QHostAddress::LocalHost));
    // An empty address makes the monitor's answer useless, so the connection check has to fail
    // while looking for the service, before anything is sent.
    ServiceMonitor::instance()->setOverrideHost(Qorm::MetadataService, QHostAddress());
    {
        MessageCapture capture;
        QVERIFY(!QormAPI::checkConnection());
        QVERIFY(capture.mentions("JSONClient: no address for"));
    }
    // Undoes the override. Left in place, later tests in this process would find no metadata
    // service through the monitor.
    TestMetadata::routeServicesToLocalHost();
    QCOMPARE(m_service.server().requestCount(), 0);
}

// A second login while another thread is mid-request: every request carries one whole pair
// of credentials, never a name of one login with the password of another.
void TestMetadataClient::facadeCredentialsChangeWhileRequesting()
{
    Client client(m_service.port(), QStringLiteral("user0"));
    std::atomic<bool> stop {false};
    QThread *login = QThread::create([&] {
        for (int i = 1; !stop; ++i) {
            // Name and password end in the same digit, which switches between 0 and 1 on each
            // round. A mixed pair such as user1 with pass0 can thus be recognised from the last
            // characters alone.
            client.setUser(QStringLiteral("user%1").arg(i % 2), QStringLiteral("pass%1").arg(i % 2));
            // Logging and time-out are switched along with the login, so that these settings too
            // are written while the other thread is using them.
            client.enabledLogging(i % 2);
            client.setTimeout(30 + i % 2);
        }
    });
    // Gives the client a matching pair before the thread starts; otherwise the first comparison
    // could meet the password the client was built with.
    client.setUser("user0", "pass0");
    login->start();
    for (int i = 0; i < 50; ++i) {
        // Takes name and password in one call. Two separate reads could fall on either side of a
        // login and give a mixed pair without any error in the client.
        const Credentials pair = client.credentials();
        QCOMPARE(pair.password().right(1), pair.userName().right(1));
        Util::JSONClientLastError scope(&client);
        // No note is stored, so the result does not matter; the request is made for the headers it
        // sends.
        Requests::getOneById<Note>(client, scope, "", "/notes", 1, QString());
    }
    stop = true;
    // The thread uses the client and the stop flag by reference, so it must have ended before they
    // go out of scope.
    QVERIFY(login->wait(30000));
    delete login;
    for (const TestHttp::Request &sent : m_service.server().requests()) {
        const QByteArray user = sent.header("X-Qorm-User");
        QVERIFY(user == "user0" || user == "user1");
    }
}

// These tests need no GUI, so the main function creates just a QCoreApplication. The moc output is
// included last because the class with Q_OBJECT is declared in this .cpp.
QTEST_GUILESS_MAIN(TestMetadataClient)
#include "tst_metadataclient.moc"
