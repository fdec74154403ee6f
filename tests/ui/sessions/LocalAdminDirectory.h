#pragma once

#include "ui/sessions/ManagedServer.h"

#include <QHostAddress>
#include <QUuid>

// What the admin session finds in place of discovery: the admin server on 127.0.0.1, where the
// tests' RPC stand-in listens.
class LocalAdminDirectory : public ManagedServerDirectory
{
public:
    Qorm::ServerData host(Qorm::Service service) const override
    {
        return service == Qorm::AdminService ? Qorm::ServerData(QUuid(), machine, address, QString())
                                             : Qorm::ServerData();
    }
    QHostAddress serverHost(const QUuid &id) const override { return id == machine ? address : QHostAddress(); }
    QList<Qorm::Service> runningServices(const QUuid &id) const override
    {
        return id == machine ? QList<Qorm::Service> {Qorm::AdminService} : QList<Qorm::Service>();
    }

    const QHostAddress address = QHostAddress(QStringLiteral("127.0.0.1"));
    const QUuid machine = QUuid::createUuid();
};
