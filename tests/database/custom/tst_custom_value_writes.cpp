// Custom values written by column key for each entity kind, the rows that hold them, the refusal
// of keys, values and ids that must not reach a statement, and records' maps of custom values
// moved from field names to column keys.
#include "DatabaseTestSupport.h"
#include "PinnedTimeZone.h"
#include "TestFixtures.h"

#include "database/core/Connection.h"
#include "database/core/DatabaseUtil.h"
#include "database/custom/CustomMetaDataField.h"

#include <QtTest>

using Database::Connection;
using DatabaseTest::DirectConnection;
using DatabaseTest::FailureInjector;
using Qorm::CustomMetaDataFieldData;
using ValueMap = QMap<QString, QVariant>;

namespace SQLField = SQL::CustomMetaDataField;

namespace {

// The families of value operations, each with its table and id column.
enum class Family { Asset, Log, SequenceMarker, Marker };

struct FamilyTable
{
    const char *table;
    const char *idColumn;
};

FamilyTable tableOf(Family family)
{
    switch (family) {
    case Family::Asset:
        return {"link_custom_asset_meta_data", "asset_id"};
    case Family::Log:
        return {"link_custom_log_entry_data", "log_entry_id"};
    case Family::SequenceMarker:
        return {"link_custom_sequence_marker_data", "sequence_marker_entry_id"};
    case Family::Marker:
        break;
    }
    return {"link_custom_marker_data", "marker_id"};
}

int writeValue(Family family, int id, const QString &key, const QVariant &value)
{
    switch (family) {
    case Family::Asset:
        return SQLField::CustomAssetField::setValue(id, key, value);
    case Family::Log:
        return SQLField::CustomLogField::setValue(id, key, value);
    case Family::SequenceMarker:
        return SQLField::CustomSequenceMarkerField::setValue(id, key, value);
    case Family::Marker:
        break;
    }
    return SQLField::CustomMarkerField::setValue(id, key, value);
}

int ensureRow(Family family, int id)
{
    switch (family) {
    case Family::Asset:
        return SQLField::ensureCustomFieldEntryExistsForAsset(id);
    case Family::Log:
        return SQLField::ensureCustomFieldEntryExistsForLogEntry(id);
    case Family::SequenceMarker:
        return SQLField::ensureCustomFieldEntryExistsForSequenceMarker(id);
    case Family::Marker:
        break;
    }
    return SQLField::ensureCustomFieldEntryExistsForMarker(id);
}

bool rowExists(Family family, int id)
{
    switch (family) {
    case Family::Asset:
        return SQLField::customFieldEntryExistsForAsset(id);
    case Family::Log:
        return SQLField::customFieldEntryExistsForLogEntry(id);
    case Family::SequenceMarker:
        return SQLField::customFieldEntryExistsForSequenceMarker(id);
    case Family::Marker:
        break;
    }
    return SQLField::customFieldEntryExistsForMarker(id);
}

int rowsOf(DirectConnection &direct, Family family, int id)
{
    const FamilyTable table = tableOf(family);
    return direct.count(
        QStringLiteral("qorm_custom.%1 WHERE %2=?").arg(QLatin1String(table.table), QLatin1String(table.idColumn)),
        {id});
}

QVariant stored(DirectConnection &direct, Family family, int id, const QString &key)
{
    const FamilyTable table = tableOf(family);
    return direct.value(QStringLiteral("SELECT %1 FROM qorm_custom.%2 WHERE %3=?")
                            .arg(key, QLatin1String(table.table), QLatin1String(table.idColumn)),
        {id});
}

// Whether any statement of the log writes.
bool wrote(const DatabaseTest::StatementLog &log)
{
    for (const QString &statement : log.statements()) {
        // "query: \"INSERT ...\" values"
        const QString word = statement.section(QLatin1Char('"'), 1).section(QLatin1Char(' '), 0, 0).toUpper();
        if (word == QLatin1String("INSERT") || word == QLatin1String("UPDATE") || word == QLatin1String("DELETE"))
            return true;
    }
    return false;
}

struct Definition
{
    int id;
    const char *key;
    const char *name;
    QVariant::Type type;
    CustomMetaDataFieldData::Extends extends;
};

// The value columns the test schema has.
const Definition gDefinitions[] = {
    {1, "field_1", "Approved", QVariant::Bool, CustomMetaDataFieldData::Assets},
    {2, "field_2", "Takes", QVariant::Int, CustomMetaDataFieldData::Assets},
    {3, "field_3", "Gain", QVariant::Double, CustomMetaDataFieldData::Assets},
    {4, "field_4", "Notes", QVariant::String, CustomMetaDataFieldData::Assets},
    {5, "field_5", "Shot at", QVariant::DateTime, CustomMetaDataFieldData::Assets},
    {6, "field_6", "Delivery", QVariant::Date, CustomMetaDataFieldData::Assets},
    {7, "field_7", "Slate", QVariant::String, CustomMetaDataFieldData::Logs},
    {8, "field_8", "Count", QVariant::Int, CustomMetaDataFieldData::Logs},
    {9, "field_9", "Checked", QVariant::Bool, CustomMetaDataFieldData::Logs},
    {10, "field_10", "Tag", QVariant::String, CustomMetaDataFieldData::Markers},
};

const QStringList gTables = {QStringLiteral("qorm_custom.custom_fields"),
    QStringLiteral("qorm_custom.link_custom_asset_meta_data"), QStringLiteral("qorm_custom.link_custom_log_entry_data"),
    QStringLiteral("qorm_custom.link_custom_sequence_marker_data"),
    QStringLiteral("qorm_custom.link_custom_marker_data")};

} // namespace

