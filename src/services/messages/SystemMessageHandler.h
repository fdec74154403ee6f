#pragma once

#include "services/amqp/Transport.h"
#include "services/messages/SystemMessage.h"

#include <QByteArray>
#include <QDateTime>
#include <QObject>
#include <QString>
#include <QStringList>

#include <functional>

class Credentials;
class SystemMessageHandlerInterface;
class SystemMessageHandlerPrivate;

// What a handler takes from its surroundings. Tests put an in-memory broker, a clock of
// their own and timers they drive themselves in place of the real ones.
struct SystemMessageHandlerEnvironment
{
    // Makes the broker connections; empty means brokers over the network.
    Qorm::AMQP::TransportFactory transportFactory;
    // The current UTC time; empty means the system clock.
    std::function<QDateTime()> clock;
    // False leaves the send and check timers stopped.
    bool startTimers = true;
};

// An endpoint of the system-message bus: publishes to the fanout exchange named after it on
// every broker host, subscribes on the first host, and hands incoming messages that are not
// its own to the installed receivers. Outgoing messages are queued and sent every 200 ms;
// the subscriber is checked every 5000 ms and replaced when it has failed.
//
// The handler lives in the thread that made it; postMessage, installMessageHandler and
// uninstallMessageHandler may be called from any thread, origin and exchangeName read from
// any thread.
class SystemMessageHandler : public QObject
{
    Q_OBJECT

public:
    explicit SystemMessageHandler(const QString &name, QObject *parent = nullptr);
    SystemMessageHandler(
        const QString &name, const SystemMessageHandlerEnvironment &environment, QObject *parent = nullptr);
    ~SystemMessageHandler() override;

    // The process-wide handler of "qorm_system_messages", or of the given name, made on first
    // use and kept for the life of the process.
    static SystemMessageHandler *instance();
    static SystemMessageHandler *instance(const QString &name);
    static void shutdownInstances();
    static void setInstanceCredentials(const Credentials &credentials);
    // The environment of the process-wide handlers made afterwards (tests route them through
    // an in-memory broker).
    static void setInstanceEnvironment(const SystemMessageHandlerEnvironment &environment);

    // A message from its wire form, as the bus delivers it; an invalid one unless the text is a
    // non-empty JSON object.
    static SystemMessage messageFromJSON(const QByteArray &json);

    // Publishes at once when called in the handler's thread; from another it posts the message.
    void sendMessage(const SystemMessage &message);
    // Queues for the next send cycle; any thread.
    void postMessage(const SystemMessage &message);

    void installMessageHandler(SystemMessageHandlerInterface *receiver);
    void uninstallMessageHandler(SystemMessageHandlerInterface *receiver);

    void setProvider(const QString &host);
    void setProviders(const QStringList &hosts);
    // 0 means 5672.
    void setPort(quint16 port);
    void setCredentials(const Credentials &credentials);
    void setConfiguring(bool configuring);
    void enableAMQPMessaging(bool enable);
    void setIgnoreSameOrigin(bool ignore);
    void setPreferRawJSON(bool prefer);
    // For connections made afterwards.
    void setTimeToLive(unsigned int milliseconds);
    void disconnectFromOld();
    void shutdown();

    QString origin() const;
    QString exchangeName() const;
    quint16 port() const;
    bool isConnected() const;

public slots:
    void postMessage(const QString &key, const QString &msg);
    void handleMessage(const SystemMessage &msg);
    void handleMessage(const QByteArray &msg);

signals:
    void providerChanged();

private slots:
    void onTimeout();
    void onConnectionCheckTimeout();
    void onNewAMQPMessage(const QByteArray &msg);

private:
    void setProvider_(const QStringList &hosts, quint16 port);
    void makeNewConnections();
    void sendMessages(const QList<SystemMessage> &messages);
    void rebuildPublishers();
    void dropPublishers();
    void dropSubscriber();
    QByteArray wireForm(const SystemMessage &message) const;

    SystemMessageHandlerPrivate *d;
};
