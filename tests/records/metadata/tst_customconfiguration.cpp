/*
 * Checks a custom metadata template: reading and writing its JSON, the marks for changed fields,
 * its settings, and the placing of its fields in the user interface. Nearly all state sits in one
 * Config object, where reads and setters mark fields dirty and clearDirty() starts a new round;
 * many tests call it between steps so that the marks they check come from the last step. Settings
 * can be absent or present but empty, and several tests hold that line. Golden files supply both
 * input and expected output.
 */
#include "records/metadata/CustomMetaDataConfigurationData.h"

#include "GoldenJson.h"
#include "MessageCapture.h"

#include <QtTest>

using Qorm::CustomMetaDataConfigurationData;
using Qorm::CustomMetaDataFieldData;
using Qorm::CustomMetaDataUIGroupData;
using Config = CustomMetaDataConfigurationData;

namespace {

// Used as input by several tests and as the expected output of the round trip, so an edit to the
// file affects them all.
const QString fullFixture = QStringLiteral("records/metadata/golden/template-full.json");

QVariant fixture(const QString &path)
{
    return GoldenJson::load(path).toVariant();
}

// Takes the row before the column. The name is the id as text, and no UI group is set.
CustomMetaDataFieldData ungrouped(int id, int row, int column)
{
    CustomMetaDataFieldData field;
    field.setCustomFieldID(id);
    field.setName(QString::number(id));
    field.setUIGroupRow(row);
    field.setUIGroupColumn(column);
    return field;
}

// Gives "row,column" for each field in list order, so a field at row 1 and column 2 reads "1,2".
QStringList places(const Config &config)
{
    QStringList texts;
    for (const CustomMetaDataFieldData &field : config.fields())
        texts << QStringLiteral("%1,%2").arg(field.uiGroupRow()).arg(field.uiGroupColumn());
    return texts;
}

// The positions count from zero and must lie below size: bits(3, {0, 2}) stands for channels 1 and
// 3.
QBitArray bits(int size, const QList<int> &set)
{
    QBitArray array(size);
    for (const int bit : set)
        array.setBit(bit);
    return array;
}

} // namespace

class TestCustomConfiguration : public QObject
{
    Q_OBJECT

private slots:
    void newTemplate();
    void fullRoundTrip();
    void readsSettings();
    void dirtyOnly();
    void idWithoutKey();
    void memberLists();
    void availability();
    void fieldsAndKeys();
    void settingSetters();
    void mergeSettings();
    void mergeOverUntouchedBase();
    void settingsReadingEdges();
    void audioChannelsFromTheServerAreBounded_data();
    void audioChannelsFromTheServerAreBounded();
    void validateUIGroupsUngrouped_data();
    void validateUIGroupsUngrouped();
    void validateUIGroupsInGroup();
};

void TestCustomConfiguration::newTemplate()
{
    // A new template is not valid, yet it can be written; its settings form is an empty map
    // because none has been set.
    const Config config;
    QVERIFY(!config.isValid());
    QCOMPARE_GOLDEN(config.toJSON(0), "records/metadata/golden/template-new.json");
    QCOMPARE(config.settingsToJSON().toMap(), QVariantMap());
}

void TestCustomConfiguration::fullRoundTrip()
{
    Config config;
    QVERIFY(config.fromJSON(fixture(fullFixture)));
    QCOMPARE(config.id(), 7);
    QCOMPARE(config.members(), (QStringList {"Ann", "bob"}));
    QCOMPARE(config.fields().size(), 1);
    QCOMPARE(config.uiGrouping().size(), 1);
    config.setConfigurationID(7); // the fields learn their template
    QCOMPARE_GOLDEN(config.toJSON(0), fullFixture);
}

