// Opening a live preview of an own ingest server, from setInputModule to the installed socket
// input, on an open streaming port (which reads the handshakes), a refusing one and a silent one,
// beside the floor: the same exchanges without a preview (the output module made, the input
// connected to it, the streaming port asked, two sockets connected with their handshakes
// written), also without waiting. The RPC stand-in answers at once.
#include "IngestServerScript.h"
#include "PeerRatios.h"
#include "TestRpcServer.h"
#include "playback/LivePreviewStandIn.h"

#include "ingest/previews/PreviewSockets.h"
#include "ingest/previews/QormPreview.h"
#include "ingest/servers/Server.h"
#include "model/users/User.h"
#include "playback/players/MediaPlayerWidget.h"
#include "services/iingest/IngestServer.h"
#include "util/settings/Settings.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QLoggingCategory>
#include <QTemporaryDir>
#include <QTimer>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>

namespace {

// The values are passed as benchmark arguments and end up in the names, so main's "/0", "/1" and
// "/2" depend on them.
enum Port { Open = 0, Refusing = 1, Silent = 2 };

// Members are destroyed in reverse order, so the proxy goes before the ports and the script, and
// the script before the RPC server it was made with.
struct StandIn
{
    TestRpc::Server rpc;
    std::unique_ptr<TestRpc::IngestServerScript> script;
    LivePreview::StreamingPort stream;
    LivePreview::SilentPort silent;
    quint16 refusing = LivePreview::closedPort();
    std::unique_ptr<Ingest::Server> proxy;
    QUuid source = QUuid::createUuid();

    quint16 port(int which) const
    {
        // Any value other than Open and Refusing gives the silent port.
        return which == Open ? stream.port() : which == Refusing ? refusing : silent.port();
    }
};

StandIn *g_standIn = nullptr;

// Replies and socket signals arrive through the event loop, so it is run here until the condition
// holds or 30 seconds have passed. The condition is asked once more at the end, so one met in the
// last pass still counts.
bool waitFor(const std::function<bool()> &done)
{
    QElapsedTimer limit;
    limit.start();
    while (!done() && !limit.hasExpired(30000))
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 5);
    return done();
}

// Returns the seconds until the input is installed, or -1 on a timeout. The widget is declared
// first and so outlives the preview that uses it.
double openPreview()
{
    MediaPlayerWidget widget;
    Ingest::QormPreview preview(&widget, nullptr);
    QElapsedTimer clock;
    clock.start();
    preview.setInputModule(g_standIn->proxy.get(), g_standIn->source);
    if (!waitFor([&] { return preview.haveInput() && !preview.isOpening(); }))
        return -1;
    const double seconds = clock.nsecsElapsed() / 1e9;
    // The clock has been read already, so taking the module away again is not part of the time.
    preview.setInputModule(nullptr, QUuid());
    return seconds;
}

// Uses the stub of the connected proxy, so neither connecting nor logging in is timed.
double bareExchanges()
{
    iingest::IngestServer *stub = g_standIn->proxy->server();
    const QHostAddress host = g_standIn->proxy->host();
    QElapsedTimer clock;
    clock.start();
    const QUuid connectionId = QUuid::createUuid();
    QUuid output;
    bool made = false;
    stub->createOutputModuleAsync(QStringLiteral("rawsocket"), QString(),
        QVariantMap {{QStringLiteral("connection-id"), connectionId.toString()}}, [&](const QRPC::Reply<QUuid> &reply) {
            // A failed reply leaves a null ID but still sets the flag, so the wait ends at once
            // and not after 30 seconds.
            output = reply.ok() ? reply.get() : QUuid();
            made = true;
        });
    if (!waitFor([&] { return made; }))
        return -1;
    bool connected = false;
    // Not waited for here: the port is asked right after it, and the reply is collected together
    // with the sockets below.
    stub->connectInputToOutputAsync(g_standIn->source, output, [&](const QRPC::Reply<void> &) { connected = true; });
    qint32 port = 0;
    bool asked = false;
    stub->streamingPortAsync([&](const QRPC::Reply<qint32> &reply) {
        port = reply.ok() ? reply.get() : 0;
        asked = true;
    });
    if (!waitFor([&] { return asked; }))
        return -1;
    QTcpSocket *video = nullptr;
    QTcpSocket *audio = nullptr;
    // Video and audio go to the same port, under the connection ID given to the output module
    // above.
    Ingest::PreviewSockets sockets(
        QStringLiteral("bench"), host, quint16(port), quint16(port), true, connectionId, nullptr);
    QObject::connect(&sockets, &Ingest::PreviewSockets::opened, [&](QTcpSocket *v, QTcpSocket *a) {
        video = v;
        audio = a;
    });
    sockets.open();
    // The sockets and the reply to the connect call may come in either order, so both are waited
    // for.
    if (!waitFor([&] { return video != nullptr && connected; }))
        return -1;
    const double seconds = clock.nsecsElapsed() / 1e9;
    // The sockets were handed over by the opened signal and are deleted here, after the clock was
    // read.
    delete video;
    delete audio;
    bool destroyed = false;
    stub->disconnectOutputAsync(output, [](const QRPC::Reply<void> &) {});
    stub->destroyOutputModuleAsync(output, [&](const QRPC::Reply<void> &) { destroyed = true; });
    // Waiting keeps the clean-up out of the next iteration's time, and the callback writes to a
    // local that must still exist.
    waitFor([&] { return destroyed; });
    return seconds;
}

