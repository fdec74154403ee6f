// Reads fuzzed bytes as the contents of a sample-table atom ("stbl") and makes lookups chosen by
// the input's first bytes: samples by time and by index, runs of samples, sizes, sync and
// composition answers, fragment runs added; then a track over the table with fuzzed time scales and
// edits, and its edited frames. A sample found for a time must span that time.
#include "FuzzSupport.h"
#include "media/mov/Track.h"

#include <QBuffer>

#include <fuzzer/FuzzedDataProvider.h>

#include <cstdint>

namespace {

// Bytes at the front that steer the lookups; the rest is the table. An input of 48 bytes or fewer
// leaves the table's contents empty. Once the choices run out, FuzzedDataProvider gives false and
// the lowest value of a range instead of failing.
const size_t ChoiceBytes = 48;

// Asks the table about times and indices drawn from `choices`. Apart from the checked answers, the
// calls only have to return for whatever values they get.
void lookUp(Mov::SampleTable &table, FuzzedDataProvider &choices)
{
    const qint64 total = table.totalTime();
    // A round takes at most 18 bytes: one for the bool, up to eight for the time, one for `wanted`
    // and four each for `i` and `j`. Stopping when none remain avoids rounds that would repeat the
    // same lowest values.
    for (int round = 0; round < 6 && choices.remaining_bytes() > 0; ++round) {
        // Picks either a time inside the media or any 64-bit value. With a total of 1000 the first
        // kind is 0 to 999. An empty table must not reach the ranged draw, whose upper bound would
        // fall below its lower one.
        const qint64 time = choices.ConsumeBool() && total > 0 ? choices.ConsumeIntegralInRange<qint64>(0, total - 1)
                                                               : choices.ConsumeIntegral<qint64>();
        const Maybe<int> index = table.sampleIndexForTime(time);
        if (index) {
            const qint64 start = table.sampleStartTimeByIndex(index.value());
            // The span is half open: a sample starting at 200 and lasting 100 covers 200 to 299,
            // and 300 belongs to the next. A sample of zero duration can therefore never be a
            // right answer.
            check(start <= time && time < start + table.sampleDurationByIndex(index.value()));
        }
        table.findSampleForTime(time);
        // Starts at an invalid value, so a call that leaves it unset fails the check below.
        int count = -1;
        const int wanted = choices.ConsumeIntegralInRange(-2, 100);
        table.findSamplesFromTime(time, wanted, count);
        // A negative request counts as zero, so asking for -2 samples must find none.
        check(count >= 0 && count <= qMax(wanted, 0));
        const int i = choices.ConsumeIntegral<int>();
        const int j = choices.ConsumeIntegral<int>();
        table.findSampleByIndex(i);
        table.samplesAvailableInSameChunkFrom(i);
        table.bytesInSample(i);
        // The ends are put in order, but either may still lie far outside the table.
        table.bytesInSampleRange(qMin(i, j), qMax(i, j));
        table.sampleStartTimeByIndex(i);
        table.sampleDurationByIndex(i);
        table.isSyncSample(i);
        table.isPartialSyncSample(i);
        if (table.haveComposTimeToSampleTable())
            table.composTimeToSample(i);
    }
    table.earliestCompositionTime();
    table.fourcc();
    table.stsdTypeSpecificPart();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    // The fuzzer calls this function many times in one process; the static makes the message
    // handler go in just once. The comma expression only supplies a value to initialise it with.
    static const bool quieted = (qInstallMessageHandler(quiet), true);
    (void)quieted;
    const size_t skip = qMin(size, ChoiceBytes);
    FuzzedDataProvider choices(data, skip);
    QByteArray bytes = fuzzBytes(data, size, skip);
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);

    std::unique_ptr<Mov::SampleTable> table = Mov::SampleTable::readFromStbl(Binary::Reader::bigEndian(&buffer));
    // Contents the reader turns down give a null table, and there is nothing to look up.
    if (!table)
        return 0;
    lookUp(*table, choices);
    if (choices.ConsumeBool()) {
        table->setOverrideSampleSize(choices.ConsumeIntegral<int>());
        lookUp(*table, choices);
    }
    const int runs = choices.ConsumeIntegralInRange(0, 3);
    for (int r = 0; r < runs; ++r) {
        Mov::FragmentRun run;
        run.flagsKnown = choices.ConsumeBool();
        run.compositionKnown = choices.ConsumeBool();
        const int count = choices.ConsumeIntegralInRange(0, 20);
        for (int s = 0; s < count; ++s) {
            Mov::FragmentSample sample;
            sample.count = choices.ConsumeIntegralInRange<quint32>(1, 1000);
            sample.size = choices.ConsumeIntegral<quint32>();
            if (choices.ConsumeBool())
                sample.duration = choices.ConsumeIntegral<quint32>();
            sample.sync = choices.ConsumeBool();
            sample.compositionOffset = choices.ConsumeIntegral<qint32>();
            run.samples.push_back(sample);
        }
        const int before = table->sampleCount();
        const qint64 time = table->totalTime();
        if (!table->addFragmentRun(choices.ConsumeIntegral<qint64>(), run)) {
            // A refused run must leave the table as it was, which is why the count and total time
            // are taken before the call.
            check(table->sampleCount() == before && table->totalTime() == time);
        }
    }
    lookUp(*table, choices);

    // A track over the table, with its timing.
    Mov::Track track;
    // Ownership of the table passes to the track and `table` is null from here on, so direct
    // lookups have to come before this line.
    track.setSampleTable(std::move(table));
    track.setMediaHeader(std::unique_ptr<Mov::MediaHeader>(new Mov::MediaHeader(choices.ConsumeIntegral<int>(), 0)));
    if (choices.ConsumeBool()) {
        std::unique_ptr<Mov::EditList> edits(new Mov::EditList);
        edits->add(Mov::EditListEntry(choices.ConsumeIntegral<qint64>(), choices.ConsumeIntegral<qint64>(), 0x10000));
        track.setEditList(std::move(edits));
    }
    track.setMovieValues(choices.ConsumeIntegral<int>(), 0);
    // Called after the table, media header, any edits and movie values are set, so that it works
    // with all of them.
    track.init();
    const int count = track.editedSampleCount();
    check(count >= 0);
    // Includes one index before the first sample and, for counts up to 20, one past the last. Only
    // the count is checked.
    for (int i = -1; i <= qMin(count, 20); ++i) {
        track.rawIndexForEditedIndex(i);
        track.findEditedSample(i);
        int found = 0;
        track.findEditedSamples(i, 5, found);
    }
    track.frameDurationFromNonConstant();
    return 0;
}
