/*
 * Hands SystemMessageHandler the complete list of AMQP host addresses each time the service
 * monitor signals a change, even when that list is empty.
 */
#include "services/monitor/AMQPServiceMonitor.h"

#include "services/messages/SystemMessageHandler.h"
#include "services/monitor/ServiceMonitor.h"
#include "util/core/CheckedConnect.h"

#include <QCoreApplication>
#include <QStringList>

#include <mutex>

namespace {

std::mutex instanceMutex;
AMQPServiceMonitor *theInstance = nullptr;

void deleteInstance()
{
    // The pointer is cleared under the mutex but deleted after its release, so code run by the
    // destructor can't block on instanceMutex.
    AMQPServiceMonitor *monitor = nullptr;
    {
        std::lock_guard<std::mutex> lock(instanceMutex);
        monitor = theInstance;
        theInstance = nullptr;
    }
    delete monitor;
}

} // namespace

AMQPServiceMonitor *AMQPServiceMonitor::instance()
{
    std::lock_guard<std::mutex> lock(instanceMutex);
    if (!theInstance) {
        theInstance = new AMQPServiceMonitor();
        if (QCoreApplication::instance())
            qAddPostRoutine(deleteInstance);
    }
    return theInstance;
}

AMQPServiceMonitor::AMQPServiceMonitor()
{
    checked_connect(ServiceMonitor::instance(), SIGNAL(servicesChanged(QUuid)), this, SLOT(onServicesChanged()));
    // Comes after the connect: a change arriving in between leads to another setProviders call
    // instead of being missed.
    onServicesChanged();
}

void AMQPServiceMonitor::onServicesChanged()
{
    QStringList hosts;
    for (const Qorm::ServerData &server : ServiceMonitor::instance()->hosts(Qorm::AmqpService))
        hosts << server.address.toString();
    SystemMessageHandler::instance()->setProviders(hosts);
}
