/*
 * Checks the client's requests for custom-metadata templates and fields against a local test
 * service: which request each call sends, what it logs, and what the caller's object holds
 * afterwards. Most tests are tables whose rows carry a callable, so one body can run many
 * different client methods and compare the recorded requests, labels or errors. The service is
 * started once and, before each test function run, reset and told the id keys of the two
 * collections. Tests then either store records and let the service answer by itself, or put routes
 * in front of it to force odd or failed replies.
 */
#include "MetadataTestClient.h"
#include "TestMetadataService.h"

#include "records/metadata/CustomMetaDataConfigurationData.h"
#include "records/metadata/CustomMetaDataFieldData.h"
#include "util/rest/JSONClientLastError.h"

#include <QtTest>

using Metadata::CustomMetaDataConfigurationBasicDetails;
using MetadataTest::Client;
using TestHttp::Reply;

// The function type is written out because the alias Call is declared only further down. Both name
// the same type, so columns declared with Call are covered by this line.
Q_DECLARE_METATYPE(std::function<QVariant(Client &)>)
Q_DECLARE_METATYPE(TestHttp::Reply)
Q_DECLARE_METATYPE(QList<CustomMetaDataConfigurationBasicDetails>)

namespace {

using Call = std::function<QVariant(Client &)>;

const QUuid fieldUuid("{12345678-90ab-cdef-1234-567890abcdef}");
// The same uuid as above without braces, the form used in request paths and in stored records.
// QUuid::toString() adds braces by default, so the text is kept separately.
const QString fieldUuidText = QStringLiteral("12345678-90ab-cdef-1234-567890abcdef");
// These names serve both as collections of the test service and as the first part of the request
// path.
const QString fields = QStringLiteral("custom_metadata_fields");
const QString configurations = QStringLiteral("custom_metadata_configurations");

// No id is set, so customFieldID() stays at -1 and the client takes the field for one that is not
// stored. The setters leave the field dirty, which the create tests rely on.
Qorm::CustomMetaDataFieldData newField(const QString &name = QStringLiteral("Scene"))
{
    Qorm::CustomMetaDataFieldData field;
    field.setName(name);
    field.setDatabaseColumnName(QStringLiteral("scene"));
    field.setType(QVariant::String);
    field.setExtends(Qorm::CustomMetaDataFieldData::Assets);
    return field;
}

// With -1 the id setter is not called at all, which leaves the object as a new template would be.
// An id of 0 is set explicitly, so rows can tell an unset id from a zero one.
Qorm::CustomMetaDataConfigurationData configuration(int id, const QString &name)
{
    Qorm::CustomMetaDataConfigurationData result;
    if (id != -1)
        result.setConfigurationID(id);
    result.setName(name);
    return result;
}

// Uses the key names of the service's JSON, not those of the C++ setters. The record holds no id;
// the service adds it under the key chosen in init().
QVariantMap storedField(const QString &name, const QString &key)
{
    return {{"name", name}, {"db_key", key}, {"type", "QString"}, {"extends", "logs"}};
}

} // namespace

// Custom-metadata templates and fields against the stand-in.
class TestMetadataCustomRequests : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();

    void requestTargets_data();
    void requestTargets();
    void labels_data();
    void labels();
    void createField_data();
    void createField();
    void fieldLookups_data();
    void fieldLookups();
    void fieldLists();
    void updateFieldBody_data();
    void updateFieldBody();
    void createConfiguration_data();
    void createConfiguration();
    void readConfiguration();
    void basicDetails_data();
    void basicDetails();

private:
    TestMetadataService m_service;
};

void TestMetadataCustomRequests::initTestCase()
{
    QVERIFY(m_service.start());
    TestMetadata::routeServicesToLocalHost();
}

// The order matters in that the id keys are set on a freshly reset service. Without them a record
// put without an id could not come back with one, as readConfiguration() expects: it stores under
// 3 and reads id 3.
void TestMetadataCustomRequests::init()
{
    m_service.reset();
    m_service.setIdKey(fields, "custom_field_id");
    m_service.setIdKey(configurations, "configuration_id");
}

