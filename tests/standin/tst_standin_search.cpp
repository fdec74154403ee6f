// The search stand-in answers a search as the service would: the description's tree decides the
// hits (and/or trees, the quick search's wildcards, conditions on texts, numbers and dates, the
// media-space filters), and a condition it cannot judge from a clip is refused, never matched.
#include "TestHttpServer.h"
#include "TestSearchMatching.h"
#include "TestSearchService.h"

#include "records/metadata/CustomMetaDataConfigurationData.h"
#include "records/searchdescription/SearchBuilders.h"
#include "records/searchdescription/SearchDescription.h"

#include <QJsonDocument>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QSignalSpy>
#include <QtTest>

// Three clip hits and three log entries, built anew by hits() and logEntries() on each call, are
// the data the searches here run on. A data row pairs a search tree, mostly made with the
// program's own builders, with the clip ids or "clip/entry" items it must find. The row tests hand
// the tree straight to TestSearch::judge, through found() for clips alone or foundItems() for
// clips and entries, with no server in between. The two service tests send such trees over HTTP to
// a TestSearch::Service and check status codes, results and cached searches. A changed clip or
// entry therefore shifts the expected results of many rows at once.
Q_DECLARE_METATYPE(QList<QUuid>)

using namespace Search;

namespace {

const QUuid newsUuid("{5f0c7f6e-1d3b-4c8e-9a51-0c2f3e6a7b10}");
const QUuid sportUuid("{a2b8e1c4-7d65-4f10-8e3a-9b2c1d0e4f57}");

// A clip hit as the service writes it: the clip record under "data", its media space beside.
QVariantMap hit(int id, const QString &name, const QString &tape, const QString &comment, qint64 size,
    const QString &created, int spaceID, const QString &spaceName, const QUuid &spaceUuid, const QString &path)
{
    // The space's name and uuid stand here, on the file's location, while its numeric id goes on
    // the hit itself further down. A clip moved to another space needs all three changed together.
    const QVariantMap location {{"media_space_name", spaceName},
        {"media_space_uuid", spaceUuid.toString(QUuid::WithoutBraces)}, {"userpath", path}};
    const QVariantMap file {{"file_id", id}, {"filesize", size}, {"created", created}, {"modified", created}};
    // Each clip a capture of its own (the chain its log entries hang on), ten seconds long from
    // ten o'clock plus its id in minutes, captured on its file's day.
    const QString start = QStringLiteral("10:%1:00:00:25/1").arg(id, 2, 10, QLatin1Char('0'));
    // The end is the timecode of the last frame, not of the one after it: at 25 frames a second,
    // 00:00 to 09:24 is 250 frames, the ten seconds that the clip duration row expects.
    const QString end = QStringLiteral("10:%1:09:24:25/1").arg(id, 2, 10, QLatin1Char('0'));
    // Clip 1 gets capture 11 and clip 3 capture 13, the numbers logEntries() uses to hang its
    // entries on them. The tape's mob id differs from the tape name on purpose of a row that
    // searches TAPE for "MOB" and must find nothing.
    QVariantMap record {{"clip_id", id}, {"comment", comment},
        {"metadata",
            QVariantMap {{"clip_name", name}, {"scene", "1"}, {"take", QString::number(id)}, {"captured", created}}},
        {"capture", QVariantMap {{"tape", tape}, {"project", "Evening"}, {"capture_id", 10 + id}}},
        {"video",
            QVariantList {QVariantMap {{"file", QVariantMap {{"file", file}, {"locations", QVariantList {location}}}},
                {"video_codec", id == 2 ? "dnxhd" : "mpeg4"}, {"width", 640}, {"height", 360}, {"frame_rate", "25/1"},
                {"timecode_start", start}, {"timecode_end", end}}}},
        {"mob_ids", QVariantMap {{"tape", "MOB-" + tape}}}};
    // The third clip's asset holds a custom value, as a site's template gives it.
    if (id == 3)
        record.insert("asset", QVariantMap {{"custom", QVariantMap {{"scene_notes", "Bars at dusk"}}}});
    // The wrapper is given the id and the record alone, so the media space's id is added to its
    // result afterwards.
    QVariantMap result = TestSearch::clipHit(id, record);
    result.insert("media_space_id", spaceID);
    return result;
}

// The values overlap so that near misses show. "Bars" is a word of clip 1's name but just the
// start of "Barsetshire" in clip 3's comment, clips 2 and 3 share tape T002, and the sizes 5000,
// 800 and 1200 lie on both sides of 1000.
QVariantList hits()
{
    return {hit(1, "Bars and Tone", "T001", "line-up before the interview", 5000, "2024-03-01T10:00:00Z", 1, "News",
                newsUuid, "line-up/bars.mov"),
        hit(2, "Test Pattern", "T002", "", 800, "2024-03-02T08:30:00Z", 2, "Sport", sportUuid, "patterns/test.mxf"),
        hit(3, "Colour Wheel", "T002", "Barsetshire chronicle", 1200, "2024-03-03T23:00:00Z", 1, "News", newsUuid,
            "wheel.mov")};
}

// Log entries as the metadata service keeps them: two on the first clip's capture, one marker
// (no out point) on the third's.
QVariantList logEntries()
{
    // Builds one record; the capture id is the sole link to a clip, as no clip id is stored in it.
    const auto entry = [](int id, int capture, const QString &name, const QString &comment, const QString &in,
                           const QString &out, int rating, const QString &colour) {
        // Approval follows from the rating: with ratings 4, -1 and 2, entry 101 is the approved
        // one.
        QVariantMap record {{"log_entry_id", id}, {"capture_id", capture}, {"name", name}, {"comment", comment},
            {"in_time", in}, {"rating", rating}, {"color", colour}, {"approved", rating >= 4}};
        // A marker's record lacks the key altogether instead of holding an empty time, which the
        // out time row relies on.
        if (!out.isEmpty())
            record.insert("out_time", out);
        if (id == 102)
            record.insert("custom", QVariantMap {{"shot", "Wide"}});
        return record;
    };
    // Entries 101 and 102 belong to clip 1 and entry 103 to clip 3; clip 2 has none. Entry 102
    // also has no name, no colour and a rating of -1, which stands for unrated.
    return {entry(101, 11, "Opening", "Red bar sweeps across", "10:01:02:00:25/1", "10:01:04:00:25/1", 4, "#0000ff"),
        entry(102, 11, "", "Tone starts", "10:01:06:00:25/1", "10:01:08:10:25/1", -1, ""),
        entry(103, 13, "Goal", "Wheel turns red", "10:03:05:00:25/1", QString(), 2, "#ff0000")};
}

QVariant tree(const Description &description)
{
    return description.search.toJSON(0);
}

QVariant quick(const QString &text)
{
    // The configuration is a default-constructed one, so the rows do not depend on a site's custom
    // fields.
    return tree(buildQuickSearch(text, Qorm::CustomMetaDataConfigurationData()));
}

// Makes a tree of a single node, whose filters must all hold unless the row passes MATCH_ANY.
QVariant filtered(const QList<Filter> &filters, Rule rule = MATCH_ALL)
{
    SearchNode node;
    node.rule = rule;
    node.filters = filters;
    return node.toJSON(0);
}

// Appends a filter written out by hand, so that field names, match kinds and values reach the
// judge as plain text, without going through Filter. The node passed in stays as it is, and one
// without filters gets its first. The group is SEARCH_FILES even where a row names a LOG_ field.
QVariant withField(const QVariant &node, const QString &fixedField, const QString &match, const QVariant &search)
{
    QVariantMap map = node.toMap();
    const QVariantMap filter {{"field", QVariantMap {{"group", "SEARCH_FILES"}, {"fixed_field", fixedField}}},
        {"match", match}, {"search", search}};
    map.insert("filters", map.value("filters").toList() << filter);
    return map;
}

// What the search finds among the clips and their log entries, "clip" or "clip/entry" each.
QStringList foundItems(const QVariant &search)
{
    // The clip is judged by itself first, then once more together with each entry of its capture.
    // The items come out clip by clip, a clip ahead of its entries.
    QStringList items;
    for (const QVariant &hit : hits()) {
        const QVariantMap clip = hit.toMap();
        const int id = clip.value("clip_id").toInt();
        const TestSearch::Verdict verdict = TestSearch::judge(search, clip);
        // A refusal replaces whatever was found so far, and its reason stands in the list, so a
        // failing comparison prints it.
        if (!verdict.refusal.isEmpty())
            return {QStringLiteral("refused: ") + verdict.refusal};
        if (verdict.matches)
            items << QString::number(id);
        for (const QVariant &entry : logEntries()) {
            if (entry.toMap().value("capture_id").toInt() != TestSearch::captureOf(clip))
                continue;
            const TestSearch::Verdict entryVerdict = TestSearch::judge(search, clip, entry.toMap());
            // An entry is judged along with its clip, so a word in the clip's name alone would
            // match every entry on it. Hence byLogEntry is asked for too: "tone" finds clip 1 by
            // its name and entry 102 by "Tone starts", but not entry 101, whose own texts lack the
            // word.
            if (entryVerdict.matches && entryVerdict.byLogEntry)
                items << QStringLiteral("%1/%2").arg(id).arg(entry.toMap().value("log_entry_id").toInt());
        }
    }
    return items;
}

// Judges the clips without their log entries and keeps the order of hits().
QList<int> found(const QVariant &search)
{
    QList<int> ids;
    for (const QVariant &entry : hits()) {
        const TestSearch::Verdict verdict = TestSearch::judge(search, entry.toMap());
        // No clip has the id -1, so a refusal cannot be mistaken for a search that found nothing,
        // which gives an empty list.
        if (!verdict.refusal.isEmpty())
            return {-1};
        if (verdict.matches)
            ids << entry.toMap().value("clip_id").toInt();
    }
    return ids;
}

Description inSpace(Description description, const QVariant &space)
{
    // The type held in the variant picks the adaptSearch overload: a name, a list of ids, or
    // otherwise a list of uuids. The lists are told apart by userType(), since type() does not
    // distinguish registered types. A variant of some further type would end up as an empty uuid
    // list.
    if (space.type() == QVariant::String)
        description.adaptSearch(space.toString());
    else if (space.userType() == qMetaTypeId<QList<int>>())
        description.adaptSearch(space.value<QList<int>>());
    else
        description.adaptSearch(space.value<QList<QUuid>>());
    return description;
}

} // namespace

