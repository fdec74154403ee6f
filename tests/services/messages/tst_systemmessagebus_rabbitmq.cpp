// The system-message bus against real RabbitMQ brokers: two buses exchange messages through
// the broker that CTest starts, and through a private broker that is stopped and started
// again while one bus has messages waiting.
#include "MessageCapture.h"
#include "TestFixtures.h"

#include "services/messages/SystemMessageHandler.h"
#include "services/messages/SystemMessageHandlerInterface.h"
#include "util/http/Credentials.h"
#include "util/settings/Settings.h"

#include <QPointer>
#include <QProcess>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QUuid>
#include <QtTest>

#include <memory>

namespace {

const int waitMs = 30000;

QString uniqueName()
{
    return QStringLiteral("zuredi_bus_") + QUuid::createUuid().toString(QUuid::WithoutBraces);
}

// Records the keys it receives and signals each one.
class Receiver : public QObject, public SystemMessageHandlerInterface
{
    Q_OBJECT

public:
    bool handleMessage(const QString &key, const QVariant &value) override
    {
        // Probes only show that the bus listens; one still on its way must not mix with what a
        // case sends afterwards.
        if (key == QLatin1String("probe")) {
            ++probes;
        } else {
            keys.append(key);
            values.append(value);
        }
        emit received(key);
        return true;
    }

    QStringList keys;
    QVariantList values;
    int probes = 0;

signals:
    void received(const QString &key);
};

// Forwards TCP connections to a broker port that may change, and can refuse them: lets a
// bus keep one address while the broker behind it restarts on another port.
class Proxy : public QObject
{
    Q_OBJECT

public:
    Proxy() { connect(&m_server, &QTcpServer::newConnection, this, &Proxy::onNewConnection); }

    bool listen() { return m_server.listen(QHostAddress::LocalHost); }
    quint16 port() const { return m_server.serverPort(); }
    void setTarget(quint16 port) { m_target = port; }
    // Closed: new connections are cut at once and open ones dropped.
    void setOpen(bool open)
    {
        m_open = open;
        if (!open)
            dropAll();
    }

    void dropAll()
    {
        for (const QPointer<QTcpSocket> &socket : qAsConst(m_sockets)) {
            if (socket)
                socket->abort();
        }
        m_sockets.clear();
    }

private slots:
    void onNewConnection()
    {
        while (QTcpSocket *client = m_server.nextPendingConnection()) {
            if (!m_open) {
                client->abort();
                client->deleteLater();
                continue;
            }
            auto *upstream = new QTcpSocket(client);
            m_sockets << client << upstream;
            connect(client, &QTcpSocket::readyRead, upstream, [client, upstream] {
                if (upstream->state() == QAbstractSocket::ConnectedState)
                    upstream->write(client->readAll());
            });
            connect(
                upstream, &QTcpSocket::connected, client, [client, upstream] { upstream->write(client->readAll()); });
            connect(
                upstream, &QTcpSocket::readyRead, client, [client, upstream] { client->write(upstream->readAll()); });
            connect(client, &QTcpSocket::disconnected, client, [client, upstream] {
                upstream->abort();
                client->deleteLater();
            });
            connect(upstream, &QTcpSocket::disconnected, client, [client] { client->disconnectFromHost(); });
            connect(upstream, &QTcpSocket::errorOccurred, client,
                [client](QAbstractSocket::SocketError) { client->abort(); });
            upstream->connectToHost(QHostAddress::LocalHost, m_target);
        }
    }

private:
    QTcpServer m_server;
    quint16 m_target = 0;
    bool m_open = true;
    QList<QPointer<QTcpSocket>> m_sockets;
};

} // namespace

class TestSystemMessageBusRabbitmq : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();

    void twoBusesExchangeMessages();
    void brokerRestartDeliversWhatWasQueued();

