#pragma once

// The admin client on a loopback port over plain HTTP, one attempt per request: for the
// benchmarks and fuzz targets that talk to a TestHttp::Server of their own.

#include "services/admin/JSONClient.h"

#include <QHostAddress>

namespace TestAdmin {

class PlainClient : public Admin::JSONClient
{
public:
    explicit PlainClient(quint16 port)
        : Admin::JSONClient(QHostAddress(QHostAddress::LocalHost), QStringLiteral("ada"), QStringLiteral("secret"))
    {
        m_portSet = true;
        m_port = port;
        m_connectionMode = Http::HTTP;
        setRetryEnabled(false);
        setTimeout(5);
    }
};

} // namespace TestAdmin
