#include "records/searchfields/SearchVocabulary.h"

#include "media/core/FrameRate.h"
#include "media/core/Timecode.h"

#include "MessageCapture.h"

#include <QtTest>

using namespace Search;

Q_DECLARE_METATYPE(Search::Field)
Q_DECLARE_METATYPE(Search::Match)
Q_DECLARE_METATYPE(QList<Search::Field>)

class TestSearchVocabulary : public QObject
{
    Q_OBJECT

private slots:
    void keyTablesHoldEveryKeyedValue();
    void groupsAsStringList_data();
    void groupsAsStringList();
    void groupsFromStringList_data();
    void groupsFromStringList();
    void groupSingleConversions();
    void fieldConversions_data();
    void fieldConversions();
    void fieldFromStringIsExact();
    void fieldKeysRoundTrip();
    void fieldType_data();
    void fieldType();
    void fieldOutsideTheTable();
    void fieldLists();
    void logAndCaptureMarkerFields();
    void matchConversions_data();
    void matchConversions();
    void matchListsKeepTheirLength();
    void rules();
    void itemTypes();
};

void TestSearchVocabulary::keyTablesHoldEveryKeyedValue()
{
    const QMap<Group, QString> groups = buildGroupMap();
    QCOMPARE(groups.size(), 12);
    QCOMPARE(groups.value(SEARCH_ALL_FIELDS), QStringLiteral("SEARCH_ALL_FIELDS"));
    QCOMPARE(groups.value(SEARCH_SEQUENCE_MARKERS), QStringLiteral("SEARCH_SEQUENCE_MARKERS"));
    const QMap<Field, QString> fields = buildFieldMap();
    QCOMPARE(fields.size(), 90);
    QVERIFY(!fields.contains(Field(9)));
    QCOMPARE(fields.value(NO_FIELD), QStringLiteral("NO_FIELD"));
    QCOMPARE(fields.value(LAST_MODIFIED), QStringLiteral("LAST_MODIFIED"));
    const QMap<Match, QString> matches = buildMatchMap();
    QCOMPARE(matches.size(), 18);
    QCOMPARE(matches.value(LATER_THAN_EQUAL_TO), QStringLiteral("LATER_THAN_EQUAL_TO"));
}

void TestSearchVocabulary::groupsAsStringList_data()
{
    QTest::addColumn<int>("groups");
    QTest::addColumn<QStringList>("expected");
    QTest::newRow("all") << 1023 << QStringList {"SEARCH_ALL_FIELDS"};
    QTest::newRow("all but files") << 1022
                                   << QStringList {"SEARCH_CLIPS", "SEARCH_LOGS", "SEARCH_SEQUENCE_MARKERS",
                                          "SEARCH_MARKERS", "SEARCH_SEQUENCES", "SEARCH_IMAGES", "SEARCH_ASSETS",
                                          "SEARCH_SUBCLIPS"};
    QTest::newRow("ingest channel alone") << 512 << QStringList {};
    QTest::newRow("logs") << 4 << QStringList {"SEARCH_LOGS"};
    QTest::newRow("empty") << 0 << QStringList {};
    QTest::newRow("sequence markers before markers")
        << (8 | 256 | 1) << QStringList {"SEARCH_FILES", "SEARCH_SEQUENCE_MARKERS", "SEARCH_MARKERS"};
}

void TestSearchVocabulary::groupsAsStringList()
{
    QFETCH(int, groups);
    QFETCH(QStringList, expected);
    QCOMPARE(Search::groupsAsStringList(QFlags<Group>(groups)), expected);
}

