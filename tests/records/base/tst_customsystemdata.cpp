/*
 * Exercises custom fields: named values of many types that a record writes as a "custom" map, with
 * a "customtypes" map beside it giving the type name of each value. A minimal record passes its
 * toJSON and fromJSON straight to the shared custom field code, so whatever appears in the JSON
 * comes from there. The tests follow values out to JSON and back, both as variants and through
 * real text, then look at the stored values, the marks and the warnings. Further tests call the
 * conversion helpers directly, which change the variant they are given in place. Message captures
 * have to exist before the call they watch.
 */
#include "records/base/CustomSystemData.h"

#include "GoldenJson.h"
#include "MessageCapture.h"
#include "util/cron/Config.h"
#include "util/json/JSON.h"

#include <QColor>
#include <QJsonValue>
#include <QRect>
#include <QTest>
#include <QUrl>

using Qorm::CustomSystemData;
using Qorm::SystemData;

namespace {

// A record with nothing but custom fields.
class CustomRecord : public CustomSystemData
{
public:
    QVariant toJSON(int flags) const override
    {
        // The map handed over is empty, so a key in the result can come from nothing but the
        // custom fields.
        QVariantMap map;
        return customToJSON(map, flags);
    }
    bool fromJSON(const QVariant &value) override { return customFromJSON(value.toMap()); }
};

// The record's JSON as the service would get it, read back as the JSON reader makes it.
QVariant throughText(const QVariant &json)
{
    // Going through text strips the variants of their C++ types: a date arrives as a string and an
    // int as a plain JSON number. The type names must then do all the work of restoring them.
    return JSON::JSONToVariant(JSON::VariantToJSON(json));
}

// Both maps are keyed by field name; a value finds its type under the same key in the second map.
QVariantMap customJson(const QVariantMap &values, const QVariantMap &types)
{
    return QVariantMap {{QStringLiteral("custom"), values}, {QStringLiteral("customtypes"), types}};
}

// One field of every kind with a JSON form of its own, and plain ones.
CustomRecord everyKind()
{
    CustomRecord record;
    record.setCustomData(QStringLiteral("date"), QDate(2021, 3, 4));
    // The 89 milliseconds are there to be dropped: the JSON form holds whole seconds, so roundTrip
    // expects QTime(5, 6, 7).
    record.setCustomData(QStringLiteral("time"), QTime(5, 6, 7, 89));
    // An offset of 3600 seconds puts this moment at 04:06:07 UTC, which is what roundTrip expects
    // back.
    record.setCustomData(
        QStringLiteral("datetime"), QDateTime(QDate(2021, 3, 4), QTime(5, 6, 7, 89), Qt::OffsetFromUTC, 3600));
    record.setCustomData(QStringLiteral("url"), QUrl(QStringLiteral("https://example.org/a b")));
    record.setCustomData(QStringLiteral("rect"), QRect(10, 20, 640, 480));
    record.setCustomData(QStringLiteral("colour"), QColor(255, 0, 128));
    record.setCustomData(QStringLiteral("schedule"), QVariant::fromValue(Cron::Config(QStringLiteral("0 5 * * 1"))));
    record.setCustomData(QStringLiteral("names"), QStringList {QStringLiteral("ana"), QStringLiteral("ben")});
    record.setCustomData(QStringLiteral("list"), QVariantList {QStringLiteral("x"), QStringLiteral("y")});
    record.setCustomData(QStringLiteral("text"), QStringLiteral("take 2"));
    record.setCustomData(QStringLiteral("count"), 5);
    record.setCustomData(QStringLiteral("ratio"), 0.5);
    record.setCustomData(QStringLiteral("flag"), true);
    record.setCustomData(QStringLiteral("map"), QVariantMap {{QStringLiteral("k"), QStringLiteral("v")}});
    // An invalid date still has a type and survives the round trip as an invalid date. The invalid
    // variant on the next line has no type at all and is left out of the JSON.
    record.setCustomData(QStringLiteral("invalid date"), QDate());
    record.setCustomData(QStringLiteral("untyped"), QVariant());
    return record;
}

} // namespace

