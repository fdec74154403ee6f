// The admin stub on loopback against the RPC stand-in of tests/support (which runs in a thread of
// its own): 10,000 round trips each of pingServer and of getChannelStatus with 50 channels
// (median and 99th-percentile latency), beside Qt Remote Objects calling a remote slot of the
// same result over TCP, and beside a bare QTcpSocket that writes the same request bytes and
// reads the same reply bytes (the floor). Then 10,000 channelStatusChanged signal frames arriving
// in one 2 MB write, read, decoded and emitted by the stub, beside Qt Remote Objects delivering
// the same 10,000 signals and the bare socket reading the same bytes and walking their frame
// headers; frames per second.
#include "Latencies.h"
#include "PeerRatios.h"
#include "TestRpcServer.h"

#include "services/iadmin/AdminServer.h"

#include "rep_BenchAdmin_replica.h"
#include "rep_BenchAdmin_source.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QRemoteObjectHost>
#include <QRemoteObjectNode>
#include <QTcpServer>
#include <QTcpSocket>
#include <QThread>
#include <QTimer>
#include <QtEndian>

#include <benchmark/benchmark.h>

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <mutex>
#include <vector>

namespace {

constexpr int roundTrips = 10000;
constexpr int signalFrames = 10000;
constexpr int signalRuns = 10;
const int waitMs = 30000;
const QString adminObject = iadmin::AdminServer::serverObjectNameStatic();

// 50 channels, every other one held by a user.
QList<iadmin::ChannelStatus> fiftyChannels()
{
    QList<iadmin::ChannelStatus> channels;
    for (int i = 1; i <= 50; ++i)
        channels.append({i, i % 3 != 0, i % 2 ? QStringLiteral("user%1").arg(i) : QString()});
    return channels;
}

// Ten channels of five-letter users: one frame of 206 bytes, 10,000 of them 2.06 MB.
QList<iadmin::ChannelStatus> tenChannels()
{
    QList<iadmin::ChannelStatus> channels;
    for (int i = 1; i <= 10; ++i)
        channels.append({i, true, QStringLiteral("usr%1").arg(i, 2, 10, QLatin1Char('0'))});
    return channels;
}

QByteArray signalBytes()
{
    const QByteArray one = TestRpc::signalFrame(1, tenChannels());
    QByteArray all;
    all.reserve(one.size() * signalFrames);
    for (int i = 0; i < signalFrames; ++i)
        all += one;
    return all;
}

// Runs the event loop until done() holds; false after the time-out.
template<typename Done>
bool runUntil(Done done)
{
    if (done())
        return true;
    QEventLoop loop;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
        if (done())
            loop.quit();
    });
    poll.start(0);
    QTimer::singleShot(waitMs, &loop, &QEventLoop::quit);
    loop.exec();
    return done();
}

// The RPC stand-in with the admin object, and the stub connected to it.
TestRpc::Server *g_server = nullptr;
iadmin::AdminServer *g_stub = nullptr;

// The Qt Remote Objects side: a source in a host thread, a replica in the benchmark's.
class BenchSource : public BenchAdminSimpleSource
{
public:
    bool pingServer() override { return true; }
    QList<iadmin::ChannelStatus> getChannelStatus() override { return m_channels; }

    QList<iadmin::ChannelStatus> m_channels = fiftyChannels();
};

class HostThread : public QThread
{
public:
    explicit HostThread(const QUrl &url)
        : m_url(url)
    {
    }

    bool begin()
    {
        start();
        std::unique_lock<std::mutex> lock(m_mutex);
        m_condition.wait(lock, [this] { return m_ready; });
        return m_ok;
    }

    // Emits the signal that many times from the host thread.
    void emitSignals(int count)
    {
        const QList<iadmin::ChannelStatus> channels = tenChannels();
        QMetaObject::invokeMethod(
            m_source,
            [this, count, channels] {
                for (int i = 0; i < count; ++i)
                    emit m_source->channelStatusChanged(channels);
            },
            Qt::QueuedConnection);
    }

protected:
    void run() override
    {
        QRemoteObjectHost host(m_url);
        BenchSource source;
        const bool ok = host.enableRemoting(&source);
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_source = &source;
            m_ok = ok;
            m_ready = true;
            m_condition.notify_all();
        }
        if (ok)
            exec();
    }

private:
    QUrl m_url;
    std::mutex m_mutex;
    std::condition_variable m_condition;
    bool m_ready = false;
    bool m_ok = false;
    BenchSource *m_source = nullptr;
};

HostThread *g_host = nullptr;
BenchAdminReplica *g_replica = nullptr;

// The floor: a bare server that answers each 12-byte request frame with the reply bytes of its
// method, and sends the signal bytes on request.
class BareServer : public QThread
{
public:
    QByteArray pingReply;
    QByteArray channelReply;
    QByteArray signalData;

