// The AAF import dialog's progress over the RabbitMQ fixture: "aaf:import" messages that another
// bus endpoint publishes on "qorm_system_messages" while the metadata stand-in holds the reading
// move the dialog's bar and label.
#include "LocalServices.h"
#include "TestFixtures.h"
#include "TestMetadataService.h"

#include "model/users/User.h"
#include "services/client/JSONClient.h"
#include "services/messages/SystemMessage.h"
#include "services/messages/SystemMessageHandler.h"
#include "services/messages/SystemMessageHandlerInterface.h"
#include "services/metadata/QormAPI.h"
#include "ui/aafdialog/AafImportDialog.h"
#include "ui/aafdialog/AafImportDialogPrivate.h"
#include "util/settings/Settings.h"

#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

namespace {

// The broker is slow to start on a busy machine: waits are long, and end as soon as they can.
constexpr int waitMs = 120000;

// Signals each probe that reaches the process-wide endpoint.
class ProbeReceiver : public QObject, public SystemMessageHandlerInterface
{
    Q_OBJECT

public:
    // Answers false for keys other than "probe", so other bus traffic cannot end the probing loop
    // of progressOverTheBus early.
    bool handleMessage(const QString &key, const QVariant &) override
    {
        if (key != QLatin1String("probe"))
            return false;
        emit probed();
        return true;
    }

signals:
    void probed();
};

void configure(SystemMessageHandler &bus, const TestFixtures::ServerInfo &server)
{
    // As the login does: connect once everything is set.
    bus.setConfiguring(true);
    bus.setCredentials(Credentials(server.user, server.password));
    bus.setProvider(server.host);
    bus.setPort(server.port);
    bus.setConfiguring(false);
}

} // namespace

class TestAafImportProgressRabbitmq : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void progressOverTheBus();

private:
    QTemporaryDir m_home;
    TestFixtures::ServerInfo m_server;
    TestMetadataService m_service;
    // QormAPI is given the bare pointer while the test keeps the ownership, so cleanupTestCase
    // takes it back before this member is destroyed.
    std::unique_ptr<TestMetadata::StandInClient> m_client;
};

void TestAafImportProgressRabbitmq::initTestCase()
{
    QVERIFY(m_home.isValid());
    Settings::setConfFile(m_home.filePath(QStringLiteral("zuredi.conf")));
    m_server = TestFixtures::rabbitmq();
    QVERIFY2(m_server.valid, qPrintable(m_server.reason));
    QVERIFY(m_service.start());
    TestMetadata::routeServicesToLocalHost();
    Qorm::JSONClient::setServicePortForTesting(Qorm::MetadataService, m_service.port());
    User::current().setUserName(QStringLiteral("ada"));
    m_client = std::make_unique<TestMetadata::StandInClient>(m_service.port());
    QormAPI::setClientForTesting(m_client.get());
}

void TestAafImportProgressRabbitmq::cleanupTestCase()
{
    // A failed check returns from the test at once and may leave the readings held, so they are
    // released here too.
    m_service.holdAafReadings(false);
    QormAPI::setClientForTesting(nullptr);
    Qorm::JSONClient::setServicePortForTesting(Qorm::MetadataService, 0);
    SystemMessageHandler::shutdownInstances();
}

void TestAafImportProgressRabbitmq::progressOverTheBus()
{
    SystemMessageHandler *listener = SystemMessageHandler::instance();
    configure(*listener, m_server);
    // A second endpoint on the listener's own exchange name, so the messages travel through the
    // broker.
    SystemMessageHandler sender(listener->exchangeName());
    configure(sender, m_server);
    {
        // Probes until the process-wide endpoint consumes: from then on it hears the sender.
        ProbeReceiver probes;
        listener->installMessageHandler(&probes);
        QSignalSpy probed(&probes, &ProbeReceiver::probed);
        // At most 120000 / 250 = 480 probes, with up to 250 ms of waiting after each. One is not
        // enough, since a probe posted before the listener consumes may never reach it.
        for (int attempt = 0; attempt < waitMs / 250 && probed.isEmpty(); ++attempt) {
            sender.postMessage(SystemMessage(QStringLiteral("probe"), attempt));
            probed.wait(250);
        }
        // The handler is a local object, so it is taken out before the scope ends, and before the
        // check below, which returns from the test when no probe arrived.
        listener->uninstallMessageHandler(&probes);
        QVERIFY(!probed.isEmpty());
    }

    const QByteArray bytes("AAF bytes the stand-in reads");
    const QString path = m_home.filePath(QStringLiteral("edit.aaf"));
    {
        // The inner scope closes the file, so its bytes are written out before the dialog reads
        // them.
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        QCOMPARE(file.write(bytes), qint64(bytes.size()));
    }
    m_service.addAafReading(bytes, TestMetadataService::cannedAafReading(QStringLiteral("interview")));
    // Held before the dialog gets its file: a reading answered at once could end before the
    // progress message arrives.
    m_service.holdAafReadings(true);
    AafImportDialog dialog;
    const quint16 port = m_service.port();
    dialog.d->makeWorkerClient = [port]() -> std::unique_ptr<Metadata::JSONClient> {
        return std::make_unique<TestMetadata::StandInClient>(port);
    };
    dialog.setAafFile(path, Qorm::ProjectData());
    dialog.show();
    // One waiting reading shows that the import is under way; a message posted sooner might find
    // no import to report on.
    QTRY_COMPARE_WITH_TIMEOUT(m_service.aafReadingsWaiting(), 1, waitMs);

    // The value is split at the colon: 45 goes to the bar, "Reading clips" to the label, where the
    // file's path follows it.
    sender.postMessage(SystemMessage(QStringLiteral("aaf:import"), QStringLiteral("45:Reading clips")));
    QTRY_COMPARE_WITH_TIMEOUT(dialog.d->ui.progressBar->value(), 45, waitMs);
    QCOMPARE(dialog.d->ui.progress_label->text(), QStringLiteral("Reading clips ") + path);

    m_service.holdAafReadings(false);
    QTRY_VERIFY_WITH_TIMEOUT(dialog.d->aafData, waitMs);
    QTRY_VERIFY_WITH_TIMEOUT(dialog.d->ui.ok_button->isEnabled(), waitMs);
}

QTEST_MAIN(TestAafImportProgressRabbitmq)
#include "tst_aafimportprogress_rabbitmq.moc"
