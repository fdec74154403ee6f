// Feeds fuzzed JSON text to the readers of the ingest job records, as the ingest server's job
// replies reach them: the job, a channel, a source, a source clip, an output and an output
// location. The first byte picks the reader. Whatever a record read, it writes JSON that reads back to a record
// writing the same JSON again; a job merged into a copy of itself changes nothing, and a merge
// that changed something leaves nothing more to merge.
#include "RecordFuzzing.h"

#include "records/ingestjobs/JobData.h"
#include "records/ingestjobs/JobSourceClipData.h"
#include "util/json/JSON.h"

#include <QByteArray>

#include <cstdint>

namespace {

using RecordFuzzing::check;

// The job's reader takes an error-text argument.
struct Job
{
    Ingest::JobData job;

    bool fromJSON(const QVariant &value) { return job.fromJSON(value, nullptr); }
    QVariant toJSON() const { return job.toJSON(); }
};

void jobChecks(const QVariant &value)
{
    RecordFuzzing::plainRoundTrip<Job>(value, 0);
    Ingest::JobData job;
    check(job.fromJSON(value, nullptr));
    // The password read is never larger than the bound of its compressed form.
    check(job.password().size() <= 4096);

    Ingest::JobData copy = job;
    check(!Ingest::jobDiff(copy, job));
    Ingest::JobData other;
    other.setJobID(job.jobID());
    if (Ingest::jobDiff(other, job))
        check(!Ingest::jobDiff(other, job));

    Ingest::JobData bytes;
    bytes.channelsFromBytes(job.channelsToBytes());
    check(bytes.channelsToBytes() == job.channelsToBytes());
    bytes.eventsFromBytes(job.eventsToBytes());
    bytes.scheduleFromBytes(job.scheduleToBytes());
    bytes.sequenceFromBytes(job.sequenceToBytes());
    job.jobType();
    job.eventsAsString(QStringLiteral(", "), Ingest::JobEventData::SeverityError, Ingest::JobEventData::SeverityError);
    for (int i = 0; i < 3; ++i)
        job.addEvent(Ingest::JobEventData(Ingest::JobEventData::SeverityInfo, QStringLiteral("e"), QString()));
    check(job.events().size() <= 51 || job.events().size() == copy.events().size());
    job.updateOutputClipData(1, -1, Ingest::JobOutputData(), Ingest::JobOutputClipData());
}

void outputChecks(const QVariant &value)
{
    RecordFuzzing::plainRoundTrip<Ingest::JobOutputData>(value, 0x20);
    Ingest::JobOutputData output;
    output.fromJSON(value);
    JSON::VariantToJSON(output.toJSON(0x1));
    Ingest::JobOutputData again;
    again.fromJSON(output.toJSON(0));
    for (const Ingest::JobOutputLocationData &location : output.locations)
        check(!location.directory().split(QLatin1Char('/')).contains(QStringLiteral("..")));
}

void locationChecks(const QVariant &value)
{
    RecordFuzzing::plainRoundTrip<Ingest::JobOutputLocationData>(value, 0);
    Ingest::JobOutputLocationData location;
    location.fromJSON(value);
    check(!location.directory().split(QLatin1Char('/')).contains(QStringLiteral("..")));
    Ingest::JobOutputLocationData again;
    again.fromJSON(location.toJSON());
    check(again == location);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 1)
        return 0;
    const QVariant value = JSON::JSONToVariant(fuzzBytes(data, size, 1));
    switch (data[0] % 6) {
    case 5:
        RecordFuzzing::plainRoundTrip<Ingest::JobSourceClipData>(value, 0);
        break;
    case 0:
        jobChecks(value);
        break;
    case 1:
        RecordFuzzing::plainRoundTrip<Ingest::JobChannelData>(value, 0);
        break;
    case 2:
        RecordFuzzing::plainRoundTrip<Ingest::JobSourceData>(value, 0);
        break;
    case 3:
        outputChecks(value);
        break;
    default:
        locationChecks(value);
        break;
    }
    return 0;
}
