#pragma once

// The admin client on the stand-in's port at 127.0.0.1: HTTPS (the stand-in's certificate is
// trusted through TestHttp::TrustedCertificates, as a real server's would be), one attempt per
// request.

#include "services/admin/JSONClient.h"

#include <QHostAddress>

namespace TestAdmin {

class StandInClient : public Admin::JSONClient
{
public:
    explicit StandInClient(
        quint16 port, const QString &user = QStringLiteral("ada"), const QString &password = QStringLiteral("secret"))
        : Admin::JSONClient(QHostAddress(QHostAddress::LocalHost), user, password)
    {
        m_portSet = true;
        m_port = port;
        setRetryEnabled(false);
    }
};

} // namespace TestAdmin
