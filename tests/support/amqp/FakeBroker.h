#pragma once

#include "services/amqp/Transport.h"

#include <QList>
#include <QMap>
#include <QObject>
#include <QSet>
#include <QString>

class FakeTransport;

// An in-memory stand-in for the brokers of the bus: transports made by its factory connect
// to it by host name. Every report reaches the transport's listener queued, as from a real
// connection thread. Exchanges fan messages out to the queues bound to them on the same host.
class FakeBroker : public QObject
{
    Q_OBJECT

public:
    struct Published
    {
        QString host;
        int channel = 0;
        QString exchange;
        QString routingKey;
        Qorm::AMQP::Message message;
        int options = 0;
    };

    struct Declaration
    {
        QString host;
        int channel = 0;
        QString name;
        QString type;
        int options = 0;
        QVariantHash arguments;
    };

    FakeBroker();
    ~FakeBroker() override;

    Qorm::AMQP::TransportFactory factory();

    // An unreachable host refuses connections; making it unreachable drops its connections.
    void setReachable(const QString &host, bool reachable);
    // Held exchange declarations stay unanswered (the exchange is not open) until released.
    void setHoldExchanges(const QString &host, bool hold);
    // Publishing through a connection to the host is refused.
    void setRefusePublishing(const QString &host, bool refuse);
    // Only this login is accepted once set.
    void setAcceptedLogin(const QString &userName, const QString &password);
    // Every open connection to the host is lost, as when its broker stops.
    void dropConnections(const QString &host);
    // The broker closes a channel with an error.
    void closeChannel(FakeTransport *transport, int channel, int code, const QString &text);
    // Delivers a message to every consuming queue bound to the exchange on the host.
    void route(const QString &host, const QString &exchange, const Qorm::AMQP::Message &message);

    QList<FakeTransport *> transports() const { return m_transports; }
    QList<FakeTransport *> transportsTo(const QString &host) const;
    int openConnections(const QString &host = QString()) const;
    int transportsMade() const { return m_made; }

    QList<Qorm::AMQP::ConnectionParameters> logins;
    QList<Published> published;
    QList<Declaration> exchangeDeclarations;
    QList<Declaration> queueDeclarations;
    // Option bits of every consume, in order.
    QList<int> consumeOptions;

private:
    friend class FakeTransport;

    bool reachable(const QString &host) const { return !m_unreachable.contains(host); }
    bool holdsExchanges(const QString &host) const { return m_holding.contains(host); }
    bool refusesPublishing(const QString &host) const { return m_refusing.contains(host); }
    bool accepts(const Qorm::AMQP::ConnectionParameters &parameters) const;

    QList<FakeTransport *> m_transports;
    QSet<QString> m_unreachable;
    QSet<QString> m_holding;
    QSet<QString> m_refusing;
    bool m_loginChecked = false;
    QString m_userName;
    QString m_password;
    int m_made = 0;
    int m_queueNames = 0;
};

class FakeTransport : public Qorm::AMQP::Transport
{
public:
    explicit FakeTransport(FakeBroker *broker);
    ~FakeTransport() override;

    void open(const Qorm::AMQP::ConnectionParameters &parameters) override;
    void close() override;
    void openChannel(int channel) override;
    void closeChannel(int channel) override;
    void declareExchange(
        int channel, const QString &name, const QString &type, int options, const QVariantHash &arguments) override;
    void declareQueue(int channel, const QString &name, int options, const QVariantHash &arguments) override;
    void bindQueue(int channel, const QString &queue, const QString &exchange, const QString &routingKey) override;
    void consume(int channel, const QString &queue, int options) override;
    bool publish(int channel, const QString &exchange, const QString &routingKey, const Qorm::AMQP::Message &message,
        int options) override;

    QString host() const { return m_parameters.host; }
    bool isOpen() const { return m_open; }
    int openAttempts() const { return m_attempts; }

private:
    friend class FakeBroker;

    struct QueueState
    {
        QString name;
        QSet<QString> exchanges;
        bool consuming = false;
    };

    // Calls the listener later from the event loop, unless the connection changed meanwhile.
    void post(std::function<void(Qorm::AMQP::TransportListener *)> report);
    void lose(const QString &reason);
    void releaseExchanges();
    void deliver(const QString &exchange, const Qorm::AMQP::Message &message);

    FakeBroker *m_broker;
    QObject m_context;
    Qorm::AMQP::ConnectionParameters m_parameters;
    quint64 m_generation = 0;
    bool m_open = false;
    int m_attempts = 0;
    QSet<int> m_channels;
    QMap<int, QueueState> m_queues;
    // Held exchange declarations: channel numbers waiting for an answer.
    QList<int> m_heldExchanges;
};
