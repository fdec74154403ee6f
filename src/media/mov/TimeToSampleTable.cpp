/*
 * Maps decode times to samples and back through runs of equal duration, each holding its start
 * time and first sample. add and addFragment append at the end and move m_sampleCount and
 * m_totalTime on; these say where the next run starts, so entries must come in decode order.
 * Neither key falls along m_runs, so the same runs can be searched by time or by sample.
 */
#include "media/mov/TimeToSampleTable.h"

#include "media/mov/TableEntries.h"

#include "LibraryLogging.h"

#include <QDebug>

#include <limits>

namespace Mov {

std::unique_ptr<TimeToSampleTable> TimeToSampleTable::readFromStts(Binary::Reader reader)
{
    return TableEntries::readTable<TimeToSampleTable>(
        reader, 8, "Mov::TimeToSampleTable:", [](TimeToSampleTable &table, const uchar *entry) {
            return table.add(TableEntries::int32At(entry), TableEntries::int32At(entry + 4));
        });
}

bool TimeToSampleTable::add(int count, int duration)
{
    if (count < 0 || duration < 0) {
        qCWarning(lcLibrary) << "Mov::TimeToSampleTable: bad entry" << count << duration;
        return false;
    }
    // Both factors are below 2^31, so the product fits in 64 bits; the sum with m_totalTime is
    // what needs the overflow check.
    const qint64 span = qint64(count) * duration;
    qint64 total = 0;
    // Checked before any member changes, so a refused entry leaves the table as it was.
    if (m_sampleCount + count > std::numeric_limits<int>::max() || __builtin_add_overflow(m_totalTime, span, &total)) {
        qCWarning(lcLibrary) << "Mov::TimeToSampleTable: too many samples or too long" << m_sampleCount << count
                             << m_totalTime << span;
        return false;
    }
    if (!m_runs.empty() && duration != m_runs.front().duration)
        m_allSameDuration = false;
    // A run of the last run's duration extends it (fragments add their samples a run at a time);
    // runs of no duration keep the replacing above.
    if (m_runs.empty() || m_runs.back().duration != duration || duration == 0)
        TableEntries::appendRun(m_runs, &Run::startTime, Run {m_totalTime, int(m_sampleCount), duration});
    m_sampleCount += count;
    m_totalTime = total;
    return true;
}

bool TimeToSampleTable::onlyLastSampleShorter() const
{
    // Entries (99, 1000) and (1, 400) make two runs, the second starting at sample 99 of 100, and
    // give true.
    return m_runs.size() == 2 && m_runs[1].firstSample == m_sampleCount - 1 && m_runs[1].duration < m_runs[0].duration;
}

bool TimeToSampleTable::addFragment(int count, int duration, qint64 startTime)
{
    if (startTime < 0 || startTime == m_totalTime || count <= 0)
        return add(count, duration);
    // A start that cannot be taken leaves the samples at the end, as without one.
    if (startTime < m_totalTime) {
        qCWarning(lcLibrary) << "Mov::TimeToSampleTable: fragment decode time" << startTime
                             << "before the end of the samples so far" << m_totalTime << "- placed at the end";
        return add(count, duration);
    }
    const qint64 span = qint64(count) * duration;
    qint64 end = 0;
    // If only the end time is too large, add can still place the samples at the end; a negative
    // duration or too many samples fails there as well.
    if (duration < 0 || m_sampleCount + count > std::numeric_limits<int>::max()
        || __builtin_add_overflow(startTime, span, &end)) {
        qCWarning(lcLibrary) << "Mov::TimeToSampleTable: fragment at decode time" << startTime << "too long";
        return add(count, duration);
    }
    if (!m_runs.empty() && duration != m_runs.front().duration)
        m_allSameDuration = false;
    // The gap's own run: it starts later than the samples before it end.
    m_runs.push_back(Run {startTime, int(m_sampleCount), duration});
    m_sampleCount += count;
    // With 10 samples of 100 so far, 5 more at 1500 start a run at sample 10 and end at 2000; 1000
    // to 1500 is the gap.
    m_totalTime = end;
    m_hasGaps = true;
    return true;
}

const TimeToSampleTable::Run *TimeToSampleTable::rangeContainingTime(qint64 time) const
{
    return TableEntries::runAtOrBefore(m_runs, &Run::startTime, time);
}

int TimeToSampleTable::sampleForTime(qint64 time) const
{
    if (time < 0 || time >= m_totalTime) {
        qCWarning(lcLibrary) << "Mov::TimeToSampleTable: time" << time << "out of range" << m_totalTime;
        // The last tick, for negative times too; an empty table gets -1 here, finds no run and
        // answers 0.
        time = m_totalTime - 1;
    }
    const Run *run = rangeContainingTime(time);
    if (!run || run->duration <= 0)
        return 0;
    const qint64 index = run->firstSample + (time - run->startTime) / run->duration;
    // In a gap after the run: its last sample.
    const qint64 end = run + 1 < m_runs.data() + m_runs.size() ? (run + 1)->firstSample : m_sampleCount;
    // Where 10 samples of 100 are followed by a run at 1500, time 1200 gives index 12, held to 9.
    return int(qMin(index, end - 1));
}

const TimeToSampleTable::Run *TimeToSampleTable::runForSample(int index) const
{
    return TableEntries::runAtOrBefore(m_runs, &Run::firstSample, index);
}

int TimeToSampleTable::sampleDuration(int index) const
{
    // An index past the last sample gets the last run's duration.
    const Run *run = runForSample(index);
    return run ? run->duration : 0;
}

qint64 TimeToSampleTable::sampleStartTime(int index) const
{
    const Run *run = runForSample(index);
    if (!run)
        return 0;
    // Past the last sample the product can pass the 64-bit range.
    qint64 offset = 0;
    qint64 start = 0;
    // A start too large for 64 bits is held to the largest value instead of wrapping.
    if (__builtin_mul_overflow(qint64(run->duration), qint64(index) - run->firstSample, &offset)
        || __builtin_add_overflow(run->startTime, offset, &start))
        return std::numeric_limits<qint64>::max();
    return start;
}

} // namespace Mov
