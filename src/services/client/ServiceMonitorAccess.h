#pragma once

#include "services/cluster/ClusterData.h"
#include "services/records/ServerData.h"
#include "services/records/Service.h"

#include <memory>

// What the service clients ask of the process-wide service monitor. The monitor lives in a
// library above this one; it installs an implementation of this interface when it comes
// into being. Until then the clients see an empty monitor: no hosts, no preferred cluster,
// no provider.
class ServiceMonitorAccess
{
public:
    // The discovery provider in use, as provider() gives it.
    enum Provider { NoProvider = 0, UdpProvider = 1, ConsulProvider = 2 };

    virtual ~ServiceMonitorAccess();

    // The first host that provides the service in the preferred cluster; an empty record
    // (null UUIDs, null address) when none does.
    virtual Qorm::ServerData host(Qorm::Service service) const = 0;
    // Empty when the monitor has no provider.
    virtual Cluster::ClusterData preferredCluster() const = 0;
    virtual int provider() const = 0;

    // Replaces the installed monitor (null removes it). Callers on other threads keep the
    // one they fetched alive until they are done with it.
    static void install(std::shared_ptr<ServiceMonitorAccess> monitor);
    // Null when none is installed.
    static std::shared_ptr<ServiceMonitorAccess> installed();
};
