/*
 * Keeps connections, channels and queues in memory and answers a client without any socket. A
 * transport registers with its broker when constructed, changes its state directly and hands the
 * answer to post(), which delivers it from the event loop. A published message goes from publish()
 * through route() to deliver() on the transports of the same host. A channel must be opened and
 * its queue declared before that queue is bound or consumed by name; calls out of order get no
 * answer. The state has no locks, so broker and transports belong on one thread.
 */
#include "FakeBroker.h"

#include <QMetaObject>

using Qorm::AMQP::ConnectionParameters;
using Qorm::AMQP::Message;
using Qorm::AMQP::TransportListener;

FakeBroker::FakeBroker() = default;

FakeBroker::~FakeBroker()
{
    // Transports may outlive the broker; the null pointer keeps their destructors from touching
    // its list.
    for (FakeTransport *transport : qAsConst(m_transports))
        transport->m_broker = nullptr;
}

Qorm::AMQP::TransportFactory FakeBroker::factory()
{
    // The factory holds a bare pointer to the broker, so it must not be called once the broker is
    // gone.
    return [this]() -> std::unique_ptr<Qorm::AMQP::Transport> { return std::make_unique<FakeTransport>(this); };
}

void FakeBroker::setReachable(const QString &host, bool reachable)
{
    if (reachable) {
        m_unreachable.remove(host);
        return;
    }
    m_unreachable.insert(host);
    // A listener that reopens on the reported loss is refused, as the host is already in the set.
    dropConnections(host);
}

void FakeBroker::setHoldExchanges(const QString &host, bool hold)
{
    if (hold) {
        m_holding.insert(host);
        return;
    }
    m_holding.remove(host);
    for (FakeTransport *transport : transportsTo(host))
        transport->releaseExchanges();
}

void FakeBroker::setRefusePublishing(const QString &host, bool refuse)
{
    if (refuse)
        m_refusing.insert(host);
    else
        m_refusing.remove(host);
}

void FakeBroker::setAcceptedLogin(const QString &userName, const QString &password)
{
    m_loginChecked = true;
    m_userName = userName;
    m_password = password;
}

bool FakeBroker::accepts(const ConnectionParameters &parameters) const
{
    return !m_loginChecked || (parameters.userName == m_userName && parameters.password == m_password);
}

void FakeBroker::dropConnections(const QString &host)
{
    for (FakeTransport *transport : transportsTo(host)) {
        if (transport->m_open)
            transport->lose(QStringLiteral("connection lost"));
    }
}

void FakeBroker::closeChannel(FakeTransport *transport, int channel, int code, const QString &text)
{
    // The state goes before the report is queued, so a declaration made on this channel meanwhile
    // is ignored.
    transport->m_channels.remove(channel);
    transport->m_queues.remove(channel);
    transport->post([channel, code, text](TransportListener *l) { l->transportChannelClosed(channel, code, text); });
}

void FakeBroker::route(const QString &host, const QString &exchange, const Message &message)
{
    for (FakeTransport *transport : transportsTo(host))
        transport->deliver(exchange, message);
}

QList<FakeTransport *> FakeBroker::transportsTo(const QString &host) const
{
    QList<FakeTransport *> result;
    for (FakeTransport *transport : m_transports) {
        if (transport->host() == host)
            result.append(transport);
    }
    return result;
}

int FakeBroker::openConnections(const QString &host) const
{
    int count = 0;
    for (FakeTransport *transport : m_transports) {
        // A null host counts every open connection; an empty one that is not null counts none,
        // because open() refuses empty hosts.
        if (transport->m_open && (host.isNull() || transport->host() == host))
            ++count;
    }
    return count;
}

FakeTransport::FakeTransport(FakeBroker *broker)
    : m_broker(broker)
{
    broker->m_transports.append(this);
    ++broker->m_made;
}

FakeTransport::~FakeTransport()
{
    if (m_broker)
        m_broker->m_transports.removeAll(this);
}

// The generation is taken now and compared when the event runs: if open() made it 1 and close()
// then made it 2, a report queued in between is dropped. Destroying m_context with the transport
// discards its pending events, so the captured pointer is not used afterwards.
void FakeTransport::post(std::function<void(TransportListener *)> report)
{
    const quint64 generation = m_generation;
    QMetaObject::invokeMethod(
        &m_context,
        [this, generation, report] {
            if (generation == m_generation && listener())
                report(listener());
        },
        Qt::QueuedConnection);
}

void FakeTransport::lose(const QString &reason)
{
    // The generation stays, so reports queued earlier still arrive ahead of the loss: a refused
    // open gives connecting, unconnected, then failed.
    m_open = false;
    m_channels.clear();
    m_queues.clear();
    m_heldExchanges.clear();
    post([reason](TransportListener *l) {
        l->transportSocketState(QAbstractSocket::UnconnectedState);
        l->transportFailed(reason);
    });
}