// Rows show three outcomes: a request without an error, no request and no error for reads with a
// zero, null or empty key, and no request but an error text for writes that are refused. Only
// "create a template" has both a request and an error.
void TestMetadataCustomRequests::requestTargets_data()
{
    QTest::addColumn<Call>("call");
    QTest::addColumn<QStringList>("sent"); // empty: nothing sent
    QTest::addColumn<QString>("error"); // the last error; empty: none

    const QString base = "/custom_metadata_configurations";
    QTest::newRow("template, sorted") << Call([](Client &c) { return c.getCustomMetaDataConfiguration(7, true).id(); })
                                      << QStringList {"GET " + base + "/7?sort=true"} << QString();
    QTest::newRow("template, unsorted") << Call(
        [](Client &c) { return c.getCustomMetaDataConfiguration(7, false).id(); })
                                        << QStringList {"GET " + base + "/7?sort=false"} << QString();
    // A read of id 0 gives an empty template quietly. Callers cannot learn from the last error
    // that nothing was asked.
    QTest::newRow("template 0 sends nothing")
        << Call([](Client &c) { return c.getCustomMetaDataConfiguration(0, true).id(); }) << QStringList() << QString();
    QTest::newRow("user templates without a name")
        << Call([](Client &c) { return c.getUserCustomMetaDataConfigurations().size(); })
        << QStringList {"GET " + base + "?sort=false"} << QString();
    // An empty name gives the same target as no argument: the user parameter is left out, not sent
    // without a value.
    QTest::newRow("user templates, empty name")
        << Call([](Client &c) { return c.getUserCustomMetaDataConfigurations(QString()).size(); })
        << QStringList {"GET " + base + "?sort=false"} << QString();
    // Space, "&", "=" and "#" must be encoded. Left as they are, "&" would start a second user
    // parameter and "#" would cut off the rest as a fragment.
    QTest::newRow("user name stays one value")
        << Call([](Client &c) { return c.getUserCustomMetaDataConfigurations("a b&user=c#d").size(); })
        << QStringList {"GET " + base + "?sort=false&user=a%20b%26user%3Dc%23d"} << QString();
    QTest::newRow("all templates") << Call([](Client &c) { return c.getAllCustomMetaDataConfigurations().size(); })
                                   << QStringList {"GET " + base + "?sort=false&all=true"} << QString();
    QTest::newRow("user basic details") << Call(
        [](Client &c) { return c.getUserCustomMetaDataConfigurationsBasicDetails().size(); })
                                        << QStringList {"GET " + base + "?basic=true"} << QString();
    QTest::newRow("all basic details") << Call(
        [](Client &c) { return c.getAllCustomMetaDataConfigurationsBasicDetails().size(); })
                                       << QStringList {"GET " + base + "?basic=true&all=true"} << QString();
    // Both checks would refuse this template. The error text shows that the id is looked at before
    // the name.
    QTest::newRow("create a stored template, even nameless") << Call([](Client &c) {
        auto stored = configuration(5, QString());
        return c.createCustomMetaDataConfiguration(stored);
    }) << QStringList() << QString("Attempt to create an existing metadata configuration");
    // Id 0 passes as "not stored yet", so the refusal here is due to the name.
    QTest::newRow("create a nameless template") << Call([](Client &c) {
        auto nameless = configuration(0, QString());
        return c.createCustomMetaDataConfiguration(nameless);
    }) << QStringList() << QString("Attempt to create a metadata configuration with no name");
    // The request is sent, but the catch-all route answers with an empty array. Create needs an
    // object with an id, hence "Invalid reply".
    QTest::newRow("create a template") << Call([](Client &c) {
        auto fresh = configuration(-1, "Drama");
        return c.createCustomMetaDataConfiguration(fresh);
    }) << QStringList {"POST " + base} << QString("Invalid reply");
    QTest::newRow("update an unstored template") << Call([](Client &c) {
        auto unstored = configuration(0, "Drama");
        return c.updateCustomMetaDataConfiguration(unstored);
    }) << QStringList() << QString("Attempt to update configuration with invalid id");
    // The PUT gets the same empty array as the POST above, and no error follows: an update does
    // not look for a record in the reply.
    QTest::newRow("update a template") << Call([](Client &c) {
        auto stored = configuration(4, "Drama");
        return c.updateCustomMetaDataConfiguration(stored);
    }) << QStringList {"PUT " + base + "/4"}
                                       << QString();
    // Delete takes the whole template but uses its id; the name "Drama" does not make up for the
    // unset one.
    QTest::newRow("delete an unstored template")
        << Call([](Client &c) { return c.deleteCustomMetaDataConfiguration(configuration(-1, "Drama")); })
        << QStringList() << QString("Attempt to delete configuration with invalid id");
    QTest::newRow("delete a template") << Call(
        [](Client &c) { return c.deleteCustomMetaDataConfiguration(configuration(4, "Drama")); })
                                       << QStringList {"DELETE " + base + "/4"} << QString();

    const QString fieldBase = "/custom_metadata_fields";
    QTest::newRow("field by id") << Call([](Client &c) { return c.getCustomMetaDataField(3).customFieldID(); })
                                 << QStringList {"GET " + fieldBase + "/3"} << QString();
    QTest::newRow("field 0 sends nothing")
        << Call([](Client &c) { return c.getCustomMetaDataField(0).customFieldID(); }) << QStringList() << QString();
    // The argument type selects the overload: int and QUuid end up in the path, a QString in the
    // query as name=. The uuid is sent without braces.
    QTest::newRow("field by uuid") << Call([](Client &c) { return c.getCustomMetaDataField(fieldUuid).name(); })
                                   << QStringList {"GET " + fieldBase + "/" + fieldUuidText} << QString();
    QTest::newRow("null uuid sends nothing")
        << Call([](Client &c) { return c.getCustomMetaDataField(QUuid()).name(); }) << QStringList() << QString();
    // The QString is spelled out so that the lookup by name is the overload chosen.
    QTest::newRow("field name stays one value")
        << Call([](Client &c) { return c.getCustomMetaDataField(QString("a b&name=c#d")).name(); })
        << QStringList {"GET " + fieldBase + "?name=a%20b%26name%3Dc%23d"} << QString();
    // The inner form accepts keys of several types. Bytes that do not form a uuid, and a double in
    // the next row, end without a request and without an error.
    QTest::newRow("inner: bytes that are no uuid")
        << Call([](Client &c) { return c.getCustomMetaDataFieldInner(QByteArray("scene")).name(); }) << QStringList()
        << QString();
    QTest::newRow("inner: a key of another type")
        << Call([](Client &c) { return c.getCustomMetaDataFieldInner(2.5).name(); }) << QStringList() << QString();
    QTest::newRow("field by database key")
        << Call([](Client &c) { return c.getCustomMetaDataFieldDataByKey("db key&x=1#").name(); })
        << QStringList {"GET " + fieldBase + "?db_key=db%20key%26x%3D1%23"} << QString();
    // An empty key is stopped in the client; the service would otherwise be asked for db_key with
    // no value.
    QTest::newRow("empty database key sends nothing")
        << Call([](Client &c) { return c.getCustomMetaDataFieldDataByKey(QString()).name(); }) << QStringList()
        << QString();
    QTest::newRow("fields") << Call([](Client &c) { return c.getCustomMetaDataFields().size(); })
                            << QStringList {"GET " + fieldBase} << QString();
    // The -1 in the message is the id of a field that never had one set, as newField() returns it.
    // Unlike the reads above, a refused write leaves an error.
    QTest::newRow("update an unstored field sends nothing") << Call([](Client &c) {
        Qorm::CustomMetaDataFieldData field = newField();
        return c.updateCustomMetaDataField(field, false);
    }) << QStringList() << QString("updateCustomMetaDataField: invalid id -1");
    QTest::newRow("delete an unstored field sends nothing")
        << Call([](Client &c) { return c.deleteCustomMetaDataField(newField()); }) << QStringList()
        << QString("deleteCustomMetaDataField: invalid id -1");
    // The id is set by hand here, which is all that a delete needs to go out.
    QTest::newRow("delete a stored field") << Call([](Client &c) {
        Qorm::CustomMetaDataFieldData field = newField();
        field.setCustomFieldID(4);
        return c.deleteCustomMetaDataField(field);
    }) << QStringList {"DELETE " + fieldBase + "/4"}
                                           << QString();
    // Called without an argument, the method still sends the parameter, as extends=all. The plain
    // getCustomMetaDataFields() sends no query.
    QTest::newRow("all fields") << Call([](Client &c) { return c.allCustomMetaDataFields().size(); })
                                << QStringList {"GET " + fieldBase + "?extends=all"} << QString();
    QTest::newRow("asset fields") << Call(
        [](Client &c) { return c.allCustomMetaDataFields(Qorm::CustomMetaDataFieldData::Assets).size(); })
                                  << QStringList {"GET " + fieldBase + "?extends=assets"} << QString();
    // The query word differs from the stored one: records made by storedField() say "logs", the
    // request says "logging". Using one for the other would break the filter.
    QTest::newRow("log-entry fields are \"logging\"")
        << Call([](Client &c) { return c.allCustomMetaDataFields(Qorm::CustomMetaDataFieldData::Logs).size(); })
        << QStringList {"GET " + fieldBase + "?extends=logging"} << QString();
    QTest::newRow("marker fields") << Call(
        [](Client &c) { return c.allCustomMetaDataFields(Qorm::CustomMetaDataFieldData::Markers).size(); })
                                   << QStringList {"GET " + fieldBase + "?extends=markers"} << QString();
    // The cast builds a value that matches none of the known kinds. The client falls back to
    // asking for everything and reports no error.
    QTest::newRow("unknown kind asks for all") << Call([](Client &c) {
        return c.allCustomMetaDataFields(static_cast<Qorm::CustomMetaDataFieldData::Extends>(7)).size();
    }) << QStringList {"GET " + fieldBase + "?extends=all"}
                                               << QString();
    // This overload takes the kind as text together with an error scope opened on the same client,
    // so the row has to create the scope first.
    QTest::newRow("kind text stays one value") << Call([](Client &c) {
        Util::JSONClientLastError scope(&c);
        return c.allCustomMetaDataFields("a&b", scope).size();
    }) << QStringList {"GET " + fieldBase + "?extends=a%26b"}
                                               << QString();
}

