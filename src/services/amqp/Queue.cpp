/*
 * Declares a queue, then binds and consumes it once the broker has confirmed it; deliveries wait
 * in a list that dequeue empties from the front. Only the declaration is stored and repeated on a
 * new channel, so consume has to be called again after channelLost.
 */
#include "services/amqp/Queue.h"
#include "LibraryLogging.h"
#include "services/amqp/Transport.h"

#include <QDebug>

namespace Qorm {
namespace AMQP {

Queue::Queue(const QString &name, int number, Client *client)
    : Channel(number, client)
    , m_requestedName(name)
    , m_name(name)
{
}

void Queue::declare(QueueOptions options, const QVariantHash &arguments)
{
    m_options = options;
    m_arguments = arguments;
    m_declareRequested = true;
    if (isChannelOpen())
        channelOpened();
}

void Queue::bind(const QString &exchangeName, const QString &routingKey)
{
    Transport *open = transport();
    if (!isOpen() || !open) {
        qCWarning(lcLibrary) << "Qorm::AMQP::Queue::bind - queue is not declared";
        return;
    }
    open->bindQueue(channelNumber(), m_name, exchangeName, routingKey);
}

bool Queue::consume(ConsumeOptions options)
{
    Transport *open = transport();
    // The request flag, not m_consuming, refuses a second call while the broker's answer is
    // outstanding.
    if (!isOpen() || !open || m_consumeRequested)
        return false;
    m_consumeRequested = true;
    open->consume(channelNumber(), m_name, int(options));
    return true;
}

Message Queue::dequeue()
{
    // A waiting message may have an empty body too; isEmpty tells the cases apart.
    if (m_messages.isEmpty())
        return Message();
    return m_messages.dequeue();
}

void Queue::channelOpened()
{
    Transport *open = transport();
    if (m_declareRequested && open)
        open->declareQueue(channelNumber(), m_requestedName, int(m_options), m_arguments);
}

void Queue::channelLost()
{
    m_consumeRequested = false;
    m_consuming = false;
    m_consumerTag.clear();
    // Drops a name the broker chose, as the next declaration brings a new one. Messages already
    // received stay.
    m_name = m_requestedName;
}

void Queue::declaredByBroker(const QString &name)
{
    // Name and open state are set first, so that a slot on declared() can call bind.
    m_name = name;
    setOpen(true);
    emit declared();
}

void Queue::boundByBroker()
{
    emit bound();
}

void Queue::consumingByBroker(const QString &consumerTag)
{
    m_consuming = true;
    m_consumerTag = consumerTag;
    emit consuming(consumerTag);
}

void Queue::delivered(const Message &message)
{
    m_messages.enqueue(message);
    emit messageReceived();
}

} // namespace AMQP
} // namespace Qorm
