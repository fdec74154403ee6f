// Custom field definitions: read whole or in part, created with their value columns and group,
// changed, linked to groups and removed again. Creation and removal change the value tables'
// columns, so every test starts from the fixture's columns.
#include "DatabaseTestSupport.h"
#include "TestFixtures.h"

#include "database/core/Connection.h"
#include "database/core/DatabaseUtil.h"
#include "database/custom/CustomMetaDataField.h"
#include "database/custom/CustomMetaDataFieldValues.h"

#include <QtTest>

using Database::Connection;
using DatabaseTest::DirectConnection;
using DatabaseTest::FailureInjector;
using Qorm::CustomMetaDataFieldData;
using Qorm::CustomMetaDataFieldValuesData;
using Values = QList<Qorm::CustomMetaDataFieldValuesDataValue>;

// Test tables keep their cells as variants, so addColumn() and QFETCH compile for these enums only
// once they are declared as meta types.
Q_DECLARE_METATYPE(CustomMetaDataFieldData::Extends)
Q_DECLARE_METATYPE(CustomMetaDataFieldData::CustomUI)
Q_DECLARE_METATYPE(QVariant::Type)

namespace SQLField = SQL::CustomMetaDataField;

namespace {

// These four names carry the schema, since they go straight into statements and row counts. The
// value tables below are bare names, because information_schema and customTablesForValueStorage()
// both give the table name alone.
const QString gFields = QStringLiteral("qorm_custom.custom_fields");
const QString gLinks = QStringLiteral("qorm_custom.link_custom_fields_groups");
const QString gGroups = QStringLiteral("qorm_custom.custom_groups");
const QString gGroupValues = QStringLiteral("qorm_custom.custom_group_values");
const QString gAssetTable = QStringLiteral("link_custom_asset_meta_data");
const QString gLogTable = QStringLiteral("link_custom_log_entry_data");
const QString gSequenceMarkerTable = QStringLiteral("link_custom_sequence_marker_data");
const QString gMarkerTable = QStringLiteral("link_custom_marker_data");
// Where a test puts the sequence-marker table so that adding a column to it fails.
const QString gHiddenTable = QStringLiteral("zuredi_hidden_sequence_markers");

// The columns the fixture schema gives each value table.
const QMap<QString, QStringList> gBaseColumns {
    {gAssetTable, {"asset_id", "field_1", "field_2", "field_3", "field_4", "field_5", "field_6"}},
    {gLogTable, {"log_entry_id", "field_7", "field_8", "field_9"}},
    {gSequenceMarkerTable, {"sequence_marker_entry_id", "field_7", "field_8", "field_9"}},
    {gMarkerTable, {"marker_id", "field_10"}},
};

// Reads one attribute of one column. The attribute is part of the select list and can't be bound,
// so it is put in as text and must come from a literal in the caller; the table and column names
// are bound.
QVariant columnInfo(DirectConnection &direct, const QString &what, const QString &table, const QString &column)
{
    return direct.value(QStringLiteral("SELECT %1 FROM information_schema.columns WHERE table_schema='qorm_custom' "
                                       "AND table_name=? AND column_name=?")
                            .arg(what),
        {table, column});
}

// COUNT(*) gives a row even when nothing matches, so a missing table reads as 0, just like a
// missing column. cleanup() relies on this to notice a renamed table.
bool hasColumn(DirectConnection &direct, const QString &table, const QString &column)
{
    return columnInfo(direct, QStringLiteral("COUNT(*)"), table, column).toInt() > 0;
}

// The columns a test added, table by table ("table.column").
QStringList extraColumns(DirectConnection &direct)
{
    // Only additions are reported. A fixture column that was dropped goes unnoticed here, and a
    // table that is missing under its usual name adds nothing, because its column count is 0.
    QStringList extra;
    for (auto it = gBaseColumns.cbegin(); it != gBaseColumns.cend(); ++it) {
        const int count = direct
                              .value(QStringLiteral("SELECT COUNT(*) FROM information_schema.columns WHERE "
                                                    "table_schema='qorm_custom' AND table_name=?"),
                                  {it.key()})
                              .toInt();
        // One column is fetched per query by its offset, as value() yields a single value. With
        // the asset table's seven fixture columns and one added column, the offsets run from 0 to
        // 7 and the last one finds the addition.
        for (int i = 0; i < count; ++i) {
            const QString column = direct
                                       .value(QStringLiteral("SELECT column_name FROM information_schema.columns WHERE "
                                                             "table_schema='qorm_custom' AND table_name=? ORDER BY "
                                                             "ordinal_position LIMIT 1 OFFSET %1")
                                                  .arg(i),
                                           {it.key()})
                                       .toString();
            if (!it.value().contains(column))
                extra.append(it.key() + QLatin1Char('.') + column);
        }
    }
    return extra;
}

// Writes the definition row only and adds no column to a value table. Tests that need a real
// column behind the row therefore use the fixture's keys, such as field_8 for logs or field_10 for
// markers. The type is stored by its Qt name, so QVariant::String becomes "QString", and the
// columns not listed take the table's defaults.
bool insertField(DirectConnection &direct, int id, const QString &key, const QString &name, QVariant::Type type,
    CustomMetaDataFieldData::Extends extends, int ui = 0)
{
    return direct.exec(QStringLiteral("INSERT INTO qorm_custom.custom_fields (custom_field_id, custom_field_uuid, "
                                      "column_key, name, type, extends, ui_option) VALUES (?, UUID(), ?, ?, ?, ?, ?)"),
        {id, key, name, QString::fromLatin1(QVariant::typeToName(type)), static_cast<int>(extends), ui});
}

// Writes a group with its values and, for a positive field id, the link to that field. With -1 the
// group stays unlinked, which links() needs as its starting point.
bool insertGroup(DirectConnection &direct, int groupId, const QString &name, const QStringList &values, int fieldId)
{
    if (!direct.exec(
            QStringLiteral("INSERT INTO qorm_custom.custom_groups (group_id, name) VALUES (?, ?)"), {groupId, name}))
        return false;
    for (const QString &value : values) {
        // The thumbnail is made from the text in the same way as in valuesOf(), so values written
        // here and values built there agree in both text and thumbnail.
        if (!direct.exec(QStringLiteral("INSERT INTO qorm_custom.custom_group_values (group_id, value, thumbnail) "
                                        "VALUES (?, ?, ?)"),
                {groupId, value, QStringLiteral("t-") + value}))
            return false;
    }
    return fieldId <= 0
        || direct.exec(
            QStringLiteral("INSERT INTO qorm_custom.link_custom_fields_groups VALUES (?, ?)"), {fieldId, groupId});
}

// The texts of the field's linked group, in row order; empty when it has none.
QStringList linkedValues(int fieldId)
{
    // Reads through the tested functions and not through a direct query, so it also shows what
    // callers would see. A field with several groups would have their texts joined, which makes a
    // surplus link show up in the comparison.
    QStringList texts;
    for (const int groupId : SQLField::groupIDs(fieldId)) {
        for (const Qorm::CustomMetaDataFieldValuesDataValue &value :
            SQL::CustomMetaDataFieldValues::getGroupValues(groupId))
            texts.append(value.value());
    }
    return texts;
}

// The values carry the id -1, as if entered by hand. Saving them over equal stored values must
// still count as no change, so the comparison can't rest on the ids.
Values valuesOf(const QStringList &texts)
{
    Values values;
    for (const QString &text : texts)
        values.append({-1, text, QStringLiteral("t-") + text});
    return values;
}

// Builds a record that has never been stored: no id, no key and no uuid. createCustomField() has
// to fill these in, and the tests of failed creation check that they are still unset.
CustomMetaDataFieldData newField(const QString &name, QVariant::Type type, CustomMetaDataFieldData::Extends extends,
    CustomMetaDataFieldData::CustomUI ui = CustomMetaDataFieldData::Normal)
{
    CustomMetaDataFieldData field;
    field.setName(name);
    field.setType(type);
    field.setExtends(extends);
    field.setCustomUI(ui);
    return field;
}

} // namespace

