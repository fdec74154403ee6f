#pragma once

#include "services/cluster/ClusterData.h"
#include "services/records/Service.h"
#include "services/records/ServiceInfo.h"

#include <QDateTime>
#include <QHostAddress>
#include <QList>
#include <QString>
#include <QUuid>

#include <functional>
#include <mutex>
#include <shared_mutex>

class BroadcastPacket;
class ServiceLeaderInfo;

// The service monitor's picture of one server host: where it is, whether it is seen, its
// cluster and the services it announced last. A provider feeds it one update at a time;
// queries may come from any thread.
class HostMonitor
{
public:
    // The current UTC time; tests give one they move by hand.
    using Clock = std::function<QDateTime()>;

    struct UpdateResult
    {
        bool servicesChanged = false;
        bool connectionChanged = false; // the host went from not seen to seen
    };

    HostMonitor(const QHostAddress &address, const QUuid &id, const QString &hostname, Clock clock = Clock());
    HostMonitor(const HostMonitor &) = delete;
    HostMonitor &operator=(const HostMonitor &) = delete;

    bool isConnected() const;
    QHostAddress host() const;
    QString hostname() const;
    QUuid id() const;
    void setID(const QUuid &id);
    // A known machine that announces itself from another address.
    void setHost(const QHostAddress &address);
    Cluster::ClusterData cluster() const;

    QList<Qorm::Service> providedServices() const;
    QList<Qorm::Service> runningServices() const;
    QList<Qorm::Service> leaderServices() const;
    QList<ServiceInfo> serviceInfo() const;
    bool running(Qorm::Service service) const;
    // On a match, leader receives the entry's leader flag; untouched otherwise.
    bool running(Qorm::Service service, bool &leader) const;
    bool provides(Qorm::Service service) const;
    // Entries of the kind that are running or starting.
    int serviceCount(Qorm::Service service) const;
    bool containsQormService() const;
    QDateTime lastPacketReceivedAt() const;

    void setDisconnected();

    // Entries flagged leader before keep the flag (leaders come from applyLeaders).
    UpdateResult packetReceived(const BroadcastPacket &packet);
    // Each entry carries its own leader flag.
    UpdateResult packetWithLeaderReceived(const BroadcastPacket &packet);
    // True when a leader flag changed.
    bool applyLeaders(const QList<ServiceLeaderInfo> &leaders);

private:
    UpdateResult update(const BroadcastPacket &packet, bool packetCarriesLeaders);
    static QList<Qorm::Service> kinds(const QList<ServiceInfo> &services);
    static QList<Qorm::Service> running(const QList<ServiceInfo> &services);
    static QList<Qorm::Service> leaders(const QList<ServiceInfo> &services);
    QList<ServiceInfo> services() const;

    // Guards every field below, so that queries from other threads see whole values.
    mutable std::shared_mutex m_lock;
    QHostAddress m_address;
    QUuid m_id;
    QString m_hostname;
    bool m_connected = false;
    Cluster::ClusterData m_cluster;
    QList<ServiceInfo> m_services;
    QDateTime m_lastPacket;
    Clock m_clock;
};
