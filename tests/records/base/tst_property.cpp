/*
 * Pins how a Property writes itself to a JSON map, reads itself back and keeps its options. Most
 * slots build a property, set a few fields and compare the map from toJSON, or hold the whole
 * output against a golden file. One filled property serves writing, reading back and partial
 * reading, so its values recur in several slots. No slot leaves state behind for another.
 */
#include "records/base/Property.h"
#include "records/base/SystemData.h"

#include "GoldenJson.h"
#include "MessageCapture.h"

#include <QDateTime>
#include <QTest>

using namespace Qorm;

namespace {

// The values here recur in property-full.json and as literals in onlyKeyWithBit2, readingBack and
// readingKeepsMissingFields, so a change must be made in all of them.
Property fullProperty()
{
    // Given in UTC, so the default is the same instant whatever the zone of the machine.
    Property property(QStringLiteral("Start time"), QStringLiteral("start"), QVariant::DateTime,
        QDateTime(QDate(2024, 3, 10), QTime(1, 2, 3), Qt::UTC), QVariant());
    // Values and labels pair up by index: b with Bee, a with Ay.
    property.setOptions(QStringList {QStringLiteral("b"), QStringLiteral("a")},
        QStringList {QStringLiteral("Bee"), QStringLiteral("Ay")});
    property.setDescription(QStringLiteral("When the work starts"));
    property.setGroup(QStringLiteral("schedule"));
    property.setGroupLabel(QStringLiteral("Schedule"));
    property.setPosition(3);
    property.setUnits(QStringLiteral("s"));
    property.setRequired(true);
    property.setVisible(false);
    property.setDisabled(false);
    property.setReadonly(true);
    // Set to false rather than left alone: the flag then counts as present, and readingBack
    // expects Maybe<bool>(false), not an unset one.
    property.setWriteOnce(false);
    property.setMinimum(-5);
    property.setMaximum(500);
    return property;
}

// QVariant::toMap gives an empty map when the variant holds something else, so a missing key alone
// does not prove that a map was written.
QVariantMap mapOf(const Property &property, int flags = 0)
{
    return property.toJSON(flags).toMap();
}

} // namespace

// QtTest runs the private slots in the order declared here, and a slot ending in _data supplies
// the rows for the slot of the same name.
class TestProperty : public QObject
{
    Q_OBJECT

private slots:
    void newPropertyForm();
    void fullForm();
    void onlyKeyWithBit2();
    void unsignedTypesGetMinimumZero_data();
    void unsignedTypesGetMinimumZero();
    void optionalFlagsUnsetDiffersFromFalse();
    void labelledOptions();
    void mismatchedOptionsKeepEarlierOnesAndWarn();
    void plainListOptions();
    void readingBack();
    void readingKeepsMissingFields();
    void positionKeptIn16Bits();
    void passwordsMaskedOnRequest();
};

void TestProperty::newPropertyForm()
{
    QCOMPARE_GOLDEN(Property().toJSON(0), "records/base/golden/property-new.json");
}

void TestProperty::fullForm()
{
    QCOMPARE_GOLDEN(fullProperty().toJSON(0), "records/base/golden/property-full.json");
}

// The whole map is compared, so any entry beside the key fails the test.
void TestProperty::onlyKeyWithBit2()
{
    QCOMPARE(
        mapOf(fullProperty(), SystemData::NoAsset), (QVariantMap {{QStringLiteral("key"), QStringLiteral("start")}}));
}

void TestProperty::unsignedTypesGetMinimumZero_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<bool>("hasMinimum");
    QTest::newRow("uint") << int(QVariant::UInt) << true;
    QTest::newRow("ulonglong") << int(QVariant::ULongLong) << true;
    QTest::newRow("int") << int(QVariant::Int) << false;
    QTest::newRow("string") << int(QVariant::String) << false;
}