void TestMetadataCustomRequests::requestTargets()
{
    QFETCH(Call, call);
    QFETCH(QStringList, sent);
    QFETCH(QString, error);
    // Reads of one template or field (by id, uuid, name or key) get an object, the others a list.
    m_service.server().route("*", "/*", Reply::json("[]"));
    // This pattern needs a further path part, as in "/7". Template lists have none and are
    // answered with the empty array of the catch-all route, so each read gets the shape it
    // expects.
    m_service.server().route("GET", "/custom_metadata_configurations/*", Reply::json("{}"));
    m_service.server().route("GET", "/custom_metadata_fields/*", Reply::json("{}"));
    // Lists and single lookups share this path and differ only in the query, so the reply is
    // chosen from it: "name=" and "db_key=" get an object, "extends=all" or no query an array.
    m_service.server().route("GET", "/custom_metadata_fields", [](const TestHttp::Request &request) {
        const bool one = request.query.startsWith("name=") || request.query.startsWith("db_key=");
        return Reply::json(one ? "{}" : "[]");
    });
    Client client(m_service.port());
    call(client);
    // The whole list is compared, so a row with an empty list proves that nothing reached the
    // service.
    QCOMPARE(MetadataTest::targets(m_service.server().requests()), sent);
    QCOMPARE(client.getError(), error);
}

