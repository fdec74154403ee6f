// The AMQP layer against the RabbitMQ broker that CTest starts: publishing and consuming,
// messages published while the connection is busy, the message properties and queue
// arguments as the broker sees them, and a refused login.
#include "MessageCapture.h"
#include "TestFixtures.h"

#include "services/amqp/Client.h"
#include "services/amqp/Exchange.h"
#include "services/amqp/Publish.h"
#include "services/amqp/Queue.h"
#include "services/amqp/Subscribe.h"
#include "util/settings/Settings.h"

#include <QSignalSpy>
#include <QTemporaryDir>
#include <QUuid>
#include <QtTest>

#include <memory>

using namespace Qorm::AMQP;

namespace {

const int waitMs = 20000;

QString uniqueName(const char *prefix)
{
    return QLatin1String(prefix) + QUuid::createUuid().toString(QUuid::WithoutBraces);
}

} // namespace

class TestAmqpRabbitmq : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();

    void publishAndSubscribe();
    void publishingWhileBusyKeepsOrder();
    void propertiesOnTheWire_data();
    void propertiesOnTheWire();
    void queueTimeToLiveReachesTheBroker();
    void missingExchangeClosesOnlyTheChannel();
    void refusedLogin();
    void destroyWhileConnecting();

private:
    template<typename T>
    std::unique_ptr<T> makeConnection(const QString &exchange, unsigned int ttl)
    {
        auto connection = std::make_unique<T>();
        connection->setAddress(m_server.host);
        connection->setPort(m_server.port);
        connection->setCredentials(m_server.user, m_server.password);
        connection->setExchange(exchange);
        connection->setTimeToLive(ttl);
        return connection;
    }

    ConnectionParameters parameters() const
    {
        ConnectionParameters p;
        p.host = m_server.host;
        p.port = m_server.port;
        p.userName = m_server.user;
        p.password = m_server.password;
        return p;
    }

    QTemporaryDir m_home;
    TestFixtures::ServerInfo m_server;
};

void TestAmqpRabbitmq::initTestCase()
{
    QVERIFY(m_home.isValid());
    qputenv("XDG_CONFIG_HOME", m_home.filePath(QStringLiteral("config")).toUtf8());
    Settings::setConfFile(m_home.filePath(QStringLiteral("amqp.conf")));
    m_server = TestFixtures::rabbitmq();
    QVERIFY2(m_server.valid, qPrintable(m_server.reason));
}

void TestAmqpRabbitmq::publishAndSubscribe()
{
    const QString exchange = uniqueName("zuredi_amqp_");
    auto subscribe = makeConnection<Subscribe>(exchange, 60000);
    auto publish = makeConnection<Publish>(exchange, 60000);
    // The subscriber only binds to the exchange: it must exist before the binding, or the broker
    // closes the queue's channel.
    QVERIFY(publish->init());
    QTRY_VERIFY_WITH_TIMEOUT(publish->exchangeIsOpen(), waitMs);
    QVERIFY(subscribe->init());
    QTRY_VERIFY_WITH_TIMEOUT(subscribe->isConnected(), waitMs);
    auto *queue = subscribe->findChild<Queue *>();
    QTRY_VERIFY_WITH_TIMEOUT(queue->isConsuming(), waitMs);
    QVERIFY(queue->name().startsWith(QStringLiteral("amq.gen-")));
    QVERIFY(subscribe->isSocketConnected());
    QVERIFY(!subscribe->isErrored());

    QSignalSpy received(subscribe.get(), &Subscribe::messageReceived);
    QVERIFY(publish->sendMessage(QByteArray("{\"key\":\"one\"}"), QStringLiteral("application/json")));
    QVERIFY(publish->sendMessage(QByteArray("{\"key\":\"two\"}"), QStringLiteral("application/json")));
    QVERIFY(publish->sendMessage(QStringLiteral("three")));
    QTRY_COMPARE_WITH_TIMEOUT(received.size(), 3, waitMs);
    QCOMPARE(received.at(0).first().toByteArray(), QByteArray("{\"key\":\"one\"}"));
    QCOMPARE(received.at(1).first().toByteArray(), QByteArray("{\"key\":\"two\"}"));
    QCOMPARE(received.at(2).first().toByteArray(), QByteArray("three"));
}