class TestCustomSystemData : public QObject
{
    Q_OBJECT

private slots:
    void noFieldsWriteNoKeys();
    void fullAndDirtyForms();
    void withoutTypes();
    void roundTrip();
    void roundTripThroughText();
    void nullEquivalentTexts_data();
    void nullEquivalentTexts();
    void conversionFailures_data();
    void conversionFailures();
    void valuesWithoutTypes();
    void unknownTypeName();
    void scalarTypesKeepTheirValues_data();
    void scalarTypesKeepTheirValues();
    void settingMarks();
    void flattening();
    void absentFieldsKeepTheirValues();
    void toJSONFriendly_data();
    void toJSONFriendly();
    void fromJSONFriendly_data();
    void fromJSONFriendly();
    void convertToType();
};

void TestCustomSystemData::noFieldsWriteNoKeys()
{
    CustomRecord record;
    QCOMPARE(record.toJSON(0).toMap(), QVariantMap());
    // The field is stored but has no type, so it is not written. As nothing else is left, the
    // "custom" key is missing altogether instead of holding an empty map.
    record.setCustomData(QStringLiteral("nothing"), QVariant());
    QCOMPARE(record.toJSON(0).toMap(), QVariantMap());
    // Marked fields that are not there are not written either.
    record.markDirty(QStringLiteral("gone"));
    QCOMPARE(record.toJSON(1).toMap(), QVariantMap());
}

void TestCustomSystemData::fullAndDirtyForms()
{
    CustomRecord record = everyKind();
    QCOMPARE_GOLDEN(record.toJSON(0), "records/base/golden/custom-full.json");
    // Clearing the marks first leaves just the two fields set below in the dirty form. The count
    // is set to the 5 it already holds and is marked all the same.
    record.clearDirty();
    record.setCustomData(QStringLiteral("rect"), QRect(1, 2, 3, 4));
    record.setCustomData(QStringLiteral("count"), 5);
    QCOMPARE_GOLDEN(record.toJSON(1), "records/base/golden/custom-dirty.json");
    // Other bits change nothing but the types.
    QCOMPARE_GOLDEN(record.toJSON(1 | 0x8 | 0x2), "records/base/golden/custom-dirty.json");
}

void TestCustomSystemData::withoutTypes()
{
    CustomRecord record;
    record.setCustomData(QStringLiteral("count"), 5);
    // The bit 0x20 drops the "customtypes" map and leaves the values alone: 5 is still written as
    // a number. A reader of this form gets no type information, the case valuesWithoutTypes
    // covers.
    const QVariantMap map = record.toJSON(0x20).toMap();
    QCOMPARE(map.keys(), QStringList {QStringLiteral("custom")});
    QCOMPARE(map.value(QStringLiteral("custom")).toMap().value(QStringLiteral("count")), QVariant(5));
}

