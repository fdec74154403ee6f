#pragma once

#include "media/mxf/IndexEntries.h"
#include "media/mxf/LocalSet.h"

#include <QList>
#include <QVector>

namespace Mxf {

// One index table segment: a run of edit units with either one byte count for all (CBR) or an
// entry per edit unit (VBR), and the delta entries that place each component in an edit unit.
class IndexTableSegment
{
public:
    // Decodes every field from the set; an absent item leaves its default.
    explicit IndexTableSegment(const LocalSet &set);

    LocalSet localSet() const { return m_set; }
    int editRateNumerator() const { return m_editRateNumerator; }
    int editRateDenominator() const { return m_editRateDenominator; }
    long long indexStartPosition() const { return m_indexStartPosition; }
    long long indexDuration() const { return m_indexDuration; }
    // Unsigned 32-bit in the file: a count of 2 GiB or more is not negative.
    long long editUnitByteCount() const { return m_editUnitByteCount; }
    int indexSid() const { return m_indexSid; }
    int bodySid() const { return m_bodySid; }
    QList<DeltaEntry> deltaEntries() const { return m_deltaEntries; }
    const QVector<IndexEntry> &entries() const { return m_entries; }

    // 1 without delta entries, else the highest slice they name plus 1.
    int sliceCount() const;
    // Whether the segment lists every frame of a clip of frameCount frames twice.
    bool hasDoubledEntries(int frameCount) const;
    // Whether the segment's entries reach the frame (of a segment that lists them).
    bool listsFrame(int frame, int frameCount) const;
    // The entry of a frame of the segment; the default entry for one the segment does not list.
    IndexEntry entryForFrame(int frame, int frameCount) const;

private:
    LocalSet m_set;
    int m_editRateNumerator = 0;
    int m_editRateDenominator = 0;
    long long m_indexStartPosition = 0;
    long long m_indexDuration = 0;
    long long m_editUnitByteCount = 0;
    int m_indexSid = 0;
    int m_bodySid = 0;
    QList<DeltaEntry> m_deltaEntries;
    QVector<IndexEntry> m_entries;
};

} // namespace Mxf
