#pragma once

#include "services/amqp/Transport.h"

#include <QMap>
#include <QString>

#include <memory>

class QTimer;
class RepeatedMessage;

namespace Qorm {
namespace AMQP {

class Channel;
class Client;

// The process-wide record of the failed attempts on one broker: the bus makes its connections
// afresh at every try, so the count has to outlive them. Reset when a connection opens.
RepeatedMessage &failedAttempts(const QString &host, quint16 port);

// The state of a client and the receiver of its transport's reports.
class ClientPrivate : public TransportListener
{
public:
    explicit ClientPrivate(Client *client);
    ~ClientPrivate() override;

    void registerChannel(Channel *channel);
    void unregisterChannel(Channel *channel);
    int freeChannelNumber();
    Transport *openTransport() const { return connected ? transport.get() : nullptr; }
    void loseChannels();
    void setSocketState(QAbstractSocket::SocketState state);
    int reconnectDelay() const;

    void transportSocketState(QAbstractSocket::SocketState state) override;
    void transportOpened() override;
    void transportFailed(const QString &reason) override;
    void transportChannelOpened(int channel) override;
    void transportChannelClosed(int channel, int code, const QString &text) override;
    void transportExchangeDeclared(int channel) override;
    void transportQueueDeclared(int channel, const QString &name) override;
    void transportQueueBound(int channel) override;
    void transportConsuming(int channel, const QString &consumerTag) override;
    void transportDelivered(int channel, const Message &message) override;

    Client *q;
    TransportFactory factory;
    std::unique_ptr<Transport> transport;
    ConnectionParameters parameters;
    bool autoReconnect = false;
    int reconnectTimeout = 0;
    // Asked to be connected: a lost connection is opened again.
    bool wanted = false;
    bool connected = false;
    QAbstractSocket::SocketState socketState = QAbstractSocket::UnconnectedState;
    QString errorString;
    // Attempts in a row that failed since the connection was last open.
    int failures = 0;
    QTimer *reconnectTimer = nullptr;
    QMap<int, Channel *> channels;
    int nextChannel = 1;
};

} // namespace AMQP
} // namespace Qorm
