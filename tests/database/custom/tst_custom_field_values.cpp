// Custom field names, use counts and the stored values of assets and log entries, read by column
// key with their types' conversions and defaults.
#include "DatabaseTestSupport.h"
#include "TestFixtures.h"

#include "database/core/Connection.h"
#include "database/custom/CustomMetaDataField.h"

#include <QtTest>

using Database::Connection;
using DatabaseTest::DirectConnection;
using Qorm::CustomMetaDataFieldData;
using ValueMap = QMap<QString, QVariant>;
using Fields = QList<CustomMetaDataFieldData>;

// Qt Test keeps each test cell in a QVariant, so the enum needs a metatype before addColumn and
// QFETCH can use it. The macro has to stand at global scope, outside the anonymous namespace
// below.
Q_DECLARE_METATYPE(CustomMetaDataFieldData::Extends)

namespace SQLField = SQL::CustomMetaDataField;

namespace {

const QStringList gTables = {QStringLiteral("qorm_custom.custom_fields"),
    QStringLiteral("qorm_custom.link_custom_asset_meta_data"), QStringLiteral("qorm_custom.link_custom_log_entry_data"),
    QStringLiteral("qorm_custom.link_custom_sequence_marker_data"),
    QStringLiteral("qorm_custom.link_custom_marker_data")};

struct Definition
{
    int id;
    const char *key;
    const char *name;
    // Stored as the type's name, not its number: init() writes QVariant::String as "QString" and
    // QVariant::Bool as "bool".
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

CustomMetaDataFieldData field(const QString &key, QVariant::Type type, CustomMetaDataFieldData::Extends extends)
{
    CustomMetaDataFieldData record;
    record.setDatabaseColumnName(key);
    record.setType(type);
    record.setExtends(extends);
    return record;
}

Fields fieldsOf(CustomMetaDataFieldData::Extends extends)
{
    Fields fields;
    for (const Definition &definition : gDefinitions) {
        if (definition.extends == extends)
            fields.append(field(QLatin1String(definition.key), definition.type, extends));
    }
    return fields;
}

// Null expected means any null value; booleans and lists must keep their type.
QString differences(const ValueMap &actual, const ValueMap &expected)
{
    QStringList problems;
    // A key missing from actual would come back from value() as an invalid QVariant and pass for
    // an expected null, so the key sets are compared first. QMap sorts its keys, so insertion
    // order plays no part.
    if (actual.keys() != expected.keys())
        problems << QStringLiteral("keys %1").arg(actual.keys().join(QLatin1Char(',')));
    for (auto it = expected.cbegin(); it != expected.cend(); ++it) {
        const QVariant got = actual.value(it.key());
        const QVariant &want = it.value();
        bool same;
        // QVariant's == converts between types, so 0 could pass for false; hence the type checks
        // for booleans, lists and strings. Two QDateTime are equal when they name the same
        // instant, so the time spec is checked apart. Numbers may differ in type (an int 7 against
        // a 64-bit 7), but a null is refused, since its value could compare as 0.
        if (want.isNull())
            same = got.isNull();
        else if (want.type() == QVariant::DateTime)
            same = got.type() == QVariant::DateTime && got.toDateTime() == want.toDateTime()
                && got.toDateTime().timeSpec() == Qt::UTC;
        else if (want.type() == QVariant::Bool || want.type() == QVariant::List || want.type() == QVariant::String)
            same = got.type() == want.type() && got == want;
        else
            same = !got.isNull() && got == want;
        if (!same) {
            QString shown;
            QDebug(&shown) << got;
            problems << QStringLiteral("%1: %2").arg(it.key(), shown);
        }
    }
    return problems.join(QStringLiteral("; "));
}

} // namespace

// Each data row starts from the rows init() writes through a direct connection; the functions
// under test then read them through Connection. Ids matter across the whole class: assets 10
// (full), 11 (bare) and 12 (absent), log entries 20 and 21, sequence markers 20 and 22.
class TestCustomFieldValues : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanupTestCase();

