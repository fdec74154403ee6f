#pragma once

#include "services/amqp/Message.h"

#include <QAbstractSocket>
#include <QString>
#include <QVariantHash>

#include <functional>
#include <memory>

namespace Qorm {
namespace AMQP {

// Where and as whom one broker connection logs in. The user name and password go to the
// broker's login as they are; they are never put into a URL or a log line.
struct ConnectionParameters
{
    QString host;
    quint16 port = 5672;
    QString virtualHost = QStringLiteral("/");
    QString userName;
    QString password;
    int heartbeatSeconds = 30;
    int connectTimeoutMs = 10000;
};

// What a transport reports back. Every call arrives in the thread that owns the transport,
// from its event loop, never from inside a call on the transport.
class TransportListener
{
public:
    virtual ~TransportListener();

    virtual void transportSocketState(QAbstractSocket::SocketState state) = 0;
    virtual void transportOpened() = 0;
    // The connection attempt failed or the open connection was lost.
    virtual void transportFailed(const QString &reason) = 0;
    virtual void transportChannelOpened(int channel) = 0;
    // The broker closed the channel (code and text of its reply).
    virtual void transportChannelClosed(int channel, int code, const QString &text) = 0;
    virtual void transportExchangeDeclared(int channel) = 0;
    virtual void transportQueueDeclared(int channel, const QString &name) = 0;
    virtual void transportQueueBound(int channel) = 0;
    virtual void transportConsuming(int channel, const QString &consumerTag) = 0;
    virtual void transportDelivered(int channel, const Message &message) = 0;
};

// One AMQP 0-9-1 connection, driven from its owner's thread. Every operation returns at
// once; results come back through the listener. Operations on channels are carried out in
// the order they were asked for; those asked for while no connection is open are dropped.
// A transport can be opened again after it failed or was closed.
class Transport
{
public:
    virtual ~Transport();

    void setListener(TransportListener *listener) { m_listener = listener; }
    TransportListener *listener() const { return m_listener; }

    virtual void open(const ConnectionParameters &parameters) = 0;
    virtual void close() = 0;

    virtual void openChannel(int channel) = 0;
    virtual void closeChannel(int channel) = 0;
    // Option bits as AMQP defines them (Exchange::ExchangeOption, Queue::QueueOption,
    // Queue::ConsumeOption, Exchange::PublishOption).
    virtual void declareExchange(
        int channel, const QString &name, const QString &type, int options, const QVariantHash &arguments)
        = 0;
    // An empty name lets the broker name the queue.
    virtual void declareQueue(int channel, const QString &name, int options, const QVariantHash &arguments) = 0;
    virtual void bindQueue(int channel, const QString &queue, const QString &exchange, const QString &routingKey) = 0;
    virtual void consume(int channel, const QString &queue, int options) = 0;
    // False when no connection is open; true means the message was handed on, not that the
    // broker took it.
    virtual bool publish(
        int channel, const QString &exchange, const QString &routingKey, const Message &message, int options)
        = 0;

private:
    TransportListener *m_listener = nullptr;
};

using TransportFactory = std::function<std::unique_ptr<Transport>()>;

// A connection to a real broker over TCP, run on a thread of its own.
std::unique_ptr<Transport> createNetworkTransport();

} // namespace AMQP
} // namespace Qorm
