/*
 * Finds the bytes of one component of one frame. A frame is first resolved to an index segment,
 * then to an offset in the essence stream, either by multiplying a constant edit unit size or by
 * reading an index entry, and lastly through the body partitions to a position in the file. The
 * external duration and extra offset are read by init(), so they must be set before it; init()
 * then fixes the frame count, the lookup tables and the layout that the queries share. A range
 * offset of -1 means that the frame cannot be located.
 */
#include "media/mxf/Index.h"

#include "media/mxf/File.h"
#include "media/mxf/IndexedEditUnitLayout.h"
#include "media/mxf/ParsedEditUnitLayout.h"
#include "media/mxf/Partition.h"
#include "media/mxf/Partitions.h"
#include "media/mxf/SingleComponentEditUnitLayout.h"

#include "LibraryLogging.h"

#include <algorithm>
#include <climits>

namespace Mxf {

namespace {

// Offsets come from the file: sums and products saturate instead of overflowing, and a
// saturated offset lies past every file.
long long addClamped(long long a, long long b)
{
    long long sum = 0;
    // An addition overflows only when both operands have the same sign, so the sign of b alone
    // tells the direction: LLONG_MAX + 1 stays LLONG_MAX, LLONG_MIN + -1 stays LLONG_MIN.
    if (__builtin_add_overflow(a, b, &sum))
        return b > 0 ? LLONG_MAX : LLONG_MIN;
    return sum;
}

long long multiplyClamped(long long a, long long b)
{
    long long product = 0;
    // A factor of zero never overflows, so here both signs are real and unequal ones mean a
    // product below the range.
    if (__builtin_mul_overflow(a, b, &product))
        return (a < 0) != (b < 0) ? LLONG_MIN : LLONG_MAX;
    return product;
}

int clampToInt(long long value)
{
    return int(std::max<long long>(INT_MIN, std::min<long long>(INT_MAX, value)));
}

// The frame-type codes of the reading framework.
constexpr int frameTypeUnknown = 0;
constexpr int frameTypeI = 1;
constexpr int frameTypeB = 2;
constexpr int frameTypeP = 3;

} // namespace

// The partitions are owned and deleted with the index; the file is only borrowed and has to
// outlive it.
Index::Index(File *file, WrappingType wrapping)
    : m_file(file)
    , m_partitions(new Partitions(file, wrapping))
    , m_wrapping(wrapping)
{
}

Index::~Index()
{
    delete m_layout;
    delete m_partitions;
}

// The flag is kept apart from the value so that a duration of 0 still counts as given. Only
// calcFrameCount() reads it, during init().
void Index::setExternalDuration(int duration)
{
    m_hasExternalDuration = true;
    m_externalDuration = duration;
}

void Index::setExtraEssenceOffset(int offset)
{
    m_hasExtraEssenceOffset = true;
    m_extraEssenceOffset = offset;
}

bool Index::init()
{
    if (!m_partitions->init())
        return false;
    if (m_partitions->bodyPartitionCount() == 0) {
        qCWarning(lcLibrary) << "Mxf::Index: failed to find any body partitions";
        return false;
    }
    if (!hasSegments()) {
        qCWarning(lcLibrary) << "Mxf::Index: no index segments found";
        return false;
    }
    if (!listsAnyEditUnit()) {
        qCWarning(lcLibrary) << "Mxf::Index: the index segments give neither a byte count nor entries";
        return false;
    }
    // The order matters from here on. A single open-ended segment takes its duration from
    // m_frameCount, so the count must be known before the table is built, and the table must exist
    // before an offset can be computed.
    m_frameCount = calcFrameCount();
    if (m_frameCount == 0)
        return false;
    buildSegmentTable();
    if (m_hasExtraEssenceOffset && isCbr())
        applyExtraEssenceOffset();

    delete m_layout;
    // The first segment's deltas set the layout for the whole index. Lookups in later segments
    // therefore have to check that their entries have the slices this layout names.
    const QList<DeltaEntry> deltas = segments().first().deltaEntries();
    if (deltas.isEmpty())
        m_layout = new SingleComponentEditUnitLayout;
    else
        m_layout = new IndexedEditUnitLayout(deltas);
    // Has to come last: the test reads the key at the start of frame 0, which already needs the
    // segment table and the provisional layout.
    if (hasMultipleComponentsButNoDeltas())
        switchToParsedEditUnitLayout();
    return true;
}

// Builds running totals with one element more than there are segments, so element s is where
// segment s starts and the last element is the overall end. Segments of 100 frames at 1000 bytes
// and 50 frames at 2000 bytes give first frames 0, 100, 150 and offsets 0, 100000, 200000.
void Index::buildSegmentTable()
{
    const QList<IndexTableSegment> &all = segments();
    m_firstFrames.resize(all.size() + 1);
    m_cbrOffsets.resize(all.size() + 1);
    m_firstFrames[0] = 0;
    m_cbrOffsets[0] = 0;
    for (int s = 0; s < all.size(); ++s) {
        // A segment of negative duration covers no frame.
        const long long duration = std::max(0, segmentDuration(s));
        m_firstFrames[s + 1] = m_firstFrames[s] + duration;
        m_cbrOffsets[s + 1] = addClamped(m_cbrOffsets[s], multiplyClamped(duration, all.at(s).editUnitByteCount()));
    }
    m_bodyOffsets.clear();
    const int bodies = m_partitions->bodyPartitionCount();
    m_bodyOffsetsSorted = true;
    for (int p = 0; p < bodies; ++p) {
        m_bodyOffsets.append(m_partitions->bodyPartitionOffset(p));
        // Partition offsets come from the file and may be out of order. A binary search needs them
        // ascending, so one step backwards makes partitionForOffset() walk the list instead.
        if (p > 0 && m_bodyOffsets.at(p) < m_bodyOffsets.at(p - 1))
            m_bodyOffsetsSorted = false;
    }
}

bool Index::listsAnyEditUnit() const
{
    for (const IndexTableSegment &segment : segments()) {
        if (segment.editUnitByteCount() != 0 || !segment.entries().isEmpty())
            return true;
    }
    return false;
}

bool Index::hasSegments() const
{
    return !segments().isEmpty();
}

const QList<IndexTableSegment> &Index::segments() const
{
    return m_partitions->segments();
}

int Index::componentCount() const
{
    if (!hasSegments() || m_layout == nullptr)
        return 0;
    return m_layout->componentCount();
}

int Index::editRateNumerator() const
{
    if (!hasSegments()) {
        qCWarning(lcLibrary) << "Mxf::Index: no segments";
        return 0;
    }
    return segments().first().editRateNumerator();
}

int Index::editRateDenominator() const
{
    if (!hasSegments()) {
        qCWarning(lcLibrary) << "Mxf::Index: no segments";
        return 0;
    }
    return segments().first().editRateDenominator();
}

// The first segment decides for the whole index whether offsets are multiplied out or read from
// entries.
bool Index::isCbr() const
{
    return hasSegments() && segments().first().editUnitByteCount() != 0;
}

Maybe<int> Index::constantEditUnitByteCount() const
{
    // A packet of 2 GiB or more is no constant size a stream can take.
    if (isCbr() && componentCount() == 1 && segments().first().editUnitByteCount() <= INT_MAX)
        return int(segments().first().editUnitByteCount());
    return Maybe<int>();
}

// An external duration is cut to what the segments cover but never raised to it: 250 against a sum
// of 240 gives 240, and 250 against 300 stays 250. With a sum of 0 the external value stands
// alone. The file size is tried only when neither source gives a count.
int Index::calcFrameCount() const
{
    const int sum = m_partitions->segmentsDurationSum();
    if (m_hasExternalDuration) {
        if (sum <= 0 || sum == m_externalDuration)
            return m_externalDuration;
        qCWarning(lcLibrary).noquote() << "Mxf::Index: external duration" << m_externalDuration
                                       << "doesn't match found durations" << sum;
        return std::min(m_externalDuration, sum);
    }
    if (sum > 0)
        return sum;
    if (canGuessFrameCountFromFileSize())
        return guessFrameCountFromFileSize();
    qCWarning(lcLibrary) << "Mxf::Index: failed to find any frames";
    return 0;
}

bool Index::canGuessFrameCountFromFileSize() const
{
    // Whether the header is closed can only be read from a header partition.
    const Partition *header = m_partitions->header();
    if (!isCbr() || header == nullptr)
        return false;
    // The estimate treats everything after the essence start as one run of edit units, so it is
    // refused when there are several body partitions.
    const int bodies = m_partitions->bodyPartitionCount();
    if (header->isClosed())
        return bodies <= 1;
    return bodies == 1;
}

int Index::guessFrameCountFromFileSize() const
{
    qCWarning(lcLibrary) << "Mxf::Index: guessing frame count from file size";
    const long long start = m_partitions->bodyPartitionCount() > 0 ? m_partitions->bodyPartitionEssenceStart(0) : 0;
    const long long bytes = m_file->fileSize() - start;
    // The divisor is not zero because canGuessFrameCountFromFileSize() requires a constant byte
    // count. The division drops a partial last unit: 1050000 bytes in units of 200000 give 5
    // frames.
    const long long count = bytes / segments().first().editUnitByteCount();
    // Essence starting past the end holds no frame.
    return clampToInt(std::max(0LL, count));
}

void Index::applyExtraEssenceOffset()
{
    m_partitions->applyExtraEssenceOffset(m_extraEssenceOffset);
}

int Index::segmentDuration(int segment) const
{
    const QList<IndexTableSegment> &all = segments();
    if (segment < 0 || segment >= all.size())
        return 0;
    // A single open-ended segment covers every frame.
    if (all.size() == 1 && all.first().indexDuration() == 0)
        return m_frameCount;
    return clampToInt(all.at(segment).indexDuration());
}

// Splits a frame number into a segment and a position in it. With first frames 0, 100, 150, frame
// 120 becomes segment 1, position 20, and frame 100 becomes segment 1, position 0. Frame 150 gives
// segment 2, equal to the segment count, which callers must read as not covered. A negative frame
// lands in segment 0, so callers check for that themselves.
void Index::segmentAndFrame(int frame, int &segment, int &frameInSegment) const
{
    const int count = segments().size();
    // The table does not match the segments, for example before init() has built it. Reporting the
    // segment count makes callers treat the frame as uncovered instead of indexing the table.
    if (m_firstFrames.size() != count + 1) {
        segment = count;
        frameInSegment = frame;
        return;
    }
    // The first segment whose end lies past the frame; segments without frames are passed.
    const auto end = std::upper_bound(m_firstFrames.constBegin() + 1, m_firstFrames.constEnd(), (long long)frame);
    segment = int(end - (m_firstFrames.constBegin() + 1));
    frameInSegment = int(frame - m_firstFrames.at(std::min(segment, count)));
}

// Leaves the entry untouched when it returns false. entryForContentPackage() relies on this to
// hand back a default entry, which its callers cannot tell from a described one.
bool Index::entryFor(int frame, IndexEntry &entry) const
{
    if (frame < 0 || frame >= m_frameCount)
        return false;
    int segment = 0;
    int frameInSegment = 0;
    segmentAndFrame(frame, segment, frameInSegment);
    // The frame count may exceed what the segments cover.
    if (segment >= segments().size())
        return false;
    // A segment may list fewer entries than it has edit units: the others are not described,
    // and the default entry would place them at the first frame.
    const IndexTableSegment &covering = segments().at(segment);
    if (!covering.listsFrame(frameInSegment, m_frameCount))
        return false;
    entry = covering.entryForFrame(frameInSegment, m_frameCount);
    return true;
}

IndexEntry Index::entryForContentPackage(int frame) const
{
    IndexEntry entry;
    entryFor(frame, entry);
    return entry;
}

long long Index::componentDelta(int component) const
{
    const int count = componentCount();
    if (component < 0 || component >= count) {
        qCWarning(lcLibrary) << "Mxf::Index: no delta for component" << component;
        return 0;
    }
    return m_layout->delta(component);
}

// Adds the bytes of the earlier segments, the whole units before the frame and the component's
// delta. For segments of 100 frames at 1000 bytes and 50 at 2000, frame 120 starts at 100000 + 20
// * 2000 = 140000 plus the delta. The size is that of the whole edit unit, not of the component.
Index::OffsetAndSize Index::offsetInGenericContainerCbr(int component, int frame)
{
    int segment = 0;
    int frameInSegment = 0;
    segmentAndFrame(frame, segment, frameInSegment);
    if (frame < 0 || segment >= segments().size())
        return OffsetAndSize {-1, -1};
    const long long byteCount = segments().at(segment).editUnitByteCount();
    OffsetAndSize range;
    range.offset = addClamped(
        addClamped(m_cbrOffsets.at(segment), multiplyClamped(frameInSegment, byteCount)), componentDelta(component));
    range.size = byteCount;
    return range;
}

long long Index::offsetInContentPackageVbr(int component, const IndexEntry &entry)
{
    const int count = componentCount();
    if (component < 0 || component >= count) {
        qCWarning(lcLibrary) << "Mxf::Index: no delta for component" << component;
        return 0;
    }
    // Slice 0 begins with the edit unit and has no stored offset; the entry lists offsets from
    // slice 1 on. They are read as unsigned so that one of 2 GiB or more does not turn negative.
    // Slice 1 at 150000 with a delta of 20 gives 150020, counted from the start of the edit unit.
    const int slice = m_layout->sliceNum(component);
    const long long sliceOffset
        = slice >= 1 && slice <= entry.sliceOffsetCount() ? static_cast<unsigned int>(entry.sliceOffset(slice)) : 0;
    return sliceOffset + m_layout->delta(component);
}

Index::OffsetAndSize Index::offsetInGenericContainerVbrFrameWrapped(int component, int frame)
{
    IndexEntry entry;
    if (!entryFor(frame, entry)) {
        qCWarning(lcLibrary) << "Mxf::Index: the index does not describe frame" << frame;
        return OffsetAndSize {-1, -1};
    }
    // The layout comes from the first segment; an entry of a later one may lack its slice.
    if (component >= 0 && component < componentCount()) {
        const int slice = m_layout->sliceNum(component);
        // Without this check a missing slice would count as offset 0, and the result would point
        // into another part of the edit unit.
        if (slice < 0 || slice > entry.sliceOffsetCount())
            return OffsetAndSize {-1, -1};
    }
    OffsetAndSize range;
    range.offset = addClamped(entry.streamOffset(), offsetInContentPackageVbr(component, entry));
    return range;
}

// Clip-wrapped frames carry no length of their own, so the size is the distance to the next
// frame's start: starts at 4000 and 9500 give 5500 bytes. The last frame runs to the end of the
// essence. With several components the next frame's start does not bound this component, so the
// range is returned without a computed size.
Index::OffsetAndSize Index::offsetInGenericContainerVbrClipWrapped(int component, int frame)
{
    OffsetAndSize range = offsetInGenericContainerVbrFrameWrapped(component, frame);
    if (range.offset < 0 || !hasSegments() || componentCount() != 1)
        return range;
    long long end = 0;
    if ((long long)frame + 1 == m_frameCount)
        end = m_partitions->essenceLength();
    else
        end = offsetInGenericContainerVbrFrameWrapped(component, frame + 1).offset;
    long long size = 0;
    // An end of -1 means that the next frame has no usable entry. This frame is then given up too,
    // since its length cannot be known.
    if (end < 0 || __builtin_sub_overflow(end, range.offset, &size) || size < 0) {
        qCWarning(lcLibrary) << "Mxf::Index: out of order entries" << component << frame << range.offset << end;
        return OffsetAndSize {-1, -1};
    }
    range.size = size;
    return range;
}

Index::OffsetAndSize Index::offsetInGenericContainerVbr(int component, int frame)
{
    if (m_wrapping != FrameWrapped)
        return offsetInGenericContainerVbrClipWrapped(component, frame);
    return offsetInGenericContainerVbrFrameWrapped(component, frame);
}

Index::OffsetAndSize Index::offsetInGenericContainer(int component, int frame)
{
    if (isCbr())
        return offsetInGenericContainerCbr(component, frame);
    return offsetInGenericContainerVbr(component, frame);
}

// Picks the last partition that starts at or before the offset. With body offsets 0, 1000000 and
// 2500000, offset 1200000 falls in partition 1. The search skips the first partition, so an offset
// below its start still gives 0 and never -1.
int Index::partitionForOffset(long long offset)
{
    const int count = m_partitions->bodyPartitionCount();
    if (m_bodyOffsets.size() == count && m_bodyOffsetsSorted && count > 1) {
        const auto stop = std::upper_bound(m_bodyOffsets.constBegin() + 1, m_bodyOffsets.constEnd(), offset);
        return int(stop - m_bodyOffsets.constBegin()) - 1;
    }
    int partition = 1;
    while (partition < count && m_partitions->bodyPartitionOffset(partition) <= offset)
        ++partition;
    return partition - 1;
}

long long Index::genericContainerOffsetToFileOffset(long long offset)
{
    if (m_partitions->bodyPartitionCount() == 0)
        return offset;
    const int partition = partitionForOffset(offset);
    const long long start = m_partitions->bodyPartitionEssenceStart(partition);
    const long long bodyOffset = m_partitions->bodyPartitionOffset(partition);
    // Replaces the partition's place in the stream with its place in the file: offset 1200000 in a
    // partition with body offset 1000000 and essence at file position 1050000 becomes 1250000.
    // LLONG_MIN has no positive counterpart, so it is negated by hand to LLONG_MAX.
    return addClamped(offset, addClamped(start, bodyOffset == LLONG_MIN ? LLONG_MAX : -bodyOffset));
}

Key Index::getComponentKey(int component)
{
    if (m_wrapping == ClipWrapped) {
        qCWarning(lcLibrary) << "Mxf::Index::getComponentKey called for clip-wrapped";
        return Key();
    }
    if (component < 0 || component >= componentCount())
        return Key();
    const OffsetAndSize range = offsetInGenericContainer(component, 0);
    if (range.offset < 0)
        return Key();
    return m_file->keyValueAtNoFiller(genericContainerOffsetToFileOffset(range.offset)).key();
}

// An edit unit that opens with a system item holds more than the single component the provisional
// layout assumes. The wrapping is tested first because getComponentKey() warns and gives no key
// for clip wrapping.
bool Index::hasMultipleComponentsButNoDeltas()
{
    if (!isCbr() || m_wrapping == ClipWrapped || !hasSegments() || componentCount() != 1)
        return false;
    return getComponentKey(0).isSystemItemMetadata();
}

void Index::switchToParsedEditUnitLayout()
{
    const long long start = genericContainerOffsetToFileOffset(0);
    const long long end = addClamped(start, segments().first().editUnitByteCount());
    // The range spans exactly the first edit unit, whose items stand for those of every frame. The
    // old layout is deleted only once the new one exists, so m_layout never points to a freed
    // object.
    EditUnitLayout *parsed = new ParsedEditUnitLayout(m_file, start, end);
    delete m_layout;
    m_layout = parsed;
}

KeyValue Index::getEssenceKeyValue(const OffsetAndSize &range)
{
    return m_file->keyValueAtNoFiller(genericContainerOffsetToFileOffset(range.offset));
}

QByteArray Index::getPacketClipWrapped(const OffsetAndSize &range)
{
    return m_file->data(genericContainerOffsetToFileOffset(range.offset), range.size);
}

// Only the range's offset is used: the KLV item found there brings its own length. The
// clip-wrapped path has no item per frame and must rely on the computed size.
QByteArray Index::getPacketFrameWrapped(const OffsetAndSize &range)
{
    const KeyValue item = getEssenceKeyValue(range);
    if (item.isNull())
        return QByteArray();
    return item.valueData();
}

// Failures of every kind come back as an empty array: a frame or component out of range, a frame
// without a location, or an item that cannot be read.
QByteArray Index::getPacket(int component, int frame)
{
    if (frame < 0 || frame >= m_frameCount)
        return QByteArray();
    if (component < 0 || component >= componentCount()) {
        qCWarning(lcLibrary) << "Mxf::Index: no component" << component;
        return QByteArray();
    }
    const OffsetAndSize range = offsetInGenericContainer(component, frame);
    // A frame that no segment covers, or a slice its entry lacks.
    if (range.offset < 0)
        return QByteArray();
    if (m_wrapping == ClipWrapped)
        return getPacketClipWrapped(range);
    return getPacketFrameWrapped(range);
}

bool Index::isKeyFrame(int frame) const
{
    if (isCbr())
        return true;
    return entryForContentPackage(frame).keyFrameOffset() == 0;
}

int Index::frameType(int frame) const
{
    if (isCbr())
        return frameTypeUnknown;
    // Bits 5 and 4 of the edit unit flags: 00 I, 10 P, 11 and 01 B.
    switch ((entryForContentPackage(frame).flags() >> 4) & 0x3) {
    case 0x0:
        return frameTypeI;
    case 0x2:
        return frameTypeP;
    default:
        return frameTypeB;
    }
}

// Searches for the entry whose position plus temporal offset lands on this frame, and returns how
// far away it sits. For frame 5, entry 7 with temporal offset -2 matches and gives 2. Only entries
// from 10 before to 9 after are tried, and the first match wins; without one the offset is 0.
int Index::displayOffset(int frame) const
{
    if (isCbr())
        return 0;
    const long long first = std::max(0LL, (long long)frame - 10);
    const long long last = std::min((long long)m_frameCount, (long long)frame + 10);
    for (long long i = first; i < last; ++i) {
        const int temporal = entryForContentPackage(int(i)).temporalOffset();
        if (i + temporal == frame)
            return clampToInt(-(long long)temporal);
    }
    qCWarning(lcLibrary) << "Mxf::Index::displayOffset: did not find an offset to" << frame;
    return 0;
}

} // namespace Mxf
