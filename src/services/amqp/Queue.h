#pragma once

#include "services/amqp/Channel.h"
#include "services/amqp/Message.h"

#include <QFlags>
#include <QQueue>
#include <QVariantHash>

namespace Qorm {
namespace AMQP {

// A queue on a channel of its own. It is open once the broker confirmed its declaration.
// Received messages wait in the object until taken with dequeue.
class Queue : public Channel
{
    Q_OBJECT

public:
    enum QueueOption { NoOptions = 0x00, Passive = 0x01, Durable = 0x02, Exclusive = 0x04, AutoDelete = 0x08 };
    Q_DECLARE_FLAGS(QueueOptions, QueueOption)
    enum ConsumeOption { coNoOptions = 0x00, coNoLocal = 0x01, coNoAck = 0x02, coExclusive = 0x04 };
    Q_DECLARE_FLAGS(ConsumeOptions, ConsumeOption)

    // The broker's name for a queue declared without one, once declared.
    QString name() const { return m_name; }
    QueueOptions options() const { return m_options; }
    QVariantHash arguments() const { return m_arguments; }

    // Declared now when the channel is open, else as soon as it opens, and again after every
    // reconnection (a queue the broker named gets a new name then).
    void declare(QueueOptions options = NoOptions, const QVariantHash &arguments = QVariantHash());
    void bind(const QString &exchangeName, const QString &routingKey);
    // False when the queue is not open or already consumes on this connection.
    bool consume(ConsumeOptions options = coNoOptions);
    bool isConsuming() const { return m_consuming; }
    QString consumerTag() const { return m_consumerTag; }

    bool isEmpty() const { return m_messages.isEmpty(); }
    int count() const { return m_messages.size(); }
    // The oldest waiting message; an empty one when none waits.
    Message dequeue();

signals:
    void declared();
    void bound();
    void consuming(const QString &consumerTag);
    void messageReceived();

protected:
    void channelOpened() override;
    void channelLost() override;
    void declaredByBroker(const QString &name) override;
    void boundByBroker() override;
    void consumingByBroker(const QString &consumerTag) override;
    void delivered(const Message &message) override;

private:
    friend class Client;
    Queue(const QString &name, int number, Client *client);

    QString m_requestedName;
    QString m_name;
    QueueOptions m_options;
    QVariantHash m_arguments;
    bool m_declareRequested = false;
    bool m_consumeRequested = false;
    bool m_consuming = false;
    QString m_consumerTag;
    QQueue<Message> m_messages;
};

} // namespace AMQP
} // namespace Qorm

Q_DECLARE_OPERATORS_FOR_FLAGS(Qorm::AMQP::Queue::QueueOptions)
Q_DECLARE_OPERATORS_FOR_FLAGS(Qorm::AMQP::Queue::ConsumeOptions)
