#pragma once

// The fixture of a stub's tables of cases: the RPC stand-in with the stub's object, and the
// stub connected to it, with the keep-alive on as the server sessions have it (so the server's
// pings restart it rather than warn). A row gives the call, the request bytes it must send and
// the reply bytes the stand-in answers with.

#include "TestRpcServer.h"

#include "services/rpc/Exception.h"

#include <QString>
#include <QtEndian>
#include <QtTest>

#include <functional>

namespace TestRpc {

template<typename Stub>
class StubFixture
{
public:
    const QString object = Stub::serverObjectNameStatic();
    Server server;
    Stub stub;

    // Call from initTestCase.
    void start()
    {
        QVERIFY2(server.start(), qPrintable(server.errorString()));
        server.addObject(object);
        stub.setTimeout(10000);
        stub.enableKeepAlive(100000000, 100000000);
        stub.connectToServer(server.host(), server.port());
        QCOMPARE(server.handshakes(), QStringList {object});
    }

    void answer(qint32 method, const QByteArray &reply) { server.handle(object, method, Answer::payload(reply)); }

    // Answers the request's method with the reply, makes the call (which checks its result) and
    // checks that it sent exactly the request.
    void checkCall(const std::function<void(Stub &)> &call, const QByteArray &request, const QByteArray &reply)
    {
        server.clearCalls();
        answer(qFromBigEndian<qint32>(request.constData()), reply);
        call(stub);
        if (QTest::currentTestFailed())
            return;
        const QList<Call> calls = server.calls(object);
        QCOMPARE(calls.size(), 1);
        QCOMPARE(calls.at(0).payload.toHex(' '), request.toHex(' '));
    }

    // Sends the signal packet, then a ping whose reply comes after it: once the ping returns the
    // packet is queued, and one turn of the event loop emits its signal.
    void deliverSignal(const QByteArray &payload)
    {
        server.sendSignal(object, payload);
        stub.pingServer();
        QCoreApplication::processEvents();
    }
};

// What an action threw: the exception's type and reason; empty texts when it returned.
struct Thrown
{
    QString type;
    QString reason;
};

inline Thrown thrownBy(const std::function<void()> &action)
{
    try {
        action();
    } catch (const QRPC::Exception &exception) {
        return {exception.type(), exception.reason()};
    }
    return {};
}

} // namespace TestRpc