void TestCustomSystemData::roundTrip()
{
    const CustomRecord written = everyKind();
    CustomRecord read;
    MessageCapture capture;
    // The variants go straight from one record to the other, with no text between them;
    // roundTripThroughText covers the longer way.
    QVERIFY(read.fromJSON(written.toJSON(0)));
    QVERIFY2(capture.warnings().isEmpty(), qPrintable(capture.warnings().join(QLatin1Char('\n'))));
    const QVariantMap values = read.customData();
    QCOMPARE(values.value(QStringLiteral("date")), QVariant(QDate(2021, 3, 4)));
    QCOMPARE(values.value(QStringLiteral("time")), QVariant(QTime(5, 6, 7)));
    // Equality of QDateTime compares the moment and not the zone: 05:06:07 at one hour east of UTC
    // is 04:06:07 UTC.
    QCOMPARE(
        values.value(QStringLiteral("datetime")).toDateTime(), QDateTime(QDate(2021, 3, 4), QTime(4, 6, 7), Qt::UTC));
    QCOMPARE(values.value(QStringLiteral("url")), QVariant(QUrl(QStringLiteral("https://example.org/a b"))));
    // Rectangles and schedules read through their text forms; a map stays a map.
    QCOMPARE(values.value(QStringLiteral("rect")), QVariant(QRect(10, 20, 640, 480)));
    QCOMPARE(values.value(QStringLiteral("schedule")).value<Cron::Config>().toString(), QStringLiteral("0 5 * * 1"));
    // The text alone would not tell a schedule from a string, so the type id is checked as well.
    QCOMPARE(values.value(QStringLiteral("schedule")).userType(), qMetaTypeId<Cron::Config>());
    QCOMPARE(values.value(QStringLiteral("map")), QVariant(QVariantMap {{QStringLiteral("k"), QStringLiteral("v")}}));
    QCOMPARE(values.value(QStringLiteral("colour")), QVariant(QColor(255, 0, 128)));
    QCOMPARE(
        values.value(QStringLiteral("names")), QVariant(QStringList {QStringLiteral("ana"), QStringLiteral("ben")}));
    QCOMPARE(values.value(QStringLiteral("list")), QVariant(QStringList {QStringLiteral("x"), QStringLiteral("y")}));
    QCOMPARE(values.value(QStringLiteral("text")), QVariant(QStringLiteral("take 2")));
    QCOMPARE(values.value(QStringLiteral("count")), QVariant(5));
    QCOMPARE(values.value(QStringLiteral("ratio")), QVariant(0.5));
    QCOMPARE(values.value(QStringLiteral("flag")), QVariant(true));
    QCOMPARE(values.value(QStringLiteral("invalid date")), QVariant(QDate()));
    // The field was never written, so the reading record does not know its name, unlike "invalid
    // date", which is present with an invalid value.
    QVERIFY(!values.contains(QStringLiteral("untyped")));
    // Every field read is marked.
    QCOMPARE(read.dirtyCustomFields().size(), values.size());
}

void TestCustomSystemData::roundTripThroughText()
{
    const CustomRecord written = everyKind();
    CustomRecord read;
    // The golden file is the one that fullAndDirtyForms uses for the original record. A field that
    // lost its type or changed its value on the way through text would be written differently
    // here.
    QVERIFY(read.fromJSON(throughText(written.toJSON(0))));
    // Written again, the record gives the same JSON.
    QCOMPARE_GOLDEN(read.toJSON(0), "records/base/golden/custom-full.json");
}

void TestCustomSystemData::nullEquivalentTexts_data()
{
    QTest::addColumn<QString>("type");
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<QVariant>("expected");
    // Each type is paired with its own null value, since the field must keep its declared type
    // even when the text stands for nothing.
    const QList<QPair<QString, QVariant>> types {{QStringLiteral("QDate"), QVariant(QDate())},
        {QStringLiteral("QTime"), QVariant(QTime())}, {QStringLiteral("QDateTime"), QVariant(QDateTime())},
        {QStringLiteral("QUrl"), QVariant(QUrl())}};
    // Four types with four texts and one JSON null each make 20 rows.
    for (const auto &type : types) {
        for (const QString &text :
            {QStringLiteral("NULL"), QStringLiteral("NaN"), QStringLiteral("is undefined"), QStringLiteral("")}) {
            QTest::addRow("%s %s", qPrintable(type.first), qPrintable(text))
                << type.first << QVariant(text) << type.second;
        }
        // A variant holding nullptr is the form in which Qt hands over a JSON null.
        QTest::addRow("%s JSON null", qPrintable(type.first))
            << type.first << QVariant::fromValue(nullptr) << type.second;
    }
}

