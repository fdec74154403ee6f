// The metadata stand-in answers each list query with the records it names, as the service does:
// over records of several captures, clips, sequences, project owners and field kinds, every query
// of a table lists exactly its rows in id order, both as the query is written and as the
// program's own client asks it (the log entries of a capture or a clip, optionally of some
// sources; the markers of a sequence; the projects a user sees; the custom fields of a kind; a
// user by name).
#include "LocalServices.h"
#include "TestMetadataService.h"

#include "records/logentries/LogEntryData.h"
#include "records/metadata/CustomMetaDataFieldData.h"
#include "records/projects/ProjectData.h"
#include "records/projects/SequenceData.h"
#include "records/projects/SequenceMarkerData.h"
#include "records/users/UserAndGroupData.h"
#include "util/json/JSON.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QtTest>

namespace {

// The field that tells a collection's records apart in these tests.
QString labelKey(const QString &collection)
{
    // Takes the collection as it appears in the request path. Projects and custom fields both fall
    // through to "name"; a new collection with another label key needs a branch here, or its rows
    // would read as empty strings.
    if (collection == QLatin1String("log_entries") || collection == QLatin1String("sequence_markers"))
        return QStringLiteral("comment");
    if (collection == QLatin1String("users"))
        return QStringLiteral("username");
    return QStringLiteral("name");
}

// What the program asks through its client.
enum class Ask { CaptureEntries, ClipEntries, SequenceMarkers, UserProjects, CustomFields, UserByName };

} // namespace

// Needed for the enum to travel through a QtTest data column, and placed at global scope as the
// macro demands.
Q_DECLARE_METATYPE(Ask)

class TestStandInQueries : public QObject
{
    Q_OBJECT

private slots:
    // Runs once for the whole class, so the records it stores are shared by all rows. The two
    // query tests just read them; the tests that create records start a service of their own.
    void initTestCase();
    void queriesListTheirRecords_data();
    void queriesListTheirRecords();
    void programRequestsGetTheirOwn_data();
    void programRequestsGetTheirOwn();
    void sequencesFiledInTheirFolder_data();
    void sequencesFiledInTheirFolder();
    void postedRecordsCarryTheirIdKey_data();
    void postedRecordsCarryTheirIdKey();

private:
    // Holds the shared records of initTestCase(). Adding a record to it changes the expected rows
    // of several queries, above all those that list a whole collection.
    TestMetadataService m_service;
    // Used for the raw HTTP requests, also by the test that posts to its own service; the client
    // tests do not go through it.
    QNetworkAccessManager m_network;
};