void TestAmqpRabbitmq::publishingWhileBusyKeepsOrder()
{
    // A message is written at once only when nothing asked for before it is still waiting:
    // those published while the connection opens channels wait behind them. Deliveries that
    // come while the listener's connection opens channels are read by its thread until it is
    // done. All arrive, in the order published.
    const QString exchangeName = uniqueName("zuredi_amqp_");
    Client publisher;
    publisher.connectToHost(parameters());
    Exchange *exchange = publisher.createExchange(exchangeName);
    exchange->declare(QStringLiteral("fanout"), Exchange::Durable);
    QTRY_VERIFY_WITH_TIMEOUT(exchange->isOpen(), waitMs);

    Client listener;
    listener.connectToHost(parameters());
    Queue *queue = listener.createQueue();
    connect(queue, &Queue::declared, this, [&] {
        queue->bind(exchangeName, QString());
        queue->consume(Queue::coNoAck);
    });
    QList<QByteArray> received;
    connect(queue, &Queue::messageReceived, this, [&] {
        while (!queue->isEmpty())
            received << queue->dequeue().payload();
    });
    queue->declare(Queue::Exclusive);
    QTRY_VERIFY_WITH_TIMEOUT(queue->isConsuming(), waitMs);

    QList<QByteArray> sent;
    for (int i = 0; i < 60; ++i) {
        // Each channel to open is a round trip to the broker for the connection's thread.
        if (i % 10 == 5)
            publisher.createExchange(uniqueName("zuredi_amqp_"));
        if (i % 10 == 2)
            listener.createExchange(uniqueName("zuredi_amqp_"));
        sent << QByteArray::number(i);
        QVERIFY(exchange->publish(sent.last(), QString(), QStringLiteral("text/plain")));
    }
    QTRY_COMPARE_WITH_TIMEOUT(received.size(), sent.size(), waitMs);
    QCOMPARE(received, sent);
}

void TestAmqpRabbitmq::propertiesOnTheWire_data()
{
    QTest::addColumn<uint>("ttl");
    QTest::newRow("no time to live") << 0u;
    QTest::newRow("60000 ms") << 60000u;
}

void TestAmqpRabbitmq::propertiesOnTheWire()
{
    QFETCH(uint, ttl);
    const QString exchangeName = uniqueName("zuredi_amqp_");

    // A plain client and queue see the message as the broker delivers it.
    Client client;
    client.connectToHost(parameters());
    Queue *queue = client.createQueue();
    connect(queue, &Queue::declared, this, [&] {
        queue->bind(exchangeName, QString());
        queue->consume(Queue::coNoAck);
    });
    Exchange *exchange = client.createExchange(exchangeName);
    exchange->declare(QStringLiteral("fanout"), Exchange::Durable);
    QTRY_VERIFY_WITH_TIMEOUT(exchange->isOpen(), waitMs);
    queue->declare(Queue::Exclusive);
    QTRY_VERIFY_WITH_TIMEOUT(queue->isConsuming(), waitMs);

    auto publish = makeConnection<Publish>(exchangeName, ttl);
    QVERIFY(publish->init());
    QTRY_VERIFY_WITH_TIMEOUT(publish->exchangeIsOpen(), waitMs);
    QVERIFY(publish->sendMessage(QByteArray("{}"), QStringLiteral("application/json")));
    QTRY_VERIFY_WITH_TIMEOUT(!queue->isEmpty(), waitMs);
    const Message message = queue->dequeue();
    QCOMPARE(message.payload(), QByteArray("{}"));
    QCOMPARE(message.exchangeName(), exchangeName);
    QCOMPARE(message.property(Message::ContentType).toString(), QStringLiteral("application/json"));
    if (ttl == 0)
        QVERIFY(!message.hasProperty(Message::Expiration));
    else
        QCOMPARE(message.property(Message::Expiration).toString(), QString::number(ttl));
}

