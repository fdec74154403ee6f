/*
 * Checks how transcripts are read from and written to JSON, which fields a read or setter marks as
 * changed, and how statistics and summaries are derived from the words. Word times are text that
 * makes sense only together with a time unit and a frame rate, so timecode tests prepare the
 * transcript with timecodeTranscript() before reading. Larger inputs come from fixtures that also
 * serve as golden output, which makes those tests full round trips. Refused or dropped input is
 * followed through captured debug messages.
 */
#include "records/transcripts/TranscriptionData.h"

#include "GoldenJson.h"
#include "MessageCapture.h"
#include "util/json/JSON.h"

#include <QJsonObject>
#include <QTest>

using namespace Qorm;

namespace {

// With 1000 frames per second the last field of a timecode counts milliseconds, so (0, 0, 1, 500)
// is 1.5 seconds.
const Media::FrameRate ms(1000, 1, false);
// At 25 frames per second the last field runs from 0 to 24.
const Media::FrameRate pal(25, 1, false);

QVariant fixture(const QString &name)
{
    return GoldenJson::load(QStringLiteral("records/transcripts/golden/") + name).toVariant();
}

// Gives one word in its JSON form, with the times as text, so that tests can pass in malformed
// ones.
QVariantMap oneWord(const QString &start, const QString &end)
{
    return QVariantMap {{"word_id", 1}, {"speaker_id", 1}, {"start", start}, {"end", end}, {"word", "w"}};
}

TranscriptionData timecodeTranscript()
{
    TranscriptionData transcript;
    // The type and the rate have to be set before fromJSON(): the type decides which asset id key
    // is read, and the rate is needed to interpret the word times.
    transcript.setSourceAssetType(SequenceAssetType);
    transcript.setAssetFrameRate(pal);
    return transcript;
}

} // namespace

// Lets a whole transcript travel as a QVariant, which the test data column in equality_data()
// requires.
Q_DECLARE_METATYPE(Qorm::TranscriptionData)

class TestTranscriptionData : public QObject
{
    Q_OBJECT

private slots:
    void defaultForm();
    void assetIdKeyFollowsTheType();
    void millisecondTranscript();
    void timecodeTranscript();
    void summariesReadInTheTranscriptsUnit();
    void badTimes();
    void restrictedSetters_data();
    void restrictedSetters();
    void unknownTimeUnitFromJSON();
    void readingSingleValues();
    void leavingWordsOut();
    void dirtyOnlyForm();
    void equality_data();
    void equality();
    void acceptance_data();
    void acceptance();
    void derivedRecords();
    void copiesAreIndependent();
};

void TestTranscriptionData::defaultForm()
{
    QCOMPARE_GOLDEN(TranscriptionData().toJSON(0), "records/transcripts/golden/transcript-default.json");
    QVERIFY(!TranscriptionData().isValid());
}

void TestTranscriptionData::assetIdKeyFollowsTheType()
{
    TranscriptionData transcript;
    MessageCapture capture;
    transcript.setSourceAssetType(SequenceAssetType);
    QVERIFY(capture.debugs().isEmpty());
    QVERIFY(transcript.toJSON(0).toMap().contains(QStringLiteral("sequence_id")));
    // A sequence looks for sequence_id, so the clip_id is ignored, the id stays at -1 and the read
    // reports failure. That nothing is dirty also shows that setting the asset type leaves no
    // mark.
    QVERIFY(!transcript.fromJSON(QVariantMap {{"clip_id", 4}}));
    QCOMPARE(transcript.getAssetTypeId(), -1);
    QVERIFY(!transcript.isDirty());
    QVERIFY(!transcript.fromJSON(QVariantMap()));
    // An unsupported type is reported but still stored, and it keeps using the sequence_id key.
    transcript.setSourceAssetType(ProjectAssetType);
    QCOMPARE(capture.debugs(), QStringList {"Transcriptions are only supported for assets of type Clip or Sequence"});
    QCOMPARE(transcript.getSourceAssetType(), ProjectAssetType);
    QVERIFY(transcript.toJSON(0).toMap().contains(QStringLiteral("sequence_id")));
}

