#pragma once

// What the targets of long-lived sessions share: the RPC stand-in, the event loop run until
// something has happened, and a reconnection that meets a fuzzed reply.
#include "FuzzHome.h"
#include "TestRpcServer.h"

#include "services/rpc/ClientObject.h"
#include "ui/sessions/ManagedServer.h"

#include <QCoreApplication>
#include <QElapsedTimer>

#include <cstddef>
#include <cstdint>
#include <functional>

namespace SessionFuzzing {

// Runs the event loop until the condition holds; the limit only guards against a run that
// never gets there.
inline void waitFor(const std::function<bool()> &condition, int milliseconds = 20000)
{
    QElapsedTimer clock;
    clock.start();
    while (!condition() && clock.elapsed() < milliseconds)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
}

// The tests' RPC stand-in on a free port of 127.0.0.1, kept to the end of the process.
inline TestRpc::Server *startRpcStandIn(const char *target)
{
    auto *server = new TestRpc::Server;
    if (!server->start())
        qFatal("%s: the RPC stand-in did not start", target);
    return server;
}

// Waits for the session's first connection; the process ends without one.
inline void waitForFirstConnection(const std::function<bool()> &connected, const char *target)
{
    waitFor(connected);
    if (!connected())
        qFatal("%s: the session did not connect", target);
}

// The question the input's first byte picks, and the rest of the input set up on the stand-in:
// as the reply of the question's remote call, or as a signal packet where the call is below 0.
template<typename Question, std::size_t Count>
const Question &feed(TestRpc::Server &server, const QString &object, const Question (&questions)[Count],
    const uint8_t *data, size_t size)
{
    const Question &question = questions[data[0] % Count];
    const QByteArray bytes(reinterpret_cast<const char *>(data) + 1, int(size - 1));
    if (question.method < 0)
        server.sendSignal(object, bytes);
    else
        server.handle(object, question.method, TestRpc::Answer::payload(bytes));
    return question;
}

// Drops the session's connection (close does it on the server's side) and waits until the
// session has connected again, reading the fuzzed reply on its way, or has met that reply on
// the next connection and dropped that one for it.
inline void reconnect(ManagedServer *session, QRPC::ClientObject *stub, const std::function<void()> &close)
{
    bool reported = false;
    int drops = 0;
    const QMetaObject::Connection watch
        = QObject::connect(session, &ManagedServer::connectionChanged, [&reported](bool up) { reported = up; });
    const QMetaObject::Connection lost = QObject::connect(stub, &QRPC::ClientObject::stateChanged,
        [&drops](QAbstractSocket::SocketState state) { drops += state == QAbstractSocket::UnconnectedState; });
    close();
    waitFor([&reported, &drops] { return reported || drops >= 2; });
    QObject::disconnect(watch);
    QObject::disconnect(lost);
}

} // namespace SessionFuzzing