void TestAmqpRabbitmq::queueTimeToLiveReachesTheBroker()
{
    // The broker keeps the argument: declaring the same queue with another value is refused.
    const QString name = uniqueName("zuredi_queue_");
    Client client;
    client.connectToHost(parameters());
    Queue *first = client.createQueue(name);
    first->declare(Queue::AutoDelete, {{QStringLiteral("x-message-ttl"), QVariant::fromValue(60000u)}});
    QTRY_VERIFY_WITH_TIMEOUT(first->isOpen(), waitMs);
    QCOMPARE(first->name(), name);

    Queue *second = client.createQueue(name);
    QSignalSpy errors(second, &Channel::errorOccurred);
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression("closed by the broker: 406"));
    second->declare(Queue::AutoDelete, {{QStringLiteral("x-message-ttl"), QVariant::fromValue(1000u)}});
    QTRY_COMPARE_WITH_TIMEOUT(errors.size(), 1, waitMs);
    QCOMPARE(second->error(), 406);
    QVERIFY(!second->isOpen());
    QVERIFY(first->isOpen());
    QVERIFY(client.isConnected());
}

void TestAmqpRabbitmq::missingExchangeClosesOnlyTheChannel()
{
    // Binding to an exchange nobody declared makes the broker close the queue's channel;
    // what was asked for that channel afterwards is dropped, and the connection stays.
    const QString exchange = uniqueName("zuredi_missing_");
    auto subscribe = makeConnection<Subscribe>(exchange, 0);
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression("closed by the broker: 404"));
    QVERIFY(subscribe->init());
    auto *client = subscribe->findChild<Client *>();
    QSignalSpy lost(client, &Client::disconnected);
    QTRY_VERIFY_WITH_TIMEOUT(subscribe->isErrored(), waitMs);
    QVERIFY(!subscribe->isConnected());
    QVERIFY(client->isConnected());

    // The same connection still works for another channel.
    Exchange *other = client->createExchange(uniqueName("zuredi_amqp_"));
    other->declare(QStringLiteral("fanout"));
    QTRY_VERIFY_WITH_TIMEOUT(other->isOpen(), waitMs);
    QVERIFY(client->isConnected());
    QVERIFY(lost.isEmpty());
}

void TestAmqpRabbitmq::refusedLogin()
{
    const QString password = QStringLiteral("not-the-password-%1").arg(QUuid::createUuid().toString());
    MessageCapture capture;
    auto publish = makeConnection<Publish>(uniqueName("zuredi_amqp_"), 0);
    publish->setCredentials(m_server.user, password);
    QVERIFY(publish->init());
    auto *client = publish->findChild<Client *>();
    QSignalSpy failed(client, &Client::connectionFailed);
    QTRY_VERIFY_WITH_TIMEOUT(!failed.isEmpty(), waitMs);
    QVERIFY(!publish->exchangeIsOpen());
    QVERIFY(client->errorString().startsWith(QStringLiteral("login as %1 failed").arg(m_server.user)));
    // It tries again (the first time at once, so the timer may have fired already).
    QTRY_VERIFY_WITH_TIMEOUT(failed.size() >= 2, waitMs);
    QVERIFY(!publish->exchangeIsOpen());
    publish.reset();
    for (const QString &line : capture.all())
        QVERIFY2(!line.contains(password), qPrintable(line));
}

void TestAmqpRabbitmq::destroyWhileConnecting()
{
    // An address that never answers: destruction must not wait for the connect time-out.
    auto publish = makeConnection<Publish>(uniqueName("zuredi_amqp_"), 0);
    publish->setAddress(QStringLiteral("10.255.255.1"));
    QVERIFY(publish->init());
    auto *client = publish->findChild<Client *>();
    QCOMPARE(client->socketState(), QAbstractSocket::ConnectingState);
    publish.reset();
}

QTEST_GUILESS_MAIN(TestAmqpRabbitmq)
#include "tst_amqp_rabbitmq.moc"
