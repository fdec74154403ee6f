// What custom fields read from the database: sorting a field's allowed values, then reading the
// field back from the metadata stand-in (a sort the database refuses answers false and reads
// nothing), field names, use counts, and the stored values with the asset's defaults.
#include "DatabaseTestSupport.h"
#include "LocalServices.h"
#include "TestFixtures.h"
#include "TestMetadataService.h"

#include "database/core/Connection.h"
#include "model/custom/CustomField.h"
#include "services/metadata/QormAPI.h"

#include <QtTest>

#include <optional>

using Database::Connection;
using DatabaseTest::DirectConnection;
using namespace Qorm;

namespace {

// Named once, so that the rows inserted by sort(), the refusal of writes and the final look at the
// order concern the same table.
const QString gValues = QStringLiteral("qorm_custom.custom_group_values");

CustomMetaDataFieldData fieldOfGroup(int groupId)
{
    CustomMetaDataFieldData field;
    field.setCustomFieldID(1);
    field.setName(QStringLiteral("Fruit"));
    CustomMetaDataFieldValuesData allowed;
    allowed.setID(groupId);
    field.setAllowedValues(allowed);
    // Comes after the setters, so that what they may have marked as changed is cleared and the
    // field starts like one without edits.
    field.clearDirty();
    return field;
}

} // namespace

// The tests share the one server, connection and client made in initTestCase(). Each empties the
// tables it reads before filling them, so neither depends on rows left by the other.
class TestCustomFieldDatabase : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();

    void sort_data();
    void sort();
    void queries();

private:
    DatabaseTest::Environment m_environment;
    TestFixtures::ServerInfo m_server;
    TestMetadataService m_service;
    // QormAPI gets the bare pointer while this member owns the client, so the pointer has to be
    // taken back before the object goes.
    std::unique_ptr<TestMetadata::StandInClient> m_client;
};

// Qt Test runs no test function once a check in here fails, so a missing server ends the run with
// its reason instead of a row of failures.
void TestCustomFieldDatabase::initTestCase()
{
    QVERIFY(m_environment.isValid());
    m_server = TestFixtures::mariadb();
    QVERIFY2(m_server.valid, qPrintable(m_server.reason));
    QVERIFY(DatabaseTest::useFixtureServer());
    QVERIFY(Connection::instance()->openIfNecessary());
    QVERIFY(m_service.start());
    TestMetadata::routeServicesToLocalHost();
    // Built from the service's port, so the service has to be started first.
    m_client = std::make_unique<TestMetadata::StandInClient>(m_service.port());
    QormAPI::setClientForTesting(m_client.get());
}

void TestCustomFieldDatabase::cleanupTestCase()
{
    QormAPI::setClientForTesting(nullptr);
    // initTestCase() may have ended before a connection was opened, so there is not necessarily
    // one to remove.
    if (Connection::haveInstance())
        Connection::remove();
}

void TestCustomFieldDatabase::sort_data()
{
    QTest::addColumn<bool>("refused");
    QTest::addColumn<bool>("result");
    QTest::addColumn<QStringList>("requests");

    QTest::newRow("sorted and read back") << false << true << QStringList {"GET /custom_metadata_fields/1"};
    QTest::newRow("refused by the database") << true << false << QStringList();
}

