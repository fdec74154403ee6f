/*
 * Checks how a custom metadata field travels to JSON and back, which changes it remembers as
 * dirty, and how loose values become its type or display text. One fully filled field, built with
 * an empty dirty set, starts the write, partial-write and fallback tests, and the golden file it
 * is compared with is also the input of the re-read test. The conversion, required-value and text
 * tests are table driven: Qt Test runs a slot once for each row that its _data twin adds. Tests
 * that provoke warnings create a MessageCapture first, so message texts and their order are
 * checked too.
 */
#include "records/metadata/CustomMetaDataFieldData.h"

#include "GoldenJson.h"
#include "MessageCapture.h"

#include <QtTest>

using Qorm::CustomMetaDataFieldData;
using Qorm::CustomMetaDataFieldValuesData;
using Qorm::CustomMetaDataFieldValuesDataValue;

namespace {

// Any value changed here must also change in the full golden file and in the texts the tests
// compare with, such as "7.42", which joins configuration 7 and field 42.
CustomMetaDataFieldData weatherField()
{
    CustomMetaDataFieldData field;
    field.setCustomFieldID(42);
    field.setUuid(QUuid("{5b2f8c1e-93a4-4d6b-b7e0-1c2d3e4f5a6b}"));
    field.setDatabaseColumnName(QStringLiteral("cf_weather"));
    field.setName(QStringLiteral("Weather"));
    field.setType(QVariant::String);
    field.setExtends(CustomMetaDataFieldData::Assets);
    field.setCustomUI(CustomMetaDataFieldData::Icons);
    field.setAttributes(CustomMetaDataFieldData::WriteOnce);
    // A read that finds no key for this turns it to true, so starting from false lets the fallback
    // test see the change.
    field.setMultipleSelection(false);
    field.setRequiredField(true);
    field.setUIGroup(3);
    field.setUIGroupRow(2);
    field.setUIGroupColumn(1);
    field.setUIGroupShowLabel(false);
    CustomMetaDataFieldValuesData values;
    values.setID(12);
    values.setName(QStringLiteral("Weather"));
    values.setValues({CustomMetaDataFieldValuesDataValue(1, QStringLiteral("Sunny"), QString())});
    field.setAllowedValues(values);
    field.setConfigurationID(7);
    // Has to follow the setters, since several of them leave marks and the partial-write test
    // expects a start without any.
    field.clearDirty();
    return field;
}

// Sets just the three values the sort is tested on; the group is left alone, so it is the same for
// all fields made here.
CustomMetaDataFieldData placed(const QString &name, int row, int column)
{
    CustomMetaDataFieldData field;
    field.setName(name);
    field.setUIGroupRow(row);
    field.setUIGroupColumn(column);
    return field;
}

} // namespace

class TestCustomField : public QObject
{
    Q_OBJECT

private slots:
    void defaultForm();
    void fullForm();
    void readsTheFullForm();
    void dirtyOnly();
    void readingMarksAndFallsBack();
    void enumerationTexts();
    void setters();
    void sortByUIOrder();
    void conformValueToType_data();
    void conformValueToType();
    void requiredField_data();
    void requiredField();
    void toSimpleString_data();
    void toSimpleString();
    void toSimpleStringUnsupported();
};

void TestCustomField::defaultForm()
{
    const CustomMetaDataFieldData field;
    QVERIFY(!field.isValid());
    QCOMPARE_GOLDEN(field.toJSON(0), "records/metadata/golden/field-default.json");
    // An id of 0 is written out like any other number, yet the field stays invalid, so a key in
    // the JSON does not prove a valid field.
    CustomMetaDataFieldData zero;
    zero.setCustomFieldID(0);
    QCOMPARE(zero.toJSON(0).toMap().value("custom_field_id"), QVariant(0));
    QVERIFY(!zero.isValid());
}

void TestCustomField::fullForm()
{
    QCOMPARE_GOLDEN(weatherField().toJSON(0), "records/metadata/golden/field-full.json");
}