// The class has no members and no init slot: a row carries or builds what it needs, so rows can be
// run singly and in any order.
class TestStandInSearch : public QObject
{
    Q_OBJECT

private slots:
    void hitsFound_data();
    void hitsFound();
    void logEntriesFound_data();
    void logEntriesFound();
    void programsOwnSearchesJudged_data();
    void programsOwnSearchesJudged();
    void refused_data();
    void refused();
    void serviceAnswersTheFound();
    void serviceRefusesWithoutHits();
};

// The expected ids stand in the order of hits(), because the lists are compared element by
// element.
void TestStandInSearch::hitsFound_data()
{
    QTest::addColumn<QVariant>("search");
    QTest::addColumn<QList<int>>("expected");

    // The map is wrapped in a QVariant because a value streamed into a row must have the column's
    // own type. A node with neither filters nor children sets no condition, so the three clips
    // match.
    QTest::newRow("no condition") << QVariant(QVariantMap {{"combine", "MATCH_ALL"}}) << QList<int> {1, 2, 3};
    // Quick search: every token in any of its fields, without regard to case.
    QTest::newRow("quick word") << quick("bars") << QList<int> {1, 3};
    QTest::newRow("quick word in comment only") << quick("interview") << QList<int> {1};
    QTest::newRow("quick nothing has it") << quick("Zanzibar") << QList<int> {};
    // Clip 3 has "bars" within "Barsetshire" but no "tone", so one token is not enough.
    QTest::newRow("quick all tokens") << quick("bars tone") << QList<int> {1};
    QTest::newRow("quick all tokens, none has both") << quick("pattern wheel") << QList<int> {};
    QTest::newRow("quick OR") << quick("pattern OR wheel") << QList<int> {2, 3};
    // Clip 2 is named "Test Pattern" and is still not expected: the equals sign does not take the
    // two words together as one value to compare with the name.
    QTest::newRow("quick exact") << quick("=test pattern") << QList<int> {};
    QTest::newRow("quick exact tape") << quick("=t002") << QList<int> {2, 3};
    QTest::newRow("quick prefix") << quick("col*") << QList<int> {3};
    QTest::newRow("quick suffix in file name") << quick("*.mxf") << QList<int> {2};
    // Quotes ask for the whole word, which "Barsetshire" is not. Clip 3's custom scene_notes do
    // hold the word "Bars", so the row also shows that the quick search leaves that custom value
    // out.
    QTest::newRow("quick quoted word") << quick("\"bars\"") << QList<int> {1};
    QTest::newRow("quick quoted phrase") << quick("\"and tone\"") << QList<int> {1};
    // Clip 1 lies in the folder line-up, but the text with its slash finds nothing; the next row
    // finds a folder by its bare name.
    QTest::newRow("quick folder") << quick("line-up/") << QList<int> {};
    QTest::newRow("quick folder name") << quick("=patterns") << QList<int> {2};
    // A tag without a word beside it puts no condition on the clips, so none is left out.
    QTest::newRow("quick only a tag") << quick("#marker") << QList<int> {1, 2, 3};

    QTest::newRow("name equal") << filtered({Filter(CLIPNAME, EQUAL_TO, "test pattern")}) << QList<int> {2};
    QTest::newRow("name not equal") << filtered({Filter(CLIPNAME, IS_NOT_EQUAL_TO, "Test Pattern")})
                                    << QList<int> {1, 3};
    // Clip 2's comment is empty, and an empty text counts as not containing the word.
    QTest::newRow("comment does not contain")
        << filtered({Filter(COMMENTS, DOES_NOT_CONTAIN, "interview")}) << QList<int> {2, 3};
    // A clip has no sequence name, and a missing value does not match; the search is answered all
    // the same, not refused.
    QTest::newRow("no sequence name on clips") << filtered({Filter(SEQUENCE_NAME, CONTAINS, "Bars")}) << QList<int> {};
    QTest::newRow("tape, not its mob id") << filtered({Filter(TAPE, BEGINS_WITH, "MOB")}) << QList<int> {};
    QTest::newRow("size greater") << filtered({Filter(FILE_SIZE, GREATER_THAN, 1000)}) << QList<int> {1, 3};
    QTest::newRow("size at most") << filtered({Filter(FILE_SIZE, LESS_THAN_EQUAL_TO, 1200)}) << QList<int> {2, 3};
    QTest::newRow("id equal") << filtered({Filter(CLIP_ID, EQUAL_TO, 2)}) << QList<int> {2};
    QTest::newRow("created on the day") << filtered({Filter(CREATED, EQUAL_TO, QDate(2024, 3, 2))}) << QList<int> {2};
    QTest::newRow("created earlier than the day")
        << filtered({Filter(CREATED, EARLIER_THAN, QDate(2024, 3, 2))}) << QList<int> {1};
    // Clip 2 was created at 08:30 on that very day and counts: CREATED compares whole days, while
    // the CREATED_TIME row that follows compares moments.
    QTest::newRow("created on or after the day")
        << filtered({Filter(CREATED, LATER_THAN_EQUAL_TO, QDate(2024, 3, 2))}) << QList<int> {2, 3};
    QTest::newRow("created later than a moment")
        << filtered({Filter(SearchField(CREATED_TIME), LATER_THAN, QDateTime(QDate(2024, 3, 2), QTime(8, 0), Qt::UTC))})
        << QList<int> {2, 3};

    // All, any, and nodes under nodes.
    QTest::newRow("all of two") << filtered({Filter(TAPE, EQUAL_TO, "T002"), Filter(CLIPNAME, CONTAINS, "wheel")})
                                << QList<int> {3};
    QTest::newRow("any of two") << filtered({Filter(TAPE, EQUAL_TO, "T001"), Filter(CLIPNAME, CONTAINS, "wheel")},
        MATCH_ANY) << QList<int> {1, 3};
    // The first child holds for clip 2 alone, since clip 3 shares the tape but has 1200 bytes, and
    // the second for clip 1. Either one suffices, which gives 1 and 2. Clip 3's absence also shows
    // that a node's rule is to match all filters unless set otherwise.
    SearchNode either;
    either.rule = MATCH_ANY;
    SearchNode first;
    first.filters = {Filter(TAPE, EQUAL_TO, "T002"), Filter(FILE_SIZE, LESS_THAN, 1000)};
    SearchNode second;
    second.filters = {Filter(CLIPNAME, BEGINS_WITH, "bars")};
    either.children = {first, second};
    QTest::newRow("any of two all") << either.toJSON(0) << QList<int> {1, 2};
    // The same children under MATCH_ALL find nothing, as no clip satisfies both.
    SearchNode narrowed = either;
    narrowed.rule = MATCH_ALL;
    QTest::newRow("all of two all") << narrowed.toJSON(0) << QList<int> {};
    // A node's filters and its children are joined by the same rule: the id filter leaves clips 2
    // and 3, the child 1 and 2, and clip 2 is in both.
    SearchNode filtersAndChildren;
    filtersAndChildren.filters = {Filter(CLIP_ID, GREATER_THAN, 1)};
    filtersAndChildren.children = {either};
    QTest::newRow("filters and children together") << filtersAndChildren.toJSON(0) << QList<int> {2};

    // Media spaces, as the search client narrows a search to one.
    QTest::newRow("space by name") << tree(inSpace(buildQuickSearch("bars", Qorm::CustomMetaDataConfigurationData()),
        QStringLiteral("News"))) << QList<int> {1, 3};
    // Both clips that hold "bars" are in News, so the space has to narrow the quick search, not
    // widen it.
    QTest::newRow("space by name, other space")
        << tree(inSpace(buildQuickSearch("bars", Qorm::CustomMetaDataConfigurationData()), QStringLiteral("Sport")))
        << QList<int> {};
    QTest::newRow("space by one id") << tree(inSpace(Description(), QVariant::fromValue(QList<int> {2})))
                                     << QList<int> {2};
    QTest::newRow("space by ids") << tree(inSpace(Description(), QVariant::fromValue(QList<int> {1, 2})))
                                  << QList<int> {1, 2, 3};
    QTest::newRow("space by uuid") << tree(inSpace(Description(), QVariant::fromValue(QList<QUuid> {sportUuid})))
                                   << QList<int> {2};
}

