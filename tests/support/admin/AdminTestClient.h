#pragma once

// What the admin client's tests share: the client on the stand-in's port at 127.0.0.1 (HTTPS,
// one attempt per request), the users they log in as, and readers of what the stand-in
// received.

#include "OwnConnections.h"
#include "RequestTargets.h"
#include "TestAdminService.h"
#include "TestHttpServer.h"

#include "services/admin/JSONClient.h"
#include "util/http/Credentials.h"

#include <QHostAddress>
#include <QMetaType>
#include <QStringList>

#include <functional>
#include <memory>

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

// Makes the session's admin clients talk to the stand-in on the port (Admin::Server's client maker).
inline auto standInClientMaker(quint16 port)
{
    return [port](const QHostAddress &host, const Credentials &credentials) {
        return std::unique_ptr<Admin::JSONClient>(
            new StandInClient(host, port, credentials.userName(), credentials.password()));
    };
}

// "ada" (password "secret") is an administrator, "grace" (password "hunter2") an editor.
inline void addUsers(TestAdminService &service)
{
    service.addGroup(QStringLiteral("editors"), {QStringLiteral("meta_data_writes"), QStringLiteral("download")},
        {QStringLiteral("zuredi")});
    service.addUser(1, QStringLiteral("ada"), QStringLiteral("secret"), {}, true);
    service.addUser(2, QStringLiteral("grace"), QStringLiteral("hunter2"), {QStringLiteral("editors")});
}

using TestHttp::target;
using TestHttp::targets;

// One request of a table of cases, and what it gives back.
using Call = std::function<QVariant(StandInClient &)>;

} // namespace TestAdmin

Q_DECLARE_METATYPE(TestAdmin::Call)
Q_DECLARE_METATYPE(TestHttp::Reply)