Q_DECLARE_METATYPE(Family)

class TestCustomValueWrites : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanupTestCase();

    void setValue_data();
    void setValue();
    void dateTimesAsUtc_data();
    void dateTimesAsUtc();
    void refused_data();
    void refused();
    void failedRowWritesNothing_data();
    void failedRowWritesNothing();
    void failedUpdateKeepsValue();
    void rows_data();
    void rows();
    void failedRowInsert();
    void singleValue();
    void allValues();
    void normalise_data();
    void normalise();

private:
    DatabaseTest::Environment m_environment;
    TestFixtures::ServerInfo m_server;
};

void TestCustomValueWrites::initTestCase()
{
    QVERIFY(m_environment.isValid());
    m_server = TestFixtures::mariadb();
    QVERIFY2(m_server.valid, qPrintable(m_server.reason));
    QVERIFY(DatabaseTest::useFixtureServer());
    QVERIFY(Connection::instance()->openIfNecessary());
}

void TestCustomValueWrites::init()
{
    DirectConnection direct;
    QVERIFY2(direct.empty(gTables), qPrintable(direct.lastError()));
    for (const Definition &definition : gDefinitions) {
        QVERIFY2(
            direct.exec(QStringLiteral("INSERT INTO qorm_custom.custom_fields (custom_field_id, custom_field_uuid, "
                                       "column_key, name, type, extends) VALUES (?, UUID(), ?, ?, ?, ?)"),
                {definition.id, QString::fromLatin1(definition.key), QString::fromUtf8(definition.name),
                    QString::fromLatin1(QVariant::typeToName(definition.type)), static_cast<int>(definition.extends)}),
            qPrintable(direct.lastError()));
    }
    // Rows that exist before the writes: asset 10, log entry 20, sequence marker 21, marker 22.
    QVERIFY(direct.exec(QStringLiteral("INSERT INTO qorm_custom.link_custom_asset_meta_data (asset_id, field_2, "
                                       "field_4) VALUES (10, 5, 'old')")));
    QVERIFY(direct.exec(QStringLiteral("INSERT INTO qorm_custom.link_custom_log_entry_data VALUES (20, 'A1', 3, 1)")));
    QVERIFY(direct.exec(
        QStringLiteral("INSERT INTO qorm_custom.link_custom_sequence_marker_data VALUES (21, 'B2', 9, 0)")));
    QVERIFY(direct.exec(QStringLiteral("INSERT INTO qorm_custom.link_custom_marker_data VALUES (22, 'red')")));
}

void TestCustomValueWrites::cleanupTestCase()
{
    if (Connection::haveInstance())
        Connection::remove();
}

