#include "services/amqp/Client.h"
#include "LibraryLogging.h"
#include "services/amqp/Channel.h"
#include "services/amqp/ClientPrivate.h"
#include "services/amqp/Exchange.h"
#include "services/amqp/Queue.h"

#include "util/core/RepeatedMessage.h"

#include <QDebug>
#include <QTimer>

#include <algorithm>

namespace Qorm {
namespace AMQP {

namespace {

const int firstBackOffMs = 250;
const int maxBackOffMs = 5000;

QString brokerText(const QString &host, quint16 port)
{
    return QStringLiteral("%1:%2").arg(host).arg(port);
}

} // namespace

RepeatedMessage &failedAttempts(const QString &host, quint16 port)
{
    return RepeatedMessage::shared(QStringLiteral("Qorm::AMQP::Client failed attempts ") + brokerText(host, port));
}

ClientPrivate::ClientPrivate(Client *client)
    : q(client)
{
}

ClientPrivate::~ClientPrivate() = default;

void ClientPrivate::registerChannel(Channel *channel)
{
    channels.insert(channel->channelNumber(), channel);
    if (Transport *open = openTransport())
        open->openChannel(channel->channelNumber());
}

void ClientPrivate::unregisterChannel(Channel *channel)
{
    const auto it = channels.find(channel->channelNumber());
    if (it == channels.end() || it.value() != channel)
        return;
    channels.erase(it);
    if (Transport *open = openTransport())
        open->closeChannel(channel->channelNumber());
}

int ClientPrivate::freeChannelNumber()
{
    while (channels.contains(nextChannel))
        ++nextChannel;
    return nextChannel++;
}

void ClientPrivate::loseChannels()
{
    const QList<Channel *> current = channels.values();
    for (Channel *channel : current)
        channel->handleConnectionLost();
}

void ClientPrivate::setSocketState(QAbstractSocket::SocketState state)
{
    if (socketState == state)
        return;
    socketState = state;
    emit q->socketStateChanged(state);
}

int ClientPrivate::reconnectDelay() const
{
    if (reconnectTimeout > 0)
        return reconnectTimeout;
    if (failures <= 1)
        return 0;
    const int doublings = std::min(failures - 2, 8);
    return std::min(firstBackOffMs << doublings, maxBackOffMs);
}

void ClientPrivate::transportSocketState(QAbstractSocket::SocketState state)
{
    setSocketState(state);
}

void ClientPrivate::transportOpened()
{
    connected = true;
    failures = 0;
    errorString.clear();
    // Failures were logged: so is their end, with those held back since the last line.
    RepeatedMessage &record = failedAttempts(parameters.host, parameters.port);
    if (record.ongoing()) {
        const QString where = brokerText(parameters.host, parameters.port);
        if (const int held = record.reset())
            qCDebug(lcLibrary) << "Qorm::AMQP::Client - connected to" << where << "after" << held
                               << "more failed attempts";
        else
            qCDebug(lcLibrary) << "Qorm::AMQP::Client - connected to" << where;
    }
    setSocketState(QAbstractSocket::ConnectedState);
    emit q->connected();
    for (Channel *channel : channels) {
        if (Transport *open = openTransport())
            open->openChannel(channel->channelNumber());
    }
}

void ClientPrivate::transportFailed(const QString &reason)
{
    const bool wasConnected = connected;
    connected = false;
    errorString = reason;
    ++failures;
    setSocketState(QAbstractSocket::UnconnectedState);
    loseChannels();
    const QString where = brokerText(parameters.host, parameters.port);
    if (wasConnected) {
        qCWarning(lcLibrary) << "Qorm::AMQP::Client - connection to" << where << "lost:" << reason;
        emit q->disconnected();
    } else if (const int count = failedAttempts(parameters.host, parameters.port).occurred()) {
        // A broker that stays away is tried every few seconds: the tries are counted, not listed.
        qCDebug(lcLibrary) << "Qorm::AMQP::Client - cannot connect to" << where << ":" << reason << RepeatCount {count};
    }
    emit q->connectionFailed(reason);
    if (wanted && autoReconnect) {
        reconnectTimer->start(reconnectDelay());
    }
}

void ClientPrivate::transportChannelOpened(int channel)
{
    if (Channel *c = channels.value(channel))
        c->handleChannelOpened();
}

void ClientPrivate::transportChannelClosed(int channel, int code, const QString &text)
{
    if (Channel *c = channels.value(channel))
        c->handleChannelClosed(code, text);
}

void ClientPrivate::transportExchangeDeclared(int channel)
{
    if (Channel *c = channels.value(channel))
        c->declaredByBroker(QString());
}

void ClientPrivate::transportQueueDeclared(int channel, const QString &name)
{
    if (Channel *c = channels.value(channel))
        c->declaredByBroker(name);
}

void ClientPrivate::transportQueueBound(int channel)
{
    if (Channel *c = channels.value(channel))
        c->boundByBroker();
}

void ClientPrivate::transportConsuming(int channel, const QString &consumerTag)
{
    if (Channel *c = channels.value(channel))
        c->consumingByBroker(consumerTag);
}

void ClientPrivate::transportDelivered(int channel, const Message &message)
{
    if (Channel *c = channels.value(channel))
        c->delivered(message);
}

Client::Client(QObject *parent)
    : Client(TransportFactory(), parent)
{
}

Client::Client(const TransportFactory &factory, QObject *parent)
    : QObject(parent)
    , d(new ClientPrivate(this))
{
    d->factory = factory;
    d->reconnectTimer = new QTimer(this);
    d->reconnectTimer->setObjectName(QStringLiteral("reconnect"));
    d->reconnectTimer->setSingleShot(true);
    connect(d->reconnectTimer, &QTimer::timeout, this, &Client::onReconnectTimeout);
}

Client::~Client()
{
    d->wanted = false;
    d->reconnectTimer->stop();
    // The transport goes first, so that the channels close with the connection.
    d->connected = false;
    d->transport.reset();
    const QList<Channel *> current = d->channels.values();
    qDeleteAll(current);
    delete d;
    d = nullptr;
}

void Client::setAutoReconnect(bool value, int timeout)
{
    d->autoReconnect = value;
    d->reconnectTimeout = std::max(timeout, 0);
}

bool Client::autoReconnect() const
{
    return d->autoReconnect;
}

int Client::autoReconnectTimeout() const
{
    return d->reconnectTimeout;
}

void Client::connectToHost(const ConnectionParameters &parameters)
{
    d->parameters = parameters;
    d->wanted = true;
    d->failures = 0;
    d->reconnectTimer->stop();
    if (!d->transport) {
        d->transport = d->factory ? d->factory() : createNetworkTransport();
        d->transport->setListener(d);
    }
    if (d->connected) {
        d->connected = false;
        d->loseChannels();
        emit disconnected();
    }
    d->setSocketState(QAbstractSocket::ConnectingState);
    d->transport->open(parameters);
}

void Client::disconnectFromHost()
{
    d->wanted = false;
    d->reconnectTimer->stop();
    if (d->transport)
        d->transport->close();
    const bool wasConnected = d->connected;
    d->connected = false;
    d->setSocketState(QAbstractSocket::UnconnectedState);
    if (wasConnected) {
        d->loseChannels();
        emit disconnected();
    }
}

bool Client::isConnected() const
{
    return d->connected;
}

QAbstractSocket::SocketState Client::socketState() const
{
    return d->socketState;
}

QString Client::errorString() const
{
    return d->errorString;
}

Exchange *Client::createExchange(const QString &name, int channelNumber)
{
    if (channelNumber < 0 || d->channels.contains(channelNumber))
        channelNumber = d->freeChannelNumber();
    return new Exchange(name, channelNumber, this);
}

Queue *Client::createQueue(const QString &name, int channelNumber)
{
    if (channelNumber < 0 || d->channels.contains(channelNumber))
        channelNumber = d->freeChannelNumber();
    return new Queue(name, channelNumber, this);
}

void Client::onReconnectTimeout()
{
    if (!d->wanted || d->connected || !d->transport)
        return;
    d->setSocketState(QAbstractSocket::ConnectingState);
    d->transport->open(d->parameters);
}

} // namespace AMQP
} // namespace Qorm