// The tests share one server, and what they do to its tables outlives them. MariaDB commits when a
// column is added or dropped, so a rollback can't restore the columns. init() therefore empties
// the rows and checks the columns, while cleanup() drops the added ones even after a test has
// failed halfway.
class TestCustomFieldDefinitions : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void cleanupTestCase();

    void readWhole();
    void readMissing();
    void lookups();
    void listings();
    void valueTables_data();
    void valueTables();
    void defaults_data();
    void defaults();

    void createColumns_data();
    void createColumns();
    void createKeys_data();
    void createKeys();
    void createRefused_data();
    void createRefused();
    void createUuid();
    void createGroup_data();
    void createGroup();
    void failedColumnTakesBackCreation();
    void failedLinkTakesBackCreation();
    void ensureExists();
    void links();

    void updateProperties();
    void updateRefused_data();
    void updateRefused();
    void failedUpdateWritesNothing();
    void updateAllowedValues_data();
    void updateAllowedValues();
    void failedAllowedValuesWriteNothing();

    void deleteUsesStoredRow();
    void deleteLogsField();
    void deleteRefused_data();
    void deleteRefused();
    void failedRowDeleteKeepsGroup();

private:
    // Constructed together with the test object, so it exists before initTestCase() and before the
    // first Connection is asked for.
    DatabaseTest::Environment m_environment;
    TestFixtures::ServerInfo m_server;
};

void TestCustomFieldDefinitions::initTestCase()
{
    // The order matters: the server has to run before the settings point to it, and the settings
    // must be in place before the connection opens. A failure here makes QtTest skip the tests, so
    // an absent server is reported once.
    QVERIFY(m_environment.isValid());
    m_server = TestFixtures::mariadb();
    QVERIFY2(m_server.valid, qPrintable(m_server.reason));
    QVERIFY(DatabaseTest::useFixtureServer());
    QVERIFY(Connection::instance()->openIfNecessary());
}

void TestCustomFieldDefinitions::init()
{
    DirectConnection direct;
    // The value tables are emptied too, not only the definitions.
    QVERIFY2(direct.empty({gFields, gLinks, gGroups, gGroupValues, "qorm_custom." + gAssetTable,
                 "qorm_custom." + gLogTable, "qorm_custom." + gSequenceMarkerTable, "qorm_custom." + gMarkerTable}),
        qPrintable(direct.lastError()));
    // A column left over from an earlier test would shift the generated keys: with a stray
    // field_11, the next creation would get field_12 and the tests that expect field_11 would fail
    // for no reason of their own.
    QCOMPARE(extraColumns(direct), QStringList());
}

// Back to the fixture's tables for the tests that follow.
void TestCustomFieldDefinitions::cleanup()
{
    DirectConnection direct;
    // The table is missing under its own name only when failedColumnTakesBackCreation() stopped
    // before renaming it back. This has to come before the loop, because extraColumns() looks for
    // tables by their usual names.
    if (!hasColumn(direct, gSequenceMarkerTable, QStringLiteral("sequence_marker_entry_id")))
        direct.exec(
            QStringLiteral("RENAME TABLE qorm_custom.%1 TO qorm_custom.%2").arg(gHiddenTable, gSequenceMarkerTable));
    for (const QString &column : extraColumns(direct)) {
        // Each entry reads "table.column". The part before the dot is the table and the rest is
        // the column, so "link_custom_marker_data.field_12" drops field_12 from the marker table.
        QVERIFY2(direct.exec(QStringLiteral("ALTER TABLE qorm_custom.%1 DROP COLUMN %2")
                                 .arg(column.section(QLatin1Char('.'), 0, 0), column.section(QLatin1Char('.'), 1))),
            qPrintable(direct.lastError()));
    }
}

void TestCustomFieldDefinitions::cleanupTestCase()
{
    if (Connection::haveInstance())
        Connection::remove();
}

void TestCustomFieldDefinitions::readWhole()
{
    DirectConnection direct;
    // A fixed uuid with braces, written below without them, so the read must accept the short form
    // and still give the same QUuid.
    const QUuid uuid(QStringLiteral("{2b9f0c1e-5a47-4d2e-8c3a-6e1f7b9d0a42}"));
    // There is no column list, so the values follow the order of the table's columns. The numbers
    // 1, 2, 0, 1, 2 are expected back as Logs, Buttons, not multiple, required and WriteOnce. A
    // new column in the table breaks this statement.
    QVERIFY2(direct.exec(QStringLiteral("INSERT INTO qorm_custom.custom_fields VALUES (3, ?, 'field_7', 'Slate', "
                                        "'QString', 1, 2, 0, 1, 2)"),
                 {uuid.toString(QUuid::WithoutBraces)}),
        qPrintable(direct.lastError()));
    QVERIFY(insertGroup(direct, 5, QStringLiteral("Slates"), {"A", "B"}, 3));

    // The lookups by id, by name and by key must each give the whole record, group included, and
    // not just the columns of the row.
    for (const CustomMetaDataFieldData &field :
        {SQLField::getCustomField(3), SQLField::getCustomFieldByUserName(QStringLiteral("Slate")),
            SQLField::getCustomFieldByDatabaseKey(QStringLiteral("field_7"))}) {
        QCOMPARE(field.customFieldID(), 3);
        QCOMPARE(field.uuid(), uuid);
        QCOMPARE(field.key(), QStringLiteral("field_7"));
        QCOMPARE(field.name(), QStringLiteral("Slate"));
        QCOMPARE(field.type(), QVariant::String);
        QCOMPARE(field.extends(), CustomMetaDataFieldData::Logs);
        QCOMPARE(field.customUI(), CustomMetaDataFieldData::Buttons);
        QVERIFY(!field.isMultipleSelection());
        QVERIFY(field.isRequiredField());
        QCOMPARE(field.attributes(), CustomMetaDataFieldData::WriteOnce);
        QCOMPARE(field.allowedValues().id(), 5);
        QCOMPARE(field.allowedValues().name(), QStringLiteral("Slates"));
        QCOMPARE(field.allowedValues().values().size(), 2);
        // Index 1 being B also shows that the values come back in the order in which they were
        // inserted.
        QCOMPARE(field.allowedValues().values().at(1).thumbnailID(), QStringLiteral("t-B"));
        // Reading must leave no marks, or the next update would try to write properties that
        // nobody changed.
        QVERIFY(!field.isDirty());
    }
}

// Separates two kinds of miss. An id that could exist but has no row is an ordinary answer and
// stays silent; an id of 0 or below is a caller's mistake, which warns and never reaches the
// server.
void TestCustomFieldDefinitions::readMissing()
{
    DirectConnection direct;
    QVERIFY(insertField(
        direct, 4, QStringLiteral("field_8"), QStringLiteral("Count"), QVariant::Int, CustomMetaDataFieldData::Logs));
    {
        // No link: the empty group. No row: an invalid record, without a warning.
        MessageCapture capture;
        QCOMPARE(SQLField::getCustomField(4).allowedValues().id(), -1);
        QVERIFY(!SQLField::getCustomField(99).isValid());
        QVERIFY(!SQLField::getCustomFieldByUserName(QStringLiteral("Nobody")).isValid());
        QVERIFY(!SQLField::getCustomFieldByDatabaseKey(QStringLiteral("field_99")).isValid());
        QCOMPARE(capture.warnings(), QStringList());
    }
    // Started only now, so the reads above are not in the log. An empty log then means that both
    // refused ids were turned away before any statement was sent.
    DatabaseTest::StatementLog log;
    MessageCapture capture(MessageCapture::PassOn);
    QVERIFY(!SQLField::getCustomField(0).isValid());
    QVERIFY(!SQLField::getCustomField(-1).isValid());
    QCOMPARE(capture.warnings().size(), 2);
    QCOMPARE(log.statements(), QStringList());
}

