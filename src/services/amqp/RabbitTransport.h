#pragma once

#include "services/amqp/Transport.h"

#include <memory>

struct amqp_basic_properties_t_;

namespace Qorm {
namespace AMQP {

// The basic properties of a delivered message, as the library decoded them from the
// broker's frame: the texts, delivery mode, priority and timestamp that are set.
Message::PropertyHash receivedProperties(const amqp_basic_properties_t_ &properties);

// A broker connection over librabbitmq. The library's connection object is not safe to
// share between threads, so each transport runs it on a worker thread of its own: the
// owner's calls become commands for that thread, and what the thread learns comes back to
// the owner's thread as queued calls of the listener. While the thread is idle, the owner's
// thread uses the connection itself, under its lock and without waiting: a message
// published with nothing asked for before it still waiting is written at once when the
// socket takes it, and the owner's event loop reads what the broker sends as it comes. A
// hop through the worker would add a thread's wake-up to every message's way.
class RabbitTransport : public Transport
{
public:
    RabbitTransport();
    ~RabbitTransport() override;

    void open(const ConnectionParameters &parameters) override;
    void close() override;
    void openChannel(int channel) override;
    void closeChannel(int channel) override;
    void declareExchange(
        int channel, const QString &name, const QString &type, int options, const QVariantHash &arguments) override;
    void declareQueue(int channel, const QString &name, int options, const QVariantHash &arguments) override;
    void bindQueue(int channel, const QString &queue, const QString &exchange, const QString &routingKey) override;
    void consume(int channel, const QString &queue, int options) override;
    bool publish(
        int channel, const QString &exchange, const QString &routingKey, const Message &message, int options) override;

    class Impl;

private:
    std::unique_ptr<Impl> d;
};

} // namespace AMQP
} // namespace Qorm
