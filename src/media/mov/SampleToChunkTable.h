#pragma once

#include "util/binary/Reader.h"

#include <memory>
#include <vector>

namespace Mov {

// Which chunk holds each sample ("stsc"): runs of chunks of one number of samples, each keyed
// by its first sample. Chunks are numbered from 0.
class SampleToChunkTable
{
public:
    struct Run
    {
        int firstSample;
        int firstChunk;
        int samplesPerChunk;
    };

    virtual ~SampleToChunkTable();

    // The contents of an "stsc" atom; null when they cannot be read, a first chunk number is
    // below 1 or a number of samples per chunk is negative.
    static std::unique_ptr<SampleToChunkTable> readFromStsc(Binary::Reader reader);

    // A run from the chunk (0-based) on. One whose first chunk lies before the last run's is
    // ignored with a warning, as is one that would start past the last sample index there can
    // be; one that starts where the last run starts replaces it.
    void add(int firstChunk, int samplesPerChunk);
    // The chunk of the sample, that chunk's first sample and its number of samples. Samples past
    // the last run continue its pattern; a negative index warns and is taken as sample 0. All
    // three are 0 when there is no run.
    void chunkForSample(int index, int &chunk, int &firstSampleInChunk, int &samplesInChunk) const;
    // Null when no run starts at or before the index.
    const Run *entryContainingSample(int index) const;

private:
    std::vector<Run> m_runs;
};

} // namespace Mov