    void names_data();
    void names();
    void usedBy_data();
    void usedBy();
    void assetValues_data();
    void assetValues();
    void storedTexts_data();
    void storedTexts();
    void logValues_data();
    void logValues();
    void keysThatAreNoColumnKeys_data();
    void keysThatAreNoColumnKeys();
    void definitionRows_data();
    void definitionRows();

private:
    DatabaseTest::Environment m_environment;
    TestFixtures::ServerInfo m_server;
};

void TestCustomFieldValues::initTestCase()
{
    // A failed check here makes Qt Test skip the test functions. The fixture server is selected
    // before the connection is opened, since the tests share that one connection.
    QVERIFY(m_environment.isValid());
    m_server = TestFixtures::mariadb();
    QVERIFY2(m_server.valid, qPrintable(m_server.reason));
    QVERIFY(DatabaseTest::useFixtureServer());
    QVERIFY(Connection::instance()->openIfNecessary());
}

// Qt Test calls this before every data row, not just once per function, so a test such as
// storedTexts() may change asset 10 without harm to the next row.
void TestCustomFieldValues::init()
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
    // Asset 10 holds a value in every field, asset 11 has a row without values (a Bool column
    // starts at 0), asset 12 has no row.
    QVERIFY2(direct.exec(QStringLiteral("INSERT INTO qorm_custom.link_custom_asset_meta_data VALUES "
                                        "(10, 2, 7, 1.5, 'take two', '2023-03-06 12:30:00', '2023-03-07')")),
        qPrintable(direct.lastError()));
    QVERIFY(direct.exec(QStringLiteral("INSERT INTO qorm_custom.link_custom_asset_meta_data (asset_id) VALUES (11)")));
    QVERIFY(direct.exec(QStringLiteral("INSERT INTO qorm_custom.link_custom_log_entry_data VALUES (20, 'A1', 3, 1)")));
    QVERIFY(
        direct.exec(QStringLiteral("INSERT INTO qorm_custom.link_custom_log_entry_data (log_entry_id) VALUES (21)")));
    // Sequence markers share the log-entry fields; their ids are their own.
    QVERIFY(direct.exec(
        QStringLiteral("INSERT INTO qorm_custom.link_custom_sequence_marker_data VALUES (22, 'B2', NULL, 0)")));
    // Id 20 is also a log entry, with other values: field_8 is 9 here and 3 there. A read of entry
    // 20 that went to the wrong table would give 9, and logValues() would fail.
    QVERIFY(direct.exec(
        QStringLiteral("INSERT INTO qorm_custom.link_custom_sequence_marker_data VALUES (20, NULL, 9, 1)")));
}

void TestCustomFieldValues::cleanupTestCase()
{
    // This also runs after a failed initTestCase(), when there may be no connection to remove.
    if (Connection::haveInstance())
        Connection::remove();
}

void TestCustomFieldValues::names_data()
{
    QTest::addColumn<CustomMetaDataFieldData::Extends>("extends");
    QTest::addColumn<QStringList>("expected");

    QTest::newRow("assets") << CustomMetaDataFieldData::Assets
                            << QStringList {"Approved", "Delivery", "Gain", "Notes", "Shot at", "Takes"};
    QTest::newRow("logs") << CustomMetaDataFieldData::Logs << QStringList {"Checked", "Count", "Slate"};
    QTest::newRow("markers") << CustomMetaDataFieldData::Markers << QStringList {"Tag"};
}

void TestCustomFieldValues::names()
{
    QFETCH(CustomMetaDataFieldData::Extends, extends);
    QFETCH(QStringList, expected);
    QStringList found = SQLField::names(extends);
    // The order in which names() returns them is left open. Expected lists must be in QString's
    // sort order: "Approved", "Delivery", "Gain", although their ids run 1, 6, 3.
    found.sort();
    QCOMPARE(found, expected);
}