void TestStandInSearch::hitsFound()
{
    QFETCH(QVariant, search);
    QFETCH(QList<int>, expected);
    QCOMPARE(found(search), expected);
}

void TestStandInSearch::logEntriesFound_data()
{
    QTest::addColumn<QVariant>("search");
    QTest::addColumn<QStringList>("expected");
    // A word of an entry finds the entry (the clip's own fields do not hold it); one of the clip
    // finds the clip alone, not every entry on it.
    QTest::newRow("quick word of an entry's comment") << quick("sweeps") << QStringList {"1/101"};
    QTest::newRow("quick word of a name and a comment") << quick("red") << QStringList {"3/103", "1/101"};
    QTest::newRow("quick word of the clip") << quick("tone") << QStringList {"1", "1/102"};
    QTest::newRow("quick word of a marker's name") << quick("goal") << QStringList {"3/103"};
    // "Bars" is in the texts of clips 1 and 3, but the entries have just "bar", so nothing is
    // found once the tag rules the clips out.
    QTest::newRow("#subclip looks in entries only") << quick("#subclip bars") << QStringList {};
    QTest::newRow("#subclip word") << quick("#subclip turns") << QStringList {"3/103"};
    QTest::newRow("marker description contains")
        << filtered({Filter(LOG_COMMENT, CONTAINS, "sweeps")}) << QStringList {"1/101"};
    QTest::newRow("marker name equal") << filtered({Filter(LOG_NAME, EQUAL_TO, "opening")}) << QStringList {"1/101"};
    // Entries 101 and 103 both contain "red"; the condition on the clip's name then leaves the one
    // on clip 3. A tree may thus mix fields of an entry with fields of its clip.
    QTest::newRow("entry and clip together")
        << filtered({Filter(LOG_COMMENT, CONTAINS, "red"), Filter(CLIPNAME, BEGINS_WITH, "colour")})
        << QStringList {"3/103"};
    QTest::newRow("rating at least") << filtered({Filter(LOG_RATING, GREATER_THAN, 3)}) << QStringList {"1/101"};
    // Entry 102's rating of -1 is below 3 as a number, yet it must not match.
    QTest::newRow("unrated entries have no rating")
        << filtered({Filter(LOG_RATING, LESS_THAN, 3)}) << QStringList {"3/103"};
    QTest::newRow("colour") << filtered({Filter(LOG_COLOR, EQUAL_TO, QColor(Qt::blue))}) << QStringList {"1/101"};
    QTest::newRow("approved") << filtered({Filter(LOG_APPROVED, EQUAL_TO, true)}) << QStringList {"1/101"};
    // Entry 101 starts at 10:01:02, a second too early; the other two start at 10:01:06 and
    // 10:03:05.
    QTest::newRow("in time later than") << filtered({Filter(LOG_IN_TIME, LATER_THAN, QTime(10, 1, 3))})
                                        << QStringList {"3/103", "1/102"};
    // Entry 103 has no out time and must not match, as it would if the missing time were read as
    // midnight.
    QTest::newRow("out time: markers have none")
        << filtered({Filter(LOG_OUT_TIME, EARLIER_THAN, QTime(11, 0))}) << QStringList {"1/101", "1/102"};
    // Clips have no log comment and so match the negative condition, while entries 101 and 103 are
    // ruled out by the "red" in their own.
    QTest::newRow("no comment holds the word: clips, and entries by their own comments")
        << filtered({Filter(LOG_COMMENT, DOES_NOT_CONTAIN, "red")}) << QStringList {"1", "1/102", "2", "3"};
    QTest::newRow("the kind of item") << filtered({Filter(MEDIA_TYPE, EQUAL_TO, "log_entry")})
                                      << QStringList {"1/101", "1/102", "3/103"};
}

