/*
 * Tests the sample tables of a track one at a time: each is read from the bytes of its atom, or
 * built by its add functions, and queried with values worked out by hand. Data rows carry lists of
 * entries and lists of probes, so a single test body serves many tables. Two tests compare lookups
 * with a simpler calculation over pseudo-random input, and the last two feed all the table types
 * with counts that are too large and with contents cut at each byte. Expected warnings are
 * compared as exact texts in nearly all tests, since they tell a tolerated oddity from a silent
 * one.
 */
#include "media/mov/ChunkOffsetTable.h"
#include "media/mov/ComposTimeToSampleTable.h"
#include "media/mov/SampleSizeTable.h"
#include "media/mov/SampleToChunkTable.h"
#include "media/mov/SyncSampleTable.h"
#include "media/mov/TimeToSampleTable.h"

#include "AtomBytes.h"
#include "MessageCapture.h"

#include <QRandomGenerator>
#include <QtTest>

#include <map>

using namespace AtomBytes;

Q_DECLARE_METATYPE(QList<qint64>)

namespace {

// Whether the factory for the atom type makes a table of the contents.
bool readsTable(const QByteArray &type, const Binary::Reader &reader)
{
    // Reduces the factories, each with its own return type, to one yes or no, so that
    // countsBeyondTheAtom() and cutShort() can name the table in a data row.
    if (type == "stts")
        return bool(Mov::TimeToSampleTable::readFromStts(reader));
    if (type == "ctts")
        return bool(Mov::ComposTimeToSampleTable::readFromCtts(reader));
    if (type == "stsc")
        return bool(Mov::SampleToChunkTable::readFromStsc(reader));
    if (type == "stsz")
        return bool(Mov::SampleSizeTable::readFromStsz(reader));
    if (type == "stco")
        return bool(Mov::ChunkOffsetTable::readFromStco(reader));
    if (type == "co64")
        return bool(Mov::ChunkOffsetTable::readFromCo64(reader));
    if (type == "stss")
        return bool(Mov::SyncSampleTable::readFromStss(reader));
    if (type == "stps")
        return bool(Mov::PartialSyncSampleTable::readFromStps(reader));
    // Ends the program on a type with no factory here, so a misspelt row can't pass as a refused
    // table.
    qFatal("no such table");
}

// Writes the entries as "stts" contents and reads them back. The bytes are gone on return, so the
// table has to hold its runs itself.
std::unique_ptr<Mov::TimeToSampleTable> stts(const QList<QList<qint64>> &entries)
{
    Contents contents(table(entries));
    return Mov::TimeToSampleTable::readFromStts(contents.reader);
}

// The time-to-sample runs as the file format defines them, kept apart from the table under test:
// a map from start time to (first sample, duration), a run covering no time replaced by the
// next, samples found by walking the runs from the first.
struct LinearTimeToSample
{
    // Keyed by start time, with (first sample, duration) as the value.
    std::map<qint64, QPair<int, int>> runs;
    qint64 count = 0;
    qint64 total = 0;

    void add(int n, int d)
    {
        // The assignment is what replaces a run covering no time: total did not move, so the next
        // run has the same key. With {2, 10}, {3, 0}, {2, 5} the run of no duration is stored at
        // 20 and then overwritten by the last one, whose first sample is 5, because count did
        // move.
        runs[total] = qMakePair(int(count), d);
        count += n;
        total += qint64(n) * d;
    }
    // Finds the last run that starts at or before the sample index. For an index before the first
    // run it returns null and leaves *start alone, so callers set it beforehand.
    const QPair<int, int> *runOf(int index, qint64 *start) const
    {
        const QPair<int, int> *found = nullptr;
        for (const auto &run : runs) {
            // Stopping here is right because first samples grow along with start times, the order
            // in which the map is walked.
            if (run.second.first > index)
                break;
            found = &run.second;
            *start = run.first;
        }
        return found;
    }
    qint64 startTime(int index) const
    {
        qint64 start = 0;
        const QPair<int, int> *run = runOf(index, &start);
        // An index past the last sample is carried on at the last duration: after a single run {2,
        // 7}, sample 9 starts at 63. The table under test does the same.
        return run ? start + qint64(run->second) * (index - run->first) : 0;
    }
    int duration(int index) const
    {
        qint64 start = 0;
        const QPair<int, int> *run = runOf(index, &start);
        return run ? run->second : 0;
    }
    int sampleForTime(qint64 t) const
    {
        // Needs 0 <= t < total. The first run starts at 0, so upper_bound() is then never the
        // first element and the step back is valid. The run found covers some time, so its
        // duration is not 0 and the division is allowed.
        auto run = runs.upper_bound(t);
        --run;
        return int(run->second.first + (t - run->first) / run->second.second);
    }
};

} // namespace

// One slot per behaviour, with its rows in the slot of the same name plus "_data". The private
// helpers above are shared between several of them.
class TestTables : public QObject
{
    Q_OBJECT

private slots:
    void timeToSample_data();
    void timeToSample();
    void timeToSampleTimeOutOfRange();
    void timeToSampleRefused_data();
    void timeToSampleRefused();
    void timeToSampleLikeLinearWalk();
    void fragmentsAtDecodeTimes_data();
    void fragmentsAtDecodeTimes();
    void composition();
    void sampleToChunk_data();
    void sampleToChunk();
    void sampleToChunkRefused_data();
    void sampleToChunkRefused();
    void sampleSizes();
    void sampleSizeRanges();
    void sampleSizesRefused();
    void chunkOffsets();
    void syncSamples();
    void countsBeyondTheAtom_data();
    void countsBeyondTheAtom();
    void cutShort_data();
    void cutShort();
};

