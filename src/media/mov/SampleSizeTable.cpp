/*
 * Holds sample sizes as a prefix of equal-sized samples followed by a list, and adds up byte
 * ranges across both. Reading fixes the sample count first; each listed size then passes through
 * append(), which keeps the list and its running sums in step. Lookups answer from the prefix,
 * then subtract its length to index the list. Once a list has begun the prefix no longer grows, so
 * the order of samples holds.
 */
#include "media/mov/SampleSizeTable.h"

#include "media/mov/TableEntries.h"

#include "LibraryLogging.h"

#include <QDebug>

#include <limits>

namespace Mov {

namespace {

// A running sum is kept every this many listed sizes.
const int SumStride = 64;

} // namespace

// With a constant size all samples belong to the prefix; with 0 the prefix is empty and list
// position equals sample index.
SampleSizeTable::SampleSizeTable(int constantSize, int sampleCount)
    : m_constantSize(constantSize)
    , m_constantCount(constantSize != 0 ? qMax(sampleCount, 0) : 0)
    , m_sampleCount(sampleCount)
{
}

SampleSizeTable::~SampleSizeTable() = default;

std::unique_ptr<SampleSizeTable> SampleSizeTable::readFromStsz(Binary::Reader reader)
{
    // Version and flags come before the two fields.
    reader.skipBytes(4);
    const Maybe<qint32> constantSize = reader.readInt32();
    const Maybe<qint32> count = reader.readInt32();
    if (!constantSize || !count)
        return nullptr;
    if (constantSize.value() < 0) {
        qCWarning(lcLibrary) << "Mov::SampleSizeTable: bad constant size" << constantSize.value();
        return nullptr;
    }
    std::unique_ptr<SampleSizeTable> table(new SampleSizeTable(constantSize.value(), count.value()));
    // No list follows a constant size. A count of zero or below is kept as read, and addFragment()
    // later raises a negative one to 0.
    if (constantSize.value() != 0 || count.value() <= 0)
        return table;
    // Room is reserved only for a count the atom could hold at 4 bytes a size, so a false count
    // cannot force a huge allocation.
    if (count.value() <= reader.size() / 4) {
        table->m_sizes.reserve(size_t(count.value()));
        table->m_sums.reserve(size_t(count.value() / SumStride + 1));
    }
    const bool read = TableEntries::read(reader, count.value(), 4, "Mov::SampleSizeTable:", [&](const uchar *entry) {
        const qint32 size = TableEntries::int32At(entry);
        if (size < 0) {
            qCWarning(lcLibrary) << "Mov::SampleSizeTable: bad size" << size;
            return false;
        }
        table->append(size);
        return true;
    });
    if (!read)
        return nullptr;
    return table;
}

void SampleSizeTable::append(int size)
{
    // The sum due before sizes 0, 64, 128 and so on is pushed before the size itself. At 64 sizes,
    // sumBefore(64) still starts from m_sums[0] and adds the 64 sizes of the first block.
    if (m_sizes.size() % SumStride == 0)
        m_sums.push_back(m_sizes.empty() ? 0 : sumBefore(int(m_sizes.size())));
    m_sizes.push_back(size);
}

bool SampleSizeTable::refuses(int size) const
{
    if (m_constantSize != 0) {
        qCWarning(lcLibrary) << "Mov::SampleSizeTable: refusing to add sample "
                             << "because we already have a constant size";
        return true;
    }
    if (size < 0) {
        qCWarning(lcLibrary) << "Mov::SampleSizeTable: bad size" << size;
        return true;
    }
    return false;
}

void SampleSizeTable::add(int size)
{
    if (refuses(size))
        return;
    // The sample count does not grow here: add() only fills places that the count already
    // promised.
    if (qint64(m_sizes.size()) >= m_sampleCount) {
        qCWarning(lcLibrary) << "Mov::SampleSizeTable: refusing to add sample "
                             << "because we already have enough";
        return;
    }
    append(size);
}

void SampleSizeTable::addFragment(int size, int count, bool sizeMatters)
{
    if (count <= 0)
        return;
    if (size < 0) {
        qCWarning(lcLibrary) << "Mov::SampleSizeTable: bad size" << size;
        return;
    }
    // A negative count would make the subtraction in the next check overflow.
    m_sampleCount = qMax(m_sampleCount, 0);
    if (count > std::numeric_limits<int>::max() - m_sampleCount) {
        qCWarning(lcLibrary) << "Mov::SampleSizeTable: too many samples";
        return;
    }
    // True while no list has begun, which includes a table without samples.
    const bool onlyConstant = m_sizes.empty() && m_constantCount == m_sampleCount;
    if (onlyConstant && m_sampleCount == 0 && size > 0)
        m_constantSize = size;
    if (onlyConstant && m_constantSize != 0 && (size == m_constantSize || !sizeMatters)) {
        m_constantCount += count;
        m_sampleCount += count;
        return;
    }
    // A table that listed fewer sizes than it counted keeps the sizes of its later samples at 0.
    while (m_constantCount + qint64(m_sizes.size()) < m_sampleCount)
        append(0);
    // With 10 samples of 4 bytes, three fragment samples of 7 give a prefix of 10, the list 7, 7,
    // 7 and a count of 13; sample 11 is then list position 1.
    m_sampleCount += count;
    for (int i = 0; i < count; ++i)
        append(size);
}

qint64 SampleSizeTable::sumBefore(int index) const
{
    if (m_sums.empty())
        return 0;
    // At the end of a full block the sum after it is not kept yet.
    const size_t block = qMin(size_t(index / SumStride), m_sums.size() - 1);
    // For index 130 this takes m_sums[2] and adds the sizes at 128 and 129, so fewer than 64 sizes
    // are added unless the index ends a full block.
    qint64 sum = m_sums[block];
    for (int i = int(block) * SumStride; i < index; ++i)
        sum += m_sizes[size_t(i)];
    return sum;
}

int SampleSizeTable::sizeOfSample(int index) const
{
    if (index < 0 || index >= m_sampleCount) {
        qCWarning(lcLibrary) << "Mov::SampleSizeTable: out of range" << index << m_sampleCount;
        return 0;
    }
    if (index < m_constantCount)
        return m_constantSize;
    // A count larger than the sizes listed so far (an "stsz" read without its sizes is not
    // kept, but add() may still be filling it) gives 0 for the rest.
    const size_t listed = size_t(index - m_constantCount);
    return listed < m_sizes.size() ? m_sizes[listed] : 0;
}

qint64 SampleSizeTable::listedRange(int first, int end) const
{
    // Samples counted but not listed lie past the list's end and add nothing.
    const int listed = int(m_sizes.size());
    return sumBefore(qMin(end, listed)) - sumBefore(qMin(first, listed));
}

qint64 SampleSizeTable::sizeOfRange(int first, int end) const
{
    if (end <= first)
        return 0;
    const int inFirst = qBound(0, first, m_sampleCount);
    const int inEnd = qBound(0, end, m_sampleCount);
    // A wholly constant table answers for any range, as its samples all have the one size.
    if (m_constantSize != 0 && m_constantCount == m_sampleCount)
        return qint64(m_constantSize) * (qint64(end) - first);
    if (inFirst != first || inEnd != end)
        qCWarning(lcLibrary) << "Mov::SampleSizeTable: out of range" << first << end << m_sampleCount;
    if (inEnd <= inFirst)
        return 0;
    // With 10 samples of 4 bytes and then 7, 7, 7, the range 8 to 12 takes 2 * 4 = 8 bytes from
    // the prefix and list positions 0 to 2, 14 bytes, for 22 in all.
    const qint64 constantPart
        = qint64(m_constantSize) * (qMin(inEnd, m_constantCount) - qMin(inFirst, m_constantCount));
    return constantPart + listedRange(qMax(inFirst - m_constantCount, 0), qMax(inEnd - m_constantCount, 0));
}

} // namespace Mov
