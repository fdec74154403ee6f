// The delay from publishing a message on one bus to its delivery to a receiver of another
// bus, through a private RabbitMQ broker on loopback (started with the tests' fixture
// script): sendMessage, which publishes at once, 1,000 times (median and 99th percentile),
// and postMessage, which waits for the 200 ms send cycle, 50 times. The peer is the RabbitMQ C
// client doing the same work on two connections of its own: the message written as the same
// JSON text, published to a durable fanout exchange with the buses' expiration, and, as the
// sending bus hears its own messages too, consumed from two queues bound to it (the sender's
// and the listener's, exclusive, with the buses' message time to live, no acks), each copy
// parsed, the sender's own dropped by its origin; for posting, published at the next tick of a
// 200 ms cycle of its own.
#include "Latencies.h"
#include "PeerRatios.h"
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

#include <amqp.h>
#include <amqp_tcp_socket.h>
#include <benchmark/benchmark.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <memory>
#include <string>
#include <thread>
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

// One connection of the C client with channel 1 open; null when it cannot log in.
amqp_connection_state_t rawConnection(const QMap<QString, QString> &server)
{
    amqp_connection_state_t connection = amqp_new_connection();
    amqp_socket_t *socket = amqp_tcp_socket_new(connection);
    const QByteArray host = server.value(QStringLiteral("host")).toUtf8();
    const QByteArray user = server.value(QStringLiteral("user")).toUtf8();
    const QByteArray password = server.value(QStringLiteral("password")).toUtf8();
    if (!socket || amqp_socket_open(socket, host.constData(), server.value(QStringLiteral("port")).toInt()) != 0
        || amqp_login(connection, "/", 0, 131072, 0, AMQP_SASL_METHOD_PLAIN, user.constData(), password.constData())
                .reply_type
            != AMQP_RESPONSE_NORMAL
        || !amqp_channel_open(connection, 1) || amqp_get_rpc_reply(connection).reply_type != AMQP_RESPONSE_NORMAL) {
        amqp_destroy_connection(connection);
        return nullptr;
    }
    return connection;
}

// The buses' default time to live of a message, in the queues and on each message.
constexpr int timeToLiveMs = 60000;

// The C client's publisher and consumer on an exchange of their own. The consumer's
// connection holds both queues the two buses bind: the sender's, whose copies it drops as its
// own, and the listener's.
struct RawBus
{
    amqp_connection_state_t publisher = nullptr;
    amqp_connection_state_t consumer = nullptr;
    std::string exchange = "zuredi_bench_raw_" + QUuid::createUuid().toString(QUuid::WithoutBraces).toStdString();
    std::string origin = QUuid::createUuid().toString(QUuid::WithoutBraces).toStdString();
    std::string listenerOrigin = QUuid::createUuid().toString(QUuid::WithoutBraces).toStdString();
    std::string ownTag;
    std::string listenerTag;
    long ownCopies = 0;

    // Declares a queue as the buses do, binds it to the exchange and consumes it; its
    // consumer tag, or empty on failure.
    std::string subscribe()
    {
        amqp_table_entry_t ttl;
        ttl.key = amqp_cstring_bytes("x-message-ttl");
        ttl.value.kind = AMQP_FIELD_KIND_I32;
        ttl.value.value.i32 = timeToLiveMs;
        const amqp_table_t arguments {1, &ttl};
        amqp_queue_declare_ok_t *queue = amqp_queue_declare(consumer, 1, amqp_empty_bytes, 0, 0, 1, 0, arguments);
        if (!queue)
            return std::string();
        const amqp_bytes_t name = amqp_bytes_malloc_dup(queue->queue);
        amqp_queue_bind(consumer, 1, name, amqp_cstring_bytes(exchange.c_str()), amqp_empty_bytes, amqp_empty_table);
        amqp_basic_consume_ok_t *consuming
            = amqp_basic_consume(consumer, 1, name, amqp_empty_bytes, 0, 1, 0, amqp_empty_table);
        amqp_bytes_free(name);
        if (!consuming || amqp_get_rpc_reply(consumer).reply_type != AMQP_RESPONSE_NORMAL)
            return std::string();
        return std::string(static_cast<const char *>(consuming->consumer_tag.bytes), consuming->consumer_tag.len);
    }

