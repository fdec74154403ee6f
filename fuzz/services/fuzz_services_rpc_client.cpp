// Gives the RPC client's socket side what a hostile server may send: after the handshake and in
// answer to each call, frames in any order (the reply to the call, replies to ids nobody waits
// for, signal packets, frames with any length word) and raw bytes, then the connection is closed.
// Behind the handshake's answer may also come a long stretch of raw bytes, and the signal queue
// may have small limits the input chooses. The client must hand each call its own reply or throw
// one of its exceptions, queue only whole signal packets for the stub and never more than its
// limits let wait; the test server is the tests' stand-in on 127.0.0.1.
#include "FuzzSupport.h"
#include "TestRpcServer.h"

#include "services/rpc/ClientObject.h"
#include "services/rpc/Exception.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QMutex>
#include <QMutexLocker>
#include <QVariant>

#include <fuzzer/FuzzedDataProvider.h>

#include <cstdint>
#include <functional>
#include <vector>

namespace {

const QString serverName = QStringLiteral("FuzzServer");

// A stub of two signals and a few calls, reading what the server sends as the generated stubs do.
class FuzzClient : public QRPC::ClientObject
{
public:
    QString serverObjectName() const override { return serverName; }

    QString text(qint32 index) const { return call<QString>("text", index); }
    QVariant variant(qint32 index) const { return call<QVariant>("variant", index); }
    QList<qint32> list(qint32 index) const { return call<QList<qint32>>("list", index); }
    void plain(qint32 index) const { callVoid("plain", index); }
    // The same calls without waiting; done runs from the event loop.
    void textAsync(qint32 index, const std::function<void()> &done)
    {
        callAsync<QString>("text", index, [done](const QRPC::Reply<QString> &) { done(); });
    }
    void variantAsync(qint32 index, const std::function<void()> &done)
    {
        callAsync<QVariant>("variant", index, [done](const QRPC::Reply<QVariant> &) { done(); });
    }
    void listAsync(qint32 index, const std::function<void()> &done)
    {
        callAsync<QList<qint32>>("list", index, [done](const QRPC::Reply<QList<qint32>> &) { done(); });
    }
    void plainAsync(qint32 index, const std::function<void()> &done)
    {
        callAsync<void>("plain", index, [done](const QRPC::Reply<void> &) { done(); });
    }

