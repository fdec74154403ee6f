#pragma once

#include "services/amqp/Transport.h"

#include <QAbstractSocket>
#include <QObject>
#include <QString>

namespace Qorm {
namespace AMQP {

class ClientPrivate;
class Exchange;
class Queue;

// One broker connection with its channels, used from the thread that owns it. Opening is
// asynchronous; with auto-reconnect on, a lost or failed connection is opened again and its
// channels, exchanges and queues are opened and declared again.
class Client : public QObject
{
    Q_OBJECT

public:
    explicit Client(QObject *parent = nullptr);
    // The factory makes the connection's transport; an empty one means the network.
    explicit Client(const TransportFactory &factory, QObject *parent = nullptr);
    ~Client() override;

    // With a time-out of 0 the first attempt after a loss is made at once and later ones
    // back off from 250 ms to at most 5000 ms, so that a broker that is down is not hammered;
    // otherwise every attempt waits the time-out in milliseconds.
    void setAutoReconnect(bool value, int timeout = 0);
    bool autoReconnect() const;
    int autoReconnectTimeout() const;

    void connectToHost(const ConnectionParameters &parameters);
    void disconnectFromHost();

    // The broker accepted the login and the connection is open.
    bool isConnected() const;
    QAbstractSocket::SocketState socketState() const;
    // Why the last attempt failed or the connection was lost.
    QString errorString() const;

    // A channel number of -1 takes the next free one. The objects are children of the client.
    Exchange *createExchange(const QString &name, int channelNumber = -1);
    Queue *createQueue(const QString &name = QString(), int channelNumber = -1);

signals:
    void connected();
    void disconnected();
    void socketStateChanged(QAbstractSocket::SocketState state);
    void connectionFailed(const QString &reason);

private slots:
    void onReconnectTimeout();

private:
    friend class Channel;
    friend class ClientPrivate;
    ClientPrivate *d;
};

} // namespace AMQP
} // namespace Qorm