void TestCustomSystemData::nullEquivalentTexts()
{
    QFETCH(QString, type);
    QFETCH(QVariant, value);
    QFETCH(QVariant, expected);
    CustomRecord record;
    MessageCapture capture;
    QVERIFY(record.fromJSON(customJson({{QStringLiteral("f"), value}}, {{QStringLiteral("f"), type}})));
    QCOMPARE(record.customData(QStringLiteral("f")), expected);
    // These texts count as a proper way to say "no value": the read succeeds without any message.
    // Other unreadable text, such as "March" for a date, gives the same invalid date but also a
    // warning and a failed read, as conversionFailures shows.
    QVERIFY(capture.all().isEmpty());
}

void TestCustomSystemData::conversionFailures_data()
{
    QTest::addColumn<QString>("type");
    QTest::addColumn<QVariant>("value");
    // What the record holds after the failure depends on the type. Where a conversion exists but
    // the text does not fit, it is the empty value of the target type, such as 0 for "abc"; where
    // none exists, it is the value as it came.
    QTest::addColumn<QVariant>("stored");
    QTest::addColumn<QString>("warning");
    QTest::newRow("int from text") << "int" << QVariant(QStringLiteral("abc")) << QVariant(0)
                                   << "customFromJSON failed to convert: ";
    // Dates and times have a warning of their own that quotes the text, unlike the general one for
    // the other types.
    QTest::newRow("date") << "QDate" << QVariant(QStringLiteral("March")) << QVariant(QDate())
                          << "customFromJSON can't convert: \"March\" to a date";
    QTest::newRow("time") << "QTime" << QVariant(QStringLiteral("noon")) << QVariant(QTime())
                          << "customFromJSON can't convert: \"noon\" to a time";
    QTest::newRow("datetime") << "QDateTime" << QVariant(QStringLiteral("soon")) << QVariant(QDateTime())
                              << "customFromJSON can't convert: \"soon\" to a datetime";
    // No conversion exists: the value stays as read.
    QTest::newRow("map from text") << "QVariantMap" << QVariant(QStringLiteral("text"))
                                   << QVariant(QStringLiteral("text")) << "customFromJSON failed to convert: ";
    QTest::newRow("rect from number") << "QRect" << QVariant(7) << QVariant(7) << "customFromJSON failed to convert: ";
}

void TestCustomSystemData::conversionFailures()
{
    QFETCH(QString, type);
    QFETCH(QVariant, value);
    QFETCH(QVariant, stored);
    QFETCH(QString, warning);
    CustomRecord record;
    // This field is not in the JSON below, so it shows that a failed read does not wipe what the
    // record already held.
    record.setCustomData(QStringLiteral("other"), 1);
    MessageCapture capture;
    // A QVariantMap is ordered by key, so "g" comes after the failing "f". Finding 2 in it proves
    // that one bad field does not end the loop, even though the read as a whole returns false.
    QVERIFY(!record.fromJSON(customJson({{QStringLiteral("f"), value}, {QStringLiteral("g"), 2}},
        {{QStringLiteral("f"), type}, {QStringLiteral("g"), QStringLiteral("int")}})));
    QCOMPARE(capture.warnings().size(), 1);
    QVERIFY2(capture.warnings().first().startsWith(warning), qPrintable(capture.warnings().first()));
    // Stored and marked all the same; the fields around it are read too.
    QCOMPARE(record.customData(QStringLiteral("f")), stored);
    QVERIFY(record.dirtyCustomFields().contains(QStringLiteral("f")));
    QCOMPARE(record.customData(QStringLiteral("g")), QVariant(2));
    QCOMPARE(record.customData(QStringLiteral("other")), QVariant(1));
}

