#include "MetadataTestClient.h"
#include "TestMetadataService.h"

#include "records/mappings/MetadataMapping.h"

#include <QtTest>

using MetadataTest::Client;
using TestHttp::Reply;

Q_DECLARE_METATYPE(std::function<QVariant(Client &)>)
Q_DECLARE_METATYPE(TestHttp::Reply)

namespace {

using Call = std::function<QVariant(Client &)>;

const QString mappings = QStringLiteral("metadata/mappings");
const QUuid mappingUuid("{12345678-90ab-cdef-1234-567890abcdef}");
const QString mappingUuidText = QStringLiteral("12345678-90ab-cdef-1234-567890abcdef");
const QString fieldUuidText = QStringLiteral("00000000-0000-0000-0000-0000000000f1");

QVariantMap fieldMappingJson(int id)
{
    QVariantMap field {{"match_criteria", "/clip/scene"}, {"fixed_field", "name"}, {"parent_mapping_id", 4}};
    if (id > 0) {
        field.insert("metadata_field_mapping_id", id);
        field.insert("metadata_field_mapping_uuid", fieldUuidText);
    }
    return field;
}

// A mapping as the service keeps it, with one stored field mapping (and a new one when asked).
QVariantMap mappingJson(const QString &name, bool withNewField = false)
{
    QVariantList fieldMappings {fieldMappingJson(9)};
    if (withNewField)
        fieldMappings.append(fieldMappingJson(-1));
    return {{"metadata_mapping_id", 4}, {"metadata_mapping_uuid", mappingUuidText}, {"name", name},
        {"field_mappings", fieldMappings}};
}

Qorm::MetadataMapping storedMapping(bool withNewField = false)
{
    Qorm::MetadataMapping mapping;
    mapping.fromJSON(mappingJson("Sony XML", withNewField));
    mapping.clearDirty();
    return mapping;
}

Qorm::MetadataMapping newMapping(int id, const QString &name)
{
    Qorm::MetadataMapping mapping;
    mapping.setMetadataMappingID(id);
    mapping.setName(name);
    return mapping;
}

} // namespace

// Import mappings against the stand-in.
class TestMetadataMappingRequests : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();

    void requestTargets_data();
    void requestTargets();
    void createMapping_data();
    void createMapping();
    void updateRefresh_data();
    void updateRefresh();
    void storedRoundTrip();
    void filter_data();
    void filter();
    void names_data();
    void names();

private:
    TestMetadataService m_service;
};

void TestMetadataMappingRequests::initTestCase()
{
    QVERIFY(m_service.start());
    TestMetadata::routeServicesToLocalHost();
}

void TestMetadataMappingRequests::init()
{
    m_service.reset();
    m_service.setIdKey(mappings, "metadata_mapping_id");
    m_service.setUuidKey(mappings, "metadata_mapping_uuid");
    m_service.setPostAnswersRecord(mappings, true);
}