// Feeds the golden form in and expects the same form out, so a key handled in one direction but
// not in the other shows up as a difference.
void TestCustomField::readsTheFullForm()
{
    CustomMetaDataFieldData read;
    QVERIFY(read.fromJSON(GoldenJson::load("records/metadata/golden/field-full.json").toVariant()));
    // The id that joins configuration and field is built from this number, so the comparison below
    // needs it set by hand.
    read.setConfigurationID(7); // not read back
    QCOMPARE_GOLDEN(read.toJSON(0), "records/metadata/golden/field-full.json");
    // Reading marks fields as dirty, so a freshly loaded field does not count as unchanged until
    // clearDirty() is called.
    QCOMPARE(read.dirty().size(), 13);
}

void TestCustomField::dirtyOnly()
{
    CustomMetaDataFieldData field = weatherField();
    // With no marks the partial form still carries the three identifying keys, so a receiver can
    // tell which field is meant.
    QCOMPARE(field.toJSON(CustomMetaDataFieldData::DirtyOnly).toMap(),
        (QVariantMap {{"custom_field_id", 42}, {"uuid", "5b2f8c1e-93a4-4d6b-b7e0-1c2d3e4f5a6b"},
            {"custom_field_in_configuration_id", "7.42"}}));
    field.setName(QStringLiteral("Sky"));
    // Repeating the value adds nothing: the name is already marked and appears once in the result.
    field.setName(QStringLiteral("Sky"));
    field.setAllowedValues(field.allowedValues()); // equal: no mark
    field.setDatabaseColumnName(QStringLiteral("cf_sky")); // never marked
    const QVariantMap written = field.toJSON(CustomMetaDataFieldData::DirtyOnly).toMap();
    QCOMPARE(written.keys(), (QStringList {"custom_field_id", "custom_field_in_configuration_id", "name", "uuid"}));
    // A new column name reaches the partial form only after this explicit mark, because its setter
    // leaves none. The value written is the current one, "cf_sky".
    field.markDirty(CustomMetaDataFieldData::Key);
    QCOMPARE(
        field.toJSON(CustomMetaDataFieldData::DirtyOnly).toMap().value("db_key").toString(), QStringLiteral("cf_sky"));
}

void TestCustomField::readingMarksAndFallsBack()
{
    MessageCapture capture;
    CustomMetaDataFieldData field = weatherField();
    // The three keys are present but unusable. "Markers" misses the lower-case "markers" and falls
    // back to Assets with a warning; the text "true" is not taken as a boolean and gives false;
    // "nonsense" gives an invalid type without a warning.
    field.fromJSON(QVariantMap {
        {"extends", "Markers"}, {"custom_metadata_group_ui_group_show_label", "true"}, {"type", "nonsense"}});
    QCOMPARE(field.extends(), CustomMetaDataFieldData::Assets);
    QVERIFY(!field.uiGroupShowLabel());
    QCOMPARE(field.type(), QVariant::Invalid);
    // Absent keys do not keep the old values: the id goes from 42 to -1 and multiple selection
    // from false to true. Reading a partial form therefore resets the field instead of merging
    // into it.
    QCOMPARE(field.customFieldID(), -1);
    QVERIFY(field.isMultipleSelection());
    QCOMPARE(capture.warnings(), QStringList {"Unknown CustomMetaDataField::Extends string: \"Markers\""});
    // Marks follow the keys found in the input, not changes of value: Extends was Assets before
    // and after, yet it is marked, while the id that was reset is not.
    QCOMPARE(field.dirty(),
        (QSet<int> {CustomMetaDataFieldData::ExtendsField, CustomMetaDataFieldData::UIGroupShowLabel,
            CustomMetaDataFieldData::Type}));
    CustomMetaDataFieldData missing;
    missing.fromJSON(
        QVariantMap {{"custom_metadata_group_id", QVariant()}, {"custom_metadata_group_ui_group_show_label", true}});
    // Without the key the result is Logs, unlike the Assets given for an unknown text.
    QCOMPARE(missing.extends(), CustomMetaDataFieldData::Logs);
    // A null group id is read as 0, not as the -1 that clear() sets.
    QCOMPARE(missing.uiGroup(), 0);
    QVERIFY(missing.uiGroupShowLabel());
    // Input that is not a map still returns true, so the return value does not tell whether any
    // key was read.
    QVERIFY(missing.fromJSON(QVariant(5)));
}