void TestSearchVocabulary::groupsFromStringList_data()
{
    QTest::addColumn<QStringList>("texts");
    QTest::addColumn<int>("expected");
    QTest::newRow("clips and a stranger") << QStringList {"SEARCH_CLIPS", "SEARCH_NOTHING"} << 2;
    QTest::newRow("all and clips") << QStringList {"SEARCH_ALL_FIELDS", "SEARCH_CLIPS"} << 1023;
    QTest::newRow("none") << QStringList {"SEARCH_NONE"} << 0;
    QTest::newRow("case matters") << QStringList {"search_clips"} << 0;
    QTest::newRow("ingest channel") << QStringList {"SEARCH_INGEST_CHANNEL", "SEARCH_LOGS"} << (512 | 4);
}

void TestSearchVocabulary::groupsFromStringList()
{
    QFETCH(QStringList, texts);
    QFETCH(int, expected);
    MessageCapture capture;
    QCOMPARE(int(Search::groupsFromStringList(texts)), expected);
    QVERIFY(capture.warnings().isEmpty());
}

void TestSearchVocabulary::groupSingleConversions()
{
    MessageCapture capture;
    QCOMPARE(groupAsString(SEARCH_MARKERS), QStringLiteral("SEARCH_MARKERS"));
    QCOMPARE(groupFromString(QStringLiteral("SEARCH_IMAGES")), SEARCH_IMAGES);
    QCOMPARE(groupFromString(QStringLiteral("SEARCH_NONE")), SEARCH_NONE);
    QVERIFY(capture.warnings().isEmpty());

    QCOMPARE(groupAsString(Group(3)), QStringLiteral("Unknown Group"));
    QCOMPARE(groupFromString(QStringLiteral(" SEARCH_FILES")), SEARCH_NONE);
    QCOMPARE(capture.warnings(),
        QStringList({"groupsAsString: unknown Group: 3", "groupFromString: unknown Group: \" SEARCH_FILES\""}));

    QCOMPARE(groupSummary(SEARCH_CLIPS | SEARCH_MARKERS), QStringLiteral("clips, markers"));
    QCOMPARE(groupSummary(SEARCH_ALL_FIELDS), QStringLiteral("all_fields"));
    QCOMPARE(groupSummary({}), QString());
}

void TestSearchVocabulary::fieldConversions_data()
{
    QTest::addColumn<int>("field");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("userName"); // null: none, with a warning
    QTest::newRow("filename") << 1 << "FILENAME"
                              << "Filename";
    QTest::newRow("basename") << 2 << "COMPLETE_BASENAME"
                              << "Basename";
    QTest::newRow("mimetype") << 4 << "MIMETYPE" << QString();
    QTest::newRow("clipname") << 10 << "CLIPNAME"
                              << "Clipname";
    QTest::newRow("clip") << 14 << "CLIP" << QString();
    QTest::newRow("media spaces") << 15 << "MEDIA_SPACES_NAMES"
                                  << "Media Space";
    QTest::newRow("log comment") << 30 << "LOG_COMMENT"
                                 << "Marker description";
    QTest::newRow("log colour") << 35 << "LOG_COLOR"
                                << "Marker colour";
    QTest::newRow("log source metadata") << 37 << "LOG_SOURCE_METADATA" << QString();
    QTest::newRow("old marker time") << 42 << "OLD_MARKER_TIME"
                                     << "Marker time (old)";
    QTest::newRow("archive date") << 43 << "ARCHIVE_DATE"
                                  << "Archive Date";
    QTest::newRow("sdi channel") << 72 << "SDI_CHANNEL"
                                 << "Channel Name";
    QTest::newRow("sdi server ip") << 76 << "SDI_SERVER_IP"
                                   << "Server IP";
    QTest::newRow("avid tape mob") << 79 << "AVID_TAPE_MOB_ID"
                                   << "Avid tape mob id";
    QTest::newRow("sequence marker comment") << 89 << "SEQUENCE_MARKER_COMMENT"
                                             << "Sequence Marker comments";
    QTest::newRow("last modified") << 90 << "LAST_MODIFIED" << QString();
}