// Labels are compared as exact text, and their spelling varies: one or two colons after API, with
// or without a colon at the end, some followed by an id, key or name. Each row pins the form its
// method writes.
void TestMetadataCustomRequests::labels_data()
{
    QTest::addColumn<Call>("call");
    QTest::addColumn<QStringList>("labels");

    // The label is written before the id is checked, so it appears although no request follows.
    QTest::newRow("template 0, with its id")
        << Call([](Client &c) { return c.getCustomMetaDataConfiguration(0, false).id(); })
        << QStringList {"API:getCustomMetaDataConfiguration 0"};
    QTest::newRow("user templates") << Call([](Client &c) { return c.getUserCustomMetaDataConfigurations().size(); })
                                    << QStringList {"API:getUserCustomMetaDataConfigurations"};
    QTest::newRow("all templates") << Call([](Client &c) { return c.getAllCustomMetaDataConfigurations().size(); })
                                   << QStringList {"API:getAllCustomMetaDataConfigurations"};
    QTest::newRow("user basic details") << Call([](Client &c) {
        return c.getUserCustomMetaDataConfigurationsBasicDetails().size();
    }) << QStringList {"API::getUserCustomMetaDataConfigurationsBasicDetails:"};
    QTest::newRow("all basic details") << Call([](Client &c) {
        return c.getAllCustomMetaDataConfigurationsBasicDetails().size();
    }) << QStringList {"API:getAllCustomMetaDataConfigurationsBasicDetails"};
    // Creating a template writes no label even when it succeeds, and the same holds for deleting
    // one further down.
    QTest::newRow("create template: none") << Call([](Client &c) {
        auto fresh = configuration(-1, "Drama");
        return c.createCustomMetaDataConfiguration(fresh);
    }) << QStringList();
    // Here the id check comes first, so a refused update leaves no label, whereas the next row
    // with id 4 does.
    QTest::newRow("update unstored template: none") << Call([](Client &c) {
        auto unstored = configuration(0, "Drama");
        return c.updateCustomMetaDataConfiguration(unstored);
    }) << QStringList();
    QTest::newRow("update template") << Call([](Client &c) {
        auto stored = configuration(4, "Drama");
        return c.updateCustomMetaDataConfiguration(stored);
    }) << QStringList {"API::updateCustomConfiguration:"};
    QTest::newRow("delete template: none")
        << Call([](Client &c) { return c.deleteCustomMetaDataConfiguration(configuration(4, "Drama")); })
        << QStringList();
    QTest::newRow("field 0 still logs") << Call([](Client &c) { return c.getCustomMetaDataField(0).name(); })
                                        << QStringList {"API::getCustomMetaDataField:"};
    QTest::newRow("field by key, with the key")
        << Call([](Client &c) { return c.getCustomMetaDataFieldDataByKey("scene").name(); })
        << QStringList {"API:getCustomMetaDataFieldDataByKey scene"};
    QTest::newRow("fields") << Call([](Client &c) { return c.getCustomMetaDataFields().size(); })
                            << QStringList {"API::getCustomMetaDataFields:"};
    // This field has no id, so the update is refused, but the label is already out by then.
    // Templates behave the other way round.
    QTest::newRow("update field, with its name") << Call([](Client &c) {
        Qorm::CustomMetaDataFieldData field = newField("Take");
        return c.updateCustomMetaDataField(field, true);
    }) << QStringList {"API::updateCustomMetaDataField: Take"};
    QTest::newRow("delete field") << Call([](Client &c) {
        Qorm::CustomMetaDataFieldData field = newField();
        field.setCustomFieldID(4);
        return c.deleteCustomMetaDataField(field);
    }) << QStringList {"API::deleteCustomMetaDataField:"};
    QTest::newRow("all fields") << Call([](Client &c) { return c.allCustomMetaDataFields().size(); })
                                << QStringList {"API::allCustomMetaDataFields:"};
    // A successful create fetches the stored field by its new id through the normal read, which
    // adds the second label.
    QTest::newRow("create field, then its read-back") << Call([](Client &c) {
        Qorm::CustomMetaDataFieldData field = newField();
        return c.createCustomMetaDataField(field);
    }) << QStringList {"API::createCustomMetaDataField:", "API::getCustomMetaDataField:"};
}

