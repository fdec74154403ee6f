#include "media/mov/ComposTimeToSampleTable.h"

#include "media/mov/TableEntries.h"

#include "LibraryLogging.h"

#include <QDebug>

#include <algorithm>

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
    const Run run {sampleCount(), count, offset};
    if (!m_runs.empty() && m_runs.back().firstSample == run.firstSample)
        m_runs.back() = run;
    else
        m_runs.push_back(run);
    return true;
}

qint64 ComposTimeToSampleTable::sampleCount() const
{
    return m_runs.empty() ? 0 : m_runs.back().firstSample + m_runs.back().sampleCount;
}

const ComposTimeToSampleTable::Run *ComposTimeToSampleTable::entryContainingSample(qint64 index) const
{
    const auto after = std::upper_bound(
        m_runs.begin(), m_runs.end(), index, [](qint64 i, const Run &run) { return i < run.firstSample; });
    return after == m_runs.begin() ? nullptr : &*(after - 1);
}

int ComposTimeToSampleTable::offsetForSample(qint64 index) const
{
    const qint64 count = sampleCount();
    if (index < 0 || index >= count) {
        qCWarning(lcLibrary) << "Mov::ComposTimeToSampleTable: out of range" << index << count;
        return 0;
    }
    const Run *run = entryContainingSample(index);
    return run ? run->offset : 0;
}

} // namespace Mov