void TestMetadataMappingRequests::requestTargets_data()
{
    QTest::addColumn<Call>("call");
    QTest::addColumn<QStringList>("sent"); // empty: nothing sent
    QTest::addColumn<QString>("error"); // the last error; empty: none

    const QString base = "/metadata/mappings";
    QTest::newRow("create a stored mapping, even nameless") << Call([](Client &c) {
        Qorm::MetadataMapping mapping = newMapping(5, QString());
        return c.createMetadataMapping(mapping);
    }) << QStringList() << QString("Attempt to create an existing mapping");
    QTest::newRow("create a nameless mapping") << Call([](Client &c) {
        Qorm::MetadataMapping mapping = newMapping(-1, QString());
        return c.createMetadataMapping(mapping);
    }) << QStringList() << QString("Attempt to create a mapping with no name");
    QTest::newRow("create a nameless mapping 0") << Call([](Client &c) {
        Qorm::MetadataMapping mapping = newMapping(0, QString());
        return c.createMetadataMapping(mapping);
    }) << QStringList() << QString("Attempt to create a mapping with no name");
    QTest::newRow("create") << Call([](Client &c) {
        Qorm::MetadataMapping mapping = newMapping(0, "Sony XML");
        return c.createMetadataMapping(mapping);
    }) << QStringList {"POST " + base}
                            << QString("Invalid reply");
    QTest::newRow("get, validated") << Call([](Client &c) { return c.getMetadataMapping(7, true).name(); })
                                    << QStringList {"GET " + base + "/7?validate=true"} << QString();
    QTest::newRow("get") << Call([](Client &c) { return c.getMetadataMapping(7, false).name(); })
                         << QStringList {"GET " + base + "/7"} << QString();
    QTest::newRow("get 0") << Call([](Client &c) { return c.getMetadataMapping(0, true).name(); }) << QStringList()
                           << QString("Attempt to get mapping with invalid ID");
    QTest::newRow("get by uuid, validated")
        << Call([](Client &c) { return c.getMetadataMapping(mappingUuid, true).name(); })
        << QStringList {"GET " + base + "/" + mappingUuidText + "?validate=true"} << QString();
    QTest::newRow("get by null uuid") << Call([](Client &c) { return c.getMetadataMapping(QUuid(), false).name(); })
                                      << QStringList() << QString("Attempt to get mapping with invalid uuid");
    QTest::newRow("update without uuid") << Call([](Client &c) {
        Qorm::MetadataMapping mapping = newMapping(4, "Sony XML");
        return c.updateMetadataMapping(mapping);
    }) << QStringList() << QString("Attempt to update mapping with invalid ID");
    QTest::newRow("update of stored field mappings reads nothing") << Call([](Client &c) {
        Qorm::MetadataMapping mapping = storedMapping();
        return c.updateMetadataMapping(mapping);
    }) << QStringList {"PUT " + base + "/" + mappingUuidText} << QString();
    QTest::newRow("delete by uuid") << Call([](Client &c) { return c.deleteMetadataMapping(mappingUuid); })
                                    << QStringList {"DELETE " + base + "/" + mappingUuidText} << QString();
    QTest::newRow("delete by null uuid") << Call([](Client &c) { return c.deleteMetadataMapping(QUuid()); })
                                         << QStringList() << QString("Attempt to delete mapping with invalid uuid");
    QTest::newRow("delete by id") << Call([](Client &c) { return c.deleteMetadataMapping(3); })
                                  << QStringList {"DELETE " + base + "/3"} << QString();
    QTest::newRow("delete by id 0") << Call([](Client &c) { return c.deleteMetadataMapping(0); }) << QStringList()
                                    << QString("Attempt to delete mapping with invalid ID");
    QTest::newRow("all") << Call([](Client &c) { return c.getAllMetadataMappings().size(); })
                         << QStringList {"GET " + base} << QString();
    QTest::newRow("names") << Call([](Client &c) { return c.getAllMetadataMappingNames(); })
                           << QStringList {"GET " + base + "?names=true"} << QString();
    QTest::newRow("filtered") << Call([](Client &c) { return c.getMetadataMappings(true, true).size(); })
                              << QStringList {"GET " + base} << QString();
}

void TestMetadataMappingRequests::requestTargets()
{
    QFETCH(Call, call);
    QFETCH(QStringList, sent);
    QFETCH(QString, error);
    // Reads of one mapping get an object, the others a list.
    m_service.server().route("*", "/*", Reply::json("[]"));
    m_service.server().route("GET", "/metadata/mappings/*", Reply::json("{}"));
    Client client(m_service.port());
    call(client);
    QCOMPARE(MetadataTest::targets(m_service.server().requests()), sent);
    QCOMPARE(client.getError(), error);
}

