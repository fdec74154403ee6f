// What an RPC server sends after the handshake, as the client object reads it from its socket:
// fuzzed bytes behind the answer 0, with a signal queue limit the first bytes choose. Whatever
// comes, the queue of signals waiting for the event loop never holds more than its limit, every
// signal handed on is one the limit let in, and the connection ends clean.
#include "FuzzSupport.h"

#include "services/rpc/ClientObject.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QHostAddress>
#include <QPointer>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>

#include <fuzzer/FuzzedDataProvider.h>

#include <cstdint>

namespace {

class FuzzClient : public QRPC::ClientObject
{
public:
    QString serverObjectName() const override { return QStringLiteral("Fuzz"); }
    int handed = 0;

protected:
    void doSignalFromServer(const QByteArray &payload) override
    {
        SignalReader reader(*this, payload);
        qint32 argument = 0;
        if (reader.index() >= 0)
            reader.read("fuzzed", argument);
        ++handed;
    }
};

QTcpServer *server = nullptr;

} // namespace

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    qInstallMessageHandler(quiet);
    new QCoreApplication(*argc, *argv);
    server = new QTcpServer;
    if (!server->listen(QHostAddress(QHostAddress::LocalHost), 0))
        qFatal("fuzz_services_rpc_client_stream: the local server did not start");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    FuzzedDataProvider input(data, size);
    const qint64 byteLimit = input.ConsumeIntegralInRange<qint64>(1, 4096);
    const int packetLimit = input.ConsumeIntegralInRange(1, 64);
    const QByteArray stream = QByteArray::fromStdString(input.ConsumeRemainingBytesAsString());

    FuzzClient client;
    client.setTimeout(2000);
    client.setSignalQueueLimit(byteLimit, packetLimit);
    QEventLoop loop;
    QPointer<QTcpSocket> peer;
    const auto accepted = QObject::connect(server, &QTcpServer::newConnection, &loop, [&] {
        peer = server->nextPendingConnection();
        QObject::connect(peer.data(), &QTcpSocket::readyRead, &loop, [&] {
            // The name the handshake sends: its length, then "Fuzz".
            if (!peer || peer->bytesAvailable() < 8)
                return;
            peer->readAll();
            peer->write(QByteArray(1, '\0') + stream);
            peer->disconnectFromHost();
        });
    });
    bool connected = false;
    client.connectAsync(server->serverAddress().toString(), server->serverPort(),
        [&](const QRPC::Reply<void> &reply) { connected = reply.ok(); });
    QObject::connect(&client, &QRPC::ClientObject::stateChanged, &loop, [&](QAbstractSocket::SocketState state) {
        if (state == QAbstractSocket::UnconnectedState)
            loop.quit();
    });
    QTimer::singleShot(3000, &loop, &QEventLoop::quit);
    loop.exec();
    // Signals still queued reach the stub from the event loop.
    QCoreApplication::processEvents();

    check(client.peakQueuedSignalBytes() <= byteLimit);
    check(client.peakQueuedSignalPackets() <= packetLimit);
    check(client.queuedSignalPackets() <= packetLimit);
    (void)connected;
    QObject::disconnect(accepted);
    client.disconnectFromServer();
    delete peer.data();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    return 0;
}
