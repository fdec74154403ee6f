/*
 * Keeps composition offsets as runs that follow one another without gaps from sample 0. Entries
 * read from an atom go through the same add() as samples added later, which extends the last run
 * or appends a new one, so a lookup can search by first sample alone.
 */
#include "media/mov/ComposTimeToSampleTable.h"

#include "media/mov/TableEntries.h"

#include "LibraryLogging.h"

#include <QDebug>

#include <limits>

namespace Mov {

std::unique_ptr<ComposTimeToSampleTable> ComposTimeToSampleTable::readFromCtts(Binary::Reader reader)
{
    return TableEntries::readTable<ComposTimeToSampleTable>(
        reader, 8, "Mov::ComposTimeToSampleTable:", [](ComposTimeToSampleTable &table, const uchar *entry) {
            return table.add(TableEntries::int32At(entry), TableEntries::int32At(entry + 4));
        });
}

bool ComposTimeToSampleTable::add(int count, int offset)
{
    if (count < 0) {
        qCWarning(lcLibrary) << "Mov::ComposTimeToSampleTable: bad entry" << count << offset;
        return false;
    }
    // Samples of the last run's offset extend it: fragments add their samples a run at a time.
    if (!m_runs.empty() && m_runs.back().offset == offset
        && count <= std::numeric_limits<int>::max() - m_runs.back().sampleCount) {
        m_runs.back().sampleCount += count;
        return true;
    }
    // The new run starts where the covered samples end: after add(3, 10) and add(2, 10) have made
    // one run of 5, add(4, 0) starts at sample 5 and the total becomes 9.
    TableEntries::appendRun(m_runs, &Run::firstSample, Run {sampleCount(), count, offset});
    return true;
}

qint64 ComposTimeToSampleTable::sampleCount() const
{
    return m_runs.empty() ? 0 : m_runs.back().firstSample + m_runs.back().sampleCount;
}

const ComposTimeToSampleTable::Run *ComposTimeToSampleTable::entryContainingSample(qint64 index) const
{
    return TableEntries::runAtOrBefore(m_runs, &Run::firstSample, index);
}

int ComposTimeToSampleTable::offsetForSample(qint64 index) const
{
    const qint64 count = sampleCount();
    // The upper bound is needed because a search for the run at or before an index would give the
    // last run to an index past its end.
    if (index < 0 || index >= count) {
        qCWarning(lcLibrary) << "Mov::ComposTimeToSampleTable: out of range" << index << count;
        return 0;
    }
    const Run *run = entryContainingSample(index);
    return run ? run->offset : 0;
}

} // namespace Mov
