/*
 * Turns "stsc" entries into runs keyed by first sample and finds from them the chunk that holds a
 * sample. The entries name only chunks, so add works out where a run starts from the run before
 * it, and runs must come in chunk order. chunkForSample then finds the run by binary search and
 * divides to get the chunk within it.
 */
#include "media/mov/SampleToChunkTable.h"

#include "media/mov/TableEntries.h"

#include "LibraryLogging.h"

#include <QDebug>

#include <limits>

namespace Mov {

SampleToChunkTable::~SampleToChunkTable() = default;

std::unique_ptr<SampleToChunkTable> SampleToChunkTable::readFromStsc(Binary::Reader reader)
{
    return TableEntries::readTable<SampleToChunkTable>(
        reader, 12, "Mov::SampleToChunkTable:", [](SampleToChunkTable &table, const uchar *entry) {
            const qint32 firstChunk = TableEntries::int32At(entry);
            const qint32 samplesPerChunk = TableEntries::int32At(entry + 4);
            // The sample description index (entry + 8) is not kept.
            if (firstChunk < 1) {
                qCWarning(lcLibrary) << "Mov::Reader: bad first chunk number";
                return false;
            }
            if (samplesPerChunk < 0) {
                qCWarning(lcLibrary) << "Mov::SampleToChunkTable: bad samples per chunk" << samplesPerChunk;
                return false;
            }
            // A run that add ignores does not stop the read: the entries after it are still taken.
            table.add(firstChunk - 1, samplesPerChunk);
            return true;
        });
}

void SampleToChunkTable::add(int firstChunk, int samplesPerChunk)
{
    if (samplesPerChunk < 0) {
        qCWarning(lcLibrary) << "Mov::SampleToChunkTable: bad samples per chunk, ignoring entry" << samplesPerChunk;
        return;
    }
    qint64 firstSample = 0;
    if (!m_runs.empty()) {
        const Run &last = m_runs.back();
        const qint64 chunks = qint64(firstChunk) - last.firstChunk;
        if (chunks < 0) {
            qCWarning(lcLibrary) << "Mov::SampleToChunkTable: out of order, ignoring entry";
            return;
        }
        // The last run covers the chunks up to this one: after 3 samples per chunk from chunk 0, a
        // run from chunk 2 starts at sample 0 + 2 * 3 = 6.
        firstSample = last.firstSample + chunks * last.samplesPerChunk;
        if (firstSample > std::numeric_limits<int>::max()) {
            qCWarning(lcLibrary) << "Mov::SampleToChunkTable: first sample out of range, ignoring entry" << firstSample;
            return;
        }
    }
    TableEntries::appendRun(m_runs, &Run::firstSample, Run {int(firstSample), firstChunk, samplesPerChunk});
}

const SampleToChunkTable::Run *SampleToChunkTable::entryContainingSample(int index) const
{
    return TableEntries::runAtOrBefore(m_runs, &Run::firstSample, index);
}

void SampleToChunkTable::chunkForSample(int index, int &chunk, int &firstSampleInChunk, int &samplesInChunk) const
{
    if (index < 0) {
        qCWarning(lcLibrary) << "Mov::SampleToChunkTable: sample" << index << "out of range";
        index = 0;
    }
    // The first run starts at sample 0 whatever its chunk, so only an empty table gives null here.
    const Run *run = entryContainingSample(index);
    if (!run) {
        chunk = 0;
        firstSampleInChunk = 0;
        samplesInChunk = 0;
        return;
    }
    // A run of no samples per chunk holds every later sample in its first chunk.
    const int chunksIn = run->samplesPerChunk > 0 ? (index - run->firstSample) / run->samplesPerChunk : 0;
    // Past the chunks an offset table can hold, the chunk index stops at the largest.
    chunk = int(qMin<qint64>(qint64(run->firstChunk) + chunksIn, std::numeric_limits<int>::max()));
    // With runs {0, 0, 3} and {6, 2, 2}, sample 9 is (9 - 6) / 2 = 1 chunk in: chunk 3, whose
    // first sample is 8.
    firstSampleInChunk = run->firstSample + chunksIn * run->samplesPerChunk;
    samplesInChunk = run->samplesPerChunk;
}

} // namespace Mov