void TestTranscriptionData::millisecondTranscript()
{
    TranscriptionData transcript;
    QVERIFY(transcript.fromJSON(fixture(QStringLiteral("transcript-ms.json"))));
    QCOMPARE(transcript.getTranscriptId(), 12);
    QCOMPARE(transcript.getGenerated(), QDateTime(QDate(2021, 3, 4), QTime(5, 6, 7), Qt::UTC));
    QCOMPARE(transcript.getWords().at(0).getStartTime(), Media::Timecode(0, 0, 1, 500, ms));
    QCOMPARE(transcript.getSpeakers().at(0).getColor(), QColor(Qt::red));
    QCOMPARE(transcript.dirty().size(), 15);
    QCOMPARE_GOLDEN(transcript.toJSON(0), "records/transcripts/golden/transcript-ms.json");
    // The derived records read from the fixture are those the words give.
    const TranscriptionData read = transcript;
    transcript.generateStatistics(true);
    transcript.generateSummaries(true);
    QVERIFY(transcript.getTranscriptStatistics().second == read.getTranscriptStatistics().second);
    QVERIFY(transcript.getTranscriptSummaries().second == read.getTranscriptSummaries().second);
    QCOMPARE_GOLDEN(transcript.toJSON(0), "records/transcripts/golden/transcript-ms.json");
}

void TestTranscriptionData::timecodeTranscript()
{
    // The leading :: is required: inside the class the plain name finds the test slot, which
    // returns nothing.
    TranscriptionData transcript = ::timecodeTranscript();
    QVERIFY(transcript.fromJSON(fixture(QStringLiteral("transcript-timecode.json"))));
    QCOMPARE(transcript.getAssetTypeId(), 31);
    // Frame 24 is the last one of its second at 25 frames per second, so this end time sits right
    // at the limit.
    QCOMPARE(transcript.getWords().at(1).getEndTime(), Media::Timecode(0, 0, 2, 24, pal));
    QCOMPARE_GOLDEN(transcript.toJSON(0), "records/transcripts/golden/transcript-timecode.json");
    const TranscriptionData read = transcript;
    transcript.generateSummaries(true);
    QVERIFY(transcript.getTranscriptSummaries().second == read.getTranscriptSummaries().second);
    // Reading this fixture and generating summaries must not bring statistics into being.
    QVERIFY(!transcript.getTranscriptStatistics().first);
}

void TestTranscriptionData::summariesReadInTheTranscriptsUnit()
{
    // Transcripts made after the read, in another unit, leave the read summaries alone.
    TranscriptionData transcript = ::timecodeTranscript();
    QVERIFY(transcript.fromJSON(fixture(QStringLiteral("transcript-timecode.json"))));
    // This second transcript uses the default unit "ms". If unit or rate were shared between
    // transcripts, generating its summaries would disturb those already read in timecode.
    TranscriptionData other;
    other.generateSummaries(true);
    const TranscriptSummariesData summaries = transcript.getTranscriptSummaries().second;
    QCOMPARE(summaries.timeUnit(), QStringLiteral("timecode"));
    QCOMPARE(summaries.getHighlightedWordsSummaryData().at(0).getStart(), Media::Timecode(0, 0, 2, 0, pal));
    // Summaries get their unit and rate at construction, so a reader of their JSON has to be given
    // the same two values to get equal times.
    TranscriptSummariesData again(summaries.timeUnit(), summaries.frameRate());
    QVERIFY(again.fromJSON(summaries.toJSON(0)));
    QVERIFY(again == summaries);
}

void TestTranscriptionData::badTimes()
{
    TranscriptionData transcript;
    TranscriptionSpeakerData speaker;
    speaker.setSpeakerId(9);
    // Speaker 9 is there to show that the failed read leaves earlier speakers alone. The marks are
    // then cleared, so the dirty set checked below comes from the read.
    transcript.setSpeakers({speaker});
    transcript.clearDirty();
    MessageCapture capture;
    QVERIFY(!transcript.fromJSON(fixture(QStringLiteral("transcript-bad-times.json"))));
    QCOMPARE(capture.debugs().last(), QStringLiteral("Words have invalid time data."));
    QVERIFY(capture.debugs().contains(QStringLiteral("Start time does not preced end time.")));
    QVERIFY(capture.debugs().contains(QStringLiteral("Incorrect time format.")));
    // The one-digit hours word is dropped; the others stay although they do not all validate.
    QCOMPARE(transcript.getWords().size(), 3);
    QCOMPARE(transcript.getVersion(), 7);
    // A failed read is not undone: id, unit and version are taken and marked. The words are
    // replaced as well, yet carry no mark.
    QCOMPARE(transcript.dirty(), (QSet<int> {TranscriptId, TranscriptTimeUnit, TranscriptVersion}));
    QCOMPARE(transcript.getSpeakers().first().getSpeakerId(), 9);
    QVERIFY(!transcript.getTranscriptStatistics().first);
}