void TestStandInQueries::initTestCase()
{
    QVERIFY(m_service.start());
    TestMetadata::routeServicesToLocalHost();

    // Clips 1 to 4 are captures 11 to 14; capture 14 has no entries.
    for (int clip = 1; clip <= 4; ++clip)
        m_service.put(QStringLiteral("clips"), clip,
            {{QStringLiteral("clipname"), QStringLiteral("clip %1").arg(clip)},
                {QStringLiteral("capture"), QVariantMap {{QStringLiteral("capture_id"), 10 + clip}}}});
    // An entry names its capture and never its clip, so a query by clip has to find the clip's
    // capture first. An empty source is left out of the record instead of being stored as an empty
    // string.
    const auto entry = [this](int id, int capture, const QString &comment, const QString &source) {
        QVariantMap record {{QStringLiteral("capture_id"), capture}, {QStringLiteral("comment"), comment}};
        if (!source.isEmpty())
            record.insert(QStringLiteral("source"), source);
        m_service.put(QStringLiteral("log_entries"), id, record);
    };
    entry(21, 11, QStringLiteral("a1"), QStringLiteral("user"));
    entry(22, 11, QStringLiteral("a2"), QStringLiteral("qc"));
    entry(23, 12, QStringLiteral("b1"), QString()); // the user's, as stored without a source
    entry(24, 13, QStringLiteral("c1"), QStringLiteral("ingest"));
    // Capture 12 gets its second entry after one of capture 13, so its ids 23 and 25 are not
    // adjacent and a listing has to select by capture, not by range.
    entry(25, 12, QStringLiteral("b2"), QStringLiteral("import"));
    // One as the client creates it: its numbers come as JSON.
    QNetworkRequest post(QUrl(QStringLiteral("http://127.0.0.1:%1/log_entries").arg(m_service.port())));
    post.setHeader(QNetworkRequest::ContentTypeHeader, QByteArray("application/json"));
    std::unique_ptr<QNetworkReply> created(
        m_network.post(post, QByteArray(R"({"capture_id":12,"comment":"b3","source":"ingest"})")));
    QSignalSpy finished(created.get(), &QNetworkReply::finished);
    // The reply may already be done when the spy is attached, and then the signal would not come
    // again. Asking isFinished() first avoids waiting ten seconds for nothing and failing.
    QVERIFY(created->isFinished() || finished.wait(10000));
    // Later rows count on this entry: it is the "b3" that comes last for capture 12, so a failed
    // post must stop the setup here.
    QCOMPARE(created->error(), QNetworkReply::NoError);

    // The markers of sequence 7 have the ids 31 and 33, with one of sequence 8 between them, so
    // "m1, m2" shows both the selection and the order.
    const auto marker = [this](int id, int sequence, const QString &comment) {
        m_service.put(QStringLiteral("sequence_markers"), id,
            {{QStringLiteral("sequence_id"), sequence}, {QStringLiteral("comment"), comment}});
    };
    marker(31, 7, QStringLiteral("m1"));
    marker(32, 8, QStringLiteral("m3"));
    marker(33, 7, QStringLiteral("m2"));

    // Starts from the fields that differ from project to project and adds the name, which doubles
    // as the label the expected rows use.
    const auto project = [this](int id, const QString &name, const QVariantMap &fields) {
        QVariantMap record = fields;
        record.insert(QStringLiteral("name"), name);
        m_service.put(QStringLiteral("projects"), id, record);
    };
    const QString owner = QStringLiteral("owner_name");
    const QString members = QStringLiteral("members");
    project(41, QStringLiteral("public"), {{owner, QStringLiteral("ann")}, {QStringLiteral("is_public"), true}});
    project(42, QStringLiteral("demo's"), {{owner, QStringLiteral("demo")}});
    project(43, QStringLiteral("member"), {{owner, QStringLiteral("ann")}, {members, QStringList {"bob", "demo"}}});
    // The user demo is a member here and ann is the owner. The deletion date hides the project
    // from demo but not from ann, so the two users' lists check both sides.
    project(44, QStringLiteral("deleted"),
        {{owner, QStringLiteral("ann")}, {members, QStringList {"demo"}},
            {QStringLiteral("deleted_date"), QStringLiteral("2024-03-01 10:00:00")}});
    project(45, QStringLiteral("bob's"), {{owner, QStringLiteral("ann")}, {members, QStringList {"bob"}}});
    // Membership comes through the inherited list alone, so demo sees the project while bob does
    // not.
    project(46, QStringLiteral("inherited"),
        {{owner, QStringLiteral("ann")}, {QStringLiteral("inherited_members"), QStringList {"demo"}}});
    // Has an owner key with an empty value and no members, and is still expected in the list of
    // each user asked for: demo, bob and ann.
    project(47, QStringLiteral("ownerless"), {{owner, QString()}});
    project(48, QStringLiteral("ann's"), {{owner, QStringLiteral("ann")}});

    // A field without a kind is stored without the key, which is what makes "plain field" count
    // among the log-entry fields.
    const auto field = [this](int id, const QString &name, const QString &extends) {
        QVariantMap record {{QStringLiteral("name"), name}};
        if (!extends.isEmpty())
            record.insert(QStringLiteral("extends"), extends);
        m_service.put(QStringLiteral("custom_metadata_fields"), id, record);
    };
    field(51, QStringLiteral("asset field"), QStringLiteral("assets"));
    // The stored kind is "logs", while the query for these fields asks for "logging"; the service
    // has to match the two words.
    field(52, QStringLiteral("log field"), QStringLiteral("logs"));
    field(53, QStringLiteral("marker field"), QStringLiteral("markers"));
    field(54, QStringLiteral("plain field"), QString()); // a log-entry field, as stored without a kind

    for (const auto &[id, name] : {std::pair<int, const char *> {61, "demo"}, {62, "ann"}})
        m_service.put(QStringLiteral("users"), id, {{QStringLiteral("username"), QString::fromLatin1(name)}});
}

