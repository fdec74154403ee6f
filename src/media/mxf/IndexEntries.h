#pragma once

#include <QList>
#include <QVarLengthArray>

namespace Mxf {

// One element of an index table segment's delta entry array: where a component of an edit
// unit starts, as a slice and an offset into it.
class DeltaEntry
{
public:
    DeltaEntry() = default;
    DeltaEntry(int posTableIndex, int slice, int elementDelta)
        : m_posTableIndex(posTableIndex)
        , m_slice(slice)
        , m_elementDelta(elementDelta)
    {
    }

    int posTableIndex() const { return m_posTableIndex; }
    int slice() const { return m_slice; }
    int elementDelta() const { return m_elementDelta; }

private:
    int m_posTableIndex = 0;
    int m_slice = 0;
    int m_elementDelta = 0;
};

// One element of an index entry array: an edit unit's place in the essence container, its
// flags and offsets, and where each slice after the first begins.
class IndexEntry
{
public:
    IndexEntry() = default;
    IndexEntry(int temporalOffset, int keyFrameOffset, unsigned char flags, long long streamOffset,
        const QList<unsigned int> &sliceOffsets)
        : IndexEntry(temporalOffset, keyFrameOffset, flags, streamOffset, nullptr, 0)
    {
        for (unsigned int offset : sliceOffsets)
            m_sliceOffsets.append(offset);
    }
    IndexEntry(int temporalOffset, int keyFrameOffset, unsigned char flags, long long streamOffset,
        const unsigned int *sliceOffsets, int sliceOffsetCount)
        : m_temporalOffset(temporalOffset)
        , m_keyFrameOffset(keyFrameOffset)
        , m_flags(flags)
        , m_streamOffset(streamOffset)
    {
        if (sliceOffsetCount > 0)
            m_sliceOffsets.append(sliceOffsets, sliceOffsetCount);
    }

    int temporalOffset() const { return m_temporalOffset; }
    int keyFrameOffset() const { return m_keyFrameOffset; }
    unsigned char flags() const { return m_flags; }
    long long streamOffset() const { return m_streamOffset; }
    // 0 for slice 0 and for a slice the entry does not hold.
    int sliceOffset(int slice) const;
    int sliceOffsetCount() const { return m_sliceOffsets.size(); }
    QList<unsigned int> sliceOffsets() const
    {
        return QList<unsigned int>(m_sliceOffsets.cbegin(), m_sliceOffsets.cend());
    }

    // For segments that list every frame twice: halves both offsets when both are even.
    void adjustForDoubledEntries();

private:
    int m_temporalOffset = 0;
    int m_keyFrameOffset = 0;
    unsigned char m_flags = 0;
    long long m_streamOffset = 0;
    // Files have a few slices: their offsets are kept inline, so that a table of thousands of
    // entries costs no allocation each.
    QVarLengthArray<unsigned int, 3> m_sliceOffsets;
};

} // namespace Mxf
