/*
 * Finds a file's partitions from one starting point, parses them one by one and gathers their body
 * packs, essence starts and index segments. init picks the start: the footer offset in the header,
 * then the last entry of the random index pack, then the header itself. Both walks get their
 * partitions from parsePartition and keep them in file order, the backward one by prepending, the
 * forward one by appending. Offsets stay as the packs count them until partitionPackAt resolves
 * them to a device position. init only adds to the lists, so it is meant to run once, after the
 * setters.
 */
#include "media/mxf/Partitions.h"

#include "media/mxf/File.h"
#include "media/mxf/Key.h"
#include "media/mxf/KeyValue.h"
#include "media/mxf/Partition.h"

#include "LibraryLogging.h"

#include <QSet>

#include <limits>

namespace Mxf {

Partitions::Partitions(File *file, WrappingType wrapping)
    : m_file(file)
    , m_wrapping(wrapping)
{
}

Partitions::~Partitions()
{
    // Pointers handed out by header(), footer() and partitions() end here.
    qDeleteAll(m_partitions);
}

bool Partitions::init()
{
    if (m_file == nullptr)
        return false;
    if (m_forwardsOnly) {
        walkPartitionsForwards(0);
        return true;
    }

    // An offset that names no whole partition pack is refused and the next source is tried,
    // so that a file cut short still yields the partitions before the cut.
    bool footerRefused = false;
    long long offset = footerPosFromHeader();
    // 0 stands for no footer known and must be tested before fromPack, which could turn it into 8
    // and so into an offset that looks real.
    if (offset != 0) {
        offset = fromPack(offset);
        if (partitionPackAt(offset) < 0) {
            qCWarning(lcLibrary) << "Mxf::Partitions: no partition pack at the footer offset" << offset;
            offset = 0;
            footerRefused = true;
        }
    }
    // No fromPack is needed in this branch: for the wrappings that get here it returns the offset
    // unchanged.
    if (offset == 0 && m_wrapping != SonyCustomWrapped) {
        offset = footerPosFromRandomIndexPack();
        if (offset != 0 && partitionPackAt(offset) < 0) {
            qCWarning(lcLibrary) << "Mxf::Partitions: no partition pack at the random index pack's last offset"
                                 << offset;
            offset = 0;
            footerRefused = true;
        }
    }

    // A body partition is as good a start as a footer, since the walk only needs its
    // previous-partition link. The walk is given the offset as the packs count it, not the
    // resolved position, because it compares links with it and ends at 0.
    if (offset != 0) {
        const KeyValue item = m_file->keyValueAt(partitionPackAt(offset));
        if (item.key().isFooter() || item.key().isBody()) {
            walkPartitionsBackwards(offset);
            return true;
        }
        qCWarning(lcLibrary) << "Mxf::Index: failed to find any partition";
        return false;
    }

    // No footer offset was usable, so the header is the start. When it carries essence and no
    // footer was refused, the backward walk from 0 parses the header alone and stops.
    const long long start = partitionPackAt(0);
    const KeyValue item = start < 0 ? KeyValue() : m_file->keyValueAt(start);
    if (!item.key().isHeader()) {
        qCWarning(lcLibrary) << "Mxf::Index: failed to find any partition";
        return false;
    }
    // A file whose footer went missing has partitions after the header: they are found
    // forwards, up to where the file ends.
    if (item.valueAsPartitionPack().bodySid() != 0 && !footerRefused)
        walkPartitionsBackwards(0);
    else
        walkPartitionsForwards(0);
    return true;
}

Partition *Partitions::header() const
{
    // The first partition kept need not be the header: a backward walk that breaks off at a body
    // partition leaves that one in front.
    return !m_partitions.isEmpty() && m_partitions.first()->isHeader() ? m_partitions.first() : nullptr;
}

Partition *Partitions::footer() const
{
    return !m_partitions.isEmpty() && m_partitions.last()->isFooter() ? m_partitions.last() : nullptr;
}

long long Partitions::bodyPartitionOffset(int index) const
{
    // 0 can also be a real offset, so check the index against bodyPartitionCount to tell the two
    // apart.
    return index >= 0 && index < m_bodyPartitionPacks.size() ? m_bodyPartitionPacks.at(index).bodyOffset() : 0;
}

long long Partitions::bodyPartitionEssenceStart(int index) const
{
    return index >= 0 && index < m_bodyPartitionEssenceStarts.size() ? m_bodyPartitionEssenceStarts.at(index) : 0;
}

int Partitions::segmentsDurationSum() const
{
    // The comparison is made in 64 bits before the cast: a sum of 3000000000 gives 2147483647.
    return int(
        qBound<long long>(std::numeric_limits<int>::min(), m_segmentsDurationSum, std::numeric_limits<int>::max()));
}

void Partitions::applyExtraEssenceOffset(int bytes)
{
    // With several body partitions the first alone moves, and with none nothing does. Repeated
    // calls add up.
    if (m_bodyPartitionEssenceStarts.size() != 1)
        qCWarning(lcLibrary) << "Mxf::Partitions: extra essence offset with multiple partitions";
    if (!m_bodyPartitionEssenceStarts.isEmpty())
        m_bodyPartitionEssenceStarts.first() += bytes;
}

long long Partitions::indexOffset(int n) const
{
    // n counts from 0 over the partitions with index bytes only: for byte counts 0, 4096, 0, 8192,
    // n = 1 means the fourth partition.
    int counted = 0;
    for (const Partition *partition : m_partitions) {
        if (partition->pack().indexByteCount() == 0)
            continue;
        if (counted == n)
            return partition->firstIndexSegmentPosInPartition();
        ++counted;
    }
    qCWarning(lcLibrary) << "Mxf::Partitions::indexOffset failed to find index offset, index:" << n;
    return 0;
}

long long Partitions::footerPosFromHeader()
{
    const KeyValue item = m_file->firstKeyValue();
    if (!item.key().isHeader()) {
        qCWarning(lcLibrary) << "Mxf::Index: failed to find header";
        return 0;
    }
    // -1 means not yet known. The first key's position is the run-in's length, kept so that
    // partitionPackAt need not look it up again.
    if (m_runIn < 0)
        m_runIn = item.keyOffset();
    return item.valueAsPartitionPack().footerPartition();
}

long long Partitions::footerPosFromRandomIndexPack()
{
    const KeyValue item = m_file->randomIndexPack();
    if (item.isNull())
        return 0;
    if (item.key() != Key::randomIndexPack()) {
        qCWarning(lcLibrary) << "Mxf::Index: unexpected key for random index pack";
        return 0;
    }
    const RandomIndexPack pack = item.valueAsRandomIndexPack();
    // Entries count from 0, so a pack of three partitions yields entry 2. With no entries the 0
    // tells init that nothing was found.
    return pack.partitionCount() == 0 ? 0 : pack.offset(pack.partitionCount() - 1);
}

long long Partitions::fromPack(long long offset) const
{
    if (m_wrapping != SonyCustomWrapped)
        return offset;
    // The test comes before the addition, which could overflow. A link of 0 becomes 8 here, so
    // with this wrapping a backward walk ends at the header through its visited check, not through
    // offset 0.
    return offset > std::numeric_limits<long long>::max() - 8 ? -1 : offset + 8;
}

long long Partitions::partitionPackAt(long long offset)
{
    if (m_runIn < 0)
        m_runIn = m_file->firstKeyValue().keyOffset();
    // The device's offsets count from the first byte, a run-in included, the packs' from the
    // header pack: the pack that lies the run-in further on is the one meant.
    long long start = wholePartitionPackAt(offset);
    // The offset as given has precedence. With a run-in of 512, offset 2048 is tried first and
    // 2560 only if no whole pack stands at 2048.
    if (start < 0 && m_runIn > 0 && offset <= std::numeric_limits<long long>::max() - m_runIn)
        start = wholePartitionPackAt(offset + m_runIn);
    return start;
}

long long Partitions::wholePartitionPackAt(long long offset)
{
    if (offset < 0 || offset >= m_file->fileSize())
        return -1;
    const KeyValue item = m_file->keyValueAt(offset);
    // The item must start exactly at the offset; one found elsewhere does not confirm it.
    if (item.isNull() || item.keyOffset() != offset || !item.key().isPartition())
        return -1;
    // A pack cut by the end of the file would read as zeros; a file being recorded may have
    // grown since it was opened.
    const long long end = item.valueSection().end();
    // end is one past the value's last byte. With end 5000 and a known size of 4000, byte 4999 is
    // read, and the pack is refused only if nothing comes back.
    if (end > m_file->fileSize() && m_file->data(end - 1, 1).isEmpty())
        return -1;
    return offset;
}

// The caller takes ownership; the walks put the result into m_partitions, which the destructor
// deletes. Null ends a walk.
Partition *Partitions::parsePartition(long long offset)
{
    const long long start = partitionPackAt(offset);
    if (start < 0) {
        qCWarning(lcLibrary) << "Mxf::Partitions: no partition pack at" << offset;
        return nullptr;
    }
    auto *partition = new Partition(m_file, start, m_wrapping);
    // Has to come before parse, which goes through the partition once.
    partition->buildIndexTable(m_buildIndexTable);
    if (!partition->parse()) {
        delete partition;
        return nullptr;
    }
    return partition;
}

void Partitions::walkPartitionsBackwards(long long offset)
{
    // The list keeps the order of the visits for the log, the set answers the lookup.
    QList<long long> visited;
    QSet<long long> seen;
    for (;;) {
        visited.append(offset);
        seen.insert(offset);
        Partition *partition = parsePartition(offset);
        if (partition == nullptr)
            return;
        // Each partition is stored before its link is judged, so a damaged link costs only what
        // lies before it. Links 900, 500, 0 leave the order 0, 500, 900.
        m_partitions.prepend(partition);
        if (m_buildIndexTable)
            maybeAddSegments(partition->indexTableSegments());
        maybeAddBodyPartition(partition, false);
        if (offset == 0)
            return;

        const long long next = fromPack(partition->pack().previousPartition());
        if (seen.contains(next)) {
            qCWarning(lcLibrary) << "previous partition at already visited position";
            qCWarning(lcLibrary) << "being directed to" << next << "already visited:" << visited;
            return;
        }
        // Partitions are kept in file order: a link that leads forwards is as damaged as a
        // cycle.
        if (next > offset) {
            qCWarning(lcLibrary) << "Mxf::Partitions: previous partition lies after the partition at" << offset
                                 << "being directed to" << next;
            return;
        }
        offset = next;
    }
}

void Partitions::walkPartitionsForwards(long long offset)
{
    QSet<long long> visited;
    for (;;) {
        visited.insert(offset);
        Partition *partition = parsePartition(offset);
        if (partition == nullptr)
            return;
        m_partitions.append(partition);
        if (m_buildIndexTable)
            addSegments(partition->indexTableSegments());
        maybeAddBodyPartition(partition, true);

        // The search resumes at the last item the partition processed and moves on to the next
        // body or footer pack.
        KeyValue item = m_file->keyValueAt(partition->lastProcessedKeyPosInPartition());
        while (!item.isNull() && !item.key().isBody() && !item.key().isFooter())
            item = m_file->nextKeyValue();
        if (item.isNull())
            return;
        offset = item.keyOffset();
        // Returning to a partition already parsed would repeat the walk without end.
        if (visited.contains(offset))
            return;
    }
}

void Partitions::maybeAddBodyPartition(Partition *partition, bool append)
{
    if (partition->pack().bodySid() == 0)
        return;
    // A partition without essence stays in m_partitions but enters neither body list, as the two
    // must keep matching indices.
    const Maybe<long long> essenceStart = partition->essenceStart();
    if (essenceStart.isAbsent()) {
        qCWarning(lcLibrary) << "Mxf::Partitions: didn't find any essence"
                             << "in partition with a body sid";
        return;
    }
    const Maybe<long long> essenceLength = partition->essenceLength();
    if (essenceLength.isPresent()) {
        // Must be tested before the pack is added below. The length comes from the first body
        // partition met, which in a backward walk is the last in the file.
        if (m_bodyPartitionPacks.isEmpty())
            m_essenceLength = essenceLength.value();
        else
            qCWarning(lcLibrary) << "Multiple body partitions with clip-wrapping -"
                                 << "essence length will be wrong";
    }
    if (append) {
        m_bodyPartitionPacks.append(partition->pack());
        m_bodyPartitionEssenceStarts.append(essenceStart.value());
    } else {
        m_bodyPartitionPacks.prepend(partition->pack());
        m_bodyPartitionEssenceStarts.prepend(essenceStart.value());
    }
}

void Partitions::addSegments(const QList<IndexTableSegment> &segments)
{
    // Takes every segment in the order met; the test for a joining run belongs to the backward
    // walk.
    for (const IndexTableSegment &segment : segments) {
        m_segments.append(segment);
        addDuration(segment.indexDuration());
    }
}

void Partitions::maybeAddSegments(const QList<IndexTableSegment> &segments)
{
    // The run already reaches edit unit 0: earlier partitions only repeat it.
    if (!m_segments.isEmpty() && m_segments.first().indexStartPosition() == 0)
        return;
    // Last to first, so that prepending keeps their order. If the run starts at 250, a segment at
    // 100 lasting 150 joins it, and then one at 0 lasting 100 does.
    for (int i = segments.size() - 1; i >= 0; --i) {
        const IndexTableSegment &segment = segments.at(i);
        if (canAddSegmentAtFront(segment)) {
            m_segments.prepend(segment);
            addDuration(segment.indexDuration());
        } else {
            qCWarning(lcLibrary) << "Mxf::Partitions: unexpected repeat or overlapping index segment";
        }
    }
}

bool Partitions::canAddSegmentAtFront(const IndexTableSegment &segment) const
{
    const long long start = segment.indexStartPosition();
    const long long duration = segment.indexDuration();
    long long end = 0;
    const bool overflows = __builtin_add_overflow(start, duration, &end);
    qCDebug(lcLibrary) << "Partitions::canAddSegmentAtFront " << start << duration << end;
    // The first segment has no neighbour to meet, so it is taken whatever its range.
    if (m_segments.isEmpty())
        return true;
    // After an overflow end holds a wrapped value, which must not count as a match.
    return !overflows && end == m_segments.first().indexStartPosition();
}

void Partitions::addDuration(long long duration)
{
    // Saturates rather than wraps: the sum is a frame count.
    long long sum = 0;
    // A sum overflows only when both terms have the same sign, so the sign of duration tells which
    // limit was passed.
    if (__builtin_add_overflow(m_segmentsDurationSum, duration, &sum))
        sum = duration < 0 ? std::numeric_limits<long long>::min() : std::numeric_limits<long long>::max();
    m_segmentsDurationSum = sum;
}

} // namespace Mxf