void TestCustomSystemData::valuesWithoutTypes()
{
    CustomRecord record;
    MessageCapture capture;
    // With no "customtypes" key there is nothing to convert to. The values are stored with the
    // types they arrived in, and the read still succeeds, with one warning for each field.
    QVERIFY(record.fromJSON(QVariantMap {{QStringLiteral("custom"),
        QVariantMap {{QStringLiteral("a"), 1}, {QStringLiteral("b"), QStringLiteral("x")}}}}));
    QCOMPARE(capture.count(QtWarningMsg, QStringLiteral("customFromJSON can't convert: ")), 2);
    // The shorter text also matches the "failed to convert" warnings. The same count of 2
    // therefore means that no conversion was tried and failed.
    QCOMPARE(capture.count(QtWarningMsg, QStringLiteral("customFromJSON")), 2);
    for (const QString &warning : capture.warnings())
        QVERIFY(warning.endsWith(QStringLiteral(" - no type information supplied")));
    QCOMPARE(record.customData(QStringLiteral("a")), QVariant(1));
    QCOMPARE(record.customData(QStringLiteral("b")), QVariant(QStringLiteral("x")));
    QCOMPARE(record.dirtyCustomFields(), (QSet<QString> {QStringLiteral("a"), QStringLiteral("b")}));
}

void TestCustomSystemData::unknownTypeName()
{
    CustomRecord record;
    MessageCapture capture;
    // A name that Qt does not know is treated like a missing type: one warning, the value kept as
    // it came, and a successful read. Just a known type that cannot take the value makes the read
    // fail.
    QVERIFY(record.fromJSON(customJson({{QStringLiteral("a"), 1}}, {{QStringLiteral("a"), QStringLiteral("NoSuch")}})));
    QCOMPARE(capture.count(QtWarningMsg, QStringLiteral("customFromJSON can't convert: ")), 1);
    QCOMPARE(record.customData(QStringLiteral("a")), QVariant(1));
}

void TestCustomSystemData::scalarTypesKeepTheirValues_data()
{
    QTest::addColumn<QString>("type");
    QTest::addColumn<QVariant>("value");
    // Numbers as another client writes them, under every scalar type name Qt knows.
    for (const char *type : {"char", "signed char", "uchar", "short", "ushort", "int", "uint", "long", "ulong",
             "qlonglong", "qulonglong", "float", "double", "bool", "QChar"}) {
        QTest::addRow("%s 3", type) << QString::fromLatin1(type) << QVariant(3);
        // 65 is also the character code of "A", so a character type could turn the number into a
        // letter on the way out. It is given as a double because JSON does not tell whole numbers
        // from fractions.
        QTest::addRow("%s 65", type) << QString::fromLatin1(type) << QVariant(65.0);
        QTest::addRow("%s text", type) << QString::fromLatin1(type) << QVariant(QStringLiteral("7"));
    }
}

// Whatever a typed value reads as, it is written so that it reads back as the same value.
void TestCustomSystemData::scalarTypesKeepTheirValues()
{
    QFETCH(QString, type);
    QFETCH(QVariant, value);
    // The call returns the handler that was installed before, and that is what the variable holds.
    // It has to be put back ahead of the comparisons, because a failing QCOMPARE leaves the
    // function at once and would otherwise keep later messages silent.
    QtMessageHandler quiet = qInstallMessageHandler([](QtMsgType, const QMessageLogContext &, const QString &) {});
    CustomRecord first;
    // The result is ignored on purpose of the check: the first read may change or refuse the
    // value, such as the text "7" becoming the number 7 for an int. What counts is that the stored
    // value is stable from here on.
    first.fromJSON(throughText(customJson({{QStringLiteral("f"), value}}, {{QStringLiteral("f"), type}})));
    CustomRecord second;
    second.fromJSON(throughText(first.toJSON(0)));
    CustomRecord third;
    third.fromJSON(throughText(second.toJSON(0)));
    qInstallMessageHandler(quiet);
    QCOMPARE(second.customData(QStringLiteral("f")), first.customData(QStringLiteral("f")));
    // The stored values are compared after one more trip, the written text after two, so a form
    // that drifts a little with every save would be caught as well.
    QCOMPARE(JSON::VariantToJSON(third.toJSON(0)), JSON::VariantToJSON(second.toJSON(0)));
}

