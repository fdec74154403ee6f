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

bool areConsistent(const QByteArray &first, const QByteArray &other)
{
    return isDNxFourCC(first) && isDNxFourCC(other);
}

SampleTable::SampleTable() = default;

SampleTable::~SampleTable() = default;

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

Binary::Section SampleTable::findSamplesFromIndex(int i, int wanted, int &count) const
{
    count = 0;
    if (!m_sampleToChunk)
        return Binary::Section();
    int chunk = 0;
    int first = 0;
    int inChunk = 0;
    m_sampleToChunk->chunkForSample(i, chunk, first, inChunk);
    const qint64 run
        = std::min({qint64(first) + inChunk - i, qint64(wanted), qint64(std::numeric_limits<int>::max()) - i + 1});
    if (run <= 0)
        return Binary::Section();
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
        if (__builtin_add_overflow(sampleStartTimeByIndex(i), qint64(composTimeToSample(i)), &time))
            time = std::numeric_limits<qint64>::max();
        earliest = qMin(earliest, time);
    }
    return earliest;
}

void SampleTable::beginFragment(int count, int, unsigned long long dataOffset)
{
    if (m_timeToSample)
        m_timeToSample->addFragment(count, m_timeToSample->sampleDuration(0));
    if (m_sync && sampleCount() < std::numeric_limits<int>::max())
        m_sync->add(sampleCount() + 1);
    if (m_sampleToChunk)
        m_sampleToChunk->add(m_chunkOffsets ? m_chunkOffsets->count() : 0, count);
    if (m_chunkOffsets)
        m_chunkOffsets->add(qint64(dataOffset));
}

void SampleTable::addFragmentSample(
    unsigned long long, unsigned long long size, Maybe<unsigned int>, Maybe<unsigned int>)
{
    if (m_sizes)
        m_sizes->addFragment(qint32(quint32(size)));
}

} // namespace Mov