// Probes: {0, time, sample} for sampleForTime, {1, index, start} for sampleStartTime and
// {2, index, duration} for sampleDuration.
void TestTables::timeToSample_data()
{
    QTest::addColumn<QList<QList<qint64>>>("entries");
    QTest::addColumn<qint64>("total");
    QTest::addColumn<bool>("sameDuration");
    QTest::addColumn<QList<QList<qint64>>>("probes");

    // The runs end at 30 and at 30 + 2 * 20 = 70. Time 69 is sample 3 + (69 - 30) / 20 = 4. Index
    // 5, one past the last sample, starts at the total, and index 7 still has the last duration.
    QTest::newRow("3 of 10, 2 of 20") << QList<QList<qint64>> {{3, 10}, {2, 20}} << qint64(70) << false
                                      << QList<QList<qint64>> {{0, 0, 0}, {0, 29, 2}, {0, 30, 3}, {0, 69, 4},
                                             {1, 4, 50}, {1, 5, 70}, {1, 2, 20}, {2, 7, 20}, {2, 2, 10}, {2, 3, 20}};
    QTest::newRow("a run of no samples replaced") << QList<QList<qint64>> {{0, 10},
        {4, 25}} << qint64(100) << false << QList<QList<qint64>> {{1, 0, 0}, {2, 0, 25}, {0, 99, 3}, {1, 3, 75}};
    // The run of no samples leaves no trace, so it doesn't count as a second entry when durations
    // are compared.
    QTest::newRow("a replaced run of the same duration") << QList<QList<qint64>> {{0, 25}, {4, 25}} << qint64(100)
                                                         << true << QList<QList<qint64>> {{2, 0, 25}, {0, 50, 2}};
    // Samples 2 to 4 last no time and have no run of their own once the next run takes over their
    // start of 20. Sample 3 is then counted from the run before: start 3 * 10 = 30, duration 10.
    // Time 20 belongs to sample 5, which lasts.
    QTest::newRow("samples of no duration, then others")
        << QList<QList<qint64>> {{2, 10}, {3, 0}, {2, 5}} << qint64(30) << false
        << QList<QList<qint64>> {{0, 19, 1}, {0, 20, 5}, {0, 29, 6}, {1, 3, 30}, {2, 3, 10}, {1, 5, 20}, {2, 5, 5}};
    // 100000000 * 3000 is far beyond 32 bits, so an int product anywhere in the lookups would show
    // here.
    QTest::newRow("one long run") << QList<QList<qint64>> {{100000000, 3000}} << qint64(300000000000) << true
                                  << QList<QList<qint64>> {{0, 299999999999, 99999999}, {1, 99999999, 299999997000},
                                         {1, 100000000, 300000000000}};
    // Below the first sample both lookups give 0. Above the last one they carry on: 9 * 7 = 63.
    QTest::newRow("indexes before the first run") << QList<QList<qint64>> {
        {2, 7}} << qint64(14) << true << QList<QList<qint64>> {{1, -1, 0}, {2, -1, 0}, {2, 9, 7}, {1, 9, 63}};
    QTest::newRow("empty") << QList<QList<qint64>>() << qint64(0) << true
                           << QList<QList<qint64>> {{1, 0, 0}, {2, 0, 0}, {1, 5, 0}};
}

void TestTables::timeToSample()
{
    QFETCH(QList<QList<qint64>>, entries);
    QFETCH(qint64, total);
    QFETCH(bool, sameDuration);
    QFETCH(QList<QList<qint64>>, probes);

    MessageCapture capture;
    const auto table = stts(entries);
    QVERIFY(table);
    QCOMPARE(table->totalTime(), total);
    QCOMPARE(table->allSamplesHaveSameDuration(), sameDuration);
    for (const QList<qint64> &probe : probes) {
        // One test row makes many probes, so a failure has to say which of them it was.
        const QString what = QString("probe %1 of %2").arg(probe[0]).arg(probe[1]);
        // The first number of a probe picks the lookup: 0 for the sample at a time, 1 for the
        // start of a sample, anything else for its duration.
        if (probe[0] == 0)
            QVERIFY2(table->sampleForTime(probe[1]) == probe[2], qPrintable(what));
        else if (probe[0] == 1)
            QVERIFY2(table->sampleStartTime(int(probe[1])) == probe[2], qPrintable(what));
        else
            QVERIFY2(table->sampleDuration(int(probe[1])) == probe[2], qPrintable(what));
    }
    QCOMPARE(capture.warnings(), QStringList());
}

void TestTables::timeToSampleTimeOutOfRange()
{
    const auto table = stts({{3, 10}, {2, 20}});
    MessageCapture capture;
    // The total itself is already out of range. Both a late and a negative time are answered with
    // the last sample, 4, and a warning, unlike in SampleTable, which gives no index.
    QCOMPARE(table->sampleForTime(70), 4);
    QCOMPARE(table->sampleForTime(-1), 4);
    QCOMPARE(capture.warnings(),
        (QStringList {
            "Mov::TimeToSampleTable: time 70 out of range 70", "Mov::TimeToSampleTable: time -1 out of range 70"}));
    // The end of a run is exclusive: 29 is in the run that starts at 0, and 30 in the one whose
    // first sample is 3. A negative time has no run and gives null.
    QCOMPARE(table->rangeContainingTime(29)->startTime, 0);
    QCOMPARE(table->rangeContainingTime(30)->firstSample, 3);
    QVERIFY(!table->rangeContainingTime(-1));
}

void TestTables::timeToSampleRefused_data()
{
    QTest::addColumn<QList<QList<qint64>>>("entries");
    QTest::addColumn<QString>("warning");

    // The bad entry comes second, so a good run already read doesn't save the table.
    QTest::newRow("negative count") << QList<QList<qint64>> {{2, 10}, {-1, 10}}
                                    << "Mov::TimeToSampleTable: bad entry -1 10";
    QTest::newRow("negative duration") << QList<QList<qint64>> {{2, -10}} << "Mov::TimeToSampleTable: bad entry 2 -10";
    // 0x7fffffff + 1 samples can't be numbered with an int. Each of the two entries would be
    // acceptable by itself.
    QTest::newRow("more samples than an index counts") << QList<QList<qint64>> {
        {0x7fffffff, 1}, {1, 1}} << "Mov::TimeToSampleTable: too many samples or too long 2147483647 1 2147483647 1";
}

