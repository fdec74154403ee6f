#pragma once

// A service's REST client on a loopback port over plain HTTP, one attempt per request: for the
// benchmarks and fuzz targets that talk to a TestHttp::Server of their own. Client is any client
// with a (host address, user name, password) constructor.

#include "util/http/ConnectionMode.h"

#include <QHostAddress>
#include <QString>

namespace TestHttp {

template<class Client>
class PlainServiceClient : public Client
{
public:
    explicit PlainServiceClient(quint16 port)
        : Client(QHostAddress(QHostAddress::LocalHost), QStringLiteral("ada"), QStringLiteral("secret"))
    {
        this->m_portSet = true;
        this->m_port = port;
        this->m_connectionMode = Http::HTTP;
        this->setRetryEnabled(false);
        this->setTimeout(5);
    }
};

} // namespace TestHttp