void TestCustomSystemData::settingMarks()
{
    CustomRecord record;
    record.setCustomData(QStringLiteral("a"), 1);
    QVERIFY(record.dirtyCustomFields().contains(QStringLiteral("a")));
    record.clearDirty();
    // The value is the same as before, yet the mark comes back: setting a field by name does not
    // compare old and new.
    record.setCustomData(QStringLiteral("a"), 1);
    QVERIFY(record.dirtyCustomFields().contains(QStringLiteral("a")));

    // Setting the whole map replaces the values but leaves the marks alone. So "a" stays marked
    // although its value is gone, and the new "b" is not marked. A mark without a value does no
    // harm to the JSON, as noFieldsWriteNoKeys shows.
    record.setCustomData(QVariantMap {{QStringLiteral("b"), 2}});
    QCOMPARE(record.customData(), (QVariantMap {{QStringLiteral("b"), 2}}));
    QCOMPARE(record.dirtyCustomFields(), QSet<QString> {QStringLiteral("a")});
    QVERIFY(!record.customData(QStringLiteral("a")).isValid());
}

void TestCustomSystemData::flattening()
{
    CustomRecord record;
    record.setCustomData(QStringLiteral("same"), 1);
    record.setCustomData(QStringLiteral("different"), 2);
    record.setCustomData(QStringLiteral("absent"), 3);
    // A mark is dropped where the given map holds an equal value: 1 against 1 clears "same".
    // "different" has 2 against 20 and "absent" has no counterpart, so both stay marked. "other"
    // exists in the given map alone and gains no mark.
    record.flattenDirtyCustomFields(
        QVariantMap {{QStringLiteral("same"), 1}, {QStringLiteral("different"), 20}, {QStringLiteral("other"), 4}});
    QCOMPARE(record.dirtyCustomFields(), (QSet<QString> {QStringLiteral("different"), QStringLiteral("absent")}));
    QCOMPARE(record.customData(QStringLiteral("same")), QVariant(1));
}

void TestCustomSystemData::absentFieldsKeepTheirValues()
{
    CustomRecord record;
    record.setCustomData(QStringLiteral("kept"), 1);
    record.clearDirty();
    // A map without a "custom" key is a successful read that neither changes a value nor sets a
    // mark.
    QVERIFY(record.fromJSON(QVariantMap {{QStringLiteral("name"), QStringLiteral("no custom key")}}));
    QCOMPARE(record.customData(QStringLiteral("kept")), QVariant(1));
    QVERIFY(!record.isDirty());
    QVERIFY(
        record.fromJSON(customJson({{QStringLiteral("new"), 2}}, {{QStringLiteral("new"), QStringLiteral("int")}})));
    // Reading merges into the fields already there and marks just those it read, in contrast to
    // setting the whole map, which replaces them.
    QCOMPARE(record.customData(), (QVariantMap {{QStringLiteral("kept"), 1}, {QStringLiteral("new"), 2}}));
    QCOMPARE(record.dirtyCustomFields(), QSet<QString> {QStringLiteral("new")});
}