void TestCustomValueWrites::setValue_data()
{
    QTest::addColumn<Family>("family");
    QTest::addColumn<int>("id");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<QVariant>("stored");

    QTest::newRow("asset int, new row") << Family::Asset << 30 << "field_2" << QVariant(7) << QVariant("7");
    QTest::newRow("asset int from text") << Family::Asset << 30 << "field_2" << QVariant("12") << QVariant("12");
    QTest::newRow("asset bool") << Family::Asset << 30 << "field_1" << QVariant(true) << QVariant("1");
    QTest::newRow("asset double") << Family::Asset << 30 << "field_3" << QVariant(1.5) << QVariant("1.5");
    QTest::newRow("asset date") << Family::Asset << 30 << "field_6" << QVariant(QDate(2023, 3, 7))
                                << QVariant("2023-03-07");
    QTest::newRow("asset text, row there") << Family::Asset << 10 << "field_4" << QVariant("new") << QVariant("new");
    QTest::newRow("list of two: its JSON")
        << Family::Asset << 30 << "field_4" << QVariant(QStringList {"a", "b"}) << QVariant(R"(["a","b"])");
    QTest::newRow("list of one: its element")
        << Family::Asset << 30 << "field_4" << QVariant(QVariantList {"a"}) << QVariant("a");
    QTest::newRow("empty list: empty text")
        << Family::Asset << 30 << "field_4" << QVariant(QStringList()) << QVariant("");
    QTest::newRow("null value: NULL") << Family::Asset << 10 << "field_4" << QVariant() << QVariant();
    QTest::newRow("log entry") << Family::Log << 40 << "field_7" << QVariant("C3") << QVariant("C3");
    QTest::newRow("log entry, row there") << Family::Log << 20 << "field_8" << QVariant(4) << QVariant("4");
    QTest::newRow("sequence marker") << Family::SequenceMarker << 41 << "field_8" << QVariant(11) << QVariant("11");
    QTest::newRow("marker") << Family::Marker << 42 << "field_10" << QVariant("blue") << QVariant("blue");
    QTest::newRow("marker, row there") << Family::Marker << 22 << "field_10" << QVariant("blue") << QVariant("blue");
}

void TestCustomValueWrites::setValue()
{
    QFETCH(Family, family);
    QFETCH(int, id);
    QFETCH(QString, key);
    QFETCH(QVariant, value);
    QFETCH(QVariant, stored);
    DirectConnection direct;

    QCOMPARE(writeValue(family, id, key, value), int(Database::Util::Updated));
    QCOMPARE(rowsOf(direct, family, id), 1);
    const QVariant now = ::stored(direct, family, id, key);
    QCOMPARE(now.isNull(), stored.isNull());
    if (!stored.isNull())
        QCOMPARE(now.toString(), stored.toString());
    // Written already: nothing changes.
    QCOMPARE(writeValue(family, id, key, value), int(Database::Util::Unchanged));
}

void TestCustomValueWrites::dateTimesAsUtc_data()
{
    QTest::addColumn<QDateTime>("value");
    QTest::addColumn<QString>("stored");

    QTest::newRow("local time") << QDateTime(QDate(2023, 3, 6), QTime(12, 30), Qt::LocalTime) << "2023-03-06 11:30:00";
    QTest::newRow("UTC") << QDateTime(QDate(2023, 3, 6), QTime(12, 30), Qt::UTC) << "2023-03-06 12:30:00";
    QTest::newRow("offset") << QDateTime(QDate(2023, 3, 6), QTime(0, 30), Qt::OffsetFromUTC, 2 * 3600)
                            << "2023-03-05 22:30:00";
}

// The server holds UTC: a date-time is written as UTC whatever its zone, and reads back as the
// same moment.
void TestCustomValueWrites::dateTimesAsUtc()
{
    QFETCH(QDateTime, value);
    QFETCH(QString, stored);
    PinnedTimeZone zone("ZUR-1");
    DirectConnection direct;
    {
        MessageCapture capture;
        QCOMPARE(
            SQLField::CustomAssetField::setValue(30, QStringLiteral("field_5"), value), int(Database::Util::Updated));
        QCOMPARE(capture.warnings(), QStringList());
    }
    QCOMPARE(direct
                 .value(QStringLiteral("SELECT DATE_FORMAT(field_5, '%Y-%m-%d %H:%i:%s') FROM "
                                       "qorm_custom.link_custom_asset_meta_data WHERE asset_id=30"))
                 .toString(),
        stored);
    const QVariant read = SQLField::CustomAssetField::allValues(30, true).value(QStringLiteral("field_5"));
    QCOMPARE(read.toDateTime(), value);
    QCOMPARE(read.toDateTime().timeSpec(), Qt::UTC);
}

