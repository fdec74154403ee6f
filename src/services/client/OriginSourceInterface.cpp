#include "services/client/OriginSourceInterface.h"

#include <QReadLocker>
#include <QReadWriteLock>
#include <QWriteLocker>

namespace {

QReadWriteLock lock;
std::shared_ptr<OriginSourceInterface> current;

} // namespace

OriginSourceInterface::~OriginSourceInterface() = default;

void OriginSourceInterface::install(std::shared_ptr<OriginSourceInterface> source)
{
    std::shared_ptr<OriginSourceInterface> previous;
    {
        QWriteLocker locker(&lock);
        previous = std::move(current);
        current = std::move(source);
    }
}

std::shared_ptr<OriginSourceInterface> OriginSourceInterface::installed()
{
    QReadLocker locker(&lock);
    return current;
}

QString OriginSourceInterface::currentOrigin()
{
    const std::shared_ptr<OriginSourceInterface> source = installed();
    return source ? source->origin() : QString();
}
