/*
 * Pins how TranscriptSummariesData condenses words into time intervals: a list per speaker, one
 * for highlighted words and one for struck words. generate sorts the words by start and end and
 * joins neighbours that lie close together; fromJSON reads the same lists using the unit and rate
 * given to the constructor. Small helpers turn strings such as "1 00:00:01 00:00:02 h" into words
 * and the result into lines of text, which the tables compare. The last test reads on one thread
 * while another builds records with a different unit.
 */
#include "records/transcripts/TranscriptSummariesData.h"

#include "GoldenJson.h"
#include "MessageCapture.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QTest>
#include <QThread>

#include <algorithm>
#include <atomic>

using namespace Qorm;

namespace {

const Media::FrameRate ms(1000, 1, false);
const Media::FrameRate pal(25, 1, false);

Media::Timecode at(const QString &clock)
{
    return Media::Timecode::fromString(clock + QStringLiteral(":000"), Media::Timecode::FormatMilliseconds, ms);
}

// "speaker start end [h] [s]", clock times as hh:mm:ss.
TranscriptionWordData word(const QString &description)
{
    // The first three parts are taken by position and must be there; h and s may follow in either
    // order.
    const QStringList parts = description.split(QLatin1Char(' '));
    TranscriptionWordData word;
    word.setSpeakerId(parts.at(0).toInt());
    word.setStartTime(at(parts.at(1)));
    word.setEndTime(at(parts.at(2)));
    word.setHighlight(parts.contains(QStringLiteral("h")));
    word.setStrikeThrough(parts.contains(QStringLiteral("s")));
    return word;
}

QList<TranscriptionWordData> words(const QStringList &descriptions)
{
    QList<TranscriptionWordData> list;
    for (const QString &description : descriptions)
        list << word(description);
    return list;
}

QString intervalsText(const QList<TimeIntervalsData> &intervals)
{
    QStringList texts;
    // left(8) keeps hh:mm:ss, so anything below a second does not show in the compared texts.
    for (const TimeIntervalsData &interval : intervals)
        texts << interval.getStart().toString(Media::Timecode::FormatColon).left(8) + QLatin1Char('-')
                + interval.getEnd().toString(Media::Timecode::FormatColon).left(8);
    return texts.join(QLatin1Char(','));
}

// One line per speaker ("1: from-to,from-to"), then "h: ..." and "s: ..." when not empty.
QStringList summaryText(const TranscriptSummariesData &summaries)
{
    QStringList lines;
    for (const SpeakerSummaryData &speaker : summaries.getSpeakerSummaryData())
        lines
            << QStringLiteral("%1: %2").arg(speaker.getSpeakerId()).arg(intervalsText(speaker.getTimeIntervalsData()));
    if (!summaries.getHighlightedWordsSummaryData().isEmpty())
        lines << QStringLiteral("h: ") + intervalsText(summaries.getHighlightedWordsSummaryData());
    if (!summaries.getStrikethroughWordsSummaryData().isEmpty())
        lines << QStringLiteral("s: ") + intervalsText(summaries.getStrikethroughWordsSummaryData());
    return lines;
}

TranscriptSummariesData generated(const QList<TranscriptionWordData> &list)
{
    TranscriptSummariesData summaries(QStringLiteral("ms"), pal);
    summaries.generate(list);
    return summaries;
}

} // namespace

class TestTranscriptSummaries : public QObject
{
    Q_OBJECT

private slots:
    void generating_data();
    void generating();
    void orderOfTheWordsDoesNotMatter();
    void generatedForms();
    void readingIntervals_data();
    void readingIntervals();
    void readingLists();
    void nullSpeakerIds();
    void equality();
    void readingWhileAnotherThreadBuildsSummaries();
};