void TestCustomConfiguration::readsSettings()
{
    Config config;
    config.fromJSON(fixture(fullFixture));
    QVERIFY(config.codecs().isPresent());
    QCOMPARE(config.codecs().value(), QList<Ingest::Codec> {Ingest::Codec(4, Qorm::Wrapper(2), "DNxHD")});
    QCOMPARE(config.spaces().value().value(QUuid("{0e9a5c12-7f44-4b2a-8d10-5a6b7c8d9e0f}")), QStringLiteral("Main"));
    // The channels are numbered from one in JSON and from zero in the bit array, so bits 0 and 2
    // are channels 1 and 3.
    QCOMPARE(config.audioChannels().value(), bits(3, {0, 2}));
    QVERIFY(config.sortOrder().value() == Search::SortDescription(Search::CLIPNAME, Qt::DescendingOrder));
    QCOMPARE(config.displayAspectRatio().value().toString(), QStringLiteral("16:9"));
    QCOMPARE(config.clipNameFormat().value().text(), QStringLiteral("NEWS_001"));
    QCOMPARE(config.requiredFields(), (QList<Search::Field> {Search::SCENE, Search::TAKE}));
    // Reading marks what it reads, once under the common Settings flag and once for each single
    // setting. Code that wants to see just later edits has to call clearDirty() after reading.
    QVERIFY(config.isDirty(Config::Settings));
    for (const int field : {9, 10, 11, 12, 13, 14, 15})
        QVERIFY(config.isDirty(field));
}

void TestCustomConfiguration::dirtyOnly()
{
    Config config;
    // The groups are written even when nothing has changed.
    QCOMPARE(config.toJSON(Config::DirtyOnly).toMap(), (QVariantMap {{"groups", QVariantList {}}}));
    config.setConfigurationID(3);
    config.setName(QStringLiteral("A"));
    config.setFields(config.fields()); // marks even when unchanged
    const QVariantMap written = config.toJSON(Config::DirtyOnly).toMap();
    // Just the touched fields appear, next to the groups. Members, for instance, are left out.
    QCOMPARE(written.keys(), (QStringList {"configuration_id", "fields", "groups", "name"}));
    config.setAudioChannels(bits(2, {1}));
    // Bit 1 is written as the text "2".
    QCOMPARE(config.toJSON(Config::DirtyOnly).toMap().value("audio_channels").toString(), QStringLiteral("2"));
}

void TestCustomConfiguration::idWithoutKey()
{
    Config config;
    // A map without an id gives id 0, which is then written out as such.
    config.fromJSON(QVariantMap {{"name", ""}});
    QCOMPARE(config.id(), 0);
    QCOMPARE(config.toJSON(0).toMap().value("configuration_id"), QVariant(0));
    QCOMPARE(config.name(), QString(""));
    QVERIFY(config.isDirty(Config::Name));
    // Null and empty QStrings compare equal, so this is no change and the setter returns false.
    QVERIFY(!config.setName(QString()));
}

void TestCustomConfiguration::memberLists()
{
    Config config;
    config.setMembers({"b", "A", "a"});
    // Members are sorted without regard to case, and "A" and "a" remain two separate entries.
    QCOMPARE(config.members(), (QStringList {"A", "a", "b"}));
    QVERIFY(config.isDirty(Config::Members));
    config.clearDirty();
    // The same names in another order do not count as a change.
    config.setMembers({"a", "b", "A"});
    QVERIFY(!config.isDirty());
    // User groups keep duplicates.
    config.setUserGroups({"x", "x"});
    QCOMPARE(config.userGroups(), (QStringList {"x", "x"}));
    config.setInheritedMembers({"z"});
    // Inherited members have a mark of their own and do not touch the one for members. The members
    // were unchanged, so their mark is missing.
    QCOMPARE(config.dirty(), (QSet<int> {Config::UserGroups, Config::InheritedMembers}));
}

