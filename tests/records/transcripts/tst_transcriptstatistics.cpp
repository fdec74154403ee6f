/*
 * Pins how TranscriptStatisticsData turns a list of words into totals, mark counts and one entry
 * per speaker with words, seconds and share of the speaking time, and how that form is written and
 * read back. generate builds the entries from each word's start and end; fromJSON fills them from
 * a map and drops entries that fail. The helpers word and msWord build the input, and the tables
 * name the expected speakers in order.
 */
#include "records/transcripts/TranscriptStatisticsData.h"

#include "GoldenJson.h"
#include "MessageCapture.h"
#include "util/json/JSON.h"

#include <QJsonObject>
#include <QTest>

#include <cmath>

using namespace Qorm;

namespace {

const Media::FrameRate ms(1000, 1, false);
// 30000/1001 frames a second make a frame last about 33.37 milliseconds, which gives the
// truncation row its fractions.
const Media::FrameRate ntsc(30000, 1001, false);

TranscriptionWordData word(int speaker, const Media::Timecode &start, const Media::Timecode &end,
    bool highlight = false, bool strikeThrough = false)
{
    TranscriptionWordData word;
    word.setSpeakerId(speaker);
    word.setStartTime(start);
    word.setEndTime(end);
    word.setHighlight(highlight);
    word.setStrikeThrough(strikeThrough);
    return word;
}

// A word of the given milliseconds, starting at the given second.
TranscriptionWordData msWord(int speaker, int second, int milliseconds, bool highlight = false, bool strike = false)
{
    // Adding a number to a timecode adds units of its own rate, so at 1000 a second 00:00:03:000 +
    // 1250 is 00:00:04:250.
    const Media::Timecode start(0, 0, second, 0, ms);
    return word(speaker, start, start + milliseconds, highlight, strike);
}

struct Expected
{
    int speaker;
    int words;
    float seconds;
    float percentage;
};

} // namespace

// addColumn and QFETCH carry values through the metatype system, and the macro has to stand
// outside the namespace and ahead of that use.
Q_DECLARE_METATYPE(QList<TranscriptionWordData>)
Q_DECLARE_METATYPE(QList<Expected>)

class TestTranscriptStatistics : public QObject
{
    Q_OBJECT

private slots:
    void generating_data();
    void generating();
    void generatedForm();
    void noSpeakingTimeStaysReadable();
    void readingStatistics_data();
    void readingStatistics();
    void readingStopsAtABadCount();
    void speakerEntries();
    void equality();
};

void TestTranscriptStatistics::generating_data()
{
    QTest::addColumn<QList<TranscriptionWordData>>("words");
    QTest::addColumn<int>("highlighted");
    QTest::addColumn<int>("struck");
    QTest::addColumn<QList<Expected>>("speakers");
    QTest::newRow("no words") << QList<TranscriptionWordData>() << 0 << 0 << QList<Expected>();
    // 500 + 1250 + 0 milliseconds make 1.75 seconds; the word of zero length adds no time but is
    // counted.
    QTest::newRow("one speaker has it all") << QList<TranscriptionWordData> {msWord(1, 1, 500), msWord(1, 3, 1250),
        msWord(1, 5, 0)} << 0 << 0 << QList<Expected> {{1, 3, 1.75f, 100.0f}};
    // Each speaker has 3 of the 6 seconds, so both get 50 percent although one has three words and
    // the other a single word.
    QTest::newRow("shares of time, not of words")
        << QList<TranscriptionWordData> {msWord(1, 1, 1000), msWord(2, 2, 3000), msWord(1, 6, 1000), msWord(1, 8, 1000)}
        << 0 << 0 << QList<Expected> {{1, 3, 3.0f, 50.0f}, {2, 1, 3.0f, 50.0f}};
    QTest::newRow("no speaking time at all") << QList<TranscriptionWordData> {msWord(1, 1, 0), msWord(2, 2, 0)} << 0
                                             << 0 << QList<Expected> {{1, 1, 0.0f, 0.0f}, {2, 1, 0.0f, 0.0f}};
    // The negative length counts as 0 rather than taking a second off, so speaker 2 has all the
    // time; the word itself is still counted.
    QTest::newRow("an end before the start counts nothing") << QList<TranscriptionWordData> {
        word(1, Media::Timecode(0, 0, 5, 0, ms), Media::Timecode(0, 0, 4, 0, ms)),
        msWord(2, 6, 2000)} << 0 << 0 << QList<Expected> {{1, 1, 0.0f, 0.0f}, {2, 1, 2.0f, 100.0f}};
    QTest::newRow("no end counts nothing")
        << QList<TranscriptionWordData> {word(1, Media::Timecode(0, 0, 5, 0, ms), Media::Timecode()), msWord(1, 6, 250)}
        << 0 << 0 << QList<Expected> {{1, 2, 0.25f, 100.0f}};
    // One frame of 33.37 milliseconds is cut to 0.033 seconds, and 30 frames last 1.001. The
    // shares are taken from the cut values: 0.033 / 1.034 is about 3.2 percent.
    QTest::newRow("truncated to milliseconds")
        << QList<TranscriptionWordData> {word(1, Media::Timecode(0, 0, 1, 0, ntsc), Media::Timecode(0, 0, 1, 1, ntsc)),
               word(2, Media::Timecode(0, 0, 2, 0, ntsc), Media::Timecode(0, 0, 3, 0, ntsc))}
        << 0 << 0
        << QList<Expected> {{1, 1, 0.033f, 0.033f / 1.034f * 100.0f}, {2, 1, 1.001f, 1.001f / 1.034f * 100.0f}};
    // Marks do not take a word out of the other counts: the struck word still adds to the words
    // and its 0.1 seconds.
    QTest::newRow("marks count everywhere")
        << QList<TranscriptionWordData> {msWord(1, 1, 100, true, true), msWord(1, 2, 100, true), msWord(2, 3, 200)} << 2
        << 1 << QList<Expected> {{1, 2, 0.2f, 50.0f}, {2, 1, 0.2f, 50.0f}};
}

