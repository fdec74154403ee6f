#pragma once

#include "media/mxf/IndexTableSegment.h"
#include "media/mxf/Key.h"
#include "media/mxf/KeyValue.h"
#include "media/mxf/WrappingType.h"
#include "util/core/Maybe.h"

#include <QByteArray>
#include <QList>
#include <QVector>

namespace Mxf {

class EditUnitLayout;
class File;
class Partitions;

// The index of one MXF file: its index table segments, joined with an edit-unit layout and the
// body partitions' offsets, turn a component and a frame into the bytes that hold them.
// Everything but the constructor, the two setters and init() needs a successful init().
class Index
{
public:
    // A byte range in the generic container; size -1 stands for no size.
    struct OffsetAndSize
    {
        long long offset = 0;
        long long size = -1;
    };

    // Reads nothing yet; the file is not owned and must outlive the index.
    Index(File *file, WrappingType wrapping);
    virtual ~Index();

    // The clip's duration from the header metadata; only values above 0.
    void setExternalDuration(int duration);
    // The Avid start-in-essence offset; only values above 0.
    void setExtraEssenceOffset(int offset);
    bool init();

    int frameCount() const { return m_frameCount; }
    int componentCount() const;
    int editRateNumerator() const;
    int editRateDenominator() const;
    bool isCbr() const;
    Maybe<int> constantEditUnitByteCount() const;
    const QList<IndexTableSegment> &segments() const;

    Key getComponentKey(int component);
    // The component's essence bytes of the frame; empty when there are none.
    QByteArray getPacket(int component, int frame);

    bool isKeyFrame(int frame) const;
    // The frame's type in the reading framework's codes: 0 unknown, 1 I, 2 B, 3 P.
    int frameType(int frame) const;
    int displayOffset(int frame) const;

    OffsetAndSize offsetInGenericContainer(int component, int frame);
    OffsetAndSize offsetInGenericContainerCbr(int component, int frame);
    OffsetAndSize offsetInGenericContainerVbr(int component, int frame);
    OffsetAndSize offsetInGenericContainerVbrFrameWrapped(int component, int frame);
    OffsetAndSize offsetInGenericContainerVbrClipWrapped(int component, int frame);
    long long offsetInContentPackageVbr(int component, const IndexEntry &entry);
    long long genericContainerOffsetToFileOffset(long long offset);
    int partitionForOffset(long long offset);

    IndexEntry entryForContentPackage(int frame) const;
    // The segment of a frame and the frame within it; a frame past the last segment gives the
    // segment count.
    void segmentAndFrame(int frame, int &segment, int &frameInSegment) const;
    int segmentDuration(int segment) const;

    KeyValue getEssenceKeyValue(const OffsetAndSize &range);
    QByteArray getPacketClipWrapped(const OffsetAndSize &range);
    QByteArray getPacketFrameWrapped(const OffsetAndSize &range);

    int calcFrameCount() const;
    bool canGuessFrameCountFromFileSize() const;
    int guessFrameCountFromFileSize() const;
    bool hasMultipleComponentsButNoDeltas();
    void switchToParsedEditUnitLayout();
    void applyExtraEssenceOffset();

private:
    Index(const Index &) = delete;
    Index &operator=(const Index &) = delete;

    bool hasSegments() const;
    // Whether a segment gives a constant byte count or lists an entry: an index of neither (an
    // entry array that was refused, say) describes no frame, and the file is read as unindexed.
    bool listsAnyEditUnit() const;
    // The entry of a frame; false for a frame outside the index or past the last segment.
    bool entryFor(int frame, IndexEntry &entry) const;
    // The layout's delta of a component, 0 with the warning for one outside the layout.
    long long componentDelta(int component) const;
    // Fills the prefix sums of the segments' first frames and CBR byte offsets.
    void buildSegmentTable();

    File *m_file = nullptr;
    Partitions *m_partitions = nullptr;
    WrappingType m_wrapping = FrameWrapped;
    bool m_hasExternalDuration = false;
    int m_externalDuration = 0;
    bool m_hasExtraEssenceOffset = false;
    int m_extraEssenceOffset = 0;
    int m_frameCount = 0;
    EditUnitLayout *m_layout = nullptr;
    // Segment s covers frames m_firstFrames[s] up to m_firstFrames[s + 1]; m_cbrOffsets[s] is
    // where its first edit unit starts when every segment before it is CBR.
    QVector<long long> m_firstFrames;
    QVector<long long> m_cbrOffsets;
    QVector<long long> m_bodyOffsets;
    bool m_bodyOffsetsSorted = true;
};

} // namespace Mxf