// Log entries and markers are searched by their own fields, each found as a hit of its own.
void TestStandInSearch::logEntriesFound()
{
    QFETCH(QVariant, search);
    QFETCH(QStringList, expected);
    QStringList items = foundItems(search);
    // Sorting both lists as text frees the rows from the order in which foundItems() meets clips
    // and entries.
    std::sort(items.begin(), items.end());
    std::sort(expected.begin(), expected.end());
    QCOMPARE(items, expected);
}

void TestStandInSearch::programsOwnSearchesJudged_data()
{
    QTest::addColumn<QVariant>("search");
    QTest::addColumn<QStringList>("expected");
    // The clip menu's searches, as it builds them for the third clip (capture 13, 10:03:00 to
    // 10:03:09:24, captured 2024-03-03).
    QTest::newRow("by capture") << filtered({Filter(CAPTURE_ID, EQUAL_TO, 13)}) << QStringList {"3"};
    // The filter's value carries a time of day, but the field is a date, so the day decides. The
    // clip's end of 10:03:09:24 has to count as at most 10:03:09: the comparison is by whole
    // seconds, and with the 24 frames added the clip would fall out of its own period.
    QTest::newRow("by clip period") << filtered({Filter(SearchField(SEARCH_FILES, CAPTURED, QVariant::Date), EQUAL_TO,
                                                     QDateTime(QDate(2024, 3, 3), QTime(23, 0), Qt::UTC)),
        Filter(SearchField(SEARCH_FILES, CLIP_START_TIME, QVariant::Time), GREATER_THAN_EQUAL_TO, QTime(10, 3)),
        Filter(SearchField(SEARCH_FILES, CLIP_END_TIME, QVariant::Time), LESS_THAN_EQUAL_TO, QTime(10, 3, 9))})
                                    << QStringList {"3"};
    // None of the clips has a parent. The right answer is an empty list, not a refusal, and the
    // same goes for the virtual parent.
    QTest::newRow("for subclips") << filtered(
        {Filter(SearchField(SEARCH_FILES, CLIP_PARENT, QVariant::Int), EQUAL_TO, 3)})
                                  << QStringList {};
    QTest::newRow("for virtual subclips")
        << filtered({Filter(SearchField(SEARCH_FILES, CLIP_VIRTUAL_PARENT, QVariant::Int), EQUAL_TO, 3)})
        << QStringList {};
    QTest::newRow("for source clip") << filtered(
        {Filter(SearchField(SEARCH_FILES, CLIP_ID, QVariant::Int), EQUAL_TO, 1)})
                                     << QStringList {"1"};
    // The search page's rows that these clips hold values of.
    QTest::newRow("clip starts later than")
        << filtered({Filter(CLIP_START_TIME, LATER_THAN, QTime(10, 1, 30))}) << QStringList {"2", "3"};
    // The last frame has to be counted in: from 10:01:00:00 to 10:01:09:24 is ten seconds, whereas
    // the bare difference would be one frame short.
    QTest::newRow("clip duration") << filtered({Filter(CLIP_DURATION, EQUAL_TO, QTime(0, 0, 10))})
                                   << QStringList {"1", "2", "3"};
    QTest::newRow("video codec") << filtered({Filter(VIDEO_CODEC, EQUAL_TO, "dnxhd")}) << QStringList {"2"};
    // The records hold the rate as "25/1", which has to equal the plain "25" of the search.
    QTest::newRow("frame rate") << filtered({Filter(FRAME_RATE, EQUAL_TO, "25")}) << QStringList {"1", "2", "3"};
    QTest::newRow("frame width") << filtered({Filter(FRAME_WIDTH, GREATER_THAN, 1000)}) << QStringList {};
    // The hit has no field for the extension; of its values, the file name at the end of the path
    // shows it.
    QTest::newRow("file extension") << filtered({Filter(FILE_EXT, EQUAL_TO, "mxf")}) << QStringList {"2"};
    QTest::newRow("never archived") << filtered({Filter(ARCHIVE_TAPE, EQUAL_TO, "T9")}) << QStringList {};
    // The records say nothing of a thumbnail, and that counts as having none, so searching for
    // false finds the three clips.
    QTest::newRow("no thumbnail") << filtered({Filter(HAS_A_THUMBNAIL, EQUAL_TO, false)})
                                  << QStringList {"1", "2", "3"};
    // Custom fields, as a template's fields are searched: the records' values of them.
    QTest::newRow("custom field of a clip") << filtered(
        {Filter(SearchField(SEARCH_ASSETS, QStringLiteral("scene_notes"), QVariant::String), CONTAINS, "bars")})
                                            << QStringList {"3"};
    QTest::newRow("custom field of an entry")
        << filtered({Filter(SearchField(SEARCH_LOGS, QStringLiteral("shot"), QVariant::String), EQUAL_TO, "wide")})
        << QStringList {"1/102"};
    // A custom field that no record holds finds nothing, whereas an unknown fixed field is
    // refused.
    QTest::newRow("custom field nobody holds")
        << filtered({Filter(SearchField(SEARCH_ASSETS, QStringLiteral("reporter"), QVariant::String), CONTAINS, "ann")})
        << QStringList {};
}