void TestStandInQueries::queriesListTheirRecords_data()
{
    QTest::addColumn<QString>("path");
    // Told apart from an empty list on purpose: a query that matches nothing answers 200 with no
    // rows, while looking up an unknown user answers 404.
    QTest::addColumn<int>("status");
    QTest::addColumn<QStringList>("rows");

    const QStringList none;
    QTest::newRow("entries of a capture") << "/log_entries?capture_id=11" << 200 << QStringList {"a1", "a2"};
    QTest::newRow("entries of another capture")
        << "/log_entries?capture_id=12" << 200 << QStringList {"b1", "b2", "b3"};
    QTest::newRow("capture without entries") << "/log_entries?capture_id=14" << 200 << none;
    QTest::newRow("unknown capture") << "/log_entries?capture_id=99" << 200 << none;
    QTest::newRow("capture and one source") << "/log_entries?capture_id=11&source=qc" << 200 << QStringList {"a2"};
    // Sources are separated by commas. Of the three entries of capture 12, b1 has no source and
    // counts as the user's, b2 is an import, and b3, from ingest, is left out.
    QTest::newRow("capture and two sources")
        << "/log_entries?capture_id=12&source=user,import" << 200 << QStringList {"b1", "b2"};
    // Clip 2 holds capture 12, so this must give the same three entries as the query by that
    // capture.
    QTest::newRow("entries of a clip") << "/log_entries?clip_id=2" << 200 << QStringList {"b1", "b2", "b3"};
    QTest::newRow("clip and source") << "/log_entries?clip_id=1&source=user" << 200 << QStringList {"a1"};
    QTest::newRow("clip without entries") << "/log_entries?clip_id=4" << 200 << none;
    QTest::newRow("unknown clip") << "/log_entries?clip_id=99" << 200 << none;
    // Without a filter the order is by id across captures: c1 (24) stands between b1 (23) and b2
    // (25), and the posted b3 comes last.
    QTest::newRow("every entry") << "/log_entries" << 200 << QStringList {"a1", "a2", "b1", "c1", "b2", "b3"};

    QTest::newRow("markers of a sequence") << "/sequence_markers?sequence_id=7" << 200 << QStringList {"m1", "m2"};
    QTest::newRow("markers of another sequence") << "/sequence_markers?sequence_id=8" << 200 << QStringList {"m3"};
    QTest::newRow("sequence without markers") << "/sequence_markers?sequence_id=9" << 200 << none;

    const QStringList all = {"public", "demo's", "member", "deleted", "bob's", "inherited", "ownerless", "ann's"};
    // Of the eight projects, demo misses three: the deleted one, where demo is just a member, and
    // "bob's" and "ann's", where demo is neither owner nor member.
    const QStringList demoSees = {"public", "demo's", "member", "inherited", "ownerless"};
    QTest::newRow("projects a user sees") << "/projects?user=demo" << 200 << demoSees;
    // Asking for item counts must not change which projects are listed.
    QTest::newRow("projects with counts") << "/projects?user=demo&countitems=true" << 200 << demoSees;
    // bob gets 41 as public, 43 and 45 as a member, and 47 because it has no owner.
    QTest::newRow("projects another user sees")
        << "/projects?user=bob" << 200 << QStringList {"public", "member", "bob's", "ownerless"};
    // Deleted ones too, when they are the user's own.
    QTest::newRow("projects an owner sees")
        << "/projects?user=ann" << 200
        << QStringList {"public", "member", "deleted", "bob's", "inherited", "ownerless", "ann's"};
    QTest::newRow("every project") << "/projects?all=true" << 200 << all;
    // With no user named nothing is filtered, so the deleted project is listed too, just as with
    // all=true.
    QTest::newRow("projects unasked") << "/projects" << 200 << all;

    QTest::newRow("fields of every kind") << "/custom_metadata_fields?extends=all" << 200
                                          << QStringList {"asset field", "log field", "marker field", "plain field"};
    QTest::newRow("asset fields") << "/custom_metadata_fields?extends=assets" << 200 << QStringList {"asset field"};
    QTest::newRow("log-entry fields") << "/custom_metadata_fields?extends=logging" << 200
                                      << QStringList {"log field", "plain field"};
    QTest::newRow("marker fields") << "/custom_metadata_fields?extends=markers" << 200 << QStringList {"marker field"};

    // A lookup by name answers a single object and not a list; the test wraps it so that both
    // kinds of answer are compared alike.
    QTest::newRow("user by name") << "/users?username=ann" << 200 << QStringList {"ann"};
    QTest::newRow("unknown user") << "/users?username=nobody" << 404 << none;
}

