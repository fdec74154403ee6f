/*
 * Declares and publishes by handing both to the transport under this channel's number. A
 * declaration is stored first and sent from channelOpened; the broker's answer arrives in
 * declaredByBroker, which opens the exchange for publish.
 */
#include "services/amqp/Exchange.h"
#include "services/amqp/Transport.h"

namespace Qorm {
namespace AMQP {

Exchange::Exchange(const QString &name, int number, Client *client)
    : Channel(number, client)
    , m_name(name)
{
}

void Exchange::declare(const QString &type, ExchangeOptions options, const QVariantHash &arguments)
{
    m_type = type;
    m_options = options;
    m_arguments = arguments;
    // Stays set, so channelOpened sends the stored declaration again each time it runs.
    m_declareRequested = true;
    if (isChannelOpen())
        channelOpened();
}

bool Exchange::publish(const QByteArray &message, const QString &routingKey, const QString &mimeType,
    const Message::PropertyHash &properties, PublishOptions options)
{
    Transport *open = transport();
    if (!isOpen() || !open)
        return false;
    Message outgoing(message, properties);
    // An empty type leaves a content type given in the properties as it is.
    if (!mimeType.isEmpty())
        outgoing.setProperty(Message::ContentType, mimeType);
    return open->publish(channelNumber(), m_name, routingKey, outgoing, int(options));
}

bool Exchange::publish(
    const QString &message, const QString &routingKey, const Message::PropertyHash &properties, PublishOptions options)
{
    return publish(message.toUtf8(), routingKey, QString(), properties, options);
}

void Exchange::channelOpened()
{
    Transport *open = transport();
    if (m_declareRequested && open)
        open->declareExchange(channelNumber(), m_name, m_type, int(m_options), m_arguments);
}

void Exchange::declaredByBroker(const QString &)
{
    // Before the signal, so that a slot on declared() finds the exchange open.
    setOpen(true);
    emit declared();
}

} // namespace AMQP
} // namespace Qorm
