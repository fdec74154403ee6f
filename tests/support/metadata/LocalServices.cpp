#include "LocalServices.h"

#include "services/monitor/ServiceMonitor.h"

namespace TestMetadata {

void routeServicesToLocalHost()
{
    ServiceMonitor *monitor = ServiceMonitor::instance();
    monitor->setOverrideHost(Qorm::MetadataService, QHostAddress(QHostAddress::LocalHost));
    monitor->setOverrideHost(Qorm::FilesHttpService, QHostAddress(QHostAddress::LocalHost));
}

void setFilesHost(const QHostAddress &address)
{
    ServiceMonitor::instance()->setOverrideHost(Qorm::FilesHttpService, address);
}

} // namespace TestMetadata