void TestCustomField::enumerationTexts()
{
    MessageCapture capture;
    // Known values convert both ways in silence; the check for an empty capture has to come before
    // the failing calls below.
    QCOMPARE(Qorm::extendsToString(CustomMetaDataFieldData::Markers), QStringLiteral("markers"));
    QCOMPARE(Qorm::uiToString(CustomMetaDataFieldData::Buttons), QStringLiteral("buttons"));
    QCOMPARE(Qorm::attributesToString(CustomMetaDataFieldData::ReadOnly), QStringLiteral("read-only"));
    QCOMPARE(Qorm::stringToAttributes(QStringLiteral("write-once")), CustomMetaDataFieldData::WriteOnce);
    QCOMPARE(Qorm::stringToUI(QStringLiteral("icons")), CustomMetaDataFieldData::Icons);
    QVERIFY(capture.warnings().isEmpty());
    // The casts make numbers outside the enumeration. Each gives a null string and a warning that
    // quotes the number.
    QVERIFY(Qorm::extendsToString(CustomMetaDataFieldData::Extends(3)).isNull());
    QVERIFY(Qorm::uiToString(CustomMetaDataFieldData::CustomUI(-1)).isNull());
    QCOMPARE(Qorm::stringToUI(QString()), CustomMetaDataFieldData::Normal);
    // Matching is case sensitive, so "Read-only" is not "read-only" and ends as Editable.
    QCOMPARE(Qorm::stringToAttributes(QStringLiteral("Read-only")), CustomMetaDataFieldData::Editable);
    QCOMPARE(capture.warnings(),
        QStringList({"Unknown CustomMetaDataField::Extends enum: 3", "Unknown CustomMetaDataField::CustomUI enum: -1",
            "Unknown CustomMetaDataField::CustomUI string: \"\"",
            "Unknown CustomMetaDataField::stringToAttributes string: \"Read-only\""}));
}

void TestCustomField::setters()
{
    CustomMetaDataFieldData field;
    // The group and uuid setters store their value without a mark, so a partial write after them
    // would not be triggered by isDirty().
    field.setUIGroup(4);
    field.setUuid(QUuid::createUuid());
    QVERIFY(!field.isDirty());
    // False is already the value, and a setter that changes nothing leaves no mark; the switch to
    // true below does.
    field.setRequiredField(false);
    QVERIFY(!field.isDirty());
    field.setRequiredField(true);
    QVERIFY(field.isDirty(CustomMetaDataFieldData::Required));
    // Resets the values but keeps the marks: the group returns from 4 to -1 while Required stays
    // dirty. Dropping the marks takes clearDirty().
    field.clear();
    QVERIFY(field.isDirty(CustomMetaDataFieldData::Required));
    QCOMPARE(field.uiGroup(), -1);
    QVERIFY(!field.isRequiredField());
    // Equality is by database id alone.
    CustomMetaDataFieldData a = weatherField();
    CustomMetaDataFieldData b;
    b.setCustomFieldID(42);
    QVERIFY(a == b);
}

// Sorts in place by row, then column, then name. "u" at -1,-1 comes first, "z" at 0,0 next, "a"
// and "b" share 0,1 and are split by name, and "r" in row 1 is last although its column is 0.
void TestCustomField::sortByUIOrder()
{
    QList<CustomMetaDataFieldData> fields {
        placed("b", 0, 1), placed("z", 0, 0), placed("a", 0, 1), placed("u", -1, -1), placed("r", 1, 0)};
    Qorm::customFieldSortByUIOrder(fields);
    QStringList names;
    for (const CustomMetaDataFieldData &field : fields)
        names << field.name();
    QCOMPARE(names, (QStringList {"u", "z", "a", "b", "r"}));
}

