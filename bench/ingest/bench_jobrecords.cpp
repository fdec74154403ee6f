// An ingest job of 8 channels of 4 sources, each writing 3 outputs of 20 clips, with 50 events,
// as the capture view polls it: 10,000 rounds of the job to JSON text (toJSON and
// JSON::VariantToJSON), of that text back to a job (JSON::JSONToVariant and fromJSON), and of
// merging a fresh copy into the kept one (jobDiff). Beside them the floor: the same document
// built straight from the job's fields with QJsonObject and written by QJsonDocument, the text
// parsed by QJsonDocument, and the two copies' documents built and compared. The set-up checks
// that the floor builds the document the records write and that the job reads back whole.
#include "PeerRatios.h"

#include "records/ingestjobs/JobData.h"
#include "util/json/JSON.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <benchmark/benchmark.h>

using namespace Ingest;

namespace {

// Fixes the iterations of all the benchmarks, so a record benchmark and its floor do the same
// number of rounds.
constexpr int rounds = 10000;
// With the constants below, the job has 8 * 4 = 32 sources, 32 * 3 = 96 outputs and 96 * 20 =
// 1,920 clips.
constexpr int channelCount = 8;
constexpr int sourcesPerChannel = 4;
constexpr int outputsPerSource = 3;
// The clip number serves as a minute in the clip timecodes, so this has to stay at 60 or less.
constexpr int clipsPerOutput = 20;
// The event number serves as a minute in QTime(10, e), which is invalid from 60 on, so this has to
// stay at 60 or less.
constexpr int eventCount = 50;

const Media::FrameRate rate25(25, 1, false);

// Makes the same UUID for the same arguments on each run. The kind fills the second group and n
// the first, so IDs of different kinds cannot collide: numbered(2, 1) is
// 00000001-0002-4000-8001-020304050607.
QUuid numbered(int kind, int n)
{
    return QUuid(quint32(n), quint16(kind), 0x4000, 0x80, 1, 2, 3, 4, 5, 6, 7);
}

// The id runs from 0 to 95 across the whole job and goes into the names, the file name and the
// clip IDs, which keeps the outputs apart.
JobOutputData makeOutput(int id)
{
    JobOutputData output;
    // Four format IDs are shared by all outputs: outputs 1, 5 and 9 have the same one.
    output.setFormat(numbered(3, id % 4));
    output.container = Qorm::QuickTime;
    output.codec = QStringLiteral("ProRes 422 HQ");
    output.frameRate = rate25;
    output.setClipname(QStringLiteral("Show_%1").arg(id));
    output.project = QStringLiteral("Morning");
    output.chunkLengthSeconds = 600;
    output.startTimecode = Media::Timecode(10, 0, 0, 0, rate25);
    JobOutputLocationData location;
    location.setMediaSpaceID(numbered(4, 1));
    location.setMediaSpaceDatabaseID(3);
    location.setMediaSpaceName(QStringLiteral("Media"));
    location.setDirectory(QStringLiteral("shows/morning"));
    location.setFilename(QStringLiteral("show_%1.mov").arg(id));
    output.locations << location;
    for (int c = 0; c < clipsPerOutput; ++c) {
        JobOutputClipData clip;
        // Output 2, clip 5 gets 2 * 100 + 5 + 1 = 206. The IDs stay unique as long as an output
        // has no more than 100 clips.
        clip.setClipID(id * 100 + c + 1);
        // The clip number is padded to three digits, which gives Show_2_005 for output 2, clip 5.
        clip.setClipName(QStringLiteral("Show_%1_%2").arg(id).arg(c, 3, 10, QLatin1Char('0')));
        clip.setStartTimecode(Media::Timecode(10, c, 0, 0, rate25));
        // Frame 24 is the last one of a second at 25 frames, so each clip ends one frame before
        // the next begins.
        clip.setEndTimecode(Media::Timecode(10, c, 59, 24, rate25));
        output.clips << clip;
    }
    return output;
}

// Fills the job from fixed values and loop indexes only, without clock or random IDs, so its text
// is the same on each run.
JobData makeJob()
{
    JobData job;
    job.setJobID(numbered(1, 1));
    job.setJobName(QStringLiteral("Morning show"));
    job.setUser(QStringLiteral("ann"));
    job.setPassword(QStringLiteral("s3cret"));
    for (int ch = 0; ch < channelCount; ++ch) {
        JobChannelData channel;
        channel.setDatabaseID(ch + 1);
        // Integer division puts channels 0 to 3 on one server and 4 to 7 on a second.
        channel.setServerID(numbered(2, ch / 4));
        channel.setChannelName(QStringLiteral("Channel %1").arg(ch + 1));
        for (int s = 0; s < sourcesPerChannel; ++s) {
            // Numbers the sources through the whole job: channel 7, source 3 is 7 * 4 + 3 = 31.
            // The number also becomes the router input.
            const int n = ch * sourcesPerChannel + s;
            JobSourceData source(numbered(5, n), QStringLiteral("SDI %1").arg(n + 1), TimecodeSourceLTC, n);
            // Continues the numbering for the outputs: source 31, output 2 is 31 * 3 + 2 = 95, the
            // last one.
            for (int o = 0; o < outputsPerSource; ++o)
                source.addOutput(makeOutput(n * outputsPerSource + o));
            channel.addSource(source);
        }
        job.addChannel(channel);
    }
    job.setRequestedStartTimecode(Media::Timecode(10, 0, 0, 0, rate25));
    job.setActualStartTimecode(Media::Timecode(10, 0, 0, 2, rate25));
    job.setCurrentTimecode(Media::Timecode(10, 30, 0, 0, rate25));
    job.setState(JobStateInProgress);
    // UTC keeps the written time independent of the machine's time zone, and whole seconds lose
    // nothing in the ISO text.
    job.setCreated(QDateTime(QDate(2026, 12, 30), QTime(8, 0), Qt::UTC));
    job.setStarted(QDateTime(QDate(2026, 12, 30), QTime(10, 0), Qt::UTC));
    job.setProgress(40);
    for (int e = 0; e < eventCount; ++e) {
        JobEventData event(JobEventData::SeverityInfo, QStringLiteral("CLIP_WRITTEN"),
            QStringLiteral("Clip %1 written").arg(e), QStringLiteral("ingest:capture"),
            Media::Timecode(10, e, 0, 0, rate25));
        event.setTime(QDateTime(QDate(2026, 12, 30), QTime(10, e), Qt::UTC));
        job.addEvent(event);
    }
    job.setOrder(1);
    job.setAttempts(1);
    return job;
}

// Built once and shared, so a call inside a timed loop costs only the return of a reference.
const JobData &job()
{
    static const JobData made = makeJob();
    return made;
}

// Goes through the variant form: toJSON makes it from the record, and VariantToJSON turns it into
// bytes. Both steps are part of the timed round.
QByteArray toText(const JobData &value)
{
    return JSON::VariantToJSON(value.toJSON());
}

// The way back from toText, read into a new JobData so that nothing of an earlier round remains.
JobData fromText(const QByteArray &text)
{
    JobData read;
    read.fromJSON(JSON::JSONToVariant(text), nullptr);
    return read;
}

// The records' own text, kept after the first call. checked() asks for it before the loops start,
// so the parsing benchmarks do not time its making.
const QByteArray &text()
{
    static const QByteArray bytes = toText(job());
    return bytes;
}

// The floor: the same document, built from the fields without the records' variant forms.
QString timecodeText(const Media::Timecode &timecode)
{
    // Has to give the same text as the records do, or the comparison in sameWork fails.
    return timecode.toString(Media::Timecode::FormatWithRate);
}

QString uuidText(const QUuid &uuid)
{
    return uuid.toString(QUuid::WithoutBraces);
}

QJsonObject directOutput(const JobOutputData &output)
{
    QJsonObject object;
    object.insert(QLatin1String("format"), uuidText(output.format));
    // A fixed text for the container that makeOutput sets. Whoever changes the container there has
    // to change this too; the same goes for the other literals of the floor.
    object.insert(QLatin1String("container"), QLatin1String("quicktime"));
    object.insert(QLatin1String("codec"), output.codec);
    object.insert(QLatin1String("frame_rate"), output.frameRate.toRationalString());
    object.insert(QLatin1String("clipname"), output.clipname);
    object.insert(QLatin1String("project"), output.project);
    object.insert(QLatin1String("chunk_length_seconds"), output.chunkLengthSeconds);
    object.insert(QLatin1String("start_timecode"), timecodeText(output.startTimecode));
    QJsonArray clips;
    for (const JobOutputClipData &clip : output.clips) {
        QJsonObject c;
        c.insert(QLatin1String("clip_id"), clip.clipID());
        c.insert(QLatin1String("clip_name"), clip.clipName());
        c.insert(QLatin1String("start"), timecodeText(clip.startTimecode()));
        c.insert(QLatin1String("end"), timecodeText(clip.endTimecode()));
        clips.append(c);
    }
    // insert stores the array as it is at this moment, so the clips must all be appended before.
    object.insert(QLatin1String("clips"), clips);
    QJsonArray locations;
    for (const JobOutputLocationData &location : output.locations) {
        QJsonObject l;
        l.insert(QLatin1String("media_space_id"), uuidText(location.mediaSpaceID()));
        l.insert(QLatin1String("media_space_database_id"), location.mediaSpaceDatabaseID());
        l.insert(QLatin1String("media_space_name"), location.mediaSpaceName());
        l.insert(QLatin1String("directory"), location.directory());
        l.insert(QLatin1String("filename"), location.filename());
        locations.append(l);
    }
    object.insert(QLatin1String("locations"), locations);
    return object;
}

// Separate from directDocument because directSame needs the channels without the rest of the job.
QJsonArray directChannels(const JobData &value)
{
    QJsonArray channels;
    for (const JobChannelData &channel : value.channels()) {
        QJsonObject c;
        c.insert(QLatin1String("channel_id"), channel.databaseID());
        c.insert(QLatin1String("server_uuid"), uuidText(channel.serverID()));
        c.insert(QLatin1String("channel_name"), channel.channelName());
        QJsonArray sources;
        for (const JobSourceData &source : channel.sources()) {
            QJsonObject s;
            s.insert(QLatin1String("role"), QLatin1String("sdi_ingest"));
            s.insert(QLatin1String("source_id"), uuidText(source.sourceID()));
            s.insert(QLatin1String("source_name"), source.sourceName());
            // Stands for the TimecodeSourceLTC that makeJob gives each source.
            s.insert(QLatin1String("timecode_source"), QLatin1String("ltc"));
            s.insert(QLatin1String("router_input"), source.routerInput());
            QJsonArray outputs;
            for (const JobOutputData &output : source.outputs())
                outputs.append(directOutput(output));
            s.insert(QLatin1String("outputs"), outputs);
            sources.append(s);
        }
        c.insert(QLatin1String("sources"), sources);
        channels.append(c);
    }
    return channels;
}

QJsonArray directEvents(const JobData &value)
{
    QJsonArray events;
    for (const JobEventData &event : value.events()) {
        QJsonObject e;
        // Stands for the SeverityInfo that makeJob gives each event.
        e.insert(QLatin1String("severity"), QLatin1String("info"));
        e.insert(QLatin1String("message_key"), event.messageKey());
        e.insert(QLatin1String("description"), event.description());
        e.insert(QLatin1String("timecode"), timecodeText(event.timecode()));
        // Event 7 gives 2026-12-30T10:07:00Z.
        e.insert(QLatin1String("time"), event.time().toString(Qt::ISODate));
        e.insert(QLatin1String("type"), event.type());
        events.append(e);
    }
    return events;
}

// The order of the inserts does not matter, as QJsonObject keeps its keys sorted and compares by
// content.
QJsonDocument directDocument(const JobData &value)
{
    QJsonObject object;
    object.insert(QLatin1String("job_id"), uuidText(value.jobID()));
    // makeJob sets no job type, so this has to match what a new JobData writes.
    object.insert(QLatin1String("job_type"), QLatin1String("user"));
    object.insert(QLatin1String("name"), value.jobName());
    object.insert(QLatin1String("channels"), directChannels(value));
    object.insert(QLatin1String("user"), value.user());
    // The document carries the Base64 form, so the floor takes that one and not the plain value.
    object.insert(QLatin1String("password"), value.passwordBase64());
    object.insert(QLatin1String("requested_start_timecode"), timecodeText(value.requestedStartTimecode()));
    object.insert(QLatin1String("actual_start_timecode"), timecodeText(value.actualStartTimecode()));
    object.insert(QLatin1String("current_timecode"), timecodeText(value.currentTimecode()));
    object.insert(QLatin1String("state"), QLatin1String("in progress"));
    object.insert(QLatin1String("created"), value.created().toString(Qt::ISODate));
    object.insert(QLatin1String("started"), value.started().toString(Qt::ISODate));
    object.insert(QLatin1String("progress"), value.progress());
    object.insert(QLatin1String("events"), directEvents(value));
    object.insert(QLatin1String("order"), value.order());
    object.insert(QLatin1String("attempts"), value.attempts());
    return QJsonDocument(object);
}

// Compact leaves out indentation and line breaks, which would otherwise add to the time and size
// of the floor.
QByteArray directText(const JobData &value)
{
    return directDocument(value).toJson(QJsonDocument::Compact);
}

// What jobDiff compares of two equal copies, done the floor's way: both documents built and
// compared.
bool directSame(const JobData &a, const JobData &b)
{
    // On equal copies no comparison stops early, so all four arrays are built and compared in
    // full.
    return directChannels(a) == directChannels(b) && directEvents(a) == directEvents(b);
}

// The floor builds the records' document, and the job reads back to the same text.
bool sameWork()
{
    const QByteArray &ours = text();
    // The floor is compared as a parsed document, so key order and spacing in the text do not
    // count. The job read back is compared as text, byte by byte, and its channels and events must
    // number 8 and 50.
    return QJsonDocument::fromJson(ours) == directDocument(job()) && toText(fromText(ours)) == ours
        && fromText(ours).channels().size() == channelCount && fromText(ours).events().size() == eventCount;
}

bool checked(benchmark::State &state)
{
    // The first benchmark to run pays for the check, outside its timed loop; the others reuse the
    // result.
    static const bool same = sameWork();
    if (!same)
        state.SkipWithError("the floor does not build the document the records write");
    return same;
}

// Counts one item per round and, for bytes, the length of the records' text, also for the floor
// and the comparisons. The rates of a pair therefore rest on the same amount of data.
void report(benchmark::State &state)
{
    state.SetItemsProcessed(state.iterations());
    state.SetBytesProcessed(state.iterations() * text().size());
}

void BM_JobToJSONText(benchmark::State &state)
{
    if (!checked(state))
        return;
    for (auto _ : state)
        benchmark::DoNotOptimize(toText(job()));
    report(state);
}

void BM_JobQJsonDocumentBuild(benchmark::State &state)
{
    if (!checked(state))
        return;
    for (auto _ : state)
        benchmark::DoNotOptimize(directText(job()));
    report(state);
}

void BM_JobFromJSONText(benchmark::State &state)
{
    if (!checked(state))
        return;
    for (auto _ : state)
        benchmark::DoNotOptimize(fromText(text()));
    report(state);
}

void BM_JobQJsonDocumentParse(benchmark::State &state)
{
    if (!checked(state))
        return;
    // Stops at the parsed document; unlike fromText, no JobData is filled from it.
    for (auto _ : state)
        benchmark::DoNotOptimize(QJsonDocument::fromJson(text()));
    report(state);
}

void BM_JobDiff(benchmark::State &state)
{
    if (!checked(state))
        return;
    // Copied before the loop, so the copies are not timed. The kept one is not const because
    // jobDiff merges into it, and it stays the same object through all rounds.
    JobData kept = job();
    const JobData polled = job();
    for (auto _ : state)
        benchmark::DoNotOptimize(jobDiff(kept, polled));
    report(state);
}

void BM_JobQJsonDocumentCompare(benchmark::State &state)
{
    if (!checked(state))
        return;
    const JobData kept = job();
    const JobData polled = job();
    // Both sides are built anew in each round, since the floor keeps no documents between polls.
    for (auto _ : state)
        benchmark::DoNotOptimize(directSame(kept, polled));
    report(state);
}

} // namespace

BENCHMARK(BM_JobToJSONText)->Iterations(rounds)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_JobQJsonDocumentBuild)->Iterations(rounds)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_JobFromJSONText)->Iterations(rounds)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_JobQJsonDocumentParse)->Iterations(rounds)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_JobDiff)->Iterations(rounds)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_JobQJsonDocumentCompare)->Iterations(rounds)->Unit(benchmark::kMillisecond);

int main(int argc, char **argv)
{
    // Each pair names a record benchmark first and its floor second, spelled as registered above.
    return Bench::runWithPeers(argc, argv,
        {{"BM_JobToJSONText", "BM_JobQJsonDocumentBuild"}, {"BM_JobFromJSONText", "BM_JobQJsonDocumentParse"},
            {"BM_JobDiff", "BM_JobQJsonDocumentCompare"}});
}
