/*
 * Runs the comment requests of the metadata client against a local test service and checks
 * targets, bodies, replies and marks. Log entries and sequence markers have separate client
 * methods for the same operations, so small helpers take a bool and pick the method, which lets
 * most tests run one body over both kinds. The tests share one service object: it is started once
 * and reset before each test function run, after which a test sets routes or records, builds a
 * client on the service's port, makes calls and inspects what arrived. The last test reads
 * comments out of a clip record instead of a thread.
 */
#include "MessageCapture.h"
#include "MetadataTestClient.h"
#include "TestMetadataService.h"

#include "records/logentries/LogEntryCommentThreadData.h"

#include <QtTest>

using MetadataTest::Client;
using TestHttp::Reply;
using Comment = Qorm::LogEntryCommentThreadData;
using Comments = QList<Qorm::LogEntryCommentThreadData>;

// The same operation on either kind of thread: true for sequence markers.
using Call = std::function<QVariant(Client &, bool markers)>;
// QTest columns travel as QVariant, so both types must be declared as metatypes before addColumn
// and QFETCH can use them. The macro has to stand at global scope, hence its place before the
// unnamed namespace.
Q_DECLARE_METATYPE(Call)
Q_DECLARE_METATYPE(TestHttp::Reply)

namespace {

// The setter marks the text as changed and nothing else is touched, so a create or update with
// this comment sends the key "comment" alone.
Comment textOnly(const QString &text)
{
    Comment comment;
    comment.setComment(text);
    return comment;
}

QList<int> ids(const Comments &comments)
{
    QList<int> result;
    for (const Comment &comment : comments)
        result.append(comment.commentId());
    return result;
}

QStringList texts(const Comments &comments)
{
    QStringList result;
    for (const Comment &comment : comments)
        result.append(comment.comment());
    return result;
}

// The comment is taken by non-const reference because a successful create writes the new comment
// id and the entry id into it.
bool create(Client &c, bool markers, int entryId, Comment &comment)
{
    return markers ? c.createSequenceMarkerComment(entryId, comment) : c.createLogEntryComment(entryId, comment);
}

Comments list(Client &c, bool markers, int entryId)
{
    return markers ? c.getSequenceMarkerComments(entryId) : c.getLogEntryComments(entryId);
}

// The flag goes out as include_comments=true or false, so a request is made either way.
Comments embedded(Client &c, bool markers, int entryId, bool include)
{
    return markers ? c.getEmbeddedSequenceMarkerComments(entryId, include)
                   : c.getEmbeddedLogEntryComments(entryId, include);
}

bool readOne(Client &c, bool markers, int entryId, int commentId, Comment &comment)
{
    return markers ? c.getSequenceMarkerComment(entryId, commentId, comment)
                   : c.getLogEntryComment(entryId, commentId, comment);
}

bool update(Client &c, bool markers, int entryId, int commentId, const Comment &comment)
{
    return markers ? c.updateSequenceMarkerComment(entryId, commentId, comment)
                   : c.updateLogEntryComment(entryId, commentId, comment);
}

bool remove(Client &c, bool markers, int entryId, int commentId)
{
    return markers ? c.deleteSequenceMarkerComment(entryId, commentId) : c.deleteLogEntryComment(entryId, commentId);
}

} // namespace

// Comment threads of log entries and sequence markers against the stand-in.
class TestMetadataCommentRequests : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();

    void mirroredRequests_data();
    void mirroredRequests();
    void createdIds_data();
    void createdIds();
    void threadRoundTrip_data();
    void threadRoundTrip();
    void listReplies_data();
    void listReplies();
    void readOneOddReply();
    void updateSendsOnlyMarked();
    void clipLogEntryComments_data();
    void clipLogEntryComments();

private:
    TestMetadataService m_service;
};

void TestMetadataCommentRequests::initTestCase()
{
    QVERIFY(m_service.start());
    TestMetadata::routeServicesToLocalHost();
}

// QTest calls this before each data row. Tests compare the complete list of received requests, so
// requests or routes left from the row before would make them fail.
void TestMetadataCommentRequests::init()
{
    m_service.reset();
}

