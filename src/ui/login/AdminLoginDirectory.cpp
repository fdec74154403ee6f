#include "ui/login/AdminLoginDirectory.h"

#include "services/messages/SystemMessageHandler.h"
#include "services/monitor/ServiceMonitor.h"

namespace {

class MonitorDirectory : public AdminLoginDirectory
{
public:
    MonitorDirectory()
    {
        connect(
            ServiceMonitor::instance(), &ServiceMonitor::clustersChanged, this, &AdminLoginDirectory::clustersChanged);
    }

    QList<Cluster::ClusterData> availableClusters() const override
    {
        return ServiceMonitor::instance()->availableClusters();
    }
    Cluster::ClusterData preferredCluster() const override { return ServiceMonitor::instance()->preferredCluster(); }
    void setPreferredCluster(const Cluster::ClusterData &cluster, bool joinGroup) override
    {
        ServiceMonitor::instance()->setPreferredCluster(cluster, joinGroup);
    }
    QHostAddress host(Qorm::Service service) const override
    {
        return ServiceMonitor::instance()->host(service).address;
    }
    QHostAddress hostExcludingOverride(Qorm::Service service) const override
    {
        return ServiceMonitor::instance()->hostExcludingOverride(service);
    }
    void setMessageProvider(const QString &host) override { SystemMessageHandler::instance()->setProvider(host); }
};

AdminLoginDirectory *installed = nullptr;

} // namespace

AdminLoginDirectory::~AdminLoginDirectory() = default;

AdminLoginDirectory *AdminLoginDirectory::instance()
{
    if (installed)
        return installed;
    static MonitorDirectory *monitor = new MonitorDirectory;
    return monitor;
}

void AdminLoginDirectory::install(AdminLoginDirectory *directory)
{
    installed = directory;
}
