#pragma once

// A hostile RPC server for tests, on 127.0.0.1 and a free port, in a thread of its own: it
// answers every handshake with 0 and, once the first request frame has come, never replies but
// sends signal packets (id 0; the given signal index, then filler bytes) as fast as the client
// takes them, until the client closes the connection.
//
//     TestRpc::FloodingServer server(1, 4096);
//     QVERIFY(server.start());
//     client.connectToServer(server.host(), server.port());
//     client.call(...);           // the client has to give up on its own
//     server.bytesSent();         // what the flood amounted to

#include <QString>
#include <QtGlobal>

#include <memory>

namespace TestRpc {

class FloodingServerPrivate;

class FloodingServer
{
public:
    // Each signal packet carries the index and fillerBytes bytes more.
    FloodingServer(qint32 signalIndex, int fillerBytes);
    ~FloodingServer();
    FloodingServer(const FloodingServer &) = delete;
    FloodingServer &operator=(const FloodingServer &) = delete;

    bool start();
    void stop();
    QString errorString() const;
    QString host() const { return QStringLiteral("127.0.0.1"); }
    quint16 port() const;

    // Payload bytes of the signal frames written so far, and their count.
    qint64 bytesSent() const;
    qint64 packetsSent() const;
    // Whether a client closed its flooded connection.
    bool sawClose() const;

private:
    std::unique_ptr<FloodingServerPrivate> d;
};

} // namespace TestRpc