// Each row is written once with %1 for the collection and then added twice. "POST /%1/5/comments"
// becomes "POST /log_entries/5/comments" and "POST /sequence_markers/5/comments".
void TestMetadataCommentRequests::mirroredRequests_data()
{
    QTest::addColumn<Call>("call");
    QTest::addColumn<QString>("target"); // %1: the collection of the thread
    QTest::addColumn<QString>("label"); // %1 as above; empty: none

    const auto rows = QList<std::tuple<const char *, Call, QString, QString>> {
        {"create",
            [](Client &c, bool m) {
                Comment x = textOnly("hi");
                return create(c, m, 5, x);
            },
            "POST /%1/5/comments", "API:: create %1 comment"},
        {"list", [](Client &c, bool m) { return list(c, m, 5).size(); }, "GET /%1/5/comments", "API:: get %1 comments"},
        {"embedded", [](Client &c, bool m) { return embedded(c, m, 5, true).size(); },
            "GET /%1/5?include_comments=true", "API:: get %1 comments"},
        {"embedded, not included", [](Client &c, bool m) { return embedded(c, m, 5, false).size(); },
            "GET /%1/5?include_comments=false", "API:: get %1 comments"},
        {"read one",
            [](Client &c, bool m) {
                Comment x;
                return readOne(c, m, 5, 8, x);
            },
            "GET /%1/5/comments/8", "API:: get %1 comment"},
        {"update", [](Client &c, bool m) { return update(c, m, 5, 8, textOnly("x")); }, "PUT /%1/5/comments/8",
            "API:: update %1 comment"},
        {"delete", [](Client &c, bool m) { return remove(c, m, 5, 8); }, "DELETE /%1/5/comments/8", QString()},
    };
    for (const auto &[name, call, target, label] : rows) {
        // The wrapper ignores its own bool and fixes the kind of thread, so the callable and the
        // expected target cannot drift apart. The init-capture copies the callable, as a
        // structured binding cannot be captured by name before C++20 and the row outlives this
        // loop.
        QTest::addRow("%s, log entries", name) << Call([call = call](Client &c, bool) { return call(c, false); })
                                               << target.arg("log_entries") << label.arg("log_entries");
        QTest::addRow("%s, sequence markers", name) << Call([call = call](Client &c, bool) { return call(c, true); })
                                                    << target.arg("sequence_markers") << label.arg("sequence_markers");
    }
}

void TestMetadataCommentRequests::mirroredRequests()
{
    QFETCH(Call, call);
    QFETCH(QString, target);
    QFETCH(QString, label);
    // One body serves all seven operations: "1" is a valid id for create, and what the others make
    // of it doesn't matter, since the result of the call is dropped.
    m_service.server().route("*", "/*", Reply::text(200, "1"));
    Client client(m_service.port());
    client.enabledLogging(true);
    MessageCapture capture;
    // The false has no effect here, because the row's wrapper has already chosen the kind.
    call(client, false);
    // Comparing with a one-element list also proves that the call sent exactly one request.
    QCOMPARE(MetadataTest::targets(m_service.server().requests()), QStringList {target});
    QCOMPARE(MetadataTest::labels(capture.debugs()), label.isEmpty() ? QStringList() : QStringList {label});
}

void TestMetadataCommentRequests::createdIds_data()
{
    QTest::addColumn<bool>("markers");
    QTest::addColumn<Reply>("reply");
    QTest::addColumn<bool>("result");
    QTest::addColumn<int>("commentId"); // afterwards
    // Eleven replies for two kinds give 22 rows. A failed create is expected to leave the id at
    // -1, the value of a comment that has none.
    for (const bool markers : {false, true}) {
        const char *kind = markers ? "markers" : "entries";
        QTest::addRow("%s: decimal id", kind) << markers << Reply::text(200, "7") << true << 7;
        QTest::addRow("%s: id with a line end", kind) << markers << Reply::text(200, "7\r\n") << true << 7;
        QTest::addRow("%s: id 0", kind) << markers << Reply::text(200, "0") << false << -1;
        QTest::addRow("%s: negative", kind) << markers << Reply::text(200, "-3") << false << -1;
        // The digits alone would be a valid id; the leading sign is enough to reject the reply.
        QTest::addRow("%s: signed", kind) << markers << Reply::text(200, "+3") << false << -1;
        QTest::addRow("%s: letters", kind) << markers << Reply::text(200, "abc") << false << -1;
        QTest::addRow("%s: JSON object", kind) << markers << Reply::json(R"({"comment_id":7})") << false << -1;
        QTest::addRow("%s: fraction", kind) << markers << Reply::text(200, "7.5") << false << -1;
        // 99999999999 is above 2147483647, the largest 32-bit int, so it must be refused instead
        // of being cut down to some other id.
        QTest::addRow("%s: too large", kind) << markers << Reply::text(200, "99999999999") << false << -1;
        QTest::addRow("%s: empty", kind) << markers << Reply::text(200, "") << false << -1;
        // The body is a valid id on purpose, so only the status can cause the failure.
        QTest::addRow("%s: failed", kind) << markers << Reply::text(500, "7") << false << -1;
    }
}