void TestCustomSystemData::toJSONFriendly_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<QVariant>("expected");
    // This variant holds a QJsonValue, so a null result can be told from the others by its type.
    const QVariant null = SystemData::nullValue();
    QTest::newRow("date") << int(QMetaType::QDate) << QVariant(QDate(2021, 3, 4))
                          << QVariant(QStringLiteral("2021-03-04"));
    QTest::newRow("invalid date") << int(QMetaType::QDate) << QVariant(QDate()) << null;
    QTest::newRow("time") << int(QMetaType::QTime) << QVariant(QTime(5, 6, 7, 89))
                          << QVariant(QStringLiteral("05:06:07"));
    QTest::newRow("invalid time") << int(QMetaType::QTime) << QVariant(QTime()) << null;
    QTest::newRow("datetime") << int(QMetaType::QDateTime)
                              << QVariant(QDateTime(QDate(2021, 3, 4), QTime(5, 6, 7, 89), Qt::UTC))
                              << QVariant(QStringLiteral("2021-03-04T05:06:07Z"));
    QTest::newRow("invalid datetime") << int(QMetaType::QDateTime) << QVariant(QDateTime()) << null;
    QTest::newRow("url") << int(QMetaType::QUrl) << QVariant(QUrl(QStringLiteral("http://host/x?y=1")))
                         << QVariant(QStringLiteral("http://host/x?y=1"));
    QTest::newRow("rect") << int(QMetaType::QRect) << QVariant(QRect(10, 20, 640, 480))
                          << QVariant(QStringLiteral("10, 20, 640, 480"));
    QTest::newRow("colour") << int(QMetaType::QColor) << QVariant(QColor(Qt::red))
                            << QVariant(QStringLiteral("#ff0000"));
    // A text is first taken as a colour name and then written in the hexadecimal form, so "blue"
    // and #0000ff end up the same.
    QTest::newRow("colour from text") << int(QMetaType::QColor) << QVariant(QStringLiteral("blue"))
                                      << QVariant(QStringLiteral("#0000ff"));
    QTest::newRow("no colour") << int(QMetaType::QColor) << QVariant(QStringLiteral("nothing")) << null;
    QTest::newRow("number is no colour") << int(QMetaType::QColor) << QVariant(7) << null;
    QTest::newRow("invalid colour") << int(QMetaType::QColor) << QVariant(QColor()) << null;
    // In Qt an invalid QColor also gives the name #000000. Validity must be looked at before the
    // name, or the row above would write black instead of null.
    QTest::newRow("black") << int(QMetaType::QColor) << QVariant(QColor(Qt::black))
                           << QVariant(QStringLiteral("#000000"));
    // The type id of a schedule is not among Qt's built-in ones, so it comes from a function and
    // not from a QMetaType constant.
    QTest::newRow("schedule") << int(SystemData::cronConfigType())
                              << QVariant::fromValue(Cron::Config(QStringLiteral("*/5 * * * *")))
                              << QVariant(QStringLiteral("*/5 * * * *"));
    QTest::newRow("other") << int(QMetaType::Int) << QVariant(5) << QVariant(5);
    // The given type decides, not the value's.
    QTest::newRow("text given as rect") << int(QMetaType::QRect) << QVariant(QStringLiteral("x"))
                                        << QVariant(QStringLiteral("0, 0, 0, 0"));
}

void TestCustomSystemData::toJSONFriendly()
{
    QFETCH(int, type);
    QFETCH(QVariant, value);
    QFETCH(QVariant, expected);
    // The value is replaced in place, and the call returns true even where the outcome is null.
    QVERIFY(SystemData::variantToJSONFriendly(QVariant::Type(type), value));
    QCOMPARE(value.userType(), expected.userType());
    // For a null the type check above is enough; the values themselves are compared in the other
    // rows.
    if (expected.userType() != QMetaType::QJsonValue)
        QCOMPARE(value, expected);
}