// With logging on each request writes its label; with it off nothing.
void TestMetadataCustomRequests::labels()
{
    QFETCH(Call, call);
    QFETCH(QStringList, labels);
    // Lets the create row for templates get a record in reply, the form that create accepts.
    m_service.setPostAnswersRecord(configurations);
    Client client(m_service.port());
    // A new client has logging off, so the silent run must come before enabledLogging(). The call
    // is made twice against one service; rows that create a field therefore create two.
    QCOMPARE(MetadataTest::loggedLabels([&] { call(client); }), QStringList());
    client.enabledLogging(true);
    QCOMPARE(MetadataTest::loggedLabels([&] { call(client); }), labels);
}

// Creating a field takes two steps: a POST answered with a bare id, then a GET of that id. The
// rows break one step at a time, and the number of requests tells how far the call got: 1 if the
// POST gave no id, 2 if the read-back was tried.
void TestMetadataCustomRequests::createField_data()
{
    QTest::addColumn<Reply>("postReply"); // status 0: the stand-in's own
    QTest::addColumn<int>("readStatus"); // 0: the stand-in's own read-back
    QTest::addColumn<bool>("result");
    QTest::addColumn<int>("id");
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("dirty");
    QTest::addColumn<int>("requests");
    QTest::addColumn<QString>("error"); // a part of the last error; empty: none

    // The name changes from "Scene" to "Scene, stored", which proves that the field was replaced
    // by what the service holds and is clean afterwards.
    QTest::newRow("stored and read back") << Reply() << 0 << true << 1 << "Scene, stored" << false << 2 << QString();
    QTest::newRow("reply 0 is no id") << TestMetadata::oddReply(TestMetadata::OddReply::BareZero) << 0 << false << -1
                                      << "Scene" << true << 1 << "Invalid id in reply";
    QTest::newRow("reply no number") << TestMetadata::oddReply(TestMetadata::OddReply::Text) << 0 << false << -1
                                     << "Scene" << true << 1 << "Invalid id in reply";
    // A number alone is not enough; the id has to be positive, as the row with 0 shows too.
    QTest::newRow("negative id") << Reply::json("-2") << 0 << false << -1 << "Scene" << true << 1
                                 << "Invalid id in reply";
    // The status appears in the error text, so "500" is looked for as a part of it.
    QTest::newRow("failed POST") << Reply::json(R"({"error":"no"})", 500) << 0 << false << -1 << "Scene" << true << 1
                                 << "500";
    // The field exists on the service: the caller keeps it with its new id.
    QTest::newRow("failed read-back keeps the field with its id")
        << Reply::json("12") << 503 << true << 12 << "Scene" << true << 2 << "503";
}

void TestMetadataCustomRequests::createField()
{
    QFETCH(Reply, postReply);
    QFETCH(int, readStatus);
    QFETCH(bool, result);
    QFETCH(int, id);
    QFETCH(QString, name);
    QFETCH(bool, dirty);
    QFETCH(int, requests);
    QFETCH(QString, error);
    // A reply with status 200 and an empty body adds no route, and the test service answers the
    // POST itself. Any other reply takes its place.
    if (postReply.status != 200 || !postReply.body.isEmpty())
        m_service.server().route("POST", "/custom_metadata_fields", postReply);
    // Covers the read-back of whatever id the POST gave. In the 503 row that is /12, which the
    // route for /1 below does not match.
    if (readStatus != 0)
        m_service.server().route("GET", "/custom_metadata_fields/*", Reply::json("{}", readStatus));
    // The service's own form of what it stored.
    m_service.server().route("GET", "/custom_metadata_fields/1",
        Reply::json(R"({"custom_field_id":1,"name":"Scene, stored","db_key":"scene"})"));
    Client client(m_service.port());
    Qorm::CustomMetaDataFieldData field = newField();
    QCOMPARE(client.createCustomMetaDataField(field), result);
    QCOMPARE(field.customFieldID(), id);
    QCOMPARE(field.name(), name);
    QCOMPARE(field.isDirty(), dirty);
    QCOMPARE(m_service.server().requests().size(), requests);
    // The first request is the POST. The last one may be the read-back, which would not show what
    // was sent for storing.
    QCOMPARE(MetadataTest::bodyOf(m_service.server().requests().first()).toMap().value("db_key").toString(),
        QString("scene"));
    if (error.isEmpty())
        QVERIFY(!client.didError());
    else
        QVERIFY2(client.getError().contains(error), qPrintable(client.getError()));
}

