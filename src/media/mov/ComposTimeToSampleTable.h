#pragma once

#include "util/binary/Reader.h"

#include <memory>
#include <vector>

namespace Mov {

// The composition offsets of a track's samples ("ctts"): runs of samples of one offset, each
// keyed by its first sample.
class ComposTimeToSampleTable
{
public:
    struct Run
    {
        qint64 firstSample;
        int sampleCount;
        int offset;
    };

    // The contents of a "ctts" atom (version 1 reads like version 0); null when they cannot be
    // read or a sample count is negative.
    static std::unique_ptr<ComposTimeToSampleTable> readFromCtts(Binary::Reader reader);

    // False (with a warning, nothing changed) for a negative count.
    bool add(int count, int offset);
    // The number of samples the runs cover.
    qint64 sampleCount() const;
    // 0 with a warning outside the samples covered.
    int offsetForSample(qint64 index) const;
    // Null when no run starts at or before the index.
    const Run *entryContainingSample(qint64 index) const;

private:
    // First samples rise strictly: a run of no samples is replaced by the one after it.
    std::vector<Run> m_runs;
};

} // namespace Mov