void TestCustomConfiguration::availability()
{
    Config config;
    // A new template is public and open to everyone, without any lists.
    QVERIFY(config.isAvailableToUser(QStringLiteral("anyone")));
    QVERIFY(config.isAvailableToUserGroup(QStringLiteral("any")));
    config.setPublic(false);
    config.setMembers({"Ann"});
    // Differs from the direct member in case, so one name can test two rules: "ann" is refused
    // because names are compared exactly and because inherited members do not give access here.
    config.setInheritedMembers({"ann"});
    QVERIFY(config.isAvailableToUser(QStringLiteral("Ann")));
    QVERIFY(!config.isAvailableToUser(QStringLiteral("ann")));
    QVERIFY(!config.isAvailableToUserGroup(QStringLiteral("any")));
}

void TestCustomConfiguration::fieldsAndKeys()
{
    // The names run against the ids, field 1 being "b" and field 2 "a", so that sorting by name
    // visibly changes the order.
    CustomMetaDataFieldData a = ungrouped(1, 0, 0);
    a.setName(QStringLiteral("b"));
    a.setDatabaseColumnName(QStringLiteral("cf_b"));
    a.setExtends(CustomMetaDataFieldData::Markers);
    CustomMetaDataFieldData b = ungrouped(2, 0, 0);
    b.setName(QStringLiteral("a"));
    b.setDatabaseColumnName(QStringLiteral("cf_a"));
    Config config;
    config.setConfigurationID(9);
    config.setFields({a, b});
    QCOMPARE(config.customFieldKeys(CustomMetaDataFieldData::Markers), QStringList {"cf_b"});
    // The second field was given no target, so logs are what a field extends by default.
    QCOMPARE(config.fieldsThatExtend(CustomMetaDataFieldData::Logs).size(), 1);
    // The key joins template id and field id: template 9 and field 1 give "9.1".
    QCOMPARE(config.fields().first().toJSON(0).toMap().value("custom_field_in_configuration_id").toString(),
        QStringLiteral("9.1"));
    config.clearDirty();
    config.sortFields();
    QCOMPARE(config.fields().first().name(), QStringLiteral("a"));
    // Sorting changes the order in memory but does not count as an edit, unlike setFields().
    QVERIFY(!config.isDirty());
}

void TestCustomConfiguration::settingSetters()
{
    Config config;
    // An empty codec list makes the setting absent, but the call still marks it, and the full
    // output writes an empty list.
    config.setCodecs({});
    QCOMPARE(config.dirty(), (QSet<int> {Config::Settings, Config::Codecs}));
    QVERIFY(config.codecs().isAbsent());
    QCOMPARE(config.toJSON(0).toMap().value("codecs"), QVariant(QVariantList {}));
    config.clearDirty();
    // Required fields behave differently: setting an empty list over an empty one marks nothing.
    config.setRequiredFields({});
    QVERIFY(!config.isDirty());
    config.setAudioChannels(QBitArray(4));
    QVERIFY(config.audioChannels().isPresent()); // present although no bit is set
    config.setSortOrder(Search::SortDescription());
    QVERIFY(config.sortOrder().isAbsent());
    config.setDisplayAspectRatio(Media::AspectRatio());
    QVERIFY(config.displayAspectRatio().isAbsent());
    config.setClipNameFormat(StringTokenList());
    QVERIFY(config.clipNameFormat().isAbsent());
    // Four setters leave five marks, one for each setting and one for Settings. They mark even
    // when the value was absent before and stays so.
    QCOMPARE(config.dirty(), (QSet<int> {4, 11, 12, 13, 14}));
}

void TestCustomConfiguration::mergeSettings()
{
    Config config;
    config.fromJSON(fixture(fullFixture));
    // Drops the marks left by reading, so that the merge is driven by the six setters below. The
    // codecs are not set again.
    config.clearDirty();
    config.setAudioChannels(QBitArray());
    config.setSortOrder(Search::SortDescription());
    config.setDisplayAspectRatio(Media::AspectRatio());
    config.setClipNameFormat(StringTokenList());
    config.setRequiredFields({});
    config.setSpaces({});
    const QVariantMap merged
        = config.mergeSettings(fixture("records/metadata/golden/template-merge-base.json")).toMap();
    QCOMPARE_GOLDEN(merged, "records/metadata/golden/template-merged.json");
    // The one setting left alone keeps the base's value.
    QCOMPARE(merged.value("other").toString(), QStringLiteral("kept"));
}

