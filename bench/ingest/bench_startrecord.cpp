// A recording started from the capture control, from startRecord() until the control shows it
// recording, at 0, 5 and 50 ms of server delay (every REST reply and every RPC reply that much
// later), beside the floor: the same exchanges made bare and blocking (POST the job, read it
// back, connect and link the capture job, read it again, PUT the start, then the capture's
// recording-started signal and the capture id read on it). The capture signals its start as soon
// as the start is taken. The counters tell the round trips of one start: REST requests and calls
// of the capture job.
#include "CaptureStandIns.h"
#include "PeerRatios.h"

#include "ingest/capture/CaptureConfigurationPrivate.h"
#include "ingest/client/JSONClient.h"
#include "ingest/previews/Control.h"
#include "services/iingest/CaptureJob.h"
#include "services/rpc/ConnectionSettings.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QLoggingCategory>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>

namespace {

const Media::FrameRate rate25 {25, 1, false};
const Media::Timecode startTime(10, 0, 0, 0, rate25);

class BenchCapture : public Ingest::CaptureConfiguration
{
public:
    explicit BenchCapture(int channel)
        : Ingest::CaptureConfiguration(channel, channel + 100)
    {
    }
    ~BenchCapture() override { shutdown(); }
    Ingest::CaptureConfigurationPrivate *p() const { return static_cast<Ingest::CaptureConfigurationPrivate *>(d()); }
};

CaptureStandIns::Servers *g_servers = nullptr;
BenchCapture *g_capture = nullptr;
Ingest::Control *g_control = nullptr;

bool waitFor(const std::function<bool()> &done)
{
    QElapsedTimer limit;
    limit.start();
    while (!done() && !limit.hasExpired(30000))
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 5);
    return done();
}

// A capture job ready on the server for the next POST, which signals its start when the PUT
// start has been answered.
QUuid readyJob()
{
    const QUuid id = QUuid::createUuid();
    g_servers->rest().setNextJobId(id);
    TestRpc::CaptureJobScript::Job capture;
    capture.id = id;
    capture.captureId = 1;
    capture.path = QStringLiteral("/media/bench.mov");
    g_servers->captureJobs().addJob(capture);
    return id;
}

void signalStart(const QUuid &id)
{
    g_servers->rest().setJobState(id, JobStateInProgress);
    g_servers->captureJobs().sendRecordingStarted(id, QStringLiteral("/media/bench.mov"), startTime);
}

double controlStarts()
{
    const QUuid id = readyJob();
    QElapsedTimer clock;
    clock.start();
    if (!g_control->startRecord())
        return -1;
    if (!waitFor([] { return !g_control->isStarting(); }) || g_capture->p()->job.jobID() != id)
        return -1;
    signalStart(id);
    if (!waitFor([] { return g_control->state() == PreviewInterface::Recording; }))
        return -1;
    const double seconds = clock.nsecsElapsed() / 1e9;
    g_capture->p()->job.reset();
    return seconds;
}

double bareExchanges()
{
    const QUuid id = readyJob();
    Ingest::Server *server = g_servers->proxy();
    const Ingest::JobData job = g_capture->buildJobData();
    QElapsedTimer clock;
    clock.start();
    Ingest::JSONClient client(server->host(), QStringLiteral("anna"), QStringLiteral("secret"), Ingest::IngestServer);
    if (client.createJob(job) != id || client.didError())
        return -1;
    client.getJob(id);
    iingest::CaptureJob capture;
    bool started = false;
    QObject::connect(&capture, &iingest::CaptureJob::recordingStarted, [&] { started = true; });
    try {
        capture.setTimeout(QRPC::timeout());
        capture.connectToServer(server->host().toString(), server->port());
        capture.linkToModule(id);
    } catch (const QRPC::Exception &) {
        return -1;
    }
    client.getJob(id);
    if (!client.startJob(id) || client.didError())
        return -1;
    signalStart(id);
    if (!waitFor([&] { return started; }))
        return -1;
    try {
        capture.getCaptureID();
    } catch (const QRPC::Exception &) {
        return -1;
    }
    const double seconds = clock.nsecsElapsed() / 1e9;
    capture.disconnectFromServer();
    return seconds;
}

template<double (*Start)()>
void run(benchmark::State &state)
{
    const int delay = int(state.range(0));
    g_servers->rest().setDelay(delay);
    g_servers->rpc().setReplyDelay(delay);
    const int restBefore = g_servers->rest().ingestRequests().size();
    const int rpcBefore = g_servers->rpc().callCount(QStringLiteral("CaptureJob"));
    int64_t starts = 0;
    for (auto _ : state) {
        const double seconds = Start();
        if (seconds < 0) {
            state.SkipWithError("not recording");
            break;
        }
        state.SetIterationTime(seconds);
        ++starts;
    }
    if (starts > 0) {
        state.counters["rest_requests"]
            = double(g_servers->rest().ingestRequests().size() - restBefore) / double(starts);
        state.counters["capturejob_calls"]
            = double(g_servers->rpc().callCount(QStringLiteral("CaptureJob")) - rpcBefore) / double(starts);
    }
    g_servers->rest().setDelay(0);
    g_servers->rpc().setReplyDelay(0);
}

void BM_StartRecord(benchmark::State &state)
{
    run<controlStarts>(state);
}

void BM_BareStart(benchmark::State &state)
{
    run<bareExchanges>(state);
}

BENCHMARK(BM_StartRecord)->Arg(0)->Arg(5)->Arg(50)->UseManualTime()->Iterations(20)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BareStart)->Arg(0)->Arg(5)->Arg(50)->UseManualTime()->Iterations(20)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QLoggingCategory::setFilterRules(QStringLiteral("*.debug=false\n*.warning=false"));
    CaptureStandIns::Servers servers;
    if (!servers.start() || !servers.connect()) {
        fprintf(stderr, "the stand-ins did not start\n");
        return 1;
    }
    g_servers = &servers;
    Ingest::Source source(QUuid::createUuid(), QStringLiteral("sdi"), QStringLiteral("SDI 1"), 1);
    source.setServerID(TestRpc::IngestServerScript::serverId);
    Media::FrameFormat format;
    format.setFrameRate(rate25);
    source.setFrameFormat(format);
    servers.ingest().setSources({source});
    {
        BenchCapture capture(1);
        capture.p()->setServer(servers.proxy());
        // The refresh after the connection ends by starting the re-link timer.
        emit servers.proxy()->connectionChanged(true);
        waitFor([&] { return capture.p()->restoreTimer.isActive(); });
        capture.p()->restoreTimer.stop();
        capture.setInputSources({source});
        capture.setCurrentInputSource(source);
        Ingest::JobOutputData &out = capture.p()->output(0).outputData;
        out.container = Qorm::QuickTime;
        out.codec = QStringLiteral("ProRes 422");
        out.clipname = QStringLiteral("Take 1");
        Ingest::Control control(nullptr, nullptr);
        control.setConfiguration(&capture);
        waitFor([&] { return !control.isOpening(); });
        g_capture = &capture;
        g_control = &control;
        const int result = Bench::runWithPeers(argc, argv,
            {{"BM_StartRecord/0", "BM_BareStart/0"}, {"BM_StartRecord/5", "BM_BareStart/5"},
                {"BM_StartRecord/50", "BM_BareStart/50"}});
        control.setConfiguration(nullptr);
        g_control = nullptr;
        g_capture = nullptr;
        if (result != 0)
            return result;
    }
    servers.stop();
    return 0;
}