void TestCustomSystemData::fromJSONFriendly_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<QVariant>("expected");
    QTest::newRow("date") << int(QMetaType::QDate) << QVariant(QStringLiteral("2021-03-04"))
                          << QVariant(QDate(2021, 3, 4));
    // Text is what gets parsed here; a number given for a date is left as it is, and the call
    // still reports success.
    QTest::newRow("date from number") << int(QMetaType::QDate) << QVariant(20210304) << QVariant(20210304);
    // Unreadable text also returns true and leaves an invalid date, so a caller has to check the
    // validity itself to notice the failure.
    QTest::newRow("bad date") << int(QMetaType::QDate) << QVariant(QStringLiteral("x")) << QVariant(QDate());
    QTest::newRow("time") << int(QMetaType::QTime) << QVariant(QStringLiteral("05:06:07")) << QVariant(QTime(5, 6, 7));
    // +02:00 is 2 * 3600 = 7200 seconds east of UTC.
    QTest::newRow("datetime keeps its zone")
        << int(QMetaType::QDateTime) << QVariant(QStringLiteral("2021-03-04T05:06:07+02:00"))
        << QVariant(QDateTime(QDate(2021, 3, 4), QTime(5, 6, 7), Qt::OffsetFromUTC, 7200));
    QTest::newRow("url") << int(QMetaType::QUrl) << QVariant(QStringLiteral("http://host/a b"))
                         << QVariant(QUrl(QStringLiteral("http://host/a%20b")));
    QTest::newRow("rect") << int(QMetaType::QRect) << QVariant(QStringLiteral("1, 2, 3, 4"))
                          << QVariant(QRect(1, 2, 3, 4));
    QTest::newRow("rect without blanks") << int(QMetaType::QRect) << QVariant(QStringLiteral("1,2,3,4"))
                                         << QVariant(QRect(1, 2, 3, 4));
    // Four parts are needed; with three the result is an empty rectangle, not a partly filled one.
    QTest::newRow("rect of three") << int(QMetaType::QRect) << QVariant(QStringLiteral("1,2,3")) << QVariant(QRect());
    // With four parts present, one that is no number counts as 0 and the others keep their places.
    QTest::newRow("rect with a word") << int(QMetaType::QRect) << QVariant(QStringLiteral("1, x, 3, 4"))
                                      << QVariant(QRect(1, 0, 3, 4));
    QTest::newRow("colour") << int(QMetaType::QColor) << QVariant(QStringLiteral("#0f0"))
                            << QVariant(QColor(0, 255, 0));
    QTest::newRow("colour name") << int(QMetaType::QColor) << QVariant(QStringLiteral("red"))
                                 << QVariant(QColor(Qt::red));
    // A type without a JSON form of its own passes through untouched: the text "5" stays text.
    // Turning it into a number is the task of convertToType.
    QTest::newRow("other") << int(QMetaType::Int) << QVariant(QStringLiteral("5")) << QVariant(QStringLiteral("5"));
}

void TestCustomSystemData::fromJSONFriendly()
{
    QFETCH(int, type);
    QFETCH(QVariant, value);
    QFETCH(QVariant, expected);
    QVERIFY(SystemData::variantFromJSONFriendly(QVariant::Type(type), value));
    QCOMPARE(value, expected);

    // A schedule is read from whatever text the value gives.
    QVariant schedule(QStringLiteral("0 1 * * *"));
    SystemData::variantFromJSONFriendly(SystemData::cronConfigType(), schedule);
    QCOMPARE(schedule.value<Cron::Config>().toString(), QStringLiteral("0 1 * * *"));
}

void TestCustomSystemData::convertToType()
{
    MessageCapture capture;
    QVariant number(qlonglong(5));
    // Only the type changes, from a 64-bit to a plain int, and a conversion that works leaves no
    // message.
    QVERIFY(Qorm::convertToType(number, QVariant::Int));
    QCOMPARE(number, QVariant(5));
    QVERIFY(capture.all().isEmpty());

    QVariant text(QStringLiteral("abc"));
    // QVariant can convert text to int in principle, so the failed attempt overwrites the value
    // with 0.
    QVERIFY(!Qorm::convertToType(text, QVariant::Int));
    QCOMPARE(text, QVariant(0));

    QVariant noConversion(QStringLiteral("1, 2, 3, 4"));
    // QVariant has no conversion from text to a rectangle, so the value is left alone. The same
    // text does become a rectangle in variantFromJSONFriendly, which parses it.
    QVERIFY(!Qorm::convertToType(noConversion, QVariant::Rect));
    QCOMPARE(noConversion, QVariant(QStringLiteral("1, 2, 3, 4")));
    // The two warnings come from the two failed calls; the last one belongs to the rectangle and
    // names its type.
    QCOMPARE(capture.count(QtWarningMsg, QStringLiteral("customFromJSON failed to convert: ")), 2);
    QVERIFY(capture.warnings().last().contains(QStringLiteral(" to type: QRect")));
}

QTEST_GUILESS_MAIN(TestCustomSystemData)
#include "tst_customsystemdata.moc"