void TestCustomConfiguration::mergeOverUntouchedBase()
{
    const Config config;
    const QVariant base = fixture("records/metadata/golden/template-merge-base.json");
    // With nothing changed, the merge hands back the base as it came.
    QCOMPARE(config.mergeSettings(base), QVariant(base.toMap()));
    // A base that is not a map counts as an empty one.
    QCOMPARE(config.mergeSettings(QVariant(5)).toMap(), QVariantMap());
}

void TestCustomConfiguration::settingsReadingEdges()
{
    MessageCapture capture;
    Config config;
    config.fromJSON(
        QVariantMap {{"spaces", QVariantMap {{"not-a-uuid", "x"}, {"{0e9a5c12-7f44-4b2a-8d10-5a6b7c8d9e0f}", ""}}},
            {"audio_channels", "   "}, {"clip_name_format", QVariantList {}}, {"codecs", QVariantList {}},
            {"sort_order", QVariantMap {{"sort_order", "descending"}}}, {"display_aspect_ratio", ""},
            {"required_fields", QVariantList {"SCENE", "scene"}}});
    QVERIFY(config.spaces().isPresent());
    // Both entries are dropped, the first because its key is not a UUID and the second because its
    // name is empty. The setting itself still counts as present.
    QVERIFY(config.spaces().value().isEmpty());
    QVERIFY(config.audioChannels().isPresent());
    // Blank text means a present setting with no channels, which differs from the null value read
    // further down.
    QCOMPARE(config.audioChannels().value().size(), 0);
    QVERIFY(config.clipNameFormat().isPresent());
    // An empty list leaves the codecs absent, while the same input makes the clip name format
    // present.
    QVERIFY(config.codecs().isAbsent());
    // A direction without a field to sort by is not a sort order.
    QVERIFY(config.sortOrder().isAbsent());
    QVERIFY(config.displayAspectRatio().isAbsent());
    // Field names are matched by exact case. The unknown "scene" is not dropped but kept as
    // NO_FIELD, so the list is as long as the input.
    QCOMPARE(config.requiredFields(), (QList<Search::Field> {Search::SCENE, Search::NO_FIELD}));
    QCOMPARE(capture.warnings(), QStringList {"fieldFromString: unknown Field: \"scene\""});

    config.clearDirty();
    config.fromJSON(QVariantMap {{"audio_channels", QVariant()}});
    QVERIFY(config.audioChannels().isAbsent());
    // The second map does not mention spaces, so the value read before is gone: each read replaces
    // the settings as a whole.
    QVERIFY(config.spaces().isAbsent());
    config.clearDirty();
    config.settingsFromJSON(QVariantMap {{"name", "x"}});
    // A name is not a setting, so this read finds nothing to mark.
    QVERIFY(!config.isDirty());
    QVERIFY(config.requiredFields().isEmpty());
}

void TestCustomConfiguration::audioChannelsFromTheServerAreBounded_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QBitArray>("expected");
    QTest::addColumn<int>("warnings");
    // Number n sets bit n - 1 and the highest accepted number gives the size, so "1 3" and "3 1"
    // both give three bits with 0 and 2 set.
    QTest::newRow("ascending") << "1 3" << bits(3, {0, 2}) << 0;
    QTest::newRow("descending") << "3 1" << bits(3, {0, 2}) << 0;
    // 256 is the highest channel accepted and sets bit 255. The limit keeps a large number in the
    // input from forcing a huge allocation.
    QTest::newRow("last channel") << "256" << bits(256, {255}) << 0;
    QTest::newRow("huge") << "2000000000" << QBitArray() << 1;
    // Channel 2 is kept, while 257 and 99999999999 each cost a warning. The last does not fit in
    // 32 bits and must still be recognised as too large.
    QTest::newRow("huge among others") << "2 257 99999999999" << bits(2, {1}) << 2;
    // Words, negative numbers and zero are skipped without a warning.
    QTest::newRow("not numbers") << "x -1 0" << QBitArray() << 0;
}

