#pragma once

// What the admin client's tests share: the client on the stand-in's port at 127.0.0.1 (HTTPS,
// the stand-in's certificate trusted through TestHttp::TrustedCertificates as a real server's
// would be, one attempt per request), the users they log in as, and readers of what the
// stand-in received.

#include "TestAdminService.h"
#include "TestHttpServer.h"

#include "services/admin/JSONClient.h"

#include <QHostAddress>
#include <QStringList>

namespace TestAdmin {

class StandInClient : public Admin::JSONClient
{
public:
    explicit StandInClient(
        quint16 port, const QString &user = QStringLiteral("ada"), const QString &password = QStringLiteral("secret"))
        : StandInClient(QHostAddress(QHostAddress::LocalHost), port, user, password)
    {
    }
    // On another address, as a client that was told another host.
    StandInClient(const QHostAddress &address, quint16 port, const QString &user, const QString &password)
        : Admin::JSONClient(address, user, password)
    {
        m_portSet = true;
        m_port = port;
        setRetryEnabled(false);
    }
};

// "ada" (password "secret") is an administrator, "grace" (password "hunter2") an editor.
inline void addUsers(TestAdminService &service)
{
    service.addGroup(QStringLiteral("editors"), {QStringLiteral("meta_data_writes"), QStringLiteral("download")},
        {QStringLiteral("zuredi")});
    service.addUser(1, QStringLiteral("ada"), QStringLiteral("secret"), {}, true);
    service.addUser(2, QStringLiteral("grace"), QStringLiteral("hunter2"), {QStringLiteral("editors")});
}

// The path with its query, as sent.
inline QString target(const TestHttp::Request &request)
{
    return request.query.isEmpty() ? request.path : request.path + QLatin1Char('?') + request.query;
}

// "GET /x?y" for each request, in order.
inline QStringList targets(const QList<TestHttp::Request> &requests)
{
    QStringList lines;
    for (const TestHttp::Request &request : requests)
        lines.append(QString::fromLatin1(request.method) + QLatin1Char(' ') + target(request));
    return lines;
}

} // namespace TestAdmin