// The call changes its argument, so "expected" is the value afterwards. In the failing rows it
// equals the input, which pins that a failed conversion leaves the value as it was.
void TestCustomField::conformValueToType_data()
{
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<int>("type");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<QVariant>("expected");
    const QStringList seven {"7"};
    // A list with one item is unwrapped before conversion: {"7"} becomes "7" and then 7.
    QTest::newRow("one-item list to int converts its item")
        << QVariant(seven) << int(QVariant::Int) << true << QVariant(7);
    QTest::newRow("one-item variant list to double")
        << QVariant(QVariantList {"2.5"}) << int(QVariant::Double) << true << QVariant(2.5);
    // The unwrapped "x" is no number, and the caller gets the list back rather than the bare item.
    QTest::newRow("one-item list of letters to int fails")
        << QVariant(QStringList {"x"}) << int(QVariant::Int) << false << QVariant(QStringList {"x"});
    QTest::newRow("two-item list to int fails")
        << QVariant(QStringList {"1", "2"}) << int(QVariant::Int) << false << QVariant(QStringList {"1", "2"});
    QTest::newRow("empty list to bool fails")
        << QVariant(QStringList {}) << int(QVariant::Bool) << false << QVariant(QStringList {});
    // A url target keeps its value as text, so the result is a string and not a QUrl.
    QTest::newRow("one-item list to url")
        << QVariant(QStringList {"http://x/"}) << int(QVariant::Url) << true << QVariant(QString("http://x/"));
    QTest::newRow("one-item list to string")
        << QVariant(seven) << int(QVariant::String) << true << QVariant(QString("7"));
    // Several items cannot be unwrapped, so a text or map target receives them as compact JSON
    // text in one string.
    QTest::newRow("two-item list to string")
        << QVariant(QStringList {"a", "b"}) << int(QVariant::String) << true << QVariant(QString("[\"a\",\"b\"]"));
    QTest::newRow("two-item list to map")
        << QVariant(QVariantList {1, "b"}) << int(QVariant::Map) << true << QVariant(QString("[1,\"b\"]"));
    // An empty list gives an empty string here, not the JSON text "[]".
    QTest::newRow("empty list to string")
        << QVariant(QStringList {}) << int(QVariant::String) << true << QVariant(QString());
    QTest::newRow("letters to int fail") << QVariant(QString("abc")) << int(QVariant::Int) << false
                                         << QVariant(QString("abc"));
    QTest::newRow("text to url stays text")
        << QVariant(QString("not a url")) << int(QVariant::Url) << true << QVariant(QString("not a url"));
    QTest::newRow("text to int") << QVariant(QString("12")) << int(QVariant::Int) << true << QVariant(12);
    QTest::newRow("int to string") << QVariant(5) << int(QVariant::String) << true << QVariant(QString("5"));
    QTest::newRow("already the type") << QVariant(true) << int(QVariant::Bool) << true << QVariant(true);
    // A null value passes for any type tried here and stays null; whether it is allowed is asked
    // separately by isValidValueForRequiredField().
    QTest::newRow("null without conversion") << QVariant() << int(QVariant::Int) << true << QVariant();
    QTest::newRow("map to int fails") << QVariant(QVariantMap {{"a", 1}}) << int(QVariant::Int) << false
                                      << QVariant(QVariantMap {{"a", 1}});
}

void TestCustomField::conformValueToType()
{
    QFETCH(QVariant, value);
    QFETCH(int, type);
    QFETCH(bool, ok);
    QFETCH(QVariant, expected);
    QCOMPARE(CustomMetaDataFieldData::conformValueToType(value, QVariant::Type(type)), ok);
    QCOMPARE(value, expected);
    // QVariant comparison may convert between types, so the text "7" and the number 7 can compare
    // equal. Checking the type separates them.
    QCOMPARE(value.type(), expected.type());
}