// The minimum comes from the type passed to the constructor; no setter is called.
void TestProperty::unsignedTypesGetMinimumZero()
{
    QFETCH(int, type);
    QFETCH(bool, hasMinimum);
    const Property property(QStringLiteral("n"), QStringLiteral("k"), QVariant::Type(type), QVariant(), QVariant());
    const QVariantMap map = mapOf(property);
    QCOMPARE(map.contains(QStringLiteral("minimum")), hasMinimum);
    // An absent key would also read as 0 through toInt, so the contains check above is what tells
    // a real minimum of 0 from none.
    if (hasMinimum)
        QCOMPARE(map.value(QStringLiteral("minimum")).toInt(), 0);
    QCOMPARE(property.minimum().isPresent(), hasMinimum);
}

void TestProperty::optionalFlagsUnsetDiffersFromFalse()
{
    Property property;
    QVERIFY(!mapOf(property).contains(QStringLiteral("readonly")));
    // Three states are told apart: unset writes no key, while false writes the key with the value
    // false.
    property.setReadonly(false);
    QCOMPARE(mapOf(property).value(QStringLiteral("readonly")), QVariant(false));
    QVERIFY(property.readonly().isPresent());

    // Reading never unsets a flag that was set.
    property.fromJSON(QVariantMap {{QStringLiteral("key"), QStringLiteral("k")}});
    QVERIFY(property.readonly().isPresent());
}

// Options come back ordered by value with their labels moved along: b, 1 goes in and 1, b comes
// out, so Bee, One becomes One, Bee.
void TestProperty::labelledOptions()
{
    Property property;
    property.setOptions(
        QList<QVariant> {QStringLiteral("b"), 1}, QStringList {QStringLiteral("Bee"), QStringLiteral("One")});
    QCOMPARE(property.optionStrings(), (QStringList {QStringLiteral("1"), QStringLiteral("b")}));
    QCOMPARE(property.optionUserStrings(), (QStringList {QStringLiteral("One"), QStringLiteral("Bee")}));
    QCOMPARE(property.optionUserString(1), QStringLiteral("One"));
    // With labels set, an unknown value gives an empty string; plainListOptions shows the other
    // case.
    QCOMPARE(property.optionUserString(QStringLiteral("c")), QString());

    // A later duplicate value replaces the earlier label.
    property.setOptions(QStringList {QStringLiteral("a"), QStringLiteral("a")},
        QStringList {QStringLiteral("First"), QStringLiteral("Second")});
    QCOMPARE(property.optionUserStrings(), QStringList {QStringLiteral("Second")});
}

void TestProperty::mismatchedOptionsKeepEarlierOnesAndWarn()
{
    Property property(QStringLiteral("Mode"), QStringLiteral("mode"), QVariant::String, QVariant(), QVariant());
    property.setOptions(QStringList {QStringLiteral("x")}, QStringList {QStringLiteral("Ex")});
    // Capturing starts after the valid call, so the four messages belong to the mismatched one.
    MessageCapture capture;
    property.setOptions(QStringList {QStringLiteral("a"), QStringLiteral("b")}, QStringList {QStringLiteral("Ay")});
    QCOMPARE(property.optionStrings(), QStringList {QStringLiteral("x")});
    const QStringList warnings = capture.warnings();
    QCOMPARE(warnings.size(), 4);
    QCOMPARE(warnings.at(0), QStringLiteral("Property::setOptions: mismatch between values and labels"));
    QCOMPARE(warnings.at(1), QStringLiteral(" property: \"Mode\" key: \"mode\""));
    // For the last two messages just the count and its prefix are pinned; the text after the colon
    // may vary.
    QVERIFY2(warnings.at(2).startsWith(QStringLiteral(" values: 2 :")), qPrintable(warnings.at(2)));
    QVERIFY2(warnings.at(3).startsWith(QStringLiteral(" labels: 1 :")), qPrintable(warnings.at(3)));
}