// Each search the program builds by itself gets an answer, not a refusal.
void TestStandInSearch::programsOwnSearchesJudged()
{
    QFETCH(QVariant, search);
    QFETCH(QStringList, expected);
    // Nothing is sorted here, so rows list their items in the order foundItems() gives them. A
    // refusal would fail the comparison with its reason in the message.
    QCOMPARE(foundItems(search), expected);
}

// The rows have no expected column: each must be refused. The filter under test is usually the
// sole one, so nothing else in the tree can bring the refusal about.
void TestStandInSearch::refused_data()
{
    QTest::addColumn<QVariant>("search");

    // This bare root matches every clip by itself, so a refusal must come from the filter added to
    // it.
    const QVariant root = QVariantMap {{"combine", "MATCH_ALL"}};
    QTest::newRow("order on a custom field") << filtered(
        {Filter(SearchField(SEARCH_ASSETS, QStringLiteral("scene_notes"), QVariant::String), LESS_THAN, "m")});
    QTest::newRow("unknown field") << withField(root, "ASSET_NLE_ID", "EQUAL_TO", "25");
    QTest::newRow("a field the stand-in does not keep") << withField(root, "HAS_ASSET_ASSOCIATIONS", "EQUAL_TO", true);
    QTest::newRow("time that is no time") << withField(root, "CLIP_START_TIME", "LATER_THAN", "noon");
    QTest::newRow("colour that is no colour") << withField(root, "LOG_COLOR", "EQUAL_TO", "reddish");
    // As text, "#00" would be found in "#0000ff"; a colour is compared as a whole or not at all.
    QTest::newRow("text match on a colour") << withField(root, "LOG_COLOR", "CONTAINS", "#00");
    QTest::newRow("flag that is no flag") << withField(root, "LOG_APPROVED", "EQUAL_TO", "maybe");
    // An invalid date, as a period search of a clip without a capture day would send it.
    QTest::newRow("date that is null") << withField(root, "CAPTURED", "EQUAL_TO", QVariant());
    // What such a condition matches would change with the day the test runs.
    QTest::newRow("relative date") << filtered({Filter(CREATED, IS_OLDER_THAN, 7)});
    QTest::newRow("text match on a number") << filtered({Filter(FILE_SIZE, CONTAINS, "5")});
    QTest::newRow("number that is no number") << filtered({Filter(FILE_SIZE, GREATER_THAN, "many")});
    QTest::newRow("date that is no date") << withField(root, "CREATED", "EARLIER_THAN", "yesterday");
    QTest::newRow("order on a text") << filtered({Filter(CLIPNAME, LESS_THAN, "m")});
    QTest::newRow("no match kind") << withField(root, "CLIPNAME", "", "bars");
    QTest::newRow("unknown combine") << QVariant(QVariantMap {{"combine", "MATCH_SOME"}});
    QTest::newRow("not an object") << QVariant(QVariantList {1, 2});
    // A refusal deep down is not hidden by a part that already decides.
    SearchNode any;
    // Clip 1 fulfils the "bars" filter, which already decides a MATCH_ANY node. Judging must still
    // go on into the child, or its relative date would pass unnoticed.
    any.rule = MATCH_ANY;
    any.filters = {Filter(CLIPNAME, CONTAINS, "bars")};
    SearchNode deep;
    deep.filters = {Filter(CREATED, IS_NEWER_THAN, 3)};
    any.children = {deep};
    QTest::newRow("refusal under a decided any") << any.toJSON(0);
}