void TestTables::timeToSampleRefused()
{
    QFETCH(QList<QList<qint64>>, entries);
    QFETCH(QString, warning);

    MessageCapture capture;
    QVERIFY(!stts(entries));
    // Exactly one warning: reading stops at the entry it refuses.
    QCOMPARE(capture.warnings(), QStringList {warning});
}

void TestTables::timeToSampleLikeLinearWalk()
{
    // Variable-rate tables of many runs, runs of no samples and of no duration among them: the
    // binary searches give what the walk over the runs gives, for every sample and every time
    // on and beside a boundary.
    QRandomGenerator random(67);
    // The generator has a fixed seed, so a failing round comes out the same on the next run.
    for (int round = 0; round < 60; ++round) {
        QList<QList<qint64>> entries;
        LinearTimeToSample linear;
        const int runs = random.bounded(1, 120);
        for (int r = 0; r < runs; ++r) {
            // About one run in ten has no samples and one in twelve no duration. The others have 1
            // to 8 samples lasting 1 to 3003 each, as the upper bound is exclusive.
            const int n = random.bounded(10) == 0 ? 0 : random.bounded(1, 9);
            const int d = random.bounded(12) == 0 ? 0 : int(random.bounded(1, 3004));
            entries << QList<qint64> {n, d};
            // The model gets the same run as the entry list, so the two can differ only in how
            // they look things up.
            linear.add(n, d);
        }
        const auto table = stts(entries);
        QVERIFY(table);
        QCOMPARE(table->totalTime(), linear.total);
        // Goes two indexes below the first sample and three past the last, where both sides have
        // to agree on the rules for indexes out of range.
        for (int i = -2; i < linear.count + 3; ++i) {
            QCOMPARE(table->sampleStartTime(i), linear.startTime(i));
            QCOMPARE(table->sampleDuration(i), linear.duration(i));
            const qint64 start = linear.startTime(i);
            // The start of a sample and the times on both sides of it, the places where a binary
            // search that is off by one picks the wrong run.
            for (qint64 t : {start - 1, start, start + 1}) {
                // Times outside the table are left out: the table would warn about them, and the
                // model is not defined there.
                if (t >= 0 && t < linear.total)
                    QCOMPARE(table->sampleForTime(t), linear.sampleForTime(t));
            }
        }
    }
}

// Totals, gaps and durations for fragments that name their own start. In the row "a gap", three
// samples end at 30 and the next two start at 50, so the total is 70, and times 30 to 49 belong to
// sample 2 although it lasts 10.
void TestTables::fragmentsAtDecodeTimes_data()
{
    QTest::addColumn<QList<QList<qint64>>>("fragments");
    QTest::addColumn<qint64>("total");
    QTest::addColumn<bool>("gaps");
    QTest::addColumn<bool>("sameDuration");
    QTest::addColumn<bool>("onlyLastShorter");
    QTest::addColumn<QList<QList<qint64>>>("probes");
    QTest::addColumn<QStringList>("warnings");

    // Fragments of count, duration and start (-1 for none); probes as above. A time in a gap
    // lies in the sample before it.
    QTest::newRow("a gap") << QList<QList<qint64>> {{3, 10, -1}, {2, 10, 50}} << qint64(70) << true << true << false
                           << QList<QList<qint64>> {{1, 3, 50}, {1, 4, 60}, {0, 30, 2}, {0, 49, 2}, {0, 50, 3},
                                  {0, 69, 4}, {2, 3, 10}}
                           << QStringList();
    // The gap can also come before any sample: the first one starts at 40, and the total counts
    // from 0, 40 + 2 * 10 = 60.
    QTest::newRow("a gap before the first")
        << QList<QList<qint64>> {{2, 10, 40}} << qint64(60) << true << true << false
        << QList<QList<qint64>> {{1, 0, 40}, {1, 1, 50}, {0, 55, 1}} << QStringList();
    // A start equal to the end so far, 30, leaves no gap and gives what a fragment without a start
    // would.
    QTest::newRow("at the end") << QList<QList<qint64>> {{3, 10, -1}, {2, 10, 30}} << qint64(50) << false << true
                                << false << QList<QList<qint64>> {{1, 3, 30}, {0, 45, 4}} << QStringList();
    // A start of 20 would overlap the samples up to 30. The fragment is moved to 30 with a
    // warning, so start times never run backwards.
    QTest::newRow("back before the end")
        << QList<QList<qint64>> {{3, 10, -1}, {2, 10, 20}} << qint64(50) << false << true << false
        << QList<QList<qint64>> {{1, 3, 30}, {0, 45, 4}}
        << QStringList {"Mov::TimeToSampleTable: fragment decode time 20 before the end of the samples so far 30 - "
                        "placed at the end"};
    // A shorter sample at the very end makes the durations unequal, but is reported apart by
    // onlyLastSampleShorter().
    QTest::newRow("a shorter last sample") << QList<QList<qint64>> {{3, 10, -1}, {1, 4, -1}} << qint64(34) << false
                                           << false << true << QList<QList<qint64>> {{2, 3, 4}} << QStringList();
    // The sample of duration 4 is followed by another, so it is no longer the last one, and
    // onlyLastSampleShorter() must turn false again.
    QTest::newRow("a shorter sample, not the last")
        << QList<QList<qint64>> {{3, 10, -1}, {1, 4, -1}, {1, 10, -1}} << qint64(44) << false << false << false
        << QList<QList<qint64>> {{1, 4, 34}} << QStringList();
}