void TestCustomValueWrites::refused_data()
{
    QTest::addColumn<Family>("family");
    QTest::addColumn<int>("id");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<QString>("warning");

    const QString unexpected = QStringLiteral("CustomMetaDataField::setValue: unexpected type");
    QTest::newRow("statement text as key") << Family::Asset << 30 << "field_2=0, field_3" << QVariant(1) << unexpected;
    QTest::newRow("another column as key") << Family::Asset << 30 << "asset_id" << QVariant(1) << unexpected;
    QTest::newRow("key no field has") << Family::Asset << 30 << "field_99" << QVariant(1) << unexpected;
    QTest::newRow("key no field has, null value") << Family::Marker << 30 << "field_99" << QVariant() << unexpected;
    QTest::newRow("key no field has, list")
        << Family::Marker << 30 << "field_99" << QVariant(QStringList {"a"}) << unexpected;
    QTest::newRow("text for a number") << Family::Asset << 30 << "field_2" << QVariant("seven") << unexpected;
    QTest::newRow("text for a double") << Family::Asset << 30 << "field_3" << QVariant("one and a half") << unexpected;
    QTest::newRow("colour for a number") << Family::Log << 30 << "field_8" << QVariant(QColor(Qt::red)) << unexpected;
    QTest::newRow("id 0") << Family::Marker << 0 << "field_10" << QVariant("red") << "invalid entity id";
    QTest::newRow("id -1") << Family::SequenceMarker << -1 << "field_8" << QVariant(1) << "invalid entity id";
}

// Nothing that fails the checks is written, not even the entity's row.
void TestCustomValueWrites::refused()
{
    QFETCH(Family, family);
    QFETCH(int, id);
    QFETCH(QString, key);
    QFETCH(QVariant, value);
    QFETCH(QString, warning);
    DirectConnection direct;

    DatabaseTest::StatementLog log;
    MessageCapture capture(MessageCapture::PassOn);
    QCOMPARE(writeValue(family, id, key, value), int(Database::Util::UpdateFailed));
    QVERIFY2(capture.mentions(warning), qPrintable(capture.warnings().join(QLatin1Char('\n'))));
    QVERIFY(!wrote(log));
    if (id <= 0)
        QCOMPARE(log.statements(), QStringList());
    QCOMPARE(rowsOf(direct, family, id), 0);
}

void TestCustomValueWrites::failedRowWritesNothing_data()
{
    QTest::addColumn<QString>("key");
    QTest::addColumn<int>("event");

    QTest::newRow("row insert refused") << "field_10" << int(FailureInjector::Event::Insert);
    QTest::newRow("value update refused") << "field_10" << int(FailureInjector::Event::Update);
    // The key names a field of another kind: no such column in the marker table.
    QTest::newRow("column the table has not") << "field_4" << -1;
}

// A failure after the row was made takes the row back, and the result says so.
void TestCustomValueWrites::failedRowWritesNothing()
{
    QFETCH(QString, key);
    QFETCH(int, event);
    DirectConnection direct;
    QScopedPointer<FailureInjector> failing;
    if (event >= 0) {
        failing.reset(new FailureInjector(
            direct, QStringLiteral("qorm_custom.link_custom_marker_data"), FailureInjector::Event(event)));
        QVERIFY2(failing->isValid(), qPrintable(failing->error()));
    }
    MessageCapture capture(MessageCapture::PassOn);
    QCOMPARE(SQLField::CustomMarkerField::setValue(50, key, QStringLiteral("red")), int(Database::Util::UpdateFailed));
    QVERIFY(!capture.warnings().isEmpty());
    QCOMPARE(rowsOf(direct, Family::Marker, 50), 0);
}