// The name column also holds the expected error state: a row with an empty name must find nothing
// and leave an error.
void TestMetadataCustomRequests::fieldLookups_data()
{
    QTest::addColumn<Call>("call"); // the name of the field found
    QTest::addColumn<QString>("name");
    QTest::newRow("by id") << Call([](Client &c) { return c.getCustomMetaDataField(2).name(); }) << "a&b=c #d";
    QTest::newRow("by uuid") << Call([](Client &c) { return c.getCustomMetaDataField(fieldUuid).name(); })
                             << "a&b=c #d";
    QTest::newRow("by a name with delimiters")
        << Call([](Client &c) { return c.getCustomMetaDataField(QString("a&b=c #d")).name(); }) << "a&b=c #d";
    // Without encoding, the name "a&b=c #d" would reach the service as "a". This row shows that
    // "a" alone matches no field, so a shortened name could not pass the row above.
    QTest::newRow("by a name's first part only")
        << Call([](Client &c) { return c.getCustomMetaDataField(QString("a")).name(); }) << QString();
    QTest::newRow("by a key with delimiters")
        << Call([](Client &c) { return c.getCustomMetaDataFieldDataByKey("k&x=1 #").name(); }) << "a&b=c #d";
    QTest::newRow("missing id") << Call([](Client &c) { return c.getCustomMetaDataField(9).name(); }) << QString();
}

// Names and keys reach the service whole; what is found is read clean.
void TestMetadataCustomRequests::fieldLookups()
{
    QFETCH(Call, call);
    QFETCH(QString, name);
    // Makes the service answer ?name= and ?db_key= with the one matching record. Lookups by id and
    // uuid go through the path instead.
    m_service.addLookupKey(fields, "name");
    m_service.addLookupKey(fields, "db_key");
    // A second field with another name and key. A lookup that just returned the first record would
    // give "x" and fail.
    m_service.put(fields, 1, storedField("x", "k"));
    QVariantMap other = storedField("a&b=c #d", "k&x=1 #");
    other.insert("uuid", fieldUuidText);
    m_service.put(fields, 2, other);
    Client client(m_service.port());
    QCOMPARE(call(client).toString(), name);
    // A field that is not found counts as an error and not as an empty success.
    QCOMPARE(client.didError(), name.isEmpty());
    // Holds for the failing rows too: a field that does not exist must not be reported as a
    // malformed reply.
    QCOMPARE(client.getError().contains("Invalid reply"), false);
}

// The list forms differ in what a single object gives; neither leaves marks.
void TestMetadataCustomRequests::fieldLists()
{
    m_service.put(fields, 1, storedField("Scene", "scene"));
    m_service.put(fields, 2, storedField("Take", "take"));
    Client client(m_service.port());
    // The copies that a list hands out must be clean. A field still marked after reading would
    // send all its keys with the next partial update.
    const QList<Qorm::CustomMetaDataFieldData> listed = client.getCustomMetaDataFields();
    QCOMPARE(listed.size(), 2);
    QCOMPARE(listed.at(1).name(), QString("Take"));
    QVERIFY(!listed.at(0).isDirty());
    const QList<Qorm::CustomMetaDataFieldData> all = client.allCustomMetaDataFields();
    QCOMPARE(all.size(), 2);
    QVERIFY(!all.at(0).isDirty());

    // Fields read by the plain list send only what is changed afterwards.
    Qorm::CustomMetaDataFieldData read = listed.at(0);
    read.setName(QStringLiteral("Scene 2"));
    // The false asks for changed fields only. The name was set after a clean read, so db_key and
    // extends must be absent from the body.
    QVERIFY(client.updateCustomMetaDataField(read, false));
    const QVariantMap sent = MetadataTest::bodyOf(m_service.server().lastRequest()).toMap();
    QVERIFY(sent.contains("name"));
    QVERIFY(!sent.contains("db_key") && !sent.contains("extends"));
    // A successful update clears the marks in the caller's object, which is why the method takes
    // it by non-const reference.
    QVERIFY(!read.isDirty());

    // From here on forced replies replace the stored records. The reply is a single object where a
    // list is usual.
    m_service.server().route("GET", "/custom_metadata_fields*", Reply::json(R"({"custom_field_id":4,"name":"One"})"));
    const QList<Qorm::CustomMetaDataFieldData> single
        = client.allCustomMetaDataFields(Qorm::CustomMetaDataFieldData::Markers);
    // The form with a kind turns a single object into a list of one, while the plain list below
    // drops it.
    QCOMPARE(single.size(), 1);
    QCOMPARE(single.first().customFieldID(), 4);
    QVERIFY(client.getCustomMetaDataFields().isEmpty());

    m_service.server().route("GET", "/custom_metadata_fields*", Reply::json("not JSON"));
    QVERIFY(client.allCustomMetaDataFields().isEmpty());
    // The error is read before the next request, so it belongs to the call with a kind.
    QCOMPARE(client.getError(), QString("Invalid reply"));
    QVERIFY(client.getCustomMetaDataFields().isEmpty());

    // The body is a valid empty list, so the empty results prove little by themselves; the status
    // code checked at the end shows that the failure was noticed.
    m_service.server().route("GET", "/custom_metadata_fields*", Reply::json("[]", 500));
    QVERIFY(client.allCustomMetaDataFields().isEmpty());
    QVERIFY(client.getCustomMetaDataFields().isEmpty());
    QCOMPARE(client.getHttpStatusCode(), 500);
}