void TestTranscriptSummaries::generating_data()
{
    QTest::addColumn<QStringList>("words");
    QTest::addColumn<QStringList>("summary");
    QTest::newRow("no words") << QStringList() << QStringList();
    // The gap from 00:00:02 to 00:00:03 is one second, which still joins; the next row's gap of
    // two seconds does not.
    QTest::newRow("a second apart merges")
        << QStringList {"1 00:00:01 00:00:02", "1 00:00:03 00:00:04"} << QStringList {"1: 00:00:01-00:00:04"};
    QTest::newRow("two seconds apart does not") << QStringList {"1 00:00:01 00:00:02", "1 00:00:04 00:00:05"}
                                                << QStringList {"1: 00:00:01-00:00:02,00:00:04-00:00:05"};
    // The gap is again one second, but it spans a change of minute and the intervals stay apart;
    // the same goes for the hour below.
    QTest::newRow("across a minute") << QStringList {"1 00:00:58 00:00:59", "1 00:01:00 00:01:01"}
                                     << QStringList {"1: 00:00:58-00:00:59,00:01:00-00:01:01"};
    QTest::newRow("across an hour") << QStringList {"1 00:59:58 00:59:59", "1 01:00:00 01:00:01"}
                                    << QStringList {"1: 00:59:58-00:59:59,01:00:00-01:00:01"};
    QTest::newRow("other speakers between") << QStringList {"1 00:00:01 00:00:02", "2 00:00:02 00:00:03",
        "1 00:00:03 00:00:04"} << QStringList {"1: 00:00:01-00:00:04", "2: 00:00:02-00:00:03"};
    // Only marked words count for the highlights: the first ends at second 2, the next marked one
    // starts at 3, so they join and the interval covers the plain word between them.
    QTest::newRow("highlights merge across plain words") << QStringList {"1 00:00:01 00:00:02 h", "1 00:00:02 00:00:03",
        "1 00:00:03 00:00:04 h"} << QStringList {"1: 00:00:01-00:00:04", "h: 00:00:01-00:00:04"};
    QTest::newRow("both marks") << QStringList {"3 00:00:01 00:00:02 h s", "3 00:00:09 00:00:10"}
                                << QStringList {"3: 00:00:01-00:00:02,00:00:09-00:00:10", "h: 00:00:01-00:00:02",
                                       "s: 00:00:01-00:00:02"};
    // A joined interval takes the end of the word that was added last. Here 1-10 is followed by
    // 2-3, which leaves 1-3.
    QTest::newRow("an overlapping word moves the end back")
        << QStringList {"1 00:00:01 00:00:10", "1 00:00:02 00:00:03"} << QStringList {"1: 00:00:01-00:00:03"};
    // Sorting gives speaker 2 (1-1), 2 (1-9), 1 (5-4), 1 (5-5). The last end of each speaker wins,
    // 9 and 5, and speaker 2 is listed first because its words start first.
    QTest::newRow("sorted by start, then end")
        << QStringList {"1 00:00:05 00:00:05", "2 00:00:01 00:00:09", "1 00:00:05 00:00:04", "2 00:00:01 00:00:01"}
        << QStringList {"2: 00:00:01-00:00:09", "1: 00:00:05-00:00:05"};
    QTest::newRow("after midnight sorts first") << QStringList {"1 23:59:58 23:59:59", "1 00:00:01 00:00:02"}
                                                << QStringList {"1: 00:00:01-00:00:02,23:59:58-23:59:59"};
}

void TestTranscriptSummaries::generating()
{
    QFETCH(QStringList, words);
    QFETCH(QStringList, summary);
    // The fetched column hides the helper words, so :: is needed to call the function.
    const TranscriptSummariesData summaries = generated(::words(words));
    QCOMPARE(summaryText(summaries), summary);
    QVERIFY(!summaries.isDirty());
}

void TestTranscriptSummaries::orderOfTheWordsDoesNotMatter()
{
    // Overlapping and zero-length words, for which "ends before the other starts" orders nothing.
    const QList<TranscriptionWordData> list
        = words({"1 00:00:05 00:00:05", "1 00:00:03 00:00:08", "2 00:00:04 00:00:04 h", "1 00:00:05 00:00:06 s",
            "2 00:00:02 00:00:09", "1 00:00:07 00:00:07 h", "2 00:00:12 00:00:13", "1 00:00:01 00:00:02 s"});
    QList<TranscriptionWordData> shuffled = list;
    std::reverse(shuffled.begin(), shuffled.end());
    // The expected text comes from generate itself: the test compares orders of the same words,
    // not a fixed result.
    const QStringList expected = summaryText(generated(list));
    QCOMPARE(summaryText(generated(shuffled)), expected);
    // Moves three words from the front of the reversed list to the back, for a third order that is
    // neither the original nor its mirror.
    std::rotate(shuffled.begin(), shuffled.begin() + 3, shuffled.end());
    QCOMPARE(summaryText(generated(shuffled)), expected);
}

