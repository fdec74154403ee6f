// The delay from publishing a message on one bus to its delivery to a receiver of another
// bus, through a private RabbitMQ broker on loopback (started with the tests' fixture
// script): sendMessage, which publishes at once, 1,000 times (median and 99th percentile),
// and postMessage, which waits for the 200 ms send cycle, 50 times.
#include "Latencies.h"
#include "services/messages/SystemMessageHandler.h"
#include "services/messages/SystemMessageHandlerInterface.h"
#include "util/http/Credentials.h"
#include "util/settings/Settings.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>
#include <QUuid>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <memory>
#include <vector>

namespace {

constexpr int sendCount = 1000;
constexpr int postCount = 50;
const int deliveryTimeoutMs = 5000;

SystemMessageHandler *g_sender = nullptr;

// Counts deliveries and leaves the waiting event loop at each one.
class Receiver : public SystemMessageHandlerInterface
{
public:
    bool handleMessage(const QString &key, const QVariant &) override
    {
        // Probes of the start may still arrive late; they are not measured.
        if (key == QLatin1String("probe"))
            heard = true;
        else
            ++received;
        if (loop)
            loop->quit();
        return true;
    }

    bool heard = false;
    int received = 0;
    QEventLoop *loop = nullptr;
};

Receiver g_receiver;

// Waits until the receiver has more than `before` messages; false after the time-out.
bool waitForDelivery(int before)
{
    if (g_receiver.received > before)
        return true;
    QEventLoop loop;
    QTimer timeout;
    timeout.setSingleShot(true);
    QObject::connect(&timeout, &QTimer::timeout, &loop, &QEventLoop::quit);
    timeout.start(deliveryTimeoutMs);
    g_receiver.loop = &loop;
    while (g_receiver.received <= before && timeout.isActive())
        loop.exec();
    g_receiver.loop = nullptr;
    return g_receiver.received > before;
}

void measure(benchmark::State &state, bool post)
{
    std::vector<double> micros;
    micros.reserve(size_t(state.max_iterations));
    const SystemMessage message(QStringLiteral("metadata:clip:changed"), QVariantMap {{"clip_id", 4711}});
    for (auto _ : state) {
        const int before = g_receiver.received;
        const auto start = std::chrono::steady_clock::now();
        if (post)
            g_sender->postMessage(message);
        else
            g_sender->sendMessage(message);
        const bool delivered = waitForDelivery(before);
        const double elapsed = Bench::microsSince(start);
        state.SetIterationTime(elapsed / 1e6);
        micros.push_back(elapsed);
        if (!delivered) {
            state.SkipWithError("message not delivered");
            break;
        }
    }
    Bench::reportLatencies(state, micros);
}

void BM_SendToDelivery(benchmark::State &state)
{
    measure(state, false);
}

void BM_PostToDelivery(benchmark::State &state)
{
    measure(state, true);
}

BENCHMARK(BM_SendToDelivery)->Iterations(sendCount)->Unit(benchmark::kMicrosecond)->UseManualTime();
BENCHMARK(BM_PostToDelivery)->Iterations(postCount)->Unit(benchmark::kMillisecond)->UseManualTime();

// Only warnings and worse reach the terminal.
void quietMessages(QtMsgType type, const QMessageLogContext &, const QString &text)
{
    if (type != QtDebugMsg && type != QtInfoMsg)
        fprintf(stderr, "%s\n", qPrintable(text));
}

bool runFixture(const QString &action, const QString &folder)
{
    QProcess process;
    process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    process.start(QStringLiteral(ZUREDI_RABBITMQ_FIXTURE), {action, folder});
    return process.waitForFinished(180000) && process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
}

QMap<QString, QString> readServerEnv(const QString &folder)
{
    QMap<QString, QString> values;
    QFile file(folder + QStringLiteral("/server.env"));
    if (file.open(QIODevice::ReadOnly)) {
        for (const QByteArray &line : file.readAll().split('\n')) {
            const int eq = line.indexOf('=');
            if (eq > 0)
                values.insert(QString::fromUtf8(line.left(eq)), QString::fromUtf8(line.mid(eq + 1)));
        }
    }
    return values;
}

std::unique_ptr<SystemMessageHandler> makeBus(const QString &name, const QMap<QString, QString> &server)
{
    auto bus = std::make_unique<SystemMessageHandler>(name);
    bus->setConfiguring(true);
    bus->setCredentials(Credentials(server.value(QStringLiteral("user")), server.value(QStringLiteral("password"))));
    bus->setProvider(server.value(QStringLiteral("host")));
    bus->setPort(quint16(server.value(QStringLiteral("port")).toUInt()));
    bus->setConfiguring(false);
    return bus;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    qInstallMessageHandler(quietMessages);

    QTemporaryDir home;
    if (!home.isValid())
        return 1;
    qputenv("XDG_CONFIG_HOME", home.filePath(QStringLiteral("config")).toUtf8());
    Settings::setConfFile(home.filePath(QStringLiteral("bench.conf")));

    const QString brokerFolder = home.filePath(QStringLiteral("rabbitmq"));
    if (!runFixture(QStringLiteral("start"), brokerFolder)) {
        fprintf(stderr, "the RabbitMQ broker did not start\n");
        return 1;
    }
    const QMap<QString, QString> server = readServerEnv(brokerFolder);

    int result = 0;
    {
        const QString name = QStringLiteral("zuredi_bench_") + QUuid::createUuid().toString(QUuid::WithoutBraces);
        auto sender = makeBus(name, server);
        auto listener = makeBus(name, server);
        listener->installMessageHandler(&g_receiver);

        // Until the listener hears the sender (the exchange exists once the sender declared it,
        // and the listener's subscriber is replaced until then).
        QElapsedTimer waited;
        waited.start();
        while (!g_receiver.heard && waited.elapsed() < 60000) {
            sender->postMessage(SystemMessage(QStringLiteral("probe"), 0));
            QEventLoop pause;
            g_receiver.loop = &pause;
            QTimer::singleShot(250, &pause, &QEventLoop::quit);
            pause.exec();
            g_receiver.loop = nullptr;
        }
        // Lets the probes still on their way arrive.
        QEventLoop settle;
        QTimer::singleShot(500, &settle, &QEventLoop::quit);
        settle.exec();
        if (!g_receiver.heard) {
            fprintf(stderr, "the buses did not connect\n");
            result = 1;
        } else {
            g_sender = sender.get();
            benchmark::Initialize(&argc, argv);
            benchmark::RunSpecifiedBenchmarks();
            benchmark::Shutdown();
            g_sender = nullptr;
        }
        listener->uninstallMessageHandler(&g_receiver);
        sender->shutdown();
        listener->shutdown();
    }
    runFixture(QStringLiteral("stop"), brokerFolder);
    return result;
}