void TestCustomFieldValues::usedBy_data()
{
    QTest::addColumn<QString>("key");
    QTest::addColumn<CustomMetaDataFieldData::Extends>("extends");
    QTest::addColumn<int>("expected");

    // A Bool column is never NULL once the row exists.
    QTest::newRow("asset bool") << "field_1" << CustomMetaDataFieldData::Assets << 2;
    QTest::newRow("asset text") << "field_4" << CustomMetaDataFieldData::Assets << 1;
    QTest::newRow("log text, entries and sequence markers") << "field_7" << CustomMetaDataFieldData::Logs << 2;
    // field_8 is set in log entry 20 (3) and in sequence marker 20 (9). The equal ids still count
    // as two uses; entry 21 and marker 22 hold NULL.
    QTest::newRow("log int, sequence marker only") << "field_8" << CustomMetaDataFieldData::Logs << 2;
    QTest::newRow("marker field without rows") << "field_10" << CustomMetaDataFieldData::Markers << 0;
    // The key has the right form but the table has no such column. -1 tells a failed count from
    // the 0 of a field without uses.
    QTest::newRow("column that does not exist") << "field_99" << CustomMetaDataFieldData::Assets << -1;
    QTest::newRow("statement text as key")
        << "field_1 ) OR 1=1 OR isNull( field_1" << CustomMetaDataFieldData::Assets << -1;
    // A real column, set in both asset rows, so a plain count would give 2. It is refused because
    // it does not have the form of a field key.
    QTest::newRow("other column as key") << "asset_id" << CustomMetaDataFieldData::Assets << -1;
    QTest::newRow("empty key") << "" << CustomMetaDataFieldData::Assets << -1;
    // The key is a valid one, so the kind alone decides: it counts as no use (0), not as a failure
    // (-1).
    QTest::newRow("unknown kind") << "field_1" << static_cast<CustomMetaDataFieldData::Extends>(3) << 0;
}

void TestCustomFieldValues::usedBy()
{
    QFETCH(QString, key);
    QFETCH(CustomMetaDataFieldData::Extends, extends);
    QFETCH(int, expected);
    CustomMetaDataFieldData record;
    record.setDatabaseColumnName(key);
    record.setExtends(extends);
    QCOMPARE(SQLField::usedBy(record), expected);
}

void TestCustomFieldValues::assetValues_data()
{
    QTest::addColumn<int>("assetId");
    QTest::addColumn<bool>("defaults");
    QTest::addColumn<ValueMap>("expected");

    const ValueMap none {{"field_1", QVariant()}, {"field_2", QVariant()}, {"field_3", QVariant()},
        {"field_4", QVariant()}, {"field_5", QVariant()}, {"field_6", QVariant()}};
    // Booleans and numbers have a default. Text, date and time stay null, so a caller can still
    // tell a missing text from an empty one.
    const ValueMap defaults {{"field_1", false}, {"field_2", 0}, {"field_3", 0.0}, {"field_4", QVariant()},
        {"field_5", QVariant()}, {"field_6", QVariant()}};
    // The time is stored without a zone and must come back as 12:30 UTC. A read as local time
    // fails even on a machine set to UTC, as differences() checks the time spec.
    const ValueMap stored {{"field_1", true}, {"field_2", 7}, {"field_3", 1.5}, {"field_4", QStringLiteral("take two")},
        {"field_5", QDateTime(QDate(2023, 3, 6), QTime(12, 30), Qt::UTC)}, {"field_6", QDate(2023, 3, 7)}};
    // The row exists, so its Bool column gives 0, which reads as false even without defaults; the
    // other five fields are NULL.
    ValueMap emptyRow = none;
    emptyRow["field_1"] = false;

    QTest::newRow("values, defaults") << 10 << true << stored;
    QTest::newRow("values, no defaults") << 10 << false << stored;
    QTest::newRow("row without values, defaults") << 11 << true << defaults;
    QTest::newRow("row without values, no defaults") << 11 << false << emptyRow;
    QTest::newRow("no row, defaults") << 12 << true << defaults;
    QTest::newRow("no row, no defaults") << 12 << false << none;
    // An id of 0 or -1 gives no keys at all, not even defaults, unlike asset 12, whose id is
    // possible but has no row.
    QTest::newRow("id 0") << 0 << true << ValueMap();
    QTest::newRow("id -1") << -1 << true << ValueMap();
}