void TestCustomFieldDefinitions::lookups()
{
    DirectConnection direct;
    QVERIFY(insertField(
        direct, 4, QStringLiteral("field_8"), QStringLiteral("Count"), QVariant::Int, CustomMetaDataFieldData::Logs));
    QVERIFY(insertField(direct, 6, QStringLiteral("field_10"), QStringLiteral("Tag"), QVariant::String,
        CustomMetaDataFieldData::Markers));
    // insertField() lets the server make the uuid, so the test has to read it back before it can
    // search for it.
    const QUuid uuid = QUuid(
        direct.value(QStringLiteral("SELECT custom_field_uuid FROM qorm_custom.custom_fields WHERE custom_field_id=6"))
            .toString());

    QCOMPARE(SQLField::getCustomFieldIdFromUUID(uuid), 6);
    QCOMPARE(SQLField::getCustomFieldIdFromUUID(QUuid::createUuid()), -1);
    QVERIFY(SQLField::isCustomFieldNameInUse(QStringLiteral("Tag")));
    // One letter more than the stored "Tag" is not in use: the whole name has to match, not just
    // its beginning.
    QVERIFY(!SQLField::isCustomFieldNameInUse(QStringLiteral("Tags")));
    QCOMPARE(SQLField::getCustomFieldName(4), QStringLiteral("Count"));
    QCOMPARE(SQLField::name(6), QStringLiteral("Tag"));
    QVERIFY(SQLField::name(99).isEmpty());
    QCOMPARE(SQLField::getCustomFieldDatabaseKeyByUserName(QStringLiteral("Tag")), QStringLiteral("field_10"));
    QVERIFY(SQLField::getCustomFieldDatabaseKeyByUserName(QStringLiteral("Nobody")).isEmpty());
    QCOMPARE(SQLField::getCustomFieldTypeByUserName(QStringLiteral("Count")), QVariant::Int);
    // The kind is returned as an int and not as the enum, which leaves room for -1 when the key is
    // unknown.
    QCOMPARE(SQLField::extends(QStringLiteral("field_10")), int(CustomMetaDataFieldData::Markers));
    QCOMPARE(SQLField::extends(QStringLiteral("field_99")), -1);
    {
        MessageCapture capture;
        QCOMPARE(SQLField::getCustomFieldTypeByDatabaseKey(QStringLiteral("field_8")), QVariant::Int);
        // For an unknown key this function and type() both give Invalid, but only type() warns.
        // Callers that merely probe for a key can use this one without filling the log.
        QCOMPARE(SQLField::getCustomFieldTypeByDatabaseKey(QStringLiteral("field_99")), QVariant::Invalid);
        QCOMPARE(capture.warnings(), QStringList());
    }
    QTest::ignoreMessage(QtWarningMsg, "CustomField::type: could not retrieve type for \"field_99\"");
    QCOMPARE(SQLField::type(QStringLiteral("field_99")), QVariant::Invalid);
}

void TestCustomFieldDefinitions::listings()
{
    DirectConnection direct;
    QVERIFY(insertField(
        direct, 4, QStringLiteral("field_8"), QStringLiteral("Count"), QVariant::Int, CustomMetaDataFieldData::Logs));
    QVERIFY(insertField(direct, 5, QStringLiteral("field_7"), QStringLiteral("Slate"), QVariant::String,
        CustomMetaDataFieldData::Logs));
    QVERIFY(insertField(direct, 6, QStringLiteral("field_10"), QStringLiteral("Tag"), QVariant::String,
        CustomMetaDataFieldData::Markers));
    // Linked to the marker field only, so the list for that kind can show that listing also loads
    // the allowed values.
    QVERIFY(insertGroup(direct, 8, QStringLiteral("Tags"), {"red"}, 6));

    // Compares the ids sorted, as the order in which the listings return the fields is not part of
    // what is tested.
    const auto ids = [](const QList<CustomMetaDataFieldData> &fields) {
        QList<int> result;
        for (const CustomMetaDataFieldData &field : fields)
            result.append(field.customFieldID());
        std::sort(result.begin(), result.end());
        return result;
    };
    QCOMPARE(ids(SQLField::all()), (QList<int> {4, 5, 6}));
    QCOMPARE(ids(SQLField::all(CustomMetaDataFieldData::Logs)), (QList<int> {4, 5}));
    QCOMPARE(SQLField::all(CustomMetaDataFieldData::Markers).first().allowedValues().id(), 8);
    QVERIFY(SQLField::all(CustomMetaDataFieldData::Assets).isEmpty());
    QStringList keys = SQLField::keys(CustomMetaDataFieldData::Logs);
    keys.sort();
    QCOMPARE(keys, (QStringList {"field_7", "field_8"}));
    // The type is searched across the kinds: field_7 belongs to logs and field_10 to markers. The
    // sort is by text, which puts "field_10" before "field_7" because '1' comes before '7'.
    keys = SQLField::keysForType(QVariant::String);
    keys.sort();
    QCOMPARE(keys, (QStringList {"field_10", "field_7"}));
    QCOMPARE(SQLField::groupIDs(6), QList<int> {8});
    QVERIFY(SQLField::groupIDs(4).isEmpty());
}

void TestCustomFieldDefinitions::valueTables_data()
{
    QTest::addColumn<CustomMetaDataFieldData::Extends>("extends");
    QTest::addColumn<QStringList>("tables");

    QTest::newRow("assets") << CustomMetaDataFieldData::Assets << QStringList {gAssetTable};
    // A logs field has its values in two tables, so anything that adds or drops its column must do
    // so twice. The order counts as well: failedColumnTakesBackCreation() needs the entries table
    // to come first.
    QTest::newRow("logs: entries, then sequence markers")
        << CustomMetaDataFieldData::Logs << QStringList {gLogTable, gSequenceMarkerTable};
    QTest::newRow("markers") << CustomMetaDataFieldData::Markers << QStringList {gMarkerTable};
    // The number 3 names none of the kinds above. It must give an empty list, so that a loop over
    // the tables does nothing.
    QTest::newRow("unknown kind") << CustomMetaDataFieldData::Extends(3) << QStringList();
}

void TestCustomFieldDefinitions::valueTables()
{
    QFETCH(CustomMetaDataFieldData::Extends, extends);
    QFETCH(QStringList, tables);
    // The expectation has to be set before the call. QtTest fails the test if the message then
    // doesn't come, so the warning is required here and not just tolerated.
    if (tables.isEmpty())
        QTest::ignoreMessage(QtWarningMsg, "Unknown custom field");
    QCOMPARE(SQLField::customTablesForValueStorage(extends), tables);
}

void TestCustomFieldDefinitions::defaults_data()
{
    QTest::addColumn<QVariant::Type>("type");
    QTest::addColumn<QVariant>("expected");

    QTest::newRow("bool") << QVariant::Bool << QVariant(false);
    QTest::newRow("int") << QVariant::Int << QVariant(0);
    QTest::newRow("double") << QVariant::Double << QVariant(0.0);
    // These types have no natural zero, so their default is null; an empty string or a made-up
    // date could be mistaken for something a user had entered.
    for (const QVariant::Type type :
        {QVariant::String, QVariant::Date, QVariant::Time, QVariant::DateTime, QVariant::Map, QVariant::Url})
        QTest::newRow(QVariant::typeToName(type)) << type << QVariant();
}

