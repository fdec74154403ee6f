#pragma once

#include "services/amqp/Connection.h"

#include <QByteArray>

namespace Qorm {
namespace AMQP {

class Client;
class Queue;

// Listens on a fanout exchange of one broker through an exclusive queue that the broker
// names, consuming without acknowledgement, and emits the body of every message.
class Subscribe : public Connection
{
    Q_OBJECT

public:
    explicit Subscribe(QObject *parent = nullptr);
    ~Subscribe() override;

    // Starts the connection and the declaration of the queue; false when called twice or
    // without address or exchange.
    bool init();
    // The queue is declared and the connection open.
    bool isConnected() const override;
    bool isSocketConnected() const;
    // The broker closed the queue's channel with an error.
    bool isErrored() const;

signals:
    void messageReceived(const QByteArray &message);

private slots:
    void onQueueDeclared();
    void onNewMessage();

private:
    Client *m_client = nullptr;
    Queue *m_queue = nullptr;
};

} // namespace AMQP
} // namespace Qorm
