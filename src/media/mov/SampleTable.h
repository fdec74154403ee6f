#pragma once

#include "media/mov/ChunkOffsetTable.h"
#include "media/mov/ComposTimeToSampleTable.h"
#include "media/mov/SampleDescriptionEntry.h"
#include "media/mov/SampleSizeTable.h"
#include "media/mov/SampleToChunkTable.h"
#include "media/mov/SyncSampleTable.h"
#include "media/mov/TimeToSampleTable.h"
#include "util/binary/Section.h"

#include <QByteArray>

#include <memory>
#include <vector>

namespace Mov {

// One sample of a movie fragment's run, as the run's flags and the defaults give it, or several
// alike (a run without fields of its own per sample holds its count of the defaults).
struct FragmentSample
{
    quint32 count = 1;
    quint32 size = 0;
    // Absent: the duration of the track's first sample (of its first sample set, for sound
    // whose samples are sample sets).
    Maybe<quint32> duration;
    bool sync = true;
    qint32 compositionOffset = 0;
};

// The samples of one run, which lie back to back in the file.
struct FragmentRun
{
    std::vector<FragmentSample> samples;
    // Whether sample flags were given (by the run, its fragment's header or the track's
    // defaults); without them the run's first sample is taken as its only sync sample.
    bool flagsKnown = false;
    bool compositionKnown = false;

    qint64 sampleCount() const
    {
        qint64 count = 0;
        for (const FragmentSample &sample : samples)
            count += sample.count;
        return count;
    }
};

// One track's sample table ("stbl"): its sample descriptions and the tables that say where each
// sample lies, how big it is, when it is decoded and whether it is a sync sample. Samples are
// numbered from 0. Each answer comes from the table that owns it; a table the answer needs
// that the file lacks gives 0, false, no value or the null section. Movie fragments extend it.
class SampleTable
{
public:
    SampleTable();
    virtual ~SampleTable();

    // The contents of an "stbl" atom; null when a child that is there cannot be read. No child
    // is required.
    static std::unique_ptr<SampleTable> readFromStbl(Binary::Reader reader);
    // Appends the descriptions of an "stsd" atom; false when it cannot be read or holds formats
    // that cannot share one decoder.
    bool readStsd(Binary::Reader reader);
    bool entriesConsistent() const;

    // Of the first sample description; empty without one.
    QByteArray fourcc() const;
    QByteArray stsdTypeSpecificPart() const;
    int sampleDescriptionCount() const { return int(m_descriptions.size()); }

    // Every size question is answered with this size from now on; the count still comes from
    // the size table.
    void setOverrideSampleSize(int size);

    // The size table's count (0 without one), whatever the other tables cover.
    int sampleCount() const;
    int sampleSize() const;
    int sampleDurationByIndex(int index) const;
    qint64 sampleStartTimeByIndex(int index) const;
    // The sample whose decode span holds the time; absent, with a warning, outside the table.
    Maybe<int> sampleIndexForTime(qint64 time) const;
    // The same without the warning, for callers that test the range themselves.
    Maybe<int> sampleIndexForTimeQuietly(qint64 time) const;
    Binary::Section findSampleForTime(qint64 time) const;
    Binary::Section findSampleByIndex(int index) const;
    // Up to wanted samples from the one at the time that lie back to back in its chunk, as one
    // section, for readers of samples of one size; count is how many.
    Binary::Section findSamplesFromTime(qint64 time, int wanted, int &count) const;
    // The same from a sample index.
    Binary::Section findSamplesFromIndex(int index, int wanted, int &count) const;
    int samplesAvailableInSameChunkFrom(int index) const;
    qint64 bytesInSampleRange(int first, int end) const;
    int bytesInSample(int index) const;

    bool haveTimeToSampleTable() const { return bool(m_timeToSample); }
    bool haveSyncTable() const { return bool(m_sync); }
    bool isSyncSample(int index) const;
    bool isPartialSyncSample(int index) const;
    // The tables themselves, for searches in order; null without them.
    const SyncSampleTable *syncTable() const { return m_sync.get(); }
    const PartialSyncSampleTable *partialSyncTable() const { return m_partialSync.get(); }
    bool allSamplesHaveSameDuration() const;
    // All alike but a shorter last sample; false without a time-to-sample table.
    bool onlyLastSampleShorter() const;
    bool haveComposTimeToSampleTable() const { return bool(m_composition); }
    int composTimeToSample(int index) const;
    // The smallest composition time among the first samples (0 without composition offsets).
    qint64 earliestCompositionTime() const;
    qint64 totalTime() const;

    // A movie fragment's run whose data starts at the position: its samples are appended, the
    // run becomes one chunk, and the sync and composition tables follow the samples' flags and
    // offsets (made when the run needs them). The samples of uncompressed sound, which the
    // table counts in sample sets of the override size, are counted in sample sets here too.
    // False, with a warning and nothing changed, when the samples would pass the largest count
    // or time. The decode time of the first fragment (given with its first run) anchors the
    // fragments' decode times; a later one past the end of the samples so far places its run
    // there, after a gap; one before the end, or too far to reach, is refused with a warning
    // and the run follows the samples before it.
    bool addFragmentRun(qint64 position, const FragmentRun &run, const Maybe<quint64> &decodeTime = {});
    // Whether fragments left gaps in the decode times.
    bool hasGaps() const;

private:
    std::vector<std::unique_ptr<SampleDescriptionEntry>> m_descriptions;
    std::unique_ptr<TimeToSampleTable> m_timeToSample;
    std::unique_ptr<SampleToChunkTable> m_sampleToChunk;
    std::unique_ptr<SampleSizeTable> m_sizes;
    std::unique_ptr<ChunkOffsetTable> m_chunkOffsets;
    std::unique_ptr<SyncSampleTable> m_sync;
    std::unique_ptr<PartialSyncSampleTable> m_partialSync;
    std::unique_ptr<ComposTimeToSampleTable> m_composition;
    bool m_overrideSize = false;
    int m_overrideSampleSize = 0;
    // How much longer the fragments' samples of sound in sample sets say they last than their
    // sets do.
    qint64 m_statedBeyondSets = 0;
    // The first fragment's decode time less where the samples before it ended.
    Maybe<qint64> m_decodeTimeBase;
};

// Whether the code is one of the DNxHD codes.
bool isDNxFourCC(const QByteArray &code);
// Whether two different codes may share a track: both DNxHD.
bool areConsistent(const QByteArray &first, const QByteArray &other);

} // namespace Mov