void TestTranscriptionData::restrictedSetters_data()
{
    QTest::addColumn<QString>("unit");
    QTest::addColumn<QString>("offset");
    QTest::addColumn<bool>("taken");
    QTest::newRow("accepted") << "timecode"
                              << "absolute" << true;
    QTest::newRow("seconds") << "seconds"
                             << "later" << false;
    // Accepted values are compared with letter case, so "MS" is refused although "ms" is the
    // default.
    QTest::newRow("letter case") << "MS"
                                 << "Relative" << false;
}

void TestTranscriptionData::restrictedSetters()
{
    QFETCH(QString, unit);
    QFETCH(QString, offset);
    QFETCH(bool, taken);
    TranscriptionData transcript;
    transcript.setTimeUnit(unit);
    transcript.setTimeOffset(offset);
    // A refused value leaves the default in place and sets no mark.
    QCOMPARE(transcript.getTimeUnit(), taken ? unit : QStringLiteral("ms"));
    QCOMPARE(transcript.getTimeOffset(), taken ? offset : QStringLiteral("relative"));
    QCOMPARE(transcript.isDirty(), taken);
}

void TestTranscriptionData::unknownTimeUnitFromJSON()
{
    TranscriptionData transcript;
    // Unlike setTimeUnit(), reading JSON stores a unit it does not know. The effect shows in the
    // next read, where times that would be well formed in milliseconds are reported as invalid.
    QVERIFY(transcript.fromJSON(QVariantMap {{"time_unit", "seconds"}, {"words", QVariantList()}}));
    QCOMPARE(transcript.getTimeUnit(), QStringLiteral("seconds"));
    MessageCapture capture;
    QVERIFY(!transcript.fromJSON(QVariantMap {
        {"words", QVariantList {oneWord(QStringLiteral("00:00:01:000"), QStringLiteral("00:00:02:000"))}}}));
    QVERIFY(capture.debugs().contains(QStringLiteral("Words have invalid time data.")));
}

void TestTranscriptionData::readingSingleValues()
{
    TranscriptionData transcript;
    transcript.setLanguages({QStringLiteral("en")});
    transcript.clearDirty();
    MessageCapture capture;
    // Values that cannot be used are skipped one by one without failing the read: the empty list
    // keeps "en", and the null id, the textual version and the malformed uuid set no mark. A
    // single map in place of the word list counts as a list of one.
    QVERIFY(transcript.fromJSON(QVariantMap {{"languages", QVariantList()},
        {"words", oneWord(QStringLiteral("00:00:01:000"), QStringLiteral("00:00:02:000"))},
        {"transcript_id", QVariant::fromValue(nullptr)}, {"version", "seven"}, {"transcript_uuid", "not a uuid"}}));
    QCOMPARE(transcript.getLanguages(), QStringList {"en"});
    QCOMPARE(transcript.getWords().size(), 1);
    QCOMPARE(transcript.getVersion(), 1);
    QCOMPARE(transcript.dirty(), QSet<int> {TranscriptWords});
    QVERIFY(capture.debugs().contains(QStringLiteral("Could not convert type std::nullptr_t")));
    // The second word has a letter in its time and is dropped. The first remains, and the read
    // still succeeds.
    QVERIFY(transcript.fromJSON(QVariantMap {
        {"words", QVariantList {oneWord("00:00:01:000", "00:00:02:000"), oneWord("00:00:0x:000", "00:00:02:000")}}}));
    QCOMPARE(transcript.getWords().size(), 1);
}

void TestTranscriptionData::leavingWordsOut()
{
    TranscriptionData transcript;
    // Setting words also marks them, so the dirty form would normally include them. Switching
    // serialization off has to win in both forms.
    transcript.setWords({TranscriptionWordData()});
    transcript.serializeWords(false);
    QVERIFY(!transcript.toJSON(0).toMap().contains(QStringLiteral("words")));
    QVERIFY(!transcript.toJSON(1).toMap().contains(QStringLiteral("words")));
}

void TestTranscriptionData::dirtyOnlyForm()
{
    TranscriptionData transcript;
    transcript.setTimeUnit(QStringLiteral("timecode"));
    QCOMPARE_JSON(transcript.toJSON(1), QJsonObject({{"time_unit", "timecode"}}));
    // Just one field is marked, yet 13 keys come out, so the additional bit adds unmarked fields
    // to the dirty form.
    QCOMPARE(transcript.toJSON(0x41).toMap().size(), 13);
}