void TestTables::fragmentsAtDecodeTimes()
{
    QFETCH(QList<QList<qint64>>, fragments);
    QFETCH(qint64, total);
    QFETCH(bool, gaps);
    QFETCH(bool, sameDuration);
    QFETCH(bool, onlyLastShorter);
    QFETCH(QList<QList<qint64>>, probes);
    QFETCH(QStringList, warnings);

    MessageCapture capture;
    Mov::TimeToSampleTable table;
    for (const QList<qint64> &fragment : fragments)
        QVERIFY(table.addFragment(int(fragment[0]), int(fragment[1]), fragment[2]));
    QCOMPARE(table.totalTime(), total);
    QCOMPARE(table.hasGaps(), gaps);
    QCOMPARE(table.allSamplesHaveSameDuration(), sameDuration);
    QCOMPARE(table.onlyLastSampleShorter(), onlyLastShorter);
    for (const QList<qint64> &probe : probes) {
        const QString what = QString("probe %1 of %2").arg(probe[0]).arg(probe[1]);
        if (probe[0] == 0)
            QVERIFY2(table.sampleForTime(probe[1]) == probe[2], qPrintable(what));
        else if (probe[0] == 1)
            QVERIFY2(table.sampleStartTime(int(probe[1])) == probe[2], qPrintable(what));
        else
            QVERIFY2(table.sampleDuration(int(probe[1])) == probe[2], qPrintable(what));
    }
    QCOMPARE(capture.warnings(), warnings);
}

void TestTables::composition()
{
    MessageCapture capture;
    // Offsets are signed: the second entry is written as a 32-bit pattern and has to come back as
    // -2, not as a large positive number.
    Contents contents(table({{2, 1}, {3, quint32(-2)}}));
    const auto offsets = Mov::ComposTimeToSampleTable::readFromCtts(contents.reader);
    QVERIFY(offsets);
    QCOMPARE(offsets->sampleCount(), 5);
    QCOMPARE(offsets->offsetForSample(0), 1);
    QCOMPARE(offsets->offsetForSample(1), 1);
    QCOMPARE(offsets->offsetForSample(2), -2);
    QCOMPARE(offsets->offsetForSample(4), -2);
    QCOMPARE(capture.warnings(), QStringList());
    // Outside the samples the offset is 0, which means no shift, and there is a warning, in
    // contrast with the time lookups above, which carry the last run on.
    QCOMPARE(offsets->offsetForSample(5), 0);
    QCOMPARE(offsets->offsetForSample(-1), 0);
    QCOMPARE(capture.warnings(),
        (QStringList {
            "Mov::ComposTimeToSampleTable: out of range 5 5", "Mov::ComposTimeToSampleTable: out of range -1 5"}));
    // Samples 0 and 1 belong to the first entry, so the entry holding sample 3 begins with sample
    // 2.
    QCOMPARE(offsets->entryContainingSample(3)->firstSample, 2);

    // Version 1 reads the same; a run of no samples is replaced by the next.
    Contents version1(full(1) + table({{0, 7}, {2, 3}}).mid(4));
    // The contents have their first 4 bytes, version and flags, exchanged for those of version 1.
    // The entry {0, 7} covers no sample, so sample 0 has the offset 3.
    const auto second = Mov::ComposTimeToSampleTable::readFromCtts(version1.reader);
    QCOMPARE(second->sampleCount(), 2);
    QCOMPARE(second->offsetForSample(0), 3);

    capture.clear();
    Contents negative(table({{-2, 3}}));
    // A negative run length refuses the whole table, as it does for "stts".
    QVERIFY(!Mov::ComposTimeToSampleTable::readFromCtts(negative.reader));
    QCOMPARE(capture.warnings(), QStringList {"Mov::ComposTimeToSampleTable: bad entry -2 3"});
}

