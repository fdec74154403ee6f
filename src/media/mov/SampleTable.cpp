/*
 * Gathers the atoms of one sample table and answers, by sample index or time, where a sample lies
 * in the file, how long it lasts and how it is shown. A position joins three tables:
 * sample-to-chunk names the chunk and its first sample, the chunk offsets say where the chunk
 * starts, and the sizes give the bytes before the sample. A table may be absent, and lookups that
 * need it then give a neutral answer such as 0 or a null section. Fragment runs are appended as
 * one more chunk each, and the tables must grow by the same samples so that one index stays valid
 * across them.
 */
#include "media/mov/SampleTable.h"

#include "media/mov/Parser.h"

#include "LibraryLogging.h"

#include <QDebug>

#include <algorithm>
#include <limits>

namespace Mov {

namespace {

// The composition times of this many first samples decide the earliest one.
const int EarliestCompositionSamples = 10;

const AtomType Stsd("stsd");
const AtomType Stts("stts");
const AtomType Stsc("stsc");
const AtomType Stsz("stsz");
const AtomType Stco("stco");
const AtomType Co64("co64");
const AtomType Stss("stss");
const AtomType Stps("stps");
const AtomType Ctts("ctts");

// Replaces the table with the one read; false when none was.
template<typename Table>
bool take(std::unique_ptr<Table> &into, std::unique_ptr<Table> read)
{
    if (!read)
        return false;
    into = std::move(read);
    return true;
}

} // namespace

bool isDNxFourCC(const QByteArray &code)
{
    return code == "AVdh" || code == "AVdn";
}

// False for two equal codes outside the DNx pair, so entriesConsistent() passes over equal codes
// before asking.
bool areConsistent(const QByteArray &first, const QByteArray &other)
{
    return isDNxFourCC(first) && isDNxFourCC(other);
}

SampleTable::SampleTable() = default;

SampleTable::~SampleTable() = default;

// An atom of a known type that cannot be read fails the whole table, while a missing one does not
// and unknown types are passed over. A repeated atom replaces the table read before it, and "stco"
// and "co64" fill the same member, so the later of them counts; "stsd" entries add up instead.
std::unique_ptr<SampleTable> SampleTable::readFromStbl(Binary::Reader reader)
{
    std::unique_ptr<SampleTable> table(new SampleTable);
    Parser parser(reader);
    for (Atom atom = parser.firstAtom(); atom.isValid(); atom = parser.nextAtom()) {
        const AtomType type = atom.type();
        const Binary::Reader contents = parser.contentsReader(atom);
        bool read = true;
        if (type == Stsd)
            read = table->readStsd(contents);
        else if (type == Stts)
            read = take(table->m_timeToSample, TimeToSampleTable::readFromStts(contents));
        else if (type == Stsc)
            read = take(table->m_sampleToChunk, SampleToChunkTable::readFromStsc(contents));
        else if (type == Stsz)
            read = take(table->m_sizes, SampleSizeTable::readFromStsz(contents));
        else if (type == Stco)
            read = take(table->m_chunkOffsets, ChunkOffsetTable::readFromStco(contents));
        else if (type == Co64)
            read = take(table->m_chunkOffsets, ChunkOffsetTable::readFromCo64(contents));
        else if (type == Stss)
            read = take(table->m_sync, SyncSampleTable::readFromStss(contents));
        else if (type == Stps)
            read = take(table->m_partialSync, PartialSyncSampleTable::readFromStps(contents));
        else if (type == Ctts)
            read = take(table->m_composition, ComposTimeToSampleTable::readFromCtts(contents));
        if (!read)
            return nullptr;
    }
    return table;
}

bool SampleTable::readStsd(Binary::Reader reader)
{
    reader.skipBytes(4);
    const Maybe<qint32> count = reader.readInt32();
    if (!count)
        return false;
    if (count.value() == 0) {
        qCWarning(lcLibrary) << "Mov::Reader: no stsd entries";
        return false;
    }
    for (qint32 i = 0; i < count.value(); ++i) {
        const Maybe<qint32> size = reader.readInt32();
        if (!size)
            return false;
        // The entry's size counts its own four bytes, which are already read: a size of 100 leaves
        // 96.
        const qint64 rest = qint64(size.value()) - 4;
        std::unique_ptr<SampleDescriptionEntry> entry
            = SampleDescriptionEntry::readFromStsdEntry(reader.subReader(reader.absolutePos(), rest));
        if (!entry)
            return false;
        m_descriptions.push_back(std::move(entry));
        // An entry that runs past the atom was the last one in it: what follows its start lies
        // inside it and is not read as further entries.
        if (!reader.skipBytes(rest))
            break;
    }
    return entriesConsistent();
}

// Compares the later entries with the first. Each differing code is logged, even where the two may
// stand together, so the loop does not stop at the first mismatch.
bool SampleTable::entriesConsistent() const
{
    if (m_descriptions.size() < 2)
        return true;
    const QByteArray first = m_descriptions.front()->fourcc();
    bool consistent = true;
    for (size_t i = 1; i < m_descriptions.size(); ++i) {
        const QByteArray code = m_descriptions[i]->fourcc();
        if (code == first)
            continue;
        qCWarning(lcLibrary) << "Mov::SampleTable:"
                             << "multiple stsd entries with different formats, index::" << code << "first:" << first;
        if (!areConsistent(first, code))
            consistent = false;
    }
    return consistent;
}

QByteArray SampleTable::fourcc() const
{
    return m_descriptions.empty() ? QByteArray() : m_descriptions.front()->fourcc();
}

QByteArray SampleTable::stsdTypeSpecificPart() const
{
    return m_descriptions.empty() ? QByteArray() : m_descriptions.front()->typeSpecificPart();
}

// From here on sizes are answered without the size table, and addFragmentRun() takes a size above
// 0 as the bytes of one sample set, splitting fragment samples into such sets.
void SampleTable::setOverrideSampleSize(int size)
{
    m_overrideSize = true;
    m_overrideSampleSize = size;
}

int SampleTable::sampleCount() const
{
    return m_sizes ? m_sizes->sampleCount() : 0;
}

int SampleTable::sampleSize() const
{
    if (m_overrideSize)
        return m_overrideSampleSize;
    return m_sizes ? m_sizes->sizeOfSample(0) : 0;
}

int SampleTable::bytesInSample(int index) const
{
    if (m_overrideSize)
        return m_overrideSampleSize;
    return m_sizes ? m_sizes->sizeOfSample(index) : 0;
}

// Under an override the range is not cut to the table's samples, and an end before the first gives
// a negative result, which findSampleByIndex() turns down.
qint64 SampleTable::bytesInSampleRange(int first, int end) const
{
    if (m_overrideSize)
        return qint64(m_overrideSampleSize) * (qint64(end) - first);
    return m_sizes ? m_sizes->sizeOfRange(first, end) : 0;
}

int SampleTable::sampleDurationByIndex(int index) const
{
    return m_timeToSample ? m_timeToSample->sampleDuration(index) : 0;
}

qint64 SampleTable::sampleStartTimeByIndex(int index) const
{
    return m_timeToSample ? m_timeToSample->sampleStartTime(index) : 0;
}

qint64 SampleTable::totalTime() const
{
    return m_timeToSample ? m_timeToSample->totalTime() : 0;
}

bool SampleTable::allSamplesHaveSameDuration() const
{
    return m_timeToSample ? m_timeToSample->allSamplesHaveSameDuration() : true;
}

bool SampleTable::onlyLastSampleShorter() const
{
    return m_timeToSample && m_timeToSample->onlyLastSampleShorter();
}

// Times run from 0 up to, but not including, the total. Without a time table the total is 0, so
// the check refuses whatever time is asked and the pointer below is not null when it is used.
Maybe<int> SampleTable::sampleIndexForTimeQuietly(qint64 time) const
{
    if (time < 0 || time >= totalTime())
        return {};
    return m_timeToSample->sampleForTime(time);
}

Maybe<int> SampleTable::sampleIndexForTime(qint64 time) const
{
    const Maybe<int> index = sampleIndexForTimeQuietly(time);
    if (!index)
        qCWarning(lcLibrary) << "Mov::SampleTable: time out of range" << time << totalTime();
    return index;
}

// Adds the bytes of the chunk's earlier samples to the chunk's offset. For sample 22 in a chunk
// that starts at byte 1000 with sample 20, at 100 bytes a sample, the start is 1000 + 200 = 1200.
// The section is null when a table needed for this is absent or the sum does not fit.
Binary::Section SampleTable::findSampleByIndex(int index) const
{
    if (!m_sampleToChunk || !m_chunkOffsets || (!m_overrideSize && !m_sizes))
        return Binary::Section();
    int chunk = 0;
    int first = 0;
    int inChunk = 0;
    m_sampleToChunk->chunkForSample(index, chunk, first, inChunk);
    const qint64 chunkOffset = m_chunkOffsets->get(chunk);
    const qint64 offsetInChunk = bytesInSampleRange(first, index);
    const int size = bytesInSample(index);
    qint64 start = 0;
    if (chunkOffset < 0 || offsetInChunk < 0 || __builtin_add_overflow(chunkOffset, offsetInChunk, &start)) {
        qCWarning(lcLibrary) << "Mov::SampleTable: sample position out of range" << index << chunkOffset
                             << offsetInChunk;
        return Binary::Section();
    }
    return Binary::Section(start, size);
}

Binary::Section SampleTable::findSampleForTime(qint64 time) const
{
    const Maybe<int> index = sampleIndexForTime(time);
    return index ? findSampleByIndex(index.value()) : Binary::Section();
}

Binary::Section SampleTable::findSamplesFromTime(qint64 time, int wanted, int &count) const
{
    count = 0;
    const Maybe<int> index = sampleIndexForTime(time);
    return index ? findSamplesFromIndex(index.value(), wanted, count) : Binary::Section();
}

// Returns one section over neighbouring samples of a single chunk, where samples lie back to back.
// The count is what was found, at most the number wanted, and stays 0 whenever the section is
// null. For sample 25 in a chunk of 10 that starts at sample 20, with 8 wanted, the run is 20 + 10
// - 25 = 5 samples, provided the track has that many left.
Binary::Section SampleTable::findSamplesFromIndex(int i, int wanted, int &count) const
{
    count = 0;
    if (!m_sampleToChunk)
        return Binary::Section();
    int chunk = 0;
    int first = 0;
    int inChunk = 0;
    m_sampleToChunk->chunkForSample(i, chunk, first, inChunk);
    // A chunk that the sample-to-chunk table says holds more samples than are left ends with
    // the last sample.
    const qint64 run = std::min({qint64(first) + inChunk - i, qint64(wanted),
        qint64(std::numeric_limits<int>::max()) - i + 1, qint64(sampleCount()) - i});
    // Also the way out for a wanted number of zero or less and for an index at or past the sample
    // count.
    if (run <= 0)
        return Binary::Section();
    // Only the two ends are looked up; the third limit above keeps the last index, i + run - 1,
    // within int.
    const Binary::Section a = findSampleByIndex(i);
    const Binary::Section b = findSampleByIndex(int(i + run - 1));
    if (a.isNull() || b.isNull())
        return Binary::Section();
    if (a.size() != b.size()) {
        qCWarning(lcLibrary) << "Mov::SampleTable::findSampleByIndex: sample sizes differ";
        return Binary::Section();
    }
    count = int(run);
    return Binary::Section(a.start(), b.end() - a.start());
}

// Counts by the sample-to-chunk table alone: unlike findSamplesFromIndex() it does not stop at the
// track's last sample, so the result can exceed the samples left. The difference is formed in 64
// bits and then bounded to int.
int SampleTable::samplesAvailableInSameChunkFrom(int index) const
{
    if (!m_sampleToChunk)
        return 0;
    int chunk = 0;
    int first = 0;
    int inChunk = 0;
    m_sampleToChunk->chunkForSample(index, chunk, first, inChunk);
    return int(qBound<qint64>(
        std::numeric_limits<int>::min(), qint64(first) + inChunk - index, std::numeric_limits<int>::max()));
}

// The table numbers samples from 1, hence index + 1; the comparison before it keeps that sum from
// overflowing. Without a table the answer is false.
bool SampleTable::isSyncSample(int index) const
{
    return m_sync && index < std::numeric_limits<int>::max() && m_sync->contains(index + 1);
}

bool SampleTable::isPartialSyncSample(int index) const
{
    return m_partialSync && index < std::numeric_limits<int>::max() && m_partialSync->contains(index + 1);
}

int SampleTable::composTimeToSample(int index) const
{
    return m_composition ? m_composition->offsetForSample(index) : 0;
}

// Composition offsets can show a later sample first, so the minimum over several samples is
// needed. Starts 0, 100, 200 with offsets 200, 0, 100 give 200, 100, 300, and the earliest is 100.
// Without offsets or sizes the result is 0.
qint64 SampleTable::earliestCompositionTime() const
{
    if (!m_composition || !m_sizes)
        return 0;
    const int n = qMin(sampleCount(), EarliestCompositionSamples);
    if (n <= 0)
        return 0;
    qint64 earliest = std::numeric_limits<qint64>::max();
    for (int i = 0; i < n; ++i) {
        qint64 time = 0;
        // A sum that overflows counts as the latest possible time, so it cannot win over one that
        // fits.
        if (__builtin_add_overflow(sampleStartTimeByIndex(i), qint64(composTimeToSample(i)), &time))
            time = std::numeric_limits<qint64>::max();
        earliest = qMin(earliest, time);
    }
    return earliest;
}

namespace {

// Consecutive samples of a fragment run that the tables take alike.
struct FragmentGroup
{
    // Count and durations are in samples as the tables count them, which for sound under an
    // override means sample sets. The fields are 64 bits wide so that products and sums can be
    // checked by groupsFit() before they are narrowed to int.
    qint64 count;
    qint64 size;
    qint64 duration;
    bool sync;
    qint32 compositionOffset;

