/*
 * Checks how a group of custom field values and its entries are read, written, compared and
 * searched. Most tests begin with the clean two-entry group from weather(), change one thing, then
 * look at the JSON or the dirty marks. One golden file serves both directions: the writer must
 * produce it, and the reader must rebuild an equal group from it. The marks matter because the
 * dirty-only form is built from them, in the group and in its entries.
 */
#include "records/metadata/CustomMetaDataFieldValuesData.h"

#include "GoldenJson.h"

#include <QtTest>

using Qorm::CustomMetaDataFieldValuesData;
using Qorm::CustomMetaDataFieldValuesDataValue;

using ValueList = QList<CustomMetaDataFieldValuesDataValue>;

namespace {

// Clearing the marks comes last, since the setters above would otherwise leave some behind. A mark
// seen later then comes from the test's own step. The second entry has no thumbnail ID, so both
// kinds of entry are covered.
CustomMetaDataFieldValuesData weather()
{
    CustomMetaDataFieldValuesData group;
    group.setID(12);
    group.setName(QStringLiteral("Weather"));
    group.setValues({CustomMetaDataFieldValuesDataValue(1, QStringLiteral("Sunny"), QStringLiteral("ab12cd34.png")),
        CustomMetaDataFieldValuesDataValue(2, QStringLiteral("Rain"), QImage())});
    group.clearDirty();
    return group;
}

} // namespace

class TestCustomValues : public QObject
{
    Q_OBJECT

private slots:
    void fullForm();
    void readsWhatItWrites();
    void emptyObjectGivesIdZero();
    void entryKeys();
    void dirtyOnly();
    void names();
    void setValuesMarksOnChange();
    void haveDifferentValues();
    void lookups();
    void updateValueThumbnail();
    void singleObjectInPlaceOfTheArray();
};

void TestCustomValues::fullForm()
{
    QCOMPARE_GOLDEN(weather().toJSON(0), "records/metadata/golden/allowed-values-full.json");
}

void TestCustomValues::readsWhatItWrites()
{
    CustomMetaDataFieldValuesData read;
    QVERIFY(read.fromJSON(GoldenJson::load("records/metadata/golden/allowed-values-full.json").toVariant()));
    // Equality ignores dirty marks: the group just read is marked and weather() is clean, yet they
    // must match.
    QCOMPARE(read, weather());
    QCOMPARE(read.values().at(0).thumbnailID(), QStringLiteral("ab12cd34.png"));
    // Reading marks the name and the values; the group's ID has no mark in this set.
    QCOMPARE(read.dirty(), (QSet<int> {CustomMetaDataFieldValuesData::Name, CustomMetaDataFieldValuesData::Values}));
}

void TestCustomValues::emptyObjectGivesIdZero()
{
    CustomMetaDataFieldValuesDataValue entry;
    QVERIFY(!entry.isValid());
    // An empty object is not the same as no object: the missing ID is read as 0, which counts as
    // valid, while a default entry is invalid.
    entry.fromJSON(QVariantMap {});
    QCOMPARE(entry.id(), 0);
    QVERIFY(entry.isValid());
    CustomMetaDataFieldValuesData group = weather();
    group.fromJSON(QVariantMap {});
    QCOMPARE(group.id(), 0);
    QVERIFY(group.isValid());
    QVERIFY(group.isEmpty());
    QVERIFY(group.name().isNull());
    // clear() goes further than reading an empty object and makes the group invalid again.
    group.clear();
    QVERIFY(!group.isValid());
}

void TestCustomValues::entryKeys()
{
    CustomMetaDataFieldValuesDataValue entry;
    QCOMPARE(entry.toJSON(0).toMap(), QVariantMap());
    // A mark forces the key out even in the full form, so an unset text appears as an empty string
    // instead of being left out.
    entry.markDirty(CustomMetaDataFieldValuesDataValue::Value);
    QCOMPARE(entry.toJSON(0).toMap(), (QVariantMap {{"value", QString()}}));
    CustomMetaDataFieldValuesDataValue thumb(3, QStringLiteral("x"), QImage());
    thumb.markDirty(CustomMetaDataFieldValuesDataValue::ThumbnailID);
    QCOMPARE(thumb.toJSON(0).toMap(), (QVariantMap {{"value_id", 3}, {"value", "x"}, {"thumbnail", QString()}}));
    // The picture takes no part in equality.
    CustomMetaDataFieldValuesDataValue pictured(3, QStringLiteral("x"), QImage(2, 2, QImage::Format_RGB32));
    QVERIFY(pictured == CustomMetaDataFieldValuesDataValue(3, QStringLiteral("x"), QImage()));
    QVERIFY(pictured != CustomMetaDataFieldValuesDataValue(4, QStringLiteral("x"), QImage()));
}