void TestCustomFieldDefinitions::defaults()
{
    QFETCH(QVariant::Type, type);
    QFETCH(QVariant, expected);
    const QVariant value = SQLField::defaultForType(type);
    // Nullness is compared first, and for the null cases it is all that counts: a null variant
    // that carries a type passes too. For the others the type is checked before the value, since
    // QVariant may convert when it compares, and an int 0 could then pass for false.
    QCOMPARE(value.isNull(), expected.isNull());
    if (!expected.isNull()) {
        QCOMPARE(value.type(), expected.type());
        QCOMPARE(value, expected);
    }
}

// Gives the column each Qt type is stored in. An empty columnDefault stands for a column without a
// default. The type texts are those the server reports, including the display width in "int(10)
// unsigned".
void TestCustomFieldDefinitions::createColumns_data()
{
    QTest::addColumn<QVariant::Type>("type");
    QTest::addColumn<CustomMetaDataFieldData::Extends>("extends");
    QTest::addColumn<QStringList>("tables");
    QTest::addColumn<QString>("columnType");
    QTest::addColumn<QString>("columnDefault");

    const QStringList assets {gAssetTable};
    // A bool gets the same column type as an int and differs only in its default of 0. The column
    // alone can't tell the two apart, so the type has to be read from the definition row.
    QTest::newRow("bool") << QVariant::Bool << CustomMetaDataFieldData::Assets << assets << "int(10) unsigned"
                          << "0";
    QTest::newRow("int, unsigned, no default")
        << QVariant::Int << CustomMetaDataFieldData::Assets << assets << "int(10) unsigned"
        << "";
    // FLOAT is single precision, so a double keeps only about seven significant digits once
    // stored.
    QTest::newRow("double") << QVariant::Double << CustomMetaDataFieldData::Assets << assets << "float"
                            << "";
    QTest::newRow("string") << QVariant::String << CustomMetaDataFieldData::Assets << assets << "text"
                            << "";
    // Maps and URLs share the text column with plain strings; again the definition row holds the
    // real type.
    QTest::newRow("map") << QVariant::Map << CustomMetaDataFieldData::Assets << assets << "text"
                         << "";
    QTest::newRow("url") << QVariant::Url << CustomMetaDataFieldData::Assets << assets << "text"
                         << "";
    QTest::newRow("date") << QVariant::Date << CustomMetaDataFieldData::Assets << assets << "date"
                          << "";
    QTest::newRow("time") << QVariant::Time << CustomMetaDataFieldData::Assets << assets << "time"
                          << "";
    QTest::newRow("date-time") << QVariant::DateTime << CustomMetaDataFieldData::Assets << assets << "datetime"
                               << "";
    QTest::newRow("logs: entries and sequence markers")
        << QVariant::Int << CustomMetaDataFieldData::Logs << QStringList {gLogTable, gSequenceMarkerTable}
        << "int(10) unsigned"
        << "";
    QTest::newRow("markers") << QVariant::String << CustomMetaDataFieldData::Markers << QStringList {gMarkerTable}
                             << "text"
                             << "";
}

void TestCustomFieldDefinitions::createColumns()
{
    QFETCH(QVariant::Type, type);
    QFETCH(CustomMetaDataFieldData::Extends, extends);
    QFETCH(QStringList, tables);
    QFETCH(QString, columnType);
    QFETCH(QString, columnDefault);
    DirectConnection direct;

    CustomMetaDataFieldData field = newField(QStringLiteral("Reel"), type, extends);
    // The record is passed by reference and completed: after success it has its id and key, and
    // its marks are cleared because everything in it is now stored.
    QVERIFY(SQLField::createCustomField(field));
    QVERIFY(field.isValid());
    QVERIFY(!field.isDirty());
    // The fixture's columns go up to field_10.
    QCOMPARE(field.key(), QStringLiteral("field_11"));
    for (const QString &table : qAsConst(tables)) {
        QCOMPARE(columnInfo(direct, QStringLiteral("COLUMN_TYPE"), table, field.key()).toString(), columnType);
        QString stored = columnInfo(direct, QStringLiteral("COLUMN_DEFAULT"), table, field.key()).toString();
        // The server may report a missing default as the text NULL or as a null value, depending
        // on its version. Both become an empty string here, the form the test data uses.
        if (stored == QLatin1String("NULL"))
            stored.clear();
        QCOMPARE(stored, columnDefault);
    }
    // One new column for each expected table and not one more, so a column added to a table of
    // another kind would be noticed.
    QCOMPARE(extraColumns(direct).size(), tables.size());
    QCOMPARE(SQLField::getCustomFieldByDatabaseKey(field.key()).customFieldID(), field.customFieldID());
    // The type must come back as it was given, even where several types share a column type, such
    // as Bool and Int.
    QCOMPARE(SQLField::getCustomFieldTypeByDatabaseKey(field.key()), type);
    QCOMPARE(SQLField::extends(field.key()), int(extends));
}

// A number is free when no definition uses it and no value table has a column of that name. The
// fixture's columns take 1 to 10, so the search gets its first chance at 11. With 11 and 13
// defined the answer is 12; if a column field_12 exists as well, it is 14.
void TestCustomFieldDefinitions::createKeys_data()
{
    QTest::addColumn<QStringList>("definitions");
    QTest::addColumn<QString>("looseColumn");
    QTest::addColumn<QString>("expected");

    QTest::newRow("past the fixture's columns") << QStringList() << ""
                                                << "field_11";
    QTest::newRow("the first gap among the definitions") << QStringList {"field_11", "field_13"} << ""
                                                         << "field_12";
    QTest::newRow("past a column that no definition has") << QStringList {"field_11", "field_13"} << "field_12"
                                                          << "field_14";
    QTest::newRow("keys of every kind count") << QStringList {"field_11", "field_12"} << ""
                                              << "field_13";
}

void TestCustomFieldDefinitions::createKeys()
{
    QFETCH(QStringList, definitions);
    QFETCH(QString, looseColumn);
    QFETCH(QString, expected);
    DirectConnection direct;
    // The ids are given explicitly and start at 21, so they can't be confused with the key
    // numbers.
    int id = 20;
    for (const QString &key : qAsConst(definitions)) {
        // Of another kind than the new field: keys are unique over all kinds.
        QVERIFY(insertField(
            direct, ++id, key, QStringLiteral("Old %1").arg(id), QVariant::Int, CustomMetaDataFieldData::Markers));
    }
    // The loose column goes into the marker table although the new field is for assets: the
    // columns of every value table count, not just those of the table that will be extended.
    if (!looseColumn.isEmpty())
        QVERIFY(direct.exec(QStringLiteral("ALTER TABLE qorm_custom.%1 ADD %2 INT").arg(gMarkerTable, looseColumn)));

    CustomMetaDataFieldData field = newField(QStringLiteral("Reel"), QVariant::String, CustomMetaDataFieldData::Assets);
    QVERIFY(SQLField::createCustomField(field));
    QCOMPARE(field.key(), expected);
    QVERIFY(hasColumn(direct, gAssetTable, expected));
}

void TestCustomFieldDefinitions::createRefused_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QVariant::Type>("type");
    QTest::addColumn<QString>("warning");

    QTest::newRow("string list") << "Reel" << QVariant::StringList
                                 << "CustomField::create: type \"QStringList\" is not yet supported";
    QTest::newRow("list") << "Reel" << QVariant::List
                          << "CustomField::create: type \"QVariantList\" is not yet supported";
    // An invalid type has no name, so the warning shows an empty pair of quotes.
    QTest::newRow("invalid") << "Reel" << QVariant::Invalid << "CustomField::create: type \"\" is not yet supported";
    QTest::newRow("empty name") << "" << QVariant::String
                                << "SQL::CustomMetaDataField::create: name is empty - can't create";
}