void TestProperty::plainListOptions()
{
    Property property;
    property.setOptions(QList<QVariant> {3, QStringLiteral("x")});
    QCOMPARE(property.optionStrings(), (QStringList {QStringLiteral("3"), QStringLiteral("x")}));
    QCOMPARE(property.optionUserStrings(), property.optionStrings());
    // Without labels a value serves as its own label, even one that is not in the list.
    QCOMPARE(property.optionUserString(42), QStringLiteral("42"));
    QCOMPARE(Property().optionStrings(), QStringList());
}

void TestProperty::readingBack()
{
    const Property original = fullProperty();
    Property read;
    QVERIFY(read.fromJSON(original.toJSON(0)));
    QCOMPARE(read.valueType(), QVariant::DateTime);
    QCOMPARE(read.defaultValue().toDateTime(), original.defaultValue().toDateTime());
    // The strictest check of the round trip: the copy must write the same file as the original in
    // fullForm.
    QCOMPARE_GOLDEN(read.toJSON(0), "records/base/golden/property-full.json");
    QCOMPARE(read.minimum(), Maybe<int>(-5));
    QCOMPARE(read.writeOnce(), Maybe<bool>(false));

    // A type name that is not recognised ends as Invalid rather than keeping some earlier type.
    Property unknownType;
    unknownType.fromJSON(QVariantMap {{QStringLiteral("type"), QStringLiteral("NoSuchType")}});
    QCOMPARE(unknownType.valueType(), QVariant::Invalid);
}

// Reading into a filled property shows two groups: fields that a missing key empties, and fields
// that keep their old value.
void TestProperty::readingKeepsMissingFields()
{
    Property property = fullProperty();
    property.fromJSON(QVariantMap {{QStringLiteral("key"), QStringLiteral("other")}});
    // Always read: key, name, description, group, group label, password.
    QCOMPARE(property.key(), QStringLiteral("other"));
    QCOMPARE(property.name(), QString());
    QCOMPARE(property.description(), QString());
    QCOMPARE(property.group(), QString());
    // Read only when present.
    QCOMPARE(property.valueType(), QVariant::DateTime);
    QCOMPARE(property.units(), QStringLiteral("s"));
    QCOMPARE(property.position(), short(3));
    QVERIFY(property.required());
    QVERIFY(!property.visible());
    QCOMPARE(property.maximum(), Maybe<int>(500));
    QVERIFY(!property.options().isNull());
}

void TestProperty::positionKeptIn16Bits()
{
    Property property;
    QVERIFY(!mapOf(property).contains(QStringLiteral("position")));
    property.fromJSON(QVariantMap {{QStringLiteral("position"), 70000}});
    // 70000 does not fit in 16 bits, so the top is cut off: 70000 - 65536 = 4464.
    QCOMPARE(property.position(), short(4464));
}

void TestProperty::passwordsMaskedOnRequest()
{
    Property property(
        QStringLiteral("Password"), QStringLiteral("pw"), QVariant::String, QStringLiteral("s3cret"), QVariant());
    QCOMPARE(mapOf(property, SystemData::MaskPasswords).value(QStringLiteral("default_value")),
        QVariant(QStringLiteral("s3cret")));
    // Masking needs both the password mark on the property and the MaskPasswords bit in the flags.
    // The checks before and after this line each lack one of the two and get the real text.
    property.setPassword(true);
    QCOMPARE(mapOf(property).value(QStringLiteral("default_value")), QVariant(QStringLiteral("s3cret")));
    QCOMPARE(mapOf(property, SystemData::MaskPasswords).value(QStringLiteral("default_value")),
        QVariant(QStringLiteral("******")));
}

// Runs with a QCoreApplication, so no display is needed. The .moc include below is required
// because a Q_OBJECT class is declared in this source file.
QTEST_GUILESS_MAIN(TestProperty)
#include "tst_property.moc"