private:
    std::unique_ptr<SystemMessageHandler> makeBus(const QString &name, const QString &host, quint16 port)
    {
        auto bus = std::make_unique<SystemMessageHandler>(name);
        // As the login does: connect once everything is set.
        bus->setConfiguring(true);
        bus->setCredentials(Credentials(m_server.user, m_server.password));
        bus->setProvider(host);
        bus->setPort(port);
        bus->setConfiguring(false);
        return bus;
    }

    // Posts probes from the sender until the receiver has one: then the receiver consumes.
    static bool waitUntilListening(SystemMessageHandler &sender, Receiver &receiver)
    {
        QSignalSpy spy(&receiver, &Receiver::received);
        for (int attempt = 0; attempt < 200 && spy.isEmpty(); ++attempt) {
            sender.postMessage(SystemMessage(QStringLiteral("probe"), attempt));
            spy.wait(250);
        }
        return !spy.isEmpty();
    }

    // Runs the broker fixture script on the private folder.
    bool runFixture(const QString &action)
    {
        QProcess process;
        process.setProcessChannelMode(QProcess::ForwardedChannels);
        QSignalSpy finished(&process, qOverload<int, QProcess::ExitStatus>(&QProcess::finished));
        process.start(TestFixtures::sourceDataPath(QStringLiteral("fixtures/rabbitmq")),
            {action, m_privateDir.filePath(QStringLiteral("rabbitmq"))});
        if (!process.waitForStarted())
            return false;
        // The buses' connections are served by the proxies meanwhile.
        if (!finished.wait(180000))
            return false;
        return process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
    }

    quint16 privateBrokerPort() const
    {
        QFile file(m_privateDir.filePath(QStringLiteral("rabbitmq/server.env")));
        if (!file.open(QIODevice::ReadOnly))
            return 0;
        for (const QByteArray &line : file.readAll().split('\n')) {
            if (line.startsWith("port="))
                return quint16(line.mid(5).toUInt());
        }
        return 0;
    }

    QTemporaryDir m_home;
    QTemporaryDir m_privateDir;
    bool m_privateStarted = false;
    TestFixtures::ServerInfo m_server;
};

void TestSystemMessageBusRabbitmq::initTestCase()
{
    QVERIFY(m_home.isValid());
    QVERIFY(m_privateDir.isValid());
    qRegisterMetaType<QProcess::ExitStatus>("QProcess::ExitStatus");
    qputenv("XDG_CONFIG_HOME", m_home.filePath(QStringLiteral("config")).toUtf8());
    Settings::setConfFile(m_home.filePath(QStringLiteral("bus.conf")));
    m_server = TestFixtures::rabbitmq();
    QVERIFY2(m_server.valid, qPrintable(m_server.reason));
}

void TestSystemMessageBusRabbitmq::cleanupTestCase()
{
    if (m_privateStarted)
        runFixture(QStringLiteral("stop"));
}

void TestSystemMessageBusRabbitmq::twoBusesExchangeMessages()
{
    const QString name = uniqueName();
    auto sender = makeBus(name, m_server.host, m_server.port);
    auto listener = makeBus(name, m_server.host, m_server.port);
    Receiver own;
    Receiver other;
    sender->installMessageHandler(&own);
    listener->installMessageHandler(&other);
    // The exchange exists once the sender's publisher declared it; until then the listener's
    // queue cannot be bound and the connection check replaces its subscriber.
    QVERIFY(waitUntilListening(*sender, other));
    QVERIFY(listener->isConnected());

    other.keys.clear();
    other.values.clear();
    sender->postMessage(SystemMessage(QStringLiteral("metadata:clip:deleted"), QVariantMap {{"id", 12}}));
    sender->postMessage(SystemMessage(QStringLiteral("capture:logging:added"), QStringLiteral("x")));
    sender->sendMessage(SystemMessage(QStringLiteral("admin:user:disconnect"), QVariant()));
    QTRY_COMPARE_WITH_TIMEOUT(other.keys.size(), 3, waitMs);
    QCOMPARE(other.keys.first(), QStringLiteral("admin:user:disconnect"));
    QCOMPARE(other.keys.mid(1), QStringList({"metadata:clip:deleted", "capture:logging:added"}));
    QCOMPARE(other.values.at(1).toMap().value(QStringLiteral("id")).toInt(), 12);
    QVERIFY(!other.values.first().isValid());

    // The other way round too; nobody gets their own messages back.
    listener->postMessage(SystemMessage(QStringLiteral("reply"), 1));
    QTRY_VERIFY_WITH_TIMEOUT(own.keys.contains(QStringLiteral("reply")), waitMs);
    QVERIFY(!own.keys.contains(QStringLiteral("metadata:clip:deleted")));
    QCOMPARE(own.probes, 0);
    QVERIFY(!other.keys.contains(QStringLiteral("reply")));
}