void TestCustomFieldDefinitions::createRefused()
{
    QFETCH(QString, name);
    QFETCH(QVariant::Type, type);
    QFETCH(QString, warning);
    DirectConnection direct;
    // Logs with icons is the choice that writes the most: a row, a group, a link and two columns.
    // Anything written before the refusal would show in the counts below.
    CustomMetaDataFieldData field = newField(name, type, CustomMetaDataFieldData::Logs, CustomMetaDataFieldData::Icons);

    // Each expected message covers one occurrence only, so it is set again before the second call.
    QTest::ignoreMessage(QtWarningMsg, qPrintable(warning));
    QVERIFY(!SQLField::createCustomField(field));
    // A refused creation leaves the record as it was, without id, key or uuid, so the caller can
    // correct it and try again.
    QCOMPARE(field.customFieldID(), -1);
    QVERIFY(field.key().isEmpty());
    QVERIFY(field.uuid().isNull());
    QCOMPARE(direct.count(gFields), 0);
    QCOMPARE(direct.count(gGroups), 0);
    QCOMPARE(extraColumns(direct), QStringList());
    QTest::ignoreMessage(QtWarningMsg, qPrintable(warning));
    // This overload has no record to fill in, so it reports failure by returning an invalid one.
    QVERIFY(!SQLField::createCustomField(name, type, CustomMetaDataFieldData::Assets, CustomMetaDataFieldData::Normal,
        CustomMetaDataFieldData::Editable, true)
                 .isValid());
}

void TestCustomFieldDefinitions::createUuid()
{
    DirectConnection direct;
    const QUuid given(QStringLiteral("{9d3e2f10-7c44-4a6b-9f1e-2c7d8b0a5e31}"));
    CustomMetaDataFieldData kept = newField(QStringLiteral("Kept"), QVariant::Int, CustomMetaDataFieldData::Assets);
    // A uuid that the caller has set must be kept; a new one is made only when there is none, as
    // for the second field below.
    kept.setUuid(given);
    QVERIFY(SQLField::createCustomField(kept));
    QCOMPARE(kept.uuid(), given);
    QCOMPARE(SQLField::getCustomFieldIdFromUUID(given), kept.customFieldID());
    // Read directly to fix the stored form, the text without braces. The lookup by uuid depends on
    // that form.
    QCOMPARE(direct
                 .value(QStringLiteral("SELECT custom_field_uuid FROM qorm_custom.custom_fields WHERE "
                                       "custom_field_id=?"),
                     {kept.customFieldID()})
                 .toString(),
        given.toString(QUuid::WithoutBraces));

    const CustomMetaDataFieldData made = SQLField::createCustomField(QStringLiteral("Made"), QVariant::Bool,
        CustomMetaDataFieldData::Markers, CustomMetaDataFieldData::Normal, CustomMetaDataFieldData::ReadOnly, false);
    QVERIFY(made.isValid());
    QVERIFY(!made.uuid().isNull());
    const CustomMetaDataFieldData stored = SQLField::getCustomField(made.customFieldID());
    QCOMPARE(stored.uuid(), made.uuid());
    QCOMPARE(stored.attributes(), CustomMetaDataFieldData::ReadOnly);
    QVERIFY(!stored.isMultipleSelection());
    // The first field took field_11. This one belongs to another kind and still gets the next
    // number, since the keys are shared by all kinds.
    QCOMPARE(stored.key(), QStringLiteral("field_12"));
}

void TestCustomFieldDefinitions::createGroup_data()
{
    QTest::addColumn<CustomMetaDataFieldData::CustomUI>("ui");
    QTest::addColumn<bool>("grouped");

    // Only the icon and button forms choose from a set of values, so only they get a group at
    // creation. A normal field can be given one later through updateCustomField().
    QTest::newRow("normal") << CustomMetaDataFieldData::Normal << false;
    QTest::newRow("icons") << CustomMetaDataFieldData::Icons << true;
    QTest::newRow("buttons") << CustomMetaDataFieldData::Buttons << true;
}

void TestCustomFieldDefinitions::createGroup()
{
    QFETCH(CustomMetaDataFieldData::CustomUI, ui);
    QFETCH(bool, grouped);
    DirectConnection direct;
    CustomMetaDataFieldData field
        = newField(QStringLiteral("Weather"), QVariant::String, CustomMetaDataFieldData::Logs, ui);
    QVERIFY(SQLField::createCustomField(field));
    const QList<int> groups = SQLField::groupIDs(field.customFieldID());
    QCOMPARE(groups.size(), grouped ? 1 : 0);
    // Counted in the table as well as through the links, so a group that was created but never
    // linked would be caught.
    QCOMPARE(direct.count(gGroups), grouped ? 1 : 0);
    if (grouped) {
        const CustomMetaDataFieldValuesData group = SQL::CustomMetaDataFieldValues::getFieldValuesGroup(groups.first());
        // The new group takes the field's name and starts without values; they are added
        // afterwards.
        QCOMPARE(group.name(), QStringLiteral("Weather"));
        QVERIFY(group.values().isEmpty());
    }
}

// A column that cannot be added takes back what was written before it, so the key is free for
// the next creation.
void TestCustomFieldDefinitions::failedColumnTakesBackCreation()
{
    DirectConnection direct;
    // Hiding the second of the two logs tables lets the first column be added and makes the next
    // one fail. That is the hard case, as the added column is already committed and has to be
    // dropped by a statement of its own.
    QVERIFY(direct.exec(
        QStringLiteral("RENAME TABLE qorm_custom.%1 TO qorm_custom.%2").arg(gSequenceMarkerTable, gHiddenTable)));
    CustomMetaDataFieldData field = newField(
        QStringLiteral("Scene"), QVariant::String, CustomMetaDataFieldData::Logs, CustomMetaDataFieldData::Icons);
    {
        // Captured and searched, not matched one by one, because the failing statement may log
        // messages of its own beside the expected one.
        MessageCapture capture;
        QVERIFY(!SQLField::createCustomField(field));
        QVERIFY(capture.mentions(QStringLiteral("SQL::CustomMetaDataField::create: failed add custom field column.")));
    }
    QCOMPARE(field.customFieldID(), -1);
    QVERIFY(field.key().isEmpty());
    QCOMPARE(direct.count(gFields), 0);
    QCOMPARE(direct.count(gGroups), 0);
    // The column in the first table had been added before the failure, so it must have been
    // dropped again.
    QVERIFY(!hasColumn(direct, gLogTable, QStringLiteral("field_11")));
    QVERIFY(direct.exec(
        QStringLiteral("RENAME TABLE qorm_custom.%1 TO qorm_custom.%2").arg(gHiddenTable, gSequenceMarkerTable)));

    // The same record is used again, which works only if the failure left no old id or key in it.
    // Getting field_11 once more shows that neither a row nor a column still holds the number.
    QVERIFY(SQLField::createCustomField(field));
    QCOMPARE(field.key(), QStringLiteral("field_11"));
    QVERIFY(hasColumn(direct, gLogTable, field.key()));
    QVERIFY(hasColumn(direct, gSequenceMarkerTable, field.key()));
}