// The keys come from a QVariantMap, which returns them in ascending order, so the expected lists
// have to be sorted as well.
void TestMetadataCustomRequests::updateFieldBody_data()
{
    QTest::addColumn<bool>("whole");
    QTest::addColumn<QStringList>("keys");
    // Only the name is changed, but the id is always sent along, although it is not marked.
    QTest::newRow("changed fields") << false << QStringList {"custom_field_id", "name"};
    // A whole update sends 13 keys, including the ones the stored record never had. A new key in
    // the field's JSON has to be added here in its sorted place.
    QTest::newRow("whole field") << true
                                 << QStringList {"attributes", "custom_field_id", "custom_metadata_group_id",
                                        "custom_metadata_group_ui_group_column", "custom_metadata_group_ui_group_row",
                                        "custom_metadata_group_ui_group_show_label", "db_key", "extends",
                                        "multi_select", "name", "required_field", "type", "ui"};
}

void TestMetadataCustomRequests::updateFieldBody()
{
    QFETCH(bool, whole);
    QFETCH(QStringList, keys);
    m_service.put(fields, 3, storedField("Scene", "scene"));
    Client client(m_service.port());
    // Reading the field through the client gives a clean start; a field from newField() would have
    // several marks and spoil the row with changed fields.
    Qorm::CustomMetaDataFieldData field = client.getCustomMetaDataField(3);
    QVERIFY(!field.isDirty());
    field.setName("Shot");
    QVERIFY(client.updateCustomMetaDataField(field, whole));
    QCOMPARE(m_service.server().lastRequest().path, QString("/custom_metadata_fields/3"));
    QCOMPARE(MetadataTest::bodyOf(m_service.server().lastRequest()).toMap().keys(), keys);
    QVERIFY(!field.isDirty());
    // Looks into the service's own record, so the new name was not only sent but also stored.
    QCOMPARE(m_service.record(fields, 3).value("name").toString(), QString("Shot"));

    // A failed update must keep the mark, whether the whole field was sent or not. If it were
    // cleared, a later partial update would leave the new name out.
    m_service.server().route("PUT", "/*", Reply::json("{}", 500));
    field.setName("Take");
    QVERIFY(!client.updateCustomMetaDataField(field, whole));
    QVERIFY(field.isDirty(Qorm::CustomMetaDataFieldData::Name));
}

// In the failing rows the template must come back exactly as it went in: id -1, its own name,
// still dirty.
void TestMetadataCustomRequests::createConfiguration_data()
{
    QTest::addColumn<Reply>("reply"); // empty body: the stand-in's own
    QTest::addColumn<bool>("result");
    QTest::addColumn<int>("id");
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("dirty");
    QTest::newRow("stored record") << Reply() << true << 1 << "Drama" << false;
    // The reply is refused as a whole when it has no id, so the name "Other" must not get into the
    // caller's template.
    QTest::newRow("reply without id: untouched")
        << Reply::json(R"({"name":"Other"})") << false << -1 << "Drama" << true;
    QTest::newRow("reply no object: untouched")
        << TestMetadata::oddReply(TestMetadata::OddReply::Text) << false << -1 << "Drama" << true;
    QTest::newRow("failed POST") << Reply::json("{}", 500) << false << -1 << "Drama" << true;
}

void TestMetadataCustomRequests::createConfiguration()
{
    QFETCH(Reply, reply);
    QFETCH(bool, result);
    QFETCH(int, id);
    QFETCH(QString, name);
    QFETCH(bool, dirty);
    // Creating a template reads the stored record from the POST reply itself. Creating a field, in
    // contrast, expects a bare id and fetches the record afterwards.
    m_service.setPostAnswersRecord(configurations);
    if (!reply.body.isEmpty())
        m_service.server().route("POST", "/custom_metadata_configurations", reply);
    Client client(m_service.port());
    Qorm::CustomMetaDataConfigurationData created = configuration(-1, "Drama");
    // Sets a value that is easily lost: false has to be sent as is_public false and not left out
    // of the body.
    created.setPublic(false);
    QCOMPARE(client.createCustomMetaDataConfiguration(created), result);
    QCOMPARE(created.id(), id);
    QCOMPARE(created.name(), name);
    QCOMPARE(created.isDirty(), dirty);
    // The last request is the POST in every row, since creating a template does no read-back.
    const QVariantMap sent = MetadataTest::bodyOf(m_service.server().lastRequest()).toMap();
    QCOMPARE(sent.value("name").toString(), QString("Drama"));
    QCOMPARE(sent.value("is_public"), QVariant(false));
}