// Probes: {sample, chunk, first sample in the chunk, samples in the chunk}.
void TestTables::sampleToChunk_data()
{
    QTest::addColumn<QList<QList<qint64>>>("entries");
    QTest::addColumn<QList<QList<qint64>>>("probes");
    QTest::addColumn<QStringList>("warnings");

    // Entries number chunks from 1, lookups from 0. Chunks 0 and 1 hold samples 0 to 7. From chunk
    // 2 there are 2 each, so sample 100 is in chunk 2 + (100 - 8) / 2 = 48, whose first sample is
    // 8 + 46 * 2 = 100.
    QTest::newRow("4 per chunk, then 2 from chunk 3")
        << QList<QList<qint64>> {{1, 4, 1}, {3, 2, 1}}
        << QList<QList<qint64>> {{0, 0, 0, 4}, {7, 1, 4, 4}, {8, 2, 8, 2}, {11, 3, 10, 2}, {100, 48, 100, 2}}
        << QStringList();
    // Nothing is said about chunks 1 and 2, so sample 0 is taken to be in the first chunk that is
    // described, index 2.
    QTest::newRow("first entry at chunk 3")
        << QList<QList<qint64>> {{3, 5, 1}} << QList<QList<qint64>> {{0, 2, 0, 5}, {5, 3, 5, 5}} << QStringList();
    // Chunks 0 to 3 hold 2 samples each, so chunk 4 starts with sample 8 and holds 3. The entry
    // for chunk 4 after that for chunk 5 changes nothing.
    QTest::newRow("an entry out of order is ignored")
        << QList<QList<qint64>> {{1, 2, 1}, {5, 3, 1}, {4, 9, 1}} << QList<QList<qint64>> {{8, 4, 8, 3}, {11, 5, 11, 3}}
        << QStringList {"Mov::SampleToChunkTable: out of order, ignoring entry"};
    // The later entry wins where two start at the same chunk: all of samples 0 to 5 are in chunk
    // 0.
    QTest::newRow("same first chunk replaces")
        << QList<QList<qint64>> {{1, 2, 1}, {1, 6, 1}} << QList<QList<qint64>> {{5, 0, 0, 6}} << QStringList();
    // The first three chunks hold nothing, so sample 0 is the first one of chunk index 3.
    QTest::newRow("after no samples per chunk") << QList<QList<qint64>> {{1, 0, 1}, {4, 3, 1}}
                                                << QList<QList<qint64>> {{0, 3, 0, 3}, {4, 4, 3, 3}} << QStringList();
    // A last run with 0 samples per chunk can't be divided by. Samples from 2 on are all answered
    // with its first chunk and a count of 0.
    QTest::newRow("no samples per chunk, last")
        << QList<QList<qint64>> {{1, 2, 1}, {2, 0, 1}}
        << QList<QList<qint64>> {{1, 0, 0, 2}, {2, 1, 2, 0}, {50, 1, 2, 0}} << QStringList();
    // A negative sample is answered with the first chunk of the first run, plus a warning.
    QTest::newRow("a negative sample") << QList<QList<qint64>> {{2, 3, 1}} << QList<QList<qint64>> {{-5, 1, 0, 3}}
                                       << QStringList {"Mov::SampleToChunkTable: sample -5 out of range"};
    // Three chunks of 0x40000000 samples put the second entry's first sample at 3221225472, past
    // the largest int, so that entry is dropped. Sample 0x7ffffffe is then found through the first
    // entry, in chunk 1.
    QTest::newRow("a run starting past the last index")
        << QList<QList<qint64>> {{1, 0x40000000, 1}, {4, 1, 1}}
        << QList<QList<qint64>> {{0x7ffffffe, 1, 0x40000000, 0x40000000}}
        << QStringList {"Mov::SampleToChunkTable: first sample out of range, ignoring entry 3221225472"};
    // The first chunk has index 0x7ffffffe, and with one sample per chunk sample 5 would be five
    // further on. The chunk index stops at the largest int instead of wrapping.
    QTest::newRow("chunks past the largest index")
        << QList<QList<qint64>> {{0x7fffffff, 1, 1}} << QList<QList<qint64>> {{5, 0x7fffffff, 5, 1}} << QStringList();
}

void TestTables::sampleToChunk()
{
    QFETCH(QList<QList<qint64>>, entries);
    QFETCH(QList<QList<qint64>>, probes);
    QFETCH(QStringList, warnings);

    MessageCapture capture;
    // The bytes have to be made before the next line: the local variable declared there hides the
    // function table().
    Contents contents(table(entries));
    const auto table = Mov::SampleToChunkTable::readFromStsc(contents.reader);
    QVERIFY(table);
    for (const QList<qint64> &probe : probes) {
        // The three results start at -1, so one that the lookup leaves unset can't match a probe
        // by chance.
        int chunk = -1;
        int first = -1;
        int count = -1;
        table->chunkForSample(int(probe[0]), chunk, first, count);
        // Compared as one list with the sample in front, in the order the probes are written in.
        QCOMPARE((QList<qint64> {probe[0], chunk, first, count}), probe);
    }
    QCOMPARE(capture.warnings(), warnings);
}

void TestTables::sampleToChunkRefused_data()
{
    QTest::addColumn<QList<QList<qint64>>>("entries");
    QTest::addColumn<QString>("warning");

    // Chunk numbers start at 1. A 0 is refused even after a good entry, unlike an entry that is
    // merely out of order, which is ignored.
    QTest::newRow("first chunk 0") << QList<QList<qint64>> {{1, 2, 1}, {0, 2, 1}}
                                   << "Mov::Reader: bad first chunk number";
    QTest::newRow("negative first chunk") << QList<QList<qint64>> {{-3, 2, 1}} << "Mov::Reader: bad first chunk number";
    QTest::newRow("negative samples per chunk")
        << QList<QList<qint64>> {{1, -2, 1}} << "Mov::SampleToChunkTable: bad samples per chunk -2";
}

void TestTables::sampleToChunkRefused()
{
    QFETCH(QList<QList<qint64>>, entries);
    QFETCH(QString, warning);

    MessageCapture capture;
    Contents contents(table(entries));
    QVERIFY(!Mov::SampleToChunkTable::readFromStsc(contents.reader));
    QCOMPARE(capture.warnings(), QStringList {warning});

    // Without runs, every sample is in chunk 0.
    Mov::SampleToChunkTable empty;
    int chunk = -1, first = -1, count = -1;
    // All three results are written even without runs, with a count of 0 to say that the chunk
    // holds nothing known.
    empty.chunkForSample(3, chunk, first, count);
    QCOMPARE((QList<int> {chunk, first, count}), (QList<int> {0, 0, 0}));
}