void TestMetadataMappingRequests::createMapping_data()
{
    QTest::addColumn<Reply>("reply"); // empty body: the stand-in's own
    QTest::addColumn<bool>("result");
    QTest::addColumn<int>("id");
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("dirty");
    QTest::newRow("stored, marks kept") << Reply() << true << 1 << "Sony XML" << true;
    QTest::newRow("reply without uuid: untouched")
        << Reply::json(R"({"metadata_mapping_id":3,"name":"Other"})") << false << -1 << "Sony XML" << true;
    QTest::newRow("reply no object: untouched")
        << TestMetadata::oddReply(TestMetadata::OddReply::Text) << false << -1 << "Sony XML" << true;
    QTest::newRow("failed POST") << Reply::json("{}", 500) << false << -1 << "Sony XML" << true;
}

void TestMetadataMappingRequests::createMapping()
{
    QFETCH(Reply, reply);
    QFETCH(bool, result);
    QFETCH(int, id);
    QFETCH(QString, name);
    QFETCH(bool, dirty);
    if (!reply.body.isEmpty())
        m_service.server().route("POST", "/metadata/mappings", reply);
    Client client(m_service.port());
    Qorm::MetadataMapping mapping = newMapping(-1, "Sony XML");
    QCOMPARE(client.createMetadataMapping(mapping), result);
    QCOMPARE(mapping.metadataMappingID(), id);
    QCOMPARE(mapping.name(), name);
    QCOMPARE(mapping.isDirty(), dirty);
    QCOMPARE(mapping.uuid().isNull(), !result);
    QCOMPARE(
        MetadataTest::bodyOf(m_service.server().lastRequest()).toMap().value("name").toString(), QString("Sony XML"));
}

void TestMetadataMappingRequests::updateRefresh_data()
{
    QTest::addColumn<bool>("newField");
    QTest::addColumn<int>("putStatus");
    QTest::addColumn<int>("getStatus");
    QTest::addColumn<bool>("result");
    QTest::addColumn<QStringList>("sent");
    QTest::addColumn<QString>("name"); // the caller's mapping's name afterwards
    QTest::addColumn<int>("fieldId"); // the last field mapping's id afterwards
    QTest::addColumn<QString>("error"); // a part of the last error; empty: none

    const QString put = "PUT /metadata/mappings/" + mappingUuidText;
    const QString get = "GET /metadata/mappings/4";
    QTest::newRow("stored fields: no read")
        << false << 200 << 200 << true << QStringList {put} << "changed" << 9 << QString();
    QTest::newRow("new field: read back")
        << true << 200 << 200 << true << QStringList {put, get} << "as stored" << 10 << QString();
    // The change is stored: the caller keeps its mapping, the read's failure is the last error.
    QTest::newRow("new field, read fails")
        << true << 200 << 503 << true << QStringList {put, get} << "changed" << -1 << "503";
    QTest::newRow("failed PUT") << true << 500 << 200 << false << QStringList {put} << "changed" << -1 << "500";
}

void TestMetadataMappingRequests::updateRefresh()
{
    QFETCH(bool, newField);
    QFETCH(int, putStatus);
    QFETCH(int, getStatus);
    QFETCH(bool, result);
    QFETCH(QStringList, sent);
    QFETCH(QString, name);
    QFETCH(int, fieldId);
    QFETCH(QString, error);
    QVariantMap stored = mappingJson("as stored");
    QVariantList fieldMappings = stored.value("field_mappings").toList();
    QVariantMap added = fieldMappingJson(10);
    added.insert("metadata_field_mapping_uuid", QUuid::createUuid().toString(QUuid::WithoutBraces));
    fieldMappings.append(added);
    stored.insert("field_mappings", fieldMappings);
    m_service.server().route("PUT", "/metadata/mappings/*", Reply::json("true", putStatus));
    m_service.server().route("GET", "/metadata/mappings/4", Reply::json(JSON::VariantToJSON(stored), getStatus));
    Client client(m_service.port());
    Qorm::MetadataMapping mapping = storedMapping(newField);
    mapping.setName("changed");
    QCOMPARE(client.updateMetadataMapping(mapping), result);
    QCOMPARE(MetadataTest::targets(m_service.server().requests()), sent);
    QCOMPARE(MetadataTest::bodyOf(m_service.server().requests().first()).toMap().value("name").toString(),
        QString("changed"));
    QCOMPARE(mapping.name(), name);
    QCOMPARE(mapping.fieldMappingList().last().metadataFieldMappingID(), fieldId);
    QVERIFY(mapping.isValid());
    QCOMPARE(mapping.isDirty(), putStatus != 200);
    if (error.isEmpty())
        QVERIFY(!client.didError());
    else
        QVERIFY2(client.getError().contains(error), qPrintable(client.getError()));
}

