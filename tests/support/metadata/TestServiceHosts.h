#pragma once

// What the metadata client's tests and the live asset tests need to reach the stand-ins: a
// client pointed at the metadata stand-in, and a service monitor that knows the files
// service on 127.0.0.1.

#include "services/client/ServiceMonitorAccess.h"
#include "services/metadata/JSONClient.h"

#include <QHostAddress>

// The metadata client pointed at the stand-in: plain HTTP, one attempt per request.
class StandInMetadataClient : public Metadata::JSONClient
{
public:
    explicit StandInMetadataClient(
        quint16 port, const QString &user = QStringLiteral("ada"), const QString &password = QStringLiteral("secret"))
        : Metadata::JSONClient(QHostAddress(QHostAddress::LocalHost), user, password)
    {
        m_portSet = true;
        m_port = port;
        m_connectionMode = Http::HTTP;
        setRetryEnabled(false);
    }
};

// A service monitor that knows the files HTTP service on 127.0.0.1, or no host at all.
class FilesMonitor : public ServiceMonitorAccess
{
public:
    explicit FilesMonitor(bool known)
        : m_known(known)
    {
    }
    Qorm::ServerData host(Qorm::Service service) const override
    {
        Qorm::ServerData server;
        if (m_known && service == Qorm::FilesHttpService)
            server.address = QHostAddress(QHostAddress::LocalHost);
        return server;
    }
    Cluster::ClusterData preferredCluster() const override { return {}; }
    int provider() const override { return UdpProvider; }

private:
    bool m_known;
};