void TestCustomConfiguration::audioChannelsFromTheServerAreBounded()
{
    QFETCH(QString, text);
    QFETCH(QBitArray, expected);
    QFETCH(int, warnings);
    MessageCapture capture;
    Config config;
    config.fromJSON(QVariantMap {{"audio_channels", text}});
    // The setting stays present even when every number in the text was dropped.
    QVERIFY(config.audioChannels().isPresent());
    QCOMPARE(config.audioChannels().value(), expected);
    QCOMPARE(capture.warnings().size(), warnings);
}

void TestCustomConfiguration::validateUIGroupsUngrouped_data()
{
    QTest::addColumn<QList<QPoint>>("stored"); // x column, y row
    QTest::addColumn<QStringList>("expected");
    // Expected texts are "row,column", the reverse of the points. Three fields on the same spot
    // are spread over rows 0, 1 and 2.
    QTest::newRow("all at the origin") << QList<QPoint> {{0, 0}, {0, 0}, {0, 0}} << QStringList {"0,0", "1,0", "2,0"};
    QTest::newRow("already packed") << QList<QPoint> {{0, 0}, {1, 0}, {0, 1}} << QStringList {"0,0", "0,1", "1,0"};
    // The gap between rows 0 and 3 is closed, and the field at column 1 ends up at column 0 of a
    // row of its own.
    QTest::newRow("rows 0, 3, 3") << QList<QPoint> {{0, 0}, {0, 3}, {1, 3}} << QStringList {"0,0", "1,0", "2,0"};
}

void TestCustomConfiguration::validateUIGroupsUngrouped()
{
    QFETCH(QList<QPoint>, stored);
    QFETCH(QStringList, expected);
    QList<CustomMetaDataFieldData> fields;
    for (int i = 0; i < stored.size(); ++i)
        fields << ungrouped(i + 1, stored.at(i).y(), stored.at(i).x());
    Config config;
    config.setFields(fields);
    // setFields() marks the fields, so the marks are cleared first. The last check can then show
    // that validation itself marks nothing.
    config.clearDirty();
    config.validateUIGroups();
    QCOMPARE(places(config), expected);
    QVERIFY(!config.isDirty());
}

void TestCustomConfiguration::validateUIGroupsInGroup()
{
    CustomMetaDataUIGroupData group;
    // Two rows and three columns allow rows 0 to 1 and columns 0 to 2.
    group.fromJSON(QVariantMap {{"custom_metadata_group_id", 3}, {"row_span", 2}, {"column_span", 3}});
    CustomMetaDataFieldData far = ungrouped(1, 5, 7);
    far.setUIGroup(3);
    CustomMetaDataFieldData negative = ungrouped(2, -1, -4);
    negative.setUIGroup(3);
    CustomMetaDataFieldData unknownGroup = ungrouped(3, 9, 9);
    unknownGroup.setUIGroup(8);
    Config config;
    // Validation needs the group's spans to limit its fields, so the groups have to be in place
    // before it runs.
    config.setUIGrouping({group});
    config.setFields({far, negative, unknownGroup});
    config.validateUIGroups();
    // Places outside the group move to the nearest edge: 5,7 becomes 1,2 and -1,-4 becomes 0,0.
    // The third field names group 8, which the template does not have, and keeps 9,9.
    QCOMPARE(places(config), (QStringList {"1,2", "0,0", "9,9"}));
}

QTEST_GUILESS_MAIN(TestCustomConfiguration)
#include "tst_customconfiguration.moc"