void TestMetadataCommentRequests::createdIds()
{
    QFETCH(Reply, reply);
    QFETCH(bool, result);
    QFETCH(int, commentId);
    QFETCH(bool, markers);
    m_service.server().route("POST", "/*", reply);
    Client client(m_service.port());
    Comment comment = textOnly("Lovely shot");
    QCOMPARE(create(client, markers, 5, comment), result);
    // Only the text was set, so only the text is sent.
    QCOMPARE(MetadataTest::bodyOf(m_service.server().lastRequest()).toMap(), QVariantMap({{"comment", "Lovely shot"}}));
    QCOMPARE(comment.commentId(), commentId);
    // The entry id is filled in together with the comment id, so after a failure neither is set
    // and neither is marked.
    QCOMPARE(comment.entryId(), result ? 5 : -1);
    QCOMPARE(comment.isDirty(Qorm::CommentThreadCommentId), result);
    QCOMPARE(comment.isDirty(Qorm::CommentThreadEntryId), result);
    // Create does not clear marks: the text is still marked after success as well as after
    // failure.
    QVERIFY(comment.isDirty(Qorm::CommentThreadComment));
    QCOMPARE(client.didError(), !result);
}

void TestMetadataCommentRequests::threadRoundTrip_data()
{
    QTest::addColumn<bool>("markers");
    QTest::addColumn<QString>("collection");
    QTest::newRow("log entries") << false << "log_entries";
    QTest::newRow("sequence markers") << true << "sequence_markers";
}

void TestMetadataCommentRequests::threadRoundTrip()
{
    QFETCH(bool, markers);
    QFETCH(QString, collection);
    m_service.put(collection, 5, {{"name", "entry"}});
    Client client(m_service.port());
    Comment first = textOnly("first");
    Comment second = textOnly("second");
    second.setReplyingTo(1);
    Comment elsewhere = textOnly("other entry");
    QVERIFY(create(client, markers, 5, first));
    QVERIFY(create(client, markers, 5, second));
    // Entry 6 is never put into the service, yet a comment can be created on it. It serves as the
    // foreign thread for the last check.
    QVERIFY(create(client, markers, 6, elsewhere));
    QCOMPARE(first.commentId() > 0 && second.commentId() > first.commentId(), true);

    QCOMPARE(texts(list(client, markers, 5)), QStringList({"first", "second"}));
    QCOMPARE(ids(list(client, markers, 5)), QList<int>({first.commentId(), second.commentId()}));
    QCOMPARE(texts(embedded(client, markers, 5, true)), QStringList({"first", "second"}));
    // Two comments exist at this point, so the empty list comes from the flag and not from an
    // empty thread.
    QVERIFY(embedded(client, markers, 5, false).isEmpty());

    Comment read;
    QVERIFY(readOne(client, markers, 5, second.commentId(), read));
    QCOMPARE(read.comment(), QString("second"));
    QCOMPARE(read.replyingTo(), 1);
    QCOMPARE(read.entryId(), 5);

    // A fresh object with one marked field makes this a partial update. The text is not sent, and
    // the later read shows that it is still "second".
    Comment change;
    change.setResolved(true);
    QVERIFY(update(client, markers, 5, second.commentId(), change));
    // Update takes the comment as const, so the caller's marks outlive a successful call.
    QVERIFY(change.isDirty(Qorm::CommentThreadResolved));
    QVERIFY(readOne(client, markers, 5, second.commentId(), read));
    QVERIFY(read.resolved());
    QCOMPARE(read.comment(), QString("second"));

    QVERIFY(remove(client, markers, 5, first.commentId()));
    QCOMPARE(texts(list(client, markers, 5)), QStringList({"second"}));
    QVERIFY(!readOne(client, markers, 5, first.commentId(), read));
    // The id exists, but under entry 6. A comment can be removed only through the entry it belongs
    // to.
    QVERIFY(!remove(client, markers, 5, elsewhere.commentId()));
}

// Both list forms get the same reply. The plain list needs an array at the top, the embedded one
// an object with an array under "comments", so no row fills both columns.
void TestMetadataCommentRequests::listReplies_data()
{
    QTest::addColumn<Reply>("reply");
    QTest::addColumn<QStringList>("listed"); // the texts of the plain list
    QTest::addColumn<QStringList>("embedded"); // the texts of the embedded list

    QTest::newRow("empty array") << Reply::json("[]") << QStringList() << QStringList();
    QTest::newRow("object") << Reply::json(R"({"comments":[{"comment":"a"}]})") << QStringList() << QStringList {"a"};
    QTest::newRow("object without comments") << Reply::json(R"({"id":5})") << QStringList() << QStringList();
    QTest::newRow("comments not a list") << Reply::json(R"({"comments":{"comment":"a"}})") << QStringList()
                                         << QStringList();
    QTest::newRow("not JSON") << Reply::json("[{") << QStringList() << QStringList();
    // Elements that are no objects are not skipped; each becomes an empty comment, so the count
    // stays that of the reply.
    QTest::newRow("three numbers: three empty comments")
        << Reply::json("[1,2,3]") << QStringList {"", "", ""} << QStringList();
    QTest::newRow("in reply order") << Reply::json(R"([{"comment":"b"},{"comment":"a"}])") << QStringList {"b", "a"}
                                    << QStringList();
    QTest::newRow("failed") << Reply::json(R"([{"comment":"b"}])", 500) << QStringList() << QStringList();
}

