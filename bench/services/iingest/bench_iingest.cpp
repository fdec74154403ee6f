// Replies of 10,000 ingest sources (getIngestSources) and of 10,000 capture-job descriptions
// (getCaptureJobs) decoded through the ingest server stub (status, list count checked against
// the bytes left, each record, the stream checked), beside a plain QDataStream read of the same
// bytes into the same fields without any check (the floor). The stub's transport is a canned
// reply, so only decoding is timed. The set-up checks that both sides read the same records.
#include "PeerRatios.h"

#include "services/iingest/IngestServer.h"

#include <QCoreApplication>
#include <QDataStream>

#include <benchmark/benchmark.h>

#include <cstdio>

namespace {

// One count serves the replies, the items reported per iteration and the size check in
// sameRecords, so changing it here keeps the three in step.
constexpr int recordCount = 10000;

// Puts the status in front of whatever the callback streams. The callback runs before this
// returns, so callers can capture their local lists by reference.
QByteArray replyOf(const std::function<void(QDataStream &)> &write)
{
    QByteArray bytes;
    QDataStream out(&bytes, QIODevice::WriteOnly);
    // The same stream version is set in plainSources and plainJobs. It governs how Qt types are
    // laid out, so change all of them together.
    out.setVersion(QDataStream::Qt_5_15);
    // The cast fixes the width at two bytes, which is what the plain readers take off first. A
    // bare 0 would be written as a four-byte int and shift every field after it.
    out << qint16(0);
    write(out);
    return bytes;
}

QByteArray sourcesReply()
{
    QList<Ingest::Source> sources;
    for (int i = 0; i < recordCount; ++i) {
        // The index in the first UUID field keeps the records distinct, while name and channel
        // repeat every eight: record 9 gets "SDI 2" and channel 1.
        Ingest::Source source(QUuid(quint32(i), 1, 2, 3, 4, 5, 6, 7, 8, 9, 10), QStringLiteral("decklink"),
            QStringLiteral("SDI %1").arg(i % 8 + 1), i % 8);
        source.setServerID(QUuid(7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7));
        source.setUserName(QStringLiteral("Camera %1").arg(i));
        Media::FrameFormat format;
        format.setSize(Media::FrameSize(1920, 1080));
        format.setFrameRate(Media::FrameRate(25, 1, false));
        format.setDominance(Media::FrameFormat::DominanceTopFieldFirst);
        format.setPixelPacking(Media::FrameFormat::PackingUYVY422);
        source.setFrameFormat(format);
        source.setAudioInfo(Media::AudioInfo(8, 1920, 48000, 24));
        source.setTimecodeSource(Ingest::TimecodeSourceVITC);
        source.setAudioSource(Ingest::AudioSourceAIV);
        source.setHasDeviceControl(Ingest::DeviceTypeVTR, i % 2 == 0);
        // One bit per port, cycling through 1 to 128: record 10 gives 1 << 2, which is 4.
        source.setRs422Port(Ingest::Rs422Port(1 << (i % 8)));
        source.setRouterOutput(i % 32);
        sources.append(source);
    }
    return replyOf([&sources](QDataStream &out) { out << sources; });
}

QByteArray jobsReply()
{
    Ingest::JobDescriptionList jobs;
    for (int i = 0; i < recordCount; ++i) {
        Ingest::JobDescription job;
        job.jobID = QUuid(quint32(i), 2, 3, 4, 5, 6, 7, 8, 9, 10, 11);
        // Two IDs per job, so decoding also goes through a nested list, 20,000 IDs in one reply.
        job.sourceIDs
            = {QUuid(quint32(i), 1, 2, 3, 4, 5, 6, 7, 8, 9, 10), QUuid(quint32(i), 9, 9, 9, 9, 9, 9, 9, 9, 9, 9)};
        job.channel = i % 16;
        job.user = QStringLiteral("logger%1").arg(i % 4);
        job.jobType = Ingest::JobTypeUser;
        job.state = JobStateInProgress;
        job.lastValue = i;
        jobs.append(job);
    }
    return replyOf([&jobs](QDataStream &out) { out << jobs; });
}

const QByteArray &sources()
{
    // Built on the first call and only handed out by reference afterwards. sameRecords makes that
    // first call before any benchmark runs, so the calls inside the timed loops don't pay for the
    // building.
    static const QByteArray reply = sourcesReply();
    return reply;
}

const QByteArray &jobs()
{
    static const QByteArray reply = jobsReply();
    return reply;
}

// The stub with a canned reply in place of the connection.
class CannedServer : public iingest::IngestServer
{
public:
    // Must hold the reply that fits the next call. It stays until replaced, so each user of the
    // stub sets it first and doesn't rely on the order in which benchmarks run.
    QByteArray reply;

protected:
    // Both arguments are ignored, so the request has no influence on the answer. The returned
    // QByteArray shares its data with the member, so the bytes are not copied.
    QByteArray exchange(const char *, const QByteArray &) const override { return reply; }
};

// The floor: Qt's readers straight into the records, trusting every count.
QList<Ingest::Source> plainSources(const QByteArray &bytes)
{
    QDataStream in(bytes);
    in.setVersion(QDataStream::Qt_5_15);
    qint16 status = 0;
    quint32 count = 0;
    in >> status >> count;
    QList<Ingest::Source> list;
    list.reserve(int(count));
    for (quint32 i = 0; i < count; ++i) {
        // The locals follow the order of the fields in the stream. They are needed because the
        // record is filled through setters; enums are read as qint32 and cast afterwards.
        QUuid serverID;
        QString pluginID;
        QUuid moduleID;
        QString internalName;
        qint32 channel = 0;
        QString userName;
        Media::FrameFormat frameFormat;
        Media::AudioInfo audioInfo;
        qint32 audioSource = 0;
        qint32 timecodeSource = 0;
        bool ancData = false;
        bool vtr = false;
        qint32 frameSync = 0;
        qint32 port = 0;
        bool router = false;
        qint32 routerOutput = 0;
        in >> serverID >> pluginID >> moduleID >> internalName >> channel >> userName >> frameFormat >> audioInfo
            >> audioSource >> timecodeSource >> ancData >> vtr >> frameSync >> port >> router >> routerOutput;
        Ingest::Source source;
        source.setServerID(serverID);
        source.setPluginID(pluginID);
        source.setModuleID(moduleID);
        source.setInternalName(internalName);
        source.setSourceChannel(unsigned(channel));
        source.setUserName(userName);
        source.setFrameFormat(frameFormat);
        source.setAudioInfo(audioInfo);
        source.setAudioSource(Ingest::AudioSource(audioSource));
        source.setTimecodeSource(Ingest::TimecodeSource(timecodeSource));
        source.setHasAncData(ancData);
        // The stream holds two separate flags, VTR and router, which both go through this setter
        // under different device types.
        source.setHasDeviceControl(Ingest::DeviceTypeVTR, vtr);
        source.setFrameSyncMode(Ingest::FrameSyncMode(frameSync));
        source.setRs422Port(Ingest::Rs422Port(port));
        source.setHasDeviceControl(Ingest::DeviceTypeVideoRouter, router);
        source.setRouterOutput(routerOutput);
        list.append(source);
    }
    return list;
}

Ingest::JobDescriptionList plainJobs(const QByteArray &bytes)
{
    QDataStream in(bytes);
    in.setVersion(QDataStream::Qt_5_15);
    qint16 status = 0;
    qint32 count = 0;
    in >> status >> count;
    Ingest::JobDescriptionList list;
    list.reserve(count);
    for (qint32 i = 0; i < count; ++i) {
        Ingest::JobDescription job;
        // Each job carries its own ID count between jobID and channel. For these replies it is 2,
        // and reading a wrong number of IDs would misplace all that follows.
        qint32 ids = 0;
        in >> job.jobID >> ids;
        job.sourceIDs.reserve(ids);
        for (qint32 k = 0; k < ids; ++k) {
            QUuid id;
            in >> id;
            job.sourceIDs.append(id);
        }
        qint32 type = 0;
        qint32 state = 0;
        in >> job.channel >> job.user >> type >> state >> job.lastValue;
        job.jobType = Ingest::JobType(type);
        job.state = JobState(state);
        list.append(job);
    }
    return list;
}

// Benchmark functions receive only their State, so the stub reaches them through this pointer. It
// refers to a local of main and must be set before sameRecords or a benchmark runs.
CannedServer *g_stub = nullptr;

void BM_StubSources(benchmark::State &state)
{
    // Set outside the loop, so the assignment is not timed. Freeing the decoded list is timed,
    // here and in the plain reader's loop alike, as the temporary dies within each iteration.
    g_stub->reply = sources();
    for (auto _ : state)
        benchmark::DoNotOptimize(g_stub->getIngestSources());
    // Turns the time per reply into records per second: 100 iterations count as 1,000,000 items.
    state.SetItemsProcessed(state.iterations() * recordCount);
}

void BM_FloorSources(benchmark::State &state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(plainSources(sources()));
    state.SetItemsProcessed(state.iterations() * recordCount);
}

void BM_StubJobs(benchmark::State &state)
{
    g_stub->reply = jobs();
    for (auto _ : state)
        benchmark::DoNotOptimize(g_stub->getCaptureJobs(QString(), -1, Ingest::JobTypeAny, JobStateAny));
    state.SetItemsProcessed(state.iterations() * recordCount);
}

void BM_FloorJobs(benchmark::State &state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(plainJobs(jobs()));
    state.SetItemsProcessed(state.iterations() * recordCount);
}

// An iteration decodes a whole reply, so 1 ms here means 100 ns per record.
BENCHMARK(BM_StubSources)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FloorSources)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_StubJobs)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FloorJobs)->Unit(benchmark::kMillisecond);

// Both sides read the same records.
bool sameRecords()
{
    g_stub->reply = sources();
    const QList<Ingest::Source> stubSources = g_stub->getIngestSources();
    g_stub->reply = jobs();
    const Ingest::JobDescriptionList stubJobs = g_stub->getCaptureJobs(QString(), -1, Ingest::JobTypeAny, JobStateAny);
    // The sizes are checked as well because two empty lists would compare equal, and a stub that
    // failed to decode could then pass against an equally empty plain list.
    return stubSources.size() == recordCount && stubSources == plainSources(sources()) && stubJobs.size() == recordCount
        && stubJobs == plainJobs(jobs());
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    CannedServer stub;
    g_stub = &stub;
    // Runs ahead of the benchmarks, so a mismatch ends the program with exit code 1 and no
    // timings.
    if (!sameRecords()) {
        fprintf(stderr, "the stub and the plain reader read different records\n");
        return 1;
    }
    // The pairs are matched by text, so a renamed benchmark function must be renamed here too.
    return Bench::runWithPeers(argc, argv, {{"BM_StubSources", "BM_FloorSources"}, {"BM_StubJobs", "BM_FloorJobs"}});
}