// The parameter Open hides the enum value of the same name, so Open() below calls the function to
// be timed.
template<double (*Open)()>
void run(benchmark::State &state)
{
    // Set before the loop, so that all iterations of a run are told the same port.
    g_standIn->script->setStreamingPort(g_standIn->port(int(state.range(0))));
    for (auto _ : state) {
        const double seconds = Open();
        if (seconds < 0) {
            state.SkipWithError("not opened");
            break;
        }
        state.SetIterationTime(seconds);
    }
}

void BM_PreviewOpens(benchmark::State &state)
{
    run<openPreview>(state);
}

void BM_BareExchanges(benchmark::State &state)
{
    run<bareExchanges>(state);
}

// Manual time counts only what SetIterationTime reports, which leaves out the widget's making and
// the clean-up.
BENCHMARK(BM_PreviewOpens)
    ->Arg(Open)
    ->Arg(Refusing)
    ->Arg(Silent)
    ->UseManualTime()
    ->Iterations(50)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BareExchanges)
    ->Arg(Open)
    ->Arg(Refusing)
    ->Arg(Silent)
    ->UseManualTime()
    ->Iterations(50)
    ->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    // Has to come before QApplication, which picks its platform plugin when constructed; offscreen
    // needs no display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    // Warnings of the refusing port would be timed with it.
    QLoggingCategory::setFilterRules(QStringLiteral("*.debug=false\n*.warning=false"));
    QTemporaryDir home;
    // A file in the temporary directory keeps the user's own settings untouched, and it is set
    // before Settings::instance() is used below.
    Settings::setConfFile(home.filePath(QStringLiteral("bench.conf")));
    ManagedServer::setProbeInterval(50);
    StandIn standIn;
    if (!standIn.rpc.start()) {
        fprintf(stderr, "the stand-in does not listen: %s\n", qPrintable(standIn.rpc.errorString()));
        return 1;
    }
    standIn.script = std::make_unique<TestRpc::IngestServerScript>(standIn.rpc);
    standIn.script->addUser(QStringLiteral("anna"), QStringLiteral("secret"));
    standIn.script->setSources({Ingest::Source(standIn.source, QStringLiteral("sdi"), QStringLiteral("SDI 1"), 1)});
    g_standIn = &standIn;
    Settings::instance()->setValue(Settings::Key("ingest-qrpc-port"), standIn.rpc.port());
    User::current().setUserName(QStringLiteral("anna"));
    User::current().setPassword(QStringLiteral("secret"));
    standIn.proxy = std::make_unique<Ingest::Server>(QHostAddress(QStringLiteral("127.0.0.1")), QUuid());
    standIn.proxy->setMonitoringEnabled(true);
    // The benchmarks use this one connection, so they must not start before it stands.
    if (!waitFor([&] { return standIn.proxy->connected(); })) {
        fprintf(stderr, "the proxy did not connect\n");
        return 1;
    }
    const int result = Bench::runWithPeers(argc, argv,
        {{"BM_PreviewOpens/0", "BM_BareExchanges/0"}, {"BM_PreviewOpens/1", "BM_BareExchanges/1"},
            {"BM_PreviewOpens/2", "BM_BareExchanges/2"}});
    standIn.proxy.reset();
    return result;
}