void TestCustomFieldDatabase::sort()
{
    QFETCH(bool, refused);
    QFETCH(bool, result);
    QFETCH(QStringList, requests);

    m_service.reset();
    m_service.setIdKey(QStringLiteral("custom_metadata_fields"), QStringLiteral("custom_field_id"));
    CustomMetaDataFieldData stored = fieldOfGroup(3);
    stored.setName(QStringLiteral("Fruit, sorted"));
    m_service.put(QStringLiteral("custom_metadata_fields"), 1, stored.toJSON(0).toMap());
    // The comparison below takes the whole list of requests, so it has to start empty.
    m_service.server().clearRequests();

    DirectConnection direct;
    QVERIFY2(direct.empty({gValues}), qPrintable(direct.lastError()));
    // "pear" goes in first and so has the lower group_value_id. After a sort the lowest id belongs
    // to "Apple"; after a refused one it still belongs to "pear".
    for (const char *text : {"pear", "Apple"}) {
        QVERIFY2(
            direct.exec(QStringLiteral("INSERT INTO %1 (group_id, value, thumbnail) VALUES (?, ?, '')").arg(gValues),
                {3, QString::fromLatin1(text)}),
            qPrintable(direct.lastError()));
    }
    // Set up after the inserts, which write to the same table, and just in the refusing row.
    // Declared after the connection it is given, so it is destroyed before it.
    std::optional<DatabaseTest::FailureInjector> refusal;
    if (refused) {
        refusal.emplace(direct, gValues);
        QVERIFY2(refusal->isValid(), qPrintable(refusal->error()));
    }

    // Group 3 is the group_id of the two rows inserted above.
    CustomField field(fieldOfGroup(3));
    QCOMPARE(field.sort(), result);
    QStringList sent;
    for (const TestHttp::Request &request : m_service.server().requests())
        sent << QString::fromLatin1(request.method) + QLatin1Char(' ') + request.path;
    QCOMPARE(sent, requests);
    QCOMPARE(field.name(), result ? QStringLiteral("Fruit, sorted") : QStringLiteral("Fruit"));
    // Ordered by id and not by value: ordered by value, "Apple" would come first whether or not
    // the sort took place.
    const QString first = direct
                              .value(QStringLiteral("SELECT value FROM %1 WHERE group_id=3 ORDER BY group_value_id "
                                                    "LIMIT 1")
                                         .arg(gValues))
                              .toString();
    QCOMPARE(first, result ? QStringLiteral("Apple") : QStringLiteral("pear"));
}

void TestCustomFieldDatabase::queries()
{
    DirectConnection direct;
    // Every value table: a log field's use count reads the marker tables too.
    QVERIFY2(direct.empty({QStringLiteral("qorm_custom.custom_fields"),
                 QStringLiteral("qorm_custom.link_custom_asset_meta_data"),
                 QStringLiteral("qorm_custom.link_custom_log_entry_data"),
                 QStringLiteral("qorm_custom.link_custom_sequence_marker_data"),
                 QStringLiteral("qorm_custom.link_custom_marker_data")}),
        qPrintable(direct.lastError()));
    // The last value is extends: 0 goes with the asset field "Approved", 1 with the log field
    // "Slate".
    const QString insert = QStringLiteral("INSERT INTO qorm_custom.custom_fields (custom_field_id, custom_field_uuid, "
                                          "column_key, name, type, extends) VALUES (?, UUID(), ?, ?, ?, ?)");
    QVERIFY2(direct.exec(insert, {1, QStringLiteral("field_1"), QStringLiteral("Approved"), QStringLiteral("bool"), 0}),
        qPrintable(direct.lastError()));
    QVERIFY(direct.exec(insert, {7, QStringLiteral("field_7"), QStringLiteral("Slate"), QStringLiteral("QString"), 1}));
    // The value column is named after the field's column key. This single row is what usedBy()
    // counts for "Slate" and what logValues() reads.
    QVERIFY(direct.exec(QStringLiteral(
        "INSERT INTO qorm_custom.link_custom_log_entry_data (log_entry_id, field_7) VALUES (20, 'A1')")));

    // Built by hand, not read from the table, so id, column name and kind have to agree with the
    // rows inserted above.
    CustomMetaDataFieldData approved;
    approved.setCustomFieldID(1);
    approved.setDatabaseColumnName(QStringLiteral("field_1"));
    approved.setType(QVariant::Bool);
    approved.setExtends(CustomMetaDataFieldData::Assets);
    CustomMetaDataFieldData slate;
    slate.setCustomFieldID(7);
    slate.setDatabaseColumnName(QStringLiteral("field_7"));
    slate.setType(QVariant::String);
    slate.setExtends(CustomMetaDataFieldData::Logs);

    QCOMPARE(CustomField::names(CustomMetaDataFieldData::Logs), QStringList {"Slate"});
    QCOMPARE(CustomField(slate).usedBy(), 1);
    QCOMPARE(CustomField(approved).usedBy(), 0);
    // An asset without a row reads its type's default, not a null value.
    const QMap<QString, QVariant> asset = CustomField::assetValues(12, {approved});
    // The type is checked as well because a null variant also gives false from toBool().
    QCOMPARE(asset.value(QStringLiteral("field_1")).type(), QVariant::Bool);
    QCOMPARE(asset.value(QStringLiteral("field_1")).toBool(), false);
    QCOMPARE(CustomField::logValues(20, {slate}).value(QStringLiteral("field_7")).toString(), QStringLiteral("A1"));
}

QTEST_GUILESS_MAIN(TestCustomFieldDatabase)
#include "tst_customfield_database.moc"
