/*
 * Receives what is published to one exchange and passes on each message's payload as a signal.
 * init() checks the settings, starts the connection and asks for an exclusive queue; the rest is
 * driven by that queue's signals. Its declaration leads to binding and consuming, and arrivals are
 * then drained to the listener.
 */
#include "services/amqp/Subscribe.h"
#include "LibraryLogging.h"
#include "services/amqp/Client.h"
#include "services/amqp/Queue.h"

#include "util/core/CheckedConnect.h"

#include <QDebug>

namespace Qorm {
namespace AMQP {

Subscribe::Subscribe(QObject *parent)
    : Connection(parent)
{
}

Subscribe::~Subscribe() = default;

bool Subscribe::init()
{
    // The queue pointer doubles as the mark of a completed init(): a call refused below for a
    // missing host or exchange leaves it null, so init() can be tried again.
    if (m_queue) {
        qCWarning(lcLibrary) << "Qorm::AMQP::Subscribe::init() - called twice";
        return false;
    }
    if (address().isNull()) {
        qCWarning(lcLibrary) << "Qorm::AMQP::Subscribe::init() - host not set";
        return false;
    }
    if (exchange().isEmpty()) {
        qCWarning(lcLibrary) << "Qorm::AMQP::Subscribe::init() - exchange not set";
        return false;
    }
    m_client = new Client(transportFactory(), this);
    m_client->setAutoReconnect(true, 0);
    connectionUrl();
    m_client->connectToHost(connectionParameters());

    m_queue = m_client->createQueue(QString(), -1);
    QVariantHash arguments;
    // Zero means no limit here, so the argument is left out; RabbitMQ would take a sent 0 as
    // expiring messages that cannot be delivered at once.
    if (timeToLive() != 0)
        arguments.insert(QStringLiteral("x-message-ttl"), QVariant::fromValue(timeToLive()));
    m_queue->declare(Queue::Exclusive, arguments);

    checked_connect(m_queue, SIGNAL(declared()), this, SLOT(onQueueDeclared()));
    checked_connect(m_queue, SIGNAL(messageReceived()), this, SLOT(onNewMessage()));
    return true;
}

bool Subscribe::isConnected() const
{
    return m_queue && m_queue->isOpen() && m_client && m_client->isConnected();
}

bool Subscribe::isSocketConnected() const
{
    return m_client && m_client->socketState() == QAbstractSocket::ConnectedState;
}

bool Subscribe::isErrored() const
{
    return m_queue && m_queue->error() != 0;
}

void Subscribe::onQueueDeclared()
{
    m_queue->bind(exchange(), QString());
    // With no-ack the broker forgets a message once sent, so onNewMessage() acknowledges nothing.
    if (!m_queue->consume(Queue::coNoAck))
        qCWarning(lcLibrary) << "AMQP::Subscribe::onQueueDeclared consume failed!";
    if (!isConnected())
        qCWarning(lcLibrary) << "AMQP::Subscribe::onQueueDeclared not connected!";
}

void Subscribe::onNewMessage()
{
    // Empties the queue, so several messages waiting behind one signal all go out, in dequeue
    // order.
    while (m_queue && !m_queue->isEmpty())
        emit messageReceived(m_queue->dequeue().payload());
}

} // namespace AMQP
} // namespace Qorm