void TestCustomValueWrites::failedUpdateKeepsValue()
{
    DirectConnection direct;
    FailureInjector failing(direct, QStringLiteral("qorm_custom.link_custom_log_entry_data"),
        FailureInjector::Event::Update, QStringLiteral("field_8"), 8);
    QVERIFY2(failing.isValid(), qPrintable(failing.error()));
    QTest::ignoreMessage(QtWarningMsg, "CustomMetaDataField::setValue - update failed");
    QCOMPARE(SQLField::CustomLogField::setValue(20, QStringLiteral("field_8"), 8), int(Database::Util::UpdateFailed));
    QCOMPARE(stored(direct, Family::Log, 20, QStringLiteral("field_8")).toInt(), 3);
}

void TestCustomValueWrites::rows_data()
{
    QTest::addColumn<Family>("family");
    QTest::addColumn<int>("existing");

    QTest::newRow("asset") << Family::Asset << 10;
    QTest::newRow("log entry") << Family::Log << 20;
    QTest::newRow("sequence marker") << Family::SequenceMarker << 21;
    QTest::newRow("marker") << Family::Marker << 22;
}

void TestCustomValueWrites::rows()
{
    QFETCH(Family, family);
    QFETCH(int, existing);
    DirectConnection direct;
    QVERIFY(rowExists(family, existing));
    QCOMPARE(ensureRow(family, existing), int(Database::Util::Unchanged));
    QVERIFY(!rowExists(family, 60));
    QCOMPARE(ensureRow(family, 60), int(Database::Util::Updated));
    QVERIFY(rowExists(family, 60));
    QCOMPARE(rowsOf(direct, family, 60), 1);

    DatabaseTest::StatementLog log;
    MessageCapture capture(MessageCapture::PassOn);
    QCOMPARE(ensureRow(family, 0), int(Database::Util::UpdateFailed));
    QVERIFY(!rowExists(family, -1));
    QCOMPARE(capture.warnings().size(), 2);
    QCOMPARE(log.statements(), QStringList());
}

void TestCustomValueWrites::failedRowInsert()
{
    DirectConnection direct;
    FailureInjector failing(direct, QStringLiteral("qorm_custom.link_custom_asset_meta_data"));
    QVERIFY2(failing.isValid(), qPrintable(failing.error()));
    QTest::ignoreMessage(QtWarningMsg, "Failed to add CustomMetaDataField database entry");
    QCOMPARE(SQLField::ensureCustomFieldEntryExistsForAsset(61), int(Database::Util::UpdateFailed));
    QVERIFY(!SQLField::customFieldEntryExistsForAsset(61));
}

void TestCustomValueWrites::singleValue()
{
    const QString table = QStringLiteral("link_custom_asset_meta_data");
    const QString idColumn = QStringLiteral("asset_id");
    const QVariant value
        = SQLField::extendsvalue(CustomMetaDataFieldData::Assets, table, idColumn, 10, QStringLiteral("field_2"));
    QCOMPARE(value.toInt(), 5);
    QVERIFY(SQLField::extendsvalue(CustomMetaDataFieldData::Assets, table, idColumn, 10, QStringLiteral("field_3"))
                .isNull());
    QVERIFY(!SQLField::extendsvalue(CustomMetaDataFieldData::Assets, table, idColumn, 11, QStringLiteral("field_2"))
                 .isValid());

    DatabaseTest::StatementLog log;
    MessageCapture capture(MessageCapture::PassOn);
    QVERIFY(!SQLField::extendsvalue(CustomMetaDataFieldData::Assets, table, idColumn, 10, QStringLiteral("asset_id"))
                 .isValid());
    QVERIFY(!SQLField::extendsvalue(
        CustomMetaDataFieldData::Assets, QStringLiteral("custom_fields"), idColumn, 10, QStringLiteral("field_2"))
                 .isValid());
    QCOMPARE(log.statements(), QStringList());
    // A generated key no field has is looked up, and read no further.
    QVERIFY(!SQLField::extendsvalue(CustomMetaDataFieldData::Assets, table, idColumn, 10, QStringLiteral("field_99"))
                 .isValid());
    QCOMPARE(log.statements().size(), 1);
}

