#pragma once

#include "util/binary/Reader.h"

#include <memory>
#include <vector>

namespace Mov {

// The decode times of a track's samples ("stts"): runs of consecutive samples of one duration.
// Each run keeps its start time and its first sample, the sums over the runs before it, so a
// sample is found from a time and a time from a sample by binary search.
class TimeToSampleTable
{
public:
    struct Run
    {
        qint64 startTime;
        int firstSample;
        int duration;
    };

    // The contents of an "stts" atom; null when they cannot be read. Negative counts or
    // durations, and tables of more samples or more time than the indexes and times here can
    // count, are refused.
    static std::unique_ptr<TimeToSampleTable> readFromStts(Binary::Reader reader);

    // Appends a run of count samples of the duration; false (with a warning, nothing changed)
    // for a negative value or when the sample count or total time would run out of range.
    bool add(int count, int duration);
    // The same, for the runs of movie fragments; a start time past the table's end (a movie
    // fragment's decode time) puts a gap before the samples, in which the time lies in the
    // sample before it. A start before the end, or out of range, is refused with a warning and
    // the samples follow the others.
    bool addFragment(int count, int duration, qint64 startTime = -1);
    // Whether fragments left gaps between samples (or before the first).
    bool hasGaps() const { return m_hasGaps; }

    qint64 totalTime() const { return m_totalTime; }
    qint64 sampleCount() const { return m_sampleCount; }
    // The sample whose span holds the time, or that a gap the time lies in follows; a time out
    // of range warns and is taken as the last moment of the table (0 for a table without
    // time).
    int sampleForTime(qint64 time) const;
    // The run holding the time; null when none starts at or before it.
    const Run *rangeContainingTime(qint64 time) const;
    // Indexes past the last sample continue the last run; 0 when no run starts at or before
    // the index.
    int sampleDuration(int index) const;
    qint64 sampleStartTime(int index) const;
    bool allSamplesHaveSameDuration() const { return m_allSameDuration; }
    // Whether the samples all last alike but the last, which is shorter: the end of coded
    // sound, whose last frame holds fewer sample sets than the others.
    bool onlyLastSampleShorter() const;

private:
    // The run a sample index falls in (the last one for indexes past the end); null before the
    // first run.
    const Run *runForSample(int index) const;

    // Start times and first samples both rise strictly: a run that covered no time is replaced
    // by the one after it, which starts at the same time.
    std::vector<Run> m_runs;
    qint64 m_sampleCount = 0;
    qint64 m_totalTime = 0;
    bool m_allSameDuration = true;
    bool m_hasGaps = false;
};

} // namespace Mov
