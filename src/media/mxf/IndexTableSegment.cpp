/*
 * Decodes one index table segment from its local set once, in the constructor, and afterwards
 * answers frame lookups from the decoded entries. Each lookup first decides whether the segment
 * lists its frames twice, since that changes both the entry's position and its offsets.
 */
#include "media/mxf/IndexTableSegment.h"

namespace Mxf {

IndexTableSegment::IndexTableSegment(const LocalSet &set)
    : m_set(set)
{
    const qint64 editRate = set.valueAsInt64(TwoByteTag::indexTableSegmentIndexEditRate()).value();
    // The rate packs two 32-bit halves: 0x0000001900000001 gives 25 over 1.
    m_editRateNumerator = static_cast<qint32>(static_cast<quint64>(editRate) >> 32);
    m_editRateDenominator = static_cast<qint32>(static_cast<quint64>(editRate) & 0xFFFFFFFFu);
    m_indexStartPosition = set.valueAsInt64(TwoByteTag::indexTableSegmentIndexStartPosition()).value();
    m_indexDuration = set.valueAsInt64(TwoByteTag::indexTableSegmentIndexDuration()).value();
    m_editUnitByteCount = quint32(set.valueAsInt32(TwoByteTag::indexTableSegmentEditUnitByteCount()).value());
    m_indexSid = set.valueAsInt32(TwoByteTag::indexTableSegmentIndexSid()).value();
    m_bodySid = set.valueAsInt32(TwoByteTag::indexTableSegmentBodySid()).value();
    m_deltaEntries = set.valueAsDeltaEntryArray(TwoByteTag::indexTableSegmentDeltaEntryArray());
    // Needs m_deltaEntries filled first, because sliceCount() reads it.
    m_entries = set.valueAsIndexEntryArray(TwoByteTag::indexTableSegmentIndexEntryArray(), sliceCount());
}

int IndexTableSegment::sliceCount() const
{
    if (m_deltaEntries.isEmpty())
        return 1;
    int highest = 0;
    for (const DeltaEntry &entry : m_deltaEntries)
        highest = qMax(highest, entry.slice());
    return highest + 1;
}

// With fewer than two entries per unit of duration, the duration itself must count each frame
// twice: 100 frames, duration 200 and 200 entries pass. Otherwise, as with duration 100 and 200
// entries, the first and last pairs must share stream offsets.
bool IndexTableSegment::hasDoubledEntries(int frameCount) const
{
    const long long duration = m_indexDuration;
    const long long count = m_entries.size();
    if (duration <= 0 || count < 2)
        return false;
    // count < 2 * duration, kept from overflowing.
    if (duration > count / 2)
        return duration == 2LL * frameCount && count >= 2LL * frameCount;
    // Fits an int, as 2 * duration is at most the entry count here.
    const int last = int(2 * duration - 1);
    return m_entries.at(0).streamOffset() == m_entries.at(1).streamOffset()
        && m_entries.at(last - 1).streamOffset() == m_entries.at(last).streamOffset();
}

bool IndexTableSegment::listsFrame(int frame, int frameCount) const
{
    const long long position = hasDoubledEntries(frameCount) ? 2LL * frame : frame;
    return frame >= 0 && position < m_entries.size();
}

IndexEntry IndexTableSegment::entryForFrame(int frame, int frameCount) const
{
    const bool doubled = hasDoubledEntries(frameCount);
    const long long position = doubled ? 2LL * frame : frame;
    if (frame < 0 || position >= m_entries.size())
        return IndexEntry();
    // A copy, so halving the offsets leaves the stored entry as it was.
    IndexEntry entry = m_entries.at(int(position));
    if (doubled)
        entry.adjustForDoubledEntries();
    return entry;
}

} // namespace Mxf