    bool begin()
    {
        start();
        std::unique_lock<std::mutex> lock(m_mutex);
        m_condition.wait(lock, [this] { return m_ready; });
        return m_port != 0;
    }
    quint16 port() const { return m_port; }

protected:
    void run() override
    {
        QTcpServer listener;
        listener.listen(QHostAddress(QHostAddress::LocalHost), 0);
        QByteArray buffer;
        QTcpSocket *socket = nullptr;
        QObject::connect(&listener, &QTcpServer::newConnection, &listener, [&] {
            socket = listener.nextPendingConnection();
            QObject::connect(socket, &QTcpSocket::readyRead, socket, [&] {
                buffer += socket->readAll();
                while (buffer.size() >= 12) {
                    const qint32 method = qFromBigEndian<qint32>(buffer.constData() + 8);
                    buffer.remove(0, 12);
                    socket->write(method == 0 ? pingReply : method == 8 ? channelReply : signalData);
                }
            });
        });
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_port = listener.serverPort();
            m_ready = true;
            m_condition.notify_all();
        }
        exec();
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_condition;
    bool m_ready = false;
    quint16 m_port = 0;
};

BareServer *g_bare = nullptr;
QTcpSocket *g_bareClient = nullptr;

// One bare exchange: the request frame out, then reads until the reply's bytes are in.
bool bareExchange(qint32 method, int replySize)
{
    g_bareClient->write(TestRpc::frame(1, TestRpc::encode(method)));
    qint64 got = 0;
    while (got < replySize) {
        if (g_bareClient->bytesAvailable() == 0 && !g_bareClient->waitForReadyRead(waitMs))
            return false;
        got += g_bareClient->readAll().size();
    }
    return true;
}

template<typename Call>
void roundTripLatencies(benchmark::State &state, Call call)
{
    std::vector<double> micros;
    micros.reserve(roundTrips);
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        const bool ok = call();
        const double elapsed = Bench::microsSince(start);
        state.SetIterationTime(elapsed / 1e6);
        micros.push_back(elapsed);
        if (!ok) {
            state.SkipWithError("round trip failed");
            break;
        }
    }
    Bench::reportLatencies(state, micros);
}

void BM_RpcPing(benchmark::State &state)
{
    roundTripLatencies(state, [] {
        g_stub->pingServer();
        return true;
    });
}

void BM_QtroPing(benchmark::State &state)
{
    roundTripLatencies(state, [] {
        QRemoteObjectPendingReply<bool> reply = g_replica->pingServer();
        return reply.waitForFinished(waitMs) && reply.returnValue();
    });
}

void BM_TcpPing(benchmark::State &state)
{
    roundTripLatencies(state, [] { return bareExchange(0, g_bare->pingReply.size()); });
}

void BM_RpcChannelStatus(benchmark::State &state)
{
    roundTripLatencies(state, [] { return g_stub->getChannelStatus().size() == 50; });
}

void BM_QtroChannelStatus(benchmark::State &state)
{
    roundTripLatencies(state, [] {
        QRemoteObjectPendingReply<QList<iadmin::ChannelStatus>> reply = g_replica->getChannelStatus();
        return reply.waitForFinished(waitMs) && reply.returnValue().size() == 50;
    });
}

void BM_TcpChannelStatus(benchmark::State &state)
{
    roundTripLatencies(state, [] { return bareExchange(8, g_bare->channelReply.size()); });
}

// Times one burst of 10,000 signals per iteration, from the request to the last one handled.
template<typename Burst>
void signalRate(benchmark::State &state, Burst burst)
{
    double seconds = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        const bool ok = burst();
        const double elapsed = Bench::microsSince(start) / 1e6;
        state.SetIterationTime(elapsed);
        seconds += elapsed;
        if (!ok) {
            state.SkipWithError("signals did not all arrive");
            break;
        }
    }
    if (seconds > 0)
        state.counters["frames_per_s"] = double(state.iterations()) * signalFrames / seconds;
}

void BM_RpcSignals(benchmark::State &state)
{
    static const QByteArray bytes = signalBytes();
    int received = 0;
    const QMetaObject::Connection link = QObject::connect(g_stub, &iadmin::AdminServer::channelStatusChanged,
        [&received](const QList<iadmin::ChannelStatus> &channels) { received += channels.size() == 10; });
    signalRate(state, [&] {
        received = 0;
        g_server->sendRaw(adminObject, bytes);
        return runUntil([&] { return received == signalFrames; });
    });
    QObject::disconnect(link);
}

void BM_QtroSignals(benchmark::State &state)
{
    int received = 0;
    const QMetaObject::Connection link = QObject::connect(g_replica, &BenchAdminReplica::channelStatusChanged,
        [&received](const QList<iadmin::ChannelStatus> &channels) { received += channels.size() == 10; });
    signalRate(state, [&] {
        received = 0;
        g_host->emitSignals(signalFrames);
        return runUntil([&] { return received == signalFrames; });
    });
    QObject::disconnect(link);
}