void TestTranscriptionData::equality_data()
{
    QTest::addColumn<TranscriptionData>("other");
    QTest::addColumn<bool>("equal");
    TranscriptionData base;
    base.setTranscriptId(3);
    QTest::newRow("same") << base << true;
    TranscriptionData other = base;
    // None of the members changed from here to the row takes part in equality. Statistics on one
    // side alone do not make two transcripts differ either.
    other.setTranscriptUuid(QUuid::createUuid());
    other.setGenerated(QDateTime::currentDateTimeUtc());
    other.setAssetFrameRate(pal);
    other.setSourceAssetType(SequenceAssetType);
    other.generateStatistics(true);
    QTest::newRow("uuid, date, rate, type and one-sided statistics") << other << true;
    // Starting again from base keeps each of the following rows to a single difference.
    other = base;
    other.setVersion(2);
    QTest::newRow("version") << other << false;
    other = base;
    other.setLanguages({QStringLiteral("en")});
    QTest::newRow("languages") << other << false;
    other = base;
    TranscriptionWordData word;
    word.setWordId(1);
    other.setWords({word});
    QTest::newRow("words") << other << false;
}

void TestTranscriptionData::equality()
{
    QFETCH(TranscriptionData, other);
    QFETCH(bool, equal);
    TranscriptionData base;
    // Has to match the id set in equality_data(), or the "same" row would fail.
    base.setTranscriptId(3);
    QCOMPARE(base == other, equal);
    QCOMPARE(base != other, !equal);
}

void TestTranscriptionData::acceptance_data()
{
    QTest::addColumn<QVariantMap>("map");
    QTest::addColumn<bool>("acceptable");
    // The five keys must be present, but their values may be empty. The later rows each start from
    // this map and spoil one thing.
    const QVariantMap minimal {{"languages", QVariantList()}, {"speakers", QVariantList()}, {"time_offset", ""},
        {"time_unit", ""}, {"words", QVariantList()}};
    QTest::newRow("minimal") << minimal << true;
    QVariantMap without = minimal;
    without.remove(QStringLiteral("languages"));
    QTest::newRow("without languages") << without << false;
    QVariantMap badSpeaker = minimal;
    badSpeaker.insert(QStringLiteral("speakers"), QVariantList {QVariantMap {{"name", "x"}}});
    QTest::newRow("speaker without id") << badSpeaker << false;
    QVariantMap badWord = minimal;
    badWord.insert(QStringLiteral("words"), QVariantList {QVariantMap {{"word", "x"}}});
    QTest::newRow("incomplete word") << badWord << false;
    QVariantMap wordsAsMap = minimal;
    // The map is an incomplete word, which would be refused inside a list. Because it is not a
    // list, its content is not examined.
    wordsAsMap.insert(QStringLiteral("words"), QVariantMap {{"word", "x"}});
    QTest::newRow("words that are no array count as none") << wordsAsMap << true;
}

void TestTranscriptionData::acceptance()
{
    QFETCH(QVariantMap, map);
    QFETCH(bool, acceptable);
    QCOMPARE(TranscriptionData::isValidJSONTranscript(map), acceptable);
}

void TestTranscriptionData::derivedRecords()
{
    TranscriptionData transcript;
    QVERIFY(transcript.fromJSON(fixture(QStringLiteral("transcript-ms.json"))));
    // Reading has marked the fields, so the marks are cleared first to show that generating
    // derived records adds none.
    transcript.clearDirty();
    transcript.generateStatistics(true);
    transcript.generateSummaries(true);
    QVERIFY(!transcript.isDirty());
    // Passing false drops the records. The empty summaries still carry the transcript's unit,
    // while the JSON form leaves the key out.
    transcript.generateStatistics(false);
    transcript.generateSummaries(false);
    QVERIFY(!transcript.getTranscriptStatistics().first);
    QVERIFY(!transcript.getTranscriptSummaries().first);
    QCOMPARE(transcript.getTranscriptSummaries().second.timeUnit(), QStringLiteral("ms"));
    QVERIFY(!transcript.toJSON(0).toMap().contains(QStringLiteral("summaries")));
}

void TestTranscriptionData::copiesAreIndependent()
{
    TranscriptionData transcript;
    QVERIFY(transcript.fromJSON(fixture(QStringLiteral("transcript-ms.json"))));
    TranscriptionData copy = transcript;
    copy.setWords({});
    copy.setDescription(QStringLiteral("changed"));
    QCOMPARE(transcript.getWords().size(), 3);
    QCOMPARE(transcript.getDescription(), QStringLiteral("Press conference"));
    // The copy takes over the marks made by the read, which already cover words and description,
    // so the two setters add nothing new.
    QCOMPARE(copy.dirty(), transcript.dirty());
}

// Runs the slots without a GUI application. The generated moc code is included below because the
// Q_OBJECT class is defined in this source file.
QTEST_GUILESS_MAIN(TestTranscriptionData)
#include "tst_transcriptiondata.moc"