void TestMetadataCommentRequests::listReplies()
{
    QFETCH(Reply, reply);
    QFETCH(QStringList, listed);
    QFETCH(QStringList, embedded);
    m_service.server().route("GET", "/*", reply);
    Client client(m_service.port());
    for (const bool markers : {false, true}) {
        QCOMPARE(texts(list(client, markers, 5)), listed);
        // The local variable hides the helper of the same name, hence the "::". The flag shapes
        // only the request: with false passed, the "object" row still yields "a" because the reply
        // contains it.
        QCOMPARE(texts(::embedded(client, markers, 5, false)), embedded);
    }
}

void TestMetadataCommentRequests::readOneOddReply()
{
    m_service.server().route("GET", "/*", Reply::json("[1,2]"));
    Client client(m_service.port());
    Comment comment = textOnly("kept");
    // A list where one comment belongs is a failed read that leaves the comment as it was.
    QVERIFY(!readOne(client, false, 5, 8, comment));
    QCOMPARE(comment.comment(), QString("kept"));
    QCOMPARE(comment.dirty(), textOnly("kept").dirty());
    QVERIFY(client.didError());
    QVERIFY2(client.getError().endsWith("answered with a list, not a comment"), qPrintable(client.getError()));
}

// With the marks cleared there is nothing to send, but the update still goes out with an empty
// object and counts as successful.
void TestMetadataCommentRequests::updateSendsOnlyMarked()
{
    Client client(m_service.port());
    m_service.server().route("PUT", "/*", Reply::json("true"));
    Comment comment = textOnly("unchanged");
    comment.clearDirtyFlags();
    QVERIFY(update(client, true, 5, 8, comment));
    QCOMPARE(m_service.server().lastRequest().body.trimmed(), QByteArray("{}"));
}

void TestMetadataCommentRequests::clipLogEntryComments_data()
{
    QTest::addColumn<QByteArray>("record");
    QTest::addColumn<int>("logEntryId");
    QTest::addColumn<QStringList>("texts");

    // For id 5 the first marker gives a and b, the fourth gives d, and the last matches but adds
    // nothing because its comments are a string.
    const QByteArray markers = R"({"clip_id":7,"capture":{"markers":[
        {"log_entry_id":5,"comments":[{"comment":"a"},{"comment":"b"}]},
        {"log_entry_id":6,"comments":[{"comment":"c"}]},
        {"comments":[{"comment":"no id"}]},
        {"log_entry_id":5,"comments":[{"comment":"d"}]},
        {"log_entry_id":5,"comments":"not a list"}]}})";
    QTest::newRow("every matching marker, in order") << markers << 5 << QStringList {"a", "b", "d"};
    QTest::newRow("one marker") << markers << 6 << QStringList {"c"};
    // A marker without log_entry_id reads as id 0, so asking for 0 returns the comments of just
    // those markers.
    QTest::newRow("id 0: markers without an id") << markers << 0 << QStringList {"no id"};
    QTest::newRow("no match") << markers << 9 << QStringList();
    QTest::newRow("no capture") << QByteArray(R"({"clip_id":7})") << 5 << QStringList();
    QTest::newRow("no markers") << QByteArray(R"({"clip_id":7,"capture":{}})") << 5 << QStringList();
    QTest::newRow("markers not a list") << QByteArray(R"({"capture":{"markers":{"log_entry_id":5}}})") << 5
                                        << QStringList();
}

void TestMetadataCommentRequests::clipLogEntryComments()
{
    QFETCH(QByteArray, record);
    QFETCH(int, logEntryId);
    QFETCH(QStringList, texts);
    m_service.put("clips", 7, JSON::JSONToVariant(record).toMap());
    Client client(m_service.port());
    QCOMPARE(::texts(client.getClipLogEntryComments(7, logEntryId)), texts);
    // The target carries no log entry id: the client fetches the clip with all its markers and
    // picks the matching ones itself.
    QCOMPARE(MetadataTest::targets(m_service.server().requests()),
        QStringList {"GET /clips/7?markers=true&marker_comments=true"});
    // Clip 8 was never stored. The list is empty as for a clip without matches, so the error state
    // is what tells a failed read apart.
    QVERIFY(client.getClipLogEntryComments(8, logEntryId).isEmpty());
    QVERIFY(client.didError());
}

// The guiless main creates a QCoreApplication, enough for networking without a display. The moc
// file must be included because the Q_OBJECT class is defined in this source file.
QTEST_GUILESS_MAIN(TestMetadataCommentRequests)
#include "tst_metadatacommentrequests.moc"