// What is created can be read by id and UUID, listed and deleted again.
void TestMetadataMappingRequests::storedRoundTrip()
{
    Client client(m_service.port());
    Qorm::MetadataMapping mapping = newMapping(-1, "Sony XML");
    QVERIFY(client.createMetadataMapping(mapping));
    const QUuid uuid = mapping.uuid();
    QCOMPARE(client.getMetadataMapping(1, false).uuid(), uuid);
    const Qorm::MetadataMapping byUuid = client.getMetadataMapping(uuid, true);
    QCOMPARE(byUuid.metadataMappingID(), 1);
    QCOMPARE(byUuid.name(), QString("Sony XML"));
    QVERIFY(!byUuid.isDirty());
    QCOMPARE(client.getAllMetadataMappings().size(), 1);
    QVERIFY(client.deleteMetadataMapping(uuid));
    QVERIFY(client.getAllMetadataMappings().isEmpty());
    QVERIFY(!client.getMetadataMapping(1, false).isValid());
    QCOMPARE(client.getHttpStatusCode(), 404);
}

void TestMetadataMappingRequests::filter_data()
{
    QTest::addColumn<bool>("enabled");
    QTest::addColumn<bool>("manual");
    QTest::addColumn<QStringList>("names");
    QTest::newRow("enabled, manual") << true << true << QStringList {"on manual", "on manual 2"};
    QTest::newRow("enabled, not manual") << true << false << QStringList {"on automatic"};
    QTest::newRow("disabled, manual") << false << true << QStringList {"off manual"};
    QTest::newRow("disabled, not manual") << false << false << QStringList();
}

// Both flags must match, in reply order.
void TestMetadataMappingRequests::filter()
{
    QFETCH(bool, enabled);
    QFETCH(bool, manual);
    QFETCH(QStringList, names);
    const auto put = [this](int id, const QString &name, bool isEnabled, bool allowManual) {
        m_service.put(mappings, id,
            {{"name", name}, {"enabled", isEnabled}, {"allow_manual_import", allowManual},
                {"metadata_mapping_uuid", QUuid::createUuid().toString(QUuid::WithoutBraces)}});
    };
    put(1, "on manual", true, true);
    put(2, "on automatic", true, false);
    put(3, "off manual", false, true);
    put(4, "on manual 2", true, true);
    Client client(m_service.port());
    QStringList found;
    for (const Qorm::MetadataMapping &mapping : client.getMetadataMappings(enabled, manual))
        found.append(mapping.name());
    QCOMPARE(found, names);
}

void TestMetadataMappingRequests::names_data()
{
    QTest::addColumn<Reply>("reply");
    QTest::addColumn<QStringList>("names");
    QTest::newRow("names in order") << Reply::json(R"(["Sony XML","ALE"])") << QStringList {"Sony XML", "ALE"};
    QTest::newRow("no list") << TestMetadata::oddReply(TestMetadata::OddReply::NonList) << QStringList();
    QTest::newRow("failed") << Reply::json(R"(["Sony XML"])", 500) << QStringList();
}

void TestMetadataMappingRequests::names()
{
    QFETCH(Reply, reply);
    QFETCH(QStringList, names);
    m_service.server().route("GET", "/metadata/mappings", reply);
    Client client(m_service.port());
    QCOMPARE(client.getAllMetadataMappingNames(), names);
}

QTEST_GUILESS_MAIN(TestMetadataMappingRequests)
#include "tst_metadatamappingrequests.moc"