void TestCustomValues::dirtyOnly()
{
    CustomMetaDataFieldValuesData group = weather();
    // The ID is written without any mark, so an update still tells which group it belongs to.
    QCOMPARE(group.toJSON(CustomMetaDataFieldValuesData::DirtyOnly).toMap(), (QVariantMap {{"values_id", 12}}));
    group.setName(QStringLiteral("Sky"));
    QCOMPARE(group.toJSON(CustomMetaDataFieldValuesData::DirtyOnly).toMap(),
        (QVariantMap {{"values_id", 12}, {"name", "Sky"}}));
    // The list is a copy, so the group learns of the edit through setValues(). The edited entry
    // carries its own mark along.
    ValueList values = group.values();
    values[1].setValue(QStringLiteral("Snow"));
    group.setValues(values);
    // The flags reach the entries: only the changed text of the changed entry.
    const QVariantList written
        = group.toJSON(CustomMetaDataFieldValuesData::DirtyOnly).toMap().value("values").toList();
    QCOMPARE(written, (QVariantList {QVariantMap {{"value_id", 1}}, QVariantMap {{"value_id", 2}, {"value", "Snow"}}}));
}

void TestCustomValues::names()
{
    CustomMetaDataFieldValuesData group = weather();
    // A null name is ignored by the setter, whereas an empty name read from JSON replaces the old
    // one and is marked.
    group.setName(QString());
    QCOMPARE(group.name(), QStringLiteral("Weather"));
    QVERIFY(!group.isDirty());
    group.setName(QStringLiteral("Weather"));
    QVERIFY(!group.isDirty());
    group.fromJSON(QVariantMap {{"name", ""}});
    QCOMPARE(group.name(), QString(""));
    QVERIFY(group.isDirty(CustomMetaDataFieldValuesData::Name));
}

void TestCustomValues::setValuesMarksOnChange()
{
    CustomMetaDataFieldValuesData group = weather();
    group.setValues(weather().values());
    QVERIFY(!group.isDirty());
    ValueList values = group.values();
    // IDs count as a change here: 99 in place of 1 is enough to mark the list.
    values[0].setID(99);
    group.setValues(values);
    QVERIFY(group.isDirty(CustomMetaDataFieldValuesData::Values));
}

void TestCustomValues::haveDifferentValues()
{
    const ValueList a = weather().values();
    ValueList b = a;
    // This comparison skips IDs and pictures, unlike setValues(). Thumbnail IDs and the list
    // length do count.
    b[0].setID(77);
    b[1].setImage(QImage(1, 1, QImage::Format_RGB32));
    QVERIFY(!Qorm::haveDifferentValues(a, b));
    b[1].setThumbnailID(QStringLiteral("t.png"));
    QVERIFY(Qorm::haveDifferentValues(a, b));
    QVERIFY(Qorm::haveDifferentValues(a, a.mid(1)));
    QVERIFY(!Qorm::haveDifferentValues({}, {}));
}

void TestCustomValues::lookups()
{
    CustomMetaDataFieldValuesData group = weather();
    // Two entries now hold "Rain", with IDs 2 and 5; the lookup returns the first. Letter case
    // matters, and -1 stands for not found.
    group.setValues(group.values() << CustomMetaDataFieldValuesDataValue(5, QStringLiteral("Rain"), QImage()));
    QCOMPARE(group.valueId(QStringLiteral("Rain")), 2);
    QCOMPARE(group.valueId(QStringLiteral("rain")), -1);
    QVERIFY(group.containsValue(QStringLiteral("Sunny")));
    QVERIFY(!group.containsValue(QStringLiteral("Fog")));
    // An entry without an id still holds its text.
    group.setValues({CustomMetaDataFieldValuesDataValue(-1, QStringLiteral("Fog"), QImage())});
    // An ID of -1 looks like a failed lookup, so containsValue() cannot simply test the result of
    // valueId().
    QVERIFY(group.containsValue(QStringLiteral("Fog")));
}

void TestCustomValues::updateValueThumbnail()
{
    CustomMetaDataFieldValuesData group = weather();
    QVERIFY(!group.updateValueThumbnail(42, QStringLiteral("x.png"), QImage()));
    QCOMPARE(group, weather());
    const QImage picture(4, 4, QImage::Format_ARGB32);
    QVERIFY(group.updateValueThumbnail(2, QStringLiteral("ef56.png"), picture));
    const CustomMetaDataFieldValuesDataValue entry = group.values().at(1);
    QCOMPARE(entry.thumbnailID(), QStringLiteral("ef56.png"));
    QCOMPARE(entry.image().size(), QSize(4, 4));
    // A new thumbnail leaves entry and group unmarked, so it does not count as an edit to send.
    QVERIFY(!entry.isDirty());
    QVERIFY(!group.isDirty());
}

void TestCustomValues::singleObjectInPlaceOfTheArray()
{
    CustomMetaDataFieldValuesData group;
    group.fromJSON(QVariantMap {{"values", QVariantMap {{"value_id", 4}, {"value", "Only"}}}});
    QCOMPARE(group.values().size(), 1);
    QCOMPARE(group.values().at(0).value(), QStringLiteral("Only"));
    // Text is neither a list nor a map, so it yields no entries, and the one read before is
    // dropped.
    group.fromJSON(QVariantMap {{"values", "text"}});
    QVERIFY(group.isEmpty());
}

QTEST_GUILESS_MAIN(TestCustomValues)
#include "tst_customvalues.moc"
