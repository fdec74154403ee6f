/*
 * Sets up a client, its connection and a durable fanout exchange in init, then publishes each
 * message straight to that exchange. Nothing is queued here while the exchange is closed:
 * sendMessage just returns false.
 */
#include "services/amqp/Publish.h"
#include "LibraryLogging.h"
#include "services/amqp/Client.h"
#include "services/amqp/Exchange.h"

#include <QDebug>

namespace Qorm {
namespace AMQP {

Publish::Publish(QObject *parent)
    : Connection(parent)
{
}

Publish::~Publish() = default;

bool Publish::init()
{
    // The exchange pointer doubles as the mark of a completed init; a call that fails the checks
    // below leaves it null and can be repeated.
    if (m_exchange) {
        qCWarning(lcLibrary) << "Qorm::AMQP::Publish::init() - called twice";
        return false;
    }
    if (address().isNull()) {
        qCWarning(lcLibrary) << "Qorm::AMQP::Publish::init() - host not set";
        return false;
    }
    if (exchange().isEmpty()) {
        qCWarning(lcLibrary) << "Qorm::AMQP::Publish::init() - exchange not set";
        return false;
    }
    auto *client = new Client(transportFactory(), this);
    client->setAutoReconnect(true, 0);
    // Called for the log entry it writes; the result is not needed.
    connectionUrl();
    client->connectToHost(connectionParameters());
    m_exchange = client->createExchange(exchange(), -1);
    // May come before the channel is open; the exchange then keeps the request and sends it on
    // opening.
    m_exchange->declare(QStringLiteral("fanout"), Exchange::Durable, QVariantHash());
    return true;
}

bool Publish::exchangeIsOpen() const
{
    return m_exchange && m_exchange->isOpen();
}

bool Publish::isConnected() const
{
    return exchangeIsOpen();
}

bool Publish::checkCanSend()
{
    if (!m_exchange) {
        qCWarning(lcLibrary) << "Qorm::AMQP::Publish::sendMessage() - called before init";
        return false;
    }
    if (!m_exchange->isOpen()) {
        qCWarning(lcLibrary) << "Qorm::AMQP::Publish::sendMessage() - exchange is not open";
        return false;
    }
    return true;
}

bool Publish::sendMessage(const QString &msg)
{
    // Comes before the check, so an empty message succeeds even before init.
    if (msg.isEmpty())
        return true;
    if (!checkCanSend())
        return false;
    Message::PropertyHash properties;
    // RabbitTransport sends the number as text: 5000 goes out as "5000", in milliseconds.
    if (timeToLive() != 0)
        properties.insert(Message::Expiration, QVariant::fromValue(timeToLive()));
    return m_exchange->publish(msg, QString(), properties, Exchange::poNoOptions);
}

bool Publish::sendMessage(const QByteArray &msg, const QString &mimeType)
{
    if (msg.isEmpty())
        return true;
    if (!checkCanSend())
        return false;
    Message::PropertyHash properties;
    if (timeToLive() != 0)
        properties.insert(Message::Expiration, QVariant::fromValue(timeToLive()));
    return m_exchange->publish(msg, QString(), mimeType, properties, Exchange::poNoOptions);
}

} // namespace AMQP
} // namespace Qorm