// A template read by id takes what it read as stored, whatever the object held; a reply that is
// no object is a failed read.
void TestMetadataCustomRequests::readConfiguration()
{
    // The record is put without an id; the 3 read below is supplied by the service under
    // configuration_id.
    m_service.put(configurations, 3, {{"name", "Drama"}, {"is_default", true}});
    Client client(m_service.port());
    Qorm::CustomMetaDataConfigurationData read = client.getCustomMetaDataConfiguration(3, true);
    QCOMPARE(read.id(), 3);
    QCOMPARE(read.name(), QString("Drama"));
    QVERIFY(read.isDefault());
    QVERIFY(!read.isDirty());

    // The reply is valid JSON but an array. The result must be invalid and clean, and the client
    // must report an error in spite of the good status.
    m_service.server().route("GET", "/custom_metadata_configurations/4*", Reply::json(R"(["no","template"])"));
    read = client.getCustomMetaDataConfiguration(4, false);
    QVERIFY(!read.isValid());
    QVERIFY(!read.isDirty());
    QVERIFY(client.didError());

    // Nothing is stored or routed for 9, so this is the service's own 404. It gives an invalid
    // template like the array above, and the status code tells the two apart.
    read = client.getCustomMetaDataConfiguration(9, false);
    QVERIFY(!read.isValid());
    QCOMPARE(client.getHttpStatusCode(), 404);
}

void TestMetadataCustomRequests::basicDetails_data()
{
    QTest::addColumn<Reply>("reply");
    QTest::addColumn<QList<CustomMetaDataConfigurationBasicDetails>>("details");

    // The ids come as 4 and then 2, so a client that sorted the entries would fail. The values in
    // braces are id, name, default, enabled and public.
    QTest::newRow("whole entries in order")
        << Reply::json(R"([{"configuration_id":4,"name":"Drama","is_default":true,"is_enabled":false,"is_public":true},
            {"configuration_id":2,"name":"News","is_default":false,"is_enabled":true,"is_public":false}])")
        << QList<CustomMetaDataConfigurationBasicDetails> {
               {4, "Drama", true, false, true}, {2, "News", false, true, false}};
    // The absent is_enabled must read as false, although a default-constructed object has it as
    // true.
    QTest::newRow("missing keys read as 0, empty, false")
        << Reply::json(R"([{"configuration_id":4,"name":"Drama","is_public":true}])")
        << QList<CustomMetaDataConfigurationBasicDetails> {{4, "Drama", false, false, true}};
    // An element that is no object is not skipped but gives an entry with id 0, an empty name and
    // all flags false.
    QTest::newRow("element no object") << Reply::json(R"([7])")
                                       << QList<CustomMetaDataConfigurationBasicDetails> {{0, "", false, false, false}};
    QTest::newRow("no list") << TestMetadata::oddReply(TestMetadata::OddReply::NonList)
                             << QList<CustomMetaDataConfigurationBasicDetails>();
    // The body would give one entry, so the empty result must come from the status.
    QTest::newRow("failed GET") << Reply::json(R"([{"configuration_id":4}])", 500)
                                << QList<CustomMetaDataConfigurationBasicDetails>();
}

void TestMetadataCustomRequests::basicDetails()
{
    QFETCH(Reply, reply);
    QFETCH(QList<CustomMetaDataConfigurationBasicDetails>, details);
    // The user form and the form for all templates differ only in the query, so one route serves
    // both and they must give equal lists.
    m_service.server().route("GET", "/custom_metadata_configurations*", reply);
    Client client(m_service.port());
    QCOMPARE(client.getUserCustomMetaDataConfigurationsBasicDetails(), details);
    QCOMPARE(client.getAllCustomMetaDataConfigurationsBasicDetails(), details);
    // A default-constructed entry has id -1 and is enabled and public. It thus differs from the
    // entry made of an element without keys, which has id 0 and no flag set.
    QCOMPARE(CustomMetaDataConfigurationBasicDetails(),
        CustomMetaDataConfigurationBasicDetails({-1, QString(), false, true, true}));
}

// Provides this test's own main with a QCoreApplication, so it runs without a display. The moc
// file has to follow in this source because the Q_OBJECT class is defined here and not in a
// header.
QTEST_GUILESS_MAIN(TestMetadataCustomRequests)
#include "tst_metadatacustomrequests.moc"