    // The count is left out on purpose: groups that agree in the rest are merged by adding their
    // counts.
    bool continues(const FragmentGroup &other) const
    {
        return size == other.size && duration == other.duration && sync == other.sync
            && compositionOffset == other.compositionOffset;
    }
};

void appendGroup(std::vector<FragmentGroup> &groups, const FragmentGroup &group)
{
    // Splitting off the first sample of a run entry with a count of 1 leaves a group of 0, which
    // is dropped here.
    if (group.count <= 0)
        return;
    if (!groups.empty() && groups.back().continues(group))
        groups.back().count += group.count;
    else
        groups.push_back(group);
}

// The run's samples as groups of the tables' samples: sample sets of the unit size for sound
// counted so (unit > 0), the samples themselves otherwise.
std::vector<FragmentGroup> groupsOf(const FragmentRun &run, int unit, int firstDuration, qint64 &statedMore)
{
    // Collects how much longer the samples say they last than their sets do; it is negative when
    // they say less.
    statedMore = 0;
    std::vector<FragmentGroup> groups;
    bool warned = false;
    for (size_t i = 0; i < run.samples.size(); ++i) {
        const FragmentSample &sample = run.samples[i];
        if (unit <= 0) {
            // A sample that states no duration lasts as long as the track's first sample.
            const qint64 duration = sample.duration ? qint64(sample.duration.value()) : firstDuration;
            // Without flags the run's first sample is its only sync sample.
            const bool firstOnly = !run.flagsKnown && i == 0;
            // Without flags, a first entry of 5 equal samples becomes one sync sample and a group
            // of 4 that are not.
            appendGroup(groups,
                {firstOnly ? 1 : qint64(sample.count), sample.size, duration, run.flagsKnown ? sample.sync : firstOnly,
                    sample.compositionOffset});
            if (firstOnly)
                appendGroup(groups, {qint64(sample.count) - 1, sample.size, duration, false, sample.compositionOffset});
            continue;
        }
        // A sample of sound holds sample sets, each lasting as long as the track's sets do (its
        // first sample's duration); a sample that says it lasts otherwise keeps its sets, and
        // the difference, which sets of one duration cannot hold, is reported. Sets are all
        // sync samples.
        const qint64 sets = sample.size / unit;
        // A sample smaller than one set holds none and adds neither sets nor time.
        if (sets <= 0)
            continue;
        // The track's first duration decides. Without one, the sample's own time is spread over
        // its sets, 2048 units over 1024 sets giving 2, and never less than 1.
        const qint64 setDuration = firstDuration > 0 ? firstDuration
            : sample.duration                        ? qMax<qint64>(sample.duration.value() / sets, 1)
                                                     : 1;
        // One warning for the run is enough, whichever of the two cases comes first.
        if (!warned && sample.size % unit != 0) {
            qCWarning(lcLibrary) << "Mov::SampleTable: fragment sample of" << sample.size << "bytes is not"
                                 << "a whole number of sample sets of" << unit << "bytes";
            warned = true;
        } else if (!warned && sample.duration && sample.duration.value() != sets * setDuration) {
            qCWarning(lcLibrary) << "Mov::SampleTable: fragment sample of" << sets << "sample sets lasts"
                                 << sample.duration.value() << "units, not" << sets * setDuration;
            warned = true;
        }
        // A sample of 4096 bytes with a unit of 4 gives 1024 sets. At a set duration of 1 and a
        // stated duration of 1000, statedMore falls by 24 for each such sample.
        appendGroup(groups, {sets * sample.count, unit, setDuration, true, sample.compositionOffset});
        if (sample.duration)
            statedMore += (qint64(sample.duration.value()) - sets * setDuration) * sample.count;
    }
    return groups;
}

} // namespace

bool SampleTable::hasGaps() const
{
    return m_timeToSample && m_timeToSample->hasGaps();
}

namespace {

// Whether the groups fit after the count and from the time, which is moved to their end.
bool groupsFit(const std::vector<FragmentGroup> &groups, qint64 first, qint64 &time, qint64 &count)
{
    // The tables take sizes, durations and counts as int, so these limits must hold before
    // addFragmentRun() narrows them. On failure the time may already have moved past some groups
    // and must not be used.
    count = 0;
    for (const FragmentGroup &group : groups) {
        count += group.count;
        const bool fits = group.size <= std::numeric_limits<int>::max()
            && group.duration <= std::numeric_limits<int>::max() && count <= std::numeric_limits<int>::max() - first;
        qint64 span = 0;
        if (!fits || __builtin_mul_overflow(group.count, group.duration, &span)
            || __builtin_add_overflow(time, span, &time))
            return false;
    }
    return true;
}

} // namespace

// Appends one run as a new chunk at the given file position. The checks that can refuse the run
// come before the first change, so false leaves the tables as they were. A decode time that cannot
// be used does not refuse the run; it only loses its say in where the run starts. A run without
// groups changes nothing and counts as taken.
bool SampleTable::addFragmentRun(qint64 position, const FragmentRun &run, const Maybe<quint64> &decodeTime)
{
    const int unit = m_overrideSize ? m_overrideSampleSize : 0;
    qint64 statedMore = 0;
    const std::vector<FragmentGroup> groups = groupsOf(run, unit, sampleDurationByIndex(0), statedMore);
    if (groups.empty())
        return true;
    // The number of samples before the run. It must be taken now, since sampleCount() grows once
    // the sizes are added, and the sync and composition steps count from it.
    const qint64 first = qMax(sampleCount(), 0);
    qint64 count = 0;
    qint64 time = totalTime();
    if (!groupsFit(groups, first, time, count)) {
        qCWarning(lcLibrary) << "Mov::SampleTable: fragment run refused: too many samples or too long";
        return false;
    }
    // Where the run starts: after the samples so far, or later at the fragment's decode time.
    // The first decode time only anchors the times (writers count the header's samples with
    // their start delays, or not); a later one past where the samples before it end leaves a
    // gap. Sound counted in sample sets lasts as long as its sets, whatever its samples say
    // they last; the decode times count what they say.
    qint64 start = -1;
    if (decodeTime && m_timeToSample) {
        qint64 statedEnd = 0;
        qint64 base = 0;
        qint64 want = 0;
        qint64 gap = 0;
        qint64 at = 0;
        qint64 ignored = 0;
        // The decode time is unsigned and must fit the signed type before it is cast. The end is
        // counted by the durations the samples state, as decode times are, not by those of their
        // sets.
        const bool inRange = decodeTime.value() <= quint64(std::numeric_limits<qint64>::max())
            && !__builtin_add_overflow(totalTime(), m_statedBeyondSets, &statedEnd);
        // If the header's samples end at 500 and the first decode time is 400, the base is -100. A
        // later decode time of 900 then means 1000, and with the samples so far ending at 960 the
        // gap is 40.
        if (inRange && !m_decodeTimeBase) {
            // On overflow no base is kept, and the next run with a decode time tries again to set
            // it.
            if (!__builtin_sub_overflow(qint64(decodeTime.value()), statedEnd, &base))
                m_decodeTimeBase = base;
        } else if (!inRange || __builtin_sub_overflow(qint64(decodeTime.value()), m_decodeTimeBase.value(), &want)
            || __builtin_sub_overflow(want, statedEnd, &gap) || __builtin_add_overflow(totalTime(), gap, &at)
            || (gap > 0 && !groupsFit(groups, first, at, ignored))) {
            qCWarning(lcLibrary) << "Mov::SampleTable: fragment decode time" << decodeTime.value()
                                 << "out of range - refused, the run follows the samples so far";
        } else if (gap < 0) {
            qCWarning(lcLibrary) << "Mov::SampleTable: fragment decode time" << decodeTime.value() << "goes back"
                                 << -gap
                                 << "units before the end of the samples so far - refused, the run follows them";
        } else if (gap > 0) {
            // The gap is measured from the stated end but applied to the tables' own end, so a
            // mere difference between sets and stated durations opens no gap. The sum is formed
            // anew because groupsFit() has moved "at" to the end of the run.
            start = totalTime() + gap;
        }
    }
    if (m_timeToSample) {
        for (const FragmentGroup &group : groups) {
            // Only the first group carries the start; the others follow directly on it, so the
            // start is cleared to -1 after use.
            m_timeToSample->addFragment(int(group.count), int(group.duration), start);
            start = -1;
        }
    }
    // Added only after the decode time was placed, which needs the surplus of the earlier runs
    // alone. An overflowing sum is not kept.
    if (__builtin_add_overflow(m_statedBeyondSets, statedMore, &m_statedBeyondSets))
        m_statedBeyondSets = 0;
    // Sound counted in sample sets leaves the sync table alone: its sets are all sync samples.
    if (unit <= 0 && (m_sync || run.flagsKnown)) {
        const bool allSync = std::all_of(groups.begin(), groups.end(), [](const FragmentGroup &g) { return g.sync; });
        // While all samples are sync samples, the absence of a table says so, and none is made.
        // The first run with another kind creates it: after 100 samples, numbers 1 to 100 are
        // entered before the run's own.
        if (!m_sync && !allSync) {
            // Without a table every sample so far was a sync sample.
            m_sync.reset(new SyncSampleTable);
            m_sync->addAllUpTo(int(first));
        }
        if (m_sync) {
            // Holds how many samples precede the group; as the table counts from 1, sample k of
            // the group has the number number + k + 1. A group without sync samples only moves it
            // on.
            qint64 number = first;
            for (const FragmentGroup &group : groups) {
                for (qint64 k = 0; group.sync && k < group.count; ++k)
                    m_sync->add(int(number + k + 1));
                number += group.count;
            }
        }
    }
    // The whole run becomes one chunk. Its index is the number of offsets so far, 5 after chunks 0
    // to 4, so this must come before the new offset is added below.
    if (m_sampleToChunk)
        m_sampleToChunk->add(m_chunkOffsets ? m_chunkOffsets->count() : 0, int(count));
    if (m_chunkOffsets)
        m_chunkOffsets->add(position);
    if (m_sizes) {
        // For sample sets the override answers for the size, so only their number matters and the
        // constant part can simply be extended.
        for (const FragmentGroup &group : groups)
            m_sizes->addFragment(int(group.size), int(group.count), unit <= 0);
    }
    // Once the table exists, runs without offsets must still enter zeros, or the offsets of later
    // samples would be found at the wrong index. A table first made by a run after 100 samples
    // starts with 100 zeros.
    if (m_composition || run.compositionKnown) {
        if (!m_composition)
            m_composition.reset(new ComposTimeToSampleTable);
        // Samples before the run that the table does not cover had no offset.
        if (m_composition->sampleCount() < first)
            m_composition->add(int(first - m_composition->sampleCount()), 0);
        for (const FragmentGroup &group : groups)
            m_composition->add(int(group.count), run.compositionKnown ? group.compositionOffset : 0);
    }
    return true;
}

} // namespace Mov