void TestCustomFieldDefinitions::failedLinkTakesBackCreation()
{
    DirectConnection direct;
    // Makes writing to the link table fail, so the creation breaks off with a definition and its
    // group at hand but no link between them.
    FailureInjector failing(direct, gLinks);
    QVERIFY2(failing.isValid(), qPrintable(failing.error()));
    CustomMetaDataFieldData field = newField(
        QStringLiteral("Scene"), QVariant::String, CustomMetaDataFieldData::Assets, CustomMetaDataFieldData::Buttons);
    {
        MessageCapture capture;
        QVERIFY(!SQLField::createCustomField(field));
        QVERIFY(capture.mentions(QStringLiteral("failed to link custom field to a group")));
    }
    QCOMPARE(field.customFieldID(), -1);
    QCOMPARE(direct.count(gFields), 0);
    QCOMPARE(direct.count(gGroups), 0);
    // The column has to go too: rolling back the rows alone would leave field_11 in the asset
    // table and block that key.
    QCOMPARE(extraColumns(direct), QStringList());
}

void TestCustomFieldDefinitions::ensureExists()
{
    DirectConnection direct;
    QVERIFY(insertField(
        direct, 4, QStringLiteral("field_8"), QStringLiteral("Count"), QVariant::Int, CustomMetaDataFieldData::Logs));
    // Asks for a date on assets under a name that is stored as an int on logs. The name alone
    // decides, so the call succeeds and the record is overwritten with the stored definition.
    // Callers must look at the type afterwards and not assume the one they asked for.
    CustomMetaDataFieldData existing
        = newField(QStringLiteral("Count"), QVariant::Date, CustomMetaDataFieldData::Assets);
    QVERIFY(SQLField::ensureCustomFieldExists(existing));
    QCOMPARE(existing.customFieldID(), 4);
    QCOMPARE(existing.type(), QVariant::Int);
    QCOMPARE(existing.extends(), CustomMetaDataFieldData::Logs);
    QVERIFY(!existing.isDirty());
    QCOMPARE(direct.count(gFields), 1);
    QCOMPARE(extraColumns(direct), QStringList());

    // No field has this name, so the same call goes on to create one, with its column.
    CustomMetaDataFieldData created = newField(QStringLiteral("Take"), QVariant::Int, CustomMetaDataFieldData::Assets);
    QVERIFY(SQLField::ensureCustomFieldExists(created));
    QVERIFY(created.isValid());
    QCOMPARE(direct.count(gFields), 2);
}

void TestCustomFieldDefinitions::links()
{
    DirectConnection direct;
    QVERIFY(insertField(
        direct, 4, QStringLiteral("field_8"), QStringLiteral("Count"), QVariant::Int, CustomMetaDataFieldData::Logs));
    QVERIFY(insertField(direct, 5, QStringLiteral("field_7"), QStringLiteral("Slate"), QVariant::String,
        CustomMetaDataFieldData::Logs));
    // Both groups start without a link, so each refusal below comes from the links this test makes
    // itself.
    QVERIFY(insertGroup(direct, 8, QStringLiteral("Counts"), {}, -1));
    QVERIFY(insertGroup(direct, 9, QStringLiteral("Slates"), {}, -1));
    const CustomMetaDataFieldData count = SQLField::getCustomField(4);
    const CustomMetaDataFieldData slate = SQLField::getCustomField(5);

    QVERIFY(SQLField::linkCustomFieldToGroupOfAllowedValues(count, 8));
    QCOMPARE(SQLField::groupIDs(4), QList<int> {8});
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression("is already linked to a group:"));
    // A field has at most one group: a second link is refused and does not replace the first.
    QVERIFY(!SQLField::linkCustomFieldToGroupOfAllowedValues(count, 9));
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression("is already linked to a custom field"));
    // The rule holds the other way round too, as a group belongs to at most one field. Otherwise,
    // changing the values of one field would change those of another.
    QVERIFY(!SQLField::linkCustomFieldToGroupOfAllowedValues(slate, 8));
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression("no field or group"));
    QVERIFY(!SQLField::linkCustomFieldToGroupOfAllowedValues(slate, 77));
    CustomMetaDataFieldData unstored = slate;
    // An id of 0 is refused as invalid, with a warning different from the one for an id that
    // merely has no row.
    unstored.setCustomFieldID(0);
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression("invalid ids"));
    QVERIFY(!SQLField::linkCustomFieldToGroupOfAllowedValues(unstored, 9));
    // One link is left after four refusals, so none of them wrote anything or removed the existing
    // link.
    QCOMPARE(direct.count(gLinks), 1);

    QTest::ignoreMessage(QtWarningMsg, QRegularExpression("is not already linked to that group"));
    // Both ids have to match a stored link. Field 4 is linked, but to group 8, so naming group 9
    // must not remove that link.
    QVERIFY(!SQLField::unlinkCustomFieldFromGroupOfAllowedValues(count, 9));
    QCOMPARE(direct.count(gLinks), 1);
    QVERIFY(SQLField::unlinkCustomFieldFromGroupOfAllowedValues(count, 8));
    QCOMPARE(direct.count(gLinks), 0);
}

void TestCustomFieldDefinitions::updateProperties()
{
    DirectConnection direct;
    QVERIFY(insertField(
        direct, 4, QStringLiteral("field_8"), QStringLiteral("Count"), QVariant::Int, CustomMetaDataFieldData::Logs));
    CustomMetaDataFieldData field = SQLField::getCustomField(4);
    field.setName(QStringLiteral("Takes"));
    field.setCustomUI(CustomMetaDataFieldData::Icons);
    field.setAttributes(CustomMetaDataFieldData::ReadOnly);
    field.setMultipleSelection(false);
    field.setRequiredField(true);
    // Never written: the column keeps its type and kind.
    field.setType(QVariant::String);
    // Type and kind decide which column and tables hold the values. Writing them without moving
    // the data would leave the definition pointing at a column that doesn't fit.
    field.setExtends(CustomMetaDataFieldData::Assets);

    // The result has three outcomes (updated, unchanged or failed), so it must not be read as a
    // bool.
    QCOMPARE(SQLField::updateCustomField(field), int(Database::Util::Updated));
    const CustomMetaDataFieldData stored = SQLField::getCustomField(4);
    QCOMPARE(stored.name(), QStringLiteral("Takes"));
    QCOMPARE(stored.customUI(), CustomMetaDataFieldData::Icons);
    QCOMPARE(stored.attributes(), CustomMetaDataFieldData::ReadOnly);
    QVERIFY(!stored.isMultipleSelection());
    QVERIFY(stored.isRequiredField());
    QCOMPARE(stored.type(), QVariant::Int);
    QCOMPARE(stored.extends(), CustomMetaDataFieldData::Logs);
    // The marks of what was written are cleared, while those for type and kind stay. A record
    // changed in this way therefore remains dirty even after a successful update.
    QCOMPARE(field.dirty(), (QSet<int> {CustomMetaDataFieldData::Type, CustomMetaDataFieldData::ExtendsField}));

    // Marked, but already stored so.
    field.markDirty(CustomMetaDataFieldData::Name);
    // A mark alone is not a change: the name equals the stored one, so the result is Unchanged,
    // and the mark is cleared because nothing is left to write.
    QCOMPARE(SQLField::updateCustomField(field), int(Database::Util::Unchanged));
    QVERIFY(!field.isDirty(CustomMetaDataFieldData::Name));
    // Only type and kind marked: nothing to write.
    DatabaseTest::StatementLog log;
    QCOMPARE(SQLField::updateCustomField(field), int(Database::Util::Unchanged));
    // With nothing writable marked, the update must return before it sends even a query.
    QCOMPARE(log.statements(), QStringList());
}

void TestCustomFieldDefinitions::updateRefused_data()
{
    QTest::addColumn<int>("id");
    QTest::newRow("0") << 0;
    QTest::newRow("-1") << -1;
    QTest::newRow("no row") << 99;
}