void TestTranscriptStatistics::generating()
{
    QFETCH(QList<TranscriptionWordData>, words);
    QFETCH(int, highlighted);
    QFETCH(int, struck);
    QFETCH(QList<Expected>, speakers);
    TranscriptStatisticsData statistics;
    statistics.generate(words);
    QCOMPARE(statistics.getTotalWords(), words.size());
    QCOMPARE(statistics.getHighlightedWords(), highlighted);
    QCOMPARE(statistics.getStrikethroughWords(), struck);
    const QList<SpeakerStatisticsData> actual = statistics.getSpeakersStatistics();
    // The sizes must agree before the loop, which indexes speakers by the positions of actual; a
    // failed QCOMPARE returns from the test.
    QCOMPARE(actual.size(), speakers.size());
    for (int i = 0; i < actual.size(); ++i) {
        QCOMPARE(actual.at(i).getSpeakerId(), speakers.at(i).speaker);
        QCOMPARE(actual.at(i).getWordsCount(), speakers.at(i).words);
        QCOMPARE(actual.at(i).getSecondsCount(), speakers.at(i).seconds);
        QVERIFY(std::isfinite(actual.at(i).getPercentage()));
        QCOMPARE(actual.at(i).getPercentage(), speakers.at(i).percentage);
    }
    // The record's own fields stay unmarked; the speaker entries are marked.
    QVERIFY(!statistics.isDirty());
    // Since generating marks nothing, the marked form is an empty object; the generated numbers
    // come out in the full form.
    QCOMPARE_JSON(statistics.toJSON(1), QJsonObject());
}

void TestTranscriptStatistics::generatedForm()
{
    TranscriptStatisticsData statistics;
    statistics.generate({msWord(2, 1, 500, true), msWord(1, 2, 500, true, true), msWord(1, 3, 500), msWord(1, 4, 500)});
    QCOMPARE_GOLDEN(statistics.toJSON(0), "records/transcripts/golden/statistics-generated.json");
    QCOMPARE_GOLDEN(statistics.toJSON(3), "records/transcripts/golden/statistics-generated.json");
}

void TestTranscriptStatistics::noSpeakingTimeStaysReadable()
{
    // Shares of no time at all are 0: a share that is no number would be written as null and
    // the speaker dropped on the next read.
    TranscriptStatisticsData statistics;
    statistics.generate({msWord(1, 1, 0), msWord(2, 1, 0)});
    TranscriptStatisticsData back;
    QVERIFY(back.fromJSON(JSON::JSONToVariant(JSON::VariantToJSON(statistics.toJSON(0)))));
    QCOMPARE(back.getSpeakersStatistics().size(), 2);
    QVERIFY(back == statistics);
}