void TestSearchVocabulary::fieldConversions()
{
    QFETCH(int, field);
    QFETCH(QString, key);
    QFETCH(QString, userName);
    MessageCapture capture;
    QCOMPARE(fieldAsString(Field(field)), key);
    QCOMPARE(fieldFromString(key, true), Field(field));
    QCOMPARE(fieldAsUserName(Field(field)), userName);
    const QStringList expectedWarnings
        = userName.isNull() ? QStringList {"Search::fieldAsUserName: unhandled for \"" + key + "\""} : QStringList {};
    QCOMPARE(capture.warnings(), expectedWarnings);
}

void TestSearchVocabulary::fieldFromStringIsExact()
{
    {
        MessageCapture capture;
        QCOMPARE(fieldFromString(QStringLiteral("clipname"), false), NO_FIELD);
        QCOMPARE(fieldFromString(QStringLiteral("Unknown Field"), false), NO_FIELD);
        QCOMPARE(fieldFromString(QStringLiteral("NO_FIELD"), true), NO_FIELD);
        QVERIFY(capture.warnings().isEmpty());
    }
    MessageCapture capture;
    QCOMPARE(fieldFromString(QStringLiteral("CLIPNAME "), true), NO_FIELD);
    QCOMPARE(capture.warnings(), QStringList {"fieldFromString: unknown Field: \"CLIPNAME \""});

    // Value 9 has a user name but no key string.
    MessageCapture nine;
    QCOMPARE(fieldAsString(Field(9)), QStringLiteral("Unknown Field"));
    QCOMPARE(fieldAsUserName(Field(9)), QStringLiteral("Username"));
    QCOMPARE(nine.warnings(), QStringList {"fieldsString: unknown Field: 9"});
}

void TestSearchVocabulary::fieldKeysRoundTrip()
{
    // Every keyed value reads back as itself, and no two values share a key.
    QSet<QString> seen;
    for (int value = 0; value <= 90; ++value) {
        if (value == 9)
            continue;
        const QString key = fieldAsString(Field(value));
        QVERIFY2(!seen.contains(key), qPrintable(key));
        seen.insert(key);
        QCOMPARE(int(fieldFromString(key, true)), value);
    }
}

void TestSearchVocabulary::fieldType_data()
{
    QTest::addColumn<int>("field");
    QTest::addColumn<int>("type");
    QTest::newRow("filename") << 1 << int(QVariant::String);
    QTest::newRow("created") << 5 << int(QVariant::DateTime);
    QTest::newRow("username") << 9 << int(QVariant::String);
    QTest::newRow("media space ids") << 17 << int(QVariant::StringList);
    QTest::newRow("clip start") << 22 << qMetaTypeId<Media::Timecode>();
    QTest::newRow("clip duration") << 24 << qMetaTypeId<Media::Timecode>();
    QTest::newRow("clip id") << 26 << int(QVariant::Int);
    QTest::newRow("log rating") << 31 << int(QVariant::String);
    QTest::newRow("log in time") << 33 << int(QVariant::DateTime);
    QTest::newRow("log colour") << 35 << int(QVariant::Color);
    QTest::newRow("log approved") << 38 << int(QVariant::Bool);
    QTest::newRow("old marker colour") << 41 << int(QVariant::Color);
    QTest::newRow("file size") << 55 << int(QVariant::ULongLong);
    QTest::newRow("frame width") << 57 << int(QVariant::UInt);
    QTest::newRow("frame rate") << 59 << qMetaTypeId<Media::FrameRate>();
    QTest::newRow("aspect ratio") << 60 << int(QVariant::Double);
    QTest::newRow("audio sample rate") << 68 << int(QVariant::UInt);
    QTest::newRow("scan type") << 71 << int(QVariant::String);
    QTest::newRow("avid master mob") << 77 << int(QVariant::String);
}

void TestSearchVocabulary::fieldType()
{
    QFETCH(int, field);
    QFETCH(int, type);
    MessageCapture capture;
    QCOMPARE(int(Search::fieldType(Field(field))), type);
    QVERIFY(capture.warnings().isEmpty());
}

