#pragma once

// What the REST client targets share: the tests' local HTTP server answering every request with
// the reply the input holds, and one client of the target's kind talking to it. The first byte
// of an input picks the call, the second the reply's type (bit 0: a data stream, else JSON) and,
// where the target asks for it, its status (bit 1: 401, else 200); the rest is the body.
#include "FuzzSupport.h"
#include "TestHttpServer.h"

#include "util/json/VariantBody.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QMutex>
#include <QMutexLocker>

#include <cstddef>
#include <cstdint>
#include <functional>

namespace ReplyFuzzing {

template<class Client>
class Harness
{
public:
    using Call = std::function<void(Client &)>;

    // The application, the server and the client; the process ends when the server does not
    // start. They are kept to the end of the process: destroyed after Qt's own globals they
    // would crash at exit.
    void start(int *argc, char ***argv, const char *target)
    {
        m_application = new QCoreApplication(*argc, *argv);
        m_server = new TestHttp::Server;
        if (!m_server->start())
            qFatal("%s: the local server did not start", target);
        m_server->route("*", QStringLiteral("/*"), [this](const TestHttp::Request &) {
            QMutexLocker locker(&m_lock);
            return TestHttp::Reply::text(m_status, m_body, m_type);
        });
        m_client = new Client(m_server->port());
    }

    template<size_t Count>
    void run(const uint8_t *data, size_t size, const Call (&calls)[Count], bool withStatus)
    {
        if (size < 2)
            return;
        {
            QMutexLocker locker(&m_lock);
            m_body = fuzzBytes(data, size, 2);
            m_type = (data[1] & 1) ? QByteArray(Util::QVariantContentType) : QByteArray("application/json");
            m_status = withStatus && (data[1] & 2) ? 401 : 200;
        }
        calls[data[0] % Count](*m_client);
        m_server->clearRequests();
    }

    quint16 port() const { return m_server->port(); }

private:
    QMutex m_lock;
    QByteArray m_body;
    QByteArray m_type;
    int m_status = 200;
    QCoreApplication *m_application = nullptr;
    TestHttp::Server *m_server = nullptr;
    Client *m_client = nullptr;
};

} // namespace ReplyFuzzing
