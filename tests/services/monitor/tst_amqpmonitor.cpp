// The message-broker monitor against the RabbitMQ broker that CTest starts: the service
// monitor's broker hosts reach the system-message bus.
#include "MessageCapture.h"
#include "TestFixtures.h"

#include "services/messages/SystemMessage.h"
#include "services/messages/SystemMessageHandler.h"
#include "services/monitor/AMQPServiceMonitor.h"
#include "services/monitor/ServiceMonitor.h"
#include "util/http/Credentials.h"
#include "util/settings/Settings.h"

#include <QSignalSpy>
#include <QTemporaryDir>
#include <QThread>
#include <QUdpSocket>
#include <QtTest>

namespace {

const int waitMs = 30000;

quint16 freeUdpPort()
{
    QUdpSocket probe;
    return probe.bind(QHostAddress(QHostAddress::LocalHost), 0) ? probe.localPort() : 0;
}

} // namespace

class TestAMQPServiceMonitor : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();

    void brokerHostsReachTheBus();

private:
    QTemporaryDir m_home;
    TestFixtures::ServerInfo m_server;
};

void TestAMQPServiceMonitor::initTestCase()
{
    m_server = TestFixtures::rabbitmq();
    if (!m_server.valid)
        QSKIP(qPrintable(QStringLiteral("no RabbitMQ fixture: ") + m_server.reason));
    QVERIFY(m_home.isValid());
    qputenv("XDG_CONFIG_HOME", m_home.filePath(QStringLiteral("config")).toUtf8());
    qunsetenv("CONSUL_HTTP_ADDR");
    Settings::setConfFile(m_home.filePath(QStringLiteral("amqp.conf")));
    Settings::instance()->setValue(Settings::Key("broadcast-port"), freeUdpPort(), Settings::MemoryStore);
}

void TestAMQPServiceMonitor::cleanupTestCase()
{
    SystemMessageHandler::shutdownInstances();
}

void TestAMQPServiceMonitor::brokerHostsReachTheBus()
{
    SystemMessageHandler *bus = SystemMessageHandler::instance();
    bus->setCredentials(Credentials(m_server.user, m_server.password));
    bus->setPort(m_server.port);
    QSignalSpy providerChanged(bus, &SystemMessageHandler::providerChanged);

    // Nobody provides the broker yet: the bus is told so.
    MessageCapture capture;
    AMQPServiceMonitor *monitor = AMQPServiceMonitor::instance();
    QCOMPARE(AMQPServiceMonitor::instance(), monitor);
    QVERIFY(capture.warnings().contains(QStringLiteral("SystemMessageHandler: no provider of AMQP service")));
    QVERIFY(!bus->isConnected());

    ServiceMonitor *services = ServiceMonitor::instance();
    services->setOverrideHost(Qorm::AmqpService, QHostAddress(m_server.host));
    providerChanged.clear();
    services->notifyServicesChanged();
    QCOMPARE(providerChanged.count(), 1);
    // The subscriber binds only to an exchange a publisher has declared; on a broker no other
    // test has used yet, the bus's own publisher declares it with the first message it sends.
    for (int attempt = 0; attempt < 120 && !bus->isConnected(); ++attempt) {
        bus->postMessage(SystemMessage(QStringLiteral("probe"), attempt));
        QTest::qWait(250);
    }
    QVERIFY(bus->isConnected());

    // The same hosts again leave the connections alone.
    services->notifyServicesChanged();
    QCOMPARE(providerChanged.count(), 1);
    QVERIFY(bus->isConnected());

    // A change reported from another thread arrives in this one.
    services->setOverrideHost(Qorm::AmqpService, QHostAddress(QStringLiteral("127.0.0.2")));
    QThread *other = QThread::create([services] { services->notifyServicesChanged(); });
    other->start();
    QVERIFY(other->wait(waitMs));
    delete other;
    QTRY_COMPARE(providerChanged.count(), 2);
}

QTEST_GUILESS_MAIN(TestAMQPServiceMonitor)
#include "tst_amqpmonitor.moc"