    int signalsRead = 0;

protected:
    void doSignalFromServer(const QByteArray &payload) override
    {
        SignalReader reader(*this, payload);
        switch (reader.index()) {
        case 0:
            reader.read("pingClient");
            break;
        case 1: {
            qint32 id = 0;
            QString name;
            if (reader.read("changed", id, name))
                ++signalsRead;
            break;
        }
        case 2: {
            QVariant value;
            QStringList names;
            if (reader.read("values", value, names))
                ++signalsRead;
            break;
        }
        default:
            break;
        }
    }
};

// The pieces the server writes, each taking the packet id of the call it answers.
QByteArray script(FuzzedDataProvider &input, qint32 callId)
{
    QByteArray bytes;
    const int pieces = input.ConsumeIntegralInRange(0, 6);
    for (int i = 0; i < pieces && input.remaining_bytes() > 0; ++i) {
        const QByteArray payload = QByteArray::fromStdString(input.ConsumeRandomLengthString(256));
        switch (input.ConsumeIntegralInRange(0, 5)) {
        case 0:
            bytes += TestRpc::frame(callId, payload);
            break;
        case 1:
            bytes += TestRpc::frame(0, payload);
            break;
        case 2:
            bytes += TestRpc::frame(input.ConsumeIntegral<qint32>(), payload);
            break;
        case 3:
            bytes += TestRpc::header(input.PickValueInArray({callId, 0}), input.ConsumeIntegral<quint32>()) + payload;
            break;
        case 4:
            bytes += TestRpc::frame(callId, TestRpc::replyPayload() + payload);
            break;
        default:
            bytes += payload;
            break;
        }
    }
    return bytes;
}

// Runs the event loop until the condition holds, for at most the client's time-out and a little.
void waitFor(const std::function<bool()> &condition)
{
    QElapsedTimer clock;
    clock.start();
    while (!condition() && clock.elapsed() < 3000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
}

QMutex scriptLock;
QByteArray scriptBytes;
std::vector<uint8_t> pendingInput;

TestRpc::Server *server = nullptr;

// Whatever came, no more signals waited than the limits let in.
void checkQueue(const FuzzClient &client)
{
    check(client.peakQueuedSignalBytes() <= client.signalQueueByteLimit());
    check(client.peakQueuedSignalPackets() <= client.signalQueuePacketLimit());
    check(client.queuedSignalPackets() <= client.signalQueuePacketLimit());
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    qInstallMessageHandler(quiet);
    new QCoreApplication(*argc, *argv);
    server = new TestRpc::Server;
    if (!server->start())
        qFatal("fuzz_services_rpc_client: the local server did not start");
    server->addObject(serverName);
    for (qint32 method = 1; method <= 4; ++method) {
        server->handle(serverName, method, [](const TestRpc::Call &call) {
            QMutexLocker locker(&scriptLock);
            FuzzedDataProvider input(pendingInput.data(), pendingInput.size());
            const QByteArray bytes = script(input, call.packetId);
            pendingInput = input.ConsumeRemainingBytes<uint8_t>();
            return TestRpc::Answer::raw(bytes).closing();
        });
    }
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    FuzzedDataProvider input(data, size);
    const uint8_t choice = input.ConsumeIntegral<uint8_t>();
    FuzzClient client;
    client.setTimeout(2000);
    if (choice & 0x40) {
        const qint64 byteLimit = input.ConsumeIntegralInRange<qint64>(1, 4096);
        const int packetLimit = input.ConsumeIntegralInRange(1, 64);
        client.setSignalQueueLimit(byteLimit, packetLimit);
    }
    // Frames that come with the handshake's answer are for nobody yet but signals.
    if (choice & 0x20) {
        const size_t length = input.ConsumeIntegral<uint16_t>();
        const std::vector<uint8_t> bytes = input.ConsumeBytes<uint8_t>(length);
        server->setAfterHandshake(
            serverName, QByteArray(reinterpret_cast<const char *>(bytes.data()), int(bytes.size())));
    } else {
        server->setAfterHandshake(serverName, script(input, 1));
    }
    {
        QMutexLocker locker(&scriptLock);
        pendingInput = input.ConsumeRemainingBytes<uint8_t>();
    }

    if (choice & 0x80) {
        // The GUI thread's way: the handshake and the call come from the event loop.
        bool connected = false;
        bool finished = false;
        client.connectAsync(server->host(), server->port(), [&](const QRPC::Reply<void> &reply) {
            finished = true;
            connected = reply.ok();
        });
        waitFor([&finished] { return finished; });
        if (connected) {
            bool answered = false;
            const auto done = [&answered] { answered = true; };
            switch (choice % 4) {
            case 0:
                client.textAsync(1, done);
                break;
            case 1:
                client.variantAsync(2, done);
                break;
            case 2:
                client.listAsync(3, done);
                break;
            default:
                client.plainAsync(4, done);
                break;
            }
            waitFor([&answered] { return answered; });
            // Every call ends: with its reply, a failure, or the loss of the connection.
            check(answered);
        }
        // Signals still queued reach the stub from the event loop.
        QCoreApplication::processEvents();
        checkQueue(client);
        client.disconnectFromServer();
        QCoreApplication::processEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        server->clearCalls();
        return 0;
    }
    try {
        client.connectToServer(server->host(), server->port());
        switch (choice % 4) {
        case 0:
            client.text(1);
            break;
        case 1:
            client.variant(2);
            break;
        case 2:
            client.list(3);
            break;
        default:
            client.plain(4);
            break;
        }
    } catch (const QRPC::Exception &) {
    }
    QCoreApplication::processEvents();
    checkQueue(client);
    client.disconnectFromServer();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    server->clearCalls();
    return 0;
}