    bool open(const QMap<QString, QString> &server)
    {
        publisher = rawConnection(server);
        consumer = rawConnection(server);
        if (!publisher || !consumer)
            return false;
        amqp_exchange_declare(consumer, 1, amqp_cstring_bytes(exchange.c_str()), amqp_cstring_bytes("fanout"), 0, 1, 0,
            0, amqp_empty_table);
        if (amqp_get_rpc_reply(consumer).reply_type != AMQP_RESPONSE_NORMAL)
            return false;
        ownTag = subscribe();
        listenerTag = subscribe();
        return !ownTag.empty() && !listenerTag.empty();
    }
    ~RawBus()
    {
        for (amqp_connection_state_t connection : {publisher, consumer}) {
            if (!connection)
                continue;
            amqp_channel_close(connection, 1, AMQP_REPLY_SUCCESS);
            amqp_connection_close(connection, AMQP_REPLY_SUCCESS);
            amqp_destroy_connection(connection);
        }
    }

    // Writes and publishes one message, then reads deliveries as the broker sends them, the
    // sender's own copies among them, until the listener's copy; false when none came within
    // the time-out.
    bool roundTrip()
    {
        const nlohmann::json message {
            {"key", "metadata:clip:changed"}, {"origin", origin}, {"value", {{"clip_id", 4711}}}};
        const std::string body = message.dump();
        const std::string expiration = std::to_string(timeToLiveMs);
        amqp_basic_properties_t properties;
        properties._flags = AMQP_BASIC_CONTENT_TYPE_FLAG | AMQP_BASIC_EXPIRATION_FLAG;
        properties.content_type = amqp_cstring_bytes("application/json");
        properties.expiration = amqp_cstring_bytes(expiration.c_str());
        if (amqp_basic_publish(publisher, 1, amqp_cstring_bytes(exchange.c_str()), amqp_empty_bytes, 0, 0, &properties,
                amqp_cstring_bytes(body.c_str()))
            != AMQP_STATUS_OK)
            return false;
        for (;;) {
            amqp_envelope_t envelope;
            timeval timeout {deliveryTimeoutMs / 1000, 0};
            amqp_maybe_release_buffers(consumer);
            if (amqp_consume_message(consumer, &envelope, &timeout, 0).reply_type != AMQP_RESPONSE_NORMAL)
                return false;
            const std::string tag(static_cast<const char *>(envelope.consumer_tag.bytes), envelope.consumer_tag.len);
            const auto *bytes = static_cast<const char *>(envelope.message.body.bytes);
            const nlohmann::json received = nlohmann::json::parse(bytes, bytes + envelope.message.body.len);
            amqp_destroy_envelope(&envelope);
            const std::string from = received.value("origin", std::string());
            if (tag == ownTag) {
                // Each bus drops what it sent itself.
                if (from == origin)
                    ++ownCopies;
                continue;
            }
            if (tag == listenerTag && from != listenerOrigin)
                return received.value("key", std::string()) == "metadata:clip:changed";
        }
    }
};

RawBus *g_raw = nullptr;

// The C client: at once, or at the next tick of a 200 ms cycle of its own.
void rawMeasure(benchmark::State &state, bool post)
{
    std::vector<double> micros;
    micros.reserve(size_t(state.max_iterations));
    const auto cycleStart = std::chrono::steady_clock::now();
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        if (post) {
            const auto cycle = std::chrono::milliseconds(200);
            const auto ticks = (start - cycleStart) / cycle + 1;
            std::this_thread::sleep_until(cycleStart + ticks * cycle);
        }
        const bool delivered = g_raw->roundTrip();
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

void BM_RawClientSendToDelivery(benchmark::State &state)
{
    rawMeasure(state, false);
}

void BM_RawClientPostToDelivery(benchmark::State &state)
{
    rawMeasure(state, true);
}

BENCHMARK(BM_SendToDelivery)->Iterations(sendCount)->Unit(benchmark::kMicrosecond)->UseManualTime();
BENCHMARK(BM_RawClientSendToDelivery)->Iterations(sendCount)->Unit(benchmark::kMicrosecond)->UseManualTime();
BENCHMARK(BM_PostToDelivery)->Iterations(postCount)->Unit(benchmark::kMillisecond)->UseManualTime();
BENCHMARK(BM_RawClientPostToDelivery)->Iterations(postCount)->Unit(benchmark::kMillisecond)->UseManualTime();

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
            RawBus raw;
            if (!raw.open(server)) {
                fprintf(stderr, "the C client could not connect\n");
                result = 1;
            } else {
                g_raw = &raw;
                result = Bench::runWithPeers(argc, argv,
                    {{"BM_SendToDelivery", "BM_RawClientSendToDelivery"},
                        {"BM_PostToDelivery", "BM_RawClientPostToDelivery"}});
                g_raw = nullptr;
            }
            g_sender = nullptr;
        }
        listener->uninstallMessageHandler(&g_receiver);
        sender->shutdown();
        listener->shutdown();
    }
    runFixture(QStringLiteral("stop"), brokerFolder);
    return result;
}