void TestStandInQueries::queriesListTheirRecords()
{
    QFETCH(QString, path);
    QFETCH(int, status);
    QFETCH(QStringList, rows);

    std::unique_ptr<QNetworkReply> reply(
        m_network.get(QNetworkRequest(QUrl(QStringLiteral("http://127.0.0.1:%1%2").arg(m_service.port()).arg(path)))));
    QSignalSpy finished(reply.get(), &QNetworkReply::finished);
    QVERIFY(reply->isFinished() || finished.wait(10000));
    QCOMPARE(reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(), status);
    // A refused request has no records to read, so the status is all that such a row checks.
    if (status != 200)
        return;
    const QVariant answer = JSON::JSONToVariant(reply->readAll());
    // A lookup answers its one record, a list query a list.
    const QVariantList records = answer.type() == QVariant::Map ? QVariantList {answer} : answer.toList();
    // Cuts the query and the leading slash off the path: "/log_entries?capture_id=11" becomes
    // "log_entries", whose label key is "comment".
    const QString key = labelKey(QUrl(path).path().mid(1));
    QStringList listed;
    for (const QVariant &record : records)
        listed << record.toMap().value(key).toString();
    // Compares content and order together. A record lacking the label key would add an empty
    // string and so fail the row instead of going unnoticed.
    QCOMPARE(listed, rows);
}

void TestStandInQueries::programRequestsGetTheirOwn_data()
{
    QTest::addColumn<Ask>("ask");
    // A QVariant because some requests go by a number, such as a capture id, and others by a user
    // name.
    QTest::addColumn<QVariant>("argument");
    QTest::addColumn<int>("sources");
    QTest::addColumn<QStringList>("rows");

    // Zero is the empty flag set, meaning no filter by source. Requests that do not concern log
    // entries pass it just to fill the column.
    const int any = 0;
    QTest::newRow("capture's entries") << Ask::CaptureEntries << QVariant(12) << any << QStringList {"b1", "b2", "b3"};
    // Selects the one entry that came in through a post, so a capture id that arrived as a JSON
    // number has to match like the stored ones.
    QTest::newRow("capture's entries of a source")
        << Ask::CaptureEntries << QVariant(12) << int(Qorm::LogEntrySourceIngest) << QStringList {"b3"};
    QTest::newRow("clip's entries") << Ask::ClipEntries << QVariant(1) << any << QStringList {"a1", "a2"};
    QTest::newRow("clip's entries of two sources")
        << Ask::ClipEntries << QVariant(2) << int(Qorm::LogEntrySourceUser | Qorm::LogEntrySourceImport)
        << QStringList {"b1", "b2"};
    QTest::newRow("sequence's markers") << Ask::SequenceMarkers << QVariant(7) << any << QStringList {"m1", "m2"};
    QTest::newRow("user's projects") << Ask::UserProjects << QVariant(QStringLiteral("bob")) << any
                                     << QStringList {"public", "member", "bob's", "ownerless"};
    // The enum travels as an int and is cast back to Extends in the test, because the column is a
    // plain QVariant.
    QTest::newRow("log-entry fields") << Ask::CustomFields << QVariant(int(Qorm::CustomMetaDataFieldData::Logs)) << any
                                      << QStringList {"log field", "plain field"};
    QTest::newRow("marker fields") << Ask::CustomFields << QVariant(int(Qorm::CustomMetaDataFieldData::Markers)) << any
                                   << QStringList {"marker field"};
    // The label joins name and id, so the row also fails when the name is right but the id was not
    // read from the record.
    QTest::newRow("user by name") << Ask::UserByName << QVariant(QStringLiteral("demo")) << any
                                  << QStringList {"demo #61"};
}