// Follows the table through its forms: one constant size, a constant size with a list behind it,
// and a list alone. add() fills a table up to the count in its header, while addFragment() extends
// it beyond.
void TestTables::sampleSizes()
{
    MessageCapture capture;
    Contents constant(stsz(512, 10));
    const auto fixed = Mov::SampleSizeTable::readFromStsz(constant.reader);
    QVERIFY(fixed);
    QCOMPARE(fixed->sampleCount(), 10);
    QCOMPARE(fixed->sizeOfSample(3), 512);
    // The end is exclusive, so samples 2 to 5 give 4 * 512. A range whose end lies before its
    // start is empty and gives 0 without a warning.
    QCOMPARE(fixed->sizeOfRange(2, 6), 2048);
    QCOMPARE(fixed->sizeOfRange(6, 2), 0);
    QCOMPARE(capture.warnings(), QStringList());
    QCOMPARE(fixed->sizeOfSample(10), 0);
    // add() has nothing to fill in where one size stands for all samples, so it warns and leaves
    // the count at 10.
    fixed->add(100);
    QCOMPARE(fixed->sampleCount(), 10);
    QCOMPARE(capture.warnings(),
        (QStringList {"Mov::SampleSizeTable: out of range 10 10",
            "Mov::SampleSizeTable: refusing to add sample  because we already have a constant size"}));
    // Fragments count samples of the constant size, and list others after them.
    capture.clear();
    // Equal to the constant size, so 2 is simply added to the count and no list is begun.
    fixed->addFragment(512, 2);
    QCOMPARE(fixed->sampleCount(), 12);
    QCOMPARE(fixed->constantSize(), 512);
    fixed->addFragment(100);
    // This sample has the constant size too, but it follows the listed one of 100 bytes, so it has
    // to be listed as well or the order of the samples would be lost.
    fixed->addFragment(512);
    QCOMPARE(fixed->sampleCount(), 14);
    QCOMPARE(fixed->sizeOfSample(11), 512);
    QCOMPARE(fixed->sizeOfSample(12), 100);
    QCOMPARE(fixed->sizeOfSample(13), 512);
    // Samples 10 and 11 are counted, 12 and 13 are listed: the range crosses from one form to the
    // other.
    QCOMPARE(fixed->sizeOfRange(10, 14), 512 * 3 + 100);
    QCOMPARE(fixed->sizeOfRange(0, 13), 512 * 12 + 100);
    QCOMPARE(capture.warnings(), QStringList());
    // A table without samples takes its first fragment size as its constant; where sizes do not
    // matter (sound counted in sample sets) any size extends it.
    Contents emptyTable(stsz(0, 0));
    const auto adopting = Mov::SampleSizeTable::readFromStsz(emptyTable.reader);
    adopting->addFragment(4, 1000);
    // With the last argument false, the size 6 is not compared. The 10 samples are counted at the
    // constant size of 4, which gives 1010 * 4 = 4040 bytes.
    adopting->addFragment(6, 10, false);
    QCOMPARE(adopting->sampleCount(), 1010);
    QCOMPARE(adopting->constantSize(), 4);
    QCOMPARE(adopting->sizeOfRange(0, 1010), 4040);
    // A negative size is refused with a warning and the table stays as it was.
    adopting->addFragment(-1);
    QCOMPARE(adopting->sampleCount(), 1010);
    QCOMPARE(capture.warnings(), QStringList {"Mov::SampleSizeTable: bad size -1"});

    capture.clear();
    Contents listed(stsz(0, 3, {10, 20, 30}));
    const auto sizes = Mov::SampleSizeTable::readFromStsz(listed.reader);
    QVERIFY(sizes);
    QCOMPARE(sizes->sizeOfRange(0, 3), 60);
    QCOMPARE(sizes->sizeOfRange(1, 2), 20);
    QCOMPARE(capture.warnings(), QStringList());
    // A range that reaches outside is cut to the samples there are: 2 to 3 gives 30, and 0 to 1
    // gives 10.
    QCOMPARE(sizes->sizeOfRange(2, 5), 30);
    QCOMPARE(sizes->sizeOfRange(-2, 1), 10);
    QCOMPARE(capture.warnings(),
        (QStringList {"Mov::SampleSizeTable: out of range 2 5 3", "Mov::SampleSizeTable: out of range -2 1 3"}));
    capture.clear();
    // The header announced 3 samples and 3 are listed, so add() refuses a fourth, which
    // addFragment() then takes.
    sizes->add(40);
    QCOMPARE(capture.warnings(),
        QStringList {"Mov::SampleSizeTable: refusing to add sample  because we already have enough"});
    sizes->addFragment(40);
    QCOMPARE(sizes->sampleCount(), 4);
    QCOMPARE(sizes->sizeOfSample(3), 40);
    QCOMPARE(sizes->sizeOfRange(0, 4), 100);

    // Long tables are read a piece at a time; sizes on both sides of a piece's end.
    QList<int> many;
    // The sizes repeat every 1000, so neighbours differ, and a sample lost or read twice where two
    // pieces meet shifts the values after it: sample 65535 is 535 and sample 65536 is 536.
    for (int i = 0; i < 100000; ++i)
        many << i % 1000;
    Contents longTable(stsz(0, many.size(), many));
    const auto longSizes = Mov::SampleSizeTable::readFromStsz(longTable.reader);
    QVERIFY(longSizes);
    for (int i : {0, 65535, 65536, 65537, 99999})
        QCOMPARE(longSizes->sizeOfSample(i), i % 1000);

    // A count of 0 or below lists nothing; the count stays as read.
    Contents none(stsz(0, -3));
    QCOMPARE(Mov::SampleSizeTable::readFromStsz(none.reader)->sampleCount(), -3);
}

void TestTables::sampleSizeRanges()
{
    // The running sums give the byte counts of every range, across and within their blocks,
    // fragment sizes included.
    QRandomGenerator random(7);
    QList<int> list;
    for (int i = 0; i < 700; ++i)
        list << int(random.bounded(0, 5000));
    Contents contents(stsz(0, list.size(), list));
    const auto sizes = Mov::SampleSizeTable::readFromStsz(contents.reader);
    // Sizes 0, 3, 6 up to 207, appended to the table and to the reference list alike, which makes
    // 770 samples.
    for (int i = 0; i < 70; ++i) {
        sizes->addFragment(i * 3);
        list << i * 3;
    }
    // before[i] is the sum of the first i sizes, starting with 0 for none, so a range is the
    // difference of two entries.
    QList<qint64> before {0};
    for (int size : list)
        before << before.last() + size;
    // Starts on and next to multiples of 64, at the last sample from the atom (699), at the first
    // fragment samples (700, 701) and at the last sample of all (769).
    for (int first : {0, 1, 63, 64, 65, 127, 128, 300, 699, 700, 701, 769}) {
        // The step varies from 1 to 17 with the end itself, so ends fall at many distances from
        // the start without trying each one. The first range is empty and must give 0.
        for (int end = first; end <= list.size(); end += 1 + end % 17)
            QCOMPARE(sizes->sizeOfRange(first, end), before[end] - before[first]);
    }
}