void FakeTransport::releaseExchanges()
{
    const QList<int> held = m_heldExchanges;
    m_heldExchanges.clear();
    for (int channel : held) {
        // closeChannel() leaves its entry in the held list, so a channel closed meanwhile is
        // skipped here.
        if (m_channels.contains(channel))
            post([channel](TransportListener *l) { l->transportExchangeDeclared(channel); });
    }
}

void FakeTransport::deliver(const QString &exchange, const Message &message)
{
    if (!m_open)
        return;
    // One message is queued for each consuming channel bound to the exchange, the publisher's own
    // included. Routing keys play no part.
    for (auto it = m_queues.cbegin(); it != m_queues.cend(); ++it) {
        if (!it->consuming || !it->exchanges.contains(exchange))
            continue;
        const int channel = it.key();
        Message delivered = message;
        delivered.setExchangeName(exchange);
        post([channel, delivered](TransportListener *l) { l->transportDelivered(channel, delivered); });
    }
}

void FakeTransport::open(const ConnectionParameters &parameters)
{
    ++m_generation;
    ++m_attempts;
    m_open = false;
    m_channels.clear();
    m_queues.clear();
    m_heldExchanges.clear();
    m_parameters = parameters;
    if (!m_broker)
        return;
    m_broker->logins.append(parameters);
    post([](TransportListener *l) { l->transportSocketState(QAbstractSocket::ConnectingState); });
    // The host is checked before the login, so a wrong login to an unreachable host reads as
    // connection refused.
    if (parameters.host.isEmpty() || !m_broker->reachable(parameters.host)) {
        lose(QStringLiteral("connection refused"));
        return;
    }
    if (!m_broker->accepts(parameters)) {
        lose(QStringLiteral("login refused"));
        return;
    }
    m_open = true;
    post([](TransportListener *l) {
        l->transportSocketState(QAbstractSocket::ConnectedState);
        l->transportOpened();
    });
}

void FakeTransport::close()
{
    // Cancels the reports still queued; the close itself is not reported.
    ++m_generation;
    m_open = false;
    m_channels.clear();
    m_queues.clear();
    m_heldExchanges.clear();
}

void FakeTransport::openChannel(int channel)
{
    if (!m_open)
        return;
    m_channels.insert(channel);
    post([channel](TransportListener *l) { l->transportChannelOpened(channel); });
}

void FakeTransport::closeChannel(int channel)
{
    m_channels.remove(channel);
    m_queues.remove(channel);
}

void FakeTransport::declareExchange(
    int channel, const QString &name, const QString &type, int options, const QVariantHash &arguments)
{
    if (!m_open || !m_channels.contains(channel))
        return;
    // Recorded before the hold is looked at, so a declaration still unanswered is already in the
    // list.
    m_broker->exchangeDeclarations.append({host(), channel, name, type, options, arguments});
    if (m_broker->holdsExchanges(host())) {
        m_heldExchanges.append(channel);
        return;
    }
    post([channel](TransportListener *l) { l->transportExchangeDeclared(channel); });
}

void FakeTransport::declareQueue(int channel, const QString &name, int options, const QVariantHash &arguments)
{
    if (!m_open || !m_channels.contains(channel))
        return;
    m_broker->queueDeclarations.append({host(), channel, name, QString(), options, arguments});
    // The count is shared by all transports of the broker: the first unnamed queue is amq.gen-1,
    // the next amq.gen-2. The record above keeps the empty name.
    const QString given = name.isEmpty() ? QStringLiteral("amq.gen-%1").arg(++m_broker->m_queueNames) : name;
    m_queues[channel].name = given;
    post([channel, given](TransportListener *l) { l->transportQueueDeclared(channel, given); });
}

void FakeTransport::bindQueue(int channel, const QString &queue, const QString &exchange, const QString &)
{
    if (!m_open || !m_queues.contains(channel) || m_queues[channel].name != queue)
        return;
    m_queues[channel].exchanges.insert(exchange);
    post([channel](TransportListener *l) { l->transportQueueBound(channel); });
}

void FakeTransport::consume(int channel, const QString &queue, int options)
{
    if (!m_open || !m_queues.contains(channel) || m_queues[channel].name != queue)
        return;
    m_broker->consumeOptions.append(options);
    m_queues[channel].consuming = true;
    const QString tag = QStringLiteral("ctag-%1").arg(channel);
    post([channel, tag](TransportListener *l) { l->transportConsuming(channel, tag); });
}

bool FakeTransport::publish(
    int channel, const QString &exchange, const QString &routingKey, const Message &message, int options)
{
    if (!m_open || !m_broker || m_broker->refusesPublishing(host()))
        return false;
    m_broker->published.append({host(), channel, exchange, routingKey, message, options});
    // Deliveries are only queued here, so publish() returns before a listener sees the message.
    m_broker->route(host(), exchange, message);
    return true;
}