void TestTranscriptStatistics::readingStatistics_data()
{
    QTest::addColumn<QVariantMap>("map");
    QTest::addColumn<bool>("read");
    QTest::addColumn<QList<int>>("speakers");
    const QVariantMap entry {{"speaker_id", 4}, {"words", 2}, {"seconds", 1.5}, {"percentage", 100}};
    // The list held speaker 7 before the read, so an empty result shows that a missing key clears
    // it.
    QTest::newRow("no speakers key empties the list") << QVariantMap {{"total_words", 3}} << true << QList<int>();
    QTest::newRow("a single entry in place of the array")
        << QVariantMap {{"speakers", entry}} << true << QList<int> {4};
    QVariantMap badWords = entry;
    badWords.insert(QStringLiteral("words"), QStringLiteral("two"));
    QVariantMap nullPercentage = entry;
    nullPercentage.insert(QStringLiteral("percentage"), QVariant::fromValue(nullptr));
    QVariantMap nullId = entry;
    nullId.insert(QStringLiteral("speaker_id"), QVariant::fromValue(nullptr));
    // Of the five entries the empty map, the bad word count and the null share fail. The entry
    // with a null id is kept and reports id 0.
    QTest::newRow("failing entries are dropped")
        << QVariantMap {{"speakers", QVariantList {QVariantMap(), badWords, entry, nullPercentage, nullId}}} << true
        << QList<int> {4, 0};
    // An empty map is refused before the list is touched, so speaker 7 stays.
    QTest::newRow("empty") << QVariantMap() << false << QList<int> {7};
}

void TestTranscriptStatistics::readingStatistics()
{
    QFETCH(QVariantMap, map);
    QFETCH(bool, read);
    QFETCH(QList<int>, speakers);
    TranscriptStatisticsData statistics;
    SpeakerStatisticsData old;
    old.setSpeakerId(7);
    statistics.setSpeakersStatistics({old});
    MessageCapture capture;
    QCOMPARE(statistics.fromJSON(map), read);
    QList<int> ids;
    for (const SpeakerStatisticsData &speaker : statistics.getSpeakersStatistics())
        ids << speaker.getSpeakerId();
    QCOMPARE(ids, speakers);
}

void TestTranscriptStatistics::readingStopsAtABadCount()
{
    TranscriptStatisticsData statistics;
    const QVariantMap map {{"total_words", 9}, {"highlighted_words", "many"}, {"strikethrough_words", 2},
        {"speakers", QVariantList {QVariantMap {{"speaker_id", 1}}}}};
    // The bad count stops the read without undoing it. The total and the speakers are taken, while
    // the strikethrough count, 2 in the map, stays 0.
    QVERIFY(!statistics.fromJSON(map));
    QCOMPARE(statistics.getTotalWords(), 9);
    QCOMPARE(statistics.getStrikethroughWords(), 0);
    QCOMPARE(statistics.getSpeakersStatistics().size(), 1);
    QCOMPARE(statistics.dirty(), (QSet<int> {StatisticsSpeakers, StatisticsTotalWords}));
}

void TestTranscriptStatistics::speakerEntries()
{
    SpeakerStatisticsData speaker;
    // A speaker id not yet set is written as null, while the counts are written as 0.
    QCOMPARE_JSON(speaker.toJSON(0),
        QJsonObject({{"speaker_id", QJsonValue()}, {"words", 0}, {"seconds", 0}, {"percentage", 0}}));
    speaker.setSpeakerId(5);
    speaker.clearDirty();
    MessageCapture capture;
    // The words are read, then "long" fails and the percentage is not taken over, so only the word
    // count is marked.
    QVERIFY(!speaker.fromJSON(QVariantMap {{"words", 2}, {"seconds", "long"}, {"percentage", 50}}));
    QCOMPARE(speaker.getWordsCount(), 2);
    QCOMPARE(speaker.getPercentage(), 0.0f);
    QCOMPARE(speaker.dirty(), QSet<int> {SpeakerWordsCount});
    QCOMPARE_JSON(speaker.toJSON(1), QJsonObject({{"words", 2}}));
}

void TestTranscriptStatistics::equality()
{
    SpeakerStatisticsData a;
    a.setSecondsCount(1.0f);
    SpeakerStatisticsData b = a;
    QVERIFY(a == b);
    // NaN is unequal to itself, so a record holding it differs even from itself.
    b.setPercentage(std::nanf(""));
    QVERIFY(a != b);
    QVERIFY(b != b);
    TranscriptStatisticsData first;
    TranscriptStatisticsData second;
    first.setSpeakersStatistics({a});
    QVERIFY(first != second);
    second.setSpeakersStatistics({a});
    // Clearing one side's marks shows that equality compares values, not marks.
    second.clearDirty();
    QVERIFY(first == second);
}

QTEST_GUILESS_MAIN(TestTranscriptStatistics)
#include "tst_transcriptstatistics.moc"