void TestTranscriptSummaries::generatedForms()
{
    const TranscriptSummariesData summaries
        = generated(words({"1 00:00:01 00:00:02 h", "2 00:00:02 00:00:03", "1 00:00:03 00:00:04"}));
    QCOMPARE_GOLDEN(summaries.toJSON(0), "records/transcripts/golden/summaries-generated.json");
    QCOMPARE_JSON(summaries.toJSON(1), QJsonObject());
    TranscriptSummariesData marked(QStringLiteral("ms"), pal);
    // The setter marks the field even for an empty list, and the marked form then writes an empty
    // array.
    marked.setHighlightedWordsSummaryData({});
    QCOMPARE_JSON(marked.toJSON(1), QJsonObject({{"highlights", QJsonArray()}}));
}

void TestTranscriptSummaries::readingIntervals_data()
{
    QTest::addColumn<QString>("unit");
    QTest::addColumn<Media::FrameRate>("rate");
    QTest::addColumn<QVariant>("text");
    QTest::addColumn<Media::Timecode>("time");
    QTest::addColumn<QVariant>("written");
    const Media::Timecode previous(1, 0, 0, 0, pal);
    QTest::newRow("milliseconds") << "ms" << pal << QVariant("00:00:01:500") << Media::Timecode(0, 0, 1, 500, ms)
                                  << QVariant("00:00:01:500");
    QTest::newRow("frames at 25") << "timecode" << pal << QVariant("00:00:01:12") << Media::Timecode(0, 0, 1, 12, pal)
                                  << QVariant("00:00:01:12");
    // A null clears the time under either unit and is written back as null.
    QTest::newRow("null under ms") << "ms" << pal << QVariant::fromValue(nullptr) << Media::Timecode() << QVariant();
    QTest::newRow("null under timecode") << "timecode" << pal << QVariant::fromValue(nullptr) << Media::Timecode()
                                         << QVariant();
    QTest::newRow("another unit leaves the time")
        << "seconds" << pal << QVariant("00:00:01:12") << previous << QVariant("01:00:00:00");
}

void TestTranscriptSummaries::readingIntervals()
{
    QFETCH(QString, unit);
    QFETCH(Media::FrameRate, rate);
    QFETCH(QVariant, text);
    QFETCH(Media::Timecode, time);
    QFETCH(QVariant, written);
    TranscriptSummariesData summaries(unit, rate);
    const QVariantMap interval {{"start", text}, {"end", text}};
    TimeIntervalsData old;
    old.setStart(Media::Timecode(1, 0, 0, 0, pal));
    old.setEnd(Media::Timecode(1, 0, 0, 0, pal));
    summaries.setHighlightedWordsSummaryData({old});
    summaries.clearDirty();
    QVERIFY(summaries.fromJSON(QVariantMap {{"highlights", QVariantList {interval}}}));
    QCOMPARE(summaries.getHighlightedWordsSummaryData().size(), 1);
    // A read interval starts from the default: another unit leaves it null.
    const TimeIntervalsData read = summaries.getHighlightedWordsSummaryData().first();
    QCOMPARE(read.getStart(), unit == QLatin1String("seconds") ? Media::Timecode() : time);
    // The same map is read straight into a filled interval: here an unknown unit keeps the hour
    // already set. clearDirty removes the marks left by the setters, so that isDirty below reports
    // the read alone.
    TimeIntervalsData direct = old;
    direct.clearDirty();
    QVERIFY(direct.fromJSON(interval, unit, rate));
    QCOMPARE(direct.getStart(), time);
    QCOMPARE(direct.toJSON(0).toMap().value(QStringLiteral("end")), written);
    QCOMPARE(direct.isDirty(), unit != QLatin1String("seconds"));
}

