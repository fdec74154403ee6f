#include "services/client/ServiceMonitorAccess.h"

#include <QReadLocker>
#include <QReadWriteLock>
#include <QWriteLocker>

namespace {

QReadWriteLock lock;
std::shared_ptr<ServiceMonitorAccess> current;

} // namespace

ServiceMonitorAccess::~ServiceMonitorAccess() = default;

void ServiceMonitorAccess::install(std::shared_ptr<ServiceMonitorAccess> monitor)
{
    std::shared_ptr<ServiceMonitorAccess> previous;
    {
        QWriteLocker locker(&lock);
        previous = std::move(current);
        current = std::move(monitor);
    }
    // The previous one, if this was its last owner, goes outside the lock.
}

std::shared_ptr<ServiceMonitorAccess> ServiceMonitorAccess::installed()
{
    QReadLocker locker(&lock);
    return current;
}