void TestStandInQueries::programRequestsGetTheirOwn()
{
    QFETCH(Ask, ask);
    QFETCH(QVariant, argument);
    QFETCH(int, sources);
    QFETCH(QStringList, rows);

    TestMetadata::StandInClient client(m_service.port());
    // Turns the int of the data row back into flags; 0 gives the empty set and with it unfiltered
    // entries.
    const QFlags<Qorm::LogEntrySource> filter(sources);
    QStringList listed;
    switch (ask) {
    case Ask::CaptureEntries:
        for (const Qorm::LogEntryData &entry : client.getLogEntriesForCapture(argument.toInt(), filter))
            listed << entry.comment();
        break;
    case Ask::ClipEntries:
        for (const Qorm::LogEntryData &entry : client.getLogEntriesForClip(argument.toInt(), filter))
            listed << entry.comment();
        break;
    case Ask::SequenceMarkers:
        for (const Qorm::SequenceMarkerData &marker : client.getSequenceMarkers(argument.toInt()))
            listed << marker.comment();
        break;
    case Ask::UserProjects:
        for (const Qorm::ProjectData &project : client.getProjects(argument.toString(), false))
            listed << project.name();
        break;
    case Ask::CustomFields:
        for (const Qorm::CustomMetaDataFieldData &field :
            client.allCustomMetaDataFields(Qorm::CustomMetaDataFieldData::Extends(argument.toInt())))
            listed << field.name();
        break;
    // The braces give the case a scope of its own for the local user object.
    case Ask::UserByName: {
        // Read as the program takes it: by name, and with the id its record carries.
        const Qorm::UserData user = client.getUser(argument.toString());
        listed << QStringLiteral("%1 #%2").arg(user.userName()).arg(user.databaseUserID());
        break;
    }
    }
    // Checked before the rows, so a failed request reports the client's message and not merely a
    // list that came back empty.
    QVERIFY2(!client.didError(), qPrintable(client.getError()));
    QCOMPARE(listed, rows);
}

void TestStandInQueries::postedRecordsCarryTheirIdKey_data()
{
    QTest::addColumn<QString>("collection");
    QTest::addColumn<QString>("nameKey");
    // The key differs by collection and cannot be formed from its name by one rule: "users" gives
    // "user_id", but "log_entries" gives "log_entry_id".
    QTest::addColumn<QString>("idKey");

    QTest::newRow("user") << "users"
                          << "username"
                          << "user_id";
    QTest::newRow("group") << "groups"
                           << "groupname"
                           << "group_id";
    QTest::newRow("log entry") << "log_entries"
                               << "comment"
                               << "log_entry_id";
}

// A record posted comes back, looked up by its name, with its id under the key the service
// writes it under, as the program's records read it.
void TestStandInQueries::postedRecordsCarryTheirIdKey()
{
    QFETCH(QString, collection);
    QFETCH(QString, nameKey);
    QFETCH(QString, idKey);

    // A service of its own, because a log entry posted to the shared one would appear as an extra
    // row in the query for all entries.
    TestMetadataService service;
    QVERIFY(service.start());
    const QString base = QStringLiteral("http://127.0.0.1:%1/%2").arg(service.port()).arg(collection);
    // The braces matter: with parentheses this line would be parsed as the declaration of a
    // function taking a QUrl named base.
    QNetworkRequest post {QUrl(base)};
    post.setHeader(QNetworkRequest::ContentTypeHeader, QStringLiteral("application/json"));
    std::unique_ptr<QNetworkReply> created(
        m_network.post(post, JSON::VariantToJSON(QVariantMap {{nameKey, QStringLiteral("cy")}})));
    QSignalSpy createdDone(created.get(), &QNetworkReply::finished);
    QVERIFY(created->isFinished() || createdDone.wait(10000));
    QCOMPARE(created->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(), 200);
    // The answer to the post is the bare id and not a record. Anything that is no number turns
    // into 0 and is caught by the next check.
    const int id = JSON::JSONToVariant(created->readAll()).toInt();
    QVERIFY(id > 0);

    // Reads the record back under the id just answered, for example "/users/" followed by that
    // number, so the id in the record can be compared with it.
    std::unique_ptr<QNetworkReply> read(m_network.get(QNetworkRequest(QUrl(base + QStringLiteral("/%1").arg(id)))));
    QSignalSpy readDone(read.get(), &QNetworkReply::finished);
    QVERIFY(read->isFinished() || readDone.wait(10000));
    const QVariantMap record = JSON::JSONToVariant(read->readAll()).toMap();
    QCOMPARE(record.value(nameKey).toString(), QStringLiteral("cy"));
    QCOMPARE(record.value(idKey).toInt(), id);
    // The id must stand under the collection's own key alone, not under a generic "id" as well.
    QVERIFY(!record.contains(QStringLiteral("id")));
}