void TestStandInSearch::refused()
{
    QFETCH(QVariant, search);
    // An empty list would fail here: finding nothing is not the same as refusing.
    QCOMPARE(found(search), QList<int> {-1});
}

namespace {

// A direct search and a cached search with its first page, as the client sends them.
struct Answers
{
    // A status stays 0 when no HTTP response came, which the comparisons with 200 and 400 then
    // show.
    int directStatus = 0;
    QByteArray direct;
    int createStatus = 0;
    QVariantMap created;
    // Empty when the service gave no cache id, since no page is asked for then.
    QVariantMap page;
};

// Sends the tree twice, once to the direct search and once to create a cached one, then fetches
// the first page. The cached search is not removed afterwards, so it still counts among the
// service's live caches.
Answers ask(quint16 port, const QVariant &search)
{
    QNetworkAccessManager manager;
    const QByteArray body = QJsonDocument::fromVariant(search).toJson(QJsonDocument::Compact);
    const auto send = [&](const QByteArray &verb, const QString &path, const QByteArray &content) {
        QNetworkRequest request(QUrl(QStringLiteral("http://127.0.0.1:%1%2").arg(port).arg(path)));
        request.setHeader(QNetworkRequest::ContentTypeHeader, "application/json");
        // The direct search is a GET with a body, so the verb goes through sendCustomRequest, for
        // POST and GET alike.
        QNetworkReply *reply = manager.sendCustomRequest(request, verb, content);
        // The spy is connected before the check, so a reply that finishes in between is not
        // missed. The wait runs the event loop and gives up after its default time.
        QSignalSpy done(reply, &QNetworkReply::finished);
        if (!reply->isFinished())
            done.wait();
        // The reply is deleted when control is next back in an event loop, so reading it in the
        // following line is still valid.
        reply->deleteLater();
        return qMakePair(reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(), reply->readAll());
    };
    Answers answers;
    const auto direct = send("GET", QStringLiteral("/search"), body);
    answers.directStatus = direct.first;
    answers.direct = direct.second;
    const auto created = send("POST", QStringLiteral("/search/cached"), body);
    answers.createStatus = created.first;
    answers.created = QJsonDocument::fromJson(created.second).toVariant().toMap();
    const QString cache = answers.created.value("cache_id").toString();
    // A refused search, or one without hits, brings no cache id, and there is no page to fetch.
    if (!cache.isEmpty())
        answers.page = QJsonDocument::fromJson(
            send("GET", QStringLiteral("/search/cached/%1?start=0&max_results=50").arg(cache), {}).second)
                           .toVariant()
                           .toMap();
    return answers;
}

QList<int> idsOf(const QVariantList &results)
{
    QList<int> ids;
    for (const QVariant &result : results)
        ids << result.toMap().value("clip_id").toInt();
    // A result without a clip id appears as 0 instead of being dropped, so the comparison still
    // notices it.
    return ids;
}

} // namespace