void TestSystemMessageBusRabbitmq::brokerRestartDeliversWhatWasQueued()
{
    QVERIFY(runFixture(QStringLiteral("start")));
    m_privateStarted = true;
    const quint16 firstPort = privateBrokerPort();
    QVERIFY(firstPort != 0);

    // Each bus reaches the broker through a proxy of its own, so the broker may come back on
    // another port, and the sender can be held back until the listener is back.
    Proxy senderProxy;
    Proxy listenerProxy;
    Proxy probeProxy;
    for (Proxy *proxy : {&senderProxy, &listenerProxy, &probeProxy}) {
        QVERIFY(proxy->listen());
        proxy->setTarget(firstPort);
    }
    const QString name = uniqueName();
    const QString host = QStringLiteral("127.0.0.1");
    auto sender = makeBus(name, host, senderProxy.port());
    auto listener = makeBus(name, host, listenerProxy.port());
    auto prober = makeBus(name, host, probeProxy.port());
    Receiver received;
    listener->installMessageHandler(&received);
    QVERIFY(waitUntilListening(*sender, received));

    MessageCapture capture;
    QVERIFY(runFixture(QStringLiteral("stop")));
    QTRY_VERIFY_WITH_TIMEOUT(!listener->isConnected(), waitMs);
    senderProxy.setOpen(false);

    // Posted while the broker is down: they wait in the sender's queue.
    for (const char *key : {"queued:1", "queued:2", "queued:3"})
        sender->postMessage(SystemMessage(QString::fromLatin1(key), 1));
    QTRY_VERIFY_WITH_TIMEOUT(
        capture.warnings().contains(QStringLiteral("SystemMessageHandler: failed to send 3 messages. queuing them.")),
        waitMs);

    QVERIFY(runFixture(QStringLiteral("start")));
    const quint16 secondPort = privateBrokerPort();
    QVERIFY(secondPort != 0);
    for (Proxy *proxy : {&senderProxy, &listenerProxy, &probeProxy})
        proxy->setTarget(secondPort);

    // The restarted broker starts empty: the prober's publisher declares the exchange again,
    // and the listener consumes again before the sender may publish.
    QVERIFY(waitUntilListening(*prober, received));
    QVERIFY(listener->isConnected());
    QVERIFY(!received.keys.contains(QStringLiteral("queued:1")));
    senderProxy.setOpen(true);

    QTRY_VERIFY_WITH_TIMEOUT(received.keys.contains(QStringLiteral("queued:3")), waitMs);
    QCOMPARE(received.keys.filter(QStringLiteral("queued:")), QStringList({"queued:1", "queued:2", "queued:3"}));

    listener.reset();
    sender.reset();
    prober.reset();
    QVERIFY(runFixture(QStringLiteral("stop")));
    m_privateStarted = false;
}

QTEST_GUILESS_MAIN(TestSystemMessageBusRabbitmq)
#include "tst_systemmessagebus_rabbitmq.moc"
