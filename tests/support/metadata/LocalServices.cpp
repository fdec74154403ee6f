/*
 * Host overrides go to the shared ServiceMonitor, while each StandInClient carries its own port,
 * so routing is set separately from building a client.
 */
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

StandInClient::StandInClient(quint16 port, const QString &user, const QString &password)
    : Metadata::JSONClient(user, password)
{
    m_portSet = true;
    m_port = port;
    m_connectionMode = Http::HTTP;
    setRetryEnabled(false);
}

} // namespace TestMetadata