void TestTables::sampleSizesRefused()
{
    MessageCapture capture;
    Contents negative(stsz(0, 3, {10, -20, 30}));
    QVERIFY(!Mov::SampleSizeTable::readFromStsz(negative.reader));
    // A negative constant is refused although it lists no sizes, as any range computed from it
    // would be negative.
    Contents negativeConstant(stsz(-512, 3));
    QVERIFY(!Mov::SampleSizeTable::readFromStsz(negativeConstant.reader));
    QCOMPARE(capture.warnings(),
        (QStringList {"Mov::SampleSizeTable: bad size -20", "Mov::SampleSizeTable: bad constant size -512"}));

    // A constant size lists nothing, so its count is not bounded by the atom.
    Contents huge(stsz(4, 0x7fffffff));
    // 4 * 0x7fffffff is 8589934588, so the sum has to be made in 64 bits. The expected value is
    // widened before it is multiplied for the same reason.
    QCOMPARE(Mov::SampleSizeTable::readFromStsz(huge.reader)->sizeOfRange(0, 0x7fffffff), qint64(4) * 0x7fffffff);
}

void TestTables::chunkOffsets()
{
    MessageCapture capture;
    // The 32-bit offsets are unsigned: 0x80000000 has to come out as 2147483648, not as a negative
    // position.
    Contents stco(table({{1000}, {0x80000000}, {0xffffffff}}));
    const auto table = Mov::ChunkOffsetTable::readFromStco(stco.reader);
    QVERIFY(table);
    QCOMPARE(table->get(0), 1000);
    QCOMPARE(table->get(1), Q_INT64_C(2147483648));
    QCOMPARE(table->get(2), Q_INT64_C(4294967295));
    QCOMPARE(capture.warnings(), QStringList());
    // Offset 0 stands for a missing chunk, with a warning that gives the index and the number of
    // offsets.
    QCOMPARE(table->get(-1), 0);
    QCOMPARE(table->get(3), 0);
    QCOMPARE(capture.warnings(),
        (QStringList {"Mov::ChunkOffsetTable: out of range -1 3", "Mov::ChunkOffsetTable: out of range 3 3"}));

    // An offset wider than 32 bits, which "co64" exists to hold, followed by a small one that
    // shows the entries are taken 8 bytes at a time.
    Contents wide(co64({Q_INT64_C(0x123456789a), 8}));
    const auto co64Table = Mov::ChunkOffsetTable::readFromCo64(wide.reader);
    QCOMPARE(co64Table->count(), 2);
    QCOMPARE(co64Table->get(0), Q_INT64_C(0x123456789a));
    QCOMPARE(co64Table->get(1), 8);
}

void TestTables::syncSamples()
{
    Contents stss(table({{1}, {5}}));
    const auto sync = Mov::SyncSampleTable::readFromStss(stss.reader);
    // contains() takes sample numbers as the atom has them, from 1, so 0 is never in the table.
    QVERIFY(sync->contains(1));
    QVERIFY(sync->contains(5));
    QVERIFY(!sync->contains(0));
    QVERIFY(!sync->contains(2));

    // Numbers in any order, some twice.
    Contents stps(table({{9}, {3}, {9}, {1}}));
    const auto partial = Mov::PartialSyncSampleTable::readFromStps(stps.reader);
    for (int n : {1, 3, 9})
        QVERIFY(partial->contains(n));
    QVERIFY(!partial->contains(4));
    // Added before, among and after the numbers present, one of them a second time. Lookups must
    // go on working whatever the order.
    partial->add(4);
    partial->add(3);
    partial->add(12);
    for (int n : {1, 3, 4, 9, 12})
        QVERIFY(partial->contains(n));

    Contents empty(table({}, -4));
    // A negative count makes a table with nothing in it; it is not a reason to refuse the atom.
    QVERIFY(!Mov::SyncSampleTable::readFromStss(empty.reader)->contains(1));

    // Every sample up to a count, without a list as long (a header's huge count that fragments
    // extend), then numbers listed after it.
    Mov::SyncSampleTable all;
    // The samples up to 1 << 30 are covered by one call, and a number listed after them leaves a
    // hole of four numbers between.
    all.addAllUpTo(1 << 30);
    all.add((1 << 30) + 5);
    for (int n : {1, 1000, 1 << 30, (1 << 30) + 5})
        QVERIFY(all.contains(n));
    for (int n : {0, -1, (1 << 30) + 1})
        QVERIFY(!all.contains(n));
    // Numbers start at 1, so nothing lies at or before 0.
    QCOMPARE(all.lastAtOrBefore(0), Maybe<int>());
    QCOMPARE(all.lastAtOrBefore(77), Maybe<int>(77));
    // In the hole, the search back ends at the last of the covered samples, and the search
    // forward, below, at the listed number (1 << 30) + 5.
    QCOMPARE(all.lastAtOrBefore((1 << 30) + 3), Maybe<int>(1 << 30));
    QCOMPARE(all.lastAtOrBefore((1 << 30) + 9), Maybe<int>((1 << 30) + 5));
    QCOMPARE(all.firstAtOrAfter(-3), Maybe<int>(1));
    QCOMPARE(all.firstAtOrAfter(12), Maybe<int>(12));
    QCOMPARE(all.firstAtOrAfter((1 << 30) + 1), Maybe<int>((1 << 30) + 5));
    // Past the last number there is no next sync sample, so the result is empty.
    QCOMPARE(all.firstAtOrAfter((1 << 30) + 6), Maybe<int>());
}