void TestStandInSearch::serviceAnswersTheFound()
{
    TestSearch::Service search;
    TestHttp::Server server;
    search.attach(server);
    QVERIFY(server.start());
    search.setHits(hits());

    const Answers bars = ask(server.port(), quick("Bars"));
    QCOMPARE(bars.directStatus, 200);
    QCOMPARE(idsOf(QJsonDocument::fromJson(bars.direct).toVariant().toList()), (QList<int> {1, 3}));
    // Creating the cached search returns the count; the clips themselves come with the page.
    QCOMPARE(bars.created.value("results").toInt(), 2);
    QCOMPARE(idsOf(bars.page.value("results").toList()), (QList<int> {1, 3}));
    QCOMPARE(bars.page.value("total").toInt(), 2);

    // Nothing found: no cached search is kept.
    const Answers none = ask(server.port(), quick("Zanzibar"));
    QCOMPARE(none.directStatus, 200);
    QCOMPARE(QJsonDocument::fromJson(none.direct).toVariant().toList(), QVariantList {});
    QCOMPARE(none.created.value("results").toInt(), 0);
    QVERIFY(!none.created.contains("cache_id"));
    // The one left is the search for "Bars", which ask() did not remove.
    QCOMPARE(search.liveCaches().size(), 1);

    const Answers refused = ask(server.port(), filtered({Filter(CREATED, IS_OLDER_THAN, 7)}));
    QCOMPARE(refused.directStatus, 400);
    QCOMPARE(refused.createStatus, 400);
    QCOMPARE(search.liveCaches().size(), 1);
    // Three calls of ask() with two searches each make six. The refused ones are recorded too, and
    // fetching a page adds none.
    QCOMPARE(search.searchTrees().size(), 6);
    server.stop();
}

// No hits are set, so there is no clip to judge the tree against: the refusal has to come from the
// tree itself. Otherwise an unsupported search would look like one that merely found nothing.
void TestStandInSearch::serviceRefusesWithoutHits()
{
    TestSearch::Service search;
    TestHttp::Server server;
    search.attach(server);
    QVERIFY(server.start());
    const Answers refused
        = ask(server.port(), withField(QVariantMap {{"combine", "MATCH_ALL"}}, "ASSET_NLE_ID", "EQUAL_TO", "25"));
    QCOMPARE(refused.directStatus, 400);
    QCOMPARE(refused.createStatus, 400);
    server.stop();
}

// No window is needed: the network classes need just an event loop, and QColor is used here as a
// plain value.
QTEST_GUILESS_MAIN(TestStandInSearch)
#include "tst_standin_search.moc"
