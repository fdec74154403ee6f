/*
 * Keeps one process-wide address behind a mutex; set and get copy it whole, so host and port
 * match.
 */
#include "playback/players/ProxyFileServer.h"

#include "services/monitor/ServiceMonitor.h"

#include <QMutex>

namespace {

QMutex &addressMutex()
{
    static QMutex mutex;
    return mutex;
}

ProxyFileServer::Address &stored()
{
    static ProxyFileServer::Address address;
    return address;
}

} // namespace

namespace ProxyFileServer {

void set(const Address &address)
{
    QMutexLocker locker(&addressMutex());
    stored() = address;
}

Address get()
{
    QMutexLocker locker(&addressMutex());
    return stored();
}

Address resolve()
{
    // The monitor's host goes into this copy alone, so later calls ask again until set stores one.
    Address address = get();
    if (address.host.isNull())
        address.host = ServiceMonitor::instance()->host(Qorm::FilesHttpService).address;
    return address;
}

} // namespace ProxyFileServer