void TestCustomFieldValues::assetValues()
{
    QFETCH(int, assetId);
    QFETCH(bool, defaults);
    QFETCH(ValueMap, expected);
    const ValueMap values
        = SQLField::CustomAssetField::values(assetId, fieldsOf(CustomMetaDataFieldData::Assets), defaults);
    const QString problems = differences(values, expected);
    QVERIFY2(problems.isEmpty(), qPrintable(problems));
    QCOMPARE(SQLField::CustomAssetField::values(10, {}, true), ValueMap());
}

void TestCustomFieldValues::storedTexts_data()
{
    QTest::addColumn<QString>("stored");
    QTest::addColumn<QVariant>("expected");

    QTest::newRow("list of two") << R"(["a","b"])" << QVariant(QVariantList {"a", "b"});
    // A list of one is unwrapped to its text, so a caller must be ready for a plain string as well
    // as a QVariantList.
    QTest::newRow("list of one") << R"(["a"])" << QVariant(QStringLiteral("a"));
    // QString("") is empty but not null, so differences() compares type and text here, and an
    // invalid QVariant would fail.
    QTest::newRow("empty list") << "[]" << QVariant(QString(""));
    QTest::newRow("open bracket only") << "[a" << QVariant(QStringLiteral("[a"));
    QTest::newRow("brackets, no JSON") << "[not json]" << QVariant(QStringLiteral("[not json]"));
    QTest::newRow("plain text") << "plain" << QVariant(QStringLiteral("plain"));
    QTest::newRow("empty text") << "" << QVariant(QString(""));
}

void TestCustomFieldValues::storedTexts()
{
    QFETCH(QString, stored);
    QFETCH(QVariant, expected);
    DirectConnection direct;
    QVERIFY(direct.exec(
        QStringLiteral("UPDATE qorm_custom.link_custom_asset_meta_data SET field_4=? WHERE asset_id=10"), {stored}));
    const ValueMap values = SQLField::CustomAssetField::values(
        10, {field(QStringLiteral("field_4"), QVariant::String, CustomMetaDataFieldData::Assets)}, true);
    const QString problems = differences(values, {{QStringLiteral("field_4"), expected}});
    QVERIFY2(problems.isEmpty(), qPrintable(problems));
}

void TestCustomFieldValues::logValues_data()
{
    QTest::addColumn<int>("entryId");
    QTest::addColumn<ValueMap>("expected");

    // The call for log entries passes no defaults flag and still gets 0 and false for missing
    // values.
    const ValueMap defaults {{"field_7", QVariant()}, {"field_8", 0}, {"field_9", false}};
    QTest::newRow("values") << 20 << ValueMap {{"field_7", QStringLiteral("A1")}, {"field_8", 3}, {"field_9", true}};
    QTest::newRow("row without values") << 21 << defaults;
    // 22 is a sequence marker's row, not a log entry's.
    QTest::newRow("no row") << 22 << defaults;
    QTest::newRow("id 0") << 0 << ValueMap();
}

void TestCustomFieldValues::logValues()
{
    QFETCH(int, entryId);
    QFETCH(ValueMap, expected);
    const QString problems
        = differences(SQLField::CustomLogField::values(entryId, fieldsOf(CustomMetaDataFieldData::Logs)), expected);
    QVERIFY2(problems.isEmpty(), qPrintable(problems));
}

void TestCustomFieldValues::keysThatAreNoColumnKeys_data()
{
    QTest::addColumn<QString>("key");

    QTest::newRow("statement text") << "field_2 FROM qorm_custom.custom_fields WHERE (1=1) OR asset_id";
    QTest::newRow("comment") << "field_2 -- ";
    QTest::newRow("other column") << "asset_id";
    QTest::newRow("empty") << "";
    // In many regular expression dialects $ also matches before a final line break, so a pattern
    // closed with $ would let this key through.
    QTest::newRow("line break after the number") << "field_2\n";
    QTest::newRow("no number") << "field_x";
    QTest::newRow("ten digits") << "field_1234567890";
    QTest::newRow("sign") << "field_-2";
    QTest::newRow("capital") << "Field_2";
}

