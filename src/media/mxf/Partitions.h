#pragma once

#include "media/mxf/IndexTableSegment.h"
#include "media/mxf/PartitionPack.h"
#include "media/mxf/WrappingType.h"

#include <QList>

namespace Mxf {

class File;
class KeyValue;
class Partition;

// The partitions of one file: found backwards from the footer through the previous-partition
// links, which never crosses the essence, or forwards item by item when asked or when nothing
// names a footer. Keeps the body partitions that carry essence and the index segments joined
// into one run.
class Partitions
{
public:
    Partitions() = default;
    // Reads nothing; the file is not owned and must outlive this object and its partitions.
    Partitions(File *file, WrappingType wrapping);
    virtual ~Partitions();

    // Both are set before init.
    void buildIndexTable(bool build) { m_buildIndexTable = build; }
    void forwardsOnly(bool forwards) { m_forwardsOnly = forwards; }
    // False only when no starting partition was found; a walk cut short keeps what it found.
    bool init();

    // Null unless the first partition is the header, the last the footer.
    Partition *header() const;
    Partition *footer() const;
    const QList<Partition *> &partitions() const { return m_partitions; }

    int bodyPartitionCount() const { return m_bodyPartitionPacks.size(); }
    // 0 for an index outside the body partitions.
    long long bodyPartitionOffset(int index) const;
    long long bodyPartitionEssenceStart(int index) const;

    const QList<IndexTableSegment> &segments() const { return m_segments; }
    // The sum of the kept segments' durations, clamped to the int range.
    int segmentsDurationSum() const;
    long long essenceLength() const { return m_essenceLength; }

    // Moves the first body partition's essence start on by a byte count.
    void applyExtraEssenceOffset(int bytes);
    // Where the index of the n-th partition that carries one lies; 0 when there is none.
    long long indexOffset(int n) const;

private:
    Partitions(const Partitions &) = delete;
    Partitions &operator=(const Partitions &) = delete;

    long long footerPosFromHeader();
    long long footerPosFromRandomIndexPack();
    // The offset, made a device offset for the wrapping.
    long long fromPack(long long offset) const;
    // The device offset of the whole partition pack that the offset names, or -1.
    long long partitionPackAt(long long offset);
    long long wholePartitionPackAt(long long offset);
    // A parsed partition at the offset, or null.
    Partition *parsePartition(long long offset);
    void walkPartitionsForwards(long long offset);
    void walkPartitionsBackwards(long long offset);
    void maybeAddBodyPartition(Partition *partition, bool append);
    void addSegments(const QList<IndexTableSegment> &segments);
    void maybeAddSegments(const QList<IndexTableSegment> &segments);
    bool canAddSegmentAtFront(const IndexTableSegment &segment) const;
    void addDuration(long long duration);

    File *m_file = nullptr;
    WrappingType m_wrapping = FrameWrapped;
    QList<Partition *> m_partitions;
    QList<PartitionPack> m_bodyPartitionPacks;
    QList<long long> m_bodyPartitionEssenceStarts;
    QList<IndexTableSegment> m_segments;
    // 64 bits: durations are 64-bit in the file, and an int sum wraps negative.
    long long m_segmentsDurationSum = 0;
    long long m_essenceLength = 0;
    long long m_runIn = -1;
    bool m_buildIndexTable = true;
    bool m_forwardsOnly = false;
};

} // namespace Mxf