void TestStandInQueries::sequencesFiledInTheirFolder_data()
{
    QTest::addColumn<bool>("filing");
    QTest::addColumn<int>("folder");
    QTest::addColumn<bool>("filed");

    QTest::newRow("stored folder") << true << 7 << true;
    QTest::newRow("folder not stored") << true << 8 << false;
    // Folder 0 stands for naming no folder at all, as distinct from folder 8, which is named but
    // not stored.
    QTest::newRow("no folder") << true << 0 << false;
    // The folder is stored here, so it is the switch alone that keeps the entry from being made.
    QTest::newRow("filing off") << false << 7 << false;
}

// A new sequence naming a folder is filed there, as the service does: one project entry with the
// sequence, the folder's project and the folder as parent; nothing for a folder not stored.
void TestStandInQueries::sequencesFiledInTheirFolder()
{
    QFETCH(bool, filing);
    QFETCH(int, folder);
    QFETCH(bool, filed);

    // Each row needs its own service, since the settings below apply to the service as a whole and
    // the count of project entries has to start from zero.
    TestMetadataService service;
    QVERIFY(service.start());
    // The id keys are set before anything is stored, and the last check reads the entry's id under
    // the key given here.
    service.setIdKey(QStringLiteral("project_folders"), QStringLiteral("project_folder_id"));
    service.setIdKey(QStringLiteral("project_entries"), QStringLiteral("project_entry_id"));
    service.setIdKey(QStringLiteral("sequences"), QStringLiteral("sequence_id"));
    // For sequences the answer to a post is the whole record, where the posts of the previous test
    // are answered with a bare id.
    service.setPostAnswersRecord(QStringLiteral("sequences"));
    service.setSequencesFiledInFolders(filing);
    service.put(QStringLiteral("project_folders"), 7,
        {{QStringLiteral("project_id"), 3}, {QStringLiteral("name"), QStringLiteral("Cuts")}});
    TestMetadata::StandInClient client(service.port());
    Qorm::SequenceData sequence;
    sequence.setName(QStringLiteral("Edit"));
    sequence.setProjectID(3);
    // Creating the sequence succeeds in all four rows. A folder that is not stored costs the
    // project entry, not the sequence.
    QVERIFY(client.createSequence(sequence, folder));
    QVERIFY(sequence.sequenceID() > 0);
    QCOMPARE(service.count(QStringLiteral("project_entries")), filed ? 1 : 0);
    if (!filed)
        return;
    // The entry is made after its sequence and is the last record created, so it has the id just
    // before the next free one. This holds as long as nothing else is stored between
    // createSequence() and this line.
    const int entryId = service.nextId() - 1;
    const QVariantMap entry = service.record(QStringLiteral("project_entries"), entryId);
    QCOMPARE(entry.value(QStringLiteral("sequence_id")).toInt(), sequence.sequenceID());
    QCOMPARE(entry.value(QStringLiteral("project_id")).toInt(), 3);
    // The parent is the folder the client named, 7, and the project is 3, which the folder and the
    // sequence share.
    QCOMPARE(entry.value(QStringLiteral("parent_folder_id")).toInt(), 7);
    QCOMPARE(entry.value(QStringLiteral("project_entry_id")).toInt(), entryId);
}

// A core application is enough, as the tests need an event loop for the network but no windows.
QTEST_GUILESS_MAIN(TestStandInQueries)
#include "tst_standin_queries.moc"