void TestCustomValueWrites::allValues()
{
    const ValueMap sequenceMarker = SQLField::CustomSequenceMarkerField::allValues(21);
    QCOMPARE(sequenceMarker.keys(), (QStringList {"field_7", "field_8", "field_9"}));
    QCOMPARE(sequenceMarker.value("field_7"), QVariant(QStringLiteral("B2")));
    QCOMPARE(sequenceMarker.value("field_8").toInt(), 9);
    QCOMPARE(sequenceMarker.value("field_9"), QVariant(false));
    QCOMPARE(SQLField::CustomLogField::allValues(20).value("field_7"), QVariant(QStringLiteral("A1")));
    // Sequence marker 21 is no log entry: the log fields' defaults.
    QCOMPARE(SQLField::CustomLogField::allValues(21).value("field_8").toInt(), 0);
    QCOMPARE(SQLField::CustomMarkerField::allValues(22), (ValueMap {{"field_10", QStringLiteral("red")}}));

    const ValueMap asset = SQLField::CustomAssetField::allValues(10, true);
    QCOMPARE(asset.size(), 6);
    QCOMPARE(asset.value("field_2").toInt(), 5);
    QCOMPARE(asset.value("field_3"), QVariant(0.0));
    QVERIFY(SQLField::CustomAssetField::allValues(10, false).value("field_3").isNull());
    QVERIFY(SQLField::CustomAssetField::allValues(0, true).isEmpty());
    QVERIFY(SQLField::CustomSequenceMarkerField::values(21, {}).isEmpty());
}

void TestCustomValueWrites::normalise_data()
{
    QTest::addColumn<QVariantMap>("map");
    QTest::addColumn<QVariantMap>("expected");
    QTest::addColumn<bool>("changed");

    const QVariantMap typed {{"custom", QVariantMap {{"field_7", "A1"}, {"field_8", 3}}},
        {"customtypes", QVariantMap {{"field_7", "QString"}, {"field_8", "int"}}}};
    QTest::newRow("no custom values") << QVariantMap {{"name", "x"}} << QVariantMap {{"name", "x"}} << false;
    QTest::newRow("keys, typed") << typed << typed << false;
    QTest::newRow("empty custom values") << QVariantMap {{"custom", QVariantMap()}}
                                         << QVariantMap {{"custom", QVariantMap()}} << false;
    QTest::newRow("a field's name") << QVariantMap {{"custom", QVariantMap {{"Slate", "A1"}, {"field_8", 3}}}} << typed
                                    << true;
    QTest::newRow("keys, untyped") << QVariantMap {{"custom", QVariantMap {{"field_7", "A1"}, {"field_8", 3}}},
        {"customtypes", QVariantMap {{"field_7", "QString"}, {"Slate", "int"}}}}
                                   << typed << true;
    QTest::newRow("a key no field has") << QVariantMap {{"custom", QVariantMap {{"field_99", 1}}}}
                                        << QVariantMap {{"custom", QVariantMap {{"field_99", 1}}},
                                               {"customtypes", QVariantMap {{"field_99", ""}}}}
                                        << true;
    QTest::newRow("a name no field has") << QVariantMap {{"custom", QVariantMap {{"Nobody", 1}}}}
                                         << QVariantMap {{"custom", QVariantMap {{"Nobody", 1}}},
                                                {"customtypes", QVariantMap()}}
                                         << false;
    QTest::newRow("the name's value wins over the key's")
        << QVariantMap {{"custom", QVariantMap {{"Slate", "new"}, {"field_7", "old"}}}}
        << QVariantMap {{"custom", QVariantMap {{"field_7", "new"}}},
               {"customtypes", QVariantMap {{"field_7", "QString"}}}}
        << true;
}

void TestCustomValueWrites::normalise()
{
    QFETCH(QVariantMap, map);
    QFETCH(QVariantMap, expected);
    QFETCH(bool, changed);
    QCOMPARE(SQLField::normaliseCustomFields(map), changed);
    QCOMPARE(map, expected);
}

QTEST_GUILESS_MAIN(TestCustomValueWrites)
#include "tst_custom_value_writes.moc"