void TestTranscriptSummaries::readingLists()
{
    TranscriptSummariesData summaries(QStringLiteral("ms"), pal);
    const QVariantMap interval {{"start", "00:00:01:000"}, {"end", "00:00:02:000"}};
    summaries.setStrikethroughWordsSummaryData({TimeIntervalsData()});
    summaries.clearDirty();
    // An empty map and a number are dropped from the list of highlights. A single map stands in
    // for a list of one, both for speakers and for time_intervals inside it.
    QVERIFY(summaries.fromJSON(QVariantMap {{"highlights", QVariantList {QVariantMap(), 5, interval}},
        {"speakers", QVariantMap {{"speaker_id", 2}, {"time_intervals", interval}}}}));
    QCOMPARE(summaries.getHighlightedWordsSummaryData().size(), 1);
    // The list without a key in the map is emptied, yet the set of marks below does not include
    // it.
    QVERIFY(summaries.getStrikethroughWordsSummaryData().isEmpty());
    QCOMPARE(summaries.getSpeakerSummaryData().size(), 1);
    QCOMPARE(summaries.getSpeakerSummaryData().first().getTimeIntervalsData().size(), 1);
    QCOMPARE(summaries.dirty(), (QSet<int> {SummariesHighlights, SummariesSpeakers}));
    QVERIFY(!summaries.fromJSON(QVariantMap()));
    QVERIFY(!summaries.fromJSON(QVariantList {interval}));
    QCOMPARE(summaries.getHighlightedWordsSummaryData().size(), 1);
}

void TestTranscriptSummaries::nullSpeakerIds()
{
    SpeakerSummaryData speaker;
    QCOMPARE(speaker.toJSON(0).toMap().value(QStringLiteral("speaker_id")), QVariant());
    speaker.setSpeakerId(6);
    MessageCapture capture;
    // A null id does not fail the read and leaves the id as it was, 6.
    QVERIFY(speaker.fromJSON(QVariantMap {{"speaker_id", QVariant::fromValue(nullptr)}}));
    QCOMPARE(speaker.getSpeakerId(), 6);
}

void TestTranscriptSummaries::equality()
{
    const TranscriptSummariesData a = generated(words({"1 00:00:01 00:00:02"}));
    TranscriptSummariesData b(QStringLiteral("timecode"), Media::FrameRate(24, 1, false));
    QVERIFY(a != b);
    // The words carry their own timecodes, so b gets the same intervals as a under another unit
    // and rate.
    b.generate(words({"1 00:00:01 00:00:02"}));
    // Neither the unit nor the rate count.
    QVERIFY(a == b);
    TranscriptSummariesData c = generated(words({"1 00:00:01 00:00:02", "1 00:00:09 00:00:10 h"}));
    QVERIFY(a != c);
}

void TestTranscriptSummaries::readingWhileAnotherThreadBuildsSummaries()
{
    // Each summaries record reads with its own unit and rate: records built meanwhile elsewhere
    // in milliseconds do not change how a timecode summary reads.
    std::atomic<bool> stop {false};
    // Both threads use the counter and the stop flag, hence the atomics. The thread captures these
    // locals by reference and has to end before they go.
    std::atomic<int> built {0};
    QThread *builder = QThread::create([&] {
        while (!stop) {
            TranscriptSummariesData other(QStringLiteral("ms"), Media::FrameRate(30, 1, false));
            other.fromJSON(QVariantMap {{"highlights", QVariantMap {{"start", "00:00:01:500"}}}});
            ++built;
        }
    });
    builder->start();
    const QVariantMap json {{"highlights", QVariantMap {{"start", "00:00:01:12"}, {"end", "00:00:02:00"}}}};
    int read = 0;
    // Going on until both counts are reached makes sure that the two threads really overlap: 2000
    // reads could otherwise finish before the builder starts its work.
    while (read < 2000 || built < 100) {
        TranscriptSummariesData summaries(QStringLiteral("timecode"), pal);
        QVERIFY(summaries.fromJSON(json));
        // value(0) returns a default interval for an empty list, so that case ends in the failure
        // branch below rather than in an index out of range.
        const TimeIntervalsData interval = summaries.getHighlightedWordsSummaryData().value(0);
        if (interval.getStart() != Media::Timecode(0, 0, 1, 12, pal)) {
            // QFAIL returns from the test, so the thread is stopped, awaited and deleted first.
            stop = true;
            builder->wait();
            delete builder;
            QFAIL("a timecode summary read in another unit");
        }
        ++read;
    }
    // The builder's loop ends only when it sees stop, so the flag comes before the wait, and the
    // delete comes after it because a running QThread must not be destroyed.
    stop = true;
    QVERIFY(builder->wait(10000));
    delete builder;
}

QTEST_GUILESS_MAIN(TestTranscriptSummaries)
#include "tst_transcriptsummaries.moc"