void TestSearchVocabulary::fieldOutsideTheTable()
{
    // Rows without a value type, and every value past the table, warn and give Invalid.
    for (const int value : {0, 37, 39, 74, 75, 76, 80, 81, 85, 88, 89, 90}) {
        MessageCapture capture;
        QCOMPARE(Search::fieldType(Field(value)), QVariant::Invalid);
        QCOMPARE(capture.warnings().size(), 1);
        QVERIFY(capture.warnings().first().contains(fieldAsString(Field(value))));
    }
    for (const int value : {-1, 91, 1000}) {
        MessageCapture capture;
        QCOMPARE(Search::fieldType(Field(value)), QVariant::Invalid);
        QCOMPARE(fieldAsUserName(Field(value)), QString());
        QCOMPARE(fieldAsString(Field(value)), QStringLiteral("Unknown Field"));
        QCOMPARE(capture.warnings().size(), 5); // two each for type and user name, one for the key
        QCOMPARE(capture.warnings().at(0), QStringLiteral("fieldsString: unknown Field: %1").arg(value));
        QVERIFY(capture.warnings().at(1).contains("\"Unknown Field\""));
    }
}

void TestSearchVocabulary::fieldLists()
{
    QCOMPARE(userFields(), (QList<Field> {CLIPNAME, PROJECT, SCENE, TAKE, TAPE, COMMENTS, CAPTURED}));
    const QList<Field> all = allFields();
    QCOMPARE(all.size(), 34);
    QCOMPARE(all.first(), FILENAME);
    QCOMPARE(all.last(), AVID_TAPE_MOB_ID);
    QCOMPARE(all.indexOf(IS_PLACEHOLDER), all.indexOf(HAS_A_THUMBNAIL) + 1);
    QVERIFY(!all.contains(IN_A_PROJECT));
    QVERIFY(!all.contains(CAPTURED));
    QCOMPARE(allRangedMarkerFields(),
        (QList<Field> {
            LOG_COMMENT, LOG_RATING, LOG_NAME, LOG_IN_TIME, LOG_OUT_TIME, LOG_COLOR, LOG_SOURCE, LOG_APPROVED}));
    QCOMPARE(allOldMarkerFields(), (QList<Field> {OLD_MARKER_COMMENT, OLD_MARKER_COLOR, OLD_MARKER_TIME}));
    QCOMPARE(allSDIFields(), (QList<Field> {SDI_CHANNEL, SDI_SOURCE}));
    // Every listed field has a user name.
    MessageCapture capture;
    for (const Field field : all + userFields() + allRangedMarkerFields())
        QVERIFY(!fieldAsUserName(field).isEmpty());
    QVERIFY(capture.warnings().isEmpty());
}

void TestSearchVocabulary::logAndCaptureMarkerFields()
{
    for (int value = -1; value <= 91; ++value) {
        QCOMPARE(isLogEntryField(Field(value)), value >= 30 && value <= 38);
        QCOMPARE(isCaptureMarkerField(Field(value)), value >= 40 && value <= 42);
    }
    QVERIFY(isLogEntryField(LOG_SOURCE_METADATA));
    QVERIFY(!allRangedMarkerFields().contains(LOG_SOURCE_METADATA));
}

void TestSearchVocabulary::matchConversions_data()
{
    QTest::addColumn<int>("match");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("phrase");
    QTest::newRow("none") << 0 << "MATCH_NONE"
                          << "no match";
    QTest::newRow("contains") << 1 << "CONTAINS"
                              << "contains";
    QTest::newRow("equal") << 2 << "EQUAL_TO"
                           << "equals";
    QTest::newRow("greater or equal") << 128 << "GREATER_THAN_EQUAL_TO"
                                      << "greater than or equal to";
    QTest::newRow("contains word") << 512 << "CONTAINS_WORD"
                                   << "contains word";
    QTest::newRow("does not contain") << 4096 << "DOES_NOT_CONTAIN"
                                      << "does not contain";
    QTest::newRow("later or equal") << 65536 << "LATER_THAN_EQUAL_TO"
                                    << "later than or equal to";
}