void TestCustomField::requiredField_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<bool>("valid");
    QTest::newRow("invalid value") << int(QVariant::Int) << QVariant() << false;
    // Map values are held as JSON text, so "{}" counts as empty although the string has two
    // characters.
    QTest::newRow("empty map text") << int(QVariant::Map) << QVariant(QString("{}")) << false;
    QTest::newRow("map text") << int(QVariant::Map) << QVariant(QString("{\"a\":1}")) << true;
    QTest::newRow("empty url") << int(QVariant::Url) << QVariant(QString()) << false;
    // For an int field the content of the text is not looked at; conformValueToType() is what
    // rejects text that is no number.
    QTest::newRow("any text for int") << int(QVariant::Int) << QVariant(QString()) << true;
    // A list is judged by whether it has items, even when the field type is text.
    QTest::newRow("empty list for text") << int(QVariant::String) << QVariant(QStringList {}) << false;
    QTest::newRow("list for text") << int(QVariant::String) << QVariant(QVariantList {"x"}) << true;
    QTest::newRow("empty text") << int(QVariant::String) << QVariant(QString("")) << false;
}

void TestCustomField::requiredField()
{
    QFETCH(int, type);
    QFETCH(QVariant, value);
    QFETCH(bool, valid);
    CustomMetaDataFieldData field;
    field.setType(QVariant::Type(type));
    QCOMPARE(field.isValidValueForRequiredField(value), valid);
}

void TestCustomField::toSimpleString_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<QString>("text");
    QTest::newRow("list") << int(QVariant::String) << QVariant(QStringList {"a", "b"}) << "a, b";
    // The sum is slightly above 0.3 in binary floating point. Six significant digits hide that,
    // and the same limit turns 1234567 into 1.23457e+06 in the next row.
    QTest::newRow("double sum") << int(QVariant::Double) << QVariant(0.1 + 0.2) << "0.3";
    QTest::newRow("double exponent") << int(QVariant::Double) << QVariant(1234567.0) << "1.23457e+06";
    // The field type decides the form: the text "1" is shown as "true" for a bool field.
    QTest::newRow("bool") << int(QVariant::Bool) << QVariant(QString("1")) << "true";
    QTest::newRow("int") << int(QVariant::Int) << QVariant(QString("42")) << "42";
    QTest::newRow("null") << int(QVariant::Int) << QVariant() << "";
    // The space is shown as such and not as %20, so the text is for reading and not for use as an
    // encoded address.
    QTest::newRow("url") << int(QVariant::Url) << QVariant(QUrl("http://host/a b")) << "http://host/a b";
    QTest::newRow("date") << int(QVariant::Date) << QVariant(QDate(2024, 3, 9)) << "Saturday, 9 March 2024";
    // QTime carries no time zone, so the "UTC" is added by the formatting and does not come from a
    // conversion.
    QTest::newRow("time") << int(QVariant::Time) << QVariant(QTime(7, 5, 3)) << "07:05:03 UTC";
    QTest::newRow("date-time") << int(QVariant::DateTime)
                               << QVariant(QDateTime(QDate(2024, 3, 9), QTime(7, 5, 3), Qt::UTC))
                               << "Saturday, 9 March 2024 07:05:03 UTC";
}

void TestCustomField::toSimpleString()
{
    QFETCH(int, type);
    QFETCH(QVariant, value);
    QFETCH(QString, text);
    CustomMetaDataFieldData field;
    field.setType(QVariant::Type(type));
    QCOMPARE(field.toSimpleString(value), text);
}

void TestCustomField::toSimpleStringUnsupported()
{
    MessageCapture capture;
    CustomMetaDataFieldData field;
    // The field type alone causes this failure: a list of strings is accepted when the field type
    // is String, as the "list" row shows.
    field.setType(QVariant::StringList);
    QCOMPARE(field.toSimpleString(QStringList {"a"}), QString());
    field.setType(QVariant::Int);
    // Here the type is supported but a map cannot become an int, which takes the second warning
    // path. Both paths return an empty string.
    QCOMPARE(field.toSimpleString(QVariantMap {{"a", 1}}), QString());
    QCOMPARE(capture.warnings().size(), 2);
    QCOMPARE(capture.warnings().first(),
        QStringLiteral("CustomMetaDataFieldData::toSimpleString: type QStringList is not yet supported"));
    QVERIFY(capture.warnings().last().startsWith(QStringLiteral("CustomField::toSimpleString: can't convert")));
}

// Runs without a GUI application, so no display is needed. The moc include below is required
// because the Q_OBJECT class is declared in a .cpp file.
QTEST_GUILESS_MAIN(TestCustomField)
#include "tst_customfield.moc"