// A key from a record names a column in the statement, so only generated keys may get there:
// the others read as missing, and the fields beside them are still read.
void TestCustomFieldValues::keysThatAreNoColumnKeys()
{
    QFETCH(QString, key);
    QVERIFY(!SQLField::isColumnKey(key));
    // The refused key stands between two good ones, so a read that stopped at it would lose
    // field_4.
    const Fields fields {field(QStringLiteral("field_1"), QVariant::Bool, CustomMetaDataFieldData::Assets),
        field(key, QVariant::Int, CustomMetaDataFieldData::Assets),
        field(QStringLiteral("field_4"), QVariant::String, CustomMetaDataFieldData::Assets)};

    DatabaseTest::StatementLog log;
    const ValueMap values = SQLField::CustomAssetField::values(10, fields, true);
    // The refused key is in the result under its own text with the Int default 0. Asset 10 has 7
    // in field_2, so a 7 would show that the column had been read after all.
    const QString problems
        = differences(values, {{"field_1", true}, {key, 0}, {"field_4", QStringLiteral("take two")}});
    QVERIFY2(problems.isEmpty(), qPrintable(problems));
    // Every string contains the empty string, so the check below would fail for an empty key. The
    // search stops at the first FROM because a name such as asset_id may rightly stand in the
    // condition after it.
    if (!key.isEmpty()) {
        // The selected columns are the generated keys only.
        for (const QString &statement : log.statements())
            QVERIFY2(!statement.section(QStringLiteral(" FROM "), 0, 0).contains(key), qPrintable(statement));
    }
}

void TestCustomFieldValues::definitionRows_data()
{
    QTest::addColumn<QVariantList>("row");
    QTest::addColumn<bool>("read");
    QTest::addColumn<int>("id");
    QTest::addColumn<int>("type");

    const QString uuid = QStringLiteral("{2b9f0c1e-5a47-4d2e-8c3a-6e1f7b9d0a42}");
    QTest::newRow("text field") << QVariantList {3, uuid, "field_3", "QString"} << true << 3 << int(QVariant::String);
    QTest::newRow("unknown type") << QVariantList {4, uuid, "field_4", "NoSuchType"} << true << 4
                                  << int(QVariant::Invalid);
    // A null id reads as -1, not 0, and a null key as an empty text.
    QTest::newRow("null cells") << QVariantList {QVariant(), QVariant(), QVariant(), QVariant()} << true << -1
                                << int(QVariant::Invalid);
    // A row needs exactly four cells: id, uuid, key and type name. For a refused row the last two
    // test columns are fillers that definitionRows() does not fetch.
    QTest::newRow("short row") << QVariantList {5, uuid, "field_5"} << false << 0 << 0;
    QTest::newRow("long row") << QVariantList {6, uuid, "field_6", "bool", 1} << false << 0 << 0;
    QTest::newRow("no cells") << QVariantList() << false << 0 << 0;
}

// The definitions come from rows any administrator's client writes: a row of the wrong width
// gives no field, and whatever the cells hold gives a field without dirty marks.
void TestCustomFieldValues::definitionRows()
{
    QFETCH(QVariantList, row);
    QFETCH(bool, read);
    // The kind is no cell of the row; the caller passes it in. The local name hides the helper
    // field() in this function.
    const Maybe<CustomMetaDataFieldData> field
        = SQLField::fieldFromRow(row.toVector(), CustomMetaDataFieldData::Markers);
    QCOMPARE(field.isPresent(), read);
    if (!read)
        return;
    QFETCH(int, id);
    QFETCH(int, type);
    QCOMPARE(field.value().customFieldID(), id);
    QCOMPARE(int(field.value().type()), type);
    QCOMPARE(field.value().key(), row.at(2).toString());
    QCOMPARE(field.value().extends(), CustomMetaDataFieldData::Markers);
    QVERIFY(!field.value().isDirty());
}

// The guiless main makes a QCoreApplication, so the test runs without a display. The .moc include
// below is needed because the Q_OBJECT class is declared in a .cpp file.
QTEST_GUILESS_MAIN(TestCustomFieldValues)
#include "tst_custom_field_values.moc"