void TestCustomFieldDefinitions::updateRefused()
{
    QFETCH(int, id);
    DirectConnection direct;
    QVERIFY(insertField(
        direct, 4, QStringLiteral("field_8"), QStringLiteral("Count"), QVariant::Int, CustomMetaDataFieldData::Logs));
    CustomMetaDataFieldData field = SQLField::getCustomField(4);
    field.setCustomFieldID(id);
    field.setName(QStringLiteral("Takes"));
    // New values for a field that doesn't exist: if the group were handled before the field is
    // looked up, a group without an owner would be left behind.
    CustomMetaDataFieldValuesData group;
    group.setValues(valuesOf({"one"}));
    field.setAllowedValues(group);
    const QSet<int> marks = field.dirty();

    QTest::ignoreMessage(QtWarningMsg, QRegularExpression("SQL::updateCustomField: no custom field with id"));
    QCOMPARE(SQLField::updateCustomField(field), int(Database::Util::UpdateFailed));
    QCOMPARE(field.dirty(), marks);
    // The record was read from field 4 but now names another id, and field 4 must not be touched.
    QCOMPARE(SQLField::getCustomField(4).name(), QStringLiteral("Count"));
    QCOMPARE(direct.count(gGroups), 0);
}

// A property refused after the name was written: the name must not stay written, and every
// mark stays for the next try.
void TestCustomFieldDefinitions::failedUpdateWritesNothing()
{
    DirectConnection direct;
    QVERIFY(insertField(
        direct, 4, QStringLiteral("field_8"), QStringLiteral("Count"), QVariant::Int, CustomMetaDataFieldData::Logs));
    CustomMetaDataFieldData field = SQLField::getCustomField(4);
    field.setName(QStringLiteral("Takes"));
    field.setAttributes(CustomMetaDataFieldData::WriteOnce);
    field.setRequiredField(true);
    // Kept for comparison, because the update may clear marks as it goes and has to bring them all
    // back when it fails.
    const QSet<int> marks = field.dirty();
    {
        // Refuses only an update that sets "required" to 1, so the properties before it are
        // written first. The block ends the injected failure before the retry below.
        FailureInjector failing(direct, gFields, FailureInjector::Event::Update, QStringLiteral("required"), 1);
        QVERIFY2(failing.isValid(), qPrintable(failing.error()));
        // The message shows the refused value and the new name, Takes, although the stored name is
        // still Count.
        QTest::ignoreMessage(QtWarningMsg, "SQL::updateCustomField: failed to update to true for \"Takes\"");
        QCOMPARE(SQLField::updateCustomField(field), int(Database::Util::UpdateFailed));
    }
    QCOMPARE(field.dirty(), marks);
    const CustomMetaDataFieldData stored = SQLField::getCustomField(4);
    QCOMPARE(stored.name(), QStringLiteral("Count"));
    QCOMPARE(stored.attributes(), CustomMetaDataFieldData::Editable);

    // The same record is tried again without being touched. It can only succeed in full if the
    // failure left each mark in place.
    QCOMPARE(SQLField::updateCustomField(field), int(Database::Util::Updated));
    QCOMPARE(SQLField::getCustomField(4).name(), QStringLiteral("Takes"));
    QVERIFY(!field.isDirty());
}

// The first four columns set the scene: the stored values, whether a group exists, and the new
// name and values. The last three are the expected result, group name and values, where an empty
// group name stands for no group at all.
void TestCustomFieldDefinitions::updateAllowedValues_data()
{
    QTest::addColumn<QStringList>("stored");
    QTest::addColumn<bool>("grouped");
    QTest::addColumn<QString>("newName");
    QTest::addColumn<QStringList>("newValues");
    QTest::addColumn<int>("result");
    QTest::addColumn<QString>("groupName");
    QTest::addColumn<QStringList>("values");

    // Converted once, because the column is declared as int and a streamed enum would not match
    // it.
    const int updated = Database::Util::Updated;
    const int unchanged = Database::Util::Unchanged;
    // A new group needs a name; when none is given it takes the field's, here "Count".
    QTest::newRow("no group, values: a group named like the field")
        << QStringList() << false << "" << QStringList {"sun", "rain"} << updated << "Count"
        << QStringList {"sun", "rain"};
    QTest::newRow("no group, values and a name")
        << QStringList() << false << "Weather" << QStringList {"sun"} << updated << "Weather" << QStringList {"sun"};
    QTest::newRow("no group, no values") << QStringList() << false << "" << QStringList() << unchanged << ""
                                         << QStringList();
    // An empty name does not clear the stored one: the group stays "Old" while sun and rain give
    // way to fog.
    QTest::newRow("other values replace the group's")
        << QStringList {"sun", "rain"} << true << "" << QStringList {"fog"} << updated << "Old" << QStringList {"fog"};
    // Equal values together with an empty name amount to no change, although the new values carry
    // no ids of their own.
    QTest::newRow("the same values") << QStringList {"sun", "rain"} << true << "" << QStringList {"sun", "rain"}
                                     << unchanged << "Old" << QStringList {"sun", "rain"};
    QTest::newRow("a new name") << QStringList {"sun"} << true << "Weather" << QStringList {"sun"} << updated
                                << "Weather" << QStringList {"sun"};
    // An empty list means that the field no longer has allowed values, so the group and its link
    // are removed instead of leaving an empty group.
    QTest::newRow("no values: the group goes")
        << QStringList {"sun"} << true << "" << QStringList() << updated << "" << QStringList();
}

void TestCustomFieldDefinitions::updateAllowedValues()
{
    QFETCH(QStringList, stored);
    QFETCH(bool, grouped);
    QFETCH(QString, newName);
    QFETCH(QStringList, newValues);
    QFETCH(int, result);
    QFETCH(QString, groupName);
    QFETCH(QStringList, values);
    DirectConnection direct;
    QVERIFY(insertField(
        direct, 4, QStringLiteral("field_8"), QStringLiteral("Count"), QVariant::Int, CustomMetaDataFieldData::Logs));
    if (grouped)
        QVERIFY(insertGroup(direct, 8, QStringLiteral("Old"), stored, 4));
    CustomMetaDataFieldData field = SQLField::getCustomField(4);
    // Starts from the loaded group, so an existing group keeps its id and is changed in place.
    // Without a group this is the empty one with the id -1.
    CustomMetaDataFieldValuesData group = field.allowedValues();
    group.setName(newName);
    group.setValues(valuesOf(newValues));
    field.setAllowedValues(group);
    // Marked by hand so that the rows that change nothing also reach the comparison with the
    // stored group.
    field.markDirty(CustomMetaDataFieldData::AllowedValues);

    QCOMPARE(SQLField::updateCustomField(field), result);
    // Unchanged clears the mark just as Updated does: in both cases the record and the database
    // agree.
    QVERIFY(!field.isDirty());
    const CustomMetaDataFieldValuesData now = SQLField::getCustomField(4).allowedValues();
    QCOMPARE(now.isValid(), !groupName.isEmpty());
    QCOMPARE(now.name(), groupName);
    QCOMPARE(linkedValues(4), values);
    // At most one group remains. Replacing values must not leave the old group behind, and
    // removing them must take the link as well.
    QCOMPARE(direct.count(gGroups), groupName.isEmpty() ? 0 : 1);
    QCOMPARE(direct.count(gLinks), groupName.isEmpty() ? 0 : 1);
}

