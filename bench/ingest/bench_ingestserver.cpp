// From switching monitoring on to connectionChanged(true) of an ingest server proxy against the
// RPC stand-in, at 0, 5 and 50 ms of latency the stand-in adds to every handshake and call,
// beside the floor: the same round trips as bare calls of a plain stub against the same
// stand-in (a throw-away connection for the probe, the session's connection, then version,
// release, id, login, sources, source use and jobs; the build text is asked only for a debug
// line, and debug lines are off here). Each side reports its round trips per connection
// ("round_trips"), counted by the stand-in.
#include "IngestServerScript.h"
#include "PeerRatios.h"
#include "TestRpcServer.h"

#include "ingest/servers/Server.h"
#include "model/users/User.h"
#include "records/users/UserAndGroupData.h"
#include "services/iingest/IngestServer.h"
#include "util/settings/Settings.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QLoggingCategory>
#include <QTemporaryDir>
#include <QTimer>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>

namespace {

const QString object = TestRpc::IngestServerScript::objectName();

struct StandIn
{
    TestRpc::Server rpc;
    std::unique_ptr<TestRpc::IngestServerScript> script;
};

StandIn *g_standIn = nullptr;

int roundTrips()
{
    return g_standIn->rpc.handshakes().size() + g_standIn->rpc.callCount(object);
}

// One connection of a proxy; the time from monitoring on to the reported connection, or -1.
double connectProxy(int &trips)
{
    Ingest::Server server(QHostAddress(QStringLiteral("127.0.0.1")), QUuid());
    QEventLoop loop;
    bool reported = false;
    QObject::connect(&server, &ManagedServer::connectionChanged, &loop, [&](bool connected) {
        reported = connected;
        if (connected)
            loop.quit();
    });
    QTimer::singleShot(30000, &loop, &QEventLoop::quit);
    const int before = roundTrips();
    QElapsedTimer clock;
    clock.start();
    server.setMonitoringEnabled(true);
    if (!reported)
        loop.exec();
    const double seconds = clock.nsecsElapsed() / 1e9;
    trips = roundTrips() - before;
    return reported ? seconds : -1;
}

// The same round trips as bare calls.
double bareCalls(int &trips)
{
    const QString host = QStringLiteral("127.0.0.1");
    const quint16 port = g_standIn->rpc.port();
    const int before = roundTrips();
    QElapsedTimer clock;
    clock.start();
    {
        iingest::IngestServer probe;
        probe.setTimeout(10000);
        probe.connectToServer(host, port);
        probe.disconnectFromServer();
    }
    iingest::IngestServer stub;
    stub.setTimeout(10000);
    stub.connectToServer(host, port);
    benchmark::DoNotOptimize(stub.version());
    benchmark::DoNotOptimize(stub.release());
    benchmark::DoNotOptimize(stub.id());
    stub.login(QStringLiteral("anna"), QStringLiteral("secret"));
    benchmark::DoNotOptimize(stub.getIngestSources());
    benchmark::DoNotOptimize(stub.getSourceUse());
    benchmark::DoNotOptimize(stub.getCaptureJobs(QString(), -1, Ingest::JobTypeAny,
        JobStates(JobStateConfiguring | JobStateConfigured | JobStatePending | JobStateInProgress)));
    const double seconds = clock.nsecsElapsed() / 1e9;
    trips = roundTrips() - before;
    stub.disconnectFromServer();
    return seconds;
}

template<double (*Connect)(int &)>
void run(benchmark::State &state)
{
    g_standIn->rpc.setReplyDelay(int(state.range(0)));
    int trips = 0;
    for (auto _ : state) {
        const double seconds = Connect(trips);
        if (seconds < 0) {
            state.SkipWithError("not connected");
            break;
        }
        state.SetIterationTime(seconds);
    }
    state.counters["round_trips"] = trips;
    g_standIn->rpc.setReplyDelay(0);
}

void BM_ProxyConnects(benchmark::State &state)
{
    run<connectProxy>(state);
}

void BM_BareCalls(benchmark::State &state)
{
    run<bareCalls>(state);
}

BENCHMARK(BM_ProxyConnects)->Arg(0)->Arg(5)->Arg(50)->UseManualTime()->Iterations(8)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BareCalls)->Arg(0)->Arg(5)->Arg(50)->UseManualTime()->Iterations(8)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    // The connection's debug lines would be timed with it.
    QLoggingCategory::setFilterRules(QStringLiteral("*.debug=false"));
    QTemporaryDir home;
    Settings::setConfFile(home.filePath(QStringLiteral("bench.conf")));
    StandIn standIn;
    if (!standIn.rpc.start()) {
        fprintf(stderr, "the stand-in does not listen: %s\n", qPrintable(standIn.rpc.errorString()));
        return 1;
    }
    standIn.script = std::make_unique<TestRpc::IngestServerScript>(standIn.rpc);
    standIn.script->addUser(QStringLiteral("anna"), QStringLiteral("secret"));
    standIn.script->setSources(
        {Ingest::Source(QUuid::createUuid(), QStringLiteral("sdi"), QStringLiteral("SDI 1"), 1)});
    g_standIn = &standIn;
    Settings::instance()->setValue(Settings::Key("ingest-qrpc-port"), standIn.rpc.port());
    User::current().setUserName(QStringLiteral("anna"));
    User::current().setPassword(QStringLiteral("secret"));
    return Bench::runWithPeers(argc, argv,
        {{"BM_ProxyConnects/0", "BM_BareCalls/0"}, {"BM_ProxyConnects/5", "BM_BareCalls/5"},
            {"BM_ProxyConnects/50", "BM_BareCalls/50"}});
}