void BM_TcpSignals(benchmark::State &state)
{
    signalRate(state, [] {
        g_bareClient->write(TestRpc::frame(1, TestRpc::encode(qint32(99))));
        QByteArray buffer;
        int frames = 0;
        int at = 0;
        while (frames < signalFrames) {
            if (g_bareClient->bytesAvailable() == 0 && !g_bareClient->waitForReadyRead(waitMs))
                return false;
            buffer += g_bareClient->readAll();
            while (buffer.size() - at >= 8) {
                const qint32 length = qFromBigEndian<qint32>(buffer.constData() + at + 4);
                if (buffer.size() - at - 8 < length)
                    break;
                at += 8 + length;
                ++frames;
            }
        }
        return true;
    });
}

BENCHMARK(BM_RpcPing)->Iterations(roundTrips)->Unit(benchmark::kMicrosecond)->UseManualTime();
BENCHMARK(BM_QtroPing)->Iterations(roundTrips)->Unit(benchmark::kMicrosecond)->UseManualTime();
BENCHMARK(BM_TcpPing)->Iterations(roundTrips)->Unit(benchmark::kMicrosecond)->UseManualTime();
BENCHMARK(BM_RpcChannelStatus)->Iterations(roundTrips)->Unit(benchmark::kMicrosecond)->UseManualTime();
BENCHMARK(BM_QtroChannelStatus)->Iterations(roundTrips)->Unit(benchmark::kMicrosecond)->UseManualTime();
BENCHMARK(BM_TcpChannelStatus)->Iterations(roundTrips)->Unit(benchmark::kMicrosecond)->UseManualTime();
BENCHMARK(BM_RpcSignals)->Iterations(signalRuns)->Unit(benchmark::kMillisecond)->UseManualTime();
BENCHMARK(BM_QtroSignals)->Iterations(signalRuns)->Unit(benchmark::kMillisecond)->UseManualTime();
BENCHMARK(BM_TcpSignals)->Iterations(signalRuns)->Unit(benchmark::kMillisecond)->UseManualTime();

// A port of 127.0.0.1 that was free a moment ago (Qt Remote Objects takes a URL, not port 0).
quint16 freePort()
{
    QTcpServer probe;
    probe.listen(QHostAddress(QHostAddress::LocalHost), 0);
    return probe.serverPort();
}

// Only warnings and worse reach the terminal.
void quietMessages(QtMsgType type, const QMessageLogContext &, const QString &text)
{
    if (type != QtDebugMsg && type != QtInfoMsg)
        fprintf(stderr, "%s\n", qPrintable(text));
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    qInstallMessageHandler(quietMessages);
    qRegisterMetaTypeStreamOperators<QList<iadmin::ChannelStatus>>("QList<iadmin::ChannelStatus>");

    TestRpc::Server server;
    if (!server.start()) {
        fprintf(stderr, "RPC stand-in did not start\n");
        return 1;
    }
    server.addObject(adminObject);
    const QByteArray channelReply = TestRpc::replyPayload(fiftyChannels());
    server.handle(adminObject, 8, TestRpc::Answer::payload(channelReply));
    iadmin::AdminServer stub;
    stub.setTimeout(waitMs);
    stub.connectToServer(server.host(), server.port());

    const QUrl url(QStringLiteral("tcp://127.0.0.1:%1").arg(freePort()));
    HostThread host(url);
    if (!host.begin()) {
        fprintf(stderr, "Qt Remote Objects host did not start\n");
        return 1;
    }
    QRemoteObjectNode node;
    node.connectToNode(url);
    std::unique_ptr<BenchAdminReplica> replica(node.acquire<BenchAdminReplica>());
    if (!replica->waitForSource(waitMs)) {
        fprintf(stderr, "Qt Remote Objects replica found no source\n");
        return 1;
    }

    BareServer bare;
    bare.pingReply = TestRpc::frame(1, TestRpc::replyPayload());
    bare.channelReply = TestRpc::frame(1, channelReply);
    bare.signalData = signalBytes();
    if (!bare.begin()) {
        fprintf(stderr, "bare server did not start\n");
        return 1;
    }
    QTcpSocket bareClient;
    bareClient.connectToHost(QHostAddress(QHostAddress::LocalHost), bare.port());
    if (!bareClient.waitForConnected(waitMs)) {
        fprintf(stderr, "bare client did not connect\n");
        return 1;
    }

    g_server = &server;
    g_stub = &stub;
    g_host = &host;
    g_replica = replica.get();
    g_bare = &bare;
    g_bareClient = &bareClient;
    const int result = Bench::runWithPeers(argc, argv,
        {{"BM_RpcPing", "BM_QtroPing"}, {"BM_RpcPing", "BM_TcpPing"}, {"BM_RpcChannelStatus", "BM_QtroChannelStatus"},
            {"BM_RpcChannelStatus", "BM_TcpChannelStatus"}, {"BM_RpcSignals", "BM_QtroSignals"},
            {"BM_RpcSignals", "BM_TcpSignals"}});

    bareClient.disconnectFromHost();
    bare.quit();
    bare.wait();
    replica.reset();
    host.quit();
    host.wait();
    return result;
}