void TestCustomFieldDefinitions::failedAllowedValuesWriteNothing()
{
    DirectConnection direct;
    QVERIFY(insertField(
        direct, 4, QStringLiteral("field_8"), QStringLiteral("Count"), QVariant::Int, CustomMetaDataFieldData::Logs));
    QVERIFY(insertGroup(direct, 8, QStringLiteral("Old"), {"sun", "rain"}, 4));
    CustomMetaDataFieldData field = SQLField::getCustomField(4);
    // The name is changed along with the group, to show that the field's own row is taken back
    // when the group fails.
    field.setName(QStringLiteral("Weather"));
    CustomMetaDataFieldValuesData group = field.allowedValues();
    group.setName(QStringLiteral("Skies"));
    group.setValues(valuesOf({"fog", "snow"}));
    field.setAllowedValues(group);
    const QSet<int> marks = field.dirty();
    QVERIFY(marks.contains(CustomMetaDataFieldData::AllowedValues));

    // Only the second value, "snow", is refused. By then the update is well under way, so the old
    // values have to be restored and not merely left alone.
    FailureInjector failing(
        direct, gGroupValues, FailureInjector::Event::Insert, QStringLiteral("value"), QStringLiteral("snow"));
    QVERIFY2(failing.isValid(), qPrintable(failing.error()));
    {
        MessageCapture capture;
        QCOMPARE(SQLField::updateCustomField(field), int(Database::Util::UpdateFailed));
        QVERIFY(capture.mentions(QStringLiteral("failed to update the allowed values")));
    }
    QCOMPARE(field.dirty(), marks);
    const CustomMetaDataFieldData stored = SQLField::getCustomField(4);
    // The field's name, the group's name and the values are back as they were: the update covers
    // all three in one piece.
    QCOMPARE(stored.name(), QStringLiteral("Count"));
    QCOMPARE(stored.allowedValues().name(), QStringLiteral("Old"));
    QCOMPARE(linkedValues(4), (QStringList {"sun", "rain"}));
}

// The record names the field by id; the columns dropped are those of the stored row.
void TestCustomFieldDefinitions::deleteUsesStoredRow()
{
    DirectConnection direct;
    CustomMetaDataFieldData field = newField(QStringLiteral("Reel"), QVariant::String, CustomMetaDataFieldData::Assets);
    QVERIFY(SQLField::createCustomField(field));
    CustomMetaDataFieldData record = field;
    // The copy now claims a fixture column and another kind. A removal that trusted the record
    // would drop field_1, or look in the marker table, and leave the real column field_11 behind.
    record.setDatabaseColumnName(QStringLiteral("field_1"));
    record.setExtends(CustomMetaDataFieldData::Markers);

    QVERIFY(SQLField::deleteCustomField(record));
    QCOMPARE(extraColumns(direct), QStringList());
    // The columns are still there, both the one the record named and the one in the table of the
    // kind it claimed.
    QVERIFY(hasColumn(direct, gAssetTable, QStringLiteral("field_1")));
    QVERIFY(hasColumn(direct, gMarkerTable, QStringLiteral("field_10")));
    QCOMPARE(direct.count(gFields), 0);
}

void TestCustomFieldDefinitions::deleteLogsField()
{
    DirectConnection direct;
    CustomMetaDataFieldData field = newField(
        QStringLiteral("Scene"), QVariant::Bool, CustomMetaDataFieldData::Logs, CustomMetaDataFieldData::Icons);
    QVERIFY(SQLField::createCustomField(field));
    // Gives the group a value, so the removal has to deal with a group that is in use and not only
    // with an empty one.
    QVERIFY(SQL::CustomMetaDataFieldValues::addValueToGroup(
                SQLField::groupIDs(field.customFieldID()).first(), QStringLiteral("yes"))
        > 0);
    // One column in each of the two logs tables; both must be gone after the removal.
    QCOMPARE(extraColumns(direct).size(), 2);

    QVERIFY(SQLField::deleteCustomField(field.customFieldID()));
    QCOMPARE(extraColumns(direct), QStringList());
    QCOMPARE(direct.count(gFields), 0);
    QCOMPARE(direct.count(gLinks), 0);
    QCOMPARE(direct.count(gGroups), 0);

    // A column gone already does not stop the removal of the rest.
    QVERIFY(SQLField::createCustomField(field));
    // Drops only the column in the entries table, under the key given by the second creation. The
    // one in the sequence-marker table is still there, and the removal has to get to it despite
    // the first being gone.
    QVERIFY(direct.exec(QStringLiteral("ALTER TABLE qorm_custom.%1 DROP COLUMN %2").arg(gLogTable, field.key())));
    QVERIFY(SQLField::deleteCustomField(field.customFieldID()));
    QCOMPARE(extraColumns(direct), QStringList());
    QCOMPARE(direct.count(gFields), 0);
}

void TestCustomFieldDefinitions::deleteRefused_data()
{
    QTest::addColumn<int>("id");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("warning");

    QTest::newRow("0") << 0 << "field_11"
                       << "CustomField::remove: invalid id";
    QTest::newRow("-1") << -1 << "field_11"
                        << "CustomField::remove: invalid id";
    // The id is well formed but has no row, so there is no key to derive a column from, and the
    // warning differs from that for an invalid id.
    QTest::newRow("no row") << 99 << "field_11"
                            << "CustomField::remove: unknown column for field";
    // A stored key that is no column key never reaches a statement.
    QTest::newRow("stored key not generated") << 4 << "field_8 , DROP COLUMN field_7"
                                              << "CustomField::remove: unknown column for field";
}

void TestCustomFieldDefinitions::deleteRefused()
{
    QFETCH(int, id);
    QFETCH(QString, key);
    QFETCH(QString, warning);
    DirectConnection direct;
    QVERIFY(insertField(direct, 4, key, QStringLiteral("Count"), QVariant::Int, CustomMetaDataFieldData::Logs));
    QVERIFY(insertGroup(direct, 8, QStringLiteral("Counts"), {"1"}, 4));
    // The record is read from the real row and only then given the id under test, so apart from
    // the id it describes an existing field.
    CustomMetaDataFieldData record = SQLField::getCustomField(4);
    record.setCustomFieldID(id);

    // The expected text is only the start of the message, so it is matched as a pattern. Escaping
    // keeps its punctuation literal.
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QRegularExpression::escape(warning)));
    QVERIFY(!SQLField::deleteCustomField(record));
    QCOMPARE(direct.count(gFields), 1);
    QCOMPARE(direct.count(gLinks), 1);
    QCOMPARE(direct.count(gGroups), 1);
    // field_8 is the key the row's text begins with and field_7 the one it mentions further on;
    // neither column may be lost.
    QVERIFY(hasColumn(direct, gLogTable, QStringLiteral("field_7")));
    QVERIFY(hasColumn(direct, gLogTable, QStringLiteral("field_8")));
}

void TestCustomFieldDefinitions::failedRowDeleteKeepsGroup()
{
    DirectConnection direct;
    CustomMetaDataFieldData field = newField(
        QStringLiteral("Scene"), QVariant::Int, CustomMetaDataFieldData::Markers, CustomMetaDataFieldData::Icons);
    QVERIFY(SQLField::createCustomField(field));
    {
        // Fails when the link is deleted, in the middle of the removal. The block ends the failure
        // before the second attempt.
        FailureInjector failing(direct, gLinks, FailureInjector::Event::Delete);
        QVERIFY2(failing.isValid(), qPrintable(failing.error()));
        QTest::ignoreMessage(QtWarningMsg, "Failed to clean out custom_field from database");
        QVERIFY(!SQLField::deleteCustomField(field));
    }
    // The row, the link and the group stand or fall together.
    QCOMPARE(direct.count(gFields), 1);
    QCOMPARE(direct.count(gLinks), 1);
    QCOMPARE(direct.count(gGroups), 1);
    // The retry works whatever became of the column in the first attempt, since a missing column
    // does not stop a removal.
    QVERIFY(SQLField::deleteCustomField(field));
    // Counts can't be negative, so a sum of 0 means that all three tables are empty.
    QCOMPARE(direct.count(gFields) + direct.count(gLinks) + direct.count(gGroups), 0);
}

QTEST_GUILESS_MAIN(TestCustomFieldDefinitions)
#include "tst_custom_field_definitions.moc"
