// The registry's messages through a real broker: another client of the bus publishes what an
// ingest server announces, and the process-wide handler hands it to the registry.
#include "ingest/servers/Servers.h"

#include "TestFixtures.h"
#include "services/messages/SystemMessage.h"
#include "services/messages/SystemMessageHandler.h"
#include "util/http/Credentials.h"
#include "util/settings/Settings.h"

#include <QSignalSpy>
#include <QTemporaryDir>
#include <QUuid>
#include <QtTest>

#include <memory>

class TestIngestServersRabbitmq : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void captureMessagesArriveThroughTheBroker();

private:
    // As the login does: connect once everything is set.
    void configure(SystemMessageHandler &bus) const
    {
        bus.setConfiguring(true);
        bus.setCredentials(Credentials(m_server.user, m_server.password));
        bus.setProvider(m_server.host);
        bus.setPort(m_server.port);
        bus.setConfiguring(false);
    }

    QTemporaryDir m_home;
    TestFixtures::ServerInfo m_server;
};

void TestIngestServersRabbitmq::initTestCase()
{
    QVERIFY(m_home.isValid());
    qputenv("XDG_CONFIG_HOME", m_home.filePath(QStringLiteral("config")).toUtf8());
    Settings::setConfFile(m_home.filePath(QStringLiteral("servers.conf")));
    m_server = TestFixtures::rabbitmq();
    QVERIFY2(m_server.valid, qPrintable(m_server.reason));
    configure(*SystemMessageHandler::instance());
}

void TestIngestServersRabbitmq::cleanupTestCase()
{
    SystemMessageHandler::shutdownInstances();
}

void TestIngestServersRabbitmq::captureMessagesArriveThroughTheBroker()
{
    Ingest::Servers registry;
    QList<QList<int>> handedOver;
    registry.setCapturingFilesSink([&handedOver](const QList<int> &ids) { handedOver << ids; });
    QSignalSpy jobs(&registry, &Ingest::Servers::recordingJobsChanged);

    SystemMessageHandler server(QStringLiteral("qorm_system_messages"));
    configure(server);
    // The subscriber of the process-wide handler consumes once its queue is bound: until then
    // the server's announcements go nowhere, so it announces until one arrives.
    for (int attempt = 0; attempt < 200 && jobs.isEmpty(); ++attempt) {
        server.postMessage(SystemMessage(QStringLiteral("captures:changed"), attempt));
        jobs.wait(250);
    }
    QVERIFY(!jobs.isEmpty());

    const QUuid id = QUuid::createUuid();
    server.postMessage(SystemMessage(QStringLiteral("ingest:capture:clips"),
        QVariantMap {{QStringLiteral("server_id"), id.toString(QUuid::WithoutBraces)},
            {QStringLiteral("clip_ids"), QVariantList {12, 4}}}));
    QTRY_VERIFY_WITH_TIMEOUT(!handedOver.isEmpty(), 30000);
    QCOMPARE(handedOver.last(), (QList<int> {4, 12}));
}

QTEST_GUILESS_MAIN(TestIngestServersRabbitmq)
#include "tst_ingestservers_rabbitmq.moc"
