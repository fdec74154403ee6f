/*
 * Keeps a set of sample numbers as a sorted list plus a prefix, 1 to m_allUpTo, that is in the set
 * without being listed. read and add keep the list sorted and free of repeats, which the binary
 * searches of the queries depend on. The queries have to consider both parts, since neither is
 * copied into the other.
 */
#include "media/mov/SyncSampleTable.h"

#include "media/mov/TableEntries.h"

#include <algorithm>

namespace Mov {

namespace {

template<typename Table>
std::unique_ptr<Table> readSet(Binary::Reader reader)
{
    std::unique_ptr<Table> table(new Table);
    if (!table->read(reader))
        return nullptr;
    return table;
}

} // namespace

SyncSampleTableBase::~SyncSampleTableBase() = default;

bool SyncSampleTableBase::read(Binary::Reader reader)
{
    const Maybe<qint32> count = TableEntries::readCount(reader);
    if (!count)
        return false;
    // Gathered apart from m_numbers, so a read that fails part way leaves the set as it was.
    std::vector<qint32> numbers;
    const bool read = TableEntries::read(reader, count.value(), 4, "Mov::SyncSampleTable:", [&](const uchar *entry) {
        numbers.push_back(TableEntries::int32At(entry));
        return true;
    });
    if (!read)
        return false;
    // Files list them in order; sorting once keeps a disordered list cheap too.
    if (!std::is_sorted(numbers.begin(), numbers.end()))
        std::sort(numbers.begin(), numbers.end());
    numbers.erase(std::unique(numbers.begin(), numbers.end()), numbers.end());
    if (m_numbers.empty()) {
        m_numbers.swap(numbers);
    } else {
        // The set already holds numbers: add merges these one by one and drops those it has.
        for (const qint32 number : numbers)
            add(number);
    }
    return true;
}

void SyncSampleTableBase::add(int number)
{
    // Numbers that come in rising order are appended without a search or a shift.
    if (m_numbers.empty() || number > m_numbers.back()) {
        m_numbers.push_back(number);
        return;
    }
    const auto at = std::lower_bound(m_numbers.begin(), m_numbers.end(), number);
    if (at == m_numbers.end() || *at != number)
        m_numbers.insert(at, number);
}

bool SyncSampleTableBase::contains(int number) const
{
    if (number >= 1 && number <= m_allUpTo)
        return true;
    return std::binary_search(m_numbers.begin(), m_numbers.end(), number);
}

Maybe<int> SyncSampleTableBase::lastAtOrBefore(int number) const
{
    // With 12 and 20 listed and a prefix up to 10, 15 gives 12 from the list, 11 gives 10 from the
    // prefix and 7 gives itself.
    const auto after = std::upper_bound(m_numbers.begin(), m_numbers.end(), number);
    Maybe<int> found = after == m_numbers.begin() ? Maybe<int>() : Maybe<int>(*(after - 1));
    if (number >= 1 && m_allUpTo >= 1) {
        const int prefix = qMin(number, m_allUpTo);
        found = found ? qMax(found.value(), prefix) : prefix;
    }
    return found;
}

Maybe<int> SyncSampleTableBase::firstAtOrAfter(int number) const
{
    // Within the prefix the number itself is the answer; one below 1 gives 1.
    if (number <= m_allUpTo && m_allUpTo >= 1)
        return qMax(number, 1);
    const auto at = std::lower_bound(m_numbers.begin(), m_numbers.end(), number);
    return at == m_numbers.end() ? Maybe<int>() : Maybe<int>(*at);
}

SyncSampleTable::~SyncSampleTable() = default;

std::unique_ptr<SyncSampleTable> SyncSampleTable::readFromStss(Binary::Reader reader)
{
    return readSet<SyncSampleTable>(reader);
}

PartialSyncSampleTable::~PartialSyncSampleTable() = default;

std::unique_ptr<PartialSyncSampleTable> PartialSyncSampleTable::readFromStps(Binary::Reader reader)
{
    return readSet<PartialSyncSampleTable>(reader);
}

} // namespace Mov