void TestSearchVocabulary::matchConversions()
{
    QFETCH(int, match);
    QFETCH(QString, key);
    QFETCH(QString, phrase);
    MessageCapture capture;
    QCOMPARE(matchAsString(Match(match)), key);
    QCOMPARE(matchAsUserString(Match(match)), phrase);
    QCOMPARE(int(matchFromString(key)), match);
    QVERIFY(capture.warnings().isEmpty());
}

void TestSearchVocabulary::matchListsKeepTheirLength()
{
    MessageCapture capture;
    QCOMPARE(matchListFromStringList({"CONTAINS", "x", "EQUAL_TO"}), (QList<Match> {CONTAINS, MATCH_NONE, EQUAL_TO}));
    QCOMPARE(capture.warnings(), QStringList {"matchFromString: unknown Match: \"x\""});
    QCOMPARE(matchListAsStringList({ENDS_WITH, LESS_THAN}), (QStringList {"ENDS_WITH", "LESS_THAN"}));

    MessageCapture unknown;
    QCOMPARE(matchAsString(Match(3)), QStringLiteral("Unknown Match"));
    QCOMPARE(matchAsUserString(Match(3)), QStringLiteral("Unknown Match"));
    QCOMPARE(unknown.warnings().size(), 2);
    QCOMPARE(unknown.warnings().first(), QStringLiteral("matchAsString: unknown Match: 3"));
    QVERIFY(unknown.warnings().last().endsWith(" 3"));
}

void TestSearchVocabulary::rules()
{
    MessageCapture capture;
    QCOMPARE(ruleAsString(MATCH_ALL), QStringLiteral("MATCH_ALL"));
    QCOMPARE(ruleAsString(MATCH_ANY), QStringLiteral("MATCH_ANY"));
    QCOMPARE(ruleFromString(QStringLiteral("MATCH_ANY")), MATCH_ANY);
    QCOMPARE(ruleFromString(QStringLiteral("MATCH_ALL")), MATCH_ALL);
    QVERIFY(capture.warnings().isEmpty());
    QCOMPARE(ruleFromString(QStringLiteral("match_any")), MATCH_ALL);
    QCOMPARE(ruleAsString(Rule(2)), QStringLiteral("Unknown Rule"));
    QCOMPARE(capture.warnings(),
        QStringList({"ruleFromString: unknown rule: \"match_any\"", "ruleAsString: unknown Rule: 2"}));
}

void TestSearchVocabulary::itemTypes()
{
    MessageCapture capture;
    QCOMPARE(allItemTypeStrings(),
        (QStringList {"video", "audio", "image_sequence", "image", "file", "sequence", "log_entry"}));
    QCOMPARE(itemTypesAsUserStringList(allItemTypes()),
        (QStringList {"Video", "Audio", "Image Sequence", "Image", "File", "Sequence", "Marker"}));
    for (const ItemType type : allItemTypes())
        QCOMPARE(itemTypeFromString(itemTypeAsString(type)), type);
    QVERIFY(capture.warnings().isEmpty());

    QCOMPARE(itemTypeAsString(ITEM_NONE), QStringLiteral("unknown"));
    QCOMPARE(itemTypeAsUserString(ItemType(8)), QStringLiteral("Unknown"));
    QCOMPARE(itemTypeFromString(QStringLiteral("Video")), ITEM_NONE);
    QCOMPARE(capture.warnings(),
        QStringList({"itemTypeAsString: unknown ItemType: 0", "itemTypeAsUserString: unknown ItemType: 8",
            "itemTypeFromString: unknown ItemType: \"Video\""}));
}

QTEST_GUILESS_MAIN(TestSearchVocabulary)
#include "tst_searchvocabulary.moc"
