#include "services/amqp/Channel.h"
#include "LibraryLogging.h"
#include "services/amqp/Client.h"
#include "services/amqp/ClientPrivate.h"

#include <QDebug>

namespace Qorm {
namespace AMQP {

Channel::Channel(int number, Client *client)
    : QObject(client)
    , m_client(client)
    , m_number(number)
{
    client->d->registerChannel(this);
}

Channel::~Channel()
{
    if (m_client->d)
        m_client->d->unregisterChannel(this);
}

Transport *Channel::transport() const
{
    return m_client->d ? m_client->d->openTransport() : nullptr;
}

void Channel::setOpen(bool open)
{
    if (m_open == open)
        return;
    m_open = open;
    if (open)
        emit opened();
    else
        emit closed();
}

void Channel::channelLost() { }

void Channel::declaredByBroker(const QString &) { }

void Channel::boundByBroker() { }

void Channel::consumingByBroker(const QString &) { }

void Channel::delivered(const Message &) { }

void Channel::handleChannelOpened()
{
    m_channelOpen = true;
    m_error = 0;
    m_errorString.clear();
    channelOpened();
}

void Channel::handleChannelClosed(int code, const QString &text)
{
    m_channelOpen = false;
    m_error = code;
    m_errorString = text;
    qCWarning(lcLibrary) << "Qorm::AMQP - channel" << m_number << "closed by the broker:" << code << text;
    setOpen(false);
    channelLost();
    emit errorOccurred(code);
}

void Channel::handleConnectionLost()
{
    m_channelOpen = false;
    setOpen(false);
    channelLost();
}

} // namespace AMQP
} // namespace Qorm