// 0x7fffffff is the largest count that is still positive as an int, so it isn't passed over like a
// negative one. The warnings name the bytes left after the header: 8 for one "stts" entry, 12 for
// "stsc".
void TestTables::countsBeyondTheAtom_data()
{
    QTest::addColumn<QByteArray>("type");
    QTest::addColumn<QByteArray>("contents");
    QTest::addColumn<QString>("warning");

    // The largest counts with one entry's bytes: refused before anything is reserved for them
    // (an allocation of that many entries would fail the sanitizer's allocator).
    QTest::newRow("stts") << QByteArray("stts") << table({{1, 10}}, 0x7fffffff)
                          << "Mov::TimeToSampleTable: entry count 2147483647 does not fit in the atom's 8 bytes";
    QTest::newRow("ctts") << QByteArray("ctts") << table({{1, 10}}, 0x7fffffff)
                          << "Mov::ComposTimeToSampleTable: entry count 2147483647 does not fit in the atom's 8 bytes";
    QTest::newRow("stsc") << QByteArray("stsc") << table({{1, 10, 1}}, 0x7fffffff)
                          << "Mov::SampleToChunkTable: entry count 2147483647 does not fit in the atom's 12 bytes";
    // The "stsz" header is 12 bytes, with the constant size before the count, so one listed size
    // leaves 4 bytes.
    QTest::newRow("stsz") << QByteArray("stsz") << stsz(0, 0x7fffffff, {10})
                          << "Mov::SampleSizeTable: entry count 2147483647 does not fit in the atom's 4 bytes";
    QTest::newRow("stco") << QByteArray("stco") << table({{64}}, 0x7fffffff)
                          << "Mov::ChunkOffsetTable: entry count 2147483647 does not fit in the atom's 4 bytes";
    QTest::newRow("co64") << QByteArray("co64") << full() + be32(0x7fffffff) + be64(64)
                          << "Mov::ChunkOffsetTable: entry count 2147483647 does not fit in the atom's 8 bytes";
    QTest::newRow("stss") << QByteArray("stss") << table({{1}}, 0x7fffffff)
                          << "Mov::SyncSampleTable: entry count 2147483647 does not fit in the atom's 4 bytes";
    QTest::newRow("stps") << QByteArray("stps") << table({{1}}, 0x7fffffff)
                          << "Mov::SyncSampleTable: entry count 2147483647 does not fit in the atom's 4 bytes";
    // The smallest excess: three entries of 8 bytes need 24, and 16 are there.
    QTest::newRow("one entry more") << QByteArray("stts") << table({{1, 10}, {2, 10}}, 3)
                                    << "Mov::TimeToSampleTable: entry count 3 does not fit in the atom's 16 bytes";
}

void TestTables::countsBeyondTheAtom()
{
    QFETCH(QByteArray, type);
    QFETCH(QByteArray, contents);
    QFETCH(QString, warning);

    MessageCapture capture;
    Contents at(contents);
    QVERIFY(!readsTable(type, at.reader));
    // A single warning shows that the count is refused at once, not after a failed read of some
    // entry.
    QCOMPARE(capture.warnings(), QStringList {warning});
    QVERIFY(at.device.readOnlyWithin(0, contents.size()));
}

// The complete lengths follow from header and entry sizes: 8 + 3 * 8 = 32 for "stts", 8 + 3 * 12 =
// 44 for "stsc", 12 + 3 * 4 = 24 for "stsz". With a constant size the header's 12 bytes are all
// there is.
void TestTables::cutShort_data()
{
    QTest::addColumn<QByteArray>("type");
    QTest::addColumn<QByteArray>("contents");
    QTest::addColumn<int>("complete");

    // Three entries each; complete: the shortest cut that still makes a table.
    QTest::newRow("stts") << QByteArray("stts") << table({{3, 10}, {2, 20}, {1, 5}}) << 32;
    QTest::newRow("ctts") << QByteArray("ctts") << table({{3, 1}, {2, 0}, {1, 2}}) << 32;
    QTest::newRow("stsc") << QByteArray("stsc") << table({{1, 3, 1}, {2, 2, 1}, {5, 1, 1}}) << 44;
    QTest::newRow("stsz") << QByteArray("stsz") << stsz(0, 3, {10, 20, 30}) << 24;
    QTest::newRow("stsz constant") << QByteArray("stsz") << stsz(7, 3) << 12;
    QTest::newRow("stco") << QByteArray("stco") << table({{8}, {100}, {200}}) << 20;
    QTest::newRow("co64") << QByteArray("co64") << co64({8, 100, 200}) << 32;
    QTest::newRow("stss") << QByteArray("stss") << table({{1}, {4}, {7}}) << 20;
    QTest::newRow("stps") << QByteArray("stps") << table({{1}, {4}, {7}}) << 20;
}

void TestTables::cutShort()
{
    QFETCH(QByteArray, type);
    QFETCH(QByteArray, contents);
    QFETCH(int, complete);

    // Cut after every byte: a table only from complete contents, and nothing read past the cut.
    MessageCapture capture;
    // Runs from no bytes at all up to and including the full length, so the last pass also proves
    // that the uncut contents make a table.
    for (int cut = 0; cut <= contents.size(); ++cut) {
        // A new buffer of just the kept bytes for each cut, so that its record of reads starts
        // empty and its end is the real end of the data.
        Contents at(contents.left(cut));
        QVERIFY2(readsTable(type, at.reader) == (cut >= complete), qPrintable(QString("cut at %1").arg(cut)));
        QVERIFY2(at.device.readOnlyWithin(0, cut), qPrintable(QString("cut at %1").arg(cut)));
    }
}

// Defines main() for these tests, so this file is built as a program of its own. The moc include
// supplies the code Q_OBJECT needs for a class defined in a source file.
QTEST_GUILESS_MAIN(TestTables)
#include "tst_tables.moc"
